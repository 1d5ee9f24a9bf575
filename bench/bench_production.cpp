// Production benchmark: auditing a 100-line department requisition, a
// 100-line department return (of those requisitions), a 100-line production
// receipt, a 100-line rework return (of those receipts) and a processing
// order of 20 products with 10 materials each at 10^5 ledger rows (and 10^6
// with --million), each beside a floor measured in the same run (the ledger,
// stock, goods, header and log rows such an audit cannot do without, and the
// requisition lines a return writes back to, written by prepared statements
// in one transaction).
//
// Usage: jxc_bench_production [--million] [--folder DIR]
#include "benchkit.h"
#include "stockbench.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/books/productionaudit.h"
#include "core/db/db.h"
#include "core/sets/schema.h"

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
#include <functional>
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
// The first goods of the production receipts (the requisitions and their
// returns hold goods 1 to 500, the processing orders goods from 1001 on).
constexpr int kReceiptGoods = 501;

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
    return stockbench::timedFloor(QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), number, [&] {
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
    });
}

// --- department returns, production receipts and rework returns ------------------------------

// A department return ("LT"), a production receipt ("SC") or a rework return
// ("ST") as its floor sees it: its tables, the ledger rows' flag and sign,
// the stock's move and the goods columns its audit writes.
struct ProductionDocument {
    const char *prefix;  // "LT"
    QString flag;        // gl_flag "lt"
    int sign;            // the ledger quantity's sign
    int stockSign;       // the stock's move per unit of the line's quantity
    QString header;      // "jxc_bmlyd"
    QString lines;       // "jxc_bmlysp"
    QString col;         // column prefix "ly"
    // The lines point at requisition lines (id2) and raise their returned
    // quantity (ly_hhsl).
    bool returnsRequisition;
    // The goods' receipt count and average are written, and with lastCost
    // also its latest cost (g_scjj).
    bool reaverage;
    bool lastCost;
    std::function<AuditResult(qint64)> audit;
};

const ProductionDocument &deptReturn()
{
    static const ProductionDocument d{"LT", QStringLiteral("lt"), -1, 1, QStringLiteral("jxc_bmlyd"),
                                      QStringLiteral("jxc_bmlysp"), QStringLiteral("ly"), true, false, false,
                                      [](qint64 id) { return auditBmth(id); }};
    return d;
}

const ProductionDocument &productionReceipt()
{
    static const ProductionDocument d{"SC", QStringLiteral("sc"), 1, 1, QStringLiteral("jxc_scrkd"),
                                      QStringLiteral("jxc_scrksp"), QStringLiteral("sc"), false, true, true,
                                      [](qint64 id) { return auditScrk(id); }};
    return d;
}

// Audited as on save, the shortage question answered (as the requisition).
const ProductionDocument &reworkReturn()
{
    static const ProductionDocument d{"ST", QStringLiteral("st"), -1, -1, QStringLiteral("jxc_scrkd"),
                                      QStringLiteral("jxc_scrksp"), QStringLiteral("sc"), false, true, false,
                                      [](qint64 id) { return auditSctk(id, true); }};
    return d;
}

// A return of every line of the audited requisition `requisition`, each
// whole at the line's price and pointing at it.
qint64 saveDeptReturn(const QString &number, const QString &date, const QString &requisition)
{
    Transaction t;
    db::execSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,ly_sl,ly_dj,ly_zje,g_sn,a_name,ly_flag,t_ph,ly_hhsl,"
                               "ly_qxsl,gl_djh2,id2) select ?,ly_sl,ly_dj,ly_zje,g_sn,'admin',-1,'',0,0,gl_djh,id "
                               "from jxc_bmlysp where gl_djh=? and ly_flag=1 order by id"),
                {number, requisition});
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,ly_rq,ly_status,ly_checker,ly_chkrq,"
                                         "ly_flag,u_sn,a_name,ly_zje,ly_note) values (?,?,'100002',?,0,'','',-1,'100001',"
                                         "'admin',?,'')"),
                          {number, kMain, date, -5.0 * kLines});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

// A receipt (flag 1) or rework return (flag -1) of one of each of kLines
// goods from `first` on, at the goods' average as the window prices them.
qint64 saveReceipt(int flag, const QString &number, const QString &date, int first)
{
    Transaction t;
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_scrksp (gl_djh,sc_dj,sc_sl,sc_zje,sc_flag,g_sn,a_name,t_ph) "
                                            "select ?,round(g_pjjj,2),1,round(g_pjjj,2),?,g_sn,'admin','' from jxc_goods "
                                            "where g_sn=?"));
    for (int i = 0; i < kLines; ++i)
        exec(line, {number, flag, goodsCode(first + i)});
    const double total = db::getSqlValue(QStringLiteral("select sum(sc_zje) from jxc_scrksp where gl_djh=?"), {number})
                             .toDouble();
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_scrkd (gl_djh,ck_sn,de_sn,u_sn,a_name,sc_rq,sc_yfje,sc_sfje,"
                                         "sc_note,sc_status,sc_checker,sc_chkrq,sc_flag,ghs_sn) values (?,?,'100002',"
                                         "'100001','admin',?,?,?,'',0,'','',?,'')"),
                          {number, kMain, date, flag * total, flag * total, flag});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

// The rows a 100-line return or receipt's audit must write and read: its
// lines with their stock and goods rows (a receipt's goods average reads the
// stock of every warehouse), the ledger rows with their running values, the
// stock and goods rows, the requisition lines a return points at, the header
// and a log line. The stock, goods and requisition rows are written with the
// values read (the audit that follows posts the document); the floor's
// ledger rows are removed afterwards, untimed.
double productionFloor(const ProductionDocument &d, const QString &number)
{
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,gl_sl,gl_zje,"
        "gl_lr,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,"
        "gl_sqje,t_ph,ck_sn,ck_name,u_name,id2,gl_dzl) values (?,'FLOOR','2024-06-30',?,?,?,'个','','',?,?,?,0,'admin',"
        "'100002','生产部',?,'',0,'',?,?,?,'admin','2024-06-30',?,?,'',?,'主仓库','默认员工',?,1)"));
    QSqlQuery stock = prepare(QStringLiteral("update jxc_kcsp set kc_sl=?,kc_cbj=? where ck_sn=? and g_sn=?"));
    QSqlQuery goods = prepare(d.reaverage ? QStringLiteral("update jxc_goods set g_kc=?,g_cgpl=?,g_pjjj=?%1 where g_sn=?")
                                                .arg(d.lastCost ? QStringLiteral(",g_scjj=?") : QString())
                                          : QStringLiteral("update jxc_goods set g_kc=? where g_sn=?"));
    QSqlQuery returned = prepare(QStringLiteral("update jxc_bmlysp set ly_hhsl=? where id=?"));
    const QString c = d.col;
    QSqlQuery lines = prepare(
        QStringLiteral("select a.g_sn,a.%1_dj,a.%1_sl,a.%1_zje,k.kc_sl,k.kc_cbj,g.g_kc,g.g_cgpl,g.g_pjjj,g.g_scjj,")
            .arg(c)
        + (d.returnsRequisition ? QStringLiteral("a.id2,coalesce(l.ly_hhsl,0),0,0 ")
                                : QStringLiteral("0,0,(select sum(x.kc_sl) from jxc_kcsp x where x.g_sn=a.g_sn),"
                                                 "(select sum(x.kc_sl*x.kc_cbj) from jxc_kcsp x where x.g_sn=a.g_sn) "))
        + QStringLiteral("from %1 a join jxc_kcsp k on k.g_sn=a.g_sn and k.ck_sn=? join jxc_goods g on g.g_sn=a.g_sn ")
              .arg(d.lines)
        + (d.returnsRequisition ? QStringLiteral("join jxc_bmlysp l on l.id=a.id2 ") : QString())
        + QStringLiteral("where a.gl_djh=? order by a.id"));
    return stockbench::timedFloor(d.header, c + QStringLiteral("_status"), number, [&] {
        struct V {
            QString g;
            double dj, sl, zje, kc, cbj, gkc, cgpl, pjjj, scjj;
            qint64 id2;
            double hhsl;
            double allStock, allValue;  // the goods' stock and its value over every warehouse
        };
        std::vector<V> values;
        exec(lines, {kMain, number});
        while (lines.next())
            values.push_back({lines.value(0).toString(), lines.value(1).toDouble(), lines.value(2).toDouble(),
                              lines.value(3).toDouble(), lines.value(4).toDouble(), lines.value(5).toDouble(),
                              lines.value(6).toDouble(), lines.value(7).toDouble(), lines.value(8).toDouble(),
                              lines.value(9).toDouble(), lines.value(10).toLongLong(), lines.value(11).toDouble(),
                              lines.value(12).toDouble(), lines.value(13).toDouble()});
        for (const V &v : values) {
            // The running values after the row: the stock moved, its value
            // by the line's amount.
            const double kc = v.kc + d.stockSign * v.sl;
            const double value = v.kc * v.cbj + d.stockSign * v.zje;
            exec(ledger, {d.flag, v.g, v.g, v.g, v.dj, d.sign * v.sl, d.sign * v.zje, v.sl, kc,
                          kc != 0 ? value / kc : v.cbj, value, v.kc, v.kc * v.cbj, kMain,
                          d.returnsRequisition ? QVariant(v.id2) : QVariant(QMetaType(QMetaType::LongLong))});
            exec(stock, {v.kc, v.cbj, kMain, v.g});
            if (d.reaverage) {
                QVariantList binds{v.gkc, v.cgpl, v.pjjj};
                if (d.lastCost)
                    binds << v.scjj;
                binds << v.g;
                exec(goods, binds);
            } else {
                exec(goods, {v.gkc, v.g});
            }
            if (d.returnsRequisition)
                exec(returned, {v.hhsl, v.id2});
        }
    });
}

// Five documents of a kind beside their floors, each saved by `save`.
stockbench::AuditMedians fiveProductionDocuments(
    const ProductionDocument &d, const std::function<qint64(const QString &, const QString &, int)> &save)
{
    return stockbench::auditFiveDays(
        d.prefix, save, [&d](const QString &number) { return productionFloor(d, number); },
        [&d](qint64 id) { return d.audit(id).status == AuditStatus::Posted; });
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
    return stockbench::timedFloor(QStringLiteral("jxc_scjgd"), QStringLiteral("jg_status"), number, [&] {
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
    });
}

struct Figures {
    qint64 rows = 0;
    double audit = 0, floor = 0;
    double processing = 0, processingFloor = 0, processingLinkedFloor = 0;
    stockbench::AuditMedians deptReturn, receipt, rework;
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
            // Each floor run starts with the write-ahead log copied back,
            // as the audit does.
            const double plain = processingFloor(number, false);
            db::run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            linked.push_back(processingFloor(number, true));
            return plain;
        },
        [](qint64 id) { return auditCpjg(id).status == AuditStatus::Posted; });
    f.processing = orders.audit;
    f.processingFloor = orders.floor;
    f.processingLinkedFloor = median(linked);
    // Five department returns, each of the whole requisition of its day.
    f.deptReturn = fiveProductionDocuments(deptReturn(), [](const QString &number, const QString &date, int) {
        return saveDeptReturn(number, date, QStringLiteral("LY") + number.mid(2));
    });
    // Five production receipts of goods of their own, then five rework
    // returns of the same goods, day by day.
    f.receipt = fiveProductionDocuments(productionReceipt(), [](const QString &number, const QString &date, int i) {
        return saveReceipt(1, number, date, kReceiptGoods + i * kLines);
    });
    f.rework = fiveProductionDocuments(reworkReturn(), [](const QString &number, const QString &date, int i) {
        return saveReceipt(-1, number, date, kReceiptGoods + i * kLines);
    });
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
    const struct {
        const char *name;
        stockbench::AuditMedians Figures::*figures;
    } documents[] = {{"department return", &Figures::deptReturn},
                     {"production receipt", &Figures::receipt},
                     {"rework return", &Figures::rework}};
    for (const auto &d : documents)
        for (const Figures &f : sets)
            std::printf("ledger rows %lld: audit of a %d-line %s %8.1f  floor %8.1f  ratio %.2f\n", f.rows, kLines,
                        d.name, (f.*d.figures).audit, (f.*d.figures).floor,
                        (f.*d.figures).audit / (f.*d.figures).floor);
    if (sets.size() == 2) {
        std::printf("flatness 10^6 / 10^5: %.2f\n", sets[1].audit / sets[0].audit);
        std::printf("processing flatness 10^6 / 10^5: %.2f\n", sets[1].processing / sets[0].processing);
        for (const auto &d : documents)
            std::printf("%s flatness 10^6 / 10^5: %.2f\n", d.name,
                        (sets[1].*d.figures).audit / (sets[0].*d.figures).audit);
    }
    return 0;
}
