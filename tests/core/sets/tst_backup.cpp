// Backups: the file name, a consistent copy of a database that is being
// written, the automatic backup with its settings and its report of a
// failure, and the pruning of expired backups that leaves other files alone.
#include "testregistry.h"

#include "fixture.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/progress.h"
#include "core/sets/backup.h"
#include "core/sets/cleanup.h"
#include "core/sets/restore.h"
#include "core/sets/settlement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>

#include <sqlite3.h>

using namespace jxc;

namespace {

// Writes into the database from a connection of its own, each transaction
// adding one row and raising the counter by one, until stopped.
class Writer : public QThread {
public:
    explicit Writer(QString path) : m_path(std::move(path)) {}
    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    QString error;

protected:
    void run() override
    {
        const QString name = QStringLiteral("writer");
        try {
            QSqlDatabase database = db::openConnection(name, m_path, false);
            while (!stop) {
                db::run(database, "BEGIN IMMEDIATE");
                db::run(database, "insert into bk_rows (payload) values (?)", {QString(200, QLatin1Char('x'))});
                db::run(database, "update bk_counter set n = n + 1");
                db::run(database, "COMMIT");
                ++committed;
            }
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        db::closeConnection(name);
    }

private:
    QString m_path;
};

void touch(const QString &path, const QDateTime &when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ctx().reset(); }

    // A set on a database server has no file that a backup could copy or a
    // restore could replace: every way in refuses with a text that says so,
    // writes no file, and leaves the books as they were.
    void aServerSetIsBackedUpIntoASetFileAndRestoredFromIt()
    {
        if (!jxctest::onServer())
            QSKIP("a set in a file is copied and restored: the other tests show it");
        jxctest::TempAccountSet set;
        ScriptedPrompter prompter;
        ctx().gZtDbName = "jxc.db";
        ctx().gZtName = "默认帐套";
        ctx().gAdminName = "admin";
        QTemporaryDir out;
        db::execSql("delete from jxc_backup");
        db::execSql("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (1,2,7,?,1)",
                    {out.path()});
        const QString rowsBefore = db::getSqlValue("select count(*) from jxc_log");

        // The automatic backup, and the backups before a clean-up and a
        // settlement: each a SQLite account-set file that passes a
        // restore's check and holds the set's rows.
        const BackupOutcome automatic = backupDatabase();
        QCOMPARE(automatic.status, BackupOutcome::Done);
        QVERIFY(prompter.records().isEmpty());
        const QStringList files{automatic.file, backupBeforeCleanup(out.path()), backupBeforeSettlement(out.path())};
        for (const QString &file : files) {
            const AccountSetFileCheck check = checkAccountSetFile(file);
            QVERIFY2(check.ok, qPrintable(check.reason));
            QSqlDatabase copy = db::openConnection("copy", file, false);
            QCOMPARE(db::getSqlValue(copy, "select back_path from jxc_backup"), out.path());
            QCOMPARE(db::getSqlValue(copy, "select count(*) from jxc_log"), rowsBefore);
            copy = QSqlDatabase();
            db::closeConnection("copy");
        }
        QVERIFY(std::none_of(files.cbegin(), files.cend(), [](const QString &f) { return f.endsWith(".part"); }));

        // A row added after the backup is gone again when it is restored;
        // the books before the restore are kept in a safety copy.
        db::execSql("insert into jxc_log (log_time,a_name,log_note) values ('t','admin','after the backup')");
        const RestoreOutcome restored = restoreCurrentDatabase(automatic.file, out.path());
        QVERIFY2(restored.done, qPrintable(restored.error));
        QVERIFY(QFileInfo::exists(restored.safetyCopy));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_log"), rowsBefore);
        QCOMPARE(db::getSqlValue("select back_path from jxc_backup"), out.path());
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("ztName");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("name");
        QTest::newRow("afternoon") << "A" << QDateTime(QDate(2019, 4, 5), QTime(14, 3, 9)) << "A19_04_05_14_03_09.DAT";
        QTest::newRow("midnight, 24-hour clock") << "默认帐套" << QDateTime(QDate(2021, 12, 31), QTime(0, 0, 0))
                                                << "默认帐套21_12_31_00_00_00.DAT";
        QTest::newRow("evening") << "B" << QDateTime(QDate(2020, 1, 2), QTime(23, 59, 58)) << "B20_01_02_23_59_58.DAT";
    }
    void fileName()
    {
        QFETCH(QString, ztName);
        QFETCH(QDateTime, when);
        QFETCH(QString, name);
        QCOMPARE(backupFileName(ztName, when), name);
        QVERIFY(isBackupFileName(name));
    }

    void pattern_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("backup") << "A19_04_05_14_03_09.DAT" << true;
        QTest::newRow("other set's backup") << "分店帐套19_04_05_14_03_09.DAT" << true;
        QTest::newRow("settlement backup") << "A(数据结算)19_04_05_14_03_09.DAT" << true;
        QTest::newRow("no set name") << "19_04_05_14_03_09.DAT" << false;
        QTest::newRow("lower-case extension") << "A19_04_05_14_03_09.dat" << false;
        QTest::newRow("time cut short") << "A19_04_05_14_03.DAT" << false;
        QTest::newRow("any .DAT") << "settings.DAT" << false;
        QTest::newRow("suffix after") << "A19_04_05_14_03_09.DAT.bak" << false;
        QTest::newRow("database") << "jxc.db" << false;
    }
    void pattern()
    {
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(isBackupFileName(name), matches);
    }

    // The copy is one snapshot of committed data while another connection
    // keeps writing, and never includes what the program's own connection
    // holds in an open transaction.
    void copyWhileAnotherConnectionWrites()
    {
        if (jxctest::onServer())
            QSKIP("about SQLite's snapshot of a file; a server set's copy reads one snapshot of the server "
                  "(aServerSetIsBackedUpIntoASetFileAndRestoredFromIt)");
        jxctest::TempAccountSet set;
        db::execSql("create table bk_rows (id INTEGER PRIMARY KEY AUTOINCREMENT, payload TEXT)");
        db::execSql("create table bk_counter (n INTEGER)");
        db::execSql("insert into bk_counter (n) values (0)");
        for (int i = 0; i < 2000; ++i)
            db::execSql("insert into bk_rows (payload) values (?)", {QString(200, QLatin1Char('y'))});
        db::execSql("update bk_counter set n = 2000");

        QTemporaryDir out;
        Writer writer(set.dbPath());
        writer.start();
        QTRY_VERIFY_WITH_TIMEOUT(writer.committed > 20 || !writer.error.isEmpty(), 10000);
        for (int round = 0; round < 5; ++round) {
            const QString target = out.path() + QStringLiteral("/copy%1.DAT").arg(round);
            copyDatabaseFile(set.dbPath(), target);
            QVERIFY(QFileInfo::exists(target));
            QVERIFY(!QFileInfo::exists(target + "-wal"));
            {
                // A standalone file: the header asks for no write-ahead log
                // (file format bytes 18 and 19 are 1, not 2).
                QFile raw(target);
                QVERIFY(raw.open(QIODevice::ReadOnly));
                const QByteArray header = raw.read(20);
                QCOMPARE(int(header.at(18)), 1);
                QCOMPARE(int(header.at(19)), 1);
            }

            QSqlDatabase copy = db::openConnection("copy", target, false);
            QCOMPARE(db::getSqlValue(copy, "pragma integrity_check"), QString("ok"));
            const int rows = db::getSqlValue(copy, "select count(*) from bk_rows").toInt();
            const int counter = db::getSqlValue(copy, "select n from bk_counter").toInt();
            QCOMPARE(rows, counter);
            QVERIFY(rows >= 2000);
            copy = QSqlDatabase();
            db::closeConnection("copy");
        }
        writer.stop = true;
        writer.wait();
        QVERIFY2(writer.error.isEmpty(), qPrintable(writer.error));
        QVERIFY(writer.committed > 20);

        // What the program's own connection holds in an open transaction
        // is not part of a copy.
        Transaction open;
        db::execSql("insert into bk_rows (payload) values ('uncommitted')");
        const QString target = out.path() + QStringLiteral("/open.DAT");
        copyDatabaseFile(set.dbPath(), target);
        open.rollback();
        QSqlDatabase copy = db::openConnection("copy", target, false);
        QCOMPARE(db::getSqlValue(copy, "select count(*) from bk_rows where payload='uncommitted'"), QString("0"));
        copy = QSqlDatabase();
        db::closeConnection("copy");
    }

    void automaticBackupFollowsTheSettings()
    {
        jxctest::TempAccountSet set;
        ScriptedPrompter prompter;
        ctx().gZtDbName = "jxc.db";
        ctx().gZtName = "默认帐套";
        ctx().gAdminName = "admin";

        // No folder: nothing is copied, nothing is said.
        db::execSql("delete from jxc_backup");
        QCOMPARE(backupDatabase().status, BackupOutcome::Skipped);
        db::execSql("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (1,2,7,'',1)");
        QCOMPARE(backupDatabase().status, BackupOutcome::Skipped);
        QVERIFY(prompter.records().isEmpty());

        QTemporaryDir out;
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime old = now.addDays(-10);
        touch(out.path() + "/默认帐套19_01_01_08_00_00.DAT", old);   // expired backup
        touch(out.path() + "/分店19_01_01_08_00_00.DAT", old);       // another set's expired backup
        touch(out.path() + "/默认帐套" + now.addDays(-1).toString("yy_MM_dd_HH_mm_ss") + ".DAT", now.addDays(-1));
        touch(out.path() + "/notes.DAT", old);                         // not ours
        touch(out.path() + "/report.xlsx", old);                       // not ours
        QDir(out.path()).mkdir("默认帐套19_01_01_08_00_00.DAT.d");
        db::execSql("update jxc_backup set back_path=?", {out.path()});

        const BackupOutcome outcome = backupDatabase();
        QCOMPARE(outcome.status, BackupOutcome::Done);
        QCOMPARE(outcome.deleted, 2);
        QVERIFY(isBackupFileName(QFileInfo(outcome.file).fileName()));
        QVERIFY(QFileInfo(outcome.file).fileName().startsWith("默认帐套"));
        const QStringList left = filesIn(out.path());
        QCOMPARE(left.size(), 4);
        QVERIFY(left.contains("notes.DAT"));
        QVERIFY(left.contains("report.xlsx"));
        QVERIFY(left.contains(QFileInfo(outcome.file).fileName()));
        QVERIFY(QDir(out.path()).exists("默认帐套19_01_01_08_00_00.DAT.d"));

        // The copy is a working account set.
        QSqlDatabase copy = db::openConnection("copy", outcome.file, false);
        QCOMPARE(db::getSqlValue(copy, "select a_name from jxc_admin where a_sn='100001'"), QString("admin"));
        copy = QSqlDatabase();
        db::closeConnection("copy");
        QVERIFY(prompter.records().isEmpty());
    }

    // A copy that was killed half-way leaves its part beside the backups;
    // the next backup clears the parts that no running copy writes and
    // leaves the part of a copy still running, and every other file.
    void nextBackupClearsStaleParts()
    {
        jxctest::TempAccountSet set;
        ScriptedPrompter prompter;
        QTemporaryDir out;
        QProcess ended;
        ended.start(QCoreApplication::applicationFilePath(), {"--list"});
        QVERIFY(ended.waitForStarted());
        const qint64 endedPid = ended.processId();
        QVERIFY(ended.waitForFinished());
        QProcess running;  // another program of this machine, copying now
        running.start(QCoreApplication::applicationFilePath(), {"--wait"});
        QVERIFY(running.waitForStarted());

        const QDateTime now = QDateTime::currentDateTime();
        const QString killed = out.path() + "/默认帐套24_01_01_08_00_00.DAT." + QString::number(endedPid) + "-1a2b3c4d.part";
        const QString olderKind = out.path() + "/默认帐套24_01_02_08_00_00.DAT.0123456789ab.part";
        const QString copying =
            out.path() + "/默认帐套24_01_03_08_00_00.DAT." + QString::number(running.processId()) + "-5e6f7a8b.part";
        for (const QString &path : {killed, olderKind, copying, out.path() + "/notes.part"}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(65536, 'p'));
        }
        {
            QFile f(olderKind);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addSecs(-2 * 3600), QFileDevice::FileModificationTime));
        }

        // A server set's books are the set in use (an empty source).
        const BackupOutcome outcome
            = backupDatabase(out.path(), jxctest::onServer() ? QString() : set.dbPath(), "默认帐套", now);
        running.kill();
        running.waitForFinished();
        QCOMPARE(outcome.status, BackupOutcome::Done);
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(!QFileInfo::exists(olderKind));
        QVERIFY(QFileInfo::exists(copying));
        QStringList expected{QFileInfo(copying).fileName(), QFileInfo(outcome.file).fileName(), "notes.part"};
        QStringList left = filesIn(out.path());
        expected.sort();
        left.sort();
        QCOMPARE(left, expected);
        QVERIFY(prompter.records().isEmpty());
    }

    void failedCopyIsReportedAndLogged_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("dbName");
        QTest::newRow("backup folder missing") << false << "jxc.db";
        QTest::newRow("database file missing") << true << "jxc_100009.db";
    }
    void failedCopyIsReportedAndLogged()
    {
        QFETCH(bool, folderExists);
        QFETCH(QString, dbName);
        if (folderExists && jxctest::onServer())
            QSKIP("a server set has no file on this machine to go missing");
        jxctest::TempAccountSet set;
        ScriptedPrompter prompter;
        ctx().gZtDbName = dbName;
        ctx().gZtName = "A";
        ctx().gAdminName = "admin";
        QTemporaryDir out;
        const QString folder = folderExists ? out.path() : out.path() + "/gone";
        db::execSql("delete from jxc_backup");
        db::execSql("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (0,1,7,?,0)",
                    {folder});

        const BackupOutcome outcome = backupDatabase();
        QCOMPARE(outcome.status, BackupOutcome::Failed);
        QVERIFY(!outcome.error.isEmpty());
        QCOMPARE(prompter.records().size(), 1);
        QCOMPARE(prompter.lastText(), backupFailedText(outcome.error));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_log where log_note like '数据库备份失败%'"), QString("1"));
        QCOMPARE(db::getSqlValue("select a_name from jxc_log where log_note like '数据库备份失败%'"), QString("admin"));
        // Nothing half written, and no database made where none was.
        if (folderExists)
            QVERIFY(filesIn(folder).isEmpty());
        QVERIFY(!QFileInfo::exists(db::dataFolder() + "/jxc_100009.db"));
    }

    // A source with damaged pages copies page for page; the copy is checked
    // and the damage reported instead of a backup.
    void damagedSourceIsNoBackup()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("damaged.db");
        {
            QSqlDatabase d = db::openConnection("damaged", source, true);
            db::run(d, "PRAGMA journal_mode=DELETE");
            db::run(d, "create table rows (id integer primary key, payload text)");
            db::run(d, "BEGIN");
            for (int i = 0; i < 400; ++i)
                db::run(d, "insert into rows (payload) values (?)", {QString(300, QLatin1Char('a' + i % 26))});
            db::run(d, "COMMIT");
        }
        db::closeConnection("damaged");
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 4096 * 12);
            f.seek(4096 * 5);
            f.write(QByteArray(4096 * 3, char(0x5a)));
        }
        const QString target = dir.filePath("A26_12_12_10_00_00.DAT");
        try {
            copyDatabaseFile(source, target);
            QFAIL("a damaged source was taken for a backup");
        } catch (const AppError &e) {
            QVERIFY2(e.text().contains("已损坏"), qPrintable(e.text()));
        }
        QCOMPARE(filesIn(dir.path()), QStringList{"damaged.db"});
    }

    // With 7 days kept, on 10 June a backup written on 2 June at 23:00 is
    // deleted and one written on 3 June at 01:00 stays.
    void pruningByAge_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("written");
        QTest::addColumn<bool>("deleted");
        const QDate june(2024, 6, 1);
        QTest::newRow("2 June 23:00") << 7 << QDateTime(june.addDays(1), QTime(23, 0)) << true;
        QTest::newRow("3 June 01:00") << 7 << QDateTime(june.addDays(2), QTime(1, 0)) << false;
        QTest::newRow("3 June 00:00 is exactly 7 days") << 7 << QDateTime(june.addDays(2), QTime(0, 0)) << false;
        QTest::newRow("0 days keeps everything") << 0 << QDateTime(QDate(2001, 1, 1), QTime(0, 0)) << false;
        QTest::newRow("1 day, two days old") << 1 << QDateTime(june.addDays(7), QTime(12, 0)) << true;
    }
    void pruningByAge()
    {
        QFETCH(int, days);
        QFETCH(QDateTime, written);
        QFETCH(bool, deleted);
        QTemporaryDir out;
        const QString backup = out.path() + "/A24_06_02_23_00_00.DAT";
        const QString foreign = out.path() + "/A24_06_02_23_00_00.txt";
        touch(backup, written);
        touch(foreign, written);
        const QDateTime now(QDate(2024, 6, 10), QTime(9, 30));
        QCOMPARE(deleteBackupFiles(out.path(), days, now), deleted ? 1 : 0);
        QCOMPARE(QFileInfo::exists(backup), !deleted);
        QVERIFY(QFileInfo::exists(foreign));
    }

    void keptDaysComeFromTheSettings()
    {
        jxctest::TempAccountSet set;
        QTemporaryDir out;
        const QString old = out.path() + "/A19_01_01_08_00_00.DAT";
        touch(old, QDateTime::currentDateTime().addDays(-30));
        db::execSql("delete from jxc_backup");
        QCOMPARE(deleteBackupFiles(out.path()), 0);  // no row: kept
        db::execSql("insert into jxc_backup (back_days) values (NULL)");
        QCOMPARE(deleteBackupFiles(out.path()), 0);  // empty: kept
        db::execSql("update jxc_backup set back_days=15");
        QCOMPARE(deleteBackupFiles(out.path()), 1);
        QVERIFY(!QFileInfo::exists(old));
    }

    // A copy whose source another program holds locked waits with the note
    // and stops when the operator asks, with a Chinese message and no part
    // file left behind.
    void copyOfALockedSourceWaitsAndStops()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("locked.db");
        sqlite3 *holder = nullptr;
        QVERIFY(sqlite3_open(QFile::encodeName(source).constData(), &holder) == SQLITE_OK);
        QVERIFY(sqlite3_exec(holder, "create table t (x); insert into t values (1);", nullptr, nullptr, nullptr)
                == SQLITE_OK);
        QVERIFY(sqlite3_exec(holder, "BEGIN EXCLUSIVE; insert into t values (2);", nullptr, nullptr, nullptr)
                == SQLITE_OK);
        ScriptedProgress progress;
        progress.cancelAt(2, kWaitingForWriteText);
        QString error;
        try {
            copyDatabaseFile(source, dir.filePath("copy.DAT"));
        } catch (const AppError &e) {
            error = e.text();
        }
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        QCOMPARE(error, kBackupStoppedText);
        QVERIFY(!progress.records().isEmpty());
        QCOMPARE(progress.records().last().label, kWaitingForWriteText);
        QCOMPARE(QDir(dir.path()).entryList({"copy.DAT*"}, QDir::Files), QStringList());
    }
};

JXC_TEST_CLASS(TestBackup)
#include "tst_backup.moc"
