/*
 * Builds the descriptor that makes the generic document window a purchase receipt: columns,
 * prompts, queries and callbacks. buildWindow runs once, on first use, and the window, goods
 * browser and line dialog share its result through cgjhWindow and cgjhKind. Each query builder
 * returns SQL text with placeholders and a bind list, which must grow in the same order. Columns
 * are tied to query results by field name, so an SQL alias and its column name change together.
 * Header inserts and retotals share cgjhTables, and both audit paths end in auditCgjh.
 */
#include "trade/cgjhkind.h"

#include "docframe/datechangedialog.h"
#include "docframe/docimportdialog.h"
#include "docframe/docwindow.h"
#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/books/duplicates.h"
#include "core/base/formats.h"
#include "core/books/ledger.h"
#include "core/base/lookups.h"
#include "core/books/posting.h"
#include "core/base/textsafety.h"
#include "docframe/docentry.h"
#include "docframe/docpending.h"
#include "docframe/docsql.h"
#include "docframe/goodspicker.h"
#include "docframe/standardviews.h"
#include "masterdata/partners/ghsgl.h"
#include "masterdata/mdcommon.h"
#include "report/reportmodel.h"
#include "trade/tradekindkit.h"
#include "ui/datepresets.h"

#include <QSqlQuery>
#include <cmath>

namespace jxc::trade {

using namespace docframe;

namespace {

// Lists audited receipts (j_status=1), newest date first. The unpaid amount is derived in the
// query: payable 100, paid 60 and discount 5 give wfje 35. The joins are inner, so a receipt whose
// supplier, warehouse or user row is missing drops out of the list.
SqlText documentListSql(const QueryCriteria &c)
{
    QVariantList binds;
    QString sql = QStringLiteral(
        "select a.id,a.gl_djh as djh,a.ghs_sn,a.j_jhrq as rq,a.j_yfje as yfje,a.j_sfje as sfje,a.ck_sn,"
        "(a.j_yfje-a.j_sfje-a.j_yhje) as wfje,a.j_yhje as yhje,'采购入库' as zflx,a.j_note as dnote,a.a_name,"
        "b.ghs_name,b.ghs_jm,'1' as dsort,a.j_checker,a.j_chkrq,c.ck_name,d.u_name from jxc_jhd a,jxc_ghsxx b,"
        "jxc_ckxx c,jxc_user d where a.ghs_sn=b.ghs_sn and a.j_status=1 and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn ");
    // The call gets the bind list by reference, so values it adds stand ahead of the dates, just
    // as its text stands ahead of the date conditions. Pushing the dates first would shift the
    // values to the wrong placeholders.
    sql += warehouseBinding(QStringLiteral("c"), binds);
    sql += QStringLiteral(" and a.j_jhrq>=? and a.j_jhrq<=? and ");
    binds << periodStartText(c.from) << periodEndText(c.to);
    const LikeParts like = supplierLike(QStringLiteral("b"), c.partnerText);
    sql += like.joined() + QStringLiteral(" order by a.j_jhrq desc,a.gl_djh desc");
    binds << like.binds;
    return {sql, binds};
}

// The criteria are ignored: once a document is chosen, its lines show whatever filter found it.
// The key is the djh alias that documentListSql gives gl_djh, so renaming it there would bind a
// null here and find no lines.
SqlText documentLinesSql(const QueryCriteria &, const QVariantMap &row)
{
    return {QStringLiteral("select *,gl_sl as sl,gl_zje as zje from jxc_goodslist where gl_djh=? order by id"),
            {row.value(QStringLiteral("djh"))}};
}

// Totals the lines per goods in the inner select, then joins the goods for their names. Two
// audited receipts of the same goods with quantities 3 and 5 give one row with sl 8. Goods without
// a matching receipt do not appear, and g_kc comes from the goods row, so the period does not
// limit it.
SqlText summarySql(const QueryCriteria &c)
{
    QVariantList binds;
    QString sql = QStringLiteral(
        "select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje from jxc_goods a,"
        "(select c.g_sn,sum(c.jh_sl) as sl,sum(c.jh_zje) as zje from jxc_jhsp c,jxc_jhd d,jxc_ghsxx e,jxc_ckxx f "
        "where c.gl_djh=d.gl_djh and d.j_status=1 and d.ck_sn=f.ck_sn and d.ghs_sn=e.ghs_sn ");
    sql += warehouseBinding(QStringLiteral("f"), binds);
    sql += QStringLiteral(" and d.j_jhrq>=? and d.j_jhrq<=? and ");
    binds << periodStartText(c.from) << periodEndText(c.to);
    const LikeParts like = supplierLike(QStringLiteral("e"), c.partnerText);
    sql += like.joined() + QStringLiteral(" group by c.g_sn) b where a.g_sn=b.g_sn order by a.g_sn");
    binds << like.binds;
    return {sql, binds};
}

// Finds the ledger rows behind one summary row, identified by its g_sn. The dates come last here,
// unlike in documentListSql, so the binds run: warehouse values, goods code, supplier patterns,
// period start, period end.
SqlText movementsSql(const QueryCriteria &c, const QVariantMap &row)
{
    QVariantList binds;
    // The parentheses around the two flags are needed: "and" binds tighter than "or", so without
    // them the conditions added below would restrict the ct rows alone and let through cj rows of
    // any goods and date.
    QString sql = QStringLiteral("select a.* from jxc_goodslist a,jxc_ghsxx b,jxc_ckxx c where a.ghs_sn=b.ghs_sn "
                                 "and a.ck_sn=c.ck_sn and (a.gl_flag='cj' or a.gl_flag='ct') ");
    sql += warehouseBinding(QStringLiteral("c"), binds);
    sql += QStringLiteral(" and a.g_sn=? and ");
    binds << row.value(QStringLiteral("g_sn"));
    const LikeParts like = supplierLike(QStringLiteral("b"), c.partnerText);
    sql += like.joined() + QStringLiteral(" and a.gl_kdrq>=? and a.gl_kdrq<=? order by a.id");
    binds << like.binds << periodStartText(c.from) << periodEndText(c.to);
    return {sql, binds};
}

// Lists single ledger lines of flag cj, where movementsSql also takes ct. The supplier and
// warehouse tables are joined for filtering; the result holds the fields of jxc_goodslist alone,
// so the columns of the detail view must exist there.
SqlText detailSql(const QueryCriteria &c)
{
    QVariantList binds;
    QString sql = QStringLiteral("select a.* from jxc_goodslist a,jxc_ghsxx b,jxc_ckxx c where a.gl_flag='cj' "
                                 "and a.ghs_sn=b.ghs_sn and a.ck_sn=c.ck_sn ");
    sql += warehouseBinding(QStringLiteral("c"), binds);
    sql += QStringLiteral("and a.gl_djh<>'' and ");
    const LikeParts like = supplierLike(QStringLiteral("b"), c.partnerText);
    sql += like.joined() + QStringLiteral(" and a.gl_kdrq>=? and a.gl_kdrq<=? order by a.id");
    binds << like.binds << periodStartText(c.from) << periodEndText(c.to);
    return {sql, binds};
}

// Works from the entry passed in and runs no query of its own, so a document can be printed from
// what the EntryPrint holds. The variable names set here have to agree with those the print layout
// uses.
void entryPrintVariables(report::Report &r, const EntryPrint &e)
{
    setCompanyVariables(r);
    setSupplierVariables(r, e, SupplierName::Shown);
    r.setVariable(QStringLiteral("ckName"), e.warehouseText);
    r.setVariable(QStringLiteral("jhDate"), e.date);
    r.setVariable(QStringLiteral("Note"), e.note);
    setSettledVariables(r, e);
    setAmountWords(r, e);
}

// The callbacks must not call cgjhWindow or cgjhKind while this function runs, because entering a
// static's initialisation again is undefined behaviour. Storing them for later use, as here, is
// fine.
DocWindowDef buildWindow()
{
    DocWindowDef w = baseWindow(QStringLiteral("TF_Cgjh"));
    // A reference into w.kinds: adding another kind while k is in use could move the elements and
    // leave it dangling.
    DocKind &k = w.kinds[0];
    // The window arrives as an argument and nothing is captured, so the descriptor, which lives as
    // long as the program, holds no pointer to a window that may be closed.
    k.runImport = [](DocWindow &window) { DocImportDialog::run(window, importKindOf(window.kind())); };
    k.changePending = [](DocWindow &window, qint64 id) { DateChangeDialog::run(window, id); };
    k.partner.addPartner = [](QWidget *parent) {
        masterdata::TF_Ghsgl_Add dialog(parent);
        masterdata::runDialog(&dialog);
    };
    k.partner.modifyPartner = modifyPartnerWith<masterdata::TF_Ghsgl_Modi>;
    k.unauditedSaveLog = QStringLiteral("增加未审核进货单");
    k.deleteLog = QStringLiteral("删除采购进货单：");
    k.saveConfirmUnaudited = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的采购单，"
                                            "可以在“待审核采\r\n\r\n购单”面板中，进行修改及审核操作！");
    k.saveConfirmAudited =
        QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“采购入库查询”中取消审核！");

    k.entryColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 160),
        column("gg_name", "规格型号", 90),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("dw_name", "单位", 50),
        column("jh_dj", "单价", 80, ColumnRole::Price),
        column("jh_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("jh_zje", "总金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("g_sccs", "生产厂商", 100),
        column("t_ph", "备注", 120, ColumnRole::Remark),
        column("t_scrq", "生产日期", 80, ColumnRole::Hidden),
        column("g_xlh", "序列号", 80, ColumnRole::Hidden),
    };
    // The fields come from cgjhPendingSql: the j_ fields from the header row, ghs_name, ck_name
    // and u_name from the joined tables, and wfje from its computed alias.
    k.pendingColumns = {
        column("gl_djh", "单据号", 110, ColumnRole::Text, ColumnFooter::Count),
        column("j_jhrq", "开单日期", 80),
        column("j_yfje", "应付金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("j_sfje", "实付金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("j_yhje", "优惠金额", 75, ColumnRole::Amount, ColumnFooter::Sum),
        column("wfje", "未付金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("ghs_name", "供货商", 130),
        column("ck_name", "仓库名称", 80),
        column("u_name", "经办人", 70),
        column("a_name", "操作员", 70),
        column("j_note", "备注", 120),
        column("id", "id", 40, ColumnRole::Hidden),
        column("ghs_sn", "供货商编号", 60, ColumnRole::Hidden),
        column("j_status", "状态", 40, ColumnRole::Hidden),
        column("j_checker", "审核人", 60, ColumnRole::Hidden),
        column("j_chkrq", "审核日期", 60, ColumnRole::Hidden),
        column("j_th", "退货", 40, ColumnRole::Hidden),
        column("j_jsfs", "结算方式", 40, ColumnRole::Hidden),
    };
    k.pendingLineColumns = {
        column("gl_djh", "单据号", 110, ColumnRole::Text, ColumnFooter::Count),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("gg_name", "规格型号", 90),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("dw_name", "单位", 50),
        column("jh_dj", "单价", 80, ColumnRole::Price),
        column("jh_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("jh_zje", "总金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 110, ColumnRole::Remark),
        column("a_name", "操作员", 70),
    };
    // The footer is split over two columns: the first carries the caption and the second the
    // count. Moving or removing one of them separates the caption from its figure. The field kc_sl
    // is an alias of g_kc in cgjhGoodsSql.
    k.goodsColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Label, "合计："),
        column("g_name", "商品名称", 150, ColumnRole::Text, ColumnFooter::CountValue),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("g_jj", "参考进价", 75, ColumnRole::Price),
        column("kc_sl", "库存数", 65, ColumnRole::Quantity),
        column("g_jm", "简码", 60, ColumnRole::Hidden),
        column("g_sptm", "条码", 60, ColumnRole::Hidden),
    };
    k.pickedColumns = purchasePickedColumns();
    // cgjhHistorySql returns at most ten lines, so the quantity footer sums those lines and not
    // the whole purchase history.
    k.historyColumns = {
        column("j_jhrq", "供货日期", 85),
        column("gl_djh", "单据号", 110),
        column("jh_dj", "采购单价", 80, ColumnRole::Price),
        column("jh_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("jh_zje", "总金额", 90, ColumnRole::Price),
    };

    // The three names refer to a local copy of what standardQueryViews returns. What is set on
    // them below reaches the window through the assignment to k.views, so it has to be done before
    // that line.
    auto [djb, hzb, mxb] = standardQueryViews(QStringLiteral("cgjh"), {"cxGrid1View", "cxGrid11View", "Label6"},
                                              {"cxGrid21View", "cxGrid22View", "gname"}, "cxGrid35View", "djh");
    djb.upperColumns = {
        column("ghs_name", "供货商名称", 130, ColumnRole::Text, ColumnFooter::Count),
        column("rq", "日期", 80),
        column("djh", "单据号", 110),
        column("yfje", "应付金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("sfje", "实付金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("wfje", "欠款金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("yhje", "优惠金额", 75, ColumnRole::Amount, ColumnFooter::Sum),
        column("ck_name", "仓库名称", 80),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("dnote", "备注", 110),
        column("j_checker", "审核人", 65),
        column("j_chkrq", "审核日期", 80),
        column("ghs_sn", "供货商编号", 60, ColumnRole::Hidden),
        column("zflx", "单据类型", 60, ColumnRole::Hidden),
        column("dsort", "排序", 40, ColumnRole::Hidden),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    djb.lowerColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 150),
        column("dw_name", "单位", 50),
        column("gl_dj", "单价", 80, ColumnRole::Price),
        column("sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("gg_name", "产品规格", 90),
        column("t_ph", "备注", 110, ColumnRole::Remark),
        column("a_name", "操作员", 70),
    };
    djb.titleVariable = QStringLiteral("bTitle");
    djb.titleText = QStringLiteral("供货商采购业务单据表");
    djb.upperSql = documentListSql;
    djb.lowerSql = documentLinesSql;
    // Joins number and supplier of the selected row with a space. A field absent from the row
    // reads as an empty string in Qt, so the label gets shorter and nothing fails.
    djb.lowerLabel = [](const QVariantMap &row) {
        return row.value(QStringLiteral("djh")).toString() + QLatin1Char(' ')
            + row.value(QStringLiteral("ghs_name")).toString();
    };

    // g_sn and g_name do more than display: movementsSql binds the first to find the lower rows,
    // and lowerLabel shows the second.
    hzb.upperColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Label, "记录数："),
        column("g_name", "商品名称", 150, ColumnRole::Text, ColumnFooter::CountValue),
        column("dw_name", "单位", 50),
        column("sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("g_kc", "库存数量", 70, ColumnRole::Quantity),
        column("gg_name", "规格型号", 90),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("g_bz", "备注", 110),
        column("g_sccs", "生产厂商", 90, ColumnRole::Hidden),
    };
    // movementsSql selects a.* alone, so names such as ghs_name and ck_name are read from the
    // ledger row itself and not from the supplier and warehouse tables it joins.
    hzb.lowerColumns = {
        column("ghs_name", "供货商名称", 130, ColumnRole::Text, ColumnFooter::Count),
        column("gl_kdrq", "开单日期", 80),
        column("gl_djh", "单据号", 110),
        column("gl_dj", "单价", 80, ColumnRole::Price),
        column("gl_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("gl_zje", "总金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 90),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("ck_name", "仓库名称", 80),
        column("u_name", "经办人", 65),
        column("gl_checker", "审核人", 65),
        column("gl_chkrq", "审核日期", 80),
        column("t_ph", "备注", 110, ColumnRole::Remark),
    };
    hzb.upperSql = summarySql;
    hzb.lowerSql = movementsSql;
    hzb.lowerLabel = [](const QVariantMap &row) { return row.value(QStringLiteral("g_name")).toString(); };

    mxb.upperColumns = {
        column("gl_kdrq", "开单日期", 80, ColumnRole::Text, ColumnFooter::Label, "记录数："),
        column("gl_djh", "单据号", 110, ColumnRole::Text, ColumnFooter::CountValue),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("gl_dj", "单价", 80, ColumnRole::Price),
        column("gl_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("gl_zje", "总金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 90),
        column("ghs_name", "供货商名称", 130),
        column("ck_name", "仓库名称", 80),
        column("u_name", "经办人", 65),
        column("gl_checker", "审核人", 65),
        column("gl_chkrq", "审核日期", 80),
        column("t_ph", "备注", 110, ColumnRole::Remark),
    };
    // This view gets an upper query and no lower one, since each of its rows is already a single
    // line.
    mxb.upperSql = detailSql;
    // Copies the finished views into the kind; a change made to djb, hzb or mxb after this would
    // be lost.
    k.views = {djb, hzb, mxb};

    k.wholeReturnReady = true;
    k.defaultPrice = purchaseDefaultPrice;
    k.insertHeader = cgjhInsertHeader;
    k.pendingSql = cgjhPendingSql;
    k.retotalPending = cgjhRetotal;
    // Audits without a TradeAuditInput, so no paid amount, settlement or note is passed. The audit
    // dialog takes the other path, saveCheckedValue, which supplies them. The lambda fits the
    // one-argument callback to a function that can take two.
    k.audit = [](qint64 id) { return auditCgjh(id); };
    k.cancel = [](const QString &number) { return cancelAuditCgjh(number); };
    k.goodsListSql = cgjhGoodsSql;
    k.historySql = cgjhHistorySql;
    k.entryPrintVariables = entryPrintVariables;
    return w;
}

} // namespace

// The local static is built on the first call and kept until the program ends, so references to
// it, and to the kind inside it, may be held freely.
const DocWindowDef &cgjhWindow()
{
    static const DocWindowDef w = buildWindow();
    return w;
}

const DocKind &cgjhKind() { return cgjhWindow().kinds.first(); }

namespace {

// One table and column map for both the header insert and the retotal, so the two cannot drift
// apart. The strings are positional: swapping two of them still compiles but sends values to the
// wrong column or table.
const SettledTables &cgjhTables()
{
    static const SettledTables t{QStringLiteral("jxc_jhd"), QStringLiteral("jxc_jhsp"), QStringLiteral("j_"),
                                 QStringLiteral("j_jhrq"),  QStringLiteral("ghs_sn"),   QStringLiteral("jh_zje"),
                                 QStringLiteral("cs_cgje"), adjustCgjhToPaid};
    return t;
}

} // namespace

void cgjhInsertHeader(EntryHeader &h) { insertSettledHeader(cgjhTables(), h, h.date); }

// Lists receipts still waiting for audit (j_status=0), with no date limit, so old ones stay
// visible. The partner text and the key are separate searches and both must hold: the first looks
// at the supplier, the second at the document number, warehouse and note. Both are trimmed, so "
// A01 " searches as "A01".
SqlText cgjhPendingSql(const PendingCriteria &criteria)
{
    const QString name = criteria.partnerText.trimmed();
    const QString key = criteria.key.trimmed();
    QVariantList binds;
    QString sql = QStringLiteral(
        "select a.*,a.j_yfje-a.j_sfje-a.j_yhje as wfje,b.ghs_name,c.ck_name,d.u_name from jxc_jhd a,jxc_ghsxx b,"
        "jxc_ckxx c,jxc_user d where a.ghs_sn=b.ghs_sn and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and a.j_status=0 ");
    sql += warehouseBinding(QStringLiteral("c"), binds);
    LikeParts n;
    // The storage form is given field by field, because the search text must be turned into the
    // form in which that field was stored before the two can match.
    n.add(QStringLiteral("b.ghs_name"), name, StoredAs::SqlSafeValue);
    n.add(QStringLiteral("b.ghs_jm"), name, StoredAs::Plain);
    n.add(QStringLiteral("b.ghs_sn"), name, StoredAs::Plain);
    sql += QStringLiteral("and ") + n.joined();
    binds << n.binds;
    LikeParts k;
    k.add(QStringLiteral("a.gl_djh"), key, StoredAs::Plain);
    k.add(QStringLiteral("c.ck_name"), key, StoredAs::SqlSafeValue);
    k.add(QStringLiteral("c.ck_sn"), key, StoredAs::Plain);
    // saveCheckedValue stores the note through makeSqlSafe, so it is searched in that form; a
    // plain search could miss notes whose text the conversion changed.
    k.add(QStringLiteral("a.j_note"), key, StoredAs::SqlSafeValue);
    // The id breaks ties, so rows with the same document number keep a fixed order.
    sql += QStringLiteral(" and ") + k.joined() + QStringLiteral(" order by a.gl_djh,a.id");
    binds << k.binds;
    return {sql, binds};
}

void cgjhRetotal(qint64 headerId) { retotalSettled(cgjhTables(), headerId); }

// With supplierOnly off the supplier is ignored and the shared goods query serves. With it on, the
// goods are those found on the supplier's audited receipts, so a supplier with no audited receipt
// gives an empty list. The distinct is needed because the join yields a row per receipt line:
// goods bought three times would be listed three times.
SqlText cgjhGoodsSql(bool supplierOnly, const QString &supplier, const QString &classCode)
{
    if (!supplierOnly)
        return allGoodsSql(classCode);
    QString sql = QStringLiteral("select distinct a.*,a.g_kc as kc_sl from jxc_goods a,jxc_jhsp c,jxc_jhd d where "
                                 "a.g_jy=0 and a.g_sn<>? and a.g_sn=c.g_sn and c.gl_djh=d.gl_djh and d.j_status=1 and "
                                 "d.ghs_sn=?");
    // The binds follow the text: the pseudo goods code to leave out, the supplier, then the class
    // if one is given.
    QVariantList binds{kPseudoGoods, supplier};
    // An empty class code means no class limit, so neither the condition nor its bind is added;
    // adding just one of them would leave placeholders and values unequal in number.
    if (!classCode.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=?");
        binds << classCode;
    }
    return {sql + QStringLiteral(" order by a.g_cgpl desc"), binds};
}

// Returns the last ten purchase lines of the goods, newest first by line id and not by document
// date, so a backdated receipt entered today comes on top. The status is not tested, so lines of
// pending receipts count too.
SqlText cgjhHistorySql(const QString &goods, const QString &supplier)
{
    QString sql = QStringLiteral("select b.j_jhrq,a.* from jxc_jhsp a,jxc_jhd b where a.gl_djh=b.gl_djh and a.g_sn=?");
    QVariantList binds{goods};
    // With the option on, the history is narrowed to this supplier; with it off, the argument has
    // no effect and the lines of other suppliers show as well.
    if (ctx().isOn(QStringLiteral("cs_employ"))) {
        sql += QStringLiteral(" and b.ghs_sn=?");
        binds << supplier;
    }
    return {sql + QStringLiteral(" order by a.id desc limit 10"), binds};
}

// Maps the header's fields for the shared reader. The sign is left at its default of 1 because
// receipts keep their amounts unnegated, and ghs_sn has to be the key's name in both the header
// and the supplier table.
AuditCheckValues readCgjhCheck(qint64 headerId)
{
    static const AuditCheckSource source{QStringLiteral("jxc_jhd"),  QStringLiteral("j_status"),
                                         QStringLiteral("j_jhrq"),   QStringLiteral("j_note"),
                                         QStringLiteral("j_yfje"),   QStringLiteral("j_sfje"),
                                         QStringLiteral("j_jsfs"),   QStringLiteral("jxc_ghsxx"),
                                         QStringLiteral("ghs_sn"),   QStringLiteral("ghs_name")};
    return readAuditCheck(source, headerId);
}

// The audit callback of the dialog: carries the values the user confirmed into auditCgjh and
// returns its result unchanged, so the dialog sees a refusal as the posting reports it.
AuditResult saveCheckedValue(qint64 headerId, double paid, int settlement, const QString &note)
{
    TradeAuditInput in;
    in.paid = paid;
    in.settlement = settlement;
    // The order matters. Trimming comes first, so a note of 3 leading spaces and 100 characters
    // keeps all 100; cutting first would lose the last 3. Converting comes last, so the limit
    // counts the text as typed and not its stored form.
    in.note = makeSqlSafe(note.trimmed().left(100));
    return auditCgjh(headerId, in);
}

} // namespace jxc::trade
