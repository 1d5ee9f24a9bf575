/*
 * Guides the operator through an import in two pages of a stacked widget: choosing a workbook,
 * then checking the staged rows before they are written. Reading, testing and writing belong to
 * m_import; the dialog passes it the calling window's number, date and warehouse and shows its
 * rows in a grid. A successful reading enables the next button, and going back to the first page
 * resets the counters, so the file has to be read again. The dialog closes itself only after a
 * commit that ran through.
 */
#include "docframe/docimportdialog.h"

#include "core/db/db.h"
#include "docframe/docwindow.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "ui/datagrid.h"
#include "ui/desktopopener.h"
#include "ui/formatsetters.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace jxc::docframe {

namespace {

// The name depends on the kind, so one class can appear under three object names.
const char *formName(ImportKind k)
{
    switch (k) {
    case ImportKind::Purchase:
        return "TF_Cgjh_Import";
    case ImportKind::Sales:
        return "TF_Spxs_Import";
    case ImportKind::Count:
        break;
    }
    return "TF_Kcpd_Import";
}

QString caption(ImportKind k)
{
    switch (k) {
    case ImportKind::Purchase:
        return QStringLiteral("采购单据导入");
    case ImportKind::Sales:
        return QStringLiteral("销售单数据导入");
    case ImportKind::Count:
        break;
    }
    return QStringLiteral("盘点数据导入");
}

// The status symbol of a staged row: correct, a warning, refused.
QString symbol(int status)
{
    return status == 0 ? QStringLiteral("√") : (status == 1 ? QStringLiteral("!") : QStringLiteral("×"));
}

} // namespace

// Builds both pages at once and ends in formActivate(), which needs m_steps and btnNext3 to exist
// already. The importer keeps a pointer to the window's kind, so the window must outlive the
// dialog.
DocImportDialog::DocImportDialog(DocWindow &window, ImportKind importKind)
    : QDialog(&window), m_window(window), m_import(importKind, window.kind())
{
    setObjectName(QString::fromLatin1(formName(importKind)));
    setWindowTitle(caption(importKind));
    resize(760, 480);
    const bool count = importKind == ImportKind::Count;

    // --- step 1 -----------------------------------------------------------------------------
    auto *page1 = new QWidget(this);
    auto *RzPanel3 = new QGroupBox(QStringLiteral("第一步：准备导入数据"), page1);
    RzPanel3->setObjectName(QStringLiteral("RzPanel3"));
    auto *howto = new QLabel(page1);
    howto->setWordWrap(true);
    // Makes the template link clickable while the rest of the text cannot be selected. The href
    // "template" is only a token: linkActivated leads to urlExcelClick(), which works out the real
    // file.
    howto->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    howto->setObjectName(QStringLiteral("urlExcel"));
    const QString link = QStringLiteral("<a href=\"template\" style=\"color:#0000ff;\">软件提供的Excel模板</a>");
    QString text = QStringLiteral("<span style=\"color:#c00000;\"><b>操作说明：</b><br><br>1、编辑处理您要导入的Excel文件。格式必须和")
        + link + QStringLiteral("中的数据格式一致。否则，会导致导入操作失败。模板中红色标题的列必须填写。<br><br>");
    // The count names its warehouse in the text, taken from the window's comCk box if there is
    // one. It is read once, when the dialog is built, and escaped because the label shows rich
    // text.
    if (count)
        text += QStringLiteral("2、只能导入当前盘点仓库中存在的商品信息，在导入之前请准确选择盘点仓库。当前的盘点仓库是：<b>%1</b>"
                               "<br><br>注：只能导入商品编号准确的信息</span>")
                    .arg(window.findChild<QWidget *>(QStringLiteral("comCk"))
                             ? window.findChild<QComboBox *>(QStringLiteral("comCk"))->currentText().toHtmlEscaped()
                             : QString());
    else
        text += QStringLiteral("2、点击“打开文件”按钮，浏览打开整理好的Excel数据文件，点击“下一步”按钮，进入下个操作步骤的面板。<br><br>"
                               "3、在该面板上，每行数据第一列的符号，将标示出哪些数据记录可以导入，哪些是有问题的。"
                               "此时，用户可以点击“上一步”按钮，返回本面板重新编辑数据文件，或者点击“导入”按钮导入正确的数据记录。<br><br>"
                               "4、导入操作完成。点击“完成”按钮，结束当前导入操作。</span>");
    howto->setText(text);
    connect(howto, &QLabel::linkActivated, this, [this] { urlExcelClick(); });
    auto *g1 = new QVBoxLayout(RzPanel3);
    g1->addWidget(howto);
    g1->addStretch();
    auto *btnOpen = masterdata::formButton(page1, "btnOpen", QStringLiteral("打开文件(F2)"));
    // Kept as a member, unlike the other buttons, because formActivate() and readFile() switch it
    // off and on.
    btnNext3 = masterdata::formButton(page1, "btnNext3", QStringLiteral("下一步(&N)"));
    auto *btnExit3 = masterdata::formButton(page1, "btnExit3", QStringLiteral("取消(Esc)"));
    connect(btnOpen, &QPushButton::clicked, this, &DocImportDialog::btnOpenClick);
    connect(btnNext3, &QPushButton::clicked, this, &DocImportDialog::btnNext3Click);
    connect(btnExit3, &QPushButton::clicked, this, &QDialog::reject);
    auto *b1 = dialogButtonRow({btnOpen, btnNext3, btnExit3});
    auto *v1 = new QVBoxLayout(page1);
    v1->addWidget(RzPanel3, 1);
    v1->addLayout(b1);

    // --- step 2 -----------------------------------------------------------------------------
    auto *page2 = new QWidget(this);
    auto *RzPanel4 = new QGroupBox(count ? QStringLiteral("选择要导入的 数据")
                                         : (importKind == ImportKind::Purchase ? QStringLiteral("选择要导入的 商品")
                                                                                : QStringLiteral("选择要导入的商品")),
                                   page2);
    RzPanel4->setObjectName(QStringLiteral("RzPanel4"));
    cxGrid4View = new DataGrid(RzPanel4);
    cxGrid4View->setObjectName(QStringLiteral("cxGrid4View"));
    cxGrid4View->addColumn(QStringLiteral("rn"), QString(), 30);
    // Shows only the symbol; the numeric status travels in the rows without a column of its own.
    cxGrid4View->addColumn(QStringLiteral("zt"), QString(), 22);
    cxGrid4View->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
    cxGrid4View->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 130);
    cxGrid4View->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 40);
    cxGrid4View->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 70);
    setJeColumnFormat(cxGrid4View->addColumn(QStringLiteral("ts_dj"), QStringLiteral("单价"), 66));
    setSlColumnFormat(cxGrid4View->addColumn(QStringLiteral("ts_sl"), QStringLiteral("数量"), 60));
    cxGrid4View->addColumn(QStringLiteral("ts_note"), QStringLiteral("提示信息"), 140);
    cxGrid4View->setColumnAutoWidth(true);
    // Takes the status from the row data that fillGrid() supplies. An invalid QColor for status 0
    // stands for no special colour; a warning is drawn brown, a refused row red.
    cxGrid4View->setTextColorRule([this](int row, const QString &) {
        const int s = cxGrid4View->value(row, QStringLiteral("status")).toInt();
        return s == 0 ? QColor() : (s == 1 ? QColor(0xa0, 0x60, 0) : QColor(0xc0, 0, 0));
    });
    auto *legend = new QLabel(QStringLiteral("符号：<span style=\"color:#008000;\">√</span> 表示数据正确&nbsp;&nbsp;"
                                             "<span style=\"color:#a06000;\">!</span> 表示数据存在问题，但可导入&nbsp;&nbsp;"
                                             "<span style=\"color:#c00000;\">×</span> 表示不可导入&nbsp;&nbsp;"
                                             "<span style=\"color:#0000ff;\">“提示信息”列有详细说明</span>"),
                              RzPanel4);
    auto *g2 = new QVBoxLayout(RzPanel4);
    g2->addWidget(cxGrid4View, 1);
    g2->addWidget(legend);
    auto *btnPrev4 = masterdata::formButton(page2, "btnPrev4", QStringLiteral("上一步(&P)"));
    auto *btnImport = masterdata::formButton(page2, "btnImport", QStringLiteral("导入(F5)"));
    auto *btnExit4 = masterdata::formButton(page2, "btnExit4", QStringLiteral("取消(Esc)"));
    // Going back is the same as starting over: the counters are reset and the next button is
    // disabled until a file is read again.
    connect(btnPrev4, &QPushButton::clicked, this, &DocImportDialog::formActivate);
    connect(btnImport, &QPushButton::clicked, this, &DocImportDialog::btnImportClick);
    connect(btnExit4, &QPushButton::clicked, this, &QDialog::reject);
    auto *b2 = dialogButtonRow({btnPrev4, btnImport, btnExit4});
    auto *v2 = new QVBoxLayout(page2);
    v2->addWidget(RzPanel4, 1);
    v2->addLayout(b2);

    m_steps = new QStackedWidget(this);
    // The order of adding fixes the indexes: page 0 is step 1 and page 1 is step 2, as step() and
    // setCurrentIndex() assume.
    m_steps->addWidget(page1);
    m_steps->addWidget(page2);
    auto *v = new QVBoxLayout(this);
    v->addWidget(m_steps);
    formActivate();
}

int DocImportDialog::step() const { return m_steps->currentIndex() + 1; }

// Resets on each show event as well as in the constructor, so a dialog shown again starts at step
// 1.
void DocImportDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    formActivate();
}

// Resetting the counters is what blocks an import from here: commit() looks at the number of rows
// read, not at the staged rows, which are still there.
void DocImportDialog::formActivate()
{
    m_import.reset();
    m_steps->setCurrentIndex(0);
    btnNext3->setEnabled(false);
}

// F2 and F5 act on either step. F5 before a reading gets no further than the no-data message of
// commit(). Keys not handled here go to QDialog, which closes the dialog on Esc.
void DocImportDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        btnImportClick();
        return;
    case Qt::Key_F2:
        btnOpenClick();
        return;
    case Qt::Key_N:
        // The bare letters N and P move between the steps for sales and counts only; for a
        // purchase they pass on to QDialog.
        if (m_import.importKind() != ImportKind::Purchase) {
            btnNext3Click();
            return;
        }
        break;
    case Qt::Key_P:
        if (m_import.importKind() != ImportKind::Purchase) {
            formActivate();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void DocImportDialog::btnOpenClick()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("打开"), QString(),
                                                      QStringLiteral("(*.xlsx);;(*.xls)"));
    // The path is empty when the operator cancels the file dialog; the earlier reading then stays
    // as it was.
    if (!path.isEmpty())
        readFile(path);
}

// Takes the window's number, date and warehouse at the moment of reading, since duplicates, stock
// and costs are looked up with them. If the reading fails, the next button keeps its state.
bool DocImportDialog::readFile(const QString &path)
{
    ImportContext c;
    c.number = m_window.number();
    c.date = m_window.documentDate();
    c.warehouse = m_window.warehouseCode();
    if (!m_import.read(path, c))
        return false;
    btnNext3->setEnabled(true);
    return true;
}

// Each row's values must stand in the same order as the field names passed to setRows(), so a new
// field has to be added at the same place in both lists.
void DocImportDialog::fillGrid()
{
    QList<QVariantList> rows;
    int n = 0;
    for (const ImportRow &r : m_import.rows())
        rows << QVariantList{++n,         symbol(r.status), r.status,          r.goods,   r.name,
                             r.unit,      r.spec,           r.price,           r.quantityEmpty ? QVariant() : QVariant(r.quantity),
                             r.note};
    cxGrid4View->setRows({QStringLiteral("rn"), QStringLiteral("zt"), QStringLiteral("status"), QStringLiteral("g_sn"),
                          QStringLiteral("g_name"), QStringLiteral("dw_name"), QStringLiteral("gg_name"),
                          QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_note")},
                         rows);
}

// Fills the grid from the staged rows each time, so a file read again after going back replaces
// the earlier display.
void DocImportDialog::btnNext3Click()
{
    fillGrid();
    m_steps->setCurrentIndex(1);
    cxGrid4View->setFocus();
}

void DocImportDialog::btnImportClick()
{
    // The date is asked of the window again here, for claiming the number; the costs of sales rows
    // stay those of the date at reading.
    const DocImport::CommitResult r = m_import.commit(m_window.entry(), m_window.documentDate());
    // Not done means that no rows had been read. The dialog stays open so that a file can still be
    // chosen.
    if (!r.done)
        return;
    accept();
}

// Joins the program folder with the importer's relative path and hands the file to the desktop to
// open.
void DocImportDialog::urlExcelClick()
{
    desktopOpener().open(QUrl::fromLocalFile(db::programFolder() + QLatin1Char('/') + m_import.templateFile()));
}

// The dialog lives on the stack, so the staged rows and the importer end with this call.
void DocImportDialog::run(DocWindow &window, ImportKind importKind)
{
    DocImportDialog dialog(window, importKind);
    masterdata::runDialog(&dialog);
}

} // namespace jxc::docframe
