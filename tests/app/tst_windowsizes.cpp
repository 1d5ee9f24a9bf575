// Every window the program ships, at the size it opens with, fits a
// 1366 x 768 screen (with room for the title bar) and shows every button
// caption whole. The windows are built and shown offscreen in a logged-in
// account set, as they open for the operator.
#include "testregistry.h"

#include "fixture.h"

#include "admin/admin.h"
#include "admin/adminedit.h"
#include "admin/backupwin.h"
#include "admin/bbsj.h"
#include "admin/help.h"
#include "admin/mryt.h"
#include "admin/notepad.h"
#include "admin/passworddialog.h"
#include "admin/role.h"
#include "admin/sjjs.h"
#include "admin/sjql.h"
#include "admin/skin.h"
#include "admin/wizard.h"
#include "admin/xtcs.h"
#include "admin/ztgl.h"
#include "admin/about.h"
#include "app/loading.h"
#include "app/login.h"
#include "app/mainform.h"
#include "app/xtsd.h"
#include "core/accountset.h"
#include "core/context.h"
#include "core/db.h"
#include "core/params.h"
#include "core/prompt.h"
#include "docframe/docpickers.h"
#include "masterdata/batch.h"
#include "masterdata/camera.h"
#include "masterdata/ckgl.h"
#include "masterdata/codelist.h"
#include "masterdata/dept.h"
#include "masterdata/ghsgl.h"
#include "masterdata/goodsimportwin.h"
#include "masterdata/khbj.h"
#include "masterdata/khgl.h"
#include "masterdata/partnertypes.h"
#include "masterdata/partnerui.h"
#include "masterdata/picture.h"
#include "masterdata/plxximport.h"
#include "masterdata/plxxsele.h"
#include "masterdata/quickgoods.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgladd.h"
#include "masterdata/spxxglclass.h"
#include "masterdata/spxxglmodi.h"
#include "masterdata/spxxglmove.h"
#include "masterdata/tmdy.h"
#include "masterdata/user.h"
#include "trade/cgjh.h"
#include "ui/gridlayout.h"
#include "ui/keyentry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

using namespace jxc;

namespace {

using Factory = std::function<QWidget *()>;

// The screen a window has to fit, less the title bar a window manager adds.
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
constexpr int kTitleBar = 32;
constexpr int kNarrowWidth = 1024;

QString clippedButtons(QWidget *window)
{
    QStringList clipped;
    const QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        if (!b->isVisibleTo(window) || b->text().isEmpty() || !b->inherits("QPushButton"))
            continue;
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        int need = b->fontMetrics().horizontalAdvance(text) + 8;
        if (!b->icon().isNull())
            need += b->iconSize().width() + 4;
        if (b->width() < need)
            clipped << QStringLiteral("%1 \"%2\" %3<%4").arg(b->objectName(), text).arg(b->width()).arg(need);
    }
    return clipped.join(QStringLiteral(", "));
}

} // namespace

class TestWindowSizes : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<admin::OperatorLogic> m_operators;
    std::unique_ptr<AccountSetLogic> m_accountSets;

private Q_SLOTS:
    void initTestCase()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_prompter->setDefaultAnswer(PromptAnswer::No);
        LoginContext &c = ctx();
        c.gAdminName = QStringLiteral("admin");
        c.gAdminSn = db::getSqlValue(QStringLiteral("select a_sn from jxc_admin where a_name='admin'"));
        c.gRoleSn = db::getSqlValue(QStringLiteral("select r_sn from jxc_admin where a_name='admin'"));
        loadParameters();
        m_operators = std::make_unique<admin::OperatorLogic>();
        m_accountSets = std::make_unique<AccountSetLogic>();
    }
    void cleanupTestCase()
    {
        m_accountSets.reset();
        m_operators.reset();
        m_prompter.reset();
        m_set.reset();
    }

    void fitsTheScreen_data()
    {
        QTest::addColumn<Factory>("make");
        const auto add = [](const char *name, Factory f) { QTest::newRow(name) << f; };
        add("TF_MainForm", [] { return new TF_MainForm; });
        add("TF_Login", [] { return new TF_Login; });
        add("TF_Loading", [] { return new TF_Loading; });
        add("TF_Xtsd", [] { return new TF_Xtsd; });
        add("TF_About", [] { return new admin::TF_About; });
        add("TF_Rjbz", [] { return new admin::TF_Rjbz; });
        add("TF_Mryt", [] { return new admin::TF_Mryt; });
        add("TF_Bqjl", [] { return new admin::TF_Bqjl; });
        add("TF_Skin", [] { return new admin::TF_Skin; });
        add("TF_Xtcs", [] { return new admin::TF_Xtcs; });
        add("TF_Admin", [] { return new admin::TF_Admin; });
        add("TF_Admin_Add", [this] { return new admin::TF_Admin_Add(m_operators.get()); });
        add("TF_Admin_Modi", [this] { return new admin::TF_Admin_Modi(m_operators.get()); });
        add("TF_Role", [] { return new admin::TF_Role; });
        add("TF_Role_Add", [] { return new admin::TF_Role_Add; });
        add("TF_PwdModi", [] { return new admin::TF_PwdModi; });
        add("TF_Ztgl", [] { return new admin::TF_Ztgl; });
        add("TF_Ztgl_Add", [this] { return new admin::TF_Ztgl_Add(m_accountSets.get()); });
        add("TF_Ztgl_Modi", [this] { return new admin::TF_Ztgl_Modi(m_accountSets.get()); });
        add("TF_Ztgl_BackUp", [this] { return new admin::TF_Ztgl_BackUp(m_accountSets.get()); });
        add("TF_Ztgl_Restore", [this] { return new admin::TF_Ztgl_Restore(m_accountSets.get()); });
        add("TF_Backup", [] { return new admin::TF_Backup; });
        add("TF_Backup2", [] { return new admin::TF_Backup2; });
        add("TF_Sjql", [] { return new admin::TF_Sjql; });
        add("TF_Guide", [] { return new admin::TF_Guide; });
        add("TF_Nzjs", [] { return new admin::TF_Nzjs; });
        add("TF_Bbsj", [] { return new admin::TF_Bbsj; });
        add("TF_GridMsg", [] { return new TF_GridMsg; });
        add("TF_Spxxgl", [] { return new masterdata::TF_Spxxgl; });
        add("TF_Spxxgl_Add", [] { return new masterdata::TF_Spxxgl_Add; });
        add("TF_Spxxgl_Modi", [] { return new masterdata::TF_Spxxgl_Modi; });
        add("TF_Spxxgl_Class", [] { return new masterdata::TF_Spxxgl_Class; });
        add("TF_Spxxgl_Move", [] { return new masterdata::TF_Spxxgl_Move; });
        add("TF_Spxxgl_Pfj", [] { return new masterdata::TF_Spxxgl_Pfj; });
        add("TF_Spxxgl_Dele", [] { return new masterdata::TF_Spxxgl_Dele; });
        add("TF_Spxxgl_JmModi", [] { return new masterdata::TF_Spxxgl_JmModi; });
        add("TF_Spxxgl_Import", [] { return new masterdata::TF_Spxxgl_Import; });
        add("TF_Spxxgl_PlImport", [] { return new masterdata::TF_Spxxgl_PlImport; });
        add("TF_Spxxgl_Sele", [] { return new masterdata::TF_Spxxgl_Sele; });
        add("TF_Spxxgl_Pic", [] { return new masterdata::TF_Spxxgl_Pic; });
        add("TF_Spxxgl_Pic2", [] { return new masterdata::TF_Spxxgl_Pic2; });
        add("TF_Cgjh_Goods_Add", [] { return new masterdata::TF_Cgjh_Goods_Add; });
        add("TF_Tmdy", [] { return new masterdata::TF_Tmdy; });
        add("TF_Tmdy_Modi", [] { return new masterdata::TF_Tmdy_Modi; });
        add("TF_Dwgl", [] { return new masterdata::TF_Dwgl; });
        add("TF_Dwgl_Add", [] { return new masterdata::TF_Dwgl_Add; });
        add("TF_Color", [] { return new masterdata::TF_Color; });
        add("TF_Color_Add", [] { return new masterdata::TF_Color_Add; });
        add("TF_HJxx", [] { return new masterdata::TF_HJxx; });
        add("TF_Hjxx_Add", [] { return new masterdata::TF_Hjxx_Add; });
        add("TF_Ghsgl", [] { return new masterdata::TF_Ghsgl; });
        add("TF_Ghsgl_Add", [] { return new masterdata::TF_Ghsgl_Add; });
        add("TF_Ghsgl_Modi", [] { return new masterdata::TF_Ghsgl_Modi; });
        add("TF_Ghsgl_Search", [] { return new masterdata::TF_Ghsgl_Search; });
        add("TF_Ghsgl_Import", [] { return new masterdata::TF_Ghsgl_Import; });
        add("TF_Ghsgl_Jm", [] { return new masterdata::TF_Ghsgl_Jm; });
        add("TF_Ghsgl_Type", [] { return new masterdata::TF_Ghsgl_Type; });
        add("TF_Khgl", [] { return new masterdata::TF_Khgl; });
        add("TF_Khgl_Add", [] { return new masterdata::TF_Khgl_Add; });
        add("TF_Khgl_Modi", [] { return new masterdata::TF_Khgl_Modi; });
        add("TF_Khgl_Search", [] { return new masterdata::TF_Khgl_Search; });
        add("TF_Khgl_Import", [] { return new masterdata::TF_Khgl_Import; });
        add("TF_Khgl_Type", [] { return new masterdata::TF_Khgl_Type; });
        add("TF_Khgl_Type_Sele", [] { return new masterdata::TF_Khgl_Type_Sele; });
        add("TF_Zone", [] { return new masterdata::TF_Zone; });
        add("TF_Khbj", [] { return new masterdata::TF_Khbj; });
        add("TF_Khbj_Sele", [] { return new masterdata::TF_Khbj_Sele; });
        add("TF_Ckgl", [] { return new masterdata::TF_Ckgl; });
        add("TF_Ckgl_Add", [] { return new masterdata::TF_Ckgl_Add; });
        add("TF_Ckgl_Modi", [] { return new masterdata::TF_Ckgl_Modi; });
        add("TF_Ckgl_Search", [] { return new masterdata::TF_Ckgl_Search; });
        add("TF_User", [] { return new masterdata::TF_User; });
        add("TF_User_Add", [] { return new masterdata::TF_User_Add; });
        add("TF_User_Modi", [] { return new masterdata::TF_User_Modi; });
        add("TF_User_Search", [] { return new masterdata::TF_User_Search; });
        add("TF_Dept", [] { return new masterdata::TF_Dept; });
        add("TF_Dept_Sele", [] { return new masterdata::TF_Dept_Sele; });
        add("TF_Cgjh", [] { return new trade::TF_Cgjh; });
        add("TF_Cgjh_Add", [] { return new trade::TF_Cgjh_Add; });
        add("TF_Cgjh_Sele", [] { return new trade::TF_Cgjh_Sele; });
        add("TF_Cgjh_Check", [] { return new trade::TF_Cgjh_Check(0); });
        add("TF_User2", [] { return new docframe::TF_User2; });
        add("TF_PrinSele", [] { return new docframe::TF_PrinSele; });
    }
    void fitsTheScreen()
    {
        QFETCH(Factory, make);
        std::unique_ptr<QWidget> w(make());
        // The size the window opens with: its own, or what its layout needs.
        w->ensurePolished();
        const QSize size = w->size().expandedTo(w->minimumSizeHint());
        QVERIFY2(size.width() <= kScreenWidth && size.height() + kTitleBar <= kScreenHeight,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // And it goes down to a 1024 pixels wide screen.
        QVERIFY2(w->minimumSizeHint().width() <= kNarrowWidth && w->minimumWidth() <= kNarrowWidth,
                 qPrintable(QStringLiteral("at least %1 wide").arg(w->minimumSizeHint().width())));
        // Shown at that size, its buttons show their captions whole.
        w->resize(size);
        w->show();
        const bool exposed = QTest::qWaitForWindowExposed(w.get());
        if (!w->isVisible())
            return;  // closed itself at once: nothing to edit without a record handed over
        QVERIFY(exposed);
        const QString clipped = clippedButtons(w.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
        w->hide();
    }

    void tabFollowsReadingOrder_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::newRow("TF_Spxxgl_Add") << Factory([] { return new masterdata::TF_Spxxgl_Add; });
        QTest::newRow("TF_Cgjh_Goods_Add") << Factory([] { return new masterdata::TF_Cgjh_Goods_Add; });
        QTest::newRow("TF_Ghsgl_Add") << Factory([] { return new masterdata::TF_Ghsgl_Add; });
        QTest::newRow("TF_Khgl_Add") << Factory([] { return new masterdata::TF_Khgl_Add; });
        QTest::newRow("TF_Ckgl_Add") << Factory([] { return new masterdata::TF_Ckgl_Add; });
        QTest::newRow("TF_User_Add") << Factory([] { return new masterdata::TF_User_Add; });
    }
    void tabFollowsReadingOrder()
    {
        // Tab, and Enter with it, walks a record editor's fields as the form
        // reads: row by row, left to right.
        QFETCH(Factory, make);
        std::unique_ptr<QWidget> w(make());
        w->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QList<QWidget *> fields;
        for (QWidget *f : fieldsInReadingOrder(w.get())) {
            if (f->isVisible() && f->isEnabled())
                fields << f;
        }
        QVERIFY(fields.size() > 3);
        const auto fieldOf = [&fields](QWidget *focus) -> QWidget * {
            for (QWidget *f : fields) {
                if (f == focus || f->isAncestorOf(focus))
                    return f;
            }
            return focus;
        };
        fields.first()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> walked;
        for (int i = 0; i < fields.size(); ++i) {
            walked << fieldOf(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QStringList expected, actual;
        for (QWidget *f : fields)
            expected << f->objectName();
        for (QWidget *f : walked)
            actual << f->objectName();
        QCOMPARE(actual, expected);
    }

    void mainWindowReflowsAt1024()
    {
        // At 1024 pixels wide the tiles take fewer columns: none overlaps
        // another and none reaches past the panel.
        TF_MainForm w;
        QVERIFY(w.minimumSizeHint().width() <= 1024);
        for (int width : {1366, 1024}) {
            w.resize(width, 700);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            for (int module = 1; module <= 7; ++module) {
                w.showModule(module);
                QTest::qWait(20);  // the layouts settle
                auto *panel = w.findChild<QScrollArea *>(QStringLiteral("scrollPanels"));
                QVERIFY(panel);
                // The tiles take fewer columns rather than scroll sideways.
                QVERIFY2(!panel->horizontalScrollBar()->isVisible(), qPrintable(QString("module %1").arg(module)));
                QList<QRect> tiles;
                for (QAbstractButton *b : panel->findChildren<QAbstractButton *>()) {
                    if (b->isVisibleTo(panel) && b->parentWidget()->isVisibleTo(panel))
                        tiles << QRect(b->mapTo(panel, QPoint(0, 0)), b->size());
                }
                QVERIFY(!tiles.isEmpty());
                for (int i = 0; i < tiles.size(); ++i) {
                    QVERIFY2(tiles.at(i).right() < panel->width(), qPrintable(QString("module %1").arg(module)));
                    for (int j = i + 1; j < tiles.size(); ++j)
                        QVERIFY2(!tiles.at(i).intersects(tiles.at(j)), qPrintable(QString("module %1").arg(module)));
                }
            }
        }
    }

    void designerLauncherWraps()
    {
        // The launcher's groups wrap into more rows as the window narrows;
        // its groups never reach past the window's right edge.
        admin::TF_Bbsj w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int wide = w.groupColumns();
        w.resize(1024, 700);
        QCoreApplication::processEvents();
        QVERIFY(w.groupColumns() < wide || wide < 4);
        for (QGroupBox *group : w.findChildren<QGroupBox *>())
            QVERIFY2(group->mapTo(&w, QPoint(group->width(), 0)).x() <= w.width(), qPrintable(group->title()));
        QVERIFY(clippedButtons(&w).isEmpty());
    }
};

JXC_TEST_CLASS(TestWindowSizes)
#include "tst_windowsizes.moc"
