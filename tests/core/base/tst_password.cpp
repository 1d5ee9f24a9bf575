// Operator passwords: salted hashes of the trimmed text, the empty password
// of an operator without one, refusal of anything that is not a hash, and
// the one check against jxc_admin.
#include "testregistry.h"

#include "fixture.h"

#include "core/base/password.h"
#include "core/db/db.h"

#include <QTest>

using namespace jxc;

class TestPassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedForm()
    {
        const QString a = hashPassword(QStringLiteral("secret"));
        const QString b = hashPassword(QStringLiteral("secret"));
        const QStringList parts = a.split(QLatin1Char('$'));
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(0), QStringLiteral("pbkdf2"));
        QCOMPARE(parts.at(1).toInt(), kPasswordIterations);
        QVERIFY(!a.contains(QStringLiteral("secret")));
        // A fresh salt each time: equal passwords do not give equal rows.
        QVERIFY(a != b);
        QVERIFY(verifyPassword(QStringLiteral("secret"), a));
        QVERIFY(verifyPassword(QStringLiteral("secret"), b));
        // Nothing typed stays nothing stored.
        QCOMPARE(hashPassword(QString()), QString());
        QCOMPARE(hashPassword(QStringLiteral("   ")), QString());
    }

    void verify_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        const QString hashed = hashPassword(QStringLiteral("a.b-c"), 1000);
        QTest::newRow("same text") << hashed << "a.b-c" << true;
        QTest::newRow("blanks around are trimmed") << hashed << "  a.b-c " << true;
        QTest::newRow("letter case counts") << hashed << "A.B-C" << false;
        QTest::newRow("other text") << hashed << "a.b-d" << false;
        QTest::newRow("empty typed against a password") << hashed << "" << false;
        QTest::newRow("no password, nothing typed") << "" << "" << true;
        QTest::newRow("no password, blanks typed") << "" << "   " << true;
        QTest::newRow("no password, text typed") << "" << "x" << false;
        // Plain text in the column is never compared as text.
        QTest::newRow("plain text stored") << "a.b-c" << "a.b-c" << false;
        QTest::newRow("unknown scheme") << QString(hashed).replace("pbkdf2", "md5") << "a.b-c" << false;
        QTest::newRow("bad iteration count") << QString(hashed).replace("$1000$", "$x$") << "a.b-c" << false;
        QTest::newRow("hash cut short") << hashed.left(hashed.size() - 4) << "a.b-c" << false;
        QTest::newRow("iterations beyond the bound") << QString(hashed).replace("$1000$", "$999999999$") << "a.b-c"
                                                     << false;
    }
    void verify()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(verifyPassword(typed, stored), accepted);
    }

    // A hash of the full iteration count checks the right text and refuses
    // another (how long one check takes is measured in bench/).
    void fullStrengthHashChecks()
    {
        const QString stored = hashPassword(QStringLiteral("secret"));
        QVERIFY(verifyPassword(QStringLiteral("secret"), stored));
        QVERIFY(!verifyPassword(QStringLiteral("secreT"), stored));
    }

    void checkOperatorAgainstTheAccountSet()
    {
        jxctest::TempAccountSet set;
        db::execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values (?,?,?,?)",
                    {"100002", "张三", "100002", hashPassword("pa$$.word")});

        // The built-in operator has no password.
        QVERIFY(operatorHasNoPassword("admin"));
        const auto admin = checkOperatorPassword("admin", "");
        QVERIFY(admin.has_value());
        QCOMPARE(admin->sn, QString("100001"));
        QCOMPARE(admin->roleSn, QString("100001"));
        QVERIFY(!checkOperatorPassword("admin", "x").has_value());

        QVERIFY(!operatorHasNoPassword("张三"));
        const auto zs = checkOperatorPassword(" 张三 ", "pa$$.word");
        QVERIFY(zs.has_value());
        QCOMPARE(zs->name, QString("张三"));
        QCOMPARE(zs->sn, QString("100002"));
        QCOMPARE(zs->roleSn, QString("100002"));
        QVERIFY(!checkOperatorPassword("张三", "").has_value());
        QVERIFY(!checkOperatorPassword("张三", "pa$$.wor").has_value());

        // An unknown operator is refused, and has no "empty password" hint.
        QVERIFY(!checkOperatorPassword("nobody", "").has_value());
        QVERIFY(!operatorHasNoPassword("nobody"));
    }
};

JXC_TEST_CLASS(TestPassword)
#include "tst_password.moc"
