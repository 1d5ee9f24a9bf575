// The voucher service of the four registration kinds: add, modify, delete,
// audit and cancel with their refusals, ledger rows, balances and log texts;
// vouchers dated between existing rows; vouchers changed by another
// connection; the voucher print.
#include "testregistry.h"

#include "fixturefailure.h"

#include "accountskit.h"

#include "accounts/ledgerlogic.h"
#include "accounts/voucherlogic.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "masterdata/partners/partnerlogic.h"

#include <QSqlDatabase>
#include <QTest>

using namespace jxc;
using namespace jxc::accounts;
using namespace accountskit;

// Drives VoucherLogic through its public calls and reads the outcome back from the tables, the log
// and the recorded prompts. Each test builds its own AccountsSet and then a ScriptedPrompter as
// locals, so nothing passes between tests or data rows. The usual path is add, which returns the
// voucher number, then voucher, which gives the row and its id; audit and cancel take the number,
// while modify and remove take the id. An audit posts a ledger row and moves the partner's
// balance, and a cancel takes both back.
class TestVouchers : public QObject {
    Q_OBJECT

    static const VoucherKind &kindOf(const QString &code) { return *voucherKind(code); }

private Q_SLOTS:
    // Each kind through its whole life, with its own texts.
    void lifecycle_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("partnerName");
        // The direction in which an audit moves the balance: with 250 before and a voucher of 120,
        // 1.0 leads to 370 and -1.0 to 130.
        QTest::addColumn<double>("sign");
        QTest::addColumn<QString>("zeroText");
        QTest::addColumn<QString>("addLog");
        QTest::addColumn<QString>("auditLog");
        // May hold %1 where the log names the voucher. The number is not known until add has run,
        // so lifecycle() fills it in just before comparing.
        QTest::addColumn<QString>("cancelLog");
        // The add text says 100 and the later texts 120, because the voucher is modified between
        // add and audit. A log that still used the first amount would fail here.
        QTest::newRow("YS") << "YS" << "新华客户" << 1.0 << "应收款不能为0！" << "增加应收款，客户：新华客户，金额：100"
                            << "审核应收款，客户：新华客户，金额：120" << "取消审核应收款，客户：新华客户，金额：120";
        // The cancel text of SK is the one that carries the voucher number, hence the %1 in this
        // row and in no other.
        QTest::newRow("SK") << "SK" << "新华客户" << -1.0 << "收款不能为0！" << "增加收款，客户：新华客户，金额：100"
                            << "审核收款，客户：新华客户，金额：120"
                            << "取消审核收款，单据号：%1，客户：新华客户，金额：120";
        QTest::newRow("YF") << "YF" << "宏达供货商" << 1.0 << "应付款不能为0！"
                            << "增加未审核应付款，供货商：宏达供货商，金额：100"
                            << "审核应付款，供货商：宏达供货商，金额：120" << "取消审核应付款，供货商：宏达供货商，金额：120";
        QTest::newRow("FK") << "FK" << "宏达供货商" << -1.0 << "付款不能为0！" << "增加付款，供货商：宏达供货商，金额：100"
                            << "审核付款，供货商：宏达供货商，金额：120" << "取消审核付款，供货商：宏达供货商，金额：120";
    }
    // One voucher passes through refused adds, add, modify, audit, refused changes, cancel and
    // delete. The order matters: each stage relies on the state left by the one before, and the
    // same input is reused with one or two fields changed.
    void lifecycle()
    {
        QFETCH(QString, code);
        QFETCH(QString, partnerName);
        QFETCH(double, sign);
        QFETCH(QString, zeroText);
        QFETCH(QString, addLog);
        QFETCH(QString, auditLog);
        QFETCH(QString, cancelLog);
        AccountsSet set;
        ScriptedPrompter p;
        const VoucherKind &k = kindOf(code);
        // The number 100002 stands for a customer in the YS and SK rows and for a supplier in the
        // YF and FK rows. The ledger kind keeps the two apart in every balance query below.
        const QString kind = k.side->ledgerKind;
        const VoucherLogic logic(k);
        const QString partner = QStringLiteral("100002");
        // An earlier balance of 250.
        addLedgerRow(kind, partner, QStringLiteral("2024-03-01"), 250, 0);

        // The amount is 0 while the other fields are filled, so the amount check is what refuses.
        // The blanks around the note are there for the trimming check after the successful add.
        VoucherInput in{partner, QStringLiteral("2024-03-05"), QStringLiteral("100001"), 0, QStringLiteral(" 三月 ")};
        QVERIFY(logic.add(in).isEmpty());
        QCOMPARE(p.lastText(), zeroText);
        in.amount = 100;
        // With the amount now valid, the missing handler is the next thing to stop the add.
        in.handler.clear();
        QVERIFY(logic.add(in).isEmpty());
        QCOMPARE(p.lastText(), QStringLiteral("经办人不能为空！"));
        // Neither refusal may leave a voucher behind; an empty return value alone would not prove
        // that.
        QCOMPARE(ledgerkit::value(QStringLiteral("select count(*) from jxc_ysyfk_dj")), QStringLiteral("0"));

        in.handler = QStringLiteral("100001");
        const QString number = logic.add(in);
        // The number starts with the kind's code and the voucher date as yymmdd, so 2024-03-05
        // under YS gives YS240305. The digits that follow are left unchecked.
        QVERIFY(number.startsWith(code + QStringLiteral("240305")));
        QCOMPARE(lastLog(), addLog);
        QVariantMap v = logic.voucher(number);
        QCOMPARE(v.value(QStringLiteral("k_note")).toString(), QStringLiteral("三月"));
        QCOMPARE(v.value(QStringLiteral("k_check")).toInt(), 0);
        QCOMPARE(v.value(QStringLiteral("k_type")).toString(), kind);
        // The column that holds the amount depends on the kind, so it is asked of the kind and not
        // written out here.
        QCOMPARE(v.value(k.amountColumn()).toDouble(), 100.0);
        QCOMPARE(v.value(QStringLiteral("k_djtxt")).toString(), k.djtxt);
        const qint64 id = v.value(QStringLiteral("id")).toLongLong();

        in.amount = 120;
        QCOMPARE(logic.modify(id, in), VoucherResult::Done);
        // Only the start of the text is compared, up to the partner's name; what follows the name
        // is not fixed by this test.
        QVERIFY(lastLog().startsWith(k.modiLog + partnerName));

        QCOMPARE(logic.audit(number), VoucherResult::Done);
        QCOMPARE(lastLog(), auditLog);
        const double after = 250 + sign * 120;
        // An entry of balances() reads number=balance. The voucher is dated after the earlier row
        // of 2024-03-01, so it comes last, as 370 or 130.
        QCOMPARE(balances(kind, partner).last(), number + QLatin1Char('=') + numberText(after));
        QCOMPARE(storedBalance(kind, partner), after);
        v = logic.voucher(number);
        QCOMPARE(v.value(QStringLiteral("k_check")).toInt(), 1);
        QCOMPARE(v.value(QStringLiteral("k_checker")).toString(), QStringLiteral("admin"));
        // Audited again: nothing is posted twice.
        QCOMPARE(logic.audit(number), VoucherResult::Nothing);
        // The earlier row and the voucher's own row. A second posting would make three.
        QCOMPARE(balances(kind, partner).size(), 2);

        // The input is the same one that modify accepted before the audit, so the refusal can come
        // only from the audited state.
        QCOMPARE(logic.modify(id, in), VoucherResult::Refused);
        QCOMPARE(p.lastText(), QStringLiteral("该单据已审核，不能修改！"));
        QCOMPARE(logic.remove(id), VoucherResult::Refused);
        QCOMPARE(p.lastText(), QStringLiteral("该单据已审核，不能删除！"));

        // Drops the refusal texts gathered so far, so the comparison below proves that cancel
        // showed its question and nothing else.
        p.clear();
        QCOMPARE(logic.cancel(number), VoucherResult::Done);
        QCOMPARE(p.texts(), QStringList{k.cancelQuestion});
        // A plain replace leaves the three texts without %1 as they are, where QString::arg would
        // warn about a missing place marker.
        QCOMPARE(lastLog(), QString(cancelLog).replace(QStringLiteral("%1"), number));
        QCOMPARE(balances(kind, partner).size(), 1);
        // The voucher's 120 is taken back in full, whichever its direction, and the ledger is left
        // with the earlier row alone.
        QCOMPARE(storedBalance(kind, partner), 250.0);
        QCOMPARE(logic.voucher(number).value(QStringLiteral("k_checker")).toString(), QString());

        p.clear();
        // Counted after the cancel has written its log row, so that the later comparison covers
        // the delete alone.
        const int logs = ledgerkit::value(QStringLiteral("select count(*) from jxc_log")).toInt();
        // The same call was refused while the voucher was audited. The cancel has made it
        // unaudited again, so deletion is now allowed.
        QCOMPARE(logic.remove(id), VoucherResult::Done);
        QCOMPARE(p.texts(), QStringList{k.deleteQuestion});
        QVERIFY(logic.voucher(number).isEmpty());
        // Deleting writes no log row, for any kind.
        QCOMPARE(ledgerkit::value(QStringLiteral("select count(*) from jxc_log")).toInt(), logs);
        QVERIFY(ledgerkit::checkInvariants().isEmpty());
    }

    // Cancelling an unaudited voucher: YS and YF stop before asking, SK and
    // FK ask first.
    void cancelOrder_data()
    {
        QTest::addColumn<QString>("code");
        // Whether the question is shown before the unaudited state is noticed. The result is
        // Nothing either way, so the number of prompts is what tells the two orders apart.
        QTest::addColumn<bool>("asks");
        QTest::newRow("YS") << "YS" << false;
        QTest::newRow("SK") << "SK" << true;
        QTest::newRow("YF") << "YF" << false;
        QTest::newRow("FK") << "FK" << true;
    }
    void cancelOrder()
    {
        QFETCH(QString, code);
        QFETCH(bool, asks);
        AccountsSet set;
        ScriptedPrompter p;
        // The voucher is planted with a fixed number and left unaudited, so cancel finds a voucher
        // but no posting to take back.
        addVoucher(code, QStringLiteral("100002"), QStringLiteral("2024-03-05"), 10, code + QStringLiteral("2403051001"));
        QCOMPARE(VoucherLogic(kindOf(code)).cancel(code + QStringLiteral("2403051001")), VoucherResult::Nothing);
        QCOMPARE(p.records().size(), asks ? 1 : 0);
    }

    // A voucher dated before the partner's other rows recomputes the later
    // balances; its cancel recomputes them without it.
    void backdatedVoucher()
    {
        AccountsSet set;
        ScriptedPrompter p;
        const QString c = QStringLiteral("100002");
        // Together with the next row this gives balances of 100 on 2024-03-01 and 150 on
        // 2024-03-10, with a gap between the dates for the voucher.
        addLedgerRow(QStringLiteral("kh"), c, QStringLiteral("2024-03-01"), 100, 0, QStringLiteral("100001"),
                     QStringLiteral("YS"), QStringLiteral("YS24030110001"));
        addLedgerRow(QStringLiteral("kh"), c, QStringLiteral("2024-03-10"), 50, 0, QStringLiteral("100001"),
                     QStringLiteral("YS"), QStringLiteral("YS24031010001"));
        const VoucherLogic sk(kindOf(QStringLiteral("SK")));
        const QString n = sk.add({c, QStringLiteral("2024-03-05"), QStringLiteral("100001"), 30, QString()});
        QCOMPARE(sk.audit(n), VoucherResult::Done);
        // The collection of 30 lands in the middle: 100, then 100 - 30 = 70, then 70 + 50 = 120.
        // The last row must be rewritten although the audit did not add it.
        QCOMPARE(balances(QStringLiteral("kh"), c),
                 (QStringList{"YS24030110001=100", n + "=70", "YS24031010001=120"}));
        // The stored balance follows the last row by date, 120, and not the 70 of the row just
        // posted.
        QCOMPARE(storedBalance(QStringLiteral("kh"), c), 120.0);
        QVERIFY(ledgerkit::checkInvariants().isEmpty());
        QCOMPARE(sk.cancel(n), VoucherResult::Done);
        // Without the voucher the last row returns to 100 + 50 = 150.
        QCOMPARE(balances(QStringLiteral("kh"), c), (QStringList{"YS24030110001=100", "YS24031010001=150"}));
        QCOMPARE(storedBalance(QStringLiteral("kh"), c), 150.0);
        QVERIFY(ledgerkit::checkInvariants().isEmpty());
    }

    // The cancel removes the voucher's own ledger row only, not another
    // partner's row that carries the same number.
    void cancelRemovesOwnRowOnly()
    {
        AccountsSet set;
        ScriptedPrompter p;
        ledgerkit::addCustomer(QStringLiteral("100003"), QStringLiteral("东方客户"));
        const VoucherLogic ys(kindOf(QStringLiteral("YS")));
        const QString n = ys.add({QStringLiteral("100002"), QStringLiteral("2024-03-05"), QStringLiteral("100001"), 40, {}});
        QCOMPARE(ys.audit(n), VoucherResult::Done);
        // Planted after the audit, so two ledger rows of the same kind share one number. A delete
        // that went by number and kind alone would take this one too.
        addLedgerRow(QStringLiteral("kh"), QStringLiteral("100003"), QStringLiteral("2024-03-06"), 70, 0,
                     QStringLiteral("100001"), QStringLiteral("XS"), n);
        QCOMPARE(ys.cancel(n), VoucherResult::Done);
        QCOMPARE(balances(QStringLiteral("kh"), QStringLiteral("100003")), QStringList{n + QStringLiteral("=70")});
        QCOMPARE(storedBalance(QStringLiteral("kh"), QStringLiteral("100003")), 70.0);
        // This customer had no earlier rows, so nothing remains once the voucher's own row is
        // gone.
        QVERIFY(balances(QStringLiteral("kh"), QStringLiteral("100002")).isEmpty());
    }

    // A voucher audited through a second connection since the list was read
    // can be neither modified nor deleted, and is not posted again.
    void auditedByAnotherConnection()
    {
        AccountsSet set;
        ScriptedPrompter p;
        const VoucherLogic ys(kindOf(QStringLiteral("YS")));
        const QString n = ys.add({QStringLiteral("100002"), QStringLiteral("2024-03-05"), QStringLiteral("100001"), 40, {}});
        const qint64 id = ys.voucher(n).value(QStringLiteral("id")).toLongLong();
        {
            // The inner block ends the life of this handle before the connection is closed by
            // name. Qt warns that a connection is still in use when it is removed while a
            // QSqlDatabase copy exists.
            QSqlDatabase other = set.openAnother(QStringLiteral("other"));
            // Sets just the status and the checker and posts no ledger row. That is why the empty
            // ledger at the end can show that the later audit call added nothing.
            db::execSql(other, QStringLiteral("update jxc_ysyfk_dj set k_check=1,k_checker='李四' where id=?"), {id});
            other.close();
        }
        db::closeConnection(QStringLiteral("other"));
        QCOMPARE(ys.modify(id, {QStringLiteral("100002"), QStringLiteral("2024-03-05"), QStringLiteral("100001"), 99, {}}),
                 VoucherResult::Refused);
        QCOMPARE(p.lastText(), QStringLiteral("该单据已审核，不能修改！"));
        // The refused modify carried 99; the stored 40 shows that no part of it was written before
        // the refusal.
        QCOMPARE(ys.voucher(n).value(QStringLiteral("k_yfje")).toDouble(), 40.0);
        QCOMPARE(ys.remove(id), VoucherResult::Refused);
        QCOMPARE(p.lastText(), QStringLiteral("该单据已审核，不能删除！"));
        QVERIFY(!ys.voucher(n).isEmpty());
        QCOMPARE(ys.audit(n), VoucherResult::Nothing);
        QVERIFY(balances(QStringLiteral("kh"), QStringLiteral("100002")).isEmpty());
    }

    // An audit, a cancel and a recalculation run over all partners are
    // each all or nothing: a failing last statement leaves no trace.
    void writesAreAllOrNothing()
    {
        AccountsSet set;
        ScriptedPrompter p;
        // A second customer with a higher number, so that the recalculation has one customer to
        // finish before it reaches the one that fails.
        ledgerkit::addCustomer(QStringLiteral("100003"), QStringLiteral("乙客户"));
        addLedgerRow(QStringLiteral("kh"), QStringLiteral("100002"), QStringLiteral("2024-03-01"), 100, 0);
        addLedgerRow(QStringLiteral("kh"), QStringLiteral("100003"), QStringLiteral("2024-03-01"), 70, 0);
        const VoucherLogic ys(kindOf(QStringLiteral("YS")));
        const QString n = ys.add({QStringLiteral("100002"), QStringLiteral("2024-03-05"), QStringLiteral("100001"), 40, {}});
        // Taken after add and before audit: the unaudited voucher belongs to the state that must
        // survive the failure.
        const QMap<QString, QStringList> before = ledgerkit::snapshotBooks();

        // The audit fails at its status update.
        jxctest::failWrites(QStringLiteral("fail_status"), QStringLiteral("before update of k_check on jxc_ysyfk_dj"),
                            QStringLiteral("status refused"));
        // A failing database write comes out as a DbError, not as a VoucherResult, so callers of
        // audit must be ready for both.
        QVERIFY_THROWS_EXCEPTION(DbError, ys.audit(n));
        QCOMPARE(ledgerkit::difference(before, ledgerkit::snapshotBooks()), QString());
        QCOMPARE(ys.voucher(n).value(QStringLiteral("k_check")).toInt(), 0);
        jxctest::stopFailingWrites(QStringLiteral("fail_status"));

        // The recalculation of every customer fails at the last one (every
        // balance zeroed, so each is written again).
        db::execSql(QStringLiteral("update jxc_ysyfk set k_ljje=0"));
        db::execSql(QStringLiteral("update jxc_khxx set kh_lwje=0"));
        // A new snapshot is needed because zeroing the balances changed the books; the failed
        // recalculation must lead back to the zeros, not to the earlier amounts.
        const QMap<QString, QStringList> zeroed = ledgerkit::snapshotBooks();
        // The condition lets customer 100002 be written and stops at 100003. An implementation
        // that committed customer by customer would show up as a difference for 100002.
        jxctest::failWrites(QStringLiteral("fail_balance"),
                            QStringLiteral("before update of kh_lwje on jxc_khxx when new.kh_sn='100003'"),
                            QStringLiteral("balance refused"));
        QVERIFY_THROWS_EXCEPTION(DbError, LedgerLogic(receivablesLedger()).recalculate(QString(), QString(), QDate(2000, 1, 1)));
        QCOMPARE(ledgerkit::difference(zeroed, ledgerkit::snapshotBooks()), QString());
    }

    // A deleted collection that names a sale lowers the sale's collected amount.
    void deletedCollectionLowersSale()
    {
        AccountsSet set;
        ScriptedPrompter p;
        db::execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ls_hkje,ls_status) values ('XS2403050001','100002',80,1)"));
        const qint64 id = addVoucher(QStringLiteral("SK"), QStringLiteral("100002"), QStringLiteral("2024-03-05"), 30);
        // This column links the voucher to the sale. It is set by hand here because the voucher
        // was planted directly.
        db::execSql(QStringLiteral("update jxc_ysyfk_dj set gl_djh2='XS2403050001' where id=?"), {id});
        // A collection without a link, as the counterexample: its deletion must leave the sale
        // alone.
        const qint64 plain = addVoucher(QStringLiteral("SK"), QStringLiteral("100002"), QStringLiteral("2024-03-05"), 5);
        const VoucherLogic sk(kindOf(QStringLiteral("SK")));
        QCOMPARE(sk.remove(id), VoucherResult::Done);
        QCOMPARE(sk.remove(plain), VoucherResult::Done);
        // 80 - 30 = 50. If the unlinked voucher counted as well, the result would be 45.
        QCOMPARE(ledgerkit::number(QStringLiteral("select ls_hkje from jxc_lsxsd")), 50.0);

        // The lowered amount is stored to six decimals: 0.3 - 0.1 is 0.2.
        db::execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ls_hkje,ls_status) values ('XS2403050002','100002',0.3,1)"));
        const qint64 small = addVoucher(QStringLiteral("SK"), QStringLiteral("100002"), QStringLiteral("2024-03-05"), 0.1);
        db::execSql(QStringLiteral("update jxc_ysyfk_dj set gl_djh2='XS2403050002' where id=?"), {small});
        QCOMPARE(sk.remove(small), VoucherResult::Done);
        // In binary floating point 0.3 - 0.1 gives 0.19999999999999998. The comparison runs inside
        // the database, so no conversion to text can hide an unrounded value.
        QCOMPARE(ledgerkit::number(QStringLiteral("select case when ls_hkje=round(ls_hkje,6) then 1 else 0 end from jxc_lsxsd where gl_djh='XS2403050002'")),
                 1.0);
    }

    // The opening voucher of a customer belongs to the customer's record.
    void openingVoucherCancelRefused_data()
    {
        QTest::addColumn<bool>("customer");
        QTest::newRow("customer") << true;
        QTest::newRow("supplier") << false;
    }
    void openingVoucherCancelRefused()
    {
        QFETCH(bool, customer);
        AccountsSet set;
        ScriptedPrompter p;
        const masterdata::CustomerLogic cl;
        const masterdata::SupplierLogic sl;
        // The cast gives both branches one common type. CustomerLogic and SupplierLogic do not
        // convert to each other, so the conditional would not compile without it.
        const masterdata::PartnerLogic &logic = customer ? static_cast<const masterdata::PartnerLogic &>(cl) : sl;
        masterdata::PartnerInput in;
        in.name = QStringLiteral("期初伙伴");
        in.amount = 200;
        const QString sn = logic.add(in);
        const VoucherLogic v(kindOf(customer ? QStringLiteral("YS") : QStringLiteral("YF")));
        // Adding a partner returns the partner's number, not the voucher's, so the opening voucher
        // is looked up. The kind is part of the query because a customer and a supplier can share
        // a number.
        const QString number = ledgerkit::value(QStringLiteral("select gl_djh from jxc_ysyfk_dj where k_ghskh=? and k_type=?"),
                                                {sn, v.kind().side->ledgerKind});
        QCOMPARE(v.cancel(number), VoucherResult::Refused);
        QCOMPARE(p.lastText(), customer ? QStringLiteral("该单据是客户的期初应收款，请在“客户信息”中修改！")
                                        : QStringLiteral("该单据是供货商的期初应付款，请在“供货商信息”中修改！"));
        // The opening amount of 200 must still stand after the refusal.
        QCOMPARE(storedBalance(v.kind().side->ledgerKind, sn), 200.0);
    }

    // The printed voucher: the balance after it and the amount in capitals.
    void voucherPrint_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("audit");
        QTest::addColumn<QString>("balance");
        QTest::newRow("YS unaudited") << "YS" << false << "欠款余额：￥350.00";
        QTest::newRow("YS audited") << "YS" << true << "欠款余额：￥350.00";
        // All rows start from 250 with a voucher of 100. YS and YF print 350, and the audited FK
        // prints 150; the unaudited SK prints 250, the balance without the voucher.
        QTest::newRow("SK unaudited") << "SK" << false << "欠款余额：￥250.00";
        QTest::newRow("YF unaudited") << "YF" << false << "欠款余额：￥350.00";
        QTest::newRow("FK audited") << "FK" << true << "欠款余额：￥150.00";
    }
    void voucherPrint()
    {
        QFETCH(QString, code);
        QFETCH(bool, audit);
        QFETCH(QString, balance);
        AccountsSet set;
        ScriptedPrompter p;
        const VoucherLogic v(kindOf(code));
        addLedgerRow(v.kind().side->ledgerKind, QStringLiteral("100002"), QStringLiteral("2024-03-01"), 250, 0);
        const QString n = v.add({QStringLiteral("100002"), QStringLiteral("2024-03-05"), QStringLiteral("100001"), 100, {}});
        if (audit)
            QCOMPARE(v.audit(n), VoucherResult::Done);
        // The report is reduced to its text, so the checks cover wording and not layout. On a
        // failure QVERIFY2 prints the whole text, which shows what came out instead.
        const QString text = pdfText(v.voucherReport(n));
        QVERIFY2(text.contains(balance), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("金额大写：壹佰元整")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("华东商贸有限公司")), qPrintable(text));
        QVERIFY2(text.contains(n), qPrintable(text));
    }
};

// The moc file included below is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
JXC_TEST_CLASS(TestVouchers)
#include "tst_vouchers.moc"
