/*
 * Builds and runs the parts that two goods forms have in common: class box and class panel,
 * material list, pick panel, save and exit buttons, cost fields and camera. A derived form creates
 * its own fields and calls the builders; the slots connected there then do the work and turn to
 * the form's virtual methods for queries, copying and saving. Choosing a class fills the class
 * members that sharedInput() later hands to the save. Picking goods leads, by m_pickMode, either
 * to the line dialog or to a copied list, and then to a reload of the material grid. Helper
 * dialogs get their orders through fields of the shared ctx(), which are set before the run and
 * cleared after it. The fields and panels must exist before the first resize event or F5, because
 * both use them unchecked.
 */
#include "masterdata/goods/goodsform.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "masterdata/goods/goodsui.h"
#include "masterdata/goods/spxxglpic.h"
#include "masterdata/goods/picture.h"
#include "masterdata/goods/spxxglplimport.h"
#include "masterdata/goods/spxxglsele.h"
#include "masterdata/listwindow.h"
#include "ui/compactbutton.h"
#include "ui/classtree.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/texttone.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

// A panel that opens over the form.
QFrame *overlay(QWidget *parent, const char *name)
{
    // The frame belongs to no layout, so it floats above the form and gets its place from
    // placePanels(). The object name is also the style sheet's selector, which keeps the
    // background and border off the widgets inside the frame.
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    f->setAutoFillBackground(true);
    f->setStyleSheet(QStringLiteral("#%1{background:#f4f6fa;border:1px solid #7a8aa6;}").arg(QLatin1String(name)));
    f->hide();
    return f;
}

} // namespace

// Each caption and field pair takes two of six grid columns: captions sit in 0, 2 and 4, fields in
// 1, 3 and 5. The fields share the spare width equally, while column 0 gets no least width here
// and follows its own captions.
FieldGrid::FieldGrid(QWidget *group, int captionColumnWidth, const QString &captionReference)
    : m_group(group), m_layout(new QGridLayout(group)), m_reference(captionReference)
{
    m_layout->setContentsMargins(12, 14, 12, 10);
    m_layout->setHorizontalSpacing(6);
    m_layout->setVerticalSpacing(8);
    for (int c : {1, 3, 5})
        m_layout->setColumnStretch(c, 1);
    for (int c : {2, 4})
        m_layout->setColumnMinimumWidth(c, captionColumnWidth);
}

// `col` counts pairs, not grid columns, and runs from 0 to 2: pair 1 puts its caption in grid
// column 2 and its field in column 3. Without a caption the field keeps its column and the result
// is null, so check it before use.
QLabel *FieldGrid::put(int row, int col, const QString &caption, QWidget *field)
{
    QLabel *l = nullptr;
    if (!caption.isEmpty()) {
        l = new FormCaption(caption, m_reference, m_group);
        m_layout->addWidget(l, row, col * 2);
    }
    field->setMinimumWidth(130);
    m_layout->addWidget(field, row, col * 2 + 1);
    return l;
}

// Only the measures are stored here. The widget pointers stay null until the derived form has
// created its fields and called the builders.
GoodsForm::GoodsForm(const PanelMeasures &measures, QWidget *parent) : QDialog(parent), m_measures(measures) {}

GoodsForm::~GoodsForm()
{
    // An empty tag means that registerLists() has registered nothing to undo. Otherwise the three
    // entries must go with the form, because they were given pointers to its combo boxes.
    if (m_listTag.isEmpty())
        return;
    HandBack::unregisterCaller(PickList::Unit, m_listTag);
    HandBack::unregisterCaller(PickList::Colour, m_listTag);
    HandBack::unregisterCaller(PickList::Shelf, m_listTag);
}

// --- widget factories -------------------------------------------------------------------------------------

CurrencyEdit *GoodsForm::amountEdit(QWidget *parent, const char *name)
{
    auto *e = new CurrencyEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QPushButton *GoodsForm::sideButton(QWidget *parent, const char *name, bool red)
{
    auto *b = formButton(parent, name, QStringLiteral("…"));
    if (red)
        b->setStyleSheet(QStringLiteral("QPushButton{color:#ffffff;background:#d9363e;border:1px solid #a52a2a;"
                                        "border-radius:2px;font-weight:bold;}"
                                        "QPushButton:hover{background:#e5484f;}"));
    makeCompactButton(b, 26);
    return b;
}

QWidget *GoodsForm::withButton(QWidget *parent, QWidget *field, QWidget *side)
{
    auto *box = new QWidget(parent);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(field, 1);
    h->addWidget(side);
    return box;
}

// m_classMenu must exist already, so a form can add its own items only after buildPanels(). With
// the form as context object, the connection ends when the form is destroyed.
QAction *GoodsForm::addClassAction(const QString &text, const char *name, const std::function<void()> &run)
{
    QAction *a = m_classMenu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, run);
    return a;
}

// --- builders ------------------------------------------------------------------------------------------------

QWidget *GoodsForm::buildClassBox(QWidget *parent)
{
    edtLb = formEdit(parent, "edtLb", 0);
    edtLb->setReadOnly(true);
    edtLb->setPlaceholderText(kGoodsClassBoxHint);
    edtLb->setToolTip(kGoodsClassBoxHint);
    // A read-only line edit has no click signal, so eventFilter() watches for the mouse press and
    // opens the class panel.
    edtLb->installEventFilter(this);
    btnClass = sideButton(parent, "btnClass", true);
    btnClass->setToolTip(kGoodsClassBoxHint);
    connect(btnClass, &QPushButton::clicked, this, &GoodsForm::btnClassClick);
    return withButton(parent, edtLb, btnClass);
}

void GoodsForm::buildMaterialPanel(const ColumnSetup &lineColumns)
{
    grpPl = new QGroupBox(QStringLiteral("配料信息"), this);
    grpPl->setObjectName(QStringLiteral("grpPl"));
    dbgPl = new DataGrid(grpPl);
    dbgPl->setObjectName(QStringLiteral("dbgPl"));
    lineColumns(dbgPl);
    dbgPl->setColumnAutoWidth(true);
    dbgPl->setMinimumHeight(m_measures.materialMinHeight);
    edtPlKey = formEdit(grpPl, "edtPlKey", 32);
    edtPlKey->setPlaceholderText(QStringLiteral("输入配料编号、名称或简码"));
    if (m_measures.searchMinWidth > 0)
        edtPlKey->setMinimumWidth(m_measures.searchMinWidth);
    btnPlSearch = sideButton(grpPl, "btnPlSearch");
    btnAddPl = formButton(grpPl, "btnAddPl", QStringLiteral("添加"));
    btnModiPl = formButton(grpPl, "btnModiPl", QStringLiteral("修改"));
    btnDelePl = formButton(grpPl, "btnDelePl", QStringLiteral("删除"));
    btnCopyPl = formButton(grpPl, "btnCopyPl", QStringLiteral("从现有成品复制"));
    btnImportPl = formButton(grpPl, "btnImportPl", QStringLiteral("导入"));
    auto *tools = new QHBoxLayout;
    tools->setSpacing(6);
    tools->addWidget(new QLabel(QStringLiteral("配料查找："), grpPl));
    if (m_measures.searchButtonJoined) {
        tools->addWidget(withButton(grpPl, edtPlKey, btnPlSearch));
    } else {
        tools->addWidget(edtPlKey);
        tools->addWidget(btnPlSearch);
    }
    tools->addStretch();
    for (QPushButton *b : {btnAddPl, btnModiPl, btnDelePl, btnCopyPl, btnImportPl})
        tools->addWidget(b);
    auto *plLayout = new QVBoxLayout(grpPl);
    plLayout->setContentsMargins(10, 12, 10, 10);
    plLayout->addLayout(tools);
    plLayout->addWidget(dbgPl, 1);
    // The panel starts hidden; compositeToggled() shows it.
    grpPl->hide();

    connect(btnAddPl, &QPushButton::clicked, this, &GoodsForm::btnAddPlClick);
    connect(btnPlSearch, &QPushButton::clicked, this, &GoodsForm::btnAddPlClick);
    connect(btnModiPl, &QPushButton::clicked, this, &GoodsForm::btnModiPlClick);
    connect(btnDelePl, &QPushButton::clicked, this, &GoodsForm::btnDelePlClick);
    connect(btnCopyPl, &QPushButton::clicked, this, &GoodsForm::btnCopyPlClick);
    connect(btnImportPl, &QPushButton::clicked, this, &GoodsForm::btnImportPlClick);
    connect(dbgPl, &DataGrid::rowDoubleClicked, this, [this] { btnModiPlClick(); });
    // textEdited comes only from typing, not from setText(), so filling the box in code does not
    // open the pick panel.
    connect(edtPlKey, &QLineEdit::textEdited, this, &GoodsForm::filterPick);
}

void GoodsForm::buildSaveButtons()
{
    btnSave = formButton(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    connect(btnSave, &QPushButton::clicked, this, &GoodsForm::saveValue);
    connect(btnExit, &QPushButton::clicked, this, &GoodsForm::reject);
    // The pick panel is a child widget, not a window of its own, so one window-wide shortcut
    // serves both cases and must decide by the panel's visibility. Two separate F5 shortcuts in
    // this window would be ambiguous and neither would fire normally.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] {
        if (pnlPick->isVisible())
            btnPickOKClick();
        else
            saveValue();
    });
}

void GoodsForm::buildPanels(const ColumnSetup &pickColumns)
{
    // --- class panel ------------------------------------------------------------------------------
    pnlClass = overlay(this, "pnlClass");
    tvClass = new GoodsClassTree(pnlClass);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHighlightCurrent(true);
    tvClass->setRenameEnabled(true);
    // A double-click chooses a class here; renaming starts from the menu only.
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    btnClassOK = formButton(pnlClass, "btnClassOK", QStringLiteral("确认"));
    btnClassExit = formButton(pnlClass, "btnClassExit", QStringLiteral("退出"));
    btnClassMenu = formButton(pnlClass, "btnClassMenu", QStringLiteral("操作"));
    m_classMenu = new QMenu(this);
    m_classMenu->setObjectName(QStringLiteral("classMenu"));
    actAddClass = addClassAction(QStringLiteral("创建类别(&X)"), "actAddClass", [this] { btnAddClassClick(); });
    actDelClass = addClassAction(QStringLiteral("删除类别(&Z)"), "actDelClass", [this] { btnDelClassClick(); });
    actRenameClass =
        addClassAction(QStringLiteral("重命名(&Y)"), "actRenameClass", [this] { btnRenameClassClick(); });
    // The button and the tree's right-click open the same menu object, so an action added once
    // appears in both.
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
    connect(btnClassOK, &QPushButton::clicked, this, &GoodsForm::btnClassOKClick);
    connect(btnClassExit, &QPushButton::clicked, this, &GoodsForm::btnClassExitClick);
    connect(tvClass, &QTreeWidget::itemDoubleClicked, this, [this] { btnClassOKClick(); });
    tvClass->installEventFilter(this);
    // For a scroll area such as the tree, Qt gives this position in viewport coordinates, so it is
    // the viewport that must map it to the screen.
    connect(tvClass, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_classMenu->popup(tvClass->viewport()->mapToGlobal(pos)); });
    // The actions are set again at every opening, from the class that is current at that moment.
    connect(m_classMenu, &QMenu::aboutToShow, this, &GoodsForm::updateClassMenu);
    // The new name is stored first and the tree then read again, with the key passed along so that
    // the renamed class stays selected.
    connect(tvClass, &GoodsClassTree::classRenamed, this, [this](int key, const QString &name) {
        m_classLogic.renameClass(key, name);
        reloadClassTree(key);
    });

    // --- pick panel ---------------------------------------------------------------------------------
    pnlPick = overlay(this, "pnlPick");
    lblPick = new QLabel(pnlPick);
    lblPick->setObjectName(QStringLiteral("lblPick"));
    setTextTone(lblPick, TextTone::Caption, QStringLiteral("font-weight:bold;"));
    dbgPick = new DataGrid(pnlPick);
    dbgPick->setObjectName(QStringLiteral("dbgPick"));
    pickColumns(dbgPick);
    dbgPick->setColumnAutoWidth(true);
    btnPickOK = formButton(pnlPick, "btnPickOK", QStringLiteral("确定(F5)"));
    btnPickExit = formButton(pnlPick, "btnPickExit", QStringLiteral("退出(Esc)"));
    auto *pb = new QHBoxLayout;
    pb->addStretch();
    pb->addWidget(btnPickOK);
    pb->addWidget(btnPickExit);
    auto *pv = new QVBoxLayout(pnlPick);
    pv->setContentsMargins(6, 6, 6, 6);
    pv->addWidget(lblPick);
    pv->addWidget(dbgPick, 1);
    pv->addLayout(pb);
    connect(btnPickOK, &QPushButton::clicked, this, &GoodsForm::btnPickOKClick);
    connect(btnPickExit, &QPushButton::clicked, this, &GoodsForm::btnPickExitClick);
    connect(dbgPick, &DataGrid::rowDoubleClicked, this, [this] { btnPickOKClick(); });
}

// Call this once the three combo boxes exist, since their pointers are passed on as they are now.
// The destructor unregisters only the tag stored last, so use one tag for the life of the form.
void GoodsForm::registerLists(const QString &tag, const HandBack::Refill &units, const HandBack::Refill &colours,
                              const HandBack::Refill &shelves)
{
    m_listTag = tag;
    HandBack::registerCaller(PickList::Unit, tag, ComDw, units);
    HandBack::registerCaller(PickList::Colour, tag, comColor, colours);
    HandBack::registerCaller(PickList::Shelf, tag, comHjxx, shelves);
}

// The class panel hangs 2 pixels below the class box, at most 360 high and ending above the form's
// lower edge: with the box's bottom at 100 in a form 400 high it gets 400 - 100 - 8 = 292. A least
// height of 320 would override that and give 320. The pick panel is centred and keeps 12 pixels
// free on each side of a small form: a width of 600 gives w = 576 and x = 12.
void GoodsForm::placePanels()
{
    const QPoint at = edtLb->mapTo(this, QPoint(0, edtLb->height()));
    int classHeight = qMin(360, height() - at.y() - 8);
    if (m_measures.classPanelMinHeight > 0)
        classHeight = qMax(m_measures.classPanelMinHeight, classHeight);
    pnlClass->setGeometry(at.x(), at.y() + 2, 300, classHeight);
    const int w = qMin(620, width() - 24);
    const int h = qMin(340, height() - 24);
    pnlPick->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void GoodsForm::resizeEvent(QResizeEvent *event)
{
    // The panels are outside the layout, so they have to be moved by hand whenever the form
    // changes size.
    QDialog::resizeEvent(event);
    placePanels();
}

bool GoodsForm::eventFilter(QObject *watched, QEvent *event)
{
    // The press is not swallowed: it goes on to the line edit after the panel has opened.
    if (watched == edtLb && event->type() == QEvent::MouseButtonPress)
        btnClassClick();
    // Enter in the class tree chooses the current class, as a double-click does.
    if (watched == tvClass && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnClassOKClick();
            // Returning true ends the key press here; otherwise it could travel on to the dialog,
            // where Enter presses the default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool GoodsForm::panelsOpen() const { return pnlClass->isVisible() || pnlPick->isVisible(); }

// Esc and the exit button both end here, so with the pick panel open the first call closes just
// the panel and a second one closes the form.
void GoodsForm::reject()
{
    if (pnlPick->isVisible()) {
        btnPickExitClick();
        return;
    }
    QDialog::reject();
}

// Both accept() and reject() pass through here, so the clean-up runs after a save as well; by then
// a saved picture must no longer count as unsaved, or discardPicture() would drop it. The context
// keys are cleared before QDialog::done() emits its signals, so handlers of those signals find
// them empty.
void GoodsForm::done(int result)
{
    pnlClass->hide();
    pnlPick->hide();
    discardPicture();
    dbgPick->clearData();
    dbgPl->clearData();
    ctx().gSeleKey.clear();
    ctx().gSubTag.clear();
    QDialog::done(result);
}

// --- fields ----------------------------------------------------------------------------------------------------

void GoodsForm::showOptionalFields()
{
    const bool colours = ctx().isNotOff(QStringLiteral("cs_ys"));
    const bool shelves = ctx().isNotOff(QStringLiteral("cs_huojia"));
    const bool origin = ctx().isNotOff(QStringLiteral("cs_chandi"));
    // The form fills these lists with the widgets that belong to each option; a widget left out of
    // them stays visible whatever the setting says.
    for (QWidget *w : std::as_const(m_colourWidgets))
        w->setVisible(colours);
    for (QWidget *w : std::as_const(m_shelfWidgets))
        w->setVisible(shelves);
    for (QWidget *w : std::as_const(m_originWidgets))
        w->setVisible(origin);
}

// Keeps average, stock and total in step. With stock 8, an average of 2.5 gives a total of 20, and
// a total of 30 typed in gives an average of 3.75. A total or stock of zero leaves the average as
// it was, which also avoids dividing by zero.
void GoodsForm::costChanged(bool fromTotal)
{
    if (m_costBusy)
        return;
    // Setting one field can signal a change that leads back here. The flag stops that round trip:
    // at two decimals, a total of 10 over stock 3 gives 3.33, and without the flag the total could
    // be rewritten as 9.99.
    m_costBusy = true;
    const double stock = edtQckc->value();
    if (fromTotal) {
        const double total = edtCbze->value();
        if (total != 0 && stock != 0)
            edtPjjj->setValue(roundToDecimals(total / stock, ctx().xsws()));
    } else {
        edtCbze->setValue(roundToDecimals(stock * edtPjjj->value(), ctx().xsws()));
    }
    m_costBusy = false;
}

// The class name comes from the box, its code and number from the members takeClass() set along
// with it. Unit, colour, shelf and opening warehouse are not filled in here, so they keep the
// defaults of GoodsInput until the form adds them.
GoodsInput GoodsForm::sharedInput() const
{
    GoodsInput in;
    in.className = edtLb->text();
    in.classSn = m_classSn;
    in.classCid = m_classKey;
    in.code = edtSpbh->text();
    in.name = edtSpmc->text();
    in.spec = edtGgxh->text();
    in.origin = edtCd->text();
    in.remark = edtBz->text();
    in.purchasePrice = edtJj->value();
    in.salePrice = edtSj->value();
    in.averageCost = edtPjjj->value();
    in.totalCost = edtCbze->value();
    in.openingStock = edtQckc->value();
    // toInt() gives 0 for an empty text or one that is not a whole number, so a blank lower limit
    // is passed on as 0.
    in.minStock = edtZdkc->text().toInt();
    in.composite = chkPl->isChecked();
    in.gift = chkZp->isChecked();
    return in;
}

// --- class panel -------------------------------------------------------------------------------------------

void GoodsForm::btnClassClick()
{
    if (createsItem() && tvClass->topLevelItemCount() == 0) {
        prompt().information(kGoodsAddClassFirstText);
        return;
    }
    // The two panels would overlap, so opening one hides the other.
    pnlPick->hide();
    placePanels();
    pnlClass->show();
    pnlClass->raise();
    tvClass->setFocus();
}

// The root is known by gc_pid 0; a row without that value also reads as 0 and is refused. On
// refusal nothing changes, and on success name, code and number change together, so they always
// describe the same class.
bool GoodsForm::takeClass(const QVariantMap &row)
{
    if (row.isEmpty() || row.value(QStringLiteral("gc_pid")).toInt() == 0)
        return false;
    edtLb->setText(row.value(QStringLiteral("gc_name")).toString());
    m_classSn = row.value(QStringLiteral("gc_sn")).toString();
    m_classKey = row.value(QStringLiteral("gc_cid")).toInt();
    return true;
}

void GoodsForm::btnClassOKClick()
{
    if (!takeClass(tvClass->currentClass()))
        return;  // the root cannot be chosen: the panel stays
    // Runs after takeClass(), so an override already sees the new m_classSn and m_classKey.
    classChosen();
    pnlClass->hide();
}

void GoodsForm::btnClassExitClick() { pnlClass->hide(); }

void GoodsForm::reloadClassTree(int selectKey)
{
    // Reload first, then select: a selection made earlier would refer to the old nodes.
    tvClass->reload();
    if (selectKey < 0)
        positionClassTree();
    else
        tvClass->selectKey(selectKey);
}

void GoodsForm::positionClassTree()
{
    QTreeWidgetItem *root = tvClass->rootNode();
    if (!root)
        return;
    QTreeWidgetItem *second = root->childCount() > 0 ? root->child(0) : nullptr;
    tvClass->setCurrentItem(second ? second : root);
}

// With no current class the map is empty and all three actions are disabled. The root can take a
// new class but be neither renamed nor deleted; the class with gc_cid 2 can be renamed but not
// deleted.
void GoodsForm::updateClassMenu()
{
    const QVariantMap c = tvClass->currentClass();
    const bool isRoot = c.value(QStringLiteral("gc_pid")).toInt() == 0;
    actAddClass->setEnabled(!c.isEmpty());
    actRenameClass->setEnabled(!c.isEmpty() && !isRoot);
    actDelClass->setEnabled(!c.isEmpty() && !isRoot && c.value(QStringLiteral("gc_cid")).toInt() != 2);
}

void GoodsForm::btnAddClassClick()
{
    const int parent = tvClass->currentKey();
    if (parent < 0)
        return;
    const GoodsClass created = m_classLogic.createClass(parent);
    if (!created.exists())
        return;
    // The new class must be current before the editor opens on it. Whatever name is typed there
    // comes back through classRenamed and is stored by the handler in buildPanels(). editItem()
    // works although the tree's edit triggers are off, since those concern only the user's own
    // clicks and keys.
    reloadClassTree(created.key);
    if (QTreeWidgetItem *item = tvClass->currentItem())
        tvClass->editItem(item, 0);
}

// When nothing is selected or the logic declines, the tree stays as it is. After a deletion the
// key no longer exists, so -1 asks for a fresh position instead of a selection.
void GoodsForm::btnDelClassClick()
{
    const int key = tvClass->currentKey();
    if (key < 0 || !m_classLogic.deleteClass(key))
        return;
    reloadClassTree(-1);
}

void GoodsForm::btnRenameClassClick()
{
    QTreeWidgetItem *item = tvClass->currentItem();
    if (item && GoodsClassTree::classOf(item).value(QStringLiteral("gc_pid")).toInt() != 0)
        tvClass->editItem(item, 0);
}

// --- material list ----------------------------------------------------------------------------------------------

void GoodsForm::reloadMaterials()
{
    const ListQuery q = materialLines();
    dbgPl->setQuery(q.sql, q.binds);
}

// Needs a layout on the form, and resizes only while the form is on screen. The height is taken
// before the panel shows, because the layout may enlarge the window by itself: from 500 with a
// growth of 220 the result is 720, or more if the layout already needed more. Switching off
// shrinks to the least height the layout allows, not to the earlier height.
void GoodsForm::compositeToggled(bool on)
{
    if (grpPl->isVisible() == on)
        return;
    const int before = height();
    grpPl->setVisible(on);
    if (!on)
        pnlPick->hide();
    if (isVisible()) {
        // The window grows for the panel and shrinks again without it.
        layout()->activate();
        resize(width(), on ? qMax(height(), before + m_measures.materialGrowth) : minimumSizeHint().height());
    }
}

// The mode is stored because btnPickOKClick() later decides by it what to do with the chosen row.
void GoodsForm::openPickPanel(PickMode mode)
{
    m_pickMode = mode;
    lblPick->setText(mode == PickMode::Component ? QStringLiteral("选择配料（双击或按“确定(F5)”添加）")
                                                 : QStringLiteral("选择成品（复制它的配料）"));
    const ListQuery q = mode == PickMode::Component ? componentChoices() : compositeChoices();
    // A filter left from an earlier search would hide rows of the new list.
    dbgPick->clearFilter();
    dbgPick->setQuery(q.sql, q.binds);
    pnlClass->hide();
    placePanels();
    pnlPick->show();
    pnlPick->raise();
    // btnPickOKClick() does nothing without a current row, so the first one is made current and F5
    // works at once.
    if (!dbgPick->isEmpty())
        dbgPick->setCurrentRow(0);
    // The keys go to the rows: Down moves, F5 takes the current one.
    dbgPick->view()->setFocus();
}

// While the panel is open, typing narrows whichever list it shows. The order matters:
// openPickPanel() clears the filter and moves the focus to the rows, so the filter is applied
// afterwards and the focus returned for the next keystroke.
void GoodsForm::filterPick(const QString &text)
{
    if (!pnlPick->isVisible())
        openPickPanel(m_pickMode);
    filterGoodsPick(dbgPick, text);
    edtPlKey->setFocus();
}

void GoodsForm::btnAddPlClick() { openPickPanel(PickMode::Component); }

void GoodsForm::btnCopyPlClick() { openPickPanel(PickMode::CopyList); }

void GoodsForm::btnPickOKClick()
{
    if (dbgPick->isEmpty() || dbgPick->currentRow() < 0)
        return;
    const QString code = dbgPick->currentText(QStringLiteral("g_sn"));
    pnlPick->hide();
    if (m_pickMode == PickMode::CopyList) {
        copyMaterialsFrom(code);
        // Copying is a one-time mode: back in Component, the next typing in the search box offers
        // materials again.
        m_pickMode = PickMode::Component;
        reloadMaterials();
        return;
    }
    openLineDialog(QStringLiteral("add"), code, 0);
}

void GoodsForm::btnPickExitClick()
{
    pnlPick->hide();
    m_pickMode = PickMode::Component;
}

// The dialog is created once and reused, so mode, component and line id are set anew for every
// run; a new line has id 0. The mode and key are cleared after the run so that they do not reach a
// later dialog, and the grid is reloaded whatever the outcome.
void GoodsForm::openLineDialog(const QString &mode, const QString &component, qint64 lineId)
{
    if (!m_lineDialog)
        m_lineDialog = new TF_Spxxgl_Sele(this);
    ctx().gSeleMode = mode;
    ctx().gSeleKey = component;
    m_lineDialog->setLineId(lineId);
    runDialog(m_lineDialog);
    ctx().gSeleMode.clear();
    ctx().gSeleKey.clear();
    reloadMaterials();
}

void GoodsForm::btnModiPlClick()
{
    if (dbgPl->isEmpty() || dbgPl->currentRow() < 0)
        return;
    openLineDialog(QStringLiteral("modi"), dbgPl->currentText(QStringLiteral("pl_gsn")),
                   dbgPl->currentValue(QStringLiteral("id")).toLongLong());
}

void GoodsForm::btnDelePlClick()
{
    if (dbgPl->isEmpty() || dbgPl->currentRow() < 0)
        return;
    // The grid is read again only if the line was really deleted; otherwise its current row is
    // left alone.
    if (m_plxx.deleteLine(dbgPl->currentValue(QStringLiteral("id")).toLongLong()))
        reloadMaterials();
}

void GoodsForm::btnImportPlClick()
{
    if (!m_import)
        m_import = new TF_Spxxgl_PlImport(this);
    runDialog(m_import);
    reloadMaterials();
}

// --- picture ------------------------------------------------------------------------------------------------------

QString GoodsForm::takePhoto()
{
    if (!m_camera)
        m_camera = new TF_Spxxgl_Pic(this);
    // The name goes to the camera through gPicName and the photo comes back through gHandBack.
    // gHandBack is emptied first, so that a value left by another dialog is not taken for a photo
    // when the operator cancels.
    ctx().gPicName = pictures::scratchName();
    ctx().gHandBack.clear();
    runDialog(m_camera);
    // Copied before the context is cleared. A path whose file does not exist counts as no photo,
    // so callers have only the empty string to test for.
    const QString handed = ctx().gHandBack;
    ctx().gPicName.clear();
    ctx().gHandBack.clear();
    if (handed.isEmpty() || !QFileInfo::exists(handed))
        return {};
    return handed;
}

} // namespace jxc::masterdata
