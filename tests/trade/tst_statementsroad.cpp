// A month of selling through the program, offscreen, and the statements
// over it: two sales (one with a gift line) entered and audited on the
// sales desk, a customer return on its window, a receivable registration
// and a collection on the partner-account windows; then the delivery
// statement's net for the customer, the gross-profit summary, the
// salesperson's documents and his staff row agree with each other and with
// what the audits posted.
#include "testregistry.h"

#include "guikit.h"
#include "roadkit.h"
#include "tradekit.h"

#include "accounts/partnerpanel.h"
#include "accounts/statwindow.h"
#include "accounts/xsmlwindows.h"
#include "accounts/ywyxwindow.h"
#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/posting.h"
#include "trade/spxs.h"
#include "trade/xsth.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace tradekit;

namespace {

const QString kCustomer = QStringLiteral("200001");
const QString kStaff = QStringLiteral("王销售");  // handler 100003

double sumOf(const QString &sql) { return value(sql).toDouble(); }

// Picks `code` in a statistics or registration window's partner panel.
void pickPartner(QWidget *w, const QString &code)
{
    auto *panel = w->findChild<accounts::PartnerPanel *>();
    QVERIFY(panel);
    panel->open(true);
    DataGrid *g = panel->grid();
    for (int i = 0; i < g->rowCount(); ++i)
        if (g->text(i, g->columnAt(0)->field()) == code)
            g->setCurrentRow(i);
    QVERIFY(panel->pickCurrent());
}

} // namespace

class TestStatementsRoad : public QObject, roadkit::Road<TradeSet> {
    Q_OBJECT

    // The window `form` opened by `button`, null unless it shows.
    QDialog *open(const char *button, const QString &form)
    {
        QDialog *w = Road::open<QDialog>(button, form);
        return w && w->isVisible() ? w : nullptr;
    }

    // A sale to the customer on the sales desk: `scans` scanned, a gift of
    // `gift` (1 unit) when named, 10 received and the rest on account;
    // saved, then audited from the pending tab as proposed.
    void sell(const QStringList &scans, const QString &gift)
    {
        DialogScript dialogs;
        auto *w = qobject_cast<trade::TF_Spxs *>(open("btn_Menu2_Btn1", QStringLiteral("TF_Spxs")));
        QVERIFY(w);
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(0);
        child<CodeComboBox>(w, "comUser")->setCurrentText(kStaff);
        w->btnSeleGhsClick();
        auto *customers = child<DataGrid>(w, "cxGridGhsView");
        customers->setCurrentRow(rowOf(customers, "kh_sn", kCustomer));
        w->btnGhsOKClick();
        auto *scan = child<QLineEdit>(w, "tSptm");
        for (const QString &code : scans) {
            scan->setText(code);
            QMetaObject::invokeMethod(scan, "returnPressed");
        }
        if (!gift.isEmpty()) {
            dialogs.on("TF_Spxs_Add2", [&](QDialog *d) {
                auto *grid = child<DataGrid>(d, "cxGridView");
                grid->setCurrentRow(rowOf(grid, "g_sn", gift));
                click(d, "btnSele");
                click(d, "btnOK");
            });
            dialogs.on("TF_Spxs_Sele2", [&](QDialog *d) {
                child<CurrencyEdit>(d, "tsl")->setValue(1);
                click(d, "btnOK");
            });
            click(w, "btnZpAdd");
        }
        child<CodeComboBox>(w, "comJsfs")->setCurrentIndex(1);
        child<CurrencyEdit>(w, "tsfje")->setValue(10);
        const QString number = w->number();
        click(w, "btnOK");
        QCOMPARE(value("select ls_status from jxc_lsxsd where gl_djh=?", {number}), QString("0"));
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid2View");
        pending->setCurrentRow(rowOf(pending, "gl_djh", number));
        dialogs.on("TF_Spxs_Check", [&](QDialog *d) { click(d, "btnOK"); });
        w->auditOneClick();
        QCOMPARE(value("select ls_status from jxc_lsxsd where gl_djh=?", {number}), QString("1"));
        w->hide();
    }

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        startRoad(true);
        m_prompter->setDefaultAnswer(PromptAnswer::Yes);
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0,cs_cgyh=0,cs_kc=0,cs_shdj=0,cs_xsje=1,cs_cs013=1,cs_xsdj=0,"
                    "cs_cs001=0,cs_xt=1,cs_xgdj=0,cs_zjews=0");
        db::execSql("update jxc_goods set g_sj=15,g_sj1=14,g_sj2=13,g_sj3=12,g_sj4=11,g_sj5=10,g_iszp=1");
        addLevelCustomer(kCustomer, QStringLiteral("三级客户"), QStringLiteral("1003"));
        const qint64 r = addReceipt(QStringLiteral("CJ24011010001"), QStringLiteral("2024-01-10"),
                                    {{"G1", 50, 10}, {"G2", 50, 20}, {"G3", 50, 5}});
        QCOMPARE(auditCgjh(r).status, AuditStatus::Posted);
    }
    void cleanup() { endRoad(); }

    void monthAcrossTheStatements()
    {
        DialogScript dialogs;
        logIn(QStringLiteral("admin"));

        // --- two sales, the first with a gift of G2 -------------------------------------------------------
        sell({"G1", "G1", "G3"}, QStringLiteral("G2"));
        sell({"G3", "G3", "G3"}, QString());
        QCOMPARE(value("select count(*) from jxc_lsxssp where t_zp='(赠品)'"), QString("1"));

        // --- a customer return of one G1 ------------------------------------------------------------------
        auto *xt = qobject_cast<trade::TF_Xsth *>(open("btn_Menu2_Btn4", QStringLiteral("TF_Xsth")));
        QVERIFY(xt);
        child<CodeComboBox>(xt, "comUser")->setCurrentText(kStaff);
        xt->btnSeleGhsClick();
        auto *customers = child<DataGrid>(xt, "cxGridGhsView");
        customers->setCurrentRow(rowOf(customers, "kh_sn", kCustomer));
        xt->btnGhsOKClick();
        // One goods picked goes through the line dialog: one unit back.
        dialogs.on("TF_Xsth_Sele", [&](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(1);
            click(d, "btnOK");
        });
        dialogs.on("TF_Xsth_Add", [&](QDialog *d) {
            selectGoods(child<DataGrid>(d, "cxGridView"), {"G1"});
            click(d, "btnSele");
            click(d, "btnOK");
        });
        click(xt, "btnAddOld");
        const QString returnNumber = xt->number();
        click(xt, "btnOK");
        QCOMPARE(value("select th_status from jxc_xsthd where gl_djh=?", {returnNumber}), QString("0"));
        child<QTabWidget>(xt, "cxPage")->setCurrentIndex(1);
        dialogs.on("TF_Xsth_Check", [&](QDialog *d) { click(d, "btnOK"); });
        xt->auditOneClick();
        QCOMPARE(value("select th_status from jxc_xsthd where gl_djh=?", {returnNumber}), QString("1"));
        xt->hide();

        // --- a receivable of 40 and a collection of 100, registered and audited ---------------------------
        for (const auto &[button, form, amount] : {std::tuple{"btn_Menu8_Btn1", "TF_Yskdj", 40.0},
                                                   std::tuple{"btn_Menu8_Btn2", "TF_Ysksk", 100.0}}) {
            QDialog *w = open(button, QString::fromLatin1(form));
            QVERIFY(w);
            pickPartner(w, kCustomer);
            dialogs.on(QString::fromLatin1(form) + QStringLiteral("_Sele"), [&](QDialog *d) {
                child<CodeComboBox>(d, "comUser")->setCurrentText(kStaff);
                child<CurrencyEdit>(d, "edtJe")->setValue(amount);
                click(d, "btnOK");
            });
            click(w, "btn_Add");
            click(w, "btn_Check");
            w->hide();
        }
        QCOMPARE(rows("select k_djlx,k_yfje,k_sfje,u_sn from jxc_ysyfk_dj where k_check<>0 order by k_djlx"),
                 (QStringList{"SK|0|100|100003", "YS|40|0|100003"}));

        // --- what the audits posted -----------------------------------------------------------------------
        const double sold = sumOf("select sum(ls_yfje) from jxc_lsxsd where ls_status=1");
        const double returned = sumOf("select sum(th_yfje) from jxc_xsthd where th_status=1");
        QVERIFY(sold > 0 && returned < 0);
        const double net = sold + returned;
        QCOMPARE(value("select sum(gl_zje) from jxc_goodslist where gl_flag in ('xs','xt') and ghs_sn=?", {kCustomer}).toDouble(),
                 net);
        const double profit = sumOf("select sum(gl_lr) from jxc_goodslist where gl_flag in ('xs','xt')");
        // The gift went out at no price: its cost is a loss in the profit.
        QCOMPARE(rows("select gl_zje,gl_lr from jxc_goodslist where gl_flag='xs' and g_sn='G2'"), QStringList{"0|-20"});

        // --- the delivery statement of the customer: its net ----------------------------------------------
        auto *fh = qobject_cast<accounts::StatWindow *>(open("btn_Menu4_Btn4", QStringLiteral("TF_Fhdzd")));
        QVERIFY(fh);
        pickPartner(fh, kCustomer);
        click(fh, "btnSearch2");
        QCOMPARE(fh->partnerCode(), kCustomer);
        QCOMPARE(fh->grid()->sum("gl_zje"), net);
        fh->hide();

        // --- the gross-profit summary --------------------------------------------------------------------
        auto *ml = qobject_cast<accounts::TF_Xsmltj *>(open("btn_Menu4_Btn6", QStringLiteral("TF_Xsmltj")));
        QVERIFY(ml);
        child<QRadioButton>(ml, "rHzb")->click();
        QCOMPARE(ml->summaryGrid()->sum("zje"), net);
        QCOMPARE(ml->summaryGrid()->sum("zlr"), profit);
        ml->hide();

        // --- the salesperson's documents and his staff row ------------------------------------------------
        auto *yw = qobject_cast<accounts::TF_Ywyxstj *>(open("btn_Menu4_Btn7", QStringLiteral("TF_Ywyxstj")));
        QVERIFY(yw);
        auto *staffBox = child<CodeComboBox>(yw, "comUser");
        staffBox->setCurrentIndex(staffBox->findText(kStaff));
        click(yw, "btnSearch1");
        DataGrid *docs = child<DataGrid>(yw, "cxGrid1View");
        QCOMPARE(docs->rowCount(), 3);
        QCOMPARE(docs->sum("yfje"), net);
        QCOMPARE(docs->sum("lr"), profit);
        yw->pages()->setCurrentIndex(1);
        DataGrid *staff = yw->staffGrid();
        const int row = rowOf(staff, "u_sn", "100003");
        QVERIFY(row >= 0);
        QCOMPARE(staff->value(row, "hjje").toDouble(), net);
        // Collected: the amounts received on the documents and the
        // collection, less the registration; the rest is the customer's balance.
        const double paid = sumOf("select sum(ls_sfje) from jxc_lsxsd") + sumOf("select sum(th_sfje) from jxc_xsthd");
        QCOMPARE(staff->value(row, "sfje").toDouble(), paid + 100 - 40);
        QCOMPARE(staff->value(row, "wfje").toDouble(), net - (paid + 100 - 40));
        QCOMPARE(staff->value(row, "wfje").toDouble(),
                 value("select kh_lwje from jxc_khxx where kh_sn=?", {kCustomer}).toDouble());
        staff->setCurrentRow(row);
        QCOMPARE(yw->customerGrid()->sum("hjje"), net);
        QCOMPARE(yw->customerGrid()->sum("sfje"), staff->value(row, "sfje").toDouble());
    }
};

JXC_TEST_CLASS(TestStatementsRoad)
#include "tst_statementsroad.moc"
