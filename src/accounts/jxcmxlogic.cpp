#include "accounts/jxcmxlogic.h"
#include "accounts/statbase.h"

#include "core/base/context.h"
#include "core/base/textsafety.h"
#include "core/books/cancel.h"
#include "core/books/ledgertotals.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/keptsums.h"
#include "docframe/docprint.h"
#include "report/reportdataset.h"
#include "ui/datepresets.h"

#include <cmath>
#include <functional>

namespace jxc::accounts {

namespace {

// How each kind the detail lists shows: its kind text, on the in or the
// out side, turned positive when the ledger stores it negative, and whether
// "按成本价统计" shows it at cost. A kind whose side depends on the sign of
// its quantity has its conditional rule first. The commonest kinds stand
// first: each column over the kinds is one CASE.
enum class When { Always, Negative, Positive };
struct Movement {
    const char *flag;
    When when;
    const char *text;
    bool in;
    bool negate;
    bool atCost;
};
constexpr Movement kMovements[] = {
    {"xs", When::Negative, "顾客退货单", true, true, true},
    {"xs", When::Always, "商品销售单", false, false, true},
    {"cj", When::Always, "采购入库单", true, false, false},
    {"qc", When::Always, "期初数", true, false, false},
    {"ct", When::Always, "采购退货单", false, true, false},
    {"xt", When::Always, "顾客退货单", true, true, true},
    {"pd", When::Always, "库存盘点单", true, false, false},
    {"db", When::Positive, "库存调拨入库", true, false, false},
    {"db", When::Always, "库存调拨出库", false, true, false},
    {"bs", When::Always, "商品报损", false, true, false},
    {"by", When::Always, "商品报溢", true, false, false},
    {"sc", When::Always, "生产入库单", true, false, false},
    {"st", When::Always, "次品返工单", false, true, false},
    {"ly", When::Always, "部门领用单", false, false, false},
    {"lt", When::Always, "部门退回单", true, true, false},
    {"jg", When::Always, "加工入库", true, false, false},
    {"bf", When::Always, "产品报废", false, true, false},
    {"pl", When::Always, "配料出库", false, true, false},
};

// What the CASEs over the kinds read of a row: its kind, the figure whose
// sign decides a kind's side, and its quantity and amount. A ledger row's
// own (ledgerRow), or a row of the kept totals (keptRow: one per goods,
// warehouse, kind and sign, its figures summed in millionths).
struct RowTerms {
    QString kind;
    QString sign;
    QString quantity;
    QString amount;
    QString cost;  // the cost amount ('' where the row has none)
    bool ledger;  // the ledger's own row: prices at hand
};

// The row's kind as the CASEs over the kinds compare it: exactly, folded
// once per row (db::foldedText).
RowTerms ledgerRow()
{
    return {db::foldedText(db::conn(), QStringLiteral("l.gl_flag")), QStringLiteral("l.gl_sl"), QStringLiteral("l.gl_sl"),
            QStringLiteral("l.gl_zje"), QStringLiteral("l.gl_zcb"), true};
}

// A kept totals' row as keptFiguresSql's union names it: its kind in
// lower case, the sign of its rows' quantities (1, -1, 0), their summed
// quantities and amounts.
RowTerms keptRow()
{
    return {QStringLiteral("t.gl_flag"), QStringLiteral("t.hz_sign"), QStringLiteral("t.hz_sl"), QStringLiteral("t.hz_zje"),
            QString(), false};
}

// A group of a short period's rows as detailFirstPageSql's footers name it:
// rows of one kind (folded), quantity, amount and cost amount.
RowTerms valuesGroupRow()
{
    return {QStringLiteral("v.jxc_flag"), QStringLiteral("v.jxc_sl"), QStringLiteral("v.jxc_sl"), QStringLiteral("v.jxc_zje"),
            QStringLiteral("v.jxc_zcb"), false};
}

// "case l.gl_flag when <kind> then <its value> ... else <otherwise> end"
// with each rule's value from `valueOf`. A kind whose value is `otherwise`
// throughout keeps its own rule while a kind after it has another value:
// a row stops at its kind's rule, and the commonest kinds, first, are not
// compared with every rarer kind before the else (each comparison folds
// case on SQLite). The kinds after the last other value go to the else.
QString caseOverKinds(const std::function<QString(const Movement &)> &valueOf, const QString &otherwise,
                      const RowTerms &row = ledgerRow())
{
    QString sql = QStringLiteral("case ") + row.kind;
    QString pending;  // rules of `otherwise`, written when a rule of another value follows
    const int n = int(std::size(kMovements));
    for (int i = 0; i < n;) {
        int last = i;
        while (last + 1 < n && qstrcmp(kMovements[last + 1].flag, kMovements[i].flag) == 0)
            ++last;
        QString expr;
        for (int r = last; r >= i; --r) {
            const Movement &m = kMovements[r];
            if (m.when == When::Always)
                expr = valueOf(m);
            else
                expr = QStringLiteral("case when %1%2 then %3 else %4 end")
                           .arg(row.sign, m.when == When::Negative ? QStringLiteral("<0") : QStringLiteral(">0"), valueOf(m),
                                expr);
        }
        const QString rule = QStringLiteral(" when '%1' then %2").arg(QLatin1String(kMovements[i].flag), expr);
        if (expr == otherwise) {
            pending += rule;
        } else {
            sql += pending + rule;
            pending.clear();
        }
        i = last + 1;
    }
    return sql + QStringLiteral(" else %1 end").arg(otherwise);
}

// The rows the detail lists: 1 for a row of a listed kind (an opening or
// a transfer only with a quantity), 0 for the others. One CASE over the
// kind, the commonest first: it costs a few comparisons a row where a list
// of kinds costs a search of that list. The statement keeps the rows where
// it is not 0: a server's planner takes "<>0" to keep most rows, as it
// does (nearly every ledger row is of a listed kind), where "=1" is
// estimated to keep one row in 200 and a month's 16,000 rows were joined
// to their goods by 16,000 index lookups instead of one hash of the goods.
QString listedRowCondition(const RowTerms &row = ledgerRow())
{
    QString sql = QStringLiteral("case ") + row.kind;
    QStringList seen;
    for (const Movement &m : kMovements) {
        const QString flag = QLatin1String(m.flag);
        if (seen.contains(flag))
            continue;
        seen << flag;
        const bool needsQuantity = flag == QLatin1String("qc") || flag == QLatin1String("db");
        sql += QStringLiteral(" when '%1' then %2")
                   .arg(flag, needsQuantity ? QStringLiteral("case when %1<>0 then 1 else 0 end").arg(row.sign)
                                            : QStringLiteral("1"));
    }
    return sql + QStringLiteral(" else 0 end");
}

enum class Figure { Quantity, Price, Amount };

QString movementValue(const Movement &m, Figure f, bool byCost, const RowTerms &row)
{
    const bool cost = byCost && m.atCost;
    const QString minus = m.negate ? QStringLiteral("-") : QString();
    switch (f) {
    case Figure::Quantity:
        return minus + row.quantity;
    case Figure::Price:
        return cost ? QStringLiteral("l.gl_cbj") : QStringLiteral("l.gl_dj");
    case Figure::Amount:
        if (cost)
            return m.negate ? QStringLiteral("abs(%1)").arg(row.cost) : row.cost;
        return minus + row.amount;
    }
    return QString();
}

// One figure of the in or the out side: the row's own figure where the row
// stands on that side, 0 where it stands on the other.
QString sideColumn(bool in, Figure f, bool byCost, const RowTerms &row = ledgerRow())
{
    return caseOverKinds(
        [&](const Movement &m) { return m.in == in ? movementValue(m, f, byCost, row) : QStringLiteral("0"); },
        QStringLiteral("0"), row);
}

// The kind text of a row ("dnote"); the texts are the table's own constants.
QString kindTextColumn()
{
    return caseOverKinds([](const Movement &m) { return QStringLiteral("'%1'").arg(QString::fromUtf8(m.text)); },
                         QStringLiteral("''"));
}

// The goods key over the goods master g: equal to (exact) or containing the
// key, in the form each column was stored in.
QString goodsKeyCondition(const QString &key, bool exact, QVariantList &binds)
{
    const LikeMatch match = exact ? LikeMatch::Exact : LikeMatch::Contains;
    QStringList parts;
    for (const char *c : {"g.g_sn", "g.g_jm"}) {
        parts << likeClause(QString::fromLatin1(c));
        binds << likePattern(key, StoredAs::Plain, match);
    }
    for (const char *c : {"g.g_name", "g.gg_name"}) {
        parts << likeClause(QString::fromLatin1(c));
        binds << likePattern(key, StoredAs::SqlSafeValue, match);
    }
    return QStringLiteral("(") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

// The criteria's warehouse over the column `column`: " and ..." ('' for any).
QString warehouseCondition(const JxcmxCriteria &c, const QString &column, QVariantList &binds)
{
    if (c.warehouse().isEmpty())
        return QString();
    binds << c.warehouse();
    return QStringLiteral(" and %1=?").arg(column);
}

// The criteria's class and goods key over the goods g: " and ..." ('' for any).
QString goodsConditions(const JxcmxCriteria &c, QVariantList &binds)
{
    QString sql;
    if (!c.classSn.isEmpty()) {
        sql += QStringLiteral(" and g.gc_sn=?");
        binds << c.classSn;
    }
    const QString key = c.key.trimmed();
    if (!key.isEmpty())
        sql += QStringLiteral(" and ") + goodsKeyCondition(key, c.exact, binds);
    return sql;
}

// The keys of the detail's order, the last ones unique (see detailRows).
QStringList detailOrderKeys(bool byScan)
{
    return {db::foldedText(db::conn(), byScan ? QStringLiteral("l.ck_name") : QStringLiteral("+l.ck_name")),
            db::foldedText(db::conn(), QStringLiteral("l.g_sn")), QStringLiteral("l.gl_kdrq"), JxcmxLogic::uniqueKey()};
}

// The detail's rows of the criteria: " from ... where ... order by ..."
// (without the order where not `ordered`) with its binds, after the select
// list that names them.
SqlText detailRows(const JxcmxCriteria &c, bool ordered = true)
{
    QVariantList binds;
    const bool byScan = periodReadsByScan(c.from, c.to);
    QString sql = QStringLiteral(
                      " from jxc_goodslist l join jxc_goods g on g.g_sn=l.g_sn join jxc_goodsclass c on c.gc_sn=g.gc_sn "
                      "where %1>=? and %1<=? and %2<>0 and l.g_name is not null%3")
                      .arg(ledgerDateColumn(QStringLiteral("l"), byScan), listedRowCondition(), shortPeriodCondition(byScan));
    binds << periodStartText(c.from) << periodEndText(c.to);
    sql += warehouseCondition(c, QStringLiteral("l.ck_sn"), binds) + goodsConditions(c, binds);
    // Warehouse and goods sort as their columns do, by values folded once
    // per row on a server (db::foldedText).
    // A goods or class code held twice (no index forbids it) repeats a
    // ledger row, once per goods and class row: the ids of all three make
    // the order total.
    // A long period's first page walks the ledger's index of this order
    // where the engine keeps one (db::groupsThroughCoveringIndexes); a
    // short period's rows come from the date index and are sorted: walked
    // from its start, the order's index would read every row of the ledger
    // for them (the warehouse's "+": no index serves the order).
    if (ordered)
        sql += QStringLiteral(" order by ") + detailOrderKeys(byScan).join(QLatin1Char(','));
    return {sql, binds};
}

// The in and out sides' figures the footers sum: rksl, rkje, cksl, ckje.
QString summedColumns(bool byCost)
{
    QString sql;
    for (const bool in : {true, false}) {
        const QString side = in ? QStringLiteral("rk") : QStringLiteral("ck");
        sql += QStringLiteral(",%1 as %2sl,%3 as %2je")
                   .arg(sideColumn(in, Figure::Quantity, byCost), side, sideColumn(in, Figure::Amount, byCost));
    }
    return sql;
}

// The detail's count and the sums of rksl, rkje, cksl, ckje in whole
// millionths, from the ledger's kept totals: each total row stands for
// its rows (one kind and sign of a goods in a warehouse), joined to the
// goods and class rows as the detail joins its rows (a code held twice
// counts them twice), less the rows the detail does not list though the
// totals hold them (dated outside the period or undated, without a goods
// name or code), each taken away by its own figures. The kinds' CASEs are
// the detail's own, over the totals' kind and sign.
SqlText keptFiguresSql(const JxcmxCriteria &c)
{
    QVariantList binds;
    QString kept = QStringLiteral("select h.g_sn,h.gl_flag,h.hz_sign,h.hz_n,h.hz_sl,h.hz_zje from jxc_glhz h where h.hz_n<>0")
        + warehouseCondition(c, QStringLiteral("h.ck_sn"), binds);
    // The rows the totals hold and the detail does not list, each as a row
    // of the totals taking its own figures away (the totals' key values):
    // those dated before or after the period and the undated through the
    // date index, each once; those of the period without a goods code or
    // name by a scan of the rows alone (no index holds the name).
    const QString unlistedRow =
        QStringLiteral("select coalesce(l.g_sn,''),lower(coalesce(l.gl_flag,'')),case when l.gl_sl>0 then 1 when l.gl_sl<0 "
                       "then -1 else 0 end,-1,-%1,-%2 from jxc_goodslist l where ")
            .arg(db::millionths(QStringLiteral("l.gl_sl")), db::millionths(QStringLiteral("l.gl_zje")));
    const QString start = periodStartText(c.from);
    const QString end = periodEndText(c.to);
    QStringList unlisted;
    const QList<std::pair<QString, QVariantList>> arms{
        {QStringLiteral("l.gl_kdrq<?"), {start}},
        {QStringLiteral("l.gl_kdrq>?"), {end}},
        {QStringLiteral("l.gl_kdrq is null"), {}},
        {QStringLiteral("+l.gl_kdrq>=? and +l.gl_kdrq<=? and (l.g_sn is null or l.g_name is null)"), {start, end}}};
    for (const auto &[condition, values] : arms) {
        binds << values;
        unlisted << unlistedRow + condition + warehouseCondition(c, QStringLiteral("l.ck_sn"), binds);
    }
    const RowTerms t = keptRow();
    QString sql = QStringLiteral("select sum(t.hz_n),sum(%1),sum(%2),sum(%3),sum(%4) from (")
                      .arg(sideColumn(true, Figure::Quantity, false, t), sideColumn(true, Figure::Amount, false, t),
                           sideColumn(false, Figure::Quantity, false, t), sideColumn(false, Figure::Amount, false, t))
        + kept + QStringLiteral(" union all ") + unlisted.join(QStringLiteral(" union all "))
        + QStringLiteral(") t join jxc_goods g on g.g_sn=t.g_sn join jxc_goodsclass c on c.gc_sn=g.gc_sn where %1<>0")
              .arg(listedRowCondition(t));
    sql += goodsConditions(c, binds);
    return {sql, binds};
}

} // namespace

std::optional<JxcmxFigures> JxcmxLogic::keptFigures(const JxcmxCriteria &c)
{
    // The totals keep amounts at the price only; a short period reads its
    // few rows faster than the totals less the rest.
    if (c.noWarehouse() || c.byCost || !db::footersFromKeptTotals(db::conn()) || !periodReadsByScan(c.from, c.to)
        || !ledgerTotalsUsable(db::conn()))
        return std::nullopt;
    const SqlText q = keptFiguresSql(c);
    QSqlQuery r;
    try {
        r = db::run(db::conn(), q.sql, q.binds);
    } catch (const DbError &) {
        // A sum past the integers' range: the rows are read instead.
        return std::nullopt;
    }
    if (!r.next())
        return std::nullopt;
    // The sums of millionths as the exact sums of the rows' figures give them.
    JxcmxFigures f;
    f.count = r.value(0).toLongLong();
    double *sums[] = {&f.rksl, &f.rkje, &f.cksl, &f.ckje};
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> v = db::millionthsSumValue(r.value(i + 1));
        if (!v)
            return std::nullopt;
        *sums[i] = *v;
    }
    return f;
}

SqlText JxcmxLogic::detailSql(const JxcmxCriteria &c)
{
    if (c.noWarehouse())
        return {};
    QString sql = QStringLiteral(
        "select l.gl_djh,l.gl_kdrq,l.ghs_name,l.g_sn,l.g_name,c.gc_name,g.dw_name,g.gg_name,g.color_name,")
        + kindTextColumn() + QStringLiteral(" as dnote,l.ck_name,l.id,l.gl_flag,l.gl_sqsl,l.gl_sqje");
    for (const bool in : {true, false}) {
        const QString side = in ? QStringLiteral("rk") : QStringLiteral("ck");
        sql += QStringLiteral(",%1 as %2sl,%3 as %2dj,%4 as %2je")
                   .arg(sideColumn(in, Figure::Quantity, c.byCost), side, sideColumn(in, Figure::Price, c.byCost),
                        sideColumn(in, Figure::Amount, c.byCost));
    }
    const SqlText rows = detailRows(c);
    sql += QStringLiteral(",l.gl_kc,l.gl_pjjj,l.gl_kczje,l.a_name,l.gl_checker,l.gl_chkrq,l.t_ph,l.gl_sl as jxc_sl,"
                          "l.gl_zje as jxc_zje,l.gl_zcb as jxc_zcb")
        + rows.sql;
    return {sql, rows.binds};
}

QStringList JxcmxLogic::sideFiguresArguments()
{
    return {QStringLiteral("gl_flag"), QStringLiteral("jxc_sl"), QStringLiteral("jxc_zje"), QStringLiteral("jxc_zcb")};
}

QStringList JxcmxLogic::sideFiguresSums()
{
    return {QStringLiteral("rksl"), QStringLiteral("rkje"), QStringLiteral("cksl"), QStringLiteral("ckje")};
}

db::TallyRule JxcmxLogic::sideFiguresRule(bool byCost)
{
    // The rules of kMovements as caseOverKinds nests them: of a kind's rules
    // the first that holds (a conditional one on the sign of the quantity,
    // NULL holding none), its kind compared as the column compares (ASCII
    // case folded). A kind the table lacks adds nothing (its CASEs' 0).
    return [byCost](const db::TallyArgs &a, db::ExactSum *sums) {
        const QByteArrayView kind = a.text(0);
        std::optional<double> quantity;
        bool quantityRead = false;
        for (const Movement &m : kMovements) {
            const QByteArrayView flag(m.flag);
            if (kind.size() != flag.size())
                continue;
            bool same = true;
            for (qsizetype i = 0; same && i < flag.size(); ++i) {
                const char c = kind.at(i);
                same = (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) == flag.at(i);
            }
            if (!same)
                continue;
            if (!quantityRead) {
                quantity = a.number(1);
                quantityRead = true;
            }
            if (m.when != When::Always && !(quantity && (m.when == When::Negative ? *quantity < 0 : *quantity > 0)))
                continue;
            const int side = m.in ? 0 : 2;
            if (quantity)
                sums[side].add(m.negate ? -*quantity : *quantity);
            const bool cost = byCost && m.atCost;
            if (const std::optional<double> amount = a.number(cost ? 3 : 2))
                sums[side + 1].add(cost ? (m.negate ? std::abs(*amount) : *amount) : (m.negate ? -*amount : *amount));
            return;
        }
    };
}

SqlText JxcmxLogic::detailKeysSql(const JxcmxCriteria &c)
{
    if (c.noWarehouse())
        return {};
    const SqlText rows = detailRows(c);
    return {QStringLiteral("select l.id,g.id as gid,c.id as cid") + summedColumns(c.byCost) + rows.sql, rows.binds};
}

namespace {

// The rows a short period's keys are cut from: "with jxc_m as materialized
// (...), jxc_gg as materialized (...)" with its binds. jxc_m: the period's
// ledger rows the detail lists, read once (kept) with what the order and
// the footers take of them (id; the kind folded once, jxc_flag; the row's
// own figures, jxc_sl, jxc_zje, jxc_zcb; the order's keys, jxc_ck,
// jxc_gsn, jxc_date). jxc_gg: the goods and class rows of each goods code
// those rows name (jxc_code, as jxc_gsn folds it; gid, cid), a code held
// twice with each of its rows, found for the codes met, each once: the
// rows are joined to those few by that text, where a join to every goods
// row compares the column's values without regard to case, folding both
// sides of each comparison, and reads every goods row whole to its class.
SqlText periodKeysWith(const JxcmxCriteria &c)
{
    QVariantList binds;
    const bool byScan = periodReadsByScan(c.from, c.to);
    const QStringList keys = detailOrderKeys(byScan);
    QString sql = QStringLiteral(
                      "with jxc_m as materialized (select l.id,%1 as jxc_flag,l.gl_sl as jxc_sl,l.gl_zje as jxc_zje,"
                      "l.gl_zcb as jxc_zcb,%2 as jxc_ck,%3 as jxc_gsn,%4 as jxc_date from jxc_goodslist l where %5>=? and "
                      "%5<=? and %6<>0 and l.g_name is not null%7")
                      .arg(db::foldedText(db::conn(), QStringLiteral("l.gl_flag")), keys.at(0), keys.at(1), keys.at(2),
                           ledgerDateColumn(QStringLiteral("l"), byScan), listedRowCondition(), shortPeriodCondition(byScan));
    binds << periodStartText(c.from) << periodEndText(c.to);
    sql += warehouseCondition(c, QStringLiteral("l.ck_sn"), binds);
    sql += QStringLiteral("), jxc_gg as materialized (select x.jxc_code,g.id as gid,c.id as cid from (select distinct jxc_gsn "
                          "as jxc_code from jxc_m) x join jxc_goods g on %1=x.jxc_code join jxc_goodsclass c on "
                          "c.gc_sn=g.gc_sn")
               .arg(db::foldedText(db::conn(), QStringLiteral("g.g_sn")));
    sql += goodsConditions(c, binds) + QStringLiteral(")");
    return {sql, binds};
}

} // namespace

SqlText JxcmxLogic::detailSortKeysSql(const JxcmxCriteria &c)
{
    if (c.noWarehouse())
        return {};
    const SqlText with = periodKeysWith(c);
    return {with.sql
                + QStringLiteral(" select m.id,gg.gid,gg.cid,m.jxc_ck,m.jxc_gsn,m.jxc_date from jxc_m m join jxc_gg gg on "
                                 "gg.jxc_code=m.jxc_gsn"),
            with.binds};
}

SqlText JxcmxLogic::detailFirstPageSql(const JxcmxCriteria &c)
{
    if (c.noWarehouse())
        return {};
    const SqlText with = periodKeysWith(c);
    // The page: each row stands for one row of the detail or more (one per
    // goods row of its code), so the page's rows come from as many of the
    // first rows in the order's first keys, those whose code has a goods
    // row, a sort the page's limit bounds over the rows alone; then joined
    // to their goods rows and put in the whole order.
    const QString page = QStringLiteral(
        "select p.id,null,null,null,null,null from (select m.id,m.jxc_ck,m.jxc_gsn,m.jxc_date,gg.gid,gg.cid from (select "
        "id,jxc_ck,jxc_gsn,jxc_date from jxc_m where jxc_gsn in (select jxc_code from jxc_gg) order by "
        "jxc_ck,jxc_gsn,jxc_date,id limit ?) m join jxc_gg gg on gg.jxc_code=m.jxc_gsn order by %1) p")
                             .arg(detailSortKeysOrder());
    // The footers: the rows grouped by goods code, kind and figures, each
    // group counted once per goods row of its code, then by kind and
    // figures alone; the kinds' CASEs once a group and each figure made
    // exact once a group, counted by the group's rows (jxc_total(x, n)):
    // the sums exact as the rows' own. Quantities and amounts repeat from
    // row to row: most of a month's rows fall in a few groups.
    const RowTerms v = valuesGroupRow();
    QStringList sums;
    for (const bool in : {true, false})
        for (const Figure f : {Figure::Quantity, Figure::Amount})
            sums << QStringLiteral("jxc_total(%1,v.jxc_n)").arg(sideColumn(in, f, c.byCost, v));
    const QString grouped = c.byCost ? QStringLiteral("jxc_flag,jxc_sl,jxc_zje,jxc_zcb") : QStringLiteral("jxc_flag,jxc_sl,jxc_zje");
    QStringList outer;
    for (const QString &f : grouped.split(QLatin1Char(',')))
        outer << QStringLiteral("w.") + f;
    const QString figures =
        QStringLiteral("select null,coalesce(sum(v.jxc_n),0),%1 from (select %2,sum(w.jxc_n*k.jxc_k) as jxc_n from "
                       "(select jxc_gsn,%3,count(*) as jxc_n from jxc_m group by jxc_gsn,%3) w join (select jxc_code,count(*) "
                       "as jxc_k from jxc_gg group by jxc_code) k on k.jxc_code=w.jxc_gsn group by %2) v")
            .arg(sums.join(QLatin1Char(',')), outer.join(QLatin1Char(',')), grouped);
    return {with.sql + QLatin1Char(' ') + page + QStringLiteral(" union all ") + figures, with.binds};
}

QString JxcmxLogic::detailSortKeysOrder()
{
    return QStringLiteral("jxc_ck,jxc_gsn,jxc_date,id,gid,cid");
}

QString JxcmxLogic::uniqueKey()
{
    return QStringLiteral("l.id,g.id,c.id");
}

QString JxcmxLogic::goodsName(const QString &gSn)
{
    return db::getSqlValue(QStringLiteral("select g_name from jxc_goods where g_sn=? order by id limit 1"), {gSn});
}

bool JxcmxLogic::cancelDocument(const QString &number)
{
    LoginContext &x = ctx();
    x.gUnChkResult.clear();
    cancelAuditByNumber(number);
    return x.gUnChkResult == QLatin1String("ok");
}

report::Report JxcmxLogic::listReport(const JxcmxCriteria &c)
{
    const SqlText q = detailSql(c);
    const report::ReportDataset rows = q.isEmpty() ? report::ReportDataset() : report::ReportDataset::fromSql(q.sql, q.binds);
    return docframe::listReport(QStringLiteral("jxcmxb"), QStringLiteral("jxcmxb"), rows,
                                {{QStringLiteral("date1"), periodStartText(c.from)}, {QStringLiteral("date2"), periodStartText(c.to)}});
}

} // namespace jxc::accounts
