/*
 * Keeps a list of goods with a label count for each and prints barcode labels from it. Text typed
 * into tkey filters the pick panel, a chosen row puts its code back into tkey, and btnAddClick
 * passes code and count to LabelLogic. TF_Tmdy_Modi changes the count of a row already listed. The
 * grids only display what LabelLogic's queries return, so adding, changing and deleting write
 * through the logic first and then call reloadList.
 */
#include "masterdata/goods/tmdy.h"

#include "core/base/prompt.h"
#include "masterdata/goods/goodsui.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "report/designer.h"
#include "report/reportmodel.h"
#include "ui/compactbutton.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/keywordedit.h"
#include "ui/texttone.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

// The shared least width keeps two-character captions such as "修改" from making narrower buttons
// than their neighbours.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    QPushButton *b = formButton(parent, name, text);
    setLeastButtonWidth(b, 72);
    return b;
}

// The length limit and the validator work together: 4 digits allow 0 to 9999, 3 digits allow 0 to
// 999. An empty box is still possible while editing, and toInt() then turns it into 0, so the
// logic classes receive 0 and decide about it.
QLineEdit *makeCountEdit(QWidget *parent, int digits)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edtSl"));
    e->setMaxLength(digits);
    e->setValidator(new QIntValidator(0, digits >= 4 ? 9999 : 999, e));
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(70);
    return e;
}

// The window is both parent of the shortcut and context of the connection, so a callback that
// captures the window cannot run after it is gone.
void shortcut(QWidget *w, int key, const std::function<void()> &f)
{
    QObject::connect(new QShortcut(QKeySequence(key), w), &QShortcut::activated, w, f);
}

} // namespace

// --- count dialog -------------------------------------------------------------------------------------

TF_Tmdy_Modi::TF_Tmdy_Modi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Tmdy_Modi"));
    setWindowTitle(QStringLiteral("条码数量"));
    setMinimumWidth(300);
    auto *hint = new QLabel(QStringLiteral("请输入所选商品要打印条码的数量"), this);
    setTextTone(hint, TextTone::Caption, QStringLiteral("font-weight:bold;"));
    lblSn = new QLabel(this);
    lblSn->setObjectName(QStringLiteral("lblSn"));
    edtSl = makeCountEdit(this, 4);
    btnSave = button(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(10);
    form->addWidget(new QLabel(QStringLiteral("商品编号："), this), 0, 0, Qt::AlignRight);
    form->addWidget(lblSn, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("条码数量："), this), 1, 0, Qt::AlignRight);
    form->addWidget(edtSl, 1, 1, Qt::AlignLeft);
    auto *buttons = dialogButtonRow({btnSave, btnExit});
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 14, 18, 12);
    v->setSpacing(12);
    v->addWidget(hint);
    v->addLayout(form);
    v->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &TF_Tmdy_Modi::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    shortcut(this, Qt::Key_F5, [this] { btnSaveClick(); });
}

// The dialog object is reused, so this has to run before it is opened: it replaces the row id that
// btnSaveClick writes to as well as the visible values.
void TF_Tmdy_Modi::setRow(qint64 id, const QString &code, int count)
{
    m_id = id;
    lblSn->setText(code);
    edtSl->setText(QString::number(count));
    edtSl->selectAll();
    edtSl->setFocus();
}

void TF_Tmdy_Modi::btnSaveClick()
{
    // A refused count leaves the dialog open; only a stored one closes it.
    if (m_logic.setCount(m_id, edtSl->text().trimmed().toInt()))
        accept();
}

// --- barcode window ---------------------------------------------------------------------------------------

TF_Tmdy::TF_Tmdy(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Tmdy"));
    setWindowTitle(QStringLiteral("条码打印"));
    resize(760, 500);

    tkey = new KeywordEdit(this);
    tkey->setObjectName(QStringLiteral("tkey"));
    tkey->setPlaceholderText(QStringLiteral("回车键开始查询"));
    tkey->setToolTip(QStringLiteral("回车键开始查询"));
    tkey->setMinimumWidth(170);
    btnKey = button(this, "btnKey", QStringLiteral("…"));
    makeCompactButton(btnKey);
    edtSl = makeCountEdit(this, 3);
    btnAdd = button(this, "btnAdd", QStringLiteral("增加(F4)"));
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new QLabel(QStringLiteral("输入要添加商品的相关信息进行查找(F2)："), this));
    top->addWidget(tkey, 1);
    top->addWidget(btnKey);
    top->addSpacing(10);
    top->addWidget(new QLabel(QStringLiteral("打印数量(F3)："), this));
    top->addWidget(edtSl);
    top->addWidget(btnAdd);

    dbgTm = new DataGrid(this);
    dbgTm->setObjectName(QStringLiteral("dbgTm"));
    dbgTm->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100)->setFooterCount(QStringLiteral("商品合计："));
    dbgTm->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 200);
    dbgTm->addColumn(QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 130);
    setJeColumnFormat(dbgTm->addColumn(QStringLiteral("g_sj"), QStringLiteral("零售价"), 80));
    // The footers count different things: with two goods of 2 and 3 labels, the code column shows
    // 2 and this one 5.
    GridColumn *count = dbgTm->addColumn(QStringLiteral("tm_sl"), QStringLiteral("数量"), 60);
    count->setCurrency(true);
    count->setDisplayFormat(QStringLiteral("0"));
    count->setFooterSum();
    count->setFooterFormat(QStringLiteral("0"));
    dbgTm->setColumnAutoWidth(true);
    // Focus goes to the grid's inner view, not to the DataGrid, so the filter sits there and
    // eventFilter compares with view().
    dbgTm->view()->installEventFilter(this);

    btnModi = button(this, "btnModi", QStringLiteral("修改"));
    btnDele = button(this, "btnDele", QStringLiteral("删除"));
    btn_Prin = button(this, "btn_Prin", QStringLiteral("打印"));
    btnDesign = button(this, "btnDesign", QStringLiteral("条码设置"));
    btnExit = button(this, "btnExit", QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(btnModi);
    buttons->addWidget(btnDele);
    buttons->addStretch();
    buttons->addWidget(btn_Prin);
    buttons->addWidget(btnDesign);
    buttons->addWidget(btnExit);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 10);
    v->setSpacing(8);
    v->addLayout(top);
    v->addWidget(dbgTm, 1);
    v->addLayout(buttons);

    // The pick panel, over the list while the operator looks for goods.
    pnlPick = new QFrame(this);
    pnlPick->setObjectName(QStringLiteral("pnlPick"));
    pnlPick->setFrameShape(QFrame::StyledPanel);
    pnlPick->setAutoFillBackground(true);
    pnlPick->setStyleSheet(QStringLiteral("#pnlPick{background:#f4f6fa;border:1px solid #7a8aa6;}"));
    dbgPick = new DataGrid(pnlPick);
    dbgPick->setObjectName(QStringLiteral("dbgPick"));
    dbgPick->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100)->setFooterText(QStringLiteral("商品合计:"));
    dbgPick->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180)->setFooterCount();
    dbgPick->addColumn(QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 120);
    setJeColumnFormat(dbgPick->addColumn(QStringLiteral("g_sj"), QStringLiteral("零售价"), 80));
    dbgPick->setColumnAutoWidth(true);
    auto *pv = new QVBoxLayout(pnlPick);
    pv->setContentsMargins(4, 4, 4, 4);
    pv->addWidget(dbgPick);
    pnlPick->hide();

    connect(btnAdd, &QPushButton::clicked, this, &TF_Tmdy::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_Tmdy::btnModiClick);
    connect(btnDele, &QPushButton::clicked, this, &TF_Tmdy::btnDeleClick);
    connect(btn_Prin, &QPushButton::clicked, this, &TF_Tmdy::btn_PrinClick);
    connect(btnDesign, &QPushButton::clicked, this, &TF_Tmdy::btnDesignClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnKey, &QPushButton::clicked, this, &TF_Tmdy::btnKeyClick);
    // textEdited fires for user input but not for setText() or clear(). That lets pickChosen,
    // formActivate and the F2 shortcut change the box without opening the panel.
    connect(tkey, &QLineEdit::textEdited, this, &TF_Tmdy::filterPick);
    // Enter opens the panel for the present text even if it has not changed, for example after the
    // panel was closed.
    connect(tkey, &QLineEdit::returnPressed, this, [this] { filterPick(tkey->text()); });
    connect(dbgPick, &DataGrid::rowDoubleClicked, this, &TF_Tmdy::pickChosen);
    connect(dbgTm, &DataGrid::rowDoubleClicked, this, &TF_Tmdy::btnModiClick);
    edtSl->installEventFilter(this);
    // A line edit with a validator emits returnPressed only for acceptable input, so Enter in an
    // empty box does nothing, while F4 and the button still reach btnAddClick.
    connect(edtSl, &QLineEdit::returnPressed, this, &TF_Tmdy::btnAddClick);

    shortcut(this, Qt::Key_F2, [this] {
        tkey->clear();
        tkey->setFocus();
    });
    shortcut(this, Qt::Key_F3, [this] {
        // F3 puts the count back to 1 before selecting it, so a number typed earlier is not
        // carried over.
        edtSl->setText(QStringLiteral("1"));
        edtSl->setFocus();
        edtSl->selectAll();
    });
    shortcut(this, Qt::Key_F4, [this] { btnAddClick(); });
}

TF_Tmdy_Modi *TF_Tmdy::countDialog()
{
    // Created on first use and then kept; as a child of this window it is deleted with it.
    if (!m_modi)
        m_modi = new TF_Tmdy_Modi(this);
    return m_modi;
}

void TF_Tmdy::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

void TF_Tmdy::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Minimising is a spontaneous hide and keeps the contents. After a real hide the grids can be
    // emptied, because formActivate queries both again at the next show.
    if (!event->spontaneous()) {
        pnlPick->hide();
        dbgTm->clearData();
        dbgPick->clearData();
    }
}

void TF_Tmdy::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The panel is in no layout, so it has to be placed again by hand whenever the window changes
    // size.
    placePick();
}

bool TF_Tmdy::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the count box or the list closes the pick panel.
    if (event->type() == QEvent::FocusIn && (watched == edtSl || watched == dbgTm->view()))
        pnlPick->hide();
    // The event is passed on, so closing the panel does not swallow the focus change itself.
    return QDialog::eventFilter(watched, event);
}

void TF_Tmdy::formActivate()
{
    tkey->clear();
    edtSl->setText(QStringLiteral("1"));
    pnlPick->hide();
    reloadList();
    const ListQuery pick = LabelLogic::pickQuery();
    // A filter left from the previous search is removed, so the panel starts with the full result
    // of the new query.
    dbgPick->clearFilter();
    dbgPick->setQuery(pick.sql, pick.binds);
    tkey->setFocus();
}

void TF_Tmdy::reloadList(qint64 selectId)
{
    const ListQuery q = LabelLogic::listQuery();
    dbgTm->setQuery(q.sql, q.binds);
    // A new query does not by itself keep the operator's row, so it is looked up again by id. With
    // an id of 0 or below the first row becomes current, if there is one.
    if (selectId > 0)
        selectGridRow(dbgTm, QStringLiteral("id"), QString::number(selectId));
    else if (!dbgTm->isEmpty())
        dbgTm->setCurrentRow(0);
}

// --- the pick panel ----------------------------------------------------------------------------------------

void TF_Tmdy::placePick()
{
    // The panel hangs 2 pixels below the search box and keeps 12 pixels from the window's edges.
    // In a window 760 wide with the box at x = 300, the width is min(560, 448) = 448. The lower
    // bounds of 200 and 120 are applied last, so a very small window cannot produce a negative
    // size.
    const QPoint at = tkey->mapTo(this, QPoint(0, tkey->height() + 2));
    const int w = qMin(560, width() - at.x() - 12);
    const int h = qMin(280, height() - at.y() - 12);
    pnlPick->setGeometry(at.x(), at.y(), qMax(w, 200), qMax(h, 120));
}

void TF_Tmdy::showPick()
{
    placePick();
    pnlPick->show();
    // The panel shares its area with dbgTm, a sibling widget, and must be on top to be seen.
    pnlPick->raise();
}

void TF_Tmdy::filterPick(const QString &text)
{
    showPick();
    filterGoodsPick(dbgPick, text);
}

void TF_Tmdy::btnKeyClick()
{
    // The button opens the unfiltered list, so it acts only while the box is empty; otherwise the
    // list would not match the text.
    if (!tkey->text().isEmpty())
        return;
    dbgPick->clearFilter();
    showPick();
}

void TF_Tmdy::pickChosen()
{
    if (dbgPick->isEmpty() || dbgPick->currentRow() < 0)
        return;
    tkey->setText(dbgPick->currentText(QStringLiteral("g_sn")));
    pnlPick->hide();
    // Moving on to the count lets the operator type a number and press Enter, which runs
    // btnAddClick.
    edtSl->setFocus();
    edtSl->selectAll();
}

// --- commands -------------------------------------------------------------------------------------------------

void TF_Tmdy::btnAddClick()
{
    pnlPick->hide();
    // On refusal the text and count stay in place for correction.
    if (!m_logic.add(tkey->text(), edtSl->text().trimmed().toInt()))
        return;
    reloadList();
    // The code has to be read before tkey is cleared. reloadList() has just made the first row
    // current, and the selection below moves on to the goods just added.
    const QString code = tkey->text().trimmed();
    selectGridRow(dbgTm, QStringLiteral("g_sn"), code);
    tkey->clear();
    tkey->setFocus();
}

void TF_Tmdy::btnModiClick()
{
    if (dbgTm->isEmpty() || dbgTm->currentRow() < 0)
        return;
    const qint64 id = dbgTm->currentValue(QStringLiteral("id")).toLongLong();
    TF_Tmdy_Modi *dialog = countDialog();
    // tm_sl is read as a number with decimals and cut to a whole one, so 2.0 opens as 2.
    dialog->setRow(id, dbgTm->currentText(QStringLiteral("g_sn")),
                   int(dbgTm->currentValue(QStringLiteral("tm_sl")).toDouble()));
    // The result of the dialog is not needed: the list is reloaded either way and returns to the
    // same row, so cancelling merely refreshes it.
    runDialog(dialog);
    reloadList(id);
}

void TF_Tmdy::btnDeleClick()
{
    if (dbgTm->isEmpty() || dbgTm->currentRow() < 0)
        return;
    // If nothing was removed, the list, the current row and the search text stay as they are.
    if (!m_logic.remove(dbgTm->currentValue(QStringLiteral("id")).toLongLong()))
        return;
    reloadList();
    tkey->clear();
    tkey->setFocus();
}

void TF_Tmdy::btn_PrinClick()
{
    if (dbgTm->isEmpty())
        return;
    report::Report rep;
    QString error;
    // The report is built by LabelLogic and not from the grid's cells; on failure it supplies the
    // message shown to the operator.
    if (!LabelLogic::barcodeReport(rep, &error)) {
        prompt().information(error);
        return;
    }
    showLabels(rep, this);
}

void TF_Tmdy::btnDesignClick()
{
    // The designer gets the label rows as data under the name kLabelDataset. Unlike printing, this
    // works with an empty list too, so a template can be edited before goods are added.
    report::designTemplate(LabelLogic::barcodeTemplatePath(), {{kLabelDataset, LabelLogic::labelRows()}}, this);
}

} // namespace jxc::masterdata
