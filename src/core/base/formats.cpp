#include "core/base/formats.h"

#include "core/base/context.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace jxc {

// --- rounding -----------------------------------------------------------------

bool readFigure(const QString &text, double &value, bool *beyondBounds)
{
    value = 0;
    if (beyondBounds)
        *beyondBounds = false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return false;
    if (!isFigureWithinBounds(v)) {
        // "inf" and "nan" are no numbers to an operator; 1e308 is one too big.
        if (beyondBounds)
            *beyondBounds = std::isfinite(v);
        return false;
    }
    value = v;
    return true;
}

double roundToDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const int d = std::clamp(decimals, 0, 15);
    const long double p = std::pow(10.0L, static_cast<long double>(d));
    const long double q = (static_cast<long double>(value) + 0.000000001L) * p;
    const long double t = q >= 0 ? std::trunc(q + 0.5L) : std::trunc(q - 0.5L);
    if (t == 0)
        return 0.0;
    // An integer count of 10^-d units: divided in double it gives the double
    // nearest to the decimal result (both operands are exact below 2^53).
    if (std::fabs(t) < 9007199254740992.0L)
        return static_cast<double>(t) / static_cast<double>(p);
    return static_cast<double>(t / p);
}

// --- patterns ------------------------------------------------------

namespace {

struct PatternRow {
    const char *first;   // amount pattern, first piece
    const char *second;  // amount pattern, second piece
    const char *footer;  // amount footer pattern
    const char *qty;     // quantity pattern
};

constexpr PatternRow kPatterns[7] = {
    {",0;-", ",0", "#,0;-#,0", "#;-#"},
    {",0.0;-", ",0.0", "#,0.0;-#,0.0", "#0.0;-#.0"},
    {",0.00;-", ",0.00", "#,0.00;-#,0.00", "#0.00;-#.00"},
    {",0.000;-", ",0.000", "#,0.000;-#,0.000", "#0.000;-#.000"},
    {",0.0000;-", ",0.0000", "#,0.0000;-#,0.0000", "#0.0000;-#.0000"},
    {",0.00000;-", ",0.00000", "#,0.00000;-#,0.00000", "#0.00000;-#.00000"},
    {",0.000000;-", ",0.000000", "#,0.000000;-#,0.000000", "#0.000000;-#.000000"},
};

bool inRange(int decimals) { return decimals >= 0 && decimals <= 6; }

} // namespace

QString amountPatternFirstPiece(int decimals)
{
    return inRange(decimals) ? QString::fromLatin1(kPatterns[decimals].first) : QString();
}

QString amountPatternSecondPiece(int decimals)
{
    return inRange(decimals) ? QString::fromLatin1(kPatterns[decimals].second) : QString();
}

QString amountPattern(int decimals, bool noCurrencySign)
{
    if (!inRange(decimals))
        return QString();
    const QString s = noCurrencySign ? QStringLiteral("#") : kCurrencySign;
    return s + amountPatternFirstPiece(decimals) + s + amountPatternSecondPiece(decimals);
}

QString amountFooterPattern(int decimals)
{
    return inRange(decimals) ? QString::fromLatin1(kPatterns[decimals].footer) : QString();
}

QString quantityPattern(int decimals)
{
    return inRange(decimals) ? QString::fromLatin1(kPatterns[decimals].qty) : QString();
}

QString displayPattern(NumberKind kind, int decimals, bool noCurrencySign)
{
    switch (kind) {
    case NumberKind::Amount:
        return amountPattern(decimals, noCurrencySign);
    case NumberKind::AmountFooter:
        return amountFooterPattern(decimals);
    case NumberKind::Quantity:
        return quantityPattern(decimals);
    }
    return QString();
}

// --- formatFloat ------------------------------------------------------------------

namespace {

// Splits a pattern into its sections at ";" outside quotes.
QStringList splitSections(const QString &pattern)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    return sections;
}

struct Section {
    QString prefix;      // literals before the decimal point's side of the digits
    QString suffix;      // literals after
    int intZeros = 0;    // '0' placeholders before the point
    int decZeros = 0;    // '0' placeholders after the point
    int decimals = 0;    // all placeholders after the point
    bool thousands = false;
    bool hasPlaceholder = false;
};

Section scanSection(const QString &text)
{
    Section s;
    bool afterPoint = false;
    bool seenDigit = false;
    QString pendingLiteral;  // literals seen since the last placeholder
    auto flushLiteral = [&](bool toPrefix) {
        if (toPrefix)
            s.prefix += pendingLiteral;
        else
            s.suffix += pendingLiteral;
        pendingLiteral.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            while (j < text.size() && text.at(j) != c)
                pendingLiteral += text.at(j++);
            i = j;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            // A literal between placeholders goes with the side it stands on.
            flushLiteral(!seenDigit || !afterPoint);
            seenDigit = true;
            s.hasPlaceholder = true;
            if (afterPoint) {
                ++s.decimals;
                if (c == QLatin1Char('0'))
                    s.decZeros = s.decimals;  // zeros up to here are always shown
            } else if (c == QLatin1Char('0')) {
                ++s.intZeros;
            }
            continue;
        }
        if (c == QLatin1Char('.') && !afterPoint) {
            flushLiteral(!seenDigit);
            afterPoint = true;
            continue;
        }
        if (c == QLatin1Char(',')) {
            s.thousands = true;
            continue;
        }
        pendingLiteral += c;
    }
    flushLiteral(!seenDigit);
    return s;
}

// |value| at 15 significant digits, rounded half away from zero to `decimals`;
// returns the integer digits (no leading zeros, '' for zero) and the fraction
// digits (exactly `decimals` of them).
void roundedDigits(double value, int decimals, QString &intPart, QString &fracPart)
{
    QString t = numberText(std::fabs(value));
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QString ip = dot < 0 ? t : t.left(dot);
    QString fp = dot < 0 ? QString() : t.mid(dot + 1);
    bool up = false;
    if (fp.size() > decimals) {
        up = fp.at(decimals) >= QLatin1Char('5');
        fp.truncate(decimals);
    }
    fp = fp.leftJustified(decimals, QLatin1Char('0'));
    QString digits = ip + fp;
    if (up) {
        qsizetype k = digits.size() - 1;
        for (; k >= 0; --k) {
            if (digits.at(k) == QLatin1Char('9')) {
                digits[k] = QLatin1Char('0');
            } else {
                digits[k] = QChar(digits.at(k).unicode() + 1);
                break;
            }
        }
        if (k < 0)
            digits.prepend(QLatin1Char('1'));
    }
    intPart = digits.left(digits.size() - decimals);
    fracPart = digits.right(decimals);
    while (intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
}

QString applySection(const Section &s, double value, bool addMinus)
{
    QString ip, fp;
    roundedDigits(value, s.decimals, ip, fp);
    if (ip.size() < s.intZeros)
        ip = ip.rightJustified(s.intZeros, QLatin1Char('0'));
    if (s.thousands && ip.size() > 3) {
        QString grouped;
        const qsizetype n = ip.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += QLatin1Char(',');
            grouped += ip.at(i);
        }
        ip = grouped;
    }
    while (fp.size() > s.decZeros && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    QString out = s.prefix;
    if (addMinus)
        out += QLatin1Char('-');
    out += ip;
    if (!fp.isEmpty())
        out += QLatin1Char('.') + fp;
    return out + s.suffix;
}

bool roundsToZero(double value, int decimals)
{
    QString ip, fp;
    roundedDigits(value, decimals, ip, fp);
    for (const QChar c : ip + fp)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// A pattern's sections as read once: a grid formats every figure it shows
// and measures by the same few patterns, each read anew before.
struct ReadPattern {
    QStringList raw;
    QList<Section> sections;
};

const ReadPattern &readPattern(const QString &pattern)
{
    // Per thread (figures are also formatted off the program's thread) and
    // bounded: patterns are the program's and the operator's few.
    thread_local QHash<QString, ReadPattern> read;
    if (const auto it = read.constFind(pattern); it != read.cend())
        return *it;
    constexpr qsizetype maxPatterns = 256;
    if (read.size() >= maxPatterns)
        read.clear();
    ReadPattern p;
    p.raw = splitSections(pattern);
    for (const QString &r : std::as_const(p.raw))
        p.sections << scanSection(r);
    return *read.insert(pattern, p);
}

} // namespace

QString formatFloat(const QString &pattern, double value)
{
    if (!std::isfinite(value))
        return numberText(value);
    const ReadPattern &read = readPattern(pattern);
    const QStringList &raw = read.raw;
    const QList<Section> &sections = read.sections;
    auto pick = [&](int index) -> int {
        // An empty (or missing) section falls back to the first.
        if (index < raw.size() && !raw.at(index).isEmpty())
            return index;
        return 0;
    };
    if (!sections.first().hasPlaceholder && raw.first().isEmpty())
        return numberText(value);  // an empty pattern: the general format
    int idx = value == 0 ? pick(2) : (value < 0 ? pick(1) : 0);
    if (value != 0 && roundsToZero(value, sections.at(idx).decimals))
        idx = pick(2);
    const bool zero = idx == 2 || roundsToZero(value, sections.at(idx).decimals);
    // Without a section of its own a negative value gets a leading minus.
    const bool addMinus = value < 0 && !zero && idx == 0;
    return applySection(sections.at(idx), value, addMinus);
}

QString formatNumber(double value, NumberKind kind, int decimals, bool noCurrencySign)
{
    const QString pattern = displayPattern(kind, decimals, noCurrencySign);
    if (pattern.isEmpty())
        return numberText(value);
    return formatFloat(pattern, value);
}

QString formatAmount(double value)
{
    return formatNumber(value, NumberKind::Amount, ctx().xsws(), ctx().noCurrencySign());
}

QString formatAmountFooter(double value) { return formatNumber(value, NumberKind::AmountFooter, ctx().xsws()); }

QString formatQuantity(double value) { return formatNumber(value, NumberKind::Quantity, ctx().cbjs()); }

} // namespace jxc
