/*
 * Compares a PostgreSQL database's catalog with a design the caller passes in, gives a second role
 * its rights on such a database, and drops one. The check is a chain of catalog queries run
 * through eachRow, whose callbacks turn rows into texts in one findings object. Names collected by
 * an early pass steer later ones: the tables found decide which columns are looked at, and what is
 * already missing decides how an absent trigger is listed, so the passes cannot be reordered
 * freely. The grants run in one transaction each, and the drop retries while sessions still hold
 * the database.
 */
#include "core/db/servercatalog.h"

#include "core/db/db.h"
#include "core/db/dbinternal.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

using namespace Qt::StringLiterals;

namespace jxc::db {

namespace {

// The schemas the check reads: every one but the server's own and the
// sessions' temporary ones (pg_temp_N, pg_toast_temp_N and pg_toast; a
// user cannot make a schema whose name starts with "pg_").
const QString kOurSchemas = u"n.nspname not in ('pg_catalog', 'information_schema') "
                            "and left(n.nspname, 8) not in ('pg_temp_', 'pg_toast')"_s;

// An object that belongs to an extension (the program allows plpgsql and
// citext only, and says so of any other).
QString notOfExtension(const QString &catalog, const QString &oid)
{
    // Builds a condition for the where clause of a larger query, so `oid` is an expression of that
    // query, such as "c.oid". The catalog is compared too, because an oid is unique within one
    // catalog only and the same number may stand for something else in another. Deptype 'e' marks
    // a member of an extension.
    return u"not exists (select 1 from pg_depend d where d.classid = '%1'::regclass and d.objid = %2 "
           "and d.deptype = 'e')"_s.arg(catalog, oid);
}

// Runs `sql` and hands the callback the query itself, placed on the current row. The callback
// reads its columns by position, so a change to a select list must be matched in the callback
// beside it.
template <typename Each>
void eachRow(QSqlDatabase database, const QString &sql, Each each)
{
    QSqlQuery q = run(database, sql);
    while (q.next())
        each(q);
}

} // namespace

// Collects all findings instead of stopping at the first, so one call gives the whole picture.
// What exists but differs goes to `foreign` or `triggersAndViews`; what an upgrade can make goes
// to `missing`. The names found are noted on the way, and the design is then walked for those that
// did not turn up.
ServerCatalogFindings inspectServerCatalog(QSqlDatabase database, const ServerCatalogDesign &design)
{
    ServerCatalogFindings f;

    // The schema public is left out here because its contents are compared one by one below.
    eachRow(database, u"select n.nspname from pg_namespace n where %1 and n.nspname <> 'public' order by 1"_s.arg(kOurSchemas),
            [&](QSqlQuery &q) { f.foreign << u"模式%1"_s.arg(q.value(0).toString()); });
    eachRow(database, u"select extname from pg_extension where extname not in ('plpgsql', 'citext') order by 1"_s,
            [&](QSqlQuery &q) { f.foreign << u"扩展%1"_s.arg(q.value(0).toString()); });
    // Event triggers belong to the database and not to a schema, so there is no schema condition
    // to add.
    eachRow(database, u"select evtname from pg_event_trigger order by 1"_s,
            [&](QSqlQuery &q) { f.triggersAndViews << u"event trigger %1"_s.arg(q.value(0).toString()); });
    // The shape of each trigger (keptsums.h: serverTriggerShape) and
    // whether it is plain: enabled, no arguments, no condition, not a
    // constraint's, its function the set's own in public (the functions'
    // bodies are checked below).
    QSet<QString> triggersFound;
    // The second column joins table, type, function, old table, new table and column names with
    // bars; a trigger without transition tables or a column list ends in "|||". Each coalesce is
    // needed because one null would make the whole text null. The columns are sorted by name, so
    // "update of b, a" and "update of a, b" both give "a,b".
    eachRow(database,
            u"select t.tgname, c.relname || '|' || t.tgtype || '|' || p.proname || '|' || coalesce(t.tgoldtable, '') "
            "|| '|' || coalesce(t.tgnewtable, '') || '|' || coalesce((select string_agg(a.attname, ',' order by "
            "a.attname) from pg_attribute a where a.attrelid = t.tgrelid and a.attnum = any(t.tgattr::int2[])), ''), "
            "t.tgenabled = 'O' and t.tgnargs = 0 and t.tgqual is null and t.tgconstraint = 0 and pn.nspname = 'public' "
            "and cn.nspname = 'public' from pg_trigger t join pg_class c on c.oid = t.tgrelid "
            "join pg_namespace cn on cn.oid = c.relnamespace join pg_proc p on p.oid = t.tgfoid "
            "join pg_namespace pn on pn.oid = p.pronamespace where not t.tgisinternal order by 2, 1"_s,
            [&](QSqlQuery &q) {
                const QString name = q.value(0).toString();
                const auto designed = design.triggers.constFind(name);
                // PostgreSQL keeps trigger names unique per table, not per database, so a designed
                // name can turn up a second time on another table. The last test reports that
                // second one.
                if (designed == design.triggers.cend() || designed.value() != q.value(1).toString()
                    || !q.value(2).toBool() || triggersFound.contains(name))
                    f.triggersAndViews << u"trigger %1"_s.arg(name);
                // Noted even when the shape differs: such a trigger is reported as changed and
                // must not be listed as missing as well.
                triggersFound.insert(name);
            });

    // Every view has a rule named _RETURN. It is skipped here, since the pass over pg_class
    // reports the view itself.
    eachRow(database, u"select r.rulename, c.relname from pg_rewrite r join pg_class c on c.oid = r.ev_class "
                      "join pg_namespace n on n.oid = c.relnamespace where r.rulename <> '_RETURN' and %1 "
                      "order by 2, 1"_s.arg(kOurSchemas),
            [&](QSqlQuery &q) { f.triggersAndViews << u"rule %1"_s.arg(q.value(0).toString()); });
    eachRow(database, u"select p.polname, c.relname from pg_policy p join pg_class c on c.oid = p.polrelid "
                      "order by 2, 1"_s,
            [&](QSqlQuery &q) { f.foreign << u"策略%1"_s.arg(q.value(0).toString()); });
    eachRow(database, u"select pubname from pg_publication order by 1"_s,
            [&](QSqlQuery &q) { f.foreign << u"发布%1"_s.arg(q.value(0).toString()); });

    // Tables, views, sequences and indexes.
    QSet<QString> tablesFound;
    // "fillfactor=" has 11 characters, so substr from 12 leaves the number: "fillfactor=90" gives
    // "90". A table without the option, or without any options, gives no row there and counts as
    // 100, the server's default and also the default used for a table the design names no factor
    // for.
    eachRow(database,
            u"select c.relname, c.relkind, n.nspname, c.relrowsecurity or c.relforcerowsecurity, "
            "coalesce((select substr(o, 12) from unnest(c.reloptions) o where o like 'fillfactor=%'), '100') "
            "from pg_class c join pg_namespace n on n.oid = c.relnamespace where %1 and %2 order by 1"_s
                .arg(kOurSchemas, notOfExtension(u"pg_class"_s, u"c.oid"_s)),
            [&](QSqlQuery &q) {
                const QString name = q.value(0).toString();
                const QString kind = q.value(1).toString();
                const bool inPublic = q.value(2).toString() == u"public"_s;
                // The design holds lower-case names, so lookups use this form, while findings show
                // the name as the server has it.
                const QString lower = name.toLower();
                // Plain and materialized views alike; the design has no place for either, so each
                // one is a finding.
                if (kind == u"v"_s || kind == u"m"_s) {
                    f.triggersAndViews << u"view %1"_s.arg(name);
                } else if (kind == u"r"_s) {
                    // A name that needs quoting on the server, such as "Goods" beside a designed
                    // "goods", is another table to PostgreSQL. It is therefore refused and does
                    // not count as the designed one.
                    if (!inPublic || !design.columns.contains(lower) || lower != name)
                        f.foreign << u"表%1"_s.arg(name);
                    else
                        tablesFound.insert(lower);
                    // Another fill factor than designed (a set made before
                    // it was designed): the upgrade sets it.
                    if (tablesFound.contains(lower) && q.value(4).toInt() != design.fillFactors.value(lower, 100))
                        f.missing << u"表%1的填充比例"_s.arg(name);
                    // Tested apart from the name, so a table already reported as foreign gets this
                    // finding too.
                    if (q.value(3).toBool())
                        f.foreign << u"表%1的行级安全策略"_s.arg(name);
                } else if (kind == u"S"_s) {
                    // The name the server gives an id column's sequence is the table's name with
                    // "_id_seq", 7 characters: "jxc_xtzt_id_seq" chopped by 7 gives "jxc_xtzt",
                    // which must be a designed table.
                    const bool ours = inPublic && lower.endsWith(u"_id_seq"_s)
                        && design.columns.contains(lower.chopped(7));
                    if (!ours)
                        f.foreign << u"序列%1"_s.arg(name);
                } else if (kind == u"i"_s) {
                    // An index is either designed by name or the primary key's, whose "_pkey" is 5
                    // characters long; what remains must be a designed table.
                    const bool ours = inPublic
                        && (design.indexes.contains(lower)
                            || (lower.endsWith(u"_pkey"_s) && design.columns.contains(lower.chopped(5))));
                    if (!ours)
                        f.foreign << u"索引%1"_s.arg(name);
                } else {
                    // Any other kind of relation, such as a partitioned or a foreign table, lands
                    // here, so a kind not named above is refused and not passed over.
                    f.foreign << u"对象%1"_s.arg(name);
                }
            });
    // Must come after the pass over the tables and before the loop over the triggers, which looks
    // at whether `missing` is still empty. Columns and functions found missing further down have
    // no say in that choice.
    for (auto t = design.columns.cbegin(); t != design.columns.cend(); ++t)
        if (!tablesFound.contains(t.key()))
            f.missing << u"表%1"_s.arg(t.key());
    // A designed trigger missing: the upgrade that makes a missing table
    // makes its triggers; with every table there, the set is not as made.
    for (auto t = design.triggers.cbegin(); t != design.triggers.cend(); ++t)
        if (!triggersFound.contains(t.key()))
            (f.missing.isEmpty() ? f.missingTriggers : f.missing) << u"缺少触发器%1"_s.arg(t.key());

    // Columns of the designed tables: no more than designed, of the
    // designed type, without defaults or generated values (the id column
    // is an identity, which has neither).
    QHash<QString, QSet<QString>> columnsFound;
    // Numbers above 0 leave out the system columns. A dropped column keeps its row in
    // pg_attribute, marked as dropped, and would otherwise show up as an extra one.
    eachRow(database,
            u"select c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attgenerated <> '', a.atthasdef "
            "from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace "
            "where n.nspname = 'public' and c.relkind = 'r' and a.attnum > 0 and not a.attisdropped "
            "order by c.relname, a.attnum"_s,
            [&](QSqlQuery &q) {
                const QString table = q.value(0).toString();
                // A table that was not accepted above has been reported already; listing its
                // columns would add nothing.
                if (!tablesFound.contains(table))
                    return;
                const QString column = q.value(1).toString();
                // The type comes with its modifier, so a changed length counts as another type:
                // "character varying(20)" is not "character varying(30)".
                const QString type = q.value(2).toString();
                const auto &designed = design.columns.value(table);
                // Noted before the column is judged, so one of the wrong type is reported once, as
                // different, and not again as missing.
                columnsFound[table].insert(column);
                // The tests form a chain, so a column yields one finding at most, the first that
                // applies.
                if (!designed.contains(column))
                    f.foreign << u"表%1多出列%2"_s.arg(table, column);
                else if (designed.value(column) != type)
                    f.foreign << u"表%1的列%2定义不同（%3）"_s.arg(table, column, type);
                else if (q.value(3).toBool() || q.value(4).toBool())
                    f.foreign << u"表%1的列%2的默认值"_s.arg(table, column);
            });
    // Walks the tables found and not the design: a table missing as a whole is already listed,
    // without a line for each of its columns.
    for (const QString &table : std::as_const(tablesFound)) {
        const auto &designed = design.columns.value(table);
        for (auto c = designed.cbegin(); c != designed.cend(); ++c)
            if (!columnsFound.value(table).contains(c.key()))
                f.missing << u"表%1的列%2"_s.arg(table, c.key());
    }
    // Primary keys are the one kind of constraint let through. The join on conrelid keeps to
    // constraints that sit on a table.
    eachRow(database,
            u"select k.conname, c.relname from pg_constraint k join pg_class c on c.oid = k.conrelid "
            "join pg_namespace n on n.oid = c.relnamespace where %1 and k.contype <> 'p' order by 2, 1"_s.arg(kOurSchemas),
            [&](QSqlQuery &q) { f.foreign << u"表%1的约束%2"_s.arg(q.value(1).toString(), q.value(0).toString()); });

    // Functions: the program's with their own language, body and owner (the
    // database's), none running as its owner or with settings of its own;
    // no other.
    QHash<QString, const ServerFunctionDesign *> functions;
    // The map points into `design.functions`, which must stay unchanged while the map is in use.
    // The key includes the arguments, so an overload with other arguments finds no entry and is
    // reported as foreign.
    for (const ServerFunctionDesign &d : design.functions)
        functions.insert(d.identity, &d);
    QSet<QString> functionsFound;
    // An aggregate has no source text of its own, so a body is composed from its transition
    // function, initial value and final function. A null initial value becomes empty text, which
    // keeps the whole from turning null.
    eachRow(database,
            u"select p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')', n.nspname, p.prokind, "
            "l.lanname, case when p.prokind = 'a' then 'aggregate ' || a.aggtransfn::regproc::text || '|' "
            "|| coalesce(a.agginitval, '') || '|' || a.aggfinalfn::regproc::text else p.prosrc end, "
            "p.prosecdef or p.proconfig is not null, "
            "p.proowner = (select datdba from pg_database where datname = current_database()) "
            "from pg_proc p join pg_namespace n on n.oid = p.pronamespace join pg_language l on l.oid = p.prolang "
            "left join pg_aggregate a on a.aggfnoid = p.oid where %1 and %2 order by 1"_s
                .arg(kOurSchemas, notOfExtension(u"pg_proc"_s, u"p.oid"_s)),
            [&](QSqlQuery &q) {
                const QString identity = q.value(0).toString();
                const ServerFunctionDesign *d = functions.value(identity);
                if (!d || q.value(1).toString() != u"public"_s || functionsFound.contains(identity)) {
                    f.foreign << u"函数%1"_s.arg(identity);
                    return;
                }
                // Noted before the body is compared: a changed function is then reported as
                // changed and not also as missing.
                functionsFound.insert(identity);
                const bool aggregate = q.value(2).toString() == u"a"_s;
                // White space around the server's text is dropped, but the design's body is
                // compared as it stands, so a designed body has to come without any at its ends.
                QString body = q.value(4).toString().trimmed();
                // The server prints an absent final function as "-". Cutting it off turns
                // "aggregate f|0|-" into "aggregate f|0", the form the design uses.
                if (aggregate && body.endsWith(u"|-"_s))
                    body.chop(2);
                // A function and an aggregate can share an identity, so the prefix of the designed
                // body tells which of the two is expected.
                const bool sameKind = aggregate == d->body.startsWith(u"aggregate "_s);
                const bool former = body != d->body && d->formerBodies.contains(body);
                // The language is not compared for an aggregate. Settings and owner are tested
                // before the former bodies get their turn, so an older body passes as merely
                // outdated when everything else about the function is right.
                if (!sameKind || (body != d->body && !former) || (!aggregate && q.value(3).toString() != d->language)
                    || q.value(5).toBool() || !q.value(6).toBool())
                    f.foreign << u"函数%1（已被改动）"_s.arg(identity);
                else if (former)
                    f.missing << u"函数%1（旧版本）"_s.arg(identity);
            });
    for (const ServerFunctionDesign &d : design.functions)
        if (!functionsFound.contains(d.identity))
            f.missing << u"函数%1"_s.arg(d.identity);

    // Whatever else a schema of the set may hold: operators, types other
    // than the tables' own and arrays, collations, conversions, operator
    // classes and families, text search objects, extended statistics; and
    // casts made on this server.
    eachRow(database,
            u"select 'operator ' || o.oprname from pg_operator o join pg_namespace n on n.oid = o.oprnamespace "
            "where %1 and %2 "
            "union all select 'type ' || t.typname from pg_type t join pg_namespace n on n.oid = t.typnamespace "
            "where %1 and %3 and t.typrelid = 0 and t.typcategory <> 'A' "
            "union all select 'collation ' || x.collname from pg_collation x join pg_namespace n on n.oid = x.collnamespace where %1 "
            "union all select 'conversion ' || x.conname from pg_conversion x join pg_namespace n on n.oid = x.connamespace where %1 "
            "union all select 'operator class ' || x.opcname from pg_opclass x join pg_namespace n on n.oid = x.opcnamespace "
            "where %1 and %4 "
            "union all select 'operator family ' || x.opfname from pg_opfamily x join pg_namespace n on n.oid = x.opfnamespace "
            "where %1 and %5 "
            "union all select 'text search ' || x.cfgname from pg_ts_config x join pg_namespace n on n.oid = x.cfgnamespace where %1 "
            "union all select 'text search ' || x.dictname from pg_ts_dict x join pg_namespace n on n.oid = x.dictnamespace where %1 "
            "union all select 'text search ' || x.prsname from pg_ts_parser x join pg_namespace n on n.oid = x.prsnamespace where %1 "
            "union all select 'text search ' || x.tmplname from pg_ts_template x join pg_namespace n on n.oid = x.tmplnamespace where %1 "
            "union all select 'statistics ' || x.stxname from pg_statistic_ext x join pg_namespace n on n.oid = x.stxnamespace where %1 "
            "union all select 'cast ' || format_type(x.castsource, null) || ' as ' || format_type(x.casttarget, null) "
            "from pg_cast x where x.oid >= 16384 and %6"_s
                .arg(kOurSchemas, notOfExtension(u"pg_operator"_s, u"o.oid"_s),
                     notOfExtension(u"pg_type"_s, u"t.oid"_s), notOfExtension(u"pg_opclass"_s, u"x.oid"_s),
                     notOfExtension(u"pg_opfamily"_s, u"x.oid"_s), notOfExtension(u"pg_cast"_s, u"x.oid"_s)),
            [&](QSqlQuery &q) { f.foreign << u"对象%1"_s.arg(q.value(0).toString()); });
    // `missing` does not count in clean(), so a caller that has to know whether an upgrade is due
    // must look at that list itself.
    return f;
}

QString databaseOwner(QSqlDatabase database)
{
    return getSqlValue(database,
                       u"select pg_get_userbyid(datdba) from pg_database where datname = current_database()"_s);
}

// session_user is the role that logged in; unlike current_user it stays the same after SET ROLE.
QString sessionRole(QSqlDatabase database) { return getSqlValue(database, u"select session_user"_s); }

// One query tries five grounds in turn: owning the database, CREATE on the database, CREATE on the
// schema public, owning a relation there, owning a function there. The privilege functions also
// count what the role has through PUBLIC or through membership in another role, so a grant to
// PUBLIC alone can make this true.
bool sessionMayChangeStructure(QSqlDatabase database)
{
    return getSqlValue(
               database,
               u"select case when (select datdba from pg_database where datname = current_database()) = r.oid "
               "or has_database_privilege(r.oid, current_database(), 'CREATE') "
               "or has_schema_privilege(r.oid, 'public', 'CREATE') "
               "or exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace "
               "where n.nspname = 'public' and c.relowner = r.oid) "
               "or exists (select 1 from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
               "where n.nspname = 'public' and p.proowner = r.oid) then 1 else 0 end "
               "from pg_roles r where r.rolname = session_user"_s)
        == u"1"_s;
}

// First takes from PUBLIC, then grants to the desks' role by name. "ALL TABLES", "ALL SEQUENCES"
// and "ALL FUNCTIONS" mean those that exist at this moment, so it has to run again after an
// upgrade has made new ones.
void grantDeskRights(QSqlDatabase owner, const QString &deskRole)
{
    // Names cannot be bound as parameters in GRANT and REVOKE, so they go into the text in quoted
    // form.
    const QString desk = detail::quotedServerName(deskRole);
    const QString database = detail::quotedServerName(getSqlValue(owner, u"select current_database()"_s));
    if (deskRole == sessionRole(owner))
        return;
    // SET LOCAL below holds until this transaction ends, so the session's message level comes back
    // by itself. The revokes and grants also take effect together at the commit, and no session
    // sees the state between them.
    Transaction tx(owner);
    // The extension's functions are not the owner's: "no privileges were
    // granted" for each of them is no news.
    run(owner, u"SET LOCAL client_min_messages = error"_s);
    // Other roles of the server may neither connect nor make anything.
    run(owner, u"REVOKE ALL ON DATABASE %1 FROM PUBLIC"_s.arg(database));
    // Every role has what PUBLIC has. Without this the desks' role could make tables here whatever
    // is granted to it by name.
    run(owner, u"REVOKE CREATE ON SCHEMA public FROM PUBLIC"_s);
    // PostgreSQL lets PUBLIC execute a new function by default, so the right is withdrawn here and
    // given back below to the one role.
    run(owner, u"REVOKE ALL ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC"_s);
    // Both rights have just been taken from PUBLIC, so the desks' role needs them by name to log
    // in and to make temporary tables.
    run(owner, u"GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2"_s.arg(database, desk));
    // Without USAGE on the schema the rights on the tables in it could not be used.
    run(owner, u"GRANT USAGE ON SCHEMA public TO %1"_s.arg(desk));
    // The four row rights alone: TRUNCATE, REFERENCES and TRIGGER are separate rights in
    // PostgreSQL and are not given.
    run(owner, u"GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1"_s.arg(desk));
    // UPDATE: a restore and a clean-up set a table's id counter back.
    run(owner, u"GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1"_s.arg(desk));
    run(owner, u"GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO %1"_s.arg(desk));
    tx.commit();
}

// Narrower than grantDeskRights: no temporary tables, no sequences, no functions, and rights on a
// single table.
void grantDeskListRights(QSqlDatabase owner, const QString &deskRole)
{
    const QString desk = detail::quotedServerName(deskRole);
    const QString database = detail::quotedServerName(getSqlValue(owner, u"select current_database()"_s));
    if (deskRole == sessionRole(owner))
        return;
    Transaction tx(owner);
    run(owner, u"REVOKE ALL ON DATABASE %1 FROM PUBLIC"_s.arg(database));
    run(owner, u"REVOKE CREATE ON SCHEMA public FROM PUBLIC"_s);
    run(owner, u"GRANT CONNECT ON DATABASE %1 TO %2"_s.arg(database, desk));
    run(owner, u"GRANT USAGE ON SCHEMA public TO %1"_s.arg(desk));
    // The column list belongs to UPDATE alone; SELECT covers the whole table. An update that sets
    // any other column is refused by the server, as are inserts and deletes.
    run(owner, u"GRANT SELECT, UPDATE (zt_name, zt_note) ON jxc_xtzt TO %1"_s.arg(desk));
    tx.commit();
}

// `maintenance` must be connected to another database, since the server refuses to drop the one a
// session is in, and must have no transaction open, since DROP DATABASE cannot run inside one.
bool dropSetDatabase(QSqlDatabase maintenance, const QString &name, QString *why)
{
    // The quoted form is for the DROP statement; the query that ends the sessions binds the plain
    // name as a value.
    const QString quoted = detail::quotedServerName(name);
    QString reason;
    // Sessions are ended anew on each round, because a desk may have logged in again during the
    // wait.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The desks still in it (a session ended by a pulled cable, one that
        // logged in meanwhile), as far as this role may end them.
        run(maintenance,
            u"select pg_terminate_backend(a.pid) from pg_stat_activity a join pg_roles r on r.oid = a.usesysid "
            "where a.datname = ? and a.pid <> pg_backend_pid() and a.backend_type = 'client backend' "
            "and (pg_has_role(r.oid, 'MEMBER') or (pg_has_role('pg_signal_backend', 'MEMBER') and not r.rolsuper))"_s,
            {name});
        // Without FORCE: a non-superuser's FORCE fails on an autovacuum
        // worker in the database, which a plain drop asks to leave and waits
        // for (up to 5 s).
        const QString sql = u"DROP DATABASE IF EXISTS %1"_s.arg(quoted);
        // A drop may have to wait for others and remove many files, so no time limit may cut it
        // short.
        run(maintenance, u"SET statement_timeout = 0"_s);
        // Executed on a query of its own so that a failure can be examined here and, where it
        // fits, tried again.
        QSqlQuery q(maintenance);
        const bool dropped = q.exec(sql);
        // The choice below rests on the SQLSTATE, because the message text depends on the server's
        // language setting.
        const QString state = dropped ? QString() : q.lastError().nativeErrorCode();
        reason = dropped ? QString() : q.lastError().databaseText();
        // Set after a failure as well as after success, before either way out of the loop; the
        // connection goes on with five minutes whatever it had before.
        run(maintenance, u"SET statement_timeout = '5min'"_s);
        if (dropped)
            return true;
        // Waiting helps only while the database is in use. Another refusal, such as a missing
        // right, would come back the same, so the loop ends at once.
        if (state != u"55006"_s)
            break;
        // The wait grows with each round: 200 ms after the first, 400 ms after the second.
        QThread::msleep(200 * (attempt + 1));
    }
    // Holds the message of the last attempt. On success `why` is left untouched, so the return
    // value is what tells the outcome.
    if (why)
        *why = reason;
    return false;
}

} // namespace jxc::db
