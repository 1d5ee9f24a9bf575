// Another desk on the same book: a connection of its own (as another
// program on this machine has) that holds the write lock, as a long import
// does, until it is released. A ReleasingProgress releases it from the
// note of a wait, so a test sees the wait end without sleeping through it.
#pragma once

#include "core/progress.h"

#include <QFile>
#include <QString>
#include <sqlite3.h>

namespace jxctest {

class OtherDesk {
public:
    explicit OtherDesk(const QString &path)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &m_h);
        m_holding = sqlite3_exec(m_h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherDesk()
    {
        release();
        sqlite3_close(m_h);
    }
    OtherDesk(const OtherDesk &) = delete;
    OtherDesk &operator=(const OtherDesk &) = delete;
    bool holdsTheLock() const { return m_holding; }
    // Runs `sql` inside the held transaction.
    bool exec(const char *sql) { return sqlite3_exec(m_h, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    void release()
    {
        if (m_holding)
            sqlite3_exec(m_h, "COMMIT", nullptr, nullptr, nullptr);
        m_holding = false;
    }

private:
    sqlite3 *m_h = nullptr;
    bool m_holding = false;
};

// Scripted progress that releases `desk` when a wait's note reports its
// `releaseAt`-th step (and cancels as ScriptedProgress does).
class ReleasingProgress : public jxc::ScriptedProgress {
public:
    ReleasingProgress(OtherDesk &desk, int releaseAt) : m_desk(desk), m_releaseAt(releaseAt) {}
    bool step(qint64 done) override
    {
        if (++m_steps == m_releaseAt)
            m_desk.release();
        return ScriptedProgress::step(done);
    }

private:
    OtherDesk &m_desk;
    int m_releaseAt;
    int m_steps = 0;
};

} // namespace jxctest
