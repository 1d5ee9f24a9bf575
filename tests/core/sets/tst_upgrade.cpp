// The dated schema upgrade: a fresh database, databases made old step by
// step, and steps that fail.
#include "fixture.h"
#include "testregistry.h"

#include "core/books/ledgertotals.h"
#include "core/db/db.h"
#include "core/db/servercatalog.h"
#include "core/db/engine.h"
#include "core/db/tablestorage.h"
#include "core/sets/schema.h"
#include "core/sets/upgrade.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace jxc;

namespace {

struct Sql {
    QString sql;
    QVariantList binds;
};
using SqlList = QList<Sql>;

// A select and the rows it should give (see rowsText).
struct Check {
    QString sql;
    QVariantList binds;
    QString rows;
};
using CheckList = QList<Check>;

} // namespace

Q_DECLARE_METATYPE(SqlList)
Q_DECLARE_METATYPE(CheckList)

namespace {

// Rows as text: fields as the program reads them, NULL as "NULL", fields
// joined by "|", rows by "\n".
QString rowsText(QSqlDatabase database, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = db::run(database, sql, binds);
    QStringList rows;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList fields;
        for (int i = 0; i < r.count(); ++i)
            fields << (r.isNull(i) ? QStringLiteral("NULL") : db::fieldText(r, i));
        rows << fields.join('|');
    }
    return rows.join('\n');
}

QString version(QSqlDatabase database) { return rowsText(database, "select cs_employdate from jxc_xtcs"); }

// Every table with its columns as "name type collation", sorted: the shape
// of a schema without regard to column order.
QStringList shape(QSqlDatabase database)
{
    QStringList out;
    for (const QString &t : db::tableNames(database)) {
        for (const db::ColumnInfo &c : db::tableColumns(database, t))
            out << t + "." + c.name + " " + c.type + " " + (c.caseInsensitive ? "NOCASE" : "BINARY");
    }
    out.sort();
    return out;
}

// The schema's objects as the database keeps them: on SQLite every
// statement of sqlite_master; on a server every table's columns and
// indexes as it describes them.
QString schemaText(QSqlDatabase database)
{
    if (!db::isPostgres(database))
        return rowsText(database, "select type, name, sql from sqlite_master order by type, name");
    QStringList out;
    for (const QString &t : db::tableNames(database)) {
        for (const db::ColumnInfo &c : db::tableColumns(database, t))
            out << t + "." + c.name + " " + c.type + (c.caseInsensitive ? " NOCASE" : "") + (c.notNull ? " NOT NULL" : "")
                    + (c.hasDefault ? " DEFAULT" : "") + (c.primaryKey ? " KEY" : "") + (c.autoIncrement ? " AUTO" : "");
        for (const db::IndexInfo &i : db::tableIndexes(database, t))
            out << t + " index " + i.name + "(" + i.columns.join(',') + ")" + (i.unique ? " unique" : "")
                    + (i.where.isEmpty() ? "" : " where " + i.where);
    }
    return out.join('\n');
}

// The whole content of a database: schema statements and every row.
QString dump(QSqlDatabase database)
{
    QString out = schemaText(database);
    for (const QString &t : db::tableNames(database))
        out += "\n[" + t + "]\n" + rowsText(database, "select * from " + t + " order by id");
    // SQLite keeps the id counters in a table of its own.
    if (!db::isPostgres(database))
        out += "\n[sqlite_sequence]\n" + rowsText(database, "select * from sqlite_sequence order by name");
    return out;
}

// A check's rows. Two questions about the schema itself are asked of the
// engine's description: "@indexes <table> ..." (the index names of those
// tables, sorted) and "@lastcolumn <table>"; anything else is a select.
QString checkRows(QSqlDatabase database, const Check &check)
{
    const QStringList words = check.sql.split(' ', Qt::SkipEmptyParts);
    if (words.value(0) == "@indexes") {
        QStringList names;
        for (const QString &t : words.mid(1))
            for (const db::IndexInfo &i : db::tableIndexes(database, t))
                names << i.name;
        names.sort();
        return names.join('\n');
    }
    if (words.value(0) == "@lastcolumn")
        return db::tableColumns(database, words.value(1)).last().name;
    // "@catalog": what a server set's catalog check finds missing or not
    // the program's (nothing on a file).
    if (words.value(0) == "@catalog") {
        if (!db::onServer(database))
            return QString();
        const db::ServerCatalogFindings found = db::inspectServerCatalog(database, schema::serverCatalogDesign());
        return (found.missing + found.foreign + found.missingTriggers + found.triggersAndViews).join('\n');
    }
    return rowsText(database, check.sql, check.binds);
}

// The schema code's work is the owner's.
struct OwnSet : jxctest::FreshSet {
    explicit OwnSet(const QString &connectionName) : FreshSet(connectionName, jxctest::SetRole::Owner) {}
};

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
    std::unique_ptr<OwnSet> m_reference; // a freshly built set: the current schema
    std::unique_ptr<OwnSet> m_set;

    // Takes away what older versions of the program did not have, then stores
    // the old version.
    void makeOld(const QString &oldVersion, const QStringList &dropTables, const QStringList &dropColumns,
                 const SqlList &setup)
    {
        QSqlDatabase d = m_set->db();
        for (const QString &t : dropTables)
            db::dropTableIfExists(d, t);
        for (const QString &tc : dropColumns)
            db::execSql(d, "alter table " + tc.section('.', 0, 0) + " drop column " + tc.section('.', 1, 1));
        for (const Sql &s : setup) {
            // "@trigger NAME TABLE": the trigger dropped as the engine
            // spells it.
            if (s.sql.startsWith("@trigger ")) {
                const QStringList words = s.sql.split(' ');
                db::execSql(d, "drop trigger " + words.at(1) + (db::onServer(d) ? " on " + words.at(2) : QString()));
                continue;
            }
            db::execSql(d, s.sql, s.binds);
        }
        db::execSql(d, "update jxc_xtcs set cs_employdate=?", {oldVersion});
    }

    void verifyUpgraded(const QStringList &dropTables, const QStringList &dropColumns, const CheckList &checks)
    {
        QSqlDatabase d = m_set->db();
        QCOMPARE(version(d), QString(schema::kSchemaVersion));
        for (const QString &t : dropTables)
            QVERIFY2(db::tableExists(d, t), qPrintable(t));
        for (const QString &tc : dropColumns)
            QVERIFY2(db::columnExists(d, tc.section('.', 0, 0), tc.section('.', 1, 1)), qPrintable(tc));
        // Nothing more and nothing less than the current schema, with the
        // same types and collations.
        QCOMPARE(shape(d), shape(m_reference->db()));
        for (const Check &c : checks)
            QCOMPARE(c.sql + " -> " + checkRows(d, c), c.sql + " -> " + c.rows);
    }

private Q_SLOTS:
    void initTestCase() { m_reference = std::make_unique<OwnSet>("upgrade_reference"); }
    void cleanupTestCase() { m_reference.reset(); }
    void init() { m_set = std::make_unique<OwnSet>("upgrade_set"); }
    void cleanup()
    {
        schema::setFailingStepForTest(QString());
        m_set.reset();
    }

    // A freshly built database: every probe finds its table or column, so only
    // the steps without probe act; the schema stays as built and the second
    // run changes nothing.
    void freshDatabase()
    {
        QSqlDatabase d = m_set->db();
        QCOMPARE(version(d), QString());
        db::execSql(d, "insert into jxc_bsd (gl_djh) values (?)", {"BS2401010001"});
        db::execSql(d, "insert into jxc_wxfk (gl_djh) values (?)", {"XS2401010001"});
        db::execSql(d, "insert into jxc_plxxtmp (g_sn) values (?)", {"1000001"});
        db::execSql(d, "insert into jxc_plxx (g_sn, pl_gsn, ck_sn) values (?, ?, ?)", {"1000001", "1000002", "100009"});
        db::execSql(d, "insert into jxc_jxchz (g_sn) values (?)", {"1000001"});
        db::execSql(d, "insert into jxc_nj (nj_xm) values (?)", {"采购进货"});
        db::execSql(d, "update jxc_goods set g_tclb=?, g_tc=?", {2, 5});
        db::execSql(d, "insert into jxc_ysyfk (gl_djh, u_sn) values (?, ?)", {"CJ2401010001", ""});
        db::execSql(d, "insert into jxc_ysyfk (gl_djh) values (?)", {"CJ2401010002"});
        db::execSql(d, "insert into jxc_ysyfk_dj (gl_djh) values (?)", {"YF2401010001"});
        const QString schemaBefore = schemaText(d);

        schema::upgradeSchema(d);

        QCOMPARE(version(d), QString(schema::kSchemaVersion));
        QCOMPARE(schemaText(d), schemaBefore);
        QCOMPARE(rowsText(d, "select gl_djh from jxc_bsd"), QString("BS2401010001"));
        QCOMPARE(rowsText(d, "select gl_djh from jxc_wxfk"), QString("XS2401010001"));
        QCOMPARE(rowsText(d, "select g_sn from jxc_plxxtmp"), QString("1000001"));
        QCOMPARE(rowsText(d, "select ck_sn from jxc_plxx"), QString("100009"));
        QCOMPARE(rowsText(d, "select count(*) from jxc_jxchz"), QString("0"));
        QCOMPARE(rowsText(d, "select count(*) from jxc_nj"), QString("0"));
        QCOMPARE(rowsText(d, "select count(*) from jxc_import"), QString("37"));
        QCOMPARE(rowsText(d, "select g_tclb, g_tc from jxc_goods"), QString("0|0"));
        QCOMPARE(rowsText(d, "select u_sn from jxc_ysyfk order by id"), QString("100001\n100001"));
        QCOMPARE(rowsText(d, "select u_sn from jxc_ysyfk_dj"), QString("100001"));

        const QString after = dump(d);
        schema::upgradeSchema(d);
        QCOMPARE(dump(d), after);
    }

    void oldDatabase_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("oldVersion");
        QTest::addColumn<QStringList>("dropTables");
        QTest::addColumn<QStringList>("dropColumns");
        QTest::addColumn<SqlList>("setup");
        QTest::addColumn<CheckList>("checks");
        const QStringList none;
        const SqlList noSetup;

        QTest::newRow("2013-12-08 skin per operator")
            << "2013-12-08" << "2013-12-01" << none << QStringList{"jxc_skin.a_name"} << noSetup
            << CheckList{{"select a_name from jxc_skin", {}, "admin"}};
        QTest::newRow("2013-12-10 requisition returns")
            << "2013-12-10" << "2013-12-08" << none
            << QStringList{"jxc_bmlysp.gl_djh2", "jxc_bmlysp.id2", "jxc_bmlysp.ly_hhsl", "jxc_bmlysp.ly_qxsl",
                           "jxc_bmlyd.ly_flag"}
            << SqlList{{"insert into jxc_bmlyd (gl_djh) values (?)", {"LY2401010001"}},
                       {"insert into jxc_bmlyd (gl_djh) values (?)", {"LT2401010002"}},
                       {"insert into jxc_bmlyd (gl_djh) values (?)", {"ly2401010003"}},
                       {"insert into jxc_bmlyd (gl_djh) values (?)", {"XX2401010004"}},
                       {"insert into jxc_bmlysp (gl_djh, g_sn) values (?, ?)", {"LY2401010001", "1000001"}},
                       {"insert into jxc_bmlysp (gl_djh, g_sn) values (?, ?)", {"LY2401010001", "1000002"}}}
            << CheckList{{"select gl_djh, ly_flag from jxc_bmlyd order by id", {},
                          "LY2401010001|1\nLT2401010002|-1\nly2401010003|1\nXX2401010004|NULL"},
                         {"select id, id2, gl_djh2, ly_hhsl, ly_qxsl from jxc_bmlysp order by id", {},
                          "1|1||0|0\n2|2||0|0"}};
        QTest::newRow("2015-02-21 document date choice")
            << "2015-02-21" << "2013-12-10" << none << QStringList{"jxc_xtcs.cs_djrq"} << noSetup
            << CheckList{{"select cs_djrq from jxc_xtcs", {}, "0"}};
        QTest::newRow("2015-02-22 commissions reset")
            << "2015-02-22" << "2015-02-21" << none << none
            << SqlList{{"insert into jxc_goods (g_sn, g_tclb, g_tc) values (?, ?, ?)", {"1000001", 2, 1.5}},
                       {"update jxc_goods set g_tclb=?, g_tc=? where g_sn=?", {3, 5, "00000000"}}}
            << CheckList{{"select g_tclb, g_tc from jxc_goods order by id", {}, "0|0\n0|0"}};
        QTest::newRow("2015-02-27 search on enter")
            << "2015-02-27" << "2015-02-22" << none << QStringList{"jxc_xtcs.cs_hcj"} << noSetup
            << CheckList{{"select cs_hcj from jxc_xtcs", {}, "False"}};
        QTest::newRow("2015-03-10 rounded totals")
            << "2015-03-10" << "2015-02-27" << none << QStringList{"jxc_xtcs.cs_zjews"} << noSetup
            << CheckList{{"select cs_zjews from jxc_xtcs", {}, "False"}};
        QTest::newRow("2015-03-12 loss and overflow reports")
            << "2015-03-12" << "2015-03-10" << QStringList{"jxc_bsd", "jxc_bssp", "jxc_byd", "jxc_bysp"} << none
            << noSetup
            << CheckList{{"select (select count(*) from jxc_bsd) + (select count(*) from jxc_bssp) + "
                          "(select count(*) from jxc_byd) + (select count(*) from jxc_bysp)",
                          {}, "0"}};
        QTest::newRow("2015-03-16 scan-code payment")
            << "2015-03-16" << "2015-03-12" << QStringList{"jxc_wxfk"}
            << QStringList{"jxc_xtcs.cs_wxzf", "jxc_xtcs.cs_mchid", "jxc_xtcs.cs_key", "jxc_lsxsd.ls_zftype",
                           "jxc_lsxsd.ls_transactionid"}
            << SqlList{{"insert into jxc_lsxsd (gl_djh) values (?)", {"XS2401010001"}}}
            << CheckList{{"select cs_wxzf, cs_mchid, cs_key from jxc_xtcs", {}, "False||"},
                         {"select gl_djh, ls_zftype, ls_transactionid from jxc_lsxsd", {}, "XS2401010001|NULL|NULL"}};
        QTest::newRow("2015-03-22 total decimals")
            << "2015-03-22" << "2015-03-16" << none << QStringList{"jxc_xtcs.cs_jews"} << noSetup
            << CheckList{{"select cs_jews from jxc_xtcs", {}, "0"}};
        QTest::newRow("2015-03-23 import map")
            << "2015-03-23" << "2015-03-22" << QStringList{"jxc_import"} << none << noSetup
            << CheckList{{"select count(*), min(id), max(id) from jxc_import", {}, "37|1|37"}};
        QTest::newRow("2015-03-24 material warehouses")
            << "2015-03-24" << "2015-03-23" << QStringList{"jxc_plxxtmp"} << none
            << SqlList{{"insert into jxc_plxx (g_sn, pl_gsn, ck_sn) values (?, ?, ?)", {"1000001", "1000002", "100009"}},
                       {"insert into jxc_plxx (g_sn, pl_gsn) values (?, ?)", {"1000001", "1000003"}}}
            << CheckList{{"select ck_sn from jxc_plxx order by id", {}, "100001\n100001"},
                         {"select count(*) from jxc_plxxtmp", {}, "0"}};
        QTest::newRow("2015-03-26 plan progress")
            << "2015-03-26" << "2015-03-24" << none << QStringList{"jxc_planlb.jg_scsl", "jxc_planpl.pl_jgzsl"}
            << SqlList{{"insert into jxc_planlb (gl_djh, g_sn) values (?, ?)", {"PL2401010001", "1000001"}},
                       {"insert into jxc_planpl (gl_djh, g_sn) values (?, ?)", {"PL2401010001", "1000001"}}}
            << CheckList{{"select jg_scsl from jxc_planlb", {}, "0"}, {"select pl_jgzsl from jxc_planpl", {}, "0"}};
        QTest::newRow("2015-04-22 print switches")
            << "2015-04-22" << "2015-03-26" << none
            << QStringList{"jxc_xtcs.cs_bcqdy", "jxc_xtcs.cs_cs001", "jxc_xtcs.cs_cs002", "jxc_xtcs.cs_cs003"}
            << noSetup
            << CheckList{{"select cs_bcqdy, cs_cs001, cs_cs002, cs_cs003 from jxc_xtcs", {}, "False|False|False|False"}};
        QTest::newRow("2015-04-26 print order")
            << "2015-04-26" << "2015-04-22" << none
            << QStringList{"jxc_xtcs.cs_dysx", "jxc_xtcs.cs_cs004", "jxc_xtcs.cs_cs005", "jxc_xtcs.cs_cs006"}
            << noSetup << CheckList{{"select cs_dysx, cs_cs004, cs_cs005, cs_cs006 from jxc_xtcs", {}, "0|0|0|0"}};
        QTest::newRow("2015-05-08 staff warehouse")
            << "2015-05-08" << "2015-04-26" << none << QStringList{"jxc_user.ck_sn", "jxc_user.ck_name"}
            << SqlList{{"insert into jxc_user (u_sn, u_name) values (?, ?)", {"100002", "李四"}}}
            << CheckList{{"select ck_sn, ck_name from jxc_user order by id", {}, "-1|所有仓库\n-1|所有仓库"}};
        QTest::newRow("2015-10-08 staff disabled")
            << "2015-10-08" << "2015-05-08" << none << QStringList{"jxc_user.u_jy"} << noSetup
            << CheckList{{"select u_jy from jxc_user", {}, "False"}};
        QTest::newRow("2016-06-06 ledger remark")
            << "2016-06-06" << "2015-10-08" << none << QStringList{"jxc_goodslist.gl_bz"}
            << SqlList{{"insert into jxc_goodslist (gl_flag, gl_djh) values (?, ?)", {"cj", "CJ2401010001"}}}
            << CheckList{{"select gl_djh, gl_bz from jxc_goodslist", {}, "CJ2401010001|NULL"}};
        QTest::newRow("2016-06-09 staff commission")
            << "2016-06-09" << "2016-06-06" << none
            << QStringList{"jxc_user.u_tcfs", "jxc_user.u_zdlr", "jxc_user.u_tctxt"} << noSetup
            << CheckList{{"select u_tcfs, u_zdlr, u_tctxt from jxc_user", {}, "0|0|按销售额提成"}};
        QTest::newRow("2016-06-16 ledger address")
            << "2016-06-16" << "2016-06-09" << none << QStringList{"jxc_goodslist.gl_fdmc"} << noSetup << CheckList{};
        QTest::newRow("2016-08-08 report work rows")
            << "2016-08-08" << "2016-06-16" << QStringList{"jxc_jxchz"} << none << noSetup
            << CheckList{{"select count(*) from jxc_jxchz", {}, "0"}};
        QTest::newRow("2016-09-02 settlement summaries")
            << "2016-09-02" << "2016-08-08" << QStringList{"jxc_nj"} << none << noSetup
            << CheckList{{"select count(*) from jxc_nj", {}, "0"}};
        QTest::newRow("2018-12-28 class keys and switches")
            << "2018-12-28" << "2016-09-02" << QStringList{"jxc_import"}
            << QStringList{"jxc_goodsclass.gc_key", "jxc_xtcs.cs_cs007", "jxc_xtcs.cs_cs008", "jxc_xtcs.cs_cs009",
                           "jxc_xtcs.cs_cs010", "jxc_xtcs.cs_cs011", "jxc_xtcs.cs_cs012", "jxc_xtcs.cs_cs013",
                           "jxc_xtcs.cs_cs014"}
            << SqlList{{"insert into jxc_goodsclass (gc_name, gc_pid, gc_cid, gc_sn) values (?, ?, ?, ?)",
                        {"五金", 1, 7, "1007"}}}
            << CheckList{{"select gc_cid, gc_key from jxc_goodsclass order by id", {}, "1|1\n2|2\n7|7"},
                         {"select cs_cs007, cs_cs008, cs_cs009, cs_cs010, cs_cs011, cs_cs012, cs_cs013, cs_cs014 "
                          "from jxc_xtcs",
                          {}, "False|False|False|False|False|False|True|False"},
                         {"select count(*) from jxc_import", {}, "37"}};
        // A database that has part of what the step adds: the missing column is
        // added, the present ones are kept, the step's updates still run.
        QTest::newRow("2018-12-28 switches already present")
            << "2018-12-28" << "2016-09-02" << none << QStringList{"jxc_goodsclass.gc_key"}
            << SqlList{{"update jxc_xtcs set cs_cs009=?, cs_cs013=?", {1, 0}}}
            << CheckList{{"select gc_key from jxc_goodsclass order by id", {}, "1\n2"},
                         {"select cs_cs009, cs_cs013 from jxc_xtcs", {}, "False|True"}};
        QTest::newRow("2019-03-06 ledger handlers")
            << "2019-03-06" << "2019-03-01" << none << none
            << SqlList{{"insert into jxc_ysyfk (gl_djh, u_sn) values (?, ?)", {"CJ2401010001", ""}},
                       {"insert into jxc_ysyfk (gl_djh) values (?)", {"CJ2401010002"}},
                       {"insert into jxc_ysyfk (gl_djh, u_sn) values (?, ?)", {"CJ2401010003", "100002"}},
                       {"insert into jxc_ysyfk_dj (gl_djh, u_sn) values (?, ?)", {"YF2401010001", ""}},
                       {"insert into jxc_ysyfk_dj (gl_djh) values (?)", {"YF2401010002"}}}
            << CheckList{{"select u_sn from jxc_ysyfk order by id", {}, "100001\n100001\n100002"},
                         {"select u_sn from jxc_ysyfk_dj order by id", {}, "100001\n100001"}};
        QTest::newRow("2019-03-16 goods discounts")
            << "2019-03-16" << "2019-03-06" << none << QStringList{"jxc_xtcs.cs_jhzk", "jxc_xtcs.cs_zdzk"}
            << noSetup << CheckList{{"select cs_jhzk, cs_zdzk from jxc_xtcs", {}, "False|0"}};
        // Only the empty handlers of the partner ledger; the registrations and
        // NULL handlers are the business of 2019-03-06, which does not run here.
        QTest::newRow("2019-03-22 empty ledger handlers")
            << "2019-03-22" << "2019-03-16" << none << none
            << SqlList{{"insert into jxc_ysyfk (gl_djh, u_sn) values (?, ?)", {"CJ2401010001", ""}},
                       {"insert into jxc_ysyfk (gl_djh) values (?)", {"CJ2401010002"}},
                       {"insert into jxc_ysyfk_dj (gl_djh, u_sn) values (?, ?)", {"YF2401010001", ""}}}
            << CheckList{{"select u_sn from jxc_ysyfk order by id", {}, "100001\nNULL"},
                         {"select count(*) from jxc_ysyfk_dj where u_sn=?", {""}, "1"}};
        QTest::newRow("2019-04-01 reserved switches")
            << "2019-04-01" << "2019-03-22" << none
            << QStringList{"jxc_xtcs.cs_cs015", "jxc_xtcs.cs_cs016", "jxc_xtcs.cs_cs017", "jxc_xtcs.cs_cs018",
                           "jxc_xtcs.cs_cs019", "jxc_xtcs.cs_cs020"}
            << noSetup
            << CheckList{{"select cs_cs015, cs_cs016, cs_cs017, cs_cs018, cs_cs019, cs_cs020 from jxc_xtcs", {},
                          "False|False|False|False|False|False"}};
        QTest::newRow("2019-04-04 report row ids")
            << "2019-04-04" << "2019-04-01" << none << QStringList{"jxc_jxchz.id2"}
            << SqlList{{"insert into jxc_jxchz (g_sn, a_name) values (?, ?)", {"1000001", "admin"}}}
            << CheckList{{"@lastcolumn jxc_jxchz", {}, "id2"},
                         {"select g_sn, id2 from jxc_jxchz", {}, "1000001|NULL"}};
        QTest::newRow("2019-06-10 payment gateway")
            << "2019-06-10" << "2019-04-04" << none
            << QStringList{"jxc_xtcs.cs_wxhost", "jxc_xtcs.cs_wxconnto", "jxc_xtcs.cs_wxreadto", "jxc_xtcs.cs_wxca"}
            << SqlList{{"update jxc_xtcs set cs_mchid=?", {"7551000001"}}}
            << CheckList{{"select cs_wxhost, cs_wxconnto, cs_wxreadto, cs_wxca, cs_mchid from jxc_xtcs", {},
                          "|90000|90000||7551000001"}};
        QTest::newRow("2019-06-18 suspended sale keeps gift, remark and cost")
            << "2019-06-18" << "2019-06-10" << none
            << QStringList{"jxc_lsxssptemp.t_zp", "jxc_lsxssptemp.t_ph", "jxc_lsxssptemp.ls_cbj", "jxc_lsxssptemp.ls_zcb"}
            << SqlList{{"insert into jxc_lsxssptemp (g_sn, a_name, ls_flag) values (?, ?, ?)", {"1000001", "admin", "XS"}}}
            << CheckList{{"select g_sn, t_zp, ls_zcb from jxc_lsxssptemp", {}, "1000001|NULL|NULL"}};
        // The partner lookups of imports and editors go through indexes.
        const QString partnerIndexes = "@indexes jxc_ghsxx jxc_khxx jxc_ysyfk jxc_ysyfk_dj";
        QTest::newRow("2026-12-12 partner lookup indexes")
            << "2026-12-12" << "2019-06-18" << none << none
            << SqlList{{"drop index idx_jxc_ghsxx_ghs_sn", {}},       {"drop index idx_jxc_ghsxx_ghs_name", {}},
                       {"drop index idx_jxc_khxx_kh_sn", {}},         {"drop index idx_jxc_khxx_kh_name", {}},
                       {"drop index idx_jxc_ysyfk_k_ghskh", {}},      {"drop index idx_jxc_ysyfk_dj_gl_djh", {}},
                       {"drop index idx_jxc_ysyfk_dj_k_type_k_ghskh", {}}}
            << CheckList{{partnerIndexes, {},
                          "idx_jxc_ghsxx_ghs_name\nidx_jxc_ghsxx_ghs_sn\nidx_jxc_khxx_kh_name\nidx_jxc_khxx_kh_sn\n"
                          "idx_jxc_ysyfk_dj_gl_djh\nidx_jxc_ysyfk_dj_k_type_k_ghskh\nidx_jxc_ysyfk_gl_djh\n"
                          "idx_jxc_ysyfk_k_ghskh\nidx_jxc_ysyfk_k_type_k_ghskh_k_rq_id"}};
        // Requisition lines without their flag get it; return lines and
        // lines already flagged keep theirs.
        QTest::newRow("2026-12-13 requisition lines flagged")
            << "2026-12-13" << "2026-12-12" << none << none
            << SqlList{{"insert into jxc_bmlyd (gl_djh, ly_flag) values (?, ?)", {"LY2401010001", 1}},
                       {"insert into jxc_bmlyd (gl_djh, ly_flag) values (?, ?)", {"LT2401010002", -1}},
                       {"insert into jxc_bmlysp (gl_djh, g_sn) values (?, ?)", {"LY2401010001", "1000001"}},
                       {"insert into jxc_bmlysp (gl_djh, g_sn, ly_flag) values (?, ?, ?)", {"LY2401010001", "1000002", 1}},
                       {"insert into jxc_bmlysp (gl_djh, g_sn, ly_flag) values (?, ?, ?)", {"LT2401010002", "1000001", -1}},
                       {"insert into jxc_bmlysp (gl_djh, g_sn) values (?, ?)", {"LT2401010002", "1000002"}},
                       {"insert into jxc_bmlysp (gl_djh, g_sn) values (?, ?)", {"ly2401010003", "1000001"}}}
            << CheckList{{"select gl_djh, g_sn, ly_flag from jxc_bmlysp order by id", {},
                          "LY2401010001|1000001|1\nLY2401010001|1000002|1\nLT2401010002|1000001|-1\n"
                          "LT2401010002|1000002|NULL\nly2401010003|1000001|1"}};
        // Payments whose outcome the older books left unknown stay open for
        // their query; a transaction id recorded twice keeps every row, the
        // first confirmed record keeping the id; then the id is unique.
        const QString record = "insert into jxc_wxfk (gl_djh,out_trade_no,total_fee,auth_code,err_msg,transaction_id,"
                               "wx_time,wx_flag,a_name) values (?,?,?,?,?,?,?,'spxs','admin')";
        const QString pending = "需要查询";
        QTest::newRow("2026-12-14 scan-code payments written before their request")
            << "2026-12-14" << "2026-12-13" << QStringList{"jxc_wxfkdd"} << none
            << SqlList{{"drop index idx_jxc_wxfk_transaction_id", {}},
                       {record, {"XS1", "XS1", 1250, "C1", pending, "", "2026-12-01 10:00:00"}},
                       {record, {"XS2", "XS2", 800, "C2", pending, "", "2026-12-01 10:01:00"}},
                       {record, {"XS2", "XS2", 800, "C2", "", "T2", "2026-12-01 10:02:00"}},
                       {record, {"XS3", "XS3", 100, "C3", "", "T9", "2026-12-01 10:03:00"}},
                       {record, {"XS4", "XS4", 200, "C4", "", "T9", "2026-12-01 10:04:00"}},
                       {record, {"XS5", "XS5", 300, "C5", pending, "T9", "2026-12-01 10:05:00"}},
                       {record, {"XS6", "XS6", 400, "C6", pending, "T8", "2026-12-01 10:06:00"}},
                       {record, {"XS6", "XS6", 400, "C6", "", "T8", "2026-12-01 10:07:00"}}}
            << CheckList{{"select out_trade_no,gl_djh,cast(total_fee as integer),auth_code,dd_time,dd_state,dd_note,"
                          "wx_flag,a_name from jxc_wxfkdd order by id",
                          {},
                          "XS1|XS1|1250|C1|2026-12-01 10:00:00|0|升级时未完成的付款|spxs|admin\n"
                          "XS5|XS5|300|C5|2026-12-01 10:05:00|0|升级时未完成的付款|spxs|admin"},
                         {"select id,gl_djh,cast(total_fee as integer),err_msg,transaction_id from jxc_wxfk order by id",
                          {},
                          "1|XS1|1250|需要查询|\n2|XS2|800|需要查询|\n3|XS2|800||T2\n4|XS3|100||T9\n"
                          "5|XS4|200||T9-重复5\n6|XS5|300|需要查询|T9-重复6\n7|XS6|400|需要查询|T8-重复7\n"
                          "8|XS6|400||T8"},
                         {"@indexes jxc_wxfk jxc_wxfkdd", {},
                          "idx_jxc_wxfk_transaction_id\nidx_jxc_wxfkdd_gl_djh\nidx_jxc_wxfkdd_out_trade_no"}};
        // The ledger's kept totals: made with their triggers (whatever the
        // set holds under their names) and filled from the rows it holds.
        const QString ledgerRow = "insert into jxc_goodslist (gl_flag,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb) values (?,?,?,?,?,?)";
        QTest::newRow("2026-12-15 ledger kept totals")
            << "2026-12-15" << "2026-12-14" << none << none
            << SqlList{{ledgerRow, {"cj", "1000001", "100001", 2, 10.5, 0}},
                       {ledgerRow, {"CJ", "1000001", "100001", 1.5, 7.25, 0}},
                       {ledgerRow, {"xs", "1000001", "100001", -1, -5, -3.125}},
                       {"drop table jxc_glhz", {}}}
            << CheckList{{"select g_sn,ck_sn,gl_flag,hz_sign,hz_n,hz_sl,hz_zje,hz_azcb,hz_odd from jxc_glhz order by gl_flag",
                          {},
                          "1000001|100001|cj|1|2|3500000|17750000|0|0\n1000001|100001|xs|-1|1|-1000000|-5000000|3125000|0"},
                         {ledgerRow, {"xs", "1000001", "100001", -2, -10, -6.25}, ""},
                         {"select hz_n,hz_sl from jxc_glhz where gl_flag='xs'", {}, "2|-3000000"}};
        // The totals' tally: made from the totals as they are (an inexact
        // one counted), or, where the totals do not count the ledger's
        // rows, from the totals built again; kept by the next write.
        const SqlList beforeTally{{ledgerRow, {"cj", "1000001", "100001", 2, 10.5, 0}},
                                  {ledgerRow, {"xs", "1000001", "100001", -1, -5, -3.125}},
                                  {"insert into jxc_goodslist (gl_flag,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb) values "
                                   "('xs','1000002','100001',-1,-5.0000001,0)", {}},
                                  {"@trigger jxc_glhzn_ai jxc_glhz", {}},
                                  {"@trigger jxc_glhzn_ad jxc_glhz", {}},
                                  {"@trigger jxc_glhzn_au jxc_glhz", {}},
                                  {"drop table jxc_glhzn", {}}};
        const CheckList tallyChecks{{"select hz_n,hz_odd from jxc_glhzn", {}, "3|1"},
                                    {"select sum(hz_n) from jxc_glhz", {}, "3"},
                                    {ledgerRow, {"cj", "1000002", "100001", 1, 1, 0}, ""},
                                    {"delete from jxc_goodslist where gl_zje=-5.0000001", {}, ""},
                                    {"select hz_n,hz_odd from jxc_glhzn", {}, "3|0"}};
        QTest::newRow("2026-12-16 totals' tally from the totals")
            << "2026-12-16" << "2026-12-15" << none << none << beforeTally << tallyChecks;
        QTest::newRow("2026-12-16 totals' tally from totals that count a row too many")
            << "2026-12-16" << "2026-12-15" << none << none
            << (SqlList(beforeTally) << Sql{"update jxc_glhz set hz_n=hz_n+1 where gl_flag='cj'", {}})
            << tallyChecks;
        // A server set's kept totals' functions as the version before held
        // them: made again (the catalog check then finds nothing missing),
        // and they keep the totals and the tally, a delete emptying its
        // totals. A file's triggers are as they were. The totals' index on
        // the warehouse, which the version before did not have, is made.
        SqlList formerFunctions;
        if (db::onServer(m_reference->db()))
            for (const QString &statement : ledgerTotalsFormerServerFunctions())
                formerFunctions << Sql{statement, {}};
        QTest::newRow("2026-12-17 kept totals' functions made again")
            << "2026-12-17" << "2026-12-16" << none << none
            << (SqlList{{ledgerRow, {"cj", "1000001", "100001", 2, 10.5, 0}}, {"drop index idx_jxc_glhz_ck_sn", {}}}
                + formerFunctions)
            << CheckList{{"@catalog", {}, ""},
                         {"@indexes jxc_glhz", {}, "idx_jxc_glhz_ck_sn\nidx_jxc_glhz_g_sn_ck_sn_gl_flag_hz_sign"},
                         {ledgerRow, {"xs", "1000001", "100001", -1, -5, -3.125}, ""},
                         {"insert into jxc_goodslist (gl_flag,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb) values "
                          "('xs','1000002','100001',-1,-5.0000001,0)", {}, ""},
                         {"select hz_n,hz_odd from jxc_glhzn", {}, "3|1"},
                         {"delete from jxc_goodslist where gl_flag='xs'", {}, ""},
                         {"select g_sn,gl_flag,hz_n,hz_sl from jxc_glhz", {}, "1000001|cj|1|2000000"},
                         {"select hz_n,hz_odd from jxc_glhzn", {}, "1|0"}};
        // The ledger's kept last rows: made with their triggers, filled from
        // the rows the set holds, kept by the next write.
        SqlList beforeLastRows{{"@trigger jxc_gllast_ai jxc_goodslist", {}},
                               {"@trigger jxc_gllast_ad jxc_goodslist", {}},
                               {"@trigger jxc_gllast_au jxc_goodslist", {}}};
        if (!db::onServer(m_reference->db()))
            beforeLastRows << Sql{"@trigger jxc_gllast_ak jxc_goodslist", {}};
        beforeLastRows << Sql{"drop table jxc_gllast", {}}
                       << Sql{"insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_kc,gl_kczje) values "
                              "('cj','2024-03-01','1000001','100001',2,2,10.5),('xs','2024-03-02','1000001','100001',-1,1,"
                              "5.25),('cj','2024-03-01','1000002','100002',1,0.5,1),('cj',null,'1000002','100002',1,9,9)",
                              {}};
        QTest::newRow("2026-12-18 ledger's kept last rows")
            << "2026-12-18" << "2026-12-17" << none << none << beforeLastRows
            << CheckList{{"@catalog", {}, ""},
                         {"select g_sn,ck_sn,gl_kdrq,cast(gl_kc*4 as integer) from jxc_gllast order by g_sn", {},
                          "1000001|100001|2024-03-02|4\n1000002|100002|2024-03-01|2"},
                         {"delete from jxc_goodslist where gl_kdrq='2024-03-02'", {}, ""},
                         {"select gl_kdrq,cast(gl_kc*4 as integer) from jxc_gllast where g_sn='1000001'", {},
                          "2024-03-01|8"}};
        // The ledger's partial index of the gross profit summary's columns:
        // made on SQLite (a server groups without it) with its condition,
        // as a new set has it, the ledger's rows kept.
        const bool grouping = db::groupsThroughCoveringIndexes(m_reference->db());
        const QString profitGrouping = "idx_jxc_goodslist_g_sn_ghs_sn_gl_flag_gl_kdrq_ck_sn_gl_zcb_gl_sl_gl_zje_gl_lr";
        SqlList withoutProfitGrouping{{ledgerRow, {"xs", "1000001", "100001", -1, -5, -3.125}},
                                      {ledgerRow, {"cj", "1000002", "100001", 2, 10.5, 0}}};
        CheckList profitGroupingChecks{{"select g_sn,gl_flag from jxc_goodslist order by g_sn", {}, "1000001|xs\n1000002|cj"}};
        if (grouping) {
            withoutProfitGrouping << Sql{"drop index " + profitGrouping, {}};
            const QString made = "select sql from sqlite_master where name='" + profitGrouping + "'";
            profitGroupingChecks << Check{made, {}, rowsText(m_reference->db(), made)};
        } else {
            profitGroupingChecks << Check{"@catalog", {}, ""};
        }
        QTest::newRow("2026-12-19 gross profit's partial grouping index")
            << "2026-12-19" << "2026-12-18" << none << none << withoutProfitGrouping << profitGroupingChecks;
    }
    // An old database: the step (and every later one) runs and adds exactly
    // what the current schema has.
    void oldDatabase()
    {
        QFETCH(QString, oldVersion);
        QFETCH(QStringList, dropTables);
        QFETCH(QStringList, dropColumns);
        QFETCH(SqlList, setup);
        QFETCH(CheckList, checks);
        makeOld(oldVersion, dropTables, dropColumns, setup);
        schema::upgradeSchema(m_set->db());
        verifyUpgraded(dropTables, dropColumns, checks);
    }

    void failedStepRunsAgain_data() { oldDatabase_data(); }
    // The step fails after its statements: nothing of it stays, its version
    // is not stored, and the next call runs it.
    void failedStepRunsAgain()
    {
        QFETCH(QString, step);
        QFETCH(QString, oldVersion);
        QFETCH(QStringList, dropTables);
        QFETCH(QStringList, dropColumns);
        QFETCH(SqlList, setup);
        QFETCH(CheckList, checks);
        makeOld(oldVersion, dropTables, dropColumns, setup);
        const QString before = dump(m_set->db());
        schema::setFailingStepForTest(step);
        QVERIFY_THROWS_EXCEPTION(DbError, schema::upgradeSchema(m_set->db()));
        QCOMPARE(dump(m_set->db()), before);
        QCOMPARE(version(m_set->db()), oldVersion);

        schema::setFailingStepForTest(QString());
        schema::upgradeSchema(m_set->db());
        verifyUpgraded(dropTables, dropColumns, checks);
    }

    // Steps before the failed one keep their effect and their version; the
    // next call goes on from there.
    void earlierStepsKeepTheirVersion()
    {
        QSqlDatabase d = m_set->db();
        makeOld("2015-03-10", {"jxc_bsd", "jxc_bssp", "jxc_byd", "jxc_bysp", "jxc_wxfk"}, {"jxc_xtcs.cs_wxzf"}, {});
        schema::setFailingStepForTest("2015-03-16");
        QVERIFY_THROWS_EXCEPTION(DbError, schema::upgradeSchema(d));
        QCOMPARE(version(d), QString("2015-03-12"));
        QVERIFY(db::tableExists(d, "jxc_bsd"));
        QVERIFY(!db::tableExists(d, "jxc_wxfk"));
        QVERIFY(!db::columnExists(d, "jxc_xtcs", "cs_wxzf"));

        db::execSql(d, "insert into jxc_bsd (gl_djh) values (?)", {"BS2401010001"});
        schema::setFailingStepForTest(QString());
        schema::upgradeSchema(d);
        QCOMPARE(version(d), QString(schema::kSchemaVersion));
        QVERIFY(db::tableExists(d, "jxc_wxfk"));
        QCOMPARE(rowsText(d, "select gl_djh from jxc_bsd"), QString("BS2401010001")); // not built again
    }

    // The step of 2019-03-22 stores no version: when the step after it fails,
    // the version stays where it was, though its own update went through.
    void stepWithoutVersionWritesNone()
    {
        QSqlDatabase d = m_set->db();
        makeOld("2019-03-16", {}, {"jxc_xtcs.cs_cs015"},
                {{"insert into jxc_ysyfk (gl_djh, u_sn) values (?, ?)", {"CJ2401010001", ""}}});
        schema::setFailingStepForTest("2019-04-01");
        QVERIFY_THROWS_EXCEPTION(DbError, schema::upgradeSchema(d));
        QCOMPARE(version(d), QString("2019-03-16"));
        QCOMPARE(rowsText(d, "select u_sn from jxc_ysyfk"), QString("100001"));
        QVERIFY(!db::columnExists(d, "jxc_xtcs", "cs_cs015"));

        schema::setFailingStepForTest(QString());
        schema::upgradeSchema(d);
        QCOMPARE(version(d), QString(schema::kSchemaVersion));
        QVERIFY(db::columnExists(d, "jxc_xtcs", "cs_cs015"));
    }

    // A set already at the current version but without the ledger's date
    // index, the warehouse code index or (SQLite) the cost summary's grouping
    // index gets them at the next upgrade: they are checked outside the
    // dated steps.
    void ledgerDateIndexAddedWhateverTheVersion()
    {
        // The ledger's index for the cost summary's grouping: SQLite's only.
        const QString costGrouping = "idx_jxc_goodslist_g_sn_ghs_name_gl_flag_gl_kdrq_ck_sn_gl_sl_gl_zcb";
        const QString profitGrouping = "idx_jxc_goodslist_g_sn_ghs_sn_gl_flag_gl_kdrq_ck_sn_gl_zcb_gl_sl_gl_zje_gl_lr";
        QSqlDatabase d = m_set->db();
        const bool grouping = db::groupsThroughCoveringIndexes(d);
        db::execSql(d, "drop index idx_jxc_goodslist_gl_kdrq_gl_flag");
        db::execSql(d, "drop index idx_jxc_ckxx_ck_sn");
        db::execSql(d, "drop index idx_jxc_goods_g_sn_gc_sn_dw_name_gg_name_color_name");
        db::execSql(d, "drop index idx_jxc_goodsclass_gc_sn_gc_name");
        if (grouping) {
            db::execSql(d, "drop index " + costGrouping);
            db::execSql(d, "drop index " + profitGrouping);
        }
        db::execSql(d, "update jxc_xtcs set cs_employdate=?", {QString(schema::kSchemaVersion)});
        schema::upgradeSchema(d);
        const QString indexes = checkRows(d, {"@indexes jxc_goodslist jxc_ckxx jxc_goods jxc_goodsclass", {}, {}});
        for (const char *index : {"idx_jxc_goodslist_gl_kdrq_gl_flag", "idx_jxc_ckxx_ck_sn",
                                  "idx_jxc_goods_g_sn_gc_sn_dw_name_gg_name_color_name",
                                  "idx_jxc_goodsclass_gc_sn_gc_name"})
            QVERIFY2(indexes.split('\n').contains(QString(index)), index);
        QCOMPARE(indexes.split('\n').contains(costGrouping), grouping);
        QCOMPARE(indexes.split('\n').contains(profitGrouping), grouping);
        QCOMPARE(shape(d), shape(m_reference->db()));
    }

    // A server's ledger, goods and stock rows keep room on their pages for
    // the rewrites of their rows: a set at the current version whose tables
    // fill their pages whole gets the designed fill factors at the upgrade,
    // its rows kept; SQLite has no such setting.
    void ledgerFillFactorSetWhateverTheVersion()
    {
        QSqlDatabase d = m_set->db();
        const QStringList roomy{"jxc_goodslist", "jxc_goods", "jxc_kcsp"};
        QHash<QString, int> designed;
        for (const QString &table : roomy) {
            designed.insert(table, db::tableFillFactor(m_reference->db(), table));
            QCOMPARE(designed.value(table) < 100, db::isPostgres(d));
        }
        db::execSql(d, "insert into jxc_goodslist (g_sn, gl_kc) values (?, ?)", {"1000001", 3.5});
        for (const QString &table : roomy) {
            if (db::isPostgres(d))
                db::execSql(d, "alter table " + table + " reset (fillfactor)");
            QCOMPARE(db::tableFillFactor(d, table), 100);
        }
        db::execSql(d, "update jxc_xtcs set cs_employdate=?", {QString(schema::kSchemaVersion)});
        schema::upgradeSchema(d);
        for (const QString &table : roomy)
            QCOMPARE(db::tableFillFactor(d, table), designed.value(table));
        QCOMPARE(db::tableFillFactor(d, "jxc_ysyfk"), 100);
        QCOMPARE(rowsText(d, "select g_sn, gl_kc from jxc_goodslist"), QString("1000001|3.5"));
    }

    // Every index of the set's tables as the engine describes it (table, name,
    // unique, columns, condition), one line each, in table and name order.
    static QStringList indexDescriptions(QSqlDatabase d)
    {
        QStringList out;
        for (const QString &table : db::tableNames(d))
            for (const db::IndexInfo &i : db::tableIndexes(d, table))
                out << QStringList{table.toLower(), i.name.toLower(), i.unique ? "unique" : "",
                                   i.columns.join(',').toLower(), i.where}
                           .join('|');
        out.sort();
        return out;
    }

    // Every designed index that a set at the current version lacks comes
    // back at the upgrade, under its own name and definition.
    void everyMissingDesignedIndexComesBack()
    {
        QSqlDatabase d = m_set->db();
        const QStringList designed = indexDescriptions(d);
        QVERIFY(designed.join('\n').contains("idx_jxc_wxfkdd_gl_djh"));
        for (const QString &row : designed)
            db::execSql(d, "drop index " + row.section('|', 1, 1));
        QVERIFY(indexDescriptions(d).isEmpty());
        db::execSql(d, "update jxc_xtcs set cs_employdate=?", {QString(schema::kSchemaVersion)});
        schema::upgradeSchema(d);
        QCOMPARE(indexDescriptions(d), designed);
    }

    // A missing unique index over rows that repeat where it keeps them
    // apart cannot be made: the upgrade stops with what repeats, in the
    // operator's words, and leaves the set as it was. Rows outside the
    // index's condition may repeat.
    void missingUniqueIndexOverRepeatedRows_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<SqlList>("rows");
        QTest::addColumn<QString>("reason");
        const QString open = "insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,dd_state) values (?,?,?,?)";
        const QString record = "insert into jxc_wxfk (gl_djh,out_trade_no,total_fee,transaction_id) values (?,?,?,?)";
        QTest::newRow("two open payments of one sale")
            << "idx_jxc_wxfkdd_gl_djh"
            << SqlList{{open, {"P1", "XS1", 12.5, 0}}, {open, {"P2", "xs1", 8, 0}}} << "同一张销售单（XS1）";
        QTest::newRow("a settled and an open payment of one sale")
            << "idx_jxc_wxfkdd_gl_djh" << SqlList{{open, {"P1", "XS1", 12.5, 1}}, {open, {"P2", "XS1", 8, 0}}}
            << "";
        QTest::newRow("two open payments of one order number")
            << "idx_jxc_wxfkdd_out_trade_no"
            << SqlList{{open, {"P1", "XS1", 12.5, 0}}, {open, {"P1", "XS2", 8, 0}}} << "同一个付款单号（P1）";
        QTest::newRow("two records of one gateway transaction")
            << "idx_jxc_wxfk_transaction_id"
            << SqlList{{record, {"XS1", "P1", 12.5, "T1"}}, {record, {"XS2", "P2", 8, "T1"}}} << "（T1）";
        QTest::newRow("two records without a transaction id")
            << "idx_jxc_wxfk_transaction_id"
            << SqlList{{record, {"XS1", "P1", 12.5, ""}}, {record, {"XS2", "P2", 8, ""}}} << "";
    }
    void missingUniqueIndexOverRepeatedRows()
    {
        QFETCH(QString, index);
        QFETCH(SqlList, rows);
        QFETCH(QString, reason);
        QSqlDatabase d = m_set->db();
        db::execSql(d, "drop index " + index);
        for (const Sql &r : rows)
            db::execSql(d, r.sql, r.binds);
        db::execSql(d, "drop index idx_jxc_goods_g_sn_gc_sn_dw_name_gg_name_color_name");
        db::execSql(d, "update jxc_xtcs set cs_employdate=?", {QString(schema::kSchemaVersion)});
        const QString before = dump(d);
        QString refusal;
        try {
            schema::upgradeSchema(d);
        } catch (const AppError &e) {
            refusal = e.text();
        }
        if (reason.isEmpty()) {
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
            QVERIFY(indexDescriptions(d).join('\n').contains("|" + index + "|"));
            return;
        }
        // The number as one of the rows writes it (the sale number ignores case).
        QVERIFY2(refusal.contains(reason, Qt::CaseInsensitive), qPrintable(refusal));
        for (const char *internal : {"jxc_", "idx_", "unique", "constraint"})
            QVERIFY2(!refusal.contains(QLatin1String(internal), Qt::CaseInsensitive), qPrintable(refusal));
        // The other missing index is not left behind either.
        QCOMPARE(dump(d), before);
    }

    // The stored version is compared as text, and a step runs only when it is
    // later: a version equal to a step's date skips that step.
    void equalVersionSkipsTheStep()
    {
        QSqlDatabase d = m_set->db();
        makeOld("2015-03-22", {"jxc_import"}, {"jxc_xtcs.cs_jews"}, {});
        schema::upgradeSchema(d);
        QCOMPARE(version(d), QString(schema::kSchemaVersion));
        QVERIFY(!db::columnExists(d, "jxc_xtcs", "cs_jews")); // 2015-03-22 skipped
        QCOMPARE(rowsText(d, "select count(*) from jxc_import"), QString("37")); // 2015-03-23 ran
    }
};

JXC_TEST_CLASS(TestUpgrade)
#include "tst_upgrade.moc"
