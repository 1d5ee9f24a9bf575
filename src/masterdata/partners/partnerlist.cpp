#include "masterdata/partners/partnerlist.h"

#include "core/context.h"
#include "masterdata/listwindow.h"
#include "masterdata/lists/listprint.h"
#include "masterdata/mdcommon.h"
#include "report/reportdataset.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/keywordedit.h"
#include "ui/texttone.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

bool isSupplier(const PartnerProfile &s) { return s.kind == PartnerKind::Supplier; }

} // namespace

PartnerListWindow::PartnerListWindow(PartnerKind kind, QWidget *parent) : QDialog(parent), m_logic(makePartnerLogic(kind))
{
    const PartnerProfile &s = m_logic->profile();
    const bool supplier = isSupplier(s);
    setObjectName(supplier ? QStringLiteral("TF_Ghsgl") : QStringLiteral("TF_Khgl"));
    setWindowTitle(supplier ? QStringLiteral("供货商信息") : QStringLiteral("客户信息"));
    // Wide enough for every column at its content width on a 1366 x 768 screen.
    resize(1120, 600);

    edtKey = new KeywordEdit(this);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setMinimumWidth(260);
    btnQuery = formButton(this, "btnQuery", QStringLiteral("查询(F2)"));
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel(supplier ? QStringLiteral("请输入供货商的相关信息进行查询：")
                                          : QStringLiteral("请输入客户的相关信息进行查询："),
                                 this));
    keyRow->addWidget(edtKey);
    keyRow->addWidget(btnQuery);
    keyRow->addStretch();
    auto *lblForbid = new QLabel(supplier ? QStringLiteral("(被“禁用”的供货商，做采购操作时将不再显示)")
                                          : QStringLiteral("(被“禁用”的客户，做销售操作时将不再显示)"),
                                 this);
    setTextTone(lblForbid, TextTone::Warning);
    keyRow->addWidget(lblForbid);

    dbgList = new DataGrid(this);
    dbgList->setObjectName(QStringLiteral("dbgList"));
    dbgList->addColumn(s.col("sn"), QStringLiteral("编号"), 60)->setFooterCount(QStringLiteral("记录数："));
    dbgList->addColumn(s.col("name"), supplier ? QStringLiteral("供货商名称") : QStringLiteral("客户名称"), 150);
    dbgList->addColumn(s.col("lxr"), QStringLiteral("联系人"), 65);
    dbgList->addColumn(s.col("tele"), QStringLiteral("联系电话"), 95);
    dbgList->addColumn(supplier ? QStringLiteral("gt_name") : QStringLiteral("ktname"),
                       supplier ? QStringLiteral("供货商类型") : QStringLiteral("客户类型"), 80);
    dbgList->addColumn(QStringLiteral("z_name"), QStringLiteral("所属地区"), 70);
    setJeColumnFormat(
        dbgList->addColumn(s.col("lwje"), supplier ? QStringLiteral("我方应付金额") : QStringLiteral("我方应收金额"), 95));
    dbgList->addColumn(s.col("address"), QStringLiteral("联系地址"), 140);
    dbgList->addColumn(s.col("default"), supplier ? QStringLiteral("默认供货商") : QStringLiteral("默认客户"), 70);
    dbgList->addColumn(s.col("forbid"), QStringLiteral("禁用"), 40);
    dbgList->addColumn(s.col("jm"), supplier ? QStringLiteral("简码") : QStringLiteral("简码 "), 60);
    dbgList->addColumn(s.col("note"), QStringLiteral("备注"), 120);
    dbgList->setColumnAutoWidth(true);
    dbgList->setContextMenuHook([this](QMenu *menu, int) { fillMenu(menu); });

    btnAdd = formButton(this, "btnAdd", QStringLiteral("增加"));
    btnModi = formButton(this, "btnModi", QStringLiteral("修改"));
    btnDele = formButton(this, "btnDele", QStringLiteral("删除"));
    btnPrint = formButton(this, "btnPrint", QStringLiteral("打印"));
    btnImport = formButton(this, "btnImport", QStringLiteral("导入"));
    btnSearch = formButton(this, "btnSearch", QStringLiteral("查找"));
    btnExport = formButton(this, "btnExport", QStringLiteral("导出"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出"));
    m_buttons = new QHBoxLayout;
    for (QPushButton *b : {btnAdd, btnModi, btnDele, btnSearch, btnPrint, btnImport, btnExport})
        m_buttons->addWidget(b);
    m_buttons->addStretch();
    m_buttons->addWidget(btnExit);

    auto *v = new QVBoxLayout(this);
    v->addLayout(keyRow);
    v->addWidget(dbgList, 1);
    v->addLayout(m_buttons);

    connect(btnQuery, &QPushButton::clicked, this, &PartnerListWindow::searchKeys);
    connect(edtKey, &QLineEdit::returnPressed, this, &PartnerListWindow::searchKeys);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &PartnerListWindow::searchKeys);
    connect(btnAdd, &QPushButton::clicked, this, &PartnerListWindow::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &PartnerListWindow::btnModiClick);
    connect(btnDele, &QPushButton::clicked, this, &PartnerListWindow::btnDeleClick);
    connect(btnSearch, &QPushButton::clicked, this, &PartnerListWindow::btnSearchClick);
    connect(btnPrint, &QPushButton::clicked, this, &PartnerListWindow::btnPrintClick);
    connect(btnImport, &QPushButton::clicked, this, &PartnerListWindow::btnImportClick);
    connect(btnExport, &QPushButton::clicked, this, &PartnerListWindow::btnExportClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgList, &DataGrid::rowDoubleClicked, this, &PartnerListWindow::btnModiClick);
}

void PartnerListWindow::addButton(QPushButton *button)
{
    m_buttons->insertWidget(m_buttons->indexOf(btnExport) + 1, button);
}

void PartnerListWindow::fillMenu(QMenu *menu) const
{
    auto *self = const_cast<PartnerListWindow *>(this);
    menu->addAction(QStringLiteral("增加(&S)"), self, &PartnerListWindow::btnAddClick);
    menu->addAction(QStringLiteral("修改(&T)"), self, &PartnerListWindow::btnModiClick);
    menu->addAction(QStringLiteral("删除(&U)"), self, &PartnerListWindow::btnDeleClick);
    QAction *forbid = menu->addAction(QStringLiteral("禁用(&V)"));
    forbid->setCheckable(true);
    if (!dbgList->isEmpty() && dbgList->currentRow() >= 0)
        forbid->setChecked(dbgList->currentValue(m_logic->profile().col("forbid")).toInt() != 0);
    connect(forbid, &QAction::triggered, self, &PartnerListWindow::btnForbidClick);
    menu->addSeparator();
    menu->addAction(QStringLiteral("修改简码(&W)"), self, &PartnerListWindow::btnJmClick);
    menu->addSeparator();
    menu->addAction(QStringLiteral("查找(&X)"), self, &PartnerListWindow::btnSearchClick);
    menu->addAction(QStringLiteral("全部(&Y)"), self, &PartnerListWindow::btnAllClick);
    menu->addAction(QStringLiteral("打印(&Z)"), self, &PartnerListWindow::btnPrintClick);
}

PartnerDialog *PartnerListWindow::addDialog()
{
    if (!m_add)
        m_add = createAddDialog();
    return m_add;
}

PartnerDialog *PartnerListWindow::modiDialog()
{
    if (!m_modi)
        m_modi = createModiDialog();
    return m_modi;
}

PartnerSearchDialog *PartnerListWindow::searchDialog()
{
    if (!m_search)
        m_search = createSearchDialog();
    return m_search;
}

TF_Ghsgl_Jm *PartnerListWindow::jmDialog()
{
    if (!m_jm)
        m_jm = new TF_Ghsgl_Jm(this);
    return m_jm;
}

PartnerImportWindow *PartnerListWindow::importWindow()
{
    if (!m_import)
        m_import = createImportWindow();
    return m_import;
}

void PartnerListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    edtKey->clear();
    runQuery(m_logic->listQuery());
}

void PartnerListWindow::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        dbgList->clearData();
}

void PartnerListWindow::runQuery(const ListQuery &query, const QString &selectSn)
{
    m_query = query;
    dbgList->setQuery(query.sql, query.binds);
    if (!selectSn.isEmpty())
        selectGridRow(dbgList, m_logic->profile().col("sn"), selectSn);
}

void PartnerListWindow::refresh(const QString &selectSn) { runQuery(m_query, selectSn); }

QString PartnerListWindow::currentSn() const
{
    const int row = dbgList->currentRow();
    return row < 0 ? QString() : dbgList->text(row, m_logic->profile().col("sn"));
}

QString PartnerListWindow::currentName() const
{
    const int row = dbgList->currentRow();
    return row < 0 ? QString() : dbgList->text(row, m_logic->profile().col("name"));
}

void PartnerListWindow::searchKeys() { runQuery(m_logic->keySearch(edtKey->text())); }

void PartnerListWindow::btnAllClick()
{
    edtKey->clear();
    searchKeys();
}

void PartnerListWindow::btnAddClick()
{
    PartnerDialog *dialog = addDialog();
    if (runDialog(dialog) == QDialog::Accepted)
        refresh(dialog->savedSn());
}

void PartnerListWindow::btnModiClick()
{
    const QString sn = currentSn();
    if (dbgList->isEmpty() || sn.isEmpty())
        return;
    PartnerDialog *dialog = modiDialog();
    dialog->setPartnerSn(sn);
    runDialog(dialog);
    refresh(sn);
}

void PartnerListWindow::btnDeleClick()
{
    const QString sn = currentSn();
    if (dbgList->isEmpty() || sn.isEmpty())
        return;
    if (m_logic->remove(sn))
        refresh();
}

void PartnerListWindow::btnSearchClick()
{
    PartnerSearchDialog *dialog = searchDialog();
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    edtKey->clear();
    runQuery(m_logic->advancedSearch(dialog->criteria()));
}

void PartnerListWindow::btnForbidClick(bool forbid)
{
    const QString sn = currentSn();
    if (dbgList->isEmpty() || sn.isEmpty())
        return;
    m_logic->setForbid(sn, forbid);
    refresh(sn);
}

void PartnerListWindow::btnJmClick()
{
    const QString sn = currentSn();
    if (dbgList->isEmpty() || sn.isEmpty())
        return;
    TF_Ghsgl_Jm *dialog = jmDialog();
    dialog->setPartner(currentName(), dbgList->currentText(m_logic->profile().col("jm")));
    ctx().gSeleKey.clear();
    runDialog(dialog);
    if (ctx().gSeleKey == QLatin1String("1")) {
        m_logic->setJm(sn, dialog->jm());
        refresh(sn);
    }
    ctx().gSeleKey.clear();
}

void PartnerListWindow::btnPrintClick()
{
    if (dbgList->isEmpty())
        return;
    // The rows as listed.
    const QStringList fields = dbgList->fields();
    QList<QVariantList> rows;
    for (int r = 0; r < dbgList->rowCount(); ++r) {
        QVariantList values;
        for (const QString &f : fields)
            values << dbgList->value(r, f);
        rows << values;
    }
    const bool supplier = isSupplier(m_logic->profile());
    printList(supplier ? QStringLiteral("ghsxx") : QStringLiteral("khxx"), report::ReportDataset(fields, rows), this);
}

void PartnerListWindow::btnExportClick() { exportGridWithDialog(dbgList, this); }

void PartnerListWindow::btnImportClick()
{
    PartnerImportWindow *window = importWindow();
    runDialog(window);
    if (window->imported())
        refresh(currentSn());
}

} // namespace jxc::masterdata