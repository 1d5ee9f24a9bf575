// The.xlsx half of the reader: the package is a zip archive of XML parts;
// the workbook part lists the sheets in tab order, its relationships name the
// part of each sheet, the shared-strings part holds most texts and the styles
// part tells which numbers are dates.
#include "sheet/sheetreader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <memory>
#include <zip.h>

namespace jxc::sheet::detail {

namespace {

const QString kRelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Limits sized for the largest workbook an operator imports, a first sheet
// of about 10^6 cells: its sheet part stays well under 128 MB of XML, its
// shared strings under 2 * 10^6 items of 32 * 10^6 characters in all. The
// other parts (workbook, relationships, styles) are small. A hostile
// archive (a few hundred KB that inflate to gigabytes, millions of empty
// elements) is refused at these limits instead of exhausting memory.
constexpr qint64 kMaxDataPartSize = 128ll * 1024 * 1024;
constexpr qint64 kMaxSmallPartSize = 16ll * 1024 * 1024;
constexpr qsizetype kMaxSharedStrings = 2'000'000;
constexpr qsizetype kMaxSharedChars = 32'000'000;
// Spreadsheet XML nests a handful of levels; anything deeper is no workbook.
constexpr int kMaxXmlDepth = 64;
// Cells with a value in the first sheet, and the text of one cell (a cell
// holds at most 32767 characters).
constexpr qsizetype kMaxCells = 2'000'000;
constexpr qsizetype kMaxCellChars = 32767;

// One entry of the archive as a device that inflates while it is read, so a
// part is never held whole in memory. Reading past `limit` bytes fails, and
// the entry is always read to its end (finish), which is where libzip
// compares the entry's checksum.
class EntryDevice : public QIODevice {
public:
    EntryDevice(zip_file_t *file, qint64 limit) : m_file(file), m_limit(limit) { open(QIODevice::ReadOnly); }
    ~EntryDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    bool isSequential() const override { return true; }
    bool failed() const { return m_failed; }
    bool tooLarge() const { return m_tooLarge; }

    // Reads what the parser left (trailing bytes, the end of the stream) and
    // closes the entry; false when the entry is damaged or too large.
    bool finish()
    {
        char buffer[16384];
        while (!m_failed && !m_atEnd)
            readData(buffer, sizeof buffer);
        if (m_file) {
            if (zip_fclose(m_file) != 0)
                m_failed = true;
            m_file = nullptr;
        }
        return !m_failed;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_failed)
            return -1;
        if (m_atEnd || !m_file)
            return 0;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0) {
            // A read error, or the checksum of the entry does not match.
            m_failed = true;
            return -1;
        }
        if (n == 0) {
            m_atEnd = true;
            return 0;
        }
        m_total += n;
        if (m_total > m_limit) {
            m_failed = m_tooLarge = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file = nullptr;
    qint64 m_limit = 0;
    qint64 m_total = 0;
    bool m_atEnd = false;
    bool m_failed = false;
    bool m_tooLarge = false;
};

class Package {
public:
    explicit Package(const QString &path) : m_name(QFileInfo(path).fileName())
    {
        int error = 0;
        // libzip takes a file's name in UTF-8 on every system.
        m_zip = zip_open(path.toUtf8().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!m_zip)
            throw damaged();
    }
    ~Package()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool has(const QString &part) const { return locate(part) >= 0; }
    QString name() const { return m_name; }

    std::unique_ptr<EntryDevice> open(const QString &part, qint64 limit) const
    {
        const zip_int64_t index = locate(part);
        if (index < 0)
            throw damaged();
        zip_stat_t st;
        zip_stat_init(&st);
        // The stated size is checked here and, since it may lie, again while reading.
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0)
            throw damaged();
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit))
            throw tooLarge();
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            throw damaged();
        return std::make_unique<EntryDevice>(file, limit);
    }

    SheetError notAWorkbook() const
    {
        return SheetError(QStringLiteral("文件“%1”不是Excel工作簿（.xls或.xlsx），无法读取！").arg(m_name));
    }

    SheetError damaged() const
    {
        return SheetError(QStringLiteral("Excel文件“%1”已损坏或格式不正确，无法读取！").arg(m_name));
    }

    SheetError tooLarge() const
    {
        return SheetError(QStringLiteral("Excel文件“%1”的数据过大，无法读取！").arg(m_name));
    }

private:
    zip_int64_t locate(const QString &part) const
    {
        // Part names are case-insensitive in the package format.
        return zip_name_locate(m_zip, part.toUtf8().constData(), ZIP_FL_NOCASE);
    }

    QString m_name;
    zip_t *m_zip = nullptr;
};

// One part read as XML, one token at a time, with the nesting depth kept
// (no recursion anywhere, so no document can exhaust the stack).
class XmlPart {
public:
    XmlPart(const Package &pkg, const QString &part, qint64 limit) : m_pkg(pkg), m_device(pkg.open(part, limit)) {}

    bool atEnd() const { return m_xml.atEnd(); }
    QXmlStreamReader &xml() { return m_xml; }
    int depth() const { return m_depth; }

    QXmlStreamReader::TokenType next()
    {
        // The part is handed to the parser in pieces as it inflates; the
        // parser asks for the next piece by reporting a premature end.
        auto token = m_xml.readNext();
        while (token == QXmlStreamReader::Invalid && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
               && feed())
            token = m_xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++m_depth > kMaxXmlDepth)
                throw m_pkg.damaged();
        } else if (token == QXmlStreamReader::EndElement) {
            --m_depth;
        }
        return token;
    }

    // The character data of the current element and of every element below
    // it, leaving the reader on its end element.
    QString elementText(qsizetype maxChars)
    {
        QString text;
        const int level = m_depth;
        while (!m_xml.atEnd()) {
            const auto token = next();
            if (token == QXmlStreamReader::EndElement && m_depth < level)
                break;
            if (token == QXmlStreamReader::Characters) {
                text += m_xml.text();
                if (text.size() > maxChars)
                    throw m_pkg.tooLarge();
            }
        }
        return text;
    }

    // Skips the current element with everything below it.
    void skipElement()
    {
        const int level = m_depth;
        while (!m_xml.atEnd()) {
            if (next() == QXmlStreamReader::EndElement && m_depth < level)
                break;
        }
    }

    // Ends the reading: a part that is no well-formed XML, is larger than
    // its limit or fails its checksum is damaged.
    void finish()
    {
        const bool xmlError = m_xml.hasError();
        const bool tooLarge = m_device->tooLarge();
        if (!m_device->finish())
            throw tooLarge || m_device->tooLarge() ? m_pkg.tooLarge() : m_pkg.damaged();
        if (xmlError)
            throw m_pkg.damaged();
    }

private:
    // The next piece of the part for the parser; false at its end.
    bool feed()
    {
        if (m_fed)
            return false;
        const QByteArray piece = m_device->read(kPieceSize);
        if (piece.isEmpty()) {
            m_fed = true;
            return false;
        }
        m_xml.addData(piece);
        return true;
    }

    static constexpr qint64 kPieceSize = 256 * 1024;
    const Package &m_pkg;
    std::unique_ptr<EntryDevice> m_device;
    QXmlStreamReader m_xml;
    int m_depth = 0;
    bool m_fed = false;  // the whole part went to the parser
};

// Resolves a relationship target against the folder of the part that owns it.
QString resolveTarget(const QString &ownerFolder, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts = ownerFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &piece : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (piece != QLatin1String(".")) {
            parts << piece;
        }
    }
    return parts.join(QLatin1Char('/'));
}

struct Relationship {
    QString type;
    QString target;
};

QHash<QString, Relationship> readRelationships(const Package &pkg, const QString &part)
{
    QHash<QString, Relationship> rels;
    if (!pkg.has(part))
        return rels;
    XmlPart part_(pkg, part, kMaxSmallPartSize);
    QXmlStreamReader &xml = part_.xml();
    while (!part_.atEnd()) {
        part_.next();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const auto a = xml.attributes();
            rels.insert(a.value(QLatin1String("Id")).toString(),
                        {a.value(QLatin1String("Type")).toString(), a.value(QLatin1String("Target")).toString()});
        }
    }
    part_.finish();
    return rels;
}

// Collects the text of <t> elements below the current element (a shared
// string <si> or an inline <is>), leaving out phonetic runs (<rPh>).
QString readRichText(XmlPart &part, qsizetype maxChars)
{
    QXmlStreamReader &xml = part.xml();
    QString text;
    const int level = part.depth();
    while (!part.atEnd()) {
        const auto token = part.next();
        if (token == QXmlStreamReader::EndElement && part.depth() < level)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("rPh")) {
            part.skipElement();
        } else if (xml.name() == QLatin1String("t")) {
            text += part.elementText(maxChars - text.size());
        }
    }
    return text;
}

QStringList readSharedStrings(const Package &pkg, const QString &part)
{
    QStringList strings;
    if (part.isEmpty() || !pkg.has(part))
        return strings;
    XmlPart part_(pkg, part, kMaxDataPartSize);
    QXmlStreamReader &xml = part_.xml();
    qsizetype chars = 0;
    while (!part_.atEnd()) {
        part_.next();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            if (strings.size() >= kMaxSharedStrings)
                throw pkg.tooLarge();
            strings << readRichText(part_, kMaxSharedChars - chars);
            chars += strings.constLast().size();
        }
    }
    part_.finish();
    return strings;
}

// Built-in number formats that show dates or times (ECMA-376 18.8.30).
bool isBuiltinDateFormat(int id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58); }

// A custom format shows a date when it has d, m, y, h or s outside quotes,
// brackets ([Red], [$-804]) and escaped characters.
bool isDateFormatCode(const QString &code)
{
    bool quoted = false;
    bool bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (bracket) {
            bracket = c != QLatin1Char(']');
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char('['))
            bracket = true;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (QStringLiteral("dDmMyYhHsS").contains(c))
            return true;
        else if (c == QLatin1Char(';'))
            break;  // the positive section decides
    }
    return false;
}

// Indexes of the cell formats (the s attribute of a cell) that show dates.
QSet<int> readDateStyles(const Package &pkg, const QString &part)
{
    QSet<int> dateStyles;
    if (part.isEmpty() || !pkg.has(part))
        return dateStyles;
    QHash<int, bool> customIsDate;
    XmlPart part_(pkg, part, kMaxSmallPartSize);
    QXmlStreamReader &xml = part_.xml();
    bool inCellXfs = false;
    int xfIndex = 0;
    while (!part_.atEnd()) {
        part_.next();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("numFmt")) {
                const auto a = xml.attributes();
                customIsDate.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                    isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
            } else if (name == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (name == QLatin1String("xf") && inCellXfs) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                const bool date = customIsDate.contains(id) ? customIsDate.value(id) : isBuiltinDateFormat(id);
                if (date)
                    dateStyles.insert(xfIndex);
                ++xfIndex;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    part_.finish();
    return dateStyles;
}

struct WorkbookInfo {
    QString firstSheetPart;
    QString sharedStringsPart;
    QString stylesPart;
    bool base1904 = false;
};

WorkbookInfo readWorkbook(const Package &pkg)
{
    // The workbook part is named by the package relationships; every file
    // written by a spreadsheet program puts it at xl/workbook.xml.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    const auto packageRels = readRelationships(pkg, QStringLiteral("_rels/.rels"));
    for (const Relationship &r : packageRels) {
        if (r.type.endsWith(QLatin1String("/officeDocument"))) {
            workbookPart = resolveTarget(QString(), r.target);
            break;
        }
    }
    if (!pkg.has(workbookPart))
        throw pkg.notAWorkbook();

    const QString folder = workbookPart.section(QLatin1Char('/'), 0, -2);
    const QString relsPart = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/")
        + workbookPart.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
    const auto rels = readRelationships(pkg, relsPart);

    WorkbookInfo info;
    QString firstSheetId;
    XmlPart part(pkg, workbookPart, kMaxSmallPartSize);
    QXmlStreamReader &xml = part.xml();
    while (!part.atEnd()) {
        part.next();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const QString v = xml.attributes().value(QLatin1String("date1904")).toString();
            info.base1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (xml.name() == QLatin1String("sheet") && firstSheetId.isEmpty()) {
            firstSheetId = xml.attributes().value(kRelNs, QLatin1String("id")).toString();
        }
    }
    part.finish();

    if (!firstSheetId.isEmpty() && rels.contains(firstSheetId))
        info.firstSheetPart = resolveTarget(folder, rels.value(firstSheetId).target);
    for (const Relationship &r : rels) {
        if (r.type.endsWith(QLatin1String("/sharedStrings")))
            info.sharedStringsPart = resolveTarget(folder, r.target);
        else if (r.type.endsWith(QLatin1String("/styles")))
            info.stylesPart = resolveTarget(folder, r.target);
    }
    if (info.firstSheetPart.isEmpty() && pkg.has(QStringLiteral("xl/worksheets/sheet1.xml")))
        info.firstSheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (info.sharedStringsPart.isEmpty() && pkg.has(QStringLiteral("xl/sharedStrings.xml")))
        info.sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
    if (info.firstSheetPart.isEmpty())
        throw SheetError(QStringLiteral("Excel文件中没有工作表，无法读取！"));
    return info;
}

QString isoDateText(const QString &text)
{
    // Cells of type d hold ISO 8601 text; show a midnight time as the date alone.
    QString t = text;
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    if (t.endsWith(QLatin1String(" 00:00:00")))
        t.chop(9);
    return t;
}

} // namespace

QList<RawCell> readXlsxCells(const QString &path)
{
    Package pkg(path);
    const WorkbookInfo info = readWorkbook(pkg);
    const QStringList shared = readSharedStrings(pkg, info.sharedStringsPart);
    const QSet<int> dateStyles = readDateStyles(pkg, info.stylesPart);

    QList<RawCell> cells;
    XmlPart part(pkg, info.firstSheetPart, kMaxDataPartSize);
    QXmlStreamReader &xml = part.xml();
    int row = 0;         // 1-based row of the current <row>
    int nextColumn = 0;  // column of a cell that has no reference
    bool inSheetData = false;
    while (!part.atEnd()) {
        part.next();
        if (xml.isEndElement() && xml.name() == QLatin1String("sheetData"))
            inSheetData = false;
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("sheetData")) {
            inSheetData = true;
            continue;
        }
        if (!inSheetData)
            continue;
        if (name == QLatin1String("row")) {
            const auto r = xml.attributes().value(QLatin1String("r"));
            bool ok = false;
            const int n = r.toInt(&ok);
            row = ok && n > 0 ? n : row + 1;
            if (row > 1048576)
                throw pkg.damaged();
            nextColumn = 0;
            continue;
        }
        if (name != QLatin1String("c"))
            continue;

        const auto a = xml.attributes();
        const QString ref = a.value(QLatin1String("r")).toString();
        int column = nextColumn;
        if (!ref.isEmpty()) {
            column = columnOfReference(ref);
            const int refRow = rowOfReference(ref);
            if (column < 0 || refRow < 0)
                throw pkg.damaged();
            row = refRow;
        }
        if (row <= 0)
            row = 1;
        nextColumn = column + 1;
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.value(QLatin1String("s")).toInt();

        // Read the cell's value (<v>) or inline text (<is>); formulas (<f>) are skipped.
        QString raw;
        bool hasValue = false;
        const int cellLevel = part.depth();
        while (!part.atEnd()) {
            const auto token = part.next();
            if (token == QXmlStreamReader::EndElement && part.depth() < cellLevel)
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("v")) {
                raw = part.elementText(kMaxCellChars);
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                raw = readRichText(part, kMaxCellChars);
                hasValue = true;
            } else {
                part.skipElement();
            }
        }
        if (!hasValue)
            continue;
        if (cells.size() >= kMaxCells)
            throw pkg.tooLarge();

        QString text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = raw.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= shared.size())
                throw pkg.damaged();
            text = shared.at(index);
        } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str") || type == QLatin1String("e")) {
            text = raw;
        } else if (type == QLatin1String("b")) {
            text = raw.trimmed() == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False");
        } else if (type == QLatin1String("d")) {
            text = isoDateText(raw.trimmed());
        } else {
            bool ok = false;
            const double value = raw.trimmed().toDouble(&ok);
            if (!ok)
                text = raw;
            else if (dateStyles.contains(style)) {
                text = serialDateText(value, info.base1904);
                if (text.isEmpty())
                    throw SheetError(QStringLiteral("Excel文件“%1”的单元格%2不是有效的日期，无法读取！")
                                         .arg(pkg.name(), ref.isEmpty() ? QString::number(row) : ref));
            }
            else
                text = numberText(value);
        }
        cells.append({row - 1, column, text.trimmed()});
    }
    part.finish();
    return cells;
}

} // namespace jxc::sheet::detail
