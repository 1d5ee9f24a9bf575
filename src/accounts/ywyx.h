// Sales by salesperson without widgets: the sales and customer-return
// documents of a period with their profit, the sums per goods item and the
// sold lines, each with the breakdown of a chosen row, and their prints.
#pragma once

#include "accounts/shdzdkit.h"

namespace jxc::accounts {

inline const QString kAllStaffText = QStringLiteral("所有员工");

struct SalespersonCriteria {
    QDate from;
    QDate to;
    QString staff = kAllStaffText;  // the staff combo's text (a name)
    QString customerCode;           // '' every customer
    QString warehouseName;          // filter dialog: '' every warehouse
    QString documentType;           // filter dialog: '', "销售单", "退货单" or "付款单"
    QString key;                    // sold lines only
};

class SalespersonStats {
public:
    enum class Tab { Documents, Goods, Lines };

    // The document types of the filter dialog, "所有单据" first.
    static QStringList documentTypes();

    // djh, khsn, khname, rq, yfje, sfje, lr, lrl, fktype, uname, dnote,
    // aname, ckname: one row per sale and per customer return, newest first
    // (by salesperson when `bySalesperson`).
    AccountSql documentsSql(const SalespersonCriteria &c, bool bySalesperson = false) const;
    // g_sn, sl, zje, lr and the goods' g_name, dw_name, gg_name, color_name,
    // g_sccs, g_bz, g_kc per goods item; only period and staff apply.
    AccountSql goodsSql(const SalespersonCriteria &c) const;
    // The sold lines with lrl, newest first.
    AccountSql linesSql(const SalespersonCriteria &c) const;
    // The lines of one document (sl, dj, zje, cbj, zcb), by line; an empty
    // statement for a number that is no sale or customer return.
    AccountSql documentLinesSql(const QString &number) const;
    // The ledger rows of one goods item for the period and staff, by number.
    AccountSql goodsRowsSql(const SalespersonCriteria &c, const QString &goods) const;

    ColumnSet columns(Tab tab, const ColumnRights &r = ColumnRights::current()) const;
    ColumnSet documentLineColumns(const ColumnRights &r = ColumnRights::current()) const;
    ColumnSet goodsRowColumns(const ColumnRights &r = ColumnRights::current()) const;

    // The print of a tab: ywyxsdjb, ywyxshzb or ywyxsmxb with title (the
    // staff text and the tab's name), date1 and date2, carrying the tab's
    // visible columns only; the documents sorted by salesperson.
    report::Report print(Tab tab, const SalespersonCriteria &c) const;
};

} // namespace jxc::accounts
