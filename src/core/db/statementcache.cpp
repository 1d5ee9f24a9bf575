#include "core/db/statementcache.h"

#include "core/db/engine.h"
#include "core/db/serverspelling.h"
#include "core/db/transaction.h"

#include "core/db/dbinternal.h"

#include <QLocale>
#include <QMetaType>
#include <QMutex>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlDriver>
#include <QSqlResult>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

namespace jxc::db {

using detail::fail;
using detail::rawErrorText;
using detail::sqliteOf;

struct StatementCache::RawStatement {
    sqlite3_stmt *stmt = nullptr;
    bool busy = false;  // a cursor is reading its rows
    ~RawStatement()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};

namespace {

using RawPtr = std::shared_ptr<StatementCache::RawStatement>;

// Statements kept prepared per connection (by connection name), so that an
// operation does not prepare again what the last one prepared. They are
// finalized before the connection closes.
struct Pool {
    sqlite3 *handle = nullptr;
    QHash<QString, RawPtr> statements;
};
constexpr int kPoolLimit = 1000;

QMutex &poolMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, Pool> &pools()
{
    static QHash<QString, Pool> h;
    return h;
}

void finalizeAll(Pool &pool)
{
    // A cache may still hold a statement: finalize it now, it sees the
    // statement gone and refuses to run it.
    for (const RawPtr &r : std::as_const(pool.statements)) {
        if (r->stmt)
            sqlite3_finalize(r->stmt);
        r->stmt = nullptr;
    }
    pool.statements.clear();
}

RawPtr prepareRaw(sqlite3 *h, const QString &sql, const QString &file)
{
    auto made = std::make_shared<StatementCache::RawStatement>();
    if (sqlite3_prepare16_v3(h, sql.utf16(), int(sql.size() * sizeof(QChar)), SQLITE_PREPARE_PERSISTENT, &made->stmt,
                             nullptr)
        != SQLITE_OK) {
        throw detail::rawError(h, file, sql);
    }
    return made;
}

// The connection's prepared statement for `sql`.
RawPtr pooled(const QSqlDatabase &database, sqlite3 *h, const QString &sql)
{
    QMutexLocker lock(&poolMutex());
    Pool &pool = pools()[database.connectionName()];
    if (pool.handle != h) {
        finalizeAll(pool);
        pool.handle = h;
    }
    RawPtr &r = pool.statements[sql];
    if (!r) {
        if (pool.statements.size() > kPoolLimit) {
            // Keep the pool bounded: statements no cache holds go.
            for (auto it = pool.statements.begin(); it != pool.statements.end();)
                it = it.value() && it.value().use_count() == 1 ? pool.statements.erase(it) : std::next(it);
        }
        RawPtr &slot = pool.statements[sql];
        try {
            slot = prepareRaw(h, sql, database.databaseName());
        } catch (...) {
            pool.statements.remove(sql);
            throw;
        }
        return slot;
    }
    return r;
}

// Binds one value the way the Qt SQLite driver binds it, so that a row
// written here reads back exactly as one written through QSqlQuery.
int bindRaw(sqlite3_stmt *s, int i, const QVariant &v)
{
    // A null string or byte array is bound as NULL, as the driver does
    // (a Qt 6 variant holding one does not itself count as null).
    const bool isNull = v.isNull()
        || (v.typeId() == QMetaType::QString && static_cast<const QString *>(v.constData())->isNull())
        || (v.typeId() == QMetaType::QByteArray && static_cast<const QByteArray *>(v.constData())->isNull());
    if (isNull)
        return sqlite3_bind_null(s, i);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(s, i, v.toInt());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(s, i, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(s, i, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QString t = v.toString();
        return sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

// Date and time values keep the driver's own text form: such statements
// go through the driver.
bool rawBindable(const QVariantList &binds)
{
    for (const QVariant &b : binds) {
        const int t = b.typeId();
        if (t == QMetaType::QDate || t == QMetaType::QTime || t == QMetaType::QDateTime)
            return false;
    }
    return true;
}

void bindAll(sqlite3_stmt *s, const QVariantList &binds, const QString &sql, const QString &file)
{
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    for (int i = 0; i < binds.size(); ++i) {
        if (bindRaw(s, i + 1, storedValue(binds.at(i))) != SQLITE_OK)
            throw detail::rawError(sqlite3_db_handle(s), file, sql);
    }
}

// Runs a statement to its first row (or its end); throws on failure.
bool stepRaw(sqlite3_stmt *s, const QString &sql, const QString &file)
{
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const DbError error = detail::rawError(sqlite3_db_handle(s), file, sql);
    sqlite3_reset(s);
    throw error;
}

// Runs a statement that returns no rows and resets it; outside a
// transaction a write that meets another desk's lock waits for it with the
// note. Throws on failure.
void stepWrite(sqlite3_stmt *s, const QString &sql, const QString &file)
{
    sqlite3 *h = sqlite3_db_handle(s);
    std::optional<DbError> error;
    const int rc = detail::untilNotBusy(h, [&] {
        const int step = sqlite3_step(s);
        if (step == SQLITE_ROW || step == SQLITE_DONE) {
            sqlite3_reset(s);
            return SQLITE_OK;
        }
        const int code = sqlite3_errcode(h);
        error.emplace(detail::rawError(h, file, sql));
        sqlite3_reset(s);
        return code == SQLITE_OK ? step : code;
    });
    if (rc != SQLITE_OK)
        throw error ? *error : DbError(kDatabaseBusyText, file, sql);
}

// A text column as the Qt SQLite driver reads it.
QString rawText(sqlite3_stmt *s, int i)
{
    return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(s, i)),
                   sqlite3_column_bytes16(s, i) / int(sizeof(QChar)));
}

// A column value as the Qt SQLite driver reads it.
QVariant rawValue(sqlite3_stmt *s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
    default:
        return QVariant(rawText(s, i));
    }
}

} // namespace

void detail::dropPool(const QString &connectionName)
{
    forgetPreparedStatements(connectionName);
    QMutexLocker lock(&poolMutex());
    auto it = pools().find(connectionName);
    if (it == pools().end())
        return;
    finalizeAll(*it);
    pools().erase(it);
}

StatementCache::StatementCache(QSqlDatabase database) : m_db(database) {}

StatementCache::~StatementCache() = default;

void *StatementCache::handle()
{
    if (!m_sqliteRead) {
        m_sqlite = sqliteOf(m_db);
        m_sqliteRead = true;
    }
    return m_sqlite;
}

std::shared_ptr<StatementCache::RawStatement> StatementCache::bound(const QString &sql, const QVariantList &binds)
{
    sqlite3 *h = static_cast<sqlite3 *>(handle());
    if (!h || !rawBindable(binds))
        return {};
    RawPtr &r = m_raw[sql];
    if (!r) {
        try {
            r = pooled(m_db, h, sql);
        } catch (...) {
            m_raw.remove(sql);
            throw;
        }
    }
    if (!r->stmt)
        throw DbError(QStringLiteral("数据库未连接"), m_db.databaseName(), sql);
    RawPtr s = r;
    if (s->busy)  // its rows are being read: a statement of its own
        s = prepareRaw(h, sql, m_db.databaseName());
    bindAll(s->stmt, binds, sql, m_db.databaseName());
    detail::countStatements();
    return s;
}

int StatementCache::write(const QString &sql, const QVariantList &binds)
{
    const RawPtr s = bound(sql, binds);
    if (!s) {
        QSqlQuery &q = exec(sql, binds);
        const int n = q.numRowsAffected();
        q.finish();
        return n;
    }
    stepWrite(s->stmt, sql, m_db.databaseName());
    return sqlite3_changes(sqlite3_db_handle(s->stmt));
}

qint64 StatementCache::insert(const QString &sql, const QVariantList &binds) { return insertRows(sql, binds).lastId; }

StatementCache::Inserted StatementCache::insertRows(const QString &sql, const QVariantList &binds)
{
    if (isPostgres(m_db)) {
        // The server gives the rows' ids with the insert itself (RETURNING):
        // no second round trip asking for the sequence's last value.
        QSqlQuery &q = exec(sql + QStringLiteral(" returning id"), binds);
        Inserted done;
        while (q.next()) {
            ++done.rows;
            done.lastId = std::max(done.lastId, q.value(0).toLongLong());
        }
        q.finish();
        return done;
    }
    const RawPtr s = bound(sql, binds);
    if (!s) {
        QSqlQuery &q = exec(sql, binds);
        const Inserted done{q.numRowsAffected(), lastInsertId(q)};
        q.finish();
        return done;
    }
    stepWrite(s->stmt, sql, m_db.databaseName());
    sqlite3 *h = sqlite3_db_handle(s->stmt);
    return {sqlite3_changes64(h), sqlite3_last_insert_rowid(h)};
}

StatementCache::Rows StatementCache::read(const QString &sql, const QVariantList &binds)
{
    Rows rows;
    rows.m_sql = sql;
    rows.m_file = m_db.databaseName();
    rows.m_raw = bound(sql, binds);
    if (rows.m_raw) {
        rows.m_raw->busy = true;
    } else if (isPostgres(m_db)) {
        // Rows of their own: the same statement may run again while these
        // are read.
        rows.m_query = std::make_shared<QSqlQuery>(m_db);
        detail::execServer(m_db, *rows.m_query, sql, binds, true);
    } else {
        exec(sql, binds);
        rows.m_query = m_statements.value(sql);
    }
    return rows;
}

StatementCache::Rows::Rows(Rows &&other) noexcept
    : m_raw(std::move(other.m_raw)), m_query(std::move(other.m_query)), m_sql(std::move(other.m_sql)),
      m_file(std::move(other.m_file)), m_done(other.m_done), m_described(other.m_described),
      m_columns(std::move(other.m_columns)), m_boolColumns(std::move(other.m_boolColumns)),
      m_numberColumns(std::move(other.m_numberColumns)), m_serverResult(other.m_serverResult)
{
    other.m_done = true;
}

StatementCache::Rows::~Rows() { finish(); }

void StatementCache::Rows::finish()
{
    if (m_raw) {
        if (m_raw->stmt)
            sqlite3_reset(m_raw->stmt);
        m_raw->busy = false;
        m_raw.reset();
    }
    if (m_query) {
        m_query->finish();
        m_query.reset();
    }
    m_serverResult = nullptr;
    m_done = true;
}

bool StatementCache::Rows::next()
{
    if (m_done)
        return false;
    bool row = false;
    if (m_raw) {
        if (!m_raw->stmt)
            throw DbError(QStringLiteral("数据库未连接"), m_file, m_sql);
        try {
            row = stepRaw(m_raw->stmt, m_sql, m_file);
        } catch (...) {
            finish();
            throw;
        }
    } else {
        row = m_query->next();
    }
    if (!m_described)
        describe();
    if (!row)
        finish();
    return row;
}

QVariant StatementCache::Rows::value(int column) const
{
    if (m_raw)
        return rawValue(m_raw->stmt, column);
    return m_query ? m_query->value(column) : QVariant();
}

bool StatementCache::Rows::isNull(int column) const
{
    if (m_raw)
        return sqlite3_column_type(m_raw->stmt, column) == SQLITE_NULL;
    return !m_query || m_query->isNull(column);
}

void StatementCache::Rows::describe()
{
    m_described = true;
    m_columns.clear();
    m_boolColumns.clear();
    m_numberColumns.clear();
    if (m_raw && m_raw->stmt) {
        sqlite3_stmt *s = m_raw->stmt;
        for (int i = 0, n = sqlite3_column_count(s); i < n; ++i) {
            // The driver drops the quotes of a quoted column name.
            m_columns << QString(reinterpret_cast<const QChar *>(sqlite3_column_name16(s, i))).remove(QLatin1Char('"'));
            const QString declared = QString(reinterpret_cast<const QChar *>(sqlite3_column_decltype16(s, i))).toLower();
            m_boolColumns << (declared == QLatin1String("boolean") || declared == QLatin1String("bool"));
            m_numberColumns << isNumberDeclaration(declared);
        }
    } else if (m_query) {
        const QSqlRecord r = m_query->record();
        // The server's driver hands out its whole result's pointer in a
        // variant (whose type is the driver's own declaration); a
        // forward-only read keeps a row at a time and is not looked into.
        const QSqlDriver *driver = m_query->driver();
        if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL && !m_query->isForwardOnly() && m_query->result()) {
            const QVariant h = m_query->result()->handle();
            if (h.isValid() && h.metaType().sizeOf() == int(sizeof(PGresult *))) {
                const auto *result = *static_cast<PGresult *const *>(h.constData());
                if (result && PQnfields(result) == r.count())
                    m_serverResult = result;
            }
        }
        for (int i = 0; i < r.count(); ++i) {
            m_columns << r.fieldName(i);
            m_boolColumns << isYesNoField(r.field(i));
            m_numberColumns << isNumberField(r.field(i));
        }
    }
}

int StatementCache::Rows::columnCount() const { return int(m_columns.size()); }

QString StatementCache::Rows::columnName(int column) const { return m_columns.value(column); }

bool StatementCache::Rows::isBoolColumn(int column) const { return m_boolColumns.value(column); }

bool StatementCache::Rows::isNumberColumn(int column) const { return m_numberColumns.value(column); }

QString StatementCache::Rows::text(int column) const
{
    if (m_raw) {
        sqlite3_stmt *s = m_raw->stmt;
        switch (sqlite3_column_type(s, column)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_TEXT:
            return rawText(s, column);
        default:
            break;
        }
    }
    return value(column).toString();
}

namespace {

// The server's type numbers (pg_type.oid) of the columns read as numbers here.
constexpr unsigned kInt8 = 20;
constexpr unsigned kInt2 = 21;
constexpr unsigned kInt4 = 23;
constexpr unsigned kFloat4 = 700;
constexpr unsigned kFloat8 = 701;
constexpr unsigned kNumeric = 1700;

bool isServerInteger(unsigned type) { return type == kInt8 || type == kInt2 || type == kInt4; }

} // namespace

const char *StatementCache::Rows::serverText(int column, unsigned *type) const
{
    if (!m_serverResult || !m_query)
        return nullptr;
    const auto *r = static_cast<const PGresult *>(m_serverResult);
    const int row = m_query->at();
    if (row < 0 || row >= PQntuples(r) || column < 0 || column >= PQnfields(r) || PQgetisnull(r, row, column))
        return nullptr;
    *type = PQftype(r, column);
    return PQgetvalue(r, row, column);
}

double StatementCache::Rows::number(int column) const
{
    // A server's number read from its text as the driver reads it (the
    // nearest double; a whole number exactly), without the variant.
    unsigned type = 0;
    if (const char *t = serverText(column, &type)) {
        bool ok = false;
        if (isServerInteger(type)) {
            const qint64 v = QByteArrayView(t).toLongLong(&ok);
            if (ok)
                return double(v);
        } else if (type == kFloat8 || type == kFloat4 || type == kNumeric) {
            // from_chars rounds to the nearest double as the driver's parse
            // does, in half its time (two numbers a row of a month's narrow
            // rows); what it does not take whole, or takes as no finite
            // number, is read as before.
            const char *end = t + std::strlen(t);
            double v = 0;
            const auto r = std::from_chars(t, end, v);
            if (r.ec == std::errc() && r.ptr == end && std::isfinite(v))
                return v;
            v = QByteArrayView(t, end).toDouble(&ok);
            if (ok)
                return v;
        }
    }
    if (m_raw) {
        sqlite3_stmt *s = m_raw->stmt;
        switch (sqlite3_column_type(s, column)) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_INTEGER:
            return double(sqlite3_column_int64(s, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(s, column);
        default:
            break;
        }
    }
    return value(column).toDouble();
}

qint64 StatementCache::Rows::integer(int column) const
{
    unsigned type = 0;
    if (const char *t = serverText(column, &type); t && isServerInteger(type)) {
        bool ok = false;
        const qint64 v = QByteArrayView(t).toLongLong(&ok);
        if (ok)
            return v;
    }
    if (m_raw) {
        sqlite3_stmt *s = m_raw->stmt;
        switch (sqlite3_column_type(s, column)) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_INTEGER:
            return sqlite3_column_int64(s, column);
        default:
            break;
        }
    }
    return value(column).toLongLong();
}

bool StatementCache::Rows::wholeNumber(int column, qint64 *out) const
{
    if (m_raw) {
        sqlite3_stmt *s = m_raw->stmt;
        if (sqlite3_column_type(s, column) != SQLITE_INTEGER)
            return false;
        *out = sqlite3_column_int64(s, column);
        return true;
    }
    unsigned type = 0;
    if (const char *t = serverText(column, &type); t && isServerInteger(type)) {
        bool ok = false;
        *out = QByteArrayView(t).toLongLong(&ok);
        if (ok)
            return true;
    }
    const QVariant v = value(column);
    const int id = v.metaType().id();
    if (v.isNull()
        || (id != QMetaType::LongLong && id != QMetaType::Int && id != QMetaType::ULongLong && id != QMetaType::UInt))
        return false;
    *out = v.toLongLong();
    return true;
}

bool StatementCache::Rows::serverKeyedRow(int at, int numbers, qint64 *key, double *values) const
{
    const auto *r = static_cast<const PGresult *>(m_serverResult);
    // The key: a whole number (an integer column, checked before).
    if (PQgetisnull(r, at, 0))
        return false;
    const char *k = PQgetvalue(r, at, 0);
    const char *kEnd = k + PQgetlength(r, at, 0);
    const auto kr = std::from_chars(k, kEnd, *key);
    if (kr.ec != std::errc() || kr.ptr != kEnd)
        return false;
    for (int i = 0; i < numbers; ++i) {
        const int column = i + 1;
        if (PQgetisnull(r, at, column))
            return false;
        const char *t = PQgetvalue(r, at, column);
        const char *end = t + PQgetlength(r, at, column);
        // As number() reads the text: a whole number exactly, else the
        // nearest double of a finite number taken whole.
        if (isServerInteger(PQftype(r, column))) {
            qint64 v = 0;
            const auto ir = std::from_chars(t, end, v);
            if (ir.ec != std::errc() || ir.ptr != end)
                return false;
            values[i] = double(v);
            continue;
        }
        double v = 0;
        const auto dr = std::from_chars(t, end, v);
        if (dr.ec != std::errc() || dr.ptr != end || !std::isfinite(v))
            return false;
        values[i] = v;
    }
    return true;
}

bool StatementCache::Rows::keyedNumbers(int numbers, const std::function<void(qint64 key, const double *values)> &row)
{
    std::vector<double> values(size_t(std::max(numbers, 1)));
    // The row the rows stand on, read through the accessors.
    const auto oneRow = [&] {
        qint64 key = 0;
        if (!wholeNumber(0, &key))
            return false;
        for (int i = 0; i < numbers; ++i)
            values[size_t(i)] = number(i + 1);
        row(key, values.data());
        return true;
    };
    if (!next())
        return true;
    if (m_raw) {
        // SQLite: each value of the row looked up once (one call of the
        // library that takes its lock), its type and number read from it;
        // a text or a blob is read through the accessor, as before.
        sqlite3_stmt *s = m_raw->stmt;
        do {
            sqlite3_value *k = sqlite3_column_value(s, 0);
            if (sqlite3_value_type(k) != SQLITE_INTEGER) {
                finish();
                return false;
            }
            const qint64 key = sqlite3_value_int64(k);
            for (int i = 0; i < numbers; ++i) {
                sqlite3_value *v = sqlite3_column_value(s, i + 1);
                switch (sqlite3_value_type(v)) {
                case SQLITE_NULL:
                    values[size_t(i)] = 0;
                    break;
                case SQLITE_INTEGER:
                    values[size_t(i)] = double(sqlite3_value_int64(v));
                    break;
                case SQLITE_FLOAT:
                    values[size_t(i)] = sqlite3_value_double(v);
                    break;
                default:
                    values[size_t(i)] = number(i + 1);
                    break;
                }
            }
            row(key, values.data());
        } while (next());
        return true;
    }
    const auto *r = static_cast<const PGresult *>(m_serverResult);
    bool inPlace = r && m_query && PQnfields(r) > numbers && isServerInteger(PQftype(r, 0));
    for (int i = 1; inPlace && i <= numbers; ++i) {
        const unsigned type = PQftype(r, i);
        inPlace = isServerInteger(type) || type == kFloat8 || type == kFloat4 || type == kNumeric;
    }
    if (inPlace) {
        qint64 key = 0;
        for (int at = m_query->at(), count = PQntuples(r); at < count; ++at) {
            if (serverKeyedRow(at, numbers, &key, values.data())) {
                row(key, values.data());
                continue;
            }
            // A value read otherwise (NULL, NaN, a text the parse does not
            // take whole): that row through the accessors, as before.
            if (!m_query->seek(at) || !oneRow()) {
                finish();
                return false;
            }
        }
        finish();
        return true;
    }
    do {
        if (!oneRow()) {
            finish();
            return false;
        }
    } while (next());
    return true;
}

QSqlQuery &StatementCache::exec(const QString &sql, const QVariantList &binds)
{
    std::shared_ptr<QSqlQuery> &q = m_statements[sql];
    if (isPostgres(m_db)) {
        // A server statement is spelled and sent with its values each time.
        if (!q)
            q = std::make_shared<QSqlQuery>(m_db);
        else
            q->finish();
        detail::execServer(m_db, *q, sql, binds, true);
        return *q;
    }
    if (!q) {
        q = std::make_shared<QSqlQuery>(m_db);
        q->setForwardOnly(true);
        if (!q->prepare(sql)) {
            const QSqlError e = q->lastError();
            q.reset();
            m_statements.remove(sql);
            fail(m_db, e, sql);
        }
    } else {
        q->finish();
    }
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, storedValue(binds.at(i)));
    detail::countStatements();
    QSqlQuery *query = q.get();
    if (detail::untilNotBusy(static_cast<sqlite3 *>(handle()),
                             [query] { return query->exec() ? 0 : detail::nativeCode(query->lastError()); })
        != 0)
        fail(m_db, q->lastError(), sql);
    return *q;
}

QVariant StatementCache::value(const QString &sql, const QVariantList &binds)
{
    Rows rows = read(sql, binds);
    QVariant v;
    if (rows.next())
        v = rows.value(0);
    return v;
}

QString cachedValue(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    sqlite3 *h = sqliteOf(database);
    if (!h || !rawBindable(binds))
        return getSqlValue(database, sql, binds);
    const RawPtr s = pooled(database, h, sql);
    if (s->busy)
        return getSqlValue(database, sql, binds);
    sqlite3_stmt *st = s->stmt;
    bindAll(st, binds, sql, database.databaseName());
    detail::countStatements();
    QString text;
    if (stepRaw(st, sql, database.databaseName()) && sqlite3_column_type(st, 0) != SQLITE_NULL) {
        const QVariant v = rawValue(st, 0);
        // A column declared BOOLEAN reads as "True"/"False", as fieldText() gives it.
        const void *declared = sqlite3_column_decltype16(st, 0);
        const QString type = declared ? QString::fromUtf16(static_cast<const char16_t *>(declared)).toLower() : QString();
        text = type == QLatin1String("boolean") || type == QLatin1String("bool") ? boolText(v) : valueText(v);
    }
    sqlite3_reset(st);
    return text;
}

QString cachedValue(const QString &sql, const QVariantList &binds) { return cachedValue(conn(), sql, binds); }

namespace {
thread_local const RowValues *t_rowValues = nullptr;
} // namespace

struct RowValuesAccess {
    static void value(sqlite3_context *context, int, sqlite3_value **args)
    {
        const RowValues *v = t_rowValues;
        if (!v || sqlite3_value_type(args[0]) != SQLITE_INTEGER || sqlite3_value_type(args[1]) != SQLITE_INTEGER) {
            sqlite3_result_null(context);
            return;
        }
        const sqlite3_int64 key = sqlite3_value_int64(args[0]);
        const sqlite3_int64 column = sqlite3_value_int64(args[1]);
        const auto found = std::lower_bound(v->m_keys.begin(), v->m_keys.end(), key);
        if (found == v->m_keys.end() || *found != key || column < 1 || column > v->m_columns) {
            sqlite3_result_null(context);
            return;
        }
        const size_t at = size_t(found - v->m_keys.begin()) * size_t(v->m_columns) + size_t(column - 1);
        const double x = at < v->m_values.size() ? v->m_values[at] : std::nan("");
        if (std::isnan(x))
            sqlite3_result_null(context);
        else
            sqlite3_result_double(context, x);
    }

    static QString json()
    {
        const RowValues *inner = t_rowValues;
        if (!inner)
            return QString();
        // Outermost first: the server keeps the last of a key given twice, so
        // an inner RowValues' keys win.
        std::vector<const RowValues *> chain;
        for (const RowValues *v = inner; v; v = v->m_outer)
            chain.push_back(v);
        QString json;
        json.reserve(qsizetype(inner->m_keys.size()) * (16 + 24 * inner->m_columns) + 2);
        json += QLatin1Char('{');
        bool firstKey = true;
        // Each number is written into a buffer and appended as it stands:
        // hundreds of rows of several columns each go into one object.
        char buffer[64];
        const auto append = [&json, &buffer](auto number) {
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
            json += QLatin1StringView(buffer, written.ptr - buffer);
        };
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const RowValues &v = **it;
            const size_t perRow = size_t(v.m_columns);
            for (size_t row = 0; row < v.m_keys.size(); ++row) {
                if (!firstKey)
                    json += QLatin1Char(',');
                firstKey = false;
                json += QLatin1Char('"');
                append(v.m_keys[row]);
                json += QLatin1StringView("\":{");
                for (size_t col = 0; col < perRow; ++col) {
                    const size_t at = row * perRow + col;
                    const double x = at < v.m_values.size() ? v.m_values[at] : std::numeric_limits<double>::quiet_NaN();
                    if (col > 0)
                        json += QLatin1Char(',');
                    json += QLatin1Char('"');
                    append(col + 1);
                    json += QLatin1StringView("\":");
                    if (std::isnan(x)) {
                        json += QLatin1StringView("null");
                    } else {
                        // The shortest text that reads back as the same double.
                        json += QLatin1Char('"');
                        if (std::isfinite(x))
                            append(x);
                        else
                            json += QString::number(x, 'g', QLocale::FloatingPointShortest);
                        json += QLatin1Char('"');
                    }
                }
                json += QLatin1Char('}');
            }
        }
        json += QLatin1Char('}');
        return json;
    }
};

RowValues::RowValues(const std::vector<qint64> &keys, const std::vector<double> &values, int columns)
    : m_keys(keys), m_values(values), m_columns(std::max(columns, 1)), m_outer(t_rowValues)
{
    t_rowValues = this;
}

RowValues::RowValues(QSqlDatabase database, const std::vector<qint64> &keys, const std::vector<double> &values,
                     int columns)
    : RowValues(keys, values, columns)
{
    if (!isPostgres(database))
        return;
    // The values are for the statements of a write.
    if (Transaction::depth(database) == 0)
        throw std::logic_error("values for a server's statements outside a transaction");
    m_server = database;
}

QString detail::rowValuesJson() { return RowValuesAccess::json(); }

RowValues::~RowValues() { t_rowValues = m_outer; }

namespace {

// round(x) and round(x,n) of SQL as roundDecimal() (dbvalue.h): NULL in
// either argument gives NULL, numbers and number texts are read as SQLite's
// own round() reads them, the result is always a real.
void roundFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    int decimals = 0;
    if (argc == 2) {
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return;
        decimals = sqlite3_value_int(argv[1]);
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    sqlite3_result_double(context, roundDecimal(sqlite3_value_double(argv[0]), decimals));
}

} // namespace

namespace detail {

void addFunctions(sqlite3 *h)
{
    if (!h)
        return;
    sqlite3_create_function_v2(h, "jxc_row_value", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                               &RowValuesAccess::value, nullptr, nullptr, nullptr);
    // The program's round() in place of SQLite's, whose result can lie one
    // unit in the last place beside the decimal value (and rounds a tie
    // from its binary value): every round( of the statements and every
    // stored sum go through it.
    for (const int arguments : {1, 2})
        sqlite3_create_function_v2(h, "round", arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, &roundFunction, nullptr, nullptr, nullptr);
    addExactSumFunctions(h);
}

} // namespace detail

BookMark bookMark(QSqlDatabase database)
{
    BookMark mark;
    sqlite3 *h = sqliteOf(database);
    if (!h) {
        // No SQLite handle (a server, or no open book): a mark equal to no
        // other, so the checks made before a question are always made again
        // inside the transaction that follows.
        static std::atomic<qint64> unique{0};
        mark.changes = -2 - unique.fetch_add(1);
        return mark;
    }
    unsigned int version = 0;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return mark;
    mark.dataVersion = version;
    mark.changes = sqlite3_total_changes64(h);
    return mark;
}

} // namespace jxc::db
