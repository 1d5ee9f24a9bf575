// The progress dialog: whatever an operation reports (a step count that moves,
// one that stands still, or no count at all), the dialog shows once the
// operation has run past its delay, and its 取消 stops the operation.
#include "testregistry.h"

#include "ui/qtprogress.h"

#include <QApplication>
#include <QDir>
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
};

JXC_TEST_CLASS(TestQtProgress)
#include "tst_qtprogress.moc"
