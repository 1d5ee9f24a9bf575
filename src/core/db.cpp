#include "core/db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaType>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <cmath>
#include <sqlite3.h>

namespace jxc {

DbError::DbError(const QString &driverText, const QString &databaseFile, const QString &sql)
    : std::runtime_error((driverText + QStringLiteral(" (") + databaseFile + QStringLiteral(")")).toStdString()),
      m_driverText(driverText), m_databaseFile(databaseFile), m_sql(sql)
{
}

QString DbError::message() const
{
    if (m_databaseFile.isEmpty())
        return m_driverText;
    return m_driverText + QStringLiteral(" (") + m_databaseFile + QStringLiteral(")");
}

AppError::AppError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}

namespace {
QHash<QString, int> &depths()
{
    static QHash<QString, int> h;
    return h;
}
} // namespace

namespace db {

namespace {
QString g_programFolder;
QString g_accountPath;

QString driverText(const QSqlError &e)
{
    QString t = e.driverText();
    const QString d = e.databaseText();
    if (!d.isEmpty() && d != t)
        t = t.isEmpty() ? d : t + QStringLiteral(": ") + d;
    return t.isEmpty() ? e.text() : t;
}

[[noreturn]] void fail(const QSqlDatabase &database, const QSqlError &e, const QString &sql)
{
    throw DbError(driverText(e), database.databaseName(), sql);
}
} // namespace

QString programFolder()
{
    if (g_programFolder.isEmpty()) {
        if (QCoreApplication::instance())
            return QCoreApplication::applicationDirPath();
        return QDir::currentPath();
    }
    return g_programFolder;
}

void setProgramFolder(const QString &folder) { g_programFolder = folder; }

QString dataFolder() { return programFolder() + QStringLiteral("/data"); }

QString masterDatabasePath() { return dataFolder() + QStringLiteral("/codeinfo.db"); }

QSqlDatabase openConnection(const QString &connectionName, const QString &path, bool create)
{
    if (QSqlDatabase::contains(connectionName))
        closeConnection(connectionName);
    if (!create && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("数据库文件不存在"), path);
    if (create)
        QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(path);
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!database.open()) {
        const QSqlError e = database.lastError();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(driverText(e), path);
    }
    try {
        run(database, QStringLiteral("PRAGMA journal_mode=WAL"));
        run(database, QStringLiteral("PRAGMA synchronous=NORMAL"));
    } catch (...) {
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return database;
}

void closeConnection(const QString &connectionName)
{
    depths().remove(connectionName);
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase database = QSqlDatabase::database(connectionName, false);
        if (database.isOpen())
            database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

void connectDatabasePath(const QString &path, bool create)
{
    openConnection(QString::fromLatin1(kAccountConnection), path, create);
    g_accountPath = path;
}

void connectDatabase(const QString &fileName, bool create)
{
    connectDatabasePath(dataFolder() + QLatin1Char('/') + fileName, create);
}

void closeDatabase()
{
    closeConnection(QString::fromLatin1(kAccountConnection));
    g_accountPath.clear();
}

QString currentDatabasePath() { return g_accountPath; }

void connectZtDatabase(bool create)
{
    openConnection(QString::fromLatin1(kMasterConnection), masterDatabasePath(), create);
}

void closeZtDatabase() { closeConnection(QString::fromLatin1(kMasterConnection)); }

bool isZtConnected()
{
    return QSqlDatabase::contains(QString::fromLatin1(kMasterConnection))
        && QSqlDatabase::database(QString::fromLatin1(kMasterConnection), false).isOpen();
}

QSqlDatabase conn() { return QSqlDatabase::database(QString::fromLatin1(kAccountConnection), false); }

QSqlDatabase ztConn() { return QSqlDatabase::database(QString::fromLatin1(kMasterConnection), false); }

QVariant storedValue(const QVariant &value)
{
    const int type = value.typeId();
    if ((type != QMetaType::Double && type != QMetaType::Float) || value.isNull())
        return value;
    return storedNumber(value.toDouble());
}

QString storedSum(const QString &expression)
{
    return QStringLiteral("round(%1,%2)").arg(expression).arg(kStoredDecimals);
}

QSqlQuery run(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    if (!database.isValid() || !database.isOpen())
        throw DbError(QStringLiteral("数据库未连接"), database.databaseName(), sql);
    QSqlQuery q(database);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(database, q.lastError(), sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, storedValue(binds.at(i)));
    if (!q.exec())
        fail(database, q.lastError(), sql);
    return q;
}

QSqlQuery run(const QString &sql, const QVariantList &binds) { return run(conn(), sql, binds); }

QString getSqlValue(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = run(database, sql, binds);
    if (!q.next())
        return QString();
    return fieldText(q.record(), 0);
}

QString getSqlValue(const QString &sql, const QVariantList &binds) { return getSqlValue(conn(), sql, binds); }

QString getZtSqlValue(const QString &sql, const QVariantList &binds) { return getSqlValue(ztConn(), sql, binds); }

int execSql(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = run(database, sql, binds);
    return q.numRowsAffected();
}

int execSql(const QString &sql, const QVariantList &binds) { return execSql(conn(), sql, binds); }

QSqlQuery openSelectSql(const QString &sql, const QVariantList &binds) { return run(conn(), sql, binds); }

void setQuerySql(QSqlQuery &query, const QString &sql)
{
    query.finish();
    query.clear();
    if (!query.prepare(sql))
        throw DbError(driverText(query.lastError()), conn().databaseName(), sql);
}

void openQuerySql(QSqlQuery &query, const QString &sql, const QVariantList &binds)
{
    setQuerySql(query, sql);
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, storedValue(binds.at(i)));
    if (!query.exec())
        throw DbError(driverText(query.lastError()), conn().databaseName(), sql);
}

bool tableExists(QSqlDatabase database, const QString &table)
{
    return !getSqlValue(database,
                        QStringLiteral("select name from sqlite_master where type='table' and lower(name)=lower(?)"),
                        {table})
                .isEmpty();
}

bool columnExists(QSqlDatabase database, const QString &table, const QString &column)
{
    return !getSqlValue(database,
                        QStringLiteral("select name from pragma_table_info(?) where lower(name)=lower(?)"),
                        {table, column})
                .isEmpty();
}

void dropTableIfExists(QSqlDatabase database, const QString &table)
{
    if (tableExists(database, table)) {
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        run(database, QStringLiteral("drop table \"%1\"").arg(quoted));
    }
}

void dropTableIfExists(const QString &table) { dropTableIfExists(conn(), table); }

qint64 lastInsertId(const QSqlQuery &query) { return query.lastInsertId().toLongLong(); }

QList<QVariantMap> selectRows(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = run(database, sql, binds);
    QList<QVariantMap> rows;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QVariantMap m;
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i), r.value(i));
        rows.append(m);
    }
    return rows;
}

QList<QVariantMap> selectRows(const QString &sql, const QVariantList &binds) { return selectRows(conn(), sql, binds); }

QString boolText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok)
        return d != 0 ? QStringLiteral("True") : QStringLiteral("False");
    const QString s = value.toString().trimmed();
    if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("True");
    if (s.isEmpty())
        return QString();
    return QStringLiteral("False");
}

QString valueText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QString fieldText(const QSqlRecord &record, int index)
{
    const QSqlField f = record.field(index);
    const QVariant v = record.value(index);
    if (v.isNull())
        return QString();
    // The SQLite driver reports a column declared BOOLEAN as Bool; those are
    // the yes/no columns that the program reads as "True"/"False".
    if (f.metaType().id() == QMetaType::Bool)
        return boolText(v);
    return valueText(v);
}

QString fieldText(const QSqlQuery &query, const QString &name)
{
    const QSqlRecord r = query.record();
    const int i = r.indexOf(name);
    if (i < 0)
        return QString();
    return fieldText(r, i);
}

QString fieldText(const QSqlQuery &query, int index) { return fieldText(query.record(), index); }

struct StatementCache::RawStatement {
    sqlite3_stmt *stmt = nullptr;
    ~RawStatement()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};

StatementCache::StatementCache(QSqlDatabase database) : m_db(database) {}

StatementCache::~StatementCache() = default;

namespace {

sqlite3 *sqliteOf(const QSqlDatabase &database)
{
    const QVariant v = database.driver() ? database.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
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

} // namespace

int StatementCache::write(const QString &sql, const QVariantList &binds)
{
    if (!m_sqliteRead) {
        m_sqlite = sqliteOf(m_db);
        m_sqliteRead = true;
    }
    sqlite3 *h = static_cast<sqlite3 *>(m_sqlite);
    // Date and time values keep the driver's own text form: leave them to exec().
    bool plain = h != nullptr;
    for (const QVariant &b : binds) {
        const int t = b.typeId();
        if (t == QMetaType::QDate || t == QMetaType::QTime || t == QMetaType::QDateTime)
            plain = false;
    }
    if (!plain) {
        QSqlQuery &q = exec(sql, binds);
        const int n = q.numRowsAffected();
        q.finish();
        return n;
    }
    std::shared_ptr<RawStatement> &r = m_raw[sql];
    if (!r) {
        auto made = std::make_shared<RawStatement>();
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &made->stmt, nullptr) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(h));
            m_raw.remove(sql);
            throw DbError(error, m_db.databaseName(), sql);
        }
        r = made;
    }
    sqlite3_stmt *s = r->stmt;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    for (int i = 0; i < binds.size(); ++i) {
        if (bindRaw(s, i + 1, storedValue(binds.at(i))) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), m_db.databaseName(), sql);
    }
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_reset(s);
        throw DbError(error, m_db.databaseName(), sql);
    }
    sqlite3_reset(s);
    return sqlite3_changes(h);
}

QSqlQuery &StatementCache::exec(const QString &sql, const QVariantList &binds)
{
    std::shared_ptr<QSqlQuery> &q = m_statements[sql];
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
    if (!q->exec())
        fail(m_db, q->lastError(), sql);
    return *q;
}

QVariant StatementCache::value(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &q = exec(sql, binds);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

} // namespace db

double storedNumber(double value)
{
    // Beyond 9e9 a double has no sixth decimal to round to.
    if (!std::isfinite(value) || std::fabs(value) >= 9e9)
        return value;
    const long double scaled = static_cast<long double>(value) * 1000000.0L;
    const long double units = scaled >= 0 ? std::trunc(scaled + 0.5L) : std::trunc(scaled - 0.5L);
    if (units == 0)
        return 0.0;  // never a negative zero
    // An integer count of millionths below 2^53: the division gives the double
    // nearest to the decimal value.
    return static_cast<double>(units) / 1000000.0;
}

QString numberText(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    if (!s.contains(QLatin1Char('e')))
        return s;
    // Spell out what 'g' would put in exponent form: keep 15 significant digits.
    const int exp10 = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(14 - exp10, 0, 330);
    s = QString::number(value, 'f', decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QStringLiteral("-0"))
        s = QStringLiteral("0");
    return s;
}

double textNumber(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

// --- transactions -----------------------------------------------------------

int Transaction::depth(const QSqlDatabase &database) { return depths().value(database.connectionName(), 0); }

Transaction::Transaction(QSqlDatabase database) : m_db(database)
{
    const QString name = m_db.connectionName();
    const int current = depths().value(name, 0);
    if (current == 0)
        db::run(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    else
        db::run(m_db, QStringLiteral("SAVEPOINT sp_%1").arg(current + 1));
    m_depth = current + 1;
    depths()[name] = m_depth;
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            rollback();
        } catch (...) {
            // A destructor must not throw; the connection reports the failure
            // on its next statement.
        }
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    const QString name = m_db.connectionName();
    if (m_depth == 1)
        db::run(m_db, QStringLiteral("COMMIT"));
    else
        db::run(m_db, QStringLiteral("RELEASE SAVEPOINT sp_%1").arg(m_depth));
    m_done = true;
    depths()[name] = m_depth - 1;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    const QString name = m_db.connectionName();
    m_done = true;
    depths()[name] = m_depth - 1;
    if (!m_db.isOpen())
        return;
    if (m_depth == 1) {
        db::run(m_db, QStringLiteral("ROLLBACK"));
    } else {
        db::run(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT sp_%1").arg(m_depth));
        db::run(m_db, QStringLiteral("RELEASE SAVEPOINT sp_%1").arg(m_depth));
    }
}

} // namespace jxc
