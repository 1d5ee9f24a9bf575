/*
 * Carries one line from opening to storing. open() takes a target, reads the goods row, the stock
 * and any existing row into m_values, and write() puts the edited values back by the target's
 * mode: into jxc_tempspxf for a pick, into the kind's line table for a document line. The target,
 * the seen stamp and the gift flag are kept between the two, so setGift() has to come before
 * open(), and open() before write(). Column names come from DocTables, where an empty name means
 * the kind lacks that column.
 */
#include "docframe/lineeditor.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/books/ledger.h"
#include "core/books/seendocument.h"
#include "core/db/db.h"
#include "docframe/docentry.h"
#include "docframe/docpending.h"
#include "docframe/goodspicker.h"

#include <QSqlQuery>

namespace jxc::docframe {

// Compares with the texts lineModeText() builds, so the two directions cannot drift apart. A text
// that matches none gives Unknown, which write() refuses.
LineMode lineModeOf(const DocKind &kind, const QString &modeText)
{
    for (LineMode m : {LineMode::AddScratch, LineMode::ModifyScratch, LineMode::NewLine, LineMode::EntryLine,
                       LineMode::PendingLine})
        if (lineModeText(kind, m) == modeText)
            return m;
    return LineMode::Unknown;
}

QString lineModeText(const DocKind &kind, LineMode mode)
{
    switch (mode) {
    case LineMode::AddScratch: return kind.mode(QStringLiteral("add"));
    case LineMode::ModifyScratch: return kind.mode(QStringLiteral("modi"));
    case LineMode::NewLine: return kind.mode(QStringLiteral("new"));
    case LineMode::EntryLine: return kind.mode(QString());
    case LineMode::PendingLine: return kind.mode(QStringLiteral("modish"));
    case LineMode::Unknown: break;
    }
    return QString();
}

double LineEditor::amountOf(double quantity, double price) { return lineAmount(quantity, price); }

namespace {

// ",<remark>=?" of a line update, '' for a kind without a remark column.
QString remarkSet(const DocTables &t)
{
    return t.lineRemark.isEmpty() ? QString() : QStringLiteral(",%1=?").arg(t.lineRemark);
}

// The counterpart of remarkSet(): both test lineRemark, so the placeholder and its value appear or
// vanish together. Changing one alone would shift the values bound after it.
QVariantList withRemark(const DocTables &t, QVariantList values, const QString &remark)
{
    if (!t.lineRemark.isEmpty())
        values << remark;
    return values;
}

} // namespace

// The result is not rounded: an amount of 10 for quantity 4 gives 2.5, for quantity 3 it gives
// 3.333... Rounding waits until write().
double LineEditor::priceOf(double amount, double quantity, double price)
{
    return quantity == 0 ? price : amount / quantity;
}

void LineEditor::open(const LineTarget &target)
{
    // Set first, as context() below reads m_target and m_goods for the default price and the cost.
    m_target = target;
    // The stamp is taken before the line is read. A save that falls between the two then counts as
    // unseen and write() refuses, instead of passing old values off as current.
    m_seenStamp = target.mode == LineMode::PendingLine ? documentStamp(m_kind->tables.header, target.headerId) : QString();
    m_goods = goodsRow(target.goods);
    m_stock = getKcsl(target.warehouse, target.goods);
    // Back to quantity 1, discount 1 and no amount, so a second open() keeps nothing of the line
    // before.
    m_values = LineValues();
    m_values.price = m_gift ? 0 : defaultLinePrice(*m_kind, context());
    m_values.salePrice = m_goods.value(QStringLiteral("g_sj")).toDouble();
    const DocTables &t = m_kind->tables;
    // The cost at the document date in the line's warehouse, as a new line gets it.
    if (!t.lineCost.isEmpty()) {
        LineRow probe;
        probe.goods = target.goods;
        probe.quantity = 1;
        probe.price = m_values.price;
        completeLine(*m_kind, context(), probe);
        m_values.cost = probe.cost;
    }
    // A kind without the column selects a constant under the same alias, so the reading code below
    // needs no second form of the statement.
    const QString discount = t.lineDiscount.isEmpty() ? QStringLiteral("1") : t.lineDiscount;
    const QString cost = t.lineCost.isEmpty() ? QStringLiteral("0") : t.lineCost;
    QList<QVariantMap> rows;
    switch (target.mode) {
    case LineMode::ModifyScratch:
        rows = db::selectRows(QStringLiteral("select ts_dj as dj,ts_sl as sl,t_ph as ph,ts_dzl as dzl,ts_cbj as cbj "
                                             "from jxc_tempspxf where id=?"),
                              {target.rowId});
        break;
    case LineMode::EntryLine:
    case LineMode::PendingLine:
        // A kind without a remark column (a count) reads an empty remark.
        rows = db::selectRows(QStringLiteral("select %1 as dj,%2 as sl,%3 as ph,%5 as dzl,%6 as cbj,%7 as sj from %4 "
                                             "where id=?")
                                  .arg(t.linePrice, t.lineQuantity,
                                       t.lineRemark.isEmpty() ? QStringLiteral("''") : t.lineRemark, t.lines, discount,
                                       cost, t.lineSalePrice.isEmpty() ? QStringLiteral("NULL") : t.lineSalePrice),
                              {target.rowId});
        break;
    default:
        break;
    }
    // These two modes read no row below, so the stock stays as the proposed quantity.
    if (m_kind->newLineQuantityIsStock && (target.mode == LineMode::AddScratch || target.mode == LineMode::NewLine))
        m_values.quantity = textNumber(m_stock);
    // No row means a new line, or an id that was not found; the defaults set above then stand.
    if (!rows.isEmpty()) {
        const QVariantMap &r = rows.first();
        m_values.price = r.value(QStringLiteral("dj")).toDouble();
        m_values.quantity = r.value(QStringLiteral("sl")).toDouble();
        m_values.remark = r.value(QStringLiteral("ph")).toString();
        // The pick's select has no sj and a kind without the column selects NULL; both keep the
        // sale price of the goods row.
        if (!r.value(QStringLiteral("sj")).isNull())
            m_values.salePrice = r.value(QStringLiteral("sj")).toDouble();
        // A stored NULL leaves the discount at 1, since reading it as 0 would make the amount 0.
        if (!t.lineDiscount.isEmpty() && !r.value(QStringLiteral("dzl")).isNull())
            m_values.discount = r.value(QStringLiteral("dzl")).toDouble();
        // An edited line keeps its cost only where the operator may see and
        // change it; otherwise it gets the cost at the document date.
        if (!m_gift && m_kind->lineCostEditable())
            m_values.cost = r.value(QStringLiteral("cbj")).toDouble();
    }
    // Worked out last, from whichever values won above. Quantity 3 at price 10 with discount 0.9
    // becomes amountOf(3, 9). The discount goes into the price handed over, not into
    // m_values.price.
    m_values.amount = m_gift ? 0 : amountOf(m_values.quantity, m_values.price * m_values.discount);
    // The kind's further fields: a new pick's from the goods row, an edited
    // pick's or line's as stored.
    for (const LineFieldDef &f : m_kind->lineFields) {
        // The goods value is also the fallback for an edited row whose field has no column to read
        // from.
        QVariant value = f.goodsColumn.isEmpty() ? QVariant() : m_goods.value(f.goodsColumn);
        if (target.mode == LineMode::ModifyScratch && !f.pickColumn.isEmpty())
            value = db::getSqlValue(QStringLiteral("select %1 from jxc_tempspxf where id=?").arg(f.pickColumn),
                                    {target.rowId});
        else if ((target.mode == LineMode::EntryLine || target.mode == LineMode::PendingLine) && !f.lineColumn.isEmpty())
            value = db::getSqlValue(QStringLiteral("select %1 from %2 where id=?").arg(f.lineColumn, t.lines),
                                    {target.rowId});
        m_values.fields.insert(f.name, f.number ? QVariant(value.toDouble()) : QVariant(value.toString()));
    }
}

QVariant lineFieldValue(const LineFieldDef &field, const QVariantMap &fields)
{
    // A name missing from the map yields 0 for a number field and an empty text otherwise.
    const QVariant v = fields.value(field.name);
    return field.number ? QVariant(v.toDouble()) : QVariant(v.toString().trimmed());
}

void writePickFields(const DocKind &kind, qint64 pickId, const QVariantMap &fields)
{
    // sets and values grow in step, and the pick's id is bound last for the where clause. Without
    // any pick column the function returns early, as an update with an empty set list is not valid
    // SQL.
    QStringList sets;
    QVariantList values;
    for (const LineFieldDef &f : kind.lineFields) {
        if (f.pickColumn.isEmpty())
            continue;
        sets << f.pickColumn + QStringLiteral("=?");
        values << lineFieldValue(f, fields);
    }
    if (sets.isEmpty())
        return;
    db::execSql(QStringLiteral("update jxc_tempspxf set %1 where id=?").arg(sets.join(QLatin1Char(','))),
                values << pickId);
}

SqlText LineEditor::historySql() const
{
    // Uses the goods and partner of the last open(); a kind without a history statement gives an
    // empty SqlText.
    return m_kind->historySql ? m_kind->historySql(m_target.goods, m_target.partner) : SqlText();
}

LineContext LineEditor::context() const
{
    LineContext c;
    c.goods = m_goods;
    c.partner = m_target.partner;
    c.warehouse = m_target.warehouse;
    c.warehouseIn = m_target.warehouseIn;
    // A target without a valid date is treated as dated today, the same rule NewLine follows when
    // it claims a number.
    c.date = m_target.documentDate.isValid() ? m_target.documentDate : QDate::currentDate();
    c.source = m_target.mode == LineMode::PendingLine ? LineSource::Pending : LineSource::Dialog;
    return c;
}

bool LineEditor::write(const LineValues &given)
{
    // A kind's own check replaces the test for zero, it does not add to it: with lineCheck set, a
    // quantity of 0 is refused only if that check refuses it.
    if (m_kind->lineCheck) {
        if (!m_kind->lineCheck(*this, given))
            return false;
    } else if (given.quantity == 0) {
        prompt().information(m_kind->zeroQuantityText, kTitleSystem, PromptIcon::Information);
        return false;
    }
    // Works on a copy, because a gift overrides the price, amount and discount the caller passed.
    LineValues v = given;
    const DocTables &t = m_kind->tables;
    QString giftMark;
    if (m_gift) {
        v.price = 0;
        v.amount = 0;
        v.discount = 1;
        giftMark = kGiftMark;
    }
    // A gift's cost, and any cost the operator does not set, is read again
    // at every OK at the document date: a posting since the dialog opened
    // may have moved it (also when an existing line is edited).
    if (m_gift || (!t.lineCost.isEmpty() && !m_kind->lineCostEditable())) {
        LineRow probe;
        probe.goods = m_target.goods;
        probe.quantity = v.quantity;
        completeLine(*m_kind, context(), probe);
        v.cost = probe.cost;
    }
    // Only the price is rounded here; the amount is stored as given and not worked out again. With
    // two decimals, a price of 3.3333 and an amount of 10 are stored as 3.33 and 10.
    const double price = m_kind->linePriceRounded ? roundToDecimals(v.price, ctx().xsws()) : v.price;
    const QString remark = makeSqlSafe(v.remark.trimmed());
    // Taken from the unrounded cost: 3 at 2.111 is 6.333, stored as 6.33 when totals are rounded
    // to two decimals.
    const double costTotal = ctx().zjews() ? roundToDecimals(v.quantity * v.cost, ctx().jews()) : v.quantity * v.cost;
    const QString &op = ctx().gAdminName;
    // The kind's further columns of an edited line: discount, cost, gift mark.
    QStringList extra;
    QVariantList extraValues;
    // Adds a column and its value as a pair and skips columns the kind lacks, so extra and
    // extraValues keep the same length and order.
    auto also = [&](const QString &column, const QVariant &value) {
        if (column.isEmpty())
            return;
        extra << column + QStringLiteral("=?");
        extraValues << value;
    };
    also(t.lineDiscount, v.discount);
    also(t.lineCost, v.cost);
    also(t.lineCostTotal, costTotal);
    also(t.lineGift, giftMark);
    for (const LineFieldDef &f : m_kind->lineFields)
        also(f.lineColumn, lineFieldValue(f, v.fields));
    // Brings its own leading comma, so the update statements stay valid when there is nothing to
    // add.
    const QString extraSets = extra.isEmpty() ? QString() : QLatin1Char(',') + extra.join(QLatin1Char(','));
    switch (m_target.mode) {
    case LineMode::AddScratch:
    {
        QSqlQuery q = db::run(
            QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph,ts_cbj,ts_zcb,t_zp) "
                           "values (?,?,?,?,?,?,?,?,?,?)"),
            {m_target.goods, price, v.quantity, v.amount, v.discount, op, remark, v.cost, costTotal, giftMark});
        // Needs the id of the row just inserted, so the kind's further fields follow in a second
        // statement.
        writePickFields(*m_kind, db::lastInsertId(q), v.fields);
        return true;
    }
    case LineMode::ModifyScratch:
        db::execSql(QStringLiteral("update jxc_tempspxf set ts_dj=?,ts_sl=?,ts_zje=?,t_ph=?,ts_dzl=?,ts_cbj=?,ts_zcb=?,"
                                   "t_zp=? where id=? and a_name=?"),
                    {price, v.quantity, v.amount, remark, v.discount, v.cost, costTotal, giftMark, m_target.rowId, op});
        writePickFields(*m_kind, m_target.rowId, v.fields);
        return true;
    case LineMode::NewLine: {
        // Without an open document there is nothing to attach the line to; false is returned with
        // no message.
        if (!m_target.entry)
            return false;
        // Like every other path that adds lines: the number is claimed first,
        // so the line never joins a document another operator saved or holds.
        Transaction tr;
        const QDate date = m_target.documentDate.isValid() ? m_target.documentDate : QDate::currentDate();
        const QString number = m_target.entry->claimForNewLines(date);
        LineRow row;
        row.goods = m_target.goods;
        row.price = price;
        row.quantity = v.quantity;
        row.amount = v.amount;
        row.remark = remark;
        row.discount = v.discount;
        completeLine(*m_kind, context(), row);
        // After completeLine(), so that the cost settled in this method, typed or read again,
        // replaces the one it filled in.
        if (!t.lineCost.isEmpty()) {
            row.cost = v.cost;
            row.costTotal = costTotal;
        }
        row.gift = giftMark;
        for (const LineFieldDef &f : m_kind->lineFields)
            if (!f.lineColumn.isEmpty())
                row.flags.insert(f.lineColumn, lineFieldValue(f, v.fields));
        // The insert and the kind's hook run before the commit, so the claimed number, the line
        // and the hook's database changes belong to one transaction.
        const qint64 lineId = insertLine(*m_kind, number, row);
        if (m_kind->afterLineInsert)
            m_kind->afterLineInsert(lineId);
        tr.commit();
        return true;
    }
    case LineMode::EntryLine: {
        Transaction tr;
        // Values are bound by position: price, quantity, amount, remark if any, the extras, then
        // id and operator. The a_name test limits the update to a line under the current
        // operator's name.
        db::execSql(QStringLiteral("update %1 set %2=?,%3=?,%4=?%5%6 where id=? and a_name=?")
                        .arg(t.lines, t.linePrice, t.lineQuantity, t.lineAmount, remarkSet(t), extraSets),
                    withRemark(t, {price, v.quantity, v.amount}, remark) + extraValues + QVariantList{m_target.rowId, op});
        if (m_kind->afterLineWrite)
            m_kind->afterLineWrite(m_target.rowId);
        tr.commit();
        return true;
    }
    case LineMode::PendingLine: {
        // Asked before the transaction starts, so a refusal leaves nothing to undo.
        DocPending pending(*m_kind);
        if (!pending.mayChangeLines(m_target.headerId))
            return false;
        Transaction tr;
        // Another desk's save of the document since the dialog opened is
        // never overwritten.
        if (const QString changed = unseenChangeRefusal(t.header, m_target.headerId, m_seenStamp); !changed.isEmpty()) {
            // Rolled back before the message, so the transaction is not held open while the
            // operator reads it.
            tr.rollback();
            prompt().information(changed, kTitleSystem, PromptIcon::Information);
            return false;
        }
        const DocPending::Header h = pending.read(m_target.headerId);
        // Here a_name is set, not tested: the line takes the name of the operator who changes it.
        // The document number in the where clause ties the line to the pending document just read.
        db::execSql(QStringLiteral("update %1 set %2=?,%3=?,%4=?%5%6,a_name=? where id=? and gl_djh=?")
                        .arg(t.lines, t.linePrice, t.lineQuantity, t.lineAmount, remarkSet(t), extraSets),
                    withRemark(t, {price, v.quantity, v.amount}, remark) + extraValues
                        + QVariantList{op, m_target.rowId, h.number});
        if (m_kind->afterLineWrite)
            m_kind->afterLineWrite(m_target.rowId);
        // Runs after the line and its hook are written, so the totals are taken from the new
        // values, and before the commit, so line and totals change together.
        if (m_kind->retotalPending)
            m_kind->retotalPending(m_target.headerId);
        tr.commit();
        return true;
    }
    case LineMode::Unknown:
        break;
    }
    return false;
}

} // namespace jxc::docframe
