/*
 * Describes the sale to the document frame and supplies the functions that description points to:
 * queries, pricing, stock checks, printing, audit and cancel. spxsWindow() builds the description
 * once, and the gift kind is a copy of the sale kind with its own prices, goods list and pick
 * rules. A line passes the pick filter, gets price and cost, and goes through lineCheck; at the
 * save spxsBeforeSave asks the operator, saveRecheck tests the stock again, and the answers travel
 * to the audit so that it need not ask twice. The kit issue and the suspended sale replace, store
 * or bring back the operator's unsaved lines within transactions.
 */
#include "trade/spxskind.h"

#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/books/duplicates.h"
#include "core/base/formats.h"
#include "core/books/ledger.h"
#include "core/base/lookups.h"
#include "core/books/partnerledger.h"
#include "core/books/posting.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "docframe/datechangedialog.h"
#include "docframe/docentry.h"
#include "docframe/docimportdialog.h"
#include "docframe/docquery.h"
#include "docframe/docsql.h"
#include "docframe/docwindow.h"
#include "docframe/goodspicker.h"
#include "docframe/lineeditor.h"
#include "docframe/standardviews.h"
#include "masterdata/partners/khgl.h"
#include "masterdata/mdcommon.h"
#include "report/reportmodel.h"
#include "trade/scanpaybook.h"
#include "trade/tradekindkit.h"
#include "ui/datepresets.h"
#include "ui/windowopener.h"

#include <QDateTime>
#include <QSqlQuery>
#include <cmath>

namespace jxc::trade {

using namespace docframe;

namespace {

// Works on its own copy of the column and returns it, so the call can wrap column() inside a list.
// It ties the column's visibility to a parameter; the discount columns use it with cs_jhzk.
ColumnDef withParam(ColumnDef c, const char *param)
{
    c.visibleParam = QString::fromLatin1(param);
    return c;
}

// Holds the function that opens the payment. It stays empty until setSpxsPayment fills it, and
// runPayment then reports the function as not available.
std::function<void(DocWindow &)> &paymentHook()
{
    static std::function<void(DocWindow &)> hook;
    return hook;
}

const QString kSaleShortWarehouse = QStringLiteral("当前仓库中商品‘");

// One shortage, two endings: with question set the text asks whether to go on into negative stock,
// without it the text states the refusal. The caller must pick the prompt that matches.
QString saveShortText(const QString &name, bool question)
{
    return kSaleShortWarehouse + name + QStringLiteral("’库存不足，") + QStringLiteral("\r\n\r\n")
        + (question ? QStringLiteral("销售将会出现负库存，是否继续？") : QStringLiteral("不能销售。"));
}

// Exists as a question alone. Where negative stock is not allowed, spxsBeforeSave refuses a
// missing stock row with saveShortText instead.
QString missingRowText(const QString &name)
{
    return kSaleShortWarehouse + name + QStringLiteral("’不存在，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("销售将会出现负库存，是否继续？");
}

// The first of the operator's unsaved lines (in entry order) whose goods has
// no stock row in the warehouse: its name; '' none.
QString firstWithoutStockRow(const QString &number, const QString &warehouse)
{
    // The placeholders of ownLinesWhere stand before the warehouse in the statement, so number and
    // operator are bound first. The operator is part of the condition because unsaved lines belong
    // to a number and an operator together.
    const DocKind &k = spxsKind();
    // By b.id+0: the document's lines through their number's index, not a
    // walk of every sale line in id order looking for a rare one.
    return db::getSqlValue(
        QStringLiteral("select g.g_name from jxc_lsxssp b left join jxc_goods g on g.g_sn=b.g_sn where %1 and "
                       "not exists (select 1 from jxc_kcsp s where s.g_sn=b.g_sn and s.ck_sn=?) order by b.id+0 limit 1")
            .arg(ownLinesWhere(k, QStringLiteral("b"))),
        {number, ctx().gAdminName, warehouse});
}

// The first goods whose summed quantity over the operator's lines exceeds
// its stock row in the warehouse (goods without a row pass here).
QString firstShortWithRow(const QString &number, const QString &warehouse)
{
    // Quantities are summed per goods before the comparison. Two lines of 3 and 4 against a stock
    // of 5 are short with 7, though each line alone would fit; a negative line lowers the sum.
    const DocKind &k = spxsKind();
    return db::getSqlValue(
        QStringLiteral("select g.g_name from (select b.g_sn,sum(b.ls_sl) as sl from jxc_lsxssp b where %1 group by "
                       "b.g_sn) x join jxc_kcsp s on s.g_sn=x.g_sn and s.ck_sn=? left join jxc_goods g on "
                       "g.g_sn=x.g_sn where x.sl>s.kc_sl order by x.g_sn limit 1")
            .arg(ownLinesWhere(k, QStringLiteral("b"))),
        {number, ctx().gAdminName, warehouse});
}

QString prepaymentText(double prepaid)
{
    return QStringLiteral("该客户当前的预付款余额为：") + numberText(prepaid) + QStringLiteral("，")
        + QStringLiteral("\r\n\r\n") + QStringLiteral("不足以支付本单的金额。") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("继续保存吗？");
}

QString saveRecheck(const EntryHeader &h, const SaveAnswers &answers)
{
    // Returns the refusal text, or an empty string to let the save go on. An operator who accepted
    // the shortage in spxsBeforeSave, or a setting that allows negative stock, makes the second
    // look pointless.
    if (answers.shortageAccepted || ctx().allowNegativeStock())
        return QString();
    // Another operator's audit may have taken the stock meanwhile.
    QString name = firstWithoutStockRow(h.number, h.warehouse);
    // The two queries complete each other: the first finds goods with no stock row at all, which
    // the second passes over because it joins on that row.
    if (name.isEmpty())
        name = firstShortWithRow(h.number, h.warehouse);
    return name.isEmpty() ? QString() : saveShortText(name, false);
}

const QString kSaleStockRefused = QStringLiteral("库存数量小于销售数量，不能出库！");
const QString kSaleStockQuestion = QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?");

// Decides whether an edited line may be taken; false keeps it out after a message or a "No".
// Errors that cannot be accepted come first, questions the operator may answer with "Yes" come
// last.
bool lineCheck(const LineEditor &editor, const LineValues &v)
{
    const LoginContext &c = ctx();
    const double stock = textNumber(editor.stockText());
    // Gifts have a branch of their own: there is no discount or cost to test, and a shortage is
    // asked about whatever the negative-stock setting says.
    if (editor.isGift()) {
        if (v.quantity <= 0) {
            prompt().information(QStringLiteral("数量不能为0或负数，重新输入！"), kTitleSystem, PromptIcon::Information);
            return false;
        }
        if (v.quantity > stock
            && !prompt().question(QStringLiteral("库存数量小于赠送数量，赠送后将产生负库存，继续赠送吗?"), kTitleQuestion,
                                  PromptIcon::Information))
            return false;
        return true;
    }
    if (v.discount <= 0) {
        prompt().information(QStringLiteral("打折率错误，重新输入！"), kTitleSystem, PromptIcon::Information);
        return false;
    }
    // Zero is refused but a negative quantity is let through, since a sale line may take goods
    // back. A gift line, by contrast, must be above zero.
    if (v.quantity == 0) {
        prompt().information(QStringLiteral("数量不能为0，重新输入！"), kTitleSystem, PromptIcon::Information);
        return false;
    }
    // A blank parameter means no minimum. With "0.8" a discount of 0.75 is refused, while 0.8
    // itself passes because the test is strictly less.
    const QString minimum = c.param(QStringLiteral("cs_zdzk")).trimmed();
    if (!minimum.isEmpty() && v.discount < textNumber(minimum)) {
        prompt().information(QStringLiteral("商品的最低折扣为：“") + minimum + QStringLiteral("”，") + QStringLiteral("\r\n\r\n")
                                 + QStringLiteral("打折率不能低于最低折扣！"),
                             kTitleSystem, PromptIcon::Information);
        return false;
    }
    // Selling 5 with 3 in stock is refused when negative stock is not allowed and asked about when
    // it is. The stock compared is the figure the editor shows, not a fresh query.
    if (v.quantity > stock) {
        if (!c.allowNegativeStock()) {
            prompt().information(kSaleStockRefused, kTitleSystem, PromptIcon::Information);
            return false;
        }
        if (!prompt().question(kSaleStockQuestion, kTitleQuestion, PromptIcon::Information))
            return false;
    }
    const double average = editor.goods().value(QStringLiteral("g_pjjj")).toDouble();
    // Both sides are rounded to two decimals so that differences below a cent raise no question.
    // Price 10 at discount 0.85 gives 8.50: an average cost of 8.504 rounds to 8.50 and passes,
    // 8.60 brings the question.
    if (roundToDecimals(v.discount * v.price, 2) < roundToDecimals(average, 2)
        && !prompt().question(QStringLiteral("打折后售价小于进价，继续销售吗?"), kTitleQuestion, PromptIcon::Information))
        return false;
    return true;
}

// Gift picks of the browser: stock 0 or less refused without negative stock
// (single pick); a direct add below 1 refused or asked.
bool giftPickFilter(const QVariantMap &row, const QString &warehouse, QString &answer)
{
    // Rows of a goods list bring their stock along as kc_sl. A row without that field has its
    // stock looked up by warehouse and goods number.
    const double stock = row.contains(QStringLiteral("kc_sl"))
        ? row.value(QStringLiteral("kc_sl")).toDouble()
        : textNumber(getKcsl(warehouse, row.value(QStringLiteral("g_sn")).toString()));
    // A single pick is refused at zero or below and no more, so a stock of 0.5 passes here; the
    // quantity is tested later by lineCheck. With negative stock allowed it passes without a
    // question.
    if (answer.isEmpty() && row.contains(QStringLiteral("kc_sl"))) {
        // The pick of one goods item.
        if (stock <= 0 && !ctx().allowNegativeStock()) {
            prompt().information(QStringLiteral("库存为零不能销售！"), kTitleSystem, PromptIcon::Information);
            return false;
        }
        return true;
    }
    // One piece must be covered by the stock for a direct add. Unlike spxsPickFilter this function
    // does not write to answer, so the message or question comes again for each short item.
    if (stock >= 1)
        return true;
    if (!ctx().allowNegativeStock()) {
        prompt().information(QStringLiteral("库存数量小于出库数量，不能出库！"), kTitleSystem, PromptIcon::Information);
        return false;
    }
    return prompt().question(kSaleStockQuestion, kTitleQuestion, PromptIcon::Information);
}

// The sale's date as stored and printed: with the time of day when cs_cs014 is on.
QString saleDateWithTime(const QString &date)
{
    // Ten characters is the length of a plain yyyy-MM-dd date. A text that already carries a time
    // is longer and is returned untouched, so the time cannot be added twice.
    if (ctx().isOn(QStringLiteral("cs_cs014")) && date.size() == 10)
        return date + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    return date;
}

void entryPrintVariables(report::Report &r, const EntryPrint &e)
{
    // Fills the variables of the printed sale. The customer's balance is printed twice, as it
    // stands now and as it will be with this sale.
    setCompanyVariables(r);
    setCustomerVariables(r, e);
    r.setVariable(QStringLiteral("ckName"), e.warehouseText);
    const double before = textNumber(getCurrentLjje(e.partnerCode, QStringLiteral("kh")));
    r.setVariable(QStringLiteral("khqk"), numberText(before));
    r.setVariable(QStringLiteral("jhDate"), saleDateWithTime(e.date));
    r.setVariable(QStringLiteral("Note"), e.note);
    setSettledVariables(r, e);
    // Only the rest of a sale settled to the account is owed; a difference
    // settled by the amount paid is a discount and leaves the balance.
    const double after = e.settlement == 1 ? before + e.payable - e.paid : before;
    r.setVariable(QStringLiteral("ljqkje"), numberText(after));
    setAmountWords(r, e);
}

// --- query views ---------------------------------------------------------------------------------

SqlText documentListSql(const QueryCriteria &c)
{
    // Lists audited sales. The inner select renames the fields and the outer one filters and sorts
    // by those names, so customerLike works on x. The comma joins drop a sale whose customer,
    // warehouse or user row is missing.
    QVariantList binds;
    QString sql = QStringLiteral(
        "select * from (select a.id,a.gl_djh as djh,a.kh_sn,a.ck_sn,a.u_sn,a.ls_xsrq as rq,a.ls_yfje as yfje,"
        "a.ls_sfje as sfje,round(a.ls_yfje-a.ls_sfje-a.ls_yhje,6) as wfje,a.ls_yhje as yhje,'商品销售付款' as fktype,"
        "a.ls_note as dnote,a.a_name,b.kh_name,b.kh_jm,'1' as dsort,a.ls_checker,a.ls_chkrq,c.ck_name,d.u_name "
        "from jxc_lsxsd a,jxc_khxx b,jxc_ckxx c,jxc_user d where a.kh_sn=b.kh_sn and a.ls_status=1 and "
        "a.ck_sn=c.ck_sn and a.u_sn=d.u_sn ");
    // warehouseBinding adds its text here and its values to binds at the same moment. As its
    // placeholders come before those of the period and the customer, it has to run before the
    // other values are appended.
    sql += warehouseBinding(QStringLiteral("c"), binds);
    const LikeParts like = customerLike(QStringLiteral("x"), c.partnerText.trimmed());
    sql += QStringLiteral(") x where rq>=? and rq<=? and ") + like.joined() + QStringLiteral(" order by rq desc,dsort,djh desc");
    binds << periodStartText(c.from) << periodEndText(c.to) << like.binds;
    return {sql, binds};
}

SqlText documentLinesSql(const QueryCriteria &, const QVariantMap &row)
{
    // Reads the goods ledger and not the sale's lines, under the flag 'xs' and the number of the
    // row focused above. gl_sl and gl_zje are renamed to match the lower grid's columns.
    return {QStringLiteral("select *,gl_sl as sl,gl_zje as zje from jxc_goodslist where gl_djh=? and gl_flag='xs' "
                           "order by id"),
            {row.value(QStringLiteral("djh"))}};
}

SqlText summarySql(const QueryCriteria &c)
{
    // Sums quantity and amount per goods over the audited sales in an inner select, then joins the
    // goods for name and unit. Goods without a sale in the period do not appear. Grouping inside
    // keeps the descriptive fields out of the group by.
    QVariantList binds;
    QString sql = QStringLiteral(
        "select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje from jxc_goods a,"
        "(select d.g_sn,sum(d.ls_sl) as sl,sum(d.ls_zje) as zje from jxc_lsxssp d,jxc_lsxsd f,jxc_khxx e,jxc_ckxx g "
        "where f.kh_sn=e.kh_sn and d.gl_djh=f.gl_djh and f.ls_status=1 and f.ck_sn=g.ck_sn ");
    sql += warehouseBinding(QStringLiteral("g"), binds);
    const LikeParts like = customerLike(QStringLiteral("e"), c.partnerText.trimmed());
    sql += QStringLiteral(" and f.ls_xsrq>=? and f.ls_xsrq<=? and ") + like.joined()
        + QStringLiteral(" group by d.g_sn) b where a.g_sn=b.g_sn order by a.id");
    binds << periodStartText(c.from) << periodEndText(c.to) << like.binds;
    return {sql, binds};
}

// Sales ledger rows of the period ("xs"); `goods` limits them to one item.
SqlText movementSql(const QueryCriteria &c, const QString &goods, bool withProfit)
{
    // Serves two views: the summary's lower grid passes a goods number and no profit, the detail
    // view passes no goods number and wants the profit.
    QVariantList binds;
    QString sql = QStringLiteral("select a.*,c.kh_name,d.ck_name");
    // The margin is a percentage of the amount: a profit of 20 on 80 gives 25. A line with amount
    // 0, such as a gift, gets 0 instead of a division by zero.
    if (withProfit)
        sql += QStringLiteral(",a.gl_lr as lr,case when a.gl_zje<>0 then a.gl_lr*100.00/a.gl_zje else 0 end as lrl");
    sql += QStringLiteral(" from jxc_goodslist a,jxc_khxx c,jxc_ckxx d where a.ghs_sn=c.kh_sn and a.ck_sn=d.ck_sn and "
                          "a.gl_flag='xs' and a.gl_kdrq>=? and a.gl_kdrq<=?");
    // Here the period's placeholders come first, then the optional goods number, the warehouse and
    // the customer. The values must be appended in this same order, which differs from
    // documentListSql.
    binds << periodStartText(c.from) << periodEndText(c.to);
    if (!goods.isEmpty()) {
        sql += QStringLiteral(" and a.g_sn=?");
        binds << goods;
    }
    sql += warehouseBinding(QStringLiteral("d"), binds);
    const LikeParts like = customerLike(QStringLiteral("c"), c.partnerText.trimmed());
    sql += QStringLiteral(" and ") + like.joined() + QStringLiteral(" order by a.id");
    binds << like.binds;
    return {sql, binds};
}

void runPayment(DocWindow &d)
{
    // An empty entry has nothing to be paid, so this is tested before the hook, whether or not a
    // payment function is set.
    if (d.lineCount() == 0) {
        prompt().information(QStringLiteral("单据中没有业务发生，不能收款！"), kTitleSystem, PromptIcon::Information);
        return;
    }
    if (paymentHook())
        paymentHook()(d);
    else
        prompt().information(kNotAvailableText, kTitleSystem, PromptIcon::Information);
}

// Fills in what sets the sale apart from baseWindow's defaults. It runs while the static in
// spxsWindow() is being initialised, so nothing here may call spxsWindow() or spxsKind() straight
// away; the lambdas may, as they run later.
DocWindowDef buildWindow()
{
    DocWindowDef w = baseWindow(QStringLiteral("TF_Spxs"));
    w.dateCaption = QStringLiteral("出货日期：");
    w.warehouseCaption = QStringLiteral("出货仓库：");
    // A reference into the window description: all settings below go straight into its first kind,
    // which baseWindow must already have created.
    DocKind &k = w.kinds[0];
    k.partner.addPartner = [](QWidget *parent) {
        // The tag stands while the customer dialog runs and is cleared right after it, so that no
        // later dialog finds it.
        ctx().gSubTag = QStringLiteral("xs");
        masterdata::TF_Khgl_Add dialog(parent);
        masterdata::runDialog(&dialog);
        ctx().gSubTag.clear();
    };
    k.partner.modifyPartner = modifyPartnerWith<masterdata::TF_Khgl_Modi>;
    k.addToPendingRight = RightSet{QStringLiteral("xsgl"), {17}};
    k.deletePendingRight = RightSet{QStringLiteral("xsgl"), {18}};
    k.wholeReturnRight = RightSet{QStringLiteral("xsgl"), {3, 4, 13}};
    k.wholeReturnReady = true;
    k.unauditedSaveLog = QStringLiteral("增加未审核销售单");
    k.deleteLog = QStringLiteral("删除商品销售单：");
    k.saveConfirmUnaudited = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，"
                                            "可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！");
    k.cancelOutsideListText = DocQuery::cancelOutsideListHintText();
    k.saveConfirmAudited =
        QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“商品销售查询”中取消审核！");
    k.printStyleParam = QStringLiteral("cs_cs010");
    k.scanAddsToLastLine = true;
    k.lineAmountEdit = true;
    // A sale line may take goods back: a negative quantity passes its checks.
    k.lineQuantityTakesMinus = true;
    k.linePriceCaption = QStringLiteral("参考售价：");
    k.runImport = [](DocWindow &window) { DocImportDialog::run(window, ImportKind::Sales); };
    k.changePending = [](DocWindow &window, qint64 id) { DateChangeDialog::run(window, id); };
    k.browser.unsavedPicksQuestion = QStringLiteral("所选商品还未保存，是否保存？");
    k.listTabs.pendingKeyCaption = QStringLiteral("请输入单据相关信息进行查询：");
    k.listTabs.auditAllCaption = QStringLiteral("审核数据");
    k.listTabs.pendingNote = QStringLiteral("说明：“待审核”的销售单不会使库存减少，不影响帐务，且允许修改。"
                                            "“已审核”的单据会影响帐务，且不允许修改。");

    EntryTabDef &et = k.entryTab;
    et.addOldCaption = QStringLiteral("商品添加(F2)");
    et.addNewVisible = false;
    // The members go by position: object name, caption, shortcut key and, further on, the function
    // to run. The last member is a condition, which the payment button alone fills in.
    et.actions = {
        {QStringLiteral("btnTlck"), QStringLiteral("材料套料出库(F3)"), Qt::Key_F3, {}, spxsRunKitIssue, {}},
        {QStringLiteral("btnZpAdd"), QStringLiteral("添加赠品"), 0, {}, [](DocWindow &d) { spxsRunGiftEntry(d, false); }, {}},
        {QStringLiteral("btnRSjzc"), QStringLiteral("暂存单据"), 0, {}, spxsRunSuspend, {}},
        {QStringLiteral("btnRjg"), QStringLiteral("取出暂存"), 0, {}, spxsRunRecall, {}},
        {QStringLiteral("btnWxsk"), QStringLiteral("微信收款(F6)"), Qt::Key_F6, {}, runPayment,
         [] {
             // All three must hold: the switch cs_wxzf is on and neither cs_mchid nor cs_key is
             // blank. Values made up of spaces count as blank because of trimmed().
             const LoginContext &c = ctx();
             return c.isOn(QStringLiteral("cs_wxzf")) && !c.param(QStringLiteral("cs_mchid")).trimmed().isEmpty()
                 && !c.param(QStringLiteral("cs_key")).trimmed().isEmpty();
         }},
    };
    et.pendingActions = {
        {QStringLiteral("btnZpAdd2"), QStringLiteral("添加赠品"), 0, {}, [](DocWindow &d) { spxsRunGiftEntry(d, true); }, {}},
    };
    // F9 only modifies a customer of the drop panel; F2 filters the customer
    // panel again while it is shown, else adds goods on every tab. F5 is the
    // frame's: the shown panel's "确定(F5)", else the save.
    et.keys = {
        {-1, Qt::Key_F9, [](DocWindow &d) {
             if (d.partnerPanelShown())
                 d.btnGhsModiClick();
         }},
        {-1, Qt::Key_F2, [](DocWindow &d) {
             if (d.partnerPanelShown())
                 d.refilterPartnerPanel();
             else
                 d.btnAddOldClick();
         }},
    };

    // buildGiftKind copies this whole kind, browser settings included, and then overrides some of
    // them. A change here therefore reaches the gift browser too, unless the field is set again
    // there.
    BrowserDef &b = k.browser;
    b.newGoods = false;
    b.partnerOnlyCaption = QStringLiteral("显示当前客户的商品");
    b.warehouseOnlyCaption = QStringLiteral("显示当前仓库的商品");
    b.warehouseOnlyParam = QStringLiteral("cs_kc");
    b.askDuplicate = true;

    // Keys must match the fields of entryLinesSql. sj is worked out there as price times discount,
    // and g_name arrives with the gift mark attached; the hidden columns keep their values in the
    // row without showing them.
    k.entryColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 170),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 95),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("ls_dj", "单价", 80, ColumnRole::Price),
        withParam(column("ls_dzl", "折扣", 60, ColumnRole::Text), "cs_jhzk"),
        withParam(column("sj", "折后价", 80, ColumnRole::Price), "cs_jhzk"),
        column("ls_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ls_zje", "总金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 120, ColumnRole::Remark),
        column("id", "id", 40, ColumnRole::Hidden),
        column("t_zp", "赠品", 40, ColumnRole::Hidden),
        column("ls_cbj", "成本价", 60, ColumnRole::Hidden),
        column("ls_zcb", "成本", 60, ColumnRole::Hidden),
        column("gl_djh", "单据号", 60, ColumnRole::Hidden),
        column("a_name", "操作员", 60, ColumnRole::Hidden),
    };
    // Filled by spxsPendingSql, where wfje is calculated as receivable less received less
    // discount; it is not a stored field.
    k.pendingColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Label, "记录数："),
        column("ls_xsrq", "开单日期", 90, ColumnRole::Text, ColumnFooter::CountValue),
        column("ls_yfje", "应收金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("ls_sfje", "实收金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("wfje", "未付金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("kh_name", "客户名称", 140),
        column("ck_name", "仓库名称", 85),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("ls_note", "备注", 120),
        column("id", "id", 40, ColumnRole::Hidden),
        column("kh_sn", "客户编号", 40, ColumnRole::Hidden),
        column("ck_sn", "仓库编号", 40, ColumnRole::Hidden),
        column("ls_jsfs", "结算方式", 40, ColumnRole::Hidden),
        column("ls_yhje", "优惠", 40, ColumnRole::Hidden),
    };
    // Filled by pendingLinesSql. There is no column for the discounted price here, and the
    // discount is carried hidden.
    k.pendingLineColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 170),
        column("gg_name", "规格型号", 95),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("dw_name", "单位", 45),
        column("ls_dj", "单价", 80, ColumnRole::Price),
        column("ls_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ls_zje", "总金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 110, ColumnRole::Remark),
        column("a_name", "操作员", 65),
        column("id", "id", 40, ColumnRole::Hidden),
        column("t_zp", "赠品", 40, ColumnRole::Hidden),
        column("ls_dzl", "折扣", 40, ColumnRole::Hidden),
    };
    k.goodsColumns = saleGoodsColumns();
    // In this list g_sj stands under the caption of the discounted price, with ts_dj as the price
    // before the discount. In the kit picker the same key is the preset selling price.
    k.pickedColumns = {
        column("g_name", "商品名称", 120, ColumnRole::Text, ColumnFooter::Count),
        column("dw_name", "单位", 40),
        column("ts_dj", "单价", 65, ColumnRole::Price),
        withParam(column("ts_dzl", "打折率", 55, ColumnRole::Text), "cs_jhzk"),
        withParam(column("g_sj", "折后价", 65, ColumnRole::Price), "cs_jhzk"),
        column("ts_sl", "数量", 55, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ts_zje", "总金额", 75, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 70, ColumnRole::Remark),
    };
    k.historyColumns = saleHistoryColumns();

    // Three views are set up: sales with their lines, totals per goods with their ledger rows, and
    // the ledger rows alone. They are local objects copied into k.views at the end, so each change
    // has to be made before that.
    auto [djb, hzb, mxb] = standardQueryViews(QStringLiteral("spxs"), {"cxGrid11View", "cxGrid12View", "khmsg"},
                                              {"cxGrid33View", "cxGrid34View", "gname"}, "cxGrid5View", "djh");
    // The keys are the short names documentListSql gives its fields, such as rq, yfje and wfje.
    // Renaming one there means renaming it here.
    djb.upperColumns = {
        column("kh_name", "客户名称", 140, ColumnRole::Text, ColumnFooter::Label, "记录数："),
        column("rq", "日期", 130, ColumnRole::Text, ColumnFooter::CountValue),
        column("djh", "单据号", 115),
        column("yfje", "应收金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("sfje", "实收金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("yhje", "优惠金额", 80, ColumnRole::Amount, ColumnFooter::Sum),
        column("wfje", "欠款金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("ck_name", "仓库名称", 85),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("dnote", "备注", 110),
        column("ls_checker", "审核人", 65),
        column("ls_chkrq", "审核日期", 85),
        column("kh_sn", "客户编号", 40, ColumnRole::Hidden),
        column("ck_sn", "仓库编号", 40, ColumnRole::Hidden),
        column("fktype", "付款类型", 40, ColumnRole::Hidden),
        column("u_sn", "经办人编号", 40, ColumnRole::Hidden),
        column("kh_jm", "简码", 40, ColumnRole::Hidden),
        column("dsort", "排序", 40, ColumnRole::Hidden),
    };
    djb.lowerColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 170),
        column("dw_name", "单位", 45),
        column("gl_dj", "单价", 80, ColumnRole::Price),
        column("sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("gg_name", "商品规格", 95),
        column("t_ph", "备注", 110, ColumnRole::Remark),
        column("a_name", "操作员", 65),
    };
    djb.titleVariable = QStringLiteral("bTitle");
    djb.titleText = QStringLiteral("销售单据");
    djb.upperSql = documentListSql;
    djb.lowerSql = documentLinesSql;
    djb.lowerLabel = [](const QVariantMap &row) {
        return row.value(QStringLiteral("djh")).toString() + QLatin1Char(' ') + row.value(QStringLiteral("kh_name")).toString();
    };

    hzb.upperColumns = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Label, "记录数："),
        column("g_name", "商品名称", 170, ColumnRole::Text, ColumnFooter::CountValue),
        column("dw_name", "单位", 45),
        column("sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("g_kc", "库存数量", 75, ColumnRole::Quantity),
        column("gg_name", "规格型号", 95),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("g_bz", "备注", 110),
        column("g_sccs", "生产厂商", 60, ColumnRole::Hidden),
    };
    hzb.lowerColumns = {
        column("ghs_name", "客户名称", 140, ColumnRole::Text, ColumnFooter::Count),
        column("gl_djh", "单据号", 115),
        column("gl_kdrq", "开单日期", 130),
        column("gl_dj", "单价", 80, ColumnRole::Price),
        column("gl_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("gl_zje", "总金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 95),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("ck_name", "仓库名称", 85),
        column("u_name", "经办人", 65),
        column("gl_checker", "审核人", 65),
        column("gl_chkrq", "审核日期", 85),
        column("t_ph", "备注", 110, ColumnRole::Remark),
    };
    hzb.upperSql = summarySql;
    // Repeats the criteria of the upper grid and adds the focused goods, so the lower rows cover
    // the same period, customer and warehouses.
    hzb.lowerSql = [](const QueryCriteria &c, const QVariantMap &row) {
        return movementSql(c, row.value(QStringLiteral("g_sn")).toString(), false);
    };
    hzb.lowerLabel = [](const QVariantMap &row) { return row.value(QStringLiteral("g_name")).toString(); };

    mxb.upperColumns = {
        column("gl_kdrq", "开单日期", 130, ColumnRole::Text, ColumnFooter::Label, "记录数："),
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::CountValue),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 160),
        column("gl_dj", "单价", 80, ColumnRole::Price),
        column("gl_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("gl_zje", "总金额", 90, ColumnRole::Amount, ColumnFooter::Sum),
        column("lr", "毛利", 80, ColumnRole::Amount, ColumnFooter::Sum),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 95),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("ghs_name", "客户名称", 140),
        column("ck_name", "仓库", 85),
        column("u_name", "经办人", 65),
        column("gl_checker", "审核人", 65),
        column("gl_chkrq", "审核日期", 85),
        column("t_ph", "备注", 110, ColumnRole::Remark),
        column("lrl", "毛利率", 50, ColumnRole::Hidden),
    };
    // An empty goods number leaves out the limit to one item, and the profit is switched on
    // because this view has the columns lr and lrl.
    mxb.upperSql = [](const QueryCriteria &c) { return movementSql(c, QString(), true); };
    k.views = {djb, hzb, mxb};

    k.priceInContext = spxsPrice;
    k.completeLine = spxsCompleteNewLine;
    k.insertHeader = spxsInsertHeader;
    k.pendingSql = spxsPendingSql;
    k.retotalPending = spxsRetotal;
    // An audit started by hand passes no answers; the one run at the save hands over what the
    // operator has already said.
    k.audit = [](qint64 id) { return auditSpxs(id); };
    k.auditOnSave = [](qint64 id, const SaveAnswers &answers) {
        TradeAuditInput in;
        in.shortageAnswered = answers.shortageAccepted;
        // The key is written by spxsBeforeSave. Where it was not written, value() gives an invalid
        // variant and toBool() makes it false, so the prepayment counts as not yet asked about.
        in.prepaymentAnswered = answers.more.value(QStringLiteral("prepayment")).toBool();
        return auditSpxs(id, in);
    };
    k.cancel = [](const QString &number) { return cancelAuditSpxs(number); };
    // A sale's scan-code payments belong to it: its number is not another
    // sale's, they follow its lines to a new number, they keep its lines
    // from being thrown away, it is not deleted while one is open, and the
    // operator's unsaved sale with one comes back at the next activation.
    k.numberHeldElsewhere = numberNamedByOthersPayment;
    k.linesMoved = moveSalePayments;
    k.keepUnsavedLines = [](const QString &number) {
        return paymentHoldsSale(number, QStringLiteral("本单的商品保留在该单号下，下次打开商品销售时仍是这张单据。"));
    };
    // A returned text refuses the deletion, an empty one allows it. note is weaker: it tells the
    // operator something and leaves the choice open.
    k.deleteCheck = [](const QString &number, QString &note) {
        const SaleScanPayments p = saleScanPayments(number);
        // An open order is tested first because its outcome is not settled yet. Money already
        // received does not stop the deletion, it just adds the note.
        if (!p.openOrder.isEmpty())
            return openScanPaymentRefusal(number, p.openOrder, QStringLiteral("不能删除该单据！"));
        if (p.receivedFen > 0)
            note = scanPaymentReceivedNote(number, p.receivedFen, QStringLiteral("删除单据不会退还这笔付款。"));
        return QString();
    };
    // The number is replaced only when an unsaved sale with a payment is found; otherwise the
    // state keeps the number it came with.
    k.activation = [](EntryState &state) {
        if (const QString kept = unsavedSaleWithPayment(); !kept.isEmpty())
            state.number = kept;
    };
    k.goodsListInContext = spxsGoodsSql;
    k.pickFilter = spxsPickFilter;
    k.lineCheck = lineCheck;
    k.historySql = spxsHistorySql;
    k.beforeSave = spxsBeforeSave;
    k.saveRecheck = saveRecheck;
    k.entryPrintVariables = entryPrintVariables;
    k.pricePicker = spxsPickPrice;
    // Needs both the parameter and the context's gEditSaleCost; either one alone keeps the cost
    // hidden.
    k.lineCostShown = [] { return ctx().isOn(QStringLiteral("cs_cs002")) && ctx().gEditSaleCost; };
    // The left join keeps a line whose goods row is gone. Joining text with null gives null in
    // SQL, so both parts of g_name pass through coalesce; otherwise a line without a gift mark
    // stored as null would lose its name. A price of 10 at discount 0.8 gives sj 8.
    k.entryLinesSql = [](const QString &number) -> SqlText {
        return {QStringLiteral("select b.*,(coalesce(a.g_name,'')||coalesce(b.t_zp,'')) as g_name,a.g_jm,a.g_jj,a.dw_name,"
                               "a.gg_name,a.color_name,a.g_sccs,a.g_kc,a.g_bz,b.ls_dj*b.ls_dzl as sj from jxc_lsxssp b "
                               "left join jxc_goods a on a.g_sn=b.g_sn where %1 order by b.id")
                    .arg(ownLinesWhere(spxsKind(), QStringLiteral("b"))),
                {number, ctx().gAdminName}};
    };
    // Asks by number alone: a saved document is shown whole, whoever entered its lines. The
    // unsaved entry above is limited to the current operator.
    k.pendingLinesSql = [](const QString &number) -> SqlText {
        return {QStringLiteral("select a.*,(coalesce(b.g_name,'')||coalesce(a.t_zp,'')) as g_name,b.dw_name,b.gg_name,"
                               "b.color_name,b.g_sccs,b.g_kc,b.g_bz from jxc_lsxssp a left join jxc_goods b on "
                               "a.g_sn=b.g_sn where a.gl_djh=? order by a.id"),
                {number}};
    };
    return w;
}

// Starts from a full copy of the sale kind and replaces what differs for gifts. Whatever is not
// set here, such as the audit, the save checks and the columns, works as in a sale.
DocKind buildGiftKind()
{
    DocKind k = spxsKind();
    k.priceInContext = [](const LineContext &) { return 0.0; };
    // Price and amount must be zero before spxsCompleteNewLine runs, since it copies one of them
    // into ls_zhje. The cost is still worked out, so a gift has cost but no revenue.
    k.completeLine = [](const LineContext &c, LineRow &row) {
        row.price = 0;
        row.amount = 0;
        row.discount = 1;
        row.gift = kGiftMark;
        spxsCompleteNewLine(c, row);
    };
    k.lineQuantityTakesMinus = false;
    k.goodsListInContext = spxsGiftGoodsSql;
    k.pickFilter = giftPickFilter;
    BrowserDef &b = k.browser;
    b.defaultQuantity = false;
    // Goes with spxsGiftGoodsSql, which does not look at the customer at all.
    b.partnerOnlyBox = false;
    b.warehouseOnlyCaption.clear();
    b.askDuplicate = false;
    // A repeated sale item is asked about, a repeated gift is refused with this text.
    b.duplicateRefusal = QStringLiteral("该商品已加入，不能重复加入！");
    // giftPickFilter has a branch for the pick of a single item, so it has to be called for such
    // picks as well as for direct adds.
    b.filterSinglePick = true;
    b.newGoods = true;
    return k;
}

} // namespace

// Built at the first call and kept to the end of the program, so references into it, such as the
// one spxsKind() returns, stay valid.
const DocWindowDef &spxsWindow()
{
    static const DocWindowDef w = buildWindow();
    return w;
}

const DocKind &spxsKind() { return spxsWindow().kinds.first(); }

// Its first call also builds the sale window, because buildGiftKind starts from spxsKind().
const DocKind &spxsGiftKind()
{
    static const DocKind k = buildGiftKind();
    return k;
}

// The fourth character of the customer's type code picks the price field. "1003" reads g_sj3 and
// "1000" reads g_sj; a code shorter than four characters, or a fourth character outside 1 to 5,
// also falls back to g_sj.
double spxsLevelPrice(const QString &customer, const QVariantMap &goods)
{
    const QString level = getKhType(customer);
    const QChar n = level.size() >= 4 ? level.at(3) : QChar();
    QString column = QStringLiteral("g_sj");
    if (level != QLatin1String("1000") && n >= QLatin1Char('1') && n <= QLatin1Char('5'))
        column += n;
    return goods.value(column).toDouble();
}

// A price found for this customer and goods goes before the level price and is taken as stored.
// The test is for empty text, so a stored price of 0 counts as a price. The level price is rounded
// to the context's xsws() decimals.
double spxsPrice(const LineContext &c)
{
    const QString gSn = c.goods.value(QStringLiteral("g_sn")).toString();
    const QString price = getKhPrice(c.partner, gSn);
    if (!price.isEmpty())
        return textNumber(price);
    return roundToDecimals(spxsLevelPrice(c.partner, c.goods), ctx().xsws());
}

void spxsCompleteLine(const LineContext &c, LineRow &row)
{
    // The cost depends on the document's date, not on the day of entry. An invalid date falls back
    // to today so that the lookup has a day to work with.
    const QDate date = c.date.isValid() ? c.date : QDate::currentDate();
    row.cost = getCbjAtDate(row.goods, c.warehouse, dateText(date));
    const double total = row.quantity * row.cost;
    // Rounds when zjews() is on. Quantity 3 at cost 2.333 gives 6.999, which becomes 7.00 with
    // jews() at 2; switched off, 6.999 is kept.
    row.costTotal = ctx().zjews() ? roundToDecimals(total, ctx().jews()) : total;
}

// Used for sale lines and gifts when they are added. price, amount, goods and quantity must be set
// before the call, as cost and ls_zhje are derived from them.
void spxsCompleteNewLine(const LineContext &c, LineRow &row)
{
    spxsCompleteLine(c, row);
    // The line keeps the amount it was added with (a scanned piece: its
    // price); later edits of the line leave it.
    row.flags.insert(QStringLiteral("ls_zhje"), c.source == LineSource::Barcode ? row.price : row.amount);
}

namespace {

// Tells the shared header functions which tables and fields the sale uses. spxsInsertHeader and
// spxsRetotal both go through it, so inserting and totalling work on the same fields. The members
// go by position.
const SettledTables &spxsTables()
{
    static const SettledTables t{QStringLiteral("jxc_lsxsd"), QStringLiteral("jxc_lsxssp"), QStringLiteral("ls_"),
                                 QStringLiteral("ls_xsrq"),   QStringLiteral("kh_sn"),      QStringLiteral("ls_zje"),
                                 QStringLiteral("cs_xsje"),   adjustSpxsToPaid};
    return t;
}

} // namespace

// The time is added here, as the header is written. For a plain date it is thus the moment of
// saving, not the moment the entry was begun.
void spxsInsertHeader(EntryHeader &h) { insertSettledHeader(spxsTables(), h, saleDateWithTime(h.date)); }

SqlText spxsPendingSql(const PendingCriteria &criteria)
{
    // Lists the sales not yet audited, ls_status 0. The difference is rounded to six decimals,
    // which removes the tiny remainders of floating-point subtraction: 100 less 60 less 40 is
    // shown as 0.
    QVariantList binds;
    QString sql = QStringLiteral(
        "select a.*,b.kh_name,round(a.ls_yfje-a.ls_sfje-a.ls_yhje,6) as wfje,c.ck_name,d.u_name from jxc_lsxsd a,jxc_khxx b,"
        "jxc_ckxx c,jxc_user d where a.kh_sn=b.kh_sn and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and a.ls_status=0 ");
    sql += warehouseBinding(QStringLiteral("c"), binds);
    const LikeParts n = customerLike(QStringLiteral("b"), criteria.partnerText.trimmed());
    LikeParts k;
    k.add(QStringLiteral("a.gl_djh"), criteria.key.trimmed(), StoredAs::Plain);
    // The key is searched in number and note. Notes are stored in the form makeSqlSafeValue gives
    // them, as saveSpxsChecked does, so the key for the note has to be treated as that form while
    // the number is compared as plain text.
    k.add(QStringLiteral("a.ls_note"), criteria.key.trimmed(), StoredAs::SqlSafeValue);
    sql += QStringLiteral(" and ") + n.joined() + QStringLiteral(" and ") + k.joined()
        + QStringLiteral(" order by a.gl_djh,a.id");
    binds << n.binds << k.binds;
    return {sql, binds};
}

void spxsRetotal(qint64 headerId) { retotalSettled(spxsTables(), headerId); }

// Builds the goods list of the sales browser in one of two shapes, by the negative-stock setting,
// and adds the limits to customer and class. Values are bound in the order of the placeholders:
// warehouse, pseudo goods, customer, the customer's warehouse, class.
SqlText spxsGoodsSql(const GoodsListContext &c)
{
    const bool negative = ctx().allowNegativeStock();
    QVariantList binds;
    // The customer's goods: bought in audited sales (from this warehouse
    // unless negative stock is allowed).
    QString customerGoods;
    if (c.partnerOnly) {
        customerGoods = QStringLiteral(" and a.g_sn in (select x.g_sn from jxc_lsxssp x,jxc_lsxsd y where "
                                       "x.gl_djh=y.gl_djh and y.ls_status=1 and y.kh_sn=?");
        if (!negative)
            customerGoods += QStringLiteral(" and y.ck_sn=?");
        customerGoods += QLatin1Char(')');
    }
    QString sql;
    // Without negative stock the list holds just what this warehouse has in stock, so
    // warehouseOnly makes no difference in this branch.
    if (!negative) {
        sql = QStringLiteral("select a.*,b.kc_sl from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and b.ck_sn=? and "
                             "b.kc_sl>0 and a.g_jy=0 and a.g_sn<>?");
        binds << c.warehouse << kPseudoGoods;
    } else {
        // With negative stock allowed, warehouseOnly chooses the join. The inner join keeps goods
        // that have a stock row here, even at zero; the left join keeps all goods and coalesce
        // turns a missing stock into 0.
        const QString join = c.warehouseOnly ? QStringLiteral("join") : QStringLiteral("left join");
        sql = QStringLiteral("select a.*,coalesce(b.kc_sl,0) as kc_sl from jxc_goods a %1 (select g_sn,kc_sl from "
                             "jxc_kcsp where ck_sn=?) b on a.g_sn=b.g_sn where a.g_jy=0 and a.g_sn<>?")
                  .arg(join);
        binds << c.warehouse << kPseudoGoods;
    }
    if (c.partnerOnly) {
        // The customer part was put together earlier but is appended here, after the two
        // placeholders of the main select, so its values are bound now. Its warehouse is bound
        // under the same condition that wrote its placeholder.
        sql += customerGoods;
        binds << c.partner;
        if (!negative)
            binds << c.warehouse;
    }
    if (!c.classCode.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=?");
        binds << c.classCode;
    }
    return {sql + QStringLiteral(" order by a.g_xspl desc"), binds};
}

SqlText spxsGiftGoodsSql(const GoodsListContext &c)
{
    // Limited to goods with g_iszp set that have a stock row in the warehouse. Allowing negative
    // stock admits rows at zero or below, but goods without a row stay out either way.
    QString sql = QStringLiteral("select a.*,b.kc_sl from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_jy=0 and "
                                 "a.g_iszp<>0 and b.ck_sn=?");
    QVariantList binds{c.warehouse};
    if (!c.classCode.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=?");
        binds << c.classCode;
    }
    if (!ctx().allowNegativeStock())
        sql += QStringLiteral(" and b.kc_sl>0");
    return {sql + QStringLiteral(" order by a.g_xspl desc"), binds};
}

SqlText spxsHistorySql(const QString &goods, const QString &customer)
{
    // The last ten lines of these goods, newest first by id. The join needs a header, so a line
    // without one does not appear; the audit state is not tested, so pending sales count too.
    QString sql = QStringLiteral("select b.ls_xsrq,a.* from jxc_lsxssp a,jxc_lsxsd b where a.gl_djh=b.gl_djh and a.g_sn=?");
    QVariantList binds{goods};
    // The history is narrowed to the customer unless cs_activate is switched off; then the sales
    // to all customers are shown.
    if (ctx().isNotOff(QStringLiteral("cs_activate"))) {
        sql += QStringLiteral(" and b.kh_sn=?");
        binds << customer;
    }
    return {sql + QStringLiteral(" order by a.id desc limit 10"), binds};
}

// answer carries the operator's reply from one pick to the next: empty means not yet asked, "1"
// leaves short goods out, "2" takes them. The caller has to pass the same string through one run
// of picks and an empty one for the next.
bool spxsPickFilter(const QVariantMap &row, const QString &warehouse, QString &answer)
{
    const double stock = row.contains(QStringLiteral("kc_sl"))
        ? row.value(QStringLiteral("kc_sl")).toDouble()
        : textNumber(getKcsl(warehouse, row.value(QStringLiteral("g_sn")).toString()));
    // Goods with at least one piece pass without touching answer. With stocks 5, 0 and 0 and no
    // negative stock, the first is added, the second brings the message and sets "1", the third is
    // left out silently.
    if (stock >= 1)
        return true;
    if (answer == QLatin1String("1"))
        return false;
    if (answer.isEmpty()) {
        if (!ctx().allowNegativeStock()) {
            prompt().information(QStringLiteral("库存数量小于销售数量，不能销售！"), kTitleSystem, PromptIcon::Information);
            answer = QStringLiteral("1");
            return false;
        }
        // Asked once per run: "Yes" lets this and all later short goods through, "No" passes over
        // them while goods in stock are still added.
        answer = prompt().question(kSaleStockQuestion, kTitleQuestion, PromptIcon::Information) ? QStringLiteral("2")
                                                                                                 : QStringLiteral("1");
    }
    return answer == QLatin1String("2");
}

// Returns whether the save may go on, and reports through asked whether the operator was troubled
// at all.
bool askPrepayment(const QString &customer, double receivable, double received, bool &asked)
{
    asked = false;
    // The balance counts what the customer owes, so a prepayment is negative and the sign is
    // turned. The far end date takes in every entry.
    const double prepaid =
        -textNumber(getLjjeAtDate(customer, QStringLiteral("kh"), QStringLiteral("0"), QStringLiteral("9999-12-31")));
    // A balance of -50 is a prepayment of 50. With 120 receivable and 60 received, 60 are left to
    // cover; 50 is less than 60, so the question comes. With 70 received exactly 50 are left and
    // it does not.
    if (!(prepaid < receivable - received))
        return true;
    asked = true;
    return prompt().question(prepaymentText(prepaid), kTitleQuestion, PromptIcon::Information);
}

// Puts all questions before anything is saved; false at any point stops the save. The replies are
// kept in answers, where saveRecheck and the audit at the save pick them up.
bool spxsBeforeSave(const EntryHeader &h, SaveAnswers &answers)
{
    const bool negative = ctx().allowNegativeStock();
    if (const QString name = firstWithoutStockRow(h.number, h.warehouse); !name.isEmpty()) {
        if (!negative) {
            prompt().information(saveShortText(name, false), kTitleSystem, PromptIcon::Information);
            return false;
        }
        if (!prompt().question(missingRowText(name), kTitleQuestion, PromptIcon::Information))
            return false;
        answers.shortageAccepted = true;
    }
    // Tested even if a missing stock row was accepted just before, since that answer concerned
    // other goods. Either "Yes" sets the same flag.
    if (const QString name = firstShortWithRow(h.number, h.warehouse); !name.isEmpty()) {
        if (!negative) {
            prompt().information(saveShortText(name, false), kTitleSystem, PromptIcon::Information);
            return false;
        }
        if (!prompt().question(saveShortText(name, true), kTitleQuestion, PromptIcon::Information))
            return false;
        answers.shortageAccepted = true;
    }
    // The prepayment matters when the rest of the sale is settled to the account, settlement 1,
    // and the parameter is on. Otherwise nothing is put into answers.
    if (h.settlement == 1 && ctx().isOn(QStringLiteral("cs_cs001"))) {
        bool asked = false;
        if (!askPrepayment(h.partner, h.payable, h.paid, asked))
            return false;
        // Asked and answered Yes, or not needed: the audit on save does not ask.
        answers.more.insert(QStringLiteral("prepayment"), true);
    }
    return true;
}

// --- the kit issue -------------------------------------------------------------------------------

QString kitShortMaterial(const QString &kit, double kits)
{
    // Gives the number of one material that falls short, or an empty string. At 2 per kit, 5 kits
    // need 10: a stock of 8 leaves -2 and is reported, a stock of 10 leaves 0 and is enough.
    return db::getSqlValue(QStringLiteral("select a.g_sn from jxc_goods a,jxc_plxx b where a.g_sn=b.pl_gsn and "
                                          "b.g_sn=? and a.g_kc-b.pl_sl*?<0 limit 1"),
                           {kit, kits});
}

QList<KitMaterial> kitMaterials(const QString &kit, double kits)
{
    QList<KitMaterial> out;
    QSqlQuery q = db::run(QStringLiteral("select c.pl_gsn,coalesce(c.pl_sl,0),b.g_sj,b.g_pjjj from jxc_goods b,jxc_plxx c "
                                         "where b.g_sn=c.pl_gsn and c.g_sn=? order by c.id"),
                          {kit});
    // The values are read by position, so the order of the select list must stay goods, quantity,
    // selling price, average cost.
    while (q.next())
        out.append({q.value(0).toString(), roundToDecimals(q.value(1).toDouble() * kits, ctx().cbjs()),
                    q.value(2).toDouble(), q.value(3).toDouble()});
    return out;
}

// Replaces the operator's unsaved lines by the kit's materials and returns the note that names the
// kit, because the kit itself does not become a line. Removal and inserts share one transaction,
// so they are committed together.
QString issueKit(DocEntry &entry, const QDate &date, const QString &kit, const QString &kitName, double kits)
{
    const DocKind &k = spxsKind();
    const QString &op = ctx().gAdminName;
    Transaction tr;
    // The operator's lines go; the number is then claimed like every other
    // path that adds lines.
    entry.discard();
    const QString number = entry.claimForNewLines(date);
    // Each material is sold at its own preset price with discount 1 and carries its average cost.
    // A quantity of 4 at price 5 and cost 3 gives an amount of 20 and a cost of 12.
    for (const KitMaterial &m : kitMaterials(kit, kits))
        db::execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,t_zp,"
                                   "ls_cbj,ls_zcb) values (?,?,?,?,?,?,1,1,'','',?,?)"),
                    {number, m.salePrice, m.quantity, m.salePrice * m.quantity, m.goods, op, m.average,
                     m.average * m.quantity});
    // Rounds amounts and costs in one statement after the inserts. It covers all the operator's
    // lines under the number, which are the ones just written, as the earlier ones were discarded.
    if (ctx().zjews())
        db::execSql(QStringLiteral("update jxc_lsxssp set ls_zje=round(ls_zje+0.000,2),ls_zcb=round(ls_zcb+0.000,2) "
                                   "where %1")
                        .arg(ownLinesWhere(k, QStringLiteral("jxc_lsxssp"))),
                    {number, op});
    tr.commit();
    return kitName + QStringLiteral("：【数量：") + numberText(kits) + QStringLiteral("】 配料出库。");
}

// --- the suspended sale --------------------------------------------------------------------------

bool hasSuspendedSale()
{
    // Any one row answers the question, hence limit 1. The flag 'XS' and the operator mark the
    // slot, the same pair that suspendSale and recallSale use.
    return !db::getSqlValue(QStringLiteral("select g_sn from jxc_lsxssptemp where ls_flag='XS' and a_name=? limit 1"),
                            {ctx().gAdminName})
                .isEmpty();
}

// Moves the operator's unsaved lines into the slot for suspended sales and returns how many there
// were; 0 means refused or empty. There is one slot per operator.
int suspendSale(DocEntry &entry)
{
    const DocKind &k = spxsKind();
    const QString &op = ctx().gAdminName;
    // The lines of a sale with a payment stay under its number.
    if (const QString held = paymentHoldsSale(entry.number(), QStringLiteral("不能暂存，请保存本单。")); !held.isEmpty()) {
        prompt().information(held, kTitleSystem, PromptIcon::Information);
        return 0;
    }
    Transaction tr;
    // Counted before discard(), after which the lines are gone.
    const int lines = entry.lineCount();
    // The old slot is emptied first, or the lines of two sales would be mixed and recalled as one.
    db::execSql(QStringLiteral("delete from jxc_lsxssptemp where ls_flag='XS' and a_name=?"), {op});
    // The document number is not copied, as recallSale claims one for the lines it brings back.
    // Inserting in id order is what lets the recall restore the sequence by rowid.
    db::execSql(QStringLiteral("insert into jxc_lsxssptemp (g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,a_name,ls_flag,t_zp,"
                               "t_ph,ls_cbj,ls_zcb) select g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,a_name,'XS',t_zp,t_ph,"
                               "ls_cbj,ls_zcb from jxc_lsxssp where %1 order by id")
                    .arg(ownLinesWhere(k, QStringLiteral("jxc_lsxssp"))),
                {entry.number(), op});
    // Has to follow the copy, which reads the very lines removed here.
    entry.discard();
    tr.commit();
    return lines;
}

// Brings the suspended lines back into the entry and returns their number. Lines already in the
// entry are not removed here.
int recallSale(DocEntry &entry, const QDate &date)
{
    const QString &op = ctx().gAdminName;
    Transaction tr;
    const int lines =
        db::getSqlValue(QStringLiteral("select count(*) from jxc_lsxssptemp where ls_flag='XS' and a_name=?"), {op}).toInt();
    // Returns before a number is claimed, so an empty slot does not use one up.
    if (lines == 0) {
        tr.commit();
        return 0;
    }
    const QString number = entry.claimForNewLines(date);
    // The operator is bound twice: first as the value stored in a_name, then as the filter on the
    // slot. The coalesce calls fill null marks, remarks and costs, so the restored lines hold no
    // nulls in those fields.
    db::execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,a_name,t_zp,t_ph,"
                               "ls_cbj,ls_zcb) select ?,g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,?,coalesce(t_zp,''),"
                               "coalesce(t_ph,''),coalesce(ls_cbj,0),coalesce(ls_zcb,0) from jxc_lsxssptemp where "
                               "ls_flag='XS' and a_name=? order by rowid"),
                {number, op, op});
    // The slot is emptied within the same transaction as the insert, so that a sale cannot be
    // recalled a second time and its lines are not kept in both tables.
    db::execSql(QStringLiteral("delete from jxc_lsxssptemp where ls_flag='XS' and a_name=?"), {op});
    tr.commit();
    return lines;
}

// Sets the function behind the payment button, replacing an earlier one. Passing an empty function
// brings back the "not available" message of runPayment.
void setSpxsPayment(std::function<void(DocWindow &)> open) { paymentHook() = std::move(open); }

// --- the audit dialog ----------------------------------------------------------------------------

AuditCheckValues readSpxsCheck(qint64 headerId)
{
    // Names the fields by position for the shared reader: table, state, date, note, receivable,
    // received, settlement, then the customer's table, key and name. Swapping two of them would
    // compile, since all are strings.
    static const AuditCheckSource source{QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"),
                                         QStringLiteral("ls_xsrq"),   QStringLiteral("ls_note"),
                                         QStringLiteral("ls_yfje"),   QStringLiteral("ls_sfje"),
                                         QStringLiteral("ls_jsfs"),   QStringLiteral("jxc_khxx"),
                                         QStringLiteral("kh_sn"),     QStringLiteral("kh_name")};
    return readAuditCheck(source, headerId);
}

// Audits with the figures entered in the dialog. No shortage or prepayment answer is set here, as
// this path has not gone through spxsBeforeSave.
AuditResult saveSpxsChecked(qint64 headerId, double received, int settlement, const QString &note)
{
    TradeAuditInput in;
    in.paid = received;
    in.settlement = settlement;
    // The cut to 100 characters comes after the conversion, so the limit holds for the text as
    // stored, even where the conversion changes its length.
    in.note = makeSqlSafeValue(note.trimmed()).left(100);
    return auditSpxs(headerId, in);
}

} // namespace jxc::trade
