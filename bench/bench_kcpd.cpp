// Stock count and opening balance benchmark.
//
// Generates account sets with a stock ledger of 10^5 and 10^6 rows (the
// larger one only with --million) and times, each beside a floor measured in
// the same run (the same rows written, or read, by prepared statements in
// one transaction):
//   (a) auditing a 1,000-line stock count;
//   (b) the count save's later-movement test and the audit's pre-check
//       getPdMsg over that count;
//   (c) the tool that cancels every document after the last count, over
//       1,000 audited purchase receipts (time per document);
//   (d) a batch opening entry of 10,000 goods (on the smaller set).
//
// Usage: jxc_bench_kcpd [--million] [--folder DIR]
#include "core/context.h"
#include "core/db.h"
#include "core/params.h"
#include "core/posting.h"
#include "core/schema.h"
#include "core/stockaudit.h"
#include "stock/kcpdlogic.h"
#include "stock/qcjzlogic.h"
#include "stockbench.h"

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
using namespace stockbench;

namespace {

constexpr int kCountLines = 1000;
constexpr int kDocuments = 1000;
constexpr int kOpeningGoods = 10000;

qint64 saveCount(const QString &number, const QString &date, int first)
{
    Transaction t;
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,pd_dj,kc_sl,pd_zje,a_name) "
                                            "select ?,g_sn,kc_sl-1,kc_cbj,kc_sl,-kc_cbj,'admin' from jxc_kcsp "
                                            "where g_sn=? and ck_sn=?"));
    for (int i = 0; i < kCountLines; ++i)
        exec(line, {number, goodsCode(first + i), kMain});
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_kcpd (gl_djh,pd_rq,pd_note,pd_status,pd_checker,pd_chkrq,ck_sn,"
                                         "u_sn,a_name,pd_sl,kc_sl) values (?,?,'',0,'','',?,'100001','admin',0,0)"),
                          {number, date, kMain});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

// The reads and writes a 1,000-line count's audit cannot do without: the
// count's lines with their stock, the line links, the ledger rows, the stock
// and goods rows, the header and a log line (values written back unchanged;
// the floor's ledger rows are removed afterwards, untimed).
double countFloor(const QString &number)
{
    QSqlQuery link = prepare(QStringLiteral("update jxc_kcpdsp set id2=id where gl_djh=?"));
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,gl_sl,gl_zje,"
        "gl_lr,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,"
        "gl_sqje,ck_sn,ck_name,u_name,id2,gl_dzl) values ('pd','FLOOR','2024-06-30',?,?,?,'个','','',?,-1,?,0,'admin','',"
        "'库存盘点',?,'',0,'',?,?,?,'admin','2024-06-30',?,?,?,'主仓库','默认员工',?,1)"));
    QSqlQuery stock = prepare(QStringLiteral("update jxc_kcsp set kc_sl=?,kc_cbj=? where ck_sn=? and g_sn=?"));
    QSqlQuery goods = prepare(QStringLiteral("update jxc_goods set g_kc=g_kc where g_sn=?"));
    QSqlQuery lines = prepare(QStringLiteral("select a.id,a.g_sn,k.kc_sl,k.kc_cbj from jxc_kcpdsp a join jxc_kcsp k on "
                                             "k.g_sn=a.g_sn and k.ck_sn=? where a.gl_djh=? order by a.id"));
    return stockbench::timedFloor(QStringLiteral("jxc_kcpd"), QStringLiteral("pd_status"), number, [&] {
        struct V {
            qint64 id;
            QString g;
            double kc;
            double cbj;
        };
        std::vector<V> values;
        exec(lines, {kMain, number});
        while (lines.next())
            values.push_back({lines.value(0).toLongLong(), lines.value(1).toString(), lines.value(2).toDouble(),
                              lines.value(3).toDouble()});
        exec(link, {number});
        for (const V &v : values) {
            exec(ledger, {v.g, v.g, v.g, v.cbj, -v.cbj, v.kc - 1, v.kc - 1, v.cbj, (v.kc - 1) * v.cbj, v.kc, v.kc * v.cbj,
                          kMain, v.id});
            exec(stock, {v.kc, v.cbj, kMain, v.g});
            exec(goods, {v.g});
        }
    });
}

// The lines of the count and, per goods, one probe of its newest ledger row:
// the reads any test for later movements of the count's goods makes.
double laterFloor(const QString &number)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery probe = prepare(QStringLiteral("select max(gl_kdrq) from jxc_goodslist where g_sn=? and ck_sn=?"));
    QSqlQuery lines = db::run(QStringLiteral("select g_sn from jxc_kcpdsp where gl_djh=?"), {number});
    while (lines.next()) {
        exec(probe, {lines.value(0), kMain});
        probe.next();
    }
    return ms(timer);
}

// 1,000 one-line purchase receipts dated after the count, audited.
void postReceipts(int first)
{
    for (int i = 0; i < kDocuments; ++i) {
        const QString number = QStringLiteral("CJ240701%1").arg(10001 + i);
        qint64 id = 0;
        {
            Transaction t;
            QSqlQuery h = db::run(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,"
                                                 "a_name,j_status,j_yhje,j_th,j_jsfs) values (?,'100001',?,'2024-07-01',"
                                                 "50,50,'100001','','admin',0,0,0,1)"),
                                  {number, kMain});
            id = db::lastInsertId(h);
            db::execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) "
                                       "values (?,5,10,50,?,'admin','')"),
                        {number, goodsCode(first + i)});
            t.commit();
        }
        if (auditCgjh(id).status != AuditStatus::Posted)
            qFatal("receipt not posted");
    }
}

// The statements of one receipt's cancel, each document in its own
// transaction, for 1,000 receipts (values written back unchanged, so the
// documents stay for the timed run).
double cancelFloor(int first)
{
    QSqlQuery read = prepare(QStringLiteral("select id,g_sn,ck_sn,gl_kdrq,gl_sl,gl_dj from jxc_goodslist where gl_djh=? "
                                            "order by id"));
    QSqlQuery ledger = prepare(QStringLiteral("delete from jxc_goodslist where gl_djh=? and id<0"));
    QSqlQuery stock = prepare(QStringLiteral("update jxc_kcsp set kc_sl=kc_sl,kc_cbj=kc_cbj where ck_sn=? and g_sn=?"));
    QSqlQuery goods = prepare(QStringLiteral("update jxc_goods set g_kc=g_kc,g_cgpl=g_cgpl,g_pjjj=g_pjjj where g_sn=?"));
    QSqlQuery header = prepare(QStringLiteral("update jxc_jhd set j_status=j_status where gl_djh=?"));
    QSqlQuery partner = prepare(QStringLiteral("delete from jxc_ysyfk where gl_djh=? and id<0"));
    QSqlQuery log = prepare(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('now','admin',?)"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kDocuments; ++i) {
        const QString number = QStringLiteral("CJ240701%1").arg(10001 + i);
        Transaction t;
        exec(read, {number});
        while (read.next()) {
        }
        exec(ledger, {number});
        exec(stock, {kMain, goodsCode(first + i)});
        exec(goods, {goodsCode(first + i)});
        exec(header, {number});
        exec(partner, {number});
        exec(log, {number});
        t.commit();
    }
    const double elapsed = ms(timer);
    db::execSql(QStringLiteral("delete from jxc_log where log_time='now'"));
    return elapsed;
}

// The rows a batch opening entry writes for each goods.
double openingFloor(const QString &ck, const QString &floorCk)
{
    QSqlQuery stock = prepare(QStringLiteral("insert into jxc_kcsp (kc_sl,kc_cbj,kc_xssl,g_sn,ck_sn) values (1,?,0,?,?)"));
    QSqlQuery update = prepare(QStringLiteral("update jxc_goods set g_kc=g_kc+0*?,g_jj=g_jj,g_scjj=g_scjj+0*?,"
                                              "g_pjjj=g_pjjj+0*? where g_sn=?"));
    // The ledger row copies the goods' descriptive columns, as every opening row does.
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,gl_sl,gl_zje,"
        "gl_lr,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,"
        "gl_sqje,ck_sn,ck_name,u_name,gl_dzl) select 'qc','','2024-07-01',d.g_sn,d.g_name,d.g_jm,d.dw_name,d.gg_name,"
        "d.color_name,?,1,?,0,'admin','','期初建账',1,'',0,d.g_bz,1,?,?,'admin','2024-07-01',0,0,?,'仓库','默认员工',1 "
        "from jxc_goods d where d.g_sn=?"));
    QElapsedTimer timer;
    timer.start();
    Transaction t;
    QSqlQuery list = db::run(QStringLiteral("select g_sn,coalesce(g_jj,0) from jxc_goods where g_sn<>'00000000' and g_sn "
                                            "not in (select g_sn from jxc_kcsp where ck_sn=?) order by g_sn"),
                             {ck});
    std::vector<std::pair<QString, double>> rows;
    while (list.next())
        rows.emplace_back(list.value(0).toString(), list.value(1).toDouble());
    for (const auto &[g, p] : rows) {
        exec(stock, {p, g, floorCk});
        exec(update, {p, p, p, g});
        exec(ledger, {p, p, p, p, floorCk, g});
    }
    t.commit();
    const double elapsed = ms(timer);
    db::execSql(QStringLiteral("delete from jxc_kcsp where ck_sn=?"), {floorCk});
    db::execSql(QStringLiteral("delete from jxc_goodslist where ck_sn=?"), {floorCk});
    return elapsed;
}

struct Figures {
    qint64 rows = 0;
    double count = 0, countFloor = 0;
    double later = 0, pdMsg = 0, laterFloor = 0;
    double cancelAll = 0, cancelFloor = 0, select = 0;
    int cancelled = 0;
};

Figures runSet(const QString &folder, qint64 rows, bool withOpening, double *opening, double *openingFloorMs)
{
    Figures f;
    f.rows = stockbench::openGenerated(folder, rows);

    // (a) the count's audit beside its floor: five counts of the same goods
    // on successive days, each beside a floor run; the medians.
    const auto counts = stockbench::auditFiveDays(
        "PD", [](const QString &number, const QString &date, int) { return saveCount(number, date, 1); }, countFloor,
        [](qint64 id) { return auditKcpd(id).status == AuditStatus::Posted; });
    f.count = counts.audit;
    f.countFloor = counts.floor;
    QElapsedTimer t;

    // (b) the later-movement tests over a second pending count.
    saveCount(QStringLiteral("PD24063010002"), QStringLiteral("2024-06-30"), kCountLines + 1);
    {
        std::vector<double> later, pdMsg, floors;
        for (int i = 0; i < 5; ++i) {
            floors.push_back(laterFloor(QStringLiteral("PD24063010002")));
            t.restart();
            stock::laterBusinessRefusal(QStringLiteral("PD24063010002"), QStringLiteral("2024-06-30"));
            later.push_back(ms(t));
            t.restart();
            getPdMsg(QStringLiteral("PD24063010002"), QStringLiteral("2024-06-30"));
            pdMsg.push_back(ms(t));
        }
        f.later = median(later);
        f.pdMsg = median(pdMsg);
        f.laterFloor = median(floors);
    }
    db::execSql(QStringLiteral("delete from jxc_kcpd where gl_djh='PD24063010002'"));
    db::execSql(QStringLiteral("delete from jxc_kcpdsp where gl_djh='PD24063010002'"));

    // (c) the cancel of everything after the count.
    postReceipts(2 * kCountLines + 1);
    f.cancelFloor = cancelFloor(2 * kCountLines + 1);
    t.restart();
    stock::documentsAfter(stock::lastAuditedCount().date);
    f.select = ms(t);
    t.restart();
    const stock::CancelAllResult r = stock::cancelAllAfter(stock::lastAuditedCount());
    f.cancelAll = ms(t);
    f.cancelled = r.cancelled;

    // (d) the batch opening entry into a new warehouse.
    if (withOpening) {
        Transaction tx;
        QSqlQuery goods = prepare(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,"
                                                 "g_pjjj,g_scjj,g_jj,g_cgpl,g_xspl,g_jy,gc_sn) values (?,?,?,'个','','',0,0,"
                                                 "0,?,0,0,0,'1000')"));
        for (int i = 1; i <= kOpeningGoods; ++i)
            exec(goods, {QStringLiteral("OP%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("期初%1").arg(i),
                         QStringLiteral("QC"), i % 10 == 0 ? QVariant(QString()) : QVariant(3.5)});
        db::execSql(QStringLiteral("insert into jxc_ckxx (ck_sn,ck_name) values ('100003','期初仓')"));
        db::execSql(QStringLiteral("delete from jxc_kcsp where ck_sn='100003'"));
        tx.commit();
        // Only the new goods enter the new warehouse: the generated goods get
        // a stock row there first (untimed).
        db::execSql(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) select g_sn,'100003',0,0,0 "
                                   "from jxc_goods where g_sn not like 'OP%' and g_sn<>'00000000'"));
        *openingFloorMs = openingFloor(QStringLiteral("100003"), QStringLiteral("100004"));
        t.restart();
        const int n = stock::qcjzBatch(QStringLiteral("100003"), QString(), 1);
        *opening = ms(t);
        if (n != kOpeningGoods)
            qFatal("opening batch entered %d goods", n);
    }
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

    double opening = 0, openingFloorMs = 0;
    std::vector<Figures> sets;
    sets.push_back(runSet(folder, 100000, true, &opening, &openingFloorMs));
    if (million)
        sets.push_back(runSet(folder, 1000000, false, nullptr, nullptr));

    std::printf("stock count benchmark (times in ms)\n");
    for (const Figures &f : sets) {
        std::printf("ledger rows %lld\n", f.rows);
        std::printf("  (a) audit of a %d-line count      %9.1f  floor %8.1f  ratio %.2f\n", kCountLines, f.count,
                    f.countFloor, f.count / f.countFloor);
        std::printf("  (b) save's later-movement test    %9.1f  floor %8.1f  ratio %.2f\n", f.later, f.laterFloor,
                    f.later / f.laterFloor);
        std::printf("      getPdMsg                      %9.1f  floor %8.1f  ratio %.2f\n", f.pdMsg, f.laterFloor,
                    f.pdMsg / f.laterFloor);
        std::printf("  (c) cancel-all, %d documents    %9.1f  floor %8.1f  ratio %.2f  per document %.2f  (cancelled %d)\n",
                    kDocuments, f.cancelAll, f.cancelFloor, f.cancelAll / f.cancelFloor, f.cancelAll / kDocuments,
                    f.cancelled);
        std::printf("      of which the select of the documents %.1f; per document after it %.2f\n", f.select,
                    (f.cancelAll - f.select) / kDocuments);
    }
    if (sets.size() == 2) {
        std::printf("flatness 10^6 / 10^5: count audit %.2f, cancel-all per document %.2f (after the select %.2f)\n",
                    sets[1].count / sets[0].count, sets[1].cancelAll / sets[0].cancelAll,
                    (sets[1].cancelAll - sets[1].select) / (sets[0].cancelAll - sets[0].select));
    }
    std::printf("  (d) batch opening of %d goods   %9.1f  floor %8.1f  ratio %.2f\n", kOpeningGoods, opening,
                openingFloorMs, opening / openingFloorMs);
    return 0;
}
