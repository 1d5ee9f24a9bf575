// Progress of long operations (imports and their staging): the logic reports
// its steps through this interface and the window layer shows them in a
// dialog that the operator can cancel. Like the prompter, one is installed
// program-wide; until a window layer installs its own, a silent one that
// never cancels stands in, so the logic runs the same without windows.
// It stands in the engine room because the engine reports through it too:
// a wait for another desk's write lock shows its note here and is stopped
// by the operator's cancel (db::detail::untilNotBusy).
#pragma once

#include "core/db/db.h"  // AppError

#include <QList>
#include <QString>

namespace jxc {

inline const QString kOperationCancelledText = QStringLiteral("操作已取消，没有做任何修改。");
// Reading the rows a list acts on (the selected ones, or every row to print).
inline const QString kReadingSelectedRowsText = QStringLiteral("正在读取选中的行……");
inline const QString kReadingPrintRowsText = QStringLiteral("正在读取要打印的数据……");

class Progress {
public:
    virtual ~Progress() = default;
    // A new operation of `total` steps begins.
    virtual void begin(const QString &label, qint64 total) = 0;
    // `done` steps are done; false when the operator asked to cancel.
    virtual bool step(qint64 done) = 0;
    // The operation ended (done, failed or cancelled).
    virtual void end() = 0;
};

// The program's progress reporter; never null.
Progress &progress();
// Installs a reporter and returns the previous one (owned by the caller).
Progress *setProgress(Progress *reporter);

// Thrown when the operator cancels: the operation undoes what it did (its
// transaction rolls back) and the caller tells the operator.
class OperationCancelled : public AppError {
public:
    OperationCancelled() : AppError(kOperationCancelledText) {}
};

// One operation's report: begin on construction, end on destruction;
// step() throws OperationCancelled when the operator cancels.
class ProgressScope {
public:
    ProgressScope(const QString &label, qint64 total);
    ~ProgressScope();
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;
    void step(qint64 done);
};

// A reporter for tests: records what was reported and cancels at a given step.
class ScriptedProgress : public Progress {
public:
    struct Record {
        QString label;
        qint64 total = 0;
        qint64 lastDone = 0;
        bool ended = false;
    };
    ScriptedProgress();
    ~ScriptedProgress() override;

    void begin(const QString &label, qint64 total) override;
    bool step(qint64 done) override;
    void end() override;

    // The next operation labelled `label` (any when empty) is cancelled
    // when it reports `done` steps.
    void cancelAt(qint64 done, const QString &label = QString())
    {
        m_cancelAt = done;
        m_cancelLabel = label;
    }
    const QList<Record> &records() const { return m_records; }

private:
    QList<Record> m_records;
    qint64 m_cancelAt = -1;
    QString m_cancelLabel;
    Progress *m_previous = nullptr;
};

} // namespace jxc
