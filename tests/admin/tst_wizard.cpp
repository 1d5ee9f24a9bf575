// The getting-started wizard: title and footer, the way through the pages,
// the firm's name block stored as typed, the clean-up choices with their
// questions, the basic-data buttons and the backup link.
#include "testregistry.h"

#include "fixture.h"

#include "admin/backupwin.h"
#include "admin/wizard.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace jxc;
using namespace jxc::admin;

// Drives the wizard through its widgets, found by object name, and checks the outcome in the
// database. Page numbers in the code start at 0, while the comments count from 1: currentPage() ==
// 2 is "page 3" with the clean-up choices.
class TestGuide : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Answers the wizard's questions and records their texts. Without a scripted answer the wizard
    // goes ahead, as cleanupChoices() relies on; only a scripted No holds it back.
    std::unique_ptr<ScriptedPrompter> m_prompter;

    // A missing button is recorded as a failure under its name. QVERIFY2 returns from this helper
    // only, so the calling test runs on to its next statement.
    void click(QWidget *w, const char *name)
    {
        auto *b = w->findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        b->click();
    }
    void fill(QWidget *w, const char *name, const QString &text)
    {
        auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(name));
        QVERIFY2(e, name);
        e->setText(text);
    }
    // Joins the four fields with '|' so that one comparison covers the whole name block.
    QString company() { return db::getSqlValue("select c_name||'|'||c_jc||'|'||c_tele||'|'||c_address from jxc_company"); }

private Q_SLOTS:
    // Adds a second operator and a second supplier to the one of each already there. The clean-up
    // tests tell "kept" from "cleared" by a count of 2 or 1.
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().gAdminName = "admin";
        db::execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100002','张三','100001','')");
        db::execSql("insert into jxc_ghsxx (ghs_sn,ghs_name) values ('100002','宏达')");
    }
    // The hooks are global and may hold a lambda that refers to a local of the finished test, so
    // they are put back before the next test can call them.
    void cleanup()
    {
        wizardHooks() = WizardHooks();
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    // The caption of btnOK1 follows the radio buttons: the sample data ends the wizard, so it
    // reads as a plain OK, while real use leads to the next page.
    void firstPage()
    {
        TF_Guide w;
        w.show();
        QCOMPARE(w.currentPage(), 0);
        QCOMPARE(w.titleText(), QString("欢迎使用澄翊进销存管理系统"));
        QCOMPARE(w.footerText(), QString("注：本向导适用于刚接触澄翊软件的用户。目的在于为用户展现软件的设置及使用顺序。"));
        auto *ok = w.findChild<QPushButton *>("btnOK1");
        QCOMPARE(ok->text(), QString("确定"));
        w.findChild<QRadioButton *>("rbReal")->click();
        QCOMPARE(ok->text(), QString("下一步"));
        w.findChild<QRadioButton *>("rbDemo")->click();
        QCOMPARE(ok->text(), QString("确定"));
        ok->click();  // the sample data: the wizard closes
        QVERIFY(w.isHidden());
    }

    void throughThePages()
    {
        TF_Guide w;
        QStringList opened;
        // Records the window names in place of opening the windows. The hook has to be set before
        // the buttons of page 4 are clicked.
        wizardHooks().openWindow = [&](const QString &name, QWidget *) { opened << name; };
        w.show();
        w.findChild<QRadioButton *>("rbReal")->click();
        click(&w, "btnOK1");
        QCOMPARE(w.currentPage(), 1);
        // The fields show the company row.
        QCOMPARE(w.findChild<QLineEdit *>("c_name")->text(), db::getSqlValue("select c_name from jxc_company"));

        // An empty full name: nothing happens.
        fill(&w, "c_name", "  ");
        // A name of blanks only counts as empty, so the page must not change.
        click(&w, "btnNext2");
        QCOMPARE(w.currentPage(), 1);

        // Texts with apostrophes are stored as typed.
        fill(&w, "c_name", " O'Brien 商贸有限公司 ");
        fill(&w, "c_jc", "O'Brien");
        fill(&w, "c_tele", "0571-1234567");
        fill(&w, "c_address", "杭州市 'A' 座");
        click(&w, "btnNext2");
        QCOMPARE(w.currentPage(), 2);
        // Blanks around the full name are removed, but the apostrophes stay as they are. The
        // parameter window differs here: its save turns them into full-width characters.
        QCOMPARE(company(), QString("O'Brien 商贸有限公司|O'Brien|0571-1234567|杭州市 'A' 座"));

        // Saving a picture does not create directories, so the path is made first; mkpath also
        // succeeds when it is already there.
        QDir().mkpath("/tmp/shots");
        QVERIFY(w.grab().save("/tmp/shots/adm_guide.png"));
        // Page 3: the first choice is selected; "no" stays on the page.
        QVERIFY(w.findChild<QRadioButton *>("rbClearAll")->isChecked());
        m_prompter->answer(PromptAnswer::No);
        click(&w, "btnNext3");
        QCOMPARE(w.currentPage(), 2);
        // Both operators are still there, so the answer No stopped the clean-up itself and not
        // just the change of page.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_admin"), QString("2"));
        // Skipping asks its own question.
        w.findChild<QRadioButton *>("rbSkip")->click();
        // Drops the question already recorded, so that texts() below holds only the one asked for
        // skipping.
        m_prompter->clear();
        click(&w, "btnNext3");
        QCOMPARE(m_prompter->texts(), QStringList{kWizardSkipQuestion});
        QCOMPARE(w.currentPage(), 3);

        // Page 4 opens the shared windows by name.
        for (const char *b : {"btnAdmin", "btnGhs", "btnKh", "btnGoods", "btnXtcs"})
            click(&w, b);
        QCOMPARE(opened, (QStringList{"TF_Admin", "TF_Ghsgl", "TF_Khgl", "TF_Spxxgl", "TF_Xtcs"}));
        click(&w, "btnPrev4");
        QCOMPARE(w.currentPage(), 2);
        click(&w, "btnNext3");  // still "skip": asks again
        click(&w, "btnNext4");
        QCOMPARE(w.currentPage(), 4);
        click(&w, "btnFinish");
        QVERIFY(w.isHidden());

        // The next showing starts on page 1; page 3 keeps its choice.
        w.show();
        // Finishing only hides the window. The same object is shown again, which is why the page
        // has to be reset while the radio button can keep its state.
        QCOMPARE(w.currentPage(), 0);
        QVERIFY(w.findChild<QRadioButton *>("rbSkip")->isChecked());
    }

    // The counts are texts because getSqlValue returns text. Each table starts with two rows: "1"
    // means the row added in init() was cleared, "2" that both were kept.
    void cleanupChoices_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("operators");
        QTest::addColumn<QString>("suppliers");
        QTest::newRow("everything") << "rbClearAll" << "1" << "1";
        QTest::newRow("keep goods and operators") << "rbKeepGoods" << "2" << "1";
        QTest::newRow("keep partners") << "rbKeepPartners" << "2" << "2";
    }
    void cleanupChoices()
    {
        QFETCH(QString, choice);
        QFETCH(QString, operators);
        QFETCH(QString, suppliers);
        // An open balance for the added supplier. All three choices must remove it, even the one
        // that keeps the supplier itself.
        db::execSql("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_yfje,k_ljje) values ('ghs','100002','2024-01-01',5,5)");
        TF_Guide w;
        w.show();
        w.findChild<QRadioButton *>("rbReal")->click();
        click(&w, "btnOK1");
        // Nothing is typed on page 2: the fields already hold the company row, and its full name
        // is enough to go on.
        click(&w, "btnNext2");
        QCOMPARE(w.currentPage(), 2);
        w.findChild<QRadioButton *>(choice)->click();
        click(&w, "btnNext3");
        QCOMPARE(m_prompter->texts(), QStringList{kWizardCleanupQuestion});
        QCOMPARE(w.currentPage(), 3);
        QCOMPARE(db::getSqlValue("select count(*) from jxc_admin"), operators);
        QCOMPARE(db::getSqlValue("select count(*) from jxc_ghsxx"), suppliers);
        QCOMPARE(db::getSqlValue("select count(*) from jxc_ysyfk"), QString("0"));
    }

    // The replaced show function only catches the dialog, so the test is not held up by an open
    // window. If the link did nothing, shown would stay null and the cast below would fail.
    void backupLink()
    {
        TF_Guide w;
        QDialog *shown = nullptr;
        w.setBackupShow([&](QDialog *d) { shown = d; });
        w.show();
        // Goes straight to the clean-up page without passing the name block, so nothing is saved
        // on the way.
        w.showPage(2);
        auto *link = w.findChild<QLabel *>("lblBackup");
        QVERIFY(link->text().contains("对数据库进行备份"));
        // Emits the label's signal directly, which avoids having to hit the link's position with
        // the mouse.
        Q_EMIT link->linkActivated("backup");
        QVERIFY(qobject_cast<TF_Backup2 *>(shown));
        QCOMPARE(shown, static_cast<QDialog *>(w.backupWindow()));
    }
};

JXC_TEST_CLASS(TestGuide)
#include "tst_wizard.moc"
