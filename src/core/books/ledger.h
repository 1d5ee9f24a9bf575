// The stock ledger jxc_goodslist and its moving-average cost.
//
// Each ledger row carries the running state of its goods in its warehouse
// before it (gl_sqsl, gl_sqje) and after it (gl_kc, gl_pjjj, gl_kczje), in
// (gl_kdrq, id) order. A recalculation rebuilds that state from a date on;
// it runs after every posting and every cancelled audit.
//
// The routines here run on the account-set connection and open a savepoint
// (jxc::Transaction) of their own, so inside a caller's transaction they are
// part of it and on their own they are atomic. Postings of several rows use
// a LedgerBook (ledgerbook.h), which walks each goods and warehouse once.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace jxc {

// The built-in goods that carries payment differences on trade documents; it
// gets ledger rows but never takes part in stock, cost or counters.
inline const QString kPseudoGoods = QStringLiteral("00000000");

// --- movement kinds -----------------------------------------------------------
// Incoming kinds add gl_sl to the running quantity, outgoing kinds subtract it,
// any other kind leaves it. Revaluing rows may set a new moving average.
// Besides the kinds the documents write, the table knows "bh" "cf" "kb" "wp"
// "ws" "wt" "hh" (incoming) and "dh" "jh" (outgoing), which no document of
// this system writes, so the ledger tools and the postings walk one rule.
bool isIncomingKind(const QString &flag);
bool isOutgoingKind(const QString &flag);
// "cj" "ct" "jg" "sc" "st" "qc" "pd" "kb" "ws" always; "db" "bh" "cf" only
// with gl_sl > 0.
bool isRevaluingRow(const QString &flag, double quantity);

// The parameters the walk rounds with, taken from the login context.
struct CostParams {
    int xsws = 2;             // decimals of prices, averages and amounts
    int cbjs = 2;             // decimals of quantities
    bool zjews = false;       // values rounded to `jews` decimals first
    int jews = 2;
    bool fixedCost = false;   // cs_cs009: kc_cbj is never written by a recalculation
    static CostParams fromContext();
};

// Running state of one goods in one warehouse.
struct LedgerState {
    double quantity = 0;  // K
    double average = 0;   // A
    double value = 0;     // V
};

// One step of the walk: the state after a row of kind `flag` with quantity q,
// amount z and unit price p, given the state before it.
LedgerState ledgerStep(const LedgerState &before, const QString &flag, double q, double z, double p,
                       const CostParams &params);

// The average a goods and warehouse without an earlier ledger row starts its
// walk at: the cost its first row was booked at, which is the line's cost
// price for a sale or customer return (their unit price is a selling price)
// and the unit price for every other kind. Taken from the row itself, it is
// the same for every walk over the same rows, so postings and the ledger
// tools agree and a recalculation changes nothing.
double walkStartAverage(const QString &flag, double price, double costPrice);

// --- recalculation ------------------------------------------------------------
enum class RecalcMode {
    IncludeRow,  // "0": after a posting
    ExcludeRow,  // "1": before the rows of a cancelled document are deleted
};

// Rebuilds the running state of the goods and warehouse of ledger row
// `rowId` from that row's date on (rows of the same day with smaller ids
// included). ExcludeRow leaves the row itself out. Unless the fixed cost
// price is on, kc_cbj of the stock row takes the walk's final average. A row
// id that does not exist changes nothing.
void recalcGoodslistCost(qint64 rowId, RecalcMode mode);
// The designed text form: mode "1" leaves the row out, anything else includes it.
void recalcGoodslistCost(const QString &rowId, const QString &mode);
// The same walk for a goods and warehouse from `fromDate`, leaving out every
// row in `excluded` (a cancel leaves out all rows of its document). Returns
// the final average.
double recalcGoodslistFrom(const QString &gSn, const QString &ckSn, const QString &fromDate,
                           const QSet<qint64> &excluded = {});
// Rebuilds every goods and warehouse from its first row (the ledger tools, a
// settlement check). kc_cbj follows as above.
void recalcAllGoodslist();

// --- lookups ------------------------------------------------------------------
// Cost price to propose for an outgoing line at a date: the average of the
// last ledger row on or before the date (else of the first later one); when
// none or 0, the stock row's kc_cbj, then g_pjjj, then 0. With the fixed cost
// price on, the ledger is skipped. Rounded to the amount decimals.
double getCbjAtDate(const QString &gSn, const QString &ckSn, const QString &date);
// The same, always reading the ledger first.
double getGoodslistCbjAtDate(const QString &gSn, const QString &ckSn, const QString &date);
// getCbjAtDate for many goods of one warehouse at one date, read in one
// query (an import costs thousands of lines at once): each code asked for,
// once.
QHash<QString, double> getCbjAtDate(const QStringList &goods, const QString &ckSn, const QString &date);
// Stock on hand as text: kc_sl to its six decimals, "0" when there is no
// stock row.
QString getKcsl(const QString &ckSn, const QString &gSn);

} // namespace jxc
