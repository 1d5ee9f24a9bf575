#include "core/db/worktable.h"

#include "core/db/bulkrows.h"
#include "core/db/db.h"
#include "core/db/dbinternal.h"
#include "core/db/dbvalue.h"
#include "core/db/engine.h"
#include "core/db/serverspelling.h"
#include "core/db/statementcache.h"
#include "core/db/transaction.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace jxc::db {

QString tempTable(const QSqlDatabase &database, const QString &name)
{
    return (engineOf(database) == Engine::Postgres ? u"pg_temp."_s : u"temp."_s) + name;
}

void emptyTemporaryTable(QSqlDatabase database, const QString &name)
{
    run(database, (engineOf(database) == Engine::Postgres ? u"truncate table "_s : u"delete from "_s)
                      + tempTable(database, name));
}

QString workTableIdColumn(const QSqlDatabase &database)
{
    return engineOf(database) == Engine::Postgres ? idColumnDefinition(Engine::Postgres) : u"id integer primary key"_s;
}

QString keyOrderedWorkTable(const QSqlDatabase &database, const QString &name, const QString &key,
                            const QString &columns)
{
    if (engineOf(database) == Engine::Postgres)
        return QString();
    return u"create temp table if not exists %1 (%2 primary key,%3) without rowid"_s.arg(name, key, columns);
}

QString stageTableStatement(const QSqlDatabase &database, const QString &name, const QString &key,
                            const QList<QPair<QString, QString>> &columns)
{
    const bool server = engineOf(database) == Engine::Postgres;
    QStringList parts{key + u" integer primary key"_s};
    for (const auto &[column, serverType] : columns)
        parts << (server ? column + u' ' + serverType : column);
    return u"create temp table if not exists %1 (%2)%3"_s.arg(name, parts.join(u','),
                                                              server ? u" on commit delete rows"_s : QString());
}

QString valuesPlaces(int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return QString();
    const QString row = u"(?"_s + u",?"_s.repeated(columns - 1) + u')';
    QString out;
    out.reserve(rows * (row.size() + 1));
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            out += u',';
        out += row;
    }
    return out;
}

int rowsPerStatement(int columns)
{
    // SQLite binds at most 32766 values a statement.
    constexpr int kValues = 30000;
    return std::max(1, kValues / std::max(1, columns));
}

int writeRows(StatementCache &cache, const QString &sql, const QVariantList &binds)
{
    QSqlDatabase database = cache.database();
    if (engineOf(database) == Engine::Postgres) {
        QSqlQuery q(database);
        detail::execServer(database, q, sql, binds, false);
        return q.numRowsAffected();
    }
    return cache.write(sql, binds);
}

namespace {

// The row source a statement of writeRowsInPieces() names, when its rows
// are joined to a table (update ... from (values %1) as v).
const QString kValuesSource = u"(values %1)"_s;

// How a bound value is staged: NULL, a double, an integer (a yes/no
// among them) or text.
Cell::Kind stagedKind(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Cell::Null;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Cell::Real;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return Cell::Integer;
    default:
        return Cell::Text;
    }
}

// A value as a staged row's cell (stagedKind), as the program stores it
// (storedValue); its text, with no NUL (which COPY's text cannot carry),
// kept in `text` for as long as the cell is used.
void setStagedCell(Cell &cell, QByteArray &text, const QVariant &value)
{
    const QVariant v = storedValue(value);
    cell = Cell();
    cell.kind = stagedKind(v);
    switch (cell.kind) {
    case Cell::Real:
        cell.real = v.toDouble();
        break;
    case Cell::Integer:
        cell.integer = v.toLongLong();
        break;
    case Cell::Text:
        text = v.toString().remove(QChar(0)).toUtf8();
        cell.text = text.constData();
        cell.size = text.size();
        break;
    default:
        break;
    }
}

// The server's type of a staged column: the type of its values' literals
// in a VALUES list (a double's float8, an integer's int8, else text; a
// column of NULLs only is text, which casts to any type).
QString stagedColumnType(const QVariantList &binds, int columns, int column)
{
    bool real = false;
    bool integer = false;
    for (qsizetype i = column; i < binds.size(); i += columns) {
        switch (stagedKind(binds.at(i))) {
        case Cell::Null:
            break;
        case Cell::Real:
            real = true;
            break;
        case Cell::Integer:
            integer = true;
            break;
        default:
            return u"text"_s;
        }
    }
    return real ? u"float8"_s : integer ? u"int8"_s : u"text"_s;
}

// Many rows for one statement on a server: sent by COPY into a table of the
// session's (emptied first, gone at the commit), which the statement then
// reads in place of its VALUES list. A VALUES list of thousands of literals
// is parsed and planned for each piece, and a piece joined to a large table
// is met by a scan of that table; the staged rows are read once, and the
// planner, which assumes few rows in a table it has no statistics of, looks
// each one up by its key.
int writeStagedRows(StatementCache &cache, const QString &sql, int columns, const QVariantList &binds)
{
    QSqlDatabase database = cache.database();
    QStringList names;
    QStringList declarations;
    QString signature;
    for (int c = 0; c < columns; ++c) {
        const QString type = stagedColumnType(binds, columns, c);
        names << u"column%1"_s.arg(c + 1);
        declarations << names.back() + u' ' + type;
        signature += type.front();
    }
    const QString name = u"jxc_stage_"_s + signature;
    run(database, u"create temp table if not exists %1 (%2) on commit delete rows"_s.arg(name, declarations.join(u',')));
    emptyTemporaryTable(database, name);
    {
        RowWriter writer(database, tempTable(database, name), names);
        std::vector<Cell> cells(static_cast<size_t>(columns));
        std::vector<QByteArray> texts(static_cast<size_t>(columns));
        for (qsizetype row = 0; row + columns <= binds.size(); row += columns) {
            for (int c = 0; c < columns; ++c)
                setStagedCell(cells[size_t(c)], texts[size_t(c)], binds.at(row + c));
            writer.add(cells.data());
        }
        writer.finish();
        detail::countStatements();
    }
    QString staged = sql;
    staged.replace(kValuesSource, u"(select %1 from %2)"_s.arg(names.join(u','), tempTable(database, name)));
    return writeRows(cache, staged, {});
}

} // namespace

int writeRowsInPieces(StatementCache &cache, const QString &sql, int columns, const QVariantList &binds)
{
    if (columns > 0 && binds.size() / columns > rowsPerStatement(columns)
        && engineOf(cache.database()) == Engine::Postgres && sql.contains(kValuesSource))
        return writeStagedRows(cache, sql, columns, binds);
    const qsizetype perStatement = qsizetype(rowsPerStatement(columns)) * columns;
    int changed = 0;
    for (qsizetype start = 0; start < binds.size(); start += perStatement) {
        const QVariantList piece = binds.mid(start, perStatement);
        changed += writeRows(cache, sql.arg(valuesPlaces(int(piece.size() / columns), columns)), piece);
    }
    return changed;
}

QVariantList keyRangeBounds(const QSqlDatabase &database, const QString &table, const QString &column, int parts)
{
    if (engineOf(database) != Engine::Postgres || parts < 2)
        return {};
    // A server that gives no parallel workers (max_parallel_workers 0: its
    // administrator's choice) would run the ranges one after another, slower
    // than one pass: no ranges then.
    qint64 rows = 0;
    {
        QSqlQuery q = run(database, u"select count(*),current_setting('max_parallel_workers')::int from %1"_s.arg(table));
        if (!q.next() || q.value(1).toInt() < 1)
            return {};
        rows = q.value(0).toLongLong();
    }
    if (rows < parts)
        return {};
    // Each bound one read of the column's index, skipping to its row.
    QStringList picks;
    QVariantList binds;
    for (int i = 1; i < parts; ++i) {
        picks << u"(select x.%1 from %2 x where x.%1 is not null order by x.%1 offset ? limit 1)"_s.arg(column, table);
        binds << rows * i / parts;
    }
    QSqlQuery q = run(database, u"select "_s + picks.join(u','), binds);
    QVariantList bounds;
    if (q.next()) {
        for (int i = 0; i < parts - 1; ++i)
            if (!q.value(i).isNull())
                bounds << q.value(i);
    }
    return bounds;
}

void insertRowsRead(const QSqlDatabase &database, const QString &table, const QStringList &columns,
                    const QString &select, const QVariantList &binds)
{
    if (engineOf(database) != Engine::Postgres) {
        run(database, u"insert into %1 (%2) "_s.arg(tempTable(database, table), columns.join(u',')) + select, binds);
        return;
    }
    QSqlQuery q = run(database, select, binds);
    const int n = int(columns.size());
    RowWriter writer(database, tempTable(database, table), columns);
    std::vector<Cell> cells(static_cast<size_t>(n));
    std::vector<QByteArray> texts(static_cast<size_t>(n));
    while (q.next()) {
        for (int c = 0; c < n; ++c)
            setStagedCell(cells[size_t(c)], texts[size_t(c)], q.value(c));
        writer.add(cells.data());
    }
    writer.finish();
}

namespace {

QList<QPair<QString, QString>> pricedOut(const QStringList &names)
{
    QList<QPair<QString, QString>> values;
    for (const QString &name : names)
        values.append({name, u"off"_s});
    return values;
}

} // namespace

PlannerSettingsScope::PlannerSettingsScope(const QSqlDatabase &database, const QStringList &names,
                                           bool transactionLocal)
    : PlannerSettingsScope(database, pricedOut(names), transactionLocal)
{
}

namespace {

// The settings a server session is known to have (newSessionSettings and
// the others in dbinternal.h), by connection name.
struct KnownSettings {
    QHash<QString, QString> session;  // the session's own values
    QHash<QString, QString> local;    // the open transaction's local values
    bool localUnknown = false;        // a savepoint rolled back in the open transaction
    quint64 transactionsEnded = 0;    // each end takes the local values with it
    // The session's own values that scopes ended put back with the next
    // statement (name, value), in `session` the values still in effect.
    QList<QPair<QString, QString>> putBack;
};

std::mutex g_knownMutex;
QHash<QString, KnownSettings> g_known;

// The value in effect of `name` as far as it is known: inside a transaction
// its local value, else the session's.
std::optional<QString> knownValue(const KnownSettings &known, const QString &name, bool inTransaction)
{
    if (inTransaction) {
        if (known.localUnknown)
            return std::nullopt;
        if (const auto it = known.local.constFind(name); it != known.local.cend())
            return *it;
    }
    if (const auto it = known.session.constFind(name); it != known.session.cend())
        return *it;
    return std::nullopt;
}

bool inTransaction(const QSqlDatabase &database)
{
    return Transaction::depth(database) > 0 || ReadSnapshot::isOpen(database);
}

bool startsWithWord(const QString &sql, QLatin1StringView word)
{
    const QString text = sql.trimmed();
    return text.startsWith(word, Qt::CaseInsensitive)
           && (text.size() == word.size() || !text.at(word.size()).isLetterOrNumber());
}

} // namespace

void detail::newSessionSettings(const QSqlDatabase &database, const QList<QPair<QString, QString>> &values)
{
    const std::lock_guard<std::mutex> lock(g_knownMutex);
    KnownSettings &known = g_known[database.connectionName()];
    known.session.clear();
    known.local.clear();
    known.putBack.clear();
    known.localUnknown = false;
    ++known.transactionsEnded;
    for (const auto &[name, value] : values)
        known.session.insert(name, value);
}

void detail::forgetSessionSettings(const QString &connectionName)
{
    const std::lock_guard<std::mutex> lock(g_knownMutex);
    if (const auto it = g_known.find(connectionName); it != g_known.end()) {
        it->session.clear();
        it->local.clear();
        it->putBack.clear();
        it->localUnknown = false;
        ++it->transactionsEnded;
    }
}

void detail::transactionSettingsEnded(const QSqlDatabase &database)
{
    const std::lock_guard<std::mutex> lock(g_knownMutex);
    if (const auto it = g_known.find(database.connectionName()); it != g_known.end()) {
        it->local.clear();
        it->localUnknown = false;
        ++it->transactionsEnded;
    }
}

void detail::savepointSettingsRolledBack(const QSqlDatabase &database)
{
    const std::lock_guard<std::mutex> lock(g_knownMutex);
    if (const auto it = g_known.find(database.connectionName()); it != g_known.end())
        it->localUnknown = true;
}

void detail::noteSettingsStatement(const QSqlDatabase &database, const QString &sql)
{
    if (!sql.contains(u"set_config"_s, Qt::CaseInsensitive) && !startsWithWord(sql, "set"_L1)
        && !startsWithWord(sql, "reset"_L1) && !startsWithWord(sql, "discard"_L1))
        return;
    const std::lock_guard<std::mutex> lock(g_knownMutex);
    const auto it = g_known.find(database.connectionName());
    if (it == g_known.end())
        return;
    // A name bound rather than written, or every setting at once: nothing
    // is known any more.
    if (sql.contains(u"set_config(?"_s, Qt::CaseInsensitive) || startsWithWord(sql, "discard"_L1)
        || sql.contains(u"reset all"_s, Qt::CaseInsensitive)) {
        it->session.clear();
        it->local.clear();
        return;
    }
    const auto forgetNamed = [&sql](QHash<QString, QString> &values) {
        for (auto v = values.begin(); v != values.end();)
            v = sql.contains(v.key(), Qt::CaseInsensitive) ? values.erase(v) : std::next(v);
    };
    forgetNamed(it->session);
    forgetNamed(it->local);
}

namespace {

// The set_config() calls that give the session its own values again.
// The values are the server's own (read back from it): bound, never
// written into the text.
QString putBackCalls(const QList<QPair<QString, QString>> &putBack, QVariantList *binds)
{
    QStringList calls;
    for (const auto &[name, value] : putBack) {
        calls << u"set_config('%1', ?, false)"_s.arg(name);
        *binds << value;
    }
    return calls.join(u',');
}

// Values to put back that were not (their statement failed, which set
// nothing): to go with the connection's next statement again, before any
// left since.
void requeuePutBack(const QSqlDatabase &database, const QList<QPair<QString, QString>> &putBack)
{
    const std::lock_guard<std::mutex> lock(g_knownMutex);
    KnownSettings &now = g_known[database.connectionName()];
    QList<QPair<QString, QString>> merged = putBack;
    for (const auto &value : std::as_const(now.putBack)) {
        merged.removeIf([&value](const QPair<QString, QString> &v) { return v.first == value.first; });
        merged.append(value);
    }
    now.putBack = merged;
}

} // namespace

void detail::putBackSettings(const QSqlDatabase &database)
{
    QList<QPair<QString, QString>> putBack;
    {
        const std::lock_guard<std::mutex> lock(g_knownMutex);
        const auto it = g_known.find(database.connectionName());
        if (it == g_known.end() || it->putBack.isEmpty())
            return;
        putBack = std::exchange(it->putBack, {});
    }
    countStatements();
    bool done = false;
    {
        const LineWatch watch(database);
        QVariantList binds;
        const QString sql = u"select "_s + putBackCalls(putBack, &binds);
        // The values written in by the server's spelling, as every
        // statement run() sends: one round trip, where the driver's own
        // prepared query takes three (its PREPARE, EXECUTE and DEALLOCATE).
        QString text;
        try {
            text = serverStatement(sql, binds);
        } catch (const DbError &) {
            text.clear();
        }
        QSqlQuery back(database);
        done = !text.isEmpty() && back.exec(text);
    }
    if (!done) {
        // The statement that follows reports the connection; a new session
        // (opened again) forgets what is left to put back.
        requeuePutBack(database, putBack);
        return;
    }
    const std::lock_guard<std::mutex> lock(g_knownMutex);
    KnownSettings &now = g_known[database.connectionName()];
    for (const auto &[name, value] : std::as_const(putBack))
        now.session.insert(name, value);
}

namespace {

// The connections (by name) whose statements on this thread leave a
// pending put-back pending (SettingsIndifferentReads), one entry a scope.
thread_local QStringList t_indifferentReads;

} // namespace

SettingsIndifferentReads::SettingsIndifferentReads(const QSqlDatabase &database) : m_connection(database.connectionName())
{
    t_indifferentReads.append(m_connection);
}

SettingsIndifferentReads::~SettingsIndifferentReads()
{
    t_indifferentReads.removeAt(t_indifferentReads.lastIndexOf(m_connection));
}

bool detail::putBackDeferred(const QSqlDatabase &database)
{
    return !t_indifferentReads.isEmpty() && t_indifferentReads.contains(database.connectionName());
}

PlannerSettingsScope::PlannerSettingsScope(const QSqlDatabase &database, const QList<QPair<QString, QString>> &values,
                                           bool transactionLocal)
    : m_database(database), m_local(transactionLocal)
{
    if (engineOf(database) != Engine::Postgres || values.isEmpty())
        return;
    // Made inside a transaction (or a read snapshot), a scope of the
    // session's sets its values for the transaction only: a value of the
    // session's set there would outlive the transaction, and the value it
    // puts back at its end may be an enclosing transaction's scope's, which
    // would then stay the session's own.
    m_inTransaction = inTransaction(database);
    if (m_inTransaction)
        m_local = true;
    // A transaction-local value set outside any transaction lasts for its
    // own statement only: none is known, nothing put back.
    const bool recorded = m_inTransaction || !m_local;
    KnownSettings known;
    QList<QPair<QString, QString>> putBack;  // the values scopes ended left to put back
    {
        const std::lock_guard<std::mutex> lock(g_knownMutex);
        KnownSettings &now = g_known[database.connectionName()];
        // Outside a transaction the values a scope just ended left to put
        // back go with this scope's statement, or are not sent at all where
        // this scope gives the same ones again.
        if (!m_inTransaction)
            putBack = std::exchange(now.putBack, {});
        known = now;
    }
    m_transactionsEnded = known.transactionsEnded;
    const auto ownValue = [&putBack](const QString &name) -> std::optional<QString> {
        for (const auto &[n, v] : putBack)
            if (n == name)
                return v;
        return std::nullopt;
    };
    // The names and values are the program's own (the scopes in the
    // header), never data. A setting whose value in effect is known and is
    // the scope's already is left alone (nothing to set, nothing to put
    // back); a value in effect not known is read first (the select's values
    // are worked out in order), to be put back at the scope's end.
    const QString local = m_local ? u"true"_s : u"false"_s;
    QStringList reads;
    QStringList calls;
    QVariantList callBinds;  // the values of `calls` read back from the server
    QList<qsizetype> readFor;  // the index in m_names of each value read
    for (const auto &[name, value] : values) {
        const std::optional<QString> current = recorded ? knownValue(known, name, m_inTransaction) : std::nullopt;
        const bool atLeast = value.startsWith(u">="_s);
        const int least = atLeast ? value.mid(2).toInt() : 0;
        if (current) {
            // The value before the scope: the session's own, where an ended
            // scope's is still in effect.
            const QString own = ownValue(name).value_or(*current);
            QString target = value;
            if (atLeast) {
                // Raised to at least the number, where it is not off (0).
                bool number = false;
                const int n = own.toInt(&number);
                target = number && n >= 1 && n <= least ? QString::number(least) : own;
            }
            if (target != own) {
                m_names << name;
                m_before << own;
            }
            if (target != *current)
                calls << u"set_config('%1', '%2', %3)"_s.arg(name, target, local);
            putBack.removeIf([&name](const QPair<QString, QString> &v) { return v.first == name; });
            continue;
        }
        if (const std::optional<QString> own = ownValue(name)) {
            // Not known in effect, but to be put back: the session's own.
            putBack.removeIf([&name](const QPair<QString, QString> &v) { return v.first == name; });
            m_names << name;
            m_before << *own;
            calls << u"set_config('%1', ?, %2)"_s.arg(name, local);
            callBinds << (atLeast ? *own : value);
            continue;
        }
        readFor << m_names.size();
        m_names << name;
        m_before << QString();
        reads << u"current_setting('%1')"_s.arg(name);
        if (atLeast) {
            calls << u"set_config('%1', case when cast(current_setting('%1') as integer) between 1 and %2 then '%2' "
                     "else current_setting('%1') end, %3)"_s.arg(name)
                         .arg(least)
                         .arg(local);
        } else {
            calls << u"set_config('%1', '%2', %3)"_s.arg(name, value, local);
        }
    }
    m_set = !m_names.isEmpty();
    // The other values left to put back go first, with the same statement.
    QStringList parts = reads;
    QVariantList binds;
    if (!putBack.isEmpty())
        parts << putBackCalls(putBack, &binds);
    parts << calls;
    binds << callBinds;
    if (parts.isEmpty())
        return;
    QStringList after;
    try {
        QSqlQuery q = run(m_database, u"select "_s + parts.join(u','), binds);
        if (q.next()) {
            for (qsizetype i = 0; i < readFor.size(); ++i)
                m_before[readFor.at(i)] = q.value(int(i)).toString();
            for (qsizetype i = 0; i < calls.size(); ++i)
                after << q.value(int(reads.size() + putBack.size() + i)).toString();
        }
    } catch (...) {
        // The statement set nothing: what was to be put back still is.
        m_set = false;
        requeuePutBack(m_database, putBack);
        throw;
    }
    // The values now in effect (set_config gives each as the server shows
    // it): those put back, then the scope's.
    const std::lock_guard<std::mutex> lock(g_knownMutex);
    KnownSettings &now = g_known[m_database.connectionName()];
    for (const auto &[name, value] : std::as_const(putBack))
        now.session.insert(name, value);
    if (!recorded || after.size() != calls.size() || (m_local && now.localUnknown))
        return;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        // The setting's name is the call's first argument.
        const QString name = calls.at(i).section(u'\'', 1, 1);
        (m_local ? now.local : now.session).insert(name, after.at(i));
    }
}

PlannerSettingsScope::~PlannerSettingsScope()
{
    if (!m_set)
        return;
    // A transaction's values went with it: when it ended within the scope's
    // life (or there was none), there is nothing to put back.
    if (m_local) {
        if (!m_inTransaction)
            return;
        const std::lock_guard<std::mutex> lock(g_knownMutex);
        if (g_known.value(m_database.connectionName()).transactionsEnded != m_transactionsEnded)
            return;
    }
    try {
        // Each setting back to the value it had before the scope (an
        // enclosing scope's, or the session's own).
        QStringList calls;
        QVariantList binds;
        for (qsizetype i = 0; i < m_names.size() && i < m_before.size(); ++i) {
            calls << u"set_config('%1', ?, %2)"_s.arg(m_names.at(i), m_local ? u"true"_s : u"false"_s);
            binds << m_before.at(i);
        }
        if (calls.isEmpty())
            return;
        const bool transactionNow = inTransaction(m_database);
        if (!m_local && !transactionNow) {
            // The session's own values go back with the connection's next
            // statement (detail::takeSettingsPutBack, before it, or a next
            // scope's statement that gives some of the same values again).
            const std::lock_guard<std::mutex> lock(g_knownMutex);
            KnownSettings &now = g_known[m_database.connectionName()];
            for (qsizetype i = 0; i < m_names.size() && i < m_before.size(); ++i) {
                now.putBack.removeIf([&](const QPair<QString, QString> &v) { return v.first == m_names.at(i); });
                now.putBack.append({m_names.at(i), m_before.at(i)});
            }
            return;
        }
        run(m_database, u"select "_s + calls.join(u','), binds);
        const std::lock_guard<std::mutex> lock(g_knownMutex);
        KnownSettings &now = g_known[m_database.connectionName()];
        for (qsizetype i = 0; i < m_names.size() && i < m_before.size(); ++i) {
            const QString &name = m_names.at(i);
            if (m_local) {
                if (!now.localUnknown)
                    now.local.insert(name, m_before.at(i));
            } else if (transactionNow) {
                // The session's value put back inside a transaction that
                // began within the scope: in effect now, but a rollback
                // would take the session's value back to the scope's.
                now.session.remove(name);
                if (!now.localUnknown)
                    now.local.insert(name, m_before.at(i));
            } else {
                now.session.insert(name, m_before.at(i));
            }
        }
    } catch (...) {
        // An aborted transaction or a lost connection takes the settings with it.
    }
}

namespace {

const QString kGenericPlans = u"set_config('plan_cache_mode','force_generic_plan',true)"_s;

} // namespace

GenericPlansScope::GenericPlansScope(const QSqlDatabase &database) : m_database(database)
{
    if (engineOf(database) != Engine::Postgres)
        return;
    if (Transaction::depth(database) == 0) {
        // Made before its write transaction: the setting goes with the
        // transaction's first statement.
        detail::addNextWriteSetting(database, kGenericPlans);
        m_pending = true;
        return;
    }
    run(m_database, u"select "_s + kGenericPlans);
    m_set = true;
}

GenericPlansScope::~GenericPlansScope()
{
    if (m_pending)
        detail::dropNextWriteSettings(m_database);
    if (Transaction::depth(m_database) == 0 || !(m_set || m_pending))
        return;
    try {
        run(m_database, u"select set_config('plan_cache_mode','%1',true)"_s.arg(QLatin1String(detail::kSessionPlanMode)));
    } catch (...) {
        // An aborted transaction or a lost connection takes the setting with it.
    }
}

QString planPrefix(const QSqlDatabase &database)
{
    return engineOf(database) == Engine::Postgres ? u"explain "_s : QString();
}

} // namespace jxc::db
