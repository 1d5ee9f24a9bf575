// The account-set manager: the list with its footer, adding and modifying
// through the dialogs, the refusals that come before any dialog, and the
// master connection opened and closed with the window.
#include "testregistry.h"

#include "fixture.h"

#include "admin/ztgl.h"
#include "core/context.h"
#include "core/db.h"
#include "core/prompt.h"
#include "core/schema.h"
#include "ui/datagrid.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace jxc;
using namespace jxc::admin;

class TestZtglWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().gAdminName = "admin";
        ctx().gZtName = "默认帐套";
        ctx().gZtDbName = schema::kBuiltInSetDbName;
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    void addModifyAndList()
    {
        TF_Ztgl w;
        QStringList shown;
        QString modiShowed;
        // Each dialog is filled and confirmed as the operator would.
        w.setDialogShow([&](QDialog *dialog) -> int {
            shown << dialog->objectName();
            if (auto *add = qobject_cast<TF_Ztgl_Add *>(dialog)) {
                add->nameEdit()->setText(" 分店帐套 ");
                add->noteEdit()->setText("2024年起");
                QTest::keyClick(add, Qt::Key_F5);
            } else if (auto *modi = qobject_cast<TF_Ztgl_Modi *>(dialog)) {
                modiShowed = modi->nameEdit()->text() + (modi->defaultBox()->isChecked() ? "/默认" : "");
                modi->defaultBox()->setChecked(true);
                modi->saveValue();
            }
            return dialog->result();
        });
        w.show();
        QVERIFY(db::isZtConnected());
        DataGrid *grid = w.grid();
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->column("zt_sn")->caption(), QString("编号"));
        QCOMPARE(grid->footerText("zt_sn"), QString("合计:"));

        w.findChild<QPushButton *>("btn_Add")->click();
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(w.currentSet()->name, QString("分店帐套"));
        QCOMPARE(w.currentSet()->dbName, QString("jxc_100002.db"));
        QVERIFY(QFileInfo::exists(db::dataFolder() + "/jxc_100002.db"));
        QCOMPARE(grid->footerText("zt_name"), QString("2"));

        w.findChild<QPushButton *>("btn_Modi")->click();
        QCOMPARE(modiShowed, QString("分店帐套"));
        QVERIFY(w.currentSet()->isDefault);
        grid->setCurrentRow(0);
        QVERIFY(!w.currentSet()->isDefault);
        QCOMPARE(shown, (QStringList{"TF_Ztgl_Add", "TF_Ztgl_Modi"}));

        // The connection in use never moved.
        QCOMPARE(db::currentDatabasePath(), m_set->dbPath());

        QDir().mkpath("/tmp/shots");
        QVERIFY(w.grab().save("/tmp/shots/adm_ztgl.png"));
        w.hide();
        QVERIFY(!db::isZtConnected());
    }

    void refusalsComeBeforeTheDialogs()
    {
        TF_Ztgl w;
        QStringList shown;
        w.setDialogShow([&](QDialog *dialog) -> int {
            shown << dialog->objectName();
            return 0;
        });
        w.show();
        w.grid()->setCurrentRow(0);  // the set in use, built in and default
        w.findChild<QAction *>("actRestore")->trigger();
        QCOMPARE(m_prompter->lastText(), kZtInUseRestoreText);
        w.findChild<QPushButton *>("btn_Dele")->click();
        QCOMPARE(m_prompter->lastText(), kZtDefaultNoDeleteText);
        QVERIFY(shown.isEmpty());
        // Backing up the set in use is allowed.
        w.findChild<QAction *>("actBackup")->trigger();
        QCOMPARE(shown, QStringList{"TF_Ztgl_BackUp"});
    }
};

JXC_TEST_CLASS(TestZtglWindow)
#include "tst_ztgl.moc"
