// Progress that runs an action when a wait's note reports its n-th step
// (and cancels as ScriptedProgress does): another desk's move made while
// this one waits.
#pragma once

#include "core/db/progress.h"

#include <functional>
#include <utility>

namespace jxctest {

class StepAction : public jxc::ScriptedProgress {
public:
    StepAction(int at, std::function<void()> action) : m_at(at), m_action(std::move(action)) {}
    bool step(qint64 done) override
    {
        if (++m_steps == m_at)
            m_action();
        return ScriptedProgress::step(done);
    }

private:
    int m_at;
    std::function<void()> m_action;
    int m_steps = 0;
};

} // namespace jxctest
