/*
 * Shows a partner ledger as a detail list with the selected document's lines under it, or as a
 * summary per partner, for receivables and payables alike. The filters, the view buttons and a
 * finished recalculation lead to btnSearch1Click, which packs the controls into LedgerCriteria,
 * takes the SQL from LedgerLogic and loads the grid of the chosen view. In the detail view the
 * current row then drives the lower grid. Each opening resets the filters, and the recalculation
 * dialog reports back through the shared gSeleMode.
 */
#include "accounts/ledgers.h"

#include "accounts/partnerpanel.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "docframe/docpickers.h"
#include "docframe/docprint.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/gridlayout.h"
#include "ui/keywordedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::accounts {

namespace {

const QColor kRed(0xd0, 0, 0);

DataGrid *grid(QWidget *parent, const QString &name)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(name);
    g->view()->verticalHeader()->setDefaultSectionSize(24);
    return g;
}

} // namespace

// --- recalculation dialog ------------------------------------------------------------------------

RecalcDialog::RecalcDialog(const LedgerKind &kind, LedgerWindow *owner) : QDialog(owner), m_logic(kind), m_owner(owner)
{
    // lblName and lblDate stay empty until showEvent, since one dialog object serves every opening
    // and the owner's filters can change in between.
    setObjectName(kind.dialogName);
    setWindowTitle(kind.dialogCaption);
    lblName = makeAccountLabel(this, QString(), QStringLiteral("lblName"));
    lblDate = makeAccountLabel(this, QString(), QStringLiteral("lblDate"));
    btnSave = makeAccountButton(this, QStringLiteral("btnSave"), QStringLiteral("确定(F5)"));
    btnExit = makeAccountButton(this, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    auto *form = new QGridLayout;
    form->addWidget(makeAccountLabel(this, kind.side->nameCaption), 0, 0, Qt::AlignRight);
    form->addWidget(lblName, 0, 1);
    form->addWidget(makeAccountLabel(this, QStringLiteral("开始计算日期：")), 1, 0, Qt::AlignRight);
    form->addWidget(lblDate, 1, 1);
    form->setColumnStretch(1, 1);
    auto *group = new QGroupBox(kind.recalcGroup, this);
    auto *note = new QLabel(kind.recalcNote, group);
    note->setWordWrap(true);
    (new QVBoxLayout(group))->addWidget(note);
    auto *buttons = dialogButtonRow({btnSave, btnExit});
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(group);
    v->addLayout(buttons);
    setMinimumWidth(440);
    connect(btnSave, &QPushButton::clicked, this, &RecalcDialog::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void RecalcDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising, and
    // leave the labels alone.
    if (event->spontaneous())
        return;
    const QString name = m_owner->partnerText();
    // The typed text is shown even when no partner was picked; recalculate refuses it later. An
    // empty box means all partners.
    lblName->setText(name.isEmpty() ? m_logic.kind().allCaption : name);
    lblDate->setText(m_owner->startDate().toString(QStringLiteral("yyyy-MM-dd")));
}

// The value 1 in gSeleMode tells btn_CxjsClick to reload the list. The dialog closes in any case,
// also when the name was refused or the question declined; the mark is then not set.
void RecalcDialog::btnSaveClick()
{
    if (m_logic.recalculate(m_owner->partnerText(), m_owner->partnerCode(), m_owner->startDate()))
        ctx().gSeleMode = QStringLiteral("1");
    accept();
}

void RecalcDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- ledger window ---------------------------------------------------------------------------------

LedgerWindow::LedgerWindow(const LedgerKind &kind, QWidget *parent) : QDialog(parent), m_logic(kind)
{
    // The kind is kept by reference, in m_logic and in the menu hook below, so it has to outlive
    // the window.
    const PartnerSide &s = *kind.side;
    setObjectName(kind.formName);
    setWindowTitle(kind.caption);

    m_panel = new PartnerPanel(s, this);
    m_filter = buildFilterBar(this, m_panel, [this] { btnSearch1Click(); }, &m_partnerCode);
    QHBoxLayout *filters = m_filter.layout;
    rMxb = new QRadioButton(QStringLiteral("明细表"), this);
    rMxb->setObjectName(QStringLiteral("rMxb"));
    rHzb = new QRadioButton(QStringLiteral("汇总表"), this);
    rHzb->setObjectName(QStringLiteral("rHzb"));
    filters->addSpacing(6);
    filters->addWidget(rMxb);
    filters->addWidget(rHzb);
    filters->addStretch();

    comUser = new CodeComboBox(this);
    comUser->setObjectName(QStringLiteral("comUser"));
    comUser->setMinimumWidth(110);
    btn_Exit = makeAccountButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    btn_Prin = makeAccountButton(this, QStringLiteral("btn_Prin"), QStringLiteral("打印"));
    btn_Export = makeAccountButton(this, QStringLiteral("btn_Export"), QStringLiteral("导出"));
    btn_Cxjs = makeAccountButton(this, QStringLiteral("btn_Cxjs"), QStringLiteral("重新计算"));
    btn_ChaKan = makeAccountButton(this, QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"));
    chkAll = new QCheckBox(kind.allCaption, this);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkZero = new QCheckBox(kind.zeroCaption, this);
    chkZero->setObjectName(QStringLiteral("chkZero"));
    auto *explanation = makeAccountLabel(this, kind.explanation, QStringLiteral("lblSm"));
    explanation->setStyleSheet(QStringLiteral("color:#0000c0"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(makeAccountLabel(this, QStringLiteral("经办人：")));
    bar->addWidget(comUser);
    bar->addSpacing(6);
    for (QPushButton *b : {btn_ChaKan, btn_Cxjs, btn_Prin, btn_Export, btn_Exit})
        bar->addWidget(b);
    bar->addSpacing(6);
    bar->addWidget(chkAll);
    bar->addWidget(chkZero);
    bar->addStretch();

    // Detail: the ledger lines, and under them the lines of the selected document.
    RzPanel_Mxb = new QWidget(this);
    RzPanel_Mxb->setObjectName(QStringLiteral("RzPanel_Mxb"));
    cxGrid1View = grid(RzPanel_Mxb, QStringLiteral("cxGrid1View"));
    // The field names are result columns of detailSql; one renamed there has to be renamed here,
    // in the colour rule and in applyFormats as well.
    cxGrid1View->addColumn(QStringLiteral("k_ghskh"), kind.codeCaption, 80)->setFooterCount(QStringLiteral("记录数："));
    cxGrid1View->addColumn(s.name, s.nameColumnCaption, 220);
    cxGrid1View->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 125);
    cxGrid1View->addColumn(QStringLiteral("k_rq"), QStringLiteral("开单日期"), 90);
    cxGrid1View->addColumn(QStringLiteral("k_fkfs"), kind.methodCaption, 70);
    cxGrid1View->addColumn(QStringLiteral("k_djtxt"), QStringLiteral("单据类型"), 85);
    cxGrid1View->addColumn(QStringLiteral("k_qcje"), kind.openCaption, 95)->setFooterSum();
    cxGrid1View->addColumn(QStringLiteral("k_yfje"), kind.addedCaption, 95)->setFooterSum();
    cxGrid1View->addColumn(QStringLiteral("k_sfje"), kind.paidCaption, 95)->setFooterSum();
    // No footer sum: a running balance added up over its rows would count the same money several
    // times. The summary can total wfje because it has one row per partner.
    cxGrid1View->addColumn(QStringLiteral("k_ljje"), kind.closeCaption, 95);
    cxGrid1View->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 70);
    cxGrid1View->addColumn(QStringLiteral("k_note"), QStringLiteral("备注"), 100);
    cxGrid1View->setTextColorRule([this](int row, const QString &field) {
        if (field == QLatin1String("k_ljje") && cxGrid1View->value(row, field).toDouble() != 0)
            return kRed;
        return QColor();
    });
    cxGrid1View->setContextMenuHook([this, &kind](QMenu *menu, int) {
        addGridLayoutMenuItem(menu, kind.layoutName, cxGrid1View);
    });
    // A child of RzPanel_Mxb, so showView hides it together with the detail list.
    RzPanel_Djxx = new QWidget(RzPanel_Mxb);
    RzPanel_Djxx->setObjectName(QStringLiteral("RzPanel_Djxx"));
    lblDjxx = makeAccountLabel(RzPanel_Djxx, QString(), QStringLiteral("lblDjxx"));
    lblDjxx->setStyleSheet(QStringLiteral("color:#0000c0; font-weight:bold"));
    cxGrid11View = grid(RzPanel_Djxx, QStringLiteral("cxGrid11View"));
    cxGrid11View->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90)->setFooterCount(QStringLiteral("记录数："));
    cxGrid11View->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    cxGrid11View->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    cxGrid11View->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    cxGrid11View->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    cxGrid11View->addColumn(QStringLiteral("gl_dzl"), QStringLiteral("打折率"), 60);
    cxGrid11View->addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"), 80)->setFooterSum();
    cxGrid11View->addColumn(QStringLiteral("gl_dj"), QStringLiteral("单价"), 90);
    cxGrid11View->addColumn(QStringLiteral("gl_zje"), QStringLiteral("总金额"), 100)->setFooterSum();
    cxGrid11View->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 70);
    cxGrid11View->setColumnAutoWidth(true);
    auto *djxxHead = new QHBoxLayout;
    djxxHead->addWidget(makeAccountLabel(RzPanel_Djxx, QStringLiteral("单据详细信息：")));
    djxxHead->addWidget(lblDjxx);
    djxxHead->addStretch();
    auto *djxx = new QVBoxLayout(RzPanel_Djxx);
    djxx->setContentsMargins(0, 0, 0, 0);
    djxx->addLayout(djxxHead);
    djxx->addWidget(cxGrid11View, 1);
    auto *mxb = new QVBoxLayout(RzPanel_Mxb);
    mxb->setContentsMargins(0, 0, 0, 0);
    mxb->addWidget(cxGrid1View, 1);
    mxb->addWidget(RzPanel_Djxx);
    RzPanel_Djxx->setFixedHeight(205);

    // Summary.
    RzPanel_Hzb = new QWidget(this);
    RzPanel_Hzb->setObjectName(QStringLiteral("RzPanel_Hzb"));
    cxGrid2View = grid(RzPanel_Hzb, QStringLiteral("cxGrid2View"));
    cxGrid2View->addColumn(QStringLiteral("k_ghskh"), kind.codeCaption, 90)->setFooterCount(QStringLiteral("记录数："));
    cxGrid2View->addColumn(s.name, s.nameColumnCaption, 260);
    cxGrid2View->addColumn(QStringLiteral("qcje"), kind.openCaption, 120)->setFooterSum();
    cxGrid2View->addColumn(QStringLiteral("yfje"), kind.addedCaption, 120)->setFooterSum();
    cxGrid2View->addColumn(QStringLiteral("sfje"), kind.paidCaption, 120)->setFooterSum();
    cxGrid2View->addColumn(QStringLiteral("wfje"), kind.closeCaption, 120)->setFooterSum();
    cxGrid2View->setColumnAutoWidth(true);
    cxGrid2View->setTextColorRule([this](int row, const QString &field) {
        if (field == QLatin1String("wfje") && cxGrid2View->value(row, field).toDouble() != 0)
            return kRed;
        return QColor();
    });
    auto *hzb = new QVBoxLayout(RzPanel_Hzb);
    hzb->setContentsMargins(0, 0, 0, 0);
    hzb->addWidget(cxGrid2View);
    RzPanel_Hzb->hide();

    auto *v = new QVBoxLayout(this);
    v->addLayout(filters);
    v->addLayout(bar);
    v->addWidget(explanation);
    v->addWidget(RzPanel_Mxb, 1);
    v->addWidget(RzPanel_Hzb, 1);
    resize(1280, 680);

    m_recalc = new RecalcDialog(kind, this);

    // clicked and activated fire on user action, not on setChecked or setCurrentIndex, so
    // formActivate and showView can reset these controls without starting a query each time. With
    // toggled or currentIndexChanged they would.
    connect(rMxb, &QRadioButton::clicked, this, &LedgerWindow::rMxbClick);
    connect(rHzb, &QRadioButton::clicked, this, &LedgerWindow::rHzbClick);
    connect(chkAll, &QCheckBox::clicked, this, &LedgerWindow::btnSearch1Click);
    connect(chkZero, &QCheckBox::clicked, this, &LedgerWindow::btnSearch1Click);
    connect(comUser, qOverload<int>(&QComboBox::activated), this, &LedgerWindow::btnSearch1Click);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_Prin, &QPushButton::clicked, this, &LedgerWindow::btn_PrinClick);
    connect(btn_Export, &QPushButton::clicked, this, &LedgerWindow::btn_ExportClick);
    connect(btn_Cxjs, &QPushButton::clicked, this, &LedgerWindow::btn_CxjsClick);
    connect(btn_ChaKan, &QPushButton::clicked, this, &LedgerWindow::btn_ChaKanClick);
    connect(cxGrid1View, &DataGrid::currentRowChanged, this, &LedgerWindow::setDjxxList);
    connect(cxGrid1View, &DataGrid::rowDoubleClicked, this, &LedgerWindow::btn_ChaKanClick);
}

void LedgerWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A restore by the window system must not wipe the user's filters, so only a show from the
    // program resets them.
    if (!event->spontaneous())
        formActivate();
}

// Returns the window to its opening state: no partner filter, the first handler entry, the current
// month so far, the detail view, both boxes clear. The search has to come after these resets, as
// it reads its criteria from the same controls.
void LedgerWindow::formActivate()
{
    const LedgerKind &k = m_logic.kind();
    m_partnerCode.clear();
    m_panel->hide();
    fillCodeComboWhereAll(comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                          QStringLiteral("id"), QStringLiteral("where u_jy=0"), QStringLiteral("所有经办人"));
    comUser->setCurrentIndex(0);
    const QDate today = QDate::currentDate();
    // Opened on 17 May, the period runs from 1 May to 17 May.
    m_filter.tdate1->setDate(QDate(today.year(), today.month(), 1));
    m_filter.tdate2->setDate(today);
    m_filter.tghs->clear();
    m_filter.tkey->clear();
    m_panel->reload();
    loadGridLayout(k.layoutName, cxGrid1View);
    rMxb->setChecked(true);
    chkZero->setChecked(false);
    chkAll->setChecked(false);
    // isSummary reads the radio button, not the panel, so the button and the visible panel have to
    // be set together.
    showView(false);
    btnSearch1Click();
    applyFormats();
}

// Finds the columns by the names given to addColumn in the constructor, so both places change
// together. Runs on each opening, after the saved layout has been loaded.
void LedgerWindow::applyFormats()
{
    for (const char *f : {"k_qcje", "k_yfje", "k_sfje", "k_ljje"}) {
        GridColumn *c = cxGrid1View->column(QString::fromLatin1(f));
        setJeColumnFormat(c);
        setJeFooterFormat(c);
    }
    for (const char *f : {"qcje", "yfje", "sfje", "wfje"}) {
        GridColumn *c = cxGrid2View->column(QString::fromLatin1(f));
        setJeColumnFormat(c);
        setJeFooterFormat(c);
    }
    for (const char *f : {"gl_dj", "gl_zje"}) {
        GridColumn *c = cxGrid11View->column(QString::fromLatin1(f));
        setJeColumnFormat(c);
        setJeFooterFormat(c);
    }
    setSlColumnFormat(cxGrid11View->column(QStringLiteral("gl_sl")));
    setSlFooterFormat(cxGrid11View->column(QStringLiteral("gl_sl")));
}

// Trimmed, so a box with only spaces counts as empty for the filter and for the recalculation
// alike.
QString LedgerWindow::partnerText() const { return m_filter.tghs->text().trimmed(); }
QDate LedgerWindow::startDate() const { return m_filter.tdate1->date(); }
bool LedgerWindow::isSummary() const { return rHzb->isChecked(); }

// The typed name and the picked code travel separately: partnerFiltered follows the text,
// partnerCode the pick. Text without a pick thus reaches the SQL as a filter on an empty code.
LedgerCriteria LedgerWindow::criteria() const
{
    LedgerCriteria c;
    c.from = m_filter.tdate1->date();
    c.to = m_filter.tdate2->date();
    c.key = m_filter.tkey->text();
    // With no current entry the code falls back to -1, which LedgerLogic reads as every handler.
    c.handler = comUser->currentIndex() < 0 ? QStringLiteral("-1") : comUser->currentCode();
    c.partnerFiltered = !partnerText().isEmpty();
    c.partnerCode = m_partnerCode;
    c.hideZero = chkZero->isChecked();
    c.allPartners = chkAll->isChecked();
    return c;
}

void LedgerWindow::btnSearch1Click()
{
    const LedgerCriteria c = criteria();
    if (isSummary()) {
        const AccountSql q = m_logic.summarySql(c);
        cxGrid2View->setQuery(q.sql, q.binds);
        return;
    }
    const AccountSql q = m_logic.detailSql(c);
    cxGrid1View->setQuery(q.sql, q.binds);
    // Gives the lower grid a row to follow; a current row the grid already has is kept.
    if (!cxGrid1View->isEmpty() && cxGrid1View->currentRow() < 0)
        cxGrid1View->setCurrentRow(0);
    // Called directly and not left to currentRowChanged alone, because a new result can leave the
    // row number as it was while another document now stands on that row.
    setDjxxList();
    cxGrid1View->setFocus();
}

void LedgerWindow::refresh() { btnSearch1Click(); }

void LedgerWindow::setDjxxList()
{
    // Cleared first, so the label is blank on the early return below.
    lblDjxx->clear();
    const int row = cxGrid1View->currentRow();
    const QString number = row < 0 ? QString() : cxGrid1View->text(row, QStringLiteral("gl_djh"));
    // Without a current row the number is empty, as it is on an opening line. documentLinesSql
    // answers both with an empty statement, and the lower grid is emptied instead of keeping the
    // former document.
    const AccountSql q = m_logic.documentLinesSql(number);
    if (cxGrid1View->isEmpty() || q.sql.isEmpty()) {
        cxGrid11View->clearData();
        return;
    }
    lblDjxx->setText(number + QStringLiteral("  ") + cxGrid1View->text(row, m_logic.kind().side->name));
    cxGrid11View->setQuery(q.sql, q.binds);
}

void LedgerWindow::btn_ChaKanClick()
{
    if (isSummary() || cxGrid1View->isEmpty())
        return;
    const int row = qMax(0, cxGrid1View->currentRow());
    const QString number = cxGrid1View->text(row, QStringLiteral("gl_djh"));
    // Opening lines and numbers with other prefixes have no document to show, so a double-click on
    // them does nothing.
    if (!m_logic.hasSource(number))
        return;
    // The style dialog is passed as a callback, so it opens only if sourceDocumentReport asks for
    // it; the print kind it receives is not used here.
    const std::optional<report::Report> r = sourceDocumentReport(
        number, [](const QString &) { masterdata::runDialog(docframe::TF_PrinSele::instance()); });
    if (r)
        docframe::runDocumentReport(*r, report::PrintMode::Preview, this);
}

// Whether there is anything to print is judged by the loaded grid, while the report's statement is
// built anew from the filters as they stand now.
void LedgerWindow::btn_PrinClick()
{
    if (isSummary()) {
        if (!cxGrid2View->isEmpty())
            docframe::runDocumentReport(m_logic.summaryReport(criteria()), report::PrintMode::Preview, this);
        return;
    }
    if (!cxGrid1View->isEmpty())
        docframe::runDocumentReport(m_logic.detailReport(criteria()), report::PrintMode::Preview, this);
}

void LedgerWindow::btn_ExportClick() { exportGridWithDialog(isSummary() ? cxGrid2View : cxGrid1View, this); }

void LedgerWindow::btn_CxjsClick()
{
    LoginContext &c = ctx();
    // gSeleMode is shared through the login context. It is emptied before the dialog, so an older
    // value cannot pass for a finished recalculation, and again afterwards, so the mark does not
    // linger. The test in between relies on runDialog returning only once the dialog has closed.
    c.gSeleMode.clear();
    masterdata::runDialog(m_recalc);
    if (!c.gSeleMode.isEmpty())
        refresh();
    c.gSeleMode.clear();
}

void LedgerWindow::showView(bool summary)
{
    RzPanel_Hzb->setVisible(summary);
    RzPanel_Mxb->setVisible(!summary);
    // Unticked on every switch: only summarySql reads allPartners, and the box is hidden in the
    // detail view. The summary thus begins without the partners that had no movement.
    chkAll->setChecked(false);
    chkAll->setVisible(summary);
}

void LedgerWindow::rMxbClick()
{
    rMxb->setChecked(true);
    // Comes before the search because it changes chkAll, which criteria() reads.
    showView(false);
    btnSearch1Click();
}

void LedgerWindow::rHzbClick()
{
    rHzb->setChecked(true);
    showView(true);
    btnSearch1Click();
}

// handleListKeys sees the key first; what it does not take goes to QDialog, where Esc closes the
// window.
void LedgerWindow::keyPressEvent(QKeyEvent *event)
{
    if (!handleListKeys(m_panel, event, [this] { btnSearch1Click(); }))
        QDialog::keyPressEvent(event);
}

void LedgerWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int h = event->size().height();
    // Up to a window height of 650 the lower part stays at 205. Above that it takes half of what
    // remains after 260, less 40: 680 gives 170, 900 gives 280.
    RzPanel_Djxx->setFixedHeight(h <= 650 ? 205 : (h - 260) / 2 - 40);
}

// The two windows differ only in the LedgerKind handed down, which supplies the captions, the
// partner side and the name of the saved grid layout.
TF_Yskgl::TF_Yskgl(QWidget *parent) : LedgerWindow(receivablesLedger(), parent) {}
TF_Yfkgl::TF_Yfkgl(QWidget *parent) : LedgerWindow(payablesLedger(), parent) {}

} // namespace jxc::accounts
