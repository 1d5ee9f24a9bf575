#include "core/dbvalue.h"

#include "core/engine.h"

#include <QMetaType>
#include <QSqlField>
#include <algorithm>
#include <cmath>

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
    return storedNumber(value.toDouble());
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

double storedNumber(double value)
{
    // Beyond 9e9 a double has no sixth decimal to round to.
    if (!std::isfinite(value) || std::fabs(value) >= 9e9)
        return value;
    const long double scaled = static_cast<long double>(value) * 1000000.0L;
    const long double units = scaled >= 0 ? std::trunc(scaled + 0.5L) : std::trunc(scaled - 0.5L);
    if (units == 0)
        return 0.0;  // never a negative zero
    // An integer count of millionths below 2^53: the division gives the double
    // nearest to the decimal value.
    return static_cast<double>(units) / 1000000.0;
}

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
