// What the workbook imports of master data share (goods, suppliers and
// customers): the texts of the import wizards, the state icon of a staged
// row, the column map of the sheet, the tally of a run and its closing
// message, and the run over the staged rows.
#pragma once

#include "core/db/progress.h"
#include "sheet/sheetreader.h"

#include <QHash>
#include <QList>
#include <QString>

namespace jxc::masterdata {

inline const QString kImportNoExcelText =
    QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！");
inline const QString kImportNoDataText = QStringLiteral("模板中没有数据，不能进行导入操作！");
inline const QString kImportSucceededText = QStringLiteral("导入成功");

class SheetImport {
public:
    // The state icon of a staged row.
    enum Image { Staged = 1, Imported = 2, Failed = 3 };

    struct Column {
        QString header;   // the workbook column's header
        QString fieldId;  // the column of the table it feeds ('' for none)
        bool sele = false;
    };
    struct Field {
        QString id;    // i_fieldid
        QString name;  // i_fieldname, the header that maps to it
    };
    struct Result {
        int total = 0;
        int imported = 0;
        int failed = 0;
        int cancelled = 0;
    };

    // "导入完毕\r\n\r\n共<total>条记录\r\n\r\n成功导入<n>条\r\n\r\n失败<n>条\r\n\r\n取消导入<n>条"
    static QString summaryText(const Result &result);

protected:
    // Ticks or unticks one staged row (a row out of range is left alone), or all of them.
    template <typename Row>
    static void setRowSele(QList<Row> &rows, int row, bool sele)
    {
        if (row >= 0 && row < rows.size())
            rows[row].sele = sele;
    }
    template <typename Row>
    static void setAllSele(QList<Row> &rows, bool sele)
    {
        for (Row &r : rows)
            r.sele = sele;
    }

    // The sheet column feeding each field: the last ticked column mapped to it.
    static QHash<QString, int> assignment(const QList<Column> &columns);

    // The column map of a sheet's `header`: each column ticked and mapped to
    // the field of the import list of `fieldTable` it names, if any.
    static QList<Column> columnsOf(const QStringList &header, const QString &fieldTable);

    // The trimmed text of the cell of `sheetRow` in the column that
    // `assigned` maps `fieldId` to; '' when none is.
    static QString assignedCell(const sheet::SheetTable &table, int sheetRow, const QHash<QString, int> &assigned,
                                const QString &fieldId);

    // Stages the sheet's `count` rows through stageRow(sheetRow), each a step
    // of the progress dialog labelled `progressText`. A cancel empties `rows`
    // and throws OperationCancelled.
    template <typename Row, typename StageRow>
    static void stageRows(QList<Row> &rows, qsizetype count, const QString &progressText, StageRow &&stageRow)
    {
        ProgressScope scope(progressText, count);
        for (int r = 0; r < count; ++r) {
            try {
                scope.step(r);
            } catch (const OperationCancelled &) {
                rows.clear();
                throw;
            }
            stageRow(r);
        }
    }

    // Imports the staged rows, each a step of the progress dialog labelled
    // `progressText`: a ticked row through importRow(row), which sets its
    // image and status; an unticked one counts as cancelled. With
    // `passImported`, rows an earlier run imported are passed over and not
    // counted. A cancel throws OperationCancelled.
    template <typename Row, typename ImportRow>
    static Result importRows(QList<Row> &rows, const QString &progressText, bool passImported, ImportRow &&importRow)
    {
        Result result;
        ProgressScope scope(progressText, rows.size());
        qint64 done = 0;
        for (Row &row : rows) {
            scope.step(done++);
            // A row imported by an earlier click stays imported: never twice.
            if (passImported && row.image == Imported)
                continue;
            ++result.total;
            if (!row.sele) {
                ++result.cancelled;
                continue;
            }
            importRow(row);
            if (row.image == Imported)
                ++result.imported;
            else
                ++result.failed;
        }
        return result;
    }

    // Runs `run` (an import in its own transaction); when it throws, the
    // rows say again what they said before (nothing of the import was kept)
    // and the exception goes on.
    template <typename Row, typename Run>
    static Result keepingRowsOnFailure(QList<Row> &rows, Run &&run)
    {
        const QList<Row> before = rows;
        try {
            return run();
        } catch (...) {
            rows = before;
            throw;
        }
    }
};

} // namespace jxc::masterdata
