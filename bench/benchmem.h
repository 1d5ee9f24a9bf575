// Peak memory of a stretch of a benchmark: the process's resident high-water
// mark (VmHWM), which Linux lets a process reset (clear_refs "5"), so a
// figure covers the measured work and not what the generator held before.
#pragma once

#include <QByteArray>
#include <QFile>
// malloc_trim is glibc's; other C libraries (the Windows build) skip it,
// and /proc is not there: the figures then read 0.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace benchmem {

// Hands the heap's free memory back to the system, then resets the
// high-water mark to the resident size that is left: memory freed before
// the measured work and taken again by it counts as the work's own. False
// where the kernel does not allow the reset (the figure then covers the
// whole run so far).
inline bool resetPeak()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write("5") == 1;
}

// A memory line of /proc/self/status ("VmHWM", "VmRSS") in MiB (0 when unknown).
inline double statusMiB(const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The resident high-water mark in MiB.
inline double peakMiB() { return statusMiB("VmHWM"); }

// The resident size now in MiB.
inline double residentMiB() { return statusMiB("VmRSS"); }

} // namespace benchmem
