// The frame's extension points, each driven by a small kind over the real
// tables of the kind that will use it: a transfer-shaped kind with two
// warehouses, a sale-shaped kind whose barcode scan builds a line with
// discount, cost and gift mark and whose gift lines have a line dialog of
// their own on both tabs and whose total may be the kind's own, a kind
// with or without a required warehouse, a kind that fills the entry tab from data
// (captions, settlement text, actions and keys, price right, column
// parameters, close rule, activation, import and change hooks, delete rule,
// questions before the save handed to the audit), and the advanced criteria
// of a transfer's query tab.
#include "testregistry.h"

#include "fixture.h"
#include "rowtext.h"
#include "guikit.h"
#include "otherdesk.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "docframe/docentry.h"
#include "docframe/docpending.h"
#include "docframe/docwindow.h"
#include "docframe/goodspicker.h"
#include "docframe/linedialog.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;

namespace {

// Puts the context into a known state: admin under the built-in role, parameters read from the
// test database, both price rights on. The database must already be open, because the parameters
// are read from it.
void login()
{
    ctx().reset();
    ctx().gAdminName = QStringLiteral("admin");
    ctx().gAdminSn = QStringLiteral("100001");
    ctx().gRoleSn = QStringLiteral("100001");
    loadParameters();
    // The two price flags are set after the load, so they hold whatever loadParameters left in the
    // context. entryTabAsData reloads the parameters and therefore sets both flags again.
    ctx().gShowCostPrice = true;
    ctx().gShowSalePrice = true;
}

// Every price field of a goods row holds a different number, so a value that turns up in a line
// tells which field it came from. For G1, g_pjjj is 10, g_jj 11, g_scjj 12 and g_sj 15; for G2
// they are 20, 21, 22 and 30.
void seed()
{
    db::execSql("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,g_sptm,gc_sn,g_jy,g_kc,g_pjjj,g_scjj,g_jj,g_sj,g_cgpl,"
                "g_xspl) values ('G1','金龙鱼食用油','JLY','桶','6900000000011','1000',0,10,10,12,11,15,0,0)");
    db::execSql("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,g_sptm,gc_sn,g_jy,g_kc,g_pjjj,g_scjj,g_jj,g_sj,g_cgpl,"
                "g_xspl) values ('G2','康师傅方便面','KSF','箱','6900000000028','1000',0,5,20,22,21,30,0,0)");
    // Warehouse 100002 stands beside the account set's own 100001. The transfer tests need two,
    // since the same warehouse on both sides is refused.
    db::execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_jm,ck_asn,ck_aname,ck_default) values "
                "('100002','分仓库','FCK','100001,','admin,',0)");
    // The handler has code 100002, the same as the second warehouse. The two live in different
    // tables, so a test that checks codes has to look at the column as well.
    db::execSql("insert into jxc_user (u_sn,u_name,u_jm,u_cg,u_xs,u_kc,u_jy) values ('100002','张库管','',1,1,1,0)");
}

// The date as the text the tables store. Year first with leading zeros, so comparing two such
// texts compares the dates.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// A transfer-shaped kind: out of one warehouse into another; the line's
// sale price from the goods, its price the average cost.
DocWindowDef transferWindow(QStringList *seen)
{
    DocWindowDef w = baseWindow(QStringLiteral("TF_Kcdb"));
    w.warehouseCaption = QStringLiteral("调出仓库：");
    w.warehouseInCaption = QStringLiteral("调入仓库：");
    // A reference, so each setting below lands in the definition that is returned and not in a
    // copy.
    DocKind &k = w.kinds[0];
    k.tables.note = QStringLiteral("db_note");
    // Together with the next line this locks both warehouse boxes while the entry holds lines.
    // Every line was built for one pair of warehouses, and changing the pair afterwards would
    // leave lines that no longer fit the header.
    k.lockWarehouseWhileLines = true;
    k.entryTab.lockWarehouseInWhileLines = true;
    k.saveConfirmUnaudited = QStringLiteral("保存吗？");
    k.unauditedSaveLog = QStringLiteral("增加未审核调拨单");
    k.entryColumns = {column("g_sn", "商品编号", 90), column("db_sl", "数量", 70, ColumnRole::Quantity),
                      column("db_dj", "单价", 70, ColumnRole::Price), column("db_sj", "售价", 70, ColumnRole::Price)};
    // The price comes from g_pjjj and the sale price, set in the next hook, from g_sj. A line of
    // G1 therefore gets db_dj 10 and db_sj 15.
    k.defaultPrice = [](const QVariantMap &g) { return g.value(QStringLiteral("g_pjjj")).toDouble(); };
    // Adds one "out>in" entry per call, so the list shows both which warehouses the line saw and
    // how often the hook ran. The closure keeps the caller's pointer, so that list has to outlive
    // the definition and every window built from it.
    k.completeLine = [seen](const LineContext &c, LineRow &row) {
        *seen << c.warehouse + QStringLiteral(">") + c.warehouseIn;
        row.salePrice = c.goods.value(QStringLiteral("g_sj")).toDouble();
    };
    // Writes the header as pending: status 0 and an empty checker and check date. The seven bound
    // values follow the seven question marks in order, and the literals for status, checker and
    // check date sit between the fourth and the fifth.
    k.insertHeader = [](EntryHeader &h) {
        QSqlQuery q = db::run("insert into jxc_kcdbd (gl_djh,ck_out,ck_in,db_dbrq,db_status,db_checker,db_chkrq,u_sn,"
                              "db_note,a_name) values (?,?,?,?,0,'','',?,?,?)",
                              {h.number, h.warehouse, h.warehouseIn, h.date, h.handler, h.note, ctx().gAdminName});
        // The id is taken from the very query that did the insert and handed back through the
        // header, which is how the caller learns which row was made.
        h.id = db::lastInsertId(q);
    };
    return w;
}

// A sale-shaped kind: a barcode scan builds the line at the sale price with
// the partner's discount, the cost at the document date and a gift mark.
DocWindowDef saleWindow(bool addToLast)
{
    DocWindowDef w = baseWindow(QStringLiteral("TF_Spxs"));
    DocKind &k = w.kinds[0];
    // Decides what a second scan of the same goods does: true raises the quantity of the line
    // already there, false adds another line.
    k.scanAddsToLastLine = addToLast;
    k.priceInContext = [](const LineContext &c) { return c.goods.value(QStringLiteral("g_sj")).toDouble(); };
    // The order of the steps counts. The cost total is formed before the gift rule and the amount
    // after it, so a gift has amount 0 but keeps its cost. Two G1 for partner VIP give 2 x 0.8 x
    // 15 = 24 at a cost of 2 x 10 = 20.
    k.completeLine = [](const LineContext &c, LineRow &row) {
        row.discount = c.partner == QLatin1String("VIP") ? 0.8 : 1;
        row.cost = c.goods.value(QStringLiteral("g_pjjj")).toDouble();
        row.costTotal = row.quantity * row.cost;
        // The mark depends on how the line came in as well as on the goods: G2 chosen by another
        // way than a scan stays an ordinary line at its normal price.
        if (c.source == LineSource::Barcode && c.goods.value(QStringLiteral("g_sn")) == QLatin1String("G2")) {
            row.gift = QStringLiteral("(赠品)");
            row.price = 0;
        }
        // Computed last, because it needs the price as the gift rule left it. Moved above that
        // rule, a scanned G2 would carry 30 times its discount beside a price of 0.
        row.amount = row.quantity * row.discount * row.price;
    };
    return w;
}

// The sale-shaped window whose gift lines ("(赠品)") open a line dialog of
// their own (quantity and remark only); every other line the frame's.
class GiftLinesWindow : public DocWindow {
public:
    explicit GiftLinesWindow(const DocWindowDef &def) : DocWindow(def) {}

protected:
    // Returning null hands the row back to the frame's own line dialog. The choice rests on the
    // exact text in t_zp, so a row with an empty or absent mark counts as an ordinary line.
    LineDialog *lineDialogForRow(const QVariantMap &line) override
    {
        if (line.value(QStringLiteral("t_zp")).toString() != QStringLiteral("(赠品)"))
            return nullptr;
        // Made at the first gift line and used again for later ones. The window is its parent and
        // deletes it, so the pointer is not freed here. The object name is the one the dialog
        // script answers to in lineDialogChosenPerRow.
        if (!m_gift) {
            m_gift = new LineDialog(kind(), QStringLiteral("TF_Spxs_Sele2"), QStringLiteral("商品信息(商品赠送)"), this);
            m_gift->setGift(true);
        }
        return m_gift;
    }

private:
    LineDialog *m_gift = nullptr;
};

// Audited transfers for the query tab: number, out, in, handler.
void addAuditedTransfer(const QString &number, const QString &out, const QString &in, const QString &handler)
{
    // Status 1 is what the query view in advancedCriteriaReachTheQuery selects on. Document date
    // and check date are both today; the handler goes in last, into u_sn.
    db::execSql("insert into jxc_kcdbd (gl_djh,ck_out,ck_in,db_dbrq,db_status,db_checker,db_chkrq,u_sn,db_note,a_name) "
                "values (?,?,?,?,1,'admin',?,?,'','admin')",
                {number, out, in, today(), today(), handler});
}

// Rows of a select as "a|b|c" texts.
QStringList rowsOf(const QString &sql, const QVariantList &binds)
{
    // A null cell becomes empty text between the bars. No row at all gives an empty list, while
    // one row with one empty cell gives a list holding one empty string; warehouseRequiredPerKind
    // relies on that difference. Rows come in the order of the select, so callers expecting
    // several rows sort by id.
    QStringList out;
    QSqlQuery q = db::run(sql, binds);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList numbersOf(const DataGrid *grid)
{
    // Reads the grid and not the table, so it checks what the operator sees, in the order shown.
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->text(r, QStringLiteral("gl_djh"));
    return out;
}

// Loss and overflow in one window: the kind switch and the pending list of
// both kinds (their header ids overlap), lines and lists under shared field
// names.
DocWindowDef lossOverflowWindow(QStringList *calls)
{
    DocWindowDef w = baseWindow(QStringLiteral("TF_Bsby"));
    // The position in the list decides the kind: 0 is the loss with prefix bs, 1 the overflow with
    // by. The literals 0 and 1 in mixedPendingSql follow the same order, so the two must change
    // together.
    for (int i = 0; i < w.kinds.size(); ++i) {
        DocKind &k = w.kinds[i];
        const QString p = i == 0 ? QStringLiteral("bs") : QStringLiteral("by");
        const QString header = k.tables.header;
        const QString lines = k.tables.lines;
        k.saveConfirmUnaudited = QStringLiteral("保存吗？");
        k.unauditedSaveLog = QStringLiteral("增加未审核单据");
        // One field name, sl, serves both kinds, though the tables call it bs_sl and by_sl. The
        // selects below rename the column, so the grids can keep the same columns when the kind
        // changes.
        k.entryColumns = {column("g_sn", "商品编号", 90), column("sl", "数量", 70, ColumnRole::Quantity)};
        k.pendingLineColumns = k.entryColumns;
        // The closures copy the prefix and the table names, because these locals end with each
        // turn of the loop while the hooks are called much later. For the loss the text becomes
        // "select b.id,b.g_sn,b.bs_sl as sl from jxc_bssp b where b.gl_djh=? and b.a_name=? order
        // by b.id". The operator is read at the moment of the call.
        k.entryLinesSql = [lines, p, header](const QString &number) {
            return SqlText{QStringLiteral("select b.id,b.g_sn,b.%1_sl as sl from %2 b where %3 order by b.id")
                               .arg(p, lines, QStringLiteral("b.gl_djh=? and b.a_name=?")),
                           {number, ctx().gAdminName}};
        };
        // Unlike the entry select above, this one has no condition on the operator: a pending
        // document shows all lines under its number, whoever entered them.
        k.pendingLinesSql = [lines, p](const QString &number) {
            return SqlText{QStringLiteral("select id,g_sn,%1_sl as sl from %2 where gl_djh=? order by id").arg(p, lines),
                           {number}};
        };
        // The prefix marker %2 is used twice, for the date and the status column. For the loss
        // they become bs_bsrq and bs_status, for the overflow by_byrq and by_status. The header
        // starts with status 0, which is what puts it into the mixed pending list.
        k.insertHeader = [header, p](EntryHeader &h) {
            QSqlQuery q = db::run(QStringLiteral("insert into %1 (gl_djh,ck_sn,%2_%3,%2_status,u_sn,a_name) "
                                                 "values (?,?,?,0,?,?)")
                                      .arg(header, p, p == QLatin1String("bs") ? QStringLiteral("bsrq") : QStringLiteral("byrq")),
                                  {h.number, h.warehouse, h.date, h.handler, ctx().gAdminName});
            h.id = db::lastInsertId(q);
        };
        // Records the call and reports success without touching the database. The document's
        // status stays 0, so it remains in the pending list and the same test can audit it again
        // and then delete it.
        k.audit = [calls, p](qint64 id) {
            *calls << QStringLiteral("audit %1 %2").arg(p).arg(id);
            AuditResult r;
            r.status = AuditStatus::Posted;
            return r;
        };
    }
    // The two hidden columns identify a row of the mixed list. The id alone is not enough, because
    // each header table counts its own ids; kind says which table the id belongs to.
    w.kinds[0].pendingColumns = {column("gl_djh", "单据号", 110), column("kind", "类型", 40, ColumnRole::Hidden),
                                 column("id", "id", 40, ColumnRole::Hidden)};
    w.kinds[1].pendingColumns = w.kinds[0].pendingColumns;
    // The kind number is the position in the window's kind list. With one loss and one overflow
    // saved, the result has two rows, (0, 1, BS...) and (1, 1, BY...), which differ in kind and
    // number but share the id.
    w.mixedPendingSql = [](const PendingCriteria &) {
        return SqlText{QStringLiteral("select 0 as kind,id,gl_djh,ck_sn from jxc_bsd where bs_status=0 union all "
                                      "select 1 as kind,id,gl_djh,ck_sn from jxc_byd where by_status=0 order by gl_djh"),
                       {}};
    };
    return w;
}


// A processing-shaped kind: product lines and material lines under one number.
DocKind processingKind()
{
    // Has no insertHeader: the tests that only need numbers and lines use it as it is, and the one
    // that saves adds its own hook.
    DocKind k;
    k.key = QStringLiteral("scjg");
    k.docName = QStringLiteral("加工单");
    k.prefix = QStringLiteral("JG");
    k.tables.header = QStringLiteral("jxc_scjgd");
    k.tables.lines = QStringLiteral("jxc_scjgdlb");
    // Naming a second line table makes the materials part of the document: numbers are checked
    // against it, and moving, discarding and deleting include it. The tests below go through each
    // of these.
    k.tables.secondLines = QStringLiteral("jxc_scjgdpl");
    k.tables.status = QStringLiteral("jg_status");
    k.tables.lineQuantity = QStringLiteral("jg_sl");
    k.tables.linePrice = QStringLiteral("jg_cb");
    k.tables.lineAmount = QStringLiteral("jg_zcb");
    // This kind names no remark column for its lines.
    k.tables.lineRemark.clear();
    k.numberDate = NumberDate::Today;
    k.priceRight = PriceRight::None;
    k.deleteLog = QStringLiteral("删除加工单：");
    k.entryColumns = {column("g_sn", "产品编号", 90), column("jg_sl", "数量", 70, ColumnRole::Quantity)};
    k.secondEntryColumns = {column("pl_gsn", "材料编号", 90), column("pl_zsl", "用量", 70, ColumnRole::Quantity)};
    return k;
}

// Writes the line straight into the table, without the frame. The operator is a parameter because
// the tests need lines of somebody else under a number as well as their own.
void addProduct(const QString &number, const QString &op)
{
    db::execSql("insert into jxc_scjgdlb (gl_djh,g_sn,jg_sl,a_name) values (?,'G1',1,?)", {number, op});
}

// The row names two goods: g_sn is the product G1 it belongs to, pl_gsn the material G2 that is
// used up, three of it.
void addMaterial(const QString &number, const QString &op)
{
    db::execSql("insert into jxc_scjgdpl (gl_djh,g_sn,pl_gsn,pl_zsl,a_name) values (?,'G1','G2',3,?)", {number, op});
}

} // namespace

class TestFrameExtensions : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Takes the place of the person at the screen: prompts are answered from here and their texts
    // kept. Without it, a question in the middle of a test would wait for a click.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // Runs before each test and each data row, so none sees another's rows. The account set comes
    // first because the login reads the parameters and the seed writes goods, both in that
    // database.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        login();
        seed();
    }
    // Undoes the set-up in reverse: the prompter goes while the account set still stands, and the
    // context is emptied last so the next test starts without an operator or rights.
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    void transferWithTwoWarehouses()
    {
        // Declared before the definition and the window, so it is destroyed after them; the hook
        // writes into it through a pointer.
        QStringList seen;
        const DocWindowDef def = transferWindow(&seen);
        DocWindow w(def);
        w.show();
        auto *out = w.findChild<CodeComboBox *>("comCk");
        auto *in = w.findChild<CodeComboBox *>("comCkIn");
        QVERIFY(in);
        QCOMPARE(out->currentText(), QString("主仓库"));
        QCOMPARE(in->currentText(), QString("分仓库"));  // the first other warehouse
        QVERIFY(w.findChild<CodeComboBox *>("comCk3"));  // the query criteria carry both

        // Lines through the browser logic: the line sees both warehouses.
        GoodsPicker p(w.kind());
        // The picker is told everything by hand that the browser would be told: the entry that
        // receives the lines, the document date and both warehouse codes as the window's boxes
        // show them now.
        PickTarget t;
        t.entry = &w.entry();
        t.documentDate = QDate::currentDate();
        t.warehouse = w.warehouseCode();
        t.warehouseIn = w.warehouseInCode();
        p.setTarget(t);
        p.begin();
        // Three of G1 give one line: quantity 3, price 10 from defaultPrice, sale price 15 from
        // completeLine. That hook runs once, hence the single "100001>100002" in the list.
        p.addDirect({QStringLiteral("G1")}, 3);
        QVERIFY(p.commit());
        QCOMPARE(seen, QStringList{"100001>100002"});
        QCOMPARE(jxctest::rowText("select db_sl,db_dj,db_sj from jxc_dbsp"), QString("3|10|15"));
        // The picker was driven from outside the window, which therefore has to reload its entry
        // before the lock on the warehouse boxes can be seen.
        w.refreshEntry();
        QVERIFY(!out->isEnabled());
        QVERIFY(!in->isEnabled());

        // The same warehouse on both sides is refused.
        in->setCurrentIndex(in->findText(QStringLiteral("主仓库")));
        // The box for the receiving side is locked by now, but a disabled box can still be set
        // from code, and that is how the test gets the same warehouse on both sides.
        w.btnOKClick();
        QCOMPARE(m_prompter->lastText(), QString("调出仓库和调入仓库不能相同！"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_kcdbd"), QString("0"));
        in->setCurrentIndex(in->findText(QStringLiteral("分仓库")));
        w.btnOKClick();
        QCOMPARE(db::getSqlValue("select ck_out||'>'||ck_in from jxc_kcdbd"), QString("100001>100002"));
        // Both boxes are free again because the saved line belongs to the document now and the
        // entry is empty.
        QVERIFY(out->isEnabled());
        QVERIFY(in->isEnabled());
        w.hide();
    }

    // Each row is one setting of scanAddsToLastLine with a partner and the complete contents of
    // the line table afterwards. In the first, two scans of G1 become one line of 2 at 0.8, amount
    // 24; in the second they stay two lines at full price, 15 each.
    void saleLineFromABarcode_data()
    {
        QTest::addColumn<bool>("addToLast");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QStringList>("lines");  // g_sn|ls_sl|ls_dj|ls_dzl|ls_zje|ls_cbj|ls_zcb|t_zp
        QTest::newRow("newest line of the goods, with discount")
            << true << "VIP"
            << QStringList({"G1|2|15|0.8|24|10|20|", "G2|1|0|0.8|0|20|20|(赠品)"});
        QTest::newRow("always a new line")
            << false << "100001"
            << QStringList({"G1|1|15|1|15|10|10|", "G1|1|15|1|15|10|10|", "G2|1|0|1|0|20|20|(赠品)"});
    }
    void saleLineFromABarcode()
    {
        QFETCH(bool, addToLast);
        QFETCH(QString, partner);
        QFETCH(QStringList, lines);
        const DocWindowDef def = saleWindow(addToLast);
        // The entry is driven without a window, so nothing fills in the partner and the warehouse.
        // The context set a few lines below has to be there before the first scan, because the
        // discount is decided from its partner.
        DocEntry e(def.kind());
        e.activate(QDate::currentDate());
        LineContext c;
        c.partner = partner;
        c.warehouse = QStringLiteral("100001");
        e.setLineContext(c);
        QCOMPARE(e.scanBarcode(QStringLiteral("6900000000011"), QDate::currentDate()), DocEntry::ScanResult::Added);
        // The scan box also takes a goods number: the first scan gave the barcode of G1, this one
        // its g_sn, and both mean the same goods. Whether the second raises the quantity or adds a
        // line follows addToLast.
        QCOMPARE(e.scanBarcode(QStringLiteral("G1"), QDate::currentDate()),
                 addToLast ? DocEntry::ScanResult::Incremented : DocEntry::ScanResult::Added);
        // G2 is the gift of completeLine: price and amount 0, cost still 20. Its discount remains
        // that of the partner, 0.8 or 1, though it has no effect on an amount of 0.
        e.scanBarcode(QStringLiteral("6900000000028"), QDate::currentDate());
        QStringList got;
        QSqlQuery q = db::run("select g_sn,ls_sl,ls_dj,ls_dzl,ls_zje,ls_cbj,ls_zcb,coalesce(t_zp,'') from jxc_lsxssp "
                              "order by id");
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 8; ++i)
                cells << q.value(i).toString();
            got << cells.join('|');
        }
        QCOMPARE(got, lines);
    }

    // The line dialog follows the row on the entry tab and on the pending
    // tab: a gift line keeps its mark and zero price when its quantity is
    // changed.
    void lineDialogChosenPerRow()
    {
        // Answers dialogs by their object name and notes each one in the order shown. The line
        // dialogs would otherwise stay open and hold up the test.
        guikit::DialogScript dialogs;
        DocWindowDef def = saleWindow(false);
        DocKind &k = def.kinds[0];
        // The mark and the id are columns of the grid but hidden: the mark is what the choice of
        // the dialog reads from the row, and the operator need not see either.
        k.entryColumns = {column("g_sn", "商品编号", 90), column("ls_sl", "数量", 70, ColumnRole::Quantity),
                          column("ls_dj", "单价", 70, ColumnRole::Price), column("t_zp", "赠品", 40, ColumnRole::Hidden),
                          column("id", "id", 40, ColumnRole::Hidden)};
        k.pendingLineColumns = k.entryColumns;
        k.pendingColumns = {column("gl_djh", "单据号", 110), column("id", "id", 40, ColumnRole::Hidden)};
        k.pendingSql = [](const PendingCriteria &) {
            return SqlText{QStringLiteral("select * from jxc_lsxsd where ls_status=0 order by gl_djh"), {}};
        };
        GiftLinesWindow w(def);
        w.show();
        auto *scan = w.findChild<QLineEdit *>("tSptm");
        QVERIFY(scan);
        // The signal is sent by name after the text is set, standing in for the Enter with which a
        // scanner ends its code.
        for (const char *code : {"6900000000011", "6900000000028"}) {
            scan->setText(QString::fromLatin1(code));
            QMetaObject::invokeMethod(scan, "returnPressed");
        }
        auto *grid = w.findChild<DataGrid *>("cxGridView");
        QCOMPARE(grid->rowCount(), 2);
        // Builds one dialog answer per quantity. The inner function keeps its own copy of the
        // number, since it runs only when the dialog opens, long after this call has returned.
        auto quantity = [](double q) {
            return [q](QDialog *d) {
                d->findChild<CurrencyEdit *>("tsl")->setValue(q);
                guikit::click(d, "btnOK");
            };
        };
        dialogs.on("TF_Spxs_Sele", quantity(2));
        dialogs.on("TF_Spxs_Sele2", quantity(3));
        // The row is looked up by its goods each time, not by a remembered index, because changing
        // a line may reload the grid.
        grid->setCurrentRow(guikit::rowOf(grid, "g_sn", "G2"));
        w.btnModiClick();
        grid->setCurrentRow(guikit::rowOf(grid, "g_sn", "G1"));
        w.btnModiClick();
        QCOMPARE(dialogs.shown, QStringList({"TF_Spxs_Sele2", "TF_Spxs_Sele"}));
        const QString lines = "select g_sn,ls_sl,ls_dj,ls_zje,coalesce(t_zp,'') from jxc_lsxssp where gl_djh=? order by id";
        // The ordinary line is recalculated, 2 x 15 = 30. The gift has 3 pieces, still at price
        // and amount 0 and with its mark, which shows that its own dialog did not give it the
        // normal price of 30.
        QCOMPARE(rowsOf(lines, {w.number()}), QStringList({"G1|2|15|30|", "G2|3|0|0|(赠品)"}));

        // A pending sale with an ordinary and a gift line.
        db::execSql("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_status,a_name) "
                    "values ('XS1','100001','100001',?,15,15,'100002',0,'admin')",
                    {today()});
        // Written directly under number XS1 with the gift mark already in place, so the pending
        // tab meets a gift line that no scan of this window produced.
        db::execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje,ls_dzl,t_zp,a_name) values "
                    "('XS1','G1',1,15,15,1,'','admin'),('XS1','G2',1,0,0,1,'(赠品)','admin')");
        w.findChild<QTabWidget *>("cxPage")->setCurrentIndex(1);
        QCOMPARE(w.pendingGrid()->rowCount(), 1);
        auto *pendingLines = w.findChild<DataGrid *>("cxGrid3View");
        QCOMPARE(pendingLines->rowCount(), 2);
        // The script's list keeps growing, so it is emptied here; the check below then sees just
        // the dialogs of the pending tab.
        dialogs.shown.clear();
        dialogs.on("TF_Spxs_Sele2", quantity(4));
        pendingLines->setCurrentRow(guikit::rowOf(pendingLines, "g_sn", "G2"));
        w.btnTab2ModiClick();
        QCOMPARE(dialogs.shown, QStringList{"TF_Spxs_Sele2"});
        QCOMPARE(rowsOf(lines, {QStringLiteral("XS1")}), QStringList({"G1|1|15|15|", "G2|4|0|0|(赠品)"}));
        w.hide();
    }

    // A kind may total its lines its own way (here at cost, as a loss
    // document does): the footer shows the kind's total, not the amounts.
    void entryTotalFromTheKind()
    {
        DocWindowDef def = saleWindow(false);
        // Adds up ls_zcb for the operator's own lines under the entry's number. The coalesce
        // matters for an entry without lines, where the sum is null and the total should read 0.
        def.kinds[0].entryTotal = [](const DocEntry &e) {
            return db::getSqlValue("select coalesce(sum(ls_zcb),0) from jxc_lsxssp where gl_djh=? and a_name=?",
                                   {e.number(), ctx().gAdminName})
                .toDouble();
        };
        DocWindow w(def);
        w.show();
        auto *scan = w.findChild<QLineEdit *>("tSptm");
        // With scanAddsToLastLine off, two scans give two lines of amount 15 and cost 10. The
        // amounts would add up to 30, the kind's total to 20, so the value in the footer tells
        // which was used.
        for (int i = 0; i < 2; ++i) {
            scan->setText(QStringLiteral("G1"));
            QMetaObject::invokeMethod(scan, "returnPressed");
        }
        QCOMPARE(rowsOf("select ls_zje,ls_zcb from jxc_lsxssp order by id", {}), QStringList({"15|10", "15|10"}));
        QCOMPARE(w.findChild<CurrencyEdit *>("tyfje")->value(), 20.0);
        w.hide();
    }

    // A kind without a warehouse (a production plan) saves without one;
    // every other kind refuses.
    void warehouseRequiredPerKind_data()
    {
        QTest::addColumn<bool>("required");
        QTest::newRow("required") << true;
        QTest::newRow("not required") << false;
    }
    void warehouseRequiredPerKind()
    {
        QFETCH(bool, required);
        DocKind k = processingKind();
        // With no partner asked for, the missing warehouse is the one thing that can stop this
        // save.
        k.partner.kind = PartnerKind::None;
        k.entryTab.warehouseRequired = required;
        k.insertHeader = [](EntryHeader &h) {
            QSqlQuery q = db::run("insert into jxc_scjgd (gl_djh,ck_sn,jg_status,a_name) values (?,?,0,?)",
                                  {h.number, h.warehouse, ctx().gAdminName});
            h.id = db::lastInsertId(q);
        };
        DocEntry e(k);
        // activate returns the number of the entry, and the product goes in under it, so the save
        // finds a line to work on.
        addProduct(e.activate(QDate::currentDate()), QStringLiteral("admin"));
        // The request has a date and a handler but no warehouse code or text. That is the gap
        // under test.
        DocEntry::SaveRequest r;
        r.header.date = today();
        r.header.handler = QStringLiteral("100002");
        r.handlerText = QStringLiteral("张库管");
        m_prompter->clear();
        const DocEntry::SaveResult saved = e.save(r);
        QCOMPARE(saved.status == DocEntry::SaveStatus::Saved, !required);
        QCOMPARE(m_prompter->texts(), required ? QStringList{"请选择仓库！"} : QStringList{});
        // Tells two outcomes apart: the refused save left no header at all, the other left one
        // header whose warehouse is empty.
        QCOMPARE(rowsOf("select coalesce(ck_sn,'') from jxc_scjgd", {}), required ? QStringList{} : QStringList{""});
    }

    // "高级查询" fills criteria the query's own controls do not hold (the
    // handler); the warehouses chosen there show in the query's combos, a
    // refused dialog leaves the query as it was, and a click on a view
    // forgets the advanced criteria.
    void advancedCriteriaReachTheQuery()
    {
        QStringList seen;
        DocWindowDef def = transferWindow(&seen);
        DocKind &k = def.kinds[0];
        QueryViewDef v;
        v.radioName = QStringLiteral("rDjb");
        v.caption = QStringLiteral("单据表");
        v.panelName = QStringLiteral("RzPanel_Djb");
        v.upperName = QStringLiteral("cxGrid1View");
        v.upperColumns = {column("gl_djh", "单据号", 110), column("ck_out", "调出", 60), column("ck_in", "调入", 60),
                          column("u_sn", "经办人", 60)};
        v.numberField = QStringLiteral("gl_djh");
        v.documentList = true;
        // Starts from all audited transfers and adds one condition for each criterion that is
        // filled, so an empty criterion does not restrict the list. Field names come from the
        // fixed list above and the codes are bound. With all three set the text ends in "and
        // ck_out=? and ck_in=? and u_sn=? order by gl_djh".
        v.upperSql = [](const QueryCriteria &c) {
            QString sql = QStringLiteral("select id,gl_djh,ck_out,ck_in,u_sn from jxc_kcdbd where db_status=1");
            QVariantList binds;
            const QList<std::pair<QString, QString>> terms{
                {QStringLiteral("ck_out"), c.warehouse}, {QStringLiteral("ck_in"), c.warehouseIn},
                {QStringLiteral("u_sn"), c.handler}};
            for (const auto &[field, code] : terms) {
                if (!code.isEmpty()) {
                    sql += QStringLiteral(" and %1=?").arg(field);
                    binds << code;
                }
            }
            return SqlText{sql + QStringLiteral(" order by gl_djh"), binds};
        };
        k.views = {v};
        // Captured by reference, so the test can switch the dialog's answer from Cancel to OK
        // between two clicks on the same window.
        bool accept = false;
        QStringList asked;
        // Notes the warehouses it is given before changing anything, which shows what the dialog
        // would start from. When refusing it returns before it touches the criteria.
        k.advancedQuery = [&](DocWindow &, QueryCriteria &c) {
            asked << c.warehouse + QStringLiteral(">") + c.warehouseIn;
            if (!accept)
                return false;
            c.warehouse = QStringLiteral("100002");
            c.warehouseIn = QStringLiteral("100001");
            c.handler = QStringLiteral("100002");
            return true;
        };
        // Chosen so that each criterion matters. Out 100002, in 100001 and handler 100002 together
        // fit DB2 alone: DB1 has the warehouses the other way round, and DB3 differs just in the
        // handler, so a lost handler would let it through.
        addAuditedTransfer(QStringLiteral("DB1"), QStringLiteral("100001"), QStringLiteral("100002"), QStringLiteral("100002"));
        addAuditedTransfer(QStringLiteral("DB2"), QStringLiteral("100002"), QStringLiteral("100001"), QStringLiteral("100002"));
        addAuditedTransfer(QStringLiteral("DB3"), QStringLiteral("100002"), QStringLiteral("100001"), QStringLiteral("100001"));

        DocWindow w(def);
        w.show();
        w.findChild<QTabWidget *>("cxPage")->setCurrentIndex(2);
        auto *list = w.findChild<DataGrid *>("cxGrid1View");
        auto *out = w.findChild<CodeComboBox *>("comCk3");
        auto *in = w.findChild<CodeComboBox *>("comCkIn3");
        auto *advanced = w.findChild<QPushButton *>("btn_Cx");
        QVERIFY(advanced->isVisible());
        QCOMPARE(numbersOf(list), QStringList({"DB1", "DB2", "DB3"}));

        advanced->click();  // refused: nothing changes
        QCOMPARE(numbersOf(list), QStringList({"DB1", "DB2", "DB3"}));
        accept = true;
        advanced->click();
        QCOMPARE(numbersOf(list), QStringList{"DB2"});
        QCOMPARE(out->currentText(), QString("分仓库"));
        QCOMPARE(in->currentText(), QString("主仓库"));
        // The criteria stay for a later search of the same view ...
        w.findChild<QPushButton *>("btnSearch3")->click();
        QCOMPARE(numbersOf(list), QStringList{"DB2"});
        // ... and the dialog starts from the warehouses shown.
        advanced->click();
        // Three clicks, three entries. The first two found no warehouse chosen, hence the bare
        // ">"; the third found the pair that the accepted dialog had put into the boxes.
        QCOMPARE(asked, QStringList({">", ">", "100002>100001"}));
        // A click on the view forgets them.
        w.findChild<QRadioButton *>("rDjb")->click();
        // The hook has just accepted once more, so the criteria were set again; all three
        // documents coming back shows that the click on the view cleared the handler too, which no
        // box displays.
        QCOMPARE(numbersOf(list), QStringList({"DB1", "DB2", "DB3"}));
        QCOMPARE(out->currentIndex(), 0);

        // A kind without the hook has no such button.
        const DocWindowDef plain = transferWindow(&seen);
        DocWindow p(plain);
        // This window is not shown, so isVisible would be false for each of its children. isHidden
        // asks whether the button itself was hidden, which is the point here.
        QVERIFY(p.findChild<QPushButton *>("btn_Cx")->isHidden());
        w.hide();
    }

    void entryTabAsData()
    {
        QStringList calls;
        DocWindowDef def = baseWindow(QStringLiteral("TF_Xsth"));
        DocKind &k = def.kinds[0];
        k.entryColumns = {column("g_sn", "商品编号", 90), column("th_dj", "单价", 70, ColumnRole::Price),
                          column("th_zje", "总金额", 80, ColumnRole::Amount),
                          column("t_ph", "备注", 80, ColumnRole::Text, ColumnFooter::None, QString())};
        // Index 3 is t_ph in the list just above. A column added before it would move this setting
        // to another column.
        k.entryColumns[3].visibleParam = QStringLiteral("cs_jhzk");
        k.entryTab.addOldCaption = QStringLiteral("添加商品(F2)");
        k.entryTab.addNewVisible = false;
        // This lets the window survive a close whose save is refused; the end of the test depends
        // on it.
        k.entryTab.closeOnRefusedSave = false;
        k.entryTab.actions = {{QStringLiteral("btnKit"), QStringLiteral("套装出库(F3)"), Qt::Key_F3,
                               RightSet{QStringLiteral("xsgl"), {5}}, [&calls](DocWindow &) { calls << "kit"; }, {}}};
        // The first value is the tab on which the key works, 0 for the entry tab.
        k.entryTab.keys = {{0, Qt::Key_F2, [&calls](DocWindow &) { calls << "F2 on the entry tab"; }}};
        k.runImport = [&calls](DocWindow &) { calls << "import"; };
        k.changePending = [&calls](DocWindow &, qint64) { calls << "change"; };
        // An empty text lets the delete go ahead; any other text stops it and is shown to the
        // operator. The line the activation adds is G2, so the test meets the refusal.
        k.lineDeleteRefusal = [](const QVariantMap &row) {
            return row.value(QStringLiteral("g_sn")) == QLatin1String("G2") ? QStringLiteral("套装商品不能单独删除！")
                                                                              : QString();
        };
        // Runs as the window is activated and may fill the entry: it writes a line into the table,
        // then describes the header through the state. Only the first two characters of the number
        // are noted, because the rest changes from run to run.
        k.activation = [&calls](EntryState &s) {
            calls << "activation " + s.number.left(2);
            db::execSql("insert into jxc_xsthsp (gl_djh,g_sn,th_sl,th_dj,th_zje,a_name) values (?,'G2',1,30,30,'admin')",
                        {s.number});
            s.changed = true;
            s.partnerCode = QStringLiteral("100001");
            s.partnerText = QStringLiteral("普通客户");
            s.warehouseText = QStringLiteral("分仓库");
            s.note = QStringLiteral("整单退货");
            s.payable = 30;
            s.paid = 30;
            s.lockPartner = true;
            s.lockWarehouse = true;
        };
        k.beforeSave = [&calls](const EntryHeader &h, SaveAnswers &a) {
            calls << "before save " + h.number.left(2);
            a.more.insert(QStringLiteral("asked"), true);
            // False stops the save here, with no message from the hook itself, so the test can
            // look at what the window does with a refusal.
            return false;  // refused: nothing written
        };
        // The parameter is changed in the table and then loaded, since the frame works from the
        // loaded values. All this has to happen before the window is built from them.
        db::execSql("update jxc_xtcs set cs_jhzk=0");
        loadParameters();
        ctx().gShowCostPrice = true;
        // The rights are set against each other on purpose, cost shown and sale price not. Hidden
        // price columns can then be due to the sale-price right alone.
        ctx().gShowSalePrice = false;
        DocWindow w(def);
        w.show();
        w.activateWindow();
        // Key presses reach the window's shortcuts only while it is the active one, so the test
        // waits for that before sending F3 and F2.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.findChild<QPushButton *>("btnAddOld")->text(), QString("添加商品(F2)"));
        QVERIFY(!w.findChild<QPushButton *>("btnAddNew")->isVisible());
        QCOMPARE(w.findChild<QLabel *>("Label20")->text(), QString("余款记入应收帐款"));
        QVERIFY(w.findChild<QLabel *>("Label20")->isVisible());
        QVERIFY(!w.findChild<QWidget *>("comJsfs")->isVisible());
        // Prices follow the sale-price right of a customer return, not the cost right.
        auto *grid = w.findChild<DataGrid *>("cxGridView");
        QVERIFY(!grid->column("th_dj")->isVisible());
        QVERIFY(!grid->column("t_ph")->isVisible());  // its parameter is off
        QVERIFY(!w.findChild<QWidget *>("tyfje")->isVisible());
        // The activation filled and locked the entry tab.
        QCOMPARE(calls, QStringList{"activation XT"});
        QCOMPARE(w.findChild<QLineEdit *>("tghs")->text(), QString("普通客户"));
        QVERIFY(!w.findChild<QLineEdit *>("tghs")->isEnabled());
        QCOMPARE(w.findChild<CodeComboBox *>("comCk")->currentText(), QString("分仓库"));
        QVERIFY(!w.findChild<CodeComboBox *>("comCk")->isEnabled());
        QCOMPARE(w.findChild<QLineEdit *>("tnote")->text(), QString("整单退货"));
        QCOMPARE(grid->rowCount(), 1);

        // The action's button follows its right (the built-in role has all).
        auto *kit = w.findChild<QPushButton *>("btnKit");
        QVERIFY(kit && kit->isEnabled());
        QTest::keyClick(&w, Qt::Key_F3);
        QTest::keyClick(&w, Qt::Key_F2);
        // The first entry is the activation's and is skipped. F3 ran the button's action and F2
        // the entry tab's key, each once.
        QCOMPARE(calls.mid(1), QStringList({"kit", "F2 on the entry tab"}));
        w.findChild<QPushButton *>("btnInOut")->click();
        QCOMPARE(calls.last(), QString("import"));

        // The kind's delete rule.
        grid->setCurrentRow(0);
        m_prompter->clear();
        w.btnDelClick();
        QCOMPARE(m_prompter->texts(), QStringList{"套装商品不能单独删除！"});
        QCOMPARE(grid->rowCount(), 1);

        // A refused save keeps the window open at the close prompt's Yes.
        m_prompter->clear();
        // Answers the close prompt in advance. Yes means save, beforeSave refuses, and the window
        // stays open with no header written.
        m_prompter->answer(PromptAnswer::Yes);
        w.reject();
        QCOMPARE(calls.last(), QString("before save XT"));
        QVERIFY(w.isVisible());
        QCOMPARE(db::getSqlValue("select count(*) from jxc_xsthd"), QString("0"));
        m_prompter->answer(PromptAnswer::No);
        w.reject();
        QVERIFY(!w.isVisible());
        // Answering No threw the entry away, so the line that the activation had written is gone
        // as well.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_xsthsp"), QString("0"));
    }

    // The server gone while a document window holds unsaved lines: the
    // window closes (Esc) without asking the server anything more; the
    // lines stay on the server for the next entry of the document.
    void aWindowWithLinesClosesWithTheServerGone()
    {
        // The test ends a session on the database server, which needs a real server to do it on.
        if (!jxctest::onServer())
            QSKIP("a desk's connection to a database server is lost; a SQLite file has none");
        QStringList calls;
        const DocWindowDef def = lossOverflowWindow(&calls);
        DocWindow w(def);
        w.show();
        db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2,a_name) values (?,?,2,'admin')")
                        .arg(w.kind().tables.lines, w.kind().tables.lineQuantity),
                    {w.number(), QStringLiteral("G1")});
        w.refreshEntry();
        QCOMPARE(w.findChild<DataGrid *>("cxGridView")->rowCount(), 1);
        const QString other = QStringLiteral("frame_other");
        {
            // The inner block ends the life of this handle before the connection is closed by name
            // below. Qt wants no handle left in use when a connection is removed.
            QSqlDatabase o = jxctest::openOtherDeskConnection(other);
            // The process number is asked over the desk's own connection, so it names the session
            // to end. The order to end it goes through the other connection, which survives.
            const qint64 pid = db::getSqlValue("select pg_backend_pid()").toLongLong();
            db::run(o, "select pg_terminate_backend(?)", {pid});
            QVERIFY(jxctest::waitForBackendGone(o, pid));
        }
        // Closed without waiting for its session to leave: the wait would
        // watch from the desk's own connection, which must stay lost here.
        db::closeConnection(other);
        m_prompter->clear();
        // An exception here would mean that closing still spoke to the lost server. It is caught
        // so that the test fails with the server's message.
        try {
            w.reject();
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("the close met the server: ") + QString::fromUtf8(e.what())));
        }
        QVERIFY(!w.isVisible());
        // Not even the question about unsaved lines came up, since either answer would need the
        // server.
        QVERIFY(m_prompter->texts().isEmpty());
        // The line is still there for the next entry. Getting the number back also shows that the
        // desk has reached the server again after the loss.
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from %1").arg(w.kind().tables.lines)), QString("1"));
    }

    void lossAndOverflowSwitchKinds()
    {
        QStringList calls;
        const DocWindowDef def = lossOverflowWindow(&calls);
        DocWindow w(def);
        w.show();
        auto *kindCombo = w.findChild<CodeComboBox *>("comKind");
        QVERIFY(kindCombo);
        QCOMPARE(kindCombo->count(), 2);
        auto *jsn = w.findChild<QLabel *>("jsn");
        QVERIFY(jsn->text().startsWith("BS"));
        // Asks the window for its kind on every call, so the same steps write to the loss table
        // first and to the overflow table after the switch. The line goes in directly, then the
        // refresh brings it into the grid before OK is pressed.
        auto save = [&](const QString &goods) {
            db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2,a_name) values (?,?,2,'admin')")
                            .arg(w.kind().tables.lines, w.kind().tables.lineQuantity),
                        {w.number(), goods});
            w.refreshEntry();
            QCOMPARE(w.findChild<DataGrid *>("cxGridView")->rowCount(), 1);
            w.btnOKClick();
        };
        save(QStringLiteral("G1"));
        // The other kind: its own number, its own lines.
        kindCombo->setCurrentIndex(1);
        QCOMPARE(w.kindIndex(), 1);
        QVERIFY(jsn->text().startsWith("BY"));
        QCOMPARE(w.findChild<DataGrid *>("cxGridView")->rowCount(), 0);
        save(QStringLiteral("G2"));
        // Both headers have id 1.
        QCOMPARE(db::getSqlValue("select id from jxc_bsd"), db::getSqlValue("select id from jxc_byd"));

        // The pending list holds both; a row's lines and actions are of its kind.
        w.findChild<QTabWidget *>("cxPage")->setCurrentIndex(1);
        auto *pending = w.pendingGrid();
        QCOMPARE(pending->rowCount(), 2);
        auto *lines = w.findChild<DataGrid *>("cxGrid3View");
        // The row is found by its kind column, so the test does not depend on how the two numbers
        // happen to sort.
        int overflow = pending->text(0, "kind") == "1" ? 0 : 1;
        pending->setCurrentRow(overflow);
        // Compares addresses: the kind of the selected row has to be the very element of the
        // definition, not just one with equal contents.
        QCOMPARE(&w.pendingKind(), &def.kinds.at(1));
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->text(0, "g_sn"), QString("G2"));
        w.auditOneClick();
        QCOMPARE(calls, QStringList{"audit by 1"});
        // Audit of all: each document by its kind and id.
        calls.clear();
        w.btnCheckClick();
        QCOMPARE(calls.size(), 2);
        QVERIFY(calls.contains("audit bs 1"));
        QVERIFY(calls.contains("audit by 1"));
        // Deleting the overflow document leaves the loss document with the same id.
        pending->setCurrentRow(overflow);
        w.btnDeleClick2();
        // The overflow document goes with its lines, the loss document with the same id keeps its
        // header and its line. The four counts cover both header tables and both line tables.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_byd"), QString("0"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_bysp"), QString("0"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_bsd"), QString("1"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_bssp"), QString("1"));
        w.hide();
    }

    void secondLineTableMovesWithTheFirst()
    {
        // A second operator, so that lines can belong to somebody else. Lines are told apart by
        // the a_name they carry.
        db::execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje) values ('100002','小王','100001','',0)");
        const DocKind k = processingKind();
        DocEntry a(k);
        const QString n = a.activate(QDate::currentDate());
        // Another operator holds only materials under N: N is held.
        addMaterial(n, QStringLiteral("小王"));
        // The other operator has no product under this number, just a material. If the check
        // looked at the first line table alone, the number would seem free.
        QVERIFY(isNumberHeldByOthers(k, n));
        QVERIFY(a.claimForNewLines(QDate::currentDate()) != n);
        // The claim gave the entry a new number, so from here on the test uses this one; the first
        // stays with the other operator.
        const QString mine = a.number();
        addProduct(mine, QStringLiteral("admin"));
        addMaterial(mine, QStringLiteral("admin"));
        // The document's lines are its products; the materials belong to them.
        QCOMPARE(a.lineCount(), 1);
        // A fresh number lies past the numbers of both line tables.
        QVERIFY(freshNumber(k, QDate::currentDate().toString("yyyy-MM-dd")) > mine);

        // The window shows both; the date change moves both.
        DocWindowDef w;
        w.formName = QStringLiteral("TF_Scjg");
        w.caption = QStringLiteral("加工单");
        w.tabCaptions = {QStringLiteral("加工单"), QStringLiteral("待审核"), QStringLiteral("查询")};
        w.kinds << k;
        DocWindow win(w);
        win.show();
        // The window has an entry of its own, so it is told which number to show.
        win.openGridViewData(mine);
        QCOMPARE(win.findChild<DataGrid *>("cxGridView")->rowCount(), 1);
        QCOMPARE(win.findChild<DataGrid *>("cxGridView2")->rowCount(), 1);
        // The move gives the entry another number. The counts below therefore ask for a.number()
        // and not for the old one.
        QVERIFY(a.renumberForDate(QDate::currentDate().addDays(-1)));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_scjgdlb where gl_djh=?", {a.number()}), QString("1"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_scjgdpl where gl_djh=?", {a.number()}), QString("1"));
        // The close prompt's No takes both, and only the operator's.
        a.discard();
        QCOMPARE(db::getSqlValue("select count(*) from jxc_scjgdlb"), QString("0"));
        // One material row is left in the table, the other operator's under the first number. A
        // discard that went beyond the operator's own lines would have removed it too.
        QCOMPARE(db::getSqlValue("select a_name from jxc_scjgdpl"), QString("小王"));

        // A pending document: deleting it, or its last product line, takes its materials.
        QSqlQuery q = db::run("insert into jxc_scjgd (gl_djh,ck_sn,jg_status,a_name) values ('JG1',?,0,'admin')",
                              {QStringLiteral("100001")});
        const qint64 id = db::lastInsertId(q);
        // Releases the finished insert before further statements run on the same connection; the
        // id had to be read from the query before this.
        q.finish();
        addProduct(QStringLiteral("JG1"), QStringLiteral("admin"));
        addMaterial(QStringLiteral("JG1"), QStringLiteral("admin"));
        DocPending pending(k);
        const qint64 line = db::getSqlValue("select id from jxc_scjgdlb where gl_djh='JG1'").toLongLong();
        // JG1 has a single product line, so deleting it empties the document. Header and materials
        // go with it, since materials without a product would belong to nothing.
        QVERIFY(pending.deleteLine(id, line));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_scjgd"), QString("0"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_scjgdpl where gl_djh='JG1'"), QString("0"));
        win.hide();
    }

    void departmentComboHandsBackANewDepartment()
    {
        // Opening the department list is answered by the script, which plays the operator who adds
        // a department and chooses it.
        guikit::DialogScript dialogs;
        DocWindowDef w;
        w.formName = QStringLiteral("TF_Bmly");
        w.caption = QStringLiteral("部门领用");
        w.tabCaptions = {QStringLiteral("部门领用单"), QStringLiteral("待审核"), QStringLiteral("查询")};
        DocKind k;
        k.key = QStringLiteral("bmly");
        k.prefix = QStringLiteral("LY");
        k.tables.header = QStringLiteral("jxc_bmlyd");
        k.tables.lines = QStringLiteral("jxc_bmlysp");
        k.tables.status = QStringLiteral("ly_status");
        k.partner.kind = PartnerKind::Department;
        k.partner.caption = QStringLiteral("领用部门：");
        k.partner.code = QStringLiteral("de_sn");
        k.partner.missingText = QStringLiteral("请选择领用部门！");
        // Names the caller while the list is open, so the chosen department finds its way back.
        // The last check wants the context's caller empty again, or a later list would still seem
        // to be called from here.
        k.partner.handBackTag = QStringLiteral("bmly");
        w.kinds << k;
        DocWindow win(w);
        win.show();
        auto *dept = win.findChild<CodeComboBox *>("comDept");
        QCOMPARE(dept->itemText(dept->count() - 1), QString("添加新部门..."));
        QCOMPARE(dept->currentIndex(), 0);
        // The department list adds one and hands it back.
        dialogs.on("TF_Dept", [](QDialog *d) {
            db::execSql("insert into jxc_dept (de_sn,de_name) values ('100099','质检部')");
            // The new row was inserted behind the grid's back, so the list is read again before
            // the row can be found and selected.
            auto *list = d->findChild<DataGrid *>("dbgList");
            list->setQuery(QStringLiteral("select * from jxc_dept order by id"));
            list->setCurrentRow(guikit::rowOf(list, "de_sn", "100099"));
            guikit::click(d, "btnOK");
        });
        dept->setCurrentIndex(dept->count() - 1);
        // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user.
        // The test sends it itself to set off the last entry of the box.
        emit dept->activated(dept->count() - 1);
        QCOMPARE(dialogs.shown, QStringList{"TF_Dept"});
        QCOMPARE(dept->currentText(), QString("质检部"));
        // The text and the code both have to be the new department's. The box was filled before
        // the department existed, so it must have taken the row in afterwards.
        QCOMPARE(dept->currentCode(), QString("100099"));
        QVERIFY(ctx().gListCaller.isEmpty());
        win.hide();
    }

    // A kind's own refusal of the save, before it or in its transaction,
    // puts the keys in the box the kind names, as the frame's refusals do:
    // what the operator types next lands there.
    void kindRefusalFocusesItsBox_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("before the save") << false;
        QTest::newRow("in the save's transaction") << true;
    }
    void kindRefusalFocusesItsBox()
    {
        QFETCH(bool, inTransaction);
        DocWindowDef def = baseWindow(QStringLiteral("TF_Xsth"));
        DocKind &k = def.kinds[0];
        k.partner.kind = PartnerKind::None;
        // The name tddh does double duty: it is the object name of the box in the window and the
        // key under which its text arrives in the header's fields.
        k.entryTab.headerFields = {{QStringLiteral("tddh"), QStringLiteral("订单号："), false, 32, 0, QString()}};
        const QString refusal = QStringLiteral("订单号已存在，请重新输入！");
        // One rule for both ways of refusing: order number A-1 gives the message, any other an
        // empty text, which means accepted.
        const auto refused = [refusal](const EntryHeader &h) {
            return h.fields.value(QStringLiteral("tddh")).toString() == QLatin1String("A-1") ? refusal : QString();
        };
        // The two hooks refuse differently. The recheck runs in the save's transaction and just
        // returns the text, which the frame then shows; the hook before the save shows the message
        // itself and returns false. In both cases the operator should see it exactly once.
        if (inTransaction)
            k.saveRecheck = [refused](const EntryHeader &h, const SaveAnswers &) { return refused(h); };
        else
            k.beforeSave = [refused](const EntryHeader &h, SaveAnswers &) {
                if (refused(h).isEmpty())
                    return true;
                prompt().information(refused(h), kTitleSystem, PromptIcon::Information);
                return false;
            };
        k.saveRefusalField = QStringLiteral("tddh");
        // With both confirmation texts empty the save asks nothing first, so the list of prompts
        // holds the refusal and nothing else.
        k.saveConfirmUnaudited.clear();
        k.saveConfirmAudited.clear();
        DocWindow w(def);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QString n = w.entry().number();
        db::execSql("insert into jxc_xsthsp (gl_djh,g_sn,th_sl,th_dj,th_zje,a_name) values (?,'G1',1,15,15,'admin')",
                    {n});
        w.openGridViewData(n);
        auto *handler = w.findChild<CodeComboBox *>("comUser");
        // A handler has to be chosen, otherwise the save could be refused for that reason and the
        // kind's own rule would not be reached.
        if (handler->currentIndex() < 0)
            handler->setCurrentIndex(0);
        auto *order = w.findChild<QLineEdit *>("tddh");
        QVERIFY(order);
        order->setText(QStringLiteral("A-1"));
        // Puts the keys into a different box first. If the order box has them after the refusal,
        // the refusal moved them there.
        w.findChild<QWidget *>("tnote")->setFocus();
        m_prompter->clear();
        w.btnOKClick();
        QCOMPARE(m_prompter->texts(), QStringList{refusal});
        QVERIFY(!w.lastSaveSucceeded());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(order));
        // The number typed replaces the refused one and the save goes.
        QTest::keyClicks(order, QStringLiteral("B-2"));
        // Exactly "B-2", not "A-1B-2": the refused text was selected, so typing replaced it.
        QCOMPARE(order->text(), QString("B-2"));
        m_prompter->clear();
        w.btnOKClick();
        QVERIFY(w.lastSaveSucceeded());
    }

    void answersBeforeTheSaveReachTheAudit()
    {
        QStringList calls;
        DocWindowDef def = transferWindow(&calls);
        DocKind &k = def.kinds[0];
        // The answer is stored in the save's answers and also returned: a No stops the save here,
        // a Yes travels on to the recheck and the audit.
        k.beforeSave = [](const EntryHeader &, SaveAnswers &a) {
            a.shortageAccepted = prompt().question(QStringLiteral("库存不足，是否继续？"), kTitleQuestion,
                                                   PromptIcon::Information);
            return a.shortageAccepted;
        };
        // Passes only if the answer and the receiving warehouse both arrived, so a saved document
        // proves that the hook got the header and the answers intact.
        k.saveRecheck = [](const EntryHeader &h, const SaveAnswers &a) {
            return a.shortageAccepted && h.warehouseIn == QLatin1String("100002") ? QString() : QStringLiteral("refused");
        };
        // Stands in for the real audit: it writes down whether it was told about the answer and
        // reports the document as posted.
        k.auditOnSave = [&calls](qint64, const SaveAnswers &a) {
            calls << (a.shortageAccepted ? "audit, answered" : "audit, not answered");
            AuditResult r;
            r.status = AuditStatus::Posted;
            return r;
        };
        // Changed in the table and loaded again before the save, which should go on to the audit
        // under this setting.
        db::execSql("update jxc_xtcs set cs_shdj=1");
        loadParameters();
        DocEntry e(k);
        const QString n = e.activate(QDate::currentDate());
        // Inserted directly under the entry's number, because a save needs a line and no picker is
        // involved here.
        db::execSql("insert into jxc_dbsp (gl_djh,g_sn,db_sl,db_dj,db_zje,a_name) values (?,'G1',1,10,10,'admin')", {n});
        DocEntry::SaveRequest r;
        r.header.date = today();
        r.header.warehouse = QStringLiteral("100001");
        r.header.warehouseIn = QStringLiteral("100002");
        r.header.handler = QStringLiteral("100002");
        r.handlerText = QStringLiteral("张库管");
        r.warehouseText = QStringLiteral("主仓库");
        r.warehouseInText = QStringLiteral("分仓库");
        const DocEntry::SaveResult saved = e.save(r);
        QCOMPARE(saved.status, DocEntry::SaveStatus::Saved);
        QVERIFY(saved.answers.shortageAccepted);
        QCOMPARE(calls.last(), QString("audit, answered"));
        int questions = 0;
        // Counts the shortage question alone, since the save may ask other things as well. Exactly
        // one means that neither the recheck nor the audit put it to the operator a second time.
        for (const auto &rec : m_prompter->records())
            questions += rec.text.contains(QStringLiteral("库存不足")) ? 1 : 0;
        QCOMPARE(questions, 1);
    }
};

JXC_TEST_CLASS(TestFrameExtensions)
#include "tst_frameextensions.moc"
