/*
 * Lists the account sets of this machine and of an optional database server in one grid and runs
 * the dialogs that work on them. The grid holds display copies: an action takes the server flag
 * and id of the current row, has m_logic look the set up again and hands the result to a dialog or
 * straight to the logic. The dialogs are created on first use, kept, and work through a pointer to
 * the window's m_logic. They call accept when the logic reports success and otherwise stay open
 * with the input intact. Showing the window opens the lists and hiding it closes them, so the
 * actions belong between the two.
 */
#include "admin/ztgl.h"

#include "admin/adminwidgets.h"
#include "admin/backupwin.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/sets/copytoserver.h"
#include "core/sets/serversets.h"
#include "ui/datagrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace jxc::admin {

namespace {

// A maxLength of 0 leaves Qt's own limit in place.
QLineEdit *makeEdit(QWidget *parent, const char *name, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// The progress animation of the backup and restore dialogs.
QTimer *progressTimer(QObject *parent, QProgressBar *bar)
{
    // Moves the bar by 20 every 100 ms, so a run from 0 to 100 takes five ticks, about half a
    // second, and then stops itself. The movement is not tied to the work done. The timer is
    // returned stopped; the caller has to see that it is started.
    auto *timer = new QTimer(parent);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, bar, [timer, bar] {
        bar->setValue(qMin(100, bar->value() + 20));
        if (bar->value() >= 100)
            timer->stop();
    });
    return timer;
}

QProgressBar *makeBar(QWidget *parent, const char *name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 100);
    // Takes the bar out of its initial state, in which value() is -1 and the timer would count 19,
    // 39 and so on.
    bar->setValue(0);
    return bar;
}

// F5 confirms; everything else as a dialog does.
bool isF5(QKeyEvent *event) { return event->key() == Qt::Key_F5; }

} // namespace

// --- TF_Ztgl ----------------------------------------------------------------------

TF_Ztgl::TF_Ztgl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Ztgl"));
    setWindowTitle(QStringLiteral("帐套管理"));

    cxGrid = new DataGrid(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    // The column names must match the field names that openList passes to setRows. Its fields id
    // and zt_server have no column here: they are hidden keys for finding the set behind a row.
    cxGrid->addColumn(QStringLiteral("zt_sn"), QStringLiteral("编号"), 90)->setFooterText(QStringLiteral("合计:"));
    cxGrid->addColumn(QStringLiteral("zt_name"), QStringLiteral("帐套名称"), 180)->setFooterCount();
    cxGrid->addColumn(QStringLiteral("zt_default"), QStringLiteral("默认帐套"), 80);
    cxGrid->addColumn(QStringLiteral("zt_forbid"), QStringLiteral("是否禁用"), 80);
    cxGrid->addColumn(QStringLiteral("zt_note"), QStringLiteral("备注"), 200);
    cxGrid->addColumn(QStringLiteral("zt_place"), QStringLiteral("位置"), 110);
    cxGrid->setColumnAutoWidth(true);

    btn_Add = adminButton(this, "btn_Add", QStringLiteral("增加"));
    btn_Modi = adminButton(this, "btn_Modi", QStringLiteral("修改"));
    btn_Backup = adminButton(this, "btn_Backup", QStringLiteral("备份恢复"));
    btn_Dele = adminButton(this, "btn_Dele", QStringLiteral("删除"));
    btn_Exit = adminButton(this, "btn_Exit", QStringLiteral("退出"));
    btn_Server = adminButton(this, "btn_Server", QStringLiteral("数据库服务器"));
    btn_Desks = adminButton(this, "btn_Desks", QStringLiteral("在用电脑(&W)"));
    lblServer = new QLabel(this);
    lblServer->setObjectName(QStringLiteral("lblServer"));
    lblServer->setWordWrap(true);
    pmBackup = new QMenu(this);
    pmBackup->setObjectName(QStringLiteral("pmBackup"));
    actBackup = pmBackup->addAction(QStringLiteral("备份帐套数据到文件(&Y)"));
    actBackup->setObjectName(QStringLiteral("actBackup"));
    actRestore = pmBackup->addAction(QStringLiteral("从帐套备份文件恢复数据(&Z)"));
    actRestore->setObjectName(QStringLiteral("actRestore"));
    actCopyToServer = pmBackup->addAction(QStringLiteral("复制本机帐套到数据库服务器(&S)"));
    actCopyToServer->setObjectName(QStringLiteral("actCopyToServer"));
    // With a menu set, a press on the button opens the menu, so btn_Backup needs no click handler
    // of its own.
    btn_Backup->setMenu(pmBackup);

    auto *v = new QVBoxLayout(this);
    v->addWidget(cxGrid, 1);
    v->addWidget(lblServer);
    v->addLayout(dialogButtonRow({btn_Server, btn_Desks, btn_Add, btn_Modi, btn_Backup, btn_Dele, btn_Exit}));
    resize(760, 440);

    connect(btn_Add, &QPushButton::clicked, this, &TF_Ztgl::btn_AddClick);
    connect(btn_Modi, &QPushButton::clicked, this, &TF_Ztgl::btn_ModiClick);
    connect(btn_Dele, &QPushButton::clicked, this, &TF_Ztgl::btn_DeleClick);
    connect(btn_Exit, &QPushButton::clicked, this, &TF_Ztgl::btn_ExitClick);
    connect(btn_Server, &QPushButton::clicked, this, &TF_Ztgl::btn_ServerClick);
    connect(btn_Desks, &QPushButton::clicked, this, &TF_Ztgl::btn_DesksClick);
    connect(actBackup, &QAction::triggered, this, &TF_Ztgl::actBackupClick);
    connect(actRestore, &QAction::triggered, this, &TF_Ztgl::actRestoreClick);
    connect(actCopyToServer, &QAction::triggered, this, &TF_Ztgl::actCopyToServerClick);
    // Only a local set goes to the server, and only with a server set.
    connect(pmBackup, &QMenu::aboutToShow, this, [this] {
        // Worked out at each opening of the menu, because the answer depends on the current row
        // and the connection at that moment. Without a current set the entry is disabled.
        const std::optional<AccountSet> set = currentSet();
        actCopyToServer->setEnabled(set && !set->onServer && m_logic.serverConnected());
    });
    // The row number is ignored, since btn_ModiClick works on the grid's current row.
    connect(cxGrid, &DataGrid::rowDoubleClicked, this, [this](int) { btn_ModiClick(); });
}

// Empties the grid while the window's members still exist; Qt deletes the child widgets later, in
// the base class destructor.
TF_Ztgl::~TF_Ztgl() { cxGrid->clearData(); }

// When m_show is set it stands in for the modal exec, so the dialogs can be driven without
// blocking. The handlers below ignore the returned code and look at the state left behind, such as
// addedId().
int TF_Ztgl::showDialog(QDialog *dialog) { return m_show ? m_show(dialog) : dialog->exec(); }

// A spontaneous event comes from the window system, for example when a minimized window is
// restored. The lists are still open then, so nothing is loaded again. Otherwise the local list is
// opened first, then the server's, and the grid is filled from both.
void TF_Ztgl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_logic.open();
    m_logic.openServer();
    openList();
}

// Distinguishes three cases: a server whose list is open shows its address and any note, a server
// without an open list shows just the note, and no server shows a fixed text.
void TF_Ztgl::showServerState()
{
    QString text;
    if (m_logic.hasServer() && m_logic.serverList()) {
        const db::ServerAddress &a = m_logic.serverList()->address();
        // Database and user go into one arg() call, which fills both places in a single pass. With
        // separate calls a database name containing "%4" would be taken for the user's place.
        text = QStringLiteral("数据库服务器：%1，端口 %2，帐套列表 %3，用户 %4").arg(a.host).arg(a.port).arg(a.database, a.user);
        if (!m_logic.serverNote().isEmpty())
            text += QStringLiteral("\n") + m_logic.serverNote();
    } else if (m_logic.hasServer()) {
        text = m_logic.serverNote();
    } else {
        text = QStringLiteral("本机没有设置数据库服务器，帐套都在本机。");
    }
    lblServer->setText(text);
}

// The counterpart of showEvent. Minimizing is spontaneous and keeps the lists open; a real hide
// empties the grid before the logic closes the lists its rows came from.
void TF_Ztgl::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    cxGrid->clearData();
    m_logic.close();
}

// Refills the grid from the sets m_logic holds and tries to keep the same set current. The
// handlers call it after a change, before they select a new set.
void TF_Ztgl::openList()
{
    // Must be read before setRows replaces the rows it depends on.
    const std::optional<AccountSet> before = currentSet();
    // The order must match the values appended for each set below; a new field needs an entry in
    // both places.
    const QStringList fields{QStringLiteral("id"),        QStringLiteral("zt_sn"),    QStringLiteral("zt_name"),
                             QStringLiteral("zt_default"), QStringLiteral("zt_forbid"), QStringLiteral("zt_note"),
                             QStringLiteral("zt_place"),  QStringLiteral("zt_server")};
    QList<QVariantList> rows;
    for (const AccountSet &set : m_logic.allSets()) {
        // A server set that isn't ready is still listed, with its unfinished state shown as its
        // place.
        const QString place = !set.onServer ? QStringLiteral("本机")
            : set.ready                     ? QStringLiteral("服务器")
                                            : QStringLiteral("服务器（未建成）");
        rows.append({set.id, set.sn, set.name, set.isDefault, set.forbidden, set.note, place, set.onServer});
    }
    cxGrid->setRows(fields, rows);
    showServerState();
    if (before)
        selectSet(before->onServer, before->id);
    // On the first opening, or when the earlier set is gone, no row may be current. The first one
    // is taken then, so that the buttons have a set to act on.
    if (cxGrid->rowCount() > 0 && cxGrid->currentRow() < 0)
        cxGrid->setCurrentRow(0);
}

// Compares flag and id together because the two lists number their sets separately: local set 3
// and server set 3 can both be present. An id of 0, or a set that isn't listed, leaves the current
// row as it is.
void TF_Ztgl::selectSet(bool onServer, qint64 id)
{
    for (int row = 0; id && row < cxGrid->rowCount(); ++row)
        if (cxGrid->value(row, QStringLiteral("id")).toLongLong() == id
            && cxGrid->value(row, QStringLiteral("zt_server")).toBool() == onServer) {
            cxGrid->setCurrentRow(row);
            return;
        }
}

// Looks the set up by its key instead of rebuilding it from the grid's texts. Empty without a
// current row, without the connection to the account set database, or when find has no such set,
// so callers must test it.
std::optional<AccountSet> TF_Ztgl::currentSet() const
{
    const int row = cxGrid->currentRow();
    if (row < 0 || !db::isZtConnected())
        return std::nullopt;
    return m_logic.find(cxGrid->value(row, QStringLiteral("zt_server")).toBool(),
                        cxGrid->value(row, QStringLiteral("id")).toLongLong());
}

// Created on first use and owned by this window as its parent. Later calls return the same dialog,
// which is how btn_AddClick can read the result after it closes. The price is that old input
// survives and has to be reset for each use. The four getters below work the same way.
TF_Ztgl_Add *TF_Ztgl::addDialog()
{
    if (!m_add)
        m_add = new TF_Ztgl_Add(&m_logic, this);
    return m_add;
}

TF_Ztgl_Modi *TF_Ztgl::modiDialog()
{
    if (!m_modi)
        m_modi = new TF_Ztgl_Modi(&m_logic, this);
    return m_modi;
}

TF_Ztgl_BackUp *TF_Ztgl::backupDialog()
{
    if (!m_backup)
        m_backup = new TF_Ztgl_BackUp(&m_logic, this);
    return m_backup;
}

TF_Ztgl_Restore *TF_Ztgl::restoreDialog()
{
    if (!m_restore)
        m_restore = new TF_Ztgl_Restore(&m_logic, this);
    return m_restore;
}

TF_Ztgl_Server *TF_Ztgl::serverDialog()
{
    if (!m_server)
        m_server = new TF_Ztgl_Server(&m_logic, this);
    return m_server;
}

void TF_Ztgl::btn_ServerClick()
{
    // Fills the controls from the stored address before each showing, which also discards edits
    // left from a cancelled one. The list is reopened afterwards whatever the outcome.
    serverDialog()->load();
    showDialog(serverDialog());
    openList();
}

void TF_Ztgl::btn_DesksClick()
{
    const std::optional<AccountSet> set = currentSet();
    if (set)
        m_logic.showDesksOfSet(*set);
}

void TF_Ztgl::btn_AddClick()
{
    // The dialog is reused, so a tick from an earlier use could remain in the disabled box. It is
    // cleared when there is no server connection.
    addDialog()->serverBox()->setEnabled(m_logic.serverConnected());
    if (!m_logic.serverConnected())
        addDialog()->serverBox()->setChecked(false);
    showDialog(addDialog());
    openList();
    // Comes after openList, because the new set has no row before that. After a cancel addedId()
    // is 0 and the row chosen by openList stays current.
    if (addDialog()->addedId())
        selectSet(addDialog()->addedOnServer(), addDialog()->addedId());
}

void TF_Ztgl::btn_ModiClick()
{
    const std::optional<AccountSet> set = currentSet();
    if (!set)
        return;
    // Hands over the set before the dialog is shown; its save writes to whichever set it was given
    // last.
    modiDialog()->setSet(*set);
    showDialog(modiDialog());
    openList();
}

void TF_Ztgl::btn_DeleClick()
{
    const std::optional<AccountSet> set = currentSet();
    if (!set)
        return;
    // The list is reopened only if the set was really removed, so a refusal leaves the grid
    // untouched.
    if (m_logic.removeSet(*set))
        openList();
}

void TF_Ztgl::btn_ExitClick() { reject(); }

void TF_Ztgl::actBackupClick()
{
    const std::optional<AccountSet> set = currentSet();
    // The logic is asked before the dialog opens, so the user doesn't choose a path for a set that
    // can't be backed up. The grid is not refilled afterwards.
    if (!set || !m_logic.canBackup(*set))
        return;
    backupDialog()->setSet(*set);
    showDialog(backupDialog());
}

void TF_Ztgl::actCopyToServerClick()
{
    const std::optional<AccountSet> set = currentSet();
    // Repeats the menu's check for a local set, as the action's enabled state is updated only when
    // the menu opens.
    if (!set || set->onServer)
        return;
    if (!prompt().question(kCopyToServerQuestion))
        return;
    // The list is refilled before the id is tested, so it is up to date after a failed copy too.
    // An id of 0 means no copy was made; otherwise the selection moves from the local set to its
    // copy on the server.
    const qint64 id = m_logic.copyToServer(*set);
    openList();
    if (id)
        selectSet(true, id);
}

void TF_Ztgl::actRestoreClick()
{
    const std::optional<AccountSet> set = currentSet();
    // The same order as for a backup: permission first, then the set, then the dialog.
    if (!set || !m_logic.canRestore(*set))
        return;
    restoreDialog()->setSet(*set);
    showDialog(restoreDialog());
}

// --- TF_Ztgl_Add ---------------------------------------------------------------------

TF_Ztgl_Add::TF_Ztgl_Add(AccountSetLogic *logic, QWidget *parent) : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("TF_Ztgl_Add"));
    setWindowTitle(QStringLiteral("建立新帐套"));
    edtName = makeEdit(this, "edtName", kZtTextLength);
    edtNote = makeEdit(this, "edtNote", kZtTextLength);
    chkServer = new QCheckBox(QStringLiteral("建在数据库服务器上"), this);
    chkServer->setObjectName(QStringLiteral("chkServer"));
    btnOK = adminButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = adminButton(this, "btnCancel", QStringLiteral("取消(Esc)"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("帐套名称："), edtName);
    form->addRow(QStringLiteral("帐套备注："), edtNote);
    form->addRow(QString(), chkServer);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addStretch();
    v->addLayout(dialogButtonRow({btnOK, btnCancel}));
    resize(380, 170);
    // Connected to saveValue rather than accept, so the dialog closes only after the logic has
    // created the set.
    connect(btnOK, &QPushButton::clicked, this, &TF_Ztgl_Add::saveValue);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Clears the previous input and result each time the program shows the dialog, but not when it is
// merely restored from the task bar. Setting m_added to 0 here is what makes a cancel report no
// new set. The server box is left alone, since btn_AddClick has prepared it just before.
void TF_Ztgl_Add::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    edtName->clear();
    edtNote->clear();
    m_added = 0;
    m_addedOnServer = false;
    edtName->setFocus();
}

void TF_Ztgl_Add::saveValue()
{
    // A disabled box counts as unticked, so without a server connection the set is created on this
    // machine.
    const bool onServer = chkServer->isEnabled() && chkServer->isChecked();
    const qint64 id = onServer ? m_logic->addOnServer(edtName->text(), edtNote->text())
                               : m_logic->add(edtName->text(), edtNote->text());
    // An id of 0 means nothing was created. The dialog stays open with both texts, so the user can
    // correct them.
    if (id == 0)
        return;
    // Both results are stored before accept, because the opening window reads them as soon as the
    // dialog has ended.
    m_added = id;
    m_addedOnServer = onServer;
    accept();
}

// F5 is handled here and not passed on. Other keys go to QDialog, which keeps Esc as cancel.
void TF_Ztgl_Add::keyPressEvent(QKeyEvent *event)
{
    if (isF5(event)) {
        saveValue();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- TF_Ztgl_Modi ---------------------------------------------------------------------

TF_Ztgl_Modi::TF_Ztgl_Modi(AccountSetLogic *logic, QWidget *parent) : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("TF_Ztgl_Modi"));
    setWindowTitle(QStringLiteral("修改帐套"));
    edtName = makeEdit(this, "edtName", kZtTextLength);
    edtNote = makeEdit(this, "edtNote", kZtTextLength);
    chkDefault = new QCheckBox(QStringLiteral("默认帐套"), this);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    btnOK = adminButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = adminButton(this, "btnCancel", QStringLiteral("取消(Esc)"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("帐套名称："), edtName);
    form->addRow(QStringLiteral("帐套备注："), edtNote);
    form->addRow(QString(), chkDefault);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addStretch();
    v->addLayout(dialogButtonRow({btnOK, btnCancel}));
    resize(380, 170);
    connect(btnOK, &QPushButton::clicked, this, &TF_Ztgl_Modi::saveValue);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Must be called before each showing: it fills the controls and also fixes the set that saveValue
// will change.
void TF_Ztgl_Modi::setSet(const AccountSet &set)
{
    m_set = set;
    edtName->setText(set.name);
    edtNote->setText(set.note);
    chkDefault->setChecked(set.isDefault);
    // The default set leads the login's list of this machine: a local one.
    chkDefault->setEnabled(!set.onServer);
}

void TF_Ztgl_Modi::saveValue()
{
    // m_set still holds the values from before the edit, so the logic gets old and new side by
    // side. For a server set the disabled box passes on the state it was loaded with. If the
    // change is refused, the dialog stays open.
    if (m_logic->modifySet(m_set, edtName->text(), edtNote->text(), chkDefault->isChecked()))
        accept();
}

void TF_Ztgl_Modi::keyPressEvent(QKeyEvent *event)
{
    if (isF5(event)) {
        saveValue();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- SetFileDialog ---------------------------------------------------------------------

SetFileDialog::SetFileDialog(AccountSetLogic *logic, const Words &words, QWidget *parent)
    : QDialog(parent), m_logic(logic)
{
    // Backup and restore share this layout. They differ in the names and captions given in words
    // and in their own pickPath and transfer. Those two are reached from the button handlers and
    // not from this constructor, where a subclass's version could not be called yet.
    setObjectName(QString::fromLatin1(words.formName));
    setWindowTitle(words.caption);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    m_path = makeEdit(this, words.editName);
    // The path can't be typed, so it comes from the picker.
    m_path->setReadOnly(true);
    m_picker = adminButton(this, words.pickerName, QStringLiteral("浏览..."), 0);
    m_bar = makeBar(this, words.barName);
    // Needs the bar to exist already, as the timer's handler is bound to it.
    Timer1 = progressTimer(this, m_bar);
    btnOK = adminButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = adminButton(this, "btnCancel", QStringLiteral("取消(Esc)"));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_picker);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("帐套名称："), lblName);
    form->addRow(QStringLiteral("帐套备注："), lblNote);
    form->addRow(words.pathCaption, pathRow);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(m_bar);
    v->addLayout(dialogButtonRow({btnOK, btnCancel}));
    resize(460, 190);
    connect(btnOK, &QPushButton::clicked, this, &SetFileDialog::btnOKClick);
    connect(m_picker, &QPushButton::clicked, this, &SetFileDialog::btnPickClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Resets the bar and stops the animation, so a reused dialog doesn't open with the end of the last
// run. The path is kept on purpose of reuse: it is where the next picker starts.
void SetFileDialog::setSet(const AccountSet &set)
{
    m_set = set;
    lblName->setText(set.name);
    lblNote->setText(set.note);
    m_bar->setValue(0);
    Timer1->stop();
}

void SetFileDialog::btnPickClick()
{
    const QString path = pickPath(m_path->text());
    // A cancelled picker returns an empty text, and the earlier choice stays.
    if (!path.isEmpty())
        m_path->setText(path);
}

// Without a path the transfer is called directly, so the logic can respond to the empty path
// without a progress run. With one, the same call runs under the progress bar. Either way the
// dialog closes only on true, and a failed transfer leaves it open for another try.
void SetFileDialog::btnOKClick()
{
    const auto work = [this] { return transfer(m_path->text()); };
    if (m_path->text().trimmed().isEmpty() ? work() : runWithProgress(m_bar, Timer1, work))
        accept();
}

void SetFileDialog::keyPressEvent(QKeyEvent *event)
{
    if (isF5(event)) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- TF_Ztgl_BackUp ----------------------------------------------------------------------

TF_Ztgl_BackUp::TF_Ztgl_BackUp(AccountSetLogic *logic, QWidget *parent)
    : SetFileDialog(logic,
                    {"TF_Ztgl_BackUp", QStringLiteral("帐套数据备份到文件"), "edtPath", "btnPath", "pbBackup",
                     QStringLiteral("备份路径：")},
                    parent)
{
}

QString TF_Ztgl_BackUp::pickPath(const QString &current)
{
    // A backup asks for a directory, not a file name; naming the file is left to the logic.
    return QFileDialog::getExistingDirectory(this, QStringLiteral("选择备份目录"), current);
}

// Here path is the directory chosen above, whereas the restore dialog passes a file through the
// same interface.
bool TF_Ztgl_BackUp::transfer(const QString &path) { return m_logic->backup(m_set, path); }

// --- TF_Ztgl_Restore ---------------------------------------------------------------------

TF_Ztgl_Restore::TF_Ztgl_Restore(AccountSetLogic *logic, QWidget *parent)
    : SetFileDialog(logic,
                    {"TF_Ztgl_Restore", QStringLiteral("从备份文件恢复帐套数据"), "edtFile", "btnFile", "pbRestore",
                     QStringLiteral("备份文件：")},
                    parent)
{
}

QString TF_Ztgl_Restore::pickPath(const QString &current)
{
    // Only an existing file can be picked. The current path is passed as the starting point.
    return QFileDialog::getOpenFileName(this, QStringLiteral("选择帐套备份文件"), current);
}

// Writes into the set given last to setSet, so that call has to come before the dialog is shown.
bool TF_Ztgl_Restore::transfer(const QString &path) { return m_logic->restore(m_set, path); }

// --- TF_Ztgl_Server ---------------------------------------------------------------------

TF_Ztgl_Server::TF_Ztgl_Server(AccountSetLogic *logic, QWidget *parent) : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("TF_Ztgl_Server"));
    setWindowTitle(QStringLiteral("数据库服务器"));
    edtHost = makeEdit(this, "edtHost", 255);
    spnPort = new QSpinBox(this);
    spnPort->setObjectName(QStringLiteral("spnPort"));
    spnPort->setRange(1, 65535);
    // 5432 is PostgreSQL's standard port; load falls back to it too when no server is set.
    spnPort->setValue(5432);
    // 63 is PostgreSQL's usual limit for the names of databases and users. It counts bytes there
    // but characters in this field.
    edtDatabase = makeEdit(this, "edtDatabase", 63);
    edtUser = makeEdit(this, "edtUser", 63);
    cbSslMode = new QComboBox(this);
    cbSslMode->setObjectName(QStringLiteral("cbSslMode"));
    // Over the network always encrypted and checked; a socket of this
    // machine needs neither (lblTlsUsed shows what is used).
    cbSslMode->addItem(QStringLiteral("加密并核对服务器证书和地址"), QStringLiteral("verify-full"));
    // The item's data is the sslmode word PostgreSQL's client library understands; the visible
    // text is for the user alone. Keep verify-full as the first item, because load falls back to
    // index 0.
    cbSslMode->addItem(QStringLiteral("加密并核对服务器证书（不核对地址）"), QStringLiteral("verify-ca"));
    edtCert = makeEdit(this, "edtCert", 255);
    btnCert = adminButton(this, "btnCert", QStringLiteral("浏览..."));
    btnCert->setMinimumWidth(0);
    lblTlsUsed = new QLabel(this);
    lblTlsUsed->setObjectName(QStringLiteral("lblTlsUsed"));
    lblTlsUsed->setWordWrap(true);
    // Lets the user select and copy the text.
    lblTlsUsed->setTextInteractionFlags(Qt::TextSelectableByMouse);
    edtPassword = makeEdit(this, "edtPassword", 128);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setPlaceholderText(QStringLiteral("不保存，只在本次运行中使用"));
    btnNone = adminButton(this, "btnNone", QStringLiteral("不使用服务器"));
    btnOK = adminButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = adminButton(this, "btnCancel", QStringLiteral("取消(Esc)"));
    auto *certRow = new QHBoxLayout;
    certRow->addWidget(edtCert, 1);
    certRow->addWidget(btnCert);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器地址："), edtHost);
    form->addRow(QStringLiteral("端口："), spnPort);
    form->addRow(QStringLiteral("帐套列表数据库："), edtDatabase);
    form->addRow(QStringLiteral("登录用户名："), edtUser);
    form->addRow(QStringLiteral("加密方式："), cbSslMode);
    form->addRow(QStringLiteral("服务器证书文件："), certRow);
    form->addRow(QStringLiteral("实际连接方式："), lblTlsUsed);
    form->addRow(QStringLiteral("登录密码："), edtPassword);
    auto *note = new QLabel(QStringLiteral("密码不会保存到本机：可以写在本机用户的 PostgreSQL 密码文件（~/.pgpass，"
                                           "权限 0600）中，或在登录时输入。网络上的服务器只通过加密连接登录：指定证书文件后，只连接持有该证书的服务器；"
                                           "没有证书文件时，第一次连接会显示服务器证书的指纹供核对，确认后本机只连接持有该证书的服务器。"),
                            this);
    note->setWordWrap(true);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(note);
    v->addStretch();
    v->addLayout(dialogButtonRow({btnNone, btnOK, btnCancel}));
    resize(480, 340);
    // As in the other dialogs, OK leads to saveValue, which accepts only once the logic has taken
    // the address.
    connect(btnOK, &QPushButton::clicked, this, &TF_Ztgl_Server::saveValue);
    connect(btnNone, &QPushButton::clicked, this, &TF_Ztgl_Server::btnNoneClick);
    connect(btnCert, &QPushButton::clicked, this, &TF_Ztgl_Server::btnCertClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads this machine's server address through the local account set connection. If none is stored,
// the fields are emptied and the port is set to 5432, so nothing remains from an earlier showing.
void TF_Ztgl_Server::load()
{
    const std::optional<db::ServerAddress> a = serverOfThisMachine(db::ztConn());
    edtHost->setText(a ? a->host : QString());
    spnPort->setValue(a ? a->port : 5432);
    edtDatabase->setText(a ? a->database : QString());
    edtUser->setText(a ? a->user : QString());
    // Any mode but verify-ca (an older desk's weaker one too) is verify-full.
    const int mode = cbSslMode->findData(a ? a->sslMode.trimmed() : QString());
    // findData returns -1 for an unlisted mode, which becomes index 0: "require" or an empty text
    // selects verify-full, while "verify-ca" gives 1.
    cbSslMode->setCurrentIndex(qMax(0, mode));
    lblTlsUsed->setText(m_logic->serverSecurityText());
    edtCert->setText(a ? a->sslRootCert : QString());
    edtPassword->setText(a ? a->password : QString());
    edtHost->setFocus();
}

// Builds a complete address from the controls, with nothing carried over from the stored one. A
// new field of ServerAddress therefore has to be set here and in load.
void TF_Ztgl_Server::saveValue()
{
    db::ServerAddress a;
    a.host = edtHost->text().trimmed();
    a.port = spnPort->value();
    a.database = edtDatabase->text().trimmed();
    a.user = edtUser->text().trimmed();
    // Takes the item's data, not its Chinese text.
    a.sslMode = cbSslMode->currentData().toString();
    a.sslRootCert = edtCert->text().trimmed();
    // Not trimmed like the other texts, since spaces can be part of a password.
    a.password = edtPassword->text();
    // If the logic refuses the address, the dialog stays open with the entries, including the
    // password.
    if (m_logic->setServer(a))
        accept();
}

void TF_Ztgl_Server::btnNoneClick()
{
    // An empty optional means working without a server. It takes the same route as a new address,
    // so a refusal keeps the dialog open here as well.
    if (m_logic->setServer(std::nullopt))
        accept();
}

void TF_Ztgl_Server::btnCertClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择服务器证书文件"), edtCert->text(),
                                                      QStringLiteral("证书文件 (*.pem *.crt);;所有文件 (*)"));
    // Cancelling the picker keeps the current file. To go without a certificate file the user
    // empties the field, which unlike the backup path can be edited.
    if (!file.isEmpty())
        edtCert->setText(file);
}

void TF_Ztgl_Server::keyPressEvent(QKeyEvent *event)
{
    // F5 saves the address exactly as the OK button does; it never triggers btnNone.
    if (isF5(event)) {
        saveValue();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace jxc::admin
