/*
 * Shows the warehouses in a list window and lets the user search, add, modify and delete them. The
 * window leaves the course of each row operation to ListWindow and passes in lambdas that reach
 * the warehouse logic and the dialogs. Add and modify share one form: every fresh showing refills
 * it, saving gathers it into a WarehouseInput, and the dialog closes as accepted only when the
 * logic reports success. The dialogs are kept and reused, so the modify dialog must be given its
 * warehouse code before it is shown.
 */
#include "masterdata/lists/ckgl.h"

#include "masterdata/listwindow.h"
#include "ui/checktree.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

// Passed to each caption whatever its own text, so a change here touches the add, modify and
// search forms alike.
const QString kCaptionWidth = QStringLiteral("仓库名称：");

QLabel *caption(QWidget *parent, const QString &text) { return new FormCaption(text, kCaptionWidth, parent); }

} // namespace

// --- add and modify dialogs ------------------------------------------------------------

WarehouseDialog::WarehouseDialog(const QString &objectName, const QString &caption_, const QString &treeRoot,
                                 QWidget *parent)
    : QDialog(parent), m_treeRoot(treeRoot)
{
    setObjectName(objectName);
    setWindowTitle(caption_);

    // The limits are looked up by column name; the search dialog asks for the same columns, so
    // both forms follow one source.
    edtName = formEdit(this, "edtName", WarehouseLogic::inputLimit(QStringLiteral("ck_name")));
    edtFzr = formEdit(this, "edtFzr", WarehouseLogic::inputLimit(QStringLiteral("ck_fzr")));
    edtTele = formEdit(this, "edtTele", WarehouseLogic::inputLimit(QStringLiteral("ck_tele")));
    edtAddress = formEdit(this, "edtAddress", WarehouseLogic::inputLimit(QStringLiteral("ck_address")));
    edtNote = formEdit(this, "edtNote", WarehouseLogic::inputLimit(QStringLiteral("ck_note")));
    chkDefault = new QCheckBox(QStringLiteral("默认仓库"), this);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    chkPos = new QCheckBox(QStringLiteral("默认POS仓库"), this);
    chkPos->setObjectName(QStringLiteral("chkPos"));
    // Hidden, but still in use: the modify dialog loads ck_pos into it and input() reads it back,
    // so a save passes on the stored flag although the user never sees it.
    chkPos->hide();
    chkTree = new CheckTree(this);
    chkTree->setObjectName(QStringLiteral("chkTree"));
    chkTree->setMinimumSize(200, 200);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(10);
    // The order here is the order on the form: pair i takes grid row i, caption in column 0 and
    // edit in column 1.
    const QList<QPair<QString, QLineEdit *>> rows{
        {QStringLiteral("仓库名称："), edtName},   {QStringLiteral("负  责  人："), edtFzr},
        {QStringLiteral("联系电话："), edtTele},   {QStringLiteral("仓库地址："), edtAddress},
        {QStringLiteral("备        注："), edtNote}};
    for (int i = 0; i < rows.size(); ++i) {
        form->addWidget(caption(this, rows.at(i).first), i, 0);
        rows.at(i).second->setMinimumWidth(240);
        form->addWidget(rows.at(i).second, i, 1);
    }
    // The five pairs fill rows 0 to 4, so the check box lands in row 5; the empty row 6 takes the
    // spare height and keeps the fields together at the top.
    form->addWidget(chkDefault, int(rows.size()), 1);
    form->setRowStretch(int(rows.size()) + 1, 1);

    auto *treeBox = new QVBoxLayout;
    treeBox->setSpacing(4);
    treeBox->addWidget(new QLabel(QStringLiteral("操作员："), this));
    treeBox->addWidget(chkTree, 1);

    auto *body = new QHBoxLayout;
    body->setSpacing(18);
    body->addLayout(form, 3);
    body->addLayout(treeBox, 2);

    btnSave = formButton(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *buttons = dialogButtonRow({btnSave, btnExit});

    auto *v = dialogBody(this);
    v->setSpacing(14);
    v->addLayout(body, 1);
    v->addLayout(buttons);

    // The button and F5 both end in the saveValue of the dialog actually shown, add or modify.
    connect(btnSave, &QPushButton::clicked, this, &WarehouseDialog::saveValue);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &WarehouseDialog::saveValue);
    enterMovesFocus(this);
}

// Empties the form and rebuilds the operator tree, ticking the operators that the predicate
// accepts. An empty predicate ticks nobody, which is what the add dialog passes.
void WarehouseDialog::resetForm(const std::function<bool(const Operator &)> &permitted)
{
    for (QLineEdit *e : {edtName, edtFzr, edtTele, edtAddress, edtNote})
        e->clear();
    chkDefault->setChecked(false);
    chkPos->setChecked(false);
    // The dialog is reused, so without this each showing would add another root with all the
    // operators below it.
    chkTree->clear();
    QTreeWidgetItem *root = chkTree->addGroup(m_treeRoot);
    // Read again at each reset, so the tree follows the operators as they are now and not as they
    // were when the dialog was made.
    for (const Operator &op : WarehouseLogic::operators()) {
        QTreeWidgetItem *item = chkTree->addItem(root, op.name, op.sn);
        // The predicate is tested first because calling an empty std::function throws.
        CheckTree::setChecked(item, permitted && permitted(op));
    }
    chkTree->expandAll();
    edtName->setFocus();
}

// Compares the displayed name, not the operator code, and gives the first match, or nullptr when
// there is none.
QTreeWidgetItem *WarehouseDialog::operatorNode(const QString &name) const
{
    for (QTreeWidgetItem *item : chkTree->items()) {
        if (item->text(0) == name)
            return item;
    }
    return nullptr;
}

// Takes the texts as typed, without trimming or checking them; saveValue hands the result straight
// to the logic.
WarehouseInput WarehouseDialog::input() const
{
    WarehouseInput in;
    in.name = edtName->text();
    in.fzr = edtFzr->text();
    in.tele = edtTele->text();
    in.address = edtAddress->text();
    in.note = edtNote->text();
    in.isDefault = chkDefault->isChecked();
    in.pos = chkPos->isChecked();
    // Each ticked operator goes in as a pair: the code stored with the item, then the name it
    // shows.
    for (const QTreeWidgetItem *item : chkTree->checkedItems())
        in.operators.append({item->data(0, Qt::UserRole).toString(), item->text(0)});
    return in;
}

TF_Ckgl_Add::TF_Ckgl_Add(QWidget *parent)
    : WarehouseDialog(QStringLiteral("TF_Ckgl_Add"), QStringLiteral("增加仓库"), QStringLiteral("选择操作员"), parent)
{
}

void TF_Ckgl_Add::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Resetting the form then would wipe what the user has typed so far.
    if (event->spontaneous())
        return;
    // Cleared at the start, so a cancelled add does not leave the code of the previous one behind.
    m_savedSn.clear();
    resetForm({});
}

void TF_Ckgl_Add::saveValue()
{
    // An empty code means that nothing was added; the dialog then stays open with its input
    // intact. A real code is stored before accept(), so it is in place when the caller asks for
    // it.
    const QString sn = m_logic.add(input());
    if (sn.isEmpty())
        return;
    m_savedSn = sn;
    accept();
}

TF_Ckgl_Modi::TF_Ckgl_Modi(QWidget *parent)
    : WarehouseDialog(QStringLiteral("TF_Ckgl_Modi"), QStringLiteral("修改仓库"), QStringLiteral("选择负责人"), parent)
{
}

// Loads the warehouse named by m_sn at every fresh showing, so edits abandoned earlier do not come
// back.
void TF_Ckgl_Modi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    const QVariantMap row = m_logic.warehouse(m_sn);
    // Has to run before the fields are set, since it clears them. The lambda may hold row by
    // reference because resetForm uses it only until it returns.
    resetForm([&row](const Operator &op) { return WarehouseLogic::isPermitted(row, op); });
    edtName->setText(row.value(QStringLiteral("ck_name")).toString());
    edtFzr->setText(row.value(QStringLiteral("ck_fzr")).toString());
    edtTele->setText(row.value(QStringLiteral("ck_tele")).toString());
    edtAddress->setText(row.value(QStringLiteral("ck_address")).toString());
    edtNote->setText(row.value(QStringLiteral("ck_note")).toString());
    // Any non-zero value ticks the box: 1 gives ticked, while 0 or a field absent from the row
    // gives unticked.
    chkDefault->setChecked(row.value(QStringLiteral("ck_default")).toInt() != 0);
    chkPos->setChecked(row.value(QStringLiteral("ck_pos")).toInt() != 0);
}

void TF_Ckgl_Modi::saveValue()
{
    // The record is addressed by its code, so the name itself may be changed. On failure the
    // dialog stays open and keeps the input.
    if (m_logic.modify(m_sn, input()))
        accept();
}

// --- search dialog -------------------------------------------------------------------------

TF_Ckgl_Search::TF_Ckgl_Search(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Ckgl_Search"));
    setWindowTitle(QStringLiteral("仓库查找"));
    edtName = formEdit(this, "edtName", WarehouseLogic::inputLimit(QStringLiteral("ck_name")));
    edtFzr = formEdit(this, "edtFzr", WarehouseLogic::inputLimit(QStringLiteral("ck_fzr")));
    edtTele = formEdit(this, "edtTele", WarehouseLogic::inputLimit(QStringLiteral("ck_tele")));
    edtAddress = formEdit(this, "edtAddress", WarehouseLogic::inputLimit(QStringLiteral("ck_address")));
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->setVerticalSpacing(10);
    form->addRow(caption(this, QStringLiteral("仓库名称：")), edtName);
    form->addRow(caption(this, QStringLiteral("负  责  人：")), edtFzr);
    form->addRow(caption(this, QStringLiteral("联系电话：")), edtTele);
    form->addRow(caption(this, QStringLiteral("仓库地址：")), edtAddress);
    edtName->setMinimumWidth(240);
    btnQuery = formButton(this, "btnQuery", QStringLiteral("查询(F5)"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *buttons = dialogButtonRow({btnQuery, btnExit});
    auto *v = dialogBody(this);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);
    connect(btnQuery, &QPushButton::clicked, this, &TF_Ckgl_Search::searchValue);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_Ckgl_Search::searchValue);
}

// The texts are matched by position, so their order must follow that of WarehouseSearch.
WarehouseSearch TF_Ckgl_Search::criteria() const
{
    return {edtName->text(), edtFzr->text(), edtTele->text(), edtAddress->text()};
}

// Runs no query itself: accepting only tells btnSearchClick to read criteria() and start the
// search.
void TF_Ckgl_Search::searchValue() { accept(); }

// --- list window ----------------------------------------------------------------------------

TF_Ckgl::TF_Ckgl(QWidget *parent)
    : ListWindow(QStringLiteral("TF_Ckgl"), QStringLiteral("仓库管理"), QSize(900, 520), QStringLiteral("ck_sn"),
                 QStringLiteral("请输入仓库的相关信息进行查询："), parent)
{
    grid()->addColumn(QStringLiteral("ck_name"), QStringLiteral("仓库名称"), 130)->setFooterCount(QStringLiteral("合计:"));
    grid()->addColumn(QStringLiteral("ck_fzr"), QStringLiteral("负责人"), 80);
    grid()->addColumn(QStringLiteral("ck_aname"), QStringLiteral("操作员"), 110);
    grid()->addColumn(QStringLiteral("ck_tele"), QStringLiteral("联系电话"), 100);
    grid()->addColumn(QStringLiteral("ck_address"), QStringLiteral("仓库地址"), 140);
    grid()->addColumn(QStringLiteral("ck_default"), QStringLiteral("默认仓库"), 70);
    grid()->addColumn(QStringLiteral("ck_pos"), QStringLiteral("默认POS仓库"), 90);
    grid()->addColumn(QStringLiteral("ck_sn"), QStringLiteral("仓库编号"), 75);
    grid()->addColumn(QStringLiteral("ck_note"), QStringLiteral("备注"), 120);

    btnAdd = formButton(this, "btnAdd", QStringLiteral("增加"));
    btnModi = formButton(this, "btnModi", QStringLiteral("修改"));
    btnDele = formButton(this, "btnDele", QStringLiteral("删除"));
    btnSearch = formButton(this, "btnSearch", QStringLiteral("查找"));
    btnPrint = formButton(this, "btnPrint", QStringLiteral("打印"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出"));
    placeButtons({btnAdd, btnModi, btnDele, btnSearch, btnPrint}, {btnExit});

    connect(btnAdd, &QPushButton::clicked, this, &TF_Ckgl::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_Ckgl::btnModiClick);
    connect(btnDele, &QPushButton::clicked, this, &TF_Ckgl::btnDeleClick);
    connect(btnSearch, &QPushButton::clicked, this, &TF_Ckgl::btnSearchClick);
    connect(btnPrint, &QPushButton::clicked, this, &TF_Ckgl::btnPrintClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a row takes the same path as the modify button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TF_Ckgl::btnModiClick);
}

// Repeats the window's buttons apart from the exit, and adds "全部", which has no button of its own.
void TF_Ckgl::fillMenu(QMenu *menu)
{
    menu->addAction(QStringLiteral("增加(&T)"), this, &TF_Ckgl::btnAddClick);
    menu->addAction(QStringLiteral("修改(&V)"), this, &TF_Ckgl::btnModiClick);
    menu->addAction(QStringLiteral("删除(&W)"), this, &TF_Ckgl::btnDeleClick);
    menu->addAction(QStringLiteral("查找(&X)"), this, &TF_Ckgl::btnSearchClick);
    menu->addAction(QStringLiteral("全部(&Y)"), this, &TF_Ckgl::btnAllClick);
    menu->addAction(QStringLiteral("打印(&Z)"), this, &TF_Ckgl::btnPrintClick);
}

// Later calls give the same dialog again; btnAddClick relies on this when it asks addDialog() a
// second time for the saved code. The window is the dialog's parent and so deletes it.
TF_Ckgl_Add *TF_Ckgl::addDialog()
{
    return madeOnce(m_add, [this] { return new TF_Ckgl_Add(this); });
}

TF_Ckgl_Modi *TF_Ckgl::modiDialog()
{
    return madeOnce(m_modi, [this] { return new TF_Ckgl_Modi(this); });
}

TF_Ckgl_Search *TF_Ckgl::searchDialog()
{
    return madeOnce(m_search, [this] { return new TF_Ckgl_Search(this); });
}

void TF_Ckgl::search2Value() { searchKeys(); }

void TF_Ckgl::btnAddClick()
{
    // The code is passed as a function and not as a value, because it exists only once the dialog
    // has saved.
    addRow(addDialog(), [this] { return addDialog()->savedSn(); });
}

void TF_Ckgl::btnModiClick()
{
    modifyRow([this](const QString &sn) {
        // Must come before the dialog is handed over, since its showEvent reads the row of this
        // code.
        modiDialog()->setWarehouseSn(sn);
        return modiDialog();
    });
}

void TF_Ckgl::btnDeleClick()
{
    deleteRow([this](const QString &sn) { return m_logic.remove(sn); });
}

void TF_Ckgl::btnSearchClick()
{
    TF_Ckgl_Search *dialog = searchDialog();
    // A cancelled search runs no query, but the keyword box is emptied in both cases.
    if (runDialog(dialog) == QDialog::Accepted)
        runQuery(m_logic.advancedSearch(dialog->criteria()));
    keyEdit()->clear();
}

void TF_Ckgl::btnPrintClick() { printRows(QStringLiteral("ckxxb")); }

} // namespace jxc::masterdata
