#include "core/db/resulttally.h"

#include "core/db/dbinternal.h"
#include "core/db/statementcache.h"

#include <QHash>
#include <QSet>
#include <sqlite3.h>

namespace jxc {

// --- where the accelerations apply ---------------------------------------------

bool sqliteAccelerationsTried(int sqliteVersionNumber)
{
    // Tried on 3.40 (Debian 12's); the plan texts, the bytecode read by
    // tallyCallsOncePerRow and the way total() adds are each a version's own.
    return sqliteVersionNumber >= 3040000 && sqliteVersionNumber < 3041000;
}

bool accelerationsApply(const QSqlDatabase &database)
{
    return db::detail::sqliteOf(database) && sqliteAccelerationsTried(sqlite3_libversion_number());
}

namespace db {

// --- the plan ------------------------------------------------------------------

bool computesWholeResult(const QSqlDatabase &database, const QString &sql, const QVariantList &binds,
                         const QString &source)
{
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
        StatementCache cache(database);
        StatementCache::Rows q = cache.read(QStringLiteral("explain query plan ") + sql, binds);
        while (q.next())
            steps.insert(int(q.integer(0)), Step{int(q.integer(1)), q.value(3).toString()});
    }
    const QString coroutine = QStringLiteral("CO-ROUTINE ") + source;
    const QString materialized = QStringLiteral("MATERIALIZE ") + source;
    auto servesResult = [&](int id) {
        for (int at = id; steps.contains(at); at = steps.value(at).parent) {
            const QString &d = steps.value(at).detail;
            const bool resultPart = d.startsWith(coroutine) || d.startsWith(materialized)
                || d.startsWith(QLatin1String("COMPOUND QUERY")) || d.startsWith(QLatin1String("LEFT-MOST SUBQUERY"))
                || d.startsWith(QLatin1String("UNION ")) || d.startsWith(QLatin1String("EXCEPT "))
                || d.startsWith(QLatin1String("INTERSECT ")) || d.startsWith(QLatin1String("MERGE ("));
            if (at != id && !resultPart)
                return false;
        }
        return true;
    };
    for (auto it = steps.cbegin(); it != steps.cend(); ++it) {
        const QString &d = it->detail;
        if ((d.startsWith(QLatin1String("USE TEMP B-TREE FOR ORDER BY")) || d.startsWith(QLatin1String("USE TEMP B-TREE FOR GROUP BY"))
             || d.startsWith(QLatin1String("USE TEMP B-TREE FOR DISTINCT")))
            && servesResult(it.key()))
            return true;
    }
    return false;
}

// --- the program ---------------------------------------------------------------

bool tallyCallsOncePerRow(const QSqlDatabase &database, const QString &sql, const QVariantList &binds)
{
    // The statement's program: the tally must be called once per row that
    // passed every other condition and join, right before the row goes to
    // the sort. So: called at one place; what follows the call is the test
    // of its own result, then only the reading of the sort key, up to the
    // sort. Any other test, loop or subquery there means some rows it saw
    // are no rows of the result.
    struct Op {
        QString code;
        qint64 p1 = 0;
        qint64 p3 = 0;
        QString p4;
    };
    QVector<Op> ops;
    {
        StatementCache cache(database);
        StatementCache::Rows q = cache.read(QStringLiteral("explain ") + sql, binds);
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
    if (calls != 1 || at + 1 >= ops.size() || ops.at(at + 1).code != QLatin1String("IfNot")
        || ops.at(at + 1).p1 != ops.at(at).p3)
        return false;
    int i = at + 2;
    for (; i < ops.size() && keyReads.contains(ops.at(i).code); ++i) {
    }
    return i < ops.size()
        && (ops.at(i).code == QLatin1String("Sequence") || ops.at(i).code == QLatin1String("MakeRecord")
            || ops.at(i).code == QLatin1String("SorterInsert") || ops.at(i).code == QLatin1String("IdxInsert")
            || ops.at(i).code == QLatin1String("IfNotZero"));
}

// --- the tally -------------------------------------------------------------------

namespace {

// The tally the statement running now adds to. jxc_total() adds what is
// not NULL, text as SQLite reads it as a number; the tally adds the same
// way.
RowTally *g_tally = nullptr;

// Connections the tally function was added to. Adding it again would make
// SQLite prepare every kept statement of the connection anew.
QSet<sqlite3 *> g_tallyConnections;

// SQLite drops the function when its connection closes (or the function is
// replaced): the handle is forgotten then, so a connection opened later at
// the same address gets the function again.
void forgetTallyConnection(void *handle)
{
    g_tallyConnections.remove(static_cast<sqlite3 *>(handle));
}

} // namespace

struct RowTallyAccess {
    static void row(sqlite3_context *context, int argc, sqlite3_value **argv)
    {
        if (RowTally *t = g_tally) {
            ++t->m_count;
            if (t->m_rule) {
                t->m_rule(TallyArgs(argc, reinterpret_cast<void **>(argv)), t->m_sums.data());
                sqlite3_result_int(context, 1);
                return;
            }
            for (int i = 0; i < argc && i < t->m_sums.size(); ++i) {
                const int type = sqlite3_value_numeric_type(argv[i]);
                if (type == SQLITE_NULL)
                    continue;
                t->m_sums[i].add(type == SQLITE_INTEGER ? double(sqlite3_value_int64(argv[i])) : sqlite3_value_double(argv[i]));
            }
        }
        sqlite3_result_int(context, 1);
    }
};

std::optional<double> TallyArgs::number(int i) const
{
    auto *v = static_cast<sqlite3_value *>(m_argv[i]);
    const int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_NULL)
        return std::nullopt;
    return type == SQLITE_INTEGER ? double(sqlite3_value_int64(v)) : sqlite3_value_double(v);
}

QByteArrayView TallyArgs::text(int i) const
{
    auto *v = static_cast<sqlite3_value *>(m_argv[i]);
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return t ? QByteArrayView(t, sqlite3_value_bytes(v)) : QByteArrayView();
}

RowTally::RowTally(const QSqlDatabase &database, int sums, TallyRule rule) : RowTally(database, sums)
{
    m_rule = std::move(rule);
}

RowTally::RowTally(const QSqlDatabase &database, int sums) : m_sums(sums)
{
    sqlite3 *h = detail::sqliteOf(database);
    m_handle = h;
    if (!h)
        return;
    if (!g_tallyConnections.contains(h)) {
        const QByteArray name = kTallyFunction.toUtf8();
        if (sqlite3_create_function_v2(h, name.constData(), -1, SQLITE_UTF8, h, &RowTallyAccess::row, nullptr,
                                       nullptr, &forgetTallyConnection)
            != SQLITE_OK)
            return;
        g_tallyConnections.insert(h);
    }
    m_outer = g_tally;
    g_tally = this;
    m_ready = true;
}

RowTally::~RowTally()
{
    if (m_ready)
        g_tally = m_outer;
}

QVector<double> RowTally::sums() const
{
    QVector<double> figures;
    figures.reserve(m_sums.size());
    for (const ExactSum &s : m_sums)
        figures.append(s.value());
    return figures;
}

bool RowTally::interruptedElseForget() const
{
    auto *h = static_cast<sqlite3 *>(m_handle);
    if (h && sqlite3_errcode(h) == SQLITE_INTERRUPT)
        return true;
    g_tallyConnections.remove(h);
    return false;
}

} // namespace db

} // namespace jxc
