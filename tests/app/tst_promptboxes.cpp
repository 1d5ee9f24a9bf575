// The program's message boxes (QtPrompter): a box with a short text still
// shows its whole title.
#include "testregistry.h"

#include "core/base/prompt.h"
#include "ui/qtprompter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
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

};

JXC_TEST_CLASS(TestPromptBoxes)
#include "tst_promptboxes.moc"
