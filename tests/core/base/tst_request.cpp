// Request-building routines: nonce, signing text, CDATA body,
// the tmp file writer. MD5 vectors were computed apart with python3 hashlib;
// the first is the signing example that the gateway's documentation gives.
#include "testregistry.h"

#include "core/base/request.h"
#include "core/db/db.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace jxc;

// Checks the steps that build a signed gateway request: a list of "name=value" entries is joined
// into the signing text, hashed with MD5, and written out as an XML body with CDATA values. The
// nonce and the writer for files in the tmp folder are tested beside them. The signing text and
// the body take the same kind of list, so one entry format has to serve both. For the whole run
// the program folder points to a temporary directory, and it is cleared again before that
// directory is removed.
class TestRequest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Returns a marker for a file that cannot be opened, since an empty result would look the same
    // as an existing file without content.
    QByteArray readTmp(const QString &name)
    {
        QFile f(tmpFolder() + "/" + name);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return f.readAll();
    }

private Q_SLOTS:
    void initTestCase() { db::setProgramFolder(m_dir.path()); }
    void cleanupTestCase() { db::setProgramFolder(QString()); }

    // The & stands only between entries, and an entry with an empty value stays in as "a=".
    // Nothing is escaped or dropped, because any change to the text would change the signature.
    void joinSignParams_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QStringList{} << "";
        QTest::newRow("one entry, no &") << QStringList{"a=1"} << "a=1";
        QTest::newRow("two") << QStringList{"a=1", "b=2"} << "a=1&b=2";
        QTest::newRow("empty value") << QStringList{"a=", "b=2"} << "a=&b=2";
        QTest::newRow("value holding =") << QStringList{"a=x=y"} << "a=x=y";
        // The list is not sorted here. The order decides the digest, so the caller has to supply
        // it; the signed examples below have the names in alphabetical order with the key last.
        QTest::newRow("list order kept") << QStringList{"z=1", "a=2"} << "z=1&a=2";
        QTest::newRow("chinese") << QStringList{"body=测试商品", "key=k"} << "body=测试商品&key=k";
    }
    void joinSignParams()
    {
        QFETCH(QStringList, params);
        QFETCH(QString, text);
        // Without the jxc:: prefix the name would mean this test slot, which takes no arguments.
        QCOMPARE(jxc::joinSignParams(params), text);
    }

    void signatures_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("signText");
        QTest::addColumn<QString>("md5");
        QTest::newRow("gateway documentation example")
            << QStringList{"appid=wxd930ea5d5a258f4f", "body=test", "device_info=1000", "mch_id=10000100",
                           "nonce_str=ibuaiVcKdpRxkhJA", "key=192006250b4c09247ec02edce69f6a2d"}
            << "appid=wxd930ea5d5a258f4f&body=test&device_info=1000&mch_id=10000100&nonce_str=ibuaiVcKdpRxkhJA"
               "&key=192006250b4c09247ec02edce69f6a2d"
            << "9A0A8659F005D6984697E2CA0A9CF3B7";
        // The digest is taken over the UTF-8 bytes of the text; the Chinese body in any other
        // encoding would give a different one.
        QTest::newRow("micropay request, UTF-8 body")
            << QStringList{"body=测试商品",
                           "mch_create_ip=192.168.1.10",
                           "mch_id=755437000006",
                           "nonce_str=0123456789abcdefABCDEF0123456789",
                           "out_trade_no=XS19040510001",
                           "service=unified.trade.micropay",
                           "total_fee=1",
                           "key=9d101c97133837e13dde2d32a5054abb"}
            << "body=测试商品&mch_create_ip=192.168.1.10&mch_id=755437000006&nonce_str=0123456789abcdefABCDEF0123456789"
               "&out_trade_no=XS19040510001&service=unified.trade.micropay&total_fee=1&key=9d101c97133837e13dde2d32a5054abb"
            << "D5C4A9BD6D94E38BE993BF129AE19CE2";
        QTest::newRow("two entries") << QStringList{"a=1", "b=2"} << "a=1&b=2" << "ED04C91CF6F6AB5A01A31C0295C5DA34";
        // An empty list is not refused: it gives the MD5 of zero bytes.
        QTest::newRow("empty") << QStringList{} << "" << "D41D8CD98F00B204E9800998ECF8427E";
        // The signing text holds ]]> unchanged. Only the XML body splits it, so the text must be
        // signed from the plain values and not from the body.
        QTest::newRow("empty value and ]]>") << QStringList{"a=", "b=]]>x", "key=k"} << "a=&b=]]>x&key=k"
                                             << "51B69BCEAD2C97C4DBEEAE7E985F7051";
    }
    void signatures()
    {
        QFETCH(QStringList, params);
        QFETCH(QString, signText);
        QFETCH(QString, md5);
        // Compared before the digest, so a failure shows whether the joining or the hashing went
        // wrong.
        QCOMPARE(jxc::joinSignParams(params), signText);
        QCOMPARE(md5UpperHex(jxc::joinSignParams(params)), md5);
    }

    void cdata_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("xml");
        // The blank after the opening tag is part of the expected body, even when there are no
        // entries.
        QTest::newRow("empty") << QStringList{} << "<xml> </xml>";
        QTest::newRow("one") << QStringList{"a=1"} << "<xml> <a><![CDATA[1]]></a></xml>";
        QTest::newRow("request")
            << QStringList{"service=unified.trade.micropay", "total_fee=1", "sign=D5C4A9BD6D94E38BE993BF129AE19CE2"}
            << "<xml> <service><![CDATA[unified.trade.micropay]]></service><total_fee><![CDATA[1]]></total_fee>"
               "<sign><![CDATA[D5C4A9BD6D94E38BE993BF129AE19CE2]]></sign></xml>";
        QTest::newRow("markup kept byte for byte") << QStringList{"body=测试<&>\"'"}
                                                   << "<xml> <body><![CDATA[测试<&>\"']]></body></xml>";
        QTest::newRow("empty value") << QStringList{"a="} << "<xml> <a><![CDATA[]]></a></xml>";
        // ]]> would end the section early, so it is cut after the two brackets: the first section
        // holds "a]]" and the second ">b". A parser joins them back into "a]]>b".
        QTest::newRow("]]> split across two sections") << QStringList{"x=a]]>b"}
                                                      << "<xml> <x><![CDATA[a]]]]><![CDATA[>b]]></x></xml>";
        // Two cuts give three sections holding "]]", ">]]" and ">", which together make up the
        // original value.
        QTest::newRow("]]> twice") << QStringList{"x=]]>]]>"}
                                   << "<xml> <x><![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]></x></xml>";
    }
    void cdata()
    {
        QFETCH(QStringList, params);
        QFETCH(QString, xml);
        const QString body = makeCdataXml(params);
        QCOMPARE(body, xml);
        // The body parses, and every element gives back its value.
        QXmlStreamReader r(body);
        // Rebuilt as "name=value" so that the parsed body can be compared directly with the list
        // it was made from.
        QStringList values;
        while (!r.atEnd()) {
            // The root element is passed over because reading its text would fail on the child
            // elements. readElementText() joins neighbouring CDATA sections and stops at the
            // closing tag, which carries the same name.
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() != QLatin1String("xml"))
                values << r.name().toString() + "=" + r.readElementText();
        }
        // The loop also ends on malformed XML, since atEnd() is true after an error, so the error
        // has to be asked for separately.
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
        QCOMPARE(values, params);
    }

    void nonce()
    {
        QSet<QString> seen;
        for (int i = 0; i < 2000; ++i) {
            const QString n = makeNonceStr();
            QCOMPARE(n.size(), 32);
            for (const QChar c : n)
                QVERIFY(kNonceAlphabet.contains(c));
            seen.insert(n);
        }
        QCOMPARE(seen.size(), 2000);  // quick calls never repeat
        // Every character of the alphabet turns up.
        QSet<QChar> chars;
        for (const QString &n : seen)
            for (const QChar c : n)
                chars.insert(c);
        // 2000 nonces of 32 characters make 64,000 draws, about 1,032 for each of the 62
        // characters. If the draw is even, one that never turns up is practically impossible.
        QCOMPARE(chars.size(), 62);
    }

    void tmpFile()
    {
        // Starts from a folder that does not exist, so the first write has to create it, and the
        // file count at the end is not upset by leftovers.
        QDir(tmpFolder()).removeRecursively();
        // Even empty text yields a file holding the three bytes of the UTF-8 byte order mark.
        writeTmpUtf8File("empty.xml", QString());
        QCOMPARE(readTmp("empty.xml"), QByteArray("\xEF\xBB\xBF"));
        writeTmpUtf8File("XS19040510001.xml", "<xml> 测试</xml>");
        QCOMPARE(readTmp("XS19040510001.xml"), QByteArray("\xEF\xBB\xBF") + QString("<xml> 测试</xml>").toUtf8());
        writeTmpUtf8File("XS19040510001.xml", "b");  // replaced
        // The literal is split before the b because b is a hex digit, and the compiler would
        // otherwise read it as part of the \xBF escape. The short text also proves that nothing of
        // the longer content remains.
        QCOMPARE(readTmp("XS19040510001.xml"), QByteArray("\xEF\xBB\xBF" "b"));
        // A name that cannot be created: no file, no error.
        writeTmpUtf8File("no/such/folder.xml", "x");
        // This name and the empty one below lead to a folder, not a file, so they cannot be opened
        // for writing. The call returns nothing, so a caller cannot learn from it that the write
        // failed.
        writeTmpUtf8File("..", "x");
        writeTmpUtf8File("", "x");
        QVERIFY(!QFile::exists(tmpFolder() + "/no"));
        // Only empty.xml and the replaced XS19040510001.xml may be there; the three refused names
        // must not leave a file behind.
        QCOMPARE(QDir(tmpFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
    }
};

JXC_TEST_CLASS(TestRequest)
#include "tst_request.moc"
