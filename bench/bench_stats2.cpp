// Salesperson and statement benchmark.
//
// Generates an account set with 200 staff, 5,000 customers, 5*10^4 sales
// headers (and a tenth as many customer returns) with their lines, 10^5
// stock-ledger rows (10^6 with --million) and 10^5 partner-ledger rows over two years, then times
// for one month and for all time, each beside floors measured in the same
// run:
//   - the staff statement (commission) and one staff member's customer
//     breakdown;
//   - the first page and the footers (count and sums) of the delivery and
//     the receipt statement, of both gross-profit views and of both views
//     of the cost issued, each read as the windows read them (a grid: its
//     first page, then its footers in one statement).
// Floors: bare aggregates (count and sums) of the period's sales headers,
// of its ledger rows (the faster of the date index walk and a full scan of
// the ledger, both measured), and of its partner-ledger
// rows. Each figure is printed with its ratio to the floors of the sources
// it reads (target within 3x). The two summaries, which group the period's
// rows, are also printed beside a grouped floor: the bare grouped aggregate
// of the same rows (same period and kinds, grouped by the same keys, the
// count and sums of the groups), the faster of the date index walk and the
// scan; it is what SQLite itself needs to group those rows.
//
// Each statement's window (offscreen, its dates set, its view chosen) is
// timed as the operator waits for it, from its search slot until the first
// page and the footers are filled, the first search and the repeated
// search, beside the floor of what it reads: the joined floor of a list
// (the period's rows of its kinds joined as it joins them, counted and
// summed) or the grouped floor of a summary.
//
// Then, for each period, every statement is read beside the former text
// of it that the bench keeps, and both must return the same rows in the
// same order (values compared one by one).
//
// Usage: jxc_bench_stats2 [--million] [--server] [--repeat R] [--folder DIR] [--reuse] [--only NAME] [--period NAME]
// (--reuse opens the book generated into DIR, or on a server into the set
// database PGDATABASE names, by a run before, instead of generating it;
// --only times the statements whose name contains NAME, --period the
// periods whose name contains NAME: "month" or "all time"; --searches N
// runs the windows' searches alone, N times each, for a profiler.)
#include "benchkit.h"
#include "statbench.h"

#include "accounts/commission.h"
#include "accounts/fhcb.h"
#include "accounts/shdzd.h"
#include "accounts/shdzdwindows.h"
#include "accounts/xsml.h"
#include "accounts/xsmlwindows.h"

#include <QApplication>
#include <QDate>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace jxc;
using namespace jxc::accounts;
using namespace benchkit;

namespace {

constexpr int kStaff = 200;
constexpr int kCustomers = 5000;
constexpr int kGoods = 2000;
constexpr int kSales = 50000;
constexpr int kReturns = 5000;
qint64 kLedgerRows = 100000;  // --million: 10^6
constexpr int kPartnerRows = 100000;

QString staffCode(int i) { return QString::number(200001 + i); }
QString staffName(int i) { return QStringLiteral("业务员%1").arg(i); }
QString customerCode(int i) { return QString::number(300001 + i); }
QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }

void generate()
{
    QRandomGenerator rnd(20241212);
    Transaction t;
    db::execSql(QStringLiteral("insert into jxc_ckxx (ck_sn,ck_name,ck_asn) values ('100002','分仓库','100001,')"));
    QSqlQuery user = prepare(QStringLiteral("insert into jxc_user (u_sn,u_name,u_tc,u_jy) values (?,?,?,0)"));
    for (int i = 0; i < kStaff; ++i)
        exec(user, {staffCode(i), staffName(i), double(rnd.bounded(6))});
    QSqlQuery kh = prepare(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_address,kh_lwje,kh_forbid,kt_sn) "
                                          "values (?,?,?,'',0,0,'1000')"));
    for (int i = 0; i < kCustomers; ++i)
        exec(kh, {customerCode(i), QStringLiteral("客户%1").arg(i), QStringLiteral("KH%1").arg(i)});
    QSqlQuery goods = prepare(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gc_sn,g_kc,g_pjjj,g_tclb,g_tc) "
                                             "values (?,?,?,'个','1000',0,10,?,?)"));
    for (int i = 0; i < kGoods; ++i)
        exec(goods, {goodsCode(i), QStringLiteral("商品%1").arg(i), goodsCode(i), rnd.bounded(4), double(rnd.bounded(1, 6))});

    // Rows written many to a statement (a server takes them in reasonable
    // time); each table keeps the order its rows are added in.
    BatchInsert sale(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_status,a_name)"),
                     QStringLiteral("(?,?,?,?,?,?,?,?,'admin')"));
    BatchInsert ret(QStringLiteral("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,th_xsrq,th_yfje,th_sfje,u_sn,th_status,a_name)"),
                    QStringLiteral("(?,?,?,?,?,?,?,1,'admin')"));
    BatchInsert line(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_cbj,ls_zcb,a_name,t_zp)"),
                     QStringLiteral("(?,?,?,?,?,10,?,'admin',?)"));
    BatchInsert row(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,ck_sn,ck_name,"
                                   "ghs_sn,ghs_name,u_name,gl_dj,gl_sl,gl_zje,gl_cbj,gl_zcb,gl_lr,gl_kc,gl_pjjj,"
                                   "gl_kczje,gl_sqsl,gl_sqje)"),
                    QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,10,?,?,0,10,0,0,0)"));
    BatchInsert partner(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,"
                                       "k_flag,k_type,k_djlx,k_djtxt,k_note,u_sn,a_name,k_ghskh)"),
                        QStringLiteral("(?,?,'',?,?,0,0,0,1,'kh',?,'','',?,'admin',?)"));
    const QDate start(2023, 1, 1);
    qint64 ledgerRows = 0;
    int partnerRows = 0;
    auto document = [&](bool isReturn, int i) {
        const QDate d = start.addDays(rnd.bounded(730));
        const QString date = d.toString(QStringLiteral("yyyy-MM-dd"));
        const QString number = (isReturn ? QStringLiteral("XT") : QStringLiteral("XS")) + d.toString(QStringLiteral("yyMMdd"))
                               + QString::number(10001 + i);
        const int s = rnd.bounded(kStaff);
        const int c = rnd.bounded(kCustomers);
        const QString wh = rnd.bounded(2) ? QStringLiteral("100001") : QStringLiteral("100002");
        const int sign = isReturn ? -1 : 1;
        double total = 0;
        for (int l = 0; l < 2; ++l) {
            const int g = rnd.bounded(kGoods);
            const double qty = rnd.bounded(1, 6);
            const bool gift = !isReturn && l == 1 && rnd.bounded(10) == 0;
            const double price = gift ? 0 : 12 + rnd.bounded(800) / 100.0;
            // To the cent, as a document line stores its amount: a product of
            // doubles left as it falls (89.80000000000001) is no figure the
            // program writes, and would leave the ledger's kept totals
            // inexact (their readers then pass over the rows instead).
            const double amount = std::round(qty * price * 100) / 100;
            total += amount;
            if (!isReturn)
                line.add({number, goodsCode(g), price, qty, amount, qty * 10, gift ? QStringLiteral("(赠品)") : QString()});
            row.add({isReturn ? QStringLiteral("xt") : QStringLiteral("xs"), number, date, goodsCode(g),
                       QStringLiteral("商品%1").arg(g), goodsCode(g), wh, wh == QLatin1String("100001") ? QStringLiteral("主仓库") : QStringLiteral("分仓库"),
                       customerCode(c), QStringLiteral("客户%1").arg(c), staffName(s), price, sign * qty, sign * amount,
                       sign * qty * 10, sign * (amount - qty * 10)});
            ++ledgerRows;
        }
        const double paid = rnd.bounded(3) ? total : 0;
        if (isReturn)
            ret.add({number, customerCode(c), wh, date, -total, -paid, staffCode(s)});
        else
            sale.add({number, customerCode(c), wh, date, total, paid, staffCode(s), rnd.bounded(20) ? 1 : 0});
        partner.add({number, date, isReturn ? 0.0 : total, isReturn ? total : 0.0, isReturn ? QStringLiteral("XT") : QStringLiteral("XS"),
                       staffCode(s), customerCode(c)});
        ++partnerRows;
    };
    for (int i = 0; i < kSales; ++i)
        document(false, i);
    for (int i = 0; i < kReturns; ++i)
        document(true, i);
    // Collections and receivable registrations up to the partner-ledger size.
    for (int i = 0; partnerRows < kPartnerRows; ++i, ++partnerRows) {
        const QDate d = start.addDays(rnd.bounded(730));
        const bool ys = rnd.bounded(4) == 0;
        const QString code = ys ? QStringLiteral("YS") : QStringLiteral("SK");
        const double amount = rnd.bounded(100000) / 100.0;
        partner.add({code + d.toString(QStringLiteral("yyMMdd")) + QString::number(20001 + i), d.toString(QStringLiteral("yyyy-MM-dd")),
                       ys ? amount : 0.0, ys ? 0.0 : amount, code, staffCode(rnd.bounded(kStaff)),
                       customerCode(rnd.bounded(kCustomers))});
    }
    // Other movements up to the ledger size: receipts, requisitions, transfers.
    static const char *kinds[] = {"cj", "ct", "ly", "lt", "sc", "db"};
    for (qint64 i = 0; ledgerRows < kLedgerRows; ++i, ++ledgerRows) {
        const QDate d = start.addDays(rnd.bounded(730));
        const int g = rnd.bounded(kGoods);
        const QString kind = QLatin1String(kinds[rnd.bounded(6)]);
        const double qty = rnd.bounded(1, 20);
        row.add({kind, kind.toUpper() + d.toString(QStringLiteral("yyMMdd")) + QString::number(30001 + i % 60000),
                   d.toString(QStringLiteral("yyyy-MM-dd")), goodsCode(g), QStringLiteral("商品%1").arg(g), goodsCode(g),
                   QStringLiteral("100001"), QStringLiteral("主仓库"), QStringLiteral("100001"), QStringLiteral("供货商"),
                   QStringLiteral("默认员工"), 10.0, qty, qty * 10, 0.0, 0.0});
    }
    for (BatchInsert *b : {&sale, &ret, &line, &row, &partner})
        b->flush();
    t.commit();
    settleServerTables();
}

qint64 drain(const AccountSql &q, int limit = -1)
{
    if (onServer()) {
        // On a server the statement goes through the program's own path:
        // its spelling for the server, prepared once by the connection.
        QSqlQuery r = db::run(q.sql, q.binds);
        qint64 n = 0;
        while ((limit < 0 || n < limit) && r.next())
            ++n;
        return n;
    }
    QSqlQuery r(db::conn());
    r.setForwardOnly(true);
    if (!r.prepare(q.sql))
        qFatal("prepare failed: %s", qPrintable(r.lastError().text()));
    for (int i = 0; i < q.binds.size(); ++i)
        r.bindValue(i, q.binds.at(i));
    if (!r.exec())
        qFatal("exec failed: %s", qPrintable(r.lastError().text()));
    qint64 n = 0;
    while ((limit < 0 || n < limit) && r.next())
        ++n;
    return n;
}

double timed(int repeat, const std::function<void()> &f)
{
    std::vector<double> v;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        v.push_back(ms(t));
    }
    return median(v);
}

void printFigure(const char *what, double value, double floor)
{
    std::printf("  %-68s %9.1f ms   floor %8.1f ms   %5.2fx\n", what, value, floor, floor > 0 ? value / floor : 0.0);
}

// The former texts of the statements over the ledger, as they read for
// this bench's criteria (every warehouse and partner, no keyword, no class,
// an operator bound to no warehouse). Each present statement must return
// exactly their rows in their order.
const QString kFormerNewestFirst = QStringLiteral(" order by +a.id desc");

AccountSql formerStatement(bool delivery, const QDate &from, const QDate &to)
{
    AccountSql q;
    q.sql = delivery ? QStringLiteral("select a.*,d.gc_name from jxc_goodslist a cross join jxc_ckxx b on a.ck_sn=b.ck_sn "
                                      "join jxc_goods c on a.g_sn=c.g_sn join jxc_goodsclass d on c.gc_sn=d.gc_sn ")
                     : QStringLiteral("select a.* from jxc_goodslist a cross join jxc_ckxx b on a.ck_sn=b.ck_sn ");
    const QString date = ledgerDateColumn(QStringLiteral("a"), from, to);
    q.sql += QStringLiteral("where a.gl_djh<>'' and %1>=? and %1<=?").arg(date);
    q.binds << periodStartText(from) << periodEndText(to);
    const QStringList kinds = delivery ? QStringList{QStringLiteral("xs"), QStringLiteral("xt"), QStringLiteral("ly"), QStringLiteral("lt")}
                                       : QStringList{QStringLiteral("cj"), QStringLiteral("ct"), QStringLiteral("sc"), QStringLiteral("st")};
    q.sql += QStringLiteral(" and a.gl_flag in (?,?,?,?)");
    for (const QString &k : kinds)
        q.binds << k;
    q.sql += kFormerNewestFirst;
    return q;
}

QString formerProfitConditions(const QDate &from, const QDate &to, QVariantList &binds)
{
    const QString date = ledgerDateColumn(QStringLiteral("a"), from, to);
    binds << periodStartText(from) << periodEndText(to);
    return QStringLiteral(" %1>=? and %1<=? and a.gl_flag in ('xs','xt')").arg(date);
}

// A list newest first: `columns` of every ledger row of the period with its
// class, under `conditions`.
using FormerConditions = QString (*)(const QDate &, const QDate &, QVariantList &);
AccountSql formerList(const char *columns, FormerConditions conditions, const QDate &from, const QDate &to)
{
    AccountSql q;
    q.sql = QStringLiteral("select %1,d.gc_name from jxc_goodslist a cross join jxc_ckxx b on a.ck_sn=b.ck_sn "
                           "join jxc_goods c on a.g_sn=c.g_sn join jxc_goodsclass d on c.gc_sn=d.gc_sn "
                           "where a.gl_djh<>'' and")
                .arg(QLatin1String(columns));
    q.sql += conditions(from, to, q.binds) + kFormerNewestFirst;
    return q;
}

AccountSql formerProfitSummary(const QDate &from, const QDate &to)
{
    AccountSql q;
    QString inner = QStringLiteral("select a.g_sn,a.ghs_sn,jxc_sum(a.gl_zcb) as glzcb,jxc_sum(a.gl_sl) as zsl,"
                                   "jxc_sum(a.gl_zje) as zje,jxc_sum(a.gl_lr) as zlr from jxc_goodslist a "
                                   "cross join jxc_ckxx b on a.ck_sn=b.ck_sn where");
    inner += formerProfitConditions(from, to, q.binds) + QStringLiteral(" group by +a.g_sn,a.ghs_sn");
    q.sql = QStringLiteral("select g.g_name,d.gc_name,g.dw_name,g.gg_name,g.color_name,k.kh_name,k.kh_address,s.g_sn,"
                           "s.ghs_sn,s.glzcb,s.zsl,s.zje,s.zlr from (%1) s join jxc_goods g on g.g_sn=s.g_sn "
                           "join jxc_goodsclass d on d.gc_sn=g.gc_sn join jxc_khxx k on k.kh_sn=s.ghs_sn "
                           "order by s.g_sn desc,s.ghs_sn")
                .arg(inner);
    return q;
}

QString formerCostConditions(const QDate &from, const QDate &to, QVariantList &binds)
{
    const QString date = ledgerDateColumn(QStringLiteral("a"), from, to);
    binds << periodStartText(from) << periodEndText(to) << QStringLiteral("xs") << QStringLiteral("xt")
          << QStringLiteral("ly") << QStringLiteral("lt");
    return QStringLiteral(" %1>=? and %1<=? and a.gl_flag in (?,?,?,?)").arg(date);
}

AccountSql formerCostSummary(const QDate &from, const QDate &to)
{
    AccountSql q;
    QString inner = QStringLiteral("select a.g_sn,a.ghs_name,jxc_sum(a.gl_sl) as zsl,jxc_sum(a.gl_zcb) as zje from jxc_goodslist a "
                                   "cross join jxc_ckxx b on a.ck_sn=b.ck_sn where");
    inner += formerCostConditions(from, to, q.binds) + QStringLiteral(" group by +a.g_sn,a.ghs_name");
    q.sql = QStringLiteral("select g.g_name,g.dw_name,g.gg_name,g.color_name,d.gc_name,s.g_sn,s.ghs_name,s.zsl,s.zje "
                           "from (%1) s join jxc_goods g on g.g_sn=s.g_sn join jxc_goodsclass d on d.gc_sn=g.gc_sn "
                           "order by s.g_sn,s.ghs_name")
                .arg(inner);
    return q;
}

// The bare grouped aggregate of the rows a summary groups: `keys` and the
// sums of `columns` per group over the period's rows of `kinds` (through
// `access`: the date index or a scan), then the count of the groups and the
// totals of their sums.
AccountSql groupedFloor(const QString &access, const char *keys, const QStringList &columns, const char *kinds,
                        const QDate &from, const QDate &to)
{
    QStringList sums, totals;
    for (int i = 0; i < columns.size(); ++i) {
        sums << QStringLiteral("sum(a.%1) as s%2").arg(columns.at(i)).arg(i);
        totals << QStringLiteral("total(s%1)").arg(i);
    }
    return {QStringLiteral("select count(*),%1 from (select %2,%3 from jxc_goodslist a%4 where a.gl_kdrq>=? and a.gl_kdrq<=? "
                           "and a.gl_flag in (%5) group by %2)")
                .arg(totals.join(QLatin1Char(',')), QLatin1String(keys), sums.join(QLatin1Char(',')), access,
                     QLatin1String(kinds)),
            {periodStartText(from), periodEndText(to)}};
}

// The bare joined read of the rows a list shows: the period's ledger rows of
// `kinds` joined to their warehouse and (`withGoods`) to their goods and the
// goods' class, as the list joins them (count and sums), the ledger read
// through `access`.
AccountSql joinedFloor(const QString &access, bool withGoods, const char *kinds, const QDate &from, const QDate &to)
{
    return {QStringLiteral("select count(*),sum(a.gl_sl),sum(a.gl_zje) from jxc_goodslist a%1 cross join jxc_ckxx b on "
                           "a.ck_sn=b.ck_sn%2 where a.gl_djh<>'' and a.gl_kdrq>=? and a.gl_kdrq<=? and a.gl_flag in (%3)")
                .arg(access,
                     withGoods ? QStringLiteral(" join jxc_goods c on a.g_sn=c.g_sn join jxc_goodsclass d on c.gc_sn=d.gc_sn")
                               : QString(),
                     QLatin1String(kinds)),
            {periodStartText(from), periodEndText(to)}};
}

// The window that shows a statement: its form name and, for the two views
// of the gross profit and cost windows, whether the summary view.
struct WindowView {
    const char *form;
    bool summary = false;
};

// One window's statement: its present text, the former one and its footers;
// for a summary, the grouped floor of its rows through an access path, for
// a list the joined floor; the window that shows it.
struct Statement {
    const char *name;
    AccountSql present;
    AccountSql former;
    QStringList sums;
    std::function<AccountSql(const QString &access)> grouped;
    std::function<AccountSql(const QString &access)> joined;
    WindowView window;
};

// A new window by its form name.
std::unique_ptr<StatWindow> statWindow(const char *form)
{
    const QByteArray f(form);
    if (f == "TF_Shdzd")
        return std::make_unique<TF_Shdzd>();
    if (f == "TF_Fhdzd")
        return std::make_unique<TF_Fhdzd>();
    if (f == "TF_Xsmltj")
        return std::make_unique<TF_Xsmltj>();
    return std::make_unique<TF_Fhcb>();
}

// What the operator waits for: the statement's window (offscreen, its dates
// set, its view chosen) timed from its search slot until the first page and
// the footers are filled.
// Lets a window shown (or switched) finish its layout and its first paint,
// so that they are not timed as part of the search that follows.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

statbench::WindowTimes windowTimes(int repeat, const WindowView &view, const QDate &from, const QDate &to)
{
    std::unique_ptr<StatWindow> w = statWindow(view.form);
    w->show();
    settle();
    DataGrid *grid = w->grid();
    if (view.summary) {
        // The view's radio button shows the summary grid (and searches the
        // activation's period, as the activation searched the list's).
        w->findChild<QRadioButton *>(QStringLiteral("rHzb"))->click();
        settle();
        grid = w->findChild<DataGrid *>(QStringLiteral("cxGrid2View"));
    }
    statbench::setWindowPeriod(w.get(), from, to);
    settle();
    StatWindow *window = w.get();
    return statbench::windowSearch(repeat, grid, [window] { window->btnSearch2Click(); });
}

QList<Statement> statements(const QDate &from, const QDate &to)
{
    StatementCriteria sc;
    sc.from = from;
    sc.to = to;
    ProfitCriteria pc;
    pc.from = from;
    pc.to = to;
    const QString sl = QStringLiteral("gl_sl");
    const QString je = QStringLiteral("gl_zje");
    auto joined = [from, to](bool withGoods, const char *kinds) {
        return [from, to, withGoods, kinds](const QString &access) { return joinedFloor(access, withGoods, kinds, from, to); };
    };
    return {
        {"delivery statement", PartnerStatement(PartnerStatement::Side::Delivery).listSql(sc),
         formerStatement(true, from, to), {sl, je}, {}, joined(true, "'xs','xt','ly','lt'"), {"TF_Fhdzd"}},
        {"receipt statement", PartnerStatement(PartnerStatement::Side::Receipt).listSql(sc),
         formerStatement(false, from, to), {sl, je}, {}, joined(false, "'cj','ct','sc','st'"), {"TF_Shdzd"}},
        {"gross profit list", GrossProfit().listSql(pc),
         formerList("a.*,a.gl_zcb as glcbj,a.gl_lr as xslr", formerProfitConditions, from, to),
         {sl, je, QStringLiteral("glcbj"), QStringLiteral("xslr")}, {}, joined(true, "'xs','xt'"), {"TF_Xsmltj"}},
        {"gross profit summary", GrossProfit().summarySql(pc), formerProfitSummary(from, to),
         {QStringLiteral("glzcb"), QStringLiteral("zsl"), QStringLiteral("zje"), QStringLiteral("zlr")},
         [from, to](const QString &access) {
             return groupedFloor(access, "a.g_sn,a.ghs_sn",
                                 {QStringLiteral("gl_zcb"), QStringLiteral("gl_sl"), QStringLiteral("gl_zje"), QStringLiteral("gl_lr")},
                                 "'xs','xt'", from, to);
         },
         {}, {"TF_Xsmltj", true}},
        {"cost issued list", IssueCost().listSql(pc), formerList("a.*,a.gl_zcb as zje", formerCostConditions, from, to),
         {sl, QStringLiteral("zje")}, {}, joined(true, "'xs','xt','ly','lt'"), {"TF_Fhcb"}},
        {"cost issued summary", IssueCost().summarySql(pc), formerCostSummary(from, to),
         {QStringLiteral("zsl"), QStringLiteral("zje")},
         [from, to](const QString &access) {
             return groupedFloor(access, "a.g_sn,a.ghs_name", {QStringLiteral("gl_sl"), QStringLiteral("gl_zcb")},
                                 "'xs','xt','ly','lt'", from, to);
         },
         {}, {"TF_Fhcb", true}},
    };
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    useServer(argc, argv);
    if (hasFlag(argc, argv, "--million"))
        kLedgerRows = 1000000;
    int repeat = 3;
    QString folder;
    QString only;  // the statements whose name contains it ('' = all)
    QString onlyPeriod;  // the periods whose name contains it ('' = both)
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString::fromLatin1(argv[i]) == QLatin1String("--repeat"))
            repeat = QString::fromLatin1(argv[i + 1]).toInt();
        if (QString::fromLatin1(argv[i]) == QLatin1String("--folder"))
            folder = QString::fromLocal8Bit(argv[i + 1]);
        if (QString::fromLatin1(argv[i]) == QLatin1String("--only"))
            only = QString::fromLocal8Bit(argv[i + 1]);
        if (QString::fromLatin1(argv[i]) == QLatin1String("--period"))
            onlyPeriod = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir dir;
    if (hasFlag(argc, argv, "--reuse") && (onServer() || !folder.isEmpty())) {
        // The book this bench generated before (with the same size flag),
        // into the folder or, on a server, the set database PGDATABASE
        // names: opened as it is, for profiling one statement.
        reopenAccountSet(folder.isEmpty() ? dir.path() : folder);
        std::printf("reused the book in %s\n", qPrintable(folder));
    } else {
        openAccountSet(folder.isEmpty() ? dir.path() : folder);
        QElapsedTimer g;
        g.start();
        generate();
        std::printf("generated in %.1f s: %d staff, %d customers, %d sales, %d returns, %lld ledger rows, %d partner rows\n",
                    g.nsecsElapsed() / 1e9, kStaff, kCustomers, kSales, kReturns, kLedgerRows, kPartnerRows);
    }
    settleWriteAheadLog();
    ctx().gShowCostPrice = true;
    ctx().gShowSalePrice = true;

    struct Period {
        const char *name;
        QDate from;
        QDate to;
    };
    const Period periods[] = {{"one month (2024-06)", QDate(2024, 6, 1), QDate(2024, 6, 30)},
                              {"all time", QDate(2000, 1, 1), QDate(9999, 12, 31)}};
    bool same = true;
    for (const Period &p : periods) {
        if (!onlyPeriod.isEmpty() && !QString::fromLatin1(p.name).contains(onlyPeriod))
            continue;
        const QString d1 = periodStartText(p.from);
        const QString d2 = periodEndText(p.to);
        const double headers = timed(repeat, [&] {
            drain({QStringLiteral("select count(*),sum(ls_yfje),sum(ls_sfje) from jxc_lsxsd where ls_xsrq>=? and ls_xsrq<=?"),
                   {d1, d2}});
        });
        const PeriodFloor ledgerFloor = periodFloor(kLedgerDateIndex, [&](const QString &access) {
            return timed(repeat, [&] {
                drain({QStringLiteral("select count(*),sum(gl_sl),sum(gl_zje) from jxc_goodslist%1 where gl_kdrq>=? "
                                      "and gl_kdrq<=?")
                           .arg(access),
                       {d1, d2}});
            });
        });
        const double ledger = ledgerFloor.best();
        const double partners = timed(repeat, [&] {
            drain({QStringLiteral("select count(*),sum(k_yfje),sum(k_sfje) from jxc_ysyfk where k_rq>=? and k_rq<=?"),
                   {d1, d2}});
        });
        const Commission commission(p.from, p.to);
        const double staff = timed(repeat, [&] { drain(commission.staffSql()); });
        const double customers = timed(repeat, [&] { drain(commission.customerSql(staffCode(17))); });
        std::printf("%s (median of %d)\n", p.name, repeat);
        std::printf("  floors: headers %.1f ms, ledger rows %.1f ms (index %.1f, scan %.1f), partner-ledger rows %.1f ms\n",
                    headers, ledger, ledgerFloor.index, ledgerFloor.scan, partners);
        printFigure("staff statement", staff, headers + ledger + partners);
        printFigure("customer breakdown of one staff member", customers, headers + partners);
        QList<Statement> list = statements(p.from, p.to);
        list.removeIf([&only](const Statement &st) { return !QString::fromLatin1(st.name).contains(only); });
        // Each statement in a grid, its former text first ("before").
        for (const Statement &st : list) {
            if (const int n = statbench::searchesOnly()) {
                windowTimes(n, st.window, p.from, p.to);
                continue;
            }
            const statbench::GridTimes b = statbench::gridTimes(repeat, st.former.sql, st.former.binds, st.sums);
            const statbench::GridTimes t = statbench::gridTimes(repeat, st.present.sql, st.present.binds, st.sums);
            const QByteArray name(st.name);
            printFigure((name + ": first page, before").constData(), b.page, ledger);
            printFigure((name + ": footers, before").constData(), b.footers, ledger);
            printFigure((name + ": first page and footers, before").constData(), b.both(), ledger);
            printFigure((name + ": first page").constData(), t.page, ledger);
            printFigure((name + ": footers").constData(), t.footers, ledger);
            printFigure((name + ": first page and footers").constData(), t.both(), ledger);
            // The window first: the floors below read the ledger by a scan too,
            // which would leave the first search reading the period's pages
            // back into the cache where the floors read them warm.
            const statbench::WindowTimes w = windowTimes(repeat, st.window, p.from, p.to);
            // The floor of what the statement reads: its grouping, or its joins.
            const PeriodFloor own = periodFloor(kLedgerDateIndex, [&](const QString &access) {
                const AccountSql g = st.grouped ? st.grouped(access) : st.joined(access);
                return timed(repeat, [&] { drain(g); });
            });
            std::printf("  %s: %s floor %.1f ms (index %.1f, scan %.1f)\n", st.name, st.grouped ? "grouped" : "joined",
                        own.best(), own.index, own.scan);
            printFigure((name + ": window, first search").constData(), w.first, own.best());
            printFigure((name + ": window, repeated search").constData(), w.repeated, own.best());
            if (st.grouped) {
                // Beside the floor above, never in its place.
                const PeriodFloor grouped = periodFloor(kLedgerDateIndex, [&](const QString &access) {
                    const AccountSql g = st.grouped(access);
                    return timed(repeat, [&] { drain(g); });
                });
                std::printf("  %s: grouped floor %.1f ms (index %.1f, scan %.1f), %.2fx the ledger rows' floor\n", st.name,
                            grouped.best(), grouped.index, grouped.scan, grouped.best() / ledger);
                printFigure((name + ": first page and footers, before, grouped floor").constData(), b.both(), grouped.best());
                printFigure((name + ": first page and footers, grouped floor").constData(), t.both(), grouped.best());
                // The grid reads a grouping select's first page and footers in
                // one pass (window sums beside the page); the same as two
                // statements, the page and then the count and sums without the
                // closing order, for comparison.
                const QString sql = st.present.sql;
                QStringList totals{QStringLiteral("count(*)")};
                for (const QString &f : st.sums)
                    totals << QStringLiteral("jxc_total(%1)").arg(f);
                const AccountSql page{QStringLiteral("select * from (%1) limit 100").arg(sql), st.present.binds};
                const AccountSql footers{QStringLiteral("select %1 from (%2)")
                                             .arg(totals.join(QLatin1Char(',')), sql.left(sql.lastIndexOf(QLatin1String(" order by ")))),
                                         st.present.binds};
                const double pageMs = timed(repeat, [&] { drain(page); });
                const double footersMs = timed(repeat, [&] { drain(footers); });
                std::printf("  %s: as two statements: page %.1f ms + footers %.1f ms = %.1f ms (one pass above %.1f ms)\n",
                            st.name, pageMs, footersMs, pageMs + footersMs, t.both());
            }
        }
        if (statbench::searchesOnly())
            continue;
        for (const Statement &st : list)
            same = statbench::sameResults(st.name, st.former.sql, st.former.binds, st.present.sql, st.present.binds) && same;
    }
    return same ? 0 : 1;
}
