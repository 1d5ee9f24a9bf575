// Database access: text of values, transactions (nested and failing),
// the handling of errors that escape every handler.
#include "testregistry.h"

#include "otherdesk.h"

#include "core/db/db.h"
#include "core/db/dbexec.h"
#include "core/books/documentrow.h"
#include "core/base/errorhandler.h"
#include "core/base/prompt.h"
#include "core/db/statementcache.h"
#include "core/db/progress.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace jxc;

class TestDb : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    int count(const QString &table) { return db::getSqlValue("select count(*) from " + table).toInt(); }

private Q_SLOTS:
    void init()
    {
        QFile::remove(m_dir.path() + "/t.db");
        db::connectDatabasePath(m_dir.path() + "/t.db", true);
        db::execSql("create table t (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(16) COLLATE NOCASE, "
                    "qty REAL, flag BOOLEAN)");
    }
    void cleanup() { db::closeDatabase(); }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("sum") << 0.1 + 0.2 << "0.3";
        QTest::newRow("whole") << 7.0 << "7";
        QTest::newRow("fraction") << 1234.5 << "1234.5";
        QTest::newRow("negative") << -2.25 << "-2.25";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("small") << 0.000001 << "0.000001";
        QTest::newRow("tiny") << 0.00000012 << "0.00000012";
        QTest::newRow("large") << 1e15 << "1000000000000000";
        QTest::newRow("16 digits cut to 15") << 1234567.123456789 << "1234567.12345679";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(jxc::numberText(value), text);
        QCOMPARE(jxc::numberText(jxc::textNumber(text)), text);
    }

    // The fast write stores every value as the driver's exec() stores it:
    // same type and same value, NULL for a null string, rows changed counted.
    void fastWriteStoresAsExec_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null variant") << QVariant();
        QTest::newRow("null string") << QVariant(QString());
        QTest::newRow("empty string") << QVariant(QString(""));
        QTest::newRow("text with a quote") << QVariant(QString("商品'1"));
        QTest::newRow("int") << QVariant(42);
        QTest::newRow("long long") << QVariant(qlonglong(1) << 40);
        QTest::newRow("double rounded to six places") << QVariant(0.1 + 0.2);
        QTest::newRow("null double") << QVariant(QMetaType(QMetaType::Double));
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("bytes") << QVariant(QByteArray("ab\0c", 4));
        QTest::newRow("date goes through exec") << QVariant(QDate(2024, 3, 5));
    }
    void fastWriteStoresAsExec()
    {
        QFETCH(QVariant, value);
        db::execSql("create table v (id INTEGER PRIMARY KEY, x)");
        db::StatementCache cache;
        cache.exec("insert into v (id, x) values (1, ?)", {value});
        QCOMPARE(cache.write("insert into v (id, x) values (2, ?)", {value}), 1);
        const auto read = [](int id) {
            return db::selectRows("select typeof(x) as t, quote(x) as q from v where id=?", {id}).value(0);
        };
        QCOMPARE(read(2), read(1));
        QCOMPARE(cache.write("update v set x=? where id>?", {value, 0}), 2);
        QCOMPARE(cache.write("delete from v where id=?", {3}), 0);
    }

    // Rows read through SQLite's own interface give what QSqlQuery::value()
    // gives, column by column (type, nullness, value and the text, number
    // and integer read from it); cachedValue() gives what getSqlValue() does.
    void readGivesWhatQueryGives_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::newRow("NULL") << "NULL";
        QTest::newRow("integer") << "42";
        QTest::newRow("large integer") << "1099511627776";
        QTest::newRow("negative real") << "-2.25";
        QTest::newRow("real with remainder") << "0.30000000000000004";
        QTest::newRow("whole real") << "7.0";
        QTest::newRow("number as text") << "'12.50'";
        QTest::newRow("number text with spaces") << "' 3 '";
        QTest::newRow("text that is no number") << "'12abc'";
        QTest::newRow("empty text") << "''";
        QTest::newRow("chinese text") << "'商品''一'";
        QTest::newRow("date text") << "'2024-03-05 10:11:12'";
        QTest::newRow("blob") << "x'61620063'";
        QTest::newRow("true") << "'true'";
    }
    void readGivesWhatQueryGives()
    {
        QFETCH(QString, literal);
        // The same value in columns of each declared type (affinity may
        // change how it is stored) and as an expression without one.
        db::execSql("create table r (i INTEGER, n NUMERIC(28,6), v VARCHAR(16) COLLATE NOCASE, b BOOLEAN, x)");
        db::execSql(QString("insert into r values (%1,%1,%1,%1,%1)").arg(literal));
        const QString sql = QString("select i,n,v,b,x,%1 from r where 1=?").arg(literal);
        QSqlQuery q = db::run(sql, {1});
        QVERIFY(q.next());
        db::StatementCache cache;
        auto rows = cache.read(sql, {1});
        QVERIFY(rows.next());
        QCOMPARE(rows.columnCount(), q.record().count());
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(rows.columnName(c), q.record().fieldName(c));
            QCOMPARE(rows.isBoolColumn(c), q.record().field(c).metaType().id() == QMetaType::Bool);
            const QVariant expected = q.value(c);
            const QVariant got = rows.value(c);
            QCOMPARE(got.typeId(), expected.typeId());
            QCOMPARE(got.isNull(), expected.isNull());
            QCOMPARE(got, expected);
            QCOMPARE(rows.isNull(c), q.isNull(c));
            QCOMPARE(rows.text(c), expected.toString());
            QCOMPARE(rows.text(c).isNull(), expected.toString().isNull());
            QCOMPARE(rows.number(c), expected.toDouble());
            QCOMPARE(rows.integer(c), expected.toLongLong());
            const QString column = QString("select %1 from r where 1=?").arg(q.record().fieldName(c));
            QCOMPARE(db::cachedValue(c == 5 ? QString("select %1 from r where 1=?").arg(literal) : column, {1}),
                     db::getSqlValue(c == 5 ? QString("select %1 from r where 1=?").arg(literal) : column, {1}));
        }
        QVERIFY(!rows.next());
        QCOMPARE(cache.value(sql, {1}), q.value(0));
        QVERIFY(!cache.value("select i from r where 1=?", {2}).isValid());  // no row
        QCOMPARE(db::cachedValue("select i from r where 1=?", {2}), QString());
    }

    // Numbers a statement takes from the program by key: each key's row,
    // exact; NULL for a key, a column or a NaN that is not a number; the
    // innermost set while sets nest, and none once they are gone.
    void rowValuesByKey()
    {
        db::StatementCache cache;
        auto type = [&](qint64 key, int column) {
            return cache.value("select typeof(jxc_row_value(?,?))", {key, column}).toString();
        };
        auto at = [&](qint64 key, int column) { return cache.value("select jxc_row_value(?,?)", {key, column}).toDouble(); };
        QCOMPARE(type(3, 1), QString("null"));
        const std::vector<qint64> keys{3, 7, 20};
        const std::vector<double> values{1.5, 2.5, std::nan(""), 0.1 + 0.2, -4, 5};
        {
            const db::RowValues outer(keys, values, 2);
            QCOMPARE(at(3, 2), 2.5);
            QCOMPARE(at(7, 2), 0.1 + 0.2);
            QCOMPARE(at(20, 1), -4.0);
            QCOMPARE(type(7, 1), QString("null"));   // NaN
            QCOMPARE(type(8, 1), QString("null"));   // no such key
            QCOMPARE(type(3, 0), QString("null"));
            QCOMPARE(type(3, 3), QString("null"));
            {
                const std::vector<qint64> innerKeys{7};
                const std::vector<double> innerValues{9, 10};
                const db::RowValues inner(innerKeys, innerValues, 2);
                QCOMPARE(at(7, 1), 9.0);
                QCOMPARE(type(3, 1), QString("null"));
            }
            QCOMPARE(at(3, 1), 1.5);
        }
        QCOMPARE(type(3, 1), QString("null"));
    }

    // A value bound to a statement reaches SQLite the same way through the
    // cache as through the driver, and comes back the same: stored in
    // columns of each declared type, compared in a where clause and given
    // back as an expression, every column read both ways gives a variant
    // of the same type and value.
    void boundReadGivesWhatQueryGives_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null variant") << QVariant();
        QTest::newRow("null string") << QVariant(QString());
        QTest::newRow("null double") << QVariant(QMetaType(QMetaType::Double));
        QTest::newRow("integer") << QVariant(42);
        QTest::newRow("negative integer") << QVariant(-7);
        QTest::newRow("large integer") << QVariant(qlonglong(1) << 40);
        QTest::newRow("integer beyond a double") << QVariant(qlonglong(9007199254740993LL));
        QTest::newRow("unsigned") << QVariant(uint(4000000000U));
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("0.1+0.2") << QVariant(0.1 + 0.2);
        QTest::newRow("1e-7") << QVariant(1e-7);
        QTest::newRow("half a millionth") << QVariant(0.0000005);
        QTest::newRow("negative real") << QVariant(-2.25);
        QTest::newRow("whole real") << QVariant(7.0);
        QTest::newRow("real beyond rounding") << QVariant(123456789012.345678);
        QTest::newRow("empty text") << QVariant(QString(""));
        QTest::newRow("chinese text with quotes") << QVariant(QString("商品'一\"号''"));
        QTest::newRow("number as text") << QVariant(QString("12.50"));
        QTest::newRow("date text") << QVariant(QString("2024-03-05"));
        QTest::newRow("date and time text") << QVariant(QString("2024-03-05 10:11:12"));
        QTest::newRow("blob") << QVariant(QByteArray("ab\0c", 4));
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5));
    }
    void boundReadGivesWhatQueryGives()
    {
        QFETCH(QVariant, value);
        db::execSql("create table r (id INTEGER PRIMARY KEY, i INTEGER, n NUMERIC(28,6), "
                    "v VARCHAR(16) COLLATE NOCASE, b BOOLEAN, x, d DATETIME)");
        const QString insert = "insert into r (i,n,v,b,x,d) values (?,?,?,?,?,?)";
        db::execSql(insert, {value, value, value, value, value, value});
        db::StatementCache cache;
        cache.write(insert, {value, value, value, value, value, value});
        const QStringList statements{
            "select i,n,v,b,x,d,?,typeof(?) from r order by rowid",
            "select count(*),sum(x is ?),sum(v=?),sum(n=?) from r",
        };
        for (const QString &sql : statements) {
            const QVariantList binds(sql.count(QLatin1Char('?')), value);
            QSqlQuery q = db::run(sql, binds);
            auto rows = cache.read(sql, binds);
            int n = 0;
            while (q.next()) {
                QVERIFY(rows.next());
                ++n;
                QCOMPARE(rows.columnCount(), q.record().count());
                for (int c = 0; c < rows.columnCount(); ++c) {
                    const QVariant expected = q.value(c);
                    const QVariant got = rows.value(c);
                    QCOMPARE(got.typeId(), expected.typeId());
                    QCOMPARE(got.isNull(), expected.isNull());
                    QCOMPARE(got, expected);
                    QCOMPARE(rows.text(c), expected.toString());
                    QCOMPARE(rows.number(c), expected.toDouble());
                    QCOMPARE(rows.integer(c), expected.toLongLong());
                    QCOMPARE(rows.isBoolColumn(c), q.record().field(c).metaType().id() == QMetaType::Bool);
                }
            }
            QVERIFY(!rows.next());
            QVERIFY(n > 0);
        }
        // A document's row read again by its id gives every column's text
        // as db::fieldText() gives it from the driver's record.
        for (qint64 id : {1, 2}) {
            QSqlQuery q = db::run("select * from r where id=?", {id});
            QVERIFY(q.next());
            const std::optional<DocumentRow> row = DocumentRow::read(cache, "r", id);
            QVERIFY(row);
            for (const QString column : {"id", "i", "n", "v", "b", "x", "d", "B", "nosuch", ""})
                QCOMPARE(row->text(column), db::fieldText(q, column));
        }
        QVERIFY(!DocumentRow::read(cache, "r", 3));
    }

    // A statement stays prepared on the connection from one cache to the
    // next; its rows can be read while another read of the same text runs,
    // and a date bound still goes the driver's way.
    void readStatementsAreShared()
    {
        for (int i = 1; i <= 3; ++i)
            db::execSql("insert into t (name, qty) values (?, ?)", {QString("n%1").arg(i), i * 1.5});
        const QString sql = "select id,name,qty from t where id>=? order by id";
        db::StatementCache first;
        QList<QString> pairs;
        for (auto outer = first.read(sql, {1}); outer.next();) {
            db::StatementCache second;
            for (auto inner = second.read(sql, {outer.integer(0)}); inner.next();)
                pairs << outer.text(1) + inner.text(1);
        }
        QCOMPARE(pairs, (QList<QString>{"n1n1", "n1n2", "n1n3", "n2n2", "n2n3", "n3n3"}));
        // A cursor given up early leaves the statement free for the next read.
        {
            auto r = first.read(sql, {1});
            QVERIFY(r.next());
        }
        int n = 0;
        for (auto r = first.read(sql, {2}); r.next();)
            ++n;
        QCOMPARE(n, 2);
        // A kept "select *" tells the columns of the table as it is now.
        {
            db::execSql("create table w (a INTEGER, b BOOLEAN)");
            const QString star = "select * from w where 1=?";
            auto before = first.read(star, {1});
            before.next();
            QCOMPARE(before.columnCount(), 2);
            QVERIFY(before.isBoolColumn(1));
            db::execSql("drop table w");
            db::execSql("create table w (c TEXT)");
            auto after = first.read(star, {1});
            after.next();
            QCOMPARE(after.columnCount(), 1);
            QCOMPARE(after.columnName(0), QStringLiteral("c"));
            QVERIFY(!after.isBoolColumn(0));
        }
        db::execSql("create table d (k TEXT)");
        db::execSql("insert into d values (?)", {QDate(2024, 3, 5)});
        auto dated = first.read("select count(*) from d where k=?", {QDate(2024, 3, 5)});
        QVERIFY(dated.next());
        QCOMPARE(dated.integer(0), 1);
        // Rows read through the driver outlive the cache that ran them.
        auto kept = [] {
            db::StatementCache own;
            return own.read("select count(*) as n from d where k=?", {QDate(2024, 3, 5)});
        }();
        QVERIFY(kept.next());
        QCOMPARE(kept.integer(0), 1);
        QCOMPARE(kept.columnName(0), QStringLiteral("n"));
        QVERIFY(!kept.next());
        const qint64 id = first.insert("insert into t (name) values (?)", {QString("n4")});
        QCOMPARE(id, db::getSqlValue("select id from t where name='n4'").toLongLong());
        const qint64 dateId = first.insert("insert into d values (?)", {QDate(2024, 3, 6)});
        QCOMPARE(dateId, db::getSqlValue("select rowid from d where k='2024-03-06'").toLongLong());
    }

    // Closing the connection finalizes the statements it kept, even those a
    // cache still holds: the file closes, and the cache refuses to go on.
    void closingFinalizesSharedStatements()
    {
        db::StatementCache cache;
        cache.write("insert into t (name) values (?)", {QString("a")});
        QCOMPARE(cache.value("select count(*) from t where name=?", {QString("a")}).toLongLong(), 1);
        QCOMPARE(db::cachedValue("select name from t"), QString("a"));
        db::closeDatabase();
        QVERIFY_THROWS_EXCEPTION(DbError, cache.write("insert into t (name) values (?)", {QString("b")}));
        QVERIFY(QFile::remove(m_dir.path() + "/t.db"));
        init();
        QCOMPARE(db::cachedValue("select count(*) from t"), QString("0"));
        db::StatementCache again;
        QCOMPARE(again.write("insert into t (name) values (?)", {QString("c")}), 1);
    }

    void fastWriteFailureThrows()
    {
        db::StatementCache cache;
        db::execSql("create table u (k TEXT UNIQUE)");
        cache.write("insert into u (k) values (?)", {QString("a")});
        QVERIFY_THROWS_EXCEPTION(DbError, cache.write("insert into u (k) values (?)", {QString("a")}));
        // The statement is usable again after a failure.
        QCOMPARE(cache.write("insert into u (k) values (?)", {QString("b")}), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, cache.write("insert into nowhere values (?)", {1}));
    }

    void valuesAsText()
    {
        db::execSql("insert into t (name, qty, flag) values (?, ?, ?)", {"a", 0.1 + 0.2, 1});
        db::execSql("insert into t (name, qty, flag) values (?, ?, ?)", {QVariant(), 7.0, 0});
        QCOMPARE(db::getSqlValue("select qty from t where name=?", {"A"}), QString("0.3")); // NOCASE lookup
        QCOMPARE(db::getSqlValue("select flag from t where id=1"), QString("True"));
        QCOMPARE(db::getSqlValue("select flag from t where id=2"), QString("False"));
        QCOMPARE(db::getSqlValue("select name from t where id=2"), QString());   // NULL
        QCOMPARE(db::getSqlValue("select qty from t where id=2"), QString("7"));
        QCOMPARE(db::getSqlValue("select name from t where id=99"), QString());  // no row
        QCOMPARE(db::getSqlValue("select max(qty) from t where id>99"), QString()); // NULL max
    }

    void boundValuesAreNotSql()
    {
        const QString evil = "x'); drop table t; --";
        db::execSql("insert into t (name) values (?)", {evil});
        QCOMPARE(db::getSqlValue("select name from t where name=?", {evil}), evil);
        QVERIFY(db::tableExists(db::conn(), "t"));
    }

    void errorsCarryDriverTextAndFile()
    {
        try {
            db::execSql("insert into missing_table values (1)");
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY(e.driverText().contains("missing_table"));
            QVERIFY(e.databaseFile().endsWith("t.db"));
        }
    }

    void missingFileIsNotCreated()
    {
        const QString path = m_dir.path() + "/absent.db";
        QVERIFY_THROWS_EXCEPTION(DbError, db::openConnection("probe", path, false));
        QVERIFY(!QFile::exists(path));
    }

    void dropTableIfExists()
    {
        db::dropTableIfExists("no_such_table");
        db::dropTableIfExists("t");
        QVERIFY(!db::tableExists(db::conn(), "t"));
    }

    void transactionCommits()
    {
        {
            Transaction tx;
            db::execSql("insert into t (name) values ('a')");
            tx.commit();
        }
        QCOMPARE(count("t"), 1);
        QCOMPARE(Transaction::depth(db::conn()), 0);
    }

    // A write that fails half-way leaves nothing behind, also through nested guards.
    void failureLeavesNothing_data()
    {
        QTest::addColumn<int>("nesting");
        QTest::newRow("flat") << 1;
        QTest::newRow("nested twice") << 2;
        QTest::newRow("nested three times") << 3;
    }
    void failureLeavesNothing()
    {
        QFETCH(int, nesting);
        db::execSql("insert into t (name) values ('before')");
        std::function<void(int)> write = [&](int level) {
            Transaction tx;
            db::execSql("insert into t (name) values (?)", {QString("level %1").arg(level)});
            if (level < nesting)
                write(level + 1);
            else
                db::execSql("insert into no_such_table values (1)"); // fails half-way
            tx.commit();
        };
        QVERIFY_THROWS_EXCEPTION(DbError, write(1));
        QCOMPARE(count("t"), 1);
        QCOMPARE(Transaction::depth(db::conn()), 0);
        // The connection is usable afterwards.
        Transaction tx;
        db::execSql("insert into t (name) values ('after')");
        tx.commit();
        QCOMPARE(count("t"), 2);
    }

    void innerRollbackKeepsOuterWork()
    {
        Transaction outer;
        db::execSql("insert into t (name) values ('outer')");
        try {
            Transaction inner;
            QVERIFY(inner.isNested());
            db::execSql("insert into t (name) values ('inner')");
            throw AppError("refused");
        } catch (const AppError &) {
        }
        outer.commit();
        QCOMPARE(db::getSqlValue("select group_concat(name) from t"), QString("outer"));
    }

    void secondConnectionWaitsForWriter()
    {
        // WAL: a reader on another connection sees the committed state only.
        QSqlDatabase other = db::openConnection("other", m_dir.path() + "/t.db", false);
        {
            Transaction tx;
            db::execSql("insert into t (name) values ('pending')");
            QCOMPARE(db::getSqlValue(other, "select count(*) from t"), QString("0"));
            tx.commit();
        }
        QCOMPARE(db::getSqlValue(other, "select count(*) from t"), QString("1"));
        QCOMPARE(db::getSqlValue(other, "pragma journal_mode"), QString("wal"));
        other = QSqlDatabase();
        db::closeConnection("other");
    }

    // A UTF-16 unit without its partner is dropped when bound: it must not
    // pair with the next character (nor vanish with it), whichever way the
    // statement runs.
    void loneSurrogatesAreDroppedWhenBound_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // "a" + units + "b" with the UTF-16 units given by number.
        auto text = [](const char *before, std::initializer_list<char16_t> units, const char *after) {
            QString t = QString::fromUtf8(before);
            for (const char16_t u : units)
                t += QChar(u);
            return t + QString::fromUtf8(after);
        };
        QTest::newRow("high before a letter") << text("ab", {0xD83D}, "cd") << "abcd";
        QTest::newRow("low alone") << text("ab", {0xDC63}, "cd") << "abcd";
        QTest::newRow("high at the end") << text("ab", {0xD83D}, "") << "ab";
        QTest::newRow("two highs then a pair") << text("x", {0xD83D, 0xD83D, 0xDC63}, "y") << text("x", {0xD83D, 0xDC63}, "y");
        QTest::newRow("a pair kept") << text("a", {0xD83D, 0xDC63}, "b") << text("a", {0xD83D, 0xDC63}, "b");
        QTest::newRow("chinese kept") << "商品名称" << "商品名称";
    }
    void loneSurrogatesAreDroppedWhenBound()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        db::execSql("insert into t (name) values (?)", {typed});
        db::StatementCache cache;
        cache.write("insert into t (name) values (?)", {typed});
        QSqlQuery q(db::conn());
        q.prepare("insert into t (name) values (?)");
        q.bindValue(0, db::storedValue(typed));
        QVERIFY(q.exec());
        QSqlQuery read = db::run("select name, length(name) from t order by id");
        for (int i = 0; i < 3; ++i) {
            QVERIFY(read.next());
            QCOMPARE(read.value(0).toString(), stored);
            QCOMPARE(read.value(1).toInt(), int(stored.toUcs4().size()));
        }
        QCOMPARE(db::getSqlValue("select count(*) from t where name=?", {typed}), QString("3"));
    }

    // Another desk (another program on this machine) holds the write lock
    // for longer than the busy timeout, as a long import does: a write
    // here waits with a note instead of failing, and gives up only when the
    // operator cancels, with a message of its own.
    void aWriteWaitsForAnotherDeskWithANote()
    {
        const QString path = m_dir.path() + "/t.db";
        sqlite3 *desk = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &desk), SQLITE_OK);
        QCOMPARE(sqlite3_exec(desk, "BEGIN IMMEDIATE; insert into t (name) values ('desk')", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        // The other desk finishes after the wait's twelfth note.
        struct Waiting : ScriptedProgress {
            sqlite3 *desk = nullptr;
            int steps = 0;
            QElapsedTimer clock;
            bool step(qint64 done) override
            {
                if (++steps == 12 || clock.elapsed() > 20000)
                    sqlite3_exec(desk, "COMMIT", nullptr, nullptr, nullptr);
                return ScriptedProgress::step(done);
            }
        } waiting;
        waiting.desk = desk;
        waiting.clock.start();
        {
            Transaction tx;
            db::execSql("insert into t (name) values ('here')");
            tx.commit();
        }
        sqlite3_close(desk);
        QVERIFY2(waiting.clock.elapsed() < 20000, "waited for the busy timeout, not for the other desk");
        QCOMPARE(db::getSqlValue("select group_concat(name) from (select name from t order by id)"),
                 QString("desk,here"));
        QCOMPARE(waiting.records().size(), 1);
        QCOMPARE(waiting.records().first().label, kWaitingForWriteText);
        QVERIFY(waiting.records().first().ended);
        QCOMPARE(Transaction::depth(db::conn()), 0);
    }

    void aCancelledWaitSaysWhyInChinese()
    {
        const QString path = m_dir.path() + "/t.db";
        sqlite3 *desk = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &desk), SQLITE_OK);
        QCOMPARE(sqlite3_exec(desk, "BEGIN IMMEDIATE; insert into t (name) values ('desk')", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        ScriptedProgress cancelling;
        cancelling.cancelAt(3);
        QElapsedTimer clock;
        clock.start();
        try {
            Transaction tx;
            QFAIL("began while another desk writes");
        } catch (const AppError &e) {
            QCOMPARE(e.text(), kDatabaseBusyText);
        } catch (const DbError &e) {
            QFAIL(qPrintable("the driver's text: " + e.message()));
        }
        QVERIFY(clock.elapsed() < 9000);
        QCOMPARE(Transaction::depth(db::conn()), 0);
        // A single statement that meets the lock waits the same way and, stopped, says the same.
        cancelling.cancelAt(2);
        try {
            db::execSql("insert into t (name) values ('here')");
            QFAIL("wrote while another desk writes");
        } catch (const AppError &e) {
            QCOMPARE(e.text(), kDatabaseBusyText);
        } catch (const DbError &e) {
            QFAIL(qPrintable("the driver's text: " + e.message()));
        }
        QCOMPARE(cancelling.records().size(), 2);
        QCOMPARE(cancelling.records().last().label, kWaitingForWriteText);
        sqlite3_exec(desk, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(desk);
        db::execSql("insert into t (name) values ('after')");
        QCOMPARE(count("t"), 1);
    }

    // A write outside any transaction (a password, a batch price, a line of
    // a document being entered) meets another desk's lock as a transaction's
    // begin does, whichever way it reaches SQLite: after a second the note
    // shows, and the row is written when the other desk is done, not
    // refused when the busy timeout runs out.
    void aLoneWriteWaitsForAnotherDesk_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("run") << "run";
        QTest::newRow("prepared query") << "prepared";
        QTest::newRow("kept statement") << "write";
        QTest::newRow("kept insert") << "insert";
        QTest::newRow("kept statement through the driver") << "date";
    }
    void aLoneWriteWaitsForAnotherDesk()
    {
        QFETCH(QString, way);
        db::StatementCache cache;
        cache.write("insert into t (name) values ('warm')");  // prepared before the lock
        jxctest::OtherDesk desk(m_dir.path() + "/t.db");
        QVERIFY(desk.holdsTheLock());
        QVERIFY(desk.exec("insert into t (name) values ('desk')"));
        jxctest::ReleasingProgress waiting(desk, 12);
        QElapsedTimer clock;
        clock.start();
        try {
            if (way == "run") {
                QCOMPARE(db::execSql("insert into t (name) values (?)", {"here"}), 1);
            } else if (way == "prepared") {
                QSqlQuery q(db::conn());
                QVERIFY(q.prepare("insert into t (name) values (?)"));
                q.bindValue(0, "here");
                db::execPrepared(db::conn(), q, q.lastQuery());
            } else if (way == "write") {
                QCOMPARE(cache.write("insert into t (name) values (?)", {"here"}), 1);
            } else if (way == "insert") {
                QVERIFY(cache.insert("insert into t (name) values (?)", {"here"}) > 0);
            } else {
                cache.write("insert into t (name, qty) values (?, julianday(?))", {"here", QDate(2024, 5, 6)});
            }
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QVERIFY2(clock.elapsed() < 9000, "waited for the busy timeout, not for the other desk");
        QCOMPARE(db::getSqlValue("select group_concat(name) from (select name from t order by id)"),
                 QString("warm,desk,here"));
        QCOMPARE(waiting.records().size(), 1);
        QCOMPARE(waiting.records().first().label, kWaitingForWriteText);
        QVERIFY(waiting.records().first().ended);
    }

    // A long import at another desk: one transaction holding the write lock
    // far longer than a connection's busy timeout while it inserts, then a
    // large commit; twice. Saves here go on meanwhile as a document's do: a
    // line written on its own, then the header in a transaction. None is
    // refused: each waits for the import and is written after it.
    void savesWaitForAnImportAtAnotherDesk()
    {
        const QString path = m_dir.path() + "/t.db";
        db::execSql("create table g (id INTEGER PRIMARY KEY, g_sn text, g_name text, qty real)");
        db::execSql("create index g_sn on g (g_sn)");
        db::execSql("create table lines (id INTEGER PRIMARY KEY, doc int, name text)");
        std::atomic<int> importing{0};  // 1 while the import holds the lock, 2 when both are done
        std::atomic<bool> saved{false};
        std::thread import([&] {
            sqlite3 *desk = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &desk);
            sqlite3_busy_timeout(desk, 10000);
            for (int run = 0; run < 2; ++run) {
                if (sqlite3_exec(desk, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                    break;
                importing = 1;
                sqlite3_stmt *insert = nullptr;
                sqlite3_prepare_v2(desk, "insert into g (g_sn, g_name, qty) values (?, ?, ?)", -1, &insert, nullptr);
                QElapsedTimer held;
                held.start();
                // The lock is held at least 1.5 s and until a save has come to wait for it.
                for (int i = 0; held.elapsed() < 1500 || (!saved && held.elapsed() < 20000); ++i) {
                    const QByteArray code = "G" + QByteArray::number(run * 1000000 + i);
                    sqlite3_bind_text(insert, 1, code.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(insert, 2, code.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_double(insert, 3, i);
                    sqlite3_step(insert);
                    sqlite3_reset(insert);
                    if (i % 2000 == 1999)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                sqlite3_finalize(insert);
                saved = false;
                sqlite3_exec(desk, "COMMIT", nullptr, nullptr, nullptr);
                importing = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            sqlite3_close(desk);
            importing = 2;
        });
        sqlite3 *here = static_cast<sqlite3 *>(*static_cast<sqlite3 *const *>(db::conn().driver()->handle().data()));
        ScriptedProgress notes;
        QStringList refused;
        int saves = 0;
        while (importing != 2) {
            if (importing == 1)
                saved = true;
            // The import outlasts this connection's busy timeout, as a
            // 150,000-row one outlasts the program's ten seconds.
            sqlite3_busy_timeout(here, 300);
            try {
                const int doc = saves + 1;
                db::execSql("insert into lines (doc, name) values (?, 'line')", {doc});
                db::StatementCache cache;
                cache.write("insert into lines (doc, name) values (?, 'second line')", {doc});
                Transaction tx;
                db::execSql("insert into t (name, qty) values ('doc', ?)", {doc});
                tx.commit();
                ++saves;
            } catch (const AppError &e) {
                refused << e.text();
            } catch (const DbError &e) {
                refused << e.message();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        import.join();
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join('\n')));
        QVERIFY(saves > 0);
        QCOMPARE(count("t"), saves);
        QCOMPARE(count("lines"), 2 * saves);
        QVERIFY(count("g") > 0);
        // At least one save met the import and waited for it with the note.
        QVERIFY(!notes.records().isEmpty());
        for (const ScriptedProgress::Record &r : notes.records())
            QCOMPARE(r.label, kWaitingForWriteText);
    }

    // A lock that ends an operation is said in the program's words, without
    // the book's path; other failures keep the path.
    void aLockIsSaidWithoutThePath()
    {
        const DbError locked(kDatabaseBusyText, m_dir.path() + "/t.db", "insert");
        QCOMPARE(locked.message(), kDatabaseBusyText);
        const DbError other("no such table: x", m_dir.path() + "/t.db");
        QVERIFY(other.message().contains(m_dir.path()));
    }

    void unhandledErrors_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("terminate");
        QTest::addColumn<QString>("shown");
        // A damaged set: the operator is told to have it checked or restored.
        QTest::addColumn<bool>("advice");
        QTest::newRow("not a database") << "file is not a database" << "/p/data/jxc.db" << true
                                        << QString(kDbFormatMessage) << true;
        QTest::newRow("malformed other set") << "database disk image is malformed" << "/p/data/jxc_100002.db"
                                             << true << QString(kDbFormatMessage) << true;
        QTest::newRow("unable to fetch row of a malformed set")
            << "Unable to fetch row: database disk image is malformed" << "/p/data/jxc.db" << true
            << QString(kDbFormatMessage) << true;
        QTest::newRow("other error on set") << "No Such Table: JXC_X" << "/p/data/jxc.db" << false
                                            << "no such table: jxc_x" << false;
        QTest::newRow("format error on other file") << "file is not a database" << "/tmp/backup.dat" << false
                                                    << "file is not a database" << false;
        QTest::newRow("plain") << "Something Failed" << "" << false << "something failed" << false;
    }
    void unhandledErrors()
    {
        QFETCH(QString, message);
        QFETCH(QString, file);
        QFETCH(bool, terminate);
        QFETCH(QString, shown);
        QFETCH(bool, advice);
        ScriptedPrompter p;
        const UnhandledErrorOutcome o = classifyUnhandledError(DbError(message, file));
        QCOMPARE(o.terminate, terminate);
        QVERIFY2(o.text.startsWith(shown), qPrintable(o.text));
        if (advice) {
            QVERIFY2(o.text.contains("“备份/恢复数据库”"), qPrintable(o.text));
            QVERIFY2(!o.text.contains("malformed") && !o.text.contains("not a database"), qPrintable(o.text));
        } else if (terminate) {
            QCOMPARE(o.text, shown);
        }
        QCOMPARE(reportUnhandledError(o), terminate);
        QCOMPARE(p.records().size(), 1);
        QCOMPARE(p.records().first().kind, QString("error"));
        QCOMPARE(p.records().first().title, QString("系统提示"));
        QCOMPARE(p.records().first().icon, PromptIcon::None);
    }

    void garbageFileIsFormatError()
    {
        const QString path = m_dir.path() + "/jxc.db";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        try {
            db::openConnection("garbage", path, false);
            QFAIL("opened garbage");
        } catch (const DbError &e) {
            QVERIFY(classifyUnhandledError(e).terminate);
        }
    }
};

JXC_TEST_CLASS(TestDb)
#include "tst_db.moc"
