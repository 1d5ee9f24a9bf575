// The screen lock: only the logged-in operator's password closes it; Esc
// and requests to close the window are ignored; a wrong password is told
// over the lock window and leaves the box.
#include "testregistry.h"

#include "fixture.h"
#include "shelltest.h"

#include "app/xtsd.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "ui/qtprompter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace jxc;

class TestScreenLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ctx().reset(); }
    void cleanup() { ctx().reset(); }

    void onlyThePasswordUnlocks()
    {
        jxctest::TempAccountSet set;
        ScriptedPrompter prompter;
        shelltest::addOperator("100002", "张三", "100001", "lock.me-1");
        shelltest::addOperator("100003", "李四", "100001", "other");
        ctx().gAdminName = "张三";

        TF_Xtsd lock;
        lock.show();
        QVERIFY(lock.isVisible());
        QCOMPARE(lock.findChild<QLabel *>("lAdmin")->text(), QString("张三"));
        auto *tpwd = lock.findChild<QLineEdit *>("tpwd");
        QCOMPARE(tpwd->echoMode(), QLineEdit::Password);

        QTest::keyClick(&lock, Qt::Key_Escape);
        QVERIFY(lock.isVisible());
        QVERIFY(!lock.close());
        QVERIFY(lock.isVisible());

        // Another operator's password, or an empty field, does not unlock.
        for (const QString &typed : {QString("other"), QString(), QString("lock.me-")}) {
            tpwd->setText(typed);
            lock.findChild<QPushButton *>("btnOK")->click();
            QVERIFY(lock.isVisible());
            QCOMPARE(prompter.lastText(), QString("用户密码错误，请重新输入！"));
            QVERIFY(tpwd->text().isEmpty());
        }
        QCOMPARE(prompter.records().size(), 3);

        tpwd->setText("lock.me-1");
        QTest::keyClick(tpwd, Qt::Key_F5);
        QVERIFY(!lock.isVisible());
        QCOMPARE(lock.result(), int(QDialog::Accepted));
        QCOMPARE(prompter.records().size(), 3);

        // Shown again: the field starts empty and Esc still does nothing.
        lock.show();
        QVERIFY(tpwd->text().isEmpty());
        QTest::keyClick(&lock, Qt::Key_Escape);
        QVERIFY(lock.isVisible());
    }

    // A wrong password, as the program shows it: the message box opens over
    // the lock window (the modal one in front, also while another window is
    // the active one), and the wrong password has left the box by then.
    void wrongPasswordMessageOverTheLock()
    {
        jxctest::TempAccountSet set;
        QtPrompter boxes;
        Prompter *previous = setPrompter(&boxes);
        shelltest::addOperator("100002", "张三", "100001", "lock.me-1");
        ctx().gAdminName = "张三";
        QWidget main;
        main.setObjectName("main");
        main.resize(800, 600);
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        TF_Xtsd lock(&main);
        lock.open();
        auto *tpwd = lock.findChild<QLineEdit *>("tpwd");
        tpwd->setText("wrong");
        QWidget *over = nullptr;
        QString left = "not shown";
        QString said;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            over = box->parentWidget();
            left = tpwd->text();
            said = box->text();
            box->accept();
        });
        lock.findChild<QPushButton *>("btnOK")->click();
        setPrompter(previous);
        QCOMPARE(said, QString("用户密码错误，请重新输入！"));
        QCOMPARE(over, static_cast<QWidget *>(&lock));
        QCOMPARE(left, QString());
        QVERIFY(lock.isVisible());
        QVERIFY(tpwd->hasFocus() || lock.focusWidget() == tpwd);
    }

    void operatorWithoutPassword()
    {
        jxctest::TempAccountSet set;
        ScriptedPrompter prompter;
        ctx().gAdminName = "admin";
        TF_Xtsd lock;
        lock.show();
        lock.findChild<QLineEdit *>("tpwd")->setText("x");
        lock.findChild<QPushButton *>("btnOK")->click();
        QVERIFY(lock.isVisible());
        lock.findChild<QLineEdit *>("tpwd")->clear();
        lock.findChild<QPushButton *>("btnOK")->click();
        QVERIFY(!lock.isVisible());
    }
};

JXC_TEST_CLASS(TestScreenLock)
#include "tst_screenlock.moc"
