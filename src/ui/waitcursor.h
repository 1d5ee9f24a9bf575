// The wait cursor over a query that may run long: set for the lifetime of
// the guard and restored when it ends, also when the query throws. Guards
// nest: the cursor comes back only when the outermost one ends.
#pragma once

namespace jxc {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_set = false;
};

} // namespace jxc
