// The schema's table definitions as data, shared by the creation routines
// (schema.cpp) and the definitions themselves (schematables.cpp). Private to
// src/core.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace jxc::schema::tables {

using namespace Qt::StringLiterals;

struct Column {
    QString name;
    QString decl;
};

struct TableDef {
    QString name;
    QList<Column> columns;
    QList<QStringList> indexes; // each one index over these columns
};

// A unique index over the rows that satisfy `where` (a partial index): it
// is named and created like the other indexes of its table, with "unique"
// and the condition. `repeated` says in the operator's words what repeats
// when rows stand in the way of the index (%1: the repeated value).
struct UniqueIndex {
    QString table;
    QStringList columns;
    QString where;
    QString repeated;
};

inline const QString kInt = u"INTEGER"_s;
inline const QString kBit = u"BOOLEAN"_s;
inline const QString kNum = u"REAL"_s;
inline const QString kMemo = u"TEXT"_s;
// Empty text (written as '', not NULL).
inline const QString kEmpty = u""_s;
inline QString vc(int n) { return u"VARCHAR(%1)"_s.arg(n); }
inline QString nvc(int n) { return u"NVARCHAR(%1)"_s.arg(n); }
// Code, number, name and flag columns: compared without regard to case.
inline QString vcK(int n) { return vc(n) + u" COLLATE NOCASE"_s; }
inline QString nvcK(int n) { return nvc(n) + u" COLLATE NOCASE"_s; }

// One system parameter of jxc_xtcs: column, type and the value of the
// default row.
struct Param {
    QString name;
    QString decl;
    QVariant value;
};

// The parameters of jxc_xtcs in column order, and their columns.
const QList<Param> &xtcsParams();
QList<Column> xtcsColumns();
// The tables in creation order.
const QList<TableDef> &designedTables();
// A table's definition by name (any case); throws AppError for an unknown one.
const TableDef &tableDef(const QString &table);
// The indexes that serve a grouping by holding every column it reads, or a
// long read in an order no other index gives, by table: made where the
// engine reads through them (db::groupsThroughCoveringIndexes: SQLite,
// whose sorts of a whole ledger cost more than a server's), named like the
// other indexes. One with a condition holds only the rows that meet it (a
// partial index): SQLite reads it only for a statement whose conditions
// hold that same term, written the same way, so no other statement is
// drawn to it.
struct GroupingIndex {
    QStringList columns;
    QString where;
};
QList<GroupingIndex> groupingIndexes(const QString &table);
// The percent of each page a table's inserts fill (100: the whole page),
// by table: the rest of the page is room for the new versions of its rows
// where an engine writes an update as a new version (db::tableStorageClause).
int fillFactor(const QString &table);
// The unique indexes of the schema, by table.
QList<UniqueIndex> uniqueIndexes(const QString &table);

} // namespace jxc::schema::tables
