// Opening stock balances: an entry, its change and removal (both refused
// once the goods has had business in the warehouse) and the batch entry, each
// in one transaction, the books agreeing with themselves afterwards.
#include "testregistry.h"

#include "fixturefailure.h"

#include "fixture.h"
#include "ledgerkit.h"

#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "core/books/ledgerbook.h"
#include "masterdata/goods/goodslogic.h"
#include "stock/ledgertools.h"
#include "stock/qcjzlogic.h"

#include <QDate>
#include <QTest>
#include <vector>

using namespace jxc;
using namespace jxc::stock;
using namespace ledgerkit;

namespace {

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

QStringList openingRows(const QString &goods)
{
    return dump(QStringLiteral("select ck_sn,gl_flag,gl_djh,gl_dj,gl_sl,gl_zje,gl_kc,gl_kczje,gl_pjjj,ghs_name,gl_note "
                               "from jxc_goodslist where g_sn=? and gl_flag='qc' order by id"),
                {goods});
}

} // namespace

class TestQcjzLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addEntry()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 wh=100002 : G1 4x2"});
        db::execSql(QStringLiteral("update jxc_goods set g_bz='散装' where g_sn='G1'"));
        QVERIFY(qcjzAdd(QStringLiteral("G1"), QStringLiteral("100001"), 5, 3).done);
        QCOMPARE(dump(QStringLiteral("select g_kc,g_jj,g_scjj,g_pjjj from jxc_goods where g_sn='G1'")),
                 QStringList{"g_kc=9;g_jj=3;g_scjj=3;g_pjjj=3"});
        QCOMPARE(dump(QStringLiteral("select kc_sl,kc_cbj,kc_xssl from jxc_kcsp where g_sn='G1' and ck_sn='100001'")),
                 QStringList{"kc_sl=5;kc_cbj=3;kc_xssl=0"});
        QCOMPARE(openingRows(QStringLiteral("G1")),
                 QStringList{"ck_sn=100001;gl_flag=qc;gl_djh=;gl_dj=3;gl_sl=5;gl_zje=15;gl_kc=5;gl_kczje=15;gl_pjjj=3;"
                             "ghs_name=期初建账;gl_note=散装"});
        QCOMPARE(dump(QStringLiteral("select gl_kdrq,u_name,ck_name,gl_dzl from jxc_goodslist where gl_flag='qc'")),
                 QStringList{QStringLiteral("gl_kdrq=%1;u_name=%2;ck_name=主仓库;gl_dzl=1").arg(today(), getDefaultUserName())});
        QVERIFY(checkInvariants().isEmpty());

        const QcjzResult again = qcjzAdd(QStringLiteral("G1"), QStringLiteral("100002"), 1, 1);
        QVERIFY(!again.done);
        QCOMPARE(again.refusal, QString("当前仓库中已存在该商品，不能重复建账！"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='qc'")), QString("1"));
    }

    // A change sets the figures; business in the warehouse refuses it,
    // business elsewhere does not.
    void changeEntry_data()
    {
        QTest::addColumn<QString>("business");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("no business") << "" << true;
        QTest::newRow("sale in another warehouse") << "XS 2024-03-05 wh=100002 : G1 1x9 cost=2" << true;
        QTest::newRow("sale in the warehouse") << "XS 2024-03-05 : G1 1x9 cost=3" << false;
    }
    void changeEntry()
    {
        QFETCH(QString, business);
        QFETCH(bool, allowed);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 wh=100002 : G1 4x2"});
        QVERIFY(qcjzAdd(QStringLiteral("G1"), QStringLiteral("100001"), 5, 3).done);
        if (!business.isEmpty())
            applyHistory({business});
        const double total = number(QStringLiteral("select g_kc from jxc_goods where g_sn='G1'"));
        const QcjzResult r = qcjzChange(QStringLiteral("G1"), QStringLiteral("100001"), 3, 4);
        QCOMPARE(r.done, allowed);
        if (!allowed) {
            QCOMPARE(r.refusal, QString("该商品发生过业务，不能修改建账信息！"));
            QCOMPARE(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='G1'")).isEmpty(), false);
            QCOMPARE(number(QStringLiteral("select g_kc from jxc_goods where g_sn='G1'")), total);
            return;
        }
        QCOMPARE(number(QStringLiteral("select g_kc from jxc_goods where g_sn='G1'")), total - 2);
        QCOMPARE(dump(QStringLiteral("select g_jj,g_scjj,g_pjjj from jxc_goods where g_sn='G1'")),
                 QStringList{"g_jj=4;g_scjj=4;g_pjjj=4"});
        QCOMPARE(dump(QStringLiteral("select kc_sl,kc_cbj from jxc_kcsp where g_sn='G1' and ck_sn='100001'")),
                 QStringList{"kc_sl=3;kc_cbj=4"});
        QCOMPARE(openingRows(QStringLiteral("G1")),
                 QStringList{"ck_sn=100001;gl_flag=qc;gl_djh=;gl_dj=4;gl_sl=3;gl_zje=12;gl_kc=3;gl_kczje=12;gl_pjjj=4;"
                             "ghs_name=期初建账;gl_note="});
        QVERIFY(checkInvariants().isEmpty());
    }

    // A sale audited and cancelled leaves a stock row of 0 and no ledger row:
    // the change writes the opening row it needs, so stock and ledger agree
    // from then on; the quantity is taken to its decimals (2) everywhere.
    void changeOfAnEntryWithoutLedgerRows()
    {
        LedgerSet set;
        ScriptedPrompter prompter;
        const TradeDoc sale = parseDoc(QStringLiteral("XS 2024-03-05 : G1 2x9 cost=3"));
        auditTrade(sale);
        QVERIFY(cancelAuditSpxs(sale.number));
        QCOMPARE(dump(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G1'")), QStringList{"kc_sl=0"});
        QCOMPARE(openingRows(QStringLiteral("G1")), QStringList());

        QVERIFY(qcjzChange(QStringLiteral("G1"), QStringLiteral("100001"), 10.189, 3).done);
        QCOMPARE(dump(QStringLiteral("select kc_sl,kc_cbj from jxc_kcsp where g_sn='G1'")),
                 QStringList{"kc_sl=10.19;kc_cbj=3"});
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='G1'")), QString("10.19"));
        QCOMPARE(openingRows(QStringLiteral("G1")),
                 QStringList{"ck_sn=100001;gl_flag=qc;gl_djh=;gl_dj=3;gl_sl=10.19;gl_zje=30.57;gl_kc=10.19;"
                             "gl_kczje=30.57;gl_pjjj=3;ghs_name=期初建账;gl_note="});
        applyHistory({"CJ 2024-03-06 : G1 3x4"});
        QCOMPARE(value(QStringLiteral("select gl_kc from jxc_goodslist where g_sn='G1' order by gl_kdrq desc,id desc limit 1")),
                 QString("13.19"));
        QCOMPARE(checkInvariants(), QStringList());
    }

    // A change read from a stale list, after another operator removed the
    // entry: refused, nothing written, the window told to read its list again.
    void changeOfAnEntryThatIsGone()
    {
        LedgerSet set;
        QVERIFY(qcjzAdd(QStringLiteral("G1"), QStringLiteral("100001"), 5, 3).done);
        QVERIFY(qcjzRemove(QStringLiteral("G1"), QStringLiteral("100001")).done);
        const QStringList goods = dump(QStringLiteral("select g_kc,g_jj,g_scjj,g_pjjj from jxc_goods where g_sn='G1'"));
        const QcjzResult r = qcjzChange(QStringLiteral("G1"), QStringLiteral("100001"), 4, 2);
        QVERIFY(!r.done);
        QVERIFY(r.stale);
        QCOMPARE(r.refusal, kQcjzGoneText);
        QCOMPARE(dump(QStringLiteral("select g_kc,g_jj,g_scjj,g_pjjj from jxc_goods where g_sn='G1'")), goods);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_kcsp where g_sn='G1'")), QString("0"));
        QCOMPARE(openingRows(QStringLiteral("G1")), QStringList());
    }

    // A removal is refused after business in the warehouse; without it the
    // stock row and the opening rows go and the total drops.
    void removeEntry()
    {
        LedgerSet set;
        QVERIFY(qcjzAdd(QStringLiteral("G1"), QStringLiteral("100001"), 5, 3).done);
        QVERIFY(qcjzAdd(QStringLiteral("G2"), QStringLiteral("100001"), 6, 2).done);
        applyHistory({"XS 2024-03-05 : G1 1x9 cost=3"});
        const QcjzResult refused = qcjzRemove(QStringLiteral("G1"), QStringLiteral("100001"));
        QVERIFY(!refused.done);
        QCOMPARE(refused.refusal, QString("该商品发生过业务，不能修改建账信息！"));
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G1'")), QString("4"));
        QCOMPARE(openingRows(QStringLiteral("G1")).size(), 1);

        QVERIFY(qcjzRemove(QStringLiteral("G2"), QStringLiteral("100001")).done);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_kcsp where g_sn='G2'")), QString("0"));
        QCOMPARE(openingRows(QStringLiteral("G2")), QStringList());
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='G2'")), QString("0"));
        QCOMPARE(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='G2'")), QString("2"));
        QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
                 QString("删除期初建账商品数据商品编号：G2，商品名称：商品2，操作员：admin，仓库编号：100001，库存数量：6"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // An entry whose pair has a further row without document number (a stock
    // sync's row): the change leaves the ledger ending at the new quantity,
    // the removal leaves no row of the pair behind; stock and ledger agree.
    void entryAfterStockSync_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("change") << false;
        QTest::newRow("remove") << true;
    }
    void entryAfterStockSync()
    {
        QFETCH(bool, remove);
        LedgerSet set;
        QVERIFY(qcjzAdd(QStringLiteral("G1"), QStringLiteral("100001"), 5, 3).done);
        db::execSql(QStringLiteral("update jxc_kcsp set kc_sl=7 where g_sn='G1'"));
        db::execSql(QStringLiteral("update jxc_goods set g_kc=7 where g_sn='G1'"));
        syncStock(SyncDirection::StockToLedger, checkRows(buildCheckList(QStringLiteral("-1"), QString())), today());
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where g_sn='G1' and gl_djh=''")), QString("2"));
        QVERIFY(checkInvariants().isEmpty());
        if (remove) {
            QVERIFY(qcjzRemove(QStringLiteral("G1"), QStringLiteral("100001")).done);
            QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where g_sn='G1'")), QString("0"));
            QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='G1'")), QString("0"));
        } else {
            QVERIFY(qcjzChange(QStringLiteral("G1"), QStringLiteral("100001"), 4, 3).done);
            QCOMPARE(value(QStringLiteral("select gl_kc from jxc_goodslist where g_sn='G1' order by gl_kdrq desc,id desc "
                                          "limit 1")),
                     QString("4"));
            QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='G1'")), QString("4"));
        }
        QCOMPARE(checkInvariants(), QStringList());
    }

    // The batch takes every goods without stock in the warehouse (of the
    // class when asked), in goods order, at its preset purchase price; an
    // empty price counts as 0; the pseudo goods never takes part.
    void batch_data()
    {
        QTest::addColumn<QString>("classCode");
        QTest::addColumn<QStringList>("entered");
        QTest::newRow("current class") << "2000" << QStringList{"G3", "G4"};
        QTest::newRow("all goods") << "" << QStringList{"G2", "G3", "G4", "G5"};
    }
    void batch()
    {
        QFETCH(QString, classCode);
        QFETCH(QStringList, entered);
        LedgerSet set;
        addGoods(QStringLiteral("G5"), QStringLiteral("商品5"));
        db::execSql(QStringLiteral("update jxc_goods set gc_sn='2000' where g_sn in ('G1','G3','G4')"));
        db::execSql(QStringLiteral("update jxc_goods set g_jj=7 where g_sn in ('G2','G4','G5')"));
        // G3 without a purchase price: an empty text in a SQLite file (as
        // older books hold it), NULL on a server, whose column holds numbers only.
        db::execSql(jxctest::onServer() ? QStringLiteral("update jxc_goods set g_jj=null where g_sn='G3'")
                                        : QStringLiteral("update jxc_goods set g_jj='' where g_sn='G3'"));
        db::execSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='G5'"));  // disabled goods take part
        QVERIFY(qcjzAdd(QStringLiteral("G1"), QStringLiteral("100001"), 1, 1).done);

        QCOMPARE(qcjzBatch(QStringLiteral("100001"), classCode, 2), int(entered.size()));
        QCOMPARE(dump(QStringLiteral("select g_sn from jxc_kcsp where g_sn<>'G1' order by g_sn")).join(QLatin1Char(',')),
                 QStringLiteral("g_sn=") + entered.join(QStringLiteral(",g_sn=")));
        QCOMPARE(dump(QStringLiteral("select g_sn,g_kc,g_pjjj,g_scjj from jxc_goods where g_sn in ('G3','G4') "
                                     "order by g_sn")),
                 QStringList({"g_sn=G3;g_kc=2;g_pjjj=0;g_scjj=0", "g_sn=G4;g_kc=2;g_pjjj=7;g_scjj=7"}));
        QCOMPARE(value(QStringLiteral("select gl_zje from jxc_goodslist where g_sn='G4'")), QString("14"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_kcsp where g_sn='00000000'")), QString("0"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // The batch is one transaction: a failure on a later goods leaves
    // nothing of the earlier ones.
    void batchIsAllOrNothing()
    {
        LedgerSet set;
        jxctest::failWrites(QStringLiteral("fail_batch"), QStringLiteral("before insert on jxc_kcsp when new.g_sn='G3'"),
                            QStringLiteral("磁盘已满"));
        QVERIFY_THROWS_EXCEPTION(DbError, qcjzBatch(QStringLiteral("100001"), QString(), 1));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_kcsp")), QString("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist")), QString("0"));
        QCOMPARE(value(QStringLiteral("select sum(g_kc) from jxc_goods")), QString("0"));
    }

    // The batch form of the opening posting leaves the same books as the
    // entries posted one by one: fresh goods and warehouses, a stock row that
    // exists, earlier and later ledger rows of the same goods and warehouse,
    // an entry without a warehouse, fractional figures, several handlers;
    // a goods and warehouse entered twice.
    void batchFormMatchesOneByOne_data()
    {
        QTest::addColumn<QStringList>("entries");  // "goods warehouse quantity date handler"
        QTest::newRow("mixed") << QStringList{"G1 100002 3 2024-02-01 甲", "G2 100001 2.5 2024-03-05 甲",
                                              "G3 100001 0 2024-03-05 乙", "G4 100001 1.75 2024-04-01 甲",
                                              "G2 - 4 2024-03-05 乙",     "G1 100001 7 2024-03-02 甲"};
        QTest::newRow("a pair twice") << QStringList{"G2 100001 2 2024-03-05 甲", "G3 100001 1 2024-03-05 甲",
                                                     "G2 100001 5 2024-03-06 乙"};
    }
    void batchFormMatchesOneByOne()
    {
        QFETCH(QStringList, entries);
        std::vector<masterdata::OpeningStock> openings;
        for (const QString &e : entries) {
            const QStringList f = e.split(QLatin1Char(' '));
            masterdata::OpeningStock o;
            o.gSn = f.at(0);
            o.ckSn = f.at(1) == QLatin1String("-") ? QString() : f.at(1);
            o.quantity = f.at(2).toDouble();
            o.date = f.at(3);
            o.handlerName = f.at(4);
            o.note = QStringLiteral("期初") + f.at(0);
            openings.push_back(o);
        }
        auto books = [&openings](bool batch) {
            LedgerSet set;
            applyHistory({"goods G1 2", "goods G4 3.333333", "CJ 2024-03-01 wh=100002 : G1 4x2",
                          "CJ 2024-03-03 : G1 2x5; G4 3x3"});
            db::execSql(QStringLiteral("update jxc_goods set g_pjjj=NULL where g_sn='G3'"));
            Transaction t;
            LedgerBook book;
            if (batch) {
                masterdata::GoodsLogic::postOpeningStocks(book, openings);
            } else {
                for (const masterdata::OpeningStock &o : openings)
                    masterdata::GoodsLogic::postOpeningStock(book, o);
            }
            book.finish();
            t.commit();
            return snapshotBooks();
        };
        const auto one = books(false);
        const auto batch = books(true);
        QCOMPARE(difference(one, batch), QString());
    }

    // A goods that does not exist stops the batch before anything is written.
    void batchFormRefusesMissingGoods()
    {
        LedgerSet set;
        masterdata::OpeningStock known;
        known.gSn = QStringLiteral("G1");
        known.ckSn = QStringLiteral("100001");
        known.quantity = 1;
        masterdata::OpeningStock missing = known;
        missing.gSn = QStringLiteral("NOPE");
        LedgerBook book;
        QVERIFY_THROWS_EXCEPTION(AppError, masterdata::GoodsLogic::postOpeningStocks(book, {known, missing}));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_kcsp")), QString("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist")), QString("0"));
    }

    // The lists: business marks the stock list, a stock row marks the goods list.
    void lists()
    {
        LedgerSet set;
        QVERIFY(qcjzAdd(QStringLiteral("G1"), QStringLiteral("100001"), 5, 3).done);
        QVERIFY(qcjzAdd(QStringLiteral("G2"), QStringLiteral("100001"), 5, 3).done);
        applyHistory({"XS 2024-03-05 : G1 1x9 cost=3"});
        const SqlText stock = qcjzStockSql(QStringLiteral("100001"));
        QCOMPARE(dump(QStringLiteral("select g_sn,ggsn from (%1)").arg(stock.sql), stock.binds),
                 QStringList({"g_sn=G1;ggsn=G1", "g_sn=G2;ggsn=NULL"}));
        const SqlText goods = qcjzGoodsSql(QStringLiteral("100001"), QString(), QStringLiteral("a.g_sn desc"));
        QCOMPARE(dump(QStringLiteral("select g_sn,gsn from (%1)").arg(goods.sql), goods.binds),
                 QStringList({"g_sn=G4;gsn=NULL", "g_sn=G3;gsn=NULL", "g_sn=G2;gsn=G2", "g_sn=G1;gsn=G1"}));
        // An ordering that is not a plain column falls back to the list's own.
        const SqlText odd = qcjzGoodsSql(QStringLiteral("100001"), QString(), QStringLiteral("a.g_sn;drop table x"));
        QVERIFY(odd.sql.endsWith(QLatin1String("order by a.g_sn")));
    }
};

JXC_TEST_CLASS(TestQcjzLogic)
#include "tst_qcjzlogic.moc"
