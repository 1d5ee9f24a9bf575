// The transfer's audit and cancel on the real posting: the ledger rows in
// their order (incoming rows of all lines, then outgoing ones), the stock of
// both warehouses, the goods totals untouched, the receiving warehouse's
// cost taken back by the cancel, the shortage rule of the out-warehouse,
// the refusal of a line without master record, and a pending transfer whose
// number an audited one holds.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/prompt.h"
#include "core/books/ledgerbook.h"
#include "core/books/stockaudit.h"

#include <QTest>
#include <vector>

using namespace jxc;
using namespace ledgerkit;

namespace {

const QString kX = QStringLiteral("100001");
const QString kY = QStringLiteral("100002");

QString stockRow(const QString &goods, const QString &warehouse)
{
    return dump(QStringLiteral("select kc_sl,kc_cbj from jxc_kcsp where g_sn=? and ck_sn=?"), {goods, warehouse})
        .value(0)
        .replace(QStringLiteral("kc_sl="), QString())
        .replace(QStringLiteral(";kc_cbj="), QStringLiteral("@"));
}

} // namespace

class TestKcdbAudit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The transfer writes its ledger rows straight from its lines; the books
    // are those of the same rows inserted one by one from the rows the audit
    // hands to the posting (fractional prices and quantities, a goods twice,
    // a note, a back-dated transfer between later rows, a receiving
    // warehouse without stock).
    void rowsFromLinesMatchRowByRow()
    {
        const QList<QStringList> transfers{
            {"DB24030500001", "2024-03-05", kX, kY, "G1 2.5 4.35", "G2 0.3 0.1", "G1 1 7"},
            {"DB24030200001", "2024-03-02", kY, kX, "G1 0.7 3.333333"},
            {"DB24030600001", "2024-03-06", kX, kY, "G3 1.25 0"},
        };
        QStringList problems;
        auto books = [&transfers, &problems](bool rowByRow) -> QMap<QString, QStringList> {
            LedgerSet set;
            applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x2.2; G3 3x1.1", "CJ 2024-03-01 wh=100002 : G1 2x10",
                          "XS 2024-03-04 partner=100002 : G1 1x9"});
            db::execSql("update jxc_kcdbd set db_note='备注'");
            StockAuditKind kind = kcdbAuditKind();
            if (rowByRow) {
                const auto setBased = kind.rows;
                kind.rows = [setBased](const StockAuditHeader &h, LedgerBook &book, std::vector<StockPostingRow> &rows) {
                    const QString refusal = setBased(h, book, rows);
                    // The posting inserts them itself, one by one.
                    for (StockPostingRow &r : rows) {
                        book.exec(QStringLiteral("delete from jxc_goodslist where id=?"), {r.ledgerId});
                        r.ledgerId = 0;
                    }
                    return refusal;
                };
            }
            for (const QStringList &t : transfers) {
                QList<Move> moves;
                for (const QString &m : t.mid(4)) {
                    const QStringList f = m.split(' ');
                    moves << Move{f.at(0), f.at(1).toDouble(), f.at(2).toDouble()};
                }
                const qint64 id = saveTransfer(t.at(0), t.at(1), t.at(2), t.at(3), moves);
                db::execSql("update jxc_kcdbd set db_note='调拨备注' where id=?", {id});
                if (auditStockDocument(kind, id, true).status != AuditStatus::Posted)
                    problems << t.at(0) + QStringLiteral(" not posted");
            }
            problems << checkInvariants();
            return snapshotBooks({"jxc_goodslist.id"});
        };
        const auto setBased = books(false);
        const auto rowByRow = books(true);
        QCOMPARE(problems, QStringList());
        QCOMPARE(difference(setBased, rowByRow), QString());
    }

    // Two lines: every incoming row first, then every outgoing row, each set
    // in line order; Y's missing stock row is inserted at the transfer price.
    void rowsAndStock()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        const QString gKc = value("select group_concat(g_kc) from jxc_goods where g_sn in ('G1','G2')");
        ScriptedPrompter prompter;
        const qint64 id = saveTransfer("DB24031010001", "2024-03-10", kX, kY, {{"G1", 3, 5}, {"G2", 1, 3}});
        QCOMPARE(int(auditKcdb(id).status), int(AuditStatus::Posted));
        QCOMPARE(dump("select g_sn,ck_sn,gl_sl,gl_dj,gl_zje,ghs_name,gl_sysl from jxc_goodslist where gl_djh='DB24031010001' "
                      "order by id"),
                 (QStringList{"g_sn=G1;ck_sn=100002;gl_sl=3;gl_dj=5;gl_zje=15;ghs_name=调拨入库;gl_sysl=3",
                              "g_sn=G2;ck_sn=100002;gl_sl=1;gl_dj=3;gl_zje=3;ghs_name=调拨入库;gl_sysl=1",
                              "g_sn=G1;ck_sn=100001;gl_sl=-3;gl_dj=5;gl_zje=-15;ghs_name=调拨出库;gl_sysl=3",
                              "g_sn=G2;ck_sn=100001;gl_sl=-1;gl_dj=3;gl_zje=-3;ghs_name=调拨出库;gl_sysl=1"}));
        QCOMPARE(stockRow("G1", kY), QString("3@5"));
        QCOMPARE(stockRow("G1", kX), QString("7@5"));
        QCOMPARE(stockRow("G2", kX), QString("3@3"));
        QCOMPARE(value("select group_concat(g_kc) from jxc_goods where g_sn in ('G1','G2')"), gKc);
        QCOMPARE(value("select db_status||db_checker from jxc_kcdbd where id=?", {id}), QString("1admin"));
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("增加已审核库存调拨单DB24031010001，共2种商品"));
        QVERIFY2(checkInvariants().isEmpty(), qPrintable(checkInvariants().join('\n')));
    }

    // Y holds 2 at 10; a transfer of 3 at 4 gives Y 6.4; its cancel leaves Y
    // at 2 and 10, X as before.
    void cancelTakesTheCostBack()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 wh=100002 : G1 2x10", "CJ 2024-03-01 : G1 10x4"});
        const auto before = snapshotBooks();
        ScriptedPrompter prompter;
        postTransfer("DB24031010001", "2024-03-10", kX, kY, {{"G1", 3, 4}});
        QCOMPARE(stockRow("G1", kY), QString("5@6.4"));
        QCOMPARE(stockRow("G1", kX), QString("7@4"));
        QVERIFY2(checkInvariants().isEmpty(), qPrintable(checkInvariants().join('\n')));
        prompter.clear();
        QVERIFY(cancelAuditKcdb("DB24031010001"));
        QCOMPARE(prompter.texts(), QStringList{"您的操作将取消当前选中的已审核单据：DB24031010001，确认吗？"});
        QCOMPARE(stockRow("G1", kY), QString("2@10"));
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QVERIFY2(checkInvariants().isEmpty(), qPrintable(checkInvariants().join('\n')));
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("取消审核库存调拨单DB24031010001"));
        QCOMPARE(value("select db_status from jxc_kcdbd where gl_djh='DB24031010001'"), QString("0"));
    }

    // The out-warehouse's stock at audit: the summed quantity per goods
    // against kc_sl there (no row counts as 0); refused with negative stock
    // forbidden, asked with it allowed (No audits nothing).
    void shortage_data()
    {
        QTest::addColumn<int>("negativeAllowed");
        QTest::addColumn<int>("answer");  // 1 Yes, 0 No
        QTest::addColumn<QString>("goods");
        QTest::addColumn<int>("posted");
        QTest::addColumn<QString>("text");
        const QString head = QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“");
        QTest::newRow("forbidden: refused") << 0 << 1 << "G1" << 0 << head + "G1”：不能调拨！";
        QTest::newRow("allowed: No") << 1 << 0 << "G1" << 0 << head + "G1”：调拨将会出现负库存，是否继续？";
        QTest::newRow("allowed: Yes") << 1 << 1 << "G1" << 1 << head + "G1”：调拨将会出现负库存，是否继续？";
        QTest::newRow("no stock row") << 0 << 1 << "G3" << 0 << head + "G3”：不能调拨！";
    }
    void shortage()
    {
        QFETCH(int, negativeAllowed);
        QFETCH(int, answer);
        QFETCH(QString, goods);
        QFETCH(int, posted);
        QFETCH(QString, text);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        setParameter("cs_kc", negativeAllowed);
        ScriptedPrompter prompter;
        prompter.answer(answer ? PromptAnswer::Yes : PromptAnswer::No);
        // Two lines of the goods: 6 + 6 > 10.
        const qint64 id = saveTransfer("DB24031010001", "2024-03-10", kX, kY, {{goods, 6, 5}, {goods, 6, 5}});
        const AuditResult r = auditKcdb(id);
        QCOMPARE(prompter.texts(), QStringList{text});
        QCOMPARE(int(r.status == AuditStatus::Posted), posted);
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_djh='DB24031010001'"), QString(posted ? "4" : "0"));
        QCOMPARE(value("select db_status from jxc_kcdbd where id=?", {id}), QString(posted ? "1" : "0"));
    }

    // A line whose goods, or a header whose handler or warehouse, has no
    // master record: refused naming it, nothing written.
    void missingMasterRecord_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("text");
        QTest::newRow("goods") << "delete from jxc_goods where g_sn='G2'"
                               << "单据DB24031010001第2行的商品【G2】已不存在，不能审核！";
        QTest::newRow("in-warehouse") << "delete from jxc_ckxx where ck_sn='100002'"
                                      << "单据DB24031010001的仓库【100002】已不存在，不能审核！";
        QTest::newRow("handler") << "update jxc_kcdbd set u_sn='999'" << "单据DB24031010001的经办人【999】已不存在，不能审核！";
    }
    void missingMasterRecord()
    {
        QFETCH(QString, change);
        QFETCH(QString, text);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        const auto before = snapshotBooks();
        ScriptedPrompter prompter;
        const qint64 id = saveTransfer("DB24031010001", "2024-03-10", kX, kY, {{"G1", 3, 5}, {"G2", 1, 3}});
        db::execSql(change);
        QCOMPARE(int(auditKcdb(id, true).status), int(AuditStatus::Refused));
        QCOMPARE(prompter.texts(), QStringList{text});
        QCOMPARE(value("select db_status from jxc_kcdbd where id=?", {id}), QString("0"));
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_djh='DB24031010001'"), QString("0"));
        if (!change.contains("jxc_goods") && !change.contains("jxc_ckxx"))
            QCOMPARE(difference(before, snapshotBooks()), QString());
    }

    // An unaudited count of the out-warehouse holding a goods of the transfer
    // blocks the audit; one of the in-warehouse does not.
    void countLockReadsTheOutWarehouse()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        ScriptedPrompter prompter;
        const qint64 y = saveCount("PD24030510001", "2024-03-05", kY, {{"G1", 0}});
        const qint64 x = saveCount("PD24030510002", "2024-03-05", kX, {{"G1", 10}});
        const qint64 id = saveTransfer("DB24031010001", "2024-03-10", kX, kY, {{"G1", 3, 5}});
        QCOMPARE(int(auditKcdb(id).status), int(AuditStatus::Refused));
        QVERIFY(prompter.lastText().startsWith("还有未审核的库存盘点单"));
        db::execSql("delete from jxc_kcpdsp where gl_djh='PD24030510002'");
        db::execSql("delete from jxc_kcpd where id=?", {x});
        QCOMPARE(int(auditKcdb(id).status), int(AuditStatus::Posted));
        QVERIFY(y > 0);
    }

    // A pending transfer whose number an audited transfer holds is audited
    // under a new number, shown, and posts only its own lines; another
    // operator's pending transfer under the same number stays pending.
    void duplicateNumber()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        ScriptedPrompter prompter;
        ctx().gAdminName = QStringLiteral("C");
        postTransfer("DB24031010001", "2024-03-10", kX, kY, {{"G1", 1, 5}});
        ctx().gAdminName = QStringLiteral("B");
        const qint64 b = saveTransfer("DB24031010001", "2024-03-10", kX, kY, {{"G2", 2, 3}});
        ctx().gAdminName = QStringLiteral("admin");
        const qint64 mine = saveTransfer("DB24031010001", "2024-03-10", kX, kY, {{"G1", 2, 5}});
        // The lines of both pending transfers carry the shared number; the
        // audit repairs the duplicate by the header's own lines (a_name).
        prompter.clear();
        const AuditResult r = auditKcdb(mine);
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        QVERIFY(r.number != QLatin1String("DB24031010001"));
        QVERIFY(prompter.lastText().contains(r.number));
        QCOMPARE(dump("select g_sn,ck_sn,gl_sl from jxc_goodslist where gl_djh=? order by id", {r.number}),
                 (QStringList{"g_sn=G1;ck_sn=100002;gl_sl=2", "g_sn=G1;ck_sn=100001;gl_sl=-2"}));
        QCOMPARE(dump("select g_sn,gl_sl from jxc_goodslist where gl_djh='DB24031010001' order by id"),
                 (QStringList{"g_sn=G1;gl_sl=1", "g_sn=G1;gl_sl=-1"}));
        QCOMPARE(value("select db_status from jxc_kcdbd where id=?", {b}), QString("0"));
        QVERIFY2(checkInvariants().isEmpty(), qPrintable(checkInvariants().join('\n')));
    }
};

JXC_TEST_CLASS(TestKcdbAudit)
#include "tst_kcdbaudit.moc"
