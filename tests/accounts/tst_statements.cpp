// The period statements over the stock ledger: receipt and delivery
// statements, gross profit and cost of goods issued, and the first tab of
// the salesperson statistics, on small ledgers posted by the real audits;
// the columns and prints each operator's rights allow; the date index.
#include "testregistry.h"

#include "accountskit.h"
#include "fixture.h"

#include "accounts/fhcb.h"
#include "accounts/inoutlogic.h"
#include "accounts/shdzd.h"
#include "accounts/statbase.h"
#include "accounts/xsml.h"
#include "accounts/ywyx.h"
#include "accounts/accountkinds.h"
#include "accounts/commission.h"
#include "accounts/voucherlogic.h"
#include "core/base/context.h"

#include <QScopeGuard>
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/transaction.h"
#include "report/reportdataset.h"
#include "ui/gridmodel.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace jxc;
using namespace jxc::accounts;
using namespace ledgerkit;

namespace {

const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);

// "v1|v2|..." of the given fields, one entry per row.
QStringList rowsOf(const AccountSql &q, const QString &fields)
{
    QStringList out;
    if (q.sql.isEmpty())
        return out;
    for (const QVariantMap &r : db::selectRows(q.sql, q.binds)) {
        QStringList cells;
        for (const QString &f : fields.split(QLatin1Char(',')))
            cells << db::valueText(r.value(f));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The statements of the ledger's period rows: the receipt and delivery
// statements, the gross profit and cost issued lists and summaries.
QList<QPair<QString, AccountSql>> periodStatements(const StatementCriteria &s, const ProfitCriteria &p)
{
    return {
        {"receipt", PartnerStatement(PartnerStatement::Side::Receipt).listSql(s)},
        {"delivery", PartnerStatement(PartnerStatement::Side::Delivery).listSql(s)},
        {"gross profit list", GrossProfit().listSql(p)},
        {"gross profit summary", GrossProfit().summarySql(p)},
        {"cost list", IssueCost().listSql(p)},
        {"cost summary", IssueCost().summarySql(p)},
    };
}

double sumOf(const AccountSql &q, const QString &field)
{
    double s = 0;
    for (const QVariantMap &r : db::selectRows(q.sql, q.binds))
        s += r.value(field).toDouble();
    return s;
}

QStringList captions(const ColumnSet &s)
{
    QStringList out;
    for (const StatColumn &c : s)
        out << c.caption;
    return out;
}

// The fields of every table of the print over its dataset.
QStringList printedFields(const report::Report &r)
{
    QStringList out;
    for (const report::ReportBand &b : r.page.bands)
        for (const auto &o : b.objects)
            if (auto *t = dynamic_cast<const report::TableObject *>(o.get()))
                for (const report::TableColumn &c : t->columns)
                    out << c.field;
    return out;
}

void rights(bool costRight, bool saleRight)
{
    ctx().gShowCostPrice = costRight;
    ctx().gShowSalePrice = saleRight;
}

StatementCriteria period()
{
    StatementCriteria c;
    c.from = kFrom;
    c.to = kTo;
    return c;
}

ProfitCriteria profitPeriod()
{
    ProfitCriteria c;
    c.from = kFrom;
    c.to = kTo;
    return c;
}

// A period over every date the ledger may hold.
ProfitCriteria allTime()
{
    ProfitCriteria c;
    c.from = QDate(2000, 1, 1);
    c.to = QDate(9999, 12, 31);
    return c;
}

// SQLite's own query plan of `sql` (explain query plan), its steps in order.
QStringList sqlitePlan(const QString &sql, const QVariantList &binds)
{
    QStringList plan;
    QSqlQuery e = db::run(QStringLiteral("explain query plan ") + sql, binds);
    while (e.next())
        plan << e.value(QStringLiteral("detail")).toString();
    return plan;
}

SalespersonCriteria staffPeriod()
{
    SalespersonCriteria c;
    c.from = kFrom;
    c.to = kTo;
    return c;
}

TradeDoc doc(const QString &spec, const QString &handler = QStringLiteral("100001"))
{
    TradeDoc d = parseDoc(spec);
    d.handler = handler;
    return d;
}

} // namespace

class TestStatements : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_set = std::make_unique<accountskit::AccountsSet>();
        db::execSql("insert into jxc_goodsclass (gc_sn,gc_name,gc_key,gc_pid,gc_cid) values ('1001','饮料',9,2,3)");
        db::execSql("update jxc_goods set gc_sn='1001' where g_sn='G2'");
        rights(true, true);
        // Before the period: stock in both warehouses.
        auditTrade(doc("CJ 2024-02-01 : G1 100x10; G2 100x20; G3 100x5"));
        auditTrade(doc("CJ 2024-02-01 wh=100002 : G1 100x10; G2 100x20"));
    }
    void cleanup() { m_set.reset(); }

    void receiptStatement()
    {
        addSupplier("100003", "别家供货商");
        auditTrade(doc("CJ 2024-03-02 : G1 10x10; G2 5x20"));
        auditTrade(doc("CT 2024-03-04 : G1 3x10"));
        auditTrade(doc("CJ 2024-03-05 partner=100003 : G3 1x5"));
        postProduction("SC2403060001", "2024-03-06", "100001", false, {{"G3", 4, 5}});
        postProduction("ST2403070001", "2024-03-07", "100001", true, {{"G3", 1, 5}});
        const PartnerStatement shd(PartnerStatement::Side::Receipt);
        StatementCriteria c = period();
        c.partnerCode = "100002";
        // Receipts positive, returns negative, newest first; the sums are the net.
        QCOMPARE(rowsOf(shd.listSql(c), "gl_flag,g_sn,gl_sl,gl_zje"),
                 (QStringList{"ct|G1|-3|-30", "cj|G2|5|100", "cj|G1|10|100"}));
        QCOMPARE(sumOf(shd.listSql(c), "gl_zje"), 170.0);
        // A department: only its production receipts and rework returns.
        c.partnerCode = "d100002";
        QCOMPARE(rowsOf(shd.listSql(c), "gl_flag,gl_sl"), (QStringList{"st|-1", "sc|4"}));
        // No partner: all four kinds of every partner, none of the period's edges.
        c.partnerCode.clear();
        QCOMPARE(shd.listSql(c).sql.isEmpty(), false);
        QCOMPARE(rowsOf(shd.listSql(c), "gl_flag").size(), 6);
        // The keyword (number, name or search code of the goods).
        c.key = "G3";
        QCOMPARE(rowsOf(shd.listSql(c), "gl_flag"), (QStringList{"st", "sc", "cj"}));
    }

    void deliveryStatement()
    {
        auditTrade(doc("XS 2024-03-02 : G1 2x30; G2 1x50"));
        auditTrade(doc("XT 2024-03-03 : G1 1x30"));
        const QList<qint64> ly = postRequisition("LY2403040001", "2024-03-04", "100001", {{"G2", 3, 20}});
        postDeptReturn("LT2403050001", "2024-03-05", "100001", {{ly.first(), {"G2", 1, 20}}});
        const PartnerStatement fhd(PartnerStatement::Side::Delivery);
        StatementCriteria c = period();
        c.partnerCode = "100002";
        QCOMPARE(rowsOf(fhd.listSql(c), "gl_flag,g_sn,gl_sl,gc_name"),
                 (QStringList{"xt|G1|-1|默认类别", "xs|G2|1|饮料", "xs|G1|2|默认类别"}));
        c.partnerCode = "d100002";
        QCOMPARE(rowsOf(fhd.listSql(c), "gl_flag,gl_sl"), (QStringList{"lt|-1", "ly|3"}));
        // The class is matched exactly: the root's child lists only its own goods.
        c.partnerCode.clear();
        c.classCode = "1001";
        QCOMPARE(rowsOf(fhd.listSql(c), "gl_flag,g_sn"), (QStringList{"lt|G2", "ly|G2", "xs|G2"}));
        c.classCode = "1000";
        QCOMPARE(rowsOf(fhd.listSql(c), "g_sn"), (QStringList{"G1", "G1"}));
    }

    void deletedGoodsOnlyInReceipts()
    {
        auditTrade(doc("CJ 2024-03-02 : G4 2x10"));
        auditTrade(doc("XS 2024-03-03 : G4 1x30"));
        db::execSql("delete from jxc_goods where g_sn='G4'");
        StatementCriteria c = period();
        c.key = "G4";
        QCOMPARE(rowsOf(PartnerStatement(PartnerStatement::Side::Receipt).listSql(c), "g_sn"), QStringList{"G4"});
        QVERIFY(rowsOf(PartnerStatement(PartnerStatement::Side::Delivery).listSql(c), "g_sn").isEmpty());
    }

    void warehouseChoiceAndBinding()
    {
        auditTrade(doc("CJ 2024-03-02 : G1 1x10"));
        auditTrade(doc("CJ 2024-03-03 wh=100002 : G1 2x10"));
        const PartnerStatement shd(PartnerStatement::Side::Receipt);
        StatementCriteria c = period();
        QCOMPARE(warehouseChoices().first().second, QString("所有仓库"));
        c.warehouse = "100002";
        QCOMPARE(rowsOf(shd.listSql(c), "ck_sn,gl_sl"), QStringList{"100002|2"});

        accountskit::loginWarehouseKeeper("100002");
        // Only his warehouse, no "all" item; the list holds only its rows.
        QCOMPARE(warehouseChoices(), (QList<QPair<QString, QString>>{{"100002", "分仓库"}}));
        c.warehouse = kAllWarehouses;
        QCOMPARE(rowsOf(shd.listSql(c), "ck_sn,gl_sl"), QStringList{"100002|2"});

        // Bound to no warehouse: an empty combo, no statement, no error.
        db::execSql("update jxc_ckxx set ck_asn=''");
        QVERIFY(warehouseChoices().isEmpty());
        c.warehouse.clear();
        QVERIFY(shd.listSql(c).sql.isEmpty());
        ProfitCriteria p = profitPeriod();
        p.warehouse.clear();
        QVERIFY(GrossProfit().listSql(p).sql.isEmpty());
        QVERIFY(GrossProfit().summarySql(p).sql.isEmpty());
        QCOMPARE(PartnerStatement(PartnerStatement::Side::Delivery).print(c).dataset("fhdzd")->rowCount(), 0);
    }

    void sourcePreviewTemplates_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("templateName");
        QTest::newRow("rework return") << "ST2403010001" << "SC" << "sctkd2.fr3";
        QTest::newRow("production receipt") << "SC2403010001" << "SC" << "scrkd2.fr3";
        QTest::newRow("requisition") << "LY2403010001" << "LY" << "bmlyd2.fr3";
        QTest::newRow("department return") << "LT2403010001" << "LY" << "bmthd2.fr3";
        QTest::newRow("sale") << "XS2403010001" << "XS" << "spxs4.fr3";
    }
    void sourcePreviewTemplates()
    {
        QFETCH(QString, number);
        QFETCH(QString, type);
        QFETCH(QString, templateName);
        // The templates the rights chose, never the fixed full ones.
        ctx().gTemplateScrkd = "scrkd2.fr3";
        ctx().gTemplateSctkd = "sctkd2.fr3";
        ctx().gTemplateBmlyd = "bmlyd2.fr3";
        ctx().gTemplateBmthd = "bmthd2.fr3";
        ctx().gTemplateSpxs = "spxs4.fr3";
        const PartnerStatement shd(PartnerStatement::Side::Receipt);
        const PartnerStatement fhd(PartnerStatement::Side::Delivery);
        const bool receipt = number.startsWith("S");
        const SourcePreview *p = findSourcePreview(receipt ? shd.previews() : fhd.previews(), number);
        QVERIFY(p);
        QCOMPARE(p->linesCode, type);
        QCOMPARE(p->templateFile(), templateName);
        // A statement previews only its own kinds.
        QVERIFY(!findSourcePreview(receipt ? fhd.previews() : shd.previews(), number));
    }

    void statementPrints()
    {
        auditTrade(doc("XS 2024-03-02 : G1 2x30"));
        const PartnerStatement fhd(PartnerStatement::Side::Delivery);
        report::Report r = fhd.print(period());
        QCOMPARE(r.variable("title"), QString("发货对帐单"));
        QCOMPARE(r.variable("date1"), QString("2024-03-01"));
        QVERIFY(printedFields(r).contains("gl_zje"));
        // Without the sale right the prices are neither shown nor printed.
        rights(true, false);
        QVERIFY(!fhd.canPrint());
        QVERIFY(!captions(fhd.columns()).contains("总金额"));
        r = fhd.print(period());
        QVERIFY(!printedFields(r).contains("gl_zje"));
        QVERIFY(!r.dataset("fhdzd")->fields().contains("gl_dj"));
        QCOMPARE(printedFields(r), fieldsOf(fhd.columns()));
        // The footer's amount sum goes with its column; the quantity's stays.
        QStringList texts;
        for (const report::ReportBand &b : r.page.bands)
            for (const auto &o : b.objects)
                if (auto *t = dynamic_cast<const report::TextObject *>(o.get()))
                    texts << t->text;
        QVERIFY(!texts.join(' ').contains("gl_zje"));
        QVERIFY(texts.join(' ').contains("gl_sl"));
        const QString pdf = accountskit::pdfText(r);
        QVERIFY2(pdf.contains("发货对帐单") && pdf.contains("商品1") && !pdf.contains("总金额"), qPrintable(pdf));
    }

    void grossProfit()
    {
        addCustomer("100003", "三号客户");
        auditTrade(doc("XS 2024-03-02 : G1 4x30 cost=10; G2 1x50 cost=20"));
        auditTrade(doc("XS 2024-03-03 partner=100003 wh=100002 : G1 1x30 cost=10"));
        auditTrade(doc("XT 2024-03-05 : G1 1x30 cost=10"));
        const GrossProfit gp;
        ProfitCriteria c = profitPeriod();
        // Per goods (descending) and customer; the return lowers quantity,
        // sale, cost and profit.
        QCOMPARE(rowsOf(gp.summarySql(c), "g_sn,kh_name,zsl,zje,glzcb,zlr"),
                 (QStringList{"G2|新华客户|1|50|20|30", "G1|新华客户|3|90|30|60", "G1|三号客户|1|30|10|20"}));
        // The keyword also matches the warehouse's name.
        c.key = "分仓";
        QCOMPARE(rowsOf(gp.listSql(c), "g_sn,ghs_sn"), QStringList{"G1|100003"});
        c.key.clear();
        c.classCode = "1001";
        QCOMPARE(rowsOf(gp.listSql(c), "g_sn,glcbj,xslr"), QStringList{"G2|20|30"});
        QCOMPARE(rowsOf(gp.summarySql(c), "g_sn"), QStringList{"G2"});
        c.classCode.clear();
        c.warehouse = "100002";
        QCOMPARE(rowsOf(gp.summarySql(c), "g_sn,zsl"), QStringList{"G1|1"});
    }

    void issueCost()
    {
        auditTrade(doc("XS 2024-03-02 : G1 2x30 cost=10"));
        auditTrade(doc("XS 2024-03-03 : G2 1x50 cost=20"));
        postRequisition("LY2403040001", "2024-03-04", "100001", {{"G1", 3, 10}});
        const IssueCost ic;
        ProfitCriteria c = profitPeriod();
        // A requisition row has no cost and adds none.
        QCOMPARE(rowsOf(ic.listSql(c), "gl_flag,g_sn,gl_cbj,zje"),
                 (QStringList{"ly|G1||", "xs|G2|20|20", "xs|G1|10|20"}));
        QCOMPARE(rowsOf(ic.summarySql(c), "g_sn,ghs_name,zsl,zje"),
                 (QStringList{"G1|新华客户|2|20", "G1|生产部|3|", "G2|新华客户|1|20"}));
        // The keyword narrows the list, never the summary.
        c.key = "G2";
        QCOMPARE(rowsOf(ic.listSql(c), "g_sn"), QStringList{"G2"});
        QCOMPARE(rowsOf(ic.summarySql(c), "g_sn").size(), 3);
        c.key.clear();
        c.partnerCode = "d100002";
        QCOMPARE(rowsOf(ic.listSql(c), "gl_flag"), QStringList{"ly"});
    }

    // Codes and names compare without regard to case: rows whose goods code
    // or partner name differ in case only fall into one group of either
    // summary, which shows one of their spellings, on both engines, for a
    // short period as over the whole ledger.
    void summariesGroupWithoutCase_data()
    {
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("allTime");
        for (const bool cost : {false, true}) {
            QTest::addRow("%s, month", cost ? "cost issued" : "gross profit") << cost << false;
            QTest::addRow("%s, all time", cost ? "cost issued" : "gross profit") << cost << true;
        }
    }
    void summariesGroupWithoutCase()
    {
        QFETCH(bool, cost);
        QFETCH(bool, allTime);
        auditTrade(doc("XS 2024-03-02 : G1 2x30 cost=10"));
        auditTrade(doc("XS 2024-03-03 : G1 1x30 cost=10"));
        auditTrade(doc("XS 2024-03-04 : G2 1x50 cost=20"));
        db::execSql("update jxc_goodslist set g_sn='g1',ghs_name='Shop' where gl_kdrq like '2024-03-03%'");
        db::execSql("update jxc_goodslist set ghs_name='SHOP' where gl_kdrq like '2024-03-02%'");
        const ProfitCriteria c = allTime ? ::allTime() : profitPeriod();
        const QStringList rows = cost ? rowsOf(IssueCost().summarySql(c), "g_sn,ghs_name,zsl,zje")
                                      : rowsOf(GrossProfit().summarySql(c), "g_sn,kh_name,zsl,zje");
        QCOMPARE(rows.size(), 2);
        const int g1 = rows.at(0).startsWith("G2") ? 1 : 0;
        QCOMPARE(rows.at(g1).section('|', 0, 0).toUpper(), QString("G1"));
        QCOMPARE(rows.at(g1).section('|', 2), cost ? QString("3|30") : QString("3|90"));
        if (cost)
            QCOMPARE(rows.at(g1).section('|', 1, 1).toUpper(), QString("SHOP"));
    }

    void profitColumnsFollowRights_data()
    {
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("sale");
        QTest::addColumn<QStringList>("gpList");
        QTest::addColumn<QStringList>("gpSummary");
        QTest::addColumn<QStringList>("icSummary");
        QTest::addColumn<bool>("print");
        const QStringList all{"成本价", "成本额", "销售价", "销售额", "毛利"};
        QTest::newRow("both") << true << true << all << QStringList{"销售成本", "销售额", "毛利"} << QStringList{"成本"}
                              << true;
        QTest::newRow("cost only") << true << false << QStringList{"成本价", "成本额"} << QStringList{"销售成本"}
                                   << QStringList{} << false;
        QTest::newRow("sale only") << false << true << QStringList{"销售价", "销售额"} << QStringList{"销售额"}
                                   << QStringList{} << false;
        QTest::newRow("none") << false << false << QStringList{} << QStringList{} << QStringList{} << false;
    }
    void profitColumnsFollowRights()
    {
        QFETCH(bool, cost);
        QFETCH(bool, sale);
        QFETCH(QStringList, gpList);
        QFETCH(QStringList, gpSummary);
        QFETCH(QStringList, icSummary);
        QFETCH(bool, print);
        rights(cost, sale);
        const QStringList priced{"成本价", "成本额", "销售价", "销售额", "毛利", "销售成本", "成本", "总成本", "单价", "总金额"};
        auto pricedOf = [&](const ColumnSet &s) {
            QStringList out;
            for (const QString &c : captions(s))
                if (priced.contains(c))
                    out << c;
            return out;
        };
        QCOMPARE(pricedOf(GrossProfit().listColumns()), gpList);
        QCOMPARE(pricedOf(GrossProfit().summaryColumns()), gpSummary);
        QCOMPARE(pricedOf(IssueCost().summaryColumns()), icSummary);
        QCOMPARE(GrossProfit().canPrint(), print);
        QCOMPARE(IssueCost().canPrint(), print);
        // The quantities stay whatever the rights.
        QVERIFY(captions(GrossProfit().summaryColumns()).contains("销售数量"));
        // A print never carries what the grid hides.
        auditTrade(doc("XS 2024-03-02 : G1 2x30 cost=10"));
        const report::Report r = GrossProfit().summaryPrint(profitPeriod());
        QCOMPARE(printedFields(r), fieldsOf(GrossProfit().summaryColumns()));
        QCOMPARE(r.dataset("xsmlhzb")->fields(), fieldsOf(GrossProfit().summaryColumns()));
    }

    void salespersonDocuments()
    {
        addCustomer("100003", "三号客户");
        auditTrade(doc("XS 2024-03-02 : G1 2x30 cost=10", "100002"));
        auditTrade(doc("XS 2024-03-03 partner=100003 wh=100002 payable=0 paid=0 : G1 1x0 cost=10 gift", "100001"));
        auditTrade(doc("XT 2024-03-05 : G1 1x30 cost=10", "100002"));
        const SalespersonStats st;
        SalespersonCriteria c = staffPeriod();
        QCOMPARE(rowsOf(st.documentsSql(c), "rq,uname,fktype,yfje,sfje,lr,lrl,khname,ckname"),
                 (QStringList{"2024-03-05|张会计|退货支出|-30|-30|-20|66.67|新华客户|主仓库",
                              "2024-03-03|默认员工|销售付款|0|0|-10|0|三号客户|分仓库",
                              "2024-03-02|张会计|销售付款|60|60|40|66.67|新华客户|主仓库"}));
        c.staff = "张会计";
        QCOMPARE(rowsOf(st.documentsSql(c), "fktype").size(), 2);
        c.documentType = "退货单";
        QCOMPARE(rowsOf(st.documentsSql(c), "fktype"), QStringList{"退货支出"});
        c.documentType = "付款单";
        QVERIFY(rowsOf(st.documentsSql(c), "djh").isEmpty());
        c = staffPeriod();
        c.warehouseName = "分仓库";
        QCOMPARE(rowsOf(st.documentsSql(c), "uname"), QStringList{"默认员工"});
        c.warehouseName.clear();
        c.customerCode = "100003";
        QCOMPARE(rowsOf(st.documentsSql(c), "uname"), QStringList{"默认员工"});
        // A typed staff text is a value, not a piece of the statement.
        c = staffPeriod();
        c.staff = "x' or '1'='1";
        QVERIFY(rowsOf(st.documentsSql(c), "djh").isEmpty());
        // The breakdown of a document; other numbers have none.
        const QString xs = value("select gl_djh from jxc_lsxsd where u_sn='100002'");
        QCOMPARE(rowsOf(st.documentLinesSql(xs), "g_sn,g_name,sl,dj,zje,cbj,zcb"), QStringList{"G1|商品1|2|30|60|10|20"});
        QVERIFY(st.documentLinesSql("LY2403040001").sql.isEmpty());
    }

    void salespersonGoodsAndLines()
    {
        addCustomer("100003", "三号客户");
        auditTrade(doc("XS 2024-03-02 : G1 2x30 cost=10; G2 1x50 cost=20", "100002"));
        auditTrade(doc("XS 2024-03-03 partner=100003 wh=100002 : G1 1x30 cost=10", "100002"));
        auditTrade(doc("XT 2024-03-05 : G1 1x30 cost=10", "100002"));
        const SalespersonStats st;
        SalespersonCriteria c = staffPeriod();
        c.staff = "张会计";
        c.customerCode = "100003";
        c.warehouseName = "分仓库";
        c.documentType = "销售单";
        c.key = "nothing like this";
        // Customer, warehouse, type and keyword leave the goods summary alone.
        QCOMPARE(rowsOf(st.goodsSql(c), "g_sn,sl,zje,lr"), (QStringList{"G1|2|60|40", "G2|1|50|30"}));
        QVERIFY(rowsOf(st.linesSql(c), "gl_djh").isEmpty());
        c.key = "G1";
        QCOMPARE(rowsOf(st.linesSql(c), "g_sn,gl_sl,ghs_name,lrl"), QStringList{"G1|1|三号客户|66.67"});
        c.documentType = "退货单";
        c.customerCode.clear();
        c.warehouseName.clear();
        QCOMPARE(rowsOf(st.linesSql(c), "gl_sl,gl_zje"), QStringList{"-1|-30"});
        // The breakdown of a goods item: its rows of the period and staff, by number.
        QCOMPARE(rowsOf(st.goodsRowsSql(c, "G1"), "gl_flag,gl_sl").size(), 3);
        c.staff = "默认员工";
        QVERIFY(rowsOf(st.goodsRowsSql(c, "G1"), "gl_flag").isEmpty());
    }

    void salespersonPrints()
    {
        auditTrade(doc("XS 2024-03-02 : G1 2x30 cost=10", "100002"));
        auditTrade(doc("XS 2024-03-03 : G1 1x30 cost=10", "100001"));
        auditTrade(doc("XS 2024-03-04 : G1 1x30 cost=10", "100002"));
        const SalespersonStats st;
        SalespersonCriteria c = staffPeriod();
        report::Report r = st.print(SalespersonStats::Tab::Documents, c);
        QCOMPARE(r.variable("title"), QString("所有员工销售明细单据表"));
        const report::ReportDataset *d = r.dataset("ywyxsdjb");
        QStringList names;
        for (int i = 0; i < d->rowCount(); ++i)
            names << d->value(i, "uname").toString();
        QCOMPARE(names, (QStringList{"张会计", "张会计", "默认员工"}));
        QCOMPARE(st.print(SalespersonStats::Tab::Goods, c).variable("title"), QString("所有员工商品销售汇总表"));
        c.staff = "张会计";
        QCOMPARE(st.print(SalespersonStats::Tab::Lines, c).variable("title"), QString("张会计商品销售明细表"));
        // Without the sale right no price or amount column reaches a print.
        rights(true, false);
        for (auto tab : {SalespersonStats::Tab::Documents, SalespersonStats::Tab::Goods, SalespersonStats::Tab::Lines}) {
            r = st.print(tab, c);
            const QStringList printed = printedFields(r);
            QCOMPARE(printed, fieldsOf(st.columns(tab)));
            for (const char *f : {"yfje", "sfje", "lr", "lrl", "zje", "gl_dj", "gl_zje", "gl_lr"})
                QVERIFY2(!printed.contains(QLatin1String(f)), f);
        }
        QVERIFY(printedFields(st.print(SalespersonStats::Tab::Lines, c)).contains("gl_cbj"));
    }

    // One month of a salesperson's business through the real audits: the
    // delivery statement, the gross-profit summary, his documents and his
    // staff row agree with each other and with the postings.
    void roadAcrossTheStatements()
    {
        ScriptedPrompter prompts;
        addHandler("100003", "王五");
        db::execSql("update jxc_user set u_tc=2 where u_sn='100003'");
        db::execSql("update jxc_goods set g_tclb=2,g_tc=5 where g_sn='G2'");
        db::execSql("update jxc_goods set g_tclb=1,g_tc=1 where g_sn='G3'");
        auditTrade(doc("XS 2024-03-02 paid=200 : G1 10x30 cost=10; G3 2x0 cost=5 gift", "100003"));
        auditTrade(doc("XS 2024-03-05 paid=200 : G2 4x50 cost=20", "100003"));
        auditTrade(doc("XT 2024-03-08 : G1 2x30 cost=10", "100003"));
        for (const auto &[code, amount] : {std::pair{"YS", 40.0}, std::pair{"SK", 100.0}}) {
            const VoucherLogic v(*voucherKind(QLatin1String(code)));
            const QString number = v.add({"100002", code == QLatin1String("YS") ? "2024-03-10" : "2024-03-12", "100003", amount, {}});
            QVERIFY(!number.isEmpty());
            QCOMPARE(v.audit(number), VoucherResult::Done);
        }
        StatementCriteria d = period();
        d.partnerCode = "100002";
        ProfitCriteria p = profitPeriod();
        p.partnerCode = "100002";
        SalespersonCriteria y = staffPeriod();
        y.staff = "王五";
        const QVariantMap staff = db::selectRows(Commission(kFrom, kTo).staffSql("100003").sql,
                                                 Commission(kFrom, kTo).staffSql("100003").binds).value(0);
        const double posted = number("select (select sum(ls_yfje) from jxc_lsxsd)+(select sum(th_yfje) from jxc_xsthd)");
        QCOMPARE(posted, 440.0);
        QCOMPARE(sumOf(PartnerStatement(PartnerStatement::Side::Delivery).listSql(d), "gl_zje"), posted);
        QCOMPARE(sumOf(GrossProfit().summarySql(p), "zje"), posted);
        QCOMPARE(sumOf(SalespersonStats().documentsSql(y), "yfje"), posted);
        QCOMPARE(staff.value("hjje").toDouble(), posted);
        // The profit alike, in the summary, the documents and the sold lines.
        const double profit = sumOf(GrossProfit().summarySql(p), "zlr");
        QCOMPARE(profit, 300.0 - 100 + 0 - 10 + 200 - 80 - 60 + 20);
        QCOMPARE(sumOf(SalespersonStats().documentsSql(y), "lr"), profit);
        QCOMPARE(sumOf(SalespersonStats().linesSql(y), "gl_lr"), profit);
        // Collected: paid on the documents, plus the collection, less the
        // registration; what is left is the customer's balance.
        QCOMPARE(staff.value("sfje").toDouble(), 400.0);
        QCOMPARE(staff.value("wfje").toDouble(), accountskit::storedBalance("kh", "100002"));
        // (400 - 200 of class 2) x 2 % + 2 units x 1 + 200 x 5 % - the gift's 2 units x 1.
        QCOMPARE(staff.value("tcje").toDouble(), 14.0);
        const AccountSql customers = Commission(kFrom, kTo).customerSql("100003");
        QCOMPARE(rowsOf(customers, "kh_sn,hjje,sfje,wfje"), (QStringList{"100001|0|0|0", "100002|440|400|40"}));
    }

    // For a one-month period of a ledger of several years every statement
    // over the ledger reads it through the date index, never scanning it
    // whole. The test reads SQLite's own query plan (explain query plan),
    // which a server does not give.
    void ledgerStatementsUseTheDateIndex()
    {
        if (jxctest::onServer())
            QSKIP("reads the query plan of the embedded SQLite engine");
        // The ledger's dates reach years before and after the month.
        db::execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn) values "
                    "('qc','PLANEDGE','2015-01-01','',''),('qc','PLANEDGE','2035-12-31','','')");
        const auto edges = qScopeGuard([] { db::execSql("delete from jxc_goodslist where gl_djh='PLANEDGE'"); });
        StatementCriteria s = period();
        ProfitCriteria p = profitPeriod();
        SalespersonCriteria y = staffPeriod();
        y.staff = "张会计";
        QList<QPair<QString, AccountSql>> statements = periodStatements(s, p);
        statements << QList<QPair<QString, AccountSql>>{
            {"documents", SalespersonStats().documentsSql(y)},
            {"goods", SalespersonStats().goodsSql(y)},
            {"lines", SalespersonStats().linesSql(y)},
            {"goods rows", SalespersonStats().goodsRowsSql(y, "G1")},
            {"staff", Commission(kFrom, kTo).staffSql()},
        };
        // The ledger as a (its rows), x or jxc_ix (the period's id list of a list).
        const QRegularExpression ledgerStep(QStringLiteral("\\b(SCAN|SEARCH) (a|x|jxc_ix)\\b"));
        for (const auto &[name, q] : statements) {
            const QStringList plan = sqlitePlan(q.sql, q.binds);
            int steps = 0;
            for (const QString &line : plan) {
                if (!ledgerStep.match(line).hasMatch())
                    continue;
                // The rows of the id list, each by its id.
                if (line.startsWith("SEARCH a USING INTEGER PRIMARY KEY (rowid=?)"))
                    continue;
                ++steps;
                // One goods item's rows are found through the goods index,
                // bounded by the period all the same.
                const QString index = name == "goods rows" ? "idx_jxc_goodslist_g_sn_ck_sn_gl_kdrq_id"
                                                           : "idx_jxc_goodslist_gl_kdrq_gl_flag";
                QVERIFY2(line.contains(QRegularExpression("^SEARCH (a|x|jxc_ix) USING (COVERING )?INDEX " + index))
                             && line.contains("gl_kdrq>? AND gl_kdrq<?"),
                         qPrintable(name + ": " + plan.join(" / ")));
            }
            QVERIFY2(steps > 0, qPrintable(name + ": " + plan.join(" / ")));
        }
    }

    // The lists shown newest first read a month's rows as an id list from
    // the date index and walk it backwards: the grid's first page reads its
    // own rows, sorts none of the period's, and lists the same rows in the
    // same order as the rows sorted by id.
    void monthListsSortNoRowsForTheFirstPage()
    {
        db::execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn) values "
                    "('qc','PLANEDGE','2015-01-01','',''),('qc','PLANEDGE','2035-12-31','','')");
        // Rows of every listed kind in the month, later ids on earlier dates.
        static const char *const kinds[] = {"cj", "xs", "xt", "ly"};
        for (int i = 1; i <= 24; ++i)
            db::execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ck_name,ghs_sn,gl_sl,gl_zje) "
                        "values (?,'PLANEDGE',?,'G1','100001','主仓库','100002',1,1)",
                        {QString::fromLatin1(kinds[i % 4]), QDate(2024, 3, 28).addDays(-i).toString(Qt::ISODate)});
        const auto edges = qScopeGuard([] { db::execSql("delete from jxc_goodslist where gl_djh='PLANEDGE'"); });
        StatementCriteria s = period();
        ProfitCriteria p = profitPeriod();
        const QList<QPair<QString, AccountSql>> lists{
            {"receipt", PartnerStatement(PartnerStatement::Side::Receipt).listSql(s)},
            {"delivery", PartnerStatement(PartnerStatement::Side::Delivery).listSql(s)},
            {"gross profit list", GrossProfit().listSql(p)},
            {"cost list", IssueCost().listSql(p)},
        };
        for (const auto &[name, q] : lists) {
            // SQLite's own query plan shows the sort; a server gives none
            // of it, the order of the rows is checked on both.
            if (!jxctest::onServer()) {
                const QString page = QStringLiteral("select * from (%1) jxc_grid_src limit 64").arg(q.sql);
                const QStringList plan = sqlitePlan(page, q.binds);
                QVERIFY2(!plan.join(" / ").contains("USE TEMP B-TREE FOR ORDER BY"),
                         qPrintable(name + ": " + plan.join(" / ")));
            }
            QStringList ids, sorted;
            for (QSqlQuery r = db::run(q.sql, q.binds); r.next();)
                ids << r.value(QStringLiteral("id")).toString();
            const QString bySort = QString(q.sql).replace(" order by a.id desc", " order by +a.id desc");
            for (QSqlQuery r = db::run(bySort, q.binds); r.next();)
                sorted << r.value(QStringLiteral("id")).toString();
            QVERIFY2(ids.size() > 1, qPrintable(name));
            QCOMPARE(ids, sorted);
        }
    }

    // On a server the first page of a list shown newest first stops after
    // its own rows: a period over most of the ledger walks the primary key
    // backwards (the period's rows are nearly every row, newest first), a
    // month reads its rows through the date index and sorts them instead of
    // walking the key past every newer row. The page as the grid reads it
    // (the select's order tied by every column), over 3,000 rows the
    // server's planner has statistics of.
    void newestFirstPageOnServer_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("backward");
        QTest::newRow("all time") << QDate(2000, 1, 1) << QDate(9999, 12, 31) << true;
        QTest::newRow("one month") << QDate(2021, 3, 1) << QDate(2021, 3, 31) << false;
    }
    void newestFirstPageOnServer()
    {
        if (!jxctest::onServer())
            QSKIP("reads the server's query plan");
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, backward);
        static const char *const kinds[] = {"cj", "xs", "xt", "ly", "sc"};
        QStringList kindList;
        for (const char *k : kinds)
            kindList << QStringLiteral("'%1'").arg(QLatin1String(k));
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ck_name,ghs_sn,gl_sl,gl_zje) "
                                   "select (array[%1])[1+i%5],'PLANKEY',to_char(date '2020-01-01'+i/2,'YYYY-MM-DD'),'G1',"
                                   "'100001','主仓库','100002',1,1 from generate_series(1,3000) i")
                        .arg(kindList.join(QLatin1Char(','))));
        const auto rows = qScopeGuard([] { db::execSql("delete from jxc_goodslist where gl_djh='PLANKEY'"); });
        // The server's statistics are the owner's to gather (a desk's analyze is skipped).
        jxctest::asOwner("analyze jxc_goodslist");
        StatementCriteria s;
        s.from = from;
        s.to = to;
        ProfitCriteria p;
        p.from = from;
        p.to = to;
        StatCriteria io;
        io.from = from;
        io.to = to;
        const QList<QPair<QString, AccountSql>> lists{
            {"receipt", PartnerStatement(PartnerStatement::Side::Receipt).listSql(s)},
            {"delivery", PartnerStatement(PartnerStatement::Side::Delivery).listSql(s)},
            {"gross profit list", GrossProfit().listSql(p)},
            {"cost list", IssueCost().listSql(p)},
            {"in/out receipts", inOutSql(*inOutDef(QStringLiteral("TF_Rktj")), io)},
        };
        for (const auto &[name, q] : lists) {
            QVERIFY2(!q.sql.isEmpty(), qPrintable(name));
            QSqlQuery fields = db::run(QStringLiteral("select * from (%1) jxc_grid_src limit 0").arg(q.sql), q.binds);
            QStringList ties;
            for (int i = 1; i <= fields.record().count(); ++i)
                ties << QString::number(i);
            const QString page = QStringLiteral("select * from (%1, %2) jxc_grid_src limit 64 offset 0").arg(q.sql, ties.join(", "));
            QStringList plan;
            for (QSqlQuery e = db::run(QStringLiteral("explain ") + page, q.binds); e.next();)
                plan << e.value(0).toString().trimmed();
            const QString text = plan.join(" / ");
            QVERIFY2(text.contains("Index Scan Backward using jxc_goodslist_pkey") == backward, qPrintable(name + ": " + text));
        }
    }

    // On a server a month's statements (the lists and both summaries) are
    // planned without parallel workers even where the server's costs would
    // share their rows out: starting the workers costs more than reading a
    // month's rows through the date index.
    void shortPeriodReadsSerially()
    {
        if (!jxctest::onServer())
            QSKIP("reads the server's query plan");
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ck_name,ghs_sn,ghs_name,gl_sl,gl_zje) "
                                   "select (array['cj','xs','xt','ly','sc'])[1+i%5],'PLANKEY',"
                                   "to_char(date '2020-01-01'+i/2,'YYYY-MM-DD'),'G1','100001','主仓库','100002','客户',1,1 "
                                   "from generate_series(1,3000) i"));
        const auto rows = qScopeGuard([] { db::execSql("delete from jxc_goodslist where gl_djh='PLANKEY'"); });
        jxctest::asOwner("analyze jxc_goodslist");
        StatementCriteria s;
        s.from = QDate(2021, 3, 1);
        s.to = QDate(2021, 3, 31);
        ProfitCriteria p;
        p.from = s.from;
        p.to = s.to;
        for (const auto &[name, q] : periodStatements(s, p)) {
            QVERIFY2(!q.sql.isEmpty(), qPrintable(name));
            // The grid's footers: count and sums over the statement.
            for (const QString &sql : {q.sql, QStringLiteral("select count(*) from (%1) jxc_grid_src").arg(q.sql)}) {
                const QString text = accountskit::serverPlanWithCheapWorkers(sql, q.binds);
                QVERIFY2(!text.contains("Gather") && !text.contains("Parallel"), qPrintable(name + ": " + text));
            }
        }
    }

    // The lists as their windows' grids run them: a month's statement has no
    // order of its own (the grid sorts by id and reads by id), its narrow
    // rows come through the date index and a page's rows by their ids
    // through the primary key, serially on a server; its ids sorted newest
    // first and a page read by them are the printed list's rows in its
    // order. A period over most of the ledger keeps the printed statement.
    void gridListsReadByTheirIds_data()
    {
        QTest::addColumn<QString>("list");
        for (const char *name : {"receipt", "delivery", "gross profit list", "cost list"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void gridListsReadByTheirIds()
    {
        QFETCH(QString, list);
        // 3,000 rows of five kinds over five months, every kind on every
        // day, ids rising with the date but for every third row; the
        // ledger's other rows reach four years later.
        if (jxctest::onServer())
            db::execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ck_name,ghs_sn,ghs_name,gl_sl,gl_zje,gl_zcb,gl_lr) "
                        "select (array['cj','xs','xt','ly','sc'])[1+i%5],'PLANKEY'||i,"
                        "to_char(date '2020-01-01'+case when i%3=0 then 150-i/20 else i/20 end,'YYYY-MM-DD'),"
                        "'G1','100001','主仓库','100002','客户',i%7+1,i%11+0.5,i%5,i%3 from generate_series(1,3000) i");
        else
            db::execSql("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ck_name,ghs_sn,ghs_name,gl_sl,gl_zje,gl_zcb,gl_lr) "
                        "select case i%5 when 0 then 'cj' when 1 then 'xs' when 2 then 'xt' when 3 then 'ly' else 'sc' end,"
                        "'PLANKEY'||i,date('2020-01-01',(case when i%3=0 then 150-i/20 else i/20 end)||' days'),"
                        "'G1','100001','主仓库','100002','客户',i%7+1,i%11+0.5,i%5,i%3 from n");
        const auto rows = qScopeGuard([] { db::execSql("delete from jxc_goodslist where gl_djh like 'PLANKEY%'"); });
        if (jxctest::onServer())
            jxctest::asOwner("analyze jxc_goodslist");
        const auto statementOf = [&list](const QDate &from, const QDate &to, bool ordered) {
            StatementCriteria s;
            s.from = from;
            s.to = to;
            ProfitCriteria p;
            p.from = from;
            p.to = to;
            if (list == "receipt")
                return PartnerStatement(PartnerStatement::Side::Receipt).listSql(s, ordered);
            if (list == "delivery")
                return PartnerStatement(PartnerStatement::Side::Delivery).listSql(s, ordered);
            if (list == "gross profit list")
                return GrossProfit().listSql(p, ordered);
            return IssueCost().listSql(p, ordered);
        };
        const auto idsOf = [](const QString &sql, const QVariantList &binds) {
            QList<qint64> ids;
            for (QSqlQuery r = db::run(sql, binds); r.next();)
                ids << r.value(QStringLiteral("id")).toLongLong();
            return ids;
        };
        const QDate from(2020, 3, 1);
        const QDate to(2020, 3, 31);
        const AccountSql printed = statementOf(from, to, true);
        const AccountSql grid = statementOf(from, to, false);
        QVERIFY(!printed.newestByGrid);
        QVERIFY(grid.newestByGrid && grid.fewRows);
        QVERIFY2(!GridModel::unorderedSql(grid.sql).isEmpty() && GridModel::unorderedSql(grid.sql) == grid.sql,
                 qPrintable(grid.sql));
        const QString narrow = QStringLiteral("select \"id\",\"gl_sl\" from (%1) jxc_grid_src").arg(grid.sql);
        QList<qint64> ids = idsOf(narrow, grid.binds);
        std::sort(ids.begin(), ids.end(), std::greater<qint64>());
        const QList<qint64> newest = idsOf(printed.sql, printed.binds);
        QVERIFY2(newest.size() > 64, qPrintable(QString::number(newest.size())));
        QCOMPARE(ids, newest);
        QVariantList pageBinds = grid.binds;
        QStringList marks;
        for (qsizetype i = 0; i < 64; ++i) {
            marks << QStringLiteral("?");
            pageBinds << ids.at(i);
        }
        const QString page = QStringLiteral("select * from (%1) jxc_grid_src where \"id\" in (%2) order by \"id\" desc")
                                 .arg(grid.sql, marks.join(QLatin1Char(',')));
        QCOMPARE(idsOf(page, pageBinds), newest.mid(0, 64));
        if (jxctest::onServer()) {
            const QString narrowPlan = accountskit::serverPlanWithCheapWorkers(narrow, grid.binds);
            QVERIFY2(!narrowPlan.contains("Gather") && !narrowPlan.contains("Parallel"), qPrintable(narrowPlan));
            const QString pagePlan = accountskit::serverPlanWithCheapWorkers(page, pageBinds);
            QVERIFY2(!pagePlan.contains("Gather") && pagePlan.contains("jxc_goodslist_pkey"), qPrintable(pagePlan));
        } else {
            const QString narrowPlan = sqlitePlan(narrow, grid.binds).join(" / ");
            QVERIFY2(narrowPlan.contains("SEARCH a USING INDEX idx_jxc_goodslist_gl_kdrq_gl_flag"), qPrintable(narrowPlan));
            QVERIFY2(!narrowPlan.contains(QRegularExpression("SCAN a( |$)")), qPrintable(narrowPlan));
            const QString pagePlan = sqlitePlan(page, pageBinds).join(" / ");
            QVERIFY2(pagePlan.contains("SEARCH a USING INTEGER PRIMARY KEY"), qPrintable(pagePlan));
            QVERIFY2(!pagePlan.contains(QRegularExpression("SCAN a( |$)")), qPrintable(pagePlan));
        }
        // Over most of the ledger the grid runs the printed statement.
        const AccountSql whole = statementOf(QDate(2000, 1, 1), QDate(9999, 12, 31), false);
        QVERIFY(!whole.newestByGrid && !whole.fewRows);
        QCOMPARE(whole.sql, statementOf(QDate(2000, 1, 1), QDate(9999, 12, 31), true).sql);
    }

    // A period over most of the ledger's dates reads the ledger by one scan,
    // not by the date index and a lookup of every row.
    void periodOverTheLedgerReadsByScan()
    {
        if (jxctest::onServer())
            QSKIP("reads the query plan of the embedded SQLite engine");
        const AccountSql q = GrossProfit().listSql(allTime());
        const QStringList plan = sqlitePlan(q.sql, q.binds);
        QVERIFY2(!plan.join(" / ").contains("idx_jxc_goodslist_gl_kdrq_gl_flag"), qPrintable(plan.join(" / ")));
    }

    // The cost issued summary over most of the ledger's dates groups the
    // ledger's index of every column it reads, in the grouping's order: no
    // row of the table is read and its grouping sorts nothing.
    void costSummaryOverTheLedgerGroupsItsIndex()
    {
        if (jxctest::onServer())
            QSKIP("reads the query plan of the embedded SQLite engine");
        const AccountSql q = IssueCost().summarySql(allTime());
        const QStringList plan = sqlitePlan(q.sql, q.binds);
        const QString text = plan.join(" / ");
        QVERIFY2(text.contains("SCAN a USING COVERING INDEX idx_jxc_goodslist_g_sn_ghs_name_"), qPrintable(text));
        QVERIFY2(!text.contains("TEMP B-TREE FOR GROUP BY"), qPrintable(text));
    }

    // The gross profit summary over most of the ledger's dates, without a
    // keyword, reads the ledger's partial index of its columns (the sales
    // and customer returns that name a partner) and no row of the table.
    // No other statement reads that index: not the summary with a keyword
    // (the goods and warehouse names are not in it) or over a month (the
    // date index), nor the other statements over the whole ledger, the
    // staff statements among them, whose kinds' term is the summary's.
    void onlyTheProfitSummaryReadsItsIndex()
    {
        if (jxctest::onServer())
            QSKIP("reads the query plan of the embedded SQLite engine");
        const QString index = "idx_jxc_goodslist_g_sn_ghs_sn_";
        const AccountSql all = GrossProfit().summarySql(allTime());
        const QString plan = sqlitePlan(all.sql, all.binds).join(" / ");
        QVERIFY2(plan.contains("SCAN a USING COVERING INDEX " + index), qPrintable(plan));

        ProfitCriteria keyed = allTime();
        keyed.key = "G1";
        ProfitCriteria customer = allTime();
        customer.partnerCode = "100001";
        SalespersonCriteria y;
        y.from = allTime().from;
        y.to = allTime().to;
        SalespersonCriteria one = y;
        one.staff = "张会计";
        QList<QPair<QString, AccountSql>> others = periodStatements(period(), profitPeriod());
        others << QList<QPair<QString, AccountSql>>{
            {"gross profit summary, keyword", GrossProfit().summarySql(keyed)},
            {"gross profit list, all time", GrossProfit().listSql(allTime())},
            {"cost summary, all time", IssueCost().summarySql(allTime())},
            {"documents", SalespersonStats().documentsSql(one)},
            {"goods", SalespersonStats().goodsSql(y)},
            {"lines", SalespersonStats().linesSql(one)},
            {"goods rows", SalespersonStats().goodsRowsSql(y, "G1")},
            {"staff", Commission(y.from, y.to).staffSql()},
        };
        for (const auto &[name, q] : std::as_const(others)) {
            const QString text = sqlitePlan(q.sql, q.binds).join(" / ");
            QVERIFY2(!text.contains(index), qPrintable(name + ": " + text));
        }
        // A customer's sums read the same index, still without the table.
        const AccountSql c = GrossProfit().summarySql(customer);
        const QString text = sqlitePlan(c.sql, c.binds).join(" / ");
        QVERIFY2(text.contains("USING COVERING INDEX " + index), qPrintable(text));
    }

    // The ledger's first and last date, read before every statistics search,
    // are two seeks of the date index's ends: the plan walks no index and no
    // table, and the values are the ledger's own ends.
    void ledgerDateRangeIsTwoSeeks()
    {
        // The plan is SQLite's own; the values are checked on both engines.
        if (!jxctest::onServer()) {
            QStringList plan;
            QSqlQuery e = db::run(QStringLiteral("explain query plan ") + ledgerDateRangeSql());
            while (e.next())
                plan << e.value(QStringLiteral("detail")).toString();
            const QString text = plan.join(" / ");
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\bSCAN (?!CONSTANT ROW)"))), qPrintable(text));
            QCOMPARE(plan.filter(QRegularExpression(QStringLiteral("^SEARCH jxc_goodslist USING COVERING INDEX "
                                                                   "idx_jxc_goodslist_gl_kdrq_gl_flag")))
                         .size(),
                     2);
        }
        QSqlQuery ends = db::run(ledgerDateRangeSql());
        QVERIFY(ends.next());
        QCOMPARE(ends.value(0).toString(), db::getSqlValue("select gl_kdrq from jxc_goodslist where gl_kdrq is not null order by gl_kdrq limit 1"));
        QCOMPARE(ends.value(1).toString(),
                 db::getSqlValue("select gl_kdrq from jxc_goodslist where gl_kdrq is not null order by gl_kdrq desc limit 1"));
    }

private:
    std::unique_ptr<accountskit::AccountsSet> m_set;
};

JXC_TEST_CLASS(TestStatements)
#include "tst_statements.moc"
