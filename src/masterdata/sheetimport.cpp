/*
 * Maps sheet headers to table fields, turns that map round so that a field finds its column index,
 * reads cells through the result, and words the closing tally of a run.
 */
#include "masterdata/sheetimport.h"

#include "core/base/lookups.h"

namespace jxc::masterdata {

QString SheetImport::summaryText(const Result &r)
{
    return QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条\r\n\r\n取消导入%4条")
        .arg(r.total)
        .arg(r.imported)
        .arg(r.failed)
        .arg(r.cancelled);
}

QHash<QString, int> SheetImport::assignment(const QList<Column> &columns)
{
    QHash<QString, int> assigned;
    // Three ticked columns mapped to A, nothing and A give {A: 2}. The index counts skipped
    // columns too, so assignedCell can use it directly as the sheet's column number.
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns.at(i);
        if (c.sele && !c.fieldId.isEmpty())
            assigned.insert(c.fieldId, i);  // a later column replaces an earlier one
    }
    return assigned;
}

QList<SheetImport::Column> SheetImport::columnsOf(const QStringList &header, const QString &fieldTable)
{
    QList<Column> columns;
    for (const QString &h : header) {
        const QString field = getImportFieldId(h, fieldTable);
        columns.append({h, field, !field.isEmpty()});
    }
    return columns;
}

QString SheetImport::assignedCell(const sheet::SheetTable &table, int sheetRow, const QHash<QString, int> &assigned,
                                  const QString &fieldId)
{
    const auto it = assigned.constFind(fieldId);
    return it == assigned.constEnd() ? QString() : table.cell(sheetRow, it.value()).trimmed();
}

} // namespace jxc::masterdata
