// The notes pad: the search (from the caret, wrapping, whole words that
// respect Chinese text), the time stamp that keeps the formatting, the style
// buttons, and the note kept in note.rtf across closing and opening.
#include "testregistry.h"

#include "fixture.h"

#include "admin/notepad.h"
#include "admin/rtftext.h"
#include "core/base/prompt.h"
#include "core/db/db.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

using namespace jxc;
using namespace jxc::admin;

namespace {

// A cursor reports the format of the character before it, hence the step of one: for position 0
// the cursor stands at 1. The position must be that of an existing character.
QTextCharFormat charAt(QTextDocument *doc, int position)
{
    QTextCursor c(doc);
    c.setPosition(position + 1);
    return c.charFormat();
}

// Selects the characters from "from" up to but not including "to", so 0 and 2 cover characters 0
// and 1. textCursor() returns a copy, and the selection shows only after setTextCursor.
void select(QTextEdit *editor, int from, int to)
{
    QTextCursor c = editor->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
}

} // namespace

// The window reads the note when it opens and writes it when it closes, so the tests are kept
// apart by deleting the note file and making a new prompter before each one. The prompter catches
// the messages that would otherwise wait for a user.
class TestNotepad : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        db::setProgramFolder(m_dir.path());
        // The folder lasts for the whole class, and a note saved by one test would turn up in the
        // next window. The path depends on the program folder, so that is set first.
        QFile::remove(notesFilePath());
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup()
    {
        m_prompter.reset();
        db::setProgramFolder(QString());
    }

    // "from" is the caret and "found" the index of the hit, both counted in characters from 0; -1
    // means no hit.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("found");
        QTest::newRow("at the very first character") << "发货单已寄出" << "发货" << 0 << 0;
        QTest::newRow("Chinese inside Chinese") << "今天给宏达供货商打电话" << "供货商" << 0 << 5;
        // The caret at 1 is already past the start of the first word, so the hit is the second
        // one, at 3.
        QTest::newRow("from the caret, the next one") << "电话 电话 电话" << "电话" << 1 << 3;
        // Nothing follows from 3 onwards, so the search starts again at 0.
        QTest::newRow("wraps to the start") << "电话 记录" << "电话" << 3 << 0;
        QTest::newRow("letters of any case") << "Call ACME today" << "acme" << 0 << 5;
        // The hit at 0 is followed by the letter c and is passed over; the one at 4 has a space
        // before it and the end after it.
        QTest::newRow("not inside a Latin word") << "abc ab" << "ab" << 0 << 4;
        QTest::newRow("not before a digit") << "A12 A1" << "A1" << 0 << 4;
        // Chinese neighbours do not make a Latin word longer, so ACME counts as a whole word at 2.
        QTest::newRow("Latin next to Chinese") << "联系ACME公司" << "ACME" << 0 << 2;
        QTest::newRow("Chinese next to Latin") << "Tom张三Lee" << "张三" << 0 << 3;
        QTest::newRow("a word that is not there") << "今天天气" << "明天" << 0 << -1;
        // The only hit has a on its left and d on its right, so the result is -1 even after
        // wrapping.
        QTest::newRow("only inside words") << "abcd" << "bc" << 0 << -1;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(int, from);
        QFETCH(int, found);
        QCOMPARE(findInText(text, needle, from), found);
    }

    void searchInTheWindowSelectsAndMovesOn()
    {
        TF_Bqjl w;
        w.show();
        w.editor()->setPlainText("货款已付。货款未付。");
        w.editor()->moveCursor(QTextCursor::Start);
        // The blanks around the word are to be ignored; searched for literally, they would match
        // nothing in this text.
        w.searchEdit()->setText("  货款 ");
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.editor()->textCursor().selectionStart(), 0);
        QCOMPARE(w.editor()->textCursor().selectedText(), QString("货款"));
        // The first hit left the caret behind characters 0 and 1, so the next search goes on to 5,
        // and the third finds nothing further and wraps to 0.
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.editor()->textCursor().selectionStart(), 5);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.editor()->textCursor().selectionStart(), 0);
        // Nothing found: the selection is cleared.
        w.searchEdit()->setText("发票");
        QTest::keyClick(&w, Qt::Key_F5);
        QVERIFY(!w.editor()->textCursor().hasSelection());
    }

    // Each stamp goes in at the very front, so the later call stands first. A stamp has 16
    // characters, so two of them push the first character of the old text to 32 and the first
    // plain one to 34.
    void timeStampKeepsTheFormatting()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setForeground(Qt::red);
        c.insertText("重要", bold);
        c.insertText("：明天盘点", QTextCharFormat());
        c.insertBlock();
        QTextCharFormat italic;
        italic.setFontItalic(true);
        c.insertText("第二段", italic);

        insertStamp(&doc, QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
        insertStamp(&doc, QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
        QCOMPARE(doc.toPlainText(), QString("2024-03-05 14:302024-03-05 09:07重要：明天盘点\n第二段"));
        // The stamps take the format of the first character; the rest is kept.
        QCOMPARE(charAt(&doc, 0).fontWeight(), int(QFont::Bold));
        QCOMPARE(charAt(&doc, 32).fontWeight(), int(QFont::Bold));
        QCOMPARE(charAt(&doc, 32).foreground().color(), QColor(Qt::red));
        QCOMPARE(charAt(&doc, 34).fontWeight(), int(QFont::Normal));
        QVERIFY(doc.lastBlock().begin().fragment().charFormat().fontItalic());
        // Still two paragraphs: a stamp joins the first one and adds no line break.
        QCOMPARE(doc.blockCount(), 2);
    }

    // Characters 0 and 1 become bold first. The selection 1 to 3 is then mixed, so the click makes
    // both bold; 0 to 3 is bold throughout, so the last click clears it.
    void styleButtonsToggleTheSelection()
    {
        TF_Bqjl w;
        w.show();
        w.editor()->setPlainText("甲乙丙丁");
        auto *bold = w.findChild<QToolButton *>("btnJc");
        select(w.editor(), 0, 2);
        bold->click();
        QCOMPARE(charAt(w.editor()->document(), 0).fontWeight(), int(QFont::Bold));
        QCOMPARE(charAt(w.editor()->document(), 2).fontWeight(), int(QFont::Normal));
        // A selection only partly bold becomes bold; all bold becomes plain.
        select(w.editor(), 1, 3);
        bold->click();
        QCOMPARE(charAt(w.editor()->document(), 2).fontWeight(), int(QFont::Bold));
        select(w.editor(), 0, 3);
        bold->click();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(charAt(w.editor()->document(), i).fontWeight(), int(QFont::Normal));
        // Both buttons act on the same selection, so the first must neither drop it nor undo the
        // other's style.
        select(w.editor(), 3, 4);
        w.findChild<QToolButton *>("btnXt")->click();
        w.findChild<QToolButton *>("btnXhx")->click();
        QVERIFY(charAt(w.editor()->document(), 3).fontItalic());
        QVERIFY(charAt(w.editor()->document(), 3).fontUnderline());
    }

    // The inner block ends the first window before the second opens, so what the second shows can
    // only have come through the file.
    void theNoteComesBackWithItsFormatting()
    {
        {
            TF_Bqjl w;
            w.show();
            // The default font 宋体 stands for the installed Chinese font.
            QCOMPARE(w.findChild<QFontComboBox *>("fontName")->currentFont().family(), screenFontFamily("宋体"));
            QCOMPARE(w.findChild<QSpinBox *>("fontSize")->value(), 12);
            w.editor()->insertPlainText("便签：");  // typed
            // Only the first two characters get bold, size 16 and red. The colon at index 2 keeps
            // size 12, which is checked after reloading.
            select(w.editor(), 0, 2);
            w.findChild<QToolButton *>("btnJc")->click();
            w.findChild<QSpinBox *>("fontSize")->setValue(16);
            w.findChild<QComboBox *>("fontColor")->setCurrentIndex(9);  // red
            // Moving to the end drops the selection, so size 10 and underline apply to the text
            // typed next, not to the characters already there.
            w.editor()->moveCursor(QTextCursor::End);
            w.findChild<QSpinBox *>("fontSize")->setValue(10);
            w.findChild<QToolButton *>("btnXhx")->click();
            w.editor()->insertPlainText("call Mr. Li");
            QDir().mkpath("/tmp/shots");
            QVERIFY(w.grab().save("/tmp/shots/adm_bqjl.png"));
            // Closing with Esc has to save as well, since the file is read right afterwards.
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(w.isHidden());
        }
        QFile f(notesFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
        // The character is written twice: as its decimal code point (U+4FBF is 20415) and as its
        // two bytes in code page 936, for readers that do not know the Unicode form.
        QVERIFY(rtf.contains("\\u20415\\'b1\\'e3"));  // 便
        f.close();

        // Another operator on this workstation opens the same note.
        TF_Bqjl w;
        w.show();
        QTextDocument *doc = w.editor()->document();
        QCOMPARE(doc->toPlainText(), QString("便签：call Mr. Li"));
        const QTextCharFormat first = charAt(doc, 0);
        QCOMPARE(first.fontWeight(), int(QFont::Bold));
        QCOMPARE(first.fontPointSize(), 16.0);
        QCOMPARE(first.foreground().color(), QColor(Qt::red));
        QCOMPARE(first.fontFamilies().toStringList().value(0), screenFontFamily("宋体"));
        // Index 8 is the M of "Mr.": three characters of the first run, then "call" and a space.
        const QTextCharFormat last = charAt(doc, 8);
        QCOMPARE(last.fontWeight(), int(QFont::Normal));
        QVERIFY(last.fontUnderline());
        QCOMPARE(last.fontPointSize(), 10.0);
        QCOMPARE(charAt(doc, 2).fontPointSize(), 12.0);
    }

    void anUnwritableNoteIsReported()
    {
        TF_Bqjl w;
        // The folder in this path does not exist, so the file cannot be created when the window
        // closes.
        w.setNotesPath(m_dir.path() + "/没有/note.rtf");
        w.show();
        w.editor()->setPlainText("x");
        w.close();
        // Only the beginning is compared, which leaves the rest of the message free.
        QVERIFY(m_prompter->lastText().startsWith("无法保存便签文件"));
    }
};

JXC_TEST_CLASS(TestNotepad)
#include "tst_notepad.moc"
