// The document window: building its tabs and panels from the descriptor.
#include "docframe/docwindow.h"
#include "docframe/docwindow_p.h"
#include "masterdata/lists/dept.h"
#include "masterdata/handback.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "core/books/partnerledger.h"
#include "docframe/docgrid.h"
#include "docframe/docpickers.h"
#include "docframe/docprint.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "docframe/newgoods.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "report/reportdataset.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/keywordedit.h"
#include "ui/texttone.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace jxc::docframe {

using namespace detail;

namespace {

// A kind's own caption, or the frame's where the kind has none.
QString ownOr(const QString &own, const QString &frame) { return own.isEmpty() ? frame : own; }

} // namespace

// --- building -------------------------------------------------------------------------------------

void DocWindow::buildEntryTab(QWidget *tab)
{
    // Builds the entry tab from the kind that is current at build time: its descriptor decides
    // which optional fields exist and which parts are merely hidden. switchKind keeps these
    // widgets and changes the data in them, so the kinds of one window have to fit the same set of
    // fields.
    const DocKind &k = kind();
    const PartnerDef &p = k.partner;
    auto *header = new QGridLayout;
    header->setHorizontalSpacing(6);
    header->setVerticalSpacing(6);
    // Each part of the header takes the next free columns, a caption and then its field, so a part
    // left out leaves no gap. With two kinds and a supplier, the switch takes columns 0 and 1, the
    // partner 2 and 3, and the date 4 and 5.
    int col = 0;
    if (m_def.kinds.size() > 1) {
        comKind = new CodeComboBox(tab);
        comKind->setObjectName(QStringLiteral("comKind"));
        ComboItems items;
        for (int i = 0; i < m_def.kinds.size(); ++i)
            items << ComboItem{m_def.kinds.at(i).docName, QString::number(i)};
        setComboItems(comKind, items);
        // Chosen before the signal is connected. Otherwise building would call switchKind, and
        // through it formActivate, which uses widgets that are created further down and on the
        // other tabs.
        comKind->setCurrentIndex(0);
        header->addWidget(makeLabel(tab, m_def.kindSwitchCaption), 0, col++, Qt::AlignRight);
        header->addWidget(comKind, 0, col++);
        // The index is -1 when the combo has no choice. The comparison with m_kindIndex stops a
        // second switch when the combo is merely brought to the kind the window already shows.
        connect(comKind, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i >= 0 && i != m_kindIndex)
                switchKind(i);
        });
    }
    // A supplier or customer is typed and searched for, a department is picked from a combo, and
    // another kind of partner gets neither. So tghs and comDept are not both made here, and the
    // code that uses them has to test for null.
    if (p.kind == PartnerKind::Supplier || p.kind == PartnerKind::Customer) {
        tghs = new KeywordEdit(tab);
        tghs->setObjectName(QStringLiteral("tghs"));
        tghs->setMaxLength(32);
        tghs->setToolTip(p.searchHint);
        tghs->setMinimumWidth(200);
        btnSeleGhs = toolButton(tab, QStringLiteral("btnSeleGhs"), QStringLiteral("…"));
        auto *box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(tghs, 1);
        box->addWidget(btnSeleGhs);
        header->addWidget(makeLabel(tab, p.caption), 0, col++, Qt::AlignRight);
        header->addLayout(box, 0, col++);
        // textEdited comes from the operator's typing and not from setText, so formActivate and
        // applyEntryState can fill the edit without dropping the panel open. The panel is opened
        // first and then filtered by the text typed so far.
        connect(tghs, &QLineEdit::textEdited, this, [this](const QString &t) {
            openPartnerPanel(false);
            filterPartnerPanel(t);
        });
        connect(btnSeleGhs, &QToolButton::clicked, this, &DocWindow::btnSeleGhsClick);
    } else if (p.kind == PartnerKind::Department) {
        comDept = new CodeComboBox(tab);
        comDept->setObjectName(QStringLiteral("comDept"));
        comDept->setMinimumWidth(130);
        header->addWidget(makeLabel(tab, p.caption), 0, col++, Qt::AlignRight);
        header->addWidget(comDept, 0, col++);
        if (!p.handBackTag.isEmpty()) {
            // Registers the combo under the kind's tag together with the function that refills it.
            // The same tag goes into gListCaller below, which is how the department list is told
            // on whose behalf it was opened.
            masterdata::HandBack::registerCaller(masterdata::PickList::Department, p.handBackTag, comDept,
                                                 masterdata::HandBack::designedRefill(masterdata::PickList::Department));
            // activated is sent for a choice by the operator, not for an index set in code, so the
            // refill in formActivate cannot open the department list.
            connect(comDept, &QComboBox::activated, this, [this](int) {
                if (comDept->currentCode() != QLatin1String("-1"))
                    return;
                // "添加新部门...": the department list, which hands its choice back.
                LoginContext &c = ctx();
                c.gListCaller = kind().partner.handBackTag;
                // The entry with code -1 is a command and not a department. The choice is cleared
                // before the list opens, so the command does not stay behind as the document's
                // department if nothing is handed back.
                comDept->setCurrentIndex(-1);
                masterdata::TF_Dept list(this);
                masterdata::runDialog(&list);
                // The tag holds for the time of the dialog. Left set, it would still name this
                // combo when a department list is opened later from elsewhere.
                c.gListCaller.clear();
            });
        }
    }
    dateCg = new DateEdit(tab);
    dateCg->setObjectName(QStringLiteral("dateCg"));
    dateCg->setMinimumWidth(120);
    // The window's caption or the general one. applyRules replaces it later when the kind has a
    // date caption of its own.
    labelDate = makeLabel(tab, m_def.dateCaption.isEmpty() ? QStringLiteral("开单日期：") : m_def.dateCaption);
    header->addWidget(labelDate, 0, col++, Qt::AlignRight);
    header->addWidget(dateCg, 0, col++);
    // The extra fields of the kind, date edits or text edits. A maxLength of 0 or less leaves the
    // edit's own limit.
    for (const HeaderFieldDef &f : k.entryTab.headerFields) {
        QWidget *field = nullptr;
        if (f.date) {
            auto *d = new DateEdit(tab);
            d->setMinimumWidth(120);
            field = d;
        } else {
            auto *e = new KeywordEdit(tab);
            if (f.maxLength > 0)
                e->setMaxLength(f.maxLength);
            e->setMinimumWidth(130);
            field = e;
        }
        field->setObjectName(f.name);
        // Stored under the field's name as a plain QWidget, so a reader has to know whether it is
        // a date or a text. Names must differ within a kind: a second field of the same name would
        // replace the first in the map while both stay on screen.
        m_headerFields.insert(f.name, field);
        header->addWidget(makeLabel(tab, f.caption), 0, col++, Qt::AlignRight);
        header->addWidget(field, 0, col++);
    }
    // Made for every kind and hidden where no warehouse is required, because formActivate and
    // applyEntryState use comCk without a null test.
    comCk = new CodeComboBox(tab);
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk->setMinimumWidth(130);
    labelCk = makeLabel(tab, m_def.warehouseCaption.isEmpty() ? QStringLiteral("仓库：") : m_def.warehouseCaption);
    header->addWidget(labelCk, 0, col++, Qt::AlignRight);
    header->addWidget(comCk, 0, col++);
    // A kind without a warehouse (a plan) shows no combo.
    labelCk->setVisible(k.entryTab.warehouseRequired);
    comCk->setVisible(k.entryTab.warehouseRequired);
    // Unlike comCk, the incoming warehouse exists only when the kind's tables name a column for
    // it. formActivate tests comCkIn before filling it.
    if (!k.tables.warehouseIn.isEmpty()) {
        comCkIn = new CodeComboBox(tab);
        comCkIn->setObjectName(QStringLiteral("comCkIn"));
        comCkIn->setMinimumWidth(130);
        header->addWidget(makeLabel(tab, m_def.warehouseInCaption.isEmpty() ? QStringLiteral("调入仓库：")
                                                                             : m_def.warehouseInCaption),
                          0, col++, Qt::AlignRight);
        header->addWidget(comCkIn, 0, col++);
    }
    header->addWidget(makeLabel(tab, QStringLiteral("单号：")), 0, col++, Qt::AlignRight);
    // Empty until formActivate writes the document number into it.
    jsn = makeLabel(tab, QString(), QStringLiteral("jsn"));
    setTextTone(jsn, TextTone::Warning, QStringLiteral("font-weight:bold; font-size:11pt;"));
    jsn->setMinimumWidth(140);
    header->addWidget(jsn, 0, col++);
    // col now stands one past the last field, so the empty column behind the fields takes the
    // spare width and the fields stay together on the left.
    header->setColumnStretch(col, 1);
    // dateChanged also fires when code sets a different date, as formActivate does for a new
    // document; m_activating is true at that moment. The other two signals are the edit's own and
    // report the closing of the calendar and the leaving of the field.
    connect(dateCg, &QDateEdit::dateChanged, this, &DocWindow::dateChanged);
    connect(dateCg, &DateEdit::calendarClosed, this, &DocWindow::dateClosed);
    connect(dateCg, &DateEdit::left, this, &DocWindow::dateLeft);

    const EntryTabDef &et = k.entryTab;
    btnAddOld = makeButton(tab, QStringLiteral("btnAddOld"), et.addOldCaption);
    btnAddNew = makeButton(tab, QStringLiteral("btnAddNew"), QStringLiteral("新商品添加(F9)"));
    btnAddNew->setVisible(et.addNewVisible);
    btnInOut = makeButton(tab, QStringLiteral("btnInOut"), et.importCaption);
    btnInOut->setToolTip(QStringLiteral("模板中标题为红色的列,要求必须输入！"));
    btnInOut->setVisible(k.importLines);
    btnModi = makeButton(tab, QStringLiteral("btnModi"), QStringLiteral("修改"));
    btnDel = makeButton(tab, QStringLiteral("btnDel"), QStringLiteral("删除"));
    btnPrin = makeButton(tab, QStringLiteral("btnPrin"), QStringLiteral("打印"));
    // A button with a menu opens it when pressed, so btnPrin has no click handler of its own; the
    // two actions carry the work. The menu is a child of the button and goes with it.
    PopupMenu_Prin = new QMenu(btnPrin);
    PopupMenu_Prin->setObjectName(QStringLiteral("PopupMenu_Prin"));
    btnPrin_W = PopupMenu_Prin->addAction(QStringLiteral("打印单据(&W)"), this, &DocWindow::btnPrinWClick);
    btnPrin_W->setObjectName(QStringLiteral("btnPrin_W"));
    btnPrin_X = PopupMenu_Prin->addAction(QStringLiteral("预览单据(&X)"), this, &DocWindow::btnPrinXClick);
    btnPrin_X->setObjectName(QStringLiteral("btnPrin_X"));
    btnPrin->setMenu(PopupMenu_Prin);

    // Built for every kind and shown where the kind takes barcodes. The close button merely hides
    // it, and formActivate shows it again and gives it the focus for the next document.
    RzPanel_Tm = new QFrame(tab);
    RzPanel_Tm->setObjectName(QStringLiteral("RzPanel_Tm"));
    RzPanel_Tm->setFrameShape(QFrame::StyledPanel);
    tSptm = new QLineEdit(RzPanel_Tm);
    tSptm->setObjectName(QStringLiteral("tSptm"));
    tSptm->setMinimumWidth(180);
    btnPanelClose = toolButton(RzPanel_Tm, QStringLiteral("btnPanelClose"), QStringLiteral("×"));
    auto *tm = new QHBoxLayout(RzPanel_Tm);
    tm->setContentsMargins(6, 2, 2, 2);
    auto *imgTm = makeLabel(RzPanel_Tm, QStringLiteral("条码："), QStringLiteral("img_Tm"));
    imgTm->setStyleSheet(QStringLiteral("font-weight:bold"));
    tm->addWidget(imgTm);
    tm->addWidget(tSptm);
    tm->addWidget(btnPanelClose);
    RzPanel_Tm->setVisible(k.barcode);
    connect(tSptm, &QLineEdit::returnPressed, this, &DocWindow::tSptmReturn);
    connect(btnPanelClose, &QToolButton::clicked, RzPanel_Tm, &QWidget::hide);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnAddOld, btnAddNew, btnInOut})
        buttons->addWidget(b);
    // The kind's own actions after the frame's add buttons.
    for (const EntryAction &a : et.actions) {
        QPushButton *b = makeButton(tab, a.name, a.caption);
        buttons->addWidget(b);
        // The order must stay that of et.actions, since formActivate finds the right and the
        // visibility of a button by its position in this list.
        m_actionButtons << b;
        // The lambda keeps its own copy of run, so the click does not depend on the loop's
        // reference. An action without a function gets a button that does nothing.
        connect(b, &QPushButton::clicked, this, [this, run = a.run] {
            if (run)
                run(*this);
        });
    }
    for (QPushButton *b : {btnModi, btnDel, btnPrin})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(RzPanel_Tm);

    cxGridView = makeGrid(tab, QStringLiteral("cxGridView"), k.entryColumns);
    cxGridView->setColumnAutoWidth(true);
    cxGridView->setContextMenuHook([this](QMenu *menu, int row) { fillEntryMenu(menu, row); });
    connect(cxGridView, &DataGrid::rowDoubleClicked, this, &DocWindow::btnModiClick);

    auto *footer = new QGridLayout;
    footer->setHorizontalSpacing(6);
    tnote = new KeywordEdit(tab);
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setMaxLength(200);
    footer->addWidget(new masterdata::FormCaption(QStringLiteral("备         注："), QStringLiteral("应付金额："), tab), 0,
                      0, Qt::AlignRight);
    // The row below uses columns 0 to 8: two for the total, two for the paid amount, one for the
    // settlement, two for the handler, an empty stretching one and the save buttons. Starting at 1
    // and spanning 8, the note ends level with those buttons.
    footer->addWidget(tnote, 0, 1, 1, 8);
    labYfje = makeLabel(tab, k.money == MoneyBlock::EditableTotal ? QStringLiteral("总金额：") : et.payableCaption);
    tyfje = new CurrencyEdit(tab);
    tyfje->setObjectName(QStringLiteral("tyfje"));
    // The operator may type the total in EditableTotal kinds. Elsewhere the field is for display
    // and is filled from code, by updateBottomJe or by the values of the activation hook.
    tyfje->setReadOnly(k.money != MoneyBlock::EditableTotal);
    labSfje = makeLabel(tab, et.paidCaption);
    tsfje = new CurrencyEdit(tab);
    tsfje->setObjectName(QStringLiteral("tsfje"));
    // What is due and paid show eight-digit amounts whole.
    tyfje->setAmount(true);
    tsfje->setAmount(true);
    comJsfs = new CodeComboBox(tab);
    comJsfs->setObjectName(QStringLiteral("comJsfs"));
    // The width follows the font: room for this sample text plus 40 pixels, set before the combo
    // has items, so that filling it at activation need not move the footer.
    comJsfs->setMinimumWidth(comJsfs->fontMetrics().horizontalAdvance(QStringLiteral("余款记入应付帐")) + 40);
    lSettle = makeLabel(tab, et.settlementText, QStringLiteral("Label20"));
    comUser = new CodeComboBox(tab);
    comUser->setObjectName(QStringLiteral("comUser"));
    comUser->setMinimumWidth(110);
    btnUser = toolButton(tab, QStringLiteral("btnUser"), QStringLiteral("…"));
    btnOK = makeButton(tab, QStringLiteral("btnOK"), QStringLiteral("保存(F5)"));
    btnCancel = makeButton(tab, QStringLiteral("btnCancel"), QStringLiteral("退出(Esc)"));
    int fc = 0;
    footer->addWidget(labYfje, 1, fc++, Qt::AlignRight);
    footer->addWidget(tyfje, 1, fc++);
    footer->addWidget(labSfje, 1, fc++, Qt::AlignRight);
    footer->addWidget(tsfje, 1, fc++);
    auto *settle = new QHBoxLayout;
    settle->setSpacing(0);
    settle->addWidget(comJsfs);
    settle->addWidget(lSettle);
    footer->addLayout(settle, 1, fc++);
    footer->addWidget(makeLabel(tab, QStringLiteral("经办人：")), 1, fc++, Qt::AlignRight);
    auto *userBox = new QHBoxLayout;
    userBox->setSpacing(0);
    userBox->addWidget(comUser, 1);
    userBox->addWidget(btnUser);
    footer->addLayout(userBox, 1, fc++);
    footer->setColumnStretch(fc++, 1);
    auto *save = new QHBoxLayout;
    save->addWidget(btnOK);
    save->addWidget(btnCancel);
    footer->addLayout(save, 1, fc++);
    // The money widgets exist for every kind and are hidden where they do not apply, since
    // formActivate sets both amounts without asking for the kind. In a Trade kind either the combo
    // or the fixed settlement text shows, depending on whether the text is empty; in other kinds
    // neither does.
    const bool trade = k.money == MoneyBlock::Trade;
    labSfje->setVisible(trade);
    tsfje->setVisible(trade);
    comJsfs->setVisible(trade && et.settlementText.isEmpty());
    lSettle->setVisible(trade && !et.settlementText.isEmpty());
    labYfje->setVisible(k.money != MoneyBlock::None);
    tyfje->setVisible(k.money != MoneyBlock::None);

    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(header);
    layout->addLayout(buttons);
    layout->addWidget(cxGridView, 1);
    // A second table of lines brings a second grid, which shares the height equally with the first
    // as both have stretch 1. Without one cxGridView2 is not created, so applyRules tests it.
    if (!k.tables.secondLines.isEmpty()) {
        cxGridView2 = makeGrid(tab, QStringLiteral("cxGridView2"), k.secondEntryColumns);
        cxGridView2->setColumnAutoWidth(true);
        layout->addWidget(cxGridView2, 1);
    }
    layout->addLayout(footer);

    connect(btnAddOld, &QPushButton::clicked, this, &DocWindow::btnAddOldClick);
    connect(btnAddNew, &QPushButton::clicked, this, &DocWindow::btnAddNewClick);
    connect(btnInOut, &QPushButton::clicked, this, &DocWindow::btnInOutClick);
    connect(btnModi, &QPushButton::clicked, this, &DocWindow::btnModiClick);
    connect(btnDel, &QPushButton::clicked, this, &DocWindow::btnDelClick);
    connect(btnOK, &QPushButton::clicked, this, &DocWindow::btnOKClick);
    // Leaving goes through the dialog's reject, the same slot that the exit buttons of the other
    // two tabs use, so whatever must happen on closing has one place.
    connect(btnCancel, &QPushButton::clicked, this, &DocWindow::reject);
    connect(btnUser, &QToolButton::clicked, this, &DocWindow::btnUserClick);
}

// Builds the tab of documents waiting for audit: search fields and buttons on top, the list of
// documents in cxGrid2View, and the goods lines of the current document in cxGrid3View. The two
// grids are tied by currentRowChanged, which calls setShspList whenever the operator moves to
// another document.
void DocWindow::buildPendingTab(QWidget *tab)
{
    const DocKind &k = kind();
    auto *search = new QHBoxLayout;
    tchkKey = new KeywordEdit(tab);
    tchkKey->setObjectName(QStringLiteral("tchkKey"));
    tchkKey->setMinimumWidth(160);
    const ListTabsDef &lt = k.listTabs;
    search->addWidget(makeLabel(tab, ownOr(lt.pendingKeyCaption, QStringLiteral("查询关键字：")),
                                QStringLiteral("Label8")));
    // Under one caption the partner edit comes first and the key edit follows.
    const bool oneCaption = lt.pendingOneCaption && !k.partner.table.isEmpty();
    // The key edit goes into the row here or after the partner edit, once in either case. The test
    // for a partner table within oneCaption matters: without it a kind with no partners would skip
    // this line and the later one too, and the edit would be left out of the layout.
    if (!oneCaption)
        search->addWidget(tchkKey);
    // Without a partner table tGhsName stays uncreated, as do the filter panels of
    // buildPartnerPanels that it opens.
    if (!k.partner.table.isEmpty()) {
        tGhsName = new KeywordEdit(tab);
        tGhsName->setObjectName(QStringLiteral("tGhsName"));
        tGhsName->setMinimumWidth(160);
        btnSearchGhs = toolButton(tab, QStringLiteral("btnSearchGhs"), QStringLiteral("…"));
        if (!oneCaption) {
            search->addSpacing(12);
            // A kind without its own caption takes the partner's list column caption with a colon
            // added.
            search->addWidget(makeLabel(tab,
                                        ownOr(lt.pendingPartnerCaption, k.partner.listColumnCaption + QStringLiteral("：")),
                                        QStringLiteral("Label9")));
        }
        auto *box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(tGhsName);
        box->addWidget(btnSearchGhs);
        search->addLayout(box);
        if (oneCaption)
            search->addWidget(tchkKey);
        connect(btnSearchGhs, &QToolButton::clicked, this, &DocWindow::btnSearchGhsClick);
        // As on the entry tab, typing opens the panel but setText does not. The filter panel
        // writes its choice back into this edit and would otherwise reopen itself.
        connect(tGhsName, &QLineEdit::textEdited, this, [this](const QString &t) {
            openFilterPanel(tGhsName);
            filterFilterPanel(t);
        });
    }
    btnSearch2 = makeButton(tab, QStringLiteral("btnSearch2"), QStringLiteral("查询(F2)"));
    search->addWidget(btnSearch2);
    search->addStretch();

    btn_ChaKan = makeButton(tab, QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"));
    btn_Dele = makeButton(tab, QStringLiteral("btn_Dele"), QStringLiteral("删除单据"));
    // The kind may word this button and the change button in its own way; an empty caption in the
    // descriptor falls back to the general one.
    btn_Check = makeButton(tab, QStringLiteral("btn_Check"), ownOr(lt.auditAllCaption, QStringLiteral("审核全部")));
    btn_Date = makeButton(tab, QStringLiteral("btn_Date"), ownOr(lt.changeCaption, QStringLiteral("修改")));
    btn_Prin = makeButton(tab, QStringLiteral("btn_Prin"), QStringLiteral("打印"));
    btn_Export = makeButton(tab, QStringLiteral("btn_Export"), QStringLiteral("导出"));
    btn_Exit = makeButton(tab, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btn_ChaKan, btn_Dele, btn_Check, btn_Date, btn_Prin, btn_Export})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btn_Exit);

    cxGrid2View = makeGrid(tab, m_def.pendingGridName, k.pendingColumns);
    cxGrid2View->setColumnAutoWidth(true);
    cxGrid2View->setContextMenuHook([this](QMenu *menu, int row) { fillPendingMenu(menu, row); });
    // Empty at first and given a minimum width, so that the buttons to its right hold their place
    // while its text is short.
    ghsname = makeLabel(tab, QString(), QStringLiteral("ghsname"));
    ghsname->setMinimumWidth(320);
    setTextTone(ghsname, TextTone::Caption, QStringLiteral("font-weight:bold;"));
    btnAdd = makeButton(tab, QStringLiteral("btnAdd"), QStringLiteral("新增商品"));
    btnTab2Modi = makeButton(tab, QStringLiteral("btnTab2Modi"), QStringLiteral("修改商品"));
    btnDele = makeButton(tab, QStringLiteral("btnDele"), QStringLiteral("删除商品"));
    auto *lineButtons = new QHBoxLayout;
    lineButtons->addWidget(ghsname);
    lineButtons->addStretch();
    lineButtons->addWidget(btnAdd);
    // The kind's own line actions stand between adding and changing goods.
    for (const EntryAction &a : k.entryTab.pendingActions) {
        QPushButton *b = makeButton(tab, a.name, a.caption);
        lineButtons->addWidget(b);
        m_pendingActionButtons << b;
        // These actions work on the current document of the upper grid, so a click on an empty
        // list does nothing. As on the entry tab, the function is copied into the lambda and may
        // be empty.
        connect(b, &QPushButton::clicked, this, [this, run = a.run] {
            if (run && !cxGrid2View->isEmpty())
                run(*this);
        });
    }
    lineButtons->addWidget(btnTab2Modi);
    lineButtons->addWidget(btnDele);
    cxGrid3View = makeGrid(tab, m_def.pendingLinesGridName, k.pendingLineColumns);
    cxGrid3View->setColumnAutoWidth(true);
    cxGrid3View->setContextMenuHook([this](QMenu *menu, int row) { fillPendingLinesMenu(menu, row); });
    // The explanation names the window's own documents (the first kind's
    // name, or every kind's in a two-kind window).
    QStringList documents;
    for (const DocKind &each : std::as_const(m_def.kinds))
        documents << each.docName;
    // A note in the descriptor replaces the whole text. Otherwise the names are joined, so kinds
    // called A and B appear as "A、B" in the one sentence.
    const QString noteText = !lt.pendingNote.isEmpty()
        ? lt.pendingNote
        : QStringLiteral("说明：“待审核”的") + documents.join(QStringLiteral("、"))
            + QStringLiteral("只有变成“已审核”状态后，才能使库存量、账务等信息发生变化。"
                             "“已审核”状态的单据不允许再修改，“待审核”的允许修改。");
    auto *note = new QLabel(noteText, tab);
    note->setWordWrap(true);
    setTextTone(note, TextTone::Hint);

    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(search);
    layout->addLayout(buttons);
    // The two grids share the free height as 3 to 2: of 500 pixels the documents get about 300 and
    // their lines about 200.
    layout->addWidget(cxGrid2View, 3);
    layout->addLayout(lineButtons);
    layout->addWidget(cxGrid3View, 2);
    layout->addWidget(note);

    connect(btnSearch2, &QPushButton::clicked, this, &DocWindow::btnSearch2Click);
    connect(btn_ChaKan, &QPushButton::clicked, this, &DocWindow::btnChaKanClick);
    connect(btn_Dele, &QPushButton::clicked, this, &DocWindow::btnDeleClick2);
    connect(btn_Check, &QPushButton::clicked, this, &DocWindow::btnCheckClick);
    connect(btn_Date, &QPushButton::clicked, this, &DocWindow::btnDateClick);
    connect(btn_Prin, &QPushButton::clicked, this, &DocWindow::btnPrin2Click);
    connect(btn_Export, &QPushButton::clicked, this, &DocWindow::btnExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &DocWindow::reject);
    connect(btnAdd, &QPushButton::clicked, this, &DocWindow::btnAddClick);
    connect(btnTab2Modi, &QPushButton::clicked, this, &DocWindow::btnTab2ModiClick);
    connect(btnDele, &QPushButton::clicked, this, &DocWindow::btnDeleClick);
    connect(cxGrid2View, &DataGrid::currentRowChanged, this, &DocWindow::setShspList);
    // A double-click does what the view button does for a document, and in the lower grid what the
    // change button does for a line.
    connect(cxGrid2View, &DataGrid::rowDoubleClicked, this, &DocWindow::btnChaKanClick);
    connect(cxGrid3View, &DataGrid::rowDoubleClicked, this, &DocWindow::btnTab2ModiClick);
}

// Builds the query tab: a row of criteria that depends on the kind, then one radio button and one
// stacked page for each view of the kind. The view's index ties these together, as the button's
// id, the page's position and the place in m_views. The upper grid of a page leads and the lower
// one, where there is one, follows its current row.
void DocWindow::buildQueryTab(QWidget *tab)
{
    const DocKind &k = kind();
    auto *criteria = new QHBoxLayout;
    tdate1 = new DateEdit(tab);
    tdate1->setObjectName(QStringLiteral("tdate1"));
    tdate2 = new DateEdit(tab);
    tdate2->setObjectName(QStringLiteral("tdate2"));
    btnMenu = makeDatePresetButton(tab, QStringLiteral("btnMenu"));
    PopupMenu_Date = new DatePresetMenu(this);
    PopupMenu_Date->setObjectName(QStringLiteral("PopupMenu_Date"));
    // The menu works directly on the two date edits. Choosing a preset then runs the query through
    // presetChosen, connected at the end of this method, so no click on the search button is
    // needed.
    PopupMenu_Date->setPickers(tdate1, tdate2);
    criteria->addWidget(makeLabel(tab, ownOr(k.listTabs.queryDateCaption, QStringLiteral("查询时间：")),
                                  QStringLiteral("lDate3")));
    criteria->addWidget(tdate1);
    criteria->addWidget(makeLabel(tab, QStringLiteral("至")));
    criteria->addWidget(tdate2);
    criteria->addWidget(btnMenu);
    // The partner edit shares its filter panel with the pending tab. The edit passed to
    // openFilterPanel tells the panel where its choice belongs.
    if (!k.partner.table.isEmpty()) {
        tGhsname3 = new KeywordEdit(tab);
        tGhsname3->setObjectName(QStringLiteral("tGhsname3"));
        tGhsname3->setMinimumWidth(150);
        btnGhsSele = toolButton(tab, QStringLiteral("btnGhsSele"), QStringLiteral("…"));
        criteria->addSpacing(12);
        criteria->addWidget(makeLabel(tab,
                                      ownOr(k.listTabs.queryPartnerCaption,
                                            k.partner.listColumnCaption + QStringLiteral("：")),
                                      QStringLiteral("lGhs3")));
        auto *box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(tGhsname3);
        box->addWidget(btnGhsSele);
        criteria->addLayout(box);
        // The button clears an earlier filter first and so offers the whole list, while typing in
        // the edit narrows it by the text.
        connect(btnGhsSele, &QToolButton::clicked, this, [this] {
            cxGrid4View->clearFilter();
            openFilterPanel(tGhsname3);
        });
        connect(tGhsname3, &QLineEdit::textEdited, this, [this](const QString &t) {
            openFilterPanel(tGhsname3);
            filterFilterPanel(t);
        });
    }
    // Both warehouse combos are made together or not at all. formActivate relies on this: it tests
    // comCk3 and then fills comCkIn3 as well.
    if (!k.tables.warehouseIn.isEmpty()) {
        comCk3 = new CodeComboBox(tab);
        comCk3->setObjectName(QStringLiteral("comCk3"));
        comCkIn3 = new CodeComboBox(tab);
        comCkIn3->setObjectName(QStringLiteral("comCkIn3"));
        criteria->addSpacing(12);
        criteria->addWidget(makeLabel(tab, m_def.warehouseCaption.isEmpty() ? QStringLiteral("调出仓库：")
                                                                            : m_def.warehouseCaption));
        criteria->addWidget(comCk3);
        criteria->addWidget(makeLabel(tab, m_def.warehouseInCaption.isEmpty() ? QStringLiteral("调入仓库：")
                                                                              : m_def.warehouseInCaption));
        criteria->addWidget(comCkIn3);
    }
    // formActivate fills this combo with an entry for all departments at the top and selects it,
    // so a new query starts unrestricted.
    if (k.listTabs.queryDepartment) {
        comDeptcx = new CodeComboBox(tab);
        comDeptcx->setObjectName(QStringLiteral("comDeptcx"));
        criteria->addSpacing(12);
        criteria->addWidget(makeLabel(tab, ownOr(k.listTabs.queryDepartmentCaption, k.partner.caption),
                                      QStringLiteral("lDeptcx")));
        criteria->addWidget(comDeptcx);
    }
    // The key edit stands in for the partner edit in kinds without a partner table. The empty test
    // must come before first(), which may not be called on an empty list.
    if (k.partner.table.isEmpty() && !k.views.isEmpty() && !k.views.first().keyCaption.isEmpty()) {
        lDisp = makeLabel(tab, k.views.first().keyCaption, QStringLiteral("lDisp"));
        tkey3 = new KeywordEdit(tab);
        tkey3->setObjectName(QStringLiteral("tkey3"));
        tkey3->setMinimumWidth(150);
        criteria->addSpacing(12);
        criteria->addWidget(lDisp);
        criteria->addWidget(tkey3);
        // Enter in the key edit starts the query just as the button does.
        connect(tkey3, &QLineEdit::returnPressed, this, &DocWindow::btnSearch3Click);
    }
    if (m_def.kinds.size() > 1) {
        // The kind queried: switching it switches the window's kind.
        comKind3 = new CodeComboBox(tab);
        comKind3->setObjectName(QStringLiteral("comType"));
        ComboItems items;
        for (int i = 0; i < m_def.kinds.size(); ++i)
            items << ComboItem{m_def.kinds.at(i).docName, QString::number(i)};
        setComboItems(comKind3, items);
        // Set before the connection for the same reason as in the entry tab: a switch during
        // building would reach widgets that do not exist yet.
        comKind3->setCurrentIndex(0);
        criteria->addSpacing(12);
        criteria->addWidget(makeLabel(tab, m_def.kindSwitchCaption));
        criteria->addWidget(comKind3);
        // Unlike the combo on the entry tab, this one also runs the query. switchKind comes back
        // to this tab with the old period, so the search covers the same dates for the new kind.
        connect(comKind3, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i >= 0 && i != m_kindIndex) {
                switchKind(i);
                btnSearch3Click();
            }
        });
    }
    btnSearch3 = makeButton(tab, QStringLiteral("btnSearch3"), QStringLiteral("查询(F2)"));
    criteria->addWidget(btnSearch3);
    criteria->addSpacing(12);
    m_viewGroup = new QButtonGroup(this);
    m_viewStack = new QStackedWidget(tab);
    for (int i = 0; i < k.views.size(); ++i) {
        const QueryViewDef &d = k.views.at(i);
        ViewWidgets w;
        w.radio = new QRadioButton(d.caption, tab);
        w.radio->setObjectName(d.radioName);
        // The id is the view's index; idClicked hands it straight to showView, so the buttons must
        // be numbered in the order of k.views.
        m_viewGroup->addButton(w.radio, i);
        criteria->addWidget(w.radio);
        // Created without a parent; adding it to m_viewStack below gives it one, and with that an
        // owner.
        w.panel = new QWidget;
        w.panel->setObjectName(d.panelName);
        auto *pv = new QVBoxLayout(w.panel);
        pv->setContentsMargins(0, 0, 0, 0);
        w.upper = makeGrid(w.panel, d.upperName, d.upperColumns);
        w.upper->setColumnAutoWidth(true);
        pv->addWidget(w.upper, 3);
        // Moving to another row of the upper grid refreshes the detail through setDjDetailList. It
        // is connected for every view, including those without a lower grid.
        connect(w.upper, &DataGrid::currentRowChanged, this, &DocWindow::setDjDetailList);
        // A view without a name for a lower grid has the upper one alone. The code that walks
        // m_views, such as applyRules, therefore tests lower before using it.
        if (!d.lowerName.isEmpty()) {
            w.label = makeLabel(w.panel, QString(), d.lowerLabelName);
            setTextTone(w.label, TextTone::Caption, QStringLiteral("font-weight:bold;"));
            w.lower = makeGrid(w.panel, d.lowerName, d.lowerColumns);
            w.lower->setColumnAutoWidth(true);
            pv->addWidget(w.label);
            pv->addWidget(w.lower, 2);
        }
        // A double-click on any grid of a view previews the document of its
        // row (the lines of a document and the movements of a goods item
        // included): one preview, one log line.
        for (DataGrid *g : {w.upper, w.lower})
            if (g && !(g == w.upper && d.numberFromLower))
                connect(g, &DataGrid::rowDoubleClicked, this, &DocWindow::btnChakan3Click);
        // The grid whose rows stand for documents gets the document menu. With numberFromLower
        // that is the lower one, and the upper grid, whose rows are then not documents, has no
        // double-click preview either. The null test covers a view that asks for the lower grid
        // but defines none.
        DataGrid *documents = d.numberFromLower ? w.lower : w.upper;
        if (documents)
            documents->setContextMenuHook([this](QMenu *menu, int row) { fillQueryMenu(menu, row); });
        m_viewStack->addWidget(w.panel);
        m_views << w;
    }
    criteria->addStretch();
    // A click on a view clears the advanced criteria before its query.
    connect(m_viewGroup, &QButtonGroup::idClicked, this, [this](int view) {
        // idClicked is sent for a click and not when code checks a button, so a view selected by
        // the program leaves the criteria alone. The kind is read at the time of the click,
        // because it may have been switched since the tab was built.
        if (kind().advancedQuery)
            clearAdvancedCriteria();
        showView(view);
    });

    btn_Chakan3 = makeButton(tab, QStringLiteral("btn_Chakan3"), QStringLiteral("查看单据"));
    btn_UnChk = makeButton(tab, QStringLiteral("btn_UnChk"), QStringLiteral("取消审核"));
    btn_Zdth = makeButton(tab, QStringLiteral("btn_Zdth"), QStringLiteral("整单退货"));
    // The button exists for every kind, since formActivate enables or disables it by the right
    // without a null test. Whether the kind has whole returns at all decides if it is shown.
    btn_Zdth->setVisible(k.wholeReturn);
    btn_Prin3 = makeButton(tab, QStringLiteral("btn_Prin3"), QStringLiteral("打印"));
    btn_Export3 = makeButton(tab, QStringLiteral("btn_Export3"), QStringLiteral("导出"));
    btn_Cx = makeButton(tab, QStringLiteral("btn_Cx"), QStringLiteral("高级查询"));
    // advancedQuery doubles as the switch: the button appears when the kind has set it.
    btn_Cx->setVisible(bool(k.advancedQuery));
    btn_Exit3 = makeButton(tab, QStringLiteral("btn_Exit3"), QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btn_Chakan3, btn_Cx, btn_UnChk, btn_Zdth, btn_Prin3, btn_Export3})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btn_Exit3);

    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(criteria);
    layout->addLayout(buttons);
    layout->addWidget(m_viewStack, 1);

    connect(btnSearch3, &QPushButton::clicked, this, &DocWindow::btnSearch3Click);
    // The menu is placed under its button each time it is opened, so it follows the button when
    // the window is moved or the criteria row changes.
    connect(btnMenu, &QToolButton::clicked, this, [this] { PopupMenu_Date->popupBelow(btnMenu); });
    connect(PopupMenu_Date, &DatePresetMenu::presetChosen, this, &DocWindow::btnSearch3Click);
    connect(btn_Chakan3, &QPushButton::clicked, this, &DocWindow::btnChakan3Click);
    connect(btn_UnChk, &QPushButton::clicked, this, &DocWindow::btnUnChkClick);
    connect(btn_Zdth, &QPushButton::clicked, this, &DocWindow::btnZdthClick);
    connect(btn_Prin3, &QPushButton::clicked, this, &DocWindow::btnPrin3Click);
    connect(btn_Export3, &QPushButton::clicked, this, &DocWindow::btnExport3Click);
    connect(btn_Cx, &QPushButton::clicked, this, &DocWindow::btnCxClick);
    connect(btn_Exit3, &QPushButton::clicked, this, &DocWindow::reject);
}

// Builds two floating partner panels with the same columns. The first picks the partner of the
// document being entered; the second picks a partner to search by and serves both the pending and
// the query tab. formActivate hides both and loads them with the same list of partners that are
// not barred.
void DocWindow::buildPartnerPanels()
{
    const PartnerDef &p = kind().partner;
    // A kind without a partner table gets neither panel, so other methods must test the pointers.
    // formActivate tests cxGridGhsView alone and loads cxGrid4View too, which holds because both
    // are made here in one go.
    if (p.table.isEmpty())
        return;
    // The drop panel of the entry tab's partner edit.
    RzPanelGhs = floatingPanel(this, QStringLiteral("RzPanelGhs"));
    tkey = new KeywordEdit(RzPanelGhs);
    tkey->setObjectName(QStringLiteral("tkey"));
    cxGridGhsView = makeGrid(RzPanelGhs, QStringLiteral("cxGridGhsView"), partnerColumns(p));
    cxGridGhsView->setColumnAutoWidth(true);
    btnGhsAdd = makeButton(RzPanelGhs, QStringLiteral("btnGhsAdd"), p.addCaption);
    // Kinds that add no partners from the panel (the returns) show no button.
    btnGhsAdd->setVisible(!p.addCaption.isEmpty());
    btnGhsModi = makeButton(RzPanelGhs, QStringLiteral("btnGhsModi"), QStringLiteral("修改(F9)"));
    btnGhsOK = makeButton(RzPanelGhs, QStringLiteral("btnGhsOK"), QStringLiteral("确定(F5)"));
    btnGhsExit = makeButton(RzPanelGhs, QStringLiteral("btnGhsExit"), QStringLiteral("退出(Esc)"));
    auto *top = new QHBoxLayout;
    // The search caption reuses the column caption without its last two characters. A caption such
    // as "客户名称" becomes "客户", and the label reads "查找客户(F2)：". A new descriptor should therefore
    // end this caption in a two-character word like that one.
    top->addWidget(makeLabel(RzPanelGhs, QStringLiteral("查找%1(F2)：").arg(p.listColumnCaption.left(p.listColumnCaption.size() - 2))));
    top->addWidget(tkey, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnGhsAdd);
    bottom->addWidget(btnGhsModi);
    bottom->addStretch();
    bottom->addWidget(btnGhsOK);
    bottom->addWidget(btnGhsExit);
    auto *v = new QVBoxLayout(RzPanelGhs);
    v->addLayout(top);
    v->addWidget(cxGridGhsView, 1);
    v->addLayout(bottom);
    // The panels float over the window and are in no layout of it, so their size has to be given
    // by hand.
    RzPanelGhs->resize(660, 320);
    // textChanged also fires when code sets the text, unlike the textEdited used for tghs, so
    // clearing this edit from code resets the filter too.
    connect(tkey, &QLineEdit::textChanged, this, &DocWindow::filterPartnerPanel);
    connect(btnGhsOK, &QPushButton::clicked, this, &DocWindow::btnGhsOKClick);
    connect(btnGhsExit, &QPushButton::clicked, this, &DocWindow::closePartnerPanel);
    connect(btnGhsAdd, &QPushButton::clicked, this, &DocWindow::btnGhsAddClick);
    connect(btnGhsModi, &QPushButton::clicked, this, &DocWindow::btnGhsModiClick);
    // A double-click on a partner counts as choosing it and pressing the OK button; the filter
    // panel below does the same with its own grid.
    connect(cxGridGhsView, &DataGrid::rowDoubleClicked, this, &DocWindow::btnGhsOKClick);

    // The partner filter panel of tabs 2 and 3.
    RzPanel_Ghs2 = floatingPanel(this, QStringLiteral("RzPanel_Ghs2"));
    chkGhsAll = new QCheckBox(p.filterAllCaption, RzPanel_Ghs2);
    chkGhsAll->setObjectName(QStringLiteral("chkGhsAll"));
    chkGhsCurr = new QCheckBox(p.filterCurrentCaption, RzPanel_Ghs2);
    chkGhsCurr->setObjectName(QStringLiteral("chkGhsCurr"));
    cxGrid4View = makeGrid(RzPanel_Ghs2, m_def.filterGridName, partnerColumns(p));
    cxGrid4View->setColumnAutoWidth(true);
    btnGhs2OK = makeButton(RzPanel_Ghs2, QStringLiteral("btnGhs2OK"), QStringLiteral("确定(F5)"));
    btnGhs2Exit = makeButton(RzPanel_Ghs2, QStringLiteral("btnGhs2Exit"), QStringLiteral("退出(Esc)"));
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkGhsAll);
    checks->addWidget(chkGhsCurr);
    checks->addStretch();
    auto *b2 = dialogButtonRow({btnGhs2OK, btnGhs2Exit});
    auto *v2 = new QVBoxLayout(RzPanel_Ghs2);
    v2->addLayout(checks);
    v2->addWidget(cxGrid4View, 1);
    v2->addLayout(b2);
    RzPanel_Ghs2->resize(620, 300);
    // Shared by the two check boxes. It writes the text into the edit that the panel was opened
    // for, hides the panel and repeats the search of that edit's tab: tGhsName belongs to the
    // pending tab, and any other target leads to the query tab. The target may be null, hence the
    // test before setText.
    auto filterChoice = [this](const QString &text) {
        if (m_filterTarget)
            m_filterTarget->setText(text);
        RzPanel_Ghs2->hide();
        if (m_filterTarget == tGhsName)
            btnSearch2Click();
        else
            btnSearch3Click();
    };
    // The texts for all partners and for the current one are read from the kind at the time of the
    // click, so after a switch the search gets the wording of the kind now shown. clicked fires
    // for the operator and not for setChecked, so code can reset the boxes without starting a
    // search.
    connect(chkGhsAll, &QCheckBox::clicked, this, [this, filterChoice] { filterChoice(kind().partner.allText); });
    connect(chkGhsCurr, &QCheckBox::clicked, this, [this, filterChoice] { filterChoice(kind().partner.currentText); });
    connect(btnGhs2OK, &QPushButton::clicked, this, &DocWindow::btnGhs2OKClick);
    connect(cxGrid4View, &DataGrid::rowDoubleClicked, this, &DocWindow::btnGhs2OKClick);
    connect(btnGhs2Exit, &QPushButton::clicked, this, &DocWindow::closeFilterPanel);

    // The edits that filter a panel hand it the list keys (eventFilter).
    for (QLineEdit *e : {static_cast<QLineEdit *>(tghs), static_cast<QLineEdit *>(tkey),
                         static_cast<QLineEdit *>(tGhsName), static_cast<QLineEdit *>(tGhsname3)})
        if (e)
            e->installEventFilter(this);
}

} // namespace jxc::docframe
