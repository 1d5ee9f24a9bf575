// Production receipts and rework returns through their kinds' hooks: the
// moving average after each posting (checked by the invariant checker), the
// cancels that put the books back but for the counters the audit leaves,
// the receipt cancel's shortage rule, two pending headers under one number,
// and the picker's goods lists.
#include "testregistry.h"

#include "fixturefailure.h"

#include "ledgerkit.h"
#include "otherdesk.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "docframe/docentry.h"
#include "docframe/docsql.h"
#include "docframe/goodspicker.h"
#include "docframe/lineeditor.h"
#include "production/scrkkind.h"

#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace {

const QString kMain = QStringLiteral("100001");
const QString kSecond = QStringLiteral("100002");
const QString kDay = QStringLiteral("2024-03-10");

// Saves one document of the kind and audits it through the kind's hook.
AuditResult postThroughKind(bool rework, const QString &number, const QString &warehouse, const QList<Move> &moves)
{
    const qint64 id = saveProduction(number, kDay, warehouse, rework, moves);
    const docframe::DocKind &k = rework ? production::sctkKind() : production::scrkKind();
    return k.audit(id);
}

QStringList goodsCodes(const docframe::SqlText &s)
{
    QStringList codes;
    for (const QString &row : dump(QStringLiteral("select g_sn from (") + s.sql + QStringLiteral(")"), s.binds))
        codes << row.section(QLatin1Char('='), 1);
    return codes;
}

// Makes every `what` ("insert"/"update") on `table` fail where `condition` holds.
void failOn(const QString &what, const QString &table, const QString &condition)
{
    jxctest::failWrites(QStringLiteral("fail_%1_%2").arg(what, table), QStringLiteral("before %1 on %2 when %3").arg(what, table, condition),
                        QStringLiteral("made to fail"));
}

// Everything a transfer or a save writes: headers, lines, picks, the log.
QStringList documentTables()
{
    QStringList all;
    for (const char *t : {"jxc_scrkd", "jxc_scrksp", "jxc_tempspxf", "jxc_log"})
        all << dump(QStringLiteral("select * from %1 order by id").arg(QLatin1String(t)));
    return all;
}

docframe::GoodsPicker pickerOf(bool rework, const docframe::PickTarget &target, const QStringList &goods)
{
    docframe::GoodsPicker p(rework ? production::sctkKind() : production::scrkKind());
    p.setTarget(target);
    p.begin();
    for (const QString &g : goods)
        p.addPick(g, 5, 2, 10, QString());
    return p;
}

} // namespace

class TestScrkLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One document onto a history; the warehouse rows of G1 and the goods'
    // totals after the audit. The average follows the line's cost.
    void movingAverage_data()
    {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<bool>("rework");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<QStringList>("stock");
        QTest::addColumn<QString>("goods");  // g_kc, g_pjjj, g_scjj, and the change of g_cgpl
        QTest::newRow("receipt onto stock") << QStringList{"CJ 2024-03-01 : G1 10x3"} << false << kMain << 10.0 << 5.0
                                            << QStringList{"ck_sn=100001;kc_sl=20;kc_cbj=4"} << "20;4;5;+1";
        QTest::newRow("receipt into a warehouse without a stock row")
            << QStringList{"CJ 2024-03-01 : G1 10x5"} << false << kSecond << 10.0 << 8.0
            << QStringList{"ck_sn=100001;kc_sl=10;kc_cbj=5", "ck_sn=100002;kc_sl=10;kc_cbj=8"}
            // Averaged over both warehouses: (50 + 80) / 20.
            << "20;6.5;8;+1";
        QTest::newRow("rework return moves the average")
            << QStringList{"CJ 2024-03-01 : G1 10x5"} << true << kMain << 4.0 << 6.0
            << QStringList{"ck_sn=100001;kc_sl=6;kc_cbj=4.33"} << "6;4.33;0;-1";
        QTest::newRow("rework return empties the stock")
            << QStringList{"CJ 2024-03-01 : G1 10x5"} << true << kMain << 10.0 << 6.0
            << QStringList{"ck_sn=100001;kc_sl=0;kc_cbj=6"} << "0;6;0;-1";
        QTest::newRow("stock left elsewhere keeps the goods average")
            << QStringList{"CJ 2024-03-01 : G1 10x5", "CJ 2024-03-02 wh=100002 : G1 4x2"} << true << kMain << 10.0
            << 6.0 << QStringList{"ck_sn=100001;kc_sl=0;kc_cbj=6", "ck_sn=100002;kc_sl=4;kc_cbj=2"} << "4;2;0;-1";
    }
    void movingAverage()
    {
        QFETCH(QStringList, history);
        QFETCH(bool, rework);
        QFETCH(QString, warehouse);
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(QStringList, stock);
        QFETCH(QString, goods);
        LedgerSet set;
        QCOMPARE(ctx().xsws(), 2);
        applyHistory(history);
        db::execSql(QStringLiteral("update jxc_goods set g_scjj=0 where g_sn='G1'"));
        const double counter = number(QStringLiteral("select g_cgpl from jxc_goods where g_sn='G1'"));
        ScriptedPrompter prompter;
        const AuditResult r = postThroughKind(rework, rework ? "ST24031010001" : "SC24031010001", warehouse,
                                              {{"G1", qty, price}});
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        QCOMPARE(dump(QStringLiteral("select ck_sn,kc_sl,kc_cbj from jxc_kcsp where g_sn='G1' order by ck_sn")), stock);
        const QStringList g = goods.split(QLatin1Char(';'));
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='G1'")), g.at(0));
        QCOMPARE(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='G1'")), g.at(1));
        QCOMPARE(value(QStringLiteral("select g_scjj from jxc_goods where g_sn='G1'")), g.at(2));
        QCOMPARE(number(QStringLiteral("select g_cgpl from jxc_goods where g_sn='G1'")) - counter, g.at(3).toDouble());
        QVERIFY2(checkInvariants().isEmpty(), qPrintable(checkInvariants().join('\n')));
    }

    // The line dialog of a receipt or a rework return starts from the
    // unrounded average: 3 at 3.333 with totals rounded to 2 decimals come
    // to 10.00; the cost is written rounded to the price decimals and the
    // total as shown. A direct pick takes the rounded cost.
    void lineDialogTotalFromTheUnroundedAverage_data()
    {
        QTest::addColumn<bool>("rework");
        QTest::newRow("receipt") << false;
        QTest::newRow("rework return") << true;
    }
    void lineDialogTotalFromTheUnroundedAverage()
    {
        QFETCH(bool, rework);
        LedgerSet set;
        ScriptedPrompter prompter;
        setParameter(QStringLiteral("cs_zjews"), 1);
        setParameter(QStringLiteral("cs_jews"), 2);
        QCOMPARE(ctx().xsws(), 2);
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        db::execSql(QStringLiteral("update jxc_goods set g_pjjj=3.333 where g_sn='G1'"));
        docframe::LineEditor e(rework ? production::sctkKind() : production::scrkKind());
        docframe::LineTarget t;
        t.mode = docframe::LineMode::AddScratch;
        t.goods = QStringLiteral("G1");
        t.warehouse = kMain;
        t.documentDate = QDate::currentDate();
        e.open(t);
        docframe::LineValues v = e.initialValues();
        QCOMPARE(v.price, 3.333);
        v.quantity = 3;
        v.amount = docframe::LineEditor::amountOf(v.quantity, v.price);
        QVERIFY(e.write(v));
        QCOMPARE(dump(QStringLiteral("select ts_dj,ts_sl,ts_zje from jxc_tempspxf")),
                 QStringList{"ts_dj=3.33;ts_sl=3;ts_zje=10"});
        db::execSql(QStringLiteral("delete from jxc_tempspxf"));
        docframe::PickTarget pt;
        pt.warehouse = kMain;
        pt.documentDate = QDate::currentDate();
        docframe::GoodsPicker p(rework ? production::sctkKind() : production::scrkKind());
        p.setTarget(pt);
        p.begin();
        QCOMPARE(p.addDirect({QStringLiteral("G1")}, 1), 1);
        QCOMPARE(value(QStringLiteral("select ts_dj from jxc_tempspxf")), QString("3.33"));
    }

    // Two desks edit one line of a pending document: the later save never
    // overwrites the earlier one (the document changed since its dialog
    // opened); with nobody else the save goes through.
    void pendingLineSaveOverAnotherDesksSave_data()
    {
        QTest::addColumn<bool>("otherDeskSaved");
        QTest::newRow("another desk saved meanwhile") << true;
        QTest::newRow("nobody else") << false;
    }
    void pendingLineSaveOverAnotherDesksSave()
    {
        QFETCH(bool, otherDeskSaved);
        LedgerSet set;
        ScriptedPrompter prompter;
        const QString number = QStringLiteral("SC24031010001");
        const qint64 id = saveProduction(number, kDay, kMain, false, {{"G1", 1, 5}});
        const qint64 line = value(QStringLiteral("select id from jxc_scrksp where gl_djh=?"), {number}).toLongLong();
        docframe::LineEditor e(production::scrkKind());
        docframe::LineTarget t;
        t.mode = docframe::LineMode::PendingLine;
        t.goods = QStringLiteral("G1");
        t.rowId = line;
        t.headerId = id;
        t.warehouse = kMain;
        t.documentDate = QDate(2024, 3, 10);
        e.open(t);
        if (otherDeskSaved) {
            const QString desk2 = QStringLiteral("tst_scrklogic_desk2");
            db::execSql(jxctest::openOtherDeskConnection(desk2),
                        QStringLiteral("update jxc_scrksp set sc_sl=7,sc_zje=35 where id=?"), {line});
            jxctest::closeOtherDeskConnection(desk2);
        }
        docframe::LineValues v = e.initialValues();
        v.quantity = 3;
        v.amount = docframe::LineEditor::amountOf(v.quantity, v.price);
        QCOMPARE(e.write(v), !otherDeskSaved);
        QCOMPARE(value(QStringLiteral("select sc_sl from jxc_scrksp where id=?"), {line}),
                 otherDeskSaved ? QString("7") : QString("3"));
        if (otherDeskSaved)
            QCOMPARE(prompter.lastText(), QString("单据已被其他操作员修改，请重新打开后再审核。"));
    }

    // A receipt and then a rework return of part of it, cancelled in
    // reverse order: the books come back exactly, but for g_cgpl and g_scjj
    // (the receipt's cancel leaves both, the rework's g_cgpl).
    void cancelsPutTheBooksBack()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x3"});
        ScriptedPrompter prompter;
        const auto before = snapshotBooks({"jxc_goods.g_cgpl", "jxc_goods.g_scjj"});
        QCOMPARE(int(postThroughKind(false, "SC24031010001", kMain, {{"G1", 10, 5}}).status), int(AuditStatus::Posted));
        const auto afterReceipt = snapshotBooks({"jxc_goods.g_cgpl"});
        const QString counters = value(QStringLiteral("select g_cgpl||'/'||g_scjj from jxc_goods where g_sn='G1'"));
        QCOMPARE(int(postThroughKind(true, "ST24031010001", kMain, {{"G1", 4, 6}}).status), int(AuditStatus::Posted));
        QVERIFY(checkInvariants().isEmpty());

        QVERIFY(production::sctkKind().cancel(QStringLiteral("ST24031010001")));
        QCOMPARE(difference(afterReceipt, snapshotBooks({"jxc_goods.g_cgpl"})), QString());
        // The rework's cancel leaves the receipt counter as its audit set it.
        QCOMPARE(value(QStringLiteral("select g_cgpl||'/'||g_scjj from jxc_goods where g_sn='G1'")),
                 QString::number(counters.section('/', 0, 0).toInt() - 1) + "/" + counters.section('/', 1));
        QVERIFY(production::scrkKind().cancel(QStringLiteral("SC24031010001")));
        QCOMPARE(difference(before, snapshotBooks({"jxc_goods.g_cgpl", "jxc_goods.g_scjj"})), QString());
        QCOMPARE(value(QStringLiteral("select g_scjj from jxc_goods where g_sn='G1'")), QString("5"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scrkd where sc_status=0")), QString("2"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // Cancelling a receipt whose goods already left again: refused with
    // negative stock off, asked with it on (No keeps it, Yes cancels and
    // takes the stock below zero).
    void receiptCancelShortage()
    {
        LedgerSet set;
        ScriptedPrompter prompter;
        QCOMPARE(int(postThroughKind(false, "SC24031010001", kSecond, {{"G1", 10, 5}}).status), int(AuditStatus::Posted));
        postRequisition(QStringLiteral("LY24031110001"), QStringLiteral("2024-03-11"), kSecond, {{"G1", 8, 5}});
        const auto before = snapshotBooks();
        setParameter(QStringLiteral("cs_kc"), 0);
        prompter.clear();
        QVERIFY(!production::scrkKind().cancel(QStringLiteral("SC24031010001")));
        QCOMPARE(prompter.records().size(), 1);
        QCOMPARE(prompter.records().first().kind, QString("information"));
        QCOMPARE(difference(before, snapshotBooks()), QString());

        setParameter(QStringLiteral("cs_kc"), 1);
        prompter.clear();
        prompter.answer(PromptAnswer::No);
        QVERIFY(!production::scrkKind().cancel(QStringLiteral("SC24031010001")));
        QCOMPARE(prompter.records().last().kind, QString("question"));
        QCOMPARE(difference(before, snapshotBooks()), QString());

        prompter.clear();
        prompter.answer(PromptAnswer::Yes);
        QVERIFY(production::scrkKind().cancel(QStringLiteral("SC24031010001")));
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn=?"), {kSecond}), QString("-8"));
        QCOMPARE(value(QStringLiteral("select sc_status from jxc_scrkd where gl_djh='SC24031010001'")), QString("0"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // Two operators' pending receipts under one number (written directly):
    // the audited one keeps it and posts only its own lines, the other one
    // moves to the next number whole and stays pending. A third written
    // under the audited number takes a new one at its audit.
    void sharedNumber()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        const QString number = QStringLiteral("SC24031010001");
        const qint64 mine = saveProduction(number, kDay, kMain, false, {{"G1", 2, 5}});
        LoginContext &c = ctx();
        const QString me = c.gAdminName;
        c.gAdminName = QStringLiteral("other");
        const qint64 theirs = saveProduction(number, kDay, kMain, false, {{"G2", 1, 3}, {"G1", 1, 5}});
        c.gAdminName = me;
        ScriptedPrompter prompter;
        AuditResult r = production::scrkKind().audit(mine);
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        QCOMPARE(r.number, number);
        QCOMPARE(dump(QStringLiteral("select g_sn,gl_sl from jxc_goodslist where gl_djh=? order by id"), {number}),
                 QStringList{"g_sn=G1;gl_sl=2"});
        const QString moved = value(QStringLiteral("select gl_djh from jxc_scrkd where id=?"), {theirs});
        QCOMPARE(moved, QString("SC24031010002"));
        QCOMPARE(value(QStringLiteral("select sc_status from jxc_scrkd where id=?"), {theirs}), QString("0"));
        QCOMPARE(dump(QStringLiteral("select g_sn,sc_sl,a_name from jxc_scrksp where gl_djh=? order by id"), {moved}),
                 QStringList({"g_sn=G2;sc_sl=1;a_name=other", "g_sn=G1;sc_sl=1;a_name=other"}));

        c.gAdminName = QStringLiteral("third");
        const qint64 late = saveProduction(number, kDay, kMain, false, {{"G2", 2, 3}});
        c.gAdminName = me;
        r = production::scrkKind().audit(late);
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        QVERIFY(r.renumbered);
        QVERIFY(r.number != number && r.number != moved);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {number}), QString("1"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // The receipt offers every enabled goods but the pseudo goods, most
    // received first; the rework return only goods that audited receipts
    // brought into its warehouse, with that warehouse's stock.
    void goodsLists()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        db::execSql(QStringLiteral("update jxc_goods set g_cgpl=case g_sn when 'G3' then 9 when 'G2' then 5 else 0 end"));
        db::execSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='G4'"));
        const QStringList receipt = goodsCodes(production::scrkGoodsSql(false, kMain, QString()));
        QCOMPARE(receipt.mid(0, 2), QStringList({"G3", "G2"}));
        QVERIFY(!receipt.contains("G4"));
        QVERIFY(!receipt.contains("00000000"));

        ScriptedPrompter prompter;
        postThroughKind(false, "SC24031010001", kMain, {{"G1", 2, 5}});
        postThroughKind(false, "SC24031010002", kSecond, {{"G2", 1, 3}});
        saveProduction(QStringLiteral("SC24031010003"), kDay, kMain, false, {{"G3", 1, 3}});  // pending
        const docframe::SqlText main = production::scrkGoodsSql(true, kMain, QString());
        QCOMPARE(dump(QStringLiteral("select g_sn,kc_sl from (") + main.sql + QStringLiteral(")"), main.binds),
                 QStringList{"g_sn=G1;kc_sl=12"});
        QCOMPARE(goodsCodes(production::scrkGoodsSql(true, kSecond, QString())), QStringList{"G2"});
    }

    // The picker's transfer (to the unsaved document, and to a pending one
    // with its re-total) and the save (with its renumbering) each write all
    // or nothing: a write made to fail half-way leaves every table as it was.
    void allOrNothing_data()
    {
        QTest::addColumn<bool>("rework");
        QTest::addColumn<QString>("step");
        QTest::newRow("receipt transfer") << false << "transfer";
        QTest::newRow("rework transfer") << true << "transfer";
        QTest::newRow("receipt transfer to a pending document") << false << "pending";
        QTest::newRow("receipt save") << false << "save";
        QTest::newRow("rework save") << true << "save";
    }
    void allOrNothing()
    {
        QFETCH(bool, rework);
        QFETCH(QString, step);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 10x3"});
        ScriptedPrompter prompter;
        setParameter(QStringLiteral("cs_shdj"), 0);
        if (rework)
            postProduction(QStringLiteral("SC24031010001"), kDay, kMain, false, {{"G1", 2, 5}, {"G2", 2, 3}});
        const docframe::DocKind &kind = rework ? production::sctkKind() : production::scrkKind();
        docframe::DocEntry entry(kind);
        const QString number = entry.activate(QDate::currentDate());
        docframe::PickTarget target;
        target.entry = &entry;
        target.documentDate = QDate::currentDate();
        target.warehouse = kMain;
        target.partner = QStringLiteral("100002");

        if (step == QLatin1String("pending")) {
            target.entry = nullptr;
            target.pending = true;
            target.headerId = saveProduction(QStringLiteral("SC24031010002"), kDay, kMain, false, {{"G3", 1, 3}});
            target.number = QStringLiteral("SC24031010002");
        }
        docframe::GoodsPicker picker = pickerOf(rework, target, {"G1", "G2"});
        if (step == QLatin1String("pending")) {
            failOn(QStringLiteral("update"), QStringLiteral("jxc_scrkd"), QStringLiteral("true"));
        } else if (step == QLatin1String("transfer")) {
            failOn(QStringLiteral("insert"), QStringLiteral("jxc_scrksp"), QStringLiteral("new.g_sn='G2'"));
        } else {
            QVERIFY(picker.commit());
            // Another operator's unsaved line under the same number: the save
            // moves this document's lines to a number of its own first.
            db::execSql(QStringLiteral("insert into jxc_scrksp (gl_djh,g_sn,sc_sl,sc_dj,sc_zje,sc_flag,a_name) "
                                       "values (?,'G3',1,3,3,1,'other')"),
                        {number});
            failOn(QStringLiteral("insert"), QStringLiteral("jxc_scrkd"), QStringLiteral("true"));
        }
        const QStringList before = documentTables();
        bool threw = false;
        try {
            if (step == QLatin1String("save")) {
                docframe::DocEntry::SaveRequest r;
                r.header.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
                r.header.warehouse = kMain;
                r.header.handler = QStringLiteral("100001");
                r.header.partner = QStringLiteral("100002");
                r.header.total = 20;
                r.handlerText = QStringLiteral("经办人");
                r.warehouseText = QStringLiteral("仓库");
                entry.save(r);
            } else {
                picker.commit();
            }
        } catch (const std::exception &) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(documentTables(), before);
        QCOMPARE(entry.number(), number);
    }
};

JXC_TEST_CLASS(TestScrkLogic)
#include "tst_scrklogic.moc"
