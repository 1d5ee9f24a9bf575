// The operator's own password change: the checks in their order and the
// password that logs in afterwards.
#include "testregistry.h"

#include "fixture.h"
#include "otherdesk.h"

#include "admin/passworddialog.h"
#include "admin/passworddialoglogic.h"
#include "core/base/context.h"
#include "core/base/password.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "ui/qtprogress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace jxc;
using namespace jxc::admin;

class TestAdminPassword : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>(false);
        m_prompter = std::make_unique<ScriptedPrompter>();
        db::execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje) values ('100002','张三','100001',?,0)",
                    {hashPassword("old.1")});
        ctx().gAdminName = "张三";
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    void change_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logsIn");  // the password that works afterwards
        QTest::newRow("changed") << "old.1" << "new-2" << " new-2 " << "密码修改成功！" << "new-2";
        QTest::newRow("new passwords differ") << "old.1" << "new-2" << "new-3" << "两次密码输入不一致，不能修改密码！"
                                              << "old.1";
        QTest::newRow("wrong current password") << "old.2" << "new-2" << "new-2" << "当前密码错误，不能修改密码！"
                                                << "old.1";
        // The new passwords are compared first.
        QTest::newRow("both wrong") << "old.2" << "a" << "b" << "两次密码输入不一致，不能修改密码！" << "old.1";
        QTest::newRow("emptied") << "old.1" << "" << "" << "密码修改成功！" << "";
    }
    void change()
    {
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, logsIn);
        PwdModiLogic logic;
        QCOMPARE(logic.changePassword(current, fresh, again), message == QString("密码修改成功！"));
        QCOMPARE(m_prompter->texts(), QStringList{message});
        QVERIFY(checkOperatorPassword("张三", logsIn).has_value());
        if (logsIn != QString("old.1"))
            QVERIFY(!checkOperatorPassword("张三", "old.1"));
        // Only this operator's row changed.
        QVERIFY(checkOperatorPassword("admin", "").has_value());
    }

    // Another desk holds the write lock (a long import): the change waits
    // with the note and is made when the lock is freed; stopped, it says why
    // in Chinese and the old password stays.
    void changeWaitsForAnotherDesk_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("waited for") << false;
        QTest::newRow("stopped") << true;
    }
    void changeWaitsForAnotherDesk()
    {
        QFETCH(bool, stop);
        jxctest::OtherDesk desk(m_set->dbPath());
        QVERIFY(desk.holdsTheLock());
        jxctest::ReleasingProgress waiting(desk, stop ? -1 : 3);
        if (stop)
            waiting.cancelAt(2, kWaitingForWriteText);
        QElapsedTimer clock;
        clock.start();
        PwdModiLogic logic;
        QCOMPARE(logic.changePassword("old.1", "new-2", "new-2"), !stop);
        QVERIFY2(clock.elapsed() < 9000, "waited for the busy timeout, not for the other desk");
        desk.release();
        QCOMPARE(waiting.records().size(), 1);
        QCOMPARE(waiting.records().first().label, kWaitingForWriteText);
        QCOMPARE(m_prompter->texts(), QStringList{stop ? kDatabaseBusyText : QString("密码修改成功！")});
        QVERIFY(checkOperatorPassword("张三", stop ? "old.1" : "new-2").has_value());
    }

    // On screen the wait is the progress dialog: it shows the note while the
    // other desk writes, and its 取消 stops the change with the reason.
    void theNoteShowsAndItsCancelStops()
    {
        jxctest::OtherDesk desk(m_set->dbPath());
        QVERIFY(desk.holdsTheLock());
        QtProgress dialogs;
        Progress *previous = setProgress(&dialogs);
        QString seen;
        QTimer::singleShot(1800, [&seen] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QProgressDialog *>(w);
                if (d && d->isVisible()) {
                    seen = d->labelText();
                    d->cancel();
                }
            }
        });
        // A note that never shows could never be cancelled: the other desk
        // then ends by itself, so the test fails instead of waiting on.
        std::atomic<bool> done{false};
        std::thread ending([&] {
            for (int i = 0; i < 80 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!done)
                desk.release();
        });
        PwdModiLogic logic;
        const bool changed = logic.changePassword("old.1", "new-2", "new-2");
        done = true;
        ending.join();
        setProgress(previous);
        // The note's label, and under it the seconds waited.
        QCOMPARE(seen.section(QLatin1Char('\n'), 0, 0), kWaitingForWriteText);
        QVERIFY2(QRegularExpression(QStringLiteral("^已等待 \\d+ 秒")).match(seen.section(QLatin1Char('\n'), 1)).hasMatch(),
                 qPrintable(seen));
        QVERIFY(!changed);
        QCOMPARE(m_prompter->texts(), QStringList{kDatabaseBusyText});
        QVERIFY(checkOperatorPassword("张三", "old.1").has_value());
    }

    void windowClearsItsFieldsEachTime()
    {
        TF_PwdModi w;
        w.show();
        QCOMPARE(w.findChild<QLabel *>("lAdmin")->text(), QString("张三"));
        auto *old = w.findChild<QLineEdit *>("edtOldPwd");
        auto *fresh = w.findChild<QLineEdit *>("edtNewPwd");
        auto *again = w.findChild<QLineEdit *>("edtNewPwd2");
        old->setText("old.1");
        // The new-password fields drop the characters of the key filter.
        QTest::keyClicks(fresh, "n(e'w");
        QCOMPARE(fresh->text(), QString("new"));
        again->setText("new");
        w.btnOKClick();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(checkOperatorPassword("张三", "new").has_value());

        w.show();
        QVERIFY(old->text().isEmpty() && fresh->text().isEmpty() && again->text().isEmpty());
    }
};

JXC_TEST_CLASS(TestAdminPassword)
#include "tst_adminpassword.moc"
