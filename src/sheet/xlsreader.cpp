// The.xls half of the reader (BIFF workbooks in a compound file), through
// FreeXL, which hands back texts in UTF-8 and dates as "YYYY-MM-DD" texts.
//
// FreeXL trusts the records of the file: a damaged workbook can make it
// read out of bounds and take the program down with it. So the workbook is
// read in a child process of its own, under a time and memory limit, which
// writes the cells into a pipe; a child that crashes, runs out of time or
// memory, or reports an error makes the file a damaged one, and the program
// goes on. On Windows the child is the small program jxc-xlsread.exe
// (xlsreadmain.cpp), which runs the same work.
#include "sheet/sheetreader.h"
#include "sheet/xlschild.h"

#include "core/db/platform.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <freexl.h>

#include <cstring>

namespace jxc::sheet::detail {

namespace {

// How long and how much memory the child may take. A sheet of 10^6 cells
// is read in a few seconds and well under this memory.
constexpr int kChildSeconds = 60;
constexpr qint64 kChildExtraMemory = qint64(1536) * 1024 * 1024;
// Cells with text that a first sheet may hold (as for.xlsx), and the bytes
// of their records in the pipe.
constexpr qsizetype kMaxCells = 2'000'000;
constexpr qsizetype kMaxPipeBytes = qsizetype(512) * 1024 * 1024;

// What the child reports in its exit status.
enum ChildExit : int { ExitOk = 0, ExitDamaged = 10, ExitPassword = 11, ExitNoSheet = 12, ExitWrite = 13 };

// Cell records in the pipe: row (uint32), column (uint16), kind (uint8),
// then for kind 'i' an int64, for 'd' a double, for 't' a length (uint32)
// and that many bytes of UTF-8.
class PipeWriter {
public:
    explicit PipeWriter(const platform::ChildOutput &out) : m_out(out) {}
    void put(const void *data, size_t size)
    {
        const char *p = static_cast<const char *>(data);
        while (size > 0) {
            if (m_used == sizeof m_buffer)
                flush();
            const size_t n = std::min(size, sizeof m_buffer - m_used);
            std::memcpy(m_buffer + m_used, p, n);
            m_used += n;
            p += n;
            size -= n;
        }
    }
    void flush()
    {
        m_out.write(m_buffer, qint64(m_used), ExitWrite);
        m_used = 0;
    }

private:
    const platform::ChildOutput &m_out;
    char m_buffer[65536];
    size_t m_used = 0;
};

} // namespace

// The child's work: only FreeXL and plain writes, nothing of Qt.
[[noreturn]] void readXlsInChild(const char *path, const platform::ChildOutput &output)
{
    const void *h = nullptr;
    if (freexl_open(path, &h) != FREEXL_OK)
        platform::endChild(ExitDamaged);
    unsigned int info = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        platform::endChild(ExitPassword);
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK)
        platform::endChild(ExitDamaged);
    if (info == 0)
        platform::endChild(ExitNoSheet);
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK)
        platform::endChild(ExitDamaged);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK)
        platform::endChild(ExitDamaged);

    PipeWriter out(output);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                platform::endChild(ExitDamaged);
            char kind = 0;
            switch (v.type) {
            case FREEXL_CELL_INT:
                kind = 'i';
                break;
            case FREEXL_CELL_DOUBLE:
                kind = 'd';
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (!v.value.text_value)
                    continue;
                kind = 't';
                break;
            default:
                continue;
            }
            const quint32 row = r;
            const quint16 column = c;
            out.put(&row, sizeof row);
            out.put(&column, sizeof column);
            out.put(&kind, 1);
            if (kind == 'i') {
                const qint64 value = v.value.int_value;
                out.put(&value, sizeof value);
            } else if (kind == 'd') {
                out.put(&v.value.double_value, sizeof(double));
            } else {
                const quint32 length = quint32(std::strlen(v.value.text_value));
                out.put(&length, sizeof length);
                out.put(v.value.text_value, length);
            }
        }
    }
    out.flush();
    freexl_close(h);
    platform::endChild(ExitOk);
}

namespace {

class CellStream {
public:
    explicit CellStream(const QByteArray &data) : m_data(data) {}
    bool atEnd() const { return m_pos >= m_data.size(); }
    template <typename T>
    bool get(T &value)
    {
        if (m_pos + qsizetype(sizeof(T)) > m_data.size())
            return false;
        std::memcpy(&value, m_data.constData() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return true;
    }
    bool bytes(quint32 length, QByteArray &out)
    {
        if (m_pos + qsizetype(length) > m_data.size())
            return false;
        out = m_data.mid(m_pos, length);
        m_pos += length;
        return true;
    }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

} // namespace

QList<RawCell> readXlsCells(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const SheetError damaged(QStringLiteral("Excel文件“%1”已损坏或格式不正确，无法读取！").arg(name));
    const QByteArray encoded = platform::pathForCLibrary(path);
    const platform::ChildRun run = platform::runInChild(
        QStringLiteral("jxc-xlsread"), {QFileInfo(path).absoluteFilePath()},
        [&encoded](const platform::ChildOutput &out) { readXlsInChild(encoded.constData(), out); }, kChildSeconds,
        kChildExtraMemory, kMaxPipeBytes);
    if (!run.started)
        throw SheetError(QStringLiteral("无法读取Excel文件“%1”：%2").arg(name, run.error));
    const bool overflow = run.overflow;
    const QByteArray &data = run.output;
    if (overflow)
        throw SheetError(QStringLiteral("Excel文件“%1”的数据过大，无法读取！").arg(name));
    if (!run.exited)
        throw damaged;  // crashed, or out of time or memory
    switch (run.exitCode) {
    case ExitOk:
        break;
    case ExitPassword:
        throw SheetError(QStringLiteral("Excel文件设有密码保护，无法读取！"));
    case ExitNoSheet:
        throw SheetError(QStringLiteral("Excel文件中没有工作表，无法读取！"));
    default:
        throw damaged;
    }

    QList<RawCell> cells;
    CellStream in(data);
    while (!in.atEnd()) {
        quint32 row = 0;
        quint16 column = 0;
        char kind = 0;
        if (!in.get(row) || !in.get(column) || !in.get(kind) || row >= 1048576u)
            throw damaged;
        QString text;
        if (kind == 'i') {
            qint64 value = 0;
            if (!in.get(value))
                throw damaged;
            text = QString::number(value);
        } else if (kind == 'd') {
            double value = 0;
            if (!in.get(value))
                throw damaged;
            text = numberText(value);
        } else if (kind == 't') {
            quint32 length = 0;
            QByteArray utf8;
            if (!in.get(length) || !in.bytes(length, utf8))
                throw damaged;
            text = QString::fromUtf8(utf8).trimmed();
        } else {
            throw damaged;
        }
        if (text.isEmpty())
            continue;
        if (cells.size() >= kMaxCells)
            throw SheetError(QStringLiteral("Excel文件“%1”的数据过大，无法读取！").arg(name));
        cells.append({int(row), int(column), text});
    }
    return cells;
}

} // namespace jxc::sheet::detail
