// Display formats and rounding.
//
// roundToDecimals is the one rounding rule; the number text of statements is
// jxc::numberText of db.h. The display patterns are data here;
// formatFloat applies such a pattern (the class library's number-format
// notation) and the format* routines apply the pattern that the parameters
// choose. The widget kit calls them; nothing here touches a widget.
#pragma once

#include "core/db/db.h"  // numberText, textNumber

#include <QString>

namespace jxc {

// Add 0.000000001, then round half away from zero to `decimals` (0 to 15;
// outside that range clamped), in long double. So exact positive ties go up
// (2.345 -> 2.35) and exact negative ties towards zero (-2.5 -> -2).
double roundToDecimals(double value, int decimals);

// A figure read from a typed or imported text (an amount, price or
// quantity): the trimmed text as a number, an empty text as 0. False, with
// `value` 0, for a text that is no number and for a number the books do not
// take (NaN, the infinities, a magnitude beyond kFigureLimit); then
// `beyondBounds` (when given) says whether it was a number out of bounds.
bool readFigure(const QString &text, double &value, bool *beyondBounds = nullptr);

// --- patterns -------------------------------------------------------------------
enum class NumberKind {
    Amount,        // editors and columns of amounts and prices: "￥,0.00;-￥,0.00"
    AmountFooter,  // grid footers of amounts, never a sign: "#,0.00;-#,0.00"
    Quantity,      // quantities (editor, column, footer): "#0.00;-#.00"
};

inline const QString kCurrencySign = QStringLiteral("￥");

// The designed pieces and patterns by decimals (0..6); '' outside 0..6.
QString amountPatternFirstPiece(int decimals);   // ",0.00;-"
QString amountPatternSecondPiece(int decimals);  // ",0.00"
// S + first + S + second, S = "￥", or "#" when noCurrencySign.
QString amountPattern(int decimals, bool noCurrencySign);
QString amountFooterPattern(int decimals);
QString quantityPattern(int decimals);
// The pattern of a kind; '' when decimals is outside 0..6 (a format setter
// then leaves the display format as it is).
QString displayPattern(NumberKind kind, int decimals, bool noCurrencySign = false);
// Maximum text length of an amount or quantity editor: decimals + 13.
inline int editMaxLength(int decimals) { return decimals + 13; }

// Formats a value by a pattern of the class library's notation, subset used by
// the design: sections "positive;negative;zero", placeholders 0 and #, "."
// decimal point, "," thousands separators anywhere in a section, other
// characters (and "..." or '...' quoted text) literal before or after the
// digits. The value is taken at 15 significant digits and rounded half away
// from zero to the pattern's decimals; the negative section shows the
// absolute value (its "-" is a literal); a value that rounds to zero uses the
// zero section, else the first.
QString formatFloat(const QString &pattern, double value);

// A value by kind and decimals (decimals outside 0..6: plain numberText).
QString formatNumber(double value, NumberKind kind, int decimals, bool noCurrencySign = false);
// With the login context's parameters: amounts with ctx().xsws() decimals and
// the sign unless cs_cs003 is on; footers without sign; quantities with
// ctx().cbjs() decimals.
QString formatAmount(double value);
QString formatAmountFooter(double value);
QString formatQuantity(double value);

} // namespace jxc
