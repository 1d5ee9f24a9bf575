/*
 * Shows the company block and the system parameters on two tabs and saves them together. The
 * parameter tab is built from the list xtcsControls(): each entry becomes a widget filed under its
 * column name, and setValues() and values() then copy between those widgets and an XtcsValues by
 * the same names. The stored values are loaded whenever the dialog is shown, so edits left by a
 * cancelled use do not return. Loading, saving and restoring the defaults are the work of m_logic;
 * this class holds the widgets and closes after a successful save.
 */
#include "admin/xtcs.h"

#include "admin/adminwidgets.h"
#include "core/base/params.h"
#include "ui/texttone.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSpinBox>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jxc::admin {

namespace {

// The groups of the parameter tab and the column each stands in.
struct GroupPlace {
    // Must equal the group text of the parameter controls, because buildParamPage() matches the
    // two by comparison.
    QString name;
    int column;
};

// Groups of the same column appear from top to bottom in this order. buildParamPage() goes through
// this list alone, so a control whose group is not named here gets no widget.
const QList<GroupPlace> &groupPlaces()
{
    static const QList<GroupPlace> places = {
        {QStringLiteral("价格设置"), 0},   {QStringLiteral("库存与退货"), 0}, {QStringLiteral("打印设置"), 0},
        {QStringLiteral("单据设置"), 1},   {kWxzfGroup, 1},                  {QStringLiteral("商品信息"), 2},
        {QStringLiteral("数字与显示"), 2}, {QStringLiteral("启动设置"), 2},
    };
    return places;
}

// The tallest the window opens: a 768 pixels high screen less a title bar
// and the task bar.
constexpr int kOpenHeight = 690;

// The page in a frameless scroll area, as large as the window leaves it.
QScrollArea *scrolled(QWidget *page)
{
    auto *area = new QScrollArea;
    // The constructor finds the area again by this name to measure the page inside it.
    area->setObjectName(QStringLiteral("scrollParams"));
    area->setFrameShape(QFrame::NoFrame);
    // Lets the page grow with the area; scroll bars appear once the area is smaller than the page
    // can shrink to.
    area->setWidgetResizable(true);
    area->setWidget(page);
    area->setMinimumSize(400, 200);
    return area;
}

} // namespace

TF_Xtcs::TF_Xtcs(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Xtcs"));
    setWindowTitle(QStringLiteral("系统设置"));

    cxPage = new QTabWidget(this);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    // The tab order matters: formActivate() selects index 0 for the company and btnDefaultClick()
    // index 1 for the parameters.
    cxPage->addTab(buildCompanyPage(), QStringLiteral("公司信息"));
    cxPage->addTab(scrolled(buildParamPage()), QStringLiteral("系统参数"));

    btnDefault = adminButton(this, "btnDefault", QStringLiteral("恢复默认系统设置"), 0);
    btnOK = adminButton(this, "btnOK", QStringLiteral("确定(F5)"), 0);
    btnCancel = adminButton(this, "btnCancel", QStringLiteral("取消(Esc)"), 0);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addWidget(cxPage);
    v->addLayout(buttons);

    // Opens as wide as the parameters' three columns and no taller than a
    // 1366 x 768 screen holds with the window's title bar: the parameters
    // scroll where the screen is shorter than they are.
    ensurePolished();
    QWidget *params = findChild<QScrollArea *>(QStringLiteral("scrollParams"))->widget();
    const QMargins margins = layout()->contentsMargins();
    // Room for the columns plus a vertical scroll bar, so that its appearance does not force a
    // horizontal one. With a hint of 900, a bar of 17, margins of 11 and 11 and the reserve of 8
    // the width is 947.
    const int width = params->sizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margins.left()
        + margins.right() + 8;
    // The 120 covers what surrounds the parameter page, such as tabs and buttons. A page 500 high
    // opens at 620; one 800 high would need 920 and is held at 690.
    resize(qMax(width, sizeHint().width()), qMin(kOpenHeight, params->sizeHint().height() + 120));

    connect(btnOK, &QPushButton::clicked, this, &TF_Xtcs::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDefault, &QPushButton::clicked, this, &TF_Xtcs::btnDefaultClick);
}

void TF_Xtcs::keyPressEvent(QKeyEvent *event)
{
    // Only the plain key saves, and the event ends here. With a modifier it goes on to QDialog,
    // which also turns Esc into reject().
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        saveValue();
        return;
    }
    QDialog::keyPressEvent(event);
}

QWidget *TF_Xtcs::buildCompanyPage()
{
    auto *page = new QWidget(this);
    auto *box = new QGroupBox(QStringLiteral("公司信息"), page);
    auto *form = new QFormLayout(box);
    form->setVerticalSpacing(14);
    form->setHorizontalSpacing(12);
    // Takes the member pointer by reference, so creating the field also sets the member. A
    // maxLength of 0 means no limit of our own and leaves the default of QLineEdit.
    auto edit = [&](QLineEdit *&e, const char *name, const char *caption, int maxLength) {
        e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        e->setMinimumWidth(420);
        form->addRow(QString::fromUtf8(caption), e);
    };
    edit(c_name, "c_name", "公司全名：", 32);
    edit(c_jc, "c_jc", "公司简名：", 16);
    edit(c_tele, "c_tele", "联系电话：", 0);
    edit(c_address, "c_address", "联系地址：", 100);
    auto *note = new QLabel(QStringLiteral("公司全名和公司简名必须填写；公司简名显示在主窗口的标题中。"), box);
    setTextTone(note, TextTone::Hint);
    form->addRow(QString(), note);
    box->setMaximumWidth(720);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(24, 24, 24, 24);
    v->addWidget(box);
    v->addStretch();
    return page;
}

// Makes one box per group and one widget per control. The maps filled here are what setValues()
// and values() loop over, so a new control of an existing kind needs an entry in the list and no
// further code here.
QWidget *TF_Xtcs::buildParamPage()
{
    auto *page = new QWidget(this);
    auto *columns = new QHBoxLayout(page);
    columns->setSpacing(12);
    QList<QVBoxLayout *> columnLayouts;
    for (int i = 0; i < 3; ++i) {
        auto *c = new QVBoxLayout;
        c->setSpacing(10);
        columns->addLayout(c, 1);
        columnLayouts.append(c);
    }
    // One group for the radio buttons of all boxes. setValues() needs it to switch the exclusion
    // off for a moment.
    m_codingGroup = new QButtonGroup(this);

    for (const GroupPlace &place : groupPlaces()) {
        auto *box = new QGroupBox(place.name, page);
        box->setObjectName(place.name == kWxzfGroup ? QStringLiteral("gbWxzf") : QString());
        auto *v = new QVBoxLayout(box);
        v->setSpacing(6);
        // Holds the check box cs_zjews until its number field comes up, since the two share a row.
        QCheckBox *zjews = nullptr;
        // The whole list is scanned for each group, so controls keep their list order within a
        // box.
        for (const ParamControl &c : xtcsControls()) {
            if (c.group != place.name)
                continue;
            switch (c.kind) {
            case ParamKind::Check: {
                auto *check = new QCheckBox(c.caption, box);
                check->setObjectName(c.column);
                m_checks.insert(c.column, check);
                // Created but not yet placed: the Digits case puts it in front of cs_jews. For
                // that cs_zjews must come earlier in the list and in the same group; otherwise the
                // row gets a plain caption and the check box no place in the layout.
                if (c.column == QLatin1String("cs_zjews"))
                    zjews = check;
                else
                    v->addWidget(check);
                break;
            }
            case ParamKind::Radio: {
                auto *radio = new QRadioButton(c.caption, box);
                radio->setObjectName(c.column);
                m_codingGroup->addButton(radio);
                m_checks.insert(c.column, radio);
                v->addWidget(radio);
                break;
            }
            case ParamKind::List: {
                auto *row = new QHBoxLayout;
                row->addWidget(new QLabel(c.caption, box));
                auto *combo = new QComboBox(box);
                combo->setObjectName(c.column);
                // The stored value is the index of the item, not its text, so the order of the
                // items is part of the data.
                combo->addItems(c.items);
                m_lists.insert(c.column, combo);
                row->addWidget(combo);
                if (!c.suffix.isEmpty())
                    row->addWidget(new QLabel(c.suffix, box));
                row->addStretch();
                v->addLayout(row);
                break;
            }
            case ParamKind::Digits: {
                auto *spin = new QSpinBox(box);
                spin->setObjectName(c.column);
                spin->setRange(0, 6);
                m_digits.insert(c.column, spin);
                auto *row = new QHBoxLayout;
                if (c.column == QLatin1String("cs_jews") && zjews)
                    row->addWidget(zjews);  // "合计金额保留" [n] "位小数，单价位数不变"
                else
                    row->addWidget(new QLabel(c.caption, box));
                row->addWidget(spin);
                if (!c.suffix.isEmpty())
                    row->addWidget(new QLabel(c.suffix, box));
                row->addStretch();
                v->addLayout(row);
                break;
            }
            // There is one field of this kind, kept in m_discount instead of a map; setValues()
            // and values() handle it separately under the name cs_zdzk.
            case ParamKind::Discount: {
                m_discount = new QDoubleSpinBox(box);
                m_discount->setObjectName(c.column);
                m_discount->setDecimals(2);
                m_discount->setRange(-9.99, 9.99);
                m_discount->setSingleStep(0.05);
                auto *row = new QHBoxLayout;
                // Indents the row.
                row->addSpacing(22);
                row->addWidget(new QLabel(c.caption, box));
                row->addWidget(m_discount);
                auto *hint = new QLabel(c.suffix, box);
                setTextTone(hint, TextTone::Hint);
                row->addWidget(hint);
                row->addStretch();
                v->addLayout(row);
                break;
            }
            case ParamKind::Text: {
                auto *row = new QHBoxLayout;
                auto *label = new QLabel(c.caption, box);
                label->setMinimumWidth(72);
                row->addWidget(label);
                auto *edit = new QLineEdit(box);
                edit->setObjectName(c.column);
                edit->setMaxLength(c.maxLength);
                // The placeholder vanishes once something is typed; the tool tip keeps the same
                // hint within reach.
                edit->setPlaceholderText(c.suffix);
                edit->setToolTip(c.suffix);
                m_texts.insert(c.column, edit);
                row->addWidget(edit, 1);
                v->addLayout(row);
                break;
            }
            case ParamKind::Millis: {
                auto *row = new QHBoxLayout;
                auto *label = new QLabel(c.caption, box);
                label->setMinimumWidth(72);
                row->addWidget(label);
                auto *spin = new QSpinBox(box);
                spin->setObjectName(c.column);
                // The spin box pulls values into this range: a missing parameter reads as 0, is
                // shown as kMinMillis if that is higher, and is then returned by values() as
                // shown.
                spin->setRange(kMinMillis, kMaxMillis);
                spin->setSingleStep(1000);
                spin->setSuffix(QStringLiteral(" ") + c.suffix);
                // Shares the map with the Digits kind, as both are spin boxes holding a whole
                // number.
                m_digits.insert(c.column, spin);
                row->addWidget(spin);
                row->addStretch();
                v->addLayout(row);
                break;
            }
            }
        }
        columnLayouts.at(place.column)->addWidget(box);
    }
    // The stretch at the end of each column keeps its boxes at the top when the columns differ in
    // height.
    for (QVBoxLayout *c : columnLayouts)
        c->addStretch();

    // The discount entry counts only while discounts are on.
    QAbstractButton *jhzk = m_checks.value(QStringLiteral("cs_jhzk"));
    // This and the connection below rely on the list holding cs_jhzk, cs_zjews, cs_jews and a
    // discount entry; the pointers are used without a test.
    connect(jhzk, &QAbstractButton::toggled, m_discount, &QWidget::setEnabled);
    QAbstractButton *zjewsBox = m_checks.value(QStringLiteral("cs_zjews"));
    connect(zjewsBox, &QAbstractButton::toggled, m_digits.value(QStringLiteral("cs_jews")), &QWidget::setEnabled);
    return page;
}

void TF_Xtcs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loads for a show made by the program, not when the window system brings the window back,
    // which would wipe out edits in progress.
    if (!event->spontaneous())
        formActivate();
}

void TF_Xtcs::formActivate()
{
    setValues(m_logic.load());
    cxPage->setCurrentIndex(0);
}

// Fills the widgets from the values. A parameter missing from the map reads as off, 0 or empty
// text.
void TF_Xtcs::setValues(const XtcsValues &values)
{
    // No widget shows this date; it is kept so that values() can hand it back and
    // btnDefaultClick() can pass it on.
    m_employDate = values.employDate;
    c_name->setText(values.company.name);
    c_jc->setText(values.company.shortName);
    c_tele->setText(values.company.tele);
    c_address->setText(values.company.address);
    // The coding pair may read neither on: let both be cleared first.
    m_codingGroup->setExclusive(false);
    // An exclusive group ignores setChecked(false) on its checked button. If both radio values are
    // off, the earlier choice would stay visible were the exclusion still on.
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        it.value()->setChecked(values.params.value(it.key()).toBool());
    m_codingGroup->setExclusive(true);
    for (auto it = m_lists.cbegin(); it != m_lists.cend(); ++it) {
        // An index outside the list falls back to the first item: 5 in a list of three becomes 0,
        // and so does -1.
        const int index = values.params.value(it.key()).toInt();
        it.value()->setCurrentIndex(index >= 0 && index < it.value()->count() ? index : 0);
    }
    // The range of each spin box applies, so a stored 9 in a Digits field is shown as 6.
    for (auto it = m_digits.cbegin(); it != m_digits.cend(); ++it)
        it.value()->setValue(values.params.value(it.key()).toInt());
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        it.value()->setText(values.params.value(it.key()).toString());
    m_discount->setValue(values.params.value(QStringLiteral("cs_zdzk")).toDouble());
    // toggled fires only on a change. A new check box is off, so loading "off" emits nothing and
    // the field would stay enabled; hence the state is set directly here and for cs_jews below.
    m_discount->setEnabled(m_checks.value(QStringLiteral("cs_jhzk"))->isChecked());
    m_digits.value(QStringLiteral("cs_jews"))->setEnabled(m_checks.value(QStringLiteral("cs_zjews"))->isChecked());
}

// The counterpart of setValues(): it must cover the same maps and the discount, or a parameter
// would be missing from what is saved. Disabled fields are read too, so their numbers survive
// while the option is off.
XtcsValues TF_Xtcs::values() const
{
    XtcsValues v;
    v.employDate = m_employDate;
    v.company = {c_name->text(), c_jc->text(), c_tele->text(), c_address->text()};
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        v.params.insert(it.key(), it.value()->isChecked());
    for (auto it = m_lists.cbegin(); it != m_lists.cend(); ++it)
        v.params.insert(it.key(), it.value()->currentIndex());
    for (auto it = m_digits.cbegin(); it != m_digits.cend(); ++it)
        v.params.insert(it.key(), it.value()->value());
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        v.params.insert(it.key(), it.value()->text());
    v.params.insert(QStringLiteral("cs_zdzk"), m_discount->value());
    return v;
}

// Closes the dialog as accepted only after m_logic has saved; on false it stays open with the
// input unchanged.
bool TF_Xtcs::save()
{
    if (!m_logic.save(values()))
        return false;
    accept();
    return true;
}

void TF_Xtcs::btnOKClick()
{
    if (save())
        loadParameters();
}

void TF_Xtcs::saveValue() { save(); }

void TF_Xtcs::btnDefaultClick()
{
    // On false nothing in the window changes. The date passed is the one from the last
    // setValues().
    if (!m_logic.restoreDefaults(m_employDate))
        return;
    // The widgets are refilled from what is now stored, the company fields included, so edits not
    // yet saved are dropped. The parameter tab comes to the front before the announcement, which
    // therefore finds the restored values in view.
    setValues(m_logic.load());
    cxPage->setCurrentIndex(1);
    m_logic.announceRestored();
}

} // namespace jxc::admin
