/*
 * Writes a grid to a workbook from top to bottom: an optional band row, the captions, the data
 * rows and an optional footer, with one running row number carried through them. The columns'
 * fields and styles are looked up once before the rows are walked, in lists that run parallel to
 * the visible columns. The dialog function picks the path, calls the writer and turns a cancel
 * into a message and an empty result.
 */
#include "ui/gridexport.h"

#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "sheet/sheetwriter.h"
#include "ui/chinese.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"

#include <QFileDialog>
#include <QFileInfo>

namespace jxc {

namespace {

// Drops the alpha byte: opaque red 0xFFFF0000 becomes 0xFF0000. An invalid colour gives -1, which
// no real colour can.
int rgb(const QColor &c) { return c.isValid() ? int(c.rgb() & 0xFFFFFF) : -1; }

} // namespace

void exportGridToXlsx(const DataGrid *grid, const QString &path)
{
    using sheet::CellStyle;
    const QList<GridColumn *> columns = grid->visibleColumns();
    const GridModel *model = grid->model();

    ProgressScope progress(kGridExportProgressText, grid->rowCount());
    progress.step(0);
    sheet::SheetWriter writer(path);
    CellStyle headerStyle;
    headerStyle.bold = true;
    headerStyle.centered = true;

    int row = 0;
    if (grid->hasBands()) {
        // Neighbouring columns of one band share a merged caption cell.
        int i = 0;
        while (i < columns.size()) {
            const QString band = columns.at(i)->band();
            int last = i;
            // Columns without a band never merge: the bands A, A, none, none, B give one cell over
            // columns 0 to 1 and three single cells.
            while (!band.isEmpty() && last + 1 < columns.size() && columns.at(last + 1)->band() == band)
                ++last;
            writer.writeMerged(0, i, 0, last, band, headerStyle);
            i = last + 1;
        }
        ++row;
    }
    for (int i = 0; i < columns.size(); ++i) {
        writer.writeText(row, i, columns.at(i)->caption(), headerStyle);
        // Seven pixels count as one unit of width: 140 pixels give 20, while 30 would give 4.3 and
        // is raised to 6.
        writer.setColumnWidth(i, std::max(6.0, columns.at(i)->width() / 7.0));
    }
    ++row;
    writer.freezeRows(row);

    QVector<int> fieldOf;
    QVector<bool> boolField;
    QVector<CellStyle> styles;
    for (const GridColumn *c : columns) {
        const int f = model->fieldIndex(c->field());
        fieldOf << f;
        boolField << model->isBoolField(f);
        CellStyle s;
        s.numberPattern = c->displayFormat();
        styles << s;
    }

    qint64 written = 0;
    model->forEachRow([&](const QVector<QVariant> &values) {
        for (int i = 0; i < columns.size(); ++i) {
            const int f = fieldOf.at(i);
            // A negative index marks a column whose field the model lacks; its cells stay empty.
            if (f < 0)
                continue;
            const QVariant &v = values.at(f);
            if (v.isNull())
                continue;
            // Asked before the number test, so a whole number 1 in a yes/no field is written as
            // true and not as a figure.
            if (boolField.at(i) || v.metaType().id() == QMetaType::Bool) {
                writer.writeBool(row, i, v.toBool(), styles.at(i));
                continue;
            }
            const GridColumn *c = columns.at(i);
            if (isNumberValue(v)) {
                writer.writeNumber(row, i, v.toDouble(), styles.at(i));
                continue;
            }
            if (c->isCurrency() || !c->displayFormat().isEmpty()) {
                // A number column whose value came as text (a computed column).
                bool ok = false;
                // " 12.50 " is written as the number 12.5; text that does not parse falls through
                // to writeText() below.
                const double d = v.toString().trimmed().toDouble(&ok);
                if (ok) {
                    writer.writeNumber(row, i, d, styles.at(i));
                    continue;
                }
            }
            writer.writeText(row, i, db::valueText(v), styles.at(i));
        }
        ++row;
        progress.step(++written);
    });

    if (grid->hasFooter()) {
        for (int i = 0; i < columns.size(); ++i) {
            const GridColumn *c = columns.at(i);
            CellStyle s;
            s.color = rgb(c->footerColor());
            s.numberPattern = c->footerFormat();
            switch (c->footerKind()) {
            case FooterKind::None:
                break;
            case FooterKind::Sum:
                writer.writeNumber(row, i, grid->sum(c->field()), s);
                break;
            case FooterKind::Text:
                // A figure set by the window goes out as a number in the footer format; a plain
                // text falls through and is written like a count.
                if (c->footerValue()) {
                    writer.writeNumber(row, i, *c->footerValue(), s);
                    break;
                }
                [[fallthrough]];
            case FooterKind::Count:
                writer.writeText(row, i, grid->footerText(c->field()), CellStyle{false, s.color, false, QString()});
                break;
            }
        }
    }
    // Comes last: a cancel thrown by progress.step() leaves the function before this call.
    writer.close();
}

QString exportGridWithDialog(const DataGrid *grid, QWidget *parent)
{
    if (!grid || grid->isEmpty())
        return QString();
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("导出"), documentsPath(),
                                                QStringLiteral("Excel 文件 (*.xlsx)"));
    if (path.isEmpty())
        return QString();
    // "stock.v2" becomes "stock.v2.xlsx", while "stock.XLSX" stays as it is.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    // Only the cancel is handled here; an error in writing the file goes on to the caller.
    try {
        exportGridToXlsx(grid, path);
    } catch (const OperationCancelled &) {
        prompt().information(kOperationCancelledText);
        return QString();
    }
    return path;
}

} // namespace jxc
