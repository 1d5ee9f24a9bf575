// A set of this desk copied onto the server (复制本机帐套到数据库服务器), and the
// copies of books between a file and a server on every road: the file passes
// the login's door and is left as it was to the byte, a copy that ends in
// the middle leaves no set any desk is offered, every cell is compared, and
// a value the target's column type would change is refused.
#include "testregistry.h"

#include "craftedbooks.h"
#include "fifoguard.h"
#include "fixture.h"
#include "serverlistkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/bookfolder.h"
#include "core/db/bulkrows.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/progress.h"
#include "core/db/transaction.h"
#include "core/sets/accountset.h"
#include "core/sets/backup.h"
#include "core/sets/bookcopy.h"
#include "core/sets/copytoserver.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/serversets.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace jxc;
namespace crafted = jxctest::crafted;

namespace {

const QString kLocalFile = QStringLiteral("jxc_100002.db");

// Stops at the first step of `label`: the child of a copy that is killed
// there tells its parent through `fd` and waits to be killed.
class HangAt : public Progress {
public:
    HangAt(QString label, int fd) : m_label(std::move(label)), m_fd(fd) { setProgress(this); }
    void begin(const QString &label, qint64) override { m_in = label == m_label; }
    bool step(qint64) override
    {
        if (m_in) {
            const char byte = 'x';
            (void)::write(m_fd, &byte, 1);
            for (;;)
                ::pause();
        }
        return true;
    }
    void end() override {}

private:
    QString m_label;
    int m_fd;
    bool m_in = false;
};

} // namespace

class TestCopyToServer : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<jxctest::TestServerList> m_server;
    QString m_clean;

    QString localPath(const QString &file = kLocalFile) const { return db::dataFolder() + QLatin1Char('/') + file; }

    AccountSet local(const QString &file = kLocalFile) const
    {
        AccountSet set;
        set.name = QStringLiteral("本机帐套");
        set.dbName = file;
        return set;
    }

    // The copy through the manager's logic; the new set's id, 0 when refused.
    qint64 copyToServer(const QString &file = kLocalFile)
    {
        AccountSetLogic logic;
        logic.open();
        if (logic.openServer() != db::ServerRefusal::None)
            return -1;
        return logic.copyToServer(local(file));
    }

    // The list as a desk reads it, or as the owner (whose listing also
    // removes what a desk that ended left unfinished).
    QList<AccountSet> listed(bool asOwner = false) const
    {
        ServerSetList list(asOwner ? m_server->ownerAddress() : m_server->address());
        if (list.open() != db::ServerRefusal::None)
            return {};
        return list.list();
    }

    // The set databases of the test's list on the server.
    int setDatabases() const
    {
        return db::getSqlValue(m_server->maintenance(),
                               QStringLiteral("select count(*) from pg_database where starts_with(datname, ?)"),
                               {m_server->address().database + QLatin1Char('_')})
            .toInt();
    }

    QSqlDatabase openSet(const AccountSet &set, const QString &name) const
    {
        db::ServerAddress a = m_server->address();
        a.database = set.dbName;
        return db::openServerConnection(name, a);
    }

private Q_SLOTS:
    void init()
    {
        if (!jxctest::onServer())
            QSKIP("copies onto the server: runs in the PostgreSQL pass");
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_server = std::make_unique<jxctest::TestServerList>();
        // The clean set file every crafted one is made from.
        m_clean = m_set->folder() + QStringLiteral("/clean.db");
        crafted::cleanSet(m_clean);
    }
    void cleanup()
    {
        m_server.reset();
        m_prompter.reset();
        m_set.reset();
    }

    // Set files odd in a way the program reads right (their page size,
    // vacuum mode, header fields, a spent journal beside them) are taken by
    // the login's check, the copy and a restore into a server set, and left
    // as they were to the byte.
    void oddButSoundFilesAreTakenAndLeftAsTheyWere_data()
    {
        crafted::addKindRows(crafted::soundKinds());
    }
    void oddButSoundFilesAreTakenAndLeftAsTheyWere()
    {
        QFETCH(int, kind);
        const crafted::Kind &k = crafted::soundKinds().at(kind);
        const QString file = k.fileName ? QString::fromUtf8(k.fileName) : kLocalFile;
        const QString path = localPath(file);
        crafted::craft(k, m_clean, path);
        if (QTest::currentTestFailed())
            return;
        const QStringList before = crafted::stateOf(path);

        const AccountSetFileCheck atLogin = checkAccountSetFile(path, FileCheckPurpose::Open);
        QVERIFY2(atLogin.ok, qPrintable(atLogin.reason));
        QCOMPARE(crafted::stateOf(path), before);

        const qint64 id = copyToServer(file);
        QVERIFY2(id > 0, qPrintable(m_prompter->lastText()));
        QCOMPARE(m_prompter->lastText(), kCopyToServerDoneText);
        QCOMPARE(crafted::stateOf(path), before);
        const QList<AccountSet> sets = listed();
        QCOMPARE(sets.size(), 1);
        QVERIFY(sets.first().ready);

        QSqlDatabase server = openSet(sets.first(), QStringLiteral("copied"));
        QCOMPARE(db::getSqlValue(server, QStringLiteral("select g_name from jxc_goods where g_sn='G1'")),
                 QStringLiteral("商品一"));
        QTemporaryDir safety;
        const RestoreOutcome restored = restoreServerSet(path, server, QStringLiteral("服务器帐套"), safety.path());
        QVERIFY2(restored.done, qPrintable(restored.error));
        QCOMPARE(db::getSqlValue(server, QStringLiteral("select count(*) from jxc_goods where g_sn='G1'")),
                 QStringLiteral("1"));
        server = QSqlDatabase();
        db::closeConnection(QStringLiteral("copied"));
        QCOMPARE(crafted::stateOf(path), before);
    }

    // A sound set whose last transactions lie in its write-ahead log (a
    // program left it so), its file of a mode of its own: copied with those
    // transactions, every value as it was (texts with the characters COPY
    // escapes, numbers to the last bit), listed ready only now; the file,
    // its log and its mode as they were, no wal-index made beside it. The
    // server set's backup file holds the same values again.
    void aSoundSetIsCopiedWholeAndLeftAsItWas()
    {
        const QString path = localPath();
        QVERIFY(QFile::copy(m_clean, path));
        crafted::onFile(path, {QStringLiteral("insert into jxc_goods (g_sn,g_name,g_bz,g_zdkc,g_tjsp,g_jj,g_sj) values "
                                              "('G2','制表\t换行\n回车\r反斜杠\\N\\\\','',9007199254740993,0,0.1,1e-300),"
                                              "('G3','  ',NULL,-9223372036854775808,NULL,-2.5e-7,123456789.125),"
                                              "('G4','1.50','True',0,'True',1.7976931348623157e308,'')")});
        // The same books without the transaction the log holds.
        const QString sound = m_set->folder() + QStringLiteral("/sound.db");
        QVERIFY(QFile::copy(path, sound));
        crafted::inTheLog(sound, path, {QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values "
                                                       "('t','admin','只在日志里')")});
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        const QStringList before = crafted::stateOf(path);

        const qint64 id = copyToServer();
        QVERIFY2(id > 0, qPrintable(m_prompter->lastText()));
        QCOMPARE(m_prompter->lastText(), kCopyToServerDoneText);
        QCOMPARE(crafted::stateOf(path), before);
        const QList<AccountSet> sets = listed();
        QCOMPARE(sets.size(), 1);
        QVERIFY(sets.first().ready);

        const QString goods = QStringLiteral("select g_sn,g_name,g_bz,g_zdkc,g_tjsp,g_jj,g_sj from jxc_goods "
                                             "where g_sn in ('G1','G2','G3','G4') order by id");
        const auto rows = [&](QSqlDatabase database) {
            QStringList out;
            QSqlQuery q = db::run(database, goods);
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < 7; ++i) {
                    const QVariant v = q.value(i);
                    cells << (v.isNull() ? QStringLiteral("<null>")
                              : i >= 5  ? QString::number(v.toDouble(), 'g', 17)
                              : i == 4  ? QString::number(v.toInt())
                                        : v.toString());
                }
                out << cells.join(QLatin1Char('|'));
            }
            return out;
        };
        QSqlDatabase file = db::openConnection(QStringLiteral("sound_file"), sound, false);
        const QStringList expected = rows(file);
        file = QSqlDatabase();
        db::closeConnection(QStringLiteral("sound_file"));
        QSqlDatabase server = openSet(sets.first(), QStringLiteral("copied"));
        const QStringList got = rows(server);
        QCOMPARE(got.size(), 4);
        QCOMPARE(got.mid(0, 3), expected.mid(0, 3));
        // A number column's blank text is no value, a yes/no "True" is 1.
        QCOMPARE(got.at(3), QStringLiteral("G4|1.50|True|0|1|1.7976931348623157e+308|<null>"));
        QCOMPARE(db::getSqlValue(server, QStringLiteral("select count(*) from jxc_log where log_note='只在日志里'")),
                 QStringLiteral("1"));

        // The way back: the server set's books in a set file, the same values.
        const QString back = m_set->folder() + QStringLiteral("/back.DAT");
        copyServerSetToFile(server, back);
        server = QSqlDatabase();
        db::closeConnection(QStringLiteral("copied"));
        QSqlDatabase backFile = db::openConnection(QStringLiteral("back_file"), back, false);
        QCOMPARE(rows(backFile), got);
        backFile = QSqlDatabase();
        db::closeConnection(QStringLiteral("back_file"));
    }

    // The set a copy makes is the set the schema code makes, whatever way
    // its tables were loaded (a ledger of many rows goes in with its plain
    // indexes built after the rows and its kept totals built once after
    // them): the same tables, columns, indexes, constraints, triggers (all
    // on) and functions as a set made on the server; its kept totals and
    // their tally those the set's own triggers keep when the same ledger
    // rows are written into a set made on the server.
    void aCopiedSetIsWhatTheSchemaMakes_data()
    {
        QTest::addColumn<int>("ledgerRows");
        QTest::newRow("a few ledger rows") << 60;
        QTest::newRow("a ledger loaded in bulk") << 20000;
    }
    void aCopiedSetIsWhatTheSchemaMakes()
    {
        QFETCH(int, ledgerRows);
        const QString path = localPath();
        QVERIFY(QFile::copy(m_clean, path));
        // Codes that differ only in case (one key of the totals), flags of
        // either case, no warehouse, quantities of each sign and zero,
        // amounts that are not whole millionths (inexact totals).
        crafted::onFile(path, {QStringLiteral(
            "with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
            "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb) select "
            "case i%4 when 0 then 'JH' when 1 then 'xs' when 2 then 'XS' else null end,'D'||(i/7),"
            "'2026-01-'||printf('%02d',1+i%28),case when i%10=0 then 'g'||(i%37) else 'G'||(i%37) end,"
            "case when i%5=0 then null else 'C'||(i%3) end,(i%9)-4,((i%13)-6)*1.25,"
            "case when i%11=0 then 0.1234567 else i%17 end from n").arg(ledgerRows)});
        if (QTest::currentTestFailed())
            return;

        const qint64 id = copyToServer();
        QVERIFY2(id > 0, qPrintable(m_prompter->lastText()));
        ServerSetList list(m_server->address());
        QCOMPARE(list.open(), db::ServerRefusal::None);
        const std::optional<AccountSet> copiedSet = list.byId(id);
        QVERIFY(copiedSet);
        const qint64 madeId = list.add(QStringLiteral("新帐套"), QString());
        QVERIFY2(madeId > 0, qPrintable(m_prompter->lastText()));
        const std::optional<AccountSet> madeSet = list.byId(madeId);
        QVERIFY(madeSet);
        QSqlDatabase copied = openSet(*copiedSet, QStringLiteral("copied"));
        QSqlDatabase made = openSet(*madeSet, QStringLiteral("made"));
        const auto closeBoth = qScopeGuard([&] {
            copied = QSqlDatabase();
            made = QSqlDatabase();
            db::closeConnection(QStringLiteral("copied"));
            db::closeConnection(QStringLiteral("made"));
        });

        // Every object of the set's schema as the catalog gives it.
        const QStringList catalog{
            QStringLiteral("select concat_ws(' ',c.relkind,c.relname,pg_get_userbyid(c.relowner),c.relacl,c.reloptions) "
                           "from pg_class c where c.relnamespace='public'::regnamespace order by 1"),
            QStringLiteral("select concat_ws(' ',a.attrelid::regclass,a.attname,format_type(a.atttypid,a.atttypmod),"
                           "a.attnotnull,pg_get_expr(d.adbin,d.adrelid),a.attcollation::regcollation) from pg_attribute a "
                           "join pg_class c on c.oid=a.attrelid left join pg_attrdef d on d.adrelid=a.attrelid and "
                           "d.adnum=a.attnum where c.relnamespace='public'::regnamespace and a.attnum>0 and not "
                           "a.attisdropped order by 1"),
            QStringLiteral("select concat_ws(' ',pg_get_indexdef(i.indexrelid),i.indisvalid,i.indisready) from pg_index i "
                           "join pg_class c on c.oid=i.indrelid where c.relnamespace='public'::regnamespace order by 1"),
            QStringLiteral("select concat_ws(' ',conrelid::regclass,conname,pg_get_constraintdef(oid),convalidated) from "
                           "pg_constraint where connamespace='public'::regnamespace order by 1"),
            QStringLiteral("select concat_ws(' ',tgrelid::regclass,tgname,tgenabled,pg_get_triggerdef(oid)) from "
                           "pg_trigger where not tgisinternal order by 1"),
            QStringLiteral("select concat_ws(' ',p.oid::regprocedure,md5(p.prosrc)) from pg_proc p where "
                           "p.pronamespace='public'::regnamespace order by 1"),
        };
        const auto rows = [](QSqlDatabase database, const QString &sql) {
            QStringList out;
            QSqlQuery q = db::run(database, sql);
            while (q.next())
                out << q.value(0).toString();
            return out;
        };
        for (const QString &sql : catalog)
            QCOMPARE(rows(copied, sql), rows(made, sql));

        // The same ledger rows written into the made set as any write: its
        // triggers add them up.
        const QStringList columns = schema::designedColumns(QStringLiteral("jxc_goodslist"));
        {
            Transaction tx(made);
            db::RowWriter writer(made, QStringLiteral("jxc_goodslist"), columns);
            db::readRows(copied, QStringLiteral("jxc_goodslist"), columns,
                         std::vector<db::ColumnKind>(size_t(columns.size()), db::ColumnKind::Text),
                         [&](const db::Cell *cells) { writer.add(cells); });
            writer.finish();
            tx.commit();
        }
        const QString totals = QStringLiteral(
            "select concat_ws('|',g_sn,ck_sn,gl_flag,hz_sign,hz_n,hz_sl,hz_zje,hz_azje,hz_azcb,hz_odd) from jxc_glhz "
            "order by g_sn,ck_sn,gl_flag,hz_sign");
        const QString tally = QStringLiteral("select concat_ws('|',id,hz_n,hz_odd) from jxc_glhzn");
        const QStringList keptTotals = rows(copied, totals);
        QVERIFY(keptTotals.size() > 1);
        QCOMPARE(keptTotals, rows(made, totals));
        QCOMPARE(rows(copied, tally), rows(made, tally));
        // Every ledger row counted; some totals inexact.
        QCOMPARE(db::getSqlValue(copied, QStringLiteral("select count(*) from jxc_glhzn where hz_n=? and hz_odd>0"),
                                 {ledgerRows}),
                 QStringLiteral("1"));
    }

    // A value the server's column type would change is refused on every road
    // a file's rows take to a server (the copy of a set, a restore into a
    // server set), naming the table, the row and the column; nothing of it is
    // written.
    void valuesAServerWouldChangeAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("why");
        QTest::newRow("fraction in an integer column") << "update jxc_goods set g_zdkc=2.5 where g_sn='G1'" << "g_zdkc" << "小数2.5";
        QTest::newRow("0.6 as a yes/no") << "update jxc_goods set g_tjsp=0.6 where g_sn='G1'" << "g_tjsp" << "0.6";
        QTest::newRow("2 as a yes/no") << "update jxc_goods set g_tjsp=2 where g_sn='G1'" << "g_tjsp" << "只能是0或1";
        QTest::newRow("NUL in a name") << "update jxc_goods set g_name='商品'||char(0)||'一' where g_sn='G1'" << "g_name" << "空字符";
        QTest::newRow("infinity in an amount") << "update jxc_goods set g_jj=9e999 where g_sn='G1'" << "g_jj" << "无穷大";
        QTest::newRow("text in an integer column") << "update jxc_goods set g_zdkc='五' where g_sn='G1'" << "g_zdkc" << "文字";
            }
    void valuesAServerWouldChangeAreRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, column);
        QFETCH(QString, why);
        const QString path = localPath();
        QVERIFY(QFile::copy(m_clean, path));
        crafted::onFile(path, {sql});
        const QString id = [&] {
            QSqlDatabase f = db::openConnection(QStringLiteral("goods_id"), path, false);
            const QString v = db::getSqlValue(f, QStringLiteral("select id from jxc_goods where g_sn='G1'"));
            f = QSqlDatabase();
            db::closeConnection(QStringLiteral("goods_id"));
            return v;
        }();
        const QStringList before = crafted::stateOf(path);
        const auto named = [&](const QString &text) {
            return text.contains(QStringLiteral("jxc_goods")) && text.contains(QStringLiteral("id为%1").arg(id))
                && text.contains(column) && text.contains(why);
        };

        // The copy of the set.
        QCOMPARE(copyToServer(), 0);
        QVERIFY2(named(m_prompter->lastText()), qPrintable(m_prompter->lastText()));
        QCOMPARE(crafted::stateOf(path), before);
        QVERIFY(listed().isEmpty());

        // A restore of the file into a server set.
        ServerSetList list(m_server->address());
        QCOMPARE(int(list.open()), int(db::ServerRefusal::None));
        const qint64 made = list.add(QStringLiteral("服务器帐套"), QString());
        QVERIFY(made > 0);
        QSqlDatabase server = openSet(*list.byId(made), QStringLiteral("restored"));
        const QString goodsBefore = db::getSqlValue(server, QStringLiteral("select count(*) from jxc_goods"));
        QTemporaryDir safety;
        const RestoreOutcome restored = restoreServerSet(path, server, QStringLiteral("服务器帐套"), safety.path());
        QVERIFY(!restored.done);
        QVERIFY2(named(restored.error), qPrintable(restored.error));
        QCOMPARE(db::getSqlValue(server, QStringLiteral("select count(*) from jxc_goods")), goodsBefore);
        server = QSqlDatabase();
        db::closeConnection(QStringLiteral("restored"));
        QCOMPARE(crafted::stateOf(path), before);
    }

    // The roads from a server into a file (a server set's backup, the safety
    // copy before a restore, the books brought back): a value a file's
    // column would not hold as the server does is refused the same way, and
    // no file is left.
    void valuesAFileWouldChangeAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("why");
        QTest::newRow("NaN in an amount") << "update jxc_goods set g_jj='NaN' where g_sn='G1'" << "g_jj" << "NaN";
        QTest::newRow("-Infinity in an amount") << "update jxc_goods set g_sj='-Infinity' where g_sn='G1'" << "g_sj" << "无穷大";
        QTest::newRow("5 as a yes/no") << "update jxc_goods set g_tjsp=5 where g_sn='G1'" << "g_tjsp" << "只能是0或1";
    }
    void valuesAFileWouldChangeAreRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, column);
        QFETCH(QString, why);
        ServerSetList list(m_server->address());
        QCOMPARE(int(list.open()), int(db::ServerRefusal::None));
        const qint64 made = list.add(QStringLiteral("服务器帐套"), QString());
        QSqlDatabase server = openSet(*list.byId(made), QStringLiteral("source"));
        db::execSql(server, QStringLiteral("insert into jxc_goods (g_sn,g_name) values ('G1','商品一')"));
        db::execSql(server, sql);
        const QString id = db::getSqlValue(server, QStringLiteral("select id from jxc_goods where g_sn='G1'"));
        const QString target = m_set->folder() + QStringLiteral("/backup.DAT");
        QString error;
        try {
            copyServerSetToFile(server, target);
        } catch (const AppError &e) {
            error = e.text();
        }
        QVERIFY2(error.contains(QStringLiteral("jxc_goods")) && error.contains(QStringLiteral("id为%1").arg(id))
                     && error.contains(column) && error.contains(why),
                 qPrintable(error));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QDir(m_set->folder()).entryList({QStringLiteral("backup.DAT*")}, QDir::Files | QDir::Hidden),
                 QStringList());
        server = QSqlDatabase();
        db::closeConnection(QStringLiteral("source"));
    }

    // The operator stops the copy at each of its notes: nothing is left on
    // the server, the file is as it was, and the reason says it was stopped.
    void aStoppedCopyLeavesNothing_data()
    {
        QTest::addColumn<int>("note");
        QTest::newRow("reading the file") << 0;
        QTest::newRow("copying the books") << 2;
    }
    void aStoppedCopyLeavesNothing()
    {
        QFETCH(int, note);
        const QString path = localPath();
        QVERIFY(QFile::copy(m_clean, path));
        const QStringList before = crafted::stateOf(path);
        ScriptedProgress progress;
        const QStringList labels{QStringLiteral("正在读取本机帐套的数据库文件，请稍候……"), kCheckingAccountSetText,
                                 QStringLiteral("正在复制帐套数据，请稍候……")};
        progress.cancelAt(0, labels.at(note));
        QCOMPARE(copyToServer(), 0);
        bool shown = false;
        for (const ScriptedProgress::Record &r : progress.records())
            shown = shown || r.label == labels.at(note);
        QVERIFY(shown);
        QCOMPARE(m_prompter->lastText(), kCopyToServerFailedText + kCopyToServerStoppedText);
        QCOMPARE(crafted::stateOf(path), before);
        QVERIFY(listed().isEmpty());
        QCOMPARE(setDatabases(), 0);
    }

    // A desk killed while it copies a set onto the server: meanwhile the new
    // set is listed unfinished (offered to no desk) and another desk's
    // listing leaves it alone; once the desk is gone the owner's next
    // listing removes the set and its database.
    void aCopyKilledMidwayLeavesNoReadySet()
    {
        const QString path = localPath();
        QVERIFY(QFile::copy(m_clean, path));
        db::closeZtDatabase();
        int told[2];
        QCOMPARE(::pipe(told), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(told[0]);
            new HangAt(QStringLiteral("正在复制帐套数据，请稍候……"), told[1]);
            AccountSetLogic logic;
            logic.open();
            if (logic.openServer() == db::ServerRefusal::None)
                logic.copyToServer(local());
            ::_exit(3);  // not reached while the copy hangs
        }
        ::close(told[1]);
        struct Reap {
            pid_t pid;
            ~Reap()
            {
                if (pid > 0) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                }
            }
        } reap{child};
        char byte = 0;
        QCOMPARE(::read(told[0], &byte, 1), ssize_t(1));
        ::close(told[0]);

        QList<AccountSet> sets = listed();
        QCOMPARE(sets.size(), 1);
        QVERIFY(!sets.first().ready);
        const QString database = sets.first().dbName;
        QVERIFY(m_server->hasDatabase(database));

        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        reap.pid = 0;
        // The server sees the killed desk's sessions end a moment later.
        // A desk's listing may not drop a database: the owner's does; the
        // desk keeps it unfinished, so its login does not offer it.
        const QList<AccountSet> atDesk = listed();
        QCOMPARE(atDesk.size(), 1);
        QVERIFY(!atDesk.first().ready);
        QDeadlineTimer deadline(20000);
        while (!sets.isEmpty() && !deadline.hasExpired()) {
            QThread::msleep(50);
            sets = listed(true);
        }
        QVERIFY(sets.isEmpty());
        QVERIFY(!m_server->hasDatabase(database));
    }
};

JXC_TEST_CLASS(TestCopyToServer)
#include "tst_copytoserver.moc"
