#include "docframe/docwindow.h"

#include "core/context.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/partnerledger.h"
#include "core/prompt.h"
#include "docframe/docgrid.h"
#include "docframe/docpickers.h"
#include "docframe/docprint.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "docframe/newgoods.h"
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

namespace {

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(false);
    return b;
}

QFrame *floatingPanel(QWidget *parent, const QString &name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setAutoFillBackground(true);
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background: palette(window); border: 1px solid #7a8ca5; }").arg(name));
    f->hide();
    return f;
}

ColumnDefs partnerColumns(const PartnerDef &p)
{
    if (p.table.isEmpty())
        return {};
    return {column(p.code, QStringLiteral("编号"), 70, ColumnRole::Text, ColumnFooter::Count),
            column(p.name, p.listColumnCaption, 150),
            column(p.contact, QStringLiteral("联系人"), 70),
            column(p.tele, QStringLiteral("联系电话"), 100),
            column(p.address, QStringLiteral("联系地址"), 160),
            column(p.typeName, p.kind == PartnerKind::Customer ? QStringLiteral("客户类型") : QStringLiteral("供货商类型"),
                   80)};
}

QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

DocWindow::DocWindow(const DocWindowDef &def, QWidget *parent)
    : QDialog(parent), m_def(def), m_entry(m_def.kinds.at(0)), m_pending(m_def.kinds.at(0)),
      m_query(m_def.kinds.at(0))
{
    setObjectName(def.formName);
    setWindowTitle(def.caption);
    resize(1180, 720);
    setSizeGripEnabled(true);

    cxPage = new QTabWidget(this);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    cxTab1 = new QWidget;
    cxTab1->setObjectName(QStringLiteral("cxTab1"));
    cxTab2 = new QWidget;
    cxTab2->setObjectName(QStringLiteral("cxTab2"));
    cxTab3 = new QWidget;
    cxTab3->setObjectName(QStringLiteral("cxTab3"));
    cxPage->addTab(cxTab1, def.tabCaptions.value(0));
    cxPage->addTab(cxTab2, def.tabCaptions.value(1));
    cxPage->addTab(cxTab3, def.tabCaptions.value(2));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->addWidget(cxPage);

    buildEntryTab(cxTab1);
    buildPendingTab(cxTab2);
    buildQueryTab(cxTab3);
    buildPartnerPanels();
    connect(cxPage, &QTabWidget::currentChanged, this, &DocWindow::tabChanged);

    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &DocWindow::onF2);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &DocWindow::onF5);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, &DocWindow::onF9);
    // Further keys of the kind (F3, F6, F8...): its actions and bindings.
    QList<int> extraKeys;
    for (const EntryAction &a : kind().entryTab.actions)
        if (a.key)
            extraKeys << a.key;
    for (const KeyBinding &b : kind().entryTab.keys)
        if (b.key != Qt::Key_F2 && b.key != Qt::Key_F5 && b.key != Qt::Key_F9)
            extraKeys << b.key;
    QList<int> installed;
    for (int key : extraKeys) {
        if (installed.contains(key))
            continue;
        installed << key;
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this, key] {
            if (runKeyBinding(key))
                return;
            for (int i = 0; i < kind().entryTab.actions.size(); ++i) {
                const EntryAction &a = kind().entryTab.actions.at(i);
                if (a.key == key && m_actionButtons.value(i) && m_actionButtons.value(i)->isEnabled()) {
                    if (a.run)
                        a.run(*this);
                    return;
                }
            }
        });
    }
    if (!kind().handlerTag.isEmpty())
        registerHandlerCombo(kind().handlerTag, comUser);
}

DocWindow::~DocWindow() = default;

// --- building -------------------------------------------------------------------------------------

void DocWindow::buildEntryTab(QWidget *tab)
{
    const DocKind &k = kind();
    const PartnerDef &p = k.partner;
    auto *header = new QGridLayout;
    header->setHorizontalSpacing(6);
    header->setVerticalSpacing(6);
    int col = 0;
    if (m_def.kinds.size() > 1) {
        comKind = new CodeComboBox(tab);
        comKind->setObjectName(m_def.kindSwitchName);
        ComboItems items;
        for (int i = 0; i < m_def.kinds.size(); ++i)
            items << ComboItem{m_def.kinds.at(i).docName, QString::number(i)};
        setComboItems(comKind, items);
        comKind->setCurrentIndex(0);
        header->addWidget(makeLabel(tab, m_def.kindSwitchCaption), 0, col++, Qt::AlignRight);
        header->addWidget(comKind, 0, col++);
        connect(comKind, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i >= 0 && i != m_kindIndex)
                switchKind(i);
        });
    }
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
        connect(tghs, &QLineEdit::textEdited, this, [this](const QString &t) {
            openPartnerPanel(false);
            filterPartnerPanel(t);
        });
        connect(btnSeleGhs, &QToolButton::clicked, this, &DocWindow::btnSeleGhsClick);
    } else if (p.kind == PartnerKind::Department) {
        comDept = new CodeComboBox(tab);
        comDept->setObjectName(QStringLiteral("comDept"));
        header->addWidget(makeLabel(tab, p.caption), 0, col++, Qt::AlignRight);
        header->addWidget(comDept, 0, col++);
    }
    dateCg = new DateEdit(tab);
    dateCg->setObjectName(QStringLiteral("dateCg"));
    dateCg->setMinimumWidth(120);
    labelDate = makeLabel(tab, m_def.dateCaption.isEmpty() ? QStringLiteral("开单日期：") : m_def.dateCaption);
    header->addWidget(labelDate, 0, col++, Qt::AlignRight);
    header->addWidget(dateCg, 0, col++);
    comCk = new CodeComboBox(tab);
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk->setMinimumWidth(130);
    header->addWidget(makeLabel(tab, m_def.warehouseCaption.isEmpty() ? QStringLiteral("仓库：") : m_def.warehouseCaption),
                      0, col++, Qt::AlignRight);
    header->addWidget(comCk, 0, col++);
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
    jsn = makeLabel(tab, QString(), QStringLiteral("jsn"));
    jsn->setStyleSheet(QStringLiteral("color:#d00000; font-weight:bold; font-size:11pt"));
    jsn->setMinimumWidth(140);
    header->addWidget(jsn, 0, col++);
    header->setColumnStretch(col, 1);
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
    PopupMenu_Prin = new QMenu(btnPrin);
    PopupMenu_Prin->setObjectName(QStringLiteral("PopupMenu_Prin"));
    btnPrin_W = PopupMenu_Prin->addAction(QStringLiteral("打印单据(&W)"), this, &DocWindow::btnPrinWClick);
    btnPrin_W->setObjectName(QStringLiteral("btnPrin_W"));
    btnPrin_X = PopupMenu_Prin->addAction(QStringLiteral("预览单据(&X)"), this, &DocWindow::btnPrinXClick);
    btnPrin_X->setObjectName(QStringLiteral("btnPrin_X"));
    btnPrin->setMenu(PopupMenu_Prin);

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
        m_actionButtons << b;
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
    footer->addWidget(tnote, 0, 1, 1, 8);
    labYfje = makeLabel(tab, k.money == MoneyBlock::EditableTotal ? QStringLiteral("总金额：") : et.payableCaption);
    tyfje = new CurrencyEdit(tab);
    tyfje->setObjectName(QStringLiteral("tyfje"));
    tyfje->setReadOnly(k.money != MoneyBlock::EditableTotal);
    labSfje = makeLabel(tab, et.paidCaption);
    tsfje = new CurrencyEdit(tab);
    tsfje->setObjectName(QStringLiteral("tsfje"));
    comJsfs = new CodeComboBox(tab);
    comJsfs->setObjectName(QStringLiteral("comJsfs"));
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
    layout->addLayout(footer);

    connect(btnAddOld, &QPushButton::clicked, this, &DocWindow::btnAddOldClick);
    connect(btnAddNew, &QPushButton::clicked, this, &DocWindow::btnAddNewClick);
    connect(btnInOut, &QPushButton::clicked, this, &DocWindow::btnInOutClick);
    connect(btnModi, &QPushButton::clicked, this, &DocWindow::btnModiClick);
    connect(btnDel, &QPushButton::clicked, this, &DocWindow::btnDelClick);
    connect(btnOK, &QPushButton::clicked, this, &DocWindow::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &DocWindow::reject);
    connect(btnUser, &QToolButton::clicked, this, &DocWindow::btnUserClick);
}

void DocWindow::buildPendingTab(QWidget *tab)
{
    const DocKind &k = kind();
    auto *search = new QHBoxLayout;
    tchkKey = new KeywordEdit(tab);
    tchkKey->setObjectName(QStringLiteral("tchkKey"));
    tchkKey->setMinimumWidth(160);
    search->addWidget(makeLabel(tab, QStringLiteral("查询关键字：")));
    search->addWidget(tchkKey);
    if (!k.partner.table.isEmpty()) {
        tGhsName = new KeywordEdit(tab);
        tGhsName->setObjectName(QStringLiteral("tGhsName"));
        tGhsName->setMinimumWidth(160);
        btnSearchGhs = toolButton(tab, QStringLiteral("btnSearchGhs"), QStringLiteral("…"));
        search->addSpacing(12);
        search->addWidget(makeLabel(tab, k.partner.listColumnCaption + QStringLiteral("：")));
        auto *box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(tGhsName);
        box->addWidget(btnSearchGhs);
        search->addLayout(box);
        connect(btnSearchGhs, &QToolButton::clicked, this, &DocWindow::btnSearchGhsClick);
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
    btn_Check = makeButton(tab, QStringLiteral("btn_Check"), QStringLiteral("审核全部"));
    btn_Date = makeButton(tab, QStringLiteral("btn_Date"), QStringLiteral("修改"));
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
    ghsname = makeLabel(tab, QString(), QStringLiteral("ghsname"));
    ghsname->setMinimumWidth(320);
    ghsname->setStyleSheet(QStringLiteral("color:#0050a0; font-weight:bold"));
    btnAdd = makeButton(tab, QStringLiteral("btnAdd"), QStringLiteral("新增商品"));
    btnTab2Modi = makeButton(tab, QStringLiteral("btnTab2Modi"), QStringLiteral("修改商品"));
    btnDele = makeButton(tab, QStringLiteral("btnDele"), QStringLiteral("删除商品"));
    auto *lineButtons = new QHBoxLayout;
    lineButtons->addWidget(ghsname);
    lineButtons->addStretch();
    lineButtons->addWidget(btnAdd);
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
    auto *note = new QLabel(QStringLiteral("说明：“待审核”的") + documents.join(QStringLiteral("、"))
                                + QStringLiteral("只有变成“已审核”状态后，才能使库存量、账务等信息发生变化。"
                                                 "“已审核”状态的单据不允许再修改，“待审核”的允许修改。"),
                            tab);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#505050"));

    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(search);
    layout->addLayout(buttons);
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
    connect(cxGrid2View, &DataGrid::rowDoubleClicked, this, &DocWindow::btnChaKanClick);
    connect(cxGrid3View, &DataGrid::rowDoubleClicked, this, &DocWindow::btnTab2ModiClick);
}

void DocWindow::buildQueryTab(QWidget *tab)
{
    const DocKind &k = kind();
    auto *criteria = new QHBoxLayout;
    tdate1 = new DateEdit(tab);
    tdate1->setObjectName(QStringLiteral("tdate1"));
    tdate2 = new DateEdit(tab);
    tdate2->setObjectName(QStringLiteral("tdate2"));
    btnMenu = toolButton(tab, QStringLiteral("btnMenu"), QStringLiteral("▼"));
    PopupMenu_Date = new DatePresetMenu(this);
    PopupMenu_Date->setObjectName(QStringLiteral("PopupMenu_Date"));
    PopupMenu_Date->setPickers(tdate1, tdate2);
    criteria->addWidget(makeLabel(tab, QStringLiteral("查询时间：")));
    criteria->addWidget(tdate1);
    criteria->addWidget(makeLabel(tab, QStringLiteral("至")));
    criteria->addWidget(tdate2);
    criteria->addWidget(btnMenu);
    if (!k.partner.table.isEmpty()) {
        tGhsname3 = new KeywordEdit(tab);
        tGhsname3->setObjectName(QStringLiteral("tGhsname3"));
        tGhsname3->setMinimumWidth(150);
        btnGhsSele = toolButton(tab, QStringLiteral("btnGhsSele"), QStringLiteral("…"));
        criteria->addSpacing(12);
        criteria->addWidget(makeLabel(tab, k.partner.listColumnCaption + QStringLiteral("：")));
        auto *box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(tGhsname3);
        box->addWidget(btnGhsSele);
        criteria->addLayout(box);
        connect(btnGhsSele, &QToolButton::clicked, this, [this] {
            openFilterPanel(tGhsname3);
            cxGrid4View->clearFilter();
        });
        connect(tGhsname3, &QLineEdit::textEdited, this, [this](const QString &t) {
            openFilterPanel(tGhsname3);
            filterFilterPanel(t);
        });
    }
    if (k.partner.table.isEmpty() && !k.views.isEmpty() && !k.views.first().keyCaption.isEmpty()) {
        lDisp = makeLabel(tab, k.views.first().keyCaption, QStringLiteral("lDisp"));
        tkey3 = new KeywordEdit(tab);
        tkey3->setObjectName(QStringLiteral("tkey3"));
        tkey3->setMinimumWidth(150);
        criteria->addSpacing(12);
        criteria->addWidget(lDisp);
        criteria->addWidget(tkey3);
        connect(tkey3, &QLineEdit::returnPressed, this, &DocWindow::btnSearch3Click);
    }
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
    if (m_def.kinds.size() > 1) {
        // The kind queried: switching it switches the window's kind.
        comKind3 = new CodeComboBox(tab);
        comKind3->setObjectName(m_def.queryKindSwitchName);
        ComboItems items;
        for (int i = 0; i < m_def.kinds.size(); ++i)
            items << ComboItem{m_def.kinds.at(i).docName, QString::number(i)};
        setComboItems(comKind3, items);
        comKind3->setCurrentIndex(0);
        criteria->addSpacing(12);
        criteria->addWidget(makeLabel(tab, m_def.kindSwitchCaption));
        criteria->addWidget(comKind3);
        connect(comKind3, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i >= 0 && i != m_kindIndex) {
                switchKind(i);
                btnSearch3Click();
            }
        });
    }
    btnSearch3 = makeButton(tab, QStringLiteral("btnSearch3"), QStringLiteral("查询(F2)"));
    criteria->addWidget(btnSearch3);
    if (k.advancedQuery) {
        btnAdvanced = makeButton(tab, QStringLiteral("btnAdvanced"), QStringLiteral("高级查询"));
        criteria->addWidget(btnAdvanced);
        connect(btnAdvanced, &QPushButton::clicked, this, &DocWindow::btnAdvancedClick);
    }
    criteria->addSpacing(12);
    m_viewGroup = new QButtonGroup(this);
    m_viewStack = new QStackedWidget(tab);
    for (int i = 0; i < k.views.size(); ++i) {
        const QueryViewDef &d = k.views.at(i);
        ViewWidgets w;
        w.radio = new QRadioButton(d.caption, tab);
        w.radio->setObjectName(d.radioName);
        m_viewGroup->addButton(w.radio, i);
        criteria->addWidget(w.radio);
        w.panel = new QWidget;
        w.panel->setObjectName(d.panelName);
        auto *pv = new QVBoxLayout(w.panel);
        pv->setContentsMargins(0, 0, 0, 0);
        w.upper = makeGrid(w.panel, d.upperName, d.upperColumns);
        w.upper->setColumnAutoWidth(true);
        pv->addWidget(w.upper, 3);
        connect(w.upper, &DataGrid::currentRowChanged, this, &DocWindow::setDjDetailList);
        if (!d.lowerName.isEmpty()) {
            w.label = makeLabel(w.panel, QString(), d.lowerLabelName);
            w.label->setStyleSheet(QStringLiteral("color:#0050a0; font-weight:bold"));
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
        DataGrid *documents = d.numberFromLower ? w.lower : w.upper;
        if (documents)
            documents->setContextMenuHook([this](QMenu *menu, int row) { fillQueryMenu(menu, row); });
        m_viewStack->addWidget(w.panel);
        m_views << w;
    }
    criteria->addStretch();
    connect(m_viewGroup, &QButtonGroup::idClicked, this, &DocWindow::showView);

    btn_Chakan3 = makeButton(tab, QStringLiteral("btn_Chakan3"), QStringLiteral("查看单据"));
    btn_UnChk = makeButton(tab, QStringLiteral("btn_UnChk"), QStringLiteral("取消审核"));
    btn_Zdth = makeButton(tab, QStringLiteral("btn_Zdth"), QStringLiteral("整单退货"));
    btn_Zdth->setVisible(k.wholeReturn);
    btn_Prin3 = makeButton(tab, QStringLiteral("btn_Prin3"), QStringLiteral("打印"));
    btn_Export3 = makeButton(tab, QStringLiteral("btn_Export3"), QStringLiteral("导出"));
    btn_Exit3 = makeButton(tab, QStringLiteral("btn_Exit3"), QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btn_Chakan3, btn_UnChk, btn_Zdth, btn_Prin3, btn_Export3})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btn_Exit3);

    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(criteria);
    layout->addLayout(buttons);
    layout->addWidget(m_viewStack, 1);

    connect(btnSearch3, &QPushButton::clicked, this, &DocWindow::btnSearch3Click);
    connect(btnMenu, &QToolButton::clicked, this, [this] { PopupMenu_Date->popupBelow(btnMenu); });
    connect(PopupMenu_Date, &DatePresetMenu::presetChosen, this, &DocWindow::btnSearch3Click);
    connect(btn_Chakan3, &QPushButton::clicked, this, &DocWindow::btnChakan3Click);
    connect(btn_UnChk, &QPushButton::clicked, this, &DocWindow::btnUnChkClick);
    connect(btn_Zdth, &QPushButton::clicked, this, &DocWindow::btnZdthClick);
    connect(btn_Prin3, &QPushButton::clicked, this, &DocWindow::btnPrin3Click);
    connect(btn_Export3, &QPushButton::clicked, this, &DocWindow::btnExport3Click);
    connect(btn_Exit3, &QPushButton::clicked, this, &DocWindow::reject);
}

void DocWindow::buildPartnerPanels()
{
    const PartnerDef &p = kind().partner;
    if (p.table.isEmpty())
        return;
    // The drop panel of the entry tab's partner edit.
    RzPanelGhs = floatingPanel(this, QStringLiteral("RzPanelGhs"));
    tkey = new KeywordEdit(RzPanelGhs);
    tkey->setObjectName(QStringLiteral("tkey"));
    cxGridGhsView = makeGrid(RzPanelGhs, QStringLiteral("cxGridGhsView"), partnerColumns(p));
    cxGridGhsView->setColumnAutoWidth(true);
    btnGhsAdd = makeButton(RzPanelGhs, QStringLiteral("btnGhsAdd"), p.addCaption);
    btnGhsModi = makeButton(RzPanelGhs, QStringLiteral("btnGhsModi"), QStringLiteral("修改(F9)"));
    btnGhsOK = makeButton(RzPanelGhs, QStringLiteral("btnGhsOK"), QStringLiteral("确定(F5)"));
    btnGhsExit = makeButton(RzPanelGhs, QStringLiteral("btnGhsExit"), QStringLiteral("退出(Esc)"));
    auto *top = new QHBoxLayout;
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
    RzPanelGhs->resize(660, 320);
    connect(tkey, &QLineEdit::textChanged, this, &DocWindow::filterPartnerPanel);
    connect(btnGhsOK, &QPushButton::clicked, this, &DocWindow::btnGhsOKClick);
    connect(btnGhsExit, &QPushButton::clicked, RzPanelGhs, &QWidget::hide);
    connect(btnGhsAdd, &QPushButton::clicked, this, &DocWindow::btnGhsAddClick);
    connect(btnGhsModi, &QPushButton::clicked, this, &DocWindow::btnGhsModiClick);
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
    auto *b2 = new QHBoxLayout;
    b2->addStretch();
    b2->addWidget(btnGhs2OK);
    b2->addWidget(btnGhs2Exit);
    auto *v2 = new QVBoxLayout(RzPanel_Ghs2);
    v2->addLayout(checks);
    v2->addWidget(cxGrid4View, 1);
    v2->addLayout(b2);
    RzPanel_Ghs2->resize(620, 300);
    auto filterChoice = [this](const QString &text) {
        if (m_filterTarget)
            m_filterTarget->setText(text);
        RzPanel_Ghs2->hide();
        if (m_filterTarget == tGhsName)
            btnSearch2Click();
        else
            btnSearch3Click();
    };
    connect(chkGhsAll, &QCheckBox::clicked, this, [this, filterChoice] { filterChoice(kind().partner.allText); });
    connect(chkGhsCurr, &QCheckBox::clicked, this, [this, filterChoice] { filterChoice(kind().partner.currentText); });
    connect(btnGhs2OK, &QPushButton::clicked, this, &DocWindow::btnGhs2OKClick);
    connect(btnGhs2Exit, &QPushButton::clicked, RzPanel_Ghs2, &QWidget::hide);
    connect(cxGrid4View, &DataGrid::rowDoubleClicked, this, &DocWindow::btnGhs2OKClick);
}

// --- activation ---------------------------------------------------------------------------------

void DocWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

void DocWindow::applyRules()
{
    const DocKind &k = kind();
    const bool cost = pricesVisible(k.priceRight);
    applyColumnRules(cxGridView, k.entryColumns, cost);
    applyColumnRules(cxGrid2View, k.pendingColumns, cost);
    applyColumnRules(cxGrid3View, k.pendingLineColumns, cost);
    for (int i = 0; i < m_views.size(); ++i) {
        applyColumnRules(m_views[i].upper, k.views.at(i).upperColumns, cost);
        if (m_views[i].lower)
            applyColumnRules(m_views[i].lower, k.views.at(i).lowerColumns, cost);
    }
    setJeEditFormat(tsfje);
    setJeEditFormat(tyfje);
    if (k.money != MoneyBlock::None) {
        labYfje->setVisible(cost);
        tyfje->setVisible(cost);
    }
    if (k.money == MoneyBlock::Trade) {
        labSfje->setVisible(cost);
        tsfje->setVisible(cost);
    }
    btn_Prin3->setEnabled(cost);
    if (!k.dateCaption.isEmpty())
        labelDate->setText(k.dateCaption);
    // The pending list prints its amounts: the same right as the query's print.
    btn_Prin->setEnabled(cost);
}

void DocWindow::formActivate()
{
    btnOK->setEnabled(true);
    if (skipNextActivation == QLatin1String("1")) {
        skipNextActivation = QStringLiteral("0");
        return;
    }
    if (m_def.kindResetsAtActivation && !m_switching && m_kindIndex != 0) {
        // A new document starts on the first kind; switchKind activates.
        switchKind(0);
        cxPage->setCurrentIndex(0);
        return;
    }
    m_activating = true;
    LoginContext &c = ctx();
    const DocKind &k = kind();
    const QDate today = QDate::currentDate();
    const QDate monthStart(today.year(), today.month(), 1);
    tdate1->setDate(m_def.queryFromPreviousMonth ? monthStart.addMonths(-1) : monthStart);
    tdate2->setDate(today);
    c.gSeleValue.clear();
    futureDate.reset();
    tyfje->setValue(0);
    tsfje->setValue(0);
    c.gAddMode = k.key;
    cxPage->setCurrentIndex(0);

    m_canAudit = k.auditRight.granted();
    m_canCancel = k.cancelRight.granted();
    m_canDelete = k.deletePendingRight.granted();
    btn_Check->setEnabled(m_canAudit);
    btn_UnChk->setEnabled(m_canCancel);
    btn_Dele->setEnabled(m_canDelete);
    btn_Zdth->setEnabled(k.wholeReturnRight.granted());
    for (int i = 0; i < m_actionButtons.size(); ++i)
        m_actionButtons[i]->setEnabled(k.entryTab.actions.at(i).right.granted());
    m_partnerLocked = false;
    m_keepTotals = false;
    if (tghs)
        tghs->setEnabled(true);
    if (btnSeleGhs)
        btnSeleGhs->show();

    if (RzPanelGhs)
        RzPanelGhs->hide();
    if (RzPanel_Ghs2)
        RzPanel_Ghs2->hide();
    btnModi->hide();
    btnDel->hide();
    btnPrin->hide();
    if (tghs) {
        tghs->setText(k.partner.defaultName ? k.partner.defaultName() : QString());
        m_partnerSn = k.partner.defaultCode ? k.partner.defaultCode() : QString();
    }
    tnote->clear();
    if (k.barcode) {
        RzPanel_Tm->show();
        tSptm->setFocus();
    }

    // The date: today, unless the previous document's date is kept within
    // one opening of the window.
    if (c.param(QStringLiteral("cs_djrq")) != QLatin1String("1") || c.gDocFirstShow == QLatin1String("0"))
        dateCg->setDate(today);
    c.gDocFirstShow.clear();

    m_entry.activate(documentDate());
    jsn->setText(m_entry.number());
    if (k.discardAtActivation)
        m_entry.discard();
    EntryState state;
    if (k.activation) {
        state.number = m_entry.number();
        state.date = documentDate();
        k.activation(state);
        if (state.number != m_entry.number())
            m_entry.setNumber(state.number);
    }
    openGridViewData(m_entry.number());
    showLineButtons();
    updateBottomJe();

    if (k.money == MoneyBlock::Trade) {
        setComboItems(comJsfs, fillJsfsCombo(k.moneyColumns.settlementKind));
        comJsfs->setCurrentIndex(c.paramInt(QStringLiteral("cs_activatets"), 0));
    }

    const QString handler = comUser->currentText();
    setComboItems(comUser, fillCodeComboWhere(QStringLiteral("jxc_user"), QStringLiteral("u_name"),
                                              QStringLiteral("u_sn"), QStringLiteral("id"), k.handlerFilter));
    comUser->setCurrentIndex(handler.isEmpty() ? (comUser->count() ? 0 : -1) : comUser->findText(handler));

    if (!warehouseBound())
        setComboItems(comCk, fillCodeCombo(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                                           QStringLiteral("id")));
    else
        setComboItems(comCk, fillCodeComboWhere(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"),
                                                QStringLiteral("ck_sn"), QStringLiteral("id"),
                                                QStringLiteral("where ck_asn like ?"), QString(),
                                                {QStringLiteral("%") + c.gAdminSn + QStringLiteral("%")}));
    const int defaultCk = comCk->findText(getDefaultCkName());
    comCk->setCurrentIndex(defaultCk >= 0 ? defaultCk : (comCk->count() ? 0 : -1));
    comCk->setEnabled(true);
    if (comCkIn) {
        // The incoming warehouse: every warehouse (a transfer may go to one
        // the operator does not keep); the first that is not the outgoing one.
        setComboItems(comCkIn, fillCodeCombo(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"),
                                             QStringLiteral("ck_sn"), QStringLiteral("id")));
        int in = -1;
        for (int i = 0; i < comCkIn->count() && in < 0; ++i)
            if (comCkIn->itemText(i) != comCk->currentText())
                in = i;
        comCkIn->setCurrentIndex(in >= 0 ? in : (comCkIn->count() ? 0 : -1));
        comCkIn->setEnabled(true);
    }
    if (comCk3) {
        const ComboItems all = fillCodeCombo(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"),
                                                   QStringLiteral("ck_sn"), QStringLiteral("id"), QStringLiteral("所有仓库"));
        setComboItems(comCk3, all);
        setComboItems(comCkIn3, all);
        comCk3->setCurrentIndex(0);
        comCkIn3->setCurrentIndex(0);
    }
    if (comDept) {
        setComboItems(comDept, fillCodeComboWhere(QStringLiteral("jxc_dept"), QStringLiteral("de_name"),
                                                  QStringLiteral("de_sn"), QStringLiteral("id"),
                                                  QStringLiteral("where 1=1")));
        comDept->setCurrentIndex(comDept->count() ? 0 : -1);
    }

    const PartnerDef &p = k.partner;
    if (cxGridGhsView) {
        const SqlText partners{QStringLiteral("select * from %1 where %2=0 order by id").arg(p.table, p.forbid), {}};
        setGridSql(cxGridGhsView, partners);
        setGridSql(cxGrid4View, partners);
    }
    applyRules();
    if (k.lockWarehouseWhileLines)
        comCk->setEnabled(lineCount() == 0);
    if (state.changed)
        applyEntryState(state);
    m_activating = false;
}

void DocWindow::applyEntryState(const EntryState &state)
{
    if (tghs) {
        tghs->setText(state.partnerText);
        m_partnerSn = state.partnerCode;
    }
    const int ck = comCk->findText(state.warehouseText);
    if (ck >= 0)
        comCk->setCurrentIndex(ck);
    if (!state.handlerText.isEmpty())
        comUser->setCurrentIndex(comUser->findText(state.handlerText));
    tnote->setText(state.note);
    tyfje->setValue(state.payable);
    tsfje->setValue(state.paid);
    m_keepTotals = state.keepTotals;
    m_partnerLocked = state.lockPartner;
    if (state.lockPartner && tghs) {
        tghs->setEnabled(false);
        if (btnSeleGhs)
            btnSeleGhs->hide();
    }
    if (state.lockWarehouse)
        comCk->setEnabled(false);
}

// --- the entry tab -----------------------------------------------------------------------------------

QString DocWindow::warehouseCode() const { return comCk->currentCode(); }
QString DocWindow::warehouseInCode() const { return comCkIn ? comCkIn->currentCode() : QString(); }
QDate DocWindow::documentDate() const { return dateCg->date(); }
int DocWindow::lineCount() const { return cxGridView->rowCount(); }

void DocWindow::openGridViewData(const QString &number)
{
    m_entry.setNumber(number);
    jsn->setText(number);
    setGridSql(cxGridView, m_entry.linesSql());
    if (cxGridView->rowCount() > 0)
        cxGridView->setCurrentRow(cxGridView->rowCount() - 1);
}

void DocWindow::updateBottomJe()
{
    const DocKind &k = kind();
    if (k.money == MoneyBlock::None)
        return;
    const double payable = k.entryTotal ? k.entryTotal(m_entry) : m_entry.lineTotal(k.excludePseudoGoods);
    tyfje->setValue(payable);
    if (k.money == MoneyBlock::Trade && !k.moneyColumns.paidFollowsParam.isEmpty()
        && ctx().param(k.moneyColumns.paidFollowsParam) == QLatin1String("0"))
        tsfje->setValue(payable);
}

void DocWindow::showLineButtons()
{
    const bool lines = lineCount() > 0;
    btnModi->setVisible(lines);
    btnDel->setVisible(lines);
    btnPrin->setVisible(lines && !ctx().isOn(QStringLiteral("cs_bcqdy")));
    if (kind().lockWarehouseWhileLines)
        comCk->setEnabled(!lines);
    // The kind cannot change under a document's lines.
    if (comKind)
        comKind->setEnabled(!lines);
    if (comCkIn && kind().entryTab.lockWarehouseInWhileLines)
        comCkIn->setEnabled(!lines);
    if (kind().entryTab.lockPartnerWhileLines && tghs) {
        tghs->setEnabled(!lines && !m_partnerLocked);
        if (btnSeleGhs)
            btnSeleGhs->setVisible(!lines && !m_partnerLocked);
    }
}

void DocWindow::refreshAfterEntryChange()
{
    m_keepTotals = false;
    openGridViewData(m_entry.number());
    showLineButtons();
    updateBottomJe();
}

void DocWindow::btnOKClick()
{
    const LoginContext &c = ctx();
    const DocKind &k = kind();
    DocEntry::SaveRequest r;
    r.header.date = dayText(documentDate());
    r.header.warehouse = comCk->currentCode();
    r.header.warehouseIn = warehouseInCode();
    r.warehouseInText = comCkIn ? comCkIn->currentText() : QString();
    r.header.handler = comUser->currentCode();
    r.header.partner = comDept ? comDept->currentCode() : m_partnerSn;
    r.header.note = tnote->text();
    r.header.payable = tyfje->value();
    r.header.total = tyfje->value();
    r.header.settlement = comJsfs->currentIndex() < 0 ? 0 : comJsfs->currentIndex();
    r.partnerText = tghs ? tghs->text() : (comDept ? comDept->currentText() : QString());
    r.handlerText = comUser->currentText();
    r.warehouseText = comCk->currentText();
    if (k.money == MoneyBlock::Trade && c.zjews() && m_entry.lineCount() > 0)
        tsfje->setValue(roundToDecimals(tsfje->value(), c.jews()));
    r.header.paid = tsfje->value();

    btnOK->setEnabled(false);
    m_lastSaveOk = false;
    const DocEntry::SaveResult result = m_entry.save(r);
    if (result.status != DocEntry::SaveStatus::Saved) {
        btnOK->setEnabled(true);
        return;
    }
    m_lastSaveOk = true;
    jsn->setText(result.number);
    if (c.isOn(QStringLiteral("cs_djzddy"))) {
        const report::Report report = setPrinPara(result.number, QStringLiteral("2"));
        runDocumentReport(report, report::PrintMode::PrintAtOnce, this);
    }
    formActivate();
}

void DocWindow::btnAddOldClick()
{
    if (kind().entryTab.addRequiresPartner && tghs && tghs->text().trimmed().isEmpty()) {
        prompt().information(kind().partner.missingText, kTitleSystem, PromptIcon::Information);
        return;
    }
    show_Add_Form(false);
}

void DocWindow::show_Add_Form(bool pending)
{
    const DocKind &k = pending ? pendingKind() : kind();
    GoodsBrowser *b = pending ? browserFor(pendingKindIndex()) : browser();
    PickTarget t;
    if (pending) {
        const QVariantMap row = currentRowMap(cxGrid2View);
        t.pending = true;
        t.headerId = row.value(QStringLiteral("id")).toLongLong();
        t.number = row.value(QStringLiteral("gl_djh")).toString();
        t.partner = row.value(k.partner.code).toString();
        t.warehouse = row.value(k.tables.warehouse).toString();
        if (!k.tables.warehouseIn.isEmpty())
            t.warehouseIn = row.value(k.tables.warehouseIn).toString();
        ctx().gAddMode = k.mode(QStringLiteral("wsh"));
    } else {
        t.entry = &m_entry;
        t.documentDate = documentDate();
        t.partner = m_partnerSn;
        t.warehouse = warehouseCode();
        t.warehouseIn = warehouseInCode();
        ctx().gAddMode = k.key;
    }
    b->setTarget(t);
    masterdata::runDialog(b);
    ctx().gAddMode = k.key;
    if (!pending)
        refreshAfterEntryChange();
}

int DocWindow::addExtraTab(QWidget *page, const QString &caption) { return cxPage->addTab(page, caption); }

void DocWindow::searchExtraTab(int) {}

QString DocWindow::runNewGoodsEditor() { return openNewGoodsEditor(this, kind().key); }

void DocWindow::btnAddNewClick()
{
    const QString code = runNewGoodsEditor();
    if (!code.isEmpty())
        runLineDialog(kind().mode(QStringLiteral("new")), code, 0, false);
    ctx().gSeleValue.clear();
    refreshAfterEntryChange();
}

void DocWindow::btnInOutClick()
{
    if (kind().runImport) {
        kind().runImport(*this);
        refreshAfterEntryChange();
    } else {
        showNotOpen();
    }
}

void DocWindow::runLineDialog(const QString &mode, const QString &goods, qint64 rowId, bool pending)
{
    LineDialog *d = pending ? lineDialogFor(pendingKindIndex()) : lineDialog();
    LineTarget t;
    t.rowId = rowId;
    if (pending) {
        const QVariantMap row = currentRowMap(cxGrid2View);
        t.headerId = row.value(QStringLiteral("id")).toLongLong();
        t.partner = row.value(kind().partner.code).toString();
        t.warehouse = row.value(kind().tables.warehouse).toString();
        if (!kind().tables.warehouseIn.isEmpty())
            t.warehouseIn = row.value(kind().tables.warehouseIn).toString();
    } else {
        t.entry = &m_entry;
        t.documentDate = documentDate();
        t.partner = m_partnerSn;
        t.warehouse = warehouseCode();
        t.warehouseIn = warehouseInCode();
    }
    d->setTarget(t);
    LoginContext &c = ctx();
    c.gSeleMode = mode;
    c.gSeleKey = goods;
    masterdata::runDialog(d);
    c.gSeleMode.clear();
    c.gSeleKey.clear();
}

void DocWindow::btnModiClick()
{
    const int row = cxGridView->currentRow();
    if (lineCount() == 0 || row < 0)
        return;
    runLineDialog(kind().mode(QString()), cxGridView->text(row, QStringLiteral("g_sn")),
                  cxGridView->value(row, QStringLiteral("id")).toLongLong(), false);
    refreshAfterEntryChange();
}

void DocWindow::btnDelClick()
{
    const int row = cxGridView->currentRow();
    if (lineCount() == 0 || row < 0)
        return;
    if (kind().lineDeleteRefusal) {
        const QString refusal = kind().lineDeleteRefusal(rowMap(cxGridView, row));
        if (!refusal.isEmpty()) {
            prompt().information(refusal, kTitleSystem, PromptIcon::Information);
            return;
        }
    }
    if (!prompt().question(kind().lineDeleteQuestion, kTitleQuestion, PromptIcon::Information))
        return;
    m_entry.deleteLine(cxGridView->value(row, QStringLiteral("id")).toLongLong());
    refreshAfterEntryChange();
    if (kind().entryTab.deleteSetsPaidToTotal)
        tsfje->setValue(tyfje->value());
}

report::Report DocWindow::setPrinPara(const QString &number, const QString &flag)
{
    const DocKind &k = kind();
    LoginContext &c = ctx();
    if (!k.printStyleParam.isEmpty() && c.isOn(k.printStyleParam)) {
        c.gPrintKind = k.printKind;
        masterdata::runDialog(TF_PrinSele::instance());
        c.gPrintKind.clear();
    } else if (!k.printKind.isEmpty()) {
        // Never the template with prices the operator may not see.
        printStyleFor(k.printKind);
    }
    if (flag == QLatin1String("1")) {
        EntryPrint e;
        e.number = number;
        e.date = dayText(documentDate());
        e.partnerCode = m_partnerSn;
        e.partnerText = tghs ? tghs->text() : QString();
        e.warehouseText = comCk->currentText();
        e.handlerText = comUser->currentText();
        e.note = tnote->text();
        e.payable = tyfje->value();
        e.paid = tsfje->value();
        return documentReport(k, number, &e);
    }
    return documentReport(k, number);
}

void DocWindow::btnPrinWClick()
{
    if (lineCount() == 0)
        return;
    // A print brings no activation here; the flag is set for the print only.
    skipNextActivation = QStringLiteral("1");
    const report::Report r = setPrinPara(m_entry.number(), QStringLiteral("1"));
    runDocumentReport(r, report::PrintMode::PrintWithDialog, this);
    skipNextActivation = QStringLiteral("0");
    showLineButtons();
}

void DocWindow::btnPrinXClick()
{
    if (lineCount() == 0)
        return;
    runDocumentReport(setPrinPara(m_entry.number(), QStringLiteral("1")), report::PrintMode::Preview, this);
}

void DocWindow::tSptmReturn()
{
    LineContext context;
    context.partner = m_partnerSn;
    context.warehouse = warehouseCode();
    context.warehouseIn = warehouseInCode();
    m_entry.setLineContext(context);
    const DocEntry::ScanResult r = m_entry.scanBarcode(tSptm->text(), documentDate());
    if (r == DocEntry::ScanResult::Incremented || r == DocEntry::ScanResult::Added) {
        tSptm->clear();
        refreshAfterEntryChange();
    }
}

void DocWindow::fillEntryMenu(QMenu *menu, int)
{
    const bool lines = lineCount() > 0;
    menu->addAction(QStringLiteral("新增商品(&U)"), this, &DocWindow::btnAddOldClick);
    menu->addAction(QStringLiteral("修改商品(&V)"), this, &DocWindow::btnModiClick)->setEnabled(lines);
    menu->addAction(QStringLiteral("删除商品(&W)"), this, &DocWindow::btnDelClick)->setEnabled(lines);
    menu->addSeparator();
    const bool shown = RzPanel_Tm->isVisible();
    menu->addAction(shown ? QStringLiteral("隐藏条码输入面板(&Z)") : QStringLiteral("显示条码输入面板(&Z)"), this,
                    [this, shown] { RzPanel_Tm->setVisible(!shown); });
}

void DocWindow::dateChanged()
{
    if (m_activating)
        return;
    const QDate chosen = dateCg->date();
    if (!futureDate.needsQuestion(chosen))
        return;
    if (prompt().question(FutureDateGuard::question(chosen), kTitleQuestion, PromptIcon::Information)) {
        futureDate.answer(true);
    } else {
        futureDate.answer(false);
        const QSignalBlocker block(dateCg);
        dateCg->setDate(QDate::currentDate());
    }
}

void DocWindow::dateClosed()
{
    if (futureDate.settle()) {
        const QSignalBlocker block(dateCg);
        dateCg->setDate(QDate::currentDate());
    }
}

void DocWindow::dateLeft()
{
    dateClosed();
    if (m_entry.renumberForDate(documentDate()))
        refreshAfterEntryChange();
}

// --- the partner panels ----------------------------------------------------------------------------

void DocWindow::placePanels()
{
    if (RzPanelGhs && tghs) {
        const QPoint at = tghs->mapTo(this, QPoint(0, tghs->height() + 2));
        RzPanelGhs->move(at);
        RzPanelGhs->raise();
    }
    if (RzPanel_Ghs2 && m_filterTarget) {
        const QPoint at = m_filterTarget->mapTo(this, QPoint(0, m_filterTarget->height() + 2));
        RzPanel_Ghs2->move(at);
        RzPanel_Ghs2->raise();
    }
}

void DocWindow::openPartnerPanel(bool clearFilter)
{
    if (!RzPanelGhs)
        return;
    if (clearFilter) {
        tkey->clear();
        cxGridGhsView->clearFilter();
    }
    placePanels();
    RzPanelGhs->show();
    RzPanelGhs->raise();
}

void DocWindow::filterPartnerPanel(const QString &text)
{
    if (!cxGridGhsView)
        return;
    const PartnerDef &p = kind().partner;
    const QString t = text.trimmed();
    if (t.isEmpty())
        cxGridGhsView->clearFilter();
    else
        cxGridGhsView->setFilter(GridFilter::containsAny({p.name, p.jm, p.code, p.tele, p.address}, t));
}

void DocWindow::btnSeleGhsClick() { openPartnerPanel(true); }

void DocWindow::btnGhsOKClick()
{
    const int row = cxGridGhsView->currentRow();
    if (row < 0)
        return;
    const PartnerDef &p = kind().partner;
    tghs->setText(cxGridGhsView->text(row, p.name));
    m_partnerSn = cxGridGhsView->text(row, p.code);
    RzPanelGhs->hide();
}

void DocWindow::btnGhsAddClick()
{
    const PartnerDef &p = kind().partner;
    if (p.addPartner)
        p.addPartner(this);
    cxGridGhsView->reload();
    cxGrid4View->reload();
}

void DocWindow::btnGhsModiClick()
{
    const int row = cxGridGhsView->currentRow();
    if (cxGridGhsView->isEmpty() || row < 0)
        return;
    const PartnerDef &p = kind().partner;
    if (p.modifyPartner)
        p.modifyPartner(this, cxGridGhsView->text(row, p.code));
    cxGridGhsView->reload();
    cxGrid4View->reload();
}

void DocWindow::openFilterPanel(QLineEdit *target)
{
    if (!RzPanel_Ghs2)
        return;
    m_filterTarget = target;
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    placePanels();
    RzPanel_Ghs2->show();
    RzPanel_Ghs2->raise();
}

void DocWindow::filterFilterPanel(const QString &text)
{
    const PartnerDef &p = kind().partner;
    const QString t = partnerFilterText(p, text);
    if (t.isEmpty())
        cxGrid4View->clearFilter();
    else
        cxGrid4View->setFilter(GridFilter::containsAny({p.name, p.jm, p.code, p.tele, p.address}, t));
}

void DocWindow::btnSearchGhsClick()
{
    openFilterPanel(tGhsName);
    cxGrid4View->clearFilter();
}

void DocWindow::btnGhs2OKClick()
{
    const int row = cxGrid4View->currentRow();
    if (row < 0)
        return;
    if (m_filterTarget)
        m_filterTarget->setText(cxGrid4View->text(row, kind().partner.name));
    RzPanel_Ghs2->hide();
    if (m_filterTarget == tGhsName)
        btnSearch2Click();
    else
        btnSearch3Click();
}

void DocWindow::btnUserClick()
{
    LoginContext &c = ctx();
    c.gListCaller = kind().handlerTag;
    masterdata::runDialog(TF_User2::instance());
    c.gListCaller.clear();
}

// --- the pending tab -------------------------------------------------------------------------------

qint64 DocWindow::currentPendingId() const
{
    const int row = cxGrid2View->currentRow();
    return row < 0 ? 0 : cxGrid2View->value(row, QStringLiteral("id")).toLongLong();
}

void DocWindow::btnSearch2Click()
{
    const qint64 keep = currentPendingId();
    PendingCriteria c;
    c.partnerText = tGhsName ? partnerFilterText(kind().partner, tGhsName->text()) : QString();
    c.key = tchkKey->text();
    setGridSql(cxGrid2View, m_def.mixedPendingSql ? m_def.mixedPendingSql(c) : m_pending.listSql(c));
    if (keep > 0)
        masterdata::selectGridRow(cxGrid2View, QStringLiteral("id"), QString::number(keep));
    if (cxGrid2View->currentRow() < 0 && cxGrid2View->rowCount() > 0)
        cxGrid2View->setCurrentRow(0);
    setShspList();
    if (cxPage->currentWidget() == cxTab2)
        cxGrid2View->setFocus();
    const bool any = cxGrid2View->rowCount() > 0;
    if (cxPage->currentWidget() == cxTab2) {
        btnAdd->setEnabled(any && kind().addToPendingRight.granted());
        btnTab2Modi->setEnabled(any);
        btnDele->setEnabled(any);
    }
}

void DocWindow::setShspList()
{
    ghsname->clear();
    const int row = cxGrid2View->currentRow();
    if (cxGrid2View->isEmpty() || row < 0) {
        cxGrid3View->clearData();
        return;
    }
    ghsname->setText(cxGrid2View->text(row, kind().partner.name));
    const DocKind &pk = pendingKind();
    const QString number = cxGrid2View->text(row, QStringLiteral("gl_djh"));
    setGridSql(cxGrid3View, pk.pendingLinesSql ? pk.pendingLinesSql(number) : DocPending(pk).linesSql(number));
}

void DocWindow::btnChaKanClick()
{
    const int row = cxGrid2View->currentRow();
    if (cxGrid2View->isEmpty() || row < 0)
        return;
    runDocumentReport(setPrinPara(cxGrid2View->text(row, QStringLiteral("gl_djh")), QStringLiteral("2")),
                      report::PrintMode::Preview, this);
}

void DocWindow::btnDeleClick2()
{
    if (cxGrid2View->isEmpty() || !m_canDelete)
        return;
    pendingOfCurrent().deleteDocument(currentPendingId());
    btnSearch2Click();
}

void DocWindow::btnPrin2Click()
{
    if (cxGrid2View->isEmpty() || !btn_Prin->isEnabled())
        return;
    const DocKind &k = kind();
    PendingCriteria c;
    c.partnerText = tGhsName ? partnerFilterText(k.partner, tGhsName->text()) : QString();
    c.key = tchkKey->text();
    const SqlText s = m_def.mixedPendingSql ? m_def.mixedPendingSql(c) : m_pending.listSql(c);
    runDocumentReport(listReport(k.pendingTemplate, k.pendingDataset, report::ReportDataset::fromSql(s.sql, s.binds),
                                 {}, k.pendingLayout),
                      report::PrintMode::Preview, this);
}

void DocWindow::btnCheckClick()
{
    if (cxGrid2View->isEmpty() || !m_canAudit)
        return;
    if (!m_def.mixedPendingSql) {
        QList<qint64> ids;
        for (int r = 0; r < cxGrid2View->rowCount(); ++r)
            ids << cxGrid2View->value(r, QStringLiteral("id")).toLongLong();
        m_pending.auditAll(ids);
    } else if (prompt().question(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）"),
                                 kTitleQuestion, PromptIcon::Information)) {
        // In list order, each document by its kind and id.
        for (int r = 0; r < cxGrid2View->rowCount(); ++r) {
            const int k = qBound(0, cxGrid2View->value(r, QStringLiteral("kind")).toInt(), int(m_def.kinds.size()) - 1);
            DocPending(m_def.kinds.at(k)).auditAllAnswered({cxGrid2View->value(r, QStringLiteral("id")).toLongLong()});
        }
    }
    btnSearch2Click();
}

void DocWindow::runAuditDialog(qint64 headerId)
{
    // Kinds without a dialog audit the document directly.
    if (pendingKind().audit)
        pendingKind().audit(headerId);
}

void DocWindow::auditOneClick()
{
    if (cxGrid2View->isEmpty() || !m_canAudit)
        return;
    runAuditDialog(currentPendingId());
    btnSearch2Click();
}

void DocWindow::btnExportClick() { exportGridWithDialog(cxGrid2View, this); }

void DocWindow::btnDateClick()
{
    if (cxGrid2View->isEmpty())
        return;
    if (kind().changePending) {
        kind().changePending(*this, currentPendingId());
        btnSearch2Click();
    } else {
        showNotOpen();
    }
}

void DocWindow::btnAddClick()
{
    if (cxGrid2View->isEmpty() || !btnAdd->isEnabled())
        return;
    if (!pendingOfCurrent().mayChangeLines(currentPendingId()))
        return;
    show_Add_Form(true);
    btnSearch2Click();
}

void DocWindow::btnTab2ModiClick()
{
    const int row = cxGrid3View->currentRow();
    if (cxGrid3View->isEmpty() || row < 0)
        return;
    if (!pendingOfCurrent().mayChangeLines(currentPendingId()))
        return;
    const QString lineId = cxGrid3View->text(row, QStringLiteral("id"));
    ctx().gAddMode = pendingKind().mode(QStringLiteral("wsh"));
    runLineDialog(pendingKind().mode(QStringLiteral("modish")), cxGrid3View->text(row, QStringLiteral("g_sn")),
                  lineId.toLongLong(), true);
    ctx().gAddMode = kind().key;
    btnSearch2Click();
    masterdata::selectGridRow(cxGrid3View, QStringLiteral("id"), lineId);
}

void DocWindow::btnDeleClick()
{
    const int row = cxGrid3View->currentRow();
    if (cxGrid3View->isEmpty() || row < 0)
        return;
    pendingOfCurrent().deleteLine(currentPendingId(), cxGrid3View->value(row, QStringLiteral("id")).toLongLong());
    btnSearch2Click();
}

void DocWindow::fillPendingMenu(QMenu *menu, int)
{
    menu->addAction(QStringLiteral("单据审核(&W)"), this, &DocWindow::auditOneClick)->setEnabled(m_canAudit);
    menu->addAction(QStringLiteral("查看单据(&X)"), this, &DocWindow::btnChaKanClick);
    menu->addAction(QStringLiteral("删除单据(&Y)"), this, &DocWindow::btnDeleClick2)->setEnabled(m_canDelete);
    menu->addAction(QStringLiteral("导出Excel表(&E)"), this, &DocWindow::btnExportClick);
    menu->addAction(QStringLiteral("打印(&Z)"), this, &DocWindow::btnPrin2Click);
}

void DocWindow::fillPendingLinesMenu(QMenu *menu, int)
{
    menu->addAction(QStringLiteral("增加商品(&X)"), this, &DocWindow::btnAddClick)->setEnabled(btnAdd->isEnabled());
    menu->addAction(QStringLiteral("修改商品(&Y)"), this, &DocWindow::btnTab2ModiClick)->setEnabled(btnTab2Modi->isEnabled());
    menu->addAction(QStringLiteral("删除商品 (&Z)"), this, &DocWindow::btnDeleClick)->setEnabled(btnDele->isEnabled());
}

// --- the query tab ---------------------------------------------------------------------------------

void DocWindow::showView(int view)
{
    if (view < 0 || view >= m_views.size())
        return;
    m_view = view;
    m_views[view].radio->setChecked(true);
    if (lDisp && !kind().views.at(view).keyCaption.isEmpty())
        lDisp->setText(kind().views.at(view).keyCaption);
    m_viewStack->setCurrentIndex(view);
    btnSearch3Click();
}

void DocWindow::btnSearch3Click()
{
    if (m_views.isEmpty())
        return;
    if (RzPanel_Ghs2)
        RzPanel_Ghs2->hide();
    ViewWidgets &w = m_views[m_view];
    if (w.label)
        w.label->clear();
    w.upper->clearFilter();
    m_query.criteria.from = tdate1->date();
    m_query.criteria.to = tdate2->date();
    m_query.criteria.partnerText = tGhsname3 ? tGhsname3->text() : (tkey3 ? tkey3->text() : QString());
    auto chosen = [](CodeComboBox *c) {
        const QString code = c ? c->currentCode() : QString();
        return code == QLatin1String("-1") ? QString() : code;
    };
    m_query.criteria.warehouse = chosen(comCk3);
    m_query.criteria.warehouseIn = chosen(comCkIn3);
    setGridSql(w.upper, m_query.upperSql(m_view));
    if (w.upper->rowCount() > 0)
        w.upper->setCurrentRow(0);
    setDjDetailList();
    if (cxPage->currentWidget() == cxTab3)
        w.upper->setFocus();
}

void DocWindow::btnAdvancedClick()
{
    if (!kind().advancedQuery)
        return;
    QueryCriteria c = m_query.criteria;
    if (kind().advancedQuery(*this, c)) {
        m_query.criteria.more = c.more;
        btnSearch3Click();
    }
}

void DocWindow::setDjDetailList()
{
    if (m_views.isEmpty())
        return;
    ViewWidgets &w = m_views[m_view];
    if (!w.lower)
        return;
    const int row = w.upper->currentRow();
    if (w.upper->isEmpty() || row < 0) {
        w.lower->clearData();
        if (w.label)
            w.label->clear();
        return;
    }
    const QVariantMap r = rowMap(w.upper, row);
    const QueryViewDef &d = m_query.view(m_view);
    if (w.label && d.lowerLabel)
        w.label->setText(d.lowerLabel(r));
    setGridSql(w.lower, m_query.lowerSql(m_view, r));
}

QString DocWindow::queryNumber() const
{
    if (m_views.isEmpty())
        return QString();
    const ViewWidgets &w = m_views.at(m_view);
    const QueryViewDef &d = m_query.view(m_view);
    const DataGrid *g = d.numberFromLower ? w.lower : w.upper;
    if (!g || g->isEmpty() || g->currentRow() < 0)
        return QString();
    return g->text(g->currentRow(), d.numberField);
}

void DocWindow::btnChakan3Click()
{
    const QString number = queryNumber();
    if (number.isEmpty())
        return;
    runDocumentReport(setPrinPara(number, QStringLiteral("2")), report::PrintMode::Preview, this);
}

void DocWindow::btnPrin3Click()
{
    if (m_views.isEmpty() || !btn_Prin3->isEnabled())
        return;
    const QueryViewDef &d = m_query.view(m_view);
    if (m_views[m_view].upper->isEmpty() && d.documentList)
        return;
    const SqlText s = m_query.upperSql(m_view);
    QMap<QString, QString> vars{{QStringLiteral("date1"), dayText(tdate1->date())},
                                {QStringLiteral("date2"), dayText(tdate2->date())}};
    if (!d.titleVariable.isEmpty())
        vars.insert(d.titleVariable, d.titleText);
    runDocumentReport(listReport(d.templateName, d.templateName, report::ReportDataset::fromSql(s.sql, s.binds), vars,
                                 d.layout),
                      report::PrintMode::Preview, this);
}

void DocWindow::btnExport3Click()
{
    if (m_views.isEmpty())
        return;
    exportGridWithDialog(m_views[m_view].upper, this);
}

void DocWindow::btnUnChkClick()
{
    if (!m_canCancel)
        return;
    const QueryViewDef &d = m_query.view(m_view);
    const QString number = d.documentList ? queryNumber() : QStringLiteral("-");
    if (number.isEmpty())
        return;
    if (m_query.cancelAudit(m_view, number))
        btnSearch3Click();
}

void DocWindow::btnZdthClick()
{
    const QueryViewDef &d = m_query.view(m_view);
    const QString number = d.documentList ? queryNumber() : QStringLiteral("-");
    if (number.isEmpty())
        return;
    if (m_query.wholeReturn(m_view, number))
        reject();
}

void DocWindow::fillQueryMenu(QMenu *menu, int)
{
    menu->addAction(QStringLiteral("查看单据(&Y)"), this, &DocWindow::btnChakan3Click);
    menu->addAction(QStringLiteral("取消审核(&Z)"), this, &DocWindow::btnUnChkClick)->setEnabled(m_canCancel);
}

// --- tabs, keys, close ------------------------------------------------------------------------------

void DocWindow::tabChanged(int index)
{
    if (RzPanel_Ghs2)
        RzPanel_Ghs2->hide();
    if (index == 1) {
        tchkKey->clear();
        if (tGhsName)
            tGhsName->clear();
        btnSearch2Click();
        const bool any = cxGrid2View->rowCount() > 0;
        btnAdd->setEnabled(any && kind().addToPendingRight.granted());
        btnTab2Modi->setEnabled(any);
        btnDele->setEnabled(any);
    } else if (index == 2) {
        if (tGhsname3)
            tGhsname3->clear();
        m_query.criteria.more.clear();
        showView(0);
    }
}

bool DocWindow::runKeyBinding(int key)
{
    const int tab = cxPage->currentIndex();
    for (const KeyBinding &b : kind().entryTab.keys) {
        if (b.key == key && (b.tab < 0 || b.tab == tab) && b.run) {
            b.run(*this);
            return true;
        }
    }
    return false;
}

void DocWindow::onF2()
{
    if (runKeyBinding(Qt::Key_F2))
        return;
    switch (cxPage->currentIndex()) {
    case 0: btnAddOldClick(); break;
    case 1: btnSearch2Click(); break;
    case 2:
        if (m_def.f2RunsEveryTab)
            btnSearch3Click();
        break;
    default: searchExtraTab(cxPage->currentIndex()); break;
    }
}

void DocWindow::onF5()
{
    if (runKeyBinding(Qt::Key_F5))
        return;
    if (RzPanelGhs && RzPanelGhs->isVisible())
        btnGhsOKClick();
    else if (RzPanel_Ghs2 && RzPanel_Ghs2->isVisible())
        btnGhs2OKClick();
    else
        btnOKClick();
}

void DocWindow::onF9()
{
    if (runKeyBinding(Qt::Key_F9))
        return;
    if (RzPanelGhs && RzPanelGhs->isVisible())
        btnGhsModiClick();
    else
        btnAddNewClick();
}

void DocWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (RzPanelGhs && RzPanelGhs->isVisible()) {
            RzPanelGhs->hide();
            return;
        }
        if (RzPanel_Ghs2 && RzPanel_Ghs2->isVisible()) {
            RzPanel_Ghs2->hide();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void DocWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placePanels();
}

bool DocWindow::confirmClose()
{
    closeAllowed = true;
    if (m_entry.lineCount() > 0) {
        switch (prompt().questionYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？"), kTitleQuestion,
                                             PromptIcon::Information)) {
        case PromptAnswer::Yes:
            // Whatever its outcome the window closes, unless the kind keeps
            // it open after a refused save.
            btnOKClick();
            if (!m_lastSaveOk && !kind().entryTab.closeOnRefusedSave)
                closeAllowed = false;
            break;
        case PromptAnswer::No:
            m_entry.discard();
            break;
        default:
            closeAllowed = false;
            break;
        }
    }
    return closeAllowed;
}

void DocWindow::reject()
{
    if (!confirmClose())
        return;
    cxGridView->clearData();
    cxGrid2View->clearData();
    cxGrid3View->clearData();
    for (ViewWidgets &w : m_views) {
        w.upper->clearData();
        if (w.lower)
            w.lower->clearData();
    }
    QDialog::reject();
}

// --- dialogs ---------------------------------------------------------------------------------------

GoodsBrowser *DocWindow::createBrowser()
{
    return new GoodsBrowser(kind(), m_def.formName + QStringLiteral("_Add"), QStringLiteral("增加商品"), this);
}

LineDialog *DocWindow::createLineDialog()
{
    return new LineDialog(kind(), m_def.formName + QStringLiteral("_Sele"), QStringLiteral("商品信息"), this);
}

GoodsBrowser *DocWindow::browser() { return browserFor(m_kindIndex); }

LineDialog *DocWindow::lineDialog() { return lineDialogFor(m_kindIndex); }

GoodsBrowser *DocWindow::browserFor(int kindIndex)
{
    if (!m_browsers.contains(kindIndex)) {
        // The dialogs are made for the kind they serve.
        const int chosen = m_kindIndex;
        m_kindIndex = kindIndex;
        GoodsBrowser *b = createBrowser();
        b->setLineDialog(lineDialogFor(kindIndex));
        b->setNewGoodsEditor([this] { return runNewGoodsEditor(); });
        m_kindIndex = chosen;
        m_browsers.insert(kindIndex, b);
    }
    return m_browsers.value(kindIndex);
}

LineDialog *DocWindow::lineDialogFor(int kindIndex)
{
    if (!m_lineDialogs.contains(kindIndex)) {
        const int chosen = m_kindIndex;
        m_kindIndex = kindIndex;
        m_lineDialogs.insert(kindIndex, createLineDialog());
        m_kindIndex = chosen;
    }
    return m_lineDialogs.value(kindIndex);
}

int DocWindow::pendingKindIndex() const
{
    const int row = cxGrid2View->currentRow();
    if (!m_def.mixedPendingSql || row < 0)
        return m_kindIndex;
    return qBound(0, cxGrid2View->value(row, QStringLiteral("kind")).toInt(), int(m_def.kinds.size()) - 1);
}

const DocKind &DocWindow::pendingKind() const { return m_def.kinds.at(pendingKindIndex()); }

void DocWindow::switchKind(int index)
{
    if (index < 0 || index >= m_def.kinds.size())
        return;
    m_kindIndex = index;
    m_entry.setKind(kind());
    m_pending.setKind(kind());
    m_query.setKind(kind());
    for (CodeComboBox *combo : {comKind, comKind3}) {
        if (combo && combo->currentIndex() != index) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(index);
        }
    }
    // The chosen kind's own document: its number, its lines.
    const int tab = cxPage->currentIndex();
    const QDate from = tdate1->date();
    const QDate to = tdate2->date();
    m_switching = true;
    formActivate();
    m_switching = false;
    if (tab == 2) {
        // The query keeps its period.
        const QSignalBlocker b(cxPage);
        cxPage->setCurrentIndex(tab);
        tdate1->setDate(from);
        tdate2->setDate(to);
    } else {
        cxPage->setCurrentIndex(tab);
    }
}

} // namespace jxc::docframe
