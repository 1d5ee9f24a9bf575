// Stock-ledger benchmark.
//
// Generates an account set with a stock ledger of 10^5 rows (and with
// --million also one of 10^6 rows), then times:
//   (a) auditing a 100-line purchase receipt,
//   (b) auditing a back-dated sale line of a goods and warehouse with 100,
//       1000 and 10000 later rows,
//   (c) cancelling a 100-line purchase receipt,
//   (d) a full recalculation of the ledger (and again, once it is right),
//   (e) auditing a 100-line purchase return,
//   (f) auditing a 100-line customer return,
//   (g) auditing a 100-line sale (and cancelling it),
// each beside its floor: the same rows written with prepared statements in
// one transaction, measured in the same run ((g) without one). Prints the
// figures and ratios, and the statements each audit and cancel sent.
//
// For (d) it also prints the floor with the ordered read of the rows timed
// as well (the recalculation has to read them), the ledger recalculation
// tool (every warehouse, from the first day: its clean-ups, the walk and the
// goods averages) on the same ledger, and the peak resident memory of each.
//
// Usage: jxc_bench_ledger [--rows N] [--million] [--recalc] [--upgraded] [--repeat R] [--folder DIR] [--cache-mb M]
//        [--server] [--each] [--keep-set] [--steps]
// (--server: on a database of the PostgreSQL server libpq's variables name)
// (--folder keeps the generated account sets in DIR instead of a temporary
// folder; --cache-mb sets SQLite's page cache of the connection, which
// otherwise keeps the driver's default; --recalc stops after the
// recalculation figures; --upgraded, on a server: the ledger is generated
// into pages filled whole, as a set made before its ledger kept room on
// its pages, and given its designed fill factor as the upgrade gives it
// before the recalculation, whose figure (d) is then such a set's first;
// --each prints every timing of the audits and cancels besides their
// medians, with the time of day each series began; --steps prints the time
// of each part of the recalculation tool after its line)
//
// Each timed series starts from a settled book (benchkit::settleBeforeSeries:
// on a server vacuumed, analysed and checkpointed, on SQLite its log copied
// back), and a server's set is dropped when its run ends (kept with
// --keep-set, for a look at it afterwards). The floors of (a), (c), (e) and
// (f) are a series of their own before their audits', settled and warmed up
// by an untimed floor (floorSeries); --each prints them too.
#include "benchkit.h"
#include "benchmem.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/books/cancel.h"
#include "core/books/ledger.h"
#include "core/books/partnerledger.h"
#include "core/books/posting.h"
#include "core/db/db.h"
#include "core/db/statementcount.h"
#include "core/sets/schema.h"
#include "stock/ledgertools.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace jxc;
using benchkit::copyWalBack;
using benchkit::exec;
using benchkit::median;
using benchkit::ms;
using benchkit::prepare;

namespace {

constexpr int kRowsPerPair = 50;
constexpr int kLines = 100;
const QList<int> kLaterRows{100, 1000, 10000};
const QString kMain = QStringLiteral("100001");
const QString kOther = QStringLiteral("100002");
const QString kSupplier = QStringLiteral("100001");
const QString kCustomer = QStringLiteral("BENCHC");

QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }
QString hotCode(int later) { return QStringLiteral("HOT%1").arg(later); }

struct Figures {
    qint64 rows = 0;
    double generate = 0;
    double audit = 0, auditFloor = 0;
    QMap<int, double> backDated, backDatedFloor;
    double cancel = 0, cancelFloor = 0;
    double recalc = 0, recalcFloor = 0;
    double recalcRead = 0;   // the floor's ordered read of every row
    double recalcPeak = 0;   // MiB above what the process held before
    double recalcRight = 0;  // the recalculation of the ledger once it is right
    double tool = 0, toolPeak = 0;
    // The tool's parts, in its order, with their times (--steps).
    QList<QPair<QString, double>> toolSteps;
    double peakBase = 0;     // MiB resident before the recalculation
    double returnAudit = 0, returnAuditFloor = 0;
    double customerReturnAudit = 0, customerReturnAuditFloor = 0;
    double saleAudit = 0;
    // Every timing of a series, in the order taken (--each), by series name.
    QList<QPair<QString, std::vector<double>>> each;
    // Statements sent (db::statementsSent) by one 100-line audit or cancel.
    qint64 auditStatements = 0, cancelStatements = 0, returnStatements = 0, customerReturnStatements = 0,
           saleStatements = 0, saleCancelStatements = 0;
};

// --- generator -------------------------------------------------------------------

void generate(qint64 targetRows, QRandomGenerator &rnd)
{
    Transaction t;
    // The goods and the ledger rows a hundred to a statement, in the order
    // made (the same ids as one a statement). One statement a row would make
    // a server's kept totals and their one-row tally write 10^5 versions of
    // their rows in one transaction: a generation of minutes, and a tally
    // whose table stays hundreds of pages long behind its one live row, so
    // that every audit after it would scan them.
    benchkit::BatchInsert goods(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,g_kc,g_pjjj,g_scjj,"
                                               "g_cgpl,g_xspl,g_jy)"),
                                QStringLiteral("(?,?,?,'个',0,0,0,0,0,0)"));
    benchkit::BatchInsert row(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_dj,gl_sl,"
                                             "gl_zje,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje)"),
                              QStringLiteral("(?,?,?,?,?,?,?,?,0,0,0,0,0)"));
    db::execSql(QStringLiteral("insert into jxc_ckxx (ck_sn,ck_name) values (?,'分仓库')"), {kOther});
    db::execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_lwje,kt_sn) values (?,'基准客户',0,'1000')"),
                {kCustomer});

    qint64 written = 0;
    // Generated documents of about four rows each.
    auto number = [&written] { return QStringLiteral("GEN%1").arg(written / 4, 8, 10, QLatin1Char('0')); };
    auto history = [&](const QString &g, const QString &w, int count, bool backDatable) {
        const double price = 5 + rnd.bounded(400) / 100.0;
        row.add({QStringLiteral("cj"), number(), QStringLiteral("2022-12-31"), g, w, price, 1e6, 1e6 * price});
        ++written;
        for (int i = 1; i < count; ++i) {
            const QString date = backDatable
                ? QDate(2023, 1, 2).addDays(i * 360 / count).toString(QStringLiteral("yyyy-MM-dd"))
                : QDate(2023, 1, 1).addDays(rnd.bounded(365)).toString(QStringLiteral("yyyy-MM-dd"));
            const int pick = rnd.bounded(100);
            QString flag;
            double q = 0, p = 0;
            if (pick < 60) {
                flag = QStringLiteral("xs");
                q = rnd.bounded(1, 6);
                p = 12;
            } else if (pick < 90) {
                flag = QStringLiteral("cj");
                q = rnd.bounded(5, 21);
                p = 4 + rnd.bounded(600) / 100.0;
            } else if (pick < 95) {
                flag = QStringLiteral("ct");
                q = -1;
                p = 6;
            } else {
                flag = QStringLiteral("bs");
                q = -1;
                p = 6;
            }
            row.add({flag, number(), date, g, w, p, q, q * p});
            ++written;
        }
    };

    for (int later : kLaterRows) {
        goods.add({hotCode(later), hotCode(later), hotCode(later)});
        history(hotCode(later), kMain, later + 1, true);
    }
    const int goodsCount = int((targetRows - written) / (2 * kRowsPerPair));
    for (int i = 1; i <= goodsCount; ++i) {
        goods.add({goodsCode(i), goodsCode(i), goodsCode(i)});
        history(goodsCode(i), kMain, kRowsPerPair, false);
        history(goodsCode(i), kOther, kRowsPerPair, false);
    }
    goods.flush();
    row.flush();
    // The headers the floors write to.
    db::execSql(QStringLiteral("insert into jxc_jhd (gl_djh,j_status) values ('FLOOR',0)"));
    db::execSql(QStringLiteral("insert into jxc_thd (gl_djh,th_status) values ('FLOOR',0)"));
    db::execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,ls_status) values ('FLOOR',0)"));
    db::execSql(QStringLiteral("insert into jxc_xsthd (gl_djh,th_status) values ('FLOOR',0)"));
    // A few partner rows of the supplier, so its balance walk is not empty.
    QSqlQuery partner = prepare(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,"
                                               "k_flag,k_type,k_djlx,k_ghskh) values ('GEN',?,?,0,0,0,0,1,'ghs','CJ',?)"));
    for (int i = 0; i < 100; ++i)
        exec(partner, {QDate(2023, 1, 1).addDays(i * 3).toString(QStringLiteral("yyyy-MM-dd")), 100.0, kSupplier});
    t.commit();
}

// Stock rows and goods totals as the ledger says, after the recalculation.
void settleStock()
{
    Transaction t;
    db::execSql(QStringLiteral(
        "insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) select g_sn,ck_sn,gl_kc,gl_pjjj,0 from "
        "(select g_sn,ck_sn,gl_kc,gl_pjjj,row_number() over (partition by g_sn,ck_sn order by gl_kdrq desc,id desc) rn "
        "from jxc_goodslist) where rn=1"));
    db::execSql(QStringLiteral("update jxc_goods set g_kc=(select sum(kc_sl) from jxc_kcsp k where k.g_sn=jxc_goods.g_sn),"
                               "g_pjjj=(select sum(kc_sl*kc_cbj)/sum(kc_sl) from jxc_kcsp k where k.g_sn=jxc_goods.g_sn) "
                               "where g_sn<>'00000000'"));
    recalcYsyfkLjje(kSupplier, QStringLiteral("ghs"), QStringLiteral("2000-01-01"));
    t.commit();
}

// --- documents -------------------------------------------------------------------

int g_serial = 0;

qint64 saveReceipt(const QString &number, int firstGoods)
{
    Transaction t;
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,"
                                         "j_status,j_yhje,j_th,j_jsfs) values (?,?,?,'2024-01-15',1000,1000,'100001','',"
                                         "'admin',0,0,0,1)"),
                          {number, kSupplier, kMain});
    const qint64 id = db::lastInsertId(h);
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) "
                                            "values (?,7.5,10,75,?,'admin','')"));
    for (int i = 0; i < kLines; ++i)
        exec(line, {number, goodsCode(firstGoods + i)});
    t.commit();
    return id;
}

// A pending 100-line purchase return of one piece of each goods.
qint64 saveReturn(const QString &number, int firstGoods)
{
    Transaction t;
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_thd (gl_djh,ghs_sn,ck_sn,th_thrq,th_yfje,th_sfje,u_sn,th_note,"
                                         "a_name,th_status,th_checker,th_chkrq,th_qk,th_jsfs) values (?,?,?,'2024-01-16',"
                                         "-750,-750,'100001','','admin',0,'','',0,1)"),
                          {number, kSupplier, kMain});
    const qint64 id = db::lastInsertId(h);
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_thsp (gl_djh,th_dj,th_sl,th_zje,g_sn,a_name,t_ph) "
                                            "values (?,7.5,1,7.5,?,'admin','')"));
    for (int i = 0; i < kLines; ++i)
        exec(line, {number, goodsCode(firstGoods + i)});
    t.commit();
    return id;
}

qint64 saveCustomerReturn(const QString &number, int firstGoods)
{
    Transaction t;
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,th_xsrq,th_yfje,th_sfje,u_sn,th_note,"
                                         "a_name,th_status,th_checker,th_chkrq,th_qk,th_jsfs) values (?,?,?,'2024-01-17',"
                                         "-1200,-1000,'100001','','admin',0,'','',0,1)"),
                          {number, kCustomer, kMain});
    const qint64 id = db::lastInsertId(h);
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_xsthsp (gl_djh,th_dj,th_sl,th_zje,th_dzl,th_zhje,th_cbj,th_zcb,"
                                            "g_sn,a_name,t_ph,g_xlh) values (?,12,1,12,1,12,7.5,7.5,?,'admin','','')"));
    for (int i = 0; i < kLines; ++i)
        exec(line, {number, goodsCode(firstGoods + i)});
    t.commit();
    return id;
}

// A pending 100-line sale of one piece of each goods.
qint64 saveSale(const QString &number, int firstGoods)
{
    Transaction t;
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,"
                                         "a_name,ls_status,ls_yhje,ls_th,ls_jsfs) values (?,?,?,'2024-01-18',1200,1200,"
                                         "'100001','','admin',0,0,0,0)"),
                          {number, kCustomer, kMain});
    const qint64 id = db::lastInsertId(h);
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_cbj,ls_zcb,a_name,"
                                            "ls_dzl,ls_zhje,t_ph,t_zp) values (?,?,12,1,12,7.5,7.5,'admin',1,12,'','')"));
    for (int i = 0; i < kLines; ++i)
        exec(line, {number, goodsCode(firstGoods + i)});
    t.commit();
    return id;
}

qint64 saveBackDatedSale(const QString &number, const QString &goods)
{
    Transaction t;
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,"
                                         "a_name,ls_status,ls_yhje,ls_th,ls_jsfs) values (?,?,?,'2023-01-01',12,12,"
                                         "'100001','','admin',0,0,0,1)"),
                          {number, kCustomer, kMain});
    const qint64 id = db::lastInsertId(h);
    db::execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_cbj,ls_zcb,a_name,ls_dzl,"
                               "ls_zhje,t_ph,t_zp) values (?,?,12,1,12,5,5,'admin',1,12,'','')"),
                {number, goods});
    t.commit();
    return id;
}

// --- floors ------------------------------------------------------------------------
//
// A floor writes the rows that the operation writes, with their values bound
// as the operation binds them, by prepared statements in one transaction.

struct StockValues {
    QString goods;
    double kcSl = 0, kcCbj = 0, kcXssl = 0;
    double gKc = 0, gPjjj = 0, gScjj = 0;
    int gCgpl = 0;
};

// The current stock and goods values of the receipt's goods (read untimed).
std::vector<StockValues> stockValues(int firstGoods)
{
    std::vector<StockValues> v;
    for (int i = 0; i < kLines; ++i) {
        const QString g = goodsCode(firstGoods + i);
        QSqlQuery q = db::run(QStringLiteral("select k.kc_sl,k.kc_cbj,k.kc_xssl,g.g_kc,g.g_pjjj,g.g_scjj,g.g_cgpl from "
                                             "jxc_kcsp k,jxc_goods g where k.g_sn=g.g_sn and k.ck_sn=? and g.g_sn=?"),
                              {kMain, g});
        q.next();
        v.push_back({g, q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                     q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toInt()});
    }
    return v;
}

// The rows a 100-line receipt's audit writes: its ledger rows, the stock
// rows, the goods rows, a partner row, the header and a log line.
double auditFloor(int firstGoods, const QString &flag = QStringLiteral("cj"))
{
    const double quantity = flag == QLatin1String("cj") ? 10.0 : -1.0;
    const std::vector<StockValues> values = stockValues(firstGoods);
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,a_name,ghs_sn,"
        "ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,"
        "gl_sqje,t_ph,ck_sn,ck_name,u_name) values (?,?,?,?,?,?,?,?,?,?,0,?,?,?,'','',?,'',0,?,?,?,?,?,?,?,?,'',?,?,?)"));
    QSqlQuery stock = prepare(QStringLiteral("update jxc_kcsp set kc_sl=?,kc_cbj=? where ck_sn=? and g_sn=?"));
    QSqlQuery goods = prepare(QStringLiteral("update jxc_goods set g_kc=?,g_cgpl=?,g_scjj=?,ghs_sn=?,g_pjjj=? where g_sn=?"));
    QElapsedTimer timer;
    timer.start();
    {
        Transaction t;
        for (const StockValues &v : values) {
            exec(ledger, {flag, QStringLiteral("FLOOR"), QStringLiteral("2024-01-15"), v.goods, v.goods, v.goods,
                          QStringLiteral("个"), 7.5, quantity, quantity * 7.5, QStringLiteral("admin"), kSupplier,
                          QStringLiteral("普通供货商"), quantity, QString(), v.kcSl, v.kcCbj, v.kcSl * v.kcCbj,
                          QStringLiteral("admin"), QStringLiteral("2024-01-15"), v.kcSl - quantity,
                          v.kcSl * v.kcCbj - quantity * 7.5,
                          kMain, QStringLiteral("主仓库"), QStringLiteral("默认员工")});
            exec(stock, {v.kcSl, v.kcCbj, kMain, v.goods});
            exec(goods, {v.gKc, v.gCgpl, v.gScjj, kSupplier, v.gPjjj, v.goods});
        }
        db::execSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,"
                                   "k_type,k_djlx,k_djtxt,k_note,u_sn,a_name,k_ghskh) "
                                   "values ('FLOOR','2024-01-15','',1000,1000,0,0,0,1,'ghs','CJ','采购进货单','','100001',"
                                   "'admin',?)"),
                    {kSupplier});
        if (flag == QLatin1String("xt"))
            db::execSql(QStringLiteral("update jxc_xsthd set th_status=?,th_checker=?,th_chkrq=? where gl_djh=?"),
                        {1, QStringLiteral("admin"), QStringLiteral("2024-01-15"), QStringLiteral("FLOOR")});
        else if (flag == QLatin1String("ct"))
            db::execSql(QStringLiteral("update jxc_thd set th_status=?,th_checker=?,th_chkrq=? where gl_djh=?"),
                        {1, QStringLiteral("admin"), QStringLiteral("2024-01-15"), QStringLiteral("FLOOR")});
        else
            db::execSql(QStringLiteral("update jxc_jhd set j_status=?,j_checker=?,j_chkrq=? where gl_djh=?"),
                        {1, QStringLiteral("admin"), QStringLiteral("2024-01-15"), QStringLiteral("FLOOR")});
        db::execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('t','admin','FLOOR')"));
        t.commit();
    }
    const double elapsed = ms(timer);
    db::execSql(QStringLiteral("delete from jxc_goodslist where gl_djh='FLOOR'"));
    db::execSql(QStringLiteral("delete from jxc_ysyfk where gl_djh='FLOOR'"));
    db::execSql(QStringLiteral("delete from jxc_log where log_note='FLOOR'"));
    return elapsed;
}

// The rows a 100-line receipt's cancel writes: the stock rows, the goods
// rows, the deleted ledger and partner rows, the header and a log line.
double cancelFloor(int firstGoods)
{
    const std::vector<StockValues> values = stockValues(firstGoods);
    {
        Transaction t;
        QSqlQuery ledger = prepare(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl) "
                                                  "values ('cj','FLOOR','2024-01-15',?,?,10)"));
        for (int i = 0; i < kLines; ++i)
            exec(ledger, {goodsCode(firstGoods + i), kMain});
        db::execSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_type,k_ghskh) values ('FLOOR','2024-01-15','ghs',?)"),
                    {kSupplier});
        t.commit();
    }
    QSqlQuery stock = prepare(QStringLiteral("update jxc_kcsp set kc_sl=?,kc_xssl=?,kc_cbj=? where ck_sn=? and g_sn=?"));
    QSqlQuery goods = prepare(QStringLiteral("update jxc_goods set g_kc=?,g_cgpl=?,g_pjjj=? where g_sn=?"));
    QElapsedTimer timer;
    timer.start();
    {
        Transaction t;
        for (const StockValues &v : values) {
            exec(stock, {v.kcSl, v.kcXssl, v.kcCbj, kMain, v.goods});
            exec(goods, {v.gKc, v.gCgpl, v.gPjjj, v.goods});
        }
        db::execSql(QStringLiteral("update jxc_jhd set j_status=?,j_chkrq=?,j_checker=? where gl_djh=?"),
                    {0, QString(), QString(), QStringLiteral("FLOOR")});
        db::execSql(QStringLiteral("delete from jxc_goodslist where gl_djh=?"), {QStringLiteral("FLOOR")});
        db::execSql(QStringLiteral("delete from jxc_ysyfk where gl_djh=?"), {QStringLiteral("FLOOR")});
        db::execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values (?,?,?)"),
                    {QStringLiteral("t"), QStringLiteral("admin"), QStringLiteral("FLOOR")});
        t.commit();
    }
    const double elapsed = ms(timer);
    db::execSql(QStringLiteral("delete from jxc_log where log_note='FLOOR'"));
    return elapsed;
}

// The rows a back-dated sale line writes: its ledger row, every later row of
// its goods and warehouse, the stock and goods rows, a partner row, the
// header and a log line.
double backDatedFloor(const QString &goods)
{
    std::vector<qint64> ids;
    {
        QSqlQuery q = db::run(QStringLiteral("select id from jxc_goodslist where g_sn=? and ck_sn=? and gl_kdrq>='2023-01-01'"),
                              {goods, kMain});
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
    }
    QSqlQuery update = prepare(QStringLiteral("update jxc_goodslist set gl_sqsl=?,gl_sqje=?,gl_pjjj=?,gl_kc=?,gl_kczje=? "
                                              "where id=?"));
    QElapsedTimer timer;
    timer.start();
    {
        Transaction t;
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_dj,gl_zje,gl_lr,"
                                   "gl_cbj,gl_zcb,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_checker,gl_chkrq,ck_name,u_name) "
                                   "values ('xs','FLOOR','2023-01-01',?,?,1,12,12,7,5,5,'admin',?,'基准客户',1,'','admin',"
                                   "'2024-01-15','主仓库','默认员工')"),
                    {goods, kMain, kCustomer});
        for (qint64 id : ids)
            exec(update, {1.0, 2.0, 3.0, 4.0, 5.0, id});
        db::execSql(QStringLiteral("update jxc_kcsp set kc_sl=?,kc_xssl=?,kc_cbj=? where ck_sn=? and g_sn=?"),
                    {1.0, 1.0, 5.0, kMain, goods});
        db::execSql(QStringLiteral("update jxc_goods set g_kc=?,g_xspl=? where g_sn=?"), {1.0, 1, goods});
        db::execSql(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) values (?,?,12,'x','y','z')"),
                    {goods, kCustomer});
        db::execSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_type,k_ghskh,k_yfje,k_sfje,k_ljje) "
                                   "values ('FLOOR','2023-01-01','kh',?,12,12,0)"),
                    {kCustomer});
        db::execSql(QStringLiteral("update jxc_lsxsd set ls_status=?,ls_checker=?,ls_chkrq=? where gl_djh=?"),
                    {1, QStringLiteral("admin"), QStringLiteral("2024-01-15"), QStringLiteral("FLOOR")});
        db::execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('t','admin','FLOOR')"));
        t.rollback();  // the later rows keep their real values
    }
    return ms(timer);
}


// --- one account set ------------------------------------------------------------

int g_cacheMb = 0;
bool g_recalcOnly = false;
bool g_upgraded = false;
bool g_each = false;
bool g_keepSet = false;
bool g_steps = false;

void closeSet()
{
    if (g_keepSet)
        db::closeDatabase();
    else
        benchkit::closeAndDropServerSet();
}

// The floors of a series of audits or cancels, taken as a series of their
// own before it, from a book settled for them: first one floor untimed (it
// pays what the settle leaves to the first writes after it: pages read back,
// visibility bits cleared, statements planned anew after the analysis; the
// audits' series pays that too, in its first audit, out of the median), then
// one floor per repetition on that repetition's goods. A floor writes the
// values its goods hold and takes its ledger and partner rows away again:
// the audits meet the book as without it. On SQLite the log is copied back
// before each floor, as before each timed audit.
std::vector<double> floorSeries(int repeat, const std::function<double(int firstGoods)> &floor)
{
    benchkit::settleBeforeSeries();
    copyWalBack();
    floor(1);
    std::vector<double> floors;
    for (int r = 0; r < repeat; ++r) {
        copyWalBack();
        floors.push_back(floor(1 + r * kLines));
    }
    return floors;
}

// The time of day (UTC) as the start of a series, for --each.
QString now() { return QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss")); }

Figures run(const QString &folder, qint64 targetRows, int repeat)
{
    Figures f;
    QDir(folder).removeRecursively();
    benchkit::openAccountSet(folder);
    if (g_cacheMb > 0 && !benchkit::onServer())
        db::execSql(QStringLiteral("pragma cache_size=-%1").arg(g_cacheMb * 1024));

    QRandomGenerator rnd(20240115);
    if (g_upgraded && benchkit::onServer())
        db::execSql(QStringLiteral("alter table jxc_goodslist reset (fillfactor)"));
    QElapsedTimer timer;
    timer.start();
    generate(targetRows, rnd);
    f.generate = ms(timer);
    if (g_upgraded && benchkit::onServer())
        schema::setDesignedFillFactors(db::conn());
    f.rows = db::getSqlValue(QStringLiteral("select count(*) from jxc_goodslist")).toLongLong();

    // (d) the recalculation rebuilds every row of the new ledger (written
    // with zero running values) from its goods' first row; the floor then
    // writes the same values into the same rows.
    benchmem::resetPeak();
    double base = benchmem::residentMiB();
    timer.restart();
    recalcAllGoodslist();
    f.recalc = ms(timer);
    f.recalcPeak = benchmem::peakMiB() - base;
    f.peakBase = base;
    f.recalcFloor = benchkit::recalcFloor(&f.recalcRead);
    // The same over the ledger as it now stands, right: only the rows whose
    // running values change are written, here none.
    timer.restart();
    recalcAllGoodslist();
    f.recalcRight = ms(timer);
    settleStock();
    // The tool over the whole ledger, as the operator runs it (from a day
    // before the first row, every warehouse).
    benchmem::resetPeak();
    base = benchmem::residentMiB();
    QElapsedTimer stepTimer;
    const auto stepDone = [&](const char *step) {
        f.toolSteps.append({QString::fromLatin1(step), ms(stepTimer)});
        stepTimer.restart();
    };
    timer.restart();
    stepTimer.start();
    stock::recalculateLedger(QStringLiteral("2000-01-01"), QStringLiteral("-1"),
                             g_steps ? std::function<void(const char *)>(stepDone) : nullptr);
    f.tool = ms(timer);
    f.toolPeak = benchmem::peakMiB() - base;
    if (g_recalcOnly) {
        closeSet();
        return f;
    }

    // (a) and (c): 100-line receipts of goods with history, after every row;
    // each repetition takes 100 goods of its own.
    repeat = std::min(repeat, db::getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn like 'G%'")).toInt()
                                  / kLines);
    std::vector<double> audits, cancels;
    QStringList numbers;
    benchkit::walByHand();
    const std::vector<double> auditFloors = floorSeries(repeat, [](int first) { return auditFloor(first); });
    benchkit::settleBeforeSeries();
    QString started = now();
    for (int r = 0; r < repeat; ++r) {
        const int first = 1 + r * kLines;
        const QString number = QStringLiteral("CJ240115%1").arg(10001 + r);
        const qint64 id = saveReceipt(number, first);
        copyWalBack();
        const qint64 sentBefore = db::statementsSent();
        timer.restart();
        const AuditResult result = auditCgjh(id);
        audits.push_back(ms(timer));
        f.auditStatements = db::statementsSent() - sentBefore;
        if (result.status != AuditStatus::Posted)
            qFatal("receipt not posted");
        numbers << number;
    }
    f.each.append({QStringLiteral("(a) %1").arg(started), audits});
    f.each.append({QStringLiteral("(a) floors"), auditFloors});
    const std::vector<double> cancelFloors = floorSeries(repeat, cancelFloor);
    benchkit::settleBeforeSeries();
    started = now();
    for (int r = repeat - 1; r >= 0; --r) {
        copyWalBack();
        const qint64 sentBefore = db::statementsSent();
        timer.restart();
        if (!cancelAuditCgjh(numbers.at(r)))
            qFatal("receipt not cancelled");
        cancels.push_back(ms(timer));
        f.cancelStatements = db::statementsSent() - sentBefore;
    }
    f.each.append({QStringLiteral("(c) %1").arg(started), cancels});
    f.each.append({QStringLiteral("(c) floors"), cancelFloors});
    f.audit = median(audits);
    f.auditFloor = median(auditFloors);
    f.cancel = median(cancels);
    f.cancelFloor = median(cancelFloors);

    // (e) 100-line purchase returns of goods with history.
    std::vector<double> returns;
    const std::vector<double> returnFloors =
        floorSeries(repeat, [](int first) { return auditFloor(first, QStringLiteral("ct")); });
    benchkit::settleBeforeSeries();
    started = now();
    for (int r = 0; r < repeat; ++r) {
        const int first = 1 + r * kLines;
        const qint64 id = saveReturn(QStringLiteral("CT240116%1").arg(10001 + r), first);
        copyWalBack();
        const qint64 sentBefore = db::statementsSent();
        timer.restart();
        const AuditResult result = auditCgth(id);
        returns.push_back(ms(timer));
        f.returnStatements = db::statementsSent() - sentBefore;
        if (result.status != AuditStatus::Posted)
            qFatal("return not posted");
    }
    f.each.append({QStringLiteral("(e) %1").arg(started), returns});
    f.each.append({QStringLiteral("(e) floors"), returnFloors});
    f.returnAudit = median(returns);
    f.returnAuditFloor = median(returnFloors);

    // (f) 100-line customer returns of goods with history.
    std::vector<double> customerReturns;
    const std::vector<double> customerReturnFloors =
        floorSeries(repeat, [](int first) { return auditFloor(first, QStringLiteral("xt")); });
    benchkit::settleBeforeSeries();
    started = now();
    for (int r = 0; r < repeat; ++r) {
        const int first = 1 + r * kLines;
        const qint64 id = saveCustomerReturn(QStringLiteral("XT240117%1").arg(10001 + r), first);
        copyWalBack();
        const qint64 sentBefore = db::statementsSent();
        timer.restart();
        const AuditResult result = auditXsth(id);
        customerReturns.push_back(ms(timer));
        f.customerReturnStatements = db::statementsSent() - sentBefore;
        if (result.status != AuditStatus::Posted)
            qFatal("customer return not posted");
    }
    f.each.append({QStringLiteral("(f) %1").arg(started), customerReturns});
    f.each.append({QStringLiteral("(f) floors"), customerReturnFloors});
    f.customerReturnAudit = median(customerReturns);
    f.customerReturnAuditFloor = median(customerReturnFloors);

    // (g) 100-line sales of goods with history, each cancelled again.
    std::vector<double> sales;
    benchkit::settleBeforeSeries();
    started = now();
    for (int r = 0; r < repeat; ++r) {
        const QString number = QStringLiteral("XS240118%1").arg(10001 + r);
        const qint64 id = saveSale(number, 1 + r * kLines);
        copyWalBack();
        qint64 sentBefore = db::statementsSent();
        timer.restart();
        const AuditResult result = auditSpxs(id);
        sales.push_back(ms(timer));
        f.saleStatements = db::statementsSent() - sentBefore;
        if (result.status != AuditStatus::Posted)
            qFatal("sale not posted");
        sentBefore = db::statementsSent();
        if (!cancelAuditSpxs(number))
            qFatal("sale not cancelled");
        f.saleCancelStatements = db::statementsSent() - sentBefore;
    }
    f.each.append({QStringLiteral("(g) %1").arg(started), sales});
    f.saleAudit = median(sales);

    // (b) a back-dated sale line of goods with 100, 1000, 10000 later rows.
    for (int later : kLaterRows) {
        benchkit::settleBeforeSeries();
        std::vector<double> times, floors;
        for (int r = 0; r < repeat; ++r) {
            floors.push_back(backDatedFloor(hotCode(later)));
            const QString number = QStringLiteral("XS230101%1").arg(10001 + ++g_serial);
            const qint64 id = saveBackDatedSale(number, hotCode(later));
            timer.restart();
            if (auditSpxs(id).status != AuditStatus::Posted)
                qFatal("sale not posted");
            times.push_back(ms(timer));
            cancelAuditSpxs(number);
        }
        f.backDated[later] = median(times);
        f.backDatedFloor[later] = median(floors);
    }
    closeSet();
    return f;
}

void print(const Figures &f)
{
    std::printf("\n%s, ledger rows: %lld (generated in %.0f ms)\n", benchkit::engineName(),
                static_cast<long long>(f.rows), f.generate);
    std::printf("  %-52s %10s %10s %7s\n", "operation", "time ms", "floor ms", "ratio");
    auto line = [](const QString &what, double t, double floor, const char *target) {
        std::printf("  %-52s %10.2f %10.2f %7.2f  %s\n", what.toUtf8().constData(), t, floor, floor > 0 ? t / floor : 0.0,
                    target);
    };
    if (!g_recalcOnly) {
        line(QStringLiteral("(a) audit of a 100-line purchase receipt"), f.audit, f.auditFloor, "(target <= 3)");
        for (int later : kLaterRows)
            line(QStringLiteral("(b) back-dated sale line, %1 later rows").arg(later), f.backDated.value(later),
                 f.backDatedFloor.value(later), "(grows with the later rows)");
        line(QStringLiteral("(c) cancel of a 100-line purchase receipt"), f.cancel, f.cancelFloor, "(no target)");
    }
    line(QStringLiteral("(d) full recalculation of the ledger"), f.recalc, f.recalcFloor, "(target <= 2)");
    line(QStringLiteral("    the same, floor with the ordered read timed"), f.recalc, f.recalcRead + f.recalcFloor,
         "(read + update)");
    line(QStringLiteral("    the recalculation tool, all warehouses"), f.tool, f.recalcRead + f.recalcFloor,
         "(read + update)");
    if (!f.toolSteps.isEmpty()) {
        std::printf("  the tool's parts, ms:");
        for (const auto &[step, t] : f.toolSteps)
            std::printf(" %s %.2f;", step.toUtf8().constData(), t);
        std::printf("\n");
    }
    line(QStringLiteral("    full recalculation of a ledger already right"), f.recalcRight, f.recalcRead,
         "(floor: the ordered read)");
    std::printf("  peak resident memory above the %.1f MiB held before: recalculation %.1f MiB, tool %.1f MiB\n",
                f.peakBase, f.recalcPeak, f.toolPeak);
    if (g_recalcOnly)
        return;
    line(QStringLiteral("(e) audit of a 100-line purchase return"), f.returnAudit, f.returnAuditFloor, "(target <= 3)");
    line(QStringLiteral("(f) audit of a 100-line customer return"), f.customerReturnAudit, f.customerReturnAuditFloor,
         "(target <= 3)");
    std::printf("  %-52s %10.2f\n", "(g) audit of a 100-line sale", f.saleAudit);
    std::printf("  statements sent: receipt audit %lld, its cancel %lld, purchase return %lld, customer return %lld, "
                "sale %lld, its cancel %lld\n",
                static_cast<long long>(f.auditStatements), static_cast<long long>(f.cancelStatements),
                static_cast<long long>(f.returnStatements), static_cast<long long>(f.customerReturnStatements),
                static_cast<long long>(f.saleStatements), static_cast<long long>(f.saleCancelStatements));
    if (g_each) {
        std::printf("  every timing, ms (series, its start UTC):\n");
        for (const auto &[series, times] : f.each) {
            std::printf("    %s:", series.toUtf8().constData());
            for (double t : times)
                std::printf(" %.2f", t);
            std::printf("\n");
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchkit::useServer(argc, argv);
    const QStringList args = app.arguments();
    qint64 rows = 100000;
    int repeat = 5;
    if (const int i = args.indexOf(QStringLiteral("--rows")); i > 0 && i + 1 < args.size())
        rows = args.at(i + 1).toLongLong();
    if (const int i = args.indexOf(QStringLiteral("--repeat")); i > 0 && i + 1 < args.size())
        repeat = std::max(1, args.at(i + 1).toInt());
    const bool million = args.contains(QStringLiteral("--million"));
    g_recalcOnly = args.contains(QStringLiteral("--recalc"));
    g_upgraded = args.contains(QStringLiteral("--upgraded"));
    g_each = args.contains(QStringLiteral("--each"));
    g_keepSet = args.contains(QStringLiteral("--keep-set"));
    g_steps = args.contains(QStringLiteral("--steps"));
    if (const int i = args.indexOf(QStringLiteral("--cache-mb")); i > 0 && i + 1 < args.size())
        g_cacheMb = args.at(i + 1).toInt();

    QTemporaryDir temporary;
    QString folder = temporary.path();
    if (const int i = args.indexOf(QStringLiteral("--folder")); i > 0 && i + 1 < args.size())
        folder = args.at(i + 1);
    const Figures small = run(folder + QStringLiteral("/small"), rows, repeat);
    print(small);
    if (million) {
        const Figures large = run(folder + QStringLiteral("/large"), 1000000, repeat);
        print(large);
        if (g_recalcOnly) {
            std::printf("\n  (d) recalculation per row, %lld against %lld rows: ratio %.2f\n",
                        static_cast<long long>(large.rows), static_cast<long long>(small.rows),
                        (large.recalc / large.rows) / (small.recalc / small.rows));
            return 0;
        }
        std::printf("\n%lld against %lld rows:\n", static_cast<long long>(large.rows), static_cast<long long>(small.rows));
        std::printf("  (a) audit time ratio %.2f (target <= 1.5)\n", large.audit / small.audit);
        for (int later : kLaterRows)
            std::printf("  (b) back-dated sale with %d later rows: time ratio %.2f\n", later,
                        large.backDated.value(later) / small.backDated.value(later));
        std::printf("  (e) return audit time ratio %.2f (target <= 1.5)\n", large.returnAudit / small.returnAudit);
        std::printf("  (f) customer return audit time ratio %.2f (target <= 1.5)\n",
                    large.customerReturnAudit / small.customerReturnAudit);
        std::printf("  (d) recalculation per row ratio %.2f\n",
                    (large.recalc / large.rows) / (small.recalc / small.rows));
    }
    return 0;
}
