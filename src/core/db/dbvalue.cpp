#include "core/db/dbvalue.h"

#include "core/db/db.h"
#include "core/db/engine.h"

#include <QMetaType>
#include <QSqlField>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace jxc {

namespace db {

namespace {

// A UTF-16 unit without its partner: the driver binds UTF-16 and SQLite
// would pair a lone high surrogate with whatever unit follows it.
QString withoutLoneSurrogates(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            break;
    }
    if (i >= n)
        return text;
    QString kept;
    kept.reserve(n);
    for (i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            kept.append(c);
            kept.append(text.at(++i));
        } else if (!c.isSurrogate()) {
            kept.append(c);
        }
    }
    return kept;
}

} // namespace

QVariant storedValue(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::QString && !value.isNull()) {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.isNull())
            return value;
        const QString kept = withoutLoneSurrogates(text);
        return kept.size() == text.size() ? value : QVariant(kept);
    }
    // A yes/no value is stored as the number 0 or 1 on both engines.
    if (type == QMetaType::Bool && !value.isNull())
        return int(value.toBool());
    if ((type != QMetaType::Double && type != QMetaType::Float) || value.isNull())
        return value;
    const double d = value.toDouble();
    if (!isFigureWithinBounds(d))
        throw AppError(kFigureOutOfBoundsText);
    return storedNumber(d);
}

QString storedSum(const QString &expression)
{
    return QStringLiteral("round(%1,%2)").arg(expression).arg(kStoredDecimals);
}

QString boolText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok)
        return d != 0 ? QStringLiteral("True") : QStringLiteral("False");
    const QString s = value.toString().trimmed();
    if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("True");
    if (s.isEmpty())
        return QString();
    return QStringLiteral("False");
}

QString valueText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

bool isYesNoField(const QSqlField &field)
{
    // The SQLite driver reports a column declared BOOLEAN as Bool. A server
    // stores yes/no columns as numeric(1,0) (db::serverColumnType), which
    // no other column of the books is: its driver reports the precision.
    const int type = field.metaType().id();
    return type == QMetaType::Bool || (type == QMetaType::Double && field.length() == 1 && field.precision() == 0);
}

bool isNumberField(const QSqlField &field)
{
    if (isYesNoField(field))
        return false;
    switch (field.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isNumberDeclaration(const QString &declared)
{
    // SQLite's affinity rules, text first: CHAR, CLOB and TEXT make text
    // whatever else the name holds.
    const QString d = declared.toLower();
    if (d.isEmpty() || d == u"boolean" || d == u"bool")
        return false;
    if (d.contains(u"int"))
        return true;
    if (d.contains(u"char") || d.contains(u"clob") || d.contains(u"text") || d.contains(u"blob"))
        return false;
    return d.contains(u"real") || d.contains(u"floa") || d.contains(u"doub") || d.contains(u"num")
        || d.contains(u"dec");
}

QString fieldText(const QSqlRecord &record, int index)
{
    const QSqlField f = record.field(index);
    const QVariant v = record.value(index);
    if (v.isNull())
        return QString();
    if (isYesNoField(f))
        return boolText(v);
    return valueText(v);
}

QString fieldText(const QSqlQuery &query, const QString &name)
{
    const QSqlRecord r = query.record();
    const int i = r.indexOf(name);
    if (i < 0)
        return QString();
    return fieldText(r, i);
}

QString fieldText(const QSqlQuery &query, int index) { return fieldText(query.record(), index); }

} // namespace db

namespace {

// roundDecimal() the quick way, where working on the double cannot differ
// from working on its shortest text; nothing where it might. The decimal
// text lies within half a unit in the last place of the double, and the
// scaled value within half a unit of the exact product: together less than
// eight units of the scaled value's last place. Only a value that close to
// a half of the last place asked needs its text.
std::optional<double> roundInBinary(double value, int places)
{
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (places > 22)
        return std::nullopt;
    const double p = powers[places];  // exact below 1e23
    const double units = std::fabs(value) * p;
    if (!(units < 0x1p52))
        return std::nullopt;
    const double whole = std::floor(units);
    const double fraction = units - whole;  // exact
    // A value that is the double nearest a decimal of those places: its
    // shortest text has no digit below them.
    const double nearest = fraction < 0.5 ? whole : whole + 1;
    if (nearest / p == std::fabs(value))
        return value;
    const double margin = 8 * std::numeric_limits<double>::epsilon() * std::max(units, 1.0);
    if (std::fabs(fraction - 0.5) <= margin)
        return std::nullopt;
    if (nearest == 0)
        return 0.0;
    // An integer count of units over an exact power of ten: the division
    // gives the double nearest the decimal result.
    return std::copysign(nearest / p, value);
}

} // namespace

double roundDecimal(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    if (value == 0)
        return 0.0;
    const int places = std::clamp(decimals, 0, kMostRoundedDecimals);
    if (const std::optional<double> quick = roundInBinary(value, places))
        return *quick;
    // The shortest text that reads back as the value: its digits and the
    // power of ten of the first one.
    char text[64];
    const auto shortest = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    const char *end = shortest.ptr;
    const char *e = std::find(static_cast<const char *>(text), end, 'e');
    int firstPower = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, firstPower);
    std::string digits;
    for (const char *c = text; c < e; ++c)
        if (*c != '.')
            digits.push_back(*c);
    // The digits that stay: those down to the place asked.
    const long long kept = static_cast<long long>(firstPower) + places + 1;
    if (kept >= static_cast<long long>(digits.size()))
        return value;  // nothing below the place asked
    if (kept < 0)
        return 0.0;   // under a tenth of the last place asked
    const bool up = digits[size_t(kept)] >= '5';  // half or more: away from zero
    digits.resize(size_t(kept));
    if (up) {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    if (digits.empty() || digits.find_first_not_of('0') == std::string::npos)
        return 0.0;
    // The rounded decimal as units of the last place, read back as the
    // nearest double.
    std::string rounded = (value < 0 ? "-" : "") + digits + "e-" + std::to_string(places);
    double result = 0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), result);
    return result;
}

double storedNumber(double value) { return roundDecimal(value, kStoredDecimals); }

QString numberText(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    if (!s.contains(QLatin1Char('e')))
        return s;
    // Spell out what 'g' would put in exponent form: keep 15 significant digits.
    const int exp10 = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(14 - exp10, 0, 330);
    s = QString::number(value, 'f', decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QStringLiteral("-0"))
        s = QStringLiteral("0");
    return s;
}

double textNumber(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

} // namespace jxc
