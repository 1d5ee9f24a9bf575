// Helpers of the accounts tests: an account set of the ledger tests' kit
// (goods, customer and supplier 100002, handler 100001) with the program's
// report templates, a second handler, and short ways to write vouchers and
// ledger rows and to read the books.
#pragma once

#include "ledgerkit.h"
#include "report/reportmodel.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QWidget;

namespace accountskit {

class AccountsSet : public ledgerkit::LedgerSet {
public:
    AccountsSet();
    // Another connection to the same account set (another desk), under its
    // own connection name: the file again, or the same server database.
    QSqlDatabase openAnother(const QString &connectionName) const;
};

// A voucher row of `code` (YS SK YF FK) for `partner`, unaudited, by handler 100001.
qint64 addVoucher(const QString &code, const QString &partner, const QString &date, double amount,
                  const QString &number = QString());
// A ledger row as a posting writes it (balances from a recalculation).
void addLedgerRow(const QString &kind, const QString &partner, const QString &date, double yf, double sf,
                  const QString &handler = QStringLiteral("100001"), const QString &djlx = QStringLiteral("YS"),
                  const QString &number = QString());
// The partner's running balances in ledger order, "number=balance".
QStringList balances(const QString &kind, const QString &partner);
double storedBalance(const QString &kind, const QString &partner);  // kh_lwje / ghs_lwje
QString lastLog();
// The text of a report exported to PDF (pdftotext), white space removed.
QString pdfText(const jxc::report::Report &report);
// yyyy-MM-dd
QString day(const QDate &d);
// A server's plan of `sql` (EXPLAIN, one line a node) with parallel workers
// as cheap as they go, so that any statement that may run in parallel is
// planned so; the settings end with the transaction it runs in.
QString serverPlanWithCheapWorkers(const QString &sql, const QVariantList &binds);
// The same settings for the rest of the caller's transaction.
void setCheapWorkers();
// The data table of a test over a short period and a long one: columns
// "from", "to" and "serial" (read without parallel workers on a server),
// rows "one month" (the month from `monthStart`) and "all time".
void monthAndAllTime(const QDate &monthStart);
// Sets a window's period pickers tdate1 and tdate2.
void setPeriod(QWidget *window, const QDate &from, const QDate &to);
// Adds the operator "仓管" (role 100009) as the keeper of `warehouse` alone
// (every other warehouse loses its keepers), turns the warehouse binding on
// and logs in as him.
void loginWarehouseKeeper(const QString &warehouse);

} // namespace accountskit
