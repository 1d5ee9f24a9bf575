// The visible columns of the query lists as data: field, caption, how the
// value is shown, whether it is a cost (hidden without the cost right) and
// whether the footer sums it. The first column's footer counts the rows.
#pragma once

#include <QList>
#include <QString>

namespace jxc::production {

struct QueryColumn {
    enum class Kind {
        Text,
        Quantity,  // the quantity display format
        Amount,    // the amount display format
        Fixed2,    // two decimals, "0.00;-0.00"
    };
    QString field;
    QString caption;
    Kind kind = Kind::Text;
    bool cost = false;  // hidden without gShowCostPrice
    bool sum = false;   // summed in the footer
};
using QueryColumns = QList<QueryColumn>;

// Shorthands for the tables of columns.
inline QueryColumn textColumn(const QString &field, const QString &caption) { return {field, caption}; }
inline QueryColumn quantityColumn(const QString &field, const QString &caption, bool sum = true)
{
    return {field, caption, QueryColumn::Kind::Quantity, false, sum};
}
inline QueryColumn amountColumn(const QString &field, const QString &caption, bool sum = true, bool cost = true)
{
    return {field, caption, QueryColumn::Kind::Amount, cost, sum};
}

} // namespace jxc::production
