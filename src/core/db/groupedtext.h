// The value a group shows of a code or name column that compares without
// regard to case, in a statement grouped by that column's folded text.
#pragma once

#include <QSqlDatabase>
#include <QString>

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

} // namespace jxc::db
