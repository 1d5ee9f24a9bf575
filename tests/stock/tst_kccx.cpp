// The stock query: current stock over three warehouses with its filters and
// computed columns, the historical balance, warehouse binding, rights, the
// hand-over to the ledger detail, the layout, the clipboard items, the low
// stock colour, the print, and the average-cost edit.
#include "testregistry.h"

#include "fixturefailure.h"

#include "kcbooks.h"
#include "guikit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/books/ledger.h"
#include "core/db/db.h"
#include "core/sets/settlement.h"
#include "stock/kccx.h"
#include "stock/kccxlogic.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/gridlayout.h"
#include "ui/windowopener.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace jxc::stock;
using namespace kcbooks;
using namespace guikit;

namespace {

// code:kcsl:cbjj:kczje per row of a statement.
QStringList stockRows(const docframe::SqlText &sql, const QString &quantity = "kcsl", const QString &cost = "cbjj",
                      const QString &value = "kczje")
{
    // A row reads like "G3:16:2.81:44.96". The column names are parameters because the historical
    // statement calls the same figures gl_kc, gl_pjjj and gl_kczje.
    QStringList out;
    QSqlQuery q = db::run(sql.sql, sql.binds);
    while (q.next())
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(q.value("g_sn").toString(), numberText(q.value(quantity).toDouble()),
                        numberText(q.value(cost).toDouble()), numberText(q.value(value).toDouble()));
    return out;
}

// Goods codes alone, in result order, for tests where only the choice of rows matters.
QStringList codes(const docframe::SqlText &sql)
{
    QStringList out;
    QSqlQuery q = db::run(sql.sql, sql.binds);
    while (q.next())
        out << q.value("g_sn").toString();
    return out;
}

// Adds a role and an operator, both coded 100009, and makes them the current ones in the context.
// Each rights text holds one digit per right, counted from 1, so a text ending in its thirteenth
// digit with 1 grants right 13. The price flags in the context are not touched and must be set by
// the caller.
void setRole(const QString &kcgl, const QString &tjgl, const QString &qtcz = QString())
{
    db::execSql("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) values "
                "('100009','仓管','','',?,'',?,'',?)",
                {kcgl, tjgl, qtcz});
    db::execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100009','小王','100009','')");
    ctx().gAdminName = "小王";
    ctx().gAdminSn = "100009";
    ctx().gRoleSn = "100009";
}

} // namespace

// Tests the statements and the cost edit without a window. Every test and every data row gets its
// own books, so edits made by one are not seen by the next.
class TestKccxLogic : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;

private Q_SLOTS:
    void init()
    {
        m_set = stockBooks();
        // The preset sale price behind the sale value of G1: 5 pieces at 10 give the 50 checked
        // further down.
        db::execSql("update jxc_goods set g_sj=10 where g_sn='G1'");
    }
    void cleanup() { m_set.reset(); }

    void currentStock_data()
    {
        QTest::addColumn<QString>("ck");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("hideZero");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<QStringList>("rows");
        // The average is rounded before the value is taken from it. G3 holds 6 at 2, 7 at 3 and 3
        // at 4, so 45 / 16 = 2.8125 becomes 2.81, and 16 x 2.81 = 44.96, not 45. G4 nets to zero,
        // so its value is 0 although its warehouse values add up to -4.
        const QStringList all{"G1:5:4.75:23.75", "G2:5:9:45", "G3:16:2.81:44.96", "G4:0:3:0", "J1:8:2.5:20"};
        QTest::newRow("all warehouses") << "-1" << "" << "" << false << false << all;
        QTest::newRow("zero stock hidden") << "-1" << "" << "" << true << false
                                           << QStringList{"G1:5:4.75:23.75", "G2:5:9:45", "G3:16:2.81:44.96", "J1:8:2.5:20"};
        // S1 is added behind the others and changes none of their figures.
        QTest::newRow("disabled shown") << "-1" << "" << "" << false << true << all + QStringList{"S1:15:1.2:18"};
        // For one warehouse the cost is that warehouse's own: G4 shows its 6 here, not the goods
        // average of 3. Goods without stock in this warehouse, such as G2, do not appear.
        QTest::newRow("one warehouse") << "100003" << "" << "" << false << false
                                       << QStringList{"G1:2:4.75:9.5", "G3:3:4:12", "G4:2:6:12", "J1:8:2.5:20"};
        // A negative stock keeps its cost and gets a negative value, -3 x 7 = -21.
        QTest::newRow("negative in one warehouse") << "100002" << "" << "" << false << false
                                                   << QStringList{"G2:5:9:45", "G3:7:3:21", "G4:-3:7:-21"};
        // The class is compared as a prefix, so 1001 also takes in goods of 100101, such as J1 in
        // the next row.
        QTest::newRow("class prefix") << "-1" << "1001" << "" << false << true << QStringList{"J1:8:2.5:20", "S1:15:1.2:18"};
        QTest::newRow("sub-class") << "-1" << "100101" << "" << false << false << QStringList{"J1:8:2.5:20"};
        QTest::newRow("key: name") << "-1" << "" << "橙" << false << false << QStringList{"J1:8:2.5:20"};
        QTest::newRow("key: barcode") << "-1" << "" << "690123" << false << false << QStringList{"J1:8:2.5:20"};
        // A matching key does not bring a disabled article back; the box for disabled goods still
        // decides.
        QTest::newRow("key: colour, disabled hidden") << "-1" << "" << "蓝" << false << false << QStringList{};
        QTest::newRow("key: code, other case") << "-1" << "" << "g2" << false << false << QStringList{"G2:5:9:45"};
        // A key of blanks filters nothing, so this is the same list as for the warehouse without a
        // key.
        QTest::newRow("key of spaces") << "100003" << "" << "   " << false << false
                                       << QStringList{"G1:2:4.75:9.5", "G3:3:4:12", "G4:2:6:12", "J1:8:2.5:20"};
        // The percent sign is taken literally and the quote does not end the text in the
        // statement, so no goods match. Read as a wildcard, the sign would have widened the
        // search.
        QTest::newRow("key with wildcards") << "-1" << "" << "%'" << false << false << QStringList{};
    }
    void currentStock()
    {
        QFETCH(QString, ck);
        QFETCH(QString, cls);
        QFETCH(QString, key);
        QFETCH(bool, hideZero);
        QFETCH(bool, disabled);
        QFETCH(QStringList, rows);
        // S1 is disabled; G4 has 1 at 5 in the main warehouse and -3 at 7 in
        // the second: -2 in all, worth -16, so an average of 8 (never
        // negative); G4 has a zero total too once a third warehouse holds 2.
        db::execSql("update jxc_goods set g_jy=1 where g_sn='S1'");
        // This stored average is what G4 shows when its total is zero (1 - 3 + 2), as there is no
        // quantity to divide by.
        db::execSql("update jxc_goods set g_pjjj=3 where g_sn='G4'");
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G4','100001',1,5,0),"
                    "('G4','100002',-3,7,0),('G4','100003',2,6,0)");
        // The order is warehouse, class, key, hide zero stock, show disabled goods.
        StockCriteria c{ck, cls, key, hideZero, disabled};
        QCOMPARE(stockRows(currentStockSql(c)), rows);
    }

    void negativeTotalHasAPositiveAverage()
    {
        // The third warehouse's row is left out here, so the total stays below zero: (5 - 21) / (1
        // - 3) = 8.
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G4','100001',1,5,0),"
                    "('G4','100002',-3,7,0)");
        QCOMPARE(stockRows(currentStockSql({"-1", "", "G4", false, false})), QStringList{"G4:-2:8:-16"});
        // The sale value is the preset price times the stock; the sold total sums.
        QSqlQuery q = db::run(currentStockSql({"-1", "", "G1", false, false}).sql,
                              currentStockSql({"-1", "", "G1", false, false}).binds);
        QVERIFY(q.next());
        QCOMPARE(q.value("xszje").toDouble(), 50.0);
        QCOMPARE(q.value("xssl").toDouble(), 2.0);
        QCOMPARE(q.value("gc_name").toString(), QString("默认类别"));
    }

    void historicalBalance_data()
    {
        QTest::addColumn<QString>("ck");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("rows");
        // G1 still has 5 pieces at the end of this day. The next row looks past the sale of 2 and
        // finds 3, at the same average of 4.75.
        QTest::newRow("main, the sale's day") << "100001" << "2024-01-08" << QStringList{"G1:5:4.75:23.75", "G3:6:2:12"};
        QTest::newRow("main, today") << "100001" << "2099-01-01" << QStringList{"G1:3:4.75:14.25", "G3:6:2:12"};
        QTest::newRow("before the first row") << "100001" << "2024-01-04" << QStringList{};
        // Both receipts of G4 carry the same date, so the later of the two has to win: 2 + 3 = 5
        // pieces at 5, worth 25. Taking the first would give 2.
        QTest::newRow("two rows of one day") << "100002" << "2024-02-01"
                                             << QStringList{"G2:5:9:45", "G3:7:3:21", "G4:5:5:25"};
        // A historical balance needs one warehouse. For all of them the statement comes back
        // empty, and the test must not run it.
        QTest::newRow("no warehouse") << "-1" << "2024-02-01" << QStringList{};
    }
    void historicalBalance()
    {
        QFETCH(QString, ck);
        QFETCH(QString, date);
        QFETCH(QStringList, rows);
        applyHistory({"CJ 2024-02-01 wh=100002 : G4 2x5", "CJ 2024-02-01 wh=100002 : G4 3x5"});
        // Disabled goods never show here.
        db::execSql("update jxc_goods set g_jy=1 where g_sn='J1'");
        // The call does more than build text: it fills work rows in jxc_jxchz under the operator's
        // name, and the returned statement is to be run after it.
        const auto sql = prepareHistoricalStock(ck, date, QString(), QString());
        QCOMPARE(sql.isEmpty() ? QStringList{} : stockRows(sql, "gl_kc", "gl_pjjj", "gl_kczje"), rows);
    }

    void historicalFiltersAndWorkRows()
    {
        // One old row for the current operator and one for somebody else, to tell apart what the
        // preparation clears and what it leaves.
        db::execSql("insert into jxc_jxchz (id2,a_name) values (1,'admin'),(2,'其他人')");
        const auto sql = prepareHistoricalStock("100003", "2024-01-31", "1001", QString());
        QCOMPARE(codes(sql), QStringList({"J1", "S1"}));
        // The key also matches the warehouse name, so the name of the shop warehouse brings up all
        // of its goods.
        QCOMPARE(codes(prepareHistoricalStock("100003", "2024-01-31", QString(), "门市")),
                 QStringList({"G1", "G3", "J1", "S1"}));
        QCOMPARE(codes(prepareHistoricalStock("100003", "2024-01-31", QString(), "矿泉")), QStringList({"S1"}));
        // Another operator's work rows stay.
        QCOMPARE(value("select count(*) from jxc_jxchz where a_name='其他人'"), QString("1"));
        // The four goods of the shop warehouse from the last call. The old row and the rows of the
        // two calls before are gone, and the last key, which matches S1 alone, narrowed the
        // returned statement but not the work rows.
        QCOMPARE(value("select count(*) from jxc_jxchz where a_name='admin'"), QString("4"));
    }

    // Settlement's carried rows are read like any other last row.
    void historyAfterASettlement()
    {
        // Both balances are read before the books are settled: one on the settlement date itself,
        // one after it. Neither may change through the settlement.
        const QStringList before = stockRows(prepareHistoricalStock("100001", "2024-01-20", QString(), QString()),
                                             "gl_kc", "gl_pjjj", "gl_kczje");
        const QStringList atD = stockRows(prepareHistoricalStock("100001", "2024-01-09", QString(), QString()),
                                          "gl_kc", "gl_pjjj", "gl_kczje");
        settleBooks("2024-01-09", "2024-07-01");
        QCOMPARE(stockRows(prepareHistoricalStock("100001", "2024-01-09", QString(), QString()), "gl_kc", "gl_pjjj",
                           "gl_kczje"),
                 atD);
        QCOMPARE(stockRows(prepareHistoricalStock("100001", "2024-01-20", QString(), QString()), "gl_kc", "gl_pjjj",
                           "gl_kczje"),
                 before);
    }

    void warehouseBinding()
    {
        auto texts = [](const ComboItems &items) { return comboTexts(items); };
        QCOMPARE(texts(stockWarehouseItems()), QStringList({"所有仓库", "主仓库", "分仓库", "门市仓"}));
        setParameter("cs_cgyh", 1);
        // Switching the binding on changes nothing for this role, which goes on seeing all
        // warehouses.
        QCOMPARE(texts(stockWarehouseItems()), QStringList({"所有仓库", "主仓库", "分仓库", "门市仓"}));  // role 100001
        setRole("1111111111111", "1");
        db::execSql("update jxc_ckxx set ck_asn='100009,' where ck_sn in ('100002','100003')");
        // The entry for all warehouses disappears for a bound operator, as it would include stock
        // they are not bound to. The argument in the next check, which leaves that entry out, then
        // makes no difference.
        QCOMPARE(texts(stockWarehouseItems()), QStringList({"分仓库", "门市仓"}));
        QCOMPARE(texts(stockWarehouseItems(false)), QStringList({"分仓库", "门市仓"}));
        db::execSql("update jxc_ckxx set ck_asn=''");
        // With no warehouse bound the list is empty and does not fall back to all warehouses.
        QVERIFY(stockWarehouseItems().isEmpty());
    }

    void rights_data()
    {
        QTest::addColumn<QString>("kcgl");
        QTest::addColumn<QString>("tjgl");
        QTest::addColumn<QString>("qtcz");
        // Six digits, one per right, in the order the loop in rights() reads them. Change both
        // together.
        QTest::addColumn<QString>("expected");  // detail average check print cost sale
        QTest::newRow("nothing") << "" << "" << "" << "000000";
        QTest::newRow("detail") << "" << "1" << "" << "100000";
        // Rights 12 and 13 of kcgl are both on, and only the average-cost edit comes of it.
        QTest::newRow("average cost, kcgl 12 gives no check") << "0000000000011" << "" << "" << "010000";
        QTest::newRow("cost prices only: no print") << "" << "" << "0000000000001" << "000010";
        QTest::newRow("sale prices only: no print") << "" << "" << "00000000000001" << "000001";
        // Printing needs both price rights, since either one alone gives its own columns but no
        // print in the two rows above.
        QTest::newRow("both price rights: print") << "" << "" << "00000000000011" << "000111";
    }
    void rights()
    {
        QFETCH(QString, kcgl);
        QFETCH(QString, tjgl);
        QFETCH(QString, qtcz);
        QFETCH(QString, expected);
        setRole(kcgl, tjgl, qtcz);
        // The two flags are worked out from the role here, because setRole() changes only the
        // codes and the name in the context.
        ctx().gShowCostPrice = hasRight("qtcz", 13);
        ctx().gShowSalePrice = hasRight("qtcz", 14);
        const KccxRights r = KccxRights::current();
        QString got;
        for (bool b : {r.detail, r.averageCost, r.check, r.print, r.costColumns, r.saleColumns})
            got += b ? '1' : '0';
        QCOMPARE(got, expected);
    }

    void detailHandsTheCodeOver()
    {
        ScriptedPrompter prompter;
        // No shell: the notice, and nothing is left behind.
        QVERIFY(!openLedgerDetail("G1"));
        QCOMPARE(prompter.texts(), QStringList{kNotAvailableText});
        QVERIFY(ctx().gJxcmxGsn.isEmpty());
        // A stand-in registered under the name sees the code while it is open.
        QString seen;
        const auto previous = setOpenWindowFunction([&](const QString &name) {
            seen = name + "|" + ctx().gJxcmxGsn;
            return true;
        });
        QVERIFY(openLedgerDetail("G3"));
        // The opener is shared by the whole program, so the previous one is put back.
        setOpenWindowFunction(previous);
        QCOMPARE(seen, QString("TF_Jxcmx|G3"));
        QVERIFY(ctx().gJxcmxGsn.isEmpty());
    }

    void averageCostEdit_data()
    {
        QTest::addColumn<QString>("ck");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("kcsp");    // kc_cbj per warehouse
        QTest::addColumn<QString>("goods");   // g_pjjj/g_cbj
        QTest::addColumn<QString>("latest");  // gl_pjjj/gl_kczje of the latest row per warehouse
        // The goods average follows from all warehouses after the edit: 6 x 2 + 7 x 4 + 3 x 4 =
        // 52, and 52 / 16 = 3.25. Only the second warehouse's latest ledger row is revalued, to 7
        // x 4 = 28.
        QTest::newRow("one warehouse") << "100002" << 4.0 << "2.0,4.0,4.0" << "3.25/3.25" << "2.0/12.0,4.0/28.0,4.0/12.0";
        // Every warehouse gets the new cost, and each latest row is worth its own quantity times
        // 3.5, so 6 pieces give 21.
        QTest::newRow("all warehouses") << "-1" << 3.5 << "3.5,3.5,3.5" << "3.5/3.5" << "3.5/21.0,3.5/24.5,3.5/10.5";
        // Zero is accepted as a cost. The stocks become 6 - 3 - 3 = 0, so there is nothing to
        // divide by and the goods row stays as it was.
        QTest::newRow("zero keeps the goods average") << "100001" << 0.0 << "0.0,3.0,4.0" << "2.87/NULL"
                                                      << "0.0/0.0,3.0/21.0,4.0/12.0";
    }
    void averageCostEdit()
    {
        QFETCH(QString, ck);
        QFETCH(double, cost);
        QFETCH(QString, kcsp);
        QFETCH(QString, goods);
        QFETCH(QString, latest);
        // G3: 6 at 2 (main), 7 at 3 (second), 3 at 4 (shop); for the zero
        // case the other warehouses' stock is made to net to zero.
        if (cost == 0)
            db::execSql("update jxc_kcsp set kc_sl=-3 where g_sn='G3' and ck_sn in ('100002','100003')");
        QVERIFY(setAverageCost("G3", ck, cost));
        QCOMPARE(rowsText("select kc_cbj from jxc_kcsp where g_sn='G3' order by ck_sn"),
                 kcsp);
        QCOMPARE(rowText("select g_pjjj,g_cbj from jxc_goods where g_sn='G3'", {}, QStringLiteral("NULL")), goods);
        // The largest id per warehouse serves as the latest row here. The next test takes a
        // history in which the two differ.
        QCOMPARE(rowsText("select gl_pjjj,gl_kczje from jxc_goodslist where id in "
                          "(select max(id) from jxc_goodslist where g_sn='G3' group by ck_sn) order by ck_sn"),
                 latest);
    }

    // A back-dated receipt audited last holds the largest id but lies in the
    // middle of the history: the edit lands on the last row in ledger order,
    // so the cost proposed after it is the new one and the rows before it
    // keep their running values.
    void averageCostEditOnTheLastRowByDate_data()
    {
        QTest::addColumn<QString>("ck");
        QTest::newRow("one warehouse") << "100001";
        QTest::newRow("all warehouses") << "-1";
    }
    void averageCostEditOnTheLastRowByDate()
    {
        QFETCH(QString, ck);
        // The receipt of the 10th is posted first and the one of the 1st after it, so the earlier
        // date gets the larger id.
        applyHistory({"CJ 2030-05-10 : G4 10x5", "CJ 2030-05-01 : G4 2x5"});
        const QString backDated = value("select max(id) from jxc_goodslist where g_sn='G4' and ck_sn='100001'");
        const QString before = rowText("select gl_pjjj,gl_kczje from jxc_goodslist where id=?", {backDated});
        QVERIFY(setAverageCost("G4", ck, 7));
        // The last row by date holds 10 + 2 = 12 pieces, as the back-dated receipt also raised the
        // balance after it, and 12 x 7 = 84.
        QCOMPARE(rowText("select gl_pjjj,gl_kczje from jxc_goodslist where g_sn='G4' and ck_sn='100001' "
                         "order by gl_kdrq desc,id desc limit 1"),
                 QString("7.0/84.0"));
        QCOMPARE(rowText("select gl_pjjj,gl_kczje from jxc_goodslist where id=?", {backDated}), before);
        QCOMPARE(getCbjAtDate("G4", "100001", "2030-05-20"), 7.0);
    }

    void averageCostRefusesNegative()
    {
        ScriptedPrompter prompter;
        const auto before = books();
        // The smallest step below zero is refused with a notice, and the comparison of the books
        // shows that nothing was written first.
        QVERIFY(!setAverageCost("G3", "-1", -0.01));
        QCOMPARE(prompter.texts(), QStringList{kNegativeAverageText});
        QCOMPARE(difference(before, books()), QString());
    }

    void averageCostIsOneTransaction()
    {
        const auto before = books();
        // The failure is set on the goods row, one of several tables the edit writes. Whatever was
        // written before it has to be rolled back, or the warehouse costs and the goods average
        // would no longer agree.
        jxctest::failWrites("stock_test_fail", "before update of g_pjjj on jxc_goods", "写入失败");
        QVERIFY_THROWS_EXCEPTION(DbError, setAverageCost("G3", "-1", 9));
        QCOMPARE(difference(before, books()), QString());
    }
};

JXC_TEST_CLASS(TestKccxLogic)

class TestKccxWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // The window reads the books and may ask through the prompter, so it is built last and
    // destroyed first.
    std::unique_ptr<TF_Kccx> m_w;

    // Asked for anew each time, because a test can switch tabs or replace the window, and a kept
    // pointer would then be wrong.
    DataGrid *grid() { return m_w->currentGrid(); }
    // Looks the row up by goods code, so tests do not depend on the sort order. Returns -1 if the
    // code is not listed.
    int rowOf(const QString &code)
    {
        for (int r = 0; r < grid()->rowCount(); ++r)
            if (grid()->text(r, "g_sn") == code)
                return r;
        return -1;
    }
    // Finds an item by object name, so its caption may change. The result is null if the menu has
    // no such item, and callers use it unchecked.
    QAction *menuItem(QMenu &menu, const char *name) { return menu.findChild<QAction *>(name); }

private Q_SLOTS:
    void init()
    {
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_set = stockBooks();
        // Grants the ledger detail to the default role; detail() takes it away again to test the
        // refusal.
        db::execSql("update jxc_role set tjgl='1' where r_sn='100001'");
        db::execSql("update jxc_goods set g_zdkc=10,g_sj=10 where g_sn='G1'");
        db::execSql("update jxc_goods set g_jy=1 where g_sn='S1'");
        // The price flags are set before the window is shown, because showing it is what decides
        // on the price columns and the print button.
        ctx().gShowCostPrice = true;
        ctx().gShowSalePrice = true;
        m_prompter->clear();  // the history's shortage questions
        m_w = std::make_unique<TF_Kccx>();
        m_w->show();
    }
    void cleanup()
    {
        m_w.reset();
        m_prompter.reset();
        m_set.reset();
    }

    void opensOnCurrentStock()
    {
        QCOMPARE(child<QTabWidget>(m_w.get(), "cxPage")->currentIndex(), 0);
        QCOMPARE(child<CodeComboBox>(m_w.get(), "comCk")->currentText(), QString("所有仓库"));
        QCOMPARE(child<QLineEdit>(m_w.get(), "tsplb")->text(), QString("所有类别"));
        // G4 has no stock row in these books, so it is not listed even though zero stock is not
        // hidden.
        QCOMPARE(grid()->rowCount(), 4);  // G1 G2 G3 J1 (S1 after the filter below)
        QCOMPARE(grid()->footerText("g_sn"), QString("合计："));
        QVERIFY(child<QPushButton>(m_w.get(), "btnKchd")->isEnabled());
        // Ticking a box queries again.
        child<QCheckBox>(m_w.get(), "chkJy")->click();
        QCOMPARE(grid()->rowCount(), 5);
        // A warehouse queries again too.
        child<CodeComboBox>(m_w.get(), "comCk")->setCurrentIndex(3);
        // The box is still ticked, so the disabled S1 counts among the four goods of the third
        // warehouse.
        QCOMPARE(grid()->rowCount(), 4);
        shot(m_w.get(), "kccx_current");
    }

    // Low stock is drawn red: G1 holds 5 of at least 10.
    void lowStockRowsRed()
    {
        QCOMPARE(grid()->textColor(rowOf("G1"), "g_name"), QColor(Qt::red));
        // An invalid colour means the grid's default. init() sets a minimum for G1 only.
        QVERIFY(!grid()->textColor(rowOf("G3"), "g_name").isValid());
    }

    void clipboardItems()
    {
        grid()->setCurrentRow(rowOf("J1"));
        QMenu menu;
        // The menu is filled but never popped up, so its items can be triggered without a menu
        // waiting for the user.
        grid()->populateContextMenu(&menu, rowOf("J1"));
        menuItem(menu, "btnRCopyMc")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("橙汁"));
        menuItem(menu, "btnRCopyBh")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("J1"));
    }

    void layoutSavedAndRestored()
    {
        grid()->moveColumn("kcsl", 0);
        // Has to be set before the menu is filled, as the layout item is tested in editing mode.
        ctx().gLayoutEditing = "1";
        QMenu menu;
        grid()->populateContextMenu(&menu, 0);
        QAction *layout = menuItem(menu, "btnRDybj");
        QCOMPARE(layout->text(), QString("保存当前列表布局(&B)"));
        layout->trigger();
        QCOMPARE(m_prompter->lastText(), QString("布局调整成功！"));
        QVERIFY(QFile::exists(gridLayoutPath("kccx")));
        // The old window is gone before the new one is built, so the column order can only come
        // from the saved file.
        m_w.reset();
        m_w = std::make_unique<TF_Kccx>();
        m_w->show();
        QCOMPARE(grid()->visualIndex("kcsl"), 0);
    }

    void detail_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("double-click") << "double";
        QTest::newRow("menu") << "menu";
    }
    void detail()
    {
        QFETCH(QString, how);
        QStringList seen;
        const auto previous = setOpenWindowFunction([&](const QString &name) {
            seen << name + "|" + ctx().gJxcmxGsn;
            return true;
        });
        // Opens the detail in the way the data row names, always for G3, so it can be run with the
        // right and again without it.
        auto open = [&] {
            grid()->setCurrentRow(rowOf("G3"));
            if (how == "button") {
                click(m_w.get(), "btn_Ckmx");
            } else if (how == "double") {
                Q_EMIT grid()->rowDoubleClicked(rowOf("G3"));
            } else {
                QMenu menu;
                grid()->populateContextMenu(&menu, rowOf("G3"));
                menuItem(menu, "btnRCha")->trigger();
            }
        };
        open();
        QCOMPARE(seen, QStringList{"TF_Jxcmx|G3"});
        QVERIFY(ctx().gJxcmxGsn.isEmpty());
        // Without tjgl 1 neither way opens it.
        db::execSql("update jxc_role set tjgl='0' where r_sn='100001'");
        // Hiding and showing makes the window read the rights again. The menu item must still
        // exist without the right, since open() triggers it; it just opens nothing.
        m_w->hide();
        m_w->show();
        open();
        QCOMPARE(seen.size(), 1);
        setOpenWindowFunction(previous);
    }

    void printTheCurrentStock()
    {
        ReportCapture reports;
        child<CodeComboBox>(m_w.get(), "comCk")->setCurrentIndex(3);
        click(m_w.get(), "btn_Prin");
        QCOMPARE(reports.runs.size(), 1);
        const report::Report &r = reports.runs.first().report;
        QCOMPARE(r.variable("ckName"), QString("门市仓"));
        QVERIFY(r.dataset("kccx"));
        // G1, G3 and J1; the disabled S1 is not printed because its box is not ticked.
        QCOMPARE(r.dataset("kccx")->rowCount(), 3);
        const auto texts = r.prepare().pageTexts(0);
        QVERIFY2(texts.contains("当前仓库：门市仓"), qPrintable(texts.join('|')));
        QVERIFY(texts.contains("橙汁"));
        // Without the sale price right the button is off.
        ctx().gShowSalePrice = false;
        m_w->hide();
        m_w->show();
        QVERIFY(!child<QPushButton>(m_w.get(), "btn_Prin")->isEnabled());
        // Without the right the sale value column is hidden too, so the figures are gone from the
        // screen as well as from the print.
        QVERIFY(!grid()->column("xszje")->isVisible());
    }

    void averageCostFromTheWindow()
    {
        DialogScript dialogs;
        // The script must be in place before the click below, which opens the dialog. It checks
        // that the dialog received the goods and the warehouse choice, -1 for all, then enters the
        // cost and confirms.
        dialogs.on("TF_Kccx_Jj", [](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gsn")->text(), QString("G3"));
            QCOMPARE(child<QLabel>(d, "gkc")->text(), QString("所有仓库"));
            QCOMPARE(child<QLabel>(d, "RSN")->text(), QString("-1"));
            child<CurrencyEdit>(d, "txjj")->setValue(3.5);
            click(d, "btnOK");
        });
        grid()->setCurrentRow(rowOf("G3"));
        click(m_w.get(), "btn_Xgjj");
        QCOMPARE(dialogs.shown, QStringList{"TF_Kccx_Jj"});
        // The list is queried again after the edit, and the cursor returns to the same goods with
        // the new cost.
        QCOMPARE(grid()->currentText("g_sn"), QString("G3"));
        QCOMPARE(grid()->currentValue("cbjj").toDouble(), 3.5);
    }

    void historyTab()
    {
        auto *tabs = child<QTabWidget>(m_w.get(), "cxPage");
        tabs->setCurrentIndex(1);
        DataGrid *h = m_w->historyGrid();
        // This tab has no entry for all warehouses and starts on the first one, so index 2 below
        // is the third warehouse, which has index 3 on the other tab.
        QCOMPARE(child<CodeComboBox>(m_w.get(), "comCk2")->currentText(), QString("主仓库"));
        QCOMPARE(h->rowCount(), 2);
        child<CodeComboBox>(m_w.get(), "comCk2")->setCurrentIndex(2);
        QCOMPARE(h->rowCount(), 3);  // S1 is disabled
        QCOMPARE(h->footerText("g_sn"), QString("记录数：3"));
        shot(m_w.get(), "kccx_history");
        // F2 does nothing on this tab; the date filters on the button.
        child<DateEdit>(m_w.get(), "tdate1")->setDate(QDate(2024, 1, 4));
        click(m_w.get(), "btnSearch1");
        QCOMPARE(h->rowCount(), 0);
    }

    // An operator bound to no warehouse sees empty lists and runs nothing.
    void boundToNoWarehouse()
    {
        // The binding is on and no warehouse names the new role or operator. Showing the window
        // again then has to leave the choice empty on both tabs, without an error or a question to
        // the user.
        setParameter("cs_cgyh", 1);
        db::execSql("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) values "
                    "('100009','仓管','','','','','1','','')");
        ctx().gRoleSn = "100009";
        ctx().gAdminSn = "100009";
        m_w->hide();
        m_w->show();
        QCOMPARE(child<CodeComboBox>(m_w.get(), "comCk")->count(), 0);
        QVERIFY(grid()->isEmpty());
        child<QTabWidget>(m_w.get(), "cxPage")->setCurrentIndex(1);
        QVERIFY(m_w->historyGrid()->isEmpty());
        QVERIFY2(m_prompter->records().isEmpty(), qPrintable(m_prompter->texts().join('|')));
    }
};

JXC_TEST_CLASS(TestKccxWindow)

#include "tst_kccx.moc"
