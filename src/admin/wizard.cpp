/*
 * Builds the getting-started dialog as a column of step labels beside a stack of five pages, and
 * moves between the pages as the buttons are clicked. Showing the dialog returns it to page 0, so
 * one object can serve several uses. On the initialisation path the forward buttons hand the input
 * to WizardLogic and move on when it answers true; a false answer leaves the user on the same
 * page. Page changes go through showPage(), which keeps the stack and the step labels on the same
 * index. Other windows are reached through a hook read at the moment of the click.
 */
#include "admin/wizard.h"

#include "admin/backupwin.h"
#include "ui/texttone.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace jxc::admin {

// The hooks live in a function-local static, built at the first call, so the shell can fill them
// in before a wizard exists. Callers get a reference to the one object and an assignment is seen
// by the next click.
WizardHooks &wizardHooks()
{
    static WizardHooks hooks;
    return hooks;
}

namespace {

// In page order: showPage() marks the label whose index equals the page index, so this list and
// the order of addWidget() calls on pcGuide must change together.
const char *const kStepTexts[] = {"第一步：使用方式", "第二步：单位信息", "第三步：清理数据", "第四步：基本信息",
                                  "第五步：建立库存"};

QLabel *boldLabel(const QString &text, QWidget *parent, double scale = 1.0)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    // The size is touched only for a real scale. A 9 point font at 1.4 becomes 12.6 points, which
    // the floating-point setter keeps.
    if (scale != 1.0)
        f.setPointSizeF(f.pointSizeF() * scale);
    l->setFont(f);
    return l;
}

} // namespace

// Creates all widgets once. The texts of the title and footer stay empty here and are set by
// formActivate() on showing; buildPage3() must have run before the end, where the first entry of
// m_cleanup is checked.
TF_Guide::TF_Guide(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Guide"));
    setWindowTitle(QStringLiteral("使用向导"));

    // The steps on the left.
    auto *steps = new QFrame(this);
    steps->setObjectName(QStringLiteral("pnlSteps"));
    steps->setFrameShape(QFrame::StyledPanel);
    steps->setMinimumWidth(150);
    auto *sv = new QVBoxLayout(steps);
    for (const char *text : kStepTexts) {
        auto *step = new QLabel(QString::fromUtf8(text), steps);
        m_steps.append(step);
        sv->addWidget(step);
    }
    sv->addStretch();

    lblTitle = boldLabel(QString(), this, 1.4);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblFooter = new QLabel(this);
    lblFooter->setObjectName(QStringLiteral("lblFooter"));
    lblFooter->setWordWrap(true);
    setTextTone(lblFooter, TextTone::Hint);

    pcGuide = new QStackedWidget(this);
    pcGuide->setObjectName(QStringLiteral("pcGuide"));
    // The stack numbers pages in the order they are added, so these five become 0 to 4, the
    // numbers that the showPage() calls use. The stack also takes ownership of the parentless
    // pages.
    pcGuide->addWidget(buildPage1());
    pcGuide->addWidget(buildPage2());
    pcGuide->addWidget(buildPage3());
    pcGuide->addWidget(buildPage4());
    pcGuide->addWidget(buildPage5());

    auto *right = new QVBoxLayout;
    right->addWidget(lblTitle);
    // The stretch of 1 gives spare height to the page, while title and footer keep the height they
    // need.
    right->addWidget(pcGuide, 1);
    right->addWidget(lblFooter);
    auto *h = new QHBoxLayout(this);
    h->addWidget(steps);
    h->addLayout(right, 1);
    resize(720, 440);

    // The choice of page 3 stays between uses; the first one to begin with.
    m_cleanup.first()->setChecked(true);
}

// The button starts as a child of the dialog and moves to its page in pageFrame().
QPushButton *TF_Guide::navButton(const char *name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise; Enter in a text field of
    // page 2 would then press one of them.
    b->setAutoDefault(false);
    b->setMinimumWidth(88);
    return b;
}

// Puts the bold note above the content and the buttons in a right-aligned row below, in the order
// of the list. The returned page has no parent yet; the stack adopts it.
QWidget *TF_Guide::pageFrame(const QString &note, QWidget *content, const QList<QPushButton *> &buttons)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *caption = boldLabel(note, page);
    caption->setWordWrap(true);
    v->addWidget(caption);
    v->addWidget(content, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons) {
        // As a child of the page the button is shown and hidden together with it.
        b->setParent(page);
        row->addWidget(b);
    }
    v->addLayout(row);
    return page;
}

QWidget *TF_Guide::buildPage1()
{
    auto *content = new QWidget;
    // Both radio buttons share the parent content, which makes them exclude each other without a
    // button group.
    rbDemo = new QRadioButton(QStringLiteral("我要使用软件自带的数据来熟悉它的功能"), content);
    rbDemo->setObjectName(QStringLiteral("rbDemo"));
    rbReal = new QRadioButton(QStringLiteral("我要正式使用本系统，并进行系统初始化"), content);
    rbReal->setObjectName(QStringLiteral("rbReal"));
    auto *v = new QVBoxLayout(content);
    v->addWidget(rbDemo);
    v->addWidget(rbReal);
    v->addStretch();

    auto *prev = navButton("btnPrev1", QStringLiteral("上一步"));
    // There is no page before this one; the disabled button keeps the row the same as on the other
    // pages.
    prev->setEnabled(false);
    btnOK1 = navButton("btnOK1", QStringLiteral("确定"));
    auto *cancel = navButton("btnCancel1", QStringLiteral("取消(Esc)"));
    // clicked comes from the user, not from setChecked(), so formActivate() has to set the text of
    // btnOK1 itself when it checks rbDemo.
    connect(rbDemo, &QRadioButton::clicked, this, [this] { btnOK1->setText(QStringLiteral("确定")); });
    connect(rbReal, &QRadioButton::clicked, this, [this] { btnOK1->setText(QStringLiteral("下一步")); });
    connect(btnOK1, &QPushButton::clicked, this, &TF_Guide::btnOK1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return pageFrame(QStringLiteral("注：第一步，选择使用方式"), content, {prev, btnOK1, cancel});
}

QWidget *TF_Guide::buildPage2()
{
    auto *content = new QWidget;
    // The limits are enforced by the fields while typing, in characters, so saveCompany() receives
    // at most 32, 32, 32 and 128.
    auto edit = [content](const char *name, int maxLength) {
        auto *e = new QLineEdit(content);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        return e;
    };
    c_name = edit("c_name", 32);
    c_jc = edit("c_jc", 32);
    c_tele = edit("c_tele", 32);
    c_address = edit("c_address", 128);
    auto *form = new QFormLayout(content);
    form->addRow(QStringLiteral("公司全名："), c_name);
    form->addRow(QStringLiteral("公司简称："), c_jc);
    form->addRow(QStringLiteral("联系电话："), c_tele);
    form->addRow(QStringLiteral("联系地址："), c_address);

    auto *prev = navButton("btnPrev2", QStringLiteral("上一步"));
    auto *next = navButton("btnNext2", QStringLiteral("下一步"));
    auto *cancel = navButton("btnCancel2", QStringLiteral("取消(Esc)"));
    // Going back does not save. Coming forward again through btnOK1Click() reloads the fields from
    // the database, so text typed here and not yet saved is replaced.
    connect(prev, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(next, &QPushButton::clicked, this, &TF_Guide::btnNext2Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return pageFrame(QStringLiteral("注：第二步，填写用户信息(用户可以不填写)！"), content, {prev, next, cancel});
}

QWidget *TF_Guide::buildPage3()
{
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    lblBackup = new QLabel(content);
    lblBackup->setObjectName(QStringLiteral("lblBackup"));
    lblBackup->setWordWrap(true);
    lblBackup->setTextFormat(Qt::RichText);
    lblBackup->setText(QStringLiteral("<b>提醒：</b>此操作是危险操作，将会删除数据库中您所选中项对应的数据信息。<br>"
                                      "建议您在清理数据库之前，先<a href=\"backup\">对数据库进行备份</a>操作。"));
    // The href is just a marker, not an address: a QLabel emits linkActivated for it as long as it
    // does not open links itself, which is the default. With a single link in the text the
    // argument needs no check.
    connect(lblBackup, &QLabel::linkActivated, this, [this](const QString &) { backupLinkClick(); });
    v->addWidget(lblBackup);
    const char *const names[] = {"rbClearAll", "rbKeepGoods", "rbKeepPartners", "rbSkip"};
    const char *const texts[] = {"我要清除所有数据，然后重新录入。仅保留admin用户，且密码设置为空。",
                                 "我准备保留商品基本信息(不包括库存信息)和操作员信息，其它的都清除。",
                                 "我需要保留供货商、客户、操作员信息，其它的都清除。", "跳出该步骤，不清除任何数据。"};
    // The position in m_cleanup is the value of WizardCleanup: i = 0 is DeleteAll and i = 3 is
    // Skip. cleanupChoice() casts the index back, so a reordering here has to be made in the enum
    // too.
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(texts[i]), content);
        r->setObjectName(QString::fromLatin1(names[i]));
        m_cleanup.append(r);
        v->addWidget(r);
    }
    v->addStretch();

    auto *prev = navButton("btnPrev3", QStringLiteral("上一步"));
    auto *next = navButton("btnNext3", QStringLiteral("下一步"));
    auto *cancel = navButton("btnCancel3", QStringLiteral("取消(Esc)"));
    connect(prev, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(next, &QPushButton::clicked, this, &TF_Guide::btnNext3Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return pageFrame(QStringLiteral("注：第三步，清除当前数据库中的数据！"), content, {prev, next, cancel});
}

QWidget *TF_Guide::buildPage4()
{
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    // Each entry pairs a button with the window name passed to the hook; the names must be ones
    // the shell knows.
    const struct {
        const char *name;
        const char *text;
        const char *window;
    } buttons[] = {
        {"btnAdmin", "（1）设置操作员", "TF_Admin"},
        {"btnGhs", "（2）设置供货商信息", "TF_Ghsgl"},
        {"btnKh", "（3）设置客户信息", "TF_Khgl"},
        {"btnGoods", "（4）设置商品信息", "TF_Spxxgl"},
        {"btnXtcs", "（5）系统参数设置", "TF_Xtcs"},
    };
    int i = 0;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), content);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        button->setMinimumHeight(36);
        // The lambda outlives this function, while b refers to an element of a local array, so the
        // name is copied into a QString and captured by value.
        const QString window = QString::fromLatin1(b.window);
        connect(button, &QPushButton::clicked, this, [this, window] {
            if (const auto &open = wizardHooks().openWindow)
                open(window, this);
        });
        // Fills two columns row by row: the fourth button (i = 3) lands in row 1, column 1, the
        // fifth (i = 4) in row 2, column 0.
        grid->addWidget(button, i / 2, i % 2);
        ++i;
    }
    // Rows 0 to 2 hold the buttons; the empty row 3 takes the spare height and keeps them at the
    // top.
    grid->setRowStretch(3, 1);

    auto *prev = navButton("btnPrev4", QStringLiteral("上一步"));
    auto *next = navButton("btnNext4", QStringLiteral("下一步"));
    auto *cancel = navButton("btnCancel4", QStringLiteral("取消(Esc)"));
    connect(prev, &QPushButton::clicked, this, [this] { showPage(2); });
    connect(next, &QPushButton::clicked, this, &TF_Guide::btnNext4Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return pageFrame(QStringLiteral("注：第四步，设置基础数据(请根据按钮上面的数字序号进行设置)！"), content,
                     {prev, next, cancel});
}

QWidget *TF_Guide::buildPage5()
{
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    auto *text = new QLabel(QStringLiteral("基础数据设置完成后，请在“库存商品期初建帐”中录入各仓库商品的期初库存，"
                                           "然后即可开始录入采购、销售等业务单据。"),
                            content);
    text->setWordWrap(true);
    v->addWidget(text);
    v->addStretch();
    auto *prev = navButton("btnPrev5", QStringLiteral("上一步"));
    auto *finish = navButton("btnFinish", QStringLiteral("完成"));
    auto *cancel = navButton("btnCancel5", QStringLiteral("取消(Esc)"));
    connect(prev, &QPushButton::clicked, this, [this] { showPage(3); });
    connect(finish, &QPushButton::clicked, this, &TF_Guide::btnFinishClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return pageFrame(QStringLiteral("注：第五步，建立库存！"), content, {prev, finish, cancel});
}

void TF_Guide::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Resetting then would throw the user back to page 0 in mid-use.
    if (!event->spontaneous())
        formActivate();
}

// Resets page 1 and the texts for a new use. The fields of page 2 are left alone, since
// btnOK1Click() fills them before they matter.
void TF_Guide::formActivate()
{
    rbDemo->setChecked(true);
    btnOK1->setText(QStringLiteral("确定"));
    lblTitle->setText(QStringLiteral("欢迎使用") + kMakerShortName + QStringLiteral("进销存管理系统"));
    lblFooter->setText(QStringLiteral("注：本向导适用于刚接触") + kMakerShortName
                       + QStringLiteral("软件的用户。目的在于为用户展现软件的设置及使用顺序。"));
    showPage(0);
}

// Expects 0 to 4. Every label is set again on each call, so the one marked before loses its bold
// face and tone without having to be remembered.
void TF_Guide::showPage(int page)
{
    pcGuide->setCurrentIndex(page);
    for (int i = 0; i < m_steps.size(); ++i) {
        QFont f = m_steps.at(i)->font();
        f.setBold(i == page);
        m_steps.at(i)->setFont(f);
        setTextTone(m_steps.at(i), i == page ? TextTone::Caption : TextTone::Hint);
    }
}

int TF_Guide::currentPage() const { return pcGuide->currentIndex(); }
QString TF_Guide::titleText() const { return lblTitle->text(); }
QString TF_Guide::footerText() const { return lblFooter->text(); }

// Overwrites the four fields with the stored block; if there is no company row they become empty.
void TF_Guide::setCompanyVaue()
{
    const CompanyNames names = WizardLogic::loadCompany();
    c_name->setText(names.name);
    c_jc->setText(names.shortName);
    c_tele->setText(names.tele);
    c_address->setText(names.address);
}

void TF_Guide::btnOK1Click()
{
    // The demo choice ends the wizard as accepted, without reading or writing company data.
    if (rbDemo->isChecked()) {
        accept();
        return;
    }
    showPage(1);
    setCompanyVaue();
}

void TF_Guide::btnNext2Click()
{
    // The four texts must stand in the order of the CompanyNames members: name, shortName, tele,
    // address. An empty full name gives false and page 2 stays.
    if (WizardLogic::saveCompany({c_name->text(), c_jc->text(), c_tele->text(), c_address->text()}))
        showPage(2);
}

WizardCleanup TF_Guide::cleanupChoice() const
{
    for (int i = 0; i < m_cleanup.size(); ++i)
        if (m_cleanup.at(i)->isChecked())
            return static_cast<WizardCleanup>(i);
    // With no button checked the answer is the choice that deletes nothing.
    return WizardCleanup::Skip;
}

// The clean-up runs inside cleanupStep(), before the page changes. A refused question or a
// cancelled run keeps page 3 open, and clicking again starts the step anew.
void TF_Guide::btnNext3Click()
{
    if (WizardLogic::cleanupStep(cleanupChoice()))
        showPage(3);
}

void TF_Guide::btnNext4Click() { showPage(4); }

void TF_Guide::btnFinishClick() { accept(); }

// Created at the first request and then reused; the dialog is its parent and deletes it.
TF_Backup2 *TF_Guide::backupWindow()
{
    if (!m_backup)
        m_backup = new TF_Backup2(this);
    return m_backup;
}

void TF_Guide::backupLinkClick()
{
    // A replacement set through setBackupShow() gets the same window that exec() would otherwise
    // run modally.
    if (m_showBackup)
        m_showBackup(backupWindow());
    else
        backupWindow()->exec();
}

} // namespace jxc::admin
