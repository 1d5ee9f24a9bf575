// DataGrid: the view filter ("contains", "equals", OR) on both kinds of
// source, footers and counts over more rows than one fetch, sorting in the
// view and by the window's query, selection, colours, copy, context menu,
// banded headers, column auto-width, and figures that need more room than
// they have (cut visibly, never silently).
#include "fixture.h"
#include "testregistry.h"
#include "testtables.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/exactsum.h"
#include "core/db/statementcount.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridmodel.h"

#include <QApplication>
#include <QDate>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace jxc;

namespace {

// Five rows that tell the filter rules apart.
const QStringList kFields{"g_sn", "g_name", "g_sptm", "gl_flag", "g_kc"};
QList<QVariantList> filterRows()
{
    return {
        {"A001", "Apple 苹果", "6901234567892", "cj", 5.0},
        {"a002", "PINEAPPLE", "", "xs", 2.5},
        {"B003", "香蕉_大", QVariant(), "cj", -1.0},
        {"C004", "50%折扣", "123", "sc", 0.0},
        {"D005", "Ünïcode", "", "ct", 10.0},
    };
}

void createFilterTable()
{
    jxctest::asOwner(jxctest::tableSql("create table t_filter (id INTEGER PRIMARY KEY AUTOINCREMENT, g_sn VARCHAR(16), g_name VARCHAR(64), "
                "g_sptm VARCHAR(32), gl_flag VARCHAR(4), g_kc REAL)"));
    for (const QVariantList &r : filterRows())
        db::execSql("insert into t_filter (g_sn, g_name, g_sptm, gl_flag, g_kc) values (?,?,?,?,?)", r);
}

// 700 goods rows: more than the first fetch of a grid.
constexpr int kRows = 700;
QString goodsSn(int i) { return QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')); }
double goodsKc(int i) { return (i % 7) - 2; }
double goodsJj(int i) { return i * 1.25; }
QString goodsName(int i)
{
    switch (i % 3) {
    case 0: return QStringLiteral("苹果%1").arg(i);
    case 1: return QStringLiteral("Apple%1").arg(i);
    default: return QStringLiteral("香蕉_%1").arg(i);
    }
}

void createGoodsTable()
{
    jxctest::asOwner(jxctest::tableSql("create table t_goods (id INTEGER PRIMARY KEY AUTOINCREMENT, g_sn VARCHAR(16), g_name VARCHAR(64), "
                "g_kc REAL, g_jj REAL, g_jy BOOLEAN, g_sptm VARCHAR(32))"));
    Transaction tx;
    for (int i = 0; i < kRows; ++i)
        db::execSql("insert into t_goods (g_sn, g_name, g_kc, g_jj, g_jy, g_sptm) values (?,?,?,?,?,?)",
                    {goodsSn(i), goodsName(i), goodsKc(i), goodsJj(i), i % 5 == 0 ? 1 : 0,
                     QString::number(6901234500000LL + i)});
    tx.commit();
}

// An amount column with its footer sum, in the amount patterns.
GridColumn *addAmountColumn(DataGrid &grid)
{
    GridColumn *c = grid.addColumn("j_zje", "金额", 90);
    c->setCurrency(true);
    c->setDisplayFormat("￥,0.00;-￥,0.00");
    c->setFooterFormat("#,0.00;-#,0.00");
    c->setFooterSum();
    return c;
}

// The tooltip the mouse resting at `pos` of `w` brings up ('' for none).
QString toolTipAt(QWidget *w, const QPoint &pos)
{
    QHelpEvent e(QEvent::ToolTip, pos, w->mapToGlobal(pos));
    QApplication::sendEvent(w, &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QStringList columnTexts(const DataGrid &grid, const QString &field)
{
    QStringList list;
    for (int r = 0; r < grid.rowCount(); ++r)
        list << grid.text(r, field);
    return list;
}

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;

private Q_SLOTS:
    void initTestCase() { m_set = std::make_unique<jxctest::TempAccountSet>(); }
    void cleanupTestCase() { m_set.reset(); }

    void init()
    {
        jxctest::asOwner("drop table if exists t_filter");
        jxctest::asOwner("drop table if exists t_goods");
        ctx().reset();
        ctx().setXsws(2);
        ctx().setCbjs(2);
        createFilterTable();
        createGoodsTable();
    }
    // Three ways to a filtered view must agree: the database's ("query": a
    // select longer than one fetch, so the filter runs as SQL), the handed-over
    // rows ("rows"), and a fully fetched select narrowed in memory ("narrowed").
    void filterSemantics_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("items");  // "field~text" contains, "field=text" equals; joined by OR
        QTest::addColumn<QStringList>("expected");
        const QList<std::tuple<const char *, QStringList, QStringList>> cases{
            {"contains ignores the case of A-Z", {"g_name~apple"}, {"A001", "a002"}},
            {"upper-case key", {"g_name~APPLE"}, {"A001", "a002"}},
            {"mixed-case key", {"g_name~pPlE"}, {"A001", "a002"}},
            {"Chinese text", {"g_name~苹果"}, {"A001"}},
            {"Latin and Chinese", {"g_name~E 苹"}, {"A001"}},
            {"other letters keep their case", {"g_name~ünï"}, {}},
            {"underscore is a plain character", {"g_name~_"}, {"B003"}},
            {"per cent is a plain character", {"g_name~%"}, {"C004"}},
            {"backslash", {"g_name~\\"}, {}},
            {"empty key matches every row, NULL too", {"g_sptm~"}, {"A001", "a002", "B003", "C004", "D005"}},
            {"digits in a code", {"g_sptm~12"}, {"A001", "C004"}},
            {"equals on text", {"gl_flag=cj"}, {"A001", "B003"}},
            {"equals keeps case", {"gl_flag=CJ"}, {}},
            {"equals on a number column", {"g_kc=2.5"}, {"a002"}},
            {"equals zero", {"g_kc=0"}, {"C004"}},
            {"items joined by OR", {"g_name~apple", "gl_flag=sc"}, {"A001", "a002", "C004"}},
            {"OR across columns, no duplicates", {"g_name~apple", "g_sn~00"}, {"A001", "a002", "B003", "C004", "D005"}},
        };
        for (const char *source : {"query", "rows", "narrowed"}) {
            for (const auto &[name, items, expected] : cases)
                QTest::addRow("%s: %s", source, name) << QString::fromLatin1(source) << items << expected;
        }
    }
    void filterSemantics()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, items);
        QFETCH(QStringList, expected);

        // Rows after the five that no case matches but the empty key.
        const int padding = source == QLatin1String("query") ? GridModel::kFirstPage + 44 : 0;
        for (int i = 0; i < padding; ++i)
            db::execSql("insert into t_filter (g_sn, g_name, g_sptm, gl_flag, g_kc) values (?, '填充', '填', 'zz', 99)",
                        {QStringLiteral("ZZ") + QChar('A' + i / 26) + QChar('A' + i % 26)});

        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.addColumn("g_name", "名称");
        if (source == QLatin1String("rows"))
            grid.setRows(kFields, filterRows());
        else
            grid.setQuery("select g_sn, g_name, g_sptm, gl_flag, g_kc from t_filter order by id");
        QCOMPARE(grid.model()->atEnd(), source != QLatin1String("query"));

        GridFilter filter;
        for (const QString &item : items) {
            const qsizetype op = item.indexOf(QRegularExpression("[~=]"));
            if (item.at(op) == QLatin1Char('~'))
                filter.contains(item.left(op), item.mid(op + 1));
            else
                filter.equals(item.left(op), item.mid(op + 1));
        }
        grid.setFilter(filter);
        const bool all = items == QStringList({"g_sptm~"});
        QStringList shown = columnTexts(grid, "g_sn");
        QCOMPARE(shown.size(), expected.size() + (all ? padding : 0));
        QCOMPARE(shown.mid(0, expected.size()), expected);
        QCOMPARE(grid.rowCount(), shown.size());

        grid.clearFilter();
        QCOMPARE(grid.rowCount(), 5 + padding);
    }

    // An "equals" on a number column with typed text is refused in the
    // program's words before any statement (a server would refuse text for a
    // number with the statement in English); the grid stays as it was. A
    // number text compares as before, and a text column takes any text.
    void typedTextInANumberFilterIsRefused_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("query") << "query";
        QTest::newRow("query, filtered first") << "filtered";
        QTest::newRow("rows") << "rows";
    }
    void typedTextInANumberFilterIsRefused()
    {
        QFETCH(QString, source);
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.addColumn("g_kc", "库存");
        if (source == QLatin1String("rows"))
            grid.setRows(kFields, filterRows());
        else
            grid.setQuery("select g_sn, g_name, g_sptm, gl_flag, g_kc from t_filter order by id");
        if (source == QLatin1String("filtered"))
            grid.setFilter(GridFilter().equals("g_kc", "2.5"));
        const QStringList before = columnTexts(grid, "g_sn");
        for (const QString &typed : {QStringLiteral("abc"), QStringLiteral("2.5元"), QStringLiteral("1e308")}) {
            try {
                grid.setFilter(GridFilter().equals("g_kc", typed));
                QFAIL("a number column filtered by text");
            } catch (const AppError &e) {
                QCOMPARE(e.text(), numberFilterRefusal(typed));
            }
            QCOMPARE(columnTexts(grid, "g_sn"), before);
        }
        grid.setFilter(GridFilter().equals("g_kc", " 2.5 "));
        QCOMPARE(columnTexts(grid, "g_sn"), QStringList{"a002"});
        grid.setFilter(GridFilter().equals("g_name", "abc"));
        QCOMPARE(grid.rowCount(), 0);
    }

    // Typing on narrows the rows at hand without a statement; anything else
    // asks the database again.
    void typingOnNarrowsInMemory()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        GridColumn *kc = grid.addColumn("g_kc", "库存");
        kc->setFooterSum();
        grid.addColumn("g_name", "名称")->setFooterCount();
        grid.setQuery("select * from t_goods order by g_sn");
        grid.setFilter(GridFilter::containsAny({"g_name", "g_sn"}, "a"));
        // The figures fetch the filtered rows whole (233 "Apple" rows).
        QCOMPARE(grid.footerText("g_name"), QStringLiteral("233"));
        QVERIFY(grid.model()->atEnd());

        // With the table gone, only filtering in memory can still work.
        jxctest::asOwner("drop table t_goods");
        grid.setFilter(GridFilter::containsAny({"g_name", "g_sn"}, "APP"));
        QCOMPARE(grid.rowCount(), 233);
        grid.setFilter(GridFilter::containsAny({"g_name", "g_sn"}, "apple69"));
        QCOMPARE(columnTexts(grid, "g_sn"), QStringList({goodsSn(691), goodsSn(694), goodsSn(697)}));
        QCOMPARE(grid.sum("g_kc"), goodsKc(691) + goodsKc(694) + goodsKc(697));
        QCOMPARE(grid.footerText("g_name"), QStringLiteral("3"));

        // Not narrower: another field, an "equals", a wider text, clearing.
        QVERIFY_THROWS_EXCEPTION(DbError, grid.setFilter(GridFilter().contains("g_sptm", "69")));
        QVERIFY_THROWS_EXCEPTION(DbError, grid.setFilter(GridFilter().equals("g_name", "Apple69")));
        QVERIFY_THROWS_EXCEPTION(DbError, grid.setFilter(GridFilter::containsAny({"g_name", "g_sn"}, "apple6")));
        QVERIFY_THROWS_EXCEPTION(DbError, grid.clearFilter());
    }

    // A page that fails to come while scrolling is reported, and the rows at
    // hand are never taken for the whole result.
    void failedFetchIsNotTheResult()
    {
        ScriptedPrompter prompter;
        DataGrid grid;
        grid.addColumn("g_sn", "编号")->setFooterCount();
        grid.setQuery("select * from t_goods order by g_sn");
        QCoreApplication::processEvents();  // the footer figures
        QCOMPARE(grid.model()->fetchedCount(), GridModel::kFirstPage);
        jxctest::asOwner("drop table t_goods");
        grid.model()->fetchMore(QModelIndex());  // as the view does when scrolled to the end
        QVERIFY(!grid.model()->canFetchMore(QModelIndex()));
        QTRY_COMPARE(prompter.records().size(), 1);
        QCOMPARE(prompter.records().first().kind, QStringLiteral("error"));
        // In the program's words: the statement and the driver's go to the log.
        QCOMPARE(prompter.lastText(), kProgramFaultText);
        // The count is the one of every row, not of the rows that came.
        QCOMPARE(grid.rowCount(), kRows);
        QCOMPARE(grid.footerText("g_sn"), QString::number(kRows));
        // Nor are those rows narrowed as if they were the result.
        QVERIFY_THROWS_EXCEPTION(DbError, grid.setFilter(GridFilter().contains("g_sn", "G0001")));
    }

    // A number column is matched in the text the program shows of it, the
    // same on every engine: 10 reads "10", not "10.0".
    void numbersMatchTheirShownText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a digit") << "0" << QStringList{"C004", "D005"};
        QTest::newRow("a whole number") << "10" << QStringList{"D005"};
        QTest::newRow("no decimal point on whole numbers") << ".0" << QStringList{};
        QTest::newRow("a fraction") << "2.5" << QStringList{"a002"};
        QTest::newRow("a sign") << "-1" << QStringList{"B003"};
    }
    void numbersMatchTheirShownText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.setQuery("select g_sn, g_kc from t_filter order by id");
        QVERIFY(grid.model()->atEnd());
        grid.setFilter(GridFilter().contains("g_kc", text));
        QCOMPARE(columnTexts(grid, "g_sn"), expected);
    }

    void filterOnUnknownFieldIsAnError()
    {
        DataGrid grid;
        grid.setQuery("select * from t_filter");
        grid.setFilter(GridFilter().equals("gl_flag", "cj"));
        QVERIFY_THROWS_EXCEPTION(AppError, grid.setFilter(GridFilter().contains("no_such", "x")));
        // The grid keeps the filter it had.
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.filter(), GridFilter().equals("gl_flag", "cj"));
    }

    // Count and sums cover every row, though only the first page is fetched.
    void footersOverEveryRow()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "商品编号")->setFooterText("商品合计:");
        GridColumn *name = grid.addColumn("g_name", "商品名称");
        name->setFooterCount("记录数：");
        GridColumn *kc = grid.addColumn("g_kc", "当前库存");
        setSlColumnFormat(kc);
        setSlFooterFormat(kc);
        kc->setFooterSum();
        kc->setFooterColor(Qt::red);
        GridColumn *jj = grid.addColumn("g_jj", "预设进价");
        setJeColumnFormat(jj);
        setJeFooterFormat(jj);
        jj->setFooterSum();
        grid.setQuery("select * from t_goods order by g_sn");

        QVERIFY(grid.model()->fetchedCount() < kRows);
        QCOMPARE(grid.footerText("g_sn"), QStringLiteral("商品合计:"));
        QCOMPARE(grid.footerText("g_name"), QStringLiteral("记录数：700"));
        QCOMPARE(grid.footerText("g_kc"), QStringLiteral("700.00"));          // quantity footer, no separators
        QCOMPARE(grid.footerText("g_jj"), QStringLiteral("305,812.50"));      // amount footer, no sign
        QCOMPARE(grid.rowCount(), kRows);
        QVERIFY(grid.model()->fetchedCount() < kRows);
        // Rows beyond the fetched ones are read on demand.
        QCOMPARE(grid.text(kRows - 1, "g_sn"), goodsSn(kRows - 1));
        QVERIFY(!grid.value(kRows, "g_sn").isValid());

        // The footers follow the view filter.
        grid.setFilter(GridFilter().contains("g_name", "APPLE"));
        int count = 0;
        double kcSum = 0;
        double jjSum = 0;
        for (int i = 0; i < kRows; ++i) {
            if (i % 3 == 1) {
                ++count;
                kcSum += goodsKc(i);
                jjSum += goodsJj(i);
            }
        }
        QCOMPARE(grid.footerText("g_name"), QStringLiteral("记录数：%1").arg(count));
        QCOMPARE(grid.sum("g_kc"), kcSum);
        QCOMPARE(grid.sum("g_jj"), jjSum);
        QCOMPARE(grid.text(count - 1, "g_sn"), goodsSn(kRows - 3));

        // Amount with no decimals and no currency sign: the footer changes, columns too.
        ctx().setXsws(0);
        ctx().setParam("cs_cs003", "True");
        setJeColumnFormat(jj);
        setJeFooterFormat(jj);
        QCOMPARE(jjSum, 101646.25);
        QCOMPARE(grid.footerText("g_jj"), QStringLiteral("101,646"));
        QCOMPARE(grid.displayText(0, "g_jj"), QStringLiteral("1"));  // 1.25 shown as 1
    }

    // Count and sums run over the select without its closing order: only
    // that clause goes, and never one that a limit depends on.
    void unorderedSql_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("closing order") << "select * from t order by a, b desc" << "select * from t";
        QTest::newRow("upper case, new lines") << "SELECT a FROM t\nORDER\n BY a" << "SELECT a FROM t";
        QTest::newRow("no order") << "select * from t where a='x'" << "select * from t where a='x'";
        QTest::newRow("order before a limit") << "select * from t order by a limit 5" << "select * from t order by a limit 5";
        QTest::newRow("order inside a subquery") << "select * from (select a from t order by a) s"
                                                 << "select * from (select a from t order by a) s";
        QTest::newRow("order of a window function") << "select row_number() over (order by a) from t"
                                                    << "select row_number() over (order by a) from t";
        QTest::newRow("order of a compound select") << "select a from t union all select b from u order by 1"
                                                    << "select a from t union all select b from u";
        QTest::newRow("words in a string") << "select * from t where a<>' order by ' and b='it''s'"
                                           << "select * from t where a<>' order by ' and b='it''s'";
        QTest::newRow("string before the order") << "select * from t where a=' limit ' order by a"
                                                 << "select * from t where a=' limit '";
        QTest::newRow("quoted name") << "select \"order by\" from t" << "select \"order by\" from t";
        QTest::newRow("comment") << "select * from t -- order by a\n" << "select * from t -- order by a\n";
        QTest::newRow("a column named like the words") << "select reorder, byname from t order by reorder"
                                                       << "select reorder, byname from t";
    }
    void unorderedSql()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(GridModel::unorderedSql(sql), expected);
    }

    // The footers of an ordered select are those of the same rows unordered,
    // and a limit after the order still bounds them.
    void footersIgnoreTheSelectOrder()
    {
        const auto footers = [](const QString &sql) {
            DataGrid grid;
            grid.addColumn("g_sn", "编号")->setFooterCount();
            grid.addColumn("g_kc", "库存")->setFooterSum();
            grid.addColumn("g_jj", "进价")->setFooterSum();
            grid.setQuery(sql);
            return QStringList{grid.footerText("g_sn"), grid.footerText("g_kc"), grid.footerText("g_jj")};
        };
        const QStringList plain = footers("select * from t_goods where g_name like '%apple%'");
        QCOMPARE(plain.first(), QStringLiteral("233"));
        QCOMPARE(footers("select * from t_goods where g_name like '%apple%' order by g_name desc, id"), plain);
        QCOMPARE(footers("select * from t_goods where g_name like '%apple%' order by id desc;"), plain);
        double jj = 0;
        for (int i = kRows - 1; i >= kRows - 10; --i)
            jj += goodsJj(i);
        QCOMPARE(footers("select * from t_goods order by id desc limit 10").at(2), numberText(jj));
    }

    // A grouped select is sorted whole before its first row, and a select
    // the grid is told has few rows (a short period) is read whole for its
    // figures anyway (on a server beside the page, on SQLite by the page's
    // statement read to its end): a grid whose footers show figures takes
    // its first page and the figures from one statement. Page, every later
    // row, count and sums are those of a grid that reads them apart, with a
    // view filter and a view sort too, and an own order with ties.
    void figuresWithTheFirstPage_data()
    {
        QTest::addColumn<bool>("fewRows");  // the grid is told the select's rows are few
        QTest::addColumn<bool>("grouped");  // a grouped select, else a plain one
        QTest::addColumn<QString>("filterText");  // "contains" on grp and g_name; empty: none
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("uniqueField");  // setUniqueField; empty: none
        const struct {
            bool few;
            bool grouped;
            const char *kind;
        } kinds[] = {{false, true, "grouped"}, {true, false, "few rows"}, {true, true, "few grouped rows"}};
        for (const auto &k : kinds) {
            QTest::addRow("%s, select's own order", k.kind) << k.few << k.grouped << QString() << QString() << false << QString();
            QTest::addRow("%s, filter", k.kind) << k.few << k.grouped << QStringLiteral("1") << QString() << false << QString();
            QTest::addRow("%s, filter to under a page", k.kind)
                << k.few << k.grouped << QStringLiteral("香蕉_3") << QString() << false << QString();
            QTest::addRow("%s, sort with ties", k.kind)
                << k.few << k.grouped << QString() << QStringLiteral("g_kc") << true << QString();
            QTest::addRow("%s, filter and sort", k.kind)
                << k.few << k.grouped << QStringLiteral("2") << QStringLiteral("g_jj") << false << QString();
            // The sort on a field no two rows share: a few rows' page is cut
            // from narrow rows and read whole by its keys.
            const QString unique = QLatin1String(k.grouped ? "grp" : "id");
            QTest::addRow("%s, sort on the unique field, descending", k.kind)
                << k.few << k.grouped << QString() << unique << true << unique;
            QTest::addRow("%s, sort on the unique field, ascending", k.kind)
                << k.few << k.grouped << QString() << unique << false << unique;
            QTest::addRow("%s, sort on the unique field, filter", k.kind)
                << k.few << k.grouped << QStringLiteral("2") << unique << true << unique;
            QTest::addRow("%s, unique field, sort on another", k.kind)
                << k.few << k.grouped << QString() << QStringLiteral("g_kc") << false << unique;
        }
    }
    void figuresWithTheFirstPage()
    {
        QFETCH(bool, fewRows);
        QFETCH(bool, grouped);
        QFETCH(QString, filterText);
        QFETCH(QString, sortField);
        QFETCH(bool, descending);
        QFETCH(QString, uniqueField);
        // The plain select's own order has ties (three rows a grp), which a
        // server's pages must break as they do without the figures.
        const QString sql = !grouped
            ? QStringLiteral("select id / 3 as grp, id, g_name, g_name as g_last, g_kc, g_jj, id % 4 as n from t_goods "
                             "order by grp desc")
            : QStringLiteral("select id / 3 as grp, min(g_name) as g_name, max(g_name) as g_last, total(g_kc) as g_kc, "
                             "total(g_jj) as g_jj, count(*) as n from t_goods group by id / 3 order by g_jj desc");
        const QStringList sums{"g_kc", "g_jj", "n"};
        const auto open = [&](DataGrid &grid, bool footers) {
            grid.addColumn("grp", "组");
            grid.addColumn("g_name", "名称");
            grid.addColumn("g_last", "名称");
            for (const QString &f : sums) {
                GridColumn *c = grid.addColumn(f, f);
                if (footers)
                    c->setFooterSum();
            }
            if (footers)
                grid.column("grp")->setFooterCount();
            if (!sortField.isEmpty())
                grid.sortBy(sortField, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
            if (!filterText.isEmpty())
                grid.setFilter(GridFilter::containsAny({"grp", "g_last"}, filterText));
            // The grid reading apart reads its pages the plain way.
            if (footers)
                grid.setUniqueField(uniqueField);
            grid.setFewRows(fewRows);
            grid.setQuery(sql);
        };
        const auto rows = [](const GridModel *m) {
            QList<QVariantList> list;
            for (int r = 0; r < m->fetchedCount(); ++r) {
                QVariantList row;
                for (int f = 0; f < m->fields().size(); ++f)
                    row << m->rawValue(r, f);
                list << row;
            }
            return list;
        };
        DataGrid onePass;
        const qint64 before = db::statementsSent();
        open(onePass, true);
        // Under the sort on the unique field a few rows are read by keys: one
        // statement more than the one pass of a grid not told of the field
        // (the narrow rows, then the page's rows by key); a fall back to that
        // pass would be more. Counted on SQLite, where a grid sends its own
        // statements only (a server's session adds some of its own now and then).
        if (fewRows && !uniqueField.isEmpty() && sortField == uniqueField && !jxctest::onServer()) {
            const qint64 byKeys = db::statementsSent() - before;
            const QString unique = uniqueField;
            uniqueField.clear();
            DataGrid plain;
            const qint64 plainBefore = db::statementsSent();
            open(plain, true);
            QCOMPARE(byKeys, db::statementsSent() - plainBefore + 1);
            uniqueField = unique;
        }
        DataGrid apart;
        open(apart, false);
        GridModel *one = onePass.model();
        GridModel *two = apart.model();
        QVERIFY(rows(one).size() > 0);
        QCOMPARE(one->fields(), two->fields());
        // A filter letting few rows through fetches them whole at once (as
        // the figures would have): the first page is where both begin.
        QVERIFY(one->fetchedCount() >= two->fetchedCount());
        QCOMPARE(rows(one).mid(0, two->fetchedCount()), rows(two));
        // The figures are there with the first page, before any footer asks
        // (a grouped select on a SQLite file of a version the one pass was
        // tried on, few rows on either engine, a grouped select on a server).
        if (fewRows || db::figuresBesideFewRows(db::conn()) || accelerationsApply(db::conn())) {
            QVERIFY(one->cachedCount().has_value());
            QVERIFY(!one->atEnd() || one->allFetched());
            for (const QString &f : sums)
                QVERIFY2(one->cachedSum(f).has_value() || one->allFetched(), qPrintable(f));
        }
        two->ensureAggregates(sums);
        QCOMPARE(one->totalCount(), two->totalCount());
        for (const QString &f : sums)
            QCOMPARE(one->sum(f), two->sum(f));
        for (const QString &f : QStringList{"grp", "g_kc", "g_jj", "n"})
            QCOMPARE(onePass.footerText(f), QString(f == "grp" ? QString::number(two->totalCount())
                                                              : numberText(two->sum(f))));
        // The later pages continue the first one, and so does a pass over
        // every row that keeps none.
        QList<QVariantList> passed;
        one->forEachRow([&](const QVector<QVariant> &row) { passed << QVariantList(row.cbegin(), row.cend()); });
        one->fetchAll();
        two->fetchAll();
        QCOMPARE(rows(one), rows(two));
        QCOMPARE(passed, rows(two));
        QCOMPARE(qint64(one->fetchedCount()), two->totalCount());
    }

    // A few rows sorted by the field no two share come in the grid's order,
    // page after page, whatever order the select reads them in: its own
    // order, the reverse, or neither; their keys close together or far
    // apart; and their figures are every row's.
    void keyedPagesInTheGridsOrder_data()
    {
        QTest::addColumn<QString>("sourceOrder");
        QTest::addColumn<int>("spread");  // the keys are the ids times this
        QTest::addColumn<bool>("descending");
        for (const int spread : {1, 1000003}) {
            for (const char *order : {"id", "id desc", "g_kc, id % 7"}) {
                QTest::addRow("read by %s, keys %d apart, grid ascending", order, spread)
                    << QString::fromLatin1(order) << spread << false;
                QTest::addRow("read by %s, keys %d apart, grid descending", order, spread)
                    << QString::fromLatin1(order) << spread << true;
            }
        }
    }
    void keyedPagesInTheGridsOrder()
    {
        QFETCH(QString, sourceOrder);
        QFETCH(int, spread);
        QFETCH(bool, descending);
        // The limit keeps the select's order where the narrow rows read it.
        const QString sql = QStringLiteral("select id * %1 as id, g_kc from t_goods where id % 3 <> 1 order by %2 limit 100000")
                                .arg(spread)
                                .arg(sourceOrder);
        QList<qint64> expected;
        db::ExactSum kc;
        for (QSqlQuery q = db::run(QStringLiteral("select id * %1, g_kc from t_goods where id % 3 <> 1").arg(spread)); q.next();) {
            expected << q.value(0).toLongLong();
            kc.add(q.value(1).toDouble());
        }
        std::sort(expected.begin(), expected.end());
        if (descending)
            std::reverse(expected.begin(), expected.end());
        const auto open = [&](DataGrid &grid, const QString &unique) {
            grid.addColumn("id", "id")->setFooterCount();
            grid.addColumn("g_kc", "库存")->setFooterSum();
            grid.setUniqueField(unique);
            grid.sortBy("id", descending ? Qt::DescendingOrder : Qt::AscendingOrder);
            grid.setFewRows(true);
            grid.setQuery(sql);
        };
        DataGrid grid;
        const qint64 before = db::statementsSent();
        open(grid, QStringLiteral("id"));
        // Read by its keys, not by a fall back to the one pass (one
        // statement fewer); counted on SQLite, where a grid sends its own
        // statements only.
        if (!jxctest::onServer()) {
            const qint64 byKeys = db::statementsSent() - before;
            DataGrid plain;
            const qint64 plainBefore = db::statementsSent();
            open(plain, QString());
            QCOMPARE(byKeys, db::statementsSent() - plainBefore + 1);
        }
        GridModel *m = grid.model();
        const auto ids = [m] {
            QList<qint64> list;
            for (int r = 0; r < m->fetchedCount(); ++r)
                list << m->rawValue(r, 0).toLongLong();
            return list;
        };
        QCOMPARE(m->fetchedCount(), GridModel::kFirstPage);
        QCOMPARE(ids(), expected.mid(0, GridModel::kFirstPage));
        QCOMPARE(m->totalCount(), qint64(expected.size()));
        QCOMPARE(grid.footerText("g_kc"), numberText(kc.value()));
        m->fetchAll();
        QCOMPARE(ids(), expected);
    }

    // A window searching again runs the same text with new binds, its grid
    // sorted in the view (which needs the fields before the first page) and
    // its footers showing figures of a short period: the second search is
    // one statement, its fields known from the first and its page and
    // figures read together, whatever the engine; what it shows is what a
    // fresh grid shows.
    void searchAgainIsOneStatement()
    {
        const QString sql = QStringLiteral("select id, g_sn, g_kc, g_jj from t_goods where id > ? order by id");
        const auto open = [&](DataGrid &grid) {
            grid.addColumn("g_sn", "编号")->setFooterCount();
            grid.addColumn("g_kc", "库存")->setFooterSum();
            grid.addColumn("g_jj", "进价")->setFooterSum();
            grid.sortBy("g_jj", Qt::DescendingOrder);
            grid.setFewRows(true);
        };
        DataGrid grid;
        open(grid);
        grid.setQuery(sql, {100});
        QCOMPARE(grid.footerText("g_sn"), QString::number(kRows - 100));
        for (const int from : {200, 650, 10}) {
            grid.clearData();
            const qint64 before = db::statementsSent();
            grid.setQuery(sql, {from});
            const QString count = grid.footerText("g_sn");
            const QString kc = grid.footerText("g_kc");
            const QString jj = grid.footerText("g_jj");
            QCOMPARE(db::statementsSent() - before, qint64(1));
            DataGrid fresh;
            open(fresh);
            fresh.setFewRows(false);
            fresh.setQuery(sql, {from});
            QCOMPARE(count, QString::number(kRows - from));
            QCOMPARE(count, fresh.footerText("g_sn"));
            QCOMPARE(kc, fresh.footerText("g_kc"));
            QCOMPARE(jj, fresh.footerText("g_jj"));
            QCOMPARE(grid.model()->fetchedCount(), fresh.model()->fetchedCount());
            for (int r = 0; r < grid.model()->fetchedCount(); ++r)
                QCOMPARE(grid.text(r, "g_sn"), fresh.text(r, "g_sn"));
            QCOMPARE(grid.model()->atEnd(), fresh.model()->atEnd());
        }
    }

    // The fields a grid keeps of a select's text stand for it only while
    // the select has them: the same text over a table made anew with fewer
    // or other columns shows that table's rows, not a failure.
    void keptFieldsOfATableMadeAnew_data()
    {
        QTest::addColumn<QString>("columnsAfter");
        QTest::addColumn<QStringList>("fieldsAfter");
        QTest::newRow("fewer columns") << "a INTEGER, b VARCHAR(8)" << QStringList{"id", "a", "b"};
        QTest::newRow("more columns") << "a INTEGER, b VARCHAR(8), c REAL, d REAL, e REAL"
                                      << QStringList{"id", "a", "b", "c", "d", "e"};
        QTest::newRow("other columns") << "x VARCHAR(8), a INTEGER, y REAL" << QStringList{"id", "x", "a", "y"};
    }
    void keptFieldsOfATableMadeAnew()
    {
        QFETCH(QString, columnsAfter);
        QFETCH(QStringList, fieldsAfter);
        const auto make = [](const QString &columns) {
            jxctest::asOwner("drop table if exists t_anew");
            jxctest::asOwner(jxctest::tableSql(QStringLiteral("create table t_anew (id INTEGER PRIMARY KEY, %1)").arg(columns)));
            db::execSql("with recursive c(i) as (select 1 union all select i+1 from c where i < 150) "
                        "insert into t_anew (id, a) select i, i % 5 from c");
        };
        make(QStringLiteral("a INTEGER, b VARCHAR(8), c REAL"));
        const QString sql = QStringLiteral("select * from t_anew where id > ? order by a, id");
        DataGrid grid;
        grid.addColumn("id", "编号")->setFooterCount();
        grid.addColumn("a", "甲")->setFooterSum();
        grid.sortBy("a", Qt::DescendingOrder);
        grid.setFewRows(true);
        grid.setQuery(sql, {0});
        QCOMPARE(grid.fields(), (QStringList{"id", "a", "b", "c"}));
        make(columnsAfter);
        grid.clearData();
        grid.setQuery(sql, {10});
        QCOMPARE(grid.fields(), fieldsAfter);
        QCOMPARE(grid.footerText("id"), QStringLiteral("140"));
        QCOMPARE(grid.footerText("a"), numberText(280));
        grid.model()->fetchAll();
        QCOMPARE(grid.model()->fetchedCount(), 140);
        QCOMPARE(grid.text(0, "a"), QStringLiteral("4"));
        QCOMPARE(grid.text(139, "a"), QStringLiteral("0"));
        jxctest::asOwner("drop table t_anew");
    }

    // A select binding a date runs through the driver: its pages, its
    // columns and its footers read as any other's.
    void dateBindsReadAsOthers()
    {
        db::execSql(jxctest::tableSql("create temp table t_dated (id INTEGER PRIMARY KEY, k TEXT, qty REAL, ok BOOLEAN)"));
        for (int i = 0; i < 100; ++i)
            db::execSql("insert into t_dated (k, qty, ok) values (?, ?, ?)", {QDate(2024, 3, 1 + i % 2), i, i % 3 == 0});
        DataGrid grid;
        grid.addColumn("id", "编号")->setFooterCount();
        grid.addColumn("qty", "数量")->setFooterSum();
        grid.setQuery("select * from t_dated where k=? order by id", {QDate(2024, 3, 1)});
        QCOMPARE(grid.fields(), QStringList({"id", "k", "qty", "ok"}));
        QVERIFY(grid.model()->isBoolField(3));
        QCOMPARE(grid.rowCount(), 50);
        QCOMPARE(grid.text(49, "qty"), QStringLiteral("98"));
        QCOMPARE(grid.footerText("qty"), numberText(49 * 50));
        db::execSql("drop table t_dated");
    }

    // Rows past the first page come in order, none twice, when the view or
    // a caller reaches them; key columns widen for longer texts found there.
    void rowsPastTheFirstPage()
    {
        const int rows = GridModel::kFirstPage + 1;
        db::execSql(jxctest::tableSql("create temp table t_page (id INTEGER PRIMARY KEY, gl_djh VARCHAR(40), g_jy BOOLEAN)"));
        for (int i = 0; i < rows; ++i)
            db::execSql("insert into t_page (gl_djh, g_jy) values (?, ?)",
                        {i == rows - 1 ? QStringLiteral("CJ2612120001-WITH-A-MUCH-LONGER-TAIL") : QStringLiteral("CJ%1").arg(i),
                         i % 2 == 0});
        DataGrid grid;
        GridColumn *number = grid.addColumn("gl_djh", "单据号");
        grid.setQuery("select * from t_page order by id");
        QCOMPARE(grid.fields(), QStringList({"id", "gl_djh", "g_jy"}));
        QVERIFY(grid.model()->isBoolField(2));
        QCOMPARE(grid.model()->fetchedCount(), GridModel::kFirstPage);
        const int before = number->width();
        QCOMPARE(grid.text(GridModel::kFirstPage - 1, "gl_djh"), QStringLiteral("CJ%1").arg(GridModel::kFirstPage - 1));
        QCOMPARE(grid.text(rows - 1, "gl_djh"), QStringLiteral("CJ2612120001-WITH-A-MUCH-LONGER-TAIL"));
        QVERIFY(grid.model()->atEnd());
        QCOMPARE(grid.model()->fetchedCount(), rows);
        QVERIFY(number->width() > before);
        QCOMPARE(number->width(), number->minimumWidth());
        QStringList ids;
        for (int r = 0; r < rows; ++r)
            ids << grid.text(r, "id");
        ids.removeDuplicates();
        QCOMPARE(ids.size(), rows);
        QCOMPARE(ids.last(), QString::number(rows));
        db::execSql("drop table t_page");

        // The same select over a table of other columns tells its new fields.
        db::execSql(jxctest::tableSql("create temp table t_page (id INTEGER PRIMARY KEY, g_sn VARCHAR(16))"));
        db::execSql("insert into t_page (g_sn) values ('G1')");
        grid.setQuery("select * from t_page order by id");
        QCOMPARE(grid.fields(), QStringList({"id", "g_sn"}));
        QCOMPARE(grid.text(0, "g_sn"), QStringLiteral("G1"));
        QVERIFY(!grid.value(0, "gl_djh").isValid());
        db::execSql("drop table t_page");
    }

    // A supplied value takes the footer format; a count of an empty grid is 0.
    void footerValueAndEmptyGrid()
    {
        DataGrid grid;
        GridColumn *kc = grid.addColumn("g_kc", "当前库存");
        setSlFooterFormat(kc);
        kc->setFooterValue(-0.5);
        grid.addColumn("g_sn", "编号")->setFooterCount("记录数：");
        grid.setQuery("select * from t_goods where 1>2");
        QCOMPARE(grid.footerText("g_kc"), QStringLiteral("-.50"));
        QCOMPARE(grid.footerText("g_sn"), QStringLiteral("记录数：0"));
        QVERIFY(grid.isEmpty());
        QCOMPARE(grid.currentRow(), -1);
        QCOMPARE(grid.currentText("g_sn"), QString());
    }

    void displayOfCells()
    {
        DataGrid grid;
        GridColumn *jj = grid.addColumn("g_jj", "预设进价");
        setJeColumnFormat(jj);
        grid.addColumn("g_jy", "禁用");
        grid.addColumn("g_kc", "当前库存");
        grid.setQuery("select g_jj, g_jy, g_kc from t_goods where g_sn in (?, ?) order by g_sn",
                      {goodsSn(0), goodsSn(1)});
        GridModel *m = grid.model();
        QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("￥0.00"));
        QCOMPARE(m->data(m->index(1, 0)).toString(), QStringLiteral("￥1.25"));
        QCOMPARE(m->data(m->index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        // A yes/no column shows a tick box, no text.
        QCOMPARE(m->data(m->index(0, 1)).toString(), QString());
        QCOMPARE(m->data(m->index(0, 1), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        QCOMPARE(m->data(m->index(1, 1), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        QCOMPARE(grid.text(0, "g_jy"), QStringLiteral("True"));
        // A plain number column shows number text.
        QCOMPARE(m->data(m->index(0, 2)).toString(), QStringLiteral("-2"));
    }

    // Formatted figures are kept per column: a new pattern shows at once,
    // and a column moved over another's place does not show the other's texts.
    void displayTextsFollowThePattern()
    {
        DataGrid grid;
        GridColumn *a = grid.addColumn("a", "甲");
        GridColumn *b = grid.addColumn("b", "乙");
        a->setDisplayFormat("0.00");
        b->setDisplayFormat("0.0000");
        grid.setQuery("select 1.5 as a, 1.5 as b union all select -0.0, 0.0 union all select 0.0, -0.0");
        GridModel *m = grid.model();
        QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("1.50"));
        QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("1.5000"));
        // Zero and -0 each keep their own text, shown again and again.
        for (int twice = 0; twice < 2; ++twice) {
            QCOMPARE(m->data(m->index(1, 0)).toString(), formatFloat("0.00", -0.0));
            QCOMPARE(m->data(m->index(1, 1)).toString(), formatFloat("0.0000", 0.0));
            QCOMPARE(m->data(m->index(2, 0)).toString(), formatFloat("0.00", 0.0));
            QCOMPARE(m->data(m->index(2, 1)).toString(), formatFloat("0.0000", -0.0));
        }
        a->setDisplayFormat("0.0");
        QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("1.5"));
        QCOMPARE(grid.displayText(0, "a"), QStringLiteral("1.5"));
        QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("1.5000"));
        // A zero's text follows the new pattern too.
        QCOMPARE(m->data(m->index(1, 0)).toString(), formatFloat("0.0", -0.0));
        QCOMPARE(m->data(m->index(2, 0)).toString(), formatFloat("0.0", 0.0));
        a->setDisplayFormat("0.00;-0.00;无");
        QCOMPARE(m->data(m->index(2, 0)).toString(), QStringLiteral("无"));
    }

    // An order over a column of many equal values, the view's or the
    // select's own: the pages, each a statement of its own with a larger
    // limit, fit together, so every row comes once, whatever order the
    // engine gives equal keys.
    void pagesOfASortWithTies_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("viewSort");
        QTest::addColumn<bool>("descending");
        // The key the window tells the grid is unique, and whether the
        // server's page statement orders by every field after the select's
        // own keys.
        QTest::addColumn<QString>("uniqueKey");
        QTest::addColumn<bool>("tiedOnServer");
        QTest::newRow("view sort") << "select id, k, v from t_ties" << true << false << "" << true;
        QTest::newRow("view sort, descending") << "select id, k, v from t_ties order by id" << true << true << "id" << true;
        QTest::newRow("select's own order") << "select id, k, v from t_ties order by k" << false << false << "" << true;
        QTest::newRow("select's own order, descending, a comment last")
            << "select id, k, v from t_ties order by k desc -- by class" << false << true << "" << true;
        QTest::newRow("own order ending with the unique key")
            << "select t.id, t.k, t.v from t_ties t order by t.k, t.id" << false << false << "t.id" << false;
        QTest::newRow("own order ending with the unique key, descending, a comment last")
            << "select id, k, v from t_ties order by k desc,  ID desc -- newest first\n" << false << true << "id" << false;
        QTest::newRow("own order ending with a unique key of several columns")
            << "select id, k, v from t_ties order by k, v desc, id" << false << false << "v, ID" << false;
        QTest::newRow("a key of several columns, one of them not last")
            << "select id, k, v from t_ties order by k, v, id" << false << false << "id, v" << true;
        QTest::newRow("unique key not last") << "select id, k, v from t_ties order by k, id, v" << false << false << "id"
                                             << true;
        QTest::newRow("unique key inside a longer key")
            << "select id, k, v from t_ties order by k, (id % 7)" << false << false << "id" << true;
        QTest::newRow("an order without a key the window names")
            << "select id, k, v from t_ties order by k, id" << false << false << "" << true;
    }
    void pagesOfASortWithTies()
    {
        QFETCH(QString, sql);
        QFETCH(bool, viewSort);
        QFETCH(bool, descending);
        QFETCH(QString, uniqueKey);
        QFETCH(bool, tiedOnServer);
        jxctest::asOwner("drop table if exists t_ties");
        jxctest::asOwner(jxctest::tableSql("create table t_ties (id INTEGER PRIMARY KEY, k INTEGER, v REAL)"));
        db::execSql("with recursive c(i) as (select 1 union all select i+1 from c where i < 5000) "
                    "insert into t_ties (id, k, v) select i, i % 3, (i * 37) % 101 from c");
        DataGrid grid;
        grid.addColumn("id", "编号");
        if (viewSort)
            grid.sortBy("k", descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        grid.setUniqueKey(uniqueKey);
        grid.setQuery(sql);
        GridModel *m = grid.model();
        const bool tied = m->pageStatement().contains(QRegularExpression(QStringLiteral(",\\s*1, 2, 3\\b")));
        QCOMPARE(tied, viewSort || (tiedOnServer && jxctest::onServer()));
        // Page by page, as the view scrolls.
        while (!m->atEnd())
            m->fetchUpTo(m->fetchedCount());
        QSet<qint64> ids;
        qint64 previous = descending ? 3 : -1;
        bool sorted = true;
        for (int r = 0; r < m->fetchedCount(); ++r) {
            ids.insert(m->rawValue(r, 0).toLongLong());
            const qint64 k = m->rawValue(r, 1).toLongLong();
            sorted &= descending ? k <= previous : k >= previous;
            previous = k;
        }
        QVERIFY(sorted);
        QCOMPARE(m->fetchedCount(), 5000);
        QCOMPARE(ids.size(), 5000);
        jxctest::asOwner("drop table t_ties");
    }

    void sortInView_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("query") << "query";
        QTest::newRow("rows") << "rows";
    }
    void sortInView()
    {
        QFETCH(QString, source);
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.addColumn("g_kc", "库存");
        grid.addColumn("g_name", "名称");
        if (source == QLatin1String("query"))
            grid.setQuery("select g_sn, g_name, g_sptm, gl_flag, g_kc from t_filter order by id");
        else
            grid.setRows(kFields, filterRows());

        grid.sortBy("g_kc", Qt::DescendingOrder);
        QCOMPARE(columnTexts(grid, "g_sn"), QStringList({"D005", "A001", "a002", "C004", "B003"}));
        QCOMPARE(grid.view()->horizontalHeader()->sortIndicatorSection(), 1);

        // A header click sorts ascending, a second click descending.
        QHeaderView *header = grid.view()->horizontalHeader();
        grid.resize(600, 300);
        grid.show();
        const QPoint nameCenter(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() - 4);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, nameCenter);
        QCOMPARE(grid.sortField(), QStringLiteral("g_name"));
        QCOMPARE(grid.sortOrder(), Qt::AscendingOrder);
        QCOMPARE(grid.text(0, "g_sn"), QStringLiteral("C004"));  // "50%折扣": digits first
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, nameCenter);
        QCOMPARE(grid.sortOrder(), Qt::DescendingOrder);

        // The filter stays when sorting; removing the sort gives the source's order back.
        grid.setFilter(GridFilter().equals("gl_flag", "cj"));
        grid.sortBy("g_kc", Qt::AscendingOrder);
        QCOMPARE(columnTexts(grid, "g_sn"), QStringList({"B003", "A001"}));
        grid.clearSort();
        grid.clearFilter();
        QCOMPARE(columnTexts(grid, "g_sn"), QStringList({"A001", "a002", "B003", "C004", "D005"}));
        QCOMPARE(header->sortIndicatorSection(), -1);
    }

    // Rows of one key under the operator's sort come in the order of their
    // columns, the same on every engine.
    void tiesOfAViewSortComeInOneOrder_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ascending") << false << QStringList{"B003", "A001", "D005", "C004", "a002"};
        QTest::newRow("descending") << true << QStringList{"a002", "C004", "D005", "B003", "A001"};
    }
    void tiesOfAViewSortComeInOneOrder()
    {
        QFETCH(bool, descending);
        QFETCH(QStringList, expected);
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.setQuery("select g_kc, g_sn, gl_flag from t_filter order by id");
        grid.sortBy("gl_flag", descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(columnTexts(grid, "g_sn"), expected);
    }

    // A sort over every row, not only the fetched ones.
    void sortCoversEveryRow()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.setQuery("select * from t_goods order by g_sn");
        grid.sortBy("g_jj", Qt::DescendingOrder);
        QCOMPARE(grid.text(0, "g_sn"), goodsSn(kRows - 1));
        QCOMPARE(grid.text(kRows - 1, "g_sn"), goodsSn(0));
    }

    void sortByQuery()
    {
        DataGrid grid;
        grid.setSortMode(DataGrid::SortMode::ByQuery);
        grid.addColumn("g_sn", "编号");
        grid.addColumn("g_name", "名称");
        grid.setQuery("select * from t_filter order by g_sn");
        QSignalSpy spy(&grid, &DataGrid::sortRequested);
        connect(&grid, &DataGrid::sortRequested, &grid, [&grid](const QString &field, Qt::SortOrder order) {
            const QString by = field.isEmpty() ? QStringLiteral("g_sn")
                                               : field + (order == Qt::DescendingOrder ? " desc" : "");
            grid.setQuery("select * from t_filter order by " + by);
        });

        grid.sortBy("g_name", Qt::DescendingOrder);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("g_name"));
        QCOMPARE(spy.at(0).at(1).value<Qt::SortOrder>(), Qt::DescendingOrder);
        QCOMPARE(grid.text(0, "g_sn"), QStringLiteral("B003"));  // "香蕉_大" first, by the window's statement
        QCOMPARE(grid.view()->horizontalHeader()->sortIndicatorSection(), 1);

        // Removing the sort asks for the query's own order.
        grid.clearSort();
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).toString(), QString());
        QCOMPARE(grid.text(0, "g_sn"), QStringLiteral("A001"));
        QCOMPARE(grid.text(4, "g_sn"), QStringLiteral("a002"));
    }

    void selectionOfRows()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.setQuery("select * from t_goods order by g_sn");
        QCOMPARE(grid.currentRow(), 0);
        QCOMPARE(grid.currentText("g_sn"), goodsSn(0));

        grid.setMultiSelect(true);
        QItemSelectionModel *sel = grid.view()->selectionModel();
        sel->select(grid.model()->index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(grid.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(grid.selectedRows(), QList<int>({0, 2, 5}));

        // Selecting all selects every row of the source, fetched or not.
        grid.view()->selectAll();
        QCOMPARE(grid.selectedRows().size(), kRows);

        grid.setCurrentRow(650);
        QCOMPARE(grid.currentRow(), 650);
        QCOMPARE(grid.currentText("g_sn"), goodsSn(650));
        QCOMPARE(grid.selectedRows(), QList<int>({650}));
    }

    void colourRuleCopyAndMenu()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        GridColumn *jj = grid.addColumn("g_jj", "进价");
        setJeColumnFormat(jj);
        grid.setTextColorRule([&grid](int row, const QString &field) {
            // Rows of negative stock in red; the price cell of forbidden goods in blue.
            if (grid.value(row, "g_kc").toDouble() < 0)
                return QColor(Qt::red);
            if (field == QLatin1String("g_jj") && grid.text(row, "g_jy") == QLatin1String("True"))
                return QColor(Qt::blue);
            return QColor();
        });
        grid.setQuery("select * from t_goods order by g_sn");
        GridModel *m = grid.model();
        QCOMPARE(m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));   // kc -2
        QCOMPARE(m->data(m->index(5, 0), Qt::ForegroundRole), QVariant());                       // kc 3, not red
        QCOMPARE(m->data(m->index(5, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue)); // forbidden
        QCOMPARE(m->data(m->index(6, 1), Qt::ForegroundRole), QVariant());

        // Ctrl+C copies the current cell as shown.
        grid.show();
        grid.view()->setCurrentIndex(m->index(3, 1));
        QTest::keyClick(grid.view(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("￥3.75"));

        int hookRow = -2;
        grid.setContextMenuHook([&hookRow](QMenu *menu, int row) {
            hookRow = row;
            menu->addAction(QStringLiteral("复制单据号(&Z)"));
        });
        QMenu menu;
        grid.populateContextMenu(&menu, 4);
        QCOMPARE(hookRow, 4);
        QCOMPARE(menu.actions().size(), 1);
    }

    // The context menu opens from the keyboard too (the menu key or
    // Shift+F10), for the current row, and its letters choose its items.
    void contextMenuByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void contextMenuByKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        DataGrid grid;
        grid.addColumn("g_sn", "商品编号", 100);
        grid.setQuery("select * from t_goods order by g_sn");
        int hookRow = -2;
        int chosenRow = -2;
        grid.setContextMenuHook([&](QMenu *menu, int row) {
            hookRow = row;
            menu->addAction(QStringLiteral("单据审核(&W)"), [&chosenRow, row] { chosenRow = row; });
        });
        grid.show();
        QApplication::setActiveWindow(&grid);
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.setCurrentRow(2);
        grid.view()->setFocus();
        bool menuShown = false;
        QTimer::singleShot(0, [&menuShown] {
            QWidget *popup = QApplication::activePopupWidget();
            menuShown = popup;
            if (popup)
                QTest::keyClick(popup, Qt::Key_W);
        });
        QTest::keyClick(grid.view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(menuShown);
        QCOMPARE(hookRow, 2);
        QCOMPARE(chosenRow, 2);
    }

    void bandsAndAutoWidth()
    {
        DataGrid grid;
        grid.resize(640, 300);
        grid.addColumn("g_sn", "商品编号", 100)->setBand("商品信息");
        grid.addColumn("g_name", "商品名称", 200)->setBand("商品信息");
        grid.addColumn("g_kc", "数量", 100)->setBand("入库");
        QHeaderView *header = grid.view()->horizontalHeader();
        QVERIFY(grid.hasBands());
        const int bandedHeight = header->sizeHint().height();
        for (GridColumn *c : grid.columns())
            c->setBand(QString());
        QVERIFY(!grid.hasBands());
        QCOMPARE(bandedHeight, 2 * header->sizeHint().height());

        grid.setQuery("select * from t_goods");
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setColumnAutoWidth(true);
        const int viewportWidth = grid.view()->viewport()->width();
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2), viewportWidth);
        // The code keeps its width; the text columns share the rest 200 : 100.
        QCOMPARE(header->sectionSize(0), 100);
        QVERIFY(qAbs((header->sectionSize(1) - 200) - 2 * (header->sectionSize(2) - 100)) <= 2);

        // A hidden column gives its share to the others.
        grid.column("g_name")->setVisible(false);
        QCOMPARE(header->sectionSize(0) + header->sectionSize(2), viewportWidth);
        QCOMPARE(grid.visibleColumns().size(), 2);

        grid.setColumnAutoWidth(false);
        grid.column("g_sn")->setWidth(177);
        QCOMPARE(grid.column("g_sn")->width(), 177);
    }

    void contentOfColumns_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("content");
        using C = GridColumn::Content;
        QTest::newRow("document number") << "gl_djh" << "单据号" << int(C::DocNumber);
        QTest::newRow("number by caption") << "xx" << "入库单号" << int(C::DocNumber);
        QTest::newRow("date by field") << "j_jhrq" << "开单日期" << int(C::Date);
        QTest::newRow("date by caption") << "d1" << "审核日期" << int(C::Date);
        QTest::newRow("time") << "log_time" << "操作时间" << int(C::DateTime);
        QTest::newRow("code") << "ghs_sn" << "编号" << int(C::Code);
        QTest::newRow("barcode") << "g_sptm" << "条形码" << int(C::Code);
        QTest::newRow("phone") << "ghs_tele" << "联系电话" << int(C::Phone);
        QTest::newRow("mobile") << "u_sj" << "手机号码" << int(C::Phone);
        QTest::newRow("remark by field") << "j_note" << "说明" << int(C::Remark);
        QTest::newRow("remark by caption") << "t_ph" << "备注" << int(C::Remark);
        QTest::newRow("goods remark") << "g_bz" << "商品备注" << int(C::Remark);
        QTest::newRow("name") << "g_name" << "商品名称" << int(C::Text);
        QTest::newRow("address") << "ghs_address" << "联系地址" << int(C::Text);
    }
    void contentOfColumns()
    {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(int, content);
        QCOMPARE(int(GridColumn::guessContent(field, caption)), content);
    }

    void keyColumnsAreNeverElided_data()
    {
        QTest::addColumn<bool>("autoWidth");
        QTest::newRow("given widths") << false;
        QTest::newRow("auto width") << true;
    }
    void keyColumnsAreNeverElided()
    {
        // Columns designed far too narrow still show their key texts whole;
        // the remark takes what is left of the grid's width.
        QFETCH(bool, autoWidth);
        DataGrid grid;
        grid.resize(1100, 300);
        grid.addColumn("gl_djh", "单据号", 30);
        grid.addColumn("j_jhrq", "日期", 30);
        grid.addColumn("ghs_sn", "编号", 20);
        grid.addColumn("ghs_tele", "电话", 30);
        grid.addColumn("ghs_name", "供货商", 60);
        GridColumn *amount = grid.addColumn("j_yfje", "应付金额", 30);
        amount->setDisplayFormat("￥,0.00;-￥,0.00");
        amount->setCurrency(true);
        grid.addColumn("j_note", "备注", 40);
        grid.setColumnAutoWidth(autoWidth);
        grid.setRows({"gl_djh", "j_jhrq", "ghs_sn", "ghs_tele", "ghs_name", "j_yfje", "j_note"},
                     {{"CJ26121210001", "2026-12-12", "1000021", "0755-83456789", "华润", 123456789.5, "x"}});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QFontMetrics fm = grid.view()->fontMetrics();
        for (const char *field : {"gl_djh", "j_jhrq", "ghs_sn", "ghs_tele", "j_yfje"}) {
            const QString text = grid.displayText(0, field);
            QVERIFY2(grid.column(field)->width() >= fm.horizontalAdvance(text) + 8,
                     qPrintable(QString("%1: %2 px for \"%3\"").arg(field).arg(grid.column(field)->width()).arg(text)));
        }
        // Key columns get no more than their content needs; the spare width
        // goes to the remark (and, in an auto-width grid, to the name beside it).
        for (const char *field : {"gl_djh", "j_jhrq", "ghs_sn", "ghs_tele", "j_yfje"})
            QCOMPARE(grid.column(field)->width(), grid.column(field)->minimumWidth());
        const int nameBase = std::max(60, grid.column("ghs_name")->minimumWidth());
        if (autoWidth)
            QVERIFY(grid.column("ghs_name")->width() > nameBase);
        else
            QCOMPARE(grid.column("ghs_name")->width(), nameBase);
        int total = 0;
        for (GridColumn *c : grid.visibleColumns())
            total += c->width();
        QCOMPARE(total, grid.view()->viewport()->width());
        QVERIFY(grid.column("j_note")->width() > 150);
    }

    // A footer figure outgrows the rows it sums (three rows of 4,000,000 make
    // a total of 12,000,000): its column widens so that the total shows whole,
    // both for sums the grid computes and for figures a window sets.
    void footerFiguresAreNeverElided_data()
    {
        QTest::addColumn<bool>("autoWidth");
        QTest::newRow("given widths") << false;
        QTest::newRow("auto width") << true;
    }
    void footerFiguresAreNeverElided()
    {
        QFETCH(bool, autoWidth);
        jxctest::asOwner("drop table if exists t_sum");
        jxctest::asOwner(jxctest::tableSql("create table t_sum (id INTEGER PRIMARY KEY AUTOINCREMENT, g_sn VARCHAR(16), g_kc REAL, g_jj REAL)"));
        for (int i = 0; i < 3; ++i)
            db::execSql("insert into t_sum (g_sn,g_kc,g_jj) values (?,?,?)",
                        {QStringLiteral("S%1").arg(i), 4000000.25 + i, 400000.5 + i});
        DataGrid grid;
        grid.resize(900, 300);
        grid.addColumn("g_sn", "编号", 40)->setFooterText("合计:");
        GridColumn *kc = grid.addColumn("g_kc", "库存", 20);
        setSlColumnFormat(kc);
        setSlFooterFormat(kc);
        kc->setFooterSum();
        GridColumn *jj = grid.addColumn("g_jj", "进价", 20);
        setSlColumnFormat(jj);
        setSlFooterFormat(jj);
        grid.addColumn("g_note", "备注", 40);
        grid.setColumnAutoWidth(autoWidth);
        grid.setQuery("select *,'' as g_note from t_sum order by id");
        jj->setFooterValue(98765432.5);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCoreApplication::processEvents();  // the footer figures
        QCOMPARE(grid.footerText("g_kc"), QStringLiteral("12000003.75"));
        QCOMPARE(grid.footerText("g_jj"), QStringLiteral("98765432.50"));
        const QFontMetrics fm = grid.view()->fontMetrics();
        for (const char *field : {"g_kc", "g_jj"}) {
            const QString text = grid.footerText(field);
            QVERIFY2(grid.column(field)->width() - 9 >= fm.horizontalAdvance(text),
                     qPrintable(QString("%1: %2 px for \"%3\"").arg(field).arg(grid.column(field)->width()).arg(text)));
        }
    }

    // A column whose format or visibility a window sets after the rows came
    // (a report that formats its columns once its search has run) still
    // measures its figures: it stands as wide as its widest figure.
    void columnsMeasureFiguresFormattedLater_data()
    {
        QTest::addColumn<bool>("shownLater");
        QTest::newRow("format given after the rows") << false;
        QTest::newRow("column shown after the rows") << true;
    }
    void columnsMeasureFiguresFormattedLater()
    {
        QFETCH(bool, shownLater);
        DataGrid grid;
        grid.resize(900, 300);
        grid.addColumn("g_sn", "编号", 60);
        GridColumn *je = grid.addColumn("j_zje", "金额", 40);
        const auto format = [je] {
            je->setCurrency(true);
            je->setDisplayFormat("￥,0.00;-￥,0.00");
        };
        if (shownLater) {
            format();
            je->setVisible(false);
        }
        grid.setRows({"g_sn", "j_zje"}, {{"S1", 12345678.9}, {"S2", -23456789.01}});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        if (shownLater)
            je->setVisible(true);
        else
            format();
        QCoreApplication::processEvents();
        const QFontMetrics fm = grid.view()->fontMetrics();
        for (int r = 0; r < 2; ++r) {
            const QString text = grid.displayText(r, "j_zje");
            QVERIFY2(je->width() >= fm.horizontalAdvance(text) + 8,
                     qPrintable(QString("%1 px for \"%2\"").arg(je->width()).arg(text)));
        }
    }

    // A figure with less room than it needs (its column dragged narrower, or
    // standing partly behind the grid's right or left edge) is never shown
    // with digits silently missing: it shows cut with "…" and its tooltip
    // gives it whole, in its cell and in the footer under it. Set
    // JXC_SCREENSHOT_DIR to keep the pictures.
    void figuresCutShowTheirMark_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::addColumn<double>("amount");
        QTest::newRow("column dragged narrower") << "narrow" << 12345678.91;
        QTest::newRow("column at the right edge") << "right" << 23456789.12;
        QTest::newRow("column past the left edge") << "left" << 34567891.23;
    }
    void figuresCutShowTheirMark()
    {
        QFETCH(QString, cut);
        QFETCH(double, amount);
        DataGrid grid;
        const bool left = cut == QLatin1String("left");
        if (left)
            addAmountColumn(grid);
        grid.addColumn("g_sn", "编号", 80)->setFooterText("合计：");
        grid.addColumn("g_name", "名称", 200);
        if (!left)
            addAmountColumn(grid);
        grid.setRows({"g_sn", "g_name", "j_zje"}, {{"S1", "甲", amount}});
        grid.resize(cut == QLatin1String("narrow") ? 700 : left ? 300 : 360, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCoreApplication::processEvents();  // the footer figures
        QTableView *view = grid.view();
        const int je = grid.column("j_zje")->index();
        if (cut == QLatin1String("narrow"))
            view->horizontalHeader()->resizeSection(je, 60);
        else if (left)
            view->horizontalScrollBar()->setValue(50);
        const QFontMetrics fm = view->fontMetrics();

        // The cell: what of it is in sight is too narrow for the figure.
        const QString text = grid.displayText(0, "j_zje");
        const QRect cell = view->visualRect(grid.model()->index(0, je)) & view->viewport()->rect();
        QVERIFY2(!cell.isEmpty() && cell.width() < fm.horizontalAdvance(text) + 6,
                 qPrintable(QString("%1 px in sight for \"%2\"").arg(cell.width()).arg(text)));
        QCOMPARE(toolTipAt(view->viewport(), cell.center()), text);
        const QString mark(QChar(0x2026));
        const QString shown = grid.shownText(0, "j_zje");
        QVERIFY2(shown.endsWith(mark) && text.startsWith(shown.chopped(1))
                     && fm.horizontalAdvance(shown) + 6 <= cell.width(),
                 qPrintable(shown));

        // The footer under it.
        QWidget *footer = view->findChild<QWidget *>("gridFooter");
        QVERIFY(footer);
        const QString total = grid.footerText("j_zje");
        QCOMPARE(total, formatFloat("#,0.00;-#,0.00", amount));
        const QRect under =
            QRect(view->horizontalHeader()->sectionViewportPosition(je), 0, view->columnWidth(je), footer->height())
            & footer->rect();
        QVERIFY(!under.isEmpty() && under.width() < fm.horizontalAdvance(total) + 9);
        QCOMPARE(toolTipAt(footer, under.center()), total);
        const QString shownTotal = grid.shownFooterText("j_zje");
        QVERIFY2(shownTotal.endsWith(mark) && total.startsWith(shownTotal.chopped(1))
                     && fm.horizontalAdvance(shownTotal) + 9 <= under.width(),
                 qPrintable(shownTotal));
        if (const QString dir = qEnvironmentVariable("JXC_SCREENSHOT_DIR"); !dir.isEmpty())
            QVERIFY(grid.grab().save(dir + "/datagrid_cut_" + cut + ".png"));
    }

    // The grid paints its cells itself from texts laid out once; what shows
    // must be what the style paints, pixel for pixel: in a current
    // (selected) row, a plain and an alternate one, a row in red, left and
    // right aligned, and a text too wide for its cell (cut by the style).
    void cellsPaintAsTheStylePaints_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("amount");
        QTest::newRow("code") << QVariant("CJ26121210001") << false;
        QTest::newRow("chinese name") << QVariant("华润万家超市（深圳）有限公司") << false;
        QTest::newRow("mixed scripts") << QVariant("A4复印纸 70g 500张/包 Ünïcode") << false;
        QTest::newRow("text wider than its cell") << QVariant(QString(40, QChar(0x7532))) << false;
        QTest::newRow("text with a line break") << QVariant("第一行\n第二行") << false;
        QTest::newRow("amount") << QVariant(12345678.91) << true;
        QTest::newRow("negative amount") << QVariant(-0.5) << true;
        QTest::newRow("no text") << QVariant(QString()) << false;
        QTest::newRow("NULL") << QVariant() << false;
    }
    void cellsPaintAsTheStylePaints()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, amount);
        DataGrid grid;
        grid.resize(600, 200);
        grid.addColumn("g_sn", "编号", 60);
        grid.addColumn("g_name", "名称", 300);
        if (amount)
            addAmountColumn(grid);
        grid.setTextColorRule([](int row, const QString &) { return row == 2 ? QColor(Qt::red) : QColor(); });
        const QList<QVariantList> rows(4, QVariantList{"S1", amount ? QVariant("甲") : value, value});
        grid.setRows({"g_sn", "g_name", "j_zje"}, rows);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.currentRow(), 0);
        QWidget *viewport = grid.view()->viewport();
        const QImage ours = viewport->grab().toImage();
        QAbstractItemDelegate *delegate = grid.view()->itemDelegate();
        QStyledItemDelegate styled;
        grid.view()->setItemDelegate(&styled);
        const QImage theStyles = viewport->grab().toImage();
        grid.view()->setItemDelegate(delegate);
        QCOMPARE(ours.size(), theStyles.size());
        for (int y = 0; y < ours.height(); ++y) {
            for (int x = 0; x < ours.width(); ++x) {
                if (ours.pixel(x, y) != theStyles.pixel(x, y)) {
                    if (const QString dir = qEnvironmentVariable("JXC_SCREENSHOT_DIR"); !dir.isEmpty()) {
                        ours.save(dir + "/datagrid_cells_ours.png");
                        theStyles.save(dir + "/datagrid_cells_style.png");
                    }
                    QFAIL(qPrintable(QString("pixel %1,%2 differs").arg(x).arg(y)));
                }
            }
        }
    }

    // The grid draws its solid lines itself: what shows must be what Qt's
    // own lines give, pixel for pixel, wherever sections stand (scrolled
    // either way, a column hidden or moved, rows that stop short of the
    // view, right to left, bands), painted whole and painted in part
    // (the strip a scroll uncovers).
    void gridLinesAsQtDrawsThem_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("plain") << "";
        QTest::newRow("scrolled across") << "across";
        QTest::newRow("scrolled down") << "down";
        QTest::newRow("column hidden") << "hidden";
        QTest::newRow("column moved") << "moved";
        QTest::newRow("rows short of the view") << "few";
        QTest::newRow("no rows") << "none";
        QTest::newRow("right to left") << "rtl";
        QTest::newRow("bands") << "bands";
    }
    void gridLinesAsQtDrawsThem()
    {
        QFETCH(QString, change);
        DataGrid grid;
        grid.resize(420, 240);
        if (change == "rtl")
            grid.setLayoutDirection(Qt::RightToLeft);
        const QStringList fields{"g_sn", "g_name", "g_kc", "g_note", "g_sptm"};
        grid.addColumn("g_sn", "编号", 70);
        grid.addColumn("g_name", "名称", 140);
        GridColumn *kc = grid.addColumn("g_kc", "库存", 90);
        setSlColumnFormat(kc);
        grid.addColumn("g_note", "备注", 120);
        grid.addColumn("g_sptm", "条码", 110);
        if (change == "bands") {
            grid.column("g_sn")->setBand("商品");
            grid.column("g_name")->setBand("商品");
        }
        QList<QVariantList> rows;
        const int count = change == "few" ? 2 : change == "none" ? 0 : 40;
        for (int i = 0; i < count; ++i)
            rows << QVariantList{QString("S%1").arg(i), QString("名称%1").arg(i), 1.5 * i, "x", "69"};
        grid.setRows(fields, rows);
        if (change == "hidden")
            grid.column("g_name")->setVisible(false);
        if (change == "moved")
            grid.moveColumn("g_sptm", 0);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTableView *view = grid.view();
        if (change == "across")
            view->horizontalScrollBar()->setValue(37);
        if (change == "down")
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QWidget *viewport = view->viewport();
        const auto shown = [&grid, viewport] {
            const QImage screen = grid.screen()->grabWindow(grid.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            return screen.copy(QRect(viewport->mapTo(&grid, QPoint(0, 0)), viewport->size()));
        };
        // Painted whole; then the strip a scroll across uncovers painted
        // (the rest of the viewport moved as it stood).
        const auto paintings = [&] {
            const QImage whole = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QScrollBar *bar = view->horizontalScrollBar();
            const int from = bar->value();
            bar->setValue(from > 10 ? from - 10 : from + 10);
            QCoreApplication::processEvents();
            const QImage scrolled = shown();
            bar->setValue(from);
            QCoreApplication::processEvents();
            return std::make_pair(whole, scrolled);
        };
        const auto ours = paintings();
        view->setGridStyle(Qt::SolidLine);
        viewport->repaint();
        const auto qts = paintings();
        QCOMPARE(view->gridStyle(), Qt::SolidLine);
        const auto compare = [&change](const QImage &a, const QImage &b, const char *what) {
            QCOMPARE(a.size(), b.size());
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x) {
                    if (a.pixel(x, y) != b.pixel(x, y)) {
                        if (const QString dir = qEnvironmentVariable("JXC_SCREENSHOT_DIR"); !dir.isEmpty()) {
                            a.save(dir + QString("/gridlines_%1_ours.png").arg(change));
                            b.save(dir + QString("/gridlines_%1_qt.png").arg(change));
                        }
                        QFAIL(qPrintable(QString("%1: pixel %2,%3 differs").arg(what).arg(x).arg(y)));
                    }
                }
            }
        };
        compare(ours.first, qts.first, "painted whole");
        compare(ours.second, qts.second, "after a scroll");
    }

    void gridTakesTheFocusOnItsRows()
    {
        // A window that focuses the grid puts the keyboard on its rows:
        // Down moves the current row.
        DataGrid grid;
        grid.addColumn("g_sn", "商品编号", 100);
        grid.setRows({"g_sn"}, {{"A"}, {"B"}, {"C"}});
        grid.show();
        grid.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid.view()));
        QCOMPARE(grid.currentRow(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(grid.currentText("g_sn"), QString("B"));
    }

    // The footer row stands under the rows and above the horizontal scroll
    // bar, as wide as the rows' area, after whatever changes the grid's
    // layout; the last row scrolls wholly into sight above it, and the
    // footer's figure shows whole.
    void footerStandsBetweenRowsAndScrollBar_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("search again") << "search";
        QTest::newRow("more rows") << "rows";
        QTest::newRow("narrower") << "narrow";
        QTest::newRow("lower") << "low";
        QTest::newRow("larger font") << "font";
        QTest::newRow("bands") << "bands";
        QTest::newRow("scrolled") << "scroll";
        QTest::newRow("column moved") << "move";
        QTest::newRow("footer added") << "footer";
    }
    void footerStandsBetweenRowsAndScrollBar()
    {
        QFETCH(QString, change);
        DataGrid grid;
        grid.resize(520, 300);
        grid.addColumn("g_sn", "编号", 80)->setFooterText("合计：");
        grid.addColumn("g_name", "名称", 160);
        GridColumn *kc = grid.addColumn("g_kc", "库存", 90);
        setSlColumnFormat(kc);
        setSlFooterFormat(kc);
        if (change != "footer")
            kc->setFooterSum();
        grid.addColumn("g_note", "备注", 120);
        const QStringList fields{"g_sn", "g_name", "g_kc", "g_note"};
        const auto rowsOf = [](int n) {
            QList<QVariantList> rows;
            for (int i = 1; i <= n; ++i)
                rows.append({QString("S%1").arg(i), QString("名%1").arg(i), double(i), QString()});
            return rows;
        };
        grid.setRows(fields, rowsOf(3));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTest::qWait(20);

        int rows = 3;
        if (change == "search") {
            grid.setRows(fields, rowsOf(rows));
        } else if (change == "rows") {
            rows = 40;
            grid.setRows(fields, rowsOf(rows));
        } else if (change == "narrow") {
            grid.column("g_note")->setWidth(400);
            grid.resize(300, 300);
        } else if (change == "low") {
            rows = 40;
            grid.setRows(fields, rowsOf(rows));
            grid.resize(520, 150);
        } else if (change == "font") {
            rows = 40;
            grid.setRows(fields, rowsOf(rows));
            QFont f = grid.font();
            f.setPointSizeF(f.pointSizeF() * 1.6);
            grid.setFont(f);
        } else if (change == "bands") {
            rows = 40;
            grid.column("g_sn")->setBand("商品");
            grid.column("g_name")->setBand("商品");
            grid.setRows(fields, rowsOf(rows));
        } else if (change == "scroll") {
            rows = 40;
            grid.column("g_note")->setWidth(400);
            grid.setRows(fields, rowsOf(rows));
            grid.view()->horizontalScrollBar()->setValue(grid.view()->horizontalScrollBar()->maximum());
        } else if (change == "move") {
            grid.view()->horizontalHeader()->moveSection(2, 0);
        } else if (change == "footer") {
            kc->setFooterSum();
        }
        QTest::qWait(20);

        QTableView *view = grid.view();
        QWidget *footer = view->findChild<QWidget *>("gridFooter");
        QVERIFY(footer && footer->isVisible());
        const QRect rowsArea = view->viewport()->geometry();
        const QRect under = footer->geometry();
        QCOMPARE(under.top(), rowsArea.bottom() + 1);
        QCOMPARE(under.left(), rowsArea.left());
        QCOMPARE(under.width(), rowsArea.width());
        QVERIFY2(under.height() > footer->fontMetrics().height(), qPrintable(QString::number(under.height())));
        // Every row as high as its text needs (a font given after the grid was built too).
        QVERIFY2(view->rowHeight(rows - 1) >= view->fontMetrics().height() + 4,
                 qPrintable(QString("row %1, text %2").arg(view->rowHeight(rows - 1)).arg(view->fontMetrics().height())));
        const QRect header = view->horizontalHeader()->geometry();
        QCOMPARE(header.bottom() + 1, rowsArea.top());
        QScrollBar *across = view->horizontalScrollBar();
        if (change == "narrow" || change == "scroll") {
            QVERIFY(across->isVisible());
        }
        if (across->isVisible()) {
            const QRect bar(across->mapTo(view, QPoint(0, 0)), across->size());
            QVERIFY2(bar.top() > under.bottom(), qPrintable(QString("bar at %1, footer to %2").arg(bar.top()).arg(under.bottom())));
        } else {
            QVERIFY(under.bottom() <= view->contentsRect().bottom());
        }
        // The last row whole in sight when scrolled to the end.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const QRect last = view->visualRect(grid.model()->index(rows - 1, 0));
        QVERIFY2(last.isValid() && last.bottom() < view->viewport()->height(),
                 qPrintable(QString("last row to %1 of %2").arg(last.bottom()).arg(view->viewport()->height())));
        const QString total = QString::number(rows * (rows + 1) / 2) + ".00";
        QCOMPARE(grid.footerText("g_kc"), total);
        if (change != "narrow" && change != "scroll")
            QCOMPARE(grid.shownFooterText("g_kc"), total);
        // Nothing stale on the screen: it holds what a fresh paint gives.
        QTest::qWait(20);
        const QImage fresh = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage screen = grid.screen()->grabWindow(grid.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(screen == fresh);
        if (const QString dir = qEnvironmentVariable("JXC_SCREENSHOT_DIR"); !dir.isEmpty())
            QVERIFY(screen.save(dir + "/datagrid_footer_" + change + ".png"));
    }

    // Whatever a search or a change of the columns changed shows: the header
    // and the footer are painted again where they must be, and what is on
    // the screen afterwards is what the grid paints afresh. A search leaves
    // the rows' area where it stands (a new geometry repaints all of the
    // grid).
    void repaintsWhatASearchChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("headerPaints");  // 1 yes, 0 no, -1 either
        QTest::addColumn<int>("footerPaints");
        // The footer's sums come a turn of the event loop after the rows.
        QTest::newRow("same rows") << "" << 0 << -1;
        QTest::newRow("same rows of a query") << "query" << 0 << -1;
        QTest::newRow("other figures") << "figures" << -1 << 1;
        QTest::newRow("other figures of a query") << "query figures" << -1 << 1;
        QTest::newRow("sort mark") << "sort" << 1 << -1;
        QTest::newRow("caption") << "caption" << 1 << -1;
        QTest::newRow("column width") << "width" << 1 << 1;
        QTest::newRow("column hidden") << "hidden" << 1 << 1;
    }
    void repaintsWhatASearchChanged()
    {
        QFETCH(QString, change);
        QFETCH(int, headerPaints);
        QFETCH(int, footerPaints);
        struct EventCount : QObject {
            QEvent::Type type;
            int n = 0;
            explicit EventCount(QEvent::Type t) : type(t) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                n += e->type() == type;
                return false;
            }
        };
        DataGrid grid;
        grid.resize(700, 260);
        grid.addColumn("g_sn", "编号", 80)->setFooterText("记录数：");
        grid.addColumn("g_name", "名称", 120)->setFooterCount();
        GridColumn *kc = grid.addColumn("g_kc", "库存", 90);
        setSlColumnFormat(kc);
        setSlFooterFormat(kc);
        kc->setFooterSum();
        grid.addColumn("g_note", "备注", 60);
        const QStringList fields{"g_sn", "g_name", "g_kc", "g_note"};
        const QList<QVariantList> rows{{"A1", "甲", 12.5, ""}, {"A2", "乙", 30.25, "x"}};
        const bool query = change.startsWith("query");
        if (query) {
            db::execSql("update t_goods set g_kc = ? where id = ?", {12.5, 1});
            db::execSql("update t_goods set g_kc = ? where id = ?", {30.25, 2});
            grid.setFewRows(true);
            grid.setQuery("select g_sn, g_name, g_kc, g_sptm as g_note from t_goods where id <= 2 order by id");
        } else {
            grid.setRows(fields, rows);
        }
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTest::qWait(20);
        QHeaderView *header = grid.view()->horizontalHeader();
        QWidget *footer = grid.view()->findChild<QWidget *>("gridFooter");
        QVERIFY(footer && footer->isVisible());
        EventCount headerCount(QEvent::Paint), footerCount(QEvent::Paint), resized(QEvent::Resize);
        header->viewport()->installEventFilter(&headerCount);
        footer->installEventFilter(&footerCount);
        grid.view()->viewport()->installEventFilter(&resized);

        QList<QVariantList> next = rows;
        if (change == "figures")
            next[1][2] = 31.25;
        else if (change == "sort")
            grid.sortBy("g_kc", Qt::DescendingOrder);
        else if (change == "caption")
            grid.column("g_name")->setCaption("品名");
        else if (change == "width")
            grid.column("g_name")->setWidth(150);
        else if (change == "hidden")
            grid.column("g_name")->setVisible(false);
        else if (change == "query figures")
            db::execSql("update t_goods set g_kc = ? where id = ?", {31.25, 2});
        if (query)
            grid.reload();
        else
            grid.setRows(fields, next);
        QTest::qWait(20);
        QCoreApplication::processEvents();
        QCOMPARE(resized.n, 0);
        if (headerPaints >= 0)
            QCOMPARE(headerCount.n > 0, bool(headerPaints));
        if (footerPaints >= 0)
            QCOMPARE(footerCount.n > 0, bool(footerPaints));
        QCOMPARE(grid.shownFooterText("g_kc"), change.endsWith("figures") ? QString("43.75") : QString("42.75"));
        // The screen holds what a fresh paint of the grid gives.
        const QImage fresh = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage screen = grid.screen()->grabWindow(grid.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(screen.size(), fresh.size());
        for (QWidget *part : {static_cast<QWidget *>(header), footer, grid.view()->viewport()}) {
            const QRect r(part->mapTo(&grid, QPoint(0, 0)), part->size());
            QVERIFY2(screen.copy(r) == fresh.copy(r), part == header ? "header" : part == footer ? "footer" : "rows");
        }
    }

    // The grid as the operator sees it: banded header, formats, a red row,
    // tick boxes and a footer whose sums are drawn in red. Set
    // JXC_SCREENSHOT_DIR to keep the picture.
    void paintedGrid()
    {
        DataGrid grid;
        grid.resize(760, 330);
        grid.addColumn("g_sn", "商品编号", 80)->setBand("商品信息");
        grid.column("g_sn")->setFooterText("记录数：");
        GridColumn *name = grid.addColumn("g_name", "商品名称", 140);
        name->setBand("商品信息");
        name->setFooterCount();
        grid.addColumn("g_sptm", "商品条码", 120)->setBand("商品信息");
        GridColumn *kc = grid.addColumn("g_kc", "当前库存", 90);
        kc->setBand("库存");
        setSlColumnFormat(kc);
        setSlFooterFormat(kc);
        kc->setFooterSum();
        kc->setFooterColor(Qt::red);
        GridColumn *jj = grid.addColumn("g_jj", "预设进价", 110);
        jj->setBand("库存");
        setJeColumnFormat(jj);
        setJeFooterFormat(jj);
        jj->setFooterSum();
        jj->setFooterColor(Qt::red);
        grid.addColumn("g_jy", "禁用", 50);
        grid.setTextColorRule([&grid](int row, const QString &) {
            return grid.value(row, "g_kc").toDouble() < 0 ? QColor(Qt::red) : QColor();
        });
        grid.setQuery("select * from t_goods order by g_sn");
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTest::qWait(20);  // the footer figures come with the next turn of the event loop

        const QImage image = grid.grab().toImage();
        QVERIFY(!image.isNull());
        // Red sum text inside the footer strip, under the stock column.
        QWidget *footer = grid.view()->findChild<QWidget *>("gridFooter");
        QVERIFY(footer && footer->isVisible());
        const QRect strip(footer->mapTo(&grid, QPoint(0, 0)), footer->size());
        int red = 0;
        for (int y = strip.top(); y <= strip.bottom(); ++y) {
            for (int x = strip.left(); x <= strip.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
            }
        }
        QVERIFY2(red > 10, qPrintable(QString::number(red)));
        if (const QString dir = qEnvironmentVariable("JXC_SCREENSHOT_DIR"); !dir.isEmpty())
            QVERIFY(image.save(dir + "/datagrid.png"));
    }
};

JXC_TEST_CLASS(TestDataGrid)
#include "tst_datagrid.moc"
