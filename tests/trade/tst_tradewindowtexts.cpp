// The sales desk's and the customer return's own words: the pending tab's
// search captions, explanation and buttons, and the question of the sales
// goods and gift browsers closed with picks not taken over.
#include "testregistry.h"

#include "guikit.h"
#include "tradekit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "trade/spxs.h"
#include "trade/xsth.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace tradekit;

namespace {

// A form name other than "TF_Spxs" gives the customer return window, so a mistyped name in a data
// row tests that window instead of failing here.
std::unique_ptr<docframe::DocWindow> makeWindow(const QString &form)
{
    if (form == QLatin1String("TF_Spxs"))
        return std::make_unique<trade::TF_Spxs>();
    return std::make_unique<trade::TF_Xsth>();
}

// Returns the first row whose displayed g_sn equals `goods`, or -1 when no row matches.
int rowOfGoods(DataGrid *grid, const QString &goods)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->text(r, QStringLiteral("g_sn")) == goods)
            return r;
    return -1;
}

} // namespace

class TestTradeWindowTexts : public QObject {
    Q_OBJECT
    std::unique_ptr<TradeSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // QtTest runs init and cleanup around each data row, so the rows share no account set and no
    // recorded questions. The windows are locals of the test functions and are already destroyed
    // when cleanup runs.
    void init()
    {
        m_set = std::make_unique<TradeSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    void pendingTab_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("auditAll");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("labels");  // among the tab's labels
        QTest::newRow("sale") << "TF_Spxs" << "审核数据" << "修改"
                              << QStringList{"请输入单据相关信息进行查询：", "客户名称：",
                                             "说明：“待审核”的销售单不会使库存减少，不影响帐务，且允许修改。"
                                             "“已审核”的单据会影响帐务，且不允许修改。"};
        QTest::newRow("customer return") << "TF_Xsth" << "审核数据" << "更改" << QStringList{"客户/单据号："};
    }
    void pendingTab()
    {
        QFETCH(QString, form);
        QFETCH(QString, auditAll);
        QFETCH(QString, change);
        QFETCH(QStringList, labels);
        const auto w = makeWindow(form);
        w->show();
        w->tabs()->setCurrentIndex(1);
        QCOMPARE(child<QPushButton>(w.get(), "btn_Check")->text(), auditAll);
        QCOMPARE(child<QPushButton>(w.get(), "btn_Date")->text(), change);
        // The search takes labels at any depth of the pending page and leaves out the empty ones.
        // The list is then compared by whole texts: the return's "客户/单据号：" does not count as
        // "客户名称：", and captions beyond the expected ones go unnoticed unless they are ruled out by
        // name below.
        QStringList shown;
        for (const QLabel *l : w->tabs()->widget(1)->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                shown << l->text();
        for (const QString &label : labels)
            QVERIFY2(shown.contains(label), qPrintable(shown.join(QLatin1Char('|'))));
        // The customer return's one caption stands before both of its keys.
        if (form == QLatin1String("TF_Xsth")) {
            QVERIFY2(!shown.contains(QStringLiteral("查询关键字：")), qPrintable(shown.join(QLatin1Char('|'))));
            QVERIFY2(!shown.contains(QStringLiteral("客户名称：")), qPrintable(shown.join(QLatin1Char('|'))));
        }
    }

    void browserClosedWithPicks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QString>("line");
        QTest::newRow("goods") << "btnAddOld" << "TF_Spxs_Add" << "TF_Spxs_Sele";
        QTest::newRow("gifts") << "btnZpAdd" << "TF_Spxs_Add2" << "TF_Spxs_Sele2";
    }
    // Picks one G1 in the browser, closes the browser without taking the pick over and answers No.
    // The pick is held in jxc_tempspxf, so its row count must go from 1 to 0. Both dialog handlers
    // have to be registered before the click that opens the browser, because everything happens
    // inside that click.
    void browserClosedWithPicks()
    {
        QFETCH(QString, button);
        QFETCH(QString, browser);
        QFETCH(QString, line);
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G1','100001',50,10)");
        // G1 may also be given away.
        db::execSql("update jxc_goods set g_kc=50,g_iszp=1 where g_sn='G1'");
        const auto w = makeWindow(QStringLiteral("TF_Spxs"));
        w->show();
        DialogScript dialogs;
        QString picked;
        // `picked` is read while the browser is still open, as the row is gone once the No has
        // been given. The answer is set only after the pick, just ahead of the reject that raises
        // the question.
        dialogs.on(browser, [this, &picked](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            grid->setCurrentRow(rowOfGoods(grid, QStringLiteral("G1")));
            click(d, "btnSele");
            picked = value("select count(*) from jxc_tempspxf");
            m_prompter->setDefaultAnswer(PromptAnswer::No);
            d->reject();
        });
        // Runs nested in the browser's handler: btnSele opens this line dialog, and its OK is what
        // puts the row into jxc_tempspxf.
        dialogs.on(line, [](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(1);
            click(d, "btnOK");
        });
        click(w.get(), qPrintable(button));
        QCOMPARE(picked, QString("1"));
        QCOMPARE(m_prompter->lastText(), QString("所选商品还未保存，是否保存？"));
        QCOMPARE(value("select count(*) from jxc_tempspxf"), QString("0"));
    }
};

JXC_TEST_CLASS(TestTradeWindowTexts)
#include "tst_tradewindowtexts.moc"
