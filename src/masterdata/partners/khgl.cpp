/*
 * Binds the shared partner windows to customers by passing their constructors the customer kind,
 * an object name and a caption; the flag tells the modify dialog from the add dialog. The list
 * also gains a price button, which opens the price window for the current row. That window learns
 * its customer through gKhSn in the shared context.
 */
#include "masterdata/partners/khgl.h"

#include "core/base/context.h"
#include "masterdata/listwindow.h"
#include "masterdata/partners/khbj.h"
#include "ui/datagrid.h"

#include <QPushButton>

namespace jxc::masterdata {

TF_Khgl_Add::TF_Khgl_Add(QWidget *parent)
    : PartnerDialog(PartnerKind::Customer, false, QStringLiteral("TF_Khgl_Add"), QStringLiteral("增加客户"), parent)
{
}

TF_Khgl_Modi::TF_Khgl_Modi(QWidget *parent)
    : PartnerDialog(PartnerKind::Customer, true, QStringLiteral("TF_Khgl_Modi"), QStringLiteral("修改客户"), parent)
{
}

TF_Khgl_Search::TF_Khgl_Search(QWidget *parent)
    : PartnerSearchDialog(PartnerKind::Customer, QStringLiteral("TF_Khgl_Search"), QStringLiteral("客户查找"), parent)
{
}

TF_Khgl_Import::TF_Khgl_Import(QWidget *parent)
    : PartnerImportWindow(PartnerKind::Customer, QStringLiteral("TF_Khgl_Import"), QStringLiteral("导入客户数据"),
                          parent)
{
}

TF_Khgl::TF_Khgl(QWidget *parent) : PartnerListWindow(PartnerKind::Customer, parent)
{
    btnPrice = formButton(this, "btnPrice", QStringLiteral("报价"));
    addButton(btnPrice);
    connect(btnPrice, &QPushButton::clicked, this, &TF_Khgl::btnPriceClick);
}

TF_Khbj *TF_Khgl::priceWindow()
{
    // One price window is made on first use and reused for each customer, so its title is set
    // again before every run.
    if (!m_price)
        m_price = new TF_Khbj(this);
    return m_price;
}

void TF_Khgl::btnPriceClick()
{
    const QString sn = currentKey();
    if (sn.isEmpty())
        return;
    TF_Khbj *window = priceWindow();
    window->setWindowTitle(QStringLiteral("客户报价--") + currentName());
    // Must be set before runDialog, as the price window queries by it when shown, and is cleared
    // only once that window has closed.
    ctx().gKhSn = sn;
    runDialog(window);
    ctx().gKhSn.clear();
}

} // namespace jxc::masterdata
