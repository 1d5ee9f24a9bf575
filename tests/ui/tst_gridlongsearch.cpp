// A grid statement that runs long (its first page, or the count and sums of
// its footers) shows progress with 取消 once it has run half a second, and
// the operator's cancel stops it: the grid is left empty (or its footers
// blank) and usable, with no error box.
#include "fixture.h"
#include "testregistry.h"

#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <functional>

using namespace jxc;

namespace {

// Numbers 1..n counted by a recursive statement: each row costs a step, and
// no index or table can shortcut it. Thirty million take many seconds.
QString counting(const QString &tail)
{
    return QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < 30000000) "
                          "select i as g_sn, i as g_kc from n ")
        + tail;
}

// A progress that lets events in at each step, as the window's does, and
// cancels at a given step.
class EventfulProgress : public ScriptedProgress {
public:
    std::function<void()> afterEvents;
    bool step(qint64 done) override
    {
        QCoreApplication::processEvents();
        if (afterEvents)
            afterEvents();
        return ScriptedProgress::step(done);
    }
};

} // namespace

class TestGridLongSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;

private Q_SLOTS:
    void initTestCase() { m_set = std::make_unique<jxctest::TempAccountSet>(); }
    void cleanupTestCase() { m_set.reset(); }

    // The first page comes only after most of the numbers were counted.
    void firstPageCancelled()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.addColumn("g_kc", "库存")->setFooterSum();
        ScriptedPrompter prompter;
        ScriptedProgress progress;
        progress.cancelAt(1, kGridProgressText);
        QElapsedTimer clock;
        clock.start();
        grid.setQuery(counting(QStringLiteral("where i > 29999000")));
        QCoreApplication::processEvents();
        QVERIFY2(clock.elapsed() < 5000, "the statement was not stopped");
        QCOMPARE(progress.records().size(), 1);
        QCOMPARE(progress.records().first().label, kGridProgressText);
        QVERIFY(progress.records().first().ended);
        QVERIFY(grid.isEmpty());
        QCOMPARE(grid.rowCount(), 0);
        QCOMPARE(prompter.records().size(), 0);

        // Usable: the next search shows its rows and figures.
        grid.setQuery("select 'A1' as g_sn, 2.5 as g_kc union all select 'A2', 4");
        QCoreApplication::processEvents();
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.text(1, "g_sn"), QString("A2"));
        QCOMPARE(grid.sum("g_kc"), 6.5);
        QCOMPARE(prompter.records().size(), 0);
    }

    // The first page comes at once; the count and the sums of the footers,
    // computed once control is back in the event loop, run long.
    void footerFiguresCancelled()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号")->setFooterCount("记录数：");
        grid.addColumn("g_kc", "库存")->setFooterSum();
        ScriptedPrompter prompter;
        ScriptedProgress progress;
        progress.cancelAt(1, kGridProgressText);
        grid.setQuery(counting(QString()));
        QCOMPARE(grid.model()->fetchedCount(), GridModel::kFirstPage);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(50);
        QVERIFY2(clock.elapsed() < 5000, "the statement was not stopped");
        QCOMPARE(progress.records().size(), 1);
        QVERIFY(progress.records().first().ended);
        QCOMPARE(prompter.records().size(), 0);
        // The rows stay; the figures are not there.
        QCOMPARE(grid.model()->fetchedCount(), GridModel::kFirstPage);
        QCOMPARE(grid.text(63, "g_sn"), QString("64"));
        QVERIFY(!grid.model()->cachedSum("g_kc"));
        QVERIFY(!grid.model()->cachedCount());
    }

    // The events one grid's long statement lets in (its progress) run no
    // statement of another grid on the same connection meanwhile: that
    // grid's footer figures wait until the statement is over, then come.
    void otherGridWaitsForTheStatement()
    {
        ScriptedPrompter prompter;
        DataGrid other;
        other.addColumn("g_sn", "编号")->setFooterCount("记录数：");
        other.addColumn("g_kc", "库存")->setFooterSum();
        other.setQuery(counting(QStringLiteral("where i <= 1000")).replace("30000000", "1000"));
        QCOMPARE(other.model()->fetchedCount(), GridModel::kFirstPage);
        QVERIFY(!other.model()->cachedCount());  // its figures come in the event loop

        EventfulProgress progress;
        progress.cancelAt(20, kGridProgressText);
        bool figuresMeanwhile = false;
        progress.afterEvents = [&] { figuresMeanwhile |= other.model()->cachedCount().has_value(); };
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.setQuery(counting(QStringLiteral("where i > 29999000")));
        QVERIFY(grid.isEmpty());
        QCOMPARE(progress.records().size(), 1);
        QVERIFY(progress.records().first().ended);
        QVERIFY(!figuresMeanwhile);

        QTRY_VERIFY(other.model()->cachedCount().has_value());
        QCOMPARE(*other.model()->cachedCount(), 1000);
        QCOMPARE(*other.model()->cachedSum("g_kc"), 500500.0);
        QCOMPARE(prompter.records().size(), 0);
    }

    // A statement shorter than half a second shows no progress at all.
    void shortStatementShowsNothing()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号")->setFooterCount("记录数：");
        ScriptedProgress progress;
        grid.setQuery(counting(QStringLiteral("where i <= 1000")).replace("30000000", "1000"));
        QTest::qWait(20);
        QCOMPARE(grid.rowCount(), 1000);
        QCOMPARE(progress.records().size(), 0);
    }
};

JXC_TEST_CLASS(TestGridLongSearch)
#include "tst_gridlongsearch.moc"
