/*
 * Provides the windows over the partner classification lists: customer types with a separate
 * rename dialog, and supplier types and regions with an edit panel inside the list window.
 * ClassifierWindow holds the shared behaviour, while its two subclasses supply the definition,
 * captions and grid columns. Adding or modifying opens the panel, which records the mode and row
 * id; OK saves through the logic and then closes the panel and reloads the list. The customer and
 * supplier type windows also hand the current row's name back to the logic when the user chooses
 * or leaves.
 */
#include "masterdata/partners/partnertypes.h"

#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jxc::masterdata {

// --- customer types -------------------------------------------------------------------

TF_Khgl_Type_Sele::TF_Khgl_Type_Sele(QWidget *parent)
    : NameDialog(QStringLiteral("TF_Khgl_Type_Sele"), QStringLiteral("客户类型修改"), QStringLiteral("类型名称："), parent)
{
    edtName->setMaxLength(CustomerTypeLogic::nameLimit());
    onSave(this, &TF_Khgl_Type_Sele::btnSaveClick);
}

// Loads the name by the code in m_sn, so setTypeSn() must be called before the dialog is shown.
// Events from the window system are skipped, as they would overwrite a name being typed.
void TF_Khgl_Type_Sele::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    edtName->setText(m_logic.nameOf(m_sn));
    edtName->setFocus();
}

void TF_Khgl_Type_Sele::btnSaveClick()
{
    // A refused name leaves the dialog open with the text still in it.
    if (m_logic.rename(m_sn, edtName->text()))
        accept();
}

TF_Khgl_Type::TF_Khgl_Type(QWidget *parent)
    : ListWindow(QStringLiteral("TF_Khgl_Type"), QStringLiteral("客户类型"), QSize(380, 360), QStringLiteral("kt_sn"),
                 QString(), parent)
{
    grid()->addColumn(QStringLiteral("kt_sn"), QStringLiteral("类型编号"), 90);
    grid()->addColumn(QStringLiteral("kt_name"), QStringLiteral("类型名称"), 200);
    btnModi = formButton(this, "btnModi", QStringLiteral("修改"));
    btnOK = formButton(this, "btnOK", QStringLiteral("确定"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出"));
    placeButtons({btnModi}, {btnOK, btnExit});
    connect(btnModi, &QPushButton::clicked, this, &TF_Khgl_Type::btnModiClick);
    connect(btnOK, &QPushButton::clicked, this, &TF_Khgl_Type::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TF_Khgl_Type::btnOKClick);
    connect(grid(), &DataGrid::rowEntered, this, &TF_Khgl_Type::btnOKClick);
}

TF_Khgl_Type_Sele *TF_Khgl_Type::editDialog()
{
    // The dialog is kept in m_edit for further use; its show event reads the name afresh each
    // time.
    return madeOnce(m_edit, [this] { return new TF_Khgl_Type_Sele(this); });
}

void TF_Khgl_Type::btnModiClick()
{
    modifyRow([this](const QString &sn) {
        // The code is set before the dialog is returned, because showing it looks the name up by
        // that code.
        editDialog()->setTypeSn(sn);
        return editDialog();
    });
}

void TF_Khgl_Type::btnOKClick()
{
    const int row = grid()->currentRow();
    // With no current row an empty name is handed back, and the window still closes as accepted.
    m_logic.handBack(row < 0 ? QString() : grid()->text(row, QStringLiteral("kt_name")));
    accept();
}

// --- supplier types and regions -----------------------------------------------------------

ClassifierWindow::ClassifierWindow(const ClassifierDef &def, const QString &objectName, const QString &tabCaption,
                                   const QString &nameCaption, const QString &keyCaption, bool filterNameChars,
                                   QWidget *parent)
    : QDialog(parent), m_logic(def)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("基本资料设置"));
    resize(520, 440);

    auto *page = new QWidget(this);
    auto *pv = new QVBoxLayout(page);

    // Without a key caption edtKey stays null, so showEvent() and reload() test it before use.
    if (!keyCaption.isEmpty()) {
        edtKey = new QLineEdit(page);
        edtKey->setObjectName(QStringLiteral("edtKey"));
        auto *keyRow = new QHBoxLayout;
        keyRow->addWidget(new QLabel(keyCaption, page));
        keyRow->addWidget(edtKey, 1);
        pv->addLayout(keyRow);
        // The list is queried again on every change of the key. The lambda drops the signal's
        // text, since reload() takes a row id and reads the key from the field itself.
        connect(edtKey, &QLineEdit::textChanged, this, [this] { reload(); });
    }

    // The grid gets no columns here; each subclass adds those of its own table after this
    // constructor has run.
    dbgList = new DataGrid(page);
    dbgList->setObjectName(QStringLiteral("dbgList"));
    dbgList->setColumnAutoWidth(true);
    pv->addWidget(dbgList, 1);

    pnlEdit = new QFrame(page);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    pnlEdit->setFrameShape(QFrame::StyledPanel);
    edtName = filterNameChars ? new KeywordEdit(pnlEdit) : new QLineEdit(pnlEdit);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(m_logic.nameLimit());
    chkDefault = new QCheckBox(QStringLiteral("默认选择"), pnlEdit);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    btnPanelOK = formButton(pnlEdit, "btnPanelOK", QStringLiteral("确定"));
    btnPanelExit = formButton(pnlEdit, "btnPanelExit", QStringLiteral("退出"));
    auto *ph = new QHBoxLayout(pnlEdit);
    ph->addWidget(new QLabel(nameCaption, pnlEdit));
    ph->addWidget(edtName, 1);
    ph->addWidget(chkDefault);
    ph->addWidget(btnPanelOK);
    ph->addWidget(btnPanelExit);
    pnlEdit->hide();
    pv->addWidget(pnlEdit);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("cxPage"));
    tabs->addTab(page, tabCaption);

    btnAdd = formButton(this, "btnAdd", QStringLiteral("添加"));
    btnModi = formButton(this, "btnModi", QStringLiteral("修改"));
    btnDele = formButton(this, "btnDele", QStringLiteral("删除"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnModi);
    buttons->addWidget(btnDele);
    buttons->addStretch();
    buttons->addWidget(btnExit);

    auto *v = new QVBoxLayout(this);
    v->addWidget(tabs, 1);
    v->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &ClassifierWindow::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &ClassifierWindow::btnModiClick);
    connect(btnDele, &QPushButton::clicked, this, &ClassifierWindow::btnDeleClick);
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
    connect(btnPanelOK, &QPushButton::clicked, this, &ClassifierWindow::btnOKClick);
    connect(btnPanelExit, &QPushButton::clicked, this, &ClassifierWindow::btnPanelExitClick);
    // A double click reaches btnModiClick even while the button is disabled, which is why that
    // method checks the panel itself.
    connect(dbgList, &DataGrid::rowDoubleClicked, this, &ClassifierWindow::btnModiClick);
}

// Asks for the panel's own hidden state, not isVisible(), which would also be false whenever the
// window around it is not shown.
bool ClassifierWindow::isPanelShown() const { return !pnlEdit->isHidden(); }

void ClassifierWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (edtKey) {
        // Clearing the key would otherwise fire textChanged and run the query once more, just
        // before the reload below.
        const QSignalBlocker block(edtKey);
        edtKey->clear();
    }
    // Drops an edit left open when the window was last closed, so it reopens with the panel hidden
    // and both buttons enabled.
    btnPanelExitClick();
    reload();
}

void ClassifierWindow::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // The rows are released when the window is really closed, and the next show loads them again.
    // Minimising sends a spontaneous event and keeps them.
    if (!event->spontaneous())
        dbgList->clearData();
}

void ClassifierWindow::reload(qint64 selectId)
{
    const ListQuery q = m_logic.listQuery(edtKey ? edtKey->text() : QString());
    dbgList->setQuery(q.sql, q.binds);
    // Ids start above 0, so a call without a row to select passes nothing positive and this step
    // is skipped.
    if (selectId > 0)
        selectGridRow(dbgList, QStringLiteral("id"), QString::number(selectId));
}

QString ClassifierWindow::currentName() const
{
    // Empty when no row is current; the name column comes from the definition, so this serves both
    // lists.
    const int row = dbgList->currentRow();
    return row < 0 ? QString() : dbgList->text(row, m_logic.def().nameColumn);
}

void ClassifierWindow::showPanel(const QString &mode)
{
    m_mode = mode;
    pnlEdit->show();
    // Add and Modify stay disabled until the panel closes, so neither button can change the mode
    // or row id in the middle of an edit.
    btnAdd->setEnabled(false);
    btnModi->setEnabled(false);
    edtName->setFocus();
}

void ClassifierWindow::btnAddClick()
{
    m_editId = 0;
    edtName->clear();
    chkDefault->setChecked(false);
    showPanel(QStringLiteral("Add"));
}

void ClassifierWindow::btnModiClick()
{
    const int row = dbgList->currentRow();
    if (dbgList->isEmpty() || row < 0 || isPanelShown())
        return;
    // The id is fixed when the panel opens, so moving to another row while typing doesn't change
    // which row is saved.
    m_editId = dbgList->value(row, QStringLiteral("id")).toLongLong();
    edtName->setText(dbgList->text(row, m_logic.def().nameColumn));
    chkDefault->setChecked(dbgList->value(row, m_logic.def().defaultColumn).toInt() != 0);
    showPanel(QStringLiteral("Modi"));
}

void ClassifierWindow::btnOKClick()
{
    // An empty mode means the panel is closed and there is nothing to save.
    if (m_mode.isEmpty())
        return;
    // Id 0 tells save() to insert. Modifying row 7 passes 7 and returns 7; adding passes 0 and
    // returns the new row's id.
    const qint64 id = m_logic.save(m_mode == QLatin1String("Modi") ? m_editId : 0, edtName->text(), chkDefault->isChecked());
    // A refused name keeps the panel open, with its text and mode, for another try.
    if (id <= 0)
        return;
    // Closing the panel resets m_editId, so the row to select is taken from the id that save()
    // returned.
    btnPanelExitClick();
    reload(id);
}

void ClassifierWindow::btnPanelExitClick()
{
    // Serves as the common way back to the idle state: for the panel's exit button, after a
    // successful save and on each opening of the window.
    m_mode.clear();
    m_editId = 0;
    pnlEdit->hide();
    btnAdd->setEnabled(true);
    btnModi->setEnabled(true);
}

void ClassifierWindow::btnDeleClick()
{
    const int row = dbgList->currentRow();
    if (dbgList->isEmpty() || row < 0)
        return;
    // The usage check and the question both happen inside remove(); when it returns false the list
    // is left as it is.
    if (m_logic.remove(dbgList->value(row, QStringLiteral("id")).toLongLong()))
        reload();
}

void ClassifierWindow::btnExitClick() { reject(); }

TF_Ghsgl_Type::TF_Ghsgl_Type(QWidget *parent)
    : ClassifierWindow(supplierTypeList(), QStringLiteral("TF_Ghsgl_Type"), QStringLiteral("供货商类型设置"),
                       QStringLiteral("供货商类型："), QString(), true, parent)
{
    grid()->addColumn(QStringLiteral("gt_sn"), QStringLiteral("编号"), 90);
    grid()->addColumn(QStringLiteral("gt_name"), QStringLiteral("供货商类型"), 200);
    grid()->addColumn(QStringLiteral("gt_default"), QStringLiteral("默认选择"), 80);
}

void TF_Ghsgl_Type::btnExitClick()
{
    // Leaving the window is also the way to pick a type: the current row's name is handed back
    // before closing, whatever the dialog's result, and it is empty when no row is current.
    logic().handBack(currentName());
    reject();
}

// Unlike the supplier type window, this one passes a key caption and so gets the search field, and
// it uses a plain line edit for the name.
TF_Zone::TF_Zone(QWidget *parent)
    : ClassifierWindow(regionList(), QStringLiteral("TF_Zone"), QStringLiteral("所属地区设置"),
                       QStringLiteral("所属地区："), QStringLiteral("输入地区信息查询："), false, parent)
{
    grid()->addColumn(QStringLiteral("z_sn"), QStringLiteral("编号"), 90);
    grid()->addColumn(QStringLiteral("z_name"), QStringLiteral("所属地区"), 180);
    grid()->addColumn(QStringLiteral("z_jm"), QStringLiteral("简码"), 100);
    grid()->addColumn(QStringLiteral("z_default"), QStringLiteral("默认选择"), 80);
}

} // namespace jxc::masterdata
