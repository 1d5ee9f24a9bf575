// Opening balances of suppliers and customers and the copies a partner
// leaves elsewhere: the audited registration and ledger row an opening
// books, the balance an edit keeps while other operators post, and the
// rename copied onto the partner's own stock-ledger rows.
#include "fixture.h"
#include "otherdesk.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/partnerledger.h"
#include "core/db/db.h"
#include "masterdata/partners/ghsgl.h"
#include "masterdata/partners/khgl.h"
#include "ui/currencyedit.h"

#include <QDate>
#include <QLineEdit>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

// The macro must stand outside any namespace and before the first use of the type as a test data
// column.
Q_DECLARE_METATYPE(jxc::masterdata::PartnerKind)

namespace {

// Dates are stored and compared as text in this form, which sorts chronologically, as the ordering
// by k_rq below requires.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Each call creates a new logic object, so nothing remembered from an earlier call can take part:
// what a test reads back must have come from the database.
std::unique_ptr<PartnerLogic> logicOf(PartnerKind kind)
{
    if (kind == PartnerKind::Supplier)
        return std::make_unique<SupplierLogic>();
    return std::make_unique<CustomerLogic>();
}

// Adds a partner through the logic class, without a dialog, and returns its new code. A customer
// is given a type as well, while a supplier's stays empty.
QString addPartner(PartnerKind kind, const QString &name, double opening)
{
    PartnerInput in;
    in.name = name;
    in.amount = opening;
    if (kind == PartnerKind::Customer) {
        in.typeCode = QStringLiteral("1000");
        in.typeName = QStringLiteral("零售客户");
    }
    return logicOf(kind)->add(in);
}

// Table and column names cannot be bound as parameters, so they are put in with arg(), and only
// the code is bound. col() turns a suffix into the column of the kind, for example lwje into
// ghs_lwje or kh_lwje.
double balanceOf(const PartnerProfile &s, const QString &sn)
{
    return db::getSqlValue(QStringLiteral("select %1 from %2 where %3=?").arg(s.col("lwje"), s.table, s.col("sn")), {sn})
        .toDouble();
}

// A posted movement as another operator's audit writes it: a ledger row
// with the running balance and the partner's new balance.
void postOnOtherConnection(const PartnerProfile &s, const QString &sn, double amount)
{
    const QString name = QStringLiteral("other_operator");
    QSqlDatabase other = jxctest::openOtherDeskConnection(name);
    {
        // The running balance continues from the newest ledger row. The id decides between rows of
        // the same day, which is the normal case here since everything is posted today. After an
        // opening of 100, a posting of 30 gives 130 and a further one of 50 gives 180.
        const double before = db::getSqlValue(other,
                                              QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                                             "order by k_rq desc,id desc limit 1"),
                                              {s.ledgerKind, sn})
                                  .toDouble();
        db::execSql(other,
                    QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_type,k_ghskh,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,"
                                   "k_djlx,k_djtxt,k_flag) values (?,?,?,?,?,0,0,0,?,?,?,1)"),
                    {QStringLiteral("CJ99"), today(), s.ledgerKind, sn, amount, before + amount,
                     QStringLiteral("CJ"), QStringLiteral("采购进货单")});
        // The partner's own balance gets the same sum as the new ledger row, so the two agree
        // after each posting.
        db::execSql(other, QStringLiteral("update %1 set %2=? where %3=?").arg(s.table, s.col("lwje"), s.col("sn")),
                    {before + amount, sn});
    }
    // Qt expects no handle to a connection to be left when it is removed, so the local one is
    // emptied before closing.
    other = QSqlDatabase();
    db::closeConnection(name);
}

} // namespace

// Suppliers and customers share their logic, so every test runs once for each kind, using data
// rows and the kind's PartnerProfile for table names, columns and texts.
class PartnerOpeningTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

    // Qt Test finds test data through a slot named after the test with _data added, so several
    // tests have a one-line slot that calls this function. It stands outside the slots so that it
    // is not run as a test itself.
    static void kinds()
    {
        QTest::addColumn<PartnerKind>("kind");
        QTest::newRow("supplier") << PartnerKind::Supplier;
        QTest::newRow("customer") << PartnerKind::Customer;
    }

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().reset();
        ctx().gAdminName = QStringLiteral("张三");
        // Amounts are kept to two decimals, on which the expected results depend: 123.456 becomes
        // 123.46 and 0.004 becomes 0.
        ctx().setXsws(2);
    }
    // Destroys both objects before the next init() creates new ones, so two account sets never
    // exist side by side.
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    // The opening is an audited registration, posted to the ledger like any
    // other, and the balance comes from that ledger row.
    void openingBooksAnAuditedRegistration_data() { kinds(); }
    void openingBooksAnAuditedRegistration()
    {
        QFETCH(PartnerKind, kind);
        const PartnerProfile &s = partnerProfile(kind);
        const bool supplier = kind == PartnerKind::Supplier;
        // The third decimal is there to show the rounding, since every amount below must read
        // 123.46.
        const QString sn = addPartner(kind, QStringLiteral("东方公司"), 123.456);
        QCOMPARE(sn, QStringLiteral("100002"));

        const QList<QVariantMap> regs =
            db::selectRows(QStringLiteral("select * from jxc_ysyfk_dj where k_ghskh=?"), {sn});
        QCOMPARE(regs.size(), 1);
        const QVariantMap r = regs.first();
        // The document number consists of the kind's code, the day as six digits and a running
        // part, which is 10001 for the first registration in a fresh account set.
        const QString prefix = s.djlx + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
        QCOMPARE(r.value("gl_djh").toString(), prefix + QStringLiteral("10001"));
        QCOMPARE(r.value("k_rq").toString(), today());
        QCOMPARE(r.value("k_type").toString(), s.ledgerKind);
        QCOMPARE(r.value("k_djlx").toString(), supplier ? QStringLiteral("YF") : QStringLiteral("YS"));
        // The same text fills both the document type and k_fkfs, and it differs by kind.
        const QString text = supplier ? QStringLiteral("期初应付款") : QStringLiteral("期初应收款");
        QCOMPARE(r.value("k_djtxt").toString(), text);
        QCOMPARE(r.value("k_fkfs").toString(), text);
        // The note differs from the one the workbook import writes, which is 导入时应付款 or 导入时应收款.
        QCOMPARE(r.value("k_note").toString(), supplier ? QStringLiteral("供货商的期初应付款") : QStringLiteral("客户的期初应收款"));
        QCOMPARE(r.value("k_yfje").toDouble(), 123.46);
        QCOMPARE(r.value("k_ljje").toDouble(), 123.46);
        // With the other amounts at 0, the running balance equals the opening itself.
        for (const char *zero : {"k_sfje", "k_yhje", "k_qcje"})
            QCOMPARE(r.value(zero).toDouble(), 0.0);
        QCOMPARE(r.value("k_flag").toInt(), 1);
        // The code is 100001, while the name columns take the operator name that init() put into
        // the context.
        QCOMPARE(r.value("u_sn").toString(), QStringLiteral("100001"));
        QCOMPARE(r.value("a_name").toString(), QStringLiteral("张三"));
        // The registration is audited as soon as it is written, with the operator as checker and
        // today as the date.
        QCOMPARE(r.value("k_check").toInt(), 1);
        QCOMPARE(r.value("k_checker").toString(), QStringLiteral("张三"));
        QCOMPARE(r.value("k_chkrq").toString(), today());

        const QList<QVariantMap> ledger = db::selectRows(QStringLiteral("select * from jxc_ysyfk where k_ghskh=?"), {sn});
        QCOMPARE(ledger.size(), 1);
        const QVariantMap l = ledger.first();
        // The ledger values are compared with the registration instead of with literals, because
        // the ledger row has to be a copy of it, down to the document number that ties the two
        // together.
        for (const char *c : {"gl_djh", "k_rq", "k_type", "k_djlx", "k_djtxt", "k_fkfs", "k_note", "u_sn", "a_name"})
            QCOMPARE(l.value(c).toString(), r.value(c).toString());
        QCOMPARE(l.value("k_yfje").toDouble(), 123.46);
        QCOMPARE(l.value("k_ljje").toDouble(), 123.46);
        QCOMPARE(l.value("k_flag").toInt(), 1);
        // The balance kept with the partner and the one read from the ledger must agree. The
        // second comes as text with two decimals.
        QCOMPARE(balanceOf(s, sn), 123.46);
        QCOMPARE(getCurrentLjje(sn, s.ledgerKind), QStringLiteral("123.46"));
        // An opening with no other posting after it can still be changed. The edit test below
        // shows that a later posting closes it.
        QVERIFY(logicOf(kind)->openingEditable(sn));
    }

    // No opening, no rows; the opening is then entered as a registration and
    // the dialog keeps the field read-only.
    void zeroOpeningBooksNothing_data() { kinds(); }
    void zeroOpeningBooksNothing()
    {
        QFETCH(PartnerKind, kind);
        // At two decimals 0.004 rounds to 0, so the amount counts as no opening although it was
        // not zero when passed in.
        const QString sn = addPartner(kind, QStringLiteral("无期初"), 0.004);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk_dj")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk")), 0);
        QCOMPARE(balanceOf(partnerProfile(kind), sn), 0.0);
        QVERIFY(!logicOf(kind)->openingEditable(sn));
    }

    // The edit dialog never writes back a balance it read when it opened:
    // another operator's posting made meanwhile stays in the balance.
    void editKeepsAPostingMadeMeanwhile_data()
    {
        QTest::addColumn<PartnerKind>("kind");
        QTest::addColumn<bool>("postedBefore");  // a posting before the dialog opened
        QTest::addColumn<double>("typed");       // typed into the opening field (-1: untouched)
        QTest::addColumn<double>("opening");     // the opening rows afterwards
        QTest::addColumn<double>("balance");
        // Each expected balance is the opening plus the postings: 100 + 50 = 150 untouched, 120 +
        // 50 = 170 after a change, 0 + 50 = 50 when set to zero, and 100 + 30 + 50 = 180 where a
        // posting came before the dialog.
        for (PartnerKind kind : {PartnerKind::Supplier, PartnerKind::Customer}) {
            const char *k = kind == PartnerKind::Supplier ? "supplier" : "customer";
            QTest::addRow("%s, opening open, untouched", k) << kind << false << -1.0 << 100.0 << 150.0;
            QTest::addRow("%s, opening open, changed", k) << kind << false << 120.0 << 120.0 << 170.0;
            QTest::addRow("%s, opening open, set to 0", k) << kind << false << 0.0 << 0.0 << 50.0;
            QTest::addRow("%s, opening closed", k) << kind << true << -1.0 << 100.0 << 180.0;
        }
    }
    void editKeepsAPostingMadeMeanwhile()
    {
        QFETCH(PartnerKind, kind);
        QFETCH(bool, postedBefore);
        QFETCH(double, typed);
        QFETCH(double, opening);
        QFETCH(double, balance);
        const PartnerProfile &s = partnerProfile(kind);
        const QString sn = addPartner(kind, QStringLiteral("东方公司"), 100);
        // This earlier posting is what makes the opening field read-only when the dialog opens.
        if (postedBefore)
            postOnOtherConnection(s, sn, 30);

        std::unique_ptr<PartnerDialog> dialog;
        if (kind == PartnerKind::Supplier)
            dialog = std::make_unique<TF_Ghsgl_Modi>();
        else
            dialog = std::make_unique<TF_Khgl_Modi>();
        // The dialog needs the partner's code before it is run, because it fills its fields for
        // that partner.
        dialog->setPartnerSn(sn);
        mdtest::ScriptedDialogs dialogs;
        bool readOnly = false;
        double shown = 0;
        // The handler must be queued before runDialog(), which returns only after the dialog has
        // closed. What it sees is stored in the outer variables and compared afterwards.
        dialogs.then([&](QDialog *d) {
            auto *amount = mdtest::find<CurrencyEdit>(d, "edtLwje");
            readOnly = amount->isReadOnly();
            shown = amount->value();
            // Zero is a valid entry, so only a negative value means that the field is left alone.
            if (typed >= 0)
                amount->setValue(typed);
            mdtest::find<QLineEdit>(d, "edtTele")->setText(QStringLiteral("010-1"));
            // Another operator audits a document for this partner now.
            postOnOtherConnection(s, sn, 50);
            // F5 saves and closes the dialog. The posting of 50 lies between the dialog's reading
            // of the balance and this save, so writing back the displayed amount would lose it.
            QTest::keyClick(d, Qt::Key_F5);
            QVERIFY(!d->isVisible());
        });
        runDialog(dialog.get());
        QCOMPARE(readOnly, postedBefore);
        // The field shows the current balance, not the opening: 100 + 30 = 130 once a posting has
        // been made.
        QCOMPARE(shown, postedBefore ? 130.0 : 100.0);

        QCOMPARE(balanceOf(s, sn), balance);
        QCOMPARE(getCurrentLjje(sn, s.ledgerKind).toDouble(), balance);
        // The ledger now holds postings as well, so the opening row is picked out by its text. The
        // registration table below needs no such filter, since the postings write to the ledger
        // only.
        QCOMPARE(db::getSqlValue(QStringLiteral("select k_yfje from jxc_ysyfk where k_ghskh=? and k_djtxt=?"),
                                 {sn, s.openingText})
                     .toDouble(),
                 opening);
        QCOMPARE(db::getSqlValue(QStringLiteral("select k_yfje from jxc_ysyfk_dj where k_ghskh=?"), {sn}).toDouble(),
                 opening);
        // The telephone number proves that the save really took place, even in the cases where the
        // amount was left untouched.
        QCOMPARE(logicOf(kind)->partner(sn).value(s.col("tele")).toString(), QStringLiteral("010-1"));
    }

    // Supplier, customer and department codes overlap in the stock ledger's
    // partner column; a rename reaches only the partner's own movement kinds.
    void renameCopiesByCodeAndKind_data()
    {
        QTest::addColumn<PartnerKind>("kind");
        QTest::addColumn<QStringList>("renamed");  // the kinds that follow the rename
        QTest::newRow("supplier") << PartnerKind::Supplier << QStringList{"cj", "ct"};
        QTest::newRow("customer") << PartnerKind::Customer << QStringList{"xs", "xt"};
    }
    void renameCopiesByCodeAndKind()
    {
        QFETCH(PartnerKind, kind);
        QFETCH(QStringList, renamed);
        const PartnerProfile &s = partnerProfile(kind);
        // Two partners share one name, so a rename that went by name would reach both. The opening
        // of 0 keeps the ledger out of this test.
        const QString sn = addPartner(kind, QStringLiteral("旧名"), 0);
        const QString other = addPartner(kind, QStringLiteral("旧名"), 0);
        // Writes a stock-ledger row for the given movement kind and partner. The partner's code
        // goes into ghs_sn for customers as well as for suppliers.
        auto ledger = [](const QString &flag, const QString &partner) {
            mdtest::insertRow(QStringLiteral("jxc_goodslist"), {{QStringLiteral("gl_flag"), flag},
                                                                {QStringLiteral("ghs_sn"), partner},
                                                                {QStringLiteral("ghs_name"), QStringLiteral("旧名")}});
        };
        // All six kinds get the same code, as if a supplier, a customer and a department happened
        // to share it. Only the two kinds in renamed belong to the partner under test.
        for (const char *flag : {"cj", "ct", "xs", "xt", "ly", "sc"})
            ledger(QString::fromLatin1(flag), sn);
        ledger(renamed.first(), other);  // the same name on another partner

        PartnerInput in;
        // The surrounding spaces are trimmed when saving, while the brackets inside the name stay.
        in.name = QStringLiteral(" 新名(北) ");
        in.typeCode = QStringLiteral("1000");
        QVERIFY(logicOf(kind)->modify(sn, in, false));
        QCOMPARE(logicOf(kind)->partner(sn).value(s.col("name")).toString(), QStringLiteral("新名(北)"));
        const QList<QVariantMap> rows =
            db::selectRows(QStringLiteral("select gl_flag,ghs_sn,ghs_name from jxc_goodslist order by id"));
        for (const QVariantMap &r : rows) {
            // Code and kind must both match, which holds for two of the seven rows. The other five
            // keep the old name.
            const bool own = r.value("ghs_sn").toString() == sn && renamed.contains(r.value("gl_flag").toString());
            QCOMPARE(r.value("ghs_name").toString(), own ? QStringLiteral("新名(北)") : QStringLiteral("旧名"));
        }

        // Saving the same name again leaves the ledger alone.
        db::execSql(QStringLiteral("update jxc_goodslist set ghs_name='别名' where ghs_sn=?"), {sn});
        QVERIFY(logicOf(kind)->modify(sn, in, false));
        // All six rows of this code still carry the marker name. Had the unchanged name been
        // copied again, two would have been overwritten and the count would be 4.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist where ghs_name='别名'")), 6);
    }

    // A default partner stays the only one; unticking it leaves none.
    void oneDefaultPartner_data() { kinds(); }
    // Adds a partner marked as default and then saves it again without the mark, checking the flag
    // across the whole table each time.
    void oneDefaultPartner()
    {
        QFETCH(PartnerKind, kind);
        const PartnerProfile &s = partnerProfile(kind);
        PartnerInput in;
        in.name = QStringLiteral("新默认");
        in.isDefault = true;
        in.typeCode = QStringLiteral("1000");
        const QString sn = logicOf(kind)->add(in);
        const QString defaults = QStringLiteral("select %1 from %2 where %3<>0").arg(s.col("sn"), s.table, s.col("default"));
        QCOMPARE(db::getSqlValue(defaults), sn);
        // The value above shows only one match, so the count is needed to prove that no other
        // partner has kept the flag.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from %1 where %2<>0").arg(s.table, s.col("default"))), 1);
        in.isDefault = false;
        QVERIFY(logicOf(kind)->modify(sn, in, false));
        // With no row left to match, the query yields an empty text: no other partner is made the
        // default in its place.
        QCOMPARE(db::getSqlValue(defaults), QString());
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so its moc file has to be included after it.
JXC_TEST_CLASS(PartnerOpeningTest)
#include "tst_partneropening.moc"
