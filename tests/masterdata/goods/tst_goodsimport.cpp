// The goods import: a workbook (written here) into one goods class without
// sub-classes; the goods rows, opening stock and ledger rows it writes, the
// list entries it adds, the rows it refuses and why, the codes it gives,
// staging that belongs to its importer, the one transaction, and the
// wizard's four panels offscreen.
#include "failingtrigger.h"
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/base/prompt.h"
#include "masterdata/goods/spxxglimportlogic.h"
#include "masterdata/goods/spxxglimport.h"
#include "masterdata/goods/goodsui.h"
#include "sheet/sheetwriter.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Computed once when the program starts, in the form in which the ledger stores its dates.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// The first list entry becomes the header row. Each filled cell is written as text, so the import
// itself has to turn figures into numbers. An empty string writes no cell at all. The path is
// returned so that the call can stand directly inside open().
QString writeBook(const QString &path, const QList<QStringList> &rows)
{
    sheet::SheetWriter w(path);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            if (!rows.at(r).at(c).isEmpty())
                w.writeText(r, c, rows.at(r).at(c));
    // The book has to be closed before the path is handed out, because callers open it at once.
    w.close();
    return path;
}

// The book of the end-to-end tests. Row by row: a new item whose unit,
// specification, colour and shelf are all new (cost total, no purchase
// price); a row without a name; an item with an existing unit, an empty
// shelf cell and a price below its average; the code of a stored item; the
// code of the first row again; the name of a stored item; a stock that is
// no number; a row the operator unticks; a row without a code.
const QList<QStringList> &goodsBook()
{
    // Fifteen columns, of which 其它 matches no field. Nine data rows follow, and the one without a
    // name never reaches staging. Two tests share this book and expect different outcomes, one
    // with the book's codes and one with generated ones.
    static const QList<QStringList> rows{
        {"商品编号", "商品名称", "单位", "规格型号", "颜色", "预设进价", "预设售价", "成本均价", "成本总额", "期初库存",
         "所在货架", "商品条码", "备注", "零售价", "其它"},
        {"A001", "螺丝刀", "把", "6寸", "紫色", "", "12.5", "", "1000", "8", "A区", "690001", "首批", "99", "x"},
        {"A000", "", "台", "", "", "", "", "", "", "", "", "", "", "", ""},
        {"A002", "扳手", "台", "", "红色", "10", "20", "12.5", "", "4", "", "", "", "", ""},
        {"OLD1", "新名字", "台", "", "", "", "", "", "", "", "", "", "", "", ""},
        {"A001", "螺丝刀二号", "台", "", "", "", "", "", "", "", "", "", "", "", ""},
        {"A005", "旧货", "台", "", "", "", "3", "", "", "1", "", "", "", "", ""},
        {"A006", "钳子", "台", "", "", "", "", "", "", "十", "", "", "", "", ""},
        {"A007", "锤子", "台", "", "", "", "", "", "", "", "", "", "", "", ""},
        {"", "卷尺", "台", "", "", "", "", "", "", "", "", "", "", "", ""},
    };
    return rows;
}

// Gives a row only if the query finds exactly one. No match and several matches both give an empty
// map, so a doubled goods, stock or ledger row fails the comparisons that use it, just as a
// missing one does.
QVariantMap row(const QString &sql, const QVariantList &binds = {})
{
    const QList<QVariantMap> rows = db::selectRows(sql, binds);
    return rows.size() == 1 ? rows.first() : QVariantMap();
}

QVariantMap goodsOf(const QString &code) { return row(QStringLiteral("select * from jxc_goods where g_sn=?"), {code}); }
QVariantMap stockOf(const QString &code) { return row(QStringLiteral("select * from jxc_kcsp where g_sn=?"), {code}); }
// The import writes one opening row per goods. A second ledger row for the same code would make
// this empty.
QVariantMap ledgerOf(const QString &code)
{
    return row(QStringLiteral("select * from jxc_goodslist where g_sn=?"), {code});
}

// Table and column names can't be bound as parameters, so they are put into the statement as text.
// In id order, entries that the import adds come after those of the fresh account set.
QStringList names(const QString &table, const QString &column)
{
    QStringList list;
    for (const QVariantMap &r : db::selectRows(QStringLiteral("select %1 from %2 order by id").arg(column, table)))
        list << r.value(column).toString();
    return list;
}

// A negative cid means that the class number equals the key, as for a newly created class. The
// test of generated codes passes a number of its own to get one with eight digits.
void insertClass(int key, int pid, const QString &sn, const QString &name, int cid = -1)
{
    mdtest::insertRow(QStringLiteral("jxc_goodsclass"), {{QStringLiteral("gc_key"), key},
                                                         {QStringLiteral("gc_pid"), pid},
                                                         {QStringLiteral("gc_cid"), cid < 0 ? key : cid},
                                                         {QStringLiteral("gc_sn"), sn},
                                                         {QStringLiteral("gc_name"), name}});
}

// Puts the goods into 默认类别 (code 1000, class number 2), without stock or ledger rows. Counts of
// those two tables therefore see nothing but what the import wrote.
void insertGoods(const QString &code, const QString &name)
{
    mdtest::insertRow(QStringLiteral("jxc_goods"), {{QStringLiteral("g_sn"), code},
                                                    {QStringLiteral("g_name"), name},
                                                    {QStringLiteral("gc_sn"), QStringLiteral("1000")},
                                                    {QStringLiteral("gc_cid"), 2},
                                                    {QStringLiteral("g_jy"), 0}});
}

QStringList statuses(const GoodsImport &imp)
{
    QStringList list;
    for (const GoodsImport::Row &r : imp.rows())
        list << r.status;
    return list;
}

// Works only for columns whose cells are table items. The field column of the wizard's second step
// holds combo boxes and has to be read through cellWidget().
QStringList tableColumn(const QTableWidget *t, int column)
{
    QStringList texts;
    for (int r = 0; r < t->rowCount(); ++r)
        texts << t->item(r, column)->text();
    return texts;
}

void saveShot(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    // Lets pending layout and paint events run first, so that the picture shows the finished
    // window.
    QCoreApplication::processEvents();
    w->grab().save(QStringLiteral("/tmp/shots/bulk_%1.png").arg(name));
}

} // namespace

// Most tests follow the same path: write a book, open it in a GoodsImport, choose a class,
// stage(), untick rows if needed, run(), then compare the row statuses and the tables. stage()
// only prepares rows; goods are written by run(). The wizard tests take the same path through the
// buttons.
class GoodsImportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Holds the workbooks of one test; the directory is removed together with this object.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Opens the book and sets the first class without subclasses, which is 默认类别 in this account
    // set. Staging is left to the caller because its two flags differ: the first ticks the rows,
    // the second gives them generated codes.
    GoodsImport importerFor(const QList<QStringList> &book)
    {
        GoodsImport imp;
        // The file name is the same on each call, so a later call in the same test overwrites the
        // earlier book. Where two importers are in use together, the other one writes a file of
        // its own.
        imp.open(writeBook(m_dir->filePath(QStringLiteral("book.xlsx")), book));
        const GoodsClass c = GoodsImport::firstLeafClass();
        if (!imp.setClass(c))
            qWarning("no leaf class");
        return imp;
    }

    // Takes the codes as they stand in the book; a row without one still gets a generated code.
    // The warehouse 100001 is the 主仓库 that the ledger rows show.
    static GoodsImport::Options codesFromTheBook()
    {
        GoodsImport::Options o;
        o.autoNumber = false;
        o.ckSn = QStringLiteral("100001");
        return o;
    }

private Q_SLOTS:
    // Every test and data row starts with a new account set, temporary directory and context. The
    // user has to be set again after reset(), since the ledger rows carry the name admin.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_dir = std::make_unique<QTemporaryDir>();
        ctx().reset();
        ctx().gAdminName = QStringLiteral("admin");
        ctx().gAdminSn = QStringLiteral("100001");
        ctx().gRoleSn = QStringLiteral("100001");
        ctx().setXsws(2);
        ctx().setCbjs(2);
        // root ─ 默认类别 1000 (first leaf) ─ 五金 1001 ─ 螺丝类 1001100
        insertClass(3, 1, QStringLiteral("1001"), QStringLiteral("五金"));
        // Makes 五金 a class with a subclass, which therefore can't take goods, while 螺丝类 can.
        insertClass(4, 3, QStringLiteral("1001100"), QStringLiteral("螺丝类"));
        // A stored code and a stored name to collide with. The book uses OLD1 with another name
        // and 旧货 with another code, so the two checks can be told apart.
        insertGoods(QStringLiteral("OLD1"), QStringLiteral("旧货"));
    }
    void cleanup()
    {
        // The account set goes after the prompter, and the directory with the books goes last.
        m_prompter.reset();
        m_set.reset();
        m_dir.reset();
    }

    // --- the whole book -----------------------------------------------------------------------------------

    void bookImportsItsGoodRowsAndRefusesTheRest()
    {
        GoodsImport imp = importerFor(goodsBook());
        QCOMPARE(imp.goodsClass().sn, QStringLiteral("1000"));
        // Every header of the map is proposed; 零售价 maps to a field the import ignores.
        QList<QString> fields;
        for (const GoodsImport::Column &c : imp.columns())
            fields << c.fieldId;
        // 零售价 does get a field, g_lsj, while 其它 has none and gets an empty one.
        QCOMPARE(fields, (QList<QString>{"g_sn", "g_name", "dw_name", "gg_name", "color_name", "g_jj", "g_sj", "g_pjjj",
                                         "g_hyj", "g_kc", "hj_name", "g_sptm", "g_bz", "g_lsj", ""}));
        // Nine data rows give eight staged ones: A000 has no name and is dropped here without
        // counting as a failure.
        QCOMPARE(imp.stage(true, false), 8);
        QStringList shown;
        for (const GoodsImport::Row &r : imp.rows())
            shown << r.display();
        QCOMPARE(shown, (QStringList{"[A001]螺丝刀", "[A002]扳手", "[OLD1]新名字", "[A001]螺丝刀二号", "[A005]旧货",
                                     "[A006]钳子", "[A007]锤子", "[------]卷尺"}));
        // The index counts staged rows and not rows of the book. As A000 is missing, 锤子 is number
        // 6.
        imp.setRowSele(6, false);  // 锤子

        const GoodsImport::Result result = imp.run(codesFromTheBook());
        // The second A001 collides with the row imported a moment ago in the same run, and OLD1
        // with goods stored before. Both get the same message. The unticked row keeps its empty
        // status.
        QCOMPARE(statuses(imp), (QStringList{"导入成功", "导入成功", "导入失败,商品编号已经存在!",
                                             "导入失败,商品编号已经存在!", "导入成功", "导入失败,期初库存不是数字!",
                                             QString(), "导入成功"}));
        // The figures add up: 4 imported, 3 refused and 1 unticked make 8. The dropped row is not
        // part of the total.
        QCOMPARE(result.total, 8);
        QCOMPARE(result.imported, 4);
        QCOMPARE(result.failed, 3);
        QCOMPARE(result.cancelled, 1);
        QCOMPARE(GoodsImport::summaryText(result),
                 QStringLiteral("导入完毕\r\n\r\n共8条记录\r\n\r\n成功导入4条\r\n\r\n失败3条\r\n\r\n取消导入1条"));

        // Exactly the imported goods, each with one stock row and one opening ledger row.
        QCOMPARE(names(QStringLiteral("jxc_goods"), QStringLiteral("g_sn")),
                 (QStringList{"00000000", "OLD1", "A001", "A002", "A005", "20000001"}));
        // One stock row for each imported goods. OLD1 and the goods row 00000000 have none.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp")), 4);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='qc'")), 4);
        // The same count as with the flag qc, so the import writes no other kind of ledger row.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist")), 4);

        const QVariantMap a = goodsOf(QStringLiteral("A001"));
        QCOMPARE(a.value("g_name").toString(), QStringLiteral("螺丝刀"));
        QCOMPARE(a.value("g_jm").toString(), QStringLiteral("LSD"));
        QCOMPARE(a.value("gc_sn").toString(), QStringLiteral("1000"));
        QCOMPARE(a.value("gc_cid").toInt(), 2);
        QCOMPARE(a.value("ghs_sn").toString(), QStringLiteral("100001"));
        QCOMPARE(a.value("dw_name").toString(), QStringLiteral("把"));
        QCOMPARE(a.value("gg_name").toString(), QStringLiteral("6寸"));
        QCOMPARE(a.value("color_name").toString(), QStringLiteral("紫色"));
        QCOMPARE(a.value("hj_name").toString(), QStringLiteral("A区"));
        QCOMPARE(a.value("g_sptm").toString(), QStringLiteral("690001"));
        QCOMPARE(a.value("g_bz").toString(), QStringLiteral("首批"));
        QCOMPARE(a.value("g_sj").toDouble(), 12.5);
        QCOMPARE(a.value("g_kc").toDouble(), 8.0);
        QCOMPARE(a.value("g_hyj").toDouble(), 1000.0);
        // Not given in the book but worked out: cost total 1000 over an opening stock of 8 makes
        // 125.
        QCOMPARE(a.value("g_pjjj").toDouble(), 125.0);
        // The price column is empty: it takes the average cost.
        QCOMPARE(a.value("g_jj").toDouble(), 125.0);
        QCOMPARE(a.value("g_scjj").toDouble(), 125.0);
        QCOMPARE(a.value("g_cbj").toDouble(), 125.0);
        QCOMPARE(a.value("g_dzll").toDouble(), 1.0);
        QVERIFY(a.value("g_zdkc").isNull());  // no column for it

        const QVariantMap b = goodsOf(QStringLiteral("A002"));
        // A given purchase price is kept beside a different average cost. The total is missing in
        // the book and comes from average times stock: 12.5 * 4 = 50.
        QCOMPARE(b.value("g_jj").toDouble(), 10.0);
        QCOMPARE(b.value("g_pjjj").toDouble(), 12.5);
        QCOMPARE(b.value("g_hyj").toDouble(), 50.0);
        // The shelf column exists, so its empty cell is taken at its word. The default shelf is
        // used only when the book has no shelf column.
        QCOMPARE(b.value("hj_name").toString(), QString());

        // Stock and ledger rows are valued at the average cost, not at the price.
        const QVariantMap bs = stockOf(QStringLiteral("A002"));
        QCOMPARE(bs.value("ck_sn").toString(), QStringLiteral("100001"));
        QCOMPARE(bs.value("kc_sl").toDouble(), 4.0);
        QCOMPARE(bs.value("kc_cbj").toDouble(), 12.5);
        const QVariantMap bl = ledgerOf(QStringLiteral("A002"));
        QCOMPARE(bl.value("gl_dj").toDouble(), 12.5);
        QCOMPARE(bl.value("gl_zje").toDouble(), 50.0);
        QCOMPARE(bl.value("gl_kczje").toDouble(), 50.0);
        QCOMPARE(bl.value("gl_pjjj").toDouble(), 12.5);
        const QVariantMap al = ledgerOf(QStringLiteral("A001"));
        QCOMPARE(al.value("gl_flag").toString(), QStringLiteral("qc"));
        QCOMPARE(al.value("gl_djh").toString(), QString());
        QCOMPARE(al.value("gl_kdrq").toString(), kToday);
        // Stock and quantity are equal because this is the first ledger row of the goods.
        QCOMPARE(al.value("gl_sl").toDouble(), 8.0);
        QCOMPARE(al.value("gl_kc").toDouble(), 8.0);
        QCOMPARE(al.value("gl_zje").toDouble(), 1000.0);
        QCOMPARE(al.value("ck_sn").toString(), QStringLiteral("100001"));
        QCOMPARE(al.value("ck_name").toString(), QStringLiteral("主仓库"));
        QCOMPARE(al.value("ghs_name").toString(), QStringLiteral("期初建账"));
        QCOMPARE(al.value("u_name").toString(), QStringLiteral("默认员工"));
        QCOMPARE(al.value("a_name").toString(), QStringLiteral("admin"));
        QCOMPARE(al.value("gl_note").toString(), QStringLiteral("首批"));

        // A stored name is no obstacle unless asked for; a row without a code gets a new one.
        QCOMPARE(goodsOf(QStringLiteral("A005")).value("g_name").toString(), QStringLiteral("旧货"));
        // Generated codes begin with the class number, 2 for 默认类别. 40000001 further down belongs
        // to class number 4 in the same way.
        QCOMPARE(goodsOf(QStringLiteral("20000001")).value("g_name").toString(), QStringLiteral("卷尺"));
        // An empty stock cell counts as 0, and the stock row is written all the same.
        QCOMPARE(stockOf(QStringLiteral("20000001")).value("kc_sl").toDouble(), 0.0);

        // The lists gain what they lacked, once; an empty shelf cell adds nothing.
        QCOMPARE(names(QStringLiteral("jxc_dw"), QStringLiteral("dw_name")), (QStringList{"台", "套", "把"}));
        QCOMPARE(names(QStringLiteral("jxc_color"), QStringLiteral("color_name")), (QStringList{"红色", "蓝色", "紫色"}));
        // The list of specifications has entries of its own in a fresh account set. A new one
        // comes last, so looking at the end is enough.
        QCOMPARE(names(QStringLiteral("jxc_ggxh"), QStringLiteral("gg_name")).last(), QStringLiteral("6寸"));
        QCOMPARE(names(QStringLiteral("jxc_hjxx"), QStringLiteral("hj_name")), (QStringList{"默认货架", "A区"}));
        const QVariantMap shelf = row(QStringLiteral("select * from jxc_hjxx where hj_name='A区'"));
        // New entries continue the numbering of their list: 默认货架 is there already, so A区 gets
        // 100002. 把 is the third unit after 台 and 套 and gets 100003.
        QCOMPARE(shelf.value("hj_sn").toString(), QStringLiteral("100002"));
        QCOMPARE(shelf.value("hj_wz").toString(), QStringLiteral("默认位置"));
        QCOMPARE(shelf.value("hj_flag").toString(), QStringLiteral("0"));
        QCOMPARE(row(QStringLiteral("select dw_sn from jxc_dw where dw_name='把'")).value("dw_sn").toString(),
                 QStringLiteral("100003"));

        // The shared work tables of other imports are left alone.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_importchk")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_importdata")), 0);
    }

    void uniqueNamesRefusesStoredAndEarlierNames()
    {
        // 旧货 is stored already, the second 新货 meets the row before it, and ABC meets abc, so the
        // comparison ignores case.
        GoodsImport imp = importerFor({{"商品编号", "商品名称"}, {"B1", "旧货"}, {"B2", "新货"}, {"B3", "新货"},
                                       {"B4", "abc"}, {"B5", "ABC"}});
        imp.stage(true, false);
        GoodsImport::Options o = codesFromTheBook();
        // Off unless asked for: in the whole-book test 旧货 is imported under the new code A005.
        o.uniqueNames = true;
        imp.run(o);
        QCOMPARE(statuses(imp), (QStringList{"导入失败,商品名称已经存在!", "导入成功", "导入失败,商品名称已经存在!",
                                             "导入成功", "导入失败,商品名称已经存在!"}));
    }

    // --- amounts of a row -----------------------------------------------------------------------------------

    void amounts_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<double>("price");    // g_jj
        QTest::addColumn<double>("average");  // g_pjjj = kc_cbj = gl_dj
        QTest::addColumn<double>("total");    // g_hyj
        QTest::addColumn<double>("value");    // gl_zje of the opening row
        // No price and no average column: the average has to come from cost total and stock.
        const QStringList costs{"商品名称", "成本总额", "期初库存"};
        // 1000 / 8 = 125 becomes the average. The price stays 0 because the book has no column for
        // it.
        QTest::newRow("cost total without a price column")
            << costs << QStringList{"甲", "1000", "8"} << 0.0 << 125.0 << 1000.0 << 1000.0;
        // The same figures, but here a price column exists. Its 0 counts as not filled in, so the
        // price takes the average of 125.
        QTest::newRow("price column holding 0")
            << QStringList{"商品名称", "预设进价", "成本总额", "期初库存"} << QStringList{"甲", "0", "1000", "8"} << 125.0
            << 125.0 << 1000.0 << 1000.0;
        // Without a cost total it is worked out the other way round: 12.5 * 4 = 50.
        QTest::newRow("average and stock without cost total")
            << QStringList{"商品名称", "成本均价", "期初库存"} << QStringList{"甲", "12.5", "4"} << 0.0 << 12.5 << 50.0
            << 50.0;
        // If 0.00 were taken as a real total, the average would fall to 0. Instead the given
        // average of 5 stands and the total becomes 5 * 3 = 15.
        QTest::newRow("cost total 0.00 counts as none")
            << QStringList{"商品名称", "成本均价", "成本总额", "期初库存"} << QStringList{"甲", "5", "0.00", "3"} << 0.0
            << 5.0 << 15.0 << 15.0;
        // 100 / 3 is rounded to 33.33. The goods keep the total from the book, while the ledger
        // row is valued at the rounded average: 33.33 * 3 = 99.99. This is the one row in which
        // the two amounts differ.
        QTest::newRow("cost total over stock rounds")
            << costs << QStringList{"甲", "100", "3"} << 0.0 << 33.33 << 100.0 << 99.99;
        // The price stands in for the missing average: 7, and 7 * 2 = 14 as the total.
        QTest::newRow("price only") << QStringList{"商品名称", "预设进价", "期初库存"} << QStringList{"甲", "7", "2"}
                                    << 7.0 << 7.0 << 14.0 << 14.0;
        // Without a stock column the quantity is 0. The average still takes the price, but total
        // and value are 0.
        QTest::newRow("no stock") << QStringList{"商品名称", "预设进价"} << QStringList{"甲", "7"} << 7.0 << 7.0 << 0.0
                                  << 0.0;
    }
    void amounts()
    {
        QFETCH(QStringList, header);
        QFETCH(QStringList, cells);
        QFETCH(double, price);
        QFETCH(double, average);
        QFETCH(double, total);
        QFETCH(double, value);
        // The book consists of the header and a single data row, so the first staged row is the
        // one under test.
        GoodsImport imp = importerFor({header, cells});
        QCOMPARE(imp.stage(true, true), 1);
        GoodsImport::Options o;
        o.ckSn = QStringLiteral("100001");
        QCOMPARE(imp.run(o).imported, 1);
        // The code is generated, so it has to be read from the row before the goods can be looked
        // up.
        const QString code = imp.rows().first().code;
        const QVariantMap g = goodsOf(code);
        QCOMPARE(g.value("g_jj").toDouble(), price);
        QCOMPARE(g.value("g_pjjj").toDouble(), average);
        QCOMPARE(g.value("g_hyj").toDouble(), total);
        QCOMPARE(stockOf(code).value("kc_cbj").toDouble(), average);
        const QVariantMap l = ledgerOf(code);
        QCOMPARE(l.value("gl_dj").toDouble(), average);
        QCOMPARE(l.value("gl_pjjj").toDouble(), average);
        QCOMPARE(l.value("gl_zje").toDouble(), value);
        // Without a shelf column the item goes to the default shelf.
        QCOMPARE(g.value("hj_name").toString(), QStringLiteral("默认货架"));
    }

    void missingDefaultShelfIsAddedOnce()
    {
        // The import can't count on the shelf of a fresh account set. The book has no shelf
        // column, so both rows need the default shelf: the first has it added, and the second must
        // find it.
        db::execSql(QStringLiteral("delete from jxc_hjxx"));
        GoodsImport imp = importerFor({{"商品名称"}, {"甲"}, {"乙"}});
        imp.stage(true, true);
        GoodsImport::Options o;
        o.ckSn = QStringLiteral("100001");
        QCOMPARE(imp.run(o).imported, 2);
        QCOMPARE(names(QStringLiteral("jxc_hjxx"), QStringLiteral("hj_name")), QStringList{"默认货架"});
    }

    // --- codes ---------------------------------------------------------------------------------------------------

    // "自动编号" ignores the code column and passes over codes already
    // taken: the first code of a class with an eight-digit class number does
    // not begin with that number, so the next code of the class can be one
    // that the goods of another class hold.
    void autoNumberSkipsTakenCodes()
    {
        // The class number already fills all eight digits of a code, so no running number fits
        // behind it.
        insertClass(5, 1, QStringLiteral("1200"), QStringLiteral("长编号类"), 12345678);
        // These goods belong to 默认类别 and yet hold two of the codes that the new class would give
        // out.
        insertGoods(QStringLiteral("12345671"), QStringLiteral("别类甲"));
        insertGoods(QStringLiteral("12345673"), QStringLiteral("别类乙"));
        GoodsImport imp;
        imp.open(writeBook(m_dir->filePath(QStringLiteral("auto.xlsx")),
                           {{"商品编号", "商品名称"}, {"OLD1", "甲"}, {"", "乙"}, {"X9", "丙"}}));
        QVERIFY(imp.setClass(GoodsClassLogic::classOfKey(5)));
        imp.stage(true, true);
        QStringList shown;
        for (const GoodsImport::Row &r : imp.rows())
            shown << r.display();
        // 12345671 is taken, so 甲 gets 12345672. 12345673 is taken as well, so 乙 gets 12345674,
        // and 丙 follows with 12345675. OLD1 and X9 from the book are ignored.
        QCOMPARE(shown, (QStringList{"[12345672]甲", "[12345674]乙", "[12345675]丙"}));
        GoodsImport::Options o;
        o.ckSn = QStringLiteral("100001");
        // run() has to give the codes that staging showed, not draw new ones.
        QCOMPARE(imp.run(o).imported, 3);
        QStringList codes;
        for (const GoodsImport::Row &r : imp.rows())
            codes << r.code;
        QCOMPARE(codes, (QStringList{"12345672", "12345674", "12345675"}));
        QCOMPARE(goodsOf(QStringLiteral("12345672")).value("g_name").toString(), QStringLiteral("甲"));
        QCOMPARE(goodsOf(QStringLiteral("12345673")).value("g_name").toString(), QStringLiteral("别类乙"));
        QCOMPARE(goodsOf(QStringLiteral("OLD1")).value("g_name").toString(), QStringLiteral("旧货"));
        // The two goods stored before plus the three imported ones.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_sn like '1234567%'")), 5);
    }

    // A second "导入" over the same staged rows imports nothing again, with
    // generated codes as with the book's own: goods and opening stock stay single.
    void importedRowsNeverImportTwice_data()
    {
        QTest::addColumn<bool>("autoNumber");
        QTest::newRow("generated codes") << true;
        QTest::newRow("codes of the book") << false;
    }
    void importedRowsNeverImportTwice()
    {
        QFETCH(bool, autoNumber);
        // The quantities 5, 7 and 1 are chosen so that their sum reveals a double import.
        GoodsImport imp = importerFor({{"商品编号", "商品名称", "期初库存"}, {"D1", "甲", "5"}, {"D2", "乙", "7"}, {"D3", "丙", "1"}});
        imp.stage(true, autoNumber);
        imp.setRowSele(2, false);
        GoodsImport::Options o = codesFromTheBook();
        o.autoNumber = autoNumber;
        const GoodsImport::Result first = imp.run(o);
        QCOMPARE(first.imported, 2);
        QCOMPARE(first.cancelled, 1);
        // Counted after the first run; the second may add exactly one.
        const int goods = mdtest::count(QStringLiteral("select count(*) from jxc_goods"));
        const QStringList codes{imp.rows().at(0).code, imp.rows().at(1).code};

        // Again, now with the third row ticked: only it is imported.
        imp.setAllSele(true);
        // All three rows are ticked by now, but those already imported neither run again nor count
        // in the total, and they are not reported as failures.
        const GoodsImport::Result second = imp.run(o);
        QCOMPARE(second.imported, 1);
        QCOMPARE(second.total, 1);
        QCOMPARE(second.failed, 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods")), goods + 1);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_name in ('甲','乙')")), 2);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp")), 3);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='qc'")), 3);
        // 5 + 7 + 1 = 13. If the first two rows were imported again, it would be 25.
        QCOMPARE(db::getSqlValue(QStringLiteral("select sum(kc_sl) from jxc_kcsp")), QStringLiteral("13"));
        QCOMPARE(statuses(imp), (QStringList(3, kGoodsImportSucceededText)));
        // The rows already imported keep their codes, even when codes are generated.
        QCOMPARE((QStringList{imp.rows().at(0).code, imp.rows().at(1).code}), codes);

        // A third click finds nothing left to do.
        const GoodsImport::Result third = imp.run(o);
        QCOMPARE(third.total, 0);
        QCOMPARE(third.imported, 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods")), goods + 1);
    }

    // Staging and import report every row; a cancel keeps nothing: the
    // import's transaction rolls back and the rows say what they said.
    void cancelledImportKeepsNothing()
    {
        // 新单位 is not in the list of units, so the import also has an entry there that it must take
        // back.
        GoodsImport imp = importerFor({{"商品编号", "商品名称", "单位", "期初库存"},
                                       {"F1", "甲", "新单位", "5"}, {"F2", "乙", "", "7"}, {"F3", "丙", "", "1"}});
        const int goods = mdtest::count(QStringLiteral("select count(*) from jxc_goods"));
        ScriptedProgress progress;
        // Asks for a cancel at step 1 of the operation with this label. It works once: staging
        // again below goes through without a new setting.
        progress.cancelAt(1, kGoodsStagingProgressText);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, imp.stage(true, false));
        // A staging that was broken off leaves no rows, not the ones read so far.
        QVERIFY(imp.rows().isEmpty());
        QCOMPARE(imp.stage(true, false), 3);
        QCOMPARE(progress.records().last().label, kGoodsStagingProgressText);
        QCOMPARE(progress.records().last().total, 3);
        QVERIFY(progress.records().last().ended);

        // By step 2 earlier rows have been written within the transaction, so the zero counts
        // below show a real rollback and not an import that never began.
        progress.cancelAt(2, kGoodsImportProgressText);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, imp.run(codesFromTheBook()));
        // The progress display has to be closed when the operation leaves by an exception, too.
        QVERIFY(progress.records().last().ended);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods")), goods);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_dw where dw_name='新单位'")), 0);
        QCOMPARE(statuses(imp), (QStringList{QString(), QString(), QString()}));

        // Not cancelled, the same rows import in full.
        QCOMPARE(imp.run(codesFromTheBook()).imported, 3);
        // Three rows end with the figure 2, so counting starts at 0.
        QCOMPARE(progress.records().last().lastDone, 2);
    }

    // Codes and names longer than their columns are refused with the row's
    // number, never cut (a cut code would meet another row's as a duplicate).
    void longCodesAndNamesAreRefusedNotCut()
    {
        // This code and the next differ only after their 32nd character. Cut to the column's width
        // they would be the same, and the second would be refused as a duplicate, for the wrong
        // reason.
        const QString code40 = QStringLiteral("X").repeated(32) + QStringLiteral("ABCDEFGH");
        const QString code40b = QStringLiteral("X").repeated(32) + QStringLiteral("IJKLMNOP");
        // One character more than the column takes. The last row of the book lies exactly on both
        // limits, with 32 and 64 characters, and has to go in.
        const QString name65 = QStringLiteral("名").repeated(65);
        const QList<QStringList> book{{"商品编号", "商品名称"}, {code40, "甲"}, {code40b, "乙"},
                                      {"E3", name65},         {QStringLiteral("Y").repeated(32), QStringLiteral("丙").repeated(64)}};

        GoodsImport imp = importerFor(book);
        imp.stage(true, false);
        const GoodsImport::Result r = imp.run(codesFromTheBook());
        QCOMPARE(r.imported, 1);
        QCOMPARE(r.failed, 3);
        // The number is the row in the sheet, with the header as row 1, so the first data row is
        // reported as 第2行.
        QCOMPARE(statuses(imp), (QStringList{"导入失败,第2行商品编号超过32个字符!", "导入失败,第3行商品编号超过32个字符!",
                                             "导入失败,第4行商品名称超过64个字符!", kGoodsImportSucceededText}));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_sn like 'XXXX%'")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_name like '名名%'")), 0);
        QCOMPARE(goodsOf(QStringLiteral("Y").repeated(32)).value("g_name").toString(), QStringLiteral("丙").repeated(64));

        // With generated codes the refused row shows no code, and the rows
        // after it take the codes shown when they were staged.
        GoodsImport automatic = importerFor({{"商品名称"}, {"丁"}, {name65}, {"戊"}});
        automatic.stage(true, true);
        // The row is known to fail at staging already, so no code is spent on it.
        QCOMPARE(automatic.rows().at(1).code, QString());
        // Kept to prove after the run that the refused row before it did not shift the code that
        // the user saw.
        const QString shownLast = automatic.rows().at(2).code;
        GoodsImport::Options o = codesFromTheBook();
        o.autoNumber = true;
        QCOMPARE(automatic.run(o).imported, 2);
        QCOMPARE(automatic.rows().at(1).code, QString());
        QCOMPARE(automatic.rows().at(1).display().left(8), QStringLiteral("[------]"));
        QCOMPARE(automatic.rows().at(2).code, shownLast);
        QCOMPARE(goodsOf(shownLast).value("g_name").toString(), QStringLiteral("戊"));
    }

    // --- refused rows and the transaction -----------------------------------------------------------------------

    void badNumbersRefuseTheirRowOnly_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("cell");
        // Each of these columns holds a figure that is read as a number. A leading 12 is not
        // enough: the unit behind it makes the whole cell invalid.
        for (const char *h : {"预设进价", "预设售价", "一级价格", "五级价格", "成本均价", "成本总额", "期初库存", "最低库存"})
            QTest::newRow(h) << QString::fromUtf8(h) << QStringLiteral("12元");
        // A comma is not taken as a decimal point, nor is it skipped so that 1,5 would become 15.
        QTest::newRow("comma decimal") << QStringLiteral("预设售价") << QStringLiteral("1,5");
    }
    void badNumbersRefuseTheirRowOnly()
    {
        QFETCH(QString, header);
        QFETCH(QString, cell);
        // The bad row stands between two good ones, which shows that the import goes on after it.
        GoodsImport imp = importerFor({{"商品名称", header}, {"甲", "1"}, {"乙", cell}, {"丙", "2"}});
        imp.stage(true, true);
        GoodsImport::Options o;
        o.ckSn = QStringLiteral("100001");
        const GoodsImport::Result r = imp.run(o);
        QCOMPARE(r.imported, 2);
        QCOMPARE(r.failed, 1);
        // The message names the column by its header in the book, so that the user finds the cell.
        QCOMPARE(imp.rows().at(1).status, QStringLiteral("导入失败,%1不是数字!").arg(header));
        // The image tells the row list which state to show; the wizard hands it on to its table.
        QCOMPARE(imp.rows().at(1).image, int(GoodsImport::Failed));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_name='乙'")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_name in ('甲','丙')")), 2);
    }

    // A figure beyond what the books take, read or made of the row's
    // figures, refuses its row: nothing of it is stored (no ±Infinity in
    // the goods or the opening ledger row); "inf" and "nan" are no numbers.
    void figuresBeyondBoundsRefuseTheirRowOnly_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("status");
        // The bound is 1e12 in either direction. %1 takes the name of the figure that goes past
        // it.
        const QString beyond = QStringLiteral("导入失败,%1超出范围（绝对值不能超过1000000000000）!");
        // 1e308 can still be held in a double, but times the average of 2 it would overflow to
        // infinity. The figure has to be checked when it is read, before anything is multiplied.
        QTest::newRow("opening stock 1e308") << QStringList{"成本均价", "期初库存"} << QStringList{"2", "1e308"}
                                             << beyond.arg("期初库存");
        QTest::newRow("average cost 1e308") << QStringList{"成本均价", "期初库存"} << QStringList{"1e308", "3"}
                                            << beyond.arg("成本均价");
        // The bound applies to the absolute value: times 3 this would become minus infinity.
        QTest::newRow("average cost -1e308") << QStringList{"成本均价", "期初库存"} << QStringList{"-1e308", "3"}
                                             << beyond.arg("成本均价");
        // Only a half above the bound, so the comparison has to be exact here and not rounded.
        QTest::newRow("a price past the bound") << QStringList{"预设进价"} << QStringList{"1000000000000.5"}
                                                << beyond.arg("预设进价");
        // Both figures are allowed by themselves, but 1000000 * 2000000 = 2e12 is not. The message
        // names 成本总额, although the book has no such column.
        QTest::newRow("stock times average past it") << QStringList{"成本均价", "期初库存"}
                                                      << QStringList{"1000000", "2000000"} << beyond.arg("成本总额");
        // Qt's text conversion accepts inf as a number, so the import needs a check of its own to
        // refuse it.
        QTest::newRow("inf") << QStringList{"成本均价", "期初库存"} << QStringList{"inf", "3"}
                             << QStringLiteral("导入失败,成本均价不是数字!");
    }
    void figuresBeyondBoundsRefuseTheirRowOnly()
    {
        QFETCH(QStringList, header);
        QFETCH(QStringList, cells);
        QFETCH(QString, status);
        // A valid row with a 1 in each column of the case, however many there are. It must be
        // imported while its neighbour is refused.
        QStringList good{"甲"};
        for (int i = 0; i < header.size(); ++i)
            good << QStringLiteral("1");
        GoodsImport imp = importerFor({QStringList{"商品名称"} + header, good, QStringList{"乙"} + cells});
        imp.stage(true, true);
        GoodsImport::Options o;
        o.ckSn = QStringLiteral("100001");
        const GoodsImport::Result r = imp.run(o);
        QCOMPARE(r.imported, 1);
        QCOMPARE(r.failed, 1);
        QCOMPARE(imp.rows().at(1).status, status);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_name='乙'")), 0);
        // Looks at the whole ledger and not at one code, as the refused row may have no code to
        // search for.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist where abs(gl_zje)>1e12 or "
                                              "abs(gl_dj)>1e12 or abs(gl_sl)>1e12")),
                 0);
    }

    void aDatabaseErrorUndoesTheWholeImport()
    {
        // Three units that the list lacks, one for each row, so the rollback has entries outside
        // the goods tables to undo as well.
        GoodsImport imp = importerFor({{"商品编号", "商品名称", "单位"}, {"C1", "甲", "箱"}, {"C2", "乙", "盒"}, {"C3", "丙", "包"}});
        imp.stage(true, false);
        // Lets the database reject the third insert after two rows have gone in. A bad cell would
        // not do here, because that refuses its own row without an exception.
        jxctest::addFailingTrigger(QStringLiteral("stop_c3"), QStringLiteral("before insert on jxc_goods"),
                                   QStringLiteral("new.g_sn='C3'"));
        QVERIFY_THROWS_EXCEPTION(DbError, imp.run(codesFromTheBook()));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_sn like 'C%'")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist")), 0);
        // The unit entries were added in the same transaction as the goods and must go with them.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_dw where dw_name in ('箱','盒')")), 0);
        // The rows say what they said before the import.
        QCOMPARE(statuses(imp), (QStringList{QString(), QString(), QString()}));
        // PostgreSQL names the table when it drops a trigger, SQLite doesn't. The trigger has to
        // go before the second run, which uses the same staged rows and must now succeed.
        jxctest::asOwner(db::isPostgres(db::conn()) ? QStringLiteral("drop trigger stop_c3 on jxc_goods")
                                                    : QStringLiteral("drop trigger stop_c3"));
        QCOMPARE(imp.run(codesFromTheBook()).imported, 3);
    }

    // Two operators' imports keep their own columns and rows.
    void stagingBelongsToItsImporter()
    {
        GoodsImport mine = importerFor({{"商品编号", "商品名称"}, {"M1", "我的甲"}, {"M2", "我的乙"}});
        GoodsImport theirs;
        // A file name of its own, since importerFor() has just written book.xlsx. The header 名称 is
        // not in the field map, so this importer's first column differs from the other's.
        theirs.open(writeBook(m_dir->filePath(QStringLiteral("theirs.xlsx")), {{"名称", "商品名称"}, {"x", "他的"}}));
        QVERIFY(theirs.setClass(GoodsClassLogic::classOfKey(4)));
        QCOMPARE(mine.stage(true, false), 2);
        // Staged after the other importer but before its run, so that staging shared between them
        // would disturb one of the two. With false the rows start unticked.
        QCOMPARE(theirs.stage(false, true), 1);
        mine.setRowSele(1, false);
        QCOMPARE(mine.run(codesFromTheBook()).imported, 1);
        QCOMPARE(theirs.rows().first().sele, false);
        QCOMPARE(theirs.rows().first().status, QString());
        QCOMPARE(theirs.columns().first().fieldId, QString());
        theirs.setAllSele(true);
        GoodsImport::Options o;
        o.ckSn = QStringLiteral("100001");
        QCOMPARE(theirs.run(o).imported, 1);
        // Class number 4 begins the generated code, and the goods carry the code of 螺丝类, the class
        // set in this importer.
        QCOMPARE(goodsOf(QStringLiteral("40000001")).value("gc_sn").toString(), QStringLiteral("1001100"));
        // Neither setAllSele() nor the run of the other importer reached this unticked row.
        QCOMPARE(mine.rows().at(1).status, QString());
    }

    void onlyClassesWithoutSubClassesTakeGoods()
    {
        GoodsImport imp;
        QVERIFY(!imp.setClass(GoodsClassLogic::classOfKey(1)));  // the root
        QVERIFY(!imp.setClass(GoodsClassLogic::classOfKey(3)));  // 五金 has 螺丝类
        // A refused class leaves the importer without one; it does not fall back to another.
        QVERIFY(!imp.hasClass());
        QVERIFY(imp.setClass(GoodsClassLogic::classOfKey(4)));
        QCOMPARE(imp.goodsClass().sn, QStringLiteral("1001100"));
        // Without a class the import stops with an exception before it looks at any rows.
        QVERIFY_THROWS_EXCEPTION(AppError, GoodsImport().run({}));
    }

    void columnsTakeFieldsOnlyWhileTicked()
    {
        GoodsImport imp = importerFor({{"商品名称", "单位", "颜色"}, {"甲", "箱", "绿"}});
        // Unticking takes the field away from the column, and setting one has no effect until the
        // column is ticked again.
        imp.setColumnSele(1, false);
        QCOMPARE(imp.columns().at(1).fieldId, QString());
        imp.setColumnField(1, QStringLiteral("dw_name"));
        QCOMPARE(imp.columns().at(1).fieldId, QString());
        // A field mapped twice is read from the later column.
        imp.setColumnSele(1, true);
        // Columns 1 and 2 now both feed the colour. Column 1 holds 箱 and column 2 holds 绿, so 绿
        // wins. No column is left for the unit, which stays empty.
        imp.setColumnField(1, QStringLiteral("color_name"));
        imp.stage(true, true);
        GoodsImport::Options o;
        o.ckSn = QStringLiteral("100001");
        imp.run(o);
        const QVariantMap g = goodsOf(imp.rows().first().code);
        QCOMPARE(g.value("color_name").toString(), QStringLiteral("绿"));
        QCOMPARE(g.value("dw_name").toString(), QString());
    }

    // --- the wizard ------------------------------------------------------------------------------------------------

    void wizardWalksTheFourPanels()
    {
        const QString path = writeBook(m_dir->filePath(QStringLiteral("goods.xlsx")), goodsBook());
        // A second warehouse, so that choosing one in the last step can be told from the default.
        mdtest::insertRow(QStringLiteral("jxc_ckxx"), {{QStringLiteral("ck_sn"), QStringLiteral("100002")},
                                                       {QStringLiteral("ck_name"), QStringLiteral("分仓库")}});
        TF_Spxxgl_Import w;
        w.resize(700, 500);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("导入商品信息"));
        QCOMPARE(w.panel(), int(TF_Spxxgl_Import::Instructions));
        saveShot(&w, QStringLiteral("import_0_start"));

        mdtest::click(&w, "btnStart");
        QCOMPARE(w.panel(), int(TF_Spxxgl_Import::Step1));
        // The same button is checked after each selection: it is enabled only while the chosen
        // class can take goods.
        auto *next2 = mdtest::find<QPushButton>(&w, "btnNext2");
        QVERIFY(next2->isEnabled());  // 默认类别, the first class without sub-classes
        QCOMPARE(mdtest::find<QLabel>(&w, "lblClass")->text(), QStringLiteral("所选类别：默认类别"));
        w.selectNode(3);  // 五金 has sub-classes
        QVERIFY(!next2->isEnabled());
        w.selectNode(4);
        QVERIFY(next2->isEnabled());
        QCOMPARE(mdtest::find<QLabel>(&w, "lblClass")->text(), QStringLiteral("所选类别：螺丝类"));
        saveShot(&w, QStringLiteral("import_1_class"));

        mdtest::click(&w, "btnNext2");
        QCOMPARE(w.panel(), int(TF_Spxxgl_Import::Step2));
        // Without an opened book there are no columns to go on with.
        QVERIFY(!mdtest::find<QPushButton>(&w, "btnNext3")->isEnabled());
        // Generated codes are the default in the wizard, which is why the rows show 40000001 and
        // not A001 later on.
        QVERIFY(mdtest::find<QCheckBox>(&w, "chkAuto")->isChecked());
        // Something that is no workbook.
        QFile junk(m_dir->filePath(QStringLiteral("junk.xlsx")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a workbook");
        junk.close();
        // Replaces the file dialog by a function that returns the path at once, as nobody could
        // answer a real dialog here. The previous chooser is put back right after the click, so
        // later tests don't get this one.
        GoodsFileChooser previous = setGoodsFileChooser(
            [&junk](QWidget *, const QString &, const QString &, bool) { return junk.fileName(); });
        mdtest::click(&w, "btnOpen");
        setGoodsFileChooser(previous);
        QCOMPARE(m_prompter->texts(), QStringList{kGoodsImportNoExcelText});
        m_prompter->clear();

        // Opens the book directly, past the file chooser. The failed attempt before must not have
        // left anything that hinders it.
        QVERIFY(w.openFile(path));
        QCOMPARE(mdtest::find<QLabel>(&w, "lblStep2")->text(), QStringLiteral("请选择要导入的字段（共15个字段）"));
        QTableWidget *columns = w.columnTable();
        QCOMPARE(tableColumn(columns, 2).first(), QStringLiteral("商品编号"));
        // The last column, 其它, has no field and therefore starts out unticked.
        QCOMPARE(columns->item(14, 0)->checkState(), Qt::Unchecked);
        // The fields are combo boxes set into the table cells, here the one for 规格型号.
        auto *field = qobject_cast<QComboBox *>(columns->cellWidget(3, 3));
        QCOMPARE(field->currentText(), QStringLiteral("规格型号"));
        columns->item(3, 0)->setCheckState(Qt::Unchecked);  // no specifications
        QVERIFY(!field->isEnabled());
        QCOMPARE(field->currentText(), QString());
        saveShot(&w, QStringLiteral("import_2_fields"));

        mdtest::click(&w, "btnNext3");
        QCOMPARE(w.panel(), int(TF_Spxxgl_Import::Step3));
        QCOMPARE(mdtest::find<QLabel>(&w, "lblStep3")->text(), QStringLiteral("选择要导入的 商品资料（共8条记录）"));
        QTableWidget *rows = w.rowTable();
        QCOMPARE(tableColumn(rows, 2).first(), QStringLiteral("[40000001]螺丝刀"));
        // Row 6 of the staged rows is 锤子, as in the whole-book test, because the row without a
        // name is missing here too.
        rows->item(6, 0)->setCheckState(Qt::Unchecked);  // 锤子
        QCOMPARE(w.warehouseCombo()->currentText(), QStringLiteral("主仓库"));
        // Index 1 is the warehouse 100002 added at the start; the stock rows are checked against
        // it below.
        w.warehouseCombo()->setCurrentIndex(1);
        mdtest::click(&w, "btnImport");
        // The same book as before, but with generated codes: OLD1 and the second A001 no longer
        // collide and are imported. Only the stock that is no number is refused.
        QCOMPARE(tableColumn(rows, 3), (QStringList{"导入成功", "导入成功", "导入成功", "导入成功", "导入成功",
                                                    "导入失败,期初库存不是数字!", QString(), "导入成功"}));
        // The state is also stored as data of the item in column 1, apart from the text in column
        // 3.
        QCOMPARE(rows->item(5, 1)->data(Qt::UserRole).toInt(), int(GoodsImport::Failed));
        QCOMPARE(m_prompter->lastText(),
                 QStringLiteral("导入完毕\r\n\r\n共8条记录\r\n\r\n成功导入6条\r\n\r\n失败1条\r\n\r\n取消导入1条"));
        QVERIFY(w.imported());
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where gc_sn='1001100'")), 6);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp where ck_sn='100002'")), 6);
        // The column for specifications was unticked in step 2, so its values must not reach the
        // list either.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ggxh where gg_name='6寸'")), 0);
        QCOMPARE(tableColumn(rows, 2).first(), QStringLiteral("[40000001]螺丝刀"));
        saveShot(&w, QStringLiteral("import_3_rows"));

        // Back and import again: the rows imported now get new codes.
        mdtest::click(&w, "btnPrev3");
        QCOMPARE(w.panel(), int(TF_Spxxgl_Import::Step2));
        // Going forward from step 2 stages the book again. The rows are new and have forgotten
        // that they were imported, unlike those of a second click on the import button.
        mdtest::click(&w, "btnNext3");
        mdtest::click(&w, "btnImport");
        QCOMPARE(rows->item(0, 3)->text(), QStringLiteral("导入成功"));
        // The six goods imported before have used the codes from 40000001 on, so the first row now
        // gets 40000007.
        QCOMPARE(tableColumn(rows, 2).first(), QStringLiteral("[40000007]螺丝刀"));
    }

    void wizardWithoutRowsSaysSo()
    {
        // The one data row has a code but no name and is dropped at staging, so the book counts as
        // empty.
        const QString path = writeBook(m_dir->filePath(QStringLiteral("empty.xlsx")), {{"商品编号", "商品名称"}, {"X", ""}});
        TF_Spxxgl_Import w;
        w.show();
        mdtest::click(&w, "btnStart");
        mdtest::click(&w, "btnNext2");
        QVERIFY(w.openFile(path));
        mdtest::click(&w, "btnNext3");
        QCOMPARE(w.rowTable()->rowCount(), 0);
        // The button can still be pressed with an empty list, and it answers with a message
        // instead of a summary full of zeros.
        mdtest::click(&w, "btnImport");
        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("模板中没有数据，不能进行导入操作！")});
    }

    // The shipped template names fields of the map in its header row.
    void shippedTemplateMapsEveryHeader()
    {
        // Read from the source tree, whose path is compiled in as a string literal. That way the
        // test checks the template itself and not a copy.
        const sheet::SheetTable t =
            sheet::readFirstSheet(QStringLiteral(JXC_SOURCE_DIR "/模板文件/商品信息模板.xlsx"));
        QVERIFY(t.header.contains(QStringLiteral("商品名称")));
        // A header without a field would leave its column unticked, as 其它 is in the wizard test,
        // and its values would not be imported. Changes to the template and to the field map have
        // to go together.
        for (const QString &h : t.header)
            QVERIFY2(!getImportFieldId(h, QStringLiteral("jxc_goods")).isEmpty(), qPrintable(h));
        QVERIFY(GoodsImport::templatePath().endsWith(QStringLiteral("/模板文件/商品信息模板.xlsx")));
    }
};

// Q_OBJECT is used in a source file here, so moc's output is included below, after the class
// definition.
JXC_TEST_CLASS(GoodsImportTest)
#include "tst_goodsimport.moc"
