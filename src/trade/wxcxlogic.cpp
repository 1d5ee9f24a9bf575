#include "trade/wxcxlogic.h"

#include "core/db.h"
#include "core/prompt.h"
#include "core/textsafety.h"

namespace jxc::trade {

docframe::SqlText wxcxSql(const QDate &from, const QDate &to, const QString &key, WalletKind kind)
{
    QString sql = QStringLiteral("select *,total_fee/100.0 as xsje,refund_fee/100.0 as thje from jxc_wxfk "
                                 "where wx_time>=? and wx_time<=?");
    QVariantList binds{from.toString(QStringLiteral("yyyy-MM-dd")),
                       to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")};
    const QString k = key.trimmed();
    if (!k.isEmpty()) {
        sql += QStringLiteral(" and (%1 or %2)").arg(likeClause(QStringLiteral("gl_djh")), likeClause(QStringLiteral("a_name")));
        const QString pattern = likePattern(k, StoredAs::Plain);
        binds << pattern << pattern;
    }
    if (kind == WalletKind::WeChat)
        sql += QStringLiteral(" and (trade_type like '%weixin%' or ifnull(trade_type,'')='')");
    else if (kind == WalletKind::Alipay)
        sql += QStringLiteral(" and trade_type like '%alipay%'");
    return {sql + QStringLiteral(" order by id desc"), binds};
}

bool deletePaymentRecord(qint64 id)
{
    if (!prompt().question(kDeleteRecordQuestion, QStringLiteral("信息提醒"), PromptIcon::Question))
        return false;
    db::execSql(QStringLiteral("delete from jxc_wxfk where id=?"), {id});
    return true;
}

namespace {

using namespace report;

TextObject *text(ReportBand &band, const QRectF &g, const QString &content, double size, bool bold = false,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    TextObject *t = band.addText(g, content, align);
    t->font.size = size;
    t->font.bold = bold;
    return t;
}

TableColumn column(const char *field, const char *title, double width, bool amount = false)
{
    TableColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    if (amount) {
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        c.format.kind = DisplayFormat::Kind::Number;
        c.format.decimals = 2;
    }
    return c;
}

} // namespace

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
    text(header, QRectF(0, 1, w, 6), QStringLiteral("打印日期：[printTime]"), 9, false,
         Qt::AlignRight | Qt::AlignVCenter);
    ReportBand &title = r.page.addBand(BandType::ReportTitle, 33);
    text(title, QRectF(0, 0, w, 10), QStringLiteral("微信支付宝付款信息表"), 15, true, Qt::AlignCenter);
    text(title, QRectF(0, 12, w, 6), QStringLiteral("查询日期：[date1] 至 [date2]"), 9.5, false, Qt::AlignCenter);
    // Widths add up to the printable width of A4 landscape; the number and
    // the two order numbers keep their full length.
    const QList<TableColumn> columns{column("gl_djh", "单据号", 34),
                                     column("xsje", "发生金额", 24, true),
                                     column("trade_type", "交易类型", 32),
                                     column("wx_time", "发生时间", 38),
                                     column("a_name", "操作员", 22),
                                     column("transaction_id", "机器订单号", 0),
                                     column("auth_code", "授权码", 44)};
    auto table = std::make_unique<TableObject>();
    table->geometry = QRectF(0, 20, w, 13);
    table->dataset = r.name;
    table->font.size = 9;
    table->wordWrap = true;
    table->columns = columns;
    title.add(std::move(table));
    ReportBand &summary = r.page.addBand(BandType::ReportSummary, 8);
    text(summary, QRectF(0, 1, 34, 6), QStringLiteral("金额合计："), 9, true);
    TextObject *sum = text(summary, QRectF(34, 1, 24, 6), QStringLiteral("[SUM(wxcx.\"xsje\")]"), 9, true,
                           Qt::AlignRight | Qt::AlignVCenter);
    sum->format.kind = DisplayFormat::Kind::Number;
    sum->format.decimals = 2;
    sum->format.thousands = true;
    ReportBand &footer = r.page.addBand(BandType::PageFooter, 7);
    text(footer, QRectF(0, 1, w, 5), QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页"), 8, false,
         Qt::AlignRight | Qt::AlignVCenter);
    return r;
}

} // namespace jxc::trade
