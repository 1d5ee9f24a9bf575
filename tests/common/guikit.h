// Helpers of the window tests of every suite that links the document frame:
// modal dialogs run by a script instead of exec(), reports captured instead
// of previewed or printed, lookups of a window's controls by their object
// names, rows of a grid found and selected, screenshots.
#pragma once

#include "core/db/db.h"
#include "hosttool.h"
#include "docframe/docprint.h"
#include "masterdata/mdcommon.h"
#include "report/reportexport.h"
#include "report/reportmodel.h"
#include "report/reportpreview.h"

#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

namespace guikit {

// Every modal dialog opened through masterdata::runDialog goes to the
// handler queued for its objectName (first in, first out); a dialog without
// a handler is closed at once (rejected). The dialog is shown (so its
// activation runs) before the handler is called.
class DialogScript {
public:
    using Handler = std::function<void(QDialog *dialog)>;
    DialogScript()
    {
        m_previous = jxc::masterdata::setDialogRunner([this](QDialog *d) {
            shown << d->objectName();
            d->setResult(QDialog::Rejected);
            d->show();
            QList<Handler> &queue = m_handlers[d->objectName()];
            if (!queue.isEmpty()) {
                const Handler h = queue.takeFirst();
                h(d);
            }
            const int result = d->result();
            d->hide();
            return result;
        });
    }
    ~DialogScript() { jxc::masterdata::setDialogRunner(m_previous); }
    void on(const QString &name, Handler h) { m_handlers[name].append(std::move(h)); }
    QStringList shown;

private:
    QHash<QString, QList<Handler>> m_handlers;
    jxc::masterdata::DialogRunner m_previous;
};

// Reports handed to the preview or the printer are kept here.
class ReportCapture {
public:
    struct Run {
        jxc::report::Report report;
        jxc::report::PrintMode mode;
        QString templateName() const { return QFileInfo(report.fileName()).fileName(); }
    };
    ReportCapture()
    {
        m_previous = jxc::docframe::setReportRunner(
            [this](const jxc::report::Report &r, jxc::report::PrintMode m, QWidget *) {
                runs.append({r, m});
                return true;
            });
    }
    ~ReportCapture() { jxc::docframe::setReportRunner(m_previous); }
    QList<Run> runs;

private:
    jxc::docframe::ReportRunner m_previous;
};

template <class T> T *child(QObject *parent, const char *name)
{
    T *c = parent->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

inline void click(QObject *parent, const char *name) { child<QAbstractButton>(parent, name)->click(); }

// The first row of `grid` whose `field` shows `value`; -1 when none.
inline int rowOf(jxc::DataGrid *grid, const QString &field, const QString &value)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->text(r, field) == value)
            return r;
    return -1;
}

// What `field` shows in every row of `grid`, top to bottom.
inline QStringList columnTexts(jxc::DataGrid *grid, const QString &field)
{
    QStringList values;
    for (int r = 0; r < grid->rowCount(); ++r)
        values << grid->text(r, field);
    return values;
}

// The texts of `fields` in every row of `grid`, each row as "a|b|c".
inline QStringList gridRows(const jxc::DataGrid *grid, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields)
            cells << grid->text(r, f);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Selects the rows of `grid` whose g_sn is in `codes` (and makes the first current).
inline void selectGoods(jxc::DataGrid *grid, const QStringList &codes)
{
    QItemSelectionModel *sel = grid->view()->selectionModel();
    sel->clearSelection();
    bool first = true;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (!codes.contains(grid->text(r, QStringLiteral("g_sn"))))
            continue;
        if (first)
            grid->setCurrentRow(r);
        first = false;
        sel->select(grid->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Picks `goods` through a document window's goods browser (its "btnAddOld"
// opens the dialog `browser`); the line dialog `lineDialog` answers each pick
// with `qty`.
inline void pickThroughBrowser(QWidget *window, DialogScript &dialogs, const QString &browser,
                               const QString &lineDialog, const QString &goods, double qty)
{
    dialogs.on(browser, [goods](QDialog *d) {
        selectGoods(child<jxc::DataGrid>(d, "cxGridView"), {goods});
        click(d, "btnSele");
        click(d, "btnOK");
    });
    dialogs.on(lineDialog, [qty](QDialog *d) {
        child<jxc::CurrencyEdit>(d, "tsl")->setValue(qty);
        click(d, "btnOK");
    });
    click(window, "btnAddOld");
}

// A screenshot of `w` as /tmp/shots/<file>.png, after the event loop ran
// (footers are computed then).
inline void shot(QWidget *w, const QString &file)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    QTest::qWait(50);
    QCoreApplication::processEvents();
    w->grab().save(QStringLiteral("/tmp/shots/%1.png").arg(file));
}

// The text of a report exported to PDF, as pdftotext reads it, with all
// white space (full-width spaces too) removed: pdftotext spaces the text by
// the gaps it sees, not by the spaces of the text. Empty when the export fails.
inline QString pdfText(const jxc::report::Report &r)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    if (!jxc::report::exportPdf(r.prepare(), path))
        return QString();
    const jxctest::HostToolRun p = jxctest::runHostTool(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    return QString::fromUtf8(p.output).remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
}

// Copies the shipped templates matching `patterns` into the report folder
// of the program folder in use (the test's set), where the windows load them.
inline void installTemplates(const QStringList &patterns)
{
    const QString folder = QDir(jxc::db::programFolder()).filePath(QStringLiteral("report"));
    QDir().mkpath(folder);
    const QDir source(QStringLiteral(JXC_SOURCE_DIR "/report"));
    for (const QString &f : source.entryList(patterns, QDir::Files))
        QFile::copy(source.filePath(f), folder + QLatin1Char('/') + f);
}

// Keys as the operator types them: into whatever holds the focus.
inline QWidget *focused()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        qFatal("no widget holds the focus");
    return w;
}
inline void type(const QString &text) { QTest::keyClicks(focused(), text); }
inline void key(Qt::Key k) { QTest::keyClick(focused(), k); }
// What the window manager does when a window opens or gets back to the
// front (the offscreen platform does not activate windows by itself).
inline void activate(QWidget *w)
{
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        qWarning("%s is not active", qPrintable(w->objectName()));
}

} // namespace guikit
