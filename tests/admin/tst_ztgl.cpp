// The account-set manager: the list with its footer, adding and modifying
// through the dialogs, the refusals that come before any dialog, and the
// master connection opened and closed with the window.
#include "testregistry.h"

#include "fakepasswordserver.h"
#include "fixture.h"
#include "serverlistkit.h"
#include "testcertificates.h"

#include "admin/ztgl.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/sets/copytoserver.h"
#include "core/sets/desks.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/serversets.h"
#include "ui/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc;
using namespace jxc::admin;

class TestZtglWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().gAdminName = "admin";
        ctx().gZtName = "默认帐套";
        ctx().gZtDbName = schema::kBuiltInSetDbName;
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    void addModifyAndList()
    {
        const QString inUse = db::conn().databaseName();
        TF_Ztgl w;
        QStringList shown;
        QString modiShowed;
        // Each dialog is filled and confirmed as the operator would.
        w.setDialogShow([&](QDialog *dialog) -> int {
            shown << dialog->objectName();
            if (auto *add = qobject_cast<TF_Ztgl_Add *>(dialog)) {
                add->nameEdit()->setText(" 分店帐套 ");
                add->noteEdit()->setText("2024年起");
                QTest::keyClick(add, Qt::Key_F5);
            } else if (auto *modi = qobject_cast<TF_Ztgl_Modi *>(dialog)) {
                modiShowed = modi->nameEdit()->text() + (modi->defaultBox()->isChecked() ? "/默认" : "");
                modi->defaultBox()->setChecked(true);
                modi->saveValue();
            }
            return dialog->result();
        });
        w.show();
        QVERIFY(db::isZtConnected());
        DataGrid *grid = w.grid();
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->column("zt_sn")->caption(), QString("编号"));
        QCOMPARE(grid->footerText("zt_sn"), QString("合计:"));

        w.findChild<QPushButton *>("btn_Add")->click();
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(w.currentSet()->name, QString("分店帐套"));
        QCOMPARE(w.currentSet()->dbName, QString("jxc_100002.db"));
        QVERIFY(QFileInfo::exists(db::dataFolder() + "/jxc_100002.db"));
        QCOMPARE(grid->footerText("zt_name"), QString("2"));

        w.findChild<QPushButton *>("btn_Modi")->click();
        QCOMPARE(modiShowed, QString("分店帐套"));
        QVERIFY(w.currentSet()->isDefault);
        grid->setCurrentRow(0);
        QVERIFY(!w.currentSet()->isDefault);
        QCOMPARE(shown, (QStringList{"TF_Ztgl_Add", "TF_Ztgl_Modi"}));

        // The connection in use never moved.
        QCOMPARE(db::conn().databaseName(), inUse);

        QDir().mkpath("/tmp/shots");
        QVERIFY(w.grab().save("/tmp/shots/adm_ztgl.png"));
        w.hide();
        QVERIFY(!db::isZtConnected());
    }

    void refusalsComeBeforeTheDialogs()
    {
        TF_Ztgl w;
        QStringList shown;
        w.setDialogShow([&](QDialog *dialog) -> int {
            shown << dialog->objectName();
            return 0;
        });
        w.show();
        w.grid()->setCurrentRow(0);  // the set in use, built in and default
        w.findChild<QAction *>("actRestore")->trigger();
        QCOMPARE(m_prompter->lastText(), kZtInUseRestoreText);
        w.findChild<QPushButton *>("btn_Dele")->click();
        QCOMPARE(m_prompter->lastText(), kZtDefaultNoDeleteText);
        QVERIFY(shown.isEmpty());
        // Backing up the set in use is allowed.
        w.findChild<QAction *>("actBackup")->trigger();
        QCOMPARE(shown, QStringList{"TF_Ztgl_BackUp"});
    }
    // 在用电脑 is reached by Alt+W; a local set is used on this machine only.
    void desksOfALocalSetByKeyboard()
    {
        TF_Ztgl w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.grid()->setCurrentRow(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
        // A mnemonic presses its button as a click does, a moment later.
        QTRY_COMPARE(m_prompter->texts(), QStringList{kLocalSetDesksText});
    }

    // The server of this machine is chosen in its dialog. One that refuses
    // the connection is told in the program's words, the dialog stays open
    // with what was typed, and nothing of it is kept; one that answers (here
    // asking for a password the login will ask for) is kept without the
    // password, and the local sets stay listed.
    void serverChosenInItsDialog()
    {
        TF_Ztgl w;
        int refusedResult = -1;
        bool refusedOpen = false;
        QString refusedHost;
        w.setDialogShow([&](QDialog *dialog) -> int {
            if (auto *server = qobject_cast<TF_Ztgl_Server *>(dialog)) {
                server->hostEdit()->setText("/nonexistent-jxc-folder");
                server->portEdit()->setValue(6543);
                server->databaseEdit()->setText("jxc_books");
                server->userEdit()->setText("clerk");
                server->sslModeBox()->setCurrentIndex(server->sslModeBox()->findData("verify-ca"));
                server->certEdit()->setText("/etc/jxc/server.pem");
                server->passwordEdit()->setText("Typed-Only");
                QDir().mkpath("/tmp/shots");
                server->grab().save("/tmp/shots/adm_ztgl_server.png");
                server->show();
                QTest::keyClick(server, Qt::Key_F5);
                refusedResult = dialog->result();
                refusedOpen = server->isVisible();
                refusedHost = server->hostEdit()->text();
                server->hide();
            }
            return dialog->result();
        });
        w.show();
        QCOMPARE(w.findChild<QLabel *>("lblServer")->text(), QString("本机没有设置数据库服务器，帐套都在本机。"));
        w.findChild<QPushButton *>("btn_Server")->click();
        const QString unreachable = serverRefusalText(db::ServerRefusal::Unreachable);
        QCOMPARE(m_prompter->lastText(), unreachable);
        QVERIFY(refusedOpen);
        QCOMPARE(refusedResult, int(QDialog::Rejected));
        QCOMPARE(refusedHost, QString("/nonexistent-jxc-folder"));
        QVERIFY(!serverOfThisMachine(db::ztConn()));
        QCOMPARE(w.findChild<QLabel *>("lblServer")->text(), QString("本机没有设置数据库服务器，帐套都在本机。"));
        QCOMPARE(w.grid()->rowCount(), 1);

        using Certs = jxctest::TestCertificates;
        if (!Certs::available())
            QSKIP(Certs::whyMissing());
        jxctest::FakePasswordServer asking(Certs::pem("server"), Certs::key("server"));
        w.setDialogShow([&](QDialog *dialog) -> int {
            if (auto *server = qobject_cast<TF_Ztgl_Server *>(dialog)) {
                server->hostEdit()->setText("127.0.0.1");
                server->portEdit()->setValue(asking.port());
                server->databaseEdit()->setText("jxc_books");
                server->userEdit()->setText("clerk");
                server->passwordEdit()->clear();
                QTest::keyClick(server, Qt::Key_F5);
            }
            return dialog->result();
        });
        m_prompter->clear();
        m_prompter->answer(PromptAnswer::Yes);  // the certificate of first use confirmed
        w.findChild<QPushButton *>("btn_Server")->click();
        const QString asks = serverRefusalText(db::ServerRefusal::PasswordNeeded);
        QCOMPARE(m_prompter->lastText(), asks);
        QCOMPARE(w.findChild<QLabel *>("lblServer")->text(), asks);
        QCOMPARE(w.grid()->rowCount(), 1);
        const std::optional<db::ServerAddress> kept = serverOfThisMachine(db::ztConn());
        QVERIFY(kept);
        QCOMPARE(kept->host, QString("127.0.0.1"));
        QCOMPARE(kept->port, int(asking.port()));
        QCOMPARE(kept->database, QString("jxc_books"));
        QVERIFY(kept->password.isEmpty());
        // A set cannot be made on a server that is not there.
        bool serverBoxEnabled = true;
        w.setDialogShow([&](QDialog *dialog) -> int {
            if (auto *add = qobject_cast<TF_Ztgl_Add *>(dialog))
                serverBoxEnabled = add->serverBox()->isEnabled();
            return 0;
        });
        w.findChild<QPushButton *>("btn_Add")->click();
        QVERIFY(!serverBoxEnabled);

        // "不使用服务器" forgets it.
        QString shownHost;
        w.setDialogShow([&](QDialog *dialog) -> int {
            if (auto *server = qobject_cast<TF_Ztgl_Server *>(dialog)) {
                shownHost = server->hostEdit()->text();
                server->findChild<QPushButton *>("btnNone")->click();
            }
            return dialog->result();
        });
        w.findChild<QPushButton *>("btn_Server")->click();
        QCOMPARE(shownHost, QString("127.0.0.1"));
        QVERIFY(!serverOfThisMachine(db::ztConn()));
        QCOMPARE(w.findChild<QLabel *>("lblServer")->text(), QString("本机没有设置数据库服务器，帐套都在本机。"));
    }

    void serverDialogSendsNoPasswordToAnUncheckedServer_data()
    {
        QTest::addColumn<QString>("shown");  // the stand-in's certificate (none: no TLS)
        QTest::addColumn<bool>("confirm");   // the answer to the question of first use
        QTest::addColumn<int>("refusal");
        using R = db::ServerRefusal;
        QTest::newRow("a server without TLS") << "" << true << int(R::NoTls);
        QTest::newRow("first use, not confirmed") << "other" << false << int(R::CertificateUnconfirmed);
        // Confirmed, the password goes to it (and the stand-in refuses it).
        QTest::newRow("first use, confirmed") << "server" << true << int(R::WrongPassword);
    }
    // The server dialog's save connects at once (the test of the
    // connection): the password typed there reaches a server over the
    // network only over TLS with a confirmed certificate; nor does a copy to
    // the server go anywhere else. The dialog shows the way actually used.
    void serverDialogSendsNoPasswordToAnUncheckedServer()
    {
        QFETCH(QString, shown);
        QFETCH(bool, confirm);
        QFETCH(int, refusal);
        using Certs = jxctest::TestCertificates;
        if (!Certs::available())
            QSKIP(Certs::whyMissing());
        jxctest::FakePasswordServer asking(shown.isEmpty() ? QByteArray() : Certs::pem(shown),
                                           shown.isEmpty() ? QByteArray() : Certs::key(shown));
        TF_Ztgl w;
        QString tlsUsed;
        w.setDialogShow([&](QDialog *dialog) -> int {
            if (auto *server = qobject_cast<TF_Ztgl_Server *>(dialog)) {
                tlsUsed = server->findChild<QLabel *>("lblTlsUsed")->text();
                if (server->hostEdit()->text().isEmpty()) {
                    server->hostEdit()->setText("127.0.0.1");
                    server->portEdit()->setValue(asking.port());
                    server->databaseEdit()->setText("jxc_books");
                    server->userEdit()->setText("clerk");
                    server->passwordEdit()->setText("Typed-Only");
                    QTest::keyClick(server, Qt::Key_F5);
                }
            }
            return dialog->result();
        });
        w.show();
        m_prompter->answer(confirm ? PromptAnswer::Yes : PromptAnswer::No);
        w.findChild<QPushButton *>("btn_Server")->click();
        const bool passed = refusal == int(db::ServerRefusal::WrongPassword);
        QCOMPARE(asking.passwordsOffered() > 0, passed);
        QCOMPARE(m_prompter->lastText(), serverRefusalText(db::ServerRefusal(refusal)));
        if (!shown.isEmpty())
            QVERIFY(m_prompter->texts().first().contains(Certs::fingerprint(shown)));
        // Refused before a password went to it: nothing of it is kept.
        QCOMPARE(serverOfThisMachine(db::ztConn()).has_value(), passed);
        if (!passed)
            return;
        // A copy of a local set to that server goes nowhere.
        const int offered = asking.passwordsOffered();
        m_prompter->clear();
        w.grid()->setCurrentRow(0);
        m_prompter->answer(PromptAnswer::Yes);
        w.findChild<QAction *>("actCopyToServer")->trigger();
        QCOMPARE(m_prompter->texts().value(0), kCopyToServerQuestion);
        QCOMPARE(w.grid()->rowCount(), 1);
        QCOMPARE(asking.passwordsOffered(), offered);
        // Opened again, the dialog tells the way it connects.
        m_prompter->clear();
        w.findChild<QPushButton *>("btn_Server")->click();
        QVERIFY2(tlsUsed.contains(Certs::fingerprint("server")), qPrintable(tlsUsed));
        rememberServerPassword(*serverOfThisMachine(db::ztConn()), QString());
    }

    // The server of a socket on this machine: no network, no TLS, and the
    // dialog says so; a certificate path the connection options cannot
    // carry is refused when saved.
    void serverDialogShowsTheWayUsed()
    {
        TF_Ztgl w;
        QString tlsUsed;
        QString cert = "/etc/jxc;1/server.pem";
        w.setDialogShow([&](QDialog *dialog) -> int {
            if (auto *server = qobject_cast<TF_Ztgl_Server *>(dialog)) {
                tlsUsed = server->findChild<QLabel *>("lblTlsUsed")->text();
                server->hostEdit()->setText("/nonexistent-jxc-folder");
                server->databaseEdit()->setText("jxc_books");
                server->userEdit()->setText("clerk");
                server->certEdit()->setText(cert);
                QTest::keyClick(server, Qt::Key_F5);
            }
            return dialog->result();
        });
        w.show();
        w.findChild<QPushButton *>("btn_Server")->click();
        QVERIFY2(m_prompter->lastText().contains("服务器证书文件"), qPrintable(m_prompter->lastText()));
        QVERIFY(!serverOfThisMachine(db::ztConn()));
        // A socket server kept (written straight in: none answers in that
        // folder, and the dialog keeps no server it cannot reach).
        cert.clear();
        db::ServerAddress socket;
        socket.host = "/nonexistent-jxc-folder";
        socket.database = "jxc_books";
        socket.user = "clerk";
        QVERIFY(setServerOfThisMachine(db::ztConn(), socket));
        w.findChild<QPushButton *>("btn_Server")->click();
        QCOMPARE(tlsUsed, QString("本机套接字连接（不经网络，无需加密）"));
        QVERIFY(setServerOfThisMachine(db::ztConn(), std::nullopt));
    }

    // The server dialog by the keyboard alone: the focus starts on the
    // address, Tab walks the rows top to bottom (the certificate's browse
    // button after its field), F5 keeps what was typed and Esc leaves the
    // kept server as it was.
    void serverDialogByKeyboard()
    {
        TF_Ztgl w;
        QStringList order;
        bool escaped = false;
        int typedResult = -1;
        db::ServerAddress typed;
        w.setDialogShow([&](QDialog *dialog) -> int {
            auto *server = qobject_cast<TF_Ztgl_Server *>(dialog);
            if (!server)
                return 0;
            server->show();
            QApplication::setActiveWindow(server);
            if (!QTest::qWaitForWindowActive(server))
                qWarning("the server dialog is not active");
            auto typeInFocus = [](const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); };
            auto tab = [&] {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                order << QApplication::focusWidget()->objectName();
            };
            if (!escaped) {
                order << QApplication::focusWidget()->objectName();
                typeInFocus("/nonexistent-jxc-folder");
                tab();
                typeInFocus("6543");  // Tab selects the spin box's text: typing replaces it
                tab();
                typeInFocus("jxc_books");
                tab();
                typeInFocus("clerk");
                tab();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                tab();
                typeInFocus("/etc/jxc/server.pem");
                tab();
                tab();
                typeInFocus("Typed-Only");
                tab();
                tab();
                tab();
                QString shot = qEnvironmentVariable("JXC_SCREENSHOTS");
                if (!shot.isEmpty())
                    server->grab().save(shot + "/ztgl_server.png");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
                typedResult = server->result();
                typed.host = server->hostEdit()->text();
                typed.port = server->portEdit()->value();
                typed.database = server->databaseEdit()->text();
                typed.user = server->userEdit()->text();
                typed.sslMode = server->sslModeBox()->currentData().toString();
                typed.sslRootCert = server->certEdit()->text();
                typed.password = server->passwordEdit()->text();
            } else {
                QTest::keyClicks(QApplication::focusWidget(), "x");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }
            const int result = dialog->result();
            dialog->hide();
            return result;
        });
        w.show();
        w.findChild<QPushButton *>("btn_Server")->click();
        QCOMPARE(order, (QStringList{"edtHost", "spnPort", "edtDatabase", "edtUser", "cbSslMode", "edtCert", "btnCert",
                                     "edtPassword", "btnNone", "btnOK", "btnCancel"}));
        // What was typed went to the server as typed: it is not there, so
        // the dialog stayed open and nothing was kept.
        QCOMPARE(m_prompter->lastText(), serverRefusalText(db::ServerRefusal::Unreachable));
        QCOMPARE(typedResult, int(QDialog::Rejected));
        QCOMPARE(typed.host, QString("/nonexistent-jxc-folder"));
        QCOMPARE(typed.port, 6543);
        QCOMPARE(typed.database, QString("jxc_books"));
        QCOMPARE(typed.user, QString("clerk"));
        QCOMPARE(typed.sslMode, QString("verify-ca"));
        QCOMPARE(typed.sslRootCert, QString("/etc/jxc/server.pem"));
        QCOMPARE(typed.password, QString("Typed-Only"));
        QVERIFY(!serverOfThisMachine(db::ztConn()));

        escaped = true;
        w.findChild<QPushButton *>("btn_Server")->click();
        QVERIFY(!serverOfThisMachine(db::ztConn()));
    }
};

JXC_TEST_CLASS(TestZtglWindow)

// Server sets in the manager need the test server; skipped on SQLite runs.
class TestZtglServerSetsNeedAServer : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<jxctest::TestServerList> m_server;

private Q_SLOTS:
    void init()
    {
        if (!jxctest::onServer())
            QSKIP("server account sets need the test server (JXC_TEST_ENGINE=postgres)");
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_server = std::make_unique<jxctest::TestServerList>();
        ctx().gZtDbName = schema::kBuiltInSetDbName;
    }
    void cleanup()
    {
        if (!jxctest::onServer())
            return;
        m_server.reset();
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    // Made, renamed and deleted beside the local sets; backed up into a set
    // file here and restored from it.
    void addModifyDeleteOnTheServer()
    {
        TF_Ztgl w;
        QStringList boxes;
        w.setDialogShow([&](QDialog *dialog) -> int {
            if (auto *add = qobject_cast<TF_Ztgl_Add *>(dialog)) {
                boxes << (add->serverBox()->isEnabled() ? "server box on" : "server box off");
                add->nameEdit()->setText("总店");
                add->serverBox()->setChecked(true);
                QTest::keyClick(add, Qt::Key_F5);
            } else if (auto *modi = qobject_cast<TF_Ztgl_Modi *>(dialog)) {
                boxes << (modi->defaultBox()->isEnabled() ? "default box on" : "default box off");
                modi->nameEdit()->setText("总店（新）");
                modi->saveValue();
            }
            return dialog->result();
        });
        w.show();
        QVERIFY(w.findChild<QLabel *>("lblServer")->text().contains(m_server->address().database));
        QCOMPARE(w.grid()->rowCount(), 1);
        w.findChild<QPushButton *>("btn_Add")->click();
        QCOMPARE(w.grid()->rowCount(), 2);
        std::optional<AccountSet> set = w.currentSet();
        QVERIFY(set && set->onServer);
        QCOMPARE(set->name, QString("总店"));
        QCOMPARE(w.grid()->value(w.grid()->currentRow(), "zt_place").toString(), QString("服务器"));
        QVERIFY(m_server->hasDatabase(set->dbName));

        w.findChild<QPushButton *>("btn_Modi")->click();
        QCOMPARE(boxes, (QStringList{"server box on", "default box off"}));
        QCOMPARE(w.currentSet()->name, QString("总店（新）"));
        QVERIFY(w.currentSet()->onServer);

        // Backed up into a set file on this machine, and restored from it.
        m_prompter->clear();
        QTemporaryDir out;
        QVERIFY(w.logic().backup(*w.currentSet(), out.path()));
        QCOMPARE(m_prompter->lastText(), kBackupDoneText);
        const QStringList files = QDir(out.path()).entryList({"*.DAT"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const AccountSetFileCheck check = checkAccountSetFile(out.filePath(files.first()));
        QVERIFY2(check.ok, qPrintable(check.reason));
        QVERIFY(w.logic().restore(*w.currentSet(), out.filePath(files.first())));
        QCOMPARE(m_prompter->texts().last(), kRestoreDoneText);

        w.findChild<QPushButton *>("btn_Dele")->click();
        QCOMPARE(m_prompter->lastText(), kZtDeleteQuestion);
        QCOMPARE(w.grid()->rowCount(), 1);
        QVERIFY(!m_server->hasDatabase(set->dbName));
    }

    // 在用电脑 on a server set names the other desks working in it, and the
    // delete of the set is refused while they do.
    void desksOfAServerSetShown()
    {
        TF_Ztgl w;
        w.show();
        const qint64 id = w.logic().addOnServer("总店", "");
        QVERIFY(id > 0);
        w.openList();
        const AccountSet set = *w.logic().find(true, id);
        for (int row = 0; row < w.grid()->rowCount(); ++row)
            if (w.grid()->value(row, "zt_server").toBool())
                w.grid()->setCurrentRow(row);
        QVERIFY(w.currentSet()->onServer);
        auto *desks = w.findChild<QPushButton *>("btn_Desks");
        desks->click();
        QCOMPARE(m_prompter->lastText(), kNoOtherDeskText);

        QSqlDatabase other = db::openServerConnection("ztgl_other", w.logic().serverList()->setAddress(set));
        db::run(other, "select set_config('application_name', 'jxc/kasse-2/4242/100001', false)");
        desks->click();
        QCOMPARE(m_prompter->lastText(), kSetInUseElsewhereText + "kasse-2（admin）");
        m_prompter->clear();
        w.findChild<QPushButton *>("btn_Dele")->click();
        QCOMPARE(m_prompter->texts(), QStringList{kSetInUseElsewhereText + "kasse-2（admin）"});
        QVERIFY(m_server->hasDatabase(set.dbName));
        other = QSqlDatabase();
        db::closeConnection("ztgl_other");
    }

    // The built-in local set copied onto the server from the backup menu:
    // asked first, a new server set with its rows, chosen in the list; the
    // local file unchanged. Not offered for a server set.
    void localSetCopiedToTheServer()
    {
        const QString file = db::dataFolder() + "/" + schema::kBuiltInSetDbName;
        if (!QFileInfo::exists(file))
            schema::createAccountSetDatabase(file);
        {
            QSqlDatabase local = db::openConnection("local", file, false);
            db::execSql(local, "insert into jxc_log (log_time,a_name,log_note) values ('t','admin','本机的记录')");
        }
        db::closeConnection("local");
        const QByteArray before = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        TF_Ztgl w;
        w.show();
        QCOMPARE(w.grid()->rowCount(), 1);
        QVERIFY(!w.currentSet()->onServer);
        auto *menu = w.findChild<QMenu *>("pmBackup");
        auto *copy = w.findChild<QAction *>("actCopyToServer");
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QVERIFY(copy->isEnabled());
        m_prompter->answer(PromptAnswer::Yes);
        copy->trigger();
        QCOMPARE(m_prompter->texts().first(), kCopyToServerQuestion);
        QCOMPARE(m_prompter->lastText(), kCopyToServerDoneText);
        QCOMPARE(w.grid()->rowCount(), 2);
        const std::optional<AccountSet> made = w.currentSet();
        QVERIFY(made && made->onServer);
        QVERIFY(m_server->hasDatabase(made->dbName));
        QSqlDatabase server =
            db::openServerConnection("copied", w.logic().serverList()->setAddress(*made));
        QCOMPARE(db::getSqlValue(server, "select count(*) from jxc_log where log_note='本机的记录'"), QString("1"));
        server = QSqlDatabase();
        db::closeConnection("copied");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QVERIFY(!copy->isEnabled());
    }
};

JXC_TEST_CLASS(TestZtglServerSetsNeedAServer)
#include "tst_ztgl.moc"
