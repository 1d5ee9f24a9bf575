// Long statements watched on the program's thread: while one runs, a tick
// is called back now and then (the caller shows progress there and lets
// events in), and a tick that answers false stops the statement.
//
// On a SQLite file the statement runs on the caller's thread and SQLite
// itself calls the tick while it works (its progress handler); its rows are
// stepped by a cursor as they come. A server's client waits for the answer
// inside libpq, calling nothing back: there the statement runs aside, on a
// thread of its own with its result read whole, while the caller's thread
// ticks by the clock and asks the server to stop the statement
// (StatementCanceller) when the tick says so.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <functional>

struct sqlite3;

namespace jxc::db {

// Called back while a watched statement runs; false asks to stop it.
using StatementTick = std::function<bool()>;

// While it lives, SQLite calls `tick` every `steps` steps of the program of
// each statement `database` runs (its progress handler); a tick that
// answers false interrupts the statement, which then fails. Nothing is
// called back on a server connection.
class StatementTicks {
public:
    StatementTicks(const QSqlDatabase &database, int steps, StatementTick tick);
    ~StatementTicks();
    StatementTicks(const StatementTicks &) = delete;
    StatementTicks &operator=(const StatementTicks &) = delete;

private:
    sqlite3 *m_sqlite = nullptr;
    StatementTick m_tick;
};

// Whether a watched statement of `database` runs aside (runAside), its
// result read whole on that thread: the engine calls no tick back while it
// works (a server). Else it runs on the caller's thread under
// StatementTicks, its rows read by a cursor as they come (a SQLite file).
bool watchRunsAside(const QSqlDatabase &database);

// How often runAside ticks while its work runs, in ms.
inline constexpr int kAsideTickMs = 20;

// Runs `work` (statements of the server connection `database`) on another
// thread (one of the program's threads kept for such work, which never
// end), one such work at a time, while this thread calls `tick` every
// kAsideTickMs. A tick that answers false asks the server to stop the
// running statement, and the wait goes on until `work` has ended: the
// connection is the statement's until it has stopped. Whatever happens on
// this thread, the statement is stopped and `work` has ended before this
// returns. Rethrows what `work` threw.
void runAside(const QSqlDatabase &database, const std::function<void()> &work, const StatementTick &tick);

// Calls `row` with each row of `sql` (its first `columns` values), in order,
// never holding the result whole: on SQLite the statement cache's cursor
// steps through it; on a server a cursor of the server's (declared WITH
// HOLD, so that it lives outside a transaction too) is fetched a batch at a
// time, and other statements may run on the connection between the calls.
// The declaration, where the server computes the whole result, runs through
// `declare` (e.g. aside under a watch). `row` may throw to stop; the
// server's cursor is closed on every path.
void forEachRow(const QSqlDatabase &database, const QString &sql, const QVariantList &binds, int columns,
                const std::function<void(const QVector<QVariant> &row)> &row,
                const std::function<void(const std::function<void()> &statement)> &declare);

} // namespace jxc::db
