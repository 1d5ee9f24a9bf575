#include "core/sets/copytoserver.h"

#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/sets/accountset.h"
#include "core/sets/accountset_p.h"
#include "core/sets/bookcopy.h"
#include "core/sets/serversets.h"

#include <QUuid>

namespace jxc {

using accountsets::errorText;
using accountsets::withServerSet;

qint64 AccountSetLogic::copyToServer(const AccountSet &local)
{
    if (local.onServer)
        return 0;
    const qint64 id = addOnServer(local.name, local.note);
    if (id == 0)
        return 0;
    const std::optional<AccountSet> made = m_server->byId(id);
    const QString name = QStringLiteral("jxc_copysource_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    try {
        struct Close {
            QString name;
            ~Close() { db::closeConnection(name); }
        } close{name};
        QSqlDatabase source = db::openConnection(name, dbPath(local.dbName), false);
        withServerSet(*m_server, *made, [&](QSqlDatabase server) { return copyBooks(source, server); });
    } catch (const std::exception &e) {
        // The new set goes again: it holds none of the books.
        try {
            m_server->discard(*made);
        } catch (const std::exception &) {
            // Listed unfinished; the manager deletes it.
        }
        prompt().information(kCopyToServerFailedText + errorText(e), kTitleSystem, PromptIcon::Warning);
        return 0;
    }
    prompt().information(kCopyToServerDoneText);
    return id;
}

} // namespace jxc
