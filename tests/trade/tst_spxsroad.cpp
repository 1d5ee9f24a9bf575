// The road of a sale through the program, offscreen: "商品销售" opened from
// the main window (refused without the rights); a customer of level 1003
// with graded prices; a line with discount 0.9 from the browser and the line
// dialog, a gift from the gift browser, one goods scanned twice; the kit
// picker; the save with the rest to the customer's account and a short
// prepayment; the audit through the dialog settled by the amount received;
// the three query views and the print; the cancel refused without the right,
// then done. Screenshots go to /tmp/shots.
#include "testregistry.h"

#include "guikit.h"
#include "roadkit.h"
#include "tradekit.h"

#include "app/login.h"
#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/books/ledger.h"
#include "core/books/posting.h"
#include "docframe/docquery.h"
#include "trade/spxs.h"
#include "trade/xsth.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace jxc;
using namespace guikit;
using namespace tradekit;

namespace {

QString todayText() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

void spxsShot(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    QTest::qWait(50);
    QCoreApplication::processEvents();
    w->grab().save(QStringLiteral("/tmp/shots/spxs_%1.png").arg(name));
}

void setStock(const QString &goods, double quantity)
{
    db::execSql(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl) values (?,'100001',?)"), {goods, quantity});
    db::execSql(QStringLiteral("update jxc_goods set g_kc=? where g_sn=?"), {quantity, goods});
}

} // namespace

class TestSpxsRoad : public QObject, roadkit::Road<TradeSet> {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        startRoad(true);
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0,cs_cgyh=0,cs_kc=0,cs_shdj=0,cs_xsje=1,cs_cs013=1,cs_xsdj=0,"
                    "cs_cs001=1,cs_xsjgts=1,cs_jhzk=1,cs_zjews=0,cs_activatets=1");
        db::execSql("update jxc_goods set g_sj=11,g_sj1=10.5,g_sj2=10,g_sj3=9.5,g_sj4=9,g_sj5=8.5,g_iszp=1");
        db::execSql("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kh_lwje,kh_default,"
                    "kh_pl,kh_forbid,kt_name,z_name,kt_sn) values ('200001','三级客户','SJKH','张三','0531-1','济南','',0,0,0,0,"
                    "'三级','',"
                    "'1003')");
        setStock("G1", 50);
        setStock("G2", 50);
        setStock("G3", 50);
        // A sales clerk who sells, audits and sees sale prices, without the
        // right to cancel an audit.
        addOperator(QStringLiteral("100002"), QStringLiteral("销售员"), QString(), QStringLiteral("00000000000001"));
        db::execSql("update jxc_role set xsgl='11000000000000001' where r_sn='200002'");
    }
    void cleanup() { endRoad(); }

    // Typing in the customer edit filters the drop panel by name, search
    // code, number, telephone, contact person or address: the contact person
    // finds the customer on the desk and on the customer return.
    void customerPanelFindsTheContactPerson_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::newRow("sales desk") << true;
        QTest::newRow("customer return") << false;
    }
    void customerPanelFindsTheContactPerson()
    {
        QFETCH(bool, sale);
        loginAs(QStringLiteral("admin"));
        db::execSql("update jxc_khxx set kh_lxr='Zhang Lin' where kh_sn='200001'");
        std::unique_ptr<docframe::DocWindow> w;
        if (sale)
            w = std::make_unique<trade::TF_Spxs>();
        else
            w = std::make_unique<trade::TF_Xsth>();
        w->show();
        auto *tghs = child<QLineEdit>(w.get(), "tghs");
        tghs->clear();
        QTest::keyClicks(tghs, QStringLiteral("zhang"));
        auto *customers = child<DataGrid>(w.get(), "cxGridGhsView");
        QVERIFY(w->partnerPanelShown());
        QCOMPARE(customers->rowCount(), 1);
        QCOMPARE(customers->text(0, "kh_sn"), QString("200001"));
    }

    void road()
    {
        DialogScript dialogs;
        ReportCapture reports;
        logIn(QStringLiteral("销售员"));
        QVERIFY(ctx().gShowSalePrice);
        auto *w = open<trade::TF_Spxs>("btn_Menu2_Btn1", "TF_Spxs");
        QVERIFY(w && w->isVisible());
        w->resize(1280, 720);
        const QString number = QStringLiteral("XS") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001");
        QCOMPARE(child<QLabel>(w, "jsn")->text(), number);
        auto *tghs = child<QLineEdit>(w, "tghs");
        QCOMPARE(tghs->text(), QString("普通客户"));
        auto *handlers = child<CodeComboBox>(w, "comUser");
        QVERIFY(handlers->findText("王销售") >= 0);
        QVERIFY(handlers->findText("李采购") < 0);  // sales handlers only
        handlers->setCurrentText("王销售");
        QCOMPARE(child<CodeComboBox>(w, "comCk")->currentText(), QString("主仓库"));
        QVERIFY(!child<QPushButton>(w, "btnWxsk")->isVisible());  // no merchant set

        // The customer of level 1003.
        w->btnSeleGhsClick();
        auto *customers = child<DataGrid>(w, "cxGridGhsView");
        customers->setCurrentRow(rowOf(customers, "kh_sn", "200001"));
        w->btnGhsOKClick();
        QCOMPARE(tghs->text(), QString("三级客户"));

        // A line of G1 through the browser and the line dialog: price of
        // level 3, discount 0.9, quantity 2.
        dialogs.on("TF_Spxs_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QCOMPARE(grid->text(rowOf(grid, "g_sn", "G1"), "kc_sl"), QString("50"));
            grid->setCurrentRow(rowOf(grid, "g_sn", "G1"));
            spxsShot(d, "browser");
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Spxs_Sele", [&](QDialog *d) {
            QCOMPARE(child<CurrencyEdit>(d, "tgpjjj")->value(), 9.5);
            QVERIFY(child<QWidget>(d, "tdzl")->isVisible());
            child<CurrencyEdit>(d, "tdzl")->setValue(0.9);
            child<CurrencyEdit>(d, "tsl")->setValue(2);
            QCOMPARE(child<CurrencyEdit>(d, "tzje")->value(), 17.1);
            spxsShot(d, "linedialog");
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        // A gift of G2.
        dialogs.on("TF_Spxs_Add2", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            grid->setCurrentRow(rowOf(grid, "g_sn", "G2"));
            click(d, "btnSele");
            spxsShot(d, "giftbrowser");
            click(d, "btnOK");
        });
        dialogs.on("TF_Spxs_Sele2", [&](QDialog *d) {
            QVERIFY(!child<QWidget>(d, "tgpjjj")->isVisible());
            child<CurrencyEdit>(d, "tsl")->setValue(1);
            click(d, "btnOK");
        });
        click(w, "btnZpAdd");
        // G3 scanned twice: one line of 2.
        auto *scan = child<QLineEdit>(w, "tSptm");
        for (int i = 0; i < 2; ++i) {
            scan->setText("G3");
            QMetaObject::invokeMethod(scan, "returnPressed");
        }
        const double cost3 = getCbjAtDate("G3", "100001", todayText());
        QCOMPARE(rows("select g_sn,ls_dj,ls_dzl,ls_sl,ls_zje,t_zp from jxc_lsxssp where gl_djh=? order by id", {number}),
                 QStringList({"G1|9.5|0.9|2|17.1|", "G2|0|1|1|0|(赠品)", "G3|9.5|1|2|19|"}));
        QCOMPARE(value("select ls_zcb from jxc_lsxssp where gl_djh=? and g_sn='G3'", {number}).toDouble(), cost3 * 2);
        QCOMPARE(child<CurrencyEdit>(w, "tyfje")->value(), 36.1);
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(0);
        spxsShot(w, "entry");

        // The kit picker, looked at and left.
        db::execSql("update jxc_goods set g_tssp=1 where g_sn='G1'");
        db::execSql("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) values ('G1','G2',2,'','admin'),"
                    "('G1','G3',1,'','admin')");
        dialogs.on("TF_Spxs_Clsele", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gsn")->text(), QString("G1"));
            QCOMPARE(child<DataGrid>(d, "cxGrid1View")->rowCount(), 2);
            spxsShot(d, "kitpicker");
        });
        click(w, "btnTlck");
        QCOMPARE(value("select count(*) from jxc_lsxssp where gl_djh=?", {number}), QString("3"));

        // Save: rest to the account, received 10, no prepayment: the question.
        child<CodeComboBox>(w, "comJsfs")->setCurrentIndex(1);
        child<CurrencyEdit>(w, "tsfje")->setValue(10);
        m_prompter->setDefaultAnswer(PromptAnswer::Yes);
        m_prompter->clear();
        click(w, "btnOK");
        QVERIFY2(m_prompter->texts().value(0).startsWith("该客户当前的预付款余额为：0"), qPrintable(m_prompter->texts().join("/")));
        QCOMPARE(rows("select kh_sn,ck_sn,u_sn,ls_yfje,ls_sfje,ls_jsfs,ls_status from jxc_lsxsd where gl_djh=?", {number}),
                 QStringList{"200001|100001|100003|36.1|10|1|0"});
        QCOMPARE(value("select log_note from jxc_log order by rowid desc limit 1"),
                 QString("增加未审核销售单") + number + "，共3种商品");

        // The pending tab; the audit through the dialog settled by the amount received.
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid2View");
        QCOMPARE(pending->rowCount(), 1);
        QCOMPARE(child<DataGrid>(w, "cxGrid3View")->rowCount(), 3);
        spxsShot(w, "pending");
        dialogs.on("TF_Spxs_Check", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gl_djh")->text(), number);
            child<CodeComboBox>(d, "comJsfs")->setCurrentIndex(0);
            child<CurrencyEdit>(d, "tssje")->setValue(30);
            spxsShot(d, "check");
            click(d, "btnOK");
        });
        w->auditOneClick();
        QCOMPARE(pending->rowCount(), 0);
        QCOMPARE(rows("select ls_status,ls_checker,ls_yfje,ls_sfje,ls_yhje,ls_jsfs from jxc_lsxsd where gl_djh=?", {number}),
                 QStringList{"1|销售员|36.1|30|6.1|0"});
        QCOMPARE(value("select ls_zje from jxc_lsxssp where gl_djh=? and g_sn='00000000'", {number}), QString("-6.1"));
        QCOMPARE(rows("select g_sn,gl_sl,gl_zje from jxc_goodslist where gl_djh=? and gl_flag='xs' order by id", {number}),
                 QStringList({"G1|2|17.1", "G2|1|0", "G3|2|19", "00000000|0|-6.1"}));
        QVERIFY(value("select gl_lr from jxc_goodslist where gl_djh=? and g_sn='G2'", {number}).toDouble() < 0);
        QCOMPARE(rows("select g_sn,kc_sl,kc_xssl from jxc_kcsp where ck_sn='100001' order by g_sn"),
                 QStringList({"G1|48|2", "G2|49|1", "G3|48|2"}));
        QCOMPARE(rows("select g_sn,g_kc from jxc_goods where g_sn in ('G1','G2','G3') order by g_sn"),
                 QStringList({"G1|48", "G2|49", "G3|48"}));
        QCOMPARE(value("select kh_lwje from jxc_khxx where kh_sn='200001'"), QString("0"));
        QCOMPARE(value("select kb_dj from jxc_khbj where kh_sn='200001' and g_sn='G1'"), QString("9.5"));
        QCOMPARE(value("select log_note from jxc_log where log_note like '审核销售单%' order by rowid desc limit 1"),
                 QString("审核销售单") + number + "，共3种商品");

        // The query tab: three views and the print.
        tabs->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid11View");
        QCOMPARE(docs->rowCount(), 1);
        QCOMPARE(docs->text(0, "yfje") + "|" + docs->text(0, "sfje") + "|" + docs->text(0, "yhje") + "|" + docs->text(0, "wfje"),
                 QString("36.1|30|6.1|0"));
        QCOMPARE(child<DataGrid>(w, "cxGrid12View")->rowCount(), 4);
        spxsShot(w, "query");
        child<QRadioButton>(w, "rHzb")->click();
        QCOMPARE(child<DataGrid>(w, "cxGrid33View")->rowCount(), 4);  // the payment difference included
        child<QRadioButton>(w, "rMxb")->click();
        auto *detail = child<DataGrid>(w, "cxGrid5View");
        QCOMPARE(detail->rowCount(), 4);
        QVERIFY(detail->column("lr")->isVisible());
        click(w, "btn_Prin3");
        QCOMPARE(reports.runs.last().templateName(), QString("spxsmxb.fr3"));
        child<QRadioButton>(w, "rDjb")->click();
        docs->setCurrentRow(0);
        reports.runs.clear();
        click(w, "btn_Chakan3");
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), QString("spxs.fr3"));

        // Cancel: refused without the right, then done; the books are back
        // but the last price stays.
        QVERIFY(!child<QPushButton>(w, "btn_UnChk")->isEnabled());
        docframe::DocQuery q(trade::spxsKind());
        m_prompter->clear();
        QVERIFY(!q.cancelAudit(0, number));
        db::execSql("update jxc_role set xsgl='11000000000100001' where r_sn='200002'");
        QVERIFY(q.cancelAudit(0, number));
        QCOMPARE(value("select ls_status from jxc_lsxsd where gl_djh=?", {number}), QString("0"));
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_djh=?", {number}), QString("0"));
        QCOMPARE(rows("select g_sn,kc_sl from jxc_kcsp where ck_sn='100001' order by g_sn"),
                 QStringList({"G1|50", "G2|50", "G3|50"}));
        QCOMPARE(value("select kb_dj from jxc_khbj where kh_sn='200001' and g_sn='G1'"), QString("9.5"));
        QCOMPARE(value("select log_note from jxc_log order by rowid desc limit 1"), QString("取消审核商品销售单：") + number);
    }

    // Again by a counter clerk who may not see sale prices, with the audit
    // on save and the time of day: each question once, the sale audited at
    // its save with its time, gross profit hidden, the print without prices
    // only, the cancel refused by the checker rule, then done.
    void roadAuditedAtSaveWithTheTimeOfDay()
    {
        DialogScript dialogs;
        ReportCapture reports;
        db::execSql("update jxc_xtcs set cs_shdj=1,cs_cs014=1,cs_cs010=1,cs_kc=1");
        db::execSql("update jxc_kcsp set kc_sl=1 where g_sn='G1'");
        db::execSql("update jxc_goods set g_kc=1 where g_sn='G1'");
        addOperator(QStringLiteral("100004"), QStringLiteral("营业员"), QString(), QStringLiteral("00000000000000"));
        db::execSql("update jxc_role set xsgl='11000000000100001' where r_sn='200004'");
        logIn(QStringLiteral("营业员"));
        QVERIFY(!ctx().gShowSalePrice);
        auto *w = open<trade::TF_Spxs>("btn_Menu2_Btn1", "TF_Spxs");
        QVERIFY(w && w->isVisible());
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        const QString number = child<QLabel>(w, "jsn")->text();

        // F2 with the customer panel shown filters it again by its find box
        // and adds no goods.
        w->btnSeleGhsClick();
        auto *customers = child<DataGrid>(w, "cxGridGhsView");
        auto *find = child<QLineEdit>(w, "tkey");
        find->setText("SJKH");
        QCOMPARE(customers->rowCount(), 1);
        customers->clearFilter();
        QVERIFY(customers->rowCount() > 1);
        QTest::keyClick(find, Qt::Key_F2);
        QCOMPARE(customers->rowCount(), 1);
        QVERIFY(find->hasFocus());
        QVERIFY(!dialogs.shown.contains("TF_Spxs_Add"));
        customers->setCurrentRow(0);
        w->btnGhsOKClick();
        QCOMPARE(child<QLineEdit>(w, "tghs")->text(), QString("三级客户"));

        // Two of G1 (one in stock) and one of G3, scanned.
        auto *scan = child<QLineEdit>(w, "tSptm");
        for (const char *code : {"G1", "G1", "G3"}) {
            scan->setText(code);
            QMetaObject::invokeMethod(scan, "returnPressed");
        }
        QCOMPARE(rows("select g_sn,ls_dj,ls_sl,ls_zje from jxc_lsxssp where gl_djh=? order by id", {number}),
                 QStringList({"G1|9.5|2|19", "G3|9.5|1|9.5"}));

        // Saved with the rest to the account: the shortage and the
        // prepayment asked once each, then the sale is audited at once.
        child<CodeComboBox>(w, "comJsfs")->setCurrentIndex(1);
        child<CurrencyEdit>(w, "tsfje")->setValue(0);
        m_prompter->setDefaultAnswer(PromptAnswer::Yes);
        m_prompter->clear();
        click(w, "btnOK");
        const QStringList asked = m_prompter->texts();
        QCOMPARE(asked.filter("预付款余额").size(), 1);
        QCOMPARE(asked.filter("负库存").size(), 1);
        const QStringList header = rows("select ls_status,ls_checker,ls_xsrq from jxc_lsxsd where gl_djh=?", {number});
        QCOMPARE(header.size(), 1);
        QCOMPARE(header.first().section('|', 0, 1), QString("1|营业员"));
        const QString when = header.first().section('|', 2);
        QVERIFY2(QRegularExpression("^" + todayText() + " \\d\\d:\\d\\d:\\d\\d$").match(when).hasMatch(), qPrintable(when));
        QCOMPARE(rows("select distinct gl_kdrq from jxc_goodslist where gl_djh=?", {number}), QStringList{when});
        QCOMPARE(rows("select g_sn,kc_sl from jxc_kcsp where ck_sn='100001' and g_sn in ('G1','G3') order by g_sn"),
                 QStringList({"G1|-1", "G3|49"}));
        QCOMPARE(value("select kh_lwje from jxc_khxx where kh_sn='200001'"), QString("28.5"));
        QCOMPARE(child<QLabel>(w, "jsn")->text(),
                 QStringLiteral("XS") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10002"));

        // The query: gross profit hidden; the print offers only the style
        // without prices.
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(2);
        child<QRadioButton>(w, "rMxb")->click();
        auto *detail = child<DataGrid>(w, "cxGrid5View");
        QCOMPARE(detail->rowCount(), 2);
        QVERIFY(!detail->column("lr")->isVisible());
        child<QRadioButton>(w, "rDjb")->click();
        auto *docs = child<DataGrid>(w, "cxGrid11View");
        QCOMPARE(docs->rowCount(), 1);
        docs->setCurrentRow(0);
        dialogs.on("TF_PrinSele", [&](QDialog *d) {
            QVERIFY(!child<QRadioButton>(d, "rPrin1")->isEnabled());
            QVERIFY(child<QRadioButton>(d, "rPrin2")->isChecked());
            d->accept();
        });
        reports.runs.clear();
        click(w, "btn_Chakan3");
        QVERIFY(dialogs.shown.contains("TF_PrinSele"));
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), QString("spxs4.fr3"));

        // The cancel: refused while it stands as audited by another clerk
        // without the right to cancel, then done by the clerk who audited it.
        docframe::DocQuery q(trade::spxsKind());
        db::execSql("update jxc_lsxsd set ls_checker='销售员' where gl_djh=?", {number});
        m_prompter->clear();
        QVERIFY(!q.cancelAudit(0, number));
        QVERIFY2(m_prompter->texts().value(0).contains("的审核人：销售员"), qPrintable(m_prompter->texts().join("/")));
        QCOMPARE(value("select ls_status from jxc_lsxsd where gl_djh=?", {number}), QString("1"));
        db::execSql("update jxc_lsxsd set ls_checker='营业员' where gl_djh=?", {number});
        QVERIFY(q.cancelAudit(0, number));
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_djh=?", {number}), QString("0"));
        QCOMPARE(rows("select g_sn,kc_sl from jxc_kcsp where ck_sn='100001' and g_sn in ('G1','G3') order by g_sn"),
                 QStringList({"G1|1", "G3|50"}));
        QCOMPARE(value("select kh_lwje from jxc_khxx where kh_sn='200001'"), QString("0"));
    }
};

JXC_TEST_CLASS(TestSpxsRoad)
#include "tst_spxsroad.moc"
