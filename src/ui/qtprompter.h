// The prompt interface shown as Qt message boxes.
#pragma once

#include "core/base/prompt.h"

class QMessageBox;
class QWidget;

namespace jxc {

// The window a prompt opens over: the modal window in front, else the active one.
QWidget *promptParent();
// The least width of a box whose title bar shows `title` whole.
int titleWidth(const QString &title);
// Keeps `box` at least titleWidth() wide.
void fitTitle(QMessageBox &box);

class QtPrompter : public Prompter {
public:
    void information(const QString &text, const QString &title, PromptIcon icon) override;
    bool question(const QString &text, const QString &title, PromptIcon icon) override;
    PromptAnswer questionYesNoCancel(const QString &text, const QString &title, PromptIcon icon) override;
    void errorBox(const QString &text, const QString &title) override;
    std::optional<QString> password(const QString &text, const QString &title) override;
};

} // namespace jxc
