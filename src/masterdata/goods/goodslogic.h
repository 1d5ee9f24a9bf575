// The goods record (jxc_goods) and the routines that write it: the save of
// the new-goods and modify editors, the renumbering that follows a change of
// code, the opening stock of a new item, and the guarded delete.
//
// Every write is one transaction (BEGIN IMMEDIATE): the code check that
// decides whether a code is free runs inside it, so two operators cannot
// both store one code. Questions are asked before a transaction starts and
// refusals shown after it is rolled back, all through prompt(). Picture
// files are written, renamed and removed only after the commit, so an
// abandoned or refused save leaves the picture folder as it was. Database
// errors are thrown (DbError) for the window's handler to show.
#pragma once

#include "core/books/ledger.h"  // kPseudoGoods, the built-in goods of payment differences
#include "masterdata/mdcommon.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <array>
#include <memory>
#include <vector>

namespace jxc {
class LedgerBook;
namespace db {
class StatementCache;
}
}

namespace jxc::masterdata {

// --- texts of the goods editors -------------------------------------------------
inline const QString kGoodsClassRequiredText = QStringLiteral("类别名称必须填写！");
inline const QString kGoodsCodeRequiredText = QStringLiteral("商品编号必须填写！");
inline const QString kGoodsNameRequiredText = QStringLiteral("商品名称必须填写！");
inline const QString kGoodsUnitWrongText = QStringLiteral("商品单位错误，请重新填写！");
inline const QString kGoodsShelfWrongText = QStringLiteral("商品货架错误，请重新填写！");
inline const QString kGoodsColourWrongText = QStringLiteral("商品颜色错误，请重新填写！");
inline const QString kGoodsCodeExistsText = QStringLiteral("商品编号已经存在，请重新输入！");  // new item
inline const QString kGoodsCodeTakenText = QStringLiteral("商品编号已存在！");                 // modify
inline const QString kGoodsSameNameAddQuestion = QStringLiteral("商品名称已经存在，确认输入吗？");
inline const QString kGoodsSameNameModiQuestion = QStringLiteral("商品名称已经存在，确认修改吗？");
inline const QString kGoodsGoneText = QStringLiteral("该商品信息已被删除，不能修改！");
inline const QString kGoodsPictureUnreadableText = QStringLiteral("商品图片不能读取，请重新选择图片！");
inline const QString kGoodsNewShelfItem = QStringLiteral("增加新货架...");
inline const QString kGoodsNewColourItem = QStringLiteral("增加新颜色...");
inline const QString kGoodsOpeningPartner = QStringLiteral("期初建账");
inline const QString kGoodsDeleteQuestion = QStringLiteral("您确定要删除该商品信息吗！");


// Commission kinds (g_tclb): 0 none, 1 per piece, 2 per cent of the sales
// amount, 3 per cent of the gross profit.
QStringList goodsCommissionKindTexts();

// The key under which the logged-in operator's material lines wait while a
// new item has no code: "-1" followed by the operator's login name.
QString provisionalMaterialKey();

// What a goods editor hands to the save.
struct GoodsInput {
    QString className;  // the class box; '' while no class is chosen
    QString classSn;
    int classCid = 0;
    QString code;  // trimmed by the save
    QString name;
    QString spec;
    QString unit;
    QString colour;
    QString shelf;
    QString origin;
    QString remark;
    QString barcode;
    double purchasePrice = 0;  // 预设进价
    double averageCost = 0;    // 商品均价 (new items)
    double totalCost = 0;      // 成本总额 (new items)
    double openingStock = 0;   // 期初库存 (new items)
    QString openingWarehouse;  // ck_sn of 期初仓库 (new items)
    int minStock = 0;
    double salePrice = 0;
    std::array<double, 5> levelPrices{};
    double pieceRate = 0;
    int commissionKind = 0;
    double commission = 0;
    bool composite = false;
    bool gift = false;
    bool warnSameName = false;  // "重名提醒"
};

// A picture an editor holds for the item, stored as picture/<code>.jpg
// after the save commits.
struct PictureChoice {
    QString source;           // the file to store; '' for none
    bool dropSource = false;  // a camera scratch photo: deleted once stored
};

// The opening stock of a goods item in one warehouse: a stock row and a
// "qc" ledger row, both valued at the item's stored average cost g_pjjj.
struct OpeningStock {
    QString gSn;
    QString ckSn;  // the opening warehouse; '' writes the ledger row only (no stock row)
    double quantity = 0;
    QString date;         // gl_kdrq; today when empty
    QString note;         // gl_note
    QString partnerSn;    // ghs_sn
    QString partnerName = kGoodsOpeningPartner;
    QString handlerName;  // u_name; the default staff member's name when empty
};

// A column that holds goods codes.
struct CodeColumn {
    QString table;
    QString column;
};

class GoodsLogic {
public:
    // --- values of the record ---------------------------------------------------------
    // The code proposed from a name (the editors' name rule): the pinyin
    // initials of the trimmed name, cut to the 32 characters of g_sn.
    static QString codeFromName(const QString &name);
    // g_jm: the first 32 characters of the initials of the trimmed name.
    static QString searchCodeOf(const QString &name);
    // g_pjjj from an average and the purchase price: the average rounded to
    // the amount decimals when it is not 0, else the purchase price.
    static double storedAverage(double average, double purchasePrice);
    // g_jj of a new item: the purchase price, or the average when the price
    // is 0 and the average is not.
    static double storedPurchasePrice(double purchasePrice, double average);

    static QVariantMap goodsRow(qint64 id);
    static QVariantMap goodsRowOfCode(const QString &code);
    // True when another item than `exceptId` has the code (codes compare
    // without regard to case).
    static bool isCodeTaken(const QString &code, qint64 exceptId = 0);

    // --- saves -------------------------------------------------------------------------------
    // The new-goods save: the checks of the new-goods editor in their order
    // (each refusal shown), the same-name question when asked for, then one
    // transaction with the code check, the goods row, the provisional
    // material lines (given the code, or deleted when the item is not
    // composite) and the opening stock; the picture after the commit.
    // Returns the new code, '' when refused or declined.
    QString saveNew(const GoodsInput &in, const PictureChoice &picture = {}) const;

    // The modify save of the row `id`: the modify editor's checks, the
    // same-name question, then one transaction: the row is read again (its
    // stored code is the code before the change, its stored average cost is
    // the one rounded and kept), updated (stock quantity and cost total are
    // not written: postings own them), the material list deleted when the
    // item is no longer composite, and every goods code renumbered when the
    // code changed; after the commit the picture follows the code and a
    // chosen picture is stored. True when saved.
    bool saveModify(qint64 id, const GoodsInput &in, const PictureChoice &picture = {}) const;

    // --- renumbering -------------------------------------------------------------------------
    // Every column of the account set that holds goods codes, jxc_goods
    // itself aside: documents, plans, processing, ledger, stock, bills of
    // materials, customer prices, the label queue and the scratch tables.
    static const QList<CodeColumn> &goodsCodeColumns();
    // Rewrites `oldCode` to `newCode` in every column of goodsCodeColumns().
    // Runs in the caller's transaction (a savepoint of its own); the goods
    // row itself and the picture are the caller's.
    static void renumberGoods(const QString &oldCode, const QString &newCode);

    // --- opening stock ------------------------------------------------------------------------
    // Posts the opening stock of a goods item whose row is stored: the stock
    // row of the warehouse (quantity, cost g_pjjj) and the "qc" ledger row
    // (quantity, unit price and running average g_pjjj, amount and value
    // g_pjjj x quantity, partner "期初建账", no document number), followed by
    // the ledger's recalculation of that goods and warehouse. Written also
    // for a quantity of 0. The goods row is not changed. The first form runs
    // in the caller's book (call book.finish() before committing); the
    // second opens its own book and savepoint. Returns the ledger row's id.
    static qint64 postOpeningStock(LedgerBook &book, const OpeningStock &stock);
    static qint64 postOpeningStock(const OpeningStock &stock);
    // The opening stock of many goods items in the caller's book, with the
    // same books as the first form entry by entry in the order given, written
    // by a few statements over all of them (a goods and warehouse entered
    // twice is posted entry by entry). A missing goods item throws before
    // anything is written.
    static void postOpeningStocks(LedgerBook &book, const std::vector<OpeningStock> &stocks);

    // --- delete -------------------------------------------------------------------------------
    // Why the item may not be deleted ('' when it may): a line of any
    // document, plan or processing order (audited or not, the suspended sale
    // included), a ledger row other than its opening rows ("qc"), or another
    // product's material list that names it (the refusal names that product).
    static QString deleteRefusal(const QString &gSn);
    struct DeleteRefusal {
        QString text;
        // Only another product's material list holds it: deleting that
        // product lets it go.
        bool byMaterialList = false;
    };
    // Deletes the item without asking, in one transaction with the guard:
    // its material list, its opening ledger rows, its stock rows, its
    // customer prices, its queued labels and its row; then its picture.
    // Returns '' when deleted, else the refusal (nothing changed). The pseudo
    // goods is always refused.
    static QString removeGoods(const QString &gSn);
    // The list's delete of one item: the guard (refusal shown), the
    // question, removeGoods. Nothing for the pseudo goods. True when deleted.
    bool deleteGoods(const QString &gSn) const;

private:
    static QString checkCommonFields(const GoodsInput &in);
};

// The delete of many items at once, a group at a time inside the caller's
// transactions: the checks of GoodsLogic::deleteRefusal and the deletes of
// GoodsLogic::removeGoods as a few statements over a whole group, kept
// prepared for the whole run.
class GoodsRemoval {
public:
    GoodsRemoval();
    ~GoodsRemoval();
    GoodsRemoval(const GoodsRemoval &) = delete;
    GoodsRemoval &operator=(const GoodsRemoval &) = delete;

    // Those of `codes` that are stored.
    QSet<QString> stored(const QStringList &codes);
    // Why each item may not be deleted, by code: the refused items (the
    // pseudo goods always); those that may go are not in the answer.
    QHash<QString, GoodsLogic::DeleteRefusal> refusals(const QStringList &codes);
    // Deletes the rows of items that may go (the caller checked them in its
    // transaction): material lists, opening ledger rows, stock rows,
    // customer prices, queued labels and goods rows. Pictures are the
    // caller's, once its transaction is committed.
    void deleteRows(const QStringList &codes);

private:
    // Of `codes`, those `column` of `table` names, each with the document
    // number of its first row (by id) among the rows `extra` leaves.
    QHash<QString, QString> firstNumbers(const QString &table, const QString &column, const QStringList &codes,
                                         const QString &extra = QString());

    std::unique_ptr<db::StatementCache> m_cache;
    bool m_suspendedSales = false;  // the suspended sale's table is there
};

} // namespace jxc::masterdata
