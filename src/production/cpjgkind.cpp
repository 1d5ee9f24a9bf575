/*
 * Describes the processing order to the generic document window: its tables, columns and texts,
 * and the callbacks for picking, writing, saving, auditing and printing. productKindBase holds
 * settings that name no particular tables, buildWindow adds this order's, and cpjgWindow keeps the
 * single result. A line is tested by cpjgProductTaken and cpjgStockAllows before it is accepted;
 * once written, cpjgLineWritten redoes its labour total and rebuilds its materials from the bill.
 * Materials belong to a product line through the number and the product code, and the writer's
 * name keeps the unsaved lines of different operators apart.
 */
#include "production/cpjgkind.h"
#include "production/cpjgimport.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/base/textsafety.h"
#include "core/books/cancel.h"
#include "core/books/productionaudit.h"
#include "core/db/db.h"
#include "docframe/datechangedialog.h"
#include "docframe/docentry.h"
#include "docframe/docsql.h"
#include "docframe/lineeditor.h"
#include "masterdata/handback.h"
#include "report/reportmodel.h"

#include <QSqlQuery>

namespace jxc::production {

using namespace docframe;

namespace {

// A line total, rounded to the totals' decimals when totals are rounded.
double roundedTotal(double value)
{
    // The tiny addition lifts halves that binary storage holds slightly too low: 1.005 is stored
    // as a little less than 1.005, yet should give 1.01 at two decimals.
    return ctx().zjews() ? roundToDecimals(value + 0.000000001, ctx().jews()) : value;
}

// Unlike entryLinesSql this has no operator condition, because a pending order may be looked at by
// someone other than its writer.
const QString kLineSelect = QStringLiteral(
    "select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_scjgdlb a,jxc_goods b where a.g_sn=b.g_sn and "
    "a.gl_djh=? order by a.id");

// The bill of materials of the product under the picker's cursor.
ColumnDefs bomColumns()
{
    return {column("pl_gsn", "配料编号", 90, ColumnRole::Text, ColumnFooter::Count, "数量："),
            column("g_name", "配料名称", 150),
            column("ck_name", "仓库", 90),
            column("dw_name", "单位", 45),
            column("gg_name", "规格型号", 90),
            column("pl_sl", "配料数量", 75, ColumnRole::Quantity)};
}

// The left joins keep a component in the list when its goods or warehouse record is missing; its
// name fields are then empty.
SqlText bomSql(const QString &product)
{
    return {QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,c.ck_name from jxc_plxx a left join "
                           "jxc_goods b on b.g_sn=a.pl_gsn left join jxc_ckxx c on c.ck_sn=a.ck_sn where a.g_sn=? "
                           "order by a.id"),
            {product}};
}

} // namespace

// A starting point to be completed, not a usable kind: the key, number prefix, header and line
// tables, and the insert and audit callbacks are left to the caller, as buildWindow shows. Field
// names with the jg_ prefix are fixed here, so tables used with this base need the same column
// names.
DocKind productKindBase()
{
    DocKind k;
    DocTables &t = k.tables;
    t.headerPrefix = QStringLiteral("jg_");
    t.linePrefix = QStringLiteral("jg_");
    t.status = QStringLiteral("jg_status");
    t.checker = QStringLiteral("jg_checker");
    t.checkDate = QStringLiteral("jg_chkrq");
    t.note = QStringLiteral("jg_note");
    t.lineQuantity = QStringLiteral("jg_sl");
    t.linePrice = QStringLiteral("jg_cb");
    t.lineAmount = QStringLiteral("jg_zcb");
    t.lineRemark.clear();
    k.numberDate = NumberDate::Today;
    k.partner.kind = PartnerKind::Department;
    k.partner.caption = QStringLiteral("生产部门：");
    k.partner.code = QStringLiteral("de_sn");
    k.partner.name = QStringLiteral("de_name");
    k.partner.missingText = QStringLiteral("请选择生产部门！");
    k.partner.allText = QStringLiteral("所有部门");
    k.lineDeleteQuestion = QStringLiteral("您确定要删除当前选中的产品吗！");
    k.zeroQuantityText = QStringLiteral("数量必须大于0，重新输入！");
    k.excludePseudoGoods = false;
    k.linePriceEdit = false;  // the unit cost is the bill's at the pick
    k.linePriceRounded = false;  // and kept unrounded on every path, as the materials consume it
    k.lineAmountEdit = false;
    k.linePriceCaption = QStringLiteral("生产成本：");
    k.lineQuantityCaption = QStringLiteral("生产数量：");
    k.entryTab.addNewVisible = false;
    k.entryTab.handlerPicker = false;
    k.browser.newGoods = false;
    k.browser.partnerOnlyBox = false;
    k.browser.askDuplicate = false;
    k.browser.skipGoodsOnDocument = true;
    k.browser.hideTakenGoods = true;
    k.browser.unsavedPicksQuestion = QStringLiteral("所选商品还未保存，是否保存？");
    k.browser.detailCaption = QStringLiteral("配料明细：");
    // The columns and bomSql belong together: each field named in bomColumns has to be selected by
    // that statement.
    k.browser.detailColumns = bomColumns();
    k.browser.detailSql = bomSql;
    k.goodsColumns = {
        column("g_sn", "产品编号", 90, ColumnRole::Text, ColumnFooter::Label, "商品数："),
        column("g_name", "产品名称", 160, ColumnRole::Text, ColumnFooter::CountValue),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("g_kc", "库存数", 70, ColumnRole::Quantity),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("g_jm", "简码", 60, ColumnRole::Hidden),
    };
    // The product's name gives way to the costs within the picks' pane.
    k.pickedColumns = {
        column("g_name", "产品名称", 75, ColumnRole::Text, ColumnFooter::Count),
        column("dw_name", "单位", 40),
        column("gg_name", "规格型号", 60),
        column("ts_dj", "生产成本", 70, ColumnRole::Price),
        column("ts_sl", "数量", 60, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ts_zje", "总成本", 75, ColumnRole::Amount, ColumnFooter::Sum),
    };

    // The cost is summed from the bill whenever a price is asked for, so a changed average price
    // of a component shows at the next pick. The goods row supplies nothing but the code.
    k.priceInContext = [](const LineContext &c) { return bomUnitCost(c.goods.value(QStringLiteral("g_sn")).toString()); };
    return k;
}

namespace {

// Runs once, so whatever depends on the operator or the moment has to sit in a callback. The
// callbacks may use cpjgKind(), but this function itself must not: the static in cpjgWindow is
// still being initialised while it runs, and asking for it again would re-enter that
// initialisation.
DocWindowDef buildWindow()
{
    DocWindowDef w;
    w.formName = QStringLiteral("TF_Cpjg");
    w.caption = QStringLiteral("产品加工");
    w.tabCaptions = {QStringLiteral("产品生产单"), QStringLiteral("待审核生产单")};
    w.openRight = {QStringLiteral("rcgl"), {1}};
    w.dateCaption = QStringLiteral("开单日期：");
    w.warehouseCaption = QStringLiteral("收货仓库：");
    w.f2RunsEveryTab = true;
    w.pendingGridName = QStringLiteral("cxGrid21View");
    w.pendingLinesGridName = QStringLiteral("cxGrid22View");

    DocKind k = productKindBase();
    k.key = QStringLiteral("cpjg");
    k.docName = QStringLiteral("产品加工单");
    k.prefix = QStringLiteral("JG");
    k.ledgerFlag = QStringLiteral("jg");
    DocTables &t = k.tables;
    t.header = QStringLiteral("jxc_scjgd");
    t.lines = QStringLiteral("jxc_scjgdlb");
    t.secondLines = QStringLiteral("jxc_scjgdpl");
    t.date = QStringLiteral("jg_scrq");
    k.handlerFilter = QStringLiteral("where u_jy=0 and  u_cg<>0");
    k.printLinesCode = QStringLiteral("JG");
    k.printVariablesKey = QStringLiteral("JG");
    // A function instead of a fixed name, so that the right to see costs is looked up at each
    // print and not frozen when the definition is built.
    k.documentTemplate = [] { return ctx().gShowCostPrice ? QStringLiteral("cpjgd.fr3") : QStringLiteral("cpjgd2.fr3"); };
    k.documentTemplates = {QStringLiteral("cpjgd.fr3"), QStringLiteral("cpjgd2.fr3")};
    k.pendingTemplate = QStringLiteral("cpjgdsh");
    k.pendingDataset = QStringLiteral("cpjgdsh");
    k.listTemplates = {QStringLiteral("cpjgdsh")};

    k.partner.handBackTag = masterdata::kTagCpjg;

    k.unauditedSaveLog = QStringLiteral("增加未审核生产加工单");
    k.deleteLog = QStringLiteral("删除生产加工单");
    k.saveConfirmAudited = QStringLiteral(
        "单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“生产查询”功能中取消审核！");
    k.saveConfirmUnaudited = QStringLiteral(
        "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的生产加工单，可以在“待审核生产\r\n\r\n"
        "加工单”面板中，进行修改及审核操作！");

    k.priceRight = PriceRight::Cost;
    k.discardAtActivation = true;
    k.lockWarehouseWhileLines = true;
    k.entryTab.addOldCaption = QStringLiteral("加工产品添加(F2)");
    k.listTabs.auditOneQuestion = QStringLiteral("您确定要审核当前选中的单据吗！");
    k.listTabs.auditAllQuestion =
        QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
    k.entryTab.closeOnRefusedSave = false;
    // The plan import.
    k.entryTab.actions = {{QStringLiteral("btnImport"), QStringLiteral("导入生产计划单(F9)"), 0, {},
                           [](DocWindow &w) { TF_Cpjg_Import::run(w); }, {}}};
    // F9 is the plan import's on the entry tab (its caption names it) and
    // does nothing on the other tabs.
    k.entryTab.keys = {{-1, Qt::Key_F9, [](DocWindow &) {}}};

    k.entryColumns = {
        column("g_sn", "产品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "产品名称", 170),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 90),
        column("jg_sl", "生产数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("jg_cb", "生产成本", 80, ColumnRole::Amount, ColumnFooter::Sum),
        column("jg_zcb", "产品总成本", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("jg_ddh", "订单号", 110),
        column("id", "id", 40, ColumnRole::Hidden),
        column("gl_djh", "单据号", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    // ck_name is the warehouse each material is issued from, taken from the material row, and can
    // differ from the receiving warehouse of the order.
    k.secondEntryColumns = {
        column("g_sn", "产品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("pl_gsn", "材料编号", 90),
        column("g_name", "材料名称", 150),
        column("dw_name", "单位", 45),
        column("pl_sl", "单位用量", 70, ColumnRole::Quantity),
        column("pl_dj", "单价", 70, ColumnRole::Price),
        column("pl_zsl", "总用量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("pl_zcb", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("ck_name", "出库仓库", 90),
        column("pl_note", "备注", 110),
    };
    // zsl and zcb are not columns of the order; cpjgPendingSql sums them from the product lines.
    k.pendingColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("jg_scrq", "开单日期", 80),
        column("ck_name", "仓库名称", 90),
        column("de_name", "生产部门", 90),
        column("zsl", "总数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zcb", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("u_name", "经办人", 70),
        column("a_name", "操作员", 70),
        column("jg_note", "备注", 160),
        column("id", "id", 40, ColumnRole::Hidden),
        column("de_sn", "部门编号", 40, ColumnRole::Hidden),
        column("ck_sn", "仓库编号", 40, ColumnRole::Hidden),
    };
    k.pendingLineColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("gg_name", "规格型号", 80),
        column("dw_name", "单位", 45),
        column("jg_cb", "单价", 75, ColumnRole::Price),
        column("jg_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("jg_zcb", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("jg_ddh", "订单号", 110),
        column("color_name", "颜色", 55, ColumnRole::Hidden),
        column("id", "id", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    // Products: goods with a bill of materials, not yet picked nor on the order.
    k.goodsListInContext = [](const GoodsListContext &c) { return productListSql(c, QStringLiteral("a.g_sn")); };
    // Fills the fields of a new line that the editor does not supply itself. The piece rate comes
    // from the goods record, and with a rate of 1.5 and a quantity of 20 the labour total is 30.
    // cpjgLineWritten computes that total again from the stored line.
    k.completeLine = [](const LineContext &c, LineRow &row) {
        const double rate = c.goods.value(QStringLiteral("g_tsjf")).toDouble();
        row.flags.insert(QStringLiteral("jg_rgf"), rate);
        row.flags.insert(QStringLiteral("jg_zrgf"), roundedTotal(rate * row.quantity));
        row.flags.insert(QStringLiteral("jg_bfsl"), 0);
        row.flags.insert(QStringLiteral("pl_flag"), QStringLiteral("1"));
    };
    // Changing the piece rate needs no further handling here, since cpjgLineWritten reads the
    // stored jg_rgf after the write and renews jg_zrgf from it.
    k.lineFields = {
        {QStringLiteral("tddh"), QStringLiteral("订单号："), QStringLiteral("jg_ddh"), QStringLiteral("t_ddh"), false, 32,
         QString()},
        {QStringLiteral("tjjdj"), QStringLiteral("计件单价："), QStringLiteral("jg_rgf"), QStringLiteral("ts_je"), true, 0,
         QStringLiteral("g_tsjf")},
    };
    // The product's components: demand for the quantity against the stock
    // of each component's own warehouse (the one its stock test reads), a
    // row short of it or without stock in red. Seen with qtcz 15.
    k.lineDetail.caption = QStringLiteral("该产品包含的配料信息");
    k.lineDetail.columns = {
        column("pl_gsn", "配料编号", 90, ColumnRole::Text, ColumnFooter::Count, "数量："),
        column("g_name", "配料名称", 110),
        column("ck_name", "仓库", 70),
        column("g_jj", "成本", 60, ColumnRole::Amount, ColumnFooter::Sum),
        column("pl_sl", "配料数量", 65, ColumnRole::Quantity),
        column("sl", "需求量", 65, ColumnRole::Quantity),
        column("zje", "需求成本", 70, ColumnRole::Amount, ColumnFooter::Sum),
        column("kc_sl", "库存量", 65, ColumnRole::Quantity),
        column("short", "short", 30, ColumnRole::Hidden),
    };
    k.lineDetail.sql = componentDemandSql;
    k.lineDetail.shown = [] { return hasRight(QStringLiteral("qtcz"), 15); };
    k.lineDetail.alertField = QStringLiteral("short");
    // The order matters: plain refusals come first and the stock test last, because that one may
    // ask the operator a question, which would be pointless for a line that is refused anyway.
    k.lineCheck = [](const LineEditor &e, const LineValues &v) {
        if (v.quantity <= 0) {
            prompt().information(QStringLiteral("数量必须大于0，重新输入！"), kTitleSystem, PromptIcon::Information);
            return false;
        }
        if (cpjgProductTaken(e.target())) {
            prompt().information(kCpjgProductTakenText, kTitleSystem, PromptIcon::Information);
            return false;
        }
        return cpjgStockAllows(e.goods().value(QStringLiteral("g_sn")).toString(), v.quantity);
    };
    // A batch pick tests each product for one unit.
    k.pickFilter = [](const QVariantMap &goods, const QString &, QString &) {
        // A product that needs 2 of a component with 1.5 in stock already raises the shortage
        // question here, while a component without a stock row refuses the pick outright.
        return cpjgStockAllows(goods.value(QStringLiteral("g_sn")).toString(), 1);
    };
    // Insert and change share one handler because it rebuilds the materials from nothing and so
    // needs no knowledge of the line's earlier quantity.
    k.afterLineInsert = cpjgLineWritten;
    k.afterLineWrite = cpjgLineWritten;
    // The operator is part of the condition so that unsaved lines another operator holds under the
    // same number stay out of this entry.
    k.entryLinesSql = [](const QString &number) {
        return SqlText{QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_scjgdlb a,"
                                      "jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=? and a.a_name=? order by a.id"),
                       {number, ctx().gAdminName}};
    };
    // cpjgKind() is evaluated when the lines are loaded, long after the definition has been
    // completed.
    k.secondLinesSql = [](const QString &number) { return materialLinesSql(cpjgKind(), number); };
    k.entryPrintVariables = [](report::Report &r, const EntryPrint &e) {
        QSqlQuery sums = db::run(QStringLiteral("select coalesce(sum(jg_sl),0),coalesce(sum(jg_zcb),0),"
                                                "coalesce(sum(jg_bfsl),0) from jxc_scjgdlb x where %1")
                                     .arg(ownLinesWhere(cpjgKind(), QStringLiteral("x"))),
                                 {e.number, ctx().gAdminName});
        // An aggregate without grouping returns exactly one row, and coalesce turns the sums of an
        // empty document into 0, so a successful query needs no test for a missing row.
        sums.next();
        r.setVariable(QStringLiteral("ckName"), e.warehouseText);
        r.setVariable(QStringLiteral("uName"), e.handlerText);
        r.setVariable(QStringLiteral("jhDate"), e.date);
        r.setVariable(QStringLiteral("deName"), e.partnerText);
        r.setVariable(QStringLiteral("zsl"), sums.value(0).toString());
        r.setVariable(QStringLiteral("zcb"), sums.value(1).toString());
        r.setVariable(QStringLiteral("bfsl"), sums.value(2).toString());
    };
    k.insertHeader = cpjgInsertHeader;
    k.pendingSql = cpjgPendingSql;
    k.pendingLinesSql = [](const QString &number) { return SqlText{kLineSelect, {number}}; };
    // Auditing from the pending list and auditing on save go through the same auditCpjg; the
    // answers collected at the save are not used.
    k.audit = [](qint64 id) { return auditCpjg(id); };
    k.auditOnSave = [](qint64 id, const SaveAnswers &) { return auditCpjg(id); };
    k.cancel = [](const QString &number) { return cancelAuditCpjg(number); };
    k.changePending = [](DocWindow &window, qint64 id) {
        // gDateCaller is shared state in the context. It holds this tag while the dialog runs and
        // is emptied right after, so that a later caller does not find it still set.
        ctx().gDateCaller = QStringLiteral("cpjg");
        DateChangeDialog::run(window, id);
        ctx().gDateCaller.clear();
    };
    // The kind is copied into the window here, so a setting made on k after this line would have
    // no effect.
    w.kinds << k;
    return w;
}

} // namespace

// Built at the first call and kept until the program ends, which is why references to the window
// or its kind, such as the one importPlan holds, stay valid.
const DocWindowDef &cpjgWindow()
{
    static const DocWindowDef w = buildWindow();
    return w;
}

const DocKind &cpjgKind() { return cpjgWindow().kinds.first(); }

// The order is stored unaudited, with status 0 and empty checker fields; auditing is a separate
// step that works on the id returned in h.id. The note is trimmed, converted and then cut, so the
// limit of 100 characters applies to the text as it is stored.
void cpjgInsertHeader(EntryHeader &h)
{
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_scjgd (gl_djh,ck_sn,de_sn,u_sn,a_name,jg_scrq,jg_note,"
                                         "jg_status,jg_checker,jg_chkrq) values (?,?,?,?,?,?,?,0,'','')"),
                          {h.number, h.warehouse, h.partner, h.handler, ctx().gAdminName, h.date,
                           makeSqlSafe(h.note.trimmed()).left(100)});
    h.id = db::lastInsertId(q);
}

// The totals come from a grouped subquery joined by number, so an order without product lines does
// not appear. The same holds for one whose department, warehouse or handler record is missing.
SqlText cpjgPendingSql(const PendingCriteria &criteria)
{
    QVariantList binds;
    QString sql = QStringLiteral(
        "select a.*,b.de_name,c.ck_name,d.u_name,e.zsl,e.zcb from jxc_scjgd a,jxc_dept b,jxc_ckxx c,jxc_user d,"
        "(select gl_djh,sum(jg_sl) as zsl,sum(jg_zcb) as zcb from jxc_scjgdlb group by gl_djh) e where "
        "a.de_sn=b.de_sn and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and a.gl_djh=e.gl_djh and a.jg_status=0 ");
    LikeParts like;
    like.add(QStringLiteral("a.gl_djh"), criteria.key.trimmed(), StoredAs::Plain);
    like.add(QStringLiteral("c.ck_name"), criteria.key.trimmed(), StoredAs::Plain);
    like.add(QStringLiteral("c.ck_sn"), criteria.key.trimmed(), StoredAs::Plain);
    // The note is stored after makeSqlSafe, so the keyword has to be compared in that converted
    // form; the number and the warehouse fields are compared as typed.
    like.add(QStringLiteral("a.jg_note"), criteria.key.trimmed(), StoredAs::SqlSafeValue);
    sql += QStringLiteral(" and ") + like.joined();
    binds << like.binds;
    // The bind list is handed over after the keyword's values were added, so that values of the
    // warehouse condition follow them in the order of the placeholders.
    sql += warehouseBinding(QStringLiteral("c"), binds) + QStringLiteral(" order by a.gl_djh,a.id");
    return {sql, binds};
}

// Goods without a single bill line are left out, since there would be nothing to produce them
// from. The order is put into the statement as text and not bound, so it has to be a column name
// fixed in the code, such as a.g_sn.
SqlText productListSql(const GoodsListContext &c, const QString &order)
{
    QString sql = QStringLiteral("select a.* from jxc_goods a where a.g_jy=0 and exists (select 1 from jxc_plxx p "
                                 "where p.g_sn=a.g_sn)");
    QVariantList binds;
    // An empty class code means that goods of all classes are listed.
    if (!c.classCode.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=?");
        binds << c.classCode;
    }
    // The goods already taken arrive as a subquery with its own binds, which must follow the class
    // code. That subquery must not yield NULL, because "not in" would then match no row at all.
    if (!c.takenGoods.isEmpty()) {
        sql += QStringLiteral(" and a.g_sn not in (") + c.takenGoods.sql + QLatin1Char(')');
        binds << c.takenGoods.binds;
    }
    return {sql + QStringLiteral(" order by ") + order, binds};
}

// The kind supplies the table name and the rule for own lines, so other kinds with the same
// material layout can use it. The left joins keep a material visible when its goods or warehouse
// record is gone.
SqlText materialLinesSql(const DocKind &kind, const QString &number)
{
    const QString &t = kind.tables.secondLines;
    return {QStringLiteral("select p.*,g.g_name,g.dw_name,c.ck_name from %1 p left join jxc_goods g on g.g_sn=p.pl_gsn "
                           "left join jxc_ckxx c on c.ck_sn=p.ck_sn where %2 order by p.id")
                .arg(t, ownLinesWhere(kind, QStringLiteral("p"))),
            {number, ctx().gAdminName}};
}

SqlText componentDemandSql(const QVariantMap &goods, double quantity)
{
    return {QStringLiteral("select m.pl_gsn,g.g_name,c.ck_name,coalesce(g.g_pjjj,0) as g_jj,m.pl_sl,"
                           "coalesce(m.pl_sl,0)*? as sl,coalesce(m.pl_sl,0)*?*coalesce(g.g_pjjj,0) as zje,b.kc_sl,"
                           "case when b.kc_sl is null or b.kc_sl+0.000005<coalesce(m.pl_sl,0)*? then 1 else 0 end "
                           "as short from jxc_plxx m join jxc_goods g on g.g_sn=m.pl_gsn left join jxc_ckxx c on "
                           "c.ck_sn=m.ck_sn left join jxc_kcsp b on b.ck_sn=m.ck_sn and b.g_sn=m.pl_gsn where m.g_sn=? "
                           "order by m.id"),
            {quantity, quantity, quantity, goods.value(QStringLiteral("g_sn"))}};
}

// A bill of 2 pieces at 3.5 and 0.5 at 4 gives 9. A component without a goods record or average
// price counts as 0, and a product without a bill costs 0. The result is left unrounded.
double bomUnitCost(const QString &product)
{
    return db::getSqlValue(QStringLiteral("select coalesce(sum(coalesce(p.pl_sl,0)*coalesce(g.g_pjjj,0)),0) from "
                                          "jxc_plxx p left join jxc_goods g on g.g_sn=p.pl_gsn where p.g_sn=?"),
                           {product})
        .toDouble();
}

// Deletes the product's material rows and writes them anew from the present bill and average
// prices, so changing a line taken from a plan replaces the plan's materials as well. For quantity
// 10, a component of 0.25 at price 4 gets pl_cb 1, pl_zsl 2.5 and pl_zcb 10. It opens no
// transaction, so delete and insert hold together only within one started by the caller.
void setScjgdpl(const QString &table, const QString &number, const QString &product, double quantity,
                const QString &writer, bool ownOnly)
{
    // Unsaved lines of several operators may share a number, so there only the writer's materials
    // may go. Without ownOnly the rows are replaced whoever wrote them, otherwise materials left
    // by another writer would be counted twice.
    if (ownOnly)
        db::execSql(QStringLiteral("delete from %1 where gl_djh=? and g_sn=? and a_name=?").arg(table),
                    {number, product, writer});
    else
        db::execSql(QStringLiteral("delete from %1 where gl_djh=? and g_sn=?").arg(table), {number, product});
    db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_cb,pl_zsl,pl_zcb,pl_note,ck_sn,"
                               "a_name) select ?,p.g_sn,p.pl_gsn,coalesce(p.pl_sl,0),coalesce(g.g_pjjj,0),"
                               "coalesce(p.pl_sl,0)*coalesce(g.g_pjjj,0),coalesce(p.pl_sl,0)*?,"
                               "coalesce(p.pl_sl,0)*coalesce(g.g_pjjj,0)*?,p.pl_note,p.ck_sn,? from jxc_plxx p "
                               "left join jxc_goods g on g.g_sn=p.pl_gsn where p.g_sn=? order by p.id")
                    .arg(table),
                {number, quantity, quantity, writer, product});
    // Limited to the same product and writer as the insert, so it reaches the rows just written
    // and leaves other products alone.
    roundMaterialQuantities(table, number, writer, product);
}

// Rounds the issued quantity to the configured decimals and the two costs to the stored decimals.
// The total cost is not recomputed from the rounded quantity: 0.333 per unit at price 3 for 10
// units is issued as 3.3 with one decimal, but its cost stays 9.99.
void roundMaterialQuantities(const QString &table, const QString &number, const QString &writer, const QString &product)
{
    QVariantList binds{number, writer};
    QString where = QStringLiteral("gl_djh=? and a_name=?");
    // Without a product the rounding covers the writer's materials of the whole number, as the
    // plan import needs it.
    if (!product.isEmpty()) {
        where += QStringLiteral(" and g_sn=?");
        binds << product;
    }
    // The costs are kept as variants so that NULL stays distinct from 0 and is written back as
    // NULL.
    struct MaterialLine {
        qint64 id;
        double issued;  // pl_zsl
        QVariant unitCost;  // pl_cb
        QVariant cost;      // pl_zcb
    };
    QList<MaterialLine> rows;
    QSqlQuery q = db::run(QStringLiteral("select id,coalesce(pl_zsl,0),pl_cb,pl_zcb from %1 where %2").arg(table, where),
                          binds);
    // The rows are collected and the query is closed before the first update, so the table is not
    // changed while it is still being read.
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2), q.value(3)});
    q.finish();
    const int decimals = ctx().cbjs();
    // The costs are products of the bill's quantity, the price and the
    // quantity made: stored at six decimals like every other amount, so the
    // ledger's material rows carry no binary remainder either.
    auto stored = [](const QVariant &v) { return v.isNull() ? v : QVariant(roundToDecimals(v.toDouble(), kStoredDecimals)); };
    for (const MaterialLine &m : rows) {
        const double rounded = roundToDecimals(m.issued, decimals);
        const QVariant unitCost = stored(m.unitCost);
        const QVariant cost = stored(m.cost);
        // Rows that already hold their rounded values are skipped, so running this again over the
        // same document changes nothing.
        if (rounded != m.issued || unitCost != m.unitCost || cost != m.cost)
            db::execSql(QStringLiteral("update %1 set pl_zsl=?,pl_cb=?,pl_zcb=? where id=?").arg(table),
                        {rounded, unitCost, cost, m.id});
    }
}

// Returns the first component in bill order that has no stock row in its own warehouse, or an
// empty text. A row with quantity 0 does not count as missing; that case is left to
// cpjgShortComponent.
QString cpjgMissingComponent(const QString &product)
{
    return db::getSqlValue(QStringLiteral("select m.pl_gsn from jxc_plxx m join jxc_goods g on g.g_sn=m.pl_gsn left "
                                          "join jxc_kcsp b on b.ck_sn=m.ck_sn and b.g_sn=m.pl_gsn where m.g_sn=? and "
                                          "b.kc_sl is null order by m.id limit 1"),
                           {product});
}

// The stock join is inner, so a component without a stock row is not found here and
// cpjgMissingComponent has to be asked first. For 10 units at 0.25 each, stock of 2.4 is short of
// the 2.5 needed.
QString cpjgShortComponent(const QString &product, double quantity)
{
    return db::getSqlValue(QStringLiteral("select m.pl_gsn from jxc_plxx m join jxc_goods g on g.g_sn=m.pl_gsn join "
                                          "jxc_kcsp b on b.ck_sn=m.ck_sn and b.g_sn=m.pl_gsn where m.g_sn=? and "
                                          "(b.kc_sl+0.000005)<coalesce(m.pl_sl,0)*? order by m.id limit 1"),
                           {product, quantity});
}

// A product may stand on an order once, because its materials are found by number and product:
// writing a second line of it would replace the materials of the first. Where to look depends on
// whether the line goes to the operator's picks or straight into the entry.
bool cpjgProductTaken(const LineTarget &target)
{
    const QString &product = target.goods;
    const QString &op = ctx().gAdminName;
    auto found = [](const QString &sql, const QVariantList &binds) { return !db::getSqlValue(sql, binds).isEmpty(); };
    switch (target.mode) {
    // The operator's unsaved picks are searched first. A header id of 0 means there is no pending
    // order behind the picks, so the second lookup is skipped.
    case LineMode::AddScratch:
        if (found(QStringLiteral("select id from jxc_tempspxf where a_name=? and g_sn=? limit 1"), {op, product}))
            return true;
        // A pick for a pending order: the order's own lines, whoever wrote them.
        return target.headerId != 0
            && found(QStringLiteral("select l.id from jxc_scjgdlb l join jxc_scjgd h on h.gl_djh=l.gl_djh where "
                                    "h.id=? and l.g_sn=? limit 1"),
                     {target.headerId, product});
    // Without an entry there is no document to search and the product counts as free. The number
    // and operator are bound first because ownLinesWhere stands before the product condition.
    case LineMode::NewLine:
        return target.entry
            && found(QStringLiteral("select x.id from jxc_scjgdlb x where %1 and x.g_sn=? limit 1")
                         .arg(ownLinesWhere(cpjgKind(), QStringLiteral("x"))),
                     {target.entry->number(), op, product});
    // Other modes are let through without a lookup.
    default:
        return false;
    }
}

// A component without any stock row refuses the product, while one that is merely short leaves the
// decision to the operator, whose answer becomes the result. Only the first such component is
// named, even if several are affected.
bool cpjgStockAllows(const QString &product, double quantity)
{
    if (const QString missing = cpjgMissingComponent(product); !missing.isEmpty()) {
        prompt().information(QStringLiteral("此产品配料 ") + missing + QStringLiteral(" 没有库存，不能添加生产！"),
                             kTitleSystem, PromptIcon::Information);
        return false;
    }
    if (const QString shortOne = cpjgShortComponent(product, quantity); !shortOne.isEmpty())
        return prompt().question(QStringLiteral("此产品配料 ") + shortOne + QStringLiteral(" 库存不足或没有库存，继续生产吗?"),
                                 kTitleQuestion, PromptIcon::Information);
    return true;
}

// The common follow-up to a written line, with the table names passed in. It reads the line back
// from the database, so the stored quantity counts and not what an editor held. A line that no
// longer exists is passed over silently.
void productLineWritten(const QString &lines, const QString &header, const QString &materials, qint64 lineId,
                        const std::function<void(double quantity)> &retotal)
{
    QSqlQuery q = db::run(QStringLiteral("select gl_djh,g_sn,coalesce(jg_sl,0),a_name from %1 where id=?").arg(lines),
                          {lineId});
    if (!q.next())
        return;
    const QString number = q.value(0).toString();
    const QString product = q.value(1).toString();
    const double quantity = q.value(2).toDouble();
    // The writer of the line is used and not the current operator, so that the rebuilt materials
    // stay under the same name as their product line.
    const QString writer = q.value(3).toString();
    // The values have been copied out by now; the query is closed before retotal and the rebuild
    // run their own statements.
    q.finish();
    retotal(quantity);
    // A header with status 0 means the order is saved and awaiting audit, so its materials are
    // replaced whoever wrote them. Without such a header the line is treated as unsaved and the
    // replacement is limited to its writer.
    const bool pending =
        !db::getSqlValue(QStringLiteral("select id from %1 where gl_djh=? and jg_status=0 limit 1").arg(header), {number})
             .isEmpty();
    setScjgdpl(materials, number, product, quantity, writer, !pending);
}

// Supplies the tables of the processing order and the labour total. The total cost jg_zcb of the
// line is not touched here.
void cpjgLineWritten(qint64 lineId)
{
    productLineWritten(QStringLiteral("jxc_scjgdlb"), QStringLiteral("jxc_scjgd"), QStringLiteral("jxc_scjgdpl"), lineId,
                       [lineId](double quantity) {
                           // The labour of the line: its rate times its quantity.
                           QSqlQuery q = db::run(
                               QStringLiteral("select coalesce(jg_rgf,0) from jxc_scjgdlb where id=?"), {lineId});
                           // The rate is read from the line and not from the goods record, so a
                           // rate changed for this order is kept. A rate of 1.5 with quantity 12
                           // gives a labour total of 18.
                           const double rate = q.next() ? q.value(0).toDouble() : 0.0;
                           q.finish();
                           db::execSql(QStringLiteral("update jxc_scjgdlb set jg_zrgf=? where id=?"),
                                       {roundedTotal(rate * quantity), lineId});
                       });
}

} // namespace jxc::production
