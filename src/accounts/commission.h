// Salesperson performance over a period without widgets: one row per staff
// member with the sales and returns he handled, what was collected, and the
// commission earned from his own rate and from the commission classes of
// the goods sold; and the breakdown of one staff member's amounts per
// customer.
//
// Every term comes from one grouped pass over its source (sales headers,
// return headers, stock-ledger rows, partner-ledger rows, gift lines), left
// joined to the staff (or customer) list, so the statement costs one read
// of each source whatever the number of staff or customers.
#pragma once

#include "accounts/voucherlogic.h"  // AccountSql
#include "report/reportmodel.h"

#include <QDate>
#include <QString>

namespace jxc::accounts {

// The staff rows carry u_sn, u_name, u_tc, the terms yfje, xssfje, thje,
// thsfje, skje, yskje, xstcjea..c, xstca..c, zptca, zptcb and the derived
// hjje, sfje, wfje, tcje (the commission report reads them by these
// names); the customer rows kh_sn, kh_name, yfje, thje, sfje3, thsfje (both
// return terms positive for ordinary returns), skje, yskje, hjje, sfje, wfje.
class Commission {
public:
    Commission(const QDate &from, const QDate &to) : m_from(from), m_to(to) {}

    // Every staff member with a name (disabled ones too), ordered by code;
    // only `staffCode` unless it is empty or "-1".
    AccountSql staffSql(const QString &staffCode = QStringLiteral("-1")) const;
    // Every customer of the master, ordered by code, for one staff member.
    AccountSql customerSql(const QString &staffCode) const;

    // report/ywyxstc.fr3 over the staff rows (dataset "ywyxstc"), date1 and date2.
    report::Report report(const QString &staffCode = QStringLiteral("-1")) const;

private:
    QDate m_from;
    QDate m_to;
};

} // namespace jxc::accounts
