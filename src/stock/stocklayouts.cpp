#include "stock/stocklayouts.h"

namespace jxc::stock {

using namespace report;

namespace {

TextObject *text(ReportBand &band, const QRectF &g, const QString &content, double size, bool bold = false,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    TextObject *t = band.addText(g, content, align);
    t->font.size = size;
    t->font.bold = bold;
    return t;
}

void pageFooter(ReportPage &page)
{
    const double w = page.printableRect().width();
    ReportBand &footer = page.addBand(BandType::PageFooter, 7);
    text(footer, QRectF(0, 1, w, 5), QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页"), 8, false,
         Qt::AlignRight | Qt::AlignVCenter);
}

TableColumn column(const char *field, const char *title, double width, bool number = false)
{
    TableColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    if (number) {
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        c.format.kind = DisplayFormat::Kind::Number;
        c.format.decimals = 2;
    }
    return c;
}

TextObject *total(ReportBand &band, const QRectF &g, const QString &field, const QString &dataset)
{
    TextObject *t = text(band, g, QStringLiteral("[SUM(%1.\"%2\")]").arg(dataset, field), 9, true,
                         Qt::AlignRight | Qt::AlignVCenter);
    t->format.kind = DisplayFormat::Kind::Number;
    t->format.decimals = 2;
    t->format.thousands = true;
    return t;
}

// The title band of a list: heading, "当前仓库：[ckName]", "打印日期：" and the
// table over the report's dataset.
ReportBand &listTitle(Report &r, const QString &heading, const QList<TableColumn> &columns)
{
    r.setVariable(QStringLiteral("ckName"), QString());
    const double w = r.page.printableRect().width();
    ReportBand &title = r.page.addBand(BandType::ReportTitle, 33);
    text(title, QRectF(0, 0, w, 10), heading, 15, true, Qt::AlignCenter);
    text(title, QRectF(0, 12, w / 2, 6), QStringLiteral("当前仓库：[ckName]"), 9.5);
    text(title, QRectF(w / 2, 12, w / 2, 6), QStringLiteral("打印日期：[Date]"), 9.5, false,
         Qt::AlignRight | Qt::AlignVCenter);
    auto table = std::make_unique<TableObject>();
    table->geometry = QRectF(0, 20, w, 13);
    table->dataset = r.name;
    table->font.size = 9;
    table->wordWrap = true;
    table->columns = columns;
    title.add(std::move(table));
    return title;
}

} // namespace

Report reminderLayout()
{
    Report r;
    r.name = QStringLiteral("sjtxkc");
    r.description = QStringLiteral("库存报警表");
    listTitle(r, QStringLiteral("库存报警商品"),
              {column("g_sn", "商品编号", 28), column("g_name", "商品名称", 0), column("dw_name", "单位", 14),
               column("gg_name", "规格型号", 28), column("color_name", "颜色", 16), column("kc", "当前库存", 22, true),
               column("g_zdkc", "库存下限", 22, true)});
    pageFooter(r.page);
    return r;
}

Report stockQueryLayout()
{
    Report r;
    r.name = QStringLiteral("kccx");
    r.description = QStringLiteral("库存查询表");
    r.page.orientation = Orientation::Landscape;
    const QString ds = r.name;
    const double w = r.page.printableRect().width();
    // Widths add up to the printable width of A4 landscape (277 mm).
    listTitle(r, QStringLiteral("当前库存查询"),
              {column("g_sn", "商品编号", 28), column("g_name", "商品名称", 0), column("gc_name", "商品类别", 26),
               column("dw_name", "单位", 12), column("gg_name", "规格型号", 26), column("kcsl", "当前库存", 22, true),
               column("cbjj", "成本均价", 22, true), column("kczje", "库存总值", 26, true),
               column("g_sj", "预设售价", 22, true), column("xszje", "售价总值", 26, true)});
    ReportBand &summary = r.page.addBand(BandType::ReportSummary, 8);
    text(summary, QRectF(0, 1, 60, 6), QStringLiteral("合计："), 9, true);
    // Under the stock, stock value and sale value columns (their left edges).
    const double nameWidth = w - (28 + 26 + 12 + 26 + 22 + 22 + 26 + 22 + 26);
    const double kcslLeft = 28 + nameWidth + 26 + 12 + 26;
    total(summary, QRectF(kcslLeft, 1, 22, 6), QStringLiteral("kcsl"), ds);
    total(summary, QRectF(kcslLeft + 44, 1, 26, 6), QStringLiteral("kczje"), ds);
    total(summary, QRectF(kcslLeft + 44 + 26 + 22, 1, 26, 6), QStringLiteral("xszje"), ds);
    pageFooter(r.page);
    return r;
}

} // namespace jxc::stock
