/*
 * Describes the stock transfer window to the document frame and supplies the routines behind its
 * hooks. buildWindow takes the frame's base window and fills its first kind with captions, column
 * sets, query views and lambdas, most of which hand on to the functions further down. The pricing
 * mode from kcdbPricing runs through all of it: it picks the visible price columns once, at the
 * build, and is read again whenever a line is priced or totalled. The SQL builders return text
 * together with its positional binds, so both must grow in the same order. A transfer is inserted
 * with db_status 0, which the pending list selects, while the query views select 1.
 */
#include "stock/kcdbkind.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/books/cancel.h"
#include "core/books/ledger.h"
#include "core/books/stockaudit.h"
#include "core/db/db.h"
#include "docframe/datechangedialog.h"
#include "docframe/docentry.h"
#include "docframe/docsql.h"
#include "docframe/lineeditor.h"
#include "docframe/standardviews.h"
#include "docframe/stockquestion.h"
#include "report/reportmodel.h"
#include "stock/stockui.h"
#include "stock/warehousegoods.h"
#include "ui/datepresets.h"

#include <QSqlQuery>

namespace jxc::stock {

using namespace docframe;

namespace {

// The price columns as the pricing mode shows them: the unit price (cost
// right) or the sale price (everyone), the amount (cost right, or everyone
// when it is a sale-price total).
struct PriceRoles {
    // For the columns holding the line's unit price: db_dj, and ts_dj in the picked list.
    ColumnRole unit;
    // For db_sj, and for ts_dzl, which carries the sale price in the picked list.
    ColumnRole sale;
    // For db_zje and for the summed zje of the goods summary.
    ColumnRole amount;
};
// One of unit and sale is hidden in either case, so the column sets can list both prices and still
// show a single one. The roles are fixed for the window being built, whereas kcdbLineAmount and
// lineShowsSalePrice read the mode at each call.
PriceRoles priceRoles()
{
    // Sale prices get the plain Money role for price and amount alike, because they give away no
    // cost; Price and Amount below are the roles tied to the cost right.
    if (kcdbPricing() == QLatin1String("1"))
        return {ColumnRole::Hidden, ColumnRole::Money, ColumnRole::Money};
    return {ColumnRole::Price, ColumnRole::Hidden, ColumnRole::Amount};
}

// getKcsl delivers the stock as text, so it is turned into a number here, ready for the comparison
// in kcdbStockAllows.
double stockIn(const QString &warehouse, const QString &goods) { return textNumber(getKcsl(warehouse, goods)); }

// " and <alias>.<column>=? " for each criterion set.
QString criteriaWhere(const QString &alias, const QueryCriteria &c, QVariantList &binds)
{
    QString sql;
    // The column names come from this fixed list and only the values are bound, so nothing the
    // operator chose enters the SQL text itself.
    const std::pair<QString, QString> criteria[] = {
        {QStringLiteral("ck_out"), c.warehouse}, {QStringLiteral("ck_in"), c.warehouseIn}, {QStringLiteral("u_sn"), c.handler}};
    for (const auto &[column, value] : criteria) {
        // An empty value means "all" and adds neither text nor bind. With only the in-warehouse
        // "02" set and alias "a", the result is " and a.ck_in=? " in effect, with the single bind
        // "02".
        if (value.isEmpty())
            continue;
        sql += QStringLiteral(" and %1.%2=?").arg(alias, column);
        binds << value;
    }
    return sql;
}

// Limits the transfer date to the period with both ends included. It adds exactly two binds, start
// before end, so the caller must append the returned text before it adds further conditions with
// placeholders.
QString periodWhere(const QString &alias, const QueryCriteria &c, QVariantList &binds)
{
    binds << periodStartText(c.from) << periodEndText(c.to);
    return QStringLiteral(" and %1.db_dbrq>=? and %1.db_dbrq<=?").arg(alias);
}

// Builds the whole descriptor afresh. The column sets depend on the pricing mode at this moment,
// so a window built earlier keeps the columns it was given.
DocWindowDef buildWindow()
{
    DocWindowDef w = baseWindow(QStringLiteral("TF_Kcdb"));
    w.dateCaption = QStringLiteral("调拨日期：");
    w.warehouseCaption = QStringLiteral("调出仓库：");
    w.warehouseInCaption = QStringLiteral("调入仓库：");
    // The query's views use the frame's default grid names.
    w.pendingGridName = QStringLiteral("cxGrid21View");
    w.pendingLinesGridName = QStringLiteral("cxGrid22View");
    w.filterGridName = QStringLiteral("cxGridFilterView");
    // A reference into w: the settings below land directly in the descriptor that is returned, so
    // w.kinds must not be resized while k is in use.
    DocKind &k = w.kinds[0];
    k.tables.lineQuantity = QStringLiteral("db_sl");
    k.tables.linePrice = QStringLiteral("db_dj");
    k.tables.lineAmount = QStringLiteral("db_zje");
    k.tables.lineRemark.clear();  // t_ph is not written by a transfer
    k.unauditedSaveLog = QStringLiteral("增加未审核库存调拨单");
    k.saveConfirmAudited = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“库存调拨查询”功能中"
                                          "取消审核！");
    k.saveConfirmUnaudited = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的调拨单，"
                                            "可以在“待审核调\r\n\r\n拨单”面板中，进行修改及审核操作！");
    k.barcode = true;
    k.scanAddsToLastLine = false;  // every scan is a new line of quantity 1
    k.auditDialog = true;
    k.lockWarehouseWhileLines = true;  // the out-warehouse, while lines from the browser exist
    k.entryTab.lockWarehouseAfterBrowserOnly = true;  // scanned lines leave it free
    k.lineAmountEdit = false;
    k.linePriceCaption = QStringLiteral("单价：");
    // Priced at sale prices, the line dialog shows the sale price in place of the unit price.
    k.lineShowsSalePrice = [] { return kcdbPricing() == QLatin1String("1"); };
    k.changePending = [](DocWindow &window, qint64 id) { DateChangeDialog::run(window, id); };
    k.entryTab.addOldCaption = QStringLiteral("添加商品(F2)");
    k.entryTab.addRequiresWarehouse = true;
    k.listTabs.changeCaption = QStringLiteral("更改日期");
    k.listTabs.queryDateCaption = QStringLiteral("查询日期：");
    k.listTabs.pendingKeyCaption = QStringLiteral("请输入单据相关信息进行查询：");
    k.entryTab.addNewVisible = false;
    setStockDocumentMenus(k);
    k.entryTab.menu.barcodeShow = QStringLiteral("显示条码输入面板(&T)");
    k.entryTab.menu.barcodeHide = QStringLiteral("隐藏条码输入面板(&T)");
    k.entryTab.noLinesText = QStringLiteral("没有调拨商品，不能保存！");
    k.entryTab.warehouseMissingText = QStringLiteral("请选择调出仓库！");
    k.entryTab.warehouseInMissingText = QStringLiteral("请选择调入仓库！");
    k.entryTab.sameWarehouseText = QStringLiteral("调出仓库与调入仓库不能相同！");
    k.browser.newGoods = false;
    k.browser.partnerOnlyBox = false;
    k.browser.askDuplicate = false;  // a goods may be picked any number of times

    // Taken once, so the entry, pending, picked and query columns below agree on which price is
    // visible.
    const PriceRoles roles = priceRoles();
    k.entryColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 170),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 90),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("db_dj", "单价", 75, roles.unit),
        column("db_sj", "售价", 75, roles.sale),
        column("db_sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("db_zje", "总金额", 90, roles.amount, ColumnFooter::Sum),
        column("id", "id", 40, ColumnRole::Hidden),
        column("gl_djh", "单据号", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    k.pendingColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("dcck", "调出仓库", 90),
        column("drck", "调入仓库", 90),
        column("db_dbrq", "调拨日期", 80),
        column("u_name", "经办人", 70),
        column("a_name", "操作员", 70),
        column("db_note", "备注", 160),
        column("id", "id", 40, ColumnRole::Hidden),
        column("ck_out", "调出", 40, ColumnRole::Hidden),
        column("ck_in", "调入", 40, ColumnRole::Hidden),
        column("u_sn", "经办人编号", 40, ColumnRole::Hidden),
        column("db_status", "状态", 40, ColumnRole::Hidden),
    };
    // Shared by the pending list and the document view, whose lower grids both show the rows of
    // kcdbLinesSql; a column added here appears in both and has to be delivered by that query.
    const ColumnDefs lines = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 150),
        column("db_dj", "单价", 75, roles.unit),
        column("db_sj", "售价", 75, roles.sale),
        column("db_sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("db_zje", "总金额", 90, roles.amount, ColumnFooter::Sum),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("id", "id", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    k.pendingLineColumns = lines;
    // The browser: the out-warehouse's cost (or g_jj with mode "2", or the
    // sale price with mode "1") and its stock.
    const QString mode = kcdbPricing();
    // Three columns can carry the price, g_jj, kc_cbj and g_sj, and exactly one is visible,
    // because kcdbPricing returns nothing but "0", "1" or "2". Their names must match the fields
    // that kcdbGoodsSql selects.
    k.goodsColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Label, "商品数"),
        column("g_name", "商品名称", 160, ColumnRole::Text, ColumnFooter::CountValue),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("g_jj", "单价", 70, mode == QLatin1String("2") ? ColumnRole::Price : ColumnRole::Hidden),
        column("kc_cbj", "单价", 70, mode == QLatin1String("0") ? ColumnRole::Price : ColumnRole::Hidden),
        column("g_sj", "售价", 70, mode == QLatin1String("1") ? ColumnRole::Money : ColumnRole::Hidden),
        column("kc_sl", "库存量", 70, ColumnRole::Quantity),
        column("g_sptm", "条码", 60, ColumnRole::Hidden),
        column("g_jm", "简码", 60, ColumnRole::Hidden),
    };
    k.pickedColumns = {
        column("g_name", "商品名称", 130, ColumnRole::Text, ColumnFooter::Count, "商品数:"),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 70),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("ts_dj", "单价", 70, roles.unit),
        column("ts_dzl", "售价", 70, roles.sale),
        column("ts_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
    };

    // The three views are copied into k.views further down, so their columns and queries have to
    // be complete before that; a later change to djb, hzb or mxb would not reach the window.
    auto [djb, hzb, mxb] = standardQueryViews(QStringLiteral("kcdb"), {"cxGrid2View", "cxGrid3View", "ghsname"},
                                              {"cxGrid4View", "cxGrid5View", "gname"}, "cxGrid6View");
    djb.upperColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("dcck", "调出仓库", 90),
        column("drck", "调入仓库", 90),
        column("db_dbrq", "调拨日期", 80),
        column("db_checker", "审核人", 65),
        column("db_chkrq", "审核日期", 80),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("db_note", "备注", 140),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    djb.lowerColumns = lines;
    djb.upperSql = kcdbDocumentSql;
    // The lines hang on the document number of the selected upper row alone. The criteria are
    // ignored, since the upper query has already applied them to the transfer.
    djb.lowerSql = [](const QueryCriteria &, const QVariantMap &row) {
        return kcdbLinesSql(row.value(QStringLiteral("gl_djh")).toString());
    };
    djb.lowerLabel = [](const QVariantMap &row) {
        return QStringLiteral("单据详细信息：") + row.value(QStringLiteral("gl_djh")).toString();
    };

    hzb.upperColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 150),
        column("sl", "调拨数量", 80, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 90, roles.amount, ColumnFooter::Sum),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("g_bz", "备注", 120),
    };
    hzb.lowerColumns = {
        column("gl_djh", "调拨单号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("g_sn", "商品编号", 90),
        column("db_dj", "单价", 70, roles.unit),
        column("db_sj", "售价", 70, roles.sale),
        column("db_sl", "调拨数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("db_zje", "总金额", 85, roles.amount, ColumnFooter::Sum),
        column("dcck", "调出仓库", 85),
        column("drck", "调入仓库", 85),
        column("db_dbrq", "调拨日期", 80),
        column("db_checker", "审核人", 60),
        column("db_chkrq", "审核日期", 80),
        column("u_name", "经办人", 60),
        column("a_name", "操作员", 60),
        column("db_note", "备注", 120),
    };
    hzb.upperSql = kcdbSummarySql;
    // The movements take the same criteria as the summary plus the goods of the selected row, so
    // the lines listed below are drawn from the same period, warehouses and handler as the total
    // above.
    hzb.lowerSql = [](const QueryCriteria &c, const QVariantMap &row) {
        return kcdbSummaryDetailSql(c, row.value(QStringLiteral("g_sn")).toString());
    };
    hzb.lowerLabel = [](const QVariantMap &row) { return row.value(QStringLiteral("g_name")).toString(); };

    mxb.upperColumns = {
        column("gl_djh", "调拨单号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("db_dbrq", "调拨日期", 80),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 140),
        column("dcck", "调出仓库", 85),
        column("drck", "调入仓库", 85),
        column("db_dj", "单价", 70, roles.unit),
        column("db_sj", "售价", 70, roles.sale),
        column("db_sl", "调拨数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("db_zje", "总金额", 85, roles.amount, ColumnFooter::Sum),
        column("db_checker", "审核人", 60),
        column("db_chkrq", "审核日期", 80),
        column("u_name", "经办人", 60),
        column("a_name", "操作员", 60),
        column("db_note", "备注", 120),
    };
    mxb.upperSql = kcdbDetailSql;
    // The document list first, as the query tab opens on it.
    k.views = {djb, hzb, mxb};

    k.insertHeader = kcdbInsertHeader;
    k.pendingSql = kcdbPendingSql;
    k.pendingLinesSql = kcdbLinesSql;
    // Two ways into the same audit: from the pending list it gets only the id, while on saving it
    // also gets the operator's earlier answer about short stock.
    k.audit = [](qint64 id) { return auditKcdb(id); };
    k.auditOnSave = [](qint64 id, const SaveAnswers &a) { return auditKcdb(id, a.shortageAccepted); };
    k.cancel = [](const QString &number) { return cancelAuditKcdb(number); };
    k.goodsListInContext = [](const GoodsListContext &c) { return kcdbGoodsSql(c.warehouse, c.classCode); };
    k.priceInContext = [](const LineContext &c) { return kcdbUnitPrice(c.goods, c.warehouse, c.date); };
    // The sale price has to be set before the amount, which reads it with mode "1"; quantity and
    // price are taken as already filled in. For quantity 3, price 10 and sale price 15 the amount
    // is 45 with mode "1" and 30 with the other two, before rounding.
    k.completeLine = [](const LineContext &c, LineRow &row) {
        row.salePrice = c.goods.value(QStringLiteral("g_sj")).toDouble();
        row.amount = kcdbLineAmount(row.quantity, row.price, row.salePrice);
    };
    // The browser's stock test: stock below 1 in the out-warehouse, one
    // answer for the whole add action.
    k.pickFilter = [](const QVariantMap &goods, const QString &warehouse, QString &answer) {
        return kcdbStockAllows(stockIn(warehouse, goods.value(QStringLiteral("g_sn")).toString()), 1, &answer);
    };
    k.lineCheck = [](const LineEditor &e, const LineValues &v) {
        // Zero and negative quantities are refused before the stock test, which a quantity of 0 or
        // less could otherwise pass even without stock.
        if (v.quantity <= 0) {
            prompt().information(QStringLiteral("数量必须大于0，重新输入！"), kTitleSystem, PromptIcon::Information);
            return false;
        }
        // No answer is carried over here, so each checked line gets its own decision on short
        // stock.
        return kcdbStockAllows(textNumber(e.stockText()), v.quantity, nullptr);
    };
    // A line rewritten by the line dialog keeps the amount by the pricing mode.
    k.afterLineWrite = [](qint64 lineId) {
        QSqlQuery q = db::run(QStringLiteral("select db_sl,db_dj,db_sj from jxc_dbsp where id=?"), {lineId});
        if (!q.next())
            return;
        const double amount = kcdbLineAmount(q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble());
        // The select is ended before the update, so that it does not stay active on the table
        // about to be written.
        q.finish();
        db::execSql(QStringLiteral("update jxc_dbsp set db_zje=? where id=?"), {amount, lineId});
    };
    k.scanGoods = [](const QString &code, const LineContext &c) { return kcdbScanGoods(code, c.warehouse); };
    k.entryPrintVariables = kcdbEntryPrintVariables;
    return w;
}

} // namespace

DocWindowDef kcdbWindow() { return buildWindow(); }

// Reduces the setting to the three values the rest of the code compares against. Blanks around it
// are dropped, so " 2 " counts as "2", while an empty value or "3" gives "0".
QString kcdbPricing()
{
    const QString v = ctx().param(QStringLiteral("cs_dbdj")).trimmed();
    return v == QLatin1String("1") || v == QLatin1String("2") ? v : QStringLiteral("0");
}

// Mode "1" goes the same way as "0": the line still receives the cost as its unit price, although
// its amount is then reckoned from the sale price.
double kcdbUnitPrice(const QVariantMap &goodsRow, const QString &outWarehouse, const QDate &date)
{
    if (kcdbPricing() == QLatin1String("2"))
        return goodsRow.value(QStringLiteral("g_jj")).toDouble();
    return getCbjAtDate(goodsRow.value(QStringLiteral("g_sn")).toString(), outWarehouse, dateText(date));
}

double kcdbLineAmount(double quantity, double price, double salePrice)
{
    const double amount = quantity * (kcdbPricing() == QLatin1String("1") ? salePrice : price);
    return ctx().zjews() ? roundToDecimals(amount, ctx().jews()) : amount;
}

// The picker, the line check and the scan share this one test, so the transfer's two texts are
// given to the frame's stock question in a single place.
bool kcdbStockAllows(double stock, double atLeast, QString *answer)
{
    return stockAllows(stock, atLeast, answer, kKcdbShortText,
                       kKcdbShortQuestion);
}

// Only one candidate is considered. If several goods share the barcode, the lowest code is taken,
// and when its stock question is declined the next one is not tried.
QString kcdbScanGoods(const QString &code, const QString &outWarehouse)
{
    // The join with jxc_kcsp requires a stock row in the out-warehouse, so goods known only to
    // other warehouses are not found.
    QString sql = QStringLiteral("select a.g_sn from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_sptm=? and "
                                 "b.ck_sn=?");
    if (!ctx().allowNegativeStock())
        sql += QStringLiteral(" and b.kc_sl>0");
    const QString goods = db::getSqlValue(sql + QStringLiteral(" order by a.g_sn limit 1"), {code, outWarehouse});
    if (goods.isEmpty()) {
        prompt().information(QStringLiteral("当前仓库中没有找到与该条码匹配的商品，请检查！"), kTitleSystem,
                             PromptIcon::Information);
        return QString();
    }
    // The query above asks for more than 0, but a scan enters a quantity of 1. Goods with 0.5 in
    // stock are therefore found first and only then held up by this test.
    if (!kcdbStockAllows(stockIn(outWarehouse, goods), 1, nullptr))
        return QString();
    return goods;
}

// The checker and audit date start out empty and db_status is a literal 0, so the new transfer
// shows up in kcdbPendingSql. The eight binds must follow the column order, out-warehouse before
// in-warehouse.
void kcdbInsertHeader(EntryHeader &h)
{
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_kcdbd (gl_djh,ck_out,ck_in,db_dbrq,db_status,db_checker,"
                                         "db_chkrq,u_sn,db_note,a_name) values (?,?,?,?,0,'','',?,?,?)"),
                          {h.number, h.warehouse, h.warehouseIn, h.date, h.handler,
                           makeSqlSafeValue(h.note.trimmed()).left(100), ctx().gAdminName});
    // Hands the new row's id back to the caller through the entry header.
    h.id = db::lastInsertId(q);
}

// jxc_ckxx is joined twice, b for the in-warehouse and c for the out-warehouse, and the operator's
// binding has to go on c. These are inner joins: a transfer whose warehouse or handler record is
// missing does not appear.
SqlText kcdbPendingSql(const PendingCriteria &criteria)
{
    QVariantList binds;
    QString sql = QStringLiteral("select a.*,b.ck_name as drck,c.ck_name as dcck,d.u_name from jxc_kcdbd a,jxc_ckxx b,"
                                 "jxc_ckxx c,jxc_user d where a.ck_in=b.ck_sn and a.ck_out=c.ck_sn and a.u_sn=d.u_sn "
                                 "and a.db_status=0 ");
    sql += warehouseBinding(QStringLiteral("c"), binds);
    const QString key = criteria.key.trimmed();
    LikeParts like;
    like.add(QStringLiteral("a.gl_djh"), key, StoredAs::Plain);
    // The note is stored through makeSqlSafeValue, so the key has to be compared in that same
    // form; number and codes are matched as plain text.
    like.add(QStringLiteral("a.db_note"), key, StoredAs::SqlSafeValue);
    like.add(QStringLiteral("a.ck_out"), key, StoredAs::Plain);
    like.add(QStringLiteral("a.ck_in"), key, StoredAs::Plain);
    for (const QString &alias : {QStringLiteral("b"), QStringLiteral("c")}) {
        like.add(alias + QStringLiteral(".ck_jm"), key, StoredAs::Plain);
        like.add(alias + QStringLiteral(".ck_name"), key, StoredAs::SqlSafeValue);
    }
    sql += QStringLiteral(" and ") + like.joined() + QStringLiteral(" order by a.gl_djh,a.id");
    // The search binds follow those of the warehouse binding because their placeholders come later
    // in the text.
    binds << like.binds;
    return {sql, binds};
}

// Serves pending and audited transfers alike, as it tests no status and applies no warehouse
// binding; the header list that supplies the number has done so.
SqlText kcdbLinesSql(const QString &number)
{
    return {QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_dbsp a,jxc_goods b where "
                           "a.g_sn=b.g_sn and a.gl_djh=? order by a.id"),
            {number}};
}

// Built like the pending list but for db_status 1, with period and criteria in place of the search
// key. The numbers run downwards here and upwards there.
SqlText kcdbDocumentSql(const QueryCriteria &c)
{
    QVariantList binds;
    QString sql = QStringLiteral("select a.*,b.ck_name as drck,c.ck_name as dcck,d.u_name from jxc_kcdbd a,jxc_ckxx b,"
                                 "jxc_ckxx c,jxc_user d where a.ck_in=b.ck_sn and a.ck_out=c.ck_sn and a.u_sn=d.u_sn "
                                 "and a.db_status=1 ");
    sql += warehouseBinding(QStringLiteral("c"), binds);
    sql += periodWhere(QStringLiteral("a"), c, binds);
    sql += criteriaWhere(QStringLiteral("a"), c, binds);
    return {sql + QStringLiteral(" order by a.gl_djh desc"), binds};
}

// The inner select totals the lines per goods and the outer one adds the goods columns, which
// therefore need no grouping. Two lines of one goods with quantities 2 and 3 and amounts 20 and 30
// give a single row with sl 5 and zje 50.
SqlText kcdbSummarySql(const QueryCriteria &c)
{
    QVariantList binds;
    // jxc_ckxx is joined as w only so that the warehouse binding has the out-warehouse to act on.
    // All placeholders lie in this inner part, so wrapping it leaves the bind order intact.
    QString inner = QStringLiteral("select x.g_sn,sum(x.db_sl) as sl,sum(x.db_zje) as zje from jxc_dbsp x,jxc_kcdbd y,"
                                   "jxc_ckxx w where y.ck_out=w.ck_sn and x.gl_djh=y.gl_djh and y.db_status=1 ");
    inner += warehouseBinding(QStringLiteral("w"), binds);
    inner += periodWhere(QStringLiteral("y"), c, binds);
    inner += criteriaWhere(QStringLiteral("y"), c, binds);
    return {QStringLiteral("select a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.* from jxc_goods a,(")
                + inner + QStringLiteral(" group by x.g_sn) b where a.g_sn=b.g_sn order by b.g_sn"),
            binds};
}

// Here c is the out-warehouse and d the in-warehouse, unlike the pending and document queries,
// where b is the in-warehouse. Mind this when moving conditions between them.
SqlText kcdbSummaryDetailSql(const QueryCriteria &c, const QString &goods)
{
    QVariantList binds;
    QString sql = QStringLiteral("select a.*,b.db_sl,b.db_dj,b.db_zje,b.db_sj,b.g_sn,c.ck_name as dcck,d.ck_name as drck,"
                                 "e.u_name from jxc_kcdbd a,jxc_dbsp b,jxc_ckxx c,jxc_ckxx d,jxc_user e where "
                                 "a.gl_djh=b.gl_djh and a.ck_out=c.ck_sn and a.ck_in=d.ck_sn and a.u_sn=e.u_sn and "
                                 "a.db_status=1 ");
    sql += warehouseBinding(QStringLiteral("c"), binds);
    sql += periodWhere(QStringLiteral("a"), c, binds);
    sql += QStringLiteral(" and b.g_sn=?");
    // The goods code is bound between the period and the criteria, exactly where its placeholder
    // stands; moving one without the other would shift the values that follow.
    binds << goods;
    sql += criteriaWhere(QStringLiteral("a"), c, binds);
    return {sql + QStringLiteral(" order by a.id desc,b.id"), binds};
}

// One row per line of the audited transfers. It differs from the movements of the summary in
// joining jxc_goods for g_name, since its rows mix different goods. The latest header id comes
// first, with the lines inside a transfer in entry order.
SqlText kcdbDetailSql(const QueryCriteria &c)
{
    QVariantList binds;
    QString sql = QStringLiteral("select a.*,b.db_sl,b.db_dj,b.db_zje,b.g_sn,b.db_sj,f.g_name,c.ck_name as dcck,"
                                 "d.ck_name as drck,e.u_name from jxc_kcdbd a,jxc_dbsp b,jxc_ckxx c,jxc_ckxx d,jxc_user e,"
                                 "jxc_goods f where a.gl_djh=b.gl_djh and a.ck_out=c.ck_sn and a.ck_in=d.ck_sn and "
                                 "a.u_sn=e.u_sn and b.g_sn=f.g_sn and a.db_status=1");
    sql += warehouseBinding(QStringLiteral("c"), binds);
    sql += periodWhere(QStringLiteral("a"), c, binds);
    sql += criteriaWhere(QStringLiteral("a"), c, binds);
    return {sql + QStringLiteral(" order by a.id desc,b.id"), binds};
}

// The field list feeds more than the grid: g_sn is read by the browser's stock test, and g_jj,
// kc_cbj and g_sj are the visible price of one pricing mode each, so none of them can be dropped.
SqlText kcdbGoodsSql(const QString &outWarehouse, const QString &classCode)
{
    return warehouseGoodsSql(QStringLiteral("a.g_sn,a.g_name,a.g_jm,a.dw_name,a.gg_name,a.g_sptm,a.color_name,a.g_jj,a.g_sj,b.kc_sl,b.ck_sn,b.kc_cbj"),
                             outWarehouse, classCode);
}

// Takes its values from the entry's texts alone and reads nothing from the database, as the
// transfer has no stored row yet.
void kcdbEntryPrintVariables(report::Report &r, const EntryPrint &e)
{
    r.setVariable(QStringLiteral("jhDate"), e.date.trimmed());
    r.setVariable(QStringLiteral("uName"), e.handlerText.trimmed());
    r.setVariable(QStringLiteral("ckOut"), e.warehouseText.trimmed());
    r.setVariable(QStringLiteral("ckIn"), e.warehouseInText.trimmed());
    r.setVariable(QStringLiteral("Note"), e.note.trimmed());
}

} // namespace jxc::stock
