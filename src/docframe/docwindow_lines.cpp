// The document window: the lines of the entry tab (the goods browser, a new
// goods item, the line dialog, the barcode, the import, the grid's menu) and
// the kind's browser and line dialog.
#include "docframe/docwindow.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "docframe/docgrid.h"
#include "docframe/docquery.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "docframe/newgoods.h"
#include "masterdata/goods/goodsform.h"
#include "masterdata/mdcommon.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QFrame>
#include <QLineEdit>
#include <QMenu>

namespace jxc::docframe {

// Gets goods lines into the current entry or a pending document, through the browser, the line
// dialog, a new goods item, a barcode or an import, and handles changing and deleting entry lines.
// The dialog paths first have lineDestination describe the document the lines belong to, then put
// the mode into the shared login context, run the dialog and refresh the entry tab where the entry
// may have changed. Dialogs are built on first use and kept per kind index, so the entry and a
// pending document of another kind have their own.
void DocWindow::btnAddOldClick()
{
    if (kind().entryTab.addRequiresPartner && tghs && tghs->text().trimmed().isEmpty()) {
        prompt().information(kind().partner.missingText, kTitleSystem, PromptIcon::Information);
        return;
    }
    // This tests whether the list offers a warehouse at all, not which one is selected.
    if (kind().entryTab.addRequiresWarehouse && comCk && comCk->count() == 0) {
        prompt().information(masterdata::kGoodsAddWarehouseFirstText, kTitleSystem, PromptIcon::Information);
        return;
    }
    show_Add_Form(false);
}

void DocWindow::show_Add_Form(bool pending)
{
    const DocKind &k = pending ? pendingKind() : kind();
    // A kind with its own addLines replaces the browser entirely, so neither the target nor the
    // browser's mode is prepared for it.
    if (k.addLines) {
        k.addLines(*this, pending);
        ctx().gAddMode = kind().key;
        if (!pending)
            refreshAfterEntryChange();
        return;
    }
    showBrowser(pending ? browserFor(pendingKindIndex()) : browser(), pending);
}

// A pending document is described by the current row of the second grid, the entry by the window's
// own fields. Only the entry branch sets t.entry, and only the pending branch sets a header id.
TargetDocument DocWindow::lineDestination(const DocKind &k, bool pending)
{
    TargetDocument t;
    if (pending) {
        const QVariantMap row = currentRowMap(cxGrid2View);
        t.headerId = row.value(QStringLiteral("id")).toLongLong();
        t.partner = row.value(k.partner.code).toString();
        t.warehouse = row.value(k.tables.warehouse).toString();
        if (!k.tables.warehouseIn.isEmpty())
            t.warehouseIn = row.value(k.tables.warehouseIn).toString();
        // A pending document's lines are priced and costed at its own date.
        t.documentDate = pendingDate(row);
    } else {
        t.entry = &m_entry;
        t.documentDate = documentDate();
        t.partner = m_partnerSn;
        t.warehouse = warehouseCode();
        t.warehouseIn = warehouseInCode();
    }
    return t;
}

void DocWindow::showBrowser(GoodsBrowser *b, bool pending)
{
    const DocKind &k = pending ? pendingKind() : kind();
    PickTarget t;
    // The cast assigns just the TargetDocument part of the pick target; the members PickTarget
    // adds are filled in separately below.
    static_cast<TargetDocument &>(t) = lineDestination(k, pending);
    t.pending = pending;
    if (pending)
        t.number = currentRowMap(cxGrid2View).value(QStringLiteral("gl_djh")).toString();
    // The mode has to be in the context before the dialog runs, and the plain kind key is put back
    // afterwards so that the pending mode does not linger.
    ctx().gAddMode = pending ? k.mode(QStringLiteral("wsh")) : k.key;
    b->setTarget(t);
    const int before = pending ? 0 : lineCount();
    masterdata::runDialog(b);
    ctx().gAddMode = k.key;
    if (!pending) {
        refreshAfterEntryChange();
        // Only a net gain counts: going from 2 lines to 5 marks the entry as having browser lines,
        // while closing the browser with 2 lines still there leaves the flag as it was.
        if (lineCount() > before) {
            m_browserLines = true;
            showLineButtons();
        }
    }
}

// Null makes runLineDialog fall back to the dialog kept for the kind.
LineDialog *DocWindow::lineDialogForRow(const QVariantMap &) { return nullptr; }

QString DocWindow::runNewGoodsEditor() { return openNewGoodsEditor(this, kind().key); }

void DocWindow::btnAddNewClick()
{
    const QString code = runNewGoodsEditor();
    // An empty code skips the line dialog, but the selection is still cleared and the tab
    // refreshed. Row id 0 is passed because no line exists yet.
    if (!code.isEmpty())
        runLineDialog(kind().mode(QStringLiteral("new")), code, 0, false);
    ctx().gSeleValue.clear();
    refreshAfterEntryChange();
}

void DocWindow::btnInOutClick()
{
    if (kind().runImport) {
        kind().runImport(*this);
        refreshAfterEntryChange();
    } else {
        showNotOpen();
    }
}

void DocWindow::runLineDialog(const QString &mode, const QString &goods, qint64 rowId, bool pending,
                              const QVariantMap &line)
{
    // Only a caller that passes the line's values, as btnModiClick does, can get a dialog chosen
    // by row.
    LineDialog *d = line.isEmpty() ? nullptr : lineDialogForRow(line);
    if (!d)
        d = pending ? lineDialogFor(pendingKindIndex()) : lineDialog();
    LineTarget t;
    static_cast<TargetDocument &>(t) = lineDestination(kind(), pending);
    t.rowId = rowId;
    d->setTarget(t);
    LoginContext &c = ctx();
    c.gSeleMode = mode;
    c.gSeleKey = goods;
    masterdata::runDialog(d);
    // Mode and goods code are handed over through the shared context, so they are cleared once the
    // dialog returns and cannot leak into a later one.
    c.gSeleMode.clear();
    c.gSeleKey.clear();
}

void DocWindow::btnModiClick()
{
    const int row = cxGridView->currentRow();
    if (lineCount() == 0 || row < 0)
        return;
    runLineDialog(kind().mode(QString()), cxGridView->text(row, QStringLiteral("g_sn")),
                  cxGridView->value(row, QStringLiteral("id")).toLongLong(), false, rowMap(cxGridView, row));
    refreshAfterEntryChange();
}

void DocWindow::btnDelClick()
{
    const int row = cxGridView->currentRow();
    if (lineCount() == 0 || row < 0)
        return;
    // The kind can veto the deletion from the row's values; a non-empty text is shown and ends the
    // matter before the user is asked to confirm.
    if (kind().lineDeleteRefusal) {
        const QString refusal = kind().lineDeleteRefusal(rowMap(cxGridView, row));
        if (!refusal.isEmpty()) {
            prompt().information(refusal, kTitleSystem, PromptIcon::Information);
            return;
        }
    }
    if (!prompt().question(kind().lineDeleteQuestion, kTitleQuestion, PromptIcon::Information))
        return;
    m_entry.deleteLine(cxGridView->value(row, QStringLiteral("id")).toLongLong());
    refreshAfterEntryChange();
    // The paid amount is copied from the total after the refresh, not before it.
    if (kind().entryTab.deleteSetsPaidToTotal)
        tsfje->setValue(tyfje->value());
}

void DocWindow::tSptmReturn()
{
    // The scan call itself takes just the text and the date, so partner and warehouses must be set
    // on the entry first.
    LineContext context;
    context.partner = m_partnerSn;
    context.warehouse = warehouseCode();
    context.warehouseIn = warehouseInCode();
    m_entry.setLineContext(context);
    const DocEntry::ScanResult r = m_entry.scanBarcode(tSptm->text(), documentDate());
    // With any other result the scanned text stays in the box and nothing is refreshed.
    if (r == DocEntry::ScanResult::Incremented || r == DocEntry::ScanResult::Added) {
        tSptm->clear();
        refreshAfterEntryChange();
    }
}

void DocWindow::fillEntryMenu(QMenu *menu, int)
{
    const EntryMenuDef &m = kind().entryTab.menu;
    if (!m.shown)
        return;
    const bool lines = lineCount() > 0;
    menu->addAction(m.add, this, &DocWindow::btnAddOldClick);
    menu->addAction(m.modify, this, &DocWindow::btnModiClick)->setEnabled(lines);
    menu->addAction(m.remove, this, &DocWindow::btnDelClick)->setEnabled(lines);
    if (!m.printMenu.isEmpty()) {
        QMenu *prints = menu->addMenu(m.printMenu);
        prints->addAction(m.print, this, &DocWindow::btnPrinWClick);
        prints->addAction(m.preview, this, &DocWindow::btnPrinXClick);
        // Printing needs at least one line and is also disabled while the cs_bcqdy setting is on.
        prints->setEnabled(lines && !ctx().isOn(QStringLiteral("cs_bcqdy")));
    }
    // Only a kind with barcode entry offers its panel: the others' lines
    // come through their browsers and the rules those apply.
    if (!kind().barcode)
        return;
    menu->addSeparator();
    const bool shown = RzPanel_Tm->isVisible();
    // The action captures the visibility seen when the menu was built, so it does what its caption
    // said.
    menu->addAction(shown ? m.barcodeHide : m.barcodeShow, this, [this, shown] { RzPanel_Tm->setVisible(!shown); });
}

// --- dialogs ---------------------------------------------------------------------------------------

GoodsBrowser *DocWindow::createBrowser()
{
    return new GoodsBrowser(kind(), m_def.formName + QStringLiteral("_Add"), QStringLiteral("增加商品"), this);
}

LineDialog *DocWindow::createLineDialog()
{
    return new LineDialog(kind(), m_def.formName + QStringLiteral("_Sele"), QStringLiteral("商品信息"), this);
}

GoodsBrowser *DocWindow::browser() { return browserFor(m_kindIndex); }

LineDialog *DocWindow::lineDialog() { return lineDialogFor(m_kindIndex); }

// Builds the browser on the first request for a kind index and returns the same one afterwards.
GoodsBrowser *DocWindow::browserFor(int kindIndex)
{
    if (!m_browsers.contains(kindIndex)) {
        // The dialogs are made for the kind they serve.
        const int chosen = m_kindIndex;
        // The window's kind is switched during creation because createBrowser reads kind(). With
        // kind 0 chosen and 2 requested, the index is 2 while both dialogs are made; the nested
        // lineDialogFor saves and restores 2, and the last step puts back 0.
        m_kindIndex = kindIndex;
        GoodsBrowser *b = createBrowser();
        b->setLineDialog(lineDialogFor(kindIndex));
        // The editor runs when the browser calls for it, so it uses the kind chosen at that
        // moment.
        b->setNewGoodsEditor([this] { return runNewGoodsEditor(); });
        m_kindIndex = chosen;
        m_browsers.insert(kindIndex, b);
    }
    return m_browsers.value(kindIndex);
}

LineDialog *DocWindow::lineDialogFor(int kindIndex)
{
    if (!m_lineDialogs.contains(kindIndex)) {
        const int chosen = m_kindIndex;
        m_kindIndex = kindIndex;
        m_lineDialogs.insert(kindIndex, createLineDialog());
        m_kindIndex = chosen;
    }
    return m_lineDialogs.value(kindIndex);
}

} // namespace jxc::docframe
