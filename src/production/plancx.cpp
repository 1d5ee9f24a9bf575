/*
 * Connects the two tabs of the plan query to the statements in PlanCxLogic. Lists travel through
 * QueryTab as plain ints, and the overrides turn them back into PlanCxList to pick columns,
 * template and SQL. Both tabs share one class, and the tab number decides which views, boxes and
 * buttons exist. Preview and cancel belong to tab 1 and act on the plan number of the current row.
 */
#include "production/plancx.h"

#include "docframe/docprint.h"
#include "report/reportmodel.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/keywordedit.h"

#include <QPushButton>

namespace jxc::production {

namespace {

using L = PlanCxList;

// QueryTab knows lists only as ints; columnsOf, templateOf, upperSql and lowerSql cast them back.
int id(L list) { return int(list); }

// The order matters: view() is the index in this list, and code below tests for 0 (summary) and 1
// (line list). Each entry names its upper list and then its lower one, with -1 where there is no
// lower grid.
QList<QueryViewDef> viewsOf(int number)
{
    if (number == 1)
        return {{QStringLiteral("rHzb"), QStringLiteral("汇总表"), id(L::Products), id(L::ProductMaterials),
                 QStringLiteral("产品配料明细：")},
                {QStringLiteral("rDjb"), QStringLiteral("单据表"), id(L::PlanLines), id(L::PlanLineMaterials),
                 QStringLiteral("产品配料信息：")}};
    return {{QStringLiteral("rHzb2"), QStringLiteral("汇总表"), id(L::Materials), -1, QString()},
            {QStringLiteral("rMxb2"), QStringLiteral("明细表"), id(L::MaterialLines), -1, QString()}};
}

accounts::StatWindowDef defOf(int number)
{
    accounts::StatWindowDef d;
    d.formName = QStringLiteral("cxTab%1").arg(number);
    d.caption = number == 1 ? QStringLiteral("生产计划查询") : QStringLiteral("配料信息查询");
    d.keyLabel = number == 1 ? QStringLiteral("单号或产品信息：") : QStringLiteral("查询内容：");
    return d;
}

const QColor kShortRed(0xe0, 0, 0);

} // namespace

PlanCxTab::PlanCxTab(int number, QWidget *parent)
    : QueryTab(defOf(number), viewsOf(number), number == 1 ? 1 : 0, parent), m_number(number)
{
    // The keyword-kind box is created for tab 2 only and stays null on tab 1, so later uses test
    // the pointer first.
    if (number == 2) {
        comCxlx = new CodeComboBox(this);
        comCxlx->setObjectName(QStringLiteral("comCxlx"));
        addQueryWidget(comCxlx);
    }
    comDept = new CodeComboBox(this);
    comDept->setObjectName(number == 1 ? QStringLiteral("comDept") : QStringLiteral("comDept2"));
    comDept->setMinimumWidth(100);
    addQueryLabel(QStringLiteral("生产部门："));
    addQueryWidget(comDept);
    // activated fires only when the user picks an entry, so the setCurrentIndex calls in
    // formActivate start no search through it.
    connect(comDept, qOverload<int>(&QComboBox::activated), this, &StatWindow::btnSearch2Click);

    auto *chaKan = findChild<QPushButton *>(QStringLiteral("btn_ChaKan"));
    if (number == 1) {
        connect(chaKan, &QPushButton::clicked, this, &PlanCxTab::btnPlanChaKanClick);
        connect(grid(), &DataGrid::rowDoubleClicked, this, &PlanCxTab::btnPlanChaKanClick);
        auto *unChk = new QPushButton(QStringLiteral("取消审核"), this);
        unChk->setObjectName(QStringLiteral("btn_UnChk"));
        addBarButton(unChk);
        connect(unChk, &QPushButton::clicked, this, &PlanCxTab::btn_UnChkClick);
    } else {
        chaKan->hide();
        // Materials whose stock is below what the plans still need.
        grid()->setTextColorRule([this](int row, const QString &) {
            // Only the summary is coloured: the detail list selects no g_kc to compare with. An
            // invalid QColor stands for no colour of its own.
            if (view() != 0)
                return QColor();
            const DataGrid *g = grid();
            return PlanCxLogic::isShort(g->value(row, QStringLiteral("g_kc")).toDouble(),
                                        g->value(row, QStringLiteral("wjsl")).toDouble())
                ? kShortRed
                : QColor();
        });
    }
}

void PlanCxTab::presetApplied(const DateRange &r)
{
    // "本月(&Y)" ends at the month's last day in this window.
    const QDate today = QDate::currentDate();
    // The preset is recognised by the range it gives, not by the menu entry. On 10 May a match
    // moves the end date to 31 May and leaves the start date alone.
    if (r == datePresetRange(DatePreset::ThisMonth, today))
        toEdit()->setDate(PlanCxLogic::monthEnd(today));
}

PlanCxCriteria PlanCxTab::planCriteria(const accounts::StatCriteria &s) const
{
    PlanCxCriteria c;
    c.from = s.from;
    c.to = s.to;
    c.key = s.key;
    c.department = comDept->currentCode();
    // On tab 1 there is no kind box, so this stays false. Index 1 is the class entry that
    // formActivate puts second.
    c.byClass = comCxlx && comCxlx->currentIndex() == 1;
    return c;
}

QueryColumns PlanCxTab::columnsOf(int list) const { return PlanCxLogic::columns(L(list)); }

QString PlanCxTab::templateOf(int list) const { return PlanCxLogic::templateName(L(list)); }

docframe::SqlText PlanCxTab::upperSql(int list, const accounts::StatCriteria &s) const
{
    const PlanCxCriteria c = planCriteria(s);
    switch (L(list)) {
    case L::PlanLines: return PlanCxLogic::planLines(c);
    case L::Products: return PlanCxLogic::products(c);
    case L::Materials: return PlanCxLogic::materials(c);
    case L::MaterialLines: return PlanCxLogic::materialLines(c);
    // The lower lists need a selected row and are built in lowerSql, so they yield an empty
    // statement here.
    default: return {};
    }
}

docframe::SqlText PlanCxTab::lowerSql(int lower, int row, QString &title) const
{
    const DataGrid *g = grid();
    title = g->text(row, QStringLiteral("g_name"));
    // A plan line's materials are found by plan number and product code, so the filters are not
    // needed again.
    if (L(lower) == L::PlanLineMaterials)
        return PlanCxLogic::planLineMaterials(g->text(row, QStringLiteral("gl_djh")), g->text(row, QStringLiteral("g_sn")));
    // A summary row covers several plans, so the criteria are applied again. Period and key come
    // from lastCriteria() and not from the edits; the department is read from its box, where a
    // user's choice starts a search itself.
    return PlanCxLogic::productMaterials(planCriteria(lastCriteria()), g->text(row, QStringLiteral("g_sn")));
}

void PlanCxTab::formActivate()
{
    const QDate today = QDate::currentDate();
    fromEdit()->setDate(PlanCxLogic::monthStart(today));
    // Plans may be dated ahead, and the period covers the whole month: opened on 10 February 2024
    // it runs from the 1st to the 29th.
    toEdit()->setDate(PlanCxLogic::monthEnd(today));
    keyEdit()->clear();
    resetView();
    fillCodeCombo(comDept, QStringLiteral("jxc_dept"), QStringLiteral("de_name"), QStringLiteral("de_sn"),
                  QStringLiteral("id"), QStringLiteral("所有部门"));
    // Set after the fill, because the index refers to the rows just read.
    comDept->setCurrentIndex(0);
    if (comCxlx) {
        setComboTexts(comCxlx, {QStringLiteral("单号或配料信息"), QStringLiteral("配料类型")});
        comCxlx->setCurrentIndex(0);
    }
}

QString PlanCxTab::previewNumber() const
{
    if (m_number != 1)
        return QString();
    // In the line view the upper grid holds the plan number. In the summary a product row belongs
    // to no single plan, so the number comes from the material rows below, which carry gl_djh.
    const DataGrid *g = view() == 1 ? grid() : lowerGrid();
    if (!g || g->isEmpty())
        return QString();
    // With no current row (-1) the first row is used; the test above has made sure that one
    // exists.
    return g->text(qMax(0, g->currentRow()), QStringLiteral("gl_djh"));
}

void PlanCxTab::btnPlanChaKanClick()
{
    const QString number = previewNumber();
    if (number.isEmpty())
        return;
    report::Report r;
    if (PlanCxLogic::loadPreview(r, number))
        docframe::runDocumentReport(r, report::PrintMode::Preview, this);
}

void PlanCxTab::btn_UnChkClick()
{
    if (m_number != 1)
        return;
    // The last plan-line list decides: nothing when it was empty.
    const bool list = view() == 1;
    // The dash is no plan number. It gets past cancelAudit's test for an empty number, so that the
    // user is told to switch to the line list instead of seeing nothing happen.
    const QString number = list ? previewNumber() : QStringLiteral("-");
    // The lists show audited plans only, so after a cancel the search runs again to drop the
    // plan's rows.
    if (PlanCxLogic::cancelAudit(list, number))
        btnSearch2Click();
}

TF_PlanCx::TF_PlanCx(QWidget *parent)
    : QueryWindow(QStringLiteral("TF_PlanCx"), QStringLiteral("生产计划查询"), parent)
{
    // Tabs are appended in number order because tab(number) looks them up at number - 1.
    for (int n : {1, 2}) {
        auto *t = new PlanCxTab(n, pages());
        m_tabs << t;
        addTab(t);
    }
}

} // namespace jxc::production
