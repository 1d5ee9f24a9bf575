// The last row of each group of a table's rows kept in a table of their
// own by the engine: per key (a few columns of the row), the id of the row
// that comes last by an order column and then the id, with a few of its
// columns copied beside it. A reader that wants each key's last row up to a
// date takes the kept row where it lies before that date and seeks only
// the keys whose kept row lies after it.
//
// Rows with a NULL key column or a NULL order value are never a key's last
// row (a seek of "the last row up to a date" never finds them either).
// Keys compare as their columns do (codes without regard to case); the
// kept row spells its key as its own row does.
//
// SQLite keeps it by row triggers: an insert takes the new row when it
// comes later than the kept one, a delete of the kept row finds the key's
// last row again by one seek, an update that moves a row (its key, order
// value or id) does both, and one that sets only copied figures of the kept
// row copies them. A server keeps it by statement triggers over the
// transition tables (one statement each a write, whatever its rows).
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace jxc::db {

struct KeptLastDesign {
    QString name;            // prefix of the trigger names
    QString source;          // the table whose rows are kept
    QString target;          // the table of the last rows
    QStringList keyColumns;  // the key, the same names in both tables (a unique index over them, `uniqueWhere`)
    QString uniqueWhere;     // the condition of the target's unique index over the key
    QString orderColumn;     // the source's order column (copied under the same name)
    QString idColumn;        // the target's column holding the source row's id
    QStringList figures;     // further copied columns (same names); an update of them alone copies them
};

// The statements that make the triggers on the engine of `database`,
// dropping any of their names first (a server's with their functions).
QStringList keptLastTriggers(const QSqlDatabase &database, const KeptLastDesign &design);
// The triggers as a SQLite file holds them, and their names.
QStringList keptLastFileTriggers(const KeptLastDesign &design);
QStringList keptLastTriggerNames(const KeptLastDesign &design);
// True when the source has every one of the engine's triggers (by name).
bool keptLastTriggersPresent(const QSqlDatabase &database, const KeptLastDesign &design);
// A server's trigger names, functions and the shapes its catalog shows.
QStringList keptLastServerTriggerNames(const KeptLastDesign &design);
QStringList keptLastServerFunctions(const KeptLastDesign &design);
QHash<QString, QString> keptLastServerTriggerShapes(const KeptLastDesign &design);
// The statements that make the target hold every key's last row, whatever
// it held. The caller holds the write transaction.
QStringList keptLastRebuild(const QSqlDatabase &database, const KeptLastDesign &design);
// One row of one column: 1 when the target holds one row for every key of
// the source and each is its key's last row with its copied columns; else
// 0. One text for both engines.
QString keptLastAgreementSql(const KeptLastDesign &design);

} // namespace jxc::db
