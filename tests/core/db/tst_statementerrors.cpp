// What the operator reads of a failed statement, on the engine the test runs
// on: the Chinese text of the error's class, never the statement, its values
// or the driver's words; and figures beyond what the books hold refused
// before they reach either engine.
#include "testregistry.h"

#include "fixture.h"
#include "ui/testtables.h"

#include "core/base/errorhandler.h"
#include "core/base/textsafety.h"
#include "core/db/db.h"

#include <QSqlQuery>
#include <QTest>

#include <limits>

using namespace jxc;

class TestStatementErrors : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        jxctest::asOwner(jxctest::tableSql("create table t_err (id INTEGER PRIMARY KEY AUTOINCREMENT, code VARCHAR(16), "
                                           "qty REAL)"));
        jxctest::asOwner("create unique index t_err_code on t_err (code)");
        db::execSql("insert into t_err (code, qty) values (?, ?)", {"秘密A1", 1.5});
    }
    void cleanup() { m_set.reset(); }

    void errorsAreShownByTheirClass_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a duplicate key") << "insert into t_err (code, qty) values (?, ?)"
                                         << QVariantList{"秘密A1", 2.0} << kDuplicateOrMissingText;
        QTest::newRow("a value the column does not take") << "insert into t_err (id, code) values (?, ?)"
                                                          << QVariantList{"秘密abc", "秘密B2"} << kValueRefusedText;
        QTest::newRow("a missing table") << "select code from t_missing_秘密 where code=?" << QVariantList{"秘密C3"}
                                         << kProgramFaultText;
    }
    void errorsAreShownByTheirClass()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        QFETCH(QString, shown);
        try {
            db::execSql(sql, binds);
            QFAIL("the statement went through");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), shown);
            QCOMPARE(QString::fromUtf8(e.what()), shown);
            // The log keeps the driver's words and the statement.
            QVERIFY(!e.driverText().isEmpty());
            QCOMPARE(e.sql().isEmpty(), false);
            // The program-wide handler shows the same, nothing of the statement.
            const UnhandledErrorOutcome out = classifyUnhandledError(e);
            QVERIFY(!out.terminate);
            for (const char *hidden : {"秘密", "t_err", "insert", "select", "LINE", "ERROR"})
                QVERIFY2(!out.text.contains(QString::fromUtf8(hidden), Qt::CaseInsensitive), qPrintable(out.text));
        }
        QCOMPARE(db::getSqlValue("select count(*) from t_err"), QString("1"));
    }

    // A typed key matches only itself, its LIKE wildcards and the escape
    // character included, wherever it stands in the key (a key ending in
    // the escape character is no broken pattern), on either engine.
    void typedKeysMatchThemselves_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("ends with a backslash") << "A\\" << QStringList{"A\\B", "xA\\"};
        QTest::newRow("a backslash alone") << "\\" << QStringList{"A\\B", "xA\\"};
        QTest::newRow("a percent sign") << "50%" << QStringList{"50%off"};
        QTest::newRow("an underscore") << "a_b" << QStringList{"a_b"};
        QTest::newRow("plain") << "off" << QStringList{"50%off", "500off"};
    }
    void typedKeysMatchThemselves()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, found);
        for (const char *code : {"A\\B", "xA\\", "50%off", "500off", "a_b", "axb"})
            db::execSql("insert into t_err (code) values (?)", {QString::fromUtf8(code)});
        QStringList got;
        QSqlQuery q = db::run("select code from t_err where " + likeClause("code"),
                              {likePattern(key, StoredAs::Plain)});
        while (q.next())
            got << q.value(0).toString();
        got.sort();
        found.sort();
        QCOMPARE(got, found);
    }

    // NaN, the infinities and magnitudes beyond the bound never reach the
    // books, on either engine; the bound itself does.
    void figuresBeyondTheBoundAreRefused_data()
    {
        QTest::addColumn<double>("figure");
        QTest::addColumn<bool>("stored");
        QTest::newRow("the bound") << kFigureLimit << true;
        QTest::newRow("minus the bound") << -kFigureLimit << true;
        QTest::newRow("past the bound") << kFigureLimit * 10 << false;
        QTest::newRow("1e308") << 1e308 << false;
        QTest::newRow("-1e308") << -1e308 << false;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
    }
    void figuresBeyondTheBoundAreRefused()
    {
        QFETCH(double, figure);
        QFETCH(bool, stored);
        for (const QString &sql : {QStringLiteral("insert into t_err (code, qty) values ('B', ?)"),
                                   QStringLiteral("update t_err set qty=? where code='秘密A1'")}) {
            if (stored) {
                db::execSql(sql, {figure});
                continue;
            }
            try {
                db::execSql(sql, {figure});
                QFAIL("a figure beyond the bound was stored");
            } catch (const AppError &e) {
                QCOMPARE(e.text(), kFigureOutOfBoundsText);
            }
        }
        if (stored) {
            QCOMPARE(db::getSqlValue("select count(*) from t_err where qty=?", {figure}), QString("2"));
        } else {
            QCOMPARE(db::getSqlValue("select count(*) from t_err"), QString("1"));
            QCOMPARE(db::getSqlValue("select qty from t_err"), QString("1.5"));
        }
    }
};

JXC_TEST_CLASS(TestStatementErrors)
#include "tst_statementerrors.moc"
