/*
 * Runs the stock count window on the document frame, replacing the audit of all and adding a
 * cancel of all documents after the last count. Both ways of auditing go through pendingCount,
 * which confirms that the count is still pending, and getPdMsg, whose text blocks the audit,
 * before auditKcpd is called. The cancel works from the last audited count, not from the selected
 * row.
 */
#include "stock/kcpd.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/stockaudit.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "stock/kcpdlogic.h"
#include "ui/datagrid.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QSqlQuery>

namespace jxc::stock {

using namespace docframe;

TF_Kcpd_Add::TF_Kcpd_Add(QWidget *parent)
    : GoodsBrowser(kcpdKind(), QStringLiteral("TF_Kcpd_Add"), QStringLiteral("盘点商品添加"), parent)
{
}

TF_Kcpd_Sele::TF_Kcpd_Sele(QWidget *parent)
    : LineDialog(kcpdKind(), QStringLiteral("TF_Kcpd_Sele"), QStringLiteral("盘点商品设置"), parent)
{
}

// Runs after the frame's constructor, which has to have created the buttons looked up here by
// object name; where one is not found, its part is skipped.
TF_Kcpd::TF_Kcpd(QWidget *parent) : DocWindow(kcpdWindow(), parent)
{
    // The count's audit of all: its own loop with the pre-check's texts.
    if (auto *check = findChild<QPushButton *>(QStringLiteral("btn_Check"))) {
        // Removes the frame's own handler on this window first; otherwise one click would run both
        // audits.
        disconnect(check, &QPushButton::clicked, this, nullptr);
        connect(check, &QPushButton::clicked, this, &TF_Kcpd::btnCheckAllClick);
    }
    // The cancel of every document after the last count, beside "取消审核".
    if (auto *unChk = findChild<QPushButton *>(QStringLiteral("btn_UnChk"))) {
        btnUnChkAll = new QPushButton(QStringLiteral("取消盘点之后的全部单据"), unChk->parentWidget());
        btnUnChkAll->setObjectName(QStringLiteral("btnUnChkAll"));
        btnUnChkAll->setAutoDefault(false);
        const QList<QBoxLayout *> layouts = unChk->parentWidget()->findChildren<QBoxLayout *>();
        // The button may sit in a nested layout, so each one is asked for it; indexOf gives -1
        // where it is not a direct item.
        for (QBoxLayout *l : layouts) {
            const int at = l->indexOf(unChk);
            if (at >= 0) {
                l->insertWidget(at + 1, btnUnChkAll);
                break;
            }
        }
        connect(btnUnChkAll, &QPushButton::clicked, this, &TF_Kcpd::btnUnChkAllClick);
    }
}

GoodsBrowser *TF_Kcpd::createBrowser() { return new TF_Kcpd_Add(this); }

LineDialog *TF_Kcpd::createLineDialog() { return new TF_Kcpd_Sele(this); }

namespace {

// An empty number means that no pending count has the id.
struct Pending {
    QString number;
    QString date;
};

Pending pendingCount(qint64 headerId)
{
    Pending p;
    QSqlQuery q = db::run(QStringLiteral("select gl_djh,pd_rq from jxc_kcpd where id=? and pd_status=0"), {headerId});
    if (q.next()) {
        p.number = q.value(0).toString();
        p.date = q.value(1).toString();
    }
    return p;
}

} // namespace

// A blocking message ends the audit here, whereas btnCheckAllClick collects it and goes on.
void TF_Kcpd::runAuditDialog(qint64 headerId)
{
    if (headerId <= 0)
        return;
    const Pending p = pendingCount(headerId);
    if (p.number.isEmpty())
        return;
    if (const QString msg = getPdMsg(p.number, p.date); !msg.isEmpty()) {
        prompt().information(msg, kTitleSystem, PromptIcon::Information);
        return;
    }
    auditKcpd(headerId);
}

void TF_Kcpd::btnCheckAllClick()
{
    DataGrid *list = pendingGrid();
    if (list->isEmpty() || !kind().auditRight.granted())
        return;
    if (!prompt().question(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）"),
                           kTitleQuestion, PromptIcon::Information))
        return;
    // The ids are copied before the first audit, so the loop does not depend on the grid.
    QList<qint64> ids;
    for (int r = 0; r < list->rowCount(); ++r)
        ids << list->value(r, QStringLiteral("id")).toLongLong();
    QString collected;
    // Each count as the list showed it.
    const AuditOfSeen seen(seenPending());
    for (qint64 id : ids) {
        // Each count is audited in its own transaction; a refused one stays pending.
        const Pending p = pendingCount(id);
        if (p.number.isEmpty())
            continue;
        // If the second of three counts yields a message, the first and third are still audited
        // and the text is shown at the end.
        if (const QString msg = getPdMsg(p.number, p.date); !msg.isEmpty()) {
            collected += msg;
            continue;
        }
        auditKcpd(id);
    }
    // The list is refreshed before the message, so it already shows what is still pending.
    btnSearch2Click();
    if (!collected.isEmpty())
        prompt().information(collected, kTitleSystem, PromptIcon::Information);
}

void TF_Kcpd::btnUnChkAllClick()
{
    if (!kind().cancelRight.granted())
        return;
    if (!kind().views.at(currentView()).documentList) {
        prompt().information(QStringLiteral("取消审核操作只能在“单据表”进行。"), kTitleSystem, PromptIcon::Information);
        return;
    }
    const DataGrid *documents = findChild<DataGrid *>(kind().views.at(currentView()).upperName);
    if (!documents || documents->isEmpty())
        return;
    const LastCount last = lastAuditedCount();
    if (!last.found)
        return;
    if (!prompt().question(last.question(), kTitleQuestion, PromptIcon::Information))
        return;
    CancelAllResult r;
    try {
        // Only the cancelling stands in the try block; a cancelled operation shows its own text
        // and no summary.
        r = cancelAllAfter(last);
    } catch (const OperationCancelled &) {
        prompt().information(kOperationCancelledText);
        return;
    }
    prompt().information(r.summary(), kTitleSystem, PromptIcon::Information);
}

} // namespace jxc::stock
