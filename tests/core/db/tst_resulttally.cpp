// The accelerations that read SQLite's own plan and program apply only on
// the SQLite versions they were tried on.
#include "testregistry.h"

#include "core/db/resulttally.h"

#include <QTest>

using namespace jxc;

class TestResultTally : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The accelerations read SQLite's plan texts and bytecode and match its
    // total() to the last digit: a version they were not tried on takes the
    // plain aggregate statement.
    void accelerationsOnlyOnTriedVersions_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("tried");
        QTest::newRow("3.40.0") << 3040000 << true;
        QTest::newRow("3.40.1") << 3040001 << true;
        QTest::newRow("3.39.4") << 3039004 << false;
        QTest::newRow("3.41.0") << 3041000 << false;
        QTest::newRow("3.43.0, compensated total()") << 3043000 << false;
        QTest::newRow("3.45.1") << 3045001 << false;
    }
    void accelerationsOnlyOnTriedVersions()
    {
        QFETCH(int, version);
        QFETCH(bool, tried);
        QCOMPARE(sqliteAccelerationsTried(version), tried);
    }
};

JXC_TEST_CLASS(TestResultTally)
#include "tst_resulttally.moc"
