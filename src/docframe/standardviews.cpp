/*
 * Builds three query view definitions through one helper that sets what they share, then adjusts
 * the first two where they differ. Columns and statements are left for the caller.
 */
#include "docframe/standardviews.h"

namespace jxc::docframe {

namespace {

QueryViewDef view(const char *radio, const QString &caption, const char *panel, const ViewGrids &grids,
                  const QString &templateName)
{
    QueryViewDef v;
    v.radioName = QLatin1String(radio);
    v.caption = caption;
    v.panelName = QLatin1String(panel);
    v.upperName = QLatin1String(grids.upper);
    // The label is read only along with a lower grid, so a view without one, like the third below,
    // may pass null for both.
    if (grids.lower) {
        v.lowerName = QLatin1String(grids.lower);
        v.lowerLabelName = QLatin1String(grids.label);
    }
    v.numberField = QStringLiteral("gl_djh");
    v.templateName = templateName;
    return v;
}

} // namespace

StandardViews standardQueryViews(const QString &templateBase, const ViewGrids &documents, const ViewGrids &summary,
                                 const char *detailGrid, const char *documentNumberField)
{
    StandardViews s;
    s.djb = view("rDjb", QStringLiteral("单据表"), "RzPanel_Djb", documents, templateBase + QStringLiteral("djb"));
    // Replaces the gl_djh that view() has just set, so it must follow the call; the other two
    // views keep gl_djh.
    s.djb.numberField = QLatin1String(documentNumberField);
    s.djb.documentList = true;

    s.hzb = view("rHzb", QStringLiteral("汇总表"), "RzPanel_Hzb", summary, templateBase + QStringLiteral("hzb"));
    s.hzb.numberFromLower = true;

    s.mxb = view("rMxb", QStringLiteral("明细表"), "RzPanel_Mxb", {detailGrid, nullptr, nullptr},
                 templateBase + QStringLiteral("mxb"));
    return s;
}

} // namespace jxc::docframe
