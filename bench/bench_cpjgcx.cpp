// Processing query benchmark: the production statistics of the department
// tab (per department and product, with the all-time total of each product)
// over 10^5 lines of audited processing orders, for a whole year and for one
// month, beside a floor measured in the same run: one bare grouped pass over
// the same lines (their sums per department and product, nothing joined in;
// the all-time totals read every audited line whatever the period).
//
// Usage: jxc_bench_cpjgcx [--lines N] [--folder DIR]
#include "benchkit.h"

#include "production/cpjgcxlogic.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace jxc;
using namespace benchkit;

namespace {

constexpr int kLinesPerOrder = 5;
constexpr int kGoods = 2000;
constexpr int kRuns = 5;

QString goodsCode(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')); }

void generate(int lines)
{
    Transaction t;
    QSqlQuery goods = prepare(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,"
                                             "g_pjjj,g_jy,gc_sn) values (?,?,?,'个','','',0,0,0,'1000')"));
    for (int i = 0; i < kGoods; ++i)
        exec(goods, {goodsCode(i), QStringLiteral("产品%1").arg(i), goodsCode(i)});
    QSqlQuery header = prepare(QStringLiteral("insert into jxc_scjgd (gl_djh,ck_sn,de_sn,jg_scrq,jg_status,jg_checker,"
                                              "jg_chkrq,u_sn,a_name,jg_note) values (?,'100001',?,?,?,'admin',?,"
                                              "'100001','admin','')"));
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_scjgdlb (gl_djh,g_sn,jg_sl,jg_cb,jg_zcb,jg_rgf,jg_zrgf,"
                                            "jg_bfsl,jg_ddh,pl_flag,a_name) values (?,?,?,?,?,?,?,?,'','1','admin')"));
    QRandomGenerator rng(35);
    const QDate first(2024, 1, 1);
    const int orders = lines / kLinesPerOrder;
    for (int o = 0; o < orders; ++o) {
        const QDate day = first.addDays(o * 366 / orders);
        const QString number = QStringLiteral("JG") + day.toString(QStringLiteral("yyMMdd"))
            + QString::number(10001 + o % 1000) + QString::number(o / 1000);
        // One order in fifty is still pending.
        const int status = o % 50 == 0 ? 0 : 1;
        exec(header, {number, QStringLiteral("10000%1").arg(1 + o % 5), day.toString(Qt::ISODate), status,
                      day.toString(Qt::ISODate)});
        for (int l = 0; l < kLinesPerOrder; ++l) {
            const double q = 1 + rng.bounded(50);
            const double cost = 5 + rng.bounded(20);
            const double rate = rng.bounded(3);
            exec(line, {number, goodsCode(int(rng.bounded(kGoods))), q, cost, q * cost, rate, q * rate,
                        l == 0 && o % 7 == 0 ? 1.0 : 0.0});
        }
    }
    t.commit();
}

int readAll(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = db::run(sql, binds);
    int n = 0;
    double check = 0;
    while (q.next()) {
        ++n;
        check += q.value(0).toString().size();
    }
    if (check < 0)
        std::printf("?");
    return n;
}

void measure(const char *label, const production::CpjgcxCriteria &c)
{
    const production::SqlText s = production::CpjgcxLogic::production(c);
    // "累计数量" reads every audited line whatever the period: the floor is
    // the bare grouped pass over all of them.
    const QString floorSql =
        QStringLiteral("select h.de_sn,b.g_sn,sum(b.jg_sl),sum(b.jg_zcb),sum(b.jg_bfsl) from jxc_scjgdlb b "
                       "join jxc_scjgd h on h.gl_djh=b.gl_djh where h.jg_status=1 group by h.de_sn,b.g_sn");
    const QVariantList floorBinds;
    std::vector<double> full, floor;
    int rows = 0, floorRows = 0;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        floorRows = readAll(floorSql, floorBinds);
        floor.push_back(ms(t));
        t.restart();
        rows = readAll(s.sql, s.binds);
        full.push_back(ms(t));
    }
    const double f = median(floor), m = median(full);
    std::printf("%-28s rows %6d  statistics %8.1f ms  floor (bare grouped pass, %d rows) %8.1f ms  ratio %.2f\n", label,
                rows, m, floorRows, f, f > 0 ? m / f : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int lines = 100000;
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--lines") && i + 1 < args.size())
            lines = args[++i].toInt();
        else if (args[i] == QLatin1String("--folder") && i + 1 < args.size())
            folder = args[++i];
    }
    QTemporaryDir tmp;
    if (folder.isEmpty())
        folder = tmp.path();
    openAccountSet(folder);
    QElapsedTimer t;
    t.start();
    generate(lines);
    std::printf("processing lines: %d (%d orders, 1 in 50 pending), generated in %.0f ms\n", lines,
                lines / kLinesPerOrder, ms(t));

    production::CpjgcxCriteria year;
    year.from = QDate(2024, 1, 1);
    year.to = QDate(2024, 12, 31);
    measure("whole year, all departments", year);
    production::CpjgcxCriteria month = year;
    month.from = QDate(2024, 6, 1);
    month.to = QDate(2024, 6, 30);
    measure("one month, all departments", month);
    month.department = QStringLiteral("100002");
    measure("one month, one department", month);
    return 0;
}
