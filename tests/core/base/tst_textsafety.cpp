// The SQL-safe conversions and the search-pattern helper (; the
// helper mends keys converted with another table than the stored names).
#include "testregistry.h"

#include "fixture.h"

#include "core/base/textsafety.h"
#include "core/db/db.h"

#include <QTest>
#include <memory>

using namespace jxc;

// Checks that search keys find stored text although it was converted on the way in. The first
// tests compare plain strings: the two sanitizers and the patterns built by likePattern(). The
// later ones run those patterns against six goods rows whose name, remark and code columns were
// each filled by a different route, so a key has to be converted the way its column was.
class TestTextSafety : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;

    // Takes a finished pattern, so a test can pass one from likePattern() or one put together by
    // hand. The column is spliced into the text and the pattern is bound.
    int countLike(const QString &column, const QString &pattern)
    {
        return db::getSqlValue("select count(*) from jxc_goods where " + likeClause(column), {pattern}).toInt();
    }
    // Returns the codes of the goods found, whatever column was searched. The order by makes the
    // list comparable as a whole.
    QStringList namesLike(const QString &column, const QString &pattern)
    {
        QStringList out;
        QSqlQuery q = db::openSelectSql("select g_sn from jxc_goods where " + likeClause(column) + " order by g_sn",
                                        {pattern});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private Q_SLOTS:
    // Each row gives the input and both results. makeSqlSafeValue() differs in leaving . ( ) + - /
    // alone, so numbers and codes stay readable.
    void sanitizers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        QTest::addColumn<QString>("safeValue");
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("apostrophe parens amp percent") << "a'(b)&c%" << "a‘（b）＆c％" << "a‘(b)＆c％";
        // These two are removed and not replaced, so the text gets shorter.
        QTest::newRow("caret and backtick dropped") << "a^b`c" << "abc" << "abc";
        QTest::newRow("star and hash stay") << "*#*#" << "*#*#" << "*#*#";
        QTest::newRow("full set") << "'?.%!$&,()+-/@~\""
                                  << "‘？．％！￥＆，（）＋－／＠～“"
                                  << "‘？.％！￥＆，()+-/＠～“";
        QTest::newRow("decimal") << "1.5" << "1．5" << "1.5";
        QTest::newRow("dash") << "A-1" << "A－1" << "A-1";
        QTest::newRow("others pass") << "中文 _=<>;[]\\:" << "中文 _=<>;[]\\:" << "中文 _=<>;[]\\:";
        // A surrogate without its partner is dropped; the next character stays itself.
        const QString grin = QString::fromUtf16(u"\U0001F600");
        // The two halves of U+1F600, used one at a time below.
        const QChar high(0xD83D);
        const QChar low(0xDE00);
        QTest::newRow("lone high surrogate") << QString("A") + high + "B" << "AB" << "AB";
        // The apostrophe must still be converted. Taking it for the second half of the pair would
        // let it through unchanged.
        QTest::newRow("lone high before a quote") << QString(high) + "'x" << "‘x" << "‘x";
        QTest::newRow("lone low surrogate") << QString(low) + "A" << "A" << "A";
        QTest::newRow("high surrogate at the end") << QString("AB") + high << "AB" << "AB";
        // The full stop after a whole pair is converted again, so the scan goes on at the right
        // place.
        QTest::newRow("pair stays whole") << "a" + grin + "." << "a" + grin + "．" << "a" + grin + ".";
    }
    void sanitizers()
    {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QFETCH(QString, safeValue);
        QCOMPARE(makeSqlSafe(text), safe);
        QCOMPARE(makeSqlSafeValue(text), safeValue);
    }

    // The enums travel as int and are cast back in the test. Contains puts a "%" on both sides,
    // StartsWith after the key, EndsWith before it, Exact nowhere.
    void patterns_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("storedAs");
        QTest::addColumn<int>("match");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("plain contains") << "abc" << int(StoredAs::Plain) << int(LikeMatch::Contains) << "%abc%";
        // The outer signs are wildcards; the inner one is escaped and stands for itself.
        QTest::newRow("plain percent") << "%" << int(StoredAs::Plain) << int(LikeMatch::Contains) << "%\\%%";
        QTest::newRow("plain underscore") << "_" << int(StoredAs::Plain) << int(LikeMatch::Contains) << "%\\_%";
        // The escape character has to be escaped too: a\b becomes a\\b.
        QTest::newRow("plain escape char") << "a\\b" << int(StoredAs::Plain) << int(LikeMatch::Exact) << "a\\\\b";
        QTest::newRow("safe value 1.5") << "1.5" << int(StoredAs::SqlSafeValue) << int(LikeMatch::Contains) << "%1.5%";
        QTest::newRow("safe 1.5") << "1.5" << int(StoredAs::SqlSafe) << int(LikeMatch::Contains) << "%1．5%";
        // The key turns into the full-width sign, which is no wildcard and needs no escape. The
        // underscore below is left alone by the conversion and so does need one.
        QTest::newRow("safe value percent") << "%" << int(StoredAs::SqlSafeValue) << int(LikeMatch::Contains) << "%％%";
        QTest::newRow("safe value underscore") << "_" << int(StoredAs::SqlSafeValue) << int(LikeMatch::StartsWith)
                                               << "\\_%";
        QTest::newRow("safe ends with") << "A-1" << int(StoredAs::SqlSafe) << int(LikeMatch::EndsWith) << "%A－1";
    }
    void patterns()
    {
        QFETCH(QString, key);
        QFETCH(int, storedAs);
        QFETCH(int, match);
        QFETCH(QString, pattern);
        QCOMPARE(likePattern(key, StoredAs(storedAs), LikeMatch(match)), pattern);
    }

    // Qt Test runs this before all other tests, wherever it stands in the class.
    void initTestCase()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        // Names stored as the editors store them (makeSqlSafeValue), remarks
        // through makeSqlSafe, codes as typed.
        struct Row { const char *sn; const char *name; const char *bz; };
        // The rows hold lookalikes on purpose: the codes A-1, A11 and A_1 differ in one character,
        // and some names and remarks have a letter where others have "_" or ".". A wildcard left
        // unescaped would therefore find too much.
        const Row rows[] = {
            {"A-1", "螺丝1.5mm", "规格1.5"},
            {"A11", "型号A-1", "A-1型"},
            {"A_1", "折扣100%装", "满100%"},
            {"AB1", "下划线_名称", "x_y"},
            {"10%", "下划线X名称", "1x5"},
            {"C\\D", "1x5垫片", "AB1"},
        };
        // For the first row the name keeps "1.5", while the remark is stored with the full-width
        // stop as "1．5".
        for (const Row &r : rows)
            db::execSql("insert into jxc_goods (g_sn, g_name, g_bz) values (?, ?, ?)",
                        {QString::fromUtf8(r.sn), makeSqlSafeValue(QString::fromUtf8(r.name)),
                         makeSqlSafe(QString::fromUtf8(r.bz))});
    }
    void cleanupTestCase() { m_set.reset(); }

    // Each row names the column, the key as typed and the way the column was stored, with the
    // codes expected. The same key "1.5" is searched in all three columns.
    void searchStoredNames_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("storedAs");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("name 1.5") << "g_name" << "1.5" << int(StoredAs::SqlSafeValue) << QStringList{"A-1"};
        QTest::newRow("name A-1") << "g_name" << "A-1" << int(StoredAs::SqlSafeValue) << QStringList{"A11"};
        // A key in lower case finds a name in upper case.
        QTest::newRow("name a-1 (case)") << "g_name" << "a-1" << int(StoredAs::SqlSafeValue) << QStringList{"A11"};
        QTest::newRow("name %") << "g_name" << "%" << int(StoredAs::SqlSafeValue) << QStringList{"A_1"};
        QTest::newRow("name _") << "g_name" << "_" << int(StoredAs::SqlSafeValue) << QStringList{"AB1"};
        // The key becomes "1．5" and meets the remark stored the same way.
        QTest::newRow("remark 1.5") << "g_bz" << "1.5" << int(StoredAs::SqlSafe) << QStringList{"A-1"};
        QTest::newRow("remark A-1") << "g_bz" << "A-1" << int(StoredAs::SqlSafe) << QStringList{"A11"};
        QTest::newRow("remark %") << "g_bz" << "%" << int(StoredAs::SqlSafe) << QStringList{"A_1"};
        QTest::newRow("remark _") << "g_bz" << "_" << int(StoredAs::SqlSafe) << QStringList{"AB1"};
        QTest::newRow("code A-1") << "g_sn" << "A-1" << int(StoredAs::Plain) << QStringList{"A-1"};
        QTest::newRow("code %") << "g_sn" << "%" << int(StoredAs::Plain) << QStringList{"10%"};
        // A_1 alone is found; A-1 and A11 would match as well if "_" kept its wildcard meaning.
        QTest::newRow("code _") << "g_sn" << "_" << int(StoredAs::Plain) << QStringList{"A_1"};
        QTest::newRow("code backslash") << "g_sn" << "\\" << int(StoredAs::Plain) << QStringList{"C\\D"};
        QTest::newRow("code 1.5 none") << "g_sn" << "1.5" << int(StoredAs::Plain) << QStringList{};
    }
    // likePattern() is called without a match kind here, which means Contains.
    void searchStoredNames()
    {
        QFETCH(QString, column);
        QFETCH(QString, key);
        QFETCH(int, storedAs);
        QFETCH(QStringList, found);
        QCOMPARE(namesLike(column, likePattern(key, StoredAs(storedAs))), found);
    }

    void theMendedFault()
    {
        // The designed key conversion (makeSqlSafe) against names stored with
        // makeSqlSafeValue never finds "1.5" or "A-1"; unescaped wildcards
        // find everything.
        QCOMPARE(countLike("g_name", "%" + makeSqlSafe("1.5") + "%"), 0);
        // The key becomes "A－1" with a full-width dash, while the name still holds "A-1".
        QCOMPARE(countLike("g_name", "%" + makeSqlSafe("A-1") + "%"), 0);
        QCOMPARE(countLike("g_sn", "%_%"), 7);  // six rows and the pseudo goods
        QCOMPARE(countLike("g_name", likePattern("1.5", StoredAs::SqlSafeValue)), 1);
        QCOMPARE(countLike("g_name", likePattern("A-1", StoredAs::SqlSafeValue)), 1);
        // The same search with "_" escaped finds one row where the bare pattern above found seven.
        QCOMPARE(countLike("g_sn", likePattern("_", StoredAs::Plain)), 1);
    }

    // A pasted key of 100,000 characters is cut to the column's width (or
    // the general limit) before LIKE, which refuses very long patterns.
    void longKeysAreCutToTheirColumn()
    {
        const QString key(100000, QLatin1Char('x'));
        // The limit counts the key alone; the two extra characters are the "%" on either side.
        QCOMPARE(likePattern(key, StoredAs::Plain).size(), kSearchKeyLimit + 2);
        QCOMPARE(likePattern(key, StoredAs::SqlSafeValue, LikeMatch::StartsWith, 64), QString(64, QLatin1Char('x')) + "%");
        // The point is that the query runs and finds nothing, and does not fail.
        QCOMPARE(countLike("g_name", likePattern(key, StoredAs::SqlSafeValue)), 0);
        // "螺丝1.5mm" is exactly 7 characters, so the cut drops every x and leaves the full name,
        // which is found.
        QCOMPARE(countLike("g_name", likePattern("螺丝1.5mm" + key, StoredAs::SqlSafeValue, LikeMatch::StartsWith, 7)), 1);
        // A cut never leaves half a pair behind.
        const QString grins = QString::fromUtf16(u"\U0001F600").repeated(10);
        // Each emoji takes two units, so a cut at 5 would split the third. It moves back to 4,
        // which is two whole emoji.
        QCOMPARE(likePattern(grins, StoredAs::Plain, LikeMatch::Exact, 5), grins.left(4));
    }
};

JXC_TEST_CLASS(TestTextSafety)
#include "tst_textsafety.moc"
