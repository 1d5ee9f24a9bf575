// Loss and overflow benchmark.
//
// Generates account sets with a stock ledger of 10^5 and 10^6 rows (the
// larger one only with --million) and times the audit of a 100-line loss and
// of a 100-line overflow, each beside a floor measured in the same run: the
// same ledger rows, stock rows, goods totals, header and log line written by
// prepared statements in one transaction. Five documents of each kind on
// successive days per set; the medians.
//
// Usage: jxc_bench_bsby [--million] [--folder DIR]
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/params.h"
#include "core/books/posting.h"
#include "core/sets/schema.h"
#include "core/books/stockaudit.h"
#include "benchkit.h"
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

constexpr int kLines = 100;

// A loss ("bs": stock written off) or an overflow ("by": stock found): its
// tables, the sign of its ledger quantities and its partner text.
struct Kind {
    const char *prefix;  // "BS"
    QString p;           // "bs"
    QString header;      // "jxc_bsd"
    QString lines;       // "jxc_bssp"
    QString date;        // "bs_bsrq"
    int sign;            // -1 for the loss
    QString partnerName; // "商品报损"
    AuditResult (*audit)(qint64);
    int firstGoods;      // the first goods of the first document
};

const Kind &loss()
{
    static const Kind k{"BS", QStringLiteral("bs"), QStringLiteral("jxc_bsd"), QStringLiteral("jxc_bssp"),
                        QStringLiteral("bs_bsrq"), -1, QStringLiteral("商品报损"), auditBsd, 1};
    return k;
}

// The overflows hold goods of their own, after those of the losses.
const Kind &overflow()
{
    static const Kind k{"BY", QStringLiteral("by"), QStringLiteral("jxc_byd"), QStringLiteral("jxc_bysp"),
                        QStringLiteral("by_byrq"), 1, QStringLiteral("商品报溢"), auditByd, 1 + 5 * kLines};
    return k;
}

qint64 saveDocument(const Kind &k, const QString &number, const QString &date, int first)
{
    Transaction t;
    QSqlQuery line = prepare(QStringLiteral("insert into %1 (gl_djh,g_sn,%2_sl,%2_dj,%2_zje,%2_note,a_name) "
                                            "select ?,g_sn,1,kc_cbj,kc_cbj,'','admin' from jxc_kcsp where g_sn=? and ck_sn=?")
                                 .arg(k.lines, k.p));
    for (int i = 0; i < kLines; ++i)
        exec(line, {number, goodsCode(first + i), kMain});
    QSqlQuery h = db::run(QStringLiteral("insert into %1 (gl_djh,ck_sn,%3,%2_note,%2_status,%2_checker,%2_chkrq,"
                                         "u_sn,a_name) values (?,?,?,'',0,'','','100001','admin')")
                              .arg(k.header, k.p, k.date),
                          {number, kMain, date});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

// What a 100-line loss's or overflow's audit cannot do without: its lines
// with the goods names, one ledger row each with its running columns, the
// stock and goods rows, the header and a log line (the floor's ledger rows
// removed after, untimed).
double documentFloor(const Kind &k, const QString &number)
{
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,gl_sl,gl_zje,"
        "gl_lr,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,"
        "gl_sqje,ck_sn,ck_name,u_name,gl_dzl) values ('%1','FLOOR','2024-06-30',?,?,?,'个','','',?,%2,?,0,'admin','',"
        "'%3',1,'',0,'',?,?,?,'admin','2024-06-30',?,?,?,'主仓库','默认员工',1)")
                                   .arg(k.p, QString::number(k.sign), k.partnerName));
    QSqlQuery stock = prepare(QStringLiteral("update jxc_kcsp set kc_sl=kc_sl,kc_cbj=? where ck_sn=? and g_sn=?"));
    QSqlQuery goods = prepare(QStringLiteral("update jxc_goods set g_kc=g_kc where g_sn=?"));
    QSqlQuery lines = prepare(QStringLiteral("select a.id,a.g_sn,k.kc_sl,k.kc_cbj,g.g_name from %1 a join jxc_kcsp k "
                                             "on k.g_sn=a.g_sn and k.ck_sn=? join jxc_goods g on g.g_sn=a.g_sn "
                                             "where a.gl_djh=? order by a.id")
                                  .arg(k.lines));
    QSqlQuery last = prepare(QStringLiteral("select gl_kc,gl_pjjj from jxc_goodslist where g_sn=? and ck_sn=? "
                                            "order by gl_kdrq desc,id desc limit 1"));
    return stockbench::timedFloor(k.header, k.p + QStringLiteral("_status"), number, [&] {
        struct V {
            QString g;
            double kc;
            double cbj;
        };
        std::vector<V> values;
        exec(lines, {kMain, number});
        while (lines.next())
            values.push_back({lines.value(1).toString(), lines.value(2).toDouble(), lines.value(3).toDouble()});
        for (const V &v : values) {
            exec(last, {v.g, kMain});
            last.next();
            const double kc = v.kc + k.sign;
            exec(ledger, {v.g, v.g, v.g, v.cbj, k.sign * v.cbj, kc, v.cbj, kc * v.cbj, v.kc, v.kc * v.cbj, kMain});
            exec(stock, {v.cbj, kMain, v.g});
            exec(goods, {v.g});
        }
    });
}

// Five documents of a kind, each of a hundred goods of its own; the medians.
stockbench::AuditMedians fiveDocuments(const Kind &k)
{
    return stockbench::auditFiveDays(
        k.prefix,
        [&k](const QString &number, const QString &date, int i) {
            return saveDocument(k, number, date, k.firstGoods + i * kLines);
        },
        [&k](const QString &number) { return documentFloor(k, number); },
        [&k](qint64 id) { return k.audit(id).status == AuditStatus::Posted; });
}

struct Figures {
    qint64 rows = 0;
    stockbench::AuditMedians loss, overflow;
};

Figures runSet(const QString &folder, qint64 rows)
{
    Figures f;
    f.rows = stockbench::openGenerated(folder, rows);
    f.loss = fiveDocuments(loss());
    f.overflow = fiveDocuments(overflow());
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
    std::printf("loss and overflow audit benchmark (times in ms, medians of five)\n");
    for (const Figures &f : sets)
        std::printf("ledger rows %8lld  audit of a %d-line loss %8.1f  floor %8.1f  ratio %.2f\n", f.rows, kLines,
                    f.loss.audit, f.loss.floor, f.loss.audit / f.loss.floor);
    for (const Figures &f : sets)
        std::printf("ledger rows %8lld  audit of a %d-line overflow %8.1f  floor %8.1f  ratio %.2f\n", f.rows, kLines,
                    f.overflow.audit, f.overflow.floor, f.overflow.audit / f.overflow.floor);
    if (sets.size() == 2) {
        std::printf("flatness 10^6 / 10^5: %.2f\n", sets[1].loss.audit / sets[0].loss.audit);
        std::printf("overflow flatness 10^6 / 10^5: %.2f\n", sets[1].overflow.audit / sets[0].overflow.audit);
    }
    return 0;
}
