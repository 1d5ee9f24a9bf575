// A guard for tests that put named pipes where the program expects files:
// code that opens or reads such a pipe blocks for good. After the deadline
// a watcher opens each pipe for writing and closes it again, over and over,
// so that a blocked open() or read() returns and the test ends (and fails on
// fired()) instead of holding the suite up.
#pragma once

#include <QFile>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace jxctest {

class FifoGuard {
public:
    explicit FifoGuard(QStringList pipes, std::chrono::milliseconds deadline = std::chrono::seconds(10))
        : m_pipes(std::move(pipes))
    {
        m_watcher = std::thread([this, deadline] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_cv.wait_for(lock, deadline, [this] { return m_stop; }))
                return;
            m_fired = true;
            while (!m_stop) {
#ifndef Q_OS_WIN
                for (const QString &pipe : std::as_const(m_pipes)) {
                    const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
                    if (fd >= 0)
                        ::close(fd);
                }
#endif
                m_cv.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop; });
            }
        });
    }
    ~FifoGuard() { stop(); }
    FifoGuard(const FifoGuard &) = delete;
    FifoGuard &operator=(const FifoGuard &) = delete;

    // Ends the watch; true when the deadline had passed (the code under
    // test was held up by a pipe).
    bool stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        if (m_watcher.joinable())
            m_watcher.join();
        return m_fired;
    }

    // Makes a named pipe at `path`; true when made (never on Windows, whose
    // named pipes live outside the file system).
    static bool makePipe(const QString &path)
    {
#ifdef Q_OS_WIN
        Q_UNUSED(path);
        return false;
#else
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
    }

private:
    QStringList m_pipes;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_fired = false;
    std::thread m_watcher;
};

} // namespace jxctest
