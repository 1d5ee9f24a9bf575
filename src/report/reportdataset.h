// A dataset bound to a report under a name: field names and rows of values.
// The rows are read once when the dataset is made, so a report can be laid
// out, previewed and exported any number of times from the same data.
//
// Rows are kept in blocks: the block being filled as values, finished
// blocks written compactly to a temporary file and read back a block at a
// time (a couple of blocks stay decoded), so that a dataset of many rows
// does not hold every row as values in memory. Copies share the rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class QAbstractItemModel;
class QSqlQuery;

namespace jxc::report {

// A block of rows or a laid-out page kept in a temporary file could not be
// read back whole (the file was removed or cut short under the program).
inline const QString kSpilledReadFailedText =
    QStringLiteral("报表的临时文件读取失败（可能已被删除或磁盘出错），请重新打印。");

class ReportDataset {
public:
    ReportDataset() = default;
    ReportDataset(const QStringList &fields, const QList<QVariantList> &rows);

    // Rows given as maps. The field order is `fields` when given, otherwise
    // the order in which the names first occur (a map's own order).
    static ReportDataset fromRows(const QList<QVariantMap> &rows, const QStringList &fields = {});
    // Every row of a model, one field per column. Field names: `fields` when
    // given, else the record names of a QSqlQueryModel, else the horizontal
    // header texts. Values are the model's Qt::DisplayRole data.
    static ReportDataset fromModel(const QAbstractItemModel &model, const QStringList &fields = {});
    // The rows of an executed select, from its first row on (the query is
    // read to its end).
    static ReportDataset fromQuery(QSqlQuery &query);
    // Runs a select on the account-set connection with bound values
    // (jxc::db::run; a failing statement throws DbError).
    static ReportDataset fromSql(const QString &sql, const QVariantList &binds = {});

    const QStringList &fields() const { return m_fields; }
    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    // Index of a field, matched without regard to letter case; -1 if absent.
    int fieldIndex(const QString &field) const;
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;
    QVariantList row(int row) const;

    void appendRow(const QVariantList &values);
    // The temporary file holding the finished blocks; empty while none is.
    QString spillFileName() const;

    // Rows per block.
    static constexpr int kBlockRows = 256;
    struct Store;

private:
    Store &store();  // the rows, not shared with another copy
    const QVariantList *cachedRow(int row) const;

    QStringList m_fields;
    std::shared_ptr<Store> m_store;
};

} // namespace jxc::report
