/*
 * Describes the production plan to the document frame and supplies the SQL and checks that are its
 * own. buildWindow starts from the shared product kind, overrides what differs and stores lambdas
 * that the frame calls later. planWindow keeps the one finished definition, and planKind refers to
 * the kind inside it. In use, lines are entered and their materials and cost updated, the order
 * number is checked, the header is inserted as unaudited, and the plan then appears in the pending
 * list until it is audited.
 */
#include "production/plankind.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/books/productionaudit.h"
#include "core/db/db.h"
#include "docframe/docentry.h"
#include "docframe/docsql.h"
#include "docframe/lineeditor.h"
#include "production/cpjgkind.h"
#include "report/reportmodel.h"

#include <QSqlQuery>

namespace jxc::production {

using namespace docframe;

namespace {

// Keys under which the two extra header fields are defined and read back. The checks, the insert
// and the print variables look values up by the same keys, and a differing key would read as an
// empty value.
const QString kOrderField = QStringLiteral("tddh");
const QString kDeliveryField = QStringLiteral("tJhrq");

DocWindowDef buildWindow()
{
    DocWindowDef w;
    w.formName = QStringLiteral("TF_Plan");
    w.caption = QStringLiteral("计划制定");
    w.tabCaptions = {QStringLiteral("生产计划单"), QStringLiteral("待审核计划单")};
    w.openRight = {QStringLiteral("rcgl"), {3}};
    w.dateCaption = QStringLiteral("制定日期：");
    w.f2RunsEveryTab = true;
    w.pendingGridName = QStringLiteral("cxGrid21View");
    w.pendingLinesGridName = QStringLiteral("cxGrid22View");

    // A copy of the shared product kind: whatever is not set below keeps its base value.
    DocKind k = productKindBase();
    k.key = QStringLiteral("plan");
    k.docName = QStringLiteral("生产计划单");
    k.prefix = QStringLiteral("PL");
    // A reference into k, so the assignments through it change the kind itself.
    DocTables &t = k.tables;
    t.header = QStringLiteral("jxc_plan");
    t.lines = QStringLiteral("jxc_planlb");
    t.secondLines = QStringLiteral("jxc_planpl");
    t.date = QStringLiteral("jg_rq");
    // A plan has no warehouse of its own, and its header insert writes none; the material lines
    // carry theirs. The entry tab accordingly does not require one.
    t.warehouse.clear();
    k.handlerFilter = QStringLiteral("where u_jy=0 and  u_cg<>0 and u_name<>'' and u_name is not null");
    k.printLinesCode = QStringLiteral("PL");
    // PlanCxLogic::loadPreview names the same variables key and the same template, so a change to
    // either has to be made there too.
    k.printVariablesKey = QStringLiteral("plan");
    k.documentTemplate = [] { return QStringLiteral("plan.fr3"); };
    k.documentTemplates = {QStringLiteral("plan.fr3")};
    k.pendingTemplate = QStringLiteral("plandsh");
    k.pendingDataset = QStringLiteral("plandsh");
    k.listTemplates = {QStringLiteral("plandsh")};

    k.unauditedSaveLog = QStringLiteral("增加生产计划单");
    k.deleteLog = QStringLiteral("删除生产计划单");
    k.saveConfirmUnaudited =
        QStringLiteral("单据保存后不能再修改，是否确认保存？\r\n\r\n可以在计划查询中整单删除错误的单据！");
    // Saving does not audit: the header is written with status 0 and the plan waits in the pending
    // tab.
    k.saveAudits = false;

    k.priceRight = PriceRight::None;
    k.lineQuantityCaption = QStringLiteral("计划生产数量：");
    k.pendingLineDeleteQuestion = QStringLiteral("您确定要删除当前选中的产品吗！");

    EntryTabDef &et = k.entryTab;
    et.addOldCaption = QStringLiteral("产品添加(F2)");
    et.warehouseRequired = false;
    et.headerFields = {
        {kDeliveryField, QStringLiteral("交货日期："), true, 0, 10, QString()},
        {kOrderField, QStringLiteral("订单号："), false, 32, 0, QStringLiteral("订单号必须输入！")},
    };
    ListTabsDef &lt = k.listTabs;
    // planPendingSql gives one row per product line to match, so a plan with three products fills
    // three rows that share the same number and plan id.
    lt.pendingByLine = true;
    lt.auditButtonAuditsOne = true;
    lt.auditAllCaption = QStringLiteral("审核数据");
    lt.auditOneQuestion = QStringLiteral("您确定要审核该单据吗！");
    lt.deleteDocumentQuestion = QStringLiteral("您确定要删除该“待审核”单据吗！");
    lt.pendingNote = QStringLiteral("说明：生产计划单不影响库存；审核后可导入产品加工单，加工单审核时按订单号累计计划的已加工数量。"
                                    "“待审核”的计划单允许修改。");
    lt.pendingMenu = {{QStringLiteral("查看单据(&X)"), PendingMenuAction::View},
                      {QStringLiteral("删除单据(&Y)"), PendingMenuAction::Delete},
                      {QStringLiteral("审核单据(&Z)"), PendingMenuAction::Audit}};

    k.entryColumns = {
        column("g_sn", "产品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "产品名称", 170),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 90),
        column("jg_sl", "计划生产数量", 95, ColumnRole::Quantity, ColumnFooter::Sum),
        column("jg_cb", "生产成本", 80, ColumnRole::Amount, ColumnFooter::Sum),
        column("jg_zcb", "产品总成本", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("id", "id", 40, ColumnRole::Hidden),
        column("gl_djh", "单据号", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    k.secondEntryColumns = {
        column("g_sn", "产品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("pl_gsn", "配料编号", 90),
        column("g_name", "配料名称", 150),
        column("dw_name", "单位", 45),
        column("pl_sl", "单位配料", 70, ColumnRole::Quantity),
        column("pl_dj", "单价", 70, ColumnRole::Amount),
        column("pl_zsl", "配料总数量", 85, ColumnRole::Quantity, ColumnFooter::Sum),
        column("pl_zcb", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("ck_name", "出库仓库", 90),
        column("pl_note", "备注", 110),
    };
    // The names must match the result columns of planPendingSql. Of the hidden ones, id is the
    // plan header's and lb_id the product line's.
    k.pendingColumns = {
        column("gl_djh", "计划单号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("jg_ddh", "订单号", 90),
        column("jg_rq", "开单日期", 80),
        column("g_sn", "产品编号", 85),
        column("g_name", "产品名称", 130),
        column("gg_name", "规格型号", 80),
        column("dw_name", "单位", 45),
        column("jg_sl", "计划数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("jg_jhrq", "交货日期", 80),
        column("de_name", "部门名称", 85),
        column("jg_note", "备注", 80),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("id", "id", 40, ColumnRole::Hidden),
        column("lb_id", "lb_id", 40, ColumnRole::Hidden),
        column("de_sn", "部门编号", 40, ColumnRole::Hidden),
    };
    // Filled by pendingRowLinesSql below for the selected product row.
    k.pendingLineColumns = {
        column("pl_gsn", "配料编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "配料名称", 150),
        column("pl_sl", "单位配料", 75, ColumnRole::Quantity),
        column("pl_zsl", "配料总数量", 85, ColumnRole::Quantity, ColumnFooter::Sum),
        column("g_kc", "当前库存", 80, ColumnRole::Quantity, ColumnFooter::Sum),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("pl_note", "备注", 140),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    // Products with a bill of materials not yet picked nor on the plan, the
    // most processed first.
    k.goodsListInContext = [](const GoodsListContext &c) {
        return productListSql(c, QStringLiteral("a.g_jgpl desc"));
    };
    k.lineCheck = [](const LineEditor &, const LineValues &v) {
        // Zero and negative quantities are refused with a message; returning false rejects the
        // line.
        if (v.quantity <= 0) {
            prompt().information(QStringLiteral("数量必须大于0，重新输入！"), kTitleSystem, PromptIcon::Information);
            return false;
        }
        return true;
    };
    // Insert and later change share one handler, because the line's materials and total have to
    // follow its quantity in both cases.
    k.afterLineInsert = planLineWritten;
    k.afterLineWrite = planLineWritten;
    // planKind() may be called inside this lambda only because it runs later. Called directly in
    // buildWindow, it would enter the initialisation of the static in planWindow a second time,
    // which C++ does not allow. The same holds for the other lambdas that use it. The two values
    // are the number and the operator's name, in the order ownLinesWhere's condition expects them.
    k.entryLinesSql = [](const QString &number) {
        return SqlText{QStringLiteral("select b.*,a.g_name,a.dw_name,a.gg_name,a.color_name from jxc_planlb b left join "
                                      "jxc_goods a on a.g_sn=b.g_sn where %1 order by b.id")
                           .arg(ownLinesWhere(planKind(), QStringLiteral("b"))),
                       {number, ctx().gAdminName}};
    };
    k.secondLinesSql = [](const QString &number) { return materialLinesSql(planKind(), number); };
    k.insertHeader = planInsertHeader;
    k.pendingSql = planPendingSql;
    // Plan number and product code together select the materials, since one plan can hold several
    // products. The left join keeps a material line even when its goods record is not found.
    k.pendingRowLinesSql = [](const QVariantMap &row) {
        return SqlText{QStringLiteral("select p.*,g.g_name,g.dw_name,g.gg_name,g.g_kc,g.g_bz from jxc_planpl p left "
                                      "join jxc_goods g on g.g_sn=p.pl_gsn where p.gl_djh=? and p.g_sn=? order by p.id"),
                       {row.value(QStringLiteral("gl_djh")), row.value(QStringLiteral("g_sn"))}};
    };
    // The order number is tested before the question, and again in the
    // save's transaction.
    k.beforeSave = [](const EntryHeader &h, SaveAnswers &) {
        // An empty text means the number is free and the save may go on; otherwise the text is
        // shown and the save stops.
        const QString refusal = planOrderNumberRefusal(h.fields.value(kOrderField).toString());
        if (refusal.isEmpty())
            return true;
        prompt().information(refusal, kTitleSystem, PromptIcon::Information);
        return false;
    };
    // Returns the refusal text itself, not a bool. The number can be taken by another user between
    // the first test and the save, so the answer from beforeSave is not enough.
    k.saveRecheck = [](const EntryHeader &h, const SaveAnswers &) {
        return planOrderNumberRefusal(h.fields.value(kOrderField).toString());
    };
    // Names the order number as the field that a refusal concerns.
    k.saveRefusalField = kOrderField;
    k.audit = [](qint64 id) { return auditPlan(id); };
    k.entryPrintVariables = [](report::Report &r, const EntryPrint &e) {
        // The totals are read from the stored lines, limited to the same document and operator as
        // the entry list.
        QSqlQuery sums = db::run(QStringLiteral("select coalesce(sum(jg_sl),0),coalesce(sum(jg_zcb),0) from jxc_planlb x "
                                                "where %1")
                                     .arg(ownLinesWhere(planKind(), QStringLiteral("x"))),
                                 {e.number, ctx().gAdminName});
        // An aggregate without grouping gives exactly one row, and coalesce turns the sums into 0
        // when there are no lines.
        sums.next();
        r.setVariable(QStringLiteral("uName"), e.handlerText);
        // The partner of a plan is its department; planInsertHeader likewise writes h.partner to
        // de_sn.
        r.setVariable(QStringLiteral("deName"), e.partnerText);
        r.setVariable(QStringLiteral("jhDate"), e.date);
        r.setVariable(QStringLiteral("tJhrq"), e.fields.value(kDeliveryField).toString());
        r.setVariable(QStringLiteral("zsl"), sums.value(0).toString());
        r.setVariable(QStringLiteral("zcb"), sums.value(1).toString());
    };
    // The kind is copied in, so a change to k after this point would be lost.
    w.kinds << k;
    return w;
}

} // namespace

const DocWindowDef &planWindow()
{
    // Built on first use and kept until the program ends, so references to the window and to its
    // kind stay valid.
    static const DocWindowDef w = buildWindow();
    return w;
}

// The window has a single kind, so the first is the plan.
const DocKind &planKind() { return planWindow().kinds.first(); }

QString planOrderNumberRefusal(const QString &orderNumber)
{
    // Plans of any status count, audited ones too. The number is trimmed just as planInsertHeader
    // trims it, so " A-1 " is found as "A-1".
    const bool held =
        !db::getSqlValue(QStringLiteral("select id from jxc_plan where jg_ddh=? limit 1"), {orderNumber.trimmed()})
             .isEmpty();
    return held ? QStringLiteral("产品订单号已存在，请重新输入！") : QString();
}

void planInsertHeader(EntryHeader &h)
{
    // kh_sn and the two audit texts are written empty and the status as 0, so the eight values
    // belong to the other columns, in their order. The note is made SQL-safe before it is cut to
    // 100 characters, so the limit applies to the text as stored.
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_plan (gl_djh,jg_ddh,kh_sn,de_sn,u_sn,a_name,jg_jhrq,jg_rq,"
                                         "jg_note,jg_status,jg_checker,jg_chkrq) values (?,?,'',?,?,?,?,?,?,0,'','')"),
                          {h.number, h.fields.value(kOrderField).toString().trimmed(), h.partner, h.handler,
                           ctx().gAdminName, h.fields.value(kDeliveryField).toString(), h.date,
                           makeSqlSafe(h.note.trimmed()).left(100)});
    // Hands the new row's id back through the header, so it must follow the insert directly.
    h.id = db::lastInsertId(q);
}

SqlText planPendingSql(const PendingCriteria &criteria)
{
    // Inner joins: a plan without product lines does not appear, nor does one whose department or
    // handler is not found. This fixed part has no placeholders, so the values returned are just
    // those of the keyword.
    QString sql = QStringLiteral(
        "select a.id,b.id as lb_id,b.gl_djh,a.jg_ddh,a.jg_rq,a.jg_jhrq,a.kh_sn,a.jg_note,a.de_sn,a.a_name,b.g_sn,b.jg_sl,"
        "b.jg_cb,b.jg_zcb,c.de_name,d.u_name,g.g_name,g.dw_name,g.gg_name from jxc_plan a join jxc_planlb b on "
        "b.gl_djh=a.gl_djh join jxc_dept c on c.de_sn=a.de_sn join jxc_user d on d.u_sn=a.u_sn join jxc_goods g on "
        "g.g_sn=b.g_sn where a.jg_status=0");
    // The keyword finds goods: code, name or search code.
    LikeParts like;
    const QString key = criteria.key.trimmed();
    like.add(QStringLiteral("g.g_sn"), key, StoredAs::Plain);
    like.add(QStringLiteral("g.g_name"), key, StoredAs::Plain);
    like.add(QStringLiteral("g.g_jm"), key, StoredAs::Plain);
    // Ordering by number and then line id keeps the rows of one plan together, in the order they
    // were entered.
    sql += QStringLiteral(" and ") + like.joined() + QStringLiteral(" order by b.gl_djh,b.id");
    return {sql, like.binds};
}

void planLineWritten(qint64 lineId)
{
    // The shared routine does the work common to product lines, and the lambda replaces only how
    // the total is stored. It ignores the double it is given and computes from the row: 3 at
    // 1.333333 is stored as 3.999999, not as 4.00. Missing quantity or cost counts as 0.
    productLineWritten(QStringLiteral("jxc_planlb"), QStringLiteral("jxc_plan"), QStringLiteral("jxc_planpl"), lineId,
                       [lineId](double) {
                           // A plan's total is not rounded to the price decimals, only stored to six.
                           db::execSql(QStringLiteral("update jxc_planlb set jg_zcb=%1 where id=?")
                                           .arg(db::storedSum(QStringLiteral("coalesce(jg_sl,0)*coalesce(jg_cb,0)"))),
                                       {lineId});
                       });
}

} // namespace jxc::production
