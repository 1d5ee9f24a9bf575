/*
 * Puts the statements on screen. The constructor creates every possible grid column once, and
 * applyColumnRules later only shows, hides and formats them for the operator's current rights. For
 * the list, the print and the known figures, the window's criteria are converted the same way and
 * completed with the goods class, so all three describe the same search. The class panel exists
 * only in the delivery window; m_classes is null for receipts, so each use tests it.
 */
#include "accounts/shdzdwindows.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "ui/classtree.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"

#include <QLineEdit>
#include <QPushButton>

namespace jxc::accounts {

namespace {

const QColor kFooterRed(0xd0, 0, 0);

int widthOf(const StatColumn &c)
{
    static const QHash<QString, int> widths{
        {QStringLiteral("gl_djh"), 110}, {QStringLiteral("djh"), 110},       {QStringLiteral("gl_kdrq"), 80},
        {QStringLiteral("rq"), 80},      {QStringLiteral("ghs_name"), 160}, {QStringLiteral("kh_name"), 160},
        {QStringLiteral("khname"), 140}, {QStringLiteral("g_sn"), 80},      {QStringLiteral("g_name"), 150},
        {QStringLiteral("gc_name"), 80}, {QStringLiteral("dw_name"), 40},   {QStringLiteral("gg_name"), 64},
        {QStringLiteral("color_name"), 44}, {QStringLiteral("ck_name"), 70}, {QStringLiteral("ckname"), 70},
        {QStringLiteral("kh_address"), 140}, {QStringLiteral("gl_fdmc"), 120}, {QStringLiteral("t_ph"), 60}};
    if (widths.contains(c.field))
        return widths.value(c.field);
    // Fields outside the table get a width by kind: gl_sl is a quantity and gets 76, an unlisted
    // text field gets 80.
    return c.kind == ColumnKind::Text ? 80 : 76;
}

} // namespace

void addStatColumns(DataGrid *grid, const ColumnSet &all)
{
    for (int i = 0; i < all.size(); ++i) {
        const StatColumn &c = all.at(i);
        GridColumn *col = grid->addColumn(c.field, c.caption, widthOf(c));
        // The first column's footer is taken by the count, so a sum flag on that column would have
        // no effect.
        if (i == 0)
            col->setFooterCount(QStringLiteral("记录数："));
        else if (c.sum) {
            col->setFooterSum();
            col->setFooterColor(kFooterRed);
        }
    }
}

void showStatColumns(DataGrid *grid, const ColumnSet &visible)
{
    const QStringList fields = fieldsOf(visible);
    // Walks the grid's columns rather than the visible set, because columns the operator may no
    // longer see have to be switched off as well.
    for (GridColumn *col : grid->columns()) {
        col->setVisible(fields.contains(col->field()));
        const int at = fields.indexOf(col->field());
        // A hidden column keeps its old format. It is formatted again by the call that makes it
        // visible.
        if (at < 0)
            continue;
        if (visible.at(at).kind == ColumnKind::Amount) {
            setJeColumnFormat(col);
            setJeFooterFormat(col);
        } else if (visible.at(at).kind == ColumnKind::Quantity) {
            setSlColumnFormat(col);
            setSlFooterFormat(col);
        } else if (visible.at(at).kind == ColumnKind::Percent) {
            // Rates are stored rounded to two decimals.
            col->setCurrency(true);
            col->setDisplayFormat(displayPattern(NumberKind::AmountFooter, 2, true));
        }
    }
}

// --- the statements ------------------------------------------------------------------------------

StatementCriteria statementCriteria(const StatCriteria &c)
{
    // classCode stays empty here because StatCriteria does not supply it; callers with a class
    // panel fill it in afterwards.
    StatementCriteria s;
    s.from = c.from;
    s.to = c.to;
    s.partnerCode = c.partnerCode;
    s.key = c.key;
    // Unset and empty differ. An unset warehouse becomes every warehouse, while one that is set
    // but empty is kept, and PartnerStatement::listSql then returns no statement.
    s.warehouse = c.warehouse.value_or(kAllWarehouses);
    return s;
}

namespace {

StatWindowDef statementDef(const PartnerStatement &s)
{
    StatWindowDef w;
    const bool receipt = s.side() == PartnerStatement::Side::Receipt;
    w.formName = receipt ? QStringLiteral("TF_Shdzd") : QStringLiteral("TF_Fhdzd");
    w.caption = s.caption();
    w.side = receipt ? &supplierSide() : &customerSide();
    w.withDepartments = true;
    w.partnerLabel = receipt ? QStringLiteral("供货商/部门：") : QStringLiteral("客户/部门：");
    w.keyLabel = QStringLiteral("商品名称或编码：");
    // The empty kind stands for all documents. The statement's own kinds follow it, as kindFilters
    // leaves this entry out.
    w.filterItems << KindFilterItem{QStringLiteral("所有单据(&V)"), QString()};
    for (const auto &[caption, flag] : s.kindFilters())
        w.filterItems << KindFilterItem{caption, flag};
    w.previews = s.previews();
    return w;
}

} // namespace

// The base class is built before m_statement exists, so its definition comes from a temporary
// PartnerStatement of the same side.
PartnerStatementWindow::PartnerStatementWindow(PartnerStatement::Side side, QWidget *parent)
    : StatWindow(statementDef(PartnerStatement(side)), parent), m_statement(side)
{
    // Built with all rights, whatever the operator has now. showStatColumns can only switch
    // existing columns, so one left out here could not appear after a change of rights.
    addStatColumns(grid(), m_statement.columns(ColumnRights::all()));
    // A short period's list is sorted by the ledger row's id, which no two
    // rows share (AccountSql::newestByGrid).
    grid()->setUniqueField(QStringLiteral("id"));
    addWarehouseCombo();
    // Only the delivery select joins the goods table that a class condition needs, so only this
    // side offers the choice. Picking a class triggers the search slot directly.
    if (side == PartnerStatement::Side::Delivery) {
        m_classes = new GoodsClassPanel(this);
        m_classes->tree()->setHighlightCurrent(false);
        addQueryLabel(QStringLiteral("商品类别："));
        addQueryWidget(m_classes->field());
        connect(m_classes, &GoodsClassPanel::picked, this, &StatWindow::btnSearch2Click);
    }
}

AccountSql PartnerStatementWindow::listSql(const StatCriteria &c) const
{
    StatementCriteria s = statementCriteria(c);
    if (m_classes)
        s.classCode = m_classes->classCode();
    // Passing false allows a short period's select to come without an order, which works only
    // because the constructor named id as the grid's unique field. A print goes through listReport
    // and keeps its order.
    return m_statement.listSql(s, false);
}

report::Report PartnerStatementWindow::listReport(const StatCriteria &c) const
{
    StatementCriteria s = statementCriteria(c);
    if (m_classes)
        s.classCode = m_classes->classCode();
    return m_statement.print(s);
}

std::function<GridModel::KnownFigures()> PartnerStatementWindow::knownFigures(const StatCriteria &c) const
{
    StatementCriteria s = statementCriteria(c);
    if (m_classes)
        s.classCode = m_classes->classCode();
    // Asked at each load (a reload after a cancel reads them anew); the
    // page is then read alone.
    return [statement = m_statement, s]() -> GridModel::KnownFigures {
        const std::optional<KeptListFigures> f = statement.keptFigures(s);
        // No kept totals means no known figures, and the grid has to get count and sums from the
        // rows.
        if (!f)
            return std::nullopt;
        // The keys are the field names of the two columns that columns() marks as summed; a
        // renamed or additional summed column needs its entry here too.
        return std::make_pair(f->count, QHash<QString, double>{{QStringLiteral("gl_sl"), f->quantity},
                                                               {QStringLiteral("gl_zje"), f->amount}});
    };
}

void PartnerStatementWindow::formActivate()
{
    // The class choice is reset at activation, so a class picked earlier does not silently narrow
    // the next search.
    if (m_classes)
        m_classes->reset();
}

void PartnerStatementWindow::applyColumnRules()
{
    // columns() without an argument reads the rights afresh at each call, and the print button
    // follows the same login context.
    showStatColumns(grid(), m_statement.columns());
    printButton()->setEnabled(m_statement.canPrint());
}

TF_Shdzd::TF_Shdzd(QWidget *parent) : PartnerStatementWindow(PartnerStatement::Side::Receipt, parent) {}
TF_Fhdzd::TF_Fhdzd(QWidget *parent) : PartnerStatementWindow(PartnerStatement::Side::Delivery, parent) {}

} // namespace jxc::accounts
