#include "accounts/inoutlogic.h"

#include "core/db/db.h"
#include "core/db/engine.h"

#include "docframe/docprint.h"
#include "report/reportdataset.h"

namespace jxc::accounts {

namespace {

QList<KeyColumn> goodsKeys(bool notes)
{
    QList<KeyColumn> k{{QStringLiteral("a.g_sn"), StoredAs::Plain},
                       {QStringLiteral("a.g_name"), StoredAs::SqlSafeValue},
                       {QStringLiteral("a.g_jm"), StoredAs::Plain}};
    if (notes)
        k << KeyColumn{QStringLiteral("a.gl_note"), StoredAs::SqlSafeValue}
          << KeyColumn{QStringLiteral("a.t_ph"), StoredAs::SqlSafeValue};
    return k;
}

InOutDef makeDef(const char *form, const char *caption, const char *group, int right, const char *first,
                 const char *second, const char *firstItem, const char *secondItem, const char *dateCaption,
                 bool inbound, bool notes, const char *firstPrefix, const char *secondPrefix, const char *listTemplate)
{
    InOutDef d;
    d.formName = QString::fromLatin1(form);
    d.caption = QString::fromUtf8(caption);
    d.rightGroup = QString::fromLatin1(group);
    d.right = right;
    d.kinds = {{QString::fromLatin1(first)}, {QString::fromLatin1(second)}};
    d.filterItems = {{QStringLiteral("所有单据(&X)"), QString()},
                     {QString::fromUtf8(firstItem), QString::fromLatin1(first)},
                     {QString::fromUtf8(secondItem), QString::fromLatin1(second)}};
    d.dateCaption = QString::fromUtf8(dateCaption);
    d.side = inbound ? &supplierSide() : &customerSide();
    d.partnerLabel = inbound ? QStringLiteral("供货商/部门：") : QStringLiteral("客户/部门：");
    d.keyLabel = notes ? QStringLiteral("商品及相关信息：") : QStringLiteral("商品名称或编码：");
    d.keyColumns = goodsKeys(notes);
    d.noteColumn = notes;
    d.needsSalePrice = !inbound;
    d.previews = {*sourcePreview(QString::fromLatin1(firstPrefix)), *sourcePreview(QString::fromLatin1(secondPrefix))};
    d.listTemplate = QString::fromLatin1(listTemplate);
    return d;
}

} // namespace

const QList<InOutDef> &inOutDefs()
{
    static const QList<InOutDef> defs = [] {
        QList<InOutDef> l;
        l << makeDef("TF_Rktj", "入库统计表", "cggl", 9, "cj", "sc", "采购入库单(&Y)", "生产入库单(&Z)", "入库日期", true,
                     true, "CJ", "SC", "rktjb");
        l << makeDef("TF_Rkthtj", "退货统计表", "cggl", 10, "ct", "st", "采购退单(&Y)", "次品返工单(&Z)", "退货日期", true,
                     false, "CT", "ST", "thtjb");
        l << makeDef("TF_Cktj", "出库统计表", "xsgl", 9, "xs", "ly", "销售出库单(&Y)", "部门领用单(&Z)", "出库日期", false,
                     true, "XS", "LY", "cktjb");
        l.last().handlerFilter = true;
        l << makeDef("TF_Cktktj", "退库统计表", "xsgl", 10, "xt", "lt", "顾客退货单(&Y)", "部门退回单(&Z)", "退库日期", false,
                     false, "XT", "LT", "tktjb");
        return l;
    }();
    return defs;
}

const InOutDef *inOutDef(const QString &formName)
{
    for (const InOutDef &d : inOutDefs())
        if (d.formName == formName)
            return &d;
    return nullptr;
}

AccountSql inOutSql(const InOutDef &def, const StatCriteria &c, bool ordered)
{
    if (listsNothing(c))
        return {};
    // The period's rows come from the date index; the newest-first order
    // follows their ids (periodRowsCondition, which keeps a short period's
    // read serial on a server).
    const bool byScan = periodReadsByScan(c.from, c.to);
    AccountSql q;
    q.fewRows = !byScan;
    q.sql = QStringLiteral("select a.* from jxc_goodslist a join jxc_ckxx b on a.ck_sn=b.ck_sn where a.gl_djh<>''");
    if (ordered || byScan) {
        q.sql += periodRowsCondition(QStringLiteral("a"), c.from, c.to, pickedKinds(def.kinds, c.partnerCode), q.binds, byScan);
    } else {
        // The grid sorts a short period's rows by their unique id and reads
        // every page by its ids (DataGrid::setUniqueField): the statement
        // never runs under that order (so nothing keeps an engine from
        // walking every newer id for it), and its period is the date index's
        // range itself, which a read of a page's rows by id checks row by
        // row instead of listing every id of the period again.
        q.sql += periodRangeCondition(QStringLiteral("a"), c.from, c.to, pickedKinds(def.kinds, c.partnerCode), q.binds);
    }
    q.sql += pickedPartnerCondition(QStringLiteral("a"), c.partnerCode, q.binds);
    q.sql += keyCondition(def.keyColumns, c.key, q.binds);
    q.sql += bindingCondition(QStringLiteral("b"), q.binds);
    q.sql += warehouseCondition(QStringLiteral("a"), c.warehouse, q.binds);
    if (def.handlerFilter)
        q.sql += keyCondition({{QStringLiteral("a.u_name"), StoredAs::SqlSafeValue}}, c.handlerText, q.binds);
    if (ordered)
        q.sql += db::newestFirstOrder(db::conn(), QStringLiteral("a.id"), !byScan);
    return q;
}

report::Report inOutListReport(const InOutDef &def, const StatCriteria &c)
{
    const AccountSql q = inOutSql(def, c);
    const report::ReportDataset rows = q.sql.isEmpty() ? report::ReportDataset() : report::ReportDataset::fromSql(q.sql, q.binds);
    return docframe::listReport(def.listTemplate, def.listTemplate, rows,
                                {{QStringLiteral("date1"), c.from.toString(QStringLiteral("yyyy-MM-dd"))},
                                 {QStringLiteral("date2"), c.to.toString(QStringLiteral("yyyy-MM-dd"))}});
}

} // namespace jxc::accounts
