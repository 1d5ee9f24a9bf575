// The progress dialog: whatever an operation reports (a step count that moves,
// one that stands still, or no count at all), the dialog shows once the
// operation has run past its delay, and its 取消 stops the operation.
#include "testregistry.h"

#include "ui/qtprogress.h"

#include "core/db/deskline.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>

using namespace jxc;

namespace {

QProgressDialog *shownDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("dlgProgress") && w->isVisible())
            return qobject_cast<QProgressDialog *>(w);
    return nullptr;
}

} // namespace

class TestQtProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsAfterItsDelayAndCancels_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("later");
        QTest::newRow("不计步数") << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("不计步数，步数走动") << qint64(0) << qint64(1) << qint64(500);
        QTest::newRow("停在一步") << qint64(5) << qint64(1) << qint64(1);
        QTest::newRow("步数走动") << qint64(5) << qint64(1) << qint64(2);
    }
    void showsAfterItsDelayAndCancels()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, first);
        QFETCH(qint64, later);
        QtProgress progress;
        progress.begin(QStringLiteral("正在检查帐套数据库文件…"), total);
        QVERIFY(progress.step(first));
        QVERIFY(!shownDialog());  // a short operation shows nothing
        QThread::msleep(1100);    // the operation runs on without an event loop
        QVERIFY(progress.step(later));
        QProgressDialog *dialog = shownDialog();
        QVERIFY(dialog);
        if (total == 0 && later == 0) {
            QDir().mkpath(QStringLiteral("/tmp/shots"));
            dialog->grab().save(QStringLiteral("/tmp/shots/progress_busy.png"));
        }
        QPushButton *cancel = nullptr;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("取消"))
                cancel = b;
        QVERIFY(cancel);
        cancel->click();
        QVERIFY(!progress.step(later));
        progress.end();
        QVERIFY(!shownDialog());
    }

    // A note of the engine (how long a wait has lasted, who holds the set)
    // shows under the operation's label, whole, and follows each new note.
    void aNoteShowsUnderTheLabel()
    {
        QtProgress progress;
        const QString label = QStringLiteral("其他操作员正在保存数据……");
        progress.begin(label, 0);
        db::progressNote(QStringLiteral("已等待 1 秒，正在保存的电脑：财务室-PC（操作员 002）"));
        QThread::msleep(1100);
        QVERIFY(progress.step(1));
        QProgressDialog *dialog = shownDialog();
        QVERIFY(dialog);
        db::progressNote(QStringLiteral("已等待 17 秒，正在保存的电脑：财务室-PC（操作员 002）"));
        QThread::msleep(600);
        QVERIFY(progress.step(2));
        auto *text = dialog->findChild<QLabel *>();
        QVERIFY(text);
        QCOMPARE(text->text(), label + QStringLiteral("\n已等待 17 秒，正在保存的电脑：财务室-PC（操作员 002）"));
        QVERIFY2(text->width() >= text->sizeHint().width() && text->height() >= text->sizeHint().height(),
                 qPrintable(QStringLiteral("%1x%2 < %3x%4")
                                .arg(text->width())
                                .arg(text->height())
                                .arg(text->sizeHint().width())
                                .arg(text->sizeHint().height())));
        QVERIFY(dialog->width() <= 1366 && dialog->height() <= 768);
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        dialog->grab().save(QStringLiteral("/tmp/shots/progress_wait_note.png"));
        progress.end();
    }
};

JXC_TEST_CLASS(TestQtProgress)
#include "tst_qtprogress.moc"
