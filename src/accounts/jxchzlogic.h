// The purchase-sales-stock summary without widgets: per goods the stock
// before the period, what came in and went out in it and the stock at its
// end, over all warehouses or one, by sale value or by cost.
//
// The figures are built in set-based stages into work rows, which the last
// stage sums per goods in the order of g_sn (temp.jxchz_sum); on an engine
// that keeps a table in its key's order (SQLite) each stage writes its
// figures straight into its goods' sums kept by the code (temp.jxchz_keyed),
// with no work rows and no last stage. The select joins those sums to the
// goods. The work rows live in temporary tables of
// the connection (temp.jxchz_work), so two workstations of one operator never
// see or delete each other's rows; the shared table jxc_jxchz stays the
// stock query's. Opening and closing take, for each goods and warehouse its
// ledger rows name (whether the warehouse still exists or not), the last
// ledger row before the period and up to its end, by seeks on the ledger's
// (g_sn, ck_sn, gl_kdrq, id) index, or from the ledger's kept last row of
// each pair (jxc_gllast) where few of them lie after the period's end:
// only those pairs then seek. The pairs come, by what the period and
// the ledger's shape make cheapest, from the period's own rows (the closing
// with "统计本期" over a short period), from one pass over that index that
// also finds each pair's last dates, or from walking each goods' warehouses
// by seeks (see stageStatements). The movements are one pass over the
// period through the (gl_kdrq, gl_flag) index. The goods key takes a
// ledger row whose own goods columns or whose goods record match it, and the
// listing keeps the goods whose record matches: all four figures of a goods
// renamed after posting come from the same rows.
#pragma once

#include "accounts/goodsfilter.h"
#include "docframe/docdescriptor.h"
#include "report/reportmodel.h"

#include <QSqlDatabase>
#include <QString>

namespace jxc::accounts {

using docframe::SqlText;

// The progress note of the summary's stages.
inline const QString kJxchzProgressText = QStringLiteral("正在汇总进销存数据……");

// A stage of the summary: a statement, and where selectAt is above 0 a
// write "insert into temp.<table> (<columns>) " followed from that index by
// a select whose rows are read first and then written (db::insertRowsRead:
// a select a server may run in parallel workers, which it never gives an
// insert's select). Run so by JxchzLogic::runStage(); as a plain statement
// it writes the same rows.
struct JxchzStage : SqlText {
    JxchzStage(SqlText statement, qsizetype at = 0) : SqlText(std::move(statement)), selectAt(at) {}
    qsizetype selectAt = 0;
};

struct JxchzCriteria : GoodsFilterCriteria {
    bool byCost = false;       // "按成本价统计"
    bool periodOnly = true;    // "统计本期": only goods that moved in the period
};

class JxchzLogic {
public:
    explicit JxchzLogic(QSqlDatabase database);
    JxchzLogic();  // the account-set connection

    // Runs the stages into the connection's work rows and returns the select
    // over them: g_sn, g_name, dw_name, gg_name, color_name, gc_name, gl_kc,
    // gl_kczje, rksl, rkzje, cksl, ckzje, glkc, glkczje, ordered by g_sn.
    // With no warehouse to read nothing runs and the statement is empty.
    // The stages report progress (kJxchzProgressText); throws
    // OperationCancelled when the operator cancels.
    SqlText summarize(const JxchzCriteria &c) const;
    // The rows of the last summary's statement (for the print).
    report::Report listReport(const JxchzCriteria &c) const;

    // The statements summarize() runs, in order (for the plan checks).
    QList<JxchzStage> stageStatements(const JxchzCriteria &c) const;
    // Runs one of them as summarize() does, in its transaction and settings
    // (a stage whose select is read first, SqlText::selectAt, so).
    void runStage(const JxchzStage &stage) const;

    // The balances read the ledger's kept last rows of the goods and
    // warehouses where at most one in `share` of them lies after the
    // period's end (those seek their row up to it); 0: never, every pair
    // seeks. By default 4.
    void setKeptRowsShare(qint64 share) { m_keptRowsShare = share; }

private:
    SqlText resultSql(const JxchzCriteria &c) const;
    QSqlDatabase m_db;
    qint64 m_keptRowsShare = 4;
};

} // namespace jxc::accounts
