// The help centre shows the help page beside the program and leads to the
// product's address, the tip of the day and the about box, which shows the
// address and closes on a click of its picture.
#include "testregistry.h"

#include "admin/about.h"
#include "admin/help.h"
#include "core/db/db.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace jxc;
using namespace jxc::admin;

// The tests share one folder and the global hooks. Before each test, init swaps in hooks that only
// record calls, and cleanup puts the defaults back, so no browser or tip window opens.
class TestHelp : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QList<QUrl> m_opened;
    int m_tips = 0;

private Q_SLOTS:
    void init()
    {
        db::setProgramFolder(m_dir.path());
        m_opened.clear();
        m_tips = 0;
        helpHooks().productUrl = "https://www.qelvix.example.com/support";
        helpHooks().openUrl = [this](const QUrl &url) {
            m_opened << url;
            return true;
        };
        helpHooks().showTipOfDay = [this](QWidget *) { ++m_tips; };
    }
    void cleanup()
    {
        // The installed hooks capture this, so they must be replaced before the test object goes
        // away.
        helpHooks() = HelpHooks();
        db::setProgramFolder(QString());
    }

    void showsTheHelpPageBesideTheProgram()
    {
        // QFile::copy does not overwrite and returns false when the target exists, so this needs a
        // folder where no page has been put yet.
        QVERIFY(QFile::copy(QString(JXC_SOURCE_DIR) + "/readme.htm", helpPagePath()));
        TF_Rjbz w;
        w.show();
        QCOMPARE(w.browser()->source(), QUrl::fromLocalFile(helpPagePath()));
        const QString text = w.browser()->toPlainText();
        QVERIFY(text.contains("使用帮助"));
        QVERIFY(text.contains("备份与恢复"));
        QVERIFY(text.contains("帐套管理"));
        QDir().mkpath("/tmp/shots");
        QVERIFY(w.grab().save("/tmp/shots/adm_rjbz.png"));
    }

    void aMissingPageIsSaidSo()
    {
        // The folder outlives the single test, so a page copied by an earlier one may still be
        // there. The result is ignored because the page may equally be absent.
        QFile::remove(helpPagePath());
        TF_Rjbz w;
        w.show();
        QVERIFY(w.browser()->toPlainText().contains("找不到帮助文件"));
    }

    void buttons()
    {
        TF_Rjbz w;
        QDialog *shown = nullptr;
        // The replacement only notes which dialog would be shown, so the About click returns at
        // once and the pointer can be compared.
        w.setDialogShow([&](QDialog *d) { shown = d; });
        w.show();
        w.findChild<QPushButton *>("btn_Jszc")->click();
        // Comparing the whole list also proves that one click opens one address.
        QCOMPARE(m_opened, QList<QUrl>{QUrl("https://www.qelvix.example.com/support")});
        w.findChild<QPushButton *>("btn_Mryt")->click();
        QCOMPARE(m_tips, 1);
        w.findChild<QPushButton *>("btn_About")->click();
        QCOMPARE(shown, static_cast<QDialog *>(w.aboutBox()));
        w.findChild<QPushButton *>("btn_Exit1")->click();
        QVERIFY(w.isHidden());
    }

    void escCloses()
    {
        // Esc closes the help even while the page holds the focus.
        TF_Rjbz w;
        w.show();
        w.browser()->setFocus();
        QTest::keyClick(w.browser(), Qt::Key_Escape);
        QVERIFY(w.isHidden());
    }

    void aboutBox()
    {
        TF_About about;
        about.show();
        QCOMPARE(about.linkLabel()->text(), QString("https://www.qelvix.example.com/support"));
        QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
        QDir().mkpath("/tmp/shots");
        QVERIFY(about.grab().save("/tmp/shots/adm_about.png"));
        // A click on the address opens it and leaves the box up; only the click on the picture
        // below hides it.
        QTest::mouseClick(about.linkLabel(), Qt::LeftButton);
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(about.isVisible());
        QTest::mouseClick(about.findChild<QLabel *>("Image1"), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(about.isHidden());
        // The same box is shown a second time to try Esc as the other way out.
        about.show();
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(about.isHidden());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included here as well.
JXC_TEST_CLASS(TestHelp)
#include "tst_help.moc"
