/*
 * Ties the document frame and the shared audit dialog to the purchase receipt; the classes hold no
 * state of their own and pass a descriptor, an object name or a caption to their base. The window
 * hands the frame its browser and line dialog through the two create overrides. An audit goes from
 * runAuditDialog into a dialog whose kind reads with readCgjhCheck and saves with
 * saveCheckedValue.
 */
#include "trade/cgjh.h"

#include "masterdata/mdcommon.h"

namespace jxc::trade {

using namespace docframe;

TF_Cgjh_Add::TF_Cgjh_Add(QWidget *parent)
    : GoodsBrowser(cgjhKind(), QStringLiteral("TF_Cgjh_Add"), QStringLiteral("增加商品(采购进货)"), parent)
{
}

TF_Cgjh_Sele::TF_Cgjh_Sele(QWidget *parent)
    : LineDialog(cgjhKind(), QStringLiteral("TF_Cgjh_Sele"), QStringLiteral("商品信息(采购进货)"), parent)
{
}

// --- TF_Cgjh_Check -------------------------------------------------------------------------------

namespace {

// AuditCheckDialog keeps a reference to its kind, not a copy, so the object has to outlive the
// dialog; a local static does.
const AuditCheckKind &cgjhCheck()
{
    static const AuditCheckKind k{QStringLiteral("TF_Cgjh_Check"),
                                  QSize(540, 330),
                                  QStringLiteral("供  货  商："),
                                  QStringLiteral("应付金额："),
                                  QStringLiteral("实付金额："),
                                  QStringLiteral("tsfje"),
                                  9,
                                  QStringLiteral("cg"),
                                  QString(),
                                  false,
                                  false,
                                  readCgjhCheck,
                                  saveCheckedValue};
    return k;
}

} // namespace

TF_Cgjh_Check::TF_Cgjh_Check(qint64 headerId, QWidget *parent) : AuditCheckDialog(cgjhCheck(), headerId, parent) {}

// --- TF_Cgjh -------------------------------------------------------------------------------------

TF_Cgjh::TF_Cgjh(QWidget *parent) : DocWindow(cgjhWindow(), parent) {}

GoodsBrowser *TF_Cgjh::createBrowser() { return new TF_Cgjh_Add(this); }

LineDialog *TF_Cgjh::createLineDialog() { return new TF_Cgjh_Sele(this); }

void TF_Cgjh::runAuditDialog(qint64 headerId)
{
    if (headerId <= 0)
        return;
    // Created for this audit and freed after it.
    TF_Cgjh_Check dialog(headerId, this);
    runAuditCheck(dialog);
}

} // namespace jxc::trade
