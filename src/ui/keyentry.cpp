/*
 * Steers the keyboard focus through a form: Tab follows the fields as they are read on screen, and
 * Return or Enter moves on to a field, clicks a button or calls a function. The Enter functions
 * share one event filter that holds a function; they differ in what they hand it and which widgets
 * they install it on. Tab order comes from the fields' geometry, so a form not yet visible gets it
 * at its Show event. The filters are QObject children of the form or a field and go with it.
 */
#include "ui/keyentry.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace jxc {

namespace {

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // The keypad's Enter carries KeypadModifier, so that bit is masked off; Shift+Enter or
    // Ctrl+Enter fails the test and reaches the widget.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool canTakeFocus(const QWidget *w)
{
    // Null gives false, which also covers a QPointer whose widget has been deleted.
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The next field after `from` along the tab order that can take the focus.
void focusNextField(QWidget *from)
{
    QWidget *next = from->nextInFocusChain();
    // The focus chain is a ring: when no other field qualifies, the loop stops at `from`, which
    // then gets the focus itself.
    while (next && next != from && !canTakeFocus(next))
        next = next->nextInFocusChain();
    if (next)
        next->setFocus(Qt::TabFocusReason);
}

// Calls a function on Return/Enter and swallows the key.
class EnterAction : public QObject {
public:
    EnterAction(QObject *parent, std::function<void(QWidget *)> action) : QObject(parent), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (isEnter(event)) {
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                m_action(w);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QWidget *)> m_action;
};

// Sets the reading order of a form's fields once, at its first showing.
class TabOrderOnShow : public QObject {
public:
    explicit TabOrderOnShow(QWidget *form) : QObject(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *form = static_cast<QWidget *>(parent());
            setTabChain(fieldsInReadingOrder(form));
            // A later Show must not reorder the tabs. The filter is still running here, hence
            // deleteLater() and not delete.
            form->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QList<QWidget *> fieldsInReadingOrder(QWidget *form)
{
    struct Field {
        QWidget *widget;
        QRect rect;  // in the form's coordinates
    };
    QList<Field> fields;
    const QList<QWidget *> all = form->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || w->isWindow())
            continue;
        // A part of another field (a combo's line edit, a grid's table) follows
        // that field; its own place does not count.
        bool part = false;
        for (QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
            // An ancestor with a focus proxy was itself left out of the list, so it must not hide
            // the fields inside it.
            if ((p->focusPolicy() & Qt::TabFocus) && !p->focusProxy()) {
                part = true;
                break;
            }
        }
        if (part)
            continue;
        fields.append({w, QRect(w->mapTo(form, QPoint(0, 0)), w->size())});
    }
    std::stable_sort(fields.begin(), fields.end(),
                     [](const Field &a, const Field &b) { return a.rect.top() < b.rect.top(); });
    // Rows: a field whose middle lies within the first field of the row
    // belongs to it; each row reads left to right.
    QList<QWidget *> ordered;
    for (qsizetype i = 0; i < fields.size();) {
        const QRect first = fields.at(i).rect;
        qsizetype j = i + 1;
        // With a first field at top 10, height 24, bottom() is 33: a field at top 14 has its
        // middle at 25 and joins, one at top 40 has it at 51 and starts the next row.
        while (j < fields.size() && fields.at(j).rect.center().y() <= first.bottom())
            ++j;
        QList<Field> row = fields.mid(i, j - i);
        std::stable_sort(row.begin(), row.end(),
                         [](const Field &a, const Field &b) { return a.rect.left() < b.rect.left(); });
        for (const Field &f : row)
            ordered << f.widget;
        i = j;
    }
    return ordered;
}

void orderTabsByPosition(QWidget *form)
{
    if (form->isVisible())
        setTabChain(fieldsInReadingOrder(form));
    else
        form->installEventFilter(new TabOrderOnShow(form));
}

void setTabChain(const QList<QWidget *> &fields)
{
    // Each call links one pair, so the pairs must run from first to last.
    for (qsizetype i = 1; i < fields.size(); ++i)
        QWidget::setTabOrder(fields.at(i - 1), fields.at(i));
}

void setEnterOrder(const QList<QWidget *> &fields, QAbstractButton *confirm)
{
    if (fields.isEmpty())
        return;
    // The lambda outlives this call, and a field deleted meanwhile reads as null and is passed
    // over.
    QList<QPointer<QWidget>> chain;
    for (QWidget *w : fields)
        chain << w;
    QPointer<QAbstractButton> button = confirm;
    auto *filter = new EnterAction(fields.first(), [chain, button](QWidget *from) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < chain.size(); ++i) {
            if (chain.at(i) == from)
                at = i;
        }
        // With fields A, B, C and B disabled, Enter in A passes B and focuses C; Enter in C starts
        // past the end and goes on to the button.
        for (qsizetype i = at + 1; i < chain.size(); ++i) {
            if (canTakeFocus(chain.at(i))) {
                // By Tab's reason: a line edit selects its text, so typing replaces it.
                chain.at(i)->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        if (button && button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
        focusNextField(from);
    });
    for (QWidget *w : fields)
        w->installEventFilter(filter);
}

void enterMovesToNextField(QWidget *form)
{
    auto *filter = new EnterAction(form, focusNextField);
    const QList<QWidget *> fields = form->findChildren<QWidget *>();
    for (QWidget *w : fields) {
        // Other widgets, such as multi-line editors, keep their own use of Enter. Fields created
        // after this call get no filter.
        if (qobject_cast<QLineEdit *>(w) || w->inherits("QCheckBox"))
            w->installEventFilter(filter);
    }
}

void onEnter(QWidget *widget, std::function<void()> action)
{
    // A second call on the same widget overrides the first, since Qt runs the newest filter first
    // and it swallows the key.
    widget->installEventFilter(new EnterAction(widget, [action = std::move(action)](QWidget *) { action(); }));
}

} // namespace jxc
