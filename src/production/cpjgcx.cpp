/*
 * Builds four query tabs from small tables. viewsOf gives each tab its upper lists and the lower
 * list that belongs to each; the same list numbers come back through upperSql, lowerSql, columnsOf
 * and templateOf, which pass them on to CpjgcxLogic. Only tab 1 carries actions that change data,
 * and these search again only after success, so a refused action leaves the list as it was.
 */
#include "production/cpjgcx.h"

#include "core/base/context.h"
#include "core/base/rights.h"
#include "masterdata/mdcommon.h"
#include "production/cpjgbf.h"
#include "production/cpjgscrap.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QMenu>
#include <QPushButton>

namespace jxc::production {

namespace {

using L = CpjgcxList;

// View definitions carry plain ints; the overrides below cast them back with L(list).
int id(L list) { return int(list); }

// The position in the returned list is the view number used elsewhere: on tab 1, view 1 is the
// document list and view 2 the scrap list, so reordering the entries would break documentList()
// and the menu. A lower list of -1 means the view has no detail list. Tab 6 is served by the
// default branch.
QList<QueryViewDef> viewsOf(int number)
{
    switch (number) {
    case 1:
        return {{QStringLiteral("rHzb"), QStringLiteral("汇总表"), id(L::Products), id(L::ProductLines),
                 QStringLiteral("产品明细：")},
                {QStringLiteral("rDjb"), QStringLiteral("单据表"), id(L::ProcessedLines), id(L::OrderMaterials),
                 QStringLiteral("生产产品配料信息：")},
                {QStringLiteral("rBfb"), QStringLiteral("报废表"), id(L::ScrapLines), id(L::OrderMaterials),
                 QStringLiteral("生产产品配料信息：")}};
    case 2:
        return {{QStringLiteral("rHzb2"), QStringLiteral("汇总表"), id(L::Materials), id(L::MaterialLines),
                 QStringLiteral("配料明细：")},
                {QStringLiteral("rMxb2"), QStringLiteral("明细表"), id(L::MaterialDetail), -1, QString()}};
    case 3:
        return {{QStringLiteral("rCl4"), QStringLiteral("材料统计"), id(L::DepartmentMaterials),
                 id(L::DepartmentMaterialLines), QStringLiteral("部门材料详细信息：")},
                {QStringLiteral("rCp4"), QStringLiteral("产品统计"), id(L::DepartmentProducts),
                 id(L::DepartmentProductLines), QStringLiteral("部门产品详细信息：")},
                {QStringLiteral("rSc4"), QStringLiteral("生产统计"), id(L::Production), -1, QString()}};
    default:
        return {{QStringLiteral("rHzb6"), QStringLiteral("汇总表"), id(L::WageSummary), -1, QString()},
                {QStringLiteral("rMxb6"), QStringLiteral("明细表"), id(L::WageLines), -1, QString()}};
    }
}

// Tab 1 opens on the processed lines, tab 3 on the production list, tab 6 on the wage lines and
// tab 2 on its first view.
int defaultViewOf(int number) { return number == 1 ? 1 : (number == 3 ? 2 : (number == 6 ? 1 : 0)); }

accounts::StatWindowDef defOf(int number)
{
    accounts::StatWindowDef d;
    d.formName = QStringLiteral("cxTab%1").arg(number);
    d.caption = number == 1   ? QStringLiteral("生产产品查询")
                : number == 2 ? QStringLiteral("配料信息查询")
                : number == 3 ? QStringLiteral("部门加工统计")
                              : QStringLiteral("计件工资统计");
    // Only tabs 1 and 2 get a label for the key; no statement of tabs 3 and 6 reads the criteria's
    // key.
    if (number <= 2)
        d.keyLabel = QStringLiteral("商品编号或名称：");
    if (number == 1) {
        accounts::SourcePreview p;
        p.prefix = QStringLiteral("JG");
        p.linesCode = QStringLiteral("JG");
        p.variablesKey = QStringLiteral("JG");
        // A function, not a fixed name: the cost setting is read when the template is asked for,
        // so a later change of the setting still counts.
        p.templateFile = [] { return CpjgcxLogic::orderTemplate(ctx().gShowCostPrice); };
        d.previews << p;
    }
    return d;
}

} // namespace

// The definitions are computed from the parameter because the base class is constructed before
// m_number is set. comUser exists only on tab 1 and comDept only on tabs 3 and 6; the other
// methods test these pointers to see what the tab offers.
CpjgcxTab::CpjgcxTab(int number, QWidget *parent)
    : QueryTab(defOf(number), viewsOf(number), defaultViewOf(number), parent), m_number(number)
{
    if (number == 1) {
        // Coming back to the first tab searches again with its settings.
        setKeepsSettingsOnEntry(true);
        comUser = addHandlerCombo();

        auto *unChk = new QPushButton(QStringLiteral("取消审核"), this);
        unChk->setObjectName(QStringLiteral("btn_UnChk"));
        auto *cpbf = new QPushButton(QStringLiteral("产品报废"), this);
        cpbf->setObjectName(QStringLiteral("btnCpbf"));
        addBarButton(unChk);
        addBarButton(cpbf);
        connect(unChk, &QPushButton::clicked, this, &CpjgcxTab::btn_UnChkClick);
        connect(cpbf, &QPushButton::clicked, this, &CpjgcxTab::btnCpbfClick);

        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("PopupMenu1"));
        QAction *y = m_menu->addAction(QStringLiteral("取消审核(&Y)"));
        y->setObjectName(QStringLiteral("btnRUnChk"));
        QAction *z = m_menu->addAction(QStringLiteral("产品报废(&Z)"));
        z->setObjectName(QStringLiteral("btnRCpbf"));
        QAction *d = m_menu->addAction(QStringLiteral("删除报废(&Z)"));
        d->setObjectName(QStringLiteral("btnRDeleBf"));
        connect(y, &QAction::triggered, this, &CpjgcxTab::btn_UnChkClick);
        connect(z, &QAction::triggered, this, &CpjgcxTab::btnCpbfClick);
        connect(d, &QAction::triggered, this, &CpjgcxTab::btnRDeleBfClick);
        // The right button over the processed lines: the cancel and the
        // scrap in the document list, the removal in the scrap list.
        grid()->setContextMenuHook([this, y, z, d](QMenu *menu, int) {
            const bool list = documentList();
            // States are set each time the hook runs, since the three actions are shared by all
            // views. The summary, view 0, returns before adding them.
            y->setEnabled(list);
            z->setEnabled(list);
            d->setEnabled(view() == 2);
            if (view() == 0)
                return;
            menu->addAction(y);
            menu->addAction(z);
            menu->addAction(d);
        });
    } else if (number == 3 || number == 6) {
        comDept = new CodeComboBox(this);
        comDept->setObjectName(number == 3 ? QStringLiteral("comDept") : QStringLiteral("comDept6"));
        comDept->setMinimumWidth(100);
        addQueryLabel(QStringLiteral("生产部门："));
        addQueryWidget(comDept);
        // activated fires on a user's choice only, so refilling the combo in formActivate starts
        // no search.
        connect(comDept, qOverload<int>(&QComboBox::activated), this, &StatWindow::btnSearch2Click);
        setF2Searches(false);
    }
    if (number != 1)
        if (auto *b = findChild<QPushButton *>(QStringLiteral("btn_ChaKan")))
            b->hide();
}

bool CpjgcxTab::documentList() const { return m_number == 1 && view() == 1; }

// Adds to the general criteria the code of whichever combo this tab has. A field without a combo
// keeps its default.
CpjgcxCriteria CpjgcxTab::cpjgCriteria(const accounts::StatCriteria &s) const
{
    CpjgcxCriteria c;
    c.from = s.from;
    c.to = s.to;
    c.key = s.key;
    if (comUser)
        c.handler = comUser->currentCode();
    if (comDept)
        c.department = comDept->currentCode();
    return c;
}

QueryColumns CpjgcxTab::columnsOf(int list) const { return CpjgcxLogic::columns(L(list)); }

QString CpjgcxTab::templateOf(int list) const { return CpjgcxLogic::templateName(L(list)); }

// The default branch gives an empty statement for lists that exist only as lower ones.
docframe::SqlText CpjgcxTab::upperSql(int list, const accounts::StatCriteria &s) const
{
    const CpjgcxCriteria c = cpjgCriteria(s);
    switch (L(list)) {
    case L::Products: return CpjgcxLogic::products(c);
    case L::ProcessedLines: return CpjgcxLogic::processedLines(c, false);
    case L::ScrapLines: return CpjgcxLogic::processedLines(c, true);
    case L::Materials: return CpjgcxLogic::materials(c);
    case L::MaterialDetail: return CpjgcxLogic::materialDetail(c);
    case L::Production: return CpjgcxLogic::production(c);
    case L::DepartmentProducts: return CpjgcxLogic::departmentProducts(c);
    case L::DepartmentMaterials: return CpjgcxLogic::departmentMaterials(c);
    case L::WageLines: return CpjgcxLogic::wageLines(c);
    case L::WageSummary: return CpjgcxLogic::wageSummary(c);
    default: return {};
    }
}

// Takes the keys of the detail list from the selected upper row, so the upper statement must go on
// selecting these columns. `title` receives the text that names the row.
docframe::SqlText CpjgcxTab::lowerSql(int lower, int row, QString &title) const
{
    const CpjgcxCriteria c = cpjgCriteria(lastCriteria());
    const DataGrid *g = grid();
    auto text = [g, row](const char *field) { return g->text(row, QString::fromLatin1(field)); };
    switch (L(lower)) {
    case L::ProductLines:
        title = text("g_name");
        // The summary has one row per product and cost: a product made at 10 and at 12 fills two
        // rows, and each opens only its own lines. The cost is read as a number, not as displayed
        // text.
        return CpjgcxLogic::productLines(c, text("g_sn"), g->value(row, QStringLiteral("jg_cb")).toDouble());
    case L::OrderMaterials:
        title = text("g_name");
        // The processed and the scrap list share this case. The title names one product, but the
        // materials are those of the whole order.
        return CpjgcxLogic::orderMaterials(text("gl_djh"));
    case L::MaterialLines:
        title = text("pl_gsn") + QLatin1Char(' ') + text("g_name");
        // Material, price and warehouse together identify a summary row, so all three are passed.
        return CpjgcxLogic::materialLines(c, text("pl_gsn"), g->value(row, QStringLiteral("pl_dj")).toDouble(),
                                          text("ck_sn"));
    case L::DepartmentProductLines:
        title = text("de_name") + QLatin1Char(' ') + text("g_name");
        return CpjgcxLogic::departmentProductLines(c, text("de_sn"), text("g_sn"));
    case L::DepartmentMaterialLines:
        title = text("de_name") + QLatin1Char(' ') + text("g_name");
        return CpjgcxLogic::departmentMaterialLines(c, text("de_sn"), text("pl_gsn"));
    default: return {};
    }
}

bool CpjgcxTab::showCost() const { return ctx().gShowCostPrice; }

void CpjgcxTab::formActivate()
{
    keyEdit()->clear();
    resetView();
    if (comUser) {
        fillCodeComboWhere(comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                           QStringLiteral("id"), QStringLiteral("where u_jy=0"), QStringLiteral("所有经办人"));
        comUser->setCurrentIndex(comUser->count() - 1);
    }
    if (comDept) {
        // The choice is read before the refill. Tab 3 returns to it if the department still
        // exists; tab 6, or a code no longer found, goes to entry 0.
        const QString kept = comDept->currentCode();
        fillCodeCombo(comDept, QStringLiteral("jxc_dept"), QStringLiteral("de_name"), QStringLiteral("de_sn"),
                      QStringLiteral("id"), QStringLiteral("所有部门"));
        const int i = comDept->indexOfCode(kept);
        comDept->setCurrentIndex(i >= 0 && m_number == 3 ? i : 0);
    }
}

// Runs after the base rules so that these button states have the last word. Printing and viewing
// depend on the cost setting; the cancel button, present on tab 1 only, depends on right rcgl 2.
void CpjgcxTab::applyColumnRules()
{
    QueryTab::applyColumnRules();
    const bool cost = ctx().gShowCostPrice;
    printButton()->setEnabled(cost);
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btn_ChaKan")))
        b->setEnabled(cost);
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btn_UnChk")))
        b->setEnabled(hasRight(QStringLiteral("rcgl"), 2));
}

// An empty grid yields an empty number, which cancelAudit turns down. It is still called, so the
// user gets the message when the wrong view is open.
void CpjgcxTab::btn_UnChkClick()
{
    const QString djh = grid()->isEmpty() ? QString() : grid()->currentText(QStringLiteral("gl_djh"));
    if (CpjgcxLogic::cancelAudit(documentList(), djh))
        btnSearch2Click();
}

// Created on first use and owned by the tab. The same dialog serves later openings, which is how
// it keeps the last quantity.
TF_Cpjg_Bf *CpjgcxTab::scrapDialog()
{
    if (!m_scrap)
        m_scrap = new TF_Cpjg_Bf(this);
    return m_scrap;
}

void CpjgcxTab::btnCpbfClick()
{
    if (!CpjgcxLogic::mayScrap(documentList()) || grid()->isEmpty())
        return;
    // Without a current row (-1) the first row is taken.
    const int row = qMax(0, grid()->currentRow());
    TF_Cpjg_Bf *dialog = scrapDialog();
    if (!dialog->setLine(grid()->value(row, QStringLiteral("id")).toLongLong()))
        return;
    masterdata::runDialog(dialog);
    if (dialog->scrapped()) {
        btnSearch2Click();
        // The search can return fewer rows: if the last of five, row 4, is gone, row 3 is selected
        // instead. The position is restored, not the line itself.
        grid()->setCurrentRow(qMin(row, grid()->rowCount() - 1));
    }
}

// Does not test the view itself; the menu enables this entry in view 2 only. The scrap is
// addressed by order and product number, not by line id.
void CpjgcxTab::btnRDeleBfClick()
{
    if (grid()->isEmpty())
        return;
    const int row = qMax(0, grid()->currentRow());
    if (CpjgScrap::removeScrap(grid()->text(row, QStringLiteral("gl_djh")), grid()->text(row, QStringLiteral("g_sn"))))
        btnSearch2Click();
}

TF_Cpjgcx::TF_Cpjgcx(QWidget *parent)
    : QueryWindow(QStringLiteral("TF_Cpjgcx"), QStringLiteral("生产加工查询"), parent)
{
    // These are tab numbers, not page positions: number 6 sits on the fourth page, so look tabs up
    // with tab(), which gives null for an unknown number.
    for (int n : {1, 2, 3, 6}) {
        auto *t = new CpjgcxTab(n, pages());
        m_tabs << t;
        addTab(t);
    }
}

CpjgcxTab *TF_Cpjgcx::tab(int number) const
{
    for (CpjgcxTab *t : m_tabs)
        if (t->number() == number)
            return t;
    return nullptr;
}

} // namespace jxc::production
