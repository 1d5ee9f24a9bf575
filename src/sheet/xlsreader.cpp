// The.xls half of the reader (BIFF workbooks in a compound file), through
// FreeXL, which hands back texts in UTF-8 and dates as "YYYY-MM-DD" texts.
#include "sheet/sheetreader.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace jxc::sheet::detail {

namespace {

class Workbook {
public:
    explicit Workbook(const QString &path) : m_name(QFileInfo(path).fileName())
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            // FreeXL may leave a half-built handle behind on failure.
            if (m_handle)
                freexl_close(m_handle);
            m_handle = nullptr;
            throw damaged();
        }
    }
    ~Workbook()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    const void *handle() const { return m_handle; }

    SheetError damaged() const
    {
        return SheetError(QStringLiteral("Excel文件“%1”已损坏或格式不正确，无法读取！").arg(m_name));
    }

private:
    QString m_name;
    const void *m_handle = nullptr;
};

} // namespace

QList<RawCell> readXlsCells(const QString &path)
{
    Workbook book(path);
    const void *h = book.handle();

    unsigned int info = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw SheetError(QStringLiteral("Excel文件设有密码保护，无法读取！"));
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK)
        throw book.damaged();
    if (info == 0)
        throw SheetError(QStringLiteral("Excel文件中没有工作表，无法读取！"));
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK)
        throw book.damaged();

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK)
        throw book.damaged();

    QList<RawCell> cells;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                throw book.damaged();
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT:
                text = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = v.value.text_value ? QString::fromUtf8(v.value.text_value).trimmed() : QString();
                break;
            default:
                continue;
            }
            if (!text.isEmpty())
                cells.append({int(r), int(c), text});
        }
    }
    return cells;
}

} // namespace jxc::sheet::detail
