#include "core/db/serverspelling.h"

#include "core/db/db.h"
#include "core/db/dbinternal.h"
#include "core/db/engine.h"
#include "core/db/transaction.h"
#include "core/db/dbinternal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSet>
#include <QTime>

#include <vector>

using namespace Qt::StringLiterals;

namespace jxc::db {

namespace {

enum class Kind { Space, Comment, Text, QuotedName, Word, Number, Param, Punct };

struct Token {
    Kind kind;
    QString text;
    int number = 0;   // a placeholder's ?N (0: a plain '?')
    QString before;   // written before the token
    QString after;    // written after it
    // The session's row values (db::RowValues) as a value of the statement
    // stand between the token's text and this (a rewritten jxc_row_value).
    QString afterRowValues;
    bool rowValues = false;
};

bool isWordStart(QChar c) { return c.isLetter() || c == u'_' || c.unicode() > 127; }
bool isWordPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 127; }

std::vector<Token> tokenize(const QString &sql)
{
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    const auto push = [&](Kind k, qsizetype from, qsizetype to, int number = 0) {
        out.push_back(Token{k, sql.mid(from, to - from), number, {}, {}, {}, false});
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            push(Kind::Space, start, i);
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            push(Kind::Comment, start, i);
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? n : end + 2;
            push(Kind::Comment, start, i);
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == u'\'' ? Kind::Text : Kind::QuotedName, start, i);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == u'.'))
                ++i;
            if (i < n && (sql.at(i) == u'e' || sql.at(i) == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (sql.at(j) == u'+' || sql.at(j) == u'-'))
                    ++j;
                if (j < n && sql.at(j).isDigit()) {
                    i = j;
                    while (i < n && sql.at(i).isDigit())
                        ++i;
                }
            }
            push(Kind::Number, start, i);
        } else if (isWordStart(c)) {
            while (i < n && isWordPart(sql.at(i)))
                ++i;
            push(Kind::Word, start, i);
        } else if (c == u'?') {
            ++i;
            while (i < n && sql.at(i).isDigit())
                ++i;
            push(Kind::Param, start, i, i - start > 1 ? sql.mid(start + 1, i - start - 1).toInt() : 0);
        } else {
            static const QStringList twoChars = {u"=="_s, u"!="_s, u"<>"_s, u"<="_s, u">="_s,
                                                 u"||"_s, u"::"_s, u"<<"_s, u">>"_s};
            if (i + 1 < n && twoChars.contains(sql.mid(i, 2)))
                i += 2;
            else
                ++i;
            push(Kind::Punct, start, i);
        }
    }
    return out;
}

QString lower(const Token &t) { return t.kind == Kind::Word ? t.text.toLower() : QString(); }

bool isPunct(const Token &t, const char *p) { return t.kind == Kind::Punct && t.text == QLatin1String(p); }

// Words after which a '+' is a sign, not an addition.
const QSet<QString> &signContext()
{
    static const QSet<QString> words = {u"select"_s, u"where"_s, u"and"_s,  u"or"_s,   u"on"_s,
                                        u"by"_s,     u"when"_s,  u"then"_s, u"else"_s, u"not"_s,
                                        u"case"_s,   u"distinct"_s, u"having"_s, u"set"_s, u"between"_s,
                                        u"return"_s, u"in"_s, u"like"_s, u"is"_s};
    return words;
}

// Words that end a FROM term (so a subquery before them has no alias).
const QSet<QString> &termEnd()
{
    static const QSet<QString> words = {u"where"_s, u"group"_s, u"order"_s, u"limit"_s,   u"having"_s,
                                        u"union"_s, u"except"_s, u"intersect"_s, u"join"_s, u"left"_s,
                                        u"right"_s, u"inner"_s, u"cross"_s, u"natural"_s, u"full"_s,
                                        u"on"_s,    u"using"_s, u"window"_s, u"outer"_s,  u"offset"_s,
                                        u"returning"_s};
    return words;
}

// A GLOB pattern as an anchored regular expression of the server.
QString globAsRegex(const QString &quoted)
{
    const QString glob = quoted.mid(1, quoted.size() - 2).replace(u"''"_s, u"'"_s);
    QString re = u"^"_s;
    for (qsizetype i = 0; i < glob.size(); ++i) {
        const QChar c = glob.at(i);
        if (c == u'*') {
            re += u".*"_s;
        } else if (c == u'?') {
            re += u'.';
        } else if (c == u'[') {
            const qsizetype end = glob.indexOf(u']', i + 2);
            if (end < 0) {
                re += u"\\["_s;
                continue;
            }
            re += glob.mid(i, end - i + 1);
            i = end;
        } else if (QStringLiteral("\\.^$+(){}|").contains(c)) {
            re += u'\\';
            re += c;
        } else {
            re += c;
        }
    }
    re += u'$';
    return u"'"_s + re.replace(u"'"_s, u"''"_s) + u"'"_s;
}

// The place of the session's row values among a statement's values.
constexpr int kRowValuesPlace = -1;

struct Spelled {
    QStringList pieces;   // text before each value, and the text after the last
    QList<int> values;    // the bound value (from 0) each placeholder takes
    int valueCount = 0;   // values the statement expects
};

Spelled spell(const QString &sql)
{
    std::vector<Token> t = tokenize(sql);
    std::vector<int> sig;  // the tokens that are not space or comment
    for (int i = 0; i < int(t.size()); ++i)
        if (t[size_t(i)].kind != Kind::Space && t[size_t(i)].kind != Kind::Comment)
            sig.push_back(i);
    const int count = int(sig.size());
    const auto at = [&](int k) -> Token & { return t[size_t(sig[size_t(k)])]; };
    const auto word = [&](int k) { return k >= 0 && k < count ? lower(at(k)) : QString(); };
    // The matching parenthesis of each '(' and ')', by position in sig.
    std::vector<int> match(size_t(count), -1);
    {
        std::vector<int> open;
        for (int k = 0; k < count; ++k) {
            if (isPunct(at(k), "(")) {
                open.push_back(k);
            } else if (isPunct(at(k), ")") && !open.empty()) {
                match[size_t(k)] = open.back();
                match[size_t(open.back())] = k;
                open.pop_back();
            }
        }
    }
    // Commas at the top level of the parentheses opening at k.
    const auto topCommas = [&](int k) {
        std::vector<int> commas;
        const int end = match[size_t(k)];
        for (int j = k + 1; j < end && end > 0; ++j) {
            if (isPunct(at(j), "(") && match[size_t(j)] > 0)
                j = match[size_t(j)];
            else if (isPunct(at(j), ","))
                commas.push_back(j);
        }
        return commas;
    };

    std::vector<bool> inFrom(1, false);  // per parenthesis depth
    int subqueries = 0;
    for (int k = 0; k < count; ++k) {
        Token &tok = at(k);
        const QString w = lower(tok);
        if (isPunct(tok, "(")) {
            const bool fromTerm = word(k - 1) == u"from"_s || word(k - 1) == u"join"_s
                || (k > 0 && isPunct(at(k - 1), ",") && inFrom.back());
            const QString first = word(k + 1);
            if (fromTerm && (first == u"select"_s || first == u"with"_s || first == u"values"_s)
                && match[size_t(k)] > 0) {
                const int close = match[size_t(k)];
                const QString next = word(close + 1);
                const bool named = close + 1 < count
                    && ((at(close + 1).kind == Kind::Word && !termEnd().contains(next))
                        || at(close + 1).kind == Kind::QuotedName);
                if (!named)
                    at(close).after += u" as jxc_s%1"_s.arg(++subqueries);
            }
            inFrom.push_back(false);
            continue;
        }
        if (isPunct(tok, ")")) {
            if (inFrom.size() > 1)
                inFrom.pop_back();
            continue;
        }
        if (w == u"from"_s) {
            inFrom.back() = true;
        } else if (w == u"select"_s || w == u"where"_s || w == u"group"_s || w == u"order"_s || w == u"limit"_s
                   || w == u"having"_s || w == u"union"_s || w == u"on"_s || w == u"set"_s
                   || w == u"returning"_s) {
            inFrom.back() = false;
        }

        if (w == u"temp"_s && k + 1 < count && isPunct(at(k + 1), ".")) {
            tok.text = u"pg_temp"_s;
        } else if (w == u"is"_s) {
            static const QSet<QString> plain = {u"null"_s, u"true"_s, u"false"_s, u"distinct"_s, u"not"_s};
            if (word(k + 1) == u"not"_s) {
                if (k + 2 < count && !plain.contains(word(k + 2)))
                    at(k + 1).text = u"distinct from"_s;
            } else if (k + 1 < count && !plain.contains(word(k + 1))) {
                tok.text = u"is not distinct from"_s;
            }
        } else if (isPunct(tok, "==")) {
            tok.text = u"="_s;
        } else if (w == u"limit"_s && k + 2 < count && isPunct(at(k + 1), "-") && at(k + 2).text == u"1"_s) {
            at(k + 1).text.clear();
            at(k + 2).text = u"all"_s;
        } else if (isPunct(tok, "+") && k + 1 < count
                   && (at(k + 1).kind == Kind::Word || at(k + 1).kind == Kind::QuotedName)) {
            const bool sign = k == 0
                || (at(k - 1).kind == Kind::Punct && !isPunct(at(k - 1), ")"))
                || signContext().contains(word(k - 1));
            if (sign)
                tok.text.clear();
        } else if (w == u"rowid"_s || w == u"_rowid_"_s) {
            tok.text = u"id"_s;
        } else if (w == u"cross"_s && word(k + 1) == u"join"_s) {
            for (int j = k + 2; j < count; ++j) {
                if (isPunct(at(j), "(") && match[size_t(j)] > 0) {
                    j = match[size_t(j)];
                    continue;
                }
                const QString x = word(j);
                if (x == u"on"_s || x == u"using"_s) {
                    tok.text.clear();
                    break;
                }
                if (isPunct(at(j), ",") || isPunct(at(j), ")") || isPunct(at(j), ";") || termEnd().contains(x))
                    break;
            }
        } else if (w == u"like"_s) {
            tok.text = u"ilike"_s;
        } else if (w == u"glob"_s && k + 1 < count && at(k + 1).kind == Kind::Text) {
            const bool negated = word(k - 1) == u"not"_s;
            if (negated)
                at(k - 1).text.clear();
            tok.text = negated ? u"!~"_s : u"~"_s;
            at(k + 1).text = globAsRegex(at(k + 1).text);
        } else if (w == u"real"_s && word(k - 1) == u"as"_s && k + 1 < count && isPunct(at(k + 1), ")")) {
            tok.text = u"double precision"_s;
        } else if (w == u"insert"_s && word(k + 1) == u"or"_s && word(k + 2) == u"ignore"_s) {
            at(k + 1).text.clear();
            at(k + 2).text.clear();
            int end = count - 1;
            while (end > k && isPunct(at(end), ";"))
                --end;
            for (int j = k; j <= end; ++j) {
                if (isPunct(at(j), "(") && match[size_t(j)] > 0)
                    j = match[size_t(j)];
                else if (word(j) == u"returning"_s) {
                    end = j - 1;
                    break;
                }
            }
            at(end).after += u" on conflict do nothing"_s;
        } else if (k + 1 < count && isPunct(at(k + 1), "(") && match[size_t(k + 1)] > 0) {
            const int open = k + 1;
            const int close = match[size_t(open)];
            const std::vector<int> commas = topCommas(open);
            if (w == u"round"_s && commas.empty() && close > open + 1) {
                at(close).before += u", 0"_s;
            } else if (w == u"round"_s && commas.size() == 1 && close == commas.front() + 2
                       && at(close - 1).kind == Kind::Param) {
                // A bound count of places comes as bigint; round() takes an integer.
                at(close - 1).before += u"cast("_s;
                at(close - 1).after += u" as integer)"_s;
            } else if (w == u"jxc_row_value"_s && word(k - 1) != u"function"_s && commas.size() == 1
                       && close > commas.front() + 1 && commas.front() > open + 1) {
                // The session's row values (db::RowValues) read in the
                // statement itself: they come with it as one more value, a
                // JSON object of the keys, each an object of its columns'
                // numbers as their shortest exact texts (null for a NaN),
                // that the server parses once per statement and looks up
                // by key (a binary search) for every row. No table and no
                // statement of its own: a 100-line posting once spent
                // 2 ms handing 100 rows to a session table and 500 index
                // lookups reading them back. A key or column not there,
                // and no row values at all (a NULL), give NULL, as the
                // program's function on SQLite gives. The object is parsed
                // by a subquery of its own (run once per statement), so a
                // plan made without the statement's values (GenericPlansScope)
                // does not parse it again for every row.
                tok.text = u"cast(((select cast("_s;
                tok.rowValues = true;
                tok.afterRowValues = u" as jsonb)) -> cast("_s;
                at(commas.front()).text = u") as text)) ->> cast(("_s;
                // The closing parenthesis stays one (a '+' after it adds).
                at(close).before += u") as text) as double precision"_s;
            } else if ((w == u"max"_s || w == u"min"_s) && !commas.empty()) {
                tok.text = w == u"max"_s ? u"greatest"_s : u"least"_s;
            } else if (w == u"jxc_total"_s && commas.size() == 1 && close > commas.front() + 1
                       && commas.front() > open + 1) {
                // jxc_total(x, n): each value's exact decimal counted n
                // times (a count; NULL adds nothing), the product exact as
                // the sum is.
                const int comma = commas.front();
                tok.text = u"sum"_s;
                tok.before += u"coalesce(cast("_s;
                at(open + 1).before += u"cast(cast(nullif(cast("_s;
                at(comma - 1).after += u" as double precision), 0) as text) as numeric)"_s;
                at(comma).text = u"*"_s;
                at(comma + 1).before += u"("_s;
                at(close - 1).after += u")"_s;
                at(close).after += u" as double precision), 0)"_s;
            } else if ((w == u"jxc_sum"_s || w == u"jxc_total"_s) && commas.empty() && close > open + 1) {
                // The exact sum of exactsum.h: each double as its shortest
                // decimal text (extra_float_digits >= 1, which every
                // connection sets), the texts added as numeric (exact, and
                // parallel: numeric's sum has a combine function), the
                // total read back to the nearest double. A window's
                // "over (...)" stays with the sum, inside the casts. A
                // total leaves zeros out (nullif): they add nothing to an
                // exact sum, a total over none is 0 as over zeros, and the
                // conversion through text is most of a sum's cost, where a
                // column of the in or the out side is 0 on half the rows.
                // A sum keeps them: over zeros it is 0, over none NULL.
                int end = close;
                if (word(close + 1) == u"over"_s && close + 2 < count && isPunct(at(close + 2), "(")
                    && match[size_t(close + 2)] > 0)
                    end = match[size_t(close + 2)];
                const bool total = w == u"jxc_total"_s;
                tok.text = u"sum"_s;
                tok.before += total ? u"coalesce(cast("_s : u"cast("_s;
                if (total) {
                    at(open + 1).before += u"cast(cast(nullif(cast("_s;
                    at(close - 1).after += u" as double precision), 0) as text) as numeric)"_s;
                } else {
                    at(open + 1).before += u"cast(cast(cast("_s;
                    at(close - 1).after += u" as double precision) as text) as numeric)"_s;
                }
                at(end).after += total ? u" as double precision), 0)"_s : u" as double precision)"_s;
            } else if (w == u"group_concat"_s && close > open + 1) {
                int first = open + 1;
                if (word(first) == u"distinct"_s)
                    ++first;
                const int last = commas.empty() ? close - 1 : commas.front() - 1;
                tok.text = u"string_agg"_s;
                at(first).before += u"cast("_s;
                at(last).after += u" as text)"_s;
                if (commas.empty())
                    at(close).before += u", ','"_s;
            }
        }
    }

    // NULL sorts first on SQLite and last on a server: every ORDER BY term
    // says where NULL goes as SQLite puts it (first ascending, last
    // descending). A term that is a table's id (never NULL) stays as it is,
    // so the primary key still serves it; the columns of an index sort NULL
    // first as well, so an index serves the terms as it did.
    const auto closeTerm = [&](int first, int last) {
        if (last < first)
            return;
        for (int j = first; j <= last; ++j)
            if (word(j) == u"nulls"_s)
                return;
        const bool desc = word(last) == u"desc"_s;
        const int end = desc || word(last) == u"asc"_s ? last - 1 : last;
        // The name id, bare or quoted (as a grid names the column it sorts).
        const bool idName = word(end) == u"id"_s || (at(end).kind == Kind::QuotedName && at(end).text == u"\"id\""_s);
        const bool isId = idName && (end == first || (end == first + 2 && isPunct(at(first + 1), ".")));
        if (!isId)
            at(last).after += desc ? u" nulls last"_s : u" nulls first"_s;
    };
    static const QSet<QString> orderEnd = {u"limit"_s, u"offset"_s, u"union"_s, u"except"_s, u"intersect"_s,
                                           u"for"_s,   u"fetch"_s,  u"rows"_s,  u"range"_s,  u"groups"_s,
                                           u"returning"_s, u"window"_s};
    for (int k = 0; k + 1 < count; ++k) {
        if (word(k) != u"order"_s || word(k + 1) != u"by"_s)
            continue;
        int termStart = k + 2;
        int j = termStart;
        for (; j < count; ++j) {
            if (isPunct(at(j), "(") && match[size_t(j)] > 0) {
                j = match[size_t(j)];
                continue;
            }
            if (isPunct(at(j), ")") || isPunct(at(j), ";") || orderEnd.contains(word(j)))
                break;
            if (isPunct(at(j), ",")) {
                closeTerm(termStart, j - 1);
                termStart = j + 1;
            }
        }
        closeTerm(termStart, j - 1);
    }
    if (word(0) == u"create"_s && (word(1) == u"index"_s || (word(1) == u"unique"_s && word(2) == u"index"_s))) {
        for (int k = 2; k + 2 < count; ++k) {
            if (word(k) != u"on"_s || !isPunct(at(k + 2), "(") || match[size_t(k + 2)] < 0)
                continue;
            const int open = k + 2;
            int termStart = open + 1;
            for (int c : topCommas(open)) {
                closeTerm(termStart, c - 1);
                termStart = c + 1;
            }
            closeTerm(termStart, match[size_t(open)] - 1);
            break;
        }
    }

    Spelled s;
    QString piece;
    int highest = 0;
    for (const Token &tok : t) {
        piece += tok.before;
        if (tok.kind == Kind::Param) {
            s.pieces.append(piece);
            piece.clear();
            // A plain '?' takes the number after the highest one used so far,
            // as SQLite numbers them.
            const int number = tok.number > 0 ? tok.number : highest + 1;
            highest = std::max(highest, number);
            s.values.append(number - 1);
        } else {
            piece += tok.text;
            if (tok.rowValues) {
                s.pieces.append(piece);
                piece = tok.afterRowValues;
                s.values.append(kRowValuesPlace);
            }
        }
        piece += tok.after;
    }
    s.pieces.append(piece);
    s.valueCount = highest;
    return s;
}

const Spelled &spelled(const QString &sql)
{
    static QMutex mutex;
    static QHash<QString, Spelled> kept;
    QMutexLocker lock(&mutex);
    auto it = kept.constFind(sql);
    if (it == kept.constEnd()) {
        if (kept.size() > 20000)
            kept.clear();
        it = kept.insert(sql, spell(sql));
    }
    return *it;
}

// --- which statements write ---------------------------------------------------

// The words of one statement that are not space or comment, lower-cased
// where they are words; quoted texts and names stay as they are (a quoted
// "update" is a name, a 'delete' a text).
using Words = std::vector<Token>;

// The statements of a text, split at their ';', each without its spaces and
// comments; empty statements (a closing ';') are left out.
std::vector<Words> statementsOf(const QString &sql)
{
    std::vector<Words> out(1);
    for (Token &t : tokenize(sql)) {
        if (t.kind == Kind::Space || t.kind == Kind::Comment)
            continue;
        if (isPunct(t, ";")) {
            out.emplace_back();
            continue;
        }
        if (t.kind == Kind::Word)
            t.text = t.text.toLower();
        out.back().push_back(std::move(t));
    }
    std::erase_if(out, [](const Words &w) { return w.empty(); });
    return out;
}

bool isWord(const Words &w, size_t i, const char *word)
{
    return i < w.size() && w[i].kind == Kind::Word && w[i].text == QLatin1String(word);
}

// A temporary table named at `i` as the program names it (temp.t, or
// pg_temp.t as the server spells it); the index after the name, 0 when
// there is none.
size_t afterTemporaryName(const Words &w, size_t i)
{
    if ((isWord(w, i, "temp") || isWord(w, i, "pg_temp")) && i + 2 < w.size() && isPunct(w[i + 1], ".")
        && (w[i + 2].kind == Kind::Word || w[i + 2].kind == Kind::QuotedName))
        return i + 3;
    return 0;
}

// The statement changes something beyond its own result: a data-changing
// word anywhere (a WITH's insert, a subquery's delete, SELECT ... INTO that
// makes a table), a row lock (FOR UPDATE / SHARE / NO KEY UPDATE / KEY
// SHARE) or a sequence moved (setval, nextval). `from` skips the leading
// words a caller has judged already; an UPDATE of ON CONFLICT DO UPDATE
// changes the statement's own target and is not counted.
bool changesAnything(const Words &w, size_t from)
{
    for (size_t i = from; i < w.size(); ++i) {
        if (w[i].kind != Kind::Word)
            continue;
        const QString &t = w[i].text;
        if (t == u"insert"_s || t == u"delete"_s || t == u"merge"_s || t == u"truncate"_s || t == u"into"_s
            || t == u"copy"_s)
            return true;
        if (t == u"update"_s && !(i > 0 && isWord(w, i - 1, "do")))
            return true;
        if (t == u"for"_s && (isWord(w, i + 1, "share") || isWord(w, i + 1, "key") || isWord(w, i + 1, "no")))
            return true;
        if ((t == u"setval"_s || t == u"nextval"_s) && i + 1 < w.size() && isPunct(w[i + 1], "("))
            return true;
    }
    return false;
}

// A DROP TABLE / TRUNCATE naming temporary tables only, from `i` on: a
// list of temp.t names, nothing after it.
bool namesTemporaryTablesOnly(const Words &w, size_t i)
{
    for (;;) {
        const size_t next = afterTemporaryName(w, i);
        if (!next)
            return false;
        if (next == w.size())
            return true;
        if (!isPunct(w[next], ","))
            return false;
        i = next + 1;
    }
}

// One statement, by its words.
bool writes(const Words &w)
{
    const QString &first = w[0].kind == Kind::Word ? w[0].text : QString();
    // Reads, and what only sets up the session or its transaction.
    static const QSet<QString> reads{u"select"_s, u"with"_s,    u"values"_s,  u"table"_s,     u"show"_s,
                                     u"explain"_s, u"declare"_s, u"fetch"_s,   u"move"_s,      u"close"_s};
    static const QSet<QString> session{u"begin"_s,    u"start"_s, u"commit"_s,     u"end"_s,     u"rollback"_s,
                                       u"savepoint"_s, u"release"_s, u"set"_s,     u"reset"_s,   u"deallocate"_s,
                                       u"discard"_s};
    if (reads.contains(first))
        return changesAnything(w, 1);
    if (session.contains(first))
        return false;
    // A database is made or dropped on a maintenance connection, outside
    // any transaction (the server refuses one there), not in a set.
    if ((first == u"create"_s || first == u"drop"_s) && isWord(w, 1, "database"))
        return false;
    if (first == u"create"_s) {
        size_t i = 1;
        if (isWord(w, i, "temp") || isWord(w, i, "temporary"))
            return changesAnything(w, i + 1);
        if (isWord(w, i, "table")) {
            ++i;
            if (isWord(w, i, "if") && isWord(w, i + 1, "not") && isWord(w, i + 2, "exists"))
                i += 3;
            if (const size_t next = afterTemporaryName(w, i))
                return changesAnything(w, next);
        }
        if (isWord(w, i, "unique"))
            ++i;
        if (isWord(w, i, "index")) {
            // An index of a temporary table is the session's too.
            for (size_t j = i + 1; j < w.size(); ++j)
                if (isWord(w, j, "on"))
                    return !afterTemporaryName(w, j + 1) || changesAnything(w, afterTemporaryName(w, j + 1));
        }
        return true;
    }
    if (first == u"drop"_s && isWord(w, 1, "table")) {
        size_t i = 2;
        if (isWord(w, i, "if") && isWord(w, i + 1, "exists"))
            i += 2;
        return !namesTemporaryTablesOnly(w, i);
    }
    if (first == u"truncate"_s)
        return !namesTemporaryTablesOnly(w, isWord(w, 1, "table") ? 2 : 1);
    // The rows of a temporary table only: insert [or ...] into temp.t,
    // replace into temp.t, update temp.t, delete from temp.t; whatever they
    // read besides.
    size_t target = 0;
    if (first == u"insert"_s) {
        target = isWord(w, 1, "or") ? 3 : 1;
        if (!isWord(w, target, "into"))
            return true;
        ++target;
    } else if (first == u"replace"_s && isWord(w, 1, "into")) {
        target = 2;
    } else if (first == u"update"_s) {
        target = isWord(w, 1, "or") ? 3 : 1;
    } else if (first == u"delete"_s && isWord(w, 1, "from")) {
        target = 2;
    } else {
        // Anything else (merge, do, call, lock, alter, comment, grant,
        // copy, a word the program never sends) is a write.
        return true;
    }
    const size_t next = afterTemporaryName(w, target);
    return !next || changesAnything(w, next);
}

} // namespace

bool isWriteStatement(const QString &sql)
{
    const std::vector<Words> statements = statementsOf(sql);
    // Nothing to run writes nothing; a second statement is never judged a
    // read (a text the program sends is one statement).
    if (statements.empty())
        return false;
    return statements.size() > 1 || writes(statements.front());
}

bool detail::makesTemporaryTable(const QString &sql)
{
    // Asked after every statement a server runs: a text without the word
    // anywhere makes none, and is not read word by word (a write of many
    // rows is a long text).
    if (!sql.contains(u"create"_s, Qt::CaseInsensitive))
        return false;
    const std::vector<Words> statements = statementsOf(sql);
    for (const Words &w : statements) {
        if (!isWord(w, 0, "create"))
            continue;
        if (isWord(w, 1, "temp") || isWord(w, 1, "temporary"))
            return true;
        size_t i = 2;
        if (isWord(w, 1, "table")) {
            if (isWord(w, i, "if") && isWord(w, i + 1, "not") && isWord(w, i + 2, "exists"))
                i += 3;
            if (afterTemporaryName(w, i))
                return true;
        }
    }
    return false;
}

namespace {

} // namespace

QString serverLiteral(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return u"NULL"_s;
    // A null text, bytes, date or time is NULL, as SQLite's driver binds it.
    switch (value.typeId()) {
    case QMetaType::QString:
        if (static_cast<const QString *>(value.constData())->isNull())
            return u"NULL"_s;
        break;
    case QMetaType::QByteArray:
        if (static_cast<const QByteArray *>(value.constData())->isNull())
            return u"NULL"_s;
        break;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        if (value.toString().isEmpty())
            return u"NULL"_s;
        break;
    default:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? u"1"_s : u"0"_s;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar: {
        const qint64 v = value.toLongLong();
        // In parentheses when negative: "a-?" must not become a comment.
        return v < 0 ? u"(%1)"_s.arg(v) : QString::number(v);
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same double, typed so
        // that arithmetic on it is the double's, as on SQLite.
        return QLatin1Char('\'') + QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
            + QLatin1StringView("'::float8");
    case QMetaType::QByteArray:
        return u"'\\x%1'::bytea"_s.arg(QString::fromLatin1(value.toByteArray().toHex()));
    case QMetaType::QDate:
        return u"'%1'"_s.arg(value.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        return u"'%1'"_s.arg(value.toTime().toString(u"hh:mm:ss.zzz"_s));
    case QMetaType::QDateTime:
        return u"'%1'"_s.arg(value.toDateTime().toString(Qt::ISODateWithMs));
    default:
        break;
    }
    QString text = value.toString();
    // A server text holds no NUL character; one would cut the statement.
    if (text.contains(QChar(0)))
        text.remove(QChar(0));
    // standard_conforming_strings is on (set on every connection): inside
    // a quoted literal only the quote itself is special.
    return u"'"_s + text.replace(u"'"_s, u"''"_s) + u"'"_s;
}

namespace {

// The value of a place: a bound value as stored, or the session's row values.
QVariant valueAt(int place, const QVariantList &binds)
{
    if (place == kRowValuesPlace) {
        const QString json = detail::rowValuesJson();
        return json.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(json);
    }
    return storedValue(binds.at(place));
}

} // namespace

QString serverSpelling(const QString &sql)
{
    const Spelled &s = spelled(sql);
    QString out = s.pieces.front();
    for (int i = 1; i < s.pieces.size(); ++i)
        out += u"?"_s + s.pieces.at(i);
    return out;
}

QString serverStatement(const QString &sql, const QVariantList &binds)
{
    const Spelled &s = spelled(sql);
    if (s.valueCount != binds.size())
        throw DbError(u"语句需要 %1 个值，给了 %2 个"_s.arg(s.valueCount).arg(binds.size()), QString(), sql);
    QString out;
    out.reserve(sql.size() + 16 * binds.size());
    out += s.pieces.front();
    for (int i = 0; i < s.values.size(); ++i) {
        out += serverLiteral(valueAt(s.values.at(i), binds));
        out += s.pieces.at(i + 1);
    }
    return out;
}

namespace {

struct Prepared {
    QHash<QString, QString> names;  // text and kinds -> the prepared statement's name
    QSet<QString> refused;
};

QMutex &preparedMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, Prepared> &preparedByConnection()
{
    static QHash<QString, Prepared> p;
    return p;
}

// The server's type of a value's place: what its literal's type is.
const char *kindOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return "unknown";
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return "float8";
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return "int8";
    case QMetaType::QByteArray:
        return "bytea";
    default:
        return "unknown";
    }
}

} // namespace

QString preparedServerStatement(const QSqlDatabase &database, const QString &sql, const QVariantList &binds)
{
    const Spelled &s = spelled(sql);
    if (s.valueCount != binds.size())
        return {};
    static const QRegularExpression plannable(u"^\\s*(select|insert|update|delete|with)\\b"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    if (!plannable.match(s.pieces.front()).hasMatch())
        return {};
    // The statement's parameters, one per place; every place of the row
    // values takes the same one (the object is sent and parsed once).
    QVariantList values;
    values.reserve(s.values.size());
    QStringList kinds;
    QList<int> numbers;
    numbers.reserve(s.values.size());
    int rowValuesNumber = 0;
    for (int i : s.values) {
        if (i == kRowValuesPlace && rowValuesNumber > 0) {
            numbers << rowValuesNumber;
            continue;
        }
        values << valueAt(i, binds);
        kinds << QString::fromLatin1(kindOf(values.back()));
        numbers << int(values.size());
        if (i == kRowValuesPlace)
            rowValuesNumber = numbers.back();
    }
    // The kinds are part of the key: a NULL or a text in a place whose type
    // only the value tells is refused by the planner; the same text with a
    // number there is prepared apart.
    const QString key = sql + QChar(0x1f) + kinds.join(QLatin1Char(','));
    const QString connection = database.connectionName();
    QString name;
    bool known = false;
    {
        QMutexLocker lock(&preparedMutex());
        Prepared &p = preparedByConnection()[connection];
        if (p.refused.contains(key))
            return {};
        name = p.names.value(key);
        known = !name.isEmpty();
        // Names are never used twice in a process: one forgotten while the
        // server still kept it (an aborted transaction) is not met again.
        static qint64 serial = 0;
        if (!known)
            name = u"jxc_p%1"_s.arg(++serial);
    }
    if (!known) {
        QString text = s.pieces.front();
        for (int i = 1; i < s.pieces.size(); ++i)
            text += u"$%1"_s.arg(numbers.at(i - 1)) + s.pieces.at(i);
        const QString prepare = kinds.isEmpty() ? u"PREPARE %1 AS %2"_s.arg(name, text)
                                                : u"PREPARE %1 (%2) AS %3"_s.arg(name, kinds.join(u", "_s), text);
        // A statement the server refuses to prepare must not end the
        // transaction it stands in: it is tried inside a savepoint.
        QSqlQuery q(database);
        const bool inTransaction = Transaction::depth(database) > 0;
        // The savepoint around it, the PREPARE and the release: each a round trip.
        detail::countStatements(inTransaction ? 3 : 1);
        if (inTransaction && !q.exec(u"SAVEPOINT jxc_prepare"_s))
            return {};
        const bool made = q.exec(prepare);
        if (inTransaction) {
            if (!made)
                q.exec(u"ROLLBACK TO SAVEPOINT jxc_prepare"_s);
            q.exec(u"RELEASE SAVEPOINT jxc_prepare"_s);
        }
        QMutexLocker lock(&preparedMutex());
        Prepared &p = preparedByConnection()[connection];
        if (!made) {
            p.refused.insert(key);
            return {};
        }
        p.names.insert(key, name);
    }
    if (values.isEmpty())
        return u"EXECUTE "_s + name;
    QStringList literals;
    literals.reserve(values.size());
    for (const QVariant &v : std::as_const(values))
        literals << serverLiteral(v);
    return u"EXECUTE %1 (%2)"_s.arg(name, literals.join(u", "_s));
}

void forgetPreparedStatements(const QString &connectionName)
{
    QMutexLocker lock(&preparedMutex());
    preparedByConnection().remove(connectionName);
}

} // namespace jxc::db
