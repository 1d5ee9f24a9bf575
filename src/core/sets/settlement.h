// Data settlement: shrinking an account set at a settlement date D.
//
// Every document dated on or before D is summarised into one jxc_nj row per
// document type (audited documents only) and deleted, audited or not; the
// stock ledger keeps for each goods and warehouse only the row that closes
// its state at D, turned into an opening row ("qc", dated D) that carries
// the quantity, average cost and value; the partner ledger keeps for each
// partner the row that closes its balance at D, turned into a carried row
// (type text "数据结算结转", dated D) that adds exactly that balance;
// registrations and log lines dated on or before D go. Dates compare as text,
// so a row stored as D followed by a time of day is after D and stays.
//
// The books after D stay as they were: every later ledger row keeps its
// running values, and stock rows, goods totals and partner balances are not
// touched (the carried rows restate what they already hold). A carried stock
// row is the first row of its goods and warehouse: nothing stands before it
// (gl_sqsl and gl_sqje 0).
//
// The settlement runs in one transaction, after a backup of the database that
// must have succeeded.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace jxc {

inline const QString kSettleDoneText = QStringLiteral("结算完成！");
inline const QString kSettleBackupDoneText = QStringLiteral("备份成功！备份文件保存在：");
inline const QString kCarriedForwardText = QStringLiteral("数据结算结转");
inline const QString kSettleProgressText = QStringLiteral("正在结算数据……");

// The date the window proposes: the last day of the year twelve months
// before `today` (2019-12-31 for any day of 2020).
QDate defaultSettlementDate(const QDate &today);
// "将删除： <D> 及该日期之前的全部数据！"
QString settlementHint(const QString &date);
// "<D>日期已经结算过了，不能重复结算！"
QString settledRefusalText(const QString &date);
// The confirmation asked before a settlement.
QString settlementQuestion(const QString &date);
// <account-set name>(数据结算)<yy_MM_dd_hh_mm_ss>.DAT
QString settlementBackupFileName(const QString &ztName, const QDateTime &when);

// "select * from jxc_nj order by nj_year desc,id"
QString settlementListSql();
// True when a settlement on or after `date` was made.
bool isSettled(const QString &date);

// The summary rows of D (dated `today`), then the cut, in one transaction.
// No prompt; database errors are thrown after the rollback, and so is an
// AppError with settlementOpenPaymentRefusal when a sale dated on or before
// D has a scan-code payment whose outcome is unknown (nothing is changed). Reports each
// statement as a step; a cancel throws OperationCancelled after the rollback.
void settleBooks(const QString &date, const QString &today);

// The backup of the settlement: the database in use copied into `folder` as
// settlementBackupFileName. Returns the file; throws AppError on failure.
QString backupBeforeSettlement(const QString &folder);

enum class SettlementResult {
    Done,
    AlreadySettled,  // refused: a settlement on or after D exists
    Declined,        // the operator answered no
    BackupFailed,    // the backup failed: nothing was changed
    Cancelled,       // the operator cancelled while it ran: nothing was changed
    InUseElsewhere,  // refused: another desk works in the server set
    OpenPayment,     // refused: a sale it would delete has an open scan-code payment
};

// The refusal of a settlement at D that would delete a sale whose scan-code
// payment is open, naming the first such sale and its order; '' when none.
QString settlementOpenPaymentRefusal(const QString &date);

// The window's sequence: the refusal of an earlier date, on a server set the
// refusal while another desk works in it (otherDesksText; the set is held
// alone from there to the end, accountset.h SetAlone), the refusal of a sale
// with an open payment (settlementOpenPaymentRefusal), the question, the
// backup into `backupFolder` (reported; a failure stops the settlement),
// settleBooks, kSettleDoneText (kOperationCancelledText when cancelled).
SettlementResult settleWithPrompts(const QString &date, const QString &backupFolder);

// Test hook: the settlement fails right after the named stage ("summaries",
// "documents", "goodslist", "ysyfk"), before it commits. Empty switches off.
void setSettlementFailureForTest(const QString &stage);

} // namespace jxc
