// The line dialog without widgets: one goods item with its stock and its
// recent purchases, and the quantity, unit price, amount and remark of a new
// pick, a pick, an unsaved line or a line of a pending document.
#pragma once

#include "docframe/docdescriptor.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace jxc::docframe {

class DocEntry;

// The hand-over modes (gSeleMode) of the line dialog, "<key>_<suffix>".
enum class LineMode {
    AddScratch,     // "_add": a new pick
    ModifyScratch,  // "_modi": a pick
    NewLine,        // "_new": a new line of the unsaved document
    EntryLine,      // "<key>": a line of the unsaved document
    PendingLine,    // "_modish": a line of a pending document
    Unknown,
};
LineMode lineModeOf(const DocKind &kind, const QString &modeText);
QString lineModeText(const DocKind &kind, LineMode mode);

// The line edited and its document (NewLine: the unsaved one; PendingLine:
// the pending one; the stock shown is its warehouse's).
struct LineTarget : TargetDocument {
    LineMode mode = LineMode::Unknown;
    QString goods;          // gSeleKey
    qint64 rowId = 0;       // the pick or line edited
};

struct LineValues {
    double price = 0;
    double quantity = 1;
    double amount = 0;
    QString remark;
    double discount = 1;  // kinds with a discount column
    double cost = 0;      // kinds with a cost column
    double salePrice = 0; // the goods' sale price, or the edited line's where the kind stores one
    QVariantMap fields;   // the kind's line fields by name (LineFieldDef)
};

// A line field's value as stored: a number, or the text trimmed and as typed.
QVariant lineFieldValue(const LineFieldDef &field, const QVariantMap &fields);
// Writes the kind's line fields into a pick's columns.
void writePickFields(const DocKind &kind, qint64 pickId, const QVariantMap &fields);

class LineEditor {
public:
    explicit LineEditor(const DocKind &kind) : m_kind(&kind) {}
    const DocKind &kind() const { return *m_kind; }

    // The activation: goods row, stock in the target's warehouse, default
    // price, and the edited row's values in the modes that edit one.
    void open(const LineTarget &target);
    const LineTarget &target() const { return m_target; }
    const QVariantMap &goods() const { return m_goods; }
    QString stockText() const { return m_stock; }
    LineValues initialValues() const { return m_values; }
    SqlText historySql() const;
    // The context of the line (goods, partner, warehouses, date).
    LineContext context() const;

    static double amountOf(double quantity, double price);
    // Gift lines: price 0, amount 0, discount 1, the gift mark, the cost at
    // the document date taken afresh.
    void setGift(bool gift) { m_gift = gift; }
    bool isGift() const { return m_gift; }
    // The price from a typed amount; the price as it was for quantity 0.
    static double priceOf(double amount, double quantity, double price);

    // OK: refuses a quantity of 0 ("数量不能为0！"), then writes. True when written.
    bool write(const LineValues &values);

private:
    const DocKind *m_kind;
    LineTarget m_target;
    // PendingLine: the pending document as the dialog opened on it; a
    // write over a document changed since is refused.
    QString m_seenStamp;
    QVariantMap m_goods;
    QString m_stock;
    LineValues m_values;
    bool m_gift = false;
};

} // namespace jxc::docframe
