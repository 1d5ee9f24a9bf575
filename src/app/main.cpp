// The program's main block: one running copy, the splash, the main window
// (hidden), the account-set database, the login, then the message loop.
#include "admin/backupwinlogic.h"
#include "admin/help.h"
#include "admin/mryt.h"
#include "admin/wizard.h"
#include "ui/desktopopener.h"
#include "admin/skinmanager.h"
#include "app/application.h"
#include "app/shellhooks.h"
#include "app/loading.h"
#include "app/loginlogic.h"
#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellstyle.h"
#include "app/singleinstance.h"
#include "core/db/db.h"
#include "core/base/errorhandler.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/setfilecheck.h"
#include "ui/chinese.h"
#include "ui/qtprogress.h"
#include "ui/qtprompter.h"
#include "ui/waitcursor.h"

#include <QScreen>
#include <QTimer>
#include <climits>

int main(int argc, char **argv)
{
    jxc::Application app(argc, argv);
    jxc::installChineseTranslations(app);
    // A second copy on the same books ends at once and shows nothing.
    jxc::SingleInstanceLock instance(jxc::db::sharedFolder());
    if (!instance.tryLock())
        return 0;
    // What a restore that was killed left in the data folder (its private
    // copy of the chosen file) goes now; a restore still running in another
    // program keeps its own.
    jxc::removeRestoreLeftovers(jxc::db::dataFolder());

    jxc::QtPrompter prompter;
    jxc::setPrompter(&prompter);
    jxc::QtProgress progressDialogs;
    jxc::setProgress(&progressDialogs);
    jxc::applyShellStyle(app);
    try {
        jxc::initProductInfo();
        {
            jxc::TF_Loading splash;
            splash.exec();
        }
        jxc::shellHooks().changeSkin = [](const QString &name) { jxc::admin::SkinManager::instance().changeSkin(name); };
        jxc::shellHooks().setAdminSkin = [] { jxc::admin::SkinManager::instance().setAdminSkin(); };
        jxc::shellHooks().showTipOfDay = [](QWidget *parent) { jxc::admin::showTipOfDay(parent); };
        jxc::TF_MainForm mainForm;  // hidden until the login succeeds
        jxc::admin::helpHooks().productUrl = jxc::productInfo().gProductUrl;
        jxc::admin::helpHooks().openUrl = [](const QUrl &url) { return jxc::desktopOpener().open(url); };
        jxc::admin::backupWindowHooks().setBackupTimer = [&mainForm](int hours) {
            if (hours > 0)
                mainForm.backupTimer()->start(int(qMin<qint64>(qint64(hours) * 3600000, INT_MAX)));
            else
                mainForm.backupTimer()->stop();
        };
        jxc::admin::backupWindowHooks().requireLogin = [&mainForm] { mainForm.changeOperator(); };
        jxc::admin::wizardHooks().openWindow = [&mainForm](const QString &name, QWidget *) {
            mainForm.registry().open(name);
        };
        jxc::schema::ensureDefaultDatabases();
        // The built-in set is connected only when it passes the checks of an
        // opening; otherwise the login refuses it with its reason.
        {
            jxc::WaitCursor wait;
            jxc::LoginLogic::connectAccountSet(QString::fromLatin1(jxc::schema::kBuiltInSetDbName));
        }
        if (!mainForm.startUp()) {
            jxc::closeAccountSet();
            return 0;
        }
        if (QScreen *screen = mainForm.screen())
            mainForm.setGeometry(screen->availableGeometry());
        mainForm.showMaximized();
        const int code = app.exec();
        // Closed cleanly, the set's state is remembered as checked for the
        // next start.
        jxc::closeAccountSet();
        return code;
    } catch (const std::exception &e) {
        jxc::Application::handleEscapedError(&e);
        return 1;
    }
}
