#include "report/reportdataset.h"

#include "core/db.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace jxc::report {

ReportDataset::ReportDataset(const QStringList &fields, const QList<QVariantList> &rows)
    : m_fields(fields), m_rows(rows)
{
    for (QVariantList &r : m_rows)
        while (r.size() < m_fields.size())
            r.append(QVariant());
}

ReportDataset ReportDataset::fromRows(const QList<QVariantMap> &rows, const QStringList &fields)
{
    QStringList names = fields;
    if (names.isEmpty()) {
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
            if (!r.contains(n)) {
                for (auto it = r.cbegin(); it != r.cend(); ++it)
                    if (it.key().compare(n, Qt::CaseInsensitive) == 0) {
                        v = it.value();
                        break;
                    }
            }
            values.append(v);
        }
        data.m_rows.append(values);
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
    for (int c = int(names.size()); c < columns; ++c) {
        QString header = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        names.append(header.isEmpty() ? QString::number(c + 1) : header);
    }
    ReportDataset data(names.mid(0, qMax(columns, 0)), {});
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList values;
        for (int c = 0; c < columns; ++c)
            values.append(model.data(model.index(r, c), Qt::DisplayRole));
        data.m_rows.append(values);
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
    if (query.at() >= 0 && query.isValid()) {
        // Positioned on a row already: take it and the ones after it.
        do {
            QVariantList values;
            for (int c = 0; c < names.size(); ++c)
                values.append(query.value(c));
            data.m_rows.append(values);
        } while (query.next());
        return data;
    }
    while (query.next()) {
        QVariantList values;
        for (int c = 0; c < names.size(); ++c)
            values.append(query.value(c));
        data.m_rows.append(values);
    }
    return data;
}

ReportDataset ReportDataset::fromSql(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query = jxc::db::run(sql, binds);
    return fromQuery(query);
}

int ReportDataset::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ReportDataset::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0)
        return {};
    const QVariantList &r = m_rows.at(row);
    return field < r.size() ? r.at(field) : QVariant();
}

QVariant ReportDataset::value(int row, const QString &field) const { return value(row, fieldIndex(field)); }

void ReportDataset::appendRow(const QVariantList &values)
{
    QVariantList r = values;
    while (r.size() < m_fields.size())
        r.append(QVariant());
    m_rows.append(r);
}

} // namespace jxc::report
