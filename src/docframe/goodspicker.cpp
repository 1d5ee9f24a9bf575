/*
 * Holds the goods an operator has picked as rows of jxc_tempspxf, marked with his name in a_name,
 * and turns them into lines of the target document. It also supplies the queries for the goods
 * list and the picks, shaped by the kind and the target. The path runs from begin, which empties
 * the picks, over addDirect, addPick or addPickRow to commit, which writes the lines and clears
 * the picks in one transaction; discard drops them instead. Duplicate checks look at both the
 * picks and the lines already on the document.
 */
#include "docframe/goodspicker.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "core/books/ledger.h"
#include "core/db/db.h"
#include "docframe/docentry.h"
#include "docframe/docpending.h"
#include "docframe/lineeditor.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace jxc::docframe {

// Chooses the price column by the setting cgdj(): "1" takes g_scjj, "2" takes g_jj and anything
// else g_pjjj. A goods map without the column yields 0. The result is rounded to xsws() places, so
// 3.14159 becomes 3.14 with two.
double purchaseDefaultPrice(const QVariantMap &goods)
{
    const QString mode = ctx().cgdj();
    QString column = QStringLiteral("g_pjjj");
    if (mode == QLatin1String("1"))
        column = QStringLiteral("g_scjj");
    else if (mode == QLatin1String("2"))
        column = QStringLiteral("g_jj");
    return roundToDecimals(goods.value(column).toDouble(), ctx().xsws());
}

// An unknown code gives an empty map, from which callers read zeros and empty texts rather than an
// error.
QVariantMap goodsRow(const QString &gSn)
{
    const QList<QVariantMap> rows = db::selectRows(QStringLiteral("select * from jxc_goods where g_sn=? limit 1"), {gSn});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// Rounds only when zjews() is on. 2.5 at 1.33 is 3.325, which becomes 3.3 with jews() at 1 and
// otherwise stays as it is.
double lineAmount(double quantity, double price)
{
    const double amount = quantity * price;
    if (ctx().zjews())
        return roundToDecimals(amount, ctx().jews());
    return amount;
}

void GoodsPicker::begin()
{
    clearTempData();
    m_duplicateAnswer.clear();
}

// The general goods list: rows with g_jy=0, without the kPseudoGoods entry, highest g_cgpl first.
// The class is compared for equality, so goods of its subclasses do not appear.
// GoodsBrowser::sortGoods recognises the joined form by its "a.*" and its alias, so a change to
// either shape has to be matched there.
SqlText allGoodsSql(const QString &classCode)
{
    if (classCode.isEmpty())
        return {QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=0 and g_sn<>? order by g_cgpl desc"),
                {kPseudoGoods}};
    return {QStringLiteral("select a.*,a.g_kc as kc_sl from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and "
                           "a.g_jy=0 and a.g_sn<>? and b.gc_sn=? order by a.g_cgpl desc"),
            {kPseudoGoods, classCode}};
}

// The first source the kind offers wins: goodsListInContext, then goodsListSql, then the general
// list. That last one knows no partner, so partnerOnly has no effect there.
SqlText GoodsPicker::goodsSql(bool partnerOnly, const QString &classCode) const
{
    if (m_kind->goodsListInContext) {
        GoodsListContext c;
        c.partnerOnly = partnerOnly;
        c.partner = m_target.partner;
        c.warehouse = m_target.warehouse;
        c.date = m_target.documentDate;
        c.classCode = classCode;
        c.warehouseOnly = m_warehouseOnly;
        if (m_kind->browser.hideTakenGoods)
            c.takenGoods = takenGoodsSql();
        return m_kind->goodsListInContext(c);
    }
    if (m_kind->goodsListSql)
        return m_kind->goodsListSql(partnerOnly, m_target.partner, classCode);
    return allGoodsSql(classCode);
}

// The operator's picks, newest first. g_sj is the price after the discount factor: 10 at 0.9 shows
// 9. Both this and pickedCount leave out rows whose ts_dzl is not above 0.
SqlText GoodsPicker::pickedSql() const
{
    return {QStringLiteral("select b.g_name,b.dw_name,b.gg_name,b.color_name,a.*,a.ts_dj*a.ts_dzl as g_sj "
                           "from jxc_tempspxf a,jxc_goods b where a.a_name=? and a.ts_dzl>0 and a.g_sn=b.g_sn "
                           "order by a.id desc"),
            {ctx().gAdminName}};
}

int GoodsPicker::pickedCount() const
{
    return db::getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name=? and ts_dzl>0"),
                           {ctx().gAdminName})
        .toInt();
}

// Gathers the codes that a list without taken goods leaves out: the operator's picks plus the
// lines of the target. For a pending document all its lines count, for an open entry only those
// that ownLinesWhere selects.
SqlText GoodsPicker::takenGoodsSql() const
{
    SqlText t{QStringLiteral("select g_sn from jxc_tempspxf where a_name=?"), {ctx().gAdminName}};
    const QString &lines = m_kind->tables.lines;
    if (m_target.pending) {
        t.sql += QStringLiteral(" union select g_sn from %1 where gl_djh=?").arg(lines);
        t.binds << m_target.number;
    } else if (m_target.entry) {
        t.sql += QStringLiteral(" union select g_sn from %1 where %2").arg(lines, ownLinesWhere(*m_kind, lines));
        // The binds follow the placeholders: the operator for the picks is already there, then
        // come the number and the operator for the lines. ownLinesWhere has to keep to that order.
        t.binds << m_target.entry->number() << ctx().gAdminName;
    }
    return t;
}

bool GoodsPicker::isAmongPicks(const QString &gSn) const
{
    return !db::getSqlValue(QStringLiteral("select id from jxc_tempspxf where a_name=? and g_sn=? limit 1"),
                            {ctx().gAdminName, gSn})
                .isEmpty();
}

// Looks further than isAmongPicks: after the picks it checks the lines of the document. A pending
// document is searched whatever operator entered the line, an open entry only for his own lines.
// Without either target the picks alone decide.
bool GoodsPicker::isAlreadyPicked(const QString &gSn) const
{
    if (!db::getSqlValue(QStringLiteral("select id from jxc_tempspxf where a_name=? and g_sn=? limit 1"),
                         {ctx().gAdminName, gSn})
             .isEmpty())
        return true;
    const QString &lines = m_kind->tables.lines;
    if (m_target.pending)
        return !db::getSqlValue(QStringLiteral("select id from %1 where gl_djh=? and g_sn=? limit 1").arg(lines),
                                {m_target.number, gSn})
                    .isEmpty();
    if (!m_target.entry)
        return false;
    return !db::getSqlValue(QStringLiteral("select id from %1 where gl_djh=? and a_name=? and g_sn=? limit 1").arg(lines),
                            {m_target.entry->number(), ctx().gAdminName, gSn})
                .isEmpty();
}

// Adds goods without a line dialog and returns how many became picks, or -1 when the quantity was
// refused. Codes that the kind's filter or the duplicate rules turn down are passed over and the
// rest still go in.
int GoodsPicker::addDirect(const QStringList &goods, double quantity)
{
    m_duplicateAnswer.clear();
    // Where the stock supplies the quantity, the default quantity is never used and so need not be
    // above 0.
    if (quantity <= 0 && !m_kind->newLineQuantityIsStock) {
        prompt().information(QStringLiteral("默认添加数量必须大于0！"), kTitleSystem, PromptIcon::Information);
        return -1;
    }
    int added = 0;
    QString filterAnswer;
    for (const QString &gSn : goods) {
        const QVariantMap row = goodsRow(gSn);
        if (m_kind->pickFilter && !m_kind->pickFilter(row, m_target.warehouse, filterAnswer))
            continue;
        if (!m_kind->browser.duplicateRefusal.isEmpty() && isAlreadyPicked(gSn)) {
            if (m_duplicateAnswer.isEmpty())
                prompt().information(m_kind->browser.duplicateRefusal, kTitleSystem, PromptIcon::Information);
            m_duplicateAnswer = QStringLiteral("1");
            continue;
        }
        // The answer to the first duplicate holds for the rest of the call: "1" leaves duplicates
        // out, "2" adds them. With A, B and C where A and C are already picked, a no at A skips C
        // silently and the result is 1. The check reads the table each time, so a code listed
        // twice meets its own first pick.
        if (m_kind->browser.askDuplicate && m_duplicateAnswer != QLatin1String("2") && isAlreadyPicked(gSn)) {
            if (m_duplicateAnswer == QLatin1String("1"))
                continue;
            if (!prompt().question(QStringLiteral("该商品已添加，需要重复添加吗？"), kTitleQuestion,
                                   PromptIcon::Information)) {
                m_duplicateAnswer = QStringLiteral("1");
                continue;
            }
            m_duplicateAnswer = QStringLiteral("2");
        }
        LineContext context = lineContext();
        context.goods = row;
        const double q = m_kind->newLineQuantityIsStock ? textNumber(getKcsl(m_target.warehouse, gSn)) : quantity;
        // The pick carries the kind's cost and gift mark where it has them;
        // every other column is completed once, by the commit.
        LineRow line;
        line.goods = gSn;
        line.quantity = q;
        line.price = defaultLinePrice(*m_kind, context);
        line.amount = lineAmount(q, line.price);
        if (!m_kind->tables.lineCost.isEmpty() || !m_kind->tables.lineGift.isEmpty())
            completeLine(*m_kind, context, line);
        // The kind's line fields start from the goods row (a piece rate).
        QVariantMap fields;
        for (const LineFieldDef &f : m_kind->lineFields)
            if (!f.goodsColumn.isEmpty())
                fields.insert(f.name, row.value(f.goodsColumn));
        addPickRow(line, fields);
        ++added;
    }
    return added;
}

void GoodsPicker::addPick(const QString &gSn, double price, double quantity, double amount, const QString &remark)
{
    db::execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph) "
                               "values (?,?,?,?,1,?,?)"),
                {gSn, price, quantity, amount, ctx().gAdminName, remark});
}

// Unlike addPick, which fixes the discount at 1 and sets no cost or gift mark, this stores those
// values from the row. The kind's line fields follow in a second step that needs the new row's id,
// so the id is taken from this very insert.
void GoodsPicker::addPickRow(const LineRow &row, const QVariantMap &fields)
{
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph,ts_cbj,"
                                         "ts_zcb,t_zp) values (?,?,?,?,?,?,?,?,?,?)"),
                          {row.goods, row.price, row.quantity, row.amount, row.discount, ctx().gAdminName, row.remark,
                           row.cost, row.costTotal, row.gift});
    if (!m_kind->lineFields.isEmpty())
        writePickFields(*m_kind, db::lastInsertId(q), fields);
}

// Changes only the values given; discount, cost and gift mark keep what they had. The a_name
// condition makes an id of another operator's pick match nothing.
void GoodsPicker::updatePick(qint64 id, double price, double quantity, double amount, const QString &remark)
{
    db::execSql(QStringLiteral("update jxc_tempspxf set ts_dj=?,ts_sl=?,ts_zje=?,t_ph=? where id=? and a_name=?"),
                {price, quantity, amount, remark, id, ctx().gAdminName});
}

void GoodsPicker::deletePick(qint64 id)
{
    db::execSql(QStringLiteral("delete from jxc_tempspxf where id=? and a_name=?"), {id, ctx().gAdminName});
}

void GoodsPicker::deleteAllPicks() { clearTempData(); }

// Turns the picks into document lines. Reading the picks, inserting the lines, retotalling and
// clearing the picks share one transaction, so they take effect together at tr.commit(). Returns
// false only when the pending document refuses changes; the picks then stay.
bool GoodsPicker::commit()
{
    const DocTables &t = m_kind->tables;
    QString refusal;
    {
        Transaction tr;
        db::execSql(QStringLiteral("delete from jxc_tempspxf where (g_sn='' or g_sn is null) and a_name=?"),
                    {ctx().gAdminName});
        QString number;
        if (m_target.pending) {
            refusal = DocPending(*m_kind).lineChangeRefusal(m_target.headerId);
            number = m_target.number;
        } else if (m_target.entry) {
            number = m_target.entry->claimForNewLines(m_target.documentDate);
        }
        if (refusal.isEmpty() && !number.isEmpty()) {
            // Goods already on this document (of this operator, or of the
            // pending document) are left out where the kind says so; other
            // operators' unsaved lines under the number never count.
            QString skip;
            QVariantList skipBinds;
            if (m_kind->browser.skipGoodsOnDocument) {
                if (m_target.pending) {
                    skip = QStringLiteral(" and g_sn not in (select g_sn from %1 where gl_djh=?)").arg(t.lines);
                    skipBinds << number;
                } else {
                    skip = QStringLiteral(" and g_sn not in (select g_sn from %1 x where %2)")
                               .arg(t.lines, ownLinesWhere(*m_kind, QStringLiteral("x")));
                    skipBinds << number << ctx().gAdminName;
                }
            }
            QString fieldColumns;
            for (const LineFieldDef &f : m_kind->lineFields)
                if (!f.pickColumn.isEmpty())
                    fieldColumns += QLatin1Char(',') + f.pickColumn;
            // Reads in the order of picking, so the lines get the same order on the document. The
            // operator's placeholder stands before those of the skip condition, and the binds are
            // joined in that order.
            const QList<QVariantMap> picks = db::selectRows(
                QStringLiteral("select id,g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,t_ph,ts_cbj,ts_zcb,t_zp%2 from jxc_tempspxf where "
                               "a_name=?%1 order by id")
                    .arg(skip, fieldColumns),
                QVariantList{ctx().gAdminName} + skipBinds);
            LineContext context = lineContext();
            context.source = m_target.pending ? LineSource::Pending : LineSource::Browser;
            for (const QVariantMap &p : picks) {
                LineRow row;
                row.goods = p.value(QStringLiteral("g_sn")).toString();
                row.price = p.value(QStringLiteral("ts_dj")).toDouble();
                row.quantity = p.value(QStringLiteral("ts_sl")).toDouble();
                row.amount = p.value(QStringLiteral("ts_zje")).toDouble();
                // Only a missing discount becomes 1, meaning the full price; a stored 0 stays 0.
                row.discount = p.value(QStringLiteral("ts_dzl")).isNull() ? 1 : p.value(QStringLiteral("ts_dzl")).toDouble();
                row.remark = p.value(QStringLiteral("t_ph")).toString();
                row.gift = p.value(QStringLiteral("t_zp")).toString();
                row.cost = p.value(QStringLiteral("ts_cbj")).toDouble();
                row.costTotal = p.value(QStringLiteral("ts_zcb")).toDouble();
                if (m_kind->completeLine) {
                    // completeLine works from the goods row in the context, so it has to be
                    // replaced for each pick or a line would be completed with the data of the
                    // goods before it.
                    context.goods = goodsRow(row.goods);
                    m_kind->completeLine(context, row);
                    // Where the operator may set the cost, the pick carries
                    // the cost he left in the line dialog: it stays.
                    if (m_kind->lineCostEditable() && !p.value(QStringLiteral("ts_cbj")).isNull()) {
                        row.cost = p.value(QStringLiteral("ts_cbj")).toDouble();
                        row.costTotal = p.value(QStringLiteral("ts_zcb")).toDouble();
                    }
                }
                // The pick's line fields, as the line dialog or the goods set them.
                for (const LineFieldDef &f : m_kind->lineFields)
                    if (!f.pickColumn.isEmpty() && !f.lineColumn.isEmpty())
                        row.flags.insert(f.lineColumn,
                                         f.number ? QVariant(p.value(f.pickColumn).toDouble())
                                                  : QVariant(p.value(f.pickColumn).toString().trimmed()));
                const qint64 lineId = insertLine(*m_kind, number, row);
                if (m_kind->afterLineInsert)
                    m_kind->afterLineInsert(lineId);
            }
            // Waits until all lines are in, as a total taken earlier would miss the later ones,
            // and still belongs to the same transaction.
            if (m_target.pending && m_kind->retotalPending)
                m_kind->retotalPending(m_target.headerId);
            clearTempData();
            tr.commit();
        }
    }
    // Told only after the block above has ended the transaction, so that an open message box does
    // not hold it.
    if (!refusal.isEmpty()) {
        prompt().information(refusal, kTitleSystem, PromptIcon::Information);
        return false;
    }
    return true;
}

void GoodsPicker::discard() { clearTempData(); }

// Collects what the target knows for pricing and completing a line; the caller adds the goods.
// Without a valid document date today's is used. The source is Browser, which commit changes to
// Pending for a pending document.
LineContext GoodsPicker::lineContext() const
{
    LineContext c;
    c.partner = m_target.partner;
    c.warehouse = m_target.warehouse;
    c.warehouseIn = m_target.warehouseIn;
    c.date = m_target.documentDate.isValid() ? m_target.documentDate : QDate::currentDate();
    c.source = LineSource::Browser;
    return c;
}

} // namespace jxc::docframe
