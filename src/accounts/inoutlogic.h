// The in/out statistics as data: the four windows that list the ledger rows
// of two movement kinds over a period (receipts, purchase and rework returns,
// issues, customer and department returns), and the statement they share.
#pragma once

#include "accounts/statbase.h"

#include <QList>
#include <QString>

namespace jxc::accounts {

struct InOutDef {
    QString formName;        // "TF_Rktj"
    QString caption;         // "入库统计表"
    QString rightGroup;      // "cggl"
    int right = 0;           // its position
    PartnerKinds kinds;      // first kind: partners, second kind: departments
    QList<KindFilterItem> filterItems;  // "所有单据(&X)", then one per kind
    QString dateCaption;     // "入库日期"
    const PartnerSide *side = nullptr;  // suppliers or customers (with the departments)
    QString partnerLabel;    // "供货商/部门："
    QString keyLabel;        // "商品及相关信息："
    QList<KeyColumn> keyColumns;
    bool noteColumn = true;  // "单据备注" gl_note
    bool handlerFilter = false;  // "经办人：" comUser, and the "经办人" column
    bool needsSalePrice = false; // prices and print also need gShowSalePrice
    QList<SourcePreview> previews;  // first kind, second kind
    QString listTemplate;    // "rktjb" (also its dataset)
};

// TF_Rktj, TF_Rkthtj, TF_Cktj, TF_Cktktj.
const QList<InOutDef> &inOutDefs();
const InOutDef *inOutDef(const QString &formName);

// The list: every column of the ledger rows in the period, of the two kinds
// (narrowed by the picked partner), matching the keyword (and in TF_Cktj the
// handler), of warehouses that still exist and that the operator may see,
// with a document number; newest postings first. Empty when nothing may be
// listed (listsNothing).
AccountSql inOutSql(const InOutDef &def, const StatCriteria &c);

// The printed list: the list template over the list statement, with the
// period as date1 and date2.
report::Report inOutListReport(const InOutDef &def, const StatCriteria &c);

} // namespace jxc::accounts
