#include "core/db/bulkrows.h"

#include "core/db/db.h"
#include "core/db/dbinternal.h"
#include "core/db/engine.h"

#include <QScopeGuard>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace jxc::db {

namespace {

// COPY text sent to the server in pieces of about this size: smaller than
// what the line's buffers hold, so that the server takes in one piece while
// the next is made (a piece larger than those buffers keeps the sender
// waiting until the server has read most of it, and the server then waits
// for the next: the two take turns instead of working side by side).
constexpr size_t kCopyChunk = 1 << 16;

QString selectSql(const QString &table, const QStringList &columns)
{
    return QStringLiteral("select %1 from %2 order by id").arg(columns.join(QLatin1Char(',')), table);
}

[[noreturn]] void failPq(const QSqlDatabase &database, PGconn *c, const QString &sql)
{
    // The line is gone (the server went away, or the line's watch shut it):
    // the operator reads that, and the next statement opens it again.
    if (c && PQstatus(c) == CONNECTION_BAD)
        throw ServerConnectionLost(false, sql);
    throw DbError(c ? QString::fromUtf8(PQerrorMessage(c)).trimmed() : QStringLiteral("数据库未连接"),
                  database.databaseName(), sql);
}

// Reads the answers of the statement just ended; the first failure's text,
// '' when there is none.
QString drainResults(PGconn *c)
{
    QString error;
    while (PGresult *r = PQgetResult(c)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_COPY_OUT
            && status != PGRES_COPY_IN && error.isEmpty())
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        // A COPY still in progress has no further result until it ends.
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT)
            break;
    }
    if (error.isEmpty() && PQstatus(c) == CONNECTION_BAD)
        error = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    return error;
}

// --- a file ----------------------------------------------------------------

void readFileRows(const QSqlDatabase &database, const QString &table, const QStringList &columns,
                  const std::function<void(const Cell *)> &row)
{
    sqlite3 *h = detail::sqliteOf(database);
    if (!h)
        throw DbError(QStringLiteral("数据库未连接"), database.databaseName());
    const QString sql = selectSql(table, columns);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw DbError(detail::rawErrorText(h), database.databaseName(), sql);
    const auto finalize = qScopeGuard([&] { sqlite3_finalize(stmt); });
    const int n = int(columns.size());
    std::vector<Cell> cells(static_cast<size_t>(n));
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            Cell &c = cells[size_t(i)];
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                c.kind = Cell::Integer;
                c.integer = sqlite3_column_int64(stmt, i);
                break;
            case SQLITE_FLOAT:
                c.kind = Cell::Real;
                c.real = sqlite3_column_double(stmt, i);
                break;
            case SQLITE_TEXT:
                c.kind = Cell::Text;
                c.text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                c.size = sqlite3_column_bytes(stmt, i);
                break;
            case SQLITE_BLOB:
                c.kind = Cell::Blob;
                c.text = static_cast<const char *>(sqlite3_column_blob(stmt, i));
                c.size = sqlite3_column_bytes(stmt, i);
                break;
            default:
                c.kind = Cell::Null;
                break;
            }
        }
        row(cells.data());
    }
    if (rc != SQLITE_DONE)
        throw DbError(detail::rawErrorText(h), database.databaseName(), sql);
}

// --- a server ---------------------------------------------------------------

// One COPY text field, its escapes undone, appended to `out`.
void unescapeInto(const char *p, const char *end, std::string &out)
{
    while (p < end) {
        const char c = *p++;
        if (c != '\\' || p == end) {
            out.push_back(c);
            continue;
        }
        const char e = *p++;
        switch (e) {
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'v': out.push_back('\v'); break;
        case 'x': {
            int v = 0;
            for (int k = 0; k < 2 && p < end && std::isxdigit(static_cast<unsigned char>(*p)); ++k, ++p)
                v = v * 16 + (std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (std::tolower(*p) - 'a' + 10));
            out.push_back(char(v));
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int v = e - '0';
                for (int k = 0; k < 2 && p < end && *p >= '0' && *p <= '7'; ++k, ++p)
                    v = v * 8 + (*p - '0');
                out.push_back(char(v));
            } else {
                out.push_back(e);
            }
        }
    }
}

// A number as COPY writes it, read in place (a read-back of 10^6 rows
// reads some 10^7 of them): the shortest text of a double reads back as
// that double. Text from_chars does not take (none the server writes for a
// finite value) goes through strtod.
double serverNumber(const char *p, const char *end)
{
    double value = 0;
    const auto r = std::from_chars(p, end, value);
    if (r.ec == std::errc() && r.ptr == end)
        return value;
    return std::strtod(std::string(p, end).c_str(), nullptr);
}

void readServerRows(const QSqlDatabase &database, const QString &table, const QStringList &columns,
                    const std::vector<ColumnKind> &kinds, const std::function<void(const Cell *)> &row)
{
    const std::lock_guard<std::recursive_mutex> one(detail::serverConnectionMutex(database.connectionName()));
    PGconn *c = detail::pgconnOf(database);
    const QString sql = QStringLiteral("COPY (%1) TO STDOUT").arg(selectSql(table, columns));
    if (!c)
        failPq(database, c, sql);
    const detail::LineWatch watch(c);
    PGresult *started = PQexec(c, sql.toUtf8().constData());
    const ExecStatusType status = started ? PQresultStatus(started) : PGRES_FATAL_ERROR;
    PQclear(started);
    if (status != PGRES_COPY_OUT) {
        drainResults(c);
        failPq(database, c, sql);
    }
    bool ended = false;
    // Stopped early (the caller threw): the server is asked to stop and
    // the rest of its answer read, so the connection is free again.
    const auto stop = qScopeGuard([&] {
        if (ended)
            return;
        std::shared_future<void> taken;
        if (PGcancel *cancel = PQgetCancel(c))
            taken = detail::cancelAside(std::shared_ptr<PGcancel>(cancel, PQfreeCancel));
        char *line = nullptr;
        while (PQgetCopyData(c, &line, 0) > 0)
            PQfreemem(line);
        drainResults(c);
        detail::awaitCancelTaken(taken, c);
    });
    const size_t n = columns.size();
    std::vector<Cell> cells(n);
    std::vector<std::pair<size_t, size_t>> spans(n);  // texts: offset and size in `texts`
    std::string texts;
    for (;;) {
        char *line = nullptr;
        const int size = PQgetCopyData(c, &line, 0);
        if (size == -1)
            break;
        if (size < 0)
            failPq(database, c, sql);
        const auto release = qScopeGuard([&] { PQfreemem(line); });
        const char *p = line;
        const char *end = line + size;
        if (end > p && end[-1] == '\n')
            --end;
        texts.clear();
        for (size_t i = 0; i < n; ++i) {
            const char *fieldEnd = static_cast<const char *>(std::memchr(p, '\t', size_t(end - p)));
            if (!fieldEnd)
                fieldEnd = end;
            Cell &cell = cells[i];
            if (fieldEnd - p == 2 && p[0] == '\\' && p[1] == 'N') {
                cell.kind = Cell::Null;
            } else {
                switch (kinds[i]) {
                case ColumnKind::Integer:
                case ColumnKind::YesNo: {
                    cell.kind = Cell::Integer;
                    const auto r = std::from_chars(p, fieldEnd, cell.integer);
                    if (r.ec != std::errc() || r.ptr != fieldEnd) {
                        // numeric(1,0) never writes a fraction; anything
                        // else is read as its number.
                        cell.kind = Cell::Real;
                        cell.real = serverNumber(p, fieldEnd);
                    }
                    break;
                }
                case ColumnKind::Real:
                    cell.kind = Cell::Real;
                    cell.real = serverNumber(p, fieldEnd);
                    break;
                case ColumnKind::Text: {
                    cell.kind = Cell::Text;
                    const size_t at = texts.size();
                    if (std::memchr(p, '\\', size_t(fieldEnd - p)))
                        unescapeInto(p, fieldEnd, texts);
                    else
                        texts.append(p, size_t(fieldEnd - p));
                    spans[i] = {at, texts.size() - at};
                    break;
                }
                }
            }
            p = fieldEnd < end ? fieldEnd + 1 : end;
        }
        for (size_t i = 0; i < n; ++i)
            if (cells[i].kind == Cell::Text) {
                cells[i].text = texts.data() + spans[i].first;
                cells[i].size = qsizetype(spans[i].second);
            }
        row(cells.data());
    }
    ended = true;
    const QString error = drainResults(c);
    if (!error.isEmpty())
        throw DbError(error, database.databaseName(), sql);
}

// A value as COPY's text format takes it.
void appendEscaped(std::string &out, const char *p, qsizetype size)
{
    const char *end = p + size;
    while (p < end) {
        const char *special = p;
        while (special < end && *special != '\\' && *special != '\t' && *special != '\n' && *special != '\r')
            ++special;
        out.append(p, size_t(special - p));
        if (special == end)
            break;
        out.push_back('\\');
        switch (*special) {
        case '\t': out.push_back('t'); break;
        case '\n': out.push_back('n'); break;
        case '\r': out.push_back('r'); break;
        default: out.push_back('\\'); break;
        }
        p = special + 1;
    }
}

// Runs one statement of the program's own text on `c`; throws DbError.
void pqRun(const QSqlDatabase &database, PGconn *c, const QString &sql)
{
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    const QString error = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK
        ? QString()
        : QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
    PQclear(r);
    if (!error.isEmpty())
        throw DbError(error, database.databaseName(), sql);
}

// The rows of a catalog question about `table` (bound as its one value),
// each row's first `columns` texts in turn.
QStringList catalogTexts(const QSqlDatabase &database, PGconn *c, const QString &sql, const QString &table, int columns)
{
    const QByteArray name = table.toUtf8();
    const char *values[] = {name.constData()};
    PGresult *r = PQexecParams(c, sql.toUtf8().constData(), 1, nullptr, values, nullptr, nullptr, 0);
    QStringList texts;
    if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString error = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
        PQclear(r);
        throw DbError(error, database.databaseName(), sql);
    }
    for (int i = 0; i < PQntuples(r); ++i)
        for (int j = 0; j < columns; ++j)
            texts << QString::fromUtf8(PQgetvalue(r, i, j));
    PQclear(r);
    return texts;
}

// The definitions of the indexes of `table` that back no constraint, each
// followed by its name, when the session's role owns the table (none
// otherwise).
QStringList plainIndexes(const QSqlDatabase &database, PGconn *c, const QString &table)
{
    return catalogTexts(
        database, c,
        QStringLiteral("select pg_get_indexdef(i.indexrelid), c.relname from pg_index i join pg_class c on "
                       "c.oid=i.indexrelid join pg_class t on t.oid=i.indrelid where t.oid=$1::regclass and "
                       "pg_has_role(current_user, t.relowner, 'USAGE') and not exists (select 1 from pg_constraint k "
                       "where k.conindid=i.indexrelid) order by c.relname"),
        table, 2);
}

// The names of the enabled triggers of `table` that back no constraint (the
// server's own, a foreign key's, stay as they are), when the session's role
// owns the table (none otherwise).
QStringList enabledTriggers(const QSqlDatabase &database, PGconn *c, const QString &table)
{
    return catalogTexts(database, c,
                        QStringLiteral("select t.tgname from pg_trigger t join pg_class c on c.oid=t.tgrelid where "
                                       "c.oid=$1::regclass and not t.tgisinternal and t.tgconstraint=0 and "
                                       "t.tgenabled<>'D' and pg_has_role(current_user, c.relowner, 'USAGE') order by "
                                       "t.tgname"),
                        table, 1);
}

} // namespace

void readRows(const QSqlDatabase &database, const QString &table, const QStringList &columns,
              const std::vector<ColumnKind> &kinds, const std::function<void(const Cell *cells)> &row)
{
    if (isPostgres(database))
        readServerRows(database, table, columns, kinds, row);
    else
        readFileRows(database, table, columns, row);
}

RowWriter::RowWriter(const QSqlDatabase &target, const QString &table, const QStringList &columns, Load load)
    : m_target(target), m_columns(int(columns.size())), m_server(isPostgres(target)), m_table(table)
{
    const QString names = columns.join(QLatin1Char(','));
    if (m_server) {
        m_sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, names);
        detail::serverConnectionMutex(target.connectionName()).lock();
        PGconn *c = detail::pgconnOf(target);
        m_handle = c;
        if (!c) {
            detail::serverConnectionMutex(target.connectionName()).unlock();
            failPq(target, c, m_sql);
        }
        m_watch = std::make_unique<detail::LineWatch>(c);
        if (load != Load::Rows) {
            // Many rows go into a table faster without its indexes, which
            // are then built once from the rows (the transaction brings
            // them back as they were when it rolls back). Triggers whose
            // work the caller does once after the rows would do it for
            // every statement's rows (a trigger's transition table holds
            // every row the COPY wrote, and its statement then goes over
            // them all).
            try {
                const QStringList indexes = plainIndexes(target, c, table);
                for (qsizetype i = 0; i + 1 < indexes.size(); i += 2) {
                    pqRun(target, c, QStringLiteral("DROP INDEX \"%1\"").arg(indexes.at(i + 1)));
                    m_indexes << indexes.at(i);
                }
                if (load == Load::ManyRowsKeptByCaller) {
                    for (const QString &trigger : enabledTriggers(target, c, table)) {
                        pqRun(target, c, QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER \"%2\"").arg(table, trigger));
                        m_triggers << trigger;
                    }
                }
                pqRun(target, c, QStringLiteral("SET LOCAL maintenance_work_mem = '256MB'"));
            } catch (...) {
                m_watch.reset();
                detail::serverConnectionMutex(target.connectionName()).unlock();
                throw;
            }
        }
        PGresult *started = PQexec(c, m_sql.toUtf8().constData());
        const ExecStatusType status = started ? PQresultStatus(started) : PGRES_FATAL_ERROR;
        PQclear(started);
        if (status != PGRES_COPY_IN) {
            const QString error = drainResults(c);
            m_watch.reset();
            detail::serverConnectionMutex(target.connectionName()).unlock();
            if (PQstatus(c) == CONNECTION_BAD)
                throw ServerConnectionLost(false, m_sql);
            throw DbError(error.isEmpty() ? QString::fromUtf8(PQerrorMessage(c)).trimmed() : error,
                          target.databaseName(), m_sql);
        }
        m_buffer.reserve(kCopyChunk + 4096);
        m_open = true;
        return;
    }
    QStringList marks;
    for (int i = 0; i < m_columns; ++i)
        marks << QStringLiteral("?");
    m_sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names, marks.join(QLatin1Char(',')));
    sqlite3 *h = detail::sqliteOf(target);
    if (!h)
        throw DbError(QStringLiteral("数据库未连接"), target.databaseName(), m_sql);
    m_handle = h;
    const QByteArray text = m_sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw DbError(detail::rawErrorText(h), target.databaseName(), m_sql);
    m_statement = stmt;
    m_open = true;
}

RowWriter::~RowWriter()
{
    if (m_open)
        abandon();
}

void RowWriter::add(const Cell *cells)
{
    if (!m_server) {
        auto *stmt = static_cast<sqlite3_stmt *>(m_statement);
        for (int i = 0; i < m_columns; ++i) {
            const Cell &c = cells[i];
            switch (c.kind) {
            case Cell::Null: sqlite3_bind_null(stmt, i + 1); break;
            case Cell::Integer: sqlite3_bind_int64(stmt, i + 1, c.integer); break;
            case Cell::Real: sqlite3_bind_double(stmt, i + 1, c.real); break;
            case Cell::Text: sqlite3_bind_text64(stmt, i + 1, c.text, sqlite3_uint64(c.size), SQLITE_STATIC, SQLITE_UTF8); break;
            case Cell::Blob: sqlite3_bind_blob64(stmt, i + 1, c.text, sqlite3_uint64(c.size), SQLITE_STATIC); break;
            }
        }
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE)
            throw DbError(detail::rawErrorText(static_cast<sqlite3 *>(m_handle)), m_target.databaseName(), m_sql);
        return;
    }
    char number[32];
    for (int i = 0; i < m_columns; ++i) {
        if (i > 0)
            m_buffer.push_back('\t');
        const Cell &c = cells[i];
        switch (c.kind) {
        case Cell::Null:
        case Cell::Blob:
            m_buffer.append("\\N", 2);
            break;
        case Cell::Integer: {
            const auto r = std::to_chars(number, number + sizeof number, c.integer);
            m_buffer.append(number, size_t(r.ptr - number));
            break;
        }
        case Cell::Real: {
            // The shortest text that reads back as the same double.
            const auto r = std::to_chars(number, number + sizeof number, c.real);
            m_buffer.append(number, size_t(r.ptr - number));
            break;
        }
        case Cell::Text:
            appendEscaped(m_buffer, c.text, c.size);
            break;
        }
    }
    m_buffer.push_back('\n');
    if (m_buffer.size() >= kCopyChunk)
        flush();
}

void RowWriter::flush()
{
    if (m_buffer.empty())
        return;
    auto *c = static_cast<PGconn *>(m_handle);
    if (PQputCopyData(c, m_buffer.data(), int(m_buffer.size())) != 1)
        failPq(m_target, c, m_sql);
    m_buffer.clear();
}

void RowWriter::finish()
{
    if (!m_open)
        return;
    if (!m_server) {
        m_open = false;
        sqlite3_finalize(static_cast<sqlite3_stmt *>(m_statement));
        m_statement = nullptr;
        return;
    }
    auto *c = static_cast<PGconn *>(m_handle);
    flush();
    m_open = false;
    QString error;
    if (PQputCopyEnd(c, nullptr) != 1)
        error = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    const QString answer = drainResults(c);
    if (error.isEmpty())
        error = answer;
    if (error.isEmpty()) {
        try {
            for (const QString &trigger : std::as_const(m_triggers))
                pqRun(m_target, c, QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER \"%2\"").arg(m_table, trigger));
            for (const QString &index : std::as_const(m_indexes))
                pqRun(m_target, c, index);
        } catch (const DbError &e) {
            error = e.driverText();
        }
    }
    m_watch.reset();
    detail::serverConnectionMutex(m_target.connectionName()).unlock();
    if (!error.isEmpty() && PQstatus(c) == CONNECTION_BAD)
        throw ServerConnectionLost(false, m_sql);
    if (!error.isEmpty())
        throw DbError(error, m_target.databaseName(), m_sql);
}

void RowWriter::abandon()
{
    m_open = false;
    if (!m_server) {
        sqlite3_finalize(static_cast<sqlite3_stmt *>(m_statement));
        m_statement = nullptr;
        return;
    }
    auto *c = static_cast<PGconn *>(m_handle);
    m_buffer.clear();
    // The server ends the COPY as failed; the transaction is then aborted
    // and rolled back by its owner.
    PQputCopyEnd(c, "copy stopped");
    drainResults(c);
    m_watch.reset();
    detail::serverConnectionMutex(m_target.connectionName()).unlock();
}

} // namespace jxc::db
