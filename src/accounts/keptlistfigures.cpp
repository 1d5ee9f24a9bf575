#include "accounts/keptlistfigures.h"
#include "accounts/statbase.h"

#include "core/books/ledgertotals.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/keptsums.h"
#include "docframe/docsql.h"
#include "ui/datepresets.h"

#include <QSqlQuery>
#include <utility>

namespace jxc::accounts {

namespace {

QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// The count and sums of the list's rows: the totals of its kinds (and
// warehouse), less the rows of those kinds the list leaves out, each a row
// of the same shape taking its own figures away, all joined as the list
// joins its rows (a code held twice counts a row twice in both).
std::pair<QString, QVariantList> figuresSql(const KeptListSource &s)
{
    QVariantList binds;
    const QVariantList kinds(s.kinds.cbegin(), s.kinds.cend());
    const bool oneWarehouse = !s.warehouse.isEmpty() && s.warehouse != kAllWarehouses;
    const auto warehouse = [&](const QString &alias) {
        if (!oneWarehouse)
            return QString();
        binds << s.warehouse;
        return QStringLiteral(" and %1.ck_sn=?").arg(alias);
    };
    // Each part's rows: goods, warehouse, count, quantity, amount and, with
    // the cost, the cost taken away by a row left out (the totals keep no
    // signed cost: the rows' costs are summed below).
    QString sql = QStringLiteral("select h.g_sn,h.ck_sn,h.hz_n,h.hz_sl,h.hz_zje%1 from jxc_glhz h where h.hz_n<>0 and "
                                 "h.gl_flag in (%2)")
                      .arg(s.cost ? QStringLiteral(",0 as zcb") : QString(), marks(kinds.size()));
    binds << kinds;
    sql += warehouse(QStringLiteral("h"));
    const QString left =
        QStringLiteral(" union all select coalesce(l.g_sn,''),coalesce(l.ck_sn,''),-1,-%1,-%2%3 from jxc_goodslist l "
                       "where l.gl_flag in (%4) and ")
            .arg(db::millionths(QStringLiteral("l.gl_sl")), db::millionths(QStringLiteral("l.gl_zje")),
                 s.cost ? QStringLiteral(",-%1").arg(db::millionths(QStringLiteral("l.gl_zcb"))) : QString(),
                 marks(kinds.size()));
    const QString start = periodStartText(s.from);
    const QString end = periodEndText(s.to);
    // Dated before or after the period, or undated: through the date index.
    // Numbered by no document within it: through the number's index (the
    // dates with "+" kept off the date index).
    const QList<std::pair<QString, QVariantList>> arms{
        {QStringLiteral("l.gl_kdrq<?"), {start}},
        {QStringLiteral("l.gl_kdrq>?"), {end}},
        {QStringLiteral("l.gl_kdrq is null"), {}},
        {QStringLiteral("l.gl_djh='' and +l.gl_kdrq>=? and +l.gl_kdrq<=?"), {start, end}},
        {QStringLiteral("l.gl_djh is null and +l.gl_kdrq>=? and +l.gl_kdrq<=?"), {start, end}}};
    for (const auto &[condition, values] : arms) {
        sql += left + condition;
        binds << kinds << values;
        sql += warehouse(QStringLiteral("l"));
    }
    // A warehouse (or goods) coded '' would join the rows the totals keep
    // under '' for a NULL code: counted at the end, the caller then reads
    // the rows.
    QString out = QStringLiteral("select sum(t.hz_n),sum(t.hz_sl),sum(t.hz_zje),(select count(*) from (select 1 from "
                                 "jxc_ckxx where ck_sn='' limit 1) e)")
        + (s.goodsJoined ? QStringLiteral("+(select count(*) from (select 1 from jxc_goods where g_sn='' limit 1) e)")
                         : QString());
    QVariantList outBinds;
    if (s.cost) {
        // The costs of every row of the kinds grouped by goods alone (on
        // SQLite a walk of the grouping index that holds every column read,
        // in the goods' order: no table row, no sort), joined to the goods
        // and class as the list joins its rows; the rows left out taken away
        // in the union. A goods-and-warehouse grouping would sort every row.
        // The warehouse join then counts each row once only where every
        // warehouse the totals name for the kinds (NULL as '') is one
        // warehouse row the operator may see: the count of those that are
        // not is the last column, the rows are read otherwise.
        out += QStringLiteral(",coalesce(sum(t.zcb),0)+coalesce((select sum(x.s) from (select l.g_sn,sum(%1) as s from "
                              "jxc_goodslist l where l.gl_flag in (%2)")
                   .arg(db::millionths(QStringLiteral("l.gl_zcb")), marks(kinds.size()));
        outBinds << kinds;
        if (oneWarehouse) {
            out += QStringLiteral(" and l.ck_sn=?");
            outBinds << s.warehouse;
        }
        out += QStringLiteral(" group by l.g_sn) x");
        if (s.goodsJoined) {
            out += QStringLiteral(" join jxc_goods c on c.g_sn=x.g_sn join jxc_goodsclass d on d.gc_sn=c.gc_sn");
            if (!s.classCode.isEmpty()) {
                out += QStringLiteral(" where c.gc_sn=?");
                outBinds << s.classCode;
            }
        }
        out += QStringLiteral("),0),(select count(*) from (select distinct h.ck_sn from jxc_glhz h where h.hz_n<>0 and "
                              "h.gl_flag in (%1)")
                   .arg(marks(kinds.size()));
        outBinds << kinds;
        if (oneWarehouse) {
            out += QStringLiteral(" and h.ck_sn=?");
            outBinds << s.warehouse;
        }
        out += QStringLiteral(") k where (select count(*) from jxc_ckxx b where b.ck_sn=k.ck_sn")
            + docframe::warehouseBinding(QStringLiteral("b"), outBinds) + QStringLiteral(")<>1)");
    }
    out += QStringLiteral(" from (") + sql + QStringLiteral(") t");
    binds = outBinds + binds;
    out += QStringLiteral(" join jxc_ckxx b on b.ck_sn=t.ck_sn");
    if (s.goodsJoined)
        out += QStringLiteral(" join jxc_goods c on c.g_sn=t.g_sn join jxc_goodsclass d on d.gc_sn=c.gc_sn");
    out += QStringLiteral(" where 1=1");
    out += docframe::warehouseBinding(QStringLiteral("b"), binds);
    if (s.goodsJoined && !s.classCode.isEmpty()) {
        out += QStringLiteral(" and c.gc_sn=?");
        binds << s.classCode;
    }
    return {out, binds};
}

} // namespace

std::optional<KeptListFigures> keptListFigures(const KeptListSource &s)
{
    if (s.kinds.isEmpty() || s.warehouse.isEmpty() || !db::footersFromKeptTotals(db::conn())
        || !periodCoversLedger(s.from, s.to) || !ledgerTotalsUsable(db::conn()))
        return std::nullopt;
    const auto [sql, binds] = figuresSql(s);
    QSqlQuery r;
    try {
        r = db::run(db::conn(), sql, binds);
    } catch (const DbError &) {
        // A sum past the integers' range: the rows are read instead.
        return std::nullopt;
    }
    if (!r.next() || r.value(3).toLongLong() != 0)
        return std::nullopt;
    const std::optional<double> quantity = db::millionthsSumValue(r.value(1));
    const std::optional<double> amount = db::millionthsSumValue(r.value(2));
    const std::optional<double> cost = s.cost ? db::millionthsSumValue(r.value(4)) : std::optional<double>(0.0);
    if (!quantity || !amount || !cost || (s.cost && r.value(5).toLongLong() != 0))
        return std::nullopt;
    return KeptListFigures{r.value(0).toLongLong(), *quantity, *amount, *cost};
}

} // namespace jxc::accounts
