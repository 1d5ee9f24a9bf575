// The cost of goods issued without widgets: sales, customer returns,
// requisitions and department returns of a period with their cost, and
// the cost per goods and partner.
#pragma once

#include "accounts/keptlistfigures.h"
#include "accounts/xsml.h"

namespace jxc::accounts {

class IssueCost {
public:
    // Every ledger column plus zje (the cost amount) and gc_name; newest
    // first. Not `ordered`: a short period's statement is left for its grid
    // to sort (newestFirstListPeriod).
    AccountSql listSql(const ProfitCriteria &c, bool ordered = true) const;
    // The count and the sums of gl_sl, gl_zje and zje of listSql's rows from
    // the ledger's kept totals and its costs grouped by goods and warehouse
    // (keptListFigures), for a search of every partner and goods over every
    // dated day of the ledger; none otherwise, or where they are not exact.
    std::optional<KeptListFigures> keptFigures(const ProfitCriteria &c) const;
    // g_name, dw_name, gg_name, color_name, gc_name, g_sn, ghs_name, zsl,
    // zje per goods and partner name, goods number ascending; the keyword
    // does not apply.
    AccountSql summarySql(const ProfitCriteria &c) const;
    ColumnSet listColumns(const ColumnRights &r = ColumnRights::current()) const;
    ColumnSet summaryColumns(const ColumnRights &r = ColumnRights::current()) const;
    bool canPrint() const;
    report::Report listPrint(const ProfitCriteria &c) const;     // fhcbdjb, with title
    report::Report summaryPrint(const ProfitCriteria &c) const;  // fhcbhzb
};

} // namespace jxc::accounts
