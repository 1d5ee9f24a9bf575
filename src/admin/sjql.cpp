/*
 * Two-page dialog that leads either to the wizard or to deleting data from the database. Both
 * pages are built once in the constructor and kept in pcMain; formActivate() returns to the first
 * page with the preset choices whenever the dialog is opened. The first page's confirmation either
 * turns to the second page or hides the dialog, runs the wizard and then closes with a rejected
 * result. The second page's confirmation passes its choice to cleanupWithPrompts(), and the result
 * decides whether the dialog closes or stays for another try.
 */
#include "admin/sjql.h"

#include "admin/adminwidgets.h"
#include "admin/wizard.h"
#include "core/db/db.h"
#include "ui/texttone.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace jxc::admin {

namespace {

// The buttons of one page get the same group box as parent, and Qt makes sibling radio buttons
// exclusive, so no button group is needed.
QRadioButton *makeRadio(QWidget *parent, const char *name, const QString &text)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

// A caption above a page's content, with an icon.
QWidget *pageHeader(QWidget *parent, QStyle::StandardPixmap icon, const QString &text)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto *picture = new QLabel(w);
    picture->setPixmap(parent->style()->standardIcon(icon).pixmap(32, 32));
    auto *caption = new QLabel(text, w);
    QFont f = caption->font();
    f.setBold(true);
    // The caption is scaled from the label's own font rather than given a fixed size, so it
    // follows the application font: 10 points become 12.
    f.setPointSizeF(f.pointSizeF() * 1.2);
    caption->setFont(f);
    h->addWidget(picture);
    h->addWidget(caption, 1);
    return w;
}

} // namespace

TF_Sjql::TF_Sjql(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Sjql"));
    setWindowTitle(QStringLiteral("软件数据清理(系统初始化)"));
    pcMain = new QStackedWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    // The order matters: formActivate() and btnOK1Click() address the pages by index, 0 for the
    // choice and 1 for the clean-up.
    pcMain->addWidget(buildFirstPage());
    pcMain->addWidget(buildSecondPage());
    auto *v = new QVBoxLayout(this);
    v->addWidget(pcMain);
    resize(520, 340);
}

QWidget *TF_Sjql::buildFirstPage()
{
    // Created without a parent; the stacked widget takes ownership when the constructor adds the
    // page.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsFirst"));
    auto *box = new QGroupBox(QStringLiteral("操作方式选择"), page);
    box->setObjectName(QStringLiteral("gbMode"));
    rbManual = makeRadio(box, "rbManual", QStringLiteral("我对软件很熟悉，直接进入数据清理界面，手动处理。"));
    rbGuide = makeRadio(box, "rbGuide", QStringLiteral("我对软件不是特别了解，打开使用向导按步骤进行。"));
    auto *bv = new QVBoxLayout(box);
    bv->addWidget(rbManual);
    bv->addWidget(rbGuide);

    // The carriage return inside the text marks the line break and is turned into a newline, which
    // the label shows as a break.
    auto *note = new QLabel(
        QStringLiteral("说明：") + QStringLiteral("该功能用于对软件现有数据库进行清理维护。用户可以\r根据自己的实际情况，选择上面不同的操作方式。")
                                      .replace(QLatin1Char('\r'), QLatin1Char('\n')),
        page);
    note->setObjectName(QStringLiteral("lblNote1"));
    note->setWordWrap(true);

    btnOK1 = adminButton(page, "btnOK1", QStringLiteral("确定(F5)"), 96);
    btnExit1 = adminButton(page, "btnExit1", QStringLiteral("退出(Esc)"), 96);
    auto *buttons = dialogButtonRow({btnOK1, btnExit1});

    auto *v = new QVBoxLayout(page);
    v->addWidget(pageHeader(page, QStyle::SP_FileDialogDetailedView, QStringLiteral("数据清理")));
    v->addWidget(box);
    v->addWidget(note);
    v->addStretch();
    v->addLayout(buttons);

    connect(btnOK1, &QPushButton::clicked, this, &TF_Sjql::btnOK1Click);
    connect(btnExit1, &QPushButton::clicked, this, &TF_Sjql::btnExitClick);
    return page;
}

QWidget *TF_Sjql::buildSecondPage()
{
    // Like the first page, this one belongs to pcMain once it has been added.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsSecond"));
    auto *hints = new QLabel(QStringLiteral("1：系统初始化将删除所有营业数据；\n2：数据删除后将不可恢复；"), page);
    hints->setObjectName(QStringLiteral("lblHints"));
    setTextTone(hints, TextTone::Warning);
    auto *box = new QGroupBox(QStringLiteral("系统初始化"), page);
    box->setObjectName(QStringLiteral("gbClear"));
    rbKeep = makeRadio(box, "rbKeep", QStringLiteral("保留基本信息"));
    rbAll = makeRadio(box, "rbAll", QStringLiteral("删除所有数据(admin密码为空)"));
    auto *bv = new QVBoxLayout(box);
    bv->addWidget(rbKeep);
    bv->addWidget(rbAll);

    btnOK2 = adminButton(page, "btnOK2", QStringLiteral("确定(F6)"), 96);
    btnExit2 = adminButton(page, "btnExit2", QStringLiteral("退出(Esc)"), 96);
    auto *buttons = dialogButtonRow({btnOK2, btnExit2});

    auto *v = new QVBoxLayout(page);
    v->addWidget(pageHeader(page, QStyle::SP_MessageBoxWarning, QStringLiteral("系统初始化")));
    v->addWidget(hints);
    v->addWidget(box);
    v->addStretch();
    v->addLayout(buttons);

    connect(btnOK2, &QPushButton::clicked, this, &TF_Sjql::btnOK2Click);
    connect(btnExit2, &QPushButton::clicked, this, &TF_Sjql::btnExitClick);
    return page;
}

void TF_Sjql::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A restore from the minimised state is spontaneous and must not throw the operator back to
    // the first page or reset the choices.
    if (!event->spontaneous())
        formActivate();
}

void TF_Sjql::formActivate()
{
    // The dialog object may be shown more than once, so the page and both choices are reset here
    // and not in the constructor. The presets are the wizard and the clean-up that keeps the basic
    // information.
    pcMain->setCurrentIndex(0);
    rbGuide->setChecked(true);
    rbKeep->setChecked(true);
}

int TF_Sjql::currentPage() const { return pcMain->currentIndex(); }

TF_Guide *TF_Sjql::guide()
{
    // Created on first use and then reused, so repeated calls return the same wizard. As a child
    // of this dialog it is deleted with it.
    if (!m_guide)
        m_guide = new TF_Guide(this);
    return m_guide;
}

void TF_Sjql::btnOK1Click()
{
    if (rbManual->isChecked()) {
        pcMain->setCurrentIndex(1);
        return;
    }
    // Hidden first, so this dialog does not stand beside the wizard. The lines below run the
    // wizard, through the replacement function if one is set, and reject() then finishes this
    // dialog when that call returns.
    hide();
    if (m_showGuide)
        m_showGuide(guide());
    else
        guide()->exec();
    reject();
}

void TF_Sjql::btnOK2Click()
{
    // Only an explicit tick at rbAll selects DeleteAll; every other state falls to the choice that
    // keeps the basic information.
    const CleanupChoice choice = rbAll->isChecked() ? CleanupChoice::DeleteAll : CleanupChoice::KeepBasicInfo;
    // The backup of the clean-up lands in the program folder.
    const CleanupResult result = cleanupWithPrompts(choice, db::sharedFolder());
    // With these three results the dialog stays open, so the operator can try again or leave. Any
    // other result closes it as accepted.
    if (result != CleanupResult::BackupFailed && result != CleanupResult::Cancelled
        && result != CleanupResult::InUseElsewhere)
        accept();
}

void TF_Sjql::btnExitClick() { reject(); }

void TF_Sjql::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        btnOK1Click();
        return;
    case Qt::Key_F6:
        btnOK2Click();
        return;
    default:
        // Other keys go to QDialog, whose handling of Escape rejects the dialog; that is what the
        // "(Esc)" in the button captions relies on.
        QDialog::keyPressEvent(event);
    }
}

} // namespace jxc::admin
