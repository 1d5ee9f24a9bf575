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
#pragma once

#include "core/db/keptsums.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace jxc {

inline const QString kLedgerTotalsTable = QStringLiteral("jxc_glhz");

const db::KeptTotalsDesign &ledgerTotalsDesign();
// The statements that make the triggers keeping the totals on `database`'s
// engine (none where the engine does not keep them).
QStringList ledgerTotalsTriggers(const QSqlDatabase &database);
// The same triggers as a set's SQLite file holds them, and their names.
QStringList ledgerTotalsFileTriggers();
QStringList ledgerTotalsTriggerNames();
// A server's trigger functions, and the triggers' shapes its catalog shows
// (db::keptTotalsServerTriggerShapes).
QStringList ledgerTotalsServerFunctions();
QHash<QString, QString> ledgerTotalsServerTriggerShapes();
// Empties the totals and fills them again from every ledger row (one
// grouped read). The caller holds the write transaction.
void rebuildLedgerTotals(QSqlDatabase database);
// True when the totals may stand for the ledger's rows: the engine keeps
// them, they count as many rows as the ledger has, and every figure they
// sum is exact. A reader that gets false reads the rows.
bool ledgerTotalsUsable(QSqlDatabase database);

} // namespace jxc
