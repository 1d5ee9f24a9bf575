#include "core/sets/copytoserver.h"

#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/sets/accountset.h"
#include "core/sets/accountset_p.h"
#include "core/sets/restore.h"
#include "core/sets/serversets.h"

#include <optional>


namespace jxc {

using accountsets::errorText;
using accountsets::withOwnerSet;

qint64 AccountSetLogic::copyToServer(const AccountSet &local)
{
    if (local.onServer)
        return 0;
    if (!serverConnected())
        return addOnServer(local.name, local.note);  // says why not
    // The file is checked and staged first: a file that is refused makes
    // no set on the server.
    std::optional<SetFileForServer> file;
    try {
        file.emplace(dbPath(local.dbName));
    } catch (const std::exception &e) {
        prompt().information(kCopyToServerFailedText + errorText(e), kTitleSystem, PromptIcon::Warning);
        return 0;
    }
    // Listed unfinished, held by this desk, until its books are in: a desk
    // that ends meanwhile leaves a row the next listing removes.
    const qint64 id = m_server->add(local.name, local.note, false);
    if (id == 0)
        return 0;
    const std::optional<AccountSet> made = m_server->byId(id);
    try {
        // Written by the set's owner, who made it just now (add): the
        // owner may build the tables' indexes once after their rows and
        // the ledger's totals once after its rows.
        withOwnerSet(*m_server, *made, [&](QSqlDatabase server) { file->writeInto(server); });
        m_server->markReady(id);
    } catch (const std::exception &e) {
        // The new set goes again: it holds none of the books.
        try {
            m_server->discard(*made);
        } catch (const std::exception &) {
            // Left unfinished; the next listing removes it.
        }
        prompt().information(kCopyToServerFailedText + errorText(e), kTitleSystem, PromptIcon::Warning);
        return 0;
    }
    prompt().information(kCopyToServerDoneText);
    return id;
}

} // namespace jxc
