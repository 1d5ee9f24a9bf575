#include "core/db/keptsums.h"

#include "core/db/db.h"
#include "core/db/engine.h"

#include <cmath>
#include "core/db/serverspelling.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace jxc::db {

namespace {

QString onRow(const QString &expr, const QString &row) { return QString(expr).replace(u"R."_s, row + u"."_s); }

// One upsert of the row `row` (new or old) into the totals, its shares
// added (sign +1) or taken away (-1).
QString upsert(const KeptTotalsDesign &d, const QString &row, int sign)
{
    QStringList values;
    for (const QString &k : d.keyValues)
        values << onRow(k, row);
    for (const QString &s : d.sumValues)
        values << (sign > 0 ? onRow(s, row) : u"-("_s + onRow(s, row) + u")"_s);
    QStringList sets;
    for (const QString &c : d.sumColumns)
        sets << u"%1=%2.%1+excluded.%1"_s.arg(c, d.target);
    return u"insert into %1 (%2,%3) values (%4) on conflict (%2) where %5 do update set %6;"_s.arg(
        d.target, d.keyColumns.join(u','), d.sumColumns.join(u','), values.join(u','), d.uniqueWhere, sets.join(u','));
}

// Deletes the total row of the row `row`'s key once it counts no row (its
// sums are then zero): the totals of a write taken back are as before it.
QString dropEmpty(const KeptTotalsDesign &d, const QString &row)
{
    QStringList keys;
    for (qsizetype i = 0; i < d.keyColumns.size(); ++i)
        keys << u"%1=%2"_s.arg(d.keyColumns.at(i), onRow(d.keyValues.at(i), row));
    return u"delete from %1 where %2 and %3=0;"_s.arg(d.target, keys.join(u" and "_s), d.sumColumns.first());
}

} // namespace

bool keepsTotals(const QSqlDatabase &) { return true; }

QStringList keptTotalsTriggerNames(const KeptTotalsDesign &design)
{
    return {design.name + u"_ai"_s, design.name + u"_ad"_s, design.name + u"_au"_s};
}

QStringList keptTotalsTriggers(const QSqlDatabase &database, const KeptTotalsDesign &design)
{
    const QStringList names = keptTotalsTriggerNames(design);
    QStringList out;
    if (!onServer(database)) {
        for (const QString &name : names)
            out << u"drop trigger if exists %1"_s.arg(name);
        return out + keptTotalsFileTriggers(design);
    }
    out << keptTotalsServerFunctions(design);
    for (const QString &name : names)
        out << u"drop trigger if exists %1 on %2"_s.arg(name, design.source);
    // Inserts and deletes (audits, cancels, copies) once a statement over
    // its rows; an update once a row, and only when it sets a watched column
    // (the recalculation's running values fire nothing).
    out << u"create trigger %1 after insert on %2 referencing new table as new_rows for each statement execute "
           "function %1()"_s.arg(names[0], design.source)
        << u"create trigger %1 after delete on %2 referencing old table as old_rows for each statement execute "
           "function %1()"_s.arg(names[1], design.source)
        << u"create trigger %1 after update of %2 on %3 for each row execute function %1()"_s.arg(
               names[2], design.watched.join(u", "_s), design.source);
    return out;
}

bool keptTotalsTriggersPresent(const QSqlDatabase &database, const KeptTotalsDesign &design)
{
    const QString sql = onServer(database)
        ? u"select count(*) from pg_trigger t join pg_class c on c.oid = t.tgrelid where not t.tgisinternal "
          "and c.relname = ? and t.tgname in (?,?,?)"_s
        : u"select count(*) from sqlite_master where type = 'trigger' and tbl_name = ? and name in (?,?,?)"_s;
    const auto present = [&](const QString &table, const QStringList &names) {
        return getSqlValue(database, sql, {table, names[0], names[1], names[2]}).toInt() == int(names.size());
    };
    return present(design.source, keptTotalsTriggerNames(design))
        && (design.tally.isEmpty() || present(design.target, keptTallyTriggerNames(design)));
}

namespace {

// The server's functions of the source's triggers; `former`: as the sets
// of the version before 2026-12-17 hold them (their delete trigger found
// the emptied total rows again by key).
QStringList totalsServerFunctions(const KeptTotalsDesign &design, bool former)
{
    const QStringList names = keptTotalsTriggerNames(design);
    QStringList keys;
    for (const QString &k : design.keyValues)
        keys << onRow(k, u"r"_s);
    QStringList added, taken;
    for (const QString &v : design.sumValues) {
        added << u"sum("_s + onRow(v, u"r"_s) + u")"_s;
        taken << u"-sum("_s + onRow(v, u"r"_s) + u")"_s;
    }
    QStringList sets;
    for (const QString &c : design.sumColumns)
        sets << u"%1=%2.%1+excluded.%1"_s.arg(c, design.target);
    // A new total row takes the id after the highest, not one drawn from
    // the id counter: the session's last drawn value (lastval(), the id the
    // program reads back after an insert into the ledger) stays the
    // ledger's. The writes of the ledger hold the set's lock.
    const QString nextId = u"(select coalesce(max(id),0) from %1)"_s.arg(design.target);
    // One upsert of the statement's rows grouped by key (`rows`: the
    // transition table; `sums`: their shares added or taken away).
    const auto grouped = [&](const QString &rows, const QStringList &sums) {
        return u"insert into %1 (id,%2,%3) select %9+row_number() over (),%4,%5 from %6 r group by %4 on conflict (%2) "
               "where %7 do update set %8"_s
            .arg(design.target, design.keyColumns.join(u','), design.sumColumns.join(u','), keys.join(u','),
                 sums.join(u','), rows, design.uniqueWhere, sets.join(u','), nextId);
    };
    const auto single = [&](const QString &row, int sign) {
        return upsert(design, row, sign).replace(u"insert into %1 ("_s.arg(design.target),
                                                  u"insert into %1 (id,"_s.arg(design.target))
            .replace(u") values ("_s, u") values (%1+1,"_s.arg(nextId));
    };
    const auto difference = [&] {
        QStringList values;
        for (const QString &k : design.keyValues)
            values << onRow(k, u"new"_s);
        for (const QString &v : design.sumValues)
            values << u"(%1)-(%2)"_s.arg(onRow(v, u"new"_s), onRow(v, u"old"_s));
        return u"insert into %1 (id,%2,%3) values (%4+1,%5) on conflict (%2) where %6 do update set %7;"_s.arg(
            design.target, design.keyColumns.join(u','), design.sumColumns.join(u','), nextId, values.join(u','),
            design.uniqueWhere, sets.join(u','));
    };
    // The total rows a delete emptied (they count no row, their sums are
    // zero) go: those the grouped upsert left at a count of 0, by their ids
    // (the primary key, whatever the size of the totals), nothing when none
    // was emptied.
    const QString count = design.sumColumns.first();
    const QString emptied = former
        ? u"%1; delete from %2 where %3=0 and (%4) in (select %5 from old_rows r);"_s.arg(
              grouped(u"old_rows"_s, taken), design.target, count, design.keyColumns.join(u','), keys.join(u','))
        : u"WITH u AS (%1 returning %2.id,%2.%3) SELECT array_agg(u.id) INTO emptied FROM u WHERE u.%3=0; IF emptied "
          "IS NOT NULL THEN delete from %2 where id = any(emptied) and %3=0; END IF;"_s.arg(
              grouped(u"old_rows"_s, taken), design.target, count);
    QStringList changed;
    for (const QString &c : design.watched)
        changed << u"old.%1 is distinct from new.%1"_s.arg(c);
    // As the server's spelling of the statements writes them (round(x) is
    // round(x, 0) there): the body the catalog check finds.
    const auto function = [](const QString &name, const QString &body, const QString &declared = QString()) {
        return serverSpelling(
            u"CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ %3BEGIN %2 RETURN NULL; END $$"_s
                .arg(name, body, declared.isEmpty() ? QString() : u"DECLARE "_s + declared + u' '));
    };
    // A row that keeps its key (re-priced in place) moves its total by the
    // difference in one upsert, its count unchanged; one that changes key
    // leaves the old total and joins the new one.
    QStringList oldKeys, newKeys;
    for (const QString &k : design.keyValues) {
        oldKeys << onRow(k, u"old"_s);
        newKeys << onRow(k, u"new"_s);
    }
    const QString sameKey = u"ROW(%1) = ROW(%2)"_s.arg(oldKeys.join(u','), newKeys.join(u','));
    return {
        function(names[0], grouped(u"new_rows"_s, added) + u';'),
        function(names[1], emptied, former ? QString() : u"emptied bigint[];"_s),
        function(names[2], u"IF %1 THEN IF %2 THEN %3 ELSE %4 %5 %6 END IF; END IF;"_s.arg(
                               changed.join(u" or "_s), sameKey, difference(), single(u"old"_s, -1),
                               dropEmpty(design, u"old"_s), single(u"new"_s, 1))),
    };
}

} // namespace

QStringList keptTotalsServerFunctions(const KeptTotalsDesign &design) { return totalsServerFunctions(design, false); }

QHash<QString, QString> keptTotalsServerTriggerShapes(const KeptTotalsDesign &design)
{
    const QStringList names = keptTotalsTriggerNames(design);
    QStringList watched = design.watched;
    watched.sort();
    // pg_trigger's tgtype: 1 a row, 4 insert, 8 delete, 16 update (after).
    return {
        {names[0], serverTriggerShape(design.source, 4, names[0], QString(), u"new_rows"_s, {})},
        {names[1], serverTriggerShape(design.source, 8, names[1], u"old_rows"_s, QString(), {})},
        {names[2], serverTriggerShape(design.source, 17, names[2], QString(), QString(), watched)},
    };
}

QString serverTriggerShape(const QString &table, int type, const QString &function, const QString &oldTable,
                           const QString &newTable, const QStringList &columns)
{
    return u"%1|%2|%3|%4|%5|%6"_s.arg(table).arg(type).arg(function, oldTable, newTable, columns.join(u','));
}

QStringList keptTotalsFileTriggers(const KeptTotalsDesign &design)
{
    const QStringList names = keptTotalsTriggerNames(design);
    // The update trigger runs only when a watched column changed its value.
    QStringList changed;
    for (const QString &c : design.watched)
        changed << u"old.%1 is not new.%1"_s.arg(c);
    return {
        u"create trigger %1 after insert on %2 begin %3 end"_s.arg(names[0], design.source, upsert(design, u"new"_s, 1)),
        u"create trigger %1 after delete on %2 begin %3 %4 end"_s.arg(names[1], design.source, upsert(design, u"old"_s, -1),
                                                                  dropEmpty(design, u"old"_s)),
        u"create trigger %1 after update of %2 on %3 when %4 begin %5 %6 %7 end"_s.arg(
            names[2], design.watched.join(u','), design.source, changed.join(u" or "_s), upsert(design, u"old"_s, -1),
            dropEmpty(design, u"old"_s), upsert(design, u"new"_s, 1)),
    };
}

QStringList keptTallyTriggerNames(const KeptTotalsDesign &design)
{
    if (design.tally.isEmpty())
        return {};
    return {design.tally + u"_ai"_s, design.tally + u"_ad"_s, design.tally + u"_au"_s};
}

namespace {

// The tally's columns set to themselves plus the shares of the rows `added`
// and less those of `taken` (over `T.`: the target's rows, new or old).
QString tallyUpdate(const KeptTotalsDesign &d, const QString &added, const QString &taken)
{
    QStringList sets;
    for (qsizetype i = 0; i < d.tallyColumns.size(); ++i) {
        QString v = d.tallyColumns.at(i);
        if (!added.isEmpty())
            v += u"+("_s + QString(d.tallyValues.at(i)).replace(u"T."_s, added + u"."_s) + u")"_s;
        if (!taken.isEmpty())
            v += u"-("_s + QString(d.tallyValues.at(i)).replace(u"T."_s, taken + u"."_s) + u")"_s;
        sets << u"%1=%2"_s.arg(d.tallyColumns.at(i), v);
    }
    return u"update %1 set %2;"_s.arg(d.tally, sets.join(u','));
}

} // namespace

QStringList keptTallyFileTriggers(const KeptTotalsDesign &design)
{
    const QStringList names = keptTallyTriggerNames(design);
    if (names.isEmpty())
        return {};
    return {
        u"create trigger %1 after insert on %2 begin %3 end"_s.arg(names[0], design.target,
                                                                  tallyUpdate(design, u"new"_s, QString())),
        u"create trigger %1 after delete on %2 begin %3 end"_s.arg(names[1], design.target,
                                                                  tallyUpdate(design, QString(), u"old"_s)),
        u"create trigger %1 after update on %2 begin %3 end"_s.arg(names[2], design.target,
                                                                  tallyUpdate(design, u"new"_s, u"old"_s)),
    };
}

namespace {

// The server's functions of the tally's triggers; `former`: as the sets of
// the version before 2026-12-17 hold them (their update had no condition
// an index serves).
QStringList tallyServerFunctions(const KeptTotalsDesign &design, bool former)
{
    const QStringList names = keptTallyTriggerNames(design);
    if (names.isEmpty())
        return {};
    // The shares of a statement's rows summed once (a transition table),
    // then one update of the tally; a statement that changed no row (the
    // update trigger of an upsert that only inserted) writes nothing.
    const auto sums = [&](const QString &rows) {
        QStringList s;
        for (qsizetype i = 0; i < design.tallyColumns.size(); ++i)
            s << u"coalesce(sum(%1),0) as %2"_s.arg(QString(design.tallyValues.at(i)).replace(u"T."_s, u"r."_s),
                                                    design.tallyColumns.at(i));
        return u"(select %1 from %2 r)"_s.arg(s.join(u','), rows);
    };
    const auto body = [&](const QString &rows, const QString &added, const QString &taken) {
        QStringList sets, from, moved;
        for (const QString &c : design.tallyColumns) {
            QString delta;
            if (!added.isEmpty())
                delta += u"+a.%1"_s.arg(c);
            if (!taken.isEmpty())
                delta += u"-t.%1"_s.arg(c);
            sets << u"%1=%2.%1%3"_s.arg(c, design.tally, delta);
            moved << u"0%1<>0"_s.arg(delta);
        }
        if (!added.isEmpty())
            from << sums(added) + u" a"_s;
        if (!taken.isEmpty())
            from << sums(taken) + u" t"_s;
        // Written only when a figure of it moves: a ledger row re-priced in
        // place (the outbound cost sync, a statement a row) changes sums of
        // a total that stays counted and exact. Every version of the one
        // tally row written again in a transaction stays in the row's chain
        // until the commit, and each further write would step over them all.
        // Every row of the tally, found through its primary key: after a
        // transaction of many ledger statements the one row's versions
        // leave the table hundreds of pages long for good (the live row
        // last, VACUUM cannot cut them off), which a scan would read.
        if (former)
            return u"IF EXISTS (SELECT 1 FROM %1) THEN update %2 set %3 from %4 where %5; END IF;"_s.arg(
                rows, design.tally, sets.join(u','), from.join(u','), moved.join(u" or "_s));
        return u"IF EXISTS (SELECT 1 FROM %1) THEN update %2 set %3 from %4 where %2.id is not null and (%5); END IF;"_s
            .arg(rows, design.tally, sets.join(u','), from.join(u','), moved.join(u" or "_s));
    };
    const auto function = [](const QString &name, const QString &text) {
        return serverSpelling(
            u"CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %2 RETURN NULL; END $$"_s
                .arg(name, text));
    };
    return {
        function(names[0], body(u"new_rows"_s, u"new_rows"_s, QString())),
        function(names[1], body(u"old_rows"_s, QString(), u"old_rows"_s)),
        function(names[2], body(u"new_rows"_s, u"new_rows"_s, u"old_rows"_s)),
    };
}

} // namespace

QStringList keptTallyServerFunctions(const KeptTotalsDesign &design) { return tallyServerFunctions(design, false); }

QStringList keptFormerServerFunctions(const KeptTotalsDesign &design)
{
    return totalsServerFunctions(design, true) + tallyServerFunctions(design, true);
}

QStringList keptTallyTriggers(const QSqlDatabase &database, const KeptTotalsDesign &design)
{
    const QStringList names = keptTallyTriggerNames(design);
    if (names.isEmpty())
        return {};
    QStringList out;
    if (!onServer(database)) {
        for (const QString &name : names)
            out << u"drop trigger if exists %1"_s.arg(name);
        return out + keptTallyFileTriggers(design);
    }
    // Once a statement over its rows, whatever it wrote (the source's
    // grouped upserts, a rebuild's deletes and inserts).
    return out + keptTallyServerFunctions(design) + serverStatementTriggers(names, design.target);
}

QStringList serverStatementTriggers(const QStringList &names, const QString &table)
{
    QStringList out;
    for (const QString &name : names)
        out << u"drop trigger if exists %1 on %2"_s.arg(name, table);
    out << u"create trigger %1 after insert on %2 referencing new table as new_rows for each statement execute "
           "function %1()"_s.arg(names[0], table)
        << u"create trigger %1 after delete on %2 referencing old table as old_rows for each statement execute "
           "function %1()"_s.arg(names[1], table)
        << u"create trigger %1 after update on %2 referencing old table as old_rows new table as new_rows for each "
           "statement execute function %1()"_s.arg(names[2], table);
    return out;
}

QHash<QString, QString> serverStatementTriggerShapes(const QStringList &names, const QString &table)
{
    return {
        {names[0], serverTriggerShape(table, 4, names[0], QString(), u"new_rows"_s, {})},
        {names[1], serverTriggerShape(table, 8, names[1], u"old_rows"_s, QString(), {})},
        {names[2], serverTriggerShape(table, 16, names[2], u"old_rows"_s, u"new_rows"_s, {})},
    };
}

QHash<QString, QString> keptTallyServerTriggerShapes(const KeptTotalsDesign &design)
{
    const QStringList names = keptTallyTriggerNames(design);
    if (names.isEmpty())
        return {};
    return serverStatementTriggerShapes(names, design.target);
}

QStringList keptTallyFill(const KeptTotalsDesign &design)
{
    if (design.tally.isEmpty())
        return {};
    QStringList sums;
    for (const QString &v : design.tallyValues)
        sums << u"coalesce(sum(%1),0)"_s.arg(QString(v).replace(u"T."_s, u"r."_s));
    // The row's id is given: the session's last drawn id stays the ledger's.
    return {u"delete from %1"_s.arg(design.tally),
            u"insert into %1 (id,%2) select 1,%3 from %4 r"_s.arg(design.tally, design.tallyColumns.join(u','),
                                                                 sums.join(u','), design.target)};
}

QString keptTotalsFill(const KeptTotalsDesign &design)
{
    QStringList keys;
    for (const QString &k : design.keyValues)
        keys << onRow(k, u"r"_s);
    QStringList sums;
    for (const QString &s : design.sumValues)
        sums << u"sum("_s + onRow(s, u"r"_s) + u")"_s;
    // Keys that differ only in case are one key of the target (its unique
    // index compares them so): they meet in the upsert.
    QStringList sets;
    for (const QString &c : design.sumColumns)
        sets << u"%1=%2.%1+excluded.%1"_s.arg(c, design.target);
    return u"insert into %1 (%2,%3) select %4,%5 from %6 r where 1=1 group by %4 on conflict (%2) where %7 do update "
           "set %8"_s.arg(design.target, design.keyColumns.join(u','), design.sumColumns.join(u','), keys.join(u','),
                          sums.join(u','), design.source, design.uniqueWhere, sets.join(u','));
}

QStringList keptTotalsRebuild(const QSqlDatabase &database, const KeptTotalsDesign &design)
{
    if (!onServer(database))
        return {u"delete from %1"_s.arg(design.target), keptTotalsFill(design)};
    // The program's round(x) on a server rounds the shortest decimal text of
    // x half away from zero; below 2^52 a double whose fraction is not
    // exactly a half has a text on the same side of the half as itself, and
    // from 2^52 on every double is whole: the whole part, one more away from
    // zero for a fraction of a half or more, is the same number, without a
    // text and a decimal made of each value.
    static const QRegularExpression spelled = [] {
        const QStringList around = millionths(u"\x01"_s).split(u"\x01"_s);
        return QRegularExpression(QRegularExpression::escape(around.at(0)) + u"([^()]*(?:\\([^()]*\\)[^()]*)*)"_s
                                  + QRegularExpression::escape(around.at(1)));
    }();
    QStringList keys;
    for (qsizetype i = 0; i < design.keyColumns.size(); ++i)
        keys << u"%1 as %2"_s.arg(onRow(design.keyValues.at(i), u"r"_s), design.keyColumns.at(i));
    QStringList sums;
    for (qsizetype i = 0; i < design.sumColumns.size(); ++i) {
        QString v = onRow(design.sumValues.at(i), u"r"_s);
        v.replace(spelled, u"cast(trunc(coalesce(\\1,0)*1000000.0)+case when abs(coalesce(\\1,0)*1000000.0-trunc("
                           "coalesce(\\1,0)*1000000.0))>=0.5 then sign(coalesce(\\1,0)*1000000.0) else 0 end as bigint)"_s);
        sums << u"sum(%1) as %2"_s.arg(v, design.sumColumns.at(i));
    }
    QStringList groups;
    for (const QString &k : design.keyValues)
        groups << onRow(k, u"r"_s);
    const QString rebuilt = design.target + u"_rebuilt"_s;
    const QStringList columns = design.keyColumns + design.sumColumns;
    QStringList same, sameKey;
    for (const QString &c : columns)
        same << u"n.%1=t.%1"_s.arg(c);
    for (const QString &c : design.keyColumns)
        sameKey << u"n.%1=t.%1"_s.arg(c);
    // The keys group as the target's unique index compares them (codes
    // without regard to case): no two grouped rows meet there. A total row
    // equal to its grouped one in every column stays as it is; every other
    // goes (those of no key, or a NULL, as well), and the grouped rows
    // without their equal come in, numbered after the highest id as the
    // triggers number theirs (the rows that stay keep theirs). The rows
    // left are each equal to a grouped row of its own (their keys are
    // unique): as many of them as grouped rows, and none is missing.
    return {
        u"drop table if exists pg_temp.%1"_s.arg(rebuilt),
        u"create temp table %1 as select %2,%3 from %4 r group by %5"_s.arg(
            rebuilt, keys.join(u','), sums.join(u','), design.source, groups.join(u',')),
        u"delete from %1 t where not exists (select 1 from pg_temp.%2 n where %3)"_s.arg(design.target, rebuilt,
                                                                                        same.join(u" and "_s)),
        u"insert into %1 (id,%2) select (select coalesce(max(id),0) from %1)+row_number() over (),%3 from pg_temp.%4 n "
        "where (select count(*) from %1)<>(select count(*) from pg_temp.%4) and not exists (select 1 from %1 t where "
        "%5)"_s.arg(design.target, columns.join(u','), u"n."_s + columns.join(u",n."_s), rebuilt,
                    sameKey.join(u" and "_s)),
        u"drop table pg_temp.%1"_s.arg(rebuilt),
    };
}

QString millionths(const QString &expr)
{
    return u"cast(round(coalesce(%1,0)*1000000.0) as bigint)"_s.arg(expr);
}

QString notMillionths(const QString &expr)
{
    return u"case when abs(coalesce(%1,0))<1000000000.0 and cast(%2 as double precision)/1000000.0=coalesce(%1,0) "
           "then 0 else 1 end"_s.arg(expr, millionths(expr));
}

QString fromMillionths(const QString &expr) { return u"cast(%1 as double precision)/1000000.0"_s.arg(expr); }

std::optional<double> millionthsSumValue(const QVariant &sum)
{
    constexpr qint64 exact = qint64(1) << 53;
    if (sum.isNull())
        return 0.0;
    if (!(std::abs(sum.toDouble()) < double(exact)))
        return std::nullopt;
    bool whole = false;
    const qint64 m = sum.toLongLong(&whole);
    if (!whole || m <= -exact || m >= exact)
        return std::nullopt;
    return double(m) / 1000000.0;
}

} // namespace jxc::db
