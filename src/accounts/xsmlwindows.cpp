#include "accounts/xsmlwindows.h"
#include "core/db/resulttally.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/worktable.h"

#include "ui/classtree.h"
#include "ui/datagrid.h"
#include "ui/gridexport.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace jxc::accounts {

namespace {

StatWindowDef profitDef(bool cost)
{
    StatWindowDef w;
    w.formName = cost ? QStringLiteral("TF_Fhcb") : QStringLiteral("TF_Xsmltj");
    w.caption = cost ? QStringLiteral("发货成本统计") : QStringLiteral("销售毛利统计表");
    w.side = &customerSide();
    // The gross profit lists customers only; the cost of goods issued also
    // the departments.
    w.withDepartments = cost;
    w.partnerLabel = QStringLiteral("客户/部门：");
    w.keyLabel = cost ? QStringLiteral("商品名称或编码：") : QStringLiteral("商品或客户地址：");
    if (cost) {
        w.filterItems = {{QStringLiteral("所有单据(&V)"), QString()},
                         {QStringLiteral("销售出库单(&W)"), QStringLiteral("xs")},
                         {QStringLiteral("顾客退货单(&X)"), QStringLiteral("xt")},
                         {QStringLiteral("部门领用单(&Y)"), QStringLiteral("ly")},
                         {QStringLiteral("部门退回单(&Z)"), QStringLiteral("lt")}};
        w.previews = previewsOf({QStringLiteral("XS"), QStringLiteral("LY"), QStringLiteral("XT"), QStringLiteral("LT")});
    } else {
        w.filterItems = {{QStringLiteral("所有单据(&X)"), QString()},
                         {QStringLiteral("销售出库单(&Y)"), QStringLiteral("xs")},
                         {QStringLiteral("顾客退货单(&Z)"), QStringLiteral("xt")}};
        w.previews = previewsOf({QStringLiteral("XS"), QStringLiteral("XT")});
    }
    return w;
}

} // namespace

ProfitWindow::ProfitWindow(bool cost, QWidget *parent) : StatWindow(profitDef(cost), parent), m_cost(cost)
{
    addStatColumns(grid(), cost ? m_issue.listColumns(ColumnRights::all()) : m_profit.listColumns(ColumnRights::all()));
    // A short period's list is sorted by the ledger row's id, which no two
    // rows share (AccountSql::newestByGrid).
    grid()->setUniqueField(QStringLiteral("id"));
    cxGrid2View = new DataGrid(this);
    cxGrid2View->setObjectName(QStringLiteral("cxGrid2View"));
    cxGrid2View->setColumnAutoWidth(true);
    addStatColumns(cxGrid2View,
                   cost ? m_issue.summaryColumns(ColumnRights::all()) : m_profit.summaryColumns(ColumnRights::all()));
    cxGrid2View->hide();
    auto *v = qobject_cast<QBoxLayout *>(layout());
    v->insertWidget(v->indexOf(grid()) + 1, cxGrid2View, 1);

    // The view pair in the button bar, before "退出".
    rDjb = new QRadioButton(QStringLiteral("单据表"), this);
    rDjb->setObjectName(QStringLiteral("rDjb"));
    rHzb = new QRadioButton(QStringLiteral("汇总表"), this);
    rHzb->setObjectName(QStringLiteral("rHzb"));
    rDjb->setChecked(true);
    auto *exit = findChild<QPushButton *>(QStringLiteral("btn_Exit"));
    auto *bar = qobject_cast<QBoxLayout *>(v->itemAt(0)->layout());
    bar->insertWidget(bar->indexOf(exit), rDjb);
    bar->insertWidget(bar->indexOf(exit), rHzb);
    connect(rDjb, &QRadioButton::clicked, this, [this] { showView(false); });
    connect(rHzb, &QRadioButton::clicked, this, [this] { showView(true); });

    if (!cost)
        addWarehouseCombo();
    m_classes = new GoodsClassPanel(this);
    m_classes->tree()->setHighlightCurrent(!cost);
    addQueryLabel(QStringLiteral("商品类别："));
    addQueryWidget(m_classes->field());
    connect(m_classes, &GoodsClassPanel::picked, this, &StatWindow::btnSearch2Click);

    // The export of the view shown.
    auto *exportButton = findChild<QPushButton *>(QStringLiteral("btn_Export"));
    disconnect(exportButton, &QPushButton::clicked, this, nullptr);
    connect(exportButton, &QPushButton::clicked, this, &ProfitWindow::exportView);
}

bool ProfitWindow::summaryShown() const { return rHzb->isChecked(); }

void ProfitWindow::showView(bool summary)
{
    (summary ? rHzb : rDjb)->setChecked(true);
    grid()->setVisible(!summary);
    cxGrid2View->setVisible(summary);
    btnSearch2Click();
}

ProfitCriteria ProfitWindow::profitCriteria(const StatCriteria &c) const
{
    ProfitCriteria p;
    p.from = c.from;
    p.to = c.to;
    p.partnerCode = c.partnerCode;
    p.key = c.key;
    p.warehouse = c.warehouse.value_or(kAllWarehouses);
    // The gross profit applies the class while the field shows it; the cost
    // window the class the tree stands on.
    p.classCode = m_cost ? m_classes->classCode() : m_classes->fieldClass();
    return p;
}

AccountSql ProfitWindow::listSql(const StatCriteria &c) const
{
    const ProfitCriteria p = profitCriteria(c);
    if (!summaryShown())
        return m_cost ? m_issue.listSql(p, false) : m_profit.listSql(p, false);
    const AccountSql s = m_cost ? m_issue.summarySql(p) : m_profit.summarySql(p);
    if (s.sql.isEmpty())
        cxGrid2View->clearData();
    else {
        // A grouping's page and figures come from one pass on either
        // engine: on SQLite where the grid tallies the figures as the
        // grouping's rows are taken in (accelerationsApply) rather than
        // by reading every group through the cursor as a few rows' page is
        // read (a month's gross profit summary at 10^6 rows: 25-27 ms
        // against 31-32); a server reads them beside the page, few or not.
        cxGrid2View->setFewRows(s.fewRows && !accelerationsApply(db::conn()));
        // A short period's grouping has one best plan for any dates (its
        // rows through the date index, grouped, named and stored once for
        // the page and the figures): a server plans it once, under the
        // grid's read scope, instead of at every search, where planning
        // took 6-9 ms of a month's ~110 at 10^6 ledger rows (the same
        // plan). A period read by a scan is planned for its dates.
        cxGrid2View->model()->setBoundedSort(s.fewRows);
        cxGrid2View->model()->setGenericPlans(s.fewRows);
        // On a server the page and the figures come from the groups
        // stored once, the names joined for the page's rows only (at 10^6
        // ledger rows a month named ~4,500 groups for 64 shown, all time
        // ~110,000). SQLite tallies the figures on its one pass over the
        // named groups.
        GridModel::OwnFirstPage own;
        if (!m_cost && db::figuresBesideFewRows(db::conn())) {
            const AccountSql page = m_profit.summaryFirstPageSql(p);
            own = {page.sql, page.binds, GrossProfit::summarySums()};
        }
        cxGrid2View->model()->setOwnFirstPage(own);
        const db::ListReadScope room(db::conn(), s.fewRows);
        cxGrid2View->setQuery(s.sql, s.binds);
    }
    return {};
}

std::function<GridModel::KnownFigures()> ProfitWindow::knownFigures(const StatCriteria &c) const
{
    // The cost list's; the summary reads its groups (and its footers) itself.
    if (!m_cost || summaryShown())
        return {};
    return [issue = m_issue, p = profitCriteria(c)]() -> GridModel::KnownFigures {
        const std::optional<KeptListFigures> f = issue.keptFigures(p);
        if (!f)
            return std::nullopt;
        return std::make_pair(f->count, QHash<QString, double>{{QStringLiteral("gl_sl"), f->quantity},
                                                               {QStringLiteral("gl_zje"), f->amount},
                                                               {QStringLiteral("zje"), f->cost}});
    };
}

report::Report ProfitWindow::listReport(const StatCriteria &c) const
{
    const ProfitCriteria p = profitCriteria(c);
    if (m_cost)
        return summaryShown() ? m_issue.summaryPrint(p) : m_issue.listPrint(p);
    return summaryShown() ? m_profit.summaryPrint(p) : m_profit.listPrint(p);
}

void ProfitWindow::formActivate()
{
    m_classes->reset();
    rDjb->setChecked(true);
    grid()->show();
    cxGrid2View->hide();
}

void ProfitWindow::applyColumnRules()
{
    showStatColumns(grid(), m_cost ? m_issue.listColumns() : m_profit.listColumns());
    showStatColumns(cxGrid2View, m_cost ? m_issue.summaryColumns() : m_profit.summaryColumns());
    printButton()->setEnabled(m_cost ? m_issue.canPrint() : m_profit.canPrint());
}

void ProfitWindow::exportView()
{
    DataGrid *shown = summaryShown() ? cxGrid2View : grid();
    if (!shown->isEmpty())
        exportGridWithDialog(shown, this);
}

TF_Xsmltj::TF_Xsmltj(QWidget *parent) : ProfitWindow(false, parent) {}
TF_Fhcb::TF_Fhcb(QWidget *parent) : ProfitWindow(true, parent) {}

} // namespace jxc::accounts
