// The lists of the processing query (TF_Cpjgcx) without widgets: each list
// is one statement over audited processing orders, with the period on the
// order's date (the to-day up to "23:59:59") and the warehouse binding of
// bound operators exactly on the processed lines, the product detail, the
// material lists and the department detail grids. Also the refusals of the
// cancel and of the scrap outside the document list.
#pragma once

#include "docframe/docdescriptor.h"
#include "production/querycolumns.h"

#include <QDate>
#include <QString>

namespace jxc::production {

using docframe::SqlText;

// The period of a tab and its other criteria.
struct CpjgcxCriteria {
    QDate from;
    QDate to;
    QString key;                          // keyword as typed ('' matches every row)
    QString handler = QStringLiteral("-1");     // u_sn, "-1" for all
    QString department = QStringLiteral("-1");  // de_sn, "-1" for all
};

// The lists of the window: the upper lists of the views and the lower grids.
enum class CpjgcxList {
    Products,                 // tab 1 "汇总表"
    ProductLines,             //   its lower grid "产品明细："
    ProcessedLines,           // tab 1 "单据表"
    ScrapLines,               // tab 1 "报废表"
    OrderMaterials,           //   their lower grid "生产产品配料信息："
    Materials,                // tab 2 "汇总表"
    MaterialLines,            //   its lower grid "配料明细："
    MaterialDetail,           // tab 2 "明细表"
    Production,               // tab 3 "生产统计"
    DepartmentProducts,       // tab 3 "产品统计"
    DepartmentProductLines,   //   its lower grid "部门产品详细信息："
    DepartmentMaterials,      // tab 3 "材料统计"
    DepartmentMaterialLines,  //   its lower grid "部门材料详细信息："
    WageLines,                // tab 6 "明细表"
    WageSummary,              // tab 6 "汇总表"
};

class CpjgcxLogic {
public:
    // The visible columns of a list, and the template that prints it ('' for
    // the lower grids, which are not printed).
    static QueryColumns columns(CpjgcxList list);
    static QString templateName(CpjgcxList list);

    // Tab 1 "生产产品查询".
    // Q_Scjgd1: per product and unit cost, the processed quantity, the stock
    // over all warehouses and the cost (no warehouse binding).
    static SqlText products(const CpjgcxCriteria &c);
    // Q_Scjgd2: the lines of one product at one unit cost.
    static SqlText productLines(const CpjgcxCriteria &c, const QString &gSn, double cost);
    // Q_Scjgd3: the processed lines; `scrapOnly` lists the scrapped ones
    // ("报废表").
    static SqlText processedLines(const CpjgcxCriteria &c, bool scrapOnly);
    // Q_Scjgd4: the material lines of a whole order with their stock.
    static SqlText orderMaterials(const QString &djh);

    // Tab 2 "配料信息查询".
    // Q_Scjgd5: per material, unit cost and order warehouse.
    static SqlText materials(const CpjgcxCriteria &c);
    // Q_Scjgd6: the material lines behind one summary row.
    static SqlText materialLines(const CpjgcxCriteria &c, const QString &material, double cost,
                                 const QString &warehouse);
    // Q_Scjgd7: every material line.
    static SqlText materialDetail(const CpjgcxCriteria &c);

    // Tab 3 "部门加工统计".
    // Q_Cptj: per department and product, with "累计数量" over all time and
    // all departments.
    static SqlText production(const CpjgcxCriteria &c);
    // Q_Cpbm1 and its lower grid Q_Cpbm2.
    static SqlText departmentProducts(const CpjgcxCriteria &c);
    static SqlText departmentProductLines(const CpjgcxCriteria &c, const QString &deSn, const QString &gSn);
    // Q_Cpbm3 and its lower grid Q_Cpbm4.
    static SqlText departmentMaterials(const CpjgcxCriteria &c);
    static SqlText departmentMaterialLines(const CpjgcxCriteria &c, const QString &deSn, const QString &material);

    // Tab 6 "计件工资统计": lines with a piece rate only.
    static SqlText wageLines(const CpjgcxCriteria &c);    // Q_DhxsMxb
    static SqlText wageSummary(const CpjgcxCriteria &c);  // Q_Dhxsd

    // The cancel from the processed lines: refused outside "单据表"; else
    // cancelAuditCpjg (its rights, refusals, question). True when cancelled.
    static bool cancelAudit(bool documentList, const QString &djh);
    // The scrap entry: refused outside "单据表"; true when the dialog may open.
    static bool mayScrap(bool documentList);
    // The order preview's template: cpjgd.fr3 with the cost right, else cpjgd2.fr3.
    static QString orderTemplate(bool showCost);

    static inline const QString kCancelOutsideText = QStringLiteral("取消审核操作只能在“单据表”进行。");
    static inline const QString kScrapOutsideText = QStringLiteral("只能在单据表中进行报废操作！");
};

} // namespace jxc::production
