// One document of each family entered by the keyboard alone, as the
// operator does it every day: F2 opens the goods browser with the keys in
// its search, the goods code and Enter open the line dialog of the one
// match, the quantity and Enter write the line, F5 hands the picks to the
// document and F5 there saves it.
#include "testregistry.h"

#include "guikit.h"
#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "docframe/docwindow.h"
#include "docframe/goodsbrowser.h"
#include "ui/datagrid.h"
#include "production/bmly.h"
#include "production/scrk.h"
#include "stock/bsby.h"
#include "stock/kcdb.h"
#include "trade/cgjh.h"
#include "trade/xsth.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

using Factory = std::function<docframe::DocWindow *()>;

} // namespace

class TestKeyboardFamilies : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<LedgerSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_prompter->setDefaultAnswer(PromptAnswer::Yes);
        addHandler(QStringLiteral("100002"), QStringLiteral("张经办"));
        // Stock to issue, and a sale to each customer for the returns.
        applyHistory({"CJ 2024-03-01 : G1 10x3; G2 6x4", "XS 2024-03-02 partner=100001 : G1 1x5",
                      "XS 2024-03-02 partner=100002 : G1 1x5"});
        ctx().gDocFirstShow = QStringLiteral("0");
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    void oneDocumentByKeys_data()
    {
        QTest::addColumn<Factory>("make");
        const auto add = [](const char *name, Factory f) { QTest::newRow(name) << f; };
        add("TF_Cgjh", [] { return new trade::TF_Cgjh; });
        add("TF_Xsth", [] { return new trade::TF_Xsth; });
        add("TF_Bsby", [] { return new stock::TF_Bsby; });
        add("TF_Kcdb", [] { return new stock::TF_Kcdb; });
        add("TF_Scrk", [] { return new production::TF_Scrk; });
        add("TF_Bmly", [] { return new production::TF_Bmly; });
    }
    void oneDocumentByKeys()
    {
        QFETCH(Factory, make);
        DialogScript dialogs;
        std::unique_ptr<docframe::DocWindow> w(make());
        const QString form = w->objectName();
        w->show();
        activate(w.get());
        QStringList stumbles;
        bool lineWritten = false;
        dialogs.on(form + QStringLiteral("_Add"), [&](QDialog *browser) {
            activate(browser);
            if (focused()->objectName() != QLatin1String("tkey"))
                stumbles << QStringLiteral("browser opens on %1").arg(focused()->objectName());
            type(QStringLiteral("G1"));
            key(Qt::Key_Return);
            activate(browser);
            key(Qt::Key_F5);
        });
        dialogs.on(form + QStringLiteral("_Sele"), [&](QDialog *line) {
            activate(line);
            type(QStringLiteral("2"));
            for (int i = 0; i < 4 && line->isVisible(); ++i) {
                QWidget *before = focused();
                key(Qt::Key_Return);
                if (line->isVisible() && focused() == before)
                    stumbles << QStringLiteral("Enter stays in %1").arg(before->objectName());
            }
            lineWritten = line->result() == QDialog::Accepted;
        });
        key(Qt::Key_F2);
        QVERIFY2(lineWritten, qPrintable(dialogs.shown.join(QLatin1Char(',')) + QLatin1Char(' ')
                                         + stumbles.join(QLatin1Char(';')) + QLatin1Char(' ')
                                         + m_prompter->texts().join(QLatin1Char(';'))));
        activate(w.get());
        m_prompter->clear();
        key(Qt::Key_F5);
        QVERIFY2(w->lastSaveSucceeded(), qPrintable(m_prompter->texts().join(QLatin1Char(';')) + QLatin1Char(' ')
                                                    + stumbles.join(QLatin1Char(';'))));
        QVERIFY2(stumbles.isEmpty(), qPrintable(stumbles.join(QLatin1Char(';'))));
    }

    // In a browser's goods list Tab goes on to the next control and leaves
    // the list's current row where it was; after a pick the keys are back in
    // the search box with its text selected, so the next code typed
    // replaces it.
    void browserListKeys_data()
    {
        QTest::addColumn<Factory>("make");
        // The browsers whose list holds both goods (the customer return's
        // lists only what the customer bought).
        const auto add = [](const char *name, Factory f) { QTest::newRow(name) << f; };
        add("TF_Cgjh", [] { return new trade::TF_Cgjh; });
        add("TF_Bsby", [] { return new stock::TF_Bsby; });
        add("TF_Kcdb", [] { return new stock::TF_Kcdb; });
        add("TF_Scrk", [] { return new production::TF_Scrk; });
        add("TF_Bmly", [] { return new production::TF_Bmly; });
    }
    void browserListKeys()
    {
        QFETCH(Factory, make);
        DialogScript dialogs;
        std::unique_ptr<docframe::DocWindow> w(make());
        const QString form = w->objectName();
        w->show();
        activate(w.get());
        bool checked = false;
        dialogs.on(form + QStringLiteral("_Add"), [&](QDialog *dialog) {
            auto *browser = static_cast<docframe::GoodsBrowser *>(dialog);
            activate(browser);
            auto *search = browser->findChild<QLineEdit *>(QStringLiteral("tkey"));
            QCOMPARE(focused(), static_cast<QWidget *>(search));
            type(QStringLiteral("G"));
            key(Qt::Key_Return);
            DataGrid *grid = browser->goodsGrid();
            QVERIFY(grid->rowCount() >= 2);
            QCOMPARE(focused(), static_cast<QWidget *>(grid->view()));
            key(Qt::Key_Down);
            QCOMPARE(grid->currentRow(), 1);
            for (int i = 0; i < 2; ++i) {
                grid->view()->setFocus(Qt::BacktabFocusReason);
                key(Qt::Key_Tab);
                QVERIFY2(!grid->isAncestorOf(focused()), qPrintable(focused()->objectName()));
                QCOMPARE(grid->currentRow(), 1);
            }
            grid->view()->setFocus(Qt::BacktabFocusReason);
            key(Qt::Key_Return);
            activate(browser);
            QCOMPARE(focused(), static_cast<QWidget *>(search));
            QCOMPARE(search->selectedText(), QStringLiteral("G"));
            type(QStringLiteral("G2"));
            QCOMPARE(search->text(), QStringLiteral("G2"));
            checked = true;
            m_prompter->answer(PromptAnswer::No);  // the picks are not kept
            key(Qt::Key_Escape);
        });
        dialogs.on(form + QStringLiteral("_Sele"), [&](QDialog *line) {
            activate(line);
            for (int i = 0; i < 4 && line->isVisible(); ++i)
                key(Qt::Key_Return);
        });
        key(Qt::Key_F2);
        QVERIFY2(checked, qPrintable(dialogs.shown.join(QLatin1Char(','))));
    }
};

JXC_TEST_CLASS(TestKeyboardFamilies)
#include "tst_keyboardfamilies.moc"
