// Helpers shared by the master-data windows and their logic: column widths
// read from the schema, the reference guards of the delete routines, the way
// a list window runs its modal dialogs, and small grid and form helpers.
#pragma once

#include <QLabel>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

class QDialog;
class QTableWidget;
class QWidget;

namespace jxc {
class DataGrid;
}

namespace jxc::masterdata {

// A select with its bound values, as a list window runs it on its grid.
struct ListQuery {
    QString sql;
    QVariantList binds;
};

// --- column widths ------------------------------------------------------------
// The declared width of a text column ("NVARCHAR(16) COLLATE NOCASE" -> 16);
// 0 for a column without a width. Throws AppError for a column that is not
// part of the schema.
int columnWidth(const QString &table, const QString &column);
// The longest text an editor of the column takes: `designed` (the typed limit
// of the form; 0 for none), but never more than the column holds.
int inputLimit(const QString &table, const QString &column, int designed = 0);
// `text` cut to the column's width.
QString fitColumn(const QString &text, const QString &table, const QString &column);

// --- reference guards -----------------------------------------------------------
// A column of another table that names a master record by its code (or name).
struct CodeReference {
    QString table;
    QString column;
};
// True when any of the referencing columns holds `value`.
bool isReferenced(const QList<CodeReference> &references, const QString &value);

// --- modal dialogs ----------------------------------------------------------------
// The list windows open their add, modify and search dialogs through
// runDialog, which is QDialog::exec() unless a runner is installed (tests
// drive the dialog offscreen and return its result).
using DialogRunner = std::function<int(QDialog *dialog)>;
int runDialog(QDialog *dialog);
// Installs a runner (an empty one restores exec()) and returns the previous.
DialogRunner setDialogRunner(DialogRunner runner);

// --- forms and grids ------------------------------------------------------------------
// Return and Enter in the line edits and check boxes of `form` move the focus
// to the next field instead of pressing a default button; Tab and Enter walk
// the fields in reading order (ui/keyentry.h orderTabsByPosition).
void enterMovesFocus(QWidget *form);

// One staged row of an import as its grid shows it: a tick, the state icon
// (1 staged, 2 imported, 3 failed), the row's text and its status.
struct ImportRowView {
    bool sele = true;
    int image = 1;
    QString text;
    QString status;
};
inline const QString kImportListingProgressText = QStringLiteral("正在列出要导入的资料……");
// Fills the staged-row grid of an import window (columns: tick, icon, text,
// status) with `count` rows, with painting held off while it fills and the
// rows reported through progress(), so a long list shows the progress dialog
// instead of a frozen window. A cancel stops the listing (OperationCancelled).
void fillImportRows(QTableWidget *table, qsizetype count, const std::function<ImportRowView(qsizetype)> &row);
// Makes the row of `grid` whose `field` reads `value` the current one; false
// when no row has it (the current row stays).
bool selectGridRow(DataGrid *grid, const QString &field, const QString &value);

// A form caption such as "负  责  人：" or "备        注：", whose blanks stand
// for spreading the caption over the width of a four-character caption: it
// is drawn with its other characters spaced evenly over the width of
// `reference` ("仓库名称："), right-aligned like the captions around it.
// A caption without blanks is drawn as a plain label. text() keeps the
// caption as designed.
class FormCaption : public QLabel {
public:
    FormCaption(const QString &text, const QString &reference, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool isSpread() const;
    QString m_reference;
};

} // namespace jxc::masterdata
