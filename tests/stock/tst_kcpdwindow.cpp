// The stock count window's own rules on the frame: the save's refusals,
// the unsaved lines discarded at each opening (the operator's only), two
// operators composing counts, the audit's pre-check alone and in the audit
// of all, the stale book quantity, and the cancel of every document after
// the last count from the query tab.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/stockaudit.h"
#include "core/db/progress.h"
#include "stock/kcpd.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
QString dayText(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

// Adds goods to the shown window's unsaved count through the browser, each
// counted at the quantity given (the line dialog answers).
void countGoods(stock::TF_Kcpd *w, DialogScript &dialogs, const QList<QPair<QString, double>> &counted)
{
    for (const auto &[goods, qty] : counted) {
        dialogs.on("TF_Kcpd_Add", [goods = goods](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->text(r, "g_sn") == goods)
                    grid->setCurrentRow(r);
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Kcpd_Sele", [qty = qty](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(qty);
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
    }
}

} // namespace

class TestKcpdWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("focus");  // the box the keys go to after it ('' not asked)
        QTest::newRow("no line") << "empty" << "单据中没有业务发生，不能保存！" << "";
        QTest::newRow("a later count") << "count" << "在【%1】日期之后已有盘点单，不能再次盘点！" << "dateCg";
        QTest::newRow("later business") << "sale" << "在【%1】日期之后盘点的商品已发生业务，不能盘点！" << "dateCg";
        QTest::newRow("no handler") << "handler" << "请选择经办人！" << "comUser";
    }
    void saveRefusals()
    {
        QFETCH(QString, situation);
        QFETCH(QString, refusal);
        QFETCH(QString, focus);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        if (situation == QLatin1String("count"))
            saveCount(QStringLiteral("PD99123110001"), dayText(1), QStringLiteral("100002"), {{"G2", 1}});
        if (situation == QLatin1String("handler"))
            db::execSql(QStringLiteral("update jxc_user set u_kc=0"));
        ScriptedPrompter prompter;
        DialogScript dialogs;
        stock::TF_Kcpd w;
        w.show();
        activate(&w);
        if (situation != QLatin1String("empty"))
            countGoods(&w, dialogs, {{"G1", 8}});
        if (situation == QLatin1String("sale"))
            applyHistory({QStringLiteral("XS %1 wh=100002 : G1 1x9 cost=5").arg(dayText(1))});
        prompter.clear();
        child<QWidget>(&w, "btnAddOld")->setFocus();
        click(&w, "btnOK");
        QCOMPARE(prompter.texts(), QStringList{refusal.arg(today())});
        if (!focus.isEmpty()) {
            QWidget *box = child<QWidget>(&w, qPrintable(focus));
            QVERIFY2(box == focused() || box->isAncestorOf(focused()), qPrintable(focused()->objectName()));
        }
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_kcpd where pd_rq=?"), {today()}), QString("0"));
        QCOMPARE(child<DataGrid>(&w, "cxGridView")->rowCount(), situation == QLatin1String("empty") ? 0 : 1);
    }

    // Opening the window again discards the operator's unsaved lines of the
    // proposed number, not another operator's.
    void reopeningDiscardsOwnUnsavedLines()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        ScriptedPrompter prompter;
        DialogScript dialogs;
        ctx().gAdminName = QStringLiteral("B");
        {
            stock::TF_Kcpd b;
            b.show();
            countGoods(&b, dialogs, {{"G2", 3}});
        }
        ctx().gAdminName = QStringLiteral("admin");
        stock::TF_Kcpd w;
        w.show();
        countGoods(&w, dialogs, {{"G1", 8}});
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_kcpdsp")), QString("2"));
        w.hide();
        w.show();
        QCOMPARE(child<DataGrid>(&w, "cxGridView")->rowCount(), 0);
        QCOMPARE(dump(QStringLiteral("select g_sn,a_name from jxc_kcpdsp")), QStringList{"g_sn=G2;a_name=B"});
    }

    // A line changed in the entry tab or in a pending count keeps the
    // count's amount rule; the pending change makes its operator the line's.
    void lineChanges()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        ScriptedPrompter prompter;
        DialogScript dialogs;
        stock::TF_Kcpd w;
        w.show();
        countGoods(&w, dialogs, {{"G1", 8}});
        child<DataGrid>(&w, "cxGridView")->setCurrentRow(0);
        dialogs.on("TF_Kcpd_Sele", [](QDialog *d) {
            QCOMPARE(child<CurrencyEdit>(d, "tsl")->value(), 8.0);
            QVERIFY(!child<CurrencyEdit>(d, "tgpjjj")->isVisibleTo(d));  // no price to edit
            child<CurrencyEdit>(d, "tsl")->setValue(7);
            click(d, "btnOK");
        });
        click(&w, "btnModi");
        QCOMPARE(dump(QStringLiteral("select pd_sl,kc_sl,pd_dj,pd_zje from jxc_kcpdsp")),
                 QStringList{"pd_sl=7;kc_sl=10;pd_dj=5;pd_zje=-15"});
        click(&w, "btnOK");

        ctx().gAdminName = QStringLiteral("li");
        child<QTabWidget>(&w, "cxPage")->setCurrentIndex(1);
        child<DataGrid>(&w, "cxGrid3View")->setCurrentRow(0);
        dialogs.on("TF_Kcpd_Sele", [](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(12);
            click(d, "btnOK");
        });
        click(&w, "btnTab2Modi");
        QCOMPARE(dump(QStringLiteral("select pd_sl,pd_zje,a_name from jxc_kcpdsp")),
                 QStringList{"pd_sl=12;pd_zje=10;a_name=li"});
        QCOMPARE(dump(QStringLiteral("select pd_sl,kc_sl from jxc_kcpd")), QStringList{"pd_sl=12;kc_sl=10"});
    }

    // Two operators composing at once keep their counts apart: each saves
    // its own lines under its own number, and each audit posts its own.
    void twoOperators()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        ScriptedPrompter prompter;
        DialogScript dialogs;
        stock::TF_Kcpd a;
        stock::TF_Kcpd b;
        ctx().gAdminName = QStringLiteral("A");
        a.show();
        ctx().gAdminName = QStringLiteral("B");
        b.show();
        QCOMPARE(child<QLabel>(&a, "jsn")->text(), child<QLabel>(&b, "jsn")->text());  // both proposed the same
        ctx().gAdminName = QStringLiteral("A");
        countGoods(&a, dialogs, {{"G1", 8}});
        ctx().gAdminName = QStringLiteral("B");
        countGoods(&b, dialogs, {{"G2", 5}, {"G1", 9}});
        QCOMPARE(child<DataGrid>(&b, "cxGridView")->rowCount(), 2);
        // B deletes its G1 line: A's stays.
        auto *bLines = child<DataGrid>(&b, "cxGridView");
        for (int r = 0; r < bLines->rowCount(); ++r)
            if (bLines->text(r, "g_sn") == QLatin1String("G1"))
                bLines->setCurrentRow(r);
        click(&b, "btnDel");
        QCOMPARE(dump(QStringLiteral("select g_sn,a_name from jxc_kcpdsp order by id")),
                 QStringList({"g_sn=G1;a_name=A", "g_sn=G2;a_name=B"}));
        click(&b, "btnOK");
        ctx().gAdminName = QStringLiteral("A");
        click(&a, "btnOK");
        QCOMPARE(dump(QStringLiteral("select a_name,pd_sl,kc_sl from jxc_kcpd order by a_name")),
                 QStringList({"a_name=A;pd_sl=8;kc_sl=10", "a_name=B;pd_sl=5;kc_sl=4"}));
        QCOMPARE(value(QStringLiteral("select count(distinct gl_djh) from jxc_kcpd")), QString("2"));
        for (const QString &id : dump(QStringLiteral("select id from jxc_kcpd")))
            QCOMPARE(int(auditKcpd(id.section(QLatin1Char('='), 1).toLongLong()).status), int(AuditStatus::Posted));
        QCOMPARE(dump(QStringLiteral("select g_sn,gl_sl from jxc_goodslist where gl_flag='pd' order by g_sn")),
                 QStringList({"g_sn=G1;gl_sl=-2", "g_sn=G2;gl_sl=1"}));
        QVERIFY(checkInvariants().isEmpty());
    }

    // The line was picked at book 10; a back-dated sale of 2 is audited
    // before the count is saved and audited at 8: the books agree.
    void staleBookQuantity()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        ScriptedPrompter prompter;
        DialogScript dialogs;
        stock::TF_Kcpd w;
        w.show();
        countGoods(&w, dialogs, {{"G1", 8}});
        applyHistory({QStringLiteral("XS %1 : G1 2x20 cost=5").arg(dayText(-1))});
        click(&w, "btnOK");
        child<QTabWidget>(&w, "cxPage")->setCurrentIndex(1);
        w.auditOneClick();
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G1'")), QString("8"));
        QCOMPARE(value(QStringLiteral("select gl_sl from jxc_goodslist where gl_flag='pd'")), QString("0"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // The pre-check stops the audit of one count; the audit of all collects
    // its texts in one box and audits the others.
    void preCheckInTheAudits()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3; G3 5x2"});
        saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G1", 8}}, 5);
        saveCount(QStringLiteral("PD24031010002"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G2", 3}}, 3);
        saveCount(QStringLiteral("PD24031010003"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G3", 5}}, 2);
        applyHistory({"XS 2024-03-11 wh=100002 : G1 1x9 cost=5; G2 1x9 cost=3"});
        ScriptedPrompter prompter;
        stock::TF_Kcpd w;
        w.show();
        child<QTabWidget>(&w, "cxPage")->setCurrentIndex(1);
        auto *pending = child<DataGrid>(&w, "cxGrid2View");
        QCOMPARE(pending->rowCount(), 3);
        pending->setCurrentRow(0);
        prompter.clear();
        w.auditOneClick();
        const QString msg1 = QStringLiteral("在【2024-03-10】日期之后盘点的商品已发生业务，\r\n\r\n不能盘点，该盘点单 PD24031010001 已作废！");
        QCOMPARE(prompter.texts(), QStringList({"您确定要审核当前选中的单据吗！", msg1}));
        QCOMPARE(pending->rowCount(), 3);

        prompter.clear();
        click(&w, "btn_Check");
        QCOMPARE(prompter.texts(),
                 QStringList({"您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）",
                              msg1 + QStringLiteral("在【2024-03-10】日期之后盘点的商品已发生业务，\r\n\r\n不能盘点，该盘点单 "
                                                    "PD24031010002 已作废！")}));
        QCOMPARE(pending->rowCount(), 2);
        QCOMPARE(value(QStringLiteral("select pd_status from jxc_kcpd where gl_djh='PD24031010003'")), QString("1"));
    }

    // The cancel of every document after the last count, from the query tab.
    void cancelAllFromTheQueryTab()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        postCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G1", 10}}, 5);
        applyHistory({"CJ 2024-03-11 : G1 1x5", "XS 2024-03-12 : G2 1x9 cost=3"});
        ScriptedPrompter prompter;
        stock::TF_Kcpd w;
        w.show();
        child<QTabWidget>(&w, "cxPage")->setCurrentIndex(2);
        child<DateEdit>(&w, "tdate1")->setDate(QDate(2024, 3, 1));
        child<QRadioButton>(&w, "rMxb3")->click();
        prompter.clear();
        click(&w, "btnUnChkAll");
        QCOMPARE(prompter.texts(), QStringList{"取消审核操作只能在“单据表”进行。"});
        child<QRadioButton>(&w, "rDjb3")->click();
        QCOMPARE(child<DataGrid>(&w, "cxGrid31View")->rowCount(), 1);
        {
            // Stopped from its progress dialog: nothing is cancelled, and the
            // operator is told so.
            ScriptedProgress progress;
            progress.cancelAt(1);
            prompter.clear();
            click(&w, "btnUnChkAll");
            QCOMPARE(prompter.texts().last(), QString("操作已取消，没有做任何修改。"));
            QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_kdrq>'2024-03-10 23:59:59'")),
                     QString("2"));
        }
        prompter.clear();
        click(&w, "btnUnChkAll");
        QCOMPARE(prompter.texts(),
                 QStringList({"您的操作将取消审核最后一笔库存盘点单：\r\n\r\n单号：PD24031010001，开单日期：2024-03-10，"
                              "\r\n\r\n之后的所有其他业务单据，确认吗？",
                              "取消审核完成，共2个单据，\r\n\r\n取消审核 2 个单据。"}));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_kdrq>'2024-03-10 23:59:59'")),
                 QString("0"));
        QVERIFY(checkInvariants().isEmpty());
    }
};

JXC_TEST_CLASS(TestKcpdWindow)
#include "tst_kcpdwindow.moc"
