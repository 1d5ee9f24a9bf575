#include "core/books/kcpdlock.h"

#include "core/base/context.h"
#include "core/books/ledger.h"
#include "core/db/db.h"

#include <QSqlQuery>
#include <QStringList>

namespace jxc {

namespace {

struct DocTables {
    QString header;     // header table
    QString warehouse;  // its warehouse column
    QString lines;      // line table
    QString quantity;   // quantity column for the shortage check ('' for none)
};

bool docTables(const QString &prefix, DocTables &t)
{
    const QString p = prefix.toUpper();
    if (p == QLatin1String("CJ"))
        t = {QStringLiteral("jxc_jhd"), QStringLiteral("ck_sn"), QStringLiteral("jxc_jhsp"), QStringLiteral("jh_sl")};
    else if (p == QLatin1String("CT"))
        t = {QStringLiteral("jxc_thd"), QStringLiteral("ck_sn"), QStringLiteral("jxc_thsp"), QStringLiteral("th_sl")};
    else if (p == QLatin1String("XS"))
        t = {QStringLiteral("jxc_lsxsd"), QStringLiteral("ck_sn"), QStringLiteral("jxc_lsxssp"),
             QStringLiteral("ls_sl")};
    else if (p == QLatin1String("XT"))
        t = {QStringLiteral("jxc_xsthd"), QStringLiteral("ck_sn"), QStringLiteral("jxc_xsthsp"),
             QStringLiteral("th_sl")};
    else if (p == QLatin1String("DB"))
        t = {QStringLiteral("jxc_kcdbd"), QStringLiteral("ck_out"), QStringLiteral("jxc_dbsp"), QStringLiteral("db_sl")};
    else if (p == QLatin1String("BS"))
        t = {QStringLiteral("jxc_bsd"), QStringLiteral("ck_sn"), QStringLiteral("jxc_bssp"), QString()};
    else if (p == QLatin1String("BY"))
        t = {QStringLiteral("jxc_byd"), QStringLiteral("ck_sn"), QStringLiteral("jxc_bysp"), QString()};
    else if (p == QLatin1String("JG"))
        t = {QStringLiteral("jxc_scjgd"), QStringLiteral("ck_sn"), QStringLiteral("jxc_scjgdlb"), QString()};
    else if (p == QLatin1String("SC") || p == QLatin1String("ST"))
        t = {QStringLiteral("jxc_scrkd"), QStringLiteral("ck_sn"), QStringLiteral("jxc_scrksp"),
             QStringLiteral("sc_sl")};
    else if (p == QLatin1String("LY") || p == QLatin1String("LT"))
        t = {QStringLiteral("jxc_bmlyd"), QStringLiteral("ck_sn"), QStringLiteral("jxc_bmlysp"),
             QStringLiteral("ly_sl")};
    else
        return false;
    return true;
}

const QString kUnauditedCount =
    QStringLiteral("还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！");

QString laterCountText(const QString &djh)
{
    return QStringLiteral("在单据‘") + djh + QStringLiteral("’之后已做过盘点，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("在盘点日期之前不能审核任何单据！");
}

// The two probes of a warehouse's counts, as select expressions: an
// unaudited count dated on or before the date, an audited one after it, of
// the warehouse `warehouse` (an expression) holding one of the goods that
// `goods` selects. Binds (the warehouse an expression without any): the
// date, the goods' binds, the date, the goods' binds.
QString countProbes(const QString &warehouse, const QString &goods)
{
    const QString probe = QStringLiteral("(select 1 from jxc_kcpd a,jxc_kcpdsp b where a.gl_djh=b.gl_djh "
                                         "and a.pd_status=%1 and a.ck_sn=%2 and a.pd_rq%3? and b.g_sn in (%4) limit 1)");
    return probe.arg(QStringLiteral("0"), warehouse, QStringLiteral("<="), goods) + QLatin1Char(',')
        + probe.arg(QStringLiteral("1"), warehouse, QStringLiteral(">"), goods);
}

QVariantList probeBinds(const QString &date, const QVariantList &goodsBinds)
{
    return QVariantList{date} + goodsBinds + QVariantList{date} + goodsBinds;
}

// The refusal the probes' two answers (columns `first` and `first`+1) give.
QString probeRefusal(const db::StatementCache::Rows &q, int first, const QString &djh)
{
    if (!q.isNull(first))
        return kUnauditedCount;
    if (!q.isNull(first + 1))
        return laterCountText(djh);
    return kGuardOk;
}

// The lock of one warehouse: counts of `warehouse` holding one of the goods
// that `goods` selects (with `goodsBinds`), by one read.
QString warehouseCountLock(const QString &djh, const QString &warehouse, const QString &date, const QString &goods,
                           const QVariantList &goodsBinds)
{
    db::StatementCache statements;
    auto q = statements.read(QStringLiteral("select ") + countProbes(QStringLiteral("?"), goods),
                             QVariantList{warehouse, date} + goodsBinds + QVariantList{warehouse, date} + goodsBinds);
    if (!q.next())
        return kGuardOk;
    return probeRefusal(q, 0, djh);
}

// The lock of a document without a warehouse: counts of every warehouse.
QString everyWarehouseLock(const QString &djh, const QString &date)
{
    if (!db::cachedValue(QStringLiteral("select pd_status from jxc_kcpd where pd_status=0 and pd_rq<=? limit 1"), {date})
             .isEmpty())
        return kUnauditedCount;
    if (!db::cachedValue(QStringLiteral("select pd_status from jxc_kcpd where pd_status=1 and pd_rq>? limit 1"), {date})
             .isEmpty())
        return laterCountText(djh);
    return kGuardOk;
}

} // namespace

QString checkKcpdBeforeAudit(const QString &djh, const QString &date)
{
    DocTables t;
    const QString prefix = djh.left(2);
    const bool processing = prefix.toUpper() == QLatin1String("JG");
    QString warehouse;
    if (docTables(prefix, t)) {
        // The document's warehouse and the counts of it that hold one of the
        // document's goods (for a processing order also one of the
        // materials issued from it), by one read.
        QString goods = QStringLiteral("select g_sn from %1 where gl_djh=?").arg(t.lines);
        QVariantList goodsBinds{djh};
        if (processing) {
            goods += QStringLiteral(" union select pl_gsn from jxc_scjgdpl where ck_sn=w.ck and gl_djh=?");
            goodsBinds << djh;
        }
        db::StatementCache statements;
        auto q = statements.read(QStringLiteral("select w.ck,%1 from (select (select %2 from %3 where gl_djh=? "
                                                "order by id limit 1) as ck) w")
                                     .arg(countProbes(QStringLiteral("w.ck"), goods), t.warehouse, t.header),
                                 probeBinds(date, goodsBinds) + QVariantList{djh});
        if (q.next() && !q.isNull(0))
            warehouse = q.text(0);
        if (!warehouse.isEmpty()) {
            const QString lock = probeRefusal(q, 1, djh);
            q.finish();
            if (lock != kGuardOk || !processing)
                return lock;
        }
    }
    if (!warehouse.isEmpty()) {
        // Materials issued from other warehouses move stock there as well.
        QStringList others;
        QSqlQuery q = db::run(QStringLiteral("select distinct ck_sn from jxc_scjgdpl where gl_djh=? and ck_sn<>? "
                                             "order by ck_sn"),
                              {djh, warehouse});
        while (q.next())
            others << q.value(0).toString();
        q.finish();
        for (const QString &w : others) {
            const QString materialLock = warehouseCountLock(
                djh, w, date, QStringLiteral("select pl_gsn from jxc_scjgdpl where ck_sn=? and gl_djh=?"), {w, djh});
            if (materialLock != kGuardOk)
                return materialLock;
        }
        return kGuardOk;
    }
    return everyWarehouseLock(djh, date);
}

KcpdAuditColumns kcpdAuditColumns(const QString &djh, const QString &date)
{
    KcpdAuditColumns c;
    DocTables t;
    if (!docTables(djh.left(2), t))
        return c;  // no columns: the caller asks checkKcpdBeforeAudit()
    QString goods = QStringLiteral("select g_sn from %1 where gl_djh=?").arg(t.lines);
    QVariantList goodsBinds{djh};
    const bool processing = djh.left(2).toUpper() == QLatin1String("JG");
    if (processing) {
        // The main warehouse's counts of the products or of the materials
        // issued from it, as checkKcpdBeforeAudit() reads them.
        goods += QStringLiteral(" union select pl_gsn from jxc_scjgdpl where ck_sn=w.ck and gl_djh=?");
        goodsBinds << djh;
    }
    c.columns = QStringLiteral("w.ck,") + countProbes(QStringLiteral("w.ck"), goods);
    c.columnBinds = probeBinds(date, goodsBinds);
    c.count = 3;
    if (processing) {
        // The other warehouses of the materials, by code: the first whose
        // counts of its materials lock the order, and by which probe.
        const QString probe = QStringLiteral("exists (select 1 from jxc_kcpd a,jxc_kcpdsp b where a.gl_djh=b.gl_djh "
                                             "and a.pd_status=%1 and a.ck_sn=o.ck and a.pd_rq%2? and b.g_sn in "
                                             "(select pl_gsn from jxc_scjgdpl where ck_sn=o.ck and gl_djh=?))");
        const QString unaudited = probe.arg(QStringLiteral("0"), QStringLiteral("<="));
        const QString later = probe.arg(QStringLiteral("1"), QStringLiteral(">"));
        c.columns += QStringLiteral(",(select case when %1 then 1 else 2 end from (select distinct ck_sn as ck from "
                                    "jxc_scjgdpl where gl_djh=? and ck_sn<>w.ck) o where %1 or %2 order by o.ck limit 1)")
                         .arg(unaudited, later);
        c.columnBinds << date << djh << djh << date << djh << date << djh;
        c.count = 4;
    }
    c.from = QStringLiteral("from (select (select %1 from %2 where gl_djh=? order by id limit 1) as ck) w")
                 .arg(t.warehouse, t.header);
    c.fromBinds = {djh};
    return c;
}

QString kcpdAuditRefusal(const QString &djh, const QString &date, bool warehouseFound, bool unauditedCount,
                         bool laterCount, int otherWarehouses)
{
    if (!warehouseFound)
        return everyWarehouseLock(djh, date);
    // The main warehouse first, then the others (their first by code).
    if (unauditedCount)
        return kUnauditedCount;
    if (laterCount)
        return laterCountText(djh);
    if (otherWarehouses == 1)
        return kUnauditedCount;
    if (otherWarehouses == 2)
        return laterCountText(djh);
    return kGuardOk;
}

QString checkKcpdBeforeAuditGoods(const QString &djh, const QString &warehouse, const QString &gSn,
                                  const QString &date)
{
    return warehouseCountLock(djh, warehouse, date, QStringLiteral("?"), {gSn});
}

namespace {

// The later count's number: a count posted after the document's last row
// (by one read: a document without rows has no last id, and nothing is
// after it), in any warehouse the document moved stock in, for one of the
// goods it moved there, dated on or after the document's row: a processing
// order's product and the materials of other warehouses, or a transfer's
// two sides, count alike.
GuardColumn kcpdCancelRead(const QString &djh, const QString &onlyWarehouse)
{
    GuardColumn c;
    c.binds << djh;
    QString rows = QStringLiteral("select g_sn,ck_sn,max(gl_kdrq) as kdrq from jxc_goodslist where gl_djh=?");
    if (!onlyWarehouse.isEmpty()) {
        rows += QStringLiteral(" and ck_sn=?");
        c.binds << onlyWarehouse;
    }
    c.binds << djh;
    c.sql = QStringLiteral("select a.gl_djh from (%1 group by g_sn,ck_sn) s join jxc_goodslist a on a.g_sn=s.g_sn and "
                           "a.ck_sn=s.ck_sn and a.gl_kdrq>=s.kdrq where a.gl_flag='pd' and "
                           "a.id>(select max(l.id) from jxc_goodslist l where l.gl_djh=?) limit 1")
                .arg(rows);
    return c;
}

} // namespace

GuardColumn kcpdCancelColumn(const QString &djh)
{
    GuardColumn c = kcpdCancelRead(djh, QString());
    c.sql = QLatin1Char('(') + c.sql + QLatin1Char(')');
    return c;
}

QString kcpdCancelRefusal(const QString &djh, const QString &count)
{
    if (count.isEmpty())
        return kGuardOk;
    return QStringLiteral("在此单据‘") + djh + QStringLiteral("’之后已做过库存盘点单，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("单号为：【") + count + QStringLiteral("】，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("在库存盘点单之前的单据不能取消审核！");
}

QString checkKcpdBeforeCancel(const QString &djh, const QString &onlyWarehouse)
{
    const GuardColumn c = kcpdCancelRead(djh, onlyWarehouse);
    return kcpdCancelRefusal(djh, db::getSqlValue(c.sql, c.binds));
}

QString checkKcShortage(const QString &djh, const QString &ckSn, const QString &type)
{
    return checkKcShortage(djh, ckSn, type, ctx().allowNegativeStock());
}

namespace {

QString shortageVerb(const QString &t)
{
    if (t == QLatin1String("CJ") || t == QLatin1String("XT") || t == QLatin1String("LT") || t == QLatin1String("SC"))
        return QStringLiteral("出库");
    if (t == QLatin1String("CT") || t == QLatin1String("ST"))
        return QStringLiteral("退货");
    if (t == QLatin1String("XS"))
        return QStringLiteral("销售");
    if (t == QLatin1String("LY"))
        return QStringLiteral("领用");
    if (t == QLatin1String("DB"))
        return QStringLiteral("调拨");
    return QString();
}

// The first short goods of the document in the warehouse `warehouseSql`
// names. Quantities compare after rounding to the quantity decimals; a
// goods without a stock row in the warehouse has stock 0.
GuardColumn shortageRead(const QString &djh, const QString &warehouseSql, const QVariantList &warehouseBinds,
                         const QString &type)
{
    const QString t = type.toUpper();
    DocTables tables;
    if (shortageVerb(t).isEmpty() || !docTables(t, tables) || tables.quantity.isEmpty())
        return {};
    const int decimals = ctx().cbjs();
    GuardColumn c;
    c.sql = QStringLiteral("select a.g_sn from (select g_sn,sum(%1) as sl from %2 where gl_djh=? and g_sn<>? "
                           "group by g_sn) a left join jxc_kcsp b on b.g_sn=a.g_sn and b.ck_sn=%3 "
                           "group by a.g_sn,a.sl having round(a.sl,?)>round(coalesce(sum(b.kc_sl),0),?) "
                           "order by a.g_sn limit 1")
                .arg(tables.quantity, tables.lines, warehouseSql);
    c.binds << djh << kPseudoGoods << warehouseBinds << decimals << decimals;
    return c;
}

} // namespace

QString kcShortageText(const QString &type, const QString &goods, bool negativeAllowed)
{
    const QString verb = shortageVerb(type.toUpper());
    if (goods.isEmpty() || verb.isEmpty())
        return QString();
    const QString ending = negativeAllowed ? QStringLiteral("”：") + verb + QStringLiteral("将会出现负库存，是否继续？")
                                           : QStringLiteral("”：不能") + verb + QStringLiteral("！");
    return QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“") + goods + ending;
}

GuardColumn kcShortageColumn(const QString &djh, const QString &warehouseSql, const QVariantList &warehouseBinds,
                             const QString &type)
{
    GuardColumn c = shortageRead(djh, warehouseSql, warehouseBinds, type);
    if (!c.sql.isEmpty())
        c.sql = QLatin1Char('(') + c.sql + QLatin1Char(')');
    return c;
}

QString checkKcShortage(const QString &djh, const QString &ckSn, const QString &type, bool negativeAllowed)
{
    const GuardColumn c = shortageRead(djh, QStringLiteral("?"), {ckSn}, type);
    if (c.sql.isEmpty())
        return QString();
    return kcShortageText(type, db::cachedValue(c.sql, c.binds), negativeAllowed);
}

} // namespace jxc
