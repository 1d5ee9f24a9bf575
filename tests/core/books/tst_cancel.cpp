// Cancelling audits: every member takes back exactly what its audit posted
// (the books compared in full before the audit and after the cancel), its
// guards refuse without changing anything, its questions come before any
// write, and a failure rolls the whole cancel back.
#include "testregistry.h"

#include "failingtrigger.h"
#include "ledgerkit.h"

#include "core/db/engine.h"
#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/base/prompt.h"

#include <QSqlQuery>

#include <QTest>
#include <functional>

using namespace jxc;
using namespace ledgerkit;

namespace {

// The history every restore case starts from: stock of G1, G2 and G4 in the
// main warehouse, and later business on G1 and G4 that the cancelled
// document's walk must put back as it was.
const QStringList kHistory{"CJ 2024-03-01 : G1 20x5; G2 20x4; G4 10x2",
                           "XS 2024-03-04 : G1 2x20 cost=5",
                           "XS 2024-03-20 : G1 3x20 cost=5; G4 1x9 cost=2"};

QString lastLog() { return value(QStringLiteral("select log_note from jxc_log order by id desc limit 1")); }

QMap<QString, QStringList> wholeDatabase()
{
    QMap<QString, QStringList> all;
    for (const QString &table : db::tableNames(db::conn())) {
        if (table.startsWith(QLatin1String("jxc_")))
            all[table] = dump(QStringLiteral("select * from %1 order by id").arg(table));
    }
    return all;
}

// Audits one document of `member` dated 2024-03-10 and returns its number.
QString auditMember(const QString &member)
{
    auto trade = [](const QString &spec) {
        const TradeDoc d = parseDoc(spec);
        if (auditTradeId(d.kind, saveTrade(d)).status != AuditStatus::Posted)
            qFatal("not posted: %s", qPrintable(spec));
        return d.number;
    };
    if (member == QLatin1String("Cgjh"))
        return trade(QStringLiteral("CJ 2024-03-10 payable=200 paid=50 : G1 10x7; G1 5x8; G2 5x6"));
    if (member == QLatin1String("Cgth"))
        return trade(QStringLiteral("CT 2024-03-10 payable=-30 paid=-10 : G1 4x6; G2 2x3"));
    if (member == QLatin1String("Spxs"))
        return trade(QStringLiteral("XS 2024-03-10 payable=100 paid=60 : G1 4x20 cost=5; G1 1x20 cost=5; 00000000 0x0 amount=-5"));
    if (member == QLatin1String("Xsth"))
        return trade(QStringLiteral("XT 2024-03-10 payable=-40 paid=-30 : G1 2x20 cost=5"));
    const QString date = QStringLiteral("2024-03-10");
    const QString main = QStringLiteral("100001");
    if (member == QLatin1String("Scrk")) {
        postProduction(QStringLiteral("SC24031010001"), date, main, false, {{"G1", 6, 9}, {"G2", 4, 10}, {"G1", 1, 3}});
        return QStringLiteral("SC24031010001");
    }
    if (member == QLatin1String("Sctk")) {
        postProduction(QStringLiteral("ST24031010001"), date, main, true, {{"G1", 3, 7}});
        return QStringLiteral("ST24031010001");
    }
    if (member == QLatin1String("Bmly")) {
        postRequisition(QStringLiteral("LY24031010001"), date, main, {{"G1", 4, 5}, {"G2", 1, 4}});
        return QStringLiteral("LY24031010001");
    }
    if (member == QLatin1String("Bmth")) {
        const QList<qint64> lines = postRequisition(QStringLiteral("LY24030810001"), QStringLiteral("2024-03-08"), main,
                                                     {{"G1", 4, 5}});
        postDeptReturn(QStringLiteral("LT24031010001"), date, main, {{lines.first(), Move{"G1", 2, 5}}});
        return QStringLiteral("LT24031010001");
    }
    if (member == QLatin1String("Kcpd")) {
        postCount(QStringLiteral("PD24031010001"), date, main, {{"G2", 17}}, 4);
        return QStringLiteral("PD24031010001");
    }
    if (member == QLatin1String("Kcdb")) {
        postTransfer(QStringLiteral("DB24031010001"), date, main, QStringLiteral("100002"), {{"G1", 3, 5}, {"G2", 2, 4}});
        return QStringLiteral("DB24031010001");
    }
    if (member == QLatin1String("Cpjg")) {
        auditProcessing(QStringLiteral("JG24031010001"), date, main, {"G4", 2, 17},
                        {{"G1", 2, 5, main}, {"G1", 1, 5, main}, {"G2", 3, 4, main}});
        return QStringLiteral("JG24031010001");
    }
    if (member == QLatin1String("Bsd")) {
        postLoss(QStringLiteral("BS24031010001"), date, main, {{"G1", 2, 5}});
        return QStringLiteral("BS24031010001");
    }
    if (member == QLatin1String("Byd")) {
        postOverflow(QStringLiteral("BY24031010001"), date, main, {{"G1", 2, 5}, {"G1", 1, 8}});
        return QStringLiteral("BY24031010001");
    }
    qFatal("unknown member");
}

// A prompter that runs a step when a question is asked.
class InterruptingPrompter : public ScriptedPrompter {
public:
    std::function<void()> onQuestion;
    bool question(const QString &text, const QString &title, PromptIcon icon) override
    {
        if (onQuestion) {
            auto step = std::move(onQuestion);
            onQuestion = nullptr;
            step();
        }
        return ScriptedPrompter::question(text, title, icon);
    }
};

} // namespace

class TestCancel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Audit, then cancel: the books are back where they were, except what the
    // design leaves on purpose (the last purchase price and supplier of a
    // goods, counters that only the audit moves).
    void cancelRestoresTheBooks_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QStringList>("leftovers");  // "table.column" the cancel does not take back
        QTest::addColumn<QString>("log");
        QTest::newRow("purchase receipt") << "Cgjh" << QStringList{"jxc_goods.g_scjj"} << "取消审核采购入库单：";
        QTest::newRow("purchase return") << "Cgth" << QStringList{} << "取消审核采购退货单：";
        QTest::newRow("sale") << "Spxs" << QStringList{} << "取消审核商品销售单：";
        QTest::newRow("customer return") << "Xsth" << QStringList{"jxc_goods.g_xspl"} << "取消审核顾客退货单：";
        QTest::newRow("production receipt") << "Scrk" << QStringList{"jxc_goods.g_cgpl", "jxc_goods.g_scjj"}
                                            << "取消审核生产入库单：";
        QTest::newRow("rework return") << "Sctk" << QStringList{"jxc_goods.g_cgpl"} << "取消审核次品返工单：";
        QTest::newRow("requisition") << "Bmly" << QStringList{} << "取消审核部门领用单：";
        QTest::newRow("department return") << "Bmth" << QStringList{} << "取消审核部门退回单：";
        QTest::newRow("stock count") << "Kcpd" << QStringList{} << "取消审核库存盘点单：";
        QTest::newRow("transfer") << "Kcdb" << QStringList{} << "取消审核库存调拨单";
        QTest::newRow("processing order") << "Cpjg" << QStringList{"jxc_goods.g_scjj"} << "取消审核生产加工单";
        QTest::newRow("loss") << "Bsd" << QStringList{} << "取消审核商品报损单";
        QTest::newRow("overflow") << "Byd" << QStringList{} << "取消审核商品报溢单";
    }
    void cancelRestoresTheBooks()
    {
        QFETCH(QString, member);
        QFETCH(QStringList, leftovers);
        QFETCH(QString, log);
        LedgerSet set;
        applyHistory(kHistory);
        if (member == QLatin1String("Bmth"))  // the requisition the return belongs to is part of the history
            postRequisition(QStringLiteral("LY24030810001"), QStringLiteral("2024-03-08"), QStringLiteral("100001"),
                             {{"G1", 4, 5}});
        // The transfer's destination has stock rows already: a cancel leaves
        // a stock row with no ledger rows at the goods' average, as it found it.
        for (const char *goods : {"G1", "G2"})
            db::execSql(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) "
                                       "select g_sn,'100002',0,g_pjjj,0 from jxc_goods where g_sn=?"),
                        {QString::fromLatin1(goods)});
        const auto before = snapshotBooks(leftovers);

        QString djh;
        if (member == QLatin1String("Bmth")) {
            const qint64 line = number(QStringLiteral("select id from jxc_bmlysp where gl_djh='LY24030810001'"));
            postDeptReturn(QStringLiteral("LT24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"),
                            {{line, Move{"G1", 2, 5}}});
            djh = QStringLiteral("LT24031010001");
            QCOMPARE(value(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {line}), QString("2"));
        } else {
            djh = auditMember(member);
        }
        QVERIFY2(difference(before, snapshotBooks(leftovers)) != QString(), "the audit changed nothing");

        ScriptedPrompter prompter;
        ctx().gUnChkResult.clear();
        QVERIFY(cancelAuditByNumber(djh));
        QCOMPARE(ctx().gUnChkResult, QString("ok"));
        QCOMPARE(prompter.records().size(), 1);  // the confirmation only
        QCOMPARE(prompter.records().first().title, QString("信息提醒"));

        QCOMPARE(difference(before, snapshotBooks(leftovers)), QString());
        QCOMPARE(lastLog(), log + djh);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {djh}), QString("0"));
        const QStringList broken = checkInvariants();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
        if (member == QLatin1String("Bmth"))
            QCOMPARE(value(QStringLiteral("select ly_hhsl from jxc_bmlysp where gl_djh='LY24030810001'")), QString("0"));
    }

    // A receipt dated before a goods' first row, audited and then cancelled:
    // the running values of the rows after it are back where they were, and
    // the goods' average stays put, however often it happens.
    void cancelOfABackDatedReceiptRestoresEveryAverage()
    {
        LedgerSet set;
        applyHistory({"goods G3 5", "XS 2024-03-10 : G3 2x9 cost=5"});
        const QString running =
            QStringLiteral("select id,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist order by id");
        const QStringList ledger = dump(running);
        const QStringList stock = dump(QStringLiteral("select g_sn,ck_sn,kc_sl,kc_cbj from jxc_kcsp order by id"));
        // The cancel sets g_pjjj to the stock-weighted average of the goods
        // (the sale alone left it at the preset 5): from then on it holds.
        QString average;
        ScriptedPrompter prompter;
        for (int round = 0; round < 3; ++round) {
            const TradeDoc receipt = parseDoc(QStringLiteral("CJ 2024-03-05 : G3 10x8"));
            auditTrade(receipt);
            QVERIFY(cancelAuditCgjh(receipt.number));
            QCOMPARE(dump(running), ledger);
            QCOMPARE(dump(QStringLiteral("select g_sn,ck_sn,kc_sl,kc_cbj from jxc_kcsp order by id")), stock);
            if (round == 0)
                average = value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='G3'"));
            QCOMPARE(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='G3'")), average);
        }
    }

    // The header goes back to unaudited; other operators' unaudited copies of
    // the number go.
    void headerReturnsToUnaudited()
    {
        LedgerSet set;
        applyHistory(kHistory);
        const TradeDoc d = parseDoc(QStringLiteral("CJ 2024-03-10 : G2 1x4"));
        auditTrade(d);
        TradeDoc copy = d;
        copy.writer = QStringLiteral("B");
        copy.lines.clear();
        saveTrade(copy);
        cancelAuditCgjh(d.number);
        QCOMPARE(dump(QStringLiteral("select j_status,j_checker,j_chkrq,a_name from jxc_jhd where gl_djh=?"), {d.number}),
                 QStringList{"j_status=0;j_checker=;j_chkrq=;a_name=admin"});
    }

    void rightsAreTested_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("purchase receipt") << "Cgjh" << "cggl" << 12 << "您没有取消审核采购进货单的权限！";
        QTest::newRow("purchase return") << "Cgth" << "cggl" << 13 << "您没有取消审核采购退货单的权限！";
        QTest::newRow("production receipt") << "Scrk" << "cggl" << 14 << "您没有取消审核生产入库单的权限！";
        QTest::newRow("rework return") << "Sctk" << "cggl" << 15 << "您没有取消审核生产退库单的权限！";
        QTest::newRow("sale") << "Spxs" << "xsgl" << 12 << "您没有取消审核商品销售单的权限！";
        QTest::newRow("customer return") << "Xsth" << "xsgl" << 13 << "您没有取消审核顾客退货单的权限！";
        QTest::newRow("requisition") << "Bmly" << "xsgl" << 14 << "您没有取消审核部门领用单的权限！";
        QTest::newRow("department return") << "Bmth" << "xsgl" << 15 << "您没有取消审核部门退回单的权限！";
        QTest::newRow("stock count") << "Kcpd" << "kcgl" << 10 << "您没有取消审核库存盘点单的权限！";
        QTest::newRow("transfer") << "Kcdb" << "kcgl" << 9 << "您没有取消审核库存调拨单的权限！";
        QTest::newRow("processing order") << "Cpjg" << "rcgl" << 2 << "您没有取消审核产品加工单的权限！";
        QTest::newRow("loss") << "Bsd" << "kcgl" << 11 << "您没有取消审核商品报损单的权限！";
        QTest::newRow("overflow") << "Byd" << "kcgl" << 11 << "您没有取消审核商品报溢单的权限！";
    }
    // Without its right a cancel is refused with its own text; the right
    // alone lets it through (the operator audited the document himself).
    void rightsAreTested()
    {
        QFETCH(QString, member);
        QFETCH(QString, group);
        QFETCH(int, position);
        QFETCH(QString, refusal);
        LedgerSet set;
        applyHistory(kHistory);
        if (member == QLatin1String("Bmth"))
            postRequisition(QStringLiteral("LY24030810001"), QStringLiteral("2024-03-08"), QStringLiteral("100001"),
                             {{"G1", 4, 5}});
        QString all(32, QLatin1Char('1'));
        QString without = all;
        without[position - 1] = QLatin1Char('0');
        QMap<QString, QString> rights{{"cggl", all}, {"xsgl", all}, {"kcgl", all}, {"rcgl", all}};
        rights[group] = without;
        addOperator(QStringLiteral("zhang"), QStringLiteral("100002"), rights["cggl"], rights["xsgl"], rights["kcgl"],
                    rights["rcgl"]);
        loginAs(QStringLiteral("zhang"));
        QString djh;
        if (member == QLatin1String("Bmth")) {
            const qint64 line = number(QStringLiteral("select id from jxc_bmlysp where gl_djh='LY24030810001'"));
            postDeptReturn(QStringLiteral("LT24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"),
                            {{line, Move{"G1", 2, 5}}});
            djh = QStringLiteral("LT24031010001");
        } else {
            djh = auditMember(member);
        }

        ScriptedPrompter prompter;
        const auto before = wholeDatabase();
        ctx().gUnChkResult.clear();
        QVERIFY(!cancelAuditByNumber(djh));
        QCOMPARE(prompter.texts(), QStringList{refusal});
        QCOMPARE(prompter.records().first().title, QString("系统提示"));
        QCOMPARE(difference(before, wholeDatabase()), QString());
        QCOMPARE(ctx().gUnChkResult, QString());

        // Granted the right, the same operator cancels his own audit.
        db::execSql(QStringLiteral("update jxc_role set %1=? where r_sn='100002'").arg(group), {all});
        QVERIFY(cancelAuditByNumber(djh));
        QCOMPARE(ctx().gUnChkResult, QString("ok"));
    }

    // A document audited by someone else: its checker must hold the cancel
    // right himself (position 12 of the group, whatever the member); the
    // built-in role and the checker himself are never stopped.
    void checkerRule_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("checkerCggl");
        QTest::addColumn<QString>("canceller");
        QTest::addColumn<bool>("allowed");
        const QString all(32, QLatin1Char('1'));
        QString no12 = all;
        no12[11] = QLatin1Char('0');
        QString no13 = all;
        no13[12] = QLatin1Char('0');
        QTest::newRow("checker holds the right") << "CJ" << all << "zhang" << true;
        QTest::newRow("checker lacks the right") << "CJ" << no12 << "zhang" << false;
        QTest::newRow("his own audit") << "CT" << no12 << "li" << true;
        QTest::newRow("built-in role") << "CJ" << no12 << "admin" << true;
        QTest::newRow("purchase return asks position 12, not 13") << "CT" << no13 << "zhang" << true;
        QTest::newRow("purchase return, checker lacks 12") << "CT" << no12 << "zhang" << false;
    }
    void checkerRule()
    {
        QFETCH(QString, doc);
        QFETCH(QString, checkerCggl);
        QFETCH(QString, canceller);
        QFETCH(bool, allowed);
        LedgerSet set;
        applyHistory(kHistory);
        const QString all(32, QLatin1Char('1'));
        addOperator(QStringLiteral("li"), QStringLiteral("100002"), checkerCggl, all, all, all);
        addOperator(QStringLiteral("zhang"), QStringLiteral("100003"), all, all, all, all);
        loginAs(QStringLiteral("li"));
        const TradeDoc d = parseDoc(doc + QStringLiteral(" 2024-03-10 : G2 1x4"));
        auditTrade(d);
        loginAs(canceller);
        ScriptedPrompter prompter;
        const bool done = doc == QLatin1String("CJ") ? cancelAuditCgjh(d.number) : cancelAuditCgth(d.number);
        QCOMPARE(done, allowed);
        if (!allowed)
            QCOMPARE(prompter.texts(), QStringList{QStringLiteral("单据：") + d.number
                                                   + QStringLiteral("，的审核人：li\r\n\r\n不允许其他人取消审核！")});
    }

    // Guards that refuse: nothing changes, the text is shown, no question is
    // asked.
    void guardsRefuse_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("refusal");  // "<n>" is the number
        QTest::newRow("not audited") << "unaudited" << "单据：<n>，不是已审核的单据，不能取消审核！";
        QTest::newRow("counted after the document")
            << "counted"
            << "在此单据‘<n>’之后已做过库存盘点单，\r\n\r\n单号为：【PD24031510001】，\r\n\r\n在库存盘点单之前的单据不能取消审核！";
        QTest::newRow("goods partly sold, negative stock refused") << "sold" << "该单据中至少一种商品库存不足，\r\n\r\n“G3”：不能出库！";
    }
    void guardsRefuse()
    {
        QFETCH(QString, situation);
        QFETCH(QString, refusal);
        LedgerSet set;
        setParameter(QStringLiteral("cs_kc"), 0);
        applyHistory(kHistory);
        TradeDoc d = parseDoc(QStringLiteral("CJ 2024-03-10 : G3 5x10"));
        if (situation == QLatin1String("unaudited")) {
            saveTrade(d);
        } else {
            auditTrade(d);
            if (situation == QLatin1String("counted"))
                postCount(QStringLiteral("PD24031510001"), QStringLiteral("2024-03-15"), QStringLiteral("100001"),
                           {{"G3", 5}});
            else
                applyHistory({"XS 2024-03-12 : G3 2x20 cost=10"});
        }
        ScriptedPrompter prompter;
        const auto before = wholeDatabase();
        QVERIFY(!cancelAuditCgjh(d.number));
        QCOMPARE(prompter.texts(), QStringList{QString(refusal).replace(QStringLiteral("<n>"), d.number)});
        QCOMPARE(difference(before, wholeDatabase()), QString());
    }

    // With negative stock allowed the shortage is a question; No stops
    // before anything is written, Yes takes the stock below zero.
    void shortageQuestion()
    {
        LedgerSet set;
        applyHistory(kHistory);
        const TradeDoc d = parseDoc(QStringLiteral("CJ 2024-03-10 : G3 5x10"));
        auditTrade(d);
        applyHistory({"XS 2024-03-12 : G3 2x20 cost=10"});
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::No);
        const auto before = wholeDatabase();
        QVERIFY(!cancelAuditCgjh(d.number));
        QCOMPARE(prompter.texts(), QStringList{"该单据中至少一种商品库存不足，\r\n\r\n“G3”：出库将会出现负库存，是否继续？"});
        QCOMPARE(difference(before, wholeDatabase()), QString());
        prompter.clear();
        QVERIFY(cancelAuditCgjh(d.number));
        QCOMPARE(prompter.records().size(), 2);  // the shortage, then the confirmation
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G3' and ck_sn='100001'")), QString("-2"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // No at the confirmation changes nothing; the stock count's run of
    // cancels ("kcpd") asks nothing.
    void confirmation()
    {
        LedgerSet set;
        applyHistory(kHistory);
        const TradeDoc d = parseDoc(QStringLiteral("XS 2024-03-10 : G2 1x9 cost=4"));
        auditTrade(d);
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::No);
        const auto before = wholeDatabase();
        QVERIFY(!cancelAuditSpxs(d.number));
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("您的操作将取消当前选中的已审核单据：") + d.number + QStringLiteral("，确认吗？")});
        QCOMPARE(difference(before, wholeDatabase()), QString());
        prompter.clear();
        ctx().gSubTag = QStringLiteral("kcpd");
        QVERIFY(cancelAuditSpxs(d.number));
        QVERIFY(prompter.records().isEmpty());
    }

    // A sale whose scan-code payment is still open is not cancelled, on any
    // road (the confirmed cancel, the stock count's run by number): a later
    // confirmation would otherwise credit a sale that can change or go. One
    // that holds confirmed payments is cancelled after a question naming
    // what they received; a payment the gateway refused counts for nothing.
    void saleWithAScanPayment_data()
    {
        QTest::addColumn<QString>("payments");  // "state:fen:order" rows of jxc_wxfkdd, "record:fen" of jxc_wxfk
        QTest::addColumn<bool>("run");          // the stock count's run of cancels
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("said");      // a part of the one message shown
        QTest::newRow("open payment") << "0:1250:" << false << false << "付款查询(F6)";
        QTest::newRow("open payment under another order number") << "0:1250:-2" << false << false << "-2）";
        QTest::newRow("open payment, in the stock count's run") << "0:1250:" << true << false << "付款查询(F6)";
        QTest::newRow("confirmed payment") << "1:1250:" << false << true << "已通过微信支付宝收款 12.50 元";
        QTest::newRow("two confirmed payments") << "1:1250:;1:300:-2" << false << true << "收款 15.50 元";
        QTest::newRow("confirmed by an older version's record") << "record:1250" << false << true << "收款 12.50 元";
        QTest::newRow("refused by the gateway") << "2:1250:" << false << true << "，确认吗？";
    }
    void saleWithAScanPayment()
    {
        QFETCH(QString, payments);
        QFETCH(bool, run);
        QFETCH(bool, cancelled);
        QFETCH(QString, said);
        LedgerSet set;
        applyHistory(kHistory);
        const TradeDoc d = parseDoc(QStringLiteral("XS 2024-03-10 : G2 1x9 cost=4"));
        auditTrade(d);
        for (const QString &p : payments.split(QLatin1Char(';'))) {
            const QStringList f = p.split(QLatin1Char(':'));
            if (f.at(0) == QLatin1String("record"))
                db::execSql(QStringLiteral("insert into jxc_wxfk (gl_djh,out_trade_no,total_fee,err_msg,transaction_id,"
                                           "wx_time) values (?,?,?,'','7551000001209999','2024-03-10 10:00:00')"),
                            {d.number, d.number, f.at(1).toInt()});
            else
                db::execSql(QStringLiteral("insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,dd_state,a_name) "
                                           "values (?,?,?,?,'admin')"),
                            {d.number + f.at(2), d.number, f.at(1).toInt(), f.at(0).toInt()});
        }
        ScriptedPrompter prompter;
        if (run)
            ctx().gSubTag = QStringLiteral("kcpd");
        const auto before = wholeDatabase();
        ctx().gUnChkResult.clear();
        QCOMPARE(run ? (cancelAuditByNumber(d.number), ctx().gUnChkResult == QLatin1String("ok"))
                     : cancelAuditSpxs(d.number),
                 cancelled);
        ctx().gSubTag.clear();
        QCOMPARE(prompter.records().size(), 1);
        QVERIFY2(prompter.lastText().contains(said), qPrintable(prompter.lastText()));
        QVERIFY2(!prompter.lastText().contains(QLatin1String("wxfk")), qPrintable(prompter.lastText()));
        if (!cancelled) {
            QVERIFY(prompter.lastText().contains(d.number));
            QCOMPARE(difference(before, wholeDatabase()), QString());
        } else {
            QCOMPARE(value(QStringLiteral("select ls_status from jxc_lsxsd where gl_djh=?"), {d.number}), QString("0"));
        }
    }

    // The customer-return cancel refused for stock: its unaudited copies stay.
    void refusedCustomerReturnCancelDeletesNothing()
    {
        LedgerSet set;
        setParameter(QStringLiteral("cs_kc"), 0);
        applyHistory({"CJ 2024-03-01 : G1 5x5", "XS 2024-03-02 : G1 5x20 cost=5"});
        TradeDoc d = parseDoc(QStringLiteral("XT 2024-03-05 : G1 2x20 cost=5"));
        auditTrade(d);
        applyHistory({"XS 2024-03-06 : G1 1x20 cost=5"});
        TradeDoc copy = d;
        copy.writer = QStringLiteral("B");
        saveTrade(copy);
        ScriptedPrompter prompter;
        QVERIFY(!cancelAuditXsth(d.number));
        QCOMPARE(prompter.texts(), QStringList{"该单据中至少一种商品库存不足，\r\n\r\n“G1”：不能出库！"});
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_xsthd where gl_djh=? and th_status=0"), {d.number}),
                 QString("1"));
    }

    // The stock count's cancel takes its difference off the stock: postings
    // made after the count on the same day stay in kc_sl.
    void countCancelKeepsLaterPostings()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        postCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G1", 8}}, 5);
        applyHistory({"XS 2024-03-10 : G1 3x20 cost=5"});
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G1'")), QString("5"));
        ScriptedPrompter prompter;
        QVERIFY(cancelAuditKcpd(QStringLiteral("PD24031010001")));
        QCOMPARE(prompter.texts(), QStringList{"您的操作将取消当前的单据，确认吗？"});
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G1'")), QString("7"));
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='G1'")), QString("7"));
        const QStringList broken = checkInvariants();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
    }

    // Business on a counted goods on a later day blocks the count's cancel,
    // whatever the warehouse, an opening row as much as a document; the
    // earliest later row is named (by date, then as written), on every
    // engine the same.
    void countCancelRefusedAfterLaterBusiness_data()
    {
        QTest::addColumn<QStringList>("later");
        QTest::addColumn<bool>("opening");     // an opening row of G1 on 2024-03-12 after them
        QTest::addColumn<QString>("namedFlag");  // the ledger flag of the row named ('' the opening row)
        QTest::newRow("another warehouse") << QStringList{"CJ 2024-03-11 wh=100002 : G1 1x5"} << false << "cj";
        QTest::newRow("earliest date named, not first written")
            << QStringList{"CJ 2024-03-13 wh=100002 : G1 1x5", "XS 2024-03-11 : G1 1x20 cost=5"} << false << "xs";
        QTest::newRow("opening row") << QStringList{} << true << "";
        QTest::newRow("opening row before a later document")
            << QStringList{"CJ 2024-03-14 wh=100002 : G1 1x5"} << true << "";
    }
    void countCancelRefusedAfterLaterBusiness()
    {
        QFETCH(QStringList, later);
        QFETCH(bool, opening);
        QFETCH(QString, namedFlag);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        postCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G1", 8}}, 5);
        if (!later.isEmpty())
            applyHistory(later);
        if (opening)
            db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl,gl_dj,gl_zje,ck_sn) "
                                       "values ('qc','','2024-03-12','G1',2,5,10,'100002')"));
        const QString named = namedFlag.isEmpty()
            ? QString()
            : value(QStringLiteral("select gl_djh from jxc_goodslist where gl_flag=? order by id desc limit 1"), {namedFlag});
        ScriptedPrompter prompter;
        QVERIFY(!cancelAuditKcpd(QStringLiteral("PD24031010001")));
        QCOMPARE(prompter.lastText(), QString("在【2024-03-10】日期之后盘点商品已发生业务，\r\n\r\n单号为：【" + named
                                              + "】，\r\n\r\n该盘点单 PD24031010001 不能撤销！"));
        QCOMPARE(value(QStringLiteral("select pd_status from jxc_kcpd where gl_djh='PD24031010001'")), QString("1"));
    }

    // A requisition whose lines have audited department returns cannot be
    // cancelled until the returns are.
    void requisitionWithReturnsIsRefused()
    {
        LedgerSet set;
        applyHistory(kHistory);
        const QList<qint64> lines = postRequisition(QStringLiteral("LY24030810001"), QStringLiteral("2024-03-08"),
                                                     QStringLiteral("100001"), {{"G1", 4, 5}});
        postDeptReturn(QStringLiteral("LT24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"),
                        {{lines.first(), Move{"G1", 1, 5}}});
        ScriptedPrompter prompter;
        QVERIFY(!cancelAuditBmly(QStringLiteral("LY24030810001")));
        QCOMPARE(prompter.texts(), QStringList{"部门领用单：LY24030810001，已有审核的部门退回单，\r\n\r\n请先取消审核这些部门退回单！"});
        QVERIFY(cancelAuditBmth(QStringLiteral("LT24031010001")));
        QVERIFY(cancelAuditBmly(QStringLiteral("LY24030810001")));
        QVERIFY(checkInvariants().isEmpty());
    }

    // Scrap recorded on a product line refuses the processing cancel; without
    // it the plan's progress goes back, never below zero.
    void processingOrder()
    {
        LedgerSet set;
        applyHistory(kHistory);
        db::execSql(QStringLiteral("insert into jxc_plan (gl_djh,jg_ddh,jg_status) values ('PL1','DD-7',1)"));
        db::execSql(QStringLiteral("insert into jxc_planlb (gl_djh,g_sn,jg_sl,jg_scsl) values ('PL1','G3',10,1)"));
        db::execSql(QStringLiteral("insert into jxc_planpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_zsl,pl_jgzsl) "
                                   "values ('PL1','G3','G1',2,20,3)"));
        auditProcessing(QStringLiteral("JG24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"),
                        {"G3", 2, 10}, {{"G1", 4, 5, QStringLiteral("100001")}}, QStringLiteral("DD-7"));
        QCOMPARE(dump(QStringLiteral("select jg_scsl from jxc_planlb")), QStringList{"jg_scsl=3"});

        db::execSql(QStringLiteral("update jxc_scjgdlb set jg_bfsl=1"));
        ScriptedPrompter prompter;
        QVERIFY(!cancelAuditCpjg(QStringLiteral("JG24031010001")));
        QCOMPARE(prompter.texts(), QStringList{"该单据已经出现报废信息，不能取消审核！"});

        db::execSql(QStringLiteral("update jxc_scjgdlb set jg_bfsl=0"));
        db::execSql(QStringLiteral("update jxc_planpl set pl_jgzsl=5"));
        QVERIFY(cancelAuditCpjg(QStringLiteral("JG24031010001")));
        QCOMPARE(dump(QStringLiteral("select jg_scsl from jxc_planlb")), QStringList{"jg_scsl=1"});
        QCOMPARE(dump(QStringLiteral("select pl_jgzsl from jxc_planpl")), QStringList{"pl_jgzsl=1"});
        auditProcessing(QStringLiteral("JG24031110001"), QStringLiteral("2024-03-11"), QStringLiteral("100001"),
                        {"G3", 5, 10}, {{"G1", 10, 5, QStringLiteral("100001")}}, QStringLiteral("DD-7"));
        db::execSql(QStringLiteral("update jxc_planlb set jg_scsl=2"));
        db::execSql(QStringLiteral("update jxc_planpl set pl_jgzsl=4"));
        QVERIFY(cancelAuditCpjg(QStringLiteral("JG24031110001")));
        QCOMPARE(dump(QStringLiteral("select jg_scsl from jxc_planlb")), QStringList{"jg_scsl=0"});
        QCOMPARE(dump(QStringLiteral("select pl_jgzsl from jxc_planpl")), QStringList{"pl_jgzsl=0"});
    }

    // A sale cancelled: stock and sold quantity go back at the row's
    // warehouse, the customer's balance is rebuilt, the last price stays.
    void saleCancelled()
    {
        LedgerSet set;
        applyHistory(kHistory);
        const TradeDoc d = parseDoc(QStringLiteral("XS 2024-03-10 wh=100002 payable=24 paid=0 : G1 2x12 cost=6"));
        ScriptedPrompter prompter;  // yes to selling below zero and to the cancel
        auditTrade(d);
        QCOMPARE(value(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100002'")), QString("24"));
        QVERIFY(cancelAuditSpxs(d.number));
        QCOMPARE(dump(QStringLiteral("select ck_sn,kc_sl,kc_xssl from jxc_kcsp where g_sn='G1' order by ck_sn")),
                 QStringList({"ck_sn=100001;kc_sl=15;kc_xssl=5", "ck_sn=100002;kc_sl=0;kc_xssl=0"}));
        QCOMPARE(value(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100002'")), QString("0"));
        QCOMPARE(value(QStringLiteral("select kb_dj from jxc_khbj where g_sn='G1'")), QString("12"));
        QCOMPARE(value(QStringLiteral("select g_xspl from jxc_goods where g_sn='G1'")), QString("2"));
    }

    // Unaudited copies of the number that the cancel deletes take their lines
    // with them: the document back to unaudited holds only its own lines.
    void pendingCopiesGoWithTheirLines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("purchase receipt") << "CJ";
        QTest::newRow("purchase return") << "CT";
        QTest::newRow("sale") << "XS";
        QTest::newRow("customer return") << "XT";
    }
    void pendingCopiesGoWithTheirLines()
    {
        QFETCH(QString, kind);
        LedgerSet set;
        applyHistory(kHistory);
        ScriptedPrompter prompter;
        const TradeDoc audited = parseDoc(kind + QStringLiteral(" 2024-03-10 : G1 2x6 cost=5"));
        auditTrade(audited);
        TradeDoc copy = parseDoc(kind + QStringLiteral(" 2024-03-11 writer=B : G2 3x4 cost=4; G4 1x2 cost=2"));
        copy.number = audited.number;
        saveTrade(copy);

        QVERIFY(cancelAuditByNumber(audited.number));
        const QMap<QString, QStringList> tables{{"CJ", {"jxc_jhd", "jxc_jhsp"}},
                                                {"CT", {"jxc_thd", "jxc_thsp"}},
                                                {"XS", {"jxc_lsxsd", "jxc_lsxssp"}},
                                                {"XT", {"jxc_xsthd", "jxc_xsthsp"}}};
        QCOMPARE(dump(QStringLiteral("select g_sn,a_name from %1 where gl_djh=? order by id").arg(tables[kind].at(1)),
                      {audited.number}),
                 QStringList{"g_sn=G1;a_name=admin"});
        // Audited again, the document posts its own line only.
        const QString header = value(QStringLiteral("select id from %1 where gl_djh=?").arg(tables[kind].at(0)),
                                     {audited.number});
        QCOMPARE(int(auditTradeId(kind, header.toLongLong()).status), int(AuditStatus::Posted));
        QCOMPARE(dump(QStringLiteral("select g_sn from jxc_goodslist where gl_djh=?"), {audited.number}),
                 QStringList{"g_sn=G1"});
        QVERIFY(checkInvariants().isEmpty());
    }

    // The guards are tested again inside the transaction: a count audited
    // while the operator reads the confirmation stops the cancel.
    void guardsAreTestedAgainInsideTheTransaction()
    {
        LedgerSet set;
        applyHistory(kHistory);
        const TradeDoc d = parseDoc(QStringLiteral("CJ 2024-03-10 : G2 3x4"));
        auditTrade(d);
        InterruptingPrompter prompter;
        prompter.onQuestion = [] {
            postCount(QStringLiteral("PD24031510001"), QStringLiteral("2024-03-15"), QStringLiteral("100001"), {{"G2", 23}});
        };
        QVERIFY(!cancelAuditCgjh(d.number));
        QCOMPARE(prompter.records().size(), 2);
        QVERIFY(prompter.lastText().contains(QStringLiteral("PD24031510001")));
        QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {d.number}), QString("1"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {d.number}), QString("1"));
    }

    // The same when another connection writes while the operator reads the
    // confirmation (another workstation cancels the audit first, or the
    // operator's right is withdrawn): the guards see the book as it now
    // stands and nothing is taken back.
    void guardsSeeWhatAnotherConnectionWrote_data()
    {
        QTest::addColumn<QString>("write");    // "%1" is the number
        QTest::addColumn<QString>("refusal");  // "<n>" is the number
        QTest::newRow("cancelled elsewhere") << "update jxc_jhd set j_status=0 where gl_djh='%1'"
                                             << "单据：<n>，不是已审核的单据，不能取消审核！";
        QTest::newRow("right withdrawn") << "update jxc_role set cggl='11111111111011111111' where r_sn='100001'"
                                         << "您没有取消审核采购进货单的权限！";
    }
    void guardsSeeWhatAnotherConnectionWrote()
    {
        QFETCH(QString, write);
        QFETCH(QString, refusal);
        LedgerSet set;
        applyHistory(kHistory);
        const TradeDoc d = parseDoc(QStringLiteral("CJ 2024-03-10 : G2 3x4"));
        auditTrade(d);
        const QString stock = value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G2' and ck_sn='100001'"));
        InterruptingPrompter prompter;
        prompter.onQuestion = [&] {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(db::conn(), QStringLiteral("other"));
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(write.contains(QLatin1String("%1")) ? write.arg(d.number) : write));
            q = QSqlQuery();
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        };
        QVERIFY(!cancelAuditCgjh(d.number));
        QCOMPARE(prompter.lastText(), QString(refusal).replace(QStringLiteral("<n>"), d.number));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {d.number}), QString("1"));
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G2' and ck_sn='100001'")), stock);
    }

    // A statement failing in the middle of the reversal rolls the whole
    // cancel back; no log line is left for a cancel that did not happen.
    void failureInTheReversalLeavesNothing_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("transfer: deleting the ledger rows") << "Kcdb" << "before delete on jxc_goodslist";
        QTest::newRow("transfer: the log line") << "Kcdb" << "before insert on jxc_log";
        QTest::newRow("receipt: second goods' totals") << "Cgjh" << "before update on jxc_goods when new.g_sn='G2'";
        QTest::newRow("receipt: the partner balance") << "Cgjh" << "before update on jxc_ghsxx";
        QTest::newRow("processing: the plan") << "Cpjg" << "before update on jxc_scjgd";
    }
    void failureInTheReversalLeavesNothing()
    {
        QFETCH(QString, member);
        QFETCH(QString, trigger);
        LedgerSet set;
        applyHistory(kHistory);
        const QString number = auditMember(member);
        jxctest::addFailingTrigger(QStringLiteral("fail_cancel"), trigger);
        ScriptedPrompter prompter;
        ctx().gUnChkResult.clear();
        const auto before = wholeDatabase();
        QVERIFY_THROWS_EXCEPTION(DbError, cancelAuditByNumber(number));
        QCOMPARE(difference(before, wholeDatabase()), QString());
        QCOMPARE(ctx().gUnChkResult, QString());
        jxctest::removeFailingTrigger(QStringLiteral("fail_cancel"));
        QVERIFY(cancelAuditByNumber(number));
        QVERIFY(checkInvariants().isEmpty());
    }

    void unknownPrefix()
    {
        LedgerSet set;
        QVERIFY(!cancelAuditByNumber(QStringLiteral("YS24031010001")));
    }
};

JXC_TEST_CLASS(TestCancel)
#include "tst_cancel.moc"
