/*
 * Builds the purchase return's descriptor once and supplies the functions the document frame calls
 * through it. Goods offered by stock pass the line and save checks, become a pending header with
 * negated amounts, and are then audited or cancelled. An accepted shortage travels in SaveAnswers
 * from beforeSave to saveRecheck and auditOnSave, so the answer is not lost between the steps. The
 * query functions grow SQL text and bound values side by side, and both must keep the same order.
 * Steps shared with the other return run on the names in cgthTables().
 */
#include "trade/cgthkind.h"

#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/formats.h"
#include "core/books/ledger.h"
#include "core/base/lookups.h"
#include "core/books/posting.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "docframe/datechangedialog.h"
#include "docframe/docentry.h"
#include "docframe/docimportdialog.h"
#include "docframe/docpending.h"
#include "docframe/docquery.h"
#include "docframe/docsql.h"
#include "docframe/docwindow.h"
#include "docframe/goodspicker.h"
#include "docframe/lineeditor.h"
#include "docframe/standardviews.h"
#include "masterdata/partners/ghsgl.h"
#include "masterdata/mdcommon.h"
#include "report/reportmodel.h"
#include "trade/returnsql.h"
#include "trade/tradekindkit.h"
#include "ui/datepresets.h"

#include <QSqlQuery>

namespace jxc::trade {

using namespace docframe;

namespace {

// The query key: number, supplier name or search code.
LikeParts keyLike(const QString &numberColumn, const QString &supplierAlias, const QString &key)
{
    // The number joins the supplier's alternatives in one LikeParts, so a single typed key can
    // find either. Callers must take the condition and its binds from the same object.
    LikeParts p = supplierLike(supplierAlias, key);
    p.add(numberColumn, key, StoredAs::Plain);
    return p;
}

SqlText documentListSql(const QueryCriteria &c)
{
    QVariantList binds;
    // Return amounts are stored negated. With a value of 100 and 40 refunded the row holds -100
    // and -40: yfje and sfje show 100 and 40, while wfje is taken from the stored values and gives
    // -60.
    QString sql = QStringLiteral(
        "select a.*,a.th_yfje-a.th_sfje as wfje,-1*a.th_yfje as yfje,-1*a.th_sfje as sfje,b.ghs_name,b.ghs_jm,"
        "'采购退货' as gtype,0 as yhje,c.ck_name,d.u_name from jxc_thd a,jxc_ghsxx b,jxc_ckxx c,jxc_user d where "
        "a.ghs_sn=b.ghs_sn and a.th_status=1 and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn ");
    // warehouseBinding adds its text and its values together, so it must run before the key and
    // the period are bound: their placeholders stand later in the statement.
    sql += warehouseBinding(QStringLiteral("c"), binds);
    const LikeParts like = keyLike(QStringLiteral("a.gl_djh"), QStringLiteral("b"), c.partnerText);
    sql += QStringLiteral(" and ") + like.joined() + QStringLiteral(" and a.th_thrq>=? and a.th_thrq<=? order by a.gl_djh desc");
    binds << like.binds << periodStartText(c.from) << periodEndText(c.to);
    return {sql, binds};
}

SqlText documentLinesSql(const QueryCriteria &, const QVariantMap &row)
{
    return returnDocumentLinesSql(QStringLiteral("jxc_thsp"), row);
}

SqlText summarySql(const QueryCriteria &c)
{
    QVariantList binds;
    // The inner query sums quantity and value per goods over audited returns, and the outer one
    // adds the goods' own columns. Grouping first keeps one row per goods, and goods without a
    // return in the period do not appear.
    QString sql = QStringLiteral(
        "select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje from jxc_goods a,"
        "(select c.g_sn,sum(c.th_sl) as sl,sum(c.th_zje) as zje from jxc_thsp c,jxc_thd d,jxc_ghsxx e,jxc_ckxx f "
        "where c.gl_djh=d.gl_djh and d.ghs_sn=e.ghs_sn and d.th_status=1 and d.ck_sn=f.ck_sn ");
    sql += warehouseBinding(QStringLiteral("f"), binds);
    const LikeParts like = keyLike(QStringLiteral("d.gl_djh"), QStringLiteral("e"), c.partnerText);
    // Here the period stands before the key, the reverse of documentListSql, and the binds below
    // follow that order. Swapping one without the other would compare dates with the key.
    sql += QStringLiteral(" and d.th_thrq>=? and d.th_thrq<=? and ") + like.joined()
        + QStringLiteral(" group by c.g_sn) b where a.g_sn=b.g_sn order by a.id");
    binds << periodStartText(c.from) << periodEndText(c.to) << like.binds;
    return {sql, binds};
}

SqlText movementSql(const QueryCriteria &c, const QString &goods)
{
    // The key is matched against the ledger's own number and partner name, so this path does not
    // go through keyLike. An empty goods code leaves the movements of the whole period.
    return returnMovementSql(QStringLiteral("ct"), c.partnerText, c, goods);
}

void entryPrintVariables(report::Report &r, const EntryPrint &e)
{
    setCompanyVariables(r);
    setSupplierVariables(r, e, SupplierName::Stored);
    r.setVariable(QStringLiteral("jhDate"), e.date);
    r.setVariable(QStringLiteral("Note"), e.note);
    r.setVariable(QStringLiteral("ckName"), e.warehouseText);
    r.setVariable(QStringLiteral("uName"), e.handlerText);
    setAmountWords(r, e);
}

const QString kShortWarehouse = QStringLiteral("当前仓库中商品‘");
const QString kShortRefused = QStringLiteral("库存数量小于退货数量，不能退货！");
const QString kShortQuestion = QStringLiteral("库存数量小于退货数量，退货后将产生负库存，继续退货吗?");

// The opening is the same for both uses; `question` picks the ending, either asking whether to go
// on into negative stock or saying that the return is refused.
QString saveShortageText(const QString &name, bool question)
{
    return kShortWarehouse + name + QStringLiteral("’库存不足，") + QStringLiteral("\r\n\r\n")
        + (question ? QStringLiteral("退货将会出现负库存，是否继续？") : QStringLiteral("不能退货。"));
}

// The save's stock test over the operator's own lines (no stock row = 0).
bool beforeSave(const EntryHeader &h, SaveAnswers &answers)
{
    // An empty name means that no line exceeds the stock; otherwise it names the goods to put in
    // the message.
    const QString name = unsavedShortage(cgthKind(), h.number, h.warehouse);
    if (name.isEmpty())
        return true;
    // The parameter is tested before asking: where negative stock is not allowed the operator gets
    // a message and no choice.
    if (!ctx().allowNegativeStock()) {
        prompt().information(saveShortageText(name, false), kTitleSystem, PromptIcon::Information);
        return false;
    }
    if (!prompt().question(saveShortageText(name, true), kTitleQuestion, PromptIcon::Information))
        return false;
    // Set after a yes and nowhere else in this function. saveRecheck reads it to skip its test,
    // and auditOnSave hands it to the audit.
    answers.shortageAccepted = true;
    return true;
}

QString saveRecheck(const EntryHeader &h, const SaveAnswers &answers)
{
    // The operator has already agreed to negative stock, so testing again would refuse what was
    // just accepted.
    if (answers.shortageAccepted)
        return QString();
    // Stock may have changed since beforeSave. A shortage found now gives the refusing text
    // without a question, even where negative stock is allowed; an empty string means nothing was
    // found.
    const QString name = unsavedShortage(cgthKind(), h.number, h.warehouse);
    return name.isEmpty() ? QString() : saveShortageText(name, false);
}

// The line dialog: a positive quantity, and no more than the warehouse holds
// unless negative stock is allowed and accepted.
bool lineCheck(const LineEditor &editor, const LineValues &v)
{
    // This test must come first: a negative quantity is below any normal stock and would slip
    // through the comparison that follows.
    if (v.quantity <= 0) {
        prompt().information(QStringLiteral("退货数量不能为0或负数！"), kTitleSystem, PromptIcon::Information);
        return false;
    }
    // The stock is the number shown in the editor, and returning exactly that much passes. With 5
    // shown, 5 is accepted without a word, while 6 is refused or asked about.
    if (v.quantity > textNumber(editor.stockText())) {
        if (!ctx().allowNegativeStock()) {
            prompt().information(kShortRefused, kTitleSystem, PromptIcon::Information);
            return false;
        }
        if (!prompt().question(kShortQuestion, kTitleQuestion, PromptIcon::Information))
            return false;
    }
    return true;
}

DocWindowDef buildWindow()
{
    // The base sets up what returns have in common; the assignments below override it, so they
    // have to come after this call.
    DocWindowDef w = returnWindowBase(QStringLiteral("TF_Cgth"));
    w.dateCaption = QStringLiteral("退货日期：");
    w.warehouseCaption = QStringLiteral("出货仓库：");
    w.filterGridName = QStringLiteral("cxGridGhs2View");
    // A reference into the window's own list: the settings below change the kind in place. Adding
    // kinds to the list while k is in use could leave it dangling.
    DocKind &k = w.kinds[0];
    // The return's value is every row under its number, the payment
    // difference line among them: the audit posts them all.
    k.excludePseudoGoods = false;
    k.changePending = [](DocWindow &window, qint64 id) { DateChangeDialog::run(window, id); };
    k.partner.modifyPartner = modifyPartnerWith<masterdata::TF_Ghsgl_Modi>;
    // The same parameter is given to cgthTables() for the re-total. Keep the two equal, or the
    // entry tab and the pending list would treat the refund by different rules.
    k.moneyColumns.paidFollowsParam = QStringLiteral("cs_cgje");
    k.unauditedSaveLog = QStringLiteral("增加未审核退货单");
    k.deleteLog = QStringLiteral("删除采购退货单：");

    EntryTabDef &et = k.entryTab;
    // Where no caption names the key (the entry tab's and the drop panel's
    // do): F2 runs the query of the query tab, F9 modifies the supplier of
    // the drop panel.
    et.keys = {
        {-1, Qt::Key_F2, [](DocWindow &d) { d.btnSearch3Click(); }},
        {-1, Qt::Key_F9, [](DocWindow &d) { d.btnGhsModiClick(); }},
    };

    // The return's own words on the pending and query tabs; its query key
    // finds the supplier or the number.
    ListTabsDef &lt = k.listTabs;
    lt.pendingKeyCaption = QStringLiteral("请输入单据相关信息进行查询：");
    lt.pendingPartnerCaption = QStringLiteral("供货商信息：");
    lt.queryPartnerCaption = QStringLiteral("供货商/单据号：");

    k.browser.skipGoodsOnDocument = true;
    k.lineKeepsLastQuantity = true;

    k.entryColumns = returnEntryColumns();
    // The names must match what returnPendingSql selects. wfje, ghs_name, ck_name and u_name are
    // added there by the joins; th_yfje and th_sfje come straight from the header and so carry the
    // stored negative sign.
    k.pendingColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("th_thrq", "开单日期", 85),
        column("th_yfje", "应付金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("th_sfje", "实付金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("wfje", "未付金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("ghs_name", "供货商名称", 140),
        column("ck_name", "仓库名称", 85),
        column("u_name", "经办人", 70),
        column("a_name", "操作员", 70),
        column("th_note", "备注", 130),
        column("id", "id", 40, ColumnRole::Hidden),
        column("ghs_sn", "供货商编号", 60, ColumnRole::Hidden),
        column("ck_sn", "仓库编号", 60, ColumnRole::Hidden),
    };
    k.pendingLineColumns = returnLineColumns();
    // kc_sl is the stock in the return's warehouse, which both branches of cgthGoodsSql deliver
    // under this name; g_kc comes from the goods row and is what cgthPickFilter tests.
    k.goodsColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Label, "合计数量"),
        column("g_name", "商品名称", 150, ColumnRole::Text, ColumnFooter::CountValue),
        column("dw_name", "单位", 45),
        column("gg_name", "规格", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("g_jj", "参考进价", 75, ColumnRole::Price),
        column("kc_sl", "库存数", 65, ColumnRole::Quantity),
        column("g_jm", "简码", 60, ColumnRole::Hidden),
        column("g_sptm", "条码", 60, ColumnRole::Hidden),
        column("g_kc", "总库存", 60, ColumnRole::Hidden),
        column("g_pjjj", "平均进价", 60, ColumnRole::Hidden),
        column("g_scjj", "上次进价", 60, ColumnRole::Hidden),
    };
    k.pickedColumns = purchasePickedColumns();
    // The th_ names are aliases that cgthHistorySql gives to receipt columns; only the date and
    // the number keep their own. Renaming one side alone would break the match.
    k.historyColumns = {
        column("j_jhrq", "供货日期", 85),
        column("gl_djh", "单据号", 115),
        column("th_dj", "采购单价", 80, ColumnRole::Price),
        column("th_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("th_zje", "总金额", 90, ColumnRole::Price),
    };

    auto [djb, hzb, mxb] = standardQueryViews(QStringLiteral("cgth"), {"cxGrid2View", "cxGrid3View", "gname"},
                                              {"cxGrid4View", "cxGrid1View", "gname2"}, "cxGrid5View");
    // yfje and sfje are the sign-turned copies made by documentListSql and are the ones shown; the
    // stored th_yfje and th_sfje stay available in hidden columns.
    djb.upperColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Label, "单据合计："),
        column("th_thrq", "开单日期", 85, ColumnRole::Text, ColumnFooter::CountValue),
        column("ghs_name", "供货商名称", 140),
        column("yfje", "应付金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("sfje", "实付金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("wfje", "欠款金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("ck_name", "仓库名称", 85),
        column("u_name", "经办人", 70),
        column("a_name", "操作员", 70),
        column("th_note", "备注", 120),
        column("th_checker", "审核人", 70),
        column("th_chkrq", "审核日期", 85),
        column("yhje", "优惠金额", 60, ColumnRole::Hidden),
        column("gtype", "单据类型", 60, ColumnRole::Hidden),
        column("th_yfje", "应付", 60, ColumnRole::Hidden),
        column("th_sfje", "实付", 60, ColumnRole::Hidden),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    // The document's lines: the pending tab's without their number.
    djb.lowerColumns = returnLineColumns().mid(1);
    // After mid(1) index 0 is the second column of the shared list, so the count lands on the
    // first column still shown.
    djb.lowerColumns[0].footer = ColumnFooter::Count;
    djb.titleVariable = QStringLiteral("bTitle");
    djb.titleText = QStringLiteral("采购退货单据表");
    djb.upperSql = documentListSql;
    djb.lowerSql = documentLinesSql;
    djb.lowerLabel = [](const QVariantMap &row) {
        return row.value(QStringLiteral("gl_djh")).toString() + QStringLiteral("  ")
            + row.value(QStringLiteral("ghs_name")).toString();
    };

    // Used twice: under the goods summary and as the movement view's upper grid. sl and zje are
    // the positive values computed by returnMovementSql.
    const ColumnDefs movementColumns = {
        column("ghs_name", "供货商名称", 140, ColumnRole::Text, ColumnFooter::Count),
        column("gl_kdrq", "开单日期", 85),
        column("gl_djh", "单据号", 115),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("gl_dj", "单价", 85, ColumnRole::Price),
        column("sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 95, ColumnRole::Amount, ColumnFooter::Sum),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 95),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("ck_name", "仓库名称", 85),
        column("u_name", "经办人", 70),
        column("gl_chkrq", "审核日期", 85),
        column("gl_checker", "审核人", 70),
        column("t_ph", "备注", 110, ColumnRole::Remark),
    };
    hzb.upperColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Label, "品种合计："),
        column("g_name", "商品名称", 160, ColumnRole::Text, ColumnFooter::CountValue),
        column("dw_name", "单位", 50),
        column("sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 95, ColumnRole::Amount, ColumnFooter::Sum),
        column("g_kc", "库存数量", 75, ColumnRole::Quantity),
        column("gg_name", "规格型号", 95),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("g_sccs", "生产厂商", 100),
        column("g_bz", "备注", 110),
    };
    hzb.lowerColumns = movementColumns;
    hzb.upperSql = summarySql;
    // The selected summary row supplies the goods code, while period, warehouse and key stay those
    // of the query, so the movements below belong to the same search as the totals above.
    hzb.lowerSql = [](const QueryCriteria &c, const QVariantMap &row) {
        return movementSql(c, row.value(QStringLiteral("g_sn")).toString());
    };
    hzb.lowerLabel = [](const QVariantMap &row) { return row.value(QStringLiteral("g_name")).toString(); };

    mxb.upperColumns = movementColumns;
    // The footers are moved by position: the count leaves the partner name, the label goes under
    // the date and the number of rows under the document number. Reordering movementColumns would
    // put them under other columns.
    mxb.upperColumns[0].footer = ColumnFooter::None;
    mxb.upperColumns[1].footer = ColumnFooter::Label;
    mxb.upperColumns[1].footerText = QStringLiteral("记录数：");
    mxb.upperColumns[2].footer = ColumnFooter::CountValue;
    mxb.upperSql = [](const QueryCriteria &c) { return movementSql(c, QString()); };
    // The views are copied into the list here, so later changes to djb, hzb or mxb would have no
    // effect on the descriptor.
    k.views = {djb, hzb, mxb};

    k.defaultPrice = purchaseDefaultPrice;
    k.insertHeader = cgthInsertHeader;
    k.pendingSql = cgthPendingSql;
    k.retotalPending = cgthRetotal;
    k.audit = [](qint64 id) { return auditCgth(id); };
    // An audit straight from the save carries the answer given in beforeSave; the plain audit hook
    // above has no such answer to pass on.
    k.auditOnSave = [](qint64 id, const SaveAnswers &answers) {
        TradeAuditInput in;
        in.shortageAnswered = answers.shortageAccepted;
        return auditCgth(id, in);
    };
    k.cancel = [](const QString &number) { return cancelAuditCgth(number); };
    k.goodsListInContext = cgthGoodsSql;
    k.pickFilter = cgthPickFilter;
    k.lineCheck = lineCheck;
    k.historySql = cgthHistorySql;
    k.beforeSave = beforeSave;
    k.saveRecheck = saveRecheck;
    k.activation = cgthActivation;
    k.entryPrintVariables = entryPrintVariables;
    return w;
}

} // namespace

const DocWindowDef &cgthWindow()
{
    // Built on first use and kept until the program ends, so references to it stay valid.
    // buildWindow must not itself call cgthKind(), which would re-enter this initialisation; the
    // hooks that do so run later.
    static const DocWindowDef w = buildWindow();
    return w;
}

const DocKind &cgthKind() { return cgthWindow().kinds.first(); }

namespace {

const ReturnTables &cgthTables()
{
    // Filled by position, and nearly every member is a QString, so a swapped pair would still
    // compile and fail only when the SQL runs. The order is that of ReturnTables.
    static const ReturnTables t{QStringLiteral("jxc_thd"),   QStringLiteral("jxc_thsp"),  QStringLiteral("th_thrq"),
                                QStringLiteral("ghs_sn"),    QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_name"),
                                QStringLiteral("cs_cgje"),   supplierLike};
    return t;
}

} // namespace

void cgthInsertHeader(EntryHeader &h) { insertReturnHeader(cgthTables(), h); }

SqlText cgthPendingSql(const PendingCriteria &criteria) { return returnPendingSql(cgthTables(), criteria); }

void cgthRetotal(qint64 headerId) { retotalReturn(cgthTables(), headerId); }

SqlText cgthGoodsSql(const GoodsListContext &c)
{
    // isNotOff makes the supplier limit the default: it is lifted only when the parameter counts
    // as off.
    const bool supplierOnly = ctx().isNotOff(QStringLiteral("cs_ct"));
    const bool negative = ctx().allowNegativeStock();
    QVariantList binds;
    QString sql;
    // The warehouse is filtered inside the joined subquery. In the outer where clause it would
    // drop goods that have no stock row there, which are meant to stay with 0.
    if (negative) {
        // Every goods in use, with its stock in the warehouse (0 without a stock row).
        sql = QStringLiteral("select a.*,coalesce(b.kc_sl,0) as kc_sl from jxc_goods a left join "
                             "(select g_sn,kc_sl from jxc_kcsp where ck_sn=?) b on a.g_sn=b.g_sn where a.g_jy=0 and "
                             "a.g_sn<>?");
        // The warehouse is bound first because its placeholder sits in the join, ahead of the
        // pseudo goods; the other branch has them the other way round.
        binds << c.warehouse << kPseudoGoods;
        if (supplierOnly) {
            // Any audited receipt from the supplier qualifies the goods, whichever warehouse took
            // it in.
            sql += QStringLiteral(" and a.g_sn in (select x.g_sn from jxc_jhsp x,jxc_jhd y where x.gl_djh=y.gl_djh and "
                                  "y.j_status=1 and y.ghs_sn=?)");
            binds << c.partner;
        }
    } else {
        // Only goods with stock in the warehouse.
        sql = QStringLiteral("select a.*,d.kc_sl from jxc_goods a,jxc_kcsp d where a.g_sn=d.g_sn and a.g_jy=0 and "
                             "a.g_sn<>? and d.ck_sn=? and d.kc_sl>0");
        binds << kPseudoGoods << c.warehouse;
        if (supplierOnly) {
            // In this branch the receipt must also have gone into the return's warehouse, which is
            // why the warehouse is bound a second time, before the supplier.
            sql += QStringLiteral(" and a.g_sn in (select x.g_sn from jxc_jhsp x,jxc_jhd y where x.gl_djh=y.gl_djh and "
                                  "y.j_status=1 and y.ck_sn=? and y.ghs_sn=?)");
            binds << c.warehouse << c.partner;
        }
    }
    // An empty class code means no limit; otherwise the code must match exactly, so goods filed
    // under a subclass's own code are not included.
    if (!c.classCode.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=?");
        binds << c.classCode;
    }
    return {sql + QStringLiteral(" order by a.g_cgpl desc"), binds};
}

SqlText cgthHistorySql(const QString &goods, const QString &supplier)
{
    // The history reads purchase receipts, not earlier returns, and renames their price, quantity
    // and value to the names the history grid expects.
    QString sql = QStringLiteral("select b.j_jhrq,a.gl_djh,a.jh_dj as th_dj,a.jh_sl as th_sl,a.jh_zje as th_zje "
                                 "from jxc_jhsp a,jxc_jhd b where a.gl_djh=b.gl_djh and a.g_sn=?");
    QVariantList binds{goods};
    if (ctx().isNotOff(QStringLiteral("cs_employ"))) {
        sql += QStringLiteral(" and b.ghs_sn=?");
        binds << supplier;
    }
    // Sorting by line id downwards before the limit keeps the ten lines entered last.
    return {sql + QStringLiteral(" order by a.id desc limit 10"), binds};
}

bool cgthPickFilter(const QVariantMap &goodsRow, const QString &, QString &answer)
{
    // Goods with a total stock of at least 1 pass before the remembered answer is looked at, so an
    // earlier no does not hold them back.
    if (goodsRow.value(QStringLiteral("g_kc")).toDouble() >= 1)
        return true;
    if (answer == QLatin1String("1"))
        return false;
    // The caller must start an add action with an empty answer and pass the same string for each
    // goods item. For totals of 5, 0 and 0, the first passes, the second asks, and a yes stores
    // "2", which lets the third through without asking; a no stores "1" and drops both.
    if (answer.isEmpty()) {
        if (!ctx().allowNegativeStock()) {
            prompt().information(kShortRefused, kTitleSystem, PromptIcon::Information);
            answer = QStringLiteral("1");
            return false;
        }
        answer = prompt().question(kShortQuestion, kTitleQuestion, PromptIcon::Information) ? QStringLiteral("2")
                                                                                             : QStringLiteral("1");
    }
    return answer == QLatin1String("2");
}

void cgthActivation(EntryState &state)
{
    // The insert's placeholders are the new document's number, the operator's name and the
    // receipt's number, in that order. Reading by id keeps the lines in the receipt's order.
    static const ReturnCopySource source{
        QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"),
        QStringLiteral("ghs_name"), QStringLiteral("j_note"), QStringLiteral("j_yfje"), QStringLiteral("j_sfje"),
        QStringLiteral("insert into jxc_thsp (gl_djh,th_dj,th_sl,th_zje,g_sn,a_name,t_ph) "
                       "select ?,jh_dj,jh_sl,jh_zje,g_sn,?,t_ph from jxc_jhsp where gl_djh=? order by id"),
        false};
    copyWholeDocument(cgthKind(), source, state);
}

AuditCheckValues readCgthCheck(qint64 headerId)
{
    // These columns are matched by position as well; value and refund stand next to each other,
    // and exchanging them would compile unnoticed.
    static const AuditCheckSource source{QStringLiteral("jxc_thd"),   QStringLiteral("th_status"),
                                         QStringLiteral("th_thrq"),   QStringLiteral("th_note"),
                                         QStringLiteral("th_yfje"),   QStringLiteral("th_sfje"),
                                         QString(),                   QStringLiteral("jxc_ghsxx"),
                                         QStringLiteral("ghs_sn"),    QStringLiteral("ghs_name"),
                                         -1};
    return readAuditCheck(source, headerId);
}

AuditResult saveCgthChecked(qint64 headerId, double refund, const QString &note)
{
    // Ends in the same auditCgth as the window's audit and the audit at save; only the input
    // differs.
    return auditCgth(headerId, returnAuditInput(refund, note));
}

} // namespace jxc::trade
