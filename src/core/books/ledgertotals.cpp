/*
 * Describes two tables derived from jxc_goodslist, the totals with their tally and the last rows,
 * and passes those descriptions to the db helpers, which return the triggers, server functions,
 * rebuild statements and checks as SQL text. The two design functions are the single source for
 * all of these, so a change to a design reaches each of them. The lists joined here keep one
 * order: totals, tally, last rows. A set of distrusted files, shared by the whole process behind a
 * mutex, links the parts at run time: distrustLedgerTotals adds a file, ledgerTotalsUsable refuses
 * it, and rebuildLedgerTotals takes it out again.
 */
#include "core/books/ledgertotals.h"

#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/worktable.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace jxc {

const db::KeptTotalsDesign &ledgerTotalsDesign()
{
    // Built on the first call and then shared by reference; the language guarantees that
    // concurrent first calls build a local static once.
    static const db::KeptTotalsDesign design = [] {
        db::KeptTotalsDesign d;
        d.name = u"jxc_glhz"_s;
        d.source = u"jxc_goodslist"_s;
        d.target = kLedgerTotalsTable;
        d.keyColumns = {u"g_sn"_s, u"ck_sn"_s, u"gl_flag"_s, u"hz_sign"_s};
        // Each value fills the key column at the same position. NULL and '' fall into one group,
        // and so do flags that differ only in case. A NULL quantity fails both comparisons and
        // gets sign 0.
        d.keyValues = {u"coalesce(R.g_sn,'')"_s, u"coalesce(R.ck_sn,'')"_s, u"lower(coalesce(R.gl_flag,''))"_s,
                       u"case when R.gl_sl>0 then 1 when R.gl_sl<0 then -1 else 0 end"_s};
        d.uniqueWhere = u"hz_sign is not null"_s;
        d.sumColumns = {u"hz_n"_s, u"hz_sl"_s, u"hz_zje"_s, u"hz_azje"_s, u"hz_azcb"_s, u"hz_odd"_s};
        // Paired with sumColumns by position. The magnitudes are taken row by row, before summing:
        // amounts of 5 and -5 cancel to 0 in hz_zje but add 10000000 millionths to hz_azje.
        d.sumValues = {u"1"_s,
                       db::millionths(u"R.gl_sl"_s),
                       db::millionths(u"R.gl_zje"_s),
                       u"abs(%1)"_s.arg(db::millionths(u"R.gl_zje"_s)),
                       u"abs(%1)"_s.arg(db::millionths(u"R.gl_zcb"_s)),
                       u"(%1)+(%2)+(%3)"_s.arg(db::notMillionths(u"R.gl_sl"_s), db::notMillionths(u"R.gl_zje"_s),
                                                db::notMillionths(u"R.gl_zcb"_s))};
        // The six ledger columns that the key and sum expressions above read. An expression that
        // reads a further column needs it listed here too.
        d.watched = {u"g_sn"_s, u"ck_sn"_s, u"gl_flag"_s, u"gl_sl"_s, u"gl_zje"_s, u"gl_zcb"_s};
        d.tally = kLedgerTotalsTallyTable;
        // Paired with tallyValues by position. Those expressions must name their columns through
        // the prefix "T.", because ledgerTotalsAgreementSql rewrites that prefix to reuse them.
        // The limit of 9007199254740992 millionths is about 9007199254.74 in whole units.
        d.tallyColumns = {u"hz_n"_s, u"hz_odd"_s};
        // A total of 2^53 millionths or more would not read back exactly; a
        // NULL anywhere makes the row inexact too.
        d.tallyValues = {u"coalesce(T.hz_n,0)"_s,
                         u"case when T.hz_odd=0 and T.hz_n>=0 and T.hz_sl>-9007199254740992 and "
                         "T.hz_sl<9007199254740992 and T.hz_zje>-9007199254740992 and T.hz_zje<9007199254740992 and "
                         "T.hz_azje<9007199254740992 and T.hz_azcb<9007199254740992 then 0 else 1 end"_s};
        return d;
    }();
    return design;
}

const db::KeptLastDesign &ledgerLastDesign()
{
    static const db::KeptLastDesign design = [] {
        db::KeptLastDesign d;
        d.name = u"jxc_gllast"_s;
        d.source = u"jxc_goodslist"_s;
        d.target = kLedgerLastTable;
        d.keyColumns = {u"g_sn"_s, u"ck_sn"_s};
        d.uniqueWhere = u"gl_id is not null"_s;
        // Rows of one date are ranked by idColumn: of rows 7 and 9 on the same day, row 9 is the
        // last.
        d.orderColumn = u"gl_kdrq"_s;
        d.idColumn = u"gl_id"_s;
        d.figures = {u"gl_kc"_s, u"gl_kczje"_s};
        return d;
    }();
    return design;
}

QStringList ledgerLastTriggers(const QSqlDatabase &database)
{
    return db::keptLastTriggers(database, ledgerLastDesign());
}

QStringList ledgerLastTriggerNames() { return db::keptLastTriggerNames(ledgerLastDesign()); }

void rebuildLedgerLastRows(QSqlDatabase database)
{
    const db::WholeLedgerGroupingScope room(database);
    for (const QString &sql : db::keptLastRebuild(database, ledgerLastDesign()))
        db::run(database, sql);
}

QString ledgerLastAgreementSql() { return db::keptLastAgreementSql(ledgerLastDesign()); }

QStringList ledgerTotalsTriggers(const QSqlDatabase &database)
{
    return db::keptTotalsTriggers(database, ledgerTotalsDesign())
        + db::keptTallyTriggers(database, ledgerTotalsDesign()) + ledgerLastTriggers(database);
}

QStringList ledgerTotalsFileTriggers()
{
    return db::keptTotalsFileTriggers(ledgerTotalsDesign()) + db::keptTallyFileTriggers(ledgerTotalsDesign())
        + db::keptLastFileTriggers(ledgerLastDesign());
}

QStringList ledgerTotalsServerFunctions()
{
    return db::keptTotalsServerFunctions(ledgerTotalsDesign()) + db::keptTallyServerFunctions(ledgerTotalsDesign())
        + db::keptLastServerFunctions(ledgerLastDesign());
}

QStringList ledgerTotalsFormerServerFunctions() { return db::keptFormerServerFunctions(ledgerTotalsDesign()); }

// Merges three maps into one. QHash::insert replaces the value of a key already present, so the
// trigger names of the three groups must differ.
QHash<QString, QString> ledgerTotalsServerTriggerShapes()
{
    QHash<QString, QString> shapes = db::keptTotalsServerTriggerShapes(ledgerTotalsDesign());
    shapes.insert(db::keptTallyServerTriggerShapes(ledgerTotalsDesign()));
    shapes.insert(db::keptLastServerTriggerShapes(ledgerLastDesign()));
    return shapes;
}

QStringList ledgerTotalsTriggerNames()
{
    return db::keptTotalsTriggerNames(ledgerTotalsDesign()) + db::keptTallyTriggerNames(ledgerTotalsDesign())
        + ledgerLastTriggerNames();
}

// Gives one table for each trigger, in the order of ledgerTotalsTriggerNames, so the same index in
// both lists means the same trigger. The tally's triggers sit on the totals table, the others on
// the ledger.
QStringList ledgerTotalsTriggerTables()
{
    QStringList tables;
    for (qsizetype i = 0; i < db::keptTotalsTriggerNames(ledgerTotalsDesign()).size(); ++i)
        tables << ledgerTotalsDesign().source;
    for (qsizetype i = 0; i < db::keptTallyTriggerNames(ledgerTotalsDesign()).size(); ++i)
        tables << ledgerTotalsDesign().target;
    for (qsizetype i = 0; i < ledgerLastTriggerNames().size(); ++i)
        tables << ledgerLastDesign().source;
    return tables;
}

namespace {

// Guards g_distrusted, which lives in memory only: a mark lasts until a rebuild of that file or
// the end of the process.
QMutex g_distrustedLock;
QSet<QString> g_distrusted;  // files by their canonical paths

QString canonicalFile(const QString &path)
{
    // Qt returns an empty canonical path for a file that does not exist, hence the absolute path
    // instead. For an existing file, relative paths and symbolic links lead to the same entry.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

void distrustLedgerTotals(const QString &path)
{
    const QMutexLocker lock(&g_distrustedLock);
    g_distrusted.insert(canonicalFile(path));
}

bool ledgerTotalsDistrusted(const QString &path)
{
    const QMutexLocker lock(&g_distrustedLock);
    // The test for an empty set comes first and spares the file system lookup when nothing is
    // distrusted.
    return !g_distrusted.isEmpty() && g_distrusted.contains(canonicalFile(path));
}

void fillLedgerTotalsTally(QSqlDatabase database)
{
    for (const QString &sql : db::keptTallyFill(ledgerTotalsDesign()))
        db::run(database, sql);
}

void rebuildLedgerTotals(QSqlDatabase database)
{
    {
        // The inner block ends this scope before rebuildLedgerLastRows opens its own.
        const db::WholeLedgerGroupingScope room(database);
        for (const QString &sql : db::keptTotalsRebuild(database, ledgerTotalsDesign()))
            db::run(database, sql);
    }
    // The tally is computed from the totals table, so it can be filled only after the totals are
    // complete.
    fillLedgerTotalsTally(database);
    // A set before the last rows (an upgrade's earlier step) has none yet.
    if (db::tableExists(database, kLedgerLastTable))
        rebuildLedgerLastRows(database);
    // The mark goes last, so an exception in an earlier step leaves the file distrusted. A
    // server's database name is no file path and has no mark.
    if (!db::onServer(database)) {
        const QMutexLocker lock(&g_distrustedLock);
        if (!g_distrusted.isEmpty())
            g_distrusted.remove(canonicalFile(database.databaseName()));
    }
}

bool ledgerTotalsUsable(QSqlDatabase database)
{
    if (!db::keepsTotals(database))
        return false;
    if (!db::onServer(database) && ledgerTotalsDistrusted(database.databaseName()))
        return false;
    // Totals that count no row stand for no ledger but an empty one (one
    // row of the ledger's looked for). The tally's rows through its primary
    // key: a server's tally table may be many pages long behind its row.
    QSqlQuery q = db::run(database, u"select count(*),max(hz_odd),min(hz_n),(select count(*) from (select 1 from "
                                    "jxc_goodslist limit 1) x) from jxc_glhzn where id is not null"_s);
    // The NULL tests matter because toLongLong turns NULL into 0, which would pass as exact. A
    // tally of 0 rows is accepted only if the probe found no ledger row: hz_n 0 with a probe of 1
    // gives false.
    return q.next() && q.value(0).toLongLong() == 1 && !q.value(1).isNull() && q.value(1).toLongLong() == 0
        && !q.value(2).isNull() && q.value(2).toLongLong() >= 0
        && (q.value(2).toLongLong() > 0 || q.value(3).toLongLong() == 0);
}

QString ledgerTotalsAgreementSql()
{
    const db::KeptTotalsDesign &d = ledgerTotalsDesign();
    const QString n = QString(d.tallyValues.at(0)).replace(u"T."_s, u"h."_s);
    const QString odd = QString(d.tallyValues.at(1)).replace(u"T."_s, u"h."_s);
    // The three texts go in through one arg call, so a percent sign inside one of them is not
    // taken for a placeholder. A NULL in the tally makes its comparison fail, which yields 0.
    return u"select case when (%3)=1 and (select count(*) from jxc_glhzn)=1 and (select count(*) from jxc_glhzn k where "
           "k.hz_n=(select count(*) from jxc_goodslist) and k.hz_n=(select coalesce(sum(%1),0) from jxc_glhz h) and "
           "k.hz_odd=(select coalesce(sum(%2),0) from jxc_glhz h))=1 then 1 else 0 end"_s.arg(n, odd,
                                                                                 ledgerLastAgreementSql());
}

bool ledgerTotalsAgree(QSqlDatabase database)
{
    // A set before the last rows (an upgrade's earlier step): its totals.
    if (!db::tableExists(database, kLedgerLastTable))
        return db::getSqlValue(database, QString(ledgerTotalsAgreementSql()).replace(ledgerLastAgreementSql(), u"select 1"_s))
                   .toInt() == 1;
    return db::getSqlValue(database, ledgerTotalsAgreementSql()).toInt() == 1;
}

} // namespace jxc
