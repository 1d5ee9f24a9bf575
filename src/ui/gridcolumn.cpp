/*
 * Holds one grid column's settings and works out the least width it should get. Apart from
 * setWidth(), the setters store a value and then tell the grid through changed(). The kind guessed
 * once in the constructor, overruled by content() when a format or the currency flag is set, picks
 * the sample text that minimumWidth() measures. The footer is a kind, a text and a value together,
 * so a setter that changes the kind rewrites all three.
 */
#include "ui/gridcolumn.h"

#include "core/base/formats.h"
#include "ui/datagrid.h"
#include "ui/figuretext.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace jxc {

GridColumn::GridColumn(DataGrid *grid, int index, const QString &field, const QString &caption, int width)
    : m_grid(grid), m_index(index), m_field(field), m_caption(caption), m_designWidth(width),
      m_content(guessContent(field, caption))
{
}

// The first test that matches decides, so the order below is the ranking. Field names are compared
// in lower case, captions as they stand; a column that matches nothing is plain Text.
GridColumn::Content GridColumn::guessContent(const QString &field, const QString &caption)
{
    const QString f = field.toLower();
    const auto captionHas = [&caption](std::initializer_list<const char16_t *> words) {
        for (const char16_t *w : words) {
            if (caption.contains(QString::fromUtf16(w)))
                return true;
        }
        return false;
    };
    const auto fieldHas = [&f](std::initializer_list<const char *> parts) {
        for (const char *p : parts) {
            if (f.contains(QLatin1String(p)))
                return true;
        }
        return false;
    };
    if (captionHas({u"备注", u"说明"}) || fieldHas({"note"}) || f.endsWith(QLatin1String("_bz")))
        return Content::Remark;
    // Stands before the code test: a field ending in "djh" captioned "单据编号" is a document number
    // here, though "编号" alone would make it a Code.
    if (captionHas({u"单据号", u"单号"}) || f.endsWith(QLatin1String("djh")))
        return Content::DocNumber;
    // Tested before 日期, so a caption holding both words gets the 19-character sample and not the
    // 10-character one.
    if (captionHas({u"时间"}))
        return Content::DateTime;
    if (captionHas({u"日期"}) || f.endsWith(QLatin1String("rq")) || fieldHas({"date"}))
        return Content::Date;
    if (captionHas({u"电话", u"手机", u"传真"}) || fieldHas({"tele", "phone", "mobile", "fax"}))
        return Content::Phone;
    if (captionHas({u"编号", u"编码", u"代码", u"条码", u"帐号", u"账号"}) || f.endsWith(QLatin1String("_sn"))
        || f.endsWith(QLatin1String("sptm")))
        return Content::Code;
    return Content::Text;
}

// A kind set through setContent() wins. Otherwise a format or the currency flag gives Number
// without touching the guess: a column guessed as Code turns Number with "#0.00" and, if it is no
// currency column, is Code again once the pattern is emptied.
GridColumn::Content GridColumn::content() const
{
    if (!m_contentSet && (m_currency || !m_displayFormat.isEmpty()))
        return Content::Number;
    return m_content;
}

void GridColumn::setContent(Content content)
{
    m_content = content;
    m_contentSet = true;
    changed(false);
}

// The largest of the widths wins: caption, sample of the kind, footer and loaded rows, each with
// its padding. With texts of 50, 80, 100 and 70 pixels they come to 60, 92, 110 and 82, so the
// result is 110.
int GridColumn::minimumWidth() const
{
    // Cell and header texts sit between the style's margins.
    constexpr int cellPadding = 12;
    constexpr int captionPadding = 10;
    // The grid keeps the widths it measured: fitting the columns asks every
    // column for this width several times a search.
    int w = m_grid->headerTextWidth(m_caption) + captionPadding;
    QString sample;
    switch (content()) {
    case Content::DocNumber: sample = QStringLiteral("WW00000000000"); break;
    case Content::Date: sample = QStringLiteral("0000-00-00"); break;
    case Content::DateTime: sample = QStringLiteral("0000-00-00 00:00:00"); break;
    case Content::Code: sample = QStringLiteral("000000"); break;
    case Content::Phone: sample = QStringLiteral("0000-00000000"); break;
    case Content::Number: {
        // Eight integer digits for amounts, six for other figures, in the
        // column's own pattern (sign, separators, decimals); larger figures
        // widen the column as the rows bring them.
        if (m_sampleFormat != m_displayFormat || m_sampleAmount != m_amount || m_sample.isEmpty()) {
            // Negative, so that the pattern's minus sign is measured too. The sample is remade
            // only when the pattern or the amount flag changed; the test for an empty sample
            // covers the first call, when both may still equal their defaults.
            const double room = -(m_amount ? kAmountRoom : kNumberRoom);
            m_sample = m_displayFormat.isEmpty() ? QString::number(room, 'f', 2) : formatFloat(m_displayFormat, room);
            m_sampleFormat = m_displayFormat;
            m_sampleAmount = m_amount;
        }
        sample = m_sample;
        break;
    }
    case Content::Text:
    case Content::Remark: break;
    }
    if (!sample.isEmpty())
        w = std::max(w, m_grid->textWidth(sample) + cellPadding);
    // The footer's text or figure shows whole as well: a total outgrows the
    // rows it sums. Remarks take the spare width anyway.
    if (content() != Content::Remark) {
        constexpr int footerPadding = 10;  // the footer cell's margins and line
        const QString footer = m_grid->footerTextFor(this, false);
        if (!footer.isEmpty())
            w = std::max(w, m_grid->textWidth(footer) + footerPadding);
    }
    return std::max(w, m_dataWidth + cellPadding);
}

void GridColumn::changed(bool footerOnly) { m_grid->columnChanged(this, footerOnly); }

void GridColumn::setCaption(const QString &caption)
{
    m_caption = caption;
    changed(false);
}

void GridColumn::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    m_grid->view()->setColumnHidden(m_index, !visible);
    // A column shown again is measured before the fit, because fitting asks the columns for their
    // least widths.
    if (visible)
        m_grid->measureColumn(this);
    m_grid->fitColumns();
    changed(true);
}

int GridColumn::width() const { return m_grid->view()->columnWidth(m_index); }

void GridColumn::setWidth(int pixels)
{
    m_designWidth = std::max(1, pixels);
    if (!m_grid->columnAutoWidth())
        m_grid->view()->setColumnWidth(m_index, m_grid->baseWidth(this));
    m_grid->fitColumns();
}

void GridColumn::setBand(const QString &band)
{
    m_band = band;
    changed(false);
}

void GridColumn::setDisplayFormat(const QString &pattern)
{
    m_displayFormat = pattern;
    changed(false);
}

void GridColumn::setCurrency(bool on)
{
    m_currency = on;
    changed(false);
}

void GridColumn::setAmount(bool on)
{
    if (m_amount == on)
        return;
    // Picks which room minimumWidth() keeps for a Number; it does not make the column one, since
    // content() looks only at the format and the currency flag.
    m_amount = on;
    changed(false);
}

void GridColumn::setFooterSum()
{
    m_footerKind = FooterKind::Sum;
    m_footerText.clear();
    m_footerValue.reset();
    changed(true);
}

void GridColumn::setFooterCount(const QString &prefix)
{
    m_footerKind = FooterKind::Count;
    m_footerText = prefix;
    m_footerValue.reset();
    changed(true);
}

void GridColumn::setFooterText(const QString &text)
{
    m_footerKind = FooterKind::Text;
    m_footerText = text;
    // Text and value share the kind Text, and the export takes a value before a text, so an old
    // value left here would hide the new text.
    m_footerValue.reset();
    changed(true);
}

void GridColumn::setFooterValue(double value)
{
    m_footerKind = FooterKind::Text;
    m_footerText.clear();
    m_footerValue = value;
    changed(true);
}

void GridColumn::clearFooter()
{
    m_footerKind = FooterKind::None;
    m_footerText.clear();
    m_footerValue.reset();
    changed(true);
}

void GridColumn::setFooterFormat(const QString &pattern)
{
    m_footerFormat = pattern;
    changed(true);
}

void GridColumn::setFooterColor(const QColor &color)
{
    m_footerColor = color;
    changed(true);
}

} // namespace jxc
