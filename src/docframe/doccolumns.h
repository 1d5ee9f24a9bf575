// Grid columns as a kind's descriptor lists them (docdescriptor.h): the
// field, caption, width, role and footer of each column.
#pragma once

#include <QList>
#include <QString>

namespace jxc::docframe {

// Grid columns as the descriptor lists them; the frame applies the display
// formats and the visibility rules by role.
enum class ColumnRole {
    Text,
    Price,     // price or amount: amount format, hidden without the cost right
    Amount,    // price or amount with a footer sum
    Money,     // price or amount shown to every operator (a transfer's sale price)
    Quantity,  // quantity format
    Colour,    // visible when cs_ys is on
    Remark,    // visible unless cs_possk is "0"/"False"
    Hidden,
};
enum class ColumnFooter {
    None,
    Sum,         // the column's sum
    Count,       // footerText ("记录数：" when empty) and the row count
    Label,       // footerText alone
    CountValue,  // the row count alone (beside a Label column)
};
struct ColumnDef {
    QString field;
    QString caption;
    int width = 80;
    ColumnRole role = ColumnRole::Text;
    ColumnFooter footer = ColumnFooter::None;
    QString footerText;
    // Shown only while this parameter is on (e.g. discount columns with
    // cs_jhzk); '' for always.
    QString visibleParam = QString();
};
using ColumnDefs = QList<ColumnDef>;
inline ColumnDef column(const QString &field, const QString &caption, int width, ColumnRole role = ColumnRole::Text,
                        ColumnFooter footer = ColumnFooter::None, const QString &footerText = QString())
{
    return {field, caption, width, role, footer, footerText, QString()};
}
// The same from literals (field in Latin-1, captions in UTF-8), as the kinds' tables write them.
inline ColumnDef column(const char *field, const char *caption, int width, ColumnRole role = ColumnRole::Text,
                        ColumnFooter footer = ColumnFooter::None, const char *footerText = nullptr)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), width, role, footer,
            footerText ? QString::fromUtf8(footerText) : QString(), QString()};
}

} // namespace jxc::docframe
