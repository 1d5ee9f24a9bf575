// The question a kind asks when a line or a pick takes more than the
// warehouse holds: refused without negative stock, otherwise asked. The
// transfer and the department requisition ask it in their own words.
#pragma once

#include <QString>

namespace jxc::docframe {

// True when `stock` covers `atLeast`. Otherwise, without negative stock,
// `refusal` is shown and false; with it, `question` is asked. `answer`
// (may be null) carries the answer over the picks of one confirmation:
// "1" refused, "2" accepted; a given answer is not asked again.
bool stockAllows(double stock, double atLeast, QString *answer, const QString &refusal, const QString &question);

} // namespace jxc::docframe
