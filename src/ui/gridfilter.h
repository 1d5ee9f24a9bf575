// The view filter of a DataGrid: a list of conditions on columns joined by
// OR. A row passes when any item matches; an empty filter lets every row pass.
//
// "contains": the column's text holds the item's text; letters A-Z match
// either case (other letters, Chinese included, match exactly);
// NULL counts as an empty text; "%" and "_" are plain characters.
// "equals": the column's value equals the item's text (a number column
// compares as a number; text that is no number is refused with
// numberFilterRefusal before any statement runs).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace jxc {

struct GridFilterItem {
    enum class Op { Contains, Equals };
    QString field;
    Op op = Op::Contains;
    QString text;

    bool operator==(const GridFilterItem &o) const { return field == o.field && op == o.op && text == o.text; }
};

class GridFilter {
public:
    GridFilter &contains(const QString &field, const QString &text)
    {
        m_items.append({field, GridFilterItem::Op::Contains, text});
        return *this;
    }
    GridFilter &equals(const QString &field, const QString &text)
    {
        m_items.append({field, GridFilterItem::Op::Equals, text});
        return *this;
    }
    // The same text as "contains" on each of `fields` (the search boxes).
    static GridFilter containsAny(const QStringList &fields, const QString &text)
    {
        GridFilter f;
        for (const QString &field : fields)
            f.contains(field, text);
        return f;
    }

    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<GridFilterItem> &items() const { return m_items; }
    bool operator==(const GridFilter &o) const { return m_items == o.m_items; }

private:
    QList<GridFilterItem> m_items;
};

// The case folding of "contains": A-Z to a-z, nothing else.
QString foldLatinCase(const QString &text);

// The refusal of an "equals" item on a number column whose text is no
// number the books hold (shown instead of running the statement).
QString numberFilterRefusal(const QString &text);

} // namespace jxc
