/*
 * A wizard of four stacked pages that loads goods from an Excel workbook: instructions, class,
 * columns, rows. The pages hold little state of their own; m_import keeps the class, the column
 * mapping and the staged rows, and showColumns and showRows redraw the tables from it. The steps
 * depend on each other in order: setClass, open, stage, run. While a table is being filled
 * m_filling is true, which separates the program's own cell changes from the operator's ticks.
 * Each fresh show replaces m_import, so nothing carries over from an earlier import.
 */
#include "masterdata/goods/spxxglimport.h"

#include "core/base/prompt.h"
#include "core/db/progress.h"
#include "masterdata/goods/goodsui.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "masterdata/sheetimportview.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/texttone.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

// These numbers follow the order of the captions given to goodsImportTable in the constructor;
// moving a column means changing both.
enum ColumnCol { ColTick = 0, ColIcon = 1, ColHeader = 2, ColField = 3 };
enum RowCol { RowTick = 0, RowIcon = 1, RowName = 2, RowStatus = 3 };

// The href in the last paragraph is not a real address. It only makes the label emit
// linkActivated, which the constructor connects to openTemplate.
const QString kInstructions = QStringLiteral(
    "<p style='line-height:150%'>本向导将Excel文件中的商品资料导入到系统中，每一行为一个商品。</p>"
    "<p style='line-height:150%'>1. Excel文件的第一行为标题行，标题与系统字段名称相同的列将自动对应，"
    "如：商品编号、商品名称、单位、规格型号、颜色、预设进价、预设售价、一级价格至五级价格、成本均价、成本总额、"
    "最低库存、期初库存、商品条码、所在货架、生产厂商、备注；</p>"
    "<p style='line-height:150%'>2. 每次只能导入一个类别的商品，该类别下不能有下级类别；</p>"
    "<p style='line-height:150%'>3. 导入的商品在所选的导入仓库中建立期初库存，库存成本为成本均价"
    "（有成本总额时为成本总额÷期初库存）；</p>"
    "<p style='line-height:150%'>4. 单位、规格型号、颜色和货架在系统中没有时自动添加；</p>"
    "<p style='line-height:150%'>5. 可以使用<a href='template'>软件提供的Excel模板</a>录入商品资料。</p>");

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    QPushButton *b = formButton(parent, name, text);
    b->setMinimumWidth(76);
    return b;
}

QLabel *heading(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    setTextTone(l, TextTone::Caption, QStringLiteral("font-size:15px;font-weight:bold;padding:2px 0 6px 0;"));
    return l;
}

// The goods' grids: taller rows in alternating colours.
QTableWidget *goodsImportTable(QWidget *parent, const char *name, const QStringList &captions)
{
    QTableWidget *t = importTable(parent, name, captions, 30);
    t->verticalHeader()->setDefaultSectionSize(26);
    t->setAlternatingRowColors(true);
    return t;
}

// The button row at the foot of a panel: `left` widgets, a stretch, `right` buttons.
QHBoxLayout *footer(const QList<QWidget *> &left, const QList<QWidget *> &right)
{
    // With an empty `left` the stretch comes first and the buttons sit at the right edge, as on
    // the first two pages.
    auto *h = new QHBoxLayout;
    h->setSpacing(8);
    for (QWidget *w : left)
        h->addWidget(w);
    h->addStretch();
    for (QWidget *w : right)
        h->addWidget(w);
    return h;
}

} // namespace

TF_Spxxgl_Import::TF_Spxxgl_Import(QWidget *parent) : QDialog(parent), m_import(std::make_unique<GoodsImport>())
{
    setObjectName(QStringLiteral("TF_Spxxgl_Import"));
    setWindowTitle(QStringLiteral("导入商品信息"));
    resize(700, 500);
    m_pages = new QStackedWidget(this);

    // --- instructions -------------------------------------------------------------------------
    auto *p0 = new QWidget(m_pages);
    p0->setObjectName(QStringLiteral("pnlStart"));
    auto *text = new QLabel(kInstructions, p0);
    text->setObjectName(QStringLiteral("lblTemplate"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setStyleSheet(QStringLiteral("QLabel{background:#ffffff;border:1px solid #b9c3d6;padding:12px;}"));
    connect(text, &QLabel::linkActivated, this, &TF_Spxxgl_Import::openTemplate);
    btnStart = button(p0, "btnStart", QStringLiteral("准备开始"));
    auto *cancel0 = button(p0, "btnCancel0", QStringLiteral("取消"));
    auto *v0 = new QVBoxLayout(p0);
    v0->addWidget(heading(p0, "lblStart", QStringLiteral("导入商品信息")));
    v0->addWidget(text, 1);
    v0->addLayout(footer({}, {btnStart, cancel0}));

    // --- step 1: the class ------------------------------------------------------------------------
    auto *p1 = new QWidget(m_pages);
    p1->setObjectName(QStringLiteral("pnlStep1"));
    tvClass = new GoodsClassTree(p1);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHighlightCurrent(true);
    lblClass = new QLabel(QStringLiteral("所选类别："), p1);
    lblClass->setObjectName(QStringLiteral("lblClass"));
    lblClass->setStyleSheet(QStringLiteral("font-weight:bold;"));
    auto *note = new QLabel(kGoodsImportOneClassText, p1);
    setTextTone(note, TextTone::Warning);
    auto *prev1 = button(p1, "btnPrev1", QStringLiteral("上一步"));
    btnNext2 = button(p1, "btnNext2", QStringLiteral("下一步"));
    auto *cancel1 = button(p1, "btnCancel1", QStringLiteral("取消"));
    auto *v1 = new QVBoxLayout(p1);
    v1->addWidget(heading(p1, "lblStep1", QStringLiteral("第一步：选择导入类别")));
    v1->addWidget(tvClass, 1);
    v1->addWidget(lblClass);
    v1->addWidget(note);
    v1->addLayout(footer({}, {prev1, btnNext2, cancel1}));

    // --- step 2: the columns ------------------------------------------------------------------------
    auto *p2 = new QWidget(m_pages);
    p2->setObjectName(QStringLiteral("pnlStep2"));
    lblStep2 = heading(p2, "lblStep2", QStringLiteral("第二步：请选择要导入的字段"));
    tblColumns = goodsImportTable(p2, "tblColumns",
                             {QString(), QString(), QStringLiteral("Excel文件的字段"), QStringLiteral("数据库的字段")});
    tblColumns->setColumnWidth(ColHeader, 260);
    btnOpen = button(p2, "btnOpen", QStringLiteral("打开文件"));
    chkAuto = new QCheckBox(QStringLiteral("自动编号"), p2);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));
    auto *prev2 = button(p2, "btnPrev2", QStringLiteral("上一步"));
    btnNext3 = button(p2, "btnNext3", QStringLiteral("下一步"));
    auto *cancel2 = button(p2, "btnCancel2", QStringLiteral("取消"));
    auto *v2 = new QVBoxLayout(p2);
    v2->addWidget(lblStep2);
    v2->addWidget(tblColumns, 1);
    v2->addLayout(footer({btnOpen, chkAuto}, {prev2, btnNext3, cancel2}));

    // --- step 3: the rows -----------------------------------------------------------------------------
    auto *p3 = new QWidget(m_pages);
    p3->setObjectName(QStringLiteral("pnlStep3"));
    lblStep3 = heading(p3, "lblStep3", QStringLiteral("选择要导入的 商品资料"));
    tblRows = goodsImportTable(p3, "tblRows",
                          {QString(), QString(), QStringLiteral("商品编号"), QStringLiteral("导入状态")});
    tblRows->setColumnWidth(RowName, 330);
    chkAll = new QCheckBox(QStringLiteral("全选"), p3);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkUnique = new QCheckBox(QStringLiteral("商品名称不允许重复"), p3);
    chkUnique->setObjectName(QStringLiteral("chkUnique"));
    comCk = new CodeComboBox(p3);
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk->setMinimumWidth(130);
    auto *lblCk = new QLabel(QStringLiteral("导入仓库："), p3);
    auto *prev3 = button(p3, "btnPrev3", QStringLiteral("上一步"));
    btnImport = button(p3, "btnImport", QStringLiteral("导入"));
    auto *cancel3 = button(p3, "btnCancel3", QStringLiteral("取消"));
    auto *v3 = new QVBoxLayout(p3);
    v3->addWidget(lblStep3);
    v3->addWidget(tblRows, 1);
    v3->addLayout(footer({chkAll, chkUnique, lblCk, comCk}, {prev3, btnImport, cancel3}));

    // The order must match the panel constants Instructions, Step1, Step2 and Step3: showPanel
    // uses the constant as the page index, and btnPrevClick goes back by subtracting one.
    for (QWidget *p : {p0, p1, p2, p3})
        m_pages->addWidget(p);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(14, 12, 14, 12);
    v->addWidget(m_pages);

    connect(btnStart, &QPushButton::clicked, this, &TF_Spxxgl_Import::btnStartClick);
    connect(btnNext2, &QPushButton::clicked, this, &TF_Spxxgl_Import::btnNext2Click);
    connect(btnOpen, &QPushButton::clicked, this, &TF_Spxxgl_Import::btnOpenClick);
    connect(btnNext3, &QPushButton::clicked, this, &TF_Spxxgl_Import::btnNext3Click);
    connect(btnImport, &QPushButton::clicked, this, &TF_Spxxgl_Import::btnImportClick);
    for (QPushButton *b : {prev1, prev2, prev3})
        connect(b, &QPushButton::clicked, this, &TF_Spxxgl_Import::btnPrevClick);
    for (QPushButton *b : {cancel0, cancel1, cancel2, cancel3})
        connect(b, &QPushButton::clicked, this, &QDialog::reject);
    // itemClicked is raised by mouse clicks, not by a selection set in code, so the selectKey call
    // inside selectNode does not lead back here.
    connect(tvClass, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { selectNode(GoodsClassTree::keyOf(item)); });
    // Overrides the ticks of all staged rows at once and redraws the table from m_import, so
    // single choices made before are lost.
    connect(chkAll, &QCheckBox::toggled, this, [this](bool on) {
        m_import->setAllSele(on);
        showRows();
    });
    // The lambdas reach m_import through `this` at the time of the tick. That matters because
    // formActivate replaces the object; a pointer captured here would dangle after the first show.
    connectImportTicks(
        tblColumns, tblRows, this, &m_filling, [this](int row, bool on) { m_import->setColumnSele(row, on); },
        [this](int row) { showColumnField(row); }, [this](int row, bool on) { m_import->setRowSele(row, on); });
    showPanel(Instructions);
}

// Defined in this file, where GoodsImport is a complete type, as the unique_ptr needs to delete
// it.
TF_Spxxgl_Import::~TF_Spxxgl_Import() = default;

int TF_Spxxgl_Import::panel() const { return m_pages->currentIndex(); }

void TF_Spxxgl_Import::showPanel(int panel)
{
    m_pages->setCurrentIndex(panel);
    // The first page's "准备开始" is the default button: Enter starts.
    btnStart->setDefault(panel == Instructions);
}

void TF_Spxxgl_Import::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window also raises a show event, but a spontaneous one. Starting
    // afresh then would throw away the chosen class, the workbook and the ticks.
    if (!event->spontaneous())
        formActivate();
}

void TF_Spxxgl_Import::formActivate()
{
    // Every show starts afresh: no class, no workbook, no rows.
    m_import = std::make_unique<GoodsImport>();
    // Set again only when a run comes back without an exception.
    m_imported = false;
    {
        // The toggled handler would call setAllSele and redraw the rows in the middle of the
        // reset. The blocker ends with this scope, so later clicks work as usual.
        const QSignalBlocker blockAll(chkAll);
        chkAll->setChecked(true);
    }
    chkAuto->setChecked(true);
    chkUnique->setChecked(false);
    comCk->setItems(GoodsImport::warehouseItems());
    // Without a warehouse nothing is selected (-1), and btnImportClick passes an empty code on.
    comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
    lblClass->setText(QStringLiteral("所选类别："));
    lblStep2->setText(QStringLiteral("第二步：请选择要导入的字段"));
    lblStep3->setText(QStringLiteral("选择要导入的 商品资料"));
    // The new m_import has no workbook or rows, so these two redraws clear what the tables showed
    // for the previous import.
    showColumns();
    showRows();
    showPanel(Instructions);
}

void TF_Spxxgl_Import::openTemplate()
{
    // Hands the file to whichever application the system has registered for its type.
    QDesktopServices::openUrl(QUrl::fromLocalFile(GoodsImport::templatePath()));
}

void TF_Spxxgl_Import::btnPrevClick()
{
    // Going back only turns the page; m_import keeps its contents. From Step3 the columns are
    // shown as they were left, and "下一步" stages the rows again. The test keeps the index from
    // falling below the first page.
    if (panel() > Instructions)
        showPanel(panel() - 1);
}

// --- step 1 ---------------------------------------------------------------------------------------------

void TF_Spxxgl_Import::btnStartClick()
{
    tvClass->reload();
    tvClass->expandAll();
    // The button stays off until selectNode has accepted a class without subclasses, so with no
    // such class the wizard cannot go on.
    btnNext2->setEnabled(false);
    const GoodsClass first = GoodsImport::firstLeafClass();
    if (first.exists()) {
        tvClass->selectKey(first.key);
        // Called directly because selecting the node in code raises no click; this is what stores
        // the class in m_import and enables the next button.
        selectNode(first.key);
    }
    showPanel(Step1);
}

void TF_Spxxgl_Import::selectNode(int key)
{
    // A negative key changes nothing: the earlier class, its label and the button state stay.
    if (key < 0)
        return;
    tvClass->selectKey(key);
    // Goods may only go into a class at the end of a branch. The label and the class in m_import
    // still name the last accepted one: after choosing a leaf and then its parent, the leaf's name
    // remains and "下一步" is off until a leaf is clicked again.
    if (GoodsImport::hasSubClasses(key)) {
        btnNext2->setEnabled(false);
        return;
    }
    const GoodsClass c = GoodsClassLogic::classOfKey(key);
    // GoodsImport has the last word on the class; when it refuses, the label is left alone and the
    // step stays closed.
    if (!m_import->setClass(c)) {
        btnNext2->setEnabled(false);
        return;
    }
    lblClass->setText(QStringLiteral("所选类别：") + c.name.trimmed());
    btnNext2->setEnabled(m_import->hasClass());
}

void TF_Spxxgl_Import::btnNext2Click()
{
    if (!m_import->hasClass())
        return;
    // Whatever was loaded on an earlier pass is dropped, so a workbook has to be opened again
    // after a return to step 1. btnNext3 is switched off below for the same reason.
    m_import->clear();
    lblStep2->setText(QStringLiteral("第二步：请选择要导入的字段"));
    showColumns();
    btnNext3->setEnabled(false);
    showPanel(Step2);
}

// --- step 2 -------------------------------------------------------------------------------------------------

void TF_Spxxgl_Import::btnOpenClick()
{
    const QString path =
        chooseGoodsFile(this, QStringLiteral("打开文件"), QStringLiteral("Excel文件 (*.xlsx *.xls)"), false);
    // An empty path means the file dialog was cancelled; a workbook opened before stays in use.
    if (!path.isEmpty())
        openFile(path);
}

bool TF_Spxxgl_Import::openFile(const QString &path)
{
    try {
        // This comes before any change to the page. When the workbook cannot be read, the function
        // returns false with the heading, the table and the next button still as they were.
        m_import->open(path);
    } catch (const sheet::SheetError &) {
        prompt().information(kGoodsImportNoExcelText);
        return false;
    }
    lblStep2->setText(QStringLiteral("请选择要导入的字段（共%1个字段）").arg(m_import->columns().size()));
    showColumns();
    btnNext3->setEnabled(true);
    return true;
}

void TF_Spxxgl_Import::showColumns()
{
    // Raised for the whole fill, since creating the cells and setting their ticks changes items
    // just as a click does.
    m_filling = true;
    // The first callback stores the field picked in a row's combo box; the second brings that
    // combo in line with m_import again. Table row and column index in m_import are the same
    // number.
    fillImportColumns(
        tblColumns, m_import->columns(), GoodsImport::fields(), this,
        [this](int column, const QString &fieldId) { m_import->setColumnField(column, fieldId); },
        [this](int row) { showColumnField(row); });
    m_filling = false;
}

void TF_Spxxgl_Import::showColumnField(int row)
{
    auto *combo = qobject_cast<QComboBox *>(tblColumns->cellWidget(row, ColField));
    // The row may not have its combo box yet, or may lie beyond the columns of the current
    // workbook; there is nothing to synchronise then.
    if (!combo || row >= m_import->columns().size())
        return;
    const GoodsImport::Column &c = m_import->columns().at(row);
    // Without the blocker, setting the index would be reported as a choice by the operator and
    // written back through setColumnField.
    const QSignalBlocker block(combo);
    // findData gives -1 for a field id that is not in the list, and the maximum turns this into 0,
    // the first entry. A field found at position 5 stays 5.
    combo->setCurrentIndex(std::max(0, combo->findData(c.fieldId)));
    // A column takes a field only while it is ticked.
    combo->setEnabled(c.sele);
}

void TF_Spxxgl_Import::btnNext3Click()
{
    if (!m_import->isOpen())
        return;
    try {
        // chkAll supplies the starting tick of the rows. chkAuto is read here and again in
        // btnImportClick, but it sits on this page, so changing it means coming back and staging
        // again.
        const int count = m_import->stage(chkAll->isChecked(), chkAuto->isChecked());
        lblStep3->setText(QStringLiteral("选择要导入的 商品资料（共%1条记录）").arg(count));
        // Inside the try as well, because filling a long table can be cancelled just like the
        // staging before it.
        showRows();
    } catch (const OperationCancelled &) {
        // Cancelled while listing: step 2 stays, the next "下一步" lists afresh.
        tblRows->setRowCount(0);
        return;
    }
    // Reached with an empty list too; btnImportClick is where that case is answered.
    showPanel(Step3);
}

// --- step 3 --------------------------------------------------------------------------------------------------

void TF_Spxxgl_Import::showRows()
{
    m_filling = true;
    // Lowers the flag on every way out, including an exception from the fill. If it stayed raised
    // after a cancelled listing, later ticks would still be taken for the program's own changes.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_filling};
    const QList<GoodsImport::Row> &rows = m_import->rows();
    // The lambda holds a reference to the row list in m_import, so that list must not change while
    // the table is being filled.
    fillImportRows(tblRows, rows.size(), [&rows](qsizetype i) {
        const GoodsImport::Row &r = rows.at(i);
        return ImportRowView{r.sele, r.image, r.display(), r.status};
    });
}

void TF_Spxxgl_Import::btnImportClick()
{
    if (m_import->rows().isEmpty()) {
        prompt().information(kGoodsImportNoDataText);
        return;
    }
    GoodsImport::Options options;
    options.autoNumber = chkAuto->isChecked();
    options.uniqueNames = chkUnique->isChecked();
    // An index of -1 stands for no warehouse, and the import then receives an empty code.
    options.ckSn = comCk->currentIndex() >= 0 ? comCk->currentCode() : QString();
    GoodsImport::Result result;
    try {
        result = m_import->run(options);
    } catch (const AppError &e) {
        // Redrawn before the message, so the operator sees the ticks and status texts as the
        // broken-off run left them.
        showRows();
        prompt().information(e.text());
        return;
    } catch (...) {
        // Other exceptions are not handled here: the table is brought up to date and the exception
        // goes on to the caller.
        showRows();
        throw;
    }
    m_imported = true;
    // The dialog stays on step 3, where each row now shows its own status next to the summary
    // given below.
    showRows();
    prompt().information(GoodsImport::summaryText(result));
}

} // namespace jxc::masterdata
