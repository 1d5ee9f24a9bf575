// What the purchase return and the customer return share of their pending
// headers: the header insert (amounts stored negated, settlement 1), the
// pending list with its key on number and note, the re-total of a pending
// return from its lines, and the query tab's lines and ledger movements of
// audited returns. Each return names its own tables and columns.
#pragma once

#include "docframe/docdescriptor.h"
#include "docframe/docsql.h"

#include <QString>

namespace jxc::trade {

struct ReturnTables {
    QString header;        // jxc_thd
    QString lines;         // jxc_thsp
    QString dateColumn;    // th_thrq
    QString partnerKey;    // ghs_sn, in both the header and the partner table
    QString partnerTable;  // jxc_ghsxx
    QString partnerName;   // ghs_name
    // The parameter that keeps the paid amount when a pending return with
    // settlement 1 is re-totalled (cs_cgje).
    QString keepPaidParam;
    docframe::LikeParts (*partnerLike)(const QString &alias, const QString &key) = nullptr;
};

void insertReturnHeader(const ReturnTables &t, docframe::EntryHeader &h);
docframe::SqlText returnPendingSql(const ReturnTables &t, const docframe::PendingCriteria &criteria);
void retotalReturn(const ReturnTables &t, qint64 headerId);

// The query tab's lines of an audited return (`lines`, jxc_thsp) with their
// goods, the row's number.
docframe::SqlText returnDocumentLinesSql(const QString &lines, const QVariantMap &row);
// The ledger's return movements `flag` ("ct") of the period, shown positive,
// `key` on number or partner name; `goods` limits them to one goods item.
docframe::SqlText returnMovementSql(const QString &flag, const QString &key, const docframe::QueryCriteria &c,
                                    const QString &goods);

} // namespace jxc::trade
