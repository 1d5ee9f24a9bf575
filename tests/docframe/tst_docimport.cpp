// Workbook imports into documents: the purchase receipt's and the sale's
// row tests and commit, the count's, the claim of the window's number, the
// shipped templates, and the import dialog's steps and keys.
#include "testregistry.h"

#include "fixture.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/books/ledger.h"
#include "core/base/params.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "docframe/docimport.h"
#include "docframe/docimportdialog.h"
#include "docframe/docwindow.h"
#include "sheet/sheetwriter.h"
#include "ui/datagrid.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;

namespace {

// Starts from an empty context, so a second login within a test keeps nothing of the first
// operator. It needs an open account set, because loadParameters reads the parameters from the
// database. The name given here is the a_name that imported lines are stored under.
void login(const QString &name = QStringLiteral("admin"))
{
    ctx().reset();
    ctx().gAdminName = name;
    ctx().gAdminSn = QStringLiteral("100001");
    ctx().gRoleSn = QStringLiteral("100001");
    loadParameters();
    ctx().gShowCostPrice = true;
    ctx().gShowSalePrice = true;
}

// Gives the goods and stock that the expected texts of the tests rest on, so a changed price or
// stock here changes results further down. The third text of each entry fills g_pjjj, g_jj and
// g_sj alike.
void seed()
{
    // G'3 carries an apostrophe, so a statement that pasted the code in unescaped would break on
    // it. 00000000 does exist as goods, yet the document imports must answer that it does not.
    const char *goods[][3] = {{"G1", "金龙鱼食用油", "10"}, {"G2", "康师傅方便面", "20"}, {"G'3", "引号商品", "3"},
                              {"G4", "四号", "4"},          {"G5", "五号", "5"},          {"G6", "六号", "6"},
                              {"G7", "七号", "7"},          {"G8", "八号", "8"},          {"G9", "九号", "9"},
                              {"00000000", "差额", "0"}};
    for (const auto &g : goods)
        db::execSql("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gc_sn,g_jy,g_kc,g_pjjj,g_jj,g_sj) values "
                    "(?,?,'','个','1000',0,0,?,?,?)",
                    {QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromLatin1(g[2]),
                     QString::fromLatin1(g[2]), QString::fromLatin1(g[2])});
    // Stock of the main warehouse: G1 5 at 1.333, G2 2 at 20; G4 none.
    db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G1','100001',5,1.333)");
    db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G2','100001',2,20)");
    // One piece of G5 at 5: counting it as zero must later give a difference of -5.
    db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G5','100001',1,5)");
}

// A workbook of a caption row and `rows` (number-looking cells as numbers).
QString workbook(const QString &folder, const QString &name, const QList<QStringList> &rows, bool sales = false)
{
    const QString path = folder + QLatin1Char('/') + name;
    sheet::SheetWriter w(path);
    w.writeText(0, 0, QStringLiteral("标题"));
    // Row 0 is the caption, so entry r lands in sheet row r + 1. An empty entry writes no cell and
    // leaves a blank row.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            bool ok = false;
            const double v = rows.at(r).at(c).toDouble(&ok);
            // A code in the first column that begins with 0 and has more characters stays text. As
            // a number 00000000 would be stored as 0 and lose its digits. The rule stops at column
            // 0, so a discount of 0.8 is still written as a number.
            if (ok && !(rows.at(r).at(c).size() > 1 && rows.at(r).at(c).startsWith(QLatin1Char('0')) && c == 0))
                w.writeNumber(r + 1, c, v);
            else if (!rows.at(r).at(c).isEmpty())
                w.writeText(r + 1, c, rows.at(r).at(c));
        }
    // A closing row of G5 keeps a blank row inside the range.
    const int last = rows.size() + 1;
    // This row counts in the tests: a workbook built from n entries is read as n + 1 rows.
    w.writeText(last, 0, QStringLiteral("G5"));
    w.writeText(last, 1, QStringLiteral("五号"));
    w.writeNumber(last, 2, 5);
    w.writeNumber(last, 3, 1);
    // Column 3 is the quantity of a purchase but the discount of a sale, where the quantity
    // follows in column 4.
    if (sales)
        w.writeNumber(last, 4, 1);
    // Callers read the file straight away, so it is closed before its path is returned.
    w.close();
    return path;
}

// One text per row, goods|status|note, in sheet order. Rows of status 0 and 1 are imported, rows
// of status 2 are refused.
QStringList rowsText(const DocImport &imp)
{
    QStringList out;
    for (const ImportRow &r : imp.rows())
        out << r.goods + QLatin1Char('|') + QString::number(r.status) + QLatin1Char('|') + r.note;
    return out;
}

// Returns the rows of a query as texts joined by bars, a null cell as an empty text. The order is
// the query's own, so a query for several rows needs an order by.
QStringList lines(const QString &sql, int columns, const QVariantList &binds = {})
{
    QStringList out;
    QSqlQuery q = db::run(sql, binds);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < columns; ++i) {
            const QVariant v = q.value(i);
            // Twelve significant digits hide the binary noise of a double, so a stored 3.335
            // compares as the text "3.335".
            cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 12) : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// Most tests take the same path: write a workbook into the account set's folder, let DocImport
// read it against a document number, date and warehouse, compare the judged rows, then commit into
// a DocEntry and look at the message and the stored lines. Each test and data row starts on a
// fresh account set made by init, so none depends on another's lines.
class TestDocImport : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Takes the messages the program would show. The tests read the latest one through lastText().
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // The order matters: login reads the parameters from the account set, and seed inserts into
    // it, so the set has to be there first.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        login();
        seed();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init: the prompter first, then the account set, and
        // the context last.
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    // Both cases judge the same thirteen entries plus the closing G5 row. The differences between
    // the two expected lists are therefore differences between the rules of purchase and sale.
    void documentRows_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<QStringList>("expected");  // goods|status|note per row, in sheet order
        QTest::addColumn<int>("refused");
        QTest::addColumn<QStringList>("written");   // g_sn|quantity|price|amount|remark
        // G2 comes with a wrong name, which gives status 1 but does not keep it out. G9 at price 0
        // is accepted too. Nine rows have status 2, so 14 - 9 = 5 lines are written.
        QTest::newRow("purchase")
            << false
            << QStringList{"G1|0|可顺利导入",       "G2|1|商品名称和编号不一致", "NOPE|2|商品不存在",
                           "00000000|2|商品不存在", "G'3|0|可顺利导入",          "G4|2|数量不能为空",
                           "G6|2|数量不能为零或负数", "G7|2|数量不能为零或负数", "X1|2|数量必须是数字",
                           "G8|2|单价必须是数字",   "G9|0|可顺利导入",           "G1|2|该商品已存在",
                           "|2|数量不能为空",       "G5|0|可顺利导入"}
            << 9
            << QStringList{"G1|2|10|20|第一行", "G2|1|20|20|", "G'3|4|3|12|", "G9|1|0|0|", "G5|1|5|5|"};
        // A sale gives the wrong name of G2 status 0 with the same note, and refuses G9 for its
        // zero price: ten refused, four written. X1 and the blank row are faulted for the missing
        // price here and for the quantity in a purchase. G1 comes to 2 x 10 x 0.8 = 16.
        QTest::newRow("sales")
            << true
            << QStringList{"G1|0|可顺利导入",       "G2|0|商品名称和编号不一致", "NOPE|2|商品不存在",
                           "00000000|2|商品不存在", "G'3|0|可顺利导入",          "G4|2|数量不能为空",
                           "G6|2|数量不能为零或负数", "G7|2|数量不能为零或负数", "X1|2|单价不能为空",
                           "G8|2|单价必须是数字",   "G9|2|单价不能为零或负数",   "G1|2|该商品已存在",
                           "|2|单价不能为空",       "G5|0|可顺利导入"}
            << 10 << QStringList{"G1|2|10|16|第一行", "G2|1|20|20|", "G'3|4|3|12|", "G5|1|5|5|"};
    }
    void documentRows()
    {
        QFETCH(bool, sales);
        QFETCH(QStringList, expected);
        QFETCH(int, refused);
        QFETCH(QStringList, written);
        // Columns: goods, name, price, [discount,] quantity, remark.
        auto row = [sales](const QString &g, const QString &n, const QString &p, const QString &d, const QString &q,
                           const QString &r) {
            // The purchase sheet has no discount column, so d is dropped and one list of rows
            // serves both cases.
            return sales ? QStringList{g, n, p, d, q, r} : QStringList{g, n, p, q, r};
        };
        // Each entry aims at one rule. The second G1 must be refused while the first goes in, and
        // the discount 打折 of G'3 is no number and counts as 1, giving 4 x 3 = 12. The empty entry
        // at the end becomes a blank row inside the range.
        const QList<QStringList> rows{row("G1", "金龙鱼食用油", "10", "0.8", "2", "第一行"),
                                      row("G2", "别的名字", "20", "", "1", ""),
                                      row("NOPE", "", "1", "", "1", ""),
                                      row("00000000", "差额", "1", "", "1", ""),
                                      row("G'3", "引号商品", "3", "打折", "4", ""),
                                      row("G4", "四号", "4", "", "", ""),
                                      row("G6", "六号", "4", "", "0", ""),
                                      row("G7", "七号", "4", "", "-1", ""),
                                      row("X1", "", "", "", "abc", ""),
                                      row("G8", "八号", "x", "", "1", ""),
                                      row("G9", "九号", "0", "", "1", ""),
                                      row("G1", "金龙鱼食用油", "10", "", "1", ""),
                                      QStringList()};
        const QString path = workbook(m_set->folder(), QStringLiteral("rows.xlsx"), rows, sales);
        const DocWindowDef def = baseWindow(sales ? QStringLiteral("TF_Spxs") : QStringLiteral("TF_Cgjh"));
        DocImport imp(sales ? ImportKind::Sales : ImportKind::Purchase, def.kind());
        DocEntry entry(def.kind());
        const QString number = entry.activate(QDate::currentDate());
        // The number, the date and the warehouse whose stock and costs apply.
        QVERIFY(imp.read(path, {number, QDate::currentDate(), QStringLiteral("100001")}));
        QCOMPARE(rowsText(imp), expected);
        // Thirteen entries and the closing G5 row; the blank row is counted as well.
        QCOMPARE(imp.counters().read, 14);
        QCOMPARE(imp.counters().refused, refused);
        // A reading writes nothing.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_tempspxf"), QString("0"));

        // Forgets earlier messages, so that lastText() below can come only from the commit.
        m_prompter->clear();
        const DocImport::CommitResult r = imp.commit(entry, QDate::currentDate());
        QVERIFY(r.done);
        // Nobody else has lines under this number, so the commit keeps it.
        QCOMPARE(r.number, number);
        QCOMPARE(m_prompter->lastText(), QString("导入完毕\r\n\r\n共14条记录\r\n\r\n成功导入%1条\r\n\r\n失败%2条\r\n\r\n"
                                                 "重复的商品不能导入！")
                                             .arg(14 - refused)
                                             .arg(refused));
        const QString table = sales ? "jxc_lsxssp" : "jxc_jhsp";
        const QString p = sales ? "ls_" : "jh_";
        // %1 stands for the column prefix and appears three times; one arg() call fills it at each
        // place and %2 with the table.
        QCOMPARE(lines(QStringLiteral("select g_sn,%1sl,%1dj,%1zje,t_ph from %2 where gl_djh=? and a_name='admin' "
                                      "order by id").arg(p, table),
                       5, {number}),
                 written);
        if (sales) {
            // The discount (text: 1), the unrounded amount, the cost at the
            // desk's warehouse and date and its total; no gift mark.
            QCOMPARE(lines("select ls_dzl,ls_zhje,coalesce(t_zp,'') from jxc_lsxssp order by id", 3),
                     QStringList({"0.8|16|", "1|20|", "1|12|", "1|5|"}));
            // The expected cost is asked from getCbjAtDate rather than typed in, so the check
            // holds whatever cost rule the parameters select. The quantity is 2, hence cost * 2
            // for the total.
            const double cost = getCbjAtDate("G1", "100001", QDate::currentDate().toString("yyyy-MM-dd"));
            QCOMPARE(db::getSqlValue("select ls_cbj from jxc_lsxssp where g_sn='G1'").toDouble(), cost);
            QCOMPARE(db::getSqlValue("select ls_zcb from jxc_lsxssp where g_sn='G1'").toDouble(), cost * 2);
        }
        // The staged rows and counters went with the commit: F5 again answers no data.
        imp.commit(entry, QDate::currentDate());
        QCOMPARE(m_prompter->lastText(), QString("模板中没有数据，不能进行导入操作！"));
    }

    // The costs of a sales import are read at once; each must be the one
    // getCbjAtDate gives alone, through every step of its fallback.
    void costsReadAtOnce_data()
    {
        QTest::addColumn<bool>("fixedCost");
        QTest::addColumn<QStringList>("expected");  // G1..G9, NOPE
        // G1 takes the ledger row of the day, G2 a later one as there is none before, and G'3 its
        // ledger average rounded. The others find no usable average and go on to the stock row,
        // then to g_pjjj, and end at 0.
        QTest::newRow("ledger first") << false
                                      << QStringList{"7.5", "22", "0.1235", "4", "5", "6", "0", "8", "0", "0"};
        // With a fixed cost the ledger is passed over: G1 and G2 fall to their stock rows, 1.333
        // and 20, and G'3, which has no stock row, to its g_pjjj of 3. The remaining goods did not
        // use the ledger before and keep their values.
        QTest::newRow("fixed cost price") << true
                                          << QStringList{"1.333", "20", "3", "4", "5", "6", "0", "8", "0", "0"};
    }
    void costsReadAtOnce()
    {
        QFETCH(bool, fixedCost);
        QFETCH(QStringList, expected);
        const QString today = dateText(QDate::currentDate());
        const QString before = dateText(QDate::currentDate().addDays(-3));
        const QString later = dateText(QDate::currentDate().addDays(3));
        // Writes a ledger row in which goods, day, average and warehouse vary. An invalid QVariant
        // as average is stored as null, which is not the same case as 0.
        auto ledger = [](const QString &goods, const QString &date, const QVariant &average,
                         const QString &warehouse = QStringLiteral("100001")) {
            db::execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_pjjj) values ('CJ','N',?,?,?,?)",
                        {date, goods, warehouse, average});
        };
        ledger("G1", before, 7);            // G1: the last row on or before the day wins
        ledger("G1", today, 7.5);
        ledger("G1", later, 9);
        ledger("G2", later, 22);            // G2: only a later row
        ledger("G'3", before, 0.123456789); // G'3: rounded to the price decimals
        ledger("G4", before, QVariant());   // G4: a row without average reads as none; no stock row: g_pjjj
        ledger("G5", before, 0);            // G5: 0 falls to the stock row, not to a later row
        ledger("G5", later, 55);
        ledger("G6", before, 66, "100002"); // G6: another warehouse's row is no row of this one
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G7','100001',1,0)");   // 0 stays 0
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G8','100001',1,null)"); // none: g_pjjj
        db::execSql("update jxc_goods set g_pjjj=null where g_sn='G9'");
        // cs_xsws=4 sets the price decimals, which turns 0.123456789 into 0.1235. The parameters
        // are held in the context, so the update has no effect until the reload below.
        db::execSql("update jxc_xtcs set cs_cs009=?, cs_xsws=4", {fixedCost ? 1 : 0});
        loadParameters();
        const QStringList goods{"G1", "G2", "G'3", "G4", "G5", "G6", "G7", "G8", "G9", "NOPE"};
        // G1 is asked for twice. The answer is keyed by goods, so it must still hold ten entries
        // and not eleven.
        const QHash<QString, double> costs = getCbjAtDate(goods + QStringList{"G1"}, "100001", today);
        QCOMPARE(costs.size(), goods.size());
        QStringList got;
        for (const QString &g : goods) {
            // The default of -1 tells a missing entry from a cost of 0: NOPE must be in the answer
            // with 0, not be absent from it.
            QCOMPARE(costs.value(g, -1), getCbjAtDate(g, "100001", today));
            got << QString::number(costs.value(g));
        }
        QCOMPARE(got, expected);
    }

    void roundingAndEmptyPrice()
    {
        // Purchase with cs_zjews on and 2 decimals: 1.005 × 1 is 1.01; an
        // empty price is 0. Sales with cs_zjews: amounts to 2 decimals, the
        // unrounded amount kept in ls_zhje; an empty discount is 1.
        db::execSql("update jxc_xtcs set cs_zjews=1, cs_jews=2");
        // init has already loaded the old parameters, so the changed ones have to be read again.
        loadParameters();
        const QString path = workbook(m_set->folder(), "p.xlsx",
                                      {{"G1", "金龙鱼食用油", "1.005", "1", ""}, {"G2", "康师傅方便面", "", "3", ""}});
        DocWindowDef def = baseWindow(QStringLiteral("TF_Cgjh"));
        DocImport imp(ImportKind::Purchase, def.kind());
        // An empty number will do here, because this purchase is read and never committed.
        QVERIFY(imp.read(path, {QString(), QDate::currentDate(), QStringLiteral("100001")}));
        // The double nearest to 1.005 lies slightly below it, so plain binary rounding to two
        // decimals would give 1.00. The amount has to be rounded as the decimal number that was
        // typed.
        QCOMPARE(imp.rows().at(0).amount, 1.01);
        QCOMPARE(imp.rows().at(1).status, 0);
        QCOMPARE(imp.rows().at(1).amount, 0.0);

        const QString s = workbook(m_set->folder(), "s.xlsx", {{"G1", "金龙鱼食用油", "3.335", "", "1", ""}});
        DocWindowDef sd = baseWindow(QStringLiteral("TF_Spxs"));
        DocImport si(ImportKind::Sales, sd.kind());
        DocEntry e(sd.kind());
        e.activate(QDate::currentDate());
        QVERIFY(si.read(s, {e.number(), QDate::currentDate(), QStringLiteral("100001")}));
        QCOMPARE(si.rows().at(0).discount, 1.0);
        si.commit(e, QDate::currentDate());
        // 3.335 is stored rounded as 3.34 and unrounded as 3.335. The cost of one piece is rounded
        // to two decimals as well: 1.333 would be stored as 1.33.
        QCOMPARE(lines("select ls_zje,ls_zhje,ls_zcb from jxc_lsxssp where g_sn='G1'", 3), QStringList{"3.34|3.335|" + QString::number(roundToDecimals(getCbjAtDate("G1", "100001", QDate::currentDate().toString("yyyy-MM-dd")), 2), 'g', 12)});
    }

    // The summary names the refused duplicates only when a row failed: an
    // import where every row went in says nothing of duplicates.
    void summaryNamesDuplicatesOnlyAfterFailures_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<QString>("summary");
        const QString sep = QStringLiteral("\r\n\r\n");
        // The helper's workbook closes with a row of G5, read and imported too.
        const QString clean = "导入完毕" + sep + "共3条记录" + sep + "成功导入3条" + sep + "失败0条";
        // The two given rows and the closing G5 make three. The repeated G1 is the fourth row read
        // and the one refused.
        const QString failed = "导入完毕" + sep + "共4条记录" + sep + "成功导入3条" + sep + "失败1条" + sep + "重复的商品不能导入！";
        QTest::newRow("sales, every row in") << true << false << clean;
        QTest::newRow("sales, a duplicate") << true << true << failed;
        QTest::newRow("purchase, every row in") << false << false << clean;
        QTest::newRow("purchase, a duplicate") << false << true << failed;
    }
    void summaryNamesDuplicatesOnlyAfterFailures()
    {
        QFETCH(bool, sales);
        QFETCH(bool, duplicate);
        QFETCH(QString, summary);
        auto row = [sales](const QString &g, const QString &n, const QString &q) {
            // The price is 10 in both layouts; the sale has an empty discount before the quantity.
            return sales ? QStringList{g, n, "10", "", q, ""} : QStringList{g, n, "10", q, ""};
        };
        QList<QStringList> rows{row("G1", "金龙鱼食用油", "1"), row("G2", "康师傅方便面", "2")};
        if (duplicate)
            rows << row("G1", "金龙鱼食用油", "3");
        const QString path = workbook(m_set->folder(), QStringLiteral("summary.xlsx"), rows, sales);
        const DocWindowDef def = baseWindow(sales ? QStringLiteral("TF_Spxs") : QStringLiteral("TF_Cgjh"));
        DocImport imp(sales ? ImportKind::Sales : ImportKind::Purchase, def.kind());
        DocEntry entry(def.kind());
        const QString number = entry.activate(QDate::currentDate());
        QVERIFY(imp.read(path, {number, QDate::currentDate(), QStringLiteral("100001")}));
        m_prompter->clear();
        QVERIFY(imp.commit(entry, QDate::currentDate()).done);
        QCOMPARE(m_prompter->lastText(), summary);
    }

    // The number is given out on activation but can be taken before the commit. The import then
    // has to move to another number, so that its lines do not mix with the other operator's.
    void numberHeldByAnotherOperatorMoves()
    {
        const DocWindowDef def = baseWindow(QStringLiteral("TF_Cgjh"));
        DocEntry entry(def.kind());
        const QString number = entry.activate(QDate::currentDate());
        // Another operator composes under the same number.
        db::execSql("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_dj,jh_zje,a_name) values (?,'G2',1,1,1,'other')", {number});
        const QString path = workbook(m_set->folder(), "p.xlsx", {{"G1", "金龙鱼食用油", "2", "1", ""}});
        DocImport imp(ImportKind::Purchase, def.kind());
        QVERIFY(imp.read(path, {number, QDate::currentDate(), QStringLiteral("100001")}));
        const DocImport::CommitResult r = imp.commit(entry, QDate::currentDate());
        QVERIFY(r.number != number);
        // The entry must follow to the new number, or the window would go on working under the old
        // one, away from the lines just stored.
        QCOMPARE(entry.number(), r.number);
        QCOMPARE(db::getSqlValue("select gl_djh from jxc_jhsp where a_name='admin'"), r.number);
        // The other operator's line is still there and is the sole one under the old number.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_jhsp where gl_djh=?", {number}), QString("1"));
    }

    // The context is global, and the second login resets it between the two readings. Each import
    // has to keep its own rows through that, two apiece with the closing G5, and neither may see
    // the other's.
    void twoOperatorsImportAtOnce()
    {
        const DocWindowDef def = baseWindow(QStringLiteral("TF_Cgjh"));
        DocImport a(ImportKind::Purchase, def.kind());
        DocImport b(ImportKind::Purchase, def.kind());
        // An empty target, without number, date or warehouse, is enough to read and judge a
        // purchase sheet.
        QVERIFY(a.read(workbook(m_set->folder(), "a.xlsx", {{"G1", "金龙鱼食用油", "1", "1", ""}}), {}));
        login(QStringLiteral("other"));
        QVERIFY(b.read(workbook(m_set->folder(), "b.xlsx", {{"G2", "康师傅方便面", "1", "1", ""}}), {}));
        QCOMPARE(rowsText(a).first(), QString("G1|0|可顺利导入"));
        QCOMPARE(rowsText(b).first(), QString("G2|0|可顺利导入"));
        QCOMPARE(a.rows().size(), 2);
        QCOMPARE(b.rows().size(), 2);
    }

    // A file that cannot be read gives false and a message instead of rows. The same import object
    // is then used for the .xls, so a failed reading must not spoil the next one.
    void damagedFileAndXls()
    {
        const QString bad = m_set->folder() + "/bad.xlsx";
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        const DocWindowDef def = baseWindow(QStringLiteral("TF_Cgjh"));
        DocImport imp(ImportKind::Purchase, def.kind());
        QVERIFY(!imp.read(bad, {}));
        QCOMPARE(m_prompter->lastText(), QString("您没有安装Excel或导入文件不是Excel，不能进行导入操作！"));
        // The committed .xls fixture (made by tests/fixtures/sheet/make_xls_fixtures.py).
        QVERIFY(imp.read(QStringLiteral(JXC_SOURCE_DIR "/tests/fixtures/sheet/import.xls"), {}));
        QCOMPARE(rowsText(imp), QStringList({"G1|0|可顺利导入", "G2|2|数量必须是数字"}));
    }

    // Cells that read as infinite or not-a-number are no numbers: a count
    // line of such a quantity would set the stock to nothing at its audit.
    void nonFiniteCells_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("expected");
        // A count sheet has the quantity before the goods, the other way round from a purchase
        // sheet.
        QTest::newRow("count") << "TF_Kcpd" << QList<QStringList>{{"inf", "G1"}, {"nan", "G2"}, {"-inf", "G5"}}
                               << QStringList{"G1|2|数量必须是数字", "G2|2|数量必须是数字", "G5|2|数量必须是数字"};
        // The infinite value stands in the price of the first row and the not-a-number in the
        // quantity of the second, so each column's own test is reached.
        QTest::newRow("purchase") << "TF_Cgjh"
                                  << QList<QStringList>{{"G1", "", "inf", "1"}, {"G2", "", "1", "nan"}}
                                  << QStringList{"G1|2|单价必须是数字", "G2|2|数量必须是数字"};
    }
    void nonFiniteCells()
    {
        QFETCH(QString, form);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, expected);
        const DocWindowDef def = baseWindow(form);
        DocEntry entry(def.kind());
        const QString number = entry.activate(QDate::currentDate());
        const QString path = m_set->folder() + "/nonfinite.xlsx";
        {
            sheet::SheetWriter w(path);
            w.writeText(0, 0, "标题");
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < rows[r].size(); ++c)
                    if (!rows[r][c].isEmpty())
                        w.writeText(r + 1, c, rows[r][c]);
            w.close();
        }
        DocImport imp(form == QLatin1String("TF_Kcpd") ? ImportKind::Count : ImportKind::Purchase, def.kind());
        QVERIFY(imp.read(path, {number, QDate::currentDate(), QStringLiteral("100001")}));
        QCOMPARE(rowsText(imp), expected);
    }

    // A count is judged by the warehouse's stock: G4 exists as goods but has no stock row, so it
    // is refused just like the unknown NOPE.
    void countRows()
    {
        const DocWindowDef def = baseWindow(QStringLiteral("TF_Kcpd"));
        DocEntry entry(def.kind());
        const QString number = entry.activate(QDate::currentDate());
        // G2 is already on the count.
        db::execSql("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,pd_dj,pd_zje,a_name) values (?,'G2',2,2,20,0,'admin')",
                    {number});
        const QString path = m_set->folder() + "/count.xlsx";
        {
            sheet::SheetWriter w(path);
            // Quantity first, then goods. No closing row is added here, so nine entries are nine
            // rows read.
            const QList<QStringList> rows{{"3", "G1"}, {"1", "G4"}, {"1", "NOPE"}, {"-1", "G5"}, {"", "G5"},
                                          {"x", "G5"}, {"0", "G5"}, {"2", "G1"},  {"1", "G2"}};
            w.writeText(0, 0, "盘点数量");
            w.writeText(0, 1, "商品编号");
            for (int r = 0; r < rows.size(); ++r) {
                bool ok = false;
                const double v = rows[r][0].toDouble(&ok);
                if (ok)
                    w.writeNumber(r + 1, 0, v);
                else if (!rows[r][0].isEmpty())
                    w.writeText(r + 1, 0, rows[r][0]);
                w.writeText(r + 1, 1, rows[r][1]);
            }
            w.close();
        }
        DocImport imp(ImportKind::Count, def.kind());
        QVERIFY(imp.read(path, {number, QDate::currentDate(), QStringLiteral("100001")}));
        // The first G5 is refused for its negative quantity and still uses up the code: the later
        // G5 rows are called duplicates whatever their quantity, even the valid 0. G2 gets the
        // same note because it is already on the document, not because the sheet repeats it.
        QCOMPARE(rowsText(imp), QStringList({"G1|0|可顺利导入", "G4|2|当前仓库中不存在该商品",
                                             "NOPE|2|当前仓库中不存在该商品", "G5|2|数量不能为负数",
                                             "G5|2|该商品已存在", "G5|2|该商品已存在", "G5|2|该商品已存在",
                                             "G1|2|该商品已存在", "G2|2|该商品已存在"}));
        imp.commit(entry, QDate::currentDate());
        // Unlike the purchase and sale summaries, this one has no closing sentence on duplicates,
        // though eight rows failed.
        QCOMPARE(m_prompter->lastText(), QString("导入完毕\r\n\r\n共9条记录\r\n\r\n成功导入1条\r\n\r\n失败8条"));
        // Counted 3 against a stock of 5 at cost 1.333: the difference is -2 x 1.333 = -2.666,
        // stored as -2.67.
        QCOMPARE(lines("select g_sn,pd_sl,kc_sl,pd_dj,pd_zje from jxc_kcpdsp where g_sn='G1'", 5),
                 QStringList{"G1|3|5|1.333|-2.67"});

        // A zero quantity is imported.
        const QString zero = m_set->folder() + "/zero.xlsx";
        {
            sheet::SheetWriter w(zero);
            w.writeText(0, 0, "盘点数量");
            w.writeNumber(1, 0, 0);
            w.writeText(1, 1, "G5");
            w.close();
        }
        // The same import reads a second file. G5 passes now, so a new reading forgets the codes
        // of the last one, and the refused rows left nothing on the document.
        QVERIFY(imp.read(zero, {number, QDate::currentDate(), QStringLiteral("100001")}));
        QCOMPARE(rowsText(imp), QStringList{"G5|0|可顺利导入"});
        imp.commit(entry, QDate::currentDate());
        // Counted 0 against a stock of 1 at 5: (0 - 1) x 5 = -5.
        QCOMPARE(lines("select pd_sl,kc_sl,pd_zje from jxc_kcpdsp where g_sn='G5'", 3), QStringList{"0|1|-5"});
    }

    void shippedTemplates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("purchase") << int(ImportKind::Purchase) << QStringList{"商品编号", "商品名称", "单价", "数量", "备注"};
        QTest::newRow("sales") << int(ImportKind::Sales)
                               << QStringList{"商品编号", "商品名称", "单价", "折扣", "数量", "备注"};
        QTest::newRow("count") << int(ImportKind::Count) << QStringList{"盘点数量", "商品编号"};
    }
    // Checks the captions at both ends: in the template kept in the source tree and in the one the
    // program writes. A change of the columns has to be made in both.
    void shippedTemplates()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, captions);
        // The purchase window's kind serves for all three cases, so the template must follow from
        // the import kind alone.
        const DocWindowDef def = baseWindow(QStringLiteral("TF_Cgjh"));
        DocImport imp(ImportKind(kind), def.kind());
        const QString shipped = QStringLiteral(JXC_SOURCE_DIR "/") + imp.templateFile();
        QVERIFY2(QFile::exists(shipped), qPrintable(shipped));
        QCOMPARE(sheet::readFirstSheet(shipped).header, captions);
        // The template as the program writes it is the one shipped.
        const QString written = m_set->folder() + "/t.xlsx";
        imp.writeTemplate(written);
        QCOMPARE(sheet::readFirstSheet(written).header, captions);
    }

    // Takes one dialog through its steps in order; each part relies on the state left by the part
    // before it.
    void dialogSteps()
    {
        DocWindowDef def = baseWindow(QStringLiteral("TF_Cgjh"));
        DocWindow w(def);
        w.show();
        // The dialog imports into the window's document, so the window must have a number before
        // the dialog is made.
        QVERIFY(!w.number().isEmpty());
        DocImportDialog d(w, ImportKind::Purchase);
        QCOMPARE(d.objectName(), QString("TF_Cgjh_Import"));
        QCOMPARE(d.step(), 1);
        // There is no way to step 2 until a file has been read.
        QVERIFY(!d.nextButton()->isEnabled());
        const QString path = workbook(m_set->folder(), "d.xlsx", {{"G1", "金龙鱼食用油", "2", "1", ""}});
        QVERIFY(d.readFile(path));
        QVERIFY(d.nextButton()->isEnabled());
        const QString shots = qEnvironmentVariable("JXC_SHOTS");  // screenshots for a look, when asked
        if (!shots.isEmpty()) {
            d.show();
            d.grab().save(shots + "/import_step1.png");
        }
        d.btnNext3Click();
        QCOMPARE(d.step(), 2);
        if (!shots.isEmpty())
            d.grab().save(shots + "/import_step2.png");
        // The given G1 row and the closing G5 row of the workbook.
        QCOMPARE(d.rowsGrid()->rowCount(), 2);
        QCOMPARE(d.rowsGrid()->text(0, "zt"), QString("√"));
        // "上一步" sets the counters back: F5 then finds no data.
        d.findChild<QPushButton *>("btnPrev4")->click();
        QCOMPARE(d.step(), 1);
        QTest::keyClick(&d, Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), QString("模板中没有数据，不能进行导入操作！"));
        // F5 on step 1 right after a reading commits.
        QVERIFY(d.readFile(path));
        // Going back emptied the import, so the file was read again above. This time F5 finds rows
        // and commits without passing through step 2.
        QTest::keyClick(&d, Qt::Key_F5);
        QVERIFY(m_prompter->lastText().startsWith("导入完毕"));
        // Two lines, G1 and G5, from a single commit: the earlier F5 without data must have
        // written nothing. The number is asked from the window after the import, so the lines have
        // to be under the one it shows now.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_jhsp where gl_djh=?", {w.number()}), QString("2"));
    }
};

// As with any Q_OBJECT class inside a .cpp file, the .moc include below has to follow the class.
JXC_TEST_CLASS(TestDocImport)
#include "tst_docimport.moc"
