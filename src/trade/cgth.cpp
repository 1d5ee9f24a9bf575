/*
 * Binds the purchase return's descriptor to the frame's widgets: the window hands out a goods
 * browser and a line dialog built over cgthKind(), and sends an audit through a check dialog. The
 * rules of a return sit in the descriptor's hooks, so the classes here add little beyond names,
 * titles and the audit route.
 */
#include "trade/cgth.h"

#include "masterdata/mdcommon.h"

namespace jxc::trade {

using namespace docframe;

TF_Cgth_Add::TF_Cgth_Add(QWidget *parent)
    : GoodsBrowser(cgthKind(), QStringLiteral("TF_Cgth_Add"), QStringLiteral("增加商品(采购退货)"), parent)
{
}

TF_Cgth_Sele::TF_Cgth_Sele(QWidget *parent)
    : LineDialog(cgthKind(), QStringLiteral("TF_Cgth_Sele"), QStringLiteral("商品信息(采购退货)"), parent)
{
}

// --- TF_Cgth_Check -------------------------------------------------------------------------------

namespace {

// The save lambda leaves the dialog's settlement argument unnamed and unused; the id, the refund
// and the note go on.
const AuditCheckKind &cgthCheck()
{
    static const AuditCheckKind k{
        QStringLiteral("TF_Cgth_Check"),
        QSize(540, 350),
        QStringLiteral("供  货  商："),
        QStringLiteral("应付金额："),
        QStringLiteral("实付金额："),
        QStringLiteral("tsfje"),
        9,
        QString(),
        QStringLiteral("余款记入应付帐款"),
        true,
        false,
        readCgthCheck,
        [](qint64 id, double refund, int, const QString &note) { return saveCgthChecked(id, refund, note); }};
    return k;
}

} // namespace

TF_Cgth_Check::TF_Cgth_Check(qint64 headerId, QWidget *parent) : AuditCheckDialog(cgthCheck(), headerId, parent) {}

// --- TF_Cgth -------------------------------------------------------------------------------------

TF_Cgth::TF_Cgth(QWidget *parent) : DocWindow(cgthWindow(), parent) {}

GoodsBrowser *TF_Cgth::createBrowser() { return new TF_Cgth_Add(this); }

LineDialog *TF_Cgth::createLineDialog() { return new TF_Cgth_Sele(this); }

void TF_Cgth::runAuditDialog(qint64 headerId)
{
    // The count guard first.
    if (headerId <= 0 || !countAllowsAudit(readCgthCheck(headerId)))
        return;
    // The dialog lives on the stack, so runAuditCheck has to be finished with it on return.
    TF_Cgth_Check dialog(headerId, this);
    runAuditCheck(dialog);
}

} // namespace jxc::trade
