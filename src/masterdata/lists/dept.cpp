/*
 * Lists the departments and lets the user add, rename, delete or pick one, with a single edit
 * dialog for both adding and renaming. The mode travels through the shared ctx().gSeleMode, which
 * the dialog reads when it is shown and again when it saves. The result returns through savedSn(),
 * where an empty value means nothing was saved.
 */
#include "masterdata/lists/dept.h"

#include "core/base/context.h"
#include "ui/datagrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace jxc::masterdata {

TF_Dept_Sele::TF_Dept_Sele(QWidget *parent)
    : NameDialog(QStringLiteral("TF_Dept_Sele"), QStringLiteral("部门信息"), QStringLiteral("部门名称："), parent)
{
    edtName->setMaxLength(DeptLogic::nameLimit());
    onSave(this, &TF_Dept_Sele::btnSaveClick);
}

void TF_Dept_Sele::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event from the window system, such as a restore after minimising, must not overwrite
    // text being typed.
    if (event->spontaneous())
        return;
    // The dialog is reused, so a code left from an earlier save would make runEdit() refresh after
    // a cancel.
    m_savedSn.clear();
    // A rename shows the current name; an add keeps whatever the field last held.
    if (ctx().gSeleMode == kModeModi)
        edtName->setText(m_logic.nameOf(m_sn));
    edtName->setFocus();
}

// A refused rename or add returns before accept(), so the dialog stays open with its text. Any
// mode other than kModeModi is handled as an add.
void TF_Dept_Sele::btnSaveClick()
{
    if (ctx().gSeleMode == kModeModi) {
        if (!m_logic.rename(m_sn, edtName->text()))
            return;
        // A rename keeps the code, so the list can select the same department again after its
        // refresh.
        m_savedSn = m_sn;
    } else {
        m_savedSn = m_logic.add(edtName->text());
        if (m_savedSn.isEmpty())
            return;
    }
    accept();
}

TF_Dept::TF_Dept(QWidget *parent)
    : ListWindow(QStringLiteral("TF_Dept"), QStringLiteral("部门管理"), QSize(400, 420), QStringLiteral("de_sn"), QString(),
                 parent)
{
    grid()->addColumn(QStringLiteral("de_sn"), QStringLiteral("部门编号"), 90);
    grid()->addColumn(QStringLiteral("de_name"), QStringLiteral("部门名称"), 200);

    btnAdd = formButton(this, "btnAdd", QStringLiteral("增加"));
    btnModi = formButton(this, "btnModi", QStringLiteral("修改"));
    btnDele = formButton(this, "btnDele", QStringLiteral("删除"));
    btnOK = formButton(this, "btnOK", QStringLiteral("确定"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出"));
    placeButtons({btnAdd, btnModi, btnDele}, {btnOK, btnExit});

    connect(btnAdd, &QPushButton::clicked, this, &TF_Dept::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_Dept::btnModiClick);
    connect(btnDele, &QPushButton::clicked, this, &TF_Dept::btnDeleClick);
    connect(btnOK, &QPushButton::clicked, this, &TF_Dept::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TF_Dept::btnOKClick);
    connect(grid(), &DataGrid::rowEntered, this, &TF_Dept::btnOKClick);
}

TF_Dept_Sele *TF_Dept::editDialog()
{
    // The window is the dialog's parent, so Qt deletes the dialog along with it.
    return madeOnce(m_edit, [this] { return new TF_Dept_Sele(this); });
}

// The code and the mode must be set before the dialog runs, because its showEvent() uses both to
// fill in the current name.
void TF_Dept::runEdit(const QString &mode, const QString &sn)
{
    TF_Dept_Sele *dialog = editDialog();
    dialog->setDeptSn(sn);
    ctx().gSeleMode = mode;
    runDialog(dialog);
    // Cleared only after the dialog has closed, since saving still reads the mode; left set, it
    // would leak into later users of the shared context.
    ctx().gSeleMode.clear();
    if (!dialog->savedSn().isEmpty())
        refresh(dialog->savedSn());
}

void TF_Dept::btnAddClick() { runEdit(kModeAdd, QString()); }

void TF_Dept::btnModiClick()
{
    // Without a current department there is nothing to rename, and the dialog is not opened.
    const QString sn = currentKey();
    if (!sn.isEmpty())
        runEdit(kModeModi, sn);
}

void TF_Dept::btnDeleClick()
{
    deleteRow([this](const QString &sn) { return m_logic.remove(sn); });
}

void TF_Dept::btnOKClick()
{
    const int row = grid()->currentRow();
    // Confirming with no current row hands back an empty name and still closes the window.
    m_logic.handBack(row < 0 ? QString() : grid()->text(row, QStringLiteral("de_name")));
    accept();
}

} // namespace jxc::masterdata
