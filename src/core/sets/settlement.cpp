/*
 * Closes the books up to a chosen date: sums the documents of each type into jxc_nj, deletes the
 * documents, and shrinks the stock and partner ledgers to one carried-forward row per key.
 * settleWithPrompts is the operator's path: it refuses a date already settled, holds the set
 * alone, asks, makes a backup and then calls settleBooks. settleBooks does the whole change in one
 * transaction, and its order matters because the summaries read documents that the next step
 * deletes. Two tables drive the work, kNjItems for what is summed and docFamilies for what is
 * deleted. Dates are compared as text, so they must be written yyyy-MM-dd.
 */
#include "core/sets/desks.h"
#include "core/sets/settlement.h"

#include "core/sets/backup.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/formats.h"
#include "core/base/lookups.h"
#include "core/db/progress.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"

#include <QDir>
#include <functional>
#include <iterator>

namespace jxc {

namespace {

// Empty in a normal run. Once set it stays set for later settlements too, until
// setSettlementFailureForTest is given an empty string.
QString g_failAfter;

// Throws when the stage just finished is the one named in g_failAfter. Every call in settleBooks
// stands before tx.commit(), so the failure leaves with the transaction uncommitted.
void stageDone(const char *stage)
{
    if (!g_failAfter.isEmpty() && g_failAfter == QLatin1String(stage))
        throw DbError(QStringLiteral("settlement made to fail after %1").arg(QLatin1String(stage)),
                      db::conn().databaseName());
}

// One document type of the summaries.
struct NjItem {
    const char *item;      // nj_xm
    const char *header;
    const char *date;      // date column of the header
    const char *status;    // status column of the header
    const char *prefix;    // number prefix filter ("LY%"), or nullptr
    // nullptr sends writeSummary down the branch that reads the header alone; quantity and amount
    // must then both be header columns.
    const char *lines;     // line table joined on gl_djh
    const char *quantity;  // quantity column of the lines
    // Amount: an expression over the header, or over the lines when
    // amountOnLines is set; nullptr writes 0. kcpd takes every figure from
    // its header.
    const char *amount;
    // When true, amount is written behind the alias "a.", so it must start with a column name:
    // "-1*x" works only for header amounts. A nullptr amount is handled only when this is true.
    bool amountOnLines;
};

// Returns carry a factor of -1, so a th_yfje of 80 lowers nj_je by 80 while its quantity is summed
// as stored. jxc_bmlyd and jxc_scrkd each appear twice, told apart by the number prefix, which is
// why there are 14 items for 12 document families.
const NjItem kNjItems[] = {
    {"采购进货单", "jxc_jhd", "j_jhrq", "j_status", nullptr, "jxc_jhsp", "jh_sl", "j_yfje", false},
    {"采购退货单", "jxc_thd", "th_thrq", "th_status", nullptr, "jxc_thsp", "th_sl", "-1*th_yfje", false},
    {"商品销售单", "jxc_lsxsd", "ls_xsrq", "ls_status", nullptr, "jxc_lsxssp", "ls_sl", "ls_yfje", false},
    {"顾客退货单", "jxc_xsthd", "th_xsrq", "th_status", nullptr, "jxc_xsthsp", "th_sl", "-1*th_yfje", false},
    {"库存调拨单", "jxc_kcdbd", "db_dbrq", "db_status", nullptr, "jxc_dbsp", "db_sl", nullptr, true},
    {"商品报损单", "jxc_bsd", "bs_bsrq", "bs_status", nullptr, "jxc_bssp", "bs_sl", "bs_zje", true},
    {"商品报溢单", "jxc_byd", "by_byrq", "by_status", nullptr, "jxc_bysp", "by_sl", "by_zje", true},
    {"库存盘点单", "jxc_kcpd", "pd_rq", "pd_status", nullptr, nullptr, "pd_sl", "kc_sl", false},
    {"部门领用单", "jxc_bmlyd", "ly_rq", "ly_status", "LY%", "jxc_bmlysp", "ly_sl", "ly_zje", false},
    {"部门退回单", "jxc_bmlyd", "ly_rq", "ly_status", "LT%", "jxc_bmlysp", "ly_sl", "-1*ly_zje", false},
    {"生产入库单", "jxc_scrkd", "sc_rq", "sc_status", "SC%", "jxc_scrksp", "sc_sl", "sc_yfje", false},
    {"生产退库单", "jxc_scrkd", "sc_rq", "sc_status", "ST%", "jxc_scrksp", "sc_sl", "-1*sc_yfje", false},
    {"生产加工单", "jxc_scjgd", "jg_scrq", "jg_status", nullptr, "jxc_scjgdlb", "jg_sl", "jg_zcb", true},
    {"生产计划单", "jxc_plan", "jg_rq", "jg_status", nullptr, "jxc_planlb", "jg_sl", "jg_zcb", true},
};

// Document families deleted at D: the line tables first, then the header.
struct DocFamily {
    // Each of these tables is matched to the header by gl_djh; a header may have more than one, as
    // jxc_scjgd and jxc_plan do.
    QStringList lines;
    const char *header;
    const char *date;
};

// The size of this list also counts in the progress total of settleBooks, so a family added here
// needs no other change there.
const QList<DocFamily> &docFamilies()
{
    static const QList<DocFamily> families{
        {{QStringLiteral("jxc_jhsp")}, "jxc_jhd", "j_jhrq"},
        {{QStringLiteral("jxc_thsp")}, "jxc_thd", "th_thrq"},
        {{QStringLiteral("jxc_lsxssp")}, "jxc_lsxsd", "ls_xsrq"},
        {{QStringLiteral("jxc_xsthsp")}, "jxc_xsthd", "th_xsrq"},
        {{QStringLiteral("jxc_dbsp")}, "jxc_kcdbd", "db_dbrq"},
        {{QStringLiteral("jxc_bssp")}, "jxc_bsd", "bs_bsrq"},
        {{QStringLiteral("jxc_bysp")}, "jxc_byd", "by_byrq"},
        {{QStringLiteral("jxc_kcpdsp")}, "jxc_kcpd", "pd_rq"},
        {{QStringLiteral("jxc_bmlysp")}, "jxc_bmlyd", "ly_rq"},
        {{QStringLiteral("jxc_scjgdlb"), QStringLiteral("jxc_scjgdpl")}, "jxc_scjgd", "jg_scrq"},
        {{QStringLiteral("jxc_scrksp")}, "jxc_scrkd", "sc_rq"},
        {{QStringLiteral("jxc_planlb"), QStringLiteral("jxc_planpl")}, "jxc_plan", "jg_rq"},
    };
    return families;
}

double sumValue(const QVariant &v)
{
    // A sum over no rows is NULL and counts as 0; float noise of the sum is
    // cut at the stored decimals.
    return v.isNull() ? 0.0 : roundToDecimals(v.toDouble(), 6);
}

// Writes one jxc_nj row for one document type, from the documents with status 1 dated on or before
// the date. Which of three ways is used depends on where the type keeps its figures: all in the
// header, amount in the header and quantity in the lines, or both in the lines.
void writeSummary(const NjItem &it, const QString &date, const QString &today)
{
    const QString header = QString::fromLatin1(it.header);
    const QString dateCol = QString::fromLatin1(it.date);
    const QString status = QString::fromLatin1(it.status);
    QString where = QStringLiteral("%1=1 and %2<=?").arg(status, dateCol);
    // The same filter for the join of lines (a) and header (b). gl_djh is in both tables, so it
    // must be qualified here. Both filters take their placeholders in the same order, because they
    // share binds.
    QString joined = QStringLiteral("b.%1=1 and a.gl_djh=b.gl_djh and b.%2<=?").arg(status, dateCol);
    QVariantList binds{date};
    if (it.prefix) {
        where += QStringLiteral(" and gl_djh like ?");
        joined += QStringLiteral(" and b.gl_djh like ?");
        // The prefix is bound after the date, matching the place of the "like ?" added to both
        // filters.
        binds.append(QString::fromLatin1(it.prefix));
    }

    // These zeros are what gets stored when a query returns no row.
    qint64 count = 0;
    double quantity = 0;
    double amount = 0;
    if (!it.lines) {
        // The stock count: all three from the header.
        QSqlQuery q = db::run(QStringLiteral("select count(*),sum(%1),sum(%2) from %3 where %4")
                                  .arg(QString::fromLatin1(it.quantity), QString::fromLatin1(it.amount), header, where),
                              binds);
        if (q.next()) {
            count = q.value(0).toLongLong();
            quantity = sumValue(q.value(1));
            amount = sumValue(q.value(2));
        }
    } else if (!it.amountOnLines) {
        // The header amount is summed without the lines: in a join it would count once per line,
        // so a document of 100 with three lines would give 300.
        QSqlQuery q = db::run(
            QStringLiteral("select count(*),sum(%1) from %2 where %3").arg(QString::fromLatin1(it.amount), header, where),
            binds);
        if (q.next()) {
            count = q.value(0).toLongLong();
            amount = sumValue(q.value(1));
        }
        QSqlQuery s = db::run(QStringLiteral("select sum(a.%1) from %2 a,%3 b where %4")
                                  .arg(QString::fromLatin1(it.quantity), QString::fromLatin1(it.lines), header, joined),
                              binds);
        if (s.next())
            quantity = sumValue(s.value(0));
    } else {
        // Counted on the header alone, so a document with several lines counts once and one
        // without lines is still counted.
        QSqlQuery q = db::run(QStringLiteral("select count(*) from %1 where %2").arg(header, where), binds);
        if (q.next())
            count = q.value(0).toLongLong();
        const QString amountExpr =
            it.amount ? QStringLiteral("sum(a.%1)").arg(QString::fromLatin1(it.amount)) : QStringLiteral("0");
        QSqlQuery s = db::run(QStringLiteral("select sum(a.%1),%2 from %3 a,%4 b where %5")
                                  .arg(QString::fromLatin1(it.quantity), amountExpr, QString::fromLatin1(it.lines),
                                       header, joined),
                              binds);
        if (s.next()) {
            quantity = sumValue(s.value(0));
            amount = sumValue(s.value(1));
        }
    }
    // The row is written even when the count is 0, so a settled date leaves its rows in jxc_nj
    // whether or not it had documents; isSettled relies on that. nj_year holds the full settlement
    // date and nj_jsrq the day it was run.
    db::execSql(QStringLiteral("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values (?,?,?,?,?,?)"),
                {today, date, QString::fromUtf8(it.item), count, quantity, amount});
}

// Deletes by date only, without looking at the status, so documents that writeSummary left out of
// its sums go as well. familyDone is called once per family, after its header rows are gone.
void deleteDocuments(const QString &date, const std::function<void()> &familyDone)
{
    for (const DocFamily &f : docFamilies()) {
        const QString header = QString::fromLatin1(f.header);
        const QString dateCol = QString::fromLatin1(f.date);
        // The lines are found through their header's date, so the header rows must still exist
        // here; deleted first, they would leave their lines behind.
        for (const QString &lines : f.lines)
            db::execSql(QStringLiteral("delete from %1 where gl_djh in (select gl_djh from %2 where %3<=?)")
                            .arg(lines, header, dateCol),
                        {date});
        db::execSql(QStringLiteral("delete from %1 where %2<=?").arg(header, dateCol), {date});
        familyDone();
    }
}

// The latest date is chosen first and the highest id within it second, because a row entered later
// may carry an earlier date: of id 5 dated 2023-12-20 and id 8 dated 2023-11-30, id 5 is kept. A
// kept row with gl_kc 40, gl_pjjj 2.5 and gl_kczje 100 then gets gl_sl 40, gl_dj 2.5 and gl_zje
// 100. The closing columns themselves are not changed, nor are rows after the date.
void cutStockLedger(const QString &date)
{
    // Keep, per goods and warehouse, the last row on or before D in
    // (gl_kdrq, id) order; it closes the state at D.
    db::execSql(QStringLiteral("delete from jxc_goodslist where gl_kdrq<=? and id not in "
                               "(select max(x.id) from jxc_goodslist x,(select max(gl_kdrq) as kdrq,g_sn,ck_sn "
                               "from jxc_goodslist where gl_kdrq<=? group by g_sn,ck_sn) y "
                               "where x.g_sn=y.g_sn and x.ck_sn=y.ck_sn and x.gl_kdrq=y.kdrq "
                               "group by x.g_sn,x.ck_sn)"),
                {date, date});
    // The kept rows become opening rows of D: the movement is the state
    // itself, with nothing before it.
    db::execSql(QStringLiteral("update jxc_goodslist set gl_sl=gl_kc,gl_dj=gl_pjjj,gl_zje=gl_kczje,gl_sqje=0,"
                               "gl_sqsl=0,gl_djh=?,gl_flag=?,ghs_name=?,gl_note=?,gl_kdrq=? where gl_kdrq<=?"),
                {QString(QLatin1String("")), QStringLiteral("qc"), kCarriedForwardText, kCarriedForwardText, date,
                 date});
}

// Works as cutStockLedger does, keyed by k_type and k_ghskh. Only types ghs and kh can be kept, so
// rows of another type up to the date are deleted. A kept row with k_ljje 350 ends with k_yfje 350
// and zeros in k_sfje, k_yhje and k_qcje.
void cutPartnerLedger(const QString &date)
{
    // Keep, per supplier and per customer, the last row on or before D in
    // (k_rq, id) order; it closes the balance at D.
    db::execSql(QStringLiteral("delete from jxc_ysyfk where k_rq<=? and id not in "
                               "(select max(x.id) from jxc_ysyfk x,(select max(k_rq) as rq,k_type,k_ghskh "
                               "from jxc_ysyfk where k_rq<=? and k_type in (?,?) group by k_type,k_ghskh) y "
                               "where x.k_type=y.k_type and x.k_ghskh=y.k_ghskh and x.k_rq=y.rq "
                               "group by x.k_type,x.k_ghskh)"),
                {date, date, QStringLiteral("ghs"), QStringLiteral("kh")});
    // A carried row adds exactly the balance it closes with.
    db::execSql(QStringLiteral("update jxc_ysyfk set gl_djh=?,k_yfje=k_ljje,k_sfje=0,k_yhje=0,k_qcje=0,k_djtxt=?,"
                               "k_note=?,k_rq=? where k_rq<=?"),
                {QString(QLatin1String("")), kCarriedForwardText, kCarriedForwardText, date, date});
}

QString errorText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->text();
    if (const auto *dbe = dynamic_cast<const DbError *>(&e))
        return dbe->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// Gives the last day of the previous year: 2024-05-10 goes back to 2023-05-10 and so yields
// 2023-12-31.
QDate defaultSettlementDate(const QDate &today) { return QDate(today.addMonths(-12).year(), 12, 31); }

QString settlementHint(const QString &date)
{
    return QStringLiteral("将删除： ") + date + QStringLiteral(" 及该日期之前的全部数据！");
}

QString settledRefusalText(const QString &date) { return date + QStringLiteral("日期已经结算过了，不能重复结算！"); }

QString settlementQuestion(const QString &date)
{
    return QStringLiteral("数据结算前将备份数据库。\r\n\r\n结算日期【") + date
        + QStringLiteral("】及之前的所有数据将被删除。") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("您确定要进行数据结算吗！");
}

// The time goes down to the second, so backups made at different moments get different names:
// 2024-03-05 14:07:09 ends in 24_03_05_14_07_09.DAT.
QString settlementBackupFileName(const QString &ztName, const QDateTime &when)
{
    return ztName + QStringLiteral("(数据结算)") + when.toString(QStringLiteral("yy_MM_dd_HH_mm_ss"))
        + QStringLiteral(".DAT");
}

QString settlementListSql() { return QStringLiteral("select * from jxc_nj order by nj_year desc,id"); }

// A later settlement covers earlier dates too: with 2023-12-31 in jxc_nj, 2022-12-31 also counts
// as settled.
bool isSettled(const QString &date)
{
    return !db::getSqlValue(QStringLiteral("select nj_year from jxc_nj where nj_year>=? limit 1"), {date}).isEmpty();
}

// Empty when no sale up to the date has an open scan payment, else the text to show.
// settleWithPrompts calls it to refuse early, settleBooks again for the decisive test.
QString settlementOpenPaymentRefusal(const QString &date)
{
    const OpenScanPayment open =
        firstOpenScanPayment(QStringLiteral("select gl_djh from jxc_lsxsd where ls_xsrq<=?"), {date});
    return open.order.isEmpty() ? QString() : openScanPaymentRefusal(open.sale, open.order, QStringLiteral("不能结算！"));
}

// Does not test isSettled, so the caller must: a second run for the same date would add another 14
// summary rows. Errors are thrown, not shown.
void settleBooks(const QString &date, const QString &today)
{
    Transaction tx;
    // Tested inside the transaction: what is deleted is what was tested.
    if (const QString refusal = settlementOpenPaymentRefusal(date); !refusal.isEmpty())
        throw AppError(refusal);
    // One step per summary, per document family, per ledger cut and for
    // the registrations and log.
    const qint64 total = qint64(std::size(kNjItems) + docFamilies().size() + 3);
    // With 14 summaries, 12 families and 3 further steps the total is 29, and done must reach it;
    // a new stage needs its own step and a higher total.
    ProgressScope progress(kSettleProgressText, total);
    qint64 done = 0;
    progress.step(done);
    for (const NjItem &it : kNjItems) {
        writeSummary(it, date, today);
        progress.step(++done);
    }
    stageDone("summaries");
    deleteDocuments(date, [&]() { progress.step(++done); });
    stageDone("documents");
    cutStockLedger(date);
    clearTempData();
    progress.step(++done);
    stageDone("goodslist");
    cutPartnerLedger(date);
    clearTempData();
    progress.step(++done);
    stageDone("ysyfk");
    db::execSql(QStringLiteral("delete from jxc_ysyfk_dj where k_rq<=?"), {date});
    db::execSql(QStringLiteral("delete from jxc_log where log_time<=?"), {date});
    progress.step(++done);
    tx.commit();
}

// Returns the full path for the message to the operator. A failed copy is thrown, and
// settleWithPrompts then stops before anything is deleted.
QString backupBeforeSettlement(const QString &folder)
{
    const QString target =
        QDir(folder).absoluteFilePath(settlementBackupFileName(ctx().gZtName, QDateTime::currentDateTime()));
    copyCurrentDatabase(target);
    return target;
}

SettlementResult settleWithPrompts(const QString &date, const QString &backupFolder)
{
    if (isSettled(date)) {
        prompt().information(settledRefusalText(date));
        return SettlementResult::AlreadySettled;
    }
    // Held until the function returns, so it covers the question, the backup and the settlement
    // alike.
    const SetAlone alone(db::conn());
    if (!alone.grantedOrSay())
        return SettlementResult::InUseElsewhere;
    if (const QString refusal = settlementOpenPaymentRefusal(date); !refusal.isEmpty()) {
        prompt().information(refusal, kTitleSystem, PromptIcon::Warning);
        return SettlementResult::OpenPayment;
    }
    if (!prompt().question(settlementQuestion(date)))
        return SettlementResult::Declined;
    QString file;
    try {
        file = backupBeforeSettlement(backupFolder);
    } catch (const std::exception &e) {
        prompt().information(backupFailedText(errorText(e)) + QStringLiteral("\r\n\r\n数据结算已取消。"), kTitleSystem,
                             PromptIcon::Warning);
        return SettlementResult::BackupFailed;
    }
    prompt().information(kSettleBackupDoneText + QDir::toNativeSeparators(file));
    try {
        // Only a cancellation is turned into a result here; any other exception from settleBooks
        // goes on to the caller, which must report it.
        settleBooks(date, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const OperationCancelled &) {
        prompt().information(kOperationCancelledText);
        return SettlementResult::Cancelled;
    }
    prompt().information(kSettleDoneText);
    return SettlementResult::Done;
}

// Takes one of the names passed to stageDone: summaries, documents, goodslist or ysyfk. Another
// name never matches and has no effect.
void setSettlementFailureForTest(const QString &stage) { g_failAfter = stage; }

} // namespace jxc
