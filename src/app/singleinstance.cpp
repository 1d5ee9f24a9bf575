#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QSet>
#include <QSysInfo>

namespace jxc {

namespace {

// The lock files this process holds: a lock file that names this process
// and is not among them was left by an earlier copy under the same id.
QMutex g_heldMutex;
QSet<QString> &heldHere()
{
    static QSet<QString> held;
    return held;
}

} // namespace

SingleInstanceLock::SingleInstanceLock(const QString &programFolder)
    : m_fileName(QDir(programFolder).absoluteFilePath(kInstanceLockName)),
      m_lock(std::make_unique<QLockFile>(m_fileName))
{
    // Staleness by age would hand the lock to a second copy once the first
    // has run longer than the stale time; only a dead owner makes it stale.
    m_lock->setStaleLockTime(0);
    QDir().mkpath(programFolder);
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_lock->isLocked()) {
        const QMutexLocker lock(&g_heldMutex);
        heldHere().remove(m_fileName);
    }
}

bool SingleInstanceLock::tryLock()
{
    if (m_lock->isLocked())
        return true;
    const QMutexLocker lock(&g_heldMutex);
    bool locked = m_lock->tryLock(0);
    if (!locked && !heldHere().contains(m_fileName)) {
        // A copy that was killed left its lock, and this copy was given its
        // process id again (Windows hands ids out again soon): to the lock
        // file its owner still runs, yet nobody holds the lock.
        qint64 pid = 0;
        QString host;
        QString application;
        if (m_lock->getLockInfo(&pid, &host, &application) && pid == QCoreApplication::applicationPid()
            && host == QSysInfo::machineHostName() && m_lock->removeStaleLockFile())
            locked = m_lock->tryLock(0);
    }
    if (locked)
        heldHere().insert(m_fileName);
    return locked;
}

bool SingleInstanceLock::isLocked() const { return m_lock->isLocked(); }

} // namespace jxc
