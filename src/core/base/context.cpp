/*
 * Keeps the system parameters as texts in one hash and derives the typed answers from them.
 * Lookups go through key(), so case and outer spaces in a column name do not matter. The two
 * decimals counts are also held as integers, and every writer here has to keep them in step with
 * their texts.
 */
#include "core/base/context.h"

#include "core/base/params.h"

namespace jxc {

namespace {
QString key(const QString &column) { return column.trimmed().toLower(); }
} // namespace

QString LoginContext::param(const QString &column) const { return m_params.value(key(column)); }

void LoginContext::setParam(const QString &column, const QString &text)
{
    const QString k = key(column);
    m_params.insert(k, text);
    // The integer copy follows its text at once; a text that is no integer, such as "2.5" or an
    // empty one, gives 0.
    if (k == QLatin1String("cs_xsws"))
        m_xsws = text.trimmed().toInt();
    else if (k == QLatin1String("cs_cbjs"))
        m_cbjs = text.trimmed().toInt();
}

void LoginContext::clearParams()
{
    m_params.clear();
    m_xsws = 0;
    m_cbjs = 0;
}

bool LoginContext::hasParam(const QString &column) const { return m_params.contains(key(column)); }

QStringList LoginContext::paramColumns() const
{
    QStringList names = m_params.keys();
    // The hash yields its keys in no fixed order; sorting makes the list repeatable.
    names.sort();
    return names;
}

bool LoginContext::isOn(const QString &column) const { return isParamOn(param(column)); }

bool LoginContext::isNotOff(const QString &column) const { return isParamNotOff(param(column)); }

int LoginContext::paramInt(const QString &column, int fallback) const
{
    bool ok = false;
    const int v = param(column).trimmed().toInt(&ok);
    // A stored "0" returns 0, while an empty or unreadable text returns the fallback.
    return ok ? v : fallback;
}

void LoginContext::setXsws(int decimals)
{
    m_xsws = decimals;
    // Inserted without key(), so the literal has to stay lower case for param() to find it.
    m_params.insert(QStringLiteral("cs_xsws"), QString::number(decimals));
}

void LoginContext::setCbjs(int decimals)
{
    m_cbjs = decimals;
    m_params.insert(QStringLiteral("cs_cbjs"), QString::number(decimals));
}

int LoginContext::jews() const { return paramInt(QStringLiteral("cs_jews"), 0); }
bool LoginContext::zjews() const { return isOn(QStringLiteral("cs_zjews")); }
bool LoginContext::noCurrencySign() const { return isOn(QStringLiteral("cs_cs003")); }
bool LoginContext::allowNegativeStock() const { return isOn(QStringLiteral("cs_kc")); }
bool LoginContext::auditOnSave() const { return isOn(QStringLiteral("cs_shdj")); }
bool LoginContext::fixedCostPrice() const { return isOn(QStringLiteral("cs_cs009")); }
bool LoginContext::gradedPrices() const { return isOn(QStringLiteral("cs_cs013")); }

// Assigns over the same object, so references obtained from ctx() stay valid.
void LoginContext::reset() { *this = LoginContext(); }

LoginContext &ctx()
{
    static LoginContext c;
    return c;
}

} // namespace jxc
