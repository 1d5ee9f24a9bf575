// The main window: captions and panels, the rights test of every kind of
// button, the module-window registry with its hand-over, the after-login and
// backup timers, the keys, the change of operator and the exit path.
#include "testregistry.h"

#include "fixture.h"
#include "serverlistkit.h"
#include "shelltest.h"

#include "app/login.h"
#include "app/mainform.h"
#include "app/navigation.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "app/xtsd.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/sets/serversets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace jxc;

namespace {

// Answers the login dialog of `form` as soon as it shows.
void answerLogin(TF_MainForm &form, const QString &name, const QString &password, bool cancel = false)
{
    // A zero timer fires once an event loop runs, so this must be called before the blocking
    // startUp() or click that brings the dialog up. The dialog is looked up inside the callback,
    // not when the timer is set. The strings are captured by value because this function has
    // returned by then, and with the form as context the callback is dropped if the form is
    // destroyed first.
    QTimer::singleShot(0, &form, [&form, name, password, cancel] {
        TF_Login *dialog = form.loginDialog();
        // The cancel path leaves the fields alone, so callers pass empty strings for the name and
        // password.
        if (cancel) {
            dialog->findChild<QPushButton *>("btnCancel")->click();
            return;
        }
        dialog->findChild<QComboBox *>("comAdmin")->setCurrentText(name);
        dialog->findChild<QLineEdit *>("tpwd")->setText(password);
        dialog->findChild<QPushButton *>("btnOK")->click();
    });
}

// The name must belong to a QLabel in the form, since the result is used without a check. The help
// pane is a QPushButton and is therefore looked up directly in the tests that need it.
QString paneText(TF_MainForm &form, const char *name) { return form.findChild<QLabel *>(name)->text(); }

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every row
// starts with a new account set, prompter and main form. What a row changes in the rights, the
// registry or the settings does not reach the next one.
class TestMainForm : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Filled only when the tests run on a server; otherwise it stays null, and resetting it in
    // cleanup() does nothing.
    std::unique_ptr<jxctest::ListedServerSet> m_listed;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<TF_MainForm> m_form;
    // Names of the fake windows in the order they were opened, one entry per opening. Several
    // tests compare the whole list, so an extra window fails them as surely as a missing one.
    QStringList m_opened;

    // Gives null for an unknown name. captions() and everyButtonIsThere() check for that and
    // report the name; the other tests use the result directly.
    QAbstractButton *button(const QString &name) { return m_form->findChild<QAbstractButton *>(name); }

    // Every module window as a fake that records its name.
    void fakeAllWindows()
    {
        // Adding a name that is already registered replaces its factory, so no real module window
        // is built after this. It works on the current form's registry and has to be called again
        // for each new form.
        for (const QString &name : m_form->registry().names())
            m_form->registry().add(name, [this, name] {
                // Two steps are nested here: the outer function builds the window, the inner one
                // runs each time the window is opened. Both copy the name, because the loop
                // variable is gone when they run.
                return new shelltest::FakeWindow([this, name] { m_opened.append(name); });
            });
    }

    // The answer is queued first because startUp() does not return until the login dialog has been
    // dealt with. The default empty password suits admin and 测试员; 张三 needs her own.
    void loginAs(const QString &name, const QString &password = QString())
    {
        answerLogin(*m_form, name, password);
        QVERIFY(m_form->startUp());
        // Left running, the timer would fire 200 ms after the login and could open the tip and
        // reminder windows in the middle of a test, adding entries to m_opened or taking the
        // focus.
        m_form->afterLoginTimer()->stop();
    }

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        // The login context and the shell hooks are global and outlive a form, so they are put
        // back to their defaults before the new form is built.
        ctx().reset();
        shellHooks() = ShellHooks();
        m_opened.clear();
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        // The server list has to name the temporary set's own database, so the set must exist
        // before this line.
        if (jxctest::onServer())
            m_listed = std::make_unique<jxctest::ListedServerSet>(m_set->serverDatabase());
        // The prompter is never handed to the form: constructing it is enough for it to receive
        // the messages. It is therefore in place before the form exists.
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_form = std::make_unique<TF_MainForm>();
        // Does nothing until a test sets its own function, so an exit reached in a test does not
        // end the test run. The exit tests replace it with one that sets a flag.
        m_form->setTerminate([] {});
        // Tests start with a role that grants nothing; those that need a right call setRole()
        // again after the login.
        shelltest::setRole({});
        // The last argument is the password: loginAs() signs in 测试员 with an empty one and 张三 with
        // zs-1.5.
        shelltest::addOperator("100002", "测试员", "100002", QString());
        shelltest::addOperator("100003", "张三", "100001", "zs-1.5");
    }
    // Takes things down in the reverse order of init(): the form goes while its prompter and
    // database are still there. The hooks are cleared as well, since a test may have installed one
    // that refers to its own local variables.
    void cleanup()
    {
        m_form.reset();
        m_prompter.reset();
        m_listed.reset();
        m_set.reset();
        shellHooks() = ShellHooks();
        ctx().reset();
    }

    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("purchase") << "btn_Menu1_Btn1" << "采购入库";
        QTest::newRow("inbound stock tile") << "img_Menu1_Cangku" << "当前库存查询";
        QTest::newRow("loss/overflow") << "btn_Menu3_Btn3" << "商品报损/报溢";
        QTest::newRow("payment records") << "btn_Menu4_Btn8" << "微信支付宝业务查询";
        QTest::newRow("receivables list") << "btn_Menu8_Btn3" << "应收款管理";
        QTest::newRow("parameters") << "btn_Menu6_Btn5" << "系统设置";
        QTest::newRow("clean-up") << "btn_Menu6_BtnB" << "软件数据清理(系统初始化)";
        QTest::newRow("opening balances") << "btn_Menu6_Right4" << "库存商品期初建帐";
        QTest::newRow("processing") << "btn_Menu7_Btn5" << "产品加工";
        QTest::newRow("backup shortcut") << "btn_Menu1_Right8" << "备份/恢复数据库";
        QTest::newRow("module: inbound") << "menu1_btn" << "入库管理";
        QTest::newRow("module: partner accounts") << "menu5_btn" << "往来帐款";
        QTest::newRow("module: other") << "menu6_btn" << "其它操作";
        QTest::newRow("module: production") << "menu7_btn" << "生产加工";
    }
    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QAbstractButton *b = button(name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text(), caption);
    }

    // Walks the navigation table, not the form, so an entry added to the table without a widget or
    // a registered window fails here with its name. Entries with an empty window name skip the
    // registry check.
    void everyButtonIsThere()
    {
        for (const NavButton &b : navButtons()) {
            QVERIFY2(button(b.objectName), qPrintable(b.objectName));
            if (!b.window.isEmpty())
                QVERIFY2(m_form->registry().contains(b.window), qPrintable(b.window));
        }
        QCOMPARE(navModules().size(), 7);
    }

    void modulesSwitchPanelsAndShortcuts_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<QStringList>("shortcuts");
        // The shortcut buttons carry the Menu1 prefix whichever module is shown, so r + "9" is
        // btn_Menu1_Right9 even in the production row. Each list is complete: a shortcut not in it
        // must be hidden.
        const QString r = "btn_Menu1_Right";
        QTest::newRow("inbound") << 1 << QStringList{r + "1", r + "2", r + "4", r + "5", r + "6"};
        QTest::newRow("outbound") << 2 << QStringList{r + "1", r + "3", r + "4", r + "5", r + "6"};
        QTest::newRow("other operations") << 6 << QStringList{r + "6", r + "7", r + "8", r + "A"};
        QTest::newRow("production") << 7 << QStringList{r + "1", r + "2", r + "4", r + "5", r + "6", r + "9"};
    }
    void modulesSwitchPanelsAndShortcuts()
    {
        QFETCH(int, module);
        QFETCH(QStringList, shortcuts);
        // The inbound row clicks the module that is already current, so it also checks that a
        // repeated click keeps the panel.
        QCOMPARE(m_form->currentModule(), 1);  // the inbound panel at start
        button(QStringLiteral("menu%1_btn").arg(module))->click();
        QCOMPARE(m_form->currentModule(), module);
        auto *panels = m_form->findChild<QStackedWidget *>("RzPanel_Center");
        QCOMPARE(panels->currentWidget()->objectName(), QStringLiteral("RzPanel_Menu%1").arg(module));
        QVERIFY(button(QStringLiteral("menu%1_btn").arg(module))->isChecked());
        // The form is never shown in this test, so isVisible() would be false for all its
        // children. isHidden() tells whether the button itself was hidden, and that is what the
        // module switch changes.
        for (const NavButton &b : shortcutButtons())
            QCOMPARE(!button(b.objectName)->isHidden(), shortcuts.contains(b.objectName));
    }

    // Only the switched-on value gives the payment layout; an empty parameter counts as off.
    void statisticsLayoutFollowsPaymentSwitch_data()
    {
        QTest::addColumn<QString>("wxzf");
        QTest::addColumn<bool>("paymentLayout");
        QTest::newRow("off") << "False" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("on") << "True" << true;
    }
    void statisticsLayoutFollowsPaymentSwitch()
    {
        QFETCH(QString, wxzf);
        QFETCH(bool, paymentLayout);
        // The form already exists when the parameter is set, so the layout has to follow the value
        // found when the statistics module is opened, not one read at construction.
        ctx().setParam("cs_wxzf", wxzf);
        button("menu4_btn")->click();
        QCOMPARE(!button("btn_Menu4_Btn8")->isHidden(), paymentLayout);
        QCOMPARE(!button("btn_Menu4_Btn1_1")->isHidden(), paymentLayout);
        QCOMPARE(!button("btn_Menu4_Btn1")->isHidden(), !paymentLayout);
        QCOMPARE(!button("btn_Menu4_Btn5")->isHidden(), !paymentLayout);
        // Belongs to both layouts, so the switch must not touch it.
        QVERIFY(!button("btn_Menu4_Btn3")->isHidden());
    }

    // A rights string holds one digit per item, counted from 1: in cggl=000000000001 only the
    // twelfth is granted. Items past the end count as refused, so tjgl=11111111 lacks position 9.
    // A semicolon separates the groups.
    void rightsOfTheButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("outcome");  // the window opened, or the refusal shown
        QTest::newRow("purchase with cggl 12 only") << "btn_Menu1_Btn1" << "cggl=000000000001" << "TF_Cgjh";
        QTest::newRow("purchase refused") << "btn_Menu1_Btn1" << "cggl=00000000000000000"
                                          << "您没有权限进行采购入库！";
        QTest::newRow("purchase return with 4") << "btn_Menu1_Btn2" << "cggl=0001" << "TF_Cgth";
        // This tile needs two rights at once, cggl 11 and kcgl 3. The two rows after this one each
        // leave out one of them, and both end in the same refusal.
        QTest::newRow("inbound stock tile with both") << "img_Menu1_Cangku" << "cggl=00000000001;kcgl=001"
                                                      << "TF_Kccx";
        // Ten ones stop just short of position 11, so the tile is refused although all the earlier
        // items are granted.
        QTest::newRow("inbound stock tile without cggl 11") << "img_Menu1_Cangku" << "cggl=1111111111;kcgl=111"
                                                            << "您没有权限进行商品库存查询！";
        QTest::newRow("inbound stock tile without kcgl 3") << "img_Menu1_Cangku" << "cggl=00000000001;kcgl=110"
                                                           << "您没有权限进行商品库存查询！";
        // Either xsgl 12 or xsgl 2 is enough for a sale. The refused row grants positions 3 to 11
        // and 13 to 17, which shows that no other item up to 17 stands in for those two.
        QTest::newRow("sale with xsgl 12 only") << "btn_Menu2_Btn1" << "xsgl=000000000001" << "TF_Spxs";
        QTest::newRow("sale with xsgl 2 only") << "btn_Menu2_Btn1" << "xsgl=01" << "TF_Spxs";
        QTest::newRow("sale refused") << "btn_Menu2_Btn1" << "xsgl=00111111111011111" << "您没有权限进行商品销售！";
        QTest::newRow("outbound stock tile") << "img_Menu2_Cangku" << "xsgl=00000000001;kcgl=001" << "TF_Kccx";
        QTest::newRow("statistics stock tile without kcgl 3") << "img_Menu4_Cangku" << "tjgl=0000001"
                                                              << "您没有权限进行商品库存查询！";
        QTest::newRow("accounts stock tile without wlzk 11") << "img_Menu8_Cangku" << "wlzk=1111111111;kcgl=111"
                                                             << "您没有权限进行商品库存查询！";
        QTest::newRow("stock panel tile needs kcgl 3 only") << "img_Menu3_Cangku" << "kcgl=001" << "TF_Kccx";
        QTest::newRow("production stock tile") << "btn_Menu7_Btn6" << "kcgl=001" << "TF_Kccx";
        QTest::newRow("transfer from the production panel") << "btn_Menu7_Btn3" << "kcgl=000000001" << "TF_Kcdb";
        QTest::newRow("stock count") << "btn_Menu3_Btn4" << "kcgl=0000000001" << "TF_Kcpd";
        QTest::newRow("payment records: eight items are not enough") << "btn_Menu4_Btn8" << "tjgl=11111111"
                                                                     << "您没有权限进行微信支付宝查询！";
        QTest::newRow("payment records with position 9") << "btn_Menu4_Btn8" << "tjgl=000000001" << "TF_Wxcx";
        QTest::newRow("collections") << "btn_Menu8_Btn2" << "wlzk=01" << "TF_Ysksk";
        QTest::newRow("parameters") << "btn_Menu6_Btn5" << "qtcz=00001" << "TF_Xtcs";
        QTest::newRow("parameters refused") << "btn_Menu6_Btn5" << "qtcz=11110" << "您没有权限进行系统设置！";
        QTest::newRow("opening balances") << "btn_Menu6_Right4" << "qtcz=000000000001" << "TF_Qcjz";
        QTest::newRow("plan query") << "btn_Menu7_Btn2" << "rcgl=0001" << "TF_PlanCx";
        QTest::newRow("warehouses shortcut") << "btn_Menu1_Right4" << "qtcz=000000000000001" << "TF_Ckgl";
        QTest::newRow("backup shortcut refused") << "btn_Menu1_Right8" << "qtcz=1111111110"
                                                 << "您没有权限进行备份/恢复数据库！";
        QTest::newRow("settlement shortcut") << "btn_Menu1_RightA" << "qtcz=00000000000000001" << "TF_Nzjs";
        QTest::newRow("skins need no right") << "btn_Menu1_Right6" << "" << "TF_Skin";
        QTest::newRow("notes need no right") << "btn_Bqjl" << "" << "TF_Bqjl";
    }
    void rightsOfTheButtons()
    {
        QFETCH(QString, name);
        QFETCH(QString, rights);
        QFETCH(QString, outcome);
        // An operator other than admin is used, with the role set only after the login. The
        // prompter is then cleared so that its records hold nothing but what the click produces.
        loginAs("测试员");
        fakeAllWindows();
        shelltest::setRole(shelltest::parseRights(rights));
        m_prompter->clear();

        button(name)->click();
        // The outcome column serves both cases: a value starting with TF_ is the window expected
        // to open, any other is the exact refusal text. A success must show no message and a
        // refusal must open no window.
        if (outcome.startsWith("TF_")) {
            QCOMPARE(m_opened, QStringList{outcome});
            QVERIFY(m_prompter->records().isEmpty());
        } else {
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(m_prompter->texts(), QStringList{outcome});
            QCOMPARE(m_prompter->records().first().title, QString("系统提示"));
        }
        // The right is read at every test: taking it away refuses the next.
        if (outcome.startsWith("TF_") && !navButton(name)->tests.isEmpty()) {
            // The role is emptied without a new login. The second click must leave m_opened at one
            // entry and add one refusal. Buttons without tests are left out, as they would simply
            // open again.
            shelltest::setRole({});
            button(name)->click();
            QCOMPARE(m_opened.size(), 1);
            QCOMPARE(m_prompter->records().size(), 1);
        }
    }

    // Two buttons on different panels lead to the same window. Two openings with one creation show
    // that the registry keeps the window and shows it again instead of calling the factory a
    // second time.
    void windowCreatedOnceAndKept()
    {
        loginAs("admin");
        int created = 0;
        m_form->registry().add("TF_Kcdb", [&] {
            ++created;
            return new shelltest::FakeWindow([this] { m_opened.append("TF_Kcdb"); });
        });
        button("btn_Menu3_Btn1")->click();
        button("btn_Menu7_Btn3")->click();
        QCOMPARE(m_opened, QStringList({"TF_Kcdb", "TF_Kcdb"}));
        QCOMPARE(created, 1);
        QVERIFY(m_form->registry().existingWindow("TF_Kcdb"));
    }

    // An empty factory keeps the name registered but makes the window unavailable. With the right
    // granted the operator gets the notice; without it only the refusal, so the rights test comes
    // before the availability test.
    void functionNotYetAvailable()
    {
        loginAs("测试员");
        // Every tile's window is built by now: take one away to see the notice.
        m_form->registry().add("TF_Jxchz", {});
        QVERIFY(!m_form->registry().isAvailable("TF_Jxchz"));
        shelltest::setRole({{"tjgl", "01000000"}});
        button("btn_Menu4_Btn2")->click();
        QCOMPARE(m_prompter->texts(), QStringList{kNotAvailableText});
        // Refused first, then nothing else.
        m_prompter->clear();
        shelltest::setRole({});
        button("btn_Menu4_Btn2")->click();
        QCOMPARE(m_prompter->texts(), QStringList{"您没有权限进行进销存汇总表！"});
    }

    // The document window leaves a number in gZdthDjh when its document is to be returned whole.
    // The main form then opens the matching return window, which reads the number; with an empty
    // number nothing follows.
    void wholeDocumentReturnHandOver_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("documentWindow");
        QTest::addColumn<QString>("returnWindow");
        QTest::addColumn<QString>("number");
        QTest::newRow("sale returned whole") << "btn_Menu2_Btn1" << "TF_Spxs" << "TF_Xsth" << "XS24061010001";
        QTest::newRow("sale closed plainly") << "btn_Menu2_Btn1" << "TF_Spxs" << "TF_Xsth" << "";
        QTest::newRow("purchase returned whole") << "btn_Menu1_Btn1" << "TF_Cgjh" << "TF_Cgth" << "CJ24061010002";
    }
    void wholeDocumentReturnHandOver()
    {
        QFETCH(QString, name);
        QFETCH(QString, documentWindow);
        QFETCH(QString, returnWindow);
        QFETCH(QString, number);
        loginAs("admin");
        // A leftover number must be cleared before the document window opens. Otherwise a plain
        // close would look like a whole return and open the return window.
        ctx().gZdthDjh = "stale";
        QString firstShowSeen;
        QString numberSeen;
        m_form->registry().add(documentWindow, [&] {
            return new shelltest::FakeWindow([&] {
                m_opened.append(documentWindow);
                // The main form sets this mark to "0" before the window opens. The fake notes the
                // value and then clears it.
                firstShowSeen = ctx().gDocFirstShow;
                QVERIFY(ctx().gZdthDjh.isEmpty());
                ctx().gDocFirstShow.clear();
                // Plays the part of the document window handing over its number; the empty row
                // stands for a plain close.
                ctx().gZdthDjh = number;
            });
        });
        m_form->registry().add(returnWindow, [&] {
            return new shelltest::FakeWindow([&] {
                m_opened.append(returnWindow);
                numberSeen = ctx().gZdthDjh;
            });
        });
        button(name)->click();
        QCOMPARE(firstShowSeen, QString("0"));
        if (number.isEmpty()) {
            QCOMPARE(m_opened, QStringList{documentWindow});
        } else {
            QCOMPARE(m_opened, QStringList({documentWindow, returnWindow}));
            QCOMPARE(numberSeen, number);
        }
        // The number is used up by the hand-over, so the next document window does not meet it
        // again.
        QVERIFY(ctx().gZdthDjh.isEmpty());
    }

    void afterLoginTimer_data()
    {
        QTest::addColumn<QVariant>("mryt");
        QTest::addColumn<QVariant>("tx");
        QTest::addColumn<bool>("tipShown");
        QTest::addColumn<bool>("remindersShown");
        // A default QVariant is written to the table as NULL, and both switches treat that as on;
        // only an explicit 0 turns a window off.
        QTest::newRow("both empty count as on") << QVariant() << QVariant() << true << true;
        QTest::newRow("both on") << QVariant(1) << QVariant(1) << true << true;
        QTest::newRow("tip off") << QVariant(0) << QVariant(1) << false << true;
        QTest::newRow("reminders off") << QVariant(1) << QVariant(0) << true << false;
        QTest::newRow("both off") << QVariant(0) << QVariant(0) << false << false;
    }
    void afterLoginTimer()
    {
        QFETCH(QVariant, mryt);
        QFETCH(QVariant, tx);
        QFETCH(bool, tipShown);
        QFETCH(bool, remindersShown);
        int tips = 0;
        // The tip comes through a shell hook and the reminders through the window registry, so the
        // two need different fakes. Both write to m_opened, which makes their order visible.
        shellHooks().showTipOfDay = [&](QWidget *parent) {
            QCOMPARE(parent, m_form.get());
            ++tips;
            m_opened.append("TF_Mryt");
        };
        m_form->registry().add("TF_Kcbj", [this] {
            return new shelltest::FakeWindow([this] { m_opened.append("TF_Kcbj"); });
        });
        // The switches are stored before the login so that they are in place when the timer fires.
        db::execSql("update jxc_xtcs set cs_mryt=?, cs_tx=?", {mryt, tx});

        // loginAs() is not used here because it stops the very timer under test.
        answerLogin(*m_form, "admin", QString());
        QVERIFY(m_form->startUp());
        QTimer *timer = m_form->afterLoginTimer();
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 200);
        // QTimer stops a single shot just before it emits the timeout, within the same event. When
        // the wait sees the timer inactive, the handler has therefore run and the list can be
        // compared.
        QTRY_VERIFY(!timer->isActive());

        QStringList expected;
        if (tipShown)
            expected << "TF_Mryt";
        if (remindersShown)
            expected << "TF_Kcbj";
        QCOMPARE(m_opened, expected);  // the tip first, then the reminders
        QVERIFY(m_prompter->records().isEmpty());
    }

    void afterLoginTimerSkipsWindowsNotYetBuilt()
    {
        loginAs("admin");
        // The reminders as a window without a factory (a build without it).
        m_form->registry().add("TF_Kcbj", {});
        QVERIFY(!m_form->registry().isAvailable("TF_Kcbj"));
        ctx().setParam("cs_tx", "True");
        // Called directly instead of waiting for the timer. A click on a tile without a window
        // shows a notice, but here the missing window must be passed over in silence, since the
        // operator asked for nothing.
        m_form->Timer1Timer();
        QVERIFY(m_prompter->records().isEmpty());
    }

    void backupTimerKeepsItsCountdown()
    {
        loginAs("admin");
        QTimer *timer = m_form->backupTimer();
        LoginContext &c = ctx();
        c.gBackAuto = "1";
        c.gBackSj = 2;
        m_form->updateBackupTimer();
        QVERIFY(timer->isActive());
        // Two hours are 7,200,000 ms.
        QCOMPARE(timer->interval(), 2 * 3600 * 1000);
        QTest::qWait(60);
        const int before = timer->remainingTime();
        // After the wait of 60 ms about 7,199,940 ms remain. The limit of 7,199,960 leaves 20 ms
        // of slack and still proves that the countdown has moved.
        QVERIFY(before < 2 * 3600 * 1000 - 40);
        // Activated again with the same settings: the countdown goes on.
        m_form->updateBackupTimer();
        QVERIFY(timer->isActive());
        // A restarted timer would be back near 7,200,000 ms, above the value noted before. A
        // changed interval, tested next, does restart it, at 10,800,000 ms.
        QVERIFY(timer->remainingTime() <= before);

        c.gBackSj = 3;
        m_form->updateBackupTimer();
        QCOMPARE(timer->interval(), 3 * 3600 * 1000);
        QVERIFY(timer->remainingTime() > before);

        c.gBackSj = 0;  // an interval of 0 hours never fires
        m_form->updateBackupTimer();
        QVERIFY(!timer->isActive());

        // The interval is made valid again first, so that only the switch can be the reason for
        // the timer to stay off.
        c.gBackSj = 2;
        c.gBackAuto = "False";
        m_form->updateBackupTimer();
        QVERIFY(!timer->isActive());
    }

    void backupTimerFromTheSettingsAndItsTick()
    {
        QTemporaryDir out;
        // The existing settings are removed so that the inserted row is the only one. It has to be
        // there before the login, after which the timer is expected to run with its two hours.
        db::execSql("delete from jxc_backup");
        db::execSql("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (1,2,7,?,0)",
                    {out.path()});
        loginAs("admin");
        QVERIFY(m_form->backupTimer()->isActive());
        QCOMPARE(m_form->backupTimer()->interval(), 2 * 3600 * 1000);

        // The tick is called directly, as the interval is two hours. It must leave exactly one
        // file, named after the account set, and must not interrupt the operator with a message.
        m_form->TimerBackUpTimer();
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().startsWith("默认帐套"));
        QVERIFY(files.first().endsWith(".DAT"));
        QVERIFY(m_prompter->records().isEmpty());
    }

    void statusPanesAndCaption()
    {
        db::execSql("update jxc_company set c_jc='测试商行'");
        loginAs("admin");
        QCOMPARE(paneText(*m_form, "RzStatusPane_Admin"), QString("操作员：admin"));
        QCOMPARE(paneText(*m_form, "RzStatusPane_Rj"),
                 QString("当前帐套:默认帐套") + (jxctest::onServer() ? kServerSetNameSuffix : QString()));
        // The address depends on the machine, so it is compared with the one in the login context.
        QCOMPARE(paneText(*m_form, "RzStatusPane_Ip"), QString("IP：") + ctx().gLocalIp);
        QCOMPARE(paneText(*m_form, "RzStatusPane_Btns"), QString("按F2键锁定屏幕"));
        // Only the date is compared, since the time of day moves on while the test runs.
        QVERIFY(paneText(*m_form, "RzClockStatus").startsWith(QDate::currentDate().toString("yyyy-MM-dd")));
        QCOMPARE(m_form->windowTitle(), QString("澄翊Qelvix管理系统 [测试商行] 2019V3"));
        QVERIFY(m_form->findChild<QPushButton *>("RzStatusPane_Help")->text().startsWith("按F1键查看帮助文档"));
    }

    // startUp() reports the cancelled login by returning false. No window may be shown and no
    // operator may be left in the context.
    void cancelledLoginEndsTheStart()
    {
        answerLogin(*m_form, QString(), QString(), true);
        QVERIFY(!m_form->startUp());
        QVERIFY(!m_form->isVisible());
        QVERIFY(ctx().gAdminName.isEmpty());
    }

    void changeOfOperator()
    {
        loginAs("admin");
        QString modeSeen;
        // answerLogin() is not used because the mode must be read while the dialog is up: it is
        // "hb" during a change of operator and empty again afterwards. The local can be captured
        // by reference, as the click returns only after the dialog has closed.
        QTimer::singleShot(0, m_form.get(), [&] {
            modeSeen = ctx().gSeleMode;
            TF_Login *dialog = m_form->loginDialog();
            dialog->findChild<QComboBox *>("comAdmin")->setCurrentText("张三");
            dialog->findChild<QLineEdit *>("tpwd")->setText("zs-1.5");
            dialog->findChild<QPushButton *>("btnOK")->click();
        });
        button("btn_Login")->click();
        // The after-login windows are not this test's: a slow login (a
        // server set) must not meet them in the next dialog.
        m_form->afterLoginTimer()->stop();
        QCOMPARE(modeSeen, QString("hb"));
        QVERIFY(ctx().gSeleMode.isEmpty());
        QCOMPARE(ctx().gAdminName, QString("张三"));
        QCOMPARE(paneText(*m_form, "RzStatusPane_Admin"), QString("操作员：张三"));

        // Cancel keeps the operator.
        answerLogin(*m_form, QString(), QString(), true);
        button("btn_Login")->click();
        QCOMPARE(ctx().gAdminName, QString("张三"));
        QCOMPARE(paneText(*m_form, "RzStatusPane_Admin"), QString("操作员：张三"));
        // Cancelling a change of operator must leave the database connection open, because the
        // present operator goes on working.
        QVERIFY(db::conn().isOpen());
    }

    void helpAndScreenLockKeys()
    {
        // Records the addresses the program asks to open. F1 must leave the list empty, while the
        // help pane's button adds the product page.
        shelltest::RecordingOpener opener;
        loginAs("张三", "zs-1.5");
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

        // F1 opens the program's own help window, not an outside viewer.
        int helpShown = 0;
        m_form->registry().add("TF_Rjbz", [&] { return new shelltest::FakeWindow([&] { ++helpShown; }); });
        QTest::keyClick(m_form.get(), Qt::Key_F1);
        QCOMPARE(helpShown, 1);
        QVERIFY(opener.urls.isEmpty());
        m_form->findChild<QPushButton *>("RzStatusPane_Help")->click();
        QCOMPARE(opener.urls.last(), QUrl(productInfo().gProductUrl));

        QString lockedFor;
        // The lock is modal, so the F2 key click returns only once it has been opened with the
        // password. The unlocking must therefore be queued before the key is pressed.
        QTimer::singleShot(0, m_form.get(), [&] {
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            QCOMPARE(modal->objectName(), QString("TF_Xtsd"));
            lockedFor = modal->findChild<QLabel *>("lAdmin")->text();
            // The lock takes the password of the operator who is signed in, here the one given to
            // loginAs().
            modal->findChild<QLineEdit *>("tpwd")->setText("zs-1.5");
            modal->findChild<QPushButton *>("btnOK")->click();
        });
        QTest::keyClick(m_form.get(), Qt::Key_F2);
        QCOMPARE(lockedFor, QString("张三"));
        QVERIFY(!m_form->screenLock()->isVisible());

        // Esc asks to exit; No keeps the program running.
        m_prompter->clear();
        // The answer is set before the key is pressed, because the question is asked and answered
        // inside the key click.
        m_prompter->answer(PromptAnswer::No);
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        QCOMPARE(m_prompter->texts(), QStringList{"是否要退出系统？"});
        QVERIFY(m_form->isVisible());
    }

    // The panels by keyboard alone: the first tile has the keyboard after
    // the login, the arrows walk the tiles and the left column (whose up and
    // down switch the module), Alt+digit jumps to a module and Enter opens
    // the tile's window.
    void keyboardWalksModulesAndTiles()
    {
        fakeAllWindows();
        loginAs("admin");
        m_form->resize(1366, 768);
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // The window's own keyboard widget (the offscreen platform may keep
        // the hidden login as the active window).
        auto focused = [this] { return m_form->focusWidget() ? m_form->focusWidget()->objectName() : QString(); };
        auto press = [this](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            // The key goes to whichever widget has the focus at that moment, because the press
            // before it may have moved the focus.
            QTest::keyClick(m_form->focusWidget(), Qt::Key(key), modifiers);
        };
        QCOMPARE(focused(), QString("btn_Menu1_Btn1"));
        press(Qt::Key_Right);
        QCOMPARE(focused(), QString("btn_Menu1_Btn2"));
        press(Qt::Key_Down);  // the row below is shorter than the first: its last tile
        QVERIFY2(focused().startsWith("btn_Menu1_") || focused() == "img_Menu1_Cangku", qPrintable(focused()));
        press(Qt::Key_Up);
        press(Qt::Key_Left);
        press(Qt::Key_Left);  // from the first column to the module
        QCOMPARE(focused(), QString("menu1_btn"));
        press(Qt::Key_Down);
        QCOMPARE(focused(), QString("menu2_btn"));
        QCOMPARE(m_form->currentModule(), 2);
        press(Qt::Key_Up);
        // From module 2 the first Up reaches module 1 and the second wraps to the last. The two
        // Downs that follow wrap back to module 1 and then go on to module 2.
        press(Qt::Key_Up);  // round from the first module to the last
        QCOMPARE(m_form->currentModule(), navModules().last().number);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        // Enter on a module button moves to the first tile of its panel and opens nothing; only
        // the next Enter, on the tile itself, opens the window.
        press(Qt::Key_Return);
        QCOMPARE(focused(), QString("btn_Menu2_Btn1"));
        press(Qt::Key_Return);
        QCOMPARE(m_opened, QStringList{"TF_Spxs"});
        press(Qt::Key_3, Qt::AltModifier);
        QCOMPARE(m_form->currentModule(), 3);
        QCOMPARE(focused(), QString("btn_Menu3_Btn1"));
        press(Qt::Key_6, Qt::AltModifier);  // the sixth place of the column is production
        QCOMPARE(m_form->currentModule(), 7);
    }

    void exitPath_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("backExit");
        QTest::addColumn<int>("backups");
        // Backup on exit is switched on in this row, so the expected count of 0 shows that the
        // answer No alone prevents the backup.
        QTest::newRow("No keeps running") << false << 1 << 0;
        QTest::newRow("Yes with backup on exit") << true << 1 << 1;
        QTest::newRow("Yes without backup on exit") << true << 0 << 0;
    }
    void exitPath()
    {
        QFETCH(bool, yes);
        QFETCH(int, backExit);
        QFETCH(int, backups);
        QTemporaryDir out;
        db::execSql("delete from jxc_backup");
        // The automatic backup is off, so a file in the folder can only come from the exit.
        db::execSql("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (0,1,7,?,?)",
                    {out.path(), backExit});
        loginAs("admin");
        bool terminated = false;
        m_form->setTerminate([&] { terminated = true; });
        m_form->show();
        m_prompter->clear();
        m_prompter->answer(yes ? PromptAnswer::Yes : PromptAnswer::No);

        button("btn_Tcxt")->click();
        QCOMPARE(m_prompter->records().size(), 1);
        QCOMPARE(m_prompter->lastText(), QString("是否要退出系统？"));
        QCOMPARE(m_prompter->records().first().title, QString("信息提醒"));
        QCOMPARE(m_form->isVisible(), !yes);
        QCOMPARE(terminated, yes);
        // The exit is logged once, under the operator's name, and only after a Yes.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_log where log_note='退出系统' and a_name='admin'"),
                 QString(yes ? "1" : "0"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), backups);
    }

    void exitGoesOnWhenTheLogCannotBeWritten()
    {
        loginAs("admin");
        bool terminated = false;
        m_form->setTerminate([&] { terminated = true; });
        m_form->show();
        // The table is dropped after the login, so it is the exit that meets the failing write.
        // The window must still close and the program end, or the operator could not leave while
        // the log is out of order.
        jxctest::asOwner("drop table jxc_log");
        m_prompter->answer(PromptAnswer::Yes);
        // Closes the window directly instead of using the exit button. close() returns true only
        // if the window accepted it, so the question must have been answered with Yes.
        QVERIFY(m_form->close());
        QVERIFY(terminated);
    }
};

JXC_TEST_CLASS(TestMainForm)
#include "tst_mainform.moc"
