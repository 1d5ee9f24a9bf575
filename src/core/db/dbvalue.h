// Values between the program and its books: what a statement binds, and a
// stored value as the program reads it as text.
#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <cmath>

namespace jxc {

namespace db {

// A bound value as the statement receives it: a double as storedNumber()
// stores it, anything else as it is. A double that is no figure within
// kFigureLimit (NaN, the infinities, a larger magnitude) is refused with an
// AppError of kFigureOutOfBoundsText before anything reaches the books.
// Every statement of this module binds through it; code that prepares its
// own statements does the same.
QVariant storedValue(const QVariant &value);
// "round(<expression>,6)": a running sum built in SQL (kc_sl=kc_sl+?),
// stored with the six decimals of its column (round() is roundDecimal() on
// every connection).
QString storedSum(const QString &expression);

// --- values as text -------------------------------------------------------
// A column value as the program reads it: NULL gives '', REAL gives the
// number text, a yes/no column (declared BOOLEAN) gives "True"/"False".
QString fieldText(const QSqlRecord &record, int index);
QString fieldText(const QSqlQuery &query, const QString &name);
QString fieldText(const QSqlQuery &query, int index);
QString valueText(const QVariant &value);
QString boolText(const QVariant &value);

} // namespace db

// The one rounding of stored values, in decimal: the shortest decimal text
// that reads back as `value` (the figure an operator sees), rounded half
// away from zero to `decimals` places (0 to 30, clamped as SQLite clamps
// them), read back as the nearest double. So 2.675 gives 2.68, as a cashier
// expects, and 368.96446080000004 to six places gives the double nearest
// 368.964461, with no binary residue. A value with no digit below the place
// asked comes back as it is; no result is a negative zero; NaN and the
// infinities come back unchanged. Every connection's SQL function round(x)
// and round(x,n) is this function (db::openConnection registers it).
inline constexpr int kMostRoundedDecimals = 30;
double roundDecimal(double value, int decimals);

// Every number column of the books is designed numeric(28,6): it holds six
// decimals. A value is stored that way (roundDecimal() to six decimals), so
// that sums of fractions never leave a binary remainder: 0.1 + 0.2 - 0.3 is
// stored as 0. Large values whose text has no more than six decimals keep
// what a double holds of them.
inline constexpr int kStoredDecimals = 6;
double storedNumber(double value);

// The largest magnitude of an amount, price or quantity the books take, the
// same on both engines: well inside what a double holds to the cent and what
// the server's numeric(28,6) columns hold, so that sums of many such figures
// stay exact to their stored decimals. NaN and the infinities are never a
// figure.
inline constexpr double kFigureLimit = 1e12;
inline bool isFigureWithinBounds(double value) { return std::isfinite(value) && std::fabs(value) <= kFigureLimit; }
// What the operator reads when a figure is refused.
inline const QString kFigureOutOfBoundsText =
    QStringLiteral("数值超出范围：金额、单价和数量的绝对值不能超过 1000000000000（一万亿），本次操作没有保存。");

// Number text: general format, at most 15 significant digits, "." as decimal
// point, no thousands separators and no exponent for ordinary values.
QString numberText(double value);
// Reads a number text back (empty or bad text gives 0).
double textNumber(const QString &text);

} // namespace jxc
