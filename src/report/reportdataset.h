// A dataset bound to a report under a name: field names and rows of values.
// The rows are read once when the dataset is made, so a report can be laid
// out, previewed and exported any number of times from the same data.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class QAbstractItemModel;
class QSqlQuery;

namespace jxc::report {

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
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // Index of a field, matched without regard to letter case; -1 if absent.
    int fieldIndex(const QString &field) const;
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;
    const QVariantList &row(int row) const { return m_rows.at(row); }

    void appendRow(const QVariantList &values);

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

} // namespace jxc::report
