/*
 * Describes the customer return to the document frame: captions, columns, statements and the
 * functions the frame calls while a return is entered, listed, audited, cancelled and printed.
 * buildWindow starts from the base shared by returns, overrides what differs and plugs in the
 * functions defined around it; xsthWindow builds this once and xsthKind refers into it. Pricing,
 * line completion and history lean on the sale's functions, and header, pending list and totals on
 * the common return code, told apart by xsthTables. Header amounts are stored negative and turned
 * positive for the query list, so a change of sign must be made on both sides.
 */
#include "trade/xsthkind.h"

#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/formats.h"
#include "core/books/ledger.h"
#include "core/base/lookups.h"
#include "core/books/partnerledger.h"
#include "core/books/posting.h"
#include "core/base/textsafety.h"
#include "docframe/datechangedialog.h"
#include "docframe/docentry.h"
#include "docframe/docquery.h"
#include "docframe/docsql.h"
#include "docframe/docwindow.h"
#include "docframe/standardviews.h"
#include "masterdata/partners/khgl.h"
#include "masterdata/mdcommon.h"
#include "report/reportmodel.h"
#include "trade/returnsql.h"
#include "trade/spxskind.h"
#include "trade/tradekindkit.h"
#include "ui/datepresets.h"

#include <QSqlQuery>

namespace jxc::trade {

using namespace docframe;

namespace {

// The query key: number, customer name or search code.
LikeParts keyLike(const QString &numberColumn, const QString &customerAlias, const QString &key)
{
    // Each column is given how its text is stored, since the key has to be brought into the same
    // form before matching: the customer name is kept as an SqlSafeValue, the number and the
    // search code plain.
    LikeParts p;
    p.add(numberColumn, key, StoredAs::Plain);
    p.add(customerAlias + QStringLiteral(".kh_name"), key, StoredAs::SqlSafeValue);
    p.add(customerAlias + QStringLiteral(".kh_jm"), key, StoredAs::Plain);
    return p;
}

// Audited returns; amounts shown as the customer sees them (positive).
SqlText documentListSql(const QueryCriteria &c)
{
    QVariantList binds;
    // The stored amounts are negative: th_yfje -100 with th_sfje -60 shows as 100 due, 60 paid and
    // a wfje of 100-60=40. Rounding to six places removes floating-point remainders. As the tables
    // are joined by plain equality, a return whose customer, warehouse or user record is missing
    // does not appear.
    QString sql = QStringLiteral(
        "select a.*,round((-1*a.th_yfje)-(-1*a.th_sfje),6) as wfje,-1*a.th_yfje as yfje,-1*a.th_sfje as sfje,b.kh_name,"
        "b.kh_jm,'销售退货' as gtype,0 as yhje,c.ck_name,d.u_name from jxc_xsthd a,jxc_khxx b,jxc_ckxx c,jxc_user d "
        "where a.kh_sn=b.kh_sn and a.th_status=1 and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn ");
    // Appends to the statement and to the binds at once, so it has to be called where its text
    // belongs, before the key and the dates.
    sql += warehouseBinding(QStringLiteral("c"), binds);
    const LikeParts like = keyLike(QStringLiteral("a.gl_djh"), QStringLiteral("b"), c.partnerText.trimmed());
    sql += QStringLiteral(" and ") + like.joined() + QStringLiteral(" and a.th_xsrq>=? and a.th_xsrq<=? order by a.gl_djh desc");
    // The order follows the text: the warehouse values are in already, then the key's patterns,
    // then the two ends of the period.
    binds << like.binds << periodStartText(c.from) << periodEndText(c.to);
    return {sql, binds};
}

SqlText documentLinesSql(const QueryCriteria &, const QVariantMap &row)
{
    // The criteria are not needed: the chosen row alone identifies the document.
    return returnDocumentLinesSql(QStringLiteral("jxc_xsthsp"), row);
}

SqlText summarySql(const QueryCriteria &c)
{
    QVariantList binds;
    // The inner select sums the audited lines by goods code, and the outer one adds the goods
    // record. Goods without a matching line in the period therefore drop out instead of showing
    // zero. g_kc comes from the goods record and follows neither the period nor the warehouse.
    QString sql = QStringLiteral(
        "select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje from jxc_goods a,"
        "(select c.g_sn,sum(c.th_sl) as sl,sum(c.th_zje) as zje from jxc_xsthsp c,jxc_xsthd d,jxc_khxx e,jxc_ckxx f "
        "where c.gl_djh=d.gl_djh and d.kh_sn=e.kh_sn and d.th_status=1 and d.ck_sn=f.ck_sn ");
    sql += warehouseBinding(QStringLiteral("f"), binds);
    const LikeParts like = keyLike(QStringLiteral("d.gl_djh"), QStringLiteral("e"), c.partnerText.trimmed());
    sql += QStringLiteral(" and d.th_xsrq>=? and d.th_xsrq<=? and ") + like.joined()
        + QStringLiteral(" group by c.g_sn) b where a.g_sn=b.g_sn order by a.id");
    // Here the dates stand before the key in the text, the other way round from documentListSql;
    // copying the binds line from there would match dates against names.
    binds << periodStartText(c.from) << periodEndText(c.to) << like.binds;
    return {sql, binds};
}

SqlText movementSql(const QueryCriteria &c, const QString &goods)
{
    // Serves two views: the summary passes the goods code of the chosen row, the detail view
    // passes an empty one.
    return returnMovementSql(QStringLiteral("xt"), c.partnerText.trimmed(), c, goods);
}

// The unsaved return's print: the window's values, the customer's record
// and his balance before and after this return.
void entryPrintVariables(report::Report &r, const EntryPrint &e)
{
    setCompanyVariables(r);
    setCustomerVariables(r, e);
    r.setVariable(QStringLiteral("jhDate"), e.date);
    r.setVariable(QStringLiteral("Note"), e.note);
    r.setVariable(QStringLiteral("ckName"), e.warehouseText);
    r.setVariable(QStringLiteral("uName"), e.handlerText);
    r.setVariable(QStringLiteral("yf"), getCapitalAmount(numberText(e.payable)));
    r.setVariable(QStringLiteral("sf"), getCapitalAmount(QString::number(e.paid, 'f', 2)));
    // The balance is read from the books, which do not hold this unsaved return yet; printed after
    // saving, the same sum would count it twice.
    const double before = textNumber(getCurrentLjje(e.partnerCode, QStringLiteral("kh")));
    r.setVariable(QStringLiteral("khqk"), numberText(before));
    // A return lowers what the customer owes, and money paid out to him raises it again: a balance
    // of 500, a return of 120 and 50 paid out give 500-120+50=430.
    r.setVariable(QStringLiteral("ljqkje"), numberText(roundToDecimals(before - e.payable + e.paid, 6)));
}

DocWindowDef buildWindow()
{
    // The base comes first, since the lines below overwrite and extend what it set.
    DocWindowDef w = returnWindowBase(QStringLiteral("TF_Xsth"));
    w.dateCaption = QStringLiteral("收货日期：");
    w.warehouseCaption = QStringLiteral("收货仓库：");
    w.filterGridName = QStringLiteral("cxGridKh2View");
    // A reference into the list, so nothing may be added to w.kinds while k is in use: a
    // reallocation would leave it dangling.
    DocKind &k = w.kinds[0];
    k.changePending = [](DocWindow &window, qint64 id) { DateChangeDialog::run(window, id); };
    k.partner.modifyPartner = modifyPartnerWith<masterdata::TF_Khgl_Modi>;
    // The same parameter name stands in xsthTables; change both together, or the entry tab and the
    // stored totals would follow different settings.
    k.moneyColumns.paidFollowsParam = QStringLiteral("cs_xsje");
    k.unauditedSaveLog = QStringLiteral("增加未审核顾客退货单");
    k.deleteLog = QStringLiteral("删除顾客退货单：");

    EntryTabDef &et = k.entryTab;
    // The return's own words on the pending and query tabs; the query key
    // finds the customer or the number.
    ListTabsDef &lt = k.listTabs;
    lt.pendingKeyCaption = QStringLiteral("客户/单据号：");
    lt.pendingOneCaption = true;
    lt.queryPartnerCaption = QStringLiteral("客户/单据号：");
    // F2 adds goods from every tab; F9 only modifies a customer of the drop
    // panel (there is no new-goods button).
    et.keys = {
        {-1, Qt::Key_F2, [](DocWindow &d) {
             // With the customer drop panel open, F2 does nothing, so the goods browser does not
             // come up over an unfinished choice of customer.
             if (!d.partnerPanelShown())
                 d.btnAddOldClick();
         }},
        {-1, Qt::Key_F9, [](DocWindow &d) {
             // The reverse of F2: acts only while the panel is open.
             if (d.partnerPanelShown())
                 d.btnGhsModiClick();
         }},
    };

    // The two hidden columns belong to the return line: xsthCompleteLine fills them, although the
    // user does not see them.
    k.entryColumns = returnEntryColumns({
        column("th_dzl", "折扣", 40, ColumnRole::Hidden),
        column("th_zhje", "折后金额", 60, ColumnRole::Hidden),
    });
    // The column names must be fields that xsthPendingSql delivers. The hidden ones carry the
    // row's id, status and codes along with the visible texts.
    k.pendingColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("th_xsrq", "开单日期", 85),
        column("th_yfje", "应付金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("th_sfje", "实付金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("wfje", "未付金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("kh_name", "客户名称", 140),
        column("ck_name", "仓库名称", 85),
        column("u_name", "经办人", 70),
        column("a_name", "操作员", 70),
        column("th_note", "备注", 130),
        column("id", "id", 40, ColumnRole::Hidden),
        column("th_status", "状态", 40, ColumnRole::Hidden),
        column("kh_sn", "客户编号", 60, ColumnRole::Hidden),
        column("ck_sn", "仓库编号", 60, ColumnRole::Hidden),
        column("th_jsfs", "结算方式", 40, ColumnRole::Hidden),
    };
    k.pendingLineColumns = returnLineColumns();
    k.goodsColumns = saleGoodsColumns({
        column("g_jm", "简码", 60, ColumnRole::Hidden),
        column("g_sptm", "条码", 60, ColumnRole::Hidden),
    });
    k.pickedColumns = {
        column("g_name", "商品名称", 110, ColumnRole::Text, ColumnFooter::Count),
        column("dw_name", "单位", 40),
        column("ts_dj", "价格", 65, ColumnRole::Price),
        column("ts_sl", "数量", 55, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ts_zje", "总金额", 75, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 70, ColumnRole::Remark),
    };
    // The sale's columns, to go with the sale's statement that xsthHistorySql passes on.
    k.historyColumns = saleHistoryColumns();

    // The three views are separate values, filled in below and copied into k.views near the end; a
    // setting made after that copy would have no effect.
    auto [djb, hzb, mxb] = standardQueryViews(QStringLiteral("xsth"), {"cxGrid2View", "cxGrid3View", "gname"},
                                              {"cxGrid4View", "cxGrid1View", "gname2"}, "cxGrid5View");
    djb.keyCaption = QStringLiteral("客户/单据号：");
    // The footer is split over two columns: the first shows the caption, the second the count. The
    // visible yfje and sfje are the positive values from documentListSql, while the hidden th_yfje
    // and th_sfje keep the stored sign. yhje is a constant 0 in that statement.
    djb.upperColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Label, "记录数："),
        column("th_xsrq", "开单日期", 85, ColumnRole::Text, ColumnFooter::CountValue),
        column("kh_name", "客户名称", 140),
        column("yfje", "应付金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("sfje", "实付金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("wfje", "欠款金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("yhje", "优惠金额", 70, ColumnRole::Amount, ColumnFooter::Sum),
        column("ck_name", "仓库名称", 85),
        column("u_name", "经办人", 70),
        column("th_note", "备注", 120),
        column("th_checker", "审核人", 70),
        column("th_chkrq", "审核日期", 85),
        column("gtype", "单据类型", 60, ColumnRole::Hidden),
        column("th_yfje", "应付", 60, ColumnRole::Hidden),
        column("th_sfje", "实付", 60, ColumnRole::Hidden),
        column("kh_sn", "客户编号", 60, ColumnRole::Hidden),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    // Fields of the lines of the chosen document, as documentLinesSql reads them from jxc_xsthsp.
    djb.lowerColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 160),
        column("dw_name", "单位", 50),
        column("th_dj", "单价", 85, ColumnRole::Price),
        column("th_sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("th_zje", "总金额", 95, ColumnRole::Amount, ColumnFooter::Sum),
        column("gg_name", "规格型号", 95),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("t_ph", "备注", 110, ColumnRole::Remark),
        column("a_name", "操作员", 70),
    };
    djb.upperSql = documentListSql;
    djb.lowerSql = documentLinesSql;
    // Heads the lower list with the number and the customer of the chosen row, both taken from the
    // upper statement's fields.
    djb.lowerLabel = [](const QVariantMap &row) {
        return row.value(QStringLiteral("gl_djh")).toString() + QStringLiteral("  ")
            + row.value(QStringLiteral("kh_name")).toString();
    };

    // The field names are those of the movement statement, so the customer stands in ghs_name and
    // the date in gl_kdrq. Goods code and name are absent because this list shows one product,
    // named in the label above it.
    const ColumnDefs movementColumns = {
        column("ghs_name", "客户名称", 140, ColumnRole::Text, ColumnFooter::Count),
        column("gl_kdrq", "开单日期", 85),
        column("gl_djh", "单据号", 115),
        column("gl_dj", "单价", 85, ColumnRole::Price),
        column("sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 95, ColumnRole::Amount, ColumnFooter::Sum),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 95),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("ck_name", "仓库名称", 85),
        column("u_name", "经办人", 70),
        column("gl_checker", "审核人", 70),
        column("gl_chkrq", "审核日期", 85),
        column("t_ph", "备注", 110, ColumnRole::Remark),
    };
    hzb.keyCaption = djb.keyCaption;
    // g_kc has no total: it is the present stock of the goods record and not a figure of the
    // period, unlike sl and zje.
    hzb.upperColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Label, "记录数："),
        column("g_name", "商品名称", 160, ColumnRole::Text, ColumnFooter::CountValue),
        column("dw_name", "单位", 50),
        column("sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 95, ColumnRole::Amount, ColumnFooter::Sum),
        column("g_kc", "库存数量", 75, ColumnRole::Quantity),
        column("gg_name", "规格型号", 95),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("g_bz", "备注", 110),
        column("g_sccs", "生产厂商", 60, ColumnRole::Hidden),
    };
    hzb.lowerColumns = movementColumns;
    hzb.upperSql = summarySql;
    hzb.lowerSql = [](const QueryCriteria &c, const QVariantMap &row) {
        // The criteria go along with the goods code, so the lower list covers the same period and
        // key as the sum above it.
        return movementSql(c, row.value(QStringLiteral("g_sn")).toString());
    };
    hzb.lowerLabel = [](const QVariantMap &row) {
        return QStringLiteral("商品退货明细：") + row.value(QStringLiteral("g_name")).toString();
    };

    mxb.keyCaption = djb.keyCaption;
    // Unlike movementColumns, this list mixes products and therefore shows goods code and name in
    // every row.
    mxb.upperColumns = {
        column("gl_kdrq", "销售日期", 85, ColumnRole::Text, ColumnFooter::Label, "记录数："),
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::CountValue),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("dw_name", "单位", 50),
        column("gl_dj", "单价", 85, ColumnRole::Price),
        column("sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 95, ColumnRole::Amount, ColumnFooter::Sum),
        column("gg_name", "规格型号", 95),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("ghs_name", "客户名称", 140),
        column("ck_name", "仓库名称", 85),
        column("u_name", "经办人", 70),
        column("gl_checker", "审核人", 70),
        column("gl_chkrq", "审核日期", 85),
        column("t_ph", "备注", 110, ColumnRole::Remark),
    };
    // The empty goods code leaves the list open to more than one product.
    mxb.upperSql = [](const QueryCriteria &c) { return movementSql(c, QString()); };
    // Has to come after the last change to the views. The order is documents, summary, details.
    k.views = {djb, hzb, mxb};

    // The sale's price function is used unchanged, while the line goes through the return's own
    // completion.
    k.priceInContext = spxsPrice;
    k.completeLine = xsthCompleteLine;
    // A line rewritten by the line dialog keeps th_zhje = th_zje.
    k.afterLineWrite = [](qint64 lineId) {
        // The update runs by line id after the dialog has written the row. coalesce puts 1 only
        // where th_dzl is null; a rate copied over from a sale stays.
        db::execSql(QStringLiteral("update jxc_xsthsp set th_zhje=th_zje,th_dzl=coalesce(th_dzl,1) where id=?"), {lineId});
    };
    k.insertHeader = xsthInsertHeader;
    k.pendingSql = xsthPendingSql;
    k.retotalPending = xsthRetotal;
    // The lambda is needed because auditXsth takes a second argument with the audit input; the
    // frame's direct audit passes the id alone. saveXsthChecked calls the same function with
    // refund and note.
    k.audit = [](qint64 id) { return auditXsth(id); };
    k.cancel = [](const QString &number) { return cancelAuditXsth(number); };
    k.goodsListInContext = xsthGoodsSql;
    k.historySql = xsthHistorySql;
    k.activation = xsthActivation;
    k.entryPrintVariables = entryPrintVariables;
    // Opens the picker under the tag that the line dialog registers, which is how the chosen price
    // gets back into that dialog.
    k.pricePicker = xsthPickPrice;
    return w;
}

} // namespace

const DocWindowDef &xsthWindow()
{
    // Built on the first call and kept until the program ends, so references to it and to its kind
    // stay valid in the windows and dialogs that hold them.
    static const DocWindowDef w = buildWindow();
    return w;
}

// Refers into the shared definition and copies nothing; relies on the base having supplied at
// least one kind.
const DocKind &xsthKind() { return xsthWindow().kinds.first(); }

void xsthCompleteLine(const LineContext &c, LineRow &row)
{
    // The sale's completion comes first, and the values below then replace its discount. In the
    // other order the sale's discount would remain on the return.
    spxsCompleteLine(c, row);
    row.discount = 1;
    row.flags.insert(QStringLiteral("th_dzl"), 1);
    // With a rate of 1 the discounted amount equals the plain one: a line of 60 keeps 60 in both
    // fields. The line dialog's update keeps the same equality.
    row.flags.insert(QStringLiteral("th_zhje"), row.amount);
}

namespace {

const ReturnTables &xsthTables()
{
    // Tells the common return code which tables, columns, parameter and search condition belong to
    // customers. Inserting the header, the pending list and the retotalling share it, so the three
    // cannot drift apart. The values are positional.
    static const ReturnTables t{QStringLiteral("jxc_xsthd"), QStringLiteral("jxc_xsthsp"), QStringLiteral("th_xsrq"),
                                QStringLiteral("kh_sn"),     QStringLiteral("jxc_khxx"),   QStringLiteral("kh_name"),
                                QStringLiteral("cs_xsje"),   customerLike};
    return t;
}

} // namespace

void xsthInsertHeader(EntryHeader &h) { insertReturnHeader(xsthTables(), h); }

SqlText xsthPendingSql(const PendingCriteria &criteria) { return returnPendingSql(xsthTables(), criteria); }

void xsthRetotal(qint64 headerId) { retotalReturn(xsthTables(), headerId); }

SqlText xsthGoodsSql(const GoodsListContext &c)
{
    QVariantList binds;
    QString sql;
    // With cs_xt in force, the browser offers only goods that this customer bought in an audited
    // sale from this warehouse, with that warehouse's stock. Otherwise it offers the goods list at
    // large, with the stock of the goods record. Both branches leave out kPseudoGoods and rows
    // whose g_jy is not 0.
    if (ctx().isNotOff(QStringLiteral("cs_xt"))) {
        sql = QStringLiteral("select a.*,d.kc_sl from jxc_goods a,jxc_kcsp d where a.g_sn=d.g_sn and d.ck_sn=? and "
                             "a.g_jy=0 and a.g_sn<>? and a.g_sn in (select x.g_sn from jxc_lsxssp x,jxc_lsxsd y where "
                             "x.gl_djh=y.gl_djh and y.ls_status=1 and y.ck_sn=? and y.kh_sn=?)");
        // The warehouse is bound twice, once for the stock row and once for the sale, with the
        // pseudo goods code between them as in the text.
        binds << c.warehouse << kPseudoGoods << c.warehouse << c.partner;
    } else {
        // The alias gives the stock the same field name as in the other branch, so one set of
        // columns serves both.
        sql = QStringLiteral("select a.*,a.g_kc as kc_sl from jxc_goods a where a.g_jy=0 and a.g_sn<>?");
        binds << kPseudoGoods;
    }
    // Both branches end inside their where clause, so the condition and its bind can simply be
    // added at the end.
    if (!c.classCode.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=?");
        binds << c.classCode;
    }
    return {sql + QStringLiteral(" order by a.g_xspl desc"), binds};
}

SqlText xsthHistorySql(const QString &goods, const QString &customer) { return spxsHistorySql(goods, customer); }

void xsthActivation(EntryState &state)
{
    // Names the sale's tables and columns for copying a whole sale into a return. The insert has
    // three placeholders: the return's number, the operator's name and the number of the sale to
    // read. th_zje and th_zhje are both filled from ls_zje, so they start out equal; rate and cost
    // columns come from the sale line, and the order by id keeps the sale's line order.
    static const ReturnCopySource source{
        QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"),
        QStringLiteral("kh_name"), QStringLiteral("ls_note"), QStringLiteral("ls_yfje"), QStringLiteral("ls_sfje"),
        QStringLiteral("insert into jxc_xsthsp (gl_djh,th_dj,th_sl,th_zje,th_dzl,th_zhje,g_sn,a_name,g_xlh,t_ph,th_cbj,"
                       "th_zcb) select ?,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zje,g_sn,?,g_xlh,t_ph,ls_cbj,ls_zcb from jxc_lsxssp "
                       "where gl_djh=? order by id"),
        true};
    copyWholeDocument(xsthKind(), source, state);
}

AuditCheckValues readXsthCheck(qint64 headerId)
{
    // The positional list names the return's header columns and the customer table. The empty
    // string stands where this document has no column to offer. The result serves the count guard
    // in TF_Xsth as well as the audit dialog.
    static const AuditCheckSource source{QStringLiteral("jxc_xsthd"), QStringLiteral("th_status"),
                                         QStringLiteral("th_xsrq"),   QStringLiteral("th_note"),
                                         QStringLiteral("th_yfje"),   QStringLiteral("th_sfje"),
                                         QString(),                   QStringLiteral("jxc_khxx"),
                                         QStringLiteral("kh_sn"),     QStringLiteral("kh_name"),
                                         -1};
    return readAuditCheck(source, headerId);
}

AuditResult saveXsthChecked(qint64 headerId, double refund, const QString &note)
{
    // Packs the operator's refund and note into the audit input and passes the result on
    // unchanged, so the caller has to look at it to learn whether the audit went through.
    return auditXsth(headerId, returnAuditInput(refund, note));
}

} // namespace jxc::trade
