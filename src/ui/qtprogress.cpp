#include "ui/qtprogress.h"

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

} // namespace

struct QtProgress::Running {
    std::unique_ptr<QProgressDialog> dialog;
    QElapsedTimer clock;
    qint64 lastUpdate = -kUpdateEveryMs;
    double scale = 1.0;  // the dialog counts in int
};

QtProgress::QtProgress() = default;

QtProgress::~QtProgress() = default;

void QtProgress::begin(const QString &label, qint64 total)
{
    auto r = std::make_shared<Running>();
    const qint64 maximum = std::max<qint64>(total, 0);
    r->scale = maximum > std::numeric_limits<int>::max() ? double(std::numeric_limits<int>::max()) / double(maximum) : 1.0;
    // An operation of unknown length (total 0) shows a busy bar.
    r->dialog = std::make_unique<QProgressDialog>(label, QStringLiteral("取消"), 0, int(double(maximum) * r->scale),
                                                  QApplication::activeWindow());
    r->dialog->setObjectName(QStringLiteral("dlgProgress"));
    r->dialog->setWindowTitle(QStringLiteral("系统提示"));
    r->dialog->setWindowModality(Qt::WindowModal);
    r->dialog->setMinimumDuration(kShowAfterMs);
    r->dialog->setAutoClose(false);
    r->dialog->setAutoReset(false);
    r->dialog->setValue(0);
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
        // A busy bar takes any value: a new one each time keeps the events coming.
        const int maximum = r.dialog->maximum();
        r.dialog->setValue(maximum == 0 ? int(done % std::numeric_limits<int>::max())
                                        : std::min(int(double(done) * r.scale), maximum));
    }
    return !r.dialog->wasCanceled();
}

void QtProgress::end()
{
    if (!m_running.isEmpty())
        m_running.removeLast();
}

} // namespace jxc
