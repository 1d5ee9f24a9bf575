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
#include <zip.h>

namespace jxc::sheet::detail {

namespace {

const QString kRelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
// A part larger than this is not something an operator imports; refusing it
// keeps a hostile archive from exhausting memory.
constexpr zip_uint64_t kMaxPartSize = 512ull * 1024 * 1024;

class Package {
public:
    explicit Package(const QString &path) : m_name(QFileInfo(path).fileName())
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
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

    QByteArray read(const QString &part) const
    {
        const zip_int64_t index = locate(part);
        if (index < 0)
            throw damaged();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || st.size > kMaxPartSize)
            throw damaged();
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            throw damaged();
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_int64_t total = 0;
        while (total < zip_int64_t(st.size)) {
            const zip_int64_t n = zip_fread(file, data.data() + total, st.size - zip_uint64_t(total));
            if (n <= 0)
                break;
            total += n;
        }
        // zip_fclose reports a checksum mismatch of the part.
        const int closed = zip_fclose(file);
        if (total != zip_int64_t(st.size) || closed != 0)
            throw damaged();
        return data;
    }

    SheetError notAWorkbook() const
    {
        return SheetError(QStringLiteral("文件“%1”不是Excel工作簿（.xls或.xlsx），无法读取！").arg(m_name));
    }

    SheetError damaged() const
    {
        return SheetError(QStringLiteral("Excel文件“%1”已损坏或格式不正确，无法读取！").arg(m_name));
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
    QXmlStreamReader xml(pkg.read(part));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const auto a = xml.attributes();
            rels.insert(a.value(QLatin1String("Id")).toString(),
                        {a.value(QLatin1String("Type")).toString(), a.value(QLatin1String("Target")).toString()});
        }
    }
    if (xml.hasError())
        throw pkg.damaged();
    return rels;
}

// Collects the text of <t> elements below the current element (a shared
// string <si> or an inline <is>), leaving out phonetic runs (<rPh>).
QString readRichText(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;  // readElementText consumed the end element
            }
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
        }
    }
    return text;
}

QStringList readSharedStrings(const Package &pkg, const QString &part)
{
    QStringList strings;
    if (part.isEmpty() || !pkg.has(part))
        return strings;
    QXmlStreamReader xml(pkg.read(part));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << readRichText(xml);
    }
    if (xml.hasError())
        throw pkg.damaged();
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
    QXmlStreamReader xml(pkg.read(part));
    bool inCellXfs = false;
    int xfIndex = 0;
    while (!xml.atEnd()) {
        xml.readNext();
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
    if (xml.hasError())
        throw pkg.damaged();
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
    QXmlStreamReader xml(pkg.read(workbookPart));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const QString v = xml.attributes().value(QLatin1String("date1904")).toString();
            info.base1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (xml.name() == QLatin1String("sheet") && firstSheetId.isEmpty()) {
            firstSheetId = xml.attributes().value(kRelNs, QLatin1String("id")).toString();
        }
    }
    if (xml.hasError())
        throw pkg.damaged();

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
    QXmlStreamReader xml(pkg.read(info.firstSheetPart));
    int row = 0;         // 1-based row of the current <row>
    int nextColumn = 0;  // column of a cell that has no reference
    bool inSheetData = false;
    while (!xml.atEnd()) {
        xml.readNext();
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
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("v")) {
                raw = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                raw = readRichText(xml);
                hasValue = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        if (!hasValue)
            continue;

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
            else if (dateStyles.contains(style))
                text = serialDateText(value, info.base1904);
            else
                text = numberText(value);
        }
        cells.append({row - 1, column, text.trimmed()});
    }
    if (xml.hasError())
        throw pkg.damaged();
    return cells;
}

} // namespace jxc::sheet::detail
