/*
 * Builds a one-sheet .xlsx workbook through libxlsxwriter and puts it in place of the target on
 * success. The constructor opens a work file and the sheet; the write methods clean their text
 * with xmlSafe(), fetch a shared format from format(), and pass the library's result to check(),
 * which turns an error into a SheetError. Cells must arrive row by row downwards, because the
 * library runs in its constant-memory mode. close() ends the work: it completes the file and
 * renames it to the target, while a writer destroyed before that discards its output.
 */
#include "sheet/sheetwriter.h"

#include "core/db/platform.h"

#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

namespace jxc::sheet {

namespace {

// Cells hold at most 32767 characters.
constexpr int kMaxCellText = 32767;

// Keeps what XML 1.0 can carry: tab, line breaks and everything from U+0020
// except the non-characters U+FFFE and U+FFFF; surrogate pairs stay whole.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            }
            // A high surrogate without its partner is skipped alone: "A", U+D83D, "B" gives "AB",
            // as the index has not moved past the "B".
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        if (u == u'\t' || u == u'\n' || u == u'\r' || (u >= 0x20 && u != 0xFFFE && u != 0xFFFF))
            out += c;
    }
    // The limit is counted in UTF-16 units, after the dropped characters are gone.
    if (out.size() > kMaxCellText) {
        out.truncate(kMaxCellText);
        // The cut may fall inside a surrogate pair. If unit 32767 is a high half, it goes too and
        // 32766 units remain.
        if (out.back().isHighSurrogate())
            out.chop(1);
    }
    return out;
}

QString quoteLiteral(const QString &literal)
{
    // An absent prefix or suffix must add nothing, not an empty pair of quotes.
    if (literal.isEmpty())
        return QString();
    QString escaped = literal;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// One section of a display pattern: literal text around one run of
// placeholders (0 #,.). Quoted text in the pattern stays literal.
QString convertSection(const QString &section)
{
    // Characters before the first placeholder go to prefix, the placeholders to run, and what
    // follows to suffix. Once the run has ended it never reopens: in "0 0" the second 0 is literal
    // suffix text.
    QString prefix;
    QString run;
    QString suffix;
    bool inRun = false;
    bool runDone = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (runDone || inRun ? suffix : prefix) += c;
            continue;
        }
        // Either quote mark opens literal text and is itself left out. It also ends a run in
        // progress, so 0'a'0 gives the run "0" and the suffix "a0".
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            if (inRun) {
                inRun = false;
                runDone = true;
            }
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',')
            || c == QLatin1Char('.');
        if (placeholder && !runDone) {
            inRun = true;
            run += c;
            continue;
        }
        if (inRun) {
            inRun = false;
            runDone = true;
        }
        (runDone ? suffix : prefix) += c;
    }

    // The comma only switches grouping on, wherever it stands, and is taken out before the run is
    // split at the point. For "￥,0.00" the run ",0.00" becomes "0.00", with integer part "0" and
    // decimals "00", and the number comes out as "#,##0.00".
    const bool grouping = run.contains(QLatin1Char(','));
    run.remove(QLatin1Char(','));
    const int point = run.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? run : run.left(point);
    const QString decimals = point < 0 ? QString() : run.mid(point + 1);
    // A 0 in the integer part keeps a digit showing for values below one; with # alone none is
    // shown. "#0" becomes "0", and "#" stays "#".
    const bool intZero = intPart.contains(QLatin1Char('0'));

    QString number;
    // A section without placeholders yields just its quoted text.
    if (!run.isEmpty()) {
        if (grouping)
            number = intZero ? QStringLiteral("#,##0") : QStringLiteral("#,###");
        else
            number = intZero ? QStringLiteral("0") : QStringLiteral("#");
        if (point >= 0)
            number += QLatin1Char('.') + decimals;
    }
    return quoteLiteral(prefix) + number + quoteLiteral(suffix);
}

} // namespace

// "#0.00;-#.00" is cut into "#0.00" and "-#.00" and returns 0.00;"-"#.00.
QString excelNumberFormat(const QString &pattern)
{
    if (pattern.isEmpty())
        return QString();
    // Split on ';' outside quotes.
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        // Quote marks are kept here, since convertSection() needs them to tell literal text from
        // placeholders.
        current += c;
    }
    // The last section has no ';' after it. It is added even when empty, so the number of sections
    // stays the same.
    sections << current;
    QStringList converted;
    for (const QString &s : sections)
        converted << convertSection(s);
    return converted.join(QLatin1Char(';'));
}

SheetWriter::SheetWriter(const QString &path, const QString &sheetName)
    : m_path(path),
      // The workbook is written beside the target and takes its name only
      // when it is complete: an export cancelled or failed half-way leaves a
      // file of that name as it was.
      m_work(QFileInfo(path).absolutePath() + QStringLiteral("/.") + QFileInfo(path).fileName()
             + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid()))
{
    // In this mode a row is flushed as soon as a later one is begun, and cannot be written to
    // afterwards.
    lxw_workbook_options options{};
    // Rows go straight to a temporary file, so large exports stay small in memory.
    options.constant_memory = LXW_TRUE;
    // The library opens the file with the C library's fopen: made here
    // first, so that a name the system's code page cannot spell has a
    // short form to be opened by.
    {
        QFile part(m_work);
        if (part.open(QIODevice::WriteOnly))
            part.close();
    }
    m_book = workbook_new_opt(platform::pathForCLibrary(m_work).constData(), &options);
    if (!m_book) {
        // The destructor does not run when a constructor throws, so the file made above has to be
        // removed here.
        QFile::remove(m_work);
        throw SheetError(QStringLiteral("无法创建Excel文件：%1").arg(QFileInfo(path).fileName()));
    }
    // The library returns null for a name Excel does not allow, such as one over 31 characters or
    // one containing "/" or "*".
    m_sheet = workbook_add_worksheet(m_book, xmlSafe(sheetName).toUtf8().constData());
    if (!m_sheet) {
        workbook_close(m_book);
        m_book = nullptr;
        QFile::remove(m_work);
        throw SheetError(QStringLiteral("无法创建Excel文件：%1").arg(QFileInfo(path).fileName()));
    }
}

SheetWriter::~SheetWriter()
{
    if (m_book) {
        // An export abandoned half-way leaves no half-written file behind.
        workbook_close(m_book);
        QFile::remove(m_work);
    }
}

lxw_format *SheetWriter::format(const CellStyle &style)
{
    // A null format means the library's default, so plain cells create no format object.
    if (style == CellStyle())
        return nullptr;
    // Formats live in the workbook until it is closed. Reusing one for equal styles keeps their
    // number down to the distinct styles, not the cells.
    for (const auto &f : m_formats) {
        if (f.first == style)
            return f.second;
    }
    lxw_format *f = workbook_add_format(m_book);
    if (style.bold)
        format_set_bold(f);
    if (style.color >= 0)
        format_set_font_color(f, lxw_color_t(style.color));
    if (style.centered) {
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    }
    const QString numberFormat = excelNumberFormat(style.numberPattern);
    if (!numberFormat.isEmpty())
        format_set_num_format(f, numberFormat.toUtf8().constData());
    m_formats.append({style, f});
    return f;
}

// Takes 0-based positions and reports them 1-based: row 0, column 2 is named as row 1, column 3.
void SheetWriter::check(int error, int row, int column)
{
    if (error != LXW_NO_ERROR)
        throw SheetError(QStringLiteral("写入Excel文件失败（第%1行第%2列）：%3")
                             .arg(row + 1)
                             .arg(column + 1)
                             .arg(QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void SheetWriter::writeText(int row, int column, const QString &text, const CellStyle &style)
{
    const QString safe = xmlSafe(text);
    // An empty text with a style is still written, so that the cell keeps its formatting.
    if (safe.isEmpty() && style == CellStyle())
        return;
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), safe.toUtf8().constData(),
                                 format(style)),
          row, column);
}

void SheetWriter::writeNumber(int row, int column, double value, const CellStyle &style)
{
    // A spreadsheet has no text for NaN or infinity; the cell stays empty.
    if (!std::isfinite(value))
        return;
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format(style)), row, column);
}

void SheetWriter::writeBool(int row, int column, bool value, const CellStyle &style)
{
    check(worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(column), value ? 1 : 0, format(style)), row,
          column);
}

void SheetWriter::writeMerged(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text,
                              const CellStyle &style)
{
    // The library refuses to merge a single cell, so a caption over one column is written as an
    // ordinary text.
    if (firstRow == lastRow && firstColumn == lastColumn) {
        writeText(firstRow, firstColumn, text, style);
        return;
    }
    check(worksheet_merge_range(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstColumn), lxw_row_t(lastRow),
                                lxw_col_t(lastColumn), xmlSafe(text).toUtf8().constData(), format(style)),
          firstRow, firstColumn);
}

void SheetWriter::setColumnWidth(int column, double width)
{
    // The width belongs to the whole column; row 0 only fills the position in the error message.
    check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr), 0, column);
}

void SheetWriter::freezeRows(int row) { worksheet_freeze_panes(m_sheet, lxw_row_t(row), 0); }

void SheetWriter::close()
{
    if (!m_book)
        return;
    const lxw_error error = workbook_close(m_book);
    // The workbook is freed even when closing fails. Clearing the pointer first keeps the
    // destructor from closing it again, and makes a second close() do nothing. The sheet is gone
    // with it, so no cell may be written after this.
    m_book = nullptr;
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_work);
        throw SheetError(QStringLiteral("无法保存Excel文件“%1”：%2")
                             .arg(QFileInfo(m_path).fileName(), QString::fromUtf8(lxw_strerror(error))));
    }
    // A file of the target's name is replaced in one step.
    if (!platform::replaceFile(m_work, m_path)) {
        // With m_book cleared the destructor no longer removes the work file, so each failure here
        // does it itself.
        QFile::remove(m_work);
        throw SheetError(QStringLiteral("无法保存Excel文件“%1”").arg(QFileInfo(m_path).fileName()));
    }
}

} // namespace jxc::sheet
