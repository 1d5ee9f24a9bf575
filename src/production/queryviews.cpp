#include "production/queryviews.h"

namespace jxc::production {

using namespace docframe;

QList<QueryViewDef> productionQueryViews(const QString &templateBase, const ProductionQuerySql &sql)
{
    QueryViewDef djb;
    djb.radioName = QStringLiteral("rDjb");
    djb.caption = QStringLiteral("单据表");
    djb.panelName = QStringLiteral("RzPanel_Djb");
    djb.upperName = QStringLiteral("cxGrid31View");
    djb.lowerName = QStringLiteral("cxGrid32View");
    djb.lowerLabelName = QStringLiteral("Label36");
    djb.keyCaption = QStringLiteral("单据编号信息：");
    djb.numberField = QStringLiteral("gl_djh");
    djb.documentList = true;
    djb.lowerLabel = [](const QVariantMap &row) {
        return QStringLiteral("单据详细信息：") + row.value(QStringLiteral("gl_djh")).toString();
    };

    QueryViewDef hzb;
    hzb.radioName = QStringLiteral("rHzb");
    hzb.caption = QStringLiteral("汇总表");
    hzb.panelName = QStringLiteral("RzPanel_Hzb");
    hzb.upperName = QStringLiteral("cxGrid33View");
    hzb.lowerName = QStringLiteral("cxGrid34View");
    hzb.lowerLabelName = QStringLiteral("Label37");
    hzb.keyCaption = QStringLiteral("商品名称编号：");
    hzb.numberField = QStringLiteral("gl_djh");
    hzb.numberFromLower = true;
    hzb.lowerLabel = [](const QVariantMap &row) {
        return row.value(QStringLiteral("de_name")).toString() + QStringLiteral("--")
            + row.value(QStringLiteral("g_name")).toString();
    };

    QueryViewDef mxb;
    mxb.radioName = QStringLiteral("rMxb");
    mxb.caption = QStringLiteral("明细表");
    mxb.panelName = QStringLiteral("RzPanel_Mxb");
    mxb.upperName = QStringLiteral("cxGrid35View");
    mxb.keyCaption = QStringLiteral("商品名称编号：");
    mxb.numberField = QStringLiteral("gl_djh");

    QList<QueryViewDef> views{djb, hzb, mxb};
    bindProductionQueryViews(views, templateBase, sql);
    return views;
}

void bindProductionQueryViews(QList<QueryViewDef> &views, const QString &templateBase, const ProductionQuerySql &sql)
{
    Q_ASSERT(views.size() == 3);
    QueryViewDef &djb = views[0];
    djb.templateName = templateBase + QStringLiteral("djb");
    djb.upperSql = sql.documents;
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
