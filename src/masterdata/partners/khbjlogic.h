// Customer prices (jxc_khbj): one price per customer and goods item. The
// sales posting keeps them as the customer's last transaction price; this
// logic lets an operator list, add, change and delete one customer's prices.
#pragma once

#include "masterdata/mdcommon.h"

#include <QString>
#include <QVariantMap>

namespace jxc::masterdata {

inline const QString kPriceNotPositiveText = QStringLiteral("商品价格必须大于0，重新输入！");
inline const QString kPriceExistsText = QStringLiteral("商品报价信息已存在，不能加入！");
inline const QString kDeletePriceQuestion = QStringLiteral("您确定要删除当前客户报价吗！");

class CustomerPriceLogic {
public:
    static int noteLimit() { return 32; }

    // The customer's prices with their goods' name, unit and specification,
    // in row order; a price whose goods item is gone is not listed.
    ListQuery priceQuery(const QString &khSn) const;
    // The goods a new price can be given for: active, without the pseudo goods.
    ListQuery goodsQuery() const;
    QVariantMap goods(const QString &gSn) const;
    QVariantMap price(qint64 id) const;

    // Adds a price (refused for a price not above 0 and for goods that
    // already have one for this customer); returns the row's id, 0 when refused.
    qint64 add(const QString &khSn, const QString &gSn, double price, const QString &note) const;
    // Changes a price row: price, note and date. False when refused.
    bool modify(qint64 id, double price, const QString &note) const;
    // Deletes a price row after asking.
    bool remove(qint64 id) const;

private:
    bool refusePrice(double price) const;
};

} // namespace jxc::masterdata
