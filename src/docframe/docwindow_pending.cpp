// The document window: the pending tab.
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

// --- the pending tab -------------------------------------------------------------------------------

qint64 DocWindow::currentPendingId() const
{
    // 0 stands for no current row; an id that is not a number also becomes 0.
    const int row = cxGrid2View->currentRow();
    return row < 0 ? 0 : cxGrid2View->value(row, QStringLiteral("id")).toLongLong();
}

// Reloads the list and what hangs on it: the record of documents seen, the current row, the lower
// grid and the buttons. The actions of this tab call it after a change.
void DocWindow::btnSearch2Click()
{
    const bool byLine = kind().listTabs.pendingByLine;
    const QString keyField = byLine ? QStringLiteral("lb_id") : QStringLiteral("id");
    // The current row is remembered by its key, because row numbers can shift in the reload. A
    // list by line needs lb_id for this, as rows of one document share the same id.
    const int keepRow = cxGrid2View->currentRow();
    const QString keep = keepRow < 0 ? QString() : cxGrid2View->text(keepRow, keyField);
    PendingCriteria c;
    c.partnerText = tGhsName ? partnerFilterText(kind().partner, tGhsName->text()) : QString();
    c.key = tchkKey->text();
    // A window with its own mixed query lists documents of several kinds at once; m_pending is
    // then not asked.
    setGridSql(cxGrid2View, m_def.mixedPendingSql ? m_def.mixedPendingSql(c) : m_pending.listSql(c));
    // Must follow the loading, as it reads the rows now in the grid.
    rememberPendingShown();
    if (!keep.isEmpty())
        masterdata::selectGridRow(cxGrid2View, keyField, keep);
    // When the remembered row is gone, for example after a deletion, the first row takes over.
    if (cxGrid2View->currentRow() < 0 && cxGrid2View->rowCount() > 0)
        cxGrid2View->setCurrentRow(0);
    setShspList();
    // The search can also run while another tab is showing; focus and buttons are then left alone.
    if (cxPage->currentWidget() == cxTab2)
        cxGrid2View->setFocus();
    const bool any = cxGrid2View->rowCount() > 0;
    if (cxPage->currentWidget() == cxTab2) {
        btnAdd->setEnabled(any && kind().addToPendingRight.granted());
        syncPendingActions();
        btnTab2Modi->setEnabled(any);
        btnDele->setEnabled(any);
    }
}

// Notes the listed documents by header table, so that an audit can go by what the operator had on
// screen.
void DocWindow::rememberPendingShown()
{
    m_seenPending.clear();
    QMap<QString, QList<qint64>> byTable;
    for (int r = 0; r < cxGrid2View->rowCount(); ++r) {
        // In a mixed list the row's kind column is an index into m_def.kinds, and qBound() pulls a
        // stray value into range: with two kinds, 5 becomes 1 and -1 becomes 0.
        const int k = m_def.mixedPendingSql
            ? qBound(0, cxGrid2View->value(r, QStringLiteral("kind")).toInt(), int(m_def.kinds.size()) - 1)
            : m_kindIndex;
        QList<qint64> &ids = byTable[m_def.kinds.at(k).tables.header];
        const qint64 id = cxGrid2View->value(r, QStringLiteral("id")).toLongLong();
        // Drops repeats only when they are adjacent within a table: a list by line with the ids 7,
        // 7, 9 gives 7, 9, but 7, 9, 7 stays as it is.
        if (ids.isEmpty() || ids.constLast() != id)
            ids << id;
    }
    for (auto it = byTable.cbegin(); it != byTable.cend(); ++it)
        m_seenPending.read(it.key(), it.value());
}

// Fills the lower grid from the current pending row. Without a row the name and the grid are
// emptied, so that the lines of another document do not stay behind.
void DocWindow::setShspList()
{
    ghsname->clear();
    const int row = cxGrid2View->currentRow();
    if (cxGrid2View->isEmpty() || row < 0) {
        cxGrid3View->clearData();
        return;
    }
    const DocKind &pk = pendingKind();
    // A list by line with its own query gets the whole row to choose its lines by; the other cases
    // go by the document number in gl_djh.
    if (pk.listTabs.pendingByLine && pk.pendingRowLinesSql) {
        ghsname->setText(cxGrid2View->text(row, QStringLiteral("g_name")));
        setGridSql(cxGrid3View, pk.pendingRowLinesSql(rowMap(cxGrid2View, row)));
        return;
    }
    ghsname->setText(cxGrid2View->text(row, kind().partner.name));
    const QString number = cxGrid2View->text(row, QStringLiteral("gl_djh"));
    // A kind's own query comes before the DocPending default.
    setGridSql(cxGrid3View, pk.pendingLinesSql ? pk.pendingLinesSql(number) : DocPending(pk).linesSql(number));
}

void DocWindow::btnChaKanClick()
{
    const int row = cxGrid2View->currentRow();
    if (cxGrid2View->isEmpty() || row < 0)
        return;
    // Flag 2 marks a saved document: setPrinPara() then takes the kind from the number's prefix
    // and leaves out the values of the entry tab.
    runDocumentReport(setPrinPara(cxGrid2View->text(row, QStringLiteral("gl_djh")), QStringLiteral("2")),
                      report::PrintMode::Preview, this);
}

void DocWindow::btnDeleClick2()
{
    // The right is tested here as well as in the menu, so the rule holds whatever calls this.
    if (cxGrid2View->isEmpty() || !m_canDelete)
        return;
    pendingOfCurrent().deleteDocument(currentPendingId());
    btnSearch2Click();
}

void DocWindow::btnPrin2Click()
{
    if (cxGrid2View->isEmpty() || !btn_Prin->isEnabled())
        return;
    const DocKind &k = kind();
    // The criteria are built again from the edits as in btnSearch2Click(), and the report runs its
    // own query instead of reading the grid. A criterion added to the search must be added here
    // too.
    PendingCriteria c;
    c.partnerText = tGhsName ? partnerFilterText(k.partner, tGhsName->text()) : QString();
    c.key = tchkKey->text();
    const SqlText s = m_def.mixedPendingSql ? m_def.mixedPendingSql(c) : m_pending.listSql(c);
    runDocumentReport(listReport(k.pendingTemplate, k.pendingDataset, report::ReportDataset::fromSql(s.sql, s.binds),
                                 {}, k.pendingLayout),
                      report::PrintMode::Preview, this);
}

void DocWindow::btnCheckClick()
{
    if (cxGrid2View->isEmpty() || !m_canAudit)
        return;
    // For some kinds the button stands for the current document only and takes the same path as
    // the menu item.
    if (kind().listTabs.auditButtonAuditsOne) {
        auditOneClick();
        return;
    }
    // Each document is audited as the list showed it.
    const AuditOfSeen seen(m_seenPending);
    // A single kind hands all ids to auditAll() in one call and asks nothing here. A mixed list
    // asks once here, then lets auditAllAnswered() take the documents one by one.
    if (!m_def.mixedPendingSql) {
        QList<qint64> ids;
        for (int r = 0; r < cxGrid2View->rowCount(); ++r)
            ids << cxGrid2View->value(r, QStringLiteral("id")).toLongLong();
        m_pending.auditAll(ids);
    } else if (prompt().question(kind().listTabs.auditAllQuestion, kTitleQuestion, PromptIcon::Information)) {
        // In list order, each document by its kind and id.
        for (int r = 0; r < cxGrid2View->rowCount(); ++r) {
            const int k = qBound(0, cxGrid2View->value(r, QStringLiteral("kind")).toInt(), int(m_def.kinds.size()) - 1);
            DocPending(m_def.kinds.at(k)).auditAllAnswered({cxGrid2View->value(r, QStringLiteral("id")).toLongLong()});
        }
    }
    // Runs after a declined question too, which just refreshes the list.
    btnSearch2Click();
}

void DocWindow::runAuditDialog(qint64 headerId)
{
    // Kinds without a dialog audit the document directly.
    if (pendingKind().audit)
        pendingKind().audit(headerId);
}

void DocWindow::auditOneClick()
{
    if (cxGrid2View->isEmpty() || !m_canAudit)
        return;
    // An empty question means the audit starts without asking.
    const QString &question = pendingKind().listTabs.auditOneQuestion;
    if (!question.isEmpty() && !prompt().question(question, kTitleQuestion, PromptIcon::Information))
        return;
    {
        // The document as the list showed it (a kind's dialog compares
        // with what it shows itself).
        const AuditOfSeen seen(m_seenPending);
        runAuditDialog(currentPendingId());
    }
    // Comes after the block, when seen has been destroyed, because the reload clears and refills
    // m_seenPending.
    btnSearch2Click();
}

void DocWindow::btnExportClick() { exportGridWithDialog(cxGrid2View, this); }

void DocWindow::btnDateClick()
{
    if (cxGrid2View->isEmpty())
        return;
    // A kind without changePending gets only a notice, and the list is not reloaded.
    if (kind().changePending) {
        kind().changePending(*this, currentPendingId());
        btnSearch2Click();
    } else {
        showNotOpen();
    }
}

void DocWindow::btnAddClick()
{
    // The button's state carries the right and the row test set by btnSearch2Click(), so a call
    // from the menu is held to the same rule.
    if (cxGrid2View->isEmpty() || !btnAdd->isEnabled())
        return;
    if (!pendingOfCurrent().mayChangeLines(currentPendingId()))
        return;
    show_Add_Form(true);
    btnSearch2Click();
}

void DocWindow::btnTab2ModiClick()
{
    // A list by line changes the selected row's line; otherwise the lower grid's.
    DataGrid *lines = kind().listTabs.pendingByLine ? cxGrid2View : cxGrid3View;
    // In a list by line the column id holds the document, so the line is found under lb_id; in the
    // lower grid id is the line itself.
    const QString idField = kind().listTabs.pendingByLine ? QStringLiteral("lb_id") : QStringLiteral("id");
    const int row = lines->currentRow();
    if (lines->isEmpty() || row < 0)
        return;
    if (!pendingOfCurrent().mayChangeLines(currentPendingId()))
        return;
    const QString lineId = lines->text(row, idField);
    QVariantMap lineRow = rowMap(lines, row);
    // Puts the line's id where the dialog looks for it. In a list by line a row with id 12 and
    // lb_id 345 goes to the dialog with id 345.
    lineRow.insert(QStringLiteral("id"), lineId);
    // gAddMode is shared through the login context and holds this mode only while the line dialog
    // runs. Afterwards it is set to the window's own key, not to whatever it held before, and only
    // then is the list reloaded.
    ctx().gAddMode = pendingKind().mode(QStringLiteral("wsh"));
    // The line's own dialog, as on the entry tab (a gift line has its own).
    runLineDialog(pendingKind().mode(QStringLiteral("modish")), lines->text(row, QStringLiteral("g_sn")),
                  lineId.toLongLong(), true, lineRow);
    ctx().gAddMode = kind().key;
    btnSearch2Click();
    // The reload refills the lower grid as well, so the changed line has to be selected again by
    // the id saved above.
    masterdata::selectGridRow(lines, idField, lineId);
}

void DocWindow::btnDeleClick()
{
    // Grid and id column are chosen as in btnTab2ModiClick(); taking id in a list by line would
    // pass the document's id as the line's.
    DataGrid *lines = kind().listTabs.pendingByLine ? cxGrid2View : cxGrid3View;
    const QString idField = kind().listTabs.pendingByLine ? QStringLiteral("lb_id") : QStringLiteral("id");
    const int row = lines->currentRow();
    if (lines->isEmpty() || row < 0)
        return;
    pendingOfCurrent().deleteLine(currentPendingId(), lines->value(row, idField).toLongLong());
    btnSearch2Click();
}

void DocWindow::fillPendingMenu(QMenu *menu, int)
{
    static const QList<PendingMenuItem> standard = {
        {QStringLiteral("单据审核(&W)"), PendingMenuAction::Audit},
        {QStringLiteral("查看单据(&X)"), PendingMenuAction::View},
        {QStringLiteral("删除单据(&Y)"), PendingMenuAction::Delete},
        {QStringLiteral("导出Excel表(&E)"), PendingMenuAction::Export},
        {QStringLiteral("打印(&Z)"), PendingMenuAction::Print},
    };
    // An empty pendingMenu means the standard items; a kind that sets its own list replaces them
    // entirely.
    const QList<PendingMenuItem> &items = kind().listTabs.pendingMenu.isEmpty() ? standard : kind().listTabs.pendingMenu;
    for (const PendingMenuItem &item : items) {
        switch (item.action) {
        case PendingMenuAction::Audit:
            // The menu audits the current document only, whereas btnCheckClick() may take the
            // whole list.
            menu->addAction(item.caption, this, &DocWindow::auditOneClick)->setEnabled(m_canAudit);
            break;
        case PendingMenuAction::View: menu->addAction(item.caption, this, &DocWindow::btnChaKanClick); break;
        case PendingMenuAction::Delete:
            menu->addAction(item.caption, this, &DocWindow::btnDeleClick2)->setEnabled(m_canDelete);
            break;
        case PendingMenuAction::Export: menu->addAction(item.caption, this, &DocWindow::btnExportClick); break;
        case PendingMenuAction::Print: menu->addAction(item.caption, this, &DocWindow::btnPrin2Click); break;
        }
    }
}

void DocWindow::fillPendingLinesMenu(QMenu *menu, int)
{
    // The items copy the state of the buttons, so the menu follows what was last set there and
    // needs no test of rights or rows of its own.
    menu->addAction(QStringLiteral("增加商品(&X)"), this, &DocWindow::btnAddClick)->setEnabled(btnAdd->isEnabled());
    menu->addAction(QStringLiteral("修改商品(&Y)"), this, &DocWindow::btnTab2ModiClick)->setEnabled(btnTab2Modi->isEnabled());
    menu->addAction(QStringLiteral("删除商品(&Z)"), this, &DocWindow::btnDeleClick)->setEnabled(btnDele->isEnabled());
}

} // namespace jxc::docframe
