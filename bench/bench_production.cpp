// Production benchmark: auditing a 100-line department requisition and a
// processing order of 20 products with 10 materials each at 10^5 ledger rows
// (and 10^6 with --million), each beside a floor measured in the same run
// (the ledger, stock, goods, header and log rows such an audit cannot do
// without, written by prepared statements in one transaction).
//
// Usage: jxc_bench_production [--million] [--folder DIR]
#include "benchkit.h"
#include "stockbench.h"

#include "core/context.h"
#include "core/db.h"
#include "core/params.h"
#include "core/productionaudit.h"
#include "core/schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace jxc;
using benchkit::exec;
using benchkit::median;
using benchkit::ms;
using benchkit::prepare;

namespace {

using stockbench::generate;
using stockbench::goodsCode;
using stockbench::kMain;
using stockbench::kOther;

constexpr int kLines = 100;

qint64 saveRequisition(const QString &number, const QString &date, int first)
{
    Transaction t;
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje,ly_flag,a_name,ly_hhsl,"
                                            "ly_qxsl,gl_djh2,t_ph) values (?,?,1,5,5,1,'admin',0,0,'','')"));
    for (int i = 0; i < kLines; ++i)
        exec(line, {number, goodsCode(first + i)});
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,ly_rq,ly_status,ly_checker,ly_chkrq,"
                                         "ly_flag,u_sn,a_name,ly_zje,ly_note) values (?,?,'100002',?,0,'','',1,'100001',"
                                         "'admin',?,'')"),
                          {number, kMain, date, 5.0 * kLines});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

// The rows a 100-line requisition's audit must write and read: its lines,
// the ledger rows with their running values, the stock and goods rows, the
// header and a log line (the floor's ledger rows removed afterwards, untimed).
double floorRun(const QString &number)
{
    QSqlQuery link = prepare(QStringLiteral("update jxc_bmlysp set id2=id,ly_qxsl=0,ly_hhsl=0 where gl_djh=?"));
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,gl_sl,gl_zje,"
        "gl_lr,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,"
        "gl_sqje,ck_sn,ck_name,u_name,id2,gl_dzl) values ('ly','FLOOR','2024-06-30',?,?,?,'个','','',5,1,5,0,'admin',"
        "'100002','生产部',1,'',0,'',?,5,?,'admin','2024-06-30',0,0,?,'主仓库','默认员工',?,1)"));
    QSqlQuery stock = prepare(QStringLiteral("update jxc_kcsp set kc_sl=?,kc_cbj=kc_cbj where ck_sn=? and g_sn=?"));
    QSqlQuery goods = prepare(QStringLiteral("update jxc_goods set g_kc=g_kc where g_sn=?"));
    QSqlQuery lines = prepare(QStringLiteral("select a.id,a.g_sn,k.kc_sl from jxc_bmlysp a join jxc_kcsp k on "
                                             "k.g_sn=a.g_sn and k.ck_sn=? where a.gl_djh=? order by a.id"));
    QElapsedTimer timer;
    timer.start();
    {
        Transaction t;
        struct V {
            qint64 id;
            QString g;
            double kc;
        };
        std::vector<V> values;
        exec(lines, {kMain, number});
        while (lines.next())
            values.push_back({lines.value(0).toLongLong(), lines.value(1).toString(), lines.value(2).toDouble()});
        exec(link, {number});
        for (const V &v : values) {
            exec(ledger, {v.g, v.g, v.g, v.kc, v.kc * 5, kMain, v.id});
            exec(stock, {v.kc, kMain, v.g});
            exec(goods, {v.g});
        }
        db::execSql(QStringLiteral("update jxc_bmlyd set ly_status=ly_status where gl_djh=?"), {number});
        db::execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('now','admin','floor')"));
        t.commit();
    }
    const double elapsed = ms(timer);
    db::execSql(QStringLiteral("delete from jxc_goodslist where gl_djh='FLOOR'"));
    db::execSql(QStringLiteral("delete from jxc_log where log_time='now'"));
    return elapsed;
}

constexpr int kProducts = 20;
constexpr int kMaterials = 10;

// A pending processing order: kProducts products, each of kMaterials
// materials alternately from the two warehouses.
qint64 saveProcessing(const QString &number, const QString &date, int order)
{
    Transaction t;
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_scjgdlb (gl_djh,g_sn,jg_sl,jg_cb,jg_zcb,jg_bfsl,jg_ddh,"
                                            "pl_flag,a_name) values (?,?,2,50,100,0,'','1','admin')"));
    QSqlQuery material = prepare(QStringLiteral("insert into jxc_scjgdpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_cb,pl_zsl,"
                                                "pl_zcb,ck_sn,a_name) values (?,?,?,1,5,5,2,10,?,'admin')"));
    for (int i = 0; i < kProducts; ++i) {
        const QString product = goodsCode(1001 + order * kProducts + i);
        exec(line, {number, product});
        for (int j = 0; j < kMaterials; ++j)
            exec(material, {number, product, goodsCode(2001 + (order * kProducts + i) * kMaterials + j),
                            j % 2 ? kOther : kMain});
    }
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_scjgd (gl_djh,ck_sn,de_sn,jg_scrq,jg_status,jg_checker,"
                                         "jg_chkrq,u_sn,a_name,jg_note) values (?,?,'100002',?,0,'','','100001',"
                                         "'admin','')"),
                          {number, kMain, date});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

// The rows a processing order's audit must write: one ledger row per product
// and material line, its stock and goods rows, the header and a log line;
// with `links` also the line links (id2) of its product and material lines,
// which the audit writes as well (the floor first printed left them out).
double processingFloor(const QString &number, bool links)
{
    QSqlQuery productLinks = prepare(QStringLiteral("update jxc_scjgdlb set id2=id where gl_djh=?"));
    QSqlQuery materialLinks = prepare(QStringLiteral("update jxc_scjgdpl set id2=id where gl_djh=?"));
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,gl_sl,gl_zje,"
        "gl_lr,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,"
        "gl_sqje,ck_sn,ck_name,u_name,gl_dzl) values (?,'FLOOR','2024-06-30',?,?,?,'个','','',5,?,5,0,'admin',"
        "'','生产入库',1,'',0,'',?,5,?,'admin','2024-06-30',0,0,?,'主仓库','默认员工',1)"));
    QSqlQuery stock = prepare(QStringLiteral("update jxc_kcsp set kc_sl=?,kc_cbj=kc_cbj where ck_sn=? and g_sn=?"));
    QSqlQuery goods = prepare(QStringLiteral("update jxc_goods set g_kc=g_kc,g_cgpl=g_cgpl,g_pjjj=g_pjjj where g_sn=?"));
    QSqlQuery rows = prepare(QStringLiteral(
        "select 'jg',a.g_sn,?,k.kc_sl from jxc_scjgdlb a left join jxc_kcsp k on k.g_sn=a.g_sn and k.ck_sn=? where "
        "a.gl_djh=? union all select 'pl',p.pl_gsn,p.ck_sn,k.kc_sl from jxc_scjgdpl p left join jxc_kcsp k on "
        "k.g_sn=p.pl_gsn and k.ck_sn=p.ck_sn where p.gl_djh=?"));
    QElapsedTimer timer;
    timer.start();
    {
        Transaction t;
        struct V {
            QString flag, g, w;
            double kc;
        };
        std::vector<V> values;
        exec(rows, {kMain, kMain, number, number});
        while (rows.next())
            values.push_back({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                              rows.value(3).toDouble()});
        if (links) {
            exec(productLinks, {number});
            exec(materialLinks, {number});
        }
        for (const V &v : values) {
            exec(ledger, {v.flag, v.g, v.g, v.g, v.flag == QLatin1String("jg") ? 2.0 : -2.0, v.kc, v.kc * 5, v.w});
            exec(stock, {v.kc, v.w, v.g});
            exec(goods, {v.g});
        }
        db::execSql(QStringLiteral("update jxc_scjgd set jg_status=jg_status where gl_djh=?"), {number});
        db::execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('now','admin','floor')"));
        t.commit();
    }
    const double elapsed = ms(timer);
    db::execSql(QStringLiteral("delete from jxc_goodslist where gl_djh='FLOOR'"));
    db::execSql(QStringLiteral("delete from jxc_log where log_time='now'"));
    return elapsed;
}

struct Figures {
    qint64 rows = 0;
    double audit = 0, floor = 0;
    double processing = 0, processingFloor = 0, processingLinkedFloor = 0;
};

Figures runSet(const QString &folder, qint64 rows)
{
    Figures f;
    f.rows = stockbench::openGenerated(folder, rows);
    // Five requisitions of other goods on successive days, each beside a floor run; the medians.
    const auto requisitions = stockbench::auditFiveDays(
        "LY",
        [](const QString &number, const QString &date, int i) { return saveRequisition(number, date, 1 + i * kLines); },
        floorRun, [](qint64 id) { return auditBmly(id, true).status == AuditStatus::Posted; });
    f.audit = requisitions.audit;
    f.floor = requisitions.floor;
    // Five processing orders of other goods, each beside its floor run.
    std::vector<double> linked;
    const auto orders = stockbench::auditFiveDays(
        "JG", saveProcessing,
        [&linked](const QString &number) {
            linked.push_back(processingFloor(number, true));
            return processingFloor(number, false);
        },
        [](qint64 id) { return auditCpjg(id).status == AuditStatus::Posted; });
    f.processing = orders.audit;
    f.processingFloor = orders.floor;
    f.processingLinkedFloor = median(linked);
    db::closeDatabase();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool million = args.contains(QStringLiteral("--million"));
    const stockbench::BenchFolder benchFolder(args);
    const QString &folder = benchFolder.path();
    std::vector<Figures> sets;
    sets.push_back(runSet(folder, 100000));
    if (million)
        sets.push_back(runSet(folder, 1000000));
    std::printf("production benchmark (times in ms)\n");
    for (const Figures &f : sets)
        std::printf("ledger rows %lld: audit of a %d-line requisition %8.1f  floor %8.1f  ratio %.2f\n", f.rows, kLines,
                    f.audit, f.floor, f.audit / f.floor);
    for (const Figures &f : sets)
        std::printf("ledger rows %lld: audit of a %dx%d processing order %8.1f  floor %8.1f  ratio %.2f  "
                    "(floor with the line links %.1f, ratio %.2f)\n",
                    f.rows, kProducts, kMaterials, f.processing, f.processingFloor, f.processing / f.processingFloor,
                    f.processingLinkedFloor, f.processing / f.processingLinkedFloor);
    if (sets.size() == 2) {
        std::printf("flatness 10^6 / 10^5: %.2f\n", sets[1].audit / sets[0].audit);
        std::printf("processing flatness 10^6 / 10^5: %.2f\n", sets[1].processing / sets[0].processing);
    }
    return 0;
}
