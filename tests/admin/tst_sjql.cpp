// The data clean-up window: its pages and preselected choices, F6 from the
// first page, the wizard path, and a failed backup that keeps the window
// open with the data untouched.
#include "testregistry.h"

#include "fixture.h"

#include "admin/sjql.h"
#include "admin/wizard.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/sets/cleanup.h"

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace jxc;
using namespace jxc::admin;

class TestSjqlWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

    // The count comes back as text: "1" is the row seeded in init(), still untouched, and "0"
    // means the clean-up ran.
    QString ledgerRows() { return db::getSqlValue("select count(*) from jxc_ysyfk"); }

private Q_SLOTS:
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().gAdminName = "admin";
        ctx().gZtName = "测试帐套";
        db::execSql("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_yfje,k_ljje) values ('kh','100001','2024-01-01',5,5)");
        // A second operator beside admin lets the tests tell the two choices apart: keeping the
        // basic data leaves 2 operators, deleting everything leaves admin alone.
        db::execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100002','张三','100001','')");
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    void pagesAndChoices()
    {
        TF_Sjql w;
        w.show();
        QCOMPARE(w.currentPage(), 0);
        QVERIFY(w.findChild<QRadioButton *>("rbGuide")->isChecked());
        QVERIFY(w.findChild<QRadioButton *>("rbKeep")->isChecked());
        QDir().mkpath("/tmp/shots");
        QVERIFY(w.grab().save("/tmp/shots/adm_sjql.png"));
        // The wizard is preselected, so the manual choice has to be made before F5 can lead to the
        // second page.
        w.findChild<QRadioButton *>("rbManual")->click();
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.currentPage(), 1);
        QVERIFY(w.grab().save("/tmp/shots/adm_sjql2.png"));
        // Each showing starts again on the first page.
        w.hide();
        w.show();
        QCOMPARE(w.currentPage(), 0);
    }

    void f6CleansUpWithThePreselectedChoice()
    {
        TF_Sjql w;
        w.show();
        // Answers are used up in the order of the questions, so No must be queued before Yes. The
        // closing message is a third prompt and needs no queued answer here.
        m_prompter->answer(PromptAnswer::No);   // no backup
        m_prompter->answer(PromptAnswer::Yes);  // delete the business data
        QTest::keyClick(&w, Qt::Key_F6);
        // Comparing the whole list fixes the order as well: backup question, confirmation, then
        // the done message, with nothing in between.
        QCOMPARE(m_prompter->texts(), (QStringList{kCleanupBackupQuestion, kCleanupConfirmQuestion, kCleanupDoneText}));
        QCOMPARE(ledgerRows(), QString("0"));
        // 保留基本信息 keeps the operators.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_admin"), QString("2"));
        // On success the window closes itself as accepted; after a failed backup it stays visible
        // instead.
        QVERIFY(w.isHidden());
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void deleteAllLeavesOnlyAdmin()
    {
        TF_Sjql w;
        w.show();
        // click() works on an enabled button even while it is not showing, so the test goes
        // straight to the choice and btnOK2 without turning the page.
        w.findChild<QRadioButton *>("rbAll")->click();
        m_prompter->answer(PromptAnswer::No);
        m_prompter->answer(PromptAnswer::Yes);
        w.findChild<QPushButton *>("btnOK2")->click();
        // group_concat would list each remaining operator separated by commas, so the bare "admin"
        // proves that 张三 is gone and admin is still there.
        QCOMPARE(db::getSqlValue("select group_concat(a_name) from jxc_admin"), QString("admin"));
        // QString() compares equal to an empty string, so a null and an emptied value both pass.
        QCOMPARE(db::getSqlValue("select cs_employdate from jxc_xtcs"), QString());
    }

    void aFailedBackupKeepsTheWindowOpen()
    {
        // A backup that cannot be written: the account set's name leads it
        // into a folder that does not exist.
        ctx().gZtName = QString("sub/none/测试帐套");
        TF_Sjql w;
        w.show();
        m_prompter->answer(PromptAnswer::Yes);  // back up first
        w.findChild<QPushButton *>("btnOK2")->click();
        QVERIFY(m_prompter->lastText().startsWith("数据库备份失败"));
        // Two texts are the backup question and the failure message. The confirmation to delete
        // would have been a third, so the failure stops the run before it.
        QCOMPARE(m_prompter->texts().size(), 2);
        QCOMPARE(ledgerRows(), QString("1"));
        QVERIFY(w.isVisible());
    }

    void theWizardPath()
    {
        TF_Sjql w;
        bool sawWizard = false;
        // The callback receives the wizard and returns without running it, so the test does not
        // block. A QVERIFY in it leaves only the lambda, while sawWizard staying false would show
        // that it was never called with a wizard.
        w.setGuideShow([&](QDialog *guide) {
            sawWizard = qobject_cast<TF_Guide *>(guide) != nullptr;
            QVERIFY(w.isHidden());
        });
        w.show();
        w.findChild<QPushButton *>("btnOK1")->click();
        QVERIFY(sawWizard);
        // The window does not come back once the callback has returned, and neither the ledger nor
        // the prompter has been touched on this path.
        QVERIFY(w.isHidden());
        QCOMPARE(ledgerRows(), QString("1"));
        QVERIFY(m_prompter->texts().isEmpty());
    }
};

JXC_TEST_CLASS(TestSjqlWindow)
#include "tst_sjql.moc"
