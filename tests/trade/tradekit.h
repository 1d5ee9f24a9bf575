// Helpers of the purchase receipt tests: an account set with goods,
// suppliers, handlers, a second warehouse and operators, logged in as the
// built-in operator; unsaved lines and saved receipts written as the window
// writes them; a pending stock count; snapshots of the books.
#pragma once

#include "serverlistkit.h"

#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "docframe/docentry.h"
#include "docframe/goodspicker.h"

#include <QMap>
#include <QString>
#include <QThread>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <memory>

namespace jxctest {
class TempAccountSet;
}
namespace jxc {
class TF_MainForm;
}

namespace tradekit {

// Another desk: holds the books' write lock from its own connection for a
// while, on its own thread, as a long save or import elsewhere would. On a
// server set (the account-set connection's) `path` is not used: the desk
// connects to the same server database.
class WriteLockHolder : public QThread {
public:
    WriteLockHolder(const QString &path, int holdMs);
    ~WriteLockHolder() override { wait(); }
    std::atomic<bool> locked{false};

protected:
    void run() override;

private:
    QString m_path;
    int m_holdMs;
    bool m_onServer = false;
    jxc::db::ServerAddress m_server;
};

// Goods G1 (average 10, last 12, preset 11, barcode 6900000000011),
// G2 (20/22/21, barcode 6900000000028), G3 (5/6/7); supplier 100002
// "宏达商贸" besides the built-in "普通供货商"; handler 100002 "李采购"
// (purchasing) and 100003 "王销售" (sales only); warehouse 100002 "分仓库";
// the report templates of the program copied into the program folder.
class TradeSet {
public:
    explicit TradeSet(bool withMaster = false);
    ~TradeSet();
    QString folder() const;

private:
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<jxctest::ListedServerSet> m_listed;
};

void addGoods(const QString &code, const QString &name, double average, double last, double preset,
              const QString &barcode = QString());
void addSupplier(const QString &code, const QString &name);
void addHandler(const QString &code, const QString &name, bool purchasing, bool sales);
// An operator with a role of its own ("2" + the operator code's last five
// digits) holding the given right strings.
void addOperator(const QString &code, const QString &name, const QString &cggl, const QString &qtcz = QString());
void setRights(const QString &operatorName, const QString &cggl, const QString &qtcz = QString());
// Logs in as `name`: login values, parameters, rights flags, templates.
void loginAs(const QString &name);
void setParameter(const QString &column, const QVariant &value);

// An unsaved line of `op` under `number`.
qint64 addLine(const QString &number, const QString &goods, double quantity, double price,
               const QString &op = QStringLiteral("admin"));
// A saved receipt (header with status, lines under the number, by `op`).
qint64 addReceipt(const QString &number, const QString &date, const QList<QVariantList> &lines, int status = 0,
                  const QString &op = QStringLiteral("admin"), const QString &supplier = QStringLiteral("100002"),
                  int settlement = 1, double paid = 0);
// A customer of price level `level` ("1000" retail, "1003" the third level).
void addLevelCustomer(const QString &code, const QString &name, const QString &level = QStringLiteral("1000"));
// A pending sale to `customer` (handler 100003): lines {goods, quantity,
// price, cost, remark}; its receivable is the sum of the real goods' amounts.
qint64 addSale(const QString &number, const QString &date, const QString &customer, const QList<QVariantList> &lines,
               double paid = 0, const QString &warehouse = QStringLiteral("100001"),
               const QString &op = QStringLiteral("admin"));
// A pending stock count of the warehouse at `date` holding `goods`.
void addPendingCount(const QString &number, const QString &warehouse, const QString &date, const QString &goods);

// How many questions `p` asked whose text contains `part`.
int questions(const jxc::ScriptedPrompter &p, const QString &part);

// Rows of a select as "a|b|c" texts (numbers in number text).
QStringList rows(const QString &sql, const QVariantList &binds = {});
QString value(const QString &sql, const QVariantList &binds = {});
// Every row of the books (ledger, partner ledger, stock, goods averages and
// totals, supplier balance) as texts, for before/after comparisons.
QMap<QString, QStringList> books();

// Makes `form` show the windows it opens without blocking; when the window
// `source` opens, its query tab's document grid `grid` picks the document
// `number` and "整单退货" is pressed there: the source window closes (checked)
// and the main window goes on to open the return window.
void returnWholeFrom(jxc::TF_MainForm &form, const QString &source, const char *grid, const QString &number);

// The browser logic begun on the entry's unsaved document of today for
// `partner` and `warehouse`.
jxc::docframe::GoodsPicker entryPicker(jxc::docframe::DocEntry &entry, const QString &partner,
                                       const QString &warehouse = QStringLiteral("100001"));

// A save request as the entry tab builds it.
jxc::docframe::DocEntry::SaveRequest request(const QString &supplier = QStringLiteral("100002"),
                                             const QString &supplierText = QStringLiteral("宏达商贸"),
                                             double paid = 0, int settlement = 1);

} // namespace tradekit
