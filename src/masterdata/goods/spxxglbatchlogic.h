// Batch work on goods from the goods list: one sale price of many goods as
// a multiple of another price, the delete of the selected goods that have
// no business yet, and the search code of one item. The dialogs are in
// spxxglbatch.h.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace jxc::masterdata {

inline const QString kBatchDeleteQuestion = QStringLiteral("您确定要删除选中商品信息吗！");
inline const QString kBatchDeleteProgressText = QStringLiteral("正在删除选中的商品……");
inline const QString kBatchPriceHint = QStringLiteral("批发价=预设售价 X 0.xxxx 的格式");

// "一级批发价" ... "五级批发价", "预设售价": the price set.
QStringList batchPriceLevelTexts();
// "预设售价", "一级批发价" ... "五级批发价", "预设进价", "上次进价", "成本均价": its base.
QStringList batchPriceBaseTexts();
// "当前类别", "全部商品".
QStringList batchPriceRangeTexts();

// A selected goods row.
struct GoodsRef {
    QString code;
    QString name;
};

struct BatchDeleteResult {
    QStringList lines;          // one per refused item, in selection order
    QStringList deletedCodes;
    bool stopped = false;       // the operator stopped it: the items not met yet stay
    int deleted() const { return int(deletedCodes.size()); }
};

class BatchGoodsLogic {
public:
    // The column a level of the level list sets ("g_sj1".."g_sj5", "g_sj");
    // '' outside the list.
    static QString targetColumn(int levelIndex);
    // The column a base of the base list reads; '' outside the list.
    static QString baseColumn(int baseIndex);
    // Sets the level's price := base x factor (factor at four decimals, the
    // product rounded to six) for the goods of the class `classSn` itself
    // (`currentClassOnly`) or for every goods row. Returns the rows changed.
    static int setPrices(int levelIndex, int baseIndex, double factor, bool currentClassOnly, const QString &classSn);

    // The batch delete: asks kBatchDeleteQuestion (nullopt when declined),
    // then goes through the selection in order, a few hundred items to a
    // transaction: each item that may go is deleted whole with its material
    // list, opening rows, stock rows and picture; every refused item gives
    // one line "商品编号：<c> 商品名称：<n>  <why>". Items that are no longer
    // stored are passed over; a material goes when its product was deleted
    // before it. Progress counts the items under kBatchDeleteProgressText;
    // its 取消 stops after the items met so far (they are done whole, the
    // rest stay) and the result says it stopped. Each transaction waits for
    // another desk's write with the note; when the operator stops waiting,
    // the first item of that transaction gets a line that says why and it and
    // the items after it are left as they are.
    std::optional<BatchDeleteResult> deleteGoods(const QList<GoodsRef> &goods) const;
    // "成功删除：<n>  个商品信息。"
    static QString deletedText(int deleted);
    // What the operator is told at the end: deletedText, or for a stopped
    // delete "已停止删除。成功删除：<n>  个商品信息，其余选中的商品没有删除。"
    static QString resultText(const BatchDeleteResult &result);

    // Stores a search code: trimmed, upper case, made SQL-safe as stored values are.
    static void setSearchCode(qint64 id, const QString &text);
};

} // namespace jxc::masterdata
