// The platform interface on the system the tests run on (Linux, or Windows
// under Wine): files as they lie under names with Chinese and blanks, the
// byte-range locks against SQLite's own, the network shares that are
// refused, the GB2312 bytes of the search codes, texts in Windows code
// pages, and where the books live.
#include "testregistry.h"

#include "core/db/bookfolder.h"
#include "core/db/platform.h"
#include "core/db/sqlitefiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sqlite3.h>

using namespace jxc;

namespace {

// A raw SQLite connection with no busy wait: a lock in the way is SQLITE_BUSY at once.
struct Connection {
    sqlite3 *db = nullptr;
    explicit Connection(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~Connection() { sqlite3_close(db); }
    int exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Files, folders and missing names are told apart, and one file has one
    // identity, under names with Chinese characters and blanks.
    void factsUnderChineseNames_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "books" << "jxc.db";
        QTest::newRow("Chinese and blanks") << QStringLiteral("帐套 数据") << QStringLiteral("进销存 帐套.db");
    }
    void factsUnderChineseNames()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(folder);
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QLatin1Char('/') + file;
        QCOMPARE(platform::linkFacts(path).kind, platform::FileKind::Missing);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("12345");
        f.close();
        const platform::FileFacts facts = platform::linkFacts(path);
        QCOMPARE(facts.kind, platform::FileKind::Regular);
        QCOMPARE(facts.size, qint64(5));
        QVERIFY(facts.ownedByMe);
        QCOMPARE(platform::linkFacts(dir).kind, platform::FileKind::Folder);
        const platform::NativeFile open = platform::NativeFile::openForReading(path, false);
        QVERIFY(open.isOpen());
        QCOMPARE(open.facts().fileId, platform::fileFacts(path).fileId);
        QCOMPARE(open.facts().volumeId, platform::fileFacts(path).volumeId);
        QByteArray bytes(3, '\0');
        QCOMPARE(open.readAt(1, bytes.data(), 3), qint64(3));
        QCOMPARE(bytes, QByteArray("234"));
        QVERIFY(!platform::NativeFile::openForReading(dir, false).isOpen());
        QVERIFY(platform::NativeFile::openForReading(path + QStringLiteral(".none"), false).missing());

        // A C library (FreeXL's fopen) opens the same file by the name it is given.
        const QByteArray cName = platform::pathForCLibrary(path);
        FILE *c = std::fopen(cName.constData(), "rb");
        QVERIFY2(c, cName.constData());
        char first = 0;
        QCOMPARE(std::fread(&first, 1, 1, c), size_t(1));
        std::fclose(c);
        QCOMPARE(first, '1');
    }

    // The reserved lock of a writer is seen, and the shared read lock of a
    // copy keeps a rollback-mode writer from committing: the locks are the
    // ones SQLite takes on this system.
    void locksHoldAgainstSqlite()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("锁 测试.db"));
        Connection writer(path);
        QCOMPARE(writer.exec("pragma journal_mode=delete; create table t(x); insert into t values(1)"), SQLITE_OK);
        const sqlitefiles::ReadOnlyFile file(path, true);
        QVERIFY(file.isOpen());
        QVERIFY(!file.file().writeLockedByOther(0x40000001));
        QCOMPARE(writer.exec("begin immediate; insert into t values(2)"), SQLITE_OK);
        QVERIFY(file.file().writeLockedByOther(0x40000001));
        QVERIFY(sqlitefiles::journalIsHot(path) == false);
        {
            const sqlitefiles::SharedReadLock lock(file, path);
            QVERIFY(lock.held());
            QCOMPARE(writer.exec("commit"), SQLITE_BUSY);
        }
        QCOMPARE(writer.exec("commit"), SQLITE_OK);
        QVERIFY(!file.file().writeLockedByOther(0x40000001));
    }

    // A folder on a network share is refused: on Windows a UNC path; a
    // local folder never is.
    void networkSharesRefused()
    {
        QTemporaryDir tmp;
        QCOMPARE(networkFolderRefusal(tmp.filePath(QStringLiteral("jxc.db"))), QString());
        const platform::VolumeFacts unc = platform::volumeOf(QStringLiteral("//server/share/books"));
        if (QDir::separator() == QLatin1Char('/'))
            QSKIP("a UNC path names a network share on Windows only");
        QVERIFY(unc.known);
        QCOMPARE(networkFileSystemName(unc.magic, unc.mountType), QStringLiteral("SMB/CIFS"));
    }

    // The bytes the search codes are made of: GB2312's, none for what only
    // GBK or no Chinese code page has.
    void gb2312Bytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("encoded");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << "AB 12" << true << QByteArray("AB 12");
        QTest::newRow("level 1") << QStringLiteral("中国") << true << QByteArray("\xD6\xD0\xB9\xFA");
        QTest::newRow("level 2") << QStringLiteral("亍") << true << QByteArray("\xD8\xA1");
        QTest::newRow("GBK only") << QStringLiteral("丂") << false << QByteArray();
        QTest::newRow("euro") << QStringLiteral("€") << false << QByteArray();
        QTest::newRow("emoji") << QStringLiteral("😀") << false << QByteArray();
    }
    void gb2312Bytes()
    {
        QFETCH(QString, text);
        QFETCH(bool, encoded);
        QFETCH(QByteArray, bytes);
        QByteArray out;
        QCOMPARE(platform::toGb2312Bytes(text, out), encoded);
        if (encoded)
            QCOMPARE(out, bytes);
    }

    // Texts in the Windows code pages that RTF files of other writers use:
    // GBK (beyond GB2312 too), Big5, the Western page; a character a page
    // has not, and a page not known, are refused.
    void codePages_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("encoded");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("GBK, GB2312 row") << 936 << QStringLiteral("中国") << true << QByteArray("\xD6\xD0\xB9\xFA");
        QTest::newRow("GBK only") << 936 << QStringLiteral("丂") << true << QByteArray("\x81\x40");
        QTest::newRow("GBK, ASCII kept") << 936 << QStringLiteral("A1 中") << true << QByteArray("A1 \xD6\xD0");
        QTest::newRow("Big5") << 950 << QStringLiteral("中文") << true << QByteArray("\xA4\xA4\xA4\xE5");
        QTest::newRow("Western") << 1252 << QStringLiteral("é€") << true << QByteArray("\xE9\x80");
        QTest::newRow("emoji in GBK") << 936 << QStringLiteral("😀") << false << QByteArray();
        QTest::newRow("Chinese in Western") << 1252 << QStringLiteral("中") << false << QByteArray();
        QTest::newRow("page not known") << 4242 << QStringLiteral("A") << false << QByteArray();
    }
    void codePages()
    {
        QFETCH(int, codePage);
        QFETCH(QString, text);
        QFETCH(bool, encoded);
        QFETCH(QByteArray, bytes);
        QByteArray out;
        QCOMPARE(platform::toCodePageBytes(text, codePage, out), encoded);
        if (!encoded)
            return;
        QCOMPARE(out, bytes);
        QString back;
        QVERIFY(platform::fromCodePageBytes(bytes, codePage, back));
        QCOMPARE(back, text);
    }

    // Installed under Program Files (any of its spellings) the books go to
    // the shared application data on Windows; a program folder anywhere
    // else, and every folder on Linux, keeps them in its data/.
    void booksFolder_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("linux");
        QTest::newRow("Program Files") << "C:/Program Files/jxc" << "C:/ProgramData/jxc/data"
                                       << "C:/Program Files/jxc/data";
        QTest::newRow("other case, backslashes")
            << "c:\\program files\\JXC" << "C:/ProgramData/jxc/data" << "c:\\program files\\JXC/data";
        QTest::newRow("32-bit Program Files") << "C:/Program Files (x86)/进销存 软件" << "C:/ProgramData/jxc/data"
                                              << "C:/Program Files (x86)/进销存 软件/data";
        QTest::newRow("a name that only begins alike")
            << "C:/Program Files Old/jxc" << "C:/Program Files Old/jxc/data" << "C:/Program Files Old/jxc/data";
        QTest::newRow("portable, Chinese") << QStringLiteral("D:/工具/进销存") << QStringLiteral("D:/工具/进销存/data")
                                           << QStringLiteral("D:/工具/进销存/data");
    }
    void booksFolder()
    {
        QFETCH(QString, programFolder);
        QFETCH(QString, windows);
        QFETCH(QString, linux);
        const char *const names[] = {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "ProgramData"};
        const char *const values[] = {"C:\\Program Files", "C:\\Program Files (x86)", "C:\\Program Files",
                                      "C:\\ProgramData"};
        QByteArray saved[4];
        bool set[4];
        for (int i = 0; i < 4; ++i) {
            set[i] = qEnvironmentVariableIsSet(names[i]);
            saved[i] = qgetenv(names[i]);
            qputenv(names[i], values[i]);
        }
        const QString books = platform::dataFolderFor(programFolder, QStringLiteral("jxc"));
        for (int i = 0; i < 4; ++i) {
            if (set[i])
                qputenv(names[i], saved[i]);
            else
                qunsetenv(names[i]);
        }
        QCOMPARE(books, QDir::separator() == QLatin1Char('/') ? linux : windows);
    }
};

JXC_TEST_CLASS(TestPlatform)
#include "tst_platform.moc"
