/*
 * Builds the pieces the trade documents share: print variables, grid column lists, the preset
 * window of a return, and the SQL that stores, re-totals and copies documents. The column and
 * window functions only return values, while the variable setters write into the report they are
 * given. The settlement functions build their SQL from the names in SettledTables, so one body
 * works for several tables: insertSettledHeader writes a header, and retotalSettled later
 * recomputes its amounts from the lines. copyWholeDocument takes its source number from the login
 * context, stores lines under the return's number and then fills the entry state.
 */
#include "trade/tradekindkit.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/lookups.h"
#include "core/base/textsafety.h"
#include "core/books/ledger.h"
#include "core/db/db.h"
#include "docframe/docentry.h"
#include "docframe/docquery.h"
#include "report/reportmodel.h"

#include <QSqlQuery>
#include <cmath>

namespace jxc::trade {

using namespace docframe;

namespace {

// Table and key column are pasted into the SQL because identifiers cannot be bound, so they must
// be names fixed in the code; only the code itself is bound. An unknown code gives an empty map,
// from which each field reads as an empty string, so the callers need no test for it.
QVariantMap partnerRecord(const QString &table, const QString &key, const QString &code)
{
    return db::selectRows(QStringLiteral("select * from %1 where %2=? limit 1").arg(table, key), {code}).value(0);
}

} // namespace

void setCompanyVariables(report::Report &r)
{
    const LoginContext &c = ctx();
    r.setVariable(QStringLiteral("comName"), c.gCompanyName);
    r.setVariable(QStringLiteral("comTele"), c.gCompanyTele);
    r.setVariable(QStringLiteral("comAddress"), c.gCompanyAddress);
}

void setSupplierVariables(report::Report &r, const EntryPrint &e, SupplierName name)
{
    const QVariantMap g = partnerRecord(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"), e.partnerCode);
    // Shown prints the text of the entry, whatever the record holds; Stored prints the record's
    // name, which is empty when the code finds no record. The contact, phone and address come from
    // the record in both cases.
    r.setVariable(QStringLiteral("ghsName"), name == SupplierName::Shown ? e.partnerText.trimmed()
                                                                        : g.value(QStringLiteral("ghs_name")).toString());
    r.setVariable(QStringLiteral("ghsLxr"), g.value(QStringLiteral("ghs_lxr")).toString());
    r.setVariable(QStringLiteral("ghsTele"), g.value(QStringLiteral("ghs_tele")).toString());
    r.setVariable(QStringLiteral("ghsAddress"), g.value(QStringLiteral("ghs_address")).toString());
}

// The name comes from the entry and the rest from the record, so a partner code without a record
// still prints its name, with the other five variables empty.
void setCustomerVariables(report::Report &r, const EntryPrint &e)
{
    const QVariantMap k = partnerRecord(QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"), e.partnerCode);
    r.setVariable(QStringLiteral("khName"), e.partnerText.trimmed());
    r.setVariable(QStringLiteral("khBh"), k.value(QStringLiteral("kh_sn")).toString());
    r.setVariable(QStringLiteral("khLxr"), k.value(QStringLiteral("kh_lxr")).toString());
    r.setVariable(QStringLiteral("khTele"), k.value(QStringLiteral("kh_tele")).toString());
    r.setVariable(QStringLiteral("khAddress"), k.value(QStringLiteral("kh_address")).toString());
    r.setVariable(QStringLiteral("khNote"), k.value(QStringLiteral("kh_note")).toString());
}

void setSettledVariables(report::Report &r, const EntryPrint &e)
{
    r.setVariable(QStringLiteral("uName"), e.handlerText);
    r.setVariable(QStringLiteral("checker"), QString());
    r.setVariable(QStringLiteral("xxyh"), QString());
    r.setVariable(QStringLiteral("xxyf"), numberText(e.payable));
    r.setVariable(QStringLiteral("xxsf"), numberText(e.paid));
}

void setAmountWords(report::Report &r, const EntryPrint &e)
{
    // The amount is formatted to two decimals before it is put into words: 12.5 is passed on as
    // "12.50".
    r.setVariable(QStringLiteral("yf"), getCapitalAmount(QString::number(e.payable, 'f', 2)));
    r.setVariable(QStringLiteral("sf"), getCapitalAmount(QString::number(e.paid, 'f', 2)));
}

ColumnDefs purchasePickedColumns()
{
    return {
        column("g_name", "商品名称", 130, ColumnRole::Text, ColumnFooter::Count),
        column("dw_name", "单位", 45),
        column("ts_dj", "进价", 70, ColumnRole::Price),
        column("ts_sl", "数量", 65, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ts_zje", "总金额", 80, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 80, ColumnRole::Remark),
    };
}

ColumnDefs saleGoodsColumns(const ColumnDefs &hidden)
{
    // The footer reads across two neighbouring columns: the label sits under g_sn and the count
    // under g_name, so the two must stay side by side.
    ColumnDefs c = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Label, "商品数："),
        column("g_name", "商品名称", 160, ColumnRole::Text, ColumnFooter::CountValue),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 90),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("g_sj", "预设售价", 80, ColumnRole::Price),
        column("kc_sl", "库存数", 70, ColumnRole::Quantity),
    };
    // The caller's columns go in before g_jj, which therefore stays the last column whatever is
    // passed.
    c << hidden << column("g_jj", "参考进价", 60, ColumnRole::Hidden);
    return c;
}

ColumnDefs saleHistoryColumns()
{
    return {
        column("ls_xsrq", "销售日期", 130),
        column("gl_djh", "单据号", 115),
        column("ls_dj", "销售单价", 80, ColumnRole::Price),
        column("ls_sl", "数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ls_zje", "总金额", 90, ColumnRole::Price),
    };
}

DocWindowDef returnWindowBase(const QString &formName)
{
    // The settings below are written into the first kind that baseWindow returns, so it must
    // deliver at least one. The references k, et, lt and b point into w.kinds; adding a kind while
    // they are in use could leave them dangling.
    DocWindowDef w = baseWindow(formName);
    w.pendingGridName = QStringLiteral("cxGrid21View");
    w.pendingLinesGridName = QStringLiteral("cxGrid22View");
    w.queryFromPreviousMonth = true;
    DocKind &k = w.kinds[0];
    k.partner.addCaption = QString();
    k.saveConfirmUnaudited = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，"
                                            "可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！");
    k.saveConfirmAudited =
        QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“退货查询”中取消审核！");
    k.cancelOutsideListText = DocQuery::cancelOutsideListHintText();
    k.lockWarehouseWhileLines = true;

    EntryTabDef &et = k.entryTab;
    et.addOldCaption = QStringLiteral("添加商品(F2)");
    et.addNewVisible = false;
    et.payableCaption = QStringLiteral("应收金额：");
    et.paidCaption = QStringLiteral("实收金额：");
    et.settlementText = QStringLiteral("余款记入应付帐款");
    // Works together with addRequiresPartner below: the partner has to be chosen before goods are
    // added, and stays fixed as long as lines exist.
    et.lockPartnerWhileLines = true;
    et.deleteSetsPaidToTotal = true;
    et.addRequiresPartner = true;

    ListTabsDef &lt = k.listTabs;
    lt.auditAllCaption = QStringLiteral("审核数据");
    lt.changeCaption = QStringLiteral("更改");
    lt.queryDateCaption = QStringLiteral("开单日期：");
    lt.pendingMenu = {{QStringLiteral("查看单据(&Y)"), PendingMenuAction::View},
                      {QStringLiteral("审核单据(&Z)"), PendingMenuAction::Audit}};

    BrowserDef &b = k.browser;
    b.defaultQuantity = false;
    // Matches addNewVisible above: neither the entry tab nor the browser offers goods that do not
    // exist yet.
    b.newGoods = false;
    b.partnerOnlyBox = false;
    b.askDuplicate = false;
    k.lineAmountEdit = false;
    k.linePriceCaption = QStringLiteral("退货单价：");
    return w;
}

ColumnDefs returnEntryColumns(const ColumnDefs &extra)
{
    ColumnDefs c = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 170),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 100),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("th_dj", "单价", 85, ColumnRole::Price),
        column("th_sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("th_zje", "总金额", 95, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 130, ColumnRole::Remark),
        column("id", "id", 40, ColumnRole::Hidden),
        column("g_jm", "简码", 60, ColumnRole::Hidden),
        column("g_sccs", "生产厂商", 80, ColumnRole::Hidden),
        column("g_kc", "库存", 60, ColumnRole::Hidden),
        column("g_bz", "商品备注", 80, ColumnRole::Hidden),
        column("gl_djh", "单据号", 100, ColumnRole::Hidden),
        column("a_name", "操作员", 60, ColumnRole::Hidden),
    };
    // With an empty extra the production date and serial number follow a_name directly.
    c << extra;
    c << column("t_scrq", "生产日期", 80, ColumnRole::Hidden) << column("g_xlh", "序列号", 80, ColumnRole::Hidden);
    return c;
}

// The document number is visible here and carries the count, whereas returnEntryColumns hides it.
ColumnDefs returnLineColumns()
{
    return {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 160),
        column("dw_name", "单位", 50),
        column("gg_name", "规格型号", 95),
        column("color_name", "颜色", 60, ColumnRole::Colour),
        column("th_dj", "单价", 85, ColumnRole::Price),
        column("th_sl", "数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("th_zje", "总金额", 95, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 110, ColumnRole::Remark),
        column("a_name", "操作员", 70),
    };
}

// Opens no transaction of its own, so a caller that needs the header and its adjustment stored
// together must hold one around the call.
void insertSettledHeader(const SettledTables &t, EntryHeader &h, const QString &date)
{
    const LoginContext &c = ctx();
    const bool settleByPaid = h.settlement == 0;
    // Example with payable 100 and paid 95: settlement 0 stores 95 as payable when xsjgts is "0",
    // and 100 otherwise. Any other settlement stores 100 and 95 as they are.
    const double storedPayable = settleByPaid && c.xsjgts() == QLatin1String("0") ? h.paid : h.payable;
    const QString &p = t.prefix;
    // The column list and the values must stay in step: nine bound values, then the constants for
    // status 0, no checker, no check date and two zero amounts, and the settlement bound last. The
    // names are filled in by a single arg call. The note is trimmed and cut to 200 characters.
    QSqlQuery q = db::run(QStringLiteral("insert into %1 (gl_djh,%2,ck_sn,%3,%4yfje,%4sfje,u_sn,%4note,a_name,%4status,"
                                         "%4checker,%4chkrq,%4yhje,%4th,%4jsfs) values (?,?,?,?,?,?,?,?,?,0,'','',0,0,?)")
                              .arg(t.header, t.partnerKey, t.dateColumn, p),
                          {h.number, h.partner, h.warehouse, date, storedPayable, h.paid, h.handler,
                           h.note.trimmed().left(200), c.gAdminName, h.settlement});
    h.id = db::lastInsertId(q);
    // The tolerance ignores the residue of floating-point sums: 0.1 + 0.2 against 0.3 counts as
    // equal, while a difference of 0.01 is adjusted. adjustToPaid is null by default, so tables
    // used with settlement 0 must set it. It gets the entry's own payable, not storedPayable,
    // which may already equal the paid amount.
    if (settleByPaid && std::fabs(h.paid - h.payable) > 1e-9)
        t.adjustToPaid(h.number, h.paid, h.payable);
}

// The status is not tested here, so callers must pass a header that is still pending. A header
// that no longer exists is left without any write.
void retotalSettled(const SettledTables &t, qint64 headerId)
{
    const QString &p = t.prefix;
    const QVariantMap h =
        db::selectRows(QStringLiteral("select gl_djh,%1jsfs from %2 where id=?").arg(p, t.header), {headerId}).value(0);
    if (h.isEmpty())
        return;
    const QString number = h.value(QStringLiteral("gl_djh")).toString();
    // Lines of kPseudoGoods are left out of this sum and counted in the next one. With goods lines
    // of 100 and a pseudo line of -5, goods is 100 and all is 95. Both sums pass through
    // numberText and back, so the header stores the figure as its text form gives it.
    const double goods = textNumber(numberText(textNumber(
        db::getSqlValue(QStringLiteral("select sum(%1) from %2 where g_sn<>? and gl_djh=?").arg(t.lineAmount, t.lines),
                        {kPseudoGoods, number}))));
    const double all = textNumber(numberText(textNumber(db::getSqlValue(
        QStringLiteral("select sum(%1) from %2 where gl_djh=?").arg(t.lineAmount, t.lines), {number}))));
    // With settlement 1 and the parameter on, only the payable is written and the paid amount
    // stays as entered. Otherwise the example above stores payable 100 and paid 95.
    if (db::valueText(h.value(p + QStringLiteral("jsfs"))) == QLatin1String("1") && ctx().isOn(t.keepPaidParam))
        db::execSql(QStringLiteral("update %1 set %2yfje=? where id=?").arg(t.header, p), {goods, headerId});
    else
        db::execSql(QStringLiteral("update %1 set %2yfje=?,%2sfje=? where id=?").arg(t.header, p),
                    {goods, all, headerId});
}

TradeAuditInput returnAuditInput(double refund, const QString &note)
{
    TradeAuditInput in;
    in.paid = refund;
    // The text is cut after it is made SQL-safe, so the limit of 100 holds for the final text even
    // if that step lengthens it.
    in.note = makeSqlSafeValue(note.trimmed()).left(100);
    return in;
}

void copyWholeDocument(const DocKind &kind, const ReturnCopySource &source, EntryState &state)
{
    LoginContext &c = ctx();
    // This is a copy, not a reference: the number is still needed after gZdthDjh is cleared.
    const QString document = c.gZdthDjh;
    // Clearing here drops the number even if the lookup fails. Without forgetFirst, a failed
    // lookup leaves gZdthDjh set.
    if (source.forgetFirst)
        c.gZdthDjh.clear();
    if (document.isEmpty())
        return;
    // These are inner joins, so the document is found only if its partner, warehouse and handler
    // still exist and its status is 1. The partner's name column also serves as the key into the
    // result, so it must be given without a table alias.
    const QVariantMap r = db::selectRows(
        QStringLiteral("select a.*,b.%1,c.ck_name,d.u_name from %2 a,%3 b,jxc_ckxx c,jxc_user d where a.%4=b.%4 and "
                       "a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and a.gl_djh=? and a.%5=1 order by a.id limit 1")
            .arg(source.partnerName, source.header, source.partnerTable, source.partnerKey, source.status),
        {document}).value(0);
    if (r.isEmpty())
        return;  // the document is gone: an ordinary new return
    {
        // The number is replaced only when the operator has no lines under it and others hold it.
        // The new number goes into state before the copy, so the entry and its stored lines agree.
        // The scope ends the transaction before the rest of state is filled.
        Transaction tr;
        // The copy claims the number like every other path that adds lines.
        if (ownLineCount(kind, state.number) == 0 && isNumberHeldByOthers(kind, state.number))
            state.number = freshNumber(kind, dateText(QDate::currentDate()));
        // The placeholders in copyLines must come in this order: return number, operator, source
        // document.
        db::execSql(source.copyLines, {state.number, c.gAdminName, document});
        tr.commit();
    }
    if (!source.forgetFirst)
        c.gZdthDjh.clear();
    state.changed = true;
    state.partnerCode = r.value(source.partnerKey).toString();
    state.partnerText = r.value(source.partnerName).toString();
    state.warehouseText = r.value(QStringLiteral("ck_name")).toString();
    state.handlerText = r.value(QStringLiteral("u_name")).toString();
    state.note = r.value(source.note).toString();
    // Both amounts are the source header's, not a sum of the copied lines; keepTotals below marks
    // them to be kept.
    state.payable = r.value(source.payable).toDouble();
    state.paid = r.value(source.paid).toDouble();
    state.lockPartner = true;
    state.lockWarehouse = true;
    state.keepTotals = true;
}

} // namespace jxc::trade
