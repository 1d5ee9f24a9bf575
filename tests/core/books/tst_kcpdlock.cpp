// Stock-count locks on audits and cancels, and the stock shortage check.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/books/kcpdlock.h"
#include "core/books/ledgerbook.h"

#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace {

// Tests the guards that stop a trade document from being audited or cancelled because of a stock
// count, and the check that reports goods short of stock. Each test constructs a LedgerSet first,
// then writes counts, ledger rows, stock or documents into its tables, and only then calls a
// check, which is handed little more than a number and a date or warehouse and has to find the
// rest in the database. Results are compared as whole message texts, line breaks included, so a
// changed wording fails here too. The locks answer kGuardOk when nothing stands in the way, while
// the shortage check answers with an empty string.
const QString kUnaudited =
    QStringLiteral("还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！");

// The number quoted in this text is that of the document being audited, not that of the count; the
// cancel message in cancelLock names both.
QString laterCount(const QString &djh)
{
    return QStringLiteral("在单据‘") + djh + QStringLiteral("’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！");
}

// Stores a count as a header and one goods line, with status 0 for unaudited and 1 for audited.
// Both quantities are 0, so the audit lock has to work without any counted difference. No ledger
// row is written, which is why the cancel tests post their counts with addLedgerRow instead.
void addCount(const QString &number, const QString &warehouse, const QString &date, int status, const QString &goods)
{
    db::execSql(QStringLiteral("insert into jxc_kcpd (gl_djh,ck_sn,pd_rq,pd_status) values (?,?,?,?)"),
                {number, warehouse, date, status});
    db::execSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl) values (?,?,0,0)"), {number, goods});
}

// Posts a single movement of quantity 1. The order of calls matters to the cancel tests, because a
// row posted later gets the larger id and the lock depends on that.
qint64 addLedgerRow(const QString &flag, const QString &number, const QString &date, const QString &goods,
                    const QString &warehouse)
{
    LedgerBook book;
    LedgerRowInput r;
    r.flag = flag;
    r.djh = number;
    r.kdrq = date;
    r.gSn = goods;
    r.ckSn = warehouse;
    r.sl = 1;
    return book.insertRow(r);
}

// A plain insert with zero cost, so use it once per goods and warehouse.
void setStock(const QString &goods, const QString &warehouse, double qty)
{
    db::execSql(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values (?,?,?,0,0)"),
                {goods, warehouse, qty});
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. Every run
// builds its own LedgerSet, so the cases can reuse the same document numbers.
class TestKcpdLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An unaudited count locks from its own date on, an audited one locks the days before it. For
    // a document of 2024-03-10, an unaudited count of 03-10 refuses and one of 03-11 does not; an
    // audited count of 03-15 refuses, but lets a document of 03-15 itself pass. The count must
    // also match the goods and warehouse of one of the document's lines. The goods column picks
    // the document as well: G3 and G4 give a processing order, the others a purchase of G1.
    void auditLock_data()
    {
        QTest::addColumn<QString>("countWarehouse");
        QTest::addColumn<QString>("countDate");
        QTest::addColumn<int>("countStatus");
        QTest::addColumn<QString>("countGoods");
        QTest::addColumn<QString>("docDate");
        QTest::addColumn<QString>("expected");  // "ok", "unaudited" or "later"
        QTest::newRow("unaudited count before, same goods") << "100001" << "2024-03-01" << 0 << "G1" << "2024-03-10"
                                                            << "unaudited";
        QTest::newRow("unaudited count on the same day") << "100001" << "2024-03-10" << 0 << "G1" << "2024-03-10"
                                                         << "unaudited";
        QTest::newRow("unaudited count after the document") << "100001" << "2024-03-11" << 0 << "G1" << "2024-03-10"
                                                            << "ok";
        QTest::newRow("unaudited count of other goods") << "100001" << "2024-03-01" << 0 << "G2" << "2024-03-10" << "ok";
        QTest::newRow("audited count later") << "100001" << "2024-03-15" << 1 << "G1" << "2024-03-10" << "later";
        QTest::newRow("audited count the same day") << "100001" << "2024-03-15" << 1 << "G1" << "2024-03-15" << "ok";
        QTest::newRow("count of another warehouse") << "100002" << "2024-03-15" << 1 << "G1" << "2024-03-10" << "ok";
        QTest::newRow("counted material of a processing order") << "100001" << "2024-03-15" << 1 << "G3"
                                                                << "2024-03-10" << "later";
        // The order itself is in 100001, but its G4 line draws from 100002, so the lock has to go
        // by the warehouse of the material line.
        QTest::newRow("material from another warehouse, counted later") << "100002" << "2024-03-15" << 1 << "G4"
                                                                        << "2024-03-10" << "later";
        QTest::newRow("material from another warehouse, count unaudited") << "100002" << "2024-03-01" << 0 << "G4"
                                                                          << "2024-03-10" << "unaudited";
        // The order has a G3 line and a line from 100002, but they are not the same line. Passing
        // shows that goods and warehouse are matched as a pair.
        QTest::newRow("main warehouse's material counted in another") << "100002" << "2024-03-15" << 1 << "G3"
                                                                      << "2024-03-10" << "ok";
    }
    // Asks for the same lock in two ways, first through checkKcpdBeforeAudit and then through the
    // columns of kcpdAuditColumns fed into kcpdAuditRefusal, and requires the same text from both.
    void auditLock()
    {
        QFETCH(QString, countWarehouse);
        QFETCH(QString, countDate);
        QFETCH(int, countStatus);
        QFETCH(QString, countGoods);
        QFETCH(QString, docDate);
        QFETCH(QString, expected);
        LedgerSet set;
        addCount(QStringLiteral("PD24030110001"), countWarehouse, countDate, countStatus, countGoods);

        const bool processing = countGoods == QLatin1String("G3") || countGoods == QLatin1String("G4");
        const QString number = processing ? QStringLiteral("JG24031010001") : QStringLiteral("CJ24031010001");
        if (processing) {
            db::execSql(QStringLiteral("insert into jxc_scjgd (gl_djh,ck_sn,jg_scrq,jg_status) values (?,'100001',?,0)"),
                        {number, docDate});
            db::execSql(QStringLiteral("insert into jxc_scjgdlb (gl_djh,g_sn,jg_sl) values (?,'G1',1)"), {number});
            // Each material line carries its own warehouse: G3 comes from 100001 and G4 from
            // 100002, both for the product G1.
            db::execSql(QStringLiteral("insert into jxc_scjgdpl (gl_djh,g_sn,pl_gsn,ck_sn) values (?,'G1','G3','100001')"),
                        {number});
            db::execSql(QStringLiteral("insert into jxc_scjgdpl (gl_djh,g_sn,pl_gsn,ck_sn) values (?,'G1','G4','100002')"),
                        {number});
        } else {
            // The purchase has G1 as its only goods. No warehouse is set here, yet the cases count
            // on it being 100001: a later count there refuses, one in 100002 does not.
            TradeDoc d;
            d.kind = QStringLiteral("CJ");
            d.number = number;
            d.date = docDate;
            d.partner = QStringLiteral("100002");
            d.lines = {{QStringLiteral("G1"), 1, 1, 1}};
            saveTrade(d);
        }
        const QString text = expected == QLatin1String("ok")          ? kGuardOk
                             : expected == QLatin1String("unaudited") ? kUnaudited
                                                                      : laterCount(number);
        QCOMPARE(checkKcpdBeforeAudit(number, docDate), text);
        // The same lock as the columns an audit reads it by.
        const KcpdAuditColumns c = kcpdAuditColumns(number, docDate);
        // The placeholders of the select list come before those of the from part in the finished
        // statement, so the binds must be joined in that order.
        QSqlQuery q = db::run(QStringLiteral("select ") + c.columns + QLatin1Char(' ') + c.from,
                              c.columnBinds + c.fromBinds);
        // A row is required in the "ok" cases too; the absence of a lock shows in its values, not
        // in an empty result.
        QVERIFY(q.next());
        // Column 0 counts only when it is neither NULL nor empty, whereas columns 1 and 2 are
        // judged by NULL alone. Column 3 is not present for every document, hence the test of the
        // count before it is read.
        const bool found = !q.isNull(0) && !q.value(0).toString().isEmpty();
        const int others = c.count > 3 && !q.isNull(3) ? q.value(3).toInt() : 0;
        QCOMPARE(kcpdAuditRefusal(number, docDate, found, !q.isNull(1), !q.isNull(2), others), text);
    }

    // A document without warehouse (or of a type without tables) is tested
    // against every count.
    void auditLockWithoutWarehouse()
    {
        // Neither the YS nor the CJ numbers used here are stored, so there are no lines or
        // warehouse to narrow the counts by, and a count of G4 in 100002 is enough to lock them.
        LedgerSet set;
        addCount(QStringLiteral("PD24031510001"), QStringLiteral("100002"), QStringLiteral("2024-03-15"), 1,
                 QStringLiteral("G4"));
        QCOMPARE(checkKcpdBeforeAudit(QStringLiteral("YS24031010001"), QStringLiteral("2024-03-10")),
                 laterCount(QStringLiteral("YS24031010001")));
        QCOMPARE(checkKcpdBeforeAudit(QStringLiteral("YS24031510001"), QStringLiteral("2024-03-15")), kGuardOk);
        addCount(QStringLiteral("PD24030110001"), QStringLiteral("100002"), QStringLiteral("2024-03-01"), 0,
                 QStringLiteral("G4"));
        // Both counts now apply to 2024-03-10, the unaudited one of 03-01 and the audited one of
        // 03-15. The unaudited message takes precedence.
        QCOMPARE(checkKcpdBeforeAudit(QStringLiteral("CJ24031010009"), QStringLiteral("2024-03-10")), kUnaudited);
    }

    // The sale is always G1 in 100001 on 2024-03-05 and the count is posted after it. The cancel
    // is refused when the count has the same goods and warehouse and is dated on or after the
    // sale: 03-05 and 03-20 lock, 03-01 does not.
    void cancelLock_data()
    {
        QTest::addColumn<QString>("countGoods");
        QTest::addColumn<QString>("countWarehouse");
        QTest::addColumn<QString>("countDate");
        QTest::addColumn<bool>("refused");
        QTest::newRow("later count of the sale's goods") << "G1" << "100001" << "2024-03-05" << true;
        QTest::newRow("later count dated after the sale") << "G1" << "100001" << "2024-03-20" << true;
        QTest::newRow("posted later but dated before the sale") << "G1" << "100001" << "2024-03-01" << false;
        QTest::newRow("count of other goods") << "G2" << "100001" << "2024-03-05" << false;
        QTest::newRow("count of another warehouse") << "G1" << "100002" << "2024-03-05" << false;
    }
    void cancelLock()
    {
        QFETCH(QString, countGoods);
        QFETCH(QString, countWarehouse);
        QFETCH(QString, countDate);
        QFETCH(bool, refused);
        LedgerSet set;
        const QString sale = QStringLiteral("XS24030510001");
        addLedgerRow(QStringLiteral("xs"), sale, QStringLiteral("2024-03-05"), QStringLiteral("G1"), QStringLiteral("100001"));
        // Must follow the sale's row, since only a count with a larger id can lock.
        addLedgerRow(QStringLiteral("pd"), QStringLiteral("PD24030510001"), countDate, countGoods, countWarehouse);
        const QString text = refused ? QStringLiteral("在此单据‘") + sale
                + QStringLiteral("’之后已做过库存盘点单，\r\n\r\n单号为：【PD24030510001】，\r\n\r\n在库存盘点单之前的单据不能取消审核！")
                                     : kGuardOk;
        QCOMPARE(checkKcpdBeforeCancel(sale), text);
        QCOMPARE(checkKcpdBeforeCancel(QStringLiteral("XS00000000000")), kGuardOk);  // no ledger rows
    }

    // A count posted before the document (smaller id) does not lock its cancel.
    void countPostedBeforeTheDocumentDoesNotLock()
    {
        LedgerSet set;
        addLedgerRow(QStringLiteral("pd"), QStringLiteral("PD24030510001"), QStringLiteral("2024-03-05"),
                     QStringLiteral("G1"), QStringLiteral("100001"));
        // Date, goods and warehouse equal those of the first refused case in cancelLock_data; only
        // the posting order is reversed, so the id alone decides.
        addLedgerRow(QStringLiteral("xs"), QStringLiteral("XS24030510001"), QStringLiteral("2024-03-05"),
                     QStringLiteral("G1"), QStringLiteral("100001"));
        QCOMPARE(checkKcpdBeforeCancel(QStringLiteral("XS24030510001")), kGuardOk);
    }

    // Every quantity in a row's list becomes a separate G1 line, and the check is made for
    // warehouse 100001. Two lines of 2 make 4 against a stock of 3 and are short, though neither
    // is alone. As doubles, 0.1 + 0.2 comes out slightly above 0.3, so without rounding the last
    // case would be reported short.
    void shortage_data()
    {
        QTest::addColumn<QList<double>>("lines");  // quantities of G1 (then G2 when given as a second list entry)
        QTest::addColumn<QString>("stock");        // "G1=3,G2=1"
        QTest::addColumn<QString>("shortGoods");   // '' when nothing is short
        QTest::newRow("more than in stock") << QList<double>{5} << "G1=3" << "G1";
        QTest::newRow("exactly the stock") << QList<double>{3} << "G1=3" << "";
        QTest::newRow("two lines of one goods are summed") << QList<double>{2, 2} << "G1=3" << "G1";
        QTest::newRow("no stock row counts as stock 0") << QList<double>{1} << "" << "G1";
        QTest::newRow("stock row in another warehouse only") << QList<double>{1} << "G1@100002=9" << "G1";
        QTest::newRow("decimals compared after rounding") << QList<double>{0.1, 0.2} << "G1=0.3" << "";
    }
    void shortage()
    {
        QFETCH(QList<double>, lines);
        QFETCH(QString, stock);
        QFETCH(QString, shortGoods);
        LedgerSet set;
        // "G1@100002=9" gives goods G1, warehouse 100002 and quantity 9; without an "@" the
        // warehouse is 100001. Skipping empty parts makes an empty text insert no stock row at
        // all.
        for (const QString &s : stock.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString key = s.section(QLatin1Char('='), 0, 0);
            setStock(key.section(QLatin1Char('@'), 0, 0),
                     key.contains(QLatin1Char('@')) ? key.section(QLatin1Char('@'), 1) : QStringLiteral("100001"),
                     s.section(QLatin1Char('='), 1).toDouble());
        }
        TradeDoc d;
        d.kind = QStringLiteral("XS");
        d.number = QStringLiteral("XS24030510001");
        d.date = QStringLiteral("2024-03-05");
        d.partner = QStringLiteral("100002");
        for (double q : lines)
            d.lines << Line{QStringLiteral("G1"), q, 1, q};
        // Its quantity of 99 has no stock row behind it, so the cases that expect no shortage
        // would fail if it were checked like ordinary goods.
        d.lines << Line{kPseudoGoods, 99, 0, -5};  // the balancing line is never short
        saveTrade(d);
        const QString head = QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“");
        // The last argument does not change what counts as short, only the ending: true asks
        // whether to go on into negative stock, false refuses outright.
        QCOMPARE(checkKcShortage(d.number, QStringLiteral("100001"), QStringLiteral("XS"), true),
                 shortGoods.isEmpty() ? QString() : head + shortGoods + QStringLiteral("”：销售将会出现负库存，是否继续？"));
        QCOMPARE(checkKcShortage(d.number, QStringLiteral("100001"), QStringLiteral("XS"), false),
                 shortGoods.isEmpty() ? QString() : head + shortGoods + QStringLiteral("”：不能销售！"));
    }

    // The wording by type, the smallest goods code first, and the wording
    // chosen by the negative-stock parameter.
    void shortageWording_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("lines");     // line table
        QTest::addColumn<QString>("quantity");  // its quantity column
        QTest::addColumn<QString>("verb");
        QTest::newRow("CJ") << "CJ" << "jxc_jhsp" << "jh_sl" << "出库";
        QTest::newRow("CT") << "CT" << "jxc_thsp" << "th_sl" << "退货";
        QTest::newRow("XS") << "XS" << "jxc_lsxssp" << "ls_sl" << "销售";
        QTest::newRow("XT") << "XT" << "jxc_xsthsp" << "th_sl" << "出库";
        // LY and LT share a line table, as do SC and ST, yet their verbs differ, so the verb has
        // to follow from the type and not from the table.
        QTest::newRow("LY") << "LY" << "jxc_bmlysp" << "ly_sl" << "领用";
        QTest::newRow("LT") << "LT" << "jxc_bmlysp" << "ly_sl" << "出库";
        QTest::newRow("SC") << "SC" << "jxc_scrksp" << "sc_sl" << "出库";
        QTest::newRow("ST") << "ST" << "jxc_scrksp" << "sc_sl" << "退货";
        QTest::newRow("DB") << "DB" << "jxc_dbsp" << "db_sl" << "调拨";
    }
    void shortageWording()
    {
        QFETCH(QString, type);
        QFETCH(QString, lines);
        QFETCH(QString, quantity);
        QFETCH(QString, verb);
        LedgerSet set;
        const QString number = type + QStringLiteral("24030510001");
        // G2 is written before G1 so that naming G1 in the message cannot come from insertion
        // order. Both are short, with 5 wanted and 1 in stock.
        db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2) values (?,'G2',5)").arg(lines, quantity), {number});
        db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2) values (?,'G1',5)").arg(lines, quantity), {number});
        setStock(QStringLiteral("G1"), QStringLiteral("100001"), 1);
        setStock(QStringLiteral("G2"), QStringLiteral("100001"), 1);
        const QString head = QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“G1");
        // Without the fourth argument the check takes the choice from cs_kc: 1 gives the question,
        // 0 the refusal.
        setParameter(QStringLiteral("cs_kc"), 1);
        QCOMPARE(checkKcShortage(number, QStringLiteral("100001"), type),
                 head + QStringLiteral("”：") + verb + QStringLiteral("将会出现负库存，是否继续？"));
        setParameter(QStringLiteral("cs_kc"), 0);
        QCOMPARE(checkKcShortage(number, QStringLiteral("100001"), type), head + QStringLiteral("”：不能") + verb + "！");
        // A kind without a shortage rule says nothing.
        QCOMPARE(checkKcShortage(number, QStringLiteral("100001"), QStringLiteral("BS")), QString());
    }
};

JXC_TEST_CLASS(TestKcpdLock)
#include "tst_kcpdlock.moc"
