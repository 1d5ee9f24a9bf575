// What the goods list window TF_Spxxgl reads and writes: its goods query
// (class, search, forbidden goods, order), the stock total of its footer,
// forbidding goods one by one or by selection, and the class search box.
#pragma once

#include "masterdata/mdcommon.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace jxc::masterdata {

inline const QString kGoodsBatchForbidQuestion =
    QStringLiteral("您的操作将禁用选中的所有商品，\r\n\r\n已禁用的商品将会解除禁用。\r\n\r\n确认吗？");
inline const QString kGoodsSearchHint = QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询");
inline const QString kGoodsGridHint = QStringLiteral("在右键菜单中禁用商品信息，打印商品信息");
// The functions the list opens in windows that are not available yet.
inline const QString kGoodsNotReadyText = QStringLiteral("该功能尚未开放，敬请期待！");

// What the goods grid shows.
struct GoodsListFilter {
    bool showDisabled = false;  // "显示禁用商品": forbidden goods and the pseudo goods too
    QString classSn;            // goods of this class and the classes below it ('' all)
    QString searchText;         // contained in code, name, search code, spec, barcode or colour
    QString orderField;         // a column of the grid; '' orders by code
    bool descending = false;
};

class GoodsListLogic {
public:
    // "输入商品相关信息,回车查询(F6)：" when the search runs on Enter (cs_hcj),
    // else "输入商品相关信息查询商品(F6)：".
    static QString searchLabelText();
    static bool searchOnEnter();

    // The columns of the goods grid a sort may name.
    static bool isSortField(const QString &field);
    static ListQuery goodsQuery(const GoodsListFilter &filter);
    // The stock total of the footer: the active goods (not forbidden) among
    // those the filter lets through.
    static double stockTotal(const GoodsListFilter &filter);

    // Forbids or releases one item by id; the pseudo goods is left alone.
    static void setForbidden(qint64 id, bool forbidden);
    // Swaps the state of every item of `ids` after asking
    // kGoodsBatchForbidQuestion (the pseudo goods aside). True when done.
    bool batchForbid(const QList<qint64> &ids) const;

    // The class search box: the name of the first class (not the root) whose
    // search code or name begins with `text`; '' when none.
    static QString findClassName(const QString &text);

private:
    static QString whereClause(const GoodsListFilter &filter, QVariantList &binds, bool activeOnly);
};

} // namespace jxc::masterdata
