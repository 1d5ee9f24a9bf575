// A document's header row read through the statement cache (SQLite's own
// interface on the connection, inside its transaction): its columns by name,
// each as db::fieldText() gives it from the driver's record.
#pragma once

#include "core/db/db.h"

#include <QHash>
#include <QString>
#include <optional>

namespace jxc {

class DocumentRow {
public:
    // The row of `table` with this id; nullopt when there is none.
    static std::optional<DocumentRow> read(db::StatementCache &statements, const QString &table, qint64 id);
    // The first row `sql` reads (a header's columns and what it adds to
    // them); nullopt when it reads none.
    static std::optional<DocumentRow> readFirst(db::StatementCache &statements, const QString &sql,
                                                const QVariantList &binds);
    // The column's text: '' for NULL and for a column the table lacks,
    // "True"/"False" for a column declared BOOLEAN, number text for REAL.
    QString text(const QString &column) const;

private:
    QHash<QString, QString> m_texts;  // by column name in lower case
};

} // namespace jxc
