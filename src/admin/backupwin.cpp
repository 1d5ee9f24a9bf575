/*
 * Builds the two backup windows on a shared base and runs their work under a progress animation.
 * On show, the base calls formActivate, which clears the form and fills it from the stored
 * settings; OK passes the form's contents to m_logic, through runWithProgress once a path is
 * given. The dialog, runWithProgress and HoldingPrompter all act on the same bar and Timer1, and
 * HoldingPrompter stands in for the global prompter while the work runs. A derived constructor has
 * to make its page widgets before it calls finishLayout.
 */
#include "admin/backupwin.h"

#include "admin/adminwidgets.h"
#include "core/base/prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace jxc::admin {

namespace {

// Steps of 20 bring the bar from 0 to 100 in five ticks, about half a second, however long the
// work itself takes.
constexpr int kProgressTickMs = 100;
constexpr int kProgressStep = 20;

// The information picture: a click shows the explanation.
class InfoPicture : public QLabel {
public:
    explicit InfoPicture(QWidget *parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("Image1"));
        setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("自动备份说明"));
    }
    std::function<void()> clicked;

protected:
    // Only a left click counts, and `clicked` is tested first because calling an empty
    // std::function throws.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && clicked)
            clicked();
    }
};

// Folder field with its picker button.
QWidget *folderRow(QWidget *parent, QLineEdit *edit, QPushButton *button)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // Adding the two widgets to this layout makes them children of `row`, whatever parent they
    // were created with.
    h->addWidget(edit, 1);
    h->addWidget(button);
    return row;
}

// Opens at `current` and returns an empty string when the user cancels, so callers must test the
// result before using it.
QString pickFolder(QWidget *parent, const QString &current)
{
    return QFileDialog::getExistingDirectory(parent, kBackupFolderTitle, current);
}

} // namespace

// A plain child frame laid over the page, not a window of its own, so the dialog's keyPressEvent
// has to handle Esc for it. It stays outside the unnamed namespaces because the header
// forward-declares it for pnlInfo.
class BackupExplanation : public QFrame {
public:
    explicit BackupExplanation(QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("pnlInfo"));
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
        // The constant marks its line breaks with a bare '\r'; a copy of it gets '\n' instead,
        // which the label shows as a new line.
        auto *text = new QLabel(QString(kBackupExplanationText).replace(QLatin1Char('\r'), QLatin1Char('\n')), this);
        text->setObjectName(QStringLiteral("lblInfo"));
        text->setWordWrap(true);
        btnClose = adminButton(this, "btnClose", QStringLiteral("关闭(Esc)"));
        auto *v = new QVBoxLayout(this);
        v->addWidget(text, 1);
        auto *h = new QHBoxLayout;
        h->addStretch();
        h->addWidget(btnClose);
        v->addLayout(h);
        // A child hidden explicitly stays hidden when its parent is shown; without this the panel
        // would appear together with the dialog.
        hide();
    }
    void showOver(QWidget *area)
    {
        // The geometry of `area` is relative to its parent, so the panel and `area` must share
        // one, as pnlInfo and cxPage do. The panel keeps 8 pixels free on each side: an area of
        // 500 x 250 gives a panel of 484 x 234.
        setGeometry(area->geometry().adjusted(8, 8, -8, -8));
        raise();
        show();
    }
    QPushButton *btnClose = nullptr;
};

// --- BackupDialog ---------------------------------------------------------------

BackupDialog::BackupDialog(QWidget *parent) : QDialog(parent) {}

// Only creates the widgets; the caller places them in its own layout.
void BackupDialog::makeExitAndProgress(QWidget *page)
{
    chkExit = new QCheckBox(QStringLiteral("系统退出时自动备份"), page);
    chkExit->setObjectName(QStringLiteral("chkExit"));
    pbBackup = new QProgressBar(page);
    pbBackup->setObjectName(QStringLiteral("pbBackup"));
    pbBackup->setRange(0, 100);
    auto *picture = new InfoPicture(page);
    // The callback is set through `picture` because Image1 is a plain QLabel pointer without a
    // `clicked` member. It leads to pnlInfo, which exists only after finishLayout.
    picture->clicked = [this] { Image1Click(); };
    Image1 = picture;
}

// Call it once, after the page has made btnBack, which is connected here. cxPage, Timer1 and
// pnlInfo are null until it has run, so a derived constructor makes its own connections to them
// afterwards.
void BackupDialog::finishLayout(QTabWidget *pages, int width, int height)
{
    cxPage = pages;
    btnOK = adminButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnExit = adminButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *buttons = dialogButtonRow({btnOK, btnExit});
    auto *v = new QVBoxLayout(this);
    v->addWidget(pages, 1);
    v->addLayout(buttons);
    resize(width, height);

    // Kept out of the layout so that it can float over the pages; showOver gives it its place each
    // time.
    pnlInfo = new BackupExplanation(this);
    Timer1 = new QTimer(this);
    // The timer is only prepared here; runWithProgress starts it.
    Timer1->setInterval(kProgressTickMs);

    connect(btnOK, &QPushButton::clicked, this, &BackupDialog::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &BackupDialog::btnExitClick);
    connect(btnBack, &QPushButton::clicked, this, &BackupDialog::btnBackClick);
    connect(Timer1, &QTimer::timeout, this, &BackupDialog::Timer1Timer);
    connect(pnlInfo->btnClose, &QPushButton::clicked, this, &BackupDialog::btnCloseClick);
}

void BackupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Resetting the form then would throw away what the user has typed.
    if (!event->spontaneous())
        formActivate();
}

void BackupDialog::Timer1Timer()
{
    QProgressBar *bar = currentBar();
    // QProgressBar ignores a value above its maximum, so without the clamp a step from 90 to 110
    // would leave the bar at 90 and the timer running for good.
    bar->setValue(qMin(100, bar->value() + kProgressStep));
    if (bar->value() >= 100)
        Timer1->stop();
}

void BackupDialog::btnExitClick() { reject(); }

void BackupDialog::btnBackClick()
{
    const QString folder = pickFolder(this, edtPath->text());
    if (!folder.isEmpty())
        edtPath->setText(folder);
}

void BackupDialog::Image1Click() { pnlInfo->showOver(cxPage); }

void BackupDialog::btnCloseClick() { pnlInfo->hide(); }

void BackupDialog::keyPressEvent(QKeyEvent *event)
{
    // btnOKClick is virtual, so F5 runs the version of the window that is open.
    if (event->key() == Qt::Key_F5) {
        btnOKClick();
        return;
    }
    // Esc works in two stages: while the explanation shows it closes only that, otherwise the key
    // reaches QDialog, which closes the window.
    if (event->key() == Qt::Key_Escape && pnlInfo->isVisible()) {
        btnCloseClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- TF_Backup ------------------------------------------------------------------

TF_Backup::TF_Backup(QWidget *parent) : BackupDialog(parent)
{
    setObjectName(QStringLiteral("TF_Backup"));
    setWindowTitle(QStringLiteral("备份/恢复数据库"));

    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("cxPage"));

    // Backup page.
    auto *backupPage = new QWidget;
    backupPage->setObjectName(QStringLiteral("tsBackup"));
    edtPath = new QLineEdit(backupPage);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    btnBack = adminButton(backupPage, "btnBack", QStringLiteral("浏览..."));
    chkAuto = new QCheckBox(QStringLiteral("自动备份"), backupPage);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));
    spnHours = new QSpinBox(backupPage);
    spnHours->setObjectName(QStringLiteral("spnHours"));
    spnHours->setRange(1, 24);
    spnHours->setValue(1);
    spnHours->setPrefix(QStringLiteral("每隔 "));
    spnHours->setSuffix(QStringLiteral(" 小时备份一次"));
    cbDays = new QComboBox(backupPage);
    cbDays->setObjectName(QStringLiteral("cbDays"));
    // The combo box holds the same items in the same order as keptDaysItems, so formActivate can
    // use an index into that list directly.
    cbDays->addItems(keptDaysItems());
    // Has to come before the layouts below, which place Image1, chkExit and pbBackup; these are
    // null until this call.
    makeExitAndProgress(backupPage);

    auto *autoRow = new QHBoxLayout;
    autoRow->addWidget(chkAuto);
    autoRow->addWidget(spnHours);
    autoRow->addStretch();
    autoRow->addWidget(Image1);
    auto *daysRow = new QHBoxLayout;
    daysRow->addWidget(new QLabel(QStringLiteral("备份文件保留"), backupPage));
    daysRow->addWidget(cbDays);
    daysRow->addWidget(new QLabel(QStringLiteral("天"), backupPage));
    daysRow->addStretch();
    auto *bv = new QVBoxLayout(backupPage);
    bv->addWidget(new QLabel(QStringLiteral("备份路径："), backupPage));
    bv->addWidget(folderRow(backupPage, edtPath, btnBack));
    bv->addLayout(autoRow);
    bv->addLayout(daysRow);
    bv->addWidget(chkExit);
    bv->addStretch();
    bv->addWidget(pbBackup);

    // Restore page.
    auto *restorePage = new QWidget;
    restorePage->setObjectName(QStringLiteral("tsRestore"));
    edtRestore = new QLineEdit(restorePage);
    edtRestore->setObjectName(QStringLiteral("edtRestore"));
    btnRestore = adminButton(restorePage, "btnRestore", QStringLiteral("浏览..."));
    pbRestore = new QProgressBar(restorePage);
    pbRestore->setObjectName(QStringLiteral("pbRestore"));
    pbRestore->setRange(0, 100);
    auto *hint = new QLabel(QStringLiteral("恢复前的数据库将自动保存在程序文件夹中，文件名以“(恢复前)”标明。"), restorePage);
    hint->setWordWrap(true);
    auto *rv = new QVBoxLayout(restorePage);
    rv->addWidget(new QLabel(QStringLiteral("备份文件："), restorePage));
    rv->addWidget(folderRow(restorePage, edtRestore, btnRestore));
    rv->addWidget(hint);
    rv->addStretch();
    rv->addWidget(pbRestore);

    // The order of the tabs matters: currentBar, btnOKClick and cxPageChange tell the pages apart
    // by index, 0 for backup and 1 for restore.
    pages->addTab(backupPage, QStringLiteral("备份数据"));
    pages->addTab(restorePage, QStringLiteral("恢复数据"));

    finishLayout(pages, 520, 320);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    connect(btnRestore, &QPushButton::clicked, this, &TF_Backup::btnRestoreClick);
    // `clicked` is not emitted by setChecked, so formActivate has to enable or disable spnHours
    // itself.
    connect(chkAuto, &QCheckBox::clicked, this, &TF_Backup::chkAutoClick);
    connect(cxPage, &QTabWidget::currentChanged, this, &TF_Backup::cxPageChange);
}

// Clears first and fills afterwards, so that without a stored row the path is empty, both boxes
// are off and the days stand at the default.
void TF_Backup::formActivate()
{
    cxPage->setCurrentIndex(0);
    edtPath->clear();
    chkAuto->setChecked(false);
    chkExit->setChecked(false);
    spnHours->setEnabled(false);
    // An animation left over from the previous show would otherwise go on moving the bar cleared
    // below.
    Timer1->stop();
    pbBackup->setValue(0);
    pnlInfo->hide();
    cbDays->setCurrentIndex(int(keptDaysItems().indexOf(kDefaultKeptDays)));
    if (const std::optional<BackupSettings> s = BackupLogic::load()) {
        edtPath->setText(s->folder);
        chkAuto->setChecked(s->autoBackup);
        chkExit->setChecked(s->backupOnExit);
        // Brings a stored value into the range of the box: 0 becomes 1 and 30 becomes 24.
        spnHours->setValue(qBound(1, s->hours, 24));
        // A stored 10 gives index 2. A number outside the list, such as the 0 written by the
        // reduced window, gives -1 and falls back to the default of 7, which the next OK then
        // saves.
        const int days = int(keptDaysItems().indexOf(QString::number(s->days)));
        cbDays->setCurrentIndex(days >= 0 ? days : int(keptDaysItems().indexOf(kDefaultKeptDays)));
        spnHours->setEnabled(s->autoBackup);
    }
}

BackupSettings TF_Backup::settings() const
{
    BackupSettings s;
    s.autoBackup = chkAuto->isChecked();
    s.hours = spnHours->value();
    s.days = cbDays->currentText().toInt();
    s.folder = edtPath->text().trimmed();
    s.backupOnExit = chkExit->isChecked();
    return s;
}

namespace {

// Passes every message of the work on after the animation was stopped and
// the bar set to what is known of the outcome.
class HoldingPrompter : public Prompter {
public:
    HoldingPrompter(QProgressBar *bar, QTimer *timer, const int *settledValue)
        : m_inner(prompt()), m_bar(bar), m_timer(timer), m_settledValue(settledValue)
    {
        // m_inner was bound to the former prompter in the initialiser list, before this call
        // installs the new one. In the reverse order each message would be passed back to this
        // object without end.
        m_previous = setPrompter(this);
    }
    // Runs also when an exception leaves the block, so the global prompter does not go on pointing
    // to a destroyed object.
    ~HoldingPrompter() override { setPrompter(m_previous); }
    HoldingPrompter(const HoldingPrompter &) = delete;
    HoldingPrompter &operator=(const HoldingPrompter &) = delete;

    void information(const QString &text, const QString &title, PromptIcon icon) override
    {
        hold();
        m_inner.information(text, title, icon);
    }
    bool question(const QString &text, const QString &title, PromptIcon icon) override
    {
        hold();
        return m_inner.question(text, title, icon);
    }
    PromptAnswer questionYesNoCancel(const QString &text, const QString &title, PromptIcon icon) override
    {
        hold();
        return m_inner.questionYesNoCancel(text, title, icon);
    }
    void errorBox(const QString &text, const QString &title) override
    {
        hold();
        m_inner.errorBox(text, title);
    }
    std::optional<QString> password(const QString &text, const QString &title) override
    {
        hold();
        return m_inner.password(text, title);
    }

private:
    // Must come before the message is passed on: a message box runs an event loop of its own, in
    // which the timer would tick on behind it.
    void hold()
    {
        m_timer->stop();
        // Read through the pointer when the message comes, so it reflects the last call of
        // `settled`: 0 before any call, 100 after settled(true).
        m_bar->setValue(*m_settledValue);
    }
    Prompter &m_inner;
    Prompter *m_previous = nullptr;
    QProgressBar *m_bar;
    QTimer *m_timer;
    const int *m_settledValue;
};

} // namespace

// The work runs in the calling thread, so ticks arrive only while some event loop is running. When
// the work shows no message, the animation may therefore play only after this function has
// returned.
bool runWithProgress(QProgressBar *bar, QTimer *timer, const SettledWork &work)
{
    const auto stop = [bar, timer] {
        timer->stop();
        bar->setValue(0);
    };
    bar->setValue(0);
    // Declared outside the block because `holding` keeps its address and the callback writes to
    // it.
    int settledValue = 0;
    bool ok = false;
    {
        HoldingPrompter holding(bar, timer, &settledValue);
        timer->start();
        try {
            ok = work([&settledValue](bool done) { settledValue = done ? 100 : 0; });
        } catch (...) {
            // The timer must not outlive a failed run, or its ticks would still fill the bar; the
            // exception then goes on to the caller.
            stop();
            throw;
        }
    }
    // After a success with the timer still active no message has stopped it, so it is left to fill
    // the bar and stop by itself.
    if (!ok) {
        stop();
    } else if (!timer->isActive()) {
        // A message of the work stopped the animation: the work is done.
        bar->setValue(100);
    }
    return ok;
}

bool runWithProgress(QProgressBar *bar, QTimer *timer, const std::function<bool()> &work)
{
    // This work cannot report its outcome early, so the bar stands at 0 behind all its messages,
    // even one of success, and is set to 100 only after the work returns. Capturing `work` by
    // reference is enough because the call ends before this function does.
    return runWithProgress(bar, timer, SettledWork([&work](const std::function<void(bool)> &) { return work(); }));
}

QProgressBar *TF_Backup::currentBar() const { return cxPage->currentIndex() == 0 ? pbBackup : pbRestore; }

void TF_Backup::btnOKClick()
{
    if (cxPage->currentIndex() == 0) {
        if (edtPath->text().trimmed().isEmpty()) {
            // Called without the animation, as nothing will be copied. backup returns before it
            // saves, so an empty path does not replace the stored settings.
            m_logic.backup(settings());  // says the path is required
            return;
        }
        runWithProgress(pbBackup, Timer1, SettledWork([this](const std::function<void(bool)> &settled) {
                            return m_logic.backup(settings(), settled);
                        }));
    } else {
        if (edtRestore->text().trimmed().isEmpty()) {
            // Here too only the message is wanted; restore returns before it claims the set or
            // touches any data.
            m_logic.restore(QString());
            return;
        }
        runWithProgress(pbRestore, Timer1, SettledWork([this](const std::function<void(bool)> &settled) {
                            return m_logic.restore(edtRestore->text(), settled);
                        }));
    }
}

void TF_Backup::btnRestoreClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择备份文件"), edtRestore->text());
    // A cancelled picker returns an empty string, and the path already entered stays.
    if (!file.isEmpty())
        edtRestore->setText(file);
}

void TF_Backup::chkAutoClick() { spnHours->setEnabled(chkAuto->isChecked()); }

void TF_Backup::cxPageChange()
{
    // Each change to the restore page starts it afresh, so a file chosen earlier does not survive
    // a look at the backup page.
    if (cxPage->currentIndex() == 1) {
        edtRestore->clear();
        pbRestore->setValue(0);
    }
}

// --- TF_Backup2 -----------------------------------------------------------------

TF_Backup2::TF_Backup2(QWidget *parent) : BackupDialog(parent)
{
    setObjectName(QStringLiteral("TF_Backup2"));
    setWindowTitle(QStringLiteral("备份当前数据库"));

    // A tab widget even for a single page, because finishLayout and Image1Click work on cxPage.
    // The inherited currentBar suffices, as there is only pbBackup.
    auto *page = new QTabWidget(this);
    auto *backupPage = new QWidget;
    edtPath = new QLineEdit(backupPage);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    btnBack = adminButton(backupPage, "btnBack", QStringLiteral("浏览..."));
    makeExitAndProgress(backupPage);
    auto *exitRow = new QHBoxLayout;
    exitRow->addWidget(chkExit);
    exitRow->addStretch();
    exitRow->addWidget(Image1);
    auto *bv = new QVBoxLayout(backupPage);
    bv->addWidget(new QLabel(QStringLiteral("备份路径："), backupPage));
    bv->addWidget(folderRow(backupPage, edtPath, btnBack));
    bv->addLayout(exitRow);
    bv->addStretch();
    bv->addWidget(pbBackup);
    page->addTab(backupPage, QStringLiteral("备份数据"));

    finishLayout(page, 480, 240);
}

// Shows just the folder and the exit box. The other stored values stay out of sight, although OK
// replaces the whole row.
void TF_Backup2::formActivate()
{
    edtPath->clear();
    chkExit->setChecked(false);
    pbBackup->setValue(0);
    pnlInfo->hide();
    if (const std::optional<BackupSettings> s = BackupLogic::load()) {
        edtPath->setText(s->folder);
        chkExit->setChecked(s->backupOnExit);
    }
}

void TF_Backup2::btnOKClick()
{
    // Reads the fields when it is run, not here. Below it is wrapped as std::function<bool()> to
    // choose the runWithProgress overload for work that does not report through `settled`.
    const auto work = [this] { return m_logic.backupReduced(edtPath->text(), chkExit->isChecked()); };
    if (edtPath->text().trimmed().isEmpty())
        work();  // says the path is required
    else
        runWithProgress(pbBackup, Timer1, std::function<bool()>(work));
}

} // namespace jxc::admin
