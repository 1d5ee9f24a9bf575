/*
 * Three dialogs that put a user interface on the ledger functions. The check window builds a list
 * of goods whose stock differs from the ledger, shows it in a grid, and opens the sync and
 * recalculation dialogs as its children. The list kept from the last search feeds both the grid
 * and the rows handed to the sync, so a search has to come before a sync. When a child dialog ends
 * accepted, the search runs again, because the figures compared may have changed.
 */
#include "stock/ledgertoolswin.h"

#include "core/base/prompt.h"
#include "core/db/progress.h"
#include "masterdata/listwindow.h"
#include "stock/stockui.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/gridexport.h"
#include "ui/keywordedit.h"
#include "ui/waitcursor.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::stock {

namespace {

// The box belongs to `parent` and the label to the box, so callers need not delete either. Word
// wrap lets the long Chinese text follow the width of the dialog.
QGroupBox *explanation(QWidget *parent, const QString &title, const QString &text)
{
    auto *box = new QGroupBox(title, parent);
    auto *l = new QLabel(text, box);
    l->setWordWrap(true);
    auto *v = new QVBoxLayout(box);
    v->addWidget(l);
    return box;
}

// The caller has to add the returned row to its own layout, which then takes ownership of it.
QHBoxLayout *buttonRow(QPushButton *a, QPushButton *b)
{
    auto *h = dialogButtonRow({a, b});
    return h;
}

} // namespace

// --- TF_Kccx_Js -----------------------------------------------------------------------------------

TF_Kccx_Js::TF_Kccx_Js(QWidget *parent)
    : StockDateTool(QStringLiteral("TF_Kccx_Js"), QStringLiteral("重新计算结存数据"), QStringLiteral("开始计算日期："),
                    QStringLiteral("重新计算进销存统计说明"),
                    QStringLiteral("当进销存统计表中的结存数量、结存金额或成本均价与实际业务不符时（例如补录了"
                                   "以前日期的单据），可以从指定日期开始重新计算所选仓库的结存数据，并重新统计"
                                   "商品的库存总数、成本均价和销售数量。\n\n重新计算会修改数据，并且不可恢复，"
                                   "请在计算之前先备份数据库。"),
                    parent)
{
}

QString TF_Kccx_Js::question() const
{
    return QStringLiteral("重新计算会修改期末结存及其他数据，\r\n\r\n并且不可恢复。现在是否重新计算？");
}

QString TF_Kccx_Js::done() const { return QStringLiteral("重新计算完成！"); }

// A `warehouse` of '' or "-1" recalculates all warehouses. `stepDone` is left at its empty
// default, so no timing trace is taken here.
void TF_Kccx_Js::run(const QString &date, const QString &warehouse) { recalculateLedger(date, warehouse); }

// --- TF_Kccx_Tb -----------------------------------------------------------------------------------

TF_Kccx_Tb::TF_Kccx_Tb(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Kccx_Tb"));
    setWindowTitle(QStringLiteral("库存同步"));
    comKctb = new QComboBox(this);
    comKctb->setObjectName(QStringLiteral("comKctb"));
    btnSave = toolButton(this, "btnSave", QStringLiteral("确定(F5)"));
    btnExit = toolButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("选择数据同步方式："), this));
    row->addWidget(comKctb, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addWidget(explanation(this, QStringLiteral("库存数据同步说明"),
                             QStringLiteral("用结存数量替换当前库存数量：把当前库存数量改为进销存统计表中的结存数量。\n\n"
                                            "用当前库存数量替换结存数量：在进销存统计表中按今天的成本价增加一笔期初记录，"
                                            "使结存数量等于当前库存数量。\n\n同步只处理库存核对中列出的商品，并且不可恢复。")));
    v->addLayout(buttonRow(btnSave, btnExit));
    resize(460, 260);
    connect(btnSave, &QPushButton::clicked, this, &TF_Kccx_Tb::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Sets the choice back to the first entry at each opening, since the check window keeps one
// instance and shows it again. Spontaneous shows come from the window system, such as a restore
// after minimizing, and must not undo a choice already made.
void TF_Kccx_Tb::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Without the clear, a second opening would list four entries, and the repeated
    // stock-to-ledger one at index 3 would be run as LedgerToStock.
    comKctb->clear();
    comKctb->addItems({QStringLiteral("用结存数量替换当前库存数量"), QStringLiteral("用当前库存数量替换结存数量")});
    comKctb->setCurrentIndex(0);
}

// Settles the rows last given through setRows(). Declining the question closes the dialog as
// rejected, so the check window does not search again; only a completed sync accepts.
void TF_Kccx_Tb::btnSaveClick()
{
    if (!prompt().question(QStringLiteral("库存数据同步将修改商品的库存，\r\n\r\n并且不可恢复。现在是否同步？"),
                           kTitleQuestion, PromptIcon::Question)) {
        reject();
        return;
    }
    try {
        // The direction hangs on the order of the entries added in showEvent(): index 1 is
        // StockToLedger, any other index LedgerToStock. With kc_sl 5 and gl_kc 3, index 0 sets the
        // stock to 3, while index 1 adds an opening row of 2 dated today, bringing the ledger to
        // 5.
        syncStock(comKctb->currentIndex() == 1 ? SyncDirection::StockToLedger : SyncDirection::LedgerToStock, m_rows,
                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const OperationCancelled &) {
        // Cancelling has rolled the transaction back whole, so the dialog stays open with the same
        // rows and the sync can be started again.
        prompt().information(kOperationCancelledText);
        return;
    }
    prompt().information(QStringLiteral("同步完成！"));
    accept();
}

// --- TF_kccx_Hd -----------------------------------------------------------------------------------

TF_kccx_Hd::TF_kccx_Hd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_kccx_Hd"));
    setWindowTitle(QStringLiteral("库存核对"));
    btnKchd = toolButton(this, "btnKchd", QStringLiteral("库存同步"));
    btn_Cxjs = toolButton(this, "btn_Cxjs", QStringLiteral("重新计算"));
    btn_Export = toolButton(this, "btn_Export", QStringLiteral("导出"));
    btn_Exit = toolButton(this, "btn_Exit", QStringLiteral("退出"));
    tKey = new KeywordEdit(this);
    tKey->setObjectName(QStringLiteral("tKey"));
    comCk = new CodeComboBox(this);
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk->setMinimumWidth(130);
    btnSearch1 = toolButton(this, "btnSearch1", QStringLiteral("查询(F2)"));

    cxGrid1View = new DataGrid(this);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    cxGrid1View->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100)->setFooterCount(QStringLiteral("记录数："));
    cxGrid1View->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 170);
    cxGrid1View->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    cxGrid1View->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
    cxGrid1View->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    cxGrid1View->addColumn(QStringLiteral("ck_name"), QStringLiteral("所在仓库"), 100);
    for (const auto &[field, caption] : {std::pair{"kc_sl", "当前库存"}, std::pair{"gl_kc", "结存数量"}}) {
        GridColumn *c = cxGrid1View->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 90);
        c->setCurrency(true);
        c->setDisplayFormat(QStringLiteral("0.00;-0.00"));
        c->setFooterSum();
        c->setFooterFormat(QStringLiteral("0.00;-0.00"));
    }
    cxGrid1View->setColumnAutoWidth(true);

    auto *tools = new QHBoxLayout;
    for (QPushButton *b : {btnKchd, btn_Cxjs, btn_Export, btn_Exit})
        tools->addWidget(b);
    tools->addStretch();
    auto *filter = new QHBoxLayout;
    auto *keyColumn = new QVBoxLayout;
    keyColumn->addWidget(new QLabel(QStringLiteral("请输入商品名称或编号或规格颜色或仓库名称："), this));
    keyColumn->addWidget(tKey);
    auto *ckColumn = new QVBoxLayout;
    ckColumn->addWidget(new QLabel(QStringLiteral("当前仓库："), this));
    ckColumn->addWidget(comCk);
    filter->addLayout(keyColumn, 1);
    filter->addLayout(ckColumn);
    filter->addWidget(btnSearch1, 0, Qt::AlignBottom);
    auto *notes = new QLabel(QStringLiteral("说明：\n下表中列出的是库存数量与进销存统计表中的结存数量不符的信息。\n"
                                            "出现库存数量不符的信息时，可以通过重新计算功能，重新计算进销存统计表的结存数量。\n"
                                            "重新计算后库存数量仍然不符时，可以使用库存同步功能进行库存调整。"),
                             this);
    notes->setObjectName(QStringLiteral("lblNotes"));
    notes->setStyleSheet(QStringLiteral("color:#1f4e8c"));
    auto *v = new QVBoxLayout(this);
    v->addLayout(tools);
    v->addLayout(filter);
    v->addWidget(cxGrid1View, 1);
    v->addWidget(notes);
    resize(900, 560);

    connect(btnSearch1, &QPushButton::clicked, this, &TF_kccx_Hd::btnSearch1Click);
    connect(btnKchd, &QPushButton::clicked, this, &TF_kccx_Hd::btnKchdClick);
    connect(btn_Cxjs, &QPushButton::clicked, this, &TF_kccx_Hd::btn_CxjsClick);
    connect(btn_Export, &QPushButton::clicked, this, &TF_kccx_Hd::btn_ExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Empties the grid while it still exists; as a child widget it is deleted only later, by the base
// class destructor.
TF_kccx_Hd::~TF_kccx_Hd() { cxGrid1View->clearData(); }

void TF_kccx_Hd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // The key and the warehouse are reset before the search because btnSearch1Click() reads both.
    tKey->clear();
    fillWarehouseCombo(comCk, true);
    btnSearch1Click();
}

// Drops the rows when the window is closed, as the next showing builds them anew. Minimizing sends
// a spontaneous event and keeps them.
void TF_kccx_Hd::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        cxGrid1View->clearData();
}

void TF_kccx_Hd::btnSearch1Click()
{
    if (comCk->count() == 0) {  // bound to no warehouse: nothing to check
        // The old list is dropped along with the rows, so that nothing from an earlier search can
        // reach the sync. Returning here also matters because buildCheckList() takes an empty code
        // as every warehouse.
        m_list = {};
        cxGrid1View->clearData();
        return;
    }
    // The check rewrites the work rows and reads the whole ledger's last rows.
    const WaitCursor wait;
    m_list = buildCheckList(comCk->currentCode(), tKey->text());
    showRows(cxGrid1View, m_list);
}

void TF_kccx_Hd::btnKchdClick()
{
    // An empty grid means no mismatch is listed, so there is nothing to sync.
    if (cxGrid1View->isEmpty())
        return;
    if (!m_sync)
        m_sync = new TF_Kccx_Tb(this);
    // Handed over at each opening, since the dialog is reused and would otherwise keep the rows of
    // an earlier list. The rows follow the key and warehouse of the last search, not text typed
    // since, so a narrowed search also narrows what is synced.
    m_sync->setRows(checkRows(m_list));
    if (runChild(m_sync) == QDialog::Accepted)
        btnSearch1Click();
}

// Unlike the sync, this opens with an empty list too: the recalculation also renews amounts and
// average costs, which the comparison of quantities does not show.
void TF_kccx_Hd::btn_CxjsClick()
{
    if (!m_recalc)
        m_recalc = new TF_Kccx_Js(this);
    if (runChild(m_recalc) == QDialog::Accepted)
        btnSearch1Click();
}

void TF_kccx_Hd::btn_ExportClick() { exportGridWithDialog(cxGrid1View, this); }

void TF_kccx_Hd::keyPressEvent(QKeyEvent *event)
{
    // The list is built on activation and by the button; Enter in the key
    // edit runs the search instead of closing the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnSearch1Click();
        return;
    }
    // Other keys keep the dialog's own handling, so Esc still closes the window.
    QDialog::keyPressEvent(event);
}

} // namespace jxc::stock
