// What the stock benchmarks share: prepared statements, timing, medians and
// the generated ledger (goods with kRowsPerPair rows in each of two
// warehouses during 2023, then the stock rows and totals they give).
#pragma once

#include "benchkit.h"

#include "core/db.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace stockbench {

using namespace jxc;
using benchkit::median;

constexpr int kRowsPerPair = 16;
inline const QString kMain = QStringLiteral("100001");
inline const QString kOther = QStringLiteral("100002");

inline QSqlQuery prepare(const QString &sql)
{
    QSqlQuery q(db::conn());
    if (!q.prepare(sql))
        qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

inline void exec(QSqlQuery &q, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        qFatal("exec failed: %s", qPrintable(q.lastError().text()));
}

inline double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

inline QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }

// A ledger of about `rows` rows: goods with kRowsPerPair rows in each of two
// warehouses during 2023, then the stock rows and totals they give.
inline void generate(qint64 rows, QRandomGenerator &rnd)
{
    Transaction t;
    QSqlQuery goods = prepare(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,"
                                             "g_pjjj,g_scjj,g_jj,g_cgpl,g_xspl,g_jy,gc_sn) values (?,?,?,'个','','',0,0,0,?,0,0,0,'1000')"));
    QSqlQuery row = prepare(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_dj,gl_sl,gl_zje,"
                                           "gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje) values (?,?,?,?,?,?,?,?,0,0,?,?,?)"));
    db::execSql(QStringLiteral("insert into jxc_ckxx (ck_sn,ck_name) values (?,'分仓库')"), {kOther});
    const int goodsCount = int(rows / (2 * kRowsPerPair));
    qint64 written = 0;
    for (int i = 1; i <= goodsCount; ++i) {
        const QString g = goodsCode(i);
        exec(goods, {g, g, g, 5.0});
        for (const QString &w : {kMain, kOther}) {
            double k = 0;
            const double price = 5;
            for (int j = 0; j < kRowsPerPair; ++j) {
                const QString date = QDate(2023, 1, 1).addDays(j * 360 / kRowsPerPair).toString(QStringLiteral("yyyy-MM-dd"));
                const bool in = j == 0 || rnd.bounded(3) == 0;
                const double q = in ? 100 : rnd.bounded(1, 4);
                k += in ? q : -q;
                exec(row, {in ? QStringLiteral("cj") : QStringLiteral("xs"), QStringLiteral("GEN%1").arg(written / 4),
                           date, g, w, price, q, q * price, k, price, k * price});
                ++written;
            }
        }
    }
    db::execSql(QStringLiteral(
        "insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) select g_sn,ck_sn,gl_kc,gl_pjjj,0 from "
        "(select g_sn,ck_sn,gl_kc,gl_pjjj,row_number() over (partition by g_sn,ck_sn order by gl_kdrq desc,id desc) rn "
        "from jxc_goodslist) where rn=1"));
    db::execSql(QStringLiteral("update jxc_goods set g_kc=(select sum(kc_sl) from jxc_kcsp k where k.g_sn=jxc_goods.g_sn),"
                               "g_pjjj=5 where g_sn<>'00000000'"));
    t.commit();
}

} // namespace stockbench
