#include "ui/gridtally.h"

#include "ui/gridreader.h"

#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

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
        parts << QStringLiteral("total(%1)").arg(c);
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

// --- where the accelerations apply ---------------------------------------------

bool sqliteAccelerationsTried(int sqliteVersionNumber)
{
    // Tried on 3.40 (Debian 12's); the plan texts, the bytecode read by
    // seesEveryRow and the way total() adds are each a version's own.
    return sqliteVersionNumber >= 3040000 && sqliteVersionNumber < 3041000;
}

bool accelerationsApply(const QSqlDatabase &database)
{
    return sqliteHandle(database) && sqliteAccelerationsTried(sqlite3_libversion_number());
}

void GridTally::clear()
{
    m_readsWhole.clear();
    m_seesAll.clear();
}

bool GridTally::pageReadsWhole(const QSqlDatabase &database, const QString &sql, const QVariantList &binds,
                               const Reader &read)
{
    if (!accelerationsApply(database))
        return false;
    const QString key = database.connectionName() + QLatin1Char('\n') + sql;
    const auto known = m_readsWhole.constFind(key);
    if (known != m_readsWhole.cend())
        return *known;
    // The plan's steps as a tree. A temporary b-tree for ORDER BY, GROUP BY
    // or DISTINCT that serves the result itself (not a subquery run per row
    // or for a value) means every row is computed before the first is
    // returned.
    struct Step {
        int parent;
        QString detail;
    };
    QHash<int, Step> steps;
    {
        GridRows q = read(QStringLiteral("explain query plan ") + sql, binds);
        while (q.next())
            steps.insert(int(q.integer(0)), Step{int(q.integer(1)), q.value(3).toString()});
    }
    auto servesResult = [&steps](int id) {
        for (int at = id; steps.contains(at); at = steps.value(at).parent) {
            const QString &d = steps.value(at).detail;
            const bool resultPart = d.startsWith(QLatin1String("CO-ROUTINE jxc_grid_src"))
                || d.startsWith(QLatin1String("MATERIALIZE jxc_grid_src")) || d.startsWith(QLatin1String("COMPOUND QUERY"))
                || d.startsWith(QLatin1String("LEFT-MOST SUBQUERY")) || d.startsWith(QLatin1String("UNION "))
                || d.startsWith(QLatin1String("EXCEPT ")) || d.startsWith(QLatin1String("INTERSECT "))
                || d.startsWith(QLatin1String("MERGE ("));
            if (at != id && !resultPart)
                return false;
        }
        return true;
    };
    bool whole = false;
    for (auto it = steps.cbegin(); !whole && it != steps.cend(); ++it) {
        const QString &d = it->detail;
        if (d.startsWith(QLatin1String("USE TEMP B-TREE FOR ORDER BY")) || d.startsWith(QLatin1String("USE TEMP B-TREE FOR GROUP BY"))
            || d.startsWith(QLatin1String("USE TEMP B-TREE FOR DISTINCT")))
            whole = servesResult(it.key());
    }
    m_readsWhole.insert(key, whole);
    return whole;
}

// --- the tally -------------------------------------------------------------------

namespace {

const QString kTallyFunction = QStringLiteral("jxc_grid_tally");

// The figures the statement running now tallies into. total() adds in
// double what is not NULL, text as SQLite reads it as a number; the tally
// adds the same way.
GridFigures *g_tally = nullptr;

void tallyRow(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (GridFigures *t = g_tally) {
        ++t->count;
        for (int i = 0; i < argc && i < t->sums.size(); ++i) {
            const int type = sqlite3_value_numeric_type(argv[i]);
            if (type == SQLITE_NULL)
                continue;
            t->sums[i] += type == SQLITE_INTEGER ? double(sqlite3_value_int64(argv[i])) : sqlite3_value_double(argv[i]);
        }
    }
    sqlite3_result_int(context, 1);
}

// Connections the tally function was added to. Adding it again would make
// SQLite prepare every kept statement of the connection anew.
QSet<sqlite3 *> g_tallyConnections;

} // namespace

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
    return QStringLiteral("%1(%2)").arg(kTallyFunction, args.join(QLatin1Char(',')));
}

bool GridTally::seesEveryRow(const QSqlDatabase &database, const QString &sql, const QVariantList &binds,
                             const Reader &read)
{
    const QString key = database.connectionName() + QLatin1Char('\n') + sql;
    const auto known = m_seesAll.constFind(key);
    if (known != m_seesAll.cend())
        return *known;
    // The statement's program: the tally must be called once per row that
    // passed every other condition and join, right before the row goes to
    // the sort. So: called at one place; what follows the call is the test
    // of its own result, then only the reading of the sort key, up to the
    // sort. Any other test, loop or subquery there means some rows it saw
    // are no rows of the result, and the figures are read the plain way.
    struct Op {
        QString code;
        qint64 p1 = 0;
        qint64 p3 = 0;
        QString p4;
    };
    QVector<Op> ops;
    {
        GridRows q = read(QStringLiteral("explain ") + sql, binds);
        while (q.next())
            ops.append(Op{q.text(1), q.integer(2), q.integer(4), q.text(5)});
    }
    static const QSet<QString> keyReads{
        QStringLiteral("Column"),  QStringLiteral("IdxRowid"), QStringLiteral("Rowid"),    QStringLiteral("RealAffinity"),
        QStringLiteral("Copy"),    QStringLiteral("SCopy"),    QStringLiteral("Affinity"), QStringLiteral("DeferredSeek"),
        QStringLiteral("Integer"), QStringLiteral("Real"),     QStringLiteral("String8"),  QStringLiteral("Null"),
        QStringLiteral("Variable"), QStringLiteral("Cast"),    QStringLiteral("Function"), QStringLiteral("Concat"),
        QStringLiteral("Add"),     QStringLiteral("Subtract"), QStringLiteral("Multiply")};
    int at = -1;
    int calls = 0;
    for (int i = 0; i < ops.size(); ++i) {
        if (ops.at(i).code == QLatin1String("Function") && ops.at(i).p4.startsWith(kTallyFunction)) {
            at = i;
            ++calls;
        }
    }
    bool ok = calls == 1 && at + 1 < ops.size() && ops.at(at + 1).code == QLatin1String("IfNot")
        && ops.at(at + 1).p1 == ops.at(at).p3;
    if (ok) {
        int i = at + 2;
        for (; i < ops.size() && keyReads.contains(ops.at(i).code); ++i) {
        }
        ok = i < ops.size()
            && (ops.at(i).code == QLatin1String("Sequence") || ops.at(i).code == QLatin1String("MakeRecord")
                || ops.at(i).code == QLatin1String("SorterInsert") || ops.at(i).code == QLatin1String("IdxInsert")
                || ops.at(i).code == QLatin1String("IfNotZero"));
    }
    m_seesAll.insert(key, ok);
    return ok;
}

GridTally::Scope::Scope(const QSqlDatabase &database, int sums)
{
    m_figures.sums = QVector<double>(sums, 0.0);
    sqlite3 *h = sqliteHandle(database);
    m_handle = h;
    if (!h)
        return;
    if (!g_tallyConnections.contains(h)) {
        if (sqlite3_create_function_v2(h, "jxc_grid_tally", -1, SQLITE_UTF8, nullptr, tallyRow, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return;
        g_tallyConnections.insert(h);
    }
    // A statement of another grid run meanwhile (events during a progress)
    // tallies into its own.
    m_outer = g_tally;
    g_tally = &m_figures;
    m_ready = true;
}

GridTally::Scope::~Scope()
{
    if (m_ready)
        g_tally = m_outer;
}

bool GridTally::Scope::interruptedElseForget() const
{
    auto *h = static_cast<sqlite3 *>(m_handle);
    if (h && sqlite3_errcode(h) == SQLITE_INTERRUPT)
        return true;
    g_tallyConnections.remove(h);
    return false;
}

GridFigures GridTally::Scope::figures() const { return m_figures; }

} // namespace jxc
