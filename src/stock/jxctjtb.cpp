#include "stock/jxctjtb.h"

#include "core/prompt.h"
#include "stock/ledgertools.h"
#include "stock/stockui.h"
#include "ui/codecombo.h"
#include "ui/dateedit.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::stock {

TF_Jxctj_Tb::TF_Jxctj_Tb(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Jxctj_Tb"));
    setWindowTitle(QStringLiteral("出库成本价同步"));
    tdate1 = new DateEdit(this);
    tdate1->setObjectName(QStringLiteral("tdate1"));
    comCk = new CodeComboBox(this);
    comCk->setObjectName(QStringLiteral("comCk"));
    btnSave = toolButton(this, "btnSave", QStringLiteral("确定(F5)"));
    btnExit = toolButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("开始同步日期："), this));
    row->addWidget(tdate1);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("当前仓库："), this));
    row->addWidget(comCk, 1);
    auto *box = new QGroupBox(QStringLiteral("出库成本价同步说明"), this);
    auto *text = new QLabel(QStringLiteral("先录入了销售等出库单据、后补录了更早日期的进货单据时，出库单据的成本价"
                                           "会与后来计算出的成本均价不一致。同步会把所选仓库从开始日期起的销售、退货、"
                                           "报损、报溢、领用、退回和加工配料的成本价改为该日期的成本均价，并相应修改单据"
                                           "明细和销售毛利。\n\n同步会修改数据，并且不可恢复，请先备份数据库。"),
                            box);
    text->setWordWrap(true);
    (new QVBoxLayout(box))->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    auto *v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addWidget(box);
    v->addLayout(buttons);
    resize(480, 270);
    connect(btnSave, &QPushButton::clicked, this, &TF_Jxctj_Tb::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Jxctj_Tb::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_ran = false;
    m_repriced = 0;
    const QDate d = QDate::currentDate().addMonths(-1);
    tdate1->setDate(QDate(d.year(), d.month(), 1));
    fillWarehouseCombo(comCk, true);
}

void TF_Jxctj_Tb::btnSaveClick()
{
    if (!prompt().question(QStringLiteral("价格同步会修改数据，\r\n\r\n并且不可恢复。现在是否同步？"), kTitleQuestion,
                           PromptIcon::Question)) {
        reject();
        return;
    }
    if (comCk->count() == 0) {  // bound to no warehouse: nothing to re-price
        reject();
        return;
    }
    m_repriced = syncOutboundCost(tdate1->dateText(), comCk->currentCode());
    m_ran = true;
    prompt().information(QStringLiteral("单价同步完成！"));
    accept();
}

void TF_Jxctj_Tb::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace jxc::stock
