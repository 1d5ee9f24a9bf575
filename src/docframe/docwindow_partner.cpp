// The document window: the partner drop panel and the partner filter panel.
#include "docframe/docwindow.h"
#include "docframe/docwindow_p.h"

#include "core/context.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/partnerledger.h"
#include "core/prompt.h"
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
    if (RzPanelGhs && tghs) {
        const QPoint at = tghs->mapTo(this, QPoint(0, tghs->height() + 2));
        RzPanelGhs->move(at);
        RzPanelGhs->raise();
    }
    if (RzPanel_Ghs2 && m_filterTarget) {
        const QPoint at = m_filterTarget->mapTo(this, QPoint(0, m_filterTarget->height() + 2));
        RzPanel_Ghs2->move(at);
        RzPanel_Ghs2->raise();
    }
}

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
}

void DocWindow::filterPartnerPanel(const QString &text)
{
    if (!cxGridGhsView)
        return;
    const PartnerDef &p = kind().partner;
    const QString t = text.trimmed();
    QStringList fields{p.name, p.jm, p.code, p.tele, p.address};
    if (p.contactSearched)
        fields << p.contact;
    if (t.isEmpty())
        cxGridGhsView->clearFilter();
    else
        cxGridGhsView->setFilter(GridFilter::containsAny(fields, t));
}

void DocWindow::refilterPartnerPanel()
{
    if (!tkey)
        return;
    filterPartnerPanel(tkey->text());
    tkey->setFocus();
    tkey->selectAll();
}

void DocWindow::btnSeleGhsClick() { openPartnerPanel(true); }

void DocWindow::btnGhsOKClick()
{
    const int row = cxGridGhsView->currentRow();
    if (row < 0)
        return;
    const PartnerDef &p = kind().partner;
    tghs->setText(cxGridGhsView->text(row, p.name));
    m_partnerSn = cxGridGhsView->text(row, p.code);
    RzPanelGhs->hide();
}

void DocWindow::btnGhsAddClick()
{
    const PartnerDef &p = kind().partner;
    if (p.addPartner)
        p.addPartner(this);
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
    m_filterTarget = target;
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    placePanels();
    RzPanel_Ghs2->show();
    RzPanel_Ghs2->raise();
}

void DocWindow::filterFilterPanel(const QString &text)
{
    const PartnerDef &p = kind().partner;
    const QString t = partnerFilterText(p, text);
    if (t.isEmpty())
        cxGrid4View->clearFilter();
    else
        cxGrid4View->setFilter(GridFilter::containsAny({p.name, p.jm, p.code, p.tele, p.address}, t));
}

void DocWindow::btnSearchGhsClick()
{
    openFilterPanel(tGhsName);
    cxGrid4View->clearFilter();
}

void DocWindow::btnGhs2OKClick()
{
    const int row = cxGrid4View->currentRow();
    if (row < 0)
        return;
    if (m_filterTarget)
        m_filterTarget->setText(cxGrid4View->text(row, kind().partner.name));
    RzPanel_Ghs2->hide();
    if (m_filterTarget == tGhsName)
        btnSearch2Click();
    else
        btnSearch3Click();
}

void DocWindow::btnUserClick()
{
    LoginContext &c = ctx();
    c.gListCaller = kind().handlerTag;
    masterdata::runDialog(TF_User2::instance());
    c.gListCaller.clear();
}

} // namespace jxc::docframe
