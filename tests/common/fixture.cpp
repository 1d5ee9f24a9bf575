#include "fixture.h"

#include "core/db.h"
#include "core/schema.h"

#include <QDir>
#include <QFile>

namespace jxctest {

TempAccountSet::TempAccountSet(bool withMaster)
{
    jxc::db::setProgramFolder(m_dir.path());
    jxc::schema::createAccountSetDatabase(dbPath());
    if (withMaster)
        jxc::schema::createMasterDatabase(jxc::db::masterDatabasePath());
    jxc::db::connectDatabasePath(dbPath());
}

TempAccountSet::~TempAccountSet()
{
    jxc::db::closeZtDatabase();
    jxc::db::closeDatabase();
    jxc::db::setProgramFolder(QString());
}

QString TempAccountSet::dbPath() const { return m_dir.path() + QStringLiteral("/data/jxc.db"); }

qint64 processIoCounter(const char *field)
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().toLongLong();
    }
    return -1;
}

int openDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

} // namespace jxctest
