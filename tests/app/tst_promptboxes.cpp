// The program's message boxes (QtPrompter): a box with a short text still
// shows its whole title.
#include "testregistry.h"

#include "core/base/prompt.h"
#include "core/sets/serversets.h"
#include "ui/qtprompter.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace jxc;

class TestPromptBoxes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A box with a short text keeps its title whole: it is at least as wide
    // as the title in the title bar's bold font with the icon and buttons
    // beside it.
    void narrowBoxShowsItsTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("one character") << QString("好") << QString("系统提示");
        QTest::newRow("a short line") << QString("保存成功！") << QString("信息提醒");
    }
    void narrowBoxShowsItsTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QtPrompter boxes;
        int width = 0;
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                width = box->width();
                box->accept();
            }
        });
        boxes.information(text, title, PromptIcon::Information);
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int titleBar = QFontMetrics(bold).horizontalAdvance(title) + 120;
        QVERIFY2(width >= titleBar, qPrintable(QString("%1 < %2").arg(width).arg(titleBar)));
    }

    // The owner's password: typed hidden, the long question shown whole
    // within a 1366-pixel screen, OK gives what was typed, 取消 nothing.
    void passwordPrompt_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("typed and accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void passwordPrompt()
    {
        QFETCH(bool, accept);
        const QString text = kOwnerPasswordText.arg(QStringLiteral("删除服务器上的帐套"), QStringLiteral("jxc_owner"));
        QtPrompter boxes;
        QString shown;
        bool hidden = false;
        bool whole = false;
        QSize size;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            size = dialog->size();
            auto *label = dialog->findChild<QLabel *>();
            auto *edit = dialog->findChild<QLineEdit *>();
            if (label && edit) {
                shown = label->text();
                whole = label->width() >= label->minimumSizeHint().width()
                    && label->height() >= label->heightForWidth(label->width());
                hidden = edit->echoMode() == QLineEdit::Password;
                QTest::keyClicks(edit, "Owner-Pw");
            }
            const QString shots = qEnvironmentVariable("JXC_SHOTS");
            if (!shots.isEmpty() && accept) {
                QDir().mkpath(shots);
                dialog->grab().save(shots + "/owner_password.png");
            }
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        const std::optional<QString> typed = boxes.password(text, kTitleSystem);
        QCOMPARE(shown, text);
        QVERIFY(hidden);
        QVERIFY(whole);
        QVERIFY2(size.width() <= 1366 && size.height() <= 768, qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));
        if (accept)
            QCOMPARE(typed, std::optional<QString>(QStringLiteral("Owner-Pw")));
        else
            QVERIFY(!typed);
    }

};

JXC_TEST_CLASS(TestPromptBoxes)
#include "tst_promptboxes.moc"
