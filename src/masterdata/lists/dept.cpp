#include "masterdata/lists/dept.h"

#include "core/context.h"
#include "ui/datagrid.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TF_Dept_Sele::TF_Dept_Sele(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Dept_Sele"));
    setWindowTitle(QStringLiteral("部门信息"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(DeptLogic::nameLimit());
    edtName->setMinimumWidth(220);
    btnSave = button(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("部门名称："), this));
    row->addWidget(edtName, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 18, 18, 12);
    v->setSpacing(16);
    v->addLayout(row);
    v->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &TF_Dept_Sele::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_Dept_Sele::btnSaveClick);
}

void TF_Dept_Sele::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_savedSn.clear();
    // A rename shows the current name; an add keeps whatever the field last held.
    if (ctx().gSeleMode == kModeModi)
        edtName->setText(m_logic.nameOf(m_sn));
    edtName->setFocus();
}

void TF_Dept_Sele::btnSaveClick()
{
    if (ctx().gSeleMode == kModeModi) {
        if (!m_logic.rename(m_sn, edtName->text()))
            return;
        m_savedSn = m_sn;
    } else {
        m_savedSn = m_logic.add(edtName->text());
        if (m_savedSn.isEmpty())
            return;
    }
    accept();
}

TF_Dept::TF_Dept(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Dept"));
    setWindowTitle(QStringLiteral("部门管理"));
    resize(400, 420);

    dbgList = new DataGrid(this);
    dbgList->setObjectName(QStringLiteral("dbgList"));
    dbgList->addColumn(QStringLiteral("de_sn"), QStringLiteral("部门编号"), 90);
    dbgList->addColumn(QStringLiteral("de_name"), QStringLiteral("部门名称"), 200);
    dbgList->setColumnAutoWidth(true);

    btnAdd = button(this, "btnAdd", QStringLiteral("增加"));
    btnModi = button(this, "btnModi", QStringLiteral("修改"));
    btnDele = button(this, "btnDele", QStringLiteral("删除"));
    btnOK = button(this, "btnOK", QStringLiteral("确定"));
    btnExit = button(this, "btnExit", QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnModi);
    buttons->addWidget(btnDele);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto *v = new QVBoxLayout(this);
    v->addWidget(dbgList, 1);
    v->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &TF_Dept::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_Dept::btnModiClick);
    connect(btnDele, &QPushButton::clicked, this, &TF_Dept::btnDeleClick);
    connect(btnOK, &QPushButton::clicked, this, &TF_Dept::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgList, &DataGrid::rowDoubleClicked, this, &TF_Dept::btnOKClick);
    connect(dbgList, &DataGrid::rowEntered, this, &TF_Dept::btnOKClick);
}

TF_Dept_Sele *TF_Dept::editDialog()
{
    if (!m_edit)
        m_edit = new TF_Dept_Sele(this);
    return m_edit;
}

void TF_Dept::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        reload();
}

void TF_Dept::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        dbgList->clearData();
}

void TF_Dept::reload(const QString &selectSn)
{
    const ListQuery q = m_logic.listQuery();
    dbgList->setQuery(q.sql, q.binds);
    if (!selectSn.isEmpty())
        selectGridRow(dbgList, QStringLiteral("de_sn"), selectSn);
}

void TF_Dept::runEdit(const QString &mode, const QString &sn)
{
    TF_Dept_Sele *dialog = editDialog();
    dialog->setDeptSn(sn);
    ctx().gSeleMode = mode;
    runDialog(dialog);
    ctx().gSeleMode.clear();
    if (!dialog->savedSn().isEmpty())
        reload(dialog->savedSn());
}

void TF_Dept::btnAddClick() { runEdit(kModeAdd, QString()); }

void TF_Dept::btnModiClick()
{
    const int row = dbgList->currentRow();
    if (dbgList->isEmpty() || row < 0)
        return;
    runEdit(kModeModi, dbgList->text(row, QStringLiteral("de_sn")));
}

void TF_Dept::btnDeleClick()
{
    const int row = dbgList->currentRow();
    if (dbgList->isEmpty() || row < 0)
        return;
    if (m_logic.remove(dbgList->text(row, QStringLiteral("de_sn"))))
        reload();
}

void TF_Dept::btnOKClick()
{
    const int row = dbgList->currentRow();
    m_logic.handBack(row < 0 ? QString() : dbgList->text(row, QStringLiteral("de_name")));
    accept();
}

} // namespace jxc::masterdata
