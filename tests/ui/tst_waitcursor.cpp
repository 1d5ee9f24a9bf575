// The wait cursor: the guard sets it and gives it back on every path, nested
// guards included, and a grid runs its statement under it.
#include "fixture.h"
#include "testregistry.h"

#include "core/db.h"
#include "ui/datagrid.h"
#include "ui/waitcursor.h"

#include <QApplication>
#include <QSqlDriver>
#include <QTest>
#include <sqlite3.h>
#include <stdexcept>

using namespace jxc;

namespace {

bool waiting() { return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor; }

// cursor_seen(): 1 when the statement runs under the wait cursor.
void cursorSeen(sqlite3_context *context, int, sqlite3_value **) { sqlite3_result_int(context, waiting() ? 1 : 0); }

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
        const QVariant v = db::conn().driver()->handle();
        QCOMPARE(QByteArray(v.typeName()), QByteArray("sqlite3*"));
        sqlite3 *h = *static_cast<sqlite3 *const *>(v.constData());
        QCOMPARE(sqlite3_create_function(h, "cursor_seen", 0, SQLITE_UTF8, nullptr, cursorSeen, nullptr, nullptr),
                 SQLITE_OK);
        DataGrid grid;
        grid.addColumn("seen", "seen");
        grid.setQuery("select cursor_seen() as seen");
        QCOMPARE(grid.value(0, "seen").toInt(), 1);
        QVERIFY(!QApplication::overrideCursor());
        grid.reload();
        QCOMPARE(grid.value(0, "seen").toInt(), 1);
        QVERIFY(!QApplication::overrideCursor());
    }
};

JXC_TEST_CLASS(TestWaitCursor)
#include "tst_waitcursor.moc"
