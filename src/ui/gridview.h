// The table view a DataGrid shows its rows in, with what it adds to Qt's
// view: a header that can carry an upper row of band captions, and a footer
// row under the columns for their sums, counts and texts. Only DataGrid
// builds these; windows reach them through DataGrid::view().
#pragma once

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QWidget>

namespace jxc {

class DataGrid;

// A horizontal header with an optional upper row of band captions: the
// columns of one band share one caption cell above their own captions.
class BandedHeader : public QHeaderView {
public:
    BandedHeader(DataGrid *grid, QWidget *parent);

    QSize sizeHint() const override;

protected:
    QString bandOf(int logical) const;
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    DataGrid *m_grid;
};

// The footer row: each visible column's footer text, under the column.
class GridFooter : public QWidget {
public:
    GridFooter(DataGrid *grid, QTableView *view);

    int preferredHeight() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DataGrid *m_grid;
    QTableView *m_view;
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

    void relayout() { updateGeometries(); }

    void selectAll() override;

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    DataGrid *m_grid;
    GridFooter *m_footer;
    bool m_inUpdate = false;
};

} // namespace jxc
