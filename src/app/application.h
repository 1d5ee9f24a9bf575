// The application object: catches every error that escapes an event handler
// and hands it to the program-wide error handler.
#pragma once

#include <QApplication>

namespace jxc {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an escaped error; ends the program when the database is unusable.
    static void handleEscapedError(const std::exception *error);
};

} // namespace jxc
