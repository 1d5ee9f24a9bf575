#include "accounts/jxchzlogic.h"
#include "accounts/statbase.h"

#include "core/db/columntypes.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/books/ledger.h"
#include "core/books/ledgertotals.h"
#include "core/db/keptsums.h"
#include "core/db/progress.h"
#include "core/db/statementwatch.h"
#include "core/db/transaction.h"
#include "core/db/worktable.h"
#include "core/base/textsafety.h"
#include "docframe/docprint.h"
#include "report/reportdataset.h"
#include "ui/datepresets.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace jxc::accounts {

namespace {

// Every kind a stage reads: the in and out kinds, counts and openings.
const QString kKinds = QStringLiteral(
    "'cj','xt','lt','sc','jg','ws','by','db','cf','kb','xs','pd','qc','ct','ly','st','pl','wp','bs','wt','dh','bf'");
// The placeholder goods: its purchase rows carry in amounts, its sales rows
// out amounts (the payment differences of the documents).
const QString kPseudo = QStringLiteral("l.g_sn='00000000'");

// How the movements stage counts a ledger row of ordinary goods, by its kind.
enum class Side {
    Count,           // counts and openings: in, with the quantity and amount as stored
    In,              // in
    CustomerReturn,  // in, at cost when asked
    Out,             // out
    BySign,          // transfers and the like: in when positive, out when negative
    Sale,            // sales: out at cost when asked when positive, in as a customer return when negative
};
struct KindSide {
    const char *flag;
    Side side;
};
// The commonest kinds stand first: each figure is one CASE over the kind.
constexpr KindSide kKindSides[] = {
    {"xs", Side::Sale},  {"cj", Side::In},           {"qc", Side::Count}, {"pd", Side::Count}, {"ct", Side::Out},
    {"xt", Side::CustomerReturn}, {"db", Side::BySign}, {"lt", Side::In}, {"sc", Side::In}, {"jg", Side::In},
    {"ws", Side::In},    {"by", Side::In},           {"cf", Side::BySign}, {"kb", Side::BySign}, {"ly", Side::Out},
    {"st", Side::Out},   {"pl", Side::Out},          {"wp", Side::Out},   {"bs", Side::Out},   {"wt", Side::Out},
    {"dh", Side::Out},   {"bf", Side::Out},
};

enum class Figure { InQuantity, InAmount, OutQuantity, OutAmount, Counted };

// What a figure reads of its row: a ledger row, or a row of kept totals
// (or of rows taken away from them) whose sums stand for the rows of its key.
struct FigureColumns {
    QString kind;         // the row's kind as compared (lower case)
    QString pseudo;       // true for the placeholder goods
    QString noGoods;      // " when <no goods code> then 0" where a row may have none
    QString quantity;     // the quantity as stored
    QString amount;       // the amount as stored
    QString absQuantity;  // |quantity|
    QString absAmount;    // |amount|
    QString absCost;      // |cost|
    QString rows;         // how many rows it stands for
    QString positive;     // the quantity is above 0
    QString negative;     // the quantity is below 0
    QString nonZero;      // the quantity is not 0 (and not NULL)
};

// A ledger row `l`, its kind compared as `kind` (db::foldedText).
FigureColumns ledgerColumns(const QString &kind)
{
    return {kind,
            kPseudo,
            QStringLiteral(" when l.g_sn is null then 0"),
            QStringLiteral("l.gl_sl"),
            QStringLiteral("l.gl_zje"),
            QStringLiteral("abs(l.gl_sl)"),
            QStringLiteral("abs(l.gl_zje)"),
            QStringLiteral("abs(l.gl_zcb)"),
            QStringLiteral("1"),
            QStringLiteral("l.gl_sl>0"),
            QStringLiteral("l.gl_sl<0"),
            QStringLiteral("l.gl_sl>0 or l.gl_sl<0")};
}

// A row `t` of kept totals or of rows taken away from them (g_sn, gl_flag
// in lower case, hz_sign, hz_n, hz_sl, hz_zje, hz_azje, hz_azcb, all but the
// sign in millionths or rows): the sum of a figure over the rows of a key
// is a sum the totals hold, since the sign of the quantity is part of the
// key. The placeholder's code is digits only, which no case folds: its test
// compares the code as plain text, which a server does without folding both
// sides as its case-blind column does (five tests a total row: 90 ms of the
// server's 450 over 125,000 totals).
FigureColumns totalsColumns()
{
    return {QStringLiteral("t.gl_flag"),
            QStringLiteral("cast(t.g_sn as text)='00000000'"),
            QString(),
            QStringLiteral("t.hz_sl"),
            QStringLiteral("t.hz_zje"),
            QStringLiteral("t.hz_sign*t.hz_sl"),
            QStringLiteral("t.hz_azje"),
            QStringLiteral("t.hz_azcb"),
            QStringLiteral("t.hz_n"),
            QStringLiteral("t.hz_sign=1"),
            QStringLiteral("t.hz_sign=-1"),
            QStringLiteral("t.hz_sign<>0")};
}

// The figure of a row of ordinary goods of side `s`; amounts of sales and
// customer returns at cost when `byCost`.
QString sideFigure(Side s, Figure f, bool byCost, const FigureColumns &r)
{
    const QString amountAtCost = byCost ? r.absCost : r.absAmount;
    auto when = [](const QString &test, const QString &value) {
        return QStringLiteral("case when %1 then %2 else 0 end").arg(test, value);
    };
    switch (s) {
    case Side::Count:
        switch (f) {
        case Figure::InQuantity: return r.quantity;
        case Figure::InAmount: return r.amount;
        case Figure::Counted: return r.rows;
        default: return QStringLiteral("0");
        }
    case Side::In:
    case Side::CustomerReturn:
        switch (f) {
        case Figure::InQuantity: return r.absQuantity;
        case Figure::InAmount: return s == Side::CustomerReturn ? amountAtCost : r.absAmount;
        case Figure::Counted: return r.rows;
        default: return QStringLiteral("0");
        }
    case Side::Out:
        switch (f) {
        case Figure::OutQuantity: return r.absQuantity;
        case Figure::OutAmount: return r.absAmount;
        case Figure::Counted: return r.rows;
        default: return QStringLiteral("0");
        }
    case Side::BySign:
    case Side::Sale: {
        // A sale is in when negative (a customer return), a transfer when positive.
        const bool sale = s == Side::Sale;
        const QString &inTest = sale ? r.negative : r.positive;
        const QString &outTest = sale ? r.positive : r.negative;
        const QString amount = sale ? amountAtCost : r.absAmount;
        switch (f) {
        case Figure::InQuantity: return when(inTest, r.absQuantity);
        case Figure::InAmount: return when(inTest, amount);
        case Figure::OutQuantity: return when(outTest, r.absQuantity);
        case Figure::OutAmount: return when(outTest, amount);
        case Figure::Counted: return when(r.nonZero, r.rows);
        }
        break;
    }
    }
    return QStringLiteral("0");
}

// One figure of a row: the placeholder goods' own rule, else one CASE over
// the kind (kinds whose figure is 0 left to the else). A row without goods
// code counts for no goods.
QString movementFigure(Figure f, bool byCost, const FigureColumns &r)
{
    QString pseudo;
    switch (f) {
    case Figure::InAmount: pseudo = QStringLiteral("case when %1='cj' then %2 else 0 end").arg(r.kind, r.amount); break;
    case Figure::OutAmount: pseudo = QStringLiteral("case when %1='xs' then %2 else 0 end").arg(r.kind, r.amount); break;
    case Figure::Counted: pseudo = QStringLiteral("case when %1 in ('cj','xs') then %2 else 0 end").arg(r.kind, r.rows); break;
    default: pseudo = QStringLiteral("0"); break;
    }
    QString kinds = QStringLiteral("case ") + r.kind;
    for (const KindSide &k : kKindSides) {
        const QString v = sideFigure(k.side, f, byCost, r);
        if (v != QLatin1String("0"))
            kinds += QStringLiteral(" when '%1' then %2").arg(QLatin1String(k.flag), v);
    }
    kinds += QStringLiteral(" else 0 end");
    return QStringLiteral("case when %1 then %2%3 else %4 end")
        .arg(r.pseudo, pseudo, f == Figure::Counted ? r.noGoods : QString(), kinds);
}

// "(a.g_sn like ? or a.g_jm like ? or a.g_name like ? or a.gg_name like ?)"
QString keyCondition(const QString &alias, const QString &key, QVariantList &binds)
{
    QStringList parts;
    for (const char *c : {"g_sn", "g_jm"}) {
        parts << likeClause(alias + QLatin1Char('.') + QString::fromLatin1(c));
        binds << likePattern(key, StoredAs::Plain);
    }
    for (const char *c : {"g_name", "gg_name"}) {
        parts << likeClause(alias + QLatin1Char('.') + QString::fromLatin1(c));
        binds << likePattern(key, StoredAs::SqlSafeValue);
    }
    return QStringLiteral("(") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

// Up to this many ledger rows per goods (on average) one pass over the
// (g_sn, ck_sn, gl_kdrq, id) index finds the balances' rows sooner than
// walking the warehouses of every goods by seeks (about four per goods).
constexpr qint64 kPassRowsPerGoods = 64;

QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The goods code of the work tables compares without regard to case as the
// goods' own code does; the figures are doubles on both engines.
QString codeColumnType(const QSqlDatabase &database)
{
    return db::declaredColumnType(database, QStringLiteral("TEXT COLLATE NOCASE"));
}

QString workTable(const QSqlDatabase &database)
{
    return QStringLiteral(
               "create temp table if not exists jxchz_work (g_sn %1, hz_kc double precision default 0, "
               "hz_kczje double precision default 0, hz_rksl double precision default 0, "
               "hz_rkzje double precision default 0, hz_cksl double precision default 0, "
               "hz_ckzje double precision default 0, hz_glkc double precision default 0, "
               "hz_glkczje double precision default 0)")
        .arg(codeColumnType(database));
}
// The work rows summed per goods, in the order of g_sn: the grid reads its
// pages and its footers from these rows without grouping and sorting the
// work rows again for each.
QString sumTable(const QSqlDatabase &database)
{
    return QStringLiteral(
               "create temp table if not exists jxchz_sum (%2, g_sn %1, gl_kc double precision, "
               "gl_kczje double precision, rksl double precision, rkzje double precision, cksl double precision, "
               "ckzje double precision, glkc double precision, glkczje double precision)")
        .arg(codeColumnType(database),
             // The rows' order of insertion (the grid reads them by it).
             db::workTableIdColumn(database));
}

// Each figure of a work row (a stage's) beside its column among the sums.
constexpr std::pair<const char *, const char *> kFigureColumns[] = {
    {"hz_kc", "gl_kc"},     {"hz_kczje", "gl_kczje"}, {"hz_rksl", "rksl"}, {"hz_rkzje", "rkzje"},
    {"hz_cksl", "cksl"},    {"hz_ckzje", "ckzje"},    {"hz_glkc", "glkc"}, {"hz_glkczje", "glkczje"}};

// The sums per goods kept in the order of g_sn as they are written, where
// the engine keeps a table so (db::keyOrderedWorkTable; else empty): each
// stage then writes its figures straight into its goods' sums.
QString keyedSumTable(const QSqlDatabase &database)
{
    QStringList figures;
    for (const auto &[work, sum] : kFigureColumns)
        figures << QStringLiteral("%1 double precision default 0").arg(QLatin1String(sum));
    return db::keyOrderedWorkTable(database, QStringLiteral("jxchz_keyed"), QStringLiteral("g_sn ") + codeColumnType(database),
                                   figures.join(QLatin1Char(',')));
}

} // namespace

JxchzLogic::JxchzLogic(QSqlDatabase database) : m_db(database) {}
JxchzLogic::JxchzLogic() : m_db(db::conn()) {}

QList<JxchzStage> JxchzLogic::stageStatements(const JxchzCriteria &c) const
{
    QList<JxchzStage> out;
    const QString key = c.key.trimmed();
    const QString ck = c.warehouse();
    const QString start = periodStartText(c.from);
    const QString end = periodEndText(c.to);
    // A period over most of the ledger reads it by scans, a shorter one
    // through the date index.
    const bool wide = periodReadsByScan(c.from, c.to);
    // The last stages: the work rows summed per goods in the order of g_sn.
    // Every stage writes at most one work row a goods (the movements
    // grouped per goods, each balance stage the exact sum of the goods'
    // warehouses, jxc_sum) and each figure comes from one stage, the other
    // rows holding 0 for it: the plain sum adds zeros to one value, which
    // is exact in any order, and spares a server the exact sum's decimal
    // arithmetic on every work row. The sums are sorted by the code folded
    // once per goods (db::foldedText: the column's own order), where a
    // server's sort by the case-blind column folds both codes of every
    // comparison.
    //
    // Where the engine keeps the sums in the order of g_sn (keyedSumTable),
    // there are no work rows and no last stage: each stage writes its own
    // figures into its goods' sums, rounded as the last stage rounds them.
    // A goods' first stage inserts its sums (the figures of other stages
    // 0), a later stage sets its own figures in them. Each figure comes from
    // one stage, one value a goods, so the sum the last stage would take
    // is that value; and 0 in place of a NULL once a second stage lists the
    // goods (the sum of NULL and that stage's 0). The code's spelling is
    // the first stage's, as the grouping keeps it.
    const bool keyed = !keyedSumTable(m_db).isEmpty();
    // The table of the goods listed by now.
    const QString listed = keyed ? QStringLiteral("temp.jxchz_keyed") : QStringLiteral("temp.jxchz_work");
    // A stage's rows, one a goods: the code, then the work figures `columns`.
    auto stageWrite = [keyed](const QString &columns, const QString &select) {
        if (!keyed)
            return QStringLiteral("insert into temp.jxchz_work (g_sn,%1) ").arg(columns) + select;
        const QStringList own = columns.split(QLatin1Char(','));
        QStringList targets, values, sets;
        for (const auto &[work, sum] : kFigureColumns) {
            const QString w = QLatin1String(work);
            const QString t = QLatin1String(sum);
            if (own.contains(w)) {
                targets << t;
                values << QStringLiteral("round(jxchz_stage.%1,6)").arg(w);
                sets << QStringLiteral("%1=coalesce(excluded.%1,0)").arg(t);
            } else {
                sets << QStringLiteral("%1=coalesce(%1,0)").arg(t);
            }
        }
        // "where true": the select's end is not read as a join's "on".
        return QStringLiteral("with jxchz_stage(g_sn,%1) as (").arg(columns) + select
            + QStringLiteral(") insert into temp.jxchz_keyed (g_sn,%1) select jxchz_stage.g_sn,%2 from jxchz_stage where true "
                             "on conflict (g_sn) do update set %3")
                  .arg(targets.join(QLatin1Char(',')), values.join(QLatin1Char(',')), sets.join(QLatin1Char(',')));
    };
    const QList<JxchzStage> sumStages = keyed ? QList<JxchzStage>() : QList<JxchzStage>{
        SqlText{QStringLiteral("delete from temp.jxchz_sum"), {}},
        SqlText{QStringLiteral("insert into temp.jxchz_sum (g_sn,gl_kc,gl_kczje,rksl,rkzje,cksl,ckzje,glkc,glkczje) select g_sn,"
                        "round(sum(hz_kc),6),round(sum(hz_kczje),6),round(sum(hz_rksl),6),round(sum(hz_rkzje),6),"
                        "round(sum(hz_cksl),6),round(sum(hz_ckzje),6),round(sum(hz_glkc),6),round(sum(hz_glkczje),6) "
                        "from temp.jxchz_work group by g_sn order by ")
             + db::foldedText(m_db, QStringLiteral("g_sn")),
         {}}};

    out << SqlText{QStringLiteral("delete from ") + listed, {}};

    // Movements of a period over most of the ledger: the ledger's kept
    // totals less the rows outside the period (read through the date
    // index), in millionths, so that each figure is the exact sum the
    // rows give. Only where the totals stand for the ledger (books::
    // ledgerTotalsUsable); else one pass over the period's rows, below.
    const bool totals = ledgerTotalsUsable(m_db);
    // Where the engine reads a select's ranges side by side (a server, db::
    // keyRangeBounds) and the sums are work rows written by a select of
    // their own (not keyed), the ranges of the goods codes (from, before;
    // NULL: open) that a stage over every goods reads apart, each range's
    // goods summed in it; else none. Read once, when first asked.
    std::optional<QList<QVariantList>> rangesRead;
    auto goodsRanges = [&]() -> QList<QVariantList> {
        if (!rangesRead) {
            rangesRead.emplace();
            const QVariantList bounds = keyed ? QVariantList()
                                              : db::keyRangeBounds(m_db, QStringLiteral("jxc_goods"), QStringLiteral("g_sn"),
                                                                   db::ParallelRangesScope::kRanges);
            for (qsizetype i = 0; !bounds.isEmpty() && i <= bounds.size(); ++i)
                rangesRead->append(QVariantList{i > 0 ? bounds.at(i - 1) : QVariant(), i < bounds.size() ? bounds.at(i) : QVariant()});
        }
        return *rangesRead;
    };
    if (wide && totals) {
        const QString kind = db::foldedText(m_db, QStringLiteral("l.gl_flag"));
        // The select of the goods codes in `range` (from, before; NULL:
        // open; none: every code).
        auto movements = [&](const QVariantList &range, QVariantList &binds) {
            auto within = [&](const QString &code) {
                QString condition;
                if (range.size() == 2 && !range.at(0).isNull()) {
                    condition += QStringLiteral(" and %1>=?").arg(code);
                    binds << range.at(0);
                }
                if (range.size() == 2 && !range.at(1).isNull()) {
                    condition += QStringLiteral(" and %1<?").arg(code);
                    binds << range.at(1);
                }
                return condition;
            };
            // Every total row is read: a kind the stage does not count gives 0
            // to every figure and to the count (the CASE's else), so its goods
            // is not listed for it and its whole-number sums stay as they are;
            // no list of kinds to look each row's kind up in.
            QString kept = QStringLiteral(
                "select h.g_sn,h.gl_flag,h.hz_sign,h.hz_n,h.hz_sl,h.hz_zje,h.hz_azje,h.hz_azcb from jxc_glhz h where h.g_sn<>''");
            kept += within(QStringLiteral("h.g_sn"));
            if (!ck.isEmpty()) {
                kept += QStringLiteral(" and h.ck_sn=?");
                binds << ck;
            }
            if (!key.isEmpty()) {
                kept += QStringLiteral(" and h.g_sn in (select g.g_sn from jxc_goods g where ")
                    + keyCondition(QStringLiteral("g"), key, binds) + QStringLiteral(")");
            }
            const QString sl = db::millionths(QStringLiteral("l.gl_sl"));
            const QString zje = db::millionths(QStringLiteral("l.gl_zje"));
            const QString zcb = db::millionths(QStringLiteral("l.gl_zcb"));
            QString outside = QStringLiteral(
                                  "select l.g_sn,lower(%1),case when l.gl_sl>0 then 1 when l.gl_sl<0 then -1 else 0 end,-1,"
                                  "-%2,-%3,-abs(%3),-abs(%4) from jxc_goodslist l where (l.gl_kdrq<? or l.gl_kdrq>? or "
                                  "l.gl_kdrq is null) and %1 in (%5) and l.g_sn<>''")
                                  .arg(kind, sl, zje, zcb, kKinds);
            binds << start << end;
            outside += within(QStringLiteral("l.g_sn"));
            if (!ck.isEmpty()) {
                outside += QStringLiteral(" and l.ck_sn=?");
                binds << ck;
            }
            if (!key.isEmpty()) {
                outside += QStringLiteral(" and l.g_sn in (select g.g_sn from jxc_goods g where ")
                    + keyCondition(QStringLiteral("g"), key, binds) + QStringLiteral(")");
            }
            const FigureColumns t = totalsColumns();
            return QStringLiteral("select g_sn,%1,%2,%3,%4 "
                                  "from (select t.g_sn,%5 as rksl,%6 as rkzje,%7 as cksl,%8 as ckzje,%9 as counted from (")
                       .arg(db::fromMillionths(QStringLiteral("sum(rksl)")), db::fromMillionths(QStringLiteral("sum(rkzje)")),
                            db::fromMillionths(QStringLiteral("sum(cksl)")), db::fromMillionths(QStringLiteral("sum(ckzje)")),
                            movementFigure(Figure::InQuantity, c.byCost, t), movementFigure(Figure::InAmount, c.byCost, t),
                            movementFigure(Figure::OutQuantity, c.byCost, t), movementFigure(Figure::OutAmount, c.byCost, t),
                            movementFigure(Figure::Counted, c.byCost, t))
                + kept + QStringLiteral(" union all ") + outside + QStringLiteral(") t) m group by g_sn having sum(counted)>0");
        };
        const QString columns = QStringLiteral("hz_rksl,hz_rkzje,hz_cksl,hz_ckzje");
        // Every goods: on an engine that reads ranges side by side, the
        // totals grouped in ranges of the goods codes (a goods and every
        // spelling of its code lie in one range), as the closing stage
        // reads the ledger (closingStage).
        const QList<QVariantList> ranges = ck.isEmpty() && key.isEmpty() ? goodsRanges() : QList<QVariantList>();
        if (!ranges.isEmpty()) {
            QStringList selects;
            QVariantList binds;
            for (const QVariantList &range : ranges)
                selects << movements(range, binds);
            const QString head = stageWrite(columns, QString());
            out << JxchzStage(SqlText{head + selects.join(QStringLiteral(" union all ")), binds}, head.size());
        } else {
            QVariantList binds;
            const QString sql = movements({}, binds);
            out << SqlText{stageWrite(columns, sql), binds};
        }
    } else
    // Movements of the period, one pass: each row adds to the in or out
    // figures of its goods. Amounts of sales and customer returns at cost
    // when asked.
    {
        const QString kind = db::foldedText(m_db, QStringLiteral("l.gl_flag"));
        const FigureColumns row = ledgerColumns(kind);
        QString sql = QStringLiteral(
            "select g_sn,jxc_sum(rksl),jxc_sum(rkzje),"
            "jxc_sum(cksl),jxc_sum(ckzje) from (select l.g_sn,%1 as rksl,%2 as rkzje,%3 as cksl,%4 as ckzje,%5 as counted "
            "from jxc_goodslist l where %7>=? and %7<=? and %8 in (%6)")
                          .arg(movementFigure(Figure::InQuantity, c.byCost, row), movementFigure(Figure::InAmount, c.byCost, row),
                               movementFigure(Figure::OutQuantity, c.byCost, row), movementFigure(Figure::OutAmount, c.byCost, row),
                               movementFigure(Figure::Counted, c.byCost, row), kKinds,
                               wide ? QStringLiteral("+l.gl_kdrq") : QStringLiteral("l.gl_kdrq"), kind);
        QVariantList binds{start, end};
        if (!ck.isEmpty()) {
            sql += QStringLiteral(" and l.ck_sn=?");
            binds << ck;
        }
        // The key on the row's own goods columns, or on its goods record: a
        // goods renamed after its rows were posted moves under its new name
        // too, as its balances (read by the goods record) and its listing do.
        if (!key.isEmpty()) {
            sql += QStringLiteral(" and (") + keyCondition(QStringLiteral("l"), key, binds)
                + QStringLiteral(" or l.g_sn in (select g.g_sn from jxc_goods g where ")
                + keyCondition(QStringLiteral("g"), key, binds) + QStringLiteral("))");
        }
        sql += QStringLiteral(") m group by g_sn having sum(counted)>0");
        out << SqlText{stageWrite(QStringLiteral("hz_rksl,hz_rkzje,hz_cksl,hz_ckzje"), sql), binds};
    }

    // The balance stages write one work row a goods: the exact sum
    // (jxc_sum) of its warehouses' rows, so the last stage sums half the
    // rows. Each balance figure of a goods then stands in one work row
    // (the others hold 0 for it): the last stage's exact sum gives the
    // double its warehouses' rows gave when it summed them itself.

    // The goods the balances are read for: found by the key, never the
    // placeholder goods (`onlyWorked`: only those listed by now).
    auto goodsCondition = [&](bool onlyWorked, QVariantList &binds) {
        QString goods = QStringLiteral("g.g_sn<>?");
        binds << kPseudoGoods;
        if (!key.isEmpty())
            goods += QStringLiteral(" and ") + keyCondition(QStringLiteral("g"), key, binds);
        if (onlyWorked)
            goods += QStringLiteral(" and g.g_sn in (select g_sn from %1)").arg(listed);
        return goods;
    };
    // The id of the last row of the pair p (g_sn, ck_sn) dated up to `bound`
    // (inclusive) or before it: one seek on (g_sn, ck_sn, gl_kdrq, id).
    auto lastRow = [&](bool inclusive, QVariantList &binds, const QString &bound) {
        binds << bound;
        if (!ck.isEmpty())
            binds << ck;
        return QStringLiteral(
                   "(select x.id from jxc_goodslist x where x.g_sn=p.g_sn and x.gl_kdrq%1? and x.ck_sn=%2 "
                   "order by x.gl_kdrq desc,x.id desc limit 1)")
            .arg(inclusive ? QStringLiteral("<=") : QStringLiteral("<"),
                 ck.isEmpty() ? QStringLiteral("p.ck_sn") : QStringLiteral("?"));
    };
    // The id of the last ledger row of each goods and warehouse dated up to
    // `bound` (inclusive) or before it, as "g_sn, lid". The pairs are the
    // goods found by the key times the warehouses its ledger rows name
    // (found by walking that index, one seek per warehouse), or times the
    // chosen warehouse: a warehouse deleted since still holds the stock its
    // rows left there, as the movements count its rows. `range` (from,
    // before; NULL: open), where given, keeps the pass to the ledger rows
    // of the goods codes in that range; `passed` says whether it was used.
    auto lastRowIds = [&](const QString &bound, bool inclusive, bool onlyWorked, QVariantList &binds,
                          const QVariantList &range = {}, bool *passed = nullptr) {
        QVariantList goodsBinds;
        const QString condition = goodsCondition(onlyWorked, goodsBinds);
        const QString goods = QStringLiteral(" from jxc_goods g where ") + condition;
        // Every goods over every warehouse (no key, no list of goods moved
        // by now): on an engine that reads them so sooner, the last rows of
        // all pairs by one ordered pass over that index (db::
        // lastRowOfEachGroup), each pair's goods then looked up among the
        // goods. A ledger row's goods code spelled in another case than
        // its goods' joins the same goods, as the seeks below find it.
        if (ck.isEmpty() && key.isEmpty() && !onlyWorked) {
            QString within;
            QVariantList rangeBinds;
            if (range.size() == 2 && !range.at(0).isNull()) {
                within += QStringLiteral(" and x.g_sn>=?");
                rangeBinds << range.at(0);
            }
            if (range.size() == 2 && !range.at(1).isNull()) {
                within += QStringLiteral(" and x.g_sn<?");
                rangeBinds << range.at(1);
            }
            const QString pass = db::lastRowOfEachGroup(
                m_db, QStringLiteral("jxc_goodslist"), QStringLiteral("x"), {QStringLiteral("g_sn"), QStringLiteral("ck_sn")},
                {QStringLiteral("gl_kdrq")},
                QStringLiteral("x.gl_kdrq%1? and x.ck_sn is not null%2").arg(inclusive ? QStringLiteral("<=") : QStringLiteral("<"), within));
            if (!pass.isEmpty()) {
                if (passed)
                    *passed = true;
                binds << bound << rangeBinds << goodsBinds;
                return QStringLiteral("select g.g_sn,p.lid from (") + pass
                    + QStringLiteral(") p join jxc_goods g on g.g_sn=p.g_sn where ") + condition;
            }
        }
        if (ck.isEmpty() && totals) {
            // The ledger's kept totals name every warehouse its rows do: the
            // pairs are the goods, in the order of their index, times those
            // warehouses, without walking the ledger's index or sorting the
            // totals' pairs. A pair without rows finds no row and drops out.
            // The warehouses are read by walking the totals' warehouse index
            // (the smallest code, then the next above each one found: a seek
            // each) where a distinct select reads every total (125,000
            // totals of two warehouses: 12 ms on SQLite and 35 on a server,
            // against 0.1-0.2 for the walk).
            const QString last = lastRow(inclusive, binds, bound);
            binds << goodsBinds;
            return QStringLiteral("select p.g_sn,") + last
                + QStringLiteral(" as lid from (select g.g_sn,k.ck_sn from jxc_goods g cross join (with recursive "
                                 "w(ck_sn) as (select min(h.ck_sn) from jxc_glhz h where h.ck_sn<>'' union all select "
                                 "(select min(h.ck_sn) from jxc_glhz h where h.ck_sn>w.ck_sn) from w where w.ck_sn is "
                                 "not null) select w.ck_sn from w where w.ck_sn is not null) k where %1) p")
                      .arg(condition);
        }
        if (!ck.isEmpty()) {
            const QString last = lastRow(inclusive, binds, bound);
            binds << goodsBinds;
            return QStringLiteral("select g.g_sn,") + QString(last).replace(QStringLiteral("p.g_sn"), QStringLiteral("g.g_sn"))
                + QStringLiteral(" as lid") + goods;
        }
        binds << goodsBinds;
        const QString walk = QStringLiteral(
                                 "with recursive p(g_sn,ck_sn) as (select g.g_sn,(select min(x.ck_sn) from jxc_goodslist x "
                                 "where x.g_sn=g.g_sn)")
            + goods
            + QStringLiteral(" union all select p.g_sn,(select min(x.ck_sn) from jxc_goodslist x where x.g_sn=p.g_sn and "
                             "x.ck_sn>p.ck_sn) from p where p.ck_sn is not null) select p.g_sn,");
        return walk + lastRow(inclusive, binds, bound) + QStringLiteral(" as lid from p where p.ck_sn is not null");
    };
    // One ordered pass over (g_sn, ck_sn, gl_kdrq, id), no warehouse chosen:
    // per goods and warehouse the latest date dated up to the period's end
    // ("cd", with `inclusive`) or before its start ("od"), then the highest
    // id on that date by one seek. Walking the warehouses of every goods
    // costs more seeks than reading the index once where the goods have few
    // rows each.
    auto fewRowsPerGoods = [&] {
        QSqlQuery q = db::run(m_db, QStringLiteral("select (select max(id) from jxc_goodslist),(select count(*) from jxc_goods)"));
        return q.next() && q.value(0).toLongLong() <= kPassRowsPerGoods * q.value(1).toLongLong();
    };
    // The ledger row (as `alias`) whose id `id` picks for each pair: one
    // lookup by id a pair on both engines (db::rowByIdJoin).
    auto ledgerRow = [this](const QString &alias, const QString &id, bool left = false) {
        return db::rowByIdJoin(m_db, QStringLiteral("jxc_goodslist"), alias, id, left);
    };
    // Whether the ledger has a row dated before the period: a period from
    // before its first row has no opening to read.
    auto rowsBefore = [&] {
        QSqlQuery q = db::run(m_db, QStringLiteral("select 1 from jxc_goodslist where gl_kdrq<? limit 1"), {start});
        return q.next();
    };
    const QString onDate = QStringLiteral(
        "(select max(x.id) from jxc_goodslist x where x.g_sn=p.g_sn and x.ck_sn=p.ck_sn and x.gl_kdrq=p.%1)");
    // The ledger's kept last rows (jxc_gllast: per goods and warehouse the
    // row last by date and id, with its balance), kept by the same triggers
    // as its totals and so trusted where the totals are usable. The balance
    // up to the period's end is the kept row where it is dated up to the
    // end; only a pair whose kept row lies after the end seeks its row.
    // Taken where at most one kept row in m_keptRowsShare lies after the
    // end: a period that ends early in the ledger seeks nearly every pair
    // as the pairs below do, and reading the kept rows would come on top.
    // The count of the kept rows after the end where they are taken, else
    // -1; read once, when first asked.
    std::optional<qint64> keptAfterRead;
    auto keptAfterEnd = [&]() -> qint64 {
        if (!keptAfterRead) {
            keptAfterRead = -1;
            if (totals && m_keptRowsShare > 0) {
                // The kept rows counted by a plain scan (a count through the
                // key's index looks each row up), those after the end only
                // up to one more than the share allows: an early end stops
                // the scan soon.
                const qint64 kept = db::getSqlValue(m_db, QStringLiteral("select count(*) from jxc_gllast")).toLongLong();
                const qint64 after =
                    db::getSqlValue(m_db,
                                    QStringLiteral("select count(*) from (select 1 from jxc_gllast where gl_kdrq>? limit ?) k"),
                                    {end, kept / m_keptRowsShare + 1})
                        .toLongLong();
                if (after * m_keptRowsShare <= kept)
                    keptAfterRead = after;
            }
        }
        return *keptAfterRead;
    };
    // The kept rows' condition on their warehouse, the pairs' warehouses
    // as lastRowIds reads them: the chosen one; every warehouse the
    // ledger's rows name where one pass over the ledger finds the pairs
    // (no key); else the warehouses of the kept totals, which key a NULL
    // warehouse as '' and so never name a warehouse coded ''.
    auto keptWarehouses = [&](QVariantList &binds) -> QString {
        if (!ck.isEmpty()) {
            binds << ck;
            return QStringLiteral(" and k.ck_sn=?");
        }
        const bool pass = key.isEmpty()
            && !db::lastRowOfEachGroup(m_db, QStringLiteral("jxc_goodslist"), QStringLiteral("x"),
                                       {QStringLiteral("g_sn"), QStringLiteral("ck_sn")}, {QStringLiteral("gl_kdrq")},
                                       QStringLiteral("x.ck_sn is not null"))
                    .isEmpty();
        return pass ? QString() : QStringLiteral(" and k.ck_sn<>''");
    };
    // Per goods and warehouse of the kept rows, its balance up to the
    // period's end as "g_sn, ck_sn, kc, kz, cd" (quantity, value, the
    // closing row's date): the kept row's own figures, or where it lies
    // after the end the figures of the last row up to the end, found by one
    // seek on (g_sn, ck_sn, gl_kdrq, id); a pair without such a row drops
    // out. The codes are spelled as the kept row spells them: a reader
    // groups by the code (which compares without regard to case) and takes
    // the goods' own spelling after grouping.
    auto keptClosing = [&](QVariantList &binds) -> QString {
        QVariantList warehouseBinds;
        const QString warehouses = keptWarehouses(warehouseBinds);
        if (keptAfterEnd() == 0) {
            binds << warehouseBinds;
            return QStringLiteral("select k.g_sn,k.ck_sn,k.gl_kc as kc,k.gl_kczje as kz,k.gl_kdrq as cd from jxc_gllast k "
                                  "where k.gl_id is not null")
                + warehouses;
        }
        binds << end << end << warehouseBinds << end;
        return QStringLiteral(
                   "select k.g_sn,k.ck_sn,case when l.id is null then k.gl_kc else l.gl_kc end as kc,case when l.id is null "
                   "then k.gl_kczje else l.gl_kczje end as kz,case when l.id is null then k.gl_kdrq else l.gl_kdrq end as cd "
                   "from (select k.g_sn,k.ck_sn,k.gl_kdrq,k.gl_kc,k.gl_kczje,case when k.gl_kdrq>? then (select x.id from "
                   "jxc_goodslist x where x.g_sn=k.g_sn and x.ck_sn=k.ck_sn and x.gl_kdrq<=? order by x.gl_kdrq desc,x.id "
                   "desc limit 1) end as lid from jxc_gllast k where k.gl_id is not null")
            + warehouses + QStringLiteral(") k") + ledgerRow(QStringLiteral("l"), QStringLiteral("k.lid"), true)
            + QStringLiteral(" where k.gl_kdrq<=? or l.id is not null");
    };
    // `sums` (a select of per goods sums named after the stage's columns,
    // grouped by the kept rows' code) joined to the goods the balances are
    // read for: each goods once, its code spelled as the goods spells it.
    auto keptGoods = [&](const QString &columns, const QString &sums, QVariantList &binds) -> QString {
        QStringList figures;
        for (const QString &c : columns.split(QLatin1Char(',')))
            figures << QStringLiteral("s.") + c;
        return QStringLiteral("select g.g_sn,%1 from (").arg(figures.join(QLatin1Char(','))) + sums
            + QStringLiteral(") s join jxc_goods g on g.g_sn=s.g_sn where ") + goodsCondition(false, binds);
    };
    // The closing stage over every goods and warehouse, rows up to the
    // period's end (with `fromStart` only closing rows dated in the
    // period). From the kept rows where they are taken (keptAfterEnd).
    // Else, where the engine reads the last rows by one pass over the ledger's
    // (g_sn, ck_sn, gl_kdrq, id) index (a server), the pass runs in ranges
    // of the goods codes side by side (db::keyRangeBounds, one select a
    // range joined by union all, each range's goods summed in it: a goods
    // and every spelling of its code lie in one range), its rows read
    // first and then written (SqlText::selectAt, db::insertRowsRead); each
    // closing row is looked up by a plain join on its id, which the
    // ranges' settings (db::ParallelRangesScope) make a lookup by the
    // primary key and a lateral select would keep out of the workers.
    auto closingStage = [&](bool fromStart) {
        const QString columns = QStringLiteral("hz_glkc,hz_glkczje");
        if (keptAfterEnd() >= 0) {
            // From the kept rows, each dated up to the end or sought.
            QVariantList binds;
            QString sums = QStringLiteral("select p.g_sn,jxc_sum(p.kc) as hz_glkc,jxc_sum(p.kz) as hz_glkczje from (")
                + keptClosing(binds) + QStringLiteral(") p");
            if (fromStart) {
                sums += QStringLiteral(" where p.cd>=?");
                binds << start;
            }
            sums += QStringLiteral(" group by p.g_sn");
            return JxchzStage(SqlText{stageWrite(columns, keptGoods(columns, sums, binds)), binds});
        }
        const QString where = fromStart ? QStringLiteral(" where l.gl_kdrq>=?") : QString();
        const QVariantList whereBinds = fromStart ? QVariantList{start} : QVariantList();
        const QString sums = QStringLiteral("select p.g_sn,jxc_sum(l.gl_kc),jxc_sum(l.gl_kczje) from (");
        const QList<QVariantList> goods = ck.isEmpty() && key.isEmpty() ? goodsRanges() : QList<QVariantList>();
        if (!goods.isEmpty()) {
            QStringList ranges;
            QVariantList binds;
            for (const QVariantList &range : goods) {
                bool passed = false;
                const QString ids = lastRowIds(end, true, false, binds, range, &passed);
                if (!passed)
                    break;
                ranges << sums + ids + QStringLiteral(") p join jxc_goodslist l on l.id=p.lid") + where
                        + QStringLiteral(" group by p.g_sn");
                binds << whereBinds;
            }
            if (ranges.size() == goods.size()) {
                const QString head = stageWrite(columns, QString());
                return JxchzStage(SqlText{head + ranges.join(QStringLiteral(" union all ")), binds}, head.size());
            }
        }
        QVariantList binds;
        const QString sql = sums + lastRowIds(end, true, false, binds) + QStringLiteral(") p")
            + ledgerRow(QStringLiteral("l"), QStringLiteral("p.lid")) + where + QStringLiteral(" group by p.g_sn");
        return JxchzStage(SqlText{stageWrite(columns, sql), binds << whereBinds});
    };
    if (c.periodOnly) {
        // Closing: the last row of the period of each goods and warehouse
        // that has a row in it. A period of a few months finds those pairs
        // among its own rows through the date index; a longer one walks
        // the goods' warehouses.
        QVariantList closeBinds;
        QString close;
        if (!wide) {
            closeBinds << end;
            if (!ck.isEmpty())
                closeBinds << ck;
            closeBinds << start << end;
            if (!ck.isEmpty())
                closeBinds << ck;
            QVariantList goodsBinds;
            const QString goods = goodsCondition(false, goodsBinds);
            closeBinds << goodsBinds;
            close = QStringLiteral("select p.g_sn,")
                + QStringLiteral("(select x.id from jxc_goodslist x where x.g_sn=p.g_sn and x.gl_kdrq<=? and x.ck_sn=%1 "
                                 "order by x.gl_kdrq desc,x.id desc limit 1)")
                      .arg(ck.isEmpty() ? QStringLiteral("p.ck_sn") : QStringLiteral("?"))
                + QStringLiteral(" as lid from (select g.g_sn,m.ck_sn from (select distinct y.g_sn,y.ck_sn from jxc_goodslist y "
                                 "where y.gl_kdrq>=? and y.gl_kdrq<=? and y.ck_sn%1) m join jxc_goods g on g.g_sn=m.g_sn "
                                 "where %2 order by g.g_sn,m.ck_sn) p")
                      .arg(ck.isEmpty() ? QStringLiteral(" is not null") : QStringLiteral("=?"), goods);
        }
        if (wide) {
            out << closingStage(true);
        } else {
            out << SqlText{stageWrite(QStringLiteral("hz_glkc,hz_glkczje"),
                                      QStringLiteral("select p.g_sn,jxc_sum(l.gl_kc),jxc_sum(l.gl_kczje) from (") + close
                                          + QStringLiteral(") p") + ledgerRow(QStringLiteral("l"), QStringLiteral("p.lid"))
                                          + QStringLiteral(" where l.gl_kdrq>=? group by p.g_sn")),
                           closeBinds << start};
        }
        // Opening: the last row before the period, of the goods listed by
        // now; after a long period most goods are, and one pass finds
        // their warehouses' last dates. A period from before the ledger's
        // first row has none to read.
        if (!rowsBefore())
            return out << sumStages;
        QVariantList openBinds;
        QString open;
        if (wide && ck.isEmpty()) {
            openBinds << start;
            QVariantList goodsBinds;
            const QString goods = goodsCondition(true, goodsBinds);
            openBinds << goodsBinds;
            open = QStringLiteral("select p.g_sn,") + onDate.arg(QStringLiteral("od"))
                + QStringLiteral(" as lid from (select g.g_sn,s.ck_sn,s.od from (select y.g_sn,y.ck_sn,max(y.gl_kdrq) as od "
                                 "from jxc_goodslist y where +y.gl_kdrq<? and y.ck_sn is not null group by y.g_sn,y.ck_sn) s "
                                 "join jxc_goods g on g.g_sn=s.g_sn where %1) p")
                      .arg(goods);
        } else {
            open = lastRowIds(start, false, true, openBinds);
        }
        out << SqlText{stageWrite(QStringLiteral("hz_kc,hz_kczje"),
                                  QStringLiteral("select p.g_sn,jxc_sum(l.gl_kc),jxc_sum(l.gl_kczje) from (") + open
                                      + QStringLiteral(") p") + ledgerRow(QStringLiteral("l"), QStringLiteral("p.lid"))
                                      + QStringLiteral(" group by p.g_sn")),
                       openBinds};
    } else if (ck.isEmpty() && !totals && fewRowsPerGoods()) {
        // Closing and opening in one pass: the last dates up to the end and
        // before the start per goods and warehouse; the opening row is the
        // closing row when their dates agree (no row in the period).
        QVariantList binds{start, end};
        QVariantList goodsBinds;
        const QString goods = goodsCondition(false, goodsBinds);
        binds << goodsBinds;
        const QString sql = QStringLiteral(
            "select q.g_sn,jxc_sum(coalesce(o.gl_kc,0)),"
            "jxc_sum(coalesce(o.gl_kczje,0)),jxc_sum(q.gl_kc),jxc_sum(q.gl_kczje) from (select p.g_sn,l.gl_kc,l.gl_kczje,"
            "case when p.od=p.cd then l.id "
            "when p.od is not null then %1 end as oid from (select g.g_sn,s.ck_sn,s.cd,s.od from (select y.g_sn,y.ck_sn,"
            "max(y.gl_kdrq) as cd,max(case when y.gl_kdrq<? then y.gl_kdrq end) as od from jxc_goodslist y where "
            "+y.gl_kdrq<=? and y.ck_sn is not null group by y.g_sn,y.ck_sn) s join jxc_goods g on g.g_sn=s.g_sn where %3) p"
            "%2) q%4")
                                .arg(onDate.arg(QStringLiteral("od")), ledgerRow(QStringLiteral("l"), onDate.arg(QStringLiteral("cd"))),
                                     goods, ledgerRow(QStringLiteral("o"), QStringLiteral("q.oid"), true))
            + QStringLiteral(" group by q.g_sn");
        out << SqlText{stageWrite(QStringLiteral("hz_kc,hz_kczje,hz_glkc,hz_glkczje"), sql), binds};
    } else if (!rowsBefore()) {
        // Nothing before the period (all time): the closing rows only, the
        // opening stays 0 (no seek per pair that would find nothing).
        out << closingStage(false);
    } else if (keptAfterEnd() >= 0) {
        // Closing and opening from the kept rows (keptClosing): the opening
        // is the closing row where it lies before the period, else the last
        // row before the period, sought for the pairs that moved in it.
        QVariantList binds{start, start, start};
        const QString columns = QStringLiteral("hz_kc,hz_kczje,hz_glkc,hz_glkczje");
        const QString sums =
            QStringLiteral(
                "select q.g_sn,jxc_sum(case when q.still=1 then q.kc else coalesce(o.gl_kc,0) end) as hz_kc,"
                "jxc_sum(case when q.still=1 then q.kz else coalesce(o.gl_kczje,0) end) as hz_kczje,jxc_sum(q.kc) as hz_glkc,"
                "jxc_sum(q.kz) as hz_glkczje from (select p.g_sn,p.kc,p.kz,case when p.cd<? then 1 else 0 end as still,"
                "case when p.cd<? then null else (select x.id from jxc_goodslist x where x.g_sn=p.g_sn and x.ck_sn=p.ck_sn "
                "and x.gl_kdrq<? order by x.gl_kdrq desc,x.id desc limit 1) end as oid from (")
            + keptClosing(binds) + QStringLiteral(") p) q") + ledgerRow(QStringLiteral("o"), QStringLiteral("q.oid"), true)
            + QStringLiteral(" group by q.g_sn");
        out << SqlText{stageWrite(columns, keptGoods(columns, sums, binds)), binds};
    } else {
        // Closing and opening in one pass: the last row up to the period's
        // end, and the last row before the period, which is that same row
        // unless it lies in the period: its figures are then taken from the
        // closing row as read (no second lookup of it by id); only a pair
        // that moved in the period seeks its opening row (a NULL id finds
        // no row at once).
        QVariantList binds{start, start, start};
        const QString sql = QStringLiteral(
            "select q.g_sn,"
            "jxc_sum(case when q.still=1 then q.gl_kc else coalesce(o.gl_kc,0) end),"
            "jxc_sum(case when q.still=1 then q.gl_kczje else coalesce(o.gl_kczje,0) end),jxc_sum(q.gl_kc),"
            "jxc_sum(q.gl_kczje) from (select p.g_sn,l.gl_kc,l.gl_kczje,case when l.gl_kdrq<? then 1 else 0 end as still,"
            "case when l.gl_kdrq<? then null else (select x.id from jxc_goodslist x where x.g_sn=l.g_sn and x.ck_sn=l.ck_sn "
            "and x.gl_kdrq<? order by x.gl_kdrq desc,x.id desc limit 1) end as oid from (")
            + lastRowIds(end, true, false, binds) + QStringLiteral(") p") + ledgerRow(QStringLiteral("l"), QStringLiteral("p.lid"))
            + QStringLiteral(") q") + ledgerRow(QStringLiteral("o"), QStringLiteral("q.oid"), true)
            + QStringLiteral(" group by q.g_sn");
        out << SqlText{stageWrite(QStringLiteral("hz_kc,hz_kczje,hz_glkc,hz_glkczje"), sql), binds};
    }
    return out << sumStages;
}

void JxchzLogic::runStage(const JxchzStage &stage) const
{
    if (stage.selectAt <= 0) {
        db::execSql(m_db, stage.sql, stage.binds);
        return;
    }
    // "insert into temp.<table> (<columns>) ", then the select.
    const QString head = stage.sql.left(stage.selectAt);
    const qsizetype open = head.indexOf(QLatin1Char('('));
    const qsizetype close = head.indexOf(QLatin1Char(')'), open);
    const QString table = head.left(open).trimmed().section(QLatin1Char('.'), -1);
    const QStringList columns = head.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    const db::ParallelRangesScope settings(m_db);
    db::insertRowsRead(m_db, table, columns, stage.sql.mid(stage.selectAt), stage.binds);
}

SqlText JxchzLogic::resultSql(const JxchzCriteria &c) const
{
    QVariantList binds;
    const bool keyed = !keyedSumTable(m_db).isEmpty();
    // The code as the goods spell it: the sums' own code is spelled as a
    // stage's rows spelled it (a ledger row or total may spell it in
    // another case, and a grouping keeps any one of the spellings).
    QString sql = QStringLiteral(
        "select g.g_sn,g.g_name,g.dw_name,g.gg_name,g.color_name,c.gc_name,w.gl_kc,w.gl_kczje,w.rksl,w.rkzje,w.cksl,"
        "w.ckzje,w.glkc,w.glkczje from %1 w join jxc_goods g on g.g_sn=w.g_sn join jxc_goodsclass c on "
        "c.gc_sn=g.gc_sn where 1=1").arg(keyed ? QStringLiteral("temp.jxchz_keyed") : QStringLiteral("temp.jxchz_sum"));
    const QString key = c.key.trimmed();
    if (!key.isEmpty())
        sql += QStringLiteral(" and ") + keyCondition(QStringLiteral("g"), key, binds);
    if (!c.classSn.isEmpty()) {
        sql += QStringLiteral(" and g.gc_sn=?");
        binds << c.classSn;
    }
    // The rows stand in the order of g_sn (written so, or kept so): no sort.
    sql += keyed ? QStringLiteral(" order by w.g_sn") : QStringLiteral(" order by w.id");
    return {sql, binds};
}

namespace {

// While a stage runs on a SQLite file, SQLite calls back every kProgressOps
// steps of its program (db::StatementTicks): the progress reporter keeps the
// window painted, and 取消 stops the statement (it is interrupted and fails).
constexpr int kProgressOps = 1000000;

struct StageWatch {
    qint64 done = 0;
    bool cancelled = false;
};

bool stageProgress(StageWatch &watch)
{
    if (progress().step(watch.done))
        return true;
    watch.cancelled = true;
    return false;
}

} // namespace

SqlText JxchzLogic::summarize(const JxchzCriteria &c) const
{
    if (c.noWarehouse())
        return {};
    const QString keyed = keyedSumTable(m_db);
    if (keyed.isEmpty()) {
        db::run(m_db, workTable(m_db));
        db::run(m_db, sumTable(m_db));
    } else {
        db::run(m_db, keyed);
    }
    // Emptied before the snapshot (a read-only one on a server, which may
    // write the rows but not truncate); the stages' own deletes then find
    // them empty.
    if (keyed.isEmpty()) {
        db::emptyTemporaryTable(m_db, QStringLiteral("jxchz_work"));
        db::emptyTemporaryTable(m_db, QStringLiteral("jxchz_sum"));
    } else {
        db::emptyTemporaryTable(m_db, QStringLiteral("jxchz_keyed"));
    }
    // The stages read the ledger in several statements: they read one state
    // of it, so that the figures agree with each other while other desks
    // audit.
    ReadSnapshot snapshot(m_db);
    // Over a long period on a large ledger the stages take seconds: they
    // report progress, and 取消 stops them (the work rows are the
    // connection's own and the next search deletes them first).
    const QList<JxchzStage> stages = stageStatements(c);
    ProgressScope scope(kJxchzProgressText, stages.size());
    StageWatch watch;
    {
        const db::WorkRowsScope settings(m_db);
        const db::StatementTicks ticks(m_db, kProgressOps, [&watch] { return stageProgress(watch); });
        for (const JxchzStage &s : stages) {
            try {
                runStage(s);
            } catch (const DbError &) {
                if (watch.cancelled)
                    throw OperationCancelled();
                throw;
            }
            scope.step(++watch.done);
        }
    }
    snapshot.end();
    return resultSql(c);
}

report::Report JxchzLogic::listReport(const JxchzCriteria &c) const
{
    // The stages read one state of the books (summarize); the rows are then
    // read from this connection's own work table.
    const SqlText q = summarize(c);
    report::ReportDataset rows;
    if (!q.isEmpty()) {
        QSqlQuery r = db::run(m_db, q.sql, q.binds);
        QStringList fields;
        const QSqlRecord rec = r.record();
        for (int i = 0; i < rec.count(); ++i)
            fields << rec.fieldName(i);
        QList<QVariantList> data;
        while (r.next()) {
            QVariantList row;
            for (int i = 0; i < rec.count(); ++i)
                row << r.value(i);
            data << row;
        }
        rows = report::ReportDataset(fields, data);
    }
    return docframe::listReport(QStringLiteral("jxchzb"), QStringLiteral("jxchzb"), rows,
                                {{QStringLiteral("date1"), dayText(c.from)}, {QStringLiteral("date2"), dayText(c.to)}});
}

} // namespace jxc::accounts
