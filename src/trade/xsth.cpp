/*
 * Gives the customer return its window by filling the shared document frame, browser, line dialog
 * and audit dialog with the return's descriptor and captions. The behaviour is in those base
 * classes and in the functions of xsthkind.h; here the factory methods create the right dialogs
 * and the audit is started. The line dialog and the price picker find each other through one tag,
 * registered for as long as the line dialog exists.
 */
#include "trade/xsth.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "docframe/docgrid.h"
#include "masterdata/mdcommon.h"
#include "trade/spxs.h"

namespace jxc::trade {

using namespace docframe;

namespace {
// Registering, unregistering and picking must use the same tag, or a picked price would not find
// its dialog.
const QString kPriceTag = QStringLiteral("xsth");
} // namespace

TF_Xsth_Add::TF_Xsth_Add(QWidget *parent)
    : GoodsBrowser(xsthKind(), QStringLiteral("TF_Xsth_Add"), QStringLiteral("增加商品(销售退货)"), parent)
{
}

TF_Xsth_Sele::TF_Xsth_Sele(QWidget *parent)
    : LineDialog(xsthKind(), QStringLiteral("TF_Xsth_Sele"), QStringLiteral("商品信息(销售退货)"), parent)
{
    // The callback holds this dialog's pointer, which is why the destructor has to take it back: a
    // price picked later would otherwise call into a destroyed object.
    TF_Price::registerCaller(kPriceTag, [this](double price) { takePrice(price); });
}

TF_Xsth_Sele::~TF_Xsth_Sele() { TF_Price::unregisterCaller(kPriceTag); }

double xsthPickPrice(QWidget *parent, const QString &goods) { return TF_Price::pickFor(kPriceTag, parent, goods); }

// --- TF_Xsth_Check -------------------------------------------------------------------------------

namespace {

const AuditCheckKind &xsthCheck()
{
    // Built once and shared by the audit dialogs. The values are positional, so a new member in
    // AuditCheckKind must be matched here in the same place.
    static const AuditCheckKind k{QStringLiteral("TF_Xsth_Check"),
                                  QSize(540, 330),
                                  QStringLiteral("客户名称："),
                                  QStringLiteral("应收金额："),
                                  QStringLiteral("实收金额："),
                                  QStringLiteral("tssje"),
                                  9,
                                  QString(),
                                  QStringLiteral("余款记入应收帐款"),
                                  true,
                                  true,
                                  readXsthCheck,
                                  [](qint64 id, double refund, int, const QString &note) {
                                      // The third argument is dropped: saveXsthChecked takes only
                                      // the refund and the note.
                                      return saveXsthChecked(id, refund, note);
                                  },
                                  true};
    return k;
}

} // namespace

TF_Xsth_Check::TF_Xsth_Check(qint64 headerId, QWidget *parent) : AuditCheckDialog(xsthCheck(), headerId, parent) {}

// --- TF_Xsth -------------------------------------------------------------------------------------

TF_Xsth::TF_Xsth(QWidget *parent) : DocWindow(xsthWindow(), parent) {}

GoodsBrowser *TF_Xsth::createBrowser() { return new TF_Xsth_Add(this); }

LineDialog *TF_Xsth::createLineDialog() { return new TF_Xsth_Sele(this); }

void TF_Xsth::runAuditDialog(qint64 headerId)
{
    // The count guard first.
    if (headerId <= 0 || !countAllowsAudit(readXsthCheck(headerId)))
        return;
    // The dialog sits on the stack and serves this one return.
    TF_Xsth_Check dialog(headerId, this);
    runAuditCheck(dialog);
}

} // namespace jxc::trade
