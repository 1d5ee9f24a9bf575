/*
 * Shows a prepared report one page at a time in a dialog with paging, zoom, printing and export,
 * and lets a window prepare a report and preview or print it in one call. Buttons, keys and the
 * zoom list change the page index or the zoom state; updateView then works out the zoom and hands
 * the page to PageView, and updateControls brings the bar in line. PageView renders its picture
 * when it is next painted. build must run before a report is set, because these updates use the
 * widgets it creates.
 */
#include "report/reportpreview.h"

#include "core/db/progress.h"
#include "core/base/prompt.h"
#include "ui/chinese.h"
#include "ui/datagrid.h"
#include "report/reportprint.h"
#include "report/reportrender.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace jxc::report {

// Paints the current page (a white sheet with a shadow) at the preview's zoom.
class PageView : public QWidget {
public:
    // Grey margin around the sheet, and the offset of its shadow.
    static constexpr int kGap = 12;
    static constexpr int kShadow = 3;

    explicit PageView(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("pageView")); }

    // The page is kept as a copy (its items are shared, not copied): a
    // long report's page read back from its file does not stay put.
    void showPage(const PreparedPage *page, double dotsPerMm)
    {
        m_page = page ? std::optional<PreparedPage>(*page) : std::nullopt;
        m_k = dotsPerMm;
        // Dropping the picture makes image() render again at the next paint, so several changes in
        // a row cost one rendering.
        m_cache = QImage();
        // A 210 mm wide page at 96 dpi and zoom 1 has 3.78 dots per mm: 794 pixels, plus 12 on
        // either side, makes 818.
        const QSize s = page ? QSize(int(std::lround(page->size.width() * m_k)) + 2 * kGap,
                                     int(std::lround(page->size.height() * m_k)) + 2 * kGap)
                             : QSize(1, 1);
        setFixedSize(s);
        update();
    }
    // Renders on first demand after showPage and keeps the result; without a page it returns a
    // null image. The resolution is dots per mm times 25.4, times the screen's pixel ratio, and
    // the picture is tagged with that ratio so that it stays sharp at the same logical size.
    const QImage &image()
    {
        if (m_cache.isNull() && m_page) {
            const double dpr = devicePixelRatioF();
            m_cache = renderPageImage(*m_page, m_k * 25.4 * dpr);
            m_cache.setDevicePixelRatio(dpr);
        }
        return m_cache;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        if (!m_page)
            return;
        const QImage &img = image();
        const QRect target(kGap, kGap, width() - 2 * kGap, height() - 2 * kGap);
        // The shadow goes first: the sheet then covers all of it but a strip along the right and
        // bottom edges.
        p.fillRect(target.translated(kShadow, kShadow), QColor(0x40, 0x40, 0x40));
        p.drawImage(target, img);
    }

private:
    std::optional<PreparedPage> m_page;
    double m_k = 1;
    QImage m_cache;
};

namespace {

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &tip = {})
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip.isEmpty() ? text : tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

// Must stay in ascending order: zoomIn takes the first larger step and zoomOut searches from the
// end for the first smaller one. The zoom list is filled from it too.
const double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

} // namespace

ReportPreview::ReportPreview(QWidget *parent) : QDialog(parent) { build(); }

ReportPreview::ReportPreview(const PreparedReport &report, QWidget *parent) : QDialog(parent)
{
    build();
    setReport(report);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::build()
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(900, 700);

    auto *bar = new QWidget(this);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(4, 2, 4, 2);
    m_btnPrint = toolButton(bar, "btnPrint", QStringLiteral("打印"), QStringLiteral("打印(Ctrl+P)"));
    m_btnExport = toolButton(bar, "btnExport", QStringLiteral("导出"));
    auto *menu = new QMenu(m_btnExport);
    menu->setObjectName(QStringLiteral("menuExport"));
    for (const ExportFormatInfo &f : exportFormats()) {
        QAction *a = menu->addAction(f.title);
        a->setObjectName(QStringLiteral("actExport_") + f.suffix);
        // The format is copied because the lambda outlives the loop's reference.
        const ExportFormat format = f.format;
        connect(a, &QAction::triggered, this, [this, format] { exportWithDialog(format); });
    }
    m_btnExport->setMenu(menu);
    m_btnExport->setPopupMode(QToolButton::InstantPopup);
    m_btnFirst = toolButton(bar, "btnFirst", QStringLiteral("首页"), QStringLiteral("首页(Home)"));
    m_btnPrev = toolButton(bar, "btnPrev", QStringLiteral("上一页"), QStringLiteral("上一页(PgUp)"));
    m_spinPage = new QSpinBox(bar);
    m_spinPage->setObjectName(QStringLiteral("spinPage"));
    m_spinPage->setMinimum(1);
    m_labelPages = new QLabel(bar);
    m_labelPages->setObjectName(QStringLiteral("labelPages"));
    m_btnNext = toolButton(bar, "btnNext", QStringLiteral("下一页"), QStringLiteral("下一页(PgDn)"));
    m_btnLast = toolButton(bar, "btnLast", QStringLiteral("末页"), QStringLiteral("末页(End)"));
    m_btnZoomOut = toolButton(bar, "btnZoomOut", QStringLiteral("缩小"), QStringLiteral("缩小(-)"));
    m_comboZoom = new QComboBox(bar);
    m_comboZoom->setObjectName(QStringLiteral("comboZoom"));
    // Negative data marks the two fitted modes, since a real zoom factor is positive.
    // updateControls relies on these two being at index 0 and 1, with the fixed steps from index
    // 2.
    m_comboZoom->addItem(QStringLiteral("页宽"), -1.0);
    m_comboZoom->addItem(QStringLiteral("整页"), -2.0);
    for (double z : kZoomSteps)
        m_comboZoom->addItem(QStringLiteral("%1%").arg(int(std::lround(z * 100))), z);
    m_btnZoomIn = toolButton(bar, "btnZoomIn", QStringLiteral("放大"), QStringLiteral("放大(+)"));
    m_btnClose = toolButton(bar, "btnClose", QStringLiteral("关闭"), QStringLiteral("关闭(Esc)"));

    h->addWidget(m_btnPrint);
    h->addWidget(m_btnExport);
    h->addSpacing(12);
    h->addWidget(m_btnFirst);
    h->addWidget(m_btnPrev);
    h->addWidget(m_spinPage);
    h->addWidget(m_labelPages);
    h->addWidget(m_btnNext);
    h->addWidget(m_btnLast);
    h->addSpacing(12);
    h->addWidget(m_btnZoomOut);
    h->addWidget(m_comboZoom);
    h->addWidget(m_btnZoomIn);
    h->addStretch(1);
    h->addWidget(m_btnClose);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollPages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);
    // The fitted zooms follow the room the view has, from its first showing
    // on (before that the scroll area has no size of its own).
    m_scroll->installEventFilter(this);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(bar);
    v->addWidget(m_scroll, 1);

    connect(m_btnPrint, &QToolButton::clicked, this, [this] { print(); });
    connect(m_btnFirst, &QToolButton::clicked, this, &ReportPreview::firstPage);
    connect(m_btnPrev, &QToolButton::clicked, this, &ReportPreview::previousPage);
    connect(m_btnNext, &QToolButton::clicked, this, &ReportPreview::nextPage);
    connect(m_btnLast, &QToolButton::clicked, this, &ReportPreview::lastPage);
    connect(m_btnZoomIn, &QToolButton::clicked, this, &ReportPreview::zoomIn);
    connect(m_btnZoomOut, &QToolButton::clicked, this, &ReportPreview::zoomOut);
    connect(m_btnClose, &QToolButton::clicked, this, &QDialog::reject);
    // The box counts from 1, m_page from 0.
    connect(m_spinPage, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    // activated comes only from the operator's choice, so updateControls can set the index without
    // changing the zoom again.
    connect(m_comboZoom, &QComboBox::activated, this, [this](int index) {
        const double z = m_comboZoom->itemData(index).toDouble();
        if (z == -1.0)
            setZoomMode(ZoomMode::PageWidth);
        else if (z == -2.0)
            setZoomMode(ZoomMode::WholePage);
        else
            setZoom(z);
    });
    updateControls();
}

// Goes back to the first page but keeps the zoom mode; currentPageChanged is not emitted here.
void ReportPreview::setReport(const PreparedReport &report)
{
    m_report = report;
    setWindowTitle(report.title.isEmpty() ? QStringLiteral("打印预览")
                                          : QStringLiteral("打印预览 - ") + report.title);
    m_page = 0;
    updateView();
    updateControls();
}

void ReportPreview::setCurrentPage(int page)
{
    // Out-of-range requests are clamped, so the paging slots need no checks: previousPage on the
    // first page asks for -1 and stays at 0, and an empty report also gives 0.
    page = qBound(0, page, qMax(0, pageCount() - 1));
    if (page == m_page && m_spinPage->value() == page + 1)
        return;
    m_page = page;
    // m_page has to be set before this, as both updates read it. The scroll bar returns to the top
    // once the new page has its size.
    updateView();
    updateControls();
    m_scroll->verticalScrollBar()->setValue(0);
    Q_EMIT currentPageChanged(m_page);
}

void ReportPreview::setZoom(double zoom)
{
    m_zoomMode = ZoomMode::Fixed;
    // The mode is already Fixed here, so effectiveZoom returns this value unchanged when
    // updateView asks for it.
    m_zoom = qBound(0.1, zoom, 8.0);
    updateView();
    updateControls();
}

// Refits the page when the scroll area is shown or resized. The event is only watched, and goes on
// to its normal handling.
bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll && (event->type() == QEvent::Resize || event->type() == QEvent::Show) &&
        m_zoomMode != ZoomMode::Fixed)
        updateView();
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    // Switching to Fixed skips this, so the last fitted zoom stays as the fixed one.
    if (mode != ZoomMode::Fixed)
        m_zoom = effectiveZoom();
    updateView();
    updateControls();
}

// Moves to the next listed step: a fitted 0.83 goes to 1.0. Above the last step it grows by a
// quarter, 4.0 to 5.0, until setZoom stops it at 8.0. The 0.001 keeps a zoom that equals a step
// but for rounding from finding that same step again.
void ReportPreview::zoomIn()
{
    const double z = effectiveZoom();
    for (double s : kZoomSteps)
        if (s > z + 0.001) {
            setZoom(s);
            return;
        }
    setZoom(z * 1.25);
}

// The reverse of zoomIn: 0.83 goes to 0.75, and below the smallest step the zoom shrinks by a
// fifth, 0.25 to 0.2, down to the limit of 0.1.
void ReportPreview::zoomOut()
{
    const double z = effectiveZoom();
    for (int i = int(std::size(kZoomSteps)) - 1; i >= 0; --i)
        if (kZoomSteps[i] < z - 0.001) {
            setZoom(kZoomSteps[i]);
            return;
        }
    setZoom(z * 0.8);
}

// Gives the stored zoom in Fixed mode or without pages, otherwise the zoom that fits the current
// page. For a 210 x 297 mm page at 96 dpi (794 x 1123 pixels) and a room of 972 x 672, whole page
// gives 672 / 1123 = 0.60. Page width gives 972 / 794 = 1.22, which is too tall, so with a
// 17-pixel scroll bar it becomes 955 / 794 = 1.20.
double ReportPreview::effectiveZoom() const
{
    if (m_zoomMode == ZoomMode::Fixed || m_report.pages.isEmpty())
        return m_zoom;
    const QSizeF page = m_report.pages.at(m_page).size * (logicalDpiX() / 25.4);  // pixels at 100 %
    // The view's room without scroll bars, less the grey margin and shadow
    // around the sheet and a pixel for rounding.
    const int margin = 2 * PageView::kGap + PageView::kShadow + 1;
    // The maximum viewport size does not depend on which scroll bars are showing now, so the fit
    // cannot flip back and forth as a bar comes and goes.
    const QSize full = m_scroll->maximumViewportSize() - QSize(margin, margin);
    double byWidth = full.width() / page.width();
    if (m_zoomMode == ZoomMode::PageWidth) {
        // A page as wide as the view is taller than it: the vertical scroll
        // bar takes its share of the width.
        if (page.height() * byWidth > full.height()) {
            const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                           m_scroll->verticalScrollBar());
            byWidth = (full.width() - bar) / page.width();
        }
        return qBound(0.1, byWidth, 8.0);
    }
    const double byHeight = full.height() / page.height();
    return qBound(0.1, qMin(byWidth, byHeight), 8.0);
}

// Stores the fitted zoom in m_zoom, so that zoom() and a later change to Fixed start from what is
// on screen. Without pages the view shrinks to one pixel and m_zoom is left alone.
void ReportPreview::updateView()
{
    if (m_report.pages.isEmpty()) {
        m_view->showPage(nullptr, 1);
        return;
    }
    m_zoom = effectiveZoom();
    // A fitted page never needs the horizontal scroll bar.
    m_scroll->setHorizontalScrollBarPolicy(m_zoomMode == ZoomMode::Fixed ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
    // Zoom 1 means real size by the screen's logical dpi, here turned into dots per mm. The page's
    // address is needed only during the call, as showPage copies the page.
    m_view->showPage(&m_report.pages.at(m_page), m_zoom * logicalDpiX() / 25.4);
}

void ReportPreview::updateControls()
{
    const int n = pageCount();
    // Signals are blocked because changing the maximum can change the value: going from page 10 to
    // a report of 3 pages would set the box to 3, and its signal would move the new report to its
    // third page.
    m_spinPage->blockSignals(true);
    // An empty report still needs a valid range, so the box stays at 1.
    m_spinPage->setMaximum(qMax(1, n));
    m_spinPage->setValue(m_page + 1);
    m_spinPage->blockSignals(false);
    m_labelPages->setText(QStringLiteral("/ 共 %1 页").arg(n));
    m_btnFirst->setEnabled(m_page > 0);
    m_btnPrev->setEnabled(m_page > 0);
    m_btnNext->setEnabled(m_page + 1 < n);
    m_btnLast->setEnabled(m_page + 1 < n);
    m_btnPrint->setEnabled(n > 0);
    m_btnExport->setEnabled(n > 0);
    // Stays -1 only for a fixed zoom that matches no listed step.
    int index = -1;
    if (m_zoomMode == ZoomMode::PageWidth)
        index = 0;
    else if (m_zoomMode == ZoomMode::WholePage)
        index = 1;
    else
        for (int i = 2; i < m_comboZoom->count(); ++i)
            if (std::fabs(m_comboZoom->itemData(i).toDouble() - m_zoom) < 0.001)
                index = i;
    if (index < 0) {
        m_comboZoom->setEditable(false);
        // With no entry selected the box shows its placeholder, so a zoom of 5.0 reads 500%.
        m_comboZoom->setCurrentIndex(-1);
        m_comboZoom->setPlaceholderText(QStringLiteral("%1%").arg(int(std::lround(m_zoom * 100))));
    } else {
        m_comboZoom->setCurrentIndex(index);
    }
}

bool ReportPreview::print() { return printWithDialog(m_report, this); }

// Uses a general message when the exporter fails without giving a reason.
bool ReportPreview::exportTo(ExportFormat format, const QString &path)
{
    QString error;
    if (!exportReport(m_report, format, path, &error)) {
        jxc::prompt().information(error.isEmpty() ? QStringLiteral("导出失败！") : error);
        return false;
    }
    return true;
}

void ReportPreview::exportWithDialog(ExportFormat format)
{
    const ExportFormatInfo &info = exportFormatInfo(format);
    QString name = m_report.title.isEmpty() ? QStringLiteral("报表") : m_report.title;
    name += QLatin1Char('.') + info.suffix;
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("导出为") + info.title, documentsPath(name), info.filter);
    // An empty path means the operator cancelled the dialog.
    if (path.isEmpty())
        return;
    QString file = path;
    // A name typed without a suffix gets the format's own. A typed suffix is kept and does not
    // change the format exported.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + info.suffix;
    exportTo(format, file);
}

// Keys not handled here, and P without Ctrl, go to QDialog, which closes the window on Esc.
void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        previousPage();
        return;
    case Qt::Key_Home:
        firstPage();
        return;
    case Qt::Key_End:
        lastPage();
        return;
    case Qt::Key_Plus:
    // The equals key counts as plus, so zooming in needs no Shift where the two share a key.
    case Qt::Key_Equal:
        zoomIn();
        return;
    case Qt::Key_Minus:
        zoomOut();
        return;
    case Qt::Key_P:
        if (event->modifiers() & Qt::ControlModifier) {
            print();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_zoomMode != ZoomMode::Fixed)
        updateView();
}

// Only a cancelled preparation is caught here; other exceptions reach the caller. A preview blocks
// until it is closed and then returns true, whether or not anything was printed from it.
bool runReport(const Report &report, PrintMode mode, QWidget *parent)
{
    PreparedReport prepared;
    try {
        prepared = report.prepare();
    } catch (const OperationCancelled &) {
        prompt().information(kOperationCancelledText);
        return false;
    }
    switch (mode) {
    case PrintMode::Preview: {
        ReportPreview preview(prepared, parent);
        preview.showMaximized();
        preview.exec();
        return true;
    }
    case PrintMode::PrintWithDialog:
        return printWithDialog(prepared, parent);
    case PrintMode::PrintAtOnce:
        return printAtOnce(prepared);
    }
    return false;
}

// The same field list sets up the dataset and the reading, so values match columns by position.
// Rows read before a cancel are dropped: no value means cancelled, while an empty dataset means
// the grid had no rows to give.
std::optional<ReportDataset> gridRowsForPrint(const DataGrid &grid)
{
    const QStringList fields = grid.fields();
    ReportDataset data(fields, {});
    try {
        grid.forEachRow(fields, [&data](int, const QVariantList &values) { data.appendRow(values); },
                        kReadingPrintRowsText);
    } catch (const OperationCancelled &) {
        prompt().information(kOperationCancelledText);
        return std::nullopt;
    }
    return data;
}

} // namespace jxc::report
