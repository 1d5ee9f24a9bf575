// A SQLite database file read through SQLite itself: a file read as it lies
// (its pages checked, its schema table, its tables and id counters), and
// what a restore asks of the file open on a connection (its schema table,
// page size and text encoding) and does to its private copy of a file.
// Every failure is said in the program's words (kDatabaseBusyText,
// "数据库读写失败（错误代码…）"), never the driver's, as AppError.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace jxc {
class SqliteHandle;
}

namespace jxc::sqlitecheck {

// A row of a database's schema table (sqlite_master), as the row has it.
struct SchemaObject {
    QString type;       // "table", "index", "trigger", "view", in the row's own case
    QString name;
    QString tableName;  // the table the object belongs to (tbl_name)
    QString sql;        // the statement that makes it; '' for SQLite's own indexes
};

// A database file read as it lies, read only, through a connection of its
// own that reads the pages through a memory map. A file that no program has
// open (no write-ahead log beside it) is read as immutable, so that not even
// the -wal and -shm files of a read are made beside it. The constructor
// throws AppError when the file cannot be opened.
class FileReader {
public:
    explicit FileReader(const QString &path);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    // Reads the pages: all of them with every index checked against its
    // table (`whole`: integrity_check), or their structure (quick_check);
    // reports its steps through progress(), whose cancel stops the check.
    // The lines of the check ("ok" alone for a sound file); nullopt when the
    // operator stopped it.
    std::optional<QStringList> checkPages(bool whole);
    // Whether the file has the table, in any case of its name.
    bool hasTable(const QString &table) const;
    // Whether the table has the column, in any case of its name.
    bool hasColumn(const QString &table, const QString &column) const;
    // The names of the table's columns, in lower case.
    QStringList columns(const QString &table) const;
    // Every row of the schema table, in the order of its rows.
    QList<SchemaObject> schemaObjects() const;
    // The tables whose id counter has reached `limit`.
    QStringList tablesWithIdCounterFrom(qint64 limit) const;
    // The first column of every row of a select of the program's own SQL.
    QStringList firstColumn(const QString &sql) const;

private:
    std::unique_ptr<SqliteHandle> m_handle;
};

// Throws AppError unless `database` is an open connection to a SQLite file
// ("数据库未连接", "数据库连接不是 SQLite 连接").
void requireOpenFile(const QSqlDatabase &database);
// Every row of the schema table of the file open on `database`, in the
// order of its rows.
QList<SchemaObject> schemaObjects(const QSqlDatabase &database);
// The size of the pages of the file open on `database`, in bytes.
int pageSize(const QSqlDatabase &database);
// The text encoding of the file open on `database` ("UTF-8", "UTF-16le"...).
QString textEncoding(const QSqlDatabase &database);
// Drops the statistics of SQLite's query planner (sqlite_stat1 to
// sqlite_stat4) from the file open on `database`.
void dropPlannerStatistics(const QSqlDatabase &database);
// Rewrites the file open on `database` with pages of `bytes` bytes: out of
// write-ahead-log mode first (a database in that mode keeps the page size
// it has), then the whole file rewritten.
void rewriteWithPageSize(const QSqlDatabase &database, int bytes);

} // namespace jxc::sqlitecheck
