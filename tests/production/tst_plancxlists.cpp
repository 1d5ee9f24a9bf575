// The lists of the plan query on a small book of plans: progress and
// outstanding figures (negative where more was processed than planned), the
// short-stock rule, both keyword kinds of the material tab, the department
// limit; the cancel of a plan's audit (refused in the summary, one statement,
// no log, progress kept until the plan is audited again) and the preview's
// own statement without a log row.
#include "testregistry.h"

#include "ledgerkit.h"
#include "productionfixture.h"
#include "report/reporttestutil.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/productionaudit.h"
#include "core/db/db.h"
#include "production/cpjgcxlogic.h"
#include "production/plancxlogic.h"
#include "report/printdata.h"
#include "report/reportengine.h"
#include "report/reportmodel.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// Runs the plan query's statements against a small book of plans and compares rows, sums and side
// effects with fixed figures. Criteria and a list name pick a statement, which is built as text
// with binds and only then executed, so a test can change the tables between the two steps. The
// cancel and preview tests go on to the plan's own tables and the log count. The second class
// feeds the same statements, with those of the processing query, into the shipped report templates
// and reads the printed texts.
Q_DECLARE_METATYPE(jxc::production::PlanCxCriteria)

using namespace jxc;
using namespace jxc::production;
using namespace ledgerkit;
using namespace prodfixture;

namespace {

// Covers March 2024, which holds both plans of the book. Department "-1" sets no limit: the
// default criteria bring rows of both departments.
PlanCxCriteria criteria(const QString &key = QString(), const QString &dept = "-1", bool byClass = false)
{
    PlanCxCriteria c;
    c.from = QDate(2024, 3, 1);
    c.to = QDate(2024, 3, 31);
    c.key = key;
    c.department = dept;
    c.byClass = byClass;
    return c;
}

// Turns the list name of a data row into its statement. The lists that hang on a selected row take
// their keys from the argument list by position, so a data row for them has to supply these.
SqlText statement(const QString &list, const PlanCxCriteria &c, const QStringList &a)
{
    if (list == "planLines")
        return PlanCxLogic::planLines(c);
    // The plan number comes first, then the product code. The same product stands in both plans,
    // so neither key alone picks one line.
    if (list == "planLineMaterials")
        return PlanCxLogic::planLineMaterials(a[0], a[1]);
    if (list == "products")
        return PlanCxLogic::products(c);
    if (list == "productMaterials")
        return PlanCxLogic::productMaterials(c, a[0]);
    if (list == "materials")
        return PlanCxLogic::materials(c);
    if (list == "materialLines")
        return PlanCxLogic::materialLines(c);
    // A name not matched above gives an empty statement, so a new list needs its branch here as
    // well as its data rows.
    return {};
}

} // namespace

// The tests that read tables each build their own ledger set and fill it again, so a cancel or a
// changed warehouse in one does not reach the next.
class TestPlanCxLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row gives the list, the criteria, the arguments, the fields to read, the expected rows as
    // values joined by "|", the fields to add up and their sums. Values are streamed by position,
    // so this order must match the columns.
    void lists_data()
    {
        QTest::addColumn<QString>("list");
        // The criteria travel through the test table as a value, which needs the metatype
        // declaration at the top.
        QTest::addColumn<PlanCxCriteria>("c");
        addListColumns();

        const QString lines = "gl_djh,g_sn,jg_sl,jg_scsl,sysl,de_name";
        // Planned 6 + 5 + 10 = 21, processed 0 + 1 + 12 = 13. The overrun stays negative and
        // lowers the total: 6 + 4 - 2 = 8, not 10.
        QTest::newRow("plan lines: more processed than planned")
            << "planLines" << criteria() << QStringList() << lines
            << QStringList{"PL24032010001|G4|6|0|6|二车间", "PL24030510001|G3|5|1|4|一车间",
                           "PL24030510001|G4|10|12|-2|一车间"}
            << "jg_sl,jg_scsl,sysl" << QStringList{"jg_sl=21", "jg_scsl=13", "sysl=8"};
        // The lower case key finds order "A-1" and brings both lines of that plan: 4 - 2 = 2.
        QTest::newRow("plan lines: order number, any case")
            << "planLines" << criteria("a-1") << QStringList() << lines
            << QStringList{"PL24030510001|G3|5|1|4|一车间", "PL24030510001|G4|10|12|-2|一车间"} << "sysl"
            << QStringList{"sysl=2"};
        // A product name picks single lines: the plan's G4 line drops out although it belongs to
        // the same plan.
        QTest::newRow("plan lines: product name") << "planLines" << criteria("商品3") << QStringList() << lines
                                                  << QStringList{"PL24030510001|G3|5|1|4|一车间"} << "sysl"
                                                  << QStringList{"sysl=4"};
        QTest::newRow("plan lines: department") << "planLines" << criteria("", "100002") << QStringList() << lines
                                                << QStringList{"PL24032010001|G4|6|0|6|二车间"} << "sysl"
                                                << QStringList{"sysl=6"};
        // Each G4 takes 2 of G1, so 10 planned need 20 and 12 processed used 24, leaving -4. The
        // stock of 5 is that of the warehouse named in the row; the material summary shows 8 for
        // G1.
        QTest::newRow("materials of a plan line")
            << "planLineMaterials" << criteria() << QStringList{"PL24030510001", "G4"}
            << "pl_gsn,pl_sl,pl_zsl,pl_jgzsl,sysl,g_kc,ck_name" << QStringList{"G1|2|20|24|-4|5|主仓库"}
            << "pl_zsl,pl_jgzsl,sysl,g_kc" << QStringList{"pl_zsl=20", "pl_jgzsl=24", "sysl=-4", "g_kc=5"};
        // One row per product across plans: G4 is 10 + 6 = 16 planned and 12 + 0 processed, so the
        // -2 of one plan is set off against the 6 of the other. In this list jgsl holds the
        // planned and jhsl the processed quantity.
        QTest::newRow("products") << "products" << criteria() << QStringList() << "g_sn,jgsl,jhsl,wjsl,g_kc"
                                  << QStringList{"G3|5|1|4|0", "G4|16|12|4|0"} << "jgsl,jhsl,wjsl"
                                  << QStringList{"jgsl=21", "jhsl=13", "wjsl=8"};
        // Not grouped by plan: each line keeps its own stock, 5 in one warehouse and 3 in the
        // other, and the outstanding -4 + 12 = 8 agrees with the summary.
        QTest::newRow("material lines of a product")
            << "productMaterials" << criteria() << QStringList{"G4"} << "gl_djh,pl_gsn,pl_zsl,pl_jgzsl,wjsl,g_kc"
            << QStringList{"PL24030510001|G1|20|24|-4|5", "PL24032010001|G1|12|0|12|3"} << "pl_zsl,wjsl"
            << QStringList{"pl_zsl=32", "wjsl=8"};
        QTest::newRow("material lines of a product: order number")
            << "productMaterials" << criteria("B-7") << QStringList{"G4"} << "gl_djh,pl_gsn,pl_zsl,pl_jgzsl,wjsl,g_kc"
            << QStringList{"PL24032010001|G1|12|0|12|3"} << "wjsl" << QStringList{"wjsl=12"};
        const QString materials = "pl_gsn,gc_name,zsl,jhsl,wjsl,g_kc";
        // G1 adds up both plans, 20 + 12 = 32 needed and 24 + 0 processed, and its stock both
        // warehouses, 5 + 3 = 8.
        QTest::newRow("materials") << "materials" << criteria() << QStringList() << materials
                                   << QStringList{"G1|默认类别|32|24|8|8", "G2|辅料|10|2|8|7"} << "zsl,jhsl,wjsl,g_kc"
                                   << QStringList{"zsl=42", "jhsl=26", "wjsl=16", "g_kc=15"};
        // The key narrows the quantities to one plan but not the stock: g_kc stays 8, though that
        // plan's warehouse holds 3.
        QTest::newRow("materials: plan or order number") << "materials" << criteria("B-7") << QStringList()
                                                        << materials << QStringList{"G1|默认类别|12|0|12|8"} << "zsl"
                                                        << QStringList{"zsl=12"};
        // The key names the product G3, and what comes back is its material G2, whose own name is
        // another one.
        QTest::newRow("materials: the product's name") << "materials" << criteria("商品3") << QStringList()
                                                      << materials << QStringList{"G2|辅料|10|2|8|7"} << "zsl"
                                                      << QStringList{"zsl=10"};
        QTest::newRow("materials: the class") << "materials" << criteria("辅料", "-1", true) << QStringList()
                                             << materials << QStringList{"G2|辅料|10|2|8|7"} << "zsl"
                                             << QStringList{"zsl=10"};
        // With the class kind the order number matches nothing. The sum over no rows is expected
        // as 0, not as an empty value.
        QTest::newRow("materials: class kind ignores numbers")
            << "materials" << criteria("B-7", "-1", true) << QStringList() << materials << QStringList() << "zsl"
            << QStringList{"zsl=0"};
        // The department limits the plans counted, not the stock, which is still the 8 of both
        // warehouses.
        QTest::newRow("materials: department") << "materials" << criteria("", "100002") << QStringList()
                                              << materials << QStringList{"G1|默认类别|12|0|12|8"} << "zsl"
                                              << QStringList{"zsl=12"};
        const QString detail = "gl_djh,gname,pl_gsn,gc_name,ck_name,pl_zsl,pl_jgzsl,wjsl";
        // The same figures as the summary before grouping: 12 + 10 + 20 = 42 needed, 0 + 2 + 24 =
        // 26 processed, 12 + 8 - 4 = 16 outstanding.
        QTest::newRow("material lines")
            << "materialLines" << criteria() << QStringList() << detail
            << QStringList{"PL24032010001|商品4|G1|默认类别|分仓库|12|0|12", "PL24030510001|商品3|G2|辅料|主仓库|10|2|8",
                           "PL24030510001|商品4|G1|默认类别|主仓库|20|24|-4"}
            << "pl_zsl,pl_jgzsl,wjsl" << QStringList{"pl_zsl=42", "pl_jgzsl=26", "wjsl=16"};
        // byClass is false here and the class name still matches: unlike the summary, this list
        // looks at classes and numbers together.
        QTest::newRow("material lines: class whatever the kind")
            << "materialLines" << criteria("辅料") << QStringList() << detail
            << QStringList{"PL24030510001|商品3|G2|辅料|主仓库|10|2|8"} << "wjsl" << QStringList{"wjsl=8"};
        // The reverse case: byClass is true, and the order number is found all the same, in lower
        // case too.
        QTest::newRow("material lines: numbers whatever the kind")
            << "materialLines" << criteria("b-7", "-1", true) << QStringList() << detail
            << QStringList{"PL24032010001|商品4|G1|默认类别|分仓库|12|0|12"} << "wjsl" << QStringList{"wjsl=12"};
        QTest::newRow("material lines: material code") << "materialLines" << criteria("G2") << QStringList() << detail
                                                      << QStringList{"PL24030510001|商品3|G2|辅料|主仓库|10|2|8"}
                                                      << "wjsl" << QStringList{"wjsl=8"};
        QTest::newRow("material lines: department")
            << "materialLines" << criteria("", "100002") << QStringList() << detail
            << QStringList{"PL24032010001|商品4|G1|默认类别|分仓库|12|0|12"} << "wjsl" << QStringList{"wjsl=12"};
    }
    // Only the finished statement is handed to checkList; the expectations stay in the current
    // data row.
    void lists()
    {
        QFETCH(QString, list);
        QFETCH(PlanCxCriteria, c);
        QFETCH(QStringList, args);
        LedgerSet set;
        planBook();
        checkList(statement(list, c, args));
    }

    // Every column a grid shows is a field of its list's statement.
    void columnsAreFieldsOfTheirStatements()
    {
        LedgerSet set;
        planBook();
        // Each list is paired with a statement built for it by hand, so a new list has to be added
        // here to be covered.
        const QList<QPair<PlanCxList, SqlText>> lists{
            {PlanCxList::PlanLines, PlanCxLogic::planLines(criteria())},
            {PlanCxList::PlanLineMaterials, PlanCxLogic::planLineMaterials("PL24030510001", "G4")},
            {PlanCxList::Products, PlanCxLogic::products(criteria())},
            {PlanCxList::ProductMaterials, PlanCxLogic::productMaterials(criteria(), "G4")},
            {PlanCxList::Materials, PlanCxLogic::materials(criteria())},
            {PlanCxList::MaterialLines, PlanCxLogic::materialLines(criteria())}};
        for (const auto &l : lists) {
            // Only the field names of the result are looked at, so the check does not depend on
            // how many rows come back.
            QSqlQuery q = db::run(l.second.sql, l.second.binds);
            for (const QueryColumn &col : PlanCxLogic::columns(l.first))
                QVERIFY2(q.record().indexOf(col.field) >= 0, qPrintable(col.field));
        }
    }

    // Red when the stock is below what is outstanding, not when equal; the
    // summary of the book: G1 8 of 8 outstanding, G2 7 of 8.
    void shortMaterials()
    {
        QVERIFY(PlanCxLogic::isShort(7, 8));
        QVERIFY(!PlanCxLogic::isShort(8, 8));
        // In doubles 0.1 + 0.2 comes out slightly above 0.3, and such a remainder must not turn
        // the row red.
        QVERIFY(!PlanCxLogic::isShort(0.1 + 0.2, 0.3));
        // Negative outstanding means more was processed than planned, so nothing is lacking.
        QVERIFY(!PlanCxLogic::isShort(5, -4));
        LedgerSet set;
        planBook();
        const SqlText s = PlanCxLogic::materials(criteria());
        QSqlQuery q = db::run(s.sql, s.binds);
        QStringList red;
        // The statement returns both materials; the colour is decided row by row from the two
        // figures, as two doubles.
        while (q.next())
            if (PlanCxLogic::isShort(q.value("g_kc").toDouble(), q.value("wjsl").toDouble()))
                red << q.value("pl_gsn").toString();
        QCOMPARE(red, QStringList{"G2"});
    }

    // February of a leap year ends on the 29th, and the last day of December is its own month end,
    // with no step into the next year.
    void defaultPeriodIsTheWholeMonth()
    {
        QCOMPARE(PlanCxLogic::monthStart(QDate(2024, 2, 14)), QDate(2024, 2, 1));
        QCOMPARE(PlanCxLogic::monthEnd(QDate(2024, 2, 14)), QDate(2024, 2, 29));
        QCOMPARE(PlanCxLogic::monthEnd(QDate(2023, 12, 31)), QDate(2023, 12, 31));
    }

    // Refused in the summary; in the document list one statement: the plan
    // is unaudited with its progress, no log row; a new audit resets it.
    void cancel()
    {
        LedgerSet set;
        planBook();
        ScriptedPrompter prompter;
        // Counted before the first attempt, so the comparison further down covers the refused, the
        // declined and the confirmed cancel.
        const QString logs = value("select count(*) from jxc_log");
        // False stands for the summary: the only text shown is the refusal, no question follows,
        // and the plan remains audited.
        QVERIFY(!PlanCxLogic::cancelAudit(false, "PL24030510001"));
        QCOMPARE(prompter.texts(), QStringList{PlanCxLogic::kCancelOutsideText});
        QCOMPARE(value("select jg_status from jxc_plan where gl_djh='PL24030510001'"), QString("1"));
        prompter.clear();
        // Answering No must leave the audit in place. The prompter is cleared between the steps so
        // that the texts compared belong to one step alone.
        prompter.answer(PromptAnswer::No);
        QVERIFY(!PlanCxLogic::cancelAudit(true, "PL24030510001"));
        QCOMPARE(value("select jg_status from jxc_plan where gl_djh='PL24030510001'"), QString("1"));
        prompter.clear();
        // No answer is queued for this question and the cancel goes through, so the prompter's
        // default confirms it.
        QVERIFY(PlanCxLogic::cancelAudit(true, "PL24030510001"));
        QCOMPARE(prompter.texts(), QStringList{PlanCxLogic::kCancelConfirmText});
        // The checker and the check date are emptied along with the status.
        QCOMPARE(dump("select jg_status,jg_checker,jg_chkrq from jxc_plan where gl_djh='PL24030510001'"),
                 QStringList{"jg_status=0;jg_checker=;jg_chkrq="});
        QCOMPARE(value("select count(*) from jxc_log"), logs);
        // The processed 12 and 1 survive the cancel, here in the order the lines were entered, G4
        // first.
        QCOMPARE(dump("select jg_scsl from jxc_planlb where gl_djh='PL24030510001' order by id"),
                 QStringList({"jg_scsl=12", "jg_scsl=1"}));
        // The list shows audited plans only, so the cancelled plan drops out of it while its lines
        // remain in the table.
        const SqlText s = PlanCxLogic::planLines(criteria());
        QCOMPARE(rows(s.sql, s.binds, {"gl_djh"}), QStringList{"PL24032010001"});
        // Audited again in the plan window: progress from zero.
        const qint64 id = value("select id from jxc_plan where gl_djh='PL24030510001'").toLongLong();
        // The audit takes the row id, not the plan number.
        QCOMPARE(auditPlan(id).status, AuditStatus::Posted);
        // Two product lines and two materials give four zeros. "union all" is needed, as a plain
        // union would fold them into one row; the first select names the column, so the material
        // totals appear as jg_scsl too.
        QCOMPARE(dump("select jg_scsl from jxc_planlb where gl_djh='PL24030510001' union all "
                      "select pl_jgzsl from jxc_planpl where gl_djh='PL24030510001'"),
                 QStringList({"jg_scsl=0", "jg_scsl=0", "jg_scsl=0", "jg_scsl=0"}));
    }

    // The preview: the plan's product lines with their materials (aliases
    // of the template) and the warehouse each is issued from, the plan's
    // variables with its department, and no log row.
    void preview()
    {
        LedgerSet set;
        planBook();
        // A second plan whose G3 has no materials, while its G4 takes 1 of G1 per piece, 2 in all.
        addPlan("PL24032810001", "2024-03-28", "E-1", "100001", 1, {"G3 4 0", "G4 2 0"}, {"G4 G1 1 2 0 100001"});
        // Built before the warehouse is changed but run after it, so the result shows the new one.
        const SqlText s = PlanCxLogic::previewLines("PL24030510001");
        // Puts the two materials in different warehouses; with one for both, a name taken from the
        // wrong line would go unnoticed.
        db::execSql("update jxc_planpl set ck_sn='100002' where gl_djh='PL24030510001' and pl_gsn='G2'");
        const QString main = value("select ck_name from jxc_ckxx where ck_sn='100001'");
        const QString second = value("select ck_name from jxc_ckxx where ck_sn='100002'");
        // Blank names would make the expected rows match a missing warehouse.
        QVERIFY(!main.isEmpty() && !second.isEmpty());
        // g_sn and gsn both carry the product code, while pl_gsn, gname, dwname and ggnme describe
        // the material. ggnme is empty for these goods, hence the "||".
        QCOMPARE(rows(s.sql, s.binds, {"g_sn", "g_name", "gsn", "pl_gsn", "gname", "dwname", "ggnme", "pl_zsl", "ck_name"}),
                 QStringList({"G4|商品4|G4|G1|商品1|个||20|" + main, "G3|商品3|G3|G2|商品2|个||10|" + second}));
        // A product line without materials is not printed.
        const SqlText e = PlanCxLogic::previewLines("PL24032810001");
        QCOMPARE(rows(e.sql, e.binds, {"g_sn"}), QStringList{"G4"});

        QDir().mkpath(db::programFolder() + "/report");
        // QFile::copy does not overwrite, so this also fails if a plan.fr3 is already in the
        // folder.
        QVERIFY(QFile::copy(reporttest::shippedTemplateFolder() + "/plan.fr3", db::programFolder() + "/report/plan.fr3"));
        const QString logs = value("select count(*) from jxc_log");
        report::Report r;
        QVERIFY(PlanCxLogic::loadPreview(r, "PL24030510001"));
        QCOMPARE(r.variable("jhDate"), QString("2024-03-05"));
        QCOMPARE(r.variable("tJhrq"), QString("2024-04-30"));
        // The planned pieces of the plan, 10 + 5, not the material total of 20 + 10.
        QCOMPARE(r.variable("zsl"), QString("15"));
        QCOMPARE(r.variable("deName"), QString("一车间"));
        // One row per material line: G1 for G4 and G2 for G3.
        QCOMPARE(r.dataset(report::kDocumentDataset)->rowCount(), 2);
        QCOMPARE(value("select count(*) from jxc_log"), logs);
    }
};

// The list templates of both queries print the rows of their lists and
// their sums, every field they show read from the list's statement.
class TestProductionListTemplates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The name serves as template file, key of the statement and dataset name at once. The sum
    // text has to match the printed label and its two decimals exactly.
    void printTheirLists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("firstCell");
        QTest::addColumn<QString>("sumText");
        QTest::newRow("cpjghzb") << "cpjghzb" << "G3" << "生产总成本合计：444.00";
        QTest::newRow("cpjgdjb") << "cpjgdjb" << "JG24032010001" << "报废数量合计：2.00";
        QTest::newRow("cpjgplhzb") << "cpjgplhzb" << "G1" << "配料总数合计：66.00";
        QTest::newRow("cpjgpldjb") << "cpjgpldjb" << "2024-03-10" << "配料总成本合计：310.00";
        QTest::newRow("cpjgcpb") << "cpjgcpb" << "一车间" << "生产总量合计：33.00";
        QTest::newRow("cpjgclb") << "cpjgclb" << "一车间" << "材料数量合计：66.00";
        QTest::newRow("cpjgscb") << "cpjgscb" << "一车间" << "累计数量合计：81.00";
        QTest::newRow("cpjggzmxb") << "cpjggzmxb" << "JG24031010001" << "计件工资合计：21.00";
        QTest::newRow("cpjggzhzb") << "cpjggzhzb" << "一车间" << "总计件工资合计：21.00";
        QTest::newRow("plandjb") << "plandjb" << "PL24032010001" << "剩余数量合计：8.00";
        QTest::newRow("planhzb") << "planhzb" << "G3" << "未生产合计：8.00";
        // 8 of G1 and 8 of G2 outstanding, the same 16 the summary's data row expects.
        QTest::newRow("planplhzb") << "planplhzb" << "G1" << "未交货合计：16.00";
        QTest::newRow("planpldjb") << "planpldjb" << "PL24032010001" << "已交货数合计：26.00";
    }
    void printTheirLists()
    {
        QFETCH(QString, name);
        QFETCH(QString, firstCell);
        QFETCH(QString, sumText);
        LedgerSet set;
        // Both books go into one set. The plan sums expected here equal those of the plan book
        // alone, so the processing documents must not add to the plans' figures.
        processingBook();
        planBook();
        CpjgcxCriteria c;
        c.from = QDate(2024, 3, 1);
        c.to = QDate(2024, 3, 31);
        // All statements are built for every data row, but only the one looked up by name is run.
        const QHash<QString, SqlText> lists{
            {"cpjghzb", CpjgcxLogic::products(c)},
            {"cpjgdjb", CpjgcxLogic::processedLines(c, false)},
            {"cpjgplhzb", CpjgcxLogic::materials(c)},
            {"cpjgpldjb", CpjgcxLogic::materialDetail(c)},
            {"cpjgcpb", CpjgcxLogic::departmentProducts(c)},
            {"cpjgclb", CpjgcxLogic::departmentMaterials(c)},
            {"cpjgscb", CpjgcxLogic::production(c)},
            {"cpjggzmxb", CpjgcxLogic::wageLines(c)},
            {"cpjggzhzb", CpjgcxLogic::wageSummary(c)},
            {"plandjb", PlanCxLogic::planLines(criteria())},
            {"planhzb", PlanCxLogic::products(criteria())},
            {"planplhzb", PlanCxLogic::materials(criteria())},
            {"planpldjb", PlanCxLogic::materialLines(criteria())}};
        // A name missing from the table would give a default, empty statement, so each new data
        // row needs its entry above.
        const SqlText s = lists.value(name);
        report::Report r;
        QVERIFY(r.load(reporttest::shippedTemplateFolder() + "/" + name + ".fr3"));
        // The name stored in the template has to agree with its file name.
        QCOMPARE(r.name, name);
        // Dataset and variables are set before the report is prepared, since the pages are made
        // from them.
        r.setDataset(name, report::ReportDataset::fromSql(s.sql, s.binds));
        // The single quotes are part of the value and have to stay inside the string.
        r.setVariable("date1", "'2024-03-01'");
        r.setVariable("date2", "'2024-03-31'");
        const report::PreparedReport p = r.prepare();
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join('\n')));
        // Only the first page is read, so the sum line has to fit on it together with the rows.
        const QStringList texts = p.pageTexts(0);
        // A list's contains compares whole texts, so the cell must hold exactly this value; a
        // longer text that includes it does not count.
        QVERIFY2(texts.contains(firstCell), qPrintable(texts.join('|')));
        QVERIFY2(texts.contains(sumText), qPrintable(texts.join('|')));
    }
};

// Both classes are declared in this source file with Q_OBJECT, so the generated moc file has to be
// included after them.
JXC_TEST_CLASS(TestPlanCxLists)
JXC_TEST_CLASS(TestProductionListTemplates)
#include "tst_plancxlists.moc"
