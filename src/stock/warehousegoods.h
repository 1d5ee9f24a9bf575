// The goods of a warehouse as the transfer's and the count's browsers list
// them: goods in use with a stock row there (the pseudo goods left out),
// optionally of one class, by number.
#pragma once

#include "docframe/docdescriptor.h"

#include <QString>

namespace jxc::stock {

// `columns` is the select list over the goods (a) and the stock row (b).
docframe::SqlText warehouseGoodsSql(const QString &columns, const QString &warehouse, const QString &classCode);

} // namespace jxc::stock
