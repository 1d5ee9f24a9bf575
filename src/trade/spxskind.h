// The sales desk as a kind of the document frame: its descriptor (columns,
// views, texts, the entry tab's actions and keys, the browsers' options) and
// the routines behind its hooks: prices of the customer's level, cost at the
// document date in the line's warehouse, goods offered by the customer and
// the warehouse's stock, the stock tests of the browser, the line dialogs and
// the save, the prepayment question, the header with its settlement rules,
// the pending list and its re-total; and the desk's own writes: the kit
// issue, the suspended sale and its recall.
#pragma once

#include "docframe/docdescriptor.h"
#include "trade/auditcheck.h"

#include <QString>
#include <functional>

namespace jxc::docframe {
class DocEntry;
class DocWindow;
}

class QWidget;

namespace jxc::trade {

// The window TF_Spxs ("商品销售") with its one kind.
const docframe::DocWindowDef &spxsWindow();
const docframe::DocKind &spxsKind();
// The gift browser's kind: the sale's tables and modes, with giftable goods
// of the warehouse, price 0 and the gift mark.
const docframe::DocKind &spxsGiftKind();

// --- the routines behind the hooks -------------------------------------------------------------
// The price of a new line: the customer's price (level price, or last price
// with cs_xsdj), else the goods' price of the customer's level.
double spxsPrice(const docframe::LineContext &context);
// The price of the customer's level (g_sj, or g_sj1..g_sj5 by the level's
// fourth character); an unknown level gives g_sj.
double spxsLevelPrice(const QString &customer, const QVariantMap &goodsRow);
// Cost at the document date in the line's warehouse; cost total = quantity × cost.
void spxsCompleteLine(const docframe::LineContext &context, docframe::LineRow &row);
// spxsCompleteLine for a line being added to a sale: ls_zhje takes the
// amount at add (the price for a scanned piece).
void spxsCompleteNewLine(const docframe::LineContext &context, docframe::LineRow &row);
void spxsInsertHeader(docframe::EntryHeader &header);
docframe::SqlText spxsPendingSql(const docframe::PendingCriteria &criteria);
void spxsRetotal(qint64 headerId);
docframe::SqlText spxsGoodsSql(const docframe::GoodsListContext &context);
docframe::SqlText spxsGiftGoodsSql(const docframe::GoodsListContext &context);
docframe::SqlText spxsHistorySql(const QString &goods, const QString &customer);
bool spxsPickFilter(const QVariantMap &goodsRow, const QString &warehouse, QString &answer);
// The save's questions (stock rows, shortage, prepayment), asked before the
// write; answers go to the audit on save.
bool spxsBeforeSave(const docframe::EntryHeader &header, docframe::SaveAnswers &answers);
// The prepayment question of a sale to `customer` with `receivable` and
// `received`: true when not needed or answered Yes.
bool askPrepayment(const QString &customer, double receivable, double received, bool &asked);

// --- the kit issue ---------------------------------------------------------------------------
// The first material of `kit` whose total stock is below its bill quantity × `kits`; '' none.
QString kitShortMaterial(const QString &kit, double kits);
// One material of a kit as a kit issue takes it: the quantity is the bill
// quantity × the kits, rounded to the quantity decimals (what the stock and
// the ledger will hold); the goods' sale price and overall average cost.
struct KitMaterial {
    QString goods;
    double quantity = 0;
    double salePrice = 0;
    double average = 0;
};
// The materials of `kit` in bill order.
QList<KitMaterial> kitMaterials(const QString &kit, double kits);
// Replaces the operator's unsaved lines under the entry's number by the
// kit's materials (one line each at g_sj, quantity pl_sl × kits rounded to
// the quantity decimals, cost g_pjjj), claiming the number first, in one
// transaction; rounds the operator's lines to two decimals when totals are
// rounded. Returns the note text "<name>：【数量：<q>】 配料出库。".
QString issueKit(docframe::DocEntry &entry, const QDate &date, const QString &kit, const QString &kitName, double kits);

// --- the suspended sale --------------------------------------------------------------------
// True when the operator has a suspended sale.
bool hasSuspendedSale();
// Moves the operator's unsaved lines into jxc_lsxssptemp (replacing the
// operator's earlier suspended sale) in one transaction. The question about
// an earlier suspended sale is the caller's. A sale with an open or
// confirmed scan-code payment is refused (shown): its lines stay with its
// number. Returns the lines moved.
int suspendSale(docframe::DocEntry &entry);
// Moves the operator's suspended lines back under the entry's number
// (claimed first) in one transaction. Returns the lines moved.
int recallSale(docframe::DocEntry &entry, const QDate &date);

// --- the desk's actions (spxs.cpp: they open the desk's dialogs) -----------------------------
void spxsRunKitIssue(docframe::DocWindow &desk);        // "材料套料出库(F3)"
void spxsRunGiftEntry(docframe::DocWindow &desk, bool pending);  // "添加赠品"
void spxsRunSuspend(docframe::DocWindow &desk);         // "暂存单据"
void spxsRunRecall(docframe::DocWindow &desk);          // "取出暂存"
// The price picker TF_Price for the sales line dialog; the price comes back
// through the picker's hand-back, so this returns -1.
double spxsPickPrice(QWidget *parent, const QString &goods);

// --- scan-code payment ----------------------------------------------------------------------
// "微信收款(F6)": the payment window registers its opener here; until then
// the desk shows the shell's notice.
void setSpxsPayment(std::function<void(docframe::DocWindow &)> open);

// --- the audit dialog TF_Spxs_Check ---------------------------------------------------------
// The pending sale `headerId` as the dialog shows it.
AuditCheckValues readSpxsCheck(qint64 headerId);
// "审核通过(F5)": audited with the dialog's received amount, settlement and
// note (first 100 characters, made SQL-safe).
AuditResult saveSpxsChecked(qint64 headerId, double received, int settlement, const QString &note);

} // namespace jxc::trade
