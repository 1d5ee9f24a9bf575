/*
 * Implements the add and modify dialogs on a shared base that builds the fields, buttons and keys.
 * Each real showing calls the subclass's formActivate to fill the fields, since the dialogs are
 * reused. OK or F5 calls saveValue, which passes input() to OperatorLogic and closes the dialog
 * only on success, leaving the saved id in m_savedId. Refusals are reported by OperatorLogic, so
 * the dialog just stays open with the typed values.
 */
#include "admin/adminedit.h"

#include "admin/adminwidgets.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "ui/codecombo.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace jxc::admin {

namespace {

constexpr int kNameLength = 16;
constexpr int kPasswordLength = 16;
constexpr int kZreojeLength = 6;

} // namespace

OperatorDialog::OperatorDialog(OperatorLogic *logic, QWidget *parent) : QDialog(parent), m_logic(logic)
{
    auto line = [this](const char *name, int maxLength, bool password) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        e->setMinimumWidth(220);
        if (password)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    a_name = line("a_name", kNameLength, false);
    comRole = new CodeComboBox(this);
    comRole->setObjectName(QStringLiteral("comRole"));
    a_pwd = line("a_pwd", kPasswordLength, true);
    a_pwd2 = line("a_pwd2", kPasswordLength, true);
    a_zreoje = line("a_zreoje", kZreojeLength, false);
    // Allows 0 to 999999 with two decimals, such as 0.5. Standard notation shuts out exponents
    // like 1e3, and the C locale fixes the decimal point whatever the system language. An empty
    // field is only an intermediate state to the validator, so input() can still meet an empty
    // text.
    auto *numbers = new QDoubleValidator(0, 999999, 2, a_zreoje);
    numbers->setNotation(QDoubleValidator::StandardNotation);
    numbers->setLocale(QLocale::c());
    a_zreoje->setValidator(numbers);

    auto *form = new QFormLayout;
    form->setVerticalSpacing(12);
    form->setHorizontalSpacing(10);
    form->addRow(QStringLiteral("用户名称："), a_name);
    form->addRow(QStringLiteral("所属角色："), comRole);
    form->addRow(QStringLiteral("用户密码："), a_pwd);
    form->addRow(QStringLiteral("再次输入密码："), a_pwd2);
    form->addRow(QStringLiteral("抹零金额："), a_zreoje);

    btnOK = adminButton(this, "btnOK", QStringLiteral("确定(F5)"), 0);
    btnCancel = adminButton(this, "btnCancel", QStringLiteral("取消(Esc)"), 0);
    auto *buttons = dialogButtonRow({btnOK, btnCancel});

    // Comes after the fields and buttons are made, because the dialog's size is fixed here from
    // what they need.
    layOutFormDialog(this, form, buttons);

    connect(btnOK, &QPushButton::clicked, this, &OperatorDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &OperatorDialog::btnCancelClick);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &OperatorDialog::btnOKClick);
}

// Passes the texts as typed; trimming, conversion and checks are left to OperatorLogic.
OperatorInput OperatorDialog::input() const
{
    OperatorInput in;
    in.name = a_name->text();
    in.roleSn = comRole->currentCode();
    in.password = a_pwd->text();
    in.password2 = a_pwd2->text();
    in.zreoje = textNumber(a_zreoje->text());
    return in;
}

void OperatorDialog::btnOKClick()
{
    if (saveValue())
        accept();
}

void OperatorDialog::btnCancelClick() { reject(); }

void OperatorDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a showing by the program refills the fields. A restore by the window system must keep
    // what the operator has typed.
    if (!event->spontaneous())
        formActivate();
}

void OperatorDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter moves to the next field, as in every small editor.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // The key is used up here, since QDialog's own handling of Enter would press a default
        // button. Enter with a modifier such as Ctrl goes on to QDialog.
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OperatorDialog::fillRoles() { comRole->setItems(OperatorLogic::roleItems()); }

TF_Admin_Add::TF_Admin_Add(OperatorLogic *logic, QWidget *parent) : OperatorDialog(logic, parent)
{
    setObjectName(QStringLiteral("TF_Admin_Add"));
    setWindowTitle(QStringLiteral("增加操作员"));
}

// Clears what the previous use left behind, including the saved id, and preselects the first role
// if there is one.
void TF_Admin_Add::formActivate()
{
    m_savedId = 0;
    a_name->clear();
    a_pwd->clear();
    a_pwd2->clear();
    a_zreoje->setText(QStringLiteral("0"));
    fillRoles();
    if (comRole->count() > 0)
        comRole->setCurrentIndex(0);
    comRole->setEnabled(true);
    a_name->setFocus();
}

// addOperator's result serves twice: a new id means saved, 0 means refused.
bool TF_Admin_Add::saveValue()
{
    m_savedId = m_logic->addOperator(input());
    return m_savedId != 0;
}

TF_Admin_Modi::TF_Admin_Modi(OperatorLogic *logic, QWidget *parent) : OperatorDialog(logic, parent)
{
    setObjectName(QStringLiteral("TF_Admin_Modi"));
    setWindowTitle(QStringLiteral("修改操作员"));
    // Stored passwords are hashes: the fields open empty, and an empty
    // field keeps the password.
    a_pwd->setPlaceholderText(QStringLiteral("不修改请留空"));
    a_pwd2->setPlaceholderText(QStringLiteral("不修改请留空"));
}

// Reads the row afresh, so changes made since the list was loaded show up. If the row is gone the
// name stays empty, and a save then ends in modifyOperator's exception.
void TF_Admin_Modi::formActivate()
{
    m_savedId = 0;
    fillRoles();
    a_pwd->clear();
    a_pwd2->clear();
    const std::optional<OperatorRecord> r = m_logic->record(m_id);
    if (!r) {
        a_name->clear();
        a_zreoje->setText(QStringLiteral("0"));
        return;
    }
    a_name->setText(r->name);
    // Needs the items from fillRoles above, because the role is found by its code among them.
    comRole->setCurrentIndex(comRole->indexOfCode(r->roleSn));
    a_zreoje->setText(numberText(r->zreoje));
    // The built-in operator's role is locked for display; modifyOperator also ignores any role
    // passed for it.
    comRole->setEnabled(r->sn != kBuiltInOperatorSn);
    a_name->setFocus();
}

bool TF_Admin_Modi::saveValue()
{
    if (!m_logic->modifyOperator(m_id, input()))
        return false;
    m_savedId = m_id;
    return true;
}

} // namespace jxc::admin
