/*
 * Lists the roles in a grid and edits one at a time in a second dialog with a tree of rights. The
 * list passes the mode through ctx().gSeleMode and the role through setRoleId, both before exec(),
 * because the editor reads them when it shows. On OK the editor turns the tree into one string per
 * group column and gives them to RoleLogic::saveRole. After an accepted edit the list runs its
 * query again and selects the saved role.
 */
#include "admin/role.h"

#include "admin/adminwidgets.h"
#include "core/base/context.h"
#include "ui/checktree.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::admin {

namespace {

constexpr int kRoleNameLength = 16;

} // namespace

// --- TF_Role_Add ----------------------------------------------------------------

TF_Role_Add::TF_Role_Add(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Role_Add"));
    setWindowTitle(QStringLiteral("增加角色"));

    auto *info = new QGroupBox(QStringLiteral("角色信息"), this);
    r_name = new KeywordEdit(info, true);
    r_name->setObjectName(QStringLiteral("r_name"));
    r_name->setMaxLength(kRoleNameLength);
    auto *form = new QFormLayout(info);
    form->addRow(QStringLiteral("角色名称："), r_name);

    auto *rights = new QGroupBox(QStringLiteral("操作权限"), this);
    chkTree = new CheckTree(rights);
    chkTree->setObjectName(QStringLiteral("chkTree"));
    auto *rv = new QVBoxLayout(rights);
    rv->addWidget(chkTree);

    chkSele = new QCheckBox(QStringLiteral("全选"), this);
    chkSele->setObjectName(QStringLiteral("chkSele"));
    btnOK = adminButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = adminButton(this, "btnCancel", QStringLiteral("取消(Esc)"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkSele);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *v = new QVBoxLayout(this);
    v->addWidget(info);
    v->addWidget(rights, 1);
    v->addLayout(buttons);
    resize(420, 600);

    // clicked() fires on user action and not on setChecked(), so resetting the box in
    // formActivate() does not touch the tree.
    connect(chkSele, &QCheckBox::clicked, this, &TF_Role_Add::chkSeleClick);
    connect(btnOK, &QPushButton::clicked, this, &TF_Role_Add::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_Role_Add::btnCancelClick);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &TF_Role_Add::btnOKClick);
}

void TF_Role_Add::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A restore by the window system must not reload the role, or unsaved ticks would be lost.
    if (!event->spontaneous())
        formActivate();
}

// Rebuilds the tree in the order of roleEditorGroups(). The other methods address tree groups by
// their index in that list, so the two orders must stay the same. Items are numbered from 1.
void TF_Role_Add::setChkTree()
{
    chkTree->clear();
    for (const RightGroupDef &g : roleEditorGroups()) {
        QTreeWidgetItem *top = chkTree->addGroup(g.caption);
        for (int i = 0; i < g.items.size(); ++i)
            chkTree->addItem(top, g.items.at(i), i + 1);
    }
    chkTree->expandAll();
}

void TF_Role_Add::formActivate()
{
    // The mode is copied here because the list clears gSeleMode once exec() returns. Text other
    // than "add" or "modi" leaves m_mode empty.
    m_mode = roleEditModeFromText(ctx().gSeleMode);
    m_savedId = 0;
    r_name->clear();
    chkSele->setChecked(false);
    // The tree has to be filled before the flags are set below, as they apply to existing items.
    setChkTree();
    if (m_mode == RoleEditMode::Modify) {
        // If the role has been deleted meanwhile, the editor stays blank, and saveRole() throws
        // when OK is pressed.
        if (const std::optional<RoleRecord> r = m_logic.role(m_id)) {
            r_name->setText(r->name);
            const QList<RightGroupDef> &groups = roleEditorGroups();
            for (int i = 0; i < groups.size(); ++i)
                chkTree->setGroupFlags(i, r->rights.value(groups.at(i).column));
        }
    }
    r_name->setFocus();
}

QTreeWidgetItem *TF_Role_Add::rightItem(const QString &column, int position) const
{
    const QList<RightGroupDef> &groups = roleEditorGroups();
    for (int i = 0; i < groups.size(); ++i) {
        if (groups.at(i).column == column) {
            QTreeWidgetItem *g = chkTree->group(i);
            // Positions start at 1 and children at 0: position 1 of "cggl" is child 0, and
            // position 18 gives nullptr because that group has 17 items.
            return g && position >= 1 && position <= g->childCount() ? g->child(position - 1) : nullptr;
        }
    }
    return nullptr;
}

QHash<QString, QString> TF_Role_Add::rightStrings() const
{
    QHash<QString, QString> strings;
    const QList<RightGroupDef> &groups = roleEditorGroups();
    // Keyed by column name, since saveRole() looks each string up by column and not by index.
    for (int i = 0; i < groups.size(); ++i)
        strings.insert(groups.at(i).column, chkTree->groupFlags(i));
    return strings;
}

void TF_Role_Add::chkSeleClick() { chkTree->setAllChecked(chkSele->isChecked()); }

void TF_Role_Add::btnOKClick()
{
    // Without a mode handed over the editor adds, as its caption says.
    const RoleEditMode mode = m_mode.value_or(RoleEditMode::Add);
    // An id of 0 means that saveRole() refused and has told the operator why; the editor then
    // stays open with the input kept. A new role passes id 0, as its id comes from the insert.
    m_savedId = m_logic.saveRole(mode, mode == RoleEditMode::Modify ? m_id : 0, r_name->text(), rightStrings());
    if (m_savedId != 0)
        accept();
}

void TF_Role_Add::btnCancelClick() { reject(); }

// --- TF_Role ---------------------------------------------------------------------

TF_Role::TF_Role(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Role"));
    setWindowTitle(QStringLiteral("角色管理"));

    cxGrid = new DataGrid(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->addColumn(QStringLiteral("r_sn"), QStringLiteral("角色编号"), 120)->setFooterCount(QStringLiteral("记录数："));
    cxGrid->addColumn(QStringLiteral("r_name"), QStringLiteral("角色名称"), 240);
    cxGrid->setColumnAutoWidth(true);

    btn_Add = adminButton(this, "btn_Add", QStringLiteral("增加"));
    btn_Modi = adminButton(this, "btn_Modi", QStringLiteral("修改"));
    btn_Dele = adminButton(this, "btn_Dele", QStringLiteral("删除"));
    btn_Exit = adminButton(this, "btn_Exit", QStringLiteral("退出"));
    auto *buttons = dialogButtonRow({btn_Add, btn_Modi, btn_Dele, btn_Exit});

    auto *v = new QVBoxLayout(this);
    v->addWidget(cxGrid, 1);
    v->addLayout(buttons);
    resize(560, 420);

    connect(btn_Add, &QPushButton::clicked, this, &TF_Role::btn_AddClick);
    connect(btn_Modi, &QPushButton::clicked, this, &TF_Role::btn_ModiClick);
    connect(btn_Dele, &QPushButton::clicked, this, &TF_Role::btn_DeleClick);
    connect(btn_Exit, &QPushButton::clicked, this, &TF_Role::btn_ExitClick);
    // The row argument is dropped because btn_ModiClick() works on the grid's current row.
    connect(cxGrid, &DataGrid::rowDoubleClicked, this, [this](int) { btn_ModiClick(); });
}

TF_Role_Add *TF_Role::editor()
{
    // One editor serves both adding and modifying, owned by this window as its parent. Its
    // formActivate() clears what the previous use left behind.
    if (!m_editor)
        m_editor = new TF_Role_Add(this);
    return m_editor;
}

void TF_Role::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        openList();
}

void TF_Role::hideEvent(QHideEvent *event)
{
    // The rows are dropped when the window is hidden and queried again at the next showing, so the
    // list is not kept stale in between. Minimising is spontaneous and keeps them.
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        cxGrid->clearData();
}

void TF_Role::openList() { cxGrid->setQuery(RoleLogic::listSql()); }

// Scans for the row by id, because row numbers may shift after a new query. If the id is absent,
// the current row is left alone.
void TF_Role::selectRole(qint64 id)
{
    for (int row = 0; row < cxGrid->rowCount(); ++row) {
        if (cxGrid->value(row, QStringLiteral("id")).toLongLong() == id) {
            cxGrid->setCurrentRow(row);
            return;
        }
    }
}

void TF_Role::btn_AddClick()
{
    LoginContext &c = ctx();
    // Must be set before exec(), which shows the editor and so triggers the read. It is cleared
    // afterwards so that a later showing does not inherit the mode.
    c.gSeleMode = QStringLiteral("add");
    const int result = editor()->exec();
    c.gSeleMode.clear();
    if (result == QDialog::Accepted) {
        openList();
        // The new id is known only to the editor, which keeps it after closing.
        selectRole(editor()->savedId());
    }
}

void TF_Role::btn_ModiClick()
{
    const int row = cxGrid->currentRow();
    if (row < 0)
        return;
    // Refuses the built-in role before the editor opens; saveRole() tests it again against the
    // database.
    if (!m_logic.mayModify(cxGrid->text(row, QStringLiteral("r_sn"))))
        return;
    // The id is taken before the edit, while the row is still the chosen one. It has no grid
    // column of its own but comes with the query's "select *".
    const qint64 id = cxGrid->value(row, QStringLiteral("id")).toLongLong();
    LoginContext &c = ctx();
    c.gSeleMode = QStringLiteral("modi");
    editor()->setRoleId(id);
    const int result = editor()->exec();
    c.gSeleMode.clear();
    if (result == QDialog::Accepted) {
        openList();
        selectRole(id);
    }
}

void TF_Role::btn_DeleClick()
{
    const int row = cxGrid->currentRow();
    if (row < 0)
        return;
    // False covers a refusal as well as a "no" to the question, so the list is queried again only
    // after a real deletion.
    if (m_logic.deleteRole(cxGrid->value(row, QStringLiteral("id")).toLongLong()))
        openList();
}

void TF_Role::btn_ExitClick() { reject(); }

} // namespace jxc::admin
