// One running copy per program folder: a lock file named after the program's
// mutex "hoqelvix". A second start finds the lock held and ends silently.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace jxc {

inline const QString kInstanceLockName = QStringLiteral("hoqelvix.lock");

class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString &programFolder);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // True when this process now holds the lock. A lock left by a copy that
    // no longer runs is taken over; one held by a running copy is not,
    // however long it has been held.
    bool tryLock();
    bool isLocked() const;
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace jxc
