// LedgerBook: the stock-ledger work of one operation (an audit's posting, a
// cancelled audit, a stock or production document's own posting, the opening
// stock of a new goods item), done inside the caller's transaction.
//
// It holds the operation's prepared statements and walks each goods and
// warehouse once: recalculating the same goods and warehouse again from the
// same date (the next line of the same goods) reuses the walk. A goods and
// warehouse without earlier rows starts from nothing, at the cost its first
// row was booked at (walkStartAverage(), ledger.h).
//
// What a walk computes is written lazily, always before anything reads it:
//  - the running values of the walked rows by finish(), or earlier when the
//    book needs the ledger as stored (a new row of that goods and warehouse,
//    another start date);
//  - kc_cbj (unless the fixed cost price is on) with the next stock change of
//    that goods and warehouse, before any goods average of that goods, or by
//    finish().
// Call finish() before reading or deleting ledger or stock rows yourself, and
// before the transaction commits. While a book lives it is the only writer of
// the running values and of kc_cbj of the goods and warehouses it walks.
#pragma once

#include "core/books/ledger.h"
#include "core/db/db.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace jxc {

// One ledger row to insert. The goods name, search code, unit, specification
// and colour, the warehouse name and the handler name are copied from their
// master rows (left as NULL when a master row is missing).
struct LedgerRowInput {
    QString flag;        // gl_flag, lower case
    QString djh;         // gl_djh
    QString kdrq;        // gl_kdrq
    QString gSn;
    QString ckSn;
    double dj = 0;       // gl_dj
    double sl = 0;       // gl_sl, signed as the kind requires
    double zje = 0;      // gl_zje
    double lr = 0;       // gl_lr
    std::optional<double> cbj;   // gl_cbj
    std::optional<double> zcb;   // gl_zcb
    std::optional<double> sysl;  // gl_sysl; the unsigned quantity when not given
    QString aName;       // operator who wrote the line
    QString partnerSn;   // ghs_sn: supplier, customer or department
    QString partnerName; // ghs_name
    QString uSn;         // handler, for u_name
    QString fdmc;        // gl_fdmc
    QString note;        // gl_note
    QString tPh;
    QString tZp;
    QString tScrq;
    QString gXlh;
    QString djh2;        // gl_djh2
    std::optional<qint64> id2;
    // gl_dzl; written by insertRowsWalked() only (NULL when not given).
    std::optional<double> dzl;
    // gl_pjjj until the recalculation fills it; the goods' g_pjjj when not given.
    std::optional<double> provisionalAverage;
    // gl_checker and gl_chkrq; the logged-in operator and today when empty.
    QString checker;
    QString chkrq;
};

class LedgerBook {
public:
    explicit LedgerBook(QSqlDatabase database = db::conn());
    ~LedgerBook();
    LedgerBook(const LedgerBook &) = delete;
    LedgerBook &operator=(const LedgerBook &) = delete;

    const CostParams &params() const { return m_params; }
    QSqlDatabase database() const { return m_db; }

    // Runs a statement prepared once per book; values bound in order.
    // Throws DbError. The returned query is valid until the next exec of the
    // same statement.
    QSqlQuery &exec(const QString &sql, const QVariantList &binds = {});
    // A statement without result rows, the fast way (db::StatementCache::write);
    // the number of rows changed.
    int write(const QString &sql, const QVariantList &binds = {});
    // A select's rows, read the fast way (db::StatementCache::read).
    db::StatementCache::Rows read(const QString &sql, const QVariantList &binds = {});
    // A write whose text changes with the number of rows it binds (a VALUES
    // list, db::valuesPlaces()), as db::StatementCache::writeRows.
    int writeMany(const QString &sql, const QVariantList &binds);
    // The same in pieces within the bound-value limit (db::writeRowsInPieces).
    int writeManyInPieces(const QString &sql, int columns, const QVariantList &binds);
    // An insert the fast way; the id of the row inserted.
    qint64 insert(const QString &sql, const QVariantList &binds = {});
    // First column of the first row as a variant (invalid when no row).
    QVariant value(const QString &sql, const QVariantList &binds = {});

    // Inserts a ledger row with its descriptive copies; returns its id.
    qint64 insertRow(const LedgerRowInput &row);
    // Inserts the rows in the order given, as insertRow() would one by one,
    // and walks every goods and warehouse they touch (the pseudo goods
    // aside) from the earliest date of its new rows, as recalc() with that
    // date and no exclusion would after the inserts: each row is written
    // once, with its running values, and that recalc() reuses the walk.
    // Returns the ids in the order given.
    std::vector<qint64> insertRowsWalked(const std::vector<LedgerRowInput> &rows);
    // A row of insertSelectedWalked(): the values its walk took, and the
    // columns asked for beside them.
    struct SelectedRow {
        qint64 id = 0;  // the ledger row written
        QString gSn;
        QString ckSn;
        QString date;
        double q = 0;  // gl_sl
        double p = 0;  // gl_dj
        QVariantList also;
    };
    // The same for the rows of a select, by one insert statement: `exprs`
    // are its result expressions (comma-separated) for the ledger columns
    // `columns` in order, gl_flag, gl_kdrq, g_sn, ck_sn, gl_dj, gl_sl, gl_zje
    // and the running values gl_sqsl, gl_sqje, gl_kc, gl_pjjj and gl_kczje
    // among them; `from` its from clause and conditions, `key` an integer
    // key of its rows, unique among them, that orders them as they are
    // written. Binds are numbered (?1, ?2, ...) in exprs and from: the rows
    // are read first with only the expressions a walk needs. Each row is
    // written with the values the select gives, its running values as
    // walked (a row no walk takes keeps the select's). Returns the rows in
    // order, with the columns `also`.
    std::vector<SelectedRow> insertSelectedWalked(const QString &columns, const QString &exprs, const QString &from,
                                                  const QString &key, const QVariantList &binds,
                                                  const QStringList &also = {});
    // Whether a recalc() of this book found a goods and warehouse of goods
    // `gSn` without any row and took the goods' average (as it stood then)
    // as its cost.
    bool walkedWithoutRows(const QString &gSn) const { return m_walkedEmpty.contains(gSn.toLower()); }
    // Records kc_cbj of a stock row the caller inserted or set itself, so a
    // walk ending at that same average does not write it again.
    void noteStockCost(const QString &gSn, const QString &ckSn, double cost);

    // Stock row of a goods and warehouse: kc_sl += dq and kc_xssl += dSold;
    // when there is none, one is inserted with kc_sl dq, kc_cbj costIfNew (or
    // the average of a recalculation of that goods and warehouse already
    // made) and kc_xssl dSold. Returns true when a row was inserted.
    bool addStock(const QString &gSn, const QString &ckSn, double dq, double dSold, double costIfNew);
    // kc_sl += dq and kc_xssl += dSold on an existing stock row only.
    void changeStock(const QString &gSn, const QString &ckSn, double dq, double dSold = 0);

    // Recalculates a goods and warehouse from `fromDate` on, leaving out the
    // rows in `excluded`; returns the final average (the start average when
    // no row is walked, the goods' g_pjjj when the pair has no row at all).
    // Unless the fixed cost price is on, kc_cbj takes it.
    double recalc(const QString &gSn, const QString &ckSn, const QString &fromDate,
                  const QSet<qint64> &excluded = {});
    // Loads, in one read, the walks of every goods and warehouse that ledger
    // rows of document `djh` with ids from `fromId` on touch (the pseudo
    // goods aside), each from the earliest of those rows' dates and leaving
    // out `excluded`. recalc() with those dates and exclusions then walks
    // without reading the ledger again.
    void preloadDocument(const QString &djh, qint64 fromId, const QSet<qint64> &excluded = {});
    // The same for ledger rows a caller wrote itself and knows: each goods
    // and warehouse of `rows` (gSn, ckSn, kdrq) from the earliest date of its
    // rows, without reading them back first, leaving out `excluded`.
    void preloadRows(const std::vector<LedgerRowInput> &rows, const QSet<qint64> &excluded = {});
    // The designed entry: from ledger row `rowId`'s date, with or without it.
    // Returns false when the row does not exist.
    bool recalcRow(qint64 rowId, RecalcMode mode);
    // Every goods and warehouse from its first row (the pseudo goods aside).
    void recalcAll();
    // The same pass over the rows dated on or after `fromDate` (every row
    // when empty), in warehouse `ckSn` only when given: each goods and
    // warehouse starts from its last row before the date, else from nothing
    // as recalc() does. A stock row whose pair has no row from the date on
    // but earlier ones takes the last earlier average as kc_cbj (unless the
    // fixed cost price is on). `walked`, when given, is told the number of
    // ledger rows walked so far after each goods and warehouse is written.
    void recalcFrom(const QString &fromDate, const QString &ckSn = QString(),
                    const std::function<void(qint64)> &walked = {});

    // One line's stock and goods change, as addStock() (or changeStock())
    // and an update of the goods row would make it.
    struct StockStep {
        QString gSn;
        QString ckSn;
        bool stock = true;            // kc_sl += dq, kc_xssl += dSold at ckSn
        double dq = 0;
        double dSold = 0;
        bool insertIfMissing = true;  // addStock(); changeStock() when false
        double costIfNew = 0;
        bool goods = false;           // the goods row changes:
        double goodsDelta = 0;        // g_kc += goodsDelta (a stored sum)
        bool count = false;           // the counter column += counterDelta
        int counterDelta = 0;
        std::optional<double> lastCost;    // g_scjj
        std::optional<QString> supplier;   // ghs_sn
        bool reaverage = false;       // g_pjjj = goodsAverage(gSn, unitPrice)
        double unitPrice = 0;
    };
    // Applies the steps in their order, leaving every stock and goods row as
    // the steps' statements run one step at a time would (a pending walk's
    // average written with its stock row), `counter` the goods counter
    // column ('' for none). The stock rows and goods rows are read once and
    // written by one statement each (and one insert of the new stock rows)
    // whatever the number of steps, the stored sums taken step by step in
    // the program as the statements take them; the averages are read after
    // the stock changes, so a goods whose stock changes after the step that
    // re-averages it makes the steps go one at a time.
    void applySteps(const std::vector<StockStep> &steps, const QString &counter = QString());

    // The goods average over all warehouses: the stock-weighted kc_cbj,
    // rounded to the amount decimals (the double nearest the decimal value);
    // `unitPrice` when the goods has no stock in any warehouse. Read from
    // the stock rows as they are now.
    double goodsAverage(const QString &gSn, double unitPrice);
    // The same average from a goods' stock sums as goodsAverage() reads them
    // (sum(kc_sl), sum(coalesce(kc_cbj,0)*kc_sl) over its stock rows).
    double averageOfStock(double quantity, double amount, double unitPrice) const;
    // The same as an assignment for an update of jxc_goods, "g_pjjj=?", with
    // the average appended to `binds`: call it after the stock changes the
    // average follows.
    QString goodsAverageAssignment(const QString &gSn, double unitPrice, QVariantList &binds);

    // Writes every pending running value and stock cost.
    void finish();
    // Writes every pending stock cost and forgets the walks unwritten: for a
    // caller that has each goods and warehouse walked here walked again,
    // from no later a date, before the commit (a run of cancels).
    void finishCostsOnly();

private:
    struct Row;
    struct Walk;
    struct NewRow;
    struct Placed;
    using PairKey = QPair<QString, QString>;

    // Walks the goods and warehouses of `rows` (the pseudo goods aside) with
    // the rows in place; gives each row's place in its walk, and its running
    // values (sqsl, sqje, kc, pjjj, kczje; NaN for a row no walk takes) to
    // `running` when given.
    std::vector<Placed> walkNewRows(const std::vector<NewRow> &rows, std::vector<double> *running);
    // Runs `sql`, an insert of the rows of `placed` in their order whose
    // running values come from jxc_row_value(key, column) over `keys` and
    // `running`; checks every row went in, records the rows as written in
    // their walks and returns their ids (one statement's rows take
    // consecutive ids).
    std::vector<qint64> insertWalkedRows(const QString &sql, const QVariantList &binds, const std::vector<qint64> &keys,
                                         const std::vector<double> &running, std::vector<Placed> &placed);

    void appendInsertBinds(const LedgerRowInput &row, QVariantList &binds) const;
    void loadWalk(Walk &w);
    // The walks' rows by one read (each as loadWalk() reads it).
    void loadWalks(const std::vector<Walk *> &walks);
    // Writes the rows of `walks` whose running values changed, by one
    // statement per rowsPerStatement() rows.
    void writeWalks(const std::vector<Walk *> &walks);
    // Writes every pending stock cost (of goods `gSn` only, when given).
    void writePendingCosts(const QString &gSn = QString());
    struct StockRow;
    // The stock rows of the pairs, by one read: per pair (by its place in
    // `pairs`) its rows in id order.
    std::vector<std::vector<StockRow>> readStockRows(const std::vector<PairKey> &pairs,
                                                     const std::vector<std::pair<QString, QString>> &codes);
    void writeStockRows(const std::vector<StockRow *> &rows);
    void applyStepsOneByOne(const std::vector<StockStep> &steps, const QString &counter);
    void loadEarlierStart(Walk &w);
    void compute(Walk &w);
    void writeRows(std::vector<Row> &rows);
    void flushPair(const PairKey &key);
    void flushCostsOf(const QString &gSn);
    void setPendingCost(const PairKey &key, const QString &gSn, const QString &ckSn, double average);
    static PairKey pairKey(const QString &gSn, const QString &ckSn);

    struct PendingCost {
        QString gSn;
        QString ckSn;
        double average = 0;
    };

    QSqlDatabase m_db;
    CostParams m_params;
    QString m_checker;
    QString m_today;
    db::StatementCache m_statements;
    QHash<PairKey, std::shared_ptr<Walk>> m_walks;
    QHash<PairKey, PendingCost> m_pendingCosts;
    QHash<PairKey, double> m_writtenCosts;  // kc_cbj as this book last wrote it
    QSet<QString> m_walkedEmpty;  // goods (lower case) of walks without rows
};

} // namespace jxc
