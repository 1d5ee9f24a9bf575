#include "app/singleinstance.h"

#include <QDir>

namespace jxc {

SingleInstanceLock::SingleInstanceLock(const QString &programFolder)
    : m_fileName(QDir(programFolder).absoluteFilePath(kInstanceLockName)),
      m_lock(std::make_unique<QLockFile>(m_fileName))
{
    // Staleness by age would hand the lock to a second copy once the first
    // has run longer than the stale time; only a dead owner makes it stale.
    m_lock->setStaleLockTime(0);
    QDir().mkpath(programFolder);
}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::tryLock() { return m_lock->isLocked() || m_lock->tryLock(0); }

bool SingleInstanceLock::isLocked() const { return m_lock->isLocked(); }

} // namespace jxc
