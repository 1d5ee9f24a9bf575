/*
 * Shows two lists on two tabs, goods stock on the first and open customer balances on the second,
 * with a customer picker floating over the second. A real show runs formActivate, which resets the
 * filters, loads the picker and runs the stock search; switching tabs resets that tab's filter and
 * searches again. The searches build their SQL in kcbjlogic and hand it to showRows. m_alarm keeps
 * the last stock query for printing, m_khSn and m_pickedName remember the picked customer, and
 * m_refilling mutes the change signals while code refills the controls.
 */
#include "stock/kcbj.h"

#include "masterdata/listwindow.h"
#include "stock/kcbjlogic.h"
#include "stock/stockui.h"
#include "ui/compactbutton.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/keywordedit.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jxc::stock {

namespace {

// The picture on the left of the window: a bell drawn in code.
QPixmap bellPicture()
{
    // The curve starts and ends at y 110 with both control points at y 60, so the top of the bell
    // is at (110 + 3*60 + 3*60 + 110) / 8 = 72.5, well above the text that starts at y 160.
    QPixmap p(120, 400);
    p.fill(QColor(0xf3, 0xf7, 0xfc));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0xf0, 0xb4, 0x29));
    QPainterPath bell;
    bell.moveTo(30, 110);
    bell.cubicTo(30, 60, 90, 60, 90, 110);
    bell.lineTo(98, 130);
    bell.lineTo(22, 130);
    bell.closeSubpath();
    g.drawPath(bell);
    g.drawEllipse(QPointF(60, 136), 8, 8);
    // The shapes were drawn without an outline, but text is drawn with the pen, so a real pen has
    // to be set before drawText or the words would not appear.
    g.setPen(QColor(0x1f, 0x4e, 0x8c));
    QFont f = g.font();
    f.setPointSize(14);
    f.setBold(true);
    g.setFont(f);
    g.drawText(QRectF(0, 160, 120, 120), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("今\n日\n提\n醒"));
    return p;
}

GridColumn *numberColumn(DataGrid *grid, const char *field, const char *caption, int width, const QString &pattern)
{
    // Field names are plain ASCII, while the captions are narrow literals with Chinese text and
    // need fromUtf8. The column is returned so that a caller can add a footer to it.
    GridColumn *c = grid->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width);
    c->setCurrency(true);
    c->setDisplayFormat(pattern);
    return c;
}

} // namespace

TF_Kcbj::TF_Kcbj(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Kcbj"));
    setWindowTitle(QStringLiteral("今日事件提醒"));

    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(bellPicture());
    Image1->setScaledContents(true);
    Image1->setFixedWidth(110);

    cxPage = new QTabWidget(this);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    // The pages are made without a parent because addTab hands them to the tab widget, which then
    // owns them.
    cxTab3 = new QWidget;
    cxTab3->setObjectName(QStringLiteral("cxTab3"));
    cxTab1 = new QWidget;
    cxTab1->setObjectName(QStringLiteral("cxTab1"));
    cxPage->addTab(cxTab3, QStringLiteral("商品库存量报警"));
    cxPage->addTab(cxTab1, QStringLiteral("我方收款提醒"));

    // The stock alarm.
    btn_Exit3 = toolButton(cxTab3, "btn_Exit3", QStringLiteral("退出"));
    btn_Prin3 = toolButton(cxTab3, "btn_Prin3", QStringLiteral("打印"));
    btn_Export3 = toolButton(cxTab3, "btn_Export3", QStringLiteral("导出"));
    tkey = new KeywordEdit(cxTab3);
    tkey->setObjectName(QStringLiteral("tkey"));
    comCk = new CodeComboBox(cxTab3);
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk->setMinimumWidth(130);
    btnSearch3 = toolButton(cxTab3, "btnSearch3", QStringLiteral("查询(F2)"));
    cxGrid3View = new DataGrid(cxTab3);
    cxGrid3View->setObjectName(QStringLiteral("cxGrid3View"));
    cxGrid3View->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100)->setFooterText(QStringLiteral("商品合计："));
    cxGrid3View->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180)->setFooterCount();
    cxGrid3View->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    cxGrid3View->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
    cxGrid3View->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    GridColumn *kc = numberColumn(cxGrid3View, "kc", "当前库存", 90, QStringLiteral("0.00;-0.00"));
    kc->setFooterSum();
    kc->setFooterFormat(QStringLiteral("0.00;-0.00"));
    numberColumn(cxGrid3View, "g_zdkc", "最低库存", 90, QStringLiteral("0.00;-0.00"));
    cxGrid3View->setColumnAutoWidth(true);
    // The row is ignored, as both actions work on the whole list. exportActive picks its grid by
    // the current tab, which is the stock tab whenever this menu is open.
    cxGrid3View->setContextMenuHook([this](QMenu *menu, int) {
        menu->addAction(QStringLiteral("导出到Excel(&E)"), this, &TF_Kcbj::exportActive)->setObjectName(QStringLiteral("btnRExcel"));
        menu->addAction(QStringLiteral("打印(&Z)"), this, &TF_Kcbj::btn_Prin3Click)->setObjectName(QStringLiteral("btnRPrin"));
    });
    auto *tools3 = new QHBoxLayout;
    for (QPushButton *b : {btn_Exit3, btn_Prin3, btn_Export3})
        tools3->addWidget(b);
    tools3->addStretch();
    auto *filter3 = new QHBoxLayout;
    auto *keyColumn = new QVBoxLayout;
    keyColumn->addWidget(new QLabel(QStringLiteral("输入商品相关信息进行查询："), cxTab3));
    keyColumn->addWidget(tkey);
    auto *ckColumn = new QVBoxLayout;
    ckColumn->addWidget(new QLabel(QStringLiteral("当前仓库："), cxTab3));
    ckColumn->addWidget(comCk);
    filter3->addLayout(keyColumn, 1);
    filter3->addLayout(ckColumn);
    filter3->addWidget(btnSearch3, 0, Qt::AlignBottom);
    auto *v3 = new QVBoxLayout(cxTab3);
    v3->addLayout(tools3);
    v3->addLayout(filter3);
    v3->addWidget(cxGrid3View, 1);

    // The receivables.
    tKhName = new QLineEdit(cxTab1);
    tKhName->setObjectName(QStringLiteral("tKhName"));
    btnGhsSele = toolButton(cxTab1, "btnGhsSele", QStringLiteral("..."));
    makeCompactButton(btnGhsSele, 32);
    btnSearch1 = toolButton(cxTab1, "btnSearch1", QStringLiteral("查询(F2)"));
    btn_Exit = toolButton(cxTab1, "btn_Exit", QStringLiteral("退出"));
    btn_Export = toolButton(cxTab1, "btn_Export", QStringLiteral("导出"));
    cxGrid1View = new DataGrid(cxTab1);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    cxGrid1View->addColumn(QStringLiteral("kh_name"), QStringLiteral("客户名称"), 160)->setFooterCount(QStringLiteral("记录数："));
    cxGrid1View->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120);
    cxGrid1View->addColumn(QStringLiteral("k_rq"), QStringLiteral("开单日期"), 90);
    GridColumn *je = numberColumn(cxGrid1View, "k_ljje", "欠款金额", 100, QStringLiteral("￥,0.00;-￥,0.00"));
    je->setFooterSum();
    je->setFooterFormat(QStringLiteral(",0.00;-,0.00"));
    cxGrid1View->addColumn(QStringLiteral("k_fkfs"), QStringLiteral("收款方式"), 80);
    cxGrid1View->addColumn(QStringLiteral("k_djtxt"), QStringLiteral("单据类型"), 90);
    cxGrid1View->addColumn(QStringLiteral("k_note"), QStringLiteral("备注"), 140);
    cxGrid1View->setColumnAutoWidth(true);
    // Gives the balance column red text; other fields get an invalid QColor, meaning no colour of
    // their own.
    cxGrid1View->setTextColorRule([](int, const QString &field) {
        return field == QLatin1String("k_ljje") ? QColor(Qt::red) : QColor();
    });
    auto *tools1 = new QHBoxLayout;
    tools1->addWidget(new QLabel(QStringLiteral("客户名称："), cxTab1));
    tools1->addWidget(tKhName, 1);
    tools1->addWidget(btnGhsSele);
    tools1->addWidget(btnSearch1);
    tools1->addWidget(btn_Export);
    tools1->addWidget(btn_Exit);
    auto *v1 = new QVBoxLayout(cxTab1);
    v1->addLayout(tools1);
    v1->addWidget(cxGrid1View, 1);

    // The customer picker over the receivables tab.
    RzPanel_Kh = new QFrame(cxTab1);
    RzPanel_Kh->setObjectName(QStringLiteral("RzPanel_Kh"));
    RzPanel_Kh->setFrameShape(QFrame::Box);
    RzPanel_Kh->setAutoFillBackground(true);
    chkKhAll = new QCheckBox(QStringLiteral("查询全部客户"), RzPanel_Kh);
    chkKhAll->setObjectName(QStringLiteral("chkKhAll"));
    cxGridKhView = new DataGrid(RzPanel_Kh);
    cxGridKhView->setObjectName(QStringLiteral("cxGridKhView"));
    cxGridKhView->addColumn(QStringLiteral("kh_sn"), QStringLiteral("编号"), 70);
    cxGridKhView->addColumn(QStringLiteral("kh_name"), QStringLiteral("客户名称"), 150);
    cxGridKhView->addColumn(QStringLiteral("kh_lxr"), QStringLiteral("联系人"), 70);
    cxGridKhView->addColumn(QStringLiteral("kh_tele"), QStringLiteral("联系电话"), 100);
    cxGridKhView->addColumn(QStringLiteral("kh_address"), QStringLiteral("联系地址"), 150);
    btnOK2 = toolButton(RzPanel_Kh, "btnOK2", QStringLiteral("确定(F5)"));
    btnExit2 = toolButton(RzPanel_Kh, "btnExit2", QStringLiteral("退出(Esc)"));
    auto *pv = new QVBoxLayout(RzPanel_Kh);
    pv->addWidget(chkKhAll);
    pv->addWidget(cxGridKhView, 1);
    auto *pb = dialogButtonRow({btnOK2, btnExit2});
    pv->addLayout(pb);
    RzPanel_Kh->resize(600, 300);
    RzPanel_Kh->hide();

    kctx = new QLabel(this);
    kctx->setObjectName(QStringLiteral("kctx"));
    qktx = new QLabel(this);
    qktx->setObjectName(QStringLiteral("qktx"));
    for (QLabel *l : {kctx, qktx})
        l->setStyleSheet(QStringLiteral("color:#c00000;font-weight:bold"));
    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("库存提醒："), this));
    footer->addWidget(kctx);
    footer->addSpacing(30);
    footer->addWidget(new QLabel(QStringLiteral("欠款提醒："), this));
    footer->addWidget(qktx);
    footer->addStretch();

    auto *h = new QHBoxLayout;
    h->addWidget(Image1);
    h->addWidget(cxPage, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(h, 1);
    v->addLayout(footer);
    resize(900, 520);

    connect(btnSearch3, &QPushButton::clicked, this, &TF_Kcbj::btnSearch3Click);
    connect(btnSearch1, &QPushButton::clicked, this, &TF_Kcbj::btnSearch1Click);
    connect(btn_Prin3, &QPushButton::clicked, this, &TF_Kcbj::btn_Prin3Click);
    connect(btn_Export3, &QPushButton::clicked, this, &TF_Kcbj::exportActive);
    connect(btn_Export, &QPushButton::clicked, this, &TF_Kcbj::exportActive);
    // reject() hides the dialog, which leads to hideEvent and the release of the rows.
    connect(btn_Exit3, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnGhsSele, &QPushButton::clicked, this, &TF_Kcbj::btnGhsSeleClick);
    connect(btnOK2, &QPushButton::clicked, this, &TF_Kcbj::btnOK2Click);
    connect(btnExit2, &QPushButton::clicked, RzPanel_Kh, &QWidget::hide);
    connect(cxGridKhView, &DataGrid::rowDoubleClicked, this, &TF_Kcbj::btnOK2Click);
    // clicked is emitted for user action and not for setChecked, so showPicker can reset the box
    // without starting chkKhAllClick.
    connect(chkKhAll, &QCheckBox::clicked, this, &TF_Kcbj::chkKhAllClick);
    // textEdited reports typing but not setText or clear. With textChanged, taking a customer in
    // btnOK2Click would open the picker again at once.
    connect(tKhName, &QLineEdit::textEdited, this, &TF_Kcbj::nameEdited);
    // Enter runs the tab's search (in the name edit: with the name as typed).
    connect(tkey, &QLineEdit::returnPressed, this, &TF_Kcbj::btnSearch3Click);
    connect(tKhName, &QLineEdit::returnPressed, this, [this] {
        RzPanel_Kh->hide();
        btnSearch1Click();
    });
    // Refilling the combo changes its index too; the flag keeps those changes from running
    // searches on a half-filled combo.
    connect(comCk, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_refilling)
            btnSearch3Click();
    });
    // Connected after the tabs were added, so building the window does not count as a page change.
    connect(cxPage, &QTabWidget::currentChanged, this, &TF_Kcbj::pageChanged);
}

TF_Kcbj::~TF_Kcbj()
{
    // The grids are child widgets that the QWidget destructor deletes after this body, so the
    // pointers are still valid here.
    cxGrid3View->clearData();
    cxGrid1View->clearData();
    cxGridKhView->clearData();
}

void TF_Kcbj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window is a spontaneous show; resetting then would throw away the
    // user's filter and tab.
    if (!event->spontaneous())
        formActivate();
}

void TF_Kcbj::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Minimising keeps the lists. After a real hide they can go, because the next show loads them
    // again in formActivate.
    if (event->spontaneous())
        return;
    cxGrid3View->clearData();
    cxGrid1View->clearData();
    cxGridKhView->clearData();
}

void TF_Kcbj::refillWarehouses()
{
    // Suppresses the combo's search while it is refilled; the callers run one search themselves
    // afterwards. The flag is cleared unconditionally at the end, so a caller's own guarded
    // stretch would end here as well, which is why formActivate closes its guard before calling.
    m_refilling = true;
    fillWarehouseCombo(comCk, true);
    tkey->clear();
    m_refilling = false;
}

void TF_Kcbj::formActivate()
{
    // Going back to the first tab would otherwise run pageChanged, and with it a refill and a
    // search that are done below anyway.
    m_refilling = true;
    cxPage->setCurrentWidget(cxTab3);
    m_refilling = false;
    refillWarehouses();
    showRows(cxGridKhView, customerPickerSql());
    RzPanel_Kh->hide();
    tKhName->clear();
    m_khSn.clear();
    m_pickedName.clear();
    cxGrid1View->clearData();
    // Runs after the refill, because the search reads the warehouse and the keyword from the
    // controls.
    btnSearch3Click();
    // The label is set here and not in the search, so it holds the count found on opening with an
    // empty keyword; later filtered searches leave it as it is. The receivables label stays blank
    // until their search has run.
    kctx->setText(countLabel(cxGrid3View->isEmpty() ? 0 : cxGrid3View->rowCount()));
    qktx->clear();
    tkey->setFocus();
}

void TF_Kcbj::pageChanged(int index)
{
    if (m_refilling)
        return;
    // Entering the receivables drops the earlier name and pick, so the search below finds an empty
    // name and lists the customers without a filter.
    if (cxPage->widget(index) == cxTab1) {
        tKhName->clear();
        m_khSn.clear();
        m_pickedName.clear();
        btnSearch1Click();
    } else {
        refillWarehouses();
        btnSearch3Click();
    }
}

void TF_Kcbj::btnSearch3Click()
{
    if (comCk->count() == 0) {  // bound to no warehouse: nothing to list
        // Emptying the query along with the grid also makes btn_Prin3Click return early, so an
        // older list cannot be printed.
        m_alarm = {};
        cxGrid3View->clearData();
        return;
    }
    m_alarm = stockAlarmSql(comCk->currentCode(), tkey->text());
    showRows(cxGrid3View, m_alarm);
}

void TF_Kcbj::btnSearch1Click()
{
    const QString name = tKhName->text().trimmed();
    SqlText sql;
    // Three cases: no name, or the words for all customers, lists everyone; a name still equal to
    // the pick searches by code; other text searches by name. The code matters because the name
    // search matches parts: after picking a customer 华联, a search by name would also bring in
    // 华联超市, while the code brings just the one picked.
    if (name.isEmpty() || name == QStringLiteral("全部客户"))
        sql = receivablesSql();
    else if (!m_khSn.isEmpty() && name == m_pickedName)
        sql = receivablesSql(m_khSn);
    else
        sql = receivablesByNameSql(name);
    showRows(cxGrid1View, sql);
    qktx->setText(countLabel(cxGrid1View->rowCount()));
}

void TF_Kcbj::btn_Prin3Click()
{
    // The print runs the stored query again instead of reading the edits, so a keyword typed but
    // not yet searched has no effect. The warehouse name can come from the combo, since a change
    // there by the user starts a new search.
    if (cxGrid3View->isEmpty() || m_alarm.isEmpty())
        return;
    previewReport(reminderReport(report::ReportDataset::fromSql(m_alarm.sql, m_alarm.binds), comCk->currentText()),
                  this);
}

void TF_Kcbj::exportActive()
{
    exportGridWithDialog(cxPage->currentWidget() == cxTab1 ? cxGrid1View : cxGrid3View, this);
}

void TF_Kcbj::showPicker(const QString &filter)
{
    // Unticks the box left from an earlier use; it acts as a one-time command, not as a lasting
    // filter.
    chkKhAll->setChecked(false);
    showRows(cxGridKhView, customerPickerSql(filter));
    // The position is mapped to cxTab1 because that is the panel's parent. A name edit at (80, 9)
    // that is 24 high puts the panel at (80, 33), right below it.
    const QPoint at = tKhName->mapTo(cxTab1, QPoint(0, tKhName->height()));
    RzPanel_Kh->move(at);
    RzPanel_Kh->show();
    RzPanel_Kh->raise();
}

void TF_Kcbj::nameEdited(const QString &text)
{
    // A name typed over a pick no longer names the picked customer.
    if (text.trimmed() != m_pickedName)
        m_khSn.clear();
    showPicker(text);
    // Focus stays in the edit so that typing can go on while the list narrows with each change.
    tKhName->setFocus();
}

// A null filter lists the customers without a name condition, whatever the edit holds.
void TF_Kcbj::btnGhsSeleClick() { showPicker(QString()); }

void TF_Kcbj::btnOK2Click()
{
    if (cxGridKhView->currentRow() < 0)
        return;
    // Name and code are stored before the search, which compares the edit with m_pickedName to
    // decide whether m_khSn still applies.
    m_pickedName = cxGridKhView->currentText(QStringLiteral("kh_name"));
    m_khSn = cxGridKhView->currentText(QStringLiteral("kh_sn"));
    tKhName->setText(m_pickedName);
    RzPanel_Kh->hide();
    btnSearch1Click();
}

void TF_Kcbj::chkKhAllClick()
{
    // Clearing the name is what widens the search; the box's own state is not read.
    tKhName->clear();
    m_khSn.clear();
    m_pickedName.clear();
    RzPanel_Kh->hide();
    btnSearch1Click();
}

void TF_Kcbj::keyPressEvent(QKeyEvent *event)
{
    // While the picker is open, Escape closes just the picker and F5 takes its current row.
    // Without the early return, Escape would reach QDialog and close the whole window.
    if (RzPanel_Kh->isVisible()) {
        if (event->key() == Qt::Key_Escape) {
            RzPanel_Kh->hide();
            return;
        }
        if (event->key() == Qt::Key_F5) {
            btnOK2Click();
            return;
        }
    }
    if (event->key() == Qt::Key_F2) {
        if (cxPage->currentWidget() == cxTab1)
            btnSearch1Click();
        else
            btnSearch3Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace jxc::stock
