// Helpers of the road tests, which run the program from its login offscreen:
// the ledger kit's account set with the master database beside it, a main
// form logged in as one operator, the members and steps every road test
// class shares (Road), a rights string with some positions off, and
// screenshots for the operator's eye. For suites that link the shell
// (jxc_app); RoadSet needs the ledger kit too.
#pragma once

#include "ledgerkit.h"
#include "serverlistkit.h"

#include "app/login.h"
#include "app/mainform.h"
#include "app/shellhooks.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/sets/schema.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <initializer_list>
#include <memory>
#include <utility>

namespace roadkit {

// The account set of the ledger kit with the master database beside it, so
// that the login lists it; the shipped report templates matching
// `templates` ("kcpd*.fr3") go to the program's report folder, so that the
// prints load what the program ships. On server runs the login lists the
// set as a server set.
struct RoadSet {
    ledgerkit::LedgerSet set;
    std::unique_ptr<jxctest::ListedServerSet> listed;
    explicit RoadSet(const QStringList &templates = {})
    {
        jxc::schema::createMasterDatabase(jxc::db::masterDatabasePath());
        if (jxctest::onServer())
            listed = std::make_unique<jxctest::ListedServerSet>(set.serverDatabase());
        if (templates.isEmpty())
            return;
        const QString folder = QFileInfo(set.path()).absolutePath() + QStringLiteral("/../report");
        QDir().mkpath(folder);
        const QDir source(QStringLiteral(JXC_SOURCE_DIR "/report"));
        for (const QString &f : source.entryList(templates, QDir::Files))
            QFile::copy(source.filePath(f), folder + QLatin1Char('/') + f);
    }
};

// A new main form logged in as `name` (empty password), the after-login
// timer stopped and every window shown without a modal loop. Stops the test
// run when the login does not take that operator.
inline std::unique_ptr<jxc::TF_MainForm> startLoggedIn(const QString &name)
{
    auto form = std::make_unique<jxc::TF_MainForm>();
    form->setTerminate([] {});
    jxc::TF_MainForm *f = form.get();
    QTimer::singleShot(0, f, [f, name] {
        jxc::TF_Login *dialog = f->loginDialog();
        dialog->findChild<QComboBox *>(QStringLiteral("comAdmin"))->setCurrentText(name);
        dialog->findChild<QLineEdit *>(QStringLiteral("tpwd"))->setText(QString());
        dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    if (!form->startUp())
        qFatal("login failed");
    form->afterLoginTimer()->stop();
    form->registry().setShowFunction([](QDialog *d) { d->show(); });
    if (jxc::ctx().gAdminName != name)
        qFatal("logged in as someone else");
    return form;
}

// What a road test class holds besides its own: the account set of the road
// (`Set`), the scripted prompter and the main form once logged in. The class
// derives from QObject first and from Road<Set>; its init() calls
// startRoad() (with the set's arguments) before its own data, its cleanup()
// endRoad().
template <class Set>
class Road {
protected:
    std::unique_ptr<Set> m_set;
    std::unique_ptr<jxc::ScriptedPrompter> m_prompter;
    std::unique_ptr<jxc::TF_MainForm> m_form;

    // The shell hooks emptied, a new set and a new prompter.
    template <class... Args>
    void startRoad(Args &&...args)
    {
        jxc::shellHooks() = jxc::ShellHooks();
        m_set = std::make_unique<Set>(std::forward<Args>(args)...);
        m_prompter = std::make_unique<jxc::ScriptedPrompter>();
    }
    // The main form, the prompter and the set gone, in that order; the shell
    // hooks emptied.
    void endRoad()
    {
        m_form.reset();
        m_prompter.reset();
        m_set.reset();
        jxc::shellHooks() = jxc::ShellHooks();
    }
    // A main form logged in as `name` (see startLoggedIn), the prompter's
    // record cleared of what the login asked.
    void logIn(const QString &name)
    {
        m_form = startLoggedIn(name);
        m_prompter->clear();
    }
    // Clicks the main form's button `button`; the window registered as
    // `form` afterwards, null when none opened.
    template <class W>
    W *open(const char *button, const QString &form)
    {
        m_form->findChild<QAbstractButton *>(QString::fromLatin1(button))->click();
        return qobject_cast<W *>(m_form->registry().existingWindow(form));
    }
    // Logs in as `name` and opens the window `form` by its button.
    template <class W>
    W *loginAndOpen(const QString &name, const char *button, const QString &form)
    {
        logIn(name);
        return open<W>(button, form);
    }
};

// A rights string of 32 places, all granted but the (1-based) positions given.
inline QString rightsWithout(std::initializer_list<int> positions)
{
    QString rights(32, QLatin1Char('1'));
    for (int p : positions)
        rights[p - 1] = QLatin1Char('0');
    return rights;
}

// `w` grabbed to $JXC_SCREENSHOTS/<file>.png when that variable names a folder.
inline void screenshot(QWidget *w, const QString &file)
{
    const QString folder = qEnvironmentVariable("JXC_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(50);
    QCoreApplication::processEvents();
    w->grab().save(folder + QLatin1Char('/') + file + QStringLiteral(".png"));
}

} // namespace roadkit
