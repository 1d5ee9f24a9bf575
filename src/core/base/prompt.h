// The one prompt interface: every message box and question of the program
// goes through it, so tests can script the answers and never block.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace jxc {

enum class PromptIcon { None, Information, Question, Warning, Error };
enum class PromptAnswer { Yes, No, Cancel, Ok };

inline const QString kTitleSystem = QStringLiteral("系统提示");
inline const QString kTitleQuestion = QStringLiteral("信息提醒");

class Prompter {
public:
    virtual ~Prompter() = default;
    // Information box: OK only, information icon.
    virtual void information(const QString &text, const QString &title = kTitleSystem,
                             PromptIcon icon = PromptIcon::Information) = 0;
    // Yes/no question: true for yes.
    virtual bool question(const QString &text, const QString &title = kTitleQuestion,
                          PromptIcon icon = PromptIcon::Information) = 0;
    // Yes/no/cancel question.
    virtual PromptAnswer questionYesNoCancel(const QString &text, const QString &title = kTitleQuestion,
                                             PromptIcon icon = PromptIcon::Information) = 0;
    // The error box of the program-wide handler: OK only, no icon.
    virtual void errorBox(const QString &text, const QString &title = kTitleSystem) = 0;
    // Asks for a password (typed hidden): what was typed, nullopt when the
    // operator cancels. A prompter that asks nobody cancels.
    virtual std::optional<QString> password(const QString &text, const QString &title = kTitleSystem);
};

// The program's prompter. Never null: until a window layer installs its own,
// a silent one answers "yes" and records nothing.
Prompter &prompt();
// Installs a prompter and returns the previous one (owned by the caller).
Prompter *setPrompter(Prompter *prompter);

// A prompter for tests: answers come from a queue, every prompt is recorded.
class ScriptedPrompter : public Prompter {
public:
    struct Record {
        QString kind;   // "information", "question", "yesNoCancel", "error"
        QString text;
        QString title;
        PromptIcon icon = PromptIcon::None;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    void information(const QString &text, const QString &title, PromptIcon icon) override;
    bool question(const QString &text, const QString &title, PromptIcon icon) override;
    PromptAnswer questionYesNoCancel(const QString &text, const QString &title, PromptIcon icon) override;
    void errorBox(const QString &text, const QString &title) override;
    // Recorded as "password"; answered from answerPassword's queue, else ''
    // (nullopt queued: cancelled).
    std::optional<QString> password(const QString &text, const QString &title) override;
    void answerPassword(const std::optional<QString> &typed) { m_passwords.append(typed); }

    // Queue answers for the next questions; an empty queue answers `defaultAnswer`.
    void answer(PromptAnswer a) { m_answers.append(a); }
    void setDefaultAnswer(PromptAnswer a) { m_default = a; }

    const QList<Record> &records() const { return m_records; }
    QStringList texts() const;
    QString lastText() const { return m_records.isEmpty() ? QString() : m_records.last().text; }
    void clear() { m_records.clear(); m_answers.clear(); m_passwords.clear(); }

private:
    PromptAnswer next();
    QList<Record> m_records;
    QList<PromptAnswer> m_answers;
    QList<std::optional<QString>> m_passwords;
    PromptAnswer m_default = PromptAnswer::Yes;
    Prompter *m_previous = nullptr;
};

} // namespace jxc
