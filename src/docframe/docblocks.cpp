// The building blocks of a kind's descriptor: rights, the price right and
// the partner blocks of master data.
#include "docframe/docblocks.h"

#include "core/base/context.h"
#include "core/base/lookups.h"
#include "core/base/rights.h"

namespace jxc::docframe {

// Supplies the parts that a kind's descriptor is put together from: the test of a set of rights,
// the test of whether prices may be shown, and the supplier and customer blocks. A set without
// group or positions is granted before hasAnyRight is asked, so leaving a right unset in a
// descriptor opens the function to everyone.
bool RightSet::granted() const { return isEmpty() || hasAnyRight(group, positions); }

bool pricesVisible(PriceRight right)
{
    // There is no default label, so compilers that check enum switches can report a new PriceRight
    // without a case. None leaves the switch and shows prices whatever the operator's settings
    // are.
    switch (right) {
    case PriceRight::Cost: return ctx().gShowCostPrice;
    case PriceRight::SalePrice: return ctx().gShowSalePrice;
    case PriceRight::None: break;
    }
    return true;
}

PartnerDef supplierPartner()
{
    PartnerDef p;
    p.kind = PartnerKind::Supplier;
    p.caption = QStringLiteral("供货商：");
    p.table = QStringLiteral("jxc_ghsxx");
    p.code = QStringLiteral("ghs_sn");
    p.name = QStringLiteral("ghs_name");
    p.jm = QStringLiteral("ghs_jm");
    p.contact = QStringLiteral("ghs_lxr");
    p.tele = QStringLiteral("ghs_tele");
    p.address = QStringLiteral("ghs_address");
    p.typeName = QStringLiteral("gt_name");
    p.forbid = QStringLiteral("ghs_forbid");
    p.searchHint = QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询");
    p.missingText = QStringLiteral("请选择供货商！");
    p.allText = QStringLiteral("全部供货商");
    p.currentText = QStringLiteral("当前供货商");
    p.filterAllCaption = QStringLiteral("查询全部供货商");
    p.filterCurrentCaption = QStringLiteral("查询当前列表中的供货商");
    p.addCaption = QStringLiteral("添加供货商(F8)");
    p.listColumnCaption = QStringLiteral("供货商名称");
    // The defaults are functions, so the lookup runs when they are called and not when the
    // descriptor is built.
    p.defaultCode = [] { return getDefaultGhsSn(); };
    p.defaultName = [] { return getDefaultGhsName(); };
    return p;
}

PartnerDef customerPartner()
{
    PartnerDef p;
    p.kind = PartnerKind::Customer;
    p.caption = QStringLiteral("客户名称：");
    p.table = QStringLiteral("jxc_khxx");
    p.code = QStringLiteral("kh_sn");
    p.name = QStringLiteral("kh_name");
    p.jm = QStringLiteral("kh_jm");
    p.contact = QStringLiteral("kh_lxr");
    // Only the customer block sets this; the supplier block keeps false, although both use the
    // same search hint.
    p.contactSearched = true;
    p.tele = QStringLiteral("kh_tele");
    p.address = QStringLiteral("kh_address");
    p.typeName = QStringLiteral("kt_name");
    p.forbid = QStringLiteral("kh_forbid");
    p.searchHint = QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询");
    p.missingText = QStringLiteral("请选择客户！");
    p.allText = QStringLiteral("全部客户");
    p.currentText = QStringLiteral("当前客户");
    p.filterAllCaption = QStringLiteral("查询全部客户");
    p.filterCurrentCaption = QStringLiteral("查询当前列表中的客户");
    p.addCaption = QStringLiteral("添加客户(F8)");
    p.listColumnCaption = QStringLiteral("客户名称");
    p.defaultCode = [] { return getDefaultKhSn(); };
    p.defaultName = [] { return getDefaultKhName(); };
    return p;
}

} // namespace jxc::docframe
