/*
 * Puts together the query tab's three views and ties them to the SQL of one document kind.
 * productionQueryViews sets key captions and lower labels on the standard views, then hands the
 * list to bindProductionQueryViews, which fills in templates and queries by position. The caller
 * adds the columns afterwards.
 */
#include "production/queryviews.h"

#include "docframe/standardviews.h"

namespace jxc::production {

using namespace docframe;

QList<QueryViewDef> productionQueryViews(const QString &templateBase, const ProductionQuerySql &sql)
{
    auto [djb, hzb, mxb] = standardQueryViews(templateBase, {"cxGrid31View", "cxGrid32View", "Label36"},
                                              {"cxGrid33View", "cxGrid34View", "Label37"}, "cxGrid35View");
    djb.keyCaption = QStringLiteral("单据编号信息：");
    djb.lowerLabel = [](const QVariantMap &row) {
        return QStringLiteral("单据详细信息：") + row.value(QStringLiteral("gl_djh")).toString();
    };
    hzb.keyCaption = QStringLiteral("商品名称编号：");
    hzb.lowerLabel = [](const QVariantMap &row) {
        return row.value(QStringLiteral("de_name")).toString() + QStringLiteral("--")
            + row.value(QStringLiteral("g_name")).toString();
    };
    mxb.keyCaption = QStringLiteral("商品名称编号：");

    QList<QueryViewDef> views{djb, hzb, mxb};
    bindProductionQueryViews(views, templateBase, sql);
    return views;
}

void bindProductionQueryViews(QList<QueryViewDef> &views, const QString &templateBase, const ProductionQuerySql &sql)
{
    // The views are told apart by position alone: document list, goods summary, ledger detail.
    Q_ASSERT(views.size() == 3);
    QueryViewDef &djb = views[0];
    djb.templateName = templateBase + QStringLiteral("djb");
    djb.upperSql = sql.documents;
    // The select text is captured by value because the callback outlives `sql`. The criteria go
    // unused, as the document number alone picks the lines.
    djb.lowerSql = [lines = sql.documentLines](const QueryCriteria &, const QVariantMap &row) {
        return SqlText{lines, {row.value(QStringLiteral("gl_djh"))}};
    };
    QueryViewDef &hzb = views[1];
    hzb.templateName = templateBase + QStringLiteral("hzb");
    hzb.upperSql = sql.summary;
    hzb.lowerSql = sql.summaryLines;
    QueryViewDef &mxb = views[2];
    mxb.templateName = templateBase + QStringLiteral("mxb");
    mxb.upperSql = sql.detail;
}

} // namespace jxc::production
