// The backup windows: the settings row as shown and as saved (a long folder
// kept whole), the backup with its pruning that spares foreign files, the
// refusals, the restore page (checked file, login values reloaded, a new
// login asked for when the operator is gone) and the reduced twin.
#include "testregistry.h"

#include "fixture.h"
#include "otherdesk.h"

#include "admin/backupwin.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/sets/accountset.h"
#include "core/sets/backup.h"
#include "core/sets/desks.h"
#include "core/sets/restore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace jxc;
using namespace jxc::admin;

namespace {

void makeFile(const QString &path, const QDateTime &written)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.flush();
    QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
}

QString backupRow()
{
    QSqlQuery q = db::run("select back_auto,back_sj,back_days,back_path,back_exit from jxc_backup");
    QStringList rows;
    while (q.next())
        rows << QStringList{db::fieldText(q, 0), db::fieldText(q, 1), db::fieldText(q, 2), db::fieldText(q, 3),
                            db::fieldText(q, 4)}
                    .join('|');
    return rows.join('\n');
}

// Stands in for a message box: it is modal, so the event loop runs (the
// progress animation with it) while the operator reads; records what the
// restore page's bar showed behind each message.
class ModalPrompter : public ScriptedPrompter {
public:
    explicit ModalPrompter(QProgressBar *bar) : m_bar(bar) {}
    void information(const QString &text, const QString &title, PromptIcon icon) override
    {
        QTest::qWait(700);
        shown << m_bar->value();
        ScriptedPrompter::information(text, title, icon);
    }
    QList<int> shown;

private:
    QProgressBar *m_bar;
};

} // namespace

class TestBackupWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QList<int> m_timer;
    int m_logins = 0;

    template <typename T>
    T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no %s", name);
        return c;
    }

private Q_SLOTS:
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().gAdminName = "admin";
        ctx().gZtName = "测试帐套";
        m_timer.clear();
        m_logins = 0;
        backupWindowHooks().setBackupTimer = [this](int hours) { m_timer << hours; };
        backupWindowHooks().requireLogin = [this] { ++m_logins; };
    }
    void cleanup()
    {
        backupWindowHooks() = BackupWindowHooks();
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    // The set in use is restored only while no other desk works in it: on
    // a server set the desk is named and the books stay as they were until
    // it has gone; on a file another program's connection does not stop
    // the restore, as before.
    void restoreWaitsForTheOtherDesks()
    {
        QTemporaryDir out;
        const QString file = out.filePath("测试帐套.DAT");
        copyCurrentDatabase(file);
        db::execSql("insert into jxc_log (log_time,a_name,log_note) values ('2024-01-01','admin','备份后')");
        const auto marked = [] { return db::getSqlValue("select count(*) from jxc_log where log_note='备份后'") == "1"; };
        QSqlDatabase other = jxctest::openOtherDeskConnection("backupwin_other");
        if (db::isPostgres(other))
            db::run(other, "select set_config('application_name', 'jxc/kasse-2/4242/100001', false)");
        QList<bool> settled;
        const bool done = BackupLogic().restore(file, [&](bool ok) { settled << ok; });
        if (jxctest::accountSetOnServer()) {
            QVERIFY(!done);
            QCOMPARE(settled, QList<bool>{false});
            QCOMPARE(m_prompter->texts(), QStringList{kSetInUseElsewhereText + "kasse-2（admin）"});
            QVERIFY(marked());
            other = QSqlDatabase();
            jxctest::closeOtherDeskConnection("backupwin_other");
            QVERIFY(BackupLogic().restore(file));
        } else {
            QVERIFY(done);
            other = QSqlDatabase();
            db::closeConnection("backupwin_other");
        }
        QVERIFY(!marked());
    }

    void showsTheStoredSettings()
    {
        TF_Backup w;
        w.show();
        // No row: empty folder, seven days, hours off.
        QCOMPARE(child<QLineEdit>(&w, "edtPath")->text(), QString());
        QCOMPARE(child<QComboBox>(&w, "cbDays")->currentText(), QString("7"));
        QVERIFY(!child<QSpinBox>(&w, "spnHours")->isEnabled());
        w.hide();

        db::execSql("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (1,6,15,'/b',1)");
        w.show();
        QCOMPARE(child<QLineEdit>(&w, "edtPath")->text(), QString("/b"));
        QVERIFY(child<QCheckBox>(&w, "chkAuto")->isChecked());
        QVERIFY(child<QCheckBox>(&w, "chkExit")->isChecked());
        QCOMPARE(child<QSpinBox>(&w, "spnHours")->value(), 6);
        QVERIFY(child<QSpinBox>(&w, "spnHours")->isEnabled());
        QCOMPARE(child<QComboBox>(&w, "cbDays")->currentText(), QString("15"));
        w.hide();

        // Days that the list does not offer show as 7.
        db::execSql("update jxc_backup set back_days=3, back_auto=0");
        w.show();
        QCOMPARE(child<QComboBox>(&w, "cbDays")->currentText(), QString("7"));
        QVERIFY(!child<QSpinBox>(&w, "spnHours")->isEnabled());
        child<QCheckBox>(&w, "chkAuto")->click();
        QVERIFY(child<QSpinBox>(&w, "spnHours")->isEnabled());
    }

    void backupSavesTheSettingsCopiesAndPrunes()
    {
        if (jxctest::onServer())
            QSKIP("copies the set's SQLite file: a server set has no file to copy yet");
        // A folder far longer than 128 characters is kept whole. (SQLite
        // opens paths of up to 512 bytes, so it stays below that.)
        QString folder = m_set->folder() + "/备份";
        while (folder.size() < 200)
            folder += "/a-rather-long-folder";
        QVERIFY(QDir().mkpath(folder));
        const QDateTime old = QDateTime::currentDateTime().addDays(-30);
        makeFile(folder + "/测试帐套20_01_01_08_00_00.DAT", old);
        makeFile(folder + "/其他帐套20_01_01_08_00_00.DAT", old);
        makeFile(folder + "/客户资料.DAT", old);
        makeFile(folder + "/说明.txt", old);
        makeFile(folder + "/测试帐套99_01_01_08_00_00.DAT", QDateTime::currentDateTime());

        TF_Backup w;
        w.show();
        child<QLineEdit>(&w, "edtPath")->setText("  " + folder + "  ");
        child<QCheckBox>(&w, "chkAuto")->click();
        child<QSpinBox>(&w, "spnHours")->setValue(3);
        child<QComboBox>(&w, "cbDays")->setCurrentText("5");
        child<QCheckBox>(&w, "chkExit")->click();
        QTest::keyClick(&w, Qt::Key_F5);

        QCOMPARE(m_prompter->texts(), QStringList{kBackupDoneText});
        QCOMPARE(backupRow(), "True|3|5|" + folder + "|True");
        // In effect at once: the login values and the main window's timer.
        QCOMPARE(ctx().gBackAuto, QString("1"));
        QCOMPARE(ctx().gBackExit, QString("1"));
        QCOMPARE(ctx().gBackSj, 3);
        QCOMPARE(m_timer, QList<int>{3});
        // The automatic backup finds the folder.
        QCOMPARE(db::getSqlValue("select back_path from jxc_backup"), folder);

        // Expired backups of any account set go; other files stay.
        QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        QVERIFY(!files.contains("测试帐套20_01_01_08_00_00.DAT"));
        QVERIFY(!files.contains("其他帐套20_01_01_08_00_00.DAT"));
        QVERIFY(files.contains("客户资料.DAT"));
        QVERIFY(files.contains("说明.txt"));
        QVERIFY(files.contains("测试帐套99_01_01_08_00_00.DAT"));
        files.removeAll("客户资料.DAT");
        files.removeAll("说明.txt");
        files.removeAll("测试帐套99_01_01_08_00_00.DAT");
        QCOMPARE(files.size(), 1);
        QVERIFY(isBackupFileName(files.first()));
        QVERIFY(files.first().startsWith("测试帐套"));

        // Switching automatic backup off stops the timer.
        child<QCheckBox>(&w, "chkAuto")->click();
        child<QPushButton>(&w, "btnOK")->click();
        QCOMPARE(m_timer, (QList<int>{3, 0}));
        QCOMPARE(ctx().gBackAuto, QString("0"));
    }

    void backupRefusals()
    {
        TF_Backup w;
        w.show();
        child<QPushButton>(&w, "btnOK")->click();
        QCOMPARE(m_prompter->lastText(), kBackupPathRequiredText);
        QCOMPARE(backupRow(), QString());

        // A folder that is not there: the settings are kept, nothing copied.
        child<QLineEdit>(&w, "edtPath")->setText(m_set->folder() + "/不存在");
        child<QPushButton>(&w, "btnOK")->click();
        QCOMPARE(m_prompter->lastText(), kBackupFolderMissingText);
        QCOMPARE(backupRow(), "False|1|7|" + m_set->folder() + "/不存在|False");
    }

    void restorePage()
    {
        if (jxctest::onServer())
            QSKIP("copies the set's SQLite file: a server set has no file to copy yet");
        db::execSql("insert into jxc_log (log_note) values ('备份时')");
        const QString backup = m_set->folder() + "/测试帐套24_01_01_08_00_00.DAT";
        copyDatabaseFile(m_set->dbPath(), backup);
        db::execSql("insert into jxc_log (log_note) values ('备份后')");
        db::execSql("update jxc_xtcs set cs_xsws=4");
        loadParameters();
        QCOMPARE(ctx().xsws(), 4);

        TF_Backup w;
        w.show();
        auto *pages = child<QTabWidget>(&w, "cxPage");
        pages->setCurrentIndex(1);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), kRestorePathRequiredText);

        // A file that is no backup is refused; the data stays.
        const QString foreign = m_set->folder() + "/foreign.DAT";
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
        f.close();
        child<QLineEdit>(&w, "edtRestore")->setText(foreign);
        child<QPushButton>(&w, "btnOK")->click();
        QVERIFY(m_prompter->lastText().startsWith("恢复失败："));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_log where log_note='备份后'"), QString("1"));
        // The failure leaves no progress behind: the bar is back at 0 and
        // its animation stopped, so it never runs on to 100 %.
        QCOMPARE(child<QProgressBar>(&w, "pbRestore")->value(), 0);
        QVERIFY(!child<QTimer>(&w, "Timer1")->isActive());

        child<QLineEdit>(&w, "edtRestore")->setText(backup);
        child<QPushButton>(&w, "btnOK")->click();
        QCOMPARE(m_prompter->lastText(), QString("恢复完成！"));
        QCOMPARE(db::getSqlValue("select group_concat(log_note) from jxc_log"), QString("备份时"));
        // The parameters were loaded again from the restored rows.
        QCOMPARE(ctx().xsws(), 2);
        QCOMPARE(m_logins, 0);

        // Switching pages clears the restore field.
        pages->setCurrentIndex(0);
        pages->setCurrentIndex(1);
        QCOMPARE(child<QLineEdit>(&w, "edtRestore")->text(), QString());

        // Restored data without the logged-in operator asks for a new login.
        ctx().gAdminName = "李四";
        child<QLineEdit>(&w, "edtRestore")->setText(backup);
        child<QPushButton>(&w, "btnOK")->click();
        QCOMPARE(m_prompter->lastText(), operatorMissingText("李四"));
        QCOMPARE(m_logins, 1);
    }

    void reducedTwin()
    {
        if (jxctest::onServer())
            QSKIP("copies the set's SQLite file: a server set has no file to copy yet");
        db::execSql("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (1,6,15,'/b',0)");
        loadBackupSettings();
        TF_Backup2 w;
        w.show();
        QCOMPARE(child<QLineEdit>(&w, "edtPath")->text(), QString("/b"));
        child<QLineEdit>(&w, "edtPath")->setText(m_set->folder());
        child<QCheckBox>(&w, "chkExit")->click();
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), kBackupDoneText);
        QCOMPARE(backupRow(), "False||0|" + m_set->folder() + "|True");
        QCOMPARE(QDir(m_set->folder()).entryList({"测试帐套*.DAT"}, QDir::Files).size(), 1);
        // The login values and the timer wait for the next load.
        QCOMPARE(ctx().gBackAuto, QString("1"));
        QVERIFY(m_timer.isEmpty());

        // A failed copy is reported, not announced as done.
        child<QLineEdit>(&w, "edtPath")->setText(m_set->folder() + "/不存在");
        child<QPushButton>(&w, "btnOK")->click();
        QVERIFY(m_prompter->lastText().startsWith("数据库备份失败"));
    }

    void screenshot()
    {
        db::execSql("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (1,2,7,?,1)",
                    {QString("/home/shop/备份")});
        TF_Backup w;
        w.show();
        QDir().mkpath("/tmp/shots");
        QVERIFY(w.grab().save("/tmp/shots/adm_backup.png"));
    }

    // A refused restore never shows its bar run on to 100 % behind the
    // message that says it was refused; a restore that went through shows
    // it full.
    void refusedRestoreShowsNoFullBar()
    {
        if (jxctest::onServer())
            QSKIP("copies the set's SQLite file: a server set has no file to copy yet");
        TF_Backup w;
        w.show();
        child<QTabWidget>(&w, "cxPage")->setCurrentIndex(1);
        auto *bar = child<QProgressBar>(&w, "pbRestore");
        const QString foreign = m_set->folder() + "/foreign.DAT";
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
        f.close();
        const QString backup = m_set->folder() + "/测试帐套24_01_01_08_00_00.DAT";
        copyDatabaseFile(m_set->dbPath(), backup);

        ModalPrompter modal(bar);
        child<QLineEdit>(&w, "edtRestore")->setText(foreign);
        child<QPushButton>(&w, "btnOK")->click();
        QVERIFY(modal.lastText().startsWith("恢复失败："));
        QCOMPARE(modal.shown, QList<int>{0});
        QCOMPARE(bar->value(), 0);

        modal.shown.clear();
        child<QLineEdit>(&w, "edtRestore")->setText(backup);
        child<QPushButton>(&w, "btnOK")->click();
        QCOMPARE(modal.lastText(), kRestoreDoneText);
        QCOMPARE(modal.shown, QList<int>{100});
    }
};

JXC_TEST_CLASS(TestBackupWindow)
#include "tst_backupwin.moc"
