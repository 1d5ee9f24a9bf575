/*
 * Runs a two-page wizard over rows staged in the database. readFile parses a workbook and has
 * PlxxLogic stage it, btnNextClick displays the staged rows with their check, and btnImportClick
 * has them added to the product's material list. The steps are tied together by m_counts, the
 * result of the last staging: a read count of zero blocks the import. setup returns the wizard to
 * its start when the dialog is shown and when the user goes back, and done clears the staged rows
 * on closing.
 */
#include "masterdata/goods/spxxglplimport.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "masterdata/goods/goodsui.h"
#include "masterdata/listwindow.h"
#include "sheet/sheetreader.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

// The href is only a token: linkActivated runs openTemplate, which builds the real path itself, so
// the text can be set again in another colour without changing the target.
QString templateLink(const char *colour)
{
    return QStringLiteral("<a href=\"template\" style=\"color:%1;\">软件提供的Excel模板</a>")
        .arg(QString::fromLatin1(colour));
}

// The template link: blue, red while the mouse is over it.
class LinkHover : public QObject {
public:
    using QObject::QObject;
    // The cast is valid only while this filter is installed on QLabel objects, as it is on
    // lblTemplate.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = static_cast<QLabel *>(watched);
        if (event->type() == QEvent::Enter)
            label->setText(templateLink("#ff0000"));
        else if (event->type() == QEvent::Leave)
            label->setText(templateLink("#0000ff"));
        // False passes the event on, so the label still does its own enter and leave handling.
        return false;
    }
};

} // namespace

TF_Spxxgl_PlImport::TF_Spxxgl_PlImport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Spxxgl_PlImport"));
    setWindowTitle(QStringLiteral("配料信息导入"));
    resize(720, 460);

    // --- step 1 ---------------------------------------------------------------------------
    auto *page1 = new QWidget(this);
    auto *title1 = new QLabel(QStringLiteral("第一步：准备导入数据"), page1);
    title1->setStyleSheet(QStringLiteral("font-weight:bold;font-size:14px;"));
    auto *explain = new QLabel(
        QStringLiteral("1、请按照下面的Excel模板整理配料信息：第一行为标题行，从第二行起每行一种配料，"
                       "第一列为配料的商品编号，第二列为配料数量（每件产品所需的数量）。\n\n"
                       "2、配料必须是已经存在并且没有禁用的商品，不能是产品本身，同一配料只能出现一次。\n\n"
                       "3、点击“打开文件(F2)”选择整理好的Excel文件，再点击“下一步(&N)”检查数据，"
                       "最后选择配料所在仓库并点击“导入(F5)”。"),
        page1);
    explain->setWordWrap(true);
    lblTemplate = new QLabel(templateLink("#0000ff"), page1);
    lblTemplate->setObjectName(QStringLiteral("lblTemplate"));
    lblTemplate->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label is the filter's parent, so the filter lives exactly as long as the widget it
    // watches.
    lblTemplate->installEventFilter(new LinkHover(lblTemplate));
    connect(lblTemplate, &QLabel::linkActivated, this, [this] { openTemplate(); });
    btnOpen = formButton(page1, "btnOpen", QStringLiteral("打开文件(F2)"));
    btnNext = formButton(page1, "btnNext", QStringLiteral("下一步(&N)"));
    btnImport1 = formButton(page1, "btnImport1", QStringLiteral("导入(F5)"));
    btnCancel1 = formButton(page1, "btnCancel1", QStringLiteral("取消(Esc)"));
    auto *b1 = new QHBoxLayout;
    b1->addWidget(btnOpen);
    b1->addStretch();
    b1->addWidget(btnNext);
    b1->addWidget(btnImport1);
    b1->addWidget(btnCancel1);
    auto *v1 = new QVBoxLayout(page1);
    v1->addWidget(title1);
    v1->addSpacing(8);
    v1->addWidget(explain);
    v1->addWidget(lblTemplate);
    v1->addStretch();
    v1->addLayout(b1);

    // --- step 2 ---------------------------------------------------------------------------
    auto *page2 = new QWidget(this);
    auto *title2 = new QLabel(QStringLiteral("第二步：检查导入数据"), page2);
    title2->setStyleSheet(QStringLiteral("font-weight:bold;font-size:14px;"));
    auto *legend = new QLabel(QStringLiteral("<span style=\"color:#008000;\">√ 数据正确</span>&nbsp;&nbsp;&nbsp;"
                                             "<span style=\"color:#c00000;\">× 不能导入，“提示信息”列有详细说明</span>"),
                              page2);
    dbgRows = new DataGrid(page2);
    dbgRows->setObjectName(QStringLiteral("dbgRows"));
    dbgRows->addColumn(QStringLiteral("rn"), QString(), 36);
    dbgRows->addColumn(QStringLiteral("zt"), QString(), 28);
    dbgRows->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    dbgRows->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 150);
    dbgRows->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    dbgRows->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    setSlColumnFormat(dbgRows->addColumn(QStringLiteral("ts_sl"), QStringLiteral("数量"), 70));
    dbgRows->addColumn(QStringLiteral("ts_note"), QStringLiteral("提示信息"), 140);
    dbgRows->setColumnAutoWidth(true);
    // ts_dzl is not a column of the grid; it arrives with the s.* of the query in btnNextClick and
    // must stay in there. Rows in another state than kPlImportRowOk get the same #c00000 as the ×
    // in the legend.
    dbgRows->setTextColorRule([this](int row, const QString &) {
        return dbgRows->text(row, QStringLiteral("ts_dzl")).toDouble() == kPlImportRowOk ? QColor() : QColor(0xc0, 0, 0);
    });
    comCk = new CodeComboBox(page2);
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk->setMinimumWidth(160);
    btnPrior = formButton(page2, "btnPrior", QStringLiteral("上一步(&P)"));
    btnImport2 = formButton(page2, "btnImport2", QStringLiteral("导入(F5)"));
    btnCancel2 = formButton(page2, "btnCancel2", QStringLiteral("取消(Esc)"));
    auto *b2 = new QHBoxLayout;
    b2->addWidget(new QLabel(QStringLiteral("配料所在仓库："), page2));
    b2->addWidget(comCk);
    b2->addStretch();
    b2->addWidget(btnPrior);
    b2->addWidget(btnImport2);
    b2->addWidget(btnCancel2);
    auto *v2 = new QVBoxLayout(page2);
    v2->addWidget(title2);
    v2->addWidget(legend);
    v2->addWidget(dbgRows, 1);
    v2->addLayout(b2);

    // The order of the pages matters: step() derives its number from the stack index, and setup
    // and btnNextClick switch by index.
    m_steps = new QStackedWidget(this);
    m_steps->addWidget(page1);
    m_steps->addWidget(page2);
    auto *v = new QVBoxLayout(this);
    v->addWidget(m_steps);

    connect(btnOpen, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::btnOpenClick);
    connect(btnNext, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::btnNextClick);
    connect(btnPrior, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::btnPriorClick);
    connect(btnImport1, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::btnImportClick);
    connect(btnImport2, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::btnImportClick);
    connect(btnCancel1, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCancel2, &QPushButton::clicked, this, &QDialog::reject);
    // The shortcut belongs to the whole dialog, so the step test keeps F2 from staging another
    // file while step 2 shows the present one.
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, [this] {
        if (step() == 1)
            btnOpenClick();
    });
    // F5 works on both pages. On step 1 it imports without showing the checked rows, into the
    // warehouse that setup preselected.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            &TF_Spxxgl_PlImport::btnImportClick);
}

int TF_Spxxgl_PlImport::step() const { return m_steps->currentIndex() + 1; }

void TF_Spxxgl_PlImport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        // The product key is taken once per show, so staging and import use the same product even
        // if ctx().gSubTag changes in between.
        m_product = ctx().gSubTag;
        setup();
    }
}

void TF_Spxxgl_PlImport::setup()
{
    // With the counts at zero an import is refused until a file is read. btnPriorClick comes
    // through here too, so going back from step 2 means opening the file again.
    m_counts = {};
    m_steps->setCurrentIndex(0);
    btnNext->setEnabled(false);
    comCk->setItems(PlxxLogic::warehouseItems());
    // Index -1 leaves nothing selected when the warehouse list is empty.
    comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
    dbgRows->clearData();
}

void TF_Spxxgl_PlImport::openTemplate()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(db::programFolder() + QLatin1Char('/') + kMaterialTemplate));
}

void TF_Spxxgl_PlImport::btnOpenClick()
{
    const QString path = chooseGoodsFile(this, QStringLiteral("打开文件"),
                                         QStringLiteral("Excel文件 (*.xlsx *.xls)"), false);
    // An empty path leaves an earlier staging and its counts in force.
    if (!path.isEmpty())
        readFile(path);
}

bool TF_Spxxgl_PlImport::readFile(const QString &path)
{
    sheet::SheetTable table;
    try {
        table = sheet::readFirstSheet(path);
    } catch (const sheet::SheetError &) {
        // A parse failure returns before m_counts is touched, so a file staged earlier can still
        // be imported.
        prompt().information(kPlImportNoExcelText);
        return false;
    }
    try {
        // The counts are taken over only when stageImport returns. If it throws OperationCancelled
        // they go back to zero, which makes btnImportClick refuse.
        m_counts = PlxxLogic::stageImport(m_product, table);
    } catch (const OperationCancelled &e) {
        // Nothing staged: the staging rolled back.
        m_counts = {};
        prompt().information(e.text());
        return false;
    }
    btnNext->setEnabled(true);
    return true;
}

void TF_Spxxgl_PlImport::btnNextClick()
{
    // The staged query becomes a subquery, and the wrapper adds no placeholders, so q.binds still
    // fit. rn counts by id without gaps: ids 7, 9 and 12 show as 1, 2 and 3. The 0 here and
    // kPlImportRowOk in the colour rule test the same field, so the two must agree.
    const ListQuery q = PlxxLogic::stagedRowsQuery();
    dbgRows->setQuery(
        QStringLiteral("select row_number() over (order by s.id) as rn,"
                       "case when s.ts_dzl=0 then '√' else '×' end as zt,s.* from (%1) s order by s.id")
            .arg(q.sql),
        q.binds);
    m_steps->setCurrentIndex(1);
}

void TF_Spxxgl_PlImport::btnPriorClick() { setup(); }

void TF_Spxxgl_PlImport::btnImportClick()
{
    // Only m_counts.read is tested, which says nothing about how many rows passed their check.
    if (m_counts.read == 0) {
        prompt().information(kPlImportNoDataText);
        return;
    }
    if (!PlxxLogic::hasWarehouse(comCk->currentCode())) {
        prompt().information(kMaterialNoWarehouseText);
        return;
    }
    // This local hides the method done() inside the function; the dialog is closed through
    // accept(), which reaches that method.
    ImportCounts done;
    try {
        done = PlxxLogic::importStaged(m_product, comCk->currentCode(), m_counts);
    } catch (const OperationCancelled &e) {
        // Nothing imported; the staged rows stay for another try.
        prompt().information(e.text());
        return;
    }
    prompt().information(PlxxLogic::importSummary(done));
    m_counts = {};
    accept();
}

void TF_Spxxgl_PlImport::done(int result)
{
    // accept() and reject() both end here. The grid is emptied before the staged rows go, so it
    // does not show rows that no longer exist, and QDialog::done comes last because it hides the
    // window and emits the result signals.
    dbgRows->clearData();
    PlxxLogic::clearStaged();
    QDialog::done(result);
}

} // namespace jxc::masterdata
