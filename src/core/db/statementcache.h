// Statements kept prepared on a connection and run through SQLite's own
// interface, binding and reading values as the Qt SQLite driver does.
#pragma once

#include "core/db/db.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace jxc::db {

// Statements prepared once and run many times (bulk writes such as imports
// and ledger postings): exec binds the values in order and runs the
// statement prepared for that text on first use. Throws DbError. A returned
// query is valid until the next exec of the same statement.
//
// write(), read() and the values of value() go through SQLite's own
// interface on the same connection (so inside its transaction), with the
// statement kept prepared on the connection from one cache to the next:
// values are bound as exec() binds them and read back as QSqlQuery::value()
// gives them, without the driver's per-statement and per-row costs. A
// statement with a date or time value bound goes through exec() instead
// (the driver keeps its own text form for those).
class StatementCache {
public:
    explicit StatementCache(QSqlDatabase database = conn());
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;
    QSqlDatabase database() const { return m_db; }
    QSqlQuery &exec(const QString &sql, const QVariantList &binds = {});
    // First column of the first row (invalid when there is no row).
    QVariant value(const QString &sql, const QVariantList &binds = {});
    // A statement that returns no rows (insert, update, delete). Returns
    // the number of rows changed.
    int write(const QString &sql, const QVariantList &binds = {});
    // An insert; returns the id of the row it inserted.
    qint64 insert(const QString &sql, const QVariantList &binds = {});
    // An insert of any number of rows (insert ... select): the number of
    // rows it wrote and the id of the last one (the rows of one statement
    // draw their ids one after another, in the select's order).
    struct Inserted {
        qint64 rows = 0;
        qint64 lastId = 0;
    };
    Inserted insertRows(const QString &sql, const QVariantList &binds = {});

    struct RawStatement;
    // The rows of a select, read while the cursor lives:
    //   for (auto r = cache.read(sql, binds); r.next();) ... r.number(2) ...
    class Rows {
    public:
        Rows(Rows &&other) noexcept;
        Rows &operator=(Rows &&) = delete;
        Rows(const Rows &) = delete;
        ~Rows();
        // Steps to the next row; false after the last one (the statement
        // is then released).
        bool next();
        // The column as QSqlQuery::value() gives it (NULL as a null string).
        QVariant value(int column) const;
        bool isNull(int column) const;
        QString text(int column) const;    // value(column).toString()
        double number(int column) const;   // value(column).toDouble()
        qint64 integer(int column) const;  // value(column).toLongLong()
        // The value is a whole number as value() gives it (an integer, not
        // NULL, not text), read into `out`; false otherwise.
        bool wholeNumber(int column, qint64 *out) const;
        // Hands every row from the next one on to `row`: its column 0 as
        // wholeNumber() reads it (the row's key) and the `numbers` columns
        // after it as number() reads them, then releases the statement.
        // Returns false, having stopped, at a key that is no whole number.
        // A server's result is walked in place, each value's text parsed
        // once (no step of the driver's cursor per row); on SQLite each
        // value is looked up once, its type and number read from it.
        bool keyedNumbers(int numbers, const std::function<void(qint64 key, const double *values)> &row);
        // Releases the statement before the end of the rows.
        void finish();
        // The columns of the select, as QSqlQuery::record() names them; a
        // column declared BOOLEAN is one the driver reports as Bool. Known
        // after the first next(), whatever it returned: a kept statement is
        // prepared again there when the schema changed under it.
        int columnCount() const;
        QString columnName(int column) const;
        bool isBoolColumn(int column) const;
        // A column of numbers (isNumberField, isNumberDeclaration).
        bool isNumberColumn(int column) const;

    private:
        friend class StatementCache;
        Rows() = default;
        std::shared_ptr<RawStatement> m_raw;  // SQLite's statement, or
        // The driver's (date binds), shared with the cache: the rows stay
        // readable when the cache that ran them is gone.
        std::shared_ptr<QSqlQuery> m_query;
        QString m_sql;
        QString m_file;
        bool m_done = false;
        bool m_described = false;
        QStringList m_columns;
        QVector<bool> m_boolColumns;
        QVector<bool> m_numberColumns;
        // A server's whole result (the driver's), whose values number(),
        // integer() and wholeNumber() read as text without a QVariant;
        // null elsewhere. Known after the first next().
        const void *m_serverResult = nullptr;
        void describe();
        // The value's text in the server's result at the current row, and
        // the column's type; null where there is no such result or the
        // value is NULL.
        const char *serverText(int column, unsigned *type) const;
        // keyedNumbers()'s read of the server's row `at` in place; false
        // where a value is not read so (NULL, or a text number() reads
        // otherwise).
        bool serverKeyedRow(int at, int numbers, qint64 *key, double *values) const;
    };
    Rows read(const QString &sql, const QVariantList &binds = {});

private:
    QSqlDatabase m_db;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
    QHash<QString, std::shared_ptr<RawStatement>> m_raw;
    void *m_sqlite = nullptr;  // the connection's sqlite3 handle, read once
    bool m_sqliteRead = false;
    void *handle();
    // The statement for `sql` with `binds` bound, ready to step; null when
    // the statement has to go through the driver.
    std::shared_ptr<RawStatement> bound(const QString &sql, const QVariantList &binds);
};

// Numbers a statement reads by key and column through the SQL function
// jxc_row_value(key, column) (column from 1) while a RowValues lives on the
// thread: the number of the row with that key, or NULL where it holds NaN,
// the key is not among the keys or the column is out of range (and when no
// RowValues lives). `keys` are integers in ascending order, one per row of
// `values` (`columns` numbers each). Every connection opened by
// openConnection() has the function. RowValues nest: the innermost counts.
class RowValues {
public:
    RowValues(const std::vector<qint64> &keys, const std::vector<double> &values, int columns);
    // On a server the values go with each statement that reads them while
    // this lives, as one more value of the statement (the server's spelling
    // of jxc_row_value reads them in place); an outer RowValues' keys this
    // one does not hold are read from the outer one. Throws std::logic_error
    // outside a transaction: the values are for the statements of a write.
    RowValues(QSqlDatabase database, const std::vector<qint64> &keys, const std::vector<double> &values, int columns);
    ~RowValues();
    RowValues(const RowValues &) = delete;
    RowValues &operator=(const RowValues &) = delete;

private:
    const std::vector<qint64> &m_keys;
    const std::vector<double> &m_values;
    int m_columns;
    const RowValues *m_outer;
    QSqlDatabase m_server;  // the server connection whose statements take the values
    friend struct RowValuesAccess;
};

// A mark of the book as a connection sees it: two marks differ when the
// book changed between them, by any connection's commit or by a row this
// connection wrote. Checks made before a question can stand inside the
// transaction that follows when the mark has not moved.
struct BookMark {
    qint64 dataVersion = -1;
    qint64 changes = -1;
    bool operator==(const BookMark &) const = default;
};
BookMark bookMark(QSqlDatabase database = conn());

// The first column of the first row as text, as getSqlValue() gives it,
// with the statement kept prepared on the connection (checks that every
// audit runs).
QString cachedValue(const QString &sql, const QVariantList &binds = {});
QString cachedValue(QSqlDatabase database, const QString &sql, const QVariantList &binds = {});

} // namespace jxc::db
