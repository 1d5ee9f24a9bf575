// The goods import wizard by keys: its first page draws "准备开始" as the
// default button, and Enter presses it.
#include "fixture.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "masterdata/goods/spxxglimport.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

class TestGoodsImportKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void enterStartsTheWizard()
    {
        jxctest::TempAccountSet set;
        ScriptedPrompter prompter;
        ctx().reset();
        ctx().gAdminName = QStringLiteral("admin");
        TF_Spxxgl_Import w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *start = w.findChild<QPushButton *>(QStringLiteral("btnStart"));
        QVERIFY(start->isDefault());
        QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(&w);
        QTest::keyClick(keys, Qt::Key_Return);
        QCOMPARE(w.panel(), int(TF_Spxxgl_Import::Step1));
        // Further on, no button of the first page answers Enter.
        QVERIFY(!start->isDefault());
        QVERIFY(prompter.records().isEmpty());
        ctx().reset();
    }
};

JXC_TEST_CLASS(TestGoodsImportKeys)
#include "tst_goodsimportkeys.moc"
