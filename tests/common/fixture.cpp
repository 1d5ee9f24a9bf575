#include "fixture.h"

#include "core/db.h"
#include "core/schema.h"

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

} // namespace jxctest
