/*
 * Builds the two list reports as objects in memory, each from a title band with the table and a
 * page number footer; the stock query adds a band of totals. Both go through listTitle, which
 * takes the report's name as the table's dataset and measures the page when it is called. Name and
 * orientation therefore have to be set before that call.
 */
#include "stock/stocklayouts.h"

#include "report/layoutkit.h"

namespace jxc::stock {

using namespace report;

namespace {

// The title band of a list: heading, "当前仓库：[ckName]", "打印日期：" and the
// table over the report's dataset.
ReportBand &listTitle(Report &r, const QString &heading, const QList<TableColumn> &columns)
{
    // Declares the variable that the "[ckName]" text below refers to; it stays empty until a user
    // of the layout sets it.
    r.setVariable(QStringLiteral("ckName"), QString());
    const double w = r.page.printableRect().width();
    // The height of 33 is used up exactly: heading 0 to 10, the two small texts 12 to 18, table 20
    // to 33. A taller part needs a taller band.
    ReportBand &title = r.page.addBand(BandType::ReportTitle, 33);
    addStyledText(title, QRectF(0, 0, w, 10), heading, 15, true, Qt::AlignCenter);
    addStyledText(title, QRectF(0, 12, w / 2, 6), QStringLiteral("当前仓库：[ckName]"), 9.5);
    addStyledText(title, QRectF(w / 2, 12, w / 2, 6), QStringLiteral("打印日期：[Date]"), 9.5, false,
                  Qt::AlignRight | Qt::AlignVCenter);
    addListTable(title, QRectF(0, 20, w, 13), r.name, columns);
    return title;
}

} // namespace

Report reminderLayout()
{
    Report r;
    r.name = QStringLiteral("sjtxkc");
    r.description = QStringLiteral("库存报警表");
    listTitle(r, QStringLiteral("库存报警商品"),
              {listColumn("g_sn", "商品编号", 28), listColumn("g_name", "商品名称", 0), listColumn("dw_name", "单位", 14),
               listColumn("gg_name", "规格型号", 28), listColumn("color_name", "颜色", 16), listColumn("kc", "当前库存", 22, true),
               listColumn("g_zdkc", "库存下限", 22, true)});
    addPageNumberFooter(r.page);
    return r;
}

Report stockQueryLayout()
{
    Report r;
    r.name = QStringLiteral("kccx");
    r.description = QStringLiteral("库存查询表");
    // Has to precede the width below and listTitle, or both would measure the page in its former
    // orientation.
    r.page.orientation = Orientation::Landscape;
    const QString ds = r.name;
    const double w = r.page.printableRect().width();
    // Widths add up to the printable width of A4 landscape (277 mm).
    listTitle(r, QStringLiteral("当前库存查询"),
              {listColumn("g_sn", "商品编号", 28), listColumn("g_name", "商品名称", 0), listColumn("gc_name", "商品类别", 26),
               listColumn("dw_name", "单位", 12), listColumn("gg_name", "规格型号", 26), listColumn("kcsl", "当前库存", 22, true),
               listColumn("cbjj", "成本均价", 22, true), listColumn("kczje", "库存总值", 26, true),
               listColumn("g_sj", "预设售价", 22, true), listColumn("xszje", "售价总值", 26, true)});
    ReportBand &summary = r.page.addBand(BandType::ReportSummary, 8);
    addStyledText(summary, QRectF(0, 1, 60, 6), QStringLiteral("合计："), 9, true);
    // Under the stock, stock value and sale value columns (their left edges).
    const double nameWidth = w - (28 + 26 + 12 + 26 + 22 + 22 + 26 + 22 + 26);
    // At 277 mm the other columns take 210, which leaves 67 for the name. The stock column then
    // starts at 28+67+26+12+26 = 159, the stock value at 203 and the sale value at 251, ending at
    // 277. A column changed in the table above needs the same change in these sums.
    const double kcslLeft = 28 + nameWidth + 26 + 12 + 26;
    addSumText(summary, QRectF(kcslLeft, 1, 22, 6), QStringLiteral("kcsl"), ds);
    addSumText(summary, QRectF(kcslLeft + 44, 1, 26, 6), QStringLiteral("kczje"), ds);
    addSumText(summary, QRectF(kcslLeft + 44 + 26 + 22, 1, 26, 6), QStringLiteral("xszje"), ds);
    addPageNumberFooter(r.page);
    return r;
}

} // namespace jxc::stock
