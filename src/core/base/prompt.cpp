/*
 * Keeps the one current prompter behind prompt() and supplies two implementations: a silent
 * default, and a scripted one that records prompts and answers them from queues. g_current starts
 * at g_silent; setPrompter swaps it and hands back the old pointer, so scripted prompters can nest
 * when they are destroyed in reverse order. The pointer is a plain one, without lock or ownership,
 * so an installed prompter must outlive its use.
 */
#include "core/base/prompt.h"

namespace jxc {

namespace {
class SilentPrompter : public Prompter {
public:
    void information(const QString &, const QString &, PromptIcon) override {}
    bool question(const QString &, const QString &, PromptIcon) override { return true; }
    PromptAnswer questionYesNoCancel(const QString &, const QString &, PromptIcon) override
    {
        return PromptAnswer::Yes;
    }
    void errorBox(const QString &, const QString &) override {}
};

SilentPrompter g_silent;
Prompter *g_current = &g_silent;
} // namespace

std::optional<QString> Prompter::password(const QString &, const QString &) { return std::nullopt; }

Prompter &prompt() { return *g_current; }

Prompter *setPrompter(Prompter *prompter)
{
    Prompter *old = g_current;
    // Null selects the silent prompter, which lets prompt() dereference the pointer without a
    // test.
    g_current = prompter ? prompter : &g_silent;
    return old;
}

// A scripted prompter installs itself for its lifetime.
ScriptedPrompter::ScriptedPrompter() { m_previous = setPrompter(this); }

ScriptedPrompter::~ScriptedPrompter()
{
    // Restores the previous prompter only while this object is still the installed one; a prompter
    // installed later stays in place.
    if (g_current == this)
        setPrompter(m_previous == &g_silent ? nullptr : m_previous);
}

PromptAnswer ScriptedPrompter::next()
{
    // The default is not used up: it answers again each time the queue is found empty.
    if (m_answers.isEmpty())
        return m_default;
    return m_answers.takeFirst();
}

void ScriptedPrompter::information(const QString &text, const QString &title, PromptIcon icon)
{
    m_records.append({QStringLiteral("information"), text, title, icon});
}

bool ScriptedPrompter::question(const QString &text, const QString &title, PromptIcon icon)
{
    m_records.append({QStringLiteral("question"), text, title, icon});
    const PromptAnswer a = next();
    // Ok counts as yes here; No and Cancel both give false.
    return a == PromptAnswer::Yes || a == PromptAnswer::Ok;
}

PromptAnswer ScriptedPrompter::questionYesNoCancel(const QString &text, const QString &title, PromptIcon icon)
{
    m_records.append({QStringLiteral("yesNoCancel"), text, title, icon});
    return next();
}

void ScriptedPrompter::errorBox(const QString &text, const QString &title)
{
    m_records.append({QStringLiteral("error"), text, title, PromptIcon::None});
}

std::optional<QString> ScriptedPrompter::password(const QString &text, const QString &title)
{
    m_records.append({QStringLiteral("password"), text, title, PromptIcon::None});
    if (m_passwords.isEmpty())
        return QString();
    return m_passwords.takeFirst();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList l;
    for (const Record &r : m_records)
        l << r.text;
    return l;
}

} // namespace jxc
