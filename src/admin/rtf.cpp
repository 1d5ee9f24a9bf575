/*
 * Converts between RTF bytes and the plain model of paragraphs and formatted runs. Writing goes
 * over the document twice: the first pass fills the font and colour tables, which stand in the
 * header, the second writes the paragraphs with indexes into them. Reading is a single pass in
 * which braces save and restore a state, control words change it, and text goes to the destination
 * it names. Bytes above ASCII are gathered and decoded together by the current font's code page,
 * so they are flushed before that state changes. Fonts and colours are looked up as text arrives,
 * so their tables must precede it.
 */
#include "admin/rtf.h"

#include "core/db/platform.h"

#include <QHash>
#include <QSet>
#include <cctype>
#include <cmath>

namespace jxc::rtf {

QString Paragraph::text() const
{
    QString t;
    for (const Run &r : runs)
        t += r.text;
    return t;
}

// A '\n' inside a run looks the same here as a paragraph end, and a paragraph without runs gives
// an empty line.
QString Document::plainText() const
{
    QStringList lines;
    for (const Paragraph &p : paragraphs)
        lines.append(p.text());
    return lines.join(QLatin1Char('\n'));
}

// Accepts a UTF-8 byte order mark and then blanks before the header. Only the first 64 bytes are
// looked at, so a header behind a longer stretch of blanks is not recognised.
bool isRtf(const QByteArray &data)
{
    QByteArray head = data.left(64);
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3);
    return head.trimmed().startsWith("{\\rtf");
}

// --- writer -------------------------------------------------------------------

namespace {

// Characters of the fallback after each \uN (the \uc value of the document):
// one GBK character is two bytes.
constexpr int kFallbackChars = 2;

// Any character beyond ASCII counts, so "SimSun" is not a CJK name here while "宋体" is.
bool isCjkName(const QString &name)
{
    for (QChar c : name)
        if (c.unicode() > 0x7f)
            return true;
    return false;
}

// The tables keep their entries after write(), so a Writer serves one call. The document is held
// by reference and must outlive it.
class Writer {
public:
    explicit Writer(const Document &doc) : m_doc(doc) {}

    QByteArray write()
    {
        const QString defaultFont = m_doc.defaultFont.isEmpty() ? QStringLiteral("宋体") : m_doc.defaultFont;
        // The default font goes in first and gets index 0, which \deff0 and runs without a font
        // name refer to.
        m_fonts.append(defaultFont);
        // Collects every font and colour before the header is built. The lookups in properties()
        // must find their entries later, because an index added after the tables are written would
        // point to nothing.
        for (const Paragraph &p : m_doc.paragraphs)
            for (const Run &r : p.runs) {
                fontIndex(r.format.font);
                colorIndex(r.format.color);
            }

        QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang2052\\uc2";
        out += "{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            const bool cjk = i == 0 || isCjkName(m_fonts.at(i));
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (cjk ? "134 " : "0 ")
                + escape(m_fonts.at(i)) + ";}";
        }
        // The lone ';' is entry 0, the automatic colour, so the first of m_colors becomes \cf1.
        // With 0xFF8000 as the only colour the table reads ";\red255\green128\blue0;".
        out += "}\r\n{\\colortbl ;";
        for (unsigned rgb : m_colors)
            out += "\\red" + QByteArray::number((rgb >> 16) & 0xff) + "\\green" + QByteArray::number((rgb >> 8) & 0xff)
                + "\\blue" + QByteArray::number(rgb & 0xff) + ";";
        out += "}\r\n\\viewkind4\r\n";
        for (const Paragraph &p : m_doc.paragraphs) {
            out += "\\pard";
            switch (p.alignment) {
            case Alignment::Left:
                out += "\\ql";
                break;
            case Alignment::Center:
                out += "\\qc";
                break;
            case Alignment::Right:
                out += "\\qr";
                break;
            case Alignment::Justify:
                out += "\\qj";
                break;
            }
            for (const Run &r : p.runs) {
                if (r.text.isEmpty())
                    continue;
                // The braces confine the properties to this run, so the next one needs no words
                // that switch bold or colour off. The space ends the last control word; without it
                // the text "2" after \fs24 would be read as \fs242.
                out += '{' + properties(r.format) + ' ' + escape(r.text) + '}';
            }
            // Ends every paragraph, the last and the empty ones included, so the reader finds the
            // same number of paragraphs again.
            out += "\\par\r\n";
        }
        out += "}\r\n";
        return out;
    }

private:
    int fontIndex(const QString &font)
    {
        if (font.isEmpty())
            return 0;
        const int i = m_fonts.indexOf(font);
        if (i >= 0)
            return i;
        m_fonts.append(font);
        return int(m_fonts.size()) - 1;
    }

    // 0 is the automatic colour.
    int colorIndex(const std::optional<unsigned> &color)
    {
        if (!color)
            return 0;
        // Only the low 24 bits count, so values that differ above them share one entry.
        const unsigned rgb = *color & 0xffffff;
        int i = int(m_colors.indexOf(rgb));
        if (i < 0) {
            m_colors.append(rgb);
            i = int(m_colors.size()) - 1;
        }
        return i + 1;
    }

    QByteArray properties(const CharFormat &f)
    {
        QByteArray p = "\\f" + QByteArray::number(fontIndex(f.font));
        const double size = f.pointSize > 0 ? f.pointSize : 12;
        // \fs counts half points: 10.5 becomes \fs21, and other sizes are rounded to the nearest
        // half.
        p += "\\fs" + QByteArray::number(qRound(size * 2));
        if (const int c = colorIndex(f.color))
            p += "\\cf" + QByteArray::number(c);
        if (f.bold)
            p += "\\b";
        if (f.italic)
            p += "\\i";
        if (f.underline)
            p += "\\ul";
        return p;
    }

    QByteArray fallback(const QString &unit)
    {
        QByteArray bytes;
        // Code page 936 (GBK) through the platform: Qt's converters on
        // Windows know no Chinese code page.
        if (unit.size() == 1 && !unit.at(0).isSurrogate() && !platform::toCodePageBytes(unit, 936, bytes))
            bytes.clear();
        if (bytes.isEmpty() || bytes.size() > kFallbackChars)
            return QByteArray(kFallbackChars, '?');
        QByteArray out;
        for (char b : bytes)
            out += "\\'" + QByteArray::number(uchar(b), 16).rightJustified(2, '0');
        out += QByteArray(kFallbackChars - bytes.size(), '?');
        return out;
    }

    QByteArray escape(const QString &text)
    {
        QByteArray out;
        for (QChar c : text) {
            const ushort u = c.unicode();
            if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
                out += '\\';
                out += char(u);
            } else if (c == QLatin1Char('\t')) {
                // The space ends the control word and is swallowed on reading, so it adds no blank
                // to the text.
                out += "\\tab ";
            } else if (c == QLatin1Char('\n') || u == 0x2028) {
                out += "\\line ";
            } else if (u >= 0x20 && u < 0x7f) {
                out += char(u);
            } else if (u < 0x20 || u == 0x7f) {
                continue;
            } else {
                out += "\\u" + QByteArray::number(int(short(u))) + fallback(QString(c));
            }
        }
        return out;
    }

    const Document &m_doc;
    QStringList m_fonts;
    QList<unsigned> m_colors;
};

// --- reader -------------------------------------------------------------------

enum class Dest { Text, Skip, FontTable, ColorTable };

// What a group inherits at '{' and gives back at '}'. A setting belongs here only if its effect
// ends with the group; tables, pending bytes and the running fallback count live in the Reader.
struct State {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int font = -1;  // -1: the default font
    double pointSize = 12;
    int color = 0;
    int uc = 1;
    Alignment alignment = Alignment::Left;
    Dest dest = Dest::Text;
};

struct FontDef {
    QString name;
    // -1 until \fcharset is seen; the document's code page then decides.
    int charset = -1;
};

// Destinations whose content is not text of the document.
const QSet<QByteArray> &skippedDestinations()
{
    // Compared with the whole control word without its number. A word listed here silences the
    // rest of its group even without \* before it.
    static const QSet<QByteArray> s{
        "info",       "stylesheet", "pict",       "object",     "header",     "footer",     "headerl",
        "headerr",    "headerf",    "footerl",    "footerr",    "footerf",    "footnote",   "annotation",
        "listtable",  "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping",
        "latentstyles", "datastore", "fldinst",   "pntext",     "listtext",   "pntxta",     "pntxtb",
        "pn",         "shp",        "shpinst",    "nonshppict", "revtbl",     "filetbl",    "bkmkstart",
        "bkmkend",    "txe",        "xe",         "tc",         "do",         "private",    "atnid",
        "atnauthor",  "fchars",     "lchars",     "pgdsctbl",   "protusertbl", "userprops", "mmathPr",
        "template",   "docvar",     "background", "wgrffmtfilter", "panose",  "falt",       "objdata",
    };
    return s;
}

int charsetCodePage(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return -1;  // the document's code page
    }
}

// The text of bytes in a Windows code page (through the platform, which has
// the Chinese ones on Windows too); 0 is the ANSI code page 1252, and bytes
// of a code page not known are read as Latin-1.
QString decodeBytes(const QByteArray &bytes, int codePage)
{
    QString text;
    if (platform::fromCodePageBytes(bytes, codePage == 0 ? 1252 : codePage, text))
        return text;
    return QString::fromLatin1(bytes);
}

// Serves one read(), since position, tables and document are members that are not reset.
class Reader {
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    Document read()
    {
        const int n = int(m_data.size());
        while (m_pos < n) {
            const char c = m_data.at(m_pos);
            if (c == '{') {
                // Pending bytes are decoded under the state they were read in, so this comes
                // before the state is saved or, at '}', restored. At the end of a skipped group it
                // also discards them before the outer text state returns.
                flushBytes();
                m_stack.append(m_st);
                ++m_pos;
            } else if (c == '}') {
                flushBytes();
                endGroup();
                ++m_pos;
            } else if (c == '\\') {
                controlSequence();
            } else if (c == '\r' || c == '\n') {
                // Raw line ends only wrap the source; paragraphs come from \par.
                ++m_pos;
            } else {
                ++m_pos;
                if (uchar(c) >= 0x80)
                    byte(uchar(c));
                else
                    character(QChar(QLatin1Char(c)));
            }
        }
        flushBytes();
        // Text after the last \par still forms a paragraph, and input without text yields one
        // empty paragraph, so the list is not empty.
        if (!m_para.runs.isEmpty() || m_doc.paragraphs.isEmpty()) {
            m_para.alignment = m_st.alignment;
            m_doc.paragraphs.append(m_para);
        }
        // Without a named \deff font the document keeps the model's own default.
        if (m_fonts.contains(m_deff) && !m_fonts.value(m_deff).name.isEmpty())
            m_doc.defaultFont = m_fonts.value(m_deff).name;
        return m_doc;
    }

private:
    // Closes a font entry that lacks its ';', drops an open fallback count so that it cannot eat
    // text after the group, and restores the state. A surplus '}' finds the stack empty and leaves
    // the state as it is.
    void endGroup()
    {
        if (m_st.dest == Dest::FontTable && !m_fontName.trimmed().isEmpty())
            finishFont();
        m_skip = 0;
        if (!m_stack.isEmpty())
            m_st = m_stack.takeLast();
    }

    // Starts with m_pos on the backslash and leaves it behind the whole sequence, including a
    // control word's number and the one space that may end it.
    void controlSequence()
    {
        const int n = int(m_data.size());
        ++m_pos;  // the backslash
        if (m_pos >= n)
            return;
        const char c = m_data.at(m_pos);
        if (std::isalpha(uchar(c))) {
            const int start = m_pos;
            while (m_pos < n && std::isalpha(uchar(m_data.at(m_pos))))
                ++m_pos;
            const QByteArray word = m_data.mid(start, m_pos - start);
            bool hasParam = false;
            int param = 0;
            int sign = 1;
            if (m_pos < n && m_data.at(m_pos) == '-' && m_pos + 1 < n && std::isdigit(uchar(m_data.at(m_pos + 1)))) {
                sign = -1;
                ++m_pos;
            }
            long long value = 0;
            while (m_pos < n && std::isdigit(uchar(m_data.at(m_pos)))) {
                hasParam = true;
                // Stops growing at nine digits, which fit an int; further digits are consumed but
                // ignored.
                if (value < 100000000)
                    value = value * 10 + (m_data.at(m_pos) - '0');
                ++m_pos;
            }
            param = int(sign * value);
            if (m_pos < n && m_data.at(m_pos) == ' ')
                ++m_pos;
            // \bin is followed by that many raw bytes, which may hold braces or backslashes, so
            // they are jumped over by count; qMin stops at the end of truncated data.
            if (word != "bin")
                controlWord(word, hasParam, param);
            else if (hasParam && param > 0)
                m_pos = qMin(n, m_pos + param);  // binary data is skipped
            return;
        }
        ++m_pos;
        switch (c) {
        case '\'': {
            // The value goes to byte() even below 0x80, because the second byte of a GBK character
            // may lie there. Two characters that are not hex digits are consumed without effect.
            if (m_pos + 2 <= n) {
                bool ok = false;
                const int b = m_data.mid(m_pos, 2).toInt(&ok, 16);
                m_pos += 2;
                if (ok)
                    byte(uchar(b));
            }
            break;
        }
        case '\\':
        case '{':
        case '}':
            character(QChar(QLatin1Char(c)));
            break;
        case '~':
            character(QChar(0x00a0));
            break;
        case '_':
            character(QChar(0x2011));
            break;
        case '*':
            flushBytes();
            m_st.dest = Dest::Skip;
            break;
        case '\r':
        case '\n':
            controlWord("par", false, 0);
            break;
        default:
            break;  // \- optional hyphen, \| \: index marks
        }
    }

    // The order of the tests matters: skipped groups come first, and the fallback count comes
    // before the words that change settings, so such a word inside a fallback is counted but has
    // no effect.
    void controlWord(const QByteArray &w, bool hasParam, int param)
    {
        if (w != "u")
            flushBytes();
        if (m_st.dest == Dest::Skip)
            return;
        if (skippedDestinations().contains(w)) {
            m_st.dest = Dest::Skip;
            return;
        }
        if (w == "u") {
            // A Unicode character, then \uc characters of fallback.
            if (m_skip > 0) {
                --m_skip;
                return;
            }
            flushBytes();
            // Negative numbers wrap back: -10179 gives 0xD83D. The halves of a surrogate pair
            // arrive one by one and meet again in emitText(), which joins text of equal format.
            emitText(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
            m_skip = m_st.uc;
            return;
        }
        // A control word in the fallback of \u counts as one character.
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (w == "uc") {
            m_st.uc = hasParam ? qMax(0, param) : 1;
        } else if (w == "ansicpg") {
            m_codePage = param;
        } else if (w == "deff") {
            m_deff = param;
        } else if (w == "fonttbl") {
            m_st.dest = Dest::FontTable;
        } else if (w == "colortbl") {
            m_st.dest = Dest::ColorTable;
            m_colors.clear();
            m_colors.append(std::nullopt);  // an entry 0 that the table may leave empty
            m_colorAt0 = true;
        } else if (m_st.dest == Dest::FontTable) {
            if (w == "f") {
                // A new \f also ends an entry written without ';'. m_font has to be set before the
                // name's bytes are decoded, as currentCodePage() goes by it inside the table.
                if (!m_fontName.trimmed().isEmpty())
                    finishFont();
                m_font = param;
                m_fonts.insert(param, FontDef{});
            } else if (w == "fcharset") {
                m_fonts[m_font].charset = param;
            }
        } else if (m_st.dest == Dest::ColorTable) {
            if (w == "red")
                m_r = param;
            else if (w == "green")
                m_g = param;
            else if (w == "blue")
                m_b = param;
        } else {
            textControlWord(w, hasParam, param);
        }
    }

    void textControlWord(const QByteArray &w, bool hasParam, int param)
    {
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !hasParam || param != 0;
        if (w == "par" || w == "sect") {
            // The alignment in force at the paragraph's end counts, and it carries over to the
            // next one until \pard or another alignment word.
            m_para.alignment = m_st.alignment;
            m_doc.paragraphs.append(m_para);
            m_para = Paragraph();
        } else if (w == "line") {
            emitText(QStringLiteral("\n"));
        } else if (w == "tab") {
            emitText(QStringLiteral("\t"));
        } else if (w == "plain") {
            m_st.bold = m_st.italic = m_st.underline = false;
            m_st.font = -1;
            m_st.pointSize = 12;
            m_st.color = 0;
        } else if (w == "pard") {
            m_st.alignment = Alignment::Left;
        } else if (w == "ql") {
            m_st.alignment = Alignment::Left;
        } else if (w == "qc") {
            m_st.alignment = Alignment::Center;
        } else if (w == "qr") {
            m_st.alignment = Alignment::Right;
        } else if (w == "qj") {
            m_st.alignment = Alignment::Justify;
        } else if (w == "b") {
            m_st.bold = on;
        } else if (w == "i") {
            m_st.italic = on;
        } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "uldash") {
            m_st.underline = on;
        } else if (w == "ulnone") {
            m_st.underline = false;
        } else if (w == "f") {
            m_st.font = param;
        } else if (w == "fs") {
            // Half points: \fs21 is 10.5. A missing or zero number keeps the size.
            if (hasParam && param > 0)
                m_st.pointSize = param / 2.0;
        } else if (w == "cf") {
            m_st.color = param;
        } else if (w == "emdash") {
            emitText(QString(QChar(0x2014)));
        } else if (w == "endash") {
            emitText(QString(QChar(0x2013)));
        } else if (w == "bullet") {
            emitText(QString(QChar(0x2022)));
        } else if (w == "lquote") {
            emitText(QString(QChar(0x2018)));
        } else if (w == "rquote") {
            emitText(QString(QChar(0x2019)));
        } else if (w == "ldblquote") {
            emitText(QString(QChar(0x201c)));
        } else if (w == "rdblquote") {
            emitText(QString(QChar(0x201d)));
        } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
            emitText(QStringLiteral(" "));
        }
    }

    void character(QChar c)
    {
        // Comes first so that waiting bytes keep their place before this character.
        flushBytes();
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        switch (m_st.dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            if (c == QLatin1Char(';'))
                finishFont();
            else
                m_fontName += c;
            return;
        case Dest::ColorTable:
            if (c == QLatin1Char(';')) {
                std::optional<unsigned> color;
                // -1 marks a component not given. With none given the entry is the automatic
                // colour; otherwise missing ones become 0 and large ones 255, so \red300 alone
                // gives 0xFF0000.
                if (m_r >= 0 || m_g >= 0 || m_b >= 0)
                    color = (unsigned(qBound(0, m_r, 255)) << 16) | (unsigned(qBound(0, m_g, 255)) << 8)
                        | unsigned(qBound(0, m_b, 255));
                // The first ';' fills the placeholder at 0, later ones append. For
                // ";\red255\green0\blue0;" entry 0 stays automatic and \cf1 is 0xFF0000.
                if (m_colorAt0) {
                    m_colors[0] = color;
                    m_colorAt0 = false;
                } else {
                    m_colors.append(color);
                }
                m_r = m_g = m_b = -1;
            }
            return;
        case Dest::Text:
            emitText(QString(c));
            return;
        }
    }

    void byte(uchar b)
    {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        // Kept until flushBytes(), since d6 and d0 mean 中 only when decoded together.
        m_bytes.append(char(b));
    }

    // In the font table the entry being defined decides; in text it is the current font or, at -1,
    // the \deff one. An unknown font or character set leads to the \ansicpg page.
    int currentCodePage() const
    {
        const int font = m_st.dest == Dest::FontTable ? m_font : (m_st.font < 0 ? m_deff : m_st.font);
        const int cp = charsetCodePage(m_fonts.value(font).charset);
        return cp > 0 ? cp : m_codePage;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QString text = decodeBytes(m_bytes, currentCodePage());
        m_bytes.clear();
        if (m_st.dest == Dest::FontTable)
            m_fontName += text;
        else if (m_st.dest == Dest::Text)
            emitText(text);
    }

    void finishFont()
    {
        QString name = m_fontName.trimmed();
        // A ';' written as \'3b reaches the name through flushBytes() instead of ending the entry.
        if (name.endsWith(QLatin1Char(';')))
            name.chop(1);
        m_fonts[m_font].name = name;
        m_fontName.clear();
    }

    void emitText(const QString &text)
    {
        if (m_st.dest == Dest::FontTable) {
            m_fontName += text;
            return;
        }
        if (m_st.dest != Dest::Text)
            return;
        CharFormat f;
        f.bold = m_st.bold;
        f.italic = m_st.italic;
        f.underline = m_st.underline;
        const int font = m_st.font < 0 ? m_deff : m_st.font;
        f.font = m_fonts.value(font).name;
        f.pointSize = m_st.pointSize;
        // Index 0 and indexes beyond the table leave the colour automatic.
        if (m_st.color > 0 && m_st.color < m_colors.size())
            f.color = m_colors.at(m_st.color);
        // Neighbouring runs of a paragraph thus differ in format, even when the source splits a
        // word over several groups.
        if (!m_para.runs.isEmpty() && m_para.runs.last().format == f)
            m_para.runs.last().text += text;
        else
            m_para.runs.append(Run{text, f});
    }

    // Held by reference, so the bytes must outlive the Reader.
    const QByteArray &m_data;
    int m_pos = 0;
    State m_st;
    QList<State> m_stack;
    QHash<int, FontDef> m_fonts;
    int m_font = 0;
    QString m_fontName;
    int m_deff = 0;
    int m_codePage = 1252;
    QList<std::optional<unsigned>> m_colors{std::nullopt};
    bool m_colorAt0 = false;
    int m_r = -1, m_g = -1, m_b = -1;
    int m_skip = 0;
    QByteArray m_bytes;
    Document m_doc;
    Paragraph m_para;
};

} // namespace

QByteArray write(const Document &document) { return Writer(document).write(); }

std::optional<Document> read(const QByteArray &data)
{
    if (!isRtf(data))
        return std::nullopt;
    // The byte order mark has to go, or its three bytes would be decoded as text in front of the
    // document.
    QByteArray body = data;
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.mid(3);
    return Reader(body).read();
}

} // namespace jxc::rtf
