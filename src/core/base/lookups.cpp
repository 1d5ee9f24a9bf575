#include "core/base/lookups.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/params.h"
#include "core/base/searchcode.h"
#include "core/db/db.h"

#include <QRegularExpression>

namespace jxc {

namespace {

QString ident(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw AppError(QStringLiteral("无效的表名或列名：%1").arg(name));
    return name;
}

// An order list: identifiers, optionally "asc"/"desc", separated by commas.
QString orderList(const QString &order)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*[A-Za-z_][A-Za-z0-9_.]*(\\s+(asc|desc))?(\\s*,\\s*[A-Za-z_][A-Za-z0-9_.]*(\\s+(asc|desc))?)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!re.match(order).hasMatch())
        throw AppError(QStringLiteral("无效的排序列：%1").arg(order));
    return order.trimmed();
}

QStringList fieldTexts(const QString &table, const QString &field, const QString &order)
{
    QSqlQuery q = db::openSelectSql(
        QStringLiteral("select * from %1 order by %2").arg(ident(table), orderList(order)));
    const QString f = ident(field);
    QStringList out;
    while (q.next())
        out << db::fieldText(q, f).trimmed();
    return out;
}

ComboItems codedRows(QSqlDatabase database, const QString &sql, const QString &display, const QString &code,
                     const QVariantList &binds = {})
{
    QSqlQuery q = db::run(database, sql, binds);
    const QString d = ident(display);
    const QString c = ident(code);
    ComboItems items;
    while (q.next())
        items.append({db::fieldText(q, d), db::fieldText(q, c)});
    return items;
}

QString whereRows(const QString &table, const QString &filter, const QString &order)
{
    return QStringLiteral("select * from %1 %2 order by %3").arg(ident(table), filter, orderList(order));
}

// The first non-empty answer of the statements.
QString firstValue(std::initializer_list<const char *> statements, const QVariantList &binds = {})
{
    for (const char *sql : statements) {
        const QString v = db::getSqlValue(QString::fromLatin1(sql), binds);
        if (!v.isEmpty())
            return v;
    }
    return QString();
}

} // namespace

// --- fillers -------------------------------------------------------------------

QStringList fillComboItems(const QString &table, const QString &field, const QString &order, bool blank,
                           const QString &extra)
{
    QStringList out;
    if (blank)
        out << QString();
    if (!extra.isEmpty())
        out << extra;
    return out + fieldTexts(table, field, order);
}

QStringList fillCxComboItems(const QString &table, const QString &field, const QString &order, bool blank,
                             const QString &extra)
{
    QStringList out;
    if (!extra.isEmpty())
        out << extra;
    if (blank)
        out << QString();
    return out + fieldTexts(table, field, order);
}

ComboItems fillZtCombo(const QString &table, const QString &displayField, const QString &codeField,
                       const QString &order)
{
    return codedRows(db::ztConn(),
                     // Jet stored true as -1, so its ascending order put the default set
                     // first; with true stored as 1 the same order is descending.
                     QStringLiteral("select * from %1 where zt_forbid=0 order by zt_default desc,%2")
                         .arg(ident(table), orderList(order)),
                     displayField, codeField);
}

ComboItems fillCodeCombo(const QString &table, const QString &displayField, const QString &codeField,
                         const QString &order, const QString &allText)
{
    ComboItems items;
    if (!allText.isEmpty())
        items.append({allText, kAllItemCode});
    items += codedRows(db::conn(), whereRows(table, QString(), order), displayField, codeField);
    return items;
}

ComboItems fillCodeComboWhere(const QString &table, const QString &displayField, const QString &codeField,
                              const QString &order, const QString &filter, const QString &extra,
                              const QVariantList &binds)
{
    ComboItems items = codedRows(db::conn(), whereRows(table, filter, order), displayField, codeField, binds);
    if (!filter.trimmed().isEmpty() && !extra.isEmpty())
        items.append({extra, kAllItemCode});
    return items;
}

ComboItems fillCodeComboWhereAll(const QString &table, const QString &displayField, const QString &codeField,
                                 const QString &order, const QString &filter, const QString &extra,
                                 const QVariantList &binds)
{
    ComboItems items;
    if (!extra.isEmpty())
        items.append({extra, kAllItemCode});
    items += codedRows(db::conn(), whereRows(table, filter, order), displayField, codeField, binds);
    return items;
}

ComboItems fillCodeComboBox(const QString &table, const QString &displayField, const QString &codeField,
                            const QString &order)
{
    return codedRows(db::conn(), whereRows(table, QString(), order), displayField, codeField);
}

QString getComboCode(const ComboItems &items, int index)
{
    if (index < 0 || index >= items.size())
        throw AppError(QStringLiteral("列表索引越界（%1）").arg(index));
    return items.at(index).code;
}

QString getComboBoxCode(const ComboItems &items, int index) { return getComboCode(items, index); }

int comboIndexOfCode(const ComboItems &items, const QString &code)
{
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).code == code)
            return i;
    return -1;
}

int comboIndexOfText(const ComboItems &items, const QString &text)
{
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).text == text)
            return i;
    return -1;
}

QStringList comboTexts(const ComboItems &items)
{
    QStringList out;
    for (const ComboItem &i : items)
        out << i.text;
    return out;
}

// --- defaults and lookups ---------------------------------------------------------

QString getDefaultGhsSn()
{
    return firstValue({"select ghs_sn from jxc_ghsxx where ghs_default<>0 and ghs_forbid=0 order by id limit 1",
                       "select ghs_sn from jxc_ghsxx where ghs_forbid=0 order by id limit 1"});
}

QString getDefaultGhsName()
{
    return firstValue({"select ghs_name from jxc_ghsxx where ghs_default<>0 and ghs_forbid=0 order by id limit 1",
                       "select ghs_name from jxc_ghsxx where ghs_forbid=0 order by id limit 1"});
}

QString getDefaultKhSn()
{
    return firstValue({"select kh_sn from jxc_khxx where kh_default<>0 and kh_forbid=0 order by id limit 1",
                       "select kh_sn from jxc_khxx where kh_forbid=0 order by id limit 1"});
}

QString getDefaultKhName()
{
    return firstValue({"select kh_name from jxc_khxx where kh_default<>0 and kh_forbid=0 order by id limit 1",
                       "select kh_name from jxc_khxx where kh_forbid=0 order by id limit 1"});
}

QString getDefaultUserSn()
{
    return firstValue({"select u_sn from jxc_user where u_name='' or u_name is null order by id limit 1",
                       "select u_sn from jxc_user order by id limit 1"});
}

QString getDefaultUserName() { return firstValue({"select u_name from jxc_user order by id limit 1"}); }

QString getDefaultCkName()
{
    return firstValue({"select ck_name from jxc_ckxx where ck_default<>0 order by id limit 1",
                       "select ck_name from jxc_ckxx order by id limit 1"});
}

QString getImportFieldId(const QString &header, const QString &table)
{
    return db::getSqlValue(
        QStringLiteral("select i_fieldid from jxc_import where i_tablename=? and i_fieldname=?"), {table, header});
}

bool hasRow(const QString &table, const QString &field, const QString &filter, const QVariantList &binds)
{
    return !db::getSqlValue(
                QStringLiteral("select %1 from %2 %3 limit 1").arg(ident(field), ident(table), filter), binds)
                .isEmpty();
}

QString getKhType(const QString &khSn)
{
    if (isParamOn(ctx().param(QStringLiteral("cs_cs013")))) {
        const QString level =
            db::getSqlValue(QStringLiteral("select kt_sn from jxc_khxx where kh_sn=? limit 1"), {khSn});
        if (!level.isEmpty())
            return level;
    }
    return QStringLiteral("1000");
}

QString getKhPrice(const QString &khSn, const QString &gSn)
{
    const QString level = getKhType(khSn);
    const QString xsdj = ctx().param(QStringLiteral("cs_xsdj"));
    auto goodsPrice = [&](const QString &column) {
        return db::getSqlValue(QStringLiteral("select %1 from jxc_goods where g_sn=?").arg(column), {gSn});
    };
    // g_sj<n> for a level "100n"; only levels 1-5 name a price column.
    auto levelPrice = [&]() {
        const QChar n = level.size() >= 4 ? level.at(3) : QChar();
        if (n < QLatin1Char('1') || n > QLatin1Char('5'))
            return QString();
        return goodsPrice(QStringLiteral("g_sj") + n);
    };
    QString price;
    if (xsdj == QLatin1String("1")) {
        if (level == QLatin1String("1000")) {
            price = db::getSqlValue(QStringLiteral("select kb_dj from jxc_khbj where kh_sn=? and g_sn=?"),
                                    {khSn, gSn});
            if (price.isEmpty())
                price = goodsPrice(QStringLiteral("g_sj"));
        } else {
            price = levelPrice();
        }
    } else if (xsdj == QLatin1String("0") && level != QLatin1String("1000")) {
        price = levelPrice();
    }
    if (price.isEmpty())
        price = goodsPrice(QStringLiteral("g_sj"));
    if (price.isEmpty())
        price = QStringLiteral("0");
    return numberText(roundToDecimals(textNumber(price), ctx().xsws()));
}

// --- amount in Chinese capitals ----------------------------------------------------

QString getCapitalDigit(QChar digit)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    if (digit >= QLatin1Char('0') && digit <= QLatin1Char('9'))
        return QString(digits.at(digit.unicode() - '0'));
    return QString();
}

QString getCapitalUnit(int position)
{
    switch (position) {
    case 1: return QStringLiteral("分");
    case 2: return QStringLiteral("角");
    case 3: return QString();
    case 7: return QStringLiteral("万");
    case 11: return QStringLiteral("亿");
    case 15: return QStringLiteral("万亿");
    case 19: return QStringLiteral("亿亿");
    case 23: return QStringLiteral("万亿亿");
    case 27: return QStringLiteral("亿亿亿");
    default: break;
    }
    if (position >= 4 && position <= 30) {
        switch (position % 4) {
        case 0: return QStringLiteral("拾");
        case 1: return QStringLiteral("佰");
        case 2: return QStringLiteral("仟");
        default: break;
        }
    }
    return QString();  // beyond position 30 the design defines no unit
}

QString getCapitalAmount(const QString &amountText)
{
    QString text = amountText;
    QString sign;
    if (text.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("负");
        text.remove(0, 1);
    }
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
            return QString();
    if (text.isEmpty() || text.count(QLatin1Char('.')) > 1 || text == QLatin1String("."))
        return QString();  // not a number: nothing to convert

    // Fen digits.
    QString s;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (text.size() < 4 && ok && value < 1) {
        // value × 100 truncated; the 1e-9 keeps ".29" from giving 28 fen
        // (0.29 × 100 is 28.999… in binary floating point).
        s = QString::number(static_cast<qint64>(std::trunc(value * 100 + 1e-9)));
    } else {
        QString t = text;
        while (t.startsWith(QLatin1Char('0')))
            t.remove(0, 1);
        const qsizetype p = t.indexOf(QLatin1Char('.')) + 1;  // 1-based, 0 when none
        const qsizetype n = t.size();
        if (p == 0)
            s = t + QStringLiteral("00");
        else if (p == 1)
            s = t.mid(1, 2).leftJustified(2, QLatin1Char('0'));  // "00.5": 50 fen, not 5
        else if (p == n)
            s = t.left(n - 1) + QStringLiteral("00");
        else if (p == n - 1)
            s = t.left(p - 1) + t.mid(p) + QLatin1Char('0');
        else
            s = t.left(p - 1) + t.mid(p, 2);
    }

    QString result;
    bool zeroPending = false;
    bool groupOpen = true;
    const qsizetype len = s.size();
    for (qsizetype i = 0; i < len; ++i) {
        const int k = int(len - i);
        const QChar d = s.at(i);
        if (d != QLatin1Char('0')) {
            if (zeroPending)
                result += QStringLiteral("零");
            result += getCapitalDigit(d) + getCapitalUnit(k);
            zeroPending = false;
            groupOpen = k <= 4 || (k + 1) % 4 != 0;
        } else {
            zeroPending = true;
            if (k > 4 && (k + 1) % 4 == 0 && groupOpen) {
                result += getCapitalUnit(k);
                zeroPending = false;
                groupOpen = false;
            }
        }
        if (k == 3) {
            result += QStringLiteral("元");
            zeroPending = false;
        }
    }
    if (s.right(2) == QLatin1String("00"))
        result += QStringLiteral("整");
    // A zero amount is "零元整" whatever its sign ("-0.00" gave "负整").
    if (result.isEmpty() || result == QStringLiteral("整"))
        return QStringLiteral("零元整");
    return sign + result;
}

// --- other routines ------------------------------------------------------------------

void clearTempData()
{
    db::execSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {ctx().gAdminName});
    db::execSql(QStringLiteral("delete from jxc_scjgdpltmp where a_name=?"), {ctx().gAdminName});
}

int getNthPos(const QString &sub, const QString &text, int n)
{
    if (n < 1 || sub.isEmpty())
        return 0;
    int found = 0;
    qsizetype last = -1;
    qsizetype from = 0;
    while (found < n) {
        const qsizetype at = text.indexOf(sub, from);
        if (at < 0)
            break;
        last = at;
        ++found;
        from = at + 1;
    }
    return last < 0 ? 0 : int(last + 1);
}

} // namespace jxc
