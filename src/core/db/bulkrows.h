// Many rows of one table read and written at the engine's own speed, for the
// copies of a set's books between a file and a server: a SQLite file through
// the connection's own handle (one statement, values as stored), a server
// through PostgreSQL's COPY protocol (COPY ... TO STDOUT / FROM STDIN in
// text format, on the connection's libpq handle, inside whatever
// transaction the connection has open). Values travel as typed cells, never
// as QVariants.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace jxc::db {

// How a column is read from a server's text (a file's values carry their own
// storage class).
enum class ColumnKind : unsigned char { Integer, YesNo, Real, Text };

struct Cell {
    enum Kind : unsigned char { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    const char *text = nullptr;  // Text and Blob: the bytes (not NUL-ended), valid for the row's call
    qsizetype size = 0;
};

// Calls `row` with the cells of every row of `table` (`columns`, in this
// order) in the order of its id, in one statement. A file gives the values
// as SQLite stores them; a server gives them as COPY writes them, read by
// `kinds` (one per column). `row` may throw: the statement is stopped and
// the connection left free for the next one.
void readRows(const QSqlDatabase &database, const QString &table, const QStringList &columns,
              const std::vector<ColumnKind> &kinds, const std::function<void(const Cell *cells)> &row);

namespace detail {
class LineWatch;
}

// How a RowWriter loads a table on a server whose session owns it (a
// session that does not writes its rows as Rows).
enum class Load : unsigned char {
    // As any write: the table's indexes and triggers as they are.
    Rows,
    // The indexes that back no constraint dropped before the rows go in and
    // built again by finish().
    ManyRows,
    // ManyRows, and the table's enabled triggers off while the rows go in,
    // on again in finish(): for a caller that builds again, in the same
    // transaction, all that those triggers keep.
    ManyRowsKeptByCaller,
};

// Writes rows into `table` (`columns`, in this order): on a file through one
// prepared insert on the connection's own handle, on a server through COPY
// FROM STDIN (a table of many rows with its indexes built afterwards). The
// caller's transaction holds the writes, and every change `load` makes to
// the table (the transaction brings the table back as it was when it rolls
// back); a writer that is not finished (an exception, the operator's cancel)
// ends its COPY as failed, so the server rolls the rows back with the
// transaction. A Real cell must be finite (a server's text of a NaN would be
// taken).
class RowWriter {
public:
    RowWriter(const QSqlDatabase &target, const QString &table, const QStringList &columns, Load load = Load::Rows);
    ~RowWriter();
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    void add(const Cell *cells);
    // Sends what is left and ends the statement; throws DbError when the
    // engine refused a row.
    void finish();

private:
    void flush();
    void abandon();

    QSqlDatabase m_target;
    QString m_sql;
    int m_columns = 0;
    bool m_server = false;
    bool m_open = false;
    void *m_handle = nullptr;     // sqlite3 * or PGconn *
    void *m_statement = nullptr;  // sqlite3_stmt *
    std::string m_buffer;         // COPY text not yet sent
    QString m_table;
    QStringList m_indexes;        // the definitions of the indexes to build again
    QStringList m_triggers;       // the triggers to turn on again
    // A server's line watched while the COPY lives (a line gone silent ends it).
    std::unique_ptr<detail::LineWatch> m_watch;
};

} // namespace jxc::db
