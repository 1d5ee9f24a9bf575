/*
 * Dialog that lists the wallet payment records of a period, filtered by keyword and payment kind,
 * and can delete, export or print them. The constructor only builds and connects the widgets;
 * showing the dialog runs formActivate, which resets the period and starts the first search. Each
 * search gives the grid its query and remembers the period it used, which the print reads later.
 * Hiding the dialog empties the grid, so each new showing starts from a fresh query.
 */
#include "trade/wxcx.h"

#include "core/base/prompt.h"
#include "core/db/progress.h"
#include "docframe/docprint.h"
#include "masterdata/listwindow.h"
#include "report/reportpreview.h"
#include "trade/wxcxlogic.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/gridexport.h"
#include "ui/keywordedit.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace jxc::trade {

namespace {

} // namespace

TF_Wxcx::TF_Wxcx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Wxcx"));
    setWindowTitle(QStringLiteral("微信支付宝业务查询"));

    tdate11 = new DateEdit(this);
    tdate11->setObjectName(QStringLiteral("tdate11"));
    tdate12 = new DateEdit(this);
    tdate12->setObjectName(QStringLiteral("tdate12"));
    btnMenu1 = makeDatePresetButton(this, QStringLiteral("btnMenu1"));
    PopupMenu_Date = new DatePresetMenu(this);
    PopupMenu_Date->setPickers(tdate11, tdate12);
    tKey1 = new KeywordEdit(this);
    tKey1->setObjectName(QStringLiteral("tKey1"));
    comZffs = new QComboBox(this);
    comZffs->setObjectName(QStringLiteral("comZffs"));
    // The index in this box is cast to WalletKind by btnSearch1Click, so the entries of
    // kWalletKinds must stand in the order of that enum.
    comZffs->addItems(kWalletKinds);
    btnSearch1 = masterdata::formButton(this, "btnSearch1", "查询(F2)");
    btn_Dele = masterdata::formButton(this, "btn_Dele", "删除");
    btn_Export0 = masterdata::formButton(this, "btn_Export0", "导出");
    btn_Prin = masterdata::formButton(this, "btn_Prin", "打印");
    btn_Exit = masterdata::formButton(this, "btn_Exit", "退出");

    cxGrid1View = new DataGrid(this);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    // Field names are plain ASCII, but captions hold Chinese text and must be decoded as UTF-8.
    auto add = [this](const char *field, const char *caption, int width) {
        return cxGrid1View->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width);
    };
    add("gl_djh", "单据号", 130)->setFooterCount(QStringLiteral("记录数："));
    add("auth_code", "授权码", 160);
    GridColumn *xsje = add("xsje", "交易额", 90);
    xsje->setCurrency(true);
    xsje->setDisplayFormat(QStringLiteral("0.00;-0.00"));
    xsje->setFooterSum();
    xsje->setFooterFormat(QStringLiteral("0.00;-0.00"));
    add("trade_type", "交易类型", 130);
    add("wx_flag", "业务类型", 64);
    add("mch_create_ip", "操作员IP", 100);
    add("wx_time", "时间", 150);
    add("a_name", "操作员", 80);
    add("err_msg", "提示信息", 110);
    add("transaction_id", "机器订单号", 200);
    add("out_transaction_id", "第三方订单号", 200);
    // These columns use their field name as caption because they are not shown. id has to stay
    // among them: btn_DeleClick reads it from the current row to know which record to delete.
    for (const char *hidden : {"id", "out_trade_no", "refund_fee", "service", "out_refund_no", "refund_id", "mch_id",
                               "time_end"})
        add(hidden, hidden, 80)->setVisible(false);
    add("err_code", "错误代码", 80)->setVisible(false);

    auto *tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    tools->addWidget(tdate11);
    tools->addWidget(new QLabel(QStringLiteral("至"), this));
    tools->addWidget(tdate12);
    tools->addWidget(btnMenu1);
    tools->addSpacing(8);
    tools->addWidget(new QLabel(QStringLiteral("单号/操作员："), this));
    tools->addWidget(tKey1, 1);
    tools->addWidget(new QLabel(QStringLiteral("支付方式："), this));
    tools->addWidget(comZffs);
    tools->addWidget(btnSearch1);
    auto *actions = new QHBoxLayout;
    for (QPushButton *b : {btn_Dele, btn_Export0, btn_Prin})
        actions->addWidget(b);
    actions->addStretch();
    actions->addWidget(btn_Exit);
    auto *v = new QVBoxLayout(this);
    v->addLayout(tools);
    v->addWidget(cxGrid1View, 1);
    v->addLayout(actions);
    resize(1340, 640);

    connect(btnMenu1, &QToolButton::clicked, this, [this] { PopupMenu_Date->popupBelow(btnMenu1); });
    // Choosing a preset searches at once, with no click on the search button needed.
    connect(PopupMenu_Date, &DatePresetMenu::presetChosen, this, &TF_Wxcx::btnSearch1Click);
    connect(btnSearch1, &QPushButton::clicked, this, &TF_Wxcx::btnSearch1Click);
    connect(btn_Dele, &QPushButton::clicked, this, &TF_Wxcx::btn_DeleClick);
    connect(btn_Export0, &QPushButton::clicked, this, &TF_Wxcx::btn_Export0Click);
    connect(btn_Prin, &QPushButton::clicked, this, &TF_Wxcx::btn_PrinClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(tKey1, &QLineEdit::returnPressed, this, &TF_Wxcx::btnSearch1Click);
}

// Spontaneous events come from the window system, for example when a minimised window is restored.
// They are skipped so that the period and payment kind the user has set survive; only a show made
// by the program resets them.
void TF_Wxcx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

// The same test as in showEvent: minimising keeps the rows, while closing the dialog drops them.
// The next showing loads them again through formActivate.
void TF_Wxcx::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        cxGrid1View->clearData();
}

// The filters must be set before the search reads them. Opened on 17 March, the dialog lists 1 to
// 17 March, with the first payment kind chosen.
void TF_Wxcx::formActivate()
{
    const QDate today = QDate::currentDate();
    tdate11->setDate(QDate(today.year(), today.month(), 1));
    tdate12->setDate(today);
    comZffs->setCurrentIndex(0);
    btnSearch1Click();
    cxGrid1View->setFocus();
}

void TF_Wxcx::btnSearch1Click()
{
    // A combo box without a selection reports index -1; qMax turns that into 0, the first kind, so
    // the cast does not get a negative value.
    const docframe::SqlText s = wxcxSql(tdate11->date(), tdate12->date(), tKey1->text(),
                                        static_cast<WalletKind>(qMax(0, comZffs->currentIndex())));
    cxGrid1View->setQuery(s.sql, s.binds);
    // The print shows this list and this period, whatever is edited later.
    m_listFrom = tdate11->dateText();
    m_listTo = tdate12->dateText();
}

// Does nothing without a current row. The list is reloaded only when deletePaymentRecord returns
// true; otherwise the rows and the selection stay as they are.
void TF_Wxcx::btn_DeleClick()
{
    if (cxGrid1View->isEmpty() || cxGrid1View->currentRow() < 0)
        return;
    if (deletePaymentRecord(cxGrid1View->currentValue(QStringLiteral("id")).toLongLong()))
        cxGrid1View->reload();
}

void TF_Wxcx::btn_Export0Click() { exportGridWithDialog(cxGrid1View, this); }

void TF_Wxcx::btn_PrinClick()
{
    if (cxGrid1View->isEmpty())
        return;
    report::Report r = paymentListLayout();
    // The rows as the list holds them, in its order.
    std::optional<report::ReportDataset> data = report::gridRowsForPrint(*cxGrid1View);
    // Without a dataset from the grid there is nothing to print, and no preview opens.
    if (!data)
        return;
    // The dataset is registered under the report's own name, and the rows are moved into it, so
    // data must not be used after this line.
    r.setDataset(r.name, std::move(*data));
    // The period of the last search, not the pickers' present dates, so the heading matches the
    // printed rows even if the dates were changed without searching again.
    r.setVariable(QStringLiteral("date1"), m_listFrom);
    r.setVariable(QStringLiteral("date2"), m_listTo);
    r.setVariable(QStringLiteral("printTime"),
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    docframe::runDocumentReport(r, report::PrintMode::Preview, this);
}

// F2 is used up here. Other keys go on to QDialog, where Escape rejects the dialog and so leads to
// hideEvent.
void TF_Wxcx::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        btnSearch1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace jxc::trade
