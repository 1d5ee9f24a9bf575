// Several desks on one account set, as separate processes with program
// folders of their own (tests/desks/driver: one desk): three desks working
// at once, desks killed at random points of their saves, audits, cancels,
// imports and counts (and restores killed part-way), and the database server
// restarted under working desks. Afterwards every document a desk journaled
// is in the books in the state journaled, none is doubled, no number repeats
// within a kind, every document is whole (an audited one with its ledger
// rows, a pending one with none), the ledger and partner balances follow
// from their rows, and no count keeps its goods locked.
//
// JXC_DESKS_SECONDS sets the length of the three desks' run (default 120 s on
// a server, 60 s on a file; a run past QtTest's five minutes per function
// needs QTEST_FUNCTION_TIMEOUT in milliseconds too); JXC_DESKS_SEED repeats
// a run; JXC_DESKS_KILLS sets the number of kills (100).
#include "testregistry.h"

#include "ledgerkit.h"
#include "fixture.h"
#include "lineproxy.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/sets/backup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace jxc;

namespace {

constexpr int kDesks = 3;

int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

QString deskOperator(int desk) { return QStringLiteral("desk%1").arg(desk + 1); }

// Each kind's header and line tables, its status column, and the rows an
// audit posts: ledger rows per line, partner-ledger rows per document.
struct Table {
    const char *kind;
    const char *header;
    const char *lines;
    const char *status;
    int ledgerPerLine;
    int partnerRows;
};
const Table kTables[] = {{"CJ", "jxc_jhd", "jxc_jhsp", "j_status", 1, 1},
                         {"CT", "jxc_thd", "jxc_thsp", "th_status", 1, 1},
                         {"XS", "jxc_lsxsd", "jxc_lsxssp", "ls_status", 1, 1},
                         {"XT", "jxc_xsthd", "jxc_xsthsp", "th_status", 1, 1},
                         {"DB", "jxc_kcdbd", "jxc_dbsp", "db_status", 2, 0},
                         {"BS", "jxc_bsd", "jxc_bssp", "bs_status", 1, 0},
                         {"PD", "jxc_kcpd", "jxc_kcpdsp", "pd_status", 1, 0}};

const Table &tableOf(const QString &kind)
{
    for (const Table &t : kTables)
        if (kind == QLatin1String(t.kind))
            return t;
    qFatal("no kind %s", qPrintable(kind));
}

// The one account set of the desks (a fresh one, with stock to trade) and
// the desks' program folders and journals.
class DeskSet {
public:
    DeskSet()
    {
        // The desks' operators, with the built-in operator's role.
        for (int i = 0; i < kDesks; ++i)
            db::execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) "
                                       "select ?,?,r_sn,a_pwd from jxc_admin where a_name='admin'"),
                        {QString::number(300001 + i), deskOperator(i)});
        // Barcodes to scan (a transfer finds its goods by barcode only).
        for (int g = 1; g <= 4; ++g)
            db::execSql(QStringLiteral("update jxc_goods set g_sptm=? where g_sn=?"),
                        {QStringLiteral("690000000000%1").arg(g), QStringLiteral("G%1").arg(g)});
        // Stock in both warehouses to sell from.
        const QString d = today();
        ledgerkit::applyHistory({QStringLiteral("CJ %1 : G1 40x10; G2 40x20; G3 40x5; G4 40x8").arg(d),
                                 QStringLiteral("CJ %1 wh=100002 : G1 40x11; G2 40x19; G3 40x6; G4 40x7").arg(d)});
        for (int i = 0; i < kDesks; ++i)
            QDir().mkpath(folder(i));
    }

    QString folder(int desk) const { return m_dir.path() + QStringLiteral("/desk%1").arg(desk + 1); }
    QString journal(int desk) const { return m_dir.path() + QStringLiteral("/desk%1.journal").arg(desk + 1); }
    QString scratch() const { return m_dir.path(); }
    bool onServer() const { return !m_set.serverDatabase().isEmpty(); }

    // A desk process (not started) with its arguments.
    // `through`: the desk reaches the server at 127.0.0.1 on that port (a
    // line of the test's own) instead of the test's own way.
    std::unique_ptr<QProcess> desk(int i, const QStringList &more, quint16 through = 0,
                                   int deadlineSeconds = 0) const
    {
        auto p = std::make_unique<QProcess>();
        p->setProgram(QStringLiteral(JXC_TESTDESK));
        QStringList args{QStringLiteral("--folder"), folder(i), QStringLiteral("--operator"), deskOperator(i),
                         QStringLiteral("--journal"), journal(i)};
        if (!onServer())
            args << QStringLiteral("--set") << m_set.path();
        p->setArguments(args + more);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (onServer())
            env.insert(QStringLiteral("PGDATABASE"), m_set.serverDatabase());
        if (through) {
            env.insert(QStringLiteral("PGHOST"), QStringLiteral("127.0.0.1"));
            env.insert(QStringLiteral("PGPORT"), QString::number(through));
        }
        if (deadlineSeconds)
            env.insert(QStringLiteral("JXC_DESK_DEADLINE_SECONDS"), QString::number(deadlineSeconds));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR"))) {
            // Qt's own runtime folder, owner-only as it asks.
            const QString runtime = m_dir.path() + QStringLiteral("/runtime");
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        }
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        return p;
    }

    // The test's own connection again (after the server restarted).
    void reconnect()
    {
        if (!onServer())
            return;
        db::ServerAddress a = db::serverAddressFromEnvironment();
        a.database = m_set.serverDatabase();
        for (int attempt = 0;; ++attempt) {
            try {
                db::closeDatabase();
                db::connectServerDatabase(a);
                return;
            } catch (const std::exception &) {
                if (attempt > 100)
                    throw;
                QThread::msleep(200);
            }
        }
    }

private:
    QTemporaryDir m_dir;
    ledgerkit::LedgerSet m_set;
};

// What the journals say, and what of it the books hold.
struct Verdict {
    QStringList faults;
    QMap<QString, int> figures;  // "<desk> saved" ... for the report
};

struct JournalDoc {
    QString kind;
    QString number;
    QString writer;
    int state = 0;            // 0 pending, 1 audited
    bool uncertain = false;   // a killed audit or cancel of it: either state
    bool deleted = false;     // deleted pending: gone from the books
    bool mayBeGone = false;   // a killed delete of it: pending or gone
};

// Reads the journals: the documents each desk saved and the state it left
// them in. An operation begun and not finished (the desk was killed), or one
// that failed because the connection was lost (its commit may have gone
// through unanswered), leaves its document in either state, and such a save
// or count may have left one document that no journal names.
Verdict readJournals(const DeskSet &set, QMap<QString, JournalDoc> &docs, QMap<QString, int> &unjournaledAllowed,
                     QList<QStringList> &importNames, QStringList &importedCodes)
{
    Verdict v;
    for (int i = 0; i < kDesks; ++i) {
        QFile f(set.journal(i));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QString who = deskOperator(i);
        QStringList open;
        QStringList failed;  // the operation of the last error line
        auto settleOpen = [&]() {
            if (open.isEmpty())
                return;
            const QString op = open.value(1);
            const QString key = open.value(2) + QLatin1Char('|') + open.value(4);
            if (op == QLatin1String("audit") || op == QLatin1String("cancel") || op == QLatin1String("countaudit")) {
                if (docs.contains(key))
                    docs[key].uncertain = true;
            } else if (op == QLatin1String("delete")) {
                if (docs.contains(key))
                    docs[key].mayBeGone = true;
            } else if (op == QLatin1String("save") || op == QLatin1String("count")) {
                ++unjournaledAllowed[who];
            }
            ++v.figures[who + QStringLiteral(" unfinished ") + op];
            open.clear();
        };
        while (!f.atEnd()) {
            const QStringList l = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
            const QString what = l.value(0);
            ++v.figures[who + QLatin1Char(' ') + what];
            if (what == QLatin1String("reconnected")) {
                open = failed;
                settleOpen();
            }
            failed.clear();
            if (what == QLatin1String("login")) {
                settleOpen();
            } else if (what == QLatin1String("begin")) {
                settleOpen();
                open = l;
                if (l.value(1) == QLatin1String("import"))
                    importNames << l.value(2).split(QLatin1Char(','));
            } else if (what == QLatin1String("saved") || what == QLatin1String("audited")
                       || what == QLatin1String("cancelled")) {
                ++v.figures[what + QLatin1Char(' ') + l.value(1)];
                const QString key = l.value(1) + QLatin1Char('|') + l.value(3);
                if (what == QLatin1String("saved") && docs.contains(key))
                    v.faults << QStringLiteral("%1: header id %2 journaled twice as saved").arg(who, l.value(3));
                JournalDoc &d = docs[key];
                d.kind = l.value(1);
                d.number = l.value(2);
                d.writer = who;
                d.state = what == QLatin1String("audited") ? 1 : 0;
                d.uncertain = false;
                open.clear();
            } else if (what == QLatin1String("deleted")) {
                const QString key = l.value(1) + QLatin1Char('|') + l.value(3);
                if (docs.contains(key))
                    docs[key].deleted = true;
                open.clear();
            } else if (what == QLatin1String("imported")) {
                importedCodes << l.mid(1);
                open.clear();
            } else if (what == QLatin1String("refused") || what == QLatin1String("error")) {
                // Why, for the report: the operation and the first words of the text.
                static const QRegularExpression number(QStringLiteral("[A-Z]{2}\\d{11}"));
                QString why = l.value(what == QLatin1String("error") ? 2 : 4);
                ++v.figures[QStringLiteral("%1 %2: %3").arg(what, l.value(1), why.replace(number, QStringLiteral("…")).left(30))];
                if (what == QLatin1String("error"))
                    failed = open;
                open.clear();
            } else if (what == QLatin1String("end")
                       || what == QLatin1String("restored")) {
                open.clear();
            }
        }
        settleOpen();
    }
    return v;
}

// The books against the journals, and every document whole.
Verdict checkBooks(const DeskSet &set)
{
    QMap<QString, JournalDoc> docs;
    QMap<QString, int> unjournaledAllowed;
    QList<QStringList> importNames;
    QStringList importedCodes;
    Verdict v = readJournals(set, docs, unjournaledAllowed, importNames, importedCodes);

    // Every journaled document is in the books, under its number and writer,
    // in the state journaled.
    for (auto it = docs.cbegin(); it != docs.cend(); ++it) {
        const JournalDoc &d = it.value();
        const QString id = it.key().section(QLatin1Char('|'), 1);
        const Table &t = tableOf(d.kind);
        const QStringList row = jxctest::rowTexts(QStringLiteral("select gl_djh,a_name,%1 from %2 where id=?")
                                                      .arg(QLatin1String(t.status), QLatin1String(t.header)),
                                                  {id.toLongLong()});
        if (row.isEmpty()) {
            if (!d.deleted && !d.mayBeGone)
                v.faults << QStringLiteral("lost: %1 %2 (id %3) of %4").arg(d.kind, d.number, id, d.writer);
            continue;
        }
        if (d.deleted) {
            v.faults << QStringLiteral("not deleted: %1 %2 (id %3) of %4").arg(d.kind, d.number, id, d.writer);
            continue;
        }
        const QStringList f = row.first().split(QLatin1Char('|'));
        if (f.value(0) != d.number || f.value(1) != d.writer)
            v.faults << QStringLiteral("%1 id %2: the books hold %3 of %4, the journal %5 of %6")
                            .arg(d.kind, id, f.value(0), f.value(1), d.number, d.writer);
        const int state = f.value(2) == QLatin1String("True") || f.value(2) == QLatin1String("1") ? 1 : 0;
        if (!d.uncertain && state != d.state)
            v.faults << QStringLiteral("%1 %2 of %3: audited %4 in the books, %5 in the journal")
                            .arg(d.kind, d.number, d.writer)
                            .arg(state)
                            .arg(d.state);
    }

    for (const Table &t : kTables) {
        const QString header = QString::fromLatin1(t.header);
        const QString lines = QString::fromLatin1(t.lines);
        const QString status = QString::fromLatin1(t.status);
        // No number twice within a kind.
        for (const QString &n : jxctest::rowTexts(
                 QStringLiteral("select gl_djh from %1 group by gl_djh having count(*)>1").arg(header)))
            v.faults << QStringLiteral("doubled: %1 %2").arg(QLatin1String(t.kind), n);
        // Every header whole: lines under it; audited with one ledger row per
        // line (and its partner-ledger row), pending with none.
        const QString perDoc = QStringLiteral(
                                   "select h.gl_djh, h.%2 as st, "
                                   "(select count(*) from %3 l where l.gl_djh=h.gl_djh) as lines, "
                                   "(select count(*) from jxc_goodslist g where g.gl_djh=h.gl_djh) as ledger, "
                                   "(select count(*) from jxc_ysyfk y where y.gl_djh=h.gl_djh) as partner "
                                   "from %1 h order by h.id")
                                   .arg(header, status, lines);
        for (const QString &r : jxctest::rowTexts(perDoc)) {
            const QStringList f = r.split(QLatin1Char('|'));
            const bool audited = f.value(1) == QLatin1String("True") || f.value(1) == QLatin1String("1");
            const int lineCount = f.value(2).toInt();
            const int ledger = f.value(3).toInt();
            const int partner = f.value(4).toInt();
            const bool whole = lineCount > 0
                && (audited ? ledger == lineCount * t.ledgerPerLine && partner == t.partnerRows
                            : ledger == 0 && partner == 0);
            if (!whole)
                v.faults << QStringLiteral("partial: %1 %2 (audited %3, %4 lines, %5 ledger rows, %6 partner rows)")
                                .arg(QLatin1String(t.kind), f.value(0), f.value(1))
                                .arg(lineCount)
                                .arg(ledger)
                                .arg(partner);
        }
        // Documents of the desks that no journal names: at most one per save
        // or count the desk was killed in.
        for (int i = 0; i < kDesks; ++i) {
            const QString who = deskOperator(i);
            int unnamed = 0;
            for (const QString &id : jxctest::rowTexts(
                     QStringLiteral("select id from %1 where a_name=? order by id").arg(header), {who}))
                if (!docs.contains(QLatin1String(t.kind) + QLatin1Char('|') + id))
                    ++unnamed;
            unjournaledAllowed[who] -= unnamed;
            if (unjournaledAllowed[who] < 0)
                v.faults << QStringLiteral("%1: %2 documents of %3 that its journal does not name")
                                .arg(who)
                                .arg(unnamed)
                                .arg(QLatin1String(t.kind));
        }
    }

    // An import is whole or absent.
    for (const QStringList &names : importNames) {
        const int found = ledgerkit::value(QStringLiteral("select count(*) from jxc_goods where g_name in (?,?)"),
                                           {names.value(0), names.value(1)})
                              .toInt();
        if (found != 0 && found != int(names.size()))
            v.faults << QStringLiteral("partial import: %1 of %2").arg(found).arg(names.join(QLatin1Char(',')));
    }
    for (const QString &code : importedCodes)
        if (ledgerkit::value(QStringLiteral("select count(*) from jxc_goods where g_sn=?"), {code}) != QLatin1String("1"))
            v.faults << QStringLiteral("lost import: goods %1").arg(code);

    // No count left holding its goods.
    const QString pendingCounts = ledgerkit::value(QStringLiteral("select count(*) from jxc_kcpd where pd_status=0"));
    if (pendingCounts != QLatin1String("0"))
        v.faults << QStringLiteral("%1 counts left pending (their goods stay locked)").arg(pendingCounts);

    v.faults << ledgerkit::checkInvariants();
    return v;
}

void report(const QString &title, const Verdict &v)
{
    QStringList lines;
    for (auto it = v.figures.cbegin(); it != v.figures.cend(); ++it)
        lines << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    qInfo("%s: %s", qPrintable(title), qPrintable(lines.join(QStringLiteral(", "))));
}

// The last line of a journal.
QString lastLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString last;
    while (!f.atEnd()) {
        const QString l = QString::fromUtf8(f.readLine()).trimmed();
        if (!l.isEmpty())
            last = l;
    }
    return last;
}

// Waits up to `ms` for desk `i` to end; when it has not, says so with what
// its journal last says it was doing (the operation it hangs in), ends it
// and fails the test.
// The stacks of a desk that did not finish, in the test's output, so that
// where it waits is seen (nothing when gdb is not there).
static void dumpStacks(qint64 pid)
{
    QProcess gdb;
    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
                                      QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
    gdb.waitForFinished(60000);
    qWarning("%s", gdb.readAllStandardOutput().constData());
}
#define QVERIFY_DESK_FINISHES(p, set, i, ms)                                                                       \
    do {                                                                                                          \
        if (!(p).waitForFinished(ms)) {                                                                           \
            const QString said = lastLine((set).journal(i));                                                      \
            dumpStacks((p).processId());                                                                          \
            (p).kill();                                                                                           \
            (p).waitForFinished(10000);                                                                           \
            QFAIL(qPrintable(QStringLiteral("%1 did not finish its run; its journal's last line: %2")            \
                                 .arg(deskOperator(i), said)));                                                   \
        }                                                                                                         \
    } while (false)

// Runs every desk once more to its end without work (a desk that was killed
// audits the counts it left pending, as its operator would); all must end
// normally.
void finishDesks(const DeskSet &set)
{
    for (int i = 0; i < kDesks; ++i) {
        auto p = set.desk(i, {QStringLiteral("--steps"), QStringLiteral("0")});
        p->start();
        QVERIFY2(p->waitForFinished(120000), "a desk did not finish");
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
}

// The folder of the test cluster's server programs.
QString serverPrograms()
{
    const QStringList found = QDir(QStringLiteral("/usr/lib/postgresql"))
                                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QString best;
    int bestVersion = -1;
    for (const QString &v : found)
        if (v.toInt() > bestVersion && QFile::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl").arg(v))) {
            bestVersion = v.toInt();
            best = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
        }
    return best;
}

// Restarts the test cluster (pg_ctl restart, as its owner); '' when done,
// else why it could not.
QString restartServer()
{
    const QString cluster = qEnvironmentVariable("JXC_PG_DIR");
    const QString bin = serverPrograms();
    if (cluster.isEmpty() || bin.isEmpty())
        return QStringLiteral("no JXC_PG_DIR or no pg_ctl");
    QStringList command{bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), cluster + QStringLiteral("/data"),
                        QStringLiteral("-l"), cluster + QStringLiteral("/server.log"), QStringLiteral("-w"),
                        QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-m"), QStringLiteral("fast"),
                        QStringLiteral("restart")};
    if (::getuid() == 0)
        command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"),
                              QStringLiteral("--")}
            + command;
    QProcess p;
    p.setWorkingDirectory(QStringLiteral("/"));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(90000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("pg_ctl restart failed: ") + QString::fromLocal8Bit(p.readAll()).trimmed();
    return QString();
}

// Ends every backend of the set's database but this one's (the fallback of
// a server that cannot be restarted from here).
int terminateSetBackends()
{
    return ledgerkit::value(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                           "where datname=current_database() and pid<>pg_backend_pid()"))
        .toInt();
}

} // namespace

class TestDesks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void threeDesks()
    {
        DeskSet set;
        const int seconds = environmentNumber("JXC_DESKS_SECONDS", set.onServer() ? 120 : 60);
        const quint32 seed = quint32(environmentNumber("JXC_DESKS_SEED", int(QRandomGenerator::system()->bounded(1u << 30))));
        qInfo("three desks for %d s, seed %u", seconds, seed);
        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int i = 0; i < kDesks; ++i) {
            desks.push_back(set.desk(i, {QStringLiteral("--seconds"), QString::number(seconds),
                                         QStringLiteral("--seed"), QString::number(seed + quint32(i))}));
            desks.back()->start();
        }
        for (int i = 0; i < kDesks; ++i) {
            QProcess &p = *desks[size_t(i)];
            QVERIFY_DESK_FINISHES(p, set, i, (seconds + 120) * 1000);
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
        }
        const Verdict v = checkBooks(set);
        report(QStringLiteral("three desks in %1 ms").arg(clock.elapsed()), v);
        for (int i = 0; i < kDesks; ++i)
            QVERIFY2(v.figures.value(deskOperator(i) + QStringLiteral(" saved")) > 0, "a desk saved nothing");
        QVERIFY2(v.faults.isEmpty(), qPrintable(v.faults.join(QLatin1Char('\n'))));
    }

    // The checks themselves: a journal of what desk1 did beside books that
    // hold an audited receipt of desk1; each damage of the books is found,
    // and what a killed desk (or a lost connection) may have left either way
    // is not taken for damage.
    void damageIsFound_data()
    {
        QTest::addColumn<QStringList>("journal");  // %1 the receipt's number, %2 its id
        QTest::addColumn<QString>("damage");       // a statement on the books ('' none; ? is the number)
        QTest::addColumn<QString>("fault");        // part of the fault expected ('' none, "*" any)
        const QStringList audited{"login", "begin\tsave\tCJ", "saved\tCJ\t%1\t%2", "begin\taudit\tCJ\t%1\t%2",
                                  "audited\tCJ\t%1\t%2", "end"};
        const QStringList cancelBegun{"login", "begin\tcancel\tCJ\t%1\t%2"};
        QTest::newRow("as journaled") << audited << "" << "";
        QTest::newRow("lost") << audited << "delete from jxc_jhd where gl_djh=?" << "lost: CJ";
        QTest::newRow("another state") << audited + QStringList{"begin\tcancel\tCJ\t%1\t%2", "cancelled\tCJ\t%1\t%2"}
                                       << "" << "audited 1 in the books, 0 in the journal";
        QTest::newRow("killed in a cancel: either state") << audited + cancelBegun << "" << "";
        // The receipt is audited in the books; the journal's audit failed.
        const QStringList auditFailed{"login", "begin\tsave\tCJ", "saved\tCJ\t%1\t%2", "begin\taudit\tCJ\t%1\t%2",
                                      "error\taudit\tserver closed the connection"};
        QTest::newRow("connection lost in an audit: either state") << auditFailed + QStringList{"reconnected"} << ""
                                                                   << "";
        QTest::newRow("an audit that failed outright") << auditFailed + QStringList{"end"} << ""
                                                       << "audited 1 in the books, 0 in the journal";
        QTest::newRow("ledger rows missing") << audited << "delete from jxc_goodslist where gl_djh=?" << "partial: CJ";
        QTest::newRow("partner row missing") << audited << "delete from jxc_ysyfk where gl_djh=?" << "partial: CJ";
        QTest::newRow("doubled number")
            << audited
            << "insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_status,a_name) "
               "select gl_djh,ghs_sn,ck_sn,j_jhrq,0,a_name from jxc_jhd where gl_djh=?"
            << "doubled: CJ";
        QTest::newRow("a document no journal names") << QStringList{"login", "end"} << "" << "that its journal does not name";
        QTest::newRow("a killed save may leave one") << QStringList{"login", "begin\tsave\tCJ", "login", "end"} << "" << "";
        QTest::newRow("a count left pending")
            << audited
            << "insert into jxc_kcpd (gl_djh,ck_sn,pd_rq,pd_status,a_name) values ('PD24010110001','100001','2024-01-01',0,'admin')"
            << "counts left pending";
        const QStringList deleted = audited + QStringList{"begin\tdelete\tCJ\t%1\t%2", "deleted\tCJ\t%1\t%2"};
        QTest::newRow("deleted as journaled") << deleted << "delete from jxc_jhd where gl_djh=?" << "";
        QTest::newRow("journaled deleted, still there") << deleted << "" << "not deleted: CJ";
        QTest::newRow("killed in a delete: either") << audited + QStringList{"begin\tdelete\tCJ\t%1\t%2"}
                                                    << "delete from jxc_jhd where gl_djh=?" << "";
        QTest::newRow("stock off its ledger") << audited << "update jxc_kcsp set kc_sl=kc_sl+1 where g_sn='G1'" << "*";
    }
    void damageIsFound()
    {
        QFETCH(QStringList, journal);
        QFETCH(QString, damage);
        QFETCH(QString, fault);
        DeskSet set;
        ledgerkit::applyHistory({QStringLiteral("CJ %1 writer=desk1 : G1 2x10; G2 1x20").arg(today())});
        const QString number = ledgerkit::value(QStringLiteral("select gl_djh from jxc_jhd where a_name='desk1'"));
        const QString id = ledgerkit::value(QStringLiteral("select id from jxc_jhd where a_name='desk1'"));
        QFile f(set.journal(0));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
        // A line names the document by %1 (number) and %2 (id), or not at all.
        for (const QString &line : journal)
            f.write(((line.contains(QLatin1Char('%')) ? line.arg(number, id) : line) + QLatin1Char('\n')).toUtf8());
        f.close();
        if (!damage.isEmpty())
            db::execSql(damage, damage.contains(QLatin1Char('?')) ? QVariantList{number} : QVariantList{});
        const QStringList faults = checkBooks(set).faults;
        if (fault.isEmpty())
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        else if (fault == QLatin1String("*"))
            QVERIFY(!faults.isEmpty());
        else
            QVERIFY2(faults.join(QLatin1Char('\n')).contains(fault), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Desks killed (SIGKILL) at random moments of their work, restarted after
    // each kill; a restore of a backup of the same books killed part-way now
    // and then. A kill leaves nothing partial: every document whole or
    // absent, every audit posted whole or not at all, the restore's books
    // the same either way.
    void killedDesksLeaveNothingPartial()
    {
        DeskSet set;
        const int kills = environmentNumber("JXC_DESKS_KILLS", 100);
        const quint32 seed = quint32(environmentNumber("JXC_DESKS_SEED", int(QRandomGenerator::system()->bounded(1u << 30))));
        qInfo("killing desks %d times, seed %u (JXC_DESKS_SEED repeats it)", kills, seed);
        QRandomGenerator random(seed);
        QElapsedTimer clock;
        clock.start();
        // The restores come at these kills.
        const QList<int> restoreAt{kills / 5, 2 * kills / 5, 3 * kills / 5, 4 * kills / 5};
        std::vector<std::unique_ptr<QProcess>> desks(kDesks);
        // A desk is killed a random while after it logged in (its journal
        // grew past its size at the start), so the kills meet its work.
        std::vector<qint64> startSize(kDesks, 0);
        std::vector<qint64> killAt(kDesks, 0);
        QMap<QString, int> killedIn;  // the operation each kill met
        int done = 0;
        int restores = 0;
        qint64 restoreMs = -1;
        int serial = 0;
        auto start = [&](int i) {
            startSize[i] = QFileInfo(set.journal(i)).size();
            killAt[i] = 0;
            desks[i] = set.desk(i, {QStringLiteral("--seconds"), QStringLiteral("60"), QStringLiteral("--seed"),
                                    QString::number(seed + quint32(++serial))});
            desks[i]->start();
            QVERIFY(desks[i]->waitForStarted());
        };
        auto kill = [&](int i) {
            ::kill(pid_t(desks[i]->processId()), SIGKILL);
            QVERIFY(desks[i]->waitForFinished(10000));
            const QStringList last = lastLine(set.journal(i)).split(QLatin1Char('\t'));
            ++killedIn[last.value(0) == QLatin1String("begin") ? last.value(1) : QStringLiteral("between operations")];
            desks[i].reset();
            ++done;
        };
        for (int i = 0; i < kDesks; ++i)
            start(i);
        while (done < kills) {
            if (restores < restoreAt.size() && done >= restoreAt.at(restores)) {
                ++restores;
                for (int i = 0; i < kDesks; ++i)
                    if (desks[i])
                        kill(i);
                // A backup of the books as they are: restored whole, or not
                // at all, the books are these.
                const QString backup = set.scratch() + QStringLiteral("/books%1.DAT").arg(restores);
                copyCurrentDatabase(backup);
                const QMap<QString, QStringList> before = ledgerkit::snapshotBooks();
                const qint64 size = QFileInfo(set.journal(0)).size();
                auto r = set.desk(0, {QStringLiteral("--restore"), backup});
                r->start();
                QVERIFY(r->waitForStarted());
                // The restore begins when its journal line is written.
                while (QFileInfo(set.journal(0)).size() == size && r->state() != QProcess::NotRunning)
                    QThread::msleep(1);
                QElapsedTimer took;
                took.start();
                if (restoreMs < 0) {
                    // The first restore runs whole: its length places the kills of the others.
                    QVERIFY(r->waitForFinished(120000));
                    QCOMPARE(r->exitCode(), 0);
                    restoreMs = took.elapsed();
                    qInfo("a whole restore took %lld ms", restoreMs);
                } else {
                    const qint64 when = qint64(random.bounded(quint32(qMax<qint64>(restoreMs, 20))));
                    while (took.elapsed() < when && r->state() != QProcess::NotRunning)
                        QThread::msleep(1);
                    if (r->state() != QProcess::NotRunning) {
                        ::kill(pid_t(r->processId()), SIGKILL);
                        ++killedIn[QStringLiteral("restore")];
                        ++done;
                    }
                    QVERIFY(r->waitForFinished(60000));
                }
                const QString diff = ledgerkit::difference(before, ledgerkit::snapshotBooks());
                QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("restore %1: %2").arg(restores).arg(diff)));
                for (int i = 0; i < kDesks; ++i)
                    start(i);
                continue;
            }
            for (int i = 0; i < kDesks && done < kills; ++i) {
                if (!desks[i]) {
                    start(i);
                } else if (desks[i]->state() == QProcess::NotRunning) {
                    QFAIL(qPrintable(QStringLiteral("desk %1 ended by itself (exit %2)").arg(i + 1).arg(desks[i]->exitCode())));
                } else if (killAt[i] == 0) {
                    if (QFileInfo(set.journal(i)).size() > startSize[i])
                        killAt[i] = clock.elapsed() + qint64(random.bounded(400u));
                } else if (clock.elapsed() >= killAt[i]) {
                    kill(i);
                }
            }
            QThread::msleep(1);
        }
        for (int i = 0; i < kDesks; ++i)
            if (desks[i])
                kill(i);
        finishDesks(set);
        const Verdict v = checkBooks(set);
        QStringList where;
        for (auto it = killedIn.cbegin(); it != killedIn.cend(); ++it)
            where << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
        qInfo("%d kills in %lld ms (%s)", done, clock.elapsed(), qPrintable(where.join(QStringLiteral(", "))));
        report(QStringLiteral("killed desks"), v);
        QVERIFY2(done >= kills, "fewer kills than asked");
        QVERIFY2(v.faults.isEmpty(), qPrintable(QStringLiteral("seed %1:\n").arg(seed) + v.faults.join(QLatin1Char('\n'))));
    }
};

JXC_TEST_CLASS(TestDesks)

class TestDesksPulledCables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The three desks, each on a line of its own that the test cuts now and
    // then (gone silent, or dropped) for longer than the desks' deadline and
    // then mends: a desk whose line is cut mid-save or queued for the lock
    // is freed by its deadline and logs in again once the line is back; its
    // session on the server ends and frees the set's lock, so the others go
    // on; nothing lost, doubled or half-written.
    void threeDesksWithPulledCables_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("a desk's line to a database server is cut; a set file has none");
        DeskSet set;
        const int seconds = environmentNumber("JXC_DESKS_CABLE_SECONDS", 45);
        constexpr int kDeadline = 4;
        const quint32 seed = quint32(environmentNumber("JXC_DESKS_SEED", int(QRandomGenerator::system()->bounded(1u << 30))));
        qInfo("three desks on lines cut now and then for %d s, seed %u", seconds, seed);
        QRandomGenerator random(seed);
        std::vector<std::unique_ptr<jxctest::LineProxy>> lines;
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int i = 0; i < kDesks; ++i) {
            lines.push_back(std::make_unique<jxctest::LineProxy>(quint16(db::serverAddressFromEnvironment().port)));
            QVERIFY(lines.back()->port() != 0);
            desks.push_back(set.desk(i, {QStringLiteral("--seconds"), QString::number(seconds),
                                         QStringLiteral("--seed"), QString::number(seed + quint32(i))},
                                     lines.back()->port(), kDeadline));
            desks.back()->start();
        }
        QElapsedTimer clock;
        clock.start();
        int cuts = 0;
        // Cuts until ten seconds before the desks' end, so each finishes on
        // a mended line.
        while (clock.elapsed() < qint64(seconds - 10) * 1000) {
            QThread::msleep(1000 + random.bounded(3000));
            const int i = int(random.bounded(kDesks));
            const bool silent = random.bounded(3) != 0;
            if (silent)
                lines[size_t(i)]->goSilent();
            else
                lines[size_t(i)]->drop();
            QThread::msleep(1000 * (kDeadline + 1) + random.bounded(3000));
            lines[size_t(i)]->mend();
            ++cuts;
        }
        for (int i = 0; i < kDesks; ++i) {
            QProcess &p = *desks[size_t(i)];
            QVERIFY_DESK_FINISHES(p, set, i, (seconds + 150) * 1000);
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
        }
        lines.clear();
        const Verdict v = checkBooks(set);
        report(QStringLiteral("pulled cables (%1 cuts)").arg(cuts), v);
        int reconnected = 0;
        for (int i = 0; i < kDesks; ++i) {
            QVERIFY2(v.figures.value(deskOperator(i) + QStringLiteral(" saved")) > 0, "a desk saved nothing");
            reconnected += v.figures.value(deskOperator(i) + QStringLiteral(" reconnected"));
        }
        QVERIFY2(reconnected > 0, "no desk met a cut line");
        QVERIFY2(v.faults.isEmpty(), qPrintable(QStringLiteral("seed %1:\n").arg(seed) + v.faults.join(QLatin1Char('\n'))));
        QCOMPARE(ledgerkit::value(QStringLiteral("select count(*) from pg_locks where locktype='advisory' "
                                                 "and database=(select oid from pg_database where datname=current_database())")),
                 QString("0"));
    }
};

JXC_TEST_CLASS(TestDesksPulledCables)

// The restart ends the connections of every test that runs meanwhile: this
// class runs alone (RUN_SERIAL in tests/CMakeLists.txt).
class TestDesksServerRestart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The server restarted while three desks work: each desk meets the lost
    // connection, logs in again and finishes its run; nothing half-written.
    void serverRestartDuringWork_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("a database server restarts; a set file has none");
        DeskSet set;
        const quint32 seed = quint32(environmentNumber("JXC_DESKS_SEED", int(QRandomGenerator::system()->bounded(1u << 30))));
        qInfo("seed %u", seed);
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int i = 0; i < kDesks; ++i) {
            desks.push_back(set.desk(i, {QStringLiteral("--seconds"), QStringLiteral("25"), QStringLiteral("--seed"),
                                         QString::number(seed + quint32(i))}));
            desks.back()->start();
        }
        QThread::sleep(8);
        const QString refused = restartServer();
        if (refused.isEmpty()) {
            qInfo("the server was restarted (pg_ctl restart)");
        } else {
            qInfo("%s; every backend of the set ended instead (pg_terminate_backend)", qPrintable(refused));
            QVERIFY(terminateSetBackends() >= kDesks);
        }
        set.reconnect();
        for (auto &p : desks) {
            QVERIFY2(p->waitForFinished(180000), "a desk did not finish after the restart");
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        set.reconnect();
        const Verdict v = checkBooks(set);
        report(QStringLiteral("server restart"), v);
        for (int i = 0; i < kDesks; ++i)
            QVERIFY2(v.figures.value(deskOperator(i) + QStringLiteral(" reconnected")) > 0,
                     qPrintable(deskOperator(i) + QStringLiteral(" never met the lost connection")));
        QVERIFY2(v.faults.isEmpty(), qPrintable(v.faults.join(QLatin1Char('\n'))));
    }
};

JXC_TEST_CLASS(TestDesksServerRestart)
#include "tst_desks.moc"
