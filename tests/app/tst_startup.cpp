// Start-up: one running copy per program folder, what a killed restore left
// cleared, and the splash with its three timed texts.
#include "testregistry.h"

#include "app/loading.h"
#include "app/productinfo.h"
#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

using namespace jxc;

class TestStartup : public QObject {
    Q_OBJECT

    // Starts a copy of the program in `folder` (offscreen); false, with the
    // test skipped, when the program is not built here.
    bool startCopyIn(const QString &folder, QProcess &program)
    {
        const QString bin = QStringLiteral(JXC_BIN_DIR) + QStringLiteral("/jxc");
        if (!QFileInfo(bin).isExecutable()) {
            QTest::qSkip("the program is not built in this build folder", __FILE__, __LINE__);
            return false;
        }
        const QString copy = folder + QStringLiteral("/jxc");
        if (!QFile::copy(bin, copy) || !QFile::setPermissions(copy, QFile::permissions(bin))) {
            QTest::qFail("the program could not be copied", __FILE__, __LINE__);
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(copy, QStringList());
        if (!program.waitForStarted(5000)) {
            QTest::qFail("the program did not start", __FILE__, __LINE__);
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void secondLockIsRefused()
    {
        QTemporaryDir folder;
        SingleInstanceLock first(folder.path());
        QVERIFY(first.tryLock());
        QVERIFY(QFileInfo::exists(folder.path() + "/hoqelvix.lock"));
        {
            SingleInstanceLock second(folder.path());
            QVERIFY(!second.tryLock());
        }
        // However long the first copy has run, its lock is not taken over.
        {
            QFile lockFile(folder.path() + "/hoqelvix.lock");
            QVERIFY(lockFile.open(QIODevice::ReadWrite));
            QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                         QFileDevice::FileModificationTime));
        }
        {
            SingleInstanceLock second(folder.path());
            QVERIFY(!second.tryLock());
        }
        // Another program folder is another program.
        QTemporaryDir other;
        SingleInstanceLock elsewhere(other.path());
        QVERIFY(elsewhere.tryLock());
    }

    // A copy that was killed leaves its lock file behind; when the next copy
    // is given the same process id (Windows hands ids out again soon, Wine
    // from the same few after a restart), nobody holds that lock.
    void lockLeftUnderThisCopysIdIsTaken()
    {
        QTemporaryDir folder;
        {
            QFile lockFile(folder.path() + "/hoqelvix.lock");
            QVERIFY(lockFile.open(QIODevice::WriteOnly));
            lockFile.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                           + QCoreApplication::applicationName().toUtf8() + '\n'
                           + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::bootUniqueId() + '\n');
        }
        SingleInstanceLock next(folder.path());
        QVERIFY(next.tryLock());
        // Taken, it is held against a second copy as any other.
        SingleInstanceLock second(folder.path());
        QVERIFY(!second.tryLock());
    }

    void lockIsFreeAfterTheFirstCopyEnds()
    {
        QTemporaryDir folder;
        {
            SingleInstanceLock first(folder.path());
            QVERIFY(first.tryLock());
        }
        SingleInstanceLock next(folder.path());
        QVERIFY(next.tryLock());
    }

    // The program itself, started while the lock of its folder is held,
    // ends at once with nothing shown.
    void secondProgramEndsSilently()
    {
        const QString bin = QStringLiteral(JXC_BIN_DIR) + QStringLiteral("/jxc");
        if (!QFileInfo(bin).isExecutable())
            QSKIP("the program is not built in this build folder");
        SingleInstanceLock held(QStringLiteral(JXC_BIN_DIR));
        if (!held.tryLock())
            QSKIP("a copy of the program is running from this build folder");
        QProcess second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(bin, QStringList());
        QVERIFY(second.waitForStarted(5000));
        const bool ended = second.waitForFinished(5000);
        if (!ended) {
            second.kill();
            second.waitForFinished(2000);
        }
        QVERIFY2(ended, "the second copy did not end");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

    // The program started in an empty program folder creates the master
    // database and the first account set before it asks for a login.
    void emptyProgramFolderGetsItsDatabases()
    {
        QTemporaryDir folder;
        QProcess program;
        if (!startCopyIn(folder.path(), program))
            return;
        const QString master = folder.path() + QStringLiteral("/data/codeinfo.db");
        const QString accountSet = folder.path() + QStringLiteral("/data/jxc.db");
        // The splash runs three seconds first; the login then waits for the operator.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(master) && QFileInfo::exists(accountSet), 30000);
        QVERIFY(program.state() == QProcess::Running);
        program.kill();
        program.waitForFinished(5000);
    }

    // A restore that was killed left its private copy in the data folder:
    // the next start clears it; the folder of a restore still running in
    // another process stays.
    void killedRestoreLeftoversAreClearedAtStart()
    {
        QTemporaryDir folder;
        const QString data = folder.path() + QStringLiteral("/data");
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        waitpid(child, nullptr, 0);
        const QString dead = data + QStringLiteral("/.restore-%1-aB3dE9").arg(child);
        const QString running = data + QStringLiteral("/.restore-%1-fG5hJ1").arg(QCoreApplication::applicationPid());
        for (const QString &leftover : {dead, running}) {
            QVERIFY(QDir().mkpath(leftover));
            QFile copy(leftover + QStringLiteral("/restore.db"));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(QByteArray(4096, 'x'));
        }
        QProcess program;
        if (!startCopyIn(folder.path(), program))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(dead), 30000);
        // By the time the login waits, the start-up is done with the folder.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(data + QStringLiteral("/codeinfo.db")), 30000);
        QVERIFY(QFileInfo::exists(running + QStringLiteral("/restore.db")));
        program.kill();
        program.waitForFinished(5000);
    }

    void splashStepsAndCloses()
    {
        initProductInfo();
        TF_Loading splash;
        QStringList texts;
        connect(&splash, &TF_Loading::messageChanged, this, [&](const QString &text) { texts.append(text); });
        QCOMPARE(splash.timer()->interval(), 1000);
        splash.timer()->setInterval(20);
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &splash, &QDialog::reject);
        guard.start(5000);
        QCOMPARE(splash.exec(), int(QDialog::Accepted));
        QCOMPARE(texts, QStringList({"正在装载系统......", "正在设置环境参数......", "系统即将启动......"}));
        QCOMPARE(splash.loadingStep(), 3);
        QCOMPARE(splash.windowTitle(), QString("澄翊Qelvix管理系统"));
        QCOMPARE(splash.size(), QSize(700, 323));
        QVERIFY(!splash.timer()->isActive());
    }
};

JXC_TEST_CLASS(TestStartup)
#include "tst_startup.moc"
