/*
 * Runs the operator list window: the search key feeds a grid query, and the buttons, F2,
 * double-click and right-click menu act on the result. Writes go through one OperatorLogic member,
 * which both edit dialogs also use by pointer. After a write the list is queried again, and an
 * added, changed or pasted operator is found again by its id, as its row number may differ. Each
 * fresh showing starts with an empty key and copy buffer.
 */
#include "admin/admin.h"

#include "admin/adminedit.h"
#include "admin/adminwidgets.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::admin {

TF_Admin::TF_Admin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Admin"));
    setWindowTitle(QStringLiteral("操作员设置"));

    auto *caption = new QLabel(QStringLiteral("请输入操作员的相关信息进行查询："), this);
    edtKey = new KeywordEdit(this, true);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setMinimumWidth(220);
    btnSearch2 = new QPushButton(QStringLiteral("查询(F2)"), this);
    btnSearch2->setObjectName(QStringLiteral("btnSearch2"));
    btnSearch2->setAutoDefault(false);
    auto *search = new QHBoxLayout;
    search->addWidget(caption);
    search->addWidget(edtKey, 1);
    search->addWidget(btnSearch2);

    cxGrid = new DataGrid(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->addColumn(QStringLiteral("a_sn"), QStringLiteral("编号"), 100)->setFooterCount(QStringLiteral("数量："));
    cxGrid->addColumn(QStringLiteral("a_name"), QStringLiteral("用户名称"), 180);
    cxGrid->addColumn(QStringLiteral("r_name"), QStringLiteral("所属角色"), 180);
    cxGrid->setColumnAutoWidth(true);
    cxGrid->setContextMenuHook([this](QMenu *menu, int row) { fillContextMenu(menu, row); });

    auto button = [this](const char *name, const char *text) { return adminButton(this, name, QString::fromUtf8(text)); };
    btn_Add = button("btn_Add", "增加");
    btn_Modi = button("btn_Modi", "修改");
    btn_Dele = button("btn_Dele", "删除");
    btn_Exit = button("btn_Exit", "退出");
    auto *buttons = dialogButtonRow({btn_Add, btn_Modi, btn_Dele, btn_Exit});

    auto *v = new QVBoxLayout(this);
    v->addLayout(search);
    v->addWidget(cxGrid, 1);
    v->addLayout(buttons);
    resize(640, 460);

    connect(btnSearch2, &QPushButton::clicked, this, &TF_Admin::btnSearch2Click);
    connect(edtKey, &QLineEdit::returnPressed, this, &TF_Admin::btnSearch2Click);
    connect(btn_Add, &QPushButton::clicked, this, &TF_Admin::btn_AddClick);
    connect(btn_Modi, &QPushButton::clicked, this, &TF_Admin::btn_ModiClick);
    connect(btn_Dele, &QPushButton::clicked, this, &TF_Admin::btn_DeleClick);
    connect(btn_Exit, &QPushButton::clicked, this, &TF_Admin::btn_ExitClick);
    // The clicked row number is ignored: btn_ModiClick works on the grid's current row.
    connect(cxGrid, &DataGrid::rowDoubleClicked, this, [this](int) { btn_ModiClick(); });
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, &TF_Admin::btnSearch2Click);
}

// Created on the first call and then reused, so savedId can still be read once exec has returned.
// The dialog keeps a pointer to m_logic and is owned by this window as its Qt parent.
TF_Admin_Add *TF_Admin::addDialog()
{
    if (!m_add)
        m_add = new TF_Admin_Add(&m_logic, this);
    return m_add;
}

TF_Admin_Modi *TF_Admin::modiDialog()
{
    if (!m_modi)
        m_modi = new TF_Admin_Modi(&m_logic, this);
    return m_modi;
}

void TF_Admin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. They must not wipe the search key and the copy buffer.
    if (!event->spontaneous())
        formActivate();
}

void TF_Admin::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // The rows can go because the next real showing queries them again through formActivate.
    if (!event->spontaneous())
        cxGrid->clearData();
}

void TF_Admin::formActivate()
{
    m_logic.clearCopy();
    edtKey->clear();
    openList();
}

void TF_Admin::openList()
{
    QVariantList binds;
    const QString sql = OperatorLogic::listSql(edtKey->text(), &binds);
    cxGrid->setQuery(sql, binds);
}

// Returns 0 when no row is current; the callers take 0 as "nothing to act on".
qint64 TF_Admin::currentId() const
{
    const int row = cxGrid->currentRow();
    return row < 0 ? 0 : cxGrid->value(row, QStringLiteral("id")).toLongLong();
}

// If the search key filters the operator out, no row matches and the current row stays as the grid
// left it. This can happen after adding a name that does not contain the key.
void TF_Admin::selectOperator(qint64 id)
{
    for (int row = 0; row < cxGrid->rowCount(); ++row) {
        if (cxGrid->value(row, QStringLiteral("id")).toLongLong() == id) {
            cxGrid->setCurrentRow(row);
            return;
        }
    }
}

void TF_Admin::btnSearch2Click() { openList(); }

void TF_Admin::btn_AddClick()
{
    if (addDialog()->exec() == QDialog::Accepted) {
        openList();
        selectOperator(addDialog()->savedId());
    }
}

void TF_Admin::btn_ModiClick()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    // The id must be set before exec, because showing the dialog runs formActivate, which loads
    // the row by that id.
    modiDialog()->setOperatorId(id);
    if (modiDialog()->exec() == QDialog::Accepted) {
        openList();
        selectOperator(id);
    }
}

void TF_Admin::btn_DeleClick()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    // deleteOperator shows its own refusals and question, so a false result needs no message here.
    if (m_logic.deleteOperator(id))
        openList();
}

void TF_Admin::btn_ExitClick() { reject(); }

void TF_Admin::btnRCopyClick()
{
    const qint64 id = currentId();
    if (id != 0)
        m_logic.copyOperator(id);
}

void TF_Admin::btnRPasteClick()
{
    const qint64 id = m_logic.pasteOperator();
    if (id == 0)
        return;
    openList();
    selectOperator(id);
}

void TF_Admin::fillContextMenu(QMenu *menu, int row)
{
    // The menu's actions use the current row and not `row`, so the row under the mouse is made
    // current first. With -1 the current row is kept, and the row actions stay enabled if there is
    // one.
    if (row >= 0)
        cxGrid->setCurrentRow(row);
    const bool hasRow = currentId() != 0;
    auto action = [menu](const char *name, const char *text, bool enabled, auto slot) {
        QAction *a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        // With the menu as context object, the connections end when the menu is destroyed.
        QObject::connect(a, &QAction::triggered, menu, slot);
        return a;
    };
    action("btnRAdd", "增加(&V)", true, [this] { btn_AddClick(); });
    action("btnRModi", "修改(&W)", hasRow, [this] { btn_ModiClick(); });
    action("btnRDele", "删除(&X)", hasRow, [this] { btn_DeleClick(); });
    menu->addSeparator();
    action("btnRCopy", "复制操作员(&Y)", hasRow, [this] { btnRCopyClick(); });
    action("btnRPaste", "粘贴操作员(&Z)", m_logic.canPaste(), [this] { btnRPasteClick(); });
}

} // namespace jxc::admin
