// The document window: the query tab.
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

// --- the query tab ---------------------------------------------------------------------------------

void DocWindow::showView(int view)
{
    // Ignores a view that does not exist, since the index is used unchecked below.
    if (view < 0 || view >= m_views.size())
        return;
    // Must be set before the search at the end, which loads the grids of the current view.
    m_view = view;
    m_views[view].radio->setChecked(true);
    // A view without a caption leaves the former text standing.
    if (lDisp && !kind().views.at(view).keyCaption.isEmpty())
        lDisp->setText(kind().views.at(view).keyCaption);
    m_viewStack->setCurrentIndex(view);
    btnSearch3Click();
}

// Gathers the criteria from the controls, loads the upper grid of the current view and then the
// lower one from its first row.
void DocWindow::btnSearch3Click()
{
    if (m_views.isEmpty())
        return;
    if (RzPanel_Ghs2)
        RzPanel_Ghs2->hide();
    ViewWidgets &w = m_views[m_view];
    if (w.label)
        w.label->clear();
    // Lets the new result start unfiltered.
    w.upper->clearFilter();
    m_query.criteria.from = tdate1->date();
    m_query.criteria.to = tdate2->date();
    // The first edit that exists gives the text: tGhsname3, else tkey3, else nothing.
    m_query.criteria.partnerText = tGhsname3 ? tGhsname3->text() : (tkey3 ? tkey3->text() : QString());
    auto chosen = [](CodeComboBox *c) {
        // The code -1 stands for no choice and becomes an empty text, the same as a missing combo;
        // any other code passes unchanged.
        const QString code = c ? c->currentCode() : QString();
        return code == QLatin1String("-1") ? QString() : code;
    };
    // Where the window has the combo it outranks the warehouse from the advanced query, even with
    // nothing chosen in it. That is why btnCxClick() writes its result back into the combos.
    m_query.criteria.warehouse = comCk3 ? chosen(comCk3) : m_advanced.warehouse;
    m_query.criteria.warehouseIn = comCkIn3 ? chosen(comCkIn3) : m_advanced.warehouseIn;
    m_query.criteria.department = chosen(comDeptcx);
    // These two come from the advanced query only.
    m_query.criteria.handler = m_advanced.handler;
    m_query.criteria.countOnly = m_advanced.countOnly;
    setGridSql(w.upper, m_query.upperSql(m_view));
    if (w.upper->rowCount() > 0)
        w.upper->setCurrentRow(0);
    // Needs the current row set just above; with an empty result it clears the lower grid.
    setDjDetailList();
    if (cxPage->currentWidget() == cxTab3)
        w.upper->setFocus();
}

void DocWindow::btnCxClick()
{
    if (!kind().advancedQuery)
        return;
    // The advanced query works on a copy, so a false return leaves the criteria in force
    // untouched.
    QueryCriteria c = m_query.criteria;
    if (!kind().advancedQuery(*this, c))
        return;
    // The warehouses chosen show in the query's own combos (kept here where
    // there are none); the rest is kept until a view is chosen again.
    auto select = [](CodeComboBox *combo, const QString &code) {
        if (!combo)
            return;
        // The reverse of the search's reading: an empty code looks for the entry -1, and a code
        // the combo does not have falls back to the first entry.
        const int at = combo->indexOfCode(code.isEmpty() ? QStringLiteral("-1") : code);
        combo->setCurrentIndex(at >= 0 ? at : 0);
    };
    select(comCk3, c.warehouse);
    select(comCkIn3, c.warehouseIn);
    // Must be stored before the search, which takes the handler and the count option from here.
    m_advanced = c;
    btnSearch3Click();
}

void DocWindow::clearAdvancedCriteria()
{
    m_advanced = QueryCriteria();
    // The combos are reset along with m_advanced because the search prefers them. No search is run
    // here; that is left to the caller.
    for (CodeComboBox *combo : {comCk3, comCkIn3})
        if (combo)
            combo->setCurrentIndex(0);
}

void DocWindow::setDjDetailList()
{
    if (m_views.isEmpty())
        return;
    ViewWidgets &w = m_views[m_view];
    if (!w.lower)
        return;
    const int row = w.upper->currentRow();
    if (w.upper->isEmpty() || row < 0) {
        w.lower->clearData();
        if (w.label)
            w.label->clear();
        return;
    }
    // The whole row is handed on, so each view can pick the columns its label and its lower query
    // need.
    const QVariantMap r = rowMap(w.upper, row);
    const QueryViewDef &d = m_query.view(m_view);
    if (w.label && d.lowerLabel)
        w.label->setText(d.lowerLabel(r));
    setGridSql(w.lower, m_query.lowerSql(m_view, r));
}

// An empty text means no document is current, and the callers stop on it. A view with
// numberFromLower takes the number from the lower grid's current row instead of the upper's.
QString DocWindow::queryNumber() const
{
    if (m_views.isEmpty())
        return QString();
    const ViewWidgets &w = m_views.at(m_view);
    const QueryViewDef &d = m_query.view(m_view);
    const DataGrid *g = d.numberFromLower ? w.lower : w.upper;
    if (!g || g->isEmpty() || g->currentRow() < 0)
        return QString();
    return g->text(g->currentRow(), d.numberField);
}

void DocWindow::btnChakan3Click()
{
    const QString number = queryNumber();
    if (number.isEmpty())
        return;
    runDocumentReport(setPrinPara(number, QStringLiteral("2")), report::PrintMode::Preview, this);
}

void DocWindow::btnPrin3Click()
{
    if (m_views.isEmpty() || !btn_Prin3->isEnabled())
        return;
    const QueryViewDef &d = m_query.view(m_view);
    // Only a list of documents needs rows to be printed; other views go on even when empty.
    if (m_views[m_view].upper->isEmpty() && d.documentList)
        return;
    // The query is built from the criteria the last btnSearch3Click() stored in m_query.
    const SqlText s = m_query.upperSql(m_view);
    QMap<QString, QString> vars{{QStringLiteral("date1"), dayText(tdate1->date())},
                                {QStringLiteral("date2"), dayText(tdate2->date())}};
    if (!d.titleVariable.isEmpty())
        vars.insert(d.titleVariable, d.titleText);
    runDocumentReport(listReport(d.templateName, d.templateName, report::ReportDataset::fromSql(s.sql, s.binds), vars,
                                 d.layout),
                      report::PrintMode::Preview, this);
}

void DocWindow::btnExport3Click()
{
    if (m_views.isEmpty())
        return;
    exportGridWithDialog(m_views[m_view].upper, this);
}

void DocWindow::btnUnChkClick()
{
    if (!m_canCancel)
        return;
    const QueryViewDef &d = m_query.view(m_view);
    // A view that does not list documents has no number to give, so a dash takes its place and
    // passes the empty test. Only a document list without a number stops here.
    const QString number = d.documentList ? queryNumber() : QStringLiteral("-");
    if (number.isEmpty())
        return;
    // The list is reloaded only when the call reports that the audit was cancelled.
    if (m_query.cancelAudit(m_view, number))
        btnSearch3Click();
}

void DocWindow::btnZdthClick()
{
    const QueryViewDef &d = m_query.view(m_view);
    const QString number = d.documentList ? queryNumber() : QStringLiteral("-");
    if (number.isEmpty())
        return;
    // After a return the window closes; otherwise it stays open as it was.
    if (m_query.wholeReturn(m_view, number))
        reject();
}

void DocWindow::fillQueryMenu(QMenu *menu, int)
{
    menu->addAction(QStringLiteral("查看单据(&Y)"), this, &DocWindow::btnChakan3Click);
    // The right greys the item here, and btnUnChkClick() tests it again.
    menu->addAction(QStringLiteral("取消审核(&Z)"), this, &DocWindow::btnUnChkClick)->setEnabled(m_canCancel);
}

} // namespace jxc::docframe
