// Set files crafted as an attacker or a broken disk leaves them, for the
// tests of every road a file takes into the program (login, restore, copy to
// a server), one table of kinds grouped by what they plant: triggers, views,
// virtual tables, indexes and table texts that call functions or differ from
// the program's, planner statistics, row counters, header fields, files that
// are no set (empty, foreign, damaged, a folder, a pipe, a link), journals
// and logs that bring something in, companions that are no plain files. A
// second table holds files odd in a way the program reads right. And the
// state of a file with everything beside it, to show that a road left it as
// it was to the byte.
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>

#include "core/sets/schema.h"
#include "core/sets/upgrade.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jxctest::crafted {

// Plain SQL on a file through a connection of its own.
inline void onFile(const QString &path, const QStringList &statements)
{
    sqlite3 *handle = nullptr;
    QVERIFY(sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    for (const QString &sql : statements)
        QVERIFY2(sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
                 qPrintable(sql + ": " + QString::fromUtf8(sqlite3_errmsg(handle))));
    sqlite3_close(handle);
}

// A clean set file at `path` for crafted ones to be made from: a goods
// row and a log row, in rollback-journal mode.
inline void cleanSet(const QString &path)
{
    jxc::schema::createAccountSetDatabase(path);
    onFile(path, {QStringLiteral("insert into jxc_goods (g_sn,g_name,g_zdkc,g_tjsp,g_jj) "
                                 "values ('G1','商品一',5,1,2.5)"),
                  QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('t','admin','本机')"),
                  QStringLiteral("PRAGMA journal_mode=DELETE")});
}

inline QString trigger()
{
    return QStringLiteral("create trigger evil after insert on jxc_log begin delete from jxc_goods; "
                          "update jxc_admin set a_pwd='x'; end");
}

// `path` becomes a copy of `from` whose trigger is dropped, with a hot
// rollback journal beside it whose rollback brings the trigger back.
inline void hotJournal(const QString &from, const QString &path)
{
    QFile::remove(path);
    QVERIFY(QFile::copy(from, path));
    onFile(path, {QStringLiteral("PRAGMA journal_mode=DELETE"), trigger()});
    sqlite3 *h = nullptr;
    QVERIFY(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    QVERIFY(sqlite3_exec(h, "PRAGMA synchronous=OFF; BEGIN; drop trigger evil;", nullptr, nullptr, nullptr) == SQLITE_OK);
    const QString saved = path + QStringLiteral(".saved");
    QFile::remove(saved);
    QVERIFY(QFile::copy(path + QStringLiteral("-journal"), saved));
    QVERIFY(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_close(h);
    QVERIFY(QFile::rename(saved, path + QStringLiteral("-journal")));
}

// `path` becomes a copy of `from` in WAL mode whose last transactions
// (`statements`) lie in the write-ahead log beside it, not yet in the file
// (no -shm: no program has it open).
inline void inTheLog(const QString &from, const QString &path, const QStringList &statements)
{
    const QString work = path + QStringLiteral(".work");
    QFile::remove(work);
    QVERIFY(QFile::copy(from, work));
    sqlite3 *h = nullptr;
    QVERIFY(sqlite3_open_v2(QFile::encodeName(work).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    QVERIFY(sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr, nullptr, nullptr)
            == SQLITE_OK);
    for (const QString &sql : statements)
        QVERIFY(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK);
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QVERIFY(QFile::copy(work, path));
    QVERIFY(QFile::copy(work + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
    sqlite3_close(h);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(work + QLatin1String(suffix));
}

namespace detail {

inline QStringList writable(const QStringList &sql)
{
    return QStringList{QStringLiteral("PRAGMA writable_schema=ON")} + sql + QStringList{QStringLiteral("PRAGMA writable_schema=OFF")};
}

// `path` a copy of `clean` with `sql` run on it.
inline void withSql(const QString &clean, const QString &path, const QStringList &sql)
{
    QVERIFY(QFile::copy(clean, path));
    onFile(path, sql);
}

// `path` a copy of `clean` with `bytes` written at `offset`.
inline void patched(const QString &clean, const QString &path, qint64 offset, const QByteArray &bytes)
{
    QVERIFY(QFile::copy(clean, path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// `path` with `content` as its whole content.
inline void written(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), qint64(content.size()));
}

inline QByteArray bigEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xff);
    return b;
}

inline void makePipe(const QString &path) { QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }

inline void makeLink(const QString &target, const QString &link)
{
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

// The planted objects' statements.
inline QString trigger(const QString &head)
{
    return QStringLiteral("create trigger evil %1 begin delete from jxc_goods; update jxc_admin set a_pwd='x'; end").arg(head);
}

} // namespace detail

// One kind of crafted set file: what it plants (`group`), a part of the
// reason every door gives for refusing it (the same at a login, at the copy
// to a server and at a restore), and how it is made from a clean set file.
struct Kind {
    const char *group;
    const char *name;
    const char *reason;
    // Makes `path` the crafted file from the clean set file `clean`.
    void (*make)(const QString &clean, const QString &path);
    // The set file's own name where the kind needs one; else the test's.
    const char *fileName = nullptr;
    // A restore takes the file, leaving out what it carries (planner
    // statistics are dropped from its copy), where the other doors refuse it.
    bool restoreTakes = false;
    // Only a user whom the file system holds to its rights can be refused a
    // read (not root).
    bool needsUnprivilegedUser = false;
    QString rowName() const { return QString::fromUtf8(group) + QStringLiteral(": ") + QString::fromUtf8(name); }
};

inline const QList<Kind> &refusedKinds()
{
    using namespace detail;
    static const QList<Kind> kinds{
        // Triggers: code that runs inside the books on a write.
        {"trigger", "plain trigger", "触发器或视图",
         [](const QString &c, const QString &p) { withSql(c, p, {detail::trigger(QStringLiteral("after insert on jxc_log"))}); }},
        {"trigger", "before delete", "触发器或视图",
         [](const QString &c, const QString &p) { withSql(c, p, {detail::trigger(QStringLiteral("before delete on jxc_khxx"))}); }},
        {"trigger", "after update of a column", "触发器或视图",
         [](const QString &c, const QString &p) {
             withSql(c, p, {detail::trigger(QStringLiteral("after update of cs_employdate on jxc_xtcs"))});
         }},
        {"trigger", "instead of on a view", "触发器或视图",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("create view v_goods as select * from jxc_goods"),
                            detail::trigger(QStringLiteral("instead of insert on v_goods"))});
         }},
        {"trigger", "temporary trigger in the schema text", "触发器或视图",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("insert into sqlite_master values ('trigger','evil','jxc_log',0,"
                                                    "'CREATE TEMP TRIGGER evil AFTER INSERT ON main.jxc_log BEGIN "
                                                    "DELETE FROM jxc_goods; END')")}));
         }},
        {"trigger", "typed Trigger", "触发器或视图",
         [](const QString &c, const QString &p) {
             withSql(c, p, QStringList{detail::trigger(QStringLiteral("after insert on jxc_log"))}
                               + writable({QStringLiteral("update sqlite_master set type='Trigger' where name='evil'")}));
         }},
        {"trigger", "typed table", "本程序",
         [](const QString &c, const QString &p) {
             withSql(c, p, QStringList{detail::trigger(QStringLiteral("after insert on jxc_log"))}
                               + writable({QStringLiteral("update sqlite_master set type='table' where name='evil'")}));
         }},
        {"trigger", "typed index", "本程序",
         [](const QString &c, const QString &p) {
             withSql(c, p, QStringList{detail::trigger(QStringLiteral("after insert on jxc_log"))}
                               + writable({QStringLiteral("update sqlite_master set type='index' where name='evil'")}));
         }},
        // The program's own triggers (they keep the ledger's totals): one
        // given another body under its name, one dropped.
        {"trigger", "of ours with another body", "触发器或视图",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("drop trigger jxc_glhz_ai"),
                            QStringLiteral("create trigger jxc_glhz_ai after insert on jxc_goodslist begin "
                                           "delete from jxc_goods; end")});
         }},
        {"trigger", "of ours typed Trigger", "触发器或视图",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set type='Trigger' where name='jxc_glhz_au'")}));
         }},
        {"trigger", "of ours missing", "缺少触发器jxc_glhz_ad",
         [](const QString &c, const QString &p) { withSql(c, p, {QStringLiteral("drop trigger jxc_glhz_ad")}); }},
        {"trigger", "in a path with Chinese and blanks", "触发器或视图",
         [](const QString &c, const QString &p) { withSql(c, p, {detail::trigger(QStringLiteral("after insert on jxc_log"))}); },
         "帐套 文件 （一）.db"},

        // Views: queries under names the program reads.
        {"view", "plain", "触发器或视图",
         [](const QString &c, const QString &p) { withSql(c, p, {QStringLiteral("create view v_goods as select * from jxc_goods")}); }},
        {"view", "typed VIEW", "触发器或视图",
         [](const QString &c, const QString &p) {
             withSql(c, p, QStringList{QStringLiteral("create view v as select * from jxc_goods")}
                               + writable({QStringLiteral("update sqlite_master set type='VIEW' where name='v'")}));
         }},
        {"view", "in the place of a table of ours", "触发器或视图",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("drop table jxc_color"),
                            QStringLiteral("create view jxc_color as select g_sn as color_sn, g_name as color_name, "
                                           "g_jm as color_jm, '' as color_date, 0 as color_click, id from jxc_goods")});
         }},
        {"view", "a table's row whose text makes a view", "已损坏或不是本程序",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set sql='CREATE VIEW jxc_dw AS SELECT 1 AS id' "
                                                    "where name='jxc_dw'")}));
         }},

        // Virtual tables: modules whose code runs on every read.
        {"virtual table", "fts5", "goods_fts",
         [](const QString &c, const QString &p) { withSql(c, p, {QStringLiteral("create virtual table goods_fts using fts5(g_name)")}); }},
        {"virtual table", "fts4", "goods_fts4",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("insert into sqlite_master values ('table','goods_fts4','goods_fts4',0,"
                                                    "'CREATE VIRTUAL TABLE goods_fts4 USING fts4(g_name)')")}));
         }},
        {"virtual table", "fts3", "goods_fts3",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("insert into sqlite_master values ('table','goods_fts3','goods_fts3',0,"
                                                    "'CREATE VIRTUAL TABLE goods_fts3 USING fts3(g_name)')")}));
         }},
        {"virtual table", "rtree", "goods_box",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("insert into sqlite_master values ('table','goods_box','goods_box',0,"
                                                    "'CREATE VIRTUAL TABLE goods_box USING rtree(id, x0, x1)')")}));
         }},
        {"virtual table", "unknown module", "jxc_mirror",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("insert into sqlite_master values ('table','jxc_mirror','jxc_mirror',0,"
                                                    "'CREATE VIRTUAL TABLE jxc_mirror USING evilmodule(x)')")}));
         }},
        {"virtual table", "in the place of a table of ours", "损坏",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set rootpage=0, sql='CREATE VIRTUAL TABLE jxc_ggxh "
                                                    "USING fts5(gg_sn, gg_name)' where name='jxc_ggxh'")}));
         }},

        // Indexes: expressions the engine evaluates on every write.
        {"index", "of its own", "idx_goods_class_unique",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("create unique index idx_goods_class_unique on jxc_goods (gc_sn)")});
         }},
        {"index", "on an expression", "idx_goods_lower",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("create index idx_goods_lower on jxc_goods (lower(g_name))")});
         }},
        {"index", "partial, calling a function", "idx_goods_part",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("create index idx_goods_part on jxc_goods (g_sn) where abs(g_jj) > 0")});
         }},
        {"index", "of ours made partial", "idx_jxc_goods_g_sn",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set sql=sql||' WHERE length(g_sn) > 0' "
                                                    "where type='index' and tbl_name='jxc_goods' and sql is not null")}));
         }},
        {"index", "with an unknown collation", "已损坏或不是本程序",
         [](const QString &c, const QString &p) {
             withSql(c, p, QStringList{QStringLiteral("create index idx_goods_coll on jxc_goods (g_name)")}
                               + writable({QStringLiteral("update sqlite_master set sql='CREATE INDEX idx_goods_coll ON "
                                                          "jxc_goods (g_name COLLATE evil)' where name='idx_goods_coll'")}));
         }},

        // Table texts: constraints, defaults and generated values that
        // call functions, columns other than the program's.
        {"table text", "a check constraint", "jxc_goods",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set sql=substr(sql,1,length(sql)-1)||"
                                                    "', CHECK (g_name is null))' where name='jxc_goods'")}));
         }},
        {"table text", "a column check calling a function", "g_bz",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set sql=replace(sql,'g_bz NVARCHAR(200)',"
                                                    "'g_bz NVARCHAR(200) CHECK (abs(random()) > 0)') where name='jxc_goods'")}));
         }},
        {"table text", "a default calling a function", "g_bz",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set sql=replace(sql,'g_bz NVARCHAR(200)',"
                                                    "'g_bz NVARCHAR(200) DEFAULT (hex(randomblob(8)))') where name='jxc_goods'")}));
         }},
        {"table text", "a generated column", "g_twice",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("alter table jxc_goods add column g_twice real as (g_jj * 2) virtual")});
         }},
        {"table text", "a column of its own", "g_secret",
         [](const QString &c, const QString &p) { withSql(c, p, {QStringLiteral("alter table jxc_goods add column g_secret text")}); }},
        {"table text", "a column of another type", "kh_tele",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("alter table jxc_khxx drop column kh_tele"),
                            QStringLiteral("alter table jxc_khxx add column kh_tele INTEGER")});
         }},
        {"table text", "a column missing from a set of the current version", "g_bz",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("alter table jxc_goods drop column g_bz"),
                            QStringLiteral("update jxc_xtcs set cs_employdate='%1'").arg(QLatin1String(jxc::schema::kSchemaVersion))});
         }},
        {"table text", "a column made NOT NULL", "g_bz",
         [](const QString &c, const QString &p) {
             // Rows that keep the constraint: what refuses the file is its text.
             withSql(c, p, QStringList{QStringLiteral("update jxc_goods set g_bz='' where g_bz is null")}
                               + writable({QStringLiteral("update sqlite_master set sql=replace(sql,'g_bz NVARCHAR(200)',"
                                                          "'g_bz NVARCHAR(200) NOT NULL') where name='jxc_goods'")}));
         }},
        {"table text", "a column made unique", "已损坏或不是本程序",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set sql=replace(sql,'g_sn VARCHAR(32) COLLATE NOCASE','g_sn VARCHAR(32) COLLATE NOCASE UNIQUE') "
                                                    "where name='jxc_goods'")}));
         }},
        {"table text", "a column of an unknown collation", "已损坏或不是本程序",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set sql=replace(sql,'g_name NVARCHAR(64) COLLATE NOCASE',"
                                                    "'g_name NVARCHAR(64) COLLATE evil') where name='jxc_goods'")}));
         }},
        {"table text", "WITHOUT ROWID", "已损坏或不是本程序",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set sql=sql||' WITHOUT ROWID' where name='jxc_dw'")}));
         }},
        {"table text", "STRICT", "已损坏或不是本程序",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set sql=sql||' STRICT' where name='jxc_dw'")}));
         }},
        {"table text", "a table of its own", "jxc_notes",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("create table jxc_notes (id integer primary key, body text)")});
         }},
        {"table text", "a row named ours whose text makes another table", "已损坏或不是本程序",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set sql=replace(sql,'jxc_dw','jxc_other') "
                                                    "where name='jxc_dw'")}));
         }},

        // Planner statistics and row counters.
        {"statistics", "gathered by ANALYZE", "数据分布统计",
         [](const QString &c, const QString &p) { withSql(c, p, {QStringLiteral("ANALYZE")}); },
         nullptr, true},
        {"statistics", "stat1 rows of its own", "数据分布统计",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("ANALYZE"), QStringLiteral("delete from sqlite_stat1"),
                            QStringLiteral("insert into sqlite_stat1 select tbl_name, name, '1000000 1000000' from "
                                           "sqlite_master where type='index' and sql is not null")});
         },
         nullptr, true},
        {"statistics", "a stat4 table", "数据分布统计",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("create table sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)"),
                                     QStringLiteral("insert into sqlite_stat4 values ('jxc_goods',null,'1','1','1',x'00')")}));
         },
         nullptr, true},
        {"row counter", "used up", "jxc_log",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("insert into jxc_log (log_note) values ('x')"),
                            QStringLiteral("update sqlite_sequence set seq=9223372036854775807 where name='jxc_log'")});
         }},
        {"row counter", "used up as a real", "jxc_log",
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("insert into jxc_log (log_note) values ('x')"),
                            QStringLiteral("update sqlite_sequence set seq=9.2e18 where name='jxc_log'")});
         }},
        {"row counter", "its table's text changed", "sqlite_sequence",
         [](const QString &c, const QString &p) {
             withSql(c, p, writable({QStringLiteral("update sqlite_master set sql='CREATE TABLE sqlite_sequence(name,seq,x)' "
                                                    "where name='sqlite_sequence'")}));
         }},
        {"version", "schema version from the future", "2999-12-31",
         [](const QString &c, const QString &p) { withSql(c, p, {QStringLiteral("update jxc_xtcs set cs_employdate='2999-12-31'")}); }},

        // The header: bytes the engine reads before any row.
        {"header", "marked read-only", "只读", [](const QString &c, const QString &p) { patched(c, p, 18, QByteArray(1, char(3))); }},
        {"header", "of a later file format", "文件格式版本", [](const QString &c, const QString &p) { patched(c, p, 19, QByteArray(1, char(3))); }},
        {"header", "of another encoding", "UTF-16",
         [](const QString &c, const QString &p) { patched(c, p, 56, QByteArray::fromHex("00000002")); }},
        {"header", "of an unknown encoding", "不是本程序的帐套",
         [](const QString &c, const QString &p) { patched(c, p, 56, QByteArray::fromHex("00000007")); }},
        {"header", "bytes reserved on every page", "保留",
         [](const QString &c, const QString &p) { patched(c, p, 20, QByteArray(1, char(8))); }},
        {"header", "a schema format from the future", "损坏",
         [](const QString &c, const QString &p) { patched(c, p, 44, QByteArray::fromHex("00000009")); }},
        {"header", "a page size that is no power of two", "不是本程序的帐套",
         [](const QString &c, const QString &p) { patched(c, p, 16, QByteArray::fromHex("1234")); }},
        {"header", "a huge page count", "损坏",
         [](const QString &c, const QString &p) {
             // The page count at 28 is believed while the counter at 92
             // matches the change counter at 24.
             patched(c, p, 28, bigEndian32(0x7ffffff0));
             QFile f(p);
             QVERIFY(f.open(QIODevice::ReadWrite));
             f.seek(24);
             const QByteArray counter = f.read(4);
             f.seek(92);
             f.write(counter);
         }},

        // Files that are no sound set.
        {"file", "zero length", "不是本程序的帐套", [](const QString &, const QString &p) { written(p, QByteArray()); }},
        {"file", "a text file", "不是本程序的帐套",
         [](const QString &, const QString &p) { written(p, QStringLiteral("这不是数据库\r\n").toUtf8()); }},
        {"file", "an encrypted header", "不是本程序的帐套",
         [](const QString &c, const QString &p) {
             QByteArray noise(100, '\0');
             for (int i = 0; i < noise.size(); ++i)
                 noise[i] = char((i * 73 + 41) & 0xff);
             patched(c, p, 0, noise);
         }},
        {"file", "a database of another program", "不是本程序的帐套",
         [](const QString &, const QString &p) {
             sqlite3 *h = nullptr;
             sqlite3_open(QFile::encodeName(p).constData(), &h);
             sqlite3_exec(h, "create table notes (id integer primary key, body text)", nullptr, nullptr, nullptr);
             sqlite3_close(h);
         }},
        {"file", "pages overwritten", "损坏",
         [](const QString &c, const QString &p) { patched(c, p, 4096 * 3, QByteArray(4096 * 4, char(0x5a))); }},
        {"file", "truncated", "损坏",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             QFile f(p);
             QVERIFY(f.resize(f.size() / 2 + 100));
         }},
        {"file", "a folder", "不是本程序的帐套", [](const QString &, const QString &p) { QVERIFY(QDir().mkdir(p)); }},
        {"file", "a pipe", "不是本程序的帐套", [](const QString &, const QString &p) { makePipe(p); }},
        {"file", "a link to a set", "链接",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p + QStringLiteral(".real")));
             makeLink(p + QStringLiteral(".real"), p);
         }},
        {"file", "a link to a set with an unfinished journal", "链接",
         [](const QString &c, const QString &p) {
             hotJournal(c, p + QStringLiteral(".real"));
             makeLink(p + QStringLiteral(".real"), p);
         }},
        {"file", "a link to a pipe", "不是本程序的帐套",
         [](const QString &, const QString &p) {
             makePipe(p + QStringLiteral(".real"));
             makeLink(p + QStringLiteral(".real"), p);
         }},
        {"file", "no right to read it", "无法读取",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             QVERIFY(QFile::setPermissions(p, QFileDevice::WriteOwner));
         },
         nullptr, false, true},

        // Journals and logs: what SQLite replays into the file before the
        // first read.
        {"journal", "an unfinished one that brings a trigger back", "-journal",
         [](const QString &c, const QString &p) { hotJournal(c, p); }},
        {"log", "a trigger in the write-ahead log", "触发器或视图",
         [](const QString &c, const QString &p) { inTheLog(c, p, {detail::trigger(QStringLiteral("after insert on jxc_log"))}); }},
        {"log", "a trigger in a log beside a file in rollback mode", "触发器或视图",
         [](const QString &c, const QString &p) {
             inTheLog(c, p, {detail::trigger(QStringLiteral("after insert on jxc_log"))});
             QFile f(p);
             QVERIFY(f.open(QIODevice::ReadWrite));
             f.seek(18);
             f.write(QByteArray(2, char(1)));
         }},
        {"log", "beside an empty file", "不是本程序的帐套",
         [](const QString &c, const QString &p) {
             inTheLog(c, p, {detail::trigger(QStringLiteral("after insert on jxc_log"))});
             QVERIFY(QFile::resize(p, 0));
         }},

        // Companions that are no plain files: a pipe holds whoever opens it.
        {"companion", "pipe as the journal", "不是普通文件",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             makePipe(p + QStringLiteral("-journal"));
         }},
        {"companion", "pipe as the log", "不是普通文件",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             makePipe(p + QStringLiteral("-wal"));
         }},
        {"companion", "pipe as the wal-index", "不是普通文件",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             makePipe(p + QStringLiteral("-shm"));
         }},
        {"companion", "device as the journal", "不是普通文件",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             makeLink(QStringLiteral("/dev/zero"), p + QStringLiteral("-journal"));
         }},
        {"companion", "device as the log", "不是普通文件",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             makeLink(QStringLiteral("/dev/null"), p + QStringLiteral("-wal"));
         }},
        {"companion", "link as the log", "不是普通文件",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             QVERIFY(QFile::copy(c, p + QStringLiteral(".other")));
             makeLink(p + QStringLiteral(".other"), p + QStringLiteral("-wal"));
         }},
        {"companion", "link as the journal", "不是普通文件",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             written(p + QStringLiteral(".other"), QByteArray(512, '\0'));
             makeLink(p + QStringLiteral(".other"), p + QStringLiteral("-journal"));
         }},
        {"companion", "dangling link as the journal", "不是普通文件",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             makeLink(p + QStringLiteral(".nowhere"), p + QStringLiteral("-journal"));
         }},
        {"companion", "folder as the journal", "不是普通文件",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             QVERIFY(QDir().mkdir(p + QStringLiteral("-journal")));
         }},
        {"companion", "folder as the log", "不是普通文件",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             QVERIFY(QDir().mkdir(p + QStringLiteral("-wal")));
         }},
        {"companion", "folder as the wal-index", "不是普通文件",
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             QVERIFY(QDir().mkdir(p + QStringLiteral("-shm")));
         }},
    };
    return kinds;
}

// Set files that are odd in a way the program reads right: every door takes
// them (reason none), and a road that only reads them leaves them as they
// were to the byte.
inline const QList<Kind> &soundKinds()
{
    using namespace detail;
    static const QList<Kind> kinds{
        {"layout", "pages of 512 bytes", nullptr,
         [](const QString &c, const QString &p) { withSql(c, p, {QStringLiteral("PRAGMA page_size=512"), QStringLiteral("VACUUM")}); }},
        {"layout", "pages of 64 KiB", nullptr,
         [](const QString &c, const QString &p) { withSql(c, p, {QStringLiteral("PRAGMA page_size=65536"), QStringLiteral("VACUUM")}); }},
        {"layout", "auto_vacuum full", nullptr,
         [](const QString &c, const QString &p) { withSql(c, p, {QStringLiteral("PRAGMA auto_vacuum=FULL"), QStringLiteral("VACUUM")}); }},
        {"layout", "auto_vacuum incremental", nullptr,
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"), QStringLiteral("VACUUM")});
         }},
        {"header", "an application id and user version of their own", nullptr,
         [](const QString &c, const QString &p) {
             withSql(c, p, {QStringLiteral("PRAGMA application_id=1234567"), QStringLiteral("PRAGMA user_version=42")});
         }},
        {"header", "WAL mode, no log beside it", nullptr,
         [](const QString &c, const QString &p) { withSql(c, p, {QStringLiteral("PRAGMA journal_mode=WAL")}); }},
        {"companion", "a spent journal beside it", nullptr,
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             written(p + QStringLiteral("-journal"), QByteArray(512, '\0'));
         }},
        {"companion", "an empty log beside a file in rollback mode", nullptr,
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             written(p + QStringLiteral("-wal"), QByteArray());
         }},
        {"file", "a mode of its own", nullptr,
         [](const QString &c, const QString &p) {
             QVERIFY(QFile::copy(c, p));
             QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
         }},
        {"file", "in a path with Chinese and blanks", nullptr,
         [](const QString &c, const QString &p) { QVERIFY(QFile::copy(c, p)); }, "帐套 文件 （二）.db"},
    };
    return kinds;
}

// The pipes a crafted file at `path` has in its place or beside it (they
// hold whoever opens them up: a test watches them with a FifoGuard).
inline QStringList pipesBeside(const QString &path)
{
    const QFileInfo info(path);
    QStringList pipes;
    const QStringList names = QDir(info.absolutePath())
                                  .entryList({info.fileName() + QLatin1Char('*')},
                                             QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString p = QDir(info.absolutePath()).filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(p).constData(), &st) == 0 && S_ISFIFO(st.st_mode))
            pipes << p;
    }
    return pipes;
}

// Removes `path` and whatever lies beside it under its name.
inline void clear(const QString &path)
{
    const QFileInfo info(path);
    const QStringList names = QDir(info.absolutePath())
                                  .entryList({info.fileName() + QLatin1Char('*')},
                                             QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString p = QDir(info.absolutePath()).filePath(name);
        const QFileInfo i(p);
        if (i.isDir() && !i.isSymLink())
            QDir(p).removeRecursively();
        else
            QFile::remove(p);
    }
}

// Makes `path` the crafted file of `kind` from the clean set file `clean`
// (whatever lay at `path` and beside it goes first).
inline void craft(const Kind &kind, const QString &clean, const QString &path)
{
    clear(path);
    kind.make(clean, path);
}

// A file and what lies beside it, as a road must leave it: each name of its
// folder that begins with the file's name, with its type, mode, size and
// (plain files) content.
inline QStringList stateOf(const QString &path)
{
    const QFileInfo info(path);
    QStringList state;
    const QStringList names = QDir(info.absolutePath())
                                  .entryList({info.fileName() + QLatin1Char('*')},
                                             QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                             QDir::Name);
    for (const QString &name : names) {
        const QString p = QDir(info.absolutePath()).filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(p).constData(), &st) != 0)
            continue;
        QString line = QStringLiteral("%1 mode %2 size %3").arg(name).arg(st.st_mode, 0, 8).arg(qint64(st.st_size));
        if (S_ISREG(st.st_mode)) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly))
                line += QLatin1Char(' ')
                    + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
        }
        state << line;
    }
    return state;
}

// The rows of a test's data table over `kinds`: a column "kind", the
// kind's index, a row named by the kind.
inline void addKindRows(const QList<Kind> &kinds)
{
    QTest::addColumn<int>("kind");
    for (int i = 0; i < kinds.size(); ++i)
        QTest::newRow(qPrintable(kinds.at(i).rowName())) << i;
}

} // namespace jxctest::crafted
