// The stock ledger detail TF_Jxcmx: a month of every kind posted by the real
// audits, each row on its side with its sign, kind text and balances; the
// by-cost option, the class and key filters; the hand-over from the stock
// query; the cancel of each document kind from its row; settlement's
// carried rows; warehouse binding; the plan of the statement.
#include "testregistry.h"

#include "accountskit.h"
#include "fixture.h"
#include "guikit.h"
#include "stockbooks.h"

#include "accounts/goodsfilter.h"
#include "accounts/jxcmx.h"
#include "accounts/statbase.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/transaction.h"
#include "core/sets/settlement.h"
#include "stock/jxctjtb.h"
#include "stock/kccxlogic.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"
#include "ui/dateedit.h"
#include "ui/keywordedit.h"
#include "ui/windowopener.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace jxc::accounts;
using namespace accountskit;
using namespace stockbooks;
using namespace ledgerkit;
using guikit::child;
using guikit::click;

namespace {

const QStringList kGolden{
    // g_sn|ck_name|dnote|rksl|rkje|cksl|ckje|gl_sqsl|gl_kc, in grid order
    // (warehouse name, goods, date, id); the placeholder goods' rows carry
    // the payment differences and no quantity.
    "00000000|主仓库|采购入库单|0|-5|0|0|0|0",
    "00000000|主仓库|商品销售单|0|0|0|-3|0|0",
    "G1|主仓库|期初数|50|250|0|0|0|50",
    "G1|主仓库|采购入库单|20|100|0|0|50|70",
    "G1|主仓库|采购退货单|0|0|2|10|70|68",
    "G1|主仓库|商品销售单|0|0|3|60|68|65",
    "G1|主仓库|顾客退货单|1|20|0|0|65|66",
    "G1|主仓库|顾客退货单|1|20|0|0|66|67",
    "G1|主仓库|库存调拨出库|0|0|3|15|67|64",
    "G1|主仓库|商品报损|0|0|1|5|64|63",
    "G1|主仓库|商品报溢|2|10|0|0|63|65",
    "G1|主仓库|商品销售单|0|0|2|40|65|63",
    "G2|主仓库|采购入库单|20|80|0|0|0|20",
    "G2|主仓库|库存盘点单|-3|-12|0|0|20|17",
    "G2|主仓库|部门领用单|0|0|4|16|17|13",
    "G2|主仓库|部门退回单|1|4|0|0|13|14",
    "G2|主仓库|配料出库|0|0|1|4|14|13",
    "G3|主仓库|生产入库单|5|40|0|0|0|5",
    "G3|主仓库|次品返工单|0|0|1|8|5|4",
    "G4|主仓库|采购入库单|10|20|0|0|0|10",
    "G4|主仓库|加工入库|2|34|0|0|10|12",
    "G4|主仓库|产品报废|0|0|1|2|12|11",
    "G1|分仓库|库存调拨入库|3|15|0|0|0|3",
};

const QStringList kGoldenFields{"g_sn", "ck_name", "dnote", "rksl", "rkje", "cksl", "ckje", "gl_sqsl", "gl_kc"};

QStringList golden(const DataGrid *g) { return guikit::gridRows(g, kGoldenFields); }

void search(TF_Jxcmx &w, const QDate &from, const QDate &to)
{
    w.filter()->tdate1->setDate(from);
    w.filter()->tdate2->setDate(to);
    w.btnSearch1Click();
}

// The window shown (activation ran) and searched over February and March 2024.
void openOnMarch(TF_Jxcmx &w)
{
    w.show();
    search(w, QDate(2024, 2, 1), QDate(2024, 3, 31));
}

int rowOfNumber(const DataGrid *g, const QString &number, const QString &goods = QString())
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->text(r, QStringLiteral("gl_djh")) == number && (goods.isEmpty() || g->text(r, QStringLiteral("g_sn")) == goods))
            return r;
    return -1;
}

// The grid's before/in/out/after columns follow on from each other.
QString balanceBreak(const DataGrid *g)
{
    for (int r = 0; r < g->rowCount(); ++r) {
        const double before = g->value(r, QStringLiteral("gl_sqsl")).toDouble();
        const double in = g->value(r, QStringLiteral("rksl")).toDouble();
        const double out = g->value(r, QStringLiteral("cksl")).toDouble();
        const double after = g->value(r, QStringLiteral("gl_kc")).toDouble();
        if (qAbs(before + in - out - after) > 1e-9)
            return QStringLiteral("row %1 %2").arg(r).arg(g->text(r, QStringLiteral("gl_djh")));
    }
    return QString();
}

// The ledger filled with `rows` rows of one goods, two a day from 2020 on
// in four kinds, and analysed: enough rows for a server to plan with.
void fillAnalysedLedger(int rows)
{
    db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje) "
                               "select (array['cj','xs','pd','ly'])[1+i%4],'XX'||i,"
                               "to_char(date '2020-01-01'+i/2,'YYYY-MM-DD'),'G1','G1','100001','主仓库',1,1 "
                               "from generate_series(1,cast(? as integer)) i"),
                {rows});
    jxctest::asOwner(QStringLiteral("analyze jxc_goodslist"));
}

// The detail's statement for the period over an analysed ledger of 3,000 rows.
SqlText analysedDetail(const QDate &from, const QDate &to)
{
    fillAnalysedLedger(3000);
    JxcmxCriteria c;
    c.from = from;
    c.to = to;
    return JxcmxLogic::detailSql(c);
}

// Seven goods rows of one code ('DUP', no index forbids it), each of
// its own spec.
void addDuplicatedGoodsCode()
{
    for (const char *spec : {"甲", "乙", "丙", "丁", "戊", "己", "庚"})
        db::execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,g_pjjj,"
                                   "g_scjj,g_cgpl,g_xspl,g_jy,gc_sn) values ('DUP','重码','DUP','个',?,'',0,0,0,0,0,0,'1000')"),
                    {QString::fromUtf8(spec)});
}

// A grid as the window's over `q`, its footers counting the rows and
// summing both sides; told the keys `keys` (setKeyedPages) ordered by
// `keysOrder` ('' for the keys' own order), their first page and figures
// read by `firstPage` ('' for the grid's own statement).
void showAsTheWindow(DataGrid &grid, const SqlText &q, const QString &keys, const QString &keysOrder = QString(),
                     const QString &firstPage = QString())
{
    grid.setUniqueKey(JxcmxLogic::uniqueKey());
    grid.model()->setBoundedSort(true);
    grid.model()->setKeyedPages(keys, QStringLiteral("id"), keysOrder,
                                {firstPage, firstPage.isEmpty() ? QStringList() : JxcmxLogic::sideFiguresSums()});
    grid.addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"))->setFooterCount(QStringLiteral("记录数："));
    for (const char *f : {"rksl", "rkje", "cksl", "ckje"})
        grid.addColumn(QString::fromLatin1(f), QString::fromLatin1(f))->setFooterSum();
    grid.setQuery(q.sql, q.binds);
}

// The grid's footers (before any further page is read) and then every
// row it fetches, in order, equal to `q`'s rows read whole; `rows` of them.
void expectRowsReadWhole(GridModel *m, const SqlText &q, qsizetype rows)
{
    const QStringList summed{"rksl", "rkje", "cksl", "ckje"};
    QList<QStringList> whole;
    double sums[4] = {0, 0, 0, 0};
    for (QSqlQuery r = db::run(q.sql, q.binds); r.next();) {
        QStringList row;
        for (const QString &f : m->fields())
            row << db::valueText(r.value(f));
        for (int i = 0; i < 4; ++i)
            sums[i] += r.value(summed.at(i)).toDouble();
        whole << row;
    }
    QCOMPARE(whole.size(), rows);
    QCOMPARE(m->totalCount(), qint64(whole.size()));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(m->sum(summed.at(i)), sums[i]);
    while (!m->atEnd())
        m->fetchUpTo(m->fetchedCount());
    QCOMPARE(m->fetchedCount(), whole.size());
    for (int r = 0; r < whole.size(); ++r) {
        QStringList row;
        for (int f = 0; f < m->fields().size(); ++f)
            row << db::valueText(m->rawValue(r, f));
        QCOMPARE(row, whole.at(r));
    }
}

} // namespace

class TestJxcmx : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every kind on its side, with its sign, its kind text and the running
    // balance before and after it; the footer counts and sums every row.
    void goldenMonth()
    {
        AccountsSet set;
        postMarch();
        TF_Jxcmx w;
        openOnMarch(w);
        DataGrid *g = w.grid();
        QCOMPARE(golden(g), kGolden);
        QCOMPARE(balanceBreak(g), QString());
        QCOMPARE(g->footerText(QStringLiteral("gl_djh")), QStringLiteral("记录数：%1").arg(kGolden.size()));
        QCOMPARE(g->sum(QStringLiteral("rksl")), 50 + 20 + 1 + 1 + 2 + 20 - 3 + 1 + 5 + 10 + 2 + 3.0);
        // Prices and amounts of the in and out sides, each row's own.
        const int sale = rowOfNumber(g, QStringLiteral("XS24032010005"), QStringLiteral("G1"));
        QCOMPARE(g->text(sale, QStringLiteral("ckdj")), QStringLiteral("20"));
        QCOMPARE(g->text(sale, QStringLiteral("ckje")), QStringLiteral("40"));
        QCOMPARE(g->text(sale, QStringLiteral("rkje")), QStringLiteral("0"));
        const int ret = rowOfNumber(g, QStringLiteral("CT24030310002"));
        QVERIFY(ret >= 0);
        QCOMPARE(g->text(ret, QStringLiteral("ckje")), QStringLiteral("10"));
        // A period without movements: nothing, the count 0.
        search(w, QDate(2023, 1, 1), QDate(2023, 1, 31));
        QVERIFY(g->isEmpty());
        QCOMPARE(g->footerText(QStringLiteral("gl_djh")), QStringLiteral("记录数：0"));
        // A one-day period runs to the day's end: the sale of 03-20 (stamped
        // with the day) is in it.
        search(w, QDate(2024, 3, 20), QDate(2024, 3, 20));
        QCOMPARE(g->rowCount(), 2);
    }

    // The kinds the detail lists, whatever the case of their letters; an
    // opening or a transfer only with a quantity; no other kind.
    void listedKinds()
    {
        AccountsSet set;
        postMarch();
        db::execSql(QStringLiteral(
            "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_dj,gl_zje) values "
            "('qc','EDGE1','2024-03-15','G1','G1','100001','主仓库',0,5,0),"
            "('db','EDGE2','2024-03-15','G1','G1','100001','主仓库',0,5,0),"
            "('qc','EDGE3','2024-03-15','G1','G1','100001','主仓库',null,5,0),"
            "('zz','EDGE4','2024-03-15','G1','G1','100001','主仓库',1,5,5),"
            "('DB','EDGE5','2024-03-15','G1','G1','100001','主仓库',2,5,10),"
            "('Xs','EDGE6','2024-03-15','G1','G1','100001','主仓库',-1,5,-5),"
            "('QC','EDGE7','2024-03-15','G1','G1','100001','主仓库',4,5,20)"));
        JxcmxCriteria c;
        c.from = QDate(2024, 3, 1);
        c.to = QDate(2024, 3, 31);
        c.ckSn = QStringLiteral("-1");
        const SqlText q = JxcmxLogic::detailSql(c);
        QStringList listed;
        for (const QVariantMap &r : db::selectRows(q.sql, q.binds)) {
            if (r.value(QStringLiteral("gl_djh")).toString().startsWith(QLatin1String("EDGE")))
                listed << r.value(QStringLiteral("gl_djh")).toString() + QLatin1Char('|') + r.value(QStringLiteral("dnote")).toString()
                        + QLatin1Char('|') + r.value(QStringLiteral("rksl")).toString();
        }
        listed.sort();
        QCOMPARE(listed, (QStringList{"EDGE5|库存调拨入库|2", "EDGE6|顾客退货单|1", "EDGE7|期初数|4"}));
    }

    // "按成本价统计" changes the sales and customer returns only: cost price
    // and cost amount, a return's taken positive.
    void byCostChangesOnlySales()
    {
        AccountsSet set;
        postMarch();
        TF_Jxcmx w;
        openOnMarch(w);
        DataGrid *g = w.grid();
        const QStringList fields{"gl_djh", "dnote", "rkdj", "rkje", "ckdj", "ckje", "rksl", "cksl"};
        const QStringList byPrice = rows(g, fields);
        child<QCheckBox>(&w, "chkCbj")->click();
        const QStringList byCost = rows(g, fields);
        QCOMPARE(byCost.size(), byPrice.size());
        int changed = 0;
        for (int i = 0; i < byCost.size(); ++i) {
            if (byCost.at(i) == byPrice.at(i))
                continue;
            ++changed;
            const QString kind = g->text(i, QStringLiteral("dnote"));
            QVERIFY2(kind == QStringLiteral("商品销售单") || kind == QStringLiteral("顾客退货单"), qPrintable(byCost.at(i)));
            if (g->text(i, QStringLiteral("g_sn")) == QLatin1String("G1")) {
                const bool sale = kind == QStringLiteral("商品销售单");
                QCOMPARE(g->text(i, sale ? QStringLiteral("ckdj") : QStringLiteral("rkdj")), QStringLiteral("5"));
                QVERIFY(g->value(i, sale ? QStringLiteral("ckje") : QStringLiteral("rkje")).toDouble() > 0);
            }
        }
        QCOMPARE(changed, 5);  // two sales and two returns of G1, and the placeholder's sale (no cost amount)
    }

    // The class matches exactly (not its sub-classes); the key equals a
    // goods column with "精确查询", else contains it.
    void classAndKey()
    {
        AccountsSet set;
        postMarch();
        db::execSql(QStringLiteral("insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) values "
                                   "('饮料',1,3,'1001','YL',3),('果汁',3,4,'100101','GZ',4)"));
        db::execSql(QStringLiteral("update jxc_goods set gc_sn='1001' where g_sn='G1'"));
        db::execSql(QStringLiteral("update jxc_goods set gc_sn='100101' where g_sn='G2'"));
        TF_Jxcmx w;
        openOnMarch(w);
        DataGrid *g = w.grid();
        GoodsClassTree *tree = child<GoodsClassTree>(&w, "DBTreeView");
        QVERIFY(tree->selectKey(3));
        click(&w, "btnOk2");
        QCOMPARE(w.filter()->tsplb->text(), QStringLiteral("饮料"));
        QSet<QString> goods;
        for (int r = 0; r < g->rowCount(); ++r)
            goods << g->text(r, QStringLiteral("g_sn"));
        QCOMPARE(goods, QSet<QString>{QStringLiteral("G1")});
        QCOMPARE(g->text(0, QStringLiteral("gc_name")), QStringLiteral("饮料"));
        // "退出" leaves the node clicked last in force.
        QVERIFY(tree->selectKey(4));
        click(&w, "btnExit2");
        w.btnSearch1Click();
        QCOMPARE(g->text(0, QStringLiteral("g_sn")), QStringLiteral("G2"));
        QVERIFY(tree->selectKey(1));

        w.filter()->tkey->setText(QStringLiteral("商品"));
        w.btnSearch1Click();
        QCOMPARE(g->rowCount(), kGolden.size());  // the placeholder is "优惠商品"
        child<QCheckBox>(&w, "chkJq")->setChecked(true);
        w.btnSearch1Click();
        QVERIFY(g->isEmpty());
        w.filter()->tkey->setText(QStringLiteral("商品3"));
        w.btnSearch1Click();
        QCOMPARE(g->rowCount(), 2);
        w.filter()->tkey->setText(QStringLiteral("g4"));
        w.btnSearch1Click();
        QCOMPARE(g->rowCount(), 3);
    }

    // From the stock query for goods A: only A, under "商品库存明细表(A's
    // name)"; opened next from the main window: every goods under
    // "进销存明细表".
    void openedFromTheStockQuery()
    {
        AccountsSet set;
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        addGoods(QStringLiteral("G10"), QStringLiteral("商品10"));
        applyHistory({QStringLiteral("CJ %1 : G1 5x5; G10 1x1; G2 3x4").arg(today)});
        TF_Jxcmx w;
        QString caption;
        QStringList goods;
        const OpenWindowFunction previous = setOpenWindowFunction([&](const QString &name) {
            if (name != QLatin1String("TF_Jxcmx"))
                return false;
            w.show();
            caption = w.windowTitle();
            goods = rows(w.grid(), {QStringLiteral("g_sn")});
            w.hide();
            return true;
        });
        QVERIFY(stock::openLedgerDetail(QStringLiteral("G1")));
        QCOMPARE(caption, QStringLiteral("商品库存明细表(商品1)"));
        QCOMPARE(goods, QStringList{QStringLiteral("g_sn=G1")});
        QVERIFY(ctx().gJxcmxGsn.isEmpty());
        QVERIFY(openWindowByName(QStringLiteral("TF_Jxcmx")));
        QCOMPARE(caption, QStringLiteral("进销存明细表"));
        QCOMPARE(goods.size(), 3);
        QVERIFY(!child<QCheckBox>(&w, "chkJq")->isChecked());
        setOpenWindowFunction(previous);
    }

    // The cancel of a row reaches the routine its number's prefix names:
    // an operator without cancel rights gets that routine's refusal, and
    // the grid stays.
    void cancelReachesItsRoutine_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("CJ") << "CJ24030210001" << "您没有取消审核采购进货单的权限！";
        QTest::newRow("CT") << "CT24030310002" << "您没有取消审核采购退货单的权限！";
        QTest::newRow("XS") << "XS24030410003" << "您没有取消审核商品销售单的权限！";
        QTest::newRow("XT") << "XT24030510004" << "您没有取消审核顾客退货单的权限！";
        QTest::newRow("PD") << "PD24030610001" << "您没有取消审核库存盘点单的权限！";
        QTest::newRow("DB") << "DB24030710001" << "您没有取消审核库存调拨单的权限！";
        QTest::newRow("BS") << "BS24030810001" << "您没有取消审核商品报损单的权限！";
        QTest::newRow("BY") << "BY24030810001" << "您没有取消审核商品报溢单的权限！";
        QTest::newRow("SC") << "SC24030910001" << "您没有取消审核生产入库单的权限！";
        QTest::newRow("ST") << "ST24030910001" << "您没有取消审核生产退库单的权限！";
        QTest::newRow("LY") << "LY24031010001" << "您没有取消审核部门领用单的权限！";
        QTest::newRow("LT") << "LT24031110001" << "您没有取消审核部门退回单的权限！";
        QTest::newRow("JG") << "JG24031210001" << "您没有取消审核产品加工单的权限！";
    }
    void cancelReachesItsRoutine()
    {
        QFETCH(QString, number);
        QFETCH(QString, refusal);
        AccountsSet set;
        postMarch();
        ledgerkit::addOperator(QStringLiteral("clerk"), QStringLiteral("100009"), QString());
        ledgerkit::loginAs(QStringLiteral("clerk"));
        TF_Jxcmx w;
        openOnMarch(w);
        DataGrid *g = w.grid();
        const int r = rowOfNumber(g, number);
        QVERIFY2(r >= 0, qPrintable(number));
        g->setCurrentRow(r);
        const QStringList before = golden(g);
        ScriptedPrompter prompter;
        click(&w, "btn_UnChk");
        QCOMPARE(prompter.texts(), QStringList{refusal});
        QCOMPARE(golden(g), before);
    }

    // A done cancel reloads: the document's rows are gone and the later rows
    // of its goods show their recalculated balances. An opening row's cancel
    // does nothing and asks nothing.
    void doneCancelReloads()
    {
        AccountsSet set;
        postMarch();
        TF_Jxcmx w;
        openOnMarch(w);
        DataGrid *g = w.grid();
        ScriptedPrompter prompter;
        g->setCurrentRow(rowOfNumber(g, QString()) >= 0 ? rowOfNumber(g, QString()) : 0);
        QCOMPARE(g->text(g->currentRow(), QStringLiteral("dnote")), QStringLiteral("期初数"));
        click(&w, "btn_UnChk");
        QVERIFY(prompter.texts().isEmpty());
        QCOMPARE(g->rowCount(), kGolden.size());

        g->setCurrentRow(rowOfNumber(g, QStringLiteral("CT24030310002")));
        click(&w, "btn_UnChk");
        QCOMPARE(ctx().gUnChkResult, QStringLiteral("ok"));
        QCOMPARE(g->rowCount(), kGolden.size() - 1);
        QCOMPARE(rowOfNumber(g, QStringLiteral("CT24030310002")), -1);
        QCOMPARE(balanceBreak(g), QString());
        // G1's last row in the main warehouse now ends two higher.
        int last = -1;
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->text(r, QStringLiteral("g_sn")) == QLatin1String("G1") && g->text(r, QStringLiteral("ck_name")) == QStringLiteral("主仓库"))
                last = r;
        QCOMPARE(g->text(last, QStringLiteral("gl_kc")), QStringLiteral("65"));
    }

    // Settlement at D: the carried rows are opening rows dated D with
    // nothing before them and the carried state after them.
    void settlementCarriedRows()
    {
        AccountsSet set;
        postMarch();
        settleBooks(QStringLiteral("2024-03-08"), QStringLiteral("2024-04-01"));
        TF_Jxcmx w;
        openOnMarch(w);
        DataGrid *g = w.grid();
        QStringList carried;
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->text(r, QStringLiteral("gl_kdrq")) == QLatin1String("2024-03-08"))
                carried << g->text(r, QStringLiteral("g_sn")) + QLatin1Char('|') + g->text(r, QStringLiteral("ck_name")) + QLatin1Char('|')
                        + g->text(r, QStringLiteral("dnote")) + QLatin1Char('|') + g->text(r, QStringLiteral("gl_sqsl")) + QLatin1Char('|')
                        + g->text(r, QStringLiteral("rksl")) + QLatin1Char('|') + g->text(r, QStringLiteral("gl_kc"));
        carried.sort();
        QCOMPARE(carried, (QStringList{"G1|主仓库|期初数|0|65|65", "G1|分仓库|期初数|0|3|3", "G2|主仓库|期初数|0|17|17",
                               "G4|主仓库|期初数|0|10|10"}));
        QCOMPARE(balanceBreak(g), QString());
    }

    // Rights: no cost right hides the in prices and amounts, the balance
    // price and value and the by-cost box, and the print; no sale right
    // the out price and amount. The remark follows cs_possk.
    void rightsHideColumns()
    {
        AccountsSet set;
        postMarch();
        guikit::ReportCapture capture;
        {
            TF_Jxcmx w;
            openOnMarch(w);
            QVERIFY(w.grid()->column(QStringLiteral("rkje"))->isVisible());
            click(&w, "btn_Prin");
            QCOMPARE(capture.runs.size(), 1);
            QCOMPARE(capture.runs.first().templateName(), QStringLiteral("jxcmxb.fr3"));
            QCOMPARE(capture.runs.first().report.variable(QStringLiteral("date1")), QStringLiteral("2024-02-01"));
            // The print's bands and rows, as the grid shows them.
            const QString printed = pdfText(capture.runs.first().report);
            for (const char *t : {"进销存明细表", "上期", "入库", "出库", "结存", "CT24030310002", "库存调拨出库", "配料出库"})
                QVERIFY2(printed.contains(QString::fromUtf8(t)), t);
        }
        ledgerkit::setParameter(QStringLiteral("cs_possk"), QStringLiteral("0"));
        ctx().gShowCostPrice = false;
        TF_Jxcmx w;
        openOnMarch(w);
        for (const char *f : {"gl_sqje", "rkdj", "rkje", "gl_pjjj", "gl_kczje", "t_ph"})
            QVERIFY2(!w.grid()->column(QString::fromLatin1(f))->isVisible(), f);
        QVERIFY(w.grid()->column(QStringLiteral("ckje"))->isVisible());
        QVERIFY(child<QCheckBox>(&w, "chkCbj")->isHidden());
        QVERIFY(!child<QPushButton>(&w, "btn_Prin")->isEnabled());
        click(&w, "btn_Prin");
        QCOMPARE(capture.runs.size(), 1);
    }

    // The copy command puts the focused row's number on the clipboard; on
    // an empty grid the menu offers nothing.
    void copyNumber()
    {
        AccountsSet set;
        postMarch();
        TF_Jxcmx w;
        openOnMarch(w);
        DataGrid *g = w.grid();
        g->setCurrentRow(rowOfNumber(g, QStringLiteral("BS24030810001")));
        QMenu menu;
        g->populateContextMenu(&menu, g->currentRow());
        QCOMPARE(menu.actions().size(), 1);
        menu.actions().first()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("BS24030810001"));
        search(w, QDate(2023, 1, 1), QDate(2023, 1, 2));
        QMenu empty;
        g->populateContextMenu(&empty, -1);
        QVERIFY(empty.actions().isEmpty());
    }

    // The price check opens on rows; after it ran the list shows the
    // re-priced rows.
    void priceCheckRefreshes()
    {
        AccountsSet set;
        postMarch();
        TF_Jxcmx w;
        openOnMarch(w);
        DataGrid *g = w.grid();
        // A sale whose cost differs from the average the ledger computes.
        db::execSql(QStringLiteral("update jxc_goodslist set gl_cbj=1,gl_zcb=2 where gl_kdrq='2024-03-20' and g_sn='G1'"));
        const int sale = rowOfNumber(g, QStringLiteral("XS24032010005"), QStringLiteral("G1"));
        child<QCheckBox>(&w, "chkCbj")->click();
        QCOMPARE(g->text(sale, QStringLiteral("ckdj")), QStringLiteral("1"));
        guikit::DialogScript dialogs;
        ScriptedPrompter prompter;
        dialogs.on(QStringLiteral("TF_Jxctj_Tb"), [](QDialog *d) {
            child<DateEdit>(d, "tdate1")->setDate(QDate(2024, 3, 1));
            click(d, "btnSave");
        });
        click(&w, "btn_Jgtb");
        QVERIFY(w.priceCheck() && w.priceCheck()->ran());
        QVERIFY(g->text(sale, QStringLiteral("ckdj")) != QLatin1String("1"));
    }

    // An operator bound to warehouses but named in none: an empty combo, an
    // empty list, no error.
    void boundToNoWarehouse()
    {
        AccountsSet set;
        postMarch();
        bindToNoWarehouse();
        TF_Jxcmx w;
        openOnMarch(w);
        QCOMPARE(child<CodeComboBox>(&w, "comCk")->count(), 0);
        QVERIFY(w.grid()->isEmpty());
        QVERIFY(JxcmxLogic::detailSql(w.criteria()).isEmpty());
        // Named in the second warehouse: that one only, no "all" item.
        db::execSql(QStringLiteral("update jxc_ckxx set ck_asn='200009' where ck_sn='100002'"));
        w.hide();
        openOnMarch(w);
        QCOMPARE(child<CodeComboBox>(&w, "comCk")->count(), 1);
        QCOMPARE(rows(w.grid(), {QStringLiteral("dnote")}), QStringList{QStringLiteral("dnote=库存调拨入库")});
    }

    // A goods code held by several goods rows (no index forbids it) lists
    // each of its ledger rows once per goods row, all of one date: the
    // pages the grid cuts from the list still show every listed row once.
    void pagesOfADuplicatedGoodsCode()
    {
        AccountsSet set;
        addDuplicatedGoodsCode();
        db::execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<150) "
                                   "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje) "
                                   "select 'cj','DUP'||i,'2021-03-05','DUP','重码','100001','主仓库',1,1 from n"));
        TF_Jxcmx w;
        w.show();
        search(w, QDate(2021, 3, 1), QDate(2021, 3, 31));
        GridModel *m = w.grid()->model();
        while (!m->atEnd())
            m->fetchUpTo(m->fetchedCount());
        QSet<QString> shown;
        for (int r = 0; r < m->fetchedCount(); ++r)
            shown.insert(w.grid()->text(r, QStringLiteral("gl_djh")) + QLatin1Char('|') + w.grid()->text(r, QStringLiteral("gg_name")));
        QCOMPARE(m->fetchedCount(), 1050);
        QCOMPARE(shown.size(), 1050);
    }

    // A first page cut from the rows' keys (as the window cuts a period
    // read by a scan on a server), its rows read by id after. A ledger row
    // listed once per goods row of a duplicated code stands across the
    // page's end (9 rows of 7 and 1 of the 10th): the page, the rows after
    // it and the footers are those of the rows read whole, by price and by
    // cost, on either engine (SQLite tallies the footers on the keys' pass).
    void pageByKeysAsRowsReadWhole_data()
    {
        QTest::addColumn<bool>("byCost");
        QTest::newRow("by price") << false;
        QTest::newRow("by cost") << true;
    }
    void pageByKeysAsRowsReadWhole()
    {
        QFETCH(bool, byCost);
        AccountsSet set;
        // The keys' pass sorts every row, the case whose footers SQLite
        // tallies on it: without the index of the detail's order, whose
        // walk gives a page from its first rows.
        if (!jxctest::onServer())
            db::execSql(QStringLiteral("drop index idx_jxc_goodslist_ck_name_g_sn_gl_kdrq"));
        addDuplicatedGoodsCode();
        // Purchases, sales and customer returns (a sale of a negative
        // quantity): rows of both sides, at price and at cost.
        db::execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<150) "
                                   "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_dj,"
                                   "gl_zje,gl_cbj,gl_zcb) select case i%3 when 0 then 'cj' else 'xs' end,'DUP'||i,'2021-03-05',"
                                   "'DUP','重码','100001','主仓库',case i%3 when 2 then -i else i end,2.5,"
                                   "case i%3 when 2 then -i*2.5 else i*2.5 end,1.25,case i%3 when 2 then -i*1.25 else i*1.25 end "
                                   "from n"));
        TF_Jxcmx w;
        w.show();
        w.findChild<QCheckBox *>(QStringLiteral("chkCbj"))->setChecked(byCost);
        // A server's parallel workers: more for the whole ledger's reads
        // only, the session's own again after the search and its footers.
        const auto workers = [] {
            return jxctest::onServer() ? db::getSqlValue(QStringLiteral("select current_setting('max_parallel_workers_per_gather')"))
                                       : QString();
        };
        const QString workersBefore = workers();
        search(w, QDate(2000, 1, 1), QDate(9999, 12, 31));
        w.grid()->model()->totalCount();
        QCOMPARE(workers(), workersBefore);
        // The window's own grid: its keys where they pay.
        QCOMPARE(w.grid()->model()->firstPageByKeys(), db::pagesCutFromKeys(db::conn()));
        const JxcmxCriteria c = w.criteria();
        const SqlText q = JxcmxLogic::detailSql(c);
        // A grid as the window's, told the keys.
        DataGrid grid;
        grid.model()->setWholeTableReads(true);
        showAsTheWindow(grid, q, JxcmxLogic::detailKeysSql(c).sql);
        GridModel *m = grid.model();
        QVERIFY(m->firstPageByKeys());
        QCOMPARE(m->fetchedCount(), GridModel::kFirstPage);
        // On SQLite the footers came with the keys: no statement reads them.
        if (!jxctest::onServer())
            QVERIFY(m->cachedCount().has_value());
        expectRowsReadWhole(m, q, 1050);
    }

    // A short period's first page and footers from the rows' keys read
    // once, unsorted, with the keys of the detail's order beside them (as
    // the window reads a month on a server): goods codes and warehouse
    // names that sort apart only when their case is folded, rows naming
    // their goods code in another case than the goods row, more than a
    // page of rows first in the order whose goods code no goods row holds,
    // rows of the days either side of the month, a ledger row listed once
    // per goods row of a duplicated code across the page's end. The
    // footers come with the page's keys, from the window's own statement
    // of both (on either engine); the page, the rows after it and the
    // footers are those of the rows read whole, by price and by cost.
    void monthPageAndFootersFromTheKeys_data()
    {
        QTest::addColumn<bool>("byCost");
        QTest::newRow("by price") << false;
        QTest::newRow("by cost") << true;
    }
    void monthPageAndFootersFromTheKeys()
    {
        QFETCH(bool, byCost);
        AccountsSet set;
        addDuplicatedGoodsCode();
        for (const char *code : {"a1", "B2"})
            db::execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,g_pjjj,"
                                       "g_scjj,g_cgpl,g_xspl,g_jy,gc_sn) values (?,?,?,'个','','',0,0,0,0,0,0,'1000')"),
                        {QString::fromLatin1(code), QString::fromLatin1(code), QString::fromLatin1(code)});
        // The ledger's dates reach years before and after the month: it is
        // read through the date index.
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn) values "
                                   "('qc','EDGE','2015-01-01','',''),('qc','EDGE','2035-12-31','','')"));
        // Purchases, sales and customer returns of each goods in two
        // warehouses named 'b库' and 'A库' (folded, 'A库' first), a day
        // each, and the days before and after the month.
        db::execSql(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i+1 from n where i<150) "
            "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_dj,gl_zje,gl_cbj,gl_zcb) "
            "select case i%3 when 0 then 'cj' else 'xs' end,'N'||i,case i%31 when 0 then '2021-02-28' when 30 then "
            "'2021-04-01' else '2021-03-'||substr('0'||(i%31),-2) end,case i%5 when 0 then case i%2 when 0 then 'A1' else "
            "'a1' end when 1 then 'B2' else case i%7 when 0 then 'dup' else 'DUP' end end,'名','100001',case i%2 when 0 then 'b库' else 'A库' end,case i%3 when 2 then -i else i end,2.5,case i%3 "
            "when 2 then -i*2.5 else i*2.5 end,1.25,case i%3 when 2 then -i*1.25 else i*1.25 end from n"));
        // More than a page of rows first in the order whose goods code no
        // goods row holds: the detail lists none of them.
        db::execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<70) "
                                   "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje) "
                                   "select 'cj','NG'||i,'2021-03-02','0NOGOODS','无','100001','A库',1,1 from n"));
        const QDate from(2021, 3, 1);
        const QDate to(2021, 3, 31);
        QVERIFY(!periodReadsByScan(from, to));
        TF_Jxcmx w;
        w.show();
        w.findChild<QCheckBox *>(QStringLiteral("chkCbj"))->setChecked(byCost);
        // A server plans the window's statements once for any month; the
        // session plans its other statements for their values again after.
        const auto planMode = [] {
            return jxctest::onServer() ? db::getSqlValue(QStringLiteral("select current_setting('plan_cache_mode')"))
                                       : QString();
        };
        const QString planModeBefore = planMode();
        search(w, from, to);
        QCOMPARE(planMode(), planModeBefore);
        // The window's own grid: its keys where they pay, the footers with the page.
        QCOMPARE(w.grid()->model()->firstPageByKeys(), db::pagesCutFromKeys(db::conn()));
        QVERIFY(w.grid()->model()->cachedCount().has_value());
        const JxcmxCriteria c = w.criteria();
        const SqlText q = JxcmxLogic::detailSql(c);
        DataGrid grid;
        showAsTheWindow(grid, q, JxcmxLogic::detailSortKeysSql(c).sql, JxcmxLogic::detailSortKeysOrder(),
                        JxcmxLogic::detailFirstPageSql(c).sql);
        GridModel *m = grid.model();
        QVERIFY(m->firstPageByKeys());
        QCOMPARE(m->fetchedCount(), GridModel::kFirstPage);
        QVERIFY(m->cachedCount().has_value());
        // 142 ledger rows in the month, the 85 of 'DUP' listed seven times.
        expectRowsReadWhole(m, q, 57 + 85 * 7);
    }

    // The footers of a long period from the ledger's kept totals: equal to
    // the exact sums of the rows the detail lists, to the last digit, with
    // rows the totals hold and the detail does not (dated before the period
    // or after it, undated, without a goods name or code, of a kind it does
    // not list, an opening or a transfer of no quantity, a goods of no
    // class), a goods code held by seven goods rows, a kind in capitals and
    // figures of tenths that a double sum would not give exactly. The
    // filters narrow both alike; at cost, for a month, and once a figure is
    // not a whole number of millionths, the rows give the footers.
    void footersFromKeptTotals_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("ckSn");
        QTest::addColumn<QString>("classSn");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("byCost");
        QTest::addColumn<bool>("oddFigure");
        QTest::addColumn<bool>("hugeSums");
        QTest::addColumn<bool>("fromTotals");
        const QDate first(2000, 1, 1);
        const QDate last(9999, 12, 31);
        const QString all = QStringLiteral("-1");
        QTest::newRow("all time") << first << last << all << QString() << QString() << false << false << false << false
                                  << true;
        QTest::newRow("long period") << QDate(2001, 1, 1) << QDate(2030, 6, 30) << all << QString() << QString() << false
                                     << false << false << false << true;
        QTest::newRow("one warehouse") << first << last << QStringLiteral("100002") << QString() << QString() << false
                                       << false << false << false << true;
        QTest::newRow("class") << first << last << all << QStringLiteral("1000") << QString() << false << false << false
                               << false << true;
        QTest::newRow("key") << first << last << all << QString() << QStringLiteral("g1") << false << false << false
                             << false << true;
        QTest::newRow("exact key") << first << last << all << QString() << QStringLiteral("DUP") << true << false << false
                                   << false << true;
        QTest::newRow("by cost") << first << last << all << QString() << QString() << false << true << false << false
                                 << false;
        QTest::newRow("month") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << all << QString() << QString() << false
                               << false << false << false << false;
        QTest::newRow("figure not in millionths") << first << last << all << QString() << QString() << false << false
                                                  << true << false << false;
        // Every total within a double's exact integers, their sum past any
        // integer's (a server sums them as decimals): the rows give the footers.
        QTest::newRow("sums past the integers") << first << last << all << QString() << QString() << false << false
                                                << false << true << false;
    }

    void footersFromKeptTotals()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, ckSn);
        QFETCH(QString, classSn);
        QFETCH(QString, key);
        QFETCH(bool, exact);
        QFETCH(bool, byCost);
        QFETCH(bool, oddFigure);
        QFETCH(bool, hugeSums);
        QFETCH(bool, fromTotals);
        AccountsSet set;
        postMarch();
        addDuplicatedGoodsCode();
        db::execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,g_pjjj,g_scjj,"
                                   "g_cgpl,g_xspl,g_jy,gc_sn) values ('NOCLS','无类','NOCLS','个','','',0,0,0,0,0,0,'9999')"));
        // flag, date, goods, goods name, warehouse, quantity, amount
        const QList<QVariantList> extra{
            {"XS", "2024-03-20", "G1", "G1", "100001", 0.1, 0.7},
            {"xs", "2024-03-21", "G1", "G1", "100002", -0.2, -1.1},
            {"cj", "2024-03-22", "DUP", "重码", "100001", 3.3, 9.9},
            {"xs", "2024-03-23", "DUP", "重码", "100002", 0.1, 0.3},
            {"db", "2024-03-24", "DUP", "重码", "100002", -0.2, -0.6},
            {"cj", "1999-12-31", "G1", "G1", "100001", 7, 35},
            {"xs", "2031-01-01", "G2", "G2", "100001", 2, 8},
            {"cj", QVariant(), "G1", "G1", "100001", 5, 25},
            {"cj", "2024-03-25", "G1", QVariant(), "100001", 6, 30},
            {"cj", "2024-03-25", QVariant(), "G1", "100001", 4, 20},
            {"zz", "2024-03-25", "G1", "G1", "100001", 9, 45},
            {"qc", "2024-03-25", "G2", "G2", "100001", 0, 3},
            {"db", "2024-03-25", "G2", "G2", "100001", 0, 4},
            {"cj", "2024-03-25", "NOCLS", "无类", "100001", 8, 16},
        };
        for (const QVariantList &r : extra)
            db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,"
                                       "gl_zje,gl_zcb) values (?,'EX',?,?,?,?,case ? when '100001' then '主仓库' else '分仓库' "
                                       "end,?,?,?)"),
                        {r.at(0), r.at(1), r.at(2), r.at(3), r.at(4), r.at(4), r.at(5), r.at(6), r.at(6)});
        // More listed rows than a page: 20 ledger rows, each listed once per goods row of its code.
        db::execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<20) "
                                   "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje,"
                                   "gl_zcb) select case i%2 when 0 then 'cj' else 'xs' end,'DUP'||i,'2021-03-05','DUP','重码',"
                                   "'100001','主仓库',round(i*0.1,2),round(i*0.3,2),round(i*0.2,2) from n"));
        if (oddFigure)
            db::execSql(QStringLiteral("update jxc_goodslist set gl_zje=gl_zje+0.0000001 where gl_djh='EX' and gl_flag='XS'"));
        if (hugeSums) {
            // 1,100 goods of one purchase each of 9,000,000,000.25: each
            // total 9.00000000025e15 millionths, their sum past 2^63.
            db::execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<1100) "
                                       "insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,g_pjjj,g_scjj,"
                                       "g_cgpl,g_xspl,g_jy,gc_sn) select 'H'||i,'H'||i,'H'||i,'个','','',0,0,0,0,0,0,'1000' "
                                       "from n"));
            db::execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<1100) "
                                       "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje,"
                                       "gl_zcb) select 'cj','HUGE','2022-05-05','H'||i,'H'||i,'100001','主仓库',1,"
                                       "9000000000.25,9000000000.25 from n"));
        }
        JxcmxCriteria c;
        c.from = from;
        c.to = to;
        c.ckSn = ckSn;
        c.classSn = classSn;
        c.key = key;
        c.exact = exact;
        c.byCost = byCost;
        const std::optional<JxcmxFigures> kept = JxcmxLogic::keptFigures(c);
        QCOMPARE(kept.has_value(), fromTotals && db::footersFromKeptTotals(db::conn()));
        // The rows' own footers: a grid without the totals.
        const SqlText q = JxcmxLogic::detailSql(c);
        const QStringList summed{"rksl", "rkje", "cksl", "ckje"};
        DataGrid grid;
        grid.setUniqueKey(JxcmxLogic::uniqueKey());
        grid.addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"))->setFooterCount(QStringLiteral("记录数："));
        for (const QString &f : summed)
            grid.addColumn(f, f)->setFooterSum();
        grid.setQuery(q.sql, q.binds);
        QVERIFY(grid.model()->totalCount() > 0);
        const auto text = [](double v) { return QString::number(v, 'g', 17); };
        // The window's footers, by whichever way it took them (its filters
        // of no warehouse and no class: those the criteria above apply).
        if (c.warehouse().isEmpty() && classSn.isEmpty()) {
            TF_Jxcmx w;
            w.show();
            w.filter()->tkey->setText(key);
            w.findChild<QCheckBox *>(QStringLiteral("chkJq"))->setChecked(exact);
            w.findChild<QCheckBox *>(QStringLiteral("chkCbj"))->setChecked(byCost);
            search(w, from, to);
            GridModel *m = w.grid()->model();
            // A page that holds every row takes its footers from its rows.
            QCOMPARE(m->figuresFromSource(), kept.has_value() && grid.model()->totalCount() > GridModel::kFirstPage);
            QCOMPARE(m->fetchedCount(), std::min<int>(GridModel::kFirstPage, int(grid.model()->totalCount())));
            QCOMPARE(m->totalCount(), grid.model()->totalCount());
            for (const QString &f : summed)
                QCOMPARE(text(m->sum(f)), text(grid.model()->sum(f)));
        }
        if (!kept)
            return;
        QCOMPARE(kept->count, grid.model()->totalCount());
        const double keptSums[] = {kept->rksl, kept->rkje, kept->cksl, kept->ckje};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(text(keptSums[i]), text(grid.model()->sum(summed.at(i))));
    }

    // The window's footers over rows of every kind, each sign of the kinds
    // whose side follows it, kinds in capitals, a kind not listed among
    // listed ones' figures, NULL quantities, amounts and cost amounts, cost
    // amounts of either sign on returns, and tenths a double sum would not
    // give exactly: the count and the exact sums of the rows' own side
    // columns, to the last digit (SQLite tallies them from the rows' kinds
    // and raw figures on its page's pass).
    void footersOfEveryKind_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("byCost");
        QTest::newRow("month by price") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << false;
        QTest::newRow("month by cost") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << true;
        QTest::newRow("all time by cost") << QDate(2000, 1, 1) << QDate(9999, 12, 31) << true;
    }
    void footersOfEveryKind()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, byCost);
        AccountsSet set;
        postMarch();
        // The ledger's dates reach years before and after the month: it is
        // read through the date index and sorted, the footers tallied on the way.
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn) values "
                                   "('qc','EDGE','2015-01-01','',''),('qc','EDGE','2035-12-31','','')"));
        // flag, quantity, amount, cost amount
        const QList<QVariantList> kinds{
            {"xs", -1.5, -7.1, -4.3}, {"xs", 2.1, 10.3, 6.7},   {"XS", -0.1, -0.7, 0.3},  {"xS", 0.2, 0.9, QVariant()},
            {"xs", QVariant(), 1.1, 0.6}, {"cj", 3.3, 9.9, 0.1}, {"CJ", 0.1, QVariant(), 0.2}, {"qc", 4, 20.1, 1},
            {"ct", -1.1, -5.3, -2.2}, {"xt", -2, -9.7, -5.1},    {"xt", 1, 4.9, 2.3},      {"pd", -3, -12.3, 0},
            {"db", 2.2, 11.1, 0},     {"db", -2.2, -11.1, 0},    {"Db", 0.3, 1.7, 0},       {"bs", -1, -5.1, 0},
            {"by", 1, 5.1, 0},        {"sc", 5, 40.3, 0},        {"st", -1, -8.1, 0},       {"ly", 4, 16.1, 0},
            {"lt", -1, -4.1, 0},      {"jg", 2, 34.1, 0},        {"bf", -1, -2.1, 0},       {"pl", -1, -4.3, 0},
            {"zz", 9, 45.1, 3}};
        // Three times over: more rows than a page, whose footers are not
        // summed from the rows at hand.
        for (int round = 0; round < 3; ++round)
            for (const QVariantList &r : kinds)
                db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,"
                                           "gl_sl,gl_zje,gl_zcb) values (?,'KIND','2024-03-10','G1','G1','100001','主仓库',"
                                           "?,?,?)"),
                            {r.at(0), r.at(1), r.at(2), r.at(3)});
        TF_Jxcmx w;
        w.show();
        w.findChild<QCheckBox *>(QStringLiteral("chkCbj"))->setChecked(byCost);
        search(w, from, to);
        const SqlText q = JxcmxLogic::detailSql(w.criteria());
        QSqlQuery r = db::run(QStringLiteral("select count(*),jxc_total(rksl),jxc_total(rkje),jxc_total(cksl),"
                                             "jxc_total(ckje) from (%1) t")
                                  .arg(q.sql),
                              q.binds);
        QVERIFY(r.next());
        GridModel *m = w.grid()->model();
        QCOMPARE(m->totalCount(), r.value(0).toLongLong());
        QVERIFY(!m->atEnd());
        const auto text = [](double v) { return QString::number(v, 'g', 17); };
        const QStringList summed{"rksl", "rkje", "cksl", "ckje"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(text(m->sum(summed.at(i))), text(r.value(i + 1).toDouble()));
    }

    // A one-month period of a ledger of several years reads the ledger
    // through one of its two indexes,
    // whatever the filters; never by a bare scan.
    void planUsesTheLedgerIndexes_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exact");
        QTest::newRow("all") << "-1" << "" << false;
        QTest::newRow("warehouse") << "100001" << "" << false;
        QTest::newRow("key contains") << "-1" << "G1" << false;
        QTest::newRow("key exact") << "100002" << "G1" << true;
    }
    void planUsesTheLedgerIndexes()
    {
        if (jxctest::onServer())
            QSKIP("reads the query plan of the embedded SQLite engine");
        QFETCH(QString, warehouse);
        QFETCH(QString, key);
        QFETCH(bool, exact);
        AccountsSet set;
        postMarch();
        // The ledger's dates reach years before and after the month.
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn) values "
                                   "('qc','PLANEDGE','2015-01-01','',''),('qc','PLANEDGE','2035-12-31','','')"));
        JxcmxCriteria c;
        c.from = QDate(2024, 3, 1);
        c.to = QDate(2024, 3, 31);
        c.ckSn = warehouse;
        c.key = key;
        c.exact = exact;
        const SqlText q = JxcmxLogic::detailSql(c);
        QStringList indexes;
        const QStringList scans = ledgerScans(q.sql, q.binds, &indexes);
        QVERIFY2(scans.isEmpty(), qPrintable(scans.join(QLatin1Char('\n'))));
        QVERIFY(!indexes.isEmpty());
    }

    // On a server a short period's rows are read without parallel workers,
    // whose start costs more than a month's rows; a period read by a scan
    // keeps them for its footers. Planned with workers as cheap as they go
    // over 3,000 analysed rows.
    void shortPeriodReadsSeriallyOnServer_data() { accountskit::monthAndAllTime(QDate(2021, 3, 1)); }
    void shortPeriodReadsSeriallyOnServer()
    {
        if (!jxctest::onServer())
            QSKIP("reads the server's query plan");
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, serial);
        AccountsSet set;
        const SqlText q = analysedDetail(from, to);
        const QString page = QStringLiteral("select * from (%1) jxc_grid_src limit 64 offset 0").arg(q.sql);
        const QString footers =
            QStringLiteral("select count(*),jxc_total(rksl) from (%1) jxc_grid_src").arg(GridModel::unorderedSql(q.sql));
        const QString footersPlan = serverPlanWithCheapWorkers(footers, q.binds);
        QVERIFY2(footersPlan.contains(QStringLiteral("Gather")) != serial, qPrintable(footersPlan));
        if (serial) {
            const QString pagePlan = serverPlanWithCheapWorkers(page, q.binds);
            QVERIFY2(!pagePlan.contains(QStringLiteral("Gather")), qPrintable(pagePlan));
        }
    }

    // On a server the ledger rows of the period are planned as the rows the
    // detail lists, nearly all of them (every kind of this ledger is
    // listed): a plan for a handful joins each row to its goods by an index
    // lookup of its own.
    void listedRowsEstimatedOnServer_data() { accountskit::monthAndAllTime(QDate(2021, 3, 1)); }
    void listedRowsEstimatedOnServer()
    {
        if (!jxctest::onServer())
            QSKIP("reads the server's query plan");
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        AccountsSet set;
        const SqlText q = analysedDetail(from, to);
        const double rows =
            db::getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_kdrq>=? and gl_kdrq<=?"),
                            {from.toString(Qt::ISODate), to.toString(Qt::ISODate)})
                .toDouble();
        QVERIFY(rows > 0);
        QString plan;
        for (QSqlQuery e = db::run(QStringLiteral("explain ") + q.sql, q.binds); e.next();)
            plan += e.value(0).toString() + QLatin1Char('\n');
        static const QRegularExpression ledgerNode(QStringLiteral(" on jxc_goodslist l .*rows=(\\d+)"));
        const QRegularExpressionMatch m = ledgerNode.match(plan);
        QVERIFY2(m.hasMatch(), qPrintable(plan));
        // The period's own estimate may be off by a factor of two or so; a
        // kinds condition taken as keeping one row in 200 is off by far more.
        QVERIFY2(m.captured(1).toDouble() >= rows / 10, qPrintable(QStringLiteral("%1 rows\n%2").arg(rows).arg(plan)));
    }

    // All time on a server the window's pages are cut from the joined rows
    // by a sort the page's limit bounds, in each worker; never by an
    // incremental sort above the joins, below which every worker sorts its
    // share of the ledger whole; and never compiled (jit), which costs the
    // whole ledger's read again where the planner's price is high. The
    // session keeps its own settings.
    void allTimePagesAreABoundedSortOnServer()
    {
        if (!jxctest::onServer())
            QSKIP("reads the server's query plan");
        AccountsSet set;
        fillAnalysedLedger(50000);
        const QString jitBefore = db::getSqlValue(QStringLiteral("show jit"));
        TF_Jxcmx w;
        w.show();
        search(w, QDate(2000, 1, 1), QDate(9999, 12, 31));
        QString plan;
        {
            Transaction tx;
            setCheapWorkers();
            // Any price would be compiled: the ledger here is small.
            db::run(QStringLiteral("set local jit_above_cost=0"));
            plan = w.grid()->model()->pagePlan();
        }
        QVERIFY2(plan.contains(QStringLiteral("Gather Merge")), qPrintable(plan));
        QVERIFY2(!plan.contains(QStringLiteral("Incremental Sort")), qPrintable(plan));
        QVERIFY2(!plan.contains(QStringLiteral("JIT")), qPrintable(plan));
        QCOMPARE(db::getSqlValue(QStringLiteral("show enable_incremental_sort")), QStringLiteral("on"));
        QCOMPARE(db::getSqlValue(QStringLiteral("show jit")), jitBefore);
    }
};

JXC_TEST_CLASS(TestJxcmx)

#include "tst_jxcmx.moc"
