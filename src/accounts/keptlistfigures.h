// The footers of a list of ledger rows (count, quantity and amount sums)
// from the ledger's kept totals (books/ledgertotals.h) instead of a pass
// over the rows, for a list of these conditions only: the rows of some
// kinds numbered by a document (gl_djh not empty) in a period, each joined
// to its warehouse row (and, for some lists, to its goods and class rows)
// as the list joins it, with the warehouse, the operators' warehouse
// binding and a goods class as the list's only other conditions.
//
// The totals hold every row of a kind, goods and warehouse; the rows the
// list leaves out (dated outside the period, undated, numbered by no
// document) are taken away by their own figures, each found through an
// index (the date index, the document number's). Asked only for a period
// that holds every dated day of the ledger: those rows are then few.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace jxc::accounts {

struct KeptListSource {
    QDate from;
    QDate to;
    QStringList kinds;    // the list's kinds (gl_flag as the list compares it)
    QString warehouse;    // kAllWarehouses for all, else the warehouse's code
    bool goodsJoined = false;  // the list joins jxc_goods c and jxc_goodsclass d
    QString classCode;    // with goodsJoined: the goods class ('' any)
    // The sum of gl_zcb too: the totals keep no signed cost, so it is
    // grouped from the ledger's rows of the kinds by goods and warehouse
    // (on SQLite from the grouping index that holds every column it reads).
    bool cost = false;
};

struct KeptListFigures {
    qint64 count = 0;
    double quantity = 0;  // sum of gl_sl
    double amount = 0;    // sum of gl_zje
    double cost = 0;      // with KeptListSource::cost: sum of gl_zcb
};

// The figures where the totals can give them exactly: none when the
// engine's totals are not usable, the period leaves dated rows out, a
// warehouse (or, joined, a goods) is coded '' (the totals key a row of no
// code so), or a sum is past the exact range. The caller reads the rows then.
std::optional<KeptListFigures> keptListFigures(const KeptListSource &s);

} // namespace jxc::accounts
