// The document window: the tabs, the keys (F2, F5, F9, the kind's bindings
// and the keys the captions name, Esc) and closing.
#include "docframe/docwindow.h"

#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/deskline.h"
#include "core/db/engine.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QAbstractButton>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace jxc::docframe {

void DocWindow::tabChanged(int index)
{
    if (RzPanel_Ghs2)
        RzPanel_Ghs2->hide();
    if (index == 1) {
        tchkKey->clear();
        if (tGhsName)
            tGhsName->clear();
        btnSearch2Click();
        const bool any = cxGrid2View->rowCount() > 0;
        btnAdd->setEnabled(any && kind().addToPendingRight.granted());
        syncPendingActions();
        btnTab2Modi->setEnabled(any);
        btnDele->setEnabled(any);
        // The keyboard goes to the pending list (Ctrl+Tab from the entry):
        // its menu key audits the current document at once.
        if (any && cxPage->isVisible())
            cxGrid2View->view()->setFocus(Qt::TabFocusReason);
    } else if (index == 2) {
        if (tGhsname3)
            tGhsname3->clear();
        showView(0);
    }
}

bool DocWindow::runKey(int key)
{
    return runKeyBinding(key, true) || runCaptionKey(key) || runKeyBinding(key, false);
}

bool DocWindow::runKeyBinding(int key, bool thisTabOnly)
{
    const int tab = cxPage->currentIndex();
    for (const KeyBinding &b : kind().entryTab.keys) {
        if (b.key == key && (b.tab == tab || (b.tab < 0 && !thisTabOnly)) && b.run) {
            b.run(*this);
            return true;
        }
    }
    return false;
}

namespace {

// The function key a caption names, "确定(F5)" → F5; 0 for none.
int captionKey(const QString &caption)
{
    static const QRegularExpression named(QStringLiteral("[(（]F(\\d{1,2})[)）]"));
    const QRegularExpressionMatch m = named.match(caption);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    return n >= 1 && n <= 12 ? Qt::Key_F1 + n - 1 : 0;
}

} // namespace

QList<int> DocWindow::captionKeys() const
{
    QList<int> keys;
    for (QWidget *where : {static_cast<QWidget *>(RzPanelGhs), static_cast<QWidget *>(RzPanel_Ghs2), cxTab1}) {
        if (!where)
            continue;
        for (const QAbstractButton *b : where->findChildren<QAbstractButton *>())
            if (const int key = captionKey(b->text()))
                keys << key;
    }
    return keys;
}

bool DocWindow::runCaptionKey(int key)
{
    // A shown panel covers the tab: its captions only.
    QWidget *where = nullptr;
    if (partnerPanelShown())
        where = RzPanelGhs;
    else if (filterPanelShown())
        where = RzPanel_Ghs2;
    else if (cxPage->currentWidget() == cxTab1)
        where = cxTab1;
    if (!where)
        return false;
    for (QAbstractButton *b : where->findChildren<QAbstractButton *>()) {
        if (b->isVisibleTo(where) && b->isEnabled() && captionKey(b->text()) == key) {
            b->click();
            return true;
        }
    }
    return false;
}

void DocWindow::onF2()
{
    // The shown partner panel takes F2 as its caption "查找…(F2)" says: it
    // is filtered again by its find box, which takes the keys.
    if (partnerPanelShown()) {
        refilterPartnerPanel();
        return;
    }
    if (runKey(Qt::Key_F2))
        return;
    switch (cxPage->currentIndex()) {
    case 0: btnAddOldClick(); break;
    case 1: btnSearch2Click(); break;
    case 2:
        if (m_def.f2RunsEveryTab)
            btnSearch3Click();
        break;
    default: searchExtraTab(cxPage->currentIndex()); break;
    }
}

void DocWindow::onF5()
{
    if (runKey(Qt::Key_F5))
        return;
    if (RzPanelGhs && RzPanelGhs->isVisible())
        btnGhsOKClick();
    else if (RzPanel_Ghs2 && RzPanel_Ghs2->isVisible())
        btnGhs2OKClick();
    else
        btnOKClick();
}

void DocWindow::onF9()
{
    if (runKey(Qt::Key_F9))
        return;
    if (RzPanelGhs && RzPanelGhs->isVisible())
        btnGhsModiClick();
    else
        btnAddNewClick();
}

void DocWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (partnerPanelShown()) {
            closePartnerPanel();
            return;
        }
        if (filterPanelShown()) {
            closeFilterPanel();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void DocWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placePanels();
}

bool DocWindow::confirmClose()
{
    closeAllowed = true;
    // With the line to the server known lost (or lost at the count) nothing
    // is asked of the server: the window closes, and its unsaved lines stay
    // there for the next time the document is entered.
    int lines = 0;
    if (!db::connectionLost(db::conn())) {
        try {
            lines = m_entry.lineCount();
        } catch (const ServerConnectionLost &) {
            lines = 0;
        }
    }
    if (lines > 0) {
        switch (prompt().questionYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？"), kTitleQuestion,
                                             PromptIcon::Information)) {
        case PromptAnswer::Yes:
            // Whatever its outcome the window closes, unless the kind keeps
            // it open after a refused save.
            btnOKClick();
            if (!m_lastSaveOk && !kind().entryTab.closeOnRefusedSave)
                closeAllowed = false;
            break;
        case PromptAnswer::No:
            m_entry.closeWithoutSaving();
            break;
        default:
            closeAllowed = false;
            break;
        }
    }
    return closeAllowed;
}

void DocWindow::reject()
{
    if (!confirmClose())
        return;
    cxGridView->clearData();
    cxGrid2View->clearData();
    cxGrid3View->clearData();
    for (ViewWidgets &w : m_views) {
        w.upper->clearData();
        if (w.lower)
            w.lower->clearData();
    }
    QDialog::reject();
}

} // namespace jxc::docframe
