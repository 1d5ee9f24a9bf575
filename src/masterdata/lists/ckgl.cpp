#include "masterdata/lists/ckgl.h"

#include "masterdata/lists/listprint.h"
#include "report/reportdataset.h"
#include "ui/checktree.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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

QLineEdit *edit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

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

    edtName = edit(this, "edtName", WarehouseLogic::inputLimit(QStringLiteral("ck_name")));
    edtFzr = edit(this, "edtFzr", WarehouseLogic::inputLimit(QStringLiteral("ck_fzr")));
    edtTele = edit(this, "edtTele", WarehouseLogic::inputLimit(QStringLiteral("ck_tele")));
    edtAddress = edit(this, "edtAddress", WarehouseLogic::inputLimit(QStringLiteral("ck_address")));
    edtNote = edit(this, "edtNote", WarehouseLogic::inputLimit(QStringLiteral("ck_note")));
    chkDefault = new QCheckBox(QStringLiteral("默认仓库"), this);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    chkPos = new QCheckBox(QStringLiteral("默认POS仓库"), this);
    chkPos->setObjectName(QStringLiteral("chkPos"));
    chkPos->hide();
    chkTree = new CheckTree(this);
    chkTree->setObjectName(QStringLiteral("chkTree"));
    chkTree->setMinimumSize(200, 200);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(10);
    const QList<QPair<QString, QLineEdit *>> rows{
        {QStringLiteral("仓库名称："), edtName},   {QStringLiteral("负  责  人："), edtFzr},
        {QStringLiteral("联系电话："), edtTele},   {QStringLiteral("仓库地址："), edtAddress},
        {QStringLiteral("备        注："), edtNote}};
    for (int i = 0; i < rows.size(); ++i) {
        form->addWidget(caption(this, rows.at(i).first), i, 0);
        rows.at(i).second->setMinimumWidth(240);
        form->addWidget(rows.at(i).second, i, 1);
    }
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

    btnSave = button(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 18, 18, 12);
    v->setSpacing(14);
    v->addLayout(body, 1);
    v->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, &WarehouseDialog::saveValue);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &WarehouseDialog::saveValue);
    enterMovesFocus(this);
}

void WarehouseDialog::resetForm(const std::function<bool(const Operator &)> &permitted)
{
    for (QLineEdit *e : {edtName, edtFzr, edtTele, edtAddress, edtNote})
        e->clear();
    chkDefault->setChecked(false);
    chkPos->setChecked(false);
    chkTree->clear();
    QTreeWidgetItem *root = chkTree->addGroup(m_treeRoot);
    for (const Operator &op : WarehouseLogic::operators()) {
        QTreeWidgetItem *item = chkTree->addItem(root, op.name, op.sn);
        CheckTree::setChecked(item, permitted && permitted(op));
    }
    chkTree->expandAll();
    edtName->setFocus();
}

QTreeWidgetItem *WarehouseDialog::operatorNode(const QString &name) const
{
    for (QTreeWidgetItem *item : chkTree->items()) {
        if (item->text(0) == name)
            return item;
    }
    return nullptr;
}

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
    if (event->spontaneous())
        return;
    m_savedSn.clear();
    resetForm({});
}

void TF_Ckgl_Add::saveValue()
{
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

void TF_Ckgl_Modi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    const QVariantMap row = m_logic.warehouse(m_sn);
    resetForm([&row](const Operator &op) { return WarehouseLogic::isPermitted(row, op); });
    edtName->setText(row.value(QStringLiteral("ck_name")).toString());
    edtFzr->setText(row.value(QStringLiteral("ck_fzr")).toString());
    edtTele->setText(row.value(QStringLiteral("ck_tele")).toString());
    edtAddress->setText(row.value(QStringLiteral("ck_address")).toString());
    edtNote->setText(row.value(QStringLiteral("ck_note")).toString());
    chkDefault->setChecked(row.value(QStringLiteral("ck_default")).toInt() != 0);
    chkPos->setChecked(row.value(QStringLiteral("ck_pos")).toInt() != 0);
}

void TF_Ckgl_Modi::saveValue()
{
    if (m_logic.modify(m_sn, input()))
        accept();
}

// --- search dialog -------------------------------------------------------------------------

TF_Ckgl_Search::TF_Ckgl_Search(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Ckgl_Search"));
    setWindowTitle(QStringLiteral("仓库查找"));
    edtName = edit(this, "edtName", WarehouseLogic::inputLimit(QStringLiteral("ck_name")));
    edtFzr = edit(this, "edtFzr", WarehouseLogic::inputLimit(QStringLiteral("ck_fzr")));
    edtTele = edit(this, "edtTele", WarehouseLogic::inputLimit(QStringLiteral("ck_tele")));
    edtAddress = edit(this, "edtAddress", WarehouseLogic::inputLimit(QStringLiteral("ck_address")));
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->setVerticalSpacing(10);
    form->addRow(caption(this, QStringLiteral("仓库名称：")), edtName);
    form->addRow(caption(this, QStringLiteral("负  责  人：")), edtFzr);
    form->addRow(caption(this, QStringLiteral("联系电话：")), edtTele);
    form->addRow(caption(this, QStringLiteral("仓库地址：")), edtAddress);
    edtName->setMinimumWidth(240);
    btnQuery = button(this, "btnQuery", QStringLiteral("查询(F5)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnQuery);
    buttons->addWidget(btnExit);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 18, 18, 12);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);
    connect(btnQuery, &QPushButton::clicked, this, &TF_Ckgl_Search::searchValue);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_Ckgl_Search::searchValue);
}

WarehouseSearch TF_Ckgl_Search::criteria() const
{
    return {edtName->text(), edtFzr->text(), edtTele->text(), edtAddress->text()};
}

void TF_Ckgl_Search::searchValue() { accept(); }

// --- list window ----------------------------------------------------------------------------

TF_Ckgl::TF_Ckgl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Ckgl"));
    setWindowTitle(QStringLiteral("仓库管理"));
    resize(900, 520);

    edtKey = new KeywordEdit(this);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setMinimumWidth(260);
    btnQuery = button(this, "btnQuery", QStringLiteral("查询(F2)"));
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel(QStringLiteral("请输入仓库的相关信息进行查询："), this));
    keyRow->addWidget(edtKey);
    keyRow->addWidget(btnQuery);
    keyRow->addStretch();

    dbgList = new DataGrid(this);
    dbgList->setObjectName(QStringLiteral("dbgList"));
    dbgList->addColumn(QStringLiteral("ck_name"), QStringLiteral("仓库名称"), 130)->setFooterCount(QStringLiteral("合计:"));
    dbgList->addColumn(QStringLiteral("ck_fzr"), QStringLiteral("负责人"), 80);
    dbgList->addColumn(QStringLiteral("ck_aname"), QStringLiteral("操作员"), 110);
    dbgList->addColumn(QStringLiteral("ck_tele"), QStringLiteral("联系电话"), 100);
    dbgList->addColumn(QStringLiteral("ck_address"), QStringLiteral("仓库地址"), 140);
    dbgList->addColumn(QStringLiteral("ck_default"), QStringLiteral("默认仓库"), 70);
    dbgList->addColumn(QStringLiteral("ck_pos"), QStringLiteral("默认POS仓库"), 90);
    dbgList->addColumn(QStringLiteral("ck_sn"), QStringLiteral("仓库编号"), 75);
    dbgList->addColumn(QStringLiteral("ck_note"), QStringLiteral("备注"), 120);
    dbgList->setColumnAutoWidth(true);
    dbgList->setContextMenuHook([this](QMenu *menu, int) { fillMenu(menu); });

    btnAdd = button(this, "btnAdd", QStringLiteral("增加"));
    btnModi = button(this, "btnModi", QStringLiteral("修改"));
    btnDele = button(this, "btnDele", QStringLiteral("删除"));
    btnSearch = button(this, "btnSearch", QStringLiteral("查找"));
    btnPrint = button(this, "btnPrint", QStringLiteral("打印"));
    btnExit = button(this, "btnExit", QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnAdd, btnModi, btnDele, btnSearch, btnPrint})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnExit);

    auto *v = new QVBoxLayout(this);
    v->addLayout(keyRow);
    v->addWidget(dbgList, 1);
    v->addLayout(buttons);

    connect(btnQuery, &QPushButton::clicked, this, &TF_Ckgl::search2Value);
    connect(edtKey, &QLineEdit::returnPressed, this, &TF_Ckgl::search2Value);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &TF_Ckgl::search2Value);
    connect(btnAdd, &QPushButton::clicked, this, &TF_Ckgl::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_Ckgl::btnModiClick);
    connect(btnDele, &QPushButton::clicked, this, &TF_Ckgl::btnDeleClick);
    connect(btnSearch, &QPushButton::clicked, this, &TF_Ckgl::btnSearchClick);
    connect(btnPrint, &QPushButton::clicked, this, &TF_Ckgl::btnPrintClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgList, &DataGrid::rowDoubleClicked, this, &TF_Ckgl::btnModiClick);
}

void TF_Ckgl::fillMenu(QMenu *menu) const
{
    auto *self = const_cast<TF_Ckgl *>(this);
    menu->addAction(QStringLiteral("增加(&T)"), self, &TF_Ckgl::btnAddClick);
    menu->addAction(QStringLiteral("修改(&V)"), self, &TF_Ckgl::btnModiClick);
    menu->addAction(QStringLiteral("删除(&W)"), self, &TF_Ckgl::btnDeleClick);
    menu->addAction(QStringLiteral("查找(&X)"), self, &TF_Ckgl::btnSearchClick);
    menu->addAction(QStringLiteral("全部(&Y)"), self, &TF_Ckgl::btnAllClick);
    menu->addAction(QStringLiteral("打印(&Z)"), self, &TF_Ckgl::btnPrintClick);
}

TF_Ckgl_Add *TF_Ckgl::addDialog()
{
    if (!m_add)
        m_add = new TF_Ckgl_Add(this);
    return m_add;
}

TF_Ckgl_Modi *TF_Ckgl::modiDialog()
{
    if (!m_modi)
        m_modi = new TF_Ckgl_Modi(this);
    return m_modi;
}

TF_Ckgl_Search *TF_Ckgl::searchDialog()
{
    if (!m_search)
        m_search = new TF_Ckgl_Search(this);
    return m_search;
}

void TF_Ckgl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    edtKey->clear();
    search2Value();
}

void TF_Ckgl::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        dbgList->clearData();
}

void TF_Ckgl::runQuery(const ListQuery &query, const QString &selectSn)
{
    m_query = query;
    dbgList->setQuery(query.sql, query.binds);
    if (!selectSn.isEmpty())
        selectGridRow(dbgList, QStringLiteral("ck_sn"), selectSn);
}

QString TF_Ckgl::currentSn() const
{
    const int row = dbgList->currentRow();
    return row < 0 ? QString() : dbgList->text(row, QStringLiteral("ck_sn"));
}

void TF_Ckgl::search2Value() { runQuery(m_logic.keySearch(edtKey->text())); }

void TF_Ckgl::btnAllClick()
{
    edtKey->clear();
    search2Value();
}

void TF_Ckgl::btnAddClick()
{
    TF_Ckgl_Add *dialog = addDialog();
    if (runDialog(dialog) == QDialog::Accepted)
        runQuery(m_query, dialog->savedSn());
}

void TF_Ckgl::btnModiClick()
{
    const QString sn = currentSn();
    if (dbgList->isEmpty() || sn.isEmpty())
        return;
    TF_Ckgl_Modi *dialog = modiDialog();
    dialog->setWarehouseSn(sn);
    if (runDialog(dialog) == QDialog::Accepted)
        runQuery(m_query, sn);
}

void TF_Ckgl::btnDeleClick()
{
    const QString sn = currentSn();
    if (dbgList->isEmpty() || sn.isEmpty())
        return;
    if (m_logic.remove(sn))
        runQuery(m_query);
}

void TF_Ckgl::btnSearchClick()
{
    TF_Ckgl_Search *dialog = searchDialog();
    if (runDialog(dialog) == QDialog::Accepted)
        runQuery(m_logic.advancedSearch(dialog->criteria()));
    edtKey->clear();
}

void TF_Ckgl::btnPrintClick()
{
    if (dbgList->isEmpty())
        return;
    printList(QStringLiteral("ckxxb"), report::ReportDataset::fromSql(m_query.sql, m_query.binds), this);
}

} // namespace jxc::masterdata
