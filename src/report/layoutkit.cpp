/*
 * Places ready-styled objects straight into the band or page the caller passes in. The returned
 * pointers allow further styling after the object is in place, as addSumText does with the text it
 * gets from addStyledText.
 */
#include "report/layoutkit.h"

namespace jxc::report {

TextObject *addStyledText(ReportBand &band, const QRectF &geometry, const QString &content, double size, bool bold,
                          Qt::Alignment align)
{
    TextObject *t = band.addText(geometry, content, align);
    t->font.size = size;
    t->font.bold = bold;
    return t;
}

TableColumn listColumn(const char *field, const char *title, double width, bool number)
{
    TableColumn c;
    // Field names are read as Latin-1, while titles may hold Chinese text and need UTF-8.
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

TableObject *addListTable(ReportBand &band, const QRectF &geometry, const QString &dataset,
                          const QList<TableColumn> &columns)
{
    auto table = std::make_unique<TableObject>();
    table->geometry = geometry;
    table->dataset = dataset;
    table->font.size = 9;
    table->wordWrap = true;
    table->columns = columns;
    // The move hands ownership to the band, so the returned pointer must not be deleted.
    return band.add(std::move(table));
}

TextObject *addSumText(ReportBand &band, const QRectF &geometry, const QString &field, const QString &dataset)
{
    // Dataset d and field zje give [SUM(d."zje")].
    TextObject *t = addStyledText(band, geometry, QStringLiteral("[SUM(%1.\"%2\")]").arg(dataset, field), 9, true,
                                  Qt::AlignRight | Qt::AlignVCenter);
    t->format.kind = DisplayFormat::Kind::Number;
    t->format.decimals = 2;
    t->format.thousands = true;
    return t;
}

void addPageNumberFooter(ReportPage &page)
{
    const double w = page.printableRect().width();
    ReportBand &footer = page.addBand(BandType::PageFooter, 7);
    // The box spans the printable width, so right alignment ends at its edge.
    addStyledText(footer, QRectF(0, 1, w, 5), QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页"), 8, false,
                  Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace jxc::report
