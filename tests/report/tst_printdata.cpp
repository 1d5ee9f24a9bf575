// Print data of stored documents: the line statements of every document type
// with their order and log rows, the header variables of every template key,
// the customer balances, and headers whose warehouse, handler or department
// row is gone.
#include "testregistry.h"

#include "documentfixture.h"
#include "reporttestutil.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/db/db.h"
#include "report/printdata.h"
#include "report/reportmodel.h"

#include <QFile>
#include <QTest>

using namespace jxc::report;
using namespace reporttest;

namespace {

// Collects one field over all rows as text, in row order, so a single comparison with an expected
// list checks the number of rows, their order and their values together. A dataset without rows
// gives an empty list.
QStringList column(const ReportDataset &data, const QString &field)
{
    QStringList out;
    for (int r = 0; r < data.rowCount(); ++r)
        out.append(data.value(r, field).toString());
    return out;
}

// Ordered by id, so the last entry is the newest log row. Callers use the list size as the row
// count and last() as the note just written.
QStringList logNotes()
{
    QStringList out;
    for (const QVariantMap &row : jxc::db::selectRows(QStringLiteral("select log_note from jxc_log order by id")))
        out.append(row.value(QStringLiteral("log_note")).toString());
    return out;
}

// Copies the whole variable set into a map. Comparing that map with an expected one fails for a
// missing name, a wrong text and also for a variable too many, which single lookups would not
// notice.
QMap<QString, QString> variables(const Report &r)
{
    QMap<QString, QString> out;
    for (const QString &n : r.variableNames())
        out.insert(n, r.variable(n));
    return out;
}

} // namespace

// Each test declares its own DocumentFixture before it touches the context or the database.
// Several tests delete or update rows and change parameters, so a new test should do the same and
// not rely on what an earlier one left.
class TestPrintData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty values list has a second meaning here: the statement itself must come back empty.
    // An empty log text does not mean that no row is written; PL and the unknown code still expect
    // a new row, only with an empty note.
    void linesOfEveryCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("djh");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("log");
        QTest::newRow("CJ") << "CJ" << kCgjh << "g_sn" << QStringList{kOil, kNoodle} << "打印采购进货单";
        QTest::newRow("CT") << "CT" << kCgth << "g_sn" << QStringList{kOil} << "打印采购退货单";
        QTest::newRow("XS") << "XS" << kSpxs << "g_sn" << QStringList{kOil, kWater, kNoodle} << "打印商品销售单";
        QTest::newRow("XT") << "XT" << kXsth << "g_sn" << QStringList{kOil} << "打印顾客退货单";
        QTest::newRow("DB") << "DB" << kKcdb << "g_sn" << QStringList{kOil, kWater} << "打印库存调拨单";
        QTest::newRow("PD") << "PD" << kKcpd << "g_sn" << QStringList{kOil, kNoodle} << "打印库存盘点单";
        QTest::newRow("BS") << "BS" << kBs << "g_sn" << QStringList{kOil} << "打印商品报损单";
        QTest::newRow("BY") << "BY" << kBy << "g_sn" << QStringList{kWater} << "打印商品报溢单";
        QTest::newRow("SC") << "SC" << kSc << "g_sn" << QStringList{kOil} << "打印生产入库单";
        QTest::newRow("ST") << "ST" << kSt << "g_sn" << QStringList{kOil} << "打印生产退回单";
        QTest::newRow("LY") << "LY" << kLy << "g_sn" << QStringList{kBox} << "打印部门领用单";
        QTest::newRow("LT") << "LT" << kLt << "g_sn" << QStringList{kBox} << "打印部门退回单";
        // A product line without material rows does not appear.
        QTest::newRow("JG") << "JG" << kJg << "pl_gsn" << QStringList{kBox, kTape} << "打印产品加工单";
        QTest::newRow("PL") << "PL" << kPlan << "pl_gsn" << QStringList{kBox} << "";
        // The field name stays empty because the test returns before it reads a column when no
        // lines are expected.
        QTest::newRow("exchange: no lines") << "XH" << kSpxs << "" << QStringList{} << "打印商品换货单";
        QTest::newRow("unknown code") << "ZZ" << kSpxs << "" << QStringList{} << "";
    }
    // First asks for the statement alone and checks its binding and its log row, then runs it and
    // compares one column. Finally it goes through printLines, which must log once more. The row
    // order is part of the comparison, so cs_dysx is fixed at 0 first.
    void linesOfEveryCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, djh);
        QFETCH(QString, field);
        QFETCH(QStringList, values);
        QFETCH(QString, log);
        DocumentFixture fixture;
        jxc::ctx().setParam(QStringLiteral("cs_dysx"), QStringLiteral("0"));
        // Only the difference to this count is checked, so rows that are already in the log do not
        // disturb the test.
        const int logsBefore = int(logNotes().size());
        const PrintSql sql = getPrintLinesSql(djh, code);
        QCOMPARE(sql.isEmpty(), values.isEmpty());
        QVERIFY2(!sql.sql.contains(djh), "the number is bound, not written into the statement");
        QStringList notes = logNotes();
        // Building the statement is what logs, not running it. The row is therefore expected here,
        // before any data is read, and also for codes that yield no statement.
        QCOMPARE(notes.size(), logsBefore + 1);
        QCOMPARE(notes.last(), log);
        QCOMPARE(jxc::db::getSqlValue(QStringLiteral("select a_name from jxc_log order by id desc limit 1")),
                 QStringLiteral("管理员"));
        if (values.isEmpty())
            return;
        // The document number travels in binds, so the statement text is useless alone; both parts
        // have to be handed on together.
        const ReportDataset data = ReportDataset::fromSql(sql.sql, sql.binds);
        QCOMPARE(column(data, field), values);
        // Previewing logs the same row again.
        printLines(djh, code);
        notes = logNotes();
        QCOMPARE(notes.size(), logsBefore + 2);
        QCOMPARE(notes.last(), log);
    }

    // Spot checks of columns that the templates read, beyond the goods code compared in
    // linesOfEveryCode. Each block takes one document type and the columns special to it.
    void columnsOfTheStatements()
    {
        DocumentFixture fixture;
        jxc::ctx().setParam(QStringLiteral("cs_dysx"), QStringLiteral("0"));
        const ReportDataset sale = printLines(kSpxs, QStringLiteral("XS"));
        // The third expected name ends in (赠品), so a statement that returned the name without this
        // suffix would fail here.
        QCOMPARE(column(sale, QStringLiteral("g_name")),
                 QStringList({"金龙鱼食用油", "农夫山泉", "康师傅红烧牛肉面(赠品)"}));
        QCOMPARE(sale.value(1, QStringLiteral("sj")).toDouble(), 27.75);  // 30 x 0.925
        // Checks only that the columns exist, whatever they hold. The field name doubles as the
        // failure message, so a lost column is named in the output.
        for (const char *f : {"dw_name", "gg_name", "color_name", "g_sptm", "g_sccs", "hj_name", "g_bz", "gl_djh"})
            QVERIFY2(sale.hasField(QString::fromLatin1(f)), f);
        QCOMPARE(sale.value(0, QStringLiteral("g_sptm")).toString(), QStringLiteral("6901234567892"));

        const ReportDataset count = printLines(kKcpd, QStringLiteral("PD"));
        // The two lines carry opposite signs, so a statement that dropped the sign or swapped the
        // lines would fail.
        QCOMPARE(column(count, QStringLiteral("cysl")), QStringList({"-1", "1"}));

        const ReportDataset loss = printLines(kBs, QStringLiteral("BS"));
        // Compares the full field list, in order. Adding, removing or moving a column in the BS
        // statement means changing this list too.
        QCOMPARE(loss.fields(), QStringList({"sl", "dj", "zje", "dnote", "gl_djh", "g_name", "dw_name", "gg_name",
                                             "color_name", "g_sn"}));
        QCOMPARE(loss.value(0, QStringLiteral("dnote")).toString(), QStringLiteral("外箱破损"));

        const ReportDataset jg = printLines(kJg, QStringLiteral("JG"));
        // Two name columns sit side by side in this statement: gname changes from row to row, in
        // step with the pl_gsn values kBox and kTape, while g_name repeats the same goods on both
        // rows. Mixing them up would print the wrong name.
        QCOMPARE(column(jg, QStringLiteral("gname")), QStringList({"包装纸箱", "封箱胶带"}));
        QCOMPARE(column(jg, QStringLiteral("ck_name")), QStringList({"主仓库", "主仓库"}));
        QCOMPARE(column(jg, QStringLiteral("g_name")), QStringList({"金龙鱼食用油", "金龙鱼食用油"}));

        // A purchase line without goods code is left out.
        DocumentFixture::insert(QStringLiteral("jxc_jhsp"), {{"gl_djh", kCgjh}, {"g_sn", ""}, {"jh_sl", 1}});
        // Two is the number of lines the receipt had before, kOil and kNoodle. The row just
        // inserted with an empty g_sn would make it three.
        QCOMPARE(printLines(kCgjh, QStringLiteral("CJ")).rowCount(), 2);
    }

    // The three goods are arranged so that entry order, code order and name order all differ. No
    // order can therefore pass for another one by accident.
    void lineOrder_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("dysx");
        QTest::addColumn<QStringList>("order");  // empty: no order clause
        const QStringList entry = {kWater, kOil, kNoodle};
        const QStringList byCode = {kOil, kNoodle, kWater};
        // The first characters decide: 农 is U+519C, 康 is U+5EB7 and 金 is U+91D1. A sort by pinyin
        // would give another result, so the expected list depends on the database comparing code
        // points.
        const QStringList byName = {kWater, kNoodle, kOil};  // 农 < 康 < 金 in code point order
        QTest::newRow("receipt, entry order") << "CJ" << "0" << entry;
        QTest::newRow("receipt, by code") << "CJ" << "1" << byCode;
        QTest::newRow("receipt, by name") << "CJ" << "2" << byName;
        // An empty setting and an unknown value such as 7 are treated alike: the statement then
        // has no order clause at all.
        QTest::newRow("receipt, no setting") << "CJ" << "" << QStringList{};
        QTest::newRow("sale, by code") << "XS" << "1" << byCode;
        QTest::newRow("sale, by name") << "XS" << "2" << byName;
        QTest::newRow("sale, other value") << "XS" << "7" << QStringList{};
        // Uses settings that would reorder a receipt or a sale. Both kinds of return must ignore
        // them and keep the order of entry.
        QTest::newRow("purchase return keeps entry order") << "CT" << "1" << entry;
        QTest::newRow("customer return keeps entry order") << "XT" << "2" << entry;
    }
    // Builds a small document from line rows alone, without a header, and reads it back through
    // the statement for its code.
    void lineOrder()
    {
        QFETCH(QString, code);
        QFETCH(QString, dysx);
        QFETCH(QStringList, order);
        DocumentFixture fixture;
        jxc::ctx().setParam(QStringLiteral("cs_dysx"), dysx);
        // CJ gives CJ24030100001, for example. The result is compared as a complete list, so the
        // number must not belong to a document that already has lines.
        const QString djh = code + QStringLiteral("24030100001");
        // The last branch takes whatever is left, which is XT at present. A further code in the
        // data table needs its own branch, or its lines would land in jxc_xsthsp.
        const QString table = code == QLatin1String("CJ")   ? QStringLiteral("jxc_jhsp")
                              : code == QLatin1String("XS") ? QStringLiteral("jxc_lsxssp")
                              : code == QLatin1String("CT") ? QStringLiteral("jxc_thsp")
                                                            : QStringLiteral("jxc_xsthsp");
        // The insertion sequence defines what entry order means in this test; it has to match the
        // entry list in the data function.
        for (const QString &g : {kWater, kOil, kNoodle})
            DocumentFixture::insert(table, {{"gl_djh", djh}, {"g_sn", g}, {"a_name", "管理员"}});
        const PrintSql sql = getPrintLinesSql(djh, code);
        // Without an order clause SQL promises no row order, so only the missing clause and the
        // row count of 3 are checked.
        if (order.isEmpty()) {
            QVERIFY2(!sql.sql.contains(QStringLiteral("order by")), qPrintable(sql.sql));
            QCOMPARE(ReportDataset::fromSql(sql.sql, sql.binds).rowCount(), 3);
        } else {
            QCOMPARE(column(ReportDataset::fromSql(sql.sql, sql.binds), QStringLiteral("g_sn")), order);
        }
    }

    // Compares the complete variable set of a receipt. The variable set beforehand is not in the
    // expected map, so the test also fails if old variables survive the call.
    void purchaseReceiptVariables()
    {
        DocumentFixture fixture;
        Report r;
        r.setVariable(QStringLiteral("ownVariable"), QStringLiteral("x"));  // the template's own: cleared
        setPrintVariables(r, kCgjh, QStringLiteral("cgjh"));
        // xxyf and xxsf hold the amounts in digits, yf and sf the same amounts in capitals: 1234
        // becomes 壹仟贰佰叁拾肆元整 and 1000 becomes 壹仟元整. The uName, checker and aName entries hold three
        // different names, so a join on the wrong user column shows up.
        const QMap<QString, QString> expected = {
            {"comName", "华东商贸有限公司"}, {"comTele", "0531-12345678"}, {"comAddress", "济南市历下区泉城路1号"},
            {"ckName", "门市仓"}, {"jhDate", "2024-01-05"}, {"uName", "张三"}, {"Note", "按合同到货"},
            {"checker", "李会计"}, {"xxyh", "0"}, {"xxyf", "1234"}, {"xxsf", "1000"},
            {"yf", "壹仟贰佰叁拾肆元整"}, {"sf", "壹仟元整"}, {"ghsName", "星光食品有限公司"}, {"ghsLxr", "王经理"},
            {"ghsTele", "0531-88886666"}, {"ghsAddress", "济南市槐荫区经十路88号"}, {"aName", "管理员"},
        };
        QCOMPARE(variables(r), expected);
    }

    void saleVariables()
    {
        DocumentFixture fixture;
        Report r;
        setPrintVariables(r, kSpxs, QStringLiteral("spxs"));
        const QMap<QString, QString> v = variables(r);
        QCOMPARE(v.value("khBh"), QStringLiteral("100002"));
        QCOMPARE(v.value("khName"), QStringLiteral("城南超市"));
        QCOMPARE(v.value("khLxr"), QStringLiteral("赵老板"));
        QCOMPARE(v.value("khTele"), QStringLiteral("13900001111"));
        QCOMPARE(v.value("khAddress"), QStringLiteral("济南市市中区南门街5号"));
        QCOMPARE(v.value("khNote"), QStringLiteral("老客户"));
        QCOMPARE(v.value("jhDate"), QStringLiteral("2024-01-07"));
        QCOMPARE(v.value("xxyf"), QStringLiteral("400"));
        QCOMPARE(v.value("yf"), QStringLiteral("肆佰元整"));
        // khqk is the balance before this sale and ljqkje the balance after it, so the two differ
        // by 100 here. customerBalances works through how they are derived.
        QCOMPARE(v.value("khqk"), QStringLiteral("150"));
        QCOMPARE(v.value("ljqkje"), QStringLiteral("250"));
        QCOMPARE(v.value("aName"), QStringLiteral("管理员"));
        QVERIFY(!v.contains("ghsName"));
        // Twelve variables are compared by value above. The total covers the remaining ten, so a
        // variable that is dropped or newly added is noticed even though its text is not checked.
        QCOMPARE(v.size(), 22);
    }

    // Returns keep their amounts negated in the header; both kinds of return
    // print the capitals of the amount as entered. Both
    // name their checker (none while pending).
    void returnsPrintTheirAmountsInCapitals_data()
    {
        // 玖拾壹元整 is 91 and 捌拾玖元整 is 89. The last column is the total number of variables, which
        // differs between the two kinds of return.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("djh");
        QTest::addColumn<QString>("capitals");
        QTest::addColumn<bool>("checker");
        QTest::addColumn<int>("count");
        QTest::newRow("purchase return") << "cgth" << kCgth << "玖拾壹元整" << true << 15;
        QTest::newRow("customer return") << "xsth" << kXsth << "捌拾玖元整" << true << 19;
    }
    void returnsPrintTheirAmountsInCapitals()
    {
        QFETCH(QString, key);
        QFETCH(QString, djh);
        QFETCH(QString, capitals);
        QFETCH(bool, checker);
        QFETCH(int, count);
        DocumentFixture fixture;
        Report r;
        setPrintVariables(r, djh, key);
        QCOMPARE(r.variable(QStringLiteral("yf")), capitals);
        QCOMPARE(r.variable(QStringLiteral("sf")), capitals);
        QVERIFY(!r.hasVariable(QStringLiteral("xxyf")));
        // Presence and text are checked separately: the variable has to be set, so that the
        // template finds it, and its text has to be empty.
        QCOMPARE(r.hasVariable(QStringLiteral("checker")), checker);
        if (checker)
            QCOMPARE(r.variable(QStringLiteral("checker")), QString());
        QCOMPARE(r.variableNames().size(), count);
    }

    // The sale leaves 80 - 50 = 30 open. Settled by payment, this rest never reaches the account,
    // so both figures stay at 100. With the rest going to the account, a pending sale is not yet
    // in today's balance: 100 before, 130 after. Once audited, today's 130 already contains it, so
    // the 30 is taken off for khqk and ljqkje stays 130.
    void customerBalances_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("settlement");
        QTest::addColumn<double>("balance");  // the customer's balance today
        QTest::addColumn<QString>("khqk");
        QTest::addColumn<QString>("ljqkje");
        // Due 80, paid 50.
        QTest::newRow("settled by payment, pending") << 0 << 0 << 100.0 << "100" << "100";
        QTest::newRow("settled by payment, audited") << 1 << 0 << 100.0 << "100" << "100";
        QTest::newRow("rest to the account, pending") << 0 << 1 << 100.0 << "100" << "130";
        QTest::newRow("rest to the account, audited") << 1 << 1 << 130.0 << "100" << "130";
    }
    void customerBalances()
    {
        QFETCH(int, status);
        QFETCH(int, settlement);
        QFETCH(double, balance);
        QFETCH(QString, khqk);
        QFETCH(QString, ljqkje);
        DocumentFixture fixture;
        jxc::db::execSql(QStringLiteral("update jxc_lsxsd set ls_yfje=80,ls_sfje=50,ls_status=?,ls_jsfs=? where gl_djh=?"),
                         {status, settlement, kSpxs});
        // 100002 is the customer of kSpxs, the same number saleVariables reads as khBh. Both
        // updates must run before setPrintVariables, which works out the balances from these rows.
        jxc::db::execSql(QStringLiteral("update jxc_ysyfk set k_ljje=? where k_ghskh='100002'"), {balance});
        Report r;
        setPrintVariables(r, kSpxs, QStringLiteral("spxs"));
        QCOMPARE(r.variable(QStringLiteral("khqk")), khqk);
        QCOMPARE(r.variable(QStringLiteral("ljqkje")), ljqkje);
    }

    // The fault of inner joins: one missing warehouse, handler or department
    // row must not blank the rest of the header.
    void headerSurvivesMissingRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("djh");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QStringList>("kept");  // name=value
        QTest::newRow("receipt without warehouse") << "cgjh" << kCgjh << "delete from jxc_ckxx where ck_sn='100002'" << "ckName"
            << QStringList{"jhDate=2024-01-05", "uName=张三", "ghsName=星光食品有限公司", "yf=壹仟贰佰叁拾肆元整"};
        QTest::newRow("return without handler") << "cgth" << kCgth << "delete from jxc_user where u_sn='100002'" << "uName"
            << QStringList{"ckName=门市仓", "ghsLxr=王经理", "Note=包装破损退回", "aName=管理员"};
        QTest::newRow("sale without handler") << "spxs" << kSpxs << "delete from jxc_user where u_sn='100002'" << "uName"
            << QStringList{"khName=城南超市", "ckName=门市仓", "ljqkje=250", "aName=管理员"};
        QTest::newRow("customer return without warehouse") << "xsth" << kXsth << "delete from jxc_ckxx where ck_sn='100002'"
            << "ckName" << QStringList{"khName=城南超市", "jhDate=2024-01-08"};
        // A transfer refers to two warehouses. Only the source row is deleted, so ckIn must keep
        // its name while ckOut turns blank.
        QTest::newRow("transfer without source") << "kcdb" << kKcdb << "delete from jxc_ckxx where ck_sn='100001'" << "ckOut"
            << QStringList{"ckIn=门市仓", "jhDate=2024-01-09", "uName=张三", "Note=门市补货", "aName=管理员"};
        QTest::newRow("production receipt without department") << "SC" << kSc << "delete from jxc_dept where de_sn='100002'"
            << "deName" << QStringList{"ckName=主仓库", "jhDate=2024-01-12", "uName=张三", "Note=一号线", "aName=管理员"};
        QTest::newRow("requisition without handler") << "LY" << kLy << "delete from jxc_user where u_sn='100002'" << "uName"
            << QStringList{"deName=生产部", "jhDate=2024-01-13", "Note=包装用料", "aName=管理员"};
        QTest::newRow("loss without warehouse") << "spbs" << kBs << "delete from jxc_ckxx where ck_sn='100002'" << "ckName"
            << QStringList{"title=商品报损单", "jhDate=2024-01-11", "aName=管理员", "uName=张三", "dNote=运输破损"};
        QTest::newRow("processing without department") << "JG" << kJg << "delete from jxc_dept where de_sn='100002'" << "deName"
            << QStringList{"ckName=主仓库", "jhDate=2024-01-14", "zsl=27", "zcb=110", "bfsl=1", "aName=管理员"};
        QTest::newRow("plan without handler") << "plan" << kPlan << "delete from jxc_user where u_sn='100002'" << "uName"
            << QStringList{"jhDate=2024-01-15", "tJhrq=2024-01-31", "zsl=100", "zcb=300", "aName=管理员"};
    }
    // Deletes one referenced row, fills the header and checks both sides: the variable fed by that
    // row is present but empty, and the listed ones keep their values.
    void headerSurvivesMissingRows()
    {
        QFETCH(QString, key);
        QFETCH(QString, djh);
        QFETCH(QString, remove);
        QFETCH(QString, blank);
        QFETCH(QStringList, kept);
        DocumentFixture fixture;
        jxc::db::execSql(remove);
        Report r;
        setPrintVariables(r, djh, key);
        QVERIFY(r.hasVariable(blank));
        QCOMPARE(r.variable(blank), QString());
        for (const QString &k : kept) {
            // Splits at the first equals sign: jhDate=2024-01-05 gives the name jhDate and the
            // value 2024-01-05. The value runs to the end of the text, so a further equals sign in
            // it would be kept.
            const QString name = k.section(QLatin1Char('='), 0, 0);
            QCOMPARE(r.variable(name), k.section(QLatin1Char('='), 1));
        }
    }

    // The count names its warehouse and replaces the template's date and note.
    void countNamesItsWarehouse()
    {
        DocumentFixture fixture;
        Report r;
        r.setVariable(QStringLiteral("ckName"), QStringLiteral("模板默认"));
        r.setVariable(QStringLiteral("jhDate"), QStringLiteral("旧日期"));
        setPrintVariables(r, kKcpd, QStringLiteral("kcpd"));
        // The whole set is compared: a count provides exactly these four variables, and the two
        // texts set beforehand must have given way to the stored values.
        QCOMPARE(variables(r), (QMap<QString, QString>{{"ckName", "门市仓"}, {"jhDate", "2024-01-10"}, {"Note", "月末盘点"}, {"aName", "管理员"}}));
    }

    void overflowTitleAndUnknownKey()
    {
        DocumentFixture fixture;
        Report r;
        setPrintVariables(r, kBy, QStringLiteral("spby"));
        QCOMPARE(r.variable(QStringLiteral("title")), QStringLiteral("商品报溢单"));
        QCOMPARE(r.variable(QStringLiteral("dNote")), QStringLiteral("盘点多出"));
        // Keys are matched with case, so SPBY is as unknown as other. An unknown key must leave
        // the variables as they are, whereas a known key starts by clearing them.
        const QMap<QString, QString> before = variables(r);
        setPrintVariables(r, kBy, QStringLiteral("SPBY"));
        setPrintVariables(r, kBy, QStringLiteral("other"));
        QCOMPARE(variables(r), before);
    }

    void transferValueFollowsTodaysSalePrices()
    {
        DocumentFixture fixture;
        Report r;
        setPrintVariables(r, kKcdb, QStringLiteral("kcdb"));
        QCOMPARE(r.variable(QStringLiteral("yf")), QStringLiteral("柒佰肆拾伍元整"));  // 5 x 89 + 10 x 30
        // Raises the price of kOil from 89 to 100 after the transfer was stored. The second call
        // then gives 5 x 100 + 10 x 30 = 800, which shows that the value is worked out from
        // jxc_goods at print time.
        jxc::db::execSql(QStringLiteral("update jxc_goods set g_sj=100 where g_sn=?"), {kOil});
        setPrintVariables(r, kKcdb, QStringLiteral("kcdb"));
        QCOMPARE(r.variable(QStringLiteral("yf")), QStringLiteral("捌佰元整"));
        QCOMPARE(r.variable(QStringLiteral("ckOut")), QStringLiteral("主仓库"));
        QCOMPARE(r.variable(QStringLiteral("ckIn")), QStringLiteral("门市仓"));
    }

    // Without a header row the company data is still filled in, the text fields are empty and the
    // two balances read 0 instead of being blank.
    void documentNotFound()
    {
        DocumentFixture fixture;
        Report r;
        setPrintVariables(r, QStringLiteral("XS99999999999"), QStringLiteral("spxs"));
        QCOMPARE(r.variable(QStringLiteral("comName")), QStringLiteral("华东商贸有限公司"));
        QCOMPARE(r.variable(QStringLiteral("khName")), QString());
        QCOMPARE(r.variable(QStringLiteral("jhDate")), QString());
        QCOMPARE(r.variable(QStringLiteral("khqk")), QStringLiteral("0"));
        QCOMPARE(r.variable(QStringLiteral("ljqkje")), QStringLiteral("0"));
    }

    // The names the parameter loader picks are the files that ship.
    void templateNamesOfTheLoaderAreShipped_data()
    {
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("sale");
        QTest::addColumn<QString>("dbdj");
        QTest::newRow("all rights") << true << true << "0";
        QTest::newRow("no cost, transfers at sale price") << false << true << "1";
        QTest::newRow("no sale price") << true << false << "2";
    }
    // Sets rights and transfer pricing, lets setTemplateNames choose, and then checks the chosen
    // names in two places: the file must exist in the shipped folder, and reportTemplatePath must
    // resolve the name below the fixture's own report folder.
    void templateNamesOfTheLoaderAreShipped()
    {
        QFETCH(bool, cost);
        QFETCH(bool, sale);
        QFETCH(QString, dbdj);
        DocumentFixture fixture;
        // A reference, so the assignments below change the global context itself. They must come
        // before setTemplateNames, which reads them.
        jxc::LoginContext &c = jxc::ctx();
        c.gShowCostPrice = cost;
        c.gShowSalePrice = sale;
        c.setParam(QStringLiteral("cs_dbdj"), dbdj);
        jxc::setTemplateNames();
        for (const QString &name : {c.gTemplateCgjh, c.gTemplateCgth, c.gTemplateBmlyd, c.gTemplateBmthd,
                                    c.gTemplateScrkd, c.gTemplateSctkd, c.gTemplateSpxs, c.gTemplateXsth,
                                    c.gTemplateKcdbd}) {
            QVERIFY2(QFile::exists(shippedTemplateFolder() + QLatin1Char('/') + name), qPrintable(name));
            QCOMPARE(reportTemplatePath(name), fixture.folder() + QStringLiteral("/report/") + name);
        }
        QCOMPARE(c.gTemplateCgjh, cost ? QStringLiteral("cgjh.fr3") : QStringLiteral("cgjh2.fr3"));
        QCOMPARE(c.gTemplateSpxs, sale ? QStringLiteral("spxs.fr3") : QStringLiteral("spxs4.fr3"));
        // Only the value 1 selects the second transfer template; 0 and 2 both lead to kcdbd.fr3.
        QCOMPARE(c.gTemplateKcdbd, dbdj == QLatin1String("1") ? QStringLiteral("kcdbd2.fr3") : QStringLiteral("kcdbd.fr3"));
    }
};

JXC_TEST_CLASS(TestPrintData)
#include "tst_printdata.moc"
