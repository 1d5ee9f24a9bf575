#include "core/db/damagedfile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <sqlite3.h>

namespace jxc {

bool isAccountSetFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString name = QFileInfo(path).fileName().toLower();
    // The first set is jxc.db, further sets jxc_<code>.db (older names kept .mdb).
    return name.startsWith(QStringLiteral("jxc")) && (name.endsWith(QStringLiteral(".db")) || name.endsWith(QStringLiteral(".mdb")));
}

bool saysDamaged(const QString &driverText)
{
    // SQLite's own words for SQLITE_CORRUPT and SQLITE_NOTADB, and the one
    // it gives for a damaged schema.
    const QString t = driverText.toLower();
    return t.contains(QLatin1String(sqlite3_errstr(SQLITE_CORRUPT)))
        || t.contains(QLatin1String(sqlite3_errstr(SQLITE_NOTADB)))
        || t.contains(QLatin1String("malformed database schema"));
}

bool saysUnusableDatabase(const QString &lowered)
{
    return lowered.contains(QStringLiteral("file is not a database"))
        || lowered.contains(QStringLiteral("database disk image is malformed"))
        || lowered.contains(QStringLiteral("file is encrypted"));
}

QString damagedBooksText(const QString &file)
{
    return QStringLiteral("帐套数据库文件已损坏，本次操作没有完成！\r\n\r\n%1\r\n\r\n%2")
        .arg(kDamagedBooksAdvice, QDir::toNativeSeparators(file));
}

namespace db {

namespace {
// Errors are made on any thread (a grid's reader, a restore's copy).
QMutex &observerMutex()
{
    static QMutex mutex;
    return mutex;
}
std::function<void(const QString &)> &observer()
{
    static std::function<void(const QString &)> f;
    return f;
}
} // namespace

void setDamagedFileObserver(std::function<void(const QString &path)> f)
{
    const QMutexLocker lock(&observerMutex());
    observer() = std::move(f);
}

void reportDamagedFile(const QString &path)
{
    std::function<void(const QString &)> f;
    {
        const QMutexLocker lock(&observerMutex());
        f = observer();
    }
    if (f)
        f(path);
}

} // namespace db
} // namespace jxc
