// Login benchmark: the morning login on a set of about 10^6 ledger rows, from
// the start of the program's connection to the set (as main() makes it) to
// the main window shown after the login dialog was answered, offscreen.
//
//   full check   no remembered state: the set's pages are read (quick_check
//                through the memory map) before it is used
//   clean reopen the program closed the set cleanly itself and finds it
//                unchanged: its schema and header are checked, its pages
//                are not read
//
// Each cold and warm: cold drops the set's pages from the page cache first
// (posix_fadvise DONTNEED after fdatasync; the machine may keep some), warm
// runs right after a run. Beside them the floor measured in the same run:
// a bare quick_check through a memory map on a connection of its own (what
// the sqlite3 shell does). Targets: clean reopen under 1 s warm and 2 s cold.
//
//   jxc_bench_login [rows] [--folder <folder>]
#include "benchkit.h"
#include "pagecache.h"
#include "stockbench.h"

#include "app/login.h"
#include "app/loginlogic.h"
#include "app/mainform.h"
#include "app/productinfo.h"
#include "core/sets/setfilecheck.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <sqlite3.h>

using namespace jxc;
using benchkit::median;
using benchkit::dropFromCache;
using benchkit::bareCheck;
using benchkit::ms;

namespace {

// The program's way in: the set connected as main() does, then the main
// window with its login dialog answered, shown. Returns ms.
double loginToMainWindow()
{
    QElapsedTimer t;
    t.start();
    LoginLogic::connectAccountSet(QString::fromLatin1(schema::kBuiltInSetDbName));
    {
        TF_MainForm form;
        form.setTerminate([] {});
        QTimer::singleShot(0, &form, [&form] {
            TF_Login *dialog = form.loginDialog();
            dialog->findChild<QComboBox *>(QStringLiteral("comAdmin"))->setCurrentText(QStringLiteral("admin"));
            dialog->findChild<QLineEdit *>(QStringLiteral("tpwd"))->setText(QString());
            dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        });
        if (!form.startUp())
            qFatal("the login did not go through");
        form.afterLoginTimer()->stop();
        form.show();
        QCoreApplication::processEvents();
        const double elapsed = ms(t);
        closeAccountSet();
        return elapsed;
    }
}

void forgetStates()
{
    QSqlDatabase master = db::openConnection(QStringLiteral("bench_master"), db::masterDatabasePath(), false);
    if (db::tableExists(master, QStringLiteral("jxc_ztcheck")))
        db::execSql(master, QStringLiteral("delete from jxc_ztcheck"));
    master = QSqlDatabase();
    db::closeConnection(QStringLiteral("bench_master"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qint64 rows = args.size() > 1 && args.at(1).toLongLong() > 0 ? args.at(1).toLongLong() : 1000000;
    stockbench::BenchFolder folder(args);
    initProductInfo();
    stockbench::openGenerated(folder.path(), rows);
    db::closeDatabase();
    schema::ensureDefaultDatabases();
    const QString set = db::dataFolder() + QLatin1Char('/') + QString::fromLatin1(schema::kBuiltInSetDbName);
    std::printf("login on %s (%.0f MB)\n", qPrintable(set), QFileInfo(set).size() / 1048576.0);

    constexpr int kRuns = 3;
    QList<double> fullCold, fullWarm, reopenCold, reopenWarm, floorCold, floorWarm;
    // The first login of the set upgrades and logs: not timed.
    forgetStates();
    loginToMainWindow();
    for (int i = 0; i < kRuns; ++i) {
        dropFromCache(set);
        floorCold << bareCheck(set);
        floorWarm << bareCheck(set);

        forgetStates();
        dropFromCache(set);
        fullCold << loginToMainWindow();
        forgetStates();
        fullWarm << loginToMainWindow();

        // The runs above closed the set cleanly: its state is remembered.
        dropFromCache(set);
        reopenCold << loginToMainWindow();
        reopenWarm << loginToMainWindow();
    }
    std::printf("%-34s %10s %10s\n", "ms (median of 3)", "cold", "warm");
    std::printf("%-34s %10.1f %10.1f\n", "floor: bare quick_check, mmap", median(floorCold), median(floorWarm));
    std::printf("%-34s %10.1f %10.1f\n", "login, full check", median(fullCold), median(fullWarm));
    std::printf("%-34s %10.1f %10.1f\n", "login, clean reopen", median(reopenCold), median(reopenWarm));
    const bool met = median(reopenCold) < 2000 && median(reopenWarm) < 1000;
    std::printf("target clean reopen < 2000 cold, < 1000 warm: %s\n", met ? "met" : "NOT met");
    return 0;
}
