#include "app/application.h"
#include "core/db.h"
#include "core/errorhandler.h"
#include "core/schema.h"
#include "ui/qtprompter.h"

#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    jxc::Application app(argc, argv);
    jxc::QtPrompter prompter;
    jxc::setPrompter(&prompter);
    try {
        jxc::schema::ensureDefaultDatabases();
        jxc::db::connectDatabase(QStringLiteral("jxc.db"));
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("进销存管理系统"));
        window.setCentralWidget(new QLabel(QStringLiteral("进销存管理系统"), &window));
        window.resize(1024, 700);
        window.show();
        return app.exec();
    } catch (const std::exception &e) {
        jxc::Application::handleEscapedError(&e);
        return 1;
    }
}
