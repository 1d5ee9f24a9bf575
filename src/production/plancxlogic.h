// The lists of the plan query (TF_PlanCx) without widgets: plan lines and
// their materials against stock, product and material summaries with the
// outstanding quantities (plain differences, never clipped), the short-stock
// rule, the plan preview's statement and the cancel of a plan's audit.
#pragma once

#include "docframe/docdescriptor.h"
#include "production/querycolumns.h"

#include <QDate>
#include <QString>

namespace jxc::report {
class Report;
}

namespace jxc::production {

using docframe::SqlText;

struct PlanCxCriteria {
    QDate from;
    QDate to;
    QString key;                                // keyword as typed
    QString department = QStringLiteral("-1");  // de_sn, "-1" for all
    // Tab 2's keyword kind: false "单号或配料信息", true "配料类型".
    bool byClass = false;
};

enum class PlanCxList {
    PlanLines,          // tab 1 "单据表"
    PlanLineMaterials,  //   its lower grid "产品配料信息："
    Products,           // tab 1 "汇总表"
    ProductMaterials,   //   its lower grid "产品配料明细："
    Materials,          // tab 2 "汇总表"
    MaterialLines,      // tab 2 "明细表"
};

class PlanCxLogic {
public:
    // The visible columns of a list and its template ('' for lower grids).
    static QueryColumns columns(PlanCxList list);
    static QString templateName(PlanCxList list);

    // Tab 1 "生产计划查询".
    static SqlText planLines(const PlanCxCriteria &c);                                // Q_Plan3
    static SqlText planLineMaterials(const QString &djh, const QString &gSn);         // Q_Plan4
    static SqlText products(const PlanCxCriteria &c);                                 // Q_Plan1
    static SqlText productMaterials(const PlanCxCriteria &c, const QString &gSn);     // Q_Plan2
    // Tab 2 "配料信息查询".
    static SqlText materials(const PlanCxCriteria &c);       // Q_Plan5
    static SqlText materialLines(const PlanCxCriteria &c);   // Q_Plan7

    // A material summary row is drawn red when its stock is below what is
    // still outstanding (equal stock is enough).
    static bool isShort(double stock, double outstanding);

    // The plan preview: its product lines with their material lines (a
    // product line without materials is left out), materials as gsn, gname,
    // dwname, ggnme.
    static SqlText previewLines(const QString &djh);
    // Loads plan.fr3 with the preview's lines and the plan's variables; no
    // log row. False when the template is missing.
    static bool loadPreview(report::Report &report, const QString &djh);

    // The cancel: refused outside "单据表"; asks; then one statement puts the
    // plan back to unaudited (its progress kept). True when cancelled.
    static bool cancelAudit(bool documentList, const QString &djh);

    // The default period: the whole month of `day`.
    static QDate monthStart(const QDate &day) { return QDate(day.year(), day.month(), 1); }
    static QDate monthEnd(const QDate &day) { return monthStart(day).addMonths(1).addDays(-1); }

    static inline const QString kCancelOutsideText = QStringLiteral("取消审核必须在单据表中进行！");
    static inline const QString kCancelConfirmText = QStringLiteral("您的操作将取消该单据的审核，确定取消吗？");
};

} // namespace jxc::production
