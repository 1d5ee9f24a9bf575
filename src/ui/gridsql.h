// Texts of the statements a grid builds around its select: the select as
// it stands inside them, and what its text tells of it.
#pragma once

#include <QString>

namespace jxc {

// The select without the semicolons that close it, ending with a new line
// when it may end with a comment.
QString stripSemicolons(QString sql);

// The select without its own closing "order by" clause, for statements whose
// result does not depend on the order of the rows (count and sums): an
// ordered select in the FROM clause is sorted whole before it is counted,
// an unordered one is read straight from its indexes. The clause is only
// dropped where it stands last at the outer level: one followed by a limit
// decides which rows there are and stays. Strings, quoted names, comments
// and parentheses are skipped while looking for it.
QString closingOrderRemoved(const QString &sql);

// The keys of an order list split at its commas outside parentheses,
// strings and comments, each with spaces made single and without its
// direction: "l.ck_name", "l.id" of "l.ck_name, l.id desc".
QStringList orderKeys(const QString &keys);
// The keys (orderKeys) of the select's own closing "order by" clause, as
// closingOrderRemoved finds it. Empty without such a clause.
QStringList closingOrderKeys(const QString &sql);

// A select that groups rows: its result is few rows against those it reads,
// so carrying every row of it beside the figures costs little (a long result
// that is only sorted keeps just the first page while sorting, which costs
// less than carrying every row).
bool groupsRows(const QString &sql);

} // namespace jxc
