/*
 * Shows the partners of one kind in a grid and turns each button or menu entry into a call on the
 * PartnerLogic made for that kind. The kind decides the captions, the column names and the
 * wording, so suppliers and customers run the same code. Dialogs are reached through getters that
 * keep them in fields, and a slot therefore loads the current row into its dialog before running
 * it. After a change the slots reload the list with the partner's code, because the grid shows the
 * database and not the dialog's values.
 */
#include "masterdata/partners/partnerlist.h"

#include "core/base/context.h"
#include "core/db/progress.h"
#include "core/base/prompt.h"
#include "masterdata/listwindow.h"
#include "masterdata/lists/listprint.h"
#include "masterdata/mdcommon.h"
#include "report/reportdataset.h"
#include "report/reportpreview.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/keywordedit.h"
#include "ui/texttone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace jxc::masterdata {

namespace {

bool isSupplier(const PartnerProfile &s) { return s.kind == PartnerKind::Supplier; }

} // namespace

// The base window is built before m_logic, so the key column has to come from partnerProfile(kind)
// here; m_logic->profile() can be used from the body on.
PartnerListWindow::PartnerListWindow(PartnerKind kind, QWidget *parent)
    : ListWindow(kind == PartnerKind::Supplier ? QStringLiteral("TF_Ghsgl") : QStringLiteral("TF_Khgl"),
                 kind == PartnerKind::Supplier ? QStringLiteral("供货商信息") : QStringLiteral("客户信息"),
                 // Wide enough for every column at its content width on a 1366 x 768 screen.
                 QSize(1120, 600), partnerProfile(kind).col("sn"),
                 kind == PartnerKind::Supplier ? QStringLiteral("请输入供货商的相关信息进行查询：")
                                               : QStringLiteral("请输入客户的相关信息进行查询："),
                 parent),
      m_logic(makePartnerLogic(kind))
{
    const PartnerProfile &s = m_logic->profile();
    const bool supplier = isSupplier(s);
    auto *lblForbid = new QLabel(supplier ? QStringLiteral("(被“禁用”的供货商，做采购操作时将不再显示)")
                                          : QStringLiteral("(被“禁用”的客户，做销售操作时将不再显示)"),
                                 this);
    setTextTone(lblForbid, TextTone::Warning);
    keyRow()->addWidget(lblForbid);

    DataGrid *g = grid();
    // The grid columns are looked up under the names that the list query returns. col() supplies
    // the kind's own form, so that "sn" stands for ghs_sn with suppliers and kh_sn with customers.
    g->addColumn(s.col("sn"), QStringLiteral("编号"), 60)->setFooterCount(QStringLiteral("记录数："));
    g->addColumn(s.col("name"), supplier ? QStringLiteral("供货商名称") : QStringLiteral("客户名称"), 150);
    g->addColumn(s.col("lxr"), QStringLiteral("联系人"), 65);
    g->addColumn(s.col("tele"), QStringLiteral("联系电话"), 95);
    // The supplier row carries its type name itself as gt_name. For customers the name comes from
    // the joined type table under the alias ktname, which is set in the customer profile's select
    // and has to stay the same in both places.
    g->addColumn(supplier ? QStringLiteral("gt_name") : QStringLiteral("ktname"),
                 supplier ? QStringLiteral("供货商类型") : QStringLiteral("客户类型"), 80);
    g->addColumn(QStringLiteral("z_name"), QStringLiteral("所属地区"), 70);
    setJeColumnFormat(
        g->addColumn(s.col("lwje"), supplier ? QStringLiteral("我方应付金额") : QStringLiteral("我方应收金额"), 95));
    g->addColumn(s.col("address"), QStringLiteral("联系地址"), 140);
    g->addColumn(s.col("default"), supplier ? QStringLiteral("默认供货商") : QStringLiteral("默认客户"), 70);
    g->addColumn(s.col("forbid"), QStringLiteral("禁用"), 40);
    g->addColumn(s.col("jm"), supplier ? QStringLiteral("简码") : QStringLiteral("简码 "), 60);
    g->addColumn(s.col("note"), QStringLiteral("备注"), 120);

    btnAdd = formButton(this, "btnAdd", QStringLiteral("增加"));
    btnModi = formButton(this, "btnModi", QStringLiteral("修改"));
    btnDele = formButton(this, "btnDele", QStringLiteral("删除"));
    btnPrint = formButton(this, "btnPrint", QStringLiteral("打印"));
    btnImport = formButton(this, "btnImport", QStringLiteral("导入"));
    btnSearch = formButton(this, "btnSearch", QStringLiteral("查找"));
    btnExport = formButton(this, "btnExport", QStringLiteral("导出"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出"));
    placeButtons({btnAdd, btnModi, btnDele, btnSearch, btnPrint, btnImport, btnExport}, {btnExit});

    connect(btnAdd, &QPushButton::clicked, this, &PartnerListWindow::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &PartnerListWindow::btnModiClick);
    connect(btnDele, &QPushButton::clicked, this, &PartnerListWindow::btnDeleClick);
    connect(btnSearch, &QPushButton::clicked, this, &PartnerListWindow::btnSearchClick);
    connect(btnPrint, &QPushButton::clicked, this, &PartnerListWindow::btnPrintClick);
    connect(btnImport, &QPushButton::clicked, this, &PartnerListWindow::btnImportClick);
    connect(btnExport, &QPushButton::clicked, this, &PartnerListWindow::btnExportClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(g, &DataGrid::rowDoubleClicked, this, &PartnerListWindow::btnModiClick);
}

// The position is worked out from btnExport on each call, so a later button lands before an
// earlier one: adding A and then B gives "导出", B, A.
void PartnerListWindow::addButton(QPushButton *button)
{
    buttonRow()->insertWidget(buttonRow()->indexOf(btnExport) + 1, button);
}

void PartnerListWindow::fillMenu(QMenu *menu)
{
    menu->addAction(QStringLiteral("增加(&S)"), this, &PartnerListWindow::btnAddClick);
    menu->addAction(QStringLiteral("修改(&T)"), this, &PartnerListWindow::btnModiClick);
    menu->addAction(QStringLiteral("删除(&U)"), this, &PartnerListWindow::btnDeleClick);
    QAction *forbid = menu->addAction(QStringLiteral("禁用(&V)"));
    forbid->setCheckable(true);
    // The entry shows the state of the current row. With an empty grid or no current row it stays
    // unchecked, and currentValue() is not asked.
    if (!grid()->isEmpty() && grid()->currentRow() >= 0)
        forbid->setChecked(grid()->currentValue(m_logic->profile().col("forbid")).toInt() != 0);
    // The signal is triggered, not toggled, so only a choice by the user reaches the slot, with
    // the new check state as the value to store.
    connect(forbid, &QAction::triggered, this, &PartnerListWindow::btnForbidClick);
    menu->addSeparator();
    menu->addAction(QStringLiteral("修改简码(&W)"), this, &PartnerListWindow::btnJmClick);
    menu->addSeparator();
    menu->addAction(QStringLiteral("查找(&X)"), this, &PartnerListWindow::btnSearchClick);
    menu->addAction(QStringLiteral("全部(&Y)"), this, &PartnerListWindow::btnAllClick);
    menu->addAction(QStringLiteral("打印(&Z)"), this, &PartnerListWindow::btnPrintClick);
}

// The create functions are pure virtual, so the getters that use them may not be called from this
// class's constructor, where the overrides of the derived window are not yet in place.
PartnerDialog *PartnerListWindow::addDialog()
{
    return madeOnce(m_add, [this] { return createAddDialog(); });
}

PartnerDialog *PartnerListWindow::modiDialog()
{
    return madeOnce(m_modi, [this] { return createModiDialog(); });
}

PartnerSearchDialog *PartnerListWindow::searchDialog()
{
    return madeOnce(m_search, [this] { return createSearchDialog(); });
}

// One dialog class serves both kinds, which is why no virtual create function stands behind it.
TF_Ghsgl_Jm *PartnerListWindow::jmDialog()
{
    return madeOnce(m_jm, [this] { return new TF_Ghsgl_Jm(this); });
}

PartnerImportWindow *PartnerListWindow::importWindow()
{
    return madeOnce(m_import, [this] { return createImportWindow(); });
}

QString PartnerListWindow::currentName() const
{
    const int row = grid()->currentRow();
    return row < 0 ? QString() : grid()->text(row, m_logic->profile().col("name"));
}

void PartnerListWindow::btnAddClick()
{
    // The new code is handed over as a function, because it is known only once the dialog has
    // saved.
    addRow(addDialog(), [this] { return addDialog()->savedSn(); });
}

void PartnerListWindow::btnModiClick()
{
    const QString sn = currentKey();
    if (sn.isEmpty())
        return;
    PartnerDialog *dialog = modiDialog();
    // The dialog is reused, so the code has to be set before every run or it would still hold the
    // partner of the last one.
    dialog->setPartnerSn(sn);
    // The list reloads whether or not the dialog saved.
    runDialog(dialog);
    refresh(sn);
}

void PartnerListWindow::btnDeleClick()
{
    // PartnerLogic::remove() does the checking and the asking; it returns false when the partner
    // may not be deleted or the user declines.
    deleteRow([this](const QString &sn) { return m_logic->remove(sn); });
}

void PartnerListWindow::btnSearchClick()
{
    // A cancelled search leaves both the typed key and the listed rows alone. An accepted one
    // empties the key field, since the rows shown no longer come from it.
    PartnerSearchDialog *dialog = searchDialog();
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    keyEdit()->clear();
    runQuery(m_logic->advancedSearch(dialog->criteria()));
}

void PartnerListWindow::btnForbidClick(bool forbid)
{
    const QString sn = currentKey();
    if (sn.isEmpty())
        return;
    m_logic->setForbid(sn, forbid);
    refresh(sn);
}

void PartnerListWindow::btnJmClick()
{
    const QString sn = currentKey();
    if (sn.isEmpty())
        return;
    TF_Ghsgl_Jm *dialog = jmDialog();
    dialog->setPartner(currentName(), grid()->currentText(m_logic->profile().col("jm")));
    // gSeleKey is shared through the context. It is emptied first so that a "1" left by another
    // dialog is not taken for a confirmation of this one.
    ctx().gSeleKey.clear();
    runDialog(dialog);
    if (ctx().gSeleKey == QLatin1String("1")) {
        m_logic->setJm(sn, dialog->jm());
        refresh(sn);
    }
    // Emptied again so that the answer does not reach the next reader of the shared key.
    ctx().gSeleKey.clear();
}

void PartnerListWindow::btnPrintClick()
{
    const DataGrid *g = grid();
    if (g->isEmpty())
        return;
    // The rows as listed.
    const std::optional<report::ReportDataset> data = report::gridRowsForPrint(*g);
    if (!data)
        return;
    const bool supplier = isSupplier(m_logic->profile());
    printList(supplier ? QStringLiteral("ghsxx") : QStringLiteral("khxx"), *data, this);
}

void PartnerListWindow::btnExportClick() { exportGridWithDialog(grid(), this); }

void PartnerListWindow::btnImportClick()
{
    PartnerImportWindow *window = importWindow();
    runDialog(window);
    // The dialog's result is not used: imported() tells whether an import ran while the window was
    // open, even if the user then closed it by cancelling.
    if (window->imported())
        refresh(currentKey());
}

} // namespace jxc::masterdata
