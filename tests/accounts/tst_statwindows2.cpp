// The statement, gross-profit, cost and salesperson windows on this month's
// postings: what each lists and shows for the operator's rights, the views
// and filters, the salesperson filter dialog kept across showings, the
// staff tab; screenshots of each.
#include "testregistry.h"

#include "accountskit.h"
#include "guikit.h"

#include "accounts/shdzdwindows.h"
#include "accounts/statbase.h"
#include "accounts/fhcb.h"
#include "accounts/xsml.h"
#include "accounts/shdzd.h"
#include "accounts/xsmlwindows.h"
#include "accounts/ywyxwindow.h"
#include "accounts/partnerpanel.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "report/printdata.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"
#include "core/db/engine.h"
#include "core/db/resulttally.h"
#include "ui/keywordedit.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace jxc::accounts;
using namespace ledgerkit;
using guikit::child;
using guikit::click;

namespace {

QString day(int d)
{
    const QDate t = QDate::currentDate();
    return QDate(t.year(), t.month(), qMin(d, t.day())).toString(QStringLiteral("yyyy-MM-dd"));
}

TradeDoc doc(const QString &spec, const QString &handler)
{
    TradeDoc d = parseDoc(spec.arg(day(1)));
    d.handler = handler;
    return d;
}

QStringList visibleCaptions(DataGrid *g)
{
    QStringList out;
    for (GridColumn *c : g->visibleColumns())
        out << c->caption();
    return out;
}

// A new statement window by its form name.
std::unique_ptr<QDialog> statementWindow(const QString &form)
{
    if (form == "TF_Shdzd")
        return std::make_unique<TF_Shdzd>();
    if (form == "TF_Fhdzd")
        return std::make_unique<TF_Fhdzd>();
    if (form == "TF_Xsmltj")
        return std::make_unique<TF_Xsmltj>();
    if (form == "TF_Fhcb")
        return std::make_unique<TF_Fhcb>();
    return std::make_unique<TF_Ywyxstj>();
}

} // namespace

class TestStatWindows2 : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_set = std::make_unique<accountskit::AccountsSet>();
        ctx().gShowCostPrice = true;
        ctx().gShowSalePrice = true;
        addHandler(QStringLiteral("100003"), QStringLiteral("王五"));
        db::execSql("update jxc_user set u_tc=3 where u_sn='100003'");
        db::execSql("insert into jxc_goodsclass (gc_sn,gc_name,gc_key,gc_pid,gc_cid) values ('1001','饮料',9,2,3)");
        db::execSql("update jxc_goods set gc_sn='1001' where g_sn='G2'");
        addCustomer(QStringLiteral("100003"), QStringLiteral("三号客户"));
        auditTrade(doc(QStringLiteral("CJ %1 : G1 100x10; G2 100x20; G3 50x5"), "100001"));
        auditTrade(doc(QStringLiteral("CJ %1 wh=100002 : G1 100x10"), "100001"));
        auditTrade(doc(QStringLiteral("XS %1 : G1 4x30 cost=10; G3 1x0 cost=5 gift"), "100003"));
        auditTrade(doc(QStringLiteral("XS %1 partner=100003 wh=100002 : G1 2x30 cost=10; G2 1x50 cost=20"), "100003"));
        auditTrade(doc(QStringLiteral("XT %1 : G1 1x30 cost=10"), "100003"));
        postRequisition("LY" + QDate::currentDate().toString("yyMMdd") + "90001", day(1), "100001", {{"G2", 2, 20}});
    }
    void cleanup() { m_set.reset(); }

    void deliveryStatementWindow()
    {
        TF_Fhdzd w;
        w.show();
        DataGrid *g = w.grid();
        QCOMPARE(w.windowTitle(), QString("发货对帐单"));
        QCOMPARE(g->rowCount(), 6);  // three sales lines with the gift, the return, the requisition
        // The kind filter narrows the rows; "所有单据(&V)" restores them.
        w.filterPopUpMenu(2);
        QCOMPARE(guikit::columnTexts(g, "gl_flag"), QStringList{"xt"});
        w.filterPopUpMenu(0);
        QCOMPARE(g->rowCount(), 6);
        // The class: exact.
        GoodsClassPanel *classes = w.classPanel();
        classes->open();
        classes->tree()->setCurrentItem(classes->tree()->findNodeByText("饮料"));
        classes->pick();
        QCOMPARE(classes->field()->text(), QString("饮料"));
        QCOMPARE(guikit::columnTexts(g, "g_sn"), (QStringList{"G2", "G2"}));
        guikit::shot(&w, "TF_Fhdzd");
        // Without the sale right: no price columns and no print.
        ctx().gShowSalePrice = false;
        w.hide();
        w.show();
        QVERIFY(!visibleCaptions(g).contains("总金额"));
        QVERIFY(!child<QPushButton>(&w, "btn_Prin")->isEnabled());
        QVERIFY(classes->field()->text().isEmpty());
    }

    // "查看单据" on a row previews its document with the template the
    // rights chose, reading the lines of the document's own kind (a rework
    // return's lines are read as "SC").
    void previewOfTheRowsDocument_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("templateName");
        const QString stamp = QDate::currentDate().toString("yyMMdd");
        QTest::newRow("rework return, receipt statement") << "TF_Shdzd" << "ST" + stamp + "90001" << "sctkd2.fr3";
        QTest::newRow("requisition, delivery statement") << "TF_Fhdzd" << "LY" + stamp + "90001" << "bmlyd2.fr3";
        QTest::newRow("sale, gross profit") << "TF_Xsmltj" << QString() << "spxs4.fr3";
    }
    void previewOfTheRowsDocument()
    {
        QFETCH(QString, form);
        QFETCH(QString, number);
        QFETCH(QString, templateName);
        postProduction("ST" + QDate::currentDate().toString("yyMMdd") + "90001", day(1), "100001", true,
                       {Move{"G1", 1, 10}});
        if (number.isEmpty())
            number = value("select gl_djh from jxc_lsxsd where kh_sn='100002'");
        ctx().gTemplateScrkd = "scrkd2.fr3";
        ctx().gTemplateSctkd = "sctkd2.fr3";
        ctx().gTemplateBmlyd = "bmlyd2.fr3";
        ctx().gTemplateBmthd = "bmthd2.fr3";
        ctx().gTemplateSpxs = "spxs4.fr3";
        const std::unique_ptr<QDialog> window = statementWindow(form);
        auto *w = qobject_cast<StatWindow *>(window.get());
        w->show();
        const int row = guikit::rowOf(w->grid(), "gl_djh", number);
        QVERIFY(row >= 0);
        w->grid()->setCurrentRow(row);
        guikit::ReportCapture capture;
        click(w, "btn_ChaKan");
        QCOMPARE(capture.runs.size(), 1);
        QCOMPARE(capture.runs.first().templateName(), templateName);
        const report::ReportDataset *lines = capture.runs.first().report.dataset(report::kDocumentDataset);
        QVERIFY(lines);
        QCOMPARE(lines->rowCount(),
                 value("select count(*) from jxc_goodslist where gl_djh=? and g_sn<>'00000000'", {number}).toInt());
    }

    void receiptStatementWindow()
    {
        TF_Shdzd w;
        w.show();
        QCOMPARE(guikit::columnTexts(w.grid(), "gl_flag"), (QStringList{"cj", "cj", "cj", "cj"}));
        QCOMPARE(w.grid()->sum("gl_sl"), 350.0);
        auto *ck = child<CodeComboBox>(&w, "comCk");
        QCOMPARE(ck->itemText(0), QString("所有仓库"));
        ck->setCurrentIndex(ck->indexOfCode("100002"));
        emit ck->activated(ck->currentIndex());
        QCOMPARE(w.grid()->rowCount(), 1);
        guikit::shot(&w, "TF_Shdzd");
    }

    void grossProfitViews()
    {
        TF_Xsmltj w;
        w.show();
        QCOMPARE(w.grid()->rowCount(), 5);
        QVERIFY(!w.summaryGrid()->isVisible());
        guikit::shot(&w, "TF_Xsmltj_list");
        child<QRadioButton>(&w, "rHzb")->click();
        QVERIFY(w.summaryGrid()->isVisible() && !w.grid()->isVisible());
        // Per goods descending, the return netted in.
        QCOMPARE(guikit::columnTexts(w.summaryGrid(), "g_sn"), (QStringList{"G3", "G2", "G1", "G1"}));
        QCOMPARE(w.summaryGrid()->sum("zje"), 120.0 + 60 + 50 - 30);
        guikit::shot(&w, "TF_Xsmltj_summary");
        // "查看单据" does nothing in the summary view.
        guikit::ReportCapture capture;
        click(&w, "btn_ChaKan");
        QVERIFY(capture.runs.isEmpty());
        // Only the cost right: the cost columns, no sale or profit, no print.
        ctx().gShowSalePrice = false;
        w.hide();
        w.show();
        QVERIFY(!w.summaryGrid()->isVisible());
        QCOMPARE(visibleCaptions(w.grid()).filter(QRegularExpression("成本|销售额|毛利|销售价")),
                 (QStringList{"成本价", "成本额"}));
        QCOMPARE(visibleCaptions(w.summaryGrid()).filter(QRegularExpression("成本|销售额|毛利")), QStringList{"销售成本"});
        QVERIFY(!child<QPushButton>(&w, "btn_Prin")->isEnabled());
    }

    void issueCostViews()
    {
        TF_Fhcb w;
        w.show();
        QCOMPARE(w.grid()->rowCount(), 6);
        child<KeywordEdit>(&w, "tKey")->setText("G2");
        w.btnSearch2Click();
        QCOMPARE(w.grid()->rowCount(), 2);
        child<QRadioButton>(&w, "rHzb")->click();
        // The summary ignores the keyword; the requisition adds no cost.
        QCOMPARE(w.summaryGrid()->rowCount(), 5);
        QCOMPARE(w.summaryGrid()->sum("zje"), 40.0 - 10 + 20 + 20 + 5);
        guikit::shot(&w, "TF_Fhcb_summary");
    }

    // A short period's list in its window: sorted by id and read by id, the rows
    // (every page, fetched or not), their count and sums are the printed
    // statement's in its order (newest first), with a kind filter too.
    // 150 more rows of each kind than a page, every third with a later id on
    // an earlier day.
    void listsNewestFirstByTheirIds_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("sumField");
        // All time: a period read by a scan, over a ledger whose newest rows
        // (more than a server's walk of the key reads before it sorts) are
        // of a kind no list shows.
        QTest::addColumn<bool>("allTime");
        for (const bool allTime : {false, true}) {
            const char *period = allTime ? ", all time" : ", month";
            QTest::addRow("receipt statement%s", period) << "TF_Shdzd" << "cj,ct,sc,st" << "gl_zje" << allTime;
            QTest::addRow("delivery statement%s", period) << "TF_Fhdzd" << "xs,xt,ly,lt" << "gl_zje" << allTime;
            QTest::addRow("gross profit list%s", period) << "TF_Xsmltj" << "xs,xt" << "xslr" << allTime;
            QTest::addRow("cost issued list%s", period) << "TF_Fhcb" << "xs,xt,ly,lt" << "zje" << allTime;
        }
    }
    void listsNewestFirstByTheirIds()
    {
        QFETCH(QString, form);
        QFETCH(QString, kinds);
        QFETCH(QString, sumField);
        QFETCH(bool, allTime);
        const QStringList flags = kinds.split(QLatin1Char(','));
        const QDate today = QDate::currentDate();
        // The ledger's dates reach years around the month: a short period.
        db::execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn) values "
                    "('qc','EDGE','2015-01-01','',''),('qc','EDGE','2035-12-31','','')");
        for (int i = 0; i < 150; ++i) {
            const QDate d(today.year(), today.month(), i % 3 == 0 ? 1 : qMin(1 + i / 10, today.day()));
            db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ck_name,ghs_sn,ghs_name,"
                                       "gl_sl,gl_zje,gl_zcb,gl_lr) values (?,?,?,'G1','100001','主仓库','100002','客户',?,?,?,?)"),
                        {flags.at(i % flags.size()), QStringLiteral("MORE%1").arg(i), d.toString(Qt::ISODate), i % 7 + 1,
                         i % 11 + 0.25, i % 5 + 0.5, i % 3 - 0.75});
        }
        if (allTime)
            db::run(db::conn(),
                    "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ck_name,ghs_sn,gl_sl,gl_zje,gl_zcb,gl_lr) "
                    "with recursive n(i) as (select 1 union all select i+1 from n where i<40000) "
                    "select 'db','DB'||i,?,'G1','100001','主仓库','100002',1,1,1,1 from n",
                    {today.toString(Qt::ISODate)});
        StatementCriteria s;
        s.from = allTime ? QDate(2000, 1, 1) : QDate(today.year(), today.month(), 1);
        s.to = allTime ? QDate(9999, 12, 31) : today;
        ProfitCriteria p;
        p.from = s.from;
        p.to = s.to;
        QCOMPARE(periodReadsByScan(s.from, s.to), allTime);
        const AccountSql printed = form == "TF_Shdzd"   ? PartnerStatement(PartnerStatement::Side::Receipt).listSql(s)
                                   : form == "TF_Fhdzd" ? PartnerStatement(PartnerStatement::Side::Delivery).listSql(s)
                                   : form == "TF_Xsmltj" ? GrossProfit().listSql(p)
                                                         : IssueCost().listSql(p);
        const std::unique_ptr<QDialog> window = statementWindow(form);
        auto *w = qobject_cast<StatWindow *>(window.get());
        w->show();
        if (allTime) {
            child<QDateEdit>(w, "tdate1")->setDate(s.from);
            child<QDateEdit>(w, "tdate2")->setDate(s.to);
            w->btnSearch2Click();
        }
        DataGrid *g = w->grid();
        const auto gridRows = [g](const QString &field) {
            GridModel *m = g->model();
            const int id = m->fieldIndex(QStringLiteral("id"));
            const int f = m->fieldIndex(field);
            QStringList out;
            m->forEachRow([&](const QVector<QVariant> &row) {
                out << row.at(id).toString() + QLatin1Char('|') + db::valueText(row.at(f));
            });
            return out;
        };
        for (const QString &flag : {QString(), QStringLiteral("xt"), QStringLiteral("ly")}) {
            if (!flag.isEmpty() && !flags.contains(flag))
                continue;
            if (flag.isEmpty())
                w->filterPopUpMenu(0);
            else
                w->filterPopUpMenu(int(flags.indexOf(flag)) + 1);
            QStringList expected;
            double sum = 0;
            for (const QVariantMap &r : db::selectRows(printed.sql, printed.binds)) {
                if (!flag.isEmpty() && r.value("gl_flag").toString() != flag)
                    continue;
                expected << r.value("id").toString() + QLatin1Char('|') + db::valueText(r.value(sumField));
                sum += r.value(sumField).toDouble();
            }
            QVERIFY2(expected.size() > (flag.isEmpty() ? GridModel::kFirstPage : 10), qPrintable(form));
            // The first page only, the later pages read when asked for.
            if (flag.isEmpty())
                QCOMPARE(g->model()->fetchedCount(), GridModel::kFirstPage);
            QCOMPARE(gridRows(sumField), expected);
            QCOMPARE(g->model()->totalCount(), qint64(expected.size()));
            QCOMPARE(g->model()->sum(sumField), sum);
        }
    }

    // The footers of the statements and of the cost issued list, searched
    // over every dated day, from the ledger's kept totals: the same count
    // and sums as the rows' own, over rows the totals hold and the list
    // leaves out (no document number, empty or NULL; undated), kinds in
    // capitals, rows whose goods, class or warehouse is missing or whose
    // codes are NULL, a goods code held twice, tenths a double sum would
    // not give exactly; and the searches the totals cannot answer (a
    // partner, a keyword, a month, a warehouse coded '', a cost that is not
    // a whole number of millionths) read from the rows.
    void footersFromKeptTotals_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("classCode");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("month");
        QTest::addColumn<bool>("keeper");       // an operator bound to warehouse 100002
        QTest::addColumn<bool>("emptyCode");    // a warehouse (and a goods) coded ''
        QTest::addColumn<bool>("oddCost");      // a cost of a tenth of a millionth
        QTest::addColumn<bool>("strays");       // rows of a NULL, '' or unknown warehouse code
        QTest::addColumn<bool>("fromTotals");
        const QString all = kAllWarehouses;
        for (const char *form : {"TF_Shdzd", "TF_Fhdzd", "TF_Fhcb"}) {
            // The cost list counts a row's cost once where each warehouse
            // of the kinds is one the operator sees; the statements take
            // any warehouse.
            const bool cost = QByteArray(form) == "TF_Fhcb";
            QTest::addRow("%s, all", form) << form << all << "" << "" << "" << false << false << false << false << !cost
                                           << true;
            if (cost)
                QTest::addRow("%s, stray warehouses", form)
                    << form << all << "" << "" << "" << false << false << false << false << true << false;
            else
                QTest::addRow("%s, one warehouse", form)
                    << form << "100002" << "" << "" << "" << false << false << false << false << true << true;
            QTest::addRow("%s, bound operator", form)
                << form << all << "" << "" << "" << false << true << false << false << !cost << !cost;
            QTest::addRow("%s, partner", form)
                << form << all << "" << "100003" << "" << false << false << false << false << !cost << false;
            QTest::addRow("%s, keyword", form) << form << all << "" << "" << "G1" << false << false << false << false << !cost
                                               << false;
            QTest::addRow("%s, month", form) << form << all << "" << "" << "" << true << false << false << false << !cost
                                             << false;
            QTest::addRow("%s, warehouse coded ''", form)
                << form << all << "" << "" << "" << false << false << true << false << !cost << false;
        }
        QTest::addRow("TF_Fhdzd, class") << "TF_Fhdzd" << all << "1001" << "" << "" << false << false << false << false
                                         << true << true;
        QTest::addRow("TF_Fhcb, class") << "TF_Fhcb" << all << "1001" << "" << "" << false << false << false << false
                                        << false << true;
        QTest::addRow("TF_Fhcb, cost not in millionths")
            << "TF_Fhcb" << all << "" << "" << "" << false << false << false << true << false << false;
    }
    void footersFromKeptTotals()
    {
        QFETCH(QString, form);
        QFETCH(QString, warehouse);
        QFETCH(QString, classCode);
        QFETCH(QString, partner);
        QFETCH(QString, key);
        QFETCH(bool, month);
        QFETCH(bool, keeper);
        QFETCH(bool, emptyCode);
        QFETCH(bool, oddCost);
        QFETCH(bool, strays);
        QFETCH(bool, fromTotals);
        const bool receipt = form == "TF_Shdzd";
        const bool cost = form == "TF_Fhcb";
        const QString kind = receipt ? QStringLiteral("cj") : QStringLiteral("xs");
        const QString other = receipt ? QStringLiteral("st") : QStringLiteral("lt");
        db::execSql("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,g_pjjj,g_scjj,g_cgpl,g_xspl,"
                    "g_jy,gc_sn) values ('DUP','重码','DUP','个','甲','',0,0,0,0,0,0,'1000'),('DUP','重码','DUP','个','乙','',0,"
                    "0,0,0,0,0,'1000'),('NOCLS','无类','NOCLS','个','','',0,0,0,0,0,0,'9999')");
        if (emptyCode) {
            db::execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_default) values ('','无码仓库',0)");
            db::execSql("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,g_pjjj,g_scjj,g_cgpl,"
                        "g_xspl,g_jy,gc_sn) values ('','无码','','个','','',0,0,0,0,0,0,'1000')");
        }
        // kind, number, date, goods, warehouse, quantity, amount, cost
        const QVariant null;
        QList<QVariantList> rows{
            {kind.toUpper(), "EX1", day(2), "G1", "100001", 0.1, 0.7, 0.3},
            {kind, "", day(2), "G1", "100001", 3, 9, 4},
            {other, null, day(2), "G2", "100002", 4, 8, -2.5},
            {kind, "EX2", null, "G1", "100002", 5, 25, 6},
            {kind, "EX3", day(3), "NOSUCH", "100001", 6, 30, 7},
            {kind, "EX4", day(3), null, "100001", 7, 35, 8},
            {other, "EX7", day(3), "DUP", "100002", 0.2, 0.3, -0.1},
            {kind, "EX8", day(3), "NOCLS", "100001", 1, 1, 1},
            {kind, "EX9", day(3), "", "100001", 2, 2, 2},
            {"zz", "EX10", day(3), "G1", "100001", 11, 11, 11},
            {kind, "EX11", day(3), "G2", "100001", 1, 2, null},
        };
        if (strays)
            rows << QVariantList{kind, "EX5", day(3), "G1", null, 8, 40, 9}
                 << QVariantList{kind, "EX6", day(3), "G1", "999999", 9, 45, 10}
                 << QVariantList{other, "EX12", day(3), "", "", 2, 2, 2};
        for (const QVariantList &r : rows)
            db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,ghs_sn,"
                                       "gl_sl,gl_zje,gl_zcb) values (?,?,?,?,'品名',?,'仓库','100003',?,?,?)"),
                        {r.at(0), r.at(1), r.at(2), r.at(3), r.at(4), r.at(5), r.at(6), r.at(7)});
        // More rows than a page, tenths of each kind, in both warehouses.
        db::execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<120) "
                                   "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,ghs_sn,gl_sl,"
                                   "gl_zje,gl_zcb) select case i%2 when 0 then ? else ? end,'N'||i,?,case i%3 when 0 then "
                                   "'G2' else 'G1' end,'品名',case i%4 when 0 then '100002' else '100001' end,'仓库','100002',"
                                   "round(i*0.1,2),round(i*0.3,2),round(i*0.2,2) from n"),
                    {kind, other, day(1)});
        if (oddCost)
            db::execSql("update jxc_goodslist set gl_zcb=gl_zcb+0.0000001 where gl_djh='N7'");
        // One row of a kind none of these lists years before: a month's search
        // then leaves dated days out.
        db::execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn) values ('qc','EDGE','2015-01-01','G1',"
                    "'100001')");
        if (keeper)
            accountskit::loginWarehouseKeeper(QStringLiteral("100002"));
        const QDate today = QDate::currentDate();
        const QDate from = month ? QDate(today.year(), today.month(), 1) : QDate(2000, 1, 1);
        const QDate to = month ? today : QDate(9999, 12, 31);
        std::optional<KeptListFigures> kept;
        AccountSql q;
        if (cost) {
            ProfitCriteria p;
            p.from = from;
            p.to = to;
            p.partnerCode = partner;
            p.key = key;
            p.classCode = classCode;
            kept = IssueCost().keptFigures(p);
            q = IssueCost().listSql(p);
        } else {
            StatementCriteria s;
            s.from = from;
            s.to = to;
            s.partnerCode = partner;
            s.key = key;
            s.warehouse = warehouse;
            s.classCode = classCode;
            const PartnerStatement statement(receipt ? PartnerStatement::Side::Receipt : PartnerStatement::Side::Delivery);
            kept = statement.keptFigures(s);
            q = statement.listSql(s);
        }
        QCOMPARE(kept.has_value(), fromTotals && db::footersFromKeptTotals(db::conn()));
        // The rows' own footers: a grid over the list without the totals.
        QStringList summed{"gl_sl", "gl_zje"};
        if (cost)
            summed << "zje";
        DataGrid grid;
        grid.addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"))->setFooterCount(QStringLiteral("记录数："));
        for (const QString &f : summed)
            grid.addColumn(f, f)->setFooterSum();
        grid.setQuery(q.sql, q.binds);
        QVERIFY(grid.model()->totalCount() > 0);
        const auto text = [](double v) { return QString::number(v, 'g', 17); };
        if (kept) {
            QCOMPARE(kept->count, grid.model()->totalCount());
            const double keptSums[] = {kept->quantity, kept->amount, kept->cost};
            for (qsizetype i = 0; i < summed.size(); ++i)
                QCOMPARE(text(keptSums[i]), text(grid.model()->sum(summed.at(i))));
        }
        // The window's footers, by whichever way it took them (its searches
        // of every partner, goods and class).
        if (!partner.isEmpty() || !key.isEmpty() || !classCode.isEmpty())
            return;
        const std::unique_ptr<QDialog> window = statementWindow(form);
        auto *w = qobject_cast<StatWindow *>(window.get());
        w->show();
        // A bound operator's combo holds its warehouse only.
        if (auto *ck = w->findChild<CodeComboBox *>(QStringLiteral("comCk")); ck && ck->indexOfCode(warehouse) >= 0)
            ck->setCurrentIndex(ck->indexOfCode(warehouse));
        accountskit::setPeriod(w, from, to);
        w->btnSearch2Click();
        GridModel *m = w->grid()->model();
        QCOMPARE(m->figuresFromSource(), kept.has_value() && grid.model()->totalCount() > GridModel::kFirstPage);
        QCOMPARE(m->totalCount(), grid.model()->totalCount());
        for (const QString &f : summed)
            QCOMPARE(text(m->sum(f)), text(grid.model()->sum(f)));
        // The kind filter's footers come from the rows it keeps.
        w->filterPopUpMenu(1);
        QVERIFY(!m->figuresFromSource());
    }

    // A summary's page and its footers come from one read of its grouping,
    // for a month as for all time: with more groups than a page, the
    // figures are there with the first page. On a server that read is the
    // grouped result materialized once, the page's rows cut from it and the
    // count and sums one aggregate over it beside each of them: the ledger
    // is read once and the limit reaches no lookup.
    void summaryPageAndFootersFromOneRead_data()
    {
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("allTime");
        for (const bool cost : {false, true}) {
            const char *name = cost ? "cost issued" : "gross profit";
            QTest::addRow("%s, this month", name) << cost << false;
            QTest::addRow("%s, all time", name) << cost << true;
        }
    }
    void summaryPageAndFootersFromOneRead()
    {
        QFETCH(bool, cost);
        QFETCH(bool, allTime);
        // 70 more groups than the postings make: a sale to each of 70 more
        // customers, or a requisition of each of 70 departments.
        constexpr int kMore = 70;
        for (int i = 0; i < kMore; ++i) {
            const QString partner = QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
            if (!cost)
                addCustomer(partner, QStringLiteral("客户") + partner);
            db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ck_name,ghs_sn,ghs_name,"
                                       "gl_sl,gl_zje,gl_zcb,gl_lr) values (?,?,?,'G1','100001','主仓库',?,?,1,1,1,0)"),
                        {cost ? "ly" : "xs", QStringLiteral("MORE%1").arg(i), day(1), partner, QStringLiteral("部门") + partner});
        }
        std::unique_ptr<QDialog> w = statementWindow(cost ? "TF_Fhcb" : "TF_Xsmltj");
        w->show();
        const QDate today = QDate::currentDate();
        if (allTime)
            accountskit::setPeriod(w.get(), QDate(2000, 1, 1), QDate(9999, 12, 31));
        else
            accountskit::setPeriod(w.get(), QDate(today.year(), today.month(), 1), today);
        child<QRadioButton>(w.get(), "rHzb")->click();
        DataGrid *g = child<DataGrid>(w.get(), "cxGrid2View");
        GridModel *m = g->model();
        if (!db::figuresBesideFewRows(db::conn()) && !accelerationsApply(db::conn()))
            QSKIP("this SQLite version reads a grouping's figures apart");
        QVERIFY(!m->allFetched());
        QCOMPARE(m->cachedCount(), std::optional<qint64>((cost ? 5 : 4) + kMore));
        QCOMPARE(m->cachedSum("zje"), std::optional<double>((cost ? 40.0 - 10 + 20 + 20 + 5 : 120.0 + 60 + 50 - 30) + kMore));
        if (!jxctest::onServer())
            return;
        QVariantList binds;
        const QString sql = m->figuresBesideStatement(&binds);
        const QString plan = accountskit::serverPlanWithCheapWorkers(sql, binds);
        const QStringList lines = plan.split(QLatin1Char('\n'));
        // The page and one aggregate of the figures, each over the result
        // stored once; no window storing it again (a window of the
        // grouping's own, below the stored result, is the select's).
        QVERIFY2(lines.value(0).startsWith("Nested Loop"), qPrintable(plan));
        QVERIFY2(lines.contains("CTE jxc_grid_whole"), qPrintable(plan));
        QVERIFY2(plan.contains(QRegularExpression("->  Limit[^\\n]*\\n->  CTE Scan on jxc_grid_whole")), qPrintable(plan));
        QVERIFY2(plan.contains(QRegularExpression("->  Aggregate[^\\n]*\\n->  CTE Scan on jxc_grid_whole")), qPrintable(plan));
        QVariantList ownBinds = binds;
        ownBinds.removeLast();  // the page's size
        const qsizetype ownWindows = accountskit::serverPlanWithCheapWorkers(m->sql(), ownBinds).count("WindowAgg");
        QCOMPARE(plan.count("WindowAgg"), ownWindows);
        QCOMPARE(plan.count(QRegularExpression("\\bon jxc_goodslist\\b")), 1);
    }

    // The gross profit summary's first page and footers read from its
    // named groups stored once (a server's short period) equal the whole
    // select's: with groups whose goods, goods' class or customer is gone
    // (dropped by both), two spellings of one goods and customer, a class
    // chosen; the operator's sort on a name column and a filter on one
    // read the whole select.
    void grossProfitSummaryOwnFirstPage_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("chooseClass");
        QTest::addColumn<bool>("allTime");
        QTest::addRow("as posted") << QString() << false << false;
        QTest::addRow("as posted, all time") << QString() << false << true;
        QTest::addRow("a sold goods deleted") << QStringLiteral("delete from jxc_goods where g_sn='G2'") << false << false;
        QTest::addRow("a goods' class deleted") << QStringLiteral("delete from jxc_goodsclass where gc_sn='1001'") << false
                                                << false;
        QTest::addRow("a customer deleted, all time") << QStringLiteral("delete from jxc_khxx where kh_sn='K005'") << false
                                                      << true;
        QTest::addRow("a class chosen") << QString() << true << false;
    }
    void grossProfitSummaryOwnFirstPage()
    {
        QFETCH(QString, change);
        QFETCH(bool, chooseClass);
        QFETCH(bool, allTime);
        // More groups than the first page holds: a sale of G1 to each of 70
        // more customers, one of them again in other spellings of the codes.
        constexpr int kMore = 70;
        for (int i = 0; i < kMore; ++i) {
            const QString partner = QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
            addCustomer(partner, QStringLiteral("客户") + partner);
            db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ck_name,ghs_sn,ghs_name,"
                                       "gl_sl,gl_zje,gl_zcb,gl_lr) values ('xs',?,?,'G1','100001','主仓库',?,?,?,?,?,?)"),
                        {QStringLiteral("MORE%1").arg(i), day(1), partner, QStringLiteral("客户") + partner, 1 + i % 3,
                         10.1 + i, 7.3 + i % 5, 2.8 + i - i % 5});
        }
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ck_name,ghs_sn,ghs_name,"
                                   "gl_sl,gl_zje,gl_zcb,gl_lr) values ('xt','MORE-R',?,'g1','100001','主仓库','k003','客户K003',"
                                   "-1,-0.7,-0.3,-0.4)"),
                    {day(1)});
        // A purchase two years ago: the month is a short part of the
        // ledger's days, read through the date index.
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ck_name,ghs_sn,ghs_name,"
                                   "gl_sl,gl_zje,gl_zcb,gl_lr) values ('cj','OLD1',?,'G1','100001','主仓库','100001','',1,1,1,0)"),
                    {QDate::currentDate().addYears(-2).toString(QStringLiteral("yyyy-MM-dd"))});
        if (!change.isEmpty())
            db::execSql(change);
        TF_Xsmltj w;
        w.show();
        const QDate today = QDate::currentDate();
        const QDate from = allTime ? QDate(2000, 1, 1) : QDate(today.year(), today.month(), 1);
        const QDate to = allTime ? QDate(9999, 12, 31) : today;
        accountskit::setPeriod(&w, from, to);
        if (chooseClass) {
            GoodsClassPanel *classes = w.classPanel();
            classes->open();
            classes->tree()->setCurrentItem(classes->tree()->findNodeByText("饮料"));
            classes->pick();
        }
        child<QRadioButton>(&w, "rHzb")->click();
        GridModel *m = child<DataGrid>(&w, "cxGrid2View")->model();
        // The window reads its own first page on a server, for a period
        // read through the date index or by a scan.
        QCOMPARE(periodReadsByScan(from, to), allTime);
        QCOMPARE(m->firstPageOwn(), db::figuresBesideFewRows(db::conn()));

        struct Read {
            QList<QVariantList> rows;
            std::optional<qint64> count;
            QList<std::optional<double>> sums;
        };
        const QStringList sums = GrossProfit::summarySums();
        const auto read = [&] {
            Read r;
            for (int i = 0; i < m->fetchedCount(); ++i) {
                QVariantList row;
                for (int f = 0; f < m->fields().size(); ++f)
                    row << m->rawValue(i, f);
                r.rows << row;
            }
            r.count = m->cachedCount();
            for (const QString &f : sums)
                r.sums << m->cachedSum(f);
            return r;
        };
        const auto same = [](const Read &a, const Read &b) {
            QCOMPARE(a.rows.size(), b.rows.size());
            for (qsizetype i = 0; i < a.rows.size(); ++i)
                QCOMPARE(a.rows.at(i), b.rows.at(i));
            QCOMPARE(a.count, b.count);
            QCOMPARE(a.sums, b.sums);
        };
        ProfitCriteria c;
        c.from = from;
        c.to = to;
        c.classCode = chooseClass ? QStringLiteral("1001") : QString();
        const AccountSql page = GrossProfit().summaryFirstPageSql(c);
        const GridModel::OwnFirstPage own{page.sql, page.binds, sums};

        // The default order: the own statement (on either engine) against
        // the whole select.
        m->setOwnFirstPage({});
        m->reload();
        QVERIFY(!m->firstPageOwn());
        const Read whole = read();
        QVERIFY(whole.count.has_value());
        if (!chooseClass)
            QCOMPARE(whole.rows.size(), qsizetype(GridModel::kFirstPage));
        m->setOwnFirstPage(own);
        m->reload();
        QVERIFY(m->firstPageOwn());
        same(read(), whole);
        if (QTest::currentTestFailed())
            return;
        // The later pages follow on from the whole select.
        m->fetchAll();
        QCOMPARE(qint64(m->fetchedCount()), *whole.count);

        // The operator's sort on a name column, and a filter on one: the
        // whole select, the same with the own statement set or not.
        const auto fallsBack = [&](const std::function<void()> &apply) {
            m->setOwnFirstPage(own);
            apply();
            QVERIFY(!m->firstPageOwn());
            const Read withOwn = read();
            m->setOwnFirstPage({});
            m->reload();
            same(withOwn, read());
            QVERIFY(withOwn.count.has_value());
            QVERIFY(!QTest::currentTestFailed());
        };
        fallsBack([&] { m->setSort(QStringLiteral("kh_name"), Qt::DescendingOrder); });
        m->setSort(QString(), Qt::AscendingOrder);
        fallsBack([&] { m->setFilter(GridFilter().contains(QStringLiteral("kh_name"), QStringLiteral("K0"))); });
        m->setFilter(GridFilter());
    }

    void salespersonWindow()
    {
        guikit::DialogScript dialogs;
        auto w = std::make_unique<TF_Ywyxstj>();
        w->show();
        DataGrid *docs = child<DataGrid>(w.get(), "cxGrid1View");
        QCOMPARE(docs->rowCount(), 3);
        QCOMPARE(guikit::columnTexts(docs, "fktype").count("退货支出"), 1);
        // The profit rate is a per-cent figure, not money: no currency sign.
        const int sale = guikit::rowOf(docs, "khname", "三号客户");
        QCOMPARE(docs->displayText(sale, "lrl"), QString("63.64"));
        QCOMPARE(docs->displayText(sale, "lr"), QString("￥70.00"));
        QVERIFY(!child<DataGrid>(w.get(), "cxGrid11View")->isEmpty());
        guikit::shot(w.get(), "TF_Ywyxstj_docs");
        // The filter dialog: warehouse and type set once, kept after the window closes.
        dialogs.on("TF_Ywyxstj_Cx", [](QDialog *d) {
            auto *ck = child<CodeComboBox>(d, "comCk");
            ck->setCurrentIndex(ck->findText("分仓库"));
            child<CodeComboBox>(d, "comDj")->setCurrentIndex(1);  // 销售单
            d->accept();
        });
        click(w.get(), "btn_Search1");
        QCOMPARE(docs->rowCount(), 1);
        w->hide();
        w->show();
        QCOMPARE(docs->rowCount(), 1);
        // Leaving the dialog without confirming keeps the filters, drops the customer.
        dialogs.on("TF_Ywyxstj_Cx", [](QDialog *d) { d->reject(); });
        click(w.get(), "btn_Search1");
        QCOMPARE(w->criteria().warehouseName, QString("分仓库"));
        QVERIFY(w->criteria().customerCode.isEmpty());
        // "所有仓库" and "所有单据" remove both; the dialog kept its type choice.
        dialogs.on("TF_Ywyxstj_Cx", [](QDialog *d) {
            QCOMPARE(child<CodeComboBox>(d, "comDj")->currentText(), QString("销售单"));
            QCOMPARE(child<CodeComboBox>(d, "comCk")->currentText(), QString("所有仓库"));
            child<CodeComboBox>(d, "comDj")->setCurrentIndex(0);
            d->accept();
        });
        click(w.get(), "btn_Search1");
        QCOMPARE(docs->rowCount(), 3);
        // The goods summary ignores the filters; the keyword shows only on the sold lines.
        w->innerPages()->setCurrentIndex(1);
        QCOMPARE(child<DataGrid>(w.get(), "cxGrid2View")->rowCount(), 3);
        QVERIFY(!child<KeywordEdit>(w.get(), "tkey")->isVisible());
        w->innerPages()->setCurrentIndex(2);
        QVERIFY(child<KeywordEdit>(w.get(), "tkey")->isVisible());
        // The staff tab: every named staff member, the commission of the one who sold.
        w->pages()->setCurrentIndex(1);
        DataGrid *staff = w->staffGrid();
        const int row = guikit::rowOf(staff, "u_sn", "100003");
        QVERIFY(row >= 0);
        staff->setCurrentRow(row);
        QCOMPARE(child<QLabel>(w.get(), "lblStaff")->text(), QString("王五"));
        QCOMPARE(w->customerGrid()->rowCount(), 3);
        QCOMPARE(w->customerGrid()->sum("hjje"), staff->value(row, "hjje").toDouble());
        guikit::shot(w.get(), "TF_Ywyxstj_staff");
        // F2 runs the first tab's search from the second tab too.
        w->innerPages()->setCurrentIndex(0);
        db::execSql("delete from jxc_goodslist where gl_flag='xt'");
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &f2);
        QCOMPARE(docs->rowCount(), 2);
    }

    // The printed documents list runs by salesperson, whatever the grid's
    // order (newest first): 李四's sale prints before 王五's newer one.
    void documentsPrintBySalesperson()
    {
        addHandler(QStringLiteral("100004"), QStringLiteral("李四"));
        auditTrade(doc(QStringLiteral("XS %1 : G1 1x30 cost=10"), "100004"));
        TradeDoc later = parseDoc(QStringLiteral("XS %1 : G1 1x30 cost=10").arg(day(28)));
        later.handler = "100003";
        auditTrade(later);
        TF_Ywyxstj w;
        w.show();
        DataGrid *docs = child<DataGrid>(&w, "cxGrid1View");
        if (QDate::currentDate().day() > 1)  // the newer sale is on a later day
            QCOMPARE(docs->text(0, "uname"), QString("王五"));
        guikit::ReportCapture capture;
        click(&w, "btn_Prin");
        QCOMPARE(capture.runs.size(), 1);
        QCOMPARE(capture.runs.first().templateName(), QString("ywyxsdjb.fr3"));
        const QString text = guikit::pdfText(capture.runs.first().report);
        QVERIFY2(text.contains(QStringLiteral("李四")) && text.contains(QStringLiteral("王五")), qPrintable(text));
        QVERIFY2(text.indexOf(QStringLiteral("李四")) < text.indexOf(QStringLiteral("王五")), qPrintable(text));
    }

    // By keyboard alone: a period typed in the first picker, F2 from there
    // searches it; Esc closes an open partner panel first, then the window.
    void keyboardPass_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *f : {"TF_Shdzd", "TF_Fhdzd", "TF_Xsmltj", "TF_Fhcb", "TF_Ywyxstj"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void keyboardPass()
    {
        QFETCH(QString, form);
        const std::unique_ptr<QDialog> w = statementWindow(form);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto *grid = child<DataGrid>(w.get(), "cxGrid1View");
        const int rows = grid->rowCount();
        QVERIFY(rows > 0);
        auto *from = child<QDateEdit>(w.get(), "tdate1");
        auto *to = child<QDateEdit>(w.get(), "tdate2");
        from->setFocus();
        QVERIFY(from->hasFocus());
        // Next year, typed: the year section first.
        const int year = QDate::currentDate().year() + 1;
        from->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(from, QString::number(year));
        QCOMPARE(from->date().year(), year);
        to->setDate(QDate(year, 12, 31));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(grid->rowCount(), 0);
        from->setFocus();
        from->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(from, QString::number(year - 1));
        to->setDate(QDate::currentDate());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(grid->rowCount(), rows);
        auto *stat = qobject_cast<StatWindow *>(w.get());
        if (PartnerPanel *panel = stat ? stat->partnerPanel() : nullptr) {
            panel->open(true);
            QVERIFY(panel->isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!panel->isVisible());
            QVERIFY(w->isVisible());
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    void boundOperatorFilterDialog()
    {
        accountskit::loginWarehouseKeeper("100002");
        TF_Ywyxstj_Cx d;
        d.prepare();
        QCOMPARE(d.warehouseCombo()->count(), 1);
        QCOMPARE(d.warehouseCombo()->itemText(0), QString("分仓库"));
        QCOMPARE(d.warehouseName(), QString("分仓库"));
        // An operator named in no warehouse: the statements' combo is empty, the list too.
        db::execSql("update jxc_ckxx set ck_asn=''");
        TF_Fhdzd w;
        w.show();
        QCOMPARE(child<CodeComboBox>(&w, "comCk")->count(), 0);
        QVERIFY(w.grid()->isEmpty());
    }

private:
    std::unique_ptr<accountskit::AccountsSet> m_set;
};

JXC_TEST_CLASS(TestStatWindows2)
#include "tst_statwindows2.moc"
