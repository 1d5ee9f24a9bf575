/*
 * Keeps the unsaved document of one operator: its lines already sit in the kind's line tables
 * under a proposed number and the operator's name, and the save turns them into a document by
 * adding a header. Activation proposes the number, scans write lines under it, and a date change
 * or the save may move those lines to another number. Counting, moving, totalling and deleting
 * share the condition of ownLinesWhere, and isNumberHeldByOthers decides when a number has to be
 * given up. The save checks, asks, writes in one transaction and audits after the commit.
 */
#include "docframe/docentry.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/books/ledger.h"
#include "core/books/numbering.h"
#include "core/db/db.h"
#include "core/db/dbexec.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace jxc::docframe {

// The year-month-day order lets two of these texts be compared in place of the dates, which
// FutureDateGuard relies on. An invalid date gives an empty text.
QString dateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// Asks for the header table alone, while freshNumber asks for the line tables too. A clash with
// another operator's unsaved lines is therefore settled later, by claimForNewLines or by the save.
QString proposeNumber(const DocKind &kind, const QDate &documentDate)
{
    const QString &t = kind.tables.header;
    if (kind.numberDate == NumberDate::Today)
        return getNewDjhToday(t, QStringLiteral("gl_djh"), kind.prefix);
    return getNewDjh(t, QStringLiteral("gl_djh"), kind.prefix, dateText(documentDate));
}

QString freshNumber(const DocKind &kind, const QString &date)
{
    QString fresh = getNewDjh(kind.tables.header, QStringLiteral("gl_djh"), kind.prefix, date);
    // The highest proposal wins, so the number is new to the header table and to the line tables
    // alike. The comparison is one of text, which needs numbers of equal length: 0005 beats 0003,
    // but 9 would beat 10.
    for (const QString &t : kind.tables.lineTables())
        fresh = std::max(fresh, getNewDjh(t, QStringLiteral("gl_djh"), kind.prefix, date));
    return fresh;
}

// A header under the number counts whoever wrote it, the operator included; unsaved lines count
// just when they are someone else's. The operator's own unsaved lines thus do not make their
// number look taken.
bool isNumberHeldByOthers(const DocKind &kind, const QString &number)
{
    if (!db::getSqlValue(QStringLiteral("select id from %1 where gl_djh=? limit 1").arg(kind.tables.header), {number})
             .isEmpty())
        return true;
    if (kind.numberHeldElsewhere && kind.numberHeldElsewhere(number))
        return true;
    // A line without an operator name counts as another operator's: without the coalesce the
    // comparison with null would not be true and the line would be missed.
    for (const QString &t : kind.tables.lineTables())
        if (!db::getSqlValue(QStringLiteral("select id from %1 where gl_djh=? and coalesce(a_name,'')<>? limit 1").arg(t),
                             {number, ctx().gAdminName})
                 .isEmpty())
            return true;
    return false;
}

// The condition takes two values, the number first and then the operator, and callers bind them in
// that order. lineTable may also be an alias, as linesSql passes "b". Saved lines stay in the same
// tables, so the "not exists" part is what keeps discard and deleteLine away from them. It looks
// for a header of the same operator: one that another operator saved under the number leaves these
// lines unsaved, so that the save can still move them.
QString ownLinesWhere(const DocKind &kind, const QString &lineTable)
{
    return QStringLiteral("%1.gl_djh=? and %1.a_name=? and not exists (select 1 from %2 hh where hh.gl_djh=%1.gl_djh "
                          "and hh.a_name=%1.a_name)")
        .arg(lineTable, kind.tables.header);
}

int ownLineCount(const DocKind &kind, const QString &number)
{
    // The lines proper: a second table's rows belong to them and are not counted.
    const QString &t = kind.tables.lines;
    return db::getSqlValue(QStringLiteral("select count(*) from %1 where %2").arg(t, ownLinesWhere(kind, t)),
                           {number, ctx().gAdminName})
        .toInt();
}

// Must run before the operator's header is written, since afterwards ownLinesWhere no longer
// matches the lines. The hook comes last and finds the lines under the new number. Both callers
// hold a transaction, so the tables and what the hook writes move together.
void moveOwnLines(const DocKind &kind, const QString &from, const QString &to)
{
    for (const QString &t : kind.tables.lineTables())
        db::execSql(QStringLiteral("update %1 set gl_djh=? where %2").arg(t, ownLinesWhere(kind, t)),
                    {to, from, ctx().gAdminName});
    if (kind.linesMoved)
        kind.linesMoved(from, to);
}

// Gives the name of the first goods, by code, of which the unsaved lines take more than the
// warehouse holds, or an empty text. Quantities are summed per goods first: lines of 3 and 4
// against a stock of 5 are a shortage, though neither line is one alone. A goods item without a
// stock row counts as stock 0.
QString unsavedShortage(const DocKind &kind, const QString &number, const QString &warehouse)
{
    const DocTables &t = kind.tables;
    // The values follow the placeholders as they stand in the text: the number and operator of the
    // inner select, then the warehouse of the join, then the pseudo goods.
    return db::getSqlValue(
        QStringLiteral("select c.g_name from (select g_sn,sum(%1) as sl from %2 where %3 group by g_sn) a "
                       "join jxc_goods c on c.g_sn=a.g_sn left join jxc_kcsp b on b.g_sn=a.g_sn and b.ck_sn=? "
                       "where a.g_sn<>? and a.sl>coalesce(b.kc_sl,0) order by a.g_sn limit 1")
            .arg(t.lineQuantity, t.lines, ownLinesWhere(kind, t.lines)),
        {number, ctx().gAdminName, warehouse, kPseudoGoods});
}

// --- the line model -------------------------------------------------------------------------------

double defaultLinePrice(const DocKind &kind, const LineContext &context)
{
    // The first hook that is set decides, and its price is returned as it comes. Rounding to the
    // price decimals applies just to the fallback, which reads a column of the goods row chosen by
    // the cgdj setting.
    if (kind.priceInContext)
        return kind.priceInContext(context);
    if (kind.defaultPrice)
        return kind.defaultPrice(context.goods);
    QString column = QStringLiteral("g_pjjj");
    if (ctx().cgdj() == QLatin1String("1"))
        column = QStringLiteral("g_scjj");
    else if (ctx().cgdj() == QLatin1String("2"))
        column = QStringLiteral("g_jj");
    return roundToDecimals(context.goods.value(column).toDouble(), ctx().xsws());
}

void completeLine(const DocKind &kind, const LineContext &context, LineRow &row)
{
    if (kind.completeLine)
        kind.completeLine(context, row);
}

// Builds the row without storing it. The amount is rounded when zjews is on: 3 at 9.96 gives
// 29.88, or 29.9 with one amount decimal; otherwise the plain product is kept. The kind's hook
// runs last because it may build on, or replace, the quantity, price and amount set here.
LineRow makeLine(const DocKind &kind, const LineContext &context, double quantity)
{
    LineRow row;
    row.goods = context.goods.value(QStringLiteral("g_sn")).toString();
    row.quantity = quantity;
    row.price = defaultLinePrice(kind, context);
    const double amount = quantity * row.price;
    row.amount = ctx().zjews() ? roundToDecimals(amount, ctx().jews()) : amount;
    completeLine(kind, context, row);
    return row;
}

namespace {
// The columns and values of one line as the kind maps them.
void lineColumns(const DocKind &kind, const QString &number, const LineRow &row, QStringList &columns,
                 QVariantList &values)
{
    const DocTables &t = kind.tables;
    columns = {QStringLiteral("gl_djh"), QStringLiteral("g_sn"), QStringLiteral("a_name")};
    values = {number, row.goods, ctx().gAdminName};
    auto add = [&](const QString &column, const QVariant &value) {
        // An empty name means that the kind has no such column. Where two fields map to one column
        // the first one added wins, so a flag cannot replace the number, the operator or a mapped
        // figure. Both lists grow together, which keeps values in step with columns.
        if (column.isEmpty() || columns.contains(column))
            return;
        columns << column;
        values << value;
    };
    add(t.lineQuantity, row.quantity);
    add(t.linePrice, row.price);
    add(t.lineAmount, row.amount);
    add(t.lineRemark, row.remark);
    add(t.lineDiscount, row.discount);
    add(t.lineCost, row.cost);
    add(t.lineCostTotal, row.costTotal);
    add(t.lineGift, row.gift);
    add(t.lineSalePrice, row.salePrice);
    add(t.lineBookQuantity, row.bookQuantity);
    add(t.lineWarehouse, row.warehouse);
    for (auto it = row.flags.cbegin(); it != row.flags.cend(); ++it)
        add(it.key(), it.value());
}
} // namespace

// Keeps the address of the kind, so the kind must outlive the writer.
LineWriter::LineWriter(const DocKind &kind, const QString &number) : m_kind(&kind), m_number(number) {}

// Inserts one row and returns its id. Rows with the same columns reuse the statement, which is why
// a run of lines is better written through one writer than through insertLine.
qint64 LineWriter::write(const LineRow &row)
{
    QStringList columns;
    QVariantList values;
    lineColumns(*m_kind, m_number, row, columns, values);
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(m_kind->tables.lines, columns.join(QLatin1Char(',')),
                                 QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(QLatin1Char(',')));
    // The flags of a row can change its column list, so the text is compared on each call and a
    // new statement is set up when it differs.
    if (sql != m_sql) {
        // Prepared where the engine keeps statements (db::setQuerySql); on a
        // server nothing is sent before the values: the statement goes with
        // them as every statement does, under the line's watch (the driver's
        // own prepare sends a PREPARE outside any watch, which on a line gone
        // silent waits for ever).
        m_query = QSqlQuery(db::conn());
        db::setQuerySql(m_query, sql);
        m_sql = sql;
    }
    // Bound as every statement binds: numbers stored to their six decimals.
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, db::storedValue(values.at(i)));
    db::execPrepared(db::conn(), m_query, sql);
    return db::lastInsertId(m_query);
}

// Sets up a statement for this single row, as the writer lasts for one call.
qint64 insertLine(const DocKind &kind, const QString &number, const LineRow &row)
{
    return LineWriter(kind, number).write(row);
}

// --- FutureDateGuard -----------------------------------------------------------------------------

bool FutureDateGuard::needsQuestion(const QDate &chosen, const QDate &today) const
{
    // Either state means that the question is settled, and it stays so until settle() puts the
    // state back to "0".
    if (m_state == QLatin1String("1") || m_state == QLatin1String("2"))
        return false;
    // Today itself raises no question: "2024-02-01" is greater than "2024-01-31", but not than
    // itself.
    return dateText(chosen) > dateText(today);
}

QString FutureDateGuard::question(const QDate &chosen, const QDate &today)
{
    return QStringLiteral("您选择的日期：") + dateText(chosen) + QStringLiteral("，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("大于计算机的当前日期：") + dateText(today) + QStringLiteral("，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("确认继续吗？");
}

// Reading the answer also clears it: a second call returns false, so the caller has to keep the
// result of the first.
bool FutureDateGuard::settle()
{
    const bool back = m_state == QLatin1String("1");
    m_state = QStringLiteral("0");
    return back;
}

// --- DocEntry ------------------------------------------------------------------------------------

QString DocEntry::activate(const QDate &documentDate)
{
    // Lines under the previous number are not moved. If the same number is proposed again, the
    // operator's earlier unsaved lines under it belong to the entry once more.
    m_number = proposeNumber(*m_kind, documentDate);
    return m_number;
}

// A kind's own select has to limit itself to the operator's unsaved lines, as ownLinesWhere is not
// added to it. In the frame's select the left join keeps a line whose goods record is gone.
SqlText DocEntry::linesSql() const
{
    if (m_kind->entryLinesSql)
        return m_kind->entryLinesSql(m_number);
    return {QStringLiteral("select b.*,a.g_name,a.g_jm,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_kc,a.g_bz "
                           "from %1 b left join jxc_goods a on a.g_sn=b.g_sn where %2 order by b.id")
                .arg(m_kind->tables.lines, ownLinesWhere(*m_kind, QStringLiteral("b"))),
            {m_number, ctx().gAdminName}};
}

// Sums the amounts as stored, without working them out again from quantity and price, and gives 0
// when there are no lines.
double DocEntry::lineTotal(bool withoutPseudoGoods) const
{
    const QString &t = m_kind->tables.lines;
    QString sql = QStringLiteral("select coalesce(sum(%1),0) from %2 where %3")
                      .arg(m_kind->tables.lineAmount, t, ownLinesWhere(*m_kind, t));
    QVariantList binds{m_number, ctx().gAdminName};
    if (withoutPseudoGoods) {
        sql += QStringLiteral(" and g_sn<>?");
        binds << kPseudoGoods;
    }
    return textNumber(db::getSqlValue(sql, binds));
}

// Returns true just when the number changed. False stands for an invalid date, for a number that
// was kept and for a failed write alike.
bool DocEntry::renumberForDate(const QDate &date)
{
    if (!date.isValid())
        return false;
    try {
        Transaction tr;
        const QString day = dateText(date);
        const QString old = m_number;
        QString next;
        // A number of that date that only this operator uses stays.
        const bool sameDay = old.mid(2, 6) == date.toString(QStringLiteral("yyMMdd"));
        if (sameDay && !old.isEmpty() && !isNumberHeldByOthers(*m_kind, old))
            next = old;
        else
            next = getNewDjh(m_kind->tables.header, QStringLiteral("gl_djh"), m_kind->prefix, day);
        // The proposal came from the header table, so it may still stand on another operator's
        // unsaved lines; freshNumber looks at those tables as well.
        if (isNumberHeldByOthers(*m_kind, next))
            next = freshNumber(*m_kind, day);
        if (next != old)
            moveOwnLines(*m_kind, old, next);
        tr.commit();
        // Set after the commit, so that a failure leaves the entry on the number its lines still
        // carry.
        m_number = next;
        return next != old;
    } catch (const ServerConnectionLost &) {
        // The operator is told and the action ends; the number stays.
        throw;
    } catch (const std::exception &) {
        return false;
    }
}

// Called before a new line is inserted, and the insert must use the number as it stands
// afterwards. With lines of the operator already present the number is kept even if others hold
// it, because a new one would split the document; the save moves them together. scanBarcode calls
// this with its own transaction open, so the two nest.
QString DocEntry::claimForNewLines(const QDate &documentDate)
{
    Transaction tr;
    if (ownLineCount(*m_kind, m_number) == 0 && isNumberHeldByOthers(*m_kind, m_number))
        m_number = freshNumber(*m_kind, dateText(documentDate));
    tr.commit();
    return m_number;
}

// Finds the goods first, then either adds one to an existing line or inserts a new line of
// quantity 1. When the kind's hook finds nothing no message is shown here, since the hook has
// shown its own.
DocEntry::ScanResult DocEntry::scanBarcode(const QString &code, const QDate &documentDate)
{
    const QString key = code.trimmed();
    if (key.isEmpty())
        return ScanResult::Empty;
    QString gSn;
    if (m_kind->scanGoods) {
        // Works on a copy, so the date and source of this scan do not stay in the entry's context.
        LineContext context = m_context;
        context.date = documentDate;
        context.source = LineSource::Barcode;
        context.number = m_number;
        gSn = m_kind->scanGoods(key, context);
        if (gSn.isEmpty())
            return ScanResult::NotFound;
    } else {
        gSn = db::getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=? or g_sptm=? limit 1"), {key, key});
        if (gSn.isEmpty()) {
            prompt().information(QStringLiteral("没有找到与该条码匹配的商品，请检查！"), kTitleSystem,
                                 PromptIcon::Information);
            return ScanResult::NotFound;
        }
    }
    const DocTables &t = m_kind->tables;
    Transaction tr;
    if (m_kind->scanAddsToLastLine) {
        // Only an ordinary line takes the scan: a gift line would give the
        // scanned piece away too.
        const QString ordinary =
            t.lineGift.isEmpty() ? QString() : QStringLiteral(" and coalesce(%1,'')=''").arg(t.lineGift);
        const QString lineId = db::getSqlValue(
            QStringLiteral("select id from %1 where %2 and g_sn=?%3 order by id desc limit 1")
                .arg(t.lines, ownLinesWhere(*m_kind, t.lines), ordinary),
            {m_number, ctx().gAdminName, gSn});
        if (!lineId.isEmpty()) {
            // The amount of a scanned line is rounded in either case: to the amount decimals when
            // zjews is on, else to the price decimals.
            const int decimals = ctx().zjews() ? ctx().jews() : ctx().xsws();
            // Each expression adds the 1 itself, since in standard SQL the right-hand sides of an
            // update read the row as it was before. Quantity 2 at 9.96 becomes 9.96*(2+1) = 29.88.
            QString amount = QStringLiteral("round(%1*(%2+1)+0.0000000,?)").arg(t.linePrice, t.lineQuantity);
            // The discount is a factor on the price: 10 at 0.9 with the quantity going from 1 to 2
            // gives 10*0.9*2 = 18.
            if (!t.lineDiscount.isEmpty())
                amount = QStringLiteral("round(%1*%3*(%2+1)+0.0000000,?)").arg(t.linePrice, t.lineQuantity, t.lineDiscount);
            // Stored as every figure is stored (six decimals): a product
            // such as 3 x 9.96 must not keep its binary residue.
            QString sets = QStringLiteral("%1=%2,%3=%4")
                               .arg(t.lineQuantity, db::storedSum(t.lineQuantity + QStringLiteral("+1")), t.lineAmount,
                                    amount);
            // The values must follow the question marks in the text: decimals of the amount,
            // decimals of the cost total if that is rounded, and the line id last.
            QVariantList binds{decimals};
            // The cost total follows the new quantity too, but just for kinds that store both the
            // unit cost and its total.
            if (!t.lineCost.isEmpty() && !t.lineCostTotal.isEmpty()) {
                if (ctx().zjews()) {
                    sets += QStringLiteral(",%1=round(%2*(%3+1)+0.000000001,?)").arg(t.lineCostTotal, t.lineCost, t.lineQuantity);
                    binds << ctx().jews();
                } else {
                    sets += QStringLiteral(",%1=%2")
                                .arg(t.lineCostTotal,
                                     db::storedSum(QStringLiteral("%1*(%2+1)").arg(t.lineCost, t.lineQuantity)));
                }
            }
            binds << lineId.toLongLong();
            db::execSql(QStringLiteral("update %1 set %2 where id=?").arg(t.lines, sets), binds);
            // The kind's own columns follow the new quantity as after the line
            // dialog: a count's amount is its price times the difference from
            // the book quantity, not times the counted quantity.
            if (m_kind->afterLineWrite)
                m_kind->afterLineWrite(lineId.toLongLong());
            tr.commit();
            return ScanResult::Incremented;
        }
    }
    LineContext context = m_context;
    context.goods = db::selectRows(QStringLiteral("select * from jxc_goods where g_sn=?"), {gSn}).value(0);
    context.date = documentDate;
    context.source = LineSource::Barcode;
    const LineRow row = makeLine(*m_kind, context, 1);
    // May replace m_number, so it has to come before the insert that reads it.
    claimForNewLines(documentDate);
    insertLine(*m_kind, m_number, row);
    tr.commit();
    return ScanResult::Added;
}

// A line id that is not among the operator's unsaved lines under the current number deletes
// nothing, in either table.
void DocEntry::deleteLine(qint64 lineId)
{
    const QString &t = m_kind->tables.lines;
    // The second table's rows of the line's goods go with it (the
    // operator's own only).
    if (!m_kind->tables.secondLines.isEmpty()) {
        const QString &second = m_kind->tables.secondLines;
        // Runs before the line itself is deleted, because the inner select reads the goods code
        // from that line.
        db::execSql(QStringLiteral("delete from %1 where g_sn in (select g_sn from %2 where id=? and %3) and %4")
                        .arg(second, t, ownLinesWhere(*m_kind, t), ownLinesWhere(*m_kind, second)),
                    {lineId, m_number, ctx().gAdminName, m_number, ctx().gAdminName});
    }
    db::execSql(QStringLiteral("delete from %1 where id=? and %2").arg(t, ownLinesWhere(*m_kind, t)),
                {lineId, m_number, ctx().gAdminName});
}

// Removes the lines without asking the kind whether they may go; closeWithoutSaving puts that
// question first.
void DocEntry::discard()
{
    for (const QString &t : m_kind->tables.lineTables())
        db::execSql(QStringLiteral("delete from %1 where %2").arg(t, ownLinesWhere(*m_kind, t)),
                    {m_number, ctx().gAdminName});
}

// False means that the lines stay and the reason was shown; true means that they are gone.
bool DocEntry::closeWithoutSaving()
{
    if (m_kind->keepUnsavedLines) {
        if (const QString kept = m_kind->keepUnsavedLines(m_number); !kept.isEmpty()) {
            prompt().information(kept, kTitleSystem, PromptIcon::Information);
            return false;
        }
    }
    discard();
    return true;
}

// Returns the text of the first refusal and shows nothing; an empty text means accepted. The texts
// a kind supplies must therefore be filled in, or its refusal reads as consent. The order of the
// tests decides which message comes first and which box gets the keys.
QString DocEntry::checkSave(const SaveRequest &request, QString *field) const
{
    auto refuse = [field](const QString &text, const QString &box) {
        if (field)
            *field = text.isEmpty() ? QString() : box;
        return text;
    };
    const EntryTabDef &tab = m_kind->entryTab;
    // Date fields are passed over, as are fields without a text of their own; a value of blanks
    // counts as missing.
    for (const HeaderFieldDef &f : tab.headerFields)
        if (!f.date && !f.requiredText.isEmpty() && request.header.fields.value(f.name).toString().trimmed().isEmpty())
            return refuse(f.requiredText, f.name);
    if (lineCount() == 0)
        return refuse(tab.noLinesText, QString());
    const PartnerDef &p = m_kind->partner;
    auto partnerRefusal = [&]() -> QString {
        if (p.kind == PartnerKind::None)
            return QString();
        // "-1" counts as no department chosen, like an empty code.
        if (p.kind == PartnerKind::Department)
            return request.header.partner.isEmpty() || request.header.partner == QLatin1String("-1") ? p.missingText
                                                                                                    : QString();
        const QString typed = request.partnerText.trimmed();
        if (typed.isEmpty() || request.header.partner.isEmpty())
            return p.missingText;
        // The document is booked to the partner picked last: its name must be
        // what the edit shows (and what an unsaved print showed).
        const QString name = db::getSqlValue(QStringLiteral("select %1 from %2 where %3=? limit 1")
                                                 .arg(p.name, p.table, p.code),
                                             {request.header.partner});
        return name.trimmed() == typed ? QString() : p.missingText;
    };
    // A department is tested at the very end, after handler and warehouses; other partners are
    // tested here, ahead of them.
    if (p.kind != PartnerKind::Department) {
        if (const QString r = partnerRefusal(); !r.isEmpty())
            return refuse(r, SaveField::partner);
    }
    if (request.handlerText.isEmpty() || request.header.handler.isEmpty())
        return refuse(QStringLiteral("请选择经办人！"), SaveField::handler);
    if (m_kind->entryTab.warehouseRequired
        && (request.warehouseText.isEmpty() || request.header.warehouse.isEmpty()))
        return refuse(tab.warehouseMissingText, SaveField::warehouse);
    // A column for the receiving warehouse marks a kind with two warehouses; both must be given
    // and must differ.
    if (!m_kind->tables.warehouseIn.isEmpty()) {
        if (request.warehouseInText.isEmpty() || request.header.warehouseIn.isEmpty())
            return refuse(tab.warehouseInMissingText, SaveField::warehouseIn);
        if (request.header.warehouseIn == request.header.warehouse)
            return refuse(tab.sameWarehouseText, SaveField::warehouseIn);
    }
    if (p.kind == PartnerKind::Department)
        return refuse(partnerRefusal(), SaveField::partner);
    return refuse(QString(), QString());
}

// Takes the request by value because the number and line count are filled in on the way. A refusal
// leaves the status at its initial value, a declined question gives Declined, and Saved is set
// after the commit.
DocEntry::SaveResult DocEntry::save(SaveRequest request)
{
    SaveResult result;
    if (const QString refusal = checkSave(request, &result.field); !refusal.isEmpty()) {
        result.message = refusal;
        prompt().information(refusal, kTitleSystem, PromptIcon::Information);
        return result;
    }
    request.header.number = m_number;
    // Sees the number as it stands before the transaction; saveRecheck gets the final one, which
    // may differ.
    if (m_kind->beforeSave && !m_kind->beforeSave(request.header, result.answers)) {
        result.status = SaveStatus::Declined;
        result.field = m_kind->saveRefusalField;
        return result;
    }
    // A kind whose saveAudits is false is saved unaudited whatever the setting says.
    const bool auditOnSave = m_kind->saveAudits && ctx().isNotOff(QStringLiteral("cs_shdj"));
    const QString confirm = auditOnSave ? m_kind->saveConfirmAudited : m_kind->saveConfirmUnaudited;
    if (!confirm.isEmpty() && !prompt().question(confirm, kTitleQuestion, PromptIcon::Information)) {
        result.status = SaveStatus::Declined;
        return result;
    }

    EntryHeader &h = request.header;
    {
        Transaction tr;
        // What the questions left open is decided now that nobody else writes.
        const int lines = ownLineCount(*m_kind, m_number);
        if (lines == 0) {
            // Ends the transaction before the message, so that it is not held open while the
            // operator reads.
            tr.rollback();
            result.message = QStringLiteral("单据中没有业务发生，不能保存！");
            prompt().information(result.message, kTitleSystem, PromptIcon::Information);
            return result;
        }
        // A header under the number, or another operator's lines: this
        // document takes a number of its own and its lines follow it.
        QString number = m_number;
        if (isNumberHeldByOthers(*m_kind, number)) {
            number = freshNumber(*m_kind, h.date);
            moveOwnLines(*m_kind, m_number, number);
            result.renumbered = true;
        }
        // The hooks that follow must write under the number that the lines now carry, not the one
        // first proposed.
        h.number = number;
        h.lineCount = lines;
        if (m_kind->saveRecheck) {
            const QString refusal = m_kind->saveRecheck(h, result.answers);
            if (!refusal.isEmpty()) {
                tr.rollback();
                result.message = refusal;
                result.field = m_kind->saveRefusalField;
                prompt().information(refusal, kTitleSystem, PromptIcon::Information);
                return result;
            }
        }
        // Comes after the counting and the moving: once a header with this number and the
        // operator's name exists, ownLinesWhere no longer finds the lines.
        if (m_kind->insertHeader)
            m_kind->insertHeader(h);
        if (!auditOnSave)
            writeLog(m_kind->unauditedSaveLog + number + QStringLiteral("，共") + QString::number(lines)
                     + QStringLiteral("种商品"));
        tr.commit();
        // Taken over after the commit, so that a refusal or an error leaves the entry on the old
        // number, where its lines still stand.
        m_number = number;
    }
    result.status = SaveStatus::Saved;
    result.number = m_number;
    result.headerId = h.id;
    // The document is committed by now: an audit that does not post leaves it saved and pending,
    // with status Saved and audited false. The hook insertHeader must have set the id, otherwise
    // no audit is run.
    if (auditOnSave && (m_kind->auditOnSave || m_kind->audit) && h.id > 0) {
        result.audit = m_kind->auditOnSave ? m_kind->auditOnSave(h.id, result.answers) : m_kind->audit(h.id);
        result.audited = result.audit.status == AuditStatus::Posted;
        // The audit may report another number, which the result passes on to the caller while
        // m_number keeps the saved one.
        if (!result.audit.number.isEmpty())
            result.number = result.audit.number;
    }
    return result;
}

} // namespace jxc::docframe
