// The login: the account sets offered, the password check, the values and
// parameters after a login in their order, the missing database
// file, and Cancel during a change of operator.
#include "testregistry.h"

#include "fifoguard.h"
#include "fakepasswordserver.h"
#include "testcertificates.h"
#include "fixture.h"
#include "serverlistkit.h"
#include "shelltest.h"

#include "app/login.h"
#include "app/loginlogic.h"
#include "app/shellhooks.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/prompt.h"
#include "core/books/ledgertotals.h"
#include "core/sets/schema.h"
#include "core/sets/serversets.h"
#include "core/sets/setfilecheck.h"
#include "core/sets/upgrade.h"
#include "core/sets/accountset.h"
#include "core/sets/backup.h"
#include "core/db/bookfolder.h"
#include "core/db/progress.h"
#include "core/sets/restore.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include <sqlite3.h>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#endif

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

// The names in a folder (a file and whatever lies beside it).
QStringList namesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden); }

QString trigger()
{
    return QStringLiteral("create trigger evil after insert on jxc_log begin delete from jxc_goods; "
                          "update jxc_admin set a_pwd='x'; end");
}

// The triggers and views of a set beside those it is designed with (the
// ledger's kept totals).
QString foreignTriggersSql()
{
    QStringList names;
    for (const QString &n : ledgerTotalsTriggerNames())
        names << QLatin1Char('\'') + n + QLatin1Char('\'');
    return QStringLiteral("select count(*) from sqlite_master where lower(type) in ('trigger','view') and name not in (%1)")
        .arg(names.join(QLatin1Char(',')));
}

int triggersIn(const QString &path)
{
    sqlite3 *h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(h, foreignTriggersSql().toUtf8().constData(), -1, &stmt, nullptr);
    int n = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(h);
    return n;
}

// `path` becomes a copy of `from` whose trigger is dropped, with a hot
// rollback journal beside it whose rollback brings the trigger back.
void craftHotJournal(const QString &from, const QString &path)
{
    QFile::remove(path);
    QVERIFY(QFile::copy(from, path));
    onFile(path, {"PRAGMA journal_mode=DELETE", trigger()});
    sqlite3 *h = nullptr;
    QVERIFY(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    QVERIFY(sqlite3_exec(h, "PRAGMA synchronous=OFF; BEGIN; drop trigger evil;", nullptr, nullptr, nullptr) == SQLITE_OK);
    const QString saved = path + ".saved";
    QFile::remove(saved);
    QVERIFY(QFile::copy(path + "-journal", saved));
    QVERIFY(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_close(h);
    QVERIFY(!QFileInfo::exists(path + "-journal"));
    QVERIFY(QFile::rename(saved, path + "-journal"));
}

// `path` becomes a copy of `from` in WAL mode whose trigger lies in the
// write-ahead log beside it (no -shm: no program has it open).
void craftTriggerInLog(const QString &from, const QString &path)
{
    const QString work = path + ".work";
    QFile::remove(work);
    QVERIFY(QFile::copy(from, work));
    sqlite3 *h = nullptr;
    QVERIFY(sqlite3_open_v2(QFile::encodeName(work).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    QVERIFY(sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr, nullptr, nullptr)
            == SQLITE_OK);
    QVERIFY(sqlite3_exec(h, trigger().toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK);
    QFile::remove(path);
    QFile::remove(path + "-wal");
    QVERIFY(QFile::copy(work, path));
    QVERIFY(QFile::copy(work + "-wal", path + "-wal"));
    sqlite3_close(h);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(work + QLatin1String(suffix));
}

// How many times the pages of a set file were read whole (the note of the
// full check) while `p` was listening.
int fullChecks(const ScriptedProgress &p)
{
    int n = 0;
    for (const ScriptedProgress::Record &r : p.records())
        n += r.label == kCheckingAccountSetText ? 1 : 0;
    return n;
}

// Where a table's root page lies in the file of the account-set connection.
qint64 rootPageOffset(const QString &table)
{
    const qint64 page =
        db::getSqlValue("select rootpage from sqlite_master where type='table' and name=?", {table}).toLongLong();
    return (page - 1) * db::getSqlValue("PRAGMA page_size").toLongLong();
}

// Overwrites 12 bytes at `offset`, as a failing disk or another program
// might.
void overwriteTwelveBytes(const QString &path, qint64 offset)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    QCOMPARE(f.write(QByteArray(12, char(0xa5))), qint64(12));
}

// The rows the master database keeps of a set file's clean state.
int rememberedRows(const QString &path)
{
    db::connectZtDatabase();
    const int n = db::getSqlValue(db::ztConn(), "select count(*) from jxc_ztcheck where zc_path=?",
                                  {QFileInfo(path).canonicalFilePath()})
                      .toInt();
    db::closeZtDatabase();
    return n;
}

// The address of `asking` (a server that asks for a password), kept as the
// server of this machine: its list database "jxc_books", user "clerk";
// `pinned` names the test certificate whose fingerprint the desk confirmed
// before (none: not yet).
db::ServerAddress keepAskingServer(const jxctest::FakePasswordServer &asking, const QString &pinned = {})
{
    using Certs = jxctest::TestCertificates;
    db::ServerAddress a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = asking.port();
    a.database = QStringLiteral("jxc_books");
    a.user = QStringLiteral("clerk");
    db::connectZtDatabase();
    if (!setServerOfThisMachine(db::ztConn(), a))
        a = db::ServerAddress();
    else if (!pinned.isEmpty())
        db::execSql(db::ztConn(), QStringLiteral("update jxc_ztserver set zs_fingerprint=?, zs_pincert=?"),
                    {Certs::fingerprint(pinned), QString::fromLatin1(Certs::pem(pinned))});
    db::closeZtDatabase();
    return a;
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
        // The sets here are files of this machine on every run (the
        // server's sets are TestLoginServerSetsNeedAServer's): on a server
        // run the built-in set is made a file too and connected.
        if (jxctest::onServer()) {
            schema::createAccountSetDatabase(dbFileOf(kDefaultSet.code));
            db::connectDatabase(kDefaultSet.code);
        }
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


    // Crafted books: each is refused when the set is opened and when it is
    // chosen for a restore, with the books and the file as they were and
    // nothing new beside the file. A file swapped after its check is caught
    // by the last look through the program's own connection at an opening,
    // and a restore writes the copy it checked; planner statistics refuse an
    // opening and are left out of a restore.
    void craftedBooksAtOpenAndAtRestore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("messagePart");
        QTest::addColumn<bool>("restored");
        QTest::newRow("trigger typed Trigger") << "Trigger" << "触发器或视图" << false;
        QTest::newRow("view typed VIEW") << "VIEW" << "触发器或视图" << false;
        QTest::newRow("trigger typed table") << "tableText" << "本程序" << false;
        QTest::newRow("hot journal that brings a trigger back") << "journal" << "-journal" << false;
        QTest::newRow("trigger in the write-ahead log beside it") << "wal" << "触发器或视图" << false;
        QTest::newRow("file swapped after the check") << "swapped" << "触发器或视图" << true;
        QTest::newRow("header marked read-only") << "readOnly" << "只读" << false;
        QTest::newRow("row numbers used up") << "sequence" << "jxc_log" << false;
        QTest::newRow("planner statistics") << "stat" << "数据分布统计" << true;
        QTest::newRow("a pipe named like a book") << "fifo" << "不是本程序的帐套数据库" << false;
        QTest::newRow("link into a network folder") << "link" << "NFS" << false;
        QTest::newRow("plain trigger") << "trigger" << "触发器或视图" << false;
        QTest::newRow("index of its own") << "index" << "idx_goods_class_unique" << false;
        QTest::newRow("schema version from the future") << "future" << "2999-12-31" << false;
    }
    void craftedBooksAtOpenAndAtRestore()
    {
        QFETCH(QString, kind);
        QFETCH(QString, messagePart);
        QFETCH(bool, restored);
#ifdef Q_OS_WIN
        if (kind == "fifo")
            QSKIP("POSIX only: Windows has no named pipe in a folder");
        if (kind == "link")
            QSKIP("POSIX only: QFile::link makes a shortcut, not a link, on Windows");
#endif
        ctx().gZtName = "默认帐套";
        ctx().gAdminName = "admin";
        db::connectDatabase(kDefaultSet.code);
        db::execSql("insert into jxc_log (log_time,a_name,log_note) values ('2024-01-01','marker','books')");
        db::execSql("insert into jxc_goods (g_sn,g_name) values ('G1','商品一')");
        const QString goods = db::getSqlValue("select count(*) from jxc_goods");
        const QString clean = m_set->folder() + "/clean.DAT";
        copyDatabaseFile(dbFileOf(kBranchSet.code), clean);
        onFile(clean, {"insert into jxc_log (log_time,a_name,log_note) values ('2024-01-02','marker','backup')"});
        QTemporaryDir nfs;  // the network folder of the link
        setFileSystemLookupForTest([nfs = nfs.path()](const QString &path) {
            return FileSystemInfo{true, path.startsWith(QFileInfo(nfs).canonicalFilePath()) ? 0x6969 : 0xEF53, QString()};
        });
        struct Reset {
            ~Reset()
            {
                setFileSystemLookupForTest(nullptr);
                setAfterCheckHookForTest(nullptr);
            }
        } reset;

        // Makes `path` the crafted file (its folder holds nothing else of it).
        const auto craft = [&](const QString &path) {
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(path + QLatin1String(suffix));
            const auto withSql = [&](const QStringList &sql) {
                QVERIFY(QFile::copy(clean, path));
                onFile(path, sql);
            };
            if (kind == "Trigger")
                withSql({trigger(), "PRAGMA writable_schema=ON",
                         "update sqlite_master set type='Trigger' where name='evil'", "PRAGMA writable_schema=OFF"});
            else if (kind == "VIEW")
                withSql({"create view v as select * from jxc_goods", "PRAGMA writable_schema=ON",
                         "update sqlite_master set type='VIEW' where name='v'", "PRAGMA writable_schema=OFF"});
            else if (kind == "tableText")
                withSql({trigger(), "PRAGMA writable_schema=ON",
                         "update sqlite_master set type='table' where name='evil'", "PRAGMA writable_schema=OFF"});
            else if (kind == "journal")
                craftHotJournal(clean, path);
            else if (kind == "wal")
                craftTriggerInLog(clean, path);
            else if (kind == "swapped" || kind == "stat")
                withSql(kind == "stat" ? QStringList{"ANALYZE"} : QStringList{});
            else if (kind == "readOnly") {
                QVERIFY(QFile::copy(clean, path));
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadWrite));
                f.seek(18);
                f.write(QByteArray(1, char(3)));
            } else if (kind == "sequence")
                withSql({"update sqlite_sequence set seq=9223372036854775807 where name='jxc_log'"});
            else if (kind == "fifo")
                QVERIFY(jxctest::FifoGuard::makePipe(path));
            else if (kind == "link") {
                const QString target = nfs.filePath(QFileInfo(path).fileName());
                QFile::remove(target);
                QVERIFY(QFile::copy(clean, target));
                QVERIFY(QFile::link(target, path));
            } else if (kind == "trigger")
                withSql({trigger()});
            else if (kind == "index")
                withSql({"create unique index idx_goods_class_unique on jxc_goods (gc_sn)"});
            else if (kind == "future")
                withSql({"update jxc_xtcs set cs_employdate='2999-12-31'"});
        };
        // The trigger-laden file that a swap puts in place.
        const QString evil = m_set->folder() + "/evil.DAT";
        QVERIFY(QFile::copy(clean, evil));
        onFile(evil, {trigger(), "PRAGMA journal_mode=WAL"});

        // --- restore: the books in use stay as they were -------------------
        const QString candidate = m_set->folder() + "/candidate/backup.DAT";
        QVERIFY(QDir().mkpath(QFileInfo(candidate).absolutePath()));
        craft(candidate);
        if (kind == "journal") {
            // The craft works: a connection that reads the file rolls the trigger back in.
            const QString probe = m_set->folder() + "/probe/backup.DAT";
            QDir().mkpath(QFileInfo(probe).absolutePath());
            QVERIFY(QFile::copy(candidate, probe));
            QVERIFY(QFile::copy(candidate + "-journal", probe + "-journal"));
            QCOMPARE(triggersIn(probe), 1);
        }
        const QStringList besideBefore = namesIn(QFileInfo(candidate).absolutePath());
        const QByteArray candidateHash = kind == "fifo" ? QByteArray() : fileHash(candidate);
        if (kind == "swapped")
            setAfterCheckHookForTest([&] {
                QFile::remove(candidate);
                QVERIFY(QFile::copy(evil, candidate));
            });
        const RestoreOutcome outcome = restoreCurrentDatabase(candidate, m_set->folder());
        setAfterCheckHookForTest(nullptr);
        QCOMPARE(outcome.done, restored);
        if (!restored) {
            QVERIFY2(outcome.error.contains(messagePart), qPrintable(outcome.error));
            QCOMPARE(db::getSqlValue("select group_concat(log_note) from jxc_log where a_name='marker'"),
                     QString("books"));
            QCOMPARE(db::getSqlValue("select count(*) from jxc_goods"), goods);
        } else {
            QCOMPARE(db::getSqlValue("select group_concat(log_note) from jxc_log where a_name='marker'"),
                     QString("backup"));
            QCOMPARE(db::getSqlValue("select count(*) from sqlite_master where name like 'sqlite_stat%'"), QString("0"));
        }
        QCOMPARE(db::getSqlValue(foreignTriggersSql()), QString("0"));
        if (kind != "swapped" && kind != "fifo")
            QCOMPARE(fileHash(candidate), candidateHash);
        QCOMPARE(namesIn(QFileInfo(candidate).absolutePath()), besideBefore);
        for (const char *driverWords : {"locked", "malformed", "unable", "readonly", "disk is full"})
            QVERIFY2(!outcome.error.contains(QLatin1String(driverWords), Qt::CaseInsensitive), qPrintable(outcome.error));

        // --- open: the branch set is the crafted file -----------------------
        const QString path = dbFileOf(kBranchSet.code);
        craft(path);
        const QByteArray pathHash = kind == "fifo" ? QByteArray() : fileHash(path);
        const auto besideBook = [&] {
            return namesIn(db::dataFolder()).filter(QFileInfo(path).fileName());
        };
        const QStringList dataBefore = besideBook();
        if (kind == "swapped")
            setAfterCheckHookForTest([&] {
                QFile::remove(path);
                QVERIFY(QFile::copy(evil, path));
            });
        LoginLogic logic;
        QVERIFY(!logic.openAccountSet(kBranchSet));
        setAfterCheckHookForTest(nullptr);
        const QString shown = m_prompter->lastText();
        QVERIFY2(shown.contains(messagePart), qPrintable(shown));
        for (const char *driverWords : {"locked", "malformed", "unable", "readonly", "disk is full"})
            QVERIFY2(!shown.contains(QLatin1String(driverWords), Qt::CaseInsensitive), qPrintable(shown));
        QVERIFY(!db::conn().isOpen());
        QVERIFY(!logic.login(kBranchSet, "admin", ""));
        QVERIFY(ctx().gAdminSn.isEmpty());
        if (kind == "swapped")
            QCOMPARE(fileHash(path), fileHash(evil));
        else if (kind != "fifo")
            QCOMPARE(fileHash(path), pathHash);
        QCOMPARE(besideBook(), dataBefore);
    }

    // A pipe named like the journal, log or index beside a set: the set is
    // refused with a reason in words of the program, the login goes on (a
    // pipe opened by SQLite's look for an unfinished journal held the
    // program up for good), and the pipe is left where it was.
    void pipesBesideABookDoNotHoldTheLoginUp_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("journal") << "-journal";
        QTest::newRow("write-ahead log") << "-wal";
        QTest::newRow("wal-index") << "-shm";
    }
    void pipesBesideABookDoNotHoldTheLoginUp()
    {
#ifdef Q_OS_WIN
        QSKIP("POSIX only: Windows has no named pipe in a folder");
#else
        QFETCH(QString, suffix);
        const QString pipe = dbFileOf(kBranchSet.code) + suffix;
        QVERIFY(jxctest::FifoGuard::makePipe(pipe));
        LoginLogic logic;
        bool opened = false;
        {
            jxctest::FifoGuard guard({pipe});
            opened = logic.openAccountSet(kBranchSet);
            QVERIFY2(!guard.stop(), "the login was held up by the pipe");
        }
        QVERIFY(!opened);
        const QString shown = m_prompter->lastText();
        QVERIFY2(shown.contains(QString("“jxc_100002.db%1”不是普通文件").arg(suffix)), qPrintable(shown));
        QVERIFY2(shown.contains("不能打开该帐套！"), qPrintable(shown));
        for (const char *driverWords : {"i/o", "unable", "disk", "fetch"})
            QVERIFY2(!shown.contains(QLatin1String(driverWords), Qt::CaseInsensitive), qPrintable(shown));
        QVERIFY(!db::conn().isOpen());
        struct stat st {};
        QCOMPARE(lstat(QFile::encodeName(pipe).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        // Once it is gone, the set opens.
        QVERIFY(QFile::remove(pipe));
        QVERIFY(logic.openAccountSet(kBranchSet));
#endif
    }

    // The morning login: a set that the program closed cleanly itself and
    // finds as it left it is not read whole again; a file changed behind its
    // back is.
    void cleanReopenSkipsTheFullCheck()
    {
        LoginLogic logic;
        {
            ScriptedProgress progress;
            QVERIFY(logic.openAccountSet(kBranchSet));
            QCOMPARE(fullChecks(progress), 1);
            QVERIFY(logic.login(kBranchSet, "admin", ""));
        }
        closeAccountSet();  // the program closes its set cleanly
        QVERIFY(!QFileInfo::exists(dbFileOf(kBranchSet.code) + "-wal"));
        {
            ScriptedProgress progress;
            QVERIFY(logic.openAccountSet(kBranchSet));
            QCOMPARE(fullChecks(progress), 0);
        }
        // Closed without the program's check (another program wrote it
        // since): read whole again, and refused when its pages are damaged.
        closeAccountSet();
        onFile(dbFileOf(kBranchSet.code), {"insert into jxc_log (log_note) values ('written behind its back')"});
        {
            ScriptedProgress progress;
            QVERIFY(logic.openAccountSet(kBranchSet));
            QCOMPARE(fullChecks(progress), 1);
        }
        closeAccountSet();
        {
            ScriptedProgress progress;
            QVERIFY(logic.openAccountSet(kBranchSet));
            QCOMPARE(fullChecks(progress), 0);
        }
        closeAccountSet();
        // Same size, same modification time, one page damaged by hand: the
        // header's change counter or the time tells; here the time is set
        // back, so the change counter must.
        const QString path = dbFileOf(kBranchSet.code);
#ifdef Q_OS_WIN
        QSKIP("POSIX only: the file's times are set back to the nanosecond (utimensat)");
#else
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(24);
            QByteArray counter = f.read(4);
            counter[3] = char(counter[3] + 1);
            f.seek(24);
            f.write(counter);
        }
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        {
            ScriptedProgress progress;
            QVERIFY(logic.openAccountSet(kBranchSet));
            QCOMPARE(fullChecks(progress), 1);
        }
        // A remembered set whose schema gained a trigger is refused all the
        // same: only the reading of the pages is spared.
        closeAccountSet();
        QVERIFY(logic.openAccountSet(kBranchSet));
        closeAccountSet();
        struct stat now {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &now), 0);
        onFile(path, {trigger()});
        const struct timespec again[2] = {now.st_atim, now.st_mtim};
        utimensat(AT_FDCWD, QFile::encodeName(path).constData(), again, 0);
        QVERIFY(!logic.openAccountSet(kBranchSet));
        QVERIFY(m_prompter->lastText().contains("触发器或视图"));
#endif
    }

    // Size, modification time, inode and change counter as the program left
    // them, but 12 bytes of a table's root page overwritten and the
    // modification time set back: the change time, which no user can set
    // back, tells, and the pages are read whole.
    void damagedPageBehindARememberedStateIsRefused()
    {
#ifdef Q_OS_WIN
        QSKIP("POSIX only: the file's times are set back to the nanosecond (utimensat)");
#else
        const QString path = dbFileOf(kBranchSet.code);
        LoginLogic logic;
        QVERIFY(logic.openAccountSet(kBranchSet));
        const qint64 root = rootPageOffset("jxc_goods");
        closeAccountSet();
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        // File times move in clock ticks of a few milliseconds.
        QTest::qSleep(50);
        overwriteTwelveBytes(path, root);
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_ino, before.st_ino);

        ScriptedProgress progress;
        QVERIFY(!logic.openAccountSet(kBranchSet));
        QCOMPARE(fullChecks(progress), 1);
        QVERIFY2(m_prompter->lastText().contains("已损坏"), qPrintable(m_prompter->lastText()));
        QVERIFY(!db::conn().isOpen());
#endif
    }

    // A damaged page met while the set is in use (its opening trusted the
    // remembered state): the operator is told in words what to do, the
    // remembered state is forgotten at once, the close does not remember
    // the damaged file again, and the next opening reads it whole and
    // refuses it.
    void damageMetInUseForgetsTheCleanState()
    {
        const QString path = dbFileOf(kBranchSet.code);
        LoginLogic logic;
        QVERIFY(logic.openAccountSet(kBranchSet));
        const qint64 root = rootPageOffset("jxc_goods");
        closeAccountSet();
        QCOMPARE(rememberedRows(path), 1);
        {
            ScriptedProgress progress;
            QVERIFY(logic.openAccountSet(kBranchSet));
            QCOMPARE(fullChecks(progress), 0);
        }
        overwriteTwelveBytes(path, root);
        QString shown;
        try {
            db::execSql("insert into jxc_goods (g_sn,g_name) values ('900001','新商品')");
        } catch (const DbError &e) {
            shown = e.message();
        }
        QVERIFY2(shown.contains("帐套数据库文件已损坏"), qPrintable(shown));
        QVERIFY2(shown.contains("“备份/恢复数据库”"), qPrintable(shown));
        QVERIFY2(!shown.contains("malformed", Qt::CaseInsensitive), qPrintable(shown));
        QCOMPARE(rememberedRows(path), 0);

        closeAccountSet();
        QCOMPARE(rememberedRows(path), 0);
        ScriptedProgress progress;
        QVERIFY(!logic.openAccountSet(kBranchSet));
        QCOMPARE(fullChecks(progress), 1);
        QVERIFY2(m_prompter->lastText().contains("已损坏"), qPrintable(m_prompter->lastText()));
    }

    // A remembered set is still read whole now and then: at every tenth
    // opening since its last whole check.
    void everyTenthOpeningReadsTheSetWhole()
    {
        LoginLogic logic;
        QList<int> whole;
        for (int opening = 1; opening <= 21; ++opening) {
            ScriptedProgress progress;
            QVERIFY(logic.openAccountSet(kBranchSet));
            if (fullChecks(progress) > 0)
                whole << opening;
            closeAccountSet();
        }
        QCOMPARE(whole, QList<int>({1, 11, 21}));
    }

    // ... and when its last whole check is more than a week old.
    void aWeekOldWholeCheckIsDoneAgain_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("whole");
        QTest::newRow("six days ago") << 6 << false;
        QTest::newRow("eight days ago") << 8 << true;
        QTest::newRow("in the future (the clock was set back)") << -3 << true;
    }
    void aWeekOldWholeCheckIsDoneAgain()
    {
        QFETCH(int, daysAgo);
        QFETCH(bool, whole);
        LoginLogic logic;
        QVERIFY(logic.openAccountSet(kBranchSet));
        closeAccountSet();
        db::connectZtDatabase();
        int rows = 0;
        try {
            rows = db::execSql(db::ztConn(), "update jxc_ztcheck set zc_fullcheck=?",
                               {QDateTime::currentDateTime().addDays(-daysAgo).toString("yyyy-MM-dd HH:mm:ss")});
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        db::closeZtDatabase();
        QCOMPARE(rows, 1);
        ScriptedProgress progress;
        QVERIFY(logic.openAccountSet(kBranchSet));
        QCOMPARE(fullChecks(progress), whole ? 1 : 0);
    }

    // What lies beside a remembered set decides whether its clean state
    // holds: the empty write-ahead log that a read-only reader (a backup
    // tool) leaves is as clean as none; a log another program writes into
    // is not.
    void whatLiesBesideARememberedSet_data()
    {
        QTest::addColumn<QString>("beside");
        QTest::addColumn<int>("whole");
        QTest::newRow("an empty log left by a reader") << "reader" << 0;
        QTest::newRow("a log with another program's write") << "writer" << 1;
    }
    void whatLiesBesideARememberedSet()
    {
        QFETCH(QString, beside);
        QFETCH(int, whole);
        const QString path = dbFileOf(kBranchSet.code);
        LoginLogic logic;
        QVERIFY(logic.openAccountSet(kBranchSet));
        closeAccountSet();
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &other,
                                 beside == "reader" ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        const char *sql = beside == "reader" ? "select count(*) from jxc_admin"
                                             : "insert into jxc_log (log_note) values ('another program')";
        QCOMPARE(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        if (beside == "reader") {
            sqlite3_close(other);
            other = nullptr;
            QVERIFY(QFileInfo::exists(path + "-wal"));
            QCOMPARE(QFileInfo(path + "-wal").size(), qint64(0));
        } else {
            QVERIFY(QFileInfo(path + "-wal").size() > 0);
        }
        ScriptedProgress progress;
        QVERIFY(logic.openAccountSet(kBranchSet));
        QCOMPARE(fullChecks(progress), whole);
        sqlite3_close(other);
    }

    // A designed index that the set lacks is made by the login's upgrade;
    // one that cannot be made (the rows it keeps apart repeat) refuses the
    // set, saying what repeats, and the login leaves nothing behind.
    void missingDesignedIndexesAtLogin_data()
    {
        QTest::addColumn<bool>("repeated");
        QTest::newRow("open payments of two sales") << false;
        QTest::newRow("two open payments of one sale") << true;
    }
    void missingDesignedIndexesAtLogin()
    {
        QFETCH(bool, repeated);
        const QString insert = "insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,dd_state) values ('%1','%2',%3,0)";
        onFile(dbFileOf(kBranchSet.code),
               {"drop index idx_jxc_wxfkdd_gl_djh", "drop index idx_jxc_wxfkdd_out_trade_no",
                insert.arg("P1", "XS2401010001", "12.5"),
                insert.arg("P2", repeated ? "XS2401010001" : "XS2401010002", "8")});
        const QString indexes = "select count(*) from sqlite_master where name in "
                                "('idx_jxc_wxfkdd_gl_djh','idx_jxc_wxfkdd_out_trade_no')";
        LoginLogic logic;
        QVERIFY(logic.openAccountSet(kBranchSet));
        QCOMPARE(logic.login(kBranchSet, "admin", ""), !repeated);
        if (repeated) {
            const QString shown = m_prompter->lastText();
            QVERIFY2(shown.contains("同一张销售单（XS2401010001）"), qPrintable(shown));
            QVERIFY2(shown.contains("不能打开该帐套！"), qPrintable(shown));
            for (const char *internal : {"wxfkdd", "idx_", "unique", "constraint"})
                QVERIFY2(!shown.contains(QLatin1String(internal), Qt::CaseInsensitive), qPrintable(shown));
            QVERIFY(ctx().gAdminName.isEmpty());
            QCOMPARE(db::getSqlValue("select count(*) from jxc_log where log_note='登录系统'"), QString("0"));
            QCOMPARE(db::getSqlValue(indexes), QString("0"));
        } else {
            QCOMPARE(ctx().gAdminName, QString("admin"));
            QCOMPARE(db::getSqlValue(indexes), QString("2"));
        }
    }

    // A set lacking a column the program reads: one of the current version
    // is refused by the check when it is chosen; an older one, whose
    // upgrade makes no such column, is refused at the login after its
    // upgrade, which leaves nothing behind (no log row, the version as it
    // was), and no operator is logged in.
    void aSetLackingAColumnIsNotUsed_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("refusedWhenChosen");
        QTest::newRow("of the current version") << QString(schema::kSchemaVersion) << true;
        QTest::newRow("of an older version") << QString("2016-01-01") << false;
    }
    void aSetLackingAColumnIsNotUsed()
    {
        QFETCH(QString, version);
        QFETCH(bool, refusedWhenChosen);
        const QString path = dbFileOf(kBranchSet.code);
        onFile(path, {"alter table jxc_khxx drop column kh_tele",
                      QString("update jxc_xtcs set cs_employdate='%1'").arg(version)});
        LoginLogic logic;
        if (refusedWhenChosen) {
            QVERIFY(!logic.openAccountSet(kBranchSet));
        } else {
            QVERIFY(logic.openAccountSet(kBranchSet));
            QVERIFY(!logic.login(kBranchSet, "admin", ""));
            QCOMPARE(db::getSqlValue("select count(*) from jxc_log where log_note='登录系统'"), QString("0"));
            QCOMPARE(db::getSqlValue("select cs_employdate from jxc_xtcs"), version);
        }
        const QString shown = m_prompter->lastText();
        QVERIFY2(shown.contains("表jxc_khxx缺少列kh_tele") && shown.contains("不能打开该帐套！"), qPrintable(shown));
        QVERIFY(ctx().gAdminName.isEmpty());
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
    // A server of this machine that cannot be reached is told beside the
    // list in the program's words, without a box; the local sets stay.
    void unreachableServerLeavesTheLocalSets()
    {
        db::ServerAddress a;
        a.host = "/nonexistent-jxc-folder";
        a.database = "jxc_books";
        a.user = "clerk";
        db::connectZtDatabase();
        QVERIFY(setServerOfThisMachine(db::ztConn(), a));
        db::closeZtDatabase();
        ScriptedProgress notes;
        TF_Login dialog;
        dialog.show();
        QCOMPARE(dialog.findChild<QComboBox *>("comZt")->count(), 3);
        // The wait for the server has its note.
        QVERIFY(std::any_of(notes.records().begin(), notes.records().end(), [](const ScriptedProgress::Record &r) {
            return r.label == kReadingServerSetsText && r.ended;
        }));
        auto *note = dialog.findChild<QLabel *>("lServer");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), serverRefusalText(db::ServerRefusal::Unreachable));
        QVERIFY(!dialog.findChild<QLineEdit *>("tServerPwd")->isVisible());
        QVERIFY(m_prompter->records().isEmpty());
        QVERIFY(dialog.findChild<QPushButton *>("btnOK")->isEnabled());
    }

    // A server that asks for a password the desk's password file does not
    // give (over TLS, its certificate confirmed): the login shows the row for it; what is typed is kept in
    // memory only and tried at once (Enter), and a refused one is told.
    void serverPasswordAskedAtLogin()
    {
        using Certs = jxctest::TestCertificates;
        if (!Certs::available())
            QSKIP(Certs::whyMissing());
        jxctest::FakePasswordServer asking(Certs::pem("server"), Certs::key("server"));
        const db::ServerAddress a = keepAskingServer(asking, "server");
        QVERIFY(a.port != 0);
        TF_Login dialog;
        dialog.show();
        auto *note = dialog.findChild<QLabel *>("lServer");
        auto *password = dialog.findChild<QLineEdit *>("tServerPwd");
        QCOMPARE(note->text(), serverRefusalText(db::ServerRefusal::PasswordNeeded));
        QVERIFY(password->isVisible());
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QVERIFY(dialog.findChild<QPushButton *>("btnServer")->isVisible());
        QCOMPARE(dialog.findChild<QComboBox *>("comZt")->count(), 3);
        // The window grew with the rows: the note is whole (as high as its
        // wrapped text) and above the buttons.
        const auto top = [&](QWidget *w) { return w->mapTo(&dialog, QPoint(0, 0)).y(); };
        auto *ok = dialog.findChild<QPushButton *>("btnOK");
        QVERIFY2(note->height() >= note->heightForWidth(note->width()),
                 qPrintable(QString("%1 < %2").arg(note->height()).arg(note->heightForWidth(note->width()))));
        QVERIFY2(top(note) + note->height() <= top(ok), qPrintable(QString("%1+%2 > %3").arg(top(note)).arg(note->height()).arg(top(ok))));
        QVERIFY(top(dialog.findChild<QPushButton *>("btnServer")) + 10 <= top(ok));
        QDir().mkpath("/tmp/shots");
        QVERIFY(dialog.grab().save("/tmp/shots/app_login_serverpassword.png"));

        password->setText("Not-Right");
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(asking.passwordsOffered() > 0);
        QVERIFY(!dialog.loginDone());
        QCOMPARE(note->text(), serverRefusalText(db::ServerRefusal::WrongPassword));
        QVERIFY(password->isVisible());
        QVERIFY(password->text().isEmpty());
        QCOMPARE(rememberedServerPassword(a), QString("Not-Right"));
        QVERIFY(m_prompter->records().isEmpty());
        rememberServerPassword(a, QString());
        // Kept in memory, never in the master database.
        QFile master(db::masterDatabasePath());
        QVERIFY(master.open(QIODevice::ReadOnly));
        QVERIFY(!master.readAll().contains("Not-Right"));
    }

    void noPasswordToAnUncheckedServer_data()
    {
        QTest::addColumn<QString>("shown");   // the stand-in's certificate (none: no TLS)
        QTest::addColumn<QString>("pinned");  // the certificate the desk confirmed before
        QTest::addColumn<bool>("confirm");    // the answer to the question of first use
        QTest::addColumn<int>("refusal");
        using R = db::ServerRefusal;
        QTest::newRow("a server without TLS") << "" << "" << true << int(R::NoTls);
        QTest::newRow("a server without TLS where one was confirmed") << "" << "server" << true << int(R::NoTls);
        QTest::newRow("first use, not confirmed") << "server" << "" << false << int(R::CertificateUnconfirmed);
        QTest::newRow("another certificate than the confirmed one")
            << "other" << "server" << true << int(R::CertificateChanged);
    }
    // A stand-in at the server's address that offers no TLS or shows
    // another certificate: the login lists the local sets and says why, and
    // neither the list nor a login to a server set sends the password the
    // operator typed.
    void noPasswordToAnUncheckedServer()
    {
        QFETCH(QString, shown);
        QFETCH(QString, pinned);
        QFETCH(bool, confirm);
        QFETCH(int, refusal);
        using Certs = jxctest::TestCertificates;
        if (!Certs::available())
            QSKIP(Certs::whyMissing());
        jxctest::FakePasswordServer asking(shown.isEmpty() ? QByteArray() : Certs::pem(shown),
                                           shown.isEmpty() ? QByteArray() : Certs::key(shown));
        const db::ServerAddress a = keepAskingServer(asking, pinned);
        QVERIFY(a.port != 0);
        rememberServerPassword(a, "Typed-At-Login");
        m_prompter->answer(confirm ? PromptAnswer::Yes : PromptAnswer::No);
        {
            TF_Login dialog;
            dialog.show();
            auto *note = dialog.findChild<QLabel *>("lServer");
            QVERIFY(note->isVisible());
            QCOMPARE(note->text(), serverRefusalText(db::ServerRefusal(refusal)));
            QVERIFY(!dialog.findChild<QLineEdit *>("tServerPwd")->isVisible());
            QCOMPARE(dialog.findChild<QComboBox *>("comZt")->count(), 3);
        }
        QCOMPARE(LoginLogic::connectAccountSet(serverSetCode("jxc_books_100001")),
                 serverRefusalText(db::ServerRefusal(refusal)));
        QCOMPARE(asking.passwordsOffered(), 0);
        rememberServerPassword(a, QString());
    }

    // The server password row by the keyboard alone: Tab from the operator's
    // password goes down the dialog as it is laid out (the server password,
    // its button, then 确定 and 取消), Enter in the row tries the password,
    // and the focus is back on the operator's password afterwards.
    void serverPasswordRowByKeyboard()
    {
        using Certs = jxctest::TestCertificates;
        if (!Certs::available())
            QSKIP(Certs::whyMissing());
        jxctest::FakePasswordServer asking(Certs::pem("server"), Certs::key("server"));
        const db::ServerAddress a = keepAskingServer(asking, "server");
        QVERIFY(a.port != 0);
        TF_Login dialog;
        dialog.show();
        // What the window manager does when the dialog opens (none runs
        // offscreen or on a bare X server).
        QApplication::setActiveWindow(&dialog);
        if (!QTest::qWaitForWindowActive(&dialog))
            qWarning("the login dialog is not active");
        auto *password = dialog.findChild<QLineEdit *>("tServerPwd");
        QVERIFY(password->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("tpwd"));
        const QString shots = qEnvironmentVariable("JXC_SCREENSHOTS");
        if (!shots.isEmpty())
            dialog.grab().save(shots + "/login_serverpassword.png");
        QStringList order;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"tServerPwd", "btnServer", "btnOK", "btnCancel"}));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), password);
        QTest::keyClicks(password, "Not-Right");
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(asking.passwordsOffered() > 0);
        QCOMPARE(dialog.findChild<QLabel *>("lServer")->text(), serverRefusalText(db::ServerRefusal::WrongPassword));
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("tpwd"));
        rememberServerPassword(a, QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.loginDone());
    }
};

JXC_TEST_CLASS(TestLogin)

// Logging in to a set on the server needs the test server; skipped on
// SQLite runs. (The test server trusts its socket: a password that the
// server asks for cannot be produced there.)
class TestLoginServerSetsNeedAServer : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<jxctest::TestServerList> m_server;
    AccountSet m_serverSet;

private Q_SLOTS:
    void init()
    {
        if (!jxctest::onServer())
            QSKIP("server account sets need the test server (JXC_TEST_ENGINE=postgres)");
        ctx().reset();
        shellHooks() = ShellHooks();
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The built-in set is a file of this machine, also on server runs.
        if (!QFileInfo::exists(dbFileOf(kDefaultSet.code)))
            schema::createAccountSetDatabase(dbFileOf(kDefaultSet.code));
        m_server = std::make_unique<jxctest::TestServerList>();
        ServerSetList list(m_server->address());
        QCOMPARE(int(list.open()), int(db::ServerRefusal::None));
        m_serverSet = *list.byId(list.add("总店", ""));
    }
    void cleanup()
    {
        if (!jxctest::onServer())
            return;
        closeAccountSet();
        m_server.reset();
        m_prompter.reset();
        m_set.reset();
        shellHooks() = ShellHooks();
        ctx().reset();
    }

    // Offered after the local sets; chosen, its operators are listed; the
    // login upgrades its schema as a file set's does.
    void offeredChosenAndLoggedInto()
    {
        TF_Login dialog;
        dialog.show();
        auto *comZt = dialog.findChild<QComboBox *>("comZt");
        QCOMPARE(comZt->count(), 2);
        QCOMPARE(comZt->itemText(1), QString("总店") + kServerSetNameSuffix);
        QVERIFY(!dialog.findChild<QLabel *>("lServer")->isVisible());
        comZt->setCurrentIndex(1);
        QCOMPARE(dialog.findChild<QComboBox *>("comAdmin")->currentText(), QString("admin"));
        // Sitting at the login, the desk holds no session in the set (it
        // would count as working there).
        QVERIFY(!db::conn().isOpen());
        {
            ServerSetList list(m_server->address());
            QCOMPARE(int(list.open()), int(db::ServerRefusal::None));
            // (A closed connection's backend leaves a moment after the close.)
            QTRY_COMPARE(db::getSqlValue(list.db(), "select count(*) from pg_stat_activity where datname=?",
                                         {m_serverSet.dbName}),
                         QString("0"));
        }
        QTest::keyClick(dialog.findChild<QLineEdit *>("tpwd"), Qt::Key_F5);
        QVERIFY(dialog.loginDone());
        QVERIFY(db::isPostgres(db::conn()));
        QCOMPARE(db::conn().databaseName(), m_serverSet.dbName);
        QCOMPARE(ctx().gZtDbName, serverSetCode(m_serverSet.dbName));
        QCOMPARE(ctx().gZtName, QString("总店") + kServerSetNameSuffix);
        QCOMPARE(db::getSqlValue("select cs_employdate from jxc_xtcs"), QString(schema::kSchemaVersion));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_log where log_note='登录系统'"), QString("1"));
    }

    // A set of a later version is refused with the reason, and the
    // connection is not left on it.
    void aNewerSetIsRefused()
    {
        QCOMPARE(connectServerAccountSet(m_serverSet.dbName), QString());
        db::execSql("update jxc_xtcs set cs_employdate=?", {"2999-01-01"});
        closeAccountSet();
        LoginLogic logic;
        const ComboItems sets = logic.loadAccountSets();
        QCOMPARE(sets.size(), 2);
        QVERIFY(!logic.openAccountSet(sets.at(1)));
        QCOMPARE(m_prompter->lastText(), serverRefusalText(db::ServerRefusal::VersionTooNew));
        QVERIFY(!db::conn().isOpen());
    }

    // A set a desk left unfinished when it ended (a copy killed midway) can
    // only be dropped by the owner: a desk's login leaves it on the server
    // and does not offer it.
    void anAbandonedUnfinishedSetIsNotOffered()
    {
        qint64 abandoned = 0;
        {
            ServerSetList copier(m_server->address());
            QCOMPARE(int(copier.open()), int(db::ServerRefusal::None));
            abandoned = copier.add("半途", "", false);
            QVERIFY(abandoned != 0);
        }  // the copier's sessions end here, its hold on the row with them
        LoginLogic logic;
        const ComboItems sets = logic.loadAccountSets();
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets.at(1).code, serverSetCode(m_serverSet.dbName));
        ServerSetList desk(m_server->address());
        QCOMPARE(int(desk.open()), int(db::ServerRefusal::None));
        const std::optional<AccountSet> left = desk.byId(abandoned);
        QVERIFY(left);
        QVERIFY(!left->ready);
        QVERIFY(m_server->hasDatabase(left->dbName));
    }

    // Cancel during a change of operator goes back to the server set still
    // logged in.
    void cancelGoesBackToTheServerSet()
    {
        LoginLogic logic;
        const ComboItems sets = logic.loadAccountSets();
        QVERIFY(logic.openAccountSet(sets.at(1)));
        QVERIFY(logic.login(sets.at(1), "admin", ""));
        ctx().gSeleMode = "hb";
        TF_Login dialog;
        dialog.show();
        dialog.findChild<QComboBox *>("comZt")->setCurrentIndex(0);
        QVERIFY(!db::isPostgres(db::conn()));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(db::isPostgres(db::conn()));
        QCOMPARE(db::conn().databaseName(), m_serverSet.dbName);
    }
};

JXC_TEST_CLASS(TestLoginServerSetsNeedAServer)
#include "tst_login.moc"
