// Page cache control for the benches that time a cold open (POSIX only:
// the Windows build leaves those benches out).
#pragma once

#include <QFile>
#include <QString>
#include <fcntl.h>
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

} // namespace benchkit

