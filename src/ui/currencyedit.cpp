/*
 * Holds a number beside the text of a line edit and moves between the two in both directions.
 * Setters store the number or its format and write the text through showValue, where m_editing
 * chooses the plain form or the display pattern. Typing goes the other way: the validator filters
 * the text, then takeTypedText parses it into m_value and emits valueChanged. The focus handlers
 * flip m_editing, and painting and tooltip both rely on shownText to tell whether the figure fits.
 */
#include "ui/currencyedit.h"

#include "core/base/formats.h"
#include "core/db/db.h"
#include "ui/figuretext.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QValidator>

namespace jxc {

namespace {

// The margin a line edit leaves on each side of its text inside its
// contents, and the cursor's width after the text.
constexpr int kTextMargin = 2;
constexpr int kCursorWidth = 1;

} // namespace

// Reads the limits from the edit at each call, so a changed decimal count or length applies to the
// next keystroke. Being a child of the edit, it is deleted with it.
class CurrencyEdit::Validator : public QValidator {
public:
    explicit Validator(CurrencyEdit *edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString &input, int &) const override
    {
        if (m_edit->m_maxTextLength > 0 && input.size() > m_edit->m_maxTextLength)
            return Invalid;
        const int decimals = std::max(0, m_edit->m_decimals);
        int i = 0;
        if (i < input.size() && input.at(i) == QLatin1Char('-'))
            ++i;
        int digits = 0;
        int fraction = -1;  // digits after the point; -1 before it
        for (; i < input.size(); ++i) {
            const QChar c = input.at(i);
            // isDigit also accepts digits of other scripts; the bound keeps ASCII ones only.
            if (c.isDigit() && c.unicode() < 128) {
                if (fraction >= 0)
                    ++fraction;
                else
                    ++digits;
            } else if (c == QLatin1Char('.') && fraction < 0 && decimals > 0) {
                fraction = 0;
            } else {
                return Invalid;
            }
        }
        // With two decimals "1.234" counts three and is refused; without a point the -1 always
        // passes.
        if (fraction > decimals)
            return Invalid;
        // Empty, "-", "." and "-." may stand as beginnings of a number, while ".5" goes on to the
        // bounds check.
        if (digits == 0 && fraction <= 0)
            return Intermediate;
        // No figure beyond what the books take can be typed.
        bool ok = false;
        const double typed = input.toDouble(&ok);
        return ok && isFigureWithinBounds(typed) ? Acceptable : Invalid;
    }

private:
    CurrencyEdit *m_edit;
};

CurrencyEdit::CurrencyEdit(QWidget *parent) : QLineEdit(parent), m_validator(new Validator(this))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textEdited comes from the user's edits only, not from setText, so showValue does not feed
    // back into takeTypedText.
    connect(this, &QLineEdit::textEdited, this, [this] { takeTypedText(); });
    showValue();
}

void CurrencyEdit::setValue(double value)
{
    // A figure the books do not take is never offered for saving.
    if (!isFigureWithinBounds(value))
        value = 0;
    // Compared before storing; the text is rewritten even for an equal value, but the signal goes
    // out only on a change.
    const bool changed = value != m_value;
    m_value = value;
    showValue();
    if (changed)
        Q_EMIT valueChanged(m_value);
}

void CurrencyEdit::setDecimalPlaces(int decimals)
{
    m_decimals = decimals;
    showValue();
}

void CurrencyEdit::setMaxTextLength(int length) { m_maxTextLength = std::max(0, length); }

void CurrencyEdit::setDisplayFormat(const QString &pattern)
{
    m_displayFormat = pattern;
    showValue();
    updateGeometry();  // its room follows the pattern
}

QRect CurrencyEdit::textArea() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    return r.adjusted(kTextMargin, 0, -kTextMargin, 0);
}

QString CurrencyEdit::shownText() const
{
    if (m_editing)
        return text();
    // Measured without the cursor's pixel: an area 60 wide leaves 59 for the figure.
    return fitFigure(text(), fontMetrics(), textArea().width() - kCursorWidth);
}

void CurrencyEdit::setAmount(bool on)
{
    m_amount = on;
    updateGeometry();
}

int CurrencyEdit::figureRoom() const
{
    if (!m_amount || m_displayFormat.isEmpty())
        return 0;
    const QMargins tm = textMargins();
    const QMargins cm = contentsMargins();
    // The negative amount is measured so that the sign has room too. A text 90 wide without
    // margins gives 90 + 1 + 4 = 95, to which the style adds its frame.
    const int text = fontMetrics().horizontalAdvance(formatFloat(m_displayFormat, -kAmountRoom));
    const int w = text + kCursorWidth + 2 * kTextMargin + tm.left() + tm.right() + cm.left() + cm.right();
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &panel, QSize(w, fontMetrics().height()), this).width();
}

QSize CurrencyEdit::sizeHint() const
{
    QSize s = QLineEdit::sizeHint();
    s.setWidth(std::max(s.width(), figureRoom()));
    return s;
}

QSize CurrencyEdit::minimumSizeHint() const
{
    QSize s = QLineEdit::minimumSizeHint();
    s.setWidth(std::max(s.width(), figureRoom()));
    return s;
}

bool CurrencyEdit::event(QEvent *event)
{
    // A figure shown cut gives its whole in the tooltip.
    if (event->type() == QEvent::ToolTip && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this, rect());
        return true;
    }
    return QLineEdit::event(event);
}

void CurrencyEdit::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // Too narrow for its figure: the frame as the style draws it, and the
    // figure cut with "…" rather than scrolled out of sight at one end.
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    const QRect area = textArea();
    p.setClipRect(area);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(area, int((alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), shown);
}

QString CurrencyEdit::formattedText() const
{
    if (!m_displayFormat.isEmpty())
        return formatFloat(m_displayFormat, m_value);
    return editText();
}

QString CurrencyEdit::editText() const
{
    const int decimals = std::clamp(m_decimals, 0, 15);
    // The 'f' form never uses an exponent or separators, so 1234.5 with two decimals gives
    // "1234.50", which the validator can read.
    return QString::number(roundToDecimals(m_value, decimals), 'f', decimals);
}

void CurrencyEdit::showValue()
{
    if (m_editing) {
        // The validator is meant for typed text, so it is off while the program writes its own.
        setValidator(nullptr);
        setText(editText());
        setValidator(m_validator);
    } else {
        setText(formattedText());
    }
}

void CurrencyEdit::takeTypedText()
{
    const QString t = text().trimmed();
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok)
        v = 0;  // empty, "-" or "." alone
    if (v != m_value) {
        // Stored directly rather than through setValue, whose showValue would rewrite the text
        // during typing: "1" would at once become "1.00".
        m_value = v;
        Q_EMIT valueChanged(m_value);
    }
}

void CurrencyEdit::focusInEvent(QFocusEvent *event)
{
    // After a popup closes m_editing is still true, so the half-typed text and its selection stay
    // untouched. A read-only box keeps its display format.
    if (!m_editing && !isReadOnly()) {
        m_editing = true;
        showValue();
        if (event->reason() != Qt::PopupFocusReason)
            selectAll();
    }
    QLineEdit::focusInEvent(event);
}

void CurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    if (m_editing && event->reason() != Qt::PopupFocusReason) {
        // The typed text must be read before showValue replaces it, and m_editing cleared before
        // showValue picks the form. The base handler runs last, so listeners to its
        // editingFinished find the final value.
        takeTypedText();
        m_editing = false;
        setValidator(nullptr);
        showValue();
    }
    QLineEdit::focusOutEvent(event);
}

} // namespace jxc
