// Stock count and opening balance benchmark.
//
// Generates account sets with a stock ledger of 10^5 and 10^6 rows (the
// larger one only with --million) and times, each beside a floor measured in
// the same run (the same rows written, or read, by prepared statements in
// one transaction):
//   (a) auditing a 1,000-line stock count;
//   (b) the count save's later-movement test and the audit's pre-check
//       getPdMsg over that count;
//   (c) the tool that cancels every document after the last count, over
//       1,000 audited documents of seven kinds on 200 goods (time per
//       document), beside the bare deletes and updates of that cancel in one
//       transaction through SQLite's own interface;
//   (d) a batch opening entry of 10,000 goods (on the smaller set).
//
// Usage: jxc_bench_kcpd [--million] [--folder DIR]
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/books/partnerledger.h"
#include "core/books/posting.h"
#include "core/books/stockaudit.h"
#include "core/db/db.h"
#include "core/sets/schema.h"
#include "stock/kcpdlogic.h"
#include "stock/qcjzlogic.h"
#include "stockbench.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <cstdio>
#include <vector>

using namespace jxc;
using namespace stockbench;

namespace {

constexpr int kCountLines = 1000;
constexpr int kDocuments = 1000;
constexpr int kOpeningGoods = 10000;

qint64 saveCount(const QString &number, const QString &date, int first)
{
    Transaction t;
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,pd_dj,kc_sl,pd_zje,a_name) "
                                            "select ?,g_sn,kc_sl-1,kc_cbj,kc_sl,-kc_cbj,'admin' from jxc_kcsp "
                                            "where g_sn=? and ck_sn=?"));
    for (int i = 0; i < kCountLines; ++i)
        exec(line, {number, goodsCode(first + i), kMain});
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_kcpd (gl_djh,pd_rq,pd_note,pd_status,pd_checker,pd_chkrq,ck_sn,"
                                         "u_sn,a_name,pd_sl,kc_sl) values (?,?,'',0,'','',?,'100001','admin',0,0)"),
                          {number, date, kMain});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

// The reads and writes a 1,000-line count's audit cannot do without: the
// count's lines with their stock, the line links, the ledger rows, the stock
// and goods rows, the header and a log line (values written back unchanged;
// the floor's ledger rows are removed afterwards, untimed).
double countFloor(const QString &number)
{
    QSqlQuery link = prepare(QStringLiteral("update jxc_kcpdsp set id2=id where gl_djh=?"));
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,gl_sl,gl_zje,"
        "gl_lr,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,"
        "gl_sqje,ck_sn,ck_name,u_name,id2,gl_dzl) values ('pd','FLOOR','2024-06-30',?,?,?,'个','','',?,-1,?,0,'admin','',"
        "'库存盘点',?,'',0,'',?,?,?,'admin','2024-06-30',?,?,?,'主仓库','默认员工',?,1)"));
    QSqlQuery stock = prepare(QStringLiteral("update jxc_kcsp set kc_sl=?,kc_cbj=? where ck_sn=? and g_sn=?"));
    QSqlQuery goods = prepare(QStringLiteral("update jxc_goods set g_kc=g_kc where g_sn=?"));
    QSqlQuery lines = prepare(QStringLiteral("select a.id,a.g_sn,k.kc_sl,k.kc_cbj from jxc_kcpdsp a join jxc_kcsp k on "
                                             "k.g_sn=a.g_sn and k.ck_sn=? where a.gl_djh=? order by a.id"));
    return stockbench::timedFloor(QStringLiteral("jxc_kcpd"), QStringLiteral("pd_status"), number, [&] {
        struct V {
            qint64 id;
            QString g;
            double kc;
            double cbj;
        };
        std::vector<V> values;
        exec(lines, {kMain, number});
        while (lines.next())
            values.push_back({lines.value(0).toLongLong(), lines.value(1).toString(), lines.value(2).toDouble(),
                              lines.value(3).toDouble()});
        exec(link, {number});
        for (const V &v : values) {
            exec(ledger, {v.g, v.g, v.g, v.cbj, -v.cbj, v.kc - 1, v.kc - 1, v.cbj, (v.kc - 1) * v.cbj, v.kc, v.kc * v.cbj,
                          kMain, v.id});
            exec(stock, {v.kc, v.cbj, kMain, v.g});
            exec(goods, {v.g});
        }
    });
}

// The lines of the count and, per goods, one probe of its newest ledger row:
// the reads any test for later movements of the count's goods makes.
double laterFloor(const QString &number)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery probe = prepare(QStringLiteral("select max(gl_kdrq) from jxc_goodslist where g_sn=? and ck_sn=?"));
    QSqlQuery lines = db::run(QStringLiteral("select g_sn from jxc_kcpdsp where gl_djh=?"), {number});
    while (lines.next()) {
        exec(probe, {lines.value(0), kMain});
        probe.next();
    }
    return ms(timer);
}

// --- (c) the cancel of everything after the count ------------------------------------
//
// 1,000 documents dated after the count, of the kinds the tool cancels, two
// lines each over a pool of 200 goods (so that every goods and warehouse
// carries several of them and each customer and supplier all of theirs),
// audited one by one in date order. Purchases and sales leave part of their
// amount on the partner's account.

constexpr int kPool = 200;

struct LaterKind {
    const char *prefix;
    const char *header;
    const char *lines;
    const char *status;   // status column; checker and check date share its prefix
    bool trade;
};

const LaterKind &laterKind(int i)
{
    static const LaterKind cj{"CJ", "jxc_jhd", "jxc_jhsp", "j", true};
    static const LaterKind ct{"CT", "jxc_thd", "jxc_thsp", "th", true};
    static const LaterKind xs{"XS", "jxc_lsxsd", "jxc_lsxssp", "ls", true};
    static const LaterKind xt{"XT", "jxc_xsthd", "jxc_xsthsp", "th", true};
    static const LaterKind db{"DB", "jxc_kcdbd", "jxc_dbsp", "db", false};
    static const LaterKind bs{"BS", "jxc_bsd", "jxc_bssp", "bs", false};
    static const LaterKind by{"BY", "jxc_byd", "jxc_bysp", "by", false};
    // Per 20 documents: 6 receipts, 6 sales, 2 of each return, 2 transfers,
    // a loss and an overflow.
    static const LaterKind *const cycle[20] = {&cj, &xs, &cj, &xs, &cj, &xs, &ct, &xt, &db, &cj,
                                               &xs, &cj, &xs, &cj, &xs, &ct, &xt, &db, &bs, &by};
    return *cycle[i % 20];
}

// Saves and audits the 1,000 documents; returns their numbers.
QStringList postLaterDocuments(int firstGoods)
{
    QStringList numbers;
    for (int i = 0; i < kDocuments; ++i) {
        const LaterKind &k = laterKind(i);
        const QString date = QDate(2024, 7, 1).addDays(i / 40).toString(QStringLiteral("yyyy-MM-dd"));
        const QString number = QString::fromLatin1(k.prefix) + QStringLiteral("2407%1%2")
                                                                   .arg(date.right(2))
                                                                   .arg(10001 + i);
        const QString g1 = goodsCode(firstGoods + (i * 7) % kPool);
        const QString g2 = goodsCode(firstGoods + (i * 7 + 1) % kPool);
        const QString prefix = QString::fromLatin1(k.prefix);
        qint64 id = 0;
        {
            Transaction t;
            QSqlQuery h;
            // The header's id is read before its lines go in.
            const auto headerId = [&h, &id] { id = db::lastInsertId(h); };
            if (prefix == QLatin1String("CJ")) {
                h = db::run(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,"
                                           "a_name,j_status,j_yhje,j_th,j_jsfs) values (?,'100001',?,?,100,60,'100001','',"
                                           "'admin',0,0,0,1)"),
                            {number, kMain, date});
                headerId();
                for (const QString &g : {g1, g2})
                    db::execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) "
                                               "values (?,5,10,50,?,'admin','')"),
                                {number, g});
            } else if (prefix == QLatin1String("CT")) {
                h = db::run(QStringLiteral("insert into jxc_thd (gl_djh,ghs_sn,ck_sn,th_thrq,th_yfje,th_sfje,u_sn,th_note,"
                                           "a_name,th_status,th_checker,th_chkrq,th_qk,th_jsfs) values (?,'100001',?,?,"
                                           "-10,-4,'100001','','admin',0,'','',0,1)"),
                            {number, kMain, date});
                headerId();
                for (const QString &g : {g1, g2})
                    db::execSql(QStringLiteral("insert into jxc_thsp (gl_djh,th_dj,th_sl,th_zje,g_sn,a_name,t_ph) "
                                               "values (?,5,1,5,?,'admin','')"),
                                {number, g});
            } else if (prefix == QLatin1String("XS")) {
                h = db::run(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,"
                                           "a_name,ls_status,ls_yhje,ls_th,ls_jsfs) values (?,'100001',?,?,48,20,"
                                           "'100001','','admin',0,0,0,1)"),
                            {number, kMain, date});
                headerId();
                for (const QString &g : {g1, g2})
                    db::execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_cbj,ls_zcb,a_name,"
                                               "ls_dzl,ls_zhje,t_ph,t_zp) values (?,?,12,2,24,5,10,'admin',1,24,'','')"),
                                {number, g});
            } else if (prefix == QLatin1String("XT")) {
                h = db::run(QStringLiteral("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,th_xsrq,th_yfje,th_sfje,u_sn,th_note,"
                                           "a_name,th_status,th_checker,th_chkrq,th_qk,th_jsfs) values (?,'100001',?,?,"
                                           "-24,-20,'100001','','admin',0,'','',0,1)"),
                            {number, kMain, date});
                headerId();
                for (const QString &g : {g1, g2})
                    db::execSql(QStringLiteral("insert into jxc_xsthsp (gl_djh,th_dj,th_sl,th_zje,th_dzl,th_zhje,th_cbj,"
                                               "th_zcb,g_sn,a_name,t_ph,g_xlh) values (?,12,1,12,1,12,5,5,?,'admin','','')"),
                                {number, g});
            } else if (prefix == QLatin1String("DB")) {
                h = db::run(QStringLiteral("insert into jxc_kcdbd (gl_djh,ck_out,ck_in,db_dbrq,db_status,db_checker,"
                                           "db_chkrq,u_sn,db_note,a_name) values (?,?,?,?,0,'','','100001','','admin')"),
                            {number, kMain, kOther, date});
                headerId();
                for (const QString &g : {g1, g2})
                    db::execSql(QStringLiteral("insert into jxc_dbsp (gl_djh,g_sn,db_sl,db_dj,db_sj,db_zje,a_name) "
                                               "values (?,?,1,5,0,5,'admin')"),
                                {number, g});
            } else {
                const QString p = prefix.toLower();
                h = db::run(QStringLiteral("insert into %1 (gl_djh,ck_sn,%2_%3rq,%2_note,%2_status,%2_checker,%2_chkrq,"
                                           "u_sn,a_name) values (?,?,?,'',0,'','','100001','admin')")
                                .arg(QString::fromLatin1(k.header), p, p),
                            {number, kMain, date});
                headerId();
                for (const QString &g : {g1, g2})
                    db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2_sl,%2_dj,%2_zje,%2_note,a_name) "
                                               "values (?,?,1,5,5,'','admin')")
                                    .arg(QString::fromLatin1(k.lines), p),
                                {number, g});
            }
            t.commit();
        }
        AuditResult r;
        if (prefix == QLatin1String("CJ"))
            r = auditCgjh(id);
        else if (prefix == QLatin1String("CT"))
            r = auditCgth(id);
        else if (prefix == QLatin1String("XS"))
            r = auditSpxs(id);
        else if (prefix == QLatin1String("XT"))
            r = auditXsth(id);
        else if (prefix == QLatin1String("DB"))
            r = auditKcdb(id);
        else if (prefix == QLatin1String("BS"))
            r = auditBsd(id);
        else
            r = auditByd(id);
        if (r.status != AuditStatus::Posted)
            qFatal("%s not posted (%d): %s", qPrintable(number), int(r.status), qPrintable(r.message));
        numbers << number;
    }
    return numbers;
}

// A statement of SQLite's own interface, prepared once.
class Raw {
public:
    Raw(sqlite3 *h, const char *sql) : m_h(h)
    {
        if (sqlite3_prepare_v2(h, sql, -1, &m_s, nullptr) != SQLITE_OK)
            qFatal("prepare failed: %s: %s", sql, sqlite3_errmsg(h));
    }
    ~Raw() { sqlite3_finalize(m_s); }
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;
    Raw &text(int i, const QByteArray &v)
    {
        sqlite3_bind_text(m_s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Raw &number(int i, double v)
    {
        sqlite3_bind_double(m_s, i, v);
        return *this;
    }
    Raw &integer(int i, qint64 v)
    {
        sqlite3_bind_int64(m_s, i, v);
        return *this;
    }
    // Steps to the next row; false when done (the statement is then reset).
    bool row()
    {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            qFatal("step failed: %s", sqlite3_errmsg(m_h));
        sqlite3_reset(m_s);
        return false;
    }
    void run()
    {
        while (row()) {
        }
    }
    QByteArray textAt(int c) const
    {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(m_s, c)), sqlite3_column_bytes(m_s, c));
    }
    double numberAt(int c) const { return sqlite3_column_double(m_s, c); }
    qint64 integerAt(int c) const { return sqlite3_column_int64(m_s, c); }

private:
    sqlite3 *m_h;
    sqlite3_stmt *m_s = nullptr;
};

sqlite3 *sqliteHandle()
{
    const QVariant v = db::conn().driver()->handle();
    if (qstrcmp(v.typeName(), "sqlite3*") != 0)
        qFatal("no SQLite handle");
    return *static_cast<sqlite3 *const *>(v.constData());
}

// The floor of the cancel of all `numbers`: what the books must lose and
// change, by SQLite's own interface in one transaction. Per document: its
// ledger rows read and deleted, per row the stock row and (but for a
// transfer) the goods row changed, the header set back, the partner-ledger
// row deleted, a log line. Once at the end: the running values of the ledger
// rows left after the earliest cancelled row of each goods and warehouse, and
// the balances of the partner-ledger rows left after each partner's earliest
// cancelled row, with the partner's balance. Rolled back afterwards (the
// documents stay for the timed run); the time is taken before the rollback.
double cancelAllFloor(const QStringList &numbers)
{
    sqlite3 *h = sqliteHandle();
    Raw begin(h, "begin immediate");
    Raw rollback(h, "rollback");
    Raw rows(h, "select g_sn,ck_sn,gl_kdrq,gl_sl,gl_dj from jxc_goodslist where gl_djh=? order by id");
    Raw ledger(h, "delete from jxc_goodslist where gl_djh=?");
    Raw stock(h, "update jxc_kcsp set kc_sl=kc_sl-?,kc_cbj=? where ck_sn=? and g_sn=?");
    Raw goods(h, "update jxc_goods set g_kc=g_kc-?,g_pjjj=? where g_sn=?");
    Raw partnerRow(h, "select k_type,k_ghskh,k_rq from jxc_ysyfk where gl_djh=?");
    Raw partner(h, "delete from jxc_ysyfk where gl_djh=?");
    Raw log(h, "insert into jxc_log (log_time,a_name,log_note) values ('now','admin',?)");
    Raw later(h, "select id,gl_sl,gl_zje from jxc_goodslist where g_sn=? and ck_sn=? and gl_kdrq>=? order by gl_kdrq,id");
    Raw running(h, "update jxc_goodslist set gl_sqsl=?,gl_sqje=?,gl_pjjj=?,gl_kc=?,gl_kczje=? where id=?");
    Raw laterPartner(h, "select id,k_yfje,k_sfje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq>=? order by k_rq,id");
    Raw balance(h, "update jxc_ysyfk set k_ljje=? where id=?");
    Raw supplier(h, "update jxc_ghsxx set ghs_lwje=? where ghs_sn=?");
    Raw customer(h, "update jxc_khxx set kh_lwje=? where kh_sn=?");
    std::map<QByteArray, std::unique_ptr<Raw>> headers;
    for (int i = 0; i < 20; ++i) {
        const LaterKind &k = laterKind(i);
        auto &raw = headers[k.prefix];
        if (!raw)
            raw = std::make_unique<Raw>(h, QStringLiteral("update %1 set %2_status=0,%2_checker='',%2_chkrq='' "
                                                          "where gl_djh=?")
                                               .arg(QString::fromLatin1(k.header), QString::fromLatin1(k.status))
                                               .toUtf8()
                                               .constData());
    }
    std::map<std::pair<QByteArray, QByteArray>, QByteArray> pairs;     // earliest cancelled date
    std::map<std::pair<QByteArray, QByteArray>, QByteArray> partners;  // (kind, partner) -> earliest date
    QElapsedTimer timer;
    timer.start();
    begin.run();
    for (const QString &number : numbers) {
        const QByteArray n = number.toUtf8();
        rows.text(1, n);
        const bool transfer = number.startsWith(QLatin1String("DB"));
        while (rows.row()) {
            const QByteArray g = rows.textAt(0), c = rows.textAt(1), d = rows.textAt(2);
            const double q = rows.numberAt(3), p = rows.numberAt(4);
            stock.number(1, q).number(2, p).text(3, c).text(4, g).run();
            if (!transfer)
                goods.number(1, q).number(2, p).text(3, g).run();
            auto [it, fresh] = pairs.emplace(std::make_pair(g, c), d);
            if (!fresh && d < it->second)
                it->second = d;
        }
        ledger.text(1, n).run();
        headers[n.left(2)]->text(1, n).run();
        partnerRow.text(1, n);
        while (partnerRow.row()) {
            auto [it, fresh] =
                partners.emplace(std::make_pair(partnerRow.textAt(0), partnerRow.textAt(1)), partnerRow.textAt(2));
            if (!fresh && partnerRow.textAt(2) < it->second)
                it->second = partnerRow.textAt(2);
        }
        partner.text(1, n).run();
        log.text(1, n).run();
    }
    for (const auto &[key, date] : pairs) {
        double k = 0, value = 0;
        later.text(1, key.first).text(2, key.second).text(3, date);
        std::vector<std::array<double, 6>> values;
        while (later.row()) {
            const double q = later.numberAt(1), z = later.numberAt(2);
            values.push_back({k, value, 5, k + q, value + z, double(later.integerAt(0))});
            k += q;
            value += z;
        }
        for (const auto &v : values)
            running.number(1, v[0]).number(2, v[1]).number(3, v[2]).number(4, v[3]).number(5, v[4]).integer(6, qint64(v[5])).run();
    }
    for (const auto &[key, date] : partners) {
        double b = 0;
        laterPartner.text(1, key.first).text(2, key.second).text(3, date);
        std::vector<std::pair<qint64, double>> values;
        while (laterPartner.row()) {
            b += laterPartner.numberAt(1) - laterPartner.numberAt(2);
            values.emplace_back(laterPartner.integerAt(0), b);
        }
        for (const auto &[id, v] : values)
            balance.number(1, v).integer(2, id).run();
        (key.first == kPartnerSupplier.toUtf8() ? supplier : customer).number(1, b).text(2, key.second).run();
    }
    const double elapsed = ms(timer);
    rollback.run();
    return elapsed;
}

// The rows a batch opening entry writes for each goods.
double openingFloor(const QString &ck, const QString &floorCk)
{
    QSqlQuery stock = prepare(QStringLiteral("insert into jxc_kcsp (kc_sl,kc_cbj,kc_xssl,g_sn,ck_sn) values (1,?,0,?,?)"));
    QSqlQuery update = prepare(QStringLiteral("update jxc_goods set g_kc=g_kc+0*?,g_jj=g_jj,g_scjj=g_scjj+0*?,"
                                              "g_pjjj=g_pjjj+0*? where g_sn=?"));
    // The ledger row copies the goods' descriptive columns, as every opening row does.
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,gl_sl,gl_zje,"
        "gl_lr,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,"
        "gl_sqje,ck_sn,ck_name,u_name,gl_dzl) select 'qc','','2024-07-01',d.g_sn,d.g_name,d.g_jm,d.dw_name,d.gg_name,"
        "d.color_name,?,1,?,0,'admin','','期初建账',1,'',0,d.g_bz,1,?,?,'admin','2024-07-01',0,0,?,'仓库','默认员工',1 "
        "from jxc_goods d where d.g_sn=?"));
    QElapsedTimer timer;
    timer.start();
    Transaction t;
    QSqlQuery list = db::run(QStringLiteral("select g_sn,coalesce(g_jj,0) from jxc_goods where g_sn<>'00000000' and g_sn "
                                            "not in (select g_sn from jxc_kcsp where ck_sn=?) order by g_sn"),
                             {ck});
    std::vector<std::pair<QString, double>> rows;
    while (list.next())
        rows.emplace_back(list.value(0).toString(), list.value(1).toDouble());
    for (const auto &[g, p] : rows) {
        exec(stock, {p, g, floorCk});
        exec(update, {p, p, p, g});
        exec(ledger, {p, p, p, p, floorCk, g});
    }
    t.commit();
    const double elapsed = ms(timer);
    db::execSql(QStringLiteral("delete from jxc_kcsp where ck_sn=?"), {floorCk});
    db::execSql(QStringLiteral("delete from jxc_goodslist where ck_sn=?"), {floorCk});
    return elapsed;
}

struct Figures {
    qint64 rows = 0;
    double count = 0, countFloor = 0;
    double later = 0, pdMsg = 0, laterFloor = 0;
    double cancelAll = 0, cancelFloor = 0, select = 0;
    int cancelled = 0;
};

Figures runSet(const QString &folder, qint64 rows, bool withOpening, double *opening, double *openingFloorMs)
{
    Figures f;
    f.rows = stockbench::openGenerated(folder, rows);

    // (a) the count's audit beside its floor: five counts of the same goods
    // on successive days, each beside a floor run; the medians.
    const auto counts = stockbench::auditFiveDays(
        "PD", [](const QString &number, const QString &date, int) { return saveCount(number, date, 1); }, countFloor,
        [](qint64 id) { return auditKcpd(id).status == AuditStatus::Posted; });
    f.count = counts.audit;
    f.countFloor = counts.floor;
    QElapsedTimer t;

    // (b) the later-movement tests over a second pending count.
    saveCount(QStringLiteral("PD24063010002"), QStringLiteral("2024-06-30"), kCountLines + 1);
    {
        std::vector<double> later, pdMsg, floors;
        for (int i = 0; i < 5; ++i) {
            floors.push_back(laterFloor(QStringLiteral("PD24063010002")));
            t.restart();
            stock::laterBusinessRefusal(QStringLiteral("PD24063010002"), QStringLiteral("2024-06-30"));
            later.push_back(ms(t));
            t.restart();
            getPdMsg(QStringLiteral("PD24063010002"), QStringLiteral("2024-06-30"));
            pdMsg.push_back(ms(t));
        }
        f.later = median(later);
        f.pdMsg = median(pdMsg);
        f.laterFloor = median(floors);
    }
    db::execSql(QStringLiteral("delete from jxc_kcpd where gl_djh='PD24063010002'"));
    db::execSql(QStringLiteral("delete from jxc_kcpdsp where gl_djh='PD24063010002'"));

    // (c) the cancel of everything after the count, beside its floor.
    const QStringList later = postLaterDocuments(2 * kCountLines + 1);
    benchkit::copyWalBack();
    f.cancelFloor = cancelAllFloor(later);
    benchkit::copyWalBack();
    t.restart();
    stock::documentsAfter(stock::lastAuditedCount().date);
    f.select = ms(t);
    {
        ScriptedPrompter prompter;
        StatementCount counted("the cancel of all");
        t.restart();
        const stock::CancelAllResult r = stock::cancelAllAfter(stock::lastAuditedCount());
        f.cancelAll = ms(t);
        f.cancelled = r.cancelled;
        if (r.cancelled != kDocuments || !prompter.texts().isEmpty())
            qFatal("cancelled %d of %d: %s", r.cancelled, kDocuments, qPrintable(prompter.texts().join(QLatin1Char('|'))));
    }

    // (d) the batch opening entry into a new warehouse.
    if (withOpening) {
        Transaction tx;
        QSqlQuery goods = prepare(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,"
                                                 "g_pjjj,g_scjj,g_jj,g_cgpl,g_xspl,g_jy,gc_sn) values (?,?,?,'个','','',0,0,"
                                                 "0,?,0,0,0,'1000')"));
        for (int i = 1; i <= kOpeningGoods; ++i)
            exec(goods, {QStringLiteral("OP%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("期初%1").arg(i),
                         QStringLiteral("QC"), i % 10 == 0 ? QVariant(QString()) : QVariant(3.5)});
        db::execSql(QStringLiteral("insert into jxc_ckxx (ck_sn,ck_name) values ('100003','期初仓')"));
        db::execSql(QStringLiteral("delete from jxc_kcsp where ck_sn='100003'"));
        tx.commit();
        // Only the new goods enter the new warehouse: the generated goods get
        // a stock row there first (untimed).
        db::execSql(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) select g_sn,'100003',0,0,0 "
                                   "from jxc_goods where g_sn not like 'OP%' and g_sn<>'00000000'"));
        *openingFloorMs = openingFloor(QStringLiteral("100003"), QStringLiteral("100004"));
        t.restart();
        const int n = stock::qcjzBatch(QStringLiteral("100003"), QString(), 1);
        *opening = ms(t);
        if (n != kOpeningGoods)
            qFatal("opening batch entered %d goods", n);
    }
    db::closeDatabase();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool million = args.contains(QStringLiteral("--million"));
    const stockbench::BenchFolder benchFolder(args);
    const QString &folder = benchFolder.path();

    double opening = 0, openingFloorMs = 0;
    std::vector<Figures> sets;
    sets.push_back(runSet(folder, 100000, true, &opening, &openingFloorMs));
    if (million)
        sets.push_back(runSet(folder, 1000000, false, nullptr, nullptr));

    std::printf("stock count benchmark (times in ms)\n");
    for (const Figures &f : sets) {
        std::printf("ledger rows %lld\n", f.rows);
        std::printf("  (a) audit of a %d-line count      %9.1f  floor %8.1f  ratio %.2f\n", kCountLines, f.count,
                    f.countFloor, f.count / f.countFloor);
        std::printf("  (b) save's later-movement test    %9.1f  floor %8.1f  ratio %.2f\n", f.later, f.laterFloor,
                    f.later / f.laterFloor);
        std::printf("      getPdMsg                      %9.1f  floor %8.1f  ratio %.2f\n", f.pdMsg, f.laterFloor,
                    f.pdMsg / f.laterFloor);
        std::printf("  (c) cancel-all, %d mixed documents %6.1f  floor %8.1f  ratio %.2f  per document %.2f  (cancelled %d)\n",
                    kDocuments, f.cancelAll, f.cancelFloor, f.cancelAll / f.cancelFloor, f.cancelAll / kDocuments,
                    f.cancelled);
        std::printf("      of which the select of the documents %.1f; per document after it %.2f\n", f.select,
                    (f.cancelAll - f.select) / kDocuments);
    }
    if (sets.size() == 2) {
        std::printf("flatness 10^6 / 10^5: count audit %.2f, cancel-all per document %.2f (after the select %.2f)\n",
                    sets[1].count / sets[0].count, sets[1].cancelAll / sets[0].cancelAll,
                    (sets[1].cancelAll - sets[1].select) / (sets[0].cancelAll - sets[0].select));
    }
    std::printf("  (d) batch opening of %d goods   %9.1f  floor %8.1f  ratio %.2f\n", kOpeningGoods, opening,
                openingFloorMs, opening / openingFloorMs);
    return 0;
}
