// The lines of a kind's descriptor (docdescriptor.h): what a new line is
// built from and how it is written, the line dialog's further fields and
// its grid that follows the quantity.
#pragma once

#include "docframe/docblocks.h"
#include "docframe/doccolumns.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariantMap>
#include <functional>

namespace jxc::docframe {

// The gift mark of a gift line.
inline const QString kGiftMark = QStringLiteral("(赠品)");

class DocEntry;

// The document a browser's picks or a line dialog's line go to: the entry
// tab's unsaved document, or the pending document `headerId` selected on
// tab 2.
struct TargetDocument {
    DocEntry *entry = nullptr;  // the entry tab's: the unsaved document
    QDate documentDate;         // the document date (a fresh number is of that date; a pending document's prices and costs)
    qint64 headerId = 0;        // pending: the pending document
    QString partner;            // the document's partner code
    QString warehouse;          // the document's warehouse code
    QString warehouseIn;        // two-warehouse kinds: the incoming warehouse
};

// Where a new line comes from.
enum class LineSource { Browser, Barcode, Dialog, Pending, Other };

// What a new line is built from.
struct LineContext {
    QVariantMap goods;       // the jxc_goods row
    QString partner;
    QString warehouse;       // the document's (outgoing) warehouse
    QString warehouseIn;     // the incoming warehouse of two-warehouse kinds
    QDate date;              // the document date
    QTime time;              // the time of day, where the kind keeps it
    LineSource source = LineSource::Other;
    QString number;          // the unsaved document's number (barcode scans)
};

// One line as it is written: the frame fills quantity, price, amount and
// remark; the kind's completeLine fills the columns it maps.
struct LineRow {
    QString goods;
    double quantity = 1;
    double price = 0;
    double amount = 0;
    QString remark;
    double discount = 1;
    double cost = 0;
    double costTotal = 0;
    QString gift;
    double salePrice = 0;
    double bookQuantity = 0;
    QString warehouse;
    QVariantMap flags;       // further columns written as given (column → value)
};

// A field of the line dialog beyond quantity, price and amount (a
// processing line's order number and piece rate); its value travels in
// LineValues::fields and LineRow::flags.
struct LineFieldDef {
    QString name;         // objectName: "tddh"
    QString caption;      // "订单号："
    QString lineColumn;   // the line's column: "jg_ddh"
    QString pickColumn;   // the pick's column in jxc_tempspxf: "t_ddh"
    bool number = false;  // an amount edit, else a text edit (trimmed, stored as typed)
    int maxLength = 0;
    QString goodsColumn;  // a new pick's or line's value from the goods row ("g_tsjf"); '' none
};

// A grid of the line dialog below its inputs that follows the quantity (a
// product's components with their demand and stock).
struct LineDetailDef {
    QString caption;      // the grid's group caption
    ColumnDefs columns;
    // The rows for the goods edited and a quantity; unset: no grid.
    std::function<SqlText(const QVariantMap &goods, double quantity)> sql;
    std::function<bool()> shown;  // unset: shown
    QString alertField;   // a row whose field is not 0 is drawn red
};

} // namespace jxc::docframe
