// The files of the books: owner-only whatever the umask (the data folder,
// account sets with their write-ahead logs, the master database, backups and
// restored sets), and no database opened or created on a network file system.
#include "testregistry.h"

#include "fixture.h"

#include "core/accountset.h"
#include "core/backup.h"
#include "core/bookfolder.h"
#include "core/db.h"
#include "core/prompt.h"
#include "core/restore.h"
#include "core/schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QTest>
#include <functional>

#include <sys/stat.h>

using namespace jxc;

namespace {

int modeOf(const QString &path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

} // namespace

class TestBookFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
};

JXC_TEST_CLASS(TestBookFiles)
#include "tst_bookfiles.moc"
