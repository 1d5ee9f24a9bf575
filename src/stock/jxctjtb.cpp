/*
 * Plugs the outbound cost sync into the StockDateTool base: the base gets the texts and calls
 * run() with a date and warehouse, which stores the sync's result for the opener.
 */
#include "stock/jxctjtb.h"

#include "stock/ledgertools.h"

#include <QShowEvent>

namespace jxc::stock {

TF_Jxctj_Tb::TF_Jxctj_Tb(QWidget *parent)
    : StockDateTool(QStringLiteral("TF_Jxctj_Tb"), QStringLiteral("出库成本价同步"), QStringLiteral("开始同步日期："),
                    QStringLiteral("出库成本价同步说明"),
                    QStringLiteral("先录入了销售等出库单据、后补录了更早日期的进货单据时，出库单据的成本价"
                                   "会与后来计算出的成本均价不一致。同步会把所选仓库从开始日期起的销售、退货、"
                                   "报损、报溢、领用、退回和加工配料的成本价改为该日期的成本均价，并相应修改单据"
                                   "明细和销售毛利。\n\n同步会修改数据，并且不可恢复，请先备份数据库。"),
                    parent)
{
}

void TF_Jxctj_Tb::showEvent(QShowEvent *event)
{
    // A spontaneous show, such as a restore after minimising, must not wipe the result of a run.
    if (!event->spontaneous()) {
        m_ran = false;
        m_repriced = 0;
    }
    StockDateTool::showEvent(event);
}

QString TF_Jxctj_Tb::question() const { return QStringLiteral("价格同步会修改数据，\r\n\r\n并且不可恢复。现在是否同步？"); }

QString TF_Jxctj_Tb::done() const { return QStringLiteral("单价同步完成！"); }

void TF_Jxctj_Tb::run(const QString &date, const QString &warehouse)
{
    // Assigned before the flag, so an exception here leaves m_ran false.
    m_repriced = syncOutboundCost(date, warehouse);
    m_ran = true;
}

} // namespace jxc::stock
