/*
 * Holds the working parts of the report model: number formatting, band and page geometry, and the
 * name lookups for variables and datasets. A displayed value is first tested for being a number,
 * then rounded, grouped and given its symbol and sign; a value that fails the test comes back as
 * plain text. Bands own their objects through unique pointers, so copying a band, or a page
 * holding it, clones the objects one by one. Band type, paper, variable and dataset names are
 * matched without regard to letter case, and an unknown paper name falls back to a default instead
 * of failing.
 */
#include "report/reportmodel.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/db/db.h"

#include <algorithm>
#include <cmath>

namespace jxc::report {

// --- fonts, formats ----------------------------------------------------------

QFont ReportFont::toQFont() const
{
    QFont f(family.isEmpty() ? kDefaultFontFamily : family);
    // QFont accepts only point sizes above zero, so zero or a negative size takes the default. The
    // colour is not part of a QFont and has to be taken from the ReportFont separately.
    f.setPointSizeF(size > 0 ? size : kDefaultFontSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

namespace {

// Accepts numeric types and strings that parse completely as a number. Other types, such as
// booleans and dates, are refused and stay text, as are infinity and NaN. `out` may have been
// written even when the result is false.
bool numberOf(const QVariant &value, double *out)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
 *out = value.toDouble();
        return std::isfinite(*out);
    case QMetaType::QString: {
        const QString t = value.toString().trimmed();
        if (t.isEmpty())
            return false;
        bool ok = false;
 *out = t.toDouble(&ok);
        return ok && std::isfinite(*out);
    }
    default:
        return false;
    }
}

// Expects digits only, since a sign would be counted as a digit. A comma goes in wherever a
// multiple of three digits remains: "1234567" gets one before the 2 (six left) and one before the
// 5 (three left), giving "1,234,567".
QString groupThousands(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

} // namespace

int DisplayFormat::effectiveDecimals() const
{
    switch (decimalsFrom) {
    case Decimals::Amount:
        return jxc::ctx().xsws();
    case Decimals::Quantity:
        return jxc::ctx().cbjs();
    case Decimals::Fixed:
        break;
    }
    return decimals;
}

// Works on the absolute value and puts the sign on last, so that it stands before the symbol. With
// two decimals, thousands and the symbol ￥, -1234567.5 becomes "1234567.50", then "1,234,567.50",
// "￥1,234,567.50" and finally "-￥1,234,567.50".
QString DisplayFormat::apply(const QVariant &value, bool *ok) const
{
    double v = 0;
    if (kind == Kind::None || !numberOf(value, &v)) {
        if (ok)
 *ok = false;
        if (value.typeId() == QMetaType::Double)
            return jxc::numberText(value.toDouble());
        return value.toString();
    }
    // The decimals may come from a system parameter, so they are limited to 0 to 10 here, whatever
    // their source.
    const int d = qBound(0, effectiveDecimals(), 10);
    double rounded = jxc::roundToDecimals(v, d);
    QString text = QString::number(std::fabs(rounded), 'f', d);
    // The minus sign needs a nonzero digit in the rounded text, so -0.001 with two decimals shows
    // as "0.00", not "-0.00".
    const bool negative = rounded < 0 && std::any_of(text.cbegin(), text.cend(), [](QChar c) {
                              return c >= QLatin1Char('1') && c <= QLatin1Char('9');
                          });
    QString whole = text.section(QLatin1Char('.'), 0, 0);
    const QString fraction = d > 0 ? text.section(QLatin1Char('.'), 1) : QString();
    if (thousands)
        whole = groupThousands(whole);
    text = d > 0 ? whole + QLatin1Char('.') + fraction : whole;
    if (kind == Kind::Currency)
        text = symbol + text;
    if (negative)
        text = QLatin1Char('-') + text;
    if (ok)
 *ok = true;
    return text;
}

// --- bands, pages -------------------------------------------------------------

static const struct {
    BandType type;
    const char *name;
} kBandNames[] = {
    {BandType::ReportTitle, "ReportTitle"},     {BandType::PageHeader, "PageHeader"},
    {BandType::ColumnHeader, "ColumnHeader"},   {BandType::MasterData, "MasterData"},
    {BandType::GroupHeader, "GroupHeader"},     {BandType::GroupFooter, "GroupFooter"},
    {BandType::ReportSummary, "ReportSummary"}, {BandType::PageFooter, "PageFooter"},
};

// Both directions of the name lookup read kBandNames. A BandType without a row there yields an
// empty name and cannot be found by name.
QString bandTypeName(BandType type)
{
    for (const auto &b : kBandNames)
        if (b.type == type)
            return QString::fromLatin1(b.name);
    return {};
}

std::optional<BandType> bandTypeFromName(const QString &name)
{
    for (const auto &b : kBandNames)
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0)
            return b.type;
    return std::nullopt;
}

// The unique pointers rule out a defaulted copy, so every field is listed by hand; a field added
// to ReportBand must be added here too, or copies lose it.
ReportBand::ReportBand(const ReportBand &other)
    : type(other.type), name(other.name), height(other.height), canGrow(other.canGrow),
      dataset(other.dataset), condition(other.condition), group(other.group), columns(other.columns),
      columnWidth(other.columnWidth)
{
    for (const auto &o : other.objects)
        objects.push_back(o->clone());
}

ReportBand &ReportBand::operator=(const ReportBand &other)
{
    if (this != &other) {
        // The copy is finished before this band changes, and the move assignment then takes it
        // over. Assigning `other` directly would call this operator again without end.
        ReportBand copy(other);
 *this = std::move(copy);
    }
    return *this;
}

TextObject *ReportBand::addText(const QRectF &geometry, const QString &text, Qt::Alignment alignment)
{
    auto t = std::make_unique<TextObject>();
    t->geometry = geometry;
    t->text = text;
    t->alignment = alignment;
    return add(std::move(t));
}

static const PaperSize kPapers[] = {
    {QStringLiteral("A3"), 297, 420},  {QStringLiteral("A4"), 210, 297},
    {QStringLiteral("A5"), 148, 210},  {QStringLiteral("B5"), 176, 250},
    {QStringLiteral("Letter"), 215.9, 279.4},
};

PaperSize paperByName(const QString &name)
{
    for (const PaperSize &p : kPapers)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    // The A4 fallback is picked by position, so A4 must stay second in kPapers.
    return kPapers[1];
}

void ReportPage::setPaper(const QString &name)
{
    const PaperSize p = paperByName(name);
    paperName = p.name;
    paperWidth = p.width;
    paperHeight = p.height;
}

void ReportPage::setCustomPaper(double width, double height)
{
    paperName = QStringLiteral("Custom");
    paperWidth = width;
    paperHeight = height;
}

QSizeF ReportPage::pageSize() const
{
    const double w = qMin(paperWidth, paperHeight), h = qMax(paperWidth, paperHeight);
    // Custom sizes keep their sides as given: 100 by 50 stays wider than tall in portrait and
    // turns to 50 by 100 in landscape. Named papers are sorted by side length first, so portrait
    // is always the upright form.
    if (paperName == QLatin1String("Custom"))
        return orientation == Orientation::Portrait ? QSizeF(paperWidth, paperHeight)
                                                    : QSizeF(paperHeight, paperWidth);
    return orientation == Orientation::Portrait ? QSizeF(w, h) : QSizeF(h, w);
}

QRectF ReportPage::printableRect() const
{
    const QSizeF s = pageSize();
    // Margins larger than the page give a width or height of zero, never a negative one.
    return QRectF(marginLeft, marginTop, qMax(0.0, s.width() - marginLeft - marginRight),
                  qMax(0.0, s.height() - marginTop - marginBottom));
}

ReportBand &ReportPage::addBand(BandType type, double height)
{
    bands.append(ReportBand(type, height));
    return bands.last();
}

// Returns the first band of the type; later ones of the same type are reached only through
// `bands`. The pointer goes stale once a band is added or removed.
ReportBand *ReportPage::findBand(BandType type)
{
    for (ReportBand &b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

const ReportBand *ReportPage::findBand(BandType type) const
{
    for (const ReportBand &b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

// --- report: variables, datasets -------------------------------------------------

Report::Report() = default;

// The file name and the last error text are kept as well.
void Report::clear()
{
    name.clear();
    description.clear();
    page = ReportPage();
    m_variables.clear();
}

int Report::variableIndex(const QString &n) const
{
    for (int i = 0; i < m_variables.size(); ++i)
        if (m_variables.at(i).name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList Report::variableNames() const
{
    QStringList out;
    for (const Variable &v : m_variables)
        out.append(v.name);
    return out;
}

bool Report::hasVariable(const QString &n) const { return variableIndex(n) >= 0; }

QString Report::variable(const QString &n) const
{
    const int i = variableIndex(n);
    return i >= 0 ? m_variables.at(i).value : QString();
}

// An existing variable keeps its place and the spelling it was first set with; only the value
// changes.
void Report::setVariable(const QString &n, const QString &value)
{
    const int i = variableIndex(n);
    if (i >= 0)
        m_variables[i].value = value;
    else
        m_variables.append({n, value});
}

void Report::removeVariable(const QString &n)
{
    const int i = variableIndex(n);
    if (i >= 0)
        m_variables.removeAt(i);
}

void Report::clearVariables() { m_variables.clear(); }

// Both maps use the lower-case name as key and must change together. Setting "Items" after "items"
// replaces the data and the spelling reported.
void Report::setDataset(const QString &n, const ReportDataset &data)
{
    m_datasets.insert(n.toLower(), data);
    m_datasetNames.insert(n.toLower(), n);
}

void Report::removeDataset(const QString &n)
{
    m_datasets.remove(n.toLower());
    m_datasetNames.remove(n.toLower());
}

void Report::clearDatasets()
{
    m_datasets.clear();
    m_datasetNames.clear();
}

// The pointer refers to the report's own entry, so it must not be used after that dataset is
// replaced or removed.
const ReportDataset *Report::dataset(const QString &n) const
{
    auto it = m_datasets.constFind(n.toLower());
    return it == m_datasets.cend() ? nullptr : &it.value();
}

// The names come in the order of their lower-case keys, not in the order they were set.
QStringList Report::datasetNames() const { return m_datasetNames.values(); }

} // namespace jxc::report
