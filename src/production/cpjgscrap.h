// Scrap of processed products: part of a processing line written off as
// waste ("bf" ledger row at the order's date, out of the order's warehouse at
// the product's average cost), and the removal of all scrap of an order's
// product. Each is one transaction on a LedgerBook; the materials the order
// consumed stay as its audit posted them.
#pragma once

#include <QString>

namespace jxc::production {

// A processed line of an audited order as the scrap dialog shows it.
struct ScrapLine {
    bool found = false;
    qint64 id = 0;
    QString djh;        // order number
    QString gSn;        // product
    QString gName;
    QString ggName;
    QString dwName;
    QString colorName;
    QString deName;     // production department
    QString note;       // the order's note
    double processed = 0;  // jg_sl
    double scrapped = 0;   // jg_bfsl
};

class CpjgScrap {
public:
    static inline const QString kZeroText = QStringLiteral("报废数量不能为0！");
    static inline const QString kNegativeText = QStringLiteral("报废数量不能小于0！");
    static inline const QString kAboveText = QStringLiteral("报废数量不能大于加工数量！");
    static inline const QString kNotAuditedText = QStringLiteral("该单据不是已审核的加工单，不能报废！");
    static inline const QString kConfirmText = QStringLiteral("您的操作将报废当前选择的产品，确认吗？");

    // The line `lineId` of an audited order (found false otherwise).
    static ScrapLine line(qint64 lineId);

    // Scraps `quantity` of line `lineId`: refuses 0, a negative quantity,
    // more than the line's processed quantity less its earlier scrap, and a
    // stock count that locks the product in the order's warehouse at the
    // order's date (each refusal shown, nothing written); asks; then raises
    // jg_bfsl, posts the "bf" row, lowers stock and g_kc, re-costs the
    // product in that warehouse from the order's date and logs. True when
    // the scrap was written.
    static bool scrap(qint64 lineId, double quantity);

    // Removes every scrap of product `gSn` on order `djh`: asks, applies the
    // count locks, puts the quantities back into stock and g_kc, re-costs
    // without all the "bf" rows, deletes them, sets jg_bfsl 0 and logs. True
    // when the removal was written.
    static bool removeScrap(const QString &djh, const QString &gSn);

    // The removal's question.
    static QString removeConfirmText(const QString &djh);
};

} // namespace jxc::production
