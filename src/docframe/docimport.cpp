/*
 * Turns the first sheet of a workbook into staged rows for a purchase, a sale or a stock count,
 * then writes the acceptable ones as document lines. A reading loads the goods and stock records
 * for the sheet's codes up front, tests each row against them, and leaves status, note and figures
 * in m_rows. The commit works from those staged rows, so it neither opens the file nor repeats a
 * test. It must follow a successful reading, because m_counters.read decides whether there is
 * anything to write. The template functions describe the same column order that the reading
 * expects.
 */
#include "docframe/docimport.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/books/ledger.h"
#include "core/db/db.h"
#include "masterdata/goods/plxxlogic.h"  // the import texts the master-data imports share
#include "sheet/sheetreader.h"
#include "sheet/sheetwriter.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace jxc::docframe {

namespace {

const QString kPseudoGoods = QStringLiteral("00000000");
const QString kQuantityOutOfBoundsNote = QStringLiteral("数量超出范围");
const QString kPriceOutOfBoundsNote = QStringLiteral("单价超出范围");
const QString kAmountOutOfBoundsNote = QStringLiteral("金额超出范围");

// A cell as a number: false when it is empty or holds text that is no
// number, and for "inf", "nan" and figures beyond what the books take,
// which the conversion accepts but no line may carry (`beyond` then says
// the cell was a number too large).
bool number(const QString &text, double &value, bool *beyond = nullptr)
{
    if (beyond)
        *beyond = false;
    // Cleared first because a blank cell short-circuits the return below, and the caller then
    // still gets a defined 0.
    value = 0;
    return !text.trimmed().isEmpty() && readFigure(text, value, beyond);
}

// A list of codes as one bound value, read back with json_each.
QString jsonList(const QStringList &codes)
{
    // Binding the whole list as JSON keeps the query at one placeholder, however many codes the
    // sheet holds.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(codes)).toJson(QJsonDocument::Compact));
}

// Overwrites any earlier note, so a row that fails several tests shows the last one that failed.
// Nothing lowers the status again afterwards: a refused row stays refused.
void refuse(ImportRow &row, const QString &note)
{
    row.status = 2;
    row.note = note;
}

} // namespace

// Any prefix other than XS and PD falls through to Purchase, so a new document kind with its own
// column map needs a branch here.
ImportKind importKindOf(const DocKind &kind)
{
    if (kind.prefix == QLatin1String("XS"))
        return ImportKind::Sales;
    if (kind.prefix == QLatin1String("PD"))
        return ImportKind::Count;
    return ImportKind::Purchase;
}

// Keeps a pointer to the caller's kind, not a copy, so the kind has to outlive the importer.
DocImport::DocImport(ImportKind importKind, const DocKind &kind) : m_importKind(importKind), m_kind(&kind) {}

bool DocImport::read(const QString &path, const ImportContext &context)
{
    sheet::SheetTable table;
    try {
        table = sheet::readFirstSheet(path);
    } catch (const sheet::SheetError &) {
        prompt().information(masterdata::kPlImportNoExcelText, kTitleSystem, PromptIcon::Information);
        return false;
    }
    // Cleared only once the sheet has been read, so a file that fails to open leaves the previous
    // staging in place.
    m_rows.clear();
    m_counters = {};
    m_counters.read = static_cast<int>(table.rows.size());

    // Goods already on the count cannot be counted twice.
    QSet<QString> onDocument;
    // Without a number there is no document to compare with, and onDocument stays empty.
    // Duplicates inside the sheet are still caught through `seen`.
    if (m_importKind == ImportKind::Count && !context.number.isEmpty()) {
        const QString &t = m_kind->tables.lines;
        // The table name is spliced in because SQL cannot bind it. The number and the operator's
        // name fill the placeholders of ownLinesWhere.
        QSqlQuery q = db::run(QStringLiteral("select g_sn from %1 where %2").arg(t, ownLinesWhere(*m_kind, t)),
                              {context.number, ctx().gAdminName});
        while (q.next())
            onDocument.insert(q.value(0).toString());
    }

    // The goods records and, for a count, the warehouse's stock rows of
    // every code in the sheet, each read in one query.
    QStringList codes;
    codes.reserve(table.rows.size());
    // The count sheet has the quantity in column 0 and the code in column 1; the other two kinds
    // start with the code.
    for (int i = 0; i < table.rows.size(); ++i)
        codes << table.cell(i, m_importKind == ImportKind::Count ? 1 : 0);
    const QString codeList = jsonList(codes);
    struct Goods {
        QString name, unit, spec;
    };
    QHash<QString, Goods> goods;
    {
        QSqlQuery q = db::run(QStringLiteral("select g_sn,g_name,dw_name,gg_name from jxc_goods where g_sn in "
                                             "(select value from json_each(?))"),
                              {codeList});
        while (q.next())
            goods.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    }
    struct Stock {
        double quantity = 0, cost = 0;
    };
    QHash<QString, Stock> stock;
    if (m_importKind == ImportKind::Count) {
        // The order by id matters: if the warehouse has several rows for a code, the loop keeps
        // the first, the one with the lowest id.
        QSqlQuery q = db::run(QStringLiteral("select g_sn,kc_sl,kc_cbj from jxc_kcsp where ck_sn=? and g_sn in "
                                             "(select value from json_each(?)) order by id"),
                              {context.warehouse, codeList});
        while (q.next())
            if (!stock.contains(q.value(0).toString()))
                stock.insert(q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toDouble()});
    }
    const bool purchase = m_importKind == ImportKind::Purchase;
    const int decimals = ctx().jews();
    const bool roundTotals = ctx().zjews();
    QSet<QString> seen;

    for (int i = 0; i < table.rows.size(); ++i) {
        ImportRow row;
        // Each row starts as correct. The tests below can only replace this note, so their order
        // decides which message the operator sees.
        row.note = kImportOkNote;
        QString nameCell, priceCell, quantityCell, discountCell;
        if (m_importKind == ImportKind::Count) {
            quantityCell = table.cell(i, 0);
            row.goods = table.cell(i, 1);
        } else {
            row.goods = table.cell(i, 0);
            nameCell = table.cell(i, 1);
            priceCell = table.cell(i, 2);
            // The sale has a discount in column 3, which moves its quantity to 4 and its remark to
            // 5; the purchase has them at 3 and 4.
            quantityCell = table.cell(i, purchase ? 3 : 4);
            discountCell = purchase ? QString() : table.cell(i, 3);
            row.remark = table.cell(i, purchase ? 4 : 5);
        }
        // The lookup uses the code just as the table returned it, with no trimming or change of
        // case here.
        const auto found = goods.constFind(row.goods);
        const bool known = found != goods.cend();
        if (known) {
            row.name = found->name;
            row.unit = found->unit;
            row.spec = found->spec;
        }
        // Empty here means no characters at all. A cell of blanks counts as filled, fails number()
        // and is refused as not a number.
        row.quantityEmpty = quantityCell.isEmpty();
        bool quantityBeyond = false;
        const bool quantityNumber = number(quantityCell, row.quantity, &quantityBeyond);
        if (!quantityNumber)
            row.quantity = 0;

        if (m_importKind == ImportKind::Count) {
            if (row.quantityEmpty)
                refuse(row, QStringLiteral("数量不能为空"));
            else if (quantityBeyond)
                refuse(row, kQuantityOutOfBoundsNote);
            else if (!quantityNumber)
                refuse(row, masterdata::kPlImportNotNumberNote);
            else if (row.quantity < 0)
                refuse(row, QStringLiteral("数量不能为负数"));
            // The pseudo goods code is turned away even if it has a goods record. This note
            // replaces one about the quantity.
            if (!known || row.goods == kPseudoGoods)
                refuse(row, QStringLiteral("商品编号不正确"));
            // Book quantity and cost come from the stock row, not the sheet. Without a stock row
            // both stay 0 and the row is refused.
            const auto held = stock.constFind(row.goods);
            if (held != stock.cend()) {
                row.book = held->quantity;
                row.price = held->cost;
            } else {
                refuse(row, QStringLiteral("当前仓库中不存在该商品"));
            }
            // Compares with earlier rows of this sheet and with lines already on the document. The
            // code is added to `seen` after the test, or each row would match itself, and it is
            // added for refused rows too.
            if (seen.contains(row.goods) || onDocument.contains(row.goods))
                refuse(row, QStringLiteral("该商品已存在"));
            seen.insert(row.goods);
            // The value of the difference, not of the stock: 8 counted against 10 on the books at
            // a cost of 2.50 gives (8 - 10) * 2.50 = -5.00. A shortage is therefore negative.
            row.amount = roundToDecimals((row.quantity - row.book) * row.price, 2);
        } else {
            // A differing name is no reason to refuse, as the code identifies the goods. The
            // purchase marks the row as a warning; the sale keeps status 0 and changes only the
            // note. This has to precede the tests that refuse, since it assigns the status
            // directly.
            if (row.name != nameCell && !(row.name.isEmpty() && nameCell.isEmpty())) {
                row.status = purchase ? 1 : 0;
                row.note = QStringLiteral("商品名称和编号不一致");
            }
            if (!known || row.goods == kPseudoGoods)
                refuse(row, QStringLiteral("商品不存在"));
            if (row.quantityEmpty)
                refuse(row, QStringLiteral("数量不能为空"));
            else if (quantityBeyond)
                refuse(row, kQuantityOutOfBoundsNote);
            else if (!quantityNumber)
                refuse(row, masterdata::kPlImportNotNumberNote);
            else if (row.quantity <= 0)
                refuse(row, QStringLiteral("数量不能为零或负数"));
            bool priceBeyond = false;
            // An empty price passes as a number here so that the chain below can tell it from bad
            // text: a purchase takes it as 0, a sale refuses it.
            const bool priceNumber = priceCell.isEmpty() ? true : number(priceCell, row.price, &priceBeyond);
            if (priceCell.isEmpty() || !priceNumber)
                row.price = 0;
            if (!purchase && priceCell.isEmpty())
                refuse(row, QStringLiteral("单价不能为空"));
            else if (priceBeyond)
                refuse(row, kPriceOutOfBoundsNote);
            else if (!priceNumber)
                refuse(row, QStringLiteral("单价必须是数字"));
            else if (!purchase && row.price <= 0)
                refuse(row, QStringLiteral("单价不能为零或负数"));
            // Runs last of the row tests, so a repeated code shows this note even if its quantity
            // or price is wrong as well.
            if (seen.contains(row.goods))
                refuse(row, QStringLiteral("该商品已存在"));
            seen.insert(row.goods);
            if (purchase) {
                row.amount = row.price * row.quantity;
                if (roundTotals)
                    row.amount = roundToDecimals(row.amount, decimals);
            } else {
                // A missing or unreadable discount does not refuse the row; it becomes 1, which
                // means full price.
                if (discountCell.isEmpty() || !number(discountCell, row.discount))
                    row.discount = 1;
                // Left unrounded because the commit needs the exact figure as well as the rounded
                // one.
                row.amount = row.quantity * row.price * row.discount;
            }
        }
        // Figures within bounds each may make an amount beyond them.
        if (!isFigureWithinBounds(row.amount)) {
            row.amount = 0;
            refuse(row, kAmountOutOfBoundsNote);
        }
        // Counted after all tests, so a row with several faults adds one to the counter, not one
        // per fault.
        if (row.status == 2)
            ++m_counters.refused;
        m_rows << row;
    }
    // Sales rows take the cost at the desk's warehouse and date, the costs
    // of all importable rows read at once.
    if (m_importKind == ImportKind::Sales) {
        // Refused rows are left out of the cost query, since their codes may not exist and they
        // are not written.
        QStringList sold;
        for (const ImportRow &row : std::as_const(m_rows))
            if (row.status != 2)
                sold << row.goods;
        const QHash<QString, double> costs = getCbjAtDate(sold, context.warehouse, dateText(context.date));
        // A code for which no cost came back gets 0, the default of QHash::value.
        for (ImportRow &row : m_rows)
            if (row.status != 2)
                row.cost = costs.value(row.goods);
    }
    return true;
}

// Claims a number, writes each row that is not refused, then reports and clears the staging. In
// the result, `done` says that the commit ran through, while `written` says how many lines it
// produced. With nothing read it shows a message and returns with `done` false.
DocImport::CommitResult DocImport::commit(DocEntry &entry, const QDate &date)
{
    CommitResult r;
    if (m_counters.read == 0) {
        prompt().information(masterdata::kPlImportNoDataText, kTitleSystem, PromptIcon::Information);
        return r;
    }
    const bool roundTotals = ctx().zjews();
    {
        Transaction tr;
        // Must come before the writer is built: the claim can change the entry's number, and the
        // writer takes the number once. The claim and the lines share the transaction.
        entry.claimForNewLines(date);
        LineWriter writer(*m_kind, entry.number());
        for (const ImportRow &row : std::as_const(m_rows)) {
            if (row.status == 2)
                continue;
            LineRow line;
            line.goods = row.goods;
            line.quantity = row.quantity;
            line.price = row.price;
            line.remark = row.remark;
            switch (m_importKind) {
            case ImportKind::Purchase:
                line.amount = row.amount;
                break;
            case ImportKind::Sales:
                line.discount = row.discount;
                // For 3 pieces at 9.99 with discount 0.85 the staged amount is 25.4745. With
                // rounding of totals on, the line's amount becomes 25.47, while ls_zhje below
                // still gets 25.4745.
                line.amount = roundTotals ? roundToDecimals(row.amount, 2) : row.amount;
                line.cost = row.cost;
                line.costTotal = roundTotals ? roundToDecimals(row.cost * row.quantity, 2) : row.cost * row.quantity;
                line.flags.insert(QStringLiteral("ls_zhje"), row.amount);
                break;
            case ImportKind::Count:
                // The book quantity goes with the line because the amount was worked out against
                // it at the time of reading.
                line.bookQuantity = row.book;
                line.amount = row.amount;
                break;
            }
            writer.write(line);
            ++r.written;
        }
        tr.commit();
    }
    r.done = true;
    r.number = entry.number();
    // The summary is built from the counters, so it has to be shown before they are cleared.
    prompt().information(summaryText(), kTitleSystem, PromptIcon::Information);
    // With the staging gone, a second commit ends at the no-data message instead of writing the
    // same lines again.
    m_rows.clear();
    m_counters = {};
    return r;
}

// Imported is read minus refused, so rows with a warning count as successes: 10 read and 3 refused
// gives 7.
QString DocImport::summaryText() const
{
    const QString sep = QStringLiteral("\r\n\r\n");
    QString text = QStringLiteral("导入完毕") + sep + QStringLiteral("共%1条记录").arg(m_counters.read) + sep
        + QStringLiteral("成功导入%1条").arg(m_counters.imported()) + sep
        + QStringLiteral("失败%1条").arg(m_counters.refused);
    // The note on duplicates explains failed rows: without one it would
    // warn of what did not happen.
    if (m_importKind != ImportKind::Count && m_counters.refused > 0)
        text += sep + QStringLiteral("重复的商品不能导入！");
    return text;
}

// The path is relative; the caller puts the program folder in front. The return after the switch
// serves the count.
QString DocImport::templateFile() const
{
    switch (m_importKind) {
    case ImportKind::Purchase:
        return QStringLiteral("模板文件/采购进货单模板.xlsx");
    case ImportKind::Sales:
        return QStringLiteral("模板文件/商品销售单模板.xlsx");
    case ImportKind::Count:
        break;
    }
    return QStringLiteral("模板文件/库存盘点模板.xlsx");
}

// The order here must match the cell positions used in read(), which goes by position and ignores
// captions. Moving a column means changing both.
QList<DocImport::TemplateColumn> DocImport::templateColumns() const
{
    switch (m_importKind) {
    case ImportKind::Purchase:
        return {{QStringLiteral("商品编号"), true},
                {QStringLiteral("商品名称"), false},
                {QStringLiteral("单价"), false},
                {QStringLiteral("数量"), true},
                {QStringLiteral("备注"), false}};
    case ImportKind::Sales:
        return {{QStringLiteral("商品编号"), true}, {QStringLiteral("商品名称"), false},
                {QStringLiteral("单价"), true},     {QStringLiteral("折扣"), false},
                {QStringLiteral("数量"), true},     {QStringLiteral("备注"), false}};
    case ImportKind::Count:
        break;
    }
    return {{QStringLiteral("盘点数量"), true}, {QStringLiteral("商品编号"), true}};
}

// Writes only the caption row. The style is created anew for each column, so the red of a required
// caption does not carry over to the next one.
void DocImport::writeTemplate(const QString &path) const
{
    sheet::SheetWriter w(path);
    const QList<TemplateColumn> columns = templateColumns();
    for (int c = 0; c < columns.size(); ++c) {
        sheet::CellStyle style;
        style.bold = true;
        if (columns.at(c).required)
            style.color = 0xFF0000;
        w.writeText(0, c, columns.at(c).caption, style);
        w.setColumnWidth(c, 16);
    }
    w.close();
}

} // namespace jxc::docframe
