// The session's temporary work tables: their names, their columns' types
// and their emptying, each written the engine's way here once.
#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>
#include <QString>
#include <QVariantList>

namespace jxc::db {

class StatementCache;

// The qualified name of a temporary table: "temp.<name>" on SQLite,
// "pg_temp.<name>" on PostgreSQL.
QString tempTable(const QSqlDatabase &database, const QString &name);
// Empties the session's temporary table `name`: "delete" on SQLite (which
// reuses the freed pages), TRUNCATE on PostgreSQL. A server never vacuums a
// session's temporary tables, so rows only ever deleted stay there as dead
// versions that every later scan reads: a work table refilled at each search
// grew by its whole size each time. A server refuses TRUNCATE in a
// read-only transaction: empty the table before a ReadSnapshot.
void emptyTemporaryTable(QSqlDatabase database, const QString &name);

// A work table's columns take their types from
// declaredColumnType (core/db/columntypes.h), as the schema's do.

// The id column of a work table whose rows are read in the order they were
// inserted (an insert ... select numbers its rows in the select's order):
// SQLite's rowid, a server's identity column.
QString workTableIdColumn(const QSqlDatabase &database);

// The statement that makes the session's temporary table `name` unless it
// exists, keyed by `key` (a column's declaration, without its key clause),
// whose rows a plain scan reads in the order of their keys, then `columns`
// (declarations), so that rows written in any order are read in the key's
// order without a sort, and an upsert finds its row by the key: SQLite's
// table without rowid. An empty text where the engine keeps no table so (a
// server's table is a heap, read in a key's order through an index or a
// sort): the caller keeps rows in the order it inserts them there.
QString keyOrderedWorkTable(const QSqlDatabase &database, const QString &name, const QString &key,
                            const QString &columns);

// The statement that makes the session's temporary table `name` unless it
// exists, for rows staged within one write transaction: `key` an integer
// primary key, then `columns`, each a name and the server's type of its
// values. On SQLite the columns take no type, so that each keeps its value
// as it was bound. On a server each has its type, and the rows go at every
// commit: a session's temporary table is never vacuumed, and rows only ever
// deleted would pile up as dead versions that every later stage steps over.
QString stageTableStatement(const QSqlDatabase &database, const QString &name, const QString &key,
                            const QList<QPair<QString, QString>> &columns);

// Rows bound to one statement as a VALUES list (the same spelling on both
// engines, whose columns are named column1, column2, ... on both): the
// places of `rows` rows of `columns` values each, "(?,?),(?,?)". A caller
// binds the values row by row and sends at most rowsPerStatement() rows a
// statement.
QString valuesPlaces(int rows, int columns);
// How many rows of `columns` values one statement binds at most (SQLite's
// limit of bound values, with room to spare; a server's text of literals
// stays well under its limits there too).
int rowsPerStatement(int columns);
// Runs a write whose text changes with the number of rows it binds (a
// VALUES list of valuesPlaces()) as `cache` writes (StatementCache::write),
// except that a server runs it as a plain statement instead of preparing
// each of its texts once. Returns the number of rows changed.
int writeRows(StatementCache &cache, const QString &sql, const QVariantList &binds);
// Writes rows of `columns` values each (`binds` holds them one row after
// another) by `sql`, whose lowest place marker takes the VALUES places, in as
// few writeRows() statements as rowsPerStatement() allows. On a server, rows
// beyond one statement's worth for a statement that joins them as a row
// source ("(values %1) as v") go in by COPY into a table of the session's,
// which the statement reads instead (four statements whatever their number).
// Returns the number of rows changed.
int writeRowsInPieces(StatementCache &cache, const QString &sql, int columns, const QVariantList &binds);

// For its life, on a server, the planner's methods `names` (`enable_…`
// settings) are priced out, or the settings `values` (name, value) take
// those values, for the transaction (`transactionLocal`, or made inside
// a transaction or read snapshot) or for the session, and are put back to
// the values they had before it at its end. A value written ">=N" raises
// a whole-number setting to N where it stands between 1 and N, and leaves
// 0 (the server's owner turned it off) and anything above N as they are.
// Nothing on SQLite. The scopes below say which and why.
//
// What the connection's session is known to have (its start's values, what
// the scopes set and put back; dbinternal.h, newSessionSettings) is neither
// read again nor set again: a setting whose value in effect is known to be
// the scope's already takes no statement at either end (a scope that has
// none left sends nothing), and a known value before the scope is not read.
// The record forgets what another statement may have set, a transaction's
// local values when it ends and all of them when a savepoint rolls back or
// the session is new.
class PlannerSettingsScope {
public:
    PlannerSettingsScope(const QSqlDatabase &database, const QStringList &names, bool transactionLocal);
    PlannerSettingsScope(const QSqlDatabase &database, const QList<QPair<QString, QString>> &values,
                         bool transactionLocal);
    ~PlannerSettingsScope();
    PlannerSettingsScope(const PlannerSettingsScope &) = delete;
    PlannerSettingsScope &operator=(const PlannerSettingsScope &) = delete;

private:
    QSqlDatabase m_database;
    QStringList m_names;
    QStringList m_before;  // each setting's value before the scope
    bool m_local = true;
    bool m_set = false;
    bool m_inTransaction = false;   // made inside a transaction or read snapshot
    quint64 m_transactionsEnded = 0;  // the connection's transactions ended when it was made
};

// For its life, inside a transaction, a read in the order of an index is
// read along that index rather than sorted: a server's planner, short of
// statistics or with few rows left after a keyset, would read and sort every
// remaining row for each page of a walk; sorting is priced out for the rest
// of the scope (`enable_sort`, transaction-local), so a sort is planned only
// where no index gives the order. Nothing on SQLite, whose planner walks
// such an index.
class IndexOrderScope : public PlannerSettingsScope {
public:
    explicit IndexOrderScope(const QSqlDatabase &database)
        : PlannerSettingsScope(database, {QStringLiteral("enable_sort")}, true)
    {
    }
};

// For its life, inside a transaction, a statement that joins staged rows
// (writeRowsInPieces) to a large table looks each staged row up by the
// table's key: a server's planner counts the staged rows it has no
// statistics of from the size of their table and, for some thousands of
// them, would read and hash the whole large table for every statement;
// hash and merge joins are priced out for the rest of the scope
// (`enable_hashjoin`, `enable_mergejoin`, transaction-local). Nothing on
// SQLite, which looks rows up by their key.
class KeyLookupScope : public PlannerSettingsScope {
public:
    explicit KeyLookupScope(const QSqlDatabase &database)
        : PlannerSettingsScope(database, {QStringLiteral("enable_hashjoin"), QStringLiteral("enable_mergejoin")}, true)
    {
    }
};

// For its life, a page cut by a limit from the joined rows of a long
// select in the select's order is read by a bounded sort: on a server the
// planner otherwise sorts one table's rows whole (each parallel worker its
// share, on disk at 10^6 rows), joins the others to them in that order and
// finishes the order's last keys above the joins by an incremental sort,
// and no limit reaches a sort below a join. With incremental sort priced
// out (`enable_incremental_sort`, for the session until the scope ends) the
// order is a top-N heapsort of the joined rows, in each worker, and the
// select's costly columns are computed for the page's rows only. Such a
// select over a whole ledger is priced far above the threshold of the
// server's compilation of expressions (`jit`), which then spends most of a
// second compiling what runs once; it is off for the scope too. Nothing on
// SQLite.
//
// `wholeTable`: the select reads most of a large table (a ledger's all time)
// in every statement, its page's and its footers' alike; each may take up
// to kWholeReadWorkers parallel workers (`max_parallel_workers_per_gather`)
// where the server's default is two: both are one pass over every row, on a
// server that has the cores to spare for the operator's wait. A server set
// to more keeps its number, one set to none (0) keeps none; its own
// ceilings (`max_parallel_workers`, `max_worker_processes`) still hold, and
// the figures do not depend on the workers' number (exact sums, a total
// order).
//
// `genericPlans`: the statements the connection keeps prepared are planned
// once, without their values, and that plan used again at every run
// (`plan_cache_mode`): for reads whose plan is the same for any values (a
// short period's rows through the date index, its page's rows by id),
// which the session otherwise plans anew at every search (a month's page
// and footers of the ledger detail, 10^6 rows: 1.1-1.3 ms planning a
// search against 0.02-0.04, the rows by id 1.5-1.8 against 0.1, the same
// plans).
class BoundedSortScope : public PlannerSettingsScope {
public:
    static constexpr int kWholeReadWorkers = 4;
    explicit BoundedSortScope(const QSqlDatabase &database, bool wholeTable = false, bool genericPlans = false)
        : PlannerSettingsScope(database, settings(wholeTable, genericPlans), false)
    {
    }

private:
    static QList<QPair<QString, QString>> settings(bool wholeTable, bool genericPlans)
    {
        QList<QPair<QString, QString>> values{{QStringLiteral("enable_incremental_sort"), QStringLiteral("off")},
                                              {QStringLiteral("jit"), QStringLiteral("off")}};
        if (wholeTable)
            values.append({QStringLiteral("max_parallel_workers_per_gather"), QStringLiteral(">=%1").arg(kWholeReadWorkers)});
        if (genericPlans)
            values.append({QStringLiteral("plan_cache_mode"), QStringLiteral("force_generic_plan")});
        return values;
    }
};

// For its life, the statements the connection keeps prepared are planned
// once, without their values, and that plan is used again at every run
// (`plan_cache_mode`, transaction-local): the session plans every run for
// its values (serverconnection.cpp), which for the keyed statements of a
// posting (one document's lines, goods, warehouses, partner) costs more
// than running them and gives the same plan. Only for statements whose best
// plan does not depend on their values. Made before its write transaction
// begins, the setting goes with that transaction's first statement (no
// statement of its own) and ends with it; made inside a transaction, it
// takes a statement, and the session's setting comes back at the scope's
// end by another while the transaction goes on (a savepoint released into
// an outer one). Nothing on SQLite.
class GenericPlansScope {
public:
    explicit GenericPlansScope(const QSqlDatabase &database);
    ~GenericPlansScope();
    GenericPlansScope(const GenericPlansScope &) = delete;
    GenericPlansScope &operator=(const GenericPlansScope &) = delete;

private:
    QSqlDatabase m_database;
    bool m_pending = false;  // asked of the next write transaction
    bool m_set = false;      // set inside the open transaction
};

// For its life, inside a transaction, the statements that stage a report's
// work rows from a whole ledger (one grouping of some 10^5 rows, one seek a
// goods and warehouse) run as planned, uncompiled, with room to group in
// memory: on a server their estimated cost passes the threshold of its
// just-in-time compiler, which then spent about 0.2 s a statement compiling
// statements of a few hundred ms (`jit` off), and the groupings per goods
// (of the kept totals, of the work rows) spilled to disk in batches at the
// default 4 MB (`work_mem` 32 MB; they take 8 to 20 MB at 10^6 ledger rows).
// Transaction-local. Nothing on SQLite.
class WorkRowsScope : public PlannerSettingsScope {
public:
    explicit WorkRowsScope(const QSqlDatabase &database)
        : PlannerSettingsScope(database, {{QStringLiteral("jit"), QStringLiteral("off")},
                                          {QStringLiteral("work_mem"), QStringLiteral("32MB")}},
                               true)
    {
    }
};

// For its life, inside a transaction, the grouping of a whole ledger into
// its kept totals (their rebuild) has room to group in memory: at 10^6
// ledger rows and the default 4 MB its parallel sorts spilled to disk and
// took 5.1 s; with `work_mem` 64 MB it groups in a parallel hash in memory
// (28 MB a worker, 76 MB to finish) in 1.7 s. Transaction-local. Nothing on
// SQLite.
class WholeLedgerGroupingScope : public PlannerSettingsScope {
public:
    explicit WholeLedgerGroupingScope(const QSqlDatabase &database)
        : PlannerSettingsScope(database, QList<QPair<QString, QString>>{{QStringLiteral("work_mem"), QStringLiteral("64MB")}},
                               true)
    {
    }
};

// For its life, inside a transaction, a select over a large table read in
// ranges of a key (keyRangeBounds: one select a range, joined by union
// all) runs its ranges side by side, each in a worker of its own (the
// server's parallel append of the ranges, up to kRanges at a time), and
// joins by a key nested (each row looked up by its index): a whole
// ledger's pass that a server runs in one process, its comparisons of
// case-blind codes most of its time (the last row of each goods and
// warehouse: 1.3 s in one process, 0.73 s in four at a load of 19), and a
// plain join to the ledger by id, which in a parallel plan the planner
// would otherwise meet with a hash of the whole ledger. Such a select
// writes through insertRowsRead(): an insert's select never runs in
// workers. Transaction-local. Nothing on SQLite.
class ParallelRangesScope : public PlannerSettingsScope {
public:
    static constexpr int kRanges = 4;
    explicit ParallelRangesScope(const QSqlDatabase &database)
        : PlannerSettingsScope(database, {{QStringLiteral("max_parallel_workers_per_gather"), QStringLiteral(">=%1").arg(kRanges)},
                                          {QStringLiteral("enable_hashjoin"), QStringLiteral("off")},
                                          {QStringLiteral("enable_mergejoin"), QStringLiteral("off")}},
                               true)
    {
    }
};

// Values of `column` that cut the rows of `table` into `parts` ranges of
// about as many rows each (its index read at each range's first row; NULL
// in no range), ascending: a select over each range (column >= the value
// before it, < the value after it; the first range has no lower bound, the
// last no upper one) for ParallelRangesScope. Two equal values make an
// empty range. Empty on SQLite, which reads a statement in one thread, on
// a server that gives no parallel workers,
// and where the table has fewer than `parts` rows.
QVariantList keyRangeBounds(const QSqlDatabase &database, const QString &table, const QString &column, int parts);

// Writes the rows of `select` (bound `binds`; its columns in the order of
// `columns`) into the session's temporary table `table`. On a server the
// select is read first and its rows written by COPY, so that it may run in
// parallel workers (ParallelRangesScope), which the server never gives an
// insert's select; on SQLite one insert of the select.
void insertRowsRead(const QSqlDatabase &database, const QString &table, const QStringList &columns,
                    const QString &select, const QVariantList &binds);

// For its life, a statistics window's read of its list (the first page,
// and where the rows are few or grouped the count and sums beside it, one
// statement) runs as planned, uncompiled: a grouping over the whole ledger
// (the gross profit and cost issued summaries, 10^5 groups of 10^6 ledger
// rows) is priced past the server's threshold of compilation and spent
// 0.15-0.2 s compiling itself (`jit` off). A short period's rows (`fewRows`:
// read through the date index, sorted and kept whole for the sums beside
// the page) are also given room to sort and keep them in memory: at the
// default 4 MB the sort of a month's delivery statement (16,736 ledger rows
// of 42 columns) and the store of its rows spilled to disk (`work_mem`
// 32 MB). Not for a whole ledger's grouping: with that room the planner
// groups the ledger serially in a hash, which then has to be sorted, twice
// the time of its parallel grouping. For the session (a window's read is no
// transaction; inside one, for the transaction), put back at the end.
// Nothing on SQLite.
class ListReadScope : public PlannerSettingsScope {
public:
    ListReadScope(const QSqlDatabase &database, bool fewRows)
        : PlannerSettingsScope(database, settings(fewRows), false)
    {
    }

private:
    static QList<QPair<QString, QString>> settings(bool fewRows)
    {
        QList<QPair<QString, QString>> values{{QStringLiteral("jit"), QStringLiteral("off")}};
        if (fewRows)
            values.append({QStringLiteral("work_mem"), QStringLiteral("32MB")});
        return values;
    }
};

// For its life, the connection's statements on this thread are ones whose
// plan no setting of the scopes above changes (a lone seek of an index's
// end: no join, sort, parallel plan, work memory or compile): a session
// scope that ended and left its values to put back (PlannerSettingsScope)
// keeps them pending over these statements instead of sending the put-back
// before them. The next scope that gives the same values again then takes
// them over with no statement at all (a window's next search), and any
// other statement still puts them back first. Nothing on SQLite.
class SettingsIndifferentReads {
public:
    explicit SettingsIndifferentReads(const QSqlDatabase &database);
    ~SettingsIndifferentReads();
    SettingsIndifferentReads(const SettingsIndifferentReads &) = delete;
    SettingsIndifferentReads &operator=(const SettingsIndifferentReads &) = delete;

private:
    QString m_connection;
};

// The words before a statement that make it give its plan, one line a
// node: "explain " on a server; empty on SQLite, whose plan has no such
// text.
QString planPrefix(const QSqlDatabase &database);

} // namespace jxc::db
