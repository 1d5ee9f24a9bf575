// The opening-balance window as an operator uses it: without a warehouse it
// sends the operator to the warehouse window; goods are entered, changed,
// removed and entered in a batch from the lists, the refusals are shown.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "masterdata/mdcommon.h"
#include "stock/qcjz.h"
#include "stock/qcjzlogic.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/windowopener.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace jxc::stock;
using namespace ledgerkit;

namespace {

// Answers the entry dialog with a quantity and a cost, the batch dialog
// with a range.
struct DialogScript {
    double quantity = 0;
    double cost = 0;
    int range = 0;
    // Counts each dialog the runner is handed, so a test can tell a refusal given before the entry
    // dialog (count unchanged) from one given after it.
    int shown = 0;
    masterdata::DialogRunner previous;
    DialogScript()
    {
        // The runner keeps this object's address, not its figures: values a test sets later are
        // read when a dialog comes up, and the object must stay in place until the destructor puts
        // the previous runner back.
        previous = masterdata::setDialogRunner([this](QDialog *d) {
            ++shown;
            if (auto *add = qobject_cast<TF_Qcjz_Add *>(d)) {
                add->quantityEdit()->setValue(quantity);
                add->costEdit()->setValue(cost);
                add->saveValue();
            } else if (auto *pl = qobject_cast<TF_Qcjz_Pl *>(d)) {
                // The combo box is found by object name, and the range has to be set before the OK
                // handler reads it.
                pl->findChild<QComboBox *>(QStringLiteral("comFw"))->setCurrentIndex(range);
                pl->btnOKClick();
            }
            // No dialog is executed, so nothing waits for input; the result is whatever the
            // handlers above left in the dialog.
            return d->result();
        });
    }
    ~DialogScript() { masterdata::setDialogRunner(previous); }
};

DataGrid *grid(QWidget *w, const char *name) { return w->findChild<DataGrid *>(QString::fromLatin1(name)); }

} // namespace

class TestQcjzWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutWarehouseOpensTheWarehouseWindow()
    {
        // Declared first and so destroyed last, after the window and the prompter that work on its
        // books.
        LedgerSet set;
        db::execSql(QStringLiteral("delete from jxc_ckxx"));
        QStringList opened;
        // Records the name in place of opening a window; returning true reports the window as
        // opened.
        const OpenWindowFunction previous = setOpenWindowFunction([&opened](const QString &name) {
            opened << name;
            return true;
        });
        ScriptedPrompter prompter;
        TF_Qcjz w;
        w.show();
        // Polls while events run, so the window may close itself within show() or from a later
        // event.
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(prompter.texts(), QStringList{"没有仓库信息，需要先添加仓库信息！"});
        QCOMPARE(opened, QStringList{"TF_Ckgl"});
        setOpenWindowFunction(previous);
    }

    // Enter, refuse a second entry, change, refuse a change after business,
    // remove and enter in a batch, all from the window.
    // Another operator removed the entry after the list was read: "修改"
    // is refused with a message and the list is read again.
    void changeFromAStaleList()
    {
        LedgerSet set;
        ScriptedPrompter prompter;
        DialogScript script;
        // Entered before the window is built, so that its list holds the row.
        QVERIFY(qcjzAdd(QStringLiteral("G1"), QStringLiteral("100001"), 5, 3).done);
        TF_Qcjz w;
        w.show();
        DataGrid *stock = grid(&w, "cxGridView");
        QCOMPARE(stock->rowCount(), 1);
        // Removed through the logic and not the window, so the grid still shows the row that is
        // gone.
        QVERIFY(qcjzRemove(QStringLiteral("G1"), QStringLiteral("100001")).done);
        // Read after the removal: the refused change must leave the total at this figure.
        const QString total = value(QStringLiteral("select g_kc from jxc_goods where g_sn='G1'"));

        script.quantity = 4;
        script.cost = 2;
        stock->setCurrentRow(0);
        w.btnModiClick();
        // The dialog does come up here, unlike the refusal after business in operatorRoad, where
        // the count stays.
        QCOMPARE(script.shown, 1);
        QCOMPARE(prompter.lastText(), kQcjzGoneText);
        QCOMPARE(stock->rowCount(), 0);
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='G1'")), total);
        // The refused change must not create the stock row anew.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_kcsp where g_sn='G1'")), QString("0"));
    }

    void operatorRoad()
    {
        LedgerSet set;
        ScriptedPrompter prompter;
        DialogScript script;
        TF_Qcjz w;
        w.show();
        DataGrid *stock = grid(&w, "cxGridView");
        DataGrid *goods = grid(&w, "cxGridGoods1View");
        QCOMPARE(goods->rowCount(), 4);
        QCOMPARE(stock->rowCount(), 0);

        script.quantity = 5;
        script.cost = 3;
        goods->setCurrentRow(0);  // G1
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(stock->rowCount(), 1);
        QCOMPARE(stock->text(0, QStringLiteral("g_sn")), QString("G1"));
        QCOMPARE(stock->text(0, QStringLiteral("kc_sl")), QString("5"));
        QCOMPARE(goods->textColor(0, QStringLiteral("g_name")), QColor(Qt::red));

        goods->setCurrentRow(0);
        w.btnAddClick();
        QCOMPARE(prompter.lastText(), QString("当前仓库中已存在该商品，不能重复建账！"));

        script.quantity = 3;
        script.cost = 4;
        stock->setCurrentRow(0);
        QTest::keyClick(&w, Qt::Key_F3);
        // The change replaces the entry and does not add to it: 5 at 3 becomes 3 at 4, not a
        // quantity of 8.
        QCOMPARE(dump(QStringLiteral("select kc_sl,kc_cbj from jxc_kcsp where g_sn='G1'")), QStringList{"kc_sl=3;kc_cbj=4"});
        QCOMPARE(stock->text(0, QStringLiteral("kc_sl")), QString("3"));

        applyHistory({"XS 2024-03-05 : G1 1x9 cost=4"});
        const int shownBefore = script.shown;
        // The sale was booked past the window, so the grid is read again before its row and colour
        // are used.
        stock->reload();
        stock->setCurrentRow(0);
        w.btnModiClick();
        QCOMPARE(prompter.lastText(), QString("该商品发生过业务，不能修改建账信息！"));
        QCOMPARE(script.shown, shownBefore);
        QCOMPARE(stock->textColor(0, QStringLiteral("g_name")), QColor(Qt::darkGreen));
        w.btnDeleClick();
        QCOMPARE(prompter.lastText(), QString("该商品发生过业务，不能修改建账信息！"));
        // The removal is refused in the same words as the change before it, so the stock row still
        // being there is what tells that nothing was removed.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_kcsp where g_sn='G1'")), QString("1"));

        // The batch over all goods: G2..G4 at 1 each.
        script.range = 1;
        // Only G2 is current, yet range 1 takes all goods; G1 has its entry already, so the list
        // grows from 1 row to 4, not 5.
        goods->setCurrentRow(1);
        w.findChild<QPushButton *>(QStringLiteral("btnPlAdd"))->click();
        QCOMPARE(stock->rowCount(), 4);
        QCOMPARE(ctx().gSeleKey, QString());

        // The removal of an entry without business asks first.
        QVERIFY(selectRow(stock, QStringLiteral("G3")));
        // Queued beforehand, because trigger() runs the removal, question included, before it
        // returns.
        prompter.answer(PromptAnswer::Yes);
        QMenu menu;
        // Filling a menu directly avoids a popup that would wait for the mouse; the action is then
        // found by its object name.
        stock->populateContextMenu(&menu, stock->currentRow());
        menu.findChild<QAction *>(QStringLiteral("btnDele"))->trigger();
        QVERIFY(prompter.records().last().kind == QLatin1String("question"));
        QCOMPARE(stock->rowCount(), 3);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where g_sn='G3'")), QString("0"));
        QVERIFY(checkInvariants().isEmpty());

        // Pictures are taken only when the variable names a folder, which must exist already, as
        // save() does not create it.
        if (!qEnvironmentVariableIsEmpty("JXC_SCREENSHOTS")) {
            w.resize(1300, 700);
            w.grab().save(qEnvironmentVariable("JXC_SCREENSHOTS") + QStringLiteral("/TF_Qcjz.png"));
            w.findChild<QTabWidget *>(QStringLiteral("cxPage"))->setCurrentIndex(1);
            w.grab().save(qEnvironmentVariable("JXC_SCREENSHOTS") + QStringLiteral("/TF_Qcjz_class.png"));
        }
    }

private:
    // Selects by goods code, since row numbers shift as entries are added and removed.
    static bool selectRow(DataGrid *g, const QString &code) { return masterdata::selectGridRow(g, QStringLiteral("g_sn"), code); }
};

JXC_TEST_CLASS(TestQcjzWindow)
#include "tst_qcjzwindow.moc"
