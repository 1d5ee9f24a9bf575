// The table view a DataGrid shows its rows in, with what it adds to Qt's
// view: a header that can carry an upper row of band captions, and a footer
// row under the columns for their sums, counts and texts. Only DataGrid
// builds these; windows reach them through DataGrid::view().
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

namespace jxc {

class DataGrid;
class GridColumn;

// A horizontal header with an optional upper row of band captions: the
// columns of one band share one caption cell above their own captions.
class BandedHeader : public QHeaderView {
public:
    BandedHeader(DataGrid *grid, QWidget *parent);

    QSize sizeHint() const override;
    void doItemsLayout() override;

protected:
    QString bandOf(int logical) const;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    DataGrid *m_grid;
    // Qt measures every caption again after each reset of the rows (a
    // search), though the hint depends only on what this key holds.
    mutable QString m_hintKey;
    mutable QSize m_hint;
    // What the header shows: font, scroll, sort mark, bands, and each
    // section's place, width, caption and band.
    QStringList shownState() const;
    QStringList m_painted;  // as last painted whole ('' after a partial paint)
};

// The footer row: each visible column's footer text, under the column.
// What of a cell is in sight (the column may stand partly behind the
// grid's edge) holds the text, cut with "…" when it is too narrow for it
// (figuretext.h); the tooltip of a cut text gives it whole.
class GridFooter : public QWidget {
public:
    GridFooter(DataGrid *grid, QTableView *view);

    int preferredHeight() const;
    // The text the footer cell of `column` shows ('' out of sight).
    QString shownText(const GridColumn *column) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    struct Cell {
        QRect rect;     // the cell in sight
        QString text;   // its whole text
        QString shown;  // what shows of it
    };
    Cell cellOf(const GridColumn *column) const;

    DataGrid *m_grid;
    QTableView *m_view;
};

// The painter of the grid's cells. A number cell's figure shows in what of
// the cell is in sight (the column may stand partly behind the grid's
// edge), cut with "…" when that is too narrow for it (figuretext.h), and
// its tooltip then gives it whole. Other cells paint as the style paints them.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(DataGrid *grid, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // The text the cell shows in `option` (as the view gives it to paint);
    // `shownRect` receives what of the cell is in sight, `cut` whether the
    // figure shows cut.
    QString shownText(const QStyleOptionViewItem &option, const QModelIndex &index, QRect *shownRect = nullptr,
                      bool *cut = nullptr) const;

private:
    // A text laid out once in a font: its glyphs from the layout's origin,
    // its width and the height and ascent of its line.
    struct Laid {
        QList<QGlyphRun> glyphs;
        qreal width = 0;
        int height = 0;
        int advance = 0;  // QFontMetrics::horizontalAdvance, as figures are fitted by it
    };
    bool holdsFigure(const QModelIndex &index) const;
    // shownText() over an option already filled for the cell.
    QString fitted(const QStyleOptionViewItem &opt, const QModelIndex &index, QRect *shownRect, bool *cut) const;
    const Laid &laid(const QString &text, const QFont &font) const;
    // Paints a cell of one line of text that fits it, or of no text, as the
    // style paints it (its background, then the text), from the text's kept layout; false
    // (nothing painted) for any other cell, which the style paints.
    bool paintPlainText(QPainter *painter, const QStyleOptionViewItem &opt) const;

    DataGrid *m_grid;
    // Texts laid out in m_laidFont: one screen of rows shows few distinct
    // texts, and every repaint and search again shows mostly the same.
    mutable QHash<QString, Laid> m_laid;
    mutable QFont m_laidFont;
};

// The grid's selection: Qt's selection of the fetched rows, plus a mark that
// every row of the source is selected (select-all) without those rows being
// read. While the mark stands, rows fetched later come selected and rows not
// fetched yet count as selected; a fetched row deselected since (Ctrl+click)
// is not. Any selection that starts afresh (a click, a move without Shift or
// Ctrl, setCurrentRow, a reload of the rows) ends the mark.
class GridSelection : public QItemSelectionModel {
public:
    explicit GridSelection(QAbstractItemModel *model, QObject *parent = nullptr);

    bool allRows() const { return m_allRows; }
    // Selects the fetched rows and marks the rest selected.
    void selectAllRows();

    using QItemSelectionModel::select;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;
    void reset() override;

private:
    void rowsFetched(int first, int last);

    bool m_allRows = false;
};

// The table: room for the footer under the rows, the copy and Enter keys,
// and the context menu of the right mouse button.
class GridView : public QTableView {
public:
    explicit GridView(DataGrid *grid);

    GridFooter *footer() const { return m_footer; }
    // The text the cell at `index` shows at the view's size and scroll
    // ('' out of sight).
    QString shownText(const QModelIndex &index) const;

    void relayout() { updateGeometries(); }

    void selectAll() override;

protected:
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The solid grid's lines where Qt would draw them, as rectangles one
    // pixel wide (see paintEvent).
    void paintSolidGrid(const QRegion &region);

    DataGrid *m_grid;
    GridFooter *m_footer;
    GridDelegate *m_delegate;
    bool m_inUpdate = false;
};

} // namespace jxc
