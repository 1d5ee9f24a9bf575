#include "ui/gridtally.h"

#include "ui/gridreader.h"

#include <QRegularExpression>

namespace jxc {

QString quoteSqlName(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// --- the plain path ------------------------------------------------------------

QString figuresStatement(const QString &select, const QStringList &sumColumns, const QString &where)
{
    QStringList parts{QStringLiteral("count(*)")};
    for (const QString &c : sumColumns)
        parts << QStringLiteral("jxc_total(%1)").arg(c);
    return QStringLiteral("select %1 from (%2) jxc_grid_src").arg(parts.join(QLatin1Char(',')), select) + where;
}

GridFigures readFigures(GridRows &rows, int sums)
{
    GridFigures figures;
    figures.sums = QVector<double>(sums, 0.0);
    if (rows.next()) {
        figures.count = rows.integer(0);
        for (int i = 0; i < sums; ++i)
            figures.sums[i] = rows.number(i + 1);
    }
    rows.finish();
    return figures;
}

// --- the accelerations ---------------------------------------------------------

void GridTally::clear()
{
    m_readsWhole.clear();
    m_seesAll.clear();
}

bool GridTally::pageReadsWhole(const QSqlDatabase &database, const QString &sql, const QVariantList &binds)
{
    if (!accelerationsApply(database))
        return false;
    const QString key = database.connectionName() + QLatin1Char('\n') + sql;
    const auto known = m_readsWhole.constFind(key);
    if (known != m_readsWhole.cend())
        return *known;
    const bool whole = db::computesWholeResult(database, sql, binds, QStringLiteral("jxc_grid_src"));
    m_readsWhole.insert(key, whole);
    return whole;
}

bool GridTally::canTally(const QSqlDatabase &database, const QString &sql)
{
    static const QRegularExpression distinct(QStringLiteral("\\bdistinct\\b"), QRegularExpression::CaseInsensitiveOption);
    return accelerationsApply(database) && !sql.contains(distinct);
}

QString GridTally::tallyCondition(const QStringList &sumColumns, const QStringList &allColumns)
{
    // The sums' fields first, then every field in one coalesce(): the call
    // then names a column of each table the select shows, so SQLite makes
    // it inside the innermost of its loops, while coalesce() reads no more
    // than the first field that is not NULL.
    QStringList args = sumColumns;
    if (allColumns.size() == 1)
        args << allColumns.first();
    else if (allColumns.size() > 1)
        args << QStringLiteral("coalesce(%1)").arg(allColumns.join(QLatin1Char(',')));
    return QStringLiteral("%1(%2)").arg(db::kTallyFunction, args.join(QLatin1Char(',')));
}

bool GridTally::seesEveryRow(const QSqlDatabase &database, const QString &sql, const QVariantList &binds)
{
    const QString key = database.connectionName() + QLatin1Char('\n') + sql;
    const auto known = m_seesAll.constFind(key);
    if (known != m_seesAll.cend())
        return *known;
    // Where the tally may see rows that are no rows of the result, the
    // figures are read the plain way.
    const bool ok = db::tallyCallsOncePerRow(database, sql, binds);
    m_seesAll.insert(key, ok);
    return ok;
}

} // namespace jxc
