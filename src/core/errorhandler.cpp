#include "core/errorhandler.h"

#include "core/db.h"
#include "core/prompt.h"

#include <QFileInfo>

namespace jxc {

namespace {
bool isAccountSetFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString name = QFileInfo(path).fileName().toLower();
    // The first set is jxc.db, further sets jxc_<code>.db (older names kept .mdb).
    return name.startsWith(QStringLiteral("jxc")) && (name.endsWith(QStringLiteral(".db")) || name.endsWith(QStringLiteral(".mdb")));
}

bool isFormatFailure(const QString &lowered)
{
    return lowered.contains(QStringLiteral("file is not a database"))
        || lowered.contains(QStringLiteral("database disk image is malformed"))
        || lowered.contains(QStringLiteral("file is encrypted"));
}
} // namespace

UnhandledErrorOutcome classifyUnhandledError(const QString &message, const QString &databaseFile)
{
    UnhandledErrorOutcome out;
    const QString lowered = message.toLower();
    if (isAccountSetFile(databaseFile) && isFormatFailure(lowered)) {
        out.terminate = true;
        out.text = kDbFormatMessage;
        return out;
    }
    out.text = lowered;
    return out;
}

UnhandledErrorOutcome classifyUnhandledError(const std::exception &error)
{
    if (const auto *d = dynamic_cast<const DbError *>(&error))
        return classifyUnhandledError(d->message(), d->databaseFile());
    if (const auto *a = dynamic_cast<const AppError *>(&error))
        return classifyUnhandledError(a->text(), QString());
    return classifyUnhandledError(QString::fromUtf8(error.what()), QString());
}

bool reportUnhandledError(const UnhandledErrorOutcome &outcome)
{
    prompt().errorBox(outcome.text, kTitleSystem);
    return outcome.terminate;
}

} // namespace jxc
