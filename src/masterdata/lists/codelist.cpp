/*
 * Runs the list windows of units, colours and shelves, and their add dialogs, on two shared base
 * classes; the concrete classes supply a definition, captions and, for the dialogs, two switches.
 * After running the add dialog, the list reads savedCode() to learn whether an entry was stored
 * and which row to select. Confirming and deleting both end in handBackCurrent(), which passes the
 * current row's name to the caller.
 */
#include "masterdata/lists/codelist.h"

#include "ui/datagrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace jxc::masterdata {

// --- add dialog ---------------------------------------------------------------

CodeAddDialog::CodeAddDialog(const CodeListDef &def, const QString &objectName, const QString &caption,
                             const QString &label, bool clearOnShow, bool handBackOnSave, QWidget *parent)
    : NameDialog(objectName, caption, label, parent), m_logic(def), m_clearOnShow(clearOnShow),
      m_handBackOnSave(handBackOnSave)
{
    edtName->setMaxLength(m_logic.nameLimit());
    onSave(this, &CodeAddDialog::saveValue);
    // The one field: Enter saves, as F5 does.
    connect(edtName, &QLineEdit::returnPressed, this, &CodeAddDialog::saveValue);
}

// The list window reuses one dialog for all its showings, so the state of the last one is reset
// here and not in the constructor.
void CodeAddDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; resetting then would wipe a half-typed name.
    if (event->spontaneous())
        return;
    // Without this, a cancelled showing would still report the code saved by an earlier one, and
    // the list would take it for a new entry.
    m_savedCode.clear();
    if (m_clearOnShow)
        edtName->clear();
    edtName->setFocus();
}

void CodeAddDialog::saveValue()
{
    const QString code = m_logic.add(edtName->text());
    // An empty code means the name was refused; the dialog stays open for another try.
    if (code.isEmpty())
        return;
    m_savedCode = code;
    // The name is read back from the table because add() may have trimmed, cut or altered the
    // typed text.
    if (m_handBackOnSave)
        m_logic.handBack(m_logic.nameOf(code));
    accept();
}

// The two booleans before the parent are clearOnShow and handBackOnSave.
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
    : ListWindow(objectName, caption, QSize(380, 420), def.codeColumn, QString(), parent), m_logic(def)
{
    grid()->addColumn(def.codeColumn, codeCaption, 90);
    // handBackCurrent() reads the name through this column's key, so the column must stay in the
    // grid.
    grid()->addColumn(def.nameColumn, nameCaption, 200);

    btnAdd = formButton(this, "btnAdd", QStringLiteral("增加"));
    btnDele = formButton(this, "btnDele", QStringLiteral("删除"));
    btnOK = formButton(this, "btnOK", QStringLiteral("确定"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出"));
    placeButtons({btnAdd, btnDele}, {btnOK, btnExit});

    connect(btnAdd, &QPushButton::clicked, this, &CodeListWindow::btnAddClick);
    connect(btnDele, &QPushButton::clicked, this, &CodeListWindow::btnDeleClick);
    connect(btnOK, &QPushButton::clicked, this, &CodeListWindow::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid(), &DataGrid::rowDoubleClicked, this, &CodeListWindow::btnOKClick);
    connect(grid(), &DataGrid::rowEntered, this, &CodeListWindow::btnOKClick);
}

// Creation waits for the first use because createAddDialog() is pure virtual here and cannot be
// called from this class's constructor.
CodeAddDialog *CodeListWindow::addDialog()
{
    return madeOnce(m_addDialog, [this] { return createAddDialog(); });
}

// With no current row the caller is handed an empty name.
void CodeListWindow::handBackCurrent()
{
    const int row = grid()->currentRow();
    m_logic.handBack(row < 0 ? QString() : grid()->text(row, m_logic.def().nameColumn));
}

void CodeListWindow::btnAddClick()
{
    CodeAddDialog *dialog = addDialog();
    runDialog(dialog);
    // The new entry becomes the current row; the list hands back only on "确定".
    if (!dialog->savedCode().isEmpty())
        refresh(dialog->savedCode());
}

// Deletes the current entry, selects a neighbour and hands that one's name to the caller while the
// window stays open.
void CodeListWindow::btnDeleClick()
{
    // The row number is taken before the refresh, which reloads the list.
    const int row = grid()->currentRow();
    const QString code = currentKey();
    if (code.isEmpty() || !m_logic.remove(code))
        return;
    refresh();
    // The same position is selected again, or the last row if the list became shorter: deleting
    // row 4 of five leaves four rows, and min(4, 3) selects row 3.
    if (!grid()->isEmpty())
        grid()->setCurrentRow(std::min(row, grid()->rowCount() - 1));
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
