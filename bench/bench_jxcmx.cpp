// Ledger detail and summary benchmark.
//
// Generates account sets with a stock ledger of 10^5 rows (and with
// --million also 10^6 rows) by the stock benchmarks' generator, dated so
// that ids grow with the date over 2020-2024 as a real ledger's do. For a
// month early in the data, a recent month and all time it times:
//   the ledger detail: the grid's first page, and its footers (count and
//   sums over every row), beside one bare aggregate (count and sums) of the
//   same period, the faster of the date index walk and a full scan, and
//   beside it the same aggregate over the ledger rows joined to their goods
//   and class (the rows the detail lists: the join is part of its work);
//   the summary: the whole summary (its stages and every result row), and
//   as the window shows it (the stages, the grid's first page and footers),
//   beside that aggregate grouped per goods plus one bare read of the last
//   row of each goods and warehouse;
//   and for each, what the operator waits for: the real window (offscreen,
//   its dates set) timed from its search slot until the first page and the
//   footers are filled, the first search and the repeated search, beside
//   the joined floor (the detail) and the summary's floor.
// Medians of --repeat runs (default 5).
//
// The detail keeps the former text of its kinds condition and the summary
// the former texts of its movements and balances stages and of its select:
// for each period, "统计本期" on and off, by price and by cost, the summary
// is read with the former texts and with the present ones and every value of every row is
// compared in order; the same again after the ledger's kinds, signs and
// goods codes are varied over every kind the stage reads (the generated
// ledger holds purchases and sales only). The bench exits 1 on any
// difference. The detail's former and present statements are compared the
// same way, read whole in their order and as the grid's footers; and the
// grid's first page and footers cut from the rows' keys (as the window cuts
// them) with those cut from the rows read whole (the former way).
//
// Usage: jxc_bench_jxcmx [--million] [--server] [--repeat R] [--folder DIR] [--reuse] [--stages]
//                        [--summary] [--detail-only] [--months] [--window-only]
// (--summary: the summary's figures and checks only; --months: the months'
// figures only; --window-only with --detail-only: the detail window's
// searches and the joined floor only, no checks)
#include "accounts/jxchz.h"
#include "accounts/jxchzlogic.h"
#include "accounts/jxcmx.h"
#include "accounts/jxcmxlogic.h"
#include "accounts/statbase.h"
#include "core/books/ledgertotals.h"
#include "core/db/columntypes.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/transaction.h"
#include "core/db/worktable.h"
#include "ui/datagrid.h"
#include "ui/datepresets.h"
#include "ui/gridmodel.h"

#include "benchkit.h"
#include "statbench.h"
#include "stockbench.h"

#include <QCheckBox>
#include <QSqlRecord>
#include <functional>
#include <vector>

using namespace jxc;

namespace {

using stockbench::Figure;
using stockbench::Period;
using stockbench::readAll;
using stockbench::timed;

// The bare aggregate of a period, the ledger read with `access` (the date
// index or a full scan).
void periodAggregate(const Period &p, bool perGoods, const QString &access)
{
    QSqlQuery f = db::run(QStringLiteral("select %1count(*),sum(gl_sl),sum(gl_zje) from jxc_goodslist%3 where gl_kdrq>=? "
                                         "and gl_kdrq<=?%2")
                              .arg(perGoods ? QStringLiteral("g_sn,") : QString(),
                                   perGoods ? QStringLiteral(" group by g_sn") : QString(), access),
                          {periodStartText(p.from), periodEndText(p.to)});
    readAll(f);
}

// The bare read of the rows the detail lists: the ledger rows of the period
// joined to their goods and the goods' class, as the detail joins them (count
// and sums), the ledger read with `access`.
void joinedAggregate(const Period &p, const QString &access)
{
    QSqlQuery f = db::run(QStringLiteral("select count(*),sum(l.gl_sl),sum(l.gl_zje) from jxc_goodslist l%1 cross join "
                                         "jxc_goods g on g.g_sn=l.g_sn cross join jxc_goodsclass c on c.gc_sn=g.gc_sn "
                                         "where l.gl_kdrq>=? and l.gl_kdrq<=?")
                              .arg(access),
                          {periodStartText(p.from), periodEndText(p.to)});
    readAll(f);
}

double elapsed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return benchkit::ms(t);
}

// A period's floor from runs taken in turn with the figure's: the faster of
// the medians of the index walk and of the full scan.
struct FloorRuns {
    std::vector<double> index, scan;
    void add(const std::function<void(const QString &access)> &read)
    {
        // A server's planner takes no such hints: both are its own plan.
        if (benchkit::onServer()) {
            const double plain = elapsed([&] { read(QString()); });
            index.push_back(plain);
            scan.push_back(plain);
            return;
        }
        index.push_back(elapsed([&] { read(QStringLiteral(" indexed by ") + benchkit::kLedgerDateIndex); }));
        scan.push_back(elapsed([&] { read(QStringLiteral(" not indexed")); }));
    }
    double best() const { return std::min(benchkit::median(index), benchkit::median(scan)); }
};

// With --months: the months only (no all time), for a quick look at a short
// period's figures (the detail's and the summary's; the checks read every
// period).
bool g_monthsOnly = false;

QList<Period> detailPeriods()
{
    QList<Period> periods;
    for (const Period &p : stockbench::datedPeriods())
        if (!g_monthsOnly || p.to < QDate(9999, 12, 31))
            periods << p;
    return periods;
}

// The keys a grid cuts the detail's first page from, as the window tells
// them where it cuts a page from keys: a period read by a scan its ordered
// keys, a short one its unordered keys and their order (the footers beside
// the page's keys where they are not tallied).
void tellDetailKeys(GridModel *m, const accounts::JxcmxCriteria &c)
{
    if (accounts::periodReadsByScan(c.from, c.to))
        m->setKeyedPages(accounts::JxcmxLogic::detailKeysSql(c).sql, QStringLiteral("id"));
    else
        m->setKeyedPages(accounts::JxcmxLogic::detailSortKeysSql(c).sql, QStringLiteral("id"),
                         accounts::JxcmxLogic::detailSortKeysOrder(),
                         {accounts::JxcmxLogic::detailFirstPageSql(c).sql, accounts::JxcmxLogic::sideFiguresSums()});
}

// With --window-only: the detail's window searches and the joined floor
// only (no grids beside them), for profiling the window's search.
bool g_windowOnly = false;

// Each figure and its floors are measured in turn, run after run, so that a
// change of the machine's load between them moves both alike.
QList<Figure> measureDetail(int repeat)
{
    QList<Figure> out;
    for (const Period &p : detailPeriods()) {
        accounts::JxcmxCriteria c;
        c.from = p.from;
        c.to = p.to;
        const accounts::SqlText q = accounts::JxcmxLogic::detailSql(c);
        const QStringList sums{QStringLiteral("rksl"), QStringLiteral("rkje"), QStringLiteral("cksl"), QStringLiteral("ckje")};
        std::vector<double> pages, footers, bare, keyedBoth, wholeBoth, keyedTwo, ruledBoth, columnsBoth;
        FloorRuns plain, joined;
        // JXC_FLOOR_REPEAT: fewer floor runs (a profile of the window alone).
        const int floorRepeat = qEnvironmentVariableIsSet("JXC_FLOOR_REPEAT")
            ? std::max(1, qEnvironmentVariableIntValue("JXC_FLOOR_REPEAT"))
            : repeat;
        for (int i = 0; i < floorRepeat && g_windowOnly; ++i)
            joined.add([&](const QString &access) { joinedAggregate(p, access); });
        for (int i = 0; i < repeat && !g_windowOnly; ++i) {
            // A grid as the window's: the count under the number, four sums;
            // its first page cut from the rows' keys, and in turn with it the
            // former way, from the rows read whole (the window cuts a page
            // from its keys on a server, db::pagesCutFromKeys: a short
            // period's with its footers beside the page's keys).
            // A period read by a scan also with the server's default two
            // parallel workers (the window's way before it took more for it).
            const bool windowKeyed = db::pagesCutFromKeys(db::conn());
            const bool byScan = accounts::periodReadsByScan(c.from, c.to);
            for (const int way : {0, 1, 2}) {
                const bool keyed = way != 1;
                if (way == 2 && !(windowKeyed && byScan))
                    continue;
                DataGrid grid;
                grid.setUniqueKey(accounts::JxcmxLogic::uniqueKey());
                grid.model()->setBoundedSort(true);
                grid.model()->setWholeTableReads(way == 0 && windowKeyed && byScan);
                if (keyed)
                    tellDetailKeys(grid.model(), c);
                grid.addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"))->setFooterCount(QStringLiteral("记录数："));
                for (const QString &f : sums)
                    grid.addColumn(f, f)->setFooterSum();
                const double page = elapsed([&] { grid.setQuery(q.sql, q.binds); });
                const double footer = elapsed([&] {
                    grid.model()->ensureAggregates(sums);
                    grid.model()->totalCount();
                });
                (way == 0 ? keyedBoth : way == 1 ? wholeBoth : keyedTwo).push_back(page + footer);
                // The window cuts a page from its keys where that pays.
                if (way != 2 && keyed == windowKeyed) {
                    pages.push_back(page);
                    footers.push_back(footer);
                }
            }
            // The window's grid on SQLite (no keys, the footers tallied on the
            // page's pass): its side figures from each row's kind and own
            // figures (the tally rule), and in turn from the side columns
            // themselves (before).
            for (const bool ruled : {true, false}) {
                DataGrid grid;
                grid.setUniqueKey(accounts::JxcmxLogic::uniqueKey());
                grid.model()->setBoundedSort(true);
                if (ruled)
                    grid.model()->setTallyRule({accounts::JxcmxLogic::sideFiguresArguments(),
                                                accounts::JxcmxLogic::sideFiguresSums(),
                                                accounts::JxcmxLogic::sideFiguresRule(c.byCost)});
                grid.addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"))->setFooterCount(QStringLiteral("记录数："));
                for (const QString &f : sums)
                    grid.addColumn(f, f)->setFooterSum();
                (ruled ? ruledBoth : columnsBoth).push_back(elapsed([&] {
                    grid.setQuery(q.sql, q.binds);
                    grid.model()->ensureAggregates(sums);
                    grid.model()->totalCount();
                }));
            }
            // For reference: the first page read bare through QSqlQuery.
            bare.push_back(elapsed([&] {
                QSqlQuery r = db::run(QStringLiteral("select * from (%1) limit %2").arg(q.sql).arg(GridModel::kFirstPage),
                                      q.binds);
                readAll(r);
            }));
            plain.add([&](const QString &access) { periodAggregate(p, false, access); });
            joined.add([&](const QString &access) { joinedAggregate(p, access); });
        }
        const QString name = QString::fromLatin1(p.name);
        // What the operator waits for: the window's own search.
        accounts::TF_Jxcmx window;
        window.show();
        QCoreApplication::processEvents();
        statbench::setWindowPeriod(&window, p.from, p.to);
        const statbench::WindowTimes w =
            statbench::windowSearch(repeat, window.grid(), [&] { window.btnSearch1Click(); });
        out << Figure{QStringLiteral("detail %1: window, first search").arg(name), w.first, joined.best()}
            << Figure{QStringLiteral("detail %1: window, repeated search").arg(name), w.repeated, joined.best()};
        if (g_windowOnly)
            continue;
        const double page = benchkit::median(pages);
        const double footer = benchkit::median(footers);
        out << Figure{QStringLiteral("detail %1: first page").arg(name), page, plain.best()}
            << Figure{QStringLiteral("  (bare read of that page)"), benchkit::median(bare), plain.best()}
            << Figure{QStringLiteral("detail %1: footers").arg(name), footer, plain.best()}
            << Figure{QStringLiteral("  page and footers by keys, joined floor"), benchkit::median(keyedBoth), joined.best()}
            << Figure{QStringLiteral("  the same, rows read whole (former)"), benchkit::median(wholeBoth), joined.best()}
            << Figure{QStringLiteral("  by keys, two workers a gather (before)"),
                      keyedTwo.empty() ? 0.0 : benchkit::median(keyedTwo), joined.best()}
            << Figure{QStringLiteral("  page and footers unkeyed, side figures by rule"), benchkit::median(ruledBoth),
                      joined.best()}
            << Figure{QStringLiteral("  the same, side columns tallied (before)"), benchkit::median(columnsBoth),
                      joined.best()}
            << Figure{QStringLiteral("  first page, joined-rows floor"), page, joined.best()}
            << Figure{QStringLiteral("  footers, joined-rows floor"), footer, joined.best()};
    }
    return out;
}

// With --stages: each statement of a summary timed on its own (the stages
// in order, then the result read whole), for where the time goes.
bool g_stages = false;

QList<Figure> measureSummary(int repeat)
{
    QList<Figure> out;
    for (const Period &p : detailPeriods()) {
        for (bool periodOnly : {true, false}) {
            accounts::JxchzCriteria c;
            c.from = p.from;
            c.to = p.to;
            c.periodOnly = periodOnly;
            const QString name = QStringLiteral("summary %1%2").arg(QString::fromLatin1(p.name),
                                                                    periodOnly ? QStringLiteral(" (统计本期)") : QString());
            std::vector<double> wholes, grids, lasts;
            FloorRuns aggregate;
            const QStringList sums{QStringLiteral("gl_kc"), QStringLiteral("rksl"), QStringLiteral("cksl"),
                                   QStringLiteral("glkc"), QStringLiteral("gl_kczje"), QStringLiteral("rkzje"),
                                   QStringLiteral("ckzje"), QStringLiteral("glkczje")};
            for (int i = 0; i < repeat; ++i) {
                wholes.push_back(elapsed([&] {
                    const accounts::SqlText q = accounts::JxchzLogic().summarize(c);
                    QSqlQuery r = db::run(q.sql, q.binds);
                    readAll(r);
                }));
                // As the window shows it: the stages, then a grid's first page
                // with its count and eight sums.
                grids.push_back(elapsed([&] {
                    DataGrid grid;
                    grid.addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"))
                        ->setFooterCount(QStringLiteral("记录数："));
                    for (const QString &f : sums)
                        grid.addColumn(f, f)->setFooterSum();
                    const accounts::SqlText q = accounts::JxchzLogic().summarize(c);
                    grid.setQuery(q.sql, q.binds);
                    grid.model()->ensureAggregates(sums);
                    grid.model()->totalCount();
                }));
                aggregate.add([&](const QString &access) { periodAggregate(p, true, access); });
                lasts.push_back(elapsed([&] {
                    QSqlQuery last = db::run(
                        QStringLiteral("select l.gl_kc,l.gl_kczje from (select (select x.id from jxc_goodslist x where "
                                       "x.g_sn=g.g_sn and x.ck_sn=w.ck_sn and x.gl_kdrq<=? order by x.gl_kdrq desc,x.id desc "
                                       "limit 1) as lid from jxc_goods g,jxc_ckxx w) p join jxc_goodslist l on l.id=p.lid"),
                        {periodEndText(p.to)});
                    readAll(last);
                }));
                if (g_stages) {
                    QString line;
                    const accounts::JxchzLogic logic;
                    const accounts::SqlText result = logic.summarize(c);
                    {
                        // In a snapshot with the settings summarize() runs its stages with.
                        ReadSnapshot snapshot;
                        {
                            const db::WorkRowsScope settings(db::conn());
                            for (const accounts::JxchzStage &st : logic.stageStatements(c))
                                line += QStringLiteral(" %1").arg(elapsed([&] { logic.runStage(st); }), 0, 'f', 1);
                        }
                        snapshot.end();
                    }
                    const double read = elapsed([&] {
                        QSqlQuery r = db::run(result.sql, result.binds);
                        readAll(r);
                    });
                    std::printf("    %s: stages%s, result read %.1f ms\n", qPrintable(name), qPrintable(line), read);
                }
            }
            const double floor = aggregate.best() + benchkit::median(lasts);
            // What the operator waits for: the window's own search.
            accounts::TF_Jxchz window;
            window.show();
            QCoreApplication::processEvents();
            statbench::setWindowPeriod(&window, p.from, p.to);
            window.findChild<QCheckBox *>(QStringLiteral("chkBq"))->setChecked(periodOnly);
            const statbench::WindowTimes w =
                statbench::windowSearch(repeat, window.grid(), [&] { window.btnSearch1Click(); });
            out << Figure{QStringLiteral("%1: window, first search").arg(name), w.first, floor}
                << Figure{QStringLiteral("%1: window, repeated search").arg(name), w.repeated, floor}
                << Figure{name, benchkit::median(wholes), floor}
                << Figure{QStringLiteral("  in the grid (first page, footers)"), benchkit::median(grids), floor};
        }
    }
    return out;
}

// The movements stage as it read before its figures became one CASE over
// the kind each (the same binds as the present stage).
QString formerMovementsSql(const accounts::JxchzCriteria &c)
{
    const QString kinds = QStringLiteral(
        "'cj','xt','lt','sc','jg','ws','by','db','cf','kb','xs','pd','qc','ct','ly','st','pl','wp','bs','wt','dh','bf'");
    const QString in = QStringLiteral(
        "(l.gl_flag in ('cj','xt','lt','sc','jg','ws','by') or (l.gl_flag in ('db','cf','kb') and l.gl_sl>0) "
        "or (l.gl_flag='xs' and l.gl_sl<0))");
    const QString out = QStringLiteral(
        "((l.gl_flag='xs' and l.gl_sl>0) or l.gl_flag in ('ct','ly','st','pl','wp','bs','wt','dh','bf') "
        "or (l.gl_flag in ('db','cf','kb') and l.gl_sl<0))");
    const QString count = QStringLiteral("l.gl_flag in ('pd','qc')");
    const QString customerReturn = QStringLiteral("(l.gl_flag='xt' or (l.gl_flag='xs' and l.gl_sl<0))");
    const QString sale = QStringLiteral("(l.gl_flag='xs' and l.gl_sl>0)");
    const QString pseudo = QStringLiteral("l.g_sn='00000000'");
    const QString inAmount = c.byCost
        ? QStringLiteral("case when %1 then abs(l.gl_zcb) else abs(l.gl_zje) end").arg(customerReturn)
        : QStringLiteral("abs(l.gl_zje)");
    const QString outAmount = c.byCost ? QStringLiteral("case when %1 then abs(l.gl_zcb) else abs(l.gl_zje) end").arg(sale)
                                       : QStringLiteral("abs(l.gl_zje)");
    return QStringLiteral(
               "insert into temp.jxchz_work (g_sn,hz_rksl,hz_rkzje,hz_cksl,hz_ckzje) select g_sn,jxc_sum(rksl),jxc_sum(rkzje),"
               "jxc_sum(cksl),jxc_sum(ckzje) from (select l.g_sn,"
               "case when %1 then 0 when %2 then l.gl_sl when %3 then abs(l.gl_sl) else 0 end as rksl,"
               "case when %1 then (case when l.gl_flag='cj' then l.gl_zje else 0 end) when %2 then l.gl_zje "
               "when %3 then %4 else 0 end as rkzje,"
               "case when %1 then 0 when %5 then abs(l.gl_sl) else 0 end as cksl,"
               "case when %1 then (case when l.gl_flag='xs' then l.gl_zje else 0 end) when %5 then %6 else 0 end as ckzje,"
               "case when (%1 and l.gl_flag in ('cj','xs')) or (not %1 and (%2 or %3 or %5)) then 1 else 0 end as counted "
               "from jxc_goodslist l where %8>=? and %8<=? and l.gl_flag in (%7)")
               .arg(pseudo, count, in, inAmount, out, outAmount, kinds,
                    accounts::ledgerDateColumn(QStringLiteral("l"), c.from, c.to))
        + QStringLiteral(") m group by g_sn having sum(counted)>0");
}

// The opening and closing stages as they read before the pairs came from
// the period's own rows or from one pass over the (g_sn, ck_sn, gl_kdrq, id)
// index: every goods' warehouses walked by seeks, then one seek per pair
// (no warehouse chosen, no key, as the checks read them).
QList<accounts::SqlText> formerBalancesSql(const accounts::JxchzCriteria &c)
{
    const QString start = periodStartText(c.from);
    const QString end = periodEndText(c.to);
    auto lastRowIds = [](bool inclusive, bool onlyWorked) {
        return QStringLiteral(
                   "with recursive p(g_sn,ck_sn) as (select g.g_sn,(select min(x.ck_sn) from jxc_goodslist x where "
                   "x.g_sn=g.g_sn) from jxc_goods g where g.g_sn<>'00000000'%1 union all select p.g_sn,(select min(x.ck_sn) "
                   "from jxc_goodslist x where x.g_sn=p.g_sn and x.ck_sn>p.ck_sn) from p where p.ck_sn is not null) select "
                   "p.g_sn,(select x.id from jxc_goodslist x where x.g_sn=p.g_sn and x.ck_sn=p.ck_sn and x.gl_kdrq%2? "
                   "order by x.gl_kdrq desc,x.id desc limit 1) as lid from p where p.ck_sn is not null")
            .arg(onlyWorked ? QStringLiteral(" and g.g_sn in (select g_sn from temp.jxchz_work)") : QString(),
                 inclusive ? QStringLiteral("<=") : QStringLiteral("<"));
    };
    if (c.periodOnly)
        return {{QStringLiteral("insert into temp.jxchz_work (g_sn,hz_glkc,hz_glkczje) select p.g_sn,l.gl_kc,l.gl_kczje from (")
                     + lastRowIds(true, false) + QStringLiteral(") p join jxc_goodslist l on l.id=p.lid where l.gl_kdrq>=?"),
                 {end, start}},
                {QStringLiteral("insert into temp.jxchz_work (g_sn,hz_kc,hz_kczje) select p.g_sn,l.gl_kc,l.gl_kczje from (")
                     + lastRowIds(false, true) + QStringLiteral(") p join jxc_goodslist l on l.id=p.lid"),
                 {start}}};
    return {{QStringLiteral("insert into temp.jxchz_work (g_sn,hz_kc,hz_kczje,hz_glkc,hz_glkczje) select q.g_sn,"
                            "coalesce(o.gl_kc,0),coalesce(o.gl_kczje,0),q.gl_kc,q.gl_kczje from (select p.g_sn,l.gl_kc,"
                            "l.gl_kczje,case when l.gl_kdrq<? then l.id else (select x.id from jxc_goodslist x where "
                            "x.g_sn=l.g_sn and x.ck_sn=l.ck_sn and x.gl_kdrq<? order by x.gl_kdrq desc,x.id desc limit 1) "
                            "end as oid from (")
                 + lastRowIds(true, false)
                 + QStringLiteral(") p join jxc_goodslist l on l.id=p.lid) q left join jxc_goodslist o on o.id=q.oid"),
             {start, start, end}}};
}

// Every value of every row of the summary, its stages and its select run
// with the former movements, balances and result texts (`former`, no key
// and no class as the checks read them) or the present ones.
QList<QVariantList> summaryRows(const accounts::JxchzCriteria &c, bool former)
{
    const accounts::JxchzLogic logic;
    const accounts::SqlText result = logic.summarize(c);  // creates the work table; rerun below
    QList<accounts::JxchzStage> stages = logic.stageStatements(c);
    if (former) {
        // The former stages' work rows (which the present stages write on
        // an engine that keeps the sums in the code's order no more).
        db::run(QStringLiteral("create temp table if not exists jxchz_work (g_sn %1, hz_kc double precision default 0, "
                               "hz_kczje double precision default 0, hz_rksl double precision default 0, "
                               "hz_rkzje double precision default 0, hz_cksl double precision default 0, "
                               "hz_ckzje double precision default 0, hz_glkc double precision default 0, "
                               "hz_glkczje double precision default 0)")
                    .arg(db::declaredColumnType(db::conn(), QStringLiteral("TEXT COLLATE NOCASE"))));
        // The former movements bind the period's start and end (the
        // present stage over every goods binds its ranges too).
        stages = {accounts::SqlText{QStringLiteral("delete from temp.jxchz_work"), {}},
                  accounts::SqlText{formerMovementsSql(c), {periodStartText(c.from), periodEndText(c.to)}}};
        for (const accounts::SqlText &st : formerBalancesSql(c))
            stages << st;
    }
    for (const accounts::JxchzStage &st : stages)
        logic.runStage(st);
    QList<QVariantList> rows;
    // The former select grouped and sorted the work rows itself.
    const QString formerResult = QStringLiteral(
        "select w.g_sn,g.g_name,g.dw_name,g.gg_name,g.color_name,c.gc_name,w.gl_kc,w.gl_kczje,w.rksl,w.rkzje,w.cksl,"
        "w.ckzje,w.glkc,w.glkczje from (select g_sn,round(jxc_sum(hz_kc),6) as gl_kc,round(jxc_sum(hz_kczje),6) as gl_kczje,"
        "round(jxc_sum(hz_rksl),6) as rksl,round(jxc_sum(hz_rkzje),6) as rkzje,round(jxc_sum(hz_cksl),6) as cksl,"
        "round(jxc_sum(hz_ckzje),6) as ckzje,round(jxc_sum(hz_glkc),6) as glkc,round(jxc_sum(hz_glkczje),6) as glkczje "
        "from temp.jxchz_work group by g_sn) w join jxc_goods g on g.g_sn=w.g_sn join jxc_goodsclass c on c.gc_sn=g.gc_sn "
        "where 1=1 order by w.g_sn");
    QSqlQuery r = former ? db::run(formerResult) : db::run(result.sql, result.binds);
    const int n = r.record().count();
    while (r.next()) {
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row << r.value(i);
        rows << row;
    }
    return rows;
}

// Two lists of rows, every value compared in order (its type too where
// `sameTypes`); prints the first difference; `total` the sum of the numbers.
bool sameRowLists(const QString &what, const QList<QVariantList> &a, const QList<QVariantList> &b, bool sameTypes,
                  double *total)
{
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        if (i >= a.size() || i >= b.size() || a.at(i).size() != b.at(i).size()) {
            std::printf("  check %-44s DIFFERENT: %lld rows before, %lld after\n", qPrintable(what), qint64(a.size()),
                        qint64(b.size()));
            return false;
        }
        for (qsizetype k = 0; k < a.at(i).size(); ++k) {
            const QVariant &x = a.at(i).at(k);
            const QVariant &y = b.at(i).at(k);
            if (x.isNull() != y.isNull() || (sameTypes && x.metaType() != y.metaType()) || x.toString() != y.toString()) {
                std::printf("  check %-44s DIFFERENT: row %lld column %lld: %s before, %s after\n", qPrintable(what),
                            qint64(i + 1), qint64(k), qPrintable(x.toString()), qPrintable(y.toString()));
                return false;
            }
            bool ok = false;
            const double d = x.toDouble(&ok);
            if (ok)
                *total += d;
        }
    }
    return true;
}

// The summary read with the former and the present stages, every
// value compared in order; prints the row count and the sum of the numbers.
bool sameSummary(const QString &what, const accounts::JxchzCriteria &c)
{
    const QList<QVariantList> a = summaryRows(c, true);
    const QList<QVariantList> b = summaryRows(c, false);
    double total = 0;
    if (!sameRowLists(what, a, b, true, &total))
        return false;
    std::printf("  check %-44s same: %lld rows in the same order, every value equal (sum of numbers %.2f)\n",
                qPrintable(what), qint64(a.size()), total);
    return true;
}

// The detail as it read before its kinds condition became one CASE: the
// present text with the former condition in its place.
QString formerDetailSql(const QString &present)
{
    // The kind as the present text compares it (folded once per row on a server).
    const QString head = QStringLiteral(" and case %1 when 'xs' then 1 ")
                             .arg(db::foldedText(db::conn(), QStringLiteral("l.gl_flag")));
    const QString tail = QStringLiteral(" else 0 end<>0 and l.g_name is not null");
    const qsizetype a = present.indexOf(head);
    const qsizetype b = present.indexOf(tail, a);
    if (a < 0 || b < 0)
        qFatal("the detail's kinds condition is not where the former text expects it");
    return present.left(a)
        + QStringLiteral(" and l.gl_flag in ('xs','cj','qc','ct','xt','pd','db','bs','by','sc','st','ly','lt','jg','bf','pl') "
                         "and not (l.gl_flag in ('qc','db') and l.gl_sl=0) and l.g_name is not null")
        + present.mid(b + tail.size());
}

bool sameKeyedPage(const QString &what, const accounts::JxcmxCriteria &c);

bool sameKeptFigures(const QString &what, const accounts::JxcmxCriteria &c, const QString &rowsFootersSql,
                     const QVariantList &binds);

bool checkDetails(const char *book)
{
    bool same = true;
    for (const Period &p : detailPeriods()) {
        for (bool byCost : {false, true}) {
            accounts::JxcmxCriteria c;
            c.from = p.from;
            c.to = p.to;
            c.byCost = byCost;
            const accounts::SqlText q = accounts::JxcmxLogic::detailSql(c);
            const QString former = formerDetailSql(q.sql);
            const QString what = QStringLiteral("%1 detail %2%3").arg(QString::fromLatin1(book), QString::fromLatin1(p.name),
                                                                     byCost ? QStringLiteral(" by cost") : QString());
            same = statbench::sameResults(qPrintable(what), former, q.binds, q.sql, q.binds) && same;
            const QString footers = QStringLiteral(
                "select count(*),jxc_total(rksl),jxc_total(rkje),jxc_total(cksl),jxc_total(ckje) from (%1) jxc_grid_src");
            same = statbench::sameResults(qPrintable(what + QStringLiteral(" footers")),
                                          footers.arg(GridModel::unorderedSql(former)), q.binds,
                                          footers.arg(GridModel::unorderedSql(q.sql)), q.binds)
                && same;
            same = sameKeyedPage(what + QStringLiteral(" page by keys"), c) && same;
            same = sameKeptFigures(what + QStringLiteral(" kept totals footers"), c,
                                   footers.arg(GridModel::unorderedSql(former)), q.binds)
                && same;
        }
    }
    return same;
}

// The footers the window takes from the ledger's kept totals (where it
// takes them) against those of the former statement's rows: the count and
// the four sums, each to the last digit.
bool sameKeptFigures(const QString &what, const accounts::JxcmxCriteria &c, const QString &rowsFootersSql,
                     const QVariantList &binds)
{
    const std::optional<accounts::JxcmxFigures> kept = accounts::JxcmxLogic::keptFigures(c);
    if (!kept)
        return true;
    QSqlQuery r = db::run(rowsFootersSql, binds);
    if (!r.next())
        qFatal("the rows' footers gave no row");
    const QList<QVariantList> a{{r.value(0).toLongLong(), r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble(),
                                 r.value(4).toDouble()}};
    const QList<QVariantList> b{{kept->count, kept->rksl, kept->rkje, kept->cksl, kept->ckje}};
    double total = 0;
    if (!sameRowLists(what, a, b, true, &total))
        return false;
    std::printf("  check %-44s same: the count and the four sums equal to the rows' (sum of numbers %.2f)\n",
                qPrintable(what), total);
    return true;
}

// The first page and the footers of a grid as the window's, cut from the
// rows' keys and the former way (from the rows read whole): every value of
// the page's rows in order, the count and the four sums.
bool sameKeyedPage(const QString &what, const accounts::JxcmxCriteria &c)
{
    const accounts::SqlText q = accounts::JxcmxLogic::detailSql(c);
    const QStringList sums{QStringLiteral("rksl"), QStringLiteral("rkje"), QStringLiteral("cksl"), QStringLiteral("ckje")};
    QList<QVariantList> got[2];
    for (const bool keyed : {true, false}) {
        DataGrid grid;
        grid.setUniqueKey(accounts::JxcmxLogic::uniqueKey());
        grid.model()->setBoundedSort(true);
        // As the window's grid: more workers where it cuts the page from keys.
        grid.model()->setWholeTableReads(keyed && db::pagesCutFromKeys(db::conn()) && accounts::periodReadsByScan(c.from, c.to));
        if (keyed)
            tellDetailKeys(grid.model(), c);
        grid.addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"))->setFooterCount(QStringLiteral("记录数："));
        for (const QString &f : sums)
            grid.addColumn(f, f)->setFooterSum();
        grid.setQuery(q.sql, q.binds);
        GridModel *m = grid.model();
        QList<QVariantList> &rows = got[keyed ? 0 : 1];
        for (int r = 0; r < m->fetchedCount(); ++r) {
            QVariantList row;
            for (int f = 0; f < m->fields().size(); ++f)
                row << m->rawValue(r, f);
            rows << row;
        }
        QVariantList figures{m->totalCount()};
        for (const QString &f : sums)
            figures << m->sum(f);
        rows << figures;
    }
    const QList<QVariantList> &a = got[1];
    const QList<QVariantList> &b = got[0];
    double total = 0;
    if (!sameRowLists(what, a, b, false, &total))
        return false;
    std::printf("  check %-44s same: %lld page rows in the same order and the footers, every value equal (sum of "
                "numbers %.2f)\n",
                qPrintable(what), qint64(a.size() - 1), total);
    return true;
}

bool checkSummaries(const char *book)
{
    bool same = true;
    for (const Period &p : stockbench::datedPeriods()) {
        for (bool periodOnly : {true, false}) {
            for (bool byCost : {false, true}) {
                accounts::JxchzCriteria c;
                c.from = p.from;
                c.to = p.to;
                c.periodOnly = periodOnly;
                c.byCost = byCost;
                same = sameSummary(QStringLiteral("%1 summary %2%3%4").arg(QString::fromLatin1(book), QString::fromLatin1(p.name),
                                                                          periodOnly ? QStringLiteral(" 统计本期") : QString(),
                                                                          byCost ? QStringLiteral(" by cost") : QString()),
                                   c)
                    && same;
            }
        }
    }
    return same;
}

// Spreads the ledger's rows over every kind the detail and the summary read, with
// negative, zero and NULL quantities, cost amounts, the placeholder goods
// and rows without goods code, so the checks see every branch.
//
// The update sets columns the kept totals watch: a server keeps them by a
// plpgsql row trigger on update (two upserts and a delete a row, more than
// 11 minutes for 10^6 rows). So the totals' triggers are dropped around
// the update (the engine's own drops, the first statements that make
// them), the totals are built again from every row by the program's own
// rebuild, and the triggers made again, all in the update's transaction.
void varyKinds()
{
    const QString kinds = QStringLiteral("xs,cj,qc,pd,ct,xt,db,lt,sc,jg,ws,by,cf,kb,ly,st,pl,wp,bs,wt,dh,bf,XS,Db,zz");
    const QStringList k = kinds.split(QLatin1Char(','));
    QStringList when;
    for (int i = 0; i < k.size(); ++i)
        when << QStringLiteral("when %1 then '%2'").arg(i).arg(k.at(i));
    Transaction t;
    const QStringList triggers = ledgerTotalsTriggers(db::conn());
    for (const QString &s : triggers)
        if (s.startsWith(QLatin1String("drop trigger"), Qt::CaseInsensitive))
            db::execSql(s);
    db::execSql(QStringLiteral("update jxc_goodslist set gl_flag=case (id*7)%") + QString::number(k.size())
                + QLatin1Char(' ') + when.join(QLatin1Char(' '))
                + QStringLiteral(" end,gl_sl=case id%9 when 0 then -gl_sl when 1 then 0 when 2 then null "
                                 "when 3 then -gl_sl*1.5 else gl_sl end,gl_zcb=gl_zje*0.75+id%3,"
                                 "g_sn=case id%997 when 0 then '00000000' when 1 then null else g_sn end"));
    rebuildLedgerTotals(db::conn());
    for (const QString &s : triggers)
        db::execSql(s);
    t.commit();
    // A server's planner figures of the ledger and its totals as they are now.
    benchkit::settleServerTables();
}

// --summary: the summary's figures and checks only (the detail's take as long again).
bool g_summaryOnly = false;

QList<Figure> measureAll(int repeat)
{
    return (g_summaryOnly ? QList<Figure>() : measureDetail(repeat)) + measureSummary(repeat);
}

bool g_same = true;

// With --detail-only: the detail's figures and its checks on the generated
// ledger only (no summary, no varied kinds: the book stays as generated,
// so --reuse can open it again).
bool g_detailOnly = false;

QList<Figure> measureAndCheck(int repeat)
{
    if (g_detailOnly) {
        const QList<Figure> figures = measureDetail(repeat);
        if (g_windowOnly)
            return figures;
        g_same = checkDetails("generated") && g_same;
        return figures;
    }
    const QList<Figure> figures = measureAll(repeat);
    g_same = (g_summaryOnly || checkDetails("generated")) && g_same;
    g_same = checkSummaries("generated") && g_same;
    varyKinds();
    g_same = (g_summaryOnly || checkDetails("varied kinds")) && g_same;
    g_same = checkSummaries("varied kinds") && g_same;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        g_stages = g_stages || qstrcmp(argv[i], "--stages") == 0;
        g_summaryOnly = g_summaryOnly || qstrcmp(argv[i], "--summary") == 0;
        g_detailOnly = g_detailOnly || qstrcmp(argv[i], "--detail-only") == 0;
        g_monthsOnly = g_monthsOnly || qstrcmp(argv[i], "--months") == 0;
        g_windowOnly = g_windowOnly || qstrcmp(argv[i], "--window-only") == 0;
    }
    const int rc = stockbench::runReportBench(argc, argv, "ledger detail and summary benchmark",
                                              stockbench::generateDated, measureAndCheck);
    if (!g_same) {
        std::printf("DIFFERENT results: see the checks above\n");
        return 1;
    }
    return rc;
}
