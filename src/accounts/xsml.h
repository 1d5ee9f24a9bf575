// Sales gross profit without widgets: the sales and customer-return rows of
// a period with their cost and profit, and their sums per goods and
// customer.
#pragma once

#include "accounts/shdzdkit.h"

namespace jxc::accounts {

struct ProfitCriteria {
    QDate from;
    QDate to;
    QString partnerCode;                 // '' every partner
    QString warehouse = kAllWarehouses;  // gross profit only
    QString key;
    QString classCode;                   // '' no class
};

class GrossProfit {
public:
    // Every ledger column plus glcbj, xslr and gc_name; newest first. Not
    // `ordered`: a short period's statement is left for its grid to sort
    // (newestFirstListPeriod).
    AccountSql listSql(const ProfitCriteria &c, bool ordered = true) const;
    // g_name, gc_name, dw_name, gg_name, color_name, kh_name, kh_address,
    // g_sn, ghs_sn, glzcb, zsl, zje, zlr per goods and customer, goods
    // number descending.
    AccountSql summarySql(const ProfitCriteria &c) const;
    // The summary's first page with its footers' figures, for its grid's
    // own first page (GridModel::setOwnFirstPage): the binds, then the
    // page's size; the page's rows of summarySql (its fields, in its
    // order), each followed by the count of its rows and the exact sums of
    // summarySums() over them all.
    AccountSql summaryFirstPageSql(const ProfitCriteria &c) const;
    // The summary's summed fields.
    static QStringList summarySums();
    // Each summary column follows the right of its list counterpart.
    ColumnSet listColumns(const ColumnRights &r = ColumnRights::current()) const;
    ColumnSet summaryColumns(const ColumnRights &r = ColumnRights::current()) const;
    bool canPrint() const;
    report::Report listPrint(const ProfitCriteria &c) const;     // xsmldjb
    report::Report summaryPrint(const ProfitCriteria &c) const;  // xsmlhzb
};

} // namespace jxc::accounts
