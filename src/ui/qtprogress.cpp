#include "ui/qtprogress.h"

#include "core/db/deskline.h"

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace jxc {

namespace {

// The dialog shows after this long; shorter operations never show one.
constexpr int kShowAfterMs = 1000;
// How often the dialog is brought up to date (and events are processed).
constexpr qint64 kUpdateEveryMs = 40;

// QProgressDialog shows itself from setValue() only when its value moves;
// forceShow() lets a dialog whose value stands still show all the same.
class ProgressDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    using QProgressDialog::forceShow;
};

} // namespace

struct QtProgress::Running {
    std::unique_ptr<ProgressDialog> dialog;
    QElapsedTimer clock;
    qint64 lastUpdate = -kUpdateEveryMs;
    double scale = 1.0;  // the dialog counts in int
    bool busy = false;   // no step count: a moving busy bar
    QString label;
};

QtProgress::QtProgress()
{
    // A note under the label of the running operation (a wait's seconds
    // and who it waits for).
    db::setProgressNoteSink([this](const QString &text) {
        if (m_running.isEmpty())
            return;
        Running &r = *m_running.last();
        r.dialog->setLabelText(text.isEmpty() ? r.label : r.label + QLatin1Char('\n') + text);
    });
}

QtProgress::~QtProgress() { db::setProgressNoteSink({}); }

void QtProgress::begin(const QString &label, qint64 total)
{
    auto r = std::make_shared<Running>();
    // An operation that cannot count its steps shows a busy bar (range 0..0).
    r->busy = total <= 0;
    const qint64 maximum = r->busy ? 0 : total;
    r->scale = maximum > std::numeric_limits<int>::max() ? double(std::numeric_limits<int>::max()) / double(maximum) : 1.0;
    r->dialog = std::make_unique<ProgressDialog>(label, QStringLiteral("取消"), 0, int(double(maximum) * r->scale),
                                                 QApplication::activeWindow());
    r->dialog->setObjectName(QStringLiteral("dlgProgress"));
    r->dialog->setWindowTitle(QStringLiteral("系统提示"));
    r->dialog->setWindowModality(Qt::WindowModal);
    r->dialog->setMinimumDuration(kShowAfterMs);
    r->dialog->setAutoClose(false);
    r->dialog->setAutoReset(false);
    r->dialog->setValue(0);
    r->label = label;
    r->clock.start();
    m_running.append(r);
}

bool QtProgress::step(qint64 done)
{
    if (m_running.isEmpty())
        return true;
    Running &r = *m_running.last();
    const qint64 now = r.clock.elapsed();
    if (now - r.lastUpdate >= kUpdateEveryMs) {
        r.lastUpdate = now;
        // A window-modal dialog processes events in setValue: the window
        // repaints and the cancel button answers.
        if (!r.busy)
            r.dialog->setValue(std::min(int(double(done) * r.scale), r.dialog->maximum()));
        // A busy bar, or a count that stands still, never moves the value:
        // the dialog is shown after its delay all the same and kept
        // answering, so its 取消 can always be reached.
        if (!r.dialog->isVisible() && now >= kShowAfterMs)
            r.dialog->forceShow();
        if (r.dialog->isVisible())
            QCoreApplication::processEvents();
    }
    return !r.dialog->wasCanceled();
}

void QtProgress::end()
{
    if (!m_running.isEmpty())
        m_running.removeLast();
}

} // namespace jxc
