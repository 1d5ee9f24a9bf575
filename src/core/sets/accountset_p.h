// What the units of the account sets share among themselves (accountset,
// serversets, desks, setfilecheck, copytoserver). Private to src/core/sets.
#pragma once

#include "core/db/db.h"
#include "core/db/scopedconnection.h"
#include "core/sets/accountset.h"
#include "core/sets/serversets.h"

#include <QFileInfo>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <exception>

namespace jxc::accountsets {

// A row of jxc_xtzt (the master database's or the server list's) as a set.
AccountSet rowToSet(const QVariantMap &row);

// A name or remark as a set keeps it: trimmed, SQL-safe, kZtTextLength long
// at the most.
QString storedText(const QString &text);

// The operator's words of a failure: an AppError's text, a DbError's
// message, else what the exception says.
QString errorText(const std::exception &e);

// Runs `work` with a connection of its own to a server set's database.
template <class Work>
auto withServerSet(const ServerSetList &list, const AccountSet &set, Work &&work)
{
    const QString name = QStringLiteral("jxc_serverset_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    struct Close {
        QString name;
        ~Close() { db::closeConnection(name); }
    } close{name};
    return work(db::openServerConnection(name, list.setAddress(set)));
}

// The same as the owner of the server sets (ServerSetList::openAsOwner
// first): what changes a set's books as a whole.
template <class Work>
auto withOwnerSet(const ServerSetList &list, const AccountSet &set, Work &&work)
{
    const QString name = QStringLiteral("jxc_ownerset_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    struct Close {
        QString name;
        ~Close() { db::closeConnection(name); }
    } close{name};
    return work(db::openServerConnection(name, list.ownerSetAddress(set)));
}

// A connection of its own to the master database for the remembered states
// (the master connection may be closed or in use); not opened when there
// is no master database, closed on every path (db::ScopedConnection).
class MasterForChecks : public db::ScopedConnection {
public:
    MasterForChecks() : ScopedConnection(QStringLiteral("jxc_ztcheck_"))
    {
        if (QFileInfo::exists(db::masterDatabasePath()))
            open(db::masterDatabasePath());
    }
    QSqlDatabase db() const { return database(); }
};

} // namespace jxc::accountsets
