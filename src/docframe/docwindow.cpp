// The document window: construction, the values of the entry tab, its
// totals and buttons, the save and the document date. The other pieces:
// docwindow_build.cpp (the tabs' widgets), docwindow_activation.cpp,
// docwindow_lines.cpp, docwindow_print.cpp, docwindow_keys.cpp,
// docwindow_partner.cpp, docwindow_pending.cpp, docwindow_query.cpp.
#include "docframe/docwindow.h"
#include "docframe/docwindow_p.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "docframe/docgrid.h"
#include "docframe/docpickers.h"
#include "docframe/docprint.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/keywordedit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace jxc::docframe {

using namespace detail;

// Builds every tab once and wires the keys. The entry, pending and query objects start from the
// first kind, matching m_kindIndex at 0, so def.kinds must hold at least one kind. They read m_def
// rather than def, which works because m_def is declared before them and so is initialised first.
DocWindow::DocWindow(const DocWindowDef &def, QWidget *parent)
    : QDialog(parent), m_def(def), m_entry(m_def.kinds.at(0)), m_pending(m_def.kinds.at(0)),
      m_query(m_def.kinds.at(0))
{
    setObjectName(def.formName);
    setWindowTitle(def.caption);
    resize(1180, 720);
    setSizeGripEnabled(true);

    cxPage = new QTabWidget(this);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    cxTab1 = new QWidget;
    cxTab1->setObjectName(QStringLiteral("cxTab1"));
    cxTab2 = new QWidget;
    cxTab2->setObjectName(QStringLiteral("cxTab2"));
    cxTab3 = new QWidget;
    cxTab3->setObjectName(QStringLiteral("cxTab3"));
    cxPage->addTab(cxTab1, def.tabCaptions.value(0));
    cxPage->addTab(cxTab2, def.tabCaptions.value(1));
    cxPage->addTab(cxTab3, def.tabCaptions.value(2));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->addWidget(cxPage);

    buildEntryTab(cxTab1);
    buildPendingTab(cxTab2);
    buildQueryTab(cxTab3);
    buildPartnerPanels();
    // A window without a query tab keeps it built but not shown.
    if (def.tabCaptions.size() == 2)
        cxPage->removeTab(cxPage->indexOf(cxTab3));
    // Has to follow the build calls: btnUser is null until they have run.
    btnUser->setVisible(kind().entryTab.handlerPicker);
    // Connected after the tabs are added and the query tab possibly removed, because both can
    // change the current tab and would call tabChanged on a half-built window.
    connect(cxPage, &QTabWidget::currentChanged, this, &DocWindow::tabChanged);

    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &DocWindow::onF2);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &DocWindow::onF5);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, &DocWindow::onF9);
    // Further keys of the kind (F3, F6, F8...): its actions and bindings, and
    // those the captions name.
    QList<int> extraKeys = captionKeys();
    for (const EntryAction &a : kind().entryTab.actions)
        if (a.key)
            extraKeys << a.key;
    for (const KeyBinding &b : kind().entryTab.keys)
        extraKeys << b.key;
    // Each key may get one QShortcut. With two enabled shortcuts on the same key Qt reports an
    // ambiguous activation and emits activated() for neither, so F2, F5 and F9 are listed from the
    // start and repeats are skipped.
    QList<int> installed{Qt::Key_F2, Qt::Key_F5, Qt::Key_F9};
    for (int key : extraKeys) {
        if (installed.contains(key))
            continue;
        installed << key;
        // runKey goes first; the kind's action buttons are tried when it ran nothing. Actions and
        // m_actionButtons are paired by position, and value(i) gives null for a position without a
        // button. A disabled or hidden button blocks its key, as it blocks the click. The kind is
        // looked up at each press, so a switched kind brings its own actions.
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this, key] {
            if (runKey(key))
                return;
            for (int i = 0; i < kind().entryTab.actions.size(); ++i) {
                const EntryAction &a = kind().entryTab.actions.at(i);
                if (a.key == key && m_actionButtons.value(i) && m_actionButtons.value(i)->isEnabled() && !m_actionButtons.value(i)->isHidden()) {
                    if (a.run)
                        a.run(*this);
                    return;
                }
            }
        });
    }
    if (!kind().handlerTag.isEmpty())
        registerHandlerCombo(kind().handlerTag, comUser);
}

DocWindow::~DocWindow() = default;

// --- the entry tab -----------------------------------------------------------------------------------

QString DocWindow::warehouseCode() const { return comCk->currentCode(); }
QString DocWindow::warehouseInCode() const { return comCkIn ? comCkIn->currentCode() : QString(); }
QDate DocWindow::documentDate() const { return dateCg->date(); }
int DocWindow::lineCount() const { return cxGridView->rowCount(); }

// Makes `number` the entry's document and reloads the grids from the database. The number is set
// before linesSql() is asked, since that query is for the entry's current number. The cursor ends
// on the last line.
void DocWindow::openGridViewData(const QString &number)
{
    m_entry.setNumber(number);
    jsn->setText(number);
    setGridSql(cxGridView, m_entry.linesSql());
    if (cxGridView->rowCount() > 0)
        cxGridView->setCurrentRow(cxGridView->rowCount() - 1);
    if (cxGridView2) {
        const DocKind &k = kind();
        const QString &t = k.tables.secondLines;
        // A kind's own query wins; the default one joins the goods table for names and units, and
        // its left join keeps lines whose goods row is gone. The two binds, number then operator
        // name, fill the marks that ownLinesWhere puts in, so their order must match it.
        setGridSql(cxGridView2, k.secondLinesSql
                                    ? k.secondLinesSql(number)
                                    : SqlText{QStringLiteral("select b.*,a.g_name,a.dw_name,a.gg_name from %1 b left join "
                                                             "jxc_goods a on a.g_sn=b.g_sn where %2 order by b.id")
                                                  .arg(t, ownLinesWhere(k, QStringLiteral("b"))),
                                              {number, ctx().gAdminName}});
    }
}

// Recomputes the payable amount from the entry's lines, or by the kind's own entryTotal. The paid
// amount follows only for trade kinds whose paidFollowsParam names a parameter set to "0". For
// example, lines totalling 150 set payable to 150; paid becomes 150 too with "0", and otherwise
// keeps what it held.
void DocWindow::updateBottomJe()
{
    const DocKind &k = kind();
    if (k.money == MoneyBlock::None)
        return;
    const double payable = k.entryTotal ? k.entryTotal(m_entry) : m_entry.lineTotal(k.excludePseudoGoods);
    tyfje->setValue(payable);
    if (k.money == MoneyBlock::Trade && !k.moneyColumns.paidFollowsParam.isEmpty()
        && ctx().param(k.moneyColumns.paidFollowsParam) == QLatin1String("0"))
        tsfje->setValue(payable);
}

// Shows, hides and locks the entry tab's controls by the number of rows in the grid, so the grid
// must be reloaded before this runs.
void DocWindow::showLineButtons()
{
    const bool lines = lineCount() > 0;
    btnModi->setVisible(lines);
    btnDel->setVisible(lines);
    btnPrin->setVisible(lines && !ctx().isOn(QStringLiteral("cs_bcqdy")));
    // An empty document forgets that the browser added lines; otherwise lines scanned afterwards
    // would still lock the warehouse under lockWarehouseAfterBrowserOnly.
    if (!lines)
        m_browserLines = false;
    if (kind().lockWarehouseWhileLines)
        comCk->setEnabled(!warehouseLocked(lines));
    // The kind cannot change under a document's lines.
    if (comKind)
        comKind->setEnabled(!lines);
    if (comCkIn && kind().entryTab.lockWarehouseInWhileLines)
        comCkIn->setEnabled(!lines);
    if (kind().entryTab.lockPartnerWhileLines && comDept)
        comDept->setEnabled(!lines);
    if (kind().entryTab.lockPartnerWhileLines && tghs) {
        // Two locks apply here: the document's lines and the one set by the activation. Removing
        // the last line therefore does not free a partner the activation fixed.
        tghs->setEnabled(!lines && !m_partnerLocked);
        if (btnSeleGhs)
            btnSeleGhs->setVisible(!lines && !m_partnerLocked);
    }
}

// The common path after the unsaved lines changed. The reload comes first because showLineButtons
// counts grid rows, and m_keepTotals is dropped because totals kept from the activation no longer
// fit the lines.
void DocWindow::refreshAfterEntryChange()
{
    m_keepTotals = false;
    openGridViewData(m_entry.number());
    showLineButtons();
    updateBottomJe();
}

// Collects the entry tab into a SaveRequest, lets DocEntry check and store it, then prints if set
// so and activates the window anew. A refusal leaves the typed values in place and moves the focus
// to the field it concerns.
void DocWindow::btnOKClick()
{
    // F5 saves while the date picker may still hold the focus: the number
    // follows the date shown, as leaving the picker would have it.
    dateLeft();
    const LoginContext &c = ctx();
    const DocKind &k = kind();
    DocEntry::SaveRequest r;
    r.header.date = dayText(documentDate());
    r.header.warehouse = comCk->currentCode();
    r.header.warehouseIn = warehouseInCode();
    r.warehouseInText = comCkIn ? comCkIn->currentText() : QString();
    r.header.handler = comUser->currentCode();
    // A kind with a department combo has the department as its partner; the others use the code of
    // the partner picked, not the text in the edit.
    r.header.partner = comDept ? comDept->currentCode() : m_partnerSn;
    r.header.note = tnote->text();
    r.header.fields = headerFieldValues();
    r.header.payable = tyfje->value();
    r.header.total = tyfje->value();
    // A combo without a selection has index -1, which is stored as 0.
    r.header.settlement = comJsfs->currentIndex() < 0 ? 0 : comJsfs->currentIndex();
    r.partnerText = tghs ? tghs->text() : (comDept ? comDept->currentText() : QString());
    r.handlerText = comUser->currentText();
    r.warehouseText = comCk->currentText();
    // The rounded amount is written back to the edit before it is read below, so the amount on
    // screen and the saved one are the same.
    if (k.money == MoneyBlock::Trade && c.zjews() && m_entry.lineCount() > 0)
        tsfje->setValue(roundToDecimals(tsfje->value(), c.jews()));
    r.header.paid = tsfje->value();

    // Each exit without a saved document must enable the button again: lost connection, other
    // exception, refusal. Clearing m_lastSaveOk beforehand means that all of these leave it false
    // for callers of lastSaveSucceeded().
    btnOK->setEnabled(false);
    m_lastSaveOk = false;
    DocEntry::SaveResult result;
    try {
        result = m_entry.save(r);
    } catch (const ServerConnectionLost &e) {
        // The operator saves again once the connection is back. A save
        // whose commit got no answer may have been made: the entry's lines
        // are read again (a saved document's lines are no longer the
        // entry's, so they cannot be saved twice).
        btnOK->setEnabled(true);
        if (e.outcomeUnknown()) {
            try {
                openGridViewData(m_entry.number());
                updateBottomJe();
            } catch (const std::exception &) {
                // Still lost: the operator is told once, by the error itself.
            }
        }
        // Rethrown so that the caller still learns of the lost connection; the reload above only
        // brings the grid up to date.
        throw;
    } catch (...) {
        btnOK->setEnabled(true);
        throw;
    }
    if (result.status != DocEntry::SaveStatus::Saved) {
        btnOK->setEnabled(true);
        focusRefusedField(result.field);
        return;
    }
    m_lastSaveOk = true;
    jsn->setText(result.number);
    // Printed before formActivate, from the saved document: flag "2" reads the database, and the
    // number is taken from the save's result rather than from the request.
    if (k.printsOnSave && c.isOn(QStringLiteral("cs_djzddy"))) {
        const report::Report report = setPrinPara(result.number, QStringLiteral("2"));
        runDocumentReport(report, report::PrintMode::PrintAtOnce, this);
    }
    formActivate();
}

void DocWindow::focusRefusedField(const QString &field)
{
    // After the refusal's OK the keys go to the box it named, so what the
    // operator types next lands there.
    QWidget *box = m_headerFields.value(field);
    // The kind's header fields were looked up by name above; a name that matches one of the
    // frame's own fields replaces that result.
    if (field == DocEntry::SaveField::partner)
        box = tghs ? static_cast<QWidget *>(tghs) : static_cast<QWidget *>(comDept);
    else if (field == DocEntry::SaveField::handler)
        box = comUser;
    else if (field == DocEntry::SaveField::warehouse)
        box = comCk;
    else if (field == DocEntry::SaveField::warehouseIn)
        box = comCkIn;
    else if (field == DocEntry::SaveField::date)
        box = dateCg;
    // An unknown name leaves the box null, and a hidden or locked box cannot take keys, so the
    // focus stays where it is.
    if (!box || !box->isVisibleTo(this) || !box->isEnabled())
        return;
    cxPage->setCurrentWidget(cxTab1);
    box->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->selectAll();
}

// For example, a document with scanned lines alone stays unlocked under
// lockWarehouseAfterBrowserOnly, and locks once m_browserLines is set. Without that option any
// line locks it.
bool DocWindow::warehouseLocked(bool lines) const
{
    return kind().lockWarehouseWhileLines && lines
        && (!kind().entryTab.lockWarehouseAfterBrowserOnly || m_browserLines);
}

// Cutting to ten characters drops a time of day behind the date. An empty or differently written
// value gives an invalid QDate, so callers must be ready for one.
QDate DocWindow::pendingDate(const QVariantMap &row) const
{
    return QDate::fromString(row.value(kind().tables.date).toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// These buttons copy the state of btnAdd, so call this after each change to it.
void DocWindow::syncPendingActions()
{
    for (QPushButton *b : m_pendingActionButtons)
        b->setEnabled(btnAdd->isEnabled());
}

bool DocWindow::pendingTabShown() const { return cxPage->currentWidget() == cxTab2; }

bool DocWindow::partnerPanelShown() const { return RzPanelGhs && RzPanelGhs->isVisible(); }

bool DocWindow::filterPanelShown() const { return RzPanel_Ghs2 && RzPanel_Ghs2->isVisible(); }

double DocWindow::paidValue() const { return tsfje->value(); }

void DocWindow::setPaidValue(double value) { tsfje->setValue(value); }

void DocWindow::setNoteText(const QString &text) { tnote->setText(text); }

bool DocWindow::mayReplaceLines()
{
    if (m_entry.lineCount() == 0)
        return true;
    return prompt().question(QStringLiteral("当前单据中已有商品，继续将替换这些商品，确定要替换吗？"), kTitleQuestion,
                             PromptIcon::Question);
}

// The index depends on the tabs present: a window with two tab captions has already lost its query
// tab, so its first extra page gets 2, otherwise 3. Callers should keep the returned value.
int DocWindow::addExtraTab(QWidget *page, const QString &caption) { return cxPage->addTab(page, caption); }

// Does nothing here; a window that adds a tab overrides it to search there.
void DocWindow::searchExtraTab(int) {}

// Walks the widgets, not the definitions, and picks the value by widget type. A widget that is
// neither a date nor a line edit yields no entry.
QVariantMap DocWindow::headerFieldValues() const
{
    QVariantMap values;
    for (auto it = m_headerFields.cbegin(); it != m_headerFields.cend(); ++it) {
        if (auto *d = qobject_cast<DateEdit *>(it.value()))
            values.insert(it.key(), dayText(d->date()));
        else if (auto *e = qobject_cast<QLineEdit *>(it.value()))
            values.insert(it.key(), e->text().trimmed());
    }
    return values;
}

// Date fields restart relative to today, so daysFromToday = 3 gives the day three days ahead; text
// fields are emptied. A definition without a widget is passed over, since casting null gives null.
void DocWindow::resetHeaderFields()
{
    for (const HeaderFieldDef &f : kind().entryTab.headerFields) {
        QWidget *w = m_headerFields.value(f.name);
        if (auto *d = qobject_cast<DateEdit *>(w))
            d->setDate(QDate::currentDate().addDays(f.daysFromToday));
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
    }
}

void DocWindow::dateChanged()
{
    // The activation sets the date itself, and that must not raise a question.
    if (m_activating)
        return;
    const QDate chosen = dateCg->date();
    if (!futureDate.needsQuestion(chosen))
        return;
    if (prompt().question(FutureDateGuard::question(chosen), kTitleQuestion, PromptIcon::Information)) {
        futureDate.answer(true);
    } else {
        futureDate.answer(false);
        // Signals are blocked while today is put back, or setDate would call back into this
        // handler.
        const QSignalBlocker block(dateCg);
        dateCg->setDate(QDate::currentDate());
    }
}

void DocWindow::dateClosed()
{
    if (futureDate.settle()) {
        const QSignalBlocker block(dateCg);
        dateCg->setDate(QDate::currentDate());
    }
}

// Order matters: dateClosed may still put today back, and the number must follow the date that
// finally stands. The grid, buttons and totals are refreshed only when renumberForDate reports a
// change.
void DocWindow::dateLeft()
{
    dateClosed();
    if (m_entry.renumberForDate(documentDate()))
        refreshAfterEntryChange();
}

// Without a mixed list or a selected row the window's own kind counts. Otherwise the row's `kind`
// is clamped to the existing kinds: with two kinds, 5 becomes 1 and -1 becomes 0, while a missing
// or non-numeric value reads as 0. The at() in pendingKind relies on this range.
int DocWindow::pendingKindIndex() const
{
    const int row = cxGrid2View->currentRow();
    if (!m_def.mixedPendingSql || row < 0)
        return m_kindIndex;
    return qBound(0, cxGrid2View->value(row, QStringLiteral("kind")).toInt(), int(m_def.kinds.size()) - 1);
}

const DocKind &DocWindow::pendingKind() const { return m_def.kinds.at(pendingKindIndex()); }

} // namespace jxc::docframe
