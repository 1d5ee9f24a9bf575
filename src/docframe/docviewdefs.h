// The query tab of a kind's descriptor (docdescriptor.h): its criteria
// and its views (document list, goods summary, detail list).
#pragma once

#include "docframe/docblocks.h"
#include "docframe/doccolumns.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace jxc::report {
class Report;
}

namespace jxc::docframe {

// Criteria of the query tab.
struct QueryCriteria {
    QDate from;
    QDate to;
    QString partnerText;  // the partner filter as typed ('' for all)
    // Two-warehouse kinds: the outgoing and incoming warehouse chosen ('' all).
    QString warehouse = QString();
    QString warehouseIn = QString();
    // The handler chosen in the advanced query ('' any).
    QString handler = QString();
    // The advanced query's "only the documents a stock count wrote" box.
    bool countOnly = false;
    // The department chosen in the query's department box ('' all).
    QString department = QString();
};

// One view of the query tab (document list, goods summary, detail list).
struct QueryViewDef {
    QString radioName;   // "rDjb"
    QString caption;     // "单据表"
    QString panelName;   // "RzPanel_Djb"
    QString upperName;   // "cxGrid1View"
    QString lowerName;   // "cxGrid11View" ('' for none)
    QString lowerLabelName;  // "Label6"
    // The caption of the query's key edit while this view is shown (kinds
    // without partner: "单据编号信息："); its text reaches the view's SQL as
    // QueryCriteria::partnerText.
    QString keyCaption;
    ColumnDefs upperColumns;
    ColumnDefs lowerColumns;
    // Where the number of the document to show is read: the upper grid's
    // field (document and detail list) or the lower grid's (summary).
    QString numberField;
    bool numberFromLower = false;
    bool documentList = false;   // cancels and whole-document returns start here
    QString templateName;        // "cgjhdjb": printed with the upper rows as dataset of this name
    QString titleVariable;       // "bTitle" ('' none)
    QString titleText;           // its value
    // The print's layout in code when report/<templateName>.fr3 is missing.
    std::function<report::Report()> layout;
    std::function<SqlText(const QueryCriteria &)> upperSql;
    std::function<SqlText(const QueryCriteria &, const QVariantMap &upperRow)> lowerSql;
    std::function<QString(const QVariantMap &upperRow)> lowerLabel;
};

} // namespace jxc::docframe
