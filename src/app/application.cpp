/*
 * Every event delivery passes through notify(), where a thrown error is turned into an outcome and
 * reported, so it does not unwind through Qt's event loop.
 */
#include "app/application.h"

#include "core/base/errorhandler.h"

#include <QTimer>
#include <cstdlib>
#include <stdexcept>

namespace jxc {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        handleEscapedError(&e);
    } catch (...) {
        handleEscapedError(nullptr);
    }
    // Reached only after a caught error that did not end the program; the event then counts as
    // unhandled.
    return false;
}

void Application::handleEscapedError(const std::exception *error)
{
    const UnhandledErrorOutcome outcome = error ? classifyUnhandledError(*error)
                                                : classifyUnhandledError(QStringLiteral("unknown error"), QString());
    if (reportUnhandledError(outcome)) {
        // The database cannot be used: end at once, as the operator was told.
        std::exit(1);
    }
}

} // namespace jxc
