// The prompt interface shown as Qt message boxes.
#pragma once

#include "core/prompt.h"

class QWidget;

namespace jxc {

class QtPrompter : public Prompter {
public:
    void information(const QString &text, const QString &title, PromptIcon icon) override;
    bool question(const QString &text, const QString &title, PromptIcon icon) override;
    PromptAnswer questionYesNoCancel(const QString &text, const QString &title, PromptIcon icon) override;
    void errorBox(const QString &text, const QString &title) override;
};

} // namespace jxc
