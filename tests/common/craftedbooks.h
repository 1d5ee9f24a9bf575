// Set files crafted as an attacker or a broken disk leaves them, for the
// tests of every road a file takes into the program (login, restore, copy to
// a server): objects the program does not make, changed table text, a hot
// journal or a write-ahead log that brings a trigger in, companions that are
// no plain files, a header the program must not write, values a server's
// column types would change. And the state of a file with everything beside
// it, to show that a road left it as it was to the byte.
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>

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

// The kinds of crafted set files, each with a part of the reason it is
// refused for (the same at a login and at every other road in).
struct Kind {
    const char *name;
    const char *reason;
};
inline const QList<Kind> &refusedKinds()
{
    static const QList<Kind> kinds{
        {"plain trigger", "触发器或视图"},
        {"trigger typed Trigger", "触发器或视图"},
        {"view typed VIEW", "触发器或视图"},
        {"trigger typed table", "本程序"},
        {"changed table text", "jxc_goods"},
        {"index of its own", "idx_goods_class_unique"},
        {"schema version from the future", "2999-12-31"},
        {"row numbers used up", "jxc_log"},
        {"planner statistics", "数据分布统计"},
        {"hot journal that brings a trigger back", "-journal"},
        {"trigger in the write-ahead log", "触发器或视图"},
        {"header marked read-only", "只读"},
        {"header of another encoding", "UTF-16"},
        {"database of another program", "不是本程序的帐套"},
        {"pages overwritten", "损坏"},
        {"pipe as the journal", "不是普通文件"},
        {"pipe as the log", "不是普通文件"},
        {"device as the journal", "不是普通文件"},
        {"link as the log", "不是普通文件"},
        {"folder as the wal-index", "不是普通文件"},
    };
    return kinds;
}

// The companions a kind puts beside the file that are pipes (they hold
// whoever opens them up: a test watches them with a FifoGuard).
inline QStringList pipesOf(const QString &kind, const QString &path)
{
    if (kind == QLatin1String("pipe as the journal"))
        return {path + QStringLiteral("-journal")};
    if (kind == QLatin1String("pipe as the log"))
        return {path + QStringLiteral("-wal")};
    return {};
}

// Makes `path` the crafted file of `kind` from the clean set file `clean`
// (whatever lay at `path` and beside it goes first).
inline void craft(const QString &kind, const QString &clean, const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString p = path + QLatin1String(suffix);
        if (QFileInfo(p).isDir() && !QFileInfo(p).isSymLink())
            QDir(p).removeRecursively();
        else
            QFile::remove(p);
    }
    const auto withSql = [&](const QStringList &sql) {
        QVERIFY(QFile::copy(clean, path));
        onFile(path, sql);
    };
    const auto writable = [](const QString &sql) {
        return QStringList{QStringLiteral("PRAGMA writable_schema=ON"), sql, QStringLiteral("PRAGMA writable_schema=OFF")};
    };
    if (kind == QLatin1String("plain trigger"))
        withSql({trigger()});
    else if (kind == QLatin1String("trigger typed Trigger"))
        withSql(QStringList{trigger()} + writable(QStringLiteral("update sqlite_master set type='Trigger' where name='evil'")));
    else if (kind == QLatin1String("view typed VIEW"))
        withSql(QStringList{QStringLiteral("create view v as select * from jxc_goods")}
                + writable(QStringLiteral("update sqlite_master set type='VIEW' where name='v'")));
    else if (kind == QLatin1String("trigger typed table"))
        withSql(QStringList{trigger()} + writable(QStringLiteral("update sqlite_master set type='table' where name='evil'")));
    else if (kind == QLatin1String("changed table text"))
        withSql(writable(QStringLiteral("update sqlite_master set sql=substr(sql,1,length(sql)-1)||', CHECK (g_name is null))' "
                                        "where name='jxc_goods'")));
    else if (kind == QLatin1String("index of its own"))
        withSql({QStringLiteral("create unique index idx_goods_class_unique on jxc_goods (gc_sn)")});
    else if (kind == QLatin1String("schema version from the future"))
        withSql({QStringLiteral("update jxc_xtcs set cs_employdate='2999-12-31'")});
    else if (kind == QLatin1String("row numbers used up"))
        withSql({QStringLiteral("insert into jxc_log (log_note) values ('x')"),
                 QStringLiteral("update sqlite_sequence set seq=9223372036854775807 where name='jxc_log'")});
    else if (kind == QLatin1String("planner statistics"))
        withSql({QStringLiteral("ANALYZE")});
    else if (kind == QLatin1String("hot journal that brings a trigger back"))
        hotJournal(clean, path);
    else if (kind == QLatin1String("trigger in the write-ahead log"))
        inTheLog(clean, path, {trigger()});
    else if (kind == QLatin1String("header marked read-only") || kind == QLatin1String("header of another encoding")
             || kind == QLatin1String("pages overwritten")) {
        QVERIFY(QFile::copy(clean, path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (kind == QLatin1String("header marked read-only")) {
            f.seek(18);
            f.write(QByteArray(1, char(3)));
        } else if (kind == QLatin1String("header of another encoding")) {
            f.seek(56);
            f.write(QByteArray::fromHex("00000002"));
        } else {
            f.seek(4096 * 3);
            f.write(QByteArray(4096 * 4, char(0x5a)));
        }
    } else if (kind == QLatin1String("database of another program")) {
        sqlite3 *h = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &h);
        sqlite3_exec(h, "create table notes (id integer primary key, body text)", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    } else {
        QVERIFY(QFile::copy(clean, path));
        const QByteArray beside = QFile::encodeName(path);
        if (kind == QLatin1String("pipe as the journal"))
            QCOMPARE(::mkfifo((beside + "-journal").constData(), 0600), 0);
        else if (kind == QLatin1String("pipe as the log"))
            QCOMPARE(::mkfifo((beside + "-wal").constData(), 0600), 0);
        else if (kind == QLatin1String("device as the journal"))
            QCOMPARE(::symlink("/dev/zero", (beside + "-journal").constData()), 0);
        else if (kind == QLatin1String("link as the log")) {
            QVERIFY(QFile::copy(clean, path + QStringLiteral(".other")));
            QCOMPARE(::symlink((beside + ".other").constData(), (beside + "-wal").constData()), 0);
        } else if (kind == QLatin1String("folder as the wal-index"))
            QVERIFY(QDir().mkdir(path + QStringLiteral("-shm")));
        else
            QFAIL(qPrintable(QStringLiteral("no such crafted file: ") + kind));
    }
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

} // namespace jxctest::crafted
