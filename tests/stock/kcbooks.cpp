/*
 * Builds one fixed set of stock books in a database and turns query results into text that tests
 * can compare. stockBooks opens the account set, adds warehouses, classes and goods, then posts
 * the history that refers to them, so the order matters. books and wholeBooks take table dumps for
 * before-and-after comparison, the second extending the first. The text helpers run a statement
 * and join its columns into strings.
 */
#include "kcbooks.h"

#include "core/db/db.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QWidget>

using namespace jxc;

namespace kcbooks {

void addStockMasterData()
{
    addWarehouse(QStringLiteral("100003"), QStringLiteral("门市仓"));
    // The second class hangs under the first through gc_pid 3, the gc_key of 1001.
    db::execSql(QStringLiteral("insert into jxc_goodsclass (gc_sn,gc_name,gc_jm,gc_key,gc_pid,gc_cid) values "
                               "('1001','饮料','YL',3,1,3),('100101','果汁','GZ',4,3,4)"));
    addGoods(QStringLiteral("J1"), QStringLiteral("橙汁"));
    addGoods(QStringLiteral("S1"), QStringLiteral("矿泉水"));
    // The updates need the rows addGoods has just inserted; on a missing g_sn they would change
    // nothing.
    db::execSql(QStringLiteral("update jxc_goods set gc_sn='100101',gg_name='1L',g_sptm='6901234' where g_sn='J1'"));
    db::execSql(QStringLiteral("update jxc_goods set gc_sn='1001',color_name='蓝' where g_sn='S1'"));
}

void postStockHistory()
{
    // The cost 4.75 follows from G1's first two lines: 10x5 less 2x6 leaves 38 for 8 pieces. G2
    // runs 4, -5, 5 in its warehouse.
    applyHistory({
        // G1: 10 at 5 into the main warehouse, 2 back to the supplier at 6,
        // sales, a customer return.
        QStringLiteral("CJ 2024-01-05 : G1 10x5"),
        QStringLiteral("CT 2024-01-06 : G1 2x6"),
        QStringLiteral("XS 2024-01-08 : G1 3x9 cost=4.75"),
        QStringLiteral("XT 2024-01-09 : G1 1x9 cost=4.75"),
        // G2 in the second warehouse: sold below zero, then bought back.
        QStringLiteral("CJ 2024-01-05 wh=100002 : G2 4x3"),
        QStringLiteral("XS 2024-01-07 wh=100002 : G2 9x5 cost=3"),
        QStringLiteral("CJ 2024-01-10 wh=100002 : G2 10x6"),
        // G3 in all three warehouses.
        QStringLiteral("CJ 2024-01-05 : G3 6x2"),
        QStringLiteral("CJ 2024-01-05 wh=100002 : G3 5x3"),
        QStringLiteral("CJ 2024-01-05 wh=100003 : G3 4x4"),
        QStringLiteral("CJ 2024-01-05 wh=100003 : J1 8x2.5; S1 20x1.2"),
    });
    // Before this transfer the main warehouse holds 10-2-3+1 = 6 G1. Moving 2 leaves 4, which the
    // count of 3 below relies on for its difference of one.
    postTransfer(QStringLiteral("DB24011110001"), QStringLiteral("2024-01-11"), QStringLiteral("100001"),
                 QStringLiteral("100003"), {{QStringLiteral("G1"), 2, 4.75}});
    postLoss(QStringLiteral("BS24011210001"), QStringLiteral("2024-01-12"), QStringLiteral("100003"),
             {{QStringLiteral("G3"), 1, 4}});
    postOverflow(QStringLiteral("BY24011210001"), QStringLiteral("2024-01-12"), QStringLiteral("100002"),
                 {{QStringLiteral("G3"), 2, 3}});
    // A count finds one G1 fewer in the main warehouse.
    postCount(QStringLiteral("PD24011310001"), QStringLiteral("2024-01-13"), QStringLiteral("100001"),
              {{QStringLiteral("G1"), 3}}, 4.75);
    applyHistory({QStringLiteral("XS 2024-01-15 wh=100003 : S1 5x2 cost=1.2")});
}

QMap<QString, QStringList> books(bool withoutAverage)
{
    QMap<QString, QStringList> b = snapshotBooks();
    b.remove(QStringLiteral("jxc_ysyfk"));
    b.remove(QStringLiteral("jxc_ghsxx"));
    b.remove(QStringLiteral("jxc_khxx"));
    // Replaces the snapshot's goods entry, so a change to other goods columns, such as the name or
    // class, does not show up here.
    b[QStringLiteral("jxc_goods")] =
        dump(withoutAverage ? QStringLiteral("select g_sn,g_kc,g_cbj from jxc_goods order by g_sn")
                            : QStringLiteral("select g_sn,g_kc,g_pjjj,g_cbj from jxc_goods order by g_sn"));
    return b;
}

QMap<QString, QStringList> wholeBooks(bool withoutAverage)
{
    QMap<QString, QStringList> b = books(withoutAverage);
    // These dumps include the id column, so a row deleted and inserted again under a new id counts
    // as a difference.
    for (const char *t : {"jxc_kcsp", "jxc_lsxssp", "jxc_xsthsp", "jxc_bssp", "jxc_bysp", "jxc_bmlysp", "jxc_bmlyd",
                          "jxc_scjgdpl"})
        b[QString::fromLatin1(t)] = dump(QStringLiteral("select * from %1 order by id").arg(QString::fromLatin1(t)));
    return b;
}

std::unique_ptr<LedgerSet> stockBooks()
{
    auto set = std::make_unique<LedgerSet>();
    addStockMasterData();
    postStockHistory();
    return set;
}

namespace {

QString cellText(const QVariant &v, const QString &nullText)
{
    // Tested before the type, since a NULL in a double column would otherwise read as 0.0.
    if (v.isNull())
        return nullText;
    if (v.typeId() != QMetaType::Double)
        return v.toString();
    // Fifteen digits hide binary rounding noise: 0.1+0.2 gives 0.3.
    QString t = QString::number(v.toDouble(), 'g', 15);
    // The 'e' test leaves exponents such as 1e+20 alone, the 'n' test inf and nan.
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')) && !t.contains(QLatin1Char('n')))
        t += QStringLiteral(".0");
    return t;
}

QStringList rowTexts(const QString &sql, const QVariantList &binds, const QString &nullText, bool firstOnly)
{
    QStringList rows;
    QSqlQuery q = db::run(sql, binds);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << cellText(q.value(i), nullText);
        rows << cells.join(QLatin1Char('/'));
        if (firstOnly)
            break;
    }
    return rows;
}

} // namespace

QString rowText(const QString &sql, const QVariantList &binds, const QString &nullText)
{
    // value(0) yields an empty string when the list has no rows, where at(0) would be out of
    // range.
    return rowTexts(sql, binds, nullText, true).value(0);
}

QString rowsText(const QString &sql, const QVariantList &binds, const QString &nullText)
{
    return rowTexts(sql, binds, nullText, false).join(QLatin1Char(','));
}

QString fixedText(const QString &sql, const QVariantList &binds, int decimals)
{
    QSqlQuery q = db::run(sql, binds);
    if (!q.next())
        return {};
    QStringList cells;
    // Bypasses cellText, so a NULL becomes 0.00 at two decimals, and integer and double columns
    // look alike.
    for (int i = 0; i < q.record().count(); ++i)
        cells << QString::number(q.value(i).toDouble(), 'f', decimals);
    return cells.join(QLatin1Char('/'));
}

} // namespace kcbooks
