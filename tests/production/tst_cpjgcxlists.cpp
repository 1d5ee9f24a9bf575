// The fourteen lists of the processing query on one small book: rows and
// footer sums, the warehouse binding exactly on the processed lines, the
// product detail, the material lists and the department detail grids, the
// all-time "累计数量", wage lists without zero piece rates, unaudited orders
// never listed; and the cancel and scrap refusals outside the document list.
#include "testregistry.h"

#include "ledgerkit.h"
#include "productionfixture.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "production/cpjgcxlogic.h"
#include "production/cpjgscrap.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// Runs the statements built by CpjgcxLogic against a small ledger and compares rows and footer
// sums with figures worked out by hand. Each row of lists_data() names a list, a criteria value
// and drill-down arguments; lists() turns them into SQL through statement() and hands it to
// checkList(). The remaining slots cover grid columns, hostile keywords, refusals and the cancel
// and scrap sequence. Each test creates its LedgerSet before it fills the books, and the warehouse
// binding comes after that, because all steps work on the same database state. The metatype
// declaration lets the criteria struct travel through a QTest data column, which stores values as
// QVariant.
Q_DECLARE_METATYPE(jxc::production::CpjgcxCriteria)

using namespace jxc;
using namespace jxc::production;
using namespace ledgerkit;
using namespace prodfixture;

namespace {

const QString kMarch = QStringLiteral("2024-03-01..2024-03-31");

// Builds the filter from a period written as "from..to" with two ISO dates. Both parts must be
// there, since p[1] is read unchecked, and a malformed date silently becomes an invalid QDate.
// "-1" for handler or department means no restriction: the rows below that keep the defaults
// expect orders of both departments. Both ends of the period count, as the one-day row for
// 2024-03-20 shows.
CpjgcxCriteria criteria(const QString &period, const QString &key = QString(), const QString &handler = "-1",
                        const QString &dept = "-1")
{
    CpjgcxCriteria c;
    const QStringList p = period.split(QStringLiteral(".."));
    c.from = QDate::fromString(p[0], Qt::ISODate);
    c.to = QDate::fromString(p[1], Qt::ISODate);
    c.key = key;
    c.handler = handler;
    c.department = dept;
    return c;
}

// Maps the list name of a data row to its CpjgcxLogic call. The entries of `a` are positional and
// read without a bounds check, so a drill-down list needs all of its arguments: goods and cost for
// productLines, goods, cost and warehouse for materialLines, department and then goods for the
// department lists. Costs arrive as text and are converted here. An unknown name falls through to
// an empty statement, so a new list needs a branch of its own.
SqlText statement(const QString &list, const CpjgcxCriteria &c, const QStringList &a)
{
    if (list == "products")
        return CpjgcxLogic::products(c);
    if (list == "productLines")
        return CpjgcxLogic::productLines(c, a[0], a[1].toDouble());
    // Processed and scrap lines share one statement; the flag narrows it to lines with a scrapped
    // quantity.
    if (list == "processedLines")
        return CpjgcxLogic::processedLines(c, false);
    if (list == "scrapLines")
        return CpjgcxLogic::processedLines(c, true);
    if (list == "orderMaterials")
        return CpjgcxLogic::orderMaterials(a[0]);
    if (list == "materials")
        return CpjgcxLogic::materials(c);
    if (list == "materialLines")
        return CpjgcxLogic::materialLines(c, a[0], a[1].toDouble(), a[2]);
    if (list == "materialDetail")
        return CpjgcxLogic::materialDetail(c);
    if (list == "production")
        return CpjgcxLogic::production(c);
    if (list == "departmentProducts")
        return CpjgcxLogic::departmentProducts(c);
    if (list == "departmentProductLines")
        return CpjgcxLogic::departmentProductLines(c, a[0], a[1]);
    if (list == "departmentMaterials")
        return CpjgcxLogic::departmentMaterials(c);
    if (list == "departmentMaterialLines")
        return CpjgcxLogic::departmentMaterialLines(c, a[0], a[1]);
    if (list == "wageLines")
        return CpjgcxLogic::wageLines(c);
    if (list == "wageSummary")
        return CpjgcxLogic::wageSummary(c);
    return {};
}

} // namespace

// Qt Test calls the private slots by itself and pairs lists() with lists_data() by name, so
// renaming one of the two breaks the pairing. Since Q_OBJECT stands in a .cpp file, the moc output
// has to be included at the end.
class TestCpjgcxLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Values are streamed by position: list, bound, criteria, then the columns that
    // addListColumns() appends, namely the drill-down arguments, the fields to read, the expected
    // rows joined by "|", the fields to sum and the expected sums. A value left out shifts
    // everything after it. Changing a figure in processingBook() means working out the rows and
    // sums of several lists again.
    void lists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<CpjgcxCriteria>("c");
        addListColumns();

        // Stock belongs to the goods and not to the cost, so both G4 rows carry 36. The footer
        // adds the rows as shown and counts it twice: 5 + 36 + 36 = 77. The quantities are split
        // by cost and add up plainly: 5 + 8 + 20 = 33.
        const QString products = "g_sn,jg_cb,jgsl,kcsl,zcb";
        const QStringList allProducts{"G3|8|5|5|40", "G4|13|8|36|104", "G4|15|20|36|300"};
        // Tab 1: the product summary is never bound; one product at two costs gives two rows.
        QTest::newRow("products") << "products" << false << criteria(kMarch) << QStringList() << products
                                  << allProducts << "jgsl,zcb,kcsl" << QStringList{"jgsl=33", "zcb=444", "kcsl=77"};
        QTest::newRow("products, bound") << "products" << true << criteria(kMarch) << QStringList() << products
                                         << allProducts << "jgsl" << QStringList{"jgsl=33"};
        // The blanks around the keyword must not prevent the match on the goods name.
        QTest::newRow("products, keyword") << "products" << false << criteria(kMarch, " 商品3 ") << QStringList()
                                           << products << QStringList{"G3|8|5|5|40"} << "jgsl" << QStringList{"jgsl=5"};
        // The handler filter drops the G4 row at cost 13, which comes from another handler's
        // order, leaving 40 + 300 = 340. The stock column still shows the full 36, as the filter
        // limits orders and not stock.
        QTest::newRow("products, handler") << "products" << false << criteria(kMarch, "", "100002") << QStringList()
                                           << products << QStringList{"G3|8|5|5|40", "G4|15|20|36|300"} << "zcb"
                                           << QStringList{"zcb=340"};
        // The product detail: only the lines at the row's cost; bound.
        const QString lines = "gl_djh,jg_sl,jg_zcb,ck_name,de_name,u_name";
        // The period takes in February so that two orders share the cost 13: 10 + 8 = 18 pieces
        // and 130 + 104 = 234. The 20 pieces of G4 made at 15 in March lie in the same period and
        // must stay out, which proves that the cost argument is applied.
        QTest::newRow("product detail") << "productLines" << false << criteria("2024-02-01..2024-03-31")
                                        << QStringList{"G4", "13"} << lines
                                        << QStringList{"JG24021510001|10|130|主仓库|一车间|默认员工",
                                                       "JG24032010001|8|104|分仓库|二车间|默认员工"}
                                        << "jg_sl,jg_zcb" << QStringList{"jg_sl=18", "jg_zcb=234"};
        // Binding removes the line stored in the second warehouse, so 10 of the 18 pieces remain.
        // A product summary row can therefore show more than its detail adds up to for a bound
        // operator.
        QTest::newRow("product detail, bound") << "productLines" << true << criteria("2024-02-01..2024-03-31")
                                               << QStringList{"G4", "13"} << lines
                                               << QStringList{"JG24021510001|10|130|主仓库|一车间|默认员工"}
                                               << "jg_sl" << QStringList{"jg_sl=10"};
        // The processed lines and the scrap list: bound; unaudited orders never.
        const QString processed = "gl_djh,g_sn,jg_sl,jg_bfsl,jg_zcb,ck_name,dnote";
        // One order can give several lines: JG24031010001 appears for G3 and again for G4. The
        // scrapped 2 are reported beside the processed 20 and are not taken off it, so the
        // quantity sum is 8 + 5 + 20 = 33.
        QTest::newRow("processed lines")
            << "processedLines" << false << criteria(kMarch) << QStringList() << processed
            << QStringList{"JG24032010001|G4|8|0|104|分仓库|生产增加", "JG24031010001|G3|5|0|40|主仓库|生产增加",
                           "JG24031010001|G4|20|2|300|主仓库|生产增加"}
            << "jg_sl,jg_zcb,jg_bfsl" << QStringList{"jg_sl=33", "jg_zcb=444", "jg_bfsl=2"};
        QTest::newRow("processed lines, bound")
            << "processedLines" << true << criteria(kMarch) << QStringList() << processed
            << QStringList{"JG24031010001|G3|5|0|40|主仓库|生产增加", "JG24031010001|G4|20|2|300|主仓库|生产增加"}
            << "jg_sl,jg_zcb,jg_bfsl" << QStringList{"jg_sl=25", "jg_zcb=340", "jg_bfsl=2"};
        // From and to are the same day, so the row fails if the upper limit is taken as the start
        // of that day and cuts off orders made later in it.
        QTest::newRow("processed lines, one day up to its end")
            << "processedLines" << false << criteria("2024-03-20..2024-03-20") << QStringList() << processed
            << QStringList{"JG24032010001|G4|8|0|104|分仓库|生产增加"} << "jg_sl" << QStringList{"jg_sl=8"};
        // The widest period adds the February order to the 33 pieces of March, 33 + 10 = 43. The
        // pending order of 50 would show up here if its status were not tested, whatever its date.
        QTest::newRow("processed lines, all time")
            << "processedLines" << false << criteria("2000-01-01..9999-12-31") << QStringList() << "gl_djh,g_sn"
            << QStringList{"JG24032010001|G4", "JG24031010001|G3", "JG24031010001|G4", "JG24021510001|G4"}
            << "jg_sl" << QStringList{"jg_sl=43"};
        QTest::newRow("scrap list") << "scrapLines" << false << criteria(kMarch) << QStringList() << processed
                                    << QStringList{"JG24031010001|G4|20|2|300|主仓库|生产增加"} << "jg_bfsl"
                                    << QStringList{"jg_bfsl=2"};
        // The materials of a whole order, bound on the material's warehouse.
        const QString orderMaterials = "pl_gsn,ck_name,pl_dj,pl_sl,pl_zsl,pl_zcb,kc_sl";
        // Total material is the need per piece times the pieces made: 2 x 20 = 40 of G1 at 5 gives
        // 200, and 2 x 5 = 10 of G2 at 3 gives 30. The stock footer adds different goods, 940 +
        // 490 = 1430.
        QTest::newRow("order materials") << "orderMaterials" << false << criteria(kMarch)
                                         << QStringList{"JG24031010001"} << orderMaterials
                                         << QStringList{"G1|主仓库|5|2|40|200|940", "G2|主仓库|3|2|10|30|490"}
                                         << "pl_zsl,pl_zcb,kc_sl"
                                         << QStringList{"pl_zsl=50", "pl_zcb=230", "kc_sl=1430"};
        // The stock shown is that of the material's own warehouse: G1 has 184 here against 940 in
        // the main warehouse.
        QTest::newRow("order materials, other warehouse")
            << "orderMaterials" << false << criteria(kMarch) << QStringList{"JG24032010001"} << orderMaterials
            << QStringList{"G1|分仓库|5|2|16|80|184"} << "pl_zsl" << QStringList{"pl_zsl=16"};
        // With no visible rows the footer must still read 0 and not come out empty. The other
        // bound rows without results expect the same.
        QTest::newRow("order materials, bound") << "orderMaterials" << true << criteria(kMarch)
                                                << QStringList{"JG24032010001"} << orderMaterials << QStringList()
                                                << "pl_zsl" << QStringList{"pl_zsl=0"};
        // Tab 2: per material, cost and order warehouse; bound.
        const QString materials = "pl_gsn,pl_dj,ck_sn,zsl,zcb,kc_sl";
        // G1 has one price but was drawn from two warehouses, so it makes two rows, each with the
        // stock of its warehouse. The footers are 40 + 16 + 10 = 66, 200 + 80 + 30 = 310 and 940 +
        // 184 + 490 = 1614.
        QTest::newRow("materials") << "materials" << false << criteria(kMarch) << QStringList() << materials
                                   << QStringList{"G1|5|100001|40|200|940", "G1|5|100002|16|80|184",
                                                  "G2|3|100001|10|30|490"}
                                   << "zsl,zcb,kc_sl" << QStringList{"zsl=66", "zcb=310", "kc_sl=1614"};
        QTest::newRow("materials, bound") << "materials" << true << criteria(kMarch) << QStringList() << materials
                                          << QStringList{"G1|5|100001|40|200|940", "G2|3|100001|10|30|490"}
                                          << "zsl" << QStringList{"zsl=50"};
        // The goods number is stored as G2, so the lower-case keyword also proves that the match
        // ignores case.
        QTest::newRow("materials, keyword") << "materials" << false << criteria(kMarch, "g2") << QStringList()
                                            << materials << QStringList{"G2|3|100001|10|30|490"} << "zsl"
                                            << QStringList{"zsl=10"};
        const QString materialLines = "gl_djh,g_sn,g_name,pl_zsl,pl_zcb,ck_name,dnote";
        // The three arguments repeat the key of a materials row: goods, cost and warehouse. G1 at
        // 5 was also drawn from warehouse 100002 in this period, 16 pieces, and those must not
        // appear; what remains is 20 + 40 = 60 pieces and 100 + 200 = 300.
        QTest::newRow("material detail of a row")
            << "materialLines" << false << criteria("2024-02-01..2024-03-31") << QStringList{"G1", "5", "100001"}
            << materialLines
            << QStringList{"JG24021510001|G4|商品4|20|100|主仓库|配料消耗", "JG24031010001|G4|商品4|40|200|主仓库|配料消耗"}
            << "pl_zsl,pl_zcb" << QStringList{"pl_zsl=60", "pl_zcb=300"};
        // The asked warehouse is the one the operator is not bound to. Naming it in the arguments
        // must not get round the binding.
        QTest::newRow("material detail of a row, bound")
            << "materialLines" << true << criteria(kMarch) << QStringList{"G1", "5", "100002"} << materialLines
            << QStringList() << "pl_zsl" << QStringList{"pl_zsl=0"};
        const QString detail = "gl_djh,g_sn,pl_gsn,pl_zsl,pl_zcb,ck_name";
        QTest::newRow("material lines") << "materialDetail" << false << criteria(kMarch) << QStringList() << detail
                                        << QStringList{"JG24031010001|G3|G2|10|30|主仓库",
                                                       "JG24031010001|G4|G1|40|200|主仓库",
                                                       "JG24032010001|G4|G1|16|80|分仓库"}
                                        << "pl_zsl,pl_zcb" << QStringList{"pl_zsl=66", "pl_zcb=310"};
        QTest::newRow("material lines, bound") << "materialDetail" << true << criteria(kMarch) << QStringList()
                                               << detail
                                               << QStringList{"JG24031010001|G3|G2|10|30|主仓库",
                                                              "JG24031010001|G4|G1|40|200|主仓库"}
                                               << "pl_zsl" << QStringList{"pl_zsl=50"};
        // Tab 3: the production statistics with the all-time total of every
        // department (the pending 50 never counts); never bound.
        const QString production = "de_name,g_sn,zsl,zcb,bfsl,ljsl";
        // The last field is the all-time total of the goods over all departments: G4 has 10 + 20 +
        // 8 = 38 in both of its rows, although they made 20 and 8 in March. Its footer adds the
        // rows as shown, 5 + 38 + 38 = 81, so it is no count of pieces made.
        const QStringList allProduction{"一车间|G3|5|40|0|5", "一车间|G4|20|300|2|38", "二车间|G4|8|104|0|38"};
        QTest::newRow("production") << "production" << false << criteria(kMarch) << QStringList() << production
                                    << allProduction << "zsl,bfsl,ljsl,zcb"
                                    << QStringList{"zsl=33", "bfsl=2", "ljsl=81", "zcb=444"};
        QTest::newRow("production, bound") << "production" << true << criteria(kMarch) << QStringList() << production
                                           << allProduction << "zsl" << QStringList{"zsl=33"};
        // The department filter limits the rows but not the all-time total, which stays at 38
        // although this department made only 8.
        QTest::newRow("production, one department")
            << "production" << false << criteria(kMarch, "", "-1", "100002") << QStringList() << production
            << QStringList{"二车间|G4|8|104|0|38"} << "ljsl" << QStringList{"ljsl=38"};
        // The total also looks past the end of the period: a February query shows 10 made and
        // still 38 overall, including the March orders.
        QTest::newRow("production, February") << "production" << false << criteria("2024-02-01..2024-02-29")
                                              << QStringList() << production << QStringList{"一车间|G4|10|130|0|38"}
                                              << "zsl" << QStringList{"zsl=10"};
        // Run as a bound operator on purpose: the row of department 100002 stays although its 8
        // pieces went to the other warehouse. The summary grid ignores the binding, while the
        // lines below it follow it.
        QTest::newRow("department products") << "departmentProducts" << true << criteria(kMarch) << QStringList()
                                             << "de_sn,g_sn,zsl,zcb,bfsl"
                                             << QStringList{"100001|G3|5|40|0", "100001|G4|20|300|2",
                                                            "100002|G4|8|104|0"}
                                             << "zsl,zcb,bfsl" << QStringList{"zsl=33", "zcb=444", "bfsl=2"};
        const QString deptLines = "gl_djh,jg_sl,jg_bfsl,jg_zcb,ck_name,u_name";
        QTest::newRow("department product lines")
            << "departmentProductLines" << false << criteria(kMarch) << QStringList{"100002", "G4"} << deptLines
            << QStringList{"JG24032010001|8|0|104|分仓库|默认员工"} << "jg_sl" << QStringList{"jg_sl=8"};
        // The same department and goods that show 8 pieces in the summary give no lines once the
        // operator is bound, as that order went to the other warehouse.
        QTest::newRow("department product lines, bound")
            << "departmentProductLines" << true << criteria(kMarch) << QStringList{"100002", "G4"} << deptLines
            << QStringList() << "jg_sl" << QStringList{"jg_sl=0"};
        // Bound as well, and all departments stay: 40 + 10 + 16 = 66 pieces of material, the same
        // total the materials list gives without a binding.
        QTest::newRow("department materials") << "departmentMaterials" << true << criteria(kMarch) << QStringList()
                                              << "de_sn,pl_gsn,zsl,zcb"
                                              << QStringList{"100001|G1|40|200", "100001|G2|10|30", "100002|G1|16|80"}
                                              << "zsl,zcb" << QStringList{"zsl=66", "zcb=310"};
        const QString deptMaterialLines = "gl_djh,g_sn,g_name,pl_zsl,pl_zcb,ck_name,u_name";
        QTest::newRow("department material lines")
            << "departmentMaterialLines" << false << criteria(kMarch) << QStringList{"100001", "G1"}
            << deptMaterialLines << QStringList{"JG24031010001|G4|商品4|40|200|主仓库|张三"} << "pl_zsl,pl_zcb"
            << QStringList{"pl_zsl=40", "pl_zcb=200"};
        // The drill-down follows the material's warehouse: the 16 pieces of G1 for this department
        // came from the second one, so nothing is left for the bound operator.
        QTest::newRow("department material lines, bound")
            << "departmentMaterialLines" << true << criteria(kMarch) << QStringList{"100002", "G1"}
            << deptMaterialLines << QStringList() << "pl_zsl" << QStringList{"pl_zsl=0"};
        // Tab 6: the zero piece rate of JG24031010001's G4 never reaches the
        // wage lists; never bound.
        const QString wages = "gl_djh,g_sn,jg_rgf,jg_sl,jg_zrgf,de_name,u_name";
        // The wage is the piece rate times the quantity: 1 x 5 = 5 and 2 x 8 = 16, together 21.
        // The quantity footer is 13 and not 33, because the 20 pieces without a rate are left out
        // of it too.
        const QStringList allWages{"JG24031010001|G3|1|5|5|一车间|张三", "JG24032010001|G4|2|8|16|二车间|默认员工"};
        QTest::newRow("wage lines") << "wageLines" << false << criteria(kMarch) << QStringList() << wages << allWages
                                    << "jg_sl,jg_zrgf" << QStringList{"jg_sl=13", "jg_zrgf=21"};
        QTest::newRow("wage lines, bound") << "wageLines" << true << criteria(kMarch) << QStringList() << wages
                                           << allWages << "jg_sl" << QStringList{"jg_sl=13"};
        // G4 in department 100001 shows 10 pieces, those of February at rate 2. The 20 pieces of
        // March at rate zero must add neither wage nor quantity to the group. The footers are 5 +
        // 10 + 8 = 23 and 5 + 20 + 16 = 41.
        QTest::newRow("wage summary") << "wageSummary" << false << criteria("2024-02-01..2024-03-31")
                                      << QStringList() << "de_sn,g_sn,zsl,zcb"
                                      << QStringList{"100001|G3|5|5", "100001|G4|10|20", "100002|G4|8|16"}
                                      << "zsl,zcb" << QStringList{"zsl=23", "zcb=41"};
        QTest::newRow("wage summary, one department")
            << "wageSummary" << false << criteria("2024-02-01..2024-03-31", "", "-1", "100001") << QStringList()
            << "de_sn,g_sn,zsl,zcb" << QStringList{"100001|G3|5|5", "100001|G4|10|20"} << "zcb"
            << QStringList{"zcb=25"};
    }
    // The `bound` flag is not passed to statement(); the restriction reaches a list only through
    // the state that bindOperator() sets. That is why the binding comes before the statement is
    // built and run. checkList() gets just the statement, and the expectations come from the
    // current data row.
    void lists()
    {
        QFETCH(QString, list);
        QFETCH(bool, bound);
        QFETCH(CpjgcxCriteria, c);
        QFETCH(QStringList, args);
        LedgerSet set;
        processingBook();
        if (bound)
            bindOperator();
        checkList(statement(list, c, args));
    }

    // Every column a grid shows is a field of its list's statement, and
    // every amount is a cost that the cost right hides.
    void columnsAreFieldsOfTheirStatements()
    {
        LedgerSet set;
        processingBook();
        const CpjgcxCriteria c = criteria(kMarch);
        // Each list of columns is paired with the statement that fills it; a new list belongs here
        // as well. The arguments only have to form a valid call, because the test looks at field
        // names and not at rows.
        const QList<QPair<CpjgcxList, SqlText>> lists{
            {CpjgcxList::Products, CpjgcxLogic::products(c)},
            {CpjgcxList::ProductLines, CpjgcxLogic::productLines(c, "G4", 13)},
            {CpjgcxList::ProcessedLines, CpjgcxLogic::processedLines(c, false)},
            {CpjgcxList::ScrapLines, CpjgcxLogic::processedLines(c, true)},
            {CpjgcxList::OrderMaterials, CpjgcxLogic::orderMaterials("JG24031010001")},
            {CpjgcxList::Materials, CpjgcxLogic::materials(c)},
            {CpjgcxList::MaterialLines, CpjgcxLogic::materialLines(c, "G1", 5, "100001")},
            {CpjgcxList::MaterialDetail, CpjgcxLogic::materialDetail(c)},
            {CpjgcxList::Production, CpjgcxLogic::production(c)},
            {CpjgcxList::DepartmentProducts, CpjgcxLogic::departmentProducts(c)},
            {CpjgcxList::DepartmentProductLines, CpjgcxLogic::departmentProductLines(c, "100001", "G4")},
            {CpjgcxList::DepartmentMaterials, CpjgcxLogic::departmentMaterials(c)},
            {CpjgcxList::DepartmentMaterialLines, CpjgcxLogic::departmentMaterialLines(c, "100001", "G1")},
            {CpjgcxList::WageLines, CpjgcxLogic::wageLines(c)},
            {CpjgcxList::WageSummary, CpjgcxLogic::wageSummary(c)}};
        for (const auto &l : lists) {
            QSqlQuery q = db::run(l.second.sql, l.second.binds);
            // The record of an executed query describes its fields even when no row came back.
            // indexOf() gives -1 for a name the statement does not select.
            const QSqlRecord r = q.record();
            for (const QueryColumn &col : CpjgcxLogic::columns(l.first)) {
                QVERIFY2(r.indexOf(col.field) >= 0, qPrintable(col.field));
                // Without the cost right every amount column goes.
                QCOMPARE(col.cost, col.kind == QueryColumn::Kind::Amount);
            }
        }
    }

    // A keyword with quotes and LIKE wildcards is a value, never SQL.
    void keywordIsAValue()
    {
        LedgerSet set;
        processingBook();
        // Each keyword would return March lines if it took effect: the quote could close the
        // string and add a true condition, and "%" and "_" match nearly any text as LIKE patterns.
        // An empty result shows that they are looked up as literal characters.
        for (const QString key : {"' or 1=1 --", "%", "_"}) {
            const SqlText s = CpjgcxLogic::processedLines(criteria(kMarch, key), false);
            QCOMPARE(rows(s.sql, s.binds, {"gl_djh"}), QStringList());
        }
    }

    // The first argument tells whether the call comes from the document list. With false both
    // actions must refuse, each with its own message and in the order called, and the order must
    // keep status 1, so the refusal comes before any change. With true the scrap check passes.
    void refusalsOutsideDocumentList()
    {
        LedgerSet set;
        processingBook();
        ScriptedPrompter prompter;
        QVERIFY(!CpjgcxLogic::cancelAudit(false, "JG24032010001"));
        QVERIFY(!CpjgcxLogic::mayScrap(false));
        QCOMPARE(prompter.texts(), QStringList({CpjgcxLogic::kCancelOutsideText, CpjgcxLogic::kScrapOutsideText}));
        QCOMPARE(value("select jg_status from jxc_scjgd where gl_djh='JG24032010001'"), QString("1"));
        QVERIFY(CpjgcxLogic::mayScrap(true));
    }

    // The cancel from the list: refused while the order has scrap; done
    // otherwise, the order gone from the lists at once, the books and the
    // plan's progress as before its audit.
    void cancelFromList()
    {
        LedgerSet set;
        processingBook();
        // The plan is linked to the later order by the order number 'A-1', which the line passed
        // to addOrder() repeats. It asks for 10 G3 with 2 G2 each, hence 20 of the material, and
        // nothing has been made yet.
        db::execSql("insert into jxc_plan (gl_djh,jg_ddh,jg_rq,jg_jhrq,jg_status,de_sn,u_sn,a_name) "
                    "values ('PL24030110001','A-1','2024-03-01','2024-03-30',1,'100001','100001','admin')");
        db::execSql("insert into jxc_planlb (gl_djh,g_sn,jg_sl,jg_scsl,jg_cb,jg_zcb,a_name) "
                    "values ('PL24030110001','G3',10,0,8,80,'admin')");
        db::execSql("insert into jxc_planpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_zsl,pl_jgzsl,ck_sn,a_name) "
                    "values ('PL24030110001','G3','G2',2,3,20,0,'100001','admin')");
        // Both snapshots are taken after the plan is in place and before the order exists, so the
        // later comparison measures the audit and its cancel alone. The final snapshot must be
        // called with the same argument to be comparable.
        const auto before = snapshotBooks({"jxc_goods.g_scjj"});
        const QStringList progressBefore = dump("select jg_scsl from jxc_planlb union all select pl_jgzsl from jxc_planpl");
        addOrder("JG24032810001", "2024-03-28", "100001", "100001", "100001", {{"G3", 4, 8, 1, "A-1"}},
                 {{"G3", "G2", 8, 3, "100001"}});
        // A union takes its column name from the first select, so the material progress is printed
        // as jg_scsl too. The first value is the product, 4 made, and the second the material, 4 x
        // 2 = 8 used.
        QCOMPARE(dump("select jg_scsl from jxc_planlb union all select pl_jgzsl from jxc_planpl"),
                 QStringList({"jg_scsl=4", "jg_scsl=8"}));
        ScriptedPrompter prompter;
        // This order has 2 scrapped pieces of G4, which is enough to block the cancel of the whole
        // order.
        QVERIFY(!CpjgcxLogic::cancelAudit(true, "JG24031010001"));
        QCOMPARE(prompter.texts(), QStringList{"该单据已经出现报废信息，不能取消审核！"});
        // The prompter collects messages, so the refusal is cleared before the next call.
        prompter.clear();
        QVERIFY(CpjgcxLogic::cancelAudit(true, "JG24032810001"));
        // A cancel that went through must leave no result text in the shared context.
        QCOMPARE(ctx().gUnChkResult, QString());
        const SqlText s = CpjgcxLogic::processedLines(criteria(kMarch), false);
        QVERIFY(!rows(s.sql, s.binds, {"gl_djh"}).contains("JG24032810001"));
        QCOMPARE(dump("select jg_scsl from jxc_planlb union all select pl_jgzsl from jxc_planpl"), progressBefore);
        QCOMPARE(difference(before, snapshotBooks({"jxc_goods.g_scjj"})), QString());
        QCOMPARE(checkInvariants(), QStringList());
    }

    // The road of one order: audited and listed, scrapped in part (shown in
    // the scrap list), its cancel refused, a scrap above the rest refused,
    // the scrap removed and the audit cancelled: gone from every list, the
    // books and the plan's progress as before its audit.
    void road()
    {
        LedgerSet set;
        // The stock has to exist first: the order below draws 200 of the 500 G1 at cost 5.
        applyHistory({"CJ 2024-03-01 : G1 500x5; G4 10x7"});
        db::execSql("insert into jxc_plan (gl_djh,jg_ddh,jg_rq,jg_jhrq,jg_status,de_sn,u_sn,a_name) "
                    "values ('PL24030110001','R-1','2024-03-01','2024-03-30',1,'100002','100001','admin')");
        // The plan starts part done, with 20 of 150 products and 40 of 300 materials. Starting
        // above zero shows that the cancel takes back just this order's share and does not reset
        // the progress to 0.
        db::execSql("insert into jxc_planlb (gl_djh,g_sn,jg_sl,jg_scsl,jg_cb,jg_zcb,a_name) "
                    "values ('PL24030110001','G4',150,20,10,1500,'admin')");
        db::execSql("insert into jxc_planpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_zsl,pl_jgzsl,ck_sn,a_name) "
                    "values ('PL24030110001','G4','G1',2,5,300,40,'100001','admin')");
        const QString progress = "select jg_scsl from jxc_planlb union all select pl_jgzsl from jxc_planpl";
        const auto books = snapshotBooks({"jxc_goods.g_scjj"});
        const QStringList planBefore = dump(progress);
        const QString n = "JG24031510001";
        addOrder(n, "2024-03-15", "100001", "100002", "100001", {{"G4", 100, 13, 1, "R-1"}},
                 {{"G4", "G1", 200, 5, "100001"}});
        // The audit adds to what was there: 20 + 100 = 120 products and 40 + 200 = 240 materials.
        QCOMPARE(dump(progress), QStringList({"jg_scsl=120", "jg_scsl=240"}));
        const CpjgcxCriteria march = criteria(kMarch);
        // Builds the statement anew on each call, so every check reads the current state of the
        // books. The fields are number, quantity and scrapped quantity, which gives "|100|0"
        // before any scrap.
        auto listed = [&](bool scrapOnly) {
            const SqlText s = CpjgcxLogic::processedLines(march, scrapOnly);
            return rows(s.sql, s.binds, {"gl_djh", "jg_sl", "jg_bfsl"});
        };
        QCOMPARE(listed(false), QStringList{n + "|100|0"});
        QCOMPARE(listed(true), QStringList());

        ScriptedPrompter prompter;
        // Scrap is booked on a line and not on an order, so the line's id is needed. The order has
        // a single line, which makes the lookup by order number unambiguous.
        const qint64 line = value("select id from jxc_scjgdlb where gl_djh=?", {n}).toLongLong();
        QVERIFY(CpjgScrap::scrap(line, 30));
        // The processed quantity stays at 100; the 30 are kept beside it.
        QCOMPARE(listed(true), QStringList{n + "|100|30"});
        prompter.clear();
        QVERIFY(!CpjgcxLogic::cancelAudit(true, n));
        QCOMPARE(prompter.texts(), QStringList{"该单据已经出现报废信息，不能取消审核！"});
        prompter.clear();
        // After 30 of 100 only 70 are left, so 80 must be refused. As 80 is below the full 100, a
        // check against the processed quantity alone would let it through.
        QVERIFY(!CpjgScrap::scrap(line, 80));
        QCOMPARE(prompter.texts(), QStringList{CpjgScrap::kAboveText});
        // Removing the scrap has to come before the second cancel, which would otherwise be
        // refused like the first.
        QVERIFY(CpjgScrap::removeScrap(n, "G4"));
        QCOMPARE(listed(true), QStringList());
        QVERIFY(CpjgcxLogic::cancelAudit(true, n));

        // These lists need only the criteria, so an empty argument list is enough for statement().
        // The drill-down lists would read past its end and are called directly below. As the book
        // held just this one order, each list must be completely empty.
        for (const char *list : {"products", "processedLines", "scrapLines", "materials", "materialDetail",
                                    "production", "departmentProducts", "departmentMaterials", "wageLines",
                                    "wageSummary"}) {
            const SqlText s = statement(list, march, {});
            QVERIFY2(rows(s.sql, s.binds, {"g_sn"}).isEmpty(), list);
        }
        // The arguments are the order's own goods, costs, warehouse and department, so these calls
        // would have found its lines before the cancel. With other values an empty result would
        // prove nothing.
        for (const auto &lower : {CpjgcxLogic::productLines(march, "G4", 13),
                                  CpjgcxLogic::materialLines(march, "G1", 5, "100001"),
                                  CpjgcxLogic::departmentProductLines(march, "100002", "G4"),
                                  CpjgcxLogic::departmentMaterialLines(march, "100002", "G1")})
            QVERIFY(rows(lower.sql, lower.binds, {"gl_djh"}).isEmpty());
        // Stock and plan must both be back at the state saved before the order, with 20 and 40 as
        // progress, although a scrap was booked and removed in between.
        QCOMPARE(difference(books, snapshotBooks({"jxc_goods.g_scjj"})), QString());
        QCOMPARE(dump(progress), planBefore);
        QCOMPARE(checkInvariants(), QStringList());
    }
};

JXC_TEST_CLASS(TestCpjgcxLists)
#include "tst_cpjgcxlists.moc"
