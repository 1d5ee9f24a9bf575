#include "core/books/ledgertotals.h"

#include "core/db/db.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace jxc {

const db::KeptTotalsDesign &ledgerTotalsDesign()
{
    static const db::KeptTotalsDesign design = [] {
        db::KeptTotalsDesign d;
        d.name = u"jxc_glhz"_s;
        d.source = u"jxc_goodslist"_s;
        d.target = kLedgerTotalsTable;
        d.keyColumns = {u"g_sn"_s, u"ck_sn"_s, u"gl_flag"_s, u"hz_sign"_s};
        d.keyValues = {u"coalesce(R.g_sn,'')"_s, u"coalesce(R.ck_sn,'')"_s, u"lower(coalesce(R.gl_flag,''))"_s,
                       u"case when R.gl_sl>0 then 1 when R.gl_sl<0 then -1 else 0 end"_s};
        d.uniqueWhere = u"hz_sign is not null"_s;
        d.sumColumns = {u"hz_n"_s, u"hz_sl"_s, u"hz_zje"_s, u"hz_azje"_s, u"hz_azcb"_s, u"hz_odd"_s};
        d.sumValues = {u"1"_s,
                       db::millionths(u"R.gl_sl"_s),
                       db::millionths(u"R.gl_zje"_s),
                       u"abs(%1)"_s.arg(db::millionths(u"R.gl_zje"_s)),
                       u"abs(%1)"_s.arg(db::millionths(u"R.gl_zcb"_s)),
                       u"(%1)+(%2)+(%3)"_s.arg(db::notMillionths(u"R.gl_sl"_s), db::notMillionths(u"R.gl_zje"_s),
                                                db::notMillionths(u"R.gl_zcb"_s))};
        d.watched = {u"g_sn"_s, u"ck_sn"_s, u"gl_flag"_s, u"gl_sl"_s, u"gl_zje"_s, u"gl_zcb"_s};
        return d;
    }();
    return design;
}

QStringList ledgerTotalsTriggers(const QSqlDatabase &database)
{
    return db::keptTotalsTriggers(database, ledgerTotalsDesign());
}

QStringList ledgerTotalsFileTriggers() { return db::keptTotalsFileTriggers(ledgerTotalsDesign()); }

QStringList ledgerTotalsServerFunctions() { return db::keptTotalsServerFunctions(ledgerTotalsDesign()); }

QHash<QString, QString> ledgerTotalsServerTriggerShapes()
{
    return db::keptTotalsServerTriggerShapes(ledgerTotalsDesign());
}

QStringList ledgerTotalsTriggerNames() { return db::keptTotalsTriggerNames(ledgerTotalsDesign()); }

void rebuildLedgerTotals(QSqlDatabase database)
{
    for (const QString &sql : db::keptTotalsRebuild(database, ledgerTotalsDesign()))
        db::run(database, sql);
}

bool ledgerTotalsUsable(QSqlDatabase database)
{
    if (!db::keepsTotals(database))
        return false;
    // A total of 2^53 millionths or more would not read back exactly. The
    // totals' rows are read once for both their count of rows and the
    // inexact ones.
    QSqlQuery q = db::run(
        database,
        u"select (select count(*) from jxc_goodslist),t.n,t.odd from (select coalesce(sum(hz_n),0) as n,"
        "coalesce(sum(case when hz_odd<>0 or abs(hz_sl)>=9007199254740992 or abs(hz_zje)>=9007199254740992 or "
        "hz_azje>=9007199254740992 or hz_azcb>=9007199254740992 or hz_n<0 then 1 else 0 end),0) as odd "
        "from jxc_glhz) t"_s);
    return q.next() && q.value(0).toLongLong() == q.value(1).toLongLong() && q.value(2).toLongLong() == 0;
}

} // namespace jxc
