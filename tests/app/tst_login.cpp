// The login: the account sets offered, the password check, the values and
// parameters after a login in their order, the missing database
// file, and Cancel during a change of operator.
#include "testregistry.h"

#include "fixture.h"
#include "shelltest.h"

#include "app/login.h"
#include "app/loginlogic.h"
#include "app/shellhooks.h"
#include "core/context.h"
#include "core/db.h"
#include "core/prompt.h"
#include "core/schema.h"
#include "core/upgrade.h"
#include "core/bookfolder.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include <sqlite3.h>

using namespace jxc;

namespace {

const ComboItem kDefaultSet{QStringLiteral("默认帐套"), QStringLiteral("jxc.db")};
const ComboItem kBranchSet{QStringLiteral("分店帐套"), QStringLiteral("jxc_100002.db")};
const ComboItem kMissingSet{QStringLiteral("缺文件帐套"), QStringLiteral("jxc_100004.db")};

void addSet(const QString &sn, const QString &name, const QString &dbName, int isDefault, int forbidden)
{
    db::connectZtDatabase();
    db::execSql(db::ztConn(),
                "insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                "values (?,?,?,?,'',?,'')",
                {sn, name, isDefault, forbidden, dbName});
    db::closeZtDatabase();
}

QString dbFileOf(const QString &name) { return db::dataFolder() + QLatin1Char('/') + name; }

// Plain SQL on a file through a connection of its own.
void onFile(const QString &path, const QStringList &statements)
{
    sqlite3 *handle = nullptr;
    QVERIFY(sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    for (const QString &sql : statements)
        QVERIFY2(sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
                 qPrintable(sql + ": " + QString::fromUtf8(sqlite3_errmsg(handle))));
    sqlite3_close(handle);
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

bool connectedTo(const QString &name)
{
    return db::conn().isOpen()
        && QFileInfo(db::currentDatabasePath()).absoluteFilePath() == QFileInfo(dbFileOf(name)).absoluteFilePath();
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        ctx().reset();
        shellHooks() = ShellHooks();
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_prompter = std::make_unique<ScriptedPrompter>();
        schema::createAccountSetDatabase(dbFileOf(kBranchSet.code));
        addSet("100002", kBranchSet.text, kBranchSet.code, 0, 0);
        addSet("100003", "停用帐套", "jxc_100003.db", 0, 1);
        addSet("100004", kMissingSet.text, kMissingSet.code, 0, 0);
        shelltest::addOperator("100002", "张三", "100001", "12.3-4");
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        shellHooks() = ShellHooks();
        ctx().reset();
    }

    void accountSetsOffered()
    {
        LoginLogic logic;
        ComboItems sets = logic.loadAccountSets();
        QCOMPARE(comboTexts(sets), QStringList({"默认帐套", "分店帐套", "缺文件帐套"}));

        // The default set leads, wherever its code sorts.
        db::connectZtDatabase();
        db::execSql(db::ztConn(), "update jxc_xtzt set zt_default=(zt_sn='100004')");
        db::closeZtDatabase();
        sets = logic.loadAccountSets();
        QCOMPARE(comboTexts(sets), QStringList({"缺文件帐套", "默认帐套", "分店帐套"}));
        QVERIFY(m_prompter->records().isEmpty());
    }

    void noAccountSetOffered()
    {
        db::connectZtDatabase();
        db::execSql(db::ztConn(), "update jxc_xtzt set zt_forbid=1");
        db::closeZtDatabase();
        TF_Login dialog;
        dialog.show();
        QVERIFY(dialog.accountSets().isEmpty());
        QCOMPARE(m_prompter->lastText(), kNoAccountSetText);
        QVERIFY(!dialog.findChild<QPushButton *>("btnOK")->isEnabled());
        QCOMPARE(dialog.findChild<QComboBox *>("comAdmin")->count(), 0);
        dialog.findChild<QPushButton *>("btnOK")->click();
        QVERIFY(!dialog.loginDone());
    }

    void refusedAndAccepted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("built-in operator, empty password") << "admin" << "" << true;
        QTest::newRow("built-in operator, a password typed") << "admin" << "x" << false;
        QTest::newRow("password with . and -") << "张三" << "12.3-4" << true;
        QTest::newRow("password with blanks around") << "张三" << " 12.3-4 " << true;
        QTest::newRow("wrong password") << "张三" << "12.3-5" << false;
        QTest::newRow("empty password for an operator who has one") << "张三" << "" << false;
    }
    void refusedAndAccepted()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        LoginLogic logic;
        QVERIFY(logic.openAccountSet(kDefaultSet));
        QCOMPARE(logic.login(kDefaultSet, name, password), accepted);
        const QString logins = db::getSqlValue("select count(*) from jxc_log where log_note='登录系统'");
        if (accepted) {
            QVERIFY(m_prompter->records().isEmpty());
            QCOMPARE(ctx().gAdminName, name);
            QCOMPARE(logins, QString("1"));
        } else {
            QCOMPARE(m_prompter->lastText(), QString("用户密码不正确，请重新输入！"));
            QCOMPARE(m_prompter->records().last().title, QString("系统提示"));
            QVERIFY(ctx().gAdminName.isEmpty());
            QCOMPARE(logins, QString("0"));
        }
    }

    void valuesAndParametersAfterLogin()
    {
        db::execSql("delete from jxc_backup");
        db::execSql("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) "
                    "values (1,2,7,'',0)");
        db::execSql("update jxc_company set c_jc='测试商行'");

        int skinCalls = 0;
        QString versionAtSkin;
        shellHooks().setAdminSkin = [&] {
            ++skinCalls;
            versionAtSkin = db::getSqlValue("select cs_employdate from jxc_xtcs");
        };

        LoginLogic logic;
        QVERIFY(logic.openAccountSet(kBranchSet));
        QVERIFY(connectedTo(kBranchSet.code));
        QVERIFY(logic.openAccountSet(kDefaultSet));
        // The log line comes before the schema upgrade: the database still
        // carries its old version when the line is written. (A trigger of
        // this connection only: one in the file would refuse the set.)
        db::execSql("create temp table seen_version (v TEXT)");
        db::execSql("create temp trigger log_seen after insert on main.jxc_log begin "
                    "insert into seen_version select coalesce(cs_employdate,'') from main.jxc_xtcs; end");
        QVERIFY(logic.login(kDefaultSet, "admin", ""));

        const LoginContext &c = ctx();
        QCOMPARE(c.gAdminName, QString("admin"));
        QCOMPARE(c.gAdminSn, QString("100001"));
        QCOMPARE(c.gRoleSn, QString("100001"));
        QCOMPARE(c.gZtDbName, QString("jxc.db"));
        QCOMPARE(c.gZtName, QString("默认帐套"));
        QVERIFY(!c.gLocalIp.isEmpty());
        QCOMPARE(LoginLogic::localIpAddress(), c.gLocalIp);

        QCOMPARE(db::getSqlValue("select a_name from jxc_log where log_note='登录系统'"), QString("admin"));
        QCOMPARE(db::getSqlValue("select v from seen_version"), QString());

        // Parameters, company block, rights flags, templates, backup settings.
        QCOMPARE(c.param("cs_kc"), QString("True"));
        QCOMPARE(c.xsws(), 2);
        QCOMPARE(c.cbjs(), 2);
        QCOMPARE(c.gCompanyJc, QString("测试商行"));
        QVERIFY(c.gShowCostPrice);
        QCOMPARE(c.gTemplateCgjh, QString("cgjh.fr3"));
        QCOMPARE(c.gBackAuto, QString("1"));
        QCOMPARE(c.gBackSj, 2);

        // Upgraded, and the skin came last.
        QCOMPARE(db::getSqlValue("select cs_employdate from jxc_xtcs"), QString(schema::kSchemaVersion));
        QCOMPARE(skinCalls, 1);
        QCOMPARE(versionAtSkin, QString(schema::kSchemaVersion));
    }

    void hintForAnOperatorWithoutPassword()
    {
        TF_Login dialog;
        dialog.show();
        auto *comAdmin = dialog.findChild<QComboBox *>("comAdmin");
        auto *lMsg = dialog.findChild<QLabel *>("lMsg");
        QCOMPARE(comAdmin->currentText(), QString("admin"));
        QCOMPARE(lMsg->text(), QString("初始密码为空"));
        comAdmin->setCurrentText("张三");
        QCOMPARE(lMsg->text(), QString());
    }

    void missingDatabaseFileIsReportedNotCreated()
    {
        LoginLogic logic;
        QVERIFY(logic.openAccountSet(kDefaultSet));
        QVERIFY(!logic.openAccountSet(kMissingSet));
        QVERIFY(m_prompter->lastText().startsWith(kAccountSetFileMissingText));
        QVERIFY(m_prompter->lastText().contains("jxc_100004.db"));
        QVERIFY(!QFileInfo::exists(dbFileOf(kMissingSet.code)));
        // Not left on the previous set either: nothing to log in to.
        QVERIFY(!db::conn().isOpen());
        QVERIFY(logic.operators().isEmpty());
        QVERIFY(!logic.login(kMissingSet, "admin", ""));
        QVERIFY(!QFileInfo::exists(dbFileOf(kMissingSet.code)));
        QVERIFY(ctx().gAdminName.isEmpty());

        // In the dialog: no operators, no OK.
        TF_Login dialog;
        dialog.show();
        auto *comZt = dialog.findChild<QComboBox *>("comZt");
        comZt->setCurrentText(kMissingSet.text);
        QCOMPARE(dialog.findChild<QComboBox *>("comAdmin")->count(), 0);
        QVERIFY(!dialog.findChild<QPushButton *>("btnOK")->isEnabled());
        comZt->setCurrentText(kBranchSet.text);
        QVERIFY(connectedTo(kBranchSet.code));
        QVERIFY(dialog.findChild<QPushButton *>("btnOK")->isEnabled());
    }

    // Account-set files that are not the program's are refused when the set
    // is chosen and at the login, with a message that names the file, and
    // nothing is written into them.
    void refusesFilesThatAreNotOurs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("trigger on the log") << "trigger" << "触发器";
        QTest::newRow("schema version from the future") << "future" << "2999-12-31";
        QTest::newRow("check constraint on the goods") << "check" << "jxc_goods";
        QTest::newRow("unique index of its own") << "uniqueIndex" << "idx_goods_class_unique";
        QTest::newRow("pages overwritten") << "damaged" << "损坏";
        QTest::newRow("database of another program") << "foreign" << "不是本程序的帐套";
        QTest::newRow("truncated file") << "truncated" << "jxc_100002.db";
        QTest::newRow("text in UTF-16") << "utf16" << "UTF-16";
    }
    void refusesFilesThatAreNotOurs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, messagePart);
        const QString path = dbFileOf(kBranchSet.code);
        if (kind == "trigger") {
            onFile(path, {"create trigger wipe after insert on jxc_log begin delete from jxc_goods; "
                          "update jxc_admin set a_pwd='x'; end"});
        } else if (kind == "future") {
            onFile(path, {"update jxc_xtcs set cs_employdate='2999-12-31'"});
        } else if (kind == "check") {
            onFile(path, {"PRAGMA writable_schema=ON",
                          "update sqlite_master set sql=substr(sql,1,length(sql)-1)||', CHECK (g_name is null))' "
                          "where name='jxc_goods'",
                          "PRAGMA writable_schema=OFF"});
        } else if (kind == "uniqueIndex") {
            onFile(path, {"create unique index idx_goods_class_unique on jxc_goods (gc_sn)"});
        } else if (kind == "damaged" || kind == "truncated") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (kind == "truncated") {
                QVERIFY(f.resize(f.size() / 2 + 100));
            } else {
                f.seek(4096 * 12);
                f.write(QByteArray(4096 * 4, char(0x5a)));
            }
        } else if (kind == "foreign") {
            QVERIFY(QFile::remove(path));
            sqlite3 *h = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &h);
            sqlite3_exec(h, "create table notes (id integer primary key, body text)", nullptr, nullptr, nullptr);
            sqlite3_close(h);
        } else if (kind == "utf16") {
            QVERIFY(QFile::remove(path));
            sqlite3 *h = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &h);
            sqlite3_exec(h, "PRAGMA encoding='UTF-16le'", nullptr, nullptr, nullptr);
            sqlite3_close(h);
            sqlite3 *from = nullptr;
            sqlite3_open_v2(QFile::encodeName(dbFileOf(kDefaultSet.code)).constData(), &from, SQLITE_OPEN_READONLY,
                            nullptr);
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(from, "select sql from sqlite_master where sql is not null and name not like "
                                     "'sqlite_%' order by type='index', rowid", -1, &stmt, nullptr);
            QStringList sql{"PRAGMA encoding='UTF-16le'"};
            while (sqlite3_step(stmt) == SQLITE_ROW)
                sql << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            sqlite3_finalize(stmt);
            sqlite3_close(from);
            sql << QString("insert into jxc_xtcs (cs_employdate) values ('%1')").arg(schema::kSchemaVersion)
                << "insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100001','admin','100001','')";
            onFile(path, sql);
        }
        const QByteArray before = fileHash(path);

        LoginLogic logic;
        QVERIFY(!logic.openAccountSet(kBranchSet));
        const QString shown = m_prompter->lastText();
        QVERIFY2(shown.contains(messagePart), qPrintable(shown));
        QVERIFY2(shown.contains("jxc_100002.db"), qPrintable(shown));
        for (const char *driverWords : {"Unable", "no such", "malformed", "not a database", "locked"})
            QVERIFY2(!shown.contains(QLatin1String(driverWords), Qt::CaseInsensitive), qPrintable(shown));
        QVERIFY(!db::conn().isOpen());
        QVERIFY(!logic.login(kBranchSet, "admin", ""));
        QVERIFY(ctx().gAdminName.isEmpty());

        // Chosen in the dialog: refused the same way, no operator to log in.
        TF_Login dialog;
        dialog.show();
        dialog.findChild<QComboBox *>("comZt")->setCurrentText(kBranchSet.text);
        QVERIFY(!connectedTo(kBranchSet.code));
        QCOMPARE(dialog.findChild<QComboBox *>("comAdmin")->count(), 0);
        QVERIFY(!dialog.findChild<QPushButton *>("btnOK")->isEnabled());

        QCOMPARE(fileHash(path), before);
        QVERIFY(!QFileInfo::exists(path + "-wal"));
    }

    // A data folder on a network file system is refused with the reason and
    // what works instead, for the account sets and the master database.
    void networkFolderIsRefused()
    {
        db::closeDatabase();
        setFileSystemTypeForTest(0x6969);  // NFS
        LoginLogic logic;
        const ComboItems sets = logic.loadAccountSets();
        const QString masterShown = m_prompter->lastText();
        const bool opened = logic.openAccountSet(kDefaultSet);
        const QString setShown = m_prompter->lastText();
        setFileSystemTypeForTest(std::nullopt);
        QVERIFY(sets.isEmpty());
        QVERIFY(!opened);
        QVERIFY(!db::conn().isOpen());
        for (const QString &shown : {masterShown, setShown}) {
            QVERIFY2(shown.contains("网络文件系统（NFS）"), qPrintable(shown));
            QVERIFY2(shown.contains("同一台电脑"), qPrintable(shown));
        }
        QVERIFY(logic.openAccountSet(kDefaultSet));
    }

    void dialogLogsIn()
    {
        TF_Login dialog;
        dialog.show();
        auto *comZt = dialog.findChild<QComboBox *>("comZt");
        QCOMPARE(comZt->count(), 3);
        QCOMPARE(comZt->itemText(0), QString("默认帐套"));
        dialog.findChild<QComboBox *>("comAdmin")->setCurrentText("张三");
        auto *tpwd = dialog.findChild<QLineEdit *>("tpwd");
        QCOMPARE(tpwd->echoMode(), QLineEdit::Password);

        tpwd->setText("wrong");
        QTest::keyClick(tpwd, Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), QString("用户密码不正确，请重新输入！"));
        QVERIFY(tpwd->text().isEmpty());
        QVERIFY(dialog.isVisible());

        tpwd->setText("12.3-4");
        dialog.findChild<QPushButton *>("btnOK")->click();
        QVERIFY(dialog.loginDone());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(ctx().gAdminName, QString("张三"));
        QCOMPARE(ctx().gAdminSn, QString("100002"));
    }

    void cancelDuringChangeOfOperatorKeepsTheLogin()
    {
        LoginLogic logic;
        QVERIFY(logic.openAccountSet(kDefaultSet));
        QVERIFY(logic.login(kDefaultSet, "admin", ""));

        ctx().gSeleMode = "hb";
        TF_Login dialog;
        dialog.show();
        dialog.findChild<QComboBox *>("comZt")->setCurrentText(kBranchSet.text);
        QVERIFY(connectedTo(kBranchSet.code));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.loginDone());
        // Back on the set still logged in, whose values are unchanged.
        QVERIFY(connectedTo(kDefaultSet.code));
        QCOMPARE(ctx().gZtName, QString("默认帐套"));
        QCOMPARE(ctx().gAdminName, QString("admin"));
    }

    // A change of operator whose upgrade fails leaves the previous login
    // whole: its values and parameters, no log line for the failed one, and
    // Cancel goes back to the account set still logged in.
    void failedChangeOfOperatorKeepsThePreviousLogin()
    {
        LoginLogic logic;
        QVERIFY(logic.openAccountSet(kDefaultSet));
        QVERIFY(logic.login(kDefaultSet, "admin", ""));
        const QString ip = ctx().gLocalIp;
        db::execSql("update jxc_xtcs set cs_xsws=4");  // not reloaded: the login keeps what it loaded

        // The branch set is of an older version, and its upgrade fails.
        {
            const QSqlDatabase branch = db::openConnection("branch", dbFileOf(kBranchSet.code), false);
            db::execSql(branch, "update jxc_xtcs set cs_employdate='',cs_cbjs=3");
            db::execSql(branch,
                        "insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100002','李四','100001','')");
        }
        db::closeConnection("branch");
        schema::setFailingStepForTest("2013-12-10");

        ctx().gSeleMode = "hb";
        TF_Login dialog;
        dialog.show();
        dialog.findChild<QComboBox *>("comZt")->setCurrentText(kBranchSet.text);
        QVERIFY(connectedTo(kBranchSet.code));
        QVERIFY_THROWS_EXCEPTION(DbError, logic.login(kBranchSet, "李四", ""));
        schema::setFailingStepForTest(QString());

        QCOMPARE(db::getSqlValue("select count(*) from jxc_log where log_note='登录系统'"), QString("0"));
        QCOMPARE(ctx().gAdminName, QString("admin"));
        QCOMPARE(ctx().gAdminSn, QString("100001"));
        QCOMPARE(ctx().gZtName, QString("默认帐套"));
        QCOMPARE(ctx().gZtDbName, QString("jxc.db"));
        QCOMPARE(ctx().gLocalIp, ip);
        QCOMPARE(ctx().xsws(), 2);
        QCOMPARE(ctx().cbjs(), 2);

        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.loginDone());
        QVERIFY(connectedTo(kDefaultSet.code));
    }
};

JXC_TEST_CLASS(TestLogin)
#include "tst_login.moc"
