/*
 * Turns typed text into the forms used for storing it and for LIKE patterns. Both conversions run
 * one table-driven template, which strips unpaired surrogates and then maps one UTF-16 unit at a
 * time. likePattern chains the steps: cut the key, convert it as its column was, escape it, add
 * the wildcards. Escaping follows the conversion so that it works on the characters actually
 * compared, and precedes the outer %, which must stay a wildcard.
 */
#include "core/base/textsafety.h"

namespace jxc {

namespace {

struct Swap {
    char16_t from;
    char16_t to;  // 0: removed
};

//, in the table's order. Each replacement runs over the whole text
// and none of the produced characters is an input of a later one, so one
// pass per character gives the same result as the designed sequence.
constexpr Swap kFull[] = {
    {u'\'', u'\u2018'}, {u'?', u'\uFF1F'}, {u'.', u'\uFF0E'}, {u'%', u'\uFF05'}, {u'!', u'\uFF01'},
    {u'$', u'\uFFE5'},  {u'&', u'\uFF06'}, {u',', u'\uFF0C'}, {u'(', u'\uFF08'}, {u')', u'\uFF09'},
    {u'+', u'\uFF0B'},  {u'-', u'\uFF0D'}, {u'/', u'\uFF0F'}, {u'@', u'\uFF20'}, {u'~', u'\uFF5E'},
    {u'"', u'\u201C'},  {u'^', 0},         {u'`', 0},
};

constexpr Swap kValue[] = {
    {u'\'', u'\u2018'}, {u'?', u'\uFF1F'}, {u'%', u'\uFF05'}, {u'!', u'\uFF01'}, {u'$', u'\uFFE5'},
    {u'&', u'\uFF06'},  {u',', u'\uFF0C'}, {u'@', u'\uFF20'}, {u'~', u'\uFF5E'}, {u'"', u'\u201C'},
    {u'^', 0},          {u'`', 0},
};

template <size_t N>
QString convert(const QString &input, const Swap (&table)[N])
{
    const QString text = dropLoneSurrogates(input);
    QString out;
    out.reserve(text.size());
    // Unit-by-unit matching cannot split a pair: no table entry is a surrogate, so both halves
    // fall through unchanged.
    for (const QChar c : text) {
        bool done = false;
        for (const Swap &s : table) {
            if (c.unicode() == s.from) {
                if (s.to)
                    out += QChar(s.to);
                done = true;
                break;
            }
        }
        if (!done)
            out += c;
    }
    return out;
}

} // namespace

QString dropLoneSurrogates(const QString &text)
{
    // Text without surrogates is returned as it is; copying starts only at the first one found.
    qsizetype i = 0;
    for (; i < text.size(); ++i)
        if (text.at(i).isSurrogate())
            break;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    out.reserve(text.size());
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            // Takes the low half along with its high half; otherwise the next pass would see it as
            // unpaired and drop it.
            out += text.at(++i);
        } else if (!c.isSurrogate()) {
            out += c;
        }
    }
    return out;
}

QString makeSqlSafe(const QString &text) { return convert(text, kFull); }

QString makeSqlSafeValue(const QString &text) { return convert(text, kValue); }

QString likeClause(const QString &column) { return column + QStringLiteral(" LIKE ?") + kLikeEscapeClause; }

QString escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The escape character is escaped too, or a typed backslash would act on what follows it.
        // "a_5%" becomes "a\_5\%".
        if (c == kLikeEscapeChar || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += kLikeEscapeChar;
        out += c;
    }
    return out;
}

QString likePattern(const QString &key, StoredAs storedAs, LikeMatch match, int width)
{
    QString cut = dropLoneSurrogates(key);
    if (width > 0 && cut.size() > width) {
        cut.truncate(width);
        // Unpaired units are already gone, so a high surrogate at the end means the cut split a
        // pair: "ab" plus a pair, cut to 3, becomes "ab".
        if (cut.back().isHighSurrogate())
            cut.chop(1);
    }
    QString converted;
    switch (storedAs) {
    case StoredAs::Plain:
        converted = cut;
        break;
    case StoredAs::SqlSafe:
        converted = makeSqlSafe(cut);
        break;
    case StoredAs::SqlSafeValue:
        converted = makeSqlSafeValue(cut);
        break;
    }
    // For a Plain column and Contains, "5%" becomes "5\%" here and "%5\%%" below.
    const QString body = escapeLike(converted);
    switch (match) {
    case LikeMatch::Contains:
        return QLatin1Char('%') + body + QLatin1Char('%');
    case LikeMatch::StartsWith:
        return body + QLatin1Char('%');
    case LikeMatch::EndsWith:
        return QLatin1Char('%') + body;
    case LikeMatch::Exact:
        break;
    }
    return body;
}

} // namespace jxc
