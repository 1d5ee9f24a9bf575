// Page cache control for the benches that time a cold open (POSIX only:
// the Windows build leaves those benches out).
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace benchkit {

// Drops the pages of `path` from the page cache (as far as the kernel lets).
inline void dropFromCache(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QByteArray name = QFile::encodeName(path + QLatin1String(suffix));
        const int fd = ::open(name.constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The floor of a file's check: SQLite's bare quick_check of `path`, in ms.
inline double bareCheck(const QString &path)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(h, "PRAGMA mmap_size=268435456; PRAGMA quick_check;", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace benchkit

