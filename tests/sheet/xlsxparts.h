// Builds small.xlsx packages part by part, so reader tests can state the
// exact XML a spreadsheet program writes (shared and inline strings, sparse
// cell references, styles) without binary fixtures.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <zip.h>

namespace sheettest {

using Parts = QList<QPair<QString, QByteArray>>;

// `stored`: the parts go in uncompressed, so a changed byte is caught by
// nothing but the entry's checksum.
inline bool writeZip(const QString &path, const Parts &parts, bool stored = false)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto &part : parts) {
        // libzip reads the buffers at zip_close; `parts` outlives it.
        zip_source_t *src = zip_source_buffer(z, part.second.constData(), zip_uint64_t(part.second.size()), 0);
        if (!src || zip_file_add(z, part.first.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
        if (stored)
            zip_set_file_compression(z, zip_uint64_t(zip_get_num_entries(z, 0) - 1), ZIP_CM_STORE, 0);
    }
    return zip_close(z) == 0;
}

inline QByteArray worksheet(const QByteArray &sheetData)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheetData>"
        + sheetData + "</sheetData></worksheet>";
}

inline QByteArray sharedStrings(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        + items + "</sst>";
}

// Cell format 0 is general, 1 a built-in date (14), 2 a custom date format,
// 3 a custom number format with a quoted "d" that is no date.
inline QByteArray styles()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/mm/dd\"/>"
           "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot;d&quot;\"/></numFmts>"
           "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
           "<xf numFmtId=\"165\"/></cellXfs></styleSheet>";
}

// A package whose workbook lists `sheetFiles` (xl/worksheets/<file>) as its
// tabs, in that order, with the given parts added.
inline Parts package(const QStringList &sheetFiles, const Parts &extra, bool date1904 = false)
{
    QByteArray sheets;
    QByteArray rels;
    for (int i = 0; i < sheetFiles.size(); ++i) {
        const QByteArray id = "rId" + QByteArray::number(i + 10);
        sheets += "<sheet name=\"S" + QByteArray::number(i) + "\" sheetId=\"" + QByteArray::number(i + 1)
            + "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/"
            + sheetFiles.at(i).toUtf8() + "\"/>";
    }
    rels += "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/>"
            "<Relationship Id=\"rId2\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/>";
    Parts parts{
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             + QByteArray(date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") + "<sheets>" + sheets
             + "</sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             + rels + "</Relationships>"},
        {QStringLiteral("xl/styles.xml"), styles()},
    };
    parts += extra;
    return parts;
}

} // namespace sheettest
