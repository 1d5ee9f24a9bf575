#include "masterdata/lists/codelist.h"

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

// --- add dialog ---------------------------------------------------------------

CodeAddDialog::CodeAddDialog(const CodeListDef &def, const QString &objectName, const QString &caption,
                             const QString &label, bool clearOnShow, bool handBackOnSave, QWidget *parent)
    : QDialog(parent), m_logic(def), m_clearOnShow(clearOnShow), m_handBackOnSave(handBackOnSave)
{
    setObjectName(objectName);
    setWindowTitle(caption);

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(m_logic.nameLimit());
    edtName->setMinimumWidth(220);
    btnSave = button(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(Esc)"));

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(label, this));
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

    connect(btnSave, &QPushButton::clicked, this, &CodeAddDialog::saveValue);
    // The one field: Enter saves, as F5 does.
    connect(edtName, &QLineEdit::returnPressed, this, &CodeAddDialog::saveValue);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &CodeAddDialog::saveValue);
}

void CodeAddDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_savedCode.clear();
    if (m_clearOnShow)
        edtName->clear();
    edtName->setFocus();
}

void CodeAddDialog::saveValue()
{
    const QString code = m_logic.add(edtName->text());
    if (code.isEmpty())
        return;
    m_savedCode = code;
    if (m_handBackOnSave)
        m_logic.handBack(m_logic.nameOf(code));
    accept();
}

TF_Dwgl_Add::TF_Dwgl_Add(QWidget *parent)
    : CodeAddDialog(unitList(), QStringLiteral("TF_Dwgl_Add"), QStringLiteral("增加单位"), QStringLiteral("单位名称："), true,
                    false, parent)
{
}

TF_Color_Add::TF_Color_Add(QWidget *parent)
    : CodeAddDialog(colourList(), QStringLiteral("TF_Color_Add"), QStringLiteral("颜色"), QStringLiteral("颜色名称："), true,
                    true, parent)
{
}

TF_Hjxx_Add::TF_Hjxx_Add(QWidget *parent)
    : CodeAddDialog(shelfList(), QStringLiteral("TF_Hjxx_Add"), QStringLiteral("增加货架信息"), QStringLiteral("货架名称："),
                    false, false, parent)
{
}

// --- list window ----------------------------------------------------------------

CodeListWindow::CodeListWindow(const CodeListDef &def, const QString &objectName, const QString &caption,
                               const QString &codeCaption, const QString &nameCaption, QWidget *parent)
    : QDialog(parent), m_logic(def)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(380, 420);

    dbgList = new DataGrid(this);
    dbgList->setObjectName(QStringLiteral("dbgList"));
    dbgList->addColumn(def.codeColumn, codeCaption, 90);
    dbgList->addColumn(def.nameColumn, nameCaption, 200);
    dbgList->setColumnAutoWidth(true);

    btnAdd = button(this, "btnAdd", QStringLiteral("增加"));
    btnDele = button(this, "btnDele", QStringLiteral("删除"));
    btnOK = button(this, "btnOK", QStringLiteral("确定"));
    btnExit = button(this, "btnExit", QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDele);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto *v = new QVBoxLayout(this);
    v->addWidget(dbgList, 1);
    v->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &CodeListWindow::btnAddClick);
    connect(btnDele, &QPushButton::clicked, this, &CodeListWindow::btnDeleClick);
    connect(btnOK, &QPushButton::clicked, this, &CodeListWindow::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgList, &DataGrid::rowDoubleClicked, this, &CodeListWindow::btnOKClick);
    connect(dbgList, &DataGrid::rowEntered, this, &CodeListWindow::btnOKClick);
}

CodeAddDialog *CodeListWindow::addDialog()
{
    if (!m_addDialog)
        m_addDialog = createAddDialog();
    return m_addDialog;
}

void CodeListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        reload();
}

void CodeListWindow::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        dbgList->clearData();
}

void CodeListWindow::reload()
{
    const ListQuery q = m_logic.listQuery();
    dbgList->setQuery(q.sql, q.binds);
}

void CodeListWindow::handBackCurrent()
{
    const int row = dbgList->currentRow();
    m_logic.handBack(row < 0 ? QString() : dbgList->text(row, m_logic.def().nameColumn));
}

void CodeListWindow::btnAddClick()
{
    CodeAddDialog *dialog = addDialog();
    runDialog(dialog);
    if (dialog->savedCode().isEmpty())
        return;
    // The new entry becomes the current row; the list hands back only on "确定".
    reload();
    selectGridRow(dbgList, m_logic.def().codeColumn, dialog->savedCode());
}

void CodeListWindow::btnDeleClick()
{
    const int row = dbgList->currentRow();
    if (dbgList->isEmpty() || row < 0)
        return;
    if (!m_logic.remove(dbgList->text(row, m_logic.def().codeColumn)))
        return;
    reload();
    if (!dbgList->isEmpty())
        dbgList->setCurrentRow(std::min(row, dbgList->rowCount() - 1));
    handBackCurrent();
}

void CodeListWindow::btnOKClick()
{
    handBackCurrent();
    accept();
}

TF_Dwgl::TF_Dwgl(QWidget *parent)
    : CodeListWindow(unitList(), QStringLiteral("TF_Dwgl"), QStringLiteral("单位管理"), QStringLiteral("编号"),
                     QStringLiteral("单位名称"), parent)
{
}

TF_Color::TF_Color(QWidget *parent)
    : CodeListWindow(colourList(), QStringLiteral("TF_Color"), QStringLiteral("颜色管理"), QStringLiteral("编号"),
                     QStringLiteral("颜色名称"), parent)
{
}

TF_HJxx::TF_HJxx(QWidget *parent)
    : CodeListWindow(shelfList(), QStringLiteral("TF_HJxx"), QStringLiteral("货架信息"), QStringLiteral("货架编号"),
                     QStringLiteral("货架名称"), parent)
{
}

} // namespace jxc::masterdata
