/*
 * Checks an SQLite file for damage and reads its schema through SQLite's C interface. FileReader
 * opens its own read-only handle on a path, and its methods query that handle; the free functions
 * work on the handle of an already open QSqlDatabase, and two of them change the file. Both sides
 * share the small helpers at the top. A page check reports to the shared progress note, whose
 * cancel ends it early.
 */
#include "core/db/sqlitecheck.h"

#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/db/sqlitehandle.h"
#include "core/db/sqliteraw.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

namespace jxc::sqlitecheck {

namespace {

using sqliteraw::columnTexts;
using sqliteraw::execPlain;
using sqliteraw::handleOf;

// Called by SQLite every so many steps of the check's statement: the note
// is brought up to date, and a cancel of the note stops the check.
int checkProgress(void *)
{
    // The count is static, so it runs on from one check to the next. Returning 1 makes SQLite stop
    // the statement with SQLITE_INTERRUPT, which checkPages reads as a cancel.
    static qint64 steps = 0;
    return progress().step(++steps) ? 0 : 1;
}

QList<SchemaObject> schemaObjectsOf(sqlite3 *db)
{
    QList<SchemaObject> objects;
    for (const QStringList &row : sqliteraw::rowTexts(db, "select type,name,tbl_name,sql from sqlite_master order by rowid"))
        objects.append({row.at(0), row.at(1), row.at(2), row.at(3)});
    return objects;
}

bool hasTableOf(sqlite3 *db, const QString &table)
{
    return !columnTexts(db, "select name from sqlite_master where type='table' and lower(name)=lower(?)", {table})
                .isEmpty();
}

int pageSizeOf(sqlite3 *db)
{
    const QStringList v = columnTexts(db, "PRAGMA page_size");
    return v.isEmpty() ? 0 : v.first().toInt();
}

} // namespace

FileReader::FileReader(const QString &path) : m_handle(std::make_unique<SqliteHandle>())
{
    // The path is percent-encoded because a bare '?' or '#' in a file name would end the path part
    // of the URI.
    QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    // With immutable=1 SQLite takes no locks and ignores a write-ahead log, so pages committed
    // only to an existing -wal file would be missed.
    if (!QFileInfo::exists(path + QStringLiteral("-wal")))
        uri += QStringLiteral("?immutable=1");
    if (sqlite3_open_v2(uri.toUtf8().constData(), m_handle->out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK)
        throw AppError(QStringLiteral("无法打开数据库文件"));
    sqlite3_busy_timeout(m_handle->get(), sqliteraw::kBusyTimeoutMs);
    // The pages are read through a memory map, not copied 4 KiB at a time.
    execPlain(m_handle->get(), "PRAGMA mmap_size=268435456");
}

FileReader::~FileReader() = default;

std::optional<QStringList> FileReader::checkPages(bool whole)
{
    sqlite3 *db = m_handle->get();
    sqlite3_progress_handler(db, 100000, checkProgress, nullptr);
    QStringList lines;
    try {
        lines = columnTexts(db, whole ? "PRAGMA integrity_check" : "PRAGMA quick_check");
    } catch (const AppError &) {
        // Damage comes back as text lines, a sound file as the single line "ok"; nullopt means
        // cancelled, and other errors go on to the caller.
        if (sqlite3_errcode(db) == SQLITE_INTERRUPT)
            return std::nullopt;
        throw;
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return lines;
}

bool FileReader::hasTable(const QString &table) const { return hasTableOf(m_handle->get(), table); }

bool FileReader::hasColumn(const QString &table, const QString &column) const
{
    return !columnTexts(m_handle->get(), "select name from pragma_table_info(?) where lower(name)=lower(?)",
                        {table, column})
                .isEmpty();
}

QStringList FileReader::columns(const QString &table) const
{
    return columnTexts(m_handle->get(), "select lower(name) from pragma_table_info(?)", {table});
}

QList<SchemaObject> FileReader::schemaObjects() const { return schemaObjectsOf(m_handle->get()); }

QStringList FileReader::tablesWithIdCounterFrom(qint64 limit) const
{
    // SQLite creates sqlite_sequence with the first AUTOINCREMENT table. The limit is inclusive:
    // seq 100 is listed for limit 100.
    return columnTexts(m_handle->get(),
                       QStringLiteral("select name from sqlite_sequence where seq>=%1").arg(limit).toUtf8().constData());
}

QStringList FileReader::firstColumn(const QString &sql) const
{
    return columnTexts(m_handle->get(), sql.toUtf8().constData());
}

void requireOpenFile(const QSqlDatabase &database) { handleOf(database); }

QList<SchemaObject> schemaObjects(const QSqlDatabase &database) { return schemaObjectsOf(handleOf(database)); }

int pageSize(const QSqlDatabase &database) { return pageSizeOf(handleOf(database)); }

QString textEncoding(const QSqlDatabase &database)
{
    return columnTexts(handleOf(database), "PRAGMA encoding").value(0);
}

void dropPlannerStatistics(const QSqlDatabase &database)
{
    sqlite3 *db = handleOf(database);
    for (const char *table : {"sqlite_stat1", "sqlite_stat2", "sqlite_stat3", "sqlite_stat4"}) {
        if (hasTableOf(db, QString::fromLatin1(table)))
            execPlain(db, QStringLiteral("drop table %1").arg(QLatin1String(table)).toUtf8().constData());
    }
}

void rewriteWithPageSize(const QSqlDatabase &database, int bytes)
{
    sqlite3 *db = handleOf(database);
    // The order matters: the page size cannot change in WAL mode, and the new size takes effect
    // only when VACUUM rebuilds the file. VACUUM fails inside an open transaction.
    execPlain(db, "PRAGMA journal_mode=DELETE");
    execPlain(db, QStringLiteral("PRAGMA page_size=%1").arg(bytes).toUtf8().constData());
    execPlain(db, "VACUUM");
}

} // namespace jxc::sqlitecheck
