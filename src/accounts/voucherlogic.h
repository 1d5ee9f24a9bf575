// The registrations of one voucher kind without widgets: the list statement,
// add, modify, delete, audit (one voucher or every unaudited voucher of a
// list), cancel, and the voucher and list prints.
//
// Every write is one transaction. A voucher is always read from the
// database by its number or id (never from a list on screen), and modify,
// delete, audit and cancel change it only while it still has the status they
// expect, so a voucher audited meanwhile by another operator is neither
// changed nor deleted, and is never posted twice.
#pragma once

#include "accounts/accountkinds.h"
#include "report/reportmodel.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace jxc::accounts {

// A select with its bound values.
struct AccountSql {
    QString sql;
    QVariantList binds;
    // The rows are few: a short period read through the ledger's date index
    // (DataGrid::setFewRows).
    bool fewRows = false;
    // The select has no order of its own: the grid shows its rows by the
    // ledger row's id, newest first, and reads them by that id
    // (DataGrid::setUniqueField).
    bool newestByGrid = false;
};

// " and (<number> like ? or <note> like ?)" with the typed key's pattern
// appended to `binds`; '' for a key that is empty once trimmed.
QString keywordCondition(const QString &numberColumn, const QString &noteColumn, const QString &key, QVariantList &binds);

struct VoucherListCriteria {
    QDate from;
    QDate to;
    // The partner name box holds text: only vouchers of `partnerCode` are
    // listed ('' when nothing was picked: then none).
    bool partnerFiltered = false;
    QString partnerCode;
    QString key;  // number or note, as typed
};

struct VoucherInput {
    QString partner;  // partner code
    QString date;     // yyyy-MM-dd
    QString handler;  // u_sn
    double amount = 0;
    QString note;
};

enum class VoucherResult {
    Done,
    Refused,   // a refusal was shown
    Declined,  // the operator answered no
    Nothing,   // nothing to do (not found, or its status changed meanwhile)
};

class VoucherLogic {
public:
    explicit VoucherLogic(const VoucherKind &kind) : m_kind(kind) {}
    const VoucherKind &kind() const { return m_kind; }

    // The list: every voucher column, the handler's u_name and the partner's
    // name, newest first.
    AccountSql listSql(const VoucherListCriteria &c) const;
    // The voucher with its handler's and partner's names ('' fields when gone).
    QVariantMap voucher(const QString &number) const;
    QVariantMap voucherById(qint64 id) const;

    // Adds an unaudited voucher; returns its number ('' when refused: the
    // zero amount, the missing handler or partner).
    QString add(const VoucherInput &input) const;
    // Changes an unaudited voucher (handler, amount, note, date; the operator
    // becomes its writer).
    VoucherResult modify(qint64 id, const VoucherInput &input) const;
    // Deletes an unaudited voucher after the question.
    VoucherResult remove(qint64 id) const;
    // The stamp of the unaudited voucher `number` as stored: every column of
    // its row in one text ('' when there is none); any change of it changes
    // the stamp.
    QString stamp(const QString &number) const;
    // The stamps of these vouchers as a list shows them (number -> stamp).
    QHash<QString, QString> stamps(const QStringList &numbers) const;
    // Audits the unaudited voucher `number`: its ledger row with the running
    // balance, the partner's later balances and stored balance, its status
    // and the log, in one transaction. Nothing when it is not unaudited.
    // With `seenStamp` (what the operator was shown), a voucher changed,
    // audited or deleted since is refused inside the transaction, nothing
    // written (Refused, no prompt: the caller tells).
    VoucherResult audit(const QString &number, const QString &seenStamp = QString()) const;
    // Audits each voucher of `numbers` (in that order) that is unaudited,
    // each in its own transaction, each compared with its stamp in `seen`
    // when it has one; returns how many were posted, and in `refused` (when
    // given) how many were refused as changed since they were shown.
    int auditAll(const QStringList &numbers, const QHash<QString, QString> &seen = {}, int *refused = nullptr) const;
    // Cancels the audit of `number`: asks, removes its own ledger row,
    // recomputes the partner's balances, resets its status and logs.
    VoucherResult cancel(const QString &number) const;

    // The printed voucher: its template, the dataset "ysyfkd", the company,
    // the balance and the amount in capitals.
    report::Report voucherReport(const QString &number) const;
    // The printed list of the criteria, dataset named like the template,
    // with the period in date1 and date2.
    report::Report listReport(const VoucherListCriteria &c) const;

    // The partner's name by code ('' when there is none).
    QString partnerName(const QString &code) const;

private:
    QString amountText(double amount) const;
    const VoucherKind &m_kind;
};

} // namespace jxc::accounts
