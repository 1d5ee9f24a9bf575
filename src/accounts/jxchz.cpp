/*
 * Shows a stock summary per goods in a dialog: opening, in, out and closing figures in a banded
 * grid, with search, print and export. Showing the dialog resets the filter, runs a first search
 * and applies the operator's price rights. A search gathers the filter and both check boxes
 * through criteria(), lets JxchzLogic fill its work tables and loads the select it returns into
 * the grid. Printing gathers the criteria anew and goes through JxchzLogic too, while export works
 * from the grid.
 */
#include "accounts/jxchz.h"

#include "core/db/progress.h"

#include "accounts/goodsfilter.h"
#include "accounts/partnerpanel.h"
#include "accounts/statbase.h"
#include "core/base/context.h"
#include "core/db/progress.h"
#include "docframe/docprint.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::accounts {

namespace {

// Opening, in, out and closing, in the same order in both arrays. The names must match the columns
// added in the constructor, as applyFormats() looks them up there.
const char *const kQuantities[] = {"gl_kc", "rksl", "cksl", "glkc"};
const char *const kAmounts[] = {"gl_kczje", "rkzje", "ckzje", "glkczje"};

} // namespace

TF_Jxchz::TF_Jxchz(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Jxchz"));
    setWindowTitle(QStringLiteral("进销存汇总表"));

    btn_Export = makeAccountButton(this, QStringLiteral("btn_Export"), QStringLiteral("导出"));
    btn_Prin = makeAccountButton(this, QStringLiteral("btn_Prin"), QStringLiteral("打印"));
    btn_Exit = makeAccountButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    chkCbj = new QCheckBox(QStringLiteral("按成本价统计"), this);
    chkCbj->setObjectName(QStringLiteral("chkCbj"));
    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {btn_Export, btn_Prin, btn_Exit})
        bar->addWidget(b);
    bar->addSpacing(10);
    bar->addWidget(chkCbj);
    bar->addStretch();

    m_filter = new GoodsFilter(this, QStringLiteral("汇总(F2)"));
    chkBq = new QCheckBox(QStringLiteral("统计本期"), this);
    chkBq->setObjectName(QStringLiteral("chkBq"));
    QHBoxLayout *filters = m_filter->layout;
    filters->addSpacing(6);
    filters->addWidget(chkBq);
    filters->addStretch();

    cxGrid1View = new DataGrid(this);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    cxGrid1View->view()->verticalHeader()->setDefaultSectionSize(24);
    // Each entry gives field, caption, width and band. The captions for quantity and amount repeat
    // under four bands, so only the field name tells those columns apart; it must match a column
    // of the select that JxchzLogic returns.
    addBandColumns(cxGrid1View, {{"g_sn", "商品编号", 90, "商品信息"},   {"g_name", "商品名称", 170, "商品信息"},
                                 {"dw_name", "单位", 45, "商品信息"},    {"gg_name", "规格型号", 90, "商品信息"},
                                 {"color_name", "颜色", 60, "商品信息"}, {"gc_name", "类别名称", 90, "商品信息"},
                                 {"gl_kc", "数量", 80, "上期结存"},      {"gl_kczje", "金额", 100, "上期结存"},
                                 {"rksl", "数量", 80, "本期入库"},       {"rkzje", "金额", 100, "本期入库"},
                                 {"cksl", "数量", 80, "本期出库"},       {"ckzje", "金额", 100, "本期出库"},
                                 {"glkc", "数量", 80, "期末存量"},       {"glkczje", "金额", 100, "期末存量"}});
    cxGrid1View->column(QStringLiteral("color_name"))->setVisible(false);
    cxGrid1View->column(QStringLiteral("g_sn"))->setFooterCount(QStringLiteral("记录数："));
    setRedFooterSums(cxGrid1View, {"gl_kc", "rksl", "cksl", "glkc", "gl_kczje", "rkzje", "ckzje", "glkczje"});
    cxGrid1View->setColumnAutoWidth(true);

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addLayout(filters);
    v->addWidget(cxGrid1View, 1);
    resize(1320, 680);

    connect(m_filter, &GoodsFilter::searchRequested, this, &TF_Jxchz::btnSearch1Click);
    // clicked comes from the operator only, not from setChecked(), so the resets in formActivate()
    // start no searches of their own.
    connect(chkBq, &QCheckBox::clicked, this, &TF_Jxchz::btnSearch1Click);
    connect(chkCbj, &QCheckBox::clicked, this, &TF_Jxchz::btnSearch1Click);
    connect(btn_Export, &QPushButton::clicked, this, &TF_Jxchz::btn_ExportClick);
    connect(btn_Prin, &QPushButton::clicked, this, &TF_Jxchz::btn_PrinClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Jxchz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Without the test such an event would discard the operator's filter and search
    // again.
    if (!event->spontaneous())
        formActivate();
}

void TF_Jxchz::formActivate()
{
    // The filter and both boxes are set before the search, because criteria() reads them at that
    // moment.
    m_filter->reset();
    chkBq->setChecked(true);
    chkCbj->setChecked(false);
    btnSearch1Click();
    applyFormats();
}

void TF_Jxchz::applyFormats()
{
    const LoginContext &x = ctx();
    for (const char *f : kQuantities) {
        setSlBandColumnFormat(cxGrid1View->column(QString::fromLatin1(f)));
        setSlBandFooterFormat(cxGrid1View->column(QString::fromLatin1(f)));
    }
    for (const char *f : kAmounts) {
        setJeBandColumnFormat(cxGrid1View->column(QString::fromLatin1(f)));
        setJeBandFooterFormat(cxGrid1View->column(QString::fromLatin1(f)));
    }
    // Opening, in and closing amounts follow the cost price right, the out amount the sale price
    // right. An operator with cost but not sale rights sees three of the four amounts.
    for (const char *f : {"gl_kczje", "rkzje", "glkczje"})
        cxGrid1View->column(QString::fromLatin1(f))->setVisible(x.gShowCostPrice);
    chkCbj->setVisible(x.gShowCostPrice);
    cxGrid1View->column(QStringLiteral("ckzje"))->setVisible(x.gShowSalePrice);
    // The printed rows carry all four amounts whatever the grid hides, so printing needs both
    // rights.
    btn_Prin->setEnabled(x.gShowCostPrice && x.gShowSalePrice);
}

JxchzCriteria TF_Jxchz::criteria() const
{
    JxchzCriteria c;
    // Assigns only the base part of c; the two fields that JxchzCriteria adds come from the check
    // boxes below.
    static_cast<GoodsFilterCriteria &>(c) = m_filter->criteria();
    c.byCost = chkCbj->isChecked();
    c.periodOnly = chkBq->isChecked();
    return c;
}

void TF_Jxchz::btnSearch1Click()
{
    // The ledger's date range read once for the search's statements.
    const SearchLedgerDates dates;
    try {
        // summarize() runs its stages here and returns only the select over their result, so a
        // cancel during the stages arrives as OperationCancelled before the grid gets new rows.
        showReportRows(cxGrid1View, JxchzLogic().summarize(criteria()));
    } catch (const OperationCancelled &) {
        // Cancelled by the operator: no rows rather than a part of them.
        cxGrid1View->clearData();
    }
    cxGrid1View->setFocus();
}

void TF_Jxchz::btn_PrinClick()
{
    // The slot is public and can be called without the button, so the price rights held in its
    // enabled state are tested again.
    if (cxGrid1View->isEmpty() || !btn_Prin->isEnabled())
        return;
    docframe::runDocumentReport(JxchzLogic().listReport(criteria()), report::PrintMode::Preview, this);
}

void TF_Jxchz::btn_ExportClick() { exportGridWithDialog(cxGrid1View, this); }

void TF_Jxchz::keyPressEvent(QKeyEvent *event)
{
    // Keys that the filter does not take go on to QDialog, which closes the dialog on Escape.
    if (!m_filter->handleKey(event, [this] { btnSearch1Click(); }))
        QDialog::keyPressEvent(event);
}

} // namespace jxc::accounts
