/*
 * Describes the stock count to the document frame and writes the SQL behind it. buildWindow fills
 * a descriptor once, and its hooks point at lambdas or at the kcpd functions further down. Counts
 * have a header row in jxc_kcpd and lines in jxc_kcpdsp, tied by the number gl_djh; pd_status 0
 * puts a header in the pending list, 1 in the query views. The functions returning SqlText run
 * nothing: they hand back the statement with its binds, which must stand in the order of the
 * placeholders. The totals pd_sl and kc_sl in the header are copies of the line sums, written at
 * insert and again by kcpdRetotal.
 */
#include "stock/kcpdkind.h"

#include "docframe/datechangedialog.h"
#include "docframe/docimportdialog.h"
#include "docframe/docwindow.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/textsafety.h"
#include "docframe/docentry.h"
#include "core/books/cancel.h"
#include "core/base/formats.h"
#include "core/books/ledger.h"
#include "core/base/prompt.h"
#include "core/books/stockaudit.h"
#include "docframe/docpending.h"
#include "docframe/docsql.h"
#include "docframe/lineeditor.h"
#include "stock/kcpdlogic.h"
#include "report/reportmodel.h"
#include "stock/warehousegoods.h"
#include "ui/datepresets.h"

#include <QSqlQuery>

namespace jxc::stock {

using namespace docframe;

namespace {

// Called while the bind list is still empty and before later placeholders are added to the text,
// so that whatever it binds keeps the position of its condition.
QString binding(const QString &alias, QVariantList &binds) { return warehouseBinding(alias, binds); }

// Ends inside the where clause with one open placeholder for the number and a trailing space, so
// that kcpdLinesSql can append its order. The difference is worked out on reading: 8 counted
// against 10 in the books gives cysl -2. The join drops a line whose goods code is no longer in
// jxc_goods.
const QString kLineColumns = QStringLiteral(
    "select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,a.pd_sl-a.kc_sl as cysl from jxc_kcpdsp a,jxc_goods b "
    "where a.g_sn=b.g_sn and a.gl_djh=? ");

DocWindowDef buildWindow()
{
    DocWindowDef w = baseWindow(QStringLiteral("TF_Kcpd"));
    w.dateCaption = QStringLiteral("开单日期：");
    w.warehouseCaption = QStringLiteral("盘点仓库：");
    // A reference into w, so the settings below land in the descriptor that is returned. It relies
    // on baseWindow having put a kind in the list, and the list must not be resized while k is in
    // use.
    DocKind &k = w.kinds[0];
    k.runImport = [](DocWindow &window) { DocImportDialog::run(window, importKindOf(window.kind())); };
    k.changePending = [](DocWindow &window, qint64 id) { DateChangeDialog::run(window, id); };
    k.unauditedSaveLog = QStringLiteral("增加库存盘点单");
    k.saveConfirmAudited = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“库存盘点查询”功能中"
                                          "取消审核！");
    k.saveConfirmUnaudited = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，"
                                            "可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！");
    k.discardAtActivation = true;
    // The operator's unsaved lines never outlive one opening of the window,
    // also those that a claim moved to a number of their own: every line of
    // the operator under a number without header goes.
    k.activation = [](EntryState &) {
        // Lines of a saved count stay because their number has a header, and other operators'
        // lines stay because of a_name. The headers' numbers must not be NULL: with one NULL in
        // the subquery, "not in" is true for no line and nothing would be deleted.
        db::execSql(QStringLiteral("delete from jxc_kcpdsp where a_name=? and gl_djh not in "
                                   "(select gl_djh from jxc_kcpd)"),
                    {ctx().gAdminName});
    };
    // Lines carry the cost and book quantity of the warehouse they were picked for (see
    // completeLine). Another warehouse chosen over existing lines would leave them with the old
    // one's figures.
    k.lockWarehouseWhileLines = true;
    // Price and amount follow from the warehouse's cost and the counted quantity; afterLineWrite
    // recomputes the amount from the stored line, so a typed amount would not last.
    k.lineAmountEdit = false;
    k.linePriceEdit = false;
    k.newLineQuantityIsStock = true;
    k.entryTab.addOldCaption = QStringLiteral("产品添加(F2)");
    k.listTabs.changeCaption = QStringLiteral("更改日期");
    k.listTabs.queryDateCaption = QStringLiteral("查询日期：");
    k.listTabs.pendingKeyCaption = QStringLiteral("单据编号：");
    k.listTabs.auditOneQuestion = QStringLiteral("您确定要审核当前选中的单据吗！");
    k.cancelOutsideListText = QStringLiteral("取消审核操作只能在“单据表”进行。");
    k.listTabs.pendingNote = QStringLiteral("说明：“待审核”的盘点单只有变成“已审核”状态后，才会使库存量发生变化。"
                                            "“已审核”状态的单据不允许再修改，“待审核”的单据允许修改");
    k.listTabs.pendingMenu = {{QStringLiteral("查看单据(&X)"), PendingMenuAction::View},
                              {QStringLiteral("删除单据(&Y)"), PendingMenuAction::Delete},
                              {QStringLiteral("审核单据(&Z)"), PendingMenuAction::Audit}};
    k.entryTab.addNewVisible = false;
    k.entryTab.importCaption = QStringLiteral("盘点数据导入");
    k.entryTab.menu.shown = false;
    k.browser.defaultQuantity = false;
    k.browser.newGoods = false;
    k.browser.partnerOnlyBox = false;
    k.browser.askDuplicate = false;
    // A goods may stand on a count once, as its line takes the warehouse's whole stock as book
    // quantity. With 10 in stock, two lines counting 4 and 6 would sum to 10 counted against 20 in
    // the books, a false difference of -10.
    k.browser.skipGoodsOnDocument = true;
    k.browser.duplicateRefusal = kKcpdDuplicateText;

    k.entryColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 170),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 90),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("pd_sl", "盘点数量", 80, ColumnRole::Quantity, ColumnFooter::Sum),
        column("kc_sl", "库存数量", 80, ColumnRole::Quantity, ColumnFooter::Sum),
        column("id", "id", 40, ColumnRole::Hidden),
        column("gl_djh", "单据号", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    // The field names are those kcpdPendingSql returns: cysl and ck_name are made by its select,
    // the rest come from the header row. A name changed there has to change here too.
    k.pendingColumns = {
        column("gl_djh", "单据号", 110, ColumnRole::Text, ColumnFooter::Count),
        column("pd_rq", "盘点日期", 80),
        column("pd_sl", "盘点数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("kc_sl", "库存数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("cysl", "差异数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ck_name", "仓库名称", 90),
        column("a_name", "操作员", 70),
        column("pd_note", "备注", 160),
        column("id", "id", 40, ColumnRole::Hidden),
        column("pd_status", "状态", 40, ColumnRole::Hidden),
        column("pd_checker", "审核人", 40, ColumnRole::Hidden),
        column("pd_chkrq", "审核日期", 40, ColumnRole::Hidden),
        column("ck_sn", "仓库编号", 40, ColumnRole::Hidden),
        column("u_sn", "经办人", 40, ColumnRole::Hidden),
    };
    // Shared by the pending list's lines and the lower grid of the document view, both filled by
    // kcpdLinesSql; a change here shows in both.
    const ColumnDefs lines = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 150),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("dw_name", "单位", 45),
        column("pd_sl", "盘点数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("kc_sl", "库存数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("cysl", "差异数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("pd_dj", "核算单价", 75, ColumnRole::Price),
        column("pd_zje", "盈亏金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("id", "id", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    // Puts the document number in front of the shared columns and lets it carry the row count.
    k.pendingLineColumns = ColumnDefs{column("gl_djh", "单据号", 110, ColumnRole::Text, ColumnFooter::Count)} + lines;
    // Index 1 is g_sn, moved there by the column just put in front. Its own count is switched off
    // so that the number of rows is not shown twice; another column inserted before it would shift
    // this index.
    k.pendingLineColumns[1].footer = ColumnFooter::None;
    // The footers of the first two columns belong together: the label stands under g_sn and the
    // count under g_name, so these two must stay neighbours.
    k.goodsColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Label, "记录数："),
        column("g_name", "商品名称", 160, ColumnRole::Text, ColumnFooter::CountValue),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("kc_sl", "库存数", 70, ColumnRole::Quantity),
        column("g_jj", "成本价", 60, ColumnRole::Hidden),
        column("g_jm", "简码", 60, ColumnRole::Hidden),
        column("g_sptm", "条码", 60, ColumnRole::Hidden),
    };
    k.pickedColumns = {
        column("g_name", "商品名称", 130, ColumnRole::Text, ColumnFooter::Count),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 70),
        column("ts_sl", "盘点数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ts_dj", "核算单价", 70, ColumnRole::Price),
    };

    QueryViewDef djb;
    djb.radioName = QStringLiteral("rDjb3");
    djb.caption = QStringLiteral("单据表");
    djb.panelName = QStringLiteral("RzPanel_Dj3");
    djb.upperName = QStringLiteral("cxGrid31View");
    djb.lowerName = QStringLiteral("cxGrid32View");
    djb.lowerLabelName = QStringLiteral("Label36");
    djb.keyCaption = QStringLiteral("单据编号信息：");
    djb.upperColumns = {
        column("gl_djh", "单据号", 110, ColumnRole::Text, ColumnFooter::Count),
        column("pd_rq", "盘点日期", 80),
        column("pd_sl", "盘点数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("kc_sl", "库存数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("cysl", "差异数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ck_name", "仓库名称", 90),
        column("a_name", "操作员", 65),
        column("pd_checker", "审核人", 65),
        column("pd_chkrq", "审核日期", 80),
        column("pd_note", "备注", 120),
        column("id", "id", 40, ColumnRole::Hidden),
        column("pd_status", "状态", 40, ColumnRole::Hidden),
        column("ck_sn", "仓库编号", 40, ColumnRole::Hidden),
        column("u_sn", "经办人", 40, ColumnRole::Hidden),
    };
    djb.lowerColumns = lines;
    djb.numberField = QStringLiteral("gl_djh");
    djb.documentList = true;
    djb.templateName = QStringLiteral("kcpddjb");
    djb.upperSql = kcpdDocumentSql;
    // Takes the number from the chosen upper row and ignores the criteria, so the count is shown
    // with its full set of lines.
    djb.lowerSql = [](const QueryCriteria &, const QVariantMap &row) {
        return kcpdLinesSql(row.value(QStringLiteral("gl_djh")).toString());
    };
    djb.lowerLabel = [](const QVariantMap &row) {
        return QStringLiteral("单据详细信息：") + row.value(QStringLiteral("gl_djh")).toString();
    };

    // One row per line and no lower grid. A count with three lines shows its number three times,
    // so the footer under gl_djh counts lines, not documents.
    QueryViewDef mxb;
    mxb.radioName = QStringLiteral("rMxb3");
    mxb.caption = QStringLiteral("明细表");
    mxb.panelName = QStringLiteral("RzPanel_Mx3");
    mxb.upperName = QStringLiteral("cxGrid35View");
    mxb.keyCaption = QStringLiteral("商品名称编号：");
    mxb.upperColumns = {
        column("gl_djh", "单据号", 110, ColumnRole::Text, ColumnFooter::Count),
        column("pd_rq", "盘点日期", 80),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("pd_sl", "盘点数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("kc_sl", "库存数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("cysl", "差异数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("pd_dj", "核算单价", 75, ColumnRole::Price),
        column("pd_zje", "盈亏金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("ck_name", "仓库名称", 90),
        column("a_name", "操作员", 65),
        column("pd_checker", "审核人", 65),
        column("pd_chkrq", "审核日期", 80),
    };
    mxb.numberField = QStringLiteral("gl_djh");
    mxb.templateName = QStringLiteral("kcpdmxb");
    mxb.upperSql = kcpdDetailSql;
    // Copies both views into the kind; a change made to djb or mxb after this point would not
    // reach the window.
    k.views = {djb, mxb};

    k.insertHeader = kcpdInsertHeader;
    k.pendingSql = kcpdPendingSql;
    k.pendingLinesSql = kcpdLinesSql;
    k.retotalPending = kcpdRetotal;
    k.audit = [](qint64 id) { return auditKcpd(id); };
    k.cancel = [](const QString &number) { return cancelAuditKcpd(number); };
    k.goodsListInContext = [](const GoodsListContext &c) { return kcpdGoodsSql(c.warehouse, c.classCode); };
    // A line's price is the warehouse's cost (the goods' average where it
    // has no stock row there), its book quantity the warehouse's stock when
    // it is picked; its amount cost x (counted - book).
    k.priceInContext = [](const LineContext &c) {
        return warehouseStock(c.goods.value(QStringLiteral("g_sn")).toString(), c.warehouse).cost;
    };
    // Uses the price already in the row but reads the stock afresh. At a cost of 5, with 8 counted
    // and 10 in the books, the amount is 5 x (8 - 10) = -10, a loss.
    k.completeLine = [](const LineContext &c, LineRow &row) {
        const WarehouseStock s = warehouseStock(row.goods, c.warehouse);
        row.bookQuantity = s.quantity;
        row.amount = kcpdLineAmount(row.price, row.quantity, s.quantity);
    };
    // Zero passes, since a count may find nothing: the whole book quantity then becomes the
    // difference.
    k.lineCheck = [](const LineEditor &, const LineValues &v) {
        if (v.quantity < 0) {
            prompt().information(QStringLiteral("数量不能为负数！"), kTitleSystem, PromptIcon::Information);
            return false;
        }
        return true;
    };
    // Works from the line as stored, so the book quantity is the one kept in kc_sl and not the
    // warehouse's present stock. It must run after the write, or the amount would be computed from
    // the old quantity.
    k.afterLineWrite = [](qint64 lineId) {
        db::execSql(QStringLiteral("update jxc_kcpdsp set pd_zje=? where id=?"),
                    {kcpdLineAmount(db::getSqlValue(QStringLiteral("select pd_dj from jxc_kcpdsp where id=?"), {lineId})
                                        .toDouble(),
                                    db::getSqlValue(QStringLiteral("select pd_sl from jxc_kcpdsp where id=?"), {lineId})
                                        .toDouble(),
                                    db::getSqlValue(QStringLiteral("select kc_sl from jxc_kcpdsp where id=?"), {lineId})
                                        .toDouble()),
                     lineId});
    };
    // The later-count test compares strictly: another count of the same day lets the save go on,
    // one of the next day refuses it. Returning false stops the save after the reason was shown.
    k.beforeSave = [](const EntryHeader &h, SaveAnswers &) {
        const QString refusal = kcpdSaveRefusal(h.number, h.date);
        if (refusal.isEmpty())
            return true;
        prompt().information(refusal, kTitleSystem, PromptIcon::Information);
        return false;
    };
    // Applies the same test as beforeSave but returns the text instead of opening a box; the two
    // must keep to one rule.
    k.saveRecheck = [](const EntryHeader &h, const SaveAnswers &) { return kcpdSaveRefusal(h.number, h.date); };
    // Both refusals are about the count's date: the keys go to 开单日期.
    k.saveRefusalField = DocEntry::SaveField::date;
    k.entryPrintVariables = kcpdEntryPrintVariables;
    return w;
}

} // namespace

const DocWindowDef &kcpdWindow()
{
    // Built at the first call and kept until the program ends, so references from here and from
    // kcpdKind stay valid. It is const: settings have to be made in buildWindow.
    static const DocWindowDef w = buildWindow();
    return w;
}

const DocKind &kcpdKind() { return kcpdWindow().kinds.first(); }

void kcpdInsertHeader(EntryHeader &h)
{
    // The lines must already be stored under h.number, as the totals are read from them. Without
    // lines coalesce gives 0 instead of NULL.
    QSqlQuery t = db::run(QStringLiteral("select coalesce(sum(pd_sl),0),coalesce(sum(kc_sl),0) from jxc_kcpdsp "
                                         "where gl_djh=?"),
                          {h.number});
    double counted = 0;
    double book = 0;
    if (t.next()) {
        counted = t.value(0).toDouble();
        book = t.value(1).toDouble();
    }
    t.finish();
    // Status 0 with empty checker and check date makes the count pending. The note is cut to 100
    // characters after makeSqlSafe, so that the limit holds for the text as stored. a_name is the
    // operator logged in, u_sn the handler chosen in the header.
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_kcpd (gl_djh,pd_sl,kc_sl,pd_rq,pd_note,pd_status,pd_checker,"
                                         "pd_chkrq,ck_sn,u_sn,a_name) values (?,?,?,?,?,0,'','',?,?,?)"),
                          {h.number, counted, book, h.date, makeSqlSafe(h.note.trimmed()).left(100), h.warehouse,
                           h.handler, ctx().gAdminName});
    // Hands the new row's id back through the caller's header; it is taken from the insert's own
    // query.
    h.id = db::lastInsertId(q);
}

SqlText kcpdPendingSql(const PendingCriteria &criteria)
{
    QVariantList binds;
    QString sql = QStringLiteral("select a.*,a.pd_sl-a.kc_sl as cysl,b.ck_name from jxc_kcpd a,jxc_ckxx b where "
                                 "a.ck_sn=b.ck_sn and a.pd_status=0 ");
    sql += binding(QStringLiteral("b"), binds);
    sql += QStringLiteral(" and ") + likeClause(QStringLiteral("a.gl_djh")) + QStringLiteral(" order by a.gl_djh,a.id");
    // Bound last because its placeholder follows those of the warehouse binding.
    binds << likePattern(criteria.key.trimmed(), StoredAs::Plain);
    return {sql, binds};
}

void kcpdRetotal(qint64 headerId)
{
    const QString number = db::getSqlValue(QStringLiteral("select gl_djh from jxc_kcpd where id=?"), {headerId});
    // No header with this id means there is nothing to total.
    if (number.isEmpty())
        return;
    // Either sum brings one placeholder for the number, hence number twice and then the header id.
    // When the last line has been deleted, both totals become 0.
    db::execSql(QStringLiteral("update jxc_kcpd set pd_sl=%1,kc_sl=%2 where id=?")
                    .arg(db::storedSum(QStringLiteral("(select coalesce(sum(pd_sl),0) from jxc_kcpdsp where gl_djh=?)")),
                         db::storedSum(QStringLiteral("(select coalesce(sum(kc_sl),0) from jxc_kcpdsp where gl_djh=?)"))),
                {number, number, headerId});
}

SqlText kcpdLinesSql(const QString &number) { return {kLineColumns + QStringLiteral("order by a.id desc"), {number}}; }

SqlText kcpdDocumentSql(const QueryCriteria &c)
{
    QVariantList binds;
    // The counterpart of kcpdPendingSql: status 1 here and 0 there, so a count moves from one list
    // to the other when its status changes. A count whose warehouse is missing from jxc_ckxx
    // appears in neither.
    QString sql = QStringLiteral("select a.*,a.pd_sl-a.kc_sl as cysl,b.ck_name from jxc_kcpd a,jxc_ckxx b where "
                                 "a.ck_sn=b.ck_sn and a.pd_status=1 ");
    sql += binding(QStringLiteral("b"), binds);
    sql += QStringLiteral(" and a.pd_rq>=? and a.pd_rq<=? and ") + likeClause(QStringLiteral("a.gl_djh"))
        + QStringLiteral(" order by a.gl_djh desc");
    // Period start, period end and key, in the order of the placeholders just added; both ends of
    // the period are included.
    binds << periodStartText(c.from) << periodEndText(c.to)
          << likePattern(c.partnerText.trimmed(), StoredAs::Plain);
    return {sql, binds};
}

SqlText kcpdDetailSql(const QueryCriteria &c)
{
    QVariantList binds;
    // Date, checker and status come from the header c, the quantities from the line a. The
    // header's columns are named one by one because its pd_sl and kc_sl are totals of the whole
    // count and would clash with the line's fields of the same name.
    QString sql = QStringLiteral(
        "select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,a.pd_sl-a.kc_sl as cysl,c.pd_rq,c.pd_checker,c.pd_chkrq,"
        "d.ck_name from jxc_kcpdsp a,jxc_goods b,jxc_kcpd c,jxc_ckxx d where a.gl_djh=c.gl_djh and a.g_sn=b.g_sn and "
        "c.ck_sn=d.ck_sn and c.pd_status=1 ");
    sql += binding(QStringLiteral("d"), binds);
    const QString key = c.partnerText.trimmed();
    // The brackets around the three key tests are needed: "and" binds tighter than "or", so
    // without them a match on the name alone would bring in lines outside the period, the
    // warehouse binding or the audited status.
    sql += QStringLiteral(" and c.pd_rq>=? and c.pd_rq<=? and (") + likeClause(QStringLiteral("b.g_sn"))
        + QStringLiteral(" or ") + likeClause(QStringLiteral("b.g_jm")) + QStringLiteral(" or ")
        + likeClause(QStringLiteral("b.g_name")) + QStringLiteral(") order by a.gl_djh desc,a.id");
    // The key is bound once for each of its three tests. Codes are matched as plain text, the name
    // in the form of values stored through the SQL-safe conversion.
    binds << periodStartText(c.from) << periodEndText(c.to) << likePattern(key, StoredAs::Plain)
          << likePattern(key, StoredAs::Plain) << likePattern(key, StoredAs::SqlSafeValue);
    return {sql, binds};
}

SqlText kcpdGoodsSql(const QString &warehouse, const QString &classCode)
{
    // The prefixes a (goods) and b (stock row) must agree with the aliases warehouseGoodsSql uses,
    // and the list must keep supplying the fields named in goodsColumns.
    return warehouseGoodsSql(QStringLiteral("a.g_sn,a.g_name,a.g_jm,a.dw_name,a.gg_name,a.g_sptm,a.color_name,a.g_jj,b.kc_sl,b.kc_cbj"),
                             warehouse, classCode);
}

bool kcpdHasGoods(const QString &number, const QString &goods)
{
    // Looks only under the given number, since the same goods may well stand on other counts. One
    // hit is enough, hence the limit.
    return !db::getSqlValue(QStringLiteral("select g_sn from jxc_kcpdsp where g_sn=? and gl_djh=? limit 1"),
                            {goods, number})
                .isEmpty();
}

void kcpdEntryPrintVariables(report::Report &r, const EntryPrint &e)
{
    // The values come from the entry tab's texts and not from jxc_kcpd, where an unsaved count has
    // no row yet.
    r.setVariable(QStringLiteral("jhDate"), e.date);
    r.setVariable(QStringLiteral("Note"), e.note);
    r.setVariable(QStringLiteral("ckName"), e.warehouseText);
}

} // namespace jxc::stock
