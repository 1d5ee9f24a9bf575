#include "stock/qcjzlogic.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/lookups.h"
#include "core/base/rights.h"
#include "core/books/ledgerbook.h"
#include "core/db/db.h"
#include "masterdata/goods/goodslogic.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <vector>

namespace jxc::stock {

namespace {

// An ordering chosen by a column header: "a.<field>" with an optional
// " desc"; anything else falls back to the list's own order.
QString safeOrder(const QString &orderBy, const QString &fallback)
{
    static const QRegularExpression allowed(QStringLiteral("^a\\.[A-Za-z_][A-Za-z0-9_]*( desc)?$"));
    return allowed.match(orderBy).hasMatch() ? orderBy : fallback;
}

// The goods row of an opening entry: its stock raised by the quantity, its
// prices set to the opening cost.
QString goodsOpeningSql()
{
    return QStringLiteral("update jxc_goods set g_kc=%1,g_jj=?,g_scjj=?,g_pjjj=? where g_sn=?")
        .arg(db::storedSum(QStringLiteral("coalesce(g_kc,0)+?")));
}

// The goods row and its opening posting of one entry, in the caller's
// transaction and book.
// `note` is the goods' remark g_bz, `handler` the default staff member's name.
void enter(LedgerBook &book, const QString &gSn, const QString &ckSn, double quantity, double cost, const QString &note,
           const QString &handler)
{
    book.exec(goodsOpeningSql(), {quantity, cost, cost, cost, gSn});
    masterdata::OpeningStock opening;
    opening.gSn = gSn;
    opening.ckSn = ckSn;
    opening.quantity = quantity;
    opening.note = note;
    opening.handlerName = handler;
    masterdata::GoodsLogic::postOpeningStock(book, opening);
}

QString remarkOf(const QString &gSn)
{
    return db::getSqlValue(QStringLiteral("select g_bz from jxc_goods where g_sn=? limit 1"), {gSn});
}

} // namespace

SqlText qcjzStockSql(const QString &ckSn, const QString &orderBy)
{
    return {QStringLiteral("select distinct a.*,b.g_sn as ggsn from (select m.id,n.gc_sn,m.g_sn,m.g_name,n.gc_name,"
                           "m.dw_name,m.gg_name,m.color_name,p.kc_sl,p.kc_cbj,m.g_jm,m.g_sptm from jxc_goods m,"
                           "jxc_goodsclass n,jxc_kcsp p where m.gc_sn=n.gc_sn and m.g_sn=p.g_sn and m.g_jy=0 and "
                           "m.g_sn<>'00000000' and p.ck_sn=?) a left outer join (select distinct g_sn from "
                           "jxc_goodslist where gl_djh<>'' and ck_sn=?) b on a.g_sn=b.g_sn order by ")
                + safeOrder(orderBy, QStringLiteral("a.gc_sn,a.id")),
            {ckSn, ckSn}};
}

SqlText qcjzGoodsSql(const QString &ckSn, const QString &classCode, const QString &orderBy)
{
    QVariantList binds;
    QString inner = QStringLiteral("select * from jxc_goods where g_jy=0 and g_sn<>'00000000'");
    if (!classCode.isEmpty()) {
        inner += QStringLiteral(" and gc_sn=?");
        binds << classCode;
    }
    binds << ckSn;
    return {QStringLiteral("select a.*,b.g_sn as gsn from (") + inner
                + QStringLiteral(") a left outer join (select g_sn from jxc_kcsp where ck_sn=?) b on a.g_sn=b.g_sn "
                                 "order by ")
                + safeOrder(orderBy, QStringLiteral("a.g_sn")),
            binds};
}

QString qcjzRemoveQuestion()
{
    return QStringLiteral("您在删除之前请确认该商品没有发生过：") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("进货、销售、拆分捆绑、报损报溢、调拨、等任何业务，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("否则将会导致数据不准确！") + QStringLiteral("\r\n\r\n") + QStringLiteral("请您慎重使用！");
}

bool qcjzHasBusiness(const QString &gSn, const QString &ckSn)
{
    return !db::getSqlValue(
                QStringLiteral("select id from jxc_goodslist where gl_djh<>'' and g_sn=? and ck_sn=? limit 1"),
                {gSn, ckSn})
                .isEmpty();
}

bool qcjzHasStock(const QString &gSn, const QString &ckSn)
{
    return !db::getSqlValue(QStringLiteral("select g_sn from jxc_kcsp where g_sn=? and ck_sn=? limit 1"), {gSn, ckSn})
                .isEmpty();
}

QcjzResult qcjzAdd(const QString &gSn, const QString &ckSn, double quantity, double cost)
{
    // The quantity as the opening row posts it, so g_kc moves by the same.
    quantity = roundToDecimals(quantity, ctx().cbjs());
    Transaction tx;
    if (qcjzHasStock(gSn, ckSn))
        return {false, kQcjzDuplicateText};
    LedgerBook book;
    enter(book, gSn, ckSn, quantity, cost, remarkOf(gSn), getDefaultUserName());
    book.finish();
    tx.commit();
    return {true, QString()};
}

QcjzResult qcjzChange(const QString &gSn, const QString &ckSn, double quantity, double cost)
{
    quantity = roundToDecimals(quantity, ctx().cbjs());
    Transaction tx;
    if (!qcjzHasStock(gSn, ckSn))
        return {false, kQcjzGoneText, true};
    if (qcjzHasBusiness(gSn, ckSn))
        return {false, kQcjzBusinessText};
    const double old = db::getSqlValue(QStringLiteral("select coalesce(kc_sl,0) from jxc_kcsp where g_sn=? and ck_sn=?"),
                                       {gSn, ckSn})
                           .toDouble();
    const double value = quantity * cost;
    // Without business every ledger row of the pair is an opening figure (the
    // entry, a stock sync's row, a carried-forward row): the earliest takes
    // the new figures and the others go, so that the ledger ends at the new
    // quantity as the stock does.
    const QString first = db::getSqlValue(QStringLiteral("select id from jxc_goodslist where coalesce(gl_djh,'')='' and "
                                                         "g_sn=? and ck_sn=? order by gl_kdrq,id limit 1"),
                                          {gSn, ckSn});
    // Without any (a stock row left behind by a cancelled document) the
    // opening row is written below, which brings the stock to the quantity.
    db::execSql(QStringLiteral("update jxc_kcsp set kc_cbj=?,kc_sl=? where g_sn=? and ck_sn=?"),
                {cost, first.isEmpty() ? 0.0 : quantity, gSn, ckSn});
    if (!first.isEmpty()) {
        db::execSql(QStringLiteral("update jxc_goodslist set gl_dj=?,gl_sl=?,gl_sysl=?,gl_zje=?,gl_pjjj=?,gl_kc=?,"
                                   "gl_kczje=? where id=?"),
                    {cost, quantity, quantity, value, cost, quantity, value, first.toLongLong()});
        db::execSql(QStringLiteral("delete from jxc_goodslist where coalesce(gl_djh,'')='' and g_sn=? and ck_sn=? and "
                                   "id<>?"),
                    {gSn, ckSn, first.toLongLong()});
    }
    db::execSql(goodsOpeningSql(), {quantity - old, cost, cost, cost, gSn});
    LedgerBook book;
    if (first.isEmpty()) {
        masterdata::OpeningStock opening;
        opening.gSn = gSn;
        opening.ckSn = ckSn;
        opening.quantity = quantity;
        opening.note = remarkOf(gSn);
        opening.handlerName = getDefaultUserName();
        masterdata::GoodsLogic::postOpeningStock(book, opening);
    } else {
        // The running columns of the warehouse's rows follow the new figures.
        book.recalc(gSn, ckSn, QStringLiteral("0000-00-00"));
    }
    book.finish();
    tx.commit();
    return {true, QString()};
}

QcjzResult qcjzRemove(const QString &gSn, const QString &ckSn)
{
    Transaction tx;
    if (qcjzHasBusiness(gSn, ckSn))
        return {false, kQcjzBusinessText};
    QSqlQuery q = db::run(QStringLiteral("select coalesce(a.kc_sl,0),b.g_name from jxc_kcsp a left join jxc_goods b on "
                                         "b.g_sn=a.g_sn where a.g_sn=? and a.ck_sn=? limit 1"),
                          {gSn, ckSn});
    double quantity = 0;
    QString name;
    if (q.next()) {
        quantity = q.value(0).toDouble();
        name = q.value(1).toString();
    }
    q.finish();
    writeLog(QStringLiteral("删除期初建账商品数据商品编号：") + gSn + QStringLiteral("，商品名称：") + name
             + QStringLiteral("，操作员：") + ctx().gAdminName + QStringLiteral("，仓库编号：") + ckSn
             + QStringLiteral("，库存数量：") + numberText(quantity));
    db::execSql(QStringLiteral("delete from jxc_kcsp where g_sn=? and ck_sn=?"), {gSn, ckSn});
    db::execSql(QStringLiteral("update jxc_goods set g_kc=%1 where g_sn=?").arg(db::storedSum(QStringLiteral("coalesce(g_kc,0)-?"))), {quantity, gSn});
    // Every row of the pair goes with its stock row: without business they
    // are all opening figures (the entry, a stock sync's row, a carried-forward
    // row), and one left behind would hold stock the warehouse no longer has.
    db::execSql(QStringLiteral("delete from jxc_goodslist where coalesce(gl_djh,'')='' and g_sn=? and ck_sn=?"),
                {gSn, ckSn});
    tx.commit();
    return {true, QString()};
}

int qcjzBatch(const QString &ckSn, const QString &classCode, double quantity)
{
    QString sql = QStringLiteral("select g_sn,g_bz from jxc_goods where g_sn<>'00000000' and g_sn not in "
                                 "(select g_sn from jxc_kcsp where ck_sn=?)");
    QVariantList binds{ckSn};
    if (!classCode.isEmpty()) {
        sql += QStringLiteral(" and gc_sn=?");
        binds << classCode;
    }
    sql += QStringLiteral(" order by g_sn");
    Transaction tx;
    struct Goods {
        QString code;
        QString note;
    };
    std::vector<Goods> goods;
    {
        QSqlQuery q = db::run(sql, binds);
        while (q.next())
            goods.push_back({q.value(0).toString(), q.value(1).toString()});
    }
    // The goods rows of the whole batch in one statement (the same selection,
    // each at its preset purchase price), then their opening postings.
    QString update = QStringLiteral("update jxc_goods set g_kc=%2,g_jj=%1,g_scjj=%1,g_pjjj=%1 where "
                                    "g_sn<>'00000000' and g_sn not in (select g_sn from jxc_kcsp where ck_sn=?)")
                         .arg(db::storedSum(QStringLiteral("cast(coalesce(g_jj,0) as real)")),
                              db::storedSum(QStringLiteral("coalesce(g_kc,0)+?")));
    QVariantList updateBinds{quantity, ckSn};
    if (!classCode.isEmpty()) {
        update += QStringLiteral(" and gc_sn=?");
        updateBinds << classCode;
    }
    db::execSql(update, updateBinds);
    const QString handler = getDefaultUserName();
    std::vector<masterdata::OpeningStock> openings;
    openings.reserve(goods.size());
    for (const Goods &g : goods) {
        masterdata::OpeningStock opening;
        opening.gSn = g.code;
        opening.ckSn = ckSn;
        opening.quantity = quantity;
        opening.note = g.note;
        opening.handlerName = handler;
        openings.push_back(opening);
    }
    LedgerBook book;
    masterdata::GoodsLogic::postOpeningStocks(book, openings);
    book.finish();
    tx.commit();
    return int(goods.size());
}

} // namespace jxc::stock
