// The wait cursor: the guard sets it and gives it back on every path, nested
// guards included, and a grid runs its statement under it.
#include "fixture.h"
#include "testregistry.h"
#include "testtables.h"

#include "core/db/db.h"
#include "core/db/progress.h"
#include "ui/datagrid.h"
#include "ui/gridreader.h"
#include "ui/waitcursor.h"

#include <QApplication>
#include <QTest>
#include <stdexcept>

using namespace jxc;

namespace {

bool waiting() { return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor; }

// Looks at the cursor when a long statement of the grid begins its
// progress (the statement is running then), and cancels it there.
class CursorSeen : public ScriptedProgress {
public:
    int seen = 0;
    int begun = 0;
    void begin(const QString &label, qint64 total) override
    {
        ++begun;
        seen += waiting() ? 1 : 0;
        ScriptedProgress::begin(label, total);
    }
};

// Numbers counted by a recursive statement up to t_len's number: thirty
// million show progress on either engine, ten none.
const QString kCounting = QStringLiteral(
    "with recursive n(i) as (select 1 union all select i+1 from n where i < (select m from t_len)) "
    "select i as seen from n where i > (select m from t_len) - 5");

} // namespace

class TestWaitCursor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void guardSetsAndRestores()
    {
        QVERIFY(!QApplication::overrideCursor());
        {
            WaitCursor outer;
            QVERIFY(waiting());
            {
                WaitCursor inner;
                QVERIFY(waiting());
            }
            QVERIFY(waiting());
        }
        QVERIFY(!QApplication::overrideCursor());
        try {
            WaitCursor guard;
            throw std::runtime_error("the query failed");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    void gridQueryRunsUnderTheWaitCursor()
    {
        jxctest::TempAccountSet set;
        jxctest::asOwner(jxctest::tableSql("create table t_len (m INTEGER)"));
        db::execSql("insert into t_len (m) values (30000000)");
        CursorSeen progress;
        progress.cancelAt(1, kGridProgressText);
        DataGrid grid;
        grid.addColumn("seen", "seen");
        grid.setQuery(kCounting);
        QCOMPARE(progress.begun, 1);
        QCOMPARE(progress.seen, 1);
        QVERIFY(!QApplication::overrideCursor());

        db::execSql("update t_len set m = 10");
        grid.setQuery(kCounting);
        QCOMPARE(grid.rowCount(), 5);
        QCOMPARE(progress.begun, 1);
        db::execSql("update t_len set m = 30000000");
        progress.cancelAt(1, kGridProgressText);
        grid.reload();
        QCOMPARE(progress.begun, 2);
        QCOMPARE(progress.seen, 2);
        QVERIFY(!QApplication::overrideCursor());
    }
};

JXC_TEST_CLASS(TestWaitCursor)
#include "tst_waitcursor.moc"
