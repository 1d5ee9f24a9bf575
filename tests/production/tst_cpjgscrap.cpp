// Scrap of processed products and its removal: the limits (zero, negative,
// earlier scrap counted), the "bf" row at the order's date re-costing the
// later rows, stock and goods totals, the count locks, the removal of several
// scraps leaving the books as if none had been made, a failure at any step
// leaving nothing behind, and the row's own id against a concurrent scrap.
#include "testregistry.h"

#include "fixture.h"
#include "fixturefailure.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "production/cpjgbf.h"
#include "production/cpjgscrap.h"
#include "ui/currencyedit.h"

#include <QLabel>
#include <QTest>

using namespace jxc;
using namespace jxc::production;
using namespace ledgerkit;

namespace {

const QString kMain = QStringLiteral("100001");
const QString kOrder = QStringLiteral("JG24031010001");
const QString kUnauditedCount =
    QStringLiteral("还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！");

// G4 bought before, processed (100 at 13 of 200 G1) on 2024-03-10, then sold
// and bought again later in March: the scrap's row falls between them.
void history()
{
    applyHistory({"CJ 2024-03-01 : G1 300x5; G4 10x7"});
    auditProcessing(kOrder, QStringLiteral("2024-03-10"), kMain, {"G4", 100, 13}, {{"G1", 200, 5, kMain}});
    applyHistory({"XS 2024-03-20 : G4 20x30", "CJ 2024-03-25 : G4 10x20"});
}

qint64 lineId(const QString &goods = QStringLiteral("G4"))
{
    return number(QStringLiteral("select id from jxc_scjgdlb where gl_djh=? and g_sn=?"), {kOrder, goods});
}

double scrapped() { return number(QStringLiteral("select jg_bfsl from jxc_scjgdlb where id=?"), {lineId()}); }

QStringList logs(const QString &like)
{
    return dump(QStringLiteral("select log_note from jxc_log where log_note like ? order by id"), {like});
}

// What a scrap or removal may change, besides the books.
QMap<QString, QStringList> everything()
{
    QMap<QString, QStringList> m = snapshotBooks();
    m.insert(QStringLiteral("lines"), dump(QStringLiteral("select * from jxc_scjgdlb order by id")));
    m.insert(QStringLiteral("log"), dump(QStringLiteral("select log_note from jxc_log order by id")));
    return m;
}

} // namespace

class TestCpjgScrap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row: the quantities scrapped one after the other, the refusal of
    // the last one ('' when it passes) and the line's scrap after all.
    void limits_data()
    {
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("scrap");
        QTest::newRow("zero") << QList<double>{0} << CpjgScrap::kZeroText << 0.0;
        QTest::newRow("negative") << QList<double>{-5} << CpjgScrap::kNegativeText << 0.0;
        QTest::newRow("the whole line") << QList<double>{100} << QString() << 100.0;
        QTest::newRow("above the line") << QList<double>{100.5} << CpjgScrap::kAboveText << 0.0;
        QTest::newRow("60 then 60 on 100") << QList<double>{60, 60} << CpjgScrap::kAboveText << 60.0;
        QTest::newRow("60 then the remaining 40") << QList<double>{60, 40} << QString() << 100.0;
        QTest::newRow("fractions up to the remainder") << QList<double>{0.1, 0.2, 99.7} << QString() << 100.0;
    }
    void limits()
    {
        QFETCH(QList<double>, quantities);
        QFETCH(QString, refusal);
        QFETCH(double, scrap);
        LedgerSet set;
        history();
        ScriptedPrompter prompter;
        for (int i = 0; i + 1 < quantities.size(); ++i)
            QVERIFY(CpjgScrap::scrap(lineId(), quantities[i]));
        const auto before = everything();
        prompter.clear();
        const bool done = CpjgScrap::scrap(lineId(), quantities.last());
        QCOMPARE(done, refusal.isEmpty());
        if (!done) {
            QCOMPARE(prompter.texts(), QStringList{refusal});
            QCOMPARE(prompter.records().first().title, kTitleSystem);
            QCOMPARE(difference(before, everything()), QString());
        } else {
            QCOMPARE(prompter.texts(), QStringList{CpjgScrap::kConfirmText});
        }
        QCOMPARE(scrapped(), scrap);
        QCOMPARE(number(QStringLiteral("select -coalesce(sum(gl_sl),0) from jxc_goodslist where gl_flag='bf'")), scrap);
        QCOMPARE(checkInvariants(), QStringList());
    }

    // The "bf" row as written, at the order's date at the product's average:
    // the later rows of the product in that warehouse are re-costed, stock
    // and g_kc fall, g_pjjj and the material stay.
    void scrapPostsAtOrderDate()
    {
        LedgerSet set;
        history();
        db::execSql(QStringLiteral("update jxc_scjgd set jg_note='返工件' where gl_djh=?"), {kOrder});
        ScriptedPrompter prompter;
        const QString average = value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='G4'"));
        const QStringList material = dump(QStringLiteral("select * from jxc_kcsp where g_sn='G1'"));
        QVERIFY(CpjgScrap::scrap(lineId(), 30));

        QCOMPARE(dump(QStringLiteral("select gl_kdrq,gl_dj,gl_sl,gl_zje,gl_lr,ghs_sn,ghs_name,gl_sysl,u_name,a_name,"
                                     "ck_sn,ck_name,g_name,gl_checker,gl_note,gl_kc,gl_pjjj from jxc_goodslist "
                                     "where gl_flag='bf'")),
                 QStringList{QStringLiteral("gl_kdrq=2024-03-10;gl_dj=%1;gl_sl=-30;gl_zje=%2;gl_lr=0;ghs_sn=;"
                                            "ghs_name=产品报废;gl_sysl=30;u_name=默认员工;a_name=admin;ck_sn=100001;"
                                            "ck_name=主仓库;g_name=商品4;gl_checker=admin;gl_note=返工件;gl_kc=80;"
                                            "gl_pjjj=12.45")
                                 .arg(average, numberText(storedNumber(-30 * average.toDouble())))});
        // The running quantity of the later rows: 100+10-30 then -20 then +10.
        QCOMPARE(dump(QStringLiteral("select gl_flag,gl_kc,gl_pjjj from jxc_goodslist where g_sn='G4' order by "
                                     "gl_kdrq,id")),
                 QStringList({"gl_flag=cj;gl_kc=10;gl_pjjj=7", "gl_flag=jg;gl_kc=110;gl_pjjj=12.45",
                              "gl_flag=bf;gl_kc=80;gl_pjjj=12.45", "gl_flag=xs;gl_kc=60;gl_pjjj=12.45",
                              "gl_flag=cj;gl_kc=70;gl_pjjj=13.53"}));
        QCOMPARE(dump(QStringLiteral("select kc_sl,kc_cbj from jxc_kcsp where g_sn='G4'")),
                 QStringList{"kc_sl=70;kc_cbj=13.53"});
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='G4'")), QString("70"));
        QCOMPARE(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='G4'")), average);
        QCOMPARE(dump(QStringLiteral("select * from jxc_kcsp where g_sn='G1'")), material);
        QCOMPARE(logs(QStringLiteral("%报废%")), QStringList{"log_note=增加报废产品JG24031010001(G4)"});
        QCOMPARE(checkInvariants(), QStringList());
    }

    // No on the question: nothing written.
    void declinedScrapWritesNothing()
    {
        LedgerSet set;
        history();
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::No);
        const auto before = everything();
        QVERIFY(!CpjgScrap::scrap(lineId(), 10));
        QCOMPARE(difference(before, everything()), QString());
    }

    // Two scraps removed at once: both rows gone, the line back to 0 and the
    // books exactly as before the first scrap (each row re-costed with only
    // itself left out would leave the running balances of the other).
    void removalAfterTwoScraps()
    {
        LedgerSet set;
        history();
        ScriptedPrompter prompter;
        const auto before = snapshotBooks();
        QVERIFY(CpjgScrap::scrap(lineId(), 30));
        QVERIFY(CpjgScrap::scrap(lineId(), 20));
        QCOMPARE(scrapped(), 50.0);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='bf'")), QString("2"));
        prompter.clear();
        QVERIFY(CpjgScrap::removeScrap(kOrder, QStringLiteral("G4")));
        QCOMPARE(prompter.texts(), QStringList{CpjgScrap::removeConfirmText(kOrder)});
        QCOMPARE(scrapped(), 0.0);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='bf'")), QString("0"));
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QCOMPARE(logs(QStringLiteral("%报废%")),
                 QStringList({"log_note=增加报废产品JG24031010001(G4)", "log_note=增加报废产品JG24031010001(G4)",
                              "log_note=删除报废产品JG24031010001(G4)"}));
        QCOMPARE(checkInvariants(), QStringList());
        // The order can be cancelled now, and is refused before.
        QVERIFY(CpjgScrap::scrap(lineId(), 5));
        prompter.clear();
        QVERIFY(!cancelAuditCpjg(kOrder));
        QCOMPARE(prompter.texts(), QStringList{"该单据已经出现报废信息，不能取消审核！"});
        QVERIFY(CpjgScrap::removeScrap(kOrder, QStringLiteral("G4")));
        QVERIFY(cancelAuditCpjg(kOrder));
        QCOMPARE(checkInvariants(), QStringList());
    }

    // A count of the product in the order's warehouse locks the scrap by the
    // audit's rule; a count of another goods or warehouse does not.
    void scrapCountLock_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("audited");
        QTest::addColumn<QString>("refusal");
        const QString later = QStringLiteral("在单据‘JG24031010001’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！");
        QTest::newRow("pending count on the order's date") << "2024-03-10" << "100001" << "G4" << false << kUnauditedCount;
        QTest::newRow("pending count before it") << "2024-03-05" << "100001" << "G4" << false << kUnauditedCount;
        QTest::newRow("pending count after it") << "2024-03-11" << "100001" << "G4" << false << QString();
        QTest::newRow("audited count after it") << "2024-03-28" << "100001" << "G4" << true << later;
        QTest::newRow("audited count before it") << "2024-03-05" << "100001" << "G4" << true << QString();
        QTest::newRow("count of a material") << "2024-03-28" << "100001" << "G1" << true << QString();
        QTest::newRow("count of another warehouse") << "2024-03-10" << "100002" << "G4" << false << QString();
    }
    void scrapCountLock()
    {
        QFETCH(QString, date);
        QFETCH(QString, warehouse);
        QFETCH(QString, goods);
        QFETCH(bool, audited);
        QFETCH(QString, refusal);
        LedgerSet set;
        history();
        const QString count = QStringLiteral("PD") + date.mid(2).remove(QLatin1Char('-')) + QStringLiteral("10001");
        if (audited)
            postCount(count, date, warehouse, {{goods, 5}});
        else
            saveCount(count, date, warehouse, {{goods, 5}});
        ScriptedPrompter prompter;
        const auto before = everything();
        QCOMPARE(CpjgScrap::scrap(lineId(), 10), refusal.isEmpty());
        if (!refusal.isEmpty()) {
            QCOMPARE(prompter.texts(), QStringList{refusal});
            QCOMPARE(difference(before, everything()), QString());
        }
    }

    // The removal is locked by a count posted after the scrap, and by a
    // pending count of the product at the order's date; nothing changes.
    void removalCountLock_data()
    {
        QTest::addColumn<bool>("audited");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("count posted after the scrap")
            << true
            << QString("在此单据‘JG24031010001’之后已做过库存盘点单，\r\n\r\n单号为：【PD24032810001】，\r\n\r\n"
                       "在库存盘点单之前的单据不能取消审核！");
        QTest::newRow("pending count since") << false << kUnauditedCount;
    }
    void removalCountLock()
    {
        QFETCH(bool, audited);
        QFETCH(QString, refusal);
        LedgerSet set;
        history();
        ScriptedPrompter prompter;
        QVERIFY(CpjgScrap::scrap(lineId(), 10));
        if (audited)
            postCount(QStringLiteral("PD24032810001"), QStringLiteral("2024-03-28"), kMain, {{"G4", 60}});
        else
            saveCount(QStringLiteral("PD24030910001"), QStringLiteral("2024-03-09"), kMain, {{"G4", 60}});
        const auto before = everything();
        prompter.clear();
        QVERIFY(!CpjgScrap::removeScrap(kOrder, QStringLiteral("G4")));
        QCOMPARE(prompter.texts(), QStringList({CpjgScrap::removeConfirmText(kOrder), refusal}));
        QCOMPARE(difference(before, everything()), QString());
        // And a further scrap is refused by the same lock.
        prompter.clear();
        QVERIFY(!CpjgScrap::scrap(lineId(), 1));
    }

    // The removal puts the product back into the order's warehouse only: a
    // later count of a material in the warehouse it was issued from does
    // not lock it.
    void removalIgnoresMaterialWarehouses()
    {
        LedgerSet set;
        const QString second = QStringLiteral("100002");
        applyHistory({"CJ 2024-03-01 : G4 10x7", "CJ 2024-03-01 wh=100002 : G1 300x5"});
        auditProcessing(kOrder, QStringLiteral("2024-03-10"), kMain, {"G4", 100, 13}, {{"G1", 200, 5, second}});
        ScriptedPrompter prompter;
        QVERIFY(CpjgScrap::scrap(lineId(), 10));
        postCount(QStringLiteral("PD24032810001"), QStringLiteral("2024-03-28"), second, {{"G1", 90}});
        prompter.clear();
        QVERIFY(CpjgScrap::removeScrap(kOrder, QStringLiteral("G4")));
        QCOMPARE(prompter.texts(), QStringList{CpjgScrap::removeConfirmText(kOrder)});
        QCOMPARE(scrapped(), 0.0);
        QCOMPARE(checkInvariants(), QStringList());
    }

    // A statement failing anywhere after the line's update rolls the whole
    // scrap or removal back.
    void failureLeavesNothing_data()
    {
        QTest::addColumn<bool>("removal");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("scrap: after the bf row") << false << "after insert on jxc_goodslist when new.gl_flag='bf'";
        QTest::newRow("scrap: the stock row") << false << "before update on jxc_kcsp";
        QTest::newRow("scrap: the goods total") << false << "before update on jxc_goods";
        QTest::newRow("scrap: the log") << false << "before insert on jxc_log";
        QTest::newRow("removal: the goods total") << true << "before update on jxc_goods";
        QTest::newRow("removal: the line") << true << "before update on jxc_scjgdlb";
        QTest::newRow("removal: deleting the rows") << true << "before delete on jxc_goodslist";
    }
    void failureLeavesNothing()
    {
        QFETCH(bool, removal);
        QFETCH(QString, trigger);
        LedgerSet set;
        history();
        ScriptedPrompter prompter;
        if (removal)
            QVERIFY(CpjgScrap::scrap(lineId(), 10));
        jxctest::failWrites(QStringLiteral("fail_scrap"), trigger, QStringLiteral("磁盘已满"));
        const auto before = everything();
        if (removal)
            QVERIFY_THROWS_EXCEPTION(DbError, CpjgScrap::removeScrap(kOrder, QStringLiteral("G4")));
        else
            QVERIFY_THROWS_EXCEPTION(DbError, CpjgScrap::scrap(lineId(), 10));
        QCOMPARE(difference(before, everything()), QString());
        jxctest::stopFailingWrites(QStringLiteral("fail_scrap"));
        QVERIFY(removal ? CpjgScrap::removeScrap(kOrder, QStringLiteral("G4")) : CpjgScrap::scrap(lineId(), 10));
        QCOMPARE(checkInvariants(), QStringList());
    }

    // Another operator's scrap of the order lands between the insert and the
    // read-back: the scrap still re-costs and moves its own row's product.
    void ownRowNotNewestRow()
    {
        LedgerSet set;
        history();
        ScriptedPrompter prompter;
        // The other row takes a newer id of its own choosing: a server's
        // last drawn id is the session's, and a row drawn inside a trigger
        // would count as the statement's own (SQLite restores its own after
        // the trigger); another desk's insert never moves it.
        const QString otherRow = QStringLiteral(
            "insert into jxc_goodslist (id,gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_kc,gl_pjjj,gl_kczje) "
            "values (new.id+1000,'bf',new.gl_djh,new.gl_kdrq,'G1',new.ck_sn,-1,-5,0,0,0);");
        const QString when = QStringLiteral("new.gl_flag='bf' and new.g_sn='G4'");
        if (jxctest::onServer()) {
            jxctest::asOwner(QStringLiteral("create function other_scrap() returns trigger language plpgsql as "
                                            "$other$ begin %1 return null; end $other$")
                                 .arg(otherRow));
            jxctest::asOwner(QStringLiteral("create trigger other_scrap after insert on jxc_goodslist for each row "
                                            "when (%1) execute function other_scrap()")
                                 .arg(when));
        } else {
            db::execSql(QStringLiteral("create temp trigger other_scrap after insert on jxc_goodslist when %1 "
                                       "begin %2 end")
                            .arg(when, otherRow));
        }
        QVERIFY(CpjgScrap::scrap(lineId(), 30));
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G4'")), QString("70"));
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G1'")), QString("100"));
        QCOMPARE(value(QStringLiteral("select gl_kc from jxc_goodslist where gl_flag='bf' and g_sn='G4'")),
                 QString("80"));
        QStringList g4;
        for (const QString &v : checkInvariants())
            if (v.contains(QLatin1String("G4")))
                g4 << v;
        QCOMPARE(g4, QStringList());
    }

    // Codes and notes with quotes reach the statements as values.
    void quotedValues()
    {
        LedgerSet set;
        addGoods(QStringLiteral("G'5"), QStringLiteral("O'Neil 件"));
        applyHistory({"CJ 2024-03-01 : G1 300x5"});
        auditProcessing(kOrder, QStringLiteral("2024-03-10"), kMain, {"G'5", 10, 13}, {{"G1", 20, 5, kMain}});
        db::execSql(QStringLiteral("update jxc_scjgd set jg_note=? where gl_djh=?"), {QStringLiteral("it's"), kOrder});
        ScriptedPrompter prompter;
        QVERIFY(CpjgScrap::scrap(lineId(QStringLiteral("G'5")), 4));
        QCOMPARE(dump(QStringLiteral("select g_name,gl_note,gl_sl from jxc_goodslist where gl_flag='bf'")),
                 QStringList{"g_name=O'Neil 件;gl_note=it's;gl_sl=-4"});
        QVERIFY(CpjgScrap::removeScrap(kOrder, QStringLiteral("G'5")));
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn=?"), {QStringLiteral("G'5")}),
                 QString("10"));
        QCOMPARE(checkInvariants(), QStringList());
    }
};

// The dialog: the line's figures, the quantity kept from one opening to the
// next, no minus sign, F5 scraps and closes, a refusal keeps it open.
class TestCpjgBfDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scrapsTypedQuantity()
    {
        LedgerSet set;
        history();
        ScriptedPrompter prompter;
        TF_Cpjg_Bf dialog;
        QVERIFY(dialog.setLine(lineId()));
        dialog.show();
        auto *tsl = dialog.findChild<CurrencyEdit *>(QStringLiteral("tsl"));
        QVERIFY(tsl);
        QCOMPARE(tsl->value(), 1.0);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("jgsl"))->text(), QString("100"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("dename"))->text(), QString("生产部"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("gname"))->text(), QString("商品4"));
        tsl->selectAll();
        QTest::keyClicks(tsl, QStringLiteral("-30"));
        QCOMPARE(tsl->value(), 30.0);
        QTest::keyClick(&dialog, Qt::Key_F5);
        QVERIFY(dialog.scrapped());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(scrapped(), 30.0);

        QVERIFY(dialog.setLine(lineId()));
        dialog.show();
        QCOMPARE(tsl->value(), 30.0);
        tsl->selectAll();
        QTest::keyClicks(tsl, QStringLiteral("0"));
        prompter.clear();
        QTest::keyClick(&dialog, Qt::Key_F5);
        QCOMPARE(prompter.texts(), QStringList{CpjgScrap::kZeroText});
        QVERIFY(!dialog.scrapped());
        QVERIFY(dialog.isVisible());
        tsl->selectAll();
        QTest::keyClicks(tsl, QStringLiteral("80"));
        prompter.clear();
        dialog.btnOKClick();
        QCOMPARE(prompter.texts(), QStringList{CpjgScrap::kAboveText});
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(scrapped(), 30.0);
    }
};

JXC_TEST_CLASS(TestCpjgScrap)
JXC_TEST_CLASS(TestCpjgBfDialog)
#include "tst_cpjgscrap.moc"
