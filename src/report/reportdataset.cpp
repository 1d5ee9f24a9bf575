/*
 * Stores report rows in blocks of 256 and builds datasets from maps, models and queries. The
 * builders pass their rows to appendRow, which fills the tail of the Store; a full tail is sealed
 * into a temporary file or into memory. Readers go through cachedRow, which serves a row from the
 * tail or from one of two decoded blocks. Copies of a dataset share one Store, and store() splits
 * them just before a change.
 */
#include "report/reportdataset.h"

#include "core/db/db.h"

#include <QAbstractItemModel>
#include <QDataStream>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryFile>

namespace jxc::report {

// Finished blocks of rows in a temporary file (or, without one, as bytes in
// memory); the block being filled; the blocks decoded most recently.
struct ReportDataset::Store {
    // Counts the rows in finished blocks and in the tail together.
    int rows = 0;
    QTemporaryFile file;
    bool fileOpen = false;
    // The file is tried once; after a failed open the blocks go to memory without another attempt.
    bool fileTried = false;
    QList<qint64> offsets;       // where each finished block starts in the file; one more: the end
    QList<QByteArray> inMemory;  // finished blocks when there is no file
    QList<QVariantList> tail;    // the block being filled
    struct Decoded {
        int block = -1;
        QList<QVariantList> rows;
    };
    // Two slots let a reader move back and forth over a block border without decoding again each
    // time.
    Decoded decoded[2];
    int lastDecoded = 0;

    // An open file has one more offset than blocks, starting with the 0 added on opening, so this
    // is 0 before the first block is written.
    int blocksInFile() const { return fileOpen ? int(offsets.size() - 1) : 0; }
    int finishedBlocks() const { return blocksInFile() + int(inMemory.size()); }

    // Encodes the full tail and empties it. The caller seals just when the tail holds kBlockRows
    // rows, which block() checks on reading back.
    void seal()
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_0);
            out << tail;
        }
        if (!fileTried) {
            fileTried = true;
            fileOpen = file.open();
            if (fileOpen)
                offsets.append(0);
        }
        // Once one block is in memory, later ones must follow it there: block() numbers the file's
        // blocks first and the memory's after them. A short write adds no offset, so the next
        // reading ignores those bytes.
        if (fileOpen && inMemory.isEmpty() && file.seek(offsets.last()) && file.write(bytes) == bytes.size())
            offsets.append(offsets.last() + bytes.size());
        else
            inMemory.append(bytes);  // no file, or it is full: this and later blocks stay in memory
        tail.clear();
    }

    // Needs 0 <= b < finishedBlocks(). The result points into a decoded slot, which a later call
    // for another block may overwrite.
    const QList<QVariantList> &block(int b)
    {
        for (Decoded &d : decoded)
            if (d.block == b)
                return d.rows;
        // The slot decoded longer ago is replaced; a hit above does not change which one that is.
        Decoded &d = decoded[lastDecoded = 1 - lastDecoded];
        d.block = b;
        d.rows.clear();
        QByteArray bytes;
        const int inFile = blocksInFile();
        bool whole = true;
        if (b < inFile) {
            const qint64 length = offsets.at(b + 1) - offsets.at(b);
            if (file.seek(offsets.at(b)))
                bytes = file.read(length);
            whole = bytes.size() == length;
        } else {
            bytes = inMemory.value(b - inFile);
        }
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        in >> d.rows;
        // A block that cannot be read back whole is an error, never rows
        // missing from the print.
        if (!whole || in.status() != QDataStream::Ok || d.rows.size() != kBlockRows) {
            // Without this reset the next call would take the failed slot for a hit and return its
            // empty rows.
            d.block = -1;
            d.rows.clear();
            throw AppError(kSpilledReadFailedText);
        }
        return d.rows;
    }
};

ReportDataset::ReportDataset(const QStringList &fields, const QList<QVariantList> &rows) : m_fields(fields)
{
    for (const QVariantList &r : rows)
        appendRow(r);
}

QString ReportDataset::spillFileName() const
{
    return m_store && m_store->fileOpen ? m_store->file.fileName() : QString();
}

int ReportDataset::rowCount() const { return m_store ? m_store->rows : 0; }

// Call this before each change to the rows. Reading needs no copy of its own.
ReportDataset::Store &ReportDataset::store()
{
    if (!m_store) {
        m_store = std::make_shared<Store>();
    } else if (m_store.use_count() > 1) {
        // Another copy shares the rows: this one gets its own before it changes.
        const std::shared_ptr<Store> shared = m_store;
        const int rows = shared->rows;
        m_store = std::make_shared<Store>();
        for (int r = 0; r < rows; ++r) {
            const int block = r / kBlockRows;
            const QVariantList &values = block < shared->finishedBlocks() ? shared->block(block).at(r % kBlockRows)
                                                                          : shared->tail.at(r % kBlockRows);
            m_store->tail.append(values);
            // The copy seals its own blocks as it goes: 600 rows give two finished blocks and a
            // tail of 88.
            if (++m_store->rows % kBlockRows == 0)
                m_store->seal();
        }
    }
    return *m_store;
}

// Gives null outside the rows. The pointer is for immediate use, as a later append or block read
// can invalidate it. Of 700 rows, row 600 is in block 2, which is not finished yet, so it is row
// 88 of the tail.
const QVariantList *ReportDataset::cachedRow(int row) const
{
    if (!m_store || row < 0 || row >= m_store->rows)
        return nullptr;
    Store &s = *m_store;
    const int block = row / kBlockRows;
    if (block >= s.finishedBlocks())
        return &s.tail.at(row % kBlockRows);
    return &s.block(block).at(row % kBlockRows);
}

QVariantList ReportDataset::row(int row) const
{
    const QVariantList *r = cachedRow(row);
    return r ? *r : QVariantList();
}

ReportDataset ReportDataset::fromRows(const QList<QVariantMap> &rows, const QStringList &fields)
{
    QStringList names = fields;
    if (names.isEmpty()) {
        // Names that differ just in letter case make one field, spelled as it first occurred.
        for (const QVariantMap &r : rows)
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                if (!names.contains(it.key(), Qt::CaseInsensitive))
                    names.append(it.key());
    }
    ReportDataset data(names, {});
    for (const QVariantMap &r : rows) {
        QVariantList values;
        values.reserve(names.size());
        for (const QString &n : names) {
            QVariant v = r.value(n);
            // The exact name wins; the search without regard to case runs when it is absent. A
            // name found neither way leaves an invalid value, so the columns stay aligned.
            if (!r.contains(n)) {
                for (auto it = r.cbegin(); it != r.cend(); ++it)
                    if (it.key().compare(n, Qt::CaseInsensitive) == 0) {
                        v = it.value();
                        break;
                    }
            }
            values.append(v);
        }
        data.appendRow(values);
    }
    return data;
}

ReportDataset ReportDataset::fromModel(const QAbstractItemModel &model, const QStringList &fields)
{
    const int columns = model.columnCount();
    QStringList names = fields;
    if (names.isEmpty()) {
        if (auto *sqlModel = qobject_cast<const QSqlQueryModel *>(&model)) {
            const QSqlRecord rec = sqlModel->record();
            for (int c = 0; c < rec.count(); ++c)
                names.append(rec.fieldName(c));
        }
    }
    // Columns beyond the names known so far get their header text, or their number counted from 1
    // when the header is empty.
    for (int c = int(names.size()); c < columns; ++c) {
        QString header = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        names.append(header.isEmpty() ? QString::number(c + 1) : header);
    }
    // Surplus names are cut off, so there is one name per model column.
    ReportDataset data(names.mid(0, qMax(columns, 0)), {});
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList values;
        for (int c = 0; c < columns; ++c)
            values.append(model.data(model.index(r, c), Qt::DisplayRole));
        data.appendRow(values);
    }
    return data;
}

ReportDataset ReportDataset::fromQuery(QSqlQuery &query)
{
    const QSqlRecord rec = query.record();
    QStringList names;
    for (int c = 0; c < rec.count(); ++c)
        names.append(rec.fieldName(c));
    ReportDataset data(names, {});
    // Calling next() first here would lose the row the query stands on.
    if (query.at() >= 0 && query.isValid()) {
        // Positioned on a row already: take it and the ones after it.
        do {
            QVariantList values;
            for (int c = 0; c < names.size(); ++c)
                values.append(query.value(c));
            data.appendRow(values);
        } while (query.next());
        return data;
    }
    while (query.next()) {
        QVariantList values;
        for (int c = 0; c < names.size(); ++c)
            values.append(query.value(c));
        data.appendRow(values);
    }
    return data;
}

ReportDataset ReportDataset::fromSql(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query = jxc::db::run(sql, binds);
    return fromQuery(query);
}

// The first match wins, so a later field of the same name can be read by its index but not by its
// name.
int ReportDataset::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A row or field out of range gives an invalid value, which also covers the -1 of fieldIndex for
// an unknown name.
QVariant ReportDataset::value(int row, int field) const
{
    if (field < 0)
        return {};
    const QVariantList *r = cachedRow(row);
    return r && field < r->size() ? r->at(field) : QVariant();
}

QVariant ReportDataset::value(int row, const QString &field) const { return value(row, fieldIndex(field)); }

void ReportDataset::appendRow(const QVariantList &values)
{
    QVariantList r = values;
    // Short rows are filled up with invalid values; longer ones keep their extra values.
    while (r.size() < m_fields.size())
        r.append(QVariant());
    Store &s = store();
    s.tail.append(std::move(r));
    // Sealing at each multiple of 256 keeps the tail between 0 and 255 rows, so r % kBlockRows is
    // its index.
    if (++s.rows % kBlockRows == 0)
        s.seal();
}

} // namespace jxc::report
