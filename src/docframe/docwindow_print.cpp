// The document window: the prints of a document, the unsaved one (values of
// the entry tab) and a saved one.
#include "docframe/docwindow.h"
#include "docframe/docwindow_p.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "docframe/docpickers.h"
#include "docframe/docprint.h"
#include "masterdata/mdcommon.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

namespace jxc::docframe {

using namespace detail;

report::Report DocWindow::setPrinPara(const QString &number, const QString &flag)
{
    // A saved document prints as the kind its number's prefix names: the
    // pending list of a two-kind window holds both kinds.
    const DocKind *saved = &kind();
    if (flag != QLatin1String("1"))
        for (const DocKind &each : m_def.kinds)
            if (!each.prefix.isEmpty() && number.startsWith(each.prefix, Qt::CaseInsensitive))
                saved = &each;
    const DocKind &k = *saved;
    LoginContext &c = ctx();
    if (!k.printStyleParam.isEmpty() && c.isOn(k.printStyleParam)) {
        c.gPrintKind = k.printKind;
        masterdata::runDialog(TF_PrinSele::instance());
        c.gPrintKind.clear();
    } else if (!k.printKind.isEmpty()) {
        // Never the template with prices the operator may not see.
        printStyleFor(k.printKind);
    }
    if (flag == QLatin1String("1")) {
        EntryPrint e;
        e.number = number;
        e.date = dayText(documentDate());
        // Department kinds choose their partner in the department combo.
        e.partnerCode = comDept ? comDept->currentCode() : m_partnerSn;
        e.partnerText = tghs ? tghs->text() : (comDept ? comDept->currentText() : QString());
        e.warehouseText = comCk->currentText();
        e.warehouseInText = comCkIn ? comCkIn->currentText() : QString();
        e.handlerText = comUser->currentText();
        e.note = tnote->text();
        e.fields = headerFieldValues();
        e.payable = tyfje->value();
        e.paid = tsfje->value();
        e.settlement = comJsfs->currentIndex() < 0 ? 0 : comJsfs->currentIndex();
        return documentReport(k, number, &e);
    }
    return documentReport(k, number);
}

bool DocWindow::sameWarehouses() const
{
    if (!comCkIn || comCkIn->currentText() != comCk->currentText())
        return false;
    prompt().information(kind().entryTab.sameWarehouseText, kTitleSystem, PromptIcon::Information);
    return true;
}

void DocWindow::btnPrinWClick()
{
    if (sameWarehouses() || lineCount() == 0)
        return;
    // A print brings no activation here; the flag is set for the print only.
    skipNextActivation = QStringLiteral("1");
    const report::Report r = setPrinPara(m_entry.number(), QStringLiteral("1"));
    runDocumentReport(r, report::PrintMode::PrintWithDialog, this);
    skipNextActivation = QStringLiteral("0");
    showLineButtons();
}

void DocWindow::btnPrinXClick()
{
    if (sameWarehouses() || lineCount() == 0)
        return;
    runDocumentReport(setPrinPara(m_entry.number(), QStringLiteral("1")), report::PrintMode::Preview, this);
}

} // namespace jxc::docframe
