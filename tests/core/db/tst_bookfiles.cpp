// The files of the books: owner-only whatever the umask (the data folder,
// account sets with their write-ahead logs, the master database, backups and
// restored sets), and no database opened or created on a network file system.
#include "testregistry.h"

#include "fifoguard.h"
#include "fixture.h"

#include "core/base/prompt.h"
#include "core/db/bookfolder.h"
#include "core/db/db.h"
#include "core/sets/accountset.h"
#include "core/sets/backup.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QTest>
#include <functional>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace jxc;

namespace {

int modeOf(const QString &path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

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

// The kind of file at `path` without following a link: "file", "pipe",
// "folder", "link", "" when there is nothing.
QString kindOf(const QString &path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    if (S_ISREG(st.st_mode))
        return "file";
    if (S_ISFIFO(st.st_mode))
        return "pipe";
    if (S_ISDIR(st.st_mode))
        return "folder";
    if (S_ISLNK(st.st_mode))
        return "link";
    return "other";
}

QString markers(const QString &path)
{
    QSqlDatabase database = db::openConnection("markers", path, false);
    const QString text = db::getSqlValue(database, "select group_concat(log_note,'|') from (select log_note "
                                                   "from jxc_log where a_name='marker' order by id)");
    database = QSqlDatabase();
    db::closeConnection("markers");
    return text;
}

// A file ready to be opened as the set "100002" and one ready to be chosen
// for a restore (in a folder of its own), both copies of a fresh set.
struct TwoCopies {
    jxctest::TempAccountSet set{true};
    QTemporaryDir out;
    QString book;
    QString backup;
    QString target;  // where a restore writes: a set not there yet
    TwoCopies()
    {
        db::closeDatabase();
        book = db::dataFolder() + "/jxc_100002.db";
        backup = out.filePath("backup.DAT");
        target = db::dataFolder() + "/jxc_100003.db";
        QFile::copy(set.dbPath(), book);
        QFile::copy(set.dbPath(), backup);
    }
};

} // namespace

class TestBookFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Every test here is about the SQLite file of the books and the
        // files beside it (modes, journals, file systems); a server set has
        // none.
        if (jxctest::onServer())
            QSKIP("checks the books' SQLite file and its companions; a server set has none");
    }
    void cleanup() { setFileSystemTypeForTest(std::nullopt); }

    void booksAndBackupsAreOwnerOnly_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 000") << 0;
    }
    void booksAndBackupsAreOwnerOnly()
    {
        QFETCH(int, mask);
        const mode_t previous = umask(mode_t(mask));
        struct Restore {
            mode_t mask;
            ~Restore() { umask(mask); }
        } restoreMask{previous};

        jxctest::TempAccountSet set(true);
        ScriptedPrompter prompter;
        QCOMPARE(modeOf(db::dataFolder()), 0700);
        QCOMPARE(modeOf(set.dbPath()), 0600);
        QCOMPARE(modeOf(db::masterDatabasePath()), 0600);

        // A new account set and its write-ahead log while it is written.
        AccountSetLogic logic;
        logic.open();
        const qint64 id = logic.add("分店", "");
        QVERIFY(id > 0);
        const QString added = AccountSetLogic::dbPath(logic.byId(id)->dbName);
        QCOMPARE(modeOf(added), 0600);
        QSqlDatabase branch = db::openConnection("branch", added, false);
        db::execSql(branch, "insert into jxc_log (log_time,a_name,log_note) values ('2024-01-01','t','x')");
        QVERIFY(QFileInfo::exists(added + "-wal"));
        QCOMPARE(modeOf(added + "-wal"), 0600);
        QCOMPARE(modeOf(added + "-shm"), 0600);
        branch = QSqlDatabase();
        db::closeConnection("branch");

        // A backup, and a set restored from it into a new file.
        QTemporaryDir out;
        const BackupOutcome backup = backupDatabase(out.path(), set.dbPath(), "默认帐套", QDateTime::currentDateTime());
        QCOMPARE(backup.status, BackupOutcome::Done);
        QCOMPARE(modeOf(backup.file), 0600);
        const QString restored = db::dataFolder() + "/jxc_100009.db";
        const RestoreOutcome outcome = restoreAccountSetFile(backup.file, restored, "恢复", out.path());
        QVERIFY2(outcome.done, qPrintable(outcome.error));
        QCOMPARE(modeOf(restored), 0600);
        // Restored over a set that was there: the set and its safety copy.
        const RestoreOutcome over = restoreAccountSetFile(backup.file, added, "分店", out.path());
        QVERIFY2(over.done, qPrintable(over.error));
        QCOMPARE(modeOf(added), 0600);
        QCOMPARE(modeOf(over.safetyCopy), 0600);
        for (const QString &file : QDir(db::dataFolder()).entryList(QDir::Files))
            QCOMPARE(modeOf(db::dataFolder() + "/" + file), 0600);
    }

    // Sets made by an earlier version, readable by all, become owner-only
    // when they are opened.
    void openingMakesOlderBooksOwnerOnly()
    {
        jxctest::TempAccountSet set(true);
        db::closeDatabase();
        QVERIFY(QFile::setPermissions(set.dbPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(QFile::setPermissions(db::dataFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                            | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                            | QFileDevice::ExeOther));
        schema::ensureDefaultDatabases();
        db::connectDatabasePath(set.dbPath());
        QCOMPARE(modeOf(set.dbPath()), 0600);
        QCOMPARE(modeOf(db::dataFolder()), 0700);
    }

    void networkFileSystems_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("NFS") << qint64(0x6969) << "NFS";
        QTest::newRow("SMB") << qint64(0x517B) << "SMB/CIFS";
        QTest::newRow("CIFS") << qint64(0xFF534D42) << "SMB/CIFS";
        QTest::newRow("SMB2") << qint64(0xFE534D42) << "SMB/CIFS";
        QTest::newRow("FUSE of unknown kind") << qint64(0x65735546) << "FUSE";
        QTest::newRow("VirtualBox shared folder") << qint64(0x786f4256) << "vboxsf";
        QTest::newRow("OCFS2") << qint64(0x7461636f) << "OCFS2";
        QTest::newRow("GFS2") << qint64(0x01161970) << "GFS2";
        QTest::newRow("OrangeFS") << qint64(0x20030528) << "OrangeFS";
        QTest::newRow("BeeGFS") << qint64(0x19830326) << "BeeGFS";
    }
    void networkFileSystems()
    {
        QFETCH(qint64, type);
        QFETCH(QString, name);
        jxctest::TempAccountSet set(true);
        db::closeDatabase();
        setFileSystemTypeForTest(type);

        // The text of the refusal ('' when the database opened).
        auto refusal = [](const std::function<void()> &open) {
            try {
                open();
            } catch (const AppError &e) {
                return e.text();
            } catch (const std::exception &e) {
                return QString::fromUtf8(e.what());
            }
            return QString();
        };
        const QString expected = QStringLiteral("网络文件系统（%1）").arg(name);
        const QString folder = QDir::toNativeSeparators(db::dataFolder());
        const QString fresh = db::dataFolder() + "/jxc_100002.db";
        const QStringList texts{refusal([&] { db::connectDatabasePath(set.dbPath()); }),
                                refusal([] { db::connectZtDatabase(); }),
                                refusal([&] { schema::createAccountSetDatabase(fresh); })};
        for (const QString &text : texts) {
            QVERIFY2(text.contains(expected), qPrintable(text));
            QVERIFY2(text.contains(folder), qPrintable(text));
        }
        QVERIFY(!db::conn().isOpen());
        QVERIFY(!QFileInfo::exists(fresh));
        QVERIFY(!checkAccountSetFile(set.dbPath(), FileCheckPurpose::Open).ok);

        // A local disk (ext4) is where the books belong.
        setFileSystemTypeForTest(0xEF53);
        db::connectDatabasePath(set.dbPath());
        QVERIFY(db::conn().isOpen());
        QVERIFY(checkAccountSetFile(set.dbPath(), FileCheckPurpose::Open).ok);
    }

    // FUSE is told by the mount's type: a mount over a block device is a
    // local disk, every other FUSE mount may lie on another machine; a file
    // system that cannot be told is not trusted.
    void fuseMountsAndUnknownFileSystems_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("mountType");
        QTest::addColumn<QString>("refusalPart");  // '' when the set opens
        QTest::newRow("sshfs") << true << "fuse.sshfs" << "FUSE sshfs";
        QTest::newRow("glusterfs") << true << "fuse.glusterfs" << "FUSE glusterfs";
        QTest::newRow("ceph-fuse") << true << "fuse.ceph-fuse" << "FUSE ceph-fuse";
        QTest::newRow("ntfs-3g on a local disk") << true << "fuseblk" << "";
        QTest::newRow("statfs failed") << false << "" << "无法确定";
    }
    void fuseMountsAndUnknownFileSystems()
    {
        QFETCH(bool, known);
        QFETCH(QString, mountType);
        QFETCH(QString, refusalPart);
        jxctest::TempAccountSet set(true);
        db::closeDatabase();
        setFileSystemLookupForTest([&](const QString &) {
            return FileSystemInfo{known, known ? 0x65735546 : 0, mountType};
        });
        const AccountSetFileCheck check = checkAccountSetFile(set.dbPath(), FileCheckPurpose::Open);
        if (refusalPart.isEmpty()) {
            QVERIFY2(check.ok, qPrintable(check.reason));
            db::connectDatabasePath(set.dbPath());
            QVERIFY(db::conn().isOpen());
        } else {
            QVERIFY(!check.ok);
            QVERIFY2(check.reason.contains(refusalPart), qPrintable(check.reason));
            QVERIFY_THROWS_EXCEPTION(AppError, db::connectDatabasePath(set.dbPath()));
        }
    }

    // A set file that is a symbolic link into a network folder is on that
    // folder, whatever folder the link lies in.
    void linkIntoANetworkFolder()
    {
        jxctest::TempAccountSet set(true);
        db::closeDatabase();
        QTemporaryDir share;
        const QString target = share.filePath("jxc_100002.db");
        QVERIFY(QFile::copy(set.dbPath(), target));
        const QString link = db::dataFolder() + "/jxc_100002.db";
        QVERIFY(QFile::link(target, link));
        QStringList asked;
        const QString shareFolder = QFileInfo(share.path()).canonicalFilePath();
        setFileSystemLookupForTest([&](const QString &path) {
            asked << path;
            return FileSystemInfo{true, path.startsWith(shareFolder) ? 0x6969 : 0xEF53, QString()};
        });
        const AccountSetFileCheck check = checkAccountSetFile(link, FileCheckPurpose::Open);
        QVERIFY(!check.ok);
        QVERIFY2(check.reason.contains("网络文件系统（NFS）"), qPrintable(check.reason));
        QVERIFY(asked.contains(QFileInfo(target).canonicalFilePath()));
        QVERIFY_THROWS_EXCEPTION(AppError, db::connectDatabasePath(link));
        // The set itself, in the local data folder, opens.
        QVERIFY(checkAccountSetFile(set.dbPath(), FileCheckPurpose::Open).ok);
    }

    // A -journal, -wal or -shm that is not a plain file (a pipe would hold
    // the program up in open(), a link would send SQLite's writes elsewhere)
    // refuses the set at its opening and the file for a restore, before
    // anything opens it; it is left where it was.
    void companionsThatAreNoFilesAreRefused_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            for (const char *kind : {"pipe", "folder", "link"})
                QTest::addRow("%s %s", suffix, kind) << QString(suffix) << QString(kind);
    }
    void companionsThatAreNoFilesAreRefused()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        TwoCopies files;
        QFile aside(files.out.filePath("aside"));
        QVERIFY(aside.open(QIODevice::WriteOnly));
        aside.close();
        QStringList pipes;
        for (const QString &file : {files.book, files.backup}) {
            const QString companion = file + suffix;
            if (kind == "pipe") {
                QVERIFY(jxctest::FifoGuard::makePipe(companion));
                pipes << companion;
            } else if (kind == "folder") {
                QVERIFY(QDir().mkdir(companion));
            } else {
                QVERIFY(QFile::link(aside.fileName(), companion));
            }
        }
        jxctest::FifoGuard guard(pipes);
        const AccountSetFileCheck opened = checkAccountSetFile(files.book, FileCheckPurpose::Open);
        const RestoreOutcome restored = restoreAccountSetFile(files.backup, files.target, "分店", files.out.path());
        QVERIFY2(!guard.stop(), "held up by a pipe");

        QVERIFY(!opened.ok);
        const QString named = QString("“jxc_100002.db%1”不是普通文件").arg(suffix);
        QVERIFY2(opened.reason.contains(named) && opened.reason.contains("不能打开该帐套！"), qPrintable(opened.reason));
        QVERIFY(!restored.done);
        QVERIFY2(restored.error.contains(QString("“backup.DAT%1”不是普通文件").arg(suffix))
                     && restored.error.contains("不能用于恢复！"),
                 qPrintable(restored.error));
        QVERIFY(!QFileInfo::exists(files.target));
        for (const QString &file : {files.book, files.backup})
            QCOMPARE(kindOf(file + suffix), kind);
    }

    // A journal decides by its header, as SQLite does, whether a write did
    // not finish: zeros (PERSIST mode) or nothing (TRUNCATE mode) let the
    // set in; a journal that SQLite would roll back refuses it.
    void journalsAreHotOnlyByTheirHeader_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hot");
        QTest::newRow("4,096 zero bytes") << "zeros" << false;
        QTest::newRow("left by PERSIST mode") << "persist" << false;
        QTest::newRow("left by TRUNCATE mode") << "truncate" << false;
        QTest::newRow("a write that did not finish") << "unfinished" << true;
    }
    void journalsAreHotOnlyByTheirHeader()
    {
        QFETCH(QString, kind);
        QFETCH(bool, hot);
        TwoCopies files;
        for (const QString &file : {files.book, files.backup}) {
            const QString journal = file + "-journal";
            const QString mark = "insert into jxc_log (log_time,a_name,log_note) values ('2024-01-01','marker','%1')";
            if (kind == "zeros") {
                QFile f(journal);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(QByteArray(4096, '\0'));
            } else if (kind == "persist" || kind == "truncate") {
                onFile(file, {"PRAGMA journal_mode=" + kind.toUpper(), mark.arg("written")});
                QCOMPARE(QFileInfo(journal).size() > 0, kind == "persist");
            } else {
                // The journal of an unfinished write, put back after it
                // committed: its rollback takes the marker away again.
                // (Without sync the journal carries its header from the
                // start; otherwise it is written at the commit.)
                sqlite3 *h = nullptr;
                QVERIFY(sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr)
                        == SQLITE_OK);
                const QByteArray sql = ("PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; BEGIN; " + mark.arg("unfinished") + ";").toUtf8();
                QVERIFY(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK);
                QVERIFY(QFile::copy(journal, journal + ".saved"));
                QVERIFY(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK);
                sqlite3_close(h);
                QVERIFY(QFile::rename(journal + ".saved", journal));
            }
            QVERIFY(QFileInfo::exists(journal));
        }
        const AccountSetFileCheck opened = checkAccountSetFile(files.book, FileCheckPurpose::Open);
        const RestoreOutcome restored = restoreAccountSetFile(files.backup, files.target, "分店", files.out.path());
        if (hot) {
            QVERIFY(!opened.ok);
            QVERIFY2(opened.reason.contains("未完成写入的回滚日志"), qPrintable(opened.reason));
            QVERIFY(!restored.done);
            QVERIFY2(restored.error.contains("未完成写入的回滚日志"), qPrintable(restored.error));
        } else {
            QVERIFY2(opened.ok, qPrintable(opened.reason));
            QVERIFY2(restored.done, qPrintable(restored.error));
            QCOMPARE(markers(files.target), QString(kind == "zeros" ? "" : "written"));
        }
    }

    // Committed writes in the log beside a chosen file are restored; the log
    // is read no further than its last commit, however large the file.
    void theLogIsReadToItsLastCommit()
    {
        TwoCopies files;
        // The log of a program that still has the file open.
        const QString work = files.out.filePath("work.db");
        QVERIFY(QFile::copy(files.book, work));
        sqlite3 *h = nullptr;
        QVERIFY(sqlite3_open_v2(QFile::encodeName(work).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
        QVERIFY(sqlite3_exec(h,
                             "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                             "insert into jxc_log (log_time,a_name,log_note) values ('2024-01-01','marker','in the log');",
                             nullptr, nullptr, nullptr)
                == SQLITE_OK);
        QFile::remove(files.backup);
        QVERIFY(QFile::copy(work, files.backup));
        QVERIFY(QFile::copy(work + "-wal", files.backup + "-wal"));
        sqlite3_close(h);
        // Then 64 MiB of nothing after the frames.
        QVERIFY(QFile(files.backup + "-wal").resize(qint64(64) << 20));

        const qint64 written = jxctest::processIoCounter("wchar");
        if (written < 0)
            QSKIP("/proc/self/io cannot be read here");
        const RestoreOutcome restored = restoreAccountSetFile(files.backup, files.target, "分店", files.out.path());
        QVERIFY2(restored.done, qPrintable(restored.error));
        QVERIFY2(jxctest::processIoCounter("wchar") - written < (qint64(16) << 20), "the whole log was copied");
        QCOMPARE(markers(files.target), QString("in the log"));
    }
};

JXC_TEST_CLASS(TestBookFiles)
#include "tst_bookfiles.moc"
