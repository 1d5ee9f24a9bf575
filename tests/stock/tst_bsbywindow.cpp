// The loss and overflow window's own behaviour on the frame: two operators
// composing under one number, the line dialog of a pending document showing
// the stock of that document's warehouse, the query menus of the grids that
// name documents, and every print read back from its PDF: the document
// through bsby.fr3 and bsby2.fr3 or the window's own layout, the pending
// list and the three query views.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"
#include "roadkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "stock/bsby.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
QString number(const char *prefix, int serial)
{
    return QString::fromLatin1(prefix) + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QString::number(serial);
}

void pickOne(stock::TF_Bsby *w, DialogScript &dialogs, const QString &goods, double qty)
{
    pickThroughBrowser(w, dialogs, QStringLiteral("TF_Bsby_Add"), QStringLiteral("TF_Bsby_Sele"), goods, qty);
}

void chooseWarehouse(stock::TF_Bsby *w, const QString &code)
{
    auto *comCk = child<CodeComboBox>(w, "comCk");
    comCk->setCurrentIndex(comCk->indexOfCode(code));
}

// The texts of a context menu's actions.
QStringList menuTexts(QMenu &menu)
{
    QStringList out;
    for (QAction *a : menu.actions())
        out << a->text();
    return out;
}

void verifyContains(const QString &text, const QStringList &parts)
{
    for (const QString &p : parts)
        QVERIFY2(text.contains(p), qPrintable(p + QStringLiteral(" missing from: ") + text));
}

} // namespace

class TestBsbyWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<LedgerSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        applyHistory({"CJ 2024-03-01 : G1 10x3; G2 6x4", "CJ 2024-03-01 wh=100002 : G2 3x4"});
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    // Two operators composing under one proposed number each see only their
    // own lines; the first to save moves its lines to a number of its own,
    // and the other's document keeps the number with its lines.
    void twoOperatorsKeepTheirLinesApart()
    {
        DialogScript dialogs;
        ctx().gAdminName = QStringLiteral("B");
        stock::TF_Bsby b;
        b.show();
        chooseWarehouse(&b, "100001");
        pickOne(&b, dialogs, "G2", 1);
        ctx().gAdminName = QStringLiteral("admin");
        stock::TF_Bsby a;
        a.show();
        QCOMPARE(child<QLabel>(&a, "jsn")->text(), child<QLabel>(&b, "jsn")->text());
        chooseWarehouse(&a, "100001");
        pickOne(&a, dialogs, "G1", 2);
        QCOMPARE(a.entryGrid()->rowCount(), 1);
        QCOMPARE(a.entryGrid()->text(0, "g_sn"), QString("G1"));
        click(&a, "btnOK");
        // The number holds the other operator's lines: the save takes the next one.
        const QString held = number("BS", 10001);
        const QString next = number("BS", 10002);
        QCOMPARE(dump("select gl_djh,a_name from jxc_bsd"), QStringList{"gl_djh=" + next + ";a_name=admin"});
        QCOMPARE(dump("select gl_djh,g_sn,bs_sl,a_name from jxc_bssp order by id"),
                 (QStringList{"gl_djh=" + held + ";g_sn=G2;bs_sl=1;a_name=B", "gl_djh=" + next + ";g_sn=G1;bs_sl=2;a_name=admin"}));

        // The other operator's document keeps its line and saves as its own.
        ctx().gAdminName = QStringLiteral("B");
        b.refreshEntry();
        QCOMPARE(b.entryGrid()->rowCount(), 1);
        QCOMPARE(b.entryGrid()->text(0, "g_sn"), QString("G2"));
        click(&b, "btnOK");
        QCOMPARE(dump("select h.gl_djh,h.a_name,l.g_sn from jxc_bsd h join jxc_bssp l on l.gl_djh=h.gl_djh order by h.id"),
                 (QStringList{"gl_djh=" + next + ";a_name=admin;g_sn=G1", "gl_djh=" + held + ";a_name=B;g_sn=G2"}));
        ctx().gAdminName = QStringLiteral("admin");
    }

    // A save without lines asks for goods, for either kind and from any tab
    // (F5 saves from every tab); nothing is written.
    void saveWithoutLines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tab");
        QTest::newRow("loss, entry tab") << 0 << 0;
        QTest::newRow("overflow, entry tab") << 1 << 0;
        QTest::newRow("loss, query tab") << 0 << 2;
    }
    void saveWithoutLines()
    {
        QFETCH(int, kind);
        QFETCH(int, tab);
        stock::TF_Bsby w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        child<CodeComboBox>(&w, "comKind")->setCurrentIndex(kind);
        child<QTabWidget>(&w, "cxPage")->setCurrentIndex(tab);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), QString("请选择商品！"));
        QCOMPARE(value("select count(*) from jxc_bsd") + value("select count(*) from jxc_byd"), QString("00"));
    }

    // The line dialog of a pending document shows the stock of that
    // document's warehouse, not the entry tab's.
    void pendingLineDialogShowsItsWarehouseStock()
    {
        saveLossOrOverflow(true, number("BS", 10001), today(), "100002", {{"G2", 1, 4}});
        DialogScript dialogs;
        stock::TF_Bsby w;
        w.show();
        chooseWarehouse(&w, "100001");
        QString shown;
        auto readStock = [&shown](QDialog *d) {
            shown = child<QLabel>(d, "gkc")->text();
            click(d, "btnOK");
        };
        dialogs.on("TF_Bsby_Add", [](QDialog *d) {
            auto *goods = child<DataGrid>(d, "cxGridView");
            QCOMPARE(goods->footerText("g_sn") + goods->footerText("g_name"),
                     QStringLiteral("商品数：") + QString::number(goods->rowCount()));
            selectGoods(goods, {"G2"});
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Bsby_Sele", readStock);
        click(&w, "btnAddOld");
        QCOMPARE(shown.toDouble(), 6.0);  // the entry tab's warehouse
        w.tabs()->setCurrentIndex(1);
        auto *pending = child<DataGrid>(&w, "cxGrid51View");
        QCOMPARE(pending->rowCount(), 1);
        pending->setCurrentRow(0);
        child<DataGrid>(&w, "cxGrid52View")->setCurrentRow(0);
        shown.clear();
        dialogs.on("TF_Bsby_Sele", readStock);
        click(&w, "btnTab2Modi");
        QCOMPARE(dialogs.shown.count("TF_Bsby_Sele"), 2);
        QCOMPARE(shown.toDouble(), 3.0);  // the pending document's warehouse
    }

    // A pending loss and a pending overflow share id 1: each is viewed and
    // deleted as itself.
    void pendingOfEqualIdsViewedAndDeletedAsThemselves()
    {
        const qint64 loss = saveLossOrOverflow(true, number("BS", 10001), today(), "100001", {{"G1", 1, 3}});
        const qint64 overflow = saveLossOrOverflow(false, number("BY", 10001), today(), "100001", {{"G2", 2, 4}});
        QCOMPARE(loss, overflow);
        ReportCapture reports;
        stock::TF_Bsby w;
        w.show();
        w.tabs()->setCurrentIndex(1);
        auto *pending = child<DataGrid>(&w, "cxGrid51View");
        QCOMPARE(pending->rowCount(), 2);
        for (const QString &n : {number("BS", 10001), number("BY", 10001)}) {
            pending->setCurrentRow(rowOf(pending, "gl_djh", n));
            click(&w, "btn_ChaKan");
            const report::Report &r = reports.runs.last().report;
            QCOMPARE(r.variable("title"), QString(n.startsWith("BS") ? "商品报损单" : "商品报溢单"));
            QCOMPARE(r.dataset("frxDBDataset1")->rowCount(), 1);
            QCOMPARE(r.dataset("frxDBDataset1")->value(0, "g_sn").toString(), QString(n.startsWith("BS") ? "G1" : "G2"));
        }
        pending->setCurrentRow(rowOf(pending, "gl_djh", number("BY", 10001)));
        click(&w, "btn_Dele");
        QCOMPARE(pending->rowCount(), 1);
        QCOMPARE(dump("select gl_djh from jxc_bsd"), QStringList{"gl_djh=" + number("BS", 10001)});
        QCOMPARE(dump("select g_sn from jxc_bssp"), QStringList{"g_sn=G1"});
        QCOMPARE(value("select count(*) from jxc_byd"), QString("0"));
        QCOMPARE(value("select count(*) from jxc_bysp"), QString("0"));
    }

    // The grids of the query tab that name documents carry the query's menu,
    // acting on their own row; its cancel keeps the refusal outside the
    // document list.
    void queryMenusActOnTheirOwnRow()
    {
        postLoss(number("BS", 10001), today(), "100001", {{"G1", 1, 3}});
        postLoss(number("BS", 10002), today(), "100001", {{"G2", 2, 4}});
        ReportCapture reports;
        stock::TF_Bsby w;
        w.show();
        w.tabs()->setCurrentIndex(2);

        child<QRadioButton>(&w, "rMxb")->click();
        auto *detail = child<DataGrid>(&w, "cxGrid6View");
        QCOMPARE(detail->rowCount(), 2);
        const int row = rowOf(detail, "gl_djh", number("BS", 10001));
        detail->setCurrentRow(row);
        QMenu menu;
        detail->populateContextMenu(&menu, row);
        QCOMPARE(menuTexts(menu), (QStringList{"查看单据(&Y)", "取消审核(&Z)"}));
        menu.actions().at(0)->trigger();
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.first().report.dataset("frxDBDataset1")->value(0, "gl_djh").toString(),
                 number("BS", 10001));
        m_prompter->clear();
        menu.actions().at(1)->trigger();
        QCOMPARE(m_prompter->texts(), QStringList{"取消审核操作只能在“单据表”进行。"});
        QCOMPARE(value("select count(*) from jxc_bsd where bs_status=1"), QString("2"));

        // The movements of a goods item name documents too.
        child<QRadioButton>(&w, "rHzb")->click();
        auto *movements = child<DataGrid>(&w, "cxGrid5View");
        QVERIFY(movements->rowCount() > 0);
        QMenu moves;
        movements->populateContextMenu(&moves, 0);
        QCOMPARE(menuTexts(moves), (QStringList{"查看单据(&Y)", "取消审核(&Z)"}));

        // In the document list the menu's cancel takes the row's document.
        child<QRadioButton>(&w, "rDjb")->click();
        auto *docs = child<DataGrid>(&w, "cxGrid2View");
        const int second = rowOf(docs, "gl_djh", number("BS", 10002));
        docs->setCurrentRow(second);
        QMenu list;
        docs->populateContextMenu(&list, second);
        list.actions().at(1)->trigger();
        QCOMPARE(dump("select gl_djh from jxc_bsd where bs_status=1"), QStringList{"gl_djh=" + number("BS", 10001)});
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_djh=?", {number("BS", 10002)}), QString("0"));

        // Without the cancel right the menu's cancel is off, as the button is.
        const QString all = roadkit::rightsWithout({});
        addOperator(QStringLiteral("仓管"), QStringLiteral("200002"), all, all, roadkit::rightsWithout({11}), all);
        loginAs(QStringLiteral("仓管"));
        stock::TF_Bsby other;
        other.show();
        other.tabs()->setCurrentIndex(2);
        auto *theirs = child<DataGrid>(&other, "cxGrid2View");
        QCOMPARE(theirs->rowCount(), 1);
        QMenu off;
        theirs->populateContextMenu(&off, 0);
        QVERIFY(!off.actions().at(1)->isEnabled());
        QVERIFY(!child<QAbstractButton>(&other, "btn_UnChk")->isEnabled());
    }

    // The document report: bsby.fr3 with the cost right, bsby2.fr3 without
    // (no prices), the window's own layout when the template is missing;
    // the unsaved document of the entry tab and a saved one of the pending tab.
    void documentPrints_data()
    {
        QTest::addColumn<bool>("shipped");
        QTest::addColumn<bool>("costRight");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("bsby.fr3") << true << true
                                  << QStringList{"单号：", "日期：" + today(), "仓库：主仓库", "经办人：默认员工", "制单人：admin",
                                                 "序号", "商品编号", "单价", "金额", "G1", "商品1", "3.00", "15.00", "合计"}
                                  << QStringList{"出库仓库："};
        QTest::newRow("bsby2.fr3") << true << false
                                   << QStringList{"单号：", "仓库：主仓库", "经办人：默认员工", "商品编号", "G1", "商品1", "合计"}
                                   << QStringList{"单价", "金额", "15.00"};
        QTest::newRow("layout in code") << false << true
                                        << QStringList{"出库仓库：主仓库", "日期：" + today(), "商品名称", "单位", "规格型号",
                                                       "颜色", "数量", "单价", "总金额", "备注", "商品1", "15.00", "合计",
                                                       "经办人：默认员工", "操作员：admin"}
                                        << QStringList{"序号"};
    }
    void documentPrints()
    {
        QFETCH(bool, shipped);
        QFETCH(bool, costRight);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        if (shipped) {
            QDir().mkpath(db::programFolder() + "/report");
            for (const char *f : {"bsby.fr3", "bsby2.fr3"})
                QVERIFY(QFile::copy(QStringLiteral(JXC_SOURCE_DIR "/report/") + f,
                                    db::programFolder() + "/report/" + f));
        }
        ctx().gShowCostPrice = costRight;
        saveLossOrOverflow(false, number("BY", 10001), today(), "100001", {{"G2", 2, 4}});
        DialogScript dialogs;
        ReportCapture reports;
        stock::TF_Bsby w;
        w.show();
        chooseWarehouse(&w, "100001");
        pickOne(&w, dialogs, "G1", 5);
        w.btnPrinXClick();
        w.tabs()->setCurrentIndex(1);
        auto *pending = child<DataGrid>(&w, "cxGrid51View");
        QCOMPARE(pending->rowCount(), 1);
        pending->setCurrentRow(0);
        click(&w, "btn_ChaKan");
        QCOMPARE(reports.runs.size(), 2);

        const QString entry = pdfText(reports.runs.at(0).report);
        QVERIFY2(entry.startsWith("商品报损单"), qPrintable(entry));
        verifyContains(entry, present);
        verifyContains(entry, {number("BS", 10001)});
        for (const QString &a : absent)
            QVERIFY2(!entry.contains(a), qPrintable(a + " in: " + entry));

        const QString saved = pdfText(reports.runs.at(1).report);
        QVERIFY2(saved.startsWith("商品报溢单"), qPrintable(saved));
        verifyContains(saved, {number("BY", 10001), "商品2", "日期：" + today()});
        QCOMPARE(saved.contains("8.00"), costRight);  // the amount 2 x 4
    }

    // The pending list's print and the three query views' prints in both
    // kinds: titles, period, columns and footers.
    void listPrints_data()
    {
        QTest::addColumn<int>("kind");   // -1: the pending tab's print
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("present");
        const QString period = "查询日期：" + QDate::currentDate().toString("yyyy-MM-01") + "至" + today();
        QTest::newRow("pending") << -1 << QString()
                                 << QStringList{"待审核报损报溢单", "打印时间：", "单据号日期仓库名称经办人操作员单据类型备注",
                                                number("BS", 10002), number("BY", 10002), "商品报损", "商品报溢",
                                                "单据数：2"};
        QTest::newRow("loss documents") << 0 << "rDjb"
                                        << QStringList{"商品报损单据表", period, "打印时间：",
                                                       "单据号日期仓库名称经办人操作员备注", number("BS", 10001), "单据数：1"};
        QTest::newRow("loss summary") << 0 << "rHzb"
                                      << QStringList{"商品报损汇总表", period, "商品编号商品名称数量单位规格型号颜色", "G1",
                                                     "合计", "2.00", "记录数：1"};
        QTest::newRow("loss detail") << 0 << "rMxb"
                                     << QStringList{"商品报损明细表", period, "开单日期单据号商品名称数量仓库经办人备注",
                                                    number("BS", 10001), "商品1", "合计", "2.00", "记录数：1"};
        QTest::newRow("overflow documents") << 1 << "rDjb"
                                            << QStringList{"商品报溢单据表", period, number("BY", 10001), "单据数：1"};
        QTest::newRow("overflow summary") << 1 << "rHzb"
                                          << QStringList{"商品报溢汇总表", period, "G2", "合计", "3.00", "记录数：1"};
        QTest::newRow("overflow detail") << 1 << "rMxb"
                                         << QStringList{"商品报溢明细表", period, number("BY", 10001), "分仓库", "3.00",
                                                        "记录数：1"};
    }
    void listPrints()
    {
        QFETCH(int, kind);
        QFETCH(QString, view);
        QFETCH(QStringList, present);
        postLoss(number("BS", 10001), today(), "100001", {{"G1", 2, 3}});
        postOverflow(number("BY", 10001), today(), "100002", {{"G2", 3, 4}});
        saveLossOrOverflow(true, number("BS", 10002), today(), "100001", {{"G1", 1, 3}});
        saveLossOrOverflow(false, number("BY", 10002), today(), "100002", {{"G2", 1, 4}});
        ReportCapture reports;
        stock::TF_Bsby w;
        w.show();
        if (kind < 0) {
            w.tabs()->setCurrentIndex(1);
            click(&w, "btn_Prin");
        } else {
            w.tabs()->setCurrentIndex(2);
            child<CodeComboBox>(&w, "comType")->setCurrentIndex(kind);
            child<QRadioButton>(&w, qPrintable(view))->click();
            click(&w, "btn_Prin3");
        }
        QCOMPARE(reports.runs.size(), 1);
        verifyContains(pdfText(reports.runs.first().report), present);
    }
};

JXC_TEST_CLASS(TestBsbyWindow)
#include "tst_bsbywindow.moc"
