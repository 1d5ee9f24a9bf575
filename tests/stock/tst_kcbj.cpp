// Today's reminders: the stock alarm for all warehouses and for one, the
// receivables (latest posting not zero, forbidden customers left out, one
// picked customer, a typed name, "全部客户"), the counts, the print with
// and without sjtxkc.fr3, and the after-login timer of the main window.
#include "testregistry.h"

#include "fixture.h"
#include "kcbooks.h"
#include "guikit.h"
#include "roadkit.h"

#include "app/login.h"
#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "masterdata/mdcommon.h"
#include "stock/kcbj.h"
#include "stock/kcbjlogic.h"
#include "stock/stocklayouts.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace jxc;
using namespace jxc::stock;
using namespace kcbooks;
using namespace guikit;

namespace {

// Runs the statement with its own binds and returns one field of every row as text, in the order
// the database gives the rows. Comparing such a list therefore checks the sort order as well as
// the rows.
QStringList column(const docframe::SqlText &sql, const QString &field)
{
    QStringList out;
    QSqlQuery q = db::run(sql.sql, sql.binds);
    while (q.next())
        out << q.value(field).toString();
    return out;
}

} // namespace

// Qt Test calls init() and cleanup() around every test and every data row, so each starts from
// newly built books and may change them freely. The first tests run the statements alone, the
// later ones drive the window over the same data.
class TestKcbj : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        // The prompter has to exist before the books are built, because posting the history can
        // already ask questions.
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_set = stockBooks();
        // Minimum stocks: G1 holds 5 of 10, G3 exactly its 10, S1 (disabled)
        // 15 of 100.
        db::execSql("update jxc_goods set g_zdkc=10 where g_sn='G1'");
        // Six single pieces of G3 are sold below, and 16 - 6 = 10 equals the minimum. The alarm
        // leaves G3 out, so the limit is strict: 10 of 10 is enough.
        db::execSql("update jxc_goods set g_zdkc=10 where g_sn='G3'");  // holds 10 once sold below
        db::execSql("update jxc_goods set g_zdkc=100,g_jy=1 where g_sn='S1'");
        // G4 has no stock at all, which makes it the case of goods that are short with nothing on
        // hand.
        db::execSql("update jxc_goods set g_zdkc=1 where g_sn='G4'");
        // Customers: 王记 owes 100; 李记 owed, then paid up (latest balance 0);
        // 停用 owes but is forbidden; two postings of one day for 赵记, the
        // later one leaving 30.
        addCustomer("100003", "王记商行");
        addCustomer("100004", "李记超市");
        addCustomer("100005", "停用客户");
        addCustomer("100006", "赵记便利");
        db::execSql("update jxc_khxx set kh_forbid=1 where kh_sn='100005'");
        // Each sale adds its amount less the payment to the customer's balance: 100004 goes to 50,
        // then 50 + 50 - 100 = 0, and 100006 goes to 10, then to 30 on the same day. A query that
        // looked at the date alone could pick the 10.
        applyHistory({"XS 2024-02-01 partner=100003 paid=0 : G3 1x100", "XS 2024-02-01 partner=100004 paid=0 : G3 1x50",
                      "XS 2024-02-03 partner=100004 paid=100 : G3 1x50", "XS 2024-02-01 partner=100005 paid=0 : G3 1x20",
                      "XS 2024-02-04 partner=100006 paid=0 : G3 1x10", "XS 2024-02-04 partner=100006 paid=0 : G3 1x20"});
        // Drops what the setup recorded, since window() ends by checking that there are no
        // records.
        m_prompter->clear();
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    void stockAlarm_data()
    {
        QTest::addColumn<QString>("ck");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("codes");
        // S1 holds 15 of 100 but is disabled, so it is missing here.
        QTest::newRow("all: below the minimum") << "-1" << "" << QStringList{"G4", "G1"};
        QTest::newRow("all: key") << "-1" << "商品1" << QStringList{"G1"};
        // With a warehouse chosen, neither the minimum nor the disabled flag filters: init() sets
        // no minimum for J1 and disables S1, yet both are listed.
        QTest::newRow("one warehouse: everything stocked") << "100003" << "" << QStringList{"G1", "G3", "J1", "S1"};
        QTest::newRow("one warehouse: search code") << "100003" << "s1" << QStringList{"S1"};
    }
    void stockAlarm()
    {
        QFETCH(QString, ck);
        QFETCH(QString, key);
        QFETCH(QStringList, codes);
        QCOMPARE(column(stockAlarmSql(ck, key), "g_sn"), codes);
    }

    void receivables()
    {
        // The customer with balance 0 and the forbidden one who owes 20 are both left out.
        QCOMPARE(column(receivablesSql(), "kh_name"), QStringList({"王记商行", "赵记便利"}));
        QCOMPARE(column(receivablesSql(), "k_ljje"), QStringList({"100", "30"}));
        QCOMPARE(column(receivablesSql("100006"), "kh_name"), QStringList({"赵记便利"}));
        // Asking for a customer by code does not bring back a balance of zero.
        QCOMPARE(column(receivablesSql("100004"), "kh_name"), QStringList());
        QCOMPARE(column(receivablesByNameSql("记"), "kh_name"), QStringList({"王记商行", "赵记便利"}));
        // The typed text is matched against the customer code as well as the name.
        QCOMPARE(column(receivablesByNameSql("100003"), "kh_name"), QStringList({"王记商行"}));
        // The picker offers customers whatever their balance, so 李记 is found here although it owes
        // nothing.
        QCOMPARE(column(customerPickerSql("李"), "kh_name"), QStringList({"李记超市"}));
    }

    // One window goes through both tabs, and later steps rely on what earlier ones leave behind,
    // such as the typed name and gKhSn. Keep the order when adding a step.
    void window()
    {
        TF_Kcbj w;
        w.show();
        auto *tabs = child<QTabWidget>(&w, "cxPage");
        QCOMPARE(tabs->currentIndex(), 0);
        DataGrid *alarm = child<DataGrid>(&w, "cxGrid3View");
        QCOMPARE(alarm->rowCount(), 2);
        QCOMPARE(child<QLabel>(&w, "kctx")->text(), QString("2 条"));
        QCOMPARE(alarm->footerText("g_sn"), QString("商品合计："));
        QCOMPARE(alarm->footerText("g_name"), QString("2"));
        // The receivables are not queried until their tab is opened, so their count is still
        // blank.
        QVERIFY(child<QLabel>(&w, "qktx")->text().isEmpty());
        // Index 0 is the entry for all warehouses, so 3 is the third warehouse. Changing the
        // choice queries at once, without the search button.
        child<CodeComboBox>(&w, "comCk")->setCurrentIndex(3);
        QCOMPARE(alarm->rowCount(), 4);
        shot(&w, "kcbj_alarm");

        // The receivables tab lists every customer who owes.
        tabs->setCurrentIndex(1);
        DataGrid *owed = child<DataGrid>(&w, "cxGrid1View");
        QCOMPARE(owed->rowCount(), 2);
        QCOMPARE(child<QLabel>(&w, "qktx")->text(), QString("2 条"));
        QCOMPARE(owed->textColor(0, "k_ljje"), QColor(Qt::red));

        // A customer picked in the picker.
        click(&w, "btnGhsSele");
        QWidget *picker = child<QWidget>(&w, "RzPanel_Kh");
        QVERIFY(picker->isVisible());
        DataGrid *kh = child<DataGrid>(&w, "cxGridKhView");
        QCOMPARE(kh->rowCount(), 5);  // the forbidden customer is not offered
        masterdata::selectGridRow(kh, "kh_sn", "100006");
        // F5 accepts the selected row: the picker closes, the name is filled in and the list
        // shrinks to that customer.
        QTest::keyClick(&w, Qt::Key_F5);
        QVERIFY(!picker->isVisible());
        QCOMPARE(child<QLineEdit>(&w, "tKhName")->text(), QString("赵记便利"));
        QCOMPARE(owed->rowCount(), 1);
        shot(&w, "kcbj_receivables");

        // A name typed without a pick: the customers whose name contains it,
        // whatever customer another window left in gKhSn.
        ctx().gKhSn = "100003";
        auto *name = child<QLineEdit>(&w, "tKhName");
        name->clear();
        // The event is built by hand so that it can carry a Chinese character as its text, which
        // is what the line edit inserts. Typing, unlike picking, opens the picker already
        // filtered.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "记");
        QApplication::sendEvent(name, &press);
        QVERIFY(picker->isVisible());
        QCOMPARE(kh->rowCount(), 3);
        // Escape closes the picker only. The window stays open and no customer counts as picked,
        // so the next search goes by the typed name.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!picker->isVisible());
        QVERIFY(w.isVisible());
        QVERIFY(w.pickedCustomer().isEmpty());
        click(&w, "btnSearch1");
        // Three customers have this character in their name, but 李记 owes nothing, so two remain.
        QCOMPARE(owed->rowCount(), 2);
        name->setText("李");
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(owed->rowCount(), 0);
        QCOMPARE(child<QLabel>(&w, "qktx")->text(), QString("0 条"));
        // This text stands for no filter and is not searched for as a name.
        name->setText("全部客户");
        click(&w, "btnSearch1");
        QCOMPARE(owed->rowCount(), 2);
        QCOMPARE(ctx().gKhSn, QString("100003"));  // not this window's to change
        // "查询全部客户" clears the choice.
        click(&w, "btnGhsSele");
        child<QCheckBox>(&w, "chkKhAll")->click();
        QVERIFY(name->text().isEmpty());
        QCOMPARE(owed->rowCount(), 2);
        QVERIFY(m_prompter->records().isEmpty());
    }

    void boundOperatorSeesTheirWarehouses()
    {
        setParameter("cs_cgyh", 1);
        db::execSql("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) values "
                    "('100009','仓管','','','0001','','','','')");
        // Role and operator get the same code, so the entry in ck_asn fits either of them.
        ctx().gRoleSn = "100009";
        ctx().gAdminSn = "100009";
        db::execSql("update jxc_ckxx set ck_asn='100009,' where ck_sn='100003'");
        TF_Kcbj w;
        w.show();
        auto *ck = child<CodeComboBox>(&w, "comCk");
        // A bound operator gets no entry for all warehouses, only the one warehouse bound to them.
        QCOMPARE(ck->count(), 1);
        QCOMPARE(ck->currentText(), QString("门市仓"));
        QCOMPARE(child<DataGrid>(&w, "cxGrid3View")->rowCount(), 4);
        // Bound to none: nothing listed, nothing run.
        db::execSql("update jxc_ckxx set ck_asn=''");
        // Showing the window again reads the warehouse list anew, so the change in the table takes
        // effect without a new window.
        w.hide();
        w.show();
        QCOMPARE(ck->count(), 0);
        QVERIFY(child<DataGrid>(&w, "cxGrid3View")->isEmpty());
        QCOMPARE(child<QLabel>(&w, "kctx")->text(), QString("0 条"));
    }

    // The print: the template when it is there, else the window's own layout.
    void print_data()
    {
        QTest::addColumn<bool>("withTemplate");
        // The row without the template runs before the row that writes one.
        QTest::newRow("without sjtxkc.fr3") << false;
        QTest::newRow("with sjtxkc.fr3") << true;
    }
    void print()
    {
        QFETCH(bool, withTemplate);
        if (withTemplate) {
            QDir().mkpath(db::programFolder() + "/report");
            report::Report custom = reminderLayout();
            // The added text is the mark of the template file: it can reach the printed page only
            // if the file was loaded, while all other texts are the same in both rows.
            custom.page.bands[0].addText(QRectF(0, 26, 60, 5), "门店定制");
            QVERIFY(custom.save(db::programFolder() + "/report/sjtxkc.fr3"));
        }
        ReportCapture reports;
        TF_Kcbj w;
        w.show();
        click(&w, "btn_Prin3");
        QCOMPARE(reports.runs.size(), 1);
        const report::Report &r = reports.runs.first().report;
        QCOMPARE(r.variable("ckName"), QString("所有仓库"));
        const QString text = pdfText(r);
        for (const char *s : {"库存报警商品", "当前仓库：所有仓库", "打印日期：", "商品编号", "库存下限", "商品1", "第1页"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + "\n" + text));
        QCOMPARE(text.contains("门店定制"), withTemplate);
        // An empty list prints nothing.
        child<KeywordEdit>(&w, "tkey")->setText("没有这种商品");
        click(&w, "btnSearch3");
        click(&w, "btn_Prin3");
        // Still the one run from the first click, so the second click started no report.
        QCOMPARE(reports.runs.size(), 1);
    }
};

JXC_TEST_CLASS(TestKcbj)

// The main window opens the reminders after login unless cs_tx is off.
class TestKcbjAfterLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }

    void timer_data()
    {
        QTest::addColumn<QString>("tx");
        QTest::addColumn<bool>("shown");
        QTest::newRow("on") << "True" << true;
        // An empty setting counts as on. Of the three values here only "False" keeps the reminders
        // closed.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("off") << "False" << false;
    }
    void timer()
    {
        QFETCH(QString, tx);
        QFETCH(bool, shown);
        // The hooks are shared by the whole program, so they are put back to their defaults before
        // and after the test.
        shellHooks() = ShellHooks();
        jxctest::TempAccountSet set(true);
        std::unique_ptr<jxctest::ListedServerSet> listed;
        if (jxctest::onServer())
            listed = std::make_unique<jxctest::ListedServerSet>(set.serverDatabase());
        ScriptedPrompter prompter;
        db::execSql("update jxc_xtcs set cs_mryt=0");
        const std::unique_ptr<TF_MainForm> logged = roadkit::startLoggedIn(QStringLiteral("admin"));
        TF_MainForm &form = *logged;
        QStringList opened;
        // Windows the registry would show are only noted by object name, so nothing has to be
        // closed.
        form.registry().setShowFunction([&](QDialog *d) { opened << d->objectName(); });
        ctx().setParam("cs_tx", tx);
        // The slot is called directly, so the test does not wait for a timer. cs_tx must be in the
        // context by then.
        form.Timer1Timer();
        QCOMPARE(opened, shown ? QStringList{"TF_Kcbj"} : QStringList{});
        QVERIFY(form.registry().isAvailable("TF_Kccx"));
        shellHooks() = ShellHooks();
        ctx().reset();
    }
};

JXC_TEST_CLASS(TestKcbjAfterLogin)

#include "tst_kcbj.moc"
