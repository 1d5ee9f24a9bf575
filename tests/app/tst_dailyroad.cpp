// The day at a desk, through the real login and main window (on server runs
// the set is a server set the login offers): a purchase receipt entered with
// the keyboard alone (F2, goods code, Enter, quantity, Enter, price, Enter,
// F5), saved with F5 and audited from the pending list's menu (menu key, W)
// and the audit dialog's F5; a sale paid in cash the same way; the summary
// of the period and the stock query show what the two documents did; the
// receipt previewed from the query tab holds its number and lines. With
// JXC_SCREENSHOTS naming a folder each step is grabbed there, the main
// window at 1366x768.
#include "testregistry.h"

#include "guikit.h"
#include "ledgerkit.h"
#include "roadkit.h"

#include "accounts/goodsfilter.h"
#include "accounts/jxchz.h"
#include "app/productinfo.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "report/reportpreview.h"
#include "stock/kccx.h"
#include "trade/cgjh.h"
#include "trade/spxs.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

// The rows of `sql`, each as "a|b|c" with numbers as the program shows them.
QStringList rows(const QString &sql, const QVariantList &binds = {}) { return jxctest::rowTexts(sql, binds); }

// One goods line through a document window's keyboard: F2 opens the goods
// browser with its search box in focus, the code and Enter pick the one
// match and open the line dialog, quantity Enter price Enter put the line
// on the browser's list, F5 hands the list to the document.
void keyLine(DialogScript &dialogs, const QString &browser, const QString &lineDialog, const QString &code,
             const QString &quantity, const QString &price)
{
    dialogs.on(browser, [=](QDialog *d) {
        activate(d);
        QCOMPARE(focused()->objectName(), QString("tkey"));
        type(code);
        key(Qt::Key_Return);
        activate(d);
        key(Qt::Key_F5);
    });
    dialogs.on(lineDialog, [=](QDialog *d) {
        activate(d);
        QCOMPARE(focused()->objectName(), QString("tsl"));
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        type(quantity);
        key(Qt::Key_Return);
        QCOMPARE(focused()->objectName(), QString("tgpjjj"));
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        type(price);
        key(Qt::Key_Return);
        QVERIFY(!d->isVisible());
    });
    key(Qt::Key_F2);
}

// The pending tab of a document window by its key (Ctrl+Tab from the entry
// tab), its only pending document audited from the list's menu and the
// audit dialog confirmed with its F5.
void auditFirstPending(QWidget *w, DialogScript &dialogs, const QString &checkDialog, const QString &number)
{
    auto *tabs = child<QTabWidget>(w, "cxPage");
    activate(w);
    QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 1);
    auto *pending = child<DataGrid>(w, "cxGrid2View");
    QCOMPARE(pending->rowCount(), 1);
    QCOMPARE(pending->text(0, "gl_djh"), number);
    roadkit::screenshot(w, checkDialog + QStringLiteral("_pending"));
    bool confirmed = false;
    dialogs.on(checkDialog, [&](QDialog *d) {
        activate(d);
        roadkit::screenshot(d, checkDialog);
        key(Qt::Key_F5);  // "审核通过(F5)"
        confirmed = d->result() == QDialog::Accepted;
    });
    // The pending list has the keyboard (the tab gives it); its menu key
    // opens the menu of the current document, W chooses "单据审核(&W)".
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(pending->view()));
    QTimer::singleShot(0, [] {
        if (QWidget *menu = QApplication::activePopupWidget())
            QTest::keyClick(menu, Qt::Key_W);
    });
    key(Qt::Key_Menu);
    QVERIFY(confirmed);
    QCOMPARE(pending->rowCount(), 0);
}

} // namespace

class TestDailyRoad : public QObject, roadkit::Road<roadkit::RoadSet> {
    Q_OBJECT

    // The window `form` opened as the operator does: the module's button
    // on the left, then the window's button on the module's page.
    template <class W>
    W *openFrom(const char *module, const char *button, const QString &form)
    {
        m_form->findChild<QAbstractButton *>(QString::fromLatin1(module))->click();
        auto *b = m_form->findChild<QAbstractButton *>(QString::fromLatin1(button));
        if (!b || !b->isVisible())
            return nullptr;
        return open<W>(button, form);
    }

    // The main window at the size of the screen the operator has.
    void shotForm(const QString &file)
    {
        m_form->resize(1366, 768);
        roadkit::screenshot(m_form.get(), file);
    }

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        startRoad(QStringList{QStringLiteral("cgjh*.fr3")});
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0,cs_shdj=0");
        db::execSql("update jxc_goods set g_sj=8 where g_sn='G1'");
        db::execSql("update jxc_goods set g_sj=30 where g_sn='G2'");
        loadParameters();
    }
    void cleanup() { endRoad(); }

    void road()
    {
        DialogScript dialogs;
        ReportCapture reports;
        logIn(QStringLiteral("admin"));
        m_form->show();
        shotForm(QStringLiteral("01_mainform"));

        // --- the purchase receipt --------------------------------------------------------------------------
        auto *cgjh = openFrom<trade::TF_Cgjh>("menu1_btn", "btn_Menu1_Btn1", QStringLiteral("TF_Cgjh"));
        QVERIFY(cgjh && cgjh->isVisible());
        cgjh->resize(1366, 728);
        activate(cgjh);
        const QString receipt = child<QLabel>(cgjh, "jsn")->text();
        QCOMPARE(receipt, QStringLiteral("CJ") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001"));
        keyLine(dialogs, "TF_Cgjh_Add", "TF_Cgjh_Sele", "G1", "10", "5");
        activate(cgjh);
        keyLine(dialogs, "TF_Cgjh_Add", "TF_Cgjh_Sele", "G2", "3", "20.5");
        QCOMPARE(rows("select g_sn,jh_sl,jh_dj,jh_zje from jxc_jhsp where gl_djh=? order by id", {receipt}),
                 QStringList({"G1|10|5|50", "G2|3|20.5|61.5"}));
        QCOMPARE(child<DataGrid>(cgjh, "cxGridView")->rowCount(), 2);
        roadkit::screenshot(cgjh, QStringLiteral("02_cgjh_entry"));
        activate(cgjh);
        m_prompter->clear();
        key(Qt::Key_F5);
        QVERIFY(m_prompter->texts().value(0).startsWith("单据保存后处于“未审核”状态"));
        QCOMPARE(rows("select j_status,j_yfje from jxc_jhd where gl_djh=?", {receipt}), QStringList{"0|111.5"});
        auditFirstPending(cgjh, dialogs, QStringLiteral("TF_Cgjh_Check"), receipt);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(value("select j_status from jxc_jhd where gl_djh=?", {receipt}), QString("1"));
        QCOMPARE(rows("select gl_flag,g_sn,gl_sl,gl_dj,gl_zje,ck_sn from jxc_goodslist where gl_djh=? order by id",
                      {receipt}),
                 QStringList({"cj|G1|10|5|50|100001", "cj|G2|3|20.5|61.5|100001"}));
        QCOMPARE(rows("select g_sn,ck_sn,kc_sl,kc_cbj from jxc_kcsp order by g_sn,ck_sn"),
                 QStringList({"G1|100001|10|5", "G2|100001|3|20.5"}));

        // The receipt previewed from the query tab.
        auto *tabs = child<QTabWidget>(cgjh, "cxPage");
        tabs->setCurrentIndex(2);
        auto *docs = child<DataGrid>(cgjh, "cxGrid1View");
        QCOMPARE(docs->rowCount(), 1);
        QCOMPARE(docs->text(0, "djh"), receipt);
        docs->setCurrentRow(0);
        roadkit::screenshot(cgjh, QStringLiteral("03_cgjh_query"));
        dialogs.on("TF_PrinSele", [](QDialog *d) {
            activate(d);
            key(Qt::Key_Return);
        });
        click(cgjh, "btn_Chakan3");
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().mode, report::PrintMode::Preview);
        {
            report::ReportPreview preview(reports.runs.last().report.prepare());
            preview.resize(1366, 728);
            preview.show();
            QVERIFY(preview.pageCount() >= 1);
            QString text;
            for (int p = 0; p < preview.pageCount(); ++p)
                text += preview.report().pageTexts(p).join(QLatin1Char(' '));
            for (const QString &part : {receipt, QStringLiteral("G1"), QStringLiteral("商品1"), QStringLiteral("G2"),
                                        QStringLiteral("商品2"), QStringLiteral("50.00"), QStringLiteral("61.50")})
                QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
            roadkit::screenshot(&preview, QStringLiteral("04_cgjh_preview"));
        }
        cgjh->reject();

        // --- the sale, paid in cash ---------------------------------------------------------------------------
        auto *spxs = openFrom<trade::TF_Spxs>("menu2_btn", "btn_Menu2_Btn1", QStringLiteral("TF_Spxs"));
        QVERIFY(spxs && spxs->isVisible());
        spxs->resize(1366, 728);
        activate(spxs);
        const QString sale = child<QLabel>(spxs, "jsn")->text();
        keyLine(dialogs, "TF_Spxs_Add", "TF_Spxs_Sele", "G1", "4", "8");
        QCOMPARE(rows("select g_sn,ls_sl,ls_dj,ls_zje from jxc_lsxssp where gl_djh=?", {sale}), QStringList{"G1|4|8|32"});
        roadkit::screenshot(spxs, QStringLiteral("05_spxs_entry"));
        activate(spxs);
        key(Qt::Key_F5);
        QCOMPARE(value("select count(*) from jxc_lsxsd where gl_djh=?", {sale}), QString("1"));
        auditFirstPending(spxs, dialogs, QStringLiteral("TF_Spxs_Check"), sale);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rows("select gl_flag,g_sn,gl_sl,gl_dj,gl_zje from jxc_goodslist where gl_djh=?", {sale}),
                 QStringList{"xs|G1|4|8|32"});
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'"), QString("6"));
        // Paid in cash at the counter: received in full, not through a
        // payment service, nothing left on the customer's account.
        QCOMPARE(rows("select kh_sn,ls_yfje,ls_sfje,ls_zftype,ls_status from jxc_lsxsd where gl_djh=?", {sale}),
                 QStringList{"100001|32|32||1"});
        QCOMPARE(rows("select k_djlx,k_yfje,k_sfje,k_ljje from jxc_ysyfk where gl_djh=?", {sale}),
                 QStringList{"XS|32|32|0"});
        QCOMPARE(value("select kh_lwje from jxc_khxx where kh_sn='100001'"), QString("0"));
        spxs->reject();

        // --- the statistics -------------------------------------------------------------------------------------
        auto *jxchz = openFrom<accounts::TF_Jxchz>("menu4_btn", "btn_Menu4_Btn2", QStringLiteral("TF_Jxchz"));
        QVERIFY(jxchz && jxchz->isVisible());
        jxchz->filter()->tdate1->setDate(QDate::currentDate());
        jxchz->filter()->tdate2->setDate(QDate::currentDate());
        jxchz->btnSearch1Click();
        DataGrid *summary = jxchz->grid();
        const QStringList fields{"g_sn", "gl_kc", "rksl", "rkzje", "cksl", "glkc", "glkczje"};
        QCOMPARE(gridRows(summary, fields), QStringList({"G1|0|10|50|4|6|30", "G2|0|3|61.5|0|3|61.5"}));
        roadkit::screenshot(jxchz, QStringLiteral("06_jxchz"));
        jxchz->reject();

        auto *kccx = openFrom<stock::TF_Kccx>("menu4_btn", "img_Menu4_Cangku", QStringLiteral("TF_Kccx"));
        QVERIFY(kccx && kccx->isVisible());
        DataGrid *stock = kccx->currentGrid();
        QVERIFY(rowOf(stock, "g_sn", "G1") >= 0 && rowOf(stock, "g_sn", "G2") >= 0);
        const QStringList stockFields{"g_sn", "kcsl", "xssl", "cbjj", "kczje"};
        QCOMPARE(gridRows(stock, stockFields).filter(QRegularExpression("^G[12]\\|")),
                 QStringList({"G1|6|4|5|30", "G2|3|0|20.5|61.5"}));
        roadkit::screenshot(kccx, QStringLiteral("07_kccx"));
        kccx->reject();
        shotForm(QStringLiteral("08_mainform_after"));
    }
};

JXC_TEST_CLASS(TestDailyRoad)
#include "tst_dailyroad.moc"
