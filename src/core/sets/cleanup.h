// Data clean-up: emptying the account set in use by re-creating chosen tables
// with their seed rows. Each clean-up is one transaction: it happens whole or
// not at all.
//
// - clearBusinessData keeps operators, roles, parameters, goods (stock 0),
//   classes and partners (balances 0) and re-creates the 47 tables of the
//   business data (documents, ledgers, stock, warehouses, staff, departments,
//   bills of materials, the scan-code payments and their records, the log
//   and the work tables);
// - clearPartnerData does that and also re-creates suppliers, customers and
//   their types and regions;
// - createAllTables (schema.h) re-creates everything.
#pragma once

#include "core/db/db.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace jxc {

inline const QString kCleanupBackupQuestion = QStringLiteral("系统初始化之前建议先备份数据库，现在是否备份数据库？");
inline const QString kCleanupConfirmQuestion = QStringLiteral("是否要删除所有营业数据？");
inline const QString kCleanupDoneText = QStringLiteral("删除完成！");
inline const QString kCleanupBackupDoneText = QStringLiteral("备份成功！备份文件保存在");
inline const QString kCleanupProgressText = QStringLiteral("正在清理数据……");

// The tables clearBusinessData re-creates, in order.
const QStringList &businessDataTables();
// The tables clearPartnerData re-creates after the business data.
const QStringList &partnerDataTables();

// Drops a table of the schema and creates it again with its seed rows.
// Throws AppError for a table that is not part of the schema.
void recreateTable(QSqlDatabase database, const QString &table);

// Goods keep their records with stock 0 and the general supplier; partners
// keep theirs with balance 0 (their ledger is emptied with the rest).
void clearBusinessData(QSqlDatabase database = db::conn());
void clearPartnerData(QSqlDatabase database = db::conn());

enum class CleanupChoice {
    KeepBasicInfo,     // "保留基本信息": clearBusinessData
    KeepGoodsAndOperators,  // goods and operators stay: clearPartnerData
    DeleteAll,         // "删除所有数据(admin密码为空)": createAllTables
};
// Refused with an AppError (cleanupOpenPaymentRefusal) while a sale has an
// open scan-code payment. Reports the tables re-created as its steps
// (re-creating everything reports no count); a cancel throws OperationCancelled after the rollback.
void runCleanup(CleanupChoice choice, QSqlDatabase database = db::conn());

// Test hook: the clean-up fails right after re-creating `table`, before it
// commits. An empty text switches the hook off.
void setCleanupFailureForTest(const QString &table);

// The backup written before a clean-up: the database in use copied into
// `folder` as <account-set name><yy_MM_dd_hh_mm_ss>.DAT. Returns the file
// written; throws AppError with the reason on failure.
QString backupBeforeCleanup(const QString &folder);

enum class CleanupResult {
    Done,          // cleaned up
    Declined,      // the operator answered no: nothing changed
    BackupFailed,  // the backup asked for failed: nothing changed
    Cancelled,     // the operator cancelled while it ran: nothing changed
    InUseElsewhere,  // refused: another desk works in the server set
    OpenPayment,     // refused: a sale has an open scan-code payment
};

// The refusal of a clean-up while a sale has a scan-code payment whose
// outcome is unknown (every clean-up deletes the sales and their payments),
// naming the first such sale and its order; '' when none.
QString cleanupOpenPaymentRefusal(QSqlDatabase database = db::conn());

// The clean-up window's sequence: on a server set, refused with
// otherDesksText while another desk works in it (the set is held alone
// from there to the end, accountset.h SetAlone); refused while a sale has
// an open scan-code payment (cleanupOpenPaymentRefusal); ask kCleanupBackupQuestion (on yes the
// backup into `backupFolder`, whose failure is reported and stops
// everything), ask kCleanupConfirmQuestion, clean up, kCleanupDoneText
// (kOperationCancelledText when cancelled).
CleanupResult cleanupWithPrompts(CleanupChoice choice, const QString &backupFolder);

} // namespace jxc
