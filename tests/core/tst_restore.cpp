// Restoring the database in use from a backup: the data comes back through
// the live connection while another connection holds the database open in
// WAL mode; foreign, damaged and empty files are refused and leave the
// database alone; an older schema is upgraded; the login values follow the
// restored rows.
#include "testregistry.h"

#include "fixture.h"

#include "core/backup.h"
#include "core/context.h"
#include "core/db.h"
#include "core/progress.h"
#include "core/restore.h"
#include "core/schema.h"
#include "core/upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace jxc;

namespace {

// Joins the marker notes in the order they were written, such as "backed up|after the backup", so
// one comparison shows which state of the books a connection sees. The inner query sorts the rows
// before they are joined.
QString marker(QSqlDatabase database = db::conn())
{
    return db::getSqlValue(database, "select group_concat(log_note,'|') from (select log_note from jxc_log "
                                     "where a_name='marker' order by id)");
}

// The name 'marker' keeps these rows apart from other entries of the log, which marker() leaves
// out.
void addMarker(const QString &note, QSqlDatabase database = db::conn())
{
    db::execSql(database, "insert into jxc_log (log_time,a_name,log_note) values ('2024-01-01','marker',?)", {note});
}

// Runs plain SQL on a file through a connection of its own.
void onFile(const QString &path, const QStringList &statements)
{
    // Opened without the create flag, so a wrong path fails here and does not leave a new empty
    // database. A statement that fails is only warned of, and the ones after it still run.
    sqlite3 *handle = nullptr;
    QVERIFY(sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    for (const QString &sql : statements) {
        char *error = nullptr;
        const int rc = sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK)
            qWarning("%s: %s", qPrintable(sql), error);
        // On success the message is null, which sqlite3_free accepts.
        sqlite3_free(error);
    }
    sqlite3_close(handle);
}

// The pattern takes wildcards; the tests use it to look for safety copies left in the folder.
QStringList filesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files);
}

// Rewrites `path` as a database in UTF-16 with the same tables and indexes,
// its version and an operator: an account set in every respect but its
// text encoding.
void rewriteInUtf16(const QString &path)
{
    // The design is read and the source closed before the file is removed, because the new
    // database is made under the same path.
    QStringList statements;
    {
        sqlite3 *source = nullptr;
        QVERIFY(sqlite3_open_v2(QFile::encodeName(path).constData(), &source, SQLITE_OPEN_READONLY, nullptr)
                == SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        // Leaves out SQLite's own tables, which cannot be created by hand, and automatic indexes,
        // which have no SQL text. The sort puts tables (0) before indexes (1), since an index
        // needs its table to be there.
        sqlite3_prepare_v2(source, "select sql from sqlite_master where sql is not null and name not like 'sqlite_%' "
                                   "order by type='index', rowid",
                           -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            statements << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        sqlite3_close(source);
    }
    QVERIFY(QFile::remove(path));
    // The encoding can be chosen only while the database is still empty, so this has to run before
    // the first table is created.
    statements.prepend("PRAGMA encoding='UTF-16le'");
    // With a current version, an operator and a log row in place, the encoding is what is left to
    // refuse.
    statements << QString("insert into jxc_xtcs (cs_employdate) values ('%1')").arg(schema::kSchemaVersion)
               << "insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100001','admin','100001','')"
               << "insert into jxc_log (log_time,a_name,log_note) values ('2024-01-01','marker','utf16')";
    sqlite3 *handle = nullptr;
    QVERIFY(sqlite3_open(QFile::encodeName(path).constData(), &handle) == SQLITE_OK);
    for (const QString &sql : statements)
        QVERIFY2(sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, qPrintable(sql));
    sqlite3_close(handle);
}

} // namespace

// Each test starts with books holding "backed up|after the backup" and a backup holding only
// "backed up". The marker therefore tells whether a restore took place: one note after it, both
// notes when it was refused.
class TestRestore : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    QString m_backup;  // a backup holding the marker "backed up"

private Q_SLOTS:
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>();
        // The operator's name is what reloadLoginValues() looks up, and the set's name begins the
        // file name of the safety copy.
        ctx().gAdminName = "admin";
        ctx().gZtName = "测试帐套";
        addMarker("backed up");
        m_backup = m_set->folder() + "/backup.DAT";
        // The copy is made between the two markers; this order is what makes the backup differ
        // from the books.
        copyDatabaseFile(m_set->dbPath(), m_backup);
        addMarker("after the backup");
    }
    void cleanup()
    {
        // Closed here and not in the tests, so that it also happens when a failed check leaves a
        // test early, and before the set is taken away.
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
        // Proves that the write-ahead log is in use; without it the test would not cover the case
        // it is about.
        QVERIFY(QFileInfo(m_set->dbPath() + "-wal").size() > 0);
        QCOMPARE(marker(), QString("backed up|after the backup|written by the other"));

        // The second connection stays open throughout, so the restore has to work beside it.
        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        QVERIFY2(outcome.done, qPrintable(outcome.error));

        // Both connections see the restored data, and the file is sound.
        QCOMPARE(marker(), QString("backed up"));
        // This connection was opened before the restore and not opened again. Had the file been
        // swapped for another one, it would go on reading the old data.
        QCOMPARE(marker(other), QString("backed up"));
        QCOMPARE(db::getSqlValue("PRAGMA integrity_check"), QString("ok"));
        // The backup's content must not take the books out of WAL mode.
        QCOMPARE(db::getSqlValue("PRAGMA journal_mode"), QString("wal"));
        // Both go on writing to it.
        addMarker("after the restore", other);
        // Each connection writes once and the notes are then read together, which shows that both
        // still work on the same database.
        addMarker("and here");
        QCOMPARE(marker(), QString("backed up|after the restore|and here"));

        // The data as it was before is kept beside the program.
        QVERIFY(QFileInfo(outcome.safetyCopy).isFile());
        QVERIFY(QFileInfo(outcome.safetyCopy).fileName().startsWith("测试帐套(恢复前)"));
        QSqlDatabase kept = db::openConnection("kept", outcome.safetyCopy, false);
        // The copy also holds the row that was still in the write-ahead log, which a plain copy of
        // the main file could have missed.
        QCOMPARE(marker(kept), QString("backed up|after the backup|written by the other"));
        // The handle is let go first, as Qt wants no copy of a connection left when it is removed.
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
    // The kind "missing" has no branch below: nothing is created at the path. In the other
    // branches the file is closed at the end of its block, so its content is on disk before the
    // restore reads it.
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
            // Both kinds start from a good backup and keep its first bytes, so the file still
            // looks like a database and a check of the header alone would let it through.
            QVERIFY(QFile::copy(m_backup, path));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            if (kind == "truncated") {
                // Cuts within a page as well as within the file: 409600 bytes become 204900, which
                // is 50 pages of 4096 and 100 bytes more.
                QVERIFY(f.resize(size / 2 + 100));
            } else {
                // Scribble over pages in the middle of the file.
                f.seek(4096 * 3);
                // Overwrites bytes 12288 to 28671 and leaves the length of the file unchanged.
                f.write(QByteArray(4096 * 4, char(0x5a)));
            }
        }
        const QString before = marker();
        const RestoreOutcome outcome = restoreCurrentDatabase(path, m_set->folder());
        QVERIFY(!outcome.done);
        QVERIFY(!outcome.error.isEmpty());
        // A refusal comes before the safety copy is made. The folder is searched too, which would
        // find a copy that was made but not reported.
        QVERIFY(outcome.safetyCopy.isEmpty());
        QCOMPARE(marker(), before);
        QVERIFY(filesIn(m_set->folder(), "*(恢复前)*").isEmpty());
    }

    // Files with the tables of an account set that are still not ours: each
    // is refused with its reason and the live books stay as they are.
    void refusesSetsThatAreNotOurs_data()
    {
        QTest::addColumn<QString>("kind");
        // Part of the refusal's text, so that a file refused for some other reason does not pass
        // the test.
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
    // Each kind changes the good backup in its own way. If a change did not take effect, the
    // backup would stay acceptable and the test would fail where it expects a refusal.
    void refusesSetsThatAreNotOurs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, messagePart);
        QStringList sql;
        if (kind == "hollow") {
            // The right table names, no columns (jxc_xtcs keeps its version,
            // jxc_admin an operator).
            for (const QString &t : schema::allTableNames()) {
                // Each table comes back under its old name, so a comparison of table names alone
                // would find nothing wrong.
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
            // The reverse of a missing column: all that the program needs is there, and the set is
            // still refused because of what it has besides.
            sql << "alter table jxc_goods add column g_secret text";
        } else if (kind == "trigger") {
            // The old version makes the file due for an upgrade, and an upgrade that writes the
            // new version would fire the trigger. The second statement already fires it once in
            // the backup; the customers counted below are those of the live books.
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
            // Under this index a class could hold only one goods, so later entries would fail
            // although tables and columns are as designed.
            sql << "create unique index idx_goods_class_unique on jxc_goods (gc_sn)";
        } else if (kind == "plainIndex") {
            // This one restricts no rows, yet an index outside the design is refused as well.
            sql << "create index idx_khxx_tele on jxc_khxx (kh_tele)";
        } else if (kind == "fts5") {
            // A full-text table brings further tables of its own along, which SQLite keeps for the
            // index.
            sql << "create virtual table goods_fts using fts5(g_name)";
        } else if (kind == "check") {
            // The constraint is written into the stored text of the table: the closing bracket is
            // cut off and ", CHECK (length(g_name)>100))" put in its place. The columns stay the
            // same, so only a look at the table's definition shows the difference.
            sql << "PRAGMA writable_schema=ON"
                << "update sqlite_master set sql=substr(sql,1,length(sql)-1)||', CHECK (length(g_name)>100))' "
                   "where name='jxc_goods'"
                << "PRAGMA writable_schema=OFF";
        } else if (kind == "retyped") {
            // The column is back under its name, so it is the type that gives the set away.
            sql << "alter table jxc_khxx drop column kh_tele" << "alter table jxc_khxx add column kh_tele INTEGER";
        } else if (kind == "utf16") {
            // Replaces the whole backup file. The list of statements stays empty, and onFile()
            // below merely opens and closes the result.
            rewriteInUtf16(m_backup);
        }
        onFile(m_backup, sql);
        // Added after the backup was made, so the count below changes if the backup's customers
        // replace those of the books or if the books' own are deleted.
        db::execSql("insert into jxc_khxx (kh_sn,kh_name) values ('900001','留下的客户')");
        const QString customers = db::getSqlValue("select count(*) from jxc_khxx");
        const QString version = db::getSqlValue("select cs_employdate from jxc_xtcs");

        // Checked separately before the restore, to compare the two answers below.
        const AccountSetFileCheck check = checkAccountSetFile(m_backup);
        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        QVERIFY(!outcome.done);
        QVERIFY2(outcome.error.contains(messagePart), qPrintable(outcome.error));
        // The check may accept a file that the restore refuses later on. Where the check does
        // refuse, the operator must read the same reason in both places.
        if (!check.ok)
            QCOMPARE(check.reason, outcome.error);
        QCOMPARE(marker(), QString("backed up|after the backup"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_khxx"), customers);
        QCOMPARE(db::getSqlValue("select cs_employdate from jxc_xtcs"), version);
        // Some kinds drop this column in the backup; the books must still have it.
        QVERIFY(db::columnExists(db::conn(), "jxc_khxx", "kh_tele"));
    }

    void upgradesAnOlderBackup()
    {
        // A backup of an older version: no settlement table yet, an old
        // schema version.
        onFile(m_backup, {"drop table jxc_nj", "update jxc_xtcs set cs_employdate='2016-01-01'"});
        // An old version excuses the missing table, which the upgrade can make. The check reports
        // the file's own version and does not raise it.
        const AccountSetFileCheck check = checkAccountSetFile(m_backup);
        QVERIFY2(check.ok, qPrintable(check.reason));
        QCOMPARE(check.version, QString("2016-01-01"));

        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        QVERIFY2(outcome.done, qPrintable(outcome.error));
        // The table was dropped from the backup, so its presence shows that the upgrade ran, and
        // the marker shows that the rows came from the backup.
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
        // Makes the upgrade stop at the step of this name, which is later than the version set
        // above and so still to be run.
        schema::setFailingStepForTest("2016-09-02");
        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        // Taken back before the first check, because a failed check leaves the function at once
        // and the setting would reach the tests that follow.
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
        // The state is fixed at 0, an open payment. The third value stands without quotes because
        // it is a number.
        const QString insert = "insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,dd_state) values ('%1','%2',%3,0)";
        // The indexes go first, otherwise the second payment of the same sale could not be
        // inserted. The trade numbers P1 and P2 differ in both cases, so only the sale's number
        // can repeat.
        onFile(m_backup, {"drop index idx_jxc_wxfkdd_gl_djh", "drop index idx_jxc_wxfkdd_out_trade_no",
                          insert.arg("P1", "XS2401010001", "12.5"),
                          insert.arg("P2", repeated ? "XS2401010001" : "XS2401010002", "8")});
        const QString indexes = "select count(*) from sqlite_master where name in "
                                "('idx_jxc_wxfkdd_gl_djh','idx_jxc_wxfkdd_out_trade_no')";
        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        QCOMPARE(outcome.done, !repeated);
        // Holds in both cases: a restore that succeeds has made the indexes, and one that is
        // refused leaves the books with those they had.
        QCOMPARE(db::getSqlValue(indexes), QString("2"));
        if (repeated) {
            // Names the sale whose payments repeat, so the operator can find it.
            QVERIFY2(outcome.error.contains("同一张销售单（XS2401010001）"), qPrintable(outcome.error));
            // The names of tables and indexes and the words of SQL mean nothing to the operator,
            // so the refusal must do without them.
            for (const char *internal : {"wxfkdd", "idx_", "unique", "constraint"})
                QVERIFY2(!outcome.error.contains(QLatin1String(internal), Qt::CaseInsensitive),
                         qPrintable(outcome.error));
            QCOMPARE(marker(), QString("backed up|after the backup"));
            // The backup's two payments did not reach the books, not even the first, which would
            // have fitted.
            QCOMPARE(db::getSqlValue("select count(*) from jxc_wxfkdd"), QString("0"));
        } else {
            QVERIFY2(outcome.warning.isEmpty(), qPrintable(outcome.warning));
            QCOMPARE(marker(), QString("backed up"));
            // Both payments are kept: XS2401010001 and XS2401010002 are different sales.
            QCOMPARE(db::getSqlValue("select count(*) from jxc_wxfkdd"), QString("2"));
        }
    }

    void takesABackupOfAnotherPageSize()
    {
        // On a database that already has content the new page size takes effect only when VACUUM
        // rebuilds the file.
        onFile(m_backup, {"PRAGMA page_size=1024", "VACUUM"});
        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        QVERIFY2(outcome.done, qPrintable(outcome.error));
        QCOMPARE(marker(), QString("backed up"));
        QCOMPARE(db::getSqlValue("PRAGMA integrity_check"), QString("ok"));
    }

    void refusesTheDatabaseItself()
    {
        // The books are offered as their own backup; the restore must notice this before it writes
        // anything.
        const RestoreOutcome outcome = restoreCurrentDatabase(m_set->dbPath(), m_set->folder());
        QVERIFY(!outcome.done);
        QCOMPARE(marker(), QString("backed up|after the backup"));
    }

    void loginValuesFollowTheRestoredRows()
    {
        // In the backup the operator has another role and the amounts three
        // decimals.
        onFile(m_backup, {"update jxc_admin set r_sn='100009' where a_name='admin'", "update jxc_xtcs set cs_xsws=3"});
        // Set to other values than the backup holds (role 100001 against 100009, two decimals
        // against three), so the checks below pass only if the values are read anew.
        ctx().gRoleSn = "100001";
        ctx().setXsws(2);
        QVERIFY(restoreCurrentDatabase(m_backup, m_set->folder()).done);
        // The restore replaces the rows but the context is filled at login, so reading the values
        // again is a separate call, made after the restore.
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
        // IMMEDIATE takes the write lock at once and not at the first write. The marker added next
        // stays uncommitted until the desk acts.
        db::run(other, "BEGIN IMMEDIATE");
        addMarker("the other desk's write", other);

        // The other desk commits, or the operator presses 取消, at the third
        // showing of the note.
        class Desk : public ScriptedProgress {
        public:
            Desk(QSqlDatabase other, bool stop) : m_other(other), m_stop(stop) {}
            bool step(qint64 done) override
            {
                // The base class goes first, so the step is recorded and a cancellation asked of
                // it still counts.
                if (!ScriptedProgress::step(done))
                    return false;
                // Steps of other work, such as copying, pass through untouched, and so do the
                // first two showings of the wait.
                if (records().last().label != kWaitingForWriteText || done < 3)
                    return true;
                // False tells the caller to stop, as the operator's button would.
                if (m_stop)
                    return false;
                // The flag keeps a later step from committing again, which SQLite would answer
                // with an error because no transaction is open any more.
                if (m_other.isOpen() && !m_committed) {
                    db::run(m_other, "COMMIT");
                    m_committed = true;
                }
                return true;
            }

        private:
            // A second handle on the same connection. It goes with the desk at the end of the test
            // function, before cleanup() closes the connection.
            QSqlDatabase m_other;
            bool m_stop;
            bool m_committed = false;
        } desk(other, stop);

        const RestoreOutcome outcome = restoreCurrentDatabase(m_backup, m_set->folder());
        // The note must have been shown and also taken away again, whichever way the wait ended.
        bool noted = false;
        for (const ScriptedProgress::Record &r : desk.records())
            noted = noted || (r.label == kWaitingForWriteText && r.ended);
        QVERIFY(noted);
        if (stop) {
            QVERIFY(!outcome.done);
            QCOMPARE(outcome.error, kRestoreStoppedText);
            // A wait that is stopped leaves no safety copy behind, neither reported nor in the
            // folder.
            QVERIFY(outcome.safetyCopy.isEmpty());
            QVERIFY(filesIn(m_set->folder(), "*(恢复前)*").isEmpty());
            // Ends the desk's transaction without its row, so the books show just the two notes
            // they began with.
            db::run(other, "ROLLBACK");
            QCOMPARE(marker(), QString("backed up|after the backup"));
        } else {
            QVERIFY2(outcome.done, qPrintable(outcome.error));
            // The desk's row was committed before the restore went on, so the backup replaces it
            // along with the rest of the books.
            QCOMPARE(marker(), QString("backed up"));
            QCOMPARE(marker(other), QString("backed up"));
        }
        // SQLite's own wording for a busy database must not reach the operator, however the wait
        // ended.
        QVERIFY(!outcome.error.contains("locked", Qt::CaseInsensitive));
        other = QSqlDatabase();
    }
};

JXC_TEST_CLASS(TestRestore)
#include "tst_restore.moc"
