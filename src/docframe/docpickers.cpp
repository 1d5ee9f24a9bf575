/*
 * Runs two dialogs that are kept between uses and take their context from ctx(). TF_User2 lists
 * the staff and puts the chosen name into the combo registered under gListCaller; TF_PrinSele
 * shows and stores the print style of gPrintKind. The opening window must therefore set the
 * matching ctx() value before showing a picker. Since the dialogs outlive a single use, each
 * refreshes itself in formActivate whenever the program shows it.
 */
#include "docframe/docpickers.h"

#include "core/base/context.h"
#include "docframe/docgrid.h"
#include "docframe/docprint.h"
#include "docframe/handlerlogic.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "masterdata/lists/user.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::docframe {

namespace {

// Holds one combo per tag. QPointer turns null when Qt destroys the combo, so a window closed
// without unregistering leaves no dangling pointer.
QHash<QString, QPointer<QComboBox>> &handlerCombos()
{
    static QHash<QString, QPointer<QComboBox>> combos;
    return combos;
}

} // namespace

// A second registration under the same tag replaces the first, so windows open at the same time
// need different tags.
void registerHandlerCombo(const QString &tag, QComboBox *combo) { handlerCombos().insert(tag, combo); }
void unregisterHandlerCombo(const QString &tag) { handlerCombos().remove(tag); }
// Null for an unknown tag as well as for a destroyed combo; callers must test it.
QComboBox *handlerCombo(const QString &tag) { return handlerCombos().value(tag).data(); }

// --- TF_User2 ----------------------------------------------------------------------------------

TF_User2::TF_User2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_User2"));
    setWindowTitle(QStringLiteral("选择经办人"));
    resize(620, 420);
    Label1 = makeLabel(this, QStringLiteral("请输入员工信息查询："), QStringLiteral("Label1"));
    tkey = new KeywordEdit(this);
    tkey->setObjectName(QStringLiteral("tkey"));
    btnSearch = makeButton(this, QStringLiteral("btnSearch"), QStringLiteral("查询"));
    cxGridView = makeGrid(this, QStringLiteral("cxGridView"),
                          {column(QStringLiteral("u_name"), QStringLiteral("员工姓名"), 90, ColumnRole::Text,
                                  ColumnFooter::Count, QStringLiteral("合计人数：")),
                           column(QStringLiteral("u_duty"), QStringLiteral("所任职务"), 80),
                           column(QStringLiteral("u_tele"), QStringLiteral("联系电话"), 100),
                           column(QStringLiteral("u_address"), QStringLiteral("联系地址"), 140),
                           column(QStringLiteral("u_note"), QStringLiteral("备注"), 120)});
    cxGridView->setColumnAutoWidth(true);
    btnAdd = makeButton(this, QStringLiteral("btnAdd"), QStringLiteral("添加(F8)"));
    btnModi = makeButton(this, QStringLiteral("btnModi"), QStringLiteral("修改(F9)"));
    btnOK = makeButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    btnCancel = makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));
    // Enter picks the current handler, from the search or the rows.
    btnOK->setDefault(true);
    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(tkey, 1);
    top->addWidget(btnSearch);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnAdd);
    bottom->addWidget(btnModi);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(cxGridView, 1);
    v->addLayout(bottom);
    connect(btnOK, &QPushButton::clicked, this, &TF_User2::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, &TF_User2::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_User2::btnModiClick);
    connect(btnSearch, &QPushButton::clicked, this, &TF_User2::searchKeys);
    // Filters with every keystroke; btnSearch only runs the same slot again.
    connect(tkey, &QLineEdit::textChanged, this, &TF_User2::searchKeys);
    connect(cxGridView, &DataGrid::rowDoubleClicked, this, &TF_User2::btnOKClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_User2::btnOKClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, this, &TF_User2::btnAddClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, &TF_User2::btnModiClick);
}

// Created without a parent, so no document window owns it or destroys it on closing. Should it be
// deleted, the QPointer turns null and the next call builds a new one.
TF_User2 *TF_User2::instance()
{
    static QPointer<TF_User2> window;
    if (!window)
        window = new TF_User2;
    return window;
}

// Spontaneous show events come from the window system, for instance on restoring a minimized
// window. Skipping them keeps the operator's current row instead of loading the list again.
void TF_User2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

// Drops the rows when the program hides the dialog, but not when it is minimized. The next show
// loads them again.
void TF_User2::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        cxGridView->clearData();
}

// The text in tkey survives from the last use, so searchKeys must run after the list is set to
// apply it to the new rows. The visibility set here is also what the add and edit slots test as
// their permission.
void TF_User2::formActivate()
{
    setGridSql(cxGridView, staffListSql());
    searchKeys();
    const bool editable = mayEditStaff();
    btnAdd->setVisible(editable);
    btnModi->setVisible(editable);
}

// The filter is set on the grid and the list's SQL stays as it is. A key of blanks alone clears
// the filter.
void TF_User2::searchKeys()
{
    const QString key = tkey->text().trimmed();
    if (key.isEmpty())
        cxGridView->clearFilter();
    else
        cxGridView->setFilter(GridFilter::containsAny(staffSearchFields(), key));
}

void TF_User2::btnAddClick()
{
    // The F8 shortcut belongs to the dialog and fires even while the button is hidden, so the
    // right has to be tested here too.
    if (btnAdd->isHidden())
        return;
    masterdata::TF_User_Add dialog(this);
    masterdata::runDialog(&dialog);
    // The list is reloaded before the selection, because the new row is not in the grid until
    // then. Without a positive savedId no row is selected.
    cxGridView->reload();
    if (dialog.savedId() > 0)
        masterdata::selectGridRow(cxGridView, QStringLiteral("id"), QString::number(dialog.savedId()));
}

void TF_User2::btnModiClick()
{
    // F9 can arrive with the button hidden, with an empty grid or with no current row; each of
    // these ends the slot before a staff id is read.
    const int row = cxGridView->currentRow();
    if (btnModi->isHidden() || cxGridView->isEmpty() || row < 0)
        return;
    masterdata::TF_User_Modi dialog(this);
    // The id is not among the grid's columns, so staffListSql has to deliver it along with the
    // shown fields.
    dialog.setStaffId(cxGridView->value(row, QStringLiteral("id")).toLongLong());
    masterdata::runDialog(&dialog);
    cxGridView->reload();
}

// Refills the combo before looking up the name, so that staff added in this dialog can be found.
// Without a live combo, or for a tag without a handler filter, the dialog just closes as accepted.
void TF_User2::btnOKClick()
{
    const QString tag = ctx().gListCaller;
    QComboBox *combo = handlerCombo(tag);
    if (combo && !handlerFilterOfTag(tag).isEmpty()) {
        setComboItems(combo, handlerItems(tag));
        const int row = cxGridView->currentRow();
        const QString name = row < 0 ? QString() : cxGridView->text(row, QStringLiteral("u_name"));
        // findText gives -1 for a name that the tag's items do not contain, and index -1 leaves
        // the combo without a selection.
        combo->setCurrentIndex(combo->findText(name));
    }
    accept();
}

// --- TF_PrinSele -------------------------------------------------------------------------------

TF_PrinSele::TF_PrinSele(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_PrinSele"));
    setWindowTitle(QStringLiteral("选择打印单据样式"));
    rPrin1 = new QRadioButton(this);
    rPrin1->setObjectName(QStringLiteral("rPrin1"));
    rPrin2 = new QRadioButton(this);
    rPrin2->setObjectName(QStringLiteral("rPrin2"));
    // The ids 0 and 1 match the style indexes that choosePrintStyle takes.
    auto *group = new QButtonGroup(this);
    group->addButton(rPrin1, 0);
    group->addButton(rPrin2, 1);
    btnOK = makeButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    btnCancel = makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("退出(Esc)"));
    btnOK->setDefault(true);  // Enter confirms the chosen style
    auto *buttons = dialogButtonRow({btnOK, btnCancel});
    auto *v = new QVBoxLayout(this);
    v->addWidget(makeLabel(this, QStringLiteral("请选择需要的单据样式：")));
    v->addWidget(rPrin1);
    v->addWidget(rPrin2);
    v->addLayout(buttons);
    // Uses clicked and not toggled, because setChecked in formActivate must show the current style
    // without storing it again. The kind is read at the click, not when the dialog is built.
    connect(rPrin1, &QRadioButton::clicked, this, [] { choosePrintStyle(ctx().gPrintKind, 0); });
    connect(rPrin2, &QRadioButton::clicked, this, [] { choosePrintStyle(ctx().gPrintKind, 1); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &QDialog::accept);
}

TF_PrinSele *TF_PrinSele::instance()
{
    static QPointer<TF_PrinSele> window;
    if (!window)
        window = new TF_PrinSele;
    return window;
}

void TF_PrinSele::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

// Asks printStyleFor anew on each show, since the kind and the rights may differ from the last
// use. An unknown kind leaves captions and buttons as they were.
void TF_PrinSele::formActivate()
{
    const PrintStyle s = printStyleFor(ctx().gPrintKind);
    if (!s.isKnown())
        return;
    rPrin1->setText(s.captions[0]);
    rPrin2->setText(s.captions[1]);
    // The style with the prices is offered only to who may see them.
    rPrin1->setEnabled(s.fullAllowed);
    auto *group = rPrin1->group();
    // An exclusive group does not let its checked button be unchecked. Lifting the rule for a
    // moment allows both to be off, as when selected is -1 after an earlier use had checked one.
    group->setExclusive(false);
    rPrin1->setChecked(s.selected == 0);
    rPrin2->setChecked(s.selected == 1);
    group->setExclusive(true);
}

} // namespace jxc::docframe
