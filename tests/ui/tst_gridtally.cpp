// A grid whose select is sorted whole before its first page takes the count
// and the sums of its footers from that same pass. Whatever the shape of the
// select (joins that drop rows, a join only for its condition, an outer join,
// a condition with a subquery, DISTINCT, the view's filter and sort), the
// figures are those of the aggregate statement over the same rows; the
// shapes where the pass cannot see exactly the result's rows read them the
// plain way.
#include "fixture.h"
#include "testregistry.h"
#include "testtables.h"

#include "core/db/db.h"
#include "core/db/transaction.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"
#include "ui/gridtally.h"

#include <QTest>

using namespace jxc;

class TestGridTally : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;

private Q_SLOTS:
    void initTestCase()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        // A server column holds numbers only: its quantities are REAL.
        jxctest::asOwner(jxctest::tableSql(jxctest::onServer()
                                               ? "create table t_tl (id INTEGER PRIMARY KEY, g_sn TEXT, ck TEXT, qty REAL, amt REAL)"
                                               : "create table t_tl (id INTEGER PRIMARY KEY, g_sn TEXT, ck TEXT, qty, amt REAL)"));
        jxctest::asOwner(jxctest::tableSql("create table t_tg (g_sn TEXT PRIMARY KEY, gc_sn TEXT, g_name TEXT)"));
        jxctest::asOwner(jxctest::tableSql("create table t_tc (gc_sn TEXT PRIMARY KEY, gc_name TEXT)"));
        jxctest::asOwner(jxctest::tableSql("create table t_tx (g_sn TEXT)"));
        Transaction t;
        // Goods G0..G29, of which G25.. have no class and the rows name G0..G39:
        // the inner joins drop some rows. Quantities are integers, reals,
        // numeric text, other text (NULL on a server) and NULL.
        for (int g = 0; g < 30; ++g)
            db::execSql("insert into t_tg values (?,?,?)",
                        {QStringLiteral("G%1").arg(g), g < 25 ? QStringLiteral("C%1").arg(g % 4) : QStringLiteral("X"),
                         QStringLiteral("名称%1").arg(g)});
        for (int c = 0; c < 4; ++c)
            db::execSql("insert into t_tc values (?,?)", {QStringLiteral("C%1").arg(c), QStringLiteral("类%1").arg(c)});
        for (int g = 0; g < 40; g += 3)
            db::execSql("insert into t_tx values (?)", {QStringLiteral("G%1").arg(g)});
        for (int i = 1; i <= 3000; ++i) {
            QVariant qty;
            switch (i % 5) {
            case 0: qty = i; break;
            case 1: qty = i * 0.25; break;
            case 2: qty = QString::number(i % 17 - 8); break;
            case 3: qty = jxctest::onServer() ? QVariant() : QVariant(QStringLiteral("abc")); break;
            default: break;  // NULL
            }
            db::execSql("insert into t_tl (g_sn, ck, qty, amt) values (?,?,?,?)",
                        {QStringLiteral("G%1").arg(i % 40), QStringLiteral("库%1").arg(i % 3), qty, (i % 7) * 1.1 - 2});
        }
        t.commit();
    }
    void cleanupTestCase() { m_set.reset(); }

    void figuresOfTheSortedPass_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("filterText");  // "contains" on ck; empty: none
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<bool>("tallied");  // the figures come with the first page
        QTest::newRow("inner joins drop rows")
            << "select l.id, l.ck, l.qty, l.amt, g.g_name, c.gc_name from t_tl l join t_tg g on g.g_sn=l.g_sn "
               "join t_tc c on c.gc_sn=g.gc_sn where l.id>10 order by l.ck, g.g_name, l.id"
            << QString() << QString() << true;
        QTest::newRow("join only for its condition")
            << "select l.id, l.ck, l.qty, l.amt from t_tl l join t_tg g on g.g_sn=l.g_sn join t_tc c on c.gc_sn=g.gc_sn "
               "order by l.ck, l.id"
            << QString() << QString() << false;
        QTest::newRow("outer join")
            << "select l.id, l.ck, l.qty, l.amt, g.g_name from t_tl l left join t_tg g on g.g_sn=l.g_sn order by g.g_name, l.id"
            << QString() << QString() << true;
        QTest::newRow("condition with a subquery")
            << "select l.id, l.ck, l.qty, l.amt, g.g_name from t_tl l join t_tg g on g.g_sn=l.g_sn "
               "where exists (select 1 from t_tx x where x.g_sn=l.g_sn) order by l.ck, l.id"
            << QString() << QString() << false;
        QTest::newRow("distinct")
            << "select distinct l.ck, l.qty, l.amt from t_tl l order by l.ck" << QString() << QString() << false;
        QTest::newRow("filter and sort of the view")
            << "select l.id, l.ck, l.qty, l.amt, g.g_name from t_tl l join t_tg g on g.g_sn=l.g_sn order by l.id"
            << QStringLiteral("库1") << QStringLiteral("amt") << true;
        QTest::newRow("fewer rows than a page")
            << "select l.id, l.ck, l.qty, l.amt, g.g_name from t_tl l join t_tg g on g.g_sn=l.g_sn where l.id<40 "
               "order by l.amt, l.id"
            << QString() << QString() << false;
    }
    void figuresOfTheSortedPass()
    {
        QFETCH(QString, sql);
        QFETCH(QString, filterText);
        QFETCH(QString, sortField);
        QFETCH(bool, tallied);
        const QStringList sums{"qty", "amt"};
        const auto open = [&](DataGrid &grid, bool footers) {
            grid.addColumn("ck", "仓库");
            for (const QString &f : sums) {
                GridColumn *c = grid.addColumn(f, f);
                if (footers)
                    c->setFooterSum();
            }
            if (footers)
                grid.column("ck")->setFooterCount();
            if (!sortField.isEmpty())
                grid.sortBy(sortField);
            if (!filterText.isEmpty())
                grid.setFilter(GridFilter::containsAny({"ck"}, filterText));
            grid.setQuery(sql);
        };
        DataGrid withFooters;
        open(withFooters, true);
        DataGrid apart;
        open(apart, false);
        GridModel *one = withFooters.model();
        GridModel *two = apart.model();
        // The figures are at hand with the first page only where they were
        // tallied (on a SQLite file of a version the tally was tried on).
        if (tallied && accelerationsApply(db::conn()))
            QVERIFY(one->cachedCount().has_value());
        // The same first page as a grid without footers reads (a filter
        // letting few rows through fetches them whole at once).
        QVERIFY(one->fetchedCount() >= two->fetchedCount());
        for (int r = 0; r < two->fetchedCount(); ++r) {
            for (int f = 0; f < two->fields().size(); ++f)
                QCOMPARE(one->rawValue(r, f), two->rawValue(r, f));
        }
        two->ensureAggregates(sums);
        one->ensureAggregates(sums);
        QCOMPARE(one->totalCount(), two->totalCount());
        for (const QString &f : sums)
            QCOMPARE(one->sum(f), two->sum(f));
        QVERIFY(two->totalCount() > 0);
    }
};

JXC_TEST_CLASS(TestGridTally)
#include "tst_gridtally.moc"
