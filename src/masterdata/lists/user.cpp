/*
 * Builds the staff list window and its add, modify and search dialogs on top of StaffLogic. The
 * add and modify dialogs share one form that converts to and from a StaffInput; saveValue() hands
 * it to the logic and closes the dialog only on success, so a refused entry stays on screen for
 * correction. TF_User keeps its dialogs for reuse, which is why showEvent() refills the fields at
 * each showing. After a dialog closes, the list window reads the result from it and reloads its
 * rows.
 */
#include "masterdata/lists/user.h"

#include "masterdata/listwindow.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"
#include "ui/texttone.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

// Shared by the rate field and the grid column so that both show a rate alike. The number is the
// percentage itself, not a fraction: 5 stands for 5%.
const QString kRatePattern = QStringLiteral("0.00%");

// Makes a field that accepts no more characters than StaffLogic keeps for the column, so the
// length cut on saving takes nothing the user typed. With a null column the field keeps Qt's
// default limit.
QLineEdit *edit(QWidget *parent, const char *name, const char *column)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (column)
        e->setMaxLength(StaffLogic::inputLimit(QString::fromLatin1(column)));
    return e;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

// --- add and modify dialogs ------------------------------------------------------------

StaffDialog::StaffDialog(const QString &objectName, const QString &caption, QWidget *parent) : QDialog(parent)
{
    // The object names given here and below let the widgets be found by name with findChild().
    setObjectName(objectName);
    setWindowTitle(caption);

    edtName = edit(this, "edtName", "u_name");
    edtDuty = edit(this, "edtDuty", "u_duty");
    edtTc = new CurrencyEdit(this);
    edtTc->setObjectName(QStringLiteral("edtTc"));
    edtTc->setDecimalPlaces(2);
    // Five characters hold two digits, the point and two decimals, as in 12.50.
    edtTc->setMaxTextLength(5);
    edtTc->setDisplayFormat(kRatePattern);
    edtTc->setFixedWidth(90);
    edtTele = edit(this, "edtTele", "u_tele");
    edtAddress = edit(this, "edtAddress", "u_address");
    edtNote = edit(this, "edtNote", "u_note");
    chkCg = check(this, "chkCg", QStringLiteral("进货管理"));
    chkXs = check(this, "chkXs", QStringLiteral("销售管理"));
    chkKc = check(this, "chkKc", QStringLiteral("库存管理"));
    chkJy = check(this, "chkJy", QStringLiteral("禁用"));

    auto *hint = new QLabel(QStringLiteral("（例如,输入5\n表示提成5%）"), this);
    setTextTone(hint, TextTone::Hint);
    auto *rateRow = new QHBoxLayout;
    rateRow->setSpacing(8);
    rateRow->addWidget(edtTc);
    rateRow->addWidget(hint);
    rateRow->addStretch();

    auto *rights = new QHBoxLayout;
    rights->setSpacing(14);
    for (QCheckBox *c : {chkCg, chkXs, chkKc})
        rights->addWidget(c);
    // The stretch pushes the disable box to the right edge, apart from the three module rights.
    rights->addStretch();
    rights->addWidget(chkJy);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(10);
    auto label = [this](const QString &text) { return new FormCaption(text, QStringLiteral("员工姓名："), this); };
    form->addRow(label(QStringLiteral("员工姓名：")), edtName);
    form->addRow(label(QStringLiteral("所任职务：")), edtDuty);
    form->addRow(label(QStringLiteral("提成比例：")), rateRow);
    form->addRow(label(QStringLiteral("联系电话：")), edtTele);
    form->addRow(label(QStringLiteral("联系地址：")), edtAddress);
    form->addRow(label(QStringLiteral("备        注：")), edtNote);
    form->addRow(label(QStringLiteral("业务权限：")), rights);
    edtName->setMinimumWidth(300);

    btnOK = formButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = formButton(this, "btnCancel", QStringLiteral("取消(Esc)"));
    auto *buttons = dialogButtonRow({btnOK, btnCancel});

    auto *v = dialogBody(this);
    v->setSpacing(14);
    v->addLayout(form);
    v->addLayout(buttons);

    // saveValue() is pure virtual here; the connection still reaches the override of the derived
    // dialog, because a call through a member pointer is dispatched virtually. The F5 shortcut
    // below takes the same way.
    connect(btnOK, &QPushButton::clicked, this, &StaffDialog::saveValue);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &StaffDialog::saveValue);
    enterMovesFocus(this);
}

// Returns the texts as typed; trimming, cutting and the name check are left to StaffLogic.
StaffInput StaffDialog::input() const
{
    StaffInput in;
    in.name = edtName->text();
    in.duty = edtDuty->text();
    in.tc = edtTc->value();
    in.tele = edtTele->text();
    in.address = edtAddress->text();
    in.note = edtNote->text();
    in.cg = chkCg->isChecked();
    in.xs = chkXs->isChecked();
    in.kc = chkKc->isChecked();
    in.jy = chkJy->isChecked();
    return in;
}

// Overwrites every field, so a default StaffInput empties the form. The focus goes to the name
// last, ready for typing.
void StaffDialog::setInput(const StaffInput &in)
{
    edtName->setText(in.name);
    edtDuty->setText(in.duty);
    edtTc->setValue(in.tc);
    edtTele->setText(in.tele);
    edtAddress->setText(in.address);
    edtNote->setText(in.note);
    chkCg->setChecked(in.cg);
    chkXs->setChecked(in.xs);
    chkKc->setChecked(in.kc);
    chkJy->setChecked(in.jy);
    edtName->setFocus();
}

TF_User_Add::TF_User_Add(QWidget *parent) : StaffDialog(QStringLiteral("TF_User_Add"), QStringLiteral("增加员工"), parent) {}

void TF_User_Add::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Resetting the form then would wipe out what the user has typed.
    if (event->spontaneous())
        return;
    // Cleared at each showing, so a cancelled dialog reports 0 and not the id of an earlier one.
    m_savedId = 0;
    setInput(StaffInput());
}

void TF_User_Add::saveValue()
{
    const qint64 id = m_logic.add(input());
    // The logic has already told the user why it refused; the dialog stays open with the entries
    // intact.
    if (id <= 0)
        return;
    // Set before accept(), so code that reacts to the closing finds the id in place.
    m_savedId = id;
    accept();
}

TF_User_Modi::TF_User_Modi(QWidget *parent)
    : StaffDialog(QStringLiteral("TF_User_Modi"), QStringLiteral("修改员工"), parent)
{
}

void TF_User_Modi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Read from the database and not from the grid, so the form starts from the values stored now.
    // The id must have been set before the showing; a row that is not found leaves the fields
    // blank.
    const QVariantMap row = m_logic.staff(m_id);
    StaffInput in;
    in.name = row.value(QStringLiteral("u_name")).toString();
    in.duty = row.value(QStringLiteral("u_duty")).toString();
    in.tc = row.value(QStringLiteral("u_tc")).toDouble();
    in.tele = row.value(QStringLiteral("u_tele")).toString();
    in.address = row.value(QStringLiteral("u_address")).toString();
    in.note = row.value(QStringLiteral("u_note")).toString();
    // The flags are stored as numbers: any value but 0 ticks the box, and a null reads as 0 and
    // leaves it clear.
    in.cg = row.value(QStringLiteral("u_cg")).toInt() != 0;
    in.xs = row.value(QStringLiteral("u_xs")).toInt() != 0;
    in.kc = row.value(QStringLiteral("u_kc")).toInt() != 0;
    in.jy = row.value(QStringLiteral("u_jy")).toInt() != 0;
    setInput(in);
}

void TF_User_Modi::saveValue()
{
    // An id of 0 means that setStaffId() has not been called; nothing is written then and the
    // dialog stays open.
    if (m_id > 0 && m_logic.modify(m_id, input()))
        accept();
}

// --- search dialog -------------------------------------------------------------------------

TF_User_Search::TF_User_Search(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_User_Search"));
    setWindowTitle(QStringLiteral("员工查询"));
    edtName = edit(this, "edtName", "u_name");
    edtDuty = edit(this, "edtDuty", "u_duty");
    edtTele = edit(this, "edtTele", "u_tele");
    edtAddress = edit(this, "edtAddress", "u_address");
    edtName->setMinimumWidth(240);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("员工姓名："), edtName);
    form->addRow(QStringLiteral("所任职务："), edtDuty);
    form->addRow(QStringLiteral("联系电话："), edtTele);
    form->addRow(QStringLiteral("联系地址："), edtAddress);
    btnOK = formButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = formButton(this, "btnCancel", QStringLiteral("取消(Esc)"));
    auto *buttons = dialogButtonRow({btnOK, btnCancel});
    auto *v = dialogBody(this);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);
    // The dialog runs no query itself. It only closes as accepted, and TF_User fetches the
    // criteria afterwards.
    connect(btnOK, &QPushButton::clicked, this, &TF_User_Search::searchData);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_User_Search::searchData);
}

void TF_User_Search::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // The dialog is reused, so the fields are emptied to keep an earlier search from leaking into
    // the new one.
    for (QLineEdit *e : {edtName, edtDuty, edtTele, edtAddress})
        e->clear();
    edtName->setFocus();
}

StaffSearch TF_User_Search::criteria() const
{
    // The order follows the members of StaffSearch: name, duty, telephone, address. All four are
    // strings, so a swap would compile and search the wrong column.
    return {edtName->text().trimmed(), edtDuty->text().trimmed(), edtTele->text().trimmed(), edtAddress->text().trimmed()};
}

// Blank fields are accepted too; TF_User::filterData() answers them with the whole list.
void TF_User_Search::searchData() { accept(); }

// --- list window ----------------------------------------------------------------------------

TF_User::TF_User(QWidget *parent)
    : ListWindow(QStringLiteral("TF_User"), QStringLiteral("员工信息"), QSize(900, 520), QStringLiteral("id"),
                 QStringLiteral("请输入员工的相关信息进行查询："), parent)
{
    // The column keys are field names of jxc_user and must match what the select delivers. The
    // name column also carries the head count in the footer. The base class was given id as the
    // key field, which is why the slots below turn keys into numbers.
    grid()->addColumn(QStringLiteral("u_name"), QStringLiteral("员工姓名"), 110)->setFooterCount(QStringLiteral("合计人数："));
    grid()->addColumn(QStringLiteral("u_duty"), QStringLiteral("所任职务"), 100);
    GridColumn *tc = grid()->addColumn(QStringLiteral("u_tc"), QStringLiteral("提成比例"), 80);
    tc->setCurrency(true);
    tc->setDisplayFormat(kRatePattern);
    grid()->addColumn(QStringLiteral("u_tele"), QStringLiteral("联系电话"), 110);
    grid()->addColumn(QStringLiteral("u_address"), QStringLiteral("联系地址"), 170);
    grid()->addColumn(QStringLiteral("u_jy"), QStringLiteral("禁用"), 50);
    grid()->addColumn(QStringLiteral("u_note"), QStringLiteral("备注"), 140);

    btn_Add = formButton(this, "btn_Add", QStringLiteral("增加"));
    btn_Modi = formButton(this, "btn_Modi", QStringLiteral("修改"));
    btn_Dele = formButton(this, "btn_Dele", QStringLiteral("删除"));
    btn_Search = formButton(this, "btn_Search", QStringLiteral("查找"));
    btn_All = formButton(this, "btn_All", QStringLiteral("全部"));
    btn_Prin = formButton(this, "btn_Prin", QStringLiteral("打印"));
    btn_Exit = formButton(this, "btn_Exit", QStringLiteral("退出"));
    placeButtons({btn_Add, btn_Modi, btn_Dele, btn_Search, btn_All, btn_Prin}, {btn_Exit});

    connect(btn_Add, &QPushButton::clicked, this, &TF_User::btn_AddClick);
    connect(btn_Modi, &QPushButton::clicked, this, &TF_User::btn_ModiClick);
    connect(btn_Dele, &QPushButton::clicked, this, &TF_User::btn_DeleClick);
    connect(btn_Search, &QPushButton::clicked, this, &TF_User::btn_SearchClick);
    // btnAllClick() is inherited from ListWindow, unlike the other slots connected here.
    connect(btn_All, &QPushButton::clicked, this, &TF_User::btnAllClick);
    connect(btn_Prin, &QPushButton::clicked, this, &TF_User::btn_PrinClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a row does the same as the modify button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TF_User::btn_ModiClick);
}

// Offers the button actions again and adds the disable switch, which has no button of its own.
void TF_User::fillMenu(QMenu *menu)
{
    menu->addAction(QStringLiteral("增加(&T)"), this, &TF_User::btn_AddClick);
    menu->addAction(QStringLiteral("修改(&U)"), this, &TF_User::btn_ModiClick);
    menu->addAction(QStringLiteral("删除(&V)"), this, &TF_User::btn_DeleClick);
    QAction *jy = menu->addAction(QStringLiteral("禁用(&W)"), this, &TF_User::btn_JyClick);
    jy->setObjectName(QStringLiteral("miJy"));
    jy->setCheckable(true);
    const int row = grid()->currentRow();
    // The row is tested first, because without a current row there is no cell to read; the item is
    // then unchecked and greyed. The tick only displays the state: btn_JyClick() takes no argument
    // and works out the new state from the grid.
    jy->setChecked(row >= 0 && grid()->value(row, QStringLiteral("u_jy")).toInt() != 0);
    jy->setEnabled(row >= 0);
    menu->addAction(QStringLiteral("查找(&X)"), this, &TF_User::btn_SearchClick);
    menu->addAction(QStringLiteral("全部(&Y)"), this, &TF_User::btnAllClick);
    menu->addAction(QStringLiteral("打印(&Z)"), this, &TF_User::btn_PrinClick);
}

// btn_AddClick() calls this twice and needs the same dialog both times, since savedId() must come
// from the one that was shown. The window is the parent and deletes the dialog with itself.
TF_User_Add *TF_User::addDialog()
{
    return madeOnce(m_add, [this] { return new TF_User_Add(this); });
}

TF_User_Modi *TF_User::modiDialog()
{
    return madeOnce(m_modi, [this] { return new TF_User_Modi(this); });
}

TF_User_Search *TF_User::searchDialog()
{
    return madeOnce(m_search, [this] { return new TF_User_Search(this); });
}

void TF_User::filterData()
{
    // strlxr holds the duty, as btn_SearchClick() fills it. The order must match the members of
    // StaffSearch.
    const StaffSearch c{strname, strlxr, strtele, straddress};
    if (c.isEmpty()) {
        btnAllClick();
        return;
    }
    runQuery(m_logic.advancedSearch(c));
}

void TF_User::btn_AddClick()
{
    // The function gives the key of the new row and has to be run after the dialog closes. An
    // empty string says that nothing was saved.
    addRow(addDialog(), [this] {
        const qint64 id = addDialog()->savedId();
        return id > 0 ? QString::number(id) : QString();
    });
}

void TF_User::btn_ModiClick()
{
    modifyRow([this](const QString &id) {
        // The id goes in before the dialog is returned for showing, because its showEvent() loads
        // the row by that id.
        modiDialog()->setStaffId(id.toLongLong());
        return modiDialog();
    });
}

void TF_User::btn_DeleClick()
{
    // The result of remove() tells deleteRow() whether the row is really gone; the refusals and
    // the question to the user are handled in there.
    deleteRow([this](const QString &id) { return m_logic.remove(id.toLongLong()); });
}

void TF_User::btn_JyClick()
{
    const QString id = currentKey();
    if (id.isEmpty())
        return;
    // Passes the opposite of the state in the grid: a cell of 0 gives true and disables, any other
    // value gives false and enables.
    m_logic.setDisabled(id.toLongLong(), grid()->currentValue(QStringLiteral("u_jy")).toInt() == 0);
    // The grid still holds the old state; without a reload the next click would work out the same
    // change again.
    refresh(id);
}

void TF_User::btn_SearchClick()
{
    TF_User_Search *dialog = searchDialog();
    // Cancelling keeps the earlier criteria and the rows on display.
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const StaffSearch c = dialog->criteria();
    // The criteria are copied into the window, since filterData() reads them from there and the
    // dialog empties its fields at the next showing.
    strname = c.name;
    strlxr = c.duty;
    strtele = c.tele;
    straddress = c.address;
    filterData();
}

// When printRows() returns false the rows found by a search stay listed.
void TF_User::btn_PrinClick()
{
    // The print ends the search: the list shows every staff member again.
    if (printRows(QStringLiteral("ygxxb")))
        btnAllClick();
}

} // namespace jxc::masterdata
