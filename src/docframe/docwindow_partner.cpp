// The document window: the partner drop panel and the partner filter panel.
#include "docframe/docwindow.h"
#include "docframe/docwindow_p.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "core/books/partnerledger.h"
#include "docframe/docgrid.h"
#include "docframe/docpickers.h"
#include "docframe/docprint.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "docframe/newgoods.h"
#include "masterdata/mdcommon.h"
#include "report/reportdataset.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/keywordedit.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace jxc::docframe {

using namespace detail;

// --- the partner panels ----------------------------------------------------------------------------

void DocWindow::placePanels()
{
    // The point two pixels below the edit is mapped into window coordinates, which suits move()
    // only while the panel is a direct child of the window.
    if (RzPanelGhs && tghs) {
        const QPoint at = tghs->mapTo(this, QPoint(0, tghs->height() + 2));
        RzPanelGhs->move(at);
        RzPanelGhs->raise();
    }
    // The filter panel serves more than one edit, so it hangs under the one openFilterPanel()
    // recorded last.
    if (RzPanel_Ghs2 && m_filterTarget) {
        const QPoint at = m_filterTarget->mapTo(this, QPoint(0, m_filterTarget->height() + 2));
        RzPanel_Ghs2->move(at);
        RzPanel_Ghs2->raise();
    }
}

// True empties the find box and shows the whole list; false leaves the filter as it stands.
void DocWindow::openPartnerPanel(bool clearFilter)
{
    if (!RzPanelGhs)
        return;
    if (clearFilter) {
        tkey->clear();
        cxGridGhsView->clearFilter();
    }
    placePanels();
    RzPanelGhs->show();
    RzPanelGhs->raise();
    keepCurrentRow(cxGridGhsView);
    // Opened by its button the panel takes the keys in its find box; opened
    // by typing in the partner edit, the keys stay there and go on filtering.
    if (clearFilter)
        tkey->setFocus();
}

// Gives Enter a row to take: a list with rows but no current one gets its first row, while an
// existing choice stays.
void DocWindow::keepCurrentRow(DataGrid *grid)
{
    if (grid && grid->currentRow() < 0 && !grid->isEmpty())
        grid->setCurrentRow(0);
}

void DocWindow::closePartnerPanel()
{
    if (!RzPanelGhs || !RzPanelGhs->isVisible())
        return;
    // Read before hide(), because hiding a widget that holds the focus moves the focus elsewhere.
    const bool hadKeys = RzPanelGhs->isAncestorOf(focusWidget());
    RzPanelGhs->hide();
    // The keys go back to the partner edit, not nowhere.
    if (hadKeys && tghs && tghs->isEnabled())
        tghs->setFocus();
}

// Leaves m_filterTarget set, because btnGhs2OKClick() still reads it afterwards to pick the search
// to run.
void DocWindow::closeFilterPanel()
{
    if (!RzPanel_Ghs2 || !RzPanel_Ghs2->isVisible())
        return;
    const bool hadKeys = RzPanel_Ghs2->isAncestorOf(focusWidget());
    RzPanel_Ghs2->hide();
    if (hadKeys && m_filterTarget)
        m_filterTarget->setFocus();
}

// Returning true ends the key here; passing it to QDialog::eventFilter() leaves it to the edit as
// usual.
bool DocWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // The partner edits and the find box hand the list keys to the panel
    // they belong to: Up, Down, PgUp and PgDn move its list (Down first
    // opens a closed panel), Enter takes the current row. The typing stays
    // where it is and goes on filtering.
    auto *e = static_cast<QKeyEvent *>(event);
    // The edit that sent the key decides which panel and grid are worked on below.
    const bool dropEdit = watched == tghs || watched == tkey;
    const bool filterEdit = watched == tGhsName || watched == tGhsname3;
    if (!dropEdit && !filterEdit)
        return QDialog::eventFilter(watched, event);
    // Only Ctrl and Alt are tested, so the list keys still work with Shift held.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return QDialog::eventFilter(watched, event);
    QWidget *panel = dropEdit ? static_cast<QWidget *>(RzPanelGhs) : static_cast<QWidget *>(RzPanel_Ghs2);
    DataGrid *grid = dropEdit ? cxGridGhsView : cxGrid4View;
    if (!panel || !grid)
        return QDialog::eventFilter(watched, event);
    // The filter panel counts as shown only for the edit it hangs under. If it is open under
    // tGhsName and Down comes from tGhsname3, shown is false and the panel moves over to
    // tGhsname3.
    const bool shown = panel->isVisible() && (dropEdit || m_filterTarget == watched);
    switch (e->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (!shown) {
            if (e->key() != Qt::Key_Down)
                break;
            // Down drops the whole list, as a combo box does.
            grid->clearFilter();
            if (dropEdit) {
                tkey->clear();
                openPartnerPanel(false);
            } else {
                openFilterPanel(static_cast<QLineEdit *>(watched));
            }
            keepCurrentRow(grid);
            return true;
        }
        // An empty list still swallows the key, so the edit does not act on it.
        if (grid->isEmpty())
            return true;
        // With no current row the key only selects the first one and is not passed on, so that
        // Down does not skip past it.
        if (grid->currentRow() < 0) {
            grid->setCurrentRow(0);
            return true;
        }
        // sendEvent() delivers at once and does not take ownership, so the event being filtered
        // can be passed on as it is.
        QCoreApplication::sendEvent(grid->view(), e);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the panel closed Enter keeps its usual meaning in the dialog.
        if (!shown)
            break;
        if (dropEdit)
            btnGhsOKClick();
        else
            btnGhs2OKClick();
        return true;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void DocWindow::filterPartnerPanel(const QString &text)
{
    if (!cxGridGhsView)
        return;
    const PartnerDef &p = kind().partner;
    // Text made of blanks only counts as empty and brings back the whole list.
    const QString t = text.trimmed();
    QStringList fields{p.name, p.jm, p.code, p.tele, p.address};
    if (p.contactSearched)
        fields << p.contact;
    if (t.isEmpty())
        cxGridGhsView->clearFilter();
    else
        cxGridGhsView->setFilter(GridFilter::containsAny(fields, t));
    keepCurrentRow(cxGridGhsView);
}

// Applies the find box's text again and selects it, so that the next typing replaces it.
void DocWindow::refilterPartnerPanel()
{
    if (!tkey)
        return;
    filterPartnerPanel(tkey->text());
    tkey->setFocus();
    tkey->selectAll();
}

void DocWindow::btnSeleGhsClick() { openPartnerPanel(true); }

// The edit shows only the name; the code is kept apart in m_partnerSn, which setPrinPara() prints
// as the partner code where there is no department combo.
void DocWindow::btnGhsOKClick()
{
    const int row = cxGridGhsView->currentRow();
    if (row < 0)
        return;
    const PartnerDef &p = kind().partner;
    tghs->setText(cxGridGhsView->text(row, p.name));
    m_partnerSn = cxGridGhsView->text(row, p.code);
    closePartnerPanel();
}

void DocWindow::btnGhsAddClick()
{
    const PartnerDef &p = kind().partner;
    if (p.addPartner)
        p.addPartner(this);
    // Both panels have their own grid, so both are reloaded for the change to show in either.
    cxGridGhsView->reload();
    cxGrid4View->reload();
}

void DocWindow::btnGhsModiClick()
{
    const int row = cxGridGhsView->currentRow();
    if (cxGridGhsView->isEmpty() || row < 0)
        return;
    const PartnerDef &p = kind().partner;
    if (p.modifyPartner)
        p.modifyPartner(this, cxGridGhsView->text(row, p.code));
    cxGridGhsView->reload();
    cxGrid4View->reload();
}

void DocWindow::openFilterPanel(QLineEdit *target)
{
    if (!RzPanel_Ghs2)
        return;
    // Must be set before placePanels(), which takes the panel's position from it.
    m_filterTarget = target;
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    placePanels();
    RzPanel_Ghs2->show();
    RzPanel_Ghs2->raise();
    keepCurrentRow(cxGrid4View);
    // The keys go to the edit the panel fills: typing filters, Down moves
    // the list, Enter takes the row.
    if (target && !target->hasFocus())
        target->setFocus();
}

// Unlike filterPartnerPanel(), this puts the text through partnerFilterText() first, as the
// pending search does, and leaves the contact out whatever contactSearched says.
void DocWindow::filterFilterPanel(const QString &text)
{
    const PartnerDef &p = kind().partner;
    const QString t = partnerFilterText(p, text);
    if (t.isEmpty())
        cxGrid4View->clearFilter();
    else
        cxGrid4View->setFilter(GridFilter::containsAny({p.name, p.jm, p.code, p.tele, p.address}, t));
    keepCurrentRow(cxGrid4View);
}

// The button offers the whole list, whatever text tGhsName already holds.
void DocWindow::btnSearchGhsClick()
{
    cxGrid4View->clearFilter();
    openFilterPanel(tGhsName);
}

void DocWindow::btnGhs2OKClick()
{
    const int row = cxGrid4View->currentRow();
    if (row < 0)
        return;
    if (m_filterTarget)
        m_filterTarget->setText(cxGrid4View->text(row, kind().partner.name));
    // Closing comes first because it may put the focus back in the edit; the search then moves it
    // to its own list if that tab is showing.
    closeFilterPanel();
    // tGhsName belongs to the pending search; any other target runs the query search.
    if (m_filterTarget == tGhsName)
        btnSearch2Click();
    else
        btnSearch3Click();
}

void DocWindow::btnUserClick()
{
    LoginContext &c = ctx();
    // The tag sits in the shared login context only around this dialog and is emptied afterwards,
    // so that no later reader finds a leftover caller.
    c.gListCaller = kind().handlerTag;
    masterdata::runDialog(TF_User2::instance());
    c.gListCaller.clear();
}

} // namespace jxc::docframe
