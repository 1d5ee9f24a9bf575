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

QString closingOrderRemoved(const QString &sql)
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
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < n && sql.at(j) != close)
                ++j;
            i = j;  // a doubled quote reads as two strings in a row: the same for this scan
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 1;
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
        return sql;
    return sql.left(orderAt).trimmed();
}

bool groupsRows(const QString &sql)
{
    static const QRegularExpression grouping(QStringLiteral("\\bgroup\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    return sql.contains(grouping);
}

} // namespace jxc
