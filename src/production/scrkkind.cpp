/*
 * Describes the production receipt and the rework return to the document frame. One buildWindow
 * serves both: its `rework` flag picks words, rights, texts and templates, and the callbacks
 * capture it for later calls. The SQL builders return their text together with the binds in
 * placeholder order. The sign from flagOf ties the parts together, since it is written to headers
 * and lines, selects a kind's documents and turns line figures into signed sums. A header starts
 * with sc_status 0 in scrkInsertHeader and is listed by scrkPendingSql; the document and summary
 * views take those with sc_status 1.
 */
#include "production/scrkkind.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/textsafety.h"
#include "core/books/cancel.h"
#include "core/books/ledger.h"
#include "core/books/productionaudit.h"
#include "core/db/db.h"
#include "docframe/datechangedialog.h"
#include "docframe/docquery.h"
#include "docframe/docsql.h"
#include "masterdata/handback.h"
#include "production/queryviews.h"
#include "report/reportmodel.h"
#include "ui/datepresets.h"

namespace jxc::production {

using namespace docframe;

namespace {

RightSet cggl(QList<int> positions) { return {QStringLiteral("cggl"), std::move(positions)}; }

// The value of sc_flag serves both as a filter and as a factor. A rework line with sc_sl 5 and
// sc_flag -1 counts as -5 in the sums, so a change here alters which documents are found as well
// as what they add up to.
int flagOf(bool rework) { return rework ? -1 : 1; }

// Shared by the pending tab and the document list of the query tab; the one bind is the document
// number. It is an inner join, so a line whose g_sn has no row in jxc_goods does not appear.
// Ordering by a.id keeps the lines in the order of their ids.
const QString kLineSelect = QStringLiteral(
    "select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_scrksp a,jxc_goods b where a.g_sn=b.g_sn and "
    "a.gl_djh=? order by a.id");

// The words in which the two windows' grids and texts differ.
struct Words {
    const char *dateCol;     // 生产日期 / 返工日期
    const char *deptCol;     // 生产部门 / 返工部门 (pending list, document list, detail)
    const char *qtyCol;      // 生产数量 / 返工数量 (query tab)
    const char *costCol;     // 生产成本 / 返工成本 (lines of the selected document)
    const char *noteText;    // 入库单 / 退库单
};

// The braces fill Words by position, so both lists must follow the field order: date, department,
// quantity, cost, note text. All members are const char *, and a swapped pair would compile and
// only show up as wrong captions.
Words wordsOf(bool rework)
{
    if (rework)
        return {"返工日期", "返工部门", "返工数量", "返工成本", "退库单"};
    return {"生产日期", "生产部门", "生产数量", "生产成本", "入库单"};
}

// Audited documents of one kind in the period, newest number first. The line quantities are summed
// per document in a subselect that is left joined, so a header without lines still appears, with
// zsl 0. The total needs no sign here because sc_sfje is stored signed, while sc_sl is multiplied
// by sc_flag.
SqlText documentSql(const QueryCriteria &c, bool rework)
{
    // The note text is bound first because its placeholder stands in the select list, ahead of
    // those in the where clause.
    QVariantList binds{QString::fromUtf8(wordsOf(rework).noteText)};
    QString sql = QStringLiteral(
        "select a.*,a.sc_sfje as zje,? as scnote,b.de_name,c.ck_name,d.u_name,coalesce(e.zsl,0) as zsl from jxc_scrkd a "
        "join jxc_dept b on a.de_sn=b.de_sn join jxc_ckxx c on a.ck_sn=c.ck_sn join jxc_user d on a.u_sn=d.u_sn "
        "left join (select gl_djh,sum(sc_flag*sc_sl) as zsl from jxc_scrksp group by gl_djh) e on a.gl_djh=e.gl_djh "
        "where a.sc_status=1 and a.sc_flag=? and a.sc_rq>=? and a.sc_rq<=? and ")
        + likeClause(QStringLiteral("a.gl_djh"));
    // partnerText holds the search key, matched here against the document number; the summary and
    // the detail match it against the goods.
    binds << flagOf(rework) << periodStartText(c.from) << periodEndText(c.to)
          << likePattern(c.partnerText.trimmed(), StoredAs::Plain);
    // chosenFilter and warehouseBinding both take `binds`, so the calls must run in the order in
    // which their conditions enter the text.
    sql += chosenFilter(QStringLiteral("a.de_sn"), c.department, binds);
    sql += warehouseBinding(QStringLiteral("c"), binds) + QStringLiteral(" order by a.gl_djh desc");
    return {sql, binds};
}

// The inner select adds up the signed lines per department and goods; the outer one attaches the
// names and applies the search key. Two receipt lines of 3 and 2 for the same goods and department
// give one row with zsl 5; the same lines on a rework return give -5.
SqlText summarySql(const QueryCriteria &c, bool rework)
{
    QVariantList binds{flagOf(rework), periodStartText(c.from), periodEndText(c.to)};
    QString sql = QStringLiteral(
        "select b.de_sn,b.de_name,g.g_sn,g.g_name,g.dw_name,g.gg_name,g.color_name,g.g_sccs,s.zsl,s.zje from jxc_goods g,"
        "jxc_dept b,(select a.de_sn,l.g_sn,sum(l.sc_flag*l.sc_sl) as zsl,sum(l.sc_flag*l.sc_zje) as zje from "
        "jxc_scrksp l,jxc_scrkd a,jxc_ckxx c where l.gl_djh=a.gl_djh and a.ck_sn=c.ck_sn and a.sc_status=1 and "
        "a.sc_flag=? and a.sc_rq>=? and a.sc_rq<=? ");
    sql += chosenFilter(QStringLiteral("a.de_sn"), c.department, binds);
    sql += warehouseBinding(QStringLiteral("c"), binds);
    LikeParts like;
    like.add(QStringLiteral("g.g_sn"), c.partnerText.trimmed(), StoredAs::Plain);
    like.add(QStringLiteral("g.g_name"), c.partnerText.trimmed(), StoredAs::SqlSafeValue);
    like.add(QStringLiteral("g.g_jm"), c.partnerText.trimmed(), StoredAs::Plain);
    sql += QStringLiteral(" group by a.de_sn,l.g_sn) s where s.g_sn=g.g_sn and s.de_sn=b.de_sn and ") + like.joined()
        + QStringLiteral(" order by b.de_sn,g.g_sn");
    // The key conditions stand in the outer where, after the department and warehouse conditions
    // of the subselect, so their binds go in last.
    binds << like.binds;
    return {sql, binds};
}

// The lines behind one summary row. The row's g_sn and de_sn fix goods and department, so neither
// the search key nor the chosen department is applied again; period and warehouse still are. scsl
// and sczje carry the sign, unlike the plain sc_sl and sc_zje that l.* also returns.
SqlText summaryLinesSql(const QueryCriteria &c, const QVariantMap &row, bool rework)
{
    QVariantList binds{row.value(QStringLiteral("g_sn")), row.value(QStringLiteral("de_sn")), flagOf(rework),
                       periodStartText(c.from), periodEndText(c.to)};
    QString sql = QStringLiteral(
        "select l.*,l.sc_flag*l.sc_sl as scsl,l.sc_flag*l.sc_zje as sczje,a.sc_rq,a.sc_note,a.sc_checker,a.sc_chkrq,"
        "b.de_name,c.ck_name,d.u_name from jxc_scrksp l,jxc_scrkd a,jxc_dept b,jxc_ckxx c,jxc_user d where "
        "l.gl_djh=a.gl_djh and a.de_sn=b.de_sn and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and l.g_sn=? and a.de_sn=? and "
        "a.sc_flag=? and a.sc_rq>=? and a.sc_rq<=? ");
    sql += warehouseBinding(QStringLiteral("c"), binds) + QStringLiteral(" order by l.id");
    return {sql, binds};
}

// Reads the ledger table jxc_goodslist instead of the documents, so the kind is recognised by
// gl_flag and not by sc_flag.
SqlText detailSql(const QueryCriteria &c, bool rework)
{
    // "st" and "sc" equal the ledgerFlag that buildWindow derives from the number prefix; the two
    // places have to change together.
    QVariantList binds{QString::fromUtf8(wordsOf(rework).noteText), rework ? QStringLiteral("st") : QStringLiteral("sc"),
                       periodStartText(c.from), periodEndText(c.to)};
    LikeParts like;
    like.add(QStringLiteral("a.g_sn"), c.partnerText.trimmed(), StoredAs::Plain);
    like.add(QStringLiteral("a.g_name"), c.partnerText.trimmed(), StoredAs::SqlSafeValue);
    like.add(QStringLiteral("a.g_jm"), c.partnerText.trimmed(), StoredAs::Plain);
    QString sql = QStringLiteral("select a.*,? as scnote from jxc_goodslist a,jxc_ckxx b where a.gl_flag=? and "
                                 "a.ck_sn=b.ck_sn and a.gl_kdrq>=? and a.gl_kdrq<=? and ")
        + like.joined();
    // Unlike in summarySql, the key conditions are already in the text at this point, so their
    // binds precede those of department and warehouse.
    binds << like.binds;
    // In the ledger the department's number is in ghs_sn, and its name is shown from ghs_name.
    sql += chosenFilter(QStringLiteral("a.ghs_sn"), c.department, binds);
    sql += warehouseBinding(QStringLiteral("b"), binds) + QStringLiteral(" order by a.id desc");
    return {sql, binds};
}

// Fills a window descriptor with its single kind. The callbacks capture `rework` by value, since
// they are called long after this function has returned. Settings outside the `rework` branches
// apply to both windows, so a change there reaches receipts and rework returns alike.
DocWindowDef buildWindow(bool rework)
{
    const Words w8 = wordsOf(rework);
    DocWindowDef w;
    if (rework) {
        w.formName = QStringLiteral("TF_Sctk");
        w.caption = QStringLiteral("次品返工");
        w.tabCaptions = {QStringLiteral("次品返工"), QStringLiteral("待审核单据"), QStringLiteral("次品返工查询")};
        w.openRight = cggl({7, 8, 15});
        w.warehouseCaption = QStringLiteral("退货仓库：");
        w.dateCaption = QStringLiteral("返工日期：");
        // F2 runs the action of every tab, the query of the third included.
        w.f2RunsEveryTab = true;
    } else {
        w.formName = QStringLiteral("TF_Scrk");
        w.caption = QStringLiteral("生产入库");
        w.tabCaptions = {QStringLiteral("生产入库单"), QStringLiteral("待审核入库单"), QStringLiteral("生产入库查询")};
        w.openRight = cggl({5, 6, 14});
        w.warehouseCaption = QStringLiteral("收货仓库：");
        w.dateCaption = QStringLiteral("生产日期：");
    }
    w.pendingGridName = QStringLiteral("cxGrid21View");
    w.pendingLinesGridName = QStringLiteral("cxGrid22View");

    DocKind k;
    k.cancelOutsideListText = DocQuery::cancelOutsideListHintText();
    k.lineDeleteQuestion = QStringLiteral("您确定要删除当前选中的产品吗！");
    k.listTabs.auditAllCaption = QStringLiteral("审核数据");
    k.listTabs.changeCaption = QStringLiteral("更改");
    k.listTabs.auditOneQuestion = QStringLiteral("您确定要审核当前选中的单据吗！");
    k.listTabs.pendingMenu = {{QStringLiteral("查看单据(&Y)"), PendingMenuAction::View},
                              {QStringLiteral("审核单据(&Z)"), PendingMenuAction::Audit}};
    k.key = rework ? QStringLiteral("sctk") : QStringLiteral("scrk");
    k.docName = rework ? QStringLiteral("次品返工单") : QStringLiteral("生产入库单");
    // The prefix is more than a label: its lower-case form becomes the ledger flag, and
    // scrkGoodsSql finds receipts by numbers beginning with SC.
    k.prefix = rework ? QStringLiteral("ST") : QStringLiteral("SC");
    k.ledgerFlag = k.prefix.toLower();
    DocTables &t = k.tables;
    t.header = QStringLiteral("jxc_scrkd");
    t.lines = QStringLiteral("jxc_scrksp");
    t.headerPrefix = QStringLiteral("sc_");
    t.linePrefix = QStringLiteral("sc_");
    t.status = QStringLiteral("sc_status");
    t.checker = QStringLiteral("sc_checker");
    t.checkDate = QStringLiteral("sc_chkrq");
    t.date = QStringLiteral("sc_rq");
    t.note = QStringLiteral("sc_note");
    t.lineQuantity = QStringLiteral("sc_sl");
    t.linePrice = QStringLiteral("sc_dj");
    t.lineAmount = QStringLiteral("sc_zje");
    k.numberDate = NumberDate::Today;
    k.handlerFilter = QStringLiteral("where u_jy=0 and  u_cg<>0");
    k.handlerTag = k.key;
    // The audit and cancel positions, 8 and 15 or 6 and 14, also occur in openRight above.
    // Renumbering a right means changing both places.
    k.auditRight = cggl({rework ? 8 : 6});
    k.cancelRight = cggl({rework ? 15 : 14});
    k.printLinesCode = QStringLiteral("SC");
    k.printVariablesKey = QStringLiteral("SC");
    k.partner.kind = PartnerKind::Department;
    k.partner.caption = QStringLiteral("生产部门：");
    k.partner.code = QStringLiteral("de_sn");
    k.partner.missingText = QStringLiteral("请选择生产部门！");
    k.partner.allText = QStringLiteral("所有部门");
    k.partner.handBackTag = rework ? masterdata::kTagSctk : masterdata::kTagScrk;
    k.money = MoneyBlock::EditableTotal;
    k.entryTab.closeOnRefusedSave = false;
    k.entryTab.addOldCaption = QStringLiteral("产品添加(F2)");
    k.entryTab.addNewVisible = false;
    k.linePriceCaption = QStringLiteral("成本价：");
    k.browser.newGoods = false;
    k.browser.partnerOnlyBox = false;
    k.browser.defaultQuantity = false;
    // The same goods may be picked twice; the transfer leaves out goods the
    // document already holds.
    k.browser.askDuplicate = false;
    k.browser.skipGoodsOnDocument = true;
    if (rework) {
        // The template is read from the context on each call. Storing its value here would freeze
        // the setting at the moment the static descriptor is built.
        k.documentTemplate = [] { return ctx().gTemplateSctkd; };
        k.documentTemplates = {QStringLiteral("sctkd.fr3"), QStringLiteral("sctkd2.fr3")};
    } else {
        k.documentTemplate = [] { return ctx().gTemplateScrkd; };
        k.documentTemplates = {QStringLiteral("scrkd.fr3"), QStringLiteral("scrkd2.fr3")};
    }
    const QString base = rework ? QStringLiteral("sctk") : QStringLiteral("scrk");
    // The first three names must equal those bindProductionQueryViews builds from the same `base`.
    // For a receipt the list is scrkdjb, scrkhzb, scrkmxb and scrkdsh, the last being the pending
    // list's template below.
    k.listTemplates = {base + QStringLiteral("djb"), base + QStringLiteral("hzb"), base + QStringLiteral("mxb"),
                       base + QStringLiteral("dsh")};
    k.pendingTemplate = base + QStringLiteral("dsh");
    k.pendingDataset = k.pendingTemplate;
    k.barcode = !rework;

    if (rework) {
        k.unauditedSaveLog = QStringLiteral("增加次品返工商品");
        k.deleteLog = QStringLiteral("删除生产退回单：");
        k.saveConfirmAudited = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“次品返工查询”中取消审核！");
    } else {
        k.unauditedSaveLog = QStringLiteral("增加未审核生产入库单");
        k.deleteLog = QStringLiteral("删除生产入库单：");
        k.saveConfirmAudited = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“生产入库查询”中取消审核！");
    }
    k.saveConfirmUnaudited = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，"
                                            "可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！");

    k.entryColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 170),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 90),
        column("sc_dj", "单价", 75, ColumnRole::Price),
        column("sc_sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("sc_zje", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 120, ColumnRole::Remark),
        column("id", "id", 40, ColumnRole::Hidden),
        column("gl_djh", "单据号", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    // The field names must occur in the result of scrkPendingSql, which supplies the department,
    // warehouse and handler names through its joins. sc_yfje is stored signed, so the cost column
    // and its sum are negative for rework returns.
    k.pendingColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("sc_rq", w8.dateCol, 80),
        column("sc_yfje", "生产成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("de_name", w8.deptCol, 90),
        column("ck_name", "仓库名称", 90),
        column("u_name", "经办人", 70),
        column("a_name", "操作员", 70),
        column("sc_note", "备注", 160),
        column("id", "id", 40, ColumnRole::Hidden),
        column("de_sn", "部门编号", 40, ColumnRole::Hidden),
        column("ck_sn", "仓库编号", 40, ColumnRole::Hidden),
        column("sc_status", "状态", 40, ColumnRole::Hidden),
    };
    k.pendingLineColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("dw_name", "单位", 45),
        column("sc_dj", "单价", 75, ColumnRole::Price),
        column("sc_sl", "生产数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("sc_zje", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 120, ColumnRole::Remark),
        column("id", "id", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    // Both branches of scrkGoodsSql return kc_sl, but with different meanings: the total stock for
    // a receipt, the stock of the document's warehouse for a rework return.
    k.goodsColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 160),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("g_pjjj", "成本价", 70, ColumnRole::Price),
        column("kc_sl", "库存数", 70, ColumnRole::Quantity),
        column("g_jm", "简码", 60, ColumnRole::Hidden),
        column("g_sptm", "条码", 60, ColumnRole::Hidden),
    };
    k.pickedColumns = {
        column("g_name", "商品名称", 100, ColumnRole::Text, ColumnFooter::Count),
        column("dw_name", "单位", 40),
        column("ts_dj", "成本价", 65, ColumnRole::Price),
        column("ts_sl", "数量", 55, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ts_zje", "总金额", 70, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 50, ColumnRole::Remark),
    };

    // The document, summary and detail queries below all read the chosen department from the
    // criteria.
    k.listTabs.queryDepartment = true;
    ProductionQuerySql sql;
    sql.documents = [rework](const QueryCriteria &c) { return documentSql(c, rework); };
    sql.documentLines = kLineSelect;
    sql.summary = [rework](const QueryCriteria &c) { return summarySql(c, rework); };
    sql.summaryLines = [rework](const QueryCriteria &c, const QVariantMap &row) {
        return summaryLinesSql(c, row, rework);
    };
    sql.detail = [rework](const QueryCriteria &c) { return detailSql(c, rework); };
    k.views = productionQueryViews(base, sql);
    // These references point into k.views, so the columns set through them land in the kind
    // itself. They hold only as long as the list is neither resized nor replaced.
    QueryViewDef &djb = k.views[0];
    QueryViewDef &hzb = k.views[1];
    QueryViewDef &mxb = k.views[2];
    djb.upperColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("sc_rq", w8.dateCol, 80),
        column("zsl", w8.qtyCol, 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "生产成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("de_name", w8.deptCol, 90),
        column("ck_name", "仓库名称", 90),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("sc_note", "备注", 120),
        column("sc_checker", "审核人", 65),
        column("sc_chkrq", "审核日期", 80),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    // Index 1 puts the document type right after the number. documentSql returns scnote for both
    // kinds; only the rework window shows it.
    if (rework)
        djb.upperColumns.insert(1, column("scnote", "单据类型", 65));
    // Filled by kLineSelect, which returns sc_sl and sc_zje as stored. A rework line of 5
    // therefore shows 5 here, while the document's zsl in the upper grid counts it as -5.
    djb.lowerColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 150),
        column("gg_name", "规格型号", 80),
        column("dw_name", "单位", 45),
        column("sc_dj", "单价", 75, ColumnRole::Price),
        column("sc_sl", w8.qtyCol, 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("sc_zje", w8.costCol, 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 120, ColumnRole::Remark),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    hzb.upperColumns = {
        column("de_name", "生产部门", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("zsl", w8.qtyCol, 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
    };
    // Bound to scsl and sczje, the signed figures of summaryLinesSql, so they carry the same sign
    // as zsl and zje of the summary row above.
    hzb.lowerColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("sc_rq", w8.dateCol, 80),
        column("sc_dj", "单价", 75, ColumnRole::Price),
        column("scsl", w8.qtyCol, 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("sczje", "生产成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("de_name", "部门名称", 90),
        column("ck_name", "仓库名称", 90),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("sc_checker", "审核人", 65),
        column("sc_chkrq", "审核日期", 80),
        column("t_ph", "备注", 120, ColumnRole::Remark),
    };
    mxb.upperColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("gl_kdrq", "开单日期", 80),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("gl_dj", "单价", 75, ColumnRole::Price),
        column("gl_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("gl_zje", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("ghs_name", w8.deptCol, 90),
        column("ck_name", "仓库名称", 90),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("gl_checker", "审核人", 65),
        column("gl_chkrq", "审核日期", 80),
        column("t_ph", "备注", 120, ColumnRole::Remark),
    };

    k.insertHeader = [rework](EntryHeader &h) { scrkInsertHeader(h, rework); };
    k.pendingSql = [rework](const PendingCriteria &c) { return scrkPendingSql(c, rework); };
    k.pendingLinesSql = [](const QString &number) { return SqlText{kLineSelect, {number}}; };
    k.retotalPending = [rework](qint64 id) { scrkRetotal(id, rework); };
    if (rework) {
        k.audit = [](qint64 id) { return auditSctk(id); };
        // Only the rework kind sets auditOnSave: it passes the shortage answer given while saving
        // on to auditSctk. The plain audit above calls auditSctk without that argument.
        k.auditOnSave = [](qint64 id, const SaveAnswers &a) { return auditSctk(id, a.shortageAccepted); };
        k.cancel = [](const QString &number) { return cancelAuditSctk(number); };
    } else {
        k.audit = [](qint64 id) { return auditScrk(id); };
        k.cancel = [](const QString &number) { return cancelAuditScrk(number); };
    }
    // New lines are priced at the goods' moving average; every line carries
    // its kind's sign in sc_flag.
    k.defaultPrice = scrkLinePrice;
    // The line dialog starts from the unrounded average, so its total is the
    // average × the quantity; the cost is rounded when the line is written.
    // A direct pick takes the rounded cost.
    k.priceInContext = [](const LineContext &c) {
        // With an average of 3.3333 and a quantity of 3, the unrounded price gives 9.9999, whereas
        // a price first rounded to two decimals gives 9.99. Sources other than Dialog and Pending
        // fall through to the rounded price.
        if (c.source == LineSource::Dialog || c.source == LineSource::Pending)
            return c.goods.value(QStringLiteral("g_pjjj")).toDouble();
        return scrkLinePrice(c.goods);
    };
    k.completeLine = [rework](const LineContext &, LineRow &row) {
        // The line's sign must agree with the one scrkInsertHeader writes to the header: the
        // queries select by the header's sc_flag but multiply by the line's.
        row.flags.insert(QStringLiteral("sc_flag"), flagOf(rework));
    };
    k.goodsListInContext = [rework](const GoodsListContext &c) {
        return scrkGoodsSql(rework, c.warehouse, c.classCode);
    };
    k.changePending = [](DocWindow &window, qint64 id) {
        // gDateCaller is global state, set just before the dialog runs and cleared afterwards so
        // that the value does not linger for a later use. Both kinds pass "scrk".
        ctx().gDateCaller = QStringLiteral("scrk");
        DateChangeDialog::run(window, id);
        ctx().gDateCaller.clear();
    };
    // The unsaved document prints with the values on screen, as a saved one
    // prints with its header's.
    k.entryPrintVariables = [](report::Report &r, const EntryPrint &e) {
        r.setVariable(QStringLiteral("ckName"), e.warehouseText);
        r.setVariable(QStringLiteral("uName"), e.handlerText);
        r.setVariable(QStringLiteral("jhDate"), e.date);
        r.setVariable(QStringLiteral("deName"), e.partnerText);
        r.setVariable(QStringLiteral("Note"), e.note.trimmed());
    };
    // The list takes a copy of k, so this has to stay the last step; anything set on k afterwards
    // would not reach the window.
    w.kinds << k;
    return w;
}

} // namespace

const DocWindowDef &scrkWindow()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. Values that can change while the program runs must be read inside the callbacks,
    // not in buildWindow.
    static const DocWindowDef w = buildWindow(false);
    return w;
}

const DocWindowDef &sctkWindow()
{
    static const DocWindowDef w = buildWindow(true);
    return w;
}

// Returns a reference into the static window's list, not a copy, so the kind and its window always
// share the same data.
const DocKind &scrkKind() { return scrkWindow().kinds.first(); }
const DocKind &sctkKind() { return sctkWindow().kinds.first(); }

// Writes the header with status 0 and an empty checker and check date, then hands the new row's id
// back through `h`. The partner of the entry form is the department here and goes into de_sn.
void scrkInsertHeader(EntryHeader &h, bool rework)
{
    // h.total is multiplied by the kind's sign, so a rework return entered with 120.50 is stored
    // as -120.50 in both sc_yfje and sc_sfje. scrkRetotal keeps to the same sign.
    const double total = flagOf(rework) * h.total;
    // The note is cut to 100 characters after makeSqlSafe, not before, so the limit holds for the
    // text actually stored, whatever that conversion does to its length.
    QSqlQuery q = db::run(
        QStringLiteral("insert into jxc_scrkd (gl_djh,ck_sn,de_sn,u_sn,a_name,sc_rq,sc_yfje,sc_sfje,sc_note,sc_status,"
                       "sc_checker,sc_chkrq,sc_flag,ghs_sn) values (?,?,?,?,?,?,?,?,?,0,'','',?,'')"),
        {h.number, h.warehouse, h.partner, h.handler, ctx().gAdminName, h.date, total, total,
         makeSqlSafe(h.note.trimmed()).left(100), flagOf(rework)});
    h.id = db::lastInsertId(q);
}

// Unaudited headers of one kind, found by number or note text and ordered by number. Only header
// and master tables are read, so the amount shown is the stored sc_yfje; after a change to the
// lines it is right only once scrkRetotal has run.
SqlText scrkPendingSql(const PendingCriteria &criteria, bool rework)
{
    QVariantList binds{flagOf(rework)};
    QString sql = QStringLiteral(
        "select a.*,a.sc_yfje as zje,b.de_name,c.ck_name,d.u_name from jxc_scrkd a,jxc_dept b,jxc_ckxx c,jxc_user d "
        "where a.de_sn=b.de_sn and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and a.sc_status=0 and a.sc_flag=? ");
    LikeParts like;
    like.add(QStringLiteral("a.gl_djh"), criteria.key.trimmed(), StoredAs::Plain);
    // The note is matched as SqlSafeValue because scrkInsertHeader stores it through makeSqlSafe;
    // the number is stored as it is.
    like.add(QStringLiteral("a.sc_note"), criteria.key.trimmed(), StoredAs::SqlSafeValue);
    sql += QStringLiteral(" and ") + like.joined();
    binds << like.binds;
    sql += warehouseBinding(QStringLiteral("c"), binds) + QStringLiteral(" order by a.gl_djh,a.id");
    return {sql, binds};
}

// Recomputes both header totals from the lines inside the database. Lines of 30 and 20 give 50 on
// a receipt and -50 on a rework return; a header without lines gets 0 through coalesce.
void scrkRetotal(qint64 headerId, bool rework)
{
    // The subselect finds its lines through the gl_djh of the row being updated, which is why the
    // header id is all the caller has to pass.
    const QString total = db::storedSum(QStringLiteral("?*(select coalesce(sum(l.sc_zje),0) from jxc_scrksp l "
                                                       "where l.gl_djh=jxc_scrkd.gl_djh and l.g_sn<>?)"));
    // arg() puts the expression in at both places marked %1, and each copy brings two
    // placeholders. Sign and pseudo goods are therefore bound twice, ahead of the id.
    db::execSql(QStringLiteral("update jxc_scrkd set sc_yfje=%1,sc_sfje=%1 where id=?").arg(total),
                {flagOf(rework), kPseudoGoods, flagOf(rework), kPseudoGoods, headerId});
}

// Both branches leave out disabled goods and the pseudo goods and return stock as kc_sl and cost
// as kc_cbj. The warehouse matters only for a rework return. An empty class code means goods of
// all classes.
SqlText scrkGoodsSql(bool rework, const QString &warehouse, const QString &classCode)
{
    QVariantList binds;
    QString sql;
    if (!rework) {
        sql = QStringLiteral("select *,g_kc as kc_sl,g_pjjj as kc_cbj from jxc_goods where g_jy=0 and g_sn<>? ");
        binds << kPseudoGoods;
        if (!classCode.isEmpty()) {
            sql += QStringLiteral("and gc_sn=? ");
            binds << classCode;
        }
        sql += QStringLiteral("order by g_cgpl desc");
        return {sql, binds};
    }
    // Goods of audited receipts into this warehouse, each once.
    sql = QStringLiteral(
        "select a.*,d.kc_cbj,coalesce(d.kc_sl,0) as kc_sl from jxc_goods a left join jxc_kcsp d on d.g_sn=a.g_sn and "
        "d.ck_sn=? where a.g_jy=0 and a.g_sn<>? and exists (select 1 from jxc_scrksp b,jxc_scrkd c where "
        "b.gl_djh=c.gl_djh and b.g_sn=a.g_sn and c.sc_status=1 and c.sc_flag=1 and c.ck_sn=? and c.gl_djh like 'SC%') ");
    // The warehouse is bound twice, for the stock row and for the receipts in the exists clause,
    // with the pseudo goods between them as in the text.
    binds << warehouse << kPseudoGoods << warehouse;
    if (!classCode.isEmpty()) {
        sql += QStringLiteral("and a.gc_sn=? ");
        binds << classCode;
    }
    sql += QStringLiteral("order by a.g_sn");
    return {sql, binds};
}

// Takes g_pjjj for both kinds, although the goods list also returns kc_cbj. With two price
// decimals an average of 3.3333 becomes 3.33; a row without a g_pjjj value gives 0.
double scrkLinePrice(const QVariantMap &goodsRow)
{
    return roundToDecimals(goodsRow.value(QStringLiteral("g_pjjj")).toDouble(), ctx().xsws());
}

} // namespace jxc::production
