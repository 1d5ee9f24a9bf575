// The stock ledger detail without widgets: one statement over the ledger
// rows of a period, each row on its in or out side with its document kind
// text, quantity, price and amount, beside the running balance before and
// after it; the cancel of the document behind a row; the list print.
#pragma once

#include "accounts/goodsfilter.h"
#include "core/db/resulttally.h"
#include "docframe/docdescriptor.h"
#include "report/reportmodel.h"

#include <QString>

#include <optional>

namespace jxc::accounts {

using docframe::SqlText;

struct JxcmxCriteria : GoodsFilterCriteria {
    bool exact = false;   // "精确查询": the key equals a goods column
    bool byCost = false;  // "按成本价统计": sales at cost price and cost amount
};

// The footers of the detail: its count of rows and the sums of its in and
// out sides' quantities and amounts.
struct JxcmxFigures {
    qint64 count = 0;
    double rksl = 0;
    double rkje = 0;
    double cksl = 0;
    double ckje = 0;
};

class JxcmxLogic {
public:
    // The rows of the period, ordered by warehouse name, goods, date and
    // uniqueKey():
    // gl_djh, gl_kdrq, ghs_name, g_sn, g_name, gc_name, dw_name, gg_name,
    // color_name, dnote, ck_name, id, gl_flag, gl_sqsl, gl_sqje, rksl, rkdj,
    // rkje, cksl, ckdj, ckje, gl_kc, gl_pjjj, gl_kczje, a_name, gl_checker,
    // gl_chkrq, t_ph; then the row's own quantity, amount and cost amount
    // (jxc_sl, jxc_zje, jxc_zcb) that sideFiguresRule reads. Empty (nothing
    // to run) when the filter has no warehouse.
    static SqlText detailSql(const JxcmxCriteria &c);
    // The fields of detailSql a tally passes to sideFiguresRule, in order.
    static QStringList sideFiguresArguments();
    // The summed fields rksl, rkje, cksl, ckje of a detail row (by cost or
    // by price, as detailSql's), in that order, from its kind and its own
    // figures (sideFiguresArguments): the values of detailSql's own
    // columns, from the same table of kinds, without the columns' CASEs.
    static db::TallyRule sideFiguresRule(bool byCost);
    static QStringList sideFiguresSums();
    // The same rows in the same order, narrow: id (the ledger row's, as
    // detailSql's id), gid and cid (its goods' and class's), and the figures
    // the footers sum (rksl, rkje, cksl, ckje); the same binds. A page is
    // cut from these and its wide rows read by id (GridModel::setKeyedPages):
    // the wide columns are computed for the page's rows only.
    static SqlText detailKeysSql(const JxcmxCriteria &c);
    // detailKeysSql's rows without an order, id, gid and cid, with the keys
    // of detailSql's order beside them as fields (jxc_ck, jxc_gsn,
    // jxc_date: the warehouse and goods code as the statement sorts them,
    // the date), which with the three ids detailSortKeysOrder() orders as
    // detailSql orders its rows. The same binds.
    static SqlText detailSortKeysSql(const JxcmxCriteria &c);
    // detailSortKeysSql's first page and footers in one statement
    // (GridModel::setKeyedPages' figures): the same binds, then the page's
    // size; rows of the page's keys (id, then NULLs) in detailSql's order,
    // at least the page's first ones, then one row of NULL, the count and
    // the sums of sideFiguresSums() (by cost or by price, as detailSql's),
    // equal to the exact sums of detailSql's own columns.
    static SqlText detailFirstPageSql(const JxcmxCriteria &c);
    static QString detailSortKeysOrder();
    // detailSql's footers without reading its rows, where the ledger's
    // kept totals give them (ledgerTotalsUsable, a period read by a scan,
    // by price, where the engine reads them so: db::footersFromKeptTotals):
    // equal to the exact sums of the rows' figures, to the last digit.
    // nullopt where they do not: the rows give them.
    static std::optional<JxcmxFigures> keptFigures(const JxcmxCriteria &c);
    // The last keys of detailSql's order, which no two of its rows share:
    // the ledger row's id with its goods' and class's ids (a code held by
    // two goods rows lists the ledger row twice).
    static QString uniqueKey();
    // The goods name a caption shows for a goods code ('' when unknown).
    static QString goodsName(const QString &gSn);
    // Cancels the audit of the document `number` through the cancel routine
    // its prefix names; the routine asks and refuses itself. True when it
    // cancelled (gUnChkResult "ok"); a number of no known prefix (an
    // opening row has none) does nothing.
    static bool cancelDocument(const QString &number);
    // The list print jxcmxb over the same statement, date1 and date2 set.
    static report::Report listReport(const JxcmxCriteria &c);
};

} // namespace jxc::accounts
