/*
 * Keeps one program-wide reporter behind a pointer that falls back to a silent object, so callers
 * need no null test. A scope passes its calls to the reporter installed at that moment and turns a
 * refused step into an exception. Scripted reporters install themselves and put back their
 * predecessor, so nested ones must end in reverse order.
 */
#include "core/db/progress.h"

namespace jxc {

namespace {

class SilentProgress : public Progress {
public:
    void begin(const QString &, qint64) override {}
    bool step(qint64) override { return true; }
    void end() override {}
};

SilentProgress g_silent;
Progress *g_progress = &g_silent;

} // namespace

Progress &progress() { return *g_progress; }

Progress *setProgress(Progress *reporter)
{
    Progress *previous = g_progress == &g_silent ? nullptr : g_progress;
    g_progress = reporter ? reporter : &g_silent;
    return previous;
}

ProgressScope::ProgressScope(const QString &label, qint64 total) { progress().begin(label, total); }

ProgressScope::~ProgressScope() { progress().end(); }

void ProgressScope::step(qint64 done)
{
    if (!progress().step(done))
        throw OperationCancelled();
}

ScriptedProgress::ScriptedProgress() { m_previous = setProgress(this); }

ScriptedProgress::~ScriptedProgress() { setProgress(m_previous); }

void ScriptedProgress::begin(const QString &label, qint64 total) { m_records.append({label, total, 0, false}); }

bool ScriptedProgress::step(qint64 done)
{
    if (m_records.isEmpty())
        return true;
    Record &r = m_records.last();
    r.lastDone = done;
    if (m_cancelAt >= 0 && done >= m_cancelAt && (m_cancelLabel.isEmpty() || m_cancelLabel == r.label)) {
        // Clearing the mark makes the cancel happen only once.
        m_cancelAt = -1;
        return false;
    }
    return true;
}

void ScriptedProgress::end()
{
    if (!m_records.isEmpty())
        m_records.last().ended = true;
}

} // namespace jxc
