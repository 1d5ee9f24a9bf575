// CurrencyEdit: the editor of amounts, prices and quantities. It holds a
// number; while it has the focus it shows the number plainly for typing
// (digits, one "." and a leading "-"; at most `decimalPlaces` decimals and
// `maxTextLength` characters, no magnitude beyond kFigureLimit), otherwise it shows the number in its display
// format ("￥,0.00;-￥,0.00" shows 1234.5 as ￥1,234.50). The format setters
// (formatsetters.h) give it the decimals and pattern of the parameters.
// An amount box (setAmount) asks for room for amounts up to 99,999,999.99
// in its display format (sign, "￥" and separators included). A figure any
// box has too little room for shows cut with "…" (figuretext.h) and whole
// in its tooltip, never with digits silently missing.
#pragma once

#include <QLineEdit>

namespace jxc {

class CurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget *parent = nullptr);

    double value() const { return m_value; }
    // NaN, the infinities and figures beyond kFigureLimit are taken as 0.
    void setValue(double value);

    int decimalPlaces() const { return m_decimals; }
    void setDecimalPlaces(int decimals);
    // Longest text that can be typed; 0 for no limit.
    int maxTextLength() const { return m_maxTextLength; }
    void setMaxTextLength(int length);
    // A pattern of the class library's notation; '' shows the number with
    // `decimalPlaces` decimals.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &pattern);
    // An amount box (what is due, paid, a total) keeps room for amounts up
    // to 99,999,999.99 in its display format.
    bool isAmount() const { return m_amount; }
    void setAmount(bool on);

    // What the editor shows when it does not have the focus.
    QString formattedText() const;
    // The text offered for typing when it gets the focus.
    QString editText() const;
    // What the operator reads in it: the text, or the figure cut with "…"
    // when the editor is too narrow for it (not while typing).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void valueChanged(double value);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    void takeTypedText();
    // Where the text stands inside the frame and margins.
    QRect textArea() const;
    // The width that shows an amount box's widest figure whole (0 for
    // other boxes and without a display format).
    int figureRoom() const;

    double m_value = 0;
    int m_decimals = 2;
    int m_maxTextLength = 0;
    QString m_displayFormat;
    bool m_amount = false;
    bool m_editing = false;
    class Validator;
    Validator *m_validator;
};

} // namespace jxc
