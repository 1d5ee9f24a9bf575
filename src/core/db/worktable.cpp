#include "core/db/worktable.h"

#include "core/db/bulkrows.h"
#include "core/db/db.h"
#include "core/db/dbinternal.h"
#include "core/db/dbvalue.h"
#include "core/db/engine.h"
#include "core/db/statementcache.h"
#include "core/db/transaction.h"

#include <QStringList>

#include <algorithm>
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
            for (int c = 0; c < columns; ++c) {
                const QVariant v = storedValue(binds.at(row + c));
                Cell &cell = cells[size_t(c)];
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
                    texts[size_t(c)] = v.toString().remove(QChar(0)).toUtf8();
                    cell.text = texts[size_t(c)].constData();
                    cell.size = texts[size_t(c)].size();
                    break;
                default:
                    break;
                }
            }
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
    if (Transaction::depth(database) > 0 || ReadSnapshot::isOpen(database))
        m_local = true;
    // The names and values are the program's own (the scopes in the
    // header), never data.
    // Each setting's value before the scope is read first (the select's
    // values are worked out in order), to be put back at its end.
    QStringList before;
    QStringList calls;
    for (const auto &[name, value] : values) {
        m_names << name;
        before << u"current_setting('%1')"_s.arg(name);
        const QString local = m_local ? u"true"_s : u"false"_s;
        if (value.startsWith(u">="_s)) {
            // Raised to at least the number, where it is not off (0).
            const int least = value.mid(2).toInt();
            calls << u"set_config('%1', case when cast(current_setting('%1') as integer) between 1 and %2 then '%2' "
                     "else current_setting('%1') end, %3)"_s.arg(name)
                         .arg(least)
                         .arg(local);
        } else {
            calls << u"set_config('%1', '%2', %3)"_s.arg(name, value, local);
        }
    }
    QSqlQuery q = run(m_database, u"select "_s + before.join(u',') + u","_s + calls.join(u','));
    if (q.next())
        for (qsizetype i = 0; i < m_names.size(); ++i)
            m_before << q.value(int(i)).toString();
    m_set = true;
}

PlannerSettingsScope::~PlannerSettingsScope()
{
    if (!m_set)
        return;
    try {
        // Each setting back to the value it had before the scope (an
        // enclosing scope's, or the session's own).
        QStringList calls;
        QVariantList binds;
        for (qsizetype i = 0; i < m_names.size() && i < m_before.size(); ++i) {
            calls << u"set_config(?, ?, %1)"_s.arg(m_local ? u"true"_s : u"false"_s);
            binds << m_names.at(i) << m_before.at(i);
        }
        if (!calls.isEmpty())
            run(m_database, u"select "_s + calls.join(u','), binds);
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
