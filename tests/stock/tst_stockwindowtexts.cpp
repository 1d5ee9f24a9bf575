// The three stock document windows on the frame, each with its own texts
// and menus: the entry grid's menu (the count has none, the loss window no
// barcode entry), the question of a browser closed with picks and the
// count under its picked list, on the
// pending tab the caption of the search key, the
// explanation and the menu of the pending list, on the query tab the
// period's caption.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "stock/bsby.h"
#include "stock/kcdb.h"
#include "stock/kcpd.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

// Opens the count, transfer and loss windows by form name and compares the texts they show with
// literals held in the test data. init() gives each test fresh books with one saved, unaudited
// document per window, which is why the pending lists are expected to hold one row. Texts come
// from three places: widgets found by object name or by tab, menus filled without being shown, and
// the prompter, which records what is asked. Tests that look at prompts set the answer or clear
// the record before the click that matters.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// The caller owns the window. Held in a local, it is gone when the test function returns, before
// cleanup() takes away the prompter and the books. A name other than the two compared gives the
// loss window.
std::unique_ptr<docframe::DocWindow> makeWindow(const QString &form)
{
    if (form == QLatin1String("TF_Kcpd"))
        return std::make_unique<stock::TF_Kcpd>();
    if (form == QLatin1String("TF_Kcdb"))
        return std::make_unique<stock::TF_Kcdb>();
    return std::make_unique<stock::TF_Bsby>();
}

} // namespace

class TestStockWindowTexts : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<LedgerSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The purchase puts 10 of G1 into stock at 3, before the documents that use the goods are
        // saved.
        applyHistory({"CJ 2024-03-01 : G1 10x3"});
        // The three documents carry today's date although their numbers read 240305; the number is
        // a plain literal here and is not derived from the date.
        saveCount("PD24030510001", today(), "100001", {{"G1", 9}});
        saveTransfer("DB24030510001", today(), "100001", "100002", {{"G1", 1, 3}});
        saveLossOrOverflow(true, "BS24030510001", today(), "100001", {{"G1", 1, 3}});
    }
    void cleanup()
    {
        // The prompter goes first, the reverse of init().
        m_prompter.reset();
        m_set.reset();
    }

    void entryMenu_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QStringList>("prints");
        const QStringList lines{"增加商品(&W)", "修改商品(&X)", "删除商品(&Y)", "打印单据(&Z)"};
        const QStringList prints{"打印单据(&Y)", "预览单据(&Z)"};
        // The count expects empty lists for both, so a menu that gained an entry would fail here
        // too.
        QTest::newRow("count") << "TF_Kcpd" << QStringList() << QStringList();
        // The empty string stands for a separator, which is an action without text.
        QTest::newRow("transfer") << "TF_Kcdb" << lines + QStringList{"", "隐藏条码输入面板(&T)"} << prints;
        QTest::newRow("loss and overflow") << "TF_Bsby" << lines << prints;
    }
    void entryMenu()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, menu);
        QFETCH(QStringList, prints);
        const auto w = makeWindow(form);
        w->show();
        auto *grid = w->findChild<DataGrid *>(QStringLiteral("cxGridView"));
        QVERIFY(grid);
        QMenu m;
        // -1 is no row index, so this reads the menu as it is away from any line.
        grid->populateContextMenu(&m, -1);
        QStringList texts;
        QStringList sub;
        // Top-level texts and submenu entries are collected apart: the caption that opens the
        // print submenu counts among the first, and its two entries among the second.
        for (QAction *a : m.actions()) {
            texts << a->text();
            if (a->menu())
                for (QAction *p : a->menu()->actions())
                    sub << p->text();
        }
        QCOMPARE(texts, menu);
        QCOMPARE(sub, prints);
    }

    void browserClosedWithPicks_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("count");  // the picked list's footer under the goods name
        QTest::newRow("count") << "TF_Kcpd" << "当前单据还未保存，是否保存？" << "记录数：1";
        QTest::newRow("transfer") << "TF_Kcdb" << "所选商品还未保存，是否保存？" << "商品数:1";
        QTest::newRow("loss and overflow") << "TF_Bsby" << "所选商品还未保存，是否保存？" << "商品数：1";
    }
    void browserClosedWithPicks()
    {
        QFETCH(QString, form);
        QFETCH(QString, question);
        QFETCH(QString, count);
        const auto w = makeWindow(form);
        w->show();
        // Both dialog names derive from the form: TF_Kcdb gives TF_Kcdb_Add for the browser and
        // TF_Kcdb_Sele for the quantity of a pick.
        const QString browser = form + QStringLiteral("_Add");
        const QString line = form + QStringLiteral("_Sele");
        DialogScript dialogs;
        QString footer;
        // Picking opens the quantity dialog from inside this handler, and that dialog's own
        // handler finishes before the click returns. The footer therefore already counts the pick.
        // It is copied out while the browser is open and compared after the dialogs are done.
        dialogs.on(browser, [&footer](QDialog *d) {
            selectGoods(child<DataGrid>(d, "cxGridView"), {QStringLiteral("G1")});
            click(d, "btnSele");
            footer = child<DataGrid>(d, "cxGrid1View")->footerText(QStringLiteral("g_name"));
            // Closing the browser with a pick not yet saved is what brings up the question.
            d->reject();
        });
        dialogs.on(line, [](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(1);
            click(d, "btnOK");
        });
        // No is the answer to the question on closing, and the pick must then leave no row in
        // jxc_tempspxf.
        m_prompter->setDefaultAnswer(PromptAnswer::No);
        click(w.get(), "btnAddOld");
        QCOMPARE(dialogs.shown, (QStringList{browser, line}));
        QCOMPARE(m_prompter->lastText(), question);
        QCOMPARE(value("select count(*) from jxc_tempspxf"), QString("0"));
        QCOMPARE(footer, count);
    }

    void captionAndMenu_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("menu");
        // Transfer and loss share this ending; the count's explanation is worded differently and
        // is written out in full.
        const QString rest = "才能使库存量、账务等信息发生变化。“已审核”状态的单据不允许再修改，“待审核”的允许修改。";
        QTest::newRow("count") << "TF_Kcpd" << "cxGrid2View" << "单据编号："
                               << "说明：“待审核”的盘点单只有变成“已审核”状态后，才会使库存量发生变化。“已审核”状态的单"
                                  "据不允许再修改，“待审核”的单据允许修改"
                               << QStringList{"查看单据(&X)", "删除单据(&Y)", "审核单据(&Z)"};
        QTest::newRow("transfer") << "TF_Kcdb" << "cxGrid21View" << "请输入单据相关信息进行查询："
                                  << "说明：“待审核”的库存调拨单只有变成“已审核”状态后，" + rest
                                  << QStringList{"审核单据(&Y)", "删除单据(&Z)"};
        QTest::newRow("loss and overflow") << "TF_Bsby" << "cxGrid51View" << "请输入单据号或备注信息查询："
                                           << "说明：“待审核”的报损报溢单只有变成“已审核”状态后，" + rest
                                           << QStringList{"审核单据(&Y)", "删除单据(&Z)"};
    }
    void captionAndMenu()
    {
        QFETCH(QString, form);
        QFETCH(QString, grid);
        QFETCH(QString, caption);
        QFETCH(QString, note);
        QFETCH(QStringList, menu);
        const auto w = makeWindow(form);
        w->show();
        w->tabs()->setCurrentIndex(1);
        // The labels are searched by text within the pending tab alone, so the same words on
        // another tab would not satisfy the check. On a failure the message shows the texts that
        // were found.
        QStringList labels;
        for (const QLabel *l : w->tabs()->widget(1)->findChildren<QLabel *>())
            labels << l->text();
        QVERIFY2(labels.contains(caption), qPrintable(labels.join(QLatin1Char('|'))));
        QVERIFY2(labels.contains(note), qPrintable(labels.join(QLatin1Char('|'))));
        auto *list = w->findChild<DataGrid *>(grid);
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 1);
        QMenu m;
        // Row 0 is the one document init() saved for this window, so this is the menu on a
        // document and not on empty space.
        list->populateContextMenu(&m, 0);
        QStringList texts;
        for (QAction *a : m.actions())
            texts << a->text();
        QCOMPARE(texts, menu);
    }

    // The question of "审核全部" (No audits nothing) and the refusal of a
    // cancel outside the document list.
    void auditAllAndCancelOutsideList_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("auditAll");
        // The count asks about all unaudited documents, the other two windows about those in the
        // current list.
        const QString all = "您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）";
        const QString listed = "您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）";
        QTest::newRow("count") << "TF_Kcpd" << all;
        QTest::newRow("transfer") << "TF_Kcdb" << listed;
        QTest::newRow("loss and overflow") << "TF_Bsby" << listed;
    }
    void auditAllAndCancelOutsideList()
    {
        QFETCH(QString, form);
        QFETCH(QString, auditAll);
        const auto w = makeWindow(form);
        w->show();
        w->tabs()->setCurrentIndex(1);
        QCOMPARE(w->pendingGrid()->rowCount(), 1);
        m_prompter->setDefaultAnswer(PromptAnswer::No);
        // Cleared so that the comparison below sees only what this click asks.
        m_prompter->clear();
        click(w.get(), "btn_Check");
        QCOMPARE(m_prompter->texts(), QStringList{auditAll});
        // After No the document is still pending, so the list keeps its row.
        QCOMPARE(w->pendingGrid()->rowCount(), 1);

        w->tabs()->setCurrentIndex(2);
        // Checked before views.at(1) is used, since an index out of range would abort the whole
        // run instead of failing this test.
        QVERIFY(w->kind().views.size() > 1);
        // The second view is chosen through its own radio button, whose name comes from the
        // window's kind, so the test need not know it for each window.
        click(w.get(), qPrintable(w->kind().views.at(1).radioName));
        QCOMPARE(w->currentView(), 1);
        m_prompter->clear();
        click(w.get(), "btn_UnChk");
        QCOMPARE(m_prompter->texts(), QStringList{"取消审核操作只能在“单据表”进行。"});
    }

    void queryPeriodCaption_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::newRow("count") << "TF_Kcpd" << "查询日期：";
        QTest::newRow("transfer") << "TF_Kcdb" << "查询日期：";
        // This window's caption differs from the other two and is expected exactly as written.
        QTest::newRow("loss and overflow") << "TF_Bsby" << "拆分时间：";
    }
    void queryPeriodCaption()
    {
        QFETCH(QString, form);
        QFETCH(QString, caption);
        const auto w = makeWindow(form);
        w->show();
        w->tabs()->setCurrentIndex(2);
        auto *label = w->findChild<QLabel *>(QStringLiteral("lDate3"));
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
    }

    // Without a warehouse to choose, adding goods to a transfer or a loss
    // says so instead of opening an empty browser.
    void addingWithoutWarehouses_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("transfer") << "TF_Kcdb";
        QTest::newRow("loss and overflow") << "TF_Bsby";
    }
    void addingWithoutWarehouses()
    {
        QFETCH(QString, form);
        // The warehouses go after init() has saved its documents and before the window is built,
        // so the window never sees one.
        db::execSql(QStringLiteral("delete from jxc_ckxx"));
        const auto w = makeWindow(form);
        w->show();
        DialogScript dialogs;
        click(w.get(), "btnAddOld");
        // Neither the browser nor the quantity dialog may appear; the message is the only response
        // to the click.
        QCOMPARE(dialogs.shown, QStringList());
        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("请添加仓库信息！")});
        QCOMPARE(m_prompter->records().last().title, QStringLiteral("系统提示"));
    }
};

JXC_TEST_CLASS(TestStockWindowTexts)
#include "tst_stockwindowtexts.moc"
