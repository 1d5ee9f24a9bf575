// The in/out statistics on the statistics window: which ledger rows each of
// the four windows lists (partner picks, the period's last day, rows that
// never show, warehouse binding, keyword, handler), the kind filter against
// footers, export and print, the preview of every source kind, the copy of
// the number, and the date index under the list statement.
#include "testregistry.h"

#include "accountskit.h"
#include "fixture.h"
#include "otherdesk.h"
#include "guikit.h"

#include "accounts/inoutwindows.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/statementcount.h"
#include "docframe/docpickers.h"
#include "sheet/sheetreader.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/gridexport.h"
#include "ui/keywordedit.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace jxc;
using namespace jxc::accounts;
using namespace accountskit;
using guikit::child;
using guikit::click;

namespace {

const QDate kFrom(2026, 3, 1);
const QDate kTo(2026, 3, 31);

// A ledger row written directly (the filters only read these columns).
void addRow(const QString &flag, const QString &number, const QString &date, const QString &partner,
            const QString &partnerName, double qty, double amount, const QString &warehouse = QStringLiteral("100001"),
            const QString &handler = QStringLiteral("张三"), const QString &goods = QStringLiteral("G1"),
            const QString &note = QString())
{
    db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,ghs_sn,ghs_name,gl_sl,"
                               "gl_dj,gl_zje,ck_sn,ck_name,u_name,gl_note,t_ph) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'')"),
                {flag, number, date, goods, goods == QLatin1String("G1") ? QStringLiteral("苹果汁") : QStringLiteral("橙子"),
                 goods.toLower(), partner, partnerName, qty, qty ? amount / qty : 0.0, amount, warehouse,
                 warehouse == QLatin1String("100002") ? QStringLiteral("二号库") : QStringLiteral("主仓库"), handler, note});
}

// The receipts of March: supplier 100002 and department 100002 share a code.
void receiptFixture()
{
    db::execSql(QStringLiteral("delete from jxc_dept where de_sn='100002'"));
    db::execSql(QStringLiteral("insert into jxc_dept (de_sn,de_name) values ('100002','生产一部')"));
    addRow("cj", "CJ26030110001", "2026-03-01", "100002", "二号供货商", 10, 100);
    addRow("cj", "CJ26030510001", "2026-03-05", "100001", "默认供货商", 2, 30, "100002");
    addRow("sc", "SC26030510001", "2026-03-05 18:30:00", "100002", "生产一部", 5, 50);
    addRow("sc", "SC26030610001", "2026-03-06", "100001", "默认部门", 1, 7, "100002");
    addRow("ct", "CT26030610001", "2026-03-06", "100002", "二号供货商", -1, -10);       // another window's kind
    addRow("cj", "", "2026-03-07", "100002", "二号供货商", 4, 40);                    // no number
    addRow("cj", "CJ26030710009", "2026-03-07", "100002", "二号供货商", 3, 30, "100009");  // warehouse gone
    addRow("cj", "CJ26040110001", "2026-04-01", "100002", "二号供货商", 8, 80);         // next month
}

QStringList numbers(DataGrid *g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->text(r, QStringLiteral("gl_djh"));
    return out;
}

QStringList numbers(const AccountSql &q)
{
    QStringList out;
    if (q.sql.isEmpty())
        return out;
    QSqlQuery r = db::run(q.sql, q.binds);
    while (r.next())
        out << r.value(QStringLiteral("gl_djh")).toString();
    return out;
}

StatCriteria march(const QString &partner = QString())
{
    StatCriteria c;
    c.from = kFrom;
    c.to = kTo;
    c.partnerCode = partner;
    return c;
}

std::unique_ptr<StatWindow> makeWindow(const QString &form)
{
    if (form == QLatin1String("TF_Rktj"))
        return std::make_unique<TF_Rktj>();
    if (form == QLatin1String("TF_Rkthtj"))
        return std::make_unique<TF_Rkthtj>();
    if (form == QLatin1String("TF_Cktj"))
        return std::make_unique<TF_Cktj>();
    return std::make_unique<TF_Cktktj>();
}

// Picks the panel's row of `code` as "确定(F5)" does.
void pick(StatWindow &w, const QString &code)
{
    PartnerPanel *panel = w.partnerPanel();
    panel->open(true);
    const int row = guikit::rowOf(panel->grid(), panel->grid()->columnAt(0)->field(), code);
    QVERIFY2(row >= 0, qPrintable(code));
    panel->grid()->setCurrentRow(row);
    panel->pickCurrent();
}

// A window on the base with a warehouse combo, counting its statements.
class ProbeWindow : public StatWindow {
public:
    ProbeWindow() : StatWindow(probeDef(), nullptr) { addWarehouseCombo(); }
    mutable int statements = 0;

protected:
    AccountSql listSql(const StatCriteria &c) const override
    {
        ++statements;
        return inOutSql(*inOutDef(QStringLiteral("TF_Rktj")), c);
    }
    report::Report listReport(const StatCriteria &c) const override
    {
        return inOutListReport(*inOutDef(QStringLiteral("TF_Rktj")), c);
    }

private:
    static StatWindowDef probeDef()
    {
        StatWindowDef d;
        d.formName = QStringLiteral("TF_Probe");
        d.side = &supplierSide();
        return d;
    }
};

// Binding on, "库管员" the keeper of 100002 and "新员工" of no warehouse
// (both of role 100002); logged in as `op`.
void loginWithBinding(const QString &op)
{
    ledgerkit::addOperator(QStringLiteral("库管员"), QStringLiteral("100002"), QStringLiteral("111111111111"));
    ledgerkit::addOperator(QStringLiteral("新员工"), QStringLiteral("100002"), QStringLiteral("111111111111"));
    const QString keeper = ledgerkit::value(QStringLiteral("select a_sn from jxc_admin where a_name='库管员'"));
    db::execSql(QStringLiteral("update jxc_ckxx set ck_asn=? where ck_sn='100002'"), {keeper + QStringLiteral(",")});
    ledgerkit::setParameter(QStringLiteral("cs_cgyh"), 1);
    ledgerkit::loginAs(op);
    ctx().gAdminSn = ledgerkit::value(QStringLiteral("select a_sn from jxc_admin where a_name=?"), {op});
}

} // namespace

class TestInOut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A supplier lists the first kind only, a department the second kind of
    // that department (even where a supplier has the same code), no partner both.
    void partnerPick_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << QString()
                             << QStringList{"SC26030610001", "SC26030510001", "CJ26030510001", "CJ26030110001"};
        QTest::newRow("supplier") << "100002" << QStringList{"CJ26030110001"};
        QTest::newRow("department") << "d100002" << QStringList{"SC26030510001"};
        QTest::newRow("default department") << "d100001" << QStringList{"SC26030610001"};
    }
    void partnerPick()
    {
        QFETCH(QString, pick);
        QFETCH(QStringList, expected);
        AccountsSet set;
        receiptFixture();
        QCOMPARE(numbers(inOutSql(*inOutDef("TF_Rktj"), march(pick))), expected);
    }

    // Only a pick filters: typed text does not, a changed text keeps the
    // pick, a blank edit drops it. The panel lists partners and departments.
    void partnerEditInTheWindow()
    {
        AccountsSet set;
        ScriptedPrompter p;
        receiptFixture();
        TF_Rktj w;
        w.show();
        setPeriod(&w, kFrom, kTo);
        KeywordEdit *edit = child<KeywordEdit>(&w, "tGhsName");
        DataGrid *panelGrid = w.partnerPanel()->grid();
        QVERIFY(guikit::rowOf(panelGrid, "ghs_sn", "d100002") >= 0);
        QCOMPARE(panelGrid->text(guikit::rowOf(panelGrid, "ghs_sn", "d100002"), "ghs_name"), QStringLiteral("生产一部"));

        edit->setText(QStringLiteral("二号供货商"));
        click(&w, "btnSearch2");
        QCOMPARE(w.grid()->rowCount(), 4);
        QVERIFY(w.partnerCode().isEmpty());

        pick(w, "d100002");
        QCOMPARE(edit->text(), QStringLiteral("生产一部"));
        QCOMPARE(w.partnerCode(), QStringLiteral("d100002"));
        QCOMPARE(numbers(w.grid()), QStringList{"SC26030510001"});
        QVERIFY(ctx().gKhSn.isEmpty());

        edit->setText(QStringLiteral("别的名字"));
        click(&w, "btnSearch2");
        QCOMPARE(numbers(w.grid()), QStringList{"SC26030510001"});

        edit->setText(QStringLiteral("   "));
        click(&w, "btnSearch2");
        QVERIFY(w.partnerCode().isEmpty());
        QCOMPARE(w.grid()->rowCount(), 4);

        // F2 searches; a date preset sets the period and searches.
        setPeriod(&w, QDate(2026, 3, 5), QDate(2026, 3, 5));
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(numbers(w.grid()), (QStringList{"SC26030510001", "CJ26030510001"}));
        child<DatePresetMenu>(&w, "PopupMenu_Date")->apply(DatePreset::AllTime);
        QCOMPARE(w.grid()->rowCount(), 5);
        // Esc over the open panel only closes the panel.
        w.partnerPanel()->open(true);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.partnerPanel()->isVisible());
        QVERIFY(w.isVisible());

        // A new showing drops the partner and resets the period to this month.
        pick(w, "100002");
        w.hide();
        w.show();
        QVERIFY(w.partnerCode().isEmpty());
        QVERIFY(edit->text().isEmpty());
        QCOMPARE(child<DateEdit>(&w, "tdate1")->date().day(), 1);
    }

    // The last day of the period runs to 23:59:59; rows without a number or
    // whose warehouse is gone never show.
    void periodAndHiddenRows()
    {
        AccountsSet set;
        receiptFixture();
        StatCriteria c = march();
        c.from = QDate(2026, 3, 5);
        c.to = QDate(2026, 3, 5);
        QCOMPARE(numbers(inOutSql(*inOutDef("TF_Rktj"), c)), (QStringList{"SC26030510001", "CJ26030510001"}));
        c.from = QDate(2026, 3, 7);
        c.to = QDate(2026, 3, 7);
        QVERIFY(numbers(inOutSql(*inOutDef("TF_Rktj"), c)).isEmpty());
        c.from = kFrom;
        c.to = QDate(2026, 4, 30);
        QVERIFY(numbers(inOutSql(*inOutDef("TF_Rktj"), c)).contains("CJ26040110001"));
        QVERIFY(!numbers(inOutSql(*inOutDef("TF_Rktj"), c)).contains("CJ26030710009"));
    }

    // Operators bound to warehouses see the rows of their warehouses; one
    // named in no warehouse sees nothing (and no error); role 100001 sees all.
    void warehouseBinding_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("bound to 100002") << "库管员" << QStringList{"SC26030610001", "CJ26030510001"};
        QTest::newRow("bound to none") << "新员工" << QStringList{};
        QTest::newRow("built-in role") << "admin" << QStringList{"SC26030610001", "SC26030510001", "CJ26030510001",
                                                                  "CJ26030110001"};
    }
    void warehouseBinding()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, expected);
        AccountsSet set;
        ScriptedPrompter p;
        receiptFixture();
        loginWithBinding(op);
        QCOMPARE(numbers(inOutSql(*inOutDef("TF_Rktj"), march())), expected);
        TF_Rktj w;
        w.show();
        setPeriod(&w, kFrom, kTo);
        click(&w, "btnSearch2");
        QCOMPARE(numbers(w.grid()), expected);
        QVERIFY(p.texts().isEmpty());
    }

    // A warehouse combo that holds nothing lists nothing and runs nothing;
    // "all" and a chosen warehouse filter as expected.
    void warehouseCombo_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty combo") << QString() << -1;
        QTest::newRow("all") << QString(kAllWarehouses) << 4;
        QTest::newRow("100002") << "100002" << 2;
    }
    void warehouseCombo()
    {
        QFETCH(QString, code);
        QFETCH(int, rows);
        AccountsSet set;
        receiptFixture();
        StatCriteria c = march();
        c.warehouse = code;
        const AccountSql q = inOutSql(*inOutDef("TF_Rktj"), c);
        if (rows < 0)
            QVERIFY(q.sql.isEmpty());
        else
            QCOMPARE(numbers(q).size(), rows);
    }

    // On the base's warehouse combo: an operator bound to no warehouse gets
    // an empty combo, an empty list, no statement and no error; one bound to
    // a warehouse gets that one only; the others "所有仓库" first.
    void warehouseComboOfTheBase_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("rows");
        QTest::newRow("bound to none") << "新员工" << QStringList{} << 0;
        QTest::newRow("bound to 100002") << "库管员" << QStringList{"二号库"} << 2;
        QTest::newRow("built-in role") << "admin" << QStringList{"所有仓库", "主仓库", "二号库"} << 4;
    }
    void warehouseComboOfTheBase()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, items);
        QFETCH(int, rows);
        AccountsSet set;
        ScriptedPrompter p;
        receiptFixture();
        db::execSql(QStringLiteral("update jxc_ckxx set ck_name='二号库' where ck_sn='100002'"));
        loginWithBinding(op);
        ProbeWindow w;
        w.show();
        setPeriod(&w, kFrom, kTo);
        click(&w, "btnSearch2");
        CodeComboBox *combo = child<CodeComboBox>(&w, "comCk");
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        QCOMPARE(texts, items);
        QCOMPARE(w.grid()->rowCount(), rows);
        if (items.isEmpty())
            QCOMPARE(w.statements, 0);
        QVERIFY(p.texts().isEmpty());
    }

    // The keyword matches code, name, search code, document note and line
    // remark as "contains", bound: "%" and "_" match only themselves.
    void keyword_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name") << "TF_Rktj" << "橙" << QStringList{"CJ26031010002"};
        QTest::newRow("search code") << "TF_Rktj" << "G2" << QStringList{"CJ26031010002"};
        QTest::newRow("document note") << "TF_Rktj" << "加急" << QStringList{"CJ26031010001"};
        QTest::newRow("note not matched by returns") << "TF_Rkthtj" << "加急" << QStringList{};
        QTest::newRow("wildcard is literal") << "TF_Rktj" << "_" << QStringList{};
        QTest::newRow("blank") << "TF_Rktj" << "  " << QStringList{"CJ26031010002", "CJ26031010001"};
    }
    void keyword()
    {
        QFETCH(QString, form);
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        AccountsSet set;
        addRow("cj", "CJ26031010001", "2026-03-10", "100002", "二号供货商", 1, 1, "100001", "张三", "G1", "加急");
        addRow("cj", "CJ26031010002", "2026-03-10", "100002", "二号供货商", 1, 1, "100001", "张三", "G2");
        addRow("ct", "CT26031010001", "2026-03-10", "100002", "二号供货商", -1, -1, "100001", "张三", "G1", "加急");
        StatCriteria c = march();
        c.key = key;
        QCOMPARE(numbers(inOutSql(*inOutDef(form), c)), expected);
    }

    // The kind filter narrows footers and export; the printed list keeps
    // every row of the search; the next search removes the filter.
    void kindFilterReachesFootersAndExportNotThePrint()
    {
        AccountsSet set;
        ScriptedPrompter p;
        guikit::ReportCapture capture;
        receiptFixture();
        ctx().gShowCostPrice = true;
        TF_Rktj w;
        w.show();
        setPeriod(&w, kFrom, kTo);
        click(&w, "btnSearch2");
        QCOMPARE(w.grid()->sum("gl_sl"), 18.0);

        w.filterMenu()->findChild<QAction *>("btnYhd")->trigger();  // "生产入库单(&Z)"
        QCOMPARE(numbers(w.grid()), (QStringList{"SC26030610001", "SC26030510001"}));
        QCOMPARE(w.grid()->sum("gl_sl"), 6.0);
        QCOMPARE(w.grid()->footerText("gl_djh"), QStringLiteral("记录数：2"));
        QTemporaryDir dir;
        const QString file = dir.filePath("rk.xlsx");
        exportGridToXlsx(w.grid(), file);
        const sheet::SheetTable t = sheet::readFirstSheet(file);
        QCOMPARE(t.rows.size(), 2 + 1);  // two rows and the footer
        QCOMPARE(t.cell(0, 0), QStringLiteral("SC26030610001"));

        click(&w, "btn_Prin");
        QCOMPARE(capture.runs.size(), 1);
        QCOMPARE(capture.runs[0].templateName(), QStringLiteral("rktjb.fr3"));
        QCOMPARE(capture.runs[0].report.dataset("rktjb")->rowCount(), 4);
        QCOMPARE(capture.runs[0].report.variable("date1"), QStringLiteral("2026-03-01"));
        QCOMPARE(capture.runs[0].report.variable("date2"), QStringLiteral("2026-03-31"));

        w.filterMenu()->findChild<QAction *>("btnQkd")->trigger();  // "采购入库单(&Y)"
        QCOMPARE(numbers(w.grid()), (QStringList{"CJ26030510001", "CJ26030110001"}));
        w.filterMenu()->findChild<QAction *>("btnAllDJ")->trigger();
        QCOMPARE(w.grid()->rowCount(), 4);
        w.filterMenu()->findChild<QAction *>("btnQkd")->trigger();
        click(&w, "btnSearch2");
        QCOMPARE(w.grid()->rowCount(), 4);
    }

    // A search again under the same order replaces the rows in one reset
    // of the view (the list is not emptied first), with the new period's
    // rows and footers; a period with no rows empties it.
    void searchAgainReplacesTheRows()
    {
        AccountsSet set;
        ScriptedPrompter p;
        receiptFixture();
        TF_Rktj w;
        w.show();
        setPeriod(&w, kFrom, kTo);
        click(&w, "btnSearch2");
        QSignalSpy resets(w.grid()->model(), &QAbstractItemModel::modelReset);
        setPeriod(&w, QDate(2026, 3, 5), kTo);
        click(&w, "btnSearch2");
        QCOMPARE(resets.count(), 1);
        QCOMPARE(numbers(w.grid()), (QStringList{"SC26030610001", "SC26030510001", "CJ26030510001"}));
        QCOMPARE(w.grid()->footerText("gl_djh"), QStringLiteral("记录数：3"));
        setPeriod(&w, QDate(2026, 5, 1), QDate(2026, 5, 31));
        click(&w, "btnSearch2");
        QVERIFY(w.grid()->isEmpty());
        QCOMPARE(w.grid()->footerText("gl_djh"), QStringLiteral("记录数：0"));
        QVERIFY(p.texts().isEmpty());
    }

    // Each window prints its own template over the list statement, laid out
    // without warnings, with the period, the rows and the totals.
    void listPrint_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("number");
        for (const InOutDef &d : inOutDefs())
            QTest::newRow(qPrintable(d.formName)) << d.formName << d.kinds.partnerKinds.first()
                                                  << d.kinds.partnerKinds.first().toUpper() + QStringLiteral("26031210001");
    }
    void listPrint()
    {
        QFETCH(QString, form);
        QFETCH(QString, flag);
        QFETCH(QString, number);
        AccountsSet set;
        addRow(flag, number, "2026-03-12", "100002", "二号伙伴", 3, 37.5, "100001", "张三", "G1", "月中补货");
        const InOutDef &d = *inOutDef(form);
        const report::Report r = inOutListReport(d, march());
        QCOMPARE(QFileInfo(r.fileName()).fileName(), d.listTemplate + QStringLiteral(".fr3"));
        QCOMPARE(r.dataset(d.listTemplate)->rowCount(), 1);
        QVERIFY(r.prepare().warnings.isEmpty());
        const QString text = pdfText(r);
        for (const QString &part : {d.caption, QStringLiteral("2026-03-01至2026-03-31"), number, QStringLiteral("苹果汁"),
                                    QStringLiteral("37.50")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in ") + text));
        QCOMPARE(text.contains(QStringLiteral("月中补货")), d.noteColumn);
    }

    // The handler of TF_Cktj: "contains", bound (an underscore in a name is
    // no wildcard); "所有经办人" lists every handler.
    void handlerFilter_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << "所有经办人" << QStringList{"XS26030310001", "XS26030210001", "XS26030110001"};
        QTest::newRow("contained name") << "张三" << QStringList{"XS26030210001", "XS26030110001"};
        QTest::newRow("longer name") << "张三丰" << QStringList{"XS26030210001"};
        QTest::newRow("underscore") << "王_五" << QStringList{};
    }
    void handlerFilter()
    {
        QFETCH(QString, handler);
        QFETCH(QStringList, expected);
        AccountsSet set;
        ScriptedPrompter p;
        int code = 100003;
        for (const char *h : {"张三", "张三丰", "王_五", "王大五"})
            ledgerkit::addHandler(QString::number(code++), QString::fromUtf8(h));
        addRow("xs", "XS26030110001", "2026-03-01", "100002", "二号客户", 1, 10, "100001", "张三");
        addRow("xs", "XS26030210001", "2026-03-02", "100002", "二号客户", 1, 10, "100001", "张三丰");
        addRow("xs", "XS26030310001", "2026-03-03", "100002", "二号客户", 1, 10, "100001", "王大五");
        TF_Cktj w;
        w.show();
        CodeComboBox *combo = w.handlerCombo();
        QCOMPARE(combo->currentText(), QStringLiteral("所有经办人"));
        QCOMPARE(combo->itemText(combo->count() - 1), QStringLiteral("所有经办人"));
        setPeriod(&w, kFrom, kTo);
        QVERIFY(combo->selectText(handler));
        click(&w, "btnSearch2");
        QCOMPARE(numbers(w.grid()), expected);
        QVERIFY(p.texts().isEmpty());
    }

    // Each window previews its two kinds with their templates, type codes and
    // keys; a purchase receipt goes through the style picker when cs_cs011 is on.
    void previewOfEachKind_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("log");
        QTest::newRow("CJ") << "TF_Rktj" << "CJ" << "cgjh2.fr3" << "打印采购进货单";
        QTest::newRow("SC") << "TF_Rktj" << "SC" << "scrkd.fr3" << "打印生产入库单";
        QTest::newRow("CT") << "TF_Rkthtj" << "CT" << "cgth.fr3" << "打印采购退货单";
        QTest::newRow("ST") << "TF_Rkthtj" << "ST" << "sctkd.fr3" << "打印生产入库单";
        QTest::newRow("XS") << "TF_Cktj" << "XS" << "spxs.fr3" << "打印商品销售单";
        QTest::newRow("LY") << "TF_Cktj" << "LY" << "bmlyd.fr3" << "打印部门领用单";
        QTest::newRow("XT") << "TF_Cktktj" << "XT" << "xsth.fr3" << "打印顾客退货单";
        QTest::newRow("LT") << "TF_Cktktj" << "LT" << "bmthd.fr3" << "打印部门领用单";
    }
    void previewOfEachKind()
    {
        QFETCH(QString, form);
        QFETCH(QString, prefix);
        QFETCH(QString, templateName);
        QFETCH(QString, log);
        AccountsSet set;
        ScriptedPrompter p;
        guikit::DialogScript script;
        guikit::ReportCapture capture;
        const QString today = day(QDate::currentDate());
        const QString ymd = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
        ledgerkit::auditTrade(ledgerkit::parseDoc(QStringLiteral("CJ %1 partner=100002 : G1 20x10").arg(today)));
        ledgerkit::auditTrade(ledgerkit::parseDoc(QStringLiteral("CT %1 partner=100002 : G1 1x10").arg(today)));
        ledgerkit::auditTrade(ledgerkit::parseDoc(QStringLiteral("XS %1 partner=100002 : G1 2x15").arg(today)));
        ledgerkit::auditTrade(ledgerkit::parseDoc(QStringLiteral("XT %1 partner=100002 : G1 1x15").arg(today)));
        ledgerkit::postProduction(QStringLiteral("SC%1%2").arg(ymd, "10001"), today, "100001", false, {{"G2", 5, 8}});
        ledgerkit::postProduction(QStringLiteral("ST%1%2").arg(ymd, "10001"), today, "100001", true, {{"G2", 1, 8}});
        const QList<qint64> lines =
            ledgerkit::postRequisition(QStringLiteral("LY%1%2").arg(ymd, "10001"), today, "100001", {{"G1", 3, 10}});
        ledgerkit::postDeptReturn(QStringLiteral("LT%1%2").arg(ymd, "10001"), today, "100001",
                                  {{lines.first(), {"G1", 1, 10}}});
        ledgerkit::setParameter(QStringLiteral("cs_cs011"), 1);
        ctx().gShowCostPrice = true;
        ctx().gShowSalePrice = true;
        script.on(QStringLiteral("TF_PrinSele"), [](QDialog *d) {
            child<QRadioButton>(d, "rPrin2")->click();
            click(d, "btnOK");
        });

        const std::unique_ptr<StatWindow> w = makeWindow(form);
        w->show();
        QCOMPARE(w->grid()->rowCount() > 0, true);
        const int row = [&] {
            for (int r = 0; r < w->grid()->rowCount(); ++r)
                if (w->grid()->text(r, "gl_djh").startsWith(prefix))
                    return r;
            return -1;
        }();
        QVERIFY(row >= 0);
        w->grid()->setCurrentRow(row);
        const QString number = w->grid()->text(row, "gl_djh");
        click(w.get(), "btn_ChaKan");
        QCOMPARE(capture.runs.size(), 1);
        QCOMPARE(capture.runs[0].templateName(), templateName);
        QVERIFY(capture.runs[0].report.dataset(QStringLiteral("frxDBDataset1"))->rowCount() > 0);
        QCOMPARE(lastLog(), log);
        QCOMPARE(script.shown, prefix == QLatin1String("CJ") ? QStringList{"TF_PrinSele"} : QStringList{});
        QVERIFY(ctx().gPrintKind.isEmpty());

        // The copy menu puts the number on the clipboard.
        QMenu menu;
        w->grid()->populateContextMenu(&menu, row);
        QAction *copy = menu.findChild<QAction *>("btnCopy");
        QVERIFY(copy);
        QGuiApplication::clipboard()->clear();
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), number);
    }

    // An empty list: no preview, no copy item, no export dialog, no error.
    void emptyListDoesNothing()
    {
        AccountsSet set;
        ScriptedPrompter p;
        guikit::ReportCapture capture;
        TF_Cktktj w;
        w.show();
        QVERIFY(w.grid()->isEmpty());
        click(&w, "btn_ChaKan");
        QVERIFY(capture.runs.isEmpty());
        QMenu menu;
        w.grid()->populateContextMenu(&menu, -1);
        QVERIFY(menu.actions().isEmpty());
        QVERIFY(exportGridWithDialog(w.grid(), &w).isEmpty());
        QVERIFY(p.texts().isEmpty());
    }

    // Prices and the print follow the rights: cost prices inbound, both
    // prices outbound; the preview stays open.
    void priceRights_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("sale");
        QTest::addColumn<bool>("shown");
        QTest::newRow("inbound with cost") << "TF_Rktj" << true << false << true;
        QTest::newRow("inbound without") << "TF_Rkthtj" << false << true << false;
        QTest::newRow("outbound with both") << "TF_Cktj" << true << true << true;
        QTest::newRow("outbound cost only") << "TF_Cktktj" << true << false << false;
    }
    void priceRights()
    {
        QFETCH(QString, form);
        QFETCH(bool, cost);
        QFETCH(bool, sale);
        QFETCH(bool, shown);
        AccountsSet set;
        ctx().gShowCostPrice = cost;
        ctx().gShowSalePrice = sale;
        const std::unique_ptr<StatWindow> w = makeWindow(form);
        w->show();
        QCOMPARE(w->grid()->column("gl_dj")->isVisible(), shown);
        QCOMPARE(w->grid()->column("gl_zje")->isVisible(), shown);
        QCOMPARE(child<QPushButton>(w.get(), "btn_Prin")->isEnabled(), shown);
        QVERIFY(child<QPushButton>(w.get(), "btn_ChaKan")->isEnabled());
    }

    // A one-month period searches the ledger through one of its two indexes;
    // a scan of the whole table fails.
    void listUsesTheDateIndex_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("partner");
        for (const InOutDef &d : inOutDefs()) {
            QTest::newRow(qPrintable(d.formName + QStringLiteral(" all"))) << d.formName << QString();
            QTest::newRow(qPrintable(d.formName + QStringLiteral(" partner"))) << d.formName << "100002";
        }
    }
    void listUsesTheDateIndex()
    {
        if (jxctest::onServer())
            QSKIP("reads the query plan of the embedded SQLite engine");
        QFETCH(QString, form);
        QFETCH(QString, partner);
        AccountsSet set;
        // Enough rows over several years that the planner has a choice.
        db::execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                                   "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ghs_sn,gl_sl,gl_zje) "
                                   "select case i%4 when 0 then 'cj' when 1 then 'xs' when 2 then 'sc' else 'ly' end,"
                                   "'XX'||i,date('2020-01-01',(i/2)||' days'),'G1','100001','100002',1,1 from n"));
        StatCriteria c = march(partner);
        c.from = QDate(2021, 3, 1);
        c.to = QDate(2021, 3, 31);
        // The printed list's statement, and the list as the window's grid runs
        // it: its ids and summed columns, any footer figures, and a page's
        // rows by their ids.
        const AccountSql ordered = inOutSql(*inOutDef(form), c);
        const AccountSql rows = inOutSql(*inOutDef(form), c, false);
        const auto planOf = [](const QString &sql, const QVariantList &binds) {
            QSqlQuery plan = db::run(QStringLiteral("explain query plan ") + sql, binds);
            QStringList details;
            while (plan.next())
                details << plan.value(3).toString();
            return details.join(QLatin1Char('\n'));
        };
        const QList<AccountSql> statements{
            ordered,
            {QStringLiteral("select \"id\",\"gl_sl\",\"gl_zje\" from (%1) jxc_grid_src").arg(rows.sql), rows.binds},
            {QStringLiteral("select count(*),jxc_total(gl_sl) from (%1) jxc_grid_src").arg(rows.sql), rows.binds}};
        for (const AccountSql &q : statements) {
            const QString text = planOf(q.sql, q.binds);
            QVERIFY2(text.contains(QStringLiteral("idx_jxc_goodslist_gl_kdrq_gl_flag"))
                         || text.contains(QStringLiteral("idx_jxc_goodslist_g_sn_ck_sn_gl_kdrq_id")),
                     qPrintable(text));
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("SCAN a( |$)"))), qPrintable(text));
        }
        const QString byIds = planOf(
            QStringLiteral("select * from (%1) jxc_grid_src where \"id\" in (?,?,?) order by \"id\" desc").arg(rows.sql),
            rows.binds + QVariantList{900, 901, 902});
        QVERIFY2(byIds.contains(QStringLiteral("INTEGER PRIMARY KEY")), qPrintable(byIds));
        QVERIFY2(!byIds.contains(QRegularExpression(QStringLiteral("SCAN a( |$)"))), qPrintable(byIds));
    }

    // A search reads the ledger's date range (whether the period is read
    // through the date index or by a scan) once: the window's search runs one
    // statement more than its grid's own statements for the same select.
    // Counted on SQLite, where only the grid and the window send statements
    // (a server's session adds some of its own, and its list reads are
    // scoped by settings of their own).
    void searchReadsTheDateRangeOnce_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        for (const InOutDef &d : inOutDefs()) {
            QTest::newRow(qPrintable(d.formName + QStringLiteral(" month"))) << d.formName << QDate(2021, 3, 1)
                                                                             << QDate(2021, 3, 31);
            QTest::newRow(qPrintable(d.formName + QStringLiteral(" all time"))) << d.formName << QDate(2000, 1, 1)
                                                                                << QDate(2099, 12, 31);
        }
    }
    void searchReadsTheDateRangeOnce()
    {
        if (jxctest::onServer())
            QSKIP("counts the statements of the embedded SQLite engine");
        QFETCH(QString, form);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        AccountsSet set;
        ScriptedPrompter p;
        // Rows of the window's two kinds over several years.
        const QStringList kinds = pickedKinds(inOutDef(form)->kinds, QString());
        QCOMPARE(kinds.size(), 2);
        db::execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                                   "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ghs_sn,gl_sl,gl_zje) "
                                   "select case i%2 when 0 then ? else ? end,"
                                   "'XX'||i,date('2020-01-01',(i/2)||' days'),'G1','100001','100002',1,1 from n"),
                    {kinds.at(0), kinds.at(1)});
        const std::unique_ptr<StatWindow> w = makeWindow(form);
        w->show();
        setPeriod(w.get(), from, to);
        click(w.get(), "btnSearch2");
        QVERIFY(w->grid()->rowCount() > 0);
        qint64 before = db::statementsSent();
        click(w.get(), "btnSearch2");
        const qint64 search = db::statementsSent() - before;
        const QString sql = w->grid()->sql();
        StatCriteria c;
        c.from = from;
        c.to = to;
        const AccountSql q = inOutSql(*inOutDef(form), c, false);
        QCOMPARE(sql, q.sql);
        before = db::statementsSent();
        w->grid()->setQuery(q.sql, q.binds);
        QCOMPARE(search, db::statementsSent() - before + 1);
    }

    // The ledger's date range decides how a period is read (through the date
    // index or by a scan). One search reads it once, every statement of the
    // search taking that read, and another desk may move it meanwhile: the
    // same period is read by a scan while it covers most of the ledger's
    // days, through the index once a document dated far outside widens
    // them, and by a scan again once it is gone. The rows are the same
    // either way.
    void dateRangeOfOneSearch()
    {
        AccountsSet set;
        addRow("cj", "CJ24010110001", "2024-01-01", "100002", "二号供货商", 1, 10);
        addRow("cj", "CJ24021010001", "2024-02-10", "100002", "二号供货商", 2, 20);
        addRow("cj", "CJ24033110001", "2024-03-31", "100002", "二号供货商", 3, 30);
        const QDate from(2024, 2, 1);
        const QDate to(2024, 3, 31);
        const QString desk = QStringLiteral("jxctest_inout_desk");
        QSqlDatabase other = jxctest::openOtherDeskConnection(desk);
        const auto deskWrites = [&other](const QString &sql) {
            db::run(other, sql);
        };
        const auto early = QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ghs_sn,gl_sl,gl_zje) "
                                          "values ('cj','CJ20010110001','2001-01-01','G1','100001','100002',4,40)");
        const auto seen = [&](bool scan) {
            const qint64 before = db::statementsSent();
            {
                const SearchLedgerDates search;
                QCOMPARE(periodReadsByScan(from, to), scan);
                const qint64 first = db::statementsSent();
                QVERIFY(first > before);
                // Later reads of the same search send nothing and agree,
                // also after another desk moved the range meanwhile.
                deskWrites(QStringLiteral("update jxc_goodslist set gl_kdrq='1999-01-01' where gl_djh='CJ24010110001'"));
                const auto back = qScopeGuard([&] {
                    deskWrites(QStringLiteral("update jxc_goodslist set gl_kdrq='2024-01-01' where gl_djh='CJ24010110001'"));
                });
                const qint64 moved = db::statementsSent();
                {
                    const SearchLedgerDates inner;
                    QCOMPARE(periodReadsByScan(from, to), scan);
                }
                QCOMPARE(periodReadsByScan(QDate(2024, 3, 1), to), false);
                QCOMPARE(periodReadsByScan(from, to), scan);
                QCOMPARE(db::statementsSent(), moved);
            }
        };
        const std::unique_ptr<StatWindow> w = makeWindow(QStringLiteral("TF_Rktj"));
        w->show();
        setPeriod(w.get(), from, to);
        const auto search = [&](bool scan) {
            click(w.get(), "btnSearch2");
            QCOMPARE(w->grid()->sql().contains(QStringLiteral("+a.gl_kdrq")), scan);
            QCOMPARE(numbers(w->grid()), QStringList({"CJ24033110001", "CJ24021010001"}));
            QCOMPARE(w->grid()->footerText(QStringLiteral("gl_djh")), QStringLiteral("记录数：2"));
        };
        const auto closeDesk = qScopeGuard([&] {
            other = QSqlDatabase();
            jxctest::closeOtherDeskConnection(desk);
        });
        const QList<std::function<void()>> steps{
            [&] { search(true); },
            [&] { seen(true); },
            [&] { deskWrites(early); },
            [&] { search(false); },
            [&] { seen(false); },
            [&] { deskWrites(QStringLiteral("delete from jxc_goodslist where gl_djh='CJ20010110001'")); },
            [&] { search(true); },
            [&] {
                deskWrites(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ghs_sn,gl_sl,gl_zje) "
                                          "values ('xs','XS30123110001','2030-12-31','G1','100001','100002',1,1)"));
            },
            [&] { search(false); },
        };
        for (const std::function<void()> &step : steps) {
            step();
            if (QTest::currentTestFailed())
                return;
        }
    }

    // On a server a short period's rows, footers and page run without
    // parallel workers, whose start costs more than a month's rows, and the
    // page's rows are read by their ids through the primary key; a period
    // read by a scan keeps the workers for its footers. Planned with workers
    // as cheap as they go over 30,000 analysed rows, the statements as the
    // window's grid runs them.
    void shortPeriodReadsSeriallyOnServer_data() { accountskit::monthAndAllTime(QDate(2020, 2, 1)); }
    void shortPeriodReadsSeriallyOnServer()
    {
        if (!jxctest::onServer())
            QSKIP("reads the server's query plan");
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, serial);
        AccountsSet set;
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ghs_sn,gl_sl,gl_zje) "
                                   "select (array['cj','xs','sc','ly'])[1+i%4],'XX'||i,"
                                   "to_char(date '2020-01-01'+i/200,'YYYY-MM-DD'),'G1','100001','100002',1,1 "
                                   "from generate_series(1,30000) i"));
        jxctest::asOwner(QStringLiteral("analyze jxc_goodslist"));
        StatCriteria c = march();
        c.from = from;
        c.to = to;
        const AccountSql rows = inOutSql(*inOutDef(QStringLiteral("TF_Rktj")), c, false);
        const QString narrow = QStringLiteral("select \"id\",\"gl_sl\",\"gl_zje\" from (%1) jxc_grid_src").arg(rows.sql);
        const QString footers = QStringLiteral("select count(*),jxc_total(gl_sl) from (%1) jxc_grid_src").arg(rows.sql);
        const QString footersPlan = serverPlanWithCheapWorkers(footers, rows.binds);
        QVERIFY2(footersPlan.contains(QStringLiteral("Gather")) != serial, qPrintable(footersPlan));
        // The page's ids: the newest of the period's.
        QList<qint64> ids;
        for (QSqlQuery r = db::run(narrow, rows.binds); r.next();)
            ids << r.value(0).toLongLong();
        std::sort(ids.begin(), ids.end(), std::greater<qint64>());
        QVariantList pageBinds = rows.binds;
        QStringList marks;
        for (qsizetype i = 0; i < std::min<qsizetype>(64, ids.size()); ++i) {
            marks << QStringLiteral("?");
            pageBinds << ids.at(i);
        }
        QVERIFY(marks.size() > 1);
        const QString page = QStringLiteral("select * from (%1) jxc_grid_src where \"id\" in (%2) order by \"id\" desc")
                                 .arg(rows.sql, marks.join(QLatin1Char(',')));
        if (serial) {
            const QString narrowPlan = serverPlanWithCheapWorkers(narrow, rows.binds);
            QVERIFY2(!narrowPlan.contains(QStringLiteral("Gather")), qPrintable(narrowPlan));
            const QString pagePlan = serverPlanWithCheapWorkers(page, pageBinds);
            QVERIFY2(!pagePlan.contains(QStringLiteral("Gather")), qPrintable(pagePlan));
            QVERIFY2(pagePlan.contains(QStringLiteral("jxc_goodslist_pkey")), qPrintable(pagePlan));
        }
        // The page holds the period's newest rows, as the printed list orders them.
        QStringList pageIds, newest;
        for (QSqlQuery r = db::run(page, pageBinds); r.next();)
            pageIds << r.value(QStringLiteral("id")).toString();
        const AccountSql ordered = inOutSql(*inOutDef(QStringLiteral("TF_Rktj")), c);
        for (QSqlQuery r = db::run(ordered.sql, ordered.binds); r.next() && newest.size() < 64;)
            newest << r.value(QStringLiteral("id")).toString();
        QVERIFY(pageIds.size() > 1);
        QCOMPARE(pageIds, newest);
    }
};

JXC_TEST_CLASS(TestInOut)
#include "tst_inout.moc"
