// A lost connection to the database server that escapes an event handler:
// the operator reads one message in the program's words, however many
// handlers meet the loss while that message is up, and the program goes on;
// the next action that meets it again is told again.
#include "testregistry.h"

#include "app/application.h"
#include "core/base/errorhandler.h"
#include "core/base/prompt.h"
#include "core/db/db.h"

#include <QTest>

using namespace jxc;

namespace {

// While its error box is up, the events let in meet further errors, as a
// message box's own event loop lets in the grid's fetches and timers.
class NestingPrompter : public ScriptedPrompter {
public:
    QList<const std::exception *> whileUp;
    void errorBox(const QString &text, const QString &title) override
    {
        ScriptedPrompter::errorBox(text, title);
        const QList<const std::exception *> errors = std::exchange(whileUp, {});
        for (const std::exception *e : errors)
            Application::handleEscapedError(e);
    }
};

} // namespace

class TestLostConnection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toldOnceWhileTheMessageIsUp()
    {
        NestingPrompter prompter;
        const ServerConnectionLost lost(false);
        const ServerConnectionLost commitLost(true);
        const AppError other(QStringLiteral("另一个错误"));
        QVERIFY(!classifyUnhandledError(lost).terminate);
        QVERIFY(!classifyUnhandledError(commitLost).terminate);

        prompter.whileUp = {&lost, &commitLost, &other};
        Application::handleEscapedError(&lost);
        QCOMPARE(prompter.texts(), QStringList({kServerConnectionLostText, QStringLiteral("另一个错误")}));
        // The next action that meets the loss, after the box was closed.
        Application::handleEscapedError(&commitLost);
        QCOMPARE(prompter.texts().size(), 3);
        QCOMPARE(prompter.lastText(), kServerCommitUnknownText);
    }
};

JXC_TEST_CLASS(TestLostConnection)
#include "tst_lostconnection.moc"
