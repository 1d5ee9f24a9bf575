// Helpers of the road tests, which run the program from its login offscreen:
// the ledger kit's account set with the master database beside it, a main
// form logged in as one operator, a rights string with some positions off,
// and screenshots for the operator's eye. For suites that link the shell
// (jxc_app) and the ledger kit.
#pragma once

#include "ledgerkit.h"

#include "app/login.h"
#include "app/mainform.h"
#include "core/context.h"
#include "core/schema.h"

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

namespace roadkit {

// The account set of the ledger kit with the master database beside it, so
// that the login lists it; the shipped report templates matching
// `templates` ("kcpd*.fr3") go to the program's report folder, so that the
// prints load what the program ships.
struct RoadSet {
    ledgerkit::LedgerSet set;
    explicit RoadSet(const QStringList &templates = {})
    {
        jxc::schema::createMasterDatabase(jxc::db::masterDatabasePath());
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
