/*
 * Runs the dialog that creates one goods item while another entry waits. The constructor builds
 * the widgets once; each showing by the program then goes through formActivate, which empties the
 * hand-back values in ctx(), reloads the class tree and lists and blanks the fields. Saving passes
 * input() to QuickGoodsLogic::save and, on success, leaves the new code in ctx().gSeleValue before
 * closing. The chosen class is remembered by row id, because moving classes renumbers node keys.
 * Until the save, material lines sit in the database under a provisional key and the photo waits
 * as a path in m_picSource.
 */
#include "masterdata/goods/cgjhgoodsadd.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/formats.h"
#include "core/books/numbering.h"
#include "core/base/prompt.h"
#include "core/base/searchcode.h"
#include "masterdata/lists/codelist.h"
#include "masterdata/handback.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "masterdata/goods/picture.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <QShowEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

const QString kCaptionWidth = QStringLiteral("所属类别：");

// Not editable, so the text is a listed entry or nothing; listText and listActivated rely on index
// 0 being the extra item that opens a window.
QComboBox *fixedList(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    return c;
}

// The refills of the three lists: the list's first item opens its window.
void refillShelves(QComboBox *c)
{
    // Shelves are listed by ascending id, so item 1, which fillLists picks, is the one with the
    // lowest id; colours and units are listed with the highest id first.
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
    const QString key = db::getSqlValue(QStringLiteral("select gc_key from jxc_goodsclass where id=?"), {id});
    return key.isEmpty() ? GoodsClass() : GoodsClassLogic::classOfKey(key.toInt());
}

// Counts the steps from a class up to the root: the root gives 0, a class right under it 1, a
// class below that 2. A key without a row also gives 0. Visited keys are remembered so that parent
// links forming a circle end the loop.
int depthOf(int key)
{
    int depth = 0;
    QSet<int> seen;
    for (GoodsClass c = GoodsClassLogic::classOfKey(key); c.exists() && !c.isRoot() && !seen.contains(c.key);
         c = GoodsClassLogic::classOfKey(c.pid)) {
        seen.insert(c.key);
        ++depth;
    }
    return depth;
}

} // namespace

TF_Cgjh_Goods_Add::TF_Cgjh_Goods_Add(QWidget *parent)
    : GoodsForm({.classPanelMinHeight = 160,
                 .materialMinHeight = 160,
                 .searchMinWidth = 180,
                 .searchButtonJoined = false,
                 .materialGrowth = 260},
                parent)
{
    setObjectName(QStringLiteral("TF_Cgjh_Goods_Add"));
    setWindowTitle(QStringLiteral("增加商品"));
    buildForm();
    buildPanels([](DataGrid *grid) {
        grid->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
        grid->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 170);
        grid->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
        grid->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
        grid->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    });
    enterMovesFocus(this);

    // The class menu here also moves classes.
    m_classMenu->addSeparator();
    actMoveUp = addClassAction(QStringLiteral("移到上级栏目(&U)"), "actMoveUp", [this] { btnMoveUpClick(); });
    actMoveDown =
        addClassAction(QStringLiteral("移到下级栏目(&D)"), "actMoveDown", [this] { btnMoveDownClick(); });
    actDrag = addClassAction(QStringLiteral("拖动栏目(&M)"), "actDrag", [this] { btnDragClick(); });
    actDrag->setCheckable(true);
    // Only depths are compared: a class at depth 3 may be dropped on one at depth 2 or 1 or on the
    // root, while a drop on a sibling or a deeper class is ignored without a message. The checks
    // inside GoodsClassLogic::moveClass still apply.
    connect(tvClass, &GoodsClassTree::moveRequested, this, [this](int source, int target) {
        // A class is dropped only onto a class nearer the root than itself.
        if (depthOf(target) < depthOf(source))
            moveClass(source, target);
    });

    // The refills are passed in the order unit, colour, shelf, under the same tag that
    // listActivated puts into ctx().gListCaller.
    registerLists(kTagQuickGoods, refillUnits, refillColours, refillShelves);
}

void TF_Cgjh_Goods_Add::buildForm()
{
    grpInfo = new QGroupBox(QStringLiteral("商品信息"), this);
    grpInfo->setObjectName(QStringLiteral("grpInfo"));
    QWidget *classBox = buildClassBox(grpInfo);
    edtSpbh = formEdit(grpInfo, "edtSpbh", 20);
    edtSpmc = formEdit(grpInfo, "edtSpmc", 32);
    edtGgxh = formEdit(grpInfo, "edtGgxh", 32);
    ComDw = fixedList(grpInfo, "ComDw");
    comColor = fixedList(grpInfo, "comColor");
    comHjxx = fixedList(grpInfo, "comHjxx");
    edtCd = formEdit(grpInfo, "edtCd", 32);
    edtBz = formEdit(grpInfo, "edtBz", 32);
    edtJj = amountEdit(grpInfo, "edtJj");
    edtSj = amountEdit(grpInfo, "edtSj");
    edtPjjj = amountEdit(grpInfo, "edtPjjj");
    edtCbze = amountEdit(grpInfo, "edtCbze");
    edtQckc = amountEdit(grpInfo, "edtQckc");
    comCk = new CodeComboBox(grpInfo);
    comCk->setObjectName(QStringLiteral("comCk"));
    edtZdkc = formEdit(grpInfo, "edtZdkc", 6);
    edtZdkc->setValidator(new QIntValidator(0, 999999, edtZdkc));
    chkZp = new QCheckBox(QStringLiteral("该商品可作为赠品"), grpInfo);
    chkZp->setObjectName(QStringLiteral("chkZp"));

    FieldGrid grid(grpInfo, 80, kCaptionWidth);
    grid.put(0, 0, QStringLiteral("所属类别："), classBox);
    grid.put(0, 1, QStringLiteral("商品编号："), edtSpbh);
    grid.put(0, 2, QStringLiteral("商品名称："), edtSpmc);
    grid.put(1, 0, QStringLiteral("规格型号："), edtGgxh);
    grid.put(1, 1, QStringLiteral("单        位："), ComDw);
    m_colourWidgets << grid.put(1, 2, QStringLiteral("商品颜色："), comColor) << comColor;
    m_shelfWidgets << grid.put(2, 0, QStringLiteral("所在货架："), comHjxx) << comHjxx;
    m_originWidgets << grid.put(2, 1, QStringLiteral("产品产地："), edtCd) << edtCd;
    grid.put(2, 2, QStringLiteral("备        注："), edtBz);
    grid.put(3, 0, QStringLiteral("预设进价："), edtJj);
    grid.put(3, 1, QStringLiteral("预设售价："), edtSj);
    grid.put(3, 2, QStringLiteral("库存下限："), edtZdkc);
    grid.put(4, 0, QStringLiteral("商品均价："), edtPjjj);
    grid.put(4, 1, QStringLiteral("成本总额："), edtCbze);
    grid.put(4, 2, QStringLiteral("期初库存："), edtQckc);
    grid.put(5, 0, QStringLiteral("期初仓库："), comCk);
    grid.layout()->addWidget(chkZp, 5, 3, 1, 3);

    btnPic = formButton(this, "btnPic", QStringLiteral("点击查看或上传照片"));
    chkPl = new QCheckBox(QStringLiteral("该商品由其他配料组成"), this);
    chkPl->setObjectName(QStringLiteral("chkPl"));

    // --- material panel ---------------------------------------------------------------------------------
    buildMaterialPanel([](DataGrid *grid) {
        grid->addColumn(QStringLiteral("pl_gsn"), QStringLiteral("配料编号"), 110)
            ->setFooterCount(QStringLiteral("记录数："));
        grid->addColumn(QStringLiteral("g_name"), QStringLiteral("配料名称"), 190);
        grid->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
        grid->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 110);
        GridColumn *qty = grid->addColumn(QStringLiteral("pl_sl"), QStringLiteral("数量"), 70);
        setSlColumnFormat(qty);
        setSlFooterFormat(qty);
        qty->setFooterSum();
    });

    buildSaveButtons();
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

    connect(btnPic, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnPicClick);
    // QComboBox::activated comes only from a choice by the user, so the setCurrentIndex calls in
    // fillLists and listActivated never open a window.
    for (QComboBox *list : {ComDw, comColor, comHjxx})
        connect(list, &QComboBox::activated, this, [this, list](int index) { listActivated(list, index); });
    connect(edtSpmc, &QLineEdit::textChanged, this, &TF_Cgjh_Goods_Add::nameChanged);
    for (CurrencyEdit *e : {edtQckc, edtPjjj})
        connect(e, &CurrencyEdit::valueChanged, this, [this] { costChanged(false); });
    connect(edtCbze, &CurrencyEdit::valueChanged, this, [this] { costChanged(true); });
    connect(chkPl, &QCheckBox::toggled, this, &TF_Cgjh_Goods_Add::compositeToggled);
}

// --- set-up --------------------------------------------------------------------------------------------------

void TF_Cgjh_Goods_Add::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; running the set-up then would wipe a half-entered item.
    if (!event->spontaneous())
        formActivate();
}

// Prepares the window for a new item. The order matters: refreshChosenClass validates the kept
// class before positionClassTree selects it, and setValue comes after fillLists but leaves the
// picked unit, colour and shelf alone.
void TF_Cgjh_Goods_Add::formActivate()
{
    // Emptied before the early returns below, so a caller never takes the code of an earlier save
    // for a new one.
    ctx().gSeleKey.clear();
    ctx().gSeleValue.clear();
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
    if (tvClass->topLevelItemCount() == 0) {
        prompt().information(kGoodsAddClassFirstText);
        return;
    }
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
    // Refilling replaces the items, so the earlier colour and unit are kept by their text. An
    // entry that has since been deleted is not found, and findText then gives -1, which leaves the
    // list without a choice.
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
    // The default warehouse wins, then the first one; -1 remains only when there are none, and the
    // save refuses an empty warehouse.
    if (!comCk->selectText(getDefaultCkName()))
        comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
}

void TF_Cgjh_Goods_Add::positionClassTree()
{
    // Goes from the kept row id to its present node key; the base rule applies when no class was
    // chosen, its row is gone or the tree does not show it.
    if (m_classId > 0) {
        const GoodsClass chosen = classOfId(m_classId);
        if (chosen.exists() && tvClass->selectKey(chosen.key))
            return;
    }
    GoodsForm::positionClassTree();
}

void TF_Cgjh_Goods_Add::setValue()
{
    m_pickMode = PickMode::Component;
    for (QLineEdit *e : {edtSpbh, edtSpmc, edtGgxh, edtCd, edtBz, edtPlKey})
        e->clear();
    edtZdkc->setText(QStringLiteral("0"));
    // Setting an amount can fire valueChanged; the busy flag keeps costChanged from deriving one
    // amount from another while they are being zeroed.
    m_costBusy = true;
    for (CurrencyEdit *e : {edtJj, edtSj, edtQckc, edtPjjj, edtCbze})
        e->setValue(0);
    m_costBusy = false;
    chkPl->setChecked(false);
    // toggled fires only on a change, so the panel is hidden here even when the box was already
    // unchecked.
    grpPl->hide();
    discardPicture();
    setVisible();
    // The stored lines go first and the grid is reloaded afterwards, otherwise lines left by an
    // abandoned entry would still show and could be taken into the new item.
    QuickGoodsLogic::clearProvisional();
    reloadMaterials();
}

void TF_Cgjh_Goods_Add::setVisible()
{
    showOptionalFields();
    for (CurrencyEdit *e : {edtJj, edtSj, edtPjjj, edtCbze})
        setJeEditFormat(e);
    setSlEditFormat(edtQckc);
}

GoodsInput TF_Cgjh_Goods_Add::input() const
{
    // The base form supplies the shared fields. The lists give text only for a real entry, index 1
    // or above, and the warehouse is passed as its code, not its name.
    GoodsInput in = sharedInput();
    in.unit = listText(ComDw);
    in.colour = listText(comColor);
    in.shelf = listText(comHjxx);
    in.openingWarehouse = comCk->currentIndex() >= 0 ? comCk->currentCode() : QString();
    return in;
}

// --- fields ------------------------------------------------------------------------------------------------------

void TF_Cgjh_Goods_Add::nameChanged(const QString &name)
{
    // While the option is not off, each change of the name replaces the code, including one typed
    // by hand.
    if (ctx().isNotOff(QStringLiteral("cs_pyjm")))
        edtSpbh->setText(getPyjm(name.trimmed()));
}

void TF_Cgjh_Goods_Add::listActivated(QComboBox *list, int index)
{
    if (index != 0)
        return;
    // The first item opens the list's window; the window hands its entry back.
    list->setCurrentIndex(-1);
    QDialog *window = nullptr;
    // Each window is created at its first use and kept for later ones; as their parent, the form
    // deletes them.
    if (list == ComDw)
        window = m_units ? m_units : (m_units = new TF_Dwgl(this));
    else if (list == comColor)
        window = m_colours ? m_colours : (m_colours = new TF_Color(this));
    else
        window = m_shelves ? m_shelves : (m_shelves = new TF_HJxx(this));
    // The tag has to be set before the window runs, since it names this form as the receiver of
    // the picked entry, and it is cleared once the window has closed.
    ctx().gListCaller = kTagQuickGoods;
    runDialog(window);
    ctx().gListCaller.clear();
}

// --- class panel ---------------------------------------------------------------------------------------------------

void TF_Cgjh_Goods_Add::classChosen()
{
    m_classId = tvClass->currentClass().value(QStringLiteral("id")).toLongLong();
    if (ctx().isNotOff(QStringLiteral("cs_spbh")))
        edtSpbh->setText(getNewGoodsSn(m_classKey));
}

void TF_Cgjh_Goods_Add::refreshChosenClass()
{
    // A class moved, renamed or deleted since it was chosen.
    if (m_classId <= 0)
        return;
    const GoodsClass c = classOfId(m_classId);
    if (!c.exists() || c.isRoot()) {
        m_classId = 0;
        m_classKey = 0;
        m_classSn.clear();
        edtLb->clear();
        return;
    }
    // m_classKey takes gc_cid, which a move leaves unchanged, unlike gc_key; m_classSn must be
    // read again because a move to another parent rewrites gc_sn.
    m_classKey = c.cid;
    m_classSn = c.sn;
    edtLb->setText(c.name);
}

void TF_Cgjh_Goods_Add::reloadClassTree(int selectKey)
{
    tvClass->reload();
    tvClass->expandAll();
    if (selectKey < 0 || !tvClass->selectKey(selectKey))
        positionClassTree();
    refreshChosenClass();
}

void TF_Cgjh_Goods_Add::updateClassMenu()
{
    GoodsForm::updateClassMenu();
    const QVariantMap c = tvClass->currentClass();
    const bool inner = !c.isEmpty() && c.value(QStringLiteral("gc_pid")).toInt() != 0;
    actMoveUp->setEnabled(inner);
    actMoveDown->setEnabled(inner);
    actDrag->setEnabled(inner);
}

void TF_Cgjh_Goods_Add::moveClass(int sourceKey, int targetKey)
{
    // A move renumbers node keys: the moved class is found again by its row.
    const qint64 moved = GoodsClassLogic::classOfKey(sourceKey).id;
    if (m_classLogic.moveClass(sourceKey, targetKey, MovePlacement::Child))
        reloadClassTree(classOfId(moved).key);
}

void TF_Cgjh_Goods_Add::btnMoveUpClick()
{
    const GoodsClass c = GoodsClassLogic::classOfKey(tvClass->currentKey());
    if (!c.exists() || c.isRoot())
        return;
    const GoodsClass parent = GoodsClassLogic::classOfKey(c.pid);
    if (!parent.exists() || parent.isRoot())
        return;  // already right under the root
    // The new parent is the grandparent: in a chain of root, A, B and C, moving C up puts it under
    // A, beside B.
    moveClass(c.key, parent.pid);
}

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
    if (siblings.size() < 2 || at < 0)
        return;  // no sibling to go under
    // The class goes under its next sibling in key order, or under the previous one when it is the
    // last. With sibling keys 5, 8 and 12, class 5 goes under 8, 8 under 12 and 12 under 8.
    moveClass(c.key, at + 1 < siblings.size() ? siblings.at(at + 1) : siblings.at(at - 1));
}

void TF_Cgjh_Goods_Add::btnDragClick() { tvClass->setDragMoveEnabled(actDrag->isChecked()); }

// --- picture ---------------------------------------------------------------------------------------------------------------

void TF_Cgjh_Goods_Add::discardPicture()
{
    // The scratch file is dropped only when this form holds a photo; clearing the path keeps a
    // later save from storing it.
    if (!m_picSource.isEmpty())
        pictures::dropScratch();
    m_picSource.clear();
}

void TF_Cgjh_Goods_Add::btnPicClick()
{
    if (edtSpbh->text().trimmed().isEmpty()) {
        prompt().information(kQuickCodeFirstText);
        return;
    }
    // The photo waits under the operator's scratch name until the save.
    const QString handed = takePhoto();
    if (!handed.isEmpty())
        m_picSource = handed;
}

// --- save -----------------------------------------------------------------------------------------------------------------------

void TF_Cgjh_Goods_Add::saveValue()
{
    // A typed amount reaches its editor's value when the editor loses the focus.
    btnSave->setFocus();
    // The true asks the save to delete the scratch photo once the item is stored. An empty code
    // means a refusal, and the window stays open with what was typed.
    const QString code = m_logic.save(input(), {m_picSource, true});
    if (code.isEmpty())
        return;
    m_picSource.clear();
    ctx().gSeleValue = code;
    accept();
}

} // namespace jxc::masterdata
