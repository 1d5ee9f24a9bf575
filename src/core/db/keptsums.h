// Totals of a table's rows kept in a table of their own by the engine: each
// insert, delete and update of a watched column adds to (or takes from) the
// total row of the changed row's key, so the totals always equal the sums
// over the rows, whichever statement of the program (or of an import, a
// restore, a copy) wrote them. The keys are expressions over the row; the
// totals are integer sums of expressions over it.
//
// SQLite keeps them by row triggers (one upsert a changed row; an update
// that sets none of the watched columns runs nothing). A server keeps them
// by statement triggers over the transition tables of an insert or delete
// (one grouped upsert a statement, however many rows it wrote) and a row
// trigger on an update that sets a watched column; the triggers' functions
// are plpgsql functions of the set, made and owned by its owner like the
// program's other functions, running as the role that wrote the rows (the
// desks' role writes the totals' rows as it writes any other).
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace jxc::db {

struct KeptTotalsDesign {
    QString name;             // prefix of the trigger names
    QString source;           // the table whose rows are summed
    QString target;           // the table of the totals
    QStringList keyColumns;   // the target's key columns (a unique index over them, with `uniqueWhere`)
    QStringList keyValues;    // per key column, its value over the row `R.` (R. stands for the row)
    QString uniqueWhere;      // the condition of the target's unique index over the key columns
    QStringList sumColumns;   // the target's total columns, the count of rows first
    QStringList sumValues;    // per total column, the row's share (over `R.`)
    QStringList watched;      // the source columns the keys and shares read
    // A table of one row holding totals of the target's own rows (its count
    // of rows, its inexact rows), kept by triggers on the target in the
    // same statement as the target's change: a reader asks it instead of
    // passing over every total row. Empty for none.
    QString tally;
    QStringList tallyColumns;  // the tally's columns
    QStringList tallyValues;   // per tally column, a target row's share (over `T.`; never NULL)
};

// True when the engine of `database` keeps the totals (both do).
bool keepsTotals(const QSqlDatabase &database);
// The statements that make the triggers keeping the totals on the engine
// of `database`, in order, dropping any of their names first (a server's
// with their functions). Run them after the target exists.
QStringList keptTotalsTriggers(const QSqlDatabase &database, const KeptTotalsDesign &design);
// The same statements as a SQLite file holds them (whatever the engine of
// the caller: for the checks of a set's file).
QStringList keptTotalsFileTriggers(const KeptTotalsDesign &design);
// True when the source table has every one of the design's triggers, and
// the target every one of its tally's (by name; what they are is the set
// checks' business).
bool keptTotalsTriggersPresent(const QSqlDatabase &database, const KeptTotalsDesign &design);
// A server's trigger functions (CREATE OR REPLACE FUNCTION ... LANGUAGE
// plpgsql), named as the triggers.
QStringList keptTotalsServerFunctions(const KeptTotalsDesign &design);
// Per trigger name, the shape a server's catalog shows of it (see
// serverTriggerShape): what the catalog check of a set accepts.
QHash<QString, QString> keptTotalsServerTriggerShapes(const KeptTotalsDesign &design);
// A trigger as the catalog check compares it: its table, pg_trigger's
// tgtype, its function, its transition tables and the columns of an
// update trigger (in name order).
QString serverTriggerShape(const QString &table, int type, const QString &function, const QString &oldTable,
                           const QString &newTable, const QStringList &columns);
// Three statement triggers on `table`, named `names` (after insert over
// new_rows, after delete over old_rows, after update over both), each
// executing the function of its own name; their former selves dropped
// first. And the shapes the catalog shows of them.
QStringList serverStatementTriggers(const QStringList &names, const QString &table);
QHash<QString, QString> serverStatementTriggerShapes(const QStringList &names, const QString &table);
// The names of those triggers.
QStringList keptTotalsTriggerNames(const KeptTotalsDesign &design);
// The tally's triggers on the target, its trigger names, a server's
// functions for them and the shapes its catalog shows of them (as for the
// source's triggers above). None when the design has no tally.
QStringList keptTallyTriggers(const QSqlDatabase &database, const KeptTotalsDesign &design);
QStringList keptTallyFileTriggers(const KeptTotalsDesign &design);
QStringList keptTallyTriggerNames(const KeptTotalsDesign &design);
QStringList keptTallyServerFunctions(const KeptTotalsDesign &design);
QHash<QString, QString> keptTallyServerTriggerShapes(const KeptTotalsDesign &design);
// The same functions (the source's, then the tally's) as sets of the
// version before 2026-12-17 hold them: the same meaning, written so that
// the tally's update scanned its table and the delete trigger found its
// emptied totals by key. The catalog check takes them for functions an
// upgrade replaces.
QStringList keptFormerServerFunctions(const KeptTotalsDesign &design);
// The statements that make the tally's one row from the target's present
// rows (whatever it held), on both engines. The caller holds the write
// transaction.
QStringList keptTallyFill(const KeptTotalsDesign &design);

// The statement that fills an empty target from every row of the source
// at once (one grouped read), on both engines.
QString keptTotalsFill(const KeptTotalsDesign &design);
// The statements that make the target equal to the totals of every row of
// the source (one grouped read), whatever it held, on the engine of
// `database`. SQLite empties it and fills it. A server computes each
// figure's millionths (millionths()) by its own arithmetic, the same whole
// number the program's round() gives, not through that function's decimal
// text of every value; it keeps the grouped totals aside in a temporary
// table of the session (dropped at the end) and deletes and inserts only
// the total rows that differ from them: rewriting every row would leave a
// dead version of each and an index entry to step over for every insert.
// The caller holds the write transaction.
QStringList keptTotalsRebuild(const QSqlDatabase &database, const KeptTotalsDesign &design);

// A stored figure as a whole number of millionths: exact for every figure
// the books store rounded to six places (below 10^9; see isMillionths).
// NULL counts as 0. One text for both engines.
QString millionths(const QString &expr);
// 1 when the figure is not a whole number of millionths below 10^9 in
// magnitude (millionths() would not give it back exactly), else 0.
QString notMillionths(const QString &expr);
// A sum of millionths as the double nearest to it (exact below 2^53).
QString fromMillionths(const QString &expr);
// A sum of millionths read back (a value of millionths() summed) as the
// exact sum of the rows' figures gives it: none past 2^53 millionths, where
// a double no longer holds every whole number (a server sums whole numbers
// past any integer's range: its sums are decimals, so the magnitude is
// looked at first). NULL (no row) is 0.
std::optional<double> millionthsSumValue(const QVariant &sum);

} // namespace jxc::db
