/*
 * Sets up the supplier windows by passing the supplier kind, object names and captions to the
 * shared partner classes, which supply the behaviour.
 */
#include "masterdata/partners/ghsgl.h"

namespace jxc::masterdata {

TF_Ghsgl_Add::TF_Ghsgl_Add(QWidget *parent)
    : PartnerDialog(PartnerKind::Supplier, false, QStringLiteral("TF_Ghsgl_Add"), QStringLiteral("添加供货商"), parent)
{
}

TF_Ghsgl_Modi::TF_Ghsgl_Modi(QWidget *parent)
    : PartnerDialog(PartnerKind::Supplier, true, QStringLiteral("TF_Ghsgl_Modi"), QStringLiteral("修改供货商"), parent)
{
}

TF_Ghsgl_Search::TF_Ghsgl_Search(QWidget *parent)
    : PartnerSearchDialog(PartnerKind::Supplier, QStringLiteral("TF_Ghsgl_Search"), QStringLiteral("供货商查找"), parent)
{
}

TF_Ghsgl_Import::TF_Ghsgl_Import(QWidget *parent)
    : PartnerImportWindow(PartnerKind::Supplier, QStringLiteral("TF_Ghsgl_Import"), QStringLiteral("导入供货商信息"),
                          parent)
{
}

TF_Ghsgl::TF_Ghsgl(QWidget *parent) : PartnerListWindow(PartnerKind::Supplier, parent) {}

} // namespace jxc::masterdata
