// What the purchase return and the customer return share of their pending
// headers: the header insert (amounts stored negated, settlement 1), the
// pending list with its key on number and note, and the re-total of a pending
// return from its lines. Each return names its own tables and columns.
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

} // namespace jxc::trade
