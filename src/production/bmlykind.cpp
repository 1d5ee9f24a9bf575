/*
 * Describes the department requisition to the document frame: buildWindow fills one DocKind with
 * captions, columns, SQL builders and callbacks, and bmlyWindow keeps the result as a single
 * shared object. Headers go to jxc_bmlyd and lines to jxc_bmlysp, tied by the document number
 * gl_djh. A flag tells requisitions (1) from department returns (-1); the functions named
 * requisition take it as a parameter, and their bmly wrappers fix it at 1. Placeholders are
 * positional, so the builders must collect their binds in the order in which the SQL text uses
 * them.
 */
#include "production/bmlykind.h"

#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/books/ledger.h"
#include "core/books/productionaudit.h"
#include "core/base/textsafety.h"
#include "docframe/datechangedialog.h"
#include "docframe/docentry.h"
#include "docframe/docquery.h"
#include "docframe/docsql.h"
#include "docframe/lineeditor.h"
#include "docframe/stockquestion.h"
#include "production/queryviews.h"
#include "trade/spxskind.h"
#include "ui/datepresets.h"

#include <QSqlQuery>

namespace jxc::production {

using namespace docframe;

namespace {

// Serves both the pending lines and the lines under a queried document, and takes the document
// number as its only bind. The join to jxc_goods is an inner one, so a line shows only while its
// goods record exists.
const QString kLineSelect = QStringLiteral(
    "select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_bmlysp a,jxc_goods b where a.g_sn=b.g_sn and "
    "a.gl_djh=? order by a.id");

// The query tab's SQL over requisitions (flag 1) or department returns (-1).
SqlText documentSql(const QueryCriteria &c, int flag)
{
    // These four values fill the flag, the two dates and the number pattern. The join to the
    // summed lines below is an inner one, so a document without lines is not listed.
    QVariantList binds{flag, periodStartText(c.from), periodEndText(c.to), likePattern(c.partnerText.trimmed(), StoredAs::Plain)};
    QString sql = QStringLiteral(
        "select a.*,a.ly_zje as zje,b.de_name,c.ck_name,d.u_name,e.zsl from jxc_bmlyd a,jxc_dept b,jxc_ckxx c,"
        "jxc_user d,(select gl_djh,sum(ly_sl) as zsl from jxc_bmlysp group by gl_djh) e where a.de_sn=b.de_sn and "
        "a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and a.gl_djh=e.gl_djh and a.ly_status=1 and a.ly_flag=? "
        "and a.ly_rq>=? and a.ly_rq<=? and ") + likeClause(QStringLiteral("a.gl_djh"));
    // The filter helpers return SQL text and add the matching values to binds. Their calls must
    // therefore stay in the order in which the text is appended, or values land on the wrong
    // placeholders.
    sql += chosenFilter(QStringLiteral("a.de_sn"), c.department, binds);
    sql += warehouseBinding(QStringLiteral("c"), binds) + QStringLiteral(" order by a.gl_djh desc");
    return {sql, binds};
}

LikeParts goodsLike(const QString &alias, const QString &key)
{
    // One key is tried on the goods number, the name and the short code. The name is compared in
    // its SQL-safe stored form, the other two as plain text. The caller must append the binds
    // where it places the joined text.
    LikeParts like;
    like.add(alias + QStringLiteral(".g_sn"), key.trimmed(), StoredAs::Plain);
    like.add(alias + QStringLiteral(".g_name"), key.trimmed(), StoredAs::SqlSafeValue);
    like.add(alias + QStringLiteral(".g_jm"), key.trimmed(), StoredAs::Plain);
    return like;
}

SqlText summarySql(const QueryCriteria &c, int flag)
{
    QVariantList binds{flag, periodStartText(c.from), periodEndText(c.to)};
    // The inner query sums per department and goods before names are joined, so one pair gives one
    // row: requisitions of 3 and 4 of the same goods by one department show as zsl 7.
    QString sql = QStringLiteral(
        "select b.de_sn,b.de_name,g.g_sn,g.g_name,g.dw_name,g.gg_name,g.color_name,g.g_sccs,s.zsl,s.zje from jxc_goods g,"
        "jxc_dept b,(select a.de_sn,l.g_sn,sum(l.ly_sl) as zsl,sum(l.ly_zje) as zje from jxc_bmlysp l,jxc_bmlyd a,"
        "jxc_ckxx c where l.gl_djh=a.gl_djh and a.ck_sn=c.ck_sn and a.ly_status=1 and a.ly_flag=? and a.ly_rq>=? and "
        "a.ly_rq<=? ");
    sql += chosenFilter(QStringLiteral("a.de_sn"), c.department, binds);
    sql += warehouseBinding(QStringLiteral("c"), binds);
    const LikeParts like = goodsLike(QStringLiteral("g"), c.partnerText);
    sql += QStringLiteral(" group by a.de_sn,l.g_sn) s where s.g_sn=g.g_sn and s.de_sn=b.de_sn and ") + like.joined()
        + QStringLiteral(" order by b.de_sn,g.g_sn");
    // The goods filter stands outside the subquery, after the department and warehouse conditions,
    // so its values must come after theirs although the parts were built earlier.
    binds << like.binds;
    return {sql, binds};
}

SqlText summaryLinesSql(const QueryCriteria &c, const QVariantMap &row, int flag)
{
    // Goods and department come from the selected summary row, not from the criteria, so the lines
    // belong to exactly that pair. The order follows the text: flag, goods, department, then the
    // two dates.
    QVariantList binds{flag, row.value(QStringLiteral("g_sn")), row.value(QStringLiteral("de_sn")), periodStartText(c.from),
                       periodEndText(c.to)};
    QString sql = QStringLiteral(
        "select l.*,a.ly_rq,a.ly_note,a.ly_checker,a.ly_chkrq,b.de_name,c.ck_name,d.u_name from jxc_bmlysp l,jxc_bmlyd a,"
        "jxc_dept b,jxc_ckxx c,jxc_user d where l.gl_djh=a.gl_djh and a.de_sn=b.de_sn and a.ck_sn=c.ck_sn and "
        "a.u_sn=d.u_sn and a.ly_flag=? and l.g_sn=? and a.de_sn=? and a.ly_rq>=? and a.ly_rq<=? ");
    sql += warehouseBinding(QStringLiteral("c"), binds) + QStringLiteral(" order by l.id");
    return {sql, binds};
}

SqlText detailSql(const QueryCriteria &c, int flag)
{
    // This view reads jxc_goodslist, which marks the kind of document with a text code instead of
    // the number: flag 1 becomes ly and -1 becomes lt.
    QVariantList binds{flag < 0 ? QStringLiteral("lt") : QStringLiteral("ly"), periodStartText(c.from), periodEndText(c.to)};
    const LikeParts like = goodsLike(QStringLiteral("a"), c.partnerText);
    QString sql = QStringLiteral("select a.* from jxc_goodslist a,jxc_ckxx b where a.gl_flag=? and a.ck_sn=b.ck_sn "
                                 "and a.gl_kdrq>=? and a.gl_kdrq<=? and ")
        + like.joined();
    // Unlike in the summary, the goods filter here precedes the department and warehouse
    // conditions, so its values are added first.
    binds << like.binds;
    // In jxc_goodslist the department of these documents is held in the ghs columns, which is why
    // the detail grid shows ghs_name under the department caption.
    sql += chosenFilter(QStringLiteral("a.ghs_sn"), c.department, binds);
    sql += warehouseBinding(QStringLiteral("b"), binds) + QStringLiteral(" order by a.id desc");
    return {sql, binds};
}

DocWindowDef buildWindow()
{
    DocWindowDef w = baseWindow(QStringLiteral("TF_Bmly"));
    w.pendingGridName = QStringLiteral("cxGrid21View");
    w.pendingLinesGridName = QStringLiteral("cxGrid22View");
    // k refers to an element inside w.kinds, so that list must not grow or be replaced while the
    // rest of this function fills k.
    DocKind &k = w.kinds[0];
    k.unauditedSaveLog = QStringLiteral("增加未审核部门领用单");
    k.deleteLog = QStringLiteral("删除部门领用单：");
    k.cancelOutsideListText = DocQuery::cancelOutsideListHintText();
    k.saveConfirmAudited =
        QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“部门领用查询”中取消审核！");
    k.saveConfirmUnaudited = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，"
                                            "可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！");
    k.entryTab.addOldCaption = QStringLiteral("领用商品添加(F2)");
    k.lineDeleteQuestion = QStringLiteral("您确定要删除当前选中的产品吗！");
    k.listTabs.auditAllCaption = QStringLiteral("审核数据");
    k.listTabs.changeCaption = QStringLiteral("更改");
    k.listTabs.auditOneQuestion = QStringLiteral("您确定要审核当前选中的单据吗！");
    k.listTabs.pendingMenu = {{QStringLiteral("查看单据(&Y)"), PendingMenuAction::View},
                              {QStringLiteral("单据审核(&Z)"), PendingMenuAction::Audit}};
    k.entryTab.addNewVisible = false;
    k.linePriceCaption = QStringLiteral("成本单价：");
    k.browser.newGoods = false;
    k.browser.partnerOnlyBox = false;
    // A goods may be picked twice; the confirmation leaves out what the
    // document already holds.
    k.browser.askDuplicate = false;
    k.browser.skipGoodsOnDocument = true;
    k.entryColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 170),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 90),
        column("ly_dj", "单价", 75, ColumnRole::Price),
        column("ly_sl", "领用数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ly_zje", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 120, ColumnRole::Remark),
        column("id", "id", 40, ColumnRole::Hidden),
        column("gl_djh", "单据号", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    k.pendingColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("ly_rq", "开单日期", 80),
        column("zje", "总金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("de_name", "部门名称", 90),
        column("ck_name", "仓库名称", 90),
        column("u_name", "经办人", 70),
        column("a_name", "操作员", 70),
        column("ly_note", "备注", 160),
        column("id", "id", 40, ColumnRole::Hidden),
        column("de_sn", "部门编号", 40, ColumnRole::Hidden),
        column("ck_sn", "仓库编号", 40, ColumnRole::Hidden),
        column("ly_status", "状态", 40, ColumnRole::Hidden),
    };
    // One line layout serves the pending tab and the lower grid of the document query; the latter
    // puts the document number in front of it.
    const ColumnDefs lines = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 150),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("ly_dj", "单价", 75, ColumnRole::Price),
        column("ly_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ly_zje", "总金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 120, ColumnRole::Remark),
        column("id", "id", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    k.pendingLineColumns = lines;
    k.goodsColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 160),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("g_pjjj", "单价", 70, ColumnRole::Price),
        column("kc_sl", "库存数", 70, ColumnRole::Quantity),
        column("g_jm", "简码", 60, ColumnRole::Hidden),
        column("g_sptm", "条码", 60, ColumnRole::Hidden),
    };
    // Names and remarks give way to the amounts within the picks' pane.
    k.pickedColumns = {
        column("g_name", "商品名称", 70, ColumnRole::Text, ColumnFooter::Count),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 60),
        column("ts_dj", "单价", 70, ColumnRole::Price),
        column("ts_sl", "数量", 60, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ts_zje", "总金额", 75, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 50, ColumnRole::Remark),
    };

    k.listTabs.queryDepartment = true;
    // The views come in a fixed order, documents, summary and detail, and the three references
    // below rely on it. As they point into k.views, the list must not be resized before their
    // columns are set.
    k.views = productionQueryViews(QStringLiteral("bmly"), bmlyQuerySql(1));
    QueryViewDef &djb = k.views[0];
    QueryViewDef &hzb = k.views[1];
    QueryViewDef &mxb = k.views[2];
    djb.upperColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("ly_rq", "领用日期", 80),
        column("zje", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("de_name", "生产部门", 90),
        column("ck_name", "仓库名称", 90),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("ly_note", "备注", 120),
        column("ly_checker", "审核人", 65),
        column("ly_chkrq", "审核日期", 80),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    djb.lowerColumns = ColumnDefs{column("gl_djh", "单据号", 115)} + lines;
    hzb.upperColumns = {
        column("de_name", "领用单位", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("zsl", "总数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
    };
    hzb.lowerColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("ly_rq", "领用日期", 80),
        column("de_name", "领用部门", 90),
        column("ly_sl", "领用数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ck_name", "仓库", 90),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("ly_checker", "审核人", 65),
        column("ly_chkrq", "审核日期", 80),
        column("t_ph", "备注", 120, ColumnRole::Remark),
    };
    mxb.upperColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("gl_kdrq", "领用日期", 80),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("gl_dj", "单价", 75, ColumnRole::Price),
        column("gl_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("gl_zje", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("ghs_name", "领用部门", 90),
        column("ck_name", "仓库", 90),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("gl_checker", "审核人", 65),
        column("gl_chkrq", "审核日期", 80),
        column("t_ph", "备注", 120, ColumnRole::Remark),
    };


    k.insertHeader = bmlyInsertHeader;
    k.pendingSql = bmlyPendingSql;
    // The one bind is the document number that kLineSelect expects.
    k.pendingLinesSql = [](const QString &number) { return SqlText{kLineSelect, {number}}; };
    k.retotalPending = bmlyRetotal;
    k.audit = [](qint64 id) { return auditBmly(id); };
    // Saving with immediate audit hands on the shortage answer given during the save, whereas the
    // audit of a pending document above passes the id alone.
    k.auditOnSave = [](qint64 id, const SaveAnswers &a) { return auditBmly(id, a.shortageAccepted); };
    k.cancel = [](const QString &number) { return cancelAuditBmly(number); };
    // The price of a line is the goods' cost in the line's warehouse at the
    // document's date (a pending line: its own document's).
    k.scanGoods = bmlyScanGoods;
    k.zeroQuantityText = QStringLiteral("数量不能为0，重新输入！");
    k.goodsListInContext = [](const GoodsListContext &c) { return bmlyGoodsSql(c.warehouse, c.classCode); };
    // The browser's stock test: stock below 1 in the warehouse, one answer
    // for the whole add action.
    k.pickFilter = [](const QVariantMap &goods, const QString &warehouse, QString &answer) {
        // Stock arrives as text, and text that is not a number converts to 0, so goods without a
        // stock figure are tested as having none. The answer is passed by address so that it
        // carries over to the next goods of the same add action.
        return bmlyStockAllows(getKcsl(warehouse, goods.value(QStringLiteral("g_sn")).toString()).toDouble(), 1,
                               &answer);
    };
    k.lineCheck = [](const LineEditor &e, const LineValues &v) {
        // Zero is refused before the stock test, with a message of its own; returning false
        // rejects the line.
        if (v.quantity == 0) {
            prompt().information(QStringLiteral("数量不能为0，重新输入！"), kTitleSystem, PromptIcon::Information);
            return false;
        }
        // The whole quantity of the line is compared with the stock the editor shows. No answer is
        // carried from one line to the next, hence the null pointer.
        return bmlyStockAllows(textNumber(e.stockText()), v.quantity, nullptr);
    };
    k.pendingPrintOpen = true;  // bmlydsh has no price or amount
    k.changePending = [](DocWindow &window, qint64 id) {
        // The date dialog is shared, so this global tells it who called. It holds only while run
        // is executing and is cleared straight afterwards, so that a later caller does not inherit
        // it.
        ctx().gDateCaller = QStringLiteral("bmly");
        DateChangeDialog::run(window, id);
        ctx().gDateCaller.clear();
    };
    k.entryTab.actions = {
        {QStringLiteral("btnTlly"), QStringLiteral("材料套料领用(F3)"), Qt::Key_F3, {}, bmlyRunKitIssue, {}},
    };
    k.priceInContext = [](const LineContext &c) {
        return bmlyLinePrice(c.goods.value(QStringLiteral("g_sn")).toString(), c.warehouse, c.date);
    };
    // Every line of a requisition is marked as one (ly_flag 1): department
    // returns and the outstanding lists take only such lines.
    k.completeLine = [](const LineContext &, LineRow &row) { row.flags.insert(QStringLiteral("ly_flag"), 1); };
    return w;
}

} // namespace

const DocWindowDef &bmlyWindow()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // buildWindow must not call this function or bmlyKind while it runs, because re-entering the
    // initialisation of a static is undefined; its callbacks may, since they run later.
    static const DocWindowDef w = buildWindow();
    return w;
}

const DocKind &bmlyKind() { return bmlyWindow().kinds.first(); }

ProductionQuerySql bmlyQuerySql(int flag)
{
    ProductionQuerySql q;
    // The lambdas copy flag, since they are called long after this function has returned. Each one
    // passes it on, so a single set of queries serves requisitions or returns according to the
    // argument.
    q.documents = [flag](const QueryCriteria &c) { return documentSql(c, flag); };
    q.documentLines = kLineSelect;
    q.summary = [flag](const QueryCriteria &c) { return summarySql(c, flag); };
    q.summaryLines = [flag](const QueryCriteria &c, const QVariantMap &row) { return summaryLinesSql(c, row, flag); };
    q.detail = [flag](const QueryCriteria &c) { return detailSql(c, flag); };
    return q;
}

void requisitionInsertHeader(EntryHeader &h, int flag)
{
    // A new header starts with status 0 and no checker, which is what the pending list selects. A
    // return stores its total negated: a total of 120 with flag -1 is written as -120. The note is
    // trimmed and made SQL-safe before it is cut, so the stored text never exceeds 100 characters.
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,u_sn,a_name,ly_rq,ly_zje,ly_note,"
                                         "ly_status,ly_checker,ly_chkrq,ly_flag) values (?,?,?,?,?,?,?,?,0,'','',?)"),
                          {h.number, h.warehouse, h.partner, h.handler, ctx().gAdminName, h.date,
                           flag < 0 ? -h.total : h.total, makeSqlSafe(h.note.trimmed()).left(100), flag});
    // The new key goes back through the header, so the caller can go on to use the document by its
    // id.
    h.id = db::lastInsertId(q);
}

SqlText requisitionPendingSql(const PendingCriteria &criteria, int flag)
{
    QVariantList binds{flag};
    // Status 0 limits the list to unaudited documents. As in the document query, the inner join to
    // the summed lines hides a header that has no lines.
    QString sql = QStringLiteral(
        "select a.*,a.ly_zje as zje,b.de_name,c.ck_name,d.u_name,e.zsl from jxc_bmlyd a,jxc_dept b,jxc_ckxx c,"
        "jxc_user d,(select gl_djh,sum(ly_sl) as zsl from jxc_bmlysp group by gl_djh) e where a.de_sn=b.de_sn and "
        "a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and a.gl_djh=e.gl_djh and a.ly_status=0 and a.ly_flag=? ");
    // The same key is tried on the document number and the note. The note was made SQL-safe when
    // it was inserted, so it must be searched in that form.
    LikeParts like;
    like.add(QStringLiteral("a.gl_djh"), criteria.key.trimmed(), StoredAs::Plain);
    like.add(QStringLiteral("a.ly_note"), criteria.key.trimmed(), StoredAs::SqlSafeValue);
    sql += QStringLiteral(" and ") + like.joined();
    binds << like.binds;
    sql += warehouseBinding(QStringLiteral("c"), binds) + QStringLiteral(" order by a.gl_djh,a.id");
    return {sql, binds};
}

void requisitionRetotal(qint64 headerId, int flag)
{
    // Sums the lines that carry the header's document number. Coalesce turns the null sum of a
    // document without lines into 0.
    const QString sum = QStringLiteral("(select coalesce(sum(l.ly_zje),0) from jxc_bmlysp l where "
                                       "l.gl_djh=jxc_bmlyd.gl_djh)");
    // The sign must follow the rule of requisitionInsertHeader, or a return would change sign when
    // its lines are edited: lines of 80 and 40 with flag -1 give -120.
    db::execSql(QStringLiteral("update jxc_bmlyd set ly_zje=%1 where id=?")
                    .arg(db::storedSum(flag < 0 ? QStringLiteral("-1*") + sum : sum)),
                {headerId});
}

void bmlyInsertHeader(EntryHeader &h) { requisitionInsertHeader(h, 1); }

SqlText bmlyPendingSql(const PendingCriteria &criteria) { return requisitionPendingSql(criteria, 1); }

void bmlyRetotal(qint64 headerId) { requisitionRetotal(headerId, 1); }

double bmlyLinePrice(const QString &goods, const QString &warehouse, const QDate &date)
{
    // An invalid date, such as one not yet set, falls back to today, so the cost lookup always
    // receives a real date.
    return getCbjAtDate(goods, warehouse, dateText(date.isValid() ? date : QDate::currentDate()));
}

SqlText bmlyGoodsSql(const QString &warehouse, const QString &classCode)
{
    // Stock is joined for one warehouse, so goods without a stock row there are not offered at
    // all. The placeholder for that warehouse comes first, the optional class second.
    QString sql = QStringLiteral("select a.*,b.kc_sl from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_jy=0 and "
                                 "a.g_sn<>'00000000' and b.ck_sn=?");
    QVariantList binds{warehouse};
    // Where negative stock is not allowed, goods with nothing in stock could not be issued, so
    // they are left out of the list already.
    if (!ctx().allowNegativeStock())
        sql += QStringLiteral(" and b.kc_sl>0");
    if (!classCode.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=?");
        binds << classCode;
    }
    return {sql + QStringLiteral(" order by a.g_cgpl desc"), binds};
}

bool bmlyStockAllows(double stock, double atLeast, QString *answer)
{
    // Supplies the wording for the common stock question: first the refusal, then the question
    // whether to go on into negative stock. The browser and the line editor both come through here
    // and so speak alike.
    return stockAllows(stock, atLeast, answer, QStringLiteral("领用数量不能大于库存数量，重新输入！"),
                       QStringLiteral("领用数量不能大于库存数量，领用后将产生负库存，继续领用吗?"));
}

QString bmlyScanGoods(const QString &code, const LineContext &context)
{
    // The scanned text may be a goods number or a barcode, so it is bound twice. At most one goods
    // is taken, and an empty result means no match; the empty return value then tells the caller
    // that there is nothing to add.
    const QString goods =
        db::getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=? or g_sptm=? limit 1"), {code, code});
    if (goods.isEmpty()) {
        prompt().information(QStringLiteral("没有找到与该条码匹配的商品，请检查！"), kTitleSystem, PromptIcon::Information);
        return QString();
    }
    const double stock = getKcsl(context.warehouse, goods).toDouble();
    // Counts what the document already holds of these goods, because those lines have not left the
    // stock yet. The condition from ownLinesWhere takes the first two binds, number and operator;
    // the goods number follows.
    const double onDocument =
        db::getSqlValue(QStringLiteral("select coalesce(sum(ly_sl),0) from jxc_bmlysp where %1 and g_sn=?")
                            .arg(ownLinesWhere(bmlyKind(), QStringLiteral("jxc_bmlysp"))),
                        {context.number, ctx().gAdminName, goods})
            .toDouble();
    // A scan adds one piece, so the test is made on the quantity after it. With 5 in stock, 4 on
    // the document passes (5 > 5 is false), while 5 on the document gives 6 > 5 and is refused or
    // asked about.
    if (onDocument + 1 > stock) {
        if (!ctx().allowNegativeStock()) {
            prompt().information(QStringLiteral("库存数量小于领用数量，不能出库！"), kTitleSystem, PromptIcon::Information);
            return QString();
        }
        if (!prompt().question(QStringLiteral("库存数量小于领用数量，领用后将产生负库存，继续领用吗?"), kTitleQuestion,
                               PromptIcon::Information))
            return QString();
    }
    return goods;
}

QString bmlyIssueKit(DocEntry &entry, const QDate &date, const QString &kit, const QString &kitName, double kits)
{
    const QString &op = ctx().gAdminName;
    // The discard, the claimed number, the inserts and the rounding all belong to one transaction,
    // so the commit must remain the last database step.
    Transaction tr;
    // The kit replaces the lines entered so far. They are discarded before the number is claimed
    // and the materials are inserted, otherwise the new lines would be lost with the old.
    entry.discard();
    const QString number = entry.claimForNewLines(date);
    // The issued quantity is rounded to the quantity decimals here, so the
    // stock and the ledger hold the same figure; the amount follows it.
    for (const trade::KitMaterial &m : trade::kitMaterials(kit, kits))
        db::execSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,ly_sl,ly_dj,ly_zje,g_sn,a_name,ly_flag,t_ph,gl_djh2) "
                                   "values (?,?,?,?,?,?,1,'','')"),
                    {number, m.quantity, m.average, m.average * m.quantity, m.goods, op});
    // With this setting on, amounts are rounded to two decimals after the inserts: 1.25 at 3.333
    // gives 4.16625, stored as 4.17. Quantity and price keep their values.
    if (ctx().zjews())
        db::execSql(QStringLiteral("update jxc_bmlysp set ly_zje=round(ly_zje+0.000,2) where %1")
                        .arg(ownLinesWhere(bmlyKind(), QStringLiteral("jxc_bmlysp"))),
                    {number, op});
    tr.commit();
    // The returned text names the kit and the number of kits, not the materials written.
    return kitName + QStringLiteral("：【数量：") + numberText(kits) + QStringLiteral("】  配料领用出库。");
}

SqlText bmlyComprehensiveSql(const QDate &from, const QDate &to, const QString &key, const QString &department)
{
    QVariantList binds;
    QString sql = QStringLiteral(
        "select l.gl_djh,l.g_sn,l.ly_sl,l.ly_hhsl,l.ly_qxsl,l.ly_dj,l.ly_zje,l.gl_djh2,l.a_name,l.t_ph,l.id,a.id as rid,"
        "a.ly_rq,a.ly_checker,a.ly_chkrq,a.ly_note,b.de_name,c.ck_name,d.u_name,g.g_name,g.dw_name,g.color_name,"
        "g.gg_name from jxc_bmlysp l,jxc_bmlyd a,jxc_dept b,jxc_ckxx c,jxc_user d,jxc_goods g where l.gl_djh=a.gl_djh "
        "and a.de_sn=b.de_sn and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and l.g_sn=g.g_sn and a.ly_flag=1 and a.ly_status=1 "
        "and a.ly_rq>=? and a.ly_rq<=? ");
    // The period placeholders end the fixed part of the text, so these come first; the key,
    // warehouse and department values follow in the order their conditions are appended.
    binds << periodStartText(from) << periodEndText(to);
    LikeParts like;
    const QString k = key.trimmed();
    like.add(QStringLiteral("l.gl_djh"), k, StoredAs::Plain);
    like.add(QStringLiteral("a.ly_note"), k, StoredAs::SqlSafeValue);
    like.add(QStringLiteral("l.g_sn"), k, StoredAs::Plain);
    like.add(QStringLiteral("g.g_jm"), k, StoredAs::Plain);
    like.add(QStringLiteral("g.g_name"), k, StoredAs::SqlSafeValue);
    sql += QStringLiteral(" and ") + like.joined();
    binds << like.binds;
    sql += warehouseBinding(QStringLiteral("c"), binds);
    // Both an empty code and -1 stand for all departments, so neither may reach the SQL as a value
    // to compare with.
    if (!department.isEmpty() && department != QLatin1String("-1")) {
        sql += QStringLiteral(" and a.de_sn=?");
        binds << department;
    }
    // Newest days come first, but within a document the lines keep ascending id order.
    sql += QStringLiteral(" order by a.ly_rq desc,l.gl_djh desc,l.id");
    return {sql, binds};
}

QString bmlyComprehensiveTemplate(const QString &number)
{
    // Only the prefix decides, in either case of letters; a number with any other prefix, or an
    // empty one, gets the requisition template.
    if (number.startsWith(QLatin1String("LT"), Qt::CaseInsensitive))
        return ctx().gTemplateBmthd;
    return ctx().gTemplateBmlyd;
}

} // namespace jxc::production
