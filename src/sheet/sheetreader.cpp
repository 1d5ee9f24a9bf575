#include "sheet/sheetreader.h"

#include "core/base/textsafety.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cmath>

namespace jxc::sheet {

QString SheetTable::cell(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows.at(row).size())
        return QString();
    return rows.at(row).at(column);
}

int SheetTable::columnOf(const QString &headerText) const
{
    const QString wanted = headerText.trimmed();
    for (int i = 0; i < header.size(); ++i) {
        if (header.at(i) == wanted)
            return i;
    }
    return -1;
}

namespace detail {

int columnOfReference(const QString &reference)
{
    int column = 0;
    int letters = 0;
    for (const QChar ch : reference) {
        const char16_t c = ch.unicode();
        if (c >= u'a' && c <= u'z')
            column = column * 26 + (c - u'a' + 1);
        else if (c >= u'A' && c <= u'Z')
            column = column * 26 + (c - u'A' + 1);
        else
            break;
        // Spreadsheets end at column XFD (16384); anything longer is not a reference.
        if (++letters > 3)
            return -1;
    }
    if (letters == 0 || column > 16384)
        return -1;
    return column - 1;
}

int rowOfReference(const QString &reference)
{
    int i = 0;
    while (i < reference.size() && reference.at(i).isLetter())
        ++i;
    if (i == 0 || i == reference.size())
        return -1;
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    return ok && row > 0 ? row : -1;
}

QString serialDateText(double serial, bool base1904)
{
    // Day 0 of the 1900 system is 1899-12-31, and its day 60 is the phantom
    // 1900-02-29; counting from 1899-12-30 is right for every day after it.
    // Serials run from day 0 to 9999-12-31; NaN, infinities and anything out
    // there are no date.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0)
        return QString();
    const QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    double days = std::floor(serial);
    if (!base1904 && serial < 61)
        days += 1;
    const QDate date = base.addDays(static_cast<qint64>(days));
    const int seconds = static_cast<int>(std::lround((serial - std::floor(serial)) * 86400.0));
    const QString dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (seconds == 0 || seconds >= 86400)
        return dateText;
    return dateText + QLatin1Char(' ') + QTime(0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm:ss"));
}

} // namespace detail

namespace {

enum class Kind { Xls, Xlsx, Unknown };

Kind sniff(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("无法打开文件：%1").arg(QFileInfo(path).fileName()));
    const QByteArray head = f.read(8);
    if (head.startsWith(QByteArray("PK\x03\x04", 4)))
        return Kind::Xlsx;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Kind::Xls;
    return Kind::Unknown;
}

} // namespace

SheetTable readFirstSheet(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw SheetError(QStringLiteral("文件不存在：%1").arg(path));

    QList<detail::RawCell> cells;
    switch (sniff(path)) {
    case Kind::Xlsx:
        cells = detail::readXlsxCells(path);
        break;
    case Kind::Xls:
        cells = detail::readXlsCells(path);
        break;
    case Kind::Unknown:
        throw SheetError(QStringLiteral("文件“%1”不是Excel工作簿（.xls或.xlsx），无法读取！")
                             .arg(QFileInfo(path).fileName()));
    }

    // Only cells with text give the table its extent.
    int firstRow = -1;
    int lastRow = -1;
    int columnCount = 0;
    for (const detail::RawCell &c : cells) {
        if (c.text.isEmpty())
            continue;
        if (firstRow < 0 || c.row < firstRow)
            firstRow = c.row;
        lastRow = std::max(lastRow, c.row);
        columnCount = std::max(columnCount, c.column + 1);
    }

    SheetTable table;
    table.columnCount = columnCount;
    if (firstRow < 0)
        return table;
    // A few stray cells far out (say A1 and XFD1048576) would make a table of
    // billions of texts; no import has that much.
    constexpr qint64 kMaxCells = 4'000'000;
    if (qint64(lastRow - firstRow + 1) * columnCount > kMaxCells)
        throw SheetError(QStringLiteral("Excel文件“%1”的数据区域过大，无法读取！").arg(QFileInfo(path).fileName()));

    QList<QStringList> grid(lastRow - firstRow + 1, QStringList(columnCount, QString()));
    for (const detail::RawCell &c : cells) {
        if (c.text.isEmpty())
            continue;
        // A lone surrogate is no character: dropped, never merged with the next.
        grid[c.row - firstRow][c.column] = dropLoneSurrogates(c.text);
    }
    table.headerRow = firstRow + 1;
    table.header = grid.takeFirst();
    table.rows = std::move(grid);
    return table;
}

} // namespace jxc::sheet
