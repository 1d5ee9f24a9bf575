#include "accounts/jxcmxlogic.h"
#include "accounts/statbase.h"

#include "core/base/context.h"
#include "core/base/textsafety.h"
#include "core/books/cancel.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "docframe/docprint.h"
#include "report/reportdataset.h"
#include "ui/datepresets.h"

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

// The row's kind as the CASEs over the kinds compare it: exactly, folded
// once per row (db::foldedText).
QString kindOperand() { return db::foldedText(db::conn(), QStringLiteral("l.gl_flag")); }

// "case l.gl_flag when <kind> then <its value> ... else <otherwise> end"
// with each rule's value from `valueOf`. A kind whose value is `otherwise`
// throughout keeps its own rule while a kind after it has another value:
// a row stops at its kind's rule, and the commonest kinds, first, are not
// compared with every rarer kind before the else (each comparison folds
// case on SQLite). The kinds after the last other value go to the else.
QString caseOverKinds(const std::function<QString(const Movement &)> &valueOf, const QString &otherwise)
{
    QString sql = QStringLiteral("case ") + kindOperand();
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
                expr = QStringLiteral("case when l.gl_sl%1 then %2 else %3 end")
                           .arg(m.when == When::Negative ? QStringLiteral("<0") : QStringLiteral(">0"), valueOf(m), expr);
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
QString listedRowCondition()
{
    QString sql = QStringLiteral("case ") + kindOperand();
    QStringList seen;
    for (const Movement &m : kMovements) {
        const QString flag = QLatin1String(m.flag);
        if (seen.contains(flag))
            continue;
        seen << flag;
        const bool needsQuantity = flag == QLatin1String("qc") || flag == QLatin1String("db");
        sql += QStringLiteral(" when '%1' then %2")
                   .arg(flag, needsQuantity ? QStringLiteral("case when l.gl_sl<>0 then 1 else 0 end") : QStringLiteral("1"));
    }
    return sql + QStringLiteral(" else 0 end");
}

enum class Figure { Quantity, Price, Amount };

QString movementValue(const Movement &m, Figure f, bool byCost)
{
    const bool cost = byCost && m.atCost;
    switch (f) {
    case Figure::Quantity:
        return m.negate ? QStringLiteral("-l.gl_sl") : QStringLiteral("l.gl_sl");
    case Figure::Price:
        return cost ? QStringLiteral("l.gl_cbj") : QStringLiteral("l.gl_dj");
    case Figure::Amount:
        if (cost)
            return m.negate ? QStringLiteral("abs(l.gl_zcb)") : QStringLiteral("l.gl_zcb");
        return m.negate ? QStringLiteral("-l.gl_zje") : QStringLiteral("l.gl_zje");
    }
    return QString();
}

// One figure of the in or the out side: the row's own figure where the row
// stands on that side, 0 where it stands on the other.
QString sideColumn(bool in, Figure f, bool byCost)
{
    return caseOverKinds(
        [&](const Movement &m) { return m.in == in ? movementValue(m, f, byCost) : QStringLiteral("0"); },
        QStringLiteral("0"));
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

// The detail's rows of the criteria: " from ... where ... order by ..."
// with its binds, after the select list that names them.
SqlText detailRows(const JxcmxCriteria &c)
{
    QVariantList binds;
    const bool byScan = periodReadsByScan(c.from, c.to);
    QString sql = QStringLiteral(
                      " from jxc_goodslist l join jxc_goods g on g.g_sn=l.g_sn join jxc_goodsclass c on c.gc_sn=g.gc_sn "
                      "where %1>=? and %1<=? and %2<>0 and l.g_name is not null%3")
                      .arg(ledgerDateColumn(QStringLiteral("l"), byScan), listedRowCondition(), shortPeriodCondition(byScan));
    binds << periodStartText(c.from) << periodEndText(c.to);
    if (!c.warehouse().isEmpty()) {
        sql += QStringLiteral(" and l.ck_sn=?");
        binds << c.warehouse();
    }
    if (!c.classSn.isEmpty()) {
        sql += QStringLiteral(" and g.gc_sn=?");
        binds << c.classSn;
    }
    const QString key = c.key.trimmed();
    if (!key.isEmpty())
        sql += QStringLiteral(" and ") + goodsKeyCondition(key, c.exact, binds);
    // Warehouse and goods sort as their columns do, by values folded once
    // per row on a server (db::foldedText).
    // A goods or class code held twice (no index forbids it) repeats a
    // ledger row, once per goods and class row: the ids of all three make
    // the order total.
    sql += QStringLiteral(" order by %1,%2,l.gl_kdrq,%3")
               .arg(db::foldedText(db::conn(), QStringLiteral("l.ck_name")), db::foldedText(db::conn(), QStringLiteral("l.g_sn")),
                    JxcmxLogic::uniqueKey());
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

} // namespace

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
    sql += QStringLiteral(",l.gl_kc,l.gl_pjjj,l.gl_kczje,l.a_name,l.gl_checker,l.gl_chkrq,l.t_ph") + rows.sql;
    return {sql, rows.binds};
}

SqlText JxcmxLogic::detailKeysSql(const JxcmxCriteria &c)
{
    if (c.noWarehouse())
        return {};
    const SqlText rows = detailRows(c);
    return {QStringLiteral("select l.id,g.id as gid,c.id as cid") + summedColumns(c.byCost) + rows.sql, rows.binds};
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
