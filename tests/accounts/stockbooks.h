// A month of stock business of every kind, posted by the real audits (the
// ledger kit's postings) for the ledger detail and summary tests, and small
// readers over their grids.
#pragma once

#include "ledgerkit.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace jxc {
class DataGrid;
}

namespace stockbooks {

// The business of March 2024 (main warehouse 100001 unless said):
//  02-28 opening G1 50 @5
//  03-02 CJ G1 20x5, G2 20x4, G4 10x2 (and a payment difference of -5 on the
//        placeholder goods: paid 205 of 210... see the source)
//  03-03 CT G1 2x5
//  03-04 XS G1 3x20 (cost 5), G1 -1x20 (a sale line taken back)
//  03-05 XT G1 1x20
//  03-06 PD G2 counted 17 (3 short)
//  03-07 DB G1 3 to 100002
//  03-08 BS G1 1, BY G1 2
//  03-09 SC G3 5x8, ST G3 1x8
//  03-10 LY G2 4x4; 03-11 LT G2 1 of it
//  03-12 JG G4 2 @17 with material G2 1
//  03-13 product scrap G4 1 (bf, written by the ledger kit)
//  03-20 XS G1 2x20 with a payment difference of -3 on the placeholder goods
void postMarch();

// A scrap row of `qty` (negative ledger quantity), stock and totals moved.
void postScrap(const QString &number, const QString &date, const QString &warehouse, const QString &goods, double qty,
               double price);

// Warehouse binding on, and logged in as an operator (code 200009) whose
// code stands in no warehouse's ck_asn.
void bindToNoWarehouse();

// "field=value|..." of every grid row for the fields given.
QStringList rows(const jxc::DataGrid *grid, const QStringList &fields);
// The row of a grid as a map of its texts.
QMap<QString, QString> row(const jxc::DataGrid *grid, int r);

// The plan lines of a statement that read the stock ledger by a bare scan
// (no index); the ledger indexes the plan names are added to `indexes`.
QStringList ledgerScans(const QString &sql, const QVariantList &binds, QStringList *indexes);

} // namespace stockbooks
