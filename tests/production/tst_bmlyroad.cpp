// The road of a department requisition through the program, offscreen: log
// in, open "部门领用" from its button (refused without the requisition
// rights), take goods of the main warehouse through the browser at their
// cost, save (the refusals first), audit from the pending tab, see the
// document on the query tab, cancel it (the books back exactly).
// Screenshots go to /tmp/shots.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"

#include "app/login.h"
#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "core/context.h"
#include "core/params.h"
#include "core/prompt.h"
#include "core/schema.h"
#include "production/bmly.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

struct RoadSet {
    LedgerSet set;
    RoadSet()
    {
        schema::createMasterDatabase(db::masterDatabasePath());
        const QString folder = QFileInfo(set.path()).absolutePath() + QStringLiteral("/../report");
        QDir().mkpath(folder);
        const QDir source(QStringLiteral(JXC_SOURCE_DIR "/report"));
        for (const QString &f : source.entryList({QStringLiteral("bm*.fr3")}, QDir::Files))
            QFile::copy(source.filePath(f), folder + QLatin1Char('/') + f);
    }
};

} // namespace

class TestBmlyRoad : public QObject {
    Q_OBJECT
    std::unique_ptr<RoadSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<TF_MainForm> m_form;

    production::TF_Bmly *openAs(const QString &name)
    {
        m_form = std::make_unique<TF_MainForm>();
        m_form->setTerminate([] {});
        QTimer::singleShot(0, m_form.get(), [this, name] {
            TF_Login *dialog = m_form->loginDialog();
            dialog->findChild<QComboBox *>("comAdmin")->setCurrentText(name);
            dialog->findChild<QLineEdit *>("tpwd")->setText(QString());
            dialog->findChild<QPushButton *>("btnOK")->click();
        });
        if (!m_form->startUp())
            qFatal("login failed");
        m_form->afterLoginTimer()->stop();
        m_form->registry().setShowFunction([](QDialog *d) { d->show(); });
        m_prompter->clear();
        m_form->findChild<QAbstractButton *>("btn_Menu2_Btn5")->click();
        return qobject_cast<production::TF_Bmly *>(m_form->registry().existingWindow("TF_Bmly"));
    }

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        shellHooks() = ShellHooks();
        m_set = std::make_unique<RoadSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0");
        loadParameters();
        const QString all(32, QLatin1Char('1'));
        QString noRequisition = all;
        for (int p : {5, 6, 14})
            noRequisition[p - 1] = QLatin1Char('0');
        addOperator(QStringLiteral("主管"), QStringLiteral("200001"), all, all, all, all);
        addOperator(QStringLiteral("营业"), QStringLiteral("200002"), all, noRequisition, all, all);
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 6x3"});
    }
    void cleanup()
    {
        m_form.reset();
        m_prompter.reset();
        m_set.reset();
        shellHooks() = ShellHooks();
    }

    void refusedWithoutTheRights()
    {
        QVERIFY(!openAs(QStringLiteral("营业")));
        QCOMPARE(m_prompter->texts(), QStringList{"您没有权限进行部门领用！"});
    }

    void road()
    {
        DialogScript dialogs;
        ReportCapture reports;
        production::TF_Bmly *w = openAs(QStringLiteral("主管"));
        QVERIFY(w && w->isVisible());
        const QString number = QStringLiteral("LY") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001");
        QCOMPARE(child<QLabel>(w, "jsn")->text(), number);
        auto *tabs = child<QTabWidget>(w, "cxPage");
        QCOMPARE(tabs->count(), 4);
        auto *comCk = child<CodeComboBox>(w, "comCk");
        comCk->setCurrentIndex(comCk->findText(QStringLiteral("主仓库")));
        auto *comDept = child<CodeComboBox>(w, "comDept");
        QCOMPARE(comDept->itemText(comDept->count() - 1), QString("添加新部门..."));

        // Nothing to save yet.
        click(w, "btnOK");
        QCOMPARE(m_prompter->texts(), QStringList{"单据中没有业务发生，不能保存！"});

        // --- goods through the browser, priced at their cost in the warehouse ----------------------------
        dialogs.on("TF_Bmly_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QVERIFY(grid->rowCount() >= 2);
            grid->setCurrentRow(0);
            shot(d, "bmly_browser");
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Bmly_Sele", [&](QDialog *d) {
            shot(d, "bmly_line");
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        const QStringList lines = dump("select g_sn,ly_dj,a_name from jxc_bmlysp");
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(";ly_dj=5;a_name=主管") || lines.first().endsWith(";ly_dj=3;a_name=主管"));
        QVERIFY(!comCk->isEnabled());
        w->resize(1200, 700);
        shot(w, "bmly_entry");

        // --- save ------------------------------------------------------------------------------------------
        comDept->setCurrentIndex(comDept->findText(QStringLiteral("生产部")));
        m_prompter->clear();
        click(w, "btnOK");
        QVERIFY(m_prompter->texts().first().startsWith("单据保存后处于“未审核”状态"));
        QCOMPARE(dump("select gl_djh,ly_status,ck_sn,de_sn,ly_flag,a_name from jxc_bmlyd"),
                 QStringList{"gl_djh=" + number + ";ly_status=0;ck_sn=100001;de_sn=100002;ly_flag=1;a_name=主管"});
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("增加未审核部门领用单") + number + "，共1种商品");

        // --- the pending tab: the audit ------------------------------------------------------------------
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid21View");
        QCOMPARE(pending->rowCount(), 1);
        shot(w, "bmly_pending");
        const auto before = snapshotBooks();
        m_prompter->clear();
        w->auditOneClick();
        QCOMPARE(pending->rowCount(), 0);
        QCOMPARE(dump("select gl_flag,gl_sl,ghs_name from jxc_goodslist where gl_djh=?", {number}),
                 QStringList{"gl_flag=ly;gl_sl=1;ghs_name=生产部"});
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("部门领用单") + number + "通过审核，共1种商品");
        QVERIFY(checkInvariants().isEmpty());

        // --- the query tab -----------------------------------------------------
        tabs->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid31View");
        QCOMPARE(docs->rowCount(), 1);
        shot(w, "bmly_query");
        // --- cancel: the books back exactly ---------------------------------------------------------------
        tabs->setCurrentIndex(2);
        docs->setCurrentRow(0);
        m_prompter->clear();
        click(w, "btn_UnChk");
        QCOMPARE(docs->rowCount(), 0);
        QCOMPARE(difference(before, snapshotBooks()), QString());
    }
};

JXC_TEST_CLASS(TestBmlyRoad)
#include "tst_bmlyroad.moc"
