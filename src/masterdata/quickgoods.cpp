/*
 * Runs a dialog that enters one new goods item, with two panels floating over its form: a class
 * tree with its maintenance menu, and a grid for picking materials or a composite to copy from.
 * Each showing by the program passes through formActivate, which refreshes lists and tree, empties
 * most fields and clears leftover provisional material lines. Material edits go through the logic
 * classes, after which the grid is queried again. Sub-windows exchange data with the form through
 * shared fields of ctx(), set just before a window runs and cleared after it. saveValue gathers
 * the form into a GoodsInput and leaves the saved code in gSeleValue.
 */
#include "masterdata/quickgoods.h"

#include "core/context.h"
#include "core/db.h"
#include "core/formats.h"
#include "core/numbering.h"
#include "core/prompt.h"
#include "core/searchcode.h"
#include "masterdata/camera.h"
#include "masterdata/codelist.h"
#include "masterdata/goodseditor.h"
#include "masterdata/handback.h"
#include "masterdata/mdcommon.h"
#include "masterdata/picture.h"
#include "masterdata/plxximport.h"
#include "masterdata/plxxsele.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QShowEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

// Handed to every FormCaption in put() as the common sample text, so all captions are measured
// against the same string.
const QString kCaptionWidth = QStringLiteral("所属类别：");

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog push buttons are auto-default, so Enter in a field would click one of them.
    // Turning this off keeps Enter from saving or leaving by accident.
    b->setAutoDefault(false);
    return b;
}

// A maxLength of 0 sets no limit of its own; edtLb uses that because its text comes from the class
// table and not from typing.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

CurrencyEdit *amountEdit(QWidget *parent, const char *name)
{
    auto *e = new CurrencyEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Not editable, so the text is always one of the items. listText() and listActivated() depend on
// that when they treat index 0 as the extra item.
QComboBox *fixedList(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    return c;
}

// Makes a panel that belongs to no layout: it floats over the form, starts hidden and gets its
// place only from placePanels().
QFrame *overlay(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    f->setAutoFillBackground(true);
    // The #name selector ties the rule to the frame itself. Without it the border and background
    // would cascade to the buttons and the grid inside.
    f->setStyleSheet(QStringLiteral("#%1{background:#f4f6fa;border:1px solid #7a8aa6;}").arg(QLatin1String(name)));
    f->hide();
    return f;
}

// The refills of the three lists: the list's first item opens its window.
void refillShelves(QComboBox *c)
{
    // Ordered by ascending id, so item 1, which fillLists() preselects, is the shelf with the
    // lowest id. Colours and units run the other way, highest id first.
    fillComboItems(c, QStringLiteral("jxc_hjxx"), QStringLiteral("hj_name"), QStringLiteral("id"), false,
                   kQuickNewShelfItem);
}

void refillColours(QComboBox *c)
{
    fillComboItems(c, QStringLiteral("jxc_color"), QStringLiteral("color_name"), QStringLiteral("id desc"), false,
                   kQuickNewColourItem);
}

void refillUnits(QComboBox *c)
{
    fillComboItems(c, QStringLiteral("jxc_dw"), QStringLiteral("dw_name"), QStringLiteral("id desc"), false,
                   kQuickNewUnitItem);
}

// The picked entry of a list; '' for none and for the first (extra) item.
QString listText(const QComboBox *c) { return c->currentIndex() > 0 ? c->currentText() : QString(); }

// The class of a row; none when the row is gone.
GoodsClass classOfId(qint64 id)
{
    // Goes from the row id to the node key and loads the class by that key. The id is the stable
    // handle, since moving classes can change their keys.
    const QString key = db::getSqlValue(QStringLiteral("select gc_key from jxc_goodsclass where id=?"), {id});
    return key.isEmpty() ? GoodsClass() : GoodsClassLogic::classOfKey(key.toInt());
}

// Counts the steps from a class up to the root: the root gives 0, a class right under it 1, a
// child of that 2. A key without a class also gives 0.
int depthOf(int key)
{
    int depth = 0;
    // Ends the climb if the pid links ever form a loop, which would otherwise keep the window
    // hanging here.
    QSet<int> seen;
    for (GoodsClass c = GoodsClassLogic::classOfKey(key); c.exists() && !c.isRoot() && !seen.contains(c.key);
         c = GoodsClassLogic::classOfKey(c.pid)) {
        seen.insert(c.key);
        ++depth;
    }
    return depth;
}

} // namespace

TF_Cgjh_Goods_Add::TF_Cgjh_Goods_Add(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Cgjh_Goods_Add"));
    setWindowTitle(QStringLiteral("增加商品"));
    buildForm();
    buildPanels();

    // The lists must exist by now, so this follows buildForm(). Each registration ties a list and
    // its refill function to kTagQuickGoods, the same tag that listActivated() puts into
    // gListCaller before it opens a list window.
    HandBack::registerCaller(PickList::Unit, kTagQuickGoods, ComDw, refillUnits);
    HandBack::registerCaller(PickList::Colour, kTagQuickGoods, comColor, refillColours);
    HandBack::registerCaller(PickList::Shelf, kTagQuickGoods, comHjxx, refillShelves);

    // One shortcut serves both F5 captions: with the pick panel open it takes the picked row,
    // otherwise it saves the goods.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] {
        if (pnlPick->isVisible())
            btnOK2Click();
        else
            saveValue();
    });
}

TF_Cgjh_Goods_Add::~TF_Cgjh_Goods_Add()
{
    // The registrations refer to combo boxes owned by this dialog, so they are withdrawn here,
    // before the base class destroys the child widgets.
    HandBack::unregisterCaller(PickList::Unit, kTagQuickGoods);
    HandBack::unregisterCaller(PickList::Colour, kTagQuickGoods);
    HandBack::unregisterCaller(PickList::Shelf, kTagQuickGoods);
}

// Creates the fields, the hidden material panel and the bottom row first and connects the signals
// last, so giving the widgets their first state runs none of the handlers.
void TF_Cgjh_Goods_Add::buildForm()
{
    grpInfo = new QGroupBox(QStringLiteral("商品信息"), this);
    grpInfo->setObjectName(QStringLiteral("grpInfo"));
    edtLb = lineEdit(grpInfo, "edtLb", 0);
    edtLb->setReadOnly(true);
    edtLb->setPlaceholderText(kGoodsClassBoxHint);
    edtLb->setToolTip(kGoodsClassBoxHint);
    // A QLineEdit has no clicked signal; eventFilter() turns a mouse press on this read-only box
    // into opening the class panel.
    edtLb->installEventFilter(this);
    btnClass = button(grpInfo, "btnClass", QStringLiteral("…"));
    btnClass->setFixedWidth(26);
    btnClass->setToolTip(kGoodsClassBoxHint);
    btnClass->setStyleSheet(QStringLiteral("QPushButton{color:#ffffff;background:#d9363e;border:1px solid #a52a2a;"
                                           "border-radius:2px;font-weight:bold;}"
                                           "QPushButton:hover{background:#e5484f;}"));
    // The limit holds for setText() too: a code that nameChanged() derives from the name is cut
    // after 20 characters.
    edtSpbh = lineEdit(grpInfo, "edtSpbh", 20);
    edtSpmc = lineEdit(grpInfo, "edtSpmc", 32);
    edtGgxh = lineEdit(grpInfo, "edtGgxh", 32);
    ComDw = fixedList(grpInfo, "ComDw");
    comColor = fixedList(grpInfo, "comColor");
    comHjxx = fixedList(grpInfo, "comHjxx");
    edtCd = lineEdit(grpInfo, "edtCd", 32);
    edtBz = lineEdit(grpInfo, "edtBz", 32);
    edtJj = amountEdit(grpInfo, "edtJj");
    edtSj = amountEdit(grpInfo, "edtSj");
    edtPjjj = amountEdit(grpInfo, "edtPjjj");
    edtCbze = amountEdit(grpInfo, "edtCbze");
    edtQckc = amountEdit(grpInfo, "edtQckc");
    comCk = new CodeComboBox(grpInfo);
    comCk->setObjectName(QStringLiteral("comCk"));
    edtZdkc = lineEdit(grpInfo, "edtZdkc", 6);
    // The validator still lets the box be left empty as an unfinished number; input() then reads
    // it as 0.
    edtZdkc->setValidator(new QIntValidator(0, 999999, edtZdkc));
    chkZp = new QCheckBox(QStringLiteral("该商品可作为赠品"), grpInfo);
    chkZp->setObjectName(QStringLiteral("chkZp"));

    // Wraps the class box and its button into one widget, so that put() can place them as a single
    // field.
    auto *classBox = new QWidget(grpInfo);
    auto *classRow = new QHBoxLayout(classBox);
    classRow->setContentsMargins(0, 0, 0, 0);
    classRow->setSpacing(2);
    classRow->addWidget(edtLb, 1);
    classRow->addWidget(btnClass);

    auto *form = new QGridLayout(grpInfo);
    form->setContentsMargins(12, 14, 12, 10);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(8);
    // Captions sit in the even grid columns and fields in the odd ones; only the fields share the
    // spare width.
    for (int c : {1, 3, 5})
        form->setColumnStretch(c, 1);
    for (int c : {2, 4})
        form->setColumnMinimumWidth(c, 80);
    // Maps a logical column to a pair of grid columns: put(1, 2, ...) uses grid column 4 for the
    // caption and 5 for the field. The caption is returned so that optional fields can be hidden
    // together with it.
    auto put = [&](int row, int col, const QString &text, QWidget *field) -> QLabel * {
        auto *l = new FormCaption(text, kCaptionWidth, grpInfo);
        form->addWidget(l, row, col * 2);
        field->setMinimumWidth(130);
        form->addWidget(field, row, col * 2 + 1);
        return l;
    };
    put(0, 0, QStringLiteral("所属类别："), classBox);
    put(0, 1, QStringLiteral("商品编号："), edtSpbh);
    put(0, 2, QStringLiteral("商品名称："), edtSpmc);
    put(1, 0, QStringLiteral("规格型号："), edtGgxh);
    put(1, 1, QStringLiteral("单        位："), ComDw);
    // Caption and field are collected together; setVisible() later shows or hides each pair
    // according to a setting.
    m_colourWidgets << put(1, 2, QStringLiteral("商品颜色："), comColor) << comColor;
    m_shelfWidgets << put(2, 0, QStringLiteral("所在货架："), comHjxx) << comHjxx;
    m_originWidgets << put(2, 1, QStringLiteral("产品产地："), edtCd) << edtCd;
    put(2, 2, QStringLiteral("备        注："), edtBz);
    put(3, 0, QStringLiteral("预设进价："), edtJj);
    put(3, 1, QStringLiteral("预设售价："), edtSj);
    put(3, 2, QStringLiteral("库存下限："), edtZdkc);
    put(4, 0, QStringLiteral("商品均价："), edtPjjj);
    put(4, 1, QStringLiteral("成本总额："), edtCbze);
    put(4, 2, QStringLiteral("期初库存："), edtQckc);
    put(5, 0, QStringLiteral("期初仓库："), comCk);
    // These are raw grid columns, not the logical ones of put(): the box spans columns 3 to 5,
    // beside the opening warehouse.
    form->addWidget(chkZp, 5, 3, 1, 3);

    btnPic = button(this, "btnPic", QStringLiteral("点击查看或上传照片"));
    chkPl = new QCheckBox(QStringLiteral("该商品由其他配料组成"), this);
    chkPl->setObjectName(QStringLiteral("chkPl"));

    // --- material panel ---------------------------------------------------------------------------------
    grpPl = new QGroupBox(QStringLiteral("配料信息"), this);
    grpPl->setObjectName(QStringLiteral("grpPl"));
    dbgPl = new DataGrid(grpPl);
    dbgPl->setObjectName(QStringLiteral("dbgPl"));
    // The footer reads across the columns: a label here, the number of rows under the name and the
    // sum under the quantity.
    dbgPl->addColumn(QStringLiteral("pl_gsn"), QStringLiteral("配料编号"), 110)->setFooterText(QStringLiteral("记录数："));
    dbgPl->addColumn(QStringLiteral("g_name"), QStringLiteral("配料名称"), 190)->setFooterCount();
    dbgPl->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    dbgPl->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 110);
    GridColumn *qty = dbgPl->addColumn(QStringLiteral("pl_sl"), QStringLiteral("数量"), 70);
    setSlColumnFormat(qty);
    setSlFooterFormat(qty);
    qty->setFooterSum();
    dbgPl->setColumnAutoWidth(true);
    dbgPl->setMinimumHeight(160);
    edtPlKey = lineEdit(grpPl, "edtPlKey", 32);
    edtPlKey->setPlaceholderText(QStringLiteral("输入配料编号、名称或简码"));
    edtPlKey->setMinimumWidth(180);
    btnPlSearch = button(grpPl, "btnPlSearch", QStringLiteral("…"));
    btnPlSearch->setFixedWidth(26);
    btnAddPl = button(grpPl, "btnAddPl", QStringLiteral("添加"));
    btnModiPl = button(grpPl, "btnModiPl", QStringLiteral("修改"));
    btnDelePl = button(grpPl, "btnDelePl", QStringLiteral("删除"));
    btnCopyPl = button(grpPl, "btnCopyPl", QStringLiteral("从现有成品复制"));
    btnImportPl = button(grpPl, "btnImportPl", QStringLiteral("导入"));
    auto *tools = new QHBoxLayout;
    tools->setSpacing(6);
    tools->addWidget(new QLabel(QStringLiteral("配料查找："), grpPl));
    tools->addWidget(edtPlKey);
    tools->addWidget(btnPlSearch);
    tools->addStretch();
    for (QPushButton *b : {btnAddPl, btnModiPl, btnDelePl, btnCopyPl, btnImportPl})
        tools->addWidget(b);
    auto *plLayout = new QVBoxLayout(grpPl);
    plLayout->setContentsMargins(10, 12, 10, 10);
    plLayout->addLayout(tools);
    plLayout->addWidget(dbgPl, 1);
    // Only compositeToggled() shows this group, which also makes the dialog taller for it.
    grpPl->hide();

    btnSave = button(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    bottom->addWidget(btnPic);
    bottom->addWidget(chkPl);
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnExit);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 10);
    v->setSpacing(10);
    v->addWidget(grpInfo);
    v->addWidget(grpPl, 1);
    v->addLayout(bottom);

    connect(btnSave, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::saveValue);
    connect(btnExit, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::reject);
    connect(btnClass, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnClassClick);
    connect(btnPic, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnPicClick);
    // activated fires for a pick by the user, even of the entry already current, and not for
    // setCurrentIndex(). Refilling the lists therefore never opens one of their windows.
    for (QComboBox *list : {ComDw, comColor, comHjxx})
        connect(list, &QComboBox::activated, this, [this, list](int index) { listActivated(list, index); });
    connect(edtSpmc, &QLineEdit::textChanged, this, &TF_Cgjh_Goods_Add::nameChanged);
    // Stock and average cost lead to the total, while the total leads back to the average; the
    // flag tells costChanged() which way to calculate.
    for (CurrencyEdit *e : {edtQckc, edtPjjj})
        connect(e, &CurrencyEdit::valueChanged, this, [this] { costChanged(false); });
    connect(edtCbze, &CurrencyEdit::valueChanged, this, [this] { costChanged(true); });
    connect(chkPl, &QCheckBox::toggled, this, &TF_Cgjh_Goods_Add::compositeToggled);
    connect(btnAddPl, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnAddPlClick);
    connect(btnPlSearch, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnAddPlClick);
    connect(btnModiPl, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnModiPlClick);
    connect(btnDelePl, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnDelePlClick);
    connect(btnCopyPl, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnCopyPlClick);
    connect(btnImportPl, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnImportPlClick);
    connect(dbgPl, &DataGrid::rowDoubleClicked, this, [this] { btnModiPlClick(); });
    // textEdited fires for typing only, so clearing the box in formActivate() or setValue() does
    // not open the pick panel.
    connect(edtPlKey, &QLineEdit::textEdited, this, &TF_Cgjh_Goods_Add::filterPick);
}

void TF_Cgjh_Goods_Add::buildPanels()
{
    // --- class panel ---------------------------------------------------------------------------------
    pnlClass = overlay(this, "pnlClass");
    tvClass = new GoodsClassTree(pnlClass);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHighlightCurrent(true);
    tvClass->setRenameEnabled(true);
    // Editing starts only where the code calls editItem(), after creating a class or on renaming.
    // A double-click is thus free to choose the class.
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    btnClassOK = button(pnlClass, "btnClassOK", QStringLiteral("确认"));
    btnClassExit = button(pnlClass, "btnClassExit", QStringLiteral("退出"));
    btnClassMenu = button(pnlClass, "btnClassMenu", QStringLiteral("操作"));
    m_classMenu = new QMenu(this);
    m_classMenu->setObjectName(QStringLiteral("classMenu"));
    // Binds a menu entry to a member function and gives it an object name; the returned action is
    // kept so updateClassMenu() can enable or disable it.
    auto action = [this](const QString &text, const char *name, void (TF_Cgjh_Goods_Add::*slot)()) {
        QAction *a = m_classMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actAddClass = action(QStringLiteral("创建类别(&X)"), "actAddClass", &TF_Cgjh_Goods_Add::btnAddClassClick);
    actDelClass = action(QStringLiteral("删除类别(&Z)"), "actDelClass", &TF_Cgjh_Goods_Add::btnDelClassClick);
    actRenameClass = action(QStringLiteral("重命名(&Y)"), "actRenameClass", &TF_Cgjh_Goods_Add::btnRenameClassClick);
    m_classMenu->addSeparator();
    actMoveUp = action(QStringLiteral("移到上级栏目(&U)"), "actMoveUp", &TF_Cgjh_Goods_Add::btnMoveUpClick);
    actMoveDown = action(QStringLiteral("移到下级栏目(&D)"), "actMoveDown", &TF_Cgjh_Goods_Add::btnMoveDownClick);
    actDrag = action(QStringLiteral("拖动栏目(&M)"), "actDrag", &TF_Cgjh_Goods_Add::btnDragClick);
    actDrag->setCheckable(true);
    // The button and the right-click open the same menu object, so one aboutToShow handler keeps
    // the entries right for both.
    btnClassMenu->setMenu(m_classMenu);
    auto *cb = new QHBoxLayout;
    cb->addWidget(btnClassMenu);
    cb->addStretch();
    cb->addWidget(btnClassOK);
    cb->addWidget(btnClassExit);
    auto *cv = new QVBoxLayout(pnlClass);
    cv->setContentsMargins(6, 6, 6, 6);
    cv->addWidget(tvClass, 1);
    cv->addLayout(cb);
    connect(btnClassOK, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnClassOKClick);
    connect(btnClassExit, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnClassExitClick);
    connect(tvClass, &QTreeWidget::itemDoubleClicked, this, [this] { btnClassOKClick(); });
    // For a scroll area the position comes in viewport coordinates, hence the mapping through
    // viewport() and not through the tree itself.
    connect(tvClass, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_classMenu->popup(tvClass->viewport()->mapToGlobal(pos)); });
    connect(m_classMenu, &QMenu::aboutToShow, this, &TF_Cgjh_Goods_Add::updateClassMenu);
    // Ends every in-place edit, of a new class as well as of an old one. The tree is reloaded
    // whatever renameClass() did, so it shows the stored name; the reload also refreshes the class
    // box if the chosen class was renamed.
    connect(tvClass, &GoodsClassTree::classRenamed, this, [this](int key, const QString &name) {
        m_classLogic.renameClass(key, name);
        reloadTree(key);
    });
    // A descendant always lies deeper than its ancestor, so the depth test also rules out dropping
    // a class into its own subtree. A class at depth 3 can go onto depth 0, 1 or 2, but not onto
    // another at depth 3.
    connect(tvClass, &GoodsClassTree::moveRequested, this, [this](int source, int target) {
        // A class is dropped only onto a class nearer the root than itself.
        if (depthOf(target) < depthOf(source))
            moveClass(source, target);
    });

    // --- pick panel -------------------------------------------------------------------------------------
    pnlPick = overlay(this, "pnlPick");
    lblPick = new QLabel(pnlPick);
    lblPick->setObjectName(QStringLiteral("lblPick"));
    lblPick->setStyleSheet(QStringLiteral("font-weight:bold;color:#1f3a68;"));
    dbgPick = new DataGrid(pnlPick);
    dbgPick->setObjectName(QStringLiteral("dbgPick"));
    dbgPick->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    dbgPick->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 170);
    dbgPick->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    dbgPick->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
    dbgPick->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    dbgPick->setColumnAutoWidth(true);
    btnPickOK = button(pnlPick, "btnPickOK", QStringLiteral("确定(F5)"));
    btnPickExit = button(pnlPick, "btnPickExit", QStringLiteral("退出(Esc)"));
    auto *pb = new QHBoxLayout;
    pb->addStretch();
    pb->addWidget(btnPickOK);
    pb->addWidget(btnPickExit);
    auto *pv = new QVBoxLayout(pnlPick);
    pv->setContentsMargins(6, 6, 6, 6);
    pv->addWidget(lblPick);
    pv->addWidget(dbgPick, 1);
    pv->addLayout(pb);
    connect(btnPickOK, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnOK2Click);
    connect(btnPickExit, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnPickExitClick);
    connect(dbgPick, &DataGrid::rowDoubleClicked, this, [this] { btnOK2Click(); });
}

// Puts the class panel right below the class box and centres the pick panel. Both panels live
// outside the layout, so this must run before one is shown and after each resize.
void TF_Cgjh_Goods_Add::placePanels()
{
    // edtLb is nested inside other widgets; mapTo() turns its lower left corner into dialog
    // coordinates, which setGeometry() of the panel expects.
    const QPoint at = edtLb->mapTo(this, QPoint(0, edtLb->height()));
    // The height is the room left below the box, held between 160 and 360. With the box ending at
    // 60, a dialog 500 high leaves 432 and gives 360, while one 300 high gives 232.
    pnlClass->setGeometry(at.x(), at.y() + 2, 300, qMax(160, qMin(360, height() - at.y() - 8)));
    // At most 620 wide, with 12 to spare on each side in a narrow dialog: a width of 800 gives 620
    // at x 90, a width of 600 gives 576 at x 12.
    const int w = qMin(620, width() - 24);
    const int h = qMin(340, height() - 24);
    pnlPick->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void TF_Cgjh_Goods_Add::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placePanels();
}

bool TF_Cgjh_Goods_Add::eventFilter(QObject *watched, QEvent *event)
{
    // The press is not swallowed: it goes on to the base class and the box after the panel has
    // opened.
    if (watched == edtLb && event->type() == QEvent::MouseButtonPress)
        btnClassClick();
    return QDialog::eventFilter(watched, event);
}

// Esc, the exit button and closing the window all arrive here. While the pick panel is open they
// close just that panel, so a half-filled form is not lost by one Esc.
void TF_Cgjh_Goods_Add::reject()
{
    if (pnlPick->isVisible()) {
        btnPickExitClick();
        return;
    }
    QDialog::reject();
}

// Both accept() and reject() end in done(), so the clean-up here covers saving and leaving.
// gSeleValue is left alone, because after a save it carries the new code to the caller.
void TF_Cgjh_Goods_Add::done(int result)
{
    pnlClass->hide();
    pnlPick->hide();
    forgetPicture();
    dbgPick->clearData();
    dbgPl->clearData();
    ctx().gSeleKey.clear();
    ctx().gSubTag.clear();
    QDialog::done(result);
}

// --- set-up --------------------------------------------------------------------------------------------------

void TF_Cgjh_Goods_Add::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window; setting up again then would wipe what was typed.
    if (!event->spontaneous())
        formActivate();
}

// Prepares the form for a new item at each showing. The steps depend on their order: the chosen
// class is checked before the tree is positioned on it, and the lists are filled before the fields
// are reset.
void TF_Cgjh_Goods_Add::formActivate()
{
    ctx().gSeleKey.clear();
    ctx().gSeleValue.clear();
    // The provisional key stays in gSubTag as long as the form is open, and done() clears it.
    ctx().gSubTag = provisionalMaterialKey();
    edtPlKey->clear();
    pnlClass->hide();
    pnlPick->hide();
    {
        const QSignalBlocker block(chkZp);
        chkZp->setChecked(false);
    }
    tvClass->reload();
    tvClass->expandAll();
    // Goods need a class, so without a tree the set-up ends here and the lists and fields are not
    // prepared.
    if (tvClass->topLevelItemCount() == 0) {
        prompt().information(kGoodsAddClassFirstText);
        return;
    }
    // Must precede positionClassTree(), which selects by m_classId; a class deleted in the
    // meantime is dropped here first.
    refreshChosenClass();
    fillLists();
    positionClassTree();
    reloadMaterials();
    setValue();
    fillWarehouses();
    if (comCk->count() == 0) {
        prompt().information(kGoodsAddWarehouseFirstText);
        return;
    }
}

void TF_Cgjh_Goods_Add::fillLists()
{
    refillShelves(comHjxx);
    // The first shelf is chosen at every showing.
    comHjxx->setCurrentIndex(comHjxx->count() > 1 ? 1 : -1);
    // Colour and unit keep their pick from the last showing. It is remembered as text because the
    // refill rebuilds the items; if the entry is gone, findText() returns -1 and nothing is
    // chosen.
    const QString colour = comColor->currentIndex() > 0 ? comColor->currentText() : QString();
    refillColours(comColor);
    comColor->setCurrentIndex(colour.isEmpty() ? -1 : comColor->findText(colour));
    const QString unit = ComDw->currentIndex() > 0 ? ComDw->currentText() : QString();
    refillUnits(ComDw);
    ComDw->setCurrentIndex(unit.isEmpty() ? -1 : ComDw->findText(unit));
}

void TF_Cgjh_Goods_Add::fillWarehouses()
{
    comCk->setItems(fillCodeCombo(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                                  QStringLiteral("id")));
    // This list has no extra first item, so index 0 is a real warehouse and serves when the
    // default one is not found.
    if (!comCk->selectText(getDefaultCkName()))
        comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
}

// Selects the chosen class if it still exists, otherwise the first class under the root, since
// btnClassOKClick() refuses the root. The root itself is the last resort in a tree without other
// classes.
void TF_Cgjh_Goods_Add::positionClassTree()
{
    if (m_classId > 0) {
        const GoodsClass chosen = classOfId(m_classId);
        if (chosen.exists() && tvClass->selectKey(chosen.key))
            return;
    }
    QTreeWidgetItem *root = tvClass->rootNode();
    if (!root)
        return;
    QTreeWidgetItem *second = root->childCount() > 0 ? root->child(0) : nullptr;
    tvClass->setCurrentItem(second ? second : root);
}

// Empties the entry fields and the material list. Class, unit, colour, shelf and warehouse are not
// touched here; other steps of formActivate() look after them.
void TF_Cgjh_Goods_Add::setValue()
{
    m_pickMode = PickMode::Component;
    for (QLineEdit *e : {edtSpbh, edtSpmc, edtGgxh, edtCd, edtBz, edtPlKey})
        e->clear();
    edtZdkc->setText(QStringLiteral("0"));
    // Keeps costChanged() from calculating while the amounts are zeroed one after the other.
    m_costBusy = true;
    for (CurrencyEdit *e : {edtJj, edtSj, edtQckc, edtPjjj, edtCbze})
        e->setValue(0);
    m_costBusy = false;
    chkPl->setChecked(false);
    grpPl->hide();
    forgetPicture();
    setVisible();
    // Lines left by an entry that was given up would otherwise join the next goods item; done()
    // empties only the grid. The reload afterwards shows the cleared list.
    QuickGoodsLogic::clearProvisional();
    reloadMaterials();
}

// Takes no argument, unlike QWidget::setVisible(bool): it shows or hides the optional fields by
// their settings and applies the number formats. Hiding does not empty a field, and input() reads
// it all the same.
void TF_Cgjh_Goods_Add::setVisible()
{
    const bool colours = ctx().isNotOff(QStringLiteral("cs_ys"));
    const bool shelves = ctx().isNotOff(QStringLiteral("cs_huojia"));
    const bool origin = ctx().isNotOff(QStringLiteral("cs_chandi"));
    for (QWidget *w : std::as_const(m_colourWidgets))
        w->setVisible(colours);
    for (QWidget *w : std::as_const(m_shelfWidgets))
        w->setVisible(shelves);
    for (QWidget *w : std::as_const(m_originWidgets))
        w->setVisible(origin);
    for (CurrencyEdit *e : {edtJj, edtSj, edtPjjj, edtCbze})
        setJeEditFormat(e);
    setSlEditFormat(edtQckc);
}

void TF_Cgjh_Goods_Add::reloadMaterials()
{
    const ListQuery q = QuickGoodsLogic::linesQuery();
    dbgPl->setQuery(q.sql, q.binds);
}

// Copies the form as it stands, without checks. The class number and cid come from the members set
// on choosing a class; only the class name is taken from the box.
GoodsInput TF_Cgjh_Goods_Add::input() const
{
    GoodsInput in;
    in.className = edtLb->text();
    in.classSn = m_classSn;
    in.classCid = m_classCid;
    in.code = edtSpbh->text();
    in.name = edtSpmc->text();
    in.spec = edtGgxh->text();
    in.unit = listText(ComDw);
    in.colour = listText(comColor);
    in.shelf = listText(comHjxx);
    in.origin = edtCd->text();
    in.remark = edtBz->text();
    in.purchasePrice = edtJj->value();
    in.salePrice = edtSj->value();
    in.averageCost = edtPjjj->value();
    in.totalCost = edtCbze->value();
    in.openingStock = edtQckc->value();
    // The warehouse travels as its code, unlike unit, colour and shelf, which travel as the text
    // shown.
    in.openingWarehouse = comCk->currentIndex() >= 0 ? comCk->currentCode() : QString();
    in.minStock = edtZdkc->text().toInt();
    in.composite = chkPl->isChecked();
    in.gift = chkZp->isChecked();
    return in;
}

// --- fields ------------------------------------------------------------------------------------------------------

void TF_Cgjh_Goods_Add::nameChanged(const QString &name)
{
    // With the setting on, every change of the name replaces the goods code, also one typed by
    // hand or given by the choice of a class.
    if (ctx().isNotOff(QStringLiteral("cs_pyjm")))
        edtSpbh->setText(getPyjm(name.trimmed()));
}

// Keeps total = stock × average. Stock 10 at 2.5 gives a total of 25; typing 30 as the total then
// makes the average 3.
void TF_Cgjh_Goods_Add::costChanged(bool fromTotal)
{
    // Setting the other amount fires valueChanged again. With two decimals, a total of 10 over a
    // stock of 3 gives 3.33; without this guard the way back would overwrite the typed 10 with
    // 9.99.
    if (m_costBusy)
        return;
    m_costBusy = true;
    const double stock = edtQckc->value();
    if (fromTotal) {
        const double total = edtCbze->value();
        // Without stock there is nothing to divide by, so the average stays as it is.
        if (total != 0 && stock != 0)
            edtPjjj->setValue(roundToDecimals(total / stock, ctx().xsws()));
    } else {
        edtCbze->setValue(roundToDecimals(stock * edtPjjj->value(), ctx().xsws()));
    }
    m_costBusy = false;
}

void TF_Cgjh_Goods_Add::listActivated(QComboBox *list, int index)
{
    if (index != 0)
        return;
    // The first item opens the list's window; the window hands its entry back.
    list->setCurrentIndex(-1);
    // Each window is created at first use, then kept and owned by this dialog. The last branch
    // means the shelves, the only other list connected to this handler.
    QDialog *window = nullptr;
    if (list == ComDw)
        window = m_units ? m_units : (m_units = new TF_Dwgl(this));
    else if (list == comColor)
        window = m_colours ? m_colours : (m_colours = new TF_Color(this));
    else
        window = m_shelves ? m_shelves : (m_shelves = new TF_HJxx(this));
    // Names this form as the caller for the registrations made in the constructor. It is cleared
    // after the run because the field is shared with other forms.
    ctx().gListCaller = kTagQuickGoods;
    runDialog(window);
    ctx().gListCaller.clear();
}

void TF_Cgjh_Goods_Add::compositeToggled(bool on)
{
    if (grpPl->isVisible() == on)
        return;
    // Taken before the group changes, since showing it may already raise the height of the dialog.
    const int before = height();
    grpPl->setVisible(on);
    if (!on)
        pnlPick->hide();
    if (isVisible()) {
        // Forces the layout to count the group in or out at once, so the sizes below are current.
        // A dialog 420 high grows to at least 680; on switching off it shrinks to its minimum
        // height.
        layout()->activate();
        resize(width(), on ? qMax(height(), before + 260) : minimumSizeHint().height());
    }
}

// --- class panel ---------------------------------------------------------------------------------------------------

void TF_Cgjh_Goods_Add::btnClassClick()
{
    if (tvClass->topLevelItemCount() == 0) {
        prompt().information(kGoodsAddClassFirstText);
        return;
    }
    // The two panels exclude each other: this hides the pick panel, and openPickPanel() hides the
    // class panel.
    pnlPick->hide();
    placePanels();
    pnlClass->show();
    pnlClass->raise();
    tvClass->setFocus();
}

void TF_Cgjh_Goods_Add::btnClassOKClick()
{
    const QVariantMap row = tvClass->currentClass();
    if (row.isEmpty() || row.value(QStringLiteral("gc_pid")).toInt() == 0)
        return;  // the root cannot be chosen: the panel stays
    // The row id is kept besides cid and number, because refreshChosenClass() uses it to find the
    // class again after changes in the tree.
    m_classId = row.value(QStringLiteral("id")).toLongLong();
    m_classCid = row.value(QStringLiteral("gc_cid")).toInt();
    m_classSn = row.value(QStringLiteral("gc_sn")).toString();
    edtLb->setText(row.value(QStringLiteral("gc_name")).toString());
    // With the setting on, a new code drawn from the class replaces whatever the code box holds.
    if (ctx().isNotOff(QStringLiteral("cs_spbh")))
        edtSpbh->setText(getNewGoodsSn(m_classCid));
    pnlClass->hide();
}

void TF_Cgjh_Goods_Add::btnClassExitClick() { pnlClass->hide(); }

void TF_Cgjh_Goods_Add::refreshChosenClass()
{
    // A class moved, renamed or deleted since it was chosen.
    if (m_classId <= 0)
        return;
    const GoodsClass c = classOfId(m_classId);
    // A choice that no longer points to a usable class is withdrawn completely, so input() cannot
    // carry the data of a deleted class.
    if (!c.exists() || c.isRoot()) {
        m_classId = 0;
        m_classCid = 0;
        m_classSn.clear();
        edtLb->clear();
        return;
    }
    // Read again from the table, as the tree's menu can change the name and the place of the
    // class. The goods code in the box stays as it was.
    m_classCid = c.cid;
    m_classSn = c.sn;
    edtLb->setText(c.name);
}

// Reloads the tree after a change and selects the given key. A negative key, or one not found,
// falls back to positionClassTree().
void TF_Cgjh_Goods_Add::reloadTree(int selectKey)
{
    tvClass->reload();
    tvClass->expandAll();
    if (selectKey < 0 || !tvClass->selectKey(selectKey))
        positionClassTree();
    refreshChosenClass();
}

void TF_Cgjh_Goods_Add::updateClassMenu()
{
    const QVariantMap c = tvClass->currentClass();
    // An empty map also yields 0 here, so no selection looks like the root; inner therefore tests
    // for both.
    const bool isRoot = c.value(QStringLiteral("gc_pid")).toInt() == 0;
    const bool inner = !c.isEmpty() && !isRoot;
    actAddClass->setEnabled(!c.isEmpty());
    actRenameClass->setEnabled(inner);
    // The class with gc_cid 2 can be renamed and moved like the others, but this menu does not
    // offer to delete it.
    actDelClass->setEnabled(inner && c.value(QStringLiteral("gc_cid")).toInt() != 2);
    actMoveUp->setEnabled(inner);
    actMoveDown->setEnabled(inner);
    actDrag->setEnabled(inner);
}

void TF_Cgjh_Goods_Add::btnAddClassClick()
{
    const int parent = tvClass->currentKey();
    if (parent < 0)
        return;
    const GoodsClass created = m_classLogic.createClass(parent);
    if (!created.exists())
        return;
    // The reload selects the new class, so the current item below is its node. It opens for
    // editing at once, and the typed name comes back through classRenamed.
    reloadTree(created.key);
    if (QTreeWidgetItem *item = tvClass->currentItem())
        tvClass->editItem(item, 0);
}

void TF_Cgjh_Goods_Add::btnDelClassClick()
{
    const int key = tvClass->currentKey();
    if (key < 0 || !m_classLogic.deleteClass(key))
        return;
    // The key is gone, so no key is passed. If the deleted class was the chosen one, the reload
    // also empties the class box.
    reloadTree(-1);
}

void TF_Cgjh_Goods_Add::btnRenameClassClick()
{
    QTreeWidgetItem *item = tvClass->currentItem();
    if (item && GoodsClassTree::classOf(item).value(QStringLiteral("gc_pid")).toInt() != 0)
        tvClass->editItem(item, 0);
}

// Shared by dragging and by both menu moves: the source becomes a child of the target. A refused
// move leaves the tree as it is.
void TF_Cgjh_Goods_Add::moveClass(int sourceKey, int targetKey)
{
    // A move renumbers node keys: the moved class is found again by its row.
    const qint64 moved = GoodsClassLogic::classOfKey(sourceKey).id;
    if (m_classLogic.moveClass(sourceKey, targetKey, MovePlacement::Child))
        reloadTree(classOfId(moved).key);
}

void TF_Cgjh_Goods_Add::btnMoveUpClick()
{
    const GoodsClass c = GoodsClassLogic::classOfKey(tvClass->currentKey());
    if (!c.exists() || c.isRoot())
        return;
    const GoodsClass parent = GoodsClassLogic::classOfKey(c.pid);
    if (!parent.exists() || parent.isRoot())
        return;  // already right under the root
    // The class goes under its grandparent and so becomes a sibling of its former parent. With
    // root 1, class 5 under it and class 9 under 5, moving 9 up puts it under 1.
    moveClass(c.key, parent.pid);
}

// Puts the class under a neighbour on the same level: the next one in key order or, for the last
// one, the one before. Of the siblings 4, 7 and 9, class 7 goes under 9, and 9 goes under 7.
void TF_Cgjh_Goods_Add::btnMoveDownClick()
{
    const GoodsClass c = GoodsClassLogic::classOfKey(tvClass->currentKey());
    if (!c.exists() || c.isRoot())
        return;
    QList<int> siblings;
    QSqlQuery q = db::run(QStringLiteral("select gc_key from jxc_goodsclass where gc_pid=? order by gc_key"), {c.pid});
    while (q.next())
        siblings << q.value(0).toInt();
    const qsizetype at = siblings.indexOf(c.key);
    // With at least two siblings, one of the indexes at + 1 and at - 1 below is always valid.
    if (siblings.size() < 2 || at < 0)
        return;  // no sibling to go under
    moveClass(c.key, at + 1 < siblings.size() ? siblings.at(at + 1) : siblings.at(at - 1));
}

// Qt switches a checkable action before it emits triggered, so isChecked() already gives the new
// state.
void TF_Cgjh_Goods_Add::btnDragClick() { tvClass->setDragMoveEnabled(actDrag->isChecked()); }

// --- material panel ---------------------------------------------------------------------------------------------------

void TF_Cgjh_Goods_Add::openPickPanel(PickMode mode)
{
    m_pickMode = mode;
    lblPick->setText(mode == PickMode::Component ? QStringLiteral("选择配料（双击或按“确定(F5)”添加）")
                                                 : QStringLiteral("选择成品（复制它的配料）"));
    const ListQuery q =
        mode == PickMode::Component ? QuickGoodsLogic::componentPickQuery() : QuickGoodsLogic::compositePickQuery();
    // Drops the filter of an earlier search, so the panel opens with the full list.
    dbgPick->clearFilter();
    dbgPick->setQuery(q.sql, q.binds);
    pnlClass->hide();
    placePanels();
    pnlPick->show();
    pnlPick->raise();
    // A current row lets F5 or the button take the first entry at once; btnOK2Click() does nothing
    // without one.
    if (!dbgPick->isEmpty())
        dbgPick->setCurrentRow(0);
}

void TF_Cgjh_Goods_Add::filterPick(const QString &text)
{
    // The first typed character opens the panel. If it is already open, the key narrows the list
    // shown, be it materials or composites.
    if (!pnlPick->isVisible())
        openPickPanel(m_pickMode);
    // The key may occur in the name, the search code or the number. The search code g_jm is
    // matched although the grid has no column for it.
    const QString key = text.trimmed();
    if (key.isEmpty())
        dbgPick->clearFilter();
    else
        dbgPick->setFilter(
            GridFilter::containsAny({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn")}, key));
    if (!dbgPick->isEmpty())
        dbgPick->setCurrentRow(0);
    // Returns the focus to the key box so that typing can go on while the list narrows.
    edtPlKey->setFocus();
}

void TF_Cgjh_Goods_Add::btnAddPlClick() { openPickPanel(PickMode::Component); }

void TF_Cgjh_Goods_Add::btnCopyPlClick() { openPickPanel(PickMode::CopyList); }

void TF_Cgjh_Goods_Add::btnOK2Click()
{
    if (dbgPick->isEmpty() || dbgPick->currentRow() < 0)
        return;
    const QString code = dbgPick->currentText(QStringLiteral("g_sn"));
    pnlPick->hide();
    // Copying needs no quantity dialog: the material list of the picked goods is taken over
    // directly. The mode then goes back, so the next typed key searches for materials.
    if (m_pickMode == PickMode::CopyList) {
        QuickGoodsLogic::copyFrom(code);
        m_pickMode = PickMode::Component;
        reloadMaterials();
        return;
    }
    // Line id 0 stands for a line that does not exist yet.
    openLineDialog(QStringLiteral("add"), code, 0);
}

void TF_Cgjh_Goods_Add::btnPickExitClick()
{
    pnlPick->hide();
    // Leaving the copy list without a pick must not make the next typed key search among
    // composites.
    m_pickMode = PickMode::Component;
}

// Runs the line dialog for a new line ("add", with the code of the picked material) or an existing
// one ("modi", with its row id). Mode and code travel in ctx() and are cleared afterwards; the
// grid is read again whatever the outcome.
void TF_Cgjh_Goods_Add::openLineDialog(const QString &mode, const QString &component, qint64 lineId)
{
    if (!m_lineDialog)
        m_lineDialog = new TF_Spxxgl_Sele(this);
    ctx().gSeleMode = mode;
    ctx().gSeleKey = component;
    // The dialog is reused, so the id is set on each call; otherwise the line of the previous call
    // would stay in force.
    m_lineDialog->setLineId(lineId);
    runDialog(m_lineDialog);
    ctx().gSeleMode.clear();
    ctx().gSeleKey.clear();
    reloadMaterials();
}

void TF_Cgjh_Goods_Add::btnModiPlClick()
{
    if (dbgPl->isEmpty() || dbgPl->currentRow() < 0)
        return;
    openLineDialog(QStringLiteral("modi"), dbgPl->currentText(QStringLiteral("pl_gsn")),
                   dbgPl->currentValue(QStringLiteral("id")).toLongLong());
}

void TF_Cgjh_Goods_Add::btnDelePlClick()
{
    if (dbgPl->isEmpty() || dbgPl->currentRow() < 0)
        return;
    // When deleteLine() returns false the grid is left as it is.
    if (m_plxx.deleteLine(dbgPl->currentValue(QStringLiteral("id")).toLongLong()))
        reloadMaterials();
}

void TF_Cgjh_Goods_Add::btnImportPlClick()
{
    if (!m_import)
        m_import = new TF_Spxxgl_PlImport(this);
    runDialog(m_import);
    // The outcome of the import window is not looked at; the grid is simply read again.
    reloadMaterials();
}

// --- picture ---------------------------------------------------------------------------------------------------------------

void TF_Cgjh_Goods_Add::forgetPicture()
{
    // The scratch picture is dropped only if this form took one over. saveValue() empties
    // m_picSource beforehand, so the done() that follows a save drops nothing.
    if (!m_picSource.isEmpty())
        pictures::dropScratch();
    m_picSource.clear();
}

void TF_Cgjh_Goods_Add::btnPicClick()
{
    // A photo is accepted only once the goods have a code.
    if (edtSpbh->text().trimmed().isEmpty()) {
        prompt().information(kQuickCodeFirstText);
        return;
    }
    // The photo waits under the operator's scratch name until the save.
    if (!m_camera)
        m_camera = new TF_Spxxgl_Pic(this);
    ctx().gPicName = pictures::scratchName();
    // Emptied before the run, so that a value left by another window is not taken for a new photo.
    ctx().gHandBack.clear();
    runDialog(m_camera);
    const QString handed = ctx().gHandBack;
    ctx().gPicName.clear();
    ctx().gHandBack.clear();
    // If the window hands back nothing, or a file that does not exist, a photo taken earlier stays
    // in place.
    if (!handed.isEmpty() && QFileInfo::exists(handed))
        m_picSource = handed;
}

// --- save -----------------------------------------------------------------------------------------------------------------------

void TF_Cgjh_Goods_Add::saveValue()
{
    // A typed amount reaches its editor's value when the editor loses the focus.
    btnSave->setFocus();
    const QString code = m_logic.save(input(), {m_picSource, true});
    // An empty code means nothing was saved: the dialog stays open with all entries.
    if (code.isEmpty())
        return;
    // Must come before accept(), which leads through done() to forgetPicture(), where a remaining
    // source would cause the scratch picture to be dropped.
    m_picSource.clear();
    ctx().gSeleValue = code;
    accept();
}

} // namespace jxc::masterdata
