/*
 * Dialog for closing the books up to a chosen date, with a grid of the earlier settlements below
 * it. Each time the dialog opens, formActivate() sets the default date, which refreshes the hint,
 * and then runs the list query; hiding the dialog empties the grid again. Confirming hands the
 * date and a backup folder to settleWithPrompts(), and its result decides whether the list is read
 * again. The date field is the one source of the date: the hint and the settlement both take it
 * through dateText().
 */
#include "admin/sjjs.h"

#include "admin/adminwidgets.h"
#include "core/db/db.h"
#include "core/sets/settlement.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/texttone.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::admin {

TF_Nzjs::TF_Nzjs(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Nzjs"));
    setWindowTitle(QStringLiteral("数据结算"));

    dateCg = new DateEdit(this);
    dateCg->setObjectName(QStringLiteral("dateCg"));
    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    setTextTone(lblHint, TextTone::Warning, QStringLiteral("font-weight: bold;"));
    auto *advice = new QLabel(QStringLiteral("建议：结算前请先在“备份/恢复数据库”中备份数据库，以便需要时恢复。"), this);
    advice->setObjectName(QStringLiteral("lblAdvice"));
    advice->setWordWrap(true);

    cxGrid = new DataGrid(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->addColumn(QStringLiteral("nj_jsrq"), QStringLiteral("结算日期"), 90)->setFooterCount(QStringLiteral("记录数："));
    cxGrid->addColumn(QStringLiteral("nj_year"), QStringLiteral("年份"), 90);
    cxGrid->addColumn(QStringLiteral("nj_xm"), QStringLiteral("结算项目"), 110);
    cxGrid->addColumn(QStringLiteral("nj_ds"), QStringLiteral("单据数"), 70)->setFooterSum();
    // Quantity and amount each have a cell format and a footer format, set separately, so the
    // summed footer needs its own call beside the column's.
    GridColumn *sl = cxGrid->addColumn(QStringLiteral("nj_sl"), QStringLiteral("数量"), 90);
    setSlColumnFormat(sl);
    sl->setFooterSum();
    setSlFooterFormat(sl);
    GridColumn *je = cxGrid->addColumn(QStringLiteral("nj_je"), QStringLiteral("金额"), 110);
    setJeColumnFormat(je);
    je->setFooterSum();
    setJeFooterFormat(je);
    cxGrid->setColumnAutoWidth(true);

    auto *note1 = new QLabel(QStringLiteral("注：库存盘点项的数量为盘点数量，金额为库存数量。"), this);
    note1->setObjectName(QStringLiteral("lblNote1"));
    auto *note2 = new QLabel(QStringLiteral("提示：结算时需要较长时间，请耐心等待。"), this);
    note2->setObjectName(QStringLiteral("lblNote2"));

    btn_OK = adminButton(this, "btn_OK", QStringLiteral("确定结算"));
    btn_Export = adminButton(this, "btn_Export", QStringLiteral("导出"));
    btn_Exit = adminButton(this, "btn_Exit", QStringLiteral("退出"));

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("结算日期："), this));
    dateRow->addWidget(dateCg);
    dateRow->addSpacing(12);
    dateRow->addWidget(lblHint, 1);
    auto *bottom = new QHBoxLayout;
    auto *notes = new QVBoxLayout;
    notes->addWidget(note1);
    notes->addWidget(note2);
    bottom->addLayout(notes, 1);
    bottom->addWidget(btn_OK);
    bottom->addWidget(btn_Export);
    bottom->addWidget(btn_Exit);
    auto *v = new QVBoxLayout(this);
    v->addLayout(dateRow);
    v->addWidget(advice);
    v->addWidget(cxGrid, 1);
    v->addLayout(bottom);
    resize(760, 460);

    // Connected after the widgets exist, so a date change made while the window is being built
    // could not reach dateCgChange() before lblHint is there.
    connect(dateCg, &QDateEdit::dateChanged, this, &TF_Nzjs::dateCgChange);
    connect(btn_OK, &QPushButton::clicked, this, &TF_Nzjs::btn_OKClick);
    connect(btn_Export, &QPushButton::clicked, this, &TF_Nzjs::btn_ExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &TF_Nzjs::btn_ExitClick);
}

// The grid is a child of the dialog and is deleted only by the base class destructor, so it can
// still be used here.
TF_Nzjs::~TF_Nzjs() { cxGrid->clearData(); }

void TF_Nzjs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them keeps the date the operator has already picked.
    if (!event->spontaneous())
        formActivate();
}

void TF_Nzjs::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Minimising arrives as a spontaneous hide and leaves the rows alone; they are dropped only
    // when the program hides the window. The next formActivate() queries them anew.
    if (!event->spontaneous())
        cxGrid->clearData();
}

void TF_Nzjs::formActivate()
{
    setDate(defaultSettlementDate(QDate::currentDate()));
    btn_OK->setEnabled(true);
    openList();
}

void TF_Nzjs::openList() { cxGrid->setQuery(settlementListSql()); }

QString TF_Nzjs::dateText() const { return dateCg->dateText(); }

void TF_Nzjs::setDate(const QDate &date)
{
    dateCg->setDate(date);
    // QDateEdit signals only a date that differs from the one it holds, so setting the same date
    // again would leave the hint unrefreshed. With a new date the hint may be set twice, which
    // does no harm as it is merely recomputed.
    dateCgChange();
}

QString TF_Nzjs::hintText() const { return lblHint->text(); }

void TF_Nzjs::dateCgChange() { lblHint->setText(settlementHint(dateText())); }

void TF_Nzjs::btn_OKClick()
{
    // Disabled before the settlement starts, so a second click cannot start another one while the
    // call below is running.
    btn_OK->setEnabled(false);
    // The destructor enables the button again on every way out of the method, including an
    // exception.
    struct Enable {
        QPushButton *button;
        ~Enable() { button->setEnabled(true); }
    } enable{btn_OK};
    const QString folder = m_backupFolder.isEmpty() ? db::sharedFolder() : m_backupFolder;
    // Any result other than Done leaves the grid as it was, without a new query.
    if (settleWithPrompts(dateText(), folder) == SettlementResult::Done)
        openList();
}

void TF_Nzjs::btn_ExportClick() { exportGridWithDialog(cxGrid, this); }

void TF_Nzjs::btn_ExitClick() { reject(); }

} // namespace jxc::admin
