#include "stock/ledgertools.h"

#include "core/context.h"
#include "core/db.h"
#include "core/formats.h"
#include "core/ledger.h"
#include "core/ledgerbook.h"
#include "core/progress.h"
#include "core/settlement.h"
#include "core/textsafety.h"
#include "stock/kccxlogic.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <vector>

namespace jxc::stock {

namespace {

// " and <column>=?" with the warehouse bound, or nothing for all warehouses.
QString warehouseCondition(const QString &column, const QString &ck, QVariantList &binds)
{
    if (ck.isEmpty())
        return QString();
    binds << ck;
    return QStringLiteral(" and %1=?").arg(column);
}

} // namespace

// --- stock check ----------------------------------------------------------------------

SqlText buildCheckList(const QString &ckSn, const QString &key)
{
    const QString ck = warehouseFilter(ckSn);
    const QString op = ctx().gAdminName;
    {
        Transaction t;
        db::execSql(QStringLiteral("delete from jxc_jxchz where a_name=?"), {op});
        QVariantList binds{op};
        const QString inner = warehouseCondition(QStringLiteral("ck_sn"), ck, binds);
        db::execSql(QStringLiteral("insert into jxc_jxchz (hz_kc,a_name) select (select max(x.id) from jxc_goodslist x "
                                   "where x.g_sn=y.g_sn and x.ck_sn=y.ck_sn and x.gl_kdrq=y.kdrq),? from "
                                   "(select max(gl_kdrq) as kdrq,g_sn,ck_sn from jxc_goodslist where 1=1%1 "
                                   "group by g_sn,ck_sn) y")
                        .arg(inner),
                    binds);
        t.commit();
    }
    const int cbjs = ctx().cbjs();
    QVariantList binds{op, cbjs, cbjs};
    // Quantities agree when they agree at the quantity decimals: binary
    // residue of a sum does not make a mismatch.
    QString sql = QStringLiteral(
        "select a.g_sn,a.g_name,a.g_jm,a.dw_name,a.g_pjjj,b.kc_sl,b.ck_sn,d.ck_name,a.gg_name,a.color_name,d.gl_kc,"
        "d.gl_kczje from jxc_goods a,jxc_kcsp b,jxc_goodslist d where d.id in (select hz_kc from jxc_jxchz where "
        "a_name=?) and a.g_sn=b.g_sn and b.g_sn=d.g_sn and b.ck_sn=d.ck_sn and "
        "round(coalesce(b.kc_sl,0),?)<>round(coalesce(d.gl_kc,0),?)");
    sql += warehouseCondition(QStringLiteral("b.ck_sn"), ck, binds);
    const QString k = key.trimmed();
    if (!k.isEmpty()) {
        QStringList parts;
        for (const char *c : {"a.g_sn", "a.g_jm"}) {
            parts << likeClause(QString::fromLatin1(c));
            binds << likePattern(k, StoredAs::Plain);
        }
        for (const char *c : {"a.g_name", "a.gg_name", "a.color_name", "d.ck_name"}) {
            parts << likeClause(QString::fromLatin1(c));
            binds << likePattern(k, StoredAs::SqlSafeValue);
        }
        sql += QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
    }
    sql += QStringLiteral(" order by a.g_sn,b.ck_sn");
    return {sql, binds};
}

QList<CheckRow> checkRows(const SqlText &list)
{
    QList<CheckRow> rows;
    if (list.isEmpty())
        return rows;
    QSqlQuery q = db::run(list.sql, list.binds);
    while (q.next())
        rows.append({q.value(QStringLiteral("g_sn")).toString(), q.value(QStringLiteral("ck_sn")).toString(),
                     q.value(QStringLiteral("kc_sl")).toDouble(), q.value(QStringLiteral("gl_kc")).toDouble()});
    return rows;
}

// --- recalculation ----------------------------------------------------------------------

void recalculateLedger(const QString &fromDate, const QString &ckSn)
{
    const QString ck = warehouseFilter(ckSn);
    const int cbjs = ctx().cbjs();
    Transaction t;
    LedgerBook book;
    // The steps are the ledger rows the walk reads: those from the date on
    // (in the warehouse), the pseudo goods aside; one more for the totals.
    qint64 total = 0;
    {
        QVariantList binds{kPseudoGoods, fromDate};
        const QString where = warehouseCondition(QStringLiteral("ck_sn"), ck, binds);
        total = book.value(QStringLiteral("select count(*) from jxc_goodslist where g_sn<>? and gl_kdrq>=?%1").arg(where),
                           binds)
                    .toLongLong();
    }
    ProgressScope progress(kRecalcProgressText, total + 1);
    progress.step(0);
    book.exec(QStringLiteral("delete from jxc_goodslist where (ghs_name=? or ghs_name=?) and gl_flag=?"),
              {QStringLiteral("期初结转"), QStringLiteral("库存同步"), QStringLiteral("qc")});

    // Duplicate stock rows: the first one written stays.
    {
        QVariantList binds;
        const QString where = warehouseCondition(QStringLiteral("ck_sn"), ck, binds);
        book.exec(QStringLiteral("delete from jxc_kcsp where id not in (select min(id) from jxc_kcsp group by g_sn,ck_sn)%1")
                      .arg(where),
                  binds);
    }

    book.recalcFrom(fromDate, ck, [&](qint64 walked) { progress.step(std::min(walked, total)); });
    book.finish();

    // The goods averages of the goods stocked in the warehouses walked.
    {
        QVariantList binds{kPseudoGoods};
        const QString where = warehouseCondition(QStringLiteral("ck_sn"), ck, binds);
        QList<QPair<QString, double>> goods;
        QSqlQuery &q = book.exec(QStringLiteral("select g_sn,g_pjjj from jxc_goods where g_sn in (select g_sn from "
                                                "jxc_kcsp where g_sn<>?%1)")
                                     .arg(where),
                                 binds);
        while (q.next())
            goods.append({q.value(0).toString(), q.value(1).toDouble()});
        q.finish();
        for (const auto &[gSn, stored] : goods) {
            const double average = book.goodsAverage(gSn, -1);  // -1: no stock in any warehouse
            if (average >= 0 && average != stored)
                book.exec(QStringLiteral("update jxc_goods set g_pjjj=? where g_sn=?"), {average, gSn});
        }
    }

    // Goods totals, for every goods.
    const QString stockSum =
        QStringLiteral("coalesce((select sum(kc_sl) from jxc_kcsp k where k.g_sn=jxc_goods.g_sn),0)");
    book.exec(QStringLiteral("update jxc_goods set g_kc=round(%1,6) where g_sn<>? and round(coalesce(g_kc,0),?)<>"
                             "round(%1,?)")
                  .arg(stockSum),
              {kPseudoGoods, cbjs, cbjs});

    // Sold quantities, for every warehouse.
    const QString sold = QStringLiteral(
        "(select sum(x.gl_sl) from jxc_goodslist x where x.g_sn=jxc_kcsp.g_sn and x.ck_sn=jxc_kcsp.ck_sn and "
        "x.gl_flag in ('xs','xt'))");
    book.exec(QStringLiteral("update jxc_kcsp set kc_xssl=round(%1,6) where g_sn<>? and %1 is not null and "
                             "round(coalesce(kc_xssl,0),?)<>round(%1,?) and not exists (select 1 from jxc_goodslist z "
                             "where z.g_sn=jxc_kcsp.g_sn and z.ck_sn=jxc_kcsp.ck_sn and z.gl_flag='qc' and "
                             "z.ghs_name=?)")
                  .arg(sold),
              {kPseudoGoods, cbjs, cbjs, kCarriedForwardText});
    progress.step(total + 1);
    t.commit();
}

// --- stock sync -------------------------------------------------------------------------

void syncStock(SyncDirection direction, const QList<CheckRow> &rows, const QString &today)
{
    const int cbjs = ctx().cbjs();
    Transaction t;
    LedgerBook book;
    ProgressScope progress(kStockSyncProgressText, rows.size());
    progress.step(0);
    qint64 done = 0;
    if (direction == SyncDirection::LedgerToStock) {
        QStringList goods;
        for (const CheckRow &r : rows) {
            book.exec(QStringLiteral("update jxc_kcsp set kc_sl=? where ck_sn=? and g_sn=?"), {r.glKc, r.ckSn, r.gSn});
            if (!goods.contains(r.gSn, Qt::CaseInsensitive))
                goods << r.gSn;
            progress.step(++done);
        }
        for (const QString &g : goods)
            book.exec(QStringLiteral("update jxc_goods set g_kc=round(coalesce((select sum(kc_sl) from jxc_kcsp "
                                     "where g_sn=?),0),6) where g_sn=?"),
                      {g, g});
    } else {
        for (const CheckRow &r : rows) {
            progress.step(done++);
            const double d = roundToDecimals(r.kcSl - r.glKc, cbjs);
            if (d == 0)
                continue;
            book.finish();  // the cost lookup reads the ledger as stored
            const double c = getCbjAtDate(r.gSn, r.ckSn, today);
            LedgerRowInput in;
            in.flag = QStringLiteral("qc");
            in.djh = QStringLiteral("");
            in.kdrq = today;
            in.gSn = r.gSn;
            in.ckSn = r.ckSn;
            in.dj = c;
            in.sl = d;
            in.zje = roundToDecimals(c * d, 6);
            in.sysl = d;
            in.aName = ctx().gAdminName;
            in.partnerName = QStringLiteral("同步");
            in.note = QStringLiteral("库存同步");
            in.provisionalAverage = c;
            in.chkrq = today;
            const qint64 id = book.insertRow(in);
            book.recalcRow(id, RecalcMode::IncludeRow);
        }
    }
    book.finish();
    progress.step(rows.size());
    t.commit();
}

// --- outbound cost-price sync -------------------------------------------------------------

namespace {

const QString kOutboundKinds = QStringLiteral("'bs','by','pl','wp','wt','hh','xt','lt','xs','ly','dh','jh'");

struct PricedRow {
    qint64 id = 0;
    QString date;
    QString flag;
    QString djh;
    double pjjj = 0;
    bool pjjjNull = true;
    double dj = 0;
    double cbj = 0;
    bool target = false;
};

} // namespace

int syncOutboundCost(const QString &fromDate, const QString &ckSn)
{
    const QString ck = warehouseFilter(ckSn);
    const int xsws = ctx().xsws();
    Transaction t;
    LedgerBook book;

    QList<QPair<QString, QString>> pairs;
    {
        QVariantList binds{kPseudoGoods, fromDate};
        const QString where = warehouseCondition(QStringLiteral("ck_sn"), ck, binds);
        QSqlQuery &q = book.exec(QStringLiteral("select distinct g_sn,ck_sn from jxc_goodslist where g_sn<>? and "
                                                "gl_kdrq>=? and gl_flag in (%1)%2 order by g_sn,ck_sn")
                                     .arg(kOutboundKinds, where),
                                 binds);
        while (q.next())
            pairs.append({q.value(0).toString(), q.value(1).toString()});
        q.finish();
    }

    ProgressScope progress(kOutboundCostProgressText, pairs.size());
    qint64 done = 0;
    progress.step(0);
    int repriced = 0;
    std::vector<PricedRow> rows;
    for (const auto &[gSn, ckCode] : pairs) {
        if (done > 0)
            progress.step(done);
        ++done;
        // The rows from the last date before the start on: the cost at a row's
        // date is the average after the last row dated at or before it.
        rows.clear();
        QSqlQuery &q = book.exec(
            QStringLiteral("select id,gl_kdrq,gl_flag,gl_djh,gl_pjjj,gl_dj,gl_cbj from jxc_goodslist where g_sn=? and "
                           "ck_sn=? and gl_kdrq>=coalesce((select max(gl_kdrq) from jxc_goodslist where g_sn=? and "
                           "ck_sn=? and gl_kdrq<?),?) order by gl_kdrq,id"),
            {gSn, ckCode, gSn, ckCode, fromDate, fromDate});
        while (q.next()) {
            PricedRow r;
            r.id = q.value(0).toLongLong();
            r.date = q.value(1).toString();
            r.flag = q.value(2).toString().trimmed().toLower();
            r.djh = q.value(3).toString();
            r.pjjjNull = q.value(4).isNull();
            r.pjjj = q.value(4).toDouble();
            r.dj = q.value(5).toDouble();
            r.cbj = q.value(6).toDouble();
            r.target = r.date >= fromDate && kOutboundKinds.contains(QLatin1Char('\'') + r.flag + QLatin1Char('\''));
            rows.push_back(std::move(r));
        }
        q.finish();

        std::optional<double> fallback;
        auto fallbackCost = [&]() {
            if (!fallback) {
                QVariant v = book.value(QStringLiteral("select kc_cbj from jxc_kcsp where ck_sn=? and g_sn=? limit 1"),
                                        {ckCode, gSn});
                if (v.isNull())
                    v = book.value(QStringLiteral("select g_pjjj from jxc_goods where g_sn=? limit 1"), {gSn});
                fallback = v.isNull() ? 0.0 : v.toDouble();
            }
            return *fallback;
        };

        // Each document's rows of the goods are re-priced together: the line
        // tables are updated by document and goods, so when one line of a
        // goods changes, every line of it does, and so must every ledger
        // row of those lines (one whose price already matched may still
        // carry an amount the line loses).
        QHash<QString, std::vector<size_t>> documents;  // target rows by kind and document, in walk order
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].target)
                documents[rows[i].flag + QLatin1Char('/') + rows[i].djh].push_back(i);
        size_t last = 0;  // the last row dated at or before the current row's date
        for (size_t i = 0; i < rows.size(); ++i) {
            const PricedRow &r = rows[i];
            if (!r.target)
                continue;
            const std::vector<size_t> &mine = documents.value(r.flag + QLatin1Char('/') + r.djh);
            if (mine.empty() || mine.front() != i)
                continue;  // re-priced with the document's first row
            if (last < i)
                last = i;
            while (last + 1 < rows.size() && rows[last + 1].date <= r.date)
                ++last;
            const PricedRow &at = rows[last];
            const double v = (at.pjjjNull || at.pjjj == 0) ? fallbackCost() : at.pjjj;
            const double c = textNumber(numberText(roundToDecimals(v, xsws)));

            const bool sale = r.flag == QLatin1String("xs") || r.flag == QLatin1String("xt");
            std::vector<qint64> group;
            bool changed = false;
            for (const size_t j : mine) {
                const PricedRow &o = rows[j];
                group.push_back(o.id);
                changed = changed || (sale ? o.cbj != c : o.dj != c);
            }
            if (!changed)
                continue;
            for (const qint64 id : group) {
                if (sale)
                    book.exec(QStringLiteral("update jxc_goodslist set gl_cbj=?,gl_zcb=round(gl_sl*?,6),"
                                             "gl_lr=round(gl_zje-gl_sl*?,6) where id=?"),
                              {c, c, c, id});
                else
                    book.exec(QStringLiteral("update jxc_goodslist set gl_dj=?,gl_zje=round(gl_sl*?,6) where id=?"),
                              {c, c, id});
            }
            repriced += int(group.size());
            if (r.flag == QLatin1String("xs")) {
                book.exec(QStringLiteral("update jxc_lsxssp set ls_cbj=?,ls_zcb=round(ls_sl*?,6) where gl_djh=? and g_sn=?"),
                          {c, c, r.djh, gSn});
            } else if (r.flag == QLatin1String("xt")) {
                book.exec(QStringLiteral("update jxc_xsthsp set th_cbj=?,th_zcb=round(th_sl*?,6) where gl_djh=? and g_sn=?"),
                          {c, c, r.djh, gSn});
            } else if (r.flag == QLatin1String("bs")) {
                book.exec(QStringLiteral("update jxc_bssp set bs_dj=?,bs_zje=round(bs_sl*?,6) where gl_djh=? and g_sn=?"),
                          {c, c, r.djh, gSn});
            } else if (r.flag == QLatin1String("by")) {
                book.exec(QStringLiteral("update jxc_bysp set by_dj=?,by_zje=round(by_sl*?,6) where gl_djh=? and g_sn=?"),
                          {c, c, r.djh, gSn});
            } else if (r.flag == QLatin1String("ly") || r.flag == QLatin1String("lt")) {
                book.exec(QStringLiteral("update jxc_bmlysp set ly_dj=?,ly_zje=round(ly_sl*?,6) where gl_djh=? and g_sn=?"),
                          {c, c, r.djh, gSn});
                book.exec(QStringLiteral("update jxc_bmlyd set ly_zje=%1 where gl_djh=?")
                                  .arg(db::storedSum(QStringLiteral("coalesce((select sum(ly_zje) from jxc_bmlysp "
                                                                    "where gl_djh=?),0)"))),
                          {r.djh, r.djh});
            } else if (r.flag == QLatin1String("pl")) {
                // Material lines carry their own warehouse: only this one's
                // (a line without one, as before).
                book.exec(QStringLiteral("update jxc_scjgdpl set pl_dj=?,pl_zcb=round(pl_zsl*?,6) where gl_djh=? and "
                                         "pl_gsn=? and (ck_sn=? or coalesce(ck_sn,'')='')"),
                          {c, c, r.djh, gSn, ckCode});
            }
            // "dh" "hh" "jh" "wp" "wt": no line table in this system.
        }
    }
    book.finish();
    progress.step(pairs.size());
    t.commit();
    return repriced;
}

} // namespace jxc::stock
