// The module windows that the main window opens, keyed by window name
// ("TF_Cgjh", "TF_Kccx",...). Each window is created on first use, kept
// until the registry goes and shown modally on every use.
//
// Every module window is declared with its caption (declareModuleWindows);
// a declared window without a factory is a function not yet available: its
// buttons show a notice. Making a window available is one line in
// registerModuleWindows (modulewindows.cpp):
//
// registry.add("TF_Cgjh", [] { return new TF_Cgjh; });
#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "ui/windowopener.h"

class QWidget;

namespace jxc {


class WindowRegistry {
public:
    using Factory = std::function<QDialog *()>;
    using ShowFunction = std::function<void(QDialog *)>;

    WindowRegistry();
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry &) = delete;
    WindowRegistry &operator=(const WindowRegistry &) = delete;

    // A known window and its caption (what its buttons are labelled with).
    void declare(const QString &name, const QString &caption);
    // The window's factory; declares the name when it was not.
    void add(const QString &name, Factory factory);

    bool contains(const QString &name) const;
    bool isAvailable(const QString &name) const;
    QString caption(const QString &name) const;
    QStringList names() const;

    // The window, created on first use (parent: the registry's parent
    // widget); nullptr when it is not available.
    QDialog *window(const QString &name);
    // The window when it has been created, else nullptr.
    QDialog *existingWindow(const QString &name) const;

    // Shows the window modally. A window not yet available shows the notice
    // kNotAvailableText instead. True when a window was shown.
    bool open(const QString &name);
    // The same, but a window not yet available is passed over silently.
    bool openIfAvailable(const QString &name);
    // The purchase and sales windows: gDocFirstShow := "0" and gZdthDjh
    // cleared before `documentWindow` shows; when it leaves a document number
    // in gZdthDjh (a whole-document return), `returnWindow` is shown next;
    // gZdthDjh is cleared at the end.
    void openWithReturn(const QString &documentWindow, const QString &returnWindow);

    void setParentWidget(QWidget *parent) { m_parent = parent; }
    // How a window is shown; QDialog::exec() unless replaced (tests).
    void setShowFunction(ShowFunction show);

private:
    struct Entry {
        QString caption;
        Factory factory;
        QPointer<QDialog> window;
    };
    QHash<QString, Entry> m_entries;
    QStringList m_order;
    QWidget *m_parent = nullptr;
    ShowFunction m_show;
};

// Declares every module window of the system with its caption.
void declareModuleWindows(WindowRegistry &registry);
// Declares them and adds the factories of the windows built so far.
void registerModuleWindows(WindowRegistry &registry);

} // namespace jxc
