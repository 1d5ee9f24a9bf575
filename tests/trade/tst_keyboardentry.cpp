// A purchase receipt entered with the keyboard alone: F2 opens the goods
// browser, a typed search and Enter pick the goods (at once for one match,
// from the rows for several), the line dialog takes quantity, Enter, price,
// Enter, and F5 puts the line on the receipt. Keys go to whatever widget
// holds the focus, as they would from the operator's keyboard.
#include "testregistry.h"

#include "guikit.h"
#include "tradekit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "docframe/docpickers.h"
#include "trade/cgjh.h"
#include "trade/cgth.h"
#include "trade/spxs.h"
#include "trade/xsth.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <memory>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace tradekit;

namespace {

// The purchase receipt window open on a fresh account set, its modal
// dialogs run by the test's script.
struct ReceiptSession {
    TradeSet set;
    ScriptedPrompter prompter;
    DialogScript dialogs;
    trade::TF_Cgjh window;
    ReceiptSession()
    {
        ctx().gDocFirstShow = QStringLiteral("0");
        window.show();
        activate(&window);
    }
};

std::unique_ptr<docframe::DocWindow> documentWindow(const QString &name)
{
    if (name == QLatin1String("TF_Spxs"))
        return std::make_unique<trade::TF_Spxs>();
    if (name == QLatin1String("TF_Cgth"))
        return std::make_unique<trade::TF_Cgth>();
    if (name == QLatin1String("TF_Xsth"))
        return std::make_unique<trade::TF_Xsth>();
    return std::make_unique<trade::TF_Cgjh>();
}

} // namespace

class TestKeyboardEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void receiptByKeyboard_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("toRow");  // keys that choose the row after Enter in the search
        QTest::addColumn<int>("pickedRow");     // the row of the search result that is picked
        QTest::newRow("one match: Enter picks it") << QStringLiteral("G2") << QList<int>{} << 0;
        QTest::newRow("several: Enter, Enter picks the first")
            << QStringLiteral("69000") << QList<int>{Qt::Key_Return} << 0;
        QTest::newRow("several: Enter, Down, Enter picks the second")
            << QStringLiteral("69000") << QList<int>{Qt::Key_Down, Qt::Key_Return} << 1;
    }
    void receiptByKeyboard()
    {
        QFETCH(QString, search);
        QFETCH(QList<int>, toRow);
        QFETCH(int, pickedRow);
        ReceiptSession session;
        DialogScript &dialogs = session.dialogs;
        trade::TF_Cgjh &window = session.window;
        const QString number = child<QLabel>(&window, "jsn")->text();

        QString picked;
        bool lineDialogShown = false;
        dialogs.on(QStringLiteral("TF_Cgjh_Add"), [&](QDialog *browser) {
            activate(browser);
            QCOMPARE(focused()->objectName(), QString("tkey"));
            type(search);
            auto *grid = child<DataGrid>(browser, "cxGridView");
            if (!toRow.isEmpty())
                picked = grid->text(pickedRow, QStringLiteral("g_sn"));
            else
                picked = grid->text(0, QStringLiteral("g_sn"));
            key(Qt::Key_Return);
            if (!toRow.isEmpty()) {
                // Several matches: the rows have the keyboard now.
                QCOMPARE(focused(), grid->view());
                for (int k : toRow)
                    key(Qt::Key(k));
            }
            QVERIFY(lineDialogShown);
            // Back in the browser with the pick (the window system hands the
            // activation back when the line dialog goes); F5 hands it to the receipt.
            activate(browser);
            QCOMPARE(focused()->objectName(), QString("tkey"));
            key(Qt::Key_F5);
        });
        dialogs.on(QStringLiteral("TF_Cgjh_Sele"), [&](QDialog *line) {
            lineDialogShown = true;
            activate(line);
            QCOMPARE(focused()->objectName(), QString("tsl"));
            type(QStringLiteral("3"));
            key(Qt::Key_Return);
            QCOMPARE(focused()->objectName(), QString("tgpjjj"));
            type(QStringLiteral("12.5"));
            key(Qt::Key_Return);
            QVERIFY(!line->isVisible());
            QCOMPARE(line->result(), int(QDialog::Accepted));
        });

        key(Qt::Key_F2);
        QCOMPARE(dialogs.shown, (QStringList{"TF_Cgjh_Add", "TF_Cgjh_Sele"}));
        QVERIFY(!picked.isEmpty());
        QCOMPARE(rows("select g_sn, jh_sl, jh_dj, jh_zje from jxc_jhsp where gl_djh=?", {number}),
                 QStringList{picked + "|3|12.5|37.5"});
        QCOMPARE(child<DataGrid>(&window, "cxGridView")->rowCount(), 1);
        // F5 in the receipt saves it with that line.
        activate(&window);
        key(Qt::Key_F5);
        QCOMPARE(value("select count(*) from jxc_jhd where gl_djh=?", {number}), QString("1"));
    }

    // The sales desk by keyboard: F2, the goods, Enter, the quantity, Enter,
    // Enter, F5 in the browser and F5 on the desk. A sale line may take a
    // negative quantity (goods taken back on the sale); the purchase
    // dialog's quantity takes no minus sign.
    void saleByKeyboard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");  // g_sn|ls_sl|ls_dj|ls_zje
        QTest::newRow("quantity 3") << QStringLiteral("3") << QStringLiteral("G2|3|30|90");
        QTest::newRow("quantity -2") << QStringLiteral("-2") << QStringLiteral("G2|-2|30|-60");
    }
    void saleByKeyboard()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);
        TradeSet set;
        ScriptedPrompter prompter;
        DialogScript dialogs;
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G2','100001',50,20)");
        db::execSql("update jxc_goods set g_kc=50,g_sj=30 where g_sn='G2'");
        ctx().gDocFirstShow = QStringLiteral("0");
        trade::TF_Spxs window;
        window.show();
        activate(&window);
        const QString number = child<QLabel>(&window, "jsn")->text();
        dialogs.on(QStringLiteral("TF_Spxs_Add"), [&](QDialog *browser) {
            activate(browser);
            QCOMPARE(focused()->objectName(), QString("tkey"));
            type(QStringLiteral("G2"));
            key(Qt::Key_Return);
            activate(browser);
            key(Qt::Key_F5);
        });
        dialogs.on(QStringLiteral("TF_Spxs_Sele"), [&](QDialog *d) {
            activate(d);
            QCOMPARE(focused()->objectName(), QString("tsl"));
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            type(typed);
            key(Qt::Key_Return);
            QCOMPARE(focused()->objectName(), QString("tgpjjj"));
            key(Qt::Key_Return);
            QVERIFY(!d->isVisible());
        });
        key(Qt::Key_F2);
        QCOMPARE(dialogs.shown, (QStringList{"TF_Spxs_Add", "TF_Spxs_Sele"}));
        QCOMPARE(rows("select g_sn,ls_sl,ls_dj,ls_zje from jxc_lsxssp where gl_djh=?", {number}), QStringList{line});
        activate(&window);
        key(Qt::Key_F5);
        QCOMPARE(value("select count(*) from jxc_lsxsd where gl_djh=?", {number}), QString("1"));
    }

    void lineDialogTabOrder()
    {
        // Tab walks quantity, price, amount, remark, then the buttons.
        ReceiptSession session;
        DialogScript &dialogs = session.dialogs;
        QStringList order;
        dialogs.on(QStringLiteral("TF_Cgjh_Add"), [&](QDialog *browser) {
            activate(browser);
            type(QStringLiteral("G1"));
            key(Qt::Key_Return);
        });
        dialogs.on(QStringLiteral("TF_Cgjh_Sele"), [&](QDialog *line) {
            activate(line);
            for (int i = 0; i < 5; ++i) {
                order << focused()->objectName();
                key(Qt::Key_Tab);
            }
        });
        key(Qt::Key_F2);
        QCOMPARE(order, (QStringList{"tsl", "tgpjjj", "tzje", "tnote", "btnOK"}));
    }

    // The partner drop panel of the entry tab takes the keys its captions
    // name: F5 picks the current row (the document is neither saved nor
    // asked about) and F8 opens the add dialog where the panel offers one.
    void partnerPanelTakesItsKeys_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("nameField");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("addDialog");  // opened by F8 ('' the panel has no add button)
        QTest::newRow("purchase receipt") << QString("TF_Cgjh") << QString("ghs_name") << QString("宏达商贸") << QString("TF_Ghsgl_Add");
        QTest::newRow("sales desk") << QString("TF_Spxs") << QString("kh_name") << QString("东方五金") << QString("TF_Khgl_Add");
        QTest::newRow("purchase return") << QString("TF_Cgth") << QString("ghs_name") << QString("宏达商贸") << QString("");
        QTest::newRow("customer return") << QString("TF_Xsth") << QString("kh_name") << QString("东方五金") << QString("");
    }
    void partnerPanelTakesItsKeys()
    {
        QFETCH(QString, window);
        QFETCH(QString, nameField);
        QFETCH(QString, chosen);
        QFETCH(QString, addDialog);
        TradeSet set;
        ScriptedPrompter prompter;
        DialogScript dialogs;
        addLevelCustomer(QStringLiteral("100002"), QStringLiteral("东方五金"));
        ctx().gDocFirstShow = QStringLiteral("0");
        const std::unique_ptr<docframe::DocWindow> w = documentWindow(window);
        w->show();
        activate(w.get());
        auto *panel = child<QWidget>(w.get(), "RzPanelGhs");
        auto *partners = child<DataGrid>(w.get(), "cxGridGhsView");
        auto *partner = child<QLineEdit>(w.get(), "tghs");
        QVERIFY(partner->text() != chosen);

        click(w.get(), "btnSeleGhs");
        QVERIFY(panel->isVisible());
        child<QLineEdit>(w.get(), "tkey")->setFocus();
        const int row = rowOf(partners, nameField, chosen);
        QVERIFY(row >= 0);
        partners->setCurrentRow(row);
        key(Qt::Key_F5);
        QVERIFY(!panel->isVisible());
        QCOMPARE(partner->text(), chosen);
        QVERIFY(prompter.records().isEmpty());
        QVERIFY(w->isVisible());

        click(w.get(), "btnSeleGhs");
        child<QLineEdit>(w.get(), "tkey")->setFocus();
        key(Qt::Key_F8);
        QCOMPARE(dialogs.shown, addDialog.isEmpty() ? QStringList{} : QStringList{addDialog});
        QVERIFY(prompter.records().isEmpty());
    }

    // Every partner panel is worked by keys alone, as the sales desk's: the
    // "…" button (Space) opens it with the keys in its find box, typing in
    // the partner edit opens it and filters it while the keys stay there,
    // Down moves its list, F5 or Enter takes the current row, F2 searches
    // the panel again (no goods browser opens, nothing goes to the barcode
    // box). The second partner of the list is picked.
    void partnerPanelByKeysAlone_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("road");  // "button": "…" and Space; "typed": the partner edit
        QTest::addColumn<int>("pickKey");
        for (const char *w : {"TF_Cgjh", "TF_Cgth", "TF_Xsth", "TF_Spxs"}) {
            QTest::addRow("%s: the button, Down, F5", w) << QString(w) << QString("button") << int(Qt::Key_F5);
            QTest::addRow("%s: the partner edit, Down, Enter", w) << QString(w) << QString("typed") << int(Qt::Key_Return);
        }
        QTest::addRow("TF_Cgjh: the button, F2, Down, Enter") << QString("TF_Cgjh") << QString("button+F2")
                                                              << int(Qt::Key_Return);
    }
    void partnerPanelByKeysAlone()
    {
        QFETCH(QString, window);
        QFETCH(QString, road);
        QFETCH(int, pickKey);
        TradeSet set;
        ScriptedPrompter prompter;
        DialogScript dialogs;
        addSupplier(QStringLiteral("100003"), QStringLiteral("宏远五金"));
        addLevelCustomer(QStringLiteral("100002"), QStringLiteral("东方五金"));
        addLevelCustomer(QStringLiteral("100003"), QStringLiteral("宏远超市"));
        ctx().gDocFirstShow = QStringLiteral("0");
        const std::unique_ptr<docframe::DocWindow> w = documentWindow(window);
        w->show();
        activate(w.get());
        auto *panel = child<QWidget>(w.get(), "RzPanelGhs");
        auto *partners = child<DataGrid>(w.get(), "cxGridGhsView");
        auto *partner = child<QLineEdit>(w.get(), "tghs");
        const QString nameField = window == "TF_Cgjh" || window == "TF_Cgth" ? "ghs_name" : "kh_name";
        const QString codeField = window == "TF_Cgjh" || window == "TF_Cgth" ? "ghs_sn" : "kh_sn";

        if (road.startsWith("button")) {
            // The operator tabs to "…" and presses Space: the find box takes the keys.
            child<QWidget>(w.get(), "btnSeleGhs")->setFocus(Qt::TabFocusReason);
            key(Qt::Key_Space);
            QVERIFY(panel->isVisible());
            QCOMPARE(focused()->objectName(), QString("tkey"));
            if (road.endsWith("F2")) {
                type(QStringLiteral("HDSM"));  // the search code of both added suppliers
                const int found = partners->rowCount();
                QVERIFY(found >= 2);
                partners->clearFilter();
                key(Qt::Key_F2);
                QCOMPARE(partners->rowCount(), found);
                QCOMPARE(focused()->objectName(), QString("tkey"));
            }
        } else {
            // In the partner edit Down drops the whole list down, the keys stay in the edit.
            partner->setFocus(Qt::TabFocusReason);
            partner->selectAll();
            key(Qt::Key_Down);
            QVERIFY(panel->isVisible());
            QCOMPARE(focused(), static_cast<QWidget *>(partner));
        }
        QVERIFY(partners->rowCount() >= 2);
        QCOMPARE(partners->currentRow(), 0);
        key(Qt::Key_Down);
        QCOMPARE(partners->currentRow(), 1);
        const QString name = partners->text(1, nameField);
        const QString code = partners->text(1, codeField);
        key(Qt::Key(pickKey));
        QVERIFY(!panel->isVisible());
        QCOMPARE(partner->text(), name);
        QCOMPARE(w->partnerCode(), code);
        // The keys are back in the partner edit; nothing else ran.
        QCOMPARE(focused(), static_cast<QWidget *>(partner));
        QCOMPARE(dialogs.shown, QStringList{});
        QVERIFY(prompter.records().isEmpty());
        QVERIFY(w->isVisible());
        QCOMPARE(child<QLineEdit>(w.get(), "tSptm")->text(), QString());
    }

    // The partner filter panel of the pending and query tabs by keys: Down
    // in the partner edit drops the list, Down moves it, Enter takes the
    // row into the edit and searches.
    void filterPanelByKeys_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("edit");
        QTest::newRow("pending tab") << 1 << QString("tGhsName");
        QTest::newRow("query tab") << 2 << QString("tGhsname3");
    }
    void filterPanelByKeys()
    {
        QFETCH(int, tab);
        QFETCH(QString, edit);
        ReceiptSession session;
        addSupplier(QStringLiteral("100003"), QStringLiteral("宏远五金"));
        trade::TF_Cgjh &w = session.window;
        child<QTabWidget>(&w, "cxPage")->setCurrentIndex(tab);
        auto *box = child<QLineEdit>(&w, qPrintable(edit));
        auto *panel = child<QWidget>(&w, "RzPanel_Ghs2");
        box->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Down);
        QVERIFY(panel->isVisible());
        auto *list = panel->findChild<DataGrid *>();
        QVERIFY(list->rowCount() >= 2);
        QCOMPARE(list->currentRow(), 0);
        key(Qt::Key_Down);
        QCOMPARE(list->currentRow(), 1);
        const QString second = list->text(1, QStringLiteral("ghs_name"));
        key(Qt::Key_Return);
        QVERIFY(!panel->isVisible());
        QCOMPARE(box->text(), second);
        QVERIFY(session.prompter.records().isEmpty());
    }

    // "添加商品(F2)" on the purchase return's entry tab: F2 opens its goods browser.
    void purchaseReturnAddsGoodsByF2()
    {
        TradeSet set;
        ScriptedPrompter prompter;
        DialogScript dialogs;
        ctx().gDocFirstShow = QStringLiteral("0");
        trade::TF_Cgth window;
        window.show();
        activate(&window);
        auto *partners = child<DataGrid>(&window, "cxGridGhsView");
        click(&window, "btnSeleGhs");
        partners->setCurrentRow(rowOf(partners, QStringLiteral("ghs_name"), QStringLiteral("宏达商贸")));
        click(&window, "btnGhsOK");
        QCOMPARE(child<QLineEdit>(&window, "tghs")->text(), QString("宏达商贸"));
        child<DataGrid>(&window, "cxGridView")->setFocus();
        key(Qt::Key_F2);
        QCOMPARE(dialogs.shown, QStringList{"TF_Cgth_Add"});
        QVERIFY(prompter.records().isEmpty());
    }

    void enterConfirmsThePrintStyle()
    {
        // A small dialog: Enter confirms it.
        TradeSet set;
        ctx().gPrintKind = QStringLiteral("cgjh");
        docframe::TF_PrinSele *d = docframe::TF_PrinSele::instance();
        d->setResult(QDialog::Rejected);
        d->show();
        activate(d);
        key(Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }
};

JXC_TEST_CLASS(TestKeyboardEntry)
#include "tst_keyboardentry.moc"
