// The ledger's kept totals (jxc_glhz) and last rows (jxc_gllast) against
// those its rows give now:
// built again from the rows in a transaction that is rolled back, so the
// books are left as they were.
#pragma once

#include "core/books/ledgertotals.h"
#include "core/db/db.h"
#include "core/db/transaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace jxctest {

// The rows `sql` reads on `database`, each its cells as the driver gives them, joined by '|'.
inline QStringList rawRowTexts(QSqlDatabase database, const QString &sql)
{
    QStringList out;
    QSqlQuery q = jxc::db::run(database, sql);
    const int columns = q.record().count();
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < columns; ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The kept totals row by row, in key order.
inline QStringList keptTotals(QSqlDatabase database)
{
    return rawRowTexts(database, QStringLiteral("select g_sn,ck_sn,gl_flag,hz_sign,hz_n,hz_sl,hz_zje,hz_azje,hz_azcb,"
                                                "hz_odd from jxc_glhz order by g_sn,ck_sn,gl_flag,hz_sign"));
}

// The totals' tally: its rows (hz_n|hz_odd), in id order.
inline QStringList keptTally(QSqlDatabase database)
{
    return rawRowTexts(database, QStringLiteral("select hz_n,hz_odd from jxc_glhzn order by id"));
}

// The kept last rows (g_sn|ck_sn|gl_id|gl_kdrq|gl_kc|gl_kczje), in key order.
inline QStringList keptLastRows(QSqlDatabase database)
{
    return rawRowTexts(database, QStringLiteral("select g_sn,ck_sn,gl_id,gl_kdrq,gl_kc,gl_kczje from jxc_gllast "
                                                "order by g_sn,ck_sn"));
}

// "" when what `read` gives equals what it gives after `rebuild` (run in a
// transaction rolled back after); else the first row where they differ
// ("kept ... / rows ...").
template <typename Read, typename Rebuild>
QString behindRebuilt(QSqlDatabase database, Read read, Rebuild rebuild)
{
    const QStringList kept = read(database);
    QStringList rebuilt;
    {
        jxc::Transaction t(database);
        rebuild(database);
        rebuilt = read(database);
        t.rollback();
    }
    for (qsizetype i = 0; i < std::max(kept.size(), rebuilt.size()); ++i)
        if (kept.value(i) != rebuilt.value(i))
            return QStringLiteral("kept %1 / rows %2").arg(kept.value(i, QStringLiteral("-")),
                                                          rebuilt.value(i, QStringLiteral("-")));
    return QString();
}

// "" when the kept totals, their tally and the kept last rows are those the rows give; else
// the first row where they differ ("kept ... / rows ...").
inline QString keptTotalsBehind(QSqlDatabase database)
{
    return behindRebuilt(
        database,
        [](QSqlDatabase d) { return keptTotals(d) + keptTally(d) + keptLastRows(d); },
        [](QSqlDatabase d) { jxc::rebuildLedgerTotals(d); });
}

// "" when the kept last rows are those the rows give (each spelled as its
// ledger row); else the first row where they differ.
inline QString keptLastRowsBehind(QSqlDatabase database)
{
    return behindRebuilt(database, keptLastRows, [](QSqlDatabase d) { jxc::rebuildLedgerLastRows(d); });
}

} // namespace jxctest
