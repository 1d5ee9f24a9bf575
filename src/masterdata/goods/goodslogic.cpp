/*
 * Stores, changes, renumbers and deletes goods items, and posts their opening stock to the ledger.
 * A save runs its refusals first, then asks about a duplicate name, then opens a transaction and
 * tests the code again before writing. Saving a new item inserts the goods row and then posts its
 * opening stock through a LedgerBook, which reads the average cost from that row. Changing an
 * item's code carries the new code through the tables listed in goodsCodeColumns. Deletion
 * collects reasons against it in GoodsRemoval, asks the operator, and checks once more inside the
 * transaction that removes the rows. Picture source files and pictures of replaced or deleted
 * items are removed only after the commit, because a rollback cannot bring a file back.
 */
#include "masterdata/goods/goodslogic.h"

#include "core/base/context.h"
#include "core/db/columntypes.h"
#include "core/db/db.h"
#include "core/db/worktable.h"
#include "core/base/formats.h"
#include "core/books/ledgerbook.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "core/base/searchcode.h"
#include "core/db/statementcache.h"
#include "core/db/transaction.h"
#include "masterdata/handback.h"
#include "masterdata/goods/picture.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>
#include <iterator>
#include <optional>

namespace jxc::masterdata {

namespace {

const int kCodeLength = 32;  // g_sn and g_jm hold 32 characters

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// An empty text stored as '' rather than NULL, as the ledger's readers compare it.
QString text(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// Amounts are rounded to the xsws setting and quantities to cbjs, so a value stored without its
// helper can differ from the others in its last decimals.
double money(double v) { return roundToDecimals(v, ctx().xsws()); }
double quantity(double v) { return roundToDecimals(v, ctx().cbjs()); }

// Only shows the message; the caller still has to return, and has to roll back first if a
// transaction is open.
void refuse(const QString &text) { prompt().information(text); }

// "该商品已发生过业务，单据号：<number> 不能删除！"
QString usedText(const QString &djh)
{
    return QStringLiteral("该商品已发生过业务，单据号：%1 不能删除！").arg(djh);
}

// A line table of a document, plan or processing order and its goods column.
struct DocumentColumn {
    // Table and column names go into the SQL text, since identifiers cannot be bound. A table with
    // two goods columns has two entries, as jxc_planpl has for g_sn and pl_gsn.
    const char *table;
    const char *column;
};

// Purchase receipts and sales first (the lines most items have), then
// every other document, plan and processing table; audited or not.
const DocumentColumn kDocumentColumns[] = {
    {"jxc_jhsp", "g_sn"},     {"jxc_lsxssp", "g_sn"},  {"jxc_thsp", "g_sn"},       {"jxc_xsthsp", "g_sn"},
    {"jxc_scrksp", "g_sn"},   {"jxc_bmlysp", "g_sn"},  {"jxc_kcpdsp", "g_sn"},     {"jxc_dbsp", "g_sn"},
    {"jxc_bssp", "g_sn"},     {"jxc_bysp", "g_sn"},    {"jxc_planlb", "g_sn"},     {"jxc_planpl", "g_sn"},
    {"jxc_planpl", "pl_gsn"}, {"jxc_scjgdlb", "g_sn"}, {"jxc_scjgdpl", "g_sn"},    {"jxc_scjgdpl", "pl_gsn"},
};

// The first value of a select, or nullopt when it yields no row.
std::optional<QString> firstRow(const QString &sql, const QVariantList &binds)
{
    // No row and a row with an empty value stay apart here: saveModify takes nullopt as the sign
    // that the item is gone.
    QSqlQuery q = db::run(sql, binds);
    if (!q.next())
        return std::nullopt;
    return db::fieldText(q, 0);
}

// exceptId leaves the item's own row out, so that saving it under its unchanged name does not
// count as a duplicate. A new item passes 0.
bool nameTaken(const QString &name, qint64 exceptId)
{
    return firstRow(QStringLiteral("select id from jxc_goods where g_name=? and id<>? limit 1"), {name, exceptId})
        .has_value();
}

} // namespace

// The position in this list is the commission kind that is stored, 0 to 3. Both saves clamp to
// that range and store a commission of 0 for kind 0, so reordering the texts would change the
// meaning of stored rows.
QStringList goodsCommissionKindTexts()
{
    return {QStringLiteral("不提成"), QStringLiteral("按件数提成"), QStringLiteral("按金额比例提成"),
            QStringLiteral("按毛利提成")};
}

// Stands in for the goods code on material rows entered before the new item has one. For an
// operator named "op" it is "-1op"; saveNew moves those rows to the real code or deletes them, and
// refusals recognises the "-1" prefix.
QString provisionalMaterialKey() { return QStringLiteral("-1") + ctx().gAdminName; }

// --- values ----------------------------------------------------------------------------------

QString GoodsLogic::codeFromName(const QString &name) { return getPyjm(name.trimmed()).left(kCodeLength); }

// Both saves work out g_jm again from the name through this method, so it follows a renamed item.
QString GoodsLogic::searchCodeOf(const QString &name) { return getPyjm(name.trimmed()).left(kCodeLength); }

double GoodsLogic::storedAverage(double average, double purchasePrice)
{
    // An average of 0 counts as not set and takes the purchase price: 0 with a price of 12.5 gives
    // 12.5, while 11.2 with the same price stays 11.2.
    return average != 0 ? money(average) : money(purchasePrice);
}

double GoodsLogic::storedPurchasePrice(double purchasePrice, double average)
{
    // The counterpart of storedAverage: a purchase price of 0 takes the average if there is one.
    // With both at 0 the result is 0.
    return money(purchasePrice == 0 && average != 0 ? average : purchasePrice);
}

QVariantMap GoodsLogic::goodsRow(qint64 id)
{
    // The left join keeps an item whose class row is missing, with gc_name null. An empty map
    // means that no item has this id.
    const QList<QVariantMap> rows = db::selectRows(
        QStringLiteral("select a.*,b.gc_name from jxc_goods a left join jxc_goodsclass b on a.gc_sn=b.gc_sn "
                       "where a.id=? limit 1"),
        {id});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

QVariantMap GoodsLogic::goodsRowOfCode(const QString &code)
{
    // Should several rows match the code, the one with the lowest id is returned.
    const QList<QVariantMap> rows = db::selectRows(
        QStringLiteral("select a.*,b.gc_name from jxc_goods a left join jxc_goodsclass b on a.gc_sn=b.gc_sn "
                       "where a.g_sn=? order by a.id limit 1"),
        {code});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

bool GoodsLogic::isCodeTaken(const QString &code, qint64 exceptId)
{
    // Each save calls this twice: once before the transaction for an early message, and once
    // inside it for the decision that counts.
    return firstRow(QStringLiteral("select id from jxc_goods where g_sn=? and id<>? limit 1"), {code, exceptId})
        .has_value();
}

QString GoodsLogic::checkCommonFields(const GoodsInput &in)
{
    // Returns the text of the first failed check, or an empty string when all pass. A unit, shelf
    // or colour equal to its reserved list text is turned down, so that this text is not stored as
    // a value.
    if (in.name.trimmed().isEmpty())
        return kGoodsNameRequiredText;
    if (in.unit == kNewUnitItem)
        return kGoodsUnitWrongText;
    if (in.shelf.trimmed() == kGoodsNewShelfItem)
        return kGoodsShelfWrongText;
    if (in.colour.trimmed() == kGoodsNewColourItem)
        return kGoodsColourWrongText;
    return {};
}

// --- new item ----------------------------------------------------------------------------------

QString GoodsLogic::saveNew(const GoodsInput &in, const PictureChoice &picture) const
{
    // Returns the stored code, or an empty string when the save was refused or the operator
    // declined. The two cannot be confused, because an empty code is itself refused.
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    QString refusal;
    if (in.className.isEmpty() || in.classSn.isEmpty())
        refusal = kGoodsClassRequiredText;
    else if (code.isEmpty())
        refusal = kGoodsCodeRequiredText;
    else
        refusal = checkCommonFields(in);
    // Each further check runs only while nothing has been refused, so the operator sees one
    // message and the database and the picture are not consulted needlessly.
    if (refusal.isEmpty() && isCodeTaken(code))
        refusal = kGoodsCodeExistsText;
    // Tried before anything is written, so a picture that cannot be stored is reported as a plain
    // refusal and not as a failure in the middle of the transaction.
    if (refusal.isEmpty() && !picture.source.isEmpty() && !pictures::canStore(picture.source))
        refusal = kGoodsPictureUnreadableText;
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return {};
    }
    // Asked before the transaction opens, so no transaction waits on the operator's answer.
    if (in.warnSameName && nameTaken(name, 0) && !prompt().question(kGoodsSameNameAddQuestion))
        return {};

    // The order matters: the price may come from the average, and the average then from that
    // price. Purchase 0 with average 8 stores 8 for both, purchase 10 with average 0 stores 10 for
    // both, and 10 with 8 stay as they are.
    const double price = storedPurchasePrice(in.purchasePrice, in.averageCost);
    const double average = storedAverage(in.averageCost, price);
    const double stock = quantity(in.openingStock);
    const QString provisional = provisionalMaterialKey();
    {
        Transaction tx;
        // The code is decided here, inside the write: another operator's
        // save of the same code between the check above and now loses.
        if (isCodeTaken(code)) {
            // Rolled back before the message is shown, so the transaction does not stay open while
            // the operator reads it.
            tx.rollback();
            refuse(kGoodsCodeExistsText);
            return {};
        }
        // A kind outside the list is pulled to its nearest end: -1 becomes 0 and 7 becomes 3.
        const int kind = qBound(0, in.commissionKind, 3);
        // Binding is by position: 31 bound values, then 14 constants, for 45 columns. A new column
        // has to go into the names, the values and the bind list at the same place. The one price
        // fills g_jj, g_scjj and g_cbj; only g_pjjj takes the average.
        db::execSql(
            QStringLiteral(
                "insert into jxc_goods (g_sn,g_name,g_jm,gc_cid,gc_sn,gg_name,dw_name,color_name,hj_name,g_sccs,"
                "g_bz,g_sptm,g_jj,g_scjj,g_cbj,g_pjjj,g_hyj,g_kc,g_zdkc,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_tsjf,"
                "g_tclb,g_tc,g_tssp,g_iszp,ghs_sn,g_jy,g_cgpl,g_xspl,g_jgpl,g_plpl,g_tjsp,g_dzll,g_clxs,g_tjqx,"
                "g_dxdz,g_tj,g_tym,g_tcje,g_yjlx) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                "?,?,?,0,0,0,0,0,0,1,0,0,0,0,NULL,NULL,NULL)"),
            {code, name, searchCodeOf(name), in.classCid, in.classSn, in.spec.trimmed(), in.unit, in.colour,
             in.shelf, in.origin.trimmed(), in.remark.trimmed(), in.barcode.trimmed(), price, price, price, average,
             money(in.totalCost), stock, in.minStock, money(in.salePrice), money(in.levelPrices[0]),
             money(in.levelPrices[1]), money(in.levelPrices[2]), money(in.levelPrices[3]),
             money(in.levelPrices[4]), money(in.pieceRate), kind,
             kind == 0 ? 0.0 : roundToDecimals(in.commission, 2), in.composite ? 1 : 0, in.gift ? 1 : 0,
             getDefaultGhsSn()});
        // A composite item takes over the material rows this operator entered under the
        // provisional key. For any other item they are deleted, or they would turn up in the
        // operator's next new composite item.
        if (in.composite)
            db::execSql(QStringLiteral("update jxc_plxx set g_sn=? where g_sn=? and a_name=?"),
                        {code, provisional, ctx().gAdminName});
        else
            db::execSql(QStringLiteral("delete from jxc_plxx where g_sn=? and a_name=?"),
                        {provisional, ctx().gAdminName});
        // Has to follow the insert, because postOpeningStock reads the average from the goods row
        // and throws if there is none. Date, partner and handler are left unset here, so the date
        // becomes today and the handler the default user.
        LedgerBook book;
        OpeningStock opening;
        opening.gSn = code;
        opening.ckSn = in.openingWarehouse;
        opening.quantity = stock;
        opening.note = in.remark.trimmed();
        postOpeningStock(book, opening);
        // Writes what the book still holds back; it has to happen before the commit to be part of
        // the same transaction.
        book.finish();
        // The picture is written last before the commit: an item whose
        // picture cannot be stored is not saved either.
        if (!picture.source.isEmpty())
            pictures::storeGoodsPicture(picture.source, code);
        tx.commit();
    }
    // The source file goes only once the item is committed, so a failed save leaves the operator's
    // picture where it was.
    if (!picture.source.isEmpty() && picture.dropSource)
        QFile::remove(picture.source);
    return code;
}

// --- modify ---------------------------------------------------------------------------------------

bool GoodsLogic::saveModify(qint64 id, const GoodsInput &in, const PictureChoice &picture) const
{
    // Returns true only after the commit. A refusal, a declined question or an item deleted in the
    // meantime gives false.
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    QString refusal;
    if (code.isEmpty())
        refusal = kGoodsCodeRequiredText;
    else if (in.className.isEmpty() || in.classSn.isEmpty())
        refusal = kGoodsClassRequiredText;
    else
        refusal = checkCommonFields(in);
    if (refusal.isEmpty() && isCodeTaken(code, id))
        refusal = kGoodsCodeTakenText;
    if (refusal.isEmpty() && !picture.source.isEmpty() && !pictures::canStore(picture.source))
        refusal = kGoodsPictureUnreadableText;
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return false;
    }
    if (in.warnSameName && nameTaken(name, id) && !prompt().question(kGoodsSameNameModiQuestion))
        return false;

    // Declared outside the transaction's block because the picture clean-up after the commit still
    // needs the old code.
    QString codeBefore;
    {
        Transaction tx;
        // The code is read again from the database, since another operator may have deleted or
        // renumbered the item while it was being edited. Renumbering must start from the code the
        // other tables hold now.
        const std::optional<QString> stored =
            firstRow(QStringLiteral("select g_sn from jxc_goods where id=?"), {id});
        QString refusedInside;
        if (!stored)
            refusedInside = kGoodsGoneText;
        else if (isCodeTaken(code, id))
            refusedInside = kGoodsCodeTakenText;
        if (!refusedInside.isEmpty()) {
            tx.rollback();
            refuse(refusedInside);
            return false;
        }
        codeBefore = stored->trimmed();
        // The average cost as stored now: postings of other operators since
        // the editor opened are kept.
        const double storedAvg =
            db::getSqlValue(QStringLiteral("select g_pjjj from jxc_goods where id=?"), {id}).toDouble();
        // Unlike in saveNew, a purchase price of 0 is stored as 0 and is not filled from the
        // average. The new price reaches the average only when the stored one is 0: with 11.2
        // stored, a new price of 12.5 leaves 11.2. The average cost, total cost and opening stock
        // of the input are not used here.
        const double price = money(in.purchasePrice);
        const int kind = qBound(0, in.commissionKind, 3);
        // This already puts the new code into the goods row itself; renumberGoods, called further
        // down, changes only the tables that refer to it.
        db::execSql(
            QStringLiteral("update jxc_goods set gc_cid=?,gc_sn=?,g_name=?,g_jm=?,g_sptm=?,gg_name=?,g_sccs=?,g_bz=?,"
                           "dw_name=?,color_name=?,hj_name=?,g_zdkc=?,g_jj=?,g_scjj=?,g_pjjj=?,g_sj=?,g_sj1=?,"
                           "g_sj2=?,g_sj3=?,g_sj4=?,g_sj5=?,g_tssp=?,g_iszp=?,g_tsjf=?,g_tclb=?,g_tc=?,g_sn=? "
                           "where id=?"),
            {in.classCid, in.classSn, name, searchCodeOf(name), in.barcode.trimmed(), in.spec.trimmed(),
             in.origin.trimmed(), in.remark.trimmed(), in.unit, in.colour, in.shelf, in.minStock, price, price,
             storedAverage(storedAvg, price), money(in.salePrice), money(in.levelPrices[0]),
             money(in.levelPrices[1]), money(in.levelPrices[2]), money(in.levelPrices[3]),
             money(in.levelPrices[4]), in.composite ? 1 : 0, in.gift ? 1 : 0, money(in.pieceRate), kind,
             kind == 0 ? 0.0 : roundToDecimals(in.commission, 2), code, id});
        // Runs before the renumbering, while the material rows still carry the old code.
        if (!in.composite)
            db::execSql(QStringLiteral("delete from jxc_plxx where g_sn=?"), {codeBefore});
        if (code != codeBefore)
            renumberGoods(codeBefore, code);
        // The picture follows the code before the commit: when it cannot be
        // written or moved, the item keeps its code and record as they were.
        bool moved = false;
        // A new picture is stored straight under the new code, and the old code's file is left
        // until after the commit. Without a new picture the existing one, if there is one, is
        // renamed.
        if (!picture.source.isEmpty()) {
            pictures::storeGoodsPicture(picture.source, code);
        } else if (code != codeBefore && pictures::hasPicture(codeBefore)) {
            pictures::renameGoodsPicture(codeBefore, code);
            moved = true;
        }
        // A rollback does not undo a file rename, so when the commit fails the picture is moved
        // back to the code the database still has. The exception is passed on so that the caller
        // learns the save failed.
        try {
            tx.commit();
        } catch (...) {
            if (moved)
                pictures::renameGoodsPicture(code, codeBefore);
            throw;
        }
    }
    // A new picture under a new code replaces the one under the old code.
    if (!picture.source.isEmpty() && code != codeBefore)
        pictures::removeGoodsPicture(codeBefore);
    if (!picture.source.isEmpty() && picture.dropSource)
        QFile::remove(picture.source);
    return true;
}

// --- renumbering ------------------------------------------------------------------------------------

const QList<CodeColumn> &GoodsLogic::goodsCodeColumns()
{
    // Built on the first call and kept, so the returned reference stays valid. jxc_goods is absent
    // because saveModify changes that row itself. A new table that stores a goods code has to be
    // added here, or its rows keep the old code after a renumbering; if it holds business lines,
    // kDocumentColumns needs it too.
    static const QList<CodeColumn> columns{
        {QStringLiteral("jxc_goodslist"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_jhsp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_thsp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_lsxssp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_xsthsp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_plxx"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_plxx"), QStringLiteral("pl_gsn")},
        {QStringLiteral("jxc_scrksp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_bmlysp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_kcpdsp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_khbj"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_dbsp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_kcsp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_planlb"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_planpl"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_planpl"), QStringLiteral("pl_gsn")},
        {QStringLiteral("jxc_scjgdlb"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_scjgdpl"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_scjgdpl"), QStringLiteral("pl_gsn")},
        // Loss and overflow lines and the label queue.
        {QStringLiteral("jxc_bssp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_bysp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_tm"), QStringLiteral("g_sn")},
        // Work and scratch rows: documents being composed, the suspended
        // sale, processing materials, report results, the reserved copy of
        // bills of materials.
        {QStringLiteral("jxc_tempspxf"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_lsxssptemp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_scjgdpltmp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_scjgdpltmp"), QStringLiteral("pl_gsn")},
        {QStringLiteral("jxc_jxchz"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_plxxtmp"), QStringLiteral("g_sn")},
        {QStringLiteral("jxc_plxxtmp"), QStringLiteral("pl_gsn")},
    };
    return columns;
}

void GoodsLogic::renumberGoods(const QString &oldCode, const QString &newCode)
{
    // Covers all the columns, so that a failure halfway does not leave some tables on the old code
    // and some on the new. saveModify calls this with its own transaction already open.
    Transaction tx;
    QSqlDatabase database = db::conn();
    for (const CodeColumn &c : goodsCodeColumns()) {
        // jxc_lsxssptemp is missing from databases older than its routine.
        if (!db::tableExists(database, c.table))
            continue;
        // Only the table and column names, which come from the fixed list, are put into the text;
        // both codes are bound.
        db::execSql(QStringLiteral("update %1 set %2=? where %2=?").arg(c.table, c.column), {newCode, oldCode});
    }
    tx.commit();
}

// --- opening stock --------------------------------------------------------------------------------------

qint64 GoodsLogic::postOpeningStock(LedgerBook &book, const OpeningStock &stock)
{
    // The coalesce turns a null average into 0, so an invalid value can only mean that the goods
    // row is missing.
    const QVariant stored =
        book.value(QStringLiteral("select coalesce(g_pjjj,0) from jxc_goods where g_sn=? limit 1"), {stock.gSn});
    if (!stored.isValid())
        throw AppError(QStringLiteral("商品%1不存在，不能建立期初库存！").arg(stock.gSn));
    const double average = stored.toDouble();
    const double qty = roundToDecimals(stock.quantity, book.params().cbjs);
    const QString date = stock.date.isEmpty() ? today() : stock.date;
    const QString ckSn = text(stock.ckSn);

    // Without a warehouse no stock row is touched, but the ledger row below is written all the
    // same.
    if (!ckSn.isEmpty())
        book.addStock(stock.gSn, ckSn, qty, 0, average);

    // An opening row has the flag "qc" and an empty document number. The flag is what lets
    // refusals ignore it when the item is to be deleted. The amount is average times quantity, so
    // 10 pieces at 3.5 give 35, and the profit is 0.
    LedgerRowInput row;
    row.flag = QStringLiteral("qc");
    row.djh = text({});
    row.kdrq = date;
    row.gSn = stock.gSn;
    row.ckSn = ckSn;
    row.dj = average;
    row.sl = qty;
    row.zje = average * qty;
    row.lr = 0;
    row.sysl = qty;
    row.aName = ctx().gAdminName;
    row.partnerSn = text(stock.partnerSn);
    row.partnerName = text(stock.partnerName);
    row.note = text(stock.note);
    row.fdmc = text({});
    row.gXlh = text({});
    row.provisionalAverage = average;
    const qint64 id = book.insertRow(row);
    const QString handler = stock.handlerName.isEmpty() ? getDefaultUserName() : stock.handlerName;
    // The inserted row is found again by its id to set these two columns; the batch form writes
    // them directly in its insert.
    book.exec(QStringLiteral("update jxc_goodslist set gl_dzl=1,u_name=? where id=?"), {handler, id});
    // The opening entry may be dated before existing rows, so the running values have to be worked
    // out again from its date onwards.
    book.recalc(stock.gSn, ckSn, date);
    return id;
}

qint64 GoodsLogic::postOpeningStock(const OpeningStock &stock)
{
    // For a single entry outside other work: it brings its own transaction and book, and finishes
    // the book before committing. Callers that already have a book use the other overload.
    Transaction tx;
    LedgerBook book;
    const qint64 id = postOpeningStock(book, stock);
    book.finish();
    tx.commit();
    return id;
}

// Gives the same result as posting the entries one at a time, with far fewer statements. The
// caller owns the transaction and has to call finish on the book afterwards, as neither path
// through this method does so at its end.
void GoodsLogic::postOpeningStocks(LedgerBook &book, const std::vector<OpeningStock> &stocks)
{
    {
        // A second entry of a goods and warehouse builds on the first one's
        // stock and walk: entry by entry, as the first form does.
        QSet<QPair<QString, QString>> pairs;
        for (const OpeningStock &s : stocks) {
            // Lower-cased because the temporary table compares both codes without regard to case:
            // "A1" and "a1" in one warehouse are the same stock row and have to take the
            // entry-by-entry path.
            const QPair<QString, QString> key{s.gSn.toLower(), text(s.ckSn).toLower()};
            if (pairs.contains(key)) {
                for (const OpeningStock &each : stocks)
                    postOpeningStock(book, each);
                return;
            }
            pairs.insert(key);
        }
    }
    if (stocks.empty())
        return;
    // What the book holds back is written first: the statements below
    // change stock and ledger rows it may be walking.
    book.finish();

    // The goods' averages, in one read; a missing goods item writes nothing.
    std::vector<double> averages;
    averages.reserve(stocks.size());
    {
        // The codes travel as one JSON array. Ordering by j.key returns the averages in entry
        // order, so averages[i] belongs to stocks[i], and on a missing item averages.size() is the
        // index of the entry to name. The exception comes before any row of the batch is written.
        QJsonArray codes;
        for (const OpeningStock &s : stocks)
            codes.append(s.gSn);
        for (auto q = book.read(QStringLiteral("select (select coalesce(g_pjjj,0) from jxc_goods where g_sn=j.value "
                                               "limit 1) from json_each(?) j order by j.key"),
                                {QString::fromUtf8(QJsonDocument(codes).toJson(QJsonDocument::Compact))});
             q.next();) {
            if (q.isNull(0))
                throw AppError(QStringLiteral("商品%1不存在，不能建立期初库存！").arg(stocks[averages.size()].gSn));
            averages.push_back(q.number(0));
        }
    }

    // The entries with their figures. The running values are those of a
    // goods and warehouse without earlier rows; the walk below corrects the
    // others, so for most entries it has nothing left to write.
    // Its columns carry the schema's declarations (a server's table needs a
    // type for each; there they are spelled as the server's schema spells
    // them: db::columnType).
    static const std::pair<const char *, const char *> stageColumns[] = {
        {"seq", "INTEGER"}, {"g_sn", "TEXT COLLATE NOCASE"}, {"ck_sn", "TEXT COLLATE NOCASE"}, {"qty", "REAL"},
        {"zje", "REAL"},    {"avg", "REAL"},                 {"kdrq", "TEXT"},                 {"note", "TEXT"},
        {"ghs_sn", "TEXT"}, {"ghs_name", "TEXT"},            {"u_name", "TEXT"},               {"kc", "REAL"},
        {"pjjj", "REAL"},   {"kczje", "REAL"}};
    {
        // Created only if the connection does not have it yet. The insert below names no columns,
        // so its 14 placeholders have to match the order of stageColumns.
        QStringList columns;
        for (const auto &[name, declared] : stageColumns)
            columns << QLatin1String(name) + QLatin1Char(' ') + db::declaredColumnType(book.database(), QLatin1String(declared));
        book.exec(QStringLiteral("create temp table if not exists jxc_qcbatch (%1)").arg(columns.join(u',')));
    }
    // The table outlives a single call, so rows left by a call that failed halfway would otherwise
    // be posted again.
    db::emptyTemporaryTable(book.database(), QStringLiteral("jxc_qcbatch"));
    const QString defaultHandler = getDefaultUserName();
    const CostParams &params = book.params();
    // One short statement per entry, kept prepared and run through SQLite's
    // own interface: binding thousands of values to one statement costs
    // more than it saves.
    const QString stage = QStringLiteral("insert into temp.jxc_qcbatch values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (size_t i = 0; i < stocks.size(); ++i) {
        const OpeningStock &s = stocks[i];
        const double average = averages[i];
        const double qty = roundToDecimals(s.quantity, params.cbjs);
        const double amount = average * qty;
        // Starts from a quantity and value of 0 at the goods' average, as if this were the first
        // row of its goods and warehouse.
        const LedgerState state = ledgerStep({0.0, average, 0.0}, QStringLiteral("qc"), storedNumber(qty),
                                             storedNumber(amount), storedNumber(average), params);
        book.write(stage, {qlonglong(i), s.gSn, text(s.ckSn), qty, amount, average,
                          s.date.isEmpty() ? today() : s.date, text(s.note), text(s.partnerSn), text(s.partnerName),
                          s.handlerName.isEmpty() ? defaultHandler : s.handlerName, state.quantity, state.average,
                          state.value});
    }

    // Stock rows: those that exist take the quantity, the others are
    // inserted at the goods' average (which the walk then finds written).
    struct NewStock {
        QString gSn;
        QString ckSn;
        double cost;
    };
    // Has to be read before the insert below, after which the "not exists" would find nothing left
    // to report.
    std::vector<NewStock> inserted;
    {
        for (auto q = book.read(QStringLiteral("select t.g_sn,t.ck_sn,t.seq from temp.jxc_qcbatch t where t.ck_sn<>'' "
                                               "and not exists (select 1 from jxc_kcsp k where k.g_sn=t.g_sn and "
                                               "k.ck_sn=t.ck_sn)"));
             q.next();)
            inserted.push_back({q.text(0), q.text(1), averages[size_t(q.integer(2))]});
    }
    // Existing rows are updated before the missing ones are inserted. The other way round, a row
    // just inserted with 10 would match the update as well and end up with 20.
    book.exec(QStringLiteral("update jxc_kcsp set kc_sl=%1,kc_xssl=%2 from temp.jxc_qcbatch t where t.ck_sn<>'' and "
                             "jxc_kcsp.ck_sn=t.ck_sn and jxc_kcsp.g_sn=t.g_sn")
                  .arg(db::storedSum(QStringLiteral("coalesce(jxc_kcsp.kc_sl,0)+t.qty")),
                       db::storedSum(QStringLiteral("coalesce(jxc_kcsp.kc_xssl,0)+0"))));
    book.exec(QStringLiteral("insert into jxc_kcsp (kc_sl,kc_cbj,kc_xssl,g_sn,ck_sn) select t.qty,t.avg,0,t.g_sn,t.ck_sn "
                             "from temp.jxc_qcbatch t where t.ck_sn<>'' and not exists (select 1 from jxc_kcsp k where "
                             "k.g_sn=t.g_sn and k.ck_sn=t.ck_sn) order by t.seq"));
    // The insert went past the book, so the book is told the cost each new stock row now has.
    for (const NewStock &s : inserted)
        book.noteStockCost(s.gSn, s.ckSn, s.cost);

    // The "qc" rows in entry order, as the first form writes them.
    const qint64 before = book.value(QStringLiteral("select coalesce(max(id),0) from jxc_goodslist")).toLongLong();
    // A null of type double for gl_cbj and gl_zcb, which these opening rows leave without a value.
    const QVariant none(QMetaType(QMetaType::Double));
    // Name, search code, unit, specification and colour are copied from the goods row into the
    // ledger row. The join goes through one rowid picked with limit 1, so each staged entry yields
    // exactly one ledger row.
    book.exec(QStringLiteral(
                  "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,"
                  "gl_sl,gl_zje,gl_lr,gl_cbj,gl_zcb,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,"
                  "gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,t_ph,t_zp,t_scrq,g_xlh,ck_sn,ck_name,u_name,id2,gl_djh2,"
                  "gl_dzl) "
                  "select 'qc','',t.kdrq,t.g_sn,d.g_name,d.g_jm,d.dw_name,d.gg_name,d.color_name,t.avg,t.qty,t.zje,0,?,?,"
                  "?,t.ghs_sn,t.ghs_name,t.qty,'',0,t.note,t.kc,t.pjjj,t.kczje,?,?,0,0,?,?,?,'',t.ck_sn,"
                  "(select ck_name from jxc_ckxx where ck_sn=t.ck_sn limit 1),t.u_name,NULL,?,1 "
                  "from temp.jxc_qcbatch t left join jxc_goods d on d.rowid=(select rowid from jxc_goods where "
                  "g_sn=t.g_sn limit 1) order by t.seq"),
              {none, none, ctx().gAdminName, ctx().gAdminName, today(), QString(), QString(), QString(), QString()});
    db::emptyTemporaryTable(book.database(), QStringLiteral("jxc_qcbatch"));

    // One read of every walk, then each goods and warehouse recalculated.
    book.preloadDocument(QStringLiteral(""), before + 1);
    // The defaults for date and warehouse have to be the same as those staged above, or the
    // recalculation would start from another date or warehouse than the row just written.
    for (const OpeningStock &s : stocks)
        book.recalc(s.gSn, text(s.ckSn), s.date.isEmpty() ? today() : s.date);
}

// --- delete ------------------------------------------------------------------------------------------------

namespace {

// A list of codes as one bound value, read back with json_each.
QString codeList(const QStringList &codes)
{
    // Two codes become ["A1","B2"]. The statement text is the same for any number of codes, so a
    // cached statement can be used again.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(codes)).toJson(QJsonDocument::Compact));
}

} // namespace

GoodsRemoval::GoodsRemoval() : m_cache(std::make_unique<db::StatementCache>())
{
    // Looked up once per object, because a query on a missing jxc_lsxssptemp would fail.
    m_suspendedSales = db::tableExists(db::conn(), QStringLiteral("jxc_lsxssptemp"));
}

// Defined here, where StatementCache is a complete type, as the unique_ptr needs that to destroy
// it.
GoodsRemoval::~GoodsRemoval() = default;

// Returns those of the codes that have a goods row, in the spelling the caller passed and not the
// stored one.
QSet<QString> GoodsRemoval::stored(const QStringList &codes)
{
    QSet<QString> found;
    if (codes.isEmpty())
        return found;
    for (auto r = m_cache->read(QStringLiteral("select j.value from json_each(?) j where exists (select 1 from "
                                               "jxc_goods g where g.g_sn=j.value)"),
                                {codeList(codes)});
         r.next();)
        found.insert(r.text(0));
    return found;
}

QHash<QString, QString> GoodsRemoval::firstNumbers(const QString &table, const QString &column,
                                                   const QStringList &codes, const QString &extra)
{
    QHash<QString, QString> found;
    if (codes.isEmpty())
        return found;
    // The inner select finds the lowest id per code and the outer one reads that row's document
    // number, so a code on rows 7 and 12 reports the number of row 7. The text in extra is
    // appended to the where clause and has to begin with " and".
    for (auto r = m_cache->read(
             QStringLiteral("select f.c,(select gl_djh from %1 where id=f.m) from (select %2 as c,min(id) as m from %1 "
                            "where %2 in (select value from json_each(?))%3 group by %2) f")
                 .arg(table, column, extra),
             {codeList(codes)});
         r.next();)
        found.insert(r.text(0), r.text(1));
    return found;
}

QHash<QString, GoodsLogic::DeleteRefusal> GoodsRemoval::refusals(const QStringList &codes)
{
    // Holds only the codes that may not be deleted; a code without an entry was passed by every
    // check. That is why callers can read value(code).text and take an empty text as consent.
    QHash<QString, GoodsLogic::DeleteRefusal> refused;
    QStringList open;  // the codes no check has refused yet
    for (const QString &c : codes) {
        if (c == kPseudoGoods)
            refused.insert(c, {QStringLiteral("该商品是系统内置商品，不能删除！"), false});
        else
            open << c;
    }
    open.removeDuplicates();
    // Each check over the codes the checks before it left, in this order:
    // purchase receipts and sales (the lines most items have), the ledger's
    // own postings (opening rows aside), every other document, plan and
    // processing table (audited or not), the suspended sale, and last
    // another product's material list.
    const auto refuseUsed = [&](const QHash<QString, QString> &numbers) {
        if (numbers.isEmpty())
            return;
        for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
            refused.insert(it.key(), {usedText(it.value()), false});
        // A refused code leaves the list, so it keeps its first reason and the later queries have
        // fewer codes to look for.
        open.removeIf([&numbers](const QString &c) { return numbers.contains(c); });
    };
    const auto documentCheck = [&](size_t i) {
        refuseUsed(firstNumbers(QString::fromLatin1(kDocumentColumns[i].table),
                                QString::fromLatin1(kDocumentColumns[i].column), open));
    };
    // Entries 0 and 1 are purchase receipts and sales; they are addressed by position here and the
    // loop below starts at 2, so the order of kDocumentColumns matters.
    documentCheck(0);
    documentCheck(1);
    // Opening rows alone do not block a deletion, and deleteRows removes them. The coalesce makes
    // a row with a null flag count as used; a bare comparison with null would drop it from the
    // result.
    refuseUsed(firstNumbers(QStringLiteral("jxc_goodslist"), QStringLiteral("g_sn"), open,
                            QStringLiteral(" and coalesce(gl_flag,'')<>'qc'")));
    for (size_t i = 2; i < std::size(kDocumentColumns); ++i)
        documentCheck(i);
    if (m_suspendedSales && !open.isEmpty()) {
        QHash<QString, QString> suspended;
        // A suspended sale is reported without a document number, so a fixed phrase takes the
        // number's place in the message.
        for (auto r = m_cache->read(QStringLiteral("select distinct g_sn from jxc_lsxssptemp where g_sn in "
                                                   "(select value from json_each(?))"),
                                    {codeList(open)});
             r.next();)
            suspended.insert(r.text(0), QStringLiteral("（暂存的销售单）"));
        refuseUsed(suspended);
    }
    if (open.isEmpty())
        return refused;
    // The first row (by id) of another product's list that names it.
    for (auto r = m_cache->read(
             QStringLiteral("select p.pl_gsn,p.g_sn,(select g_name from jxc_goods where g_sn=p.g_sn limit 1) from "
                            "jxc_plxx p where p.id in (select min(id) from jxc_plxx where pl_gsn in (select value from "
                            "json_each(?)) and g_sn<>pl_gsn group by pl_gsn)"),
             {codeList(open)});
         r.next();) {
        // An item's own list does not count, since the query leaves out rows where g_sn equals
        // pl_gsn. A product without a name whose key begins with "-1" is a new item still being
        // entered, for which a name and code would tell the operator nothing.
        const QString product = r.text(1);
        const QString productName = r.text(2);
        const QString text = productName.isEmpty() && product.startsWith(QStringLiteral("-1"))
            ? QStringLiteral("该商品正被用作新增商品的配料，不能删除！")
            : QStringLiteral("该商品是商品“%1”（%2）的配料，不能删除！").arg(productName, product);
        // The second value is true only for this reason, so a caller can tell use in a material
        // list from use in documents or as a built-in item.
        refused.insert(r.text(0), {text, true});
    }
    return refused;
}

// Checks nothing itself: it deletes every ledger row of the codes, not just the opening ones, so
// refusals has to have passed them first. Pictures are left to the caller.
void GoodsRemoval::deleteRows(const QStringList &codes)
{
    if (codes.isEmpty())
        return;
    Transaction tx;
    const QVariantList list{codeList(codes)};
    // The material lists, opening rows and stock rows; the customer prices
    // and queued labels, so that an item added later under the same code
    // does not inherit them; then the goods rows.
    for (const char *table : {"jxc_plxx", "jxc_goodslist", "jxc_kcsp", "jxc_khbj", "jxc_tm", "jxc_goods"})
        m_cache->write(QStringLiteral("delete from %1 where g_sn in (select value from json_each(?))")
                           .arg(QString::fromLatin1(table)),
                       list);
    tx.commit();
}

// Answers from the state at this moment and locks nothing in, which is why removeGoods asks again.
QString GoodsLogic::deleteRefusal(const QString &gSn) { return GoodsRemoval().refusals({gSn}).value(gSn).text; }

QString GoodsLogic::removeGoods(const QString &gSn)
{
    {
        // The check is repeated inside the transaction because a document may have used the item
        // while the operator was answering the question. A refusal returns before anything is
        // deleted.
        Transaction tx;
        GoodsRemoval removal;
        const QString refusal = removal.refusals({gSn}).value(gSn).text;
        if (!refusal.isEmpty())
            return refusal;
        removal.deleteRows({gSn});
        tx.commit();
    }
    // After the commit, so that a deletion that fails does not cost the item its picture.
    pictures::removeGoodsPicture(gSn);
    return {};
}

bool GoodsLogic::deleteGoods(const QString &gSn) const
{
    // An empty code or the built-in item gives false without a message.
    if (gSn.isEmpty() || gSn == kPseudoGoods)
        return false;
    // Checked before the question, so the operator is not asked to confirm something that will be
    // refused. The result of removeGoods below is still tested, as the answer may have changed
    // since.
    QString refusal = deleteRefusal(gSn);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return false;
    }
    if (!prompt().question(kGoodsDeleteQuestion))
        return false;
    refusal = removeGoods(gSn);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return false;
    }
    ctx().gPicName.clear();
    return true;
}

} // namespace jxc::masterdata
