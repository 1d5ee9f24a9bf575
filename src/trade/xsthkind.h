// The customer return as a kind of the document frame: its descriptor
// (columns, views, texts, the entry tab's captions and locks, the browser's
// options) and the routines behind its hooks: goods offered by what the
// customer bought from the warehouse, the customer's level price and the
// cost at the return's date on every line, the header with its negated
// amounts, the pending list and its re-total, the whole-sale copy at
// activation, the unsaved print's customer balance and the audit dialog's
// values.
#pragma once

#include "docframe/docdescriptor.h"
#include "trade/auditcheck.h"

#include <QString>

class QWidget;

namespace jxc::trade {

// The window TF_Xsth ("顾客退货") with its one kind.
const docframe::DocWindowDef &xsthWindow();
const docframe::DocKind &xsthKind();

// --- the routines behind the hooks -------------------------------------------------------------
// Price of a new line (the customer's price), its cost at the return's date
// in the return's warehouse, cost total, discount rate 1 and th_zhje = th_zje.
void xsthCompleteLine(const docframe::LineContext &context, docframe::LineRow &row);
// The header of a saved return (status 0, settlement 1): refund due and
// refund paid stored multiplied by −1.
void xsthInsertHeader(docframe::EntryHeader &header);
docframe::SqlText xsthPendingSql(const docframe::PendingCriteria &criteria);
// Refund due from every line (the pseudo goods included); the refund paid
// follows unless the return settles to the account and cs_xsje is on.
void xsthRetotal(qint64 headerId);
// With cs_xt on (an empty value counts as on): goods the customer bought in
// audited sales from the warehouse that have a stock row there, with that
// row's stock; off: every goods in use with its total stock. Most sold first.
docframe::SqlText xsthGoodsSql(const docframe::GoodsListContext &context);
// The last ten sales lines of the goods (the customer's with cs_activate).
docframe::SqlText xsthHistorySql(const QString &goods, const QString &customer);
// The whole-sale return: the audited sale in gZdthDjh copied into the
// operator's unsaved return under a claimed number; gZdthDjh is cleared
// whether or not the sale exists.
void xsthActivation(docframe::EntryState &state);
// The price picker TF_Price for the return's line dialog (xsth.cpp): the
// price comes back through the picker's hand-back, so this returns -1.
double xsthPickPrice(QWidget *parent, const QString &goods);

// --- the audit dialog TF_Xsth_Check ---------------------------------------------------------
AuditCheckValues readXsthCheck(qint64 headerId);
// "审核通过(F5)": audited with the dialog's refund (positive, stored negated)
// and note (first 100 characters, made SQL-safe).
AuditResult saveXsthChecked(qint64 headerId, double refund, const QString &note);

} // namespace jxc::trade
