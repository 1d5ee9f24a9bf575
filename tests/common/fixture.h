// Test fixtures: a throw-away program folder with a fresh account-set
// database built by the project's own schema code.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace jxctest {

class TempAccountSet {
public:
    // Creates <tmp>/data/jxc.db (and codeinfo.db when `withMaster`) and
    // connects the account-set connection to it.
    explicit TempAccountSet(bool withMaster = false);
    ~TempAccountSet();
    QString folder() const { return m_dir.path(); }
    QString dbPath() const;

private:
    QTemporaryDir m_dir;
};

// This process's count `field` of /proc/self/io ("rchar": bytes read,
// "wchar": bytes written, through any file); -1 when it cannot be read.
qint64 processIoCounter(const char *field);

// The descriptors this process has open (/proc/self/fd).
int openDescriptorCount();

} // namespace jxctest
