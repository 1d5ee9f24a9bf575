/*
 * Runs SQL text directly on a SQLite handle and returns results as strings. The handle is
 * borrowed: handleOf() takes it out of an open Qt connection, and nothing here closes it. Failed
 * prepares, steps and execs end in fail(), which reads the handle's last error, so it must run
 * before another call on that handle replaces it.
 */
#include "core/db/sqliteraw.h"

#include "core/db/db.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace jxc::sqliteraw {

void fail(sqlite3 *db)
{
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 517 & 0xff = 5,
    // SQLITE_BUSY.
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        throw AppError(kDatabaseBusyText);
    throw AppError(QStringLiteral("数据库读写失败（错误代码%1）").arg(code));
}

QStringList columnTexts(sqlite3 *db, const char *sql, const QStringList &binds)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        fail(db);
    for (int i = 0; i < binds.size(); ++i) {
        const QByteArray utf8 = binds.at(i).toUtf8();
        // Parameters count from 1; SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 dies
        // with this iteration.
        sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        // SQL NULL becomes a null QString, while empty text stays empty but not null.
        out.append(text ? QString::fromUtf8(text) : QString());
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail(db);
    return out;
}

QList<QStringList> rowTexts(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        fail(db);
    QList<QStringList> out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            row << (text ? QString::fromUtf8(text) : QString());
        }
        out << row;
    }
    // Finalized before the check because fail() throws; finalizing keeps the failed step's error
    // code on the handle.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail(db);
    return out;
}

void execPlain(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db);
}

sqlite3 *handleOf(const QSqlDatabase &database)
{
    if (!database.isValid() || !database.isOpen() || !database.driver())
        throw AppError(QStringLiteral("数据库未连接"));
    const QVariant h = database.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw AppError(QStringLiteral("数据库连接不是 SQLite 连接"));
    // The variant stores the pointer itself, so data() points to a sqlite3*; the type name check
    // above makes this cast valid.
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.data());
    if (!handle)
        throw AppError(QStringLiteral("数据库未连接"));
    return handle;
}

} // namespace jxc::sqliteraw
