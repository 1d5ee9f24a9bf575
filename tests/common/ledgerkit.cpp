/*
 * Builds small account sets for tests, books documents through the core's own audits and checks
 * the resulting books. A LedgerSet has to exist first: it opens a fresh database, resets the
 * global context and adds the goods, warehouse and partners whose codes other helpers use by
 * default. The save functions write document rows straight with SQL and give the header's id; the
 * post functions also audit the document and end the run when it is not posted. The free functions
 * take no LedgerSet but work on the open connection and ctx(). Afterwards snapshotBooks and
 * difference compare two states of the books, while checkInvariants recomputes the ledgers row by
 * row.
 */
#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/db/engine.h"
#include "core/base/formats.h"
#include "core/books/ledgerbook.h"
#include "core/base/params.h"
#include "core/sets/schema.h"
#include "core/books/productionaudit.h"
#include "core/books/stockaudit.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <cmath>

using namespace jxc;

namespace ledgerkit {

namespace {

// One account set built by the schema code per test run; each test copies it.
QString templatePath()
{
    // The folder is static so that the template outlives the first test, and declared before path
    // because the lambda uses it. The lambda runs on the first call only, so a run that never
    // copies the template never builds the schema.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/template.db");
        schema::createAccountSetDatabase(p);
        return p;
    }();
    return path;
}

// For statements whose result is not needed. An insert whose new id is wanted goes through db::run
// instead, because db::lastInsertId takes the query object.
void exec(const QString &sql, const QVariantList &binds = {}) { db::execSql(sql, binds); }

// Serial of the document numbers that parseDoc gives.
int g_serial = 0;

} // namespace

// The steps build on one another: the folder must exist before the database is put in it, the
// connection must be open before parameters and seed rows are read or written, and the context is
// cleared before it is filled, so that nothing of the test before is left in it.
LedgerSet::LedgerSet()
{
    // path() lies in this subfolder, and QFile::copy does not create missing folders.
    QDir().mkpath(m_dir.path() + QStringLiteral("/data"));
    db::setProgramFolder(m_dir.path());
    if (jxctest::onServer()) {
        m_server = std::make_unique<jxctest::FreshSet>(QString::fromLatin1(db::kAccountConnection), path(), true);
    } else {
        const QString target = path();
        if (!QFile::copy(templatePath(), target))
            qFatal("cannot copy the template account set");
        // A copied file takes over the permissions of its source, so the owner's read and write
        // rights are set explicitly before the database is opened for writing.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        db::connectDatabasePath(target);
    }

    // The operator's name and numbers are set by hand because no login takes place; the save
    // functions write gAdminName into a_name.
    ctx().reset();
    ctx().gAdminName = QStringLiteral("admin");
    ctx().gAdminSn = QStringLiteral("100001");
    ctx().gRoleSn = QStringLiteral("100001");
    loadParameters();
    // Restarting the serial makes generated document numbers depend on the test alone and not on
    // the tests that ran before it.
    g_serial = 0;

    // Gives G1 to G4. The warehouse, supplier and customer below share the code 100002, so
    // parseDoc's default partner fits purchase and sales kinds alike.
    for (int i = 1; i <= 4; ++i)
        addGoods(QStringLiteral("G%1").arg(i), QStringLiteral("商品%1").arg(i));
    addWarehouse(QStringLiteral("100002"), QStringLiteral("分仓库"));
    addSupplier(QStringLiteral("100002"), QStringLiteral("宏达供货商"));
    addCustomer(QStringLiteral("100002"), QStringLiteral("新华客户"), QStringLiteral("东大街1号"));
}

LedgerSet::~LedgerSet()
{
    // The server set goes first, while the connection it was made for is still open. Members are
    // destroyed only after this body, so the database is also closed before m_dir goes.
    m_server.reset();
    db::closeDatabase();
    db::setProgramFolder(QString());
    ctx().reset();
}

QString LedgerSet::path() const { return m_dir.path() + QStringLiteral("/data/jxc.db"); }

// Null for a set kept in a file, since m_server is made only when the tests run on a server.
QString LedgerSet::serverDatabase() const { return m_server ? m_server->serverDatabase() : QString(); }

// The goods start without stock: g_kc is 0 and no jxc_kcsp row is made, so quantities have to come
// from posted documents. Only the average g_pjjj can be given, and the code also serves as g_jm.
void addGoods(const QString &code, const QString &name, double average)
{
    exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,g_pjjj,g_scjj,g_cgpl,"
                        "g_xspl,g_jy,gc_sn) values (?,?,?,'个','','',0,?,0,0,0,0,'1000')"),
         {code, name, code, average});
}

void addWarehouse(const QString &code, const QString &name)
{
    exec(QStringLiteral("insert into jxc_ckxx (ck_sn,ck_name,ck_default) values (?,?,0)"), {code, name});
}

// The balance ghs_lwje starts at 0, which agrees with a supplier that has no jxc_ysyfk rows yet;
// checkInvariants compares the two once there are rows.
void addSupplier(const QString &code, const QString &name)
{
    exec(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_lwje,ghs_forbid) values (?,?,0,0)"), {code, name});
}

void addCustomer(const QString &code, const QString &name, const QString &address)
{
    exec(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_address,kh_lwje,kh_forbid,kt_sn) values (?,?,?,0,0,'1000')"),
         {code, name, address});
}

void addHandler(const QString &code, const QString &name)
{
    exec(QStringLiteral("insert into jxc_user (u_sn,u_name,u_cg,u_xs,u_kc,u_jy) values (?,?,1,1,1,0)"), {code, name});
}

// The rights are used only when the role does not exist yet. A second operator with the same
// roleSn shares the rights of the first, whatever is passed here.
void addOperator(const QString &name, const QString &roleSn, const QString &cggl, const QString &xsgl,
                 const QString &kcgl, const QString &rcgl)
{
    if (value(QStringLiteral("select r_sn from jxc_role where r_sn=?"), {roleSn}).isEmpty())
        exec(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) "
                            "values (?,?,?,?,?,'','',?,'')"),
             {roleSn, QStringLiteral("角色") + roleSn, cggl, xsgl, kcgl, rcgl});
    // The number follows from the count of operators: with one row present the next gets 200001.
    // It stays unique as long as no operator is deleted.
    exec(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values (?,?,?,'')"),
         {QString::number(200000 + value(QStringLiteral("select count(*) from jxc_admin")).toInt()), name, roleSn});
}

// Changes the name and the role only; gAdminSn stays as the LedgerSet constructor set it. The
// operator must have been added before, as the role is read from jxc_admin.
void loginAs(const QString &name)
{
    ctx().gAdminName = name;
    ctx().gRoleSn = value(QStringLiteral("select r_sn from jxc_admin where a_name=?"), {name});
}

// A column name cannot be bound as a value, so it is put into the SQL text and must be a plain
// column of jxc_xtcs. The parameters are loaded again because code such as CostParams::fromContext
// reads them from the context and not from the table.
void setParameter(const QString &column, const QVariant &v)
{
    exec(QStringLiteral("update jxc_xtcs set %1=?").arg(column), {v});
    loadParameters();
}

// Writes one header and its lines into the pair of tables that belongs to the kind; gl_djh, the
// document number, ties them together. Nothing is computed for the header: payable, paid and
// status go in as the caller or parseDoc set them. The id given back counts within that header
// table only.
qint64 saveTrade(const TradeDoc &d)
{
    const QString k = d.kind.toUpper();
    QSqlQuery q;
    qint64 id = 0;
    // Qt binds a null QString as SQL NULL, so a note that was never set is turned into an empty
    // text.
    const QString noteText = d.note.isNull() ? QStringLiteral("") : d.note;
    if (k == QLatin1String("CJ")) {
        q = db::run(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,"
                                   "j_status,j_checker,j_chkrq,j_yhje,j_th,j_jsfs) values (?,?,?,?,?,?,?,?,?,?,'','',0,0,?)"),
                    {d.number, d.partner, d.warehouse, d.date, d.payable, d.paid, d.handler, noteText, d.writer, d.status,
                     d.mode});
        // The id is taken before the lines are inserted, while the header's insert is the latest
        // one on the connection.
        id = db::lastInsertId(q);
        for (const Line &l : d.lines)
            exec(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) values (?,?,?,?,?,?,'')"),
                 {d.number, l.price, l.qty, l.amount, l.goods, d.writer});
    } else if (k == QLatin1String("CT")) {
        q = db::run(QStringLiteral("insert into jxc_thd (gl_djh,ghs_sn,ck_sn,th_thrq,th_yfje,th_sfje,u_sn,th_note,"
                                   "th_status,th_checker,th_chkrq,th_jsfs,a_name,th_qk) values (?,?,?,?,?,?,?,?,?,'','',?,?,0)"),
                    {d.number, d.partner, d.warehouse, d.date, d.payable, d.paid, d.handler, noteText, d.status, d.mode,
                     d.writer});
        id = db::lastInsertId(q);
        for (const Line &l : d.lines)
            exec(QStringLiteral("insert into jxc_thsp (gl_djh,g_sn,th_dj,th_sl,th_zje,a_name,t_ph) values (?,?,?,?,?,?,'')"),
                 {d.number, l.goods, l.price, l.qty, l.amount, d.writer});
    } else if (k == QLatin1String("XS")) {
        q = db::run(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,"
                                   "ls_status,ls_checker,ls_chkrq,ls_jsfs,a_name,ls_yhje,ls_th) "
                                   "values (?,?,?,?,?,?,?,?,?,'','',?,?,0,0)"),
                    {d.number, d.partner, d.warehouse, d.date, d.payable, d.paid, d.handler, noteText, d.status, d.mode,
                     d.writer});
        id = db::lastInsertId(q);
        // Sale lines also carry their cost: ls_zcb is unit cost times quantity, so 3 pieces at
        // cost 6 store 18. The price is stored a second time in ls_zhje, with ls_dzl at 1, and
        // t_zp takes the gift mark, as an empty text when there is none.
        for (const Line &l : d.lines)
            exec(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_cbj,ls_zcb,a_name,ls_dzl,"
                                "ls_zhje,t_ph,t_zp,g_xlh) values (?,?,?,?,?,?,?,?,1,?,'',?,'')"),
                 {d.number, l.goods, l.price, l.qty, l.amount, l.cost, l.cost * l.qty, d.writer, l.price,
                  l.gift.isNull() ? QStringLiteral("") : l.gift});
    } else if (k == QLatin1String("XT")) {
        q = db::run(QStringLiteral("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,th_xsrq,th_yfje,th_sfje,u_sn,th_note,"
                                   "th_status,th_checker,th_chkrq,th_jsfs,a_name,th_qk) "
                                   "values (?,?,?,?,?,?,?,?,?,'','',?,?,0)"),
                    {d.number, d.partner, d.warehouse, d.date, d.payable, d.paid, d.handler, noteText, d.status, d.mode,
                     d.writer});
        id = db::lastInsertId(q);
        for (const Line &l : d.lines)
            exec(QStringLiteral("insert into jxc_xsthsp (gl_djh,g_sn,th_dj,th_sl,th_zje,th_cbj,th_zcb,a_name,th_dzl,"
                                "th_zhje,t_ph,g_xlh) values (?,?,?,?,?,?,?,?,1,?,'','')"),
                 {d.number, l.goods, l.price, l.qty, l.amount, l.cost, l.cost * l.qty, d.writer, l.price});
    } else {
        // This stop also covers auditTrade: auditTradeId takes whatever kind it does not know for
        // XT, but a document saved here first never gets that far with a wrong one.
        qFatal("unknown document kind");
    }
    return id;
}

// Reads a document from one line of text. "XS 2024-01-05 paid=25: G1 3x10 cost=6; G2 2x5" gives
// kind XS, partner 100002, lines of 30 and 10, payable 40, paid 25 and, as the first document of a
// set, the number XS24010510001. The first colon ends the head, so no value in the head may
// contain a colon or a space.
TradeDoc parseDoc(const QString &spec)
{
    const QString head = spec.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString body = spec.section(QLatin1Char(':'), 1).trimmed();
    // Kind and date are required and come in this order; the key=value options may follow in any
    // order. A key that is not known is passed over, so the field keeps its default.
    const QStringList h = head.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    TradeDoc d;
    d.kind = h.at(0).toUpper();
    d.date = h.at(1);
    d.partner = QStringLiteral("100002");
    // Optional, so that an explicit 0 differs from a value not given: "paid=0" leaves the whole
    // sum unpaid, while without the key the document counts as paid in full.
    std::optional<double> payable, paid;
    for (int i = 2; i < h.size(); ++i) {
        const QString key = h.at(i).section(QLatin1Char('='), 0, 0);
        const QString val = h.at(i).section(QLatin1Char('='), 1);
        if (key == QLatin1String("partner"))
            d.partner = val;
        else if (key == QLatin1String("wh"))
            d.warehouse = val;
        else if (key == QLatin1String("payable"))
            payable = val.toDouble();
        else if (key == QLatin1String("paid"))
            paid = val.toDouble();
        else if (key == QLatin1String("mode"))
            d.mode = val.toInt();
        else if (key == QLatin1String("note"))
            d.note = val;
        else if (key == QLatin1String("writer"))
            d.writer = val;
        else if (key == QLatin1String("number"))
            d.number = val;
    }
    double total = 0;
    for (const QString &lineText : body.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = lineText.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Line l;
        l.goods = f.at(0);
        // Quantity and price stand around the first x: "2.5x4" is a quantity of 2.5 at 4, an
        // amount of 10.
        l.qty = f.at(1).section(QLatin1Char('x'), 0, 0).toDouble();
        l.price = f.at(1).section(QLatin1Char('x'), 1).toDouble();
        l.amount = l.qty * l.price;
        l.gift = QStringLiteral("");
        // The words after quantity and price may come in any order. "amount=" replaces the product
        // of quantity and price, and the replaced amount is what enters the total.
        for (int i = 2; i < f.size(); ++i) {
            if (f.at(i).startsWith(QLatin1String("cost=")))
                l.cost = f.at(i).mid(5).toDouble();
            else if (f.at(i).startsWith(QLatin1String("amount=")))
                l.amount = f.at(i).mid(7).toDouble();
            else if (f.at(i) == QLatin1String("gift"))
                l.gift = QStringLiteral("(赠品)");
        }
        total += l.amount;
        d.lines << l;
    }
    // Returns carry negative sums in the header while their lines stay positive: a CT with the
    // line "G1 2x5" gets payable -10 and paid -10. A payable or paid given in the text is taken
    // with the sign it has there.
    const bool isReturn = d.kind == QLatin1String("CT") || d.kind == QLatin1String("XT");
    d.payable = payable ? *payable : (isReturn ? -total : total);
    d.paid = paid ? *paid : d.payable;
    // The serial is shared by all kinds and rises only when a number is generated; a document with
    // "number=" does not use one up.
    if (d.number.isEmpty())
        d.number = d.kind + QDate::fromString(d.date.left(10), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyMMdd"))
            + QString::number(10000 + ++g_serial);
    return d;
}

// Takes three forms of item, told apart by the first word: "goods G1 12.5" sets an average, "khbj
// G1 9" adds a customer price, and anything else is a document for parseDoc. The items are worked
// in the order given, so a sale can draw on a purchase listed before it.
void applyHistory(const QStringList &items)
{
    for (const QString &item : items) {
        const QStringList f = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.at(0) == QLatin1String("goods")) {
            // Sets the average on the goods record alone; no ledger row is written for it.
            exec(QStringLiteral("update jxc_goods set g_pjjj=? where g_sn=?"), {f.at(2).toDouble(), f.at(1)});
        } else if (f.at(0) == QLatin1String("khbj")) {
            // The customer is fixed to 100002, the one the LedgerSet constructor adds.
            exec(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) "
                                "values (?,'100002',?,'手工','2024-01-01','admin')"),
                 {f.at(1), f.at(2).toDouble()});
        } else {
            // auditTrade only warns when a document is refused. Here the run ends, since the test
            // would otherwise go on with books that lack part of their history.
            const AuditResult r = auditTrade(parseDoc(item));
            if (r.status != AuditStatus::Posted)
                qFatal("history document not posted: %s", qPrintable(item));
        }
    }
}

// The id must come from a document of the same kind: each kind has its own header table, so the
// same number can stand for different documents. CJ, CT and XS are matched by name and the rest
// goes to the XT audit.
AuditResult auditTradeId(const QString &kind, qint64 headerId, const TradeAuditInput &input)
{
    const QString k = kind.toUpper();
    if (k == QLatin1String("CJ"))
        return auditCgjh(headerId, input);
    if (k == QLatin1String("CT"))
        return auditCgth(headerId, input);
    if (k == QLatin1String("XS"))
        return auditSpxs(headerId, input);
    return auditXsth(headerId, input);
}

// A refused audit gives a warning and not an end of the run, so that tests can look at the status
// and message of a refusal.
AuditResult auditTrade(const TradeDoc &doc)
{
    const AuditResult r = auditTradeId(doc.kind, saveTrade(doc), {});
    if (r.status != AuditStatus::Posted)
        qWarning("audit of %s not posted: %s", qPrintable(doc.number), qPrintable(r.message));
    return r;
}

// Each line stores the counted quantity beside what the books hold at this moment: 8 counted with
// 10 on the books gives pd_sl 8 and kc_sl 10. Documents that should show in kc_sl must therefore
// be posted before the count is saved. One price holds for all lines.
qint64 saveCount(const QString &number, const QString &date, const QString &warehouse,
                 const QList<QPair<QString, double>> &counted, double price)
{
    Transaction t;
    double counts = 0;
    double books = 0;
    for (const auto &[goods, qty] : counted) {
        const double onBooks = textNumber(getKcsl(warehouse, goods));
        exec(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,pd_dj,kc_sl,pd_zje,a_name) values (?,?,?,?,?,?,?)"),
             {number, goods, qty, price, onBooks, kcpdLineAmount(price, qty, onBooks), ctx().gAdminName});
        counts += qty;
        books += onBooks;
    }
    // The header follows the lines because it holds the sums of both quantities, which the loop
    // has just added up.
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_kcpd (gl_djh,pd_sl,kc_sl,pd_rq,pd_note,pd_status,pd_checker,"
                                         "pd_chkrq,ck_sn,u_sn,a_name) values (?,?,?,?,'',0,'','',?,'100001',?)"),
                          {number, counts, books, date, warehouse, ctx().gAdminName});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

// Ends the run when the count is not posted; a test that expects a refusal calls saveCount and the
// audit itself.
void postCount(const QString &number, const QString &date, const QString &warehouse,
               const QList<QPair<QString, double>> &counted, double price)
{
    const qint64 id = saveCount(number, date, warehouse, counted, price);
    const AuditResult r = auditKcpd(id);
    if (r.status != AuditStatus::Posted)
        qFatal("count %s not posted: %s", qPrintable(number), qPrintable(r.message));
}

// Each line is stored once; the direction lies in the header alone, where ck_out is the sending
// warehouse and ck_in the receiving one.
qint64 saveTransfer(const QString &number, const QString &date, const QString &from, const QString &to,
                    const QList<Move> &moves)
{
    Transaction t;
    for (const Move &m : moves)
        exec(QStringLiteral("insert into jxc_dbsp (gl_djh,g_sn,db_sl,db_dj,db_sj,db_zje,a_name) values (?,?,?,?,0,?,?)"),
             {number, m.goods, m.qty, m.price, m.qty * m.price, ctx().gAdminName});
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_kcdbd (gl_djh,ck_out,ck_in,db_dbrq,db_status,db_checker,"
                                         "db_chkrq,u_sn,db_note,a_name) values (?,?,?,?,0,'','','100001','',?)"),
                          {number, from, to, date, ctx().gAdminName});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

void postTransfer(const QString &number, const QString &date, const QString &from, const QString &to,
                  const QList<Move> &moves)
{
    // The books are built as given: a shortage of the sending warehouse is
    // taken as answered.
    const AuditResult r = auditKcdb(saveTransfer(number, date, from, to, moves), true);
    if (r.status != AuditStatus::Posted)
        qFatal("transfer %s not posted: %s", qPrintable(number), qPrintable(r.message));
}

// The two kinds have tables of the same shape, so one SQL text serves both: for a loss %2_%2rq
// becomes bs_bsrq in jxc_bsd, for an overflow by_byrq in jxc_byd. The header can go in before the
// lines because it holds no totals.
qint64 saveLossOrOverflow(bool loss, const QString &number, const QString &date, const QString &warehouse,
                          const QList<Move> &moves, const QString &note, const QString &writer, const QString &handler)
{
    const QString p = loss ? QStringLiteral("bs") : QStringLiteral("by");
    // An empty writer stands for the operator now in the context; the name goes into the header
    // and every line.
    const QString by = writer.isEmpty() ? ctx().gAdminName : writer;
    Transaction t;
    QSqlQuery h = db::run(QStringLiteral("insert into %1 (gl_djh,ck_sn,%2_%2rq,%2_note,%2_status,%2_checker,%2_chkrq,"
                                         "u_sn,a_name) values (?,?,?,?,0,'','',?,?)")
                              .arg(loss ? QStringLiteral("jxc_bsd") : QStringLiteral("jxc_byd"), p),
                          {number, warehouse, date, note, handler, by});
    const qint64 id = db::lastInsertId(h);
    // The line amount is rounded to 2 decimals: 3 pieces at 1.111 make 3.333 and are stored as
    // 3.33.
    for (const Move &m : moves)
        exec(QStringLiteral("insert into %1 (gl_djh,g_sn,%2_sl,%2_dj,%2_zje,%2_note,a_name) values (?,?,?,?,?,'',?)")
                 .arg(loss ? QStringLiteral("jxc_bssp") : QStringLiteral("jxc_bysp"), p),
             {number, m.goods, m.qty, m.price, roundToDecimals(m.qty * m.price, 2), by});
    t.commit();
    return id;
}

namespace {
// A loss or overflow saved under `number` and audited by the real audit.
void lossOrOverflow(bool loss, const QString &number, const QString &date, const QString &warehouse,
                    const QList<Move> &moves)
{
    // Leaves note, writer and handler at their defaults. The audit must match the table chosen by
    // the same flag, since losses and overflows are numbered separately.
    const qint64 id = saveLossOrOverflow(loss, number, date, warehouse, moves);
    const AuditResult r = loss ? auditBsd(id) : auditByd(id);
    if (r.status != AuditStatus::Posted)
        qFatal("%s not posted: %s", qPrintable(number), qPrintable(r.message));
}
} // namespace

void postLoss(const QString &number, const QString &date, const QString &warehouse, const QList<Move> &moves)
{
    lossOrOverflow(true, number, date, warehouse, moves);
}

void postOverflow(const QString &number, const QString &date, const QString &warehouse, const QList<Move> &moves)
{
    lossOrOverflow(false, number, date, warehouse, moves);
}

namespace {
// Checks that a production document was posted by the core's audit.
void requirePosted(const QString &number, const AuditResult &r)
{
    if (r.status != AuditStatus::Posted)
        qFatal("production document %s not posted: %s", qPrintable(number), qPrintable(r.message));
}
} // namespace

// Rework uses the same tables as production and differs by its sign. Lines keep positive
// quantities and amounts with the sign in sc_flag, while the header's sums are signed: 2 pieces
// reworked at 15 store 30 with flag -1 in the line and -30 in sc_yfje and sc_sfje.
qint64 saveProduction(const QString &number, const QString &date, const QString &warehouse, bool rework,
                      const QList<Move> &moves)
{
    const int sign = rework ? -1 : 1;
    Transaction t;
    double total = 0;
    for (const Move &m : moves) {
        exec(QStringLiteral("insert into jxc_scrksp (gl_djh,g_sn,sc_dj,sc_sl,sc_zje,sc_flag,a_name) values (?,?,?,?,?,?,?)"),
             {number, m.goods, m.price, m.qty, m.qty * m.price, sign, ctx().gAdminName});
        total += m.qty * m.price;
    }
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_scrkd (gl_djh,ck_sn,de_sn,sc_rq,sc_status,sc_checker,sc_chkrq,"
                                         "sc_flag,u_sn,a_name,sc_yfje,sc_sfje,sc_note) "
                                         "values (?,?,'100002',?,0,'','',?,'100001',?,?,?,'')"),
                          {number, warehouse, date, sign, ctx().gAdminName, sign * total, sign * total});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

void postProduction(const QString &number, const QString &date, const QString &warehouse, bool rework,
                    const QList<Move> &moves)
{
    const qint64 id = saveProduction(number, date, warehouse, rework, moves);
    requirePosted(number, rework ? auditSctk(id, true) : auditScrk(id));
}

// Writes the document with ly_flag 1. When lineIds is given, the ids of the new lines are appended
// in the order of moves; saveDeptReturn needs them to name the line a return belongs to. It may be
// null when nobody asks for them.
qint64 saveRequisition(const QString &number, const QString &date, const QString &warehouse, const QList<Move> &moves,
                       QList<qint64> *lineIds)
{
    Transaction t;
    double total = 0;
    for (const Move &m : moves) {
        QSqlQuery line = db::run(QStringLiteral("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje,ly_flag,a_name,"
                                                "ly_hhsl,ly_qxsl,gl_djh2,t_ph) values (?,?,?,?,?,1,?,0,0,'','')"),
                                 {number, m.goods, m.qty, m.price, m.qty * m.price, ctx().gAdminName});
        if (lineIds)
            *lineIds << db::lastInsertId(line);
        total += m.qty * m.price;
    }
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,ly_rq,ly_status,ly_checker,ly_chkrq,"
                                         "ly_flag,u_sn,a_name,ly_zje,ly_note) values (?,?,'100002',?,0,'','',1,'100001',?,?,'')"),
                          {number, warehouse, date, ctx().gAdminName, total});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

// The ids given back follow the order of moves, ready to be paired with the moves of a
// postDeptReturn.
QList<qint64> postRequisition(const QString &number, const QString &date, const QString &warehouse,
                              const QList<Move> &moves)
{
    QList<qint64> lineIds;
    const qint64 id = saveRequisition(number, date, warehouse, moves, &lineIds);
    requirePosted(number, auditBmly(id, true));
    return lineIds;
}

// A return goes into the requisition tables with ly_flag -1; quantities and amounts stay positive.
// Each line points back to the requisition line it returns, by that line's id in id2 and its
// document number in gl_djh2, so the requisition must have been saved first.
qint64 saveDeptReturn(const QString &number, const QString &date, const QString &warehouse,
                      const QList<QPair<qint64, Move>> &lines)
{
    Transaction t;
    double total = 0;
    for (const auto &[requisitionLine, m] : lines) {
        // The number is looked up from the line's id, so callers pass the id alone and the two
        // references agree.
        const QString requisition =
            db::getSqlValue(QStringLiteral("select gl_djh from jxc_bmlysp where id=?"), {requisitionLine});
        exec(QStringLiteral("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje,ly_flag,a_name,id2,ly_hhsl,ly_qxsl,"
                            "gl_djh2,t_ph) values (?,?,?,?,?,-1,?,?,0,0,?,'')"),
             {number, m.goods, m.qty, m.price, m.qty * m.price, ctx().gAdminName, requisitionLine, requisition});
        total += m.qty * m.price;
    }
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,ly_rq,ly_status,ly_checker,ly_chkrq,"
                                         "ly_flag,u_sn,a_name,ly_zje,ly_note) values (?,?,'100002',?,0,'','',-1,'100001',?,?,'')"),
                          {number, warehouse, date, ctx().gAdminName, total});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

void postDeptReturn(const QString &number, const QString &date, const QString &warehouse,
                    const QList<QPair<qint64, Move>> &lines)
{
    requirePosted(number, auditBmth(saveDeptReturn(number, date, warehouse, lines)));
}

// Writes the header and its single product line but opens no transaction itself; auditProcessing
// wraps it in one together with the materials. The amount is stored as given, without a check
// against qty times price.
qint64 insertProcessingOrder(const QString &number, const QString &date, const QString &warehouse,
                             const QString &goods, double qty, double price, double amount, const QString &plan)
{
    QSqlQuery h = db::run(
        QStringLiteral("insert into jxc_scjgd (gl_djh,ck_sn,de_sn,jg_scrq,jg_status,jg_checker,jg_chkrq,u_sn,"
                       "a_name,jg_note) values (?,?,'100002',?,0,'','','100001',?,'')"),
        {number, warehouse, date, ctx().gAdminName});
    const qint64 id = db::lastInsertId(h);
    exec(QStringLiteral("insert into jxc_scjgdlb (gl_djh,g_sn,jg_sl,jg_cb,jg_zcb,jg_bfsl,jg_ddh,pl_flag,a_name) "
                        "values (?,?,?,?,?,0,?,'1',?)"),
         {number, goods, qty, price, amount, plan, ctx().gAdminName});
    return id;
}

void auditProcessing(const QString &number, const QString &date, const QString &warehouse, const Move &product,
                     const QList<Material> &materials, const QString &plan)
{
    // A pending order with one product line and its materials, audited
    // through the real posting.
    qint64 id = 0;
    {
        // The inner block ends the transaction before auditCpjg is called, so the audit starts on
        // an order that is already committed.
        Transaction t;
        id = insertProcessingOrder(number, date, warehouse, product.goods, product.qty, product.price,
                                   product.qty * product.price, plan);
        // A material's total is meant for the whole order, and the need per piece is derived from
        // it: 10 of a material at price 3 for 4 products give pl_sl 2.5, pl_cb 7.5, pl_zsl 10 and
        // pl_zcb 30. The product's quantity must therefore not be 0.
        for (const Material &m : materials)
            exec(QStringLiteral("insert into jxc_scjgdpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_cb,pl_zsl,pl_zcb,ck_sn,"
                                "a_name) values (?,?,?,?,?,?,?,?,?,?)"),
                 {number, product.goods, m.goods, m.total / product.qty, m.price, m.total / product.qty * m.price,
                  m.total, m.total * m.price, m.warehouse, ctx().gAdminName});
        t.commit();
    }
    requirePosted(number, auditCpjg(id));
}

// Turns each row into one text such as "g_sn=G1;ck_sn=100002", so that results can be compared as
// plain strings. NULL is written out as a word and so differs from an empty text. Row order is
// that of the query, so a comparison needs an "order by".
QStringList dump(const QString &sql, const QVariantList &binds)
{
    QStringList rows;
    QSqlQuery q = db::run(sql, binds);
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            cells << r.fieldName(i) + QLatin1Char('=') + (v.isNull() ? QStringLiteral("NULL") : db::valueText(v));
        }
        rows << cells.join(QLatin1Char(';'));
    }
    return rows;
}

namespace {
// The two lists are written differently: skip holds "table.column", so one list can serve several
// tables, while only holds bare column names and, when empty, lets every column through. The
// columns are read from the database, so a column added to the schema joins the snapshots by
// itself.
QString columnsOf(const QString &table, const QStringList &skip, const QStringList &only = {})
{
    QStringList cols;
    for (const db::ColumnInfo &column : db::tableColumns(db::conn(), table)) {
        const QString &c = column.name;
        if (skip.contains(table + QLatin1Char('.') + c))
            continue;
        if (!only.isEmpty() && !only.contains(c))
            continue;
        cols << c;
    }
    return cols.join(QLatin1Char(','));
}
} // namespace

// Records the tables that postings change, one list of rows per table. The skip list leaves out
// columns of jxc_goodslist, jxc_kcsp, jxc_ysyfk and jxc_goods; the two partner tables are read
// with fixed columns and are not affected by it.
QMap<QString, QStringList> snapshotBooks(const QStringList &skip)
{
    QMap<QString, QStringList> s;
    s[QStringLiteral("jxc_goodslist")] =
        dump(QStringLiteral("select %1 from jxc_goodslist order by id").arg(columnsOf(QStringLiteral("jxc_goodslist"), skip)));
    // Stock rows are sorted by goods and warehouse and shown without their id, so two sets that
    // created them in a different order still compare equal. The two ledgers are sorted by id, so
    // there the order of entry counts.
    s[QStringLiteral("jxc_kcsp")] = dump(
        QStringLiteral("select %1 from jxc_kcsp order by g_sn,ck_sn")
            .arg(columnsOf(QStringLiteral("jxc_kcsp"), skip + QStringList{QStringLiteral("jxc_kcsp.id")})));
    // Only quantity, average, prices and supplier are taken; a changed name or unit of a goods
    // record does not count as a change of the books.
    s[QStringLiteral("jxc_goods")] = dump(
        QStringLiteral("select %1 from jxc_goods order by g_sn")
            .arg(columnsOf(QStringLiteral("jxc_goods"), skip,
                           {QStringLiteral("g_sn"), QStringLiteral("g_kc"), QStringLiteral("g_pjjj"), QStringLiteral("g_scjj"),
                            QStringLiteral("g_cgpl"), QStringLiteral("g_xspl"), QStringLiteral("ghs_sn")})));
    s[QStringLiteral("jxc_ysyfk")] =
        dump(QStringLiteral("select %1 from jxc_ysyfk order by id").arg(columnsOf(QStringLiteral("jxc_ysyfk"), skip)));
    s[QStringLiteral("jxc_ghsxx")] = dump(QStringLiteral("select ghs_sn,ghs_lwje from jxc_ghsxx order by ghs_sn"));
    s[QStringLiteral("jxc_khxx")] = dump(QStringLiteral("select kh_sn,kh_lwje from jxc_khxx order by kh_sn"));
    return s;
}

// Gives the first difference only, or an empty string when there is none. It goes through the
// tables of a, so both maps should come from snapshotBooks, which fills the same keys every time.
QString difference(const QMap<QString, QStringList> &a, const QMap<QString, QStringList> &b)
{
    for (auto it = a.begin(); it != a.end(); ++it) {
        const QStringList &x = it.value();
        const QStringList y = b.value(it.key());
        // Runs to the end of the longer list, so a row that one side lacks is shown as "(none)".
        // Rows are matched by position and counted from 0: one row inserted early also shifts
        // those after it.
        for (int i = 0; i < std::max(x.size(), y.size()); ++i) {
            const QString l = i < x.size() ? x.at(i) : QStringLiteral("(none)");
            const QString r = i < y.size() ? y.at(i) : QStringLiteral("(none)");
            if (l != r)
                return QStringLiteral("%1 row %2:\n  before: %3\n  after:  %4").arg(it.key()).arg(i).arg(l, r);
        }
    }
    return QString();
}

namespace {
// The tolerance grows with the expected value b but never falls below 1e-9: for 1000000 a gap of
// 0.001 passes, for 0.5 only 0.000000001. Doubles that went through the database and some
// arithmetic need not match to the last bit.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }
} // namespace

// Checks the books in four passes: the goods ledger row by row, stock rows against the ledger's
// last rows, goods totals against stock rows, and partner balances against their ledger. The first
// pass must come first because it fills lastOfPair for the second. Failures are collected and not
// stopped at, so one call shows them all; an empty list means that every check held.
QStringList checkInvariants()
{
    const CostParams p = CostParams::fromContext();
    QStringList bad;
    auto fail = [&](const QString &what) { bad << what; };

    struct Last {
        double kc;
        double pjjj;
    };
    // Quantity and average after the latest row of each goods and warehouse. Later rows overwrite
    // earlier ones, so the order of the query below decides what remains.
    QMap<QPair<QString, QString>, Last> lastOfPair;
    {
        // Rows are followed by date and then by id, not by entry alone, so a document entered late
        // with an earlier date is checked at its place in time. The pseudo goods are left out here
        // and in the stock and goods passes.
        QSqlQuery q = db::run(QStringLiteral("select id,g_sn,ck_sn,gl_flag,gl_sl,gl_zje,gl_dj,gl_sqsl,gl_sqje,gl_kc,"
                                             "gl_pjjj,gl_kczje,gl_cbj from jxc_goodslist where g_sn<>? "
                                             "order by g_sn,ck_sn,gl_kdrq,id"),
                              {kPseudoGoods});
        QPair<QString, QString> pair;
        double prevKc = 0, prevV = 0, prevA = 0;
        bool havePrevA = false;
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const QPair<QString, QString> key{q.value(1).toString(), q.value(2).toString()};
            const QString flag = q.value(3).toString();
            const double sl = q.value(4).toDouble(), zje = q.value(5).toDouble(), dj = q.value(6).toDouble();
            const double sqsl = q.value(7).toDouble(), sqje = q.value(8).toDouble();
            const double kc = q.value(9).toDouble(), pjjj = q.value(10).toDouble(), kczje = q.value(11).toDouble();
            if (key != pair) {
                // A pair's first row starts from nothing at the cost it was
                // booked at: the cost price of a sale or customer return,
                // the unit price of any other kind.
                pair = key;
                prevKc = 0;
                prevV = 0;
                const bool sale = flag == QLatin1String("xs") || flag == QLatin1String("xt");
                prevA = roundToDecimals(sale ? q.value(12).toDouble() : dj, p.xsws);
                havePrevA = true;
            }
            const QString at = QStringLiteral("row %1 (%2/%3 %4)").arg(id).arg(key.first, key.second, flag);
            // A row must begin with the quantity and value at which the row before it ended; a
            // break means that a posting in between did not carry its change forward.
            if (!near(sqsl, prevKc) || !near(sqje, prevV))
                fail(at + QStringLiteral(": before values %1/%2, previous row ends at %3/%4")
                              .arg(sqsl, 0, 'g', 17).arg(sqje, 0, 'g', 17).arg(prevKc, 0, 'g', 17).arg(prevV, 0, 'g', 17));
            // A kind that is neither incoming nor outgoing must leave the quantity as it was.
            double expectK = sqsl;
            if (isIncomingKind(flag))
                expectK = roundToDecimals(sqsl + sl, p.cbjs);
            else if (isOutgoingKind(flag))
                expectK = roundToDecimals(sqsl - sl, p.cbjs);
            if (!near(kc, expectK))
                fail(at + QStringLiteral(": quantity %1, movements give %2").arg(kc, 0, 'g', 17).arg(expectK, 0, 'g', 17));
            // A revaluing row averages the old value and its own amount over the new quantity: 10
            // pieces worth 50 plus 5 for 40 give 90 / 15 = 6. With nothing left there is nothing
            // to divide by, so the row's unit price is expected, except that a 'qc' row or one
            // with no quantity before and none moved keeps the previous average.
            std::optional<double> expectA;
            if (isRevaluingRow(flag, sl)) {
                // Worked in long double as the books are: in doubles a
                // quotient a step from a rounding boundary (an average of
                // millions over a small stock) rounds the other way.
                if (kc != 0)
                    expectA = roundToDecimals(
                        static_cast<double>(std::fabs((static_cast<long double>(sqje) + zje) / kc)), p.xsws);
                else if (flag != QLatin1String("qc") && !(sqsl == 0 && sl == 0))
                    expectA = roundToDecimals(dj, p.xsws);
                else if (havePrevA)
                    expectA = prevA;
            } else if (havePrevA) {
                // Rows that do not revalue, such as an ordinary issue at the current average, must
                // hand the average on unchanged.
                expectA = prevA;
            }
            if (expectA && !near(pjjj, *expectA))
                fail(at + QStringLiteral(": average %1, expected %2").arg(pjjj, 0, 'g', 17).arg(*expectA, 0, 'g', 17));
            // The value comes from the stored, already rounded average. An average of 3.333 times
            // 3 is 9.999; with zjews set and jews at 2 it becomes 10, while without zjews it is
            // rounded to xsws only. The last rounding to xsws applies in both cases.
            double expectV = kc == 0 ? 0 : static_cast<double>(static_cast<long double>(pjjj) * kc);
            expectV = roundToDecimals(p.zjews ? roundToDecimals(expectV, p.jews) : roundToDecimals(expectV, p.xsws), p.xsws);
            if (!near(kczje, expectV))
                fail(at + QStringLiteral(": value %1, average x quantity gives %2").arg(kczje, 0, 'g', 17).arg(expectV, 0, 'g', 17));
            // The next row is measured against what this row stores, not against what was
            // expected, so one wrong row is not reported again for every row after it.
            prevKc = kc;
            prevV = kczje;
            prevA = pjjj;
            havePrevA = true;
            // The codes are lowered here and in the stock pass, so a ledger row and a stock row
            // whose codes differ only in case still meet.
            lastOfPair[{key.first.toLower(), key.second.toLower()}] = {kc, pjjj};
        }
    }
    {
        QSqlQuery q = db::run(QStringLiteral("select g_sn,ck_sn,kc_sl,kc_cbj from jxc_kcsp where g_sn<>?"), {kPseudoGoods});
        while (q.next()) {
            const QPair<QString, QString> key{q.value(0).toString().toLower(), q.value(1).toString().toLower()};
            const double kcSl = q.value(2).toDouble(), kcCbj = q.value(3).toDouble();
            const auto it = lastOfPair.find(key);
            if (it == lastOfPair.end()) {
                // A stock row without any ledger row is accepted as long as its quantity rounds to
                // 0.
                if (roundToDecimals(kcSl, p.cbjs) != 0)
                    fail(QStringLiteral("stock %1/%2: kc_sl %3 without ledger rows").arg(key.first, key.second).arg(kcSl));
                continue;
            }
            if (roundToDecimals(kcSl, p.cbjs) != roundToDecimals(it->kc, p.cbjs))
                fail(QStringLiteral("stock %1/%2: kc_sl %3, ledger %4").arg(key.first, key.second).arg(kcSl).arg(it->kc));
            // With fixed costs the stock row's cost price need not follow the ledger's average, so
            // it is compared only without them.
            if (!p.fixedCost && !near(kcCbj, it->pjjj))
                fail(QStringLiteral("stock %1/%2: kc_cbj %3, ledger average %4")
                         .arg(key.first, key.second).arg(kcCbj).arg(it->pjjj));
        }
    }
    {
        QSqlQuery q = db::run(QStringLiteral("select g.g_sn,g.g_kc,(select sum(kc_sl) from jxc_kcsp k where k.g_sn=g.g_sn) "
                                             "from jxc_goods g where g.g_sn<>?"),
                              {kPseudoGoods});
        // The sum over no stock rows is NULL, which reads as 0, so goods that were never moved
        // must have g_kc 0.
        while (q.next())
            if (roundToDecimals(q.value(1).toDouble(), p.cbjs) != roundToDecimals(q.value(2).toDouble(), p.cbjs))
                fail(QStringLiteral("goods %1: g_kc %2, stock rows %3")
                         .arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble()));
    }
    {
        QSqlQuery q = db::run(QStringLiteral("select id,k_type,k_ghskh,k_qcje,k_yfje,k_sfje,k_ljje from jxc_ysyfk "
                                             "order by k_type,k_ghskh,k_rq,id"));
        QPair<QString, QString> partner;
        double balance = 0;
        QMap<QPair<QString, QString>, double> last;
        while (q.next()) {
            const QPair<QString, QString> key{q.value(1).toString(), q.value(2).toString()};
            if (key != partner) {
                partner = key;
                balance = 0;
            }
            // Each row adds its opening amount and what is payable and takes off what was paid: a
            // balance of 100 with 40 payable and 25 paid goes to 115.
            balance = balance + q.value(3).toDouble() + q.value(4).toDouble() - q.value(5).toDouble();
            if (!near(q.value(6).toDouble(), balance))
                fail(QStringLiteral("partner row %1: balance %2, rows give %3")
                         .arg(q.value(0).toLongLong()).arg(q.value(6).toDouble()).arg(balance));
            // As in the goods ledger, the count goes on from the stored balance so that one error
            // is reported once.
            balance = q.value(6).toDouble();
            last[key] = balance;
        }
        for (auto it = last.begin(); it != last.end(); ++it) {
            // The type 'kh' is looked up among the customers and any other type among the
            // suppliers. The balance on the partner's record must equal the one in the last row of
            // its ledger.
            const QString stored = it.key().first == QLatin1String("kh")
                ? value(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn=?"), {it.key().second})
                : value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?"), {it.key().second});
            if (!near(textNumber(stored), it.value()))
                fail(QStringLiteral("partner %1 %2: record %3, ledger %4")
                         .arg(it.key().first, it.key().second, stored).arg(it.value()));
        }
    }
    return bad;
}

QString value(const QString &sql, const QVariantList &binds) { return db::getSqlValue(sql, binds); }

// Reads the same text as value and converts it, so the query should give a single number.
double number(const QString &sql, const QVariantList &binds) { return textNumber(db::getSqlValue(sql, binds)); }

} // namespace ledgerkit
