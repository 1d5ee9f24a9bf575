// The account-set schema: one creation routine per table, createAllTables,
// the seed rows, the master database and the creation of missing databases.
#pragma once

#include "core/db/db.h"
#include "core/db/servercatalog.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace jxc::schema {

// A designed unique index that a set lacks cannot be made: rows that it
// keeps apart repeat. text() says what repeats, in the operator's words
// ("同一张销售单（XS…）有多笔未完成的扫码付款").
class RepeatedRowsError : public AppError {
public:
    using AppError::AppError;
};

// Runs the 67 table-creation routines in the designed order on `database`.
// Tables that createAllTables does not own (jxc_lsxssptemp and anything
// foreign) are left alone.
void createAllTables(QSqlDatabase database);
// jxc_lsxssptemp has a routine of its own outside createAllTables.
void createTableLsxssptemp(QSqlDatabase database, const QString &suffix = QString());

// Builds a complete new account-set database file: createAllTables, then
// jxc_lsxssptemp, in one transaction. Refuses an existing file.
void createAccountSetDatabase(const QString &path);
// A server account set (an empty PostgreSQL database made for it,
// db::createServerDatabase): what the statements need of the database
// (prepareServerDatabase), createAllTables, then jxc_lsxssptemp, in one
// transaction.
void createServerAccountSet(QSqlDatabase database);
// Adds to a server database, once, what the program's statements use
// beside the tables: the citext extension and the program's SQL functions
// (serverFunctionStatements); again is harmless. Nothing on SQLite.
void prepareServerDatabase(QSqlDatabase database);
// The functions a server database gets so that the statements stay one SQL
// with SQLite: round(double, int) rounding as the program does, ifnull,
// instr and total.
QStringList serverFunctionStatements();
// What a server set database holds as the schema code makes it, for the
// catalog check (db::inspectServerCatalog): the designed tables with their
// columns' server types, the designed indexes' names and the functions of
// serverFunctionStatements with their languages and bodies.
const db::ServerCatalogDesign &serverCatalogDesign();
// Builds the master database with jxc_xtzt and the built-in account set.
void createMasterDatabase(const QString &path);
// At start-up: creates data/codeinfo.db and data/jxc.db when missing.
void ensureDefaultDatabases();

// The 68 tables in creation order (67 of createAllTables, then jxc_lsxssptemp).
QStringList allTableNames();

// The declared type of a designed column as the creation routines write it
// ("NVARCHAR(32) COLLATE NOCASE", "BOOLEAN",...). The dated upgrade adds
// columns with it, so an upgraded table matches a freshly built one.
// Throws AppError for a table or column that is not part of the schema.
QString columnDefinition(const QString &table, const QString &column);
// The same declaration as the engine of `database` spells it.
QString columnDefinition(const QSqlDatabase &database, const QString &table, const QString &column);

// The ledger's condition for its sales and customer returns, and for its
// rows that name a partner, on the ledger's `alias` (none: the bare
// column). Together they are the condition of SQLite's partial index of the
// gross profit summary's columns, which SQLite reads only for a statement
// that holds both terms as written here.
QString salesAndReturnsTerm(const QString &alias = {});
QString namedPartnerTerm(const QString &alias = {});

// The columns of a designed table, "id" first, in creation order.
QStringList designedColumns(const QString &table);
// The statements that create a designed table's indexes, as the creation
// routines run them on SQLite (a server makes no index that serves a
// grouping only: db::groupsThroughCoveringIndexes).
QStringList designedIndexStatements(const QString &table);
// Creates the designed indexes of an existing table that it lacks (the
// dated upgrade adds indexes with it under the names a new table has). An
// index over a column the table lacks is left for the structure check that
// refuses such a set. A unique index whose rows repeat is not made:
// RepeatedRowsError.
void createMissingIndexes(QSqlDatabase database, const QString &table);
// The same for every designed table that the database has: one read of
// the names of its indexes, then only the missing ones are made.
void createMissingDesignedIndexes(QSqlDatabase database);
// Gives every designed table of the set the fill factor of its design
// (db::tableStorageClause): the rows stored keep their pages until they are
// written again. Nothing on SQLite.
void setDesignedFillFactors(QSqlDatabase database);

// Code, name and number of the built-in account set of the master database.
inline constexpr const char *kBuiltInSetCode = "100001";
inline constexpr const char *kBuiltInSetDbName = "jxc.db";

// --- creation routines ------------------------------------------------------
// Each drops its table (when present), creates it with every designed column,
// its indexes, and inserts the table's seed rows. A non-empty suffix builds a
// copy named <table><suffix> (letters, digits and '_' only), seed rows included.
void createTableSkin(QSqlDatabase database, const QString &suffix = QString());
void createTableGoodsClass(QSqlDatabase database, const QString &suffix = QString());
void createTableGoods(QSqlDatabase database, const QString &suffix = QString());
void createTableColor(QSqlDatabase database, const QString &suffix = QString());
void createTableDw(QSqlDatabase database, const QString &suffix = QString());
void createTableGgxh(QSqlDatabase database, const QString &suffix = QString());
void createTableGhsxx(QSqlDatabase database, const QString &suffix = QString());
void createTableImport(QSqlDatabase database);
void createTableImportChk(QSqlDatabase database);
void createTableImportData(QSqlDatabase database);
void createTableGhsType(QSqlDatabase database, const QString &suffix = QString());
void createTableZone(QSqlDatabase database, const QString &suffix = QString());
void createTableKhxx(QSqlDatabase database, const QString &suffix = QString());
void createTableKhType(QSqlDatabase database, const QString &suffix = QString());
void createTableAdmin(QSqlDatabase database, const QString &suffix = QString());
void createTableCompany(QSqlDatabase database);
void createTableGoodsList(QSqlDatabase database, const QString &suffix = QString());
// The ledger's kept totals (books/ledgertotals.h) with the triggers that
// keep them (none for a copy under a suffix), filled from the ledger.
void createTableGlhz(QSqlDatabase database, const QString &suffix = QString());
// The totals' tally table alone, made from the totals as they are.
void createTableGlhzTally(QSqlDatabase database);
// The ledger's kept last rows made again (empty), their triggers and the
// rows the ledger gives.
void createTableGlLast(QSqlDatabase database);
void createTableJhsp(QSqlDatabase database, const QString &suffix = QString());
void createTableJhd(QSqlDatabase database, const QString &suffix = QString());
void createTableTempSpxf(QSqlDatabase database, const QString &suffix = QString());
void createTableWxfk(QSqlDatabase database, const QString &suffix = QString());
// The scan-code payments written before their requests (docs/scanpay-records.md).
void createTableWxfkdd(QSqlDatabase database, const QString &suffix = QString());
void createTableThd(QSqlDatabase database, const QString &suffix = QString());
void createTableThsp(QSqlDatabase database, const QString &suffix = QString());
void createTableLog(QSqlDatabase database, const QString &suffix = QString());
void createTableLsxssp(QSqlDatabase database, const QString &suffix = QString());
void createTableLsxsd(QSqlDatabase database, const QString &suffix = QString());
void createTableXsthsp(QSqlDatabase database, const QString &suffix = QString());
void createTableXsthd(QSqlDatabase database, const QString &suffix = QString());
void createTableBackup(QSqlDatabase database, const QString &suffix = QString());
void createTableNj(QSqlDatabase database, const QString &suffix = QString());
void createTableRole(QSqlDatabase database, const QString &suffix = QString());
void createTableMryt(QSqlDatabase database, const QString &suffix = QString());
void createTableXtcs(QSqlDatabase database, const QString &suffix = QString());
void createTableDept(QSqlDatabase database, const QString &suffix = QString());
void createTableYsyfk(QSqlDatabase database, const QString &suffix = QString());
void createTablePlxx(QSqlDatabase database, const QString &suffix = QString());
void createTablePlxxTmp(QSqlDatabase database, const QString &suffix = QString());
void createTableHjxx(QSqlDatabase database, const QString &suffix = QString());
void createTableScrkd(QSqlDatabase database, const QString &suffix = QString());
void createTableScrksp(QSqlDatabase database, const QString &suffix = QString());
void createTableBmlyd(QSqlDatabase database, const QString &suffix = QString());
void createTableBmlysp(QSqlDatabase database, const QString &suffix = QString());
void createTableKcpd(QSqlDatabase database, const QString &suffix = QString());
void createTableKcpdsp(QSqlDatabase database, const QString &suffix = QString());
void createTableJxchz(QSqlDatabase database, const QString &suffix = QString());
void createTableKhbj(QSqlDatabase database, const QString &suffix = QString());
void createTableTxm(QSqlDatabase database, const QString &suffix = QString());
void createTableTm(QSqlDatabase database, const QString &suffix = QString());
void createTableYsyfkDj(QSqlDatabase database, const QString &suffix = QString());
void createTableCkxx(QSqlDatabase database, const QString &suffix = QString());
void createTableKcsp(QSqlDatabase database, const QString &suffix = QString());
void createTableUser(QSqlDatabase database, const QString &suffix = QString());
void createTableKcdbd(QSqlDatabase database, const QString &suffix = QString());
void createTableDbsp(QSqlDatabase database, const QString &suffix = QString());
void createTableBsd(QSqlDatabase database, const QString &suffix = QString());
void createTableBssp(QSqlDatabase database, const QString &suffix = QString());
void createTableByd(QSqlDatabase database, const QString &suffix = QString());
void createTableBysp(QSqlDatabase database, const QString &suffix = QString());
void createTablePlan(QSqlDatabase database, const QString &suffix = QString());
void createTablePlanLb(QSqlDatabase database, const QString &suffix = QString());
void createTablePlanPl(QSqlDatabase database, const QString &suffix = QString());
void createTableScjgd(QSqlDatabase database, const QString &suffix = QString());
void createTableScjgdLb(QSqlDatabase database, const QString &suffix = QString());
void createTableScjgdPl(QSqlDatabase database, const QString &suffix = QString());
void createTableScjgdPlTmp(QSqlDatabase database, const QString &suffix = QString());

} // namespace jxc::schema
