// Books for the stock tests: the ledger kit of the core tests (a fresh
// account set, trade documents audited through the core postings, the stock
// and production audits posted through LedgerBook as their windows post
// them, snapshots and the invariant checker), plus a third warehouse,
// goods classes and the history the stock query and tools are tried on.
#pragma once

#include "ledgerkit.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class QWidget;

namespace kcbooks {

using namespace ledgerkit;

// Warehouses 100001 主仓库, 100002 分仓库, 100003 门市仓; classes 1001 饮料 and
// 100101 果汁 under it; goods G1..G4 in class 1000, J1 (果汁, in 100101) and
// S1 (饮料, in 1001).
void addStockMasterData();

// A history over the three warehouses with purchases, sales, a purchase
// return, a customer return, a transfer, a loss, an overflow, a negative
// count difference and a zero crossing (see kcbooks.cpp for the figures).
void postStockHistory();

// The books without the operator's work rows (what the tools may change);
// `withoutAverage` leaves g_pjjj out.
QMap<QString, QStringList> books(bool withoutAverage = false);
// The tables a tool run must leave byte-identical, work rows aside: the
// ledger, stock, goods and the document lines the outbound sync touches.
QMap<QString, QStringList> wholeBooks(bool withoutAverage = false);

// The columns of a statement's first row joined with '/' ("" without a
// row), read as values and written the same on every engine: a double with
// up to fifteen significant digits and ".0" when whole (2.0, 4.75), a NULL
// as `nullText`.
QString rowText(const QString &sql, const QVariantList &binds = {}, const QString &nullText = QStringLiteral("-"));
// Every row as rowText, the rows joined with ','.
QString rowsText(const QString &sql, const QVariantList &binds = {}, const QString &nullText = QStringLiteral("-"));
// The columns of the first row joined with '/', each number with
// `decimals` decimals.
QString fixedText(const QString &sql, const QVariantList &binds = {}, int decimals = 2);

// A fresh account set with the stock master data and history posted.
std::unique_ptr<LedgerSet> stockBooks();

} // namespace kcbooks
