/*
 * Fills a temporary account set with master rows and stored documents with known amounts, so
 * report tests can look for exact values. The m_set member is built before the constructor body
 * runs, so the set is there when the first insert comes. Header and line rows are tied together by
 * gl_djh, and lines refer to goods by g_sn. Rows go through insert(), which works out no totals,
 * so a changed quantity or price needs its line amount and header amount changed by hand. The
 * login context is shared state that the constructor fills and the destructor resets.
 */
#include "documentfixture.h"

#include "core/base/context.h"
#include "core/db/db.h"

#include <QStringList>

namespace reporttest {

// Column names, placeholders and values line up because a QVariantMap yields keys() and its
// iteration in the same ascending key order, whatever order the caller wrote. With {{"b", 2},
// {"a", 1}} the text ends in "(a,b) values (?,?)" and the binds are 1, 2. The table and column
// names go into the SQL text itself and only the values are bound, so names must be plain
// identifiers from the test code.
void DocumentFixture::insert(const QString &table, const QVariantMap &row)
{
    QStringList marks;
    QVariantList binds;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        marks.append(QStringLiteral("?"));
        binds.append(it.value());
    }
    jxc::db::execSql(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(table, QStringList(row.keys()).join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     binds);
}

namespace {

// Sets g_jj to half the sale price, for example 44.5 for the oil at 89. The document lines below
// carry their own prices, such as 45.5 for the oil, so a page that prints 44.5 took its price from
// the goods row and not from the line.
void goods(const QString &sn, const QString &name, const QString &ggName, const QString &unit, double price,
           const QString &barcode)
{
    DocumentFixture::insert(QStringLiteral("jxc_goods"),
                            {{"g_sn", sn}, {"g_name", name}, {"gg_name", ggName}, {"dw_name", unit}, {"color_name", ""},
                             {"g_sj", price}, {"g_jj", price / 2}, {"g_sptm", barcode}, {"g_sccs", "山东"},
                             {"hj_name", "默认货架"}, {"g_bz", ""}, {"gc_sn", "1000"}, {"gc_cid", 2}, {"g_jy", 0}});
}

} // namespace

// Needs a live fixture although it is static, since its rows point at the supplier, warehouse,
// user and goods added by the constructor. The header amounts stay 0 whatever the line count, so
// an expected total has to be summed from the lines: 3 lines give 10 + 20 + 30 = 60. A count of 0
// leaves a header without lines.
void DocumentFixture::addLongPurchase(const QString &djh, int lines)
{
    insert(QStringLiteral("jxc_jhd"), {{"gl_djh", djh}, {"ghs_sn", "100002"}, {"ck_sn", "100002"},
                                        {"j_jhrq", "2024-02-01"}, {"j_yfje", 0}, {"j_sfje", 0}, {"j_yhje", 0},
                                        {"u_sn", "100002"}, {"j_note", ""}, {"a_name", "管理员"}, {"j_status", 0},
                                        {"j_checker", ""}, {"j_jsfs", 1}});
    const QString codes[3] = {kOil, kNoodle, kWater};
    for (int i = 1; i <= lines; ++i)
        insert(QStringLiteral("jxc_jhsp"), {{"gl_djh", djh}, {"g_sn", codes[(i - 1) % 3]}, {"jh_sl", i},
                                             {"jh_dj", 10}, {"jh_zje", 10.0 * i}, {"a_name", "管理员"},
                                             {"t_ph", QStringLiteral("第%1行").arg(i)}});
}

DocumentFixture::DocumentFixture()
{
    jxc::LoginContext &c = jxc::ctx();
    c.gAdminName = QStringLiteral("管理员");
    // The seed defaults of the parameters: two decimals for amounts and prices
    // and for quantities.
    c.setXsws(2);
    c.setCbjs(2);
    c.gCompanyName = QStringLiteral("华东商贸有限公司");
    c.gCompanyTele = QStringLiteral("0531-12345678");
    c.gCompanyAddress = QStringLiteral("济南市历下区泉城路1号");
    c.gCompanyJc = QStringLiteral("华东商贸");

    goods(kOil, "金龙鱼食用油", "5L*4", "箱", 89, "6901234567892");
    goods(kNoodle, "康师傅红烧牛肉面", "24袋", "箱", 58, "6920152400012");
    goods(kWater, "农夫山泉", "550ml*24", "箱", 30, "6921168509256");
    // The two materials have an empty barcode, which gives tests goods without one. The label rows
    // at the end use the barcodes of the oil and the water.
    goods(kBox, "包装纸箱", "60*40", "个", 3, "");
    goods(kTape, "封箱胶带", "48mm", "卷", 5, "");

    // The code 100002 is used for the supplier, the customer, the user and the warehouse alike.
    // Which row is meant depends on the column that holds it, so a join on the wrong column still
    // finds a row, and only the printed name shows the mix-up.
    insert("jxc_ghsxx", {{"ghs_sn", "100002"}, {"ghs_name", "星光食品有限公司"}, {"ghs_lxr", "王经理"},
                         {"ghs_tele", "0531-88886666"}, {"ghs_address", "济南市槐荫区经十路88号"}, {"ghs_note", "月结"},
                         {"gt_name", "批发商"}, {"z_name", "济南"}, {"ghs_lwje", 1234}, {"ghs_forbid", 0}});
    // kh_lwje of 150 equals the balance in the opening jxc_ysyfk row below. Change the two
    // together.
    insert("jxc_khxx", {{"kh_sn", "100002"}, {"kh_name", "城南超市"}, {"kh_lxr", "赵老板"}, {"kh_tele", "13900001111"},
                        {"kh_address", "济南市市中区南门街5号"}, {"kh_note", "老客户"}, {"kt_sn", "1001"},
                        {"kt_name", "一级"}, {"z_name", "济南"}, {"kh_lwje", 150}, {"kh_forbid", 0}});
    // This name differs from a_name (管理员) on the documents and from the checker 李会计 on the
    // purchase receipt, so a page that swaps these people can be told apart.
    insert("jxc_user", {{"u_sn", "100002"}, {"u_name", "张三"}, {"u_duty", "采购员"}, {"u_tele", "13800002222"},
                        {"u_address", "济南市"}, {"u_tc", 2.5}, {"u_jy", 0}});
    insert("jxc_ckxx", {{"ck_sn", "100002"}, {"ck_name", "门市仓"}, {"ck_fzr", "刘仓管"}, {"ck_tele", "0531-55550000"},
                        {"ck_address", "泉城路1号后院"}, {"ck_note", ""}});
    // The customer's account: balance 150 before any of these documents.
    insert("jxc_ysyfk", {{"gl_djh", "QC"}, {"k_rq", "2024-01-01"}, {"k_qcje", 150}, {"k_yfje", 0}, {"k_sfje", 0},
                         {"k_ljje", 150}, {"k_type", "kh"}, {"k_ghskh", "100002"}, {"k_djtxt", "期初应收款"}});

    // Purchase receipt: 455.00 + 779.00 = 1,234.00, paid 1,000.00.
    insert("jxc_jhd", {{"gl_djh", kCgjh}, {"ghs_sn", "100002"}, {"ck_sn", "100002"}, {"j_jhrq", "2024-01-05"},
                       {"j_yfje", 1234}, {"j_sfje", 1000}, {"j_yhje", 0}, {"u_sn", "100002"}, {"j_note", "按合同到货"},
                       {"a_name", "管理员"}, {"j_status", 1}, {"j_checker", "李会计"}, {"j_chkrq", "2024-01-05"},
                       {"j_jsfs", 1}, {"j_th", 0}});
    // 10 x 45.5 = 455. This line has a t_ph text and the next one has it empty, so both cases
    // occur in one document.
    insert("jxc_jhsp", {{"gl_djh", kCgjh}, {"g_sn", kOil}, {"jh_sl", 10}, {"jh_dj", 45.5}, {"jh_zje", 455},
                        {"a_name", "管理员"}, {"t_ph", "整箱"}});
    // 20 x 38.95 = 779, which brings the lines to the header's 1234. With 1000 paid, 234 stays
    // open.
    insert("jxc_jhsp", {{"gl_djh", kCgjh}, {"g_sn", kNoodle}, {"jh_sl", 20}, {"jh_dj", 38.95}, {"jh_zje", 779},
                        {"a_name", "管理员"}, {"t_ph", ""}});

    // Purchase return: 2 x 45.50, stored negated in the header.
    insert("jxc_thd", {{"gl_djh", kCgth}, {"ghs_sn", "100002"}, {"ck_sn", "100002"}, {"th_thrq", "2024-01-06"},
                       {"th_yfje", -91}, {"th_sfje", -91}, {"u_sn", "100002"}, {"th_note", "包装破损退回"},
                       {"a_name", "管理员"}, {"th_status", 0}, {"th_jsfs", 1}});
    // The line keeps its quantity and amount positive, unlike the header. Summing lines gives 91,
    // so the sign has to be turned before comparing with -91.
    insert("jxc_thsp", {{"gl_djh", kCgth}, {"g_sn", kOil}, {"th_sl", 2}, {"th_dj", 45.5}, {"th_zje", 91},
                        {"a_name", "管理员"}});

    // Sale: 178.00 + 222.00 + a gift line = 400.00, received 300.00, to the account.
    insert("jxc_lsxsd", {{"gl_djh", kSpxs}, {"kh_sn", "100002"}, {"ck_sn", "100002"}, {"ls_xsrq", "2024-01-07"},
                         {"ls_yfje", 400}, {"ls_sfje", 300}, {"ls_yhje", 0}, {"u_sn", "100002"},
                         {"ls_note", "送货上门"}, {"ls_status", 0}, {"ls_checker", ""}, {"ls_jsfs", 1},
                         {"a_name", "管理员"}});
    // ls_zje is quantity x price x ls_dzl, here 2 x 89 x 1 = 178.
    insert("jxc_lsxssp", {{"gl_djh", kSpxs}, {"g_sn", kOil}, {"ls_sl", 2}, {"ls_dj", 89}, {"ls_dzl", 1},
                          {"ls_zje", 178}, {"t_zp", ""}, {"a_name", "管理员"}});
    // The discounted case: 8 x 30 = 240, and 240 x 0.925 = 222. Leaving out the factor would give
    // 240 and break the header total of 400.
    insert("jxc_lsxssp", {{"gl_djh", kSpxs}, {"g_sn", kWater}, {"ls_sl", 8}, {"ls_dj", 30}, {"ls_dzl", 0.925},
                          {"ls_zje", 222}, {"t_zp", ""}, {"a_name", "管理员"}});
    // The gift keeps a quantity of 1 but has price and amount 0, so it adds to a count of goods
    // and not to the money. The goods row still has a sale price of 58, which must not replace the
    // stored 0.
    insert("jxc_lsxssp", {{"gl_djh", kSpxs}, {"g_sn", kNoodle}, {"ls_sl", 1}, {"ls_dj", 0}, {"ls_dzl", 1},
                          {"ls_zje", 0}, {"t_zp", "(赠品)"}, {"a_name", "管理员"}});

    // Customer return: 1 x 89.00, stored negated.
    insert("jxc_xsthd", {{"gl_djh", kXsth}, {"kh_sn", "100002"}, {"ck_sn", "100002"}, {"th_xsrq", "2024-01-08"},
                         {"th_yfje", -89}, {"th_sfje", -89}, {"u_sn", "100002"}, {"th_note", "临期退货"},
                         {"th_status", 0}, {"th_jsfs", 1}, {"a_name", "管理员"}});
    insert("jxc_xsthsp", {{"gl_djh", kXsth}, {"g_sn", kOil}, {"th_sl", 1}, {"th_dj", 89}, {"th_dzl", 1},
                          {"th_zje", 89}, {"a_name", "管理员"}});

    // Transfers from 主仓库 to 门市仓.
    for (const QString &djh : {kKcdb, kKcdb2})
        insert("jxc_kcdbd", {{"gl_djh", djh}, {"ck_out", "100001"}, {"ck_in", "100002"}, {"db_dbrq", "2024-01-09"},
                             {"db_status", 0}, {"u_sn", "100002"}, {"db_note", "门市补货"}, {"a_name", "管理员"}});
    // The amount follows db_dj: 5 x 45.5 = 227.5. With the water at 10 x 20 = 200, this transfer
    // comes to 427.5.
    insert("jxc_dbsp", {{"gl_djh", kKcdb}, {"g_sn", kOil}, {"db_sl", 5}, {"db_dj", 45.5}, {"db_sj", 89},
                        {"db_zje", 227.5}, {"a_name", "管理员"}});
    insert("jxc_dbsp", {{"gl_djh", kKcdb}, {"g_sn", kWater}, {"db_sl", 10}, {"db_dj", 20}, {"db_sj", 30},
                        {"db_zje", 200}, {"a_name", "管理员"}});
    // Same quantities and prices as the first transfer, but the amount follows db_sj: 5 x 89 =
    // 445, and with the water at 10 x 30 = 300 the total is 745. No inserted column says which
    // price applies; it shows only when db_zje is compared with the two products.
    insert("jxc_dbsp", {{"gl_djh", kKcdb2}, {"g_sn", kOil}, {"db_sl", 5}, {"db_dj", 45.5}, {"db_sj", 89},
                        {"db_zje", 445}, {"a_name", "管理员"}});
    insert("jxc_dbsp", {{"gl_djh", kKcdb2}, {"g_sn", kWater}, {"db_sl", 10}, {"db_dj", 20}, {"db_sj", 30},
                        {"db_zje", 300}, {"a_name", "管理员"}});

    // Stock count.
    insert("jxc_kcpd", {{"gl_djh", kKcpd}, {"pd_rq", "2024-01-10"}, {"pd_note", "月末盘点"}, {"pd_status", 0},
                        {"ck_sn", "100002"}, {"u_sn", "100002"}, {"a_name", "管理员"}});
    // The amount is (counted - booked) x price: (9 - 10) x 45.5 = -45.5. Here the line itself
    // carries the sign, unlike the return documents.
    insert("jxc_kcpdsp", {{"gl_djh", kKcpd}, {"g_sn", kOil}, {"kc_sl", 10}, {"pd_sl", 9}, {"pd_dj", 45.5},
                          {"pd_zje", -45.5}, {"a_name", "管理员"}});
    // The opposite case, one more than booked: (6 - 5) x 38.95 = 38.95. Both lines together give
    // -6.55.
    insert("jxc_kcpdsp", {{"gl_djh", kKcpd}, {"g_sn", kNoodle}, {"kc_sl", 5}, {"pd_sl", 6}, {"pd_dj", 38.95},
                          {"pd_zje", 38.95}, {"a_name", "管理员"}});

    // Loss and overflow.
    insert("jxc_bsd", {{"gl_djh", kBs}, {"ck_sn", "100002"}, {"bs_bsrq", "2024-01-11"}, {"bs_status", 0},
                       {"u_sn", "100002"}, {"bs_note", "运输破损"}, {"a_name", "管理员"}});
    // bs_note exists in the header and in the line with different texts, so a query that joins the
    // two tables has to keep them apart. The same holds for by_note below.
    insert("jxc_bssp", {{"gl_djh", kBs}, {"g_sn", kOil}, {"bs_sl", 1}, {"bs_dj", 45.5}, {"bs_zje", 45.5},
                        {"bs_note", "外箱破损"}, {"a_name", "管理员"}});
    insert("jxc_byd", {{"gl_djh", kBy}, {"ck_sn", "100002"}, {"by_byrq", "2024-01-11"}, {"by_status", 0},
                       {"u_sn", "100002"}, {"by_note", "盘点多出"}, {"a_name", "管理员"}});
    // 3 x 20 = 60. The header row is given no amount, so a total has to come from the lines.
    insert("jxc_bysp", {{"gl_djh", kBy}, {"g_sn", kWater}, {"by_sl", 3}, {"by_dj", 20}, {"by_zje", 60},
                        {"by_note", "库角发现"}, {"a_name", "管理员"}});

    // Production receipt and rework return; requisition and department return.
    insert("jxc_scrkd", {{"gl_djh", kSc}, {"de_sn", "100002"}, {"ck_sn", "100001"}, {"sc_rq", "2024-01-12"},
                         {"sc_yfje", 2000}, {"sc_sfje", 2000}, {"sc_status", 0}, {"sc_flag", 1}, {"u_sn", "100002"},
                         {"sc_note", "一号线"}, {"a_name", "管理员"}});
    insert("jxc_scrksp", {{"gl_djh", kSc}, {"g_sn", kOil}, {"sc_sl", 50}, {"sc_dj", 40}, {"sc_zje", 2000},
                          {"sc_flag", 1}, {"a_name", "管理员"}});
    // The return shares its tables with the receipt and is told apart by sc_flag -1. Its header
    // amounts are negative, while the line below holds 2 x 40 = 80 as a positive number.
    insert("jxc_scrkd", {{"gl_djh", kSt}, {"de_sn", "100002"}, {"ck_sn", "100001"}, {"sc_rq", "2024-01-12"},
                         {"sc_yfje", -80}, {"sc_sfje", -80}, {"sc_status", 0}, {"sc_flag", -1}, {"u_sn", "100002"},
                         {"sc_note", "封口不严"}, {"a_name", "管理员"}});
    insert("jxc_scrksp", {{"gl_djh", kSt}, {"g_sn", kOil}, {"sc_sl", 2}, {"sc_dj", 40}, {"sc_zje", 80},
                          {"sc_flag", -1}, {"a_name", "管理员"}});
    insert("jxc_bmlyd", {{"gl_djh", kLy}, {"ck_sn", "100001"}, {"de_sn", "100002"}, {"ly_rq", "2024-01-13"},
                         {"ly_sl", 100}, {"ly_zje", 300}, {"ly_status", 0}, {"u_sn", "100002"}, {"ly_note", "包装用料"},
                         {"ly_flag", 1}, {"a_name", "管理员"}});
    insert("jxc_bmlysp", {{"gl_djh", kLy}, {"g_sn", kBox}, {"ly_sl", 100}, {"ly_dj", 3}, {"ly_zje", 300},
                          {"ly_flag", 1}, {"a_name", "管理员"}});
    // Unlike the production return above, this header keeps quantity and amount positive at 10 and
    // 30. Only ly_flag -1 marks the direction, so code that relies on the sign of the amount would
    // take it for a requisition.
    insert("jxc_bmlyd", {{"gl_djh", kLt}, {"ck_sn", "100001"}, {"de_sn", "100002"}, {"ly_rq", "2024-01-13"},
                         {"ly_sl", 10}, {"ly_zje", 30}, {"ly_status", 0}, {"u_sn", "100002"}, {"ly_note", "余料退回"},
                         {"ly_flag", -1}, {"a_name", "管理员"}});
    insert("jxc_bmlysp", {{"gl_djh", kLt}, {"g_sn", kBox}, {"ly_sl", 10}, {"ly_dj", 3}, {"ly_zje", 30},
                          {"ly_flag", -1}, {"a_name", "管理员"}});

    // Processing order: 20 of the oil from boxes and tape; a second product
    // line without materials does not print.
    insert("jxc_scjgd", {{"gl_djh", kJg}, {"ck_sn", "100001"}, {"de_sn", "100002"}, {"jg_scrq", "2024-01-14"},
                         {"jg_note", ""}, {"jg_status", 0}, {"u_sn", "100002"}, {"a_name", "管理员"}});
    // The unit cost comes from the material rows below: 1 x 3 + 0.5 x 5 = 5.5, and 20 x 5.5 = 110
    // equals their sum of 60 + 50.
    insert("jxc_scjgdlb", {{"gl_djh", kJg}, {"g_sn", kOil}, {"jg_sl", 20}, {"jg_bfsl", 1}, {"jg_cb", 5.5},
                           {"jg_zcb", 110}, {"a_name", "管理员"}});
    insert("jxc_scjgdlb", {{"gl_djh", kJg}, {"g_sn", kNoodle}, {"jg_sl", 7}, {"jg_bfsl", 0}, {"jg_cb", 0},
                           {"jg_zcb", 0}, {"a_name", "管理员"}});
    // g_sn names the product and pl_gsn the material used for it. pl_zsl is the amount per unit
    // times the product quantity, 1 x 20 = 20, and the cost is 20 x 3 = 60.
    insert("jxc_scjgdpl", {{"gl_djh", kJg}, {"g_sn", kOil}, {"pl_gsn", kBox}, {"pl_sl", 1}, {"pl_zsl", 20},
                           {"pl_dj", 3}, {"pl_zcb", 60}, {"ck_sn", "100001"}, {"a_name", "管理员"}});
    // A fractional amount per unit: 0.5 x 20 = 10, and 10 x 5 = 50.
    insert("jxc_scjgdpl", {{"gl_djh", kJg}, {"g_sn", kOil}, {"pl_gsn", kTape}, {"pl_sl", 0.5}, {"pl_zsl", 10},
                           {"pl_dj", 5}, {"pl_zcb", 50}, {"ck_sn", "100001"}, {"a_name", "管理员"}});

    // Production plan.
    insert("jxc_plan", {{"gl_djh", kPlan}, {"jg_rq", "2024-01-15"}, {"jg_jhrq", "2024-01-31"}, {"jg_status", 0},
                        {"u_sn", "100002"}, {"a_name", "管理员"}});
    insert("jxc_planlb", {{"gl_djh", kPlan}, {"g_sn", kWater}, {"jg_sl", 100}, {"jg_scsl", 40}, {"jg_cb", 3},
                          {"jg_zcb", 300}, {"a_name", "管理员"}});
    // 1 x 100 = 100 boxes at 3 make 300, which matches jg_zcb of the product line.
    insert("jxc_planpl", {{"gl_djh", kPlan}, {"g_sn", kWater}, {"pl_gsn", kBox}, {"pl_sl", 1}, {"pl_zsl", 100},
                          {"pl_dj", 3}, {"pl_zcb", 300}, {"ck_sn", "100001"}, {"a_name", "管理员"}});

    // Barcode labels: three of the oil, one of the water.
    for (int i = 0; i < 3; ++i)
        insert("jxc_txm", {{"tm_code", "6901234567892"}});
    // Each label is a row of its own, so the oil's code is stored three times and a query that
    // removes duplicates would lose labels. The codes must equal g_sptm of the goods above to find
    // their names.
    insert("jxc_txm", {{"tm_code", "6921168509256"}});
}

// This body runs before m_set is destroyed, so the context is reset while the set still exists.
// Without the reset, the company and administrator names would stay in the shared context for the
// next test.
DocumentFixture::~DocumentFixture() { jxc::ctx().reset(); }

} // namespace reporttest
