// Editors: the format setters on editors and grid columns, the currency
// editor's typing and display, the keyword edit's dropped characters and the
// date editor's text and signals.
#include "testregistry.h"

#include "core/base/context.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/formatsetters.h"
#include "ui/keywordedit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>
#include <limits>
#include <QVBoxLayout>

using namespace jxc;

namespace {
// A shown, active window holding the editors, so they can take the focus.
struct Window {
    // The widget must stay the first member: the initialisers below take its address as parent,
    // and members are built in declaration order. It also owns the layout and the editors, which
    // go when it is destroyed.
    QWidget widget;
    QVBoxLayout *layout = new QVBoxLayout(&widget);
    // Gives the tests somewhere to send the focus, so that the editor under test loses it.
    QLineEdit *other = new QLineEdit(&widget);
    Window() { layout->addWidget(other); }
    // Adding to the layout makes the window the parent and so the owner of w. The pointer comes
    // back with its own type, so an editor can be created and added in one expression.
    template <typename W> W *add(W *w)
    {
        layout->addWidget(w);
        return w;
    }
    // Returns false if the window does not become active in time. Callers check this first,
    // because a widget in an inactive window does not get the keyboard focus.
    bool show()
    {
        widget.show();
        widget.activateWindow();
        return QTest::qWaitForWindowActive(&widget);
    }
};
} // namespace

// Most tests follow one path: set the decimals in the shared context, call a format setter, then
// compare what the editor or grid column shows. Those on typing and focus put the editor into a
// Window and move the focus between it and the spare line edit.
class TestEditors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test function and each data row, so decimals and sign settings
    // from one row do not reach the next.
    void init() { ctx().reset(); }

    // In each row the maximum length is 13 plus the decimals: 2 gives 15, 6 gives 19 and -1 gives
    // 12. The footer pattern has no currency sign, whether or not noSign is set.
    void formatSetters_data()
    {
        QTest::addColumn<QString>("kind");  // "je" amounts, "sl" quantities
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("noSign");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("pattern");  // '' = left as it was
        QTest::addColumn<QString>("footer");
        QTest::newRow("amount, 0 decimals") << "je" << 0 << false << 13 << "￥,0;-￥,0" << "#,0;-#,0";
        QTest::newRow("amount, 2, no sign") << "je" << 2 << true << 15 << "#,0.00;-#,0.00" << "#,0.00;-#,0.00";
        QTest::newRow("amount, 6 decimals") << "je" << 6 << false << 19 << "￥,0.000000;-￥,0.000000"
                                              << "#,0.000000;-#,0.000000";
        QTest::newRow("quantity, 0 decimals") << "sl" << 0 << false << 13 << "#;-#" << "#;-#";
        // The negative half has no 0 before the point, unlike the positive half; shownValues()
        // shows the effect on -0.5.
        QTest::newRow("quantity, 3, sign setting ignored") << "sl" << 3 << true << 16 << "#0.000;-#.000"
                                                            << "#0.000;-#.000";
        // With 7 or -1 decimals the decimal places and the maximum length still follow the
        // setting; only the display and footer patterns keep their old values.
        QTest::newRow("amount, 7 decimals: formats unchanged") << "je" << 7 << false << 20 << "" << "";
        QTest::newRow("quantity, -1: formats unchanged") << "sl" << -1 << false << 12 << "" << "";
    }
    void formatSetters()
    {
        QFETCH(QString, kind);
        QFETCH(int, decimals);
        QFETCH(bool, noSign);
        QFETCH(int, maxLength);
        QFETCH(QString, pattern);
        QFETCH(QString, footer);
        // Amounts and quantities take their decimals from different parameters, so each kind must
        // set its own.
        ctx().setParam(kind == "je" ? "cs_xsws" : "cs_cbjs", QString::number(decimals));
        ctx().setParam("cs_cs003", noSign ? "True" : "False");

        // This pattern matches none of the expected ones, so a format left alone can be told from
        // one that was set.
        const QString before = QStringLiteral("0.0;-0.0");
        CurrencyEdit edit;
        edit.setDisplayFormat(before);
        DataGrid grid;
        GridColumn *plain = grid.addColumn("x", "X");
        plain->setDisplayFormat(before);
        plain->setFooterFormat(before);
        GridColumn *banded = grid.addColumn("y", "Y");
        banded->setBand("B");
        banded->setDisplayFormat(before);
        banded->setFooterFormat(before);

        if (kind == "je") {
            setJeEditFormat(&edit);
            setJeColumnFormat(plain);
            setJeFooterFormat(plain);
            setJeBandColumnFormat(banded);
            setJeBandFooterFormat(banded);
        } else {
            setSlEditFormat(&edit);
            setSlColumnFormat(plain);
            setSlFooterFormat(plain);
            setSlBandColumnFormat(banded);
            setSlBandFooterFormat(banded);
        }
        QCOMPARE(edit.decimalPlaces(), decimals);
        QCOMPARE(edit.maxTextLength(), maxLength);
        const QString expected = pattern.isEmpty() ? before : pattern;
        QCOMPARE(edit.displayFormat(), expected);
        for (GridColumn *c : {plain, banded}) {
            QCOMPARE(c->displayFormat(), expected);
            // The currency flag goes with the pattern: it is set for quantity columns too, and
            // stays off when the decimals are out of range.
            QCOMPARE(c->isCurrency(), !pattern.isEmpty());
            QCOMPARE(c->footerFormat(), footer.isEmpty() ? before : footer);
        }
        // Null editors and columns are ignored.
        setJeEditFormat(nullptr);
        setSlColumnFormat(nullptr);
        setJeBandFooterFormat(nullptr);
    }

    void shownValues()
    {
        ctx().setXsws(2);
        ctx().setCbjs(1);
        CurrencyEdit amount;
        setJeEditFormat(&amount);
        amount.setValue(1234.5);
        QCOMPARE(amount.text(), QStringLiteral("￥1,234.50"));
        amount.setValue(-1234.5);
        QCOMPARE(amount.text(), QStringLiteral("-￥1,234.50"));  // the minus before the sign

        DataGrid grid;
        grid.addColumn("qty", "数量");
        setSlColumnFormat(grid.column("qty"));
        grid.setRows({"qty"}, {{2.0}, {-0.5}});
        QCOMPARE(grid.displayText(0, "qty"), QStringLiteral("2.0"));
        // The negative half of the pattern prints no zero before the point, so -0.5 loses it while
        // 2.0 keeps its digit.
        QCOMPARE(grid.displayText(1, "qty"), QStringLiteral("-.5"));
    }

    void currencyTyping()
    {
        ctx().setXsws(2);
        Window w;
        CurrencyEdit *edit = w.add(new CurrencyEdit);
        setJeEditFormat(edit);
        QVERIFY(w.show());
        QSignalSpy changed(edit, &CurrencyEdit::valueChanged);

        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("0.00"));  // plain while typing, all selected
        // The first key replaces the selected 0.00. Then 1, 2, the point, 3 and 4 are taken, while
        // a, the comma and the final 5 are refused, leaving 12.34.
        QTest::keyClicks(edit, "12a.3,45");                // letters, commas, a third decimal: refused
        QCOMPARE(edit->text(), QStringLiteral("12.34"));
        // The value follows the typing and does not wait for the focus to leave.
        QCOMPARE(edit->value(), 12.34);
        QVERIFY(!changed.isEmpty());

        w.other->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("￥12.34"));
        QCOMPARE(edit->value(), 12.34);

        // Minus and the length limit (0 decimals: 13 characters, no point).
        ctx().setXsws(0);
        // The setter is called again after the setting changes, so that the editor gets 0 decimals
        // and the length of 13.
        setJeEditFormat(edit);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, "-12345678901234.5");
        // The minus counts towards the 13 characters, which leaves room for 12 digits; the
        // remaining 3, 4, point and 5 are refused.
        QCOMPARE(edit->text(), QStringLiteral("-123456789012"));
        w.other->setFocus();
        QTRY_COMPARE(edit->text(), QStringLiteral("-￥123,456,789,012"));

        // No figure beyond what the books take: the thirteenth digit is
        // refused, and so is a figure given from elsewhere.
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, "99999999999999");
        // Without a minus the length of 13 would have room for another 9, so a limit on the figure
        // itself must stop the typing at twelve digits.
        QCOMPARE(edit->text(), QStringLiteral("999999999999"));
        QCOMPARE(edit->value(), 999999999999.0);
        edit->setValue(1e308);
        // A refused figure leaves 0; it is neither cut down to the largest allowed one nor
        // replaced by the earlier 999999999999.
        QCOMPARE(edit->value(), 0.0);
        // NaN compares false with every bound, so a check for too large or too small does not
        // catch it and it needs a test of its own.
        edit->setValue(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(edit->value(), 0.0);

        // Cleared while typing: the value is 0.
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The editor has kept the focus since the nines were typed, so nothing selects the text
        // anew and the test must do it.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->value(), 0.0);

        // A read-only editor keeps showing the formatted value.
        edit->setReadOnly(true);
        edit->setValue(5);
        // The focus goes away and comes back so that the editor handles gaining it while
        // read-only; an editable one would switch to the plain number here.
        w.other->setFocus();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("￥5"));
    }

    void keywordEditDropsCharacters_data()
    {
        QTest::addColumn<bool>("dropParenthesis");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Thirteen dropped characters stand between fourteen letters, so a missing rule leaves its
        // character visible in the result.
        QTest::newRow("every dropped character") << false << "a!b\"c%d&e'f,g=h?i[j\\k]l^m@n" << "abcdefghijklmn";
        QTest::newRow("others stay") << false << "商品 (A-1)_#*.;:<>/" << "商品 (A-1)_#*.;:<>/";
        // Only the opening parenthesis is dropped, at every place it occurs; the closing one
        // stays.
        QTest::newRow("variant drops (") << true << "(a)b(c" << "a)bc";
        // These have their own character codes, so matching is on the exact ASCII character and
        // not on its look.
        QTest::newRow("full-width forms stay") << false << "！％＠" << "！％＠";
    }
    void keywordEditDropsCharacters()
    {
        QFETCH(bool, dropParenthesis);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // The plain function is checked first, then the same text goes through the widget by
        // typing, setText() and pasting, which must all agree with it.
        QCOMPARE(stripKeywordChars(typed, dropParenthesis), kept);

        Window w;
        KeywordEdit *edit = w.add(new KeywordEdit(nullptr, dropParenthesis));
        QVERIFY(w.show());
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // Keys for ASCII; other characters arrive as input-method text.
        for (const QChar c : typed) {
            // QTest::keyClick can only make key presses for ASCII characters, so the rest go in
            // through insert().
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                edit->insert(QString(c));
        }
        QCOMPARE(edit->text(), kept);

        // Pasted into the middle: dropped too, the cursor after what was kept.
        edit->setText("[XY]");
        // Text set by the program is filtered as well, not only what the user enters.
        QCOMPARE(edit->text(), QStringLiteral("XY"));
        edit->setCursorPosition(1);
        QApplication::clipboard()->setText(typed);
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("X") + kept + QStringLiteral("Y"));
        // The cursor must move by the kept length. For "(a)b(c" four of six characters remain, so
        // it stands at 5, just before the Y; counting the pasted length would give 7, past the end
        // of the text.
        QCOMPARE(edit->cursorPosition(), 1 + kept.size());
    }

    void dateEdit()
    {
        Window w;
        DateEdit *edit = w.add(new DateEdit(QDate(2024, 2, 29)));
        QCOMPARE(edit->text(), QStringLiteral("2024-02-29"));
        QCOMPARE(edit->dateText(), QStringLiteral("2024-02-29"));
        edit->setDate(QDate(9999, 12, 31));
        QCOMPARE(edit->dateText(), QStringLiteral("9999-12-31"));
        QVERIFY(w.show());

        QSignalSpy closed(edit, &DateEdit::calendarClosed);
        QSignalSpy left(edit, &DateEdit::left);
        QWidget *popup = edit->calendarWidget()->window();
        // Makes sure the calendar has a window of its own; otherwise the hide() below would hide
        // the test window.
        QVERIFY(popup != &w.widget);
        popup->show();
        popup->hide();
        // Hiding the popup is enough for the signal, with no date chosen.
        QCOMPARE(closed.size(), 1);

        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The calendar opening takes the focus away as a popup: not leaving.
        QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
        // The event is delivered directly, so the editor sees a loss of focus for the popup reason
        // while really keeping the focus for the next step.
        QApplication::sendEvent(edit, &popupOut);
        QCOMPARE(left.size(), 0);
        w.other->setFocus();
        // A real move to another widget counts as leaving, and the total of 1 confirms that the
        // popup event added nothing.
        QTRY_COMPARE(left.size(), 1);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc include after this line is needed and
// must come after the class definition.
JXC_TEST_CLASS(TestEditors)
#include "tst_editors.moc"
