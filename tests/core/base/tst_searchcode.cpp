// Search codes: level-1 ranges, the level-2 table, mixed and
// non-Chinese text, characters GB2312 cannot encode.
#include "testregistry.h"

#include "core/base/searchcode.h"

#include <QTest>

using namespace jxc;

// Checks the conversion of text to search codes at two levels: whole strings through getPyjm(),
// and single byte pairs through getPyInitial(), where trail bytes can be tried that no real
// character has. The last test feeds raw bytes and the GB2312 encoder directly. No test needs a
// database or shared state.
class TestSearchCode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a text and its whole code. The single characters sit mostly at the edges of
    // ranges, where a wrong bound shows first.
    void pyjm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        // level 1 (code ranges)
        QTest::newRow("L1 参 0xB2CE") << "参" << "S";
        // The codes on either side of 0xB2CE give C, while that one code gives S, so it is an
        // exception inside the C range.
        QTest::newRow("L1 餐 0xB2CD") << "餐" << "C";
        QTest::newRow("L1 蚕 0xB2CF") << "蚕" << "C";
        QTest::newRow("L1 啊 0xB0A1") << "啊" << "A";
        // The last code of A, followed by the first code of B.
        QTest::newRow("L1 澳 0xB0C4") << "澳" << "A";
        QTest::newRow("L1 芭 0xB0C5") << "芭" << "B";
        QTest::newRow("L1 贰 0xB7A1") << "贰" << "E";
        QTest::newRow("L1 哈 0xB9FE") << "哈" << "H";
        QTest::newRow("L1 哦 0xC5B6") << "哦" << "O";
        QTest::newRow("L1 座 0xD7F9") << "座" << "Z";
        QTest::newRow("L1 words 普通供货商") << "普通供货商" << "PTGHS";
        QTest::newRow("L1 words 主仓库") << "主仓库" << "ZCK";
        QTest::newRow("L1 words 默认员工") << "默认员工" << "MRYG";
        QTest::newRow("L1 words 所有类别") << "所有类别" << "SYLB";
        QTest::newRow("L1 words 优惠商品") << "优惠商品" << "YHSP";
        // level 2 (the table)
        QTest::newRow("L2 亍 0xD8A1") << "亍" << "C";
        QTest::newRow("L2 丌 0xD8A2") << "丌" << "J";
        QTest::newRow("L2 齄 0xF7FE") << "齄" << "Z";
        QTest::newRow("L2 鑫 0xF6CE") << "鑫" << "X";
        QTest::newRow("L2 琪 0xE7F7") << "琪" << "Q";
        QTest::newRow("L2 璐 0xE8B4") << "璐" << "L";
        QTest::newRow("L2 阚 0xE3DB") << "阚" << "H";
        // A hole in the table gives a blank and not an empty string, so the character keeps its
        // place in the code.
        QTest::newRow("L2 hole 饣 0xE2BB") << "饣" << " ";
        QTest::newRow("L2 hole 礻 0xECEA") << "礻" << " ";
        QTest::newRow("L2 hole 虍 0xF2AE") << "虍" << " ";
        // mixed
        QTest::newRow("mixed 张三abc12") << "张三abc12" << "ZSABC12";
        QTest::newRow("mixed 鑫琪A-1号") << "鑫琪A-1号" << "XQA-1H";
        // The blank of the hole stays between the letters: H, blank, X.
        QTest::newRow("mixed 阚 饣x") << "阚饣x" << "H X";
        QTest::newRow("mixed signs") << "螺丝(M8)*20" << "LS(M8)*20";
        // non-Chinese
        QTest::newRow("ascii") << "Hello World" << "HELLO WORLD";
        QTest::newRow("one byte letter") << "b" << "B";
        QTest::newRow("one byte digit") << "7" << "7";
        QTest::newRow("empty") << "" << "";
        // Full-width signs can be encoded in GB2312 but lie outside both levels, so they vanish,
        // unlike ASCII signs, which stay.
        QTest::newRow("full-width and punctuation") << "１２Ａ，。" << "";
        QTest::newRow("full-width inside") << "红色（大）" << "HSD";
        // characters GB2312 cannot encode give nothing
        QTest::newRow("GBK-only 堃") << "堃" << "";
        QTest::newRow("GBK-only inside 王堃a") << "王堃a" << "WA";
        QTest::newRow("euro sign") << "€5" << "5";
        // The emoji is two UTF-16 units, and neither may leave anything behind.
        QTest::newRow("emoji (surrogates)") << "😀x" << "X";
    }
    void pyjm()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(getPyjm(text), code);
    }

    // The bytes are held as int because that prints readably, and are cast in the test.
    void pyInitial_data()
    {
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("trail");
        QTest::addColumn<QString>("letter");
        QTest::newRow("B2CE S") << 0xB2 << 0xCE << "S";
        QTest::newRow("B2CD C") << 0xB2 << 0xCD << "C";
        QTest::newRow("B2C0 B") << 0xB2 << 0xC0 << "B";
        QTest::newRow("B0A1 A") << 0xB0 << 0xA1 << "A";
        QTest::newRow("B0C4 A") << 0xB0 << 0xC4 << "A";
        QTest::newRow("B0C5 B") << 0xB0 << 0xC5 << "B";
        // Lead byte 0xB0 is shared by A and B, so its trail byte has to be compared and can be out
        // of range.
        QTest::newRow("B0A0 split row, below range") << 0xB0 << 0xA0 << "";
        QTest::newRow("B0FF split row, above range") << 0xB0 << 0xFF << "";
        // Lead byte 0xB1 belongs to B as a whole, so the trail byte is not looked at, even 0x40.
        QTest::newRow("B1 any trail") << 0xB1 << 0x40 << "B";
        QTest::newRow("C5B6 O") << 0xC5 << 0xB6 << "O";
        QTest::newRow("C8BB R") << 0xC8 << 0xBB << "R";
        QTest::newRow("D7F9 Z") << 0xD7 << 0xF9 << "Z";
        QTest::newRow("D8A1 first L2") << 0xD8 << 0xA1 << "C";
        QTest::newRow("F7FE last L2") << 0xF7 << 0xFE << "Z";
        QTest::newRow("E2BB blank") << 0xE2 << 0xBB << " ";
        QTest::newRow("D8A0 L2 trail below") << 0xD8 << 0xA0 << "";
        QTest::newRow("D8FF L2 trail above") << 0xD8 << 0xFF << "";
        // Lead bytes below 0xB0 or above 0xF7 give an empty string, as the next two rows show as
        // well.
        QTest::newRow("A3C1 full-width A") << 0xA3 << 0xC1 << "";
        QTest::newRow("AFA1") << 0xAF << 0xA1 << "";
        QTest::newRow("F8A1 beyond") << 0xF8 << 0xA1 << "";
    }
    void pyInitial()
    {
        QFETCH(int, lead);
        QFETCH(int, trail);
        QFETCH(QString, letter);
        QCOMPARE(getPyInitial(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)), letter);
    }

    void bytesAlgorithm()
    {
        // A GBK pair whose lead byte is below 0xA0 is taken byte by byte.
        QCOMPARE(getPyjmBytes(QByteArray("\x81\x40" "a", 3)), QString(QChar(0x81)) + "@A");
        // A lone trailing byte is appended as it is.
        QCOMPARE(getPyjmBytes(QByteArray("\xD5\xC5" "z", 3)), QString("ZZ"));
        QCOMPARE(getPyjmBytes(QByteArray()), QString());
        // The literal is split before "a" because a hex escape takes every hex digit that follows,
        // and "a" is one.
        QCOMPARE(toGb2312("参a"), QByteArray("\xB2\xCE" "a", 3));
        // A character that cannot be encoded leaves no substitute such as "?".
        QCOMPARE(toGb2312("堃a"), QByteArray("a"));
    }
};

JXC_TEST_CLASS(TestSearchCode)
#include "tst_searchcode.moc"
