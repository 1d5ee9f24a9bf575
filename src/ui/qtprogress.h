// The progress interface shown as a progress dialog: it appears once an
// operation has run for about a second, keeps the window painting while the
// operation runs, and its "取消" button asks the operation to stop.
#pragma once

#include "core/db/progress.h"

#include <QElapsedTimer>
#include <QList>
#include <memory>

class QProgressDialog;

namespace jxc {

class QtProgress : public Progress {
public:
    QtProgress();
    ~QtProgress() override;
    void begin(const QString &label, qint64 total) override;
    bool step(qint64 done) override;
    void end() override;

private:
    struct Running;
    QList<std::shared_ptr<Running>> m_running;
};

} // namespace jxc
