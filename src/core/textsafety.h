// Text safety: the two SQL-safe conversions, kept because the
// design stores converted text, and the search-pattern helper that every list
// window uses to match a typed key against stored names.
#pragma once

#include <QString>

namespace jxc {

// ' ?. % ! $ &, () + - / @ ~ " -> ‘ ？ ． ％ ！ ￥ ＆ ， （ ） ＋ － ／ ＠ ～ “;
// ^ and ` removed. For keys, filters and numbers read from the screen.
QString makeSqlSafe(const QString &text);
// The lighter set for stored texts (names, contacts, notes, passwords):
// as makeSqlSafe but. () + - / stay.
QString makeSqlSafeValue(const QString &text);

// How the column that a key is compared with was stored.
enum class StoredAs {
    Plain,         // stored as typed (codes, numbers)
    SqlSafe,       // stored through makeSqlSafe
    SqlSafeValue,  // stored through makeSqlSafeValue (names, contacts, notes)
};
enum class LikeMatch { Contains, StartsWith, EndsWith, Exact };

// The LIKE escape character and the clause to bind a pattern with.
inline constexpr QChar kLikeEscapeChar = QLatin1Char('\\');
inline const QString kLikeEscapeClause = QStringLiteral(" ESCAPE '\\'");
// "<column> LIKE ? ESCAPE '\'"
QString likeClause(const QString &column);
// Escapes \ % _ with the escape character.
QString escapeLike(const QString &text);

// The pattern for a typed search key: the key goes through the conversion
// its column was stored with, LIKE wildcards and the escape character are
// escaped, and "%" is put around it as `match` asks. Bind the result to
// `<column> LIKE ? ESCAPE '\'` (likeClause). "1.5" finds a name stored as
// "1.5" (SqlSafeValue) and one stored as "1．5" (SqlSafe); "%" and "_" match
// only themselves.
QString likePattern(const QString &key, StoredAs storedAs, LikeMatch match = LikeMatch::Contains);

} // namespace jxc
