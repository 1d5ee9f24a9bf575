/*
 * Builds the statement behind the payment records list, deletes one record and lays out the
 * printed list, all without widgets. The list statement names the computed column xsje, and the
 * layout prints and totals that same field, so renaming it in one place blanks the other. Text
 * typed by the user reaches the database as bound values, which must be appended in the order of
 * the question marks. The delete works inside one transaction and answers with a plain bool,
 * having told the operator itself when the books refused.
 */
#include "trade/wxcxlogic.h"

#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/db/db.h"
#include "report/layoutkit.h"
#include "trade/scanpaybook.h"

namespace jxc::trade {

docframe::SqlText wxcxSql(const QDate &from, const QDate &to, const QString &key, WalletKind kind)
{
    // The fees are stored in hundredths of a yuan. Dividing by 100.0 and not by 100 keeps the
    // fraction: 1999 gives 19.99, where whole-number division would give 19.
    QString sql = QStringLiteral("select *,total_fee/100.0 as xsje,refund_fee/100.0 as thje from jxc_wxfk "
                                 "where wx_time>=? and wx_time<=?");
    // wx_time is compared as text, so the upper bound needs its time part: with a bare
    // "2024-03-05" a record of "2024-03-05 09:10:00" would sort after the bound and the last day
    // would be lost.
    QVariantList binds{from.toString(QStringLiteral("yyyy-MM-dd")),
                       to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")};
    const QString k = key.trimmed();
    if (!k.isEmpty()) {
        // The brackets keep the "or" inside the period condition. The pattern is bound twice
        // because each of the two columns has its own placeholder; a blank key adds neither text
        // nor binds.
        sql += QStringLiteral(" and (%1 or %2)").arg(likeClause(QStringLiteral("gl_djh")), likeClause(QStringLiteral("a_name")));
        const QString pattern = likePattern(k, StoredAs::Plain);
        binds << pattern << pattern;
    }
    // All adds no condition. A record whose trade_type is null or empty is listed under WeChat and
    // not under Alipay, so the two kinds together do not count it twice.
    if (kind == WalletKind::WeChat)
        sql += QStringLiteral(" and (trade_type like '%weixin%' or ifnull(trade_type,'')='')");
    else if (kind == WalletKind::Alipay)
        sql += QStringLiteral(" and trade_type like '%alipay%'");
    return {sql + QStringLiteral(" order by id desc"), binds};
}

bool deletePaymentRecord(qint64 id)
{
    // A declined question and a failed delete both return false, so the caller can take true to
    // mean that the record is gone.
    if (!prompt().question(kDeleteRecordQuestion, QStringLiteral("信息提醒"), PromptIcon::Question))
        return false;
    // In a transaction, which waits for another desk's write lock with the
    // note; stopped, the record stays and the operator is told.
    try {
        Transaction t;
        // The list changes, not what the sale received: a confirmed record
        // of an older version, whose payment the books do not hold yet,
        // leaves it settled as paid (a repeat marked at the upgrade leaves
        // nothing, its first record stays).
        db::execSql(QStringLiteral("insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,auth_code,dd_time,dd_state,"
                                   "dd_note,wx_flag,a_name) select ifnull(r.out_trade_no,r.gl_djh),r.gl_djh,r.total_fee,"
                                   "r.auth_code,r.wx_time,?,?||ifnull(r.transaction_id,''),r.wx_flag,r.a_name from "
                                   "jxc_wxfk r where r.id=? and ifnull(r.err_msg,'')<>? and ifnull(r.transaction_id,'') "
                                   "not like ? and not exists (select 1 from jxc_wxfkdd d where "
                                   "d.out_trade_no=ifnull(r.out_trade_no,r.gl_djh) and d.dd_state=?)"),
                    {int(PaymentState::Paid), kPaidNote, id, kPendingText, QStringLiteral("%-重复%"),
                     int(PaymentState::Paid)});
        // Has to follow the insert above, which selects its values from this very row; deleted
        // first, nothing would be left to carry over.
        db::execSql(QStringLiteral("delete from jxc_wxfk where id=?"), {id});
        t.commit();
    } catch (const AppError &e) {
        // Reached when a statement or the commit raises AppError.
        prompt().information(e.text(), kTitleSystem, PromptIcon::Warning);
        return false;
    }
    return true;
}

using namespace report;

Report paymentListLayout()
{
    Report r;
    r.name = QStringLiteral("wxcx");
    r.description = QStringLiteral("微信支付宝付款信息表");
    r.page.orientation = Orientation::Landscape;
    r.setVariable(QStringLiteral("date1"), QString());
    r.setVariable(QStringLiteral("date2"), QString());
    r.setVariable(QStringLiteral("printTime"), QString());
    const double w = r.page.printableRect().width();
    ReportBand &header = r.page.addBand(BandType::PageHeader, 8);
    addStyledText(header, QRectF(0, 1, w, 6), QStringLiteral("打印日期：[printTime]"), 9, false,
                  Qt::AlignRight | Qt::AlignVCenter);
    ReportBand &title = r.page.addBand(BandType::ReportTitle, 33);
    addStyledText(title, QRectF(0, 0, w, 10), QStringLiteral("微信支付宝付款信息表"), 15, true, Qt::AlignCenter);
    addStyledText(title, QRectF(0, 12, w, 6), QStringLiteral("查询日期：[date1] 至 [date2]"), 9.5, false, Qt::AlignCenter);
    // Widths add up to the printable width of A4 landscape; the number and
    // the two order numbers keep their full length.
    const QList<TableColumn> columns{listColumn("gl_djh", "单据号", 34),
                                     listColumn("xsje", "发生金额", 24, true),
                                     listColumn("trade_type", "交易类型", 32),
                                     listColumn("wx_time", "发生时间", 38),
                                     listColumn("a_name", "操作员", 22),
                                     listColumn("transaction_id", "机器订单号", 0),
                                     listColumn("auth_code", "授权码", 44)};
    // The table starts at 20 and is 13 high, which just fills the title band's 33. It reads the
    // dataset named like the report, so the data must be supplied as "wxcx".
    addListTable(title, QRectF(0, 20, w, 13), r.name, columns);
    ReportBand &summary = r.page.addBand(BandType::ReportSummary, 8);
    // Lines up with the table above: the label takes the 34 of the number column, and the total
    // starts at 34 and is 24 wide, right under xsje.
    addStyledText(summary, QRectF(0, 1, 34, 6), QStringLiteral("金额合计："), 9, true);
    addSumText(summary, QRectF(34, 1, 24, 6), QStringLiteral("xsje"), r.name);
    addPageNumberFooter(r.page);
    return r;
}

} // namespace jxc::trade
