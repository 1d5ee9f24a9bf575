// Posting audited trade documents: golden scenarios (documents in; ledger
// rows, stock, goods totals, partner ledger, customer prices and log out),
// and the audit around the posting: the dialog's amounts, duplicate numbers,
// documents audited meanwhile, refusals, questions and failures that must
// leave the database as it was.
#include "testregistry.h"

#include "failingtrigger.h"
#include "ledgerkit.h"

#include "core/db/engine.h"
#include "core/db/progress.h"
#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/books/partnerledger.h"
#include "core/books/auditprogress.h"
#include "core/books/posting.h"
#include "core/base/prompt.h"
#include "core/db/transaction.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace jxc;
using namespace ledgerkit;

namespace {

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Rows of a select, each as its values joined by blanks (NULL as "NULL").
QStringList rowsText(const QString &sql, const QVariantList &binds = {})
{
    QStringList out;
    QSqlQuery q = db::run(sql, binds);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : db::valueText(q.value(i)));
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

QStringList ledgerRows()
{
    QStringList out;
    for (const QString &r : rowsText(QStringLiteral("select gl_flag,g_sn,gl_sl,gl_zje,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje "
                                                   "from jxc_goodslist order by id"))) {
        QStringList f = r.split(QLatin1Char(' '));
        f.insert(4, QStringLiteral("|"));
        out << f.join(QLatin1Char(' '));
    }
    return out;
}

QStringList stockRows()
{
    return rowsText(QStringLiteral("select g_sn||'@'||ck_sn,kc_sl,kc_cbj,kc_xssl from jxc_kcsp order by g_sn,ck_sn"));
}

QString goodsRow(const QString &goods)
{
    return rowsText(QStringLiteral("select g_sn,g_kc,g_pjjj,g_cgpl,g_xspl,g_scjj,ghs_sn from jxc_goods where g_sn=?"),
                    {goods})
        .value(0);
}

QString partnerRow(const QString &number)
{
    return rowsText(QStringLiteral("select k_type,k_ghskh,k_djlx,k_djtxt,k_yfje,k_sfje,k_ljje,k_note from jxc_ysyfk "
                                   "where gl_djh=?"),
                    {number})
        .join(QLatin1Char('/'));
}

QString lastLog() { return value(QStringLiteral("select log_note from jxc_log order by id desc limit 1")); }

// Every table, every row: what "nothing changed" means.
QMap<QString, QStringList> wholeDatabase()
{
    QMap<QString, QStringList> all;
    for (const QString &t : db::tableNames(db::conn())) {
        if (t.startsWith(QLatin1String("jxc_")))
            all[t] = dump(QStringLiteral("select * from %1 order by id").arg(t));
    }
    return all;
}

// A prompter that runs a step when a question is asked: another operator
// working while this one reads the question.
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

class TestPostingGolden : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void audit_data()
    {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QStringList>("ledger");   // every ledger row: "flag goods sl zje | sqsl sqje kc pjjj kczje"
        QTest::addColumn<QStringList>("stock");    // "goods@warehouse kc_sl kc_cbj kc_xssl"
        QTest::addColumn<QStringList>("goods");    // "goods g_kc g_pjjj g_cgpl g_xspl g_scjj ghs_sn"
        QTest::addColumn<QString>("partner");      // the document's row: "kind partner djlx djtxt yf sf balance note"
        QTest::addColumn<QString>("balance");      // the partner record's balance afterwards
        QTest::addColumn<QStringList>("prices");   // jxc_khbj: "goods customer price note date writer"
        QTest::addColumn<QString>("log");          // the log line, "<n>" standing for the number

        QTest::newRow("receipt settled by the amount paid")
            << QStringList{} << "CJ 2024-03-05 payable=1000 paid=800 mode=0 : G1 10x50; G2 20x25"
            << QStringList{"cj G1 10 500 | 0 0 10 50 500", "cj G2 20 500 | 0 0 20 25 500"}
            << QStringList{"G1@100001 10 50 0", "G2@100001 20 25 0"}
            << QStringList{"G1 10 50 1 0 50 100002", "G2 20 25 1 0 25 100002"}
            << "ghs 100002 CJ 采购进货单 800 800 0 " << "0" << QStringList{} << "进货单<n>通过审核，共2种商品";
        QTest::newRow("receipt with the rest to the supplier's account")
            << QStringList{} << "CJ 2024-03-05 payable=1000 paid=800 mode=1 : G1 10x50; G2 20x25"
            << QStringList{"cj G1 10 500 | 0 0 10 50 500", "cj G2 20 500 | 0 0 20 25 500"}
            << QStringList{"G1@100001 10 50 0", "G2@100001 20 25 0"}
            << QStringList{"G1 10 50 1 0 50 100002", "G2 20 25 1 0 25 100002"}
            << "ghs 100002 CJ 采购进货单 1000 800 200 " << "200" << QStringList{} << "进货单<n>通过审核，共2种商品";
        QTest::newRow("two lines of one goods")
            << QStringList{"CJ 2024-03-01 : G1 10x5"} << "CJ 2024-03-05 : G1 10x6; G1 10x7"
            << QStringList{"cj G1 10 50 | 0 0 10 5 50", "cj G1 10 60 | 10 50 20 5.5 110",
                           "cj G1 10 70 | 20 110 30 6 180"}
            << QStringList{"G1@100001 30 6 0"} << QStringList{"G1 30 6 3 0 7 100002"}
            << "ghs 100002 CJ 采购进货单 130 130 0 " << "0" << QStringList{} << "进货单<n>通过审核，共2种商品";
        // Without an earlier row the walk starts from g_pjjj; the first line
        // stores a new g_pjjj, so the second line's walk starts from it.
        QTest::newRow("goods without earlier rows, sold first the same day")
            << QStringList{"goods G1 3", "XS 2024-03-05 : G1 2x20 cost=3"} << "CJ 2024-03-05 : G1 4x5; G1 6x10"
            << QStringList{"xs G1 2 40 | 0 0 -2 3 -6", "cj G1 4 20 | -2 -6 2 7 14",
                           "cj G1 6 60 | 2 14 8 9.25 74"}
            << QStringList{"G1@100001 8 9.25 2"} << QStringList{"G1 8 9.25 2 1 10 100002"}
            << "ghs 100002 CJ 采购进货单 80 80 0 " << "0" << QStringList{"G1 100002 20 最近交易价 today admin"}
            << "进货单<n>通过审核，共2种商品";
        QTest::newRow("purchase return with the rest to the supplier's account")
            << QStringList{"CJ 2024-03-01 payable=50 paid=0 : G1 10x5"}
            << "CT 2024-03-05 payable=-24 paid=-20 note=质量问题 : G1 4x6"
            << QStringList{"cj G1 10 50 | 0 0 10 5 50", "ct G1 -4 -24 | 10 50 6 4.33 25.98"}
            << QStringList{"G1@100001 6 4.33 0"} << QStringList{"G1 6 4.33 0 0 5 100002"}
            << "ghs 100002 CT 采购退货单 -24 -20 46 质量问题" << "46" << QStringList{}
            << "采购退货单<n>通过审核，共1种商品";
        QTest::newRow("sale with the rest to the customer's account")
            << QStringList{"CJ 2024-03-01 : G1 10x5"} << "XS 2024-03-05 payable=80 paid=50 : G1 4x20 cost=5"
            << QStringList{"cj G1 10 50 | 0 0 10 5 50", "xs G1 4 80 | 10 50 6 5 30"}
            << QStringList{"G1@100001 6 5 4"} << QStringList{"G1 6 5 1 1 5 100002"}
            << "kh 100002 XS 商品销售单 80 50 30 " << "30" << QStringList{"G1 100002 20 最近交易价 today admin"}
            << "审核销售单<n>，共1种商品";
        QTest::newRow("sale with a gift line and a payment difference")
            << QStringList{"CJ 2024-03-01 : G1 10x5; G2 10x2", "khbj G1 18"}
            << "XS 2024-03-05 payable=40 paid=35 mode=0 : G1 2x20 cost=5; G2 1x0 cost=2 gift; 00000000 0x0 amount=-5"
            << QStringList{"cj G1 10 50 | 0 0 10 5 50", "cj G2 10 20 | 0 0 10 2 20", "xs G1 2 40 | 10 50 8 5 40",
                           "xs G2 1 0 | 10 20 9 2 18", "xs 00000000 0 -5 | 0 0 0 0 0"}
            << QStringList{"G1@100001 8 5 2", "G2@100001 9 2 1"}
            << QStringList{"G1 8 5 1 1 5 100002", "G2 9 2 1 1 2 100002"}
            << "kh 100002 XS 商品销售单 35 35 0 " << "0"
            << QStringList{"G1 100002 20 最近交易价 today admin", "G2 100002 0 最近交易价 today admin"}
            << "审核销售单<n>，共2种商品";
        // The customer's last price of a goods is one row, whatever the case of
        // its code: the second line of the goods sets it again.
        QTest::newRow("sale of one goods on two lines over its last price")
            << QStringList{"CJ 2024-03-01 : G1 10x5", "khbj g1 18"} << "XS 2024-03-05 : G1 2x20 cost=5; G1 1x22 cost=5"
            << QStringList{"cj G1 10 50 | 0 0 10 5 50", "xs G1 2 40 | 10 50 8 5 40", "xs G1 1 22 | 8 40 7 5 35"}
            << QStringList{"G1@100001 7 5 3"} << QStringList{"G1 7 5 1 2 5 100002"}
            << "kh 100002 XS 商品销售单 62 62 0 " << "0" << QStringList{"g1 100002 22 最近交易价 today admin"}
            << "审核销售单<n>，共2种商品";
        // The stock row is created at the line's cost; the recalculation then
        // leaves kc_cbj at the ledger's average, which starts from g_pjjj.
        QTest::newRow("sale of goods without a stock row")
            << QStringList{"goods G3 3.5"} << "XS 2024-03-05 : G3 3x10 cost=4"
            << QStringList{"xs G3 3 30 | 0 0 -3 4 -12"} << QStringList{"G3@100001 -3 4 3"}
            << QStringList{"G3 -3 3.5 0 1 0 NULL"} << "kh 100002 XS 商品销售单 30 30 0 " << "0"
            << QStringList{"G3 100002 10 最近交易价 today admin"} << "审核销售单<n>，共1种商品";
        QTest::newRow("customer return settled by the amount paid")
            << QStringList{"CJ 2024-03-01 : G1 10x5", "XS 2024-03-03 mode=0 : G1 4x20 cost=5"}
            << "XT 2024-03-05 payable=-20 paid=-20 mode=0 : G1 1x20 cost=5"
            << QStringList{"cj G1 10 50 | 0 0 10 5 50", "xs G1 4 80 | 10 50 6 5 30", "xt G1 -1 -20 | 6 30 7 5 35"}
            << QStringList{"G1@100001 7 5 3"} << QStringList{"G1 7 5 1 2 5 100002"}
            << "kh 100002 XT 顾客退货单 -20 -20 0 " << "0" << QStringList{"G1 100002 20 最近交易价 today admin"}
            << "顾客退货单<n>通过审核，共1种商品";
        QTest::newRow("back-dated receipt re-costs later sales")
            << QStringList{"CJ 2024-03-01 : G1 10x5", "XS 2024-03-10 : G1 12x20 cost=5"}
            << "CJ 2024-03-05 : G1 10x8"
            << QStringList{"cj G1 10 50 | 0 0 10 5 50", "xs G1 12 240 | 20 130 8 6.5 52", "cj G1 10 80 | 10 50 20 6.5 130"}
            << QStringList{"G1@100001 8 6.5 12"} << QStringList{"G1 8 6.5 2 1 8 100002"}
            << "ghs 100002 CJ 采购进货单 80 80 0 " << "0" << QStringList{"G1 100002 20 最近交易价 today admin"}
            << "进货单<n>通过审核，共1种商品";
    }
    void audit()
    {
        QFETCH(QStringList, history);
        QFETCH(QString, doc);
        QFETCH(QStringList, ledger);
        QFETCH(QStringList, stock);
        QFETCH(QStringList, goods);
        QFETCH(QString, partner);
        QFETCH(QString, balance);
        QFETCH(QStringList, prices);
        QFETCH(QString, log);

        LedgerSet set;
        applyHistory(history);
        const TradeDoc d = parseDoc(doc);
        const AuditResult r = auditTradeId(d.kind, saveTrade(d));
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        QCOMPARE(r.number, d.number);

        QCOMPARE(ledgerRows(), ledger);
        QCOMPARE(stockRows(), stock);
        for (const QString &g : goods)
            QCOMPARE(goodsRow(g.section(QLatin1Char(' '), 0, 0)), g);
        QCOMPARE(partnerRow(d.number), partner);
        const bool customer = d.kind == QLatin1String("XS") || d.kind == QLatin1String("XT");
        QCOMPARE(value(customer ? QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100002'")
                                : QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'")),
                 balance);
        QStringList gotPrices =
            rowsText(QStringLiteral("select g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name from jxc_khbj order by g_sn"));
        gotPrices.replaceInStrings(today(), QStringLiteral("today"));
        QCOMPARE(gotPrices, prices);
        QCOMPARE(lastLog(), QString(log).replace(QStringLiteral("<n>"), d.number));
        QCOMPARE(value(QStringLiteral("select a_name from jxc_log order by id desc limit 1")), QString("admin"));
        const QStringList broken = checkInvariants();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
    }

    // The descriptive copies of a sales row: profit, cost, customer, address,
    // the gift mark on the name, the note, the checker and the check date.
    void salesRowCarriesItsCopies()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        const TradeDoc d = parseDoc(QStringLiteral("XS 2024-03-05 note=现款 : G1 4x20 cost=5 gift"));
        auditTradeId(d.kind, saveTrade(d));
        QCOMPARE(rowsText(QStringLiteral("select g_name,gl_lr,gl_cbj,gl_zcb,gl_sysl,ghs_sn,ghs_name,gl_fdmc,gl_note,ck_name,"
                                         "u_name,gl_checker,dw_name from jxc_goodslist where gl_djh=?"),
                          {d.number}),
                 QStringList{"商品1(赠品) 60 5 20 4 100002 新华客户 东大街1号 现款 主仓库 默认员工 admin 个"});
        QCOMPARE(value(QStringLiteral("select gl_chkrq from jxc_goodslist where gl_djh=?"), {d.number}), today());
    }
};

class TestAudit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The audit dialog's amounts on a receipt settled by the amount paid:
    // payable 100, paid typed 95.
    void dialogSettlesByTheAmountPaid_data()
    {
        QTest::addColumn<QString>("balancing");  // cs_xsjgts
        QTest::addColumn<QString>("header");     // "payable paid discount mode"
        QTest::addColumn<QStringList>("ledger"); // "goods zje"
        QTest::newRow("balancing line") << "1" << "100 95 5 0" << QStringList{"G1 100", "00000000 -5"};
        QTest::newRow("spread over the lines") << "0" << "95 95 0 0" << QStringList{"G1 95"};
    }
    void dialogSettlesByTheAmountPaid()
    {
        QFETCH(QString, balancing);
        QFETCH(QString, header);
        QFETCH(QStringList, ledger);
        LedgerSet set;
        setParameter(QStringLiteral("cs_xsjgts"), balancing);
        const TradeDoc d = parseDoc(QStringLiteral("CJ 2024-03-05 : G1 10x10"));
        TradeAuditInput in;
        in.paid = 95;
        in.settlement = 0;
        in.note = QStringLiteral("审核备注");
        QCOMPARE(int(auditCgjh(saveTrade(d), in).status), int(AuditStatus::Posted));
        QCOMPARE(rowsText(QStringLiteral("select j_yfje,j_sfje,j_yhje,j_jsfs from jxc_jhd")).value(0), header);
        QCOMPARE(rowsText(QStringLiteral("select j_status,j_checker,j_chkrq,j_note from jxc_jhd")).value(0),
                 QString("1 admin %1 审核备注").arg(today()));
        QCOMPARE(rowsText(QStringLiteral("select g_sn,gl_zje from jxc_goodslist order by id")), ledger);
        QCOMPARE(partnerRow(d.number), QString("ghs 100002 CJ 采购进货单 95 95 0 审核备注"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // Totals rounded to whole amounts: a typed 95.5 is stored as 96. With the
    // rest to the supplier's account nothing is adjusted and the balance grows.
    void dialogRoundsAndKeepsTheRestOnAccount()
    {
        LedgerSet set;
        setParameter(QStringLiteral("cs_zjews"), 1);
        setParameter(QStringLiteral("cs_jews"), 0);
        const TradeDoc d = parseDoc(QStringLiteral("CJ 2024-03-05 : G1 10x10"));
        TradeAuditInput in;
        in.paid = 95.5;
        in.settlement = 1;
        auditCgjh(saveTrade(d), in);
        QCOMPARE(rowsText(QStringLiteral("select j_yfje,j_sfje,j_yhje,j_jsfs from jxc_jhd")).value(0), QString("100 96 0 1"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp")), QString("1"));
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'")), QString("4"));
    }

    // The audit of all pending documents keeps the stored amounts and books
    // the discount of a document settled by the amount paid.
    void storedValuesBookTheDiscount()
    {
        LedgerSet set;
        const TradeDoc d = parseDoc(QStringLiteral("XS 2024-03-05 payable=80 paid=75 mode=0 : G1 4x20 cost=5"));
        auditSpxs(saveTrade(d));
        QCOMPARE(rowsText(QStringLiteral("select ls_yfje,ls_sfje,ls_yhje,ls_status from jxc_lsxsd")).value(0),
                 QString("80 75 5 1"));
        QCOMPARE(partnerRow(d.number), QString("kh 100002 XS 商品销售单 75 75 0 "));
    }

    // Returns: the refund typed in the dialog is stored negated.
    void returnDialogStoresTheRefundNegated()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 mode=0 : G1 10x5", "XS 2024-03-02 mode=0 : G1 5x20 cost=5"});
        const TradeDoc ct = parseDoc(QStringLiteral("CT 2024-03-05 : G1 2x5"));
        TradeAuditInput in;
        in.paid = 4;
        auditCgth(saveTrade(ct), in);
        QCOMPARE(rowsText(QStringLiteral("select th_yfje,th_sfje from jxc_thd")).value(0), QString("-10 -4"));
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'")), QString("-6"));
        const TradeDoc xt = parseDoc(QStringLiteral("XT 2024-03-06 : G1 1x20 cost=5"));
        in.paid = 15;
        auditXsth(saveTrade(xt), in);
        QCOMPARE(rowsText(QStringLiteral("select th_yfje,th_sfje from jxc_xsthd")).value(0), QString("-20 -15"));
        QCOMPARE(value(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100002'")), QString("-5"));
    }

    // Two operators saved under one number; B audits: B's document and lines
    // are posted under the number, A's move away with A's lines.
    void auditAddressesItsOwnDocument()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 50x5; G2 50x5"});
        TradeDoc a = parseDoc(QStringLiteral("XS 2024-03-05 writer=A number=XS24030510001 : G1 1x20 cost=5"));
        TradeDoc b = parseDoc(QStringLiteral("XS 2024-03-05 writer=B number=XS24030510001 : G2 3x30 cost=5"));
        saveTrade(a);
        const qint64 bId = saveTrade(b);
        ScriptedPrompter prompter;
        const AuditResult r = auditSpxs(bId);
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        QCOMPARE(r.number, QString("XS24030510001"));
        QCOMPARE(rowsText(QStringLiteral("select gl_djh,g_sn,gl_sl from jxc_goodslist where gl_flag='xs'")),
                 QStringList{"XS24030510001 G2 3"});
        QCOMPARE(rowsText(QStringLiteral("select gl_djh,a_name,ls_status,ls_yfje from jxc_lsxsd order by id")),
                 QStringList({"XS24030510002 A 0 20", "XS24030510001 B 1 90"}));
        QCOMPARE(rowsText(QStringLiteral("select gl_djh,g_sn from jxc_lsxssp order by id")),
                 QStringList({"XS24030510002 G1", "XS24030510001 G2"}));
        QVERIFY(prompter.records().isEmpty());
    }

    // The count lock and the shortage check look at the document as the
    // duplicate repair leaves it: other operators' copies of the number, moved
    // away by the repair, neither add to the quantities nor lend their
    // warehouse.
    void guardsSeeTheDocumentAfterTheDuplicateRepair_data()
    {
        QTest::addColumn<QString>("negative");      // cs_kc
        QTest::addColumn<QStringList>("others");    // saved first; "audited " before a spec audits it
        QTest::addColumn<QString>("countWarehouse");  // an unaudited count of G1 there ('' for none)
        QTest::addColumn<double>("stockAfter");     // G1 in the main warehouse

        QTest::newRow("another copy is no shortage, negative stock refused")
            << "0" << QStringList{"XS 2024-03-05 writer=B number=XS24030510001 : G1 8x20 cost=5"} << "" << 5.0;
        QTest::newRow("another copy is no shortage, negative stock allowed")
            << "1" << QStringList{"XS 2024-03-05 writer=B number=XS24030510001 : G1 8x20 cost=5"} << "" << 5.0;
        QTest::newRow("another copy's warehouse is not this document's")
            << "1" << QStringList{"XS 2024-03-05 writer=B wh=100002 number=XS24030510001 : G1 1x20 cost=5"}
            << "100002" << 5.0;
        QTest::newRow("an audited document holds the number")
            << "0"
            << QStringList{"audited XS 2024-03-05 writer=C number=XS24030510001 : G1 2x20 cost=5",
                           "XS 2024-03-05 writer=B number=XS24030510001 : G1 8x20 cost=5"}
            << "" << 3.0;
    }
    void guardsSeeTheDocumentAfterTheDuplicateRepair()
    {
        QFETCH(QString, negative);
        QFETCH(QStringList, others);
        QFETCH(QString, countWarehouse);
        QFETCH(double, stockAfter);
        LedgerSet set;
        setParameter(QStringLiteral("cs_kc"), negative.toInt());
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        for (const QString &spec : others) {
            if (spec.startsWith(QLatin1String("audited ")))
                applyHistory({spec.mid(8)});
            else
                saveTrade(parseDoc(spec));
        }
        if (!countWarehouse.isEmpty()) {
            db::execSql(QStringLiteral("insert into jxc_kcpd (gl_djh,pd_rq,ck_sn,pd_status,a_name) "
                                       "values ('PD24030110001','2024-03-01',?,0,'B')"),
                        {countWarehouse});
            db::execSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) "
                                       "values ('PD24030110001','G1',1,0,'B')"));
        }
        const qint64 id =
            saveTrade(parseDoc(QStringLiteral("XS 2024-03-05 writer=A number=XS24030510001 : G1 5x20 cost=5")));
        ScriptedPrompter prompter;
        const AuditResult r = auditSpxs(id);
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        for (const ScriptedPrompter::Record &rec : prompter.records())
            QVERIFY2(rec.kind == QLatin1String("information") && rec.text.startsWith(QStringLiteral("单据号‘")),
                     qPrintable(rec.text));
        QCOMPARE(number(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'")), stockAfter);
        QCOMPARE(rowsText(QStringLiteral("select g_sn,gl_sl from jxc_goodslist where gl_djh=?"), {r.number}),
                 QStringList{"G1 5"});
    }

    // An audited document already holds the number: this one is audited under
    // a new number, and the operator is told.
    void auditUnderANewNumberWhenTheNumberIsTaken()
    {
        LedgerSet set;
        TradeDoc a = parseDoc(QStringLiteral("CJ 2024-03-05 writer=A number=CJ24030510001 : G1 1x5"));
        auditTrade(a);
        TradeDoc b = parseDoc(QStringLiteral("CJ 2024-03-05 writer=B number=CJ24030510001 : G2 2x5"));
        ScriptedPrompter prompter;
        const AuditResult r = auditCgjh(saveTrade(b));
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        QVERIFY(r.renumbered);
        QCOMPARE(r.number, QString("CJ24030510002"));
        QCOMPARE(rowsText(QStringLiteral("select gl_djh,g_sn from jxc_goodslist order by id")),
                 QStringList({"CJ24030510001 G1", "CJ24030510002 G2"}));
        QCOMPARE(prompter.texts(),
                 QStringList{"单据号‘CJ24030510001’已被已审核的单据使用，\r\n\r\n本单据已改用新单号‘CJ24030510002’审核！"});
    }

    // A document audited meanwhile is not posted again; its unaudited
    // copies go.
    void documentAuditedMeanwhileIsNotPostedAgain()
    {
        LedgerSet set;
        TradeDoc d = parseDoc(QStringLiteral("CJ 2024-03-05 : G1 1x5"));
        const qint64 id = saveTrade(d);
        d.status = 0;
        d.lines.clear();
        saveTrade(d);  // an unaudited copy of the number
        QCOMPARE(int(auditCgjh(id).status), int(AuditStatus::Posted));
        d.lines.clear();
        const qint64 copy = saveTrade(d);
        const auto before = snapshotBooks();
        QCOMPARE(int(auditCgjh(id).status), int(AuditStatus::AlreadyAudited));
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where id=?"), {copy}), QString("0"));
        QCOMPARE(int(auditCgjh(987654).status), int(AuditStatus::NotFound));
    }

    // Refusals and a declined question leave the database exactly as it was.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("setup");     // what makes the audit stop
        QTest::addColumn<QString>("negative");  // cs_kc
        QTest::addColumn<QString>("message");   // '' for a declined question
        QTest::addColumn<int>("status");
        QTest::newRow("stock short, negative stock refused") << "short" << "0"
                                                             << "该单据中至少一种商品库存不足，\r\n\r\n“G1”：不能销售！"
                                                             << int(AuditStatus::Refused);
        QTest::newRow("stock short, operator says no") << "short" << "1" << "" << int(AuditStatus::Declined);
        QTest::newRow("unaudited count")
            << "count" << "1"
            << "还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！"
            << int(AuditStatus::Refused);
        // Without a warehouse the counts of every warehouse lock it.
        QTest::newRow("unaudited count elsewhere, document without warehouse")
            << "count, no warehouse" << "1"
            << "还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！"
            << int(AuditStatus::Refused);
        QTest::newRow("goods record deleted") << "goods" << "1"
                                              << "单据XS24030510002中的商品【G1】已不存在，不能审核！"
                                              << int(AuditStatus::Refused);
        QTest::newRow("warehouse deleted") << "warehouse" << "1"
                                           << "单据XS24030510002的仓库【100001】已不存在，不能审核！"
                                           << int(AuditStatus::Refused);
    }
    void refusalsChangeNothing()
    {
        QFETCH(QString, setup);
        QFETCH(QString, negative);
        QFETCH(QString, message);
        QFETCH(int, status);
        LedgerSet set;
        setParameter(QStringLiteral("cs_kc"), negative);
        applyHistory({"CJ 2024-03-01 : G1 3x5"});
        const TradeDoc d = parseDoc(QStringLiteral("XS 2024-03-05 : G1 %1x20 cost=5").arg(setup == "short" ? 5 : 1));
        const qint64 id = saveTrade(d);
        if (setup == QLatin1String("count")) {
            db::execSql(QStringLiteral("insert into jxc_kcpd (gl_djh,ck_sn,pd_rq,pd_status) values ('PD1','100001','2024-03-02',0)"));
            db::execSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn) values ('PD1','G1')"));
        } else if (setup == QLatin1String("count, no warehouse")) {
            db::execSql(QStringLiteral("insert into jxc_kcpd (gl_djh,ck_sn,pd_rq,pd_status) values ('PD1','100009','2024-03-02',0)"));
            db::execSql(QStringLiteral("update jxc_lsxsd set ck_sn=null"));
        } else if (setup == QLatin1String("goods")) {
            db::execSql(QStringLiteral("delete from jxc_goods where g_sn='G1'"));
        } else if (setup == QLatin1String("warehouse")) {
            db::execSql(QStringLiteral("delete from jxc_ckxx where ck_sn='100001'"));
        }
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::No);
        const auto before = wholeDatabase();
        const AuditResult r = auditSpxs(id);
        QCOMPARE(int(r.status), status);
        QCOMPARE(difference(before, wholeDatabase()), QString());
        if (message.isEmpty()) {
            QCOMPARE(prompter.records().size(), 1);
            QCOMPARE(prompter.records().first().kind, QString("question"));
            QCOMPARE(prompter.records().first().title, QString("信息提醒"));
            QCOMPARE(prompter.lastText(), QString("该单据中至少一种商品库存不足，\r\n\r\n“G1”：销售将会出现负库存，是否继续？"));
        } else {
            QCOMPARE(prompter.texts(), QStringList{message});
            QCOMPARE(prompter.records().first().title, QString("系统提示"));
        }
    }

    // With the prepayment warning on, a sale put on the customer's account
    // beyond the prepaid balance asks first; No audits nothing.
    void prepaymentWarning_data()
    {
        QTest::addColumn<double>("received");
        QTest::addColumn<bool>("asked");
        QTest::newRow("prepayment short") << 0.0 << true;
        QTest::newRow("prepayment covers the rest") << 40.0 << false;
    }
    void prepaymentWarning()
    {
        QFETCH(double, received);
        QFETCH(bool, asked);
        LedgerSet set;
        setParameter(QStringLiteral("cs_cs001"), 1);
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        PartnerLedgerRow prepaid;
        prepaid.djh = QStringLiteral("SK24030110001");
        prepaid.date = QStringLiteral("2024-03-01");
        prepaid.kind = kPartnerCustomer;
        prepaid.partner = QStringLiteral("100002");
        prepaid.sfje = 50;
        insertYsyfkRow(prepaid);
        recalcYsyfkLjje(QStringLiteral("100002"), kPartnerCustomer, QStringLiteral("2024-03-01"));
        const TradeDoc d = parseDoc(QStringLiteral("XS 2024-03-05 payable=80 paid=%1 mode=1 : G1 4x20 cost=5").arg(received));
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::No);
        const AuditResult r = auditSpxs(saveTrade(d));
        if (asked) {
            QCOMPARE(int(r.status), int(AuditStatus::Declined));
            QCOMPARE(prompter.texts(), QStringList{"该客户当前的预付款余额为：50，\r\n\r\n不足以支付本单的金额。\r\n\r\n继续保存吗？"});
            QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {d.number}), QString("0"));
        } else {
            QCOMPARE(int(r.status), int(AuditStatus::Posted));
            QVERIFY(prompter.records().isEmpty());
        }
    }

    // Yes to the shortage question posts the sale into negative stock.
    void shortageAcceptedGoesNegative()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 3x5"});
        const TradeDoc d = parseDoc(QStringLiteral("XS 2024-03-05 : G1 5x20 cost=5"));
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Yes);
        QCOMPARE(int(auditSpxs(saveTrade(d)).status), int(AuditStatus::Posted));
        QCOMPARE(stockRows(), QStringList{"G1@100001 -2 5 5"});
    }

    // Stock, sold quantities, goods totals and partner balances are sums of
    // fractions; each is stored with the six decimals of its column, so
    // 0.1 + 0.2 - 0.3 is stored as 0 and shown as 0.
    void storedSumsKeepSixDecimals_data()
    {
        QTest::addColumn<QStringList>("history");  // audited in order
        QTest::addColumn<bool>("cancelLast");
        QTest::addColumn<QString>("stock");        // G1 in the main warehouse: kc_sl/kc_xssl
        QTest::addColumn<QString>("balance");      // of partner 100002 (supplier or customer)

        QTest::newRow("receipts, then a return of them")
            << QStringList{"CJ 2024-03-01 paid=0 : G1 0.1x1", "CJ 2024-03-02 paid=0 : G1 0.2x1",
                           "CT 2024-03-03 paid=0 : G1 0.3x1"}
            << false << "0/0" << "ghs 0";
        QTest::newRow("receipts, then a sale of them")
            << QStringList{"CJ 2024-03-01 : G1 0.1x1", "CJ 2024-03-02 : G1 0.2x1",
                           "XS 2024-03-03 paid=0 : G1 0.3x1 cost=1"}
            << false << "0/0.3" << "kh 0.3";
        QTest::newRow("a sale, then returns of it")
            << QStringList{"CJ 2024-03-01 : G1 1x1", "XS 2024-03-02 paid=0 : G1 0.3x1 cost=1",
                           "XT 2024-03-03 paid=0 : G1 0.1x1 cost=1", "XT 2024-03-04 paid=0 : G1 0.2x1 cost=1"}
            << false << "1/0" << "kh 0";
        QTest::newRow("a receipt cancelled")
            << QStringList{"CJ 2024-03-01 paid=0 : G1 0.1x1", "CJ 2024-03-02 paid=0 : G1 0.2x1",
                           "CJ 2024-03-03 paid=0 : G1 0.3x1"}
            << true << "0.3/0" << "ghs 0.3";
    }
    void storedSumsKeepSixDecimals()
    {
        QFETCH(QStringList, history);
        QFETCH(bool, cancelLast);
        QFETCH(QString, stock);
        QFETCH(QString, balance);
        LedgerSet set;
        ScriptedPrompter prompter;
        QString last;
        for (const QString &spec : history) {
            const TradeDoc d = parseDoc(spec);
            QCOMPARE(int(auditTrade(d).status), int(AuditStatus::Posted));
            last = d.number;
        }
        if (cancelLast)
            QVERIFY(cancelAuditByNumber(last));

        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'")) + "/"
                     + value(QStringLiteral("select kc_xssl from jxc_kcsp where g_sn='G1' and ck_sn='100001'")),
                 stock);
        QCOMPARE(getKcsl(QStringLiteral("100001"), QStringLiteral("G1")), stock.section(QLatin1Char('/'), 0, 0));
        const QString kind = balance.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(value(QStringLiteral("select %1_lwje from jxc_%2 where %1_sn='100002'")
                           .arg(kind, kind == QLatin1String("kh") ? QStringLiteral("khxx") : QStringLiteral("ghsxx"))),
                 balance.section(QLatin1Char(' '), 1));
        QCOMPARE(value(QStringLiteral("select k_ljje from jxc_ysyfk order by k_rq desc,id desc limit 1")),
                 balance.section(QLatin1Char(' '), 1));
        // Every number of the books as its column stores it: six decimals.
        for (const QString &table : QStringList{"jxc_kcsp", "jxc_goods", "jxc_goodslist", "jxc_ysyfk", "jxc_ghsxx",
                                                "jxc_khxx"}) {
            for (const db::ColumnInfo &column : db::tableColumns(db::conn(), table)) {
                if (column.type != QLatin1String("REAL") && column.type != QLatin1String("double precision"))
                    continue;
                const QString &c = column.name;
                QVERIFY2(value(QStringLiteral("select count(*) from %1 where %2<>round(%2,6)").arg(table, c))
                             == QLatin1String("0"),
                         qPrintable(table + QLatin1Char('.') + c));
            }
        }
    }

    // A figure negated in a statement is stored as the program rounds it: a
    // return of a goods without cost or price stores 0, never -0 (which a
    // server keeps and prints, and a file does not).
    void noNegativeZeroIsStored_data()
    {
        QTest::addColumn<QStringList>("history");  // audited in order
        QTest::newRow("customer return of a goods without cost")
            << QStringList{"CJ 2024-03-01 : G1 2x5", "XT 2024-03-02 paid=0 : G1 1x20 cost=0"};
        QTest::newRow("customer return of a gift") << QStringList{"XT 2024-03-02 paid=0 : G1 1x0 cost=0"};
        QTest::newRow("purchase return at no price")
            << QStringList{"CJ 2024-03-01 paid=0 : G1 2x0", "CT 2024-03-02 paid=0 : G1 1x0"};
    }
    void noNegativeZeroIsStored()
    {
        QFETCH(QStringList, history);
        LedgerSet set;
        ScriptedPrompter prompter;
        for (const QString &spec : history)
            QCOMPARE(int(auditTrade(parseDoc(spec)).status), int(AuditStatus::Posted));
        QStringList negativeZeros;
        for (const QString &table : db::tableNames(db::conn())) {
            QSqlQuery q = db::run(QStringLiteral("select * from %1").arg(table));
            while (q.next()) {
                const QSqlRecord r = q.record();
                for (int c = 0; c < r.count(); ++c) {
                    const QVariant v = q.value(c);
                    bool ok = false;
                    const double d = v.toDouble(&ok);
                    if (!v.isNull() && v.typeId() == QMetaType::Double && ok && d == 0 && std::signbit(d))
                        negativeZeros << table + QLatin1Char('.') + r.fieldName(c);
                }
            }
        }
        QVERIFY2(negativeZeros.isEmpty(), qPrintable(negativeZeros.join(QLatin1Char(' '))));
    }

    // A handler who no longer exists no longer drops the lines: the rows are
    // posted with an empty handler name.
    void missingHandlerStillPostsEveryLine()
    {
        LedgerSet set;
        addHandler(QStringLiteral("100009"), QStringLiteral("临时工"));
        TradeDoc d = parseDoc(QStringLiteral("CJ 2024-03-05 : G1 2x5; G2 3x5"));
        d.handler = QStringLiteral("100009");
        const qint64 id = saveTrade(d);
        db::execSql(QStringLiteral("delete from jxc_user where u_sn='100009'"));
        QCOMPARE(int(auditCgjh(id).status), int(AuditStatus::Posted));
        QCOMPARE(rowsText(QStringLiteral("select g_sn,u_name,gl_kc from jxc_goodslist order by id")),
                 QStringList({"G1 NULL 2", "G2 NULL 3"}));
        QVERIFY(checkInvariants().isEmpty());
    }

    // A long audit shows how far it is (each posted line a step), so the
    // window repaints and the operator sees it move.
    void aLongAuditShowsItsProgress()
    {
        LedgerSet set;
        const qint64 id = saveTrade(parseDoc(QStringLiteral("CJ 2024-03-05 : G1 2x5; G2 3x5; G3 1x4; G4 6x2")));
        ScriptedProgress shown;
        QCOMPARE(int(auditCgjh(id).status), int(AuditStatus::Posted));
        const auto audit = std::find_if(shown.records().begin(), shown.records().end(),
                                        [](const ScriptedProgress::Record &r) { return r.label == kAuditProgressText; });
        QVERIFY(audit != shown.records().end());
        QCOMPARE(audit->total, 4);
        QCOMPARE(audit->lastDone, 4);
        QVERIFY(audit->ended);
    }

    // The guards are tested again inside the audit's transaction: a count
    // audited while the operator answers the shortage question stops it.
    void guardsAreTestedAgainInsideTheTransaction()
    {
        LedgerSet set;
        setParameter(QStringLiteral("cs_kc"), 1);
        applyHistory({"CJ 2024-03-01 : G1 3x5"});
        const TradeDoc d = parseDoc(QStringLiteral("XS 2024-03-05 : G1 5x20 cost=5"));
        const qint64 id = saveTrade(d);
        InterruptingPrompter prompter;
        prompter.answer(PromptAnswer::Yes);
        prompter.onQuestion = [] { postCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"),
                                              QStringLiteral("100001"), {{QStringLiteral("G1"), 3}}); };
        const AuditResult r = auditSpxs(id);
        QCOMPARE(int(r.status), int(AuditStatus::Refused));
        QCOMPARE(r.message, QString("在单据‘%1’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！").arg(d.number));
        QCOMPARE(value(QStringLiteral("select ls_status from jxc_lsxsd")), QString("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {d.number}), QString("0"));
    }

    // A statement failing in the middle of the posting rolls the whole audit
    // back: header, duplicate repair, partner ledger, stock, goods and log.
    void failureInThePostingLeavesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("CJ second ledger row") << "CJ" << "before insert on jxc_goodslist when new.g_sn='G2'";
        QTest::newRow("CJ goods totals of the second line") << "CJ" << "before update on jxc_goods when new.g_sn='G2'";
        QTest::newRow("CJ the log line") << "CJ" << "before insert on jxc_log";
        QTest::newRow("CJ the partner balance") << "CJ" << "before update on jxc_ghsxx";
        QTest::newRow("XS second ledger row") << "XS" << "before insert on jxc_goodslist when new.g_sn='G2'";
        QTest::newRow("XS stock of the second line") << "XS" << "before update on jxc_kcsp when new.g_sn='G2'";
        QTest::newRow("XS last prices") << "XS" << "before insert on jxc_khbj";
        QTest::newRow("XS the customer balance") << "XS" << "before update on jxc_khxx";
        QTest::newRow("XS the log line") << "XS" << "before insert on jxc_log";
    }
    void failureInThePostingLeavesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, trigger);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 10x5", "XS 2024-03-08 : G1 2x20 cost=5"});
        const bool sale = kind == QLatin1String("XS");
        // A second header under the number (another desk's), resolved by the audit.
        TradeDoc other = parseDoc(sale ? QStringLiteral("XS 2024-03-05 writer=B number=XS24030510001 : G1 1x1")
                                       : QStringLiteral("CJ 2024-03-05 writer=B number=CJ24030510001 : G3 1x1"));
        saveTrade(other);
        // A sale with a gift line, each document with the rest to the
        // partner's account (its balance is written).
        const TradeDoc d = parseDoc(sale ? QStringLiteral("XS 2024-03-05 writer=A number=XS24030510001 mode=1 paid=10 : "
                                                          "G1 4x6 cost=5; G2 1x0 cost=5")
                                         : QStringLiteral("CJ 2024-03-05 writer=A number=CJ24030510001 mode=1 paid=10 : "
                                                          "G1 4x6; G2 4x6"));
        const qint64 id = saveTrade(d);
        jxctest::addFailingTrigger(QStringLiteral("fail_posting"), trigger);
        const auto before = wholeDatabase();
        QVERIFY_THROWS_EXCEPTION(DbError, sale ? auditSpxs(id) : auditCgjh(id));
        QCOMPARE(difference(before, wholeDatabase()), QString());
        jxctest::removeFailingTrigger(QStringLiteral("fail_posting"));
        QCOMPARE(int((sale ? auditSpxs(id) : auditCgjh(id)).status), int(AuditStatus::Posted));
        QVERIFY(checkInvariants().isEmpty());
    }

    // The posting routines on their own: by number, refusing a missing goods
    // record before writing anything.
    // The audit's check that every line's goods still exists reads the
    // document's own lines through their number's index. Asked for the
    // first such line in id order, a server walked the whole line table in
    // id order instead, the longer the firm's history the slower each audit.
    void lineCheckReadsOnlyTheDocumentsLines()
    {
        if (!jxctest::onServer())
            QSKIP("counts the rows a server's statement reads");
        LedgerSet set;
        // A firm's history: 200 receipts of 20 lines, of 2,000 goods just
        // imported (the server has no statistics of them yet).
        db::execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<2000) "
                                   "insert into jxc_goods (g_sn,g_name) select 'H'||i,'商品'||i from n"));
        db::execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<4000) "
                                   "insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_dj,jh_zje,a_name) "
                                   "select 'CJ'||(240100000+i/20),'H'||(1+i%2000),1,1,1,'admin' from n"));
        const TradeDoc d = parseDoc(QStringLiteral("CJ 2024-03-05 : G1 2x5; G2 1x1"));
        saveTrade(d);
        // The server's statistics are the owner's to gather (a desk's analyze is skipped).
        jxctest::asOwner(QStringLiteral("analyze jxc_jhsp"));
        const auto rowsRead = [] {
            return value(QStringLiteral("select coalesce(seq_tup_read,0)+coalesce(idx_tup_fetch,0) "
                                        "from pg_stat_xact_user_tables where relname='jxc_jhsp'"))
                .toLongLong();
        };
        Transaction t;
        const qint64 before = rowsRead();
        QCOMPARE(missingMasterRecord(QStringLiteral("jxc_jhsp"), d.number, QStringLiteral("100001")), QString());
        const qint64 read = rowsRead() - before;
        QVERIFY2(read <= 20, qPrintable(QString::number(read)));
        db::execSql(QStringLiteral("delete from jxc_goods where g_sn='G2'"));
        QCOMPARE(missingMasterRecord(QStringLiteral("jxc_jhsp"), d.number, QStringLiteral("100001")),
                 QStringLiteral("单据") + d.number + QStringLiteral("中的商品【G2】已不存在，不能审核！"));
    }

    // An average of millions whose quotient falls on a half cent: the
    // books work it in long double and the independent walk of the ledger
    // agrees (in doubles it rounded to the cent below and called the row
    // wrong).
    void averageOnAHalfCentChecksOut()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 7x5511905.13", "CJ 2024-03-02 : G1 7x7990006.14"});
        QCOMPARE(value(QStringLiteral("select gl_pjjj from jxc_goodslist order by id desc limit 1")),
                 QString("6750955.64"));
        const QStringList broken = checkInvariants();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
    }

    void postingByNumber()
    {
        LedgerSet set;
        TradeDoc d = parseDoc(QStringLiteral("CJ 2024-03-05 : G1 2x5; G4 1x1"));
        d.status = 1;
        saveTrade(d);
        db::execSql(QStringLiteral("delete from jxc_goods where g_sn='G4'"));
        const auto before = wholeDatabase();
        QVERIFY_THROWS_EXCEPTION(AppError, postCgjh(d.number));
        QCOMPARE(difference(before, wholeDatabase()), QString());
        QVERIFY_THROWS_EXCEPTION(AppError, postCgjh(QStringLiteral("CJ99999999999")));
        addGoods(QStringLiteral("G4"), QStringLiteral("商品4"));
        postCgjh(d.number);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist")), QString("2"));
    }
};

JXC_TEST_CLASS(TestPostingGolden)
JXC_TEST_CLASS(TestAudit)
#include "tst_posting.moc"
