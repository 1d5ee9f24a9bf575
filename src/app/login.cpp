/*
 * Lets the operator pick an account set and a user and enter the password. Each showing runs
 * formActivate(), which loads the sets, opens the first one through m_logic and then shows the
 * state of the server. Picking another set runs setAdminValue(), which opens it and fills in its
 * operators; picking an operator refreshes the hint. OK stays disabled unless a set is open and
 * has operators. m_sets runs parallel to the rows of comZt, so a row index serves for both.
 */
#include "app/login.h"

#include "app/productinfo.h"
#include "app/shellicons.h"
#include "core/base/context.h"
#include "core/db/progress.h"
#include "ui/texttone.h"
#include "ui/waitcursor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>
#include <vector>
#include <algorithm>

namespace jxc {

namespace {

// While the login window opens a set, every note of the work (the check of
// a set file that reads its pages, a wait for another desk) also shows the
// wait cursor; the note itself goes on to the program's progress reporter.
class WaitCursorNotes : public Progress {
public:
    // m_inner is bound before setProgress() installs this object; taken afterwards, progress()
    // could yield this object itself and each forwarded call would recurse. Objects of this class
    // must be nested by scope, since the destructor puts the previous reporter back.
    WaitCursorNotes() : m_inner(progress()) { m_previous = setProgress(this); }
    ~WaitCursorNotes() override { setProgress(m_previous); }
    WaitCursorNotes(const WaitCursorNotes &) = delete;
    WaitCursorNotes &operator=(const WaitCursorNotes &) = delete;

    void begin(const QString &label, qint64 total) override
    {
        // One cursor for each begin, so nested notes keep the wait cursor until the outer one
        // ends: after begin, begin, end, one is still held. Cursors left over when an error skips
        // end() go with the vector.
        m_cursors.push_back(std::make_unique<WaitCursor>());
        m_inner.begin(label, total);
    }
    bool step(qint64 done) override { return m_inner.step(done); }
    void end() override
    {
        m_inner.end();
        if (!m_cursors.empty())
            m_cursors.pop_back();
    }

private:
    Progress &m_inner;
    Progress *m_previous = nullptr;
    std::vector<std::unique_ptr<WaitCursor>> m_cursors;
};

// The blue band on the left of the dialog with the product's name.
class LoginBanner : public QWidget {
public:
    explicit LoginBanner(QWidget *parent) : QWidget(parent) { setFixedWidth(210); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter g(this);
        g.setRenderHint(QPainter::Antialiasing);
        QLinearGradient grad(0, 0, width(), height());
        grad.setColorAt(0, QColor(0x1f, 0x5f, 0xbf));
        grad.setColorAt(1, QColor(0x12, 0x3a, 0x7a));
        g.fillRect(rect(), grad);
        paintGlyph(g, Glyph::Stock, QRectF(28, 40, 56, 56), QColor(255, 255, 255, 230));
        QFont title = font();
        title.setPixelSize(22);
        title.setBold(true);
        g.setFont(title);
        g.setPen(Qt::white);
        g.drawText(QRectF(28, 110, width() - 40, 34), Qt::AlignLeft | Qt::AlignVCenter,
                   productInfo().gProductShortName + QStringLiteral("进销存"));
        QFont sub = font();
        sub.setPixelSize(14);
        g.setFont(sub);
        g.setPen(QColor(255, 255, 255, 200));
        g.drawText(QRectF(28, 146, width() - 40, 24), Qt::AlignLeft | Qt::AlignVCenter, kProductTitle);
        g.drawText(QRectF(28, height() - 44, width() - 40, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("版本 ") + productInfo().gProductVersion);
    }
};

} // namespace

TF_Login::TF_Login(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Login"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    comZt = new QComboBox(this);
    comZt->setObjectName(QStringLiteral("comZt"));
    comAdmin = new QComboBox(this);
    comAdmin->setObjectName(QStringLiteral("comAdmin"));
    tpwd = new QLineEdit(this);
    tpwd->setObjectName(QStringLiteral("tpwd"));
    tpwd->setEchoMode(QLineEdit::Password);
    lMsg = new QLabel(this);
    lMsg->setObjectName(QStringLiteral("lMsg"));
    setTextTone(lMsg, TextTone::Warning);
    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    // The server of this machine: why its sets are not listed, and a row
    // for its password when no password file gives one.
    lServer = new QLabel(this);
    lServer->setObjectName(QStringLiteral("lServer"));
    lServer->setWordWrap(true);
    setTextTone(lServer, TextTone::Warning);
    lServerPwd = new QLabel(QStringLiteral("服务器密码："), this);
    tServerPwd = new QLineEdit(this);
    tServerPwd->setObjectName(QStringLiteral("tServerPwd"));
    tServerPwd->setEchoMode(QLineEdit::Password);
    // Return in this field would otherwise press the default button, which is OK; the filter turns
    // it into a connect.
    tServerPwd->installEventFilter(this);
    btnServer = new QPushButton(QStringLiteral("连接服务器"), this);
    btnServer->setObjectName(QStringLiteral("btnServer"));
    btnServer->setAutoDefault(false);
    for (QWidget *w : {static_cast<QWidget *>(comZt), static_cast<QWidget *>(comAdmin), static_cast<QWidget *>(tpwd)})
        w->setMinimumWidth(220);
    // Tab walks the dialog as it is laid out: the server password row lies
    // between the operator's password and the buttons.
    setTabOrder(tpwd, tServerPwd);
    setTabOrder(tServerPwd, btnServer);
    setTabOrder(btnServer, btnOK);
    setTabOrder(btnOK, btnCancel);

    auto *heading = new QLabel(QStringLiteral("操作员登录"), this);
    QFont hf = heading->font();
    hf.setPixelSize(20);
    hf.setBold(true);
    heading->setFont(hf);
    setTextTone(heading, TextTone::Caption);

    auto *form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(14);
    form->addRow(QStringLiteral("帐套名称："), comZt);
    form->addRow(QStringLiteral("用户名称："), comAdmin);
    form->addRow(QStringLiteral("用户密码："), tpwd);
    form->addRow(QString(), lMsg);
    auto *serverRow = new QHBoxLayout;
    serverRow->addWidget(tServerPwd, 1);
    serverRow->addWidget(btnServer);
    form->addRow(lServerPwd, serverRow);
    form->addRow(QString(), lServer);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(28, 26, 28, 22);
    right->addWidget(heading);
    right->addSpacing(16);
    right->addLayout(form);
    right->addStretch();
    right->addLayout(buttons);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new LoginBanner(this));
    outer->addLayout(right);
    // Hidden before the size is taken, so that m_baseSize covers the dialog without the server
    // rows; showServerState() adds their height when they are needed.
    for (QWidget *w : {static_cast<QWidget *>(lServer), static_cast<QWidget *>(lServerPwd),
                       static_cast<QWidget *>(tServerPwd), static_cast<QWidget *>(btnServer)})
        w->hide();
    m_baseSize = sizeHint().expandedTo(QSize(600, 330));
    setFixedSize(m_baseSize);

    connect(comZt, &QComboBox::currentIndexChanged, this, &TF_Login::comZtChanged);
    connect(comAdmin, &QComboBox::currentIndexChanged, this, &TF_Login::setPwd);
    connect(btnOK, &QPushButton::clicked, this, &TF_Login::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_Login::btnCancelClick);
    connect(btnServer, &QPushButton::clicked, this, &TF_Login::btnServerClick);
}

bool TF_Login::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tServerPwd && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnServerClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Login::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Login::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A restore by the window system must not load the list again, as that would drop the chosen
    // set and the typed password.
    if (event->spontaneous())
        return;
    // Over the middle of the screen: the main window it belongs to is still
    // hidden and has no place of its own yet.
    if (QScreen *s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    formActivate();
}

void TF_Login::formActivate()
{
    setWindowTitle(productInfo().gProductShortName + kProductTitle + QStringLiteral(" ---- 操作员登录"));
    btnOK->setEnabled(true);
    // Clearing and filling comZt emits index changes, and the first item added becomes current by
    // itself. The flag makes comZtChanged() ignore them, so that the set is opened once, by the
    // direct setAdminValue() call below.
    m_ztListLoading = true;
    {
        WaitCursorNotes notes;
        m_sets = m_logic.loadAccountSets();
    }
    comZt->clear();
    for (const ComboItem &set : m_sets)
        comZt->addItem(set.text, set.code);
    comZt->setCurrentIndex(m_sets.isEmpty() ? -1 : 0);
    setAdminValue();
    m_ztListLoading = false;
    m_loginDone = false;
    // Comes after setAdminValue(), which puts the focus on the user's password: with no set to
    // choose, the focus has to end on the server password instead.
    showServerState();
}

void TF_Login::showServerState()
{
    lServer->setText(m_logic.serverNote());
    lServer->setVisible(!m_logic.serverNote().isEmpty());
    const bool askPassword = m_logic.needsServerPassword();
    for (QWidget *w : {static_cast<QWidget *>(lServerPwd), static_cast<QWidget *>(tServerPwd),
                       static_cast<QWidget *>(btnServer)})
        w->setVisible(askPassword);
    tServerPwd->clear();
    if (askPassword && comZt->count() == 0)
        tServerPwd->setFocus();
    // The rows shown (a note wraps over several lines) need their height:
    // the dialog grows downward so that nothing is cut under its buttons.
    layout()->invalidate();
    // The width stays fixed and only the height follows the content. With a base of 600 x 330,
    // rows needing 372 give 600 x 372, while rows needing 300 keep 330, so the dialog also shrinks
    // back once the rows are hidden.
    const int width = m_baseSize.width();
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                     : layout()->totalSizeHint().height();
    setFixedSize(width, std::max(m_baseSize.height(), needed));
    layout()->activate();
}

void TF_Login::btnServerClick()
{
    if (!tServerPwd->isVisible())
        return;
    // Both the password and the chosen set are read before formActivate(), which clears the field
    // and rebuilds the list.
    m_logic.setServerPassword(tServerPwd->text());
    const QString chosen = comZt->currentData().toString();
    formActivate();
    const int again = comZt->findData(chosen);
    // Row 0 is already open after formActivate() and -1 means the set is gone from the list, so
    // only a later row needs choosing; doing so opens it through comZtChanged().
    if (again > 0)
        comZt->setCurrentIndex(again);
}

void TF_Login::comZtChanged()
{
    if (!m_ztListLoading)
        setAdminValue();
}

// Opens the chosen set and rebuilds what depends on it. With no row chosen, or when the set does
// not open, the operator list stays empty and OK is disabled.
void TF_Login::setAdminValue()
{
    comAdmin->clear();
    const int index = comZt->currentIndex();
    bool opened = false;
    {
        WaitCursorNotes notes;
        // The index is checked first, so an empty list, where it is -1, never reaches m_sets.at().
        opened = index >= 0 && index < m_sets.size() && m_logic.chooseAccountSet(m_sets.at(index));
    }
    if (opened) {
        comAdmin->addItems(m_logic.operators());
        comAdmin->setCurrentIndex(comAdmin->count() > 0 ? 0 : -1);
    }
    btnOK->setEnabled(opened && comAdmin->count() > 0);
    // Called directly because an operator list that was empty and stays empty emits no index
    // change, and the old hint would remain.
    setPwd();
    tpwd->clear();
    tpwd->setFocus();
}

void TF_Login::setPwd()
{
    lMsg->setText(m_logic.passwordHint(comAdmin->currentText()));
}

void TF_Login::btnOKClick()
{
    const int index = comZt->currentIndex();
    // F5 calls this slot without going through the button, so the disabled state has to be tested
    // here as well.
    if (!btnOK->isEnabled() || index < 0 || index >= m_sets.size() || comAdmin->currentText().isEmpty())
        return;
    // A refused login keeps the dialog open with the set and user as chosen; only the password has
    // to be typed again.
    if (!m_logic.login(m_sets.at(index), comAdmin->currentText(), tpwd->text())) {
        tpwd->clear();
        tpwd->setFocus();
        return;
    }
    // Blocks a second F5 after the login succeeded; formActivate() enables the button again at the
    // next showing.
    btnOK->setEnabled(false);
    m_loginDone = true;
    accept();
}

void TF_Login::btnCancelClick() { reject(); }

// Cancel, Esc and the window's close button all end here. In the "hb" mode the logged-in
// connection is put back before the dialog closes, since choosing sets in the list may have opened
// another one.
void TF_Login::reject()
{
    if (ctx().gSeleMode == QLatin1String("hb"))
        m_logic.restoreLoggedInConnection();
    QDialog::reject();
}

} // namespace jxc
