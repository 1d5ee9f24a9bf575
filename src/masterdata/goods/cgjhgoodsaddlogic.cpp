/*
 * Supplies the queries for the material lists of the quick goods form and writes the finished
 * item. Until an item has a code, its material lines are stored under the operator's provisional
 * key: copyFrom adds to them, clearProvisional removes them and linesQuery reads them back. save
 * then checks the input and, in one transaction, inserts the goods row, hands those lines to the
 * new code or deletes them, and posts the opening stock. The provisional lines are always
 * addressed by both the key and the operator in a_name, and new statements must do the same.
 */
#include "masterdata/goods/cgjhgoodsaddlogic.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "core/base/searchcode.h"
#include "core/books/ledgerbook.h"
#include "core/db/db.h"
#include "masterdata/goods/picture.h"

#include <QFile>

namespace jxc::masterdata {

namespace {

constexpr int kSearchCodeLimit = 32;

// Amounts are rounded to ctx().xsws() decimals before they are stored; the opening quantity uses
// ctx().cbjs() instead.
double money(double v) { return roundToDecimals(v, ctx().xsws()); }

} // namespace

ListQuery QuickGoodsLogic::linesQuery()
{
    return {QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name from jxc_plxx a,jxc_goods b "
                           "where a.pl_gsn=b.g_sn and a.g_sn=? and a.a_name=? order by a.id"),
            {provisionalMaterialKey(), ctx().gAdminName}};
}

ListQuery QuickGoodsLogic::componentPickQuery()
{
    return {QStringLiteral("select id,g_sn,g_name,dw_name,gg_name,color_name,g_jm from jxc_goods "
                           "where g_sn<>? and g_jy=0 order by g_sn"),
            {kPseudoGoods}};
}

ListQuery QuickGoodsLogic::compositePickQuery()
{
    return {QStringLiteral("select id,g_sn,g_name,dw_name,gg_name,color_name,g_jm from jxc_goods "
                           "where g_sn<>? and g_jy=0 and g_tssp<>0 order by g_sn"),
            {kPseudoGoods}};
}

int QuickGoodsLogic::copyFrom(const QString &sourceProduct)
{
    const QString key = provisionalMaterialKey();
    // The binds in order: new key and operator for the inserted lines, the source code, then key
    // and operator again for the exclusion.
    return db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) "
                                      "select ?,pl_gsn,pl_sl,pl_note,? from jxc_plxx where g_sn=? and pl_gsn not in "
                                      "(select pl_gsn from jxc_plxx where g_sn=? and a_name=?) order by id"),
                       {key, ctx().gAdminName, sourceProduct, key, ctx().gAdminName});
}

void QuickGoodsLogic::clearProvisional()
{
    db::execSql(QStringLiteral("delete from jxc_plxx where g_sn=? and a_name=?"),
                {provisionalMaterialKey(), ctx().gAdminName});
}

double QuickGoodsLogic::storedAverage(double average, double purchasePrice)
{
    // The test is on the unrounded average. With an average of 0 and a purchase price of 12.5 the
    // result is 12.5.
    return average != 0 ? money(average) : money(purchasePrice);
}

QString QuickGoodsLogic::save(const GoodsInput &in, const PictureChoice &picture) const
{
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    QString refusal;
    if (in.className.isEmpty() || in.classSn.isEmpty())
        refusal = kGoodsClassRequiredText;
    else if (code.isEmpty())
        refusal = kGoodsCodeRequiredText;
    else if (name.isEmpty())
        refusal = kGoodsNameRequiredText;
    else if (GoodsLogic::isCodeTaken(code))
        refusal = kGoodsCodeExistsText;
    else if (in.openingWarehouse.isEmpty())
        refusal = QStringLiteral("请添加仓库信息！");
    if (!refusal.isEmpty()) {
        prompt().information(refusal);
        return {};
    }

    const double price = money(in.purchasePrice);
    const double average = storedAverage(in.averageCost, price);
    const double stock = roundToDecimals(in.openingStock, ctx().cbjs());
    const QString key = provisionalMaterialKey();
    {
        Transaction tx;
        // The code is decided inside the write: a save of the same code by
        // another operator since the check above loses here.
        if (GoodsLogic::isCodeTaken(code)) {
            // Rolled back before the message, so that the transaction is not held open while the
            // operator reads it.
            tx.rollback();
            prompt().information(kGoodsCodeExistsText);
            return {};
        }
        // The binds fill only the question marks; the literals 0, 1 and NULL set columns the form
        // does not ask for. The rounded purchase price goes into g_jj, g_scjj and g_cbj, and the
        // opening stock into g_kc.
        db::execSql(
            QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_jj,g_sj,g_zdkc,g_tjsp,g_sccs,g_bz,g_kc,g_scjj,"
                           "g_cbj,g_cgpl,g_xspl,g_jy,g_sptm,g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,"
                           "g_clxs,g_tym,g_tcje,g_dzll,g_tjqx,g_dxdz,g_tj,g_hyj,g_yjlx,hj_name,g_tssp,g_jgpl,g_plpl,"
                           "g_iszp) values (?,?,?,?,?,?,0,?,?,?,?,?,0,0,0,NULL,?,?,?,?,?,?,?,0,NULL,NULL,1,0,0,0,?,"
                           "NULL,?,?,0,0,?)"),
            {code, name, getPyjm(name).left(kSearchCodeLimit), price, money(in.salePrice), in.minStock,
             in.origin.trimmed(), in.remark.trimmed(), stock, price, price, average, getDefaultGhsSn(), in.classCid,
             in.classSn, in.unit, in.spec.trimmed(), in.colour, money(in.totalCost), in.shelf, in.composite ? 1 : 0,
             in.gift ? 1 : 0});
        // Giving the lines the new code makes them the item's own; without a material list the
        // operator's lines are deleted instead.
        if (in.composite)
            db::execSql(QStringLiteral("update jxc_plxx set g_sn=? where g_sn=? and a_name=?"),
                        {code, key, ctx().gAdminName});
        else
            db::execSql(QStringLiteral("delete from jxc_plxx where g_sn=? and a_name=?"), {key, ctx().gAdminName});
        LedgerBook book;
        OpeningStock opening;
        opening.gSn = code;
        opening.ckSn = in.openingWarehouse;
        opening.quantity = stock;
        opening.note = in.remark.trimmed();
        GoodsLogic::postOpeningStock(book, opening);
        book.finish();
        // The picture is written last before the commit: an item whose
        // picture cannot be stored is not saved either.
        if (!picture.source.isEmpty())
            pictures::storeGoodsPicture(picture.source, code);
        tx.commit();
    }
    // The source is removed only after the commit, so a save that fails before it keeps the photo
    // for another try.
    if (!picture.source.isEmpty() && picture.dropSource)
        QFile::remove(picture.source);
    return code;
}

} // namespace jxc::masterdata
