// The value a group shows of a code or name column that compares without
// regard to case, in a statement grouped by that column's folded text.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace jxc::db {

// One of the values `expression` (a code or name column that compares
// without regard to case) takes in a group of a statement grouped by
// foldedText(expression), of the column's own kind (it joins and sorts as
// the column does). SQLite groups by the column itself and names it. A
// server groups by the folded plain text, which sorts and compares by
// bytes where the column's citext folds both sides of every comparison (the
// grouping's sort of 10^6 ledger rows spent most of its time folding), and
// shows the least of the group's texts: the spellings of a group differ in
// the case of their letters at most, and a group of one spelling shows it.
QString groupedCaseBlindValue(const QSqlDatabase &database, const QString &expression);

// A grouping with exact sums (jxc_sum) of the rows of `source`, the text
// after "from" (its tables, joins and conditions; the rows summed are
// `alias`'s, whose columns the shown values and sums read are `columns`):
// "select <shown>,<sums> from <source> group by <keys> order by
// <keys with their orders> limit -1". `shown` are the group's other values
// ("expression as name"), `sums` the pairs (expression of the row, name),
// `keys` the key expressions and `orders` their orders ("desc", "" or with
// "nulls ..."). The groups come out in the keys' order.
// SQLite sums with its jxc_sum. A server's exact sum converts each value
// to numeric through its text and the sum back to a double through its
// text, which is most of a grouping's time where nearly every group is one
// row (a month's or all time's gross profit per goods and customer): there
// the rows are counted per group on their way into the grouping (a window
// over the grouping's own sort: one sort for both) and a group of one row
// shows the row's own value, which is what the exact sum of one value is
// (0 for -0, as a numeric has no -0); only a group of more rows adds its
// values exactly.
QString exactSumsGrouping(const QSqlDatabase &database, const QString &alias, const QStringList &columns,
                          const QStringList &shown, const QList<QPair<QString, QString>> &sums, const QString &source,
                          const QStringList &keys, const QStringList &orders);

// The exact total (jxc_total) of `value` over many rows that form one
// group (a grid's footers over its whole result). SQLite's jxc_total. A
// server converts most values without text: a value of whole millionths
// below 10^9 (what the books store: six decimals) is added as that count
// of millionths in a bigint sum (its shortest decimal is that count times
// 10^-6: both have at most 15 digits, and two decimals of 15 digits are
// never the same double); any other value (more decimals, larger, NaN, an
// infinity) through its text into numeric, as jxc_total's server spelling
// adds them all; the two added in numeric and read back to the nearest
// double once.
QString exactTotalOfMany(const QSqlDatabase &database, const QString &value);

} // namespace jxc::db
