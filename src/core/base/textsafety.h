// Text safety: the two SQL-safe conversions, kept because the
// design stores converted text, and the search-pattern helper that every list
// window uses to match a typed key against stored names.
#pragma once

#include <QString>

namespace jxc {

// ' ?. % ! $ &, () + - / @ ~ " -> ‘ ？ ． ％ ！ ￥ ＆ ， （ ） ＋ － ／ ＠ ～ “;
// ^ and ` removed. For keys, filters and numbers read from the screen.
// Both conversions drop lone surrogates (dropLoneSurrogates).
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

// How many characters of a search key reach LIKE when the column's own width
// is not given: no searched column is wider.
inline constexpr int kSearchKeyLimit = 200;

// The text without UTF-16 surrogates that have no partner (a high one not
// followed by a low one, a low one not preceded by a high one): such a unit
// is no character, and left in it would be merged with its neighbour by
// encoders or stored as a replacement mark. Pairs stay whole.
QString dropLoneSurrogates(const QString &text);

// The pattern for a typed search key: the key is cut to `width` characters
// (the width of the column it is compared with; a longer key matches
// nothing and SQLite refuses very long patterns), goes through the conversion
// its column was stored with, LIKE wildcards and the escape character are
// escaped, and "%" is put around it as `match` asks. Bind the result to
// `<column> LIKE ? ESCAPE '\'` (likeClause). "1.5" finds a name stored as
// "1.5" (SqlSafeValue) and one stored as "1．5" (SqlSafe); "%" and "_" match
// only themselves.
QString likePattern(const QString &key, StoredAs storedAs, LikeMatch match = LikeMatch::Contains,
                    int width = kSearchKeyLimit);

} // namespace jxc
