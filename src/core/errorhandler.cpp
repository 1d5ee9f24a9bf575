#include "core/errorhandler.h"

#include "core/db.h"
#include "core/prompt.h"

#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>

#include <sqlite3.h>

namespace jxc {

bool isAccountSetFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString name = QFileInfo(path).fileName().toLower();
    // The first set is jxc.db, further sets jxc_<code>.db (older names kept .mdb).
    return name.startsWith(QStringLiteral("jxc")) && (name.endsWith(QStringLiteral(".db")) || name.endsWith(QStringLiteral(".mdb")));
}

bool saysDamaged(const QString &driverText)
{
    // SQLite's own words for SQLITE_CORRUPT and SQLITE_NOTADB, and the one
    // it gives for a damaged schema.
    const QString t = driverText.toLower();
    return t.contains(QLatin1String(sqlite3_errstr(SQLITE_CORRUPT)))
        || t.contains(QLatin1String(sqlite3_errstr(SQLITE_NOTADB)))
        || t.contains(QLatin1String("malformed database schema"));
}

QString damagedBooksText(const QString &file)
{
    return QStringLiteral("帐套数据库文件已损坏，本次操作没有完成！\r\n\r\n%1\r\n\r\n%2")
        .arg(kDamagedBooksAdvice, QDir::toNativeSeparators(file));
}

namespace {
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
    if (const auto *lost = dynamic_cast<const ServerConnectionLost *>(&error)) {
        UnhandledErrorOutcome out;
        out.text = lost->message();
        out.connectionLost = true;
        return out;
    }
    if (const auto *d = dynamic_cast<const DbError *>(&error)) {
        if (isAccountSetFile(d->databaseFile()) && saysDamaged(d->driverText()))
            return {true, kDbFormatMessage + QStringLiteral("\r\n\r\n") + kDamagedBooksAdvice, false};
        return classifyUnhandledError(d->message(), d->databaseFile());
    }
    if (const auto *a = dynamic_cast<const AppError *>(&error))
        return classifyUnhandledError(a->text(), QString());
    return classifyUnhandledError(QString::fromUtf8(error.what()), QString());
}

bool reportUnhandledError(const UnhandledErrorOutcome &outcome)
{
    // While the operator reads that the connection was lost, what the
    // message box lets in (a grid's next rows, a timer) meets the same
    // loss: it is told once.
    static bool tellingLost = false;
    if (outcome.connectionLost) {
        if (tellingLost)
            return false;
        tellingLost = true;
    }
    const auto told = qScopeGuard([&outcome] {
        if (outcome.connectionLost)
            tellingLost = false;
    });
    prompt().errorBox(outcome.text, kTitleSystem);
    return outcome.terminate;
}

} // namespace jxc
