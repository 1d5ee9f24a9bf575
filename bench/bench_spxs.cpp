// Sales desk benchmark.
//
// Generates an account set with a stock ledger of 10^5 rows (with --million
// also one of 10^6 rows) and a customer ledger of 10^5 rows, then times
// saving a 100-line sale (90 sold lines, 10 gift lines) through the desk's
// save and auditing it, beside a floor measured in the same run: the rows
// that save and audit write (header, lines, ledger rows, stock, goods, last
// prices, the customer's ledger row and balance, log) written with prepared
// statements in one transaction and committed, as the save and the audit
// commit theirs; the floor's rows are removed again outside the timing.
// Prints the figures and ratios.
//
// Usage: jxc_bench_spxs [--rows N] [--million] [--repeat R]
#include "benchkit.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/books/posting.h"
#include "core/db/db.h"
#include "core/sets/schema.h"
#include "docframe/docentry.h"
#include "trade/spxskind.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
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

constexpr int kLines = 100;
constexpr int kGifts = 10;
constexpr int kRowsPerGoods = 100;
constexpr int kCustomers = 1000;
constexpr int kCustomerRows = 100000;
const QString kMain = QStringLiteral("100001");

void checkpoint() { db::run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")); }

QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }
QString customerCode(int i) { return QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')); }

void generate(qint64 rows)
{
    Transaction t;
    QSqlQuery goods = prepare(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,g_kc,g_pjjj,g_sj,g_cgpl,"
                                             "g_xspl,g_jy,g_iszp) values (?,?,?,'个',0,5,12,0,0,0,1)"));
    QSqlQuery row = prepare(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_dj,gl_sl,gl_zje,"
                                           "gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje) values (?,?,?,?,?,?,?,?,0,0,?,5,?)"));
    const int goodsCount = int(rows / kRowsPerGoods);
    for (int g = 1; g <= goodsCount; ++g) {
        const QString code = goodsCode(g);
        exec(goods, {code, code, code});
        double stock = 0;
        for (int i = 0; i < kRowsPerGoods; ++i) {
            const bool in = i % 3 == 0;
            const double q = in ? 30 : -5;
            stock += q;
            exec(row, {in ? QStringLiteral("cj") : QStringLiteral("xs"), QStringLiteral("GEN%1").arg(g),
                       QDate(2023, 1, 1).addDays(i * 3).toString(QStringLiteral("yyyy-MM-dd")), code, kMain, 5.0, q,
                       q * 5, stock, stock * 5});
        }
    }
    QSqlQuery customer = prepare(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lwje,kh_forbid,kt_sn) "
                                                "values (?,?,?,0,0,'1000')"));
    for (int k = 1; k <= kCustomers; ++k)
        exec(customer, {customerCode(k), customerCode(k), customerCode(k)});
    QSqlQuery partner = prepare(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,"
                                               "k_flag,k_type,k_djlx,k_ghskh) values ('GEN',?,100,90,0,0,0,1,'kh','XS',?)"));
    for (int i = 0; i < kCustomerRows; ++i)
        exec(partner, {QDate(2023, 1, 1).addDays(i % 360).toString(QStringLiteral("yyyy-MM-dd")),
                       customerCode(1 + i % kCustomers)});
    db::execSql(QStringLiteral(
        "insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) select g_sn,ck_sn,gl_kc,gl_pjjj,0 from "
        "(select g_sn,ck_sn,gl_kc,gl_pjjj,row_number() over (partition by g_sn,ck_sn order by gl_kdrq desc,id desc) rn "
        "from jxc_goodslist) where rn=1"));
    db::execSql(QStringLiteral("update jxc_goods set g_kc=(select sum(kc_sl) from jxc_kcsp k where k.g_sn=jxc_goods.g_sn) "
                               "where g_sn<>'00000000'"));
    db::execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,ls_status) values ('FLOOR',0)"));
    t.commit();
}

// The unsaved lines of one sale: 90 sold, 10 gifts, of goods of their own.
void writeLines(const QString &number, int firstGoods)
{
    Transaction t;
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,ls_cbj,"
                                            "ls_zcb,t_zp,t_ph,a_name) values (?,?,?,2,?,1,?,5,10,?,'','admin')"));
    for (int i = 0; i < kLines; ++i) {
        const bool gift = i >= kLines - kGifts;
        const double price = gift ? 0 : 12;
        exec(line, {number, goodsCode(firstGoods + i), price, 2 * price, 2 * price,
                    gift ? docframe::kGiftMark : QString()});
    }
    t.commit();
}

// The floor: what the save and the audit write, as prepared statements.
double saleFloor(int firstGoods, const QString &customer)
{
    QElapsedTimer timer;
    timer.start();
    Transaction t;
    QSqlQuery header = prepare(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,"
                                              "ls_note,a_name,ls_status,ls_yhje,ls_th,ls_jsfs) values "
                                              "('FLOORS',?,?,?,2160,1000,'100001','','admin',1,0,0,1)"));
    exec(header, {customer, kMain, QDate::currentDate().toString(Qt::ISODate)});
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,ls_cbj,"
                                            "ls_zcb,t_zp,t_ph,a_name) values ('FLOORS',?,12,2,24,1,24,5,10,'','','admin')"));
    QSqlQuery ledger = prepare(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_dj,gl_sl,"
                                              "gl_zje,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje,gl_lr) values "
                                              "('xs','FLOORS',?,?,?,12,2,24,0,0,0,5,0,14)"));
    QSqlQuery stock = prepare(QStringLiteral("update jxc_kcsp set kc_sl=kc_sl-2,kc_xssl=kc_xssl+2 where g_sn=? and ck_sn=?"));
    QSqlQuery goods = prepare(QStringLiteral("update jxc_goods set g_kc=g_kc-2,g_xspl=g_xspl+1 where g_sn=?"));
    QSqlQuery price = prepare(QStringLiteral("insert into jxc_khbj (kh_sn,g_sn,kb_dj) values (?,?,12)"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (int i = 0; i < kLines; ++i) {
        const QString code = goodsCode(firstGoods + i);
        exec(line, {code});
        exec(ledger, {today, code, kMain});
        exec(stock, {code, kMain});
        exec(goods, {code});
        exec(price, {customer, code});
    }
    db::execSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,k_djlx,"
                               "k_ghskh) values ('FLOORS',?,2160,1000,0,0,1160,1,'kh','XS',?)"),
                {today, customer});
    db::execSql(QStringLiteral("update jxc_khxx set kh_lwje=kh_lwje+1160 where kh_sn=?"), {customer});
    db::execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values (?,?,?)"),
                {today, QStringLiteral("admin"), QStringLiteral("floor")});
    t.commit();
    const double elapsed = ms(timer);
    // The floor's rows go again; its stock and goods changes stay (goods no
    // sale of the run uses).
    Transaction undo;
    for (const char *table : {"jxc_lsxsd", "jxc_lsxssp", "jxc_goodslist", "jxc_ysyfk"})
        db::execSql(QStringLiteral("delete from %1 where gl_djh='FLOORS'").arg(QLatin1String(table)));
    db::execSql(QStringLiteral("delete from jxc_khbj where kh_sn=? and kb_note is null"), {customer});
    db::execSql(QStringLiteral("update jxc_khxx set kh_lwje=kh_lwje-1160 where kh_sn=?"), {customer});
    db::execSql(QStringLiteral("delete from jxc_log where log_note='floor'"));
    undo.commit();
    return elapsed;
}

struct Figures {
    qint64 rows = 0;
    double sale = 0;
    double save = 0;
    double audit = 0;
    double floor = 0;
};

Figures run(const QString &folder, qint64 rows, int repeat)
{
    Figures f;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/data"));
    const QString file = folder + QStringLiteral("/data/jxc.db");
    schema::createAccountSetDatabase(file);
    db::setProgramFolder(folder);
    db::connectDatabasePath(file);
    ctx().reset();
    ctx().gAdminName = QStringLiteral("admin");
    ctx().gAdminSn = QStringLiteral("100001");
    ctx().gRoleSn = QStringLiteral("100001");
    db::execSql(QStringLiteral("update jxc_xtcs set cs_shdj=0,cs_kc=1,cs_cs001=0"));
    loadParameters();
    generate(rows);
    f.rows = db::getSqlValue(QStringLiteral("select count(*) from jxc_goodslist")).toLongLong();

    db::run(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    ScriptedPrompter yes;
    yes.setDefaultAnswer(PromptAnswer::Yes);
    std::vector<double> sales, floors, saves, audits;
    for (int r = 0; r < repeat; ++r) {
        const int first = 1 + r * kLines;
        const QString customer = customerCode(1 + r * 37);
        docframe::DocEntry entry(trade::spxsKind());
        entry.activate(QDate::currentDate());
        writeLines(entry.number(), first);
        docframe::DocEntry::SaveRequest request;
        request.header.date = QDate::currentDate().toString(Qt::ISODate);
        request.header.warehouse = kMain;
        request.header.handler = QStringLiteral("100001");
        request.header.partner = customer;
        request.header.payable = 2160;
        request.header.paid = 1000;
        request.header.settlement = 1;
        request.partnerText = customer;
        request.handlerText = QStringLiteral("默认员工");
        request.warehouseText = QStringLiteral("主仓库");
        // The save, then the audit, as the save with audit on save runs them.
        // Each timed part starts with the write-ahead log copied back (and
        // none is copied back while one runs), so that neither pays for
        // checkpoints of the other's writes.
        checkpoint();
        QElapsedTimer timer;
        timer.start();
        const docframe::DocEntry::SaveResult result = entry.save(request);
        const double save = ms(timer);
        timer.restart();
        const AuditResult audit = auditSpxs(result.headerId);
        const double audited = ms(timer);
        sales.push_back(save + audited);
        saves.push_back(save);
        audits.push_back(audited);
        if (audit.status != AuditStatus::Posted)
            qFatal("the sale was not audited: %s", qPrintable(result.message + audit.message));
        checkpoint();
        floors.push_back(saleFloor(first + kLines * repeat, customer));
    }
    f.sale = median(sales);
    f.save = median(saves);
    f.audit = median(audits);
    f.floor = median(floors);
    db::closeDatabase();
    return f;
}

void print(const Figures &f)
{
    std::printf("\nledger rows: %lld, customer ledger rows: %d\n", static_cast<long long>(f.rows), kCustomerRows);
    std::printf("  %-52s %10s %10s %7s\n", "operation", "time ms", "floor ms", "ratio");
    std::printf("  %-52s %10.2f %10.2f %7.2f  (target <= 3)\n", "save and audit of a 100-line sale (10 gifts)", f.sale,
                f.floor, f.floor > 0 ? f.sale / f.floor : 0.0);
    std::printf("    of which the save %.2f ms, the audit %.2f ms\n", f.save, f.audit);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 rows = 100000;
    int repeat = 5;
    if (const int i = args.indexOf(QStringLiteral("--rows")); i > 0 && i + 1 < args.size())
        rows = args.at(i + 1).toLongLong();
    if (const int i = args.indexOf(QStringLiteral("--repeat")); i > 0 && i + 1 < args.size())
        repeat = std::max(1, args.at(i + 1).toInt());
    const bool million = args.contains(QStringLiteral("--million"));
    QTemporaryDir temporary;
    const Figures small = run(temporary.path() + QStringLiteral("/small"), rows, repeat);
    print(small);
    if (million) {
        const Figures large = run(temporary.path() + QStringLiteral("/large"), 1000000, repeat);
        print(large);
        std::printf("\n%lld against %lld rows: time ratio %.2f (target <= 1.5)\n", static_cast<long long>(large.rows),
                    static_cast<long long>(small.rows), large.sale / small.sale);
    }
    return 0;
}
