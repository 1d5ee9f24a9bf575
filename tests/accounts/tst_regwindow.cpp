// The registration list window and its editor, driven by their object names:
// the partner pick, add with audit on save, audit all, the popup, the
// operator bound to warehouses, the opening voucher of a new customer, the
// prints and the designer buttons of their templates.
#include "testregistry.h"

#include "accountskit.h"
#include "guikit.h"
#include "otherdesk.h"

#include "accounts/ledgers.h"
#include "accounts/partnerpanel.h"
#include "accounts/registrations.h"
#include "admin/bbsj.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "masterdata/partners/partnerlogic.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace jxc;
using namespace jxc::accounts;
using namespace accountskit;
using guikit::child;
using guikit::click;

namespace {

// Picks a partner in the window's panel by its code.
void pickPartner(QWidget *w, const QString &code)
{
    auto *tghs = child<QLineEdit>(w, "tghs");
    auto *panel = w->findChild<PartnerPanel *>();
    // The panel is opened before its grid is read, and the pick acts on whichever row is current
    // at the end.
    panel->open(true);
    DataGrid *g = panel->grid();
    // The loop has no break, so with several equal codes the last one would become current. With
    // no match the current row stays as it was and pickCurrent() still runs on it, so callers
    // should pass a code that is in the panel and check partnerCode() where it matters.
    for (int i = 0; i < g->rowCount(); ++i)
        if (g->text(i, g->columnAt(0)->field()) == code)
            g->setCurrentRow(i);
    panel->pickCurrent();
    Q_UNUSED(tghs);
}

// Fills and saves the editor.
guikit::DialogScript::Handler saveEditor(double amount, const QDate &date = QDate())
{
    // Amount and date are captured by value because the handler runs long after this function has
    // returned, when the dialog is up. A default QDate is invalid, so leaving the argument out
    // keeps the date the editor itself proposes. Both fields are filled before btnOK, which saves
    // what they hold at that moment.
    return [amount, date](QDialog *d) {
        if (date.isValid())
            child<DateEdit>(d, "dateCg")->setDate(date);
        child<CurrencyEdit>(d, "edtJe")->setValue(amount);
        click(d, "btnOK");
    };
}

} // namespace

// Each case declares its AccountsSet before the windows it builds. Locals are destroyed in reverse
// order, so the windows go first and the data they were listing outlives them; keep that order in
// new cases.
class TestRegistrationWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Add needs a picked partner; the editor shows the picked partner's
    // name even after the panel's grid moved to another row.
    void addShowsPickedPartner()
    {
        AccountsSet set;
        ScriptedPrompter p;
        guikit::DialogScript script;
        // A further customer gives the panel's grid another row to move to once 100002 has been
        // picked.
        ledgerkit::addCustomer(QStringLiteral("100003"), QStringLiteral("东方客户"));
        TF_Yskdj w;
        w.show();
        // No partner is picked yet, so this click may only end in the prompt. The empty
        // script.shown proves that no editor was opened behind it.
        click(&w, "btn_Add");
        QCOMPARE(p.lastText(), QStringLiteral("请选择客户！"));
        QVERIFY(script.shown.isEmpty());

        pickPartner(&w, QStringLiteral("100002"));
        QCOMPARE(w.partnerCode(), QStringLiteral("100002"));
        QCOMPARE(child<QLineEdit>(&w, "tghs")->text(), QStringLiteral("新华客户"));
        // Moves the grid's current row after the pick. The editor has to take its partner from the
        // window's picked code, not from the row that happens to be current when Add is clicked.
        w.partnerPanel()->grid()->setCurrentRow(w.partnerPanel()->grid()->rowCount() - 1);
        QString shownName;
        // Registered before the click because the dialog is handled inside it; that is also why
        // capturing shownName by reference works and why it can be compared straight afterwards. A
        // failing QCOMPARE in here leaves only the lambda, so the editor would then not be saved
        // and the row count below would fail too.
        script.on(QStringLiteral("TF_Yskdj_Sele"), [&](QDialog *d) {
            shownName = child<QLabel>(d, "lblName")->text();
            QCOMPARE(d->windowTitle(), QStringLiteral("增加应收款"));
            saveEditor(75)(d);
        });
        click(&w, "btn_Add");
        QCOMPARE(shownName, QStringLiteral("新华客户"));
        QCOMPARE(w.grid()->rowCount(), 1);
        QCOMPARE(w.grid()->text(0, QStringLiteral("k_ghskh")), QStringLiteral("100002"));
        QCOMPARE(w.grid()->value(0, QStringLiteral("k_yfje")).toDouble(), 75.0);
        // gSeleMode lives in the shared context, so it must be empty again once the editor has
        // closed.
        QVERIFY(ctx().gSeleMode.isEmpty());
    }

    // With audit on save, a voucher dated outside the list's period is
    // posted all the same.
    void auditOnSaveOutsidePeriod()
    {
        AccountsSet set;
        ScriptedPrompter p;
        guikit::DialogScript script;
        // The parameter is set before the window is built, so the window works with audit on save
        // from the start.
        ledgerkit::setParameter(QStringLiteral("cs_shdj"), 1);
        TF_Ysksk w;
        w.show();
        pickPartner(&w, QStringLiteral("100002"));
        // The list covers the current month, so a day in January 2024 lies outside it. The audit
        // therefore cannot rely on finding the new voucher among the listed rows.
        script.on(QStringLiteral("TF_Ysksk_Sele"), saveEditor(60, QDate(2024, 1, 5)));
        click(&w, "btn_Add");
        QCOMPARE(ledgerkit::value(QStringLiteral("select k_check from jxc_ysyfk_dj")), QStringLiteral("True"));
        QCOMPARE(balances(QStringLiteral("kh"), QStringLiteral("100002")).size(), 1);
        // The partner starts with no balance and a receipt lowers what he owes: 0 - 60 = -60.
        QCOMPARE(storedBalance(QStringLiteral("kh"), QStringLiteral("100002")), -60.0);
        QVERIFY(w.grid()->isEmpty());  // the list shows this month
    }

    // "审核全部": every unaudited voucher of the list, newest first.
    void auditAll()
    {
        AccountsSet set;
        ScriptedPrompter p;
        const QString today = day(QDate::currentDate());
        const qint64 a = addVoucher(QStringLiteral("YS"), QStringLiteral("100002"), today, 10);
        const qint64 b = addVoucher(QStringLiteral("YS"), QStringLiteral("100002"), today, 20);
        const qint64 c = addVoucher(QStringLiteral("YS"), QStringLiteral("100002"), today, 30);
        const qint64 done = addVoucher(QStringLiteral("YS"), QStringLiteral("100002"), today, 5);
        // The fourth voucher is flagged as audited directly in the table, which posts nothing to
        // the ledger. It must be passed over later: the balance comes to 10 + 20 + 30 = 60,
        // without its 5.
        db::execSql(QStringLiteral("update jxc_ysyfk_dj set k_check=1 where id=?"), {done});
        TF_Yskdj w;
        w.show();
        QCOMPARE(w.grid()->rowCount(), 4);
        // Clears what was recorded so far, so that texts().value(0) below is the first prompt of
        // this click.
        p.clear();
        click(&w, "btn_Check");
        QCOMPARE(p.texts().value(0), QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n如需审核某个单据，请按右键！"));
        // The total counts all 4 listed vouchers, while the successes count only the 3 that were
        // still unaudited.
        QCOMPARE(p.lastText(), QStringLiteral("审核完成，共 4 个单据，\r\n\r\n审核成功 3 个单据。"));
        // Ledger ids grow in posting order, so sorting by y.id shows the order in which the
        // vouchers were audited. The join leaves out the fourth voucher, which has no ledger row.
        // The expected order c, b, a is the reverse of their creation.
        const QStringList order = ledgerkit::dump(QStringLiteral("select j.id from jxc_ysyfk y join jxc_ysyfk_dj j on "
                                                                 "j.gl_djh=y.gl_djh order by y.id"));
        QCOMPARE(order, (QStringList{QStringLiteral("id=%1").arg(c), QStringLiteral("id=%1").arg(b),
                                     QStringLiteral("id=%1").arg(a)}));
        QCOMPARE(storedBalance(QStringLiteral("kh"), QStringLiteral("100002")), 60.0);

        // The keyword finds a number or a note; wildcards match only themselves.
        db::execSql(QStringLiteral("update jxc_ysyfk_dj set k_note='50%现金' where id=?"), {b});
        auto *key = child<QLineEdit>(&w, "tkey");
        // An underscore left as a live LIKE wildcard would match any character and so list all 4
        // vouchers instead of 0. The full number of c finds that voucher alone, and the empty
        // keyword comes last to show that the filter is lifted again.
        for (const auto &[typed, rows] : QList<QPair<QString, int>>{{QStringLiteral("现金"), 1}, {QStringLiteral("_"), 0},
                                                                    {ledgerkit::value(QStringLiteral("select gl_djh from jxc_ysyfk_dj where id=?"), {c}), 1},
                                                                    {QString(), 4}}) {
            key->setText(typed);
            w.btnSearch1Click();
            QCOMPARE(w.grid()->rowCount(), rows);
        }
    }

    // "审核全部" and the popup's audit post each voucher as the list showed
    // it: one another desk changed or deleted since is refused, nothing
    // written, and the closing message says how many.
    void auditsOfWhatTheListShowed()
    {
        AccountsSet set;
        ScriptedPrompter p;
        const QString today = day(QDate::currentDate());
        const qint64 a = addVoucher(QStringLiteral("YS"), QStringLiteral("100002"), today, 10);
        const qint64 b = addVoucher(QStringLiteral("YS"), QStringLiteral("100002"), today, 20);
        const qint64 c = addVoucher(QStringLiteral("YS"), QStringLiteral("100002"), today, 30);
        TF_Yskdj w;
        w.show();
        QCOMPARE(w.grid()->rowCount(), 3);
        // The inner block ends the life of the QSqlDatabase handle before the connection is
        // closed. Qt complains when a connection is removed while a handle to it still exists.
        const QString desk2 = QStringLiteral("tst_regwindow_desk2");
        {
            QSqlDatabase other = jxctest::openOtherDeskConnection(desk2);
            // The stored amount of b becomes 20 x 100 = 2000 while the open list still shows 20,
            // and c disappears altogether. The window is deliberately not searched again before
            // the audit.
            db::execSql(other, QStringLiteral("update jxc_ysyfk_dj set k_yfje=k_yfje*100,k_sfje=k_sfje*100 where id=?"),
                        {b});
            db::execSql(other, QStringLiteral("delete from jxc_ysyfk_dj where id=?"), {c});
        }
        jxctest::closeOtherDeskConnection(desk2);
        p.clear();
        click(&w, "btn_Check");
        // Of the 3 listed vouchers only a is unchanged and gets posted; the changed b and the
        // deleted c make up the 2 in the closing sentence.
        QCOMPARE(p.lastText(), QStringLiteral("审核完成，共 3 个单据，\r\n\r\n审核成功 1 个单据。\r\n\r\n"
                                              "其中 2 个单据已被其他操作员修改或删除，没有审核，请重新打开后再审核。"));
        QCOMPARE(ledgerkit::dump(QStringLiteral("select j.id from jxc_ysyfk y join jxc_ysyfk_dj j on j.gl_djh=y.gl_djh")),
                 QStringList{QStringLiteral("id=%1").arg(a)});
        QCOMPARE(ledgerkit::value(QStringLiteral("select k_check from jxc_ysyfk_dj where id=?"), {b}), QString("False"));

        // Listed again, the changed voucher is audited as now shown; the
        // popup's audit compares as well.
        w.btnSearch1Click();
        // Only the note changes this time, after the list was refreshed, so the comparison has to
        // cover more than the amounts.
        db::execSql(QStringLiteral("update jxc_ysyfk_dj set k_note='另一台' where id=?"), {b});
        // The row is found by its id, so the test does not depend on the sort order of the list.
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            if (w.grid()->value(r, QStringLiteral("id")).toLongLong() == b)
                w.grid()->setCurrentRow(r);
        p.clear();
        w.btnRCheckClick();
        QCOMPARE(p.lastText(), QStringLiteral("单据已被其他操作员修改，请重新打开后再审核。"));
        QCOMPARE(ledgerkit::value(QStringLiteral("select k_check from jxc_ysyfk_dj where id=?"), {b}), QString("False"));
        // Searching again loads the new note. The row now equals the stored voucher, and the same
        // audit that was just refused goes through.
        w.btnSearch1Click();
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            if (w.grid()->value(r, QStringLiteral("id")).toLongLong() == b)
                w.grid()->setCurrentRow(r);
        w.btnRCheckClick();
        QCOMPARE(ledgerkit::value(QStringLiteral("select k_check from jxc_ysyfk_dj where id=?"), {b}), QString("True"));
    }

    // The popup: audit or cancel by the selected voucher's status, modify
    // and delete only while unaudited, audit only with the right.
    void popupMenu()
    {
        AccountsSet set;
        ScriptedPrompter p;
        addVoucher(QStringLiteral("YF"), QStringLiteral("100002"), day(QDate::currentDate()), 10);
        TF_Yfkdj w;
        w.show();
        QMenu menu;
        // The menu is filled for row 0 without being popped up, so nothing blocks and the actions
        // can be read and triggered directly.
        w.grid()->populateContextMenu(&menu, 0);
        QStringList captions;
        // A trailing "-" marks a disabled entry, which lets one list comparison check captions,
        // order and enabled state together.
        for (QAction *a : menu.actions())
            captions << a->text() + (a->isEnabled() ? QString() : QStringLiteral("-"));
        QCOMPARE(captions, (QStringList{"增加(&W)", "修改(&X)", "删除(&Y)", "审核(&Z)"}));
        // The audit entry is the last one in the menu; last() here and below depends on that.
        menu.actions().last()->trigger();
        QCOMPARE(p.lastText(), QStringLiteral("您确定要审核该应付款信息吗！"));
        QCOMPARE(storedBalance(QStringLiteral("ghs"), QStringLiteral("100002")), 10.0);
        // A second menu is needed because the entries of the first were built for the status
        // before the audit.
        QMenu after;
        w.grid()->populateContextMenu(&after, 0);
        captions.clear();
        for (QAction *a : after.actions())
            captions << a->text() + (a->isEnabled() ? QString() : QStringLiteral("-"));
        QCOMPARE(captions, (QStringList{"增加(&W)", "修改(&X)-", "删除(&Y)-", "取消审核(&Z)"}));
        // Cancelling takes the posting back out of the ledger: 10 - 10 = 0.
        after.actions().last()->trigger();
        QCOMPARE(storedBalance(QStringLiteral("ghs"), QStringLiteral("100002")), 0.0);
    }

    // An operator bound to warehouses gets his lists (partners carry no
    // warehouse, so they are not filtered by one).
    void operatorBoundToWarehouses()
    {
        AccountsSet set;
        ScriptedPrompter p;
        addVoucher(QStringLiteral("FK"), QStringLiteral("100002"), day(QDate::currentDate()), 10);
        addLedgerRow(QStringLiteral("ghs"), QStringLiteral("100002"), day(QDate::currentDate()), 40, 0);
        ledgerkit::addOperator(QStringLiteral("仓管员"), QStringLiteral("200002"), QStringLiteral("1"));
        db::execSql(QStringLiteral("update jxc_role set wlzk='1111111111' where r_sn='200002'"));
        // The parameter, the login and the operator number are all in place before either window
        // is built, so both lists are loaded for the bound operator.
        ledgerkit::setParameter(QStringLiteral("cs_cgyh"), 1);
        ledgerkit::loginAs(QStringLiteral("仓管员"));
        ctx().gAdminSn = QStringLiteral("200002");
        TF_Yfkfk w;
        w.show();
        QCOMPARE(w.grid()->rowCount(), 1);
        TF_Yfkgl g;
        g.show();
        // The ledger row of 40 was added by itself, without a voucher; it must be listed for this
        // operator as well.
        QCOMPARE(g.detailGrid()->rowCount(), 1);
    }

    // A customer created with an opening receivable: its voucher is listed;
    // a new opening amount shows in the list and the ledger.
    void openingReceivable()
    {
        AccountsSet set;
        ScriptedPrompter p;
        const masterdata::CustomerLogic logic;
        masterdata::PartnerInput in;
        in.name = QStringLiteral("开户客户");
        in.amount = 200;
        const QString sn = logic.add(in);
        TF_Yskdj w;
        w.show();
        QCOMPARE(w.grid()->rowCount(), 1);
        QCOMPARE(w.grid()->text(0, QStringLiteral("kh_name")), QStringLiteral("开户客户"));
        QCOMPARE(w.grid()->text(0, QStringLiteral("k_djtxt")), QStringLiteral("期初应收款"));
        QMenu menu;
        w.grid()->populateContextMenu(&menu, 0);
        // Triggers the audit entry on an opening voucher. It is refused with a pointer to the
        // customer data, where the opening amount is kept.
        menu.actions().last()->trigger();
        QCOMPARE(p.lastText(), QStringLiteral("该单据是客户的期初应收款，请在“客户信息”中修改！"));

        in.amount = 300;
        // openingEditable() is evaluated as an argument, so it describes the customer as he was
        // before modify() starts.
        QVERIFY(logic.modify(sn, in, logic.openingEditable(sn)));
        // The row on screen still comes from the first listing with 200. Showing the window again
        // has to load the list anew.
        w.hide();
        w.show();
        QCOMPARE(w.grid()->value(0, QStringLiteral("k_yfje")).toDouble(), 300.0);
        TF_Yskgl g;
        g.show();
        QCOMPARE(g.detailGrid()->rowCount(), 1);
        QCOMPARE(g.detailGrid()->value(0, QStringLiteral("k_yfje")).toDouble(), 300.0);
        // The running total equals the single row. Had the change added a second posting instead
        // of replacing the first, it would reach 200 + 300 = 500.
        QCOMPARE(g.detailGrid()->value(0, QStringLiteral("k_ljje")).toDouble(), 300.0);
    }

    // Voucher and list prints, each with the file its designer button opens.
    void printsAndDesignerButtons_data()
    {
        // Each row is named after its voucher code. A new kind also needs a branch in the chain of
        // the test below, whose last else takes every other form name as TF_Yfkfk.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("listTemplate");
        QTest::addColumn<QString>("voucherTemplate");
        QTest::newRow("YS") << "TF_Yskdj" << "应收款登记表" << "yskdj.fr3" << "ysyfysk.fr3";
        QTest::newRow("SK") << "TF_Ysksk" << "收款登记表" << "ysksk.fr3" << "ysyfskd.fr3";
        QTest::newRow("YF") << "TF_Yfkdj" << "应付款登记表" << "yfkdj.fr3" << "ysyfyfk.fr3";
        QTest::newRow("FK") << "TF_Yfkfk" << "付款登记表" << "yfkfk.fr3" << "ysyffkd.fr3";
    }
    void printsAndDesignerButtons()
    {
        QFETCH(QString, form);
        QFETCH(QString, button);
        QFETCH(QString, listTemplate);
        QFETCH(QString, voucherTemplate);
        AccountsSet set;
        ScriptedPrompter p;
        guikit::ReportCapture capture;
        // The kind is looked up by form name here and dereferenced at once, so the form column
        // must hold names that voucherKind() knows.
        const VoucherKind &k = *voucherKind(form);
        addVoucher(k.code, QStringLiteral("100002"), day(QDate::currentDate()), 10);
        std::unique_ptr<RegistrationWindow> w;
        if (form == QLatin1String("TF_Yskdj"))
            w = std::make_unique<TF_Yskdj>();
        else if (form == QLatin1String("TF_Ysksk"))
            w = std::make_unique<TF_Ysksk>();
        else if (form == QLatin1String("TF_Yfkdj"))
            w = std::make_unique<TF_Yfkdj>();
        else
            w = std::make_unique<TF_Yfkfk>();
        w->show();
        // The clicks fix the order of the captured runs: the list print is runs[0], the voucher
        // print runs[1].
        click(w.get(), "btn_Prin");
        click(w.get(), "btn_ChaKan");
        QCOMPARE(capture.runs.size(), 2);
        QCOMPARE(capture.runs[0].templateName(), listTemplate);
        const report::Report &list = capture.runs[0].report;
        // The period starts on the first of the current month by default; on 17 March it would be
        // 1 March.
        QCOMPARE(list.variable(QStringLiteral("date1")), day(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1)));
        // The list's dataset is registered under the kind's listTemplate, and its one row is the
        // voucher added above.
        QCOMPARE(list.dataset(k.listTemplate)->rowCount(), 1);
        const report::PreparedReport prepared = list.prepare();
        QVERIFY2(prepared.warnings.isEmpty(), qPrintable(prepared.warnings.join(QLatin1Char('\n'))));
        QCOMPARE(capture.runs[1].templateName(), voucherTemplate);
        QVERIFY(capture.runs[1].report.prepare().warnings.isEmpty());
        QString designed;
        // If no button carries the caption, designed stays empty and the comparison below fails.
        for (const admin::BbsjButton &b : admin::TF_Bbsj::buttons())
            if (b.caption == button)
                designed = b.fileName;
        QCOMPARE(designed, listTemplate);
    }
};

JXC_TEST_CLASS(TestRegistrationWindow)
#include "tst_regwindow.moc"
