// Pieces the period statements over the stock ledger share: the period's
// bounds, the goods keyword, the warehouse choice, the column sets that a
// window's grid and its print both take, and the print restricted to them.
#pragma once

#include "accounts/statbase.h"
#include "report/reportmodel.h"
#include "ui/datepresets.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace jxc::accounts {

// Percent: a ratio in per cent, shown with two decimals and never with the
// currency sign.
enum class ColumnKind { Text, Amount, Quantity, Percent };

// One column of a statement's grid and of its print.
struct StatColumn {
    QString field;
    QString caption;
    ColumnKind kind = ColumnKind::Text;
    bool sum = false;  // summed in the footer
};
using ColumnSet = QList<StatColumn>;

inline StatColumn textColumn(const char *field, const char *caption)
{
    return {QLatin1String(field), QString::fromUtf8(caption)};
}
inline StatColumn amountColumn(const char *field, const char *caption, bool sum = false)
{
    return {QLatin1String(field), QString::fromUtf8(caption), ColumnKind::Amount, sum};
}
inline StatColumn percentColumn(const char *field, const char *caption)
{
    return {QLatin1String(field), QString::fromUtf8(caption), ColumnKind::Percent, false};
}
inline StatColumn quantityColumn(const char *field, const char *caption)
{
    return {QLatin1String(field), QString::fromUtf8(caption), ColumnKind::Quantity, true};
}

QStringList fieldsOf(const ColumnSet &columns);

// What decides a statement's columns: the price rights and the colour and
// remark parameters. A window builds its grid from all() once and shows the
// columns of current() at every activation.
struct ColumnRights {
    bool cost = true;    // gShowCostPrice
    bool sale = true;    // gShowSalePrice
    bool colour = true;  // cs_ys not "0"/"False"
    bool remark = true;  // cs_possk not "0"/"False"
    static ColumnRights current();
    static ColumnRights all() { return {}; }
};

// The ledger rows newest first, for a statement whose period comes from
// periodRowsCondition, given the same choice (`byScan`: periodReadsByScan): on SQLite a period read through the date index walks
// its id list backwards, a period read by one scan walks the table
// backwards, and either way the first page reads only its own rows instead
// of sorting every row of the period; a server reads a short period
// through the date index and sorts it, and walks its primary key backwards
// for a period over most of the ledger where a grid's first page lies among
// the ledger's newest rows, else reads it by a scan and sorts it
// (db::newestFirstOrderOfScan). `q` is the statement up to its order; ''
// for a statement whose grid sorts it (q.newestByGrid).
QString newestById(const AccountSql &q, bool byScan);

// The same for a list whose grid reads it by id (DataGrid::setUniqueField),
// given whether its reader takes the rows as they come (`ordered`, a
// print). Where a period read by a scan has its first page among the
// ledger's newest rows, or on SQLite, it is newestById's order. Elsewhere
// (a server, a list of kinds the ledger's newest rows are not of) the page
// would be a sort of every row of the period and the grid's figures a
// second read of them all: the statement is left without an order for the
// grid to read by id instead (q.newestByGrid, q.fewRows), one read of the
// period's narrow rows (each row's id and summed figures: the figures and
// the page's ids), then the page's rows by their ids.
QString newestByIdOrByGrid(AccountSql &q, bool byScan, bool ordered);

// The period condition of a list shown newest first, for the ledger rows
// (alias a) of `kinds`; sets q.fewRows from the period. `ordered` (a print,
// or any reader that takes the rows as they come): periodRowsCondition,
// the order then given by newestById. Else, for a short period, the
// statement is left without an order for the grid to sort by id and read
// by id (q.newestByGrid, periodRangeCondition); a period read by a scan
// keeps its own order (the grid reads its first page by the select's own
// newest-first walk or sort, db::newestFirstOrderOfScan).
QString newestFirstListPeriod(AccountSql &q, const QDate &from, const QDate &to, const QStringList &kinds, bool ordered,
                              bool byScan);

// The print variables date1 and date2 of a period ("yyyy-MM-dd").
QMap<QString, QString> periodVariables(const QDate &from, const QDate &to);

// The warehouse choice of a statement with a warehouse combo:
// kAllWarehouses every warehouse, a code one of them, empty when the combo
// has no item (an operator bound to warehouses whose code stands in no
// warehouse's ck_asn): the statement then lists nothing and runs nothing.

// The goods keyword's columns of the ledger rows (alias a): code, name and
// search code.
QList<KeyColumn> goodsKeyColumns();

// The warehouses the operator may choose, as the combo lists them: every
// warehouse after "所有仓库" (code "-1"), or, for an operator bound to
// warehouses, only his own and no "all" item.
QList<QPair<QString, QString>> warehouseChoices();

// A list print: report/<templateName>.fr3 with the rows of `q` as the
// dataset `templateName`, carrying only the fields of `columns`. A table of
// the template over that dataset shows exactly these columns (its own
// columns of those fields keep their layout, the others are dropped; a
// table without columns gets them all), and a text of the template naming
// a field outside the set is removed: nothing the operator's grid hides
// reaches the paper.
report::Report columnPrint(const QString &templateName, const AccountSql &q, const ColumnSet &columns,
                           const QMap<QString, QString> &variables);

// The previews of the given prefixes, in that order.
QList<SourcePreview> previewsOf(const QStringList &prefixes);

} // namespace jxc::accounts
