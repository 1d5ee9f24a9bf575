// Numbering and codes: document numbers, master codes, class
// and goods codes, the used-by-other test.
#include "testregistry.h"

#include "fixture.h"

#include "core/base/context.h"
#include "core/books/numbering.h"
#include "core/db/db.h"

#include <QTest>
#include <memory>

using namespace jxc;

// Each case fills a new account set with just the rows it names, asks for the next number or code
// and compares it with a literal. The functions that give a number or code only work it out from
// the rows already stored and reserve nothing, so a case has to insert the answer itself before it
// can expect the one after it. Refusals are expected as AppError.
class TestNumbering : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;

    // The table name is put into the SQL text because a name cannot be bound; number and operator
    // are bound. The default operator is the one init() signs in, so a row counts as someone
    // else's only when another name is passed.
    void addDjh(const QString &table, const QString &djh, const QString &admin = "admin")
    {
        db::execSql(QString("insert into %1 (gl_djh, a_name) values (?, ?)").arg(table), {djh, admin});
    }
    // gc_cid gets the key as well. A class added with a null sn is one still waiting for its code,
    // the state in which the tests ask for one.
    void addClass(int key, int pid, const QString &sn, const QString &name = "类别")
    {
        db::execSql("insert into jxc_goodsclass (gc_key, gc_pid, gc_cid, gc_sn, gc_name) values (?, ?, ?, ?, ?)",
                    {key, pid, key, sn, name});
    }
    // No class is written with the goods, so getNewGoodsSn can tell whose code it is only by the
    // leading digits.
    void addGoods(const QString &sn) { db::execSql("insert into jxc_goods (g_sn, g_name) values (?, 'g')", {sn}); }

private Q_SLOTS:
    // Qt Test runs this before every data row as well as every function, so no row sees numbers
    // inserted by another. The context is reset before the operator is set, as the reset would
    // otherwise take the name away again.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        ctx().reset();
        ctx().gAdminName = "admin";
        ctx().gRoleSn = "100001";
    }
    void cleanup()
    {
        m_set.reset();
        ctx().reset();
    }

    void documentNumbers_data()
    {
        QTest::addColumn<QStringList>("existing");   // gl_djh of jxc_jhd
        QTest::addColumn<QStringList>("registered"); // gl_djh of jxc_ysyfk_dj
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("expected");
        // A number is prefix, yyMMdd and a five-digit serial: CJ + 190405 + 10001. Serials start
        // at 10001, not 00001.
        QTest::newRow("first of the day") << QStringList{} << QStringList{} << "CJ" << "2019-04-05" << "CJ19040510001";
        QTest::newRow("after 10099") << QStringList{"CJ19040510098", "CJ19040510099"} << QStringList{} << "CJ"
                                     << "2019-04-05" << "CJ19040510100";
        // Only CJ19040510001 shares both prefix and day, so the answer is 10002; the 10005 and
        // 10009 of the days around it and the 10050 of CT must not raise it.
        QTest::newRow("other days and prefixes do not count")
            << QStringList{"CJ19040510001", "CJ19040610005", "CJ19040410009", "CT19040510050"} << QStringList{}
            << "CJ" << "2019-04-05" << "CJ19040510002";
        QTest::newRow("other prefix, same day") << QStringList{"CJ19040510007"} << QStringList{} << "CT"
                                                << "2019-04-05" << "CT19040510001";
        // One more than the largest would be 00008, which lies below the first serial, so 10001 is
        // given instead.
        QTest::newRow("serial 00007 gives 10001") << QStringList{"CJ19040500007"} << QStringList{} << "CJ"
                                                  << "2019-04-05" << "CJ19040510001";
        QTest::newRow("short number ignored") << QStringList{"CJ190405"} << QStringList{} << "CJ" << "2019-04-05"
                                              << "CJ19040510001";
        // Stored numbers are matched whatever their case, while the new number carries the
        // capitals asked for. A lower-case prefix passed as the argument is refused, see
        // badInput().
        QTest::newRow("lower-case prefix stored") << QStringList{"cj19040510003"} << QStringList{} << "CJ"
                                                  << "2019-04-05" << "CJ19040510004";
        QTest::newRow("leap day") << QStringList{} << QStringList{} << "XS" << "2020-02-29" << "XS20022910001";
        QTest::newRow("year end") << QStringList{"XS19123110042"} << QStringList{} << "XS" << "2019-12-31"
                                  << "XS19123110043";
        QTest::newRow("new year") << QStringList{"XS19123110042"} << QStringList{} << "XS" << "2020-01-01"
                                  << "XS20010110001";
        QTest::newRow("date with time") << QStringList{"XS19040510001"} << QStringList{} << "XS"
                                        << "2019-04-05 12:30:00" << "XS19040510002";
        QTest::newRow("date without padding") << QStringList{} << QStringList{} << "PD" << "2019-4-5"
                                              << "PD19040510001";
        // For YS, SK and FK the numbers in jxc_ysyfk_dj count together with those of the table
        // asked for, and the larger serial wins: 10010 against 10005 gives 10011, 10001 against
        // 10020 gives 10021. For CJ that table is not looked at.
        QTest::newRow("registrations: YS in jxc_ysyfk_dj") << QStringList{} << QStringList{"YS19040510005"} << "YS"
                                                           << "2019-04-05" << "YS19040510006";
        QTest::newRow("registrations: larger in the table") << QStringList{"SK19040510010"}
                                                            << QStringList{"SK19040510005"} << "SK" << "2019-04-05"
                                                            << "SK19040510011";
        QTest::newRow("registrations: FK") << QStringList{"FK19040510001"} << QStringList{"FK19040510020"} << "FK"
                                           << "2019-04-05" << "FK19040510021";
        QTest::newRow("not a registration prefix") << QStringList{} << QStringList{"CJ19040510005"} << "CJ"
                                                   << "2019-04-05" << "CJ19040510001";
        // 99999 is still given out; the refusal starts with the number after it.
        QTest::newRow("last serial") << QStringList{"BS19040599998"} << QStringList{} << "BS" << "2019-04-05"
                                     << "BS19040599999";
    }
    void documentNumbers()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, registered);
        QFETCH(QString, prefix);
        QFETCH(QString, date);
        QFETCH(QString, expected);
        for (const QString &d : existing)
            addDjh("jxc_jhd", d);
        for (const QString &d : registered)
            addDjh("jxc_ysyfk_dj", d);
        QCOMPARE(getNewDjh("jxc_jhd", "gl_djh", prefix, date), expected);
        // The overload taking a QDate must give the same number as the text one. Ten characters
        // cut off a time of day, and the single M and d also accept 2019-4-5. Nothing was inserted
        // since the first call, so the same serial is due again.
        const QDate parsed = QDate::fromString(date.left(10), "yyyy-M-d");
        if (parsed.isValid())
            QCOMPARE(getNewDjh("jxc_jhd", "gl_djh", prefix, parsed), expected);
    }

    void refusalAfter99999()
    {
        addDjh("jxc_jhd", "CJ19040599999");
        // Caught by hand rather than with QVERIFY_THROWS_EXCEPTION because the message is checked
        // too: it has to name the limit and the prefix.
        try {
            getNewDjh("jxc_jhd", "gl_djh", "CJ", "2019-04-05");
            QFAIL("no refusal");
        } catch (const AppError &e) {
            QVERIFY2(e.text().contains("99999"), qPrintable(e.text()));
            QVERIFY(e.text().contains("CJ"));
        }
        // The next day and other prefixes go on.
        QCOMPARE(getNewDjh("jxc_jhd", "gl_djh", "CJ", "2019-04-06"), QString("CJ19040610001"));
        QCOMPARE(getNewDjh("jxc_jhd", "gl_djh", "CT", "2019-04-05"), QString("CT19040510001"));
        // A registration number past the limit refuses too.
        addDjh("jxc_ysyfk_dj", "YF19040599999");
        QVERIFY_THROWS_EXCEPTION(AppError, getNewDjh("jxc_ysyfk", "gl_djh", "YF", "2019-04-05"));
    }

    void badInput()
    {
        QVERIFY_THROWS_EXCEPTION(AppError, getNewDjh("jxc_jhd", "gl_djh", "CJ", "05/04/2019"));
        QVERIFY_THROWS_EXCEPTION(AppError, getNewDjh("jxc_jhd", "gl_djh", "CJ", ""));
        QVERIFY_THROWS_EXCEPTION(AppError, getNewDjh("jxc_jhd; drop table jxc_jhd", "gl_djh", "CJ", "2019-04-05"));
        // % is a wildcard in LIKE, so a prefix holding it could match numbers of other prefixes.
        // The cases after it pin the rest of the rule: capitals only, and no third letter.
        QVERIFY_THROWS_EXCEPTION(AppError, getNewDjh("jxc_jhd", "gl_djh", "C%", "2019-04-05"));
        QVERIFY_THROWS_EXCEPTION(AppError, getNewDjh("jxc_jhd", "gl_djh", "cj", "2019-04-05"));
        QVERIFY_THROWS_EXCEPTION(AppError, getNewDjh("jxc_jhd", "gl_djh", "CJX", "2019-04-05"));
        // Thirteen characters like a real number, but with letters for a serial: this is refused,
        // whereas the short CJ190405 of documentNumbers is passed over. It is added last, since
        // with this row in place the calls above could be refused because of it and not because of
        // their own input.
        addDjh("jxc_jhd", "CJ190405ABCDE");
        QVERIFY_THROWS_EXCEPTION(AppError, getNewDjh("jxc_jhd", "gl_djh", "CJ", "2019-04-05"));
    }

    void today()
    {
        const QString d = QDate::currentDate().toString("yyMMdd");
        QCOMPARE(getNewDjhToday("jxc_kcpd", "gl_djh", "PD"), "PD" + d + "10001");
        addDjh("jxc_kcpd", "PD" + d + "10001");
        QCOMPARE(getNewDjhToday("jxc_kcpd", "gl_djh", "PD"), "PD" + d + "10002");
    }

    // Numbers are read through the caller's open transaction, so its uncommitted rows count: 10001
    // is inserted and 10002 follows. The block ends without a commit, which takes the rows back,
    // and the same numbers are given again; no counter outside the tables remembers them.
    void insideACallersTransaction()
    {
        {
            Transaction tx;
            const QString first = getNewDjh("jxc_jhd", "gl_djh", "CJ", "2019-04-05");
            QCOMPARE(first, QString("CJ19040510001"));
            addDjh("jxc_jhd", first);
            QCOMPARE(getNewDjh("jxc_jhd", "gl_djh", "CJ", "2019-04-05"), QString("CJ19040510002"));
            QCOMPARE(getNextSn("jxc_dept", "de_sn"), QString("100006"));
            db::execSql("insert into jxc_dept (de_sn, de_name) values ('100006', '销售部')");
            QCOMPARE(getNextSn("jxc_dept", "de_sn"), QString("100007"));
        }  // rolled back
        QCOMPARE(getNewDjh("jxc_jhd", "gl_djh", "CJ", "2019-04-05"), QString("CJ19040510001"));
        QCOMPARE(getNextSn("jxc_dept", "de_sn"), QString("100006"));
    }

    void masterCodes_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty table") << QStringList{} << "100001";
        // The largest code counts, not the last one inserted: 100007 gives 100008 although 100003
        // came later.
        QTest::newRow("after 100007") << QStringList{"100001", "100007", "100003"} << "100008";
        QTest::newRow("one") << QStringList{"100001"} << "100002";
        QTest::newRow("NULL codes ignored") << QStringList{QString()} << "100001";
        QTest::newRow("last code") << QStringList{"999998"} << "999999";
    }
    void masterCodes()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, expected);
        db::execSql("delete from jxc_dw");
        // A null string is bound as an empty QVariant so that the column holds SQL NULL and not an
        // empty text.
        for (const QString &c : codes)
            db::execSql("insert into jxc_dw (dw_sn, dw_name) values (?, 'u')", {c.isNull() ? QVariant() : QVariant(c)});
        QCOMPARE(getNextSn("jxc_dw", "dw_sn"), expected);
    }

    void masterCodeRefusals()
    {
        db::execSql("insert into jxc_dw (dw_sn, dw_name) values ('999999', 'u')");
        try {
            getNextSn("jxc_dw", "dw_sn");
            QFAIL("no refusal");
        } catch (const AppError &e) {
            QVERIFY2(e.text().contains("999999"), qPrintable(e.text()));
        }
        // The row with 999999 has to go first, or it would cause the second refusal as well and
        // the code ABC would prove nothing.
        db::execSql("delete from jxc_dw");
        db::execSql("insert into jxc_dw (dw_sn, dw_name) values ('ABC', 'u')");
        QVERIFY_THROWS_EXCEPTION(AppError, getNextSn("jxc_dw", "dw_sn"));
    }

    void seededCodes()
    {
        // Each expected code is one above the largest a new account set starts with, so 100006
        // means departments up to 100005. A change to the seed rows changes these figures.
        QCOMPARE(getNextSn("jxc_dept", "de_sn"), QString("100006"));
        QCOMPARE(getNextSn("jxc_ghsxx", "ghs_sn"), QString("100002"));
        QCOMPARE(getNextSn("jxc_admin", "a_sn"), QString("100002"));
        db::connectZtDatabase();
        QCOMPARE(getNextZtSn("jxc_xtzt", "zt_sn"), QString("100002"));
    }

    // The rows build up, so the order matters: the answer is true only while the number has a row
    // of another operator and none of the current one. Zhang's row alone gives true; admin's row
    // for the same number turns it back to false.
    void usedByOther()
    {
        QVERIFY(!isDjhUsedByOther("jxc_jhsp", "gl_djh", "CJ19040510001"));  // nobody
        addDjh("jxc_jhsp", "CJ19040510001", "zhang");
        QVERIFY(isDjhUsedByOther("jxc_jhsp", "gl_djh", "CJ19040510001"));   // only another operator
        addDjh("jxc_jhsp", "CJ19040510001", "admin");
        QVERIFY(!isDjhUsedByOther("jxc_jhsp", "gl_djh", "CJ19040510001"));  // mine as well
        addDjh("jxc_jhsp", "CJ19040510002", "admin");
        QVERIFY(!isDjhUsedByOther("jxc_jhsp", "gl_djh", "CJ19040510002"));  // only mine
    }

    // The argument is the key of the class that needs a code, and the code comes from its parent:
    // four digits under the root, then the parent's code with three more digits for each level,
    // starting at 100. Codes are only returned, so 1003100 is written by an update before its
    // sibling can get 1003101.
    void classCodes()
    {
        // Seed: root (key 1) and "默认类别" (key 2, pid 1, code 1000).
        addClass(3, 1, QString());
        QCOMPARE(getNewGoodsClassSn(3), QString("1001"));
        addClass(10, 1, "1003");
        addClass(11, 10, QString());
        QCOMPARE(getNewGoodsClassSn(11), QString("1003100"));  // first child of 1003
        db::execSql("update jxc_goodsclass set gc_sn='1003100' where gc_key=11");
        addClass(12, 10, QString());
        QCOMPARE(getNewGoodsClassSn(12), QString("1003101"));
        // The seven-digit codes of the level below do not count here; the largest four-digit one
        // is 1003.
        QCOMPARE(getNewGoodsClassSn(3), QString("1004"));       // largest four-digit + 1
        // A grandchild.
        addClass(13, 11, QString());
        QCOMPARE(getNewGoodsClassSn(13), QString("1003100100"));
        // Under the root with no four-digit class yet.
        db::execSql("delete from jxc_goodsclass where gc_key<>1 and gc_key<>3");
        QCOMPARE(getNewGoodsClassSn(3), QString("1000"));
    }

    // A level never grows by a digit. After 9999 the root has no code left, and under class 9999
    // the child part 999 is the last, so 9999999 has no successor.
    void classCodeLimits()
    {
        addClass(3, 1, "9999");
        addClass(4, 1, QString());
        QVERIFY_THROWS_EXCEPTION(AppError, getNewGoodsClassSn(4));
        addClass(5, 3, "9999999");
        addClass(6, 3, QString());
        QVERIFY_THROWS_EXCEPTION(AppError, getNewGoodsClassSn(6));
    }

    void setAndRenameClass()
    {
        addClass(7, 1, QString(), "五金工具");
        // addClass has filled gc_cid, so it is emptied here; otherwise the later check for 7 would
        // pass without setGoodsClassSn writing anything.
        db::execSql("update jxc_goodsclass set gc_cid=NULL where gc_key=7");
        // setGoodsClassSn and renameGoodsClass take the row's id, unlike getNewGoodsClassSn, which
        // takes gc_key.
        const qint64 id = db::getSqlValue("select id from jxc_goodsclass where gc_key=7").toLongLong();
        setGoodsClassSn(id);
        auto row = db::selectRows("select gc_sn, gc_jm, gc_cid from jxc_goodsclass where id=?", {id}).at(0);
        QCOMPARE(row.value("gc_sn").toString(), QString("1001"));
        QCOMPARE(row.value("gc_jm").toString(), QString("WJGJ"));
        QCOMPARE(row.value("gc_cid").toInt(), 7);
        // A rename brings gc_jm, the pinyin initials, in line with the new name but leaves the
        // code as it was: 1001 stays.
        renameGoodsClass(id, "电子元件");
        row = db::selectRows("select gc_name, gc_jm, gc_sn from jxc_goodsclass where id=?", {id}).at(0);
        QCOMPARE(row.value("gc_name").toString(), QString("电子元件"));
        QCOMPARE(row.value("gc_jm").toString(), QString("DZYJ"));
        QCOMPARE(row.value("gc_sn").toString(), QString("1001"));
    }

    void firstGoodsCodes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("code");
        // The key is followed by zeros and a final 1 to make eight digits: 54 gives 54000001, and
        // a key of seven digits leaves room for the 1 alone.
        QTest::newRow("54") << 54 << "54000001";
        QTest::newRow("5") << 5 << "50000001";
        QTest::newRow("2200") << 2200 << "22000001";
        QTest::newRow("1234567") << 1234567 << "12345671";
    }
    void firstGoodsCodes()
    {
        QFETCH(int, key);
        QFETCH(QString, code);
        QCOMPARE(firstGoodsSn(key), code);
    }

    void goodsCodes_data()
    {
        QTest::addColumn<QStringList>("codes");  // in insertion (id) order
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty class") << QStringList{} << 2200 << "22000001";
        QTest::newRow("next") << QStringList{"22000001", "22000002"} << 2200 << "22000003";
        QTest::newRow("largest, not newest") << QStringList{"22000009", "22000003"} << 2200 << "22000010";
        // Codes are matched by their leading digits only, so 29000005 counts for key 2 too and the
        // next code is 29000006, not 20000001.
        QTest::newRow("prefix overlap") << QStringList{"29000005"} << 2 << "29000006";
        QTest::newRow("non-numeric ignored") << QStringList{"2200ABC1", "22000004"} << 2200 << "22000005";
        QTest::newRow("only non-numeric") << QStringList{"54-A"} << 54 << "54000001";
        QTest::newRow("pseudo goods does not count") << QStringList{} << 0 << "00000001";
        // The length of the newest code decides which codes are continued: after 5401 the next is
        // 5402, although 54000007 is larger. A newest code longer than eight digits does not set
        // the length, so the row below goes on from 54000007.
        QTest::newRow("newest shorter") << QStringList{"54000007", "5401"} << 54 << "5402";
        QTest::newRow("newest longer than 8") << QStringList{"54000007", "540000071234"} << 54 << "54000008";
    }
    void goodsCodes()
    {
        QFETCH(QStringList, codes);
        QFETCH(int, key);
        QFETCH(QString, expected);
        // Inserted in list order, because the last one added is the newest by id and the expected
        // code can depend on it.
        for (const QString &c : codes)
            addGoods(c);
        QCOMPARE(getNewGoodsSn(key), expected);
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
JXC_TEST_CLASS(TestNumbering)
#include "tst_numbering.moc"
