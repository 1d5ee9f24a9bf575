// Restoring the database in use from a backup: the data comes back through
// the live connection while another connection holds the database open in
// WAL mode; foreign, damaged and empty files are refused and leave the
// database alone; an older schema is upgraded; the login values follow the
// restored rows.
#include "testregistry.h"

#include "core/books/ledgertotals.h"

#include "ledgertotalskit.h"

#include "craftedbooks.h"
#include "fifoguard.h"
#include "fixture.h"

#include "core/base/context.h"
#include "core/db/bookfolder.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/sets/backup.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/setfilecheck.h"
#include "core/sets/upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace jxc;

namespace {

QString marker(QSqlDatabase database = db::conn())
{
    return db::getSqlValue(database, "select group_concat(log_note,'|') from (select log_note from jxc_log "
                                     "where a_name='marker' order by id)");
}

void addMarker(const QString &note, QSqlDatabase database = db::conn())
{
    db::execSql(database, "insert into jxc_log (log_time,a_name,log_note) values ('2024-01-01','marker',?)", {note});
}

// Runs plain SQL on a file through a connection of its own.
void onFile(const QString &path, const QStringList &statements)
{
    sqlite3 *handle = nullptr;
    QVERIFY(sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    for (const QString &sql : statements) {
        char *error = nullptr;
        const int rc = sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK)
            qWarning("%s: %s", qPrintable(sql), error);
        sqlite3_free(error);
    }
    sqlite3_close(handle);
}

QStringList filesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files);
}

// Rewrites `path` as a database in UTF-16 with the same tables and indexes,
// its version and an operator: an account set in every respect but its
// text encoding.
void rewriteInUtf16(const QString &path)
{
    QStringList statements;
    {
        sqlite3 *source = nullptr;
        QVERIFY(sqlite3_open_v2(QFile::encodeName(path).constData(), &source, SQLITE_OPEN_READONLY, nullptr)
                == SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(source, "select sql from sqlite_master where sql is not null and name not like 'sqlite_%' "
                                   "order by type='index', rowid",
                           -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            statements << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        sqlite3_close(source);
    }
    QVERIFY(QFile::remove(path));
    statements.prepend("PRAGMA encoding='UTF-16le'");
    statements << QString("insert into jxc_xtcs (cs_employdate) values ('%1')").arg(schema::kSchemaVersion)
               << "insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100001','admin','100001','')"
               << "insert into jxc_log (log_time,a_name,log_note) values ('2024-01-01','marker','utf16')";
    sqlite3 *handle = nullptr;
    QVERIFY(sqlite3_open(QFile::encodeName(path).constData(), &handle) == SQLITE_OK);
    for (const QString &sql : statements)
        QVERIFY2(sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, qPrintable(sql));
    sqlite3_close(handle);
}

int modeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// The private folders of restores in the data folder.
QStringList restoreFolders()
{
    return QDir(db::dataFolder()).entryList({".restore-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The number of a process that has ended.
qint64 deadProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return qint64(child);
}

// Another program writing an account-set file: it moves one unit of stock
// between two random rows of jxc_kcsp, many pairs per transaction, and
// checkpoints the log into the file after every commit (PASSIVE, RESTART
// and TRUNCATE by turns). The total never changes in any committed
// state. Killed with the object.
class StockMover {
public:
    StockMover(const QString &path, int rows)
    {
        m_pid = fork();
        if (m_pid != 0)
            return;
        // The child: SQLite only, never back into the test.
        sqlite3 *h = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            _exit(2);
        sqlite3_busy_timeout(h, 20);
        // No sync: many commits and checkpoints while one copy is read.
        sqlite3_exec(h, "PRAGMA wal_autocheckpoint=0; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        std::srand(unsigned(getpid()));
        static const char *const checkpoints[] = {"PRAGMA wal_checkpoint(PASSIVE)", "PRAGMA wal_checkpoint(RESTART)",
                                                  "PRAGMA wal_checkpoint(TRUNCATE)"};
        for (unsigned i = 0;; ++i) {
            QByteArray sql = "BEGIN IMMEDIATE;";
            for (int pair = 0; pair < 40; ++pair) {
                const int from = 1 + std::rand() % rows;
                const int to = 1 + std::rand() % rows;
                sql += QByteArray("update jxc_kcsp set kc_sl=kc_sl-1 where g_sn='G") + QByteArray::number(from)
                    + "';update jxc_kcsp set kc_sl=kc_sl+1 where g_sn='G" + QByteArray::number(to) + "';";
            }
            sql += "COMMIT;";
            if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_exec(h, checkpoints[i % 3], nullptr, nullptr, nullptr);
        }
    }
    ~StockMover()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    StockMover(const StockMover &) = delete;
    StockMover &operator=(const StockMover &) = delete;
    bool running() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

// What a restore that was refused must leave of a set's books: their
// goods, operators, log and the text of every object of their schema.
QString booksOf(QSqlDatabase database)
{
    QStringList parts;
    for (const char *sql : {"select group_concat(g_sn||'='||g_name, ',') from (select * from jxc_goods order by id)",
                            "select group_concat(a_name||'='||a_pwd, ',') from (select * from jxc_admin order by id)",
                            "select group_concat(log_note, ',') from (select * from jxc_log order by id)",
                            "select group_concat(type||' '||name||' '||coalesce(sql,''), ';') from "
                            "(select * from sqlite_master order by type, name)"})
        parts << db::getSqlValue(database, QString::fromLatin1(sql));
    return parts.join('|');
}

} // namespace

class TestRestore : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    QString m_backup;  // a backup holding the marker "backed up"

private Q_SLOTS:
    void init()
    {
        // Every test here restores a SQLite file into the SQLite file of the
        // books; a server set refuses restores (TestBackup::
        // aServerSetIsNeverCopiedAsAFile).
        if (jxctest::onServer())
            QSKIP("restores into the books' SQLite file; a server set has none");
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>();
        ctx().gAdminName = "admin";
        ctx().gZtName = "测试帐套";
        addMarker("backed up");
        m_backup = m_set->folder() + "/backup.DAT";
        copyDatabaseFile(m_set->dbPath(), m_backup);
        addMarker("after the backup");
    }
    void cleanup()
    {
        db::closeConnection("other");
        m_set.reset();
        ctx().reset();
    }

    void restoresWhileAnotherConnectionHoldsTheDatabase()
    {
        // Another program on this machine has the set open in WAL mode, with
        // its own writes still in the write-ahead log.
        QSqlDatabase other = db::openConnection("other", m_set->dbPath(), false);
        addMarker("written by the other", other);
        QVERIFY(QFileInfo(m_set->dbPath() + "-wal").size() > 0);
        QCOMPARE(marker(), QString("backed up|after the backup|written by the other"));

        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        QVERIFY2(outcome.done, qPrintable(outcome.error));

        // Both connections see the restored data, and the file is sound.
        QCOMPARE(marker(), QString("backed up"));
        QCOMPARE(marker(other), QString("backed up"));
        QCOMPARE(db::getSqlValue("PRAGMA integrity_check"), QString("ok"));
        QCOMPARE(db::getSqlValue("PRAGMA journal_mode"), QString("wal"));
        // Both go on writing to it.
        addMarker("after the restore", other);
        addMarker("and here");
        QCOMPARE(marker(), QString("backed up|after the restore|and here"));

        // The data as it was before is kept beside the program.
        QVERIFY(QFileInfo(outcome.safetyCopy).isFile());
        QVERIFY(QFileInfo(outcome.safetyCopy).fileName().startsWith("测试帐套(恢复前)"));
        QSqlDatabase kept = db::openConnection("kept", outcome.safetyCopy, false);
        QCOMPARE(marker(kept), QString("backed up|after the backup|written by the other"));
        kept = QSqlDatabase();
        db::closeConnection("kept");
    }

    void refusesFilesThatAreNoAccountSet_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("text file") << "text";
        QTest::newRow("database of another program") << "foreign";
        QTest::newRow("damaged backup") << "damaged";
        QTest::newRow("truncated backup") << "truncated";
    }
    void refusesFilesThatAreNoAccountSet()
    {
        QFETCH(QString, kind);
        const QString path = m_set->folder() + "/candidate.DAT";
        if (kind == "empty") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("这不是数据库\r\n");
        } else if (kind == "foreign") {
            sqlite3 *h = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &h);
            sqlite3_exec(h, "create table notes (id integer primary key, body text); insert into notes values (1,'x')",
                         nullptr, nullptr, nullptr);
            sqlite3_close(h);
        } else if (kind == "damaged" || kind == "truncated") {
            QVERIFY(QFile::copy(m_backup, path));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            if (kind == "truncated") {
                QVERIFY(f.resize(size / 2 + 100));
            } else {
                // Scribble over pages in the middle of the file.
                f.seek(4096 * 3);
                f.write(QByteArray(4096 * 4, char(0x5a)));
            }
        }
        const QString before = marker();
        const RestoreOutcome outcome = restoreCurrentDatabase(path, m_set->folder());
        QVERIFY(!outcome.done);
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY(outcome.safetyCopy.isEmpty());
        QCOMPARE(marker(), before);
        QVERIFY(filesIn(m_set->folder(), "*(恢复前)*").isEmpty());
    }

    // Files with the tables of an account set that are still not ours: each
    // is refused with its reason and the live books stay as they are.
    void refusesSetsThatAreNotOurs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("tables without their columns") << "hollow" << "数据库结构与本程序不符";
        QTest::newRow("a column missing from an old set") << "oldMissingColumn" << "表jxc_khxx缺少列kh_tele";
        QTest::newRow("a column of its own") << "extraColumn" << "表jxc_goods多出列g_secret";
        QTest::newRow("trigger deleting customers during the upgrade") << "trigger" << "触发器或视图";
        QTest::newRow("view") << "view" << "触发器或视图";
        QTest::newRow("schema version in the future") << "future" << "更高版本";
        QTest::newRow("no operator") << "noOperator" << "没有操作员";
        QTest::newRow("a table of its own") << "extraTable" << "jxc_notes";
        QTest::newRow("a unique index on the class code") << "uniqueIndex" << "idx_goods_class_unique";
        QTest::newRow("an index of its own on a designed column") << "plainIndex" << "idx_khxx_tele";
        QTest::newRow("a full-text table") << "fts5" << "goods_fts";
        QTest::newRow("a check constraint on the goods") << "check" << "jxc_goods";
        QTest::newRow("a column of another type") << "retyped" << "jxc_khxx";
        QTest::newRow("text in UTF-16") << "utf16" << "UTF-16";
    }
    void refusesSetsThatAreNotOurs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, messagePart);
        QStringList sql;
        if (kind == "hollow") {
            // The right table names, no columns (jxc_xtcs keeps its version,
            // jxc_admin an operator).
            for (const QString &t : schema::allTableNames()) {
                sql << "drop table " + t;
                if (t == "jxc_xtcs")
                    sql << "create table jxc_xtcs (id integer primary key, cs_employdate text)"
                        << QString("insert into jxc_xtcs (cs_employdate) values ('%1')").arg(schema::kSchemaVersion);
                else if (t == "jxc_admin")
                    sql << "create table jxc_admin (id integer primary key, a_name text)"
                        << "insert into jxc_admin (a_name) values ('admin')";
                else
                    sql << "create table " + t + " (id integer primary key)";
            }
        } else if (kind == "oldMissingColumn") {
            // No upgrade step adds kh_tele back.
            sql << "alter table jxc_khxx drop column kh_tele" << "update jxc_xtcs set cs_employdate='2016-01-01'";
        } else if (kind == "extraColumn") {
            sql << "alter table jxc_goods add column g_secret text";
        } else if (kind == "trigger") {
            sql << "create trigger wipe after update on jxc_xtcs begin delete from jxc_khxx; end"
                << "update jxc_xtcs set cs_employdate='2016-01-01'";
        } else if (kind == "view") {
            sql << "create view jxc_everything as select * from jxc_khxx";
        } else if (kind == "future") {
            sql << "update jxc_xtcs set cs_employdate='2099-01-01'";
        } else if (kind == "noOperator") {
            sql << "delete from jxc_admin";
        } else if (kind == "extraTable") {
            sql << "create table jxc_notes (id integer primary key, body text)";
        } else if (kind == "uniqueIndex") {
            sql << "create unique index idx_goods_class_unique on jxc_goods (gc_sn)";
        } else if (kind == "plainIndex") {
            sql << "create index idx_khxx_tele on jxc_khxx (kh_tele)";
        } else if (kind == "fts5") {
            sql << "create virtual table goods_fts using fts5(g_name)";
        } else if (kind == "check") {
            sql << "PRAGMA writable_schema=ON"
                << "update sqlite_master set sql=substr(sql,1,length(sql)-1)||', CHECK (length(g_name)>100))' "
                   "where name='jxc_goods'"
                << "PRAGMA writable_schema=OFF";
        } else if (kind == "retyped") {
            sql << "alter table jxc_khxx drop column kh_tele" << "alter table jxc_khxx add column kh_tele INTEGER";
        } else if (kind == "utf16") {
            rewriteInUtf16(m_backup);
        }
        onFile(m_backup, sql);
        db::execSql("insert into jxc_khxx (kh_sn,kh_name) values ('900001','留下的客户')");
        const QString customers = db::getSqlValue("select count(*) from jxc_khxx");
        const QString version = db::getSqlValue("select cs_employdate from jxc_xtcs");

        const AccountSetFileCheck check = checkAccountSetFile(m_backup);
        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        QVERIFY(!outcome.done);
        QVERIFY2(outcome.error.contains(messagePart), qPrintable(outcome.error));
        if (!check.ok)
            QCOMPARE(check.reason, outcome.error);
        QCOMPARE(marker(), QString("backed up|after the backup"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_khxx"), customers);
        QCOMPARE(db::getSqlValue("select cs_employdate from jxc_xtcs"), version);
        QVERIFY(db::columnExists(db::conn(), "jxc_khxx", "kh_tele"));
    }

    void upgradesAnOlderBackup()
    {
        // A backup of an older version: no settlement table yet, an old
        // schema version.
        onFile(m_backup, {"drop table jxc_nj", "update jxc_xtcs set cs_employdate='2016-01-01'"});
        const AccountSetFileCheck check = checkAccountSetFile(m_backup);
        QVERIFY2(check.ok, qPrintable(check.reason));
        QCOMPARE(check.version, QString("2016-01-01"));

        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        QVERIFY2(outcome.done, qPrintable(outcome.error));
        QVERIFY(db::tableExists(db::conn(), "jxc_nj"));
        QCOMPARE(db::getSqlValue("select cs_employdate from jxc_xtcs"), QString(schema::kSchemaVersion));
        QCOMPARE(marker(), QString("backed up"));
    }

    // The file is brought up to date on a copy before anything of it goes
    // into the books: an upgrade that stops refuses the restore.
    void anUpgradeThatStopsLeavesTheBooksAlone()
    {
        onFile(m_backup, {"drop table jxc_nj", "update jxc_xtcs set cs_employdate='2016-01-01'"});
        const QString version = db::getSqlValue("select cs_employdate from jxc_xtcs");
        schema::setFailingStepForTest("2016-09-02");
        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        schema::setFailingStepForTest(QString());
        QVERIFY(!outcome.done);
        QVERIFY2(outcome.error.startsWith("所选文件的数据库结构无法升级"), qPrintable(outcome.error));
        QCOMPARE(marker(), QString("backed up|after the backup"));
        QCOMPARE(db::getSqlValue("select cs_employdate from jxc_xtcs"), version);
        // The backup itself is left as it was.
        QCOMPARE(checkAccountSetFile(m_backup).version, QString("2016-01-01"));
    }

    // A backup without some designed indexes is restored with them; one
    // whose missing unique index cannot be made (the rows it keeps apart
    // repeat) is refused, saying what repeats, and the books stay as they
    // were.
    void missingDesignedIndexesAtRestore_data()
    {
        QTest::addColumn<bool>("repeated");
        QTest::newRow("open payments of two sales") << false;
        QTest::newRow("two open payments of one sale") << true;
    }
    void missingDesignedIndexesAtRestore()
    {
        QFETCH(bool, repeated);
        const QString insert = "insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,dd_state) values ('%1','%2',%3,0)";
        onFile(m_backup, {"drop index idx_jxc_wxfkdd_gl_djh", "drop index idx_jxc_wxfkdd_out_trade_no",
                          insert.arg("P1", "XS2401010001", "12.5"),
                          insert.arg("P2", repeated ? "XS2401010001" : "XS2401010002", "8")});
        const QString indexes = "select count(*) from sqlite_master where name in "
                                "('idx_jxc_wxfkdd_gl_djh','idx_jxc_wxfkdd_out_trade_no')";
        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        QCOMPARE(outcome.done, !repeated);
        QCOMPARE(db::getSqlValue(indexes), QString("2"));
        if (repeated) {
            QVERIFY2(outcome.error.contains("同一张销售单（XS2401010001）"), qPrintable(outcome.error));
            for (const char *internal : {"wxfkdd", "idx_", "unique", "constraint"})
                QVERIFY2(!outcome.error.contains(QLatin1String(internal), Qt::CaseInsensitive),
                         qPrintable(outcome.error));
            QCOMPARE(marker(), QString("backed up|after the backup"));
            QCOMPARE(db::getSqlValue("select count(*) from jxc_wxfkdd"), QString("0"));
        } else {
            QVERIFY2(outcome.warning.isEmpty(), qPrintable(outcome.warning));
            QCOMPARE(marker(), QString("backed up"));
            QCOMPARE(db::getSqlValue("select count(*) from jxc_wxfkdd"), QString("2"));
        }
    }

    void takesABackupOfAnotherPageSize()
    {
        onFile(m_backup, {"PRAGMA page_size=1024", "VACUUM"});
        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        QVERIFY2(outcome.done, qPrintable(outcome.error));
        QCOMPARE(marker(), QString("backed up"));
        QCOMPARE(db::getSqlValue("PRAGMA integrity_check"), QString("ok"));
    }

    void refusesTheDatabaseItself()
    {
        const RestoreOutcome outcome = restoreCurrentDatabase(m_set->dbPath(), m_set->folder());
        QVERIFY(!outcome.done);
        QCOMPARE(marker(), QString("backed up|after the backup"));
    }

    // A backup whose ledger totals were written around the program (their
    // sums changed, their row counts intact) restores the totals its rows
    // give, never the file's.
    void theLedgerTotalsComeFromTheRestoredRows()
    {
        onFile(m_backup, {"insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb) values "
                          "('cj','2024-03-01','G1','100001',2,10.5,0),('xs','2024-03-02','G1','100001',-1,-8,-5.25)",
                          "update jxc_glhz set hz_zje=hz_zje*3,hz_azcb=hz_azcb+1"});
        QVERIFY(restoreCurrentDatabase(m_backup, m_set->folder()).done);
        QCOMPARE(jxctest::keptTotals(db::conn()),
                 (QStringList{"G1|100001|cj|1|1|2000000|10500000|10500000|0|0",
                              "G1|100001|xs|-1|1|-1000000|-8000000|8000000|5250000|0"}));
    }
    // A set file opened for use whose kept totals do not count its ledger's
    // rows (written around the program, with or without their tally) is
    // taken, but its totals are read by no window until they are built
    // again, and it is not remembered as clean; a file whose totals agree
    // is trusted.
    void aSetFileWhoseTotalsDisagreeIsReadFromItsRows_data()
    {
        QTest::addColumn<QStringList>("damage");
        QTest::addColumn<bool>("disagree");
        QTest::newRow("as written") << QStringList{} << false;
        QTest::newRow("a total counting a row too many")
            << QStringList{"update jxc_glhz set hz_n=hz_n+1 where gl_flag='cj'"} << true;
        QTest::newRow("the tally's count changed") << QStringList{"update jxc_glhzn set hz_n=hz_n+1"} << true;
        QTest::newRow("the tally's inexact rows changed") << QStringList{"update jxc_glhzn set hz_odd=1"} << true;
        QTest::newRow("the ledger's rows written without their totals")
            << QStringList{"drop trigger jxc_glhz_ad", "delete from jxc_goodslist where gl_flag='xs'"} << true;
    }
    void aSetFileWhoseTotalsDisagreeIsReadFromItsRows()
    {
        QFETCH(QStringList, damage);
        QFETCH(bool, disagree);
        const QString path = m_set->folder() + "/jxc_100008.db";
        QFile::remove(path);
        QVERIFY(QFile::copy(m_backup, path));
        onFile(path, QStringList{"PRAGMA journal_mode=DELETE",
                                 "update jxc_xtcs set cs_employdate='" + QString(schema::kSchemaVersion) + "'",
                                 "insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb) values "
                                 "('cj','2024-03-01','G1','100001',2,10.5,0),('xs','2024-03-02','G1','100001',-1,-8,"
                                 "-5.25)"} + damage);
        // Its own triggers are put back where a damage dropped one: only
        // the rows differ from the program's.
        if (damage.value(0).startsWith("drop trigger"))
            onFile(path, QStringList{ledgerTotalsFileTriggers().value(ledgerTotalsTriggerNames().indexOf("jxc_glhz_ad"))});
        const AccountSetFileCheck atLogin = checkAccountSetBeforeUse(path);
        QVERIFY2(atLogin.ok, qPrintable(atLogin.reason));
        QCOMPARE(atLogin.totalsDisagree, disagree);
        QCOMPARE(ledgerTotalsDistrusted(path), disagree);
    }
    void loginValuesFollowTheRestoredRows()
    {
        // In the backup the operator has another role and the amounts three
        // decimals.
        onFile(m_backup, {"update jxc_admin set r_sn='100009' where a_name='admin'", "update jxc_xtcs set cs_xsws=3"});
        ctx().gRoleSn = "100001";
        ctx().setXsws(2);
        QVERIFY(restoreCurrentDatabase(m_backup, m_set->folder()).done);
        QVERIFY(reloadLoginValues());
        QCOMPARE(ctx().gRoleSn, QString("100009"));
        QCOMPARE(ctx().xsws(), 3);

        // An operator missing from the restored rows must log in again.
        ctx().gAdminName = "张三";
        QVERIFY(!reloadLoginValues());
    }

    // Another desk holds the write lock of the books through a restore: the
    // restore waits with the note, and completes once the lock is free, or
    // stops when the operator asks, in words of the program.
    void waitsForAnotherDesksWriteLock_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("the other desk finishes") << false;
        QTest::newRow("the operator stops waiting") << true;
    }
    void waitsForAnotherDesksWriteLock()
    {
        QFETCH(bool, stop);
        QSqlDatabase other = db::openConnection("other", m_set->dbPath(), false);
        db::run(other, "BEGIN IMMEDIATE");
        addMarker("the other desk's write", other);

        // The other desk commits, or the operator presses 取消, at the third
        // showing of the note.
        class Desk : public ScriptedProgress {
        public:
            Desk(QSqlDatabase other, bool stop) : m_other(other), m_stop(stop) {}
            bool step(qint64 done) override
            {
                if (!ScriptedProgress::step(done))
                    return false;
                if (records().last().label != kWaitingForWriteText || done < 3)
                    return true;
                if (m_stop)
                    return false;
                if (m_other.isOpen() && !m_committed) {
                    db::run(m_other, "COMMIT");
                    m_committed = true;
                }
                return true;
            }

        private:
            QSqlDatabase m_other;
            bool m_stop;
            bool m_committed = false;
        } desk(other, stop);

        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        bool noted = false;
        for (const ScriptedProgress::Record &r : desk.records())
            noted = noted || (r.label == kWaitingForWriteText && r.ended);
        QVERIFY(noted);
        if (stop) {
            QVERIFY(!outcome.done);
            QCOMPARE(outcome.error, kRestoreStoppedText);
            QVERIFY(outcome.safetyCopy.isEmpty());
            QVERIFY(filesIn(m_set->folder(), "*(恢复前)*").isEmpty());
            db::run(other, "ROLLBACK");
            QCOMPARE(marker(), QString("backed up|after the backup"));
        } else {
            QVERIFY2(outcome.done, qPrintable(outcome.error));
            QCOMPARE(marker(), QString("backed up"));
            QCOMPARE(marker(other), QString("backed up"));
        }
        QVERIFY(!outcome.error.contains("locked", Qt::CaseInsensitive));
        other = QSqlDatabase();
    }

    // A restore from a file that another program writes and checkpoints
    // while the restore runs: every restored set is one state the file held
    // (the total stock never changes in any of them), never an old file
    // paired with a newer log.
    void copyIsOneStateOfAFileBeingWritten()
    {
        constexpr int kRows = 20000;
        const QString source = m_set->folder() + "/live/books.DAT";
        QVERIFY(QDir().mkpath(QFileInfo(source).absolutePath()));
        QVERIFY(QFile::copy(m_backup, source));
        onFile(source, {"PRAGMA journal_mode=WAL", "delete from jxc_kcsp",
                        QString("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl,kc_jgsl,kc_scsl,kc_sccb) "
                                "with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                                "select 'G'||i,'100001',100,1,0,0,0,0 from n")
                            .arg(kRows)});
        const QString total = QString::number(kRows * 100);
        StockMover mover(source, kRows);
        QTest::qWait(200);
        QVERIFY(mover.running());
        int restored = 0;
        QSet<QString> states;  // where the units were in each restored set
        for (int i = 0; i < 16; ++i) {
            const RestoreOutcome outcome = restoreCurrentDatabase(source, m_set->folder());
            if (!outcome.done) {
                // Refused (never mixed) is allowed only with its reason.
                QVERIFY2(outcome.error.contains("正被其他程序写入"), qPrintable(outcome.error));
                continue;
            }
            ++restored;
            QCOMPARE(db::getSqlValue("select count(*) from jxc_kcsp"), QString::number(kRows));
            QCOMPARE(db::getSqlValue("select sum(kc_sl) from jxc_kcsp"), total);
            states << db::getSqlValue("select sum(kc_sl*id) from jxc_kcsp");
            for (const QString &kept : QDir(m_set->folder()).entryList({"*(恢复前)*"}, QDir::Files))
                QFile::remove(m_set->folder() + "/" + kept);
        }
        QVERIFY(mover.running());
        QVERIFY2(restored >= 12, qPrintable(QString("%1 of 16 restored").arg(restored)));
        // The file was written while the restores ran.
        QVERIFY(states.size() > 1);
    }

    // Refusals after the copy was opened (its upgrade, its tables) and before
    // (no database, a trigger): none leaves a connection, a descriptor or a
    // private folder behind.
    void refusalsLeaveNothingOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("the upgrade of the copy stops") << "upgrade";
        QTest::newRow("a column missing from an old set") << "mismatch";
        QTest::newRow("a trigger") << "trigger";
        QTest::newRow("no database") << "text";
    }
    void refusalsLeaveNothingOpen()
    {
        QFETCH(QString, kind);
        struct Reset {
            ~Reset() { schema::setFailingStepForTest(QString()); }
        } reset;
        if (kind == "upgrade") {
            onFile(m_backup, {"drop table jxc_nj", "update jxc_xtcs set cs_employdate='2016-01-01'"});
            schema::setFailingStepForTest("2016-09-02");
        } else if (kind == "mismatch") {
            onFile(m_backup, {"alter table jxc_khxx drop column kh_tele", "update jxc_xtcs set cs_employdate='2016-01-01'"});
        } else if (kind == "trigger") {
            onFile(m_backup, {"create trigger wipe after update on jxc_xtcs begin delete from jxc_khxx; end"});
        } else {
            QFile f(m_backup);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("这不是数据库\r\n");
        }
        // Whatever is made once for the life of the program is made by the
        // first refusal.
        QVERIFY(!restoreCurrentDatabase(m_backup, m_set->folder()).done);
        const int connections = int(QSqlDatabase::connectionNames().size());
        const int descriptors = jxctest::openDescriptorCount();
        for (int i = 0; i < 5; ++i)
            QVERIFY(!restoreCurrentDatabase(m_backup, m_set->folder()).done);
        QCOMPARE(int(QSqlDatabase::connectionNames().size()), connections);
        QCOMPARE(jxctest::openDescriptorCount(), descriptors);
        QVERIFY(restoreFolders().isEmpty());
        QCOMPARE(marker(), QString("backed up|after the backup"));
    }

    // A large file that is no database is refused by its header: nothing of
    // it is read beyond that, nothing copied.
    void aFileThatIsNoDatabaseIsNotCopied()
    {
        const QString path = m_set->folder() + "/video.DAT";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("这不是数据库\r\n");
            QVERIFY(f.resize(qint64(64) << 20));
        }
        const qint64 read = jxctest::processIoCounter("rchar");
        const qint64 written = jxctest::processIoCounter("wchar");
        if (read < 0 || written < 0)
            QSKIP("/proc/self/io cannot be read here");
        const RestoreOutcome outcome = restoreCurrentDatabase(path, m_set->folder());
        QVERIFY(!outcome.done);
        QVERIFY2(outcome.error.contains("不是本程序的帐套数据库"), qPrintable(outcome.error));
        QVERIFY2(jxctest::processIoCounter("rchar") - read < (1 << 20), "the file was read beyond its header");
        QVERIFY2(jxctest::processIoCounter("wchar") - written < (1 << 20), "the file was copied");
        QCOMPARE(marker(), QString("backed up|after the backup"));
    }

    // The copy lives in an owner-only folder of the books' own folder, named
    // after the process, and goes with the restore.
    void thePrivateCopyStaysBesideTheBooks()
    {
        QStringList seen;
        int mode = -1;
        bool copyThere = false;
        setAfterCheckHookForTest([&] {
            seen = restoreFolders();
            if (seen.size() == 1) {
                mode = modeOf(db::dataFolder() + "/" + seen.first());
                copyThere = QFileInfo(db::dataFolder() + "/" + seen.first() + "/restore.db").isFile();
            }
        });
        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        setAfterCheckHookForTest(nullptr);
        QVERIFY2(outcome.done, qPrintable(outcome.error));
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().startsWith(QString(".restore-%1-").arg(QCoreApplication::applicationPid())),
                 qPrintable(seen.first()));
        QCOMPARE(mode, 0700);
        QVERIFY(copyThere);
        QVERIFY(restoreFolders().isEmpty());
    }

    // 取消 while the chosen file is read stops the restore: the books and
    // the data folder as they were.
    void stoppingTheCopyLeavesTheBooksAlone()
    {
        ScriptedProgress desk;
        desk.cancelAt(1, kCopyingSourceText);
        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        QVERIFY(!outcome.done);
        QCOMPARE(outcome.error, kRestoreStoppedText);
        QVERIFY(outcome.safetyCopy.isEmpty());
        QVERIFY(filesIn(m_set->folder(), "*(恢复前)*").isEmpty());
        QVERIFY(restoreFolders().isEmpty());
        QCOMPARE(marker(), QString("backed up|after the backup"));
    }

    // What a killed restore left is cleared: the folder of a process that
    // has ended, or one unchanged for a day; a running restore's folder,
    // other names and links are left alone.
    void leftoversOfAKilledRestoreAreCleared()
    {
        const QString data = db::dataFolder();
        const qint64 own = QCoreApplication::applicationPid();
        const auto make = [&](const QString &name) {
            QVERIFY(QDir(data).mkdir(name));
            QFile f(data + "/" + name + "/restore.db");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("copy");
        };
        const QString dead = QString(".restore-%1-aB3dE9").arg(deadProcess());
        const QString running = QString(".restore-%1-fG5hJ1").arg(own);
        const QString stale = QString(".restore-%1-kL7mN2").arg(own);
        make(dead);
        make(running);
        make(stale);
        make(".restore-notes");
        const struct timespec twoDaysAgo[2] = {{time(nullptr) - 2 * 86400, 0}, {time(nullptr) - 2 * 86400, 0}};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(data + "/" + stale).constData(), twoDaysAgo, 0), 0);
        // A link named like a leftover points at a folder of someone else's.
        QTemporaryDir elsewhere;
        QFile kept(elsewhere.filePath("kept.txt"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        const QString link = QString(".restore-%1-pQ8rS4").arg(deadProcess());
        QVERIFY(QFile::link(elsewhere.path(), data + "/" + link));

        QCOMPARE(removeRestoreLeftovers(data), 2);
        QVERIFY(!QFileInfo::exists(data + "/" + dead));
        QVERIFY(!QFileInfo::exists(data + "/" + stale));
        QVERIFY(QFileInfo::exists(data + "/" + running + "/restore.db"));
        QVERIFY(QFileInfo::exists(data + "/.restore-notes/restore.db"));
        QVERIFY(QFileInfo(data + "/" + link).isSymLink());
        QVERIFY(QFileInfo::exists(elsewhere.filePath("kept.txt")));
    }

    // The operator reads the fact, then that the set is not opened or the
    // file not used, then what to do, then the file; in words of the
    // program, without the names of its tables.
    void refusalsSayTheFactThenTheRefusalThenTheAdvice_data()
    {
        QTest::addColumn<bool>("opening");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("no database, opened")
            << true << "text" << "该文件不是本程序的帐套数据库，不能打开该帐套！";
        QTest::newRow("no database, for a restore")
            << false << "text" << "所选文件不是本程序的帐套数据库，不能用于恢复！";
        QTest::newRow("on a network file system, for a restore")
            << false << "nfs" << "所选文件在网络文件系统（NFS）上，不能用于恢复！请先把它复制到本机的磁盘上。";
        QTest::newRow("another planner's statistics, opened")
            << true << "statistics"
            << "帐套数据库文件含有其他程序写入的数据分布统计，会改变本程序查找数据的方式，不能打开该帐套！";
    }
    void refusalsSayTheFactThenTheRefusalThenTheAdvice()
    {
        QFETCH(bool, opening);
        QFETCH(QString, kind);
        QFETCH(QString, firstLine);
        struct Reset {
            ~Reset() { setFileSystemTypeForTest(std::nullopt); }
        } reset;
        if (kind == "text") {
            QFile f(m_backup);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("这不是数据库\r\n");
        } else if (kind == "nfs") {
            setFileSystemTypeForTest(0x6969);
        } else {
            onFile(m_backup, {"ANALYZE"});
        }
        const AccountSetFileCheck check =
            checkAccountSetFile(m_backup, opening ? FileCheckPurpose::Open : FileCheckPurpose::Restore);
        QVERIFY(!check.ok);
        QCOMPARE(check.reason.section("\r\n", 0, 0), firstLine);
        QVERIFY(check.reason.endsWith("\r\n\r\n" + QDir::toNativeSeparators(m_backup)));
        QVERIFY2(!check.reason.contains("sqlite_", Qt::CaseInsensitive), qPrintable(check.reason));
    }
    // Every crafted set file is refused at each door of this desk with the
    // same reason: the login's check, a restore into the books in use and a
    // restore into another set of this desk (帐套管理). Nothing of the file
    // is run in the books (their rows, operators and schema as they were),
    // and the file and everything beside it are left as they were, a pipe
    // holding nothing up. A restore takes a file with planner statistics,
    // without them.
    void craftedFilesAreRefusedByEveryDoorOfThisDesk_data()
    {
        jxctest::crafted::addKindRows(jxctest::crafted::refusedKinds());
    }
    void craftedFilesAreRefusedByEveryDoorOfThisDesk()
    {
        namespace crafted = jxctest::crafted;
        QFETCH(int, kind);
        const crafted::Kind &k = crafted::refusedKinds().at(kind);
        if (k.needsUnprivilegedUser && ::geteuid() == 0)
            QSKIP("the file system lets this user read every file");
        const QString reason = QString::fromUtf8(k.reason);
        const QString folder = m_set->folder() + "/选 的 文件";
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + '/' + (k.fileName ? QString::fromUtf8(k.fileName) : QString("crafted.DAT"));
        QVERIFY(QFile::copy(m_backup, m_set->folder() + "/clean.db"));
        crafted::onFile(m_set->folder() + "/clean.db", {"PRAGMA journal_mode=DELETE"});
        crafted::craft(k, m_set->folder() + "/clean.db", path);
        if (QTest::currentTestFailed())
            return;
        const QStringList before = crafted::stateOf(path);
        const QStringList pipes = crafted::pipesBeside(path);

        {
            jxctest::FifoGuard guard(pipes);
            const AccountSetFileCheck atLogin = checkAccountSetBeforeUse(path);
            QVERIFY2(!guard.stop(), "the login was held up by a pipe");
            QVERIFY(!atLogin.ok);
            QVERIFY2(atLogin.reason.contains(reason), qPrintable(atLogin.reason));
            QVERIFY2(atLogin.reason.contains("不能打开该帐套"), qPrintable(atLogin.reason));
        }
        QCOMPARE(crafted::stateOf(path), before);

        // Another set of this desk, with books of its own.
        const QString other = m_set->folder() + "/jxc_100009.db";
        QVERIFY(QFile::copy(m_backup, other));
        QSqlDatabase otherBooks = db::openConnection("other", other, false);
        db::execSql(otherBooks, "insert into jxc_goods (g_sn,g_name) values ('K1','另一个帐套的商品')");
        const QString otherBefore = booksOf(otherBooks);
        otherBooks = QSqlDatabase();
        db::closeConnection("other");
        const QString inUseBefore = booksOf(db::conn());
        const auto refused = [&](const RestoreOutcome &outcome) {
            if (k.restoreTakes) {
                QVERIFY2(outcome.done, qPrintable(outcome.error));
                return;
            }
            QVERIFY(!outcome.done);
            QVERIFY2(outcome.error.contains(reason), qPrintable(outcome.error));
            QVERIFY2(outcome.error.contains("不能用于恢复"), qPrintable(outcome.error));
            QVERIFY(outcome.safetyCopy.isEmpty());
        };
        RestoreOutcome outcome;
        {
            jxctest::FifoGuard guard(pipes);
            outcome = restoreAccountSetFile(path, other, "另一个帐套", m_set->folder());
            QVERIFY2(!guard.stop(), "the restore was held up by a pipe");
        }
        refused(outcome);
        QCOMPARE(crafted::stateOf(path), before);
        otherBooks = db::openConnection("other", other, false);
        if (!k.restoreTakes)
            QCOMPARE(booksOf(otherBooks), otherBefore);
        QCOMPARE(connectionSchemaRefusal(otherBooks), QString());
        otherBooks = QSqlDatabase();
        db::closeConnection("other");

        {
            jxctest::FifoGuard guard(pipes);
            outcome = restoreCurrentDatabase(path, m_set->folder());
            QVERIFY2(!guard.stop(), "the restore was held up by a pipe");
        }
        refused(outcome);
        QCOMPARE(crafted::stateOf(path), before);
        if (!k.restoreTakes)
            QCOMPARE(booksOf(db::conn()), inUseBefore);
        QCOMPARE(connectionSchemaRefusal(db::conn()), QString());
        QVERIFY(restoreFolders().isEmpty());
        crafted::clear(path);
    }

    // Set files odd in a way the program reads right are taken at each door
    // of this desk, and left as they were to the byte.
    void oddButSoundFilesAreTakenAtEveryDoorOfThisDesk_data()
    {
        jxctest::crafted::addKindRows(jxctest::crafted::soundKinds());
    }
    void oddButSoundFilesAreTakenAtEveryDoorOfThisDesk()
    {
        namespace crafted = jxctest::crafted;
        QFETCH(int, kind);
        const crafted::Kind &k = crafted::soundKinds().at(kind);
        const QString folder = m_set->folder() + "/选 的 文件";
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + '/' + (k.fileName ? QString::fromUtf8(k.fileName) : QString("odd.DAT"));
        QVERIFY(QFile::copy(m_backup, m_set->folder() + "/clean.db"));
        crafted::onFile(m_set->folder() + "/clean.db", {"PRAGMA journal_mode=DELETE"});
        crafted::craft(k, m_set->folder() + "/clean.db", path);
        if (QTest::currentTestFailed())
            return;
        const QStringList before = crafted::stateOf(path);

        const AccountSetFileCheck atLogin = checkAccountSetBeforeUse(path);
        QVERIFY2(atLogin.ok, qPrintable(atLogin.reason));
        QCOMPARE(crafted::stateOf(path), before);

        const QString other = m_set->folder() + "/jxc_100009.db";
        QVERIFY(QFile::copy(m_backup, other));
        RestoreOutcome outcome = restoreAccountSetFile(path, other, "另一个帐套", m_set->folder());
        QVERIFY2(outcome.done, qPrintable(outcome.error));
        QCOMPARE(crafted::stateOf(path), before);

        outcome = restoreCurrentDatabase(path, m_set->folder());
        QVERIFY2(outcome.done, qPrintable(outcome.error));
        QCOMPARE(marker(), QString("backed up"));
        QCOMPARE(db::getSqlValue("PRAGMA integrity_check"), QString("ok"));
        QCOMPARE(crafted::stateOf(path), before);
    }
};

JXC_TEST_CLASS(TestRestore)
#include "tst_restore.moc"
