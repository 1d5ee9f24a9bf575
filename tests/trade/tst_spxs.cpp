// The sales desk without its window: prices of the customer's level and the
// cost at the document date, the barcode rules (ordinary lines only, the
// discount factor in the amount, cost total), the kit issue and the
// suspended sale (each one transaction, by the operator's own lines), the
// save's questions handed to the audit on save, the settlement table, the
// goods lists, the line dialogs' refusals and questions, and the upgrade
// step of the suspended-sale table.
#include "testregistry.h"

#include "failingtrigger.h"
#include "tradekit.h"

#include "core/base/context.h"
#include "core/books/ledger.h"
#include "core/books/posting.h"
#include "core/base/prompt.h"
#include "core/sets/schema.h"
#include "core/sets/upgrade.h"
#include "core/books/cancel.h"
#include "docframe/docentry.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "report/reportmodel.h"
#include "docframe/goodspicker.h"
#include "docframe/lineeditor.h"
#include "trade/scanpaybook.h"
#include "trade/spxskind.h"

#include <QSqlQuery>
#include <QTest>
#include <functional>

using namespace jxc;
using namespace jxc::docframe;
using namespace tradekit;

namespace {

// The warehouse that setStock, saleRequest and newPickOfG1 default to. Stock checks and cost
// lookups go by warehouse, so a test that sets stock in another one must pass that code to the
// line context as well.
const QString kWarehouse = QStringLiteral("100001");

// The price level goes in as kt_sn alone; kt_name and z_name stay empty, so a price that follows
// the level can only have come from the code. The customer starts with balance 0 and is not
// forbidden.
void addCustomer(const QString &code, const QString &name, const QString &level)
{
    db::execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kh_lwje,"
                               "kh_default,kh_pl,kh_forbid,kt_name,z_name,kt_sn) values (?,?,?,'','','','',0,0,0,0,'','',?)"),
                {code, name, code, level});
}

// Leaves exactly one stock row for the goods in this warehouse, because the old row is deleted
// before the new one goes in. A quantity of 0 still leaves a row, which is not the same as having
// none: goodsLists depends on that difference.
void setStock(const QString &goods, double quantity, const QString &warehouse = kWarehouse)
{
    db::execSql(QStringLiteral("delete from jxc_kcsp where g_sn=? and ck_sn=?"), {goods, warehouse});
    db::execSql(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl) values (?,?,?)"),
                {goods, warehouse, quantity});
    // The goods card carries the total over its warehouses, so it is summed again from the stock
    // rows. Without this the card and the warehouse rows would disagree after each setStock.
    db::execSql(QStringLiteral("update jxc_goods set g_kc=(select sum(kc_sl) from jxc_kcsp where g_sn=?) where g_sn=?"),
                {goods, goods});
}

// Writes the line straight into the table, past DocEntry: no number is claimed, no price or cost
// is looked up, and the operator is whoever `op` names, not the one logged in. Amount and ls_zhje
// are both quantity × price × discount, the cost total is quantity × cost: 2 at 11 with discount
// 0.9 and cost 10 gives 19.8, 19.8 and 20.
qint64 addSaleLine(const QString &number, const QString &goods, double quantity, double price, const QString &op,
                   const QString &gift = QString(), double discount = 1, double cost = 0)
{
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje,ls_dzl,ls_zhje,ls_cbj,"
                                         "ls_zcb,t_zp,t_ph,a_name) values (?,?,?,?,?,?,?,?,?,?,'',?)"),
                          {number, goods, quantity, price, quantity * price * discount, discount,
                           quantity * price * discount, cost, quantity * cost, gift, op});
    return db::lastInsertId(q);
}

// One string per line, fields joined by bars, in the order the lines were added. The gift mark
// comes last, so an ordinary line ends in a bare bar. Discount and ls_zhje are not listed; tests
// that care about them query them separately.
QStringList saleLines(const QString &number)
{
    return rows(QStringLiteral("select a_name,g_sn,ls_sl,ls_dj,ls_zje,ls_cbj,ls_zcb,t_zp from jxc_lsxssp where gl_djh=? "
                               "order by id"),
                {number});
}

// Settlement 0 settles the sale by what was paid, 1 puts the rest on the customer's account. The
// customer's code and shown text are separate arguments so that a test can make them disagree,
// which the save has to refuse.
DocEntry::SaveRequest saleRequest(double receivable, double received, int settlement,
                                  const QString &customer = QStringLiteral("100001"),
                                  const QString &customerText = QStringLiteral("普通客户"))
{
    DocEntry::SaveRequest r;
    r.header.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    r.header.warehouse = kWarehouse;
    r.header.handler = QStringLiteral("100003");
    r.header.partner = customer;
    r.header.payable = receivable;
    r.header.paid = received;
    r.header.settlement = settlement;
    r.partnerText = customerText;
    r.handlerText = QStringLiteral("王销售");
    r.warehouseText = QStringLiteral("总仓库");
    return r;
}

// The line dialog's target for a new pick of G1 on today's sale to the
// default customer from the main warehouse.
LineTarget newPickOfG1()
{
    LineTarget t;
    // The dialog writes such a line to the scratch table only; it becomes a sale line when the
    // browser's commit() takes it over.
    t.mode = LineMode::AddScratch;
    t.goods = QStringLiteral("G1");
    t.partner = QStringLiteral("100001");
    t.warehouse = kWarehouse;
    t.documentDate = QDate::currentDate();
    return t;
}

// A scan-code payment written by `op` for the sale `sale` under the order
// number `order` ('' the sale's own): state 0 open, 1 paid, 2 not paid.
void addPayment(const QString &sale, int state, qint64 fen = 1250, const QString &op = QStringLiteral("admin"),
                const QString &order = QString())
{
    // The amount is in fen, so the default 1250 reads as 12.50 yuan in the messages. An empty
    // `order` reuses the sale's number as order number; a payment with an order number of its own
    // shows whether code looks it up by sale or by order.
    db::execSql(QStringLiteral("insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,auth_code,dd_time,dd_state,dd_note,"
                               "wx_flag,a_name) values (?,?,?,'134567890123456789','2024-03-01 10:00:00',?,'','spxs',?)"),
                {order.isEmpty() ? sale : order, sale, fen, state, op});
}

QString today() { return QDate::currentDate().toString(QStringLiteral("yyMMdd")); }
// Same form as the numbers the desk proposes: XS, the date as yyMMdd, then the serial. Serials of
// a day begin at 10001, so saleNumber(10001) is what an empty day proposes.
QString saleNumber(int serial) { return QStringLiteral("XS") + today() + QString::number(serial); }

// Makes every insert of this goods code into `table` fail.
void failInsertsOf(const QString &table, const QString &goods)
{
    // The trigger is named after the table alone, and the goods code is pasted into its condition
    // as text, so the code must not contain a quote. Other goods still go in, which lets a write
    // of several lines fail in the middle instead of at its first line.
    jxctest::addFailingTrigger(QStringLiteral("fail_%1").arg(table), QStringLiteral("before insert on %1").arg(table),
                               QStringLiteral("new.g_sn='%1'").arg(goods));
}

} // namespace

// Drives the desk's parts directly: DocEntry for the unsaved sale, DocPending for a saved one not
// yet audited, GoodsPicker and LineEditor for adding lines. Each test function, and each of its
// data rows, runs on a data set of its own, so tests may change settings, stock and customers
// without putting them back.
class TestSpxs : public QObject {
    Q_OBJECT
    std::unique_ptr<TradeSet> m_set;
    // Stands in for the message boxes: it gives the scripted answer and records the texts, so a
    // test can check what the operator was told and how often.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // Runs before each data row. The set comes first because the statements after it need its
    // database.
    void init()
    {
        m_set = std::make_unique<TradeSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // There is no condition, so every goods gets the same price ladder: retail 11, then 10.5
        // down to 8.5. G2 therefore also sells at 11 when it is scanned, while lines written by
        // addSaleLine carry whatever price the test passes.
        db::execSql(QStringLiteral("update jxc_goods set g_sj=11,g_sj1=10.5,g_sj2=10,g_sj3=9.5,g_sj4=9,g_sj5=8.5"));
        addCustomer(QStringLiteral("200001"), QStringLiteral("三级客户"), QStringLiteral("1003"));
        // No goods price belongs to level 1009; this customer shows that an unknown level falls
        // back to the retail price.
        addCustomer(QStringLiteral("200002"), QStringLiteral("未知等级"), QStringLiteral("1009"));
        addOperator(QStringLiteral("100002"), QStringLiteral("li"), QString());
        // G1 and G2 have 100 each and G3 gets nothing. The kit shortage and the goods lists rely
        // on G3 being without stock here.
        setStock(QStringLiteral("G1"), 100);
        setStock(QStringLiteral("G2"), 100);
    }
    void cleanup()
    {
        // Torn down in the reverse order of init, the prompter before the data set.
        m_prompter.reset();
        m_set.reset();
    }

    void pricesFollowTheCustomersLevel_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<bool>("graded");
        QTest::addColumn<double>("price");
        // Level 1003 takes the third graded price, g_sj3 = 9.5. With grading off the same customer
        // pays the retail 11.
        QTest::newRow("level 1003, graded prices on") << "200001" << true << 9.5;
        QTest::newRow("level 1003, graded prices off") << "200001" << false << 11.0;
        QTest::newRow("unknown level") << "200002" << true << 11.0;
        QTest::newRow("retail customer") << "100001" << true << 11.0;
    }
    // Asks for the price in two ways, as the desk does for a line and as the line dialog does for
    // its level column. The two must agree, or the operator would see one price and be charged
    // another.
    void pricesFollowTheCustomersLevel()
    {
        QFETCH(QString, customer);
        QFETCH(bool, graded);
        QFETCH(double, price);
        setParameter(QStringLiteral("cs_cs013"), graded ? 1 : 0);
        setParameter(QStringLiteral("cs_xsdj"), 0);
        LineContext c;
        c.goods = goodsRow(QStringLiteral("G1"));
        c.partner = customer;
        c.warehouse = kWarehouse;
        c.date = QDate::currentDate();
        QCOMPARE(trade::spxsPrice(c), price);
        // The line dialog's level column follows the same rule.
        QCOMPARE(trade::spxsLevelPrice(customer, c.goods), price);
        // The row arrives with goods and quantity only. spxsCompleteLine has to fill in the unit
        // cost for the goods, warehouse and document date, and then the total, 3 × that cost.
        LineRow row;
        row.goods = QStringLiteral("G1");
        row.quantity = 3;
        trade::spxsCompleteLine(c, row);
        QCOMPARE(row.cost, getCbjAtDate(QStringLiteral("G1"), kWarehouse, c.date.toString(Qt::ISODate)));
        QCOMPARE(row.costTotal, 3 * row.cost);
    }

    void barcodeAddsOnlyToOrdinaryLines_data()
    {
        QTest::addColumn<QString>("existing");  // "", "gift", "ordinary", "discounted"
        QTest::addColumn<QStringList>("lines");
        // Two scans of one piece end as a single line: quantity 2, amount 2 × 11 = 22, cost 2 × 10
        // = 20.
        QTest::newRow("scanned twice") << "" << QStringList{"admin|G1|2|11|22|10|20|"};
        // The gift line must not absorb the scan: the piece would then leave at price 0. A second,
        // ordinary line is opened at 11.
        QTest::newRow("newest line a gift") << "gift"
                                            << QStringList{"admin|G1|1|0|0|10|10|(赠品)", "admin|G1|1|11|11|10|10|"};
        // The scan raises the quantity from 2 to 3 and works the amount out again with the line's
        // own discount: 3 × 11 × 0.9 = 29.7. Without the factor it would be 33.
        QTest::newRow("discount 0.9 kept") << "discounted" << QStringList{"admin|G1|3|11|29.7|10|30|"};
    }
    void barcodeAddsOnlyToOrdinaryLines()
    {
        QFETCH(QString, existing);
        QFETCH(QStringList, lines);
        setParameter(QStringLiteral("cs_zjews"), 0);
        DocEntry entry(trade::spxsKind());
        // The number has to be proposed before the existing line is written, since that line is
        // stored under entry.number().
        entry.activate(QDate::currentDate());
        LineContext c;
        c.partner = QStringLiteral("100001");
        c.warehouse = kWarehouse;
        // The scan takes its customer and warehouse from this context, and with them the price and
        // the cost.
        entry.setLineContext(c);
        if (existing == QLatin1String("gift"))
            addSaleLine(entry.number(), QStringLiteral("G1"), 1, 0, QStringLiteral("admin"), kGiftMark, 1, 10);
        if (existing == QLatin1String("discounted"))
            addSaleLine(entry.number(), QStringLiteral("G1"), 2, 11, QStringLiteral("admin"), QString(), 0.9, 10);
        entry.scanBarcode(QStringLiteral("6900000000011"), QDate::currentDate());
        // Only the row that starts empty is scanned a second time; the other two already have a
        // line for the single scan to meet.
        if (existing.isEmpty())
            entry.scanBarcode(QStringLiteral("6900000000011"), QDate::currentDate());
        QCOMPARE(saleLines(entry.number()), lines);
    }

    // Issuing a kit swaps the operator's lines for the kit's materials. The other operator's line
    // under the same number must come through untouched, and the issue must end up under a
    // different number.
    void kitIssueReplacesOnlyTheOperatorsLines()
    {
        // Rounds amounts to two decimals. G3 at 3.333 shows it: 3 × 3.333 = 9.999 is stored as 10,
        // and the cost 3 × 1.111 = 3.333 as 3.33.
        setParameter(QStringLiteral("cs_zjews"), 1);
        setParameter(QStringLiteral("cs_jews"), 2);
        addGoods(QStringLiteral("K1"), QStringLiteral("礼盒"), 0, 0, 0);
        db::execSql(QStringLiteral("update jxc_goods set g_tssp=1 where g_sn='K1'"));
        db::execSql(QStringLiteral("update jxc_goods set g_sj=3.333,g_pjjj=1.111 where g_sn='G3'"));
        // One K1 takes two G1 and one G3, so three kits should issue 6 and 3.
        db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) values "
                                   "('K1','G1',2,'','admin'),('K1','G3',1,'','admin')"));
        DocEntry entry(trade::spxsKind());
        const QString number = entry.activate(QDate::currentDate());
        addSaleLine(number, QStringLiteral("G2"), 1, 21, QStringLiteral("admin"));
        // An amount of 1.005 has more decimals than the setting allows, so rounding that strayed
        // onto li's line would change it and be seen.
        addSaleLine(number, QStringLiteral("G2"), 1, 1.005, QStringLiteral("li"));
        // Sixty kits need 120 G1 against 100 in stock. A filled answer means something is short,
        // an empty one that the kit can be made.
        QVERIFY(trade::kitShortMaterial(QStringLiteral("K1"), 60).isEmpty() == false);
        QVERIFY(trade::kitShortMaterial(QStringLiteral("K1"), 1).isEmpty() == false);  // G3 has no stock
        // The issue goes through although G3 has no stock: issueKit does not stop on a shortage,
        // so asking kitShortMaterial first is up to the caller. The returned text names the kit
        // and the number issued.
        const QString note = trade::issueKit(entry, QDate::currentDate(), QStringLiteral("K1"), QStringLiteral("礼盒"), 3);
        QCOMPARE(note, QStringLiteral("礼盒：【数量：3】 配料出库。"));
        // Another operator holds lines under the number: the issue takes a number of its own.
        QVERIFY(entry.number() != number);
        // admin's earlier G2 line is gone and only the materials are left: 6 × 11 = 66 at cost 60
        // for G1, then the rounded G3.
        QCOMPARE(saleLines(entry.number()),
                 (QStringList{"admin|G1|6|11|66|10|60|", "admin|G3|3|3.333|10|1.111|3.33|"}));
        // The other operator's line stays as it was, unrounded.
        QCOMPARE(saleLines(number), QStringList{"li|G2|1|1.005|1.005|0|0|"});
    }

    // A kit issues whole units where quantities have no decimals: the line
    // holds the quantity the stock and the ledger will hold, and its amount
    // and cost follow that quantity.
    void kitIssueRoundsQuantitiesToTheirDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("perKit");
        QTest::addColumn<double>("kits");
        QTest::addColumn<QString>("line");
        // 0.5 × 3 = 1.5 becomes 2 pieces, and the amount follows the rounded quantity: 2 × 11 = 22
        // and cost 2 × 10 = 20, not 16.5 and 15.
        QTest::newRow("half a unit, three kits, no decimals") << 0 << 0.5 << 3.0 << "admin|G1|2|11|22|10|20|";
        // 0.3333 × 2 = 0.6666 becomes 0.67, hence 0.67 × 11 = 7.37 and 0.67 × 10 = 6.7. Rounding
        // per kit first would give 0.33 × 2 = 0.66 instead.
        QTest::newRow("a third, two kits, two decimals") << 2 << 0.3333 << 2.0 << "admin|G1|0.67|11|7.37|10|6.7|";
        QTest::newRow("already whole") << 0 << 2.0 << 3.0 << "admin|G1|6|11|66|10|60|";
    }
    void kitIssueRoundsQuantitiesToTheirDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(double, perKit);
        QFETCH(double, kits);
        QFETCH(QString, line);
        setParameter(QStringLiteral("cs_zjews"), 0);
        // cs_cbjs is the number of decimals a quantity may have; the two roundings above differ
        // only through it and the material per kit.
        setParameter(QStringLiteral("cs_cbjs"), decimals);
        addGoods(QStringLiteral("K1"), QStringLiteral("礼盒"), 0, 0, 0);
        db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) values ('K1','G1',?,'','admin')"),
                    {perKit});
        DocEntry entry(trade::spxsKind());
        entry.activate(QDate::currentDate());
        trade::issueKit(entry, QDate::currentDate(), QStringLiteral("K1"), QStringLiteral("礼盒"), kits);
        QCOMPARE(saleLines(entry.number()), QStringList{line});
    }

    void kitIssueAndRecallFailingHalfwayLeaveEverything_data()
    {
        QTest::addColumn<bool>("recall");
        QTest::newRow("kit issue") << false;
        QTest::newRow("recall") << true;
    }
    // Both operations delete lines in one place and insert them in another. If the second insert
    // fails, the deletes and the first insert have to be undone together, or the operator would
    // lose part of the sale.
    void kitIssueAndRecallFailingHalfwayLeaveEverything()
    {
        QFETCH(bool, recall);
        // G2 serves as the kit here. Its materials are G1, then G3, so the first insert succeeds
        // before the second one fails.
        db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) values "
                                   "('G2','G1',1,'','admin'),('G2','G3',1,'','admin')"));
        DocEntry entry(trade::spxsKind());
        const QString number = entry.activate(QDate::currentDate());
        // The line a kit issue would replace; it has to be back after the failure.
        addSaleLine(number, QStringLiteral("G2"), 1, 21, QStringLiteral("admin"));
        db::execSql(QStringLiteral("insert into jxc_lsxssptemp (g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,a_name,ls_flag) "
                                   "values ('G1',1,1,1,1,1,'admin','XS'),('G3',1,1,1,1,1,'admin','XS')"));
        // The second line of either write fails.
        failInsertsOf(QStringLiteral("jxc_lsxssp"), QStringLiteral("G3"));
        // Taken after the setup and before the failing call. Whole rows of both tables are
        // compared, so a changed id or column counts as a difference too.
        const auto before = rows(QStringLiteral("select * from jxc_lsxssp")) + rows(QStringLiteral("select * from jxc_lsxssptemp"));
        if (recall)
            QVERIFY_THROWS_EXCEPTION(DbError, trade::recallSale(entry, QDate::currentDate()));
        else
            QVERIFY_THROWS_EXCEPTION(DbError, trade::issueKit(entry, QDate::currentDate(), QStringLiteral("G2"), "x", 1));
        // A transaction left open would take in whatever the desk writes next, so the failure must
        // also close the one it started.
        QCOMPARE(Transaction::depth(db::conn()), 0);
        QCOMPARE(rows(QStringLiteral("select * from jxc_lsxssp")) + rows(QStringLiteral("select * from jxc_lsxssptemp")),
                 before);
    }

    // Suspending moves the operator's lines of the sale to a table kept per operator, and
    // recalling brings them back. Neither may touch the lines or the suspended sale of a
    // colleague.
    void suspendAndRecallByTwoOperators()
    {
        DocEntry a(trade::spxsKind());
        const QString number = a.activate(QDate::currentDate());
        addSaleLine(number, QStringLiteral("G1"), 2, 11, QStringLiteral("admin"), QString(), 0.9, 10);
        addSaleLine(number, QStringLiteral("G2"), 1, 0, QStringLiteral("admin"), kGiftMark, 1, 20);
        addSaleLine(number, QStringLiteral("G2"), 5, 21, QStringLiteral("li"));
        // li has a suspended sale of his own: admin is not asked about it.
        db::execSql(QStringLiteral("insert into jxc_lsxssptemp (g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,a_name,ls_flag) "
                                   "values ('G3',7,1,7,1,7,'li','XS')"));
        QVERIFY(!trade::hasSuspendedSale());
        // The answer is the number of lines moved: admin's two, not li's third one under the same
        // number.
        QCOMPARE(trade::suspendSale(a), 2);
        QVERIFY(trade::hasSuspendedSale());
        QCOMPARE(saleLines(number), QStringList{"li|G2|5|21|105|0|0|"});
        // Recalled under a number of its own (li still holds the old one),
        // with gift mark, cost and discount; li's suspended sale stays.
        QCOMPARE(trade::recallSale(a, QDate::currentDate()), 2);
        QVERIFY(a.number() != number);
        // Cost 10 and 20 and the gift mark have made the round trip through the suspended-sale
        // table. The amount is still 2 × 11 × 0.9 = 19.8.
        QCOMPARE(saleLines(a.number()),
                 (QStringList{"admin|G1|2|11|19.8|10|20|", "admin|G2|1|0|0|20|20|(赠品)"}));
        // The amount alone would not show a lost discount, and a later scan multiplies by it, so
        // the factor is read by itself.
        QCOMPARE(value(QStringLiteral("select ls_dzl from jxc_lsxssp where gl_djh=? and g_sn='G1'"), {a.number()}),
                 QStringLiteral("0.9"));
        QCOMPARE(rows(QStringLiteral("select a_name,g_sn from jxc_lsxssptemp")), QStringList{"li|G3"});
        QVERIFY(!trade::hasSuspendedSale());
    }

    // Two operators at two desks, both starting on the same number: the
    // second to scan claims a number of its own; scans, totals and suspended
    // sales stay apart; a sale moved onto the other's number is moved off it
    // again at save, with only its own lines.
    void twoOperatorsComposeSalesApart()
    {
        setParameter(QStringLiteral("cs_zjews"), 0);
        LineContext c;
        c.partner = QStringLiteral("100001");
        c.warehouse = kWarehouse;
        loginAs(QStringLiteral("admin"));
        DocEntry a(trade::spxsKind());
        const QString number = a.activate(QDate::currentDate());
        a.setLineContext(c);
        loginAs(QStringLiteral("li"));
        DocEntry b(trade::spxsKind());
        // A proposal reserves nothing, which is why both desks start on the same number. It is the
        // first line that claims it.
        QCOMPARE(b.activate(QDate::currentDate()), number);
        b.setLineContext(c);

        // The lines belong to whoever is logged in when a step runs, and the login is shared by
        // both entries. Each step therefore switches the operator first; a step run without it
        // would act as the previous one.
        auto as = [](const QString &name, const std::function<void()> &step) {
            loginAs(name);
            step();
        };
        const QString g1 = QStringLiteral("6900000000011");
        const QString g2 = QStringLiteral("6900000000028");
        as(QStringLiteral("admin"), [&] { a.scanBarcode(g1, QDate::currentDate()); });
        as(QStringLiteral("li"), [&] { b.scanBarcode(g1, QDate::currentDate()); });
        // admin's second scan comes after li's, so the newest line in the table may be li's. It
        // must still join admin's own line.
        as(QStringLiteral("admin"), [&] { a.scanBarcode(g1, QDate::currentDate()); });
        as(QStringLiteral("li"), [&] { b.scanBarcode(g2, QDate::currentDate()); });
        QCOMPARE(a.number(), number);
        QVERIFY(b.number() != number);
        QCOMPARE(saleLines(number), QStringList{"admin|G1|2|11|22|10|20|"});
        QCOMPARE(saleLines(b.number()), (QStringList{"li|G1|1|11|11|10|10|", "li|G2|1|11|11|20|20|"}));
        as(QStringLiteral("admin"), [&] { QCOMPARE(a.lineTotal(true), 22.0); });
        as(QStringLiteral("li"), [&] {
            // 11 for G1 and 11 for G2. Both operators total 22, so a sum that mixed their lines
            // would be seen as 44.
            QCOMPARE(b.lineTotal(true), 22.0);
            // li puts his sale aside and takes it up again; admin's stays.
            QCOMPARE(trade::suspendSale(b), 2);
        });
        QCOMPARE(saleLines(number), QStringList{"admin|G1|2|11|22|10|20|"});
        as(QStringLiteral("admin"), [&] { QVERIFY(!trade::hasSuspendedSale()); });
        as(QStringLiteral("li"), [&] { QCOMPARE(trade::recallSale(b, QDate::currentDate()), 2); });

        // li's sale moved onto admin's number (as a changed date may do).
        db::execSql(QStringLiteral("update jxc_lsxssp set gl_djh=? where a_name='li'"), {number});
        b.setNumber(number);
        // The number now has 44 on it, of which 22 are li's: the total goes by operator as well as
        // by number.
        as(QStringLiteral("li"), [&] { QCOMPARE(b.lineTotal(true), 22.0); });
        m_prompter->setDefaultAnswer(PromptAnswer::Yes);
        // admin saves while li holds lines under the number: admin's sale
        // moves to a free number with admin's lines only; li then saves his
        // own under the number.
        DocEntry::SaveResult first, second;
        as(QStringLiteral("admin"), [&] { first = a.save(saleRequest(22, 22, 0)); });
        QCOMPARE(int(first.status), int(DocEntry::SaveStatus::Saved));
        // The caller learns of the move through this flag and the new number; whatever it prints
        // or shows after the save has to use the result, not the number it asked with.
        QVERIFY(first.renumbered);
        QVERIFY(first.number != number);
        as(QStringLiteral("li"), [&] { second = b.save(saleRequest(22, 22, 0)); });
        QCOMPARE(int(second.status), int(DocEntry::SaveStatus::Saved));
        QVERIFY(second.number != first.number);
        QCOMPARE(rows(QStringLiteral("select gl_djh,a_name,ls_yfje from jxc_lsxsd order by id")),
                 (QStringList{first.number + "|admin|22", second.number + "|li|22"}));
        // The lines stay in the same table after the save, told apart by their new number, and
        // neither sale has picked up a line of the other.
        QCOMPARE(saleLines(first.number), QStringList{"admin|G1|2|11|22|10|20|"});
        QCOMPARE(saleLines(second.number), (QStringList{"li|G1|1|11|11|10|10|", "li|G2|1|11|11|20|20|"}));
    }

    // A number that a scan-code payment names (its sale, or its order
    // number) is never proposed again, whatever became of the payment and
    // of the sale: the next sale's payment dialog would take it for its own.
    // Order numbers not of the numbering's form change nothing.
    void numberNamedByAPaymentIsNotProposedAgain_data()
    {
        QTest::addColumn<QString>("where");  // "dd" a payment, "record" a record of an older version
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("proposed");
        const QString n1 = saleNumber(10001), n2 = saleNumber(10002), n3 = saleNumber(10003);
        // The next three rows differ only in the payment's state. Open, confirmed and refused all
        // block 10001, so the proposal is 10002 each time.
        QTest::newRow("open payment of an unsaved sale") << "dd" << n1 << n1 << 0 << 10002;
        QTest::newRow("confirmed payment") << "dd" << n1 << n1 << 1 << 10002;
        QTest::newRow("refused payment") << "dd" << n1 << n1 << 2 << 10002;
        // The sale is 10001 but the order number is 10003. The proposal goes past the higher of
        // the two, to 10004, and does not fill the gap at 10002.
        QTest::newRow("order number typed over") << "dd" << n1 << n3 << 0 << 10004;
        QTest::newRow("record of an older version") << "record" << n2 << n2 << 1 << 10003;
        // The order number with the suffix is no serial and is left out; the sale number beside it
        // still counts, so the result is 10002.
        QTest::newRow("order numbers of another form") << "dd" << n1 << n1 + "-2" << 1 << 10002;
        // Neither text ends in a proper serial, so nothing is blocked and the day starts at 10001.
        // Reading such a text as a number must not fail or push the serial up.
        QTest::newRow("order number that is no serial") << "record" << "XS" + today() + "1000x" << "xs" + today() + "abcde"
                                                        << 1 << 10001;
    }
    void numberNamedByAPaymentIsNotProposedAgain()
    {
        QFETCH(QString, where);
        QFETCH(QString, sale);
        QFETCH(QString, order);
        QFETCH(int, state);
        QFETCH(int, proposed);
        if (where == QLatin1String("dd"))
            addPayment(sale, state, 1250, QStringLiteral("admin"), order);
        else
            db::execSql(QStringLiteral("insert into jxc_wxfk (gl_djh,out_trade_no,total_fee,err_msg,a_name,wx_time) "
                                       "values (?,?,1250,'','admin','2024-03-01 10:00:00')"),
                        {sale, order});
        // The rule holds for the operator who took the payment as much as for a colleague.
        // freshNumber must give the same answer as the desk's proposal, since both hand out new
        // numbers.
        for (const QString &op : {QStringLiteral("li"), QStringLiteral("admin")}) {
            loginAs(op);
            DocEntry entry(trade::spxsKind());
            QCOMPARE(entry.activate(QDate::currentDate()), saleNumber(proposed));
            QCOMPARE(freshNumber(trade::spxsKind(), dateText(QDate::currentDate())), saleNumber(proposed));
        }
    }

    // The number of another operator's payment is not taken for a sale that
    // was shown it before the payment: new lines claim a number of their
    // own, and lines moved onto it are moved off at save. The operator's own
    // sale keeps the number its payment names.
    void anotherOperatorsPaymentKeepsItsNumber()
    {
        m_prompter->setDefaultAnswer(PromptAnswer::Yes);
        LineContext c;
        c.partner = QStringLiteral("100001");
        c.warehouse = kWarehouse;
        const QString number = saleNumber(10001);
        loginAs(QStringLiteral("li"));
        DocEntry b(trade::spxsKind());
        QCOMPARE(b.activate(QDate::currentDate()), number);
        b.setLineContext(c);
        addPayment(number, 0);  // admin paid a sale of that number, then took its lines away
        // No line of admin's is left under the number, so the payment alone has to keep li from
        // claiming it.
        b.scanBarcode(QStringLiteral("6900000000011"), QDate::currentDate());
        QVERIFY(b.number() != number);

        db::execSql(QStringLiteral("update jxc_lsxssp set gl_djh=? where a_name='li'"), {number});
        b.setNumber(number);
        // The second guard: lines that got onto the number by another way than a scan are moved
        // off when the sale is saved.
        const DocEntry::SaveResult saved = b.save(saleRequest(11, 11, 0));
        QCOMPARE(int(saved.status), int(DocEntry::SaveStatus::Saved));
        QVERIFY(saved.number != number);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxsd where gl_djh=?"), {number}), QString("0"));

        loginAs(QStringLiteral("admin"));
        DocEntry a(trade::spxsKind());
        // The number is set by hand because activate() would no longer propose it once a payment
        // names it.
        a.setNumber(number);
        addSaleLine(number, QStringLiteral("G1"), 1, 11, QStringLiteral("admin"));
        const DocEntry::SaveResult own = a.save(saleRequest(11, 11, 0));
        QCOMPARE(int(own.status), int(DocEntry::SaveStatus::Saved));
        // The payment is admin's own, so the save must not move the sale away from it.
        QCOMPARE(own.number, number);
    }

    // An unsaved sale moved to another number (a changed date, a save off a
    // number another operator holds) takes its payments along: the payment
    // dialog of the sale still finds its open payment, so no second charge
    // goes out for it.
    void paymentsFollowTheirSaleToANewNumber_data()
    {
        QTest::addColumn<QString>("move");
        QTest::newRow("date changed") << "date";
        QTest::newRow("saved off a shared number") << "save";
    }
    void paymentsFollowTheirSaleToANewNumber()
    {
        QFETCH(QString, move);
        m_prompter->setDefaultAnswer(PromptAnswer::Yes);
        const QString number = saleNumber(10001);
        DocEntry a(trade::spxsKind());
        a.setNumber(number);
        addSaleLine(number, QStringLiteral("G1"), 1, 11, QStringLiteral("admin"));
        addPayment(number, 0);
        // A second payment of the same sale, confirmed, over 3.00 yuan and under an order number
        // of its own. It shows that the sale's payments move together, not just the one whose
        // order number equals the sale's.
        addPayment(number, 1, 300, QStringLiteral("admin"), number + QStringLiteral("-2"));
        QString moved;
        if (move == QLatin1String("date")) {
            // The number contains the date, so moving the sale to yesterday forces a new one.
            QVERIFY(a.renumberForDate(QDate::currentDate().addDays(-1)));
            moved = a.number();
        } else {
            // li's line makes the number shared, which is what drives the save to a free number.
            addSaleLine(number, QStringLiteral("G2"), 1, 21, QStringLiteral("li"));
            const DocEntry::SaveResult r = a.save(saleRequest(11, 11, 0));
            QCOMPARE(int(r.status), int(DocEntry::SaveStatus::Saved));
            moved = r.number;
        }
        QVERIFY(moved != number);
        // Only the sale number changes. The order number must stay, because the gateway knows the
        // payment by it and a later query has to send the same one.
        QCOMPARE(rows(QStringLiteral("select gl_djh,out_trade_no,dd_state from jxc_wxfkdd order by id")),
                 (QStringList{moved + "|" + number + "|0", moved + "|" + number + "-2|1"}));
        // The open payment is found through the sale it belongs to, although its order number is
        // still the old one.
        QCOMPARE(trade::openPayment(moved, moved).outTradeNo, number);
        // Only confirmed money counts as received: the 300 fen, not the 1250 of the payment still
        // open.
        QCOMPARE(saleScanPayments(moved).receivedFen, qint64(300));
    }

    // Closing without saving, or putting the sale aside, does not take the
    // lines of a sale with an open or confirmed payment away from its
    // number: they stay, and the operator is told. A payment the gateway
    // refused holds nothing.
    void linesOfAPaidSaleStayWithTheirNumber_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("kept");
        QTest::newRow("close without saving, open payment") << "discard" << 0 << true;
        QTest::newRow("close without saving, confirmed payment") << "discard" << 1 << true;
        QTest::newRow("close without saving, refused payment") << "discard" << 2 << false;
        QTest::newRow("put aside, open payment") << "suspend" << 0 << true;
        QTest::newRow("put aside, confirmed payment") << "suspend" << 1 << true;
        QTest::newRow("put aside, refused payment") << "suspend" << 2 << false;
    }
    // The payment is tied to the sale by number only. If the lines went elsewhere, money would be
    // left on a number with no goods, so both ways of clearing the desk have to check the payments
    // first.
    void linesOfAPaidSaleStayWithTheirNumber()
    {
        QFETCH(QString, action);
        QFETCH(int, state);
        QFETCH(bool, kept);
        const QString number = saleNumber(10001);
        DocEntry a(trade::spxsKind());
        a.setNumber(number);
        addSaleLine(number, QStringLiteral("G1"), 2, 11, QStringLiteral("admin"));
        addPayment(number, state);
        // closeWithoutSaving answers true when the lines were dropped, suspendSale answers how
        // many it moved. Kept lines therefore show as false and as 0.
        if (action == QLatin1String("discard"))
            QCOMPARE(a.closeWithoutSaving(), !kept);
        else
            QCOMPARE(trade::suspendSale(a), kept ? 0 : 1);
        QCOMPARE(saleLines(number), kept ? QStringList{"admin|G1|2|11|22|0|0|"} : QStringList());
        // A suspended sale may exist only where lines were really moved, which is the put-aside
        // case with a refused payment.
        QCOMPARE(trade::hasSuspendedSale(), action == QLatin1String("suspend") && !kept);
        QCOMPARE(m_prompter->records().size(), kept ? 1 : 0);
        // The two messages differ because the operator has to act differently: an open payment has
        // an unknown result, a confirmed one names the money received, 1250 fen shown as 12.50.
        if (kept)
            QVERIFY2(m_prompter->lastText().contains(state == 0 ? QStringLiteral("付款结果未知") : QStringLiteral("12.50 元")),
                     qPrintable(m_prompter->lastText()));
    }

    // A pending sale with an open scan-code payment is not deleted, by
    // "删除单据" nor by deleting its last line, until a query settles the
    // payment; one with a confirmed payment is deleted after a question
    // naming what it received. Its other lines may still be deleted.
    void deleteOfAPendingSaleWithAScanPayment_data()
    {
        QTest::addColumn<QString>("road");  // "document", "last line", "a line"
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("said");
        QTest::newRow("document, open payment") << "document" << 0 << false << "不能删除该单据！";
        QTest::newRow("last line, open payment") << "last line" << 0 << false << "不能删除该单据！";
        QTest::newRow("document, confirmed payment") << "document" << 1 << true << "已通过微信支付宝收款 12.50 元";
        QTest::newRow("last line, confirmed payment") << "last line" << 1 << true << "已通过微信支付宝收款 12.50 元";
        // One line remains, so the sale keeps its header and number and the payment still has its
        // sale. That is why an open payment does not stop this deletion.
        QTest::newRow("a line of two, open payment") << "a line" << 0 << true << "";
        QTest::newRow("document, refused payment") << "document" << 2 << true << "";
    }
    void deleteOfAPendingSaleWithAScanPayment()
    {
        QFETCH(QString, road);
        QFETCH(int, state);
        QFETCH(bool, deleted);
        QFETCH(QString, said);
        const QString number = saleNumber(10001);
        QList<QVariantList> lines{{QStringLiteral("G1"), 1, 11, 10, QString()}};
        if (road == QLatin1String("a line"))
            lines.append({QStringLiteral("G2"), 1, 21, 20, QString()});
        const qint64 id = addSale(number, dateText(QDate::currentDate()), QStringLiteral("100001"), lines);
        addPayment(number, state);
        DocPending pending(trade::spxsKind());
        const qint64 line = value(QStringLiteral("select min(id) from jxc_lsxssp where gl_djh=?"), {number}).toLongLong();
        QCOMPARE(road == QLatin1String("document") ? pending.deleteDocument(id) : pending.deleteLine(id, line), deleted);
        // Deleting the only line takes the header with it, so it ends like deleting the document.
        // With two lines the header stays.
        const bool saleGone = deleted && road != QLatin1String("a line");
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxsd where gl_djh=?"), {number}),
                 saleGone ? QString("0") : QString("1"));
        if (!said.isEmpty()) {
            QCOMPARE(m_prompter->records().size(), 1);
            QVERIFY2(m_prompter->lastText().contains(said), qPrintable(m_prompter->lastText()));
        }
        // The refusal is a plain notice and not a question, so no answer can push the deletion
        // through. It points the operator to the payment query that can settle the matter.
        if (!deleted) {
            QVERIFY(m_prompter->lastText().contains(QStringLiteral("付款查询(F6)")));
            QCOMPARE(m_prompter->records().first().kind, QString("information"));
        }
        // The payment itself is never touched.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_wxfkdd where gl_djh=? and dd_state=?"), {number, state}),
                 QString("1"));
    }

    // The customer edit no longer shows the customer picked (typed over).
    void saveRefusesACustomerNoLongerShown()
    {
        // The code handed in is a valid customer, but the text beside it is only part of the name.
        // Saving by the code alone would book the sale to someone the operator no longer sees on
        // the desk.
        DocEntry entry(trade::spxsKind());
        const QString number = entry.activate(QDate::currentDate());
        addSaleLine(number, QStringLiteral("G1"), 1, 11, QStringLiteral("admin"));
        const DocEntry::SaveResult r =
            entry.save(saleRequest(11, 11, 0, QStringLiteral("200001"), QStringLiteral("三级")));
        QCOMPARE(int(r.status), int(DocEntry::SaveStatus::Refused));
        QCOMPARE(r.message, QStringLiteral("请选择客户！"));
        QCOMPARE(m_prompter->lastText(), QStringLiteral("请选择客户！"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxsd")), QStringLiteral("0"));
        // The refusal left lines and number as they were: the same request with the full name
        // saves under the number first proposed.
        QCOMPARE(entry.save(saleRequest(11, 11, 0, QStringLiteral("200001"), QStringLiteral("三级客户"))).number, number);
    }

    // The save and the audit that follows it share some questions. Answers given at the save are
    // passed on, so the operator must not meet the same question twice.
    void saveAsksOnceWhenItAuditsAtOnce()
    {
        setParameter(QStringLiteral("cs_shdj"), 1);
        setParameter(QStringLiteral("cs_cs001"), 1);
        // Lets stock go below zero after a question; the sale below depends on it, selling 150 of
        // 100 in stock.
        setParameter(QStringLiteral("cs_kc"), 1);
        m_prompter->setDefaultAnswer(PromptAnswer::Yes);
        DocEntry entry(trade::spxsKind());
        const QString number = entry.activate(QDate::currentDate());
        // 150 × 11 = 1650. With 100 received and the rest on account, this one sale raises both
        // the balance question and the stock question.
        addSaleLine(number, QStringLiteral("G1"), 150, 11, QStringLiteral("admin"), QString(), 1, 10);
        const DocEntry::SaveResult r = entry.save(saleRequest(1650, 100, 1));
        QCOMPARE(int(r.status), int(DocEntry::SaveStatus::Saved));
        QVERIFY(r.audited);
        QCOMPARE(questions(*m_prompter, QStringLiteral("预付款余额")), 1);
        QCOMPARE(questions(*m_prompter, QStringLiteral("负库存")), 1);
        // 1650 − 100 = 1550 on the customer's balance, which also proves that the audit really
        // posted.
        QCOMPARE(value(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100001'")), QStringLiteral("1550"));
    }

    void settlementTable_data()
    {
        QTest::addColumn<int>("settlement");
        QTest::addColumn<QString>("xsjgts");
        QTest::addColumn<QString>("header");   // yfje|sfje|yhje after audit
        QTest::addColumn<QString>("pseudo");   // amount of the 00000000 line
        QTest::addColumn<QString>("balance");  // customer balance after posting
        // Sale 100, received 90, settled by paid: the missing 10 is a discount. It is stored as
        // ls_yhje and as an extra line of −10 under the goods code 00000000, and the customer owes
        // nothing.
        QTest::newRow("by paid, difference line") << 0 << "1" << "100|90|10" << "-10" << "0";
        // The same 10 is taken off the goods lines instead, so the payable itself drops to 90 and
        // there is no extra line.
        QTest::newRow("by paid, spread") << 0 << "0" << "90|90|0" << "" << "0";
        // Here the 10 is a debt: the header keeps 100 and 90, no discount is booked, and the
        // balance rises by 10.
        QTest::newRow("rest to the account") << 1 << "1" << "100|90|0" << "" << "10";
    }
    void settlementTable()
    {
        QFETCH(int, settlement);
        QFETCH(QString, xsjgts);
        QFETCH(QString, header);
        QFETCH(QString, pseudo);
        QFETCH(QString, balance);
        setParameter(QStringLiteral("cs_xsjgts"), xsjgts);
        // Keeps the save from auditing, so that the log entry of the save can be read before the
        // audit is run separately.
        setParameter(QStringLiteral("cs_shdj"), 0);
        m_prompter->setDefaultAnswer(PromptAnswer::Yes);
        DocEntry entry(trade::spxsKind());
        const QString number = entry.activate(QDate::currentDate());
        addSaleLine(number, QStringLiteral("G1"), 5, 10, QStringLiteral("admin"), QString(), 1, 10);
        addSaleLine(number, QStringLiteral("G2"), 5, 10, QStringLiteral("admin"), QString(), 1, 20);
        const DocEntry::SaveResult r = entry.save(saleRequest(100, 90, settlement));
        QCOMPARE(int(r.status), int(DocEntry::SaveStatus::Saved));
        // The newest log entry must be the save's own. It counts the two goods of the sale; the
        // difference line has no part in it.
        QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by rowid desc limit 1")),
                 QStringLiteral("增加未审核销售单") + r.number + QStringLiteral("，共2种商品"));
        QCOMPARE(int(auditSpxs(r.headerId).status), int(AuditStatus::Posted));
        QCOMPARE(rows(QStringLiteral("select ls_yfje,ls_sfje,ls_yhje from jxc_lsxsd where id=?"), {r.headerId}).value(0),
                 header);
        QCOMPARE(value(QStringLiteral("select ls_zje from jxc_lsxssp where gl_djh=? and g_sn='00000000'"), {r.number}),
                 pseudo);
        QCOMPARE(value(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100001'")), balance);
    }

    void goodsLists_data()
    {
        QTest::addColumn<bool>("negative");
        QTest::addColumn<bool>("customerOnly");
        QTest::addColumn<bool>("warehouseOnly");
        QTest::addColumn<QStringList>("goods");
        // G2 has a stock row of 0 and G3 has no row, so only G1 can be sold while negative stock
        // is off.
        QTest::newRow("stock only") << false << false << true << QStringList{"G1"};
        // With negative stock on, a row in the warehouse is enough, even at 0. G3 has none and
        // stays out until the warehouse filter is dropped as well.
        QTest::newRow("negative, warehouse rows") << true << false << true << QStringList{"G1", "G2"};
        QTest::newRow("negative, every goods") << true << false << false << QStringList{"G1", "G2", "G3"};
        QTest::newRow("customer's goods with stock") << false << true << true << QStringList{"G1"};
        // G3 was bought from another warehouse and still counts: the customer's goods are found by
        // customer, not by where the sale was made.
        QTest::newRow("customer's goods, negative") << true << true << false << QStringList{"G1", "G3"};
    }
    void goodsLists()
    {
        QFETCH(bool, negative);
        QFETCH(bool, customerOnly);
        QFETCH(bool, warehouseOnly);
        QFETCH(QStringList, goods);
        setParameter(QStringLiteral("cs_kc"), negative ? 1 : 0);
        setStock(QStringLiteral("G2"), 0);
        // The customer bought G1 here and G3 elsewhere.
        db::execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_status) values "
                                   "('XS1','200001','100001','2024-01-01',1),('XS2','200001','100002','2024-01-01',1)"));
        addSaleLine(QStringLiteral("XS1"), QStringLiteral("G1"), 1, 1, QStringLiteral("admin"));
        addSaleLine(QStringLiteral("XS2"), QStringLiteral("G3"), 1, 1, QStringLiteral("admin"));
        GoodsListContext c;
        c.partner = QStringLiteral("200001");
        c.warehouse = kWarehouse;
        c.partnerOnly = customerOnly;
        c.warehouseOnly = warehouseOnly;
        const SqlText s = trade::spxsGoodsSql(c);
        // The list is used as a subquery and sorted outside, since the test is about which goods
        // are listed and not their order. The bound values have to travel with the text.
        QStringList got = rows(QStringLiteral("select g_sn from (") + s.sql + QStringLiteral(") order by g_sn"), s.binds);
        QCOMPARE(got, goods);
    }

    void lineDialogRefusesAndAsks_data()
    {
        QTest::addColumn<bool>("gift");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<QString>("text");  // the refusal or question; '' written
        QTest::addColumn<bool>("written");  // with the question answered No
        // A discount of 0 is also below the minimum of 0.8, yet it gets the message about a wrong
        // rate: that check comes first.
        QTest::newRow("discount 0") << false << 0.0 << 1.0 << false << "打折率错误，重新输入！" << false;
        QTest::newRow("quantity 0") << false << 1.0 << 0.0 << false << "数量不能为0，重新输入！" << false;
        QTest::newRow("below the minimum discount") << false << 0.75 << 1.0 << false << "商品的最低折扣为：“0.8”" << false;
        QTest::newRow("above stock, refused") << false << 1.0 << 101.0 << false << "库存数量小于销售数量，不能出库！" << false;
        QTest::newRow("above stock, asked") << false << 1.0 << 101.0 << true << "继续销售吗?" << false;
        // 11.5 × 0.85 = 9.775 is under the cost of 10, while the discount is still above the
        // minimum. Only the cost question can stop this line.
        QTest::newRow("below cost, asked") << false << 0.85 << 1.0 << false << "打折后售价小于进价" << false;
        // A negative quantity is allowed on a sale line and raises no question; on a gift line it
        // is refused along with 0.
        QTest::newRow("negative quantity passes") << false << 1.0 << -2.0 << false << "" << true;
        QTest::newRow("gift quantity 0") << true << 1.0 << 0.0 << false << "数量不能为0或负数，重新输入！" << false;
        // Negative stock is off here, and a sale line would be refused outright. A gift is asked
        // about instead.
        QTest::newRow("gift above stock asked anyway") << true << 1.0 << 101.0 << false << "继续赠送吗?" << false;
    }
    void lineDialogRefusesAndAsks()
    {
        QFETCH(bool, gift);
        QFETCH(double, discount);
        QFETCH(double, quantity);
        QFETCH(bool, negative);
        QFETCH(QString, text);
        QFETCH(bool, written);
        setParameter(QStringLiteral("cs_kc"), negative ? 1 : 0);
        setParameter(QStringLiteral("cs_zdzk"), QStringLiteral("0.8"));
        db::execSql(QStringLiteral("update jxc_goods set g_pjjj=10 where g_sn='G1'"));
        // With No as the answer, a question ends like a refusal: nothing is written. The text is
        // what tells the two apart.
        m_prompter->setDefaultAnswer(PromptAnswer::No);
        LineEditor editor(gift ? trade::spxsGiftKind() : trade::spxsKind());
        editor.setGift(gift);
        editor.open(newPickOfG1());
        LineValues v = editor.initialValues();
        v.discount = discount;
        v.quantity = quantity;
        v.price = 11.5;
        // The amount is worked out as the dialog would show it, so price, quantity, discount and
        // amount agree and only the value under test is at fault.
        v.amount = quantity * discount * v.price;
        QCOMPARE(editor.write(v), written);
        if (!text.isEmpty())
            QVERIFY2(m_prompter->lastText().contains(text), qPrintable(m_prompter->lastText()));
        else
            QVERIFY(m_prompter->records().isEmpty());
    }

    void giftLineWritesCostAndNoAmount()
    {
        LineEditor editor(trade::spxsGiftKind());
        editor.setGift(true);
        LineTarget t;
        t.mode = LineMode::AddScratch;
        t.goods = QStringLiteral("G1");
        t.warehouse = kWarehouse;
        t.documentDate = QDate::currentDate();
        editor.open(t);
        LineValues v = editor.initialValues();
        v.quantity = 3;
        v.price = 99;  // a gift carries no price whatever is handed in
        v.amount = 297;
        QVERIFY(editor.write(v));
        const double cost = getCbjAtDate(QStringLiteral("G1"), kWarehouse, QDate::currentDate().toString(Qt::ISODate));
        // Price and amount are stored as 0 and the discount as 1, although 99 and 297 were handed
        // in. The goods still cost something, so the cost total is 3 × the cost at the document
        // date.
        QCOMPARE(rows(QStringLiteral("select ts_dj,ts_sl,ts_zje,ts_dzl,t_zp,ts_zcb from jxc_tempspxf")),
                 QStringList{QStringLiteral("0|3|0|1|(赠品)|") + QString::number(3 * cost)});
    }

    // A pick of the line dialog becomes a sale line through the browser's OK:
    // a cost the operator may set and did set stays on the line; without that
    // right the line gets the cost at the document date.
    void browserKeepsTheCostSetInTheLineDialog_data()
    {
        QTest::addColumn<bool>("costShown");
        QTest::addColumn<bool>("pending");
        QTest::newRow("cost shown, unsaved sale") << true << false;
        QTest::newRow("cost shown, pending sale") << true << true;
        QTest::newRow("cost not shown") << false << false;
    }
    void browserKeepsTheCostSetInTheLineDialog()
    {
        QFETCH(bool, costShown);
        QFETCH(bool, pending);
        // Two things together give the right to set the cost, the setting and the operator's own
        // permission; the test switches both at once.
        setParameter(QStringLiteral("cs_cs002"), costShown ? 1 : 0);
        ctx().gEditSaleCost = costShown;
        // A cost that differs from the 7.5 typed later, so the result shows which of the two was
        // used.
        db::execSql(QStringLiteral("update jxc_goods set g_pjjj=6 where g_sn='G1'"));
        DocEntry entry(trade::spxsKind());
        entry.activate(QDate::currentDate());
        qint64 headerId = 0;
        if (pending)
            headerId = addSale(QStringLiteral("XS9"), QDate::currentDate().toString(Qt::ISODate), QStringLiteral("100001"),
                               {{QStringLiteral("G2"), 1, 10, 20, QString()}});
        const QString number = pending ? QStringLiteral("XS9") : entry.number();

        // An unsaved sale is reached through its entry, a pending one through header id and
        // number. Only one of the two is filled in.
        PickTarget pt;
        pt.pending = pending;
        pt.entry = pending ? nullptr : &entry;
        pt.headerId = headerId;
        pt.number = pending ? number : QString();
        pt.documentDate = QDate::currentDate();
        pt.partner = QStringLiteral("100001");
        pt.warehouse = kWarehouse;
        GoodsPicker picker(trade::spxsKind());
        picker.setTarget(pt);
        picker.begin();

        LineEditor editor(trade::spxsKind());
        editor.open(newPickOfG1());
        LineValues v = editor.initialValues();
        v.quantity = 4;
        v.price = 11;
        v.amount = 44;
        // Typed in every row, also without the right to do so. In that case it must be dropped in
        // favour of the cost at the document date.
        v.cost = 7.5;
        QVERIFY(editor.write(v));
        QVERIFY(picker.commit());

        const double atDate = getCbjAtDate(QStringLiteral("G1"), kWarehouse, QDate::currentDate().toString(Qt::ISODate));
        const double cost = costShown ? 7.5 : atDate;
        // With the right, 7.5 per piece and 4 × 7.5 = 30 in total. The total has to follow the
        // unit cost that was kept, not the looked-up one.
        QCOMPARE(rows(QStringLiteral("select ls_cbj,ls_zcb from jxc_lsxssp where gl_djh=? and g_sn='G1'"), {number}),
                 QStringList{QString::number(cost) + QLatin1Char('|') + QString::number(4 * cost)});
    }

    // A sale line keeps in ls_zhje the amount it had when it was added: the
    // browser's amount (the line dialog's pick too), 0 for a gift, the price
    // for a scanned piece.
    void lineKeepsItsAmountAtAdd_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("stored");  // g_sn|ls_zje|ls_zhje
        // Picked directly in the browser: 3 × 11 = 33, with no discount.
        QTest::newRow("goods browser") << "browser" << "G1|33|33";
        QTest::newRow("goods browser into a pending sale") << "pending" << "G1|33|33";
        // 4 × 11 × 0.9 = 39.6, so the amount kept is the one after the discount.
        QTest::newRow("line dialog through the browser") << "dialog" << "G1|39.6|39.6";
        QTest::newRow("gift browser") << "gift" << "G1|0|0";
        QTest::newRow("barcode panel") << "barcode" << "G1|11|11";
    }
    void lineKeepsItsAmountAtAdd()
    {
        QFETCH(QString, source);
        QFETCH(QString, stored);
        setParameter(QStringLiteral("cs_zjews"), 0);
        setParameter(QStringLiteral("cs_xsdj"), 0);
        DocEntry entry(trade::spxsKind());
        entry.activate(QDate::currentDate());
        LineContext c;
        c.partner = QStringLiteral("100001");
        c.warehouse = kWarehouse;
        entry.setLineContext(c);
        QString number = entry.number();
        if (source == QLatin1String("barcode")) {
            entry.scanBarcode(QStringLiteral("6900000000011"), QDate::currentDate());
        } else {
            const bool pending = source == QLatin1String("pending");
            PickTarget pt;
            pt.pending = pending;
            pt.entry = pending ? nullptr : &entry;
            if (pending) {
                number = QStringLiteral("XS9");
                pt.headerId = addSale(number, QDate::currentDate().toString(Qt::ISODate), QStringLiteral("100001"),
                                      {{QStringLiteral("G2"), 1, 10, 20, QString()}});
                pt.number = number;
            }
            pt.documentDate = QDate::currentDate();
            pt.partner = QStringLiteral("100001");
            pt.warehouse = kWarehouse;
            GoodsPicker picker(source == QLatin1String("gift") ? trade::spxsGiftKind() : trade::spxsKind());
            picker.setTarget(pt);
            picker.begin();
            // Both ways fill the same scratch lines, and the commit below turns them into sale
            // lines. The barcode scan has no such step and writes its line at once.
            if (source == QLatin1String("dialog")) {
                LineEditor editor(trade::spxsKind());
                editor.open(newPickOfG1());
                LineValues v = editor.initialValues();
                v.quantity = 4;
                v.price = 11;
                v.discount = 0.9;
                v.amount = 39.6;
                QVERIFY(editor.write(v));
            } else {
                // Asks for 3 pieces of one goods; the answer counts the goods added, not the
                // pieces.
                QCOMPARE(picker.addDirect({QStringLiteral("G1")}, 3), 1);
            }
            QVERIFY(picker.commit());
        }
        // The pending sale already has a G2 line, so the query is held to G1, the line just added.
        QCOMPARE(rows(QStringLiteral("select g_sn,ls_zje,ls_zhje from jxc_lsxssp where gl_djh=? and g_sn='G1'"),
                      {number}),
                 QStringList{stored});
    }

    // The unsaved sale's print shows the customer's balance before and after
    // the sale; only a sale whose rest goes to the account changes it (a
    // difference settled "by paid" is a discount), as the saved sale's print
    // and the posting have it.
    void unsavedPrintBalanceFollowsTheSettlement_data()
    {
        QTest::addColumn<int>("settlement");
        QTest::addColumn<double>("after");
        // 20 owed before, plus 100 for the sale, minus 30 received, makes 90.
        QTest::newRow("rest to the account") << 1 << 90.0;
        QTest::newRow("by paid") << 0 << 20.0;
    }
    void unsavedPrintBalanceFollowsTheSettlement()
    {
        QFETCH(int, settlement);
        QFETCH(double, after);
        // An account entry dated before the sale, with a running balance of 20. The print has to
        // find it by customer and date.
        db::execSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_type,k_ghskh,k_qcje,k_yfje,k_sfje,k_ljje) "
                                   "values ('YS24010110001','2024-01-01','kh','100001',0,20,0,20)"));
        // The sale has no stored header yet, so the figures the print needs are passed in from the
        // desk.
        EntryPrint e;
        e.number = QStringLiteral("XS24020110001");
        e.date = QStringLiteral("2024-02-01");
        e.partnerCode = QStringLiteral("100001");
        e.partnerText = QStringLiteral("普通客户");
        e.payable = 100;
        e.paid = 30;
        e.settlement = settlement;
        const report::Report r = documentReport(trade::spxsKind(), e.number, &e);
        // The balance before the sale does not depend on the settlement; only the one after it
        // does.
        QCOMPARE(r.variable(QStringLiteral("khqk")).toDouble(), 20.0);
        QCOMPARE(r.variable(QStringLiteral("ljqkje")).toDouble(), after);
    }

    void retotalFollowsTheSettlement_data()
    {
        QTest::addColumn<int>("settlement");
        QTest::addColumn<int>("xsje");
        QTest::addColumn<QString>("amounts");
        // Payable is 100 from the goods line; the −10 of the difference line is left out of it.
        // The 30 already received stays.
        QTest::newRow("rest to account, received kept") << 1 << 1 << "100|30";
        // With cs_xsje off the received amount is set again from the lines: 100 − 10 = 90.
        QTest::newRow("rest to account, received follows") << 1 << 0 << "100|90";
        // Settled by paid, the received amount follows the lines even with cs_xsje on, since
        // nothing may be left over for the account.
        QTest::newRow("by paid") << 0 << 1 << "100|90";
    }
    void retotalFollowsTheSettlement()
    {
        QFETCH(int, settlement);
        QFETCH(int, xsje);
        QFETCH(QString, amounts);
        setParameter(QStringLiteral("cs_xsje"), xsje);
        // The header starts at 0 and 30. A payable of 100 can therefore only come from the
        // retotal, and a received 30 only from leaving it alone.
        QSqlQuery q = db::run(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,ls_status,"
                                             "ls_jsfs) values ('XS9','100001','100001','2024-01-01',0,30,0,?)"),
                              {settlement});
        const qint64 id = db::lastInsertId(q);
        addSaleLine(QStringLiteral("XS9"), QStringLiteral("G1"), 10, 10, QStringLiteral("admin"));
        addSaleLine(QStringLiteral("XS9"), QStringLiteral("00000000"), 1, -10, QStringLiteral("admin"));
        trade::spxsRetotal(id);
        QCOMPARE(rows(QStringLiteral("select ls_yfje,ls_sfje from jxc_lsxsd where id=?"), {id}).value(0), amounts);
    }

    void upgradeStepGivesTheSuspendedSaleItsColumns_data()
    {
        QTest::addColumn<bool>("withTable");
        QTest::newRow("old table") << true;
        QTest::newRow("no table") << false;
    }
    // The upgrade meets a set with the old table or with none. Either way the table must
    // afterwards have the columns that keep gift mark and cost through a suspended sale.
    void upgradeStepGivesTheSuspendedSaleItsColumns()
    {
        QFETCH(bool, withTable);
        // An upgrade changes the set's structure: the owner's work.
        QSqlDatabase d = jxctest::ownerOf(db::conn());
        // The fresh set already has the table in its present form, so it is dropped first;
        // otherwise the step would have nothing to do.
        db::execSql(d, QStringLiteral("drop table jxc_lsxssptemp"));
        // The old form lacks t_zp, t_ph, ls_cbj and ls_zcb. ls_flag is already there and has to be
        // there afterwards too.
        if (withTable)
            db::execSql(d, QStringLiteral("create table jxc_lsxssptemp (g_sn varchar(32),ls_dj numeric,ls_sl numeric,"
                                          "ls_zje numeric,ls_dzl numeric,ls_zhje numeric,a_name varchar(32),ls_flag varchar(4))"));
        // Sets the stored version back, so that the upgrade takes the set for an old one and runs
        // its steps.
        db::execSql(QStringLiteral("update jxc_xtcs set cs_employdate='2019-04-04'"));
        schema::upgradeSchema(d);
        for (const char *c : {"t_zp", "t_ph", "ls_cbj", "ls_zcb", "ls_flag"})
            QVERIFY2(db::columnExists(d, QStringLiteral("jxc_lsxssptemp"), QString::fromLatin1(c)), c);
        // The version must be brought up to date as well, or the next start would treat the set as
        // old again.
        QCOMPARE(value(QStringLiteral("select cs_employdate from jxc_xtcs")), QString::fromLatin1(schema::kSchemaVersion));
    }
};

JXC_TEST_CLASS(TestSpxs)
#include "tst_spxs.moc"
