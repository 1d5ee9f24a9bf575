/*
 * Creates dialogs lazily from factories kept by name and shows them through one replaceable
 * function, which runs them modally unless changed. Both open calls go through window(), which
 * builds the dialog on first use and hands the same one back later. openWithReturn chains two
 * windows through fields of the shared login context.
 */
#include "app/windowregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"

namespace jxc {

WindowRegistry::WindowRegistry() : m_show([](QDialog *dialog) { dialog->exec(); }) {}

WindowRegistry::~WindowRegistry()
{
    // A window already deleted, by its Qt parent for instance, reads as null here, and deleting
    // null does nothing.
    for (Entry &entry : m_entries)
        delete entry.window.data();
}

void WindowRegistry::declare(const QString &name, const QString &caption)
{
    if (!m_entries.contains(name))
        m_order.append(name);
    m_entries[name].caption = caption;
}

void WindowRegistry::add(const QString &name, Factory factory)
{
    if (!m_entries.contains(name))
        m_order.append(name);
    m_entries[name].factory = std::move(factory);
}

bool WindowRegistry::contains(const QString &name) const { return m_entries.contains(name); }

bool WindowRegistry::isAvailable(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    return it != m_entries.constEnd() && bool(it->factory);
}

QString WindowRegistry::caption(const QString &name) const { return m_entries.value(name).caption; }

QStringList WindowRegistry::names() const { return m_order; }

QDialog *WindowRegistry::window(const QString &name)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end() || !it->factory)
        return nullptr;
    if (!it->window) {
        QDialog *created = it->factory();
        // setParent without flags would clear the window type and embed the dialog in the parent,
        // so its flags are passed on; a parent set by the factory stays.
        if (created && m_parent && !created->parent())
            created->setParent(m_parent, created->windowFlags() | Qt::Dialog);
        it->window = created;
    }
    return it->window.data();
}

QDialog *WindowRegistry::existingWindow(const QString &name) const
{
    return m_entries.value(name).window.data();
}

bool WindowRegistry::open(const QString &name)
{
    QDialog *dialog = window(name);
    if (!dialog) {
        prompt().information(kNotAvailableText, kTitleSystem, PromptIcon::Information);
        return false;
    }
    m_show(dialog);
    return true;
}

bool WindowRegistry::openIfAvailable(const QString &name)
{
    QDialog *dialog = window(name);
    if (!dialog)
        return false;
    m_show(dialog);
    return true;
}

void WindowRegistry::openWithReturn(const QString &documentWindow, const QString &returnWindow)
{
    LoginContext &c = ctx();
    c.gDocFirstShow = QStringLiteral("0");
    c.gZdthDjh.clear();
    // Relies on m_show returning only after the window has closed, since the number is read right
    // after it.
    if (open(documentWindow) && !c.gZdthDjh.isEmpty())
        open(returnWindow);
    c.gZdthDjh.clear();
}

void WindowRegistry::setShowFunction(ShowFunction show)
{
    m_show = show ? std::move(show) : ShowFunction([](QDialog *dialog) { dialog->exec(); });
}

} // namespace jxc
