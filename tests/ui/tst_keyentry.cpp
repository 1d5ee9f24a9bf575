// Keyboard entry in forms: the reading order of a form's fields, Enter
// walking a set order and confirming at its end, and Enter taken by a field
// before the window's default button sees it.
#include "testregistry.h"

#include "ui/datagrid.h"
#include "ui/keyentry.h"
#include "ui/texttone.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>

using namespace jxc;

namespace {

// The object name is what the tests compare, so each field of a form needs its own. The parent
// owns the field, and nothing here deletes it.
QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QStringList names(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (const QWidget *w : widgets)
        out << w->objectName();
    return out;
}

// Focus checks need this first: QApplication::focusWidget() gives null until a window of the
// application is active, and the walks below call methods on its result straight away.
void activate(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// HSL lightness from 0 (black) to 1 (white), so two colours are compared by brightness whatever
// their hue.
double lightness(const QColor &c) { return c.toHsl().lightnessF(); }

} // namespace

class TestKeyEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt chains Tab in creation order by default, which here would start with right2, left1,
    // combo. The walk therefore passes only if orderTabsByPosition has relinked the fields by
    // their grid cells.
    void readingOrder()
    {
        // Two columns of fields created in a scrambled order: Tab reads them
        // row by row, left to right; a combo box and a grid are one field each.
        QDialog form;
        auto *g = new QGridLayout(&form);
        QLineEdit *right2 = edit(&form, "right2");
        QLineEdit *left1 = edit(&form, "left1");
        auto *combo = new QComboBox(&form);
        combo->setObjectName("combo");
        combo->setEditable(true);
        QLineEdit *right1 = edit(&form, "right1");
        auto *grid = new DataGrid(&form);
        // The expected lists hold "gridView", not this name: the widget that takes the focus is
        // one inside the grid.
        grid->setObjectName("grid");
        auto *ok = new QPushButton("确定", &form);
        ok->setObjectName("ok");
        g->addWidget(new QLabel("一：", &form), 0, 0);
        g->addWidget(left1, 0, 1);
        g->addWidget(right1, 0, 2);
        g->addWidget(combo, 1, 1);
        g->addWidget(right2, 1, 2);
        g->addWidget(grid, 2, 1, 1, 2);
        g->addWidget(ok, 3, 2);
        // Called before the form is shown, so the ordering has to work on a form that has not been
        // on screen yet.
        orderTabsByPosition(&form);
        activate(&form);
        QCOMPARE(names(fieldsInReadingOrder(&form)),
                 QStringList({"left1", "right1", "combo", "right2", "gridView", "ok"}));
        left1->setFocus();
        QStringList walked;
        // The name is noted before each Tab, so six rounds record six fields, and where the last
        // Tab leads from ok is not checked.
        for (int i = 0; i < 6; ++i) {
            QWidget *f = QApplication::focusWidget();
            // Focus on a child of the combo box, such as its line edit, counts as the combo box
            // itself.
            walked << (f->parent() == combo ? QStringLiteral("combo") : f->objectName());
            QTest::keyClick(f, Qt::Key_Tab);
        }
        QCOMPARE(walked, QStringList({"left1", "right1", "combo", "right2", "gridView", "ok"}));
    }

    void enterWalksAndConfirms_data()
    {
        QTest::addColumn<bool>("middleVisible");
        QTest::addColumn<QStringList>("path");
        QTest::newRow("every field") << true << QStringList({"a", "b", "c"});
        QTest::newRow("a hidden field is passed over") << false << QStringList({"a", "c"});
    }
    void enterWalksAndConfirms()
    {
        QFETCH(bool, middleVisible);
        QFETCH(QStringList, path);
        QDialog form;
        auto *v = new QVBoxLayout(&form);
        QLineEdit *a = edit(&form, "a");
        QLineEdit *b = edit(&form, "b");
        QLineEdit *c = edit(&form, "c");
        auto *ok = new QPushButton("确定", &form);
        auto *other = new QPushButton("别的", &form);
        // An Enter that a field lets through reaches the dialog, which clicks its default button;
        // pressedOther would then leave zero.
        other->setDefault(true);  // never pressed by Enter in the fields
        for (QWidget *w : std::initializer_list<QWidget *>{a, b, c, ok, other})
            v->addWidget(w);
        int confirmed = 0;
        int pressedOther = 0;
        connect(ok, &QPushButton::clicked, &form, [&] { ++confirmed; });
        connect(other, &QPushButton::clicked, &form, [&] { ++pressedOther; });
        // The order is set while b still takes part and b is hidden only afterwards, so visibility
        // has to be judged at each key press, not here.
        setEnterOrder({a, b, c}, ok);
        activate(&form);
        b->setVisible(middleVisible);
        a->setFocus();
        QStringList walked;
        // One Return for each expected field. With b hidden, the first goes from a to c and the
        // second, pressed on c, clicks ok, so confirmed ends at 1.
        for (int i = 0; i < path.size(); ++i) {
            walked << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(walked, path);
        QCOMPARE(confirmed, 1);
        QCOMPARE(pressedOther, 0);
    }

    void enterActionGoesNoFurther()
    {
        QDialog form;
        auto *v = new QVBoxLayout(&form);
        QLineEdit *search = edit(&form, "search");
        auto *def = new QPushButton("确定", &form);
        def->setDefault(true);
        v->addWidget(search);
        v->addWidget(def);
        int actions = 0;
        int pressed = 0;
        connect(def, &QPushButton::clicked, &form, [&] { ++pressed; });
        onEnter(search, [&] { ++actions; });
        activate(&form);
        search->setFocus();
        // Key_Enter is the keypad key; the walk above uses Key_Return, so the two tests cover
        // both.
        QTest::keyClick(search, Qt::Key_Enter);
        QCOMPARE(actions, 1);
        QCOMPARE(pressed, 0);
        QVERIFY(form.isVisible());
    }

    void tonesStayReadable_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light skin") << QColor(0xf3, 0xf5, 0xf9) << QColor(0x1f, 0x2a, 0x3a);
        QTest::newRow("dark skin") << QColor(0x2d, 0x2d, 0x30) << QColor(0xf1, 0xf1, 0xf1);
    }
    void tonesStayReadable()
    {
        // Every tone stands apart from the background in lightness, on light
        // and dark skins alike.
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        QPalette pal(text, window);
        // The two-colour constructor works out the text colours by itself from the window's
        // brightness, so both roles are set to the exact colours of the row.
        pal.setColor(QPalette::Window, window);
        pal.setColor(QPalette::WindowText, text);
        for (TextTone tone : {TextTone::Hint, TextTone::Caption, TextTone::Warning}) {
            const QColor c = toneColor(tone, pal);
            // The light window has a lightness of about 0.96, so a tone must be at 0.61 or darker;
            // the dark one has about 0.18, so a tone must be at 0.53 or lighter.
            QVERIFY2(qAbs(lightness(c) - lightness(window)) >= 0.35, qPrintable(c.name()));
        }
    }

    void toneFollowsTheSkin()
    {
        const QPalette saved = QApplication::palette();
        QLabel label("提示");
        // The extra style has to survive next to the tone's colour, both when it is set and in the
        // label's style sheet.
        setTextTone(&label, TextTone::Hint, "font-weight:bold;");
        label.show();
        QVERIFY(label.styleSheet().contains("font-weight:bold;"));
        QPalette dark(QColor(0xf1, 0xf1, 0xf1), QColor(0x2d, 0x2d, 0x30));
        dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x30));
        dark.setColor(QPalette::WindowText, QColor(0xf1, 0xf1, 0xf1));
        QApplication::setPalette(dark);
        // A window shown again under the new skin takes its colours.
        label.hide();
        label.show();
        // The expected colour comes from toneColor with the new palette, so this checks that the
        // label agrees with that function, not that it has one fixed colour.
        QVERIFY2(label.styleSheet().contains(toneColor(TextTone::Hint, dark).name()), qPrintable(label.styleSheet()));
        QApplication::setPalette(saved);
    }
};

JXC_TEST_CLASS(TestKeyEntry)
#include "tst_keyentry.moc"
