#include "core/db/keptlast.h"

#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/keptsums.h"
#include "core/db/serverspelling.h"

using namespace Qt::StringLiterals;

namespace jxc::db {

namespace {

// The target's columns, in order: the key, the row's id, the order value,
// the figures.
QStringList targetColumns(const KeptLastDesign &d)
{
    return d.keyColumns + QStringList{d.idColumn, d.orderColumn} + d.figures;
}

// The source row `row`'s values for the target's columns.
QStringList rowValues(const KeptLastDesign &d, const QString &row)
{
    QStringList out;
    for (const QString &c : d.keyColumns)
        out << row + u'.' + c;
    out << row + u".id"_s << row + u'.' + d.orderColumn;
    for (const QString &c : d.figures)
        out << row + u'.' + c;
    return out;
}

// The row `row` can be a key's last row: no key column and no order value
// NULL.
QString keptable(const KeptLastDesign &d, const QString &row)
{
    QStringList out;
    for (const QString &c : d.keyColumns + QStringList{d.orderColumn})
        out << u"%1.%2 is not null"_s.arg(row, c);
    return out.join(u" and "_s);
}

// The rows `a` and `b` (source rows) have the same key (as the key
// compares), or a target row `a` and a source row `b`.
QString sameKey(const KeptLastDesign &d, const QString &a, const QString &b)
{
    QStringList out;
    for (const QString &c : d.keyColumns)
        out << u"%1.%3=%2.%3"_s.arg(a, b, c);
    return out.join(u" and "_s);
}

// The upsert's tail: a row offered for a key that holds one replaces it
// when it comes later (by the order value, then the id).
QString takeLater(const KeptLastDesign &d)
{
    QStringList sets;
    for (const QString &c : targetColumns(d))
        sets << u"%1=excluded.%1"_s.arg(c);
    return u" on conflict (%1) where %2 do update set %3 where excluded.%4>%5.%4 or (excluded.%4=%5.%4 and "
           "excluded.%6>%5.%6)"_s.arg(d.keyColumns.join(u','), d.uniqueWhere, sets.join(u','), d.orderColumn, d.target,
                                      d.idColumn);
}

// A key's last row in the source, read backwards on the source's index
// over the key, the order column and the id.
QString lastOrder(const KeptLastDesign &d, const QString &row)
{
    return u" order by %1.%2 desc,%1.id desc limit 1"_s.arg(row, d.orderColumn);
}

// SQLite: the kept row of the row `row` goes when it is that row.
QString fileDrop(const KeptLastDesign &d, const QString &row)
{
    QStringList keys;
    for (const QString &c : d.keyColumns)
        keys << u"%1=%2.%1"_s.arg(c, row);
    return u"delete from %1 where %2 and %3=%4.id;"_s.arg(d.target, keys.join(u" and "_s), d.idColumn, row);
}

// SQLite: the key of the row `row`, left without a kept row, gets its last
// row again (one seek).
QString fileRefind(const KeptLastDesign &d, const QString &row)
{
    QStringList keys, kept;
    for (const QString &c : d.keyColumns) {
        keys << u"x.%1=%2.%1"_s.arg(c, row);
        kept << u"k.%1=%2.%1"_s.arg(c, row);
    }
    return u"insert into %1 (%2) select %3 from %4 x where %5 and x.%6 is not null and not exists (select 1 from %1 k "
           "where %7)%8;"_s.arg(d.target, targetColumns(d).join(u','), rowValues(d, u"x"_s).join(u','), d.source,
                                keys.join(u" and "_s), d.orderColumn, kept.join(u" and "_s), lastOrder(d, u"x"_s));
}

// SQLite: the row `row` offered as its key's last row.
QString fileOffer(const KeptLastDesign &d, const QString &row)
{
    return u"insert into %1 (%2) select %3 where %4%5;"_s.arg(d.target, targetColumns(d).join(u','),
                                                             rowValues(d, row).join(u','), keptable(d, row), takeLater(d));
}

// SQLite: the row keeps its place (key spelled the same, order value, id).
QString fileStays(const KeptLastDesign &d)
{
    QStringList same{u"old.id is new.id"_s};
    for (const QString &c : d.keyColumns)
        same << u"old.%1 is new.%1 collate binary"_s.arg(c);
    same << u"old.%1 is new.%1"_s.arg(d.orderColumn);
    return same.join(u" and "_s);
}

// Server: the next ids of the target (after the highest: the session's
// last drawn id stays the source's).
QString nextId(const KeptLastDesign &d) { return u"(select coalesce(max(id),0) from %1)"_s.arg(d.target); }

// Server: the statement's rows `rows` (a transition table) offered, the
// last of each key.
QString serverOffer(const KeptLastDesign &d, const QString &rows)
{
    QStringList keys;
    for (const QString &c : d.keyColumns)
        keys << u"r."_s + c;
    return u"insert into %1 (id,%2) select %3+row_number() over (),%4 from (select distinct on (%5) r.* from %6 r "
           "where %7 order by %5,r.%8 desc,r.id desc) r%9;"_s.arg(
        d.target, targetColumns(d).join(u','), nextId(d), rowValues(d, u"r"_s).join(u','), keys.join(u','), rows,
        keptable(d, u"r"_s), d.orderColumn, takeLater(d));
}

// Server: the kept rows that are among the statement's rows `rows` go, and
// their keys get their last rows again (a seek each).
QString serverDropAndRefind(const KeptLastDesign &d, const QString &rows)
{
    QStringList keys, pairs;
    for (const QString &c : d.keyColumns) {
        keys << u"o."_s + c;
        pairs << u"x.%1=p.%1"_s.arg(c);
    }
    return u"delete from %1 k using %2 o where k.%3=o.id and %4; insert into %1 (id,%5) select %6+row_number() over "
           "(),%7 from (select distinct %8 from %2 o where %9 and not exists (select 1 from %1 k where %4)) p cross join "
           "lateral (select x.* from %10 x where %11 and x.%12 is not null%13) x;"_s
        .arg(d.target, rows, d.idColumn, sameKey(d, u"k"_s, u"o"_s), targetColumns(d).join(u','), nextId(d),
             rowValues(d, u"x"_s).join(u','), keys.join(u','), keptable(d, u"o"_s))
        .arg(d.source, pairs.join(u" and "_s), d.orderColumn, lastOrder(d, u"x"_s));
}

QString serverFunction(const QString &name, const QString &body)
{
    return serverSpelling(
        u"CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %2 RETURN NULL; END $$"_s.arg(
            name, body));
}

} // namespace

QStringList keptLastTriggerNames(const KeptLastDesign &design)
{
    return {design.name + u"_ai"_s, design.name + u"_ad"_s, design.name + u"_au"_s, design.name + u"_ak"_s};
}

QStringList keptLastServerTriggerNames(const KeptLastDesign &design) { return keptLastTriggerNames(design).mid(0, 3); }

bool keptLastTriggersPresent(const QSqlDatabase &database, const KeptLastDesign &design)
{
    const QStringList names = onServer(database) ? keptLastServerTriggerNames(design) : keptLastTriggerNames(design);
    QVariantList binds{design.source};
    for (const QString &name : names)
        binds << name;
    const QString marks = QStringList(names.size(), u"?"_s).join(u',');
    const QString sql = onServer(database)
        ? u"select count(*) from pg_trigger t join pg_class c on c.oid = t.tgrelid where not t.tgisinternal "
          "and c.relname = ? and t.tgname in (%1)"_s.arg(marks)
        : u"select count(*) from sqlite_master where type = 'trigger' and tbl_name = ? and name in (%1)"_s.arg(marks);
    return getSqlValue(database, sql, binds).toInt() == int(names.size());
}

QStringList keptLastFileTriggers(const KeptLastDesign &design)
{
    const QStringList names = keptLastTriggerNames(design);
    QStringList changed, sets, keys;
    for (const QString &c : design.figures) {
        changed << u"old.%1 is not new.%1"_s.arg(c);
        sets << u"%1=new.%1"_s.arg(c);
    }
    for (const QString &c : design.keyColumns)
        keys << u"%1=new.%1"_s.arg(c);
    const QString stays = fileStays(design);
    return {
        u"create trigger %1 after insert on %2 begin %3 end"_s.arg(names[0], design.source, fileOffer(design, u"new"_s)),
        u"create trigger %1 after delete on %2 begin %3 %4 end"_s.arg(names[1], design.source, fileDrop(design, u"old"_s),
                                                                  fileRefind(design, u"old"_s)),
        // The figures of a row set in place (a recalculation): copied when
        // it is the kept row, one lookup by the key.
        u"create trigger %1 after update of %2 on %3 when (%4) and %5 begin update %6 set %7 where %8 and %9=new.id; "
        "end"_s.arg(names[2], design.figures.join(u','), design.source, changed.join(u" or "_s), stays, design.target,
                    sets.join(u','), keys.join(u" and "_s), design.idColumn),
        // A row moved (key, order value or id): its former key as after a
        // delete, its new one as after an insert.
        u"create trigger %1 after update of %2 on %3 when not (%4) begin %5 %6 %7 end"_s.arg(
            names[3], (design.keyColumns + QStringList{design.orderColumn, u"id"_s}).join(u','), design.source, stays,
            fileDrop(design, u"old"_s), fileRefind(design, u"old"_s), fileOffer(design, u"new"_s)),
    };
}

QStringList keptLastServerFunctions(const KeptLastDesign &design)
{
    const QStringList names = keptLastServerTriggerNames(design);
    QStringList place, sets, changed;
    place << u"r.id"_s;
    for (const QString &c : design.keyColumns)
        place << u"cast(r.%1 as text)"_s.arg(c);
    place << u"r.%1"_s.arg(design.orderColumn);
    for (const QString &c : design.figures) {
        sets << u"%1=n.%1"_s.arg(c);
        changed << u"k.%1 is distinct from n.%1"_s.arg(c);
    }
    // An update that moves no row (a recalculation's figures) copies the
    // figures of the kept rows among its rows; one that moves any row (a
    // former row's id, key as spelled or order value not among the new
    // rows': a set difference, which the planner hashes or sorts whatever
    // it guesses of the transition tables' sizes) is taken as the delete of
    // its former rows and the insert of its new ones.
    const QString update =
        u"IF EXISTS (SELECT %1 FROM old_rows r EXCEPT SELECT %1 FROM new_rows r) THEN %2 %3 "
        "ELSE update %4 k set %5 from new_rows n where k.%6=n.id and %7 and (%8); END IF;"_s.arg(
            place.join(u','), serverDropAndRefind(design, u"old_rows"_s), serverOffer(design, u"new_rows"_s),
            design.target, sets.join(u','), design.idColumn, sameKey(design, u"k"_s, u"n"_s), changed.join(u" or "_s));
    return {
        serverFunction(names[0], serverOffer(design, u"new_rows"_s)),
        serverFunction(names[1], serverDropAndRefind(design, u"old_rows"_s)),
        serverFunction(names[2], update),
    };
}

QStringList keptLastTriggers(const QSqlDatabase &database, const KeptLastDesign &design)
{
    QStringList out;
    if (!onServer(database)) {
        for (const QString &name : keptLastTriggerNames(design))
            out << u"drop trigger if exists %1"_s.arg(name);
        return out + keptLastFileTriggers(design);
    }
    return out + keptLastServerFunctions(design)
           + serverStatementTriggers(keptLastServerTriggerNames(design), design.source);
}

QHash<QString, QString> keptLastServerTriggerShapes(const KeptLastDesign &design)
{
    return serverStatementTriggerShapes(keptLastServerTriggerNames(design), design.source);
}

QStringList keptLastRebuild(const QSqlDatabase &database, const KeptLastDesign &design)
{
    const QString columns = targetColumns(design).join(u',');
    const QString values = rowValues(design, u"x"_s).join(u',');
    if (!onServer(database)) {
        QStringList keys, pairs;
        for (const QString &c : design.keyColumns) {
            keys << u"p."_s + c;
            pairs << u"y.%1=p.%1"_s.arg(c);
        }
        // Each key listed once (its index read in order), its last row by one
        // seek.
        return {u"delete from %1"_s.arg(design.target),
                u"insert into %1 (%2) select %3 from (select distinct %4 from %5 p where %6) p join %5 x on x.id=(select "
                "y.id from %5 y where %7 and y.%8 is not null%9)"_s.arg(
                    design.target, columns, values, keys.join(u','), design.source, keptable(design, u"p"_s),
                    pairs.join(u" and "_s), design.orderColumn, lastOrder(design, u"y"_s))};
    }
    // One ordered pass over the source's index, each key's first row read
    // backwards; the rows numbered from 1 (the target is empty).
    return {u"delete from %1"_s.arg(design.target),
            u"insert into %1 (id,%2) select row_number() over (),%3 from (%4) p join %5 x on x.id=p.lid"_s.arg(
                design.target, columns, values,
                lastRowOfEachGroup(database, design.source, u"p"_s, design.keyColumns, {design.orderColumn},
                                   keptable(design, u"p"_s)),
                design.source)};
}

QString keptLastAgreementSql(const KeptLastDesign &design)
{
    QStringList keys, same;
    for (const QString &c : design.keyColumns)
        keys << u"x."_s + c;
    same << u"x.id=k.%1"_s.arg(design.idColumn) << sameKey(design, u"x"_s, u"k"_s)
         << u"x.%1=k.%1"_s.arg(design.orderColumn);
    for (const QString &c : design.figures)
        same << u"(x.%1=k.%1 or (x.%1 is null and k.%1 is null))"_s.arg(c);
    // As many kept rows as keys (the unique index keeps one a key), each
    // its key's row with its figures, and that row the one its key's
    // backward seek on the source's index finds first (the last by the
    // order value, then the id; the triggers' own seek): one seek a kept
    // row, where a search for any later row read all of its key's rows.
    return u"select case when (select count(*) from %1)=(select count(*) from (select distinct %2 from %3 x where %4) p) "
           "and not exists (select 1 from %1 k where not exists (select 1 from %3 x where %5) or k.%6<>(select y.id "
           "from %3 y where %7 and y.%8 is not null%9)) then 1 else 0 end"_s.arg(
        design.target, keys.join(u','), design.source, keptable(design, u"x"_s), same.join(u" and "_s),
        design.idColumn, sameKey(design, u"y"_s, u"k"_s), design.orderColumn, lastOrder(design, u"y"_s));
}

} // namespace jxc::db
