/*
 * Builds the descriptor that drives the loss and overflow window, together with the SQL and print
 * layouts its hooks return. One flag, loss or overflow, selects a set of table and column names,
 * and the same builder and query functions then serve both kinds by splicing those names into
 * shared SQL text. The descriptor is built once on first use; after that the frame calls its hooks
 * to write a header, price a line, list documents, audit or cancel. Values chosen by the user
 * travel as positional binds, so each query must append them in the order in which its
 * placeholders appear. Kind 0 is the loss and kind 1 the overflow throughout, including in the
 * rows of the mixed pending list.
 */
#include "stock/bsbykind.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/textsafety.h"
#include "core/books/cancel.h"
#include "core/books/stockaudit.h"
#include "core/db/db.h"
#include "docframe/datechangedialog.h"
#include "docframe/docsql.h"
#include "docframe/standardviews.h"
#include "report/layoutkit.h"
#include "stock/bsby.h"
#include "stock/kcpdkind.h"
#include "stock/stockui.h"
#include "stock/warehousegoods.h"
#include "ui/datepresets.h"

#include <QSqlQuery>
#include <cmath>

namespace jxc::stock {

using namespace docframe;
using namespace report;

namespace {

// The names of one kind's tables and columns.
struct Names {
    bool loss;
    // Also the prefix of the kind's own columns: with "bs" the pattern %2_status becomes bs_status
    // and %2_note becomes bs_note. The prefix goes straight into SQL text, so it has to stay a
    // fixed literal from names().
    QString p;       // "bs"
    QString header;  // "jxc_bsd"
    QString lines;   // "jxc_bssp"
    QString date;    // "bs_bsrq"
    QString word;    // "报损"
    // Compared with the whole header note in bsbySummarySql to tell documents written by a stock
    // count from the others.
    QString countNote;
};
// The braces fill Names by position, and all members but the first are strings. A swapped pair
// would still compile and put a wrong table or column into every query, so the values must follow
// the order of the fields.
Names names(bool loss)
{
    if (loss)
        return {true, QStringLiteral("bs"), QStringLiteral("jxc_bsd"), QStringLiteral("jxc_bssp"),
                QStringLiteral("bs_bsrq"), QStringLiteral("报损"), kCountLossNote};
    return {false, QStringLiteral("by"), QStringLiteral("jxc_byd"), QStringLiteral("jxc_bysp"),
            QStringLiteral("by_byrq"), QStringLiteral("报溢"), kCountOverflowNote};
}

// The amount of a line in memory, rounded to the cent: 3.333 times 3 is 9.999 and gives 10.00. The
// hook after a line write does the same rounding on the stored values in SQL.
double lineAmount(double price, double quantity) { return roundToDecimals(price * quantity, 2); }

// The common conditions of the query over header a, warehouse b (status 1,
// the period, warehouse binding, the advanced query's warehouse and handler).
QString conditions(const Names &n, const QueryCriteria &c, QVariantList &binds, const QString &a = QStringLiteral("a"),
                   const QString &b = QStringLiteral("b"))
{
    // For the loss with alias a this reads "and a.bs_status=1 and a.bs_bsrq>=? and a.bs_bsrq<=?".
    // Both period ends are inclusive, and unaudited documents, status 0, stay out of every query
    // that uses these conditions.
    QString sql = QStringLiteral(" and %1.%2_status=1 and %1.%3>=? and %1.%3<=?").arg(a, n.p, n.date);
    binds << periodStartText(c.from) << periodEndText(c.to);
    // The binding may add placeholders with values of its own, so it has to run after the period's
    // two binds and before the warehouse and handler. Any other order would shift each value to
    // the wrong question mark.
    sql += warehouseBinding(b, binds);
    const QString ck = c.warehouse;
    // An empty code means no restriction: neither the condition nor a bind is added, which keeps
    // the two in step. The handler below follows the same rule.
    if (!ck.isEmpty()) {
        sql += QStringLiteral(" and %1.ck_sn=?").arg(a);
        binds << ck;
    }
    const QString u = c.handler;
    if (!u.isEmpty()) {
        sql += QStringLiteral(" and %1.u_sn=?").arg(a);
        binds << u;
    }
    return sql;
}

// A list print: the title, the period line (when given), "打印时间：", the
// table over the dataset, and the footer with the count (and the sum of sl).
Report listLayout(const QString &dataset, const QString &title, bool period, const QList<TableColumn> &columns,
                  const QString &countText, bool withSum)
{
    Report r;
    // The report takes the name of its dataset, so one string names the print, feeds the table and
    // is counted in the footer.
    r.name = dataset;
    const double w = r.page.printableRect().width();
    ReportBand &head = r.page.addBand(BandType::ReportTitle, 28);
    addStyledText(head, QRectF(0, 0, w, 10), title, 15, true, Qt::AlignCenter);
    if (period)
        addStyledText(head, QRectF(0, 12, w / 2, 6), QStringLiteral("查询日期：[date1] 至 [date2]"), 9);
    addStyledText(head, QRectF(w / 2, 12, w / 2, 6), QStringLiteral("打印时间：[Date] [Time]"), 9, false,
         Qt::AlignRight | Qt::AlignVCenter);
    addListTable(head, QRectF(0, 19, w, 9), dataset, columns);
    ReportBand &summary = r.page.addBand(BandType::ReportSummary, 8);
    // Needs a column "sl" among the columns. Without one the search below would run to the end and
    // put the sum to the right of the whole table.
    if (withSum) {
        // Under the quantity column: the widths before it, the one of width 0
        // taking what the others leave.
        double fixed = 0;
        // A flexible column has width 0 and so adds nothing here; what is missing up to the
        // printable width is its share.
        for (const TableColumn &c : columns)
            fixed += c.width;
        double left = 0;
        double width = 24;
        for (const TableColumn &c : columns) {
            // Works for one flexible column only, since each would take the full remainder. With a
            // printable width of 190 the summary print has fixed widths of 118, so the name gets
            // 72, and the quantity starts at 28 + 72 = 100 with width 24.
            const double cw = c.width > 0 ? c.width : w - fixed;
            if (c.field == QLatin1String("sl")) {
                width = cw;
                break;
            }
            left += cw;
        }
        addStyledText(summary, QRectF(0, 1, 30, 6), QStringLiteral("合计"), 9, true);
        addSumText(summary, QRectF(left, 1, width, 6), QStringLiteral("sl"), dataset);
    }
    addStyledText(summary, QRectF(w - 60, 1, 60, 6), countText + QStringLiteral("[COUNT(%1)]").arg(dataset), 9, false,
         Qt::AlignRight | Qt::AlignVCenter);
    return r;
}

// Starts from the base kind and overrides it, so whatever is not assigned here keeps the value of
// the base. The hooks run long after this function has returned, which is why their lambdas
// capture the flag and the names by value; a reference capture would dangle.
DocKind buildKind(const DocKind &base, bool loss)
{
    const Names n = names(loss);
    DocKind k = base;
    const QString w = n.word;
    k.dateCaption = w + QStringLiteral("日期：");
    k.unauditedSaveLog = QStringLiteral("增加未审核商品") + w + QStringLiteral("单");
    k.saveConfirmAudited = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以取消审核！");
    k.saveConfirmUnaudited = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的报损报溢单，"
                                            "可以在“待审核报损\r\n\r\n报溢单”面板中，进行修改及审核操作！");
    // A line takes its cost from the warehouse chosen when it is added. Changing the warehouse
    // afterwards would leave lines priced from another one.
    k.lockWarehouseWhileLines = true;
    // Amount and price are closed to editing because both are derived: the price comes from
    // priceInContext and the amount from completeLine.
    k.lineAmountEdit = false;
    k.zeroQuantityText = QStringLiteral("数量不能为0，重新输入！");
    k.linePriceEdit = false;
    k.auditDialog = true;
    // Both kinds share the pending list: the dialog takes the kind of the
    // document chosen there.
    k.changePending = [](DocWindow &window, qint64 id) { DateChangeDialog::run(window, id); };
    k.entryTab.addOldCaption = QStringLiteral("添加商品(F2)");
    // Both the goods list and the line price are looked up for a warehouse, so neither has a
    // meaning before one is chosen.
    k.entryTab.addRequiresWarehouse = true;
    k.listTabs.changeCaption = QStringLiteral("更改日期");
    k.listTabs.queryDateCaption = QStringLiteral("拆分时间：");
    k.listTabs.pendingKeyCaption = QStringLiteral("请输入单据号或备注信息查询：");
    k.listTabs.pendingNote = QStringLiteral("说明：“待审核”的报损报溢单只有变成“已审核”状态后，才能使库存量、账务等信息发生变化。"
                                            "“已审核”状态的单据不允许再修改，“待审核”的允许修改。");
    k.entryTab.addNewVisible = false;
    setStockDocumentMenus(k);
    k.entryTab.noLinesText = QStringLiteral("请选择商品！");
    k.browser.newGoods = false;
    k.browser.defaultQuantity = false;  // each pick asks its quantity and remark
    k.browser.partnerOnlyBox = false;
    k.browser.askDuplicate = false;  // a goods picked twice gives two lines
    k.documentLayout = bsbyDocumentLayout;
    k.pendingLayout = bsbyPendingLayout;
    k.advancedQuery = runBsbyAdvancedQuery;
    // bsbyPendingLayout builds its table and its count over this same dataset name, so the two
    // have to change together.
    k.pendingDataset = QStringLiteral("bsbydsh");
    k.pendingTemplate = QStringLiteral("bsbydsh");

    // The field names are the aliases of the line select further down (sl, dj, zje, dnote), not
    // the prefixed table columns. That lets one column list serve both kinds.
    k.entryColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 170),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 90),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("dj", "单价", 75, ColumnRole::Price),
        column("sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("dnote", "备注", 160),
        column("id", "id", 40, ColumnRole::Hidden),
        column("gl_djh", "单据号", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    // The hidden kind and id belong together: losses and overflows live in two tables, so the same
    // id can occur in both and only the pair identifies a document.
    k.pendingColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("rq", "开单日期", 85),
        column("djlx", "单据类型", 75),
        column("ck_name", "仓库名称", 100),
        column("u_name", "经办人", 75),
        column("a_name", "操作员", 75),
        column("dnote", "备注", 200),
        column("kind", "类型", 40, ColumnRole::Hidden),
        column("id", "id", 40, ColumnRole::Hidden),
        column("ck_sn", "仓库编号", 40, ColumnRole::Hidden),
    };
    // Shared by the lines under the pending list and those under the document list. Both queries
    // must therefore deliver every field named here, including the class name from the extra join.
    const ColumnDefs lines = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Label, "记录数："),
        column("g_name", "商品名称", 160, ColumnRole::Text, ColumnFooter::CountValue),
        column("gc_name", "商品类别", 80),
        column("dj", "单价", 75, ColumnRole::Price),
        column("sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("dnote", "备注", 140),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    k.pendingLineColumns = lines;
    k.goodsColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Label, "商品数："),
        column("g_name", "商品名称", 160, ColumnRole::Text, ColumnFooter::CountValue),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("kc_sl", "库存数", 70, ColumnRole::Quantity),
        column("kc_cbj", "成本价", 70, ColumnRole::Price),
        column("g_jm", "简码", 60, ColumnRole::Hidden),
        column("g_sptm", "条码", 60, ColumnRole::Hidden),
    };
    k.pickedColumns = {
        column("g_name", "商品名称", 140, ColumnRole::Text, ColumnFooter::Count, "商品数："),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 75),
        column("ts_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ts_note", "备注", 90),
    };

    auto [djb, hzb, mxb] = standardQueryViews(QStringLiteral("bsby"), {"cxGrid2View", "cxGrid3View", "Label6"},
                                              {"cxGrid4View", "cxGrid5View", "Label7"}, "cxGrid6View");
    djb.upperColumns = {
        column("gl_djh", w + QStringLiteral("单号"), 115, ColumnRole::Text, ColumnFooter::Count),
        column("rq", w + QStringLiteral("日期"), 85),
        column("ck_name", "仓库名称", 100),
        column("checker", "审核人", 75),
        column("chkrq", "审核日期", 85),
        column("u_name", "经办人", 75),
        column("a_name", "操作员", 75),
        column("dnote", "备注", 200),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    djb.lowerColumns = lines;
    djb.upperSql = [loss](const QueryCriteria &c) { return bsbyDocumentSql(loss, c); };
    // The document number alone selects the lines, so the criteria are ignored: the row above has
    // already passed them.
    djb.lowerSql = [loss](const QueryCriteria &, const QVariantMap &row) {
        return bsbyDocumentLinesSql(loss, row.value(QStringLiteral("gl_djh")).toString());
    };
    djb.lowerLabel = [](const QVariantMap &row) {
        return QStringLiteral("单据详细信息：") + row.value(QStringLiteral("gl_djh")).toString();
    };
    djb.layout = [loss] { return bsbyListLayout(loss, 0); };

    const ColumnDefs movements = {
        column("gl_djh", w + QStringLiteral("单号"), 115, ColumnRole::Text, ColumnFooter::Count),
        column("rq", w + QStringLiteral("日期"), 85),
        column("g_sn", "商品编号", 90),
        column("dj", "单价", 75, ColumnRole::Price),
        column("sl", w + QStringLiteral("数量"), 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("ck_name", "仓库名称", 100),
        column("checker", "审核人", 75),
        column("chkrq", "审核日期", 85),
        column("u_name", "经办人", 75),
        column("a_name", "操作员", 75),
        column("dnote", "备注", 140),
    };
    hzb.upperColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 180),
        column("sl", w + QStringLiteral("数量"), 85, ColumnRole::Quantity, ColumnFooter::Sum),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 90),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("g_bz", "备注", 160),
    };
    hzb.lowerColumns = movements;
    hzb.upperSql = [loss](const QueryCriteria &c) { return bsbySummarySql(loss, c); };
    // Here the criteria are needed again, because the chosen goods can also have lines in
    // documents outside the period or warehouse of the query.
    hzb.lowerSql = [loss](const QueryCriteria &c, const QVariantMap &row) {
        return bsbyMovementsSql(loss, c, row.value(QStringLiteral("g_sn")).toString());
    };
    hzb.lowerLabel = [](const QVariantMap &row) {
        return QStringLiteral("商品明细：") + row.value(QStringLiteral("g_name")).toString();
    };
    hzb.layout = [loss] { return bsbyListLayout(loss, 1); };

    mxb.upperColumns = movements;
    // Position 3 is right after document number, date and goods number. The summary's lower grid
    // took its own copy of the list before, so it does not gain this column.
    mxb.upperColumns.insert(3, column("g_name", "商品名称", 160));
    mxb.upperSql = [loss](const QueryCriteria &c) { return bsbyDetailSql(loss, c); };
    mxb.layout = [loss] { return bsbyListLayout(loss, 2); };
    // The loop works on the three local views through pointers and has to run before they are
    // copied into k.views, or the copies would have no titles. For the loss the titles are
    // 商品报损单据表, 商品报损汇总表 and 商品报损明细表.
    for (QueryViewDef *v : {&djb, &hzb, &mxb}) {
        v->titleVariable = QStringLiteral("bTitle");
        v->titleText = QStringLiteral("商品") + w + (v == &djb ? QStringLiteral("单据表")
                                                              : v == &hzb ? QStringLiteral("汇总表")
                                                                          : QStringLiteral("明细表"));
    }
    k.views = {djb, hzb, mxb};
    k.listTemplates = {};

    const QString header = n.header;
    const QString p = n.p;
    const QString date = n.date;
    const QString lineTable = n.lines;
    // Each header starts unaudited, with status 0 and an empty checker and audit date, even where
    // the document is audited directly after saving. The note is trimmed and then cut to 100
    // characters. The number, warehouse, date, note, handler and operator are bound in the order
    // of the column list.
    k.insertHeader = [header, p, date](EntryHeader &h) {
        QSqlQuery q = db::run(QStringLiteral("insert into %1 (gl_djh,ck_sn,%3,%2_note,u_sn,a_name,%2_status,%2_checker,"
                                             "%2_chkrq) values (?,?,?,?,?,?,0,'','')")
                                  .arg(header, p, date),
                              {h.number, h.warehouse, h.date, h.note.trimmed().left(100), h.handler,
                               ctx().gAdminName});
        // Taken from the query that did the insert, before anything else runs on it, so that the
        // caller gets the id of this very header.
        h.id = db::lastInsertId(q);
    };
    k.pendingSql = bsbyPendingSql;
    // Ends before the where clause so that the entry and the pending query can each add their own.
    // The class is a left join and a line whose goods has no class still shows; the goods is an
    // inner join, so a line without its goods row would drop out.
    const QString select = QStringLiteral("select b.*,b.%1_sl as sl,b.%1_dj as dj,b.%1_zje as zje,b.%1_note as dnote,"
                                          "a.g_name,a.g_jm,a.dw_name,a.gg_name,a.color_name,a.g_sj,c.gc_name "
                                          "from %2 b join jxc_goods a on a.g_sn=b.g_sn left join jxc_goodsclass c on "
                                          "c.gc_sn=a.gc_sn ")
                               .arg(p, lineTable);
    // The lines being entered are limited to the current operator as well as the number, while the
    // pending query below shows the lines of a document whoever entered them.
    k.entryLinesSql = [select](const QString &number) {
        return SqlText{select + QStringLiteral("where b.gl_djh=? and b.a_name=? order by b.id"), {number, ctx().gAdminName}};
    };
    k.pendingLinesSql = [select](const QString &number) {
        return SqlText{select + QStringLiteral("where b.gl_djh=? order by b.id"), {number}};
    };
    // The routine is picked once, when the kind is built. The two lambdas have different types and
    // meet in ?: only because, capturing nothing, both convert to the same function pointer;
    // adding a capture would stop this from compiling. Audit takes the header id, cancel the
    // document number.
    k.audit = loss ? [](qint64 id) { return auditBsd(id); } : [](qint64 id) { return auditByd(id); };
    k.cancel = loss ? [](const QString &number) { return cancelAuditBsd(number); }
                    : [](const QString &number) { return cancelAuditByd(number); };
    k.goodsListInContext = [](const GoodsListContext &c) { return kcpdGoodsSql(c.warehouse, c.classCode); };
    // The line's price is the warehouse's moving-average cost when it is
    // added (the goods' average where it has no stock row there); its amount
    // the price times the quantity to the cent.
    k.priceInContext = [](const LineContext &c) {
        return warehouseStock(c.goods.value(QStringLiteral("g_sn")).toString(), c.warehouse).cost;
    };
    // Sets the amount in the row before it is stored; afterLineWrite then computes it again from
    // the stored price and quantity.
    k.completeLine = [](const LineContext &, LineRow &row) { row.amount = lineAmount(row.price, row.quantity); };
    k.afterLineWrite = [lineTable, p](qint64 lineId) {
        // Overwrites the stored amount from the columns as the database holds them, so amount,
        // price and quantity agree even if storing has rounded the price or the quantity.
        db::execSql(QStringLiteral("update %1 set %2_zje=round(%2_dj*%2_sl+0.000,2) where id=?").arg(lineTable, p),
                    {lineId});
    };
    // The variable names are the bracketed fields of bsbyDocumentLayout, such as [title] and
    // [ckName]. Renaming one here without the layout would leave that field unfilled.
    k.entryPrintVariables = [w](report::Report &r, const EntryPrint &e) {
        r.setVariable(QStringLiteral("title"), QStringLiteral("商品") + w + QStringLiteral("单"));
        r.setVariable(QStringLiteral("jhDate"), e.date);
        r.setVariable(QStringLiteral("ckName"), e.warehouseText);
        r.setVariable(QStringLiteral("uName"), e.handlerText);
        r.setVariable(QStringLiteral("dNote"), e.note.trimmed());
    };
    return k;
}

DocWindowDef buildWindow()
{
    DocWindowDef w = baseWindow(QStringLiteral("TF_Bsby"));
    w.warehouseCaption = QStringLiteral("仓库名称：");
    w.kindResetsAtActivation = true;
    // The same function also serves each kind's pendingSql, so the pending list mixes losses and
    // overflows whichever kind is active.
    w.mixedPendingSql = bsbyPendingSql;
    w.pendingGridName = QStringLiteral("cxGrid51View");
    w.pendingLinesGridName = QStringLiteral("cxGrid52View");
    w.filterGridName = QStringLiteral("cxGrid53View");
    // The position decides the kind: index 0 becomes the loss, a later one the overflow. bsbyKind
    // and the kind column of bsbyPendingSql rely on the same numbering.
    for (int i = 0; i < w.kinds.size(); ++i)
        w.kinds[i] = buildKind(w.kinds.at(i), i == 0);
    return w;
}

} // namespace

// The static local is initialised on the first call, and only once even with several threads. The
// reference stays valid until the program ends, so callers may keep it.
const DocWindowDef &bsbyWindow()
{
    static const DocWindowDef w = buildWindow();
    return w;
}

const DocKind &bsbyKind(bool loss) { return bsbyWindow().kinds.at(loss ? 0 : 1); }

// Joins one select per kind with union all. Both halves list the same columns in the same order,
// as a union matches them by position, and each half appends its own binds before the next half
// starts.
SqlText bsbyPendingSql(const PendingCriteria &criteria)
{
    QVariantList binds;
    QString sql;
    for (bool loss : {true, false}) {
        const Names n = names(loss);
        if (!sql.isEmpty())
            sql += QStringLiteral(" union all ");
        // The first arg call fills %1 with the kind number, and the second fills %2 to %5 in one
        // pass. For the loss this gives "select 0 as kind", a.bs_bsrq as rq, the type 商品报损 and the
        // table jxc_bsd.
        sql += QStringLiteral("select %1 as kind,a.id,a.gl_djh,a.%2 as rq,a.%3_note as dnote,a.a_name,b.ck_name,"
                              "c.u_name,'商品%4' as djlx,a.ck_sn from %5 a join jxc_ckxx b on b.ck_sn=a.ck_sn "
                              "join jxc_user c on c.u_sn=a.u_sn where a.%3_status=0")
                   .arg(loss ? 0 : 1)
                   .arg(n.date, n.p, n.word, n.header);
        sql += warehouseBinding(QStringLiteral("b"), binds);
        // The parentheses are essential: and binds tighter than or, so without them a match in the
        // note would also return audited documents and those of warehouses outside the binding.
        sql += QStringLiteral(" and (") + likeClause(QStringLiteral("a.gl_djh")) + QStringLiteral(" or ")
            + likeClause(QStringLiteral("a.%1_note").arg(n.p)) + QStringLiteral(")");
        const QString key = criteria.key.trimmed();
        // One pattern for the number and one for the note, in each half, and after the values of
        // the warehouse binding.
        binds << likePattern(key, StoredAs::Plain) << likePattern(key, StoredAs::Plain);
    }
    // The order applies to the whole union, so it names result columns by position: 3 is the
    // document number, 1 the kind and 2 the id. Inserting a column in front of these would
    // silently change the sorting.
    return {sql + QStringLiteral(" order by 3,1,2"), binds};
}

// The header must be alias a and the warehouse alias b, since conditions() is called with its
// defaults. Warehouse and handler are inner joins, so a document whose code has no row there is
// not listed. The highest number comes first.
SqlText bsbyDocumentSql(bool loss, const QueryCriteria &c)
{
    const Names n = names(loss);
    QVariantList binds;
    QString sql = QStringLiteral("select a.id,a.gl_djh,a.%1 as rq,a.%2_note as dnote,a.a_name,b.ck_name,c.u_name,"
                                 "a.%2_checker as checker,a.%2_chkrq as chkrq from %3 a join jxc_ckxx b on "
                                 "b.ck_sn=a.ck_sn join jxc_user c on c.u_sn=a.u_sn where 1=1")
                      .arg(n.date, n.p, n.header);
    sql += conditions(n, c, binds);
    return {sql + QStringLiteral(" order by a.gl_djh desc"), binds};
}

// Has no status or period condition of its own; the number alone decides, and the lines come in
// the order of their ids.
SqlText bsbyDocumentLinesSql(bool loss, const QString &number)
{
    const Names n = names(loss);
    return {QStringLiteral("select a.id,a.%1_sl as sl,a.%1_dj as dj,a.%1_zje as zje,a.%1_note as dnote,a.gl_djh,a.g_sn,"
                           "b.g_name,b.dw_name,b.gg_name,b.color_name,c.gc_name from %2 a join jxc_goods b on "
                           "b.g_sn=a.g_sn left join jxc_goodsclass c on c.gc_sn=b.gc_sn where a.gl_djh=? order by a.id")
                .arg(n.p, n.lines),
            {number}};
}

// Starts from the lines and reaches the status, date and note through the header, which is y here,
// with the warehouse as z; hence the explicit aliases for conditions(). Two audited documents with
// 3 and 5 of one goods give a single row with 8.
SqlText bsbySummarySql(bool loss, const QueryCriteria &c)
{
    const Names n = names(loss);
    QVariantList binds;
    QString sql = QStringLiteral("select x.g_sn,sum(x.%1_sl) as sl,g.g_name,g.dw_name,g.gg_name,g.color_name,g.g_sccs,"
                                 "g.g_bz from %2 x join %3 y on y.gl_djh=x.gl_djh join jxc_ckxx z on z.ck_sn=y.ck_sn "
                                 "join jxc_goods g on g.g_sn=x.g_sn where 1=1")
                      .arg(n.p, n.lines, n.header);
    sql += conditions(n, c, binds, QStringLiteral("y"), QStringLiteral("z"));
    // The count box means the same for both kinds: only the documents a
    // count wrote, or only the others.
    sql += c.countOnly ? QStringLiteral(" and y.%1_note=?").arg(n.p)
                                                  : QStringLiteral(" and coalesce(y.%1_note,'')<>?").arg(n.p);
    // Bound last because its placeholder follows those of conditions(), and needed in both
    // branches. The coalesce matters in the second one: comparing a null note with <> gives null,
    // which would drop a document without a note.
    binds << n.countNote;
    // Every goods column read beside the sum is named in the grouping: a
    // server refuses a column that is neither grouped nor summed.
    return {sql + QStringLiteral(" group by x.g_sn,g.g_name,g.dw_name,g.gg_name,g.color_name,g.g_sccs,g.g_bz "
                                 "order by x.g_sn"),
            binds};
}

SqlText bsbyMovementsSql(bool loss, const QueryCriteria &c, const QString &goods)
{
    const Names n = names(loss);
    QVariantList binds;
    QString sql = QStringLiteral("select a.%1 as rq,a.gl_djh,x.%2_sl as sl,x.%2_dj as dj,x.%2_zje as zje,"
                                 "x.%2_note as dnote,x.a_name,x.g_sn,b.ck_name,c.u_name,a.%2_checker as checker,"
                                 "a.%2_chkrq as chkrq from %3 x join %4 a on a.gl_djh=x.gl_djh join jxc_ckxx b on "
                                 "b.ck_sn=a.ck_sn join jxc_user c on c.u_sn=a.u_sn where x.g_sn=?")
                      .arg(n.date, n.p, n.lines, n.header);
    // The goods number has to go in before conditions() runs, because x.g_sn=? stands first in the
    // text.
    binds << goods;
    sql += conditions(n, c, binds);
    // Latest header first, and within a document the lines in the order of their ids.
    return {sql + QStringLiteral(" order by a.id desc,x.id"), binds};
}

// Gives one row per line rather than per goods. The operator is read from the line, as in
// bsbyMovementsSql, whereas the document list reads it from the header.
SqlText bsbyDetailSql(bool loss, const QueryCriteria &c)
{
    const Names n = names(loss);
    QVariantList binds;
    QString sql = QStringLiteral("select a.%1 as rq,a.gl_djh,x.a_name,x.g_sn,x.%2_sl as sl,x.%2_note as dnote,g.g_name,"
                                 "b.ck_name,c.u_name,a.%2_checker as checker,a.%2_chkrq as chkrq,x.%2_dj as dj,"
                                 "x.%2_zje as zje from %3 a join %4 x on x.gl_djh=a.gl_djh join jxc_goods g on "
                                 "g.g_sn=x.g_sn join jxc_ckxx b on b.ck_sn=a.ck_sn join jxc_user c on c.u_sn=a.u_sn "
                                 "where 1=1")
                      .arg(n.date, n.p, n.header, n.lines);
    sql += conditions(n, c, binds);
    return {sql + QStringLiteral(" order by a.gl_djh desc,x.id"), binds};
}

Report bsbyDocumentLayout()
{
    Report r;
    r.name = QStringLiteral("bsby");
    const QString ds = QStringLiteral("frxDBDataset1");
    const double w = r.page.printableRect().width();
    ReportBand &head = r.page.addBand(BandType::ReportTitle, 30);
    addStyledText(head, QRectF(0, 0, w, 10), QStringLiteral("[title]"), 15, true, Qt::AlignCenter);
    addStyledText(head, QRectF(0, 13, w / 3, 6), QStringLiteral("出库仓库：[ckName]"), 9.5);
    addStyledText(head, QRectF(w / 3, 13, w / 3, 6), QStringLiteral("日期：[jhDate]"), 9.5);
    addStyledText(head, QRectF(2 * w / 3, 13, w / 3, 6), QStringLiteral("单号：[%1.\"gl_djh\"]").arg(ds), 9.5);
    // Widths add up to the printable width (the name takes the rest).
    addListTable(head, QRectF(0, 21, w, 9), ds,
                 {listColumn("g_name", "商品名称", 0), listColumn("dw_name", "单位", 14), listColumn("gg_name", "规格型号", 26),
                  listColumn("color_name", "颜色", 16), listColumn("sl", "数量", 20, true), listColumn("dj", "单价", 20, true),
                  listColumn("zje", "总金额", 24, true), listColumn("dnote", "备注", 30)});
    ReportBand &summary = r.page.addBand(BandType::ReportSummary, 16);
    // Repeats the fixed widths of the table above, 150 in total, to find the share of the name
    // column. With a printable width of 190 the name gets 40 and the quantity starts at 40 + 14 +
    // 26 + 16 = 96. Change a width in both places, or the totals leave their columns.
    const double nameWidth = w - (14 + 26 + 16 + 20 + 20 + 24 + 30);
    const double slLeft = nameWidth + 14 + 26 + 16;
    addStyledText(summary, QRectF(0, 1, 30, 6), QStringLiteral("合计"), 9, true);
    addSumText(summary, QRectF(slLeft, 1, 20, 6), QStringLiteral("sl"), ds);
    // The 40 skips the quantity and price columns, 20 each, so that the total lands under the
    // amount.
    addSumText(summary, QRectF(slLeft + 40, 1, 24, 6), QStringLiteral("zje"), ds);
    addStyledText(summary, QRectF(0, 9, w / 2, 6), QStringLiteral("备注：[dNote]"), 9);
    addStyledText(summary, QRectF(w / 2, 9, w / 4, 6), QStringLiteral("经办人：[uName]"), 9);
    addStyledText(summary, QRectF(3 * w / 4, 9, w / 4, 6), QStringLiteral("操作员：[aName]"), 9);
    return r;
}

// The list holds both kinds, so the title names both and the type column tells them apart. It
// prints no period, and no sum because it has no quantity column.
Report bsbyPendingLayout()
{
    return listLayout(QStringLiteral("bsbydsh"), QStringLiteral("待审核报损报溢单"), false,
                      {listColumn("gl_djh", "单据号", 32), listColumn("rq", "日期", 22), listColumn("ck_name", "仓库名称", 26),
                       listColumn("u_name", "经办人", 18), listColumn("a_name", "操作员", 18), listColumn("djlx", "单据类型", 20),
                       listColumn("dnote", "备注", 0)},
                      QStringLiteral("单据数："), false);
}

// The view number is the position in k.views: 0 document list, 1 summary, anything else the
// detail. The document list has no quantity column and therefore asks for a count only, while the
// other two also print the sum.
Report bsbyListLayout(bool loss, int view)
{
    Q_UNUSED(loss);  // the title comes in bTitle
    const QString title = QStringLiteral("[bTitle]");
    if (view == 0)
        return listLayout(QStringLiteral("bsbydjb"), title, true,
                          {listColumn("gl_djh", "单据号", 34), listColumn("rq", "日期", 24), listColumn("ck_name", "仓库名称", 28),
                           listColumn("u_name", "经办人", 20), listColumn("a_name", "操作员", 20), listColumn("dnote", "备注", 0)},
                          QStringLiteral("单据数："), false);
    if (view == 1)
        return listLayout(QStringLiteral("bsbyhzb"), title, true,
                          {listColumn("g_sn", "商品编号", 28), listColumn("g_name", "商品名称", 0), listColumn("sl", "数量", 24, true),
                           listColumn("dw_name", "单位", 16), listColumn("gg_name", "规格型号", 30), listColumn("color_name", "颜色", 20)},
                          QStringLiteral("记录数："), true);
    return listLayout(QStringLiteral("bsbymxb"), title, true,
                      {listColumn("rq", "开单日期", 22), listColumn("gl_djh", "单据号", 32), listColumn("g_name", "商品名称", 0),
                       listColumn("sl", "数量", 20, true), listColumn("ck_name", "仓库", 24), listColumn("u_name", "经办人", 18),
                       listColumn("dnote", "备注", 30)},
                      QStringLiteral("记录数："), true);
}

} // namespace jxc::stock
