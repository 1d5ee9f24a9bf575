// The accelerations that read SQLite's own plan and program apply only on
// the SQLite versions they were tried on.
#include "testregistry.h"

#include "core/db/resulttally.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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

    // A connection opened after another closed may get the closed one's
    // handle address: the tally must still add its function to it, so the
    // first tallied read of the new connection runs and counts its rows.
    void tallyOnEachNewConnection()
    {
        for (int round = 0; round < 8; ++round) {
            const QString name = QStringLiteral("tally-%1").arg(round);
            {
                QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                database.setDatabaseName(QStringLiteral(":memory:"));
                QVERIFY(database.open());
                QSqlQuery make(database);
                QVERIFY(make.exec(QStringLiteral("create table t(x real)")));
                QVERIFY(make.exec(QStringLiteral("insert into t values (1.5), (2), (null), (%1)").arg(round)));
                db::RowTally tally(database, 1);
                QVERIFY(tally.ready());
                QSqlQuery read(database);
                QVERIFY2(read.exec(QStringLiteral("select x from t where %1(x, 0) order by x").arg(db::kTallyFunction)),
                         qPrintable(QStringLiteral("round %1: %2").arg(round).arg(read.lastError().text())));
                int rows = 0;
                while (read.next())
                    ++rows;
                QCOMPARE(rows, 4);
                QCOMPARE(tally.count(), qint64(4));
                QCOMPARE(tally.sums().value(0), 3.5 + round);
                read.finish();
                database.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
};

JXC_TEST_CLASS(TestResultTally)
#include "tst_resulttally.moc"
