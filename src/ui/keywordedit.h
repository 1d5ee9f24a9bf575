// KeywordEdit: the search and note edits whose text may end up in a
// statement. They drop the characters ! " % & ', = ? [ \ ] ^ and the at
// sign as they are typed or pasted (and as text is set from code); the
// variant of the operator and role windows drops "(" as well. What reaches
// a statement still goes through makeSqlSafe and bound values.
#pragma once

#include <QLineEdit>

namespace jxc {

// The characters a keyword edit drops.
inline const QString kKeywordDroppedChars = QStringLiteral("!\"%&',=?[\\]^@");

// `text` without the dropped characters (and without "(" when `dropParenthesis`).
QString stripKeywordChars(const QString &text, bool dropParenthesis = false);

class KeywordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KeywordEdit(QWidget *parent = nullptr, bool dropParenthesis = false);
    bool dropsParenthesis() const { return m_dropParenthesis; }

private:
    bool m_dropParenthesis;
};

} // namespace jxc
