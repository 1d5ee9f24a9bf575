// DataGrid: the table view of the list, document and report windows.
//
// A grid shows the rows of a select (setQuery) or of rows a window hands
// over (setRows) through columns the window defines by field name; fields of
// the source without a column are present but hidden (value() reads them).
// On top of the rows it offers what the windows use of a grid:
// - a view filter set and cleared from code (GridFilter: items joined by OR);
// - sorting by a header click, done by the grid itself, or, in
// SortMode::ByQuery, handed to the window (sortRequested) which runs its
// select again with its own ordering;
// - footer summaries under columns: a sum, a count (with a prefix such as
// "记录数："), or a text or value the window supplies, in the display
// patterns of the format setters;
// - multi-row selection, text colours by a window's rule (rows or cells in
// red), two-level (banded) headers, a context-menu hook, copy of the
// current cell (Ctrl+C), column auto-width.
// Key columns (document numbers, dates, codes, phone numbers, numbers) are
// never narrower than their content in the grid's font, whatever width a
// window gave them; amount columns keep room for amounts up to 99,999,999.99.
// Spare width goes to remark columns (in grids whose columns keep their
// widths) or to the text columns, names and remarks (in auto-width grids),
// never to widen key columns past their content. No figure shows with
// digits silently missing: one with too little room (a column dragged
// narrower, or standing partly behind the grid's edge) shows cut with "…",
// in its cell as in the footer, and whole in its tooltip. The grid forwards
// the focus to its table, so setFocus() puts the keyboard on the rows.
// Counts, sums, the filter and the export cover every row of the source,
// not only the rows fetched so far (see GridModel).
#pragma once

#include "ui/gridcolumn.h"
#include "ui/gridfilter.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSqlDatabase>
#include <QTableView>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

namespace jxc {

class GridModel;
class GridSelection;
class GridView;

class DataGrid : public QWidget {
    Q_OBJECT
public:
    enum class SortMode { InView, ByQuery };
    // The colour of a cell's text (rows or cells drawn in red); an invalid
    // colour keeps the default. `row` is a row of the grid (value() reads it).
    using ColorRule = std::function<QColor(int row, const QString &field)>;
    // Fills the context menu before it opens; `row` is the row under the
    // mouse (-1 below the rows). An empty menu does not open.
    using MenuHook = std::function<void(QMenu *menu, int row)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // --- columns -----------------------------------------------------------------
    GridColumn *addColumn(const QString &field, const QString &caption, int width = 80);
    GridColumn *column(const QString &field) const;  // case-insensitive; nullptr when none
    GridColumn *columnAt(int index) const;
    int columnCount() const { return int(m_columns.size()); }
    QList<GridColumn *> columns() const { return m_columns; }
    // The visible columns as shown, left to right.
    QList<GridColumn *> visibleColumns() const;
    int visualIndex(const QString &field) const;
    void moveColumn(const QString &field, int visualIndex);
    // On: the visible columns share the grid's width in the ratio of their
    // designed widths. Off: columns keep the widths given to them.
    void setColumnAutoWidth(bool on);
    bool columnAutoWidth() const { return m_autoWidth; }

    // --- source --------------------------------------------------------------------
    // A select with '?' placeholders; runs its first page (throws DbError).
    // The filter and the sort stay as they were.
    // A key no two rows of the select share (a row's id, or several keys
    // that together are unique, "l.id, g.id"), as its closing order writes
    // it: pages of an order ending with it need no tie-break on a server.
    // Given before setQuery.
    void setUniqueKey(const QString &orderKey);
    // A field no two rows of the select share (a row's id): see
    // GridModel::setUniqueField.
    void setUniqueField(const QString &field);
    void setQuery(const QString &sql, const QVariantList &binds = {});
    void setQuery(QSqlDatabase database, const QString &sql, const QVariantList &binds = {});
    // The rows of the sources that follow are few (a short period read
    // through a date index): where it pays (db::figuresBesideFewRows) the
    // first page and the footers' figures come from one statement, as they
    // do for any select that groups.
    void setFewRows(bool few);
    void setRows(const QStringList &fields, const QList<QVariantList> &rows);
    void reload();     // the source again (after the window changed data)
    void clearData();  // no rows, no source
    QString sql() const;
    QStringList fields() const;  // of the source

    // --- rows ----------------------------------------------------------------------
    int rowCount() const;  // every row passing the filter
    bool isEmpty() const;
    // Any row passing the filter (fetches as far as needed); invalid for a
    // row or field that does not exist.
    QVariant value(int row, const QString &field) const;
    QString text(int row, const QString &field) const;         // NULL '', numbers as number text
    QString displayText(int row, const QString &field) const;  // as the column shows it
    // What the operator reads of a cell at the grid's present size and
    // scroll: its display text, or a figure (a number cell) cut with "…"
    // when what of it is in sight is too narrow ('' out of sight). The
    // tooltip of a cut figure gives it whole.
    QString shownText(int row, const QString &field) const;
    int currentRow() const;  // -1 when none
    void setCurrentRow(int row);
    QVariant currentValue(const QString &field) const;
    QString currentText(const QString &field) const;
    // Ascending. After a select-all every row of the source counts, the
    // ones not fetched included (their numbers only; value() of such a row
    // fetches up to it): what acts on many rows reads them with
    // forEachSelectedRow() instead.
    QList<int> selectedRows() const;
    // Select-all stands: every row of the source is selected, fetched or
    // not, except fetched rows deselected since.
    bool allRowsSelected() const;
    // How many rows are selected (no row is read for it).
    qint64 selectedCount() const;
    // The values of `fields` (fields of the source; an unknown one gives
    // NULL) of a row, with its row number.
    using RowVisitor = std::function<void(int row, const QVariantList &values)>;
    // Calls `f` with each selected row in order, reading the rows not fetched
    // in one pass of the grid's select without keeping them (memory stays
    // flat however many rows there are). Reports progress under `label`
    // (one step per row); a cancel throws OperationCancelled, as may `f`.
    void forEachSelectedRow(const QStringList &fields, const RowVisitor &f, const QString &label) const;
    // The same for every row passing the filter (fetched or not).
    void forEachRow(const QStringList &fields, const RowVisitor &f, const QString &label) const;
    void setMultiSelect(bool on);
    bool multiSelect() const;

    // --- view filter -------------------------------------------------------------------
    void setFilter(const GridFilter &filter);
    void clearFilter();
    GridFilter filter() const;

    // --- sorting ---------------------------------------------------------------------------
    void setSortMode(SortMode mode) { m_sortMode = mode; }
    SortMode sortMode() const { return m_sortMode; }
    // As a header click: InView reorders the rows; ByQuery shows the sort mark
    // and emits sortRequested. An empty field removes the sort.
    void sortBy(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    void clearSort() { sortBy(QString()); }
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // --- footer ----------------------------------------------------------------------------
    bool hasFooter() const;
    // What the footer cell of a column shows (computes the figures when needed).
    QString footerText(const QString &field) const;
    // What the operator reads of it, as shownText() of a cell.
    QString shownFooterText(const QString &field) const;
    double sum(const QString &field) const;  // over every row passing the filter

    // --- look, menu, clipboard ----------------------------------------------------------
    void setTextColorRule(ColorRule rule);
    QColor textColor(int row, const QString &field) const;
    bool hasBands() const;
    void setContextMenuHook(MenuHook hook) { m_menuHook = std::move(hook); }
    // Fills `menu` as the right mouse button would (for the window and tests).
    void populateContextMenu(QMenu *menu, int row) const;
    void copyCurrentCell() const;

    QTableView *view() const;
    GridModel *model() const { return m_model; }

Q_SIGNALS:
    void currentRowChanged(int row);
    void rowDoubleClicked(int row);
    // Enter or Return on a current row. Only a grid with a receiver takes
    // the key; otherwise it goes on to the window (its default button).
    void rowEntered(int row);
    // ByQuery: run the select again ordered by `field` ('' = its own order).
    void sortRequested(const QString &field, Qt::SortOrder order);
    void reloaded();

protected:
    void changeEvent(QEvent *event) override;

private:
    friend class GridColumn;
    friend class GridModel;
    friend class GridView;
    friend class GridFooter;
    void columnChanged(GridColumn *column, bool footerOnly);
    void headerClicked(int logical);
    void scheduleFooter();
    void updateFooterNow();
    void fitRowsToFont();
    QStringList sumFields() const;
    void fitColumns();
    void measureRows();
    bool measureRows(int first, int last);  // true when a key column needs more width
    void measureColumn(GridColumn *column);
    // The widest display text of `column` (a visible key column) over the
    // loaded rows first..last (the first 500 rows at most).
    int measuredWidth(const GridColumn *column, int first, int last);
    // Widths of texts in the view's font and in its header's, kept.
    int textWidth(const QString &text);
    int headerTextWidth(const QString &text);
    int baseWidth(const GridColumn *column) const;
    void afterReload();
    QString footerTextFor(const GridColumn *column, bool compute) const;
    // The text of a footer's figure in the column's footer pattern.
    QString figureText(const GridColumn *column, double value) const;

    void visitRows(const QStringList &fields, const RowVisitor &f, const QString &label, bool selectedOnly) const;

    GridModel *m_model;
    GridView *m_view;
    GridSelection *m_selection;
    QList<GridColumn *> m_columns;
    bool m_autoWidth = false;
    SortMode m_sortMode = SortMode::InView;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    ColorRule m_colorRule;
    MenuHook m_menuHook;
    bool m_footerScheduled = false;
    // Widths of texts measured in the view's font: a search run again shows
    // mostly the texts it showed before, and shaping each one is the dearest
    // part of loading a page.
    QHash<QString, int> m_textWidths;
    QFont m_textWidthFont;
    QHash<QString, int> m_headerTextWidths;
    QFont m_headerTextWidthFont;
    // The last figure text of each footer (figureText).
    struct KeptFigure {
        QString format;
        double value = 0;
        QString text;
    };
    mutable QHash<const GridColumn *, KeptFigure> m_footerFigures;
};

} // namespace jxc
