#include "core/db/groupedtext.h"

#include "core/db/engine.h"

using namespace Qt::StringLiterals;

namespace jxc::db {

QString groupedCaseBlindValue(const QSqlDatabase &database, const QString &expression)
{
    if (engineOf(database) == Engine::Postgres)
        return u"cast(min(cast(%1 as text)) as citext)"_s.arg(expression);
    return expression;
}

QString exactSumsGrouping(const QSqlDatabase &database, const QString &alias, const QStringList &columns,
                          const QStringList &shown, const QList<QPair<QString, QString>> &sums, const QString &source,
                          const QStringList &keys, const QStringList &orders)
{
    Q_ASSERT(keys.size() == orders.size());
    const bool server = engineOf(database) == Engine::Postgres;
    QStringList items = shown;
    for (const auto &[value, name] : sums) {
        if (!server) {
            items << u"jxc_sum(%1) as %2"_s.arg(value, name);
            continue;
        }
        // The row's value where the group is one row; else the exact sum
        // of jxc_sum's server spelling, fed only the rows of such groups.
        const QString v = u"cast(%1 as double precision)"_s.arg(value);
        items << u"case when count(*)=1 then min(%1)+0 else cast(sum(cast(cast(%1 as text) as numeric)) filter (where "
                 u"%2.jxc_group_rows>1) as double precision) end as %3"_s.arg(v, alias, name);
    }
    QStringList groupBy, orderBy, windowOrder;
    QString from = source;
    if (server) {
        // The columns read above, by name: a row's every column would be
        // carried through the sort (and from parallel workers); and the
        // keys computed once below the grouping, which groups and sorts by
        // them as the window sorted its rows (one sort for both).
        QStringList rowColumns;
        for (const QString &c : columns)
            rowColumns << alias + u'.' + c;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString column = u"jxc_group_key%1"_s.arg(i);
            rowColumns << u"%1 as %2"_s.arg(keys.at(i), column);
            windowOrder << (keys.at(i) + u' ' + orders.at(i)).trimmed();
            groupBy << alias + u'.' + column;
            orderBy << (alias + u'.' + column + u' ' + orders.at(i)).trimmed();
        }
        // A group's rows are the peers of each of them in the keys' order.
        from = u"(select %2,count(*) over (order by %3 range between current row and current row) as "
               u"jxc_group_rows from %4) %1"_s.arg(alias, rowColumns.join(u','), windowOrder.join(u','), source);
    } else {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            groupBy << keys.at(i);
            orderBy << (keys.at(i) + u' ' + orders.at(i)).trimmed();
        }
    }
    return u"select %1 from %2 group by %3 order by %4 limit -1"_s.arg(items.join(u','), from, groupBy.join(u','),
                                                                      orderBy.join(u','));
}

QString exactTotalOfMany(const QSqlDatabase &database, const QString &value)
{
    if (engineOf(database) != Engine::Postgres)
        return u"jxc_total(%1)"_s.arg(value);
    const QString v = u"cast(%1 as double precision)"_s.arg(value);
    // floor(.. + 0.5): a whole number near the millionths (round() is the
    // books' own decimal rounding on a server); the test that it gives the
    // value back decides. The sum's argument is read only where its filter
    // holds, so the bigint cast sees whole millionths below 10^15.
    const QString whole = u"abs(%1)<1e9 and floor(%1*1000000+0.5)/1000000=%1"_s.arg(v);
    return u"cast(coalesce(sum(cast(floor(%1*1000000+0.5) as bigint)) filter (where %2)*0.000001,0)+coalesce(sum(cast("
           u"cast(%1 as text) as numeric)) filter (where not (%2)),0) as double precision)"_s.arg(v, whole);
}

} // namespace jxc::db
