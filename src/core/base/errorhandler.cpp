/*
 * Turns an uncaught error into an outcome, then shows it and tells the caller whether to end the
 * program. The exception overload sorts by type and passes what it does not settle itself to the
 * text overload. Only errors tied to an account-set file ask for termination.
 */
#include "core/base/errorhandler.h"

#include "core/base/prompt.h"
#include "core/db/db.h"

#include <QScopeGuard>

namespace jxc {

UnhandledErrorOutcome classifyUnhandledError(const QString &message, const QString &databaseFile)
{
    UnhandledErrorOutcome out;
    const QString lowered = message.toLower();
    // Both conditions must hold: the same message about another file is shown and the program goes
    // on.
    if (isAccountSetFile(databaseFile) && saysUnusableDatabase(lowered)) {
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
        // Tested on the driver's text before delegating, because the text overload never adds the
        // advice.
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
    // Clears the flag once the box closes, even through an exception. A different error reported
    // meanwhile leaves it set.
    const auto told = qScopeGuard([&outcome] {
        if (outcome.connectionLost)
            tellingLost = false;
    });
    prompt().errorBox(outcome.text, kTitleSystem);
    return outcome.terminate;
}

} // namespace jxc
