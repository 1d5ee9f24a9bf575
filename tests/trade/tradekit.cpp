/*
 * Prepares an account set for the trade tests and gives them short ways to fill it, drive it and
 * read it back. TradeSet comes first: it makes the set, seeds goods, partners and handlers, and
 * logs admin in through the shared ctx(). The add functions then insert rows directly with SQL
 * through the program's current connection, without the program's own saving or posting code, so
 * they write no stock or ledger entries themselves. books() reads those ledgers as text, for
 * comparing the state before and after the code under test.
 */
#include "tradekit.h"

#include "fixture.h"
#include "guikit.h"

#include "app/mainform.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/db/engine.h"
#include "core/db/transaction.h"
#include "ui/datagrid.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>

using namespace jxc;

namespace tradekit {

// The server address is worked out here, on the creating side, because a Qt database connection
// may be used only in the thread that opened it. The database name is taken from the current
// connection, so the lock falls on the set under test.
WriteLockHolder::WriteLockHolder(const QString &path, int holdMs) : m_path(path), m_holdMs(holdMs)
{
    if (db::isPostgres(db::conn())) {
        m_server = db::serverAddressFromEnvironment();
        m_server.database = db::conn().databaseName();
        m_onServer = true;
    }
}

// Holds the write lock through a second connection, as another desk would, for m_holdMs. locked is
// set only once the lock is really held; when the connection or the lock fails it is not set here,
// so a test should look at it before relying on the lock. The connection name is fixed, so run one
// holder at a time.
void WriteLockHolder::run()
{
    const QString name = QStringLiteral("other-desk");
    if (m_onServer) {
        // A server set's write lock is the set's lock a write transaction
        // takes at its begin.
        try {
            QSqlDatabase d = db::openServerConnection(name, m_server);
            Transaction tx(d);
            locked = true;
            msleep(m_holdMs);
            tx.commit();
        } catch (...) {
        }
        // Reached after a failure too. The connection object d has left its scope by now, so none
        // is still in use when the name is closed.
        db::closeConnection(name);
        return;
    }
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(m_path);
        if (d.open()) {
            QSqlQuery q(d);
            // IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would wait for the first
            // write and hold nothing during the sleep.
            if (q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                locked = true;
                msleep(m_holdMs);
                q.exec(QStringLiteral("COMMIT"));
            }
            q.finish();
        }
        d.close();
    }
    // Qt wants no QSqlDatabase or query object left on a connection that is removed, hence the
    // block around them above.
    QSqlDatabase::removeDatabase(name);
}

// The order matters: the set has to exist before its folder and tables are used, and the context
// is reset before admin is logged in, so nothing from an earlier test stays in it.
TradeSet::TradeSet(bool withMaster) : m_set(std::make_unique<jxctest::TempAccountSet>(withMaster))
{
    // With the master database the road tests log in: on server runs to the
    // set listed as a server set.
    if (withMaster && jxctest::onServer())
        m_listed = std::make_unique<jxctest::ListedServerSet>(m_set->serverDatabase());
    // The shipped templates, so that prints load what the program ships.
    const QString target = m_set->folder() + QStringLiteral("/report");
    QDir().mkpath(target);
    const QDir source(QStringLiteral(JXC_SOURCE_DIR "/report"));
    for (const QString &f : source.entryList({QStringLiteral("cgjh*.fr3"), QStringLiteral("cgth*.fr3"), QStringLiteral("xsth*.fr3")}, QDir::Files))
        QFile::copy(source.filePath(f), target + QLatin1Char('/') + f);

    ctx().reset();
    loginAs(QStringLiteral("admin"));
    db::execSql(QStringLiteral("update jxc_company set c_name='华东商贸有限公司',c_tele='0531-12345678',"
                               "c_address='济南市历下区泉城路1号'"));
    // Loaded again because loginAs() loaded the parameters before the company row was changed.
    loadParameters();
    // The average, last and preset prices differ (10, 12 and 11), so a test can tell which one the
    // program picked.
    addGoods(QStringLiteral("G1"), QStringLiteral("金龙鱼食用油"), 10, 12, 11, QStringLiteral("6900000000011"));
    addGoods(QStringLiteral("G2"), QStringLiteral("康师傅方便面"), 20, 22, 21, QStringLiteral("6900000000028"));
    addGoods(QStringLiteral("G3"), QStringLiteral("农夫山泉"), 5, 6, 7);
    addSupplier(QStringLiteral("100002"), QStringLiteral("宏达商贸"));
    // The codes are relied on below: request() and addReceipt() name 100002 as the handler,
    // addSale() names 100003.
    addHandler(QStringLiteral("100002"), QStringLiteral("李采购"), true, false);
    addHandler(QStringLiteral("100003"), QStringLiteral("王销售"), false, true);
    // A second warehouse that admin may be matched with: ck_asn and ck_aname are lists in which
    // each entry ends with a comma.
    db::execSql(QStringLiteral("insert into jxc_ckxx (ck_sn,ck_name,ck_jm,ck_asn,ck_aname,ck_default) "
                               "values ('100002','分仓库','FCK','100001,','admin,',0)"));
}

// The listing goes before the set it points to, and the context is emptied last, so no operator is
// left logged in for the next test.
TradeSet::~TradeSet()
{
    m_listed.reset();
    m_set.reset();
    ctx().reset();
}

QString TradeSet::folder() const { return m_set->folder(); }

// The three prices go to g_pjjj, g_scjj and g_jj in that order. The code also serves as g_jm, and
// stock (g_kc) and g_sj start at 0.
void addGoods(const QString &code, const QString &name, double average, double last, double preset,
              const QString &barcode)
{
    db::execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_sccs,g_bz,g_sptm,"
                               "gc_sn,gc_cid,g_jy,g_kc,g_pjjj,g_scjj,g_jj,g_sj,g_cgpl,g_xspl) "
                               "values (?,?,?,'箱','标准','','山东','',?,'1000',2,0,0,?,?,?,0,0,0)"),
                {code, name, code, barcode, average, last, preset});
}

// Every supplier made here gets the same g_jm-like code HDSM, contact and address, so only code
// and name tell them apart. The balance ghs_lwje starts at 0.
void addSupplier(const QString &code, const QString &name)
{
    db::execSql(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_lwje,"
                               "ghs_default,ghs_forbid,gt_name,z_name) values (?,?,'HDSM','张经理','0531-88886666',"
                               "'济南市经十路88号',0,0,0,'','')"),
                {code, name});
}

void addHandler(const QString &code, const QString &name, bool purchasing, bool sales)
{
    db::execSql(QStringLiteral("insert into jxc_user (u_sn,u_name,u_jm,u_cg,u_xs,u_kc,u_jy) values (?,?,'',?,?,0,0)"),
                {code, name, purchasing ? 1 : 0, sales ? 1 : 0});
}

// Makes the operator with a role of its own; rights other than cggl and qtcz are left blank.
void addOperator(const QString &code, const QString &name, const QString &cggl, const QString &qtcz)
{
    // The role code is 2 and the last five characters of the operator's: 100005 gets 200005.
    // Operators whose codes end alike would get the same role code.
    const QString role = QStringLiteral("2") + code.right(5);
    db::execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,tjgl,wlzk,rcgl,qtcz) "
                               "values (?,?,?,'','','','','',?)"),
                {role, name + QStringLiteral("的角色"), cggl, qtcz});
    db::execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje) values (?,?,?,'',0)"),
                {code, name, role});
    // There is no where clause, so the operator is added to every warehouse: '100001,' becomes
    // '100001,100005,'. coalesce is needed because joining text to null gives null.
    db::execSql(QStringLiteral("update jxc_ckxx set ck_asn=coalesce(ck_asn,'')||?||',',ck_aname=coalesce(ck_aname,'')||?||','"),
                {code, name});
}

// Changes the role's row, so other operators with that role are affected too. ctx() is not touched
// here.
void setRights(const QString &operatorName, const QString &cggl, const QString &qtcz)
{
    db::execSql(QStringLiteral("update jxc_role set cggl=?,qtcz=? where r_sn=(select r_sn from jxc_admin where a_name=?)"),
                {cggl, qtcz, operatorName});
}

// Fills the context as a login would, without a password check. The name must be in jxc_admin,
// since both codes are looked up by it.
void loginAs(const QString &name)
{
    LoginContext &c = ctx();
    c.gAdminName = name;
    c.gAdminSn = db::getSqlValue(QStringLiteral("select a_sn from jxc_admin where a_name=?"), {name});
    c.gRoleSn = db::getSqlValue(QStringLiteral("select r_sn from jxc_admin where a_name=?"), {name});
    loadParameters();
}

// A column name cannot be bound, so it goes into the SQL text; pass a fixed name. The parameters
// are loaded again so that the running program sees the new value.
void setParameter(const QString &column, const QVariant &v)
{
    db::execSql(QStringLiteral("update jxc_xtcs set %1=?").arg(column), {v});
    loadParameters();
}

qint64 addLine(const QString &number, const QString &goods, double quantity, double price, const QString &op)
{
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_dj,jh_zje,a_name,t_ph) "
                                         "values (?,?,?,?,?,?,'')"),
                          {number, goods, quantity, price, quantity * price, op});
    return db::lastInsertId(q);
}

// Each line is {goods, quantity, price}. Lines {G1, 10, 12} and {G2, 5, 20} give j_yfje 120 + 100
// = 220, while paid goes to j_sfje as given. The status is only written: a receipt stored with a
// later status has moved no stock by this call.
qint64 addReceipt(const QString &number, const QString &date, const QList<QVariantList> &lines, int status,
                  const QString &op, const QString &supplier, int settlement, double paid)
{
    double total = 0;
    for (const QVariantList &l : lines) {
        addLine(number, l.value(0).toString(), l.value(1).toDouble(), l.value(2).toDouble(), op);
        total += l.value(1).toDouble() * l.value(2).toDouble();
    }
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,"
                                         "a_name,j_status,j_checker,j_chkrq,j_yhje,j_th,j_jsfs) "
                                         "values (?,?,'100001',?,?,?,'100002','',?,?,'','',0,0,?)"),
                          {number, supplier, date, total, paid, op, status, settlement});
    return db::lastInsertId(q);
}

void addLevelCustomer(const QString &code, const QString &name, const QString &level)
{
    db::execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kh_lwje,"
                               "kh_default,kh_pl,kh_forbid,kt_name,z_name,kt_sn) values (?,?,?,'赵女士','0531-66668888',"
                               "'济南市历城区工业北路9号','',0,0,0,0,'','',?)"),
                {code, name, code, level});
}

// Each line is {goods, quantity, price, cost, t_ph}; a value left out at the end reads as 0 or
// empty. The header row gets status 0 and settlement 1, and its id is returned.
qint64 addSale(const QString &number, const QString &date, const QString &customer, const QList<QVariantList> &lines,
               double paid, const QString &warehouse, const QString &op)
{
    double total = 0;
    for (const QVariantList &l : lines) {
        const double q = l.value(1).toDouble(), p = l.value(2).toDouble(), cost = l.value(3).toDouble();
        db::execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje,ls_dzl,ls_zhje,ls_cbj,ls_zcb,"
                                   "t_zp,t_ph,g_xlh,a_name) values (?,?,?,?,?,1,?,?,?,'',?,'',?)"),
                    {number, l.value(0), q, p, q * p, q * p, cost, q * cost, l.value(4).toString(), op});
        // A line for goods 00000000 is stored but not added to the header's total: 2 at 15 plus
        // such a line of 1 at 50 gives ls_yfje 30, not 80.
        if (l.value(0).toString() != QLatin1String("00000000"))
            total += q * p;
    }
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,"
                                         "a_name,ls_status,ls_checker,ls_chkrq,ls_yhje,ls_th,ls_jsfs) "
                                         "values (?,?,?,?,?,?,'100003','',?,0,'','',0,0,1)"),
                          {number, customer, warehouse, date, total, paid, op});
    return db::lastInsertId(h);
}

// Counted and booked quantity are both 1, so the pending count (status 0) holds no difference.
void addPendingCount(const QString &number, const QString &warehouse, const QString &date, const QString &goods)
{
    db::execSql(QStringLiteral("insert into jxc_kcpd (gl_djh,ck_sn,pd_rq,pd_status,a_name) values (?,?,?,0,'admin')"),
                {number, warehouse, date});
    db::execSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) values (?,?,1,1,'admin')"),
                {number, goods});
}

QStringList rows(const QString &sql, const QVariantList &binds) { return jxctest::rowTexts(sql, binds); }

// Matches a part of the text, so an empty part counts every question asked.
int questions(const ScriptedPrompter &p, const QString &part)
{
    int n = 0;
    for (const auto &r : p.records())
        if (r.kind == QLatin1String("question") && r.text.contains(part))
            ++n;
    return n;
}

QString value(const QString &sql, const QVariantList &binds) { return db::getSqlValue(sql, binds); }

// Take one snapshot before an action and one after; a differing key names the ledger that moved.
// The fixed sort order makes equal contents compare equal. g_scjj is not among the columns, so a
// change of the last price goes unseen.
QMap<QString, QStringList> books()
{
    QMap<QString, QStringList> b;
    b.insert(QStringLiteral("goodslist"),
             rows(QStringLiteral("select gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_dj,gl_zje,gl_kc,gl_pjjj,gl_kczje "
                                 "from jxc_goodslist order by id")));
    b.insert(QStringLiteral("ysyfk"),
             rows(QStringLiteral("select gl_djh,k_rq,k_type,k_ghskh,k_yfje,k_sfje,k_ljje from jxc_ysyfk order by id")));
    b.insert(QStringLiteral("kcsp"), rows(QStringLiteral("select g_sn,ck_sn,kc_sl,kc_cbj from jxc_kcsp order by g_sn,ck_sn")));
    b.insert(QStringLiteral("goods"), rows(QStringLiteral("select g_sn,g_kc,g_pjjj,g_cgpl from jxc_goods order by g_sn")));
    b.insert(QStringLiteral("suppliers"), rows(QStringLiteral("select ghs_sn,ghs_lwje from jxc_ghsxx order by ghs_sn")));
    return b;
}

void returnWholeFrom(TF_MainForm &form, const QString &source, const char *grid, const QString &number)
{
    // Runs in place of the form's way of showing dialogs and stays set for later ones. The grid
    // name is captured as a bare pointer, so pass a string literal.
    form.registry().setShowFunction([source, grid, number](QDialog *d) {
        d->show();
        // Other dialogs are just shown and left to the test.
        if (d->objectName() != source)
            return;
        guikit::child<QTabWidget>(d, "cxPage")->setCurrentIndex(2);
        auto *docs = guikit::child<DataGrid>(d, grid);
        docs->setCurrentRow(guikit::rowOf(docs, QStringLiteral("djh"), number));
        guikit::click(d, "btn_Zdth");
        // The click must have closed the dialog. QVERIFY returns from this lambda only, so the
        // test function itself runs on after a failure.
        QVERIFY(!d->isVisible());
    });
}

// The picker's target holds a pointer to the entry, so the entry has to outlive the picker
// returned. The target is set before begin().
docframe::GoodsPicker entryPicker(docframe::DocEntry &entry, const QString &partner, const QString &warehouse)
{
    docframe::GoodsPicker p(entry.kind());
    docframe::PickTarget t;
    t.entry = &entry;
    t.documentDate = QDate::currentDate();
    t.partner = partner;
    t.warehouse = warehouse;
    p.setTarget(t);
    p.begin();
    return p;
}

// Handler and warehouse texts match the codes beside them, while the supplier's code and text come
// separately, so a test can pass a pair that disagrees.
docframe::DocEntry::SaveRequest request(const QString &supplier, const QString &supplierText, double paid,
                                        int settlement)
{
    docframe::DocEntry::SaveRequest r;
    r.header.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    r.header.warehouse = QStringLiteral("100001");
    r.header.handler = QStringLiteral("100002");
    r.header.partner = supplier;
    r.header.paid = paid;
    r.header.settlement = settlement;
    r.partnerText = supplierText;
    r.handlerText = QStringLiteral("李采购");
    r.warehouseText = QStringLiteral("主仓库");
    return r;
}

} // namespace tradekit
