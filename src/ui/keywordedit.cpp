#include "ui/keywordedit.h"

#include <QValidator>

namespace jxc {

QString stripKeywordChars(const QString &text, bool dropParenthesis)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (kKeywordDroppedChars.contains(c) || (dropParenthesis && c == QLatin1Char('(')))
            continue;
        out += c;
    }
    return out;
}

namespace {

// A validator that mends instead of refusing: the line edit takes the text
// it hands back, with the cursor moved left by the characters dropped
// before it. Typing, pasting and setText all pass through it.
class KeywordValidator : public QValidator {
public:
    KeywordValidator(bool dropParenthesis, QObject *parent) : QValidator(parent), m_dropParenthesis(dropParenthesis) {}

    State validate(QString &input, int &pos) const override
    {
        const QString before = stripKeywordChars(input.left(pos), m_dropParenthesis);
        const QString after = stripKeywordChars(input.mid(pos), m_dropParenthesis);
        input = before + after;
        pos = int(before.size());
        return Acceptable;
    }

private:
    bool m_dropParenthesis;
};

} // namespace

KeywordEdit::KeywordEdit(QWidget *parent, bool dropParenthesis) : QLineEdit(parent), m_dropParenthesis(dropParenthesis)
{
    setValidator(new KeywordValidator(dropParenthesis, this));
}

} // namespace jxc
