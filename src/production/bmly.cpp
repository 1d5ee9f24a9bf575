/*
 * Adds a comprehensive query tab to the document frame that the requisition kind describes, and
 * gives the frame its goods browser, line dialog and kit picker. The tab's button, Enter in the
 * key box, a chosen date preset, the frame's search call and opening the tab all end in
 * btnSearch4Click. The grid and the printed list build their SQL with the same function from the
 * same filter bar, so both select by the same rules.
 */
#include "production/bmly.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "docframe/docentry.h"
#include "docframe/docgrid.h"
#include "docframe/docprint.h"
#include "core/base/prompt.h"
#include "masterdata/mdcommon.h"
#include "trade/spxs.h"
#include "trade/spxskind.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

namespace jxc::production {

using namespace docframe;

namespace {

// Each name here must be a column that bmlyComprehensiveSql selects. Both the building of the grid
// and the column rules of each search take this list. The hidden id is the line's, rid the
// document header's.
const ColumnDefs &comprehensiveColumns()
{
    static const ColumnDefs c = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("ly_rq", "领用日期", 80),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("ly_sl", "领用数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ly_hhsl", "退回数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ly_qxsl", "消耗数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("u_name", "经办人", 65),
        column("de_name", "领用部门", 90),
        column("ck_name", "仓库名称", 90),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("t_ph", "说明", 120, ColumnRole::Remark),
        column("gl_djh2", "领用单号", 115),
        column("a_name", "操作员", 65),
        column("ly_checker", "审核人", 65),
        column("ly_chkrq", "审核日期", 80),
        column("ly_note", "单据备注", 120),
        column("id", "id", 40, ColumnRole::Hidden),
        column("rid", "rid", 40, ColumnRole::Hidden),
    };
    return c;
}

} // namespace

TF_Bmly_Add::TF_Bmly_Add(QWidget *parent)
    : GoodsBrowser(bmlyKind(), QStringLiteral("TF_Bmly_Add"), QStringLiteral("领用商品添加"), parent)
{
}

TF_Bmly_Sele::TF_Bmly_Sele(QWidget *parent)
    : LineDialog(bmlyKind(), QStringLiteral("TF_Bmly_Sele"), QStringLiteral("领用商品设置"), parent)
{
}

TF_Bmly::TF_Bmly(QWidget *parent) : DocWindow(bmlyWindow(), parent)
{
    buildComprehensiveTab();
    // The pending tab's change of date, warehouse, department and handler.
    if (auto *change = findChild<QPushButton *>(QStringLiteral("btn_Date")))
        change->setText(QStringLiteral("更改"));
}

trade::TF_Spxs_Clsele *TF_Bmly::kitPicker()
{
    // The picker has this window as its parent, so Qt deletes it with the window; until then every
    // call returns the same dialog.
    if (!m_kitPicker)
        m_kitPicker = new trade::TF_Spxs_Clsele(this);
    return m_kitPicker;
}

void bmlyRunKitIssue(DocWindow &window)
{
    // For a window of another class the cast gives null and the action does nothing, since only
    // TF_Bmly has a kit picker to hand over.
    if (auto *bmly = qobject_cast<TF_Bmly *>(&window))
        trade::runKitIssue(window, bmly->kitPicker(), QStringLiteral("bmly"), bmlyIssueKit);
}

GoodsBrowser *TF_Bmly::createBrowser() { return new TF_Bmly_Add(this); }

LineDialog *TF_Bmly::createLineDialog() { return new TF_Bmly_Sele(this); }

void TF_Bmly::buildComprehensiveTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    m_filter4 = addPeriodFilterBar(page, bar, QStringLiteral("领用日期："), QStringLiteral("单据号/商品信息/备注："));
    connect(m_filter4.presets, &DatePresetMenu::presetChosen, this, &TF_Bmly::btnSearch4Click);
    QPushButton *search = makeButton(page, QStringLiteral("btnSearch4"), QStringLiteral("查询(F2)"));
    QPushButton *view = makeButton(page, QStringLiteral("btnView4"), QStringLiteral("查看单据"));
    QPushButton *print = makeButton(page, QStringLiteral("btnPrint4"), QStringLiteral("打印"));
    bar->addWidget(search);
    bar->addWidget(view);
    bar->addWidget(print);
    v->addLayout(bar);
    cxGrid41View = makeGrid(page, QStringLiteral("cxGrid41View"), comprehensiveColumns());
    v->addWidget(cxGrid41View, 1);
    connect(search, &QPushButton::clicked, this, &TF_Bmly::btnSearch4Click);
    connect(view, &QPushButton::clicked, this, &TF_Bmly::btnView4Click);
    connect(print, &QPushButton::clicked, this, &TF_Bmly::btnPrint4Click);
    connect(m_filter4.key, &QLineEdit::returnPressed, this, &TF_Bmly::btnSearch4Click);
    connect(cxGrid41View, &DataGrid::rowDoubleClicked, this, [this](int) { btnView4Click(); });
    // The index is stored before currentChanged is connected below. Adding the page therefore
    // cannot start a query through that handler, and the handler compares with a real index
    // instead of the initial -1.
    m_comprehensiveTab = addExtraTab(page, bmlyWindow().tabCaptions.value(3));
    // Showing the tab runs its query, as F2 does on it.
    connect(tabs(), &QTabWidget::currentChanged, this, [this](int index) {
        if (index == m_comprehensiveTab)
            btnSearch4Click();
    });
}

void TF_Bmly::showEvent(QShowEvent *event)
{
    // The window is kept between uses: each activation (not the one a
    // print dialog skips) starts the comprehensive tab afresh.
    const bool activates = !event->spontaneous() && skipNextActivation != QLatin1String("1");
    // The decision is taken before the base class handles the event, so nothing the base does to
    // skipNextActivation can alter it.
    DocWindow::showEvent(event);
    if (activates)
        m_filter4.reset();
}

void TF_Bmly::searchExtraTab(int index)
{
    if (index == m_comprehensiveTab)
        btnSearch4Click();
}

void TF_Bmly::btnSearch4Click()
{
    applyColumnRules(cxGrid41View, comprehensiveColumns(), ctx().gShowCostPrice);
    setGridSql(cxGrid41View, bmlyComprehensiveSql(m_filter4.from->date(), m_filter4.to->date(), m_filter4.key->text(), m_filter4.departmentCode()));
}

void TF_Bmly::btnView4Click()
{
    // The number is that of the line's own document, not gl_djh2 in the same row. Without a
    // current row there is no such value, the text is empty and nothing opens.
    const QString number = currentRowMap(cxGrid41View).value(QStringLiteral("gl_djh")).toString();
    if (number.isEmpty())
        return;
    // The document's own template by its prefix and the operator's cost right.
    DocKind k = bmlyKind();
    const QString file = bmlyComprehensiveTemplate(number);
    // k is a copy of the shared kind, so this template holds for this one preview. The lambda
    // keeps the file name by value and needs no local variable later.
    k.documentTemplate = [file] { return file; };
    // A number starting with lt gives LT, in step with the template choice, which also ignores
    // case.
    k.printLinesCode = number.left(2).toUpper();
    k.printVariablesKey = QStringLiteral("LY");
    runDocumentReport(documentReport(k, number), report::PrintMode::Preview, this);
}

void TF_Bmly::btnPrint4Click()
{
    if (cxGrid41View->isEmpty())
        return;
    // The report runs the query anew with the filter as it stands at this moment; it does not
    // print the rows held by the grid.
    const SqlText s =
        bmlyComprehensiveSql(m_filter4.from->date(), m_filter4.to->date(), m_filter4.key->text(), m_filter4.departmentCode());
    const QMap<QString, QString> vars{
        {QStringLiteral("date1"), QLatin1Char('\'') + dateText(m_filter4.from->date()) + QLatin1Char('\'')},
        {QStringLiteral("date2"), QLatin1Char('\'') + dateText(m_filter4.to->date()) + QLatin1Char('\'')}};
    runDocumentReport(listReport(QStringLiteral("bmlyzhb"), QStringLiteral("bmlyzhb"),
                                 report::ReportDataset::fromSql(s.sql, s.binds), vars),
                      report::PrintMode::Preview, this);
}

} // namespace jxc::production
