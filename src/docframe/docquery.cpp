/*
 * Supplies the SQL of the kind's query views and starts the cancel of an audit or a whole return.
 * Both actions pass data through ctx(): the cancel reports back in gUnChkResult, the return leaves
 * its number in gZdthDjh.
 */
#include "docframe/docquery.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "docframe/docpending.h"

namespace jxc::docframe {

void showNotOpen() { prompt().information(kNotOpenText, kTitleSystem, PromptIcon::Information); }

// Works on a copy, so criteria keeps the partner text as it was typed.
QueryCriteria DocQuery::effectiveCriteria() const
{
    QueryCriteria c = criteria;
    c.partnerText = partnerFilterText(m_kind->partner, criteria.partnerText);
    return c;
}

// The index is not checked here, unlike in cancelAudit, so the caller must pass one below
// viewCount().
SqlText DocQuery::upperSql(int v) const
{
    const QueryViewDef &d = view(v);
    return d.upperSql ? d.upperSql(effectiveCriteria()) : SqlText();
}

SqlText DocQuery::lowerSql(int v, const QVariantMap &upperRow) const
{
    const QueryViewDef &d = view(v);
    return d.lowerSql ? d.lowerSql(effectiveCriteria(), upperRow) : SqlText();
}

bool DocQuery::cancelAudit(int v, const QString &number)
{
    // The range test must come first, because view(v) needs a valid index.
    if (v < 0 || v >= viewCount() || !view(v).documentList) {
        prompt().information(m_kind->cancelOutsideListText.isEmpty() ? cancelOutsideListText()
                                                                     : m_kind->cancelOutsideListText,
                             kTitleSystem, PromptIcon::Information);
        return false;
    }
    if (number.isEmpty() || !m_kind->cancel)
        return false;
    // Cleared first, so an "ok" left by an earlier cancel cannot pass for success.
    ctx().gUnChkResult.clear();
    m_kind->cancel(number);
    return ctx().gUnChkResult == QLatin1String("ok");
}

bool DocQuery::wholeReturn(int v, const QString &number)
{
    if (v < 0 || v >= viewCount() || !view(v).documentList) {
        prompt().information(returnOutsideListText(), kTitleSystem, PromptIcon::Information);
        return false;
    }
    if (number.isEmpty())
        return false;
    if (!m_kind->wholeReturnReady) {
        showNotOpen();
        return false;
    }
    ctx().gZdthDjh = number;
    return true;
}

} // namespace jxc::docframe
