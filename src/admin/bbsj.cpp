/*
 * Shows a dialog with one button for each report template, in titled groups, and opens the
 * template in the report designer on a click. The table in groupDefs feeds the dialog as well as
 * buttons() and groups(), so an entry added there turns up in all of them. The constructor creates
 * the group boxes once; after that placeGroups only moves them between grid cells. eventFilter
 * calls it when the viewport is resized, with the number of columns worked out by columnsFor.
 */
#include "admin/bbsj.h"

#include "report/designer.h"
#include "report/printdata.h"
#include "ui/compactbutton.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace jxc::admin {

namespace {

// One button and its template. The pointers refer to string literals, so nothing has to be freed.
struct ButtonDef {
    // Read as Latin-1, like `file`, so both must stay plain ASCII. It should be unique in the
    // table, because button() looks a button up by it.
    const char *objectName;
    // Read as UTF-8, unlike the other two fields.
    const char *caption;
    // A bare file name, turned into a path only on the click. It need not resemble the object
    // name: btnKcbjb opens sjtxkc.fr3.
    const char *file;
};

struct GroupDef {
    const char *caption;
    // The order here is the order on screen, down the first column and then down the second.
    QList<ButtonDef> buttons;
};

// Built on the first call and kept until the program ends, so the references given out stay valid.
// The order of the groups decides their place in the window, row by row, and their numbered object
// names.
const QList<GroupDef> &groupDefs()
{
    static const QList<GroupDef> defs = {
        {"表单类",
         {{"btnCgjh", "采购入库单", "cgjh.fr3"},
          {"btnCgth", "采购退货单", "cgth.fr3"},
          {"btnScrkd", "生产入库单", "scrkd.fr3"},
          {"btnSctkd", "次品返工单", "sctkd.fr3"},
          {"btnSpxs", "商品销售单", "spxs.fr3"},
          {"btnXsth", "顾客退货单", "xsth.fr3"},
          {"btnBmlyd", "部门领用单", "bmlyd.fr3"},
          {"btnBmthd", "部门退回单", "bmthd.fr3"},
          {"btnSpxs4", "销售单(不含售价)", "spxs4.fr3"},
          {"btnXsth4", "顾客退货单(不含售价)", "xsth4.fr3"},
          {"btnCgjh2", "采购入库单(无进价)", "cgjh2.fr3"},
          {"btnCgth2", "采购退货单(无进价)", "cgth2.fr3"},
          {"btnCpjgd", "产品加工单", "cpjgd.fr3"},
          {"btnPlan", "生产计划单", "plan.fr3"},
          {"btnCpjgd2", "产品加工单(无进价)", "cpjgd2.fr3"}}},
        {"入库管理类",
         {{"btnCgjhdsh", "待审核采购单", "cgjhdsh.fr3"},
          {"btnCgjhdjb", "采购入库单据表", "cgjhdjb.fr3"},
          {"btnCgjhhzb", "采购入库汇总表", "cgjhhzb.fr3"},
          {"btnCgjhmxb", "采购入库明细表", "cgjhmxb.fr3"},
          {"btnCgthdsh", "采购退货待审核", "cgthdsh.fr3"},
          {"btnCgthdjb", "采购退货单据表", "cgthdjb.fr3"},
          {"btnCgthhzb", "采购退货汇总表", "cgthhzb.fr3"},
          {"btnCgthmxb", "采购退货明细表", "cgthmxb.fr3"},
          {"btnScrkdsh", "生产入库待审核", "scrkdsh.fr3"},
          {"btnScrkdjb", "生产入库单据表", "scrkdjb.fr3"},
          {"btnScrkhzb", "生产入库汇总表", "scrkhzb.fr3"},
          {"btnScrkmxb", "生产入库明细表", "scrkmxb.fr3"},
          {"btnSctkdsh", "生产退库待审核", "sctkdsh.fr3"},
          {"btnSctkdjb", "生产退库单据表", "sctkdjb.fr3"},
          {"btnSctkhzb", "生产退库汇总表", "sctkhzb.fr3"},
          {"btnSctkmxb", "生产退库明细表", "sctkmxb.fr3"},
          {"btnRktjb", "入库统计表", "rktjb.fr3"},
          {"btnThtjb", "退货统计表", "thtjb.fr3"},
          {"btnScrkd2", "生产入库单(无单价)", "scrkd2.fr3"},
          {"btnSctkd2", "次品返工单(无单价)", "sctkd2.fr3"}}},
        {"往来账款类",
         {{"btnYskdjb", "应收款登记表", "yskdj.fr3"},
          {"btnSkdjb", "收款登记表", "ysksk.fr3"},
          {"btnYshzb", "应收款汇总表", "yskglhzb.fr3"},
          {"btnYfkdjb", "应付款登记表", "yfkdj.fr3"},
          {"btnFkdjb", "付款登记表", "yfkfk.fr3"},
          {"btnYfkhzb", "应付款汇总表", "yfkglhzb.fr3"},
          {"btnYskmxb", "应收款明细表", "yskmxb.fr3"},
          {"btnYfkmxb", "应付款明细表", "yfkmxb.fr3"},
          {"btnYsyfskd", "客户收款单", "ysyfskd.fr3"},
          {"btnYsyfysk", "客户欠款单", "ysyfysk.fr3"},
          {"btnYsyffkd", "供货商付款单", "ysyffkd.fr3"},
          {"btnYsyfyfk", "欠款单", "ysyfyfk.fr3"}}},
        {"统计报表类",
         {{"btnJxcmxb", "进销存明细表", "jxcmxb.fr3"},
          {"btnJxchzb", "进销存汇总表", "jxchzb.fr3"},
          {"btnFhcbdjb", "发货成本单据表", "fhcbdjb.fr3"},
          {"btnFhcbhzb", "发货成本汇总表", "fhcbhzb.fr3"},
          {"btnXsmldjb", "销售毛利单据表", "xsmldjb.fr3"},
          {"btnXsmlhzb", "销售毛利汇总表", "xsmlhzb.fr3"},
          {"btnShdzd", "收货对账单", "shdzd.fr3"},
          {"btnFhdzd", "发货对账单", "fhdzd.fr3"},
          {"btnYwyxsdjb", "业务员销售明细单据表", "ywyxsdjb.fr3"},
          {"btnYwyxshzb", "业务员销售汇总表", "ywyxshzb.fr3"},
          {"btnYwyxsmxb", "业务员销售明细表", "ywyxsmxb.fr3"},
          {"btnYwyxstc", "业务员提成", "ywyxstc.fr3"}}},
        {"库存管理类",
         {{"btnKcpddsh", "库存盘点待审核", "kcpddsh.fr3"},
          {"btnKcpddjb", "库存盘点单据表", "kcpddjb.fr3"},
          {"btnKcpdmxb", "库存盘点明细表", "kcpdmxb.fr3"},
          {"btnKcbjb", "库存报警表", "sjtxkc.fr3"},
          {"btnKccx", "库存查询表", "kccx.fr3"},
          {"btnKcpdd", "库存盘点单", "kcpdd.fr3"},
          {"btnKcdbd", "库存调拨单", "kcdbd.fr3"},
          {"btnKcdbdsh", "库存调拨待审核", "kcdbdsh.fr3"},
          {"btnKcdbdjb", "库存调拨单据表", "kcdbdjb.fr3"},
          {"btnKcdbhzb", "库存调拨汇总表", "kcdbhzb.fr3"},
          {"btnKcdbmxb", "库存调拨明细表", "kcdbmxb.fr3"},
          {"btnKcdbd2", "库存调拨单(预设售价)", "kcdbd2.fr3"},
          {"btnBsby", "商品报损报溢单", "bsby.fr3"},
          {"btnBsby2", "商品报损报溢单(无进价)", "bsby2.fr3"}}},
        {"系统设置类",
         {{"btnSpxx", "商品信息表", "spxx.fr3"},
          {"btnGhsxx", "供货商信息表", "ghsxx.fr3"},
          {"btnKhxx", "客户信息表", "khxx.fr3"},
          {"btnCkxxb", "仓库信息表", "ckxxb.fr3"},
          {"btnYgxxb", "员工信息表", "ygxxb.fr3"},
          {"btnGoodsprice", "商品标价签", "goodsprice.fr3"}}},
        {"出库管理类",
         {{"btnSpxsdsh", "待审核销售单", "spxsdsh.fr3"},
          {"btnSpxsdjb", "商品销售据表", "spxsdjb.fr3"},
          {"btnSpxshzb", "商品销售汇总表", "spxshzb.fr3"},
          {"btnSpxsmxb", "商品销售明细表", "spxsmxb.fr3"},
          {"btnXsthdsh", "顾客退货待审核", "xsthdsh.fr3"},
          {"btnXsthdjb", "顾客退货单据表", "xsthdjb.fr3"},
          {"btnXsthhzb", "顾客退货汇总表", "xsthhzb.fr3"},
          {"btnXsthmxb", "顾客退货明细表", "xsthmxb.fr3"},
          {"btnBmlydsh", "部门领用待审核", "bmlydsh.fr3"},
          {"btnBmlydjb", "部门领用单据表", "bmlydjb.fr3"},
          {"btnBmlyhzb", "部门领用汇总表", "bmlyhzb.fr3"},
          {"btnBmlymxb", "部门领用明细表", "bmlymxb.fr3"},
          {"btnBmthdsh", "部门退回待审核", "bmthdsh.fr3"},
          {"btnBmthdjb", "部门退回单据表", "bmthdjb.fr3"},
          {"btnBmthhzb", "部门退回汇总表", "bmthhzb.fr3"},
          {"btnBmthmxb", "部门退回明细表", "bmthmxb.fr3"},
          {"btnCktjb", "出库统计表", "cktjb.fr3"},
          {"btnTktjb", "退库统计表", "tktjb.fr3"},
          {"btnBmlyzhb", "部门领用综合表", "bmlyzhb.fr3"},
          {"btnBmlyd2", "部门领用单(无单价)", "bmlyd2.fr3"},
          {"btnBmthd2", "部门退回单(无单价)", "bmthd2.fr3"}}},
        {"生产加工类",
         {{"btnCpjgdjb", "产品查询单据表", "cpjgdjb.fr3"},
          {"btnCpjghzb", "产品查询汇总表", "cpjghzb.fr3"},
          {"btnCpjgplmxb", "配料信息明细表", "cpjgpldjb.fr3"},
          {"btnCpjgscb", "部门加工生产表", "cpjgscb.fr3"},
          {"btnCpjgplhzb", "配料信息汇总表", "cpjgplhzb.fr3"},
          {"btnCpjgdsh", "待审核产品加工", "cpjgdsh.fr3"},
          {"btnCpjgcpb", "部门加工产品表", "cpjgcpb.fr3"},
          {"btnCpjggzmxb", "计件工资明细表", "cpjggzmxb.fr3"},
          {"btnCpjggzhzb", "计件工资汇总表", "cpjggzhzb.fr3"},
          {"btnPlandsh", "待审核计划单", "plandsh.fr3"},
          {"btnPlandjb", "生产计划单据表", "plandjb.fr3"},
          {"btnCpjgclb", "部门加工材料表", "cpjgclb.fr3"},
          {"btnPlanmxb", "生产计划明细表", "planhzb.fr3"},
          {"btnPlanplhzb", "生产计划配料汇总表", "planplhzb.fr3"},
          {"btnPlanplmxb", "生产计划配料明细表", "planpldjb.fr3"}}},
    };
    return defs;
}

} // namespace

// Flattens the table into one list on the first call and keeps it. Entries follow the order of the
// table, and each repeats the caption of its group.
const QList<BbsjButton> &TF_Bbsj::buttons()
{
    static const QList<BbsjButton> list = [] {
        QList<BbsjButton> out;
        for (const GroupDef &g : groupDefs())
            for (const ButtonDef &b : g.buttons)
                out.append({QString::fromUtf8(g.caption), QString::fromLatin1(b.objectName),
                            QString::fromUtf8(b.caption), QString::fromLatin1(b.file)});
        return out;
    }();
    return list;
}

QStringList TF_Bbsj::groups()
{
    QStringList out;
    for (const GroupDef &g : groupDefs())
        out.append(QString::fromUtf8(g.caption));
    return out;
}

// Gives the designer the names of ten fields and an empty list beside them. designTemplate passes
// the same set for every template.
report::ReportDataset TF_Bbsj::printDataset()
{
    return report::ReportDataset({QStringLiteral("gl_djh"), QStringLiteral("g_sn"), QStringLiteral("g_name"),
                                  QStringLiteral("dw_name"), QStringLiteral("gg_name"), QStringLiteral("color_name"),
                                  QStringLiteral("g_sptm"), QStringLiteral("g_sccs"), QStringLiteral("hj_name"),
                                  QStringLiteral("g_bz")},
                                 {});
}

TF_Bbsj::TF_Bbsj(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Bbsj"));
    setWindowTitle(QStringLiteral("报表设计"));
    setModal(true);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollGroups"));
    // Lets the content follow the width of the viewport, which is why the number of columns can
    // depend on that width.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    m_grid = new QGridLayout(content);
    m_grid->setContentsMargins(10, 10, 10, 10);
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(10);
    const QList<GroupDef> &defs = groupDefs();
    for (int g = 0; g < defs.size(); ++g) {
        auto *box = new QGroupBox(QString::fromUtf8(defs.at(g).caption), content);
        // Numbered from 1 in table order: group1 is the first group of the table.
        box->setObjectName(QStringLiteral("group%1").arg(g + 1));
        auto *inner = new QGridLayout(box);
        inner->setHorizontalSpacing(6);
        inner->setVerticalSpacing(4);
        const QList<ButtonDef> &buttons = defs.at(g).buttons;
        // Half the number of buttons, rounded up: 15 buttons give 8 rows, 8 in the first column
        // and 7 in the second; 6 buttons give 3 rows.
        const int rows = int((buttons.size() + 1) / 2);
        for (int i = 0; i < buttons.size(); ++i) {
            const ButtonDef &b = buttons.at(i);
            auto *btn = new QPushButton(QString::fromUtf8(b.caption), box);
            btn->setObjectName(QString::fromLatin1(b.objectName));
            // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could
            // then open the designer by accident.
            btn->setAutoDefault(false);
            setLeastButtonWidth(btn, 136);
            // Captured by value below, since the click comes long after the variables of this loop
            // are gone.
            const QString file = QString::fromLatin1(b.file);
            connect(btn, &QPushButton::clicked, this, [this, file] { designTemplate(file); });
            // Down the first column, then the second.
            inner->addWidget(btn, i % rows, i / rows);
        }
        // Row `rows` holds no button and takes up all spare height. A box stretched to match a
        // taller neighbour thus keeps its buttons together at the top.
        inner->setRowStretch(rows, 1);
        // The box is not in the grid yet; placeGroups puts it there, so m_groups must be complete
        // before the first call.
        m_groups.append(box);
    }
    m_scroll->setWidget(content);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_scroll);
    // The viewport is watched, not the dialog, because its width is what remains for the groups
    // once a vertical scroll bar has taken its share.
    m_scroll->viewport()->installEventFilter(this);
    // As many groups a row as a 1366 x 768 screen holds; further rows scroll into view.
    constexpr int screenWidth = 1340;
    // The size hint is used because the scroll bar has not been laid out yet; 4 pixels are added
    // as slack.
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width() + 4;
    // Has to come before the resize below: the size hint of the content depends on how many
    // columns the grid has.
    placeGroups(columnsFor(screenWidth - scrollBar));
    resize(std::min(content->sizeHint().width() + scrollBar, screenWidth), 700);
}

// Returns how many groups fit side by side in `width`, at least 1 even if that one is too wide,
// and at most 4. The widest box sets the width for all, so the result does not depend on which
// groups share a row.
int TF_Bbsj::columnsFor(int width) const
{
    int groupWidth = 0;
    for (const QGroupBox *box : std::as_const(m_groups))
        groupWidth = std::max(groupWidth, box->minimumSizeHint().width());
    const QMargins m = m_grid->contentsMargins();
    const int spacing = m_grid->horizontalSpacing();
    // n groups need n widths but only n - 1 gaps, so one spacing is added before dividing. With
    // boxes of 300, a spacing of 10 and margins of 10, a width of 1250 gives 1240 / 310 = 4, while
    // 1240 gives 1230 / 310, rounded down to 3.
    return std::clamp((width - m.left() - m.right() + spacing) / (groupWidth + spacing), 1, 4);
}

void TF_Bbsj::placeGroups(int columns)
{
    // Most resizes leave the number of columns as it is. Stopping here spares a new layout, and
    // also keeps a resize caused by the placing itself from starting another round.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // removeWidget takes a box out of the grid but neither hides nor deletes it; it stays a child
    // of the content. All are taken out first, so that no old cell is still occupied when the new
    // places are given.
    for (QGroupBox *box : std::as_const(m_groups))
        m_grid->removeWidget(box);
    // Fills row by row: with 3 columns the box at index 5 goes to row 1, column 2; with 4 columns
    // to row 1, column 1.
    for (int g = 0; g < m_groups.size(); ++g)
        m_grid->addWidget(m_groups.at(g), g / columns, g % columns);
}

bool TF_Bbsj::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the viewport matter, and only once there are groups, since columnsFor
    // measures the boxes.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && !m_groups.isEmpty())
        placeGroups(columnsFor(m_scroll->viewport()->width()));
    // The event is only observed. Passing it to the base, instead of returning true, lets the
    // viewport still handle its own resize.
    return QDialog::eventFilter(watched, event);
}

// Searches the nested boxes too and returns null when no button has that name, so callers must
// test the result.
QPushButton *TF_Bbsj::button(const QString &objectName) const { return findChild<QPushButton *>(objectName); }

void TF_Bbsj::designTemplate(const QString &fileName)
{
    // The dataset is registered under kDocumentDataset, the name by which the template can refer
    // to it, and this dialog is passed along as the last argument.
    report::designTemplate(report::reportTemplatePath(fileName), {{report::kDocumentDataset, printDataset()}}, this);
}

} // namespace jxc::admin
