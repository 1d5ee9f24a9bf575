// The stock count's routines behind the frame's hooks: the header a save
// writes, the pending list and its re-total, the query views, the
// warehouse's goods for the browser and the duplicate pick, and a count
// composed by scanning.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/books/stockaudit.h"
#include "docframe/docentry.h"
#include "stock/kcpdkind.h"

#include <QTest>

using namespace jxc;
using namespace jxc::docframe;
using namespace jxc::stock;
using namespace ledgerkit;

namespace {

// Runs a query built by the stock code as a subquery, so a test names only the columns it checks.
// The query's bound values go along unchanged.
QStringList rows(const SqlText &s, const QString &columns)
{
    // The two-argument arg() fills both markers in one pass, so a percent sign with a digit inside
    // the inserted SQL is not taken for a marker.
    return dump(QStringLiteral("select %1 from (%2)").arg(columns, s.sql), s.binds);
}

} // namespace

class TestKcpdKind : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Saves a header over existing lines, then follows it through the pending list, a re-total and
    // the line list.
    void savedHeaderAndPendingList()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        const qint64 id = saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"),
                                    QStringLiteral("100001"), {{"G1", 8}, {"G2", 6}}, 5);
        // Only the header row goes; the lines in jxc_kcpdsp stay, and kcpdInsertHeader has to find
        // them by number.
        db::execSql(QStringLiteral("delete from jxc_kcpd where id=?"), {id});  // the lines of an unsaved count

        EntryHeader h;
        h.number = QStringLiteral("PD24031010001");
        h.date = QStringLiteral("2024-03-10");
        h.warehouse = QStringLiteral("100001");
        h.handler = QStringLiteral("100001");
        // The outer spaces and the plain quote are deliberate: the stored note is expected
        // trimmed, with the quote turned into ‘.
        h.note = QStringLiteral(" 月末'盘点 ");
        kcpdInsertHeader(h);
        QVERIFY(h.id > 0);
        // The caller sets no totals. They come from the lines: counted 8 + 6 = 14, books 10 + 4 =
        // 14.
        QCOMPARE(dump(QStringLiteral("select gl_djh,pd_sl,kc_sl,pd_rq,pd_note,pd_status,pd_checker,ck_sn,u_sn,a_name "
                                     "from jxc_kcpd where id=?"),
                      {h.id}),
                 QStringList{"gl_djh=PD24031010001;pd_sl=14;kc_sl=14;pd_rq=2024-03-10;pd_note=月末‘盘点;pd_status=0;"
                             "pd_checker=;ck_sn=100001;u_sn=100001;a_name=admin"});

        // cysl is counted minus book quantity, here 14 - 14 = 0, so a count without a net
        // difference must still be listed.
        PendingCriteria c;
        QCOMPARE(rows(kcpdPendingSql(c), QStringLiteral("gl_djh,cysl,ck_name")),
                 QStringList{"gl_djh=PD24031010001;cysl=0;ck_name=主仓库"});
        c.key = QStringLiteral("0002");
        QCOMPARE(rows(kcpdPendingSql(c), QStringLiteral("gl_djh")), QStringList());

        // Deleting a line leaves the header's totals at 14 until kcpdRetotal sums the remaining
        // line: 8 counted against 10 in the books.
        db::execSql(QStringLiteral("delete from jxc_kcpdsp where g_sn='G2'"));
        kcpdRetotal(h.id);
        QCOMPARE(dump(QStringLiteral("select pd_sl,kc_sl from jxc_kcpd")), QStringList{"pd_sl=8;kc_sl=10"});
        QCOMPARE(rows(kcpdLinesSql(h.number), QStringLiteral("g_sn,g_name,cysl")),
                 QStringList{"g_sn=G1;g_name=商品1;cysl=-2"});
    }

    // The query views show audited counts of the period, by number or by
    // goods; the binding of operators to warehouses applies.
    void queryViews()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5", "CJ 2024-03-01 wh=100002 : G2 4x3"});
        postCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G1", 8}}, 5);
        postCount(QStringLiteral("PD24032010001"), QStringLiteral("2024-03-20"), QStringLiteral("100002"), {{"G2", 5}}, 3);
        // Saved but not audited. Its date lies within the March period, so only its status can
        // keep it out of the results below.
        saveCount(QStringLiteral("PD24032110001"), QStringLiteral("2024-03-21"), QStringLiteral("100001"), {{"G1", 1}}, 5);

        QueryCriteria c;
        c.from = QDate(2024, 3, 1);
        c.to = QDate(2024, 3, 31);
        // The later number comes first. The differences are 5 - 4 = 1 and 8 - 10 = -2.
        QCOMPARE(rows(kcpdDocumentSql(c), QStringLiteral("gl_djh,cysl,ck_name")),
                 QStringList({"gl_djh=PD24032010001;cysl=1;ck_name=分仓库", "gl_djh=PD24031010001;cysl=-2;ck_name=主仓库"}));
        c.to = QDate(2024, 3, 15);
        QCOMPARE(rows(kcpdDocumentSql(c), QStringLiteral("gl_djh")), QStringList{"gl_djh=PD24031010001"});
        c.to = QDate(2024, 3, 31);
        // In the detail view partnerText is matched against the goods, here by name.
        c.partnerText = QStringLiteral("商品2");
        QCOMPARE(rows(kcpdDetailSql(c), QStringLiteral("gl_djh,g_sn,pd_rq,ck_name")),
                 QStringList{"gl_djh=PD24032010001;g_sn=G2;pd_rq=2024-03-20;ck_name=分仓库"});

        // An operator bound to the main warehouse sees its counts only.
        setParameter(QStringLiteral("cs_cgyh"), QStringLiteral("1"));
        // With cs_cgyh at 1 and this role, the March period that gave two counts above gives only
        // the one of warehouse 100001.
        ctx().gRoleSn = QStringLiteral("100002");
        c.partnerText.clear();
        QCOMPARE(rows(kcpdDocumentSql(c), QStringLiteral("gl_djh")), QStringList{"gl_djh=PD24031010001"});
    }

    // The browser lists the warehouse's goods only, with its stock and cost.
    void browserGoodsAndDuplicates()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G3 2x4", "CJ 2024-03-01 wh=100002 : G2 4x3"});
        db::execSql(QStringLiteral("update jxc_goods set gc_sn='2000' where g_sn='G3'"));
        // G2 has stock in 100002 only, so it must be missing here.
        QCOMPARE(rows(kcpdGoodsSql(QStringLiteral("100001"), QString()), QStringLiteral("g_sn,kc_sl,kc_cbj")),
                 QStringList({"g_sn=G1;kc_sl=10;kc_cbj=5", "g_sn=G3;kc_sl=2;kc_cbj=4"}));
        // The second argument narrows the list to one goods class; the empty string above left it
        // open.
        QCOMPARE(rows(kcpdGoodsSql(QStringLiteral("100001"), QStringLiteral("2000")), QStringLiteral("g_sn")),
                 QStringList{"g_sn=G3"});
        saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G1", 8}}, 5);
        QVERIFY(kcpdHasGoods(QStringLiteral("PD24031010001"), QStringLiteral("G1")));
        QVERIFY(!kcpdHasGoods(QStringLiteral("PD24031010001"), QStringLiteral("G3")));
    }

    // Each scan counts one piece more; the line's amount stays its price
    // times the difference from the book quantity (not times the pieces
    // counted), so the audit leaves the warehouse's average as it was.
    void scannedCountKeepsTheAverage_data()
    {
        QTest::addColumn<QStringList>("history");  // before the count, dated today (%1)
        QTest::addColumn<int>("scans");
        QTest::addColumn<QString>("line");  // the count's line as saved
        // The amount is 5 x (3 - 10) = -35, not 5 x 3 = 15.
        QTest::newRow("fewer than the books") << QStringList{"CJ %1 : G1 10x5"} << 3
                                              << "pd_sl=3;kc_sl=10;pd_dj=5;pd_zje=-35";
        QTest::newRow("more than the books") << QStringList{"CJ %1 : G1 2x5"} << 3 << "pd_sl=3;kc_sl=2;pd_dj=5;pd_zje=5";
        // Buying 2 and selling 4 leaves -2 in the books, so the difference is 3 - (-2) = 5 and the
        // amount 25.
        QTest::newRow("books below zero") << QStringList{"CJ %1 : G1 2x5", "XS %1 : G1 4x9 cost=5"} << 3
                                          << "pd_sl=3;kc_sl=-2;pd_dj=5;pd_zje=25";
        QTest::newRow("one scan") << QStringList{"CJ %1 : G1 10x5"} << 1 << "pd_sl=1;kc_sl=10;pd_dj=5;pd_zje=-45";
    }
    // Composes a count through DocEntry by scanning, saves it, audits it and checks that the
    // average cost is still 5.
    void scannedCountKeepsTheAverage()
    {
        QFETCH(QStringList, history);
        QFETCH(int, scans);
        QFETCH(QString, line);
        LedgerSet set;
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        for (QString &h : history)
            h = h.arg(today);
        applyHistory(history);
        DocEntry entry(kcpdKind());
        // The entry is activated and given its warehouse and date before the first scan, because
        // the line's book quantity and price depend on the warehouse.
        entry.activate(QDate::currentDate());
        LineContext c;
        c.warehouse = QStringLiteral("100001");
        c.date = QDate::currentDate();
        entry.setLineContext(c);
        // Repeated scans of the same goods raise the quantity of one line; the check below expects
        // a single row.
        for (int i = 0; i < scans; ++i)
            entry.scanBarcode(QStringLiteral("G1"), QDate::currentDate());
        QCOMPARE(dump(QStringLiteral("select pd_sl,kc_sl,pd_dj,pd_zje from jxc_kcpdsp")), QStringList{line});

        DocEntry::SaveRequest r;
        r.header.date = today;
        r.header.warehouse = c.warehouse;
        r.header.handler = QStringLiteral("100001");
        r.handlerText = value(QStringLiteral("select u_name from jxc_user where u_sn='100001'"));
        r.warehouseText = value(QStringLiteral("select ck_name from jxc_ckxx where ck_sn='100001'"));
        const DocEntry::SaveResult s = entry.save(r);
        QCOMPARE(int(s.status), int(DocEntry::SaveStatus::Saved));
        // The audit works on the header id the save returned, so the save's status is checked
        // first.
        QCOMPARE(int(auditKcpd(s.headerId).status), int(AuditStatus::Posted));
        // The audit adds the difference to the books. From 10 pieces worth 50, a line of -7 and
        // -35 leaves 3 worth 15, still 5 each. An amount of 15 for the pieces counted would leave
        // 3 worth 65.
        QCOMPARE(dump(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where gl_flag='pd'")),
                 QStringList{QStringLiteral("gl_kc=%1;gl_pjjj=5;gl_kczje=%2").arg(scans).arg(5 * scans)});
        QCOMPARE(value(QStringLiteral("select kc_cbj from jxc_kcsp where g_sn='G1' and ck_sn='100001'")), QString("5"));
        QVERIFY(checkInvariants().isEmpty());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below,
// after the declaration.
JXC_TEST_CLASS(TestKcpdKind)
#include "tst_kcpdkind.moc"
