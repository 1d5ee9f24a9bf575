// The document window: activation (a new document on the entry tab, the
// combos and rules refreshed) and the switch between the kinds of a
// two-kind window.
#include "docframe/docwindow.h"

#include "core/base/context.h"
#include "core/base/lookups.h"
#include "core/books/partnerledger.h"
#include "docframe/docgrid.h"
#include "masterdata/handback.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/formatsetters.h"
#include "ui/keywordedit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

namespace jxc::docframe {

// Activates on a show the program causes. A spontaneous event comes from the window system, for
// example when a minimized window is restored; running formActivate then would clear the note and
// the amounts of the document being entered.
void DocWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

// Asks the price right once for the current kind and passes the one answer to the column rules,
// the amount fields and the print buttons, so that they agree. formActivate calls it after the
// grids have their data.
void DocWindow::applyRules()
{
    const DocKind &k = kind();
    const bool cost = pricesVisible(k.priceRight);
    applyColumnRules(cxGridView, k.entryColumns, cost);
    if (cxGridView2)
        applyColumnRules(cxGridView2, k.secondEntryColumns, cost);
    applyColumnRules(cxGrid2View, k.pendingColumns, cost);
    applyColumnRules(cxGrid3View, k.pendingLineColumns, cost);
    // m_views was filled from the kind that was current while the query tab was built, whereas k
    // is the current kind. Every kind of a window therefore needs at least as many views as that
    // one, in the same order.
    for (int i = 0; i < m_views.size(); ++i) {
        applyColumnRules(m_views[i].upper, k.views.at(i).upperColumns, cost);
        if (m_views[i].lower)
            applyColumnRules(m_views[i].lower, k.views.at(i).lowerColumns, cost);
    }
    setJeEditFormat(tsfje);
    setJeEditFormat(tyfje);
    // Without this test a granted price right would show the total on a kind that has no money
    // block. The paid amount below is narrower still and belongs to Trade.
    if (k.money != MoneyBlock::None) {
        labYfje->setVisible(cost);
        tyfje->setVisible(cost);
    }
    if (k.money == MoneyBlock::Trade) {
        labSfje->setVisible(cost);
        tsfje->setVisible(cost);
    }
    btn_Prin3->setEnabled(cost);
    if (!k.dateCaption.isEmpty())
        labelDate->setText(k.dateCaption);
    // The pending list prints its amounts: the same right as the query's print.
    btn_Prin->setEnabled(cost || k.pendingPrintOpen);
}

// Sets the window up for a new document of the current kind. The order matters: defaults and
// rights first, then the number and its lines, then the combos, then applyRules and the locks that
// depend on the lines, and last the values from the kind's own activation hook.
void DocWindow::formActivate()
{
    btnOK->setEnabled(true);
    // A one-shot flag: "1" skips a single activation and turns itself back to "0". The save button
    // has been enabled by then, so it comes back even when the rest is skipped.
    if (skipNextActivation == QLatin1String("1")) {
        skipNextActivation = QStringLiteral("0");
        return;
    }
    // switchKind sets m_kindIndex to 0 and m_switching to true before it calls this method again,
    // so the inner call fails this test and does the full reset. The outer call then has nothing
    // left but the tab.
    if (m_def.kindResetsAtActivation && !m_switching && m_kindIndex != 0) {
        // A new document starts on the first kind; switchKind activates.
        switchKind(0);
        cxPage->setCurrentIndex(0);
        return;
    }
    m_activating = true;
    LoginContext &c = ctx();
    const DocKind &k = kind();
    const QDate today = QDate::currentDate();
    const QDate monthStart(today.year(), today.month(), 1);
    // On 15 March the period runs from 1 March to 15 March, or from 1 February with
    // queryFromPreviousMonth. In January addMonths(-1) gives 1 December of the year before.
    tdate1->setDate(m_def.queryFromPreviousMonth ? monthStart.addMonths(-1) : monthStart);
    tdate2->setDate(today);
    c.gSeleValue.clear();
    futureDate.reset();
    tyfje->setValue(0);
    tsfje->setValue(0);
    c.gAddMode = k.key;
    cxPage->setCurrentIndex(0);

    m_canAudit = k.auditRight.granted();
    m_canCancel = k.cancelRight.granted();
    m_canDelete = k.deletePendingRight.granted();
    btn_Check->setEnabled(m_canAudit);
    btn_UnChk->setEnabled(m_canCancel);
    btn_Dele->setEnabled(m_canDelete);
    btn_Zdth->setEnabled(k.wholeReturnRight.granted());
    // Button i belongs to action i because buildEntryTab made the buttons in the order of the
    // actions. An action without a visible function is shown.
    for (int i = 0; i < m_actionButtons.size(); ++i) {
        const EntryAction &a = k.entryTab.actions.at(i);
        m_actionButtons[i]->setEnabled(a.right.granted());
        m_actionButtons[i]->setVisible(!a.visible || a.visible());
    }
    m_partnerLocked = false;
    m_keepTotals = false;
    if (tghs)
        tghs->setEnabled(true);
    if (btnSeleGhs)
        btnSeleGhs->show();

    if (RzPanelGhs)
        RzPanelGhs->hide();
    if (RzPanel_Ghs2)
        RzPanel_Ghs2->hide();
    btnModi->hide();
    btnDel->hide();
    btnPrin->hide();
    if (tghs) {
        tghs->setText(k.partner.defaultName ? k.partner.defaultName() : QString());
        m_partnerSn = k.partner.defaultCode ? k.partner.defaultCode() : QString();
    }
    tnote->clear();
    resetHeaderFields();
    if (k.barcode) {
        RzPanel_Tm->show();
        tSptm->setFocus();
    }

    // The date: today, unless the kind keeps the previous document's date
    // within one opening of the window.
    if (!k.keepsPreviousDate || c.param(QStringLiteral("cs_djrq")) != QLatin1String("1")
        || c.gDocFirstShow == QLatin1String("0"))
        dateCg->setDate(today);
    // Cleared after the test above: from the next activation on it no longer equals "0", so a kind
    // that keeps the date leaves dateCg alone when cs_djrq is "1".
    c.gDocFirstShow.clear();

    m_browserLines = false;
    m_entry.activate(documentDate());
    jsn->setText(m_entry.number());
    if (k.discardAtActivation)
        m_entry.discard();
    // The hook starts from the number and date just settled. A number it changes goes to m_entry
    // before the grid is opened, so the lines loaded are those of the new number. Its other values
    // wait until the end of the method.
    EntryState state;
    if (k.activation) {
        state.number = m_entry.number();
        state.date = documentDate();
        k.activation(state);
        if (state.number != m_entry.number())
            m_entry.setNumber(state.number);
    }
    openGridViewData(m_entry.number());
    showLineButtons();
    updateBottomJe();

    if (k.money == MoneyBlock::Trade) {
        setComboItems(comJsfs, fillJsfsCombo(k.moneyColumns.settlementKind));
        comJsfs->setCurrentIndex(c.paramInt(QStringLiteral("cs_activatets"), 0));
    }

    // The name is read before the refill replaces the items and is looked up again afterwards. A
    // handler who is no longer in the list gives -1, so nobody is chosen.
    const QString handler = comUser->currentText();
    setComboItems(comUser, fillCodeComboWhere(QStringLiteral("jxc_user"), QStringLiteral("u_name"),
                                              QStringLiteral("u_sn"), QStringLiteral("id"), k.handlerFilter));
    comUser->setCurrentIndex(handler.isEmpty() ? (comUser->count() ? 0 : -1) : comUser->findText(handler));

    if (!warehouseBound())
        setComboItems(comCk, fillCodeCombo(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                                           QStringLiteral("id")));
    else
        setComboItems(comCk, fillCodeComboWhere(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"),
                                                QStringLiteral("ck_sn"), QStringLiteral("id"),
                                                QStringLiteral("where ck_asn like ?"), QString(),
                                                {QStringLiteral("%") + c.gAdminSn + QStringLiteral("%")}));
    // The outgoing warehouse must be settled before the incoming one is picked below, since that
    // loop compares with comCk's text.
    const int defaultCk = comCk->findText(getDefaultCkName());
    comCk->setCurrentIndex(defaultCk >= 0 ? defaultCk : (comCk->count() ? 0 : -1));
    comCk->setEnabled(true);
    if (comCkIn) {
        // The incoming warehouse: every warehouse (a transfer may go to one
        // the operator does not keep); the first that is not the outgoing one.
        setComboItems(comCkIn, fillCodeCombo(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"),
                                             QStringLiteral("ck_sn"), QStringLiteral("id")));
        // With the outgoing warehouse at item 0 the loop stops at 1; with it at item 2 it stops at
        // 0.
        int in = -1;
        for (int i = 0; i < comCkIn->count() && in < 0; ++i)
            if (comCkIn->itemText(i) != comCk->currentText())
                in = i;
        // With a single warehouse nothing is chosen: the save asks for one.
        comCkIn->setCurrentIndex(in);
        comCkIn->setEnabled(true);
    }
    if (comCk3) {
        const ComboItems all = fillCodeCombo(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"),
                                                   QStringLiteral("ck_sn"), QStringLiteral("id"), QStringLiteral("所有仓库"));
        setComboItems(comCk3, all);
        setComboItems(comCkIn3, all);
        comCk3->setCurrentIndex(0);
        comCkIn3->setCurrentIndex(0);
    }
    if (comDeptcx) {
        setComboItems(comDeptcx, fillCodeCombo(QStringLiteral("jxc_dept"), QStringLiteral("de_name"),
                                               QStringLiteral("de_sn"), QStringLiteral("id"),
                                               k.partner.allText.isEmpty() ? QStringLiteral("所有部门") : k.partner.allText));
        comDeptcx->setCurrentIndex(0);
    }
    // This list also carries the entry with code -1 that opens the department list (see
    // buildEntryTab), so a single item does not count as a department to preselect.
    if (comDept && !k.partner.handBackTag.isEmpty()) {
        masterdata::HandBack::designedRefill(masterdata::PickList::Department)(comDept);
        comDept->setCurrentIndex(comDept->count() > 1 ? 0 : -1);
    } else if (comDept) {
        setComboItems(comDept, fillCodeComboWhere(QStringLiteral("jxc_dept"), QStringLiteral("de_name"),
                                                  QStringLiteral("de_sn"), QStringLiteral("id"),
                                                  QStringLiteral("where 1=1")));
        comDept->setCurrentIndex(comDept->count() ? 0 : -1);
    }

    const PartnerDef &p = k.partner;
    if (cxGridGhsView) {
        const SqlText partners{QStringLiteral("select * from %1 where %2=0 order by id").arg(p.table, p.forbid), {}};
        setGridSql(cxGridGhsView, partners);
        setGridSql(cxGrid4View, partners);
    }
    applyRules();
    if (k.lockWarehouseWhileLines)
        comCk->setEnabled(!warehouseLocked(lineCount() > 0));
    if (k.entryTab.lockPartnerWhileLines && comDept)
        comDept->setEnabled(lineCount() == 0);
    // Last, because the defaults above would overwrite the hook's values and the enabling of comCk
    // and tghs would undo its locks.
    if (state.changed)
        applyEntryState(state);
    m_activating = false;
}

void DocWindow::applyEntryState(const EntryState &state)
{
    if (tghs) {
        tghs->setText(state.partnerText);
        m_partnerSn = state.partnerCode;
    }
    // An unknown warehouse leaves the default in place, whereas an unknown handler below clears
    // the choice.
    const int ck = comCk->findText(state.warehouseText);
    if (ck >= 0)
        comCk->setCurrentIndex(ck);
    if (!state.handlerText.isEmpty())
        comUser->setCurrentIndex(comUser->findText(state.handlerText));
    tnote->setText(state.note);
    tyfje->setValue(state.payable);
    tsfje->setValue(state.paid);
    m_keepTotals = state.keepTotals;
    m_partnerLocked = state.lockPartner;
    if (state.lockPartner && tghs) {
        tghs->setEnabled(false);
        if (btnSeleGhs)
            btnSeleGhs->hide();
    }
    if (state.lockWarehouse)
        comCk->setEnabled(false);
}

// Reached from the two kind combos and from formActivate. The entry, pending and query objects
// must have the new kind before formActivate takes a number from m_entry.
void DocWindow::switchKind(int index)
{
    if (index < 0 || index >= m_def.kinds.size())
        return;
    m_kindIndex = index;
    m_entry.setKind(kind());
    m_pending.setKind(kind());
    m_query.setKind(kind());
    // The combos are brought into line silently, so that their handlers do not answer a change
    // made here.
    for (CodeComboBox *combo : {comKind, comKind3}) {
        if (combo && combo->currentIndex() != index) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(index);
        }
    }
    // The chosen kind's own document: its number, its lines.
    const int tab = cxPage->currentIndex();
    // formActivate resets both dates and turns to tab 0, so the tab and the period are kept aside
    // and put back afterwards.
    const QDate from = tdate1->date();
    const QDate to = tdate2->date();
    m_switching = true;
    formActivate();
    m_switching = false;
    if (tab == 2) {
        // The query keeps its period.
        const QSignalBlocker b(cxPage);
        cxPage->setCurrentIndex(tab);
        tdate1->setDate(from);
        tdate2->setDate(to);
    } else {
        cxPage->setCurrentIndex(tab);
    }
}

} // namespace jxc::docframe
