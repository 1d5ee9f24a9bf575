// The partner ledger jxc_ysyfk: receivables of customers ("kh")
// and payables to suppliers ("ghs"), one row per posted movement, each with
// the partner's running balance k_ljje in (k_rq, id) order:
//   balance = previous balance + k_qcje + k_yfje - k_sfje   (k_yhje is not part of it)
// The partner record keeps the current balance (kh_lwje, ghs_lwje).
#pragma once

#include "core/base/lookups.h"
#include "core/db/db.h"

#include <QString>

namespace jxc {

inline const QString kPartnerCustomer = QStringLiteral("kh");
inline const QString kPartnerSupplier = QStringLiteral("ghs");

// The partner's balance at a date: k_ljje of its last row dated on or before
// `date` (rows of that date included, in id order). With a row id other than
// "0" (empty counts as "0"), only rows with a smaller id count. "0" when
// there is none; the value as stored.
QString getLjjeAtDate(const QString &partner, const QString &kind, const QString &rowId, const QString &date);
// The current balance rounded to two decimals; "0" when the partner has no row.
QString getCurrentLjje(const QString &partner, const QString &kind);
// Rebuilds the running balances of one partner from `date` on (rows of that
// date and later, whatever their id) and stores the final balance in the
// partner record. Rows dated before `date` are not touched. Inside an open
// transaction it is part of it (no savepoint of its own).
void recalcYsyfkLjje(const QString &partner, const QString &kind, const QString &date);

// One posted partner-ledger row (postings, registrations, opening balances).
struct PartnerLedgerRow {
    QString djh;          // gl_djh
    QString date;         // k_rq
    QString kind;         // k_type: "kh" or "ghs"
    QString partner;      // k_ghskh
    double yfje = 0;      // added to what is owed
    double sfje = 0;      // settled
    double qcje = 0;      // opening amount
    double yhje = 0;      // discount (recorded only)
    double ljje = 0;      // running balance as first written
    QString djlx;         // k_djlx, the document prefix
    QString djtxt;        // k_djtxt
    QString note;         // k_note
    QString fkfs;         // k_fkfs
    QString uSn;          // handler
    QString aName;        // operator
    QString djh2;         // gl_djh2
    int flag = 1;         // k_flag
};
// Appends the row as given; returns its id. Balances follow only from
// recalcYsyfkLjje.
qint64 insertYsyfkRow(const PartnerLedgerRow &row);
// The same through statements prepared once for many rows.
qint64 insertYsyfkRow(db::StatementCache &statements, const PartnerLedgerRow &row);
// Appends the row and leaves its balance (k_ljje, whatever `row` says), the
// balances after it and the partner record's as insertYsyfkRow() followed
// by recalcYsyfkLjje() from the row's date leave them; the rows are read
// once, before the insert. Returns the row's id.
qint64 insertYsyfkRowWalked(const PartnerLedgerRow &row);

// The settlement modes of purchase ("cg") and sales ("xs") documents, with
// their item codes "1" and "2"; documents store the chosen index (0 settle
// by the amount paid, 1 the rest goes to the partner's account). Any other
// kind gives only the first item.
ComboItems fillJsfsCombo(const QString &kind);

} // namespace jxc
