/*
 * Settles a shortage by a fixed order of tests: stock, remembered answer, the negative stock
 * setting, then the operator.
 */
#include "docframe/stockquestion.h"

#include "core/base/context.h"
#include "core/base/prompt.h"

namespace jxc::docframe {

bool stockAllows(double stock, double atLeast, QString *answer, const QString &refusal, const QString &question)
{
    // Comes before the remembered answer, so after a "1" a pick of 5 from a stock of 5 still
    // passes.
    if (stock >= atLeast)
        return true;
    if (answer && *answer == QLatin1String("1"))
        return false;
    if (answer && *answer == QLatin1String("2"))
        return true;
    if (!ctx().allowNegativeStock()) {
        prompt().information(refusal, kTitleSystem, PromptIcon::Information);
        if (answer)
            *answer = QStringLiteral("1");
        return false;
    }
    const bool yes = prompt().question(question, kTitleQuestion, PromptIcon::Information);
    if (answer)
        *answer = yes ? QStringLiteral("2") : QStringLiteral("1");
    return yes;
}

} // namespace jxc::docframe
