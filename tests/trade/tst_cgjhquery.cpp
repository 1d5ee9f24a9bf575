// The query tab of audited purchase receipts (document list, goods summary,
// detail list), the cancel of an audit and the whole-receipt return, and
// the prints: the receipt's report with its template and variables, the
// print-style choice, and the list templates.
#include "testregistry.h"

#include "tradekit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/posting.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "report/reportengine.h"
#include "trade/cgjhkind.h"
#include "trade/cgthkind.h"
#include "trade/spxskind.h"
#include "trade/xsthkind.h"

#include <QFileInfo>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;
using namespace tradekit;

namespace {

// Runs a view's upper query as a subselect and reads only the named columns, so a test need not
// know the query's full column list. Each row comes back as one string with its values joined by
// "|". The outer select has no order of its own, so the expected lists also pin the order that the
// view's query gives.
QStringList viewRows(const DocQuery &q, int view, const QString &columns)
{
    const SqlText s = q.upperSql(view);
    return rows(QStringLiteral("select %1 from (%2)").arg(columns, s.sql), s.binds);
}

// Does the same for the lower grid. The row map stands in for the line selected above and must
// hold the key that the view's lower query looks up: djh for the document list, g_sn for the goods
// summary.
QStringList lowerRows(const DocQuery &q, int view, const QVariantMap &row, const QString &columns)
{
    const SqlText s = q.lowerSql(view, row);
    return rows(QStringLiteral("select %1 from (%2)").arg(columns, s.sql), s.binds);
}

// Saves a receipt, audits it and returns its id. A failed audit ends the run through qFatal,
// because QVERIFY returns without a value and so cannot be used in a function that returns one.
qint64 audited(const QString &number, const QString &date, const QList<QVariantList> &lines,
               const QString &supplier = QStringLiteral("100002"))
{
    const qint64 id = addReceipt(number, date, lines, 0, QStringLiteral("admin"), supplier);
    const AuditResult r = auditCgjh(id);
    if (r.status != AuditStatus::Posted)
        qFatal("audit failed");
    return id;
}

} // namespace

// Each test starts from the same small set of books: three audited receipts (40, 36 and 20 in
// amount), one pending receipt and one return row. The expected figures are worked out from these,
// so a change to the set in init() shifts the results of many tests at once.
class TestCgjhQuery : public QObject {
    Q_OBJECT
    std::unique_ptr<TradeSet> m_set;
    // Collects the messages the code under test puts to the user. The cancel tests also rely on
    // its answering the confirmation with yes without being told to.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so changes one row makes to
    // the books do not reach the next. Supplier 100002 delivers G1 and G2 in February, 100001
    // delivers G3 in March. The last day of February is used on purpose, to test the end of a
    // period.
    void init()
    {
        m_set = std::make_unique<TradeSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        audited(QStringLiteral("CJ24020110001"), QStringLiteral("2024-02-01"), {{"G1", 2, 10}, {"G2", 1, 20}});
        audited(QStringLiteral("CJ24022910001"), QStringLiteral("2024-02-29"), {{"G1", 3, 12}});
        audited(QStringLiteral("CJ24030110001"), QStringLiteral("2024-03-01"), {{"G3", 4, 5}},
                QStringLiteral("100001"));
        // Saved last although its date is early, which lets purchaseHistory tell the order of
        // saving from the order of dates. Its quantity of 9 would show at once in any total that
        // wrongly counted it.
        addReceipt(QStringLiteral("CJ24020210001"), QStringLiteral("2024-02-02"), {{"G1", 9, 9}});  // pending
        // A purchase return of G1 in February.
        db::execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ghs_sn,gl_sl,gl_dj,gl_zje) "
                    "values ('ct','CT24021510001','2024-02-15','G1','金龙鱼食用油','100001','100002',-1,10,-10)");
        // Tests compare the whole list of messages, so anything gathered during the setup has to
        // go first.
        m_prompter->clear();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(), so the prompter is gone before the set of
        // books.
        m_prompter.reset();
        m_set.reset();
    }

    // The supplier criterion takes three forms here: empty and the "all suppliers" caption both
    // mean no filter, while a search code such as hdsm narrows the list to one supplier. The
    // pending receipt of 2024-02-02 falls within the first two periods and still must not be
    // listed.
    void documentList_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("all time, newest first") << QDate(2000, 1, 1) << QDate(9999, 12, 31) << ""
                                                << QStringList({"CJ24030110001", "CJ24022910001", "CJ24020110001"});
        QTest::newRow("the last day of the period counts") << QDate(2024, 2, 1) << QDate(2024, 2, 29) << ""
                                                           << QStringList({"CJ24022910001", "CJ24020110001"});
        QTest::newRow("all suppliers") << QDate(2000, 1, 1) << QDate(9999, 12, 31) << "全部供货商"
                                       << QStringList({"CJ24030110001", "CJ24022910001", "CJ24020110001"});
        QTest::newRow("one supplier by search code") << QDate(2000, 1, 1) << QDate(9999, 12, 31) << "hdsm"
                                                     << QStringList({"CJ24022910001", "CJ24020110001"});
        QTest::newRow("nobody") << QDate(2024, 3, 2) << QDate(2024, 3, 31) << "" << QStringList();
    }
    void documentList()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, supplier);
        QFETCH(QStringList, numbers);
        DocQuery q(trade::cgjhKind());
        q.criteria = {from, to, supplier};
        QCOMPARE(viewRows(q, 0, QStringLiteral("djh")), numbers);
    }

    // Follows one period through all three views. In the summary G1 comes to 2 + 3 = 5 pieces and
    // 20 + 36 = 56; the return of one piece is left out there but does appear among the movements
    // below. The stock g_kc stays at 5 as well, because init() writes the return row straight into
    // the ledger without posting it. G3 is missing since its receipt is dated 2024-03-01.
    void documentLinesAndSummaryAndDetail()
    {
        DocQuery q(trade::cgjhKind());
        q.criteria = {QDate(2024, 2, 1), QDate(2024, 2, 29), QString()};
        QCOMPARE(viewRows(q, 0, QStringLiteral("djh,yfje,sfje,wfje,ghs_name,ck_name,u_name,j_checker")),
                 QStringList({"CJ24022910001|36|0|36|宏达商贸|主仓库|李采购|admin",
                              "CJ24020110001|40|0|40|宏达商贸|主仓库|李采购|admin"}));
        // The number is the key for the lower query; the supplier name is needed only for the
        // label above the lower grid.
        QVariantMap row{{"djh", "CJ24020110001"}, {"ghs_name", "宏达商贸"}};
        QCOMPARE(lowerRows(q, 0, row, QStringLiteral("g_sn,sl,zje")), QStringList({"G1|2|20", "G2|1|20"}));
        QCOMPARE(trade::cgjhKind().views.at(0).lowerLabel(row), QString("CJ24020110001 宏达商贸"));

        // The summary adds up each goods over the period's audited receipts.
        QCOMPARE(viewRows(q, 1, QStringLiteral("g_sn,sl,zje,g_kc")), QStringList({"G1|5|56|5", "G2|1|20|1"}));
        // The movements of a goods: its receipts and returns of the period.
        QCOMPARE(lowerRows(q, 1, {{"g_sn", "G1"}}, QStringLiteral("gl_flag,gl_djh,gl_sl")),
                 QStringList({"cj|CJ24020110001|2", "cj|CJ24022910001|3", "ct|CT24021510001|-1"}));
        // The detail list: every receipt ledger row of the period.
        QCOMPARE(viewRows(q, 2, QStringLiteral("gl_djh,g_sn,gl_sl")),
                 QStringList({"CJ24020110001|G1|2", "CJ24020110001|G2|1", "CJ24022910001|G1|3"}));
    }

    void cancelAndReturnOnlyOnTheDocumentList_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancel on the summary") << 1 << true << "批量取消只能在单据表进行！";
        QTest::newRow("cancel on the detail list") << 2 << true << "批量取消只能在单据表进行！";
        QTest::newRow("return on the summary") << 1 << false << "整单退货只能在单据表进行！";
    }
    // The number belongs to a real audited receipt, so the view alone is the reason for the
    // refusal. A refusal has to give exactly one message, leave the books as they were and hand no
    // number to the return window.
    void cancelAndReturnOnlyOnTheDocumentList()
    {
        QFETCH(int, view);
        QFETCH(bool, cancel);
        QFETCH(QString, message);
        DocQuery q(trade::cgjhKind());
        const auto before = books();
        if (cancel)
            QVERIFY(!q.cancelAudit(view, QStringLiteral("CJ24020110001")));
        else
            QVERIFY(!q.wholeReturn(view, QStringLiteral("CJ24020110001")));
        QCOMPARE(m_prompter->texts(), QStringList{message});
        QCOMPARE(books(), before);
        QVERIFY(ctx().gZdthDjh.isEmpty());
    }

    // The receipt has the short wording; the other three kinds add a hint about the right mouse
    // button. The line breaks are part of the compared text.
    void cancelRefusalWordedPerKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString hint = QStringLiteral("批量取消只能在单据表进行！\r\n\r\n（如需取消审核某个单据，请按右键！）");
        QTest::newRow("receipt") << "cgjh" << QStringLiteral("批量取消只能在单据表进行！");
        QTest::newRow("purchase return") << "cgth" << hint;
        QTest::newRow("sale") << "spxs" << hint;
        QTest::newRow("customer return") << "xsth" << hint;
    }
    void cancelRefusalWordedPerKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // A kind missing from this table would give a null pointer, dereferenced just below, so
        // each data row needs its entry here.
        const QHash<QString, const DocKind *> kinds{{"cgjh", &trade::cgjhKind()},
                                                    {"cgth", &trade::cgthKind()},
                                                    {"spxs", &trade::spxsKind()},
                                                    {"xsth", &trade::xsthKind()}};
        DocQuery q(*kinds.value(kind));
        m_prompter->clear();
        // No document "X" exists, so the view has to be checked before the number is looked up.
        QVERIFY(!q.cancelAudit(1, QStringLiteral("X")));
        QCOMPARE(m_prompter->texts(), QStringList{message});
    }

    void wholeReturnFromTheDocumentList()
    {
        // The receipt's number is handed to the return window, which the
        // main window opens once this window has closed.
        DocQuery q(trade::cgjhKind());
        QVERIFY(q.wholeReturn(0, QStringLiteral("CJ24020110001")));
        QVERIFY(m_prompter->texts().isEmpty());
        QCOMPARE(ctx().gZdthDjh, QString("CJ24020110001"));
        // The number sits in the shared context, and another test expects it to be empty.
        ctx().gZdthDjh.clear();
    }

    // Compares the books before an audit with those after its cancel. The new receipt touches G1,
    // which has earlier receipts from the same supplier, and G3, which came from the other one, so
    // both kinds of balance have to be restored.
    void cancelReturnsTheBooks()
    {
        const auto before = books();
        audited(QStringLiteral("CJ24030210001"), QStringLiteral("2024-03-02"), {{"G1", 5, 14}, {"G3", 2, 6}});
        // Without this check the final comparison would also pass if the audit had posted nothing.
        QVERIFY(books() != before);
        DocQuery q(trade::cgjhKind());
        m_prompter->clear();
        QVERIFY(q.cancelAudit(0, QStringLiteral("CJ24030210001")));
        QCOMPARE(m_prompter->texts(), QStringList{"您的操作将取消当前选中的已审核单据：CJ24030210001，确认吗？"});
        QCOMPARE(books(), before);
        // The three columns are joined into one value: status 0 followed by an empty checker and
        // an empty audit date. A null in either would make the whole expression null, so both must
        // be reset to empty text. The receipt itself remains, as a pending one.
        QCOMPARE(value("select j_status||j_checker||j_chkrq from jxc_jhd where gl_djh='CJ24030210001'"), QString("0"));
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"), QString("取消审核采购入库单：CJ24030210001"));
    }

    // The selected index is 0 for the full template, 1 for the one without prices and -1 when the
    // current name is neither. Without the cost right the result is 1 whatever name was left over,
    // so a stored cgjh.fr3 cannot bring the prices back.
    void printStyle_data()
    {
        QTest::addColumn<bool>("costRight");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("fullAllowed");
        QTest::newRow("with the cost right") << true << "cgjh.fr3" << 0 << true;
        QTest::newRow("with the right, empty name") << true << "" << 0 << true;
        QTest::newRow("with the right, no-price template") << true << "cgjh2.fr3" << 1 << true;
        QTest::newRow("without the right") << false << "cgjh2.fr3" << 1 << false;
        QTest::newRow("without the right, empty name") << false << "" << 1 << false;
        QTest::newRow("without the right, full name left over") << false << "cgjh.fr3" << 1 << false;
        QTest::newRow("another file") << true << "mine.fr3" << -1 << true;
    }
    void printStyle()
    {
        QFETCH(bool, costRight);
        QFETCH(QString, start);
        QFETCH(int, selected);
        QFETCH(bool, fullAllowed);
        ctx().gShowCostPrice = costRight;
        ctx().gTemplateCgjh = start;
        const PrintStyle s = printStyleFor(QStringLiteral("cgjh"));
        QCOMPARE(s.captions[0], QString("采购进货单"));
        QCOMPARE(s.captions[1], QString("采购进货单(无进价)"));
        QCOMPARE(s.selected, selected);
        QCOMPARE(s.fullAllowed, fullAllowed);
        // The full template shows the purchase prices: only with the right.
        QCOMPARE(choosePrintStyle(QStringLiteral("cgjh"), 0), costRight);
        // Also holds after a refused choice: in the row that starts with cgjh.fr3 and no right,
        // the name must have become cgjh2.fr3 by now even though choosing style 0 returned false.
        QCOMPARE(ctx().gTemplateCgjh, QString(costRight ? "cgjh.fr3" : "cgjh2.fr3"));
        QVERIFY(choosePrintStyle(QStringLiteral("cgjh"), 1));
        QCOMPARE(ctx().gTemplateCgjh, QString("cgjh2.fr3"));
    }

    void documentReportOfASavedReceipt_data()
    {
        QTest::addColumn<bool>("costRight");
        QTest::addColumn<QString>("templateName");
        QTest::newRow("with the cost right") << true << "cgjh";
        QTest::newRow("without") << false << "cgjh2";
    }
    void documentReportOfASavedReceipt()
    {
        QFETCH(bool, costRight);
        QFETCH(QString, templateName);
        ctx().gShowCostPrice = costRight;
        ctx().gTemplateCgjh = costRight ? QStringLiteral("cgjh.fr3") : QStringLiteral("cgjh2.fr3");
        const report::Report r = documentReport(trade::cgjhKind(), QStringLiteral("CJ24020110001"));
        QCOMPARE(QFileInfo(r.fileName()).completeBaseName(), templateName);
        QCOMPARE(r.variable(QStringLiteral("ghsName")), QString("宏达商贸"));
        QCOMPARE(r.variable(QStringLiteral("jhDate")), QString("2024-02-01"));
        // The payable of the receipt: 2 x 10 + 1 x 20 = 40.
        QCOMPARE(r.variable(QStringLiteral("xxyf")), QString("40"));
        // The print is logged once the report has run, not while it is prepared.
        QCOMPARE(r.printLog, QString("打印采购进货单"));
        const report::PreparedReport p = r.prepare();
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join('\n')));
        const QString text = p.pageTexts(0).join(' ');
        QVERIFY(text.contains("金龙鱼食用油"));
        // Both lines amount to 20 and G2 also costs 20 a piece, so the text shows up if either a
        // price or an amount is printed. The total of 40 cannot cause a false match.
        QCOMPARE(text.contains("20.00"), costRight);  // a line's amount
    }

    // Only the goods line is stored; the head of the receipt comes from the EntryPrint, as the
    // entry window would pass it. Contact and telephone are not in that structure and have to be
    // found through the partner code.
    void documentReportOfTheUnsavedReceipt()
    {
        addLine(QStringLiteral("CJ24031010001"), QStringLiteral("G1"), 2, 10);
        EntryPrint e;
        e.number = QStringLiteral("CJ24031010001");
        e.date = QStringLiteral("2024-03-10");
        e.partnerCode = QStringLiteral("100002");
        // The spaces are deliberate: the report variable is expected without them.
        e.partnerText = QStringLiteral(" 宏达商贸 ");
        e.warehouseText = QStringLiteral("主仓库");
        e.handlerText = QStringLiteral("李采购");
        e.note = QStringLiteral("先到先付");
        e.payable = 20;
        e.paid = 15.5;
        const report::Report r = documentReport(trade::cgjhKind(), e.number, &e);
        // Amounts are also written out in Chinese capitals: 20 ends in 整 because there is no
        // fraction, while 15.5 becomes 15 yuan and 5 jiao. The checker is empty since nothing has
        // been audited yet.
        const QStringList expected{"comName=华东商贸有限公司", "ghsName=宏达商贸", "ghsLxr=张经理", "ghsTele=0531-88886666",
                                   "ckName=主仓库", "jhDate=2024-03-10", "Note=先到先付", "uName=李采购",
                                   "checker=", "xxyh=", "xxyf=20", "xxsf=15.5", "yf=贰拾元整", "sf=壹拾伍元伍角"};
        // Each entry is split at the first "=" and put together again with the actual value, so a
        // failure shows the variable's name and an empty value can be expected too.
        for (const QString &kv : expected) {
            const QString name = kv.section('=', 0, 0);
            QCOMPARE(name + '=' + r.variable(name), kv);
        }
        // "制单" names the operator writing the receipt.
        QVERIFY(!ctx().gAdminName.isEmpty());
        // The name must not be empty, or the search below could be met by the bare label. That
        // search runs on a list of strings, so one text item on the page has to equal label plus
        // name exactly; a partial match is not enough.
        QCOMPARE(r.variable(QStringLiteral("aName")), ctx().gAdminName);
        QVERIFY(r.prepare().pageTexts(0).contains(QStringLiteral("制单：") + ctx().gAdminName));
    }

    void listTemplates_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("line");
        QTest::newRow("document list") << 0 << "供货商采购业务单据表" << "CJ24020110001";
        QTest::newRow("goods summary") << 1 << "采购入库汇总表" << "金龙鱼食用油";
        QTest::newRow("detail list") << 2 << "采购入库明细表" << "CJ24022910001";
    }
    // Takes the path of a list print: the view's own query feeds the dataset, and the view
    // definition names the template. An empty list of warnings is required before the text is
    // looked at.
    void listTemplates()
    {
        QFETCH(int, view);
        QFETCH(QString, heading);
        QFETCH(QString, line);
        DocQuery q(trade::cgjhKind());
        q.criteria = {QDate(2024, 2, 1), QDate(2024, 2, 29), QString()};
        const QueryViewDef &v = q.view(view);
        const SqlText s = q.upperSql(view);
        // The template gets its period from these variables, not from the query, so they have to
        // repeat the dates set in the criteria.
        QMap<QString, QString> vars{{"date1", "2024-02-01"}, {"date2", "2024-02-29"}};
        // Only views that define a title variable get one; the others must print their heading
        // without it.
        if (!v.titleVariable.isEmpty())
            vars.insert(v.titleVariable, v.titleText);
        const report::Report r =
            listReport(v.templateName, v.templateName, report::ReportDataset::fromSql(s.sql, s.binds), vars);
        const report::PreparedReport p = r.prepare();
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join('\n')));
        const QString text = p.pageTexts(0).join(' ');
        QVERIFY2(text.startsWith(heading), qPrintable(text));
        QVERIFY(text.contains("2024-02-01"));
        QVERIFY(text.contains(line));
    }

    void goodsOfTheSupplier_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("classCode");
        QTest::addColumn<QStringList>("goods");
        QTest::newRow("delivered by 宏达") << "100002" << "" << QStringList({"G1", "G2"});
        QTest::newRow("within a class") << "100002" << "1000" << QStringList({"G1", "G2"});
        QTest::newRow("another class") << "100002" << "9999" << QStringList();
        QTest::newRow("delivered by the default supplier") << "100001" << "" << QStringList{"G3"};
        // Only audited receipts count: the pending one of G1 does not.
        QTest::newRow("a supplier without audited receipts") << "100003" << "" << QStringList();
    }
    // Runs the goods picker's query with and without the limit to the document's supplier. G1 was
    // delivered twice by 100002 and must still be offered once.
    void goodsOfTheSupplier()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, classCode);
        QFETCH(QStringList, goods);
        // This supplier has only the pending receipt added next, which makes it the case where the
        // result must be empty.
        addSupplier(QStringLiteral("100003"), QStringLiteral("新供货商"));
        addReceipt(QStringLiteral("CJ24031510001"), QStringLiteral("2024-03-15"), {{"G1", 1, 10}}, 0,
                   QStringLiteral("admin"), QStringLiteral("100003"));
        const SqlText s = trade::cgjhGoodsSql(true, supplier, classCode);
        QStringList got = rows(QStringLiteral("select g_sn from (%1)").arg(s.sql), s.binds);
        // Sorted so that the test depends on which goods are found and not on their order.
        got.sort();
        QCOMPARE(got, goods);
        // Unticked, every goods in use but the pseudo goods.
        const SqlText all = trade::cgjhGoodsSql(false, supplier, QString());
        QCOMPARE(rows(QStringLiteral("select count(*) from (%1)").arg(all.sql), all.binds), QStringList{"3"});
    }

    void purchaseHistory_data()
    {
        QTest::addColumn<bool>("ownSupplierOnly");
        QTest::addColumn<QStringList>("history");
        // Saved receipts of any status, newest line first (the pending receipt of
        // 2024-02-02 was saved after the audited ones).
        QTest::newRow("every supplier") << false
                                        << QStringList({"2024-03-16|9", "2024-02-02|9", "2024-02-29|12", "2024-02-01|10"});
        QTest::newRow("the document's supplier only")
            << true << QStringList({"2024-02-02|9", "2024-02-29|12", "2024-02-01|10"});
    }
    // The first argument of the query is the goods, the second the document's supplier. Whether
    // the supplier limits the result depends on the cs_employ parameter. The return row of G1 from
    // 2024-02-15 is no purchase and does not appear.
    void purchaseHistory()
    {
        QFETCH(bool, ownSupplierOnly);
        QFETCH(QStringList, history);
        // Saved after the receipts of init() and from the other supplier: it leads the list when
        // every supplier counts and drops out when only the document's own does.
        addReceipt(QStringLiteral("CJ24031610001"), QStringLiteral("2024-03-16"), {{"G1", 1, 9}}, 0,
                   QStringLiteral("admin"), QStringLiteral("100001"));
        // Set before the query is built, since cgjhHistorySql gets no argument for this choice.
        setParameter(QStringLiteral("cs_employ"), ownSupplierOnly ? 1 : 0);
        const SqlText s = trade::cgjhHistorySql(QStringLiteral("G1"), QStringLiteral("100002"));
        // Unsaved lines are not history.
        addLine(QStringLiteral("CJ24031710001"), QStringLiteral("G1"), 1, 99);
        QCOMPARE(rows(QStringLiteral("select j_jhrq,jh_dj from (%1)").arg(s.sql), s.binds), history);
    }

    // The list of pending receipts is printed without any variables, so its template must do
    // without a period or a title passed in. CJ24020210001 is the one receipt that init() leaves
    // unaudited.
    void pendingListTemplate()
    {
        const SqlText s = trade::cgjhPendingSql({});
        const report::Report r = listReport(QStringLiteral("cgjhdsh"), QStringLiteral("cgjhdsh"),
                                            report::ReportDataset::fromSql(s.sql, s.binds));
        const report::PreparedReport p = r.prepare();
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join('\n')));
        const QString text = p.pageTexts(0).join(' ');
        QVERIFY2(text.startsWith("待审核采购入库单"), qPrintable(text));
        QVERIFY(text.contains("CJ24020210001"));
    }
};

JXC_TEST_CLASS(TestCgjhQuery)
#include "tst_cgjhquery.moc"
