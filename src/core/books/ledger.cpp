#include "core/books/ledger.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/books/ledgerbook.h"
#include "core/db/db.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

#include <cmath>

namespace jxc {

namespace {

const QSet<QString> &incomingKinds()
{
    static const QSet<QString> kinds{QStringLiteral("qc"), QStringLiteral("cj"), QStringLiteral("ct"),
                                     QStringLiteral("sc"), QStringLiteral("st"), QStringLiteral("jg"),
                                     QStringLiteral("pd"), QStringLiteral("db"), QStringLiteral("bs"),
                                     QStringLiteral("by"), QStringLiteral("pl"), QStringLiteral("bf"),
                                     // kinds no document of this system writes, walked by the same rule
                                     QStringLiteral("bh"), QStringLiteral("cf"), QStringLiteral("kb"),
                                     QStringLiteral("wp"), QStringLiteral("ws"), QStringLiteral("wt"),
                                     QStringLiteral("hh")};
    return kinds;
}

const QSet<QString> &outgoingKinds()
{
    static const QSet<QString> kinds{QStringLiteral("xs"), QStringLiteral("xt"), QStringLiteral("ly"),
                                     QStringLiteral("lt"), QStringLiteral("dh"), QStringLiteral("jh")};
    return kinds;
}

const QSet<QString> &revaluingKinds()
{
    static const QSet<QString> kinds{QStringLiteral("cj"), QStringLiteral("ct"), QStringLiteral("jg"),
                                     QStringLiteral("sc"), QStringLiteral("st"), QStringLiteral("qc"),
                                     QStringLiteral("pd"), QStringLiteral("kb"), QStringLiteral("ws")};
    return kinds;
}

} // namespace

bool isIncomingKind(const QString &flag) { return incomingKinds().contains(flag); }

bool isOutgoingKind(const QString &flag) { return outgoingKinds().contains(flag); }

bool isRevaluingRow(const QString &flag, double quantity)
{
    if (revaluingKinds().contains(flag))
        return true;
    // Transfers and the two other moving kinds revalue only on their receiving side.
    return (flag == QLatin1String("db") || flag == QLatin1String("bh") || flag == QLatin1String("cf")) && quantity > 0;
}

CostParams CostParams::fromContext()
{
    const LoginContext &c = ctx();
    CostParams p;
    p.xsws = c.xsws();
    p.cbjs = c.cbjs();
    p.zjews = c.zjews();
    p.jews = c.jews();
    p.fixedCost = c.fixedCostPrice();
    return p;
}

LedgerState ledgerStep(const LedgerState &before, const QString &flag, double q, double z, double p,
                       const CostParams &params)
{
    // The state is held in doubles; sums, the quotient and the rounding are
    // worked in long double, as the stored values were always computed.
    double k = before.quantity;
    double a = before.average;
    const double v = before.value;
    const double k0 = k;

    if (isIncomingKind(flag))
        k = static_cast<double>(static_cast<long double>(k) + q);
    else if (isOutgoingKind(flag))
        k = static_cast<double>(static_cast<long double>(k) - q);

    if (isRevaluingRow(flag, q)) {
        if (k != 0) {
            k = roundToDecimals(k, params.cbjs);
            if (k != 0)
                a = static_cast<double>(std::fabs((static_cast<long double>(v) + z) / k));
        }
        // Stock back at zero: the row's own price becomes the average, unless
        // nothing moved at all (an empty count line on an empty stock). An
        // opening row keeps the average.
        if (flag != QLatin1String("qc") && k == 0 && !(k0 == 0 && q == 0))
            a = p;
    }

    a = roundToDecimals(a, params.xsws);
    k = roundToDecimals(k, params.cbjs);
    // The value is always derived from the rounded average and quantity,
    // never accumulated from line amounts.
    double value = k == 0 ? 0.0 : static_cast<double>(static_cast<long double>(a) * k);
    value = params.zjews ? roundToDecimals(value, params.jews) : roundToDecimals(value, params.xsws);
    value = roundToDecimals(value, params.xsws);
    if (k == 0)
        k = 0.0;  // no negative zero in the books
    return {k, a, value};
}

double walkStartAverage(const QString &flag, double price, double costPrice)
{
    if (flag == QLatin1String("xs") || flag == QLatin1String("xt"))
        return costPrice;
    return price;
}

void recalcGoodslistCost(qint64 rowId, RecalcMode mode)
{
    Transaction t;
    LedgerBook book;
    book.recalcRow(rowId, mode);
    book.finish();
    t.commit();
}

void recalcGoodslistCost(const QString &rowId, const QString &mode)
{
    bool ok = false;
    const qint64 id = rowId.trimmed().toLongLong(&ok);
    if (!ok)
        return;  // no such row: nothing to do
    recalcGoodslistCost(id, mode.trimmed() == QLatin1String("1") ? RecalcMode::ExcludeRow : RecalcMode::IncludeRow);
}

double recalcGoodslistFrom(const QString &gSn, const QString &ckSn, const QString &fromDate,
                           const QSet<qint64> &excluded)
{
    Transaction t;
    LedgerBook book;
    const double average = book.recalc(gSn, ckSn, fromDate, excluded);
    book.finish();
    t.commit();
    return average;
}

void recalcAllGoodslist()
{
    Transaction t;
    LedgerBook book;
    book.recalcAll();
    book.finish();
    t.commit();
}

namespace {

// The cost found as the lookups read it (text, '' when none): 0 when none,
// rounded to the price decimals.
double cbjNumber(const QString &v)
{
    return textNumber(numberText(roundToDecimals(textNumber(v.isEmpty() ? QStringLiteral("0") : v), ctx().xsws())));
}

double cbjAtDate(const QString &gSn, const QString &ckSn, const QString &date, bool readLedger)
{
    QString v;
    if (readLedger) {
        v = db::getSqlValue(QStringLiteral("select gl_pjjj from jxc_goodslist where ck_sn=? and g_sn=? and "
                                           "gl_kdrq<=? order by gl_kdrq desc,id desc limit 1"),
                            {ckSn, gSn, date});
        if (v.isEmpty())
            v = db::getSqlValue(QStringLiteral("select gl_pjjj from jxc_goodslist where ck_sn=? and g_sn=? and "
                                               "gl_kdrq>? order by gl_kdrq,id limit 1"),
                                {ckSn, gSn, date});
    }
    if (v.isEmpty() || v == QLatin1String("0"))
        v = db::getSqlValue(QStringLiteral("select kc_cbj from jxc_kcsp where ck_sn=? and g_sn=? limit 1"),
                            {ckSn, gSn});
    if (v.isEmpty())
        v = db::getSqlValue(QStringLiteral("select g_pjjj from jxc_goods where g_sn=? limit 1"), {gSn});
    return cbjNumber(v);
}

} // namespace

double getCbjAtDate(const QString &gSn, const QString &ckSn, const QString &date)
{
    return cbjAtDate(gSn, ckSn, date, !ctx().fixedCostPrice());
}

double getGoodslistCbjAtDate(const QString &gSn, const QString &ckSn, const QString &date)
{
    return cbjAtDate(gSn, ckSn, date, true);
}

QHash<QString, double> getCbjAtDate(const QStringList &goods, const QString &ckSn, const QString &date)
{
    QHash<QString, double> costs;
    if (goods.isEmpty())
        return costs;
    const bool readLedger = !ctx().fixedCostPrice();
    // Each goods code once, with the four sources of the single lookup side
    // by side; a missing row and a NULL read alike, as they do there.
    QVariantList binds{QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(goods)).toJson(QJsonDocument::Compact))};
    QString ledger = QStringLiteral("null,null");
    if (readLedger) {
        ledger = QStringLiteral("(select gl_pjjj from jxc_goodslist where ck_sn=? and g_sn=g.sn and gl_kdrq<=? "
                                "order by gl_kdrq desc,id desc limit 1),"
                                "(select gl_pjjj from jxc_goodslist where ck_sn=? and g_sn=g.sn and gl_kdrq>? "
                                "order by gl_kdrq,id limit 1)");
        binds << ckSn << date << ckSn << date;
    }
    binds << ckSn;
    QSqlQuery q = db::run(QStringLiteral("with g(sn) as (select distinct value from json_each(?)) select g.sn,%1,"
                                         "(select kc_cbj from jxc_kcsp where ck_sn=? and g_sn=g.sn limit 1),"
                                         "(select g_pjjj from jxc_goods where g_sn=g.sn limit 1) from g")
                              .arg(ledger),
                          binds);
    while (q.next()) {
        QString v = db::fieldText(q, 1);
        if (v.isEmpty())
            v = db::fieldText(q, 2);
        if (v.isEmpty() || v == QLatin1String("0"))
            v = db::fieldText(q, 3);
        if (v.isEmpty())
            v = db::fieldText(q, 4);
        costs.insert(q.value(0).toString(), cbjNumber(v));
    }
    return costs;
}

QString getKcsl(const QString &ckSn, const QString &gSn)
{
    const QString v =
        db::getSqlValue(QStringLiteral("select kc_sl from jxc_kcsp where g_sn=? and ck_sn=? limit 1"), {gSn, ckSn});
    // Read as stored: six decimals, also from books written before sums were
    // kept to them.
    return v.isEmpty() ? QStringLiteral("0") : numberText(storedNumber(textNumber(v)));
}

} // namespace jxc
