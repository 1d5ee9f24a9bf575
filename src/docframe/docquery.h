// The query tab without widgets: the period and partner criteria, the views
// the kind lists, the cancel of an audit and the whole-document return.
#pragma once

#include "docframe/docdescriptor.h"

#include <QString>

namespace jxc::docframe {

class DocQuery {
public:
    explicit DocQuery(const DocKind &kind) : m_kind(&kind) {}
    const DocKind &kind() const { return *m_kind; }
    void setKind(const DocKind &kind) { m_kind = &kind; }

    QueryCriteria criteria;
    // The criteria with the partner text that means "all" emptied.
    QueryCriteria effectiveCriteria() const;

    int viewCount() const { return int(m_kind->views.size()); }
    const QueryViewDef &view(int index) const { return m_kind->views.at(index); }
    SqlText upperSql(int view) const;
    SqlText lowerSql(int view, const QVariantMap &upperRow) const;

    // "取消审核" on view `view` for the document `number`: refused outside
    // the document list; otherwise the kind's cancel (rights, checker rule,
    // guards, question, reversal). True when cancelled.
    bool cancelAudit(int view, const QString &number);
    // "整单退货": refused outside the document list; otherwise gZdthDjh is
    // set and true returned (the window closes), or, while the return window
    // is not available, the notice is shown.
    bool wholeReturn(int view, const QString &number);

    static QString cancelOutsideListText() { return QStringLiteral("批量取消只能在单据表进行！"); }
    // The same refusal with the hint that one document is cancelled from its
    // row's menu (the returns, the sales desk and the production windows).
    static QString cancelOutsideListHintText()
    {
        return QStringLiteral("批量取消只能在单据表进行！\r\n\r\n（如需取消审核某个单据，请按右键！）");
    }
    static QString returnOutsideListText() { return QStringLiteral("整单退货只能在单据表进行！"); }

private:
    const DocKind *m_kind;
};

// The notice of a function that is not open yet.
inline const QString kNotOpenText = QStringLiteral("该功能尚未开放，敬请期待！");
void showNotOpen();

} // namespace jxc::docframe
