// Duplicate document numbers resolved at audit, and the adjustment of a
// document's lines to the amount actually paid.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/duplicates.h"

#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace {
// All headers in repair() start under this one number. The digits carry the date 24-03-10 and then
// 10001, so the next number of that day is CJ24031010002 and the first of March 12 is
// CJ24031210001.
const QString kNumber = QStringLiteral("CJ24031010001");
} // namespace

// Each slot builds its own LedgerSet, writes documents into it, runs the function under test and
// reads the tables back by SQL, so no data row depends on another. repair() checks how
// fixDuplicateDjh shares out numbers, adjust() checks the two ways of meeting the paid amount, and
// balancingLineStaysWithItsDocument() runs both through real audits.
class TestDuplicates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The lists run parallel: entry i of numbers and lines describes header i, in the order the
    // headers are saved. Expected numbers depend on that order only where one operator has two
    // copies; otherwise operator name and date decide.
    void repair_data()
    {
        QTest::addColumn<QStringList>("headers");   // "operator:status:date", each with one line of its operator
        QTest::addColumn<int>("audited");           // index of the header being audited
        QTest::addColumn<QStringList>("numbers");   // per header afterwards: its number or "gone"
        QTest::addColumn<QStringList>("lines");     // per header's line afterwards: its number
        QTest::addColumn<QString>("outcome");       // "kept", "renumbered" or "already audited"

        const QString d = QStringLiteral(":2024-03-10");
        QTest::newRow("only one header") << QStringList{"B:0" + d} << 0 << QStringList{"CJ24031010001"}
                                         << QStringList{"CJ24031010001"} << "kept";
        QTest::newRow("first by name is audited") << QStringList{"A:0" + d, "B:0" + d} << 0
                                                  << QStringList{"CJ24031010001", "CJ24031010002"}
                                                  << QStringList{"CJ24031010001", "CJ24031010002"} << "kept";
        // Index 1 is audited, so B stays on 10001 and A takes 10002, although A sorts first.
        QTest::newRow("the document audited keeps its number, not the first by name")
            << QStringList{"A:0" + d, "B:0" + d} << 1 << QStringList{"CJ24031010002", "CJ24031010001"}
            << QStringList{"CJ24031010002", "CJ24031010001"} << "kept";
        // Saved as C, B, A with B audited: A gets 10002 and C gets 10003, so the order of saving
        // does not matter.
        QTest::newRow("others move in name order")
            << QStringList{"C:0" + d, "B:0" + d, "A:0" + d} << 1
            << QStringList{"CJ24031010003", "CJ24031010001", "CJ24031010002"}
            << QStringList{"CJ24031010003", "CJ24031010001", "CJ24031010002"} << "kept";
        QTest::newRow("a moved header takes the next number of its own date")
            << QStringList{"A:0" + d, "B:0:2024-03-12"} << 0 << QStringList{"CJ24031010001", "CJ24031210001"}
            << QStringList{"CJ24031010001", "CJ24031210001"} << "kept";
        // Lines are tied to a document by number and operator, so those of B's two copies cannot
        // be told apart once saved. One header of B survives under 10002 and takes both lines with
        // it.
        QTest::newRow("another operator's second copy goes, both lines follow")
            << QStringList{"A:0" + d, "B:0" + d, "B:0" + d} << 0
            << QStringList{"CJ24031010001", "CJ24031010002", "gone"}
            << QStringList{"CJ24031010001", "CJ24031010002", "CJ24031010002"} << "kept";
        // The number belongs to the audited A, so B moves to 10002 even though it is the one being
        // audited. A's pending copy is dropped and its line stays on 10001, beside the line of A's
        // audited document.
        QTest::newRow("an audited document holds the number: this one moves")
            << QStringList{"A:1" + d, "A:0" + d, "B:0" + d} << 2
            << QStringList{"CJ24031010001", "gone", "CJ24031010002"}
            << QStringList{"CJ24031010001", "CJ24031010001", "CJ24031010002"} << "renumbered";
        // Of B's two pending copies the one being audited must survive, though it was saved later;
        // the outcome still names the number it moved to.
        QTest::newRow("an audited document holds the number: this one moves, its older copy goes")
            << QStringList{"A:1" + d, "B:0" + d, "B:0" + d} << 2
            << QStringList{"CJ24031010001", "gone", "CJ24031010002"}
            << QStringList{"CJ24031010001", "CJ24031010002", "CJ24031010002"} << "renumbered";
        // The header passed in disappears itself, because its operator already has an audited
        // document under the number. B's unrelated pending header is still moved to 10002 in the
        // same call.
        QTest::newRow("a copy of its own operator's audited document")
            << QStringList{"A:1" + d, "A:0" + d, "B:0" + d} << 1
            << QStringList{"CJ24031010001", "gone", "CJ24031010002"}
            << QStringList{"CJ24031010001", "CJ24031010001", "CJ24031010002"} << "already audited";
    }
    // Saves the headers in order, repairs the one at index audited, then follows each header by
    // its id and each line by its goods, since the number is the very thing that changes.
    void repair()
    {
        QFETCH(QStringList, headers);
        QFETCH(int, audited);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, lines);
        QFETCH(QString, outcome);
        LedgerSet set;
        QList<qint64> ids;
        for (int i = 0; i < headers.size(); ++i) {
            // The date uses dashes, so splitting at the colon gives exactly operator, status and
            // date.
            const QStringList f = headers.at(i).split(QLatin1Char(':'));
            TradeDoc doc;
            doc.kind = QStringLiteral("CJ");
            doc.number = kNumber;
            doc.writer = f.at(0);
            doc.status = f.at(1).toInt();
            doc.date = f.at(2);
            doc.partner = QStringLiteral("100002");
            // Each header gets a goods code of its own, L0, L1 and so on. That lets its line be
            // found afterwards even when the header is gone or the line has joined another
            // document.
            doc.lines = {{QStringLiteral("L%1").arg(i), 1, 1, 1}};
            ids << saveTrade(doc);
        }

        const DuplicateFix fix = fixDuplicateDjh(ids.at(audited), QStringLiteral("CJ"));

        for (int i = 0; i < headers.size(); ++i) {
            // An empty result means no header with this id is left, which the data rows write as
            // "gone".
            const QString n = value(QStringLiteral("select gl_djh from jxc_jhd where id=?"), {ids.at(i)});
            QCOMPARE(n.isEmpty() ? QStringLiteral("gone") : n, numbers.at(i));
            QCOMPARE(value(QStringLiteral("select gl_djh from jxc_jhsp where g_sn=?"), {QStringLiteral("L%1").arg(i)}),
                     lines.at(i));
        }
        QCOMPARE(fix.alreadyAudited, outcome == QLatin1String("already audited"));
        QCOMPARE(fix.renumbered, outcome == QLatin1String("renumbered"));
        // When the document turns out to be already audited its header is gone, so there is no
        // number to compare.
        if (!fix.alreadyAudited)
            QCOMPARE(fix.number, numbers.at(audited));
    }

    // A prefix that is not handled throws, while a handled prefix with an id that does not exist
    // only sets missing.
    void unknownPrefixIsRefused()
    {
        LedgerSet set;
        QVERIFY_THROWS_EXCEPTION(AppError, fixDuplicateDjh(1, QStringLiteral("YS")));
        QVERIFY(fixDuplicateDjh(999, QStringLiteral("XT")).missing);
    }

    // Mode 1 adds a balancing line and leaves prices and payable alone; mode 0 changes the lines
    // and sets payable to the amount paid. In the rows where mode 0 has to fall back to a
    // balancing line, payable still becomes the amount paid.
    void adjust_data()
    {
        QTest::addColumn<QString>("kind");          // CJ or XS
        QTest::addColumn<QString>("mode");          // cs_xsjgts
        QTest::addColumn<QStringList>("lines");     // "qty amount [gift]"
        QTest::addColumn<double>("paid");
        QTest::addColumn<QStringList>("amounts");   // line amounts afterwards, then "B=<amount>" for a balancing line
        QTest::addColumn<QStringList>("prices");    // unit prices afterwards (same order, balancing line left out)
        QTest::addColumn<QString>("payable");       // header payable afterwards

        const QStringList three{"10 500", "10 300", "10 200"};
        QTest::newRow("balancing line, paid less") << "CJ" << "1" << three << 950.0
                                                   << QStringList{"500", "300", "200", "B=-50"}
                                                   << QStringList{"50", "30", "20"} << "1000";
        QTest::newRow("balancing line, paid more") << "CJ" << "1" << three << 1010.0
                                                   << QStringList{"500", "300", "200", "B=10"}
                                                   << QStringList{"50", "30", "20"} << "1000";
        // The difference is 970 - 1000 = -30, which is -10 for each of three lines whatever its
        // size. The 500 line becomes 490 and its price 490 / 10 = 49.
        QTest::newRow("spread in equal shares") << "CJ" << "0" << three << 970.0
                                                << QStringList{"490", "290", "190"} << QStringList{"49", "29", "19"}
                                                << "970";
        QTest::newRow("spread when paid more") << "CJ" << "0" << three << 1030.0
                                               << QStringList{"510", "310", "210"} << QStringList{"51", "31", "21"}
                                               << "1030";
        // Each share is -100 / 3 = -33.33, giving 366.67 + 266.67 + 266.67 = 900.01. The surplus
        // cent comes off the largest line, hence 366.66.
        QTest::newRow("rounding remainder on the largest line")
            << "CJ" << "0" << QStringList{"1 400", "1 300", "1 300"} << 900.0
            << QStringList{"366.66", "266.67", "266.67"} << QStringList{"366.66", "266.67", "266.67"} << "900";
        // Equal shares would be -300, taking the 200 line to -100. No line is touched then, and
        // one line of -900 carries the whole difference.
        QTest::newRow("a line would go below zero: balancing line instead")
            << "CJ" << "0" << three << 100.0 << QStringList{"500", "300", "200", "B=-900"}
            << QStringList{"50", "30", "20"} << "100";
        QTest::newRow("no line with a quantity: balancing line") << "CJ" << "0" << QStringList{"0 100"} << 80.0
                                                                 << QStringList{"100", "B=-20"} << QStringList{"0"}
                                                                 << "80";
        // The -20 is divided by the two paid lines, not by three, so each gives up 10 and the gift
        // stays at 0.
        QTest::newRow("sale: gift lines neither share nor change")
            << "XS" << "0" << QStringList{"1 100", "1 100", "1 0 (赠品)"} << 180.0 << QStringList{"90", "90", "0"}
            << QStringList{"90", "90", "0"} << "180";
        QTest::newRow("sale: balancing line") << "XS" << "1" << QStringList{"2 100"} << 95.0
                                              << QStringList{"100", "B=-5"} << QStringList{"50"} << "100";
        QTest::newRow("any other mode does nothing") << "CJ" << "2" << three << 950.0
                                                     << QStringList{"500", "300", "200"} << QStringList{"50", "30", "20"}
                                                     << "1000";
    }
    // Saves one document whose payable is the sum of its lines, adjusts it twice, and compares
    // lines, prices and header with the data row.
    void adjust()
    {
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        QFETCH(QStringList, lines);
        QFETCH(double, paid);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, prices);
        QFETCH(QString, payable);
        LedgerSet set;
        setParameter(QStringLiteral("cs_xsjgts"), mode);
        TradeDoc doc;
        doc.kind = kind;
        doc.number = kind + QStringLiteral("24031010001");
        doc.date = QStringLiteral("2024-03-10");
        doc.partner = QStringLiteral("100002");
        doc.mode = 0;
        double total = 0;
        for (const QString &l : lines) {
            const QStringList f = l.split(QLatin1Char(' '));
            const double qty = f.at(0).toDouble(), amount = f.at(1).toDouble();
            // A zero quantity gets price 0 instead of a division by zero. value(2) yields an empty
            // string when the row has no gift mark, where at(2) would be out of range.
            doc.lines << Line{QStringLiteral("G1"), qty, qty ? amount / qty : 0, amount, 0, f.value(2)};
            total += amount;
        }
        doc.payable = total;
        doc.paid = paid;
        saveTrade(doc);

        // Both runs pass the original total, although the first may already have changed the
        // lines. In the equal shares row the second run must therefore leave 490 as it is and not
        // take off another 10.
        if (kind == QLatin1String("CJ"))
            adjustCgjhToPaid(doc.number, paid, total);
        else
            adjustSpxsToPaid(doc.number, paid, total);
        // Run again (save, then audit): the balancing line is set, not added twice.
        if (kind == QLatin1String("CJ"))
            adjustCgjhToPaid(doc.number, paid, total);
        else
            adjustSpxsToPaid(doc.number, paid, total);

        const QString lineTable = kind == QLatin1String("CJ") ? QStringLiteral("jxc_jhsp") : QStringLiteral("jxc_lsxssp");
        const QString amount = kind == QLatin1String("CJ") ? QStringLiteral("jh_zje") : QStringLiteral("ls_zje");
        const QString price = kind == QLatin1String("CJ") ? QStringLiteral("jh_dj") : QStringLiteral("ls_dj");
        QStringList gotAmounts, gotPrices;
        // Ordering by id keeps the lines as they were saved and puts the added balancing line
        // last, where the data rows expect it.
        for (const QString &row : dump(QStringLiteral("select g_sn,%1,%2 from %3 order by id").arg(amount, price, lineTable))) {
            const QStringList cells = row.split(QLatin1Char(';'));
            const QString a = cells.at(1).section(QLatin1Char('='), 1);
            // The balancing line is recognised by its goods code; its price is not collected, so
            // prices has one entry fewer than amounts.
            if (cells.at(0).endsWith(kPseudoGoods)) {
                gotAmounts << QStringLiteral("B=") + a;
            } else {
                gotAmounts << a;
                gotPrices << cells.at(2).section(QLatin1Char('='), 1);
            }
        }
        QCOMPARE(gotAmounts, amounts);
        QCOMPARE(gotPrices, prices);
        const QString header = kind == QLatin1String("CJ") ? QStringLiteral("jxc_jhd") : QStringLiteral("jxc_lsxsd");
        const QString prefix = kind == QLatin1String("CJ") ? QStringLiteral("j") : QStringLiteral("ls");
        QCOMPARE(value(QStringLiteral("select %1_yfje from %2").arg(prefix, header)), payable);
        // The amount paid is never rewritten.
        QCOMPARE(number(QStringLiteral("select %1_sfje from %2").arg(prefix, header)), paid);
        // In mode 2 the lines still add up to 1000 against 950 paid, so the sum is checked only
        // for the modes that adjust. Rounding removes the noise of adding doubles.
        if (mode != QLatin1String("2"))
            QCOMPARE(number(QStringLiteral("select round(sum(%1),2) from %2").arg(amount, lineTable)), paid);
    }

    // The balancing line an auditor adds belongs to the document he audits:
    // it is written under the document's writer, and a later duplicate of the
    // number by the auditor himself moves only his own lines away.
    void balancingLineStaysWithItsDocument_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("writers");  // one audited document each, then one of the auditor's per number
        QTest::newRow("purchase, one operator's document") << "CJ" << QStringList{"B"};
        QTest::newRow("purchase, several operators' documents") << "CJ" << QStringList{"B", "C", "D"};
        QTest::newRow("sale, several operators' documents") << "XS" << QStringList{"B", "C"};
    }
    // Audits each writer's document as another operator with less paid than owed, then saves and
    // audits the auditor's own document under every one of those numbers. A balancing line stored
    // under the auditor's name would be carried off by that second step.
    void balancingLineStaysWithItsDocument()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, writers);
        LedgerSet set;
        setParameter(QStringLiteral("cs_xsjgts"), 1);
        addOperator(QStringLiteral("审核员"), QStringLiteral("100001"), QString());
        // The auditor must differ from every writer, or a line booked under the wrong name would
        // not show.
        loginAs(QStringLiteral("审核员"));
        applyHistory({"CJ 2024-03-01 : G1 50x5; G2 50x5"});
        ScriptedPrompter prompter;

        // Only sales state a cost, the 5 at which the history bought the goods.
        const QString cost = kind == QLatin1String("XS") ? QStringLiteral(" cost=5") : QString();
        QStringList numbers;
        for (int i = 0; i < writers.size(); ++i) {
            const TradeDoc d = parseDoc(QStringLiteral("%1 2024-03-10 writer=%2 mode=0 : G1 2x10%3")
                                            .arg(kind, writers.at(i), cost));
            // The line comes to 2 x 10 = 20, so paying 15 in mode 1 calls for a balancing line of
            // -5.
            TradeAuditInput paidLess;
            paidLess.paid = 15;
            paidLess.settlement = 0;
            QCOMPARE(int(auditTradeId(kind, saveTrade(d), paidLess).status), int(AuditStatus::Posted));
            numbers << d.number;
        }
        // The auditor's own documents, saved under the numbers just audited.
        for (const QString &n : numbers) {
            // G2 instead of G1 makes the auditor's line recognisable if it were left under the
            // writer's number.
            const TradeDoc mine = parseDoc(QStringLiteral("%1 2024-03-10 writer=审核员 number=%2 : G2 1x3%3")
                                               .arg(kind, n, cost));
            const AuditResult r = auditTradeId(kind, saveTrade(mine));
            QCOMPARE(int(r.status), int(AuditStatus::Posted));
            QVERIFY(r.renumbered);
        }

        const QString lines = kind == QLatin1String("CJ") ? QStringLiteral("jxc_jhsp") : QStringLiteral("jxc_lsxssp");
        const QString header = kind == QLatin1String("CJ") ? QStringLiteral("jxc_jhd") : QStringLiteral("jxc_lsxsd");
        for (int i = 0; i < numbers.size(); ++i) {
            // Exactly the goods line and the balancing line may remain, both under the writer: a
            // missing second row means it was moved away, an extra G2 that the auditor's line
            // stayed behind.
            QCOMPARE(dump(QStringLiteral("select g_sn,a_name from %1 where gl_djh=? order by id").arg(lines),
                          {numbers.at(i)}),
                     QStringList({"g_sn=G1;a_name=" + writers.at(i), "g_sn=00000000;a_name=" + writers.at(i)}));
        }
        // Every audited document has as many lines as ledger rows.
        QCOMPARE(dump(QStringLiteral("select h.gl_djh from %1 h where (select count(*) from %2 l where "
                                     "l.gl_djh=h.gl_djh)<>(select count(*) from jxc_goodslist g where "
                                     "g.gl_djh=h.gl_djh)")
                          .arg(header, lines)),
                 QStringList());
        // Checked over the whole table, so a balancing line that left with one of the auditor's
        // renumbered documents is found as well.
        QCOMPARE(value(QStringLiteral("select count(*) from %1 where a_name='审核员' and g_sn=?").arg(lines),
                       {kPseudoGoods}),
                 QString("0"));
    }
};

JXC_TEST_CLASS(TestDuplicates)
#include "tst_duplicates.moc"
