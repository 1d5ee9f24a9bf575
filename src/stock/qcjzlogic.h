// Opening stock balances ("库存商品期初建帐") without widgets: the lists of
// the window, the entry of one goods, its change and removal, and the batch
// entry of a class or of every goods.
//
// Each opening entry sets the goods' stock total, preset and last purchase
// price and average cost (g_kc, g_jj, g_scjj, g_pjjj: the entered cost for
// one goods, the preset purchase price g_jj for a batch) and then posts the
// opening stock (stock row and "qc" ledger row "期初建账" at today's date, the
// ledger recalculated) in the same transaction. A batch is one transaction.
// An entry of a goods that has had business in the warehouse (a ledger row
// with a document number there) can be neither changed nor removed.
#pragma once

#include "docframe/docdescriptor.h"  // SqlText

#include <QString>
#include <QStringList>

namespace jxc::stock {

using docframe::SqlText;

// The warehouse's stock list: goods in use with a stock row there, with
// their class, kc_sl, kc_cbj and ggsn (not empty when the goods has had
// business in the warehouse), ordered by class and goods id; `orderBy`
// ("a.<field>" [desc]) replaces that order.
SqlText qcjzStockSql(const QString &ckSn, const QString &orderBy = QString());
// Goods in use (the pseudo goods aside), of one class when `classCode` is
// given, with gsn (not empty when the goods has a stock row in the
// warehouse), ordered by goods code or `orderBy`.
SqlText qcjzGoodsSql(const QString &ckSn, const QString &classCode = QString(), const QString &orderBy = QString());

inline const QString kQcjzDuplicateText = QStringLiteral("当前仓库中已存在该商品，不能重复建账！");
inline const QString kQcjzBusinessText = QStringLiteral("该商品发生过业务，不能修改建账信息！");
// A change of an entry whose stock row is gone (the list was read before
// another operator removed it).
inline const QString kQcjzGoneText = QStringLiteral("当前仓库中已没有该商品的建账信息，请重新选择！");
QString qcjzRemoveQuestion();

// True when the goods has ledger rows with a document number in the warehouse.
bool qcjzHasBusiness(const QString &gSn, const QString &ckSn);
// True when the goods has a stock row in the warehouse.
bool qcjzHasStock(const QString &gSn, const QString &ckSn);

struct QcjzResult {
    bool done = false;
    QString refusal;  // shown by the window when not done
    bool stale = false;  // the window's list no longer holds the entry: read it again
};

// "增加到仓库": the goods enters the warehouse with quantity and cost.
QcjzResult qcjzAdd(const QString &gSn, const QString &ckSn, double quantity, double cost);
// "修改数量或成本价": the stock row, the earliest ledger row without document
// number and the goods prices take the new figures (further rows without
// number go); g_kc moves by the change of the quantity. A pair without such
// a row gets its opening row, as an entry would. Refused (stale) when the
// stock row is gone.
QcjzResult qcjzChange(const QString &gSn, const QString &ckSn, double quantity, double cost);
// "删除该商品": the stock row and the ledger rows without document number
// go, g_kc loses the quantity; logged. Refused after business.
QcjzResult qcjzRemove(const QString &gSn, const QString &ckSn);

// "批量建账": every goods without a stock row in the warehouse (of the class
// when given; disabled goods included, the pseudo goods never), in goods
// order, with `quantity` each at its preset purchase price (empty as 0).
// Returns the number of goods entered.
int qcjzBatch(const QString &ckSn, const QString &classCode, double quantity);

} // namespace jxc::stock
