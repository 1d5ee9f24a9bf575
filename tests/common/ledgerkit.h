// Helpers of the ledger tests: a fresh account set per test, master data,
// documents saved as the windows save them, the stock and production audits
// posted as their windows post them (through LedgerBook), table snapshots
// and the invariant checker of the books.
#pragma once

#include "fixture.h"

#include <memory>

#include "core/books/ledger.h"
#include "core/books/posting.h"
#include "core/db/db.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace ledgerkit {

// A fresh account set (a copy of one built by the schema code), logged in as
// the built-in operator "admin", parameters loaded, with goods G1..G4, the
// second warehouse 100002, supplier 100002 and customer 100002 besides the
// built-in records (warehouse, handler, supplier and customer 100001).
// On a server (JXC_TEST_ENGINE=postgres) the set is a fresh server database
// (jxctest::FreshSet) instead of the file.
class LedgerSet {
public:
    LedgerSet();
    ~LedgerSet();
    QString path() const;
    // The set's server database on server runs; empty for a file.
    QString serverDatabase() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<jxctest::FreshSet> m_server;
};

// --- master data ---------------------------------------------------------------
void addGoods(const QString &code, const QString &name, double average = 0);
void addWarehouse(const QString &code, const QString &name);
void addSupplier(const QString &code, const QString &name);
void addCustomer(const QString &code, const QString &name, const QString &address = QString());
void addHandler(const QString &code, const QString &name);
// An operator with a role of its own; the rights strings are as stored.
void addOperator(const QString &name, const QString &roleSn, const QString &cggl, const QString &xsgl = QString(),
                 const QString &kcgl = QString(), const QString &rcgl = QString());
// Logs in as `name` (role read from jxc_admin), keeping the parameters.
void loginAs(const QString &name);
// Sets one parameter and reloads the parameters.
void setParameter(const QString &column, const QVariant &value);

// --- trade documents -------------------------------------------------------------
struct Line {
    Line() = default;
    Line(const QString &g, double q, double p, double a, double c = 0, const QString &giftMark = QString())
        : goods(g), qty(q), price(p), amount(a), cost(c), gift(giftMark)
    {
    }
    QString goods;
    double qty = 0;
    double price = 0;
    double amount = 0;
    double cost = 0;     // sales and customer returns: cost price
    QString gift;        // sales: t_zp
};

struct TradeDoc {
    QString kind;         // CJ CT XS XT
    QString number;
    QString date;
    QString partner;
    QString warehouse = QStringLiteral("100001");
    QString handler = QStringLiteral("100001");
    QString writer = QStringLiteral("admin");
    double payable = 0;   // as the header stores it (returns: negative)
    double paid = 0;
    int mode = 1;         // settlement index
    QString note;
    QList<Line> lines;
    int status = 0;
};
// A document from a short text: "<KIND> <date> [key=value ...] : <line>; <line>"
// with keys partner, wh, payable, paid, mode, note, writer, number and lines
// "<goods> <qty>x<price> [cost=<c>] [amount=<a>] [gift]". The payable
// defaults to the line total (negated for returns), paid to the payable, the
// settlement mode to 1, the number to the next of its kind and date.
TradeDoc parseDoc(const QString &spec);
// Runs a history: "goods <code> <g_pjjj>", "khbj <goods> <price>" (a
// customer price of customer 100002) or a document spec, audited.
void applyHistory(const QStringList &items);

// Saves header and lines as the document window does (status 0 unless given).
qint64 saveTrade(const TradeDoc &doc);
// Saves and audits with the stored values; fails the test unless it posts.
jxc::AuditResult auditTrade(const TradeDoc &doc);
jxc::AuditResult auditTradeId(const QString &kind, qint64 headerId, const jxc::TradeAuditInput &input = {});

// --- stock counts (the core's audit) and the other stock and production audits, posted
// as their windows do ---------------------------------------------------------------------
struct Move {
    QString goods;
    double qty = 0;
    double price = 0;
};
// A stock count saved as the count window saves it (pending, each line's
// book quantity the warehouse's stock now, its amount by the line rule);
// returns the header's id.
qint64 saveCount(const QString &number, const QString &date, const QString &warehouse,
                 const QList<QPair<QString, double>> &counted, double price = 0);
// The same, then audited by the core's count audit; fails unless it posts.
void postCount(const QString &number, const QString &date, const QString &warehouse,
               const QList<QPair<QString, double>> &counted, double price = 0);
// A transfer saved pending as the transfer window saves it; returns the
// header's id.
qint64 saveTransfer(const QString &number, const QString &date, const QString &from, const QString &to,
                    const QList<Move> &moves);
// The same, then audited by the core's transfer audit; fails unless it posts.
void postTransfer(const QString &number, const QString &date, const QString &from, const QString &to,
                  const QList<Move> &moves);
// A loss (`loss` true) or overflow saved pending as its window saves it
// (amounts rounded to 2 decimals), written by `writer` (the operator logged
// in when empty); returns the header's id.
qint64 saveLossOrOverflow(bool loss, const QString &number, const QString &date, const QString &warehouse,
                          const QList<Move> &moves, const QString &note = QString(), const QString &writer = QString(),
                          const QString &handler = QStringLiteral("100001"));
// The same (handler 100001), then audited by the core's audit; fails unless it posts.
void postLoss(const QString &number, const QString &date, const QString &warehouse, const QList<Move> &moves);
void postOverflow(const QString &number, const QString &date, const QString &warehouse, const QList<Move> &moves);
// Production documents saved pending (department 100002, handler 100001)
// and audited by the core's production audit; the post* helpers fail unless
// it posts. SC (rework false) or ST (rework true).
qint64 saveProduction(const QString &number, const QString &date, const QString &warehouse, bool rework,
                      const QList<Move> &moves);
void postProduction(const QString &number, const QString &date, const QString &warehouse, bool rework,
                    const QList<Move> &moves);
// Returns the header's id; `lineIds` receives the requisition lines' ids.
qint64 saveRequisition(const QString &number, const QString &date, const QString &warehouse, const QList<Move> &moves,
                       QList<qint64> *lineIds = nullptr);
// Returns the ids of the requisition lines.
QList<qint64> postRequisition(const QString &number, const QString &date, const QString &warehouse,
                              const QList<Move> &moves);
// Each return line names the requisition line it returns.
qint64 saveDeptReturn(const QString &number, const QString &date, const QString &warehouse,
                      const QList<QPair<qint64, Move>> &lines);
void postDeptReturn(const QString &number, const QString &date, const QString &warehouse,
                    const QList<QPair<qint64, Move>> &lines);
struct Material {
    QString goods;
    double total = 0;   // pl_zsl
    double price = 0;   // pl_dj
    QString warehouse;
};
// Writes a pending processing order's header and its one product line
// (`amount` its jg_zcb, `plan` its jg_ddh) inside the caller's transaction;
// returns the header's id.
qint64 insertProcessingOrder(const QString &number, const QString &date, const QString &warehouse,
                             const QString &goods, double qty, double price, double amount,
                             const QString &plan = QString());
// One product line with its materials; `plan` is the product line's jg_ddh.
void auditProcessing(const QString &number, const QString &date, const QString &warehouse, const Move &product,
                     const QList<Material> &materials, const QString &plan = QString());

// --- snapshots ---------------------------------------------------------------------
// Rows of a select as text lines "col=value;..." (numbers as number text).
QStringList dump(const QString &sql, const QVariantList &binds = {});
// The books: ledger, stock rows, goods totals, partner ledger and balances.
// `skip` lists "table.column" entries to leave out.
QMap<QString, QStringList> snapshotBooks(const QStringList &skip = {});
// '' when equal, else the first difference.
QString difference(const QMap<QString, QStringList> &a, const QMap<QString, QStringList> &b);

// --- invariants ---------------------------------------------------------------------
// Every goods and warehouse: the running quantity and value follow from its
// movements, kc_sl and kc_cbj are the last row's quantity and average
// (kc_cbj unless the fixed cost price is on), g_kc is the sum of kc_sl;
// every partner: the balances follow from the rows and the partner record
// holds the last one. Returns the violations found.
QStringList checkInvariants();

// One value of a query (test shorthand).
QString value(const QString &sql, const QVariantList &binds = {});
double number(const QString &sql, const QVariantList &binds = {});

} // namespace ledgerkit
