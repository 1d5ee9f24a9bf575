/*
 * Builds and runs the SQL behind the goods list. One where clause serves both the row query and
 * the stock total, so the two narrow by class and search text in the same way. Class and search
 * text travel as bound values, while the sort column, which has to be part of the SQL text, must
 * match a fixed list first. The other functions set or swap the forbidden flag g_jy and look up a
 * class name.
 */
#include "masterdata/goods/spxxgllogic.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/db/db.h"
#include "masterdata/goods/goodslogic.h"

namespace jxc::masterdata {

namespace {

// The grid's columns: goods columns and the class name of the join.
const QStringList &sortFields()
{
    // Entries stay in lower case because isSortField lowers its argument before comparing; an
    // entry with a capital would not match.
    static const QStringList fields{
        QStringLiteral("g_sn"),   QStringLiteral("g_name"), QStringLiteral("hj_name"),   QStringLiteral("gc_name"),
        QStringLiteral("dw_name"), QStringLiteral("gg_name"), QStringLiteral("g_zdkc"),   QStringLiteral("g_kc"),
        QStringLiteral("g_iszp"), QStringLiteral("g_jy"),   QStringLiteral("g_jj"),      QStringLiteral("g_sj"),
        QStringLiteral("g_sptm"), QStringLiteral("g_sj1"),  QStringLiteral("g_sj2"),     QStringLiteral("g_sj3"),
        QStringLiteral("g_sj4"),  QStringLiteral("g_sj5"),  QStringLiteral("g_tsjf"),    QStringLiteral("color_name"),
        QStringLiteral("g_sccs"), QStringLiteral("g_bz"),   QStringLiteral("g_jm"),      QStringLiteral("g_pjjj"),
        QStringLiteral("gc_sn"),  QStringLiteral("id"),
    };
    return fields;
}

// The prefix a. ties these to jxc_goods in the join. Each entry adds one condition and one bound
// value in whereClause.
const QStringList kSearchColumns{QStringLiteral("a.g_jm"),   QStringLiteral("a.g_name"),
                                 QStringLiteral("a.g_sn"),   QStringLiteral("a.gg_name"),
                                 QStringLiteral("a.g_sptm"), QStringLiteral("a.color_name")};

} // namespace

bool GoodsListLogic::searchOnEnter() { return ctx().isOn(QStringLiteral("cs_hcj")); }

QString GoodsListLogic::searchLabelText()
{
    return searchOnEnter() ? QStringLiteral("输入商品相关信息,回车查询(F6)：")
                           : QStringLiteral("输入商品相关信息查询商品(F6)：");
}

bool GoodsListLogic::isSortField(const QString &field) { return sortFields().contains(field.toLower()); }

// Values are matched to placeholders by position, so each condition appends to binds in the order
// its text is added. The result starts with a space and can follow a from list directly.
QString GoodsListLogic::whereClause(const GoodsListFilter &filter, QVariantList &binds, bool activeOnly)
{
    QString where = QStringLiteral(" where a.gc_sn=b.gc_sn");
    // activeOnly outranks the filter: with showDisabled true, the stock total still leaves
    // forbidden goods out.
    if (activeOnly || !filter.showDisabled) {
        where += QStringLiteral(" and a.g_sn<>? and a.g_jy=0");
        binds << kPseudoGoods;
    }
    // A prefix match takes in the classes below, so "01" also finds goods of class "0102".
    if (!filter.classSn.isEmpty()) {
        where += QStringLiteral(" and ") + likeClause(QStringLiteral("a.gc_sn"));
        binds << likePattern(filter.classSn, StoredAs::Plain, LikeMatch::StartsWith);
    }
    const QString text = filter.searchText.trimmed();
    if (!text.isEmpty()) {
        QStringList any;
        const QString pattern = likePattern(text, StoredAs::Plain, LikeMatch::Contains);
        // The same pattern is bound once per column. The brackets around the joined conditions
        // keep their "or" from bypassing the class and forbidden conditions before them.
        for (const QString &c : kSearchColumns) {
            any << likeClause(c);
            binds << pattern;
        }
        where += QStringLiteral(" and (") + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    return where;
}

ListQuery GoodsListLogic::goodsQuery(const GoodsListFilter &filter)
{
    ListQuery q;
    QString order = filter.orderField.toLower();
    // This name is joined into the SQL, so an empty or unlisted field falls back to the goods
    // code.
    if (!isSortField(order))
        order = QStringLiteral("g_sn");
    const QString column = order == QLatin1String("gc_name") ? QStringLiteral("b.gc_name") : QStringLiteral("a.") + order;
    // Ties are broken by ascending code: "G_NAME" with descending gives " order by a.g_name
    // desc,a.g_sn". The second key is left out when the code is already the first.
    q.sql = QStringLiteral("select a.*,b.gc_name from jxc_goods a,jxc_goodsclass b") + whereClause(filter, q.binds, false)
            + QStringLiteral(" order by ") + column + (filter.descending ? QStringLiteral(" desc") : QString())
            + (order == QLatin1String("g_sn") ? QString() : QStringLiteral(",a.g_sn"));
    return q;
}

double GoodsListLogic::stockTotal(const GoodsListFilter &filter)
{
    QVariantList binds;
    const QString sql = QStringLiteral("select sum(a.g_kc) from jxc_goods a,jxc_goodsclass b")
                        + whereClause(filter, binds, true);
    return db::getSqlValue(sql, binds).toDouble();
}

void GoodsListLogic::setForbidden(qint64 id, bool forbidden)
{
    db::execSql(QStringLiteral("update jxc_goods set g_jy=? where id=? and g_sn<>?"),
                {forbidden ? 1 : 0, id, kPseudoGoods});
}

bool GoodsListLogic::batchForbid(const QList<qint64> &ids) const
{
    // An empty selection returns before the question is asked.
    if (ids.isEmpty() || !prompt().question(kGoodsBatchForbidQuestion))
        return false;
    Transaction tx;
    // A null flag counts as not forbidden and becomes 1. An id listed twice is swapped twice and
    // ends where it began.
    for (qint64 id : ids)
        db::execSql(QStringLiteral("update jxc_goods set g_jy=case when coalesce(g_jy,0)<>0 then 0 else 1 end "
                                   "where id=? and g_sn<>?"),
                    {id, kPseudoGoods});
    tx.commit();
    return true;
}

QString GoodsListLogic::findClassName(const QString &text)
{
    const QString pattern = likePattern(text, StoredAs::Plain, LikeMatch::StartsWith);
    // When several classes match, the one with the lowest gc_key wins. The pattern is bound twice,
    // once for each column.
    return db::getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where (") + likeClause(QStringLiteral("gc_jm"))
                               + QStringLiteral(" or ") + likeClause(QStringLiteral("gc_name"))
                               + QStringLiteral(") and gc_pid<>0 order by gc_key limit 1"),
                           {pattern, pattern});
}

} // namespace jxc::masterdata
