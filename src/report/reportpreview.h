// The report preview window: one page at a time, zoom, page navigation,
// print (with the printer dialog) and export to every format of
// reportexport.h. Also the one entry the windows use to show or print a
// report: runReport.
#pragma once

#include "report/reportengine.h"
#include "report/reportexport.h"

#include <QDialog>
#include <QImage>

#include <optional>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace jxc {
class DataGrid;
}

namespace jxc::report {

class PageView;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget *parent = nullptr);
    explicit ReportPreview(const PreparedReport &report, QWidget *parent = nullptr);
    ~ReportPreview() override;

    void setReport(const PreparedReport &report);
    const PreparedReport &report() const { return m_report; }

    int pageCount() const { return m_report.pageCount(); }
    int currentPage() const { return m_page; }  // 0-based
    void setCurrentPage(int page);

    enum class ZoomMode { Fixed, PageWidth, WholePage };
    double zoom() const { return m_zoom; }  // 1.0 = actual size
    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoom(double zoom);
    void setZoomMode(ZoomMode mode);

    // Exports without asking for a file name; a failure is shown through
    // jxc::prompt(). Returns true when written.
    bool exportTo(ExportFormat format, const QString &path);

public Q_SLOTS:
    void firstPage() { setCurrentPage(0); }
    void previousPage() { setCurrentPage(m_page - 1); }
    void nextPage() { setCurrentPage(m_page + 1); }
    void lastPage() { setCurrentPage(pageCount() - 1); }
    void zoomIn();
    void zoomOut();
    // Shows the printer dialog and prints when confirmed.
    bool print();
    // Asks for a file name, then exports.
    void exportWithDialog(jxc::report::ExportFormat format);

Q_SIGNALS:
    void currentPageChanged(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void updateControls();
    void updateView();
    double effectiveZoom() const;

    PreparedReport m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;

    QToolButton *m_btnPrint = nullptr;
    QToolButton *m_btnExport = nullptr;
    QToolButton *m_btnFirst = nullptr;
    QToolButton *m_btnPrev = nullptr;
    QToolButton *m_btnNext = nullptr;
    QToolButton *m_btnLast = nullptr;
    QToolButton *m_btnZoomIn = nullptr;
    QToolButton *m_btnZoomOut = nullptr;
    QToolButton *m_btnClose = nullptr;
    QSpinBox *m_spinPage = nullptr;
    QLabel *m_labelPages = nullptr;
    QComboBox *m_comboZoom = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
};

// The way a window hands a report over: preview it, print it after the
// printer dialog, or print it at once (the automatic print after saving).
enum class PrintMode { Preview, PrintWithDialog, PrintAtOnce };
// Lays the report out and runs it; returns false when a print was cancelled
// or failed.
bool runReport(const Report &report, PrintMode mode, QWidget *parent = nullptr);

// Every row of a grid passing its filter, in its order, with the fields of
// its select, for a list print: read in one pass of the grid's select (with
// progress and 取消) rather than fetched into the grid. Nothing when the
// operator cancelled (he has been told).
std::optional<ReportDataset> gridRowsForPrint(const DataGrid &grid);

} // namespace jxc::report
