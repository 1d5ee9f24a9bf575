// Batch delete of goods benchmark.
//
// An account set of N goods (50,024 by default) in one class: every tenth
// with opening stock (an opening ledger row and a stock row), every 500th a
// product whose material list names the goods after it, every 2,000th on a
// purchase line (kept: it has business). In a fresh copy of that set each
// run opens the goods list (offscreen), selects every row (Ctrl+A) and runs
// 批量删除; timed:
//   (a) from 确认删除(F5) until the dialog has deleted, reloaded the list and
//       said how many were deleted;
//   (b) the whole: reading the selection, the dialog and the list reloaded;
//   (c) the floor: the rows of the same deletable goods deleted by six bare
//       statements over the list of their codes in one transaction.
// Prints the medians and the ratio (a)/(c), and what is left in each table
// (the same after (a) and (c)).
//
// Usage: jxc_bench_goodsdelete [--goods N] [--repeat R]
#include "benchkit.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/transaction.h"
#include "core/sets/schema.h"
#include "masterdata/goods/spxxgl.h"
#include "masterdata/mdcommon.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTableView>
#include <cstdio>
#include <vector>

using namespace jxc;
using benchkit::median;
using benchkit::ms;

namespace {

QString code(int i) { return QStringLiteral("D%1").arg(i, 6, 10, QLatin1Char('0')); }
bool withStock(int i) { return i % 10 == 0; }
bool isProduct(int i) { return i % 500 == 1; }
bool inUse(int i) { return i % 2000 == 7; }

void connectTo(const QString &folder)
{
    db::closeDatabase();
    db::setProgramFolder(folder);
    db::connectDatabasePath(folder + QStringLiteral("/data/jxc.db"));
    benchkit::logInAsAdmin();
}

// The set the runs copy; returns the codes a delete may remove.
QStringList buildTemplate(const QString &folder, int goods)
{
    QDir().mkpath(folder + QStringLiteral("/data"));
    schema::createAccountSetDatabase(folder + QStringLiteral("/data/jxc.db"));
    connectTo(folder);
    QStringList deletable;
    Transaction tx;
    db::execSql(QStringLiteral("insert into jxc_goodsclass (gc_key,gc_pid,gc_cid,gc_sn,gc_name) "
                               "values (3,1,3,'1001','五金')"));
    QSqlQuery g = benchkit::prepare(QStringLiteral(
        "insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gc_sn,gc_cid,g_jy,g_kc,g_pjjj,g_tssp) "
        "values (?,?,?,'个','1001',3,0,?,2,?)"));
    QSqlQuery qc = benchkit::prepare(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_dj,gl_sl,gl_zje,gl_kc,gl_pjjj,gl_kczje,"
        "ck_sn,ck_name,a_name) values ('qc','','2024-01-01',?,?,2,5,10,5,2,10,'100001','主仓库','admin')"));
    QSqlQuery kc = benchkit::prepare(
        QStringLiteral("insert into jxc_kcsp (kc_sl,kc_cbj,kc_xssl,g_sn,ck_sn) values (5,2,0,?,'100001')"));
    QSqlQuery pl = benchkit::prepare(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values (?,?,1)"));
    QSqlQuery jh = benchkit::prepare(
        QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name) values (?,2,1,2,?,'admin')"));
    for (int i = 0; i < goods; ++i) {
        const QString c = code(i);
        const QString name = QStringLiteral("删除商品%1").arg(i);
        benchkit::exec(g, {c, name, QStringLiteral("SCSP%1").arg(i), withStock(i) ? 5 : 0, isProduct(i) ? 1 : 0});
        if (withStock(i)) {
            benchkit::exec(qc, {c, name});
            benchkit::exec(kc, {c});
        }
        if (isProduct(i) && i + 1 < goods)
            benchkit::exec(pl, {c, code(i + 1)});
        if (inUse(i))
            benchkit::exec(jh, {QStringLiteral("CJ24010110%1").arg(i % 1000, 3, 10, QLatin1Char('0')), c});
        else
            deletable << c;
    }
    tx.commit();
    db::run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).finish();
    db::closeDatabase();
    return deletable;
}

void copySet(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to + QStringLiteral("/data"));
    QFile::copy(from + QStringLiteral("/data/jxc.db"), to + QStringLiteral("/data/jxc.db"));
}

QString leftRows()
{
    QStringList parts;
    for (const char *table : {"jxc_goods", "jxc_goodslist", "jxc_kcsp", "jxc_plxx"})
        parts << QStringLiteral("%1 %2").arg(QString::fromLatin1(table),
                                             db::getSqlValue(QStringLiteral("select count(*) from %1")
                                                                 .arg(QString::fromLatin1(table))));
    return parts.join(QStringLiteral(", "));
}

struct Run {
    double confirm = 0;  // 确认删除 to done
    double whole = 0;    // reading the selection, the dialog, the reloads
    QString told;        // what the operator was told
    QString left;
};

Run runDialog(const QString &folder)
{
    connectTo(folder);
    ScriptedPrompter prompter;  // the question answers Yes
    Run run;
    {
        masterdata::TF_Spxxgl list;
        list.show();
        QApplication::processEvents();
        list.grid()->view()->selectAll();
        const masterdata::DialogRunner previous = masterdata::setDialogRunner([&run](QDialog *d) {
            QElapsedTimer t;
            t.start();
            d->findChild<QPushButton *>(QStringLiteral("btnDele"))->click();
            run.confirm = ms(t);
            return int(QDialog::Rejected);
        });
        QElapsedTimer whole;
        whole.start();
        list.btnRDelePlClick();
        run.whole = ms(whole);
        masterdata::setDialogRunner(previous);
    }
    run.told = prompter.lastText();
    run.left = leftRows();
    db::closeDatabase();
    return run;
}

Run runFloor(const QString &folder, const QStringList &deletable)
{
    connectTo(folder);
    const QString list =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(deletable)).toJson(QJsonDocument::Compact));
    Run run;
    QElapsedTimer t;
    t.start();
    {
        Transaction tx;
        for (const char *table : {"jxc_plxx", "jxc_goodslist", "jxc_kcsp", "jxc_khbj", "jxc_tm", "jxc_goods"})
            db::execSql(QStringLiteral("delete from %1 where g_sn in (select value from json_each(?))")
                            .arg(QString::fromLatin1(table)),
                        {list});
        tx.commit();
    }
    run.confirm = ms(t);
    run.left = leftRows();
    db::closeDatabase();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int goods = 50024;
    int repeat = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--goods"))
            goods = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--repeat"))
            repeat = std::max(1, args.at(i + 1).toInt());
    }
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("template"));
    const QString work = dir.filePath(QStringLiteral("run"));
    const QStringList deletable = buildTemplate(base, goods);
    std::printf("goods batch delete: %d goods selected, %lld may be deleted, %d runs\n", goods,
                qlonglong(deletable.size()), repeat);

    std::vector<double> confirm, whole, floor;
    Run last, lastFloor;
    for (int r = 0; r < repeat; ++r) {
        copySet(base, work);
        last = runDialog(work);
        confirm.push_back(last.confirm);
        whole.push_back(last.whole);
        copySet(base, work);
        lastFloor = runFloor(work, deletable);
        floor.push_back(lastFloor.confirm);
    }
    const double a = median(confirm);
    const double c = median(floor);
    std::printf("(a) 确认删除 to done:            %9.1f ms\n", a);
    std::printf("(b) whole, selection and reloads: %9.1f ms\n", median(whole));
    std::printf("(c) floor, bare deletes:          %9.1f ms\n", c);
    std::printf("ratio (a)/(c): %.2f\n", c > 0 ? a / c : 0.0);
    std::printf("told: %s\n", qPrintable(last.told));
    std::printf("left after (a): %s\n", qPrintable(last.left));
    std::printf("left after (c): %s\n", qPrintable(lastFloor.left));
    return last.left == lastFloor.left ? 0 : 1;
}
