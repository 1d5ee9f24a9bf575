// What the quick goods editor TF_Cgjh_Goods_Add (cgjhgoodsadd.h) reads and
// writes: its material lists and the save of a new item.
//
// The item's material lines wait, until it has a code, under the same
// provisional key as in the new-goods editor: "-1" followed by the
// operator's name (provisionalMaterialKey), so no operator sees another's
// lines. The save is one transaction: the code check, the goods row, the
// material lines (given the code, or deleted when the item is not
// composite) and the opening stock in the chosen warehouse through
// GoodsLogic::postOpeningStock (a stock row and a "qc" ledger row at the
// stored average cost). A scratch camera photo is stored as
// picture/<code>.jpg after the commit.
#pragma once

#include "masterdata/goods/goodslogic.h"
#include "masterdata/mdcommon.h"

#include <QString>

namespace jxc::masterdata {

inline const QString kQuickNewUnitItem = QStringLiteral("增加新单位...");
inline const QString kQuickNewColourItem = QStringLiteral("增加新颜色...");
inline const QString kQuickNewShelfItem = QStringLiteral("增加新货架...");
inline const QString kQuickCodeFirstText = QStringLiteral("请输入商品编号！");

class QuickGoodsLogic {
public:
    // The operator's provisional lines with the component's name, unit and
    // specification, in id order.
    static ListQuery linesQuery();
    // Components that may be picked: active goods, the pseudo goods aside.
    static ListQuery componentPickQuery();
    // Composite items whose list may be copied.
    static ListQuery compositePickQuery();
    // Copies the lines of `sourceProduct` (component, quantity, note) whose
    // component is not yet among the operator's provisional lines, in their
    // order. Returns the number copied.
    static int copyFrom(const QString &sourceProduct);
    // Deletes the operator's provisional lines.
    static void clearProvisional();

    // g_pjjj of a new item: the average cost rounded to the amount decimals
    // when it is not 0, else the purchase price.
    static double storedAverage(double average, double purchasePrice);

    // The save: refused, with its message, without class, code or name,
    // for a code that exists and without an opening warehouse; otherwise
    // writes the item (see above). Returns the new code, '' when refused.
    QString save(const GoodsInput &in, const PictureChoice &picture = {}) const;
};

} // namespace jxc::masterdata
