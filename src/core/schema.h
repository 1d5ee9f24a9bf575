// The account-set schema: one creation routine per table, createAllTables,
// the seed rows, the master database and the creation of missing databases.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace jxc::schema {

// Runs the 65 table-creation routines in the designed order on `database`.
// Tables that createAllTables does not own (jxc_lsxssptemp and anything
// foreign) are left alone.
void createAllTables(QSqlDatabase database);
// jxc_lsxssptemp has a routine of its own outside createAllTables.
void createTableLsxssptemp(QSqlDatabase database, const QString &suffix = QString());

// Builds a complete new account-set database file: createAllTables, then
// jxc_lsxssptemp, in one transaction. Refuses an existing file.
void createAccountSetDatabase(const QString &path);
// Builds the master database with jxc_xtzt and the built-in account set.
void createMasterDatabase(const QString &path);
// At start-up: creates data/codeinfo.db and data/jxc.db when missing.
void ensureDefaultDatabases();

// The 66 tables in creation order (65 of createAllTables, then jxc_lsxssptemp).
QStringList allTableNames();

} // namespace jxc::schema
