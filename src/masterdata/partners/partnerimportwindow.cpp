/*
 * Leads the operator through a bulk import of suppliers or customers in two steps shown in one
 * dialog. Step 1 opens a workbook and matches its columns to fields, step 2 lists the rows found,
 * lets them be ticked and imports them. The data lives in a PartnerImport object; the tables are
 * redrawn from it, and ticks and field choices are written back to it. While a table is being
 * filled, m_filling is set so that the handlers can tell this from the operator's own changes.
 */
#include "masterdata/partners/partnerimportwindow.h"

#include "core/base/prompt.h"
#include "core/db/progress.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "masterdata/sheetimportview.h"
#include "sheet/sheetreader.h"
#include "ui/chinese.h"
#include "ui/texttone.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

// The values are table column positions and must keep the order of the header texts given to
// importTable in the constructor; the same holds for RowCol.
enum ColumnCol { ColTick, ColIcon, ColHeader, ColField };
enum RowCol { RowTick, RowIcon, RowName, RowStatus };

} // namespace

// Builds both steps once and then shows the first. The import object made here supplies the kind
// that showEvent reads when it replaces the object.
PartnerImportWindow::PartnerImportWindow(PartnerKind kind, const QString &objectName, const QString &caption,
                                         QWidget *parent)
    : QDialog(parent), m_import(std::make_unique<PartnerImport>(kind))
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(640, 460);
    const bool supplier = kind == PartnerKind::Supplier;

    grpColumns = new QGroupBox(QStringLiteral("请选择要导入的字段"), this);
    grpColumns->setObjectName(QStringLiteral("grpColumns"));
    auto *lblHint = new QLabel(QStringLiteral("Excel表格的第一行为标题信息,即导入数据的项目名称"), grpColumns);
    // The href is only there to make the label emit linkActivated; the file to open comes from
    // templatePath().
    auto *lblTemplate = new QLabel(QStringLiteral("<a href=\"template\">软件提供的Excel模板</a>"), grpColumns);
    lblTemplate->setObjectName(QStringLiteral("lblTemplate"));
    connect(lblTemplate, &QLabel::linkActivated, this, &PartnerImportWindow::openTemplate);
    tblColumns = importTable(grpColumns, "tblColumns",
                             {QString(), QString(), QStringLiteral("Excel文件的字段"), QStringLiteral("数据库的字段")}, 28);
    tblColumns->setColumnWidth(ColHeader, 220);
    btnOpen = formButton(grpColumns, "btnOpen", QStringLiteral("打开文件"));
    btnNext = formButton(grpColumns, "btnNext", QStringLiteral("下一步"));
    btnCancel1 = formButton(grpColumns, "btnCancel1", QStringLiteral("取消"));
    auto *hint = new QHBoxLayout;
    hint->addWidget(lblHint);
    hint->addStretch();
    hint->addWidget(lblTemplate);
    auto *b1 = new QHBoxLayout;
    b1->addWidget(btnOpen);
    b1->addStretch();
    b1->addWidget(btnNext);
    b1->addWidget(btnCancel1);
    auto *v1 = new QVBoxLayout(grpColumns);
    v1->addLayout(hint);
    v1->addWidget(tblColumns, 1);
    v1->addLayout(b1);

    const QString who = supplier ? QStringLiteral("供货商") : QStringLiteral("客户");
    grpRows = new QGroupBox(supplier ? QStringLiteral("选择要导入的 供货商") : QStringLiteral("选择要导入的客户"), this);
    grpRows->setObjectName(QStringLiteral("grpRows"));
    auto *lblNote = new QLabel(QStringLiteral("说明：不能导入重复的%1名称").arg(who), grpRows);
    setTextTone(lblNote, TextTone::Warning);
    tblRows = importTable(grpRows, "tblRows",
                          {QString(), QString(), QStringLiteral("%1名称").arg(who), QStringLiteral("导入状态")}, 28);
    tblRows->setColumnWidth(RowName, 260);
    chkAll = new QCheckBox(QStringLiteral("全选"), grpRows);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkAll->setChecked(true);
    btnPrev = formButton(grpRows, "btnPrev", QStringLiteral("上一步"));
    btnImport = formButton(grpRows, "btnImport", QStringLiteral("导入"));
    btnCancel2 = formButton(grpRows, "btnCancel2", QStringLiteral("取消"));
    auto *b2 = new QHBoxLayout;
    b2->addWidget(chkAll);
    b2->addStretch();
    b2->addWidget(btnPrev);
    b2->addWidget(btnImport);
    b2->addWidget(btnCancel2);
    auto *v2 = new QVBoxLayout(grpRows);
    v2->addWidget(lblNote);
    v2->addWidget(tblRows, 1);
    v2->addLayout(b2);

    auto *v = new QVBoxLayout(this);
    v->addWidget(grpColumns, 1);
    v->addWidget(grpRows, 1);

    connect(btnOpen, &QPushButton::clicked, this, &PartnerImportWindow::btnOpenClick);
    connect(btnNext, &QPushButton::clicked, this, &PartnerImportWindow::btnNextClick);
    connect(btnPrev, &QPushButton::clicked, this, &PartnerImportWindow::btnPrevClick);
    connect(btnImport, &QPushButton::clicked, this, &PartnerImportWindow::btnImportClick);
    connect(btnCancel1, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCancel2, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the box was first ticked above, so building the dialog does not trigger it.
    connect(chkAll, &QCheckBox::toggled, this, [this](bool on) {
        m_import->setAllSele(on);
        btnImport->setEnabled(on);
        showRows();
    });
    // The handlers reach m_import through this at the time of the call, so they go on working
    // after showEvent has put a new object in its place.
    connectImportTicks(
        tblColumns, tblRows, this, &m_filling, [this](int row, bool on) { m_import->setColumnSele(row, on); },
        [this](int row) { showColumnField(row); }, [this](int row, bool on) { m_import->setRowSele(row, on); });
    showStep(1);
}

// Asks whether the group would be visible if the dialog were shown, so the answer is right even
// while the dialog itself is hidden.
bool PartnerImportWindow::isStep2() const { return grpRows->isVisibleTo(this); }

// Exactly one group is visible for step 1 or 2; the layout gives the hidden group's space to the
// other.
void PartnerImportWindow::showStep(int step)
{
    grpColumns->setVisible(step == 1);
    grpRows->setVisible(step == 2);
}

void PartnerImportWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored; they must not throw away the operator's work.
    if (event->spontaneous())
        return;
    // Every show starts afresh at step 1 with an empty column map.
    m_import = std::make_unique<PartnerImport>(m_import->profile().kind);
    m_imported = false;
    grpColumns->setTitle(QStringLiteral("请选择要导入的字段"));
    showColumns();
    showRows();
    // Enabled again by openFile once a workbook has been read.
    btnNext->setEnabled(false);
    showStep(1);
}

void PartnerImportWindow::openTemplate()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_import->templatePath()));
}

void PartnerImportWindow::btnOpenClick()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QString(), documentsPath(), QStringLiteral("(*.xlsx);;(*.xls)"));
    // The path is empty when the file dialog was cancelled; the current workbook then stays.
    if (!path.isEmpty())
        openFile(path);
}

// Returns false after telling the operator that the file is no workbook. The import object reads
// before it replaces anything, so the earlier workbook and its column table stay in use. Other
// exceptions pass through to the caller.
bool PartnerImportWindow::openFile(const QString &path)
{
    try {
        m_import->open(path);
    } catch (const sheet::SheetError &) {
        prompt().information(kImportNoExcelText);
        return false;
    }
    grpColumns->setTitle(QStringLiteral("请选择要导入的字段（共%1个字段）").arg(m_import->columns().size()));
    showColumns();
    btnNext->setEnabled(true);
    return true;
}

void PartnerImportWindow::showColumns()
{
    m_filling = true;
    fillImportColumns(
        tblColumns, m_import->columns(), m_import->fields(), this,
        [this](int column, const QString &fieldId) { m_import->setColumnField(column, fieldId); },
        [this](int row) { showColumnField(row); });
    m_filling = false;
}

// Brings the field box of one column in line with the import object, for instance after a tick
// changed and a supplier column lost its field.
void PartnerImportWindow::showColumnField(int row)
{
    auto *combo = qobject_cast<QComboBox *>(tblColumns->cellWidget(row, ColField));
    if (!combo || row >= m_import->columns().size())
        return;
    const PartnerImport::Column &c = m_import->columns().at(row);
    // Without the blocker, setting the index would signal a change as if the operator had picked a
    // field.
    QSignalBlocker block(combo);
    // findData gives -1 for an id that is not in the list; max turns that into 0, the first entry.
    combo->setCurrentIndex(std::max(0, combo->findData(c.fieldId)));
    // In the supplier window a column takes a field only while ticked.
    combo->setEnabled(m_import->profile().kind != PartnerKind::Supplier || c.sele);
}

void PartnerImportWindow::showRows()
{
    m_filling = true;
    // The destructor clears m_filling on every way out, including an exception, so that later
    // ticks by the operator are not taken for filling.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_filling};
    const QList<PartnerImport::Row> &rows = m_import->rows();
    // The rows are read by reference from the import object, which is not changed while the table
    // fills.
    fillImportRows(tblRows, rows.size(), [&rows](qsizetype i) {
        const PartnerImport::Row &r = rows.at(i);
        return ImportRowView{r.sele, r.image, r.name, r.status};
    });
}

void PartnerImportWindow::btnNextClick()
{
    if (!m_import->isOpen())
        return;
    // Both staging and filling the table are inside the try, so a cancel in either is handled the
    // same way.
    try {
        // New rows take the state of the "全选" box, and the import button is set to match it below.
        const int count = m_import->stage(chkAll->isChecked());
        grpRows->setTitle(QStringLiteral("选择要导入的 %1资料（共%2条记录）")
                              .arg(m_import->profile().kind == PartnerKind::Supplier ? QStringLiteral("供货商")
                                                                                    : QStringLiteral("客户"))
                              .arg(count));
        btnImport->setEnabled(chkAll->isChecked());
        showRows();
    } catch (const OperationCancelled &) {
        // Cancelled while listing: step 1 stays, the next "下一步" lists afresh.
        tblRows->setRowCount(0);
        return;
    }
    // Reached only with a complete list; a cancel has returned above.
    showStep(2);
}

// The workbook and column map are kept. Going forward again stages anew, which replaces the ticks
// and statuses of step 2.
void PartnerImportWindow::btnPrevClick() { showStep(1); }

void PartnerImportWindow::btnImportClick()
{
    // The list is empty when no column feeds the name or no row has one.
    if (m_import->rows().isEmpty()) {
        prompt().information(kImportNoDataText);
        return;
    }
    PartnerImport::Result result;
    try {
        result = m_import->run();
    } catch (const OperationCancelled &e) {
        // The run has put the rows back as they were before it began; redrawing makes the table
        // agree with them.
        showRows();
        prompt().information(e.text());
        return;
    } catch (...) {
        // Other errors are not handled here: the table is redrawn and the exception goes on to the
        // caller.
        showRows();
        throw;
    }
    // Set once the run has committed, even if every row was refused; a cancel or an error leaves
    // it unchanged.
    m_imported = true;
    // Drawn before the summary, so each row's status is already in the table when the message
    // appears.
    showRows();
    prompt().information(PartnerImport::summaryText(result));
}

} // namespace jxc::masterdata
