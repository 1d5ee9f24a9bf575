// How a figure (an amount, price, quantity or total) shows in a space too
// narrow for it: never with digits silently missing. A figure that does not
// fit shows cut at its right with "…", so that what is left cannot be read
// as another number, and its whole text goes to its tooltip. The grid's
// number cells and footers and the amount boxes (CurrencyEdit) show their
// figures through it; amount columns and boxes keep room for amounts up to
// kAmountRoom whole.
#pragma once

#include <QString>

class QFontMetrics;

namespace jxc {

// The largest amount that amount columns and amount boxes show whole.
inline constexpr double kAmountRoom = 99999999.99;
// The largest figure the other number columns keep room for before their
// rows widen them.
inline constexpr double kNumberRoom = 999999.99;

// `text` as it shows in `width` pixels of `fm`: whole when it fits, else
// its leading characters followed by "…"; '' when not even "…" fits.
QString fitFigure(const QString &text, const QFontMetrics &fm, int width);

} // namespace jxc
