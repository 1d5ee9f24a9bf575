// The preview window: page navigation, zoom, the export menu, export and
// print from the window.
#include "testregistry.h"

#include "reporttestutil.h"

#include "core/base/prompt.h"
#include "report/reportpreview.h"
#include "report/reportprint.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace jxc::report;

namespace {

// Drives the preview window the way a user does, by clicking its buttons, pressing keys and
// resizing it, and compares the page, zoom and messages that follow. The slots work on the
// prepared report built here, and each opens its own window, so no state passes from one to the
// next. Widgets are found by object name, which makes those names part of what the window must
// keep. The export and print slots listen to the prompts and the print dialog through replacements
// set up before the action.
PreparedReport threePages()
{
    Report r;
    r.description = QStringLiteral("测试清单");
    r.setDataset(QStringLiteral("ds"), reporttest::numberedLines(100));
    // The row height sets the page count: a printable height of 277 mm takes 46 rows of 6 mm, so
    // 100 rows spread as 46, 46 and 8. Navigation, export and print all expect three pages.
    ReportBand &data = r.page.addBand(BandType::MasterData, 6);
    data.dataset = QStringLiteral("ds");
    data.addText(QRectF(0, 0, 60, 6), QStringLiteral("[ds.\"name\"]"));
    const PreparedReport p = r.prepare();
    return p;
}

} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A name that is not found gives null and a warning with that name, as callers mostly use the
    // result at once.
    template <class T> static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qWarning("missing child %s", name);
        return c;
    }

private Q_SLOTS:
    void navigation()
    {
        const PreparedReport report = threePages();
        QCOMPARE(report.pageCount(), 3);
        ReportPreview preview(report);
        preview.show();
        QCOMPARE(preview.windowTitle(), QStringLiteral("打印预览 - 测试清单"));
        auto *prev = child<QToolButton>(preview, "btnPrev");
        auto *next = child<QToolButton>(preview, "btnNext");
        auto *first = child<QToolButton>(preview, "btnFirst");
        auto *last = child<QToolButton>(preview, "btnLast");
        auto *spin = child<QSpinBox>(preview, "spinPage");
        QCOMPARE(child<QLabel>(preview, "labelPages")->text(), QStringLiteral("/ 共 3 页"));

        // currentPage() counts from 0 while the spin box shows pages from 1, so page 1 here goes
        // with spin value 2 below.
        QCOMPARE(preview.currentPage(), 0);
        QVERIFY(!prev->isEnabled() && !first->isEnabled() && next->isEnabled() && last->isEnabled());
        next->click();
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(spin->value(), 2);
        QVERIFY(prev->isEnabled() && next->isEnabled());
        last->click();
        QCOMPARE(preview.currentPage(), 2);
        QVERIFY(!next->isEnabled() && !last->isEnabled());
        // The button is disabled on the last page, and click() does nothing on a disabled button,
        // so the page must stay at 2.
        next->click();
        QCOMPARE(preview.currentPage(), 2);
        spin->setValue(1);
        QCOMPARE(preview.currentPage(), 0);
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 1);
        QTest::keyClick(&preview, Qt::Key_End);
        QCOMPARE(preview.currentPage(), 2);
        QTest::keyClick(&preview, Qt::Key_Home);
        QCOMPARE(preview.currentPage(), 0);
    }

    void zoom()
    {
        ReportPreview preview(threePages());
        preview.resize(800, 600);
        preview.show();
        QCOMPARE(preview.zoomMode(), ReportPreview::ZoomMode::PageWidth);
        // An explicit factor leaves the page width mode the window opens in, so the width below
        // depends on the screen resolution and not on the window.
        preview.setZoom(1.0);
        QWidget *view = preview.findChild<QWidget *>(QStringLiteral("pageView"));
        QVERIFY(view);
        const int width100 = view->width();
        // The view is 24 pixels wider than the page itself. At 96 dpi, 210 mm come to 794 pixels,
        // so the view would be 818 wide; one pixel is allowed for rounding.
        QVERIFY2(std::abs(width100 - 24 - qRound(210 * preview.logicalDpiX() / 25.4)) <= 1, qPrintable(QString::number(width100)));
        child<QToolButton>(preview, "btnZoomIn")->click();
        QCOMPARE(preview.zoom(), 1.25);
        QVERIFY(view->width() > width100);
        child<QToolButton>(preview, "btnZoomOut")->click();
        // Two steps down from 1.25 pass through 1.0 and end at 0.75.
        child<QToolButton>(preview, "btnZoomOut")->click();
        QCOMPARE(preview.zoom(), 0.75);
        auto *combo = child<QComboBox>(preview, "comboZoom");
        QCOMPARE(combo->currentText(), QStringLiteral("75%"));
        preview.setZoomMode(ReportPreview::ZoomMode::WholePage);
        QCOMPARE(combo->currentText(), QStringLiteral("整页"));
        QVERIFY(view->height() <= preview.height());
    }

    // Shown without a window manager to maximise it, the preview opens at
    // page width at once, and page width never needs the horizontal bar.
    void opensAtPageWidthWithoutHorizontalScrollBar()
    {
        ReportPreview preview(threePages());
        preview.resize(900, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto *scroll = child<QScrollArea>(preview, "scrollPages");
        QWidget *view = preview.findChild<QWidget *>(QStringLiteral("pageView"));
        QCOMPARE(preview.zoomMode(), ReportPreview::ZoomMode::PageWidth);
        // The view may be up to 12 pixels narrower than the viewport but never wider, as any
        // excess would bring up the horizontal bar.
        auto fillsTheWidth = [&] {
            return view->width() <= scroll->viewport()->width() && view->width() >= scroll->viewport()->width() - 12;
        };
        QVERIFY2(fillsTheWidth(), qPrintable(QStringLiteral("%1 in %2").arg(view->width()).arg(scroll->viewport()->width())));
        // The vertical bar takes its space from the viewport, so a width worked out before it
        // appeared would be too large.
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());

        preview.resize(1200, 760);
        // The new size may reach the layout only through the event loop, hence the repeated check
        // instead of a single one.
        QTRY_VERIFY(fillsTheWidth());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        // At three times its size the page is wider than the window. This shows that the
        // horizontal bar can appear at all, which gives the checks for its absence their meaning.
        preview.setZoom(3.0);
        QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
        child<QComboBox>(preview, "comboZoom")->setCurrentIndex(0);
        preview.setZoomMode(ReportPreview::ZoomMode::PageWidth);
        QTRY_VERIFY(fillsTheWidth());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    }

    // The list is compared as a whole, so a new format, another title or a changed order has to be
    // entered here too.
    void exportMenuOffersEveryFormat()
    {
        ReportPreview preview(threePages());
        QMenu *menu = child<QToolButton>(preview, "btnExport")->menu();
        QVERIFY(menu);
        QStringList titles;
        for (QAction *a : menu->actions())
            titles.append(a->text());
        QCOMPARE(titles, QStringList({QStringLiteral("PDF文件"), QStringLiteral("Excel文件"), QStringLiteral("HTML文件"),
                                      QStringLiteral("RTF文件"), QStringLiteral("JPEG图片"), QStringLiteral("PNG图片")}));
    }

    void exportFromThePreview()
    {
        // The prompter is in place before the export, so messages are recorded. A successful
        // export reports nothing; a failed one returns false and shows exactly one message.
        jxc::ScriptedPrompter prompter;
        ReportPreview preview(threePages());
        const QString path = m_dir.filePath(QStringLiteral("preview.pdf"));
        QVERIFY(preview.exportTo(ExportFormat::Pdf, path));
        QCOMPARE(reporttest::pdfPages(path).size(), 3);
        QVERIFY(prompter.records().isEmpty());
        // The folders missing/dir are not created anywhere, so the file cannot be opened for
        // writing.
        QVERIFY(!preview.exportTo(ExportFormat::Html, m_dir.filePath(QStringLiteral("missing/dir/x.html"))));
        QCOMPARE(prompter.records().size(), 1);
        QVERIFY(prompter.lastText().startsWith(QStringLiteral("不能写入文件")));
    }

    void printButtonOpensThePrinterDialog()
    {
        int asked = 0;
        int pageCount = 0;
        QWidget *parentSeen = nullptr;
        // Takes the place of the real dialog, which would wait for a user, and notes what it was
        // called with.
        auto old = setPrintDialogRunner([&](QPrinter &, int pages, QWidget *parent) {
            ++asked;
            pageCount = pages;
            parentSeen = parent;
            return false;
        });
        ReportPreview preview(threePages());
        child<QToolButton>(preview, "btnPrint")->click();
        QTest::keyClick(&preview, Qt::Key_P, Qt::ControlModifier);
        // The old runner goes back before the comparisons. A failing QCOMPARE leaves the slot at
        // once, and the lambda refers to local variables that would then be gone.
        setPrintDialogRunner(old);
        // One call from the button and one from Ctrl+P.
        QCOMPARE(asked, 2);
        QCOMPARE(pageCount, 3);
        QCOMPARE(parentSeen, &preview);
    }
};

JXC_TEST_CLASS(TestReportPreview)
#include "tst_reportpreview.moc"
