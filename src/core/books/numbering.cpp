/*
 * Derives the next code for master records, documents, goods classes and goods from what the
 * tables already hold. Both master code readers end in nextMasterCode, and the document number
 * overloads all end in the one that takes a QDate. followingDjh and followingMasterSn continue
 * from a value in hand without a query. Where codes are text, max() compares them character by
 * character, which agrees with number order only at equal length; this is why several queries
 * filter on length. Most routines only propose a value, while setGoodsClassSn and renameGoodsClass
 * also write the class row.
 */
#include "core/books/numbering.h"

#include "core/base/context.h"
#include "core/base/searchcode.h"
#include "core/db/db.h"

#include <QRegularExpression>
#include <algorithm>

namespace jxc {

namespace {

// Table and column names cannot be bound as values, so they are pasted into the SQL text and must
// pass here first. "jxc_goods" passes; "a b", "a.b" and an empty name throw.
QString ident(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw AppError(QStringLiteral("无效的表名或列名：%1").arg(name));
    return name;
}

// An SQL test that a text column holds digits only (isnumeric of the design).
QString isNumeric(const QString &column)
{
    // The first half is needed because an empty text contains no non-digit and would pass the GLOB
    // test alone. A NULL column makes the whole test NULL, so a where clause drops the row.
    return QStringLiteral("(%1<>'' AND %1 NOT GLOB '*[^0-9]*')").arg(column);
}

QString nextMasterCode(const QString &largest, const QString &table)
{
    if (largest.isEmpty())
        return QStringLiteral("100001");
    bool ok = false;
    // Read as 64 bits, so a stored value beyond the 32-bit range reaches the limit test below
    // instead of being reported as not a number.
    const qint64 n = largest.trimmed().toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("“%1”中的最大编号“%2”不是数字，无法生成新编号！").arg(table, largest));
    if (n + 1 > kMaxMasterCode)
        throw AppError(QStringLiteral("“%1”的编号已到%2，无法再生成新编号！").arg(table).arg(kMaxMasterCode));
    return QString::number(n + 1);
}

QDate parseDocDate(const QString &text)
{
    const QString t = text.trimmed();
    // Ten characters cover a padded date and cut off a time after it. With a one-digit month and
    // day the tenth character already belongs to the time, so this attempt fails and the next one
    // takes the text up to the first space.
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t.section(QLatin1Char(' '), 0, 0), QStringLiteral("yyyy-M-d"));
    if (!d.isValid())
        throw AppError(QStringLiteral("“%1”不是有效的日期！").arg(text));
    return d;
}

// Integer value of a text when it is a 32-bit integer.
bool toInt32(const QString &text, qint64 &out)
{
    // On failure out keeps its value and the caller decides; getNewGoodsSn then falls back to the
    // class's first code.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        out = v;
    return ok;
}

} // namespace

QString getNextSn(const QString &table, const QString &column)
{
    const QString m = db::getSqlValue(
        QStringLiteral("select max(%1) as sn from %2").arg(ident(column), ident(table)));
    return nextMasterCode(m, table);
}

QString getNextZtSn(const QString &table, const QString &column)
{
    const QString m = db::getZtSqlValue(
        QStringLiteral("select max(%1) as sn from %2").arg(ident(column), ident(table)));
    return nextMasterCode(m, table);
}

QString getNewDjh(const QString &table, const QString &column, const QString &prefix, const QDate &date)
{
    if (!date.isValid())
        throw AppError(QStringLiteral("单据日期无效，无法生成单据号！"));
    // Two letters and six date digits make eight characters, and the serial is cut out from
    // position 8 on, so the length of the prefix must be fixed.
    static const QRegularExpression prefixRe(QStringLiteral("^[A-Z]{2}$"));
    if (!prefixRe.match(prefix).hasMatch())
        throw AppError(QStringLiteral("单据号前缀“%1”无效（应为两个大写字母）！").arg(prefix));
    const QString d = date.toString(QStringLiteral("yyMMdd"));
    const QString pattern = prefix + d + QLatin1Char('%');
    QString m = db::getSqlValue(
        QStringLiteral("select max(%1) as sn from %2 where %1 like ?").arg(ident(column), ident(table)), {pattern});
    static const QStringList regPrefixes = {QStringLiteral("YF"), QStringLiteral("FK"), QStringLiteral("YS"),
                                            QStringLiteral("SK")};
    // These prefixes also look in jxc_ysyfk_dj, and the greater number wins. Both candidates match
    // the same pattern, so the comparison comes down to the serials; an empty m compares as
    // smaller and gives way to m2.
    if (regPrefixes.contains(prefix)) {
        const QString m2 = db::getSqlValue(
            QStringLiteral("select max(gl_djh) as sn from jxc_ysyfk_dj where gl_djh like ?"), {pattern});
        if (!m2.isEmpty() && m.compare(m2, Qt::CaseInsensitive) < 0)
            m = m2;
    }
    // Starting from 10000 makes the first number of a day 10001. A found number needs at least 13
    // characters to hold a full serial. Serial 10007 leads to 10008, while 00042 is lifted to
    // 10000 so that the new serial keeps five digits.
    int serial = 10000;
    if (m.size() > 12) {
        bool ok = false;
        const int s = m.mid(8, 5).toInt(&ok);
        if (!ok)
            throw AppError(QStringLiteral("单据号“%1”的流水号不是数字，无法生成新单据号！").arg(m));
        serial = s < 10000 ? 10000 : s;
    }
    if (prefix == QLatin1String("XS")) {
        // A number a scan-code payment names (the sale it was made for, or
        // the order number it went out under) is never proposed again,
        // whatever became of the payment or the sale: the next sale's
        // payment would be taken for that one's. Only numbers of this form
        // count; an order number typed otherwise names no sale.
        const QString named = db::getSqlValue(
            QStringLiteral("select max(substr(n,9)) from (select gl_djh as n from jxc_wxfkdd union all select out_trade_no "
                           "from jxc_wxfkdd union all select gl_djh from jxc_wxfk union all select out_trade_no from "
                           "jxc_wxfk) where n like ? and length(n)=13 and substr(n,9) not glob '*[^0-9]*'"),
            {pattern});
        if (!named.isEmpty())
            serial = std::max(serial, named.toInt());
    }
    // A six-digit serial would break the numbering: as text 100000 sorts below 99999, so max()
    // would keep finding 99999 and the same number would come out again.
    if (serial + 1 > kMaxDjhSerial)
        throw AppError(QStringLiteral("前缀为%1、日期为%2的单据号已用完（流水号最大为%3），无法生成新单据号！")
                           .arg(prefix, date.toString(QStringLiteral("yyyy-MM-dd")))
                           .arg(kMaxDjhSerial));
    return prefix + d + QString::number(serial + 1);
}

QString followingDjh(const QString &djh)
{
    bool ok = false;
    // Takes everything after the eighth character; the length test below then pins it to five
    // digits. A text too short to have a serial gives an empty string, which fails the conversion.
    const int serial = djh.mid(8).toInt(&ok);
    if (djh.size() != 13 || !ok)
        throw AppError(QStringLiteral("单据号“%1”的流水号不是数字，无法生成新单据号！").arg(djh));
    if (serial + 1 > kMaxDjhSerial)
        throw AppError(QStringLiteral("前缀为%1、日期为%2的单据号已用完（流水号最大为%3），无法生成新单据号！")
                           .arg(djh.left(2), djh.mid(2, 6))
                           .arg(kMaxDjhSerial));
    return djh.left(8) + QString::number(serial + 1);
}

// An empty sn starts the sequence at 100001, as for an empty table.
QString followingMasterSn(const QString &sn, const QString &table) { return nextMasterCode(sn, table); }

QString getNewDjh(const QString &table, const QString &column, const QString &prefix, const QString &date)
{
    return getNewDjh(table, column, prefix, parseDocDate(date));
}

QString getNewDjhToday(const QString &table, const QString &column, const QString &prefix)
{
    return getNewDjh(table, column, prefix, QDate::currentDate());
}

bool isDjhUsedByOther(const QString &table, const QString &column, const QString &djh)
{
    const QString sql = QStringLiteral("select %1 as sn from %2 where %1=?").arg(ident(column), ident(table));
    // The first read settles the case that nobody uses the number. The second looks for a row of
    // the logged-in operator, and finding one gives false even if other operators use the number
    // too.
    if (!db::openSelectSql(sql + QStringLiteral(" limit 1"), {djh}).next())
        return false;
    return !db::openSelectSql(sql + QStringLiteral(" and a_name=? limit 1"), {djh, ctx().gAdminName}).next();
}

QString getNewGoodsClassSn(int classKey)
{
    // The class row must already be stored with its gc_key and gc_pid, since its place in the tree
    // is read from there. A parent key of 1 selects the four-digit level.
    const QString pid = db::getSqlValue(QStringLiteral("select gc_pid from jxc_goodsclass where gc_key=?"),
                                        {classKey});
    if (pid == QLatin1String("1")) {
        const QString m = db::getSqlValue(
            QStringLiteral("select max(gc_sn) as gcsn from jxc_goodsclass where length(gc_sn)=4"));
        if (m.isEmpty())
            return QStringLiteral("1000");
        bool ok = false;
        const int n = m.toInt(&ok);
        if (!ok)
            throw AppError(QStringLiteral("类别编码“%1”不是数字，无法生成新类别编码！").arg(m));
        if (n + 1 > 9999)
            throw AppError(QStringLiteral("一级类别编码已到9999，无法再增加类别！"));
        return QString::number(n + 1);
    }
    // An empty parent key is bound as NULL, which equals no gc_key, rather than as the 0 that the
    // conversion would give.
    const QString p = db::getSqlValue(QStringLiteral("select gc_sn from jxc_goodsclass where gc_key=?"),
                                      {pid.isEmpty() ? QVariant() : QVariant(pid.toLongLong())});
    // The exact length keeps deeper levels out. Under parent 1000 the code 1000104 counts and
    // 1000104100 does not, so the next code is 1000105.
    const QString m = db::getSqlValue(
        QStringLiteral("select max(gc_sn) as gcsn from jxc_goodsclass where gc_sn like ? and length(gc_sn)=?"),
        {p + QLatin1Char('%'), p.size() + 3});
    if (m.isEmpty())
        return p + QStringLiteral("100");
    bool ok = false;
    const int last = m.right(3).toInt(&ok);
    if (!ok)
        throw AppError(QStringLiteral("类别编码“%1”不是数字，无法生成新类别编码！").arg(m));
    // A fourth digit would change the code's length, by which the levels are told apart.
    if (last + 1 > 999)
        throw AppError(QStringLiteral("类别“%1”下的子类别编码已到999，无法再增加子类别！").arg(p));
    return m.left(m.size() - 3) + QString::number(last + 1);
}

void setGoodsClassSn(qint64 rowId)
{
    QSqlQuery q = db::openSelectSql(QStringLiteral("select gc_key,gc_name from jxc_goodsclass where id=?"), {rowId});
    if (!q.next())
        throw AppError(QStringLiteral("商品类别不存在！"));
    const int key = db::fieldText(q, 0).toInt();
    const QString name = db::fieldText(q, 1);
    // Key and name are copied out first; finishing the query then releases its read of
    // jxc_goodsclass before the same table is queried again and updated.
    q.finish();
    const QString sn = getNewGoodsClassSn(key);
    db::execSql(QStringLiteral("update jxc_goodsclass set gc_sn=?,gc_jm=?,gc_cid=? where id=?"),
                {sn, getPyjm(name), key, rowId});
}

// The search code is derived from the name, so both change in one statement. The class code gc_sn
// stays as it is.
void renameGoodsClass(qint64 rowId, const QString &newName)
{
    db::execSql(QStringLiteral("update jxc_goodsclass set gc_name=?,gc_jm=? where id=?"),
                {newName, getPyjm(newName), rowId});
}

QString firstGoodsSn(int classKey)
{
    // Key 12 becomes 12000000, is cut to 1200000 and ends as 12000001.
    return (QString::number(classKey) + QStringLiteral("000000")).left(7) + QLatin1Char('1');
}

// The most recently added numeric code of the class sets the length to continue in, capped at
// eight. For class 12 with latest code 12000005 and largest eight-digit code 12000007, the result
// is 12000008.
QString getNewGoodsSn(int classKey)
{
    const QString prefix = QString::number(classKey);
    const QString first = firstGoodsSn(classKey);
    const QString like = prefix + QLatin1Char('%');
    const QString num = isNumeric(QStringLiteral("g_sn"));

    auto largestOfEight = [&]() {
        return db::getSqlValue(
            QStringLiteral("select max(g_sn) from jxc_goods where length(g_sn)=8 and %1 and g_sn like ?").arg(num),
            {like});
    };

    const QString latest = db::getSqlValue(
        QStringLiteral("select g_sn from jxc_goods where %1 and g_sn like ? order by id desc limit 1").arg(num),
        {like});
    qint64 v = 0;
    if (latest.isEmpty()) {
        const QString m = largestOfEight();
        if (m.isEmpty() || !toInt32(m, v))
            return first;
        return QString::number(v + 1);
    }
    const int n = latest.size() > 8 ? 8 : int(latest.size());
    const QString m = db::getSqlValue(
        QStringLiteral("select max(g_sn) from jxc_goods where g_sn like ? and %1 and length(g_sn)=?").arg(num),
        {like, n});
    if (m.isEmpty() || !toInt32(m, v) || v == 0)
        return first;
    const QString r = QString::number(v + 1);
    // Adding one can carry into the class key: for class 12, code 129 gives 130, which no longer
    // begins with 12. The eight-digit codes are tried instead, and without any the class's first
    // code, 12000001, is returned.
    if (r.startsWith(prefix))
        return r;
    const QString m8 = largestOfEight();
    if (m8.isEmpty() || !toInt32(m8, v))
        return first;
    return QString::number(v + 1);
}

} // namespace jxc
