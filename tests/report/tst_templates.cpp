// The shipped templates: every one loads cleanly and declares what it uses;
// each document template printed from a stored document of the fixture
// account set shows its header, every line and its totals in the PDF's text;
// a long document repeats its headers on every page and numbers them; the
// list and label templates show their rows.
#include "testregistry.h"

#include "documentfixture.h"
#include "reporttestutil.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "report/printdata.h"
#include "report/reportexport.h"
#include "report/reportmodel.h"
#include "report/reportrender.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc::report;
using namespace reporttest;

namespace {

// True when one line of the pages holds the tokens ('|'-separated) in order.
bool hasLineWith(const QStringList &pages, const QString &tokens)
{
    // Splitting keeps empty parts, and an empty part matches wherever the search stands, so a
    // stray '|' in the expected tokens weakens nothing else but also tests nothing.
    const QStringList parts = tokens.split(QLatin1Char('|'));
    for (const QString &page : pages)
        for (const QString &line : page.split(QLatin1Char('\n'))) {
            // The search for a token starts where the previous one ended, so tokens cannot
            // overlap. Taking the leftmost hit is enough: if the tokens fit a line in order at
            // all, the leftmost hits fit too. Columns between two tokens may be left out:
            // "10000003|农夫山泉|8.00" skips the specification and unit.
            qsizetype at = 0;
            bool all = true;
            for (const QString &p : parts) {
                // A plain substring search: "2.00" is also found inside "12.00". Expected lines
                // therefore name neighbouring columns as well, so that a number is pinned down by
                // its place.
                const qsizetype i = line.indexOf(p, at);
                if (i < 0) {
                    all = false;
                    break;
                }
                at = i + p.size();
            }
            if (all)
                return true;
        }
    return false;
}

// Lays the report out, writes it as a PDF and reads the text back from that file, one string per
// page, so the tests judge what was really exported. A failed export logs its reason and gives an
// empty list, which the callers notice through their page count or their missing texts.
QStringList renderPdf(const Report &report, const QString &path)
{
    // The layout is made anew on each call and its warnings are not passed on. Tests that care
    // about warnings call prepare() themselves first.
    const PreparedReport prepared = report.prepare();
    QString error;
    if (!exportPdf(prepared, path, &error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return pdfPages(path);
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a "_data" twin runs once per row of that
// table, and its QFETCH names and types must match the addColumn calls. A failed check returns
// from the slot, so later checks of that row do not run.
class TestShippedTemplates : public QObject {
    Q_OBJECT
    QTemporaryDir m_out;

    // A failed load is logged and the report is returned all the same. Most tests then fail on
    // missing texts; documentTemplates tests errorString() to stop at once with the cause.
    static Report loadShipped(const QString &name)
    {
        Report r;
        if (!r.load(shippedTemplateFolder() + QLatin1Char('/') + name + QStringLiteral(".fr3")))
            qWarning("%s", qPrintable(r.errorString()));
        return r;
    }

private Q_SLOTS:
    // Every template a window loads is shipped.
    void everyTemplateTheWindowsLoadIsShipped_data()
    {
        QTest::addColumn<QString>("name");
        // These are base names without ".fr3". The name doubles as the row tag, so a failure names
        // the absent template. A template that a window starts to load has to be added here by
        // hand.
        for (const char *n : {"cgjh", "cgjh2", "cgth", "cgth2", "spxs", "spxs4", "xsth", "xsth4", "kcdbd", "kcdbd2",
                              "kcpdd", "bsby", "bsby2", "scrkd", "scrkd2", "sctkd", "sctkd2", "bmlyd", "bmlyd2",
                              "bmthd", "bmthd2", "cpjgd", "cpjgd2", "plan", "spxx", "goodsprice", "txm", "ghsxx",
                              "khxx", "ckxxb", "ygxxb"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void everyTemplateTheWindowsLoadIsShipped()
    {
        QFETCH(QString, name);
        QVERIFY(QFile::exists(shippedTemplateFolder() + QLatin1Char('/') + name + QStringLiteral(".fr3")));
    }

    // Each shipped file loads without complaint, saves back to the same XML,
    // and declares every variable that its texts use.
    void shippedFilesAreConsistent()
    {
        const QStringList files = QDir(shippedTemplateFolder()).entryList({QStringLiteral("*.fr3")}, QDir::Files);
        // Without this check an unreadable or empty folder would let the loop below run zero times
        // and the test would pass.
        QVERIFY(!files.isEmpty());
        // Captures what stands between a pair of square brackets. As the content may hold no
        // bracket itself, only the innermost pair of a nested expression matches.
        static const QRegularExpression expr(QStringLiteral("\\[([^\\[\\]]+)\\]"));
        // Names the engine fills in without a declaration. The comparison is exact, so "Page#" is
        // exempt but "Page" would have to be declared.
        static const QStringList specials = {QStringLiteral("Page#"), QStringLiteral("TotalPages#"),
                                             QStringLiteral("Line#"), QStringLiteral("Date"), QStringLiteral("COUNT")};
        for (const QString &file : files) {
            Report r;
            QVERIFY2(r.load(shippedTemplateFolder() + QLatin1Char('/') + file), qPrintable(file));
            // A true result from load() is not taken as enough: a message left in errorString()
            // also fails the file.
            QVERIFY2(r.errorString().isEmpty(), qPrintable(file + QStringLiteral(": ") + r.errorString()));
            // The name stored inside the template must equal the file's base name, case included,
            // so copying a template under a new file name means changing its name too.
            QCOMPARE(r.name + QStringLiteral(".fr3"), file);
            QVERIFY2(!r.description.isEmpty(), qPrintable(file));
            // The round trip compares the XML of the first load with the XML of a second load made
            // from it, not with the bytes on disk. Layout differences in the file itself do not
            // matter, while a property that is written but not read back does.
            Report again;
            QVERIFY(again.loadFromXml(r.toXml()));
            QCOMPARE(again.toXml(), r.toXml());

            for (const ReportBand &band : r.page.bands) {
                for (const auto &o : band.objects) {
                    // Stays empty for objects that are neither text nor barcode, so the pattern
                    // finds nothing in them. The casts below rely on kind() having been tested
                    // first.
                    QString text;
                    if (o->kind() == ObjectKind::Text)
                        text = static_cast<const TextObject &>(*o).text;
                    else if (o->kind() == ObjectKind::Barcode)
                        text = static_cast<const BarcodeObject &>(*o).text;
                    for (auto it = expr.globalMatch(text); it.hasNext();) {
                        // What remains after the exemptions is looked up as written, without
                        // trimming. Expressions with a double quote are passed over, so a misspelt
                        // dataset field is not caught here but by the printing tests.
                        const QString e = it.next().captured(1);
                        // COUNT(dataset) counts the rows of a named dataset.
                        if (e.contains(QLatin1Char('"')) || specials.contains(e) || e.startsWith(QLatin1String("COUNT(")))
                            continue;
                        QVERIFY2(r.hasVariable(e), qPrintable(file + QStringLiteral(": [") + e + QStringLiteral("] not declared")));
                    }
                }
            }
        }
    }

    void documentTemplates_data()
    {
        // Name is the template file, djh the stored document, code the argument for printLines and
        // key the one for setPrintVariables. Code and key are separate because they differ for
        // some documents: a purchase receipt has "CJ" and "cgjh", while a production receipt has
        // "SC" for both.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("djh");
        QTest::addColumn<QStringList>("texts");    // must appear
        QTest::addColumn<QStringList>("lines");    // tokens that must share one line, in order
        QTest::addColumn<QStringList>("absent");   // must not appear

        // Shared header texts. QString decodes these literals as UTF-8, so the source must stay in
        // that encoding; fromLatin1 would garble them and is used in this class for ASCII names
        // only.
        const QStringList company = {"华东商贸有限公司", "地址：济南市历下区泉城路1号", "电话：0531-12345678"};
        const QStringList supplier = {"星光食品有限公司", "王经理", "0531-88886666", "济南市槐荫区经十路88号", "门市仓", "张三"};
        const QStringList customer = {"城南超市", "赵老板", "13900001111", "济南市市中区南门街5号", "门市仓", "张三"};

        // The amounts hang together: 10 × 45.50 = 455.00 and 20 × 38.95 = 779.00, which add up to
        // 1,234.00 over 30.00 pieces. The amount paid, 1,000.00, differs from the amount due, so
        // swapping the two fields shows up in figures and in words.
        QTest::newRow("purchase receipt") << "cgjh" << "CJ" << "cgjh" << kCgjh
            << company + supplier + QStringList{"采购入库单", "单　号：CJ24010500001", "入库日期：2024-01-05", "按合同到货",
                                                "审核：李会计", "应付金额：￥1,234.00", "实付金额：￥1,000.00",
                                                "优惠金额：￥0.00", "应付大写：壹仟贰佰叁拾肆元整", "实付大写：壹仟元整",
                                                "第 1 页 / 共 1 页"}
            << QStringList{"1|10000001|金龙鱼食用油|5L*4|箱|10.00|45.50|455.00|整箱",
                           "2|10000002|康师傅红烧牛肉面|24袋|箱|20.00|38.95|779.00", "合|计|30.00|￥1,234.00"}
            << QStringList{};
        // The absent list holds the column titles as well as the values, so an empty price column
        // would fail too. "壹仟" catches both amounts in words of the priced version, since each
        // begins with it.
        QTest::newRow("purchase receipt without cost") << "cgjh2" << "CJ" << "cgjh" << kCgjh
            << company + supplier + QStringList{"采购入库单", "CJ24010500001", "2024-01-05", "按合同到货"}
            << QStringList{"1|10000001|金龙鱼食用油|5L*4|箱|10.00|整箱", "2|10000002|康师傅红烧牛肉面|24袋|箱|20.00", "合|计|30.00"}
            << QStringList{"45.50", "455.00", "1,234.00", "单价", "金额", "壹仟"};
        // Two of the goods at 45.50 give 91.00. "负" is the word for minus in a Chinese amount in
        // words; its absence shows that a return prints as a positive sum.
        QTest::newRow("purchase return") << "cgth" << "CT" << "cgth" << kCgth
            << company + supplier + QStringList{"采购退货单", "CT24010600001", "退货日期：2024-01-06", "包装破损退回",
                                                "退货金额大写：玖拾壹元整", "退款大写：玖拾壹元整"}
            << QStringList{"1|10000001|金龙鱼食用油|5L*4|箱|2.00|45.50|91.00", "合|计|2.00|￥91.00"}
            << QStringList{"负"};
        QTest::newRow("purchase return without cost") << "cgth2" << "CT" << "cgth" << kCgth
            << company + supplier + QStringList{"采购退货单", "CT24010600001"}
            << QStringList{"1|10000001|金龙鱼食用油|5L*4|箱|2.00", "合|计|2.00"}
            << QStringList{"45.50", "91.00", "玖拾壹"};
        // The discount takes part in the line amount: 2 × 89.00 × 1 = 178.00 and 8 × 30.00 × 0.925
        // = 222.00. The gift adds a piece but no money, hence 11.00 pieces for 400.00. Of that
        // 300.00 is received, so the debt grows from 150.00 to 250.00.
        QTest::newRow("sale") << "spxs" << "XS" << "spxs" << kSpxs
            << company + customer + QStringList{"商品销售单", "XS24010700001", "销售日期：2024-01-07", "送货上门",
                                                "应收金额：￥400.00", "实收金额：￥300.00", "应收大写：肆佰元整",
                                                "实收大写：叁佰元整", "上次欠款：￥150.00", "累计欠款：￥250.00"}
            << QStringList{"10000001|金龙鱼食用油|5L*4|箱|2.00|89.00|1|178.00", "10000003|农夫山泉|8.00|30.00|0.925|222.00",
                           "10000002|康师傅红烧牛肉面(赠品)|1.00|0.00|1|0.00", "合|计|11.00|￥400.00"}
            << QStringList{};
        // "欠款" is absent too: this style must hide the customer's debt along with the prices.
        QTest::newRow("sale without sale prices") << "spxs4" << "XS" << "spxs" << kSpxs
            << company + customer + QStringList{"商品销售单", "XS24010700001", "送货上门"}
            << QStringList{"10000001|金龙鱼食用油|5L*4|箱|2.00", "10000003|农夫山泉|8.00", "康师傅红烧牛肉面(赠品)|1.00", "合|计|11.00"}
            << QStringList{"89.00", "178.00", "400.00", "肆佰", "欠款"};
        // The debt reads 150.00 both before and after, so this return of 89.00 must not change it
        // on paper.
        QTest::newRow("customer return") << "xsth" << "XT" << "xsth" << kXsth
            << company + customer + QStringList{"顾客退货单", "XT24010800001", "退货日期：2024-01-08", "临期退货",
                                                "退货金额大写：捌拾玖元整", "上次欠款：￥150.00", "累计欠款：￥150.00"}
            << QStringList{"10000001|金龙鱼食用油|1.00|89.00|1|89.00", "合|计|1.00|￥89.00"}
            << QStringList{"负"};
        QTest::newRow("customer return without sale prices") << "xsth4" << "XT" << "xsth" << kXsth
            << company + customer + QStringList{"顾客退货单", "XT24010800001"}
            << QStringList{"10000001|金龙鱼食用油|5L*4|箱|1.00", "合|计|1.00"}
            << QStringList{"89.00", "捌拾玖"};
        // Valued at cost: 5 × 45.50 + 10 × 20.00 = 427.50. The absent words stand for 745, the
        // value at sale prices that belongs to the next row.
        QTest::newRow("transfer") << "kcdbd" << "DB" << "kcdb" << kKcdb
            << QStringList{"库存调拨单", "DB24010900001", "调拨日期：2024-01-09", "调出仓库：主仓库", "调入仓库：门市仓",
                           "经办人：张三", "门市补货"}
            << QStringList{"10000001|金龙鱼食用油|5.00|45.50|227.50", "10000003|农夫山泉|10.00|20.00|200.00", "合|计|15.00|￥427.50"}
            << QStringList{"柒佰肆拾伍", "华东商贸有限公司"};
        // A second stored transfer with the same goods and quantities, valued at sale prices: 5 ×
        // 89.00 + 10 × 30.00 = 745.00. The cost 45.50 must not show through.
        QTest::newRow("transfer at sale prices") << "kcdbd2" << "DB" << "kcdb" << kKcdb2
            << QStringList{"库存调拨单", "DB24010900002", "调出仓库：主仓库", "调入仓库：门市仓", "柒佰肆拾伍元整"}
            << QStringList{"10000001|金龙鱼食用油|5.00|89.00|445.00", "10000003|农夫山泉|10.00|30.00|300.00", "合|计|15.00|￥745.00"}
            << QStringList{"45.50"};
        // Difference is counted minus booked: 9 - 10 = -1 gives -45.50, and 6 - 5 = 1 gives 38.95.
        // The quantities cancel to 0.00 while the value stays at -6.55, and the minus sign stands
        // before the currency sign.
        QTest::newRow("stock count") << "kcpdd" << "PD" << "kcpd" << kKcpd
            << QStringList{"库存盘点单", "PD24011000001", "盘点仓库：门市仓", "盘点日期：2024-01-10", "月末盘点", "账面数量", "盘点数量"}
            << QStringList{"10000001|金龙鱼食用油|10.00|9.00|-1.00|45.50|-45.50", "10000002|康师傅红烧牛肉面|5.00|6.00|1.00|38.95|38.95",
                           "合|计|15.00|15.00|0.00|-￥6.55"}
            << QStringList{};
        // This row and the next print through one template. The heading has to follow the kind of
        // document, so each row lists the other's heading as absent.
        QTest::newRow("loss") << "bsby" << "BS" << "spbs" << kBs
            << QStringList{"商品报损单", "BS24011100001", "2024-01-11", "仓　库：门市仓", "经办人：张三", "制单人：管理员", "运输破损"}
            << QStringList{"10000001|金龙鱼食用油|1.00|45.50|45.50|外箱破损", "合|计|1.00|￥45.50"}
            << QStringList{"商品报溢单"};
        QTest::newRow("overflow") << "bsby" << "BY" << "spby" << kBy
            << QStringList{"商品报溢单", "BY24011100001", "盘点多出"}
            << QStringList{"10000003|农夫山泉|3.00|20.00|60.00|库角发现", "合|计|3.00|￥60.00"}
            << QStringList{"商品报损单"};
        QTest::newRow("loss without cost") << "bsby2" << "BS" << "spbs" << kBs
            << QStringList{"商品报损单", "BS24011100001", "运输破损"}
            << QStringList{"10000001|金龙鱼食用油|5L*4|箱|1.00|外箱破损", "合|计|1.00"}
            << QStringList{"45.50"};
        QTest::newRow("production receipt") << "scrkd" << "SC" << "SC" << kSc
            << QStringList{"生产入库单", "SC24011200001", "2024-01-12", "仓　库：主仓库", "部　门：生产部", "经办人：张三", "一号线"}
            << QStringList{"10000001|金龙鱼食用油|50.00|40.00|2,000.00", "合|计|50.00|￥2,000.00"}
            << QStringList{};
        QTest::newRow("production receipt without prices") << "scrkd2" << "SC" << "SC" << kSc
            << QStringList{"生产入库单", "SC24011200001", "部　门：生产部"}
            << QStringList{"10000001|金龙鱼食用油|5L*4|箱|50.00", "合|计|50.00"}
            << QStringList{"40.00", "2,000.00"};
        // Code and key are those of the production receipt; only the document number differs. The
        // heading must therefore come from the stored document.
        QTest::newRow("rework return") << "sctkd" << "SC" << "SC" << kSt
            << QStringList{"次品返工单", "ST24011200001", "封口不严", "部　门：生产部"}
            << QStringList{"10000001|金龙鱼食用油|2.00|40.00|80.00", "合|计|2.00|￥80.00"}
            << QStringList{};
        QTest::newRow("rework return without prices") << "sctkd2" << "SC" << "SC" << kSt
            << QStringList{"次品返工单", "ST24011200001"}
            << QStringList{"10000001|金龙鱼食用油|5L*4|箱|2.00", "合|计|2.00"}
            << QStringList{"40.00", "80.00"};
        QTest::newRow("requisition") << "bmlyd" << "LY" << "LY" << kLy
            << QStringList{"部门领用单", "LY24011300001", "2024-01-13", "部　门：生产部", "包装用料"}
            << QStringList{"20000001|包装纸箱|60*40|个|100.00|3.00|300.00", "合|计|100.00|￥300.00"}
            << QStringList{};
        // Absent texts are looked for as substrings of the whole page, so "3.00" would also be hit
        // by a value such as 13.00. New figures in this stored document must avoid such endings.
        QTest::newRow("requisition without prices") << "bmlyd2" << "LY" << "LY" << kLy
            << QStringList{"部门领用单", "LY24011300001"}
            << QStringList{"20000001|包装纸箱|60*40|个|100.00", "合|计|100.00"}
            << QStringList{"3.00", "300.00"};
        QTest::newRow("department return") << "bmthd" << "LY" << "LY" << kLt
            << QStringList{"部门退回单", "LT24011300001", "余料退回"}
            << QStringList{"20000001|包装纸箱|10.00|3.00|30.00", "合|计|10.00|￥30.00"}
            << QStringList{};
        QTest::newRow("department return without prices") << "bmthd2" << "LY" << "LY" << kLt
            << QStringList{"部门退回单", "LT24011300001"}
            << QStringList{"20000001|包装纸箱|60*40|个|10.00", "合|计|10.00"}
            << QStringList{"30.00"};
        // Material figures follow from the 20.00 products: 1.00 each gives 20.00 boxes at 3.00 =
        // 60.00, and 0.50 each gives 10.00 rolls at 5.00 = 50.00. Together they are the cost of
        // 110.00 shown on the product line and in the total.
        QTest::newRow("processing order") << "cpjgd" << "JG" << "JG" << kJg
            << QStringList{"产品加工单", "JG24011400001", "生产日期：2024-01-14", "仓　库：主仓库", "部　门：生产部",
                           "合计数量：27.00", "报废数量：1.00", "总成本：￥110.00"}
            << QStringList{"产品：10000001|金龙鱼食用油|数量：20.00|报废：1.00|成本：110.00",
                           "20000001|包装纸箱|60*40|个|1.00|20.00|3.00|60.00|主仓库",
                           "20000002|封箱胶带|48mm|卷|0.50|10.00|5.00|50.00|主仓库"}
            << QStringList{"康师傅红烧牛肉面"};
        // "110" is given without decimals so that the total is caught in whatever format it
        // prints, and "成本" rules out the label itself.
        QTest::newRow("processing order without cost") << "cpjgd2" << "JG" << "JG" << kJg
            << QStringList{"产品加工单", "JG24011400001", "合计数量：27.00", "报废数量：1.00"}
            << QStringList{"产品：10000001|金龙鱼食用油|数量：20.00|报废：1.00", "20000001|包装纸箱|60*40|个|1.00|20.00|主仓库"}
            << QStringList{"110", "60.00", "成本"};
        // For 100.00 planned pieces, 1.00 box each at 3.00 gives the cost of 300.00. The 40.00
        // already processed is printed but does not lower that cost.
        QTest::newRow("production plan") << "plan" << "PL" << "plan" << kPlan
            << QStringList{"生产计划单", "PL24011500001", "计划日期：2024-01-15", "交货日期：2024-01-31", "经办人：张三",
                           "计划总数量：100.00", "计划总成本：￥300.00"}
            << QStringList{"产品：10000003|农夫山泉|计划数量：100.00|已加工：40.00|成本：300.00",
                           "20000001|包装纸箱|60*40|个|1.00|100.00|3.00|300.00|主仓库"}
            << QStringList{};
    }
    void documentTemplates()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, djh);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);

        // Built before anything reads the database or the login context, and kept to the end of
        // the slot. Each row gets a fixture of its own.
        DocumentFixture fixture;
        Report report = loadShipped(name);
        QVERIFY2(report.errorString().isEmpty(), qPrintable(report.errorString()));
        // Lines and variables both have to be in place before prepare(), which lays out the pages
        // from them.
        report.setDataset(kDocumentDataset, printLines(djh, code));
        setPrintVariables(report, djh, key);
        const PreparedReport prepared = report.prepare();
        QVERIFY2(prepared.warnings.isEmpty(), qPrintable(prepared.warnings.join(QLatin1Char('\n'))));

        // The document number belongs in the file name because "bsby" is printed for two
        // documents; the name alone would give both the same file.
        const QString pdf = m_out.filePath(name + QLatin1Char('_') + djh + QStringLiteral(".pdf"));
        const QStringList pages = renderPdf(report, pdf);
        // Catches a failed export (0 pages) as well as a short document that spills over to a
        // second page.
        QCOMPARE(pages.size(), 1);
        // Spaces (full-width ones included) do not count.
        const QString all = squeezed(pages.join(QLatin1Char('\n')));
        for (const QString &t : texts)
            QVERIFY2(all.contains(squeezed(t)), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(t, pages.join(QLatin1Char('\n')))));
        // Searched in the pages as read, because a row of the table can only be recognised while
        // the line breaks are still there. Headings like "合计" are given as two tokens to allow for
        // the space between the characters.
        for (const QString &l : lines)
            QVERIFY2(hasLineWith(pages, l), qPrintable(QStringLiteral("no line with %1 in:\n%2").arg(l, pages.join(QLatin1Char('\n')))));
        // These texts are not squeezed themselves, so they must be written without spaces: one
        // with a space could not be found in squeezed text and the check would pass unnoticed.
        for (const QString &a : absent)
            QVERIFY2(!all.contains(a), qPrintable(QStringLiteral("\"%1\" must not print:\n%2").arg(a, pages.join(QLatin1Char('\n')))));
    }

    // A purchase return prints its checker once audited; an unaudited one
    // leaves the line empty.
    // An audited return prints its checker after "审核："; a pending one
    // leaves it empty.
    void returnsPrintTheirChecker_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("audited");
        QTest::newRow("purchase return, audited") << "cgth" << "cgth" << true;
        QTest::newRow("purchase return without cost, audited") << "cgth2" << "cgth" << true;
        // The pending rows change nothing in the database, so they depend on the fixture storing
        // its returns unaudited.
        QTest::newRow("purchase return, pending") << "cgth" << "cgth" << false;
        QTest::newRow("customer return, audited") << "xsth" << "xsth" << true;
        QTest::newRow("customer return, second style, audited") << "xsth4" << "xsth" << true;
        QTest::newRow("customer return, pending") << "xsth" << "xsth" << false;
    }
    void returnsPrintTheirChecker()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(bool, audited);
        DocumentFixture fixture;
        const bool purchase = key == QLatin1String("cgth");
        const QString djh = purchase ? kCgth : kXsth;
        // Runs after the fixture exists and before the lines and variables are fetched; later it
        // would not reach the print. The table name is put in as text because SQL cannot bind an
        // identifier, while the document number is bound.
        if (audited)
            jxc::db::run(QStringLiteral("update %1 set th_status=1,th_checker='李会计',th_chkrq='2024-01-06' "
                                       "where gl_djh=?")
                             .arg(purchase ? QStringLiteral("jxc_thd") : QStringLiteral("jxc_xsthd")),
                        {djh});
        Report report = loadShipped(name);
        report.setDataset(kDocumentDataset, printLines(djh, purchase ? QStringLiteral("CT") : QStringLiteral("XT")));
        setPrintVariables(report, djh, key);
        // The audited and the pending row of one template write to the same path. That works
        // because a row reads its file back before the next row starts.
        const QStringList pages = renderPdf(report, m_out.filePath(name + QStringLiteral("_checker.pdf")));
        QCOMPARE(pages.size(), 1);
        const QString all = squeezed(pages.join(QLatin1Char('\n')));
        QVERIFY2(all.contains(squeezed(QStringLiteral("审核："))), qPrintable(pages.join(QLatin1Char('\n'))));
        // One comparison covers both directions: the name has to be there when audited and missing
        // when not. It is sought on the whole page, so a fixture return that carried this name in
        // another field would fail the pending rows.
        QCOMPARE(all.contains(QStringLiteral("李会计")), audited);
    }

    // Every document template, printed with a 36-character company, partner
    // and goods name, long addresses, nine-digit amounts and six-digit
    // quantities, shows every text whole inside its box: the layout may
    // shrink or wrap a text but never lets one run past its box, and the
    // drawn page agrees. The writer's name follows "制单".
    void documentTemplatesFitLongNamesAndLargeAmounts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("djh");
        // One row per template, since the template name is the row tag. The two styles of "bsby"
        // take one document kind each here: the loss goes with "bsby" and the overflow with
        // "bsby2".
        const struct {
            const char *name, *code, *key;
            const QString &djh;
        } rows[] = {
            {"cgjh", "CJ", "cgjh", kCgjh},   {"cgjh2", "CJ", "cgjh", kCgjh},  {"cgth", "CT", "cgth", kCgth},
            {"cgth2", "CT", "cgth", kCgth},  {"spxs", "XS", "spxs", kSpxs},   {"spxs4", "XS", "spxs", kSpxs},
            {"xsth", "XT", "xsth", kXsth},   {"xsth4", "XT", "xsth", kXsth},  {"kcdbd", "DB", "kcdb", kKcdb},
            {"kcdbd2", "DB", "kcdb", kKcdb2}, {"kcpdd", "PD", "kcpd", kKcpd}, {"bsby", "BS", "spbs", kBs},
            {"bsby2", "BY", "spby", kBy},    {"scrkd", "SC", "SC", kSc},      {"scrkd2", "SC", "SC", kSc},
            {"sctkd", "SC", "SC", kSt},      {"sctkd2", "SC", "SC", kSt},     {"bmlyd", "LY", "LY", kLy},
            {"bmlyd2", "LY", "LY", kLy},     {"bmthd", "LY", "LY", kLt},      {"bmthd2", "LY", "LY", kLt},
            {"cpjgd", "JG", "JG", kJg},      {"cpjgd2", "JG", "JG", kJg},     {"plan", "PL", "plan", kPlan},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromLatin1(r.code)
                                  << QString::fromLatin1(r.key) << r.djh;
    }
    void documentTemplatesFitLongNamesAndLargeAmounts()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, djh);

        DocumentFixture fixture;
        const QString longName = QStringLiteral("山东省济南市槐荫区星光食品饮料进出口贸易集团股份有限公司济南市第一分公司");
        // Guards the length against a later edit of the literal, as a shorter name would quietly
        // make the test easier.
        QCOMPARE(longName.size(), 36);
        const QString longAddress =
            QStringLiteral("山东省济南市槐荫区经十路88号星光工业园区三号仓库东门南侧第二排102室");
        // A reference to the shared context, not a copy, so the assignments below take effect for
        // the whole program. They come after the fixture and before the print variables are set.
        jxc::LoginContext &c = jxc::ctx();
        c.gCompanyName = longName;
        c.gCompanyAddress = longAddress;
        c.gCompanyTele = QStringLiteral("0531-12345678-8001");
        // There is no where clause here or in the updates that follow: whichever partner, goods,
        // user or warehouse the document of this row refers to has the long text.
        jxc::db::run(QStringLiteral("update jxc_ghsxx set ghs_name=?,ghs_address=?,ghs_lxr=?"),
                     {longName, longAddress, QStringLiteral("欧阳经理")});
        jxc::db::run(QStringLiteral("update jxc_khxx set kh_name=?,kh_address=?,kh_lxr=?"),
                     {longName, longAddress, QStringLiteral("欧阳老板")});
        // The old name is kept behind the prefix, so goods remain distinct: the 6 characters of
        // 金龙鱼食用油 become 21. Joining with || leaves a null specification null.
        jxc::db::run(QStringLiteral("update jxc_goods set g_name=?||g_name,gg_name=gg_name||'*12袋/件'"),
                     {QStringLiteral("特级压榨一级花生油家庭装礼盒版")});
        jxc::db::run(QStringLiteral("update jxc_user set u_name='欧阳采购员'"));
        jxc::db::run(QStringLiteral("update jxc_ckxx set ck_name='济南市历下区第一中心仓库'"));
        // Nine-digit amounts, seven-digit prices, six-digit quantities in
        // every document's header and lines.
        for (const char *table : {"jxc_jhd", "jxc_jhsp", "jxc_thd", "jxc_thsp", "jxc_lsxsd", "jxc_lsxssp", "jxc_xsthd",
                                  "jxc_xsthsp", "jxc_dbsp", "jxc_kcpdsp", "jxc_bssp", "jxc_bysp", "jxc_scrksp",
                                  "jxc_bmlysp", "jxc_scjgdlb", "jxc_scjgdpl", "jxc_planlb", "jxc_planpl"}) {
            const QString t = QString::fromLatin1(table);
            // Columns are picked by the ending of their names, so a new amount column with a known
            // ending is covered without a change here. A column that matches no ending keeps its
            // stored value.
            for (const jxc::db::ColumnInfo &col : jxc::db::tableColumns(jxc::db::conn(), t)) {
                const QString &n = col.name;
                QString value;
                // The underscore is part of each ending, which keeps the groups apart: a name
                // ending in "_zcb" does not also end in "_cb". pl_sl is left out of the quantities
                // and keeps its stored value.
                if (n.endsWith(QLatin1String("_zje")) || n.endsWith(QLatin1String("_zcb")) ||
                    n.endsWith(QLatin1String("_yfje")) || n.endsWith(QLatin1String("_sfje")))
                    value = QStringLiteral("123456789.94");
                else if (n.endsWith(QLatin1String("_dj")) || n.endsWith(QLatin1String("_cb")) ||
                         n.endsWith(QLatin1String("_sj")))
                    value = QStringLiteral("1234567.89");
                else if (n.endsWith(QLatin1String("_sl")) && n != QLatin1String("pl_sl"))
                    value = QStringLiteral("123456.78");
                // Every row of the table gets the same value, and the amounts no longer equal
                // quantity times price. That is harmless for a test of widths, but sums cannot be
                // checked on this data.
                if (!value.isEmpty())
                    jxc::db::run(QStringLiteral("update %1 set %2=%3").arg(t, n, value));
            }
        }

        Report report = loadShipped(name);
        report.setDataset(kDocumentDataset, printLines(djh, code));
        setPrintVariables(report, djh, key);
        const PreparedReport prepared = report.prepare();
        QVERIFY2(prepared.warnings.isEmpty(), qPrintable(prepared.warnings.join(QLatin1Char('\n'))));
        // The layout reports on itself first; the loop below then draws the pages and asks the
        // renderer independently.
        const QStringList cut = prepared.fitReport(true);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        QStringList texts;
        // Texts are collected from the prepared pages, not from a PDF, so this test writes no
        // file.
        for (int p = 0; p < prepared.pageCount(); ++p) {
            texts += prepared.pageTexts(p);
            QList<int> overflowing;
            // Only the list of overflowing items matters and the image is dropped. The list holds
            // indexes into the items of this same page, which the next loop turns into their texts
            // for the failure message.
            renderPageImage(prepared.pages.at(p), 300, &overflowing);
            QStringList drawnPast;
            for (int i : std::as_const(overflowing))
                drawnPast.append(prepared.pages.at(p).items.at(i).text);
            QVERIFY2(drawnPast.isEmpty(), qPrintable(drawnPast.join(QLatin1Char('\n'))));
        }
        const QString all = texts.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("特级压榨一级花生油家庭装礼盒版")), qPrintable(all));
        // Limited to the purchase and sale documents. The stock transfer, for one, prints no
        // company name, as its row in documentTemplates_data demands.
        if (key == QLatin1String("cgjh") || key == QLatin1String("cgth") || key == QLatin1String("spxs") ||
            key == QLatin1String("xsth"))
            QVERIFY2(all.contains(longName) && all.contains(longAddress), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("制单：管理员")) || all.contains(QStringLiteral("制单人：管理员")), qPrintable(all));
        // A price template shows the amounts whole, with their thousands.
        if (!name.endsWith(QLatin1Char('2')) && !name.endsWith(QLatin1Char('4')) && name != QLatin1String("kcpdd"))
            QVERIFY2(all.contains(QStringLiteral("123,456,789.94")), qPrintable(all));
    }

    // Prices and amounts follow the amount decimals of the parameters,
    // quantities those of quantities.
    void documentTemplatesFollowTheDecimalParameters()
    {
        DocumentFixture fixture;
        // With 3 amount decimals and 0 quantity decimals, 45.50 prints as 45.500 and 10.00 as 10.
        // The parameters are set after the fixture is built and before any line or variable is
        // formatted.
        jxc::ctx().setXsws(3);
        jxc::ctx().setCbjs(0);
        Report report = loadShipped(QStringLiteral("cgjh"));
        report.setDataset(kDocumentDataset, printLines(kCgjh, QStringLiteral("CJ")));
        setPrintVariables(report, kCgjh, QStringLiteral("cgjh"));
        const QStringList pages = renderPdf(report, m_out.filePath(QStringLiteral("decimals.pdf")));
        QVERIFY2(hasLineWith(pages, QStringLiteral("1|10000001|金龙鱼食用油|5L*4|箱|10|45.500|455.000|整箱")),
                 qPrintable(pages.join(QLatin1Char('\n'))));
        QVERIFY2(hasLineWith(pages, QStringLiteral("合|计|30|￥1,234.000")), qPrintable(pages.join(QLatin1Char('\n'))));
        QVERIFY2(squeezed(pages.join(QLatin1Char('\n'))).contains(QStringLiteral("应付金额：￥1,234.000")),
                 qPrintable(pages.join(QLatin1Char('\n'))));
    }

    void longDocumentRepeatsHeadersAndNumbersPages()
    {
        DocumentFixture fixture;
        const QString djh = QStringLiteral("CJ24020100001");
        // The expected totals below are tied to this number: 1 + 2 + … + 120 = 120 × 121 / 2 =
        // 7260 pieces, and 72,600.00 is ten times that. Changing the count means changing both
        // totals.
        const int lineCount = 120;
        DocumentFixture::addLongPurchase(djh, lineCount);
        Report report = loadShipped(QStringLiteral("cgjh"));
        report.setDataset(kDocumentDataset, printLines(djh, QStringLiteral("CJ")));
        setPrintVariables(report, djh, QStringLiteral("cgjh"));
        const QStringList pages = renderPdf(report, m_out.filePath(QStringLiteral("long.pdf")));
        const int n = int(pages.size());
        // At least three pages are needed so that one is neither first nor last; a header missing
        // only on middle pages would otherwise go unseen. A failed export stops here as well.
        QVERIFY2(n >= 3, qPrintable(QString::number(n)));
        QMap<int, int> seen;
        // Reads the running number from each line's remark. The page number "第 1 页" ends in
        // another character and is not mistaken for a line.
        static const QRegularExpression lineNote(QStringLiteral("第(\\d+)行"));
        for (int i = 0; i < n; ++i) {
            const QString &page = pages.at(i);
            for (const char *t : {"华东商贸有限公司", "采购入库单", "单号：CJ24020100001", "星光食品有限公司", "入库日期：2024-02-01"})
                QVERIFY2(squeezed(page).contains(QString::fromUtf8(t)), qPrintable(QStringLiteral("page %1 lacks %2").arg(i + 1).arg(QString::fromUtf8(t))));
            QVERIFY2(hasLineWith({page}, QStringLiteral("序号|商品编号|商品名称|规格型号|单位|数量|单价|金额|备注")),
                     qPrintable(QStringLiteral("page %1 lacks the column titles").arg(i + 1)));
            // The page total is the same on the first page as on the last, so it has to be known
            // once the whole document is laid out.
            QVERIFY2(squeezed(page).contains(QStringLiteral("第%1页/共%2页").arg(i + 1).arg(n)), qPrintable(page));
            for (auto it = lineNote.globalMatch(page); it.hasNext();)
                ++seen[it.next().captured(1).toInt()];
            const bool totals = hasLineWith({page}, QStringLiteral("合|计|7260.00|￥72,600.00"));
            // Works both ways: the totals must be on the last page and must not be on an earlier
            // one.
            QCOMPARE(totals, i == n - 1);
        }
        QCOMPARE(seen.size(), lineCount);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("line %1 printed %2 times").arg(it.key()).arg(it.value())));
        QCOMPARE(seen.firstKey(), 1);
        QCOMPARE(seen.lastKey(), lineCount);
    }

    void listTemplates_data()
    {
        // The dataset name must be the one the template refers to, and the query must deliver the
        // field names it uses. The first entry of texts has to be the heading, because
        // listTemplates expects the page to start with it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("lines");
        // The inner join drops goods whose class number has no match. The first expected line is
        // the row of column titles, which also fixes the order of the columns.
        QTest::newRow("goods") << "spxx" << "frxDB_Goods"
            << "select a.*,b.gc_name from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and a.g_jy=0 and "
               "a.g_sn<>'00000000' order by a.g_sn"
            << QStringList{"商品信息表", "商品类别：默认类别"}
            << QStringList{"商品编号|商品名称|商品类别|单位|规格型号|产地", "10000001|金龙鱼食用油|默认类别|箱|5L*4|山东",
                           "20000002|封箱胶带|默认类别|卷|48mm|山东"};
        QTest::newRow("suppliers") << "ghsxx" << "ghsxx" << "select * from jxc_ghsxx order by id"
            << QStringList{"供货商信息表"}
            << QStringList{"100001|普通供货商", "100002|星光食品有限公司|王经理|0531-88886666|批发商|济南|1,234.00|济南市槐荫区经十路88号|月结"};
        // The customer type's name is delivered as "ktname", so the alias has to stay in step with
        // the field used by the template.
        QTest::newRow("customers") << "khxx" << "khxx"
            << "select a.*,b.kt_name as ktname from jxc_khxx a,jxc_khtype b where a.kt_sn=b.kt_sn order by a.id"
            << QStringList{"客户信息表"}
            << QStringList{"100002|城南超市|赵老板|13900001111|一级|济南|150.00|济南市市中区南门街5号|老客户"};
        QTest::newRow("warehouses") << "ckxxb" << "ckxxb" << "select * from jxc_ckxx order by id"
            << QStringList{"仓库信息表"}
            << QStringList{"100001|主仓库", "100002|门市仓|刘仓管|0531-55550000|泉城路1号后院"};
        QTest::newRow("staff") << "ygxxb" << "ygxxb" << "select * from jxc_user order by id"
            << QStringList{"员工信息表", "提成比例(%)"}
            << QStringList{"默认员工", "张三|采购员|2.50|13800002222|济南市"};
    }
    void listTemplates()
    {
        QFETCH(QString, name);
        QFETCH(QString, dataset);
        QFETCH(QString, sql);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, lines);
        DocumentFixture fixture;
        Report report = loadShipped(name);
        report.setDataset(dataset, ReportDataset::fromSql(sql));
        // The goods list alone takes the chosen class from a variable; its heading block shows it
        // as "商品类别：默认类别".
        if (name == QLatin1String("spxx"))
            report.setVariable(QStringLiteral("goodsclass"), QStringLiteral("默认类别"));
        const PreparedReport prepared = report.prepare();
        QVERIFY2(prepared.warnings.isEmpty(), qPrintable(prepared.warnings.join(QLatin1Char('\n'))));
        const QStringList pages = renderPdf(report, m_out.filePath(name + QStringLiteral(".pdf")));
        const QString all = squeezed(pages.join(QLatin1Char('\n')));
        // Here the expected texts are compared unsqueezed with the squeezed page, so they must
        // contain no spaces. value(0) gives an empty string when there is no page, which makes
        // this check fail instead of crashing.
        QVERIFY2(squeezed(pages.value(0)).startsWith(texts.first()), qPrintable(pages.value(0)));  // heading first
        QVERIFY(all.contains(QStringLiteral("第1页/共1页")));
        for (const QString &t : texts)
            QVERIFY2(all.contains(t), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(t, all)));
        for (const QString &l : lines)
            QVERIFY2(hasLineWith(pages, l), qPrintable(QStringLiteral("no line with %1 in:\n%2").arg(l, all)));
    }

    void priceLabels()
    {
        DocumentFixture fixture;
        Report report = loadShipped(QStringLiteral("goodsprice"));
        // The company's short name is bound as a constant column, so each label finds it in its
        // own row like any other field.
        report.setDataset(kDocumentDataset,
                          ReportDataset::fromSql(QStringLiteral("select a.*,b.gc_name,? as company from jxc_goods a,"
                                                                "jxc_goodsclass b where a.gc_sn=b.gc_sn and "
                                                                "g_sn<>'00000000' order by a.g_sn"),
                                                 {jxc::ctx().gCompanyJc}));
        const QStringList pages = renderPdf(report, m_out.filePath(QStringLiteral("goodsprice.pdf")));
        const QString all = pages.join(QLatin1Char('\n'));
        // One label per goods row: the query gives 5 goods once '00000000' is left out, so adding
        // goods to the fixture changes both counts. The second count also fails if a label loses
        // the company name.
        QCOMPARE(all.count(QStringLiteral("标价签")), 5);
        QCOMPARE(all.count(QStringLiteral("华东商贸")), 5);
        for (const char *t : {"品名：金龙鱼食用油", "货号：10000001", "规格：5L*4", "单位：箱", "产地：山东", "￥89.00",
                              "品名：农夫山泉", "￥30.00", "等级："})
            QVERIFY2(all.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + QLatin1Char('\n') + all));
    }

    void barcodeLabels()
    {
        DocumentFixture fixture;
        Report report = loadShipped(QStringLiteral("txm"));
        // Joining on the barcode repeats the goods data for each matching barcode row, so goods
        // with several rows get several labels.
        report.setDataset(kDocumentDataset,
                          ReportDataset::fromSql(QStringLiteral("select a.*,b.g_name,b.dw_name,b.color_name,b.g_sj from "
                                                                "jxc_txm a,jxc_goods b where a.tm_code=b.g_sptm "
                                                                "order by a.id")));
        const PreparedReport prepared = report.prepare();
        QVERIFY2(prepared.warnings.isEmpty(), qPrintable(prepared.warnings.join(QLatin1Char('\n'))));
        int bars = 0;
        // Looks at the first page only, so the count of 4 also demands that all the labels fit on
        // it.
        for (const PreparedItem &it : prepared.pages.first().items)
            if (it.kind == ObjectKind::Barcode) {
                ++bars;
                // Counting bars is not enough, since an item can be placed on the page although
                // its text could not be encoded.
                QVERIFY(it.barcodeOk);
            }
        QCOMPARE(bars, 4);
        const QStringList pages = renderPdf(report, m_out.filePath(QStringLiteral("txm.pdf")));
        const QString all = pages.join(QLatin1Char('\n'));
        // Three labels for one code and one for the other make up the 4 bars. The exact counts
        // show that the digits are printed once per label, and the price count ties 89.00 to the
        // same three.
        QCOMPARE(all.count(QStringLiteral("6901234567892")), 3);
        QCOMPARE(all.count(QStringLiteral("6921168509256")), 1);
        QCOMPARE(all.count(QStringLiteral("￥89.00")), 3);
        QVERIFY(all.contains(QStringLiteral("农夫山泉")));
    }
};

// The .moc file is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same unit.
JXC_TEST_CLASS(TestShippedTemplates)
#include "tst_templates.moc"
