#include "core/sets/bookcopy.h"

#include "core/db/bulkrows.h"
#include "core/db/columntypes.h"
#include "core/books/ledgertotals.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/progress.h"
#include "core/db/sqlitecopy.h"
#include "core/db/statementcache.h"
#include "core/db/transaction.h"
#include "core/sets/schema.h"
#include "core/sets/upgrade.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QUtf8StringView>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace jxc {

namespace {

const QString kCopyingBooksText = QStringLiteral("正在复制帐套数据，请稍候……");
// Rows between two reports of the progress (and chances to cancel).
constexpr qint64 kRowsPerStep = 4096;
// A table of this many rows has its indexes built after its rows are in.
constexpr qint64 kManyRows = 20000;
// Canonical text hashed in pieces of about this size.
constexpr size_t kDigestChunk = 1 << 20;

using db::Cell;
using db::ColumnKind;

struct Columns {
    QStringList names;
    std::vector<ColumnKind> kinds;
};

Columns describe(const QString &table)
{
    Columns columns;
    for (const QString &name : schema::designedColumns(table)) {
        // The id's declaration is the engine's (db::idColumn).
        const QString type = name == QLatin1String("id") ? QStringLiteral("INTEGER")
                                                         : schema::columnDefinition(table, name).toUpper();
        ColumnKind kind = ColumnKind::Text;
        if (type.contains(QLatin1String("BOOL")))
            kind = ColumnKind::YesNo;
        else if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("DOUBLE"))
                 || type.contains(QLatin1String("FLOAT")))
            kind = ColumnKind::Real;
        else if (type.contains(QLatin1String("INT")))
            kind = ColumnKind::Integer;
        columns.names << name;
        columns.kinds.push_back(kind);
    }
    return columns;
}

bool blank(const Cell &c)
{
    for (qsizetype i = 0; i < c.size; ++i)
        if (!std::isspace(static_cast<unsigned char>(c.text[i])))
            return false;
    return true;
}

bool textIs(const Cell &c, const char *word)
{
    QByteArray t = QByteArray(c.text, c.size).trimmed();
    return t.compare(word, Qt::CaseInsensitive) == 0;
}

// Double values that are whole numbers of at most 2^53 are exact integers.
constexpr double kExactIntegers = 9007199254740992.0;

// `from` as it is written into a column of `kind`: the same value in the
// target's type, or why the target's type would change it ('' when it
// would not). A number column's blank text is no value (what the program's
// older files hold where no number was typed), a yes/no "True"/"False" is
// 1/0.
QString convert(const Cell &from, ColumnKind kind, Cell &to)
{
    to = from;
    switch (from.kind) {
    case Cell::Null:
        return QString();
    case Cell::Blob:
        return QStringLiteral("是二进制数据，不是本程序写入的值");
    case Cell::Text:
        if (kind == ColumnKind::Text) {
            if (std::memchr(from.text, 0, size_t(from.size)))
                return QStringLiteral("含有空字符（NUL）");
            if (!QUtf8StringView(from.text, from.size).isValidUtf8())
                return QStringLiteral("含有无法识别的文字编码");
            return QString();
        }
        if (blank(from)) {
            to.kind = Cell::Null;
            return QString();
        }
        if (kind == ColumnKind::YesNo && (textIs(from, "true") || textIs(from, "false"))) {
            to.kind = Cell::Integer;
            to.integer = textIs(from, "true") ? 1 : 0;
            return QString();
        }
        return kind == ColumnKind::Real ? QStringLiteral("是文字，而该列只能存数字")
                                        : QStringLiteral("是文字，而该列只能存整数");
    case Cell::Integer:
        if (kind == ColumnKind::YesNo && from.integer != 0 && from.integer != 1)
            return QStringLiteral("是%1，而该列是“是/否”列，只能是0或1").arg(from.integer);
        if (kind == ColumnKind::Real) {
            if (double(from.integer) > kExactIntegers || double(from.integer) < -kExactIntegers)
                return QStringLiteral("超出了该列能准确保存的范围");
            to.kind = Cell::Real;
            to.real = double(from.integer);
        }
        return QString();
    case Cell::Real:
        if (std::isnan(from.real))
            return QStringLiteral("不是有效数字（NaN）");
        if (std::isinf(from.real))
            return QStringLiteral("是无穷大");
        if (kind == ColumnKind::Integer || kind == ColumnKind::YesNo) {
            if (from.real != std::trunc(from.real))
                return kind == ColumnKind::YesNo
                    ? QStringLiteral("是%1，而该列是“是/否”列，只能是0或1").arg(from.real)
                    : QStringLiteral("是小数%1，而该列只能存整数").arg(from.real);
            if (from.real > kExactIntegers || from.real < -kExactIntegers)
                return QStringLiteral("超出了该列能准确保存的范围");
            if (kind == ColumnKind::YesNo && from.real != 0 && from.real != 1)
                return QStringLiteral("是%1，而该列是“是/否”列，只能是0或1").arg(from.real);
            to.kind = Cell::Integer;
            to.integer = qint64(from.real);
        }
        return QString();
    }
    return QString();
}

// The canonical text of a row, as both sides of a copy give it: every cell
// tagged with its kind as the column reads it, numbers in their binary
// form, texts with their length. A text column's number (SQLite keeps a
// text of digits in a DATETIME column as one) reads as its digits.
class Digest {
public:
    void add(const Cell *cells, const std::vector<ColumnKind> &kinds)
    {
        char number[32];
        for (size_t i = 0; i < kinds.size(); ++i) {
            const Cell &c = cells[i];
            if (kinds[i] == ColumnKind::Text && (c.kind == Cell::Integer || c.kind == Cell::Real)) {
                const auto r = c.kind == Cell::Integer ? std::to_chars(number, number + sizeof number, c.integer)
                                                       : std::to_chars(number, number + sizeof number, c.real);
                appendText(number, qsizetype(r.ptr - number));
                continue;
            }
            switch (c.kind) {
            case Cell::Null:
                m_text.push_back('N');
                break;
            case Cell::Integer:
                m_text.push_back('I');
                m_text.append(reinterpret_cast<const char *>(&c.integer), sizeof c.integer);
                break;
            case Cell::Real: {
                const double v = c.real == 0 ? 0.0 : c.real;  // -0 and 0 are one value
                m_text.push_back('R');
                m_text.append(reinterpret_cast<const char *>(&v), sizeof v);
                break;
            }
            case Cell::Text:
                appendText(c.text, c.size);
                break;
            case Cell::Blob:
                m_text.push_back('B');
                m_text.append(reinterpret_cast<const char *>(&c.size), sizeof c.size);
                m_text.append(c.text, size_t(c.size));
                break;
            }
        }
        m_text.push_back('\n');
        ++m_rows;
        if (m_text.size() >= kDigestChunk)
            flush();
    }
    QByteArray result()
    {
        flush();
        return m_hash.result() + QByteArray::number(m_rows);
    }

private:
    void appendText(const char *p, qsizetype size)
    {
        m_text.push_back('T');
        m_text.append(reinterpret_cast<const char *>(&size), sizeof size);
        m_text.append(p, size_t(size));
    }
    void flush()
    {
        m_hash.addData(QByteArrayView(m_text.data(), qsizetype(m_text.size())));
        m_text.clear();
    }
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    std::string m_text;
    qint64 m_rows = 0;
};

QString refusalText(const QString &table, qint64 id, const QString &column, const QString &why)
{
    return QStringLiteral("表%1中id为%2的行，列%3的值%4，复制后会被改变，不能复制帐套数据；没有写入任何数据。")
        .arg(table)
        .arg(id)
        .arg(column, why);
}

} // namespace

qint64 copyBooks(QSqlDatabase source, QSqlDatabase target)
{
    // A source of a later program is refused; one that lacks a column of
    // this program's tables (an older set not yet upgraded) too.
    const QString version = QStringLiteral("select cs_employdate from jxc_xtcs");
    if (db::getSqlValue(source, version) > QLatin1String(schema::kSchemaVersion))
        throw AppError(kBookCopyVersionText);
    const QStringList tables = schema::allTableNames();

    // The source is read in one state of its books.
    const ReadSnapshot snapshot(source);
    qint64 total = 0;
    QHash<QString, qint64> counts;
    for (const QString &table : tables) {
        counts[table] = db::getSqlValue(source, QStringLiteral("select count(*) from ") + table).toLongLong();
        total += counts[table];
    }
    ProgressScope note(kCopyingBooksText, std::max<qint64>(total, 1));

    Transaction tx(target);
    qint64 copied = 0;
    for (const QString &table : tables) {
        // The ledger's kept totals and last rows are the target's own: built from the
        // copied rows below, whatever the source held (a file's totals might
        // not be its rows'); a session that cannot turn the ledger's
        // triggers off has them add the rows up as they go in as well.
        if (table == kLedgerTotalsTable || table == kLedgerTotalsTallyTable || table == kLedgerLastTable) {
            copied += counts.value(table);
            continue;
        }
        const Columns columns = describe(table);
        QSet<QString> present;
        for (const db::ColumnInfo &c : db::tableColumns(source, table))
            present.insert(c.name.toLower());
        for (const QString &c : columns.names)
            if (!present.contains(c.toLower()))
                throw AppError(kBookCopyVersionText);
        db::execSql(target, QStringLiteral("delete from ") + table);
        Digest read;
        qint64 lastId = 0;
        {
            // The ledger's triggers keep its totals, built again below.
            const db::Load load = counts.value(table) < kManyRows ? db::Load::Rows
                : table == ledgerTotalsDesign().source            ? db::Load::ManyRowsKeptByCaller
                                                                  : db::Load::ManyRows;
            db::RowWriter writer(target, table, columns.names, load);
            std::vector<Cell> out(columns.kinds.size());
            db::readRows(source, table, columns.names, columns.kinds, [&](const Cell *cells) {
                const qint64 id = cells[0].kind == Cell::Integer ? cells[0].integer : 0;
                for (size_t i = 0; i < out.size(); ++i) {
                    const QString why = convert(cells[i], columns.kinds[i], out[i]);
                    if (!why.isEmpty())
                        throw AppError(refusalText(table, id, columns.names.at(qsizetype(i)), why));
                }
                read.add(out.data(), columns.kinds);
                writer.add(out.data());
                lastId = std::max(lastId, id);
                if (++copied % kRowsPerStep == 0)
                    note.step(copied);
            });
            writer.finish();
        }
        db::setIdCounter(target, table, std::max(db::idCounter(source, table), lastId));
        // Every cell of every row as the target holds it now, in id order.
        Digest written;
        db::readRows(target, table, columns.names, columns.kinds,
                     [&](const Cell *cells) { written.add(cells, columns.kinds); });
        if (read.result() != written.result())
            throw AppError(kBookCopyMismatchText);
        note.step(copied);
    }
    rebuildLedgerTotals(target);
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
