// The transfer window's own rules on the frame: the pricing modes (prices,
// amounts, visible columns, template), the save's refusals, the barcode
// scan, the browser's stock answer held for one add action, the shortage
// rule in the menu audit, audit-all and audit on save, two operators under
// one number, and the advanced query with the out-warehouse binding.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/books/stockaudit.h"
#include "stock/kcdb.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/gridmodel.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Picks one goods through the browser at the quantity given (the line dialog answers).
void pickOne(stock::TF_Kcdb *w, DialogScript &dialogs, const QString &goods, double qty)
{
    dialogs.on("TF_Kcdb_Add", [goods](QDialog *d) {
        selectGoods(child<DataGrid>(d, "cxGridView"), {goods});
        click(d, "btnSele");
        click(d, "btnOK");
    });
    dialogs.on("TF_Kcdb_Sele", [qty](QDialog *d) {
        child<CurrencyEdit>(d, "tsl")->setValue(qty);
        click(d, "btnOK");
    });
    click(w, "btnAddOld");
}

void chooseWarehouses(stock::TF_Kcdb *w, const QString &out, const QString &in)
{
    auto *comCk = child<CodeComboBox>(w, "comCk");
    comCk->setCurrentIndex(comCk->indexOfCode(out));
    auto *comCkIn = child<CodeComboBox>(w, "comCkIn");
    comCkIn->setCurrentIndex(comCkIn->indexOfCode(in));
}

void scan(stock::TF_Kcdb *w, const QString &code)
{
    auto *edit = child<QLineEdit>(w, "tSptm");
    edit->setText(code);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class TestKcdbWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // cs_dbdj decides the price (cost in X at the date, or g_jj), the amount
    // (at the sale price with "1"), the columns shown and the template.
    void pricingModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("unitShown");
        QTest::addColumn<QString>("templateName");
        QTest::newRow("0: cost") << "0" << "db_sl=2;db_dj=5;db_sj=9;db_zje=10" << true << "kcdbd.fr3";
        QTest::newRow("1: sale price") << "1" << "db_sl=2;db_dj=5;db_sj=9;db_zje=18" << false << "kcdbd2.fr3";
        QTest::newRow("2: purchase price") << "2" << "db_sl=2;db_dj=4;db_sj=9;db_zje=8" << true << "kcdbd.fr3";
    }
    void pricingModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, line);
        QFETCH(bool, unitShown);
        QFETCH(QString, templateName);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        db::execSql("update jxc_goods set g_jj=4,g_sj=9 where g_sn='G1'");
        setParameter("cs_dbdj", mode);
        ScriptedPrompter prompter;
        DialogScript dialogs;
        stock::TF_Kcdb w;
        w.show();
        chooseWarehouses(&w, "100001", "100002");
        pickOne(&w, dialogs, "G1", 2);
        QCOMPARE(dump("select db_sl,db_dj,db_sj,db_zje from jxc_dbsp"), QStringList{line});
        // The line dialog keeps the amount rule when it changes a line; at
        // sale prices it shows the line's sale price, not the unit price.
        child<DataGrid>(&w, "cxGridView")->setCurrentRow(0);
        bool priceEditShown = false;
        bool salePriceShown = false;
        QString salePriceText;
        dialogs.on("TF_Kcdb_Sele", [&](QDialog *d) {
            priceEditShown = child<CurrencyEdit>(d, "tgpjjj")->isVisible();
            salePriceShown = child<QLabel>(d, "tgsj")->isVisible();
            salePriceText = child<QLabel>(d, "tgsj")->text();
            child<CurrencyEdit>(d, "tsl")->setValue(2);
            click(d, "btnOK");
        });
        db::execSql("update jxc_goods set g_sj=11 where g_sn='G1'");  // the line keeps its own
        click(&w, "btnModi");
        QCOMPARE(dump("select db_sl,db_dj,db_sj,db_zje from jxc_dbsp"), QStringList{line});
        QCOMPARE(priceEditShown, unitShown);
        QCOMPARE(salePriceShown, !unitShown);
        if (!unitShown)
            QCOMPARE(salePriceText, formatAmount(9));
        auto *grid = child<DataGrid>(&w, "cxGridView");
        QCOMPARE(grid->column("db_dj")->isVisible(), unitShown);
        QCOMPARE(grid->column("db_sj")->isVisible(), !unitShown);
        QVERIFY(grid->column("db_zje")->isVisible());
        QCOMPARE(w.kind().documentTemplate(), templateName);
    }

    // The save's refusals in their order, each leaving the lines unsaved; the
    // same warehouses refuse the print of the unsaved transfer too.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no line") << "empty" << "没有调拨商品，不能保存！";
        QTest::newRow("no handler") << "handler" << "请选择经办人！";
        QTest::newRow("same warehouses") << "same" << "调出仓库与调入仓库不能相同！";
        QTest::newRow("a single warehouse") << "single" << "请选择调入仓库！";
    }
    void saveRefusals()
    {
        QFETCH(QString, situation);
        QFETCH(QString, refusal);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        if (situation == QLatin1String("handler"))
            db::execSql("update jxc_user set u_kc=0");
        if (situation == QLatin1String("single"))
            db::execSql("delete from jxc_ckxx where ck_sn<>'100001'");
        ScriptedPrompter prompter;
        DialogScript dialogs;
        stock::TF_Kcdb w;
        w.show();
        if (situation == QLatin1String("single"))
            QCOMPARE(child<CodeComboBox>(&w, "comCkIn")->currentIndex(), -1);
        else
            chooseWarehouses(&w, "100001", situation == QLatin1String("same") ? "100001" : "100002");
        if (situation != QLatin1String("empty"))
            pickOne(&w, dialogs, "G1", 2);
        prompter.clear();
        click(&w, "btnOK");
        QCOMPARE(prompter.texts(), QStringList{refusal});
        QCOMPARE(value("select count(*) from jxc_kcdbd"), QString("0"));
        if (situation == QLatin1String("same")) {
            prompter.clear();
            w.btnPrinXClick();
            QCOMPARE(prompter.texts(), QStringList{refusal});
        }
    }

    // The scan finds goods by barcode among those with a stock row in the
    // out-warehouse (stock above 0 without negative stock); every scan is a
    // new line of quantity 1; the code is bound, never spliced.
    void barcode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("negativeAllowed");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("lines");
        const QString none = QStringLiteral("当前仓库中没有找到与该条码匹配的商品，请检查！");
        QTest::newRow("stock in X") << "6901" << 0 << QStringList{} << 1;
        QTest::newRow("no stock row in X") << "6904" << 1 << QStringList{none} << 0;
        QTest::newRow("stock 0, negative off") << "6903" << 0 << QStringList{none} << 0;
        QTest::newRow("stock 0, negative on")
            << "6903" << 1 << QStringList{"调拨数量不能大于库存数量，调拨后将产生负库存，继续调拨吗?"} << 1;
        QTest::newRow("code bound") << "6901' or '1'='1" << 1 << QStringList{none} << 0;
    }
    void barcode()
    {
        QFETCH(QString, code);
        QFETCH(int, negativeAllowed);
        QFETCH(QStringList, texts);
        QFETCH(int, lines);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5", "CJ 2024-03-01 wh=100002 : G4 1x2"});
        db::execSql("update jxc_goods set g_sptm='690'||substr(g_sn,2)");
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G3','100001',0,0,0)");
        setParameter("cs_kc", negativeAllowed);
        ScriptedPrompter prompter;
        stock::TF_Kcdb w;
        w.show();
        chooseWarehouses(&w, "100001", "100002");
        prompter.clear();
        scan(&w, code);
        QCOMPARE(prompter.texts(), texts);
        QCOMPARE(value("select count(*) from jxc_dbsp"), QString::number(lines));
        if (lines == 0)
            return;
        // A second scan of the same goods: a second line.
        scan(&w, code);
        QCOMPARE(dump("select db_sl from jxc_dbsp order by id"), (QStringList{"db_sl=1", "db_sl=1"}));
        QCOMPARE(child<DataGrid>(&w, "cxGridView")->rowCount(), 2);
    }

    // Lines from the browser lock the out-warehouse until none is left;
    // scanned lines leave it free, also when browser lines follow and go.
    void outWarehouseLock()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 10x5"});
        db::execSql("update jxc_goods set g_sptm='690'||substr(g_sn,2)");
        ScriptedPrompter prompter;
        DialogScript dialogs;
        stock::TF_Kcdb w;
        w.show();
        chooseWarehouses(&w, "100001", "100002");
        auto *comCk = child<CodeComboBox>(&w, "comCk");
        scan(&w, "6901");
        QCOMPARE(value("select count(*) from jxc_dbsp"), QString("1"));
        QVERIFY(comCk->isEnabled());
        pickOne(&w, dialogs, "G2", 1);
        QVERIFY(!comCk->isEnabled());
        auto *grid = child<DataGrid>(&w, "cxGridView");
        while (grid->rowCount() > 0) {
            grid->setCurrentRow(0);
            click(&w, "btnDel");
        }
        QVERIFY(comCk->isEnabled());
        scan(&w, "6901");
        QVERIFY(comCk->isEnabled());
    }

    // Three goods picked at once, one with stock 0: the refusal (negative
    // stock off) or the question (on) comes once and its answer holds for
    // the action; the next action asks again.
    void browserStockAnswer_data()
    {
        QTest::addColumn<int>("negativeAllowed");
        QTest::addColumn<int>("yes");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("text");
        QTest::newRow("off") << 0 << 1 << "G1,G2" << "调拨数量不能大于库存数量，重新输入！";
        QTest::newRow("on, No") << 1 << 0 << "G1,G2" << "调拨数量不能大于库存数量，调拨后将产生负库存，继续调拨吗?";
        QTest::newRow("on, Yes") << 1 << 1 << "G1,G2,G3" << "调拨数量不能大于库存数量，调拨后将产生负库存，继续调拨吗?";
    }
    void browserStockAnswer()
    {
        QFETCH(int, negativeAllowed);
        QFETCH(int, yes);
        QFETCH(QString, added);
        QFETCH(QString, text);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G3','100001',0,0,0)");
        setParameter("cs_kc", negativeAllowed);
        ScriptedPrompter prompter;
        prompter.setDefaultAnswer(yes ? PromptAnswer::Yes : PromptAnswer::No);
        DialogScript dialogs;
        stock::TF_Kcdb w;
        w.show();
        chooseWarehouses(&w, "100001", "100002");
        int asked = 0;
        dialogs.on("TF_Kcdb_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QCOMPARE(grid->rowCount(), 3);  // goods with a stock row in X
            QCOMPARE(grid->footerText("g_sn") + grid->footerText("g_name"), QString("商品数3"));
            selectGoods(grid, {"G1", "G2", "G3"});
            prompter.clear();
            click(d, "btnSele");
            asked = prompter.texts().count(text);
            prompter.setDefaultAnswer(PromptAnswer::Yes);
            click(d, "btnOK");
        });
        click(&w, "btnAddOld");
        QCOMPARE(asked, 1);
        QCOMPARE(value("select group_concat(g_sn) from (select g_sn from jxc_dbsp order by id)"), added);
    }

    // The out-warehouse's shortage at audit in each of its three paths:
    // refused with negative stock off, asked (and answered Yes) with it on.
    void shortageAtAudit_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("negativeAllowed");
        for (const char *path : {"menu", "all", "save"}) {
            QTest::addRow("%s, off", path) << QString(path) << 0;
            QTest::addRow("%s, on", path) << QString(path) << 1;
        }
    }
    void shortageAtAudit()
    {
        QFETCH(QString, path);
        QFETCH(int, negativeAllowed);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 2x5"});
        setParameter("cs_kc", negativeAllowed);
        setParameter("cs_shdj", path == QLatin1String("save") ? 1 : 0);
        ScriptedPrompter prompter;
        DialogScript dialogs;
        stock::TF_Kcdb w;
        w.show();
        chooseWarehouses(&w, "100001", "100002");
        pickOne(&w, dialogs, "G1", 3);  // 3 > 2: the dialog asks or refuses
        if (!negativeAllowed) {
            QCOMPARE(value("select count(*) from jxc_dbsp"), QString("0"));
            // Composed around the dialog: two lines of 2 (each within stock).
            pickOne(&w, dialogs, "G1", 2);
            pickOne(&w, dialogs, "G1", 1);
        }
        prompter.clear();
        click(&w, "btnOK");
        if (path != QLatin1String("save")) {
            w.tabs()->setCurrentIndex(1);
            child<DataGrid>(&w, "cxGrid21View")->setCurrentRow(0);
            prompter.clear();
            if (path == QLatin1String("menu"))
                w.auditOneClick();
            else
                click(&w, "btn_Check");
        }
        const QString head = QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“G1");
        const QString shortage =
            head + (negativeAllowed ? QStringLiteral("”：调拨将会出现负库存，是否继续？") : QStringLiteral("”：不能调拨！"));
        QVERIFY2(prompter.texts().contains(shortage), qPrintable(prompter.texts().join('|')));
        QCOMPARE(value("select db_status from jxc_kcdbd"), QString(negativeAllowed ? "1" : "0"));
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'"),
                 QString(negativeAllowed ? "-1" : "2"));
    }

    // Two operators composing under one number keep their lines apart; the
    // first save takes only its operator's lines.
    void twoOperators()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        db::execSql("update jxc_goods set g_sptm='690'||substr(g_sn,2)");
        ScriptedPrompter prompter;
        ctx().gAdminName = QStringLiteral("B");
        stock::TF_Kcdb b;
        b.show();
        chooseWarehouses(&b, "100001", "100002");
        scan(&b, "6902");
        ctx().gAdminName = QStringLiteral("admin");
        stock::TF_Kcdb a;
        a.show();
        chooseWarehouses(&a, "100001", "100002");
        scan(&a, "6901");
        scan(&a, "6901");
        QCOMPARE(child<DataGrid>(&a, "cxGridView")->rowCount(), 2);
        click(&a, "btnOK");
        QCOMPARE(dump("select a.g_sn,a.a_name from jxc_dbsp a join jxc_kcdbd h on h.gl_djh=a.gl_djh order by a.id"),
                 (QStringList{"g_sn=G1;a_name=admin", "g_sn=G1;a_name=admin"}));
        QCOMPARE(dump("select g_sn,a_name from jxc_dbsp where gl_djh not in (select gl_djh from jxc_kcdbd)"),
                 QStringList{"g_sn=G2;a_name=B"});
    }

    // The advanced query's three criteria (out, in, handler) in the three
    // views; the binding concerns the out-warehouse; a view chosen again
    // clears the criteria.
    void advancedQuery()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5", "CJ 2024-03-01 wh=100002 : G1 10x5"});
        addWarehouse("100003", "三号仓");
        addHandler("100002", "张库管");
        ScriptedPrompter prompter;
        postTransfer("DB" + QDate::currentDate().toString("yyMMdd") + "10001", today(), "100001", "100002", {{"G1", 1, 5}});
        postTransfer("DB" + QDate::currentDate().toString("yyMMdd") + "10002", today(), "100002", "100003", {{"G1", 2, 5}});
        db::execSql("update jxc_kcdbd set u_sn='100002' where gl_djh like '%10002'");
        DialogScript dialogs;
        stock::TF_Kcdb w;
        w.show();
        w.tabs()->setCurrentIndex(2);
        const QStringList views{"cxGrid2View", "cxGrid4View", "cxGrid6View"};
        const QStringList radios{"rDjb", "rHzb", "rMxb"};
        auto counts = [&]() {
            QStringList r;
            for (int i = 0; i < views.size(); ++i) {
                click(&w, qPrintable(radios[i]));
                r << QString::number(child<DataGrid>(&w, qPrintable(views[i]))->rowCount());
            }
            return r.join(',');
        };
        QCOMPARE(counts(), QString("2,1,2"));
        const struct {
            const char *out, *in, *handler;
            const char *docs;
        } cases[] = {{"100002", "", "", "1"}, {"", "100002", "", "1"}, {"", "", "100002", "1"}, {"100001", "100003", "", "0"}};
        for (const auto &c : cases) {
            for (int i = 0; i < views.size(); ++i) {
                click(&w, qPrintable(radios[i]));
                dialogs.on("TF_Kcdb_Cx", [&c](QDialog *d) {
                    auto pick = [d](const char *name, const char *code) {
                        auto *combo = child<CodeComboBox>(d, name);
                        combo->setCurrentIndex(*code ? combo->indexOfCode(code) : 0);
                    };
                    pick("comCk", c.out);
                    pick("comCk2", c.in);
                    pick("comUser", c.handler);
                    click(d, "btnOk");
                });
                click(&w, "btn_Cx");
                const int rows = child<DataGrid>(&w, qPrintable(views[i]))->rowCount();
                QCOMPARE(rows > 0, QString(c.docs) != QLatin1String("0"));
            }
        }
        // The binding: an operator bound to warehouse 100001 sees transfers out of it only.
        setParameter("cs_cgyh", "1");
        addOperator("仓管", "200002", QString(32, '1'), QString(32, '1'), QString(32, '1'), QString(32, '1'));
        db::execSql("update jxc_ckxx set ck_asn=''");
        db::execSql("update jxc_ckxx set ck_asn='A77' where ck_sn='100001'");
        loginAs("仓管");
        ctx().gAdminSn = QStringLiteral("A77");
        stock::TF_Kcdb bound;
        bound.show();
        bound.tabs()->setCurrentIndex(2);
        QStringList seen;
        for (int i = 0; i < views.size(); ++i) {
            click(&bound, qPrintable(radios[i]));
            seen << QString::number(child<DataGrid>(&bound, qPrintable(views[i]))->rowCount());
        }
        QCOMPARE(seen.join(','), QString("1,1,1"));
        click(&bound, "rDjb");
        QVERIFY(child<DataGrid>(&bound, "cxGrid2View")->text(0, "gl_djh").endsWith("10001"));
    }
};

JXC_TEST_CLASS(TestKcdbWindow)
#include "tst_kcdbwindow.moc"
