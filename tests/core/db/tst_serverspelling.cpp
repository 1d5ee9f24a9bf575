// The server's spelling of the program's statements: what changes, what
// stays, and that the statements give the same answers on the engine the
// test runs on (SQLite, or PostgreSQL under JXC_TEST_ENGINE=postgres).
#include "testregistry.h"

#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/serverspelling.h"
#include "fixture.h"

#include <QSqlQuery>
#include <QTest>

using namespace jxc;

// Pins down, first as plain text, how db::serverSpelling() turns SQLite statements into PostgreSQL
// ones and how db::serverLiteral() and db::serverStatement() write values into them. The later
// slots run statements through db::run() and db::StatementCache on a TempAccountSet of their own
// and compare answers, so both engines are held to one expected result. The text slots need no
// account set and check the server's spelling whichever engine is under test. The last slots look
// at how a server plans its reads, and they skip, return early or expect a different order where
// the engine is not PostgreSQL.
class TestServerSpelling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The comparison is character for character, blanks included. Where a word is taken out, its
    // blanks stay, so the doubled spaces in some expected texts are part of the result.
    void spelling_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("spelled");
        const auto row = [](const char *name, const char *sql, const char *spelled) {
            QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromUtf8(spelled);
        };
        // The numbers are dropped and the marks stand in text order, so the values have to follow
        // that order: here the second, the first, then the second again, three values for two
        // numbers.
        row("numbered values", "select * from t where a=?2 and b=?1 or c=?2", "select * from t where a=? and b=? or c=?");
        row("plain after numbered", "select ?2, ?", "select ?, ?");
        // Only temp followed by a dot is the schema name that PostgreSQL calls pg_temp. The
        // keyword in create temp table is the same on both engines and stays.
        row("temporary table", "insert into temp.x select * from temp.y", "insert into pg_temp.x select * from pg_temp.y");
        row("create temp table", "create temp table x (a)", "create temp table x (a)");
        // SQLite's is compares any two values and counts NULL as equal to NULL. PostgreSQL takes
        // only words such as null or true after is, and a plain = would yield NULL instead of a
        // yes or no.
        row("is a value", "where a is ? and b is not c", "where a is not distinct from ? and b is distinct from c");
        row("is null stays", "where a is null and b is not null", "where a is null and b is not null");
        row("double equals", "where a==1", "where a=1");
        // A negative limit means no limit in SQLite, while PostgreSQL rejects it.
        row("limit -1", "select a from t limit -1 offset 5", "select a from t limit all offset 5");
        // A unary plus keeps SQLite from using an index for that term and has no such use on the
        // server. What stands before the plus decides: after =, where or and it is a hint, while
        // after a name, a closing parenthesis, a number or a mark it is an addition and must stay.
        row("planner hint", "where +a.g_sn=? and x=+b", "where a.g_sn=? and x=b");
        row("addition stays", "select a + b, (a) + c, 1 + d, ? + e", "select a + b, (a) + c, 1 + d, ? + e");
        row("rowid", "select rowid from t order by a.rowid", "select id from t order by a.id");
        // SQLite's cross join fixes the order of the tables and may carry an on clause. In
        // PostgreSQL a cross join takes no on, so the word cross goes when an on follows and stays
        // when none does.
        row("cross join with on", "from a cross join b on b.k=a.k", "from a  join b on b.k=a.k");
        row("cross join without on", "from a cross join b where x", "from a cross join b where x");
        row("subquery without alias", "select max(n) from (select a as n from t) where n>0",
            "select max(n) from (select a as n from t) as jxc_s1 where n>0");
        // The number in the alias counts the aliases given out, not the subqueries seen: q has its
        // own name, so the second subquery is still jxc_s1.
        row("subquery with alias", "select * from (select a from t) q join (select b from u) on 1=1",
            "select * from (select a from t) q join (select b from u) as jxc_s1 on 1=1");
        row("scalar subquery keeps no alias", "select (select 1), a from t", "select (select 1), a from t");
        row("like", "where a like ? and b not like 'x%'", "where a ilike ? and b not ilike 'x%'");
        // A glob matches the whole text and a regular expression any part of it, hence ^ and $
        // around the pattern. Traced for 'A?.*': A stays, ? becomes a dot, the plain dot is
        // escaped, and * becomes .* while a bracket set passes through unchanged.
        row("glob", "where a not glob '*[^0-9]*' and b glob 'A?.*'",
            "where a  !~ '^.*[^0-9].*$' and b ~ '^A.\\..*$'");
        // The places are written out because PostgreSQL's own one-argument round() of a double
        // usually takes ties to the even number, giving -2 for -2.5 where the answers below expect
        // -3.
        row("round of one value", "select round(a*b), round(c, 2)", "select round(a*b, 0), round(c, 2)");
        // PostgreSQL does not narrow a bigint to an integer by itself when it looks for a
        // function, so a bound count of places needs the cast.
        row("round to bound places", "select round(a, ?)", "select round(a, cast(? as integer))");
        // SQLite treats NULL as smaller than every value, PostgreSQL as larger. Ascending terms
        // therefore need nulls first and descending ones nulls last, and the words go before the
        // limit that ends the list.
        row("nulls sort as on SQLite", "select a from t order by a, b desc, c asc limit 2",
            "select a from t order by a nulls first, b desc nulls last, c asc nulls first limit 2");
        // Leaving id as it is costs no correctness, and it lets the order match a plain index on
        // id, which desc nulls last would not.
        row("ids are never null", "select a from t x order by x.id desc, a, rowid",
            "select a from t x order by x.id desc, a nulls first, id");
        // The grid's own sort names the id quoted, over the select it wraps.
        row("a quoted id is never null", "select * from (select a.* from t a) s order by \"id\" desc, 1, s.\"id\"",
            "select * from (select a.* from t a) s order by \"id\" desc, 1 nulls first, s.\"id\"");
        row("order inside parentheses", "select row_number() over (partition by g order by d) from (select d from t order by d desc) q",
            "select row_number() over (partition by g order by d nulls first) from (select d from t order by d desc nulls last) q");
        row("nulls said already", "select a from t order by a nulls last", "select a from t order by a nulls last");
        // The index has to be ordered as the spelled order by asks, nulls first, or the server
        // could not read the rows from it already sorted.
        row("index columns sort nulls first", "create index if not exists idx_t_a_b on t (a, b)",
            "create index if not exists idx_t_a_b on t (a nulls first, b nulls first)");
        // SQLite's real is an eight-byte double, but PostgreSQL's real has only four bytes and
        // would lose digits.
        row("cast as real", "select cast(a as real)", "select cast(a as double precision)");
        row("insert or ignore", "insert or ignore into t (a) values (?)", "insert   into t (a) values (?) on conflict do nothing");
        row("group_concat", "select group_concat(a), group_concat(distinct b, '|')",
            "select string_agg(cast(a as text), ','), string_agg(distinct cast(b as text), '|')");
        // Each double goes through its shortest text into numeric, so the decimals are added
        // exactly: 0.1 and 0.2 make 0.3, not 0.30000000000000004. A total also turns zeros into
        // NULL, which sum() skips, and coalesce gives 0 when nothing is left. The over clause
        // belongs to the aggregate, so it moves inside the outer cast, right behind sum().
        row("exact sums", "select jxc_sum(a.x), -jxc_total(b * 2), jxc_total(c) over (), round(jxc_sum(d),6)",
            "select cast(sum(cast(cast(cast(a.x as double precision) as text) as numeric)) as double precision), "
            "-coalesce(cast(sum(cast(cast(nullif(cast(b * 2 as double precision), 0) as text) as numeric)) as double precision), 0), "
            "coalesce(cast(sum(cast(cast(nullif(cast(c as double precision), 0) as text) as numeric)) over () as double precision), 0), "
            "round(cast(sum(cast(cast(cast(d as double precision) as text) as numeric)) as double precision),6)");
        // The count multiplies the numeric, not the double, so three times 0.1 stays exactly 0.3.
        row("exact total counted", "select jxc_total(case when v.s<0 then -v.x else 0 end,v.n+1)",
            "select coalesce(cast(sum(cast(cast(nullif(cast(case when v.s<0 then -v.x else 0 end as double precision), 0) "
            "as text) as numeric)*(v.n+1)) as double precision), 0)");
        // With two arguments max and min compare values within a row; with one they are aggregates
        // and keep their names.
        row("scalar max", "select max(a, b), min(c, 0), max(d)", "select greatest(a, b), least(c, 0), max(d)");
        // Every call brings in a mark of its own for the JSON that holds the values, so this text
        // has three marks where the statement had one, and the added ones stand before the bound
        // place. The subselect depends on no row, so the server can evaluate it once instead of
        // parsing the JSON for each row. Both keys are cast to text and so read as object keys.
        row("row values read in place", "select coalesce(jxc_row_value(s.seq, 3), 0), jxc_row_value(b.id+1,?) from t",
            "select coalesce(cast(((select cast(? as jsonb)) -> cast((s.seq) as text)) ->> cast(( 3) as text) "
            "as double precision), 0), "
            "cast(((select cast(? as jsonb)) -> cast((b.id+1) as text)) ->> cast((?) as text) as double precision) from t");
        row("row values added", "select jxc_row_value(k, 1) + jxc_row_value(k, 2)",
            "select cast(((select cast(? as jsonb)) -> cast((k) as text)) ->> cast(( 1) as text) as double precision) + "
            "cast(((select cast(? as jsonb)) -> cast((k) as text)) ->> cast(( 2) as text) as double precision)");
        row("the row values' function itself made as written",
            "create or replace function jxc_row_value(bigint, integer) returns double precision",
            "create or replace function jxc_row_value(bigint, integer) returns double precision");
        row("strings and comments untouched", "select 'a ?1 rowid like', \"temp\".x -- ?\n from t",
            "select 'a ?1 rowid like', \"temp\".x -- ?\n from t");
    }
    void spelling()
    {
        QFETCH(QString, sql);
        QFETCH(QString, spelled);
        QCOMPARE(db::serverSpelling(sql), spelled);
    }

    void literals_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("null") << QVariant() << u"NULL"_qs;
        QTest::newRow("null text") << QVariant(QString()) << u"NULL"_qs;
        // Without the parentheses, a minus sign written directly before the value would make two
        // dashes, which start a comment in SQL.
        QTest::newRow("negative integer") << QVariant(-5) << u"(-5)"_qs;
        QTest::newRow("quote") << QVariant(u"O'Brien"_qs) << u"'O''Brien'"_qs;
        // Only the quote is doubled. The backslash has no special meaning in a standard SQL
        // string, so the text runs on to the last quote.
        QTest::newRow("backslash is plain") << QVariant(u"a\\'; drop table t; --"_qs)
                                            << u"'a\\''; drop table t; --'"_qs;
        // A bare 0.1 would be a numeric on the server and calculate in decimals; the cast keeps
        // double arithmetic.
        QTest::newRow("double") << QVariant(0.1) << u"'0.1'::float8"_qs;
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\xff", 2)) << u"'\\x01ff'::bytea"_qs;
        // PostgreSQL has no comparison between an integer and a boolean, so true is written as a
        // number.
        QTest::newRow("yes") << QVariant(true) << u"1"_qs;
    }
    void literals()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        QCOMPARE(db::serverLiteral(value), literal);
    }

    // A number beyond the values given has to throw instead of leaving a gap. A value used twice
    // is written twice, and -1 keeps its parentheses after the minus.
    void valueCountIsChecked()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, db::serverStatement(u"select ?1, ?3"_qs, {1, 2}));
        QCOMPARE(db::serverStatement(u"select ?2 - ?1, ?2"_qs, {-1, 4}), u"select 4 - (-1), 4"_qs);
    }

    // The same statements answer the same on the engine under test.
    void answers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<QString>("answer");
        QTest::newRow("numbered values") << u"select ?1 * 10 + ?2"_qs << QVariantList{3, 1} << u"31"_qs;
        QTest::newRow("null is null") << u"select count(*) from jxc_ckxx where ck_note is ?"_qs
                                      << QVariantList{QVariant()} << u"0"_qs;
        QTest::newRow("like ignores case") << u"select count(*) from jxc_goodsclass where gc_jm like ?"_qs
                                           << QVariantList{u"mrl%"_qs} << u"1"_qs;
        QTest::newRow("round half away") << u"select round(?)"_qs << QVariantList{-2.5} << u"-3"_qs;
        QTest::newRow("round to places") << u"select round(?, 2)"_qs << QVariantList{2.675} << u"2.68"_qs;
        // Numeric arithmetic would give exactly 0.3 and the answer 0, so this row shows that bound
        // doubles stay doubles.
        QTest::newRow("double arithmetic") << u"select ? + ? = 0.30000000000000004"_qs << QVariantList{0.1, 0.2}
                                           << u"1"_qs;
        // Only the first column is compared; jxc_total() in the second merely has to run.
        QTest::newRow("exact sum of nothing") << u"select coalesce(jxc_sum(x), -1), jxc_total(x) from (select 1.5 as x) q "
                                                 "where x < 0"_qs
                                              << QVariantList{} << u"-1"_qs;
        QTest::newRow("exact total of nothing") << u"select jxc_total(x) from (select 1.5 as x) q where x < 0"_qs
                                                << QVariantList{} << u"0"_qs;
        // Zeros add nothing to a total; a sum of zeros is 0, not NULL.
        QTest::newRow("exact total of zeros") << u"select jxc_total(x) from (select ? as x union all select ?) q"_qs
                                              << QVariantList{0.0, -0.0} << u"0"_qs;
        QTest::newRow("exact sum of zeros") << u"select coalesce(jxc_sum(x), -1) from (select ? as x union all select ?) q"_qs
                                            << QVariantList{0.0, 0} << u"0"_qs;
        QTest::newRow("exact total of zeros and figures")
            << u"select jxc_total(x) from (select ? as x union all select ? union all select ? union all select ?) q"_qs
            << QVariantList{0.1, 0.0, 0.2, 0} << u"0.3"_qs;
        // A tenth counted three times is 0.3, where three times the double is not.
        QTest::newRow("exact total counted") << u"select jxc_total(x, n) from (select ? as x, ? as n union all select ?, ? "
                                                "union all select ?, ?) q"_qs
                                             << QVariantList{0.1, 3, 0.5, QVariant(), -0.2, 1} << u"0.1"_qs;
        QTest::newRow("exact sum of a double, an integer and NULL") << u"select jxc_sum(x) from (select ? as x union all select ? "
                                                            "union all select ?) q"_qs
                                                         << QVariantList{0.1, 2, QVariant()} << u"2.1"_qs;
        QTest::newRow("subquery") << u"select count(*) from (select gc_sn from jxc_goodsclass)"_qs << QVariantList{}
                                  << u"2"_qs;
        QTest::newRow("json list") << u"select count(*) from jxc_goodsclass where gc_sn in (select value from json_each(?))"_qs
                                   << QVariantList{u"[\"1000\",\"x\"]"_qs} << u"1"_qs;
        // An empty text contains no character that is not a digit and would pass the glob, so it
        // is excluded separately.
        QTest::newRow("digits only") << u"select count(*) from jxc_goodsclass where gc_sn<>'' and gc_sn not glob '*[^0-9]*'"_qs
                                     << QVariantList{} << u"1"_qs;
        QTest::newRow("quote in a value") << u"select length(?)"_qs << QVariantList{u"a'b"_qs} << u"3"_qs;
        QTest::newRow("null sorts first") << u"select coalesce(x, 'null') from (select 'b' as x union all select null "
                                             "union all select 'a') q order by x limit 1"_qs
                                          << QVariantList{} << u"null"_qs;
        QTest::newRow("null sorts last descending") << u"select coalesce(x, 'null') from (select 'b' as x union all "
                                                       "select null union all select 'a') q order by x desc limit 1"_qs
                                                    << QVariantList{} << u"b"_qs;
    }
    void answers()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        QFETCH(QString, answer);
        // Declared before the query, so the query is destroyed first, while the account set still
        // exists.
        jxctest::TempAccountSet set;
        QSqlQuery q = db::run(sql, binds);
        QVERIFY(q.next());
        // Yes/no answers read as numbers on both engines.
        const QVariant v = q.value(0);
        const QString text = v.typeId() == QMetaType::Bool ? QString::number(int(v.toBool())) : v.toString();
        QCOMPARE(text, answer);
    }

    // Kept statements (prepared once on a server) answer as the statement
    // with its values written in, and one the server cannot prepare runs as
    // such without ending the transaction it stands in.
    void keptStatementsAnswerAsTheirLiterals()
    {
        jxctest::TempAccountSet set;
        Transaction tx;
        db::StatementCache cache;
        // The second round meets statements the cache has already seen. The update writes MR0 and
        // then MR1, so the final read shows that a kept statement takes the new values and not
        // those of its first run.
        for (int round = 0; round < 2; ++round) {
            // PostgreSQL cannot infer a type for a mark that is only tested for null. The calls
            // after this one would fail if that error had ended the transaction.
            QVERIFY(cache.value(u"select ? is null"_qs, {QVariant()}).toBool());
            QCOMPARE(cache.value(u"select count(*) from jxc_goodsclass where gc_jm like ?"_qs, {u"mr%"_qs}).toInt(), 1);
            QCOMPARE(cache.value(u"select ? + ?"_qs, {0.1, 0.2}).toDouble(), 0.1 + 0.2);
            QCOMPARE(cache.value(u"select ?2 - ?1"_qs, {1, 5}).toInt(), 4);
            // A bound count of places (an integer, prepared as bigint).
            QCOMPARE(cache.value(u"select round(?, ?)"_qs, {2.675, 2}).toDouble(), 2.68);
            QCOMPARE(cache.write(u"update jxc_goodsclass set gc_jm=? where gc_sn=?"_qs, {u"MR"_qs + QString::number(round), u"1000"_qs}), 1);
        }
        tx.commit();
        QCOMPARE(db::getSqlValue(u"select gc_jm from jxc_goodsclass where gc_sn='1000'"_qs), u"MR1"_qs);
    }

    // A statement the connection prepared is planned for the values of each
    // run: left to itself the server runs it from its sixth time on by a
    // plan made without them (a period's read then walks the whole ledger).
    void preparedStatementsArePlannedForTheirValues()
    {
        jxctest::TempAccountSet set;
        if (db::engineOf(db::conn()) != db::Engine::Postgres)
            QSKIP("only a server keeps plans of prepared statements");
        db::StatementCache cache;
        for (int i = 0; i < 8; ++i)
            QCOMPARE(cache.value(u"select count(*) from jxc_goodsclass where gc_sn=?"_qs, {u"1000"_qs}).toInt(), 1);
        // Eight plans made for their values on a single entry mean that all eight runs shared one
        // prepared statement; separate statements would each count fewer.
        QCOMPARE(db::getSqlValue(u"select count(*) from pg_prepared_statements where custom_plans>=8"_qs), u"1"_qs);
        QCOMPARE(db::getSqlValue(u"select sum(generic_plans) from pg_prepared_statements"_qs), u"0"_qs);
    }

    // A read marked serial is planned without workers even where the
    // server's costs call for them, and keeps every row; unmarked, the same
    // read is a parallel plan.
    void serialReadConditionKeepsWorkersOut()
    {
        jxctest::TempAccountSet set;
        const QString serial = db::serialReadCondition(db::conn());
        // The read ends in a where clause so that the serial condition can be joined to it with
        // and.
        const QString read = u"select count(*),sum(gc_cid) from jxc_goodsclass where gc_cid is not null"_qs;
        QCOMPARE(db::getSqlValue(read + u" and "_qs + serial), db::getSqlValue(read));
        if (db::engineOf(db::conn()) != db::Engine::Postgres)
            return;
        // The set local settings last only as long as a transaction, so one must be open for the
        // plans below to see them.
        Transaction tx;
        for (const char *setting : {"parallel_setup_cost=0", "parallel_tuple_cost=0", "min_parallel_table_scan_size=0",
                                    "max_parallel_workers_per_gather=2"})
            db::run(db::conn(), u"set local "_qs + QString::fromLatin1(setting));
        auto plan = [](const QString &sql) {
            QSqlQuery q = db::run(db::conn(), u"explain "_qs + sql);
            QString text;
            while (q.next())
                text += q.value(0).toString() + u'\n';
            return text;
        };
        // This is the control: unless the unmarked read gets workers under these costs, their
        // absence from the marked plan would prove nothing.
        QVERIFY2(plan(read).contains(u"Gather"_qs), qPrintable(plan(read)));
        const QString marked = plan(read + u" and "_qs + serial);
        QVERIFY2(!marked.contains(u"Gather"_qs) && !marked.contains(u"Parallel"_qs), qPrintable(marked));
    }

    // A list newest first over most of a table: the key is walked backwards
    // where a page of the list lies among the table's newest rows; where
    // the newest rows are of other kinds (more of them than the walk may
    // read) a server sorts the list's rows instead. SQLite always walks.
    void newestFirstOfScan_data()
    {
        QTest::addColumn<bool>("listNewest");
        QTest::addColumn<QString>("serverOrder");
        QTest::newRow("list rows newest") << true << u" order by a.id desc"_qs;
        // The server cannot use the key's index for id+0, which is an expression and not the
        // column, so it has to sort; the resulting order is the same as by id.
        QTest::newRow("list rows oldest") << false << u" order by a.id+0 desc"_qs;
    }

    void newestFirstOfScan()
    {
        QFETCH(bool, listNewest);
        QFETCH(QString, serverOrder);
        jxctest::TempAccountSet set;
        db::execSql(u"create temp table jxc_kinds (id bigint primary key, kind text)"_qs);
        // 100 rows of the list's kind and 40,000 of another, before or after them.
        const QString rows = u"insert into temp.jxc_kinds (id,kind) with recursive n(i) as (select ? union all "
                             "select i+1 from n where i<?) select i,? from n"_qs;
        // The values are first id, last id and kind. With the list's rows newest, ids 1 to 40000
        // are the other kind and 40001 to 40100 the listed one; otherwise 1 to 100 are listed and
        // 101 to 40100 are not.
        db::run(db::conn(), rows, {1, listNewest ? 40000 : 100, listNewest ? u"other"_qs : u"listed"_qs});
        db::run(db::conn(), rows, {listNewest ? 40001 : 101, 40100, listNewest ? u"listed"_qs : u"other"_qs});
        const QString select = u"select a.* from temp.jxc_kinds a where a.kind=?"_qs;
        const QString order = db::newestFirstOrderOfScan(db::conn(), select, {u"listed"_qs}, u"temp.jxc_kinds"_qs,
                                                         u"a"_qs, 64);
        const bool server = db::engineOf(db::conn()) == db::Engine::Postgres;
        QCOMPARE(order, server ? serverOrder : u" order by a.id desc"_qs);
        QCOMPARE(db::newestPageAmongNewest(db::conn(), select, {u"listed"_qs}, u"temp.jxc_kinds"_qs, u"a"_qs, 64),
                 !server || listNewest);
        // Whichever order was chosen, the list must begin with its own highest ids: 40100 and
        // 40099, or 100 and 99.
        QSqlQuery q = db::run(db::conn(), select + order + u" limit 2"_qs, {u"listed"_qs});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), listNewest ? 40100 : 100);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), listNewest ? 40099 : 99);
    }
};

JXC_TEST_CLASS(TestServerSpelling)
#include "tst_serverspelling.moc"
