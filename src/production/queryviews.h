// The query tab of the production windows: a document list ("单据表") with
// the selected document's lines, a goods summary per goods and department
// ("汇总表") with the lines behind a row, and the ledger detail ("明细表"),
// filtered by period, key and department. The views' widgets, key captions,
// number fields, lower labels and list templates are alike in every
// production window; the columns and the SQL are the kind's.
#pragma once

#include "docframe/docdescriptor.h"

#include <functional>

namespace jxc::production {

struct ProductionQuerySql {
    std::function<docframe::SqlText(const docframe::QueryCriteria &)> documents;
    // The lines of one document: a select taking the number as its one bind.
    QString documentLines;
    std::function<docframe::SqlText(const docframe::QueryCriteria &)> summary;
    std::function<docframe::SqlText(const docframe::QueryCriteria &, const QVariantMap &row)> summaryLines;
    std::function<docframe::SqlText(const docframe::QueryCriteria &)> detail;
};

// The three views without columns, bound to `sql`, printing with the list
// templates <templateBase>djb, <templateBase>hzb and <templateBase>mxb.
QList<docframe::QueryViewDef> productionQueryViews(const QString &templateBase, const ProductionQuerySql &sql);
// Binds the three views of a kind copied from another to its own SQL and
// templates; their columns stay.
void bindProductionQueryViews(QList<docframe::QueryViewDef> &views, const QString &templateBase,
                              const ProductionQuerySql &sql);

} // namespace jxc::production
