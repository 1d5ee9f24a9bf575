#include "ui/gridsql.h"

#include <QRegularExpression>

namespace jxc {

QString stripSemicolons(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.chopped(1).trimmed();
    // A comment to the end of the last line would take in what the grid's
    // statements put after the select.
    if (sql.contains(QLatin1String("--")))
        sql += QLatin1Char('\n');
    return sql;
}

namespace {

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[');
}

// Where a string, a quoted name or a comment that starts at `i` ends (the
// index of its last character, or the text's end); -1 where none starts
// there. A doubled quote reads as two strings in a row: the same for the
// scans that use it.
qsizetype skippedEnd(const QString &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql.at(i);
    if (isQuote(c)) {
        const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        qsizetype j = i + 1;
        while (j < n && sql.at(j) != close)
            ++j;
        return j;
    }
    if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
        const qsizetype end = sql.indexOf(QLatin1Char('\n'), i + 2);
        return end < 0 ? n : end;
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
        const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? n : end + 1;
    }
    return -1;
}

// Where the select's own closing "order by" clause starts (see
// closingOrderRemoved), -1 where it has none.
qsizetype closingOrderAt(const QString &sql)
{
    const qsizetype n = sql.size();
    int depth = 0;
    qsizetype orderAt = -1;
    bool limitAfter = false;
    auto wordAt = [&sql, n](qsizetype i, QLatin1StringView word) {
        const qsizetype len = word.size();
        if (i + len > n || sql.mid(i, len).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
        return (i == 0 || !isWordChar(sql.at(i - 1))) && (i + len == n || !isWordChar(sql.at(i + len)));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (const qsizetype end = skippedEnd(sql, i); end >= 0) {
            i = end;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && (c == QLatin1Char('o') || c == QLatin1Char('O')) && wordAt(i, QLatin1StringView("order"))) {
            qsizetype j = i + 5;
            while (j < n && sql.at(j).isSpace())
                ++j;
            if (wordAt(j, QLatin1StringView("by"))) {
                orderAt = i;
                limitAfter = false;
            }
        } else if (depth == 0 && orderAt >= 0 && (c == QLatin1Char('l') || c == QLatin1Char('L'))
                   && wordAt(i, QLatin1StringView("limit"))) {
            limitAfter = true;
        }
    }
    if (orderAt < 0 || limitAfter || depth != 0)
        return -1;
    return orderAt;
}

// The text from `from` to the end of the select split at its commas outside
// parentheses, strings, quoted names and comments (a comment is dropped).
QStringList topLevelItems(const QString &sql, qsizetype from)
{
    QStringList items;
    QString item;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = sql.at(i);
        if (const qsizetype end = skippedEnd(sql, i); end >= 0) {
            // A string or quoted name is part of its item, a comment a space.
            item += isQuote(c) ? sql.mid(i, end + 1 - i) : QStringLiteral(" ");
            i = end;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    items << item;
    return items;
}

} // namespace

QString closingOrderRemoved(const QString &sql)
{
    const qsizetype orderAt = closingOrderAt(sql);
    return orderAt < 0 ? sql : sql.left(orderAt).trimmed();
}

QStringList orderKeys(const QString &keys)
{
    // The direction does not change which rows are apart; a rule for NULLs
    // has no bearing on a key that never is NULL.
    static const QRegularExpression direction(QStringLiteral("\\s+(asc|desc)(\\s+nulls\\s+(first|last))?$|\\s+nulls\\s+(first|last)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &item : topLevelItems(keys, 0)) {
        QString key = item.simplified();
        key.remove(direction);
        out << key;
    }
    return out;
}

QStringList closingOrderKeys(const QString &sql)
{
    const qsizetype orderAt = closingOrderAt(sql);
    if (orderAt < 0)
        return {};
    // Past "order", the spaces and "by".
    qsizetype from = orderAt + 5;
    while (from < sql.size() && sql.at(from).isSpace())
        ++from;
    return orderKeys(sql.mid(from + 2));
}

bool groupsRows(const QString &sql)
{
    static const QRegularExpression grouping(QStringLiteral("\\bgroup\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    return sql.contains(grouping);
}

} // namespace jxc
