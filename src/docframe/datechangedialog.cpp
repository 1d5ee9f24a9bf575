/*
 * Puts the date change of a pending document on screen and leaves the decisions to its
 * DocDateChange member. The constructor builds a field for each column the kind names, so one
 * dialog serves purchase, sales, production and stock documents. Picker events go to the logic,
 * and the date or number it settles on is written back to the widgets, with m_settingDate set so
 * that this is not taken for operator input. Saving gathers the fields, and the outcome decides
 * whether the dialog closes. run() is the way in from a document window.
 */
#include "docframe/datechangedialog.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/db/db.h"
#include "docframe/docpending.h"
#include "docframe/docwindow.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "ui/codecombo.h"
#include "ui/dateedit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace jxc::docframe {

namespace {

CodeComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new CodeComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(200);
    return c;
}

// Selects the item of `code`; the first item when the code is not offered
// (a handler not offered stays unselected).
void selectCode(CodeComboBox *c, const QString &code, bool firstWhenMissing)
{
    // An empty combo ends at -1 even when the first item is asked for, as there is none to select.
    const int i = c->indexOfCode(code);
    c->setCurrentIndex(i >= 0 ? i : (firstWhenMissing && c->count() ? 0 : -1));
}

} // namespace

// The logic is built before the widgets, since they take their starting values from the row it has
// read. Fields the kind has no column for are not created, and btnSaveClick() relies on their
// pointers being null.
DateChangeDialog::DateChangeDialog(const DateChangeKind &kind, qint64 headerId, QWidget *parent)
    : QDialog(parent), m_logic(kind, headerId)
{
    const QString p = kind.prefix;
    const bool purchase = p == QLatin1String("CJ") || p == QLatin1String("CT");
    const bool sales = p == QLatin1String("XS") || p == QLatin1String("XT");
    // True for LY, LT, SC, ST and JG, the kinds with a department column. What is neither
    // purchase, sales nor production is a stock kind, which gets just the date field.
    const bool production = !kind.department.isEmpty();
    setObjectName(purchase ? QStringLiteral("TF_ModiDateJh")
                           : (sales ? QStringLiteral("TF_ModiDateXs")
                                    : (production ? QStringLiteral("TF_ModiDateLy") : QStringLiteral("TF_ModiDate"))));
    setWindowTitle(QStringLiteral("修改开单日期"));

    auto *form = new QFormLayout;
    gldjh = new QLabel(m_logic.number(), this);
    gldjh->setObjectName(QStringLiteral("gldjh"));
    gldjh->setStyleSheet(QStringLiteral("color:#ff0000;font-weight:bold;"));
    auto *Label2 = new QLabel(QStringLiteral("单号："), this);
    Label2->setStyleSheet(gldjh->styleSheet());
    form->addRow(Label2, gldjh);

    const LoginContext &c = ctx();
    // Partners marked as forbidden are not offered. If the document's own partner is one of them,
    // the first item is selected instead.
    if (!kind.partner.isEmpty()) {
        comPartner = combo(this, purchase ? "comGhs" : "comKh");
        if (purchase)
            fillCodeComboWhere(comPartner, QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_name"),
                               QStringLiteral("ghs_sn"), QStringLiteral("id"), QStringLiteral("where ghs_forbid=0"));
        else
            fillCodeComboWhere(comPartner, QStringLiteral("jxc_khxx"), QStringLiteral("kh_name"),
                               QStringLiteral("kh_sn"), QStringLiteral("id"), QStringLiteral("where kh_forbid=0"));
        selectCode(comPartner, m_logic.value(kind.partner), true);
        form->addRow(purchase ? QStringLiteral("供货商名称：") : QStringLiteral("客户名称："), comPartner);
    }
    if (!kind.warehouse.isEmpty()) {
        comCk2 = combo(this, "comCk2");
        // A login bound to warehouses is offered only those whose ck_asn contains its gAdminSn;
        // the value is bound as a parameter, not pasted into the SQL.
        if (!warehouseBound())
            fillCodeCombo(comCk2, QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                          QStringLiteral("id"));
        else
            fillCodeComboWhere(comCk2, QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                               QStringLiteral("id"), QStringLiteral("where ck_asn like ?"), QString(),
                               {QStringLiteral("%") + c.gAdminSn + QStringLiteral("%")});
        selectCode(comCk2, m_logic.value(kind.warehouse), true);
        form->addRow(purchase ? QStringLiteral("进货仓库：")
                              : (production ? QStringLiteral("仓库名称：") : QStringLiteral("出货仓库：")),
                     comCk2);
    }
    if (!kind.handler.isEmpty()) {
        comUser = combo(this, "comUser");
        // Offers users with u_jy=0 who also have u_cg set for purchases, u_xs for sales, or either
        // one for production kinds. Stock kinds do not get here, as their handler column is empty.
        fillCodeComboWhere(comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                           QStringLiteral("id"),
                           purchase ? QStringLiteral("where u_jy=0 and  u_cg<>0")
                                    : (sales ? QStringLiteral("where u_jy=0 and  u_xs<>0")
                                             : QStringLiteral("where u_jy=0 and  (u_xs<>0 or u_cg<>0)")));
        // No substitute is selected for a handler who is not offered, so the document is not
        // silently given to someone else.
        selectCode(comUser, m_logic.value(kind.handler), false);
        form->addRow(QStringLiteral("经办人："), comUser);
    }
    if (production) {
        comDept = combo(this, "comDept");
        // The condition holds for every row, so all departments are listed.
        fillCodeComboWhere(comDept, QStringLiteral("jxc_dept"), QStringLiteral("de_name"), QStringLiteral("de_sn"),
                           QStringLiteral("id"), QStringLiteral("where 1=1"));
        selectCode(comDept, m_logic.value(kind.department), false);
        form->addRow(QStringLiteral("部门名称："), comDept);
        tnote = new QLineEdit(m_logic.value(kind.note), this);
        tnote->setObjectName(QStringLiteral("tnote"));
        // The same limit of 100 characters is applied again when the note is collected for saving.
        tnote->setMaxLength(100);
        form->addRow(QStringLiteral("备注："), tnote);
    }
    dateCg = new DateEdit(m_logic.date(), this);
    dateCg->setObjectName(QStringLiteral("dateCg"));
    form->addRow(QStringLiteral("开单日期："), dateCg);
    // Connected after the picker got its starting date, so opening the dialog does not count as a
    // change and asks nothing.
    connect(dateCg, &QDateEdit::dateChanged, this, &DateChangeDialog::dateChanged);
    connect(dateCg, &DateEdit::calendarClosed, this, [this] {
        // closeUp() may return another date than the one picked. Without the flag, setting it
        // would run dateChanged() and could raise the future-date question again.
        m_settingDate = true;
        dateCg->setDate(m_logic.closeUp());
        m_settingDate = false;
    });
    connect(dateCg, &DateEdit::left, this, [this] {
        // preview() comes first because it can move the date as well as the number; the date read
        // afterwards belongs to the number just shown.
        gldjh->setText(m_logic.preview());
        m_settingDate = true;
        dateCg->setDate(m_logic.date());
        m_settingDate = false;
    });

    auto *btnSave = new QPushButton(QStringLiteral("保存(F5)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Keeps Enter in a field from pressing the button, which QDialog would otherwise do with an
    // auto-default one.
    btnSave->setAutoDefault(false);
    auto *btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &DateChangeDialog::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = dialogButtonRow({btnSave, btnExit});
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);
    dateCg->setFocus();
}

void DateChangeDialog::dateChanged()
{
    // Skips changes made by the dialog itself, so a date put back after a declined question is not
    // judged as a new choice.
    if (m_settingDate)
        return;
    const QDate shown = m_logic.changeDate(dateCg->date());
    // Differs only when the logic replaced the choice. The number label is not touched here; it
    // follows when the picker is left or the document is saved.
    if (shown != dateCg->date()) {
        m_settingDate = true;
        dateCg->setDate(shown);
        m_settingDate = false;
    }
}

void DateChangeDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    // Other keys keep their QDialog meaning, such as Esc, which closes without saving.
    QDialog::keyPressEvent(event);
}

void DateChangeDialog::btnSaveClick()
{
    DateChangeValues v;
    // A field that was not built leaves its value empty, and the write then leaves that column
    // unchanged.
    if (comPartner)
        v.partner = comPartner->currentCode();
    if (comCk2)
        v.warehouse = comCk2->currentCode();
    if (comUser)
        v.handler = comUser->currentCode();
    if (comDept)
        v.department = comDept->currentCode();
    // writeNote is set even for an empty text, so that clearing the field clears the stored note;
    // kinds without the field leave it false.
    if (tnote) {
        v.note = makeSqlSafe(tnote->text().trimmed()).left(100);
        v.writeNote = true;
    }
    bool stayOpen = true;
    const DateChangeResult r = m_logic.save(v, stayOpen);
    // Refreshed after a refusal too, because save() works out the preview before its checks and
    // the label may still show an earlier number.
    gldjh->setText(m_logic.number());
    if (r.saved) {
        m_saved = true;
        m_savedNumber = r.number;
        accept();
    } else if (!stayOpen) {
        // Reached when no correction in the dialog would help. In the remaining case neither
        // branch runs, and the operator can change the entries and save again.
        reject();
    }
}

void DateChangeDialog::run(DocWindow &window, qint64 headerId)
{
    // The pending list's document: in a window of two kinds the one of the
    // chosen row.
    const DateChangeKind kind = dateChangeKind(window.pendingKind().prefix);
    DateChangeDialog dialog(kind, headerId, &window);
    // Tested after construction, because the constructor does the reading. It is false when the
    // header is gone or no longer has status 0, and also for a prefix without a kind.
    if (!dialog.logic().found()) {
        prompt().information(DocPending::notPendingText(), kTitleSystem, PromptIcon::Information);
        return;
    }
    // The dialog is a local object, so this relies on runDialog() returning only once it has
    // closed.
    masterdata::runDialog(&dialog);
}

} // namespace jxc::docframe
