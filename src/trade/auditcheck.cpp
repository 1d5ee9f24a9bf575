/*
 * Shows the head of an unaudited document for confirmation and passes the paid amount, settlement
 * and note, as edited, to the audit function of its kind. runAuditCheck loads the values first and
 * opens the dialog only when the document is found; showing it fills the widgets from those
 * values, and OK calls the audit. The stamp read with the head goes along to the audit, tying it
 * to the state that was displayed.
 */
#include "trade/auditcheck.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/books/kcpdlock.h"
#include "core/books/partnerledger.h"
#include "core/books/seendocument.h"
#include "core/db/db.h"
#include "core/db/transaction.h"
#include "docframe/docgrid.h"
#include "masterdata/listwindow.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/formatsetters.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace jxc::trade {

using docframe::makeButton;
using docframe::makeLabel;

bool countAllowsAudit(const AuditCheckValues &values)
{
    // A document gone meanwhile is told so by the dialog's opening.
    if (!values.found)
        return true;
    // The check answers with kGuardOk or with the very text to show, so a refusal has already been
    // told to the user when false is returned.
    const QString guard = checkKcpdBeforeAudit(values.number, values.date);
    if (guard == kGuardOk)
        return true;
    prompt().information(guard, kTitleSystem, PromptIcon::Information);
    return false;
}

// Reads one head through the table and column names in `s`. Only status 0 matches, so a document
// audited meanwhile comes back as not found, just like a deleted one. The names are put into the
// statement text and must be fixed ones; only the id is bound.
AuditCheckValues readAuditCheck(const AuditCheckSource &s, qint64 headerId)
{
    AuditCheckValues v;
    // A kind without a settlement column selects the constant 0 instead, so "mode" is present in
    // either case.
    const QString settlement = s.settlement.isEmpty() ? QStringLiteral("0") : QStringLiteral("a.") + s.settlement;
    // Opened before the first read and held until the return, because the row and the stamp must
    // belong together: a later stamp could describe a version the dialog never showed.
    ReadSnapshot snapshot;
    // The left joins keep the document when its partner, warehouse or user row is missing; that
    // name is just empty. The arg() call with many arguments fills the markers in one pass, so %10
    // is the tenth value and not %1 followed by a zero. %9 names the partner key in both tables.
    const QVariantMap r =
        db::selectRows(QStringLiteral("select a.gl_djh,a.%1 as date,a.%2 as note,a.%3 as due,a.%4 as paid,%5 as mode,"
                                      "a.a_name,b.%6 as partner,c.ck_name,d.u_name from %7 a "
                                      "left join %8 b on a.%9=b.%9 left join jxc_ckxx c on a.ck_sn=c.ck_sn "
                                      "left join jxc_user d on a.u_sn=d.u_sn where a.id=? and a.%10=0")
                           .arg(s.date, s.note, s.due, s.paid, settlement, s.partnerName, s.header, s.partnerTable,
                                s.partnerKey, s.status),
                       {headerId})
            .value(0);
    if (r.isEmpty())
        return v;
    v.found = true;
    v.id = headerId;
    v.number = r.value(QStringLiteral("gl_djh")).toString();
    v.date = r.value(QStringLiteral("date")).toString();
    v.partnerName = r.value(QStringLiteral("partner")).toString();
    v.warehouseName = r.value(QStringLiteral("ck_name")).toString();
    v.handlerName = r.value(QStringLiteral("u_name")).toString();
    v.operatorName = r.value(QStringLiteral("a_name")).toString();
    v.note = r.value(QStringLiteral("note")).toString();
    // With a sign of -1 a stored due of -120 is shown as 120. The paid amount is turned too, and
    // btnOKClick hands it to the audit as displayed, without turning it back.
    v.due = s.sign * r.value(QStringLiteral("due")).toDouble();
    v.paid = s.sign * r.value(QStringLiteral("paid")).toDouble();
    v.settlement = r.value(QStringLiteral("mode")).toInt();
    v.headerTable = s.header;
    v.stamp = documentStamp(s.header, headerId);
    // Without a stamp there is nothing to hold the audit to, so the document counts as gone
    // although its row was read.
    v.found = !v.stamp.isEmpty();
    return v;
}

AuditCheckDialog::AuditCheckDialog(const AuditCheckKind &kind, qint64 headerId, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_id(headerId)
{
    setObjectName(kind.formName);
    setWindowTitle(QStringLiteral("单据审核确认"));
    resize(kind.size);
    auto *group = new QGroupBox(QStringLiteral("待审核单据信息"), this);
    auto *g = new QGridLayout(group);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);
    auto value = [group](const char *name) {
        auto *l = new QLabel(group);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(150);
        return l;
    };
    gl_djh = value("gl_djh");
    sh_rq = value("sh_rq");
    ghs_name = value("ghs_name");
    a_name = value("a_name");
    sh_yfje = value("sh_yfje");
    labYfje = makeLabel(group, kind.dueCaption);
    labSfje = makeLabel(group, kind.paidCaption);
    labYuan = makeLabel(group, QStringLiteral("元"));
    paidEdit = new CurrencyEdit(group);
    paidEdit->setObjectName(kind.paidEditName);
    paidEdit->setMaxTextLength(kind.paidLength);
    if (kind.paidInRed)
        paidEdit->setStyleSheet(QStringLiteral("color:red"));
    tnote = new QTextEdit(group);
    tnote->setObjectName(QStringLiteral("tnote"));
    // Pasted text loses its formatting, in line with toPlainText(), which is how the note leaves
    // the dialog.
    tnote->setAcceptRichText(false);
    tnote->setFixedHeight(64);

    int row = 0;
    // `row` is captured by reference, so each pair lands on the row current at the call. A pair
    // fills two grid columns, hence the column arguments 0 and 2.
    auto pair = [&](const QString &caption, QWidget *w, int column) {
        g->addWidget(makeLabel(group, caption), row, column, Qt::AlignRight);
        g->addWidget(w, row, column + 1);
    };
    pair(QStringLiteral("单据编号："), gl_djh, 0);
    pair(kind.partnerCaption, ghs_name, 2);
    ++row;
    pair(QStringLiteral("开单日期："), sh_rq, 0);
    // With these fields the date shares its row with the warehouse, and the handler starts the
    // next row beside the operator; without them the operator sits beside the date. The two labels
    // are created only here, so formActivate tests the pointers before use.
    if (kind.handlerAndWarehouse) {
        ck_name = value("ck_name");
        u_name = value("u_name");
        pair(QStringLiteral("仓库名称："), ck_name, 2);
        ++row;
        pair(QStringLiteral("经  办  人："), u_name, 0);
    }
    pair(QStringLiteral("操  作  员："), a_name, 2);
    ++row;
    g->addWidget(labYfje, row, 0, Qt::AlignRight);
    g->addWidget(sh_yfje, row, 1);
    g->addWidget(labSfje, row, 2, Qt::AlignRight);
    auto *paid = new QHBoxLayout;
    paid->addWidget(paidEdit);
    paid->addWidget(labYuan);
    g->addLayout(paid, row, 3);
    ++row;
    // A kind without a settlement list shows a fixed text and gets no combo; the audit then
    // receives settlement 0.
    if (kind.settlementKind.isEmpty()) {
        pair(QStringLiteral("结算方式："), makeLabel(group, kind.fixedSettlement), 0);
    } else {
        comJsfs = new CodeComboBox(group);
        comJsfs->setObjectName(QStringLiteral("comJsfs"));
        pair(QStringLiteral("结算方式："), comJsfs, 0);
    }
    ++row;
    g->addWidget(makeLabel(group, QStringLiteral("单据备注：")), row, 0, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(tnote, row, 1, 1, 3);

    btnOK = makeButton(this, QStringLiteral("btnOK"), QStringLiteral("审核通过(F5)"));
    btnCancel = makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));
    auto *buttons = dialogButtonRow({btnOK, btnCancel});
    auto *v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &AuditCheckDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A shortcut covers the whole window by default, so F5 works while the cursor is in the note
    // or the amount as well.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &AuditCheckDialog::btnOKClick);
}

void AuditCheckDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

// Marks the values as loaded even when nothing was found, so showing the dialog afterwards does
// not read again.
bool AuditCheckDialog::load()
{
    m_values = m_kind.read(m_id);
    m_loaded = true;
    return m_values.found;
}

void AuditCheckDialog::formActivate()
{
    tnote->clear();
    // The items have to be in place before the index is set further down, since the settlement is
    // held as a position in this list.
    if (comJsfs)
        setComboItems(comJsfs, fillJsfsCombo(m_kind.settlementKind));
    // After runAuditCheck the values are already there; this read serves a dialog shown directly.
    // A repeated show refills the fields from the same values and drops earlier edits.
    if (!m_loaded)
        load();
    const AuditCheckValues &v = m_values;
    gl_djh->setText(v.number);
    ghs_name->setText(v.partnerName);
    sh_rq->setText(v.date);
    a_name->setText(v.operatorName);
    if (ck_name)
        ck_name->setText(v.warehouseName);
    if (u_name)
        u_name->setText(v.handlerName);
    sh_yfje->setText(numberText(v.due));
    setJeEditFormat(paidEdit);
    paidEdit->setValue(v.paid);
    tnote->setPlainText(v.note);
    if (comJsfs)
        comJsfs->setCurrentIndex(v.settlement);
    // The kind decides whether the right to see sale prices or cost prices applies. The amounts
    // are hidden but not cleared, so the audit still receives the paid amount from the invisible
    // field.
    const bool shown = m_kind.salePrices ? ctx().gShowSalePrice : ctx().gShowCostPrice;
    for (QWidget *w : std::initializer_list<QWidget *>{labYfje, sh_yfje, labSfje, paidEdit, labYuan})
        w->setVisible(shown);
}

void AuditCheckDialog::btnOKClick()
{
    // The amount as the audit stores it (the audit rounds it the same way).
    if (ctx().zjews())
        paidEdit->setValue(roundToDecimals(paidEdit->value(), ctx().jews()));
    // The audit books the document only as the dialog showed it.
    SeenDocuments seen;
    // The stamp is filed under its header table and id; a reader that leaves the table name empty
    // gets "?" in its place.
    seen.remember(m_values.headerTable.isEmpty() ? QStringLiteral("?") : m_values.headerTable, m_id, m_values.stamp);
    // Has to stay alive during the audit call below, and `seen` is declared first so that it
    // outlives this object.
    const AuditOfSeen scope(seen);
    // A combo with no selection has index -1, which is passed as 0. The outcome is kept in
    // m_result, so it outlasts the closing of the dialog.
    m_result = m_kind.audit(m_id, paidEdit->value(), comJsfs ? qMax(0, comJsfs->currentIndex()) : 0,
                            tnote->toPlainText());
    // The dialog closes whatever the outcome.
    accept();
}

void runAuditCheck(AuditCheckDialog &dialog)
{
    // Loading before the dialog opens lets a vanished document be reported by a message alone, and
    // the values read here are the ones then displayed.
    if (!dialog.load()) {
        prompt().information(goneDocumentText(), kTitleSystem, PromptIcon::Information);
        return;
    }
    masterdata::runDialog(&dialog);
}

} // namespace jxc::trade
