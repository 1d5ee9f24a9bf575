/*
 * Keeps the component lines of a product in jxc_plxx: single adds, changes and deletes, a copy
 * from another product's list, and an import in two steps. Read methods hand back SQL with its
 * binds in placeholder order, so clause and bind have to be added together. The import first
 * writes each non-blank sheet row with a verdict to jxc_tempspxf under the operator's name, and
 * importStaged then turns the accepted rows into lines. The single add, the staging and the final
 * import share isListed as their duplicate test, while copyFrom does that test inside its SQL.
 */
#include "masterdata/goods/plxxlogic.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "masterdata/goods/goodslogic.h"
#include "sheet/sheetreader.h"

#include <QSet>
#include <QSqlQuery>

namespace jxc::masterdata {

namespace {

// Quantities are rounded to this many decimals before they are written: 2/3 is stored as 0.666667.
const int kQuantityDecimals = 6;  // pl_sl

// "and a.a_name=?" for the provisional list of the operator.
QString operatorClause(const QString &alias, bool operatorsOnly, QVariantList &binds)
{
    // Without the restriction both the text and the binds stay untouched, so the caller's SQL
    // remains valid with an empty %1.
    if (!operatorsOnly)
        return {};
    // The name goes to the end of binds, so the caller must already have added the values of every
    // placeholder that stands before the clause.
    binds << ctx().gAdminName;
    return QStringLiteral(" and %1a_name=?").arg(alias);
}

// Has no operator filter: a component counts as listed whoever wrote the line, even where the
// caller's own list shows one operator's lines.
bool isListed(const QString &productKey, const QString &component)
{
    QSqlQuery q = db::run(QStringLiteral("select id from jxc_plxx where g_sn=? and pl_gsn=? limit 1"),
                          {productKey, component});
    return q.next();
}

// The stored code of a goods item and whether it is disabled; '' when none.
struct GoodsState {
    QString code;
    bool disabled = false;
};

// Should a code occur on several goods rows, the one with the lowest id decides. A null g_jy
// counts as not disabled, and an empty code in the result is the sign for "not found".
GoodsState goodsState(const QString &code)
{
    QSqlQuery q =
        db::run(QStringLiteral("select g_sn,coalesce(g_jy,0) from jxc_goods where g_sn=? order by id limit 1"), {code});
    if (!q.next())
        return {};
    return {db::fieldText(q, 0), q.value(1).toInt() != 0};
}

} // namespace

ListQuery PlxxLogic::linesQuery(const QString &productKey, bool operatorsOnly)
{
    ListQuery q;
    // The product key is bound first because g_sn=? precedes the operator clause in the text
    // below.
    q.binds << productKey;
    const QString who = operatorClause(QStringLiteral("a."), operatorsOnly, q.binds);
    // The goods are left-joined, so a line whose component no longer exists still appears, with
    // empty name columns; the plain join on jxc_ckxx is what drops lines without a warehouse.
    q.sql = QStringLiteral(
                "select a.id,a.g_sn,a.pl_gsn,a.pl_sl,a.ck_sn,a.pl_note,a.a_name,b.g_name,b.dw_name,b.gg_name,"
                "c.ck_name from jxc_plxx a left join jxc_goods b on b.g_sn=a.pl_gsn "
                "join jxc_ckxx c on c.ck_sn=a.ck_sn where a.g_sn=?%1 order by a.id")
                .arg(who);
    return q;
}

int PlxxLogic::lineCount(const QString &productKey, bool operatorsOnly)
{
    const ListQuery q = linesQuery(productKey, operatorsOnly);
    // Counting over the list's own select keeps the number equal to the rows the list shows; lines
    // hidden by the warehouse join are not counted either.
    return db::getSqlValue(QStringLiteral("select count(*) from (%1)").arg(q.sql), q.binds).toInt();
}

// Unlike linesQuery this left-joins the warehouse, so a line whose warehouse is gone can still be
// read, with an empty ckName. An unknown id gives a line with id 0, for which exists() is false.
MaterialLine PlxxLogic::line(qint64 id)
{
    const QList<QVariantMap> rows = db::selectRows(
        QStringLiteral("select a.*,c.ck_name from jxc_plxx a left join jxc_ckxx c on c.ck_sn=a.ck_sn where a.id=?"),
        {id});
    if (rows.isEmpty())
        return {};
    const QVariantMap &r = rows.first();
    MaterialLine l;
    l.id = id;
    l.product = r.value(QStringLiteral("g_sn")).toString();
    l.component = r.value(QStringLiteral("pl_gsn")).toString();
    l.quantity = r.value(QStringLiteral("pl_sl")).toDouble();
    l.ckSn = r.value(QStringLiteral("ck_sn")).toString();
    l.ckName = r.value(QStringLiteral("ck_name")).toString();
    return l;
}

ComboItems PlxxLogic::warehouseItems()
{
    // Both conditions must hold for the short list: with cs_cgyh "1", role 100001 still gets all
    // warehouses.
    if (ctx().cgyh() == QLatin1String("1") && ctx().gRoleSn != QLatin1String("100001"))
        return fillCodeComboWhere(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                                  QStringLiteral("id"), QStringLiteral("where ") + likeClause(QStringLiteral("ck_asn")),
                                  QString(), {likePattern(ctx().gAdminSn, StoredAs::Plain)});
    return fillCodeCombo(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                         QStringLiteral("id"));
}

ListQuery PlxxLogic::componentPickQuery(const QString &productKey, bool operatorsOnly)
{
    ListQuery q;
    // The product key is bound twice: once to keep the product itself out, once for the subselect
    // of components already listed.
    q.binds << kPseudoGoods << productKey << productKey;
    const QString who = operatorClause(QString(), operatorsOnly, q.binds);
    // The test for null inside the subselect matters: in SQL, "not in" over a set holding a null
    // is never true, so one line without a component would empty the whole pick list.
    q.sql = QStringLiteral("select id,g_sn,g_name,dw_name,gg_name,color_name,g_jm from jxc_goods "
                           "where g_jy=0 and g_sn<>? and g_sn<>? and g_sn not in "
                           "(select pl_gsn from jxc_plxx where g_sn=? and pl_gsn is not null%1) order by g_sn")
                .arg(who);
    return q;
}

ListQuery PlxxLogic::compositePickQuery(const QString &productKey)
{
    return {QStringLiteral("select id,g_sn,g_name,dw_name,gg_name,color_name,g_jm from jxc_goods "
                           "where g_jy=0 and g_tssp<>0 and g_sn<>? and g_sn<>? order by g_sn"),
            {kPseudoGoods, productKey}};
}

bool PlxxLogic::hasWarehouse(const QString &ckSn)
{
    // A blank code is refused before the query, so a warehouse row with a blank code can never
    // satisfy the check.
    return !ckSn.trimmed().isEmpty()
        && !db::getSqlValue(QStringLiteral("select ck_sn from jxc_ckxx where ck_sn=? limit 1"), {ckSn}).isEmpty();
}

// Checks run from quantity to warehouse to component, and the first failure is shown and ends the
// call. The duplicate test comes last because it needs the code as stored in jxc_goods.
bool PlxxLogic::addLine(const QString &productKey, const QString &component, double quantity,
                        const QString &ckSn) const
{
    if (quantity <= 0) {
        prompt().information(kMaterialQuantityText);
        return false;
    }
    if (!hasWarehouse(ckSn)) {
        prompt().information(kMaterialNoWarehouseText);
        return false;
    }
    const GoodsState goods = goodsState(component);
    // One message covers four cases: the product itself (letter case ignored), the pseudo goods,
    // an unknown code and a disabled item.
    if (component.compare(productKey, Qt::CaseInsensitive) == 0 || component == kPseudoGoods
        || goods.code.isEmpty() || goods.disabled) {
        prompt().information(kMaterialSelfText);
        return false;
    }
    {
        // Test and insert share one transaction. The block closes it before the message below
        // appears, so no transaction stays open while the operator reads.
        Transaction tx;
        if (!isListed(productKey, goods.code)) {
            db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name,ck_sn) values (?,?,?,?,?)"),
                        {productKey, goods.code, roundToDecimals(quantity, kQuantityDecimals), ctx().gAdminName,
                         ckSn});
            tx.commit();
            return true;
        }
    }
    prompt().information(kMaterialExistsText);
    return false;
}

// With an empty ckSn the warehouse check falls back to the stored line, so an unknown id is
// refused there as well: its line has no warehouse.
bool PlxxLogic::modifyLine(qint64 id, double quantity, const QString &ckSn) const
{
    if (quantity <= 0) {
        prompt().information(kMaterialQuantityText);
        return false;
    }
    // A warehouse the operator's list does not offer stays as it was; a line
    // without one (or whose warehouse is gone) must be given one.
    if (!hasWarehouse(ckSn.isEmpty() ? line(id).ckSn : ckSn)) {
        prompt().information(kMaterialNoWarehouseText);
        return false;
    }
    if (ckSn.isEmpty())
        db::execSql(QStringLiteral("update jxc_plxx set pl_sl=? where id=?"),
                    {roundToDecimals(quantity, kQuantityDecimals), id});
    else
        db::execSql(QStringLiteral("update jxc_plxx set pl_sl=?,ck_sn=? where id=?"),
                    {roundToDecimals(quantity, kQuantityDecimals), ckSn, id});
    return true;
}

bool PlxxLogic::deleteLine(qint64 id) const
{
    if (!prompt().question(kMaterialDeleteQuestion))
        return false;
    db::execSql(QStringLiteral("delete from jxc_plxx where id=?"), {id});
    return true;
}

int PlxxLogic::copyFrom(const QString &productKey, const QString &sourceProduct, bool operatorsOnly)
{
    // Six values for the six fixed placeholders in text order: new product, operator, source,
    // excluded component, source again, product again. The operator clause, when used, adds a
    // seventh at the end.
    QVariantList binds{productKey, ctx().gAdminName, sourceProduct, productKey, sourceProduct, productKey};
    const QString who = operatorClause(QString(), operatorsOnly, binds);
    Transaction tx;
    const int n = db::execSql(
        QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name,ck_sn) "
                       "select ?,pl_gsn,pl_sl,pl_note,?,ck_sn from jxc_plxx where g_sn=? and pl_gsn<>? "
                       "and id in (select min(id) from jxc_plxx where g_sn=? group by pl_gsn) "
                       "and pl_gsn not in (select pl_gsn from jxc_plxx where g_sn=? and pl_gsn is not null%1) "
                       "order by id")
            .arg(who),
        binds);
    tx.commit();
    return n;
}

void PlxxLogic::clearProvisional(const QString &productKey)
{
    // Both conditions are needed: lines that another operator entered under the same key must
    // stay.
    db::execSql(QStringLiteral("delete from jxc_plxx where g_sn=? and a_name=?"), {productKey, ctx().gAdminName});
}

// --- import ---------------------------------------------------------------------------------

ImportCounts PlxxLogic::stageImport(const QString &productKey, const sheet::SheetTable &table)
{
    ImportCounts counts;
    // Clearing the old rows and writing the new ones commit together, so an exception halfway does
    // not leave a partly staged sheet committed.
    Transaction tx;
    clearStaged();
    QSet<QString> accepted;  // components of rows staged as importable, lower case
    ProgressScope scope(kPlImportStagingProgressText, table.rows.size());
    for (int r = 0; r < table.rows.size(); ++r) {
        scope.step(r);
        const QStringList &cells = table.rows.at(r);
        bool blank = true;
        for (const QString &c : cells)
            blank = blank && c.trimmed().isEmpty();
        if (blank)
            continue;
        // Blank rows are skipped before this point, so they count neither as read nor as failed.
        ++counts.read;
        QString code = table.cell(r, 0).trimmed();
        const QString qtyText = table.cell(r, 1).trimmed();
        int status = kPlImportRowOk;
        QString note = kPlImportOkNote;
        auto fail = [&](const QString &why) {
            status = kPlImportRowRefused;
            note = why;
        };
        // The note is that of the last rule the row breaks.
        if (isListed(productKey, code))
            fail(kPlImportExistsNote);
        if (code.compare(productKey, Qt::CaseInsensitive) == 0)
            fail(kPlImportSelfNote);
        const GoodsState goods = goodsState(code);
        if (goods.code.isEmpty())
            fail(kPlImportNoGoodsNote);
        else if (goods.disabled)
            fail(kPlImportDisabledNote);
        if (code == kPseudoGoods)
            fail(kPlImportPseudoNote);
        // From here on the code has the spelling stored in jxc_goods, which is also what gets
        // staged and later written to the line.
        if (!goods.code.isEmpty())
            code = goods.code;
        // Only accepted rows enter the set. If row 1 names A with quantity 0 and row 2 names A
        // with quantity 5, row 1 is refused and row 2 still goes through.
        if (accepted.contains(code.toLower()))
            fail(kPlImportDuplicateNote);
        bool numeric = false;
        const double qty = qtyText.toDouble(&numeric);
        // Empty text also fails the number conversion, so it is tested first to get its own note.
        if (qtyText.isEmpty())
            fail(kPlImportNoQuantityNote);
        else if (!numeric)
            fail(kPlImportNotNumberNote);
        else if (qty <= 0)
            fail(kPlImportBadQuantityNote);
        if (status == kPlImportRowOk)
            accepted.insert(code.toLower());
        else
            ++counts.failed;
        // Refused rows are staged too, so that step 2 can show them with their reason; a quantity
        // that is no number is stored as null.
        db::execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_sl,ts_dzl,ts_note,a_name) values (?,?,?,?,?)"),
                    {code, numeric ? QVariant(roundToDecimals(qty, kQuantityDecimals)) : QVariant(QMetaType(QMetaType::Double)),
                     status, note, ctx().gAdminName});
    }
    tx.commit();
    return counts;
}

ListQuery PlxxLogic::stagedRowsQuery()
{
    // The min(id) condition ties each staged row to at most one goods row, so a code stored twice
    // does not double it; unknown codes stay, with empty names.
    return {QStringLiteral("select t.id,t.g_sn,t.ts_sl,t.ts_dzl,t.ts_note,g.g_name,g.dw_name,g.gg_name,g.color_name "
                           "from jxc_tempspxf t left join jxc_goods g on g.g_sn=t.g_sn and g.id="
                           "(select min(id) from jxc_goods where g_sn=t.g_sn) where t.a_name=? order by t.id"),
            {ctx().gAdminName}};
}

ImportCounts PlxxLogic::importStaged(const QString &productKey, const QString &ckSn, ImportCounts staged)
{
    if (!hasWarehouse(ckSn))
        throw AppError(kMaterialNoWarehouseText);
    ImportCounts counts = staged;
    counts.imported = 0;
    Transaction tx;
    const QList<QVariantMap> rows =
        db::selectRows(QStringLiteral("select g_sn,ts_sl from jxc_tempspxf where a_name=? and ts_dzl=? order by id"),
                       {ctx().gAdminName, kPlImportRowOk});
    ProgressScope scope(kPlImportProgressText, rows.size());
    qint64 done = 0;
    for (const QVariantMap &r : rows) {
        scope.step(done++);
        const QString code = r.value(QStringLiteral("g_sn")).toString();
        // The list may have changed since staging, so each component is tested again just before
        // its insert.
        if (isListed(productKey, code)) {
            ++counts.failed;
            continue;
        }
        db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_sl,pl_gsn,a_name,ck_sn) values (?,?,?,?,?)"),
                    {productKey, r.value(QStringLiteral("ts_sl")), code, ctx().gAdminName, ckSn});
        ++counts.imported;
    }
    // Emptied in the same transaction as the inserts: either the lines exist and the staged rows
    // are gone, or neither, so a repeated call cannot write the same rows twice.
    clearStaged();
    tx.commit();
    return counts;
}

void PlxxLogic::clearStaged()
{
    db::execSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {ctx().gAdminName});
}

QString PlxxLogic::importSummary(const ImportCounts &counts)
{
    return QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条")
        .arg(counts.read)
        .arg(counts.read - counts.failed)
        .arg(counts.failed);
}

} // namespace jxc::masterdata
