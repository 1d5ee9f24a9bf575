// The copy of a local set onto the server (复制本机帐套到数据库服务器) at 10^6
// ledger rows: the whole road the operator waits for (the file's check and
// read-only copy aside, its pages checked, every row written through COPY
// and read back, every cell compared, the commit), with the time of each
// note it shows, beside a floor: the same ledger rows sent by a bare COPY
// into the ledger of a fresh set on the same server, as any write of many
// rows goes in (its indexes and the trigger that keeps its totals in place;
// no check, no conversion, no read back).
//
// Usage: jxc_bench_copytoserver [ROWS] [--folder DIR] [--old-version]
// (libpq's variables PGHOST, PGPORT, PGUSER name the server.)
#include "benchkit.h"
#include "stockbench.h"

#include "core/base/prompt.h"
#include "core/db/bulkrows.h"
#include "core/db/progress.h"
#include "core/db/transaction.h"
#include "core/sets/accountset.h"
#include "core/sets/schema.h"
#include "core/sets/serversets.h"
#include "core/sets/upgrade.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <map>

using namespace jxc;
using namespace benchkit;

namespace {

// Notes and their time, in the order shown.
class TimedNotes : public Progress {
public:
    TimedNotes() { m_previous = setProgress(this); }
    ~TimedNotes() override { setProgress(m_previous); }
    void begin(const QString &label, qint64) override
    {
        m_label = label;
        m_timer.start();
    }
    bool step(qint64) override { return true; }
    void end() override
    {
        if (!m_label.isEmpty())
            times.emplace_back(m_label, ms(m_timer));
        m_label.clear();
    }
    std::vector<std::pair<QString, double>> times;

private:
    Progress *m_previous = nullptr;
    QString m_label;
    QElapsedTimer m_timer;
};

// The ledger rows sent by a bare COPY into the ledger of a fresh set of the
// server (the same table with the same indexes): what the server itself
// takes for them.
double copyFloor(const QString &file, const db::ServerAddress &server)
{
    QSqlDatabase from = db::openConnection(QStringLiteral("floor_file"), file, false);
    QSqlDatabase to = db::openServerConnection(QStringLiteral("floor_server"), server);
    const QStringList columns = schema::designedColumns(QStringLiteral("jxc_goodslist"));
    std::vector<db::ColumnKind> kinds(size_t(columns.size()), db::ColumnKind::Text);
    QElapsedTimer t;
    t.start();
    {
        const ReadSnapshot snapshot(from);
        Transaction tx(to);
        db::execSql(to, QStringLiteral("delete from jxc_goodslist"));
        db::RowWriter writer(to, QStringLiteral("jxc_goodslist"), columns);
        db::readRows(from, QStringLiteral("jxc_goodslist"), columns, kinds, [&](const db::Cell *cells) { writer.add(cells); });
        writer.finish();
        tx.commit();
    }
    const double elapsed = ms(t);
    from = QSqlDatabase();
    to = QSqlDatabase();
    db::closeConnection(QStringLiteral("floor_file"));
    db::closeConnection(QStringLiteral("floor_server"));
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qint64 wanted = args.size() > 1 && args.at(1).toLongLong() > 0 ? args.at(1).toLongLong() : 1000000;
    stockbench::BenchFolder folder(args);
    const qint64 ledger = stockbench::openGenerated(folder.path(), wanted);
    db::closeDatabase();
    const QString file = folder.path() + QStringLiteral("/data/jxc.db");
    schema::createMasterDatabase(db::masterDatabasePath());

    // A list of server sets of the bench's own.
    db::ServerAddress maintenance = db::serverAddressFromEnvironment();
    if (maintenance.database.isEmpty())
        maintenance.database = QStringLiteral("postgres");
    db::ServerAddress list = maintenance;
    list.database = QStringLiteral("jxcbench_list_%1").arg(QCoreApplication::applicationPid());
    {
        QSqlDatabase m = db::openServerConnection(QStringLiteral("bench_maintenance"), maintenance);
        db::dropServerDatabase(m, list.database);
        db::createServerDatabase(m, list.database);
    }
    db::connectZtDatabase();
    setServerOfThisMachine(db::ztConn(), list);

    qint64 total = 0;
    {
        QSqlDatabase f = db::openConnection(QStringLiteral("count_file"), file, false);
        // A set of this desk is at the program's version (its login brought
        // it there); the generated one was never logged into, and its copy
        // would run every dated step of the upgrade, rebuilding the file's
        // ledger totals among them, before the first row goes to the server.
        // --old-version leaves it so.
        if (!args.contains(QStringLiteral("--old-version")))
            schema::upgradeSchema(f);
        for (const QString &table : schema::allTableNames())
            total += db::getSqlValue(f, QStringLiteral("select count(*) from ") + table).toLongLong();
    }
    db::closeConnection(QStringLiteral("count_file"));
    std::printf("copy to server: %lld ledger rows, %lld rows in all, file %.0f MB\n", ledger, total,
                QFileInfo(file).size() / 1048576.0);

    ScriptedPrompter prompter;
    AccountSetLogic logic;
    logic.open();
    if (logic.openServer() != db::ServerRefusal::None) {
        std::fprintf(stderr, "the server does not answer\n");
        return 1;
    }
    AccountSet local;
    local.name = QStringLiteral("默认帐套");
    local.dbName = QStringLiteral("jxc.db");
    TimedNotes notes;
    QElapsedTimer t;
    t.start();
    const qint64 id = logic.copyToServer(local);
    const double whole = ms(t);
    if (id == 0) {
        std::fprintf(stderr, "copy refused: %s\n", qPrintable(prompter.lastText()));
        return 1;
    }
    for (const auto &[label, time] : notes.times)
        std::printf("  %-40s %9.0f ms\n", qPrintable(label), time);
    std::printf("copy to server, whole road        %9.0f ms  %8.0f rows/s\n", whole, total / (whole / 1000.0));

    std::fflush(stdout);
    const std::optional<AccountSet> made = logic.serverList()->byId(id);
    const std::optional<AccountSet> floorSet =
        logic.serverList()->byId(logic.serverList()->add(QStringLiteral("floor"), QString()));
    const double floor = copyFloor(file, logic.serverList()->setAddress(*floorSet));
    std::printf("floor: bare COPY of the ledger rows %9.0f ms  %8.0f rows/s\n", floor, ledger / (floor / 1000.0));

    logic.close();
    {
        QSqlDatabase m = QSqlDatabase::database(QStringLiteral("bench_maintenance"));
        db::dropServerDatabase(m, made->dbName);
        db::dropServerDatabase(m, floorSet->dbName);
        db::dropServerDatabase(m, list.database);
    }
    db::closeConnection(QStringLiteral("bench_maintenance"));
    return 0;
}
