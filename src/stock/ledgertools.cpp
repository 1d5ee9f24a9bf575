#include "stock/ledgertools.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/textsafety.h"
#include "core/books/ledger.h"
#include "core/books/ledgerbook.h"
#include "core/books/ledgertotals.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/sets/settlement.h"
#include "stock/kccxlogic.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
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

void recalculateLedger(const QString &fromDate, const QString &ckSn, const std::function<void(const char *)> &stepDone)
{
    const auto done = [&stepDone](const char *step) {
        if (stepDone)
            stepDone(step);
    };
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
    done("count");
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
    done("clean-ups");

    book.recalcFrom(fromDate, ck, [&](qint64 walked) { progress.step(std::min(walked, total)); });
    book.finish();
    done("walk");

    // The goods averages of the goods stocked in the warehouses walked, from
    // every such goods' stock sums read in one statement (each goods' sums
    // by its own subquery over its stock rows, as goodsAverage() reads them;
    // a statement a goods was a round trip a goods on a server); only the
    // averages that changed are written, as few statements as rows allow.
    {
        QVariantList binds{kPseudoGoods};
        const QString where = warehouseCondition(QStringLiteral("ck_sn"), ck, binds);
        QVariantList changed;  // goods code, its average; one pair a goods row
        for (auto q = book.read(QStringLiteral("select d.g_sn,d.g_pjjj,(select sum(kc_sl) from jxc_kcsp k where "
                                               "k.g_sn=d.g_sn),(select sum(coalesce(kc_cbj,0)*kc_sl) from jxc_kcsp k "
                                               "where k.g_sn=d.g_sn) from jxc_goods d where d.g_sn in (select g_sn "
                                               "from jxc_kcsp where g_sn<>?%1)")
                                    .arg(where),
                                binds);
             q.next();) {
            // -1: no stock in any warehouse.
            const double average = book.averageOfStock(q.number(2), q.number(3), -1);
            if (average >= 0 && average != q.number(1))
                changed << q.text(0) << average;
        }
        book.writeManyInPieces(QStringLiteral("update jxc_goods set g_pjjj=cast(v.column2 as real) from (values %1) as v "
                                              "where jxc_goods.g_sn=v.column1"),
                               2, changed);
    }
    done("goods averages");

    // Goods totals, for every goods.
    const QString stockSum =
        QStringLiteral("coalesce((select sum(kc_sl) from jxc_kcsp k where k.g_sn=jxc_goods.g_sn),0)");
    book.exec(QStringLiteral("update jxc_goods set g_kc=round(%1,6) where g_sn<>? and round(coalesce(g_kc,0),?)<>"
                             "round(%1,?)")
                  .arg(stockSum),
              {kPseudoGoods, cbjs, cbjs});
    done("goods totals");

    // Sold quantities, for every warehouse: each stock row's net sales summed
    // once (its pair's sales rows along the goods index, as before) and kept
    // aside, then compared and written; a pair carried over by a settlement
    // is looked for only where the figure would change. Written in the
    // statement three times, the sum was taken three times a stock row.
    book.exec(QStringLiteral("with s as materialized (select k.id,(select sum(x.gl_sl) from jxc_goodslist x where "
                             "x.g_sn=k.g_sn and x.ck_sn=k.ck_sn and x.gl_flag in ('xs','xt')) as sold from jxc_kcsp k "
                             "where k.g_sn<>?) update jxc_kcsp set kc_xssl=round(s.sold,6) from s where jxc_kcsp.id=s.id "
                             "and s.sold is not null and round(coalesce(jxc_kcsp.kc_xssl,0),?)<>round(s.sold,?) and not "
                             "exists (select 1 from jxc_goodslist z where z.g_sn=jxc_kcsp.g_sn and "
                             "z.ck_sn=jxc_kcsp.ck_sn and z.gl_flag='qc' and z.ghs_name=?)"),
              {kPseudoGoods, cbjs, cbjs, kCarriedForwardText});
    done("sold quantities");
    // Over every warehouse the tool sets the whole books right: the ledger's
    // kept totals are built again from its rows as well (whatever wrote them
    // around the program). The walk itself changes none of the figures they
    // sum, so they follow it without this.
    if (ck.isEmpty())
        rebuildLedgerTotals(book.database());
    done("kept totals");
    progress.step(total + 1);
    t.commit();
    done("commit");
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

bool isSaleKind(const QString &flag) { return flag == QLatin1String("xs") || flag == QLatin1String("xt"); }

struct PricedRow {
    qint64 id = 0;
    QString date;
    QString flag;
    QString djh;
    double q = 0;    // gl_sl
    double z = 0;    // gl_zje
    double p = 0;    // gl_dj
    double cbj = 0;  // gl_cbj
    double storedPrice = 0;  // the price the row is booked at as stored: gl_cbj of a sale, else gl_dj
    bool target = false;
    size_t lastOfDate = 0;   // the last row dated at or before this one's date
    double average = 0;      // after the row, as walked here
};

// The rows of one goods and warehouse from the start date on, and the
// running state before them, as the ledger engine walks them from that date.
struct PairWalk {
    bool hasStart = false;
    LedgerState start;
    std::vector<PricedRow> rows;

    // Books a row at a price: a sale's or customer return's cost, any other
    // row's unit price and amount.
    static void book(PricedRow &r, double price)
    {
        if (isSaleKind(r.flag)) {
            r.cbj = price;
        } else {
            r.p = price;
            r.z = storedNumber(r.q * price);
        }
    }
    // Walks the rows as the ledger engine does (ledger.h); the final average.
    double walk(const CostParams &params)
    {
        LedgerState s = hasStart ? start : LedgerState{};
        if (!hasStart && !rows.empty())
            s.average = walkStartAverage(rows.front().flag, rows.front().p, rows.front().cbj);
        for (PricedRow &r : rows) {
            s = ledgerStep(s, r.flag, r.q, r.z, r.p, params);
            r.average = s.average;
        }
        return s.average;
    }
    // The average after row `last` as a * c + b of the price c the first row
    // starts the walk at: each revaluing row's quotient taken as it comes,
    // before rounding. The quantities, and so the rows that revalue, do not
    // depend on the price.
    std::pair<double, double> averageOfStart(size_t last, const CostParams &params) const
    {
        double a = 1;
        double b = 0;
        LedgerState s;
        for (size_t i = 0; i <= last && i < rows.size(); ++i) {
            const PricedRow &r = rows[i];
            const double k0 = s.quantity;
            s = ledgerStep(s, r.flag, r.q, r.z, r.p, params);
            if (!isRevaluingRow(r.flag, r.q))
                continue;
            if (s.quantity != 0) {
                a = a * k0 / s.quantity;
                b = (b * k0 + r.z) / s.quantity;
            } else if (r.flag != QLatin1String("qc") && !(k0 == 0 && r.q == 0)) {
                a = 0;  // back at zero: the row's own price
                b = r.p;
            }
        }
        return {a, b};
    }
};

} // namespace

int syncOutboundCost(const QString &fromDate, const QString &ckSn)
{
    const QString ck = warehouseFilter(ckSn);
    const int xsws = ctx().xsws();
    Transaction t;
    LedgerBook book;
    const CostParams &params = book.params();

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

    // A cost as the lookup gives it: rounded to the price decimals, through
    // its number text.
    auto asCost = [xsws](double v) { return textNumber(numberText(roundToDecimals(v, xsws))); };

    ProgressScope progress(kOutboundCostProgressText, pairs.size());
    qint64 done = 0;
    progress.step(0);
    int repriced = 0;
    QStringList walkedGoods;
    PairWalk pw;
    for (const auto &[gSn, ckCode] : pairs) {
        if (done > 0)
            progress.step(done);
        ++done;
        // The rows from the last date before the start on: the last of that
        // date is where the walk from the start date begins.
        pw = PairWalk();
        {
            QSqlQuery &q = book.exec(
                QStringLiteral("select id,gl_kdrq,gl_flag,gl_djh,gl_sl,gl_zje,gl_dj,gl_cbj,gl_kc,gl_pjjj,gl_kczje from "
                               "jxc_goodslist where g_sn=? and ck_sn=? and gl_kdrq>=coalesce((select max(gl_kdrq) from "
                               "jxc_goodslist where g_sn=? and ck_sn=? and gl_kdrq<?),?) order by gl_kdrq,id"),
                {gSn, ckCode, gSn, ckCode, fromDate, fromDate});
            while (q.next()) {
                const QString date = q.value(1).toString();
                if (date < fromDate) {
                    pw.hasStart = true;
                    pw.start = {q.value(8).toDouble(), q.value(9).toDouble(), q.value(10).toDouble()};
                    continue;
                }
                PricedRow r;
                r.id = q.value(0).toLongLong();
                r.date = date;
                r.flag = q.value(2).toString().trimmed().toLower();
                r.djh = q.value(3).toString();
                r.q = q.value(4).toDouble();
                r.z = q.value(5).toDouble();
                r.p = q.value(6).toDouble();
                r.cbj = q.value(7).toDouble();
                r.storedPrice = isSaleKind(r.flag) ? r.cbj : r.p;
                r.target = kOutboundKinds.contains(QLatin1Char('\'') + r.flag + QLatin1Char('\''));
                pw.rows.push_back(std::move(r));
            }
            q.finish();
        }
        std::vector<PricedRow> &rows = pw.rows;
        for (size_t i = rows.size(); i-- > 0;)
            rows[i].lastOfDate = i + 1 < rows.size() && rows[i + 1].date <= rows[i].date ? rows[i + 1].lastOfDate : i;

        // Where the ledger shows no cost (an average of 0) the lookup takes the
        // stock row's cost, which the walk sets to its final average unless
        // the cost price is fixed, then the goods' average.
        bool fallbackRead = false;
        std::optional<double> storedFallback;  // none: the walk's final average
        auto costAt = [&](size_t i, double finalAverage) {
            const double v = rows[rows[i].lastOfDate].average;
            if (v != 0)
                return asCost(v);
            if (!fallbackRead) {
                fallbackRead = true;
                auto q = book.read(QStringLiteral("select kc_cbj from jxc_kcsp where ck_sn=? and g_sn=? limit 1"),
                                   {ckCode, gSn});
                const bool stockRow = q.next();
                if (stockRow && params.fixedCost && !q.isNull(0))
                    storedFallback = q.number(0);
                q.finish();
                if (!stockRow || (params.fixedCost && !storedFallback))
                    storedFallback = book.value(QStringLiteral("select coalesce(g_pjjj,0) from jxc_goods where g_sn=? "
                                                               "limit 1"),
                                                {gSn})
                                         .toDouble();
            }
            return asCost(storedFallback ? *storedFallback : finalAverage);
        };

        // A walk without an earlier row starts at the price its first row is
        // booked at. When that row is one this tool prices, its cost at its
        // date comes from rows its own price feeds: it is booked at a price
        // the walk then gives back (its booked price when that holds already).
        std::optional<double> startPrice;
        if (!pw.hasStart && !rows.empty() && rows.front().target) {
            auto costWith = [&](double c) {
                PairWalk::book(rows.front(), c);
                return costAt(0, pw.walk(params));
            };
            std::optional<double> nearest;  // the price nearest to holding, when none holds
            double nearestGap = std::numeric_limits<double>::infinity();
            auto tryPrice = [&](double c) {
                if (c < 0)
                    return;
                const double back = costWith(c);
                if (back == c)
                    startPrice = c;
                else if (std::fabs(back - c) < nearestGap) {
                    nearestGap = std::fabs(back - c);
                    nearest = c;
                }
            };
            const double booked = rows.front().storedPrice;
            tryPrice(booked);
            if (!startPrice) {
                // Near the fixed point of the model, one unit of the last
                // place either way for the rounding.
                const auto [a, b] = pw.averageOfStart(rows.front().lastOfDate, params);
                const double x = std::fabs(1 - a) > 1e-12 ? b / (1 - a) : std::nan("");
                if (std::isfinite(x) && x >= 0) {
                    const double centre = asCost(x);
                    const double unit = std::pow(10.0, -xsws);
                    for (const int j : {0, -1, 1, -2, 2, -3, 3}) {
                        tryPrice(asCost(centre + j * unit));
                        if (startPrice)
                            break;
                    }
                }
            }
            // Else the sync's own steps from the booked price (a first day
            // that revalues nothing gives every price back as it is rounded).
            double c = booked;
            for (int step = 0; !startPrice && step < 16; ++step)
                tryPrice(c = costWith(c));
            if (!startPrice)
                startPrice = nearest ? *nearest : costWith(booked);
            PairWalk::book(rows.front(), *startPrice);
        }
        const double finalAverage = pw.walk(params);

        // Each document's rows of the goods are re-priced together: the line
        // tables are updated by document and goods, so when one line of a
        // goods changes, every line of it does, and so must every ledger
        // row of those lines (one whose price already matched may still
        // carry an amount the line loses).
        QHash<QString, std::vector<size_t>> documents;  // target rows by kind and document, in walk order
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].target)
                documents[rows[i].flag + QLatin1Char('/') + rows[i].djh].push_back(i);
        bool pairChanged = false;
        for (size_t i = 0; i < rows.size(); ++i) {
            const PricedRow &r = rows[i];
            if (!r.target)
                continue;
            const std::vector<size_t> &mine = documents.value(r.flag + QLatin1Char('/') + r.djh);
            if (mine.empty() || mine.front() != i)
                continue;  // re-priced with the document's first row
            const double c = i == 0 && startPrice ? *startPrice : costAt(i, finalAverage);

            const bool sale = isSaleKind(r.flag);
            std::vector<qint64> group;
            bool changed = false;
            for (const size_t j : mine) {
                group.push_back(rows[j].id);
                changed = changed || rows[j].storedPrice != c;
            }
            if (!changed)
                continue;
            pairChanged = true;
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
        if (!pairChanged)
            continue;
        // The pair walked again from the start date with its rows as now
        // booked, and its stock cost following: rows before the first one
        // re-priced come out as they stand.
        book.recalc(gSn, ckCode, fromDate);
        book.finish();
        if (!walkedGoods.contains(gSn, Qt::CaseInsensitive))
            walkedGoods << gSn;
    }
    // The goods averages of the goods walked, as the recalculation takes
    // them: left alone when the stock sums to zero.
    for (const QString &gSn : walkedGoods) {
        const double average = book.goodsAverage(gSn, -1);
        const QVariant stored = book.value(QStringLiteral("select g_pjjj from jxc_goods where g_sn=?"), {gSn});
        if (average >= 0 && (stored.isNull() || average != stored.toDouble()))
            book.exec(QStringLiteral("update jxc_goods set g_pjjj=? where g_sn=?"), {average, gSn});
    }
    book.finish();
    progress.step(pairs.size());
    t.commit();
    return repriced;
}

} // namespace jxc::stock
