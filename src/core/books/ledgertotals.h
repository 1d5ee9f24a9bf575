// The ledger's kept totals (jxc_glhz): per goods, warehouse, kind and sign
// of the quantity, the number of ledger rows and the sums of their
// quantities and amounts, in whole millionths, kept by the engine on every
// write of the ledger (db/keptsums.h). A reader over most of the ledger
// takes these totals and subtracts the rows outside its period instead of
// reading every row.
//
// Columns: g_sn, ck_sn (NULL kept as ''), gl_flag (lower case), hz_sign
// (1, -1 or 0 for a quantity that is zero or NULL), hz_n (rows), hz_sl
// (quantity), hz_zje (amount), hz_azje (magnitudes of the amounts), hz_azcb
// (magnitudes of the costs), hz_odd (rows with a figure that is not a whole
// number of millionths below 10^9: their totals are not exact).
//
// The totals' own tally (jxc_glhzn, one row), kept by triggers on the
// totals in the same statement as their change: hz_n (the rows the totals
// count, the sum of their hz_n), hz_odd (total rows that are not exact: an
// inexact figure, a sum of 2^53 millionths or more, a negative count, a
// NULL). The check before a read asks this row only; whether the totals
// still count the ledger's rows is the consistency check's question
// (ledgerTotalsAgree), asked where the books come from outside the
// program's own writes.
#pragma once

#include "core/db/keptsums.h"
#include "core/db/keptlast.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace jxc {

inline const QString kLedgerTotalsTable = QStringLiteral("jxc_glhz");
inline const QString kLedgerTotalsTallyTable = QStringLiteral("jxc_glhzn");

inline const QString kLedgerLastTable = QStringLiteral("jxc_gllast");

const db::KeptTotalsDesign &ledgerTotalsDesign();
// The ledger's kept last rows (jxc_gllast): per goods and warehouse, the
// id, date (gl_kdrq) and balance figures (gl_kc, gl_kczje) of its last
// ledger row by date and then id (rows without a goods, warehouse or date
// left out), kept by triggers on the ledger (db/keptlast.h). The triggers,
// functions, shapes, rebuild and agreement of the totals below include
// theirs.
const db::KeptLastDesign &ledgerLastDesign();
// The last rows' triggers alone, their file names, and the last rows made
// again from the ledger (the caller holds the write transaction).
QStringList ledgerLastTriggers(const QSqlDatabase &database);
QStringList ledgerLastTriggerNames();
void rebuildLedgerLastRows(QSqlDatabase database);
// One row of one column, 1 when the kept last rows are the ledger's.
QString ledgerLastAgreementSql();
// The statements that make the triggers keeping the totals on `database`'s
// engine (none where the engine does not keep them).
QStringList ledgerTotalsTriggers(const QSqlDatabase &database);
// The same triggers as a set's SQLite file holds them, their names and the
// table each is on (the ledger's, then the tally's on the totals).
QStringList ledgerTotalsFileTriggers();
QStringList ledgerTotalsTriggerNames();
QStringList ledgerTotalsTriggerTables();
// A server's trigger functions, and the triggers' shapes its catalog shows
// (db::keptTotalsServerTriggerShapes).
QStringList ledgerTotalsServerFunctions();
// Those functions as sets of the version before 2026-12-17 hold them
// (db::keptFormerServerFunctions): the catalog check leaves them to the
// upgrade.
QStringList ledgerTotalsFormerServerFunctions();
QHash<QString, QString> ledgerTotalsServerTriggerShapes();
// Empties the totals and fills them again from every ledger row (one
// grouped read), their tally from them, and the last rows (where the set
// has their table). The caller holds the write transaction.
void rebuildLedgerTotals(QSqlDatabase database);
// Makes the tally from the totals as they are. The caller holds the write
// transaction.
void fillLedgerTotalsTally(QSqlDatabase database);
// True when the totals may stand for the ledger's rows: the engine keeps
// them, their tally is one row that finds every figure exact, and the
// books were not found with totals that disagree with the ledger
// (distrustLedgerTotals). One row read. A reader that gets false reads the
// rows.
bool ledgerTotalsUsable(QSqlDatabase database);
// The consistency check: one row of one column, 1 when the tally is one
// row, counts as many rows as the ledger holds and as the totals count,
// and as many inexact total rows as there are, and the kept last rows are
// the ledger's (ledgerLastAgreementSql); else 0. One text for both
// engines (a set file's check reads it too).
QString ledgerTotalsAgreementSql();
bool ledgerTotalsAgree(QSqlDatabase database);
// The books of the file `path` were found with totals that disagree with
// their ledger (a file written around the program): until they are built
// again (rebuildLedgerTotals) no reader of this program takes them.
void distrustLedgerTotals(const QString &path);
bool ledgerTotalsDistrusted(const QString &path);

} // namespace jxc
