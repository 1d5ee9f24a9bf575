// The one place that knows which database engine holds the books: the
// embedded SQLite file (driver QSQLITE, the default) or a PostgreSQL server
// (driver QPSQL, libpq underneath). Everything else speaks one SQL; what the
// engines do differently is written here once: the write lock a transaction
// takes at its begin, the id of an inserted row, the schema's own
// description of itself, cancelling a running statement, and the few
// spellings that differ. A server connection itself (its address, opening,
// deadlines, loss and refusals) is serverconnection.h's; temporary work
// tables are worktable.h's.
#pragma once

// The server connection's routines, for the callers that know them through
// this header.
#include "core/db/serverconnection.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlField>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace jxc::db {

enum class Engine { Sqlite, Postgres };

// The engine of an open (or added) connection, told by its driver.
Engine engineOf(const QSqlDatabase &database);
inline bool isPostgres(const QSqlDatabase &database) { return engineOf(database) == Engine::Postgres; }
// The question the rooms above may ask: do these books live on a database
// server (a server set, several desks at once) rather than in a file of this
// machine? It chooses between procedures that differ in kind (a file set's
// backup copies its file, a server set's copies its rows; desks and the
// set's being held alone exist on a server only), never a statement's
// spelling: what differs in SQL is written in this room.
inline bool onServer(const QSqlDatabase &database) { return isPostgres(database); }
// True where a large grouping is read fastest through an index that holds
// every column it reads in the grouping's order (SQLite walks it instead of
// the table and sorts nothing). A server groups faster by its parallel scan
// and sort of the table than by its serial walk of such an index, which
// compares the case-blind keys of every entry: there the index would only
// be written, and is not made. The same engines keep the ledger detail's
// order as an index (a long period's first page walks it instead of
// sorting every row; a server cuts its page by a parallel bounded sort).
inline bool groupsThroughCoveringIndexes(Engine engine) { return engine == Engine::Sqlite; }
inline bool groupsThroughCoveringIndexes(const QSqlDatabase &database)
{
    return groupsThroughCoveringIndexes(engineOf(database));
}
// The same for the server's design of a set's catalog (no connection at hand).
inline bool serverGroupsThroughCoveringIndexes() { return groupsThroughCoveringIndexes(Engine::Postgres); }
// " and <term>" where the engine keeps the partial grouping indexes (SQLite),
// nothing on a server. The term is one that holds for every row the
// statement counts anyway and is part of such an index's condition: SQLite
// reads a partial index only for a statement that states every term of its
// condition, so a statement says it where that index is the read it wants,
// and no other statement is drawn to the index.
QString groupingIndexTerm(const QSqlDatabase &database, const QString &term);

// A yes/no column (declared BOOLEAN) as a driver describes it in a result:
// Bool on SQLite, numeric(1,0) on a server (serverColumnType).
bool isYesNoField(const QSqlField &field);
// A number column (not a yes/no one) as a driver describes it in a result;
// on SQLite a column declared with a number affinity (INTEGER, REAL,
// NUMERIC...). A column a driver cannot name the type of (an expression on
// SQLite) is none.
bool isNumberField(const QSqlField &field);
bool isNumberDeclaration(const QString &declared);

// --- writes -------------------------------------------------------------------

// Begins the outermost write transaction of a connection. SQLite: BEGIN
// IMMEDIATE. PostgreSQL: BEGIN, then the account set's advisory lock
// (pg_advisory_xact_lock), so that the writes of one set follow each other
// as on SQLite; reads never wait for it. Another desk's lock is waited for
// with kWaitingForWriteText and can be stopped (AppError).
void beginWrite(const QSqlDatabase &database);
// True for a statement that changes the books (and so takes the write lock
// on a server even outside a transaction).
bool isWriteStatement(const QString &sql);


// Runs an insert of one row and gives the id the row received: RETURNING id
// on PostgreSQL (the driver's last insert id is not the row's id there),
// the driver's last insert id on SQLite.
qint64 insertReturningId(QSqlDatabase database, const QString &insertSql, const QVariantList &binds = {});

// --- spellings ------------------------------------------------------------------

// The operator of a LIKE that ignores the case of ASCII letters, as SQLite's
// LIKE does on every column: "like" on SQLite, "ilike" on PostgreSQL.
QString caseInsensitiveLike(const QSqlDatabase &database);
// Rows of equal sort keys come in an order of the moment, which a page's
// limit changes (a server's sort), so that the pages cut from one order by
// limit and offset fit together only when the order ends with every column
// as its last keys. SQLite keeps the order it reads tied rows in: false.
bool pagesNeedTieBreak(const QSqlDatabase &database);
// True where the first page of a select whose rows are few (a short period
// read through a date index, or a grouping's result: one row a group, at
// most ~10^5 even over all time) is best read with its footers' count and sums
// beside each row, as totals over the whole result (window aggregates), in
// one statement: a server then reads the period's rows once, where the page
// and then the footers' figures are two statements, each planned, read and
// sent for on its own (a month at 10^6 ledger rows: each about the whole
// floor). SQLite tallies the figures on the page's own pass (RowTally) or
// reads them after it from pages it keeps in memory: false.
bool figuresBesideFewRows(const QSqlDatabase &database);
// A first page sorted from most of a large table is best cut from narrow
// rows (the rows' ids and sort keys) and its few rows read whole after, by
// id (GridModel::setKeyedPages): a server computes every column of every
// row and carries it through its sort (10^6 ledger rows, all time: the
// detail's page and footers 1.10–1.52 s against 1.21–1.69 s, four runs).
// SQLite's bounded sort keeps only its page's records and its footers are
// tallied on the same pass either way: there the narrow pass measured no
// faster (1.51–1.76 s against 1.38–1.66 s, slower in two runs of three):
// false.
bool pagesCutFromKeys(const QSqlDatabase &database);
// A long period's ledger detail takes its footers from the ledger's kept
// totals (less the rows outside the period) instead of a pass over its
// rows, on either engine. SQLite's pass tallies four CASE sums a row
// beside the page's sort; a server's pass is a statement of its own beside
// the page's, its exact sums a text-to-numeric conversion of every figure
// (10^6 ledger rows, all time: the totals' statement 150-230 ms against
// the rows' 310-415 ms with four workers, psql, the same minutes).
bool footersFromKeptTotals(const QSqlDatabase &database);
// " order by <id> desc" for a list shown newest first whose rows are a
// period's, picked by a condition on the table's date index. SQLite walks
// the period's ids backwards. A server's planner takes the period's rows as
// spread evenly over the ids and, offered an order the primary key gives,
// walks that key backwards past every newer row to fill a page of an early
// period: there (`byDateIndex`, a period read through its date index) the
// order is spelled so that no index gives it ("<id>+0"), and the period's
// rows are read through its date index and sorted. A period over most of
// the table (not `byDateIndex`) is nearly every row: walking the key
// backwards fills a page at once, where a sort would read every row first.
QString newestFirstOrder(const QSqlDatabase &database, const QString &idColumn, bool byDateIndex);
// The same order for a list whose rows are read by a scan of `table`
// (alias `alias`, its id column "<alias>.id"; not `byDateIndex` above):
// `select` is the list's statement up to its order, ending in its where
// clause, with `binds`. SQLite walks the ids backwards. A server walks its
// primary key backwards only where a first page (`pageRows` rows) lies
// among the table's newest rows: a probe reads the list's rows among them
// (at most a few ten thousand rows of the key, stopped at the page's last
// row). Elsewhere, the list's rows being few among the newest (a list of
// sales in a ledger whose newest rows are of other kinds), the walk would
// read the table backwards, serially, row by row, to its oldest part (at
// 10^6 ledger rows twice the time of the list's own parallel read, where
// the list's page is found by one): there the order is spelled so that no
// index gives it ("<alias>.id+0"), and the list's rows are read by one
// scan and sorted.
QString newestFirstOrderOfScan(const QSqlDatabase &database, const QString &select, const QVariantList &binds,
                               const QString &table, const QString &alias, int pageRows);
// True where newestFirstOrderOfScan walks the key backwards: always on
// SQLite; on a server where the probe finds a first page (`pageRows` rows
// of `select`, as there) among the table's newest rows.
bool newestPageAmongNewest(const QSqlDatabase &database, const QString &select, const QVariantList &binds,
                           const QString &table, const QString &alias, int pageRows);
// " and <condition>" over the rows of `table` (alias `alias`) that
// `condition` selects through an index of the table; `condition` names the
// row "%1". SQLite reads the index alone into a list of the rows' ids
// ("<alias>.id in (select x.id from <table> x where <condition on x>)"),
// which an order by id then walks without sorting and reads only the rows
// of the page. A server is given the condition on the row itself: it reads
// the rows through a bitmap of the index, each page of the table once, where
// the id list makes it read every row twice (the list, then each row by id)
// or, read serially, hash the whole table against the list.
QString indexedRowsCondition(const QSqlDatabase &database, const QString &table, const QString &alias,
                             const QString &condition);
// A condition that is always true, to be joined by "and" into the where
// clause of a read of few rows (a short period through a date index): on a
// server it keeps the whole statement serial. The server otherwise plans
// such a read with parallel workers whenever its costs say a few thousand
// rows would be shared out, and the start of the workers costs more than
// the read (a month's page and footers at 10^6 ledger rows: 5-10 times the
// serial read). A parallel-unsafe function anywhere in a query stops every
// parallel plan of it; current_schema() is such a function, cheap and
// without effect, and the "or true" leaves the rows as they are. SQLite
// reads serially always: there it is "1=1".
QString serialReadCondition(const QSqlDatabase &database);
// `select` as the rows of a statement that reads them as they stand:
// "select * from (<select>) <alias>" where the outer statement's order,
// conditions and limit are applied to the select's own result. A server's
// planner otherwise merges the select into the statement that reads it, and
// given an order by id over a short period's rows (few, found through a date
// index) walks the primary key backwards past every newer row to fill a
// page; kept apart (an "offset 0" no planner merges) the period's rows are
// read first and only they are sorted. SQLite reads the select itself: its
// planner walks the period's ids in order.
QString rowsKeptApart(const QSqlDatabase &database, const QString &select, const QString &alias);
// `expression` (a code, name or flag column that compares without regard
// to case) as a value that compares and sorts exactly as the column does,
// for a statement that compares or sorts it once per row: the column itself
// on SQLite (its NOCASE collation is cheap), its ASCII-folded plain text on
// a server, folded once per row (in a database of the "C" locale lower()
// folds A-Z only and sorts the bytes, as citext does), where citext folds
// both sides of every comparison: a CASE over 20 kinds or a sort of 10^6
// rows by a code spent most of its time folding.
QString foldedText(const QSqlDatabase &database, const QString &expression);
// " join <table> <alias> on <alias>.id=<id>" (" left join" when `left`):
// the one row of `table` whose id `id` names, an expression over the rows
// joined before it (often a subquery that picks the last row of a goods and
// warehouse). SQLite looks each row up by its id. A server's planner may
// instead read the whole table into a hash of ids and probe it with each
// picked id: there the row is read by a lateral select of one row, which
// the planner must run once per row before it, by the primary key.
QString rowByIdJoin(const QSqlDatabase &database, const QString &table, const QString &alias, const QString &id,
                    bool left = false);
// " cross join <table> <alias>" keeping the rows that `condition` (over
// <alias> and the rows joined before it) picks for each row before it: one
// seek of the table's index for each row before it, whatever the planner
// guesses of their number or of the table. SQLite's cross join keeps the
// order the tables are written in and seeks `condition` on an index there.
// A server's planner, short of statistics of the table (a ledger filled
// since it was last analysed, or its pages filled to half), may join some
// of the rows before it only after the table, testing the rest of
// `condition` (a subselect among it) once per row of the table it met, or
// hash the whole table: there the rows are read by a lateral select that
// the planner can neither merge into the join nor run other than once per
// row before it, its subselects over the rows before it computed once
// there and taken into the seek.
QString rowsForEachJoin(const QSqlDatabase &database, const QString &table, const QString &alias,
                        const QString &condition);
// The last row of each group of `table`'s rows (alias `alias`) that share
// the values of `groupColumns` and meet `condition`, "last" by `orderColumns`
// and then the id, read by one ordered pass: a select of the group columns
// and that row's id as "lid", one row a group. An index over the group
// columns, the order columns and the id (in that order, NULL first as the
// engine's indexes sort it) serves the pass. Empty where the engine finds
// such rows sooner by one seek of that index per group, which the caller
// then writes: SQLite seeks a group's last entry in a few microseconds
// (about as long as a pass takes over one group's entries). A server spends
// about as much on a backward seek (8 us) as on reading 16 entries in a
// pass, and over most of a ledger the pass takes ~60% of the seeks' time
// (62,500 goods x warehouses of 10^6 rows: 0.41 s against 0.5 s of seeks
// that also need their pairs listed first, before the rows' own lookups).
QString lastRowOfEachGroup(const QSqlDatabase &database, const QString &table, const QString &alias,
                           const QStringList &groupColumns, const QStringList &orderColumns, const QString &condition);
// An expression for the text the program shows of `expression`'s value,
// the same on every engine: a whole number stored as a double reads "100"
// (SQLite's cast would give "100.0"), other values as cast to text.
QString shownTextSql(const QSqlDatabase &database, const QString &expression);
// The server's type for a column declared as the schema declares it for
// SQLite ("VARCHAR(16) COLLATE NOCASE", "BOOLEAN", "REAL", ...). Throws
// AppError for a declaration the schema does not use.
QString serverColumnType(const QString &declared);
// The id column of every table: ids grow in insertion order and are never
// reused.
QString idColumnDefinition(Engine engine);

// --- the schema as the database describes it -----------------------------------

struct ColumnInfo {
    QString name;
    QString type;          // as the engine records it: "VARCHAR(16)" on SQLite, "citext" on PostgreSQL
    bool caseInsensitive = false;  // COLLATE NOCASE / citext
    bool notNull = false;
    bool hasDefault = false;
    bool primaryKey = false;
    bool autoIncrement = false;    // AUTOINCREMENT / an identity column
};

struct IndexInfo {
    QString name;
    QStringList columns;
    bool unique = false;
    QString where;  // the condition of a partial index, as the engine prints it
};

// The program's tables (not the engine's own), sorted by name.
QStringList tableNames(const QSqlDatabase &database);
// A table's columns in their order; empty for a missing table.
QList<ColumnInfo> tableColumns(const QSqlDatabase &database, const QString &table);
// The names of every index of the program's tables, in one statement.
QStringList indexNames(const QSqlDatabase &database);
// A table's indexes (not the one of its primary key), sorted by name.
QList<IndexInfo> tableIndexes(const QSqlDatabase &database, const QString &table);

// --- id counters and read snapshots -------------------------------------------

// The largest id a table's id counter has given (0 when none yet): SQLite's
// sqlite_sequence row of the table, a server's identity sequence.
qint64 idCounter(const QSqlDatabase &database, const QString &table);
// Sets a table's id counter to `value` (the next id given is value + 1).
// Inside the caller's write transaction.
void setIdCounter(const QSqlDatabase &database, const QString &table, qint64 value);
// One consistent state of the books for the reads that follow, until
// endReadSnapshot: a read-only repeatable-read transaction on a server, a
// read transaction on a file. No transaction may be open on the connection.
void beginReadSnapshot(QSqlDatabase database);
void endReadSnapshot(QSqlDatabase database);

// --- cancel -------------------------------------------------------------------

// Cancels what a connection is running, from any thread: made on the
// connection's own thread before the statement starts. The cancelled
// statement fails; on SQLite with "interrupted", on PostgreSQL with
// "canceling statement due to user request".
class StatementCanceller {
public:
    explicit StatementCanceller(const QSqlDatabase &database);
    ~StatementCanceller();
    StatementCanceller(const StatementCanceller &) = delete;
    StatementCanceller &operator=(const StatementCanceller &) = delete;
    // Asks the engine to stop the running statement; false when it could not
    // be asked (no statement running is not a failure). A server's request is
    // sent from a thread of its own: the call never waits on the line. One
    // that reached the server before the statement began is lost there:
    // while the statement has not ended, call again (kCancelAgainMs).
    bool cancel();
    // Once the statement has ended: waits until the server has taken every
    // request cancel() sent (dbinternal.h awaitCancelTaken), so that a late
    // signal of one does not stop the next statement of `database`.
    void awaitTaken(const QSqlDatabase &database);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

} // namespace jxc::db
