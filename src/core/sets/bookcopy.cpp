#include "core/sets/bookcopy.h"

#include "core/db/columntypes.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/progress.h"
#include "core/db/sqlitecopy.h"
#include "core/db/statementcache.h"
#include "core/db/transaction.h"
#include "core/sets/schema.h"
#include "core/sets/upgrade.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <vector>

namespace jxc {

namespace {

const QString kCopyingBooksText = QStringLiteral("正在复制帐套数据，请稍候……");
constexpr int kPageRows = 2000;

// How a column's values are counted and written.
struct Column {
    QString name;
    bool yesNo = false;   // BOOLEAN
    bool number = false;  // any number type: an empty text is no value
    bool amount = false;  // REAL: summed on both sides
};

std::vector<Column> describe(const QString &table)
{
    std::vector<Column> columns;
    for (const QString &name : schema::designedColumns(table)) {
        // The id's declaration is the engine's (db::idColumn).
        const QString type = name == QLatin1String("id") ? QStringLiteral("INTEGER")
                                                         : schema::columnDefinition(table, name).toUpper();
        Column c;
        c.name = name;
        c.yesNo = type.contains(QLatin1String("BOOL"));
        c.amount = type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("DOUBLE"))
            || type.contains(QLatin1String("FLOAT"));
        c.number = c.yesNo || c.amount || type.contains(QLatin1String("INT")) || type.contains(QLatin1String("NUM"))
            || type.contains(QLatin1String("DEC"));
        columns.push_back(c);
    }
    return columns;
}

// The rows of a table and the sum of each amount column, added in id order
// (the same doubles in the same order give the same sum to the bit).
struct Tally {
    qint64 rows = 0;
    qint64 lastId = 0;
    std::vector<double> sums;
    bool operator==(const Tally &o) const
    {
        if (rows != o.rows || sums.size() != o.sums.size())
            return false;
        for (size_t i = 0; i < sums.size(); ++i)
            if (std::memcmp(&sums[i], &o.sums[i], sizeof(double)) != 0 && !(sums[i] == 0 && o.sums[i] == 0))
                return false;
        return true;
    }
};

// Reads `table` of `database` page by page in id order, calling `row` with
// each row's values (in the order of `columns`).
template <class Row>
void readPages(QSqlDatabase database, const QString &table, const std::vector<Column> &columns, Row &&row)
{
    QStringList names;
    for (const Column &c : columns)
        names << c.name;
    const QString select = QStringLiteral("select %1 from %2").arg(names.join(QLatin1Char(',')), table);
    const QString first = select + QStringLiteral(" order by id limit %1").arg(kPageRows);
    const QString next = select + QStringLiteral(" where id>? order by id limit %1").arg(kPageRows);
    qint64 after = 0;
    bool started = false;
    for (;;) {
        QSqlQuery q = started ? db::run(database, next, {after}) : db::run(database, first);
        started = true;
        int rows = 0;
        QVariantList values;
        while (q.next()) {
            values.clear();
            for (int i = 0; i < int(columns.size()); ++i)
                values << q.value(i);
            after = values.first().toLongLong();
            row(values);
            ++rows;
        }
        if (rows < kPageRows)
            break;
    }
}

void add(Tally &tally, const QVariantList &values, const std::vector<Column> &columns)
{
    if (tally.sums.empty())
        tally.sums.assign(columns.size(), 0.0);
    ++tally.rows;
    tally.lastId = std::max(tally.lastId, values.first().toLongLong());
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].amount)
            tally.sums[i] += values[int(i)].toDouble();
}

} // namespace

qint64 copyBooks(QSqlDatabase source, QSqlDatabase target)
{
    // A source of a later program is refused; one that lacks a column of
    // this program's tables (an older set not yet upgraded) too.
    const QString version = QStringLiteral("select cs_employdate from jxc_xtcs");
    if (db::getSqlValue(source, version) > QLatin1String(schema::kSchemaVersion))
        throw AppError(kBookCopyVersionText);
    // A server's number columns take numbers only.
    const db::NumberColumnValues numberValue(target);
    const QStringList tables = schema::allTableNames();
    ProgressScope note(kCopyingBooksText, tables.size());

    // The source is read in one state of its books.
    const ReadSnapshot snapshot(source);

    Transaction tx(target);
    qint64 copied = 0;
    int done = 0;
    for (const QString &table : tables) {
        const std::vector<Column> columns = describe(table);
        QSet<QString> present;
        for (const db::ColumnInfo &c : db::tableColumns(source, table))
            present.insert(c.name.toLower());
        for (const Column &c : columns)
            if (!present.contains(c.name.toLower()))
                throw AppError(kBookCopyVersionText);
        db::execSql(target, QStringLiteral("delete from ") + table);
        QStringList names, marks;
        for (const Column &c : columns) {
            names << c.name;
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        Tally read;
        {
            db::StatementCache cache(target);
            readPages(source, table, columns, [&](QVariantList &values) {
                for (int i = 0; i < values.size(); ++i) {
                    if (columns[size_t(i)].number)
                        values[i] = numberValue(values[i], columns[size_t(i)].yesNo);
                }
                add(read, values, columns);
                cache.write(insert, values);
            });
        }
        db::setIdCounter(target, table, std::max(db::idCounter(source, table), read.lastId));
        Tally written;
        readPages(target, table, columns, [&](const QVariantList &values) { add(written, values, columns); });
        if (read.sums.empty())
            read.sums.assign(columns.size(), 0.0);
        if (written.sums.empty())
            written.sums.assign(columns.size(), 0.0);
        if (!(read == written))
            throw AppError(kBookCopyMismatchText);
        copied += read.rows;
        note.step(++done);
    }
    tx.commit();
    return copied;
}

void writeServerBooksToFile(QSqlDatabase server, const QString &path)
{
    const QString tag = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_')
        + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString serverName = QStringLiteral("bookcopy_server_") + tag;
    const QString fileName = QStringLiteral("bookcopy_file_") + tag;
    struct Connections {
        QString server, file, path;
        bool keep = false;
        ~Connections()
        {
            db::closeConnection(server);
            db::closeConnection(file);
            if (!keep)
                QFile::remove(path);
        }
    } connections{serverName, fileName, path};
    schema::createAccountSetDatabase(path);
    QSqlDatabase source = db::openAnotherServerConnection(server, serverName);
    QSqlDatabase file = db::openConnection(fileName, path, false);
    copyBooks(source, file);
    // A backup is a file on its own: no write-ahead log beside it.
    sqlitecopy::endWriteAheadLog(file);
    connections.keep = true;
}

} // namespace jxc
