/*
 * Builds the in/out statistics windows, each from one InOutDef. windowDef() hands the general part
 * of the definition to StatWindow; the constructor then adds the grid columns and, where the
 * definition asks for it, a handler combo. criteria() extends the base class's criteria with the
 * picked handler, and listSql() and listReport() turn criteria into the list and its printed form.
 * applyColumnRules() fits number formats, visible columns and the print button to the settings and
 * the operator's price rights.
 */
#include "accounts/inoutwindows.h"

#include "core/base/context.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"

#include <QLabel>
#include <QPushButton>

namespace jxc::accounts {

namespace {

const QColor kFooterRed(0xd0, 0, 0);
// Stands for no handler filter. formActivate() passes it to the combo and criteria() compares the
// picked text with it, so both must use this one constant.
const QString kAllHandlers = QStringLiteral("所有经办人");

StatWindowDef windowDef(const InOutDef &d)
{
    StatWindowDef w;
    w.formName = d.formName;
    w.caption = d.caption;
    w.side = d.side;
    // Fixed rather than read from the definition, as the second movement kind of a definition
    // belongs to departments.
    w.withDepartments = true;
    w.partnerLabel = d.partnerLabel;
    w.keyLabel = d.keyLabel;
    w.filterItems = d.filterItems;
    w.previews = d.previews;
    return w;
}

} // namespace

// m_inOut keeps a reference to def, not a copy, so def must outlive the window.
InOutWindow::InOutWindow(const InOutDef &def, QWidget *parent) : StatWindow(windowDef(def), parent), m_inOut(def)
{
    DataGrid *g = grid();
    // The list is sorted by the ledger row's id (listOrder), which no two rows share.
    g->setUniqueField(QStringLiteral("id"));
    // applyColumnRules() looks up color_name, gl_dj, gl_zje, gl_sl and t_ph by name without a
    // test, so those columns must be added whatever the definition says.
    g->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 110)->setFooterCount(QStringLiteral("记录数："));
    g->addColumn(QStringLiteral("gl_kdrq"), def.dateCaption, 80);
    g->addColumn(QStringLiteral("ghs_name"), QStringLiteral("相关单位"), 215);
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 70);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 140);
    g->addColumn(QStringLiteral("gl_dj"), QStringLiteral("单价"), 75);
    GridColumn *qty = g->addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"), 70);
    qty->setFooterSum();
    qty->setFooterColor(kFooterRed);
    GridColumn *amount = g->addColumn(QStringLiteral("gl_zje"), QStringLiteral("总金额"), 90);
    amount->setFooterSum();
    amount->setFooterColor(kFooterRed);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 36);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 60);
    g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 40);
    g->addColumn(QStringLiteral("ck_name"), QStringLiteral("仓库名称"), 64);
    if (def.handlerFilter)
        g->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 64);
    g->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 50);
    if (def.noteColumn)
        g->addColumn(QStringLiteral("gl_note"), QStringLiteral("单据备注"), 80);

    // Without a handler filter comUser stays null, which criteria() and formActivate() test before
    // they use it.
    if (def.handlerFilter) {
        comUser = addHandlerCombo();
    }
}

StatCriteria InOutWindow::criteria() const
{
    StatCriteria c = StatWindow::criteria();
    if (comUser && comUser->currentText() != kAllHandlers)
        c.handlerText = comUser->currentText();
    return c;
}

AccountSql InOutWindow::listSql(const StatCriteria &c) const { return inOutSql(m_inOut, c, false); }

report::Report InOutWindow::listReport(const StatCriteria &c) const { return inOutListReport(m_inOut, c); }

void InOutWindow::formActivate()
{
    if (!comUser)
        return;
    fillCodeComboWhere(comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                       QStringLiteral("id"), QStringLiteral("where u_jy=0"), kAllHandlers);
    // The last entry is selected after each refill, so a handler picked earlier does not carry
    // over to the next activation.
    comUser->setCurrentIndex(comUser->count() - 1);
}

void InOutWindow::applyColumnRules()
{
    const LoginContext &c = ctx();
    DataGrid *g = grid();
    g->column(QStringLiteral("color_name"))->setVisible(c.isNotOff(QStringLiteral("cs_ys")));
    GridColumn *price = g->column(QStringLiteral("gl_dj"));
    GridColumn *amount = g->column(QStringLiteral("gl_zje"));
    GridColumn *qty = g->column(QStringLiteral("gl_sl"));
    setJeColumnFormat(price);
    setJeColumnFormat(amount);
    setSlColumnFormat(qty);
    setSlFooterFormat(qty);
    setJeFooterFormat(amount);
    // Cost price rights are needed in any case, sale price rights only where the definition says
    // so. With needsSalePrice set, cost allowed and sale not, the result is false: price and
    // amount are hidden and printing is off, while quantities stay.
    const bool prices = c.gShowCostPrice && (!m_inOut.needsSalePrice || c.gShowSalePrice);
    price->setVisible(prices);
    amount->setVisible(prices);
    printButton()->setEnabled(prices);
    g->column(QStringLiteral("t_ph"))->setVisible(c.isNotOff(QStringLiteral("cs_possk")));
}

// The name must be one that inOutDefs() holds, since the returned pointer is dereferenced at once.
TF_Rktj::TF_Rktj(QWidget *parent) : InOutWindow(*inOutDef(QStringLiteral("TF_Rktj")), parent) {}
TF_Rkthtj::TF_Rkthtj(QWidget *parent) : InOutWindow(*inOutDef(QStringLiteral("TF_Rkthtj")), parent) {}
TF_Cktj::TF_Cktj(QWidget *parent) : InOutWindow(*inOutDef(QStringLiteral("TF_Cktj")), parent) {}
TF_Cktktj::TF_Cktktj(QWidget *parent) : InOutWindow(*inOutDef(QStringLiteral("TF_Cktktj")), parent) {}

} // namespace jxc::accounts
