// Random histories over every document kind, the opening entry and the
// ledger tools, with fixed seeds. After every operation the books hold:
// - every REAL column of every table at six decimals (x == round(x, 6)),
//   and every one of the ledger and of the tables that sums built in SQL
//   write the double nearest its six-decimal value, compared in C++ to the
//   last bit (a comparison in SQL cannot see one unit in the last place);
// - every goods and warehouse starts its walk at the cost its first row was
//   booked at (the invariant checker), which the histories meet with sales
//   and processing orders from no stock and returns dated before an opening
//   entry;
// - stock rows and goods totals equal to the ledger's last running figures,
//   and the stock check lists nothing;
// - a recalculation from the first day changes nothing, and after a cost
//   sync the same sync again changes nothing;
// - after a document: cancelling its audit gives back the books as they
//   were before it (but for the counters listed in kLeftMoved).
// The checks of the last two run in a transaction that is rolled back, so
// the history goes on from the books the operation left.
#include "testregistry.h"

#include "failingtrigger.h"
#include "fixture.h"
#include "kcbooks.h"
#include "ledgerkit.h"
#include "ledgertotalskit.h"
#include "serverlistkit.h"

#include "accounts/jxchzlogic.h"
#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "core/books/ledgertotals.h"
#include "core/books/productionaudit.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/sets/accountset.h"
#include "core/sets/backup.h"
#include "core/sets/copytoserver.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/upgrade.h"
#include "production/cpjgkind.h"
#include "stock/ledgertools.h"
#include "stock/qcjzlogic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

using namespace jxc;
using namespace jxc::stock;
using namespace ledgerkit;
using kcbooks::fixedText;

namespace {

const QStringList kWarehouses{"100001", "100002"};
// G1..G4 start with a receipt in every warehouse; N1 and N2 start with
// nothing and enter the books through opening entries or a first sale.
const QStringList kGoods{"G1", "G2", "G3", "G4", "N1", "N2"};

// What a cancel leaves as the audit set it, as designed: the last purchase
// or production price and the last supplier, the purchase and sale
// counters, which only move forward, and the goods' average, which the
// cancel takes again from its stock rows (losses, overflows and sales leave
// it as it was before).
const QStringList kLeftMoved{"jxc_goods.g_scjj", "jxc_goods.ghs_sn", "jxc_goods.g_cgpl", "jxc_goods.g_xspl",
                             "jxc_goods.g_pjjj"};

// Each table's test for a REAL value off the six decimals, built once.
QStringList roundingChecks()
{
    QStringList checks;
    const bool server = db::isPostgres(db::conn());
    for (const QString &table : db::tableNames(db::conn())) {
        QStringList terms;
        for (const db::ColumnInfo &c : db::tableColumns(db::conn(), table)) {
            const QString type = c.type.toLower();
            if (type != QLatin1String("real") && type != QLatin1String("double precision"))
                continue;
            // A server's column holds doubles only; a SQLite one may hold text.
            terms << (server ? QStringLiteral("(%1<>round(%1,6))") : QStringLiteral("(typeof(%1)='real' and %1<>round(%1,6))"))
                         .arg(c.name);
        }
        if (!terms.isEmpty())
            checks << QStringLiteral("select * from %1 where %2 limit 1").arg(table, terms.join(QStringLiteral(" or ")));
    }
    return checks;
}

QStringList unroundedValues(const QStringList &checks)
{
    QStringList bad;
    for (const QString &sql : checks) {
        const QStringList rows = dump(sql);
        if (!rows.isEmpty())
            bad << sql.section(QLatin1Char(' '), 3, 3) + QStringLiteral(": ") + rows.first();
    }
    return bad;
}

// The tables whose REAL values must be the double nearest their six-decimal
// value: the ledger, and every table a sum built in SQL writes (stock,
// goods, count, requisition, plan, processing, production and sales
// headers and lines), the material lines besides.
const QStringList kExactTables{"jxc_goodslist", "jxc_goods", "jxc_kcsp", "jxc_kcpd", "jxc_kcpdsp", "jxc_bmlyd",
                               "jxc_bmlysp", "jxc_planlb", "jxc_planpl", "jxc_scjgd", "jxc_scjgdlb", "jxc_scjgdpl",
                               "jxc_scrkd", "jxc_lsxsd"};

// Values of those tables that are not the double nearest their six-decimal
// value, compared in C++ to the last bit.
QStringList inexactValues()
{
    QStringList bad;
    for (const QString &table : kExactTables) {
        QStringList columns;
        for (const db::ColumnInfo &c : db::tableColumns(db::conn(), table)) {
            const QString type = c.type.toLower();
            if (type == QLatin1String("real") || type == QLatin1String("double precision"))
                columns << c.name;
        }
        if (columns.isEmpty())
            continue;
        QSqlQuery q = db::run(QStringLiteral("select id,%1 from %2").arg(columns.join(QLatin1Char(',')), table));
        while (q.next())
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant v = q.value(i + 1);
                if (v.isNull() || v.typeId() != QMetaType::Double)
                    continue;
                const double x = v.toDouble();
                if (x != roundToDecimals(x, kStoredDecimals))
                    bad << QStringLiteral("%1.%2 of row %3: %4")
                               .arg(table, columns.at(i), q.value(0).toString(), QString::number(x, 'g', 17));
            }
    }
    return bad;
}

// The ways the histories start a goods and warehouse without an earlier
// row, as seen in the ledger now.
QSet<QString> firstRowKinds()
{
    QSet<QString> kinds;
    QSqlQuery q = db::run(QStringLiteral(
        "select f.gl_flag,exists(select 1 from jxc_goodslist o where o.g_sn=f.g_sn and o.ck_sn=f.ck_sn and "
        "o.gl_flag='qc') from jxc_goodslist f where f.g_sn<>'00000000' and f.id=(select x.id from jxc_goodslist x "
        "where x.g_sn=f.g_sn and x.ck_sn=f.ck_sn order by x.gl_kdrq,x.id limit 1)"));
    while (q.next()) {
        const QString flag = q.value(0).toString();
        kinds << (flag == QLatin1String("xt") && q.value(1).toBool() ? QStringLiteral("xt before qc") : flag);
    }
    return kinds;
}

// The books, without the stock rows of goods and warehouses that have no
// ledger row and no stock: an audit that brings a goods into a warehouse
// makes its stock row, and its cancel leaves it there, empty.
QMap<QString, QStringList> books(const QStringList &skip)
{
    QMap<QString, QStringList> s = snapshotBooks(skip);
    s[QStringLiteral("jxc_kcsp")] = dump(
        QStringLiteral("select g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl from jxc_kcsp k where not (kc_sl=0 and not exists "
                       "(select 1 from jxc_goodslist l where l.g_sn=k.g_sn and l.ck_sn=k.ck_sn)) order by g_sn,ck_sn"));
    return s;
}

class History {
public:
    // Figures with the decimals given (at most 6 for prices, 3 for
    // quantities), within the same ranges.
    History(quint32 seed, int priceDecimals = 2, int quantityDecimals = 1)
        : r(seed), priceUnit(std::pow(10, std::min(priceDecimals, 6))),
          quantityUnit(std::pow(10, std::min(quantityDecimals, 3)))
    {
    }

    QRandomGenerator r;
    // The start date and warehouse of the last cost sync ('' while none ran).
    QPair<QString, QString> lastCostSync;
    double priceUnit = 100;
    double quantityUnit = 10;
    int day = 2;          // the latest day used
    int countDay = 0;     // the day of the latest count: nothing is dated before it
    int serial = 0;
    QMap<QString, int> kinds;  // operations run, by kind
    // Requisition lines with what is left to return: id, goods, warehouse, quantity.
    struct Issued {
        qint64 id;
        QString goods;
        QString warehouse;
        double left;
    };
    QList<Issued> issued;

    QString date()
    {
        if (r.bounded(100) < 30 && day < 28)
            ++day;
        // Now and then back-dated, never before the latest count.
        const int low = std::max(countDay, 2);
        const int d = r.bounded(100) < 25 && day > low ? low + r.bounded(day - low + 1) : day;
        return QStringLiteral("2024-01-%1").arg(d, 2, 10, QLatin1Char('0'));
    }
    QString goods() { return kGoods.at(r.bounded(kGoods.size())); }
    QString warehouse() { return kWarehouses.at(r.bounded(kWarehouses.size())); }
    double quantity() { return r.bounded(int(quantityUnit / 10), int(quantityUnit * 6)) / quantityUnit; }
    double price() { return r.bounded(int(priceUnit), int(priceUnit * 20)) / priceUnit; }
    QString number(const QString &prefix, const QString &date)
    {
        return prefix + date.mid(2).remove(QLatin1Char('-')) + QStringLiteral("9%1").arg(++serial, 4, 10, QLatin1Char('0'));
    }
    QString tradeLines(bool withCost)
    {
        QStringList lines;
        const int n = r.bounded(1, 4);
        for (int i = 0; i < n; ++i) {
            QString l = QStringLiteral("%1 %2x%3").arg(goods()).arg(quantity()).arg(price());
            if (withCost)
                l += QStringLiteral(" cost=%1").arg(price());
            lines << l;
        }
        return lines.join(QStringLiteral("; "));
    }

    // A processing order whose material lines come from the product's bill
    // of materials as the order window writes them (a bill of one or two
    // other goods, made up the first time), for a fractional quantity, then
    // audited.
    void processByBill(const QString &n, const QString &d, const QString &w, const QString &product, double made,
                       double cost)
    {
        if (value(QStringLiteral("select count(*) from jxc_plxx where g_sn=?"), {product}) == QLatin1String("0")) {
            QStringList others = kGoods;
            others.removeAll(product);
            const int count = r.bounded(1, 3);
            for (int i = 0; i < count; ++i)
                db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,ck_sn,a_name) values "
                                           "(?,?,?,'',?,'admin')"),
                            {product, others.takeAt(r.bounded(others.size())), r.bounded(5, 300) / 100.0, warehouse()});
        }
        qint64 id = 0;
        {
            Transaction t;
            id = insertProcessingOrder(n, d, w, product, made, cost, storedNumber(made * cost), QStringLiteral(""));
            production::setScjgdpl(QStringLiteral("jxc_scjgdpl"), n, product, made, ctx().gAdminName, false);
            t.commit();
        }
        const AuditResult result = auditCpjg(id);
        QVERIFY2(result.status == AuditStatus::Posted, qPrintable(n + QLatin1Char(' ') + result.message));
    }

    // Runs one random operation; returns the document number it audited ('' for a tool).
    QString step()
    {
        const int k = r.bounded(100);
        const QString d = date();
        const QString w = warehouse();
        if (k < 12) {
            ++kinds[QStringLiteral("CJ")];
            const TradeDoc doc = parseDoc(QStringLiteral("CJ %1 wh=%2 : %3").arg(d, w, tradeLines(false)));
            auditTrade(doc);
            return doc.number;
        }
        if (k < 17) {
            ++kinds[QStringLiteral("CT")];
            const TradeDoc doc = parseDoc(QStringLiteral("CT %1 wh=%2 : %3").arg(d, w, tradeLines(false)));
            auditTrade(doc);
            return doc.number;
        }
        if (k < 29) {
            ++kinds[QStringLiteral("XS")];
            const TradeDoc doc = parseDoc(QStringLiteral("XS %1 wh=%2 : %3").arg(d, w, tradeLines(true)));
            auditTrade(doc);
            return doc.number;
        }
        if (k < 34) {
            ++kinds[QStringLiteral("XT")];
            const TradeDoc doc = parseDoc(QStringLiteral("XT %1 wh=%2 : %3").arg(d, w, tradeLines(true)));
            auditTrade(doc);
            return doc.number;
        }
        if (k < 39) {
            ++kinds[QStringLiteral("PD")];
            const QString n = number(QStringLiteral("PD"), d);
            const QString g = goods();
            postCount(n, d, w, {{g, r.bounded(0, 80) / 10.0}}, price());
            countDay = d.right(2).toInt();
            return n;
        }
        if (k < 45) {
            ++kinds[QStringLiteral("DB")];
            const QString n = number(QStringLiteral("DB"), d);
            postTransfer(n, d, w, kWarehouses.at(w == kWarehouses.first()), {{goods(), quantity(), price()}});
            return n;
        }
        if (k < 50) {
            ++kinds[QStringLiteral("BS")];
            const QString n = number(QStringLiteral("BS"), d);
            postLoss(n, d, w, {{goods(), quantity(), price()}});
            return n;
        }
        if (k < 54) {
            ++kinds[QStringLiteral("BY")];
            const QString n = number(QStringLiteral("BY"), d);
            postOverflow(n, d, w, {{goods(), quantity(), price()}});
            return n;
        }
        if (k < 60) {
            ++kinds[QStringLiteral("LY")];
            const QString n = number(QStringLiteral("LY"), d);
            const Move m{goods(), quantity(), price()};
            const QList<qint64> ids = postRequisition(n, d, w, {m});
            issued.append({ids.first(), m.goods, w, m.qty});
            return n;
        }
        if (k < 64) {
            QList<int> open;
            for (int i = 0; i < issued.size(); ++i)
                if (issued.at(i).left > 0.5 / quantityUnit)
                    open << i;
            if (!open.isEmpty()) {
                ++kinds[QStringLiteral("LT")];
                Issued &line = issued[open.at(r.bounded(open.size()))];
                const double back = std::max(1 / quantityUnit,
                                             std::floor(line.left * quantityUnit * r.bounded(1, 101) / 100.0) / quantityUnit);
                const QString n = number(QStringLiteral("LT"), d);
                postDeptReturn(n, d, line.warehouse, {{line.id, Move{line.goods, back, price()}}});
                line.left = std::round((line.left - back) * quantityUnit) / quantityUnit;
                return n;
            }
        }
        if (k < 70) {
            const bool rework = r.bounded(3) == 0;
            ++kinds[rework ? QStringLiteral("ST") : QStringLiteral("SC")];
            const QString n = number(rework ? QStringLiteral("ST") : QStringLiteral("SC"), d);
            postProduction(n, d, w, rework, {{goods(), quantity(), price()}});
            return n;
        }
        if (k < 76 && r.bounded(2) == 0) {
            ++kinds[QStringLiteral("JG")];
            ++kinds[QStringLiteral("JG by the bill")];
            const QString n = number(QStringLiteral("JG"), d);
            processByBill(n, d, w, goods(), r.bounded(100, 400) / 100.0, price());
            return n;
        }
        if (k < 76) {
            ++kinds[QStringLiteral("JG")];
            const QString n = number(QStringLiteral("JG"), d);
            // A product and one or two other goods as materials, in whole
            // quantities per product.
            const QString product = goods();
            QStringList others = kGoods;
            others.removeAll(product);
            const double made = r.bounded(1, 5);
            QList<Material> materials;
            const int count = r.bounded(1, 3);
            for (int i = 0; i < count; ++i) {
                const QString m = others.takeAt(r.bounded(others.size()));
                materials.append({m, made * r.bounded(1, 4), price(), warehouse()});
            }
            auditProcessing(n, d, w, {product, made, price()}, materials);
            return n;
        }
        if (k < 82) {
            ++kinds[QStringLiteral("QC")];
            // An opening entry where the goods has no stock row yet, else a
            // change of one where it has had no business.
            const QString g = goods();
            const double q = r.bounded(0, 100) / 10.0;
            QcjzResult done{true, QString()};
            if (!qcjzHasStock(g, w))
                done = qcjzAdd(g, w, q, price());
            else if (!qcjzHasBusiness(g, w))
                done = qcjzChange(g, w, q, price());
            if (!done.done)
                QTest::qFail(qPrintable(QStringLiteral("opening entry refused: ") + done.refusal), __FILE__, __LINE__);
            return QString();
        }
        if (k < 88) {
            ++kinds[QStringLiteral("recalculation")];
            recalculateLedger(QStringLiteral("2024-01-%1").arg(r.bounded(1, 29), 2, 10, QLatin1Char('0')),
                              r.bounded(3) == 0 ? QStringLiteral("-1") : w);
            return QString();
        }
        if (k < 94) {
            ++kinds[QStringLiteral("sync")];
            const QList<CheckRow> rows = checkRows(buildCheckList(QStringLiteral("-1"), QString()));
            syncStock(r.bounded(2) ? SyncDirection::LedgerToStock : SyncDirection::StockToLedger, rows,
                      QStringLiteral("2024-01-28"));
            return QString();
        }
        ++kinds[QStringLiteral("cost sync")];
        // A quarter of the syncs run from the first day, over the walks'
        // first rows.
        const int from = r.bounded(1, 29);
        lastCostSync = {QStringLiteral("2024-01-%1").arg(from <= 7 ? 1 : from, 2, 10, QLatin1Char('0')),
                        r.bounded(2) ? QStringLiteral("-1") : w};
        syncOutboundCost(lastCostSync.first, lastCostSync.second);
        return QString();
    }
};

} // namespace

// The books every history starts from: opening purchases in every
// warehouse, a sale from no stock, a customer return dated before an
// opening entry.
void startHistory(int priceDecimals, int quantityDecimals)
{
    setParameter(QStringLiteral("cs_xsws"), priceDecimals);
    setParameter(QStringLiteral("cs_cbjs"), quantityDecimals);
    addGoods(QStringLiteral("N1"), QStringLiteral("新货一"), 4);
    addGoods(QStringLiteral("N2"), QStringLiteral("新货二"), 0);
    setParameter(QStringLiteral("cs_xsjgts"), 1);
    for (const QString &w : kWarehouses)
        applyHistory({QStringLiteral("CJ 2024-01-01 wh=%1 : G1 20x5; G2 15.5x3.3; G3 8x7.25; G4 30x1.1").arg(w)});
    // A sale from no stock, received the same day (so a cost sync from
    // that day prices the sale at a cost its own price feeds), and a
    // customer return dated before an opening entry, to start with; the
    // random operations add more.
    applyHistory({"XS 2024-01-02 wh=100002 : N1 1x9 cost=4", "CJ 2024-01-02 wh=100002 : N1 3x5"});
    QVERIFY(qcjzAdd(QStringLiteral("N2"), QStringLiteral("100001"), 5, 6).done);
    applyHistory({"XT 2024-01-02 wh=100001 : N2 1x9 cost=6"});
}

// A processing order whose material has no history in its warehouse (N1
// was only sold in the other one): its issue is the first row there.
void firstProcessing(History &h)
{
    db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,ck_sn,a_name) values "
                               "('G1','N1',1.5,'','100001','admin')"));
    h.processByBill(QStringLiteral("JG-FIRST"), QStringLiteral("2024-01-02"), QStringLiteral("100001"),
                    QStringLiteral("G1"), 2.01, 9);
}

// Every table of the books, row by row in id order (or the whole row where
// a table has no id), each value as its kind and exact figure: a double by
// its bits, a yes/no as 0/1, a text as it is.
// The bytes of a file (the books of a closed or idle set).
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first cell in which two tables' values differ ("" when they are the
// same): table, row and the cell on each side.
QString firstDifference(const QString &table, const QStringList &here, const QStringList &there)
{
    for (qsizetype i = 0; i < std::max(here.size(), there.size()); ++i) {
        if (here.value(i) == there.value(i))
            continue;
        const QStringList a = here.value(i).split(QLatin1Char(';')), b = there.value(i).split(QLatin1Char(';'));
        for (qsizetype c = 0; c < std::max(a.size(), b.size()); ++c)
            if (a.value(c) != b.value(c))
                return QStringLiteral("%1 row %2: %3 / %4").arg(table).arg(i).arg(a.value(c), b.value(c));
    }
    return QString();
}

QMap<QString, QStringList> everyValue(QSqlDatabase database = db::conn())
{
    QMap<QString, QStringList> out;
    for (const QString &table : db::tableNames(database)) {
        // A report's working rows are a set (their order of insertion is the
        // engine's order of a grouping), and the log's times are the clock's.
        // The ledger's kept totals and last rows are checked against the
        // ledger itself (keptTotalsBehind); an engine that does not keep
        // them leaves them.
        if (table == kLedgerTotalsTable || table == kLedgerLastTable)
            continue;
        const bool workingRows = table == QLatin1String("jxc_jxchz");
        QStringList names;
        bool hasId = false;
        for (const db::ColumnInfo &c : db::tableColumns(database, table)) {
            if ((workingRows && c.name == QLatin1String("id")) || c.name == QLatin1String("log_time"))
                continue;
            names << c.name;
            hasId = hasId || c.name == QLatin1String("id");
        }
        QStringList rows;
        QSqlQuery q = db::run(database, QStringLiteral("select %1 from %2 order by %3")
                                  .arg(names.join(QLatin1Char(',')), table, hasId ? QStringLiteral("id") : names.join(QLatin1Char(','))));
        while (q.next()) {
            const QSqlRecord r = q.record();
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) {
                const QVariant v = r.value(i);
                QString cell;
                if (v.isNull())
                    cell = QStringLiteral("NULL");
                else if (db::isYesNoField(r.field(i)))
                    cell = QString::number(int(v.toDouble() != 0));
                else if (v.typeId() == QMetaType::Double)
                    cell = QStringLiteral("%1 (%2)").arg(v.toDouble(), 0, 'g', 17).arg(std::bit_cast<quint64>(v.toDouble()), 16, 16, QLatin1Char('0'));
                else
                    cell = v.toString();
                cells << r.fieldName(i) + QLatin1Char('=') + cell;
            }
            rows << cells.join(QLatin1Char(';'));
        }
        if (workingRows)
            rows.sort();
        out.insert(table, rows);
    }
    return out;
}

// Where the ledger's kept totals differ from the totals its rows give now:
// "" when they agree.
QString keptTotalsBehind() { return jxctest::keptTotalsBehind(db::conn()); }

// The purchase-sales-stock summary's rows as `logic` reads them for `c`,
// each its cells joined by '/'.
QStringList summaryRows(const accounts::JxchzLogic &logic, const accounts::JxchzCriteria &c)
{
    QStringList out;
    const SqlText q = logic.summarize(c);
    QSqlQuery r = db::run(q.sql, q.binds);
    while (r.next()) {
        QStringList cells;
        for (int i = 0; i < r.record().count(); ++i)
            cells << db::fieldText(r, r.record().fieldName(i));
        out << cells.join(QLatin1Char('/'));
    }
    return out;
}

// Where the purchase-sales-stock summary over most of the ledger (all time,
// from a day of the history on; by price and by cost; every goods or only
// those that moved) read from the ledger's kept totals differs from the
// same summary read from the rows (the totals taken away in a transaction
// rolled back after): "" when it does not.
QString summaryFromTotalsDiffers()
{
    using accounts::JxchzCriteria;
    using accounts::JxchzLogic;
    const auto read = [](const JxchzCriteria &c) { return summaryRows(JxchzLogic(), c); };
    for (const QDate &from : {QDate(2000, 1, 1), QDate(2024, 1, 3)}) {
        for (bool byCost : {false, true}) {
            for (bool periodOnly : {false, true}) {
                JxchzCriteria c;
                c.from = from;
                c.to = QDate(2099, 12, 31);
                c.ckSn = QStringLiteral("-1");
                c.byCost = byCost;
                c.periodOnly = periodOnly;
                if (!ledgerTotalsUsable(db::conn()))
                    return QStringLiteral("the kept totals are not usable");
                const QStringList kept = read(c);
                QStringList rows;
                {
                    Transaction t;
                    db::execSql(QStringLiteral("delete from jxc_glhz"));
                    rows = read(c);
                    t.rollback();
                }
                if (kept.isEmpty() || kept != rows)
                    return QStringLiteral("from %1%2%3: %4 / %5")
                        .arg(from.toString(Qt::ISODate), byCost ? QStringLiteral(" by cost") : QString(),
                             periodOnly ? QStringLiteral(" this period") : QString(), firstDifference(QStringLiteral("summary"), kept, rows))
                        .arg(kept.size());
            }
        }
    }
    return QString();
}

// Where the purchase-sales-stock summary's balances read from the ledger's
// kept last rows (each pair's kept row, or its seek where the kept row lies
// after the end) differ from those every pair's seek finds, over periods
// that end after the ledger, on its last day but one and early in it, by
// price and by cost, every goods or only those that moved: "" when they
// do not.
QString balancesFromKeptRowsDiffer()
{
    using accounts::JxchzCriteria;
    using accounts::JxchzLogic;
    const auto read = [](qint64 share, const JxchzCriteria &c) {
        JxchzLogic logic;
        logic.setKeptRowsShare(share);
        return summaryRows(logic, c);
    };
    const QDate last = QDate::fromString(
        db::getSqlValue(db::conn(), QStringLiteral("select max(gl_kdrq) from jxc_goodslist")).left(10), Qt::ISODate);
    for (const QDate &to : {QDate(2099, 12, 31), last.addDays(-1), QDate(2024, 1, 10)}) {
        for (const QDate &from : {QDate(2000, 1, 1), QDate(2024, 1, 3)}) {
            for (bool byCost : {false, true}) {
                for (bool periodOnly : {false, true}) {
                    JxchzCriteria c;
                    c.from = from;
                    c.to = to;
                    c.ckSn = QStringLiteral("-1");
                    c.byCost = byCost;
                    c.periodOnly = periodOnly;
                    const QStringList kept = read(1, c);
                    const QStringList sought = read(0, c);
                    if (kept != sought || (!periodOnly && kept.isEmpty()))
                        return QStringLiteral("%1 to %2%3%4: %5 / %6")
                            .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate), byCost ? QStringLiteral(" by cost") : QString(),
                                 periodOnly ? QStringLiteral(" this period") : QString(),
                                 firstDifference(QStringLiteral("summary"), kept, sought))
                            .arg(kept.size());
                }
            }
        }
    }
    return QString();
}

class TestRandomHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sums built in SQL from fractions: each is stored to six decimals, not
    // with the binary remainder of the addition (0.1 + 0.2).
    void sumsKeepSixDecimals_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("goods total of two opening entries") << "opening";
        QTest::newRow("count difference and the count's stock sum") << "count";
        QTest::newRow("quantity returned of a requisition line") << "return";
        QTest::newRow("requisition total after the cost sync") << "cost sync";
    }
    void sumsKeepSixDecimals()
    {
        QFETCH(QString, scenario);
        LedgerSet set;
        ScriptedPrompter prompter;
        const QStringList checks = roundingChecks();
        if (scenario == QLatin1String("opening")) {
            QVERIFY(qcjzAdd(QStringLiteral("G1"), QStringLiteral("100001"), 0.1, 1).done);
            QVERIFY(qcjzAdd(QStringLiteral("G1"), QStringLiteral("100002"), 0.2, 1).done);
        } else if (scenario == QLatin1String("count")) {
            applyHistory({"CJ 2024-01-02 : G1 0.1x1; G2 0.2x1"});
            postCount(QStringLiteral("PD24010390001"), QStringLiteral("2024-01-03"), QStringLiteral("100001"),
                      {{"G1", 0.3}, {"G2", 0.1}}, 1);
            QCOMPARE(dump(QStringLiteral("select gl_sl from jxc_goodslist where gl_flag='pd' order by id")),
                     QStringList({"gl_sl=0.2", "gl_sl=-0.1"}));
        } else if (scenario == QLatin1String("return")) {
            applyHistory({"CJ 2024-01-02 : G1 5x1"});
            const QList<qint64> lines = postRequisition(QStringLiteral("LY24010390001"), QStringLiteral("2024-01-03"),
                                                        QStringLiteral("100001"), {{"G1", 1, 1}});
            postDeptReturn(QStringLiteral("LT24010490001"), QStringLiteral("2024-01-04"), QStringLiteral("100001"),
                           {{lines.first(), Move{"G1", 0.1, 1}}});
            postDeptReturn(QStringLiteral("LT24010490002"), QStringLiteral("2024-01-04"), QStringLiteral("100001"),
                           {{lines.first(), Move{"G1", 0.2, 1}}});
        } else {
            applyHistory({"CJ 2024-01-02 : G1 5x1; G2 5x1"});
            postRequisition(QStringLiteral("LY24010390001"), QStringLiteral("2024-01-03"), QStringLiteral("100001"),
                            {{"G1", 0.1, 2}, {"G2", 0.2, 2}});
            QVERIFY(syncOutboundCost(QStringLiteral("2024-01-01"), QStringLiteral("-1")) > 0);
        }
        QCOMPARE(unroundedValues(checks), QStringList());
    }

    // The outbound cost sync re-prices a document's lines of a goods by
    // document and goods: every ledger row of those lines follows, and the
    // requisition's total is the sum of its rows. Line 1's price is the
    // cost already, but its amount was rounded to cents (15.40 for 3 at
    // 5.12); line 2 is priced 6. A processing order issues one material
    // from two warehouses, whose costs differ: each line takes its own
    // warehouse's cost, as its ledger row does.
    void outboundCostSyncKeepsLinesWithTheirRows_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("requisition, one goods on two lines") << "LY";
        QTest::newRow("processing order, one material from two warehouses") << "JG";
    }
    void outboundCostSyncKeepsLinesWithTheirRows()
    {
        QFETCH(QString, document);
        LedgerSet set;
        ScriptedPrompter prompter;
        applyHistory({"CJ 2024-01-02 : G1 10x5.12", "CJ 2024-01-02 wh=100002 : G1 10x7"});
        QString mismatch;
        if (document == QLatin1String("LY")) {
            QList<qint64> lines;
            const QString n = QStringLiteral("LY24010390001");
            const qint64 id = saveRequisition(n, QStringLiteral("2024-01-03"), QStringLiteral("100001"),
                                              {{"G1", 3, 5.12}, {"G1", 3, 6}}, &lines);
            db::execSql(QStringLiteral("update jxc_bmlysp set ly_zje=15.4 where id=?"), {lines.first()});
            db::execSql(QStringLiteral("update jxc_bmlyd set ly_zje=33.4 where id=?"), {id});
            QVERIFY(auditBmly(id, true).status == AuditStatus::Posted);
            QCOMPARE(syncOutboundCost(QStringLiteral("2024-01-01"), QStringLiteral("-1")), 2);
            mismatch = QStringLiteral(
                "select l.id,l.ly_dj,l.ly_zje,g.gl_dj,g.gl_zje from jxc_goodslist g join jxc_bmlysp l on l.id=g.id2 "
                "where g.gl_flag='ly' and (g.gl_dj<>l.ly_dj or abs(g.gl_zje)<>abs(l.ly_zje) or l.ly_dj<>5.12)");
            QCOMPARE(fixedText("select h.ly_zje,(select sum(abs(gl_zje)) from jxc_goodslist where "
                           "gl_djh=h.gl_djh) from jxc_bmlyd h"),
                     QString("30.72/30.72"));
        } else {
            auditProcessing(QStringLiteral("JG24010390001"), QStringLiteral("2024-01-03"), QStringLiteral("100001"),
                            {"G2", 1, 20}, {{"G1", 2, 6, "100001"}, {"G1", 2, 6, "100002"}});
            QCOMPARE(syncOutboundCost(QStringLiteral("2024-01-01"), QStringLiteral("-1")), 2);
            mismatch = QStringLiteral(
                "select l.ck_sn,l.pl_dj,l.pl_zcb,g.gl_dj,g.gl_zje from jxc_goodslist g join jxc_scjgdpl l on "
                "l.gl_djh=g.gl_djh and l.pl_gsn=g.g_sn and l.ck_sn=g.ck_sn where g.gl_flag='pl' and "
                "(g.gl_dj<>l.pl_dj or abs(g.gl_zje)<>abs(l.pl_zcb))");
            QCOMPARE(dump("select ck_sn,pl_dj from jxc_scjgdpl order by ck_sn"),
                     QStringList({"ck_sn=100001;pl_dj=5.12", "ck_sn=100002;pl_dj=7"}));
        }
        QCOMPARE(dump(mismatch), QStringList());
    }

    void everyOperationKeepsTheBooks_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("operations");
        QTest::addColumn<int>("priceDecimals");
        QTest::addColumn<int>("quantityDecimals");
        QTest::newRow("seed 7") << quint32(7) << 120 << 2 << 2;
        QTest::newRow("seed 2024") << quint32(2024) << 120 << 2 << 2;
        QTest::newRow("seed 99991") << quint32(99991) << 120 << 2 << 2;
        QTest::newRow("seed 4242, six price and three quantity decimals") << quint32(4242) << 120 << 6 << 3;
    }
    // The same history gives the same books on a SQLite file and on the
    // server, every value of every table to the bit, and the same decisions
    // of the counts' cancels that follow it. It needs both engines,
    // so it runs in the server's pass of the suite.
    void sameBooksOnFileAndServer_runsWithTheServer_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("priceDecimals");
        QTest::newRow("seed 7") << quint32(7) << 2;
        QTest::newRow("seed 4242, six price decimals") << quint32(4242) << 6;
    }
    void sameBooksOnFileAndServer_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("needs a server beside the file: runs in the PostgreSQL pass");
        QFETCH(quint32, seed);
        QFETCH(int, priceDecimals);
        const auto historyOn = [&](const QByteArray &engine) {
            qputenv("JXC_TEST_ENGINE", engine);
            QMap<QString, QStringList> books;
            {
                LedgerSet set;
                ScriptedPrompter prompter;  // yes to every question
                startHistory(priceDecimals, priceDecimals >= 6 ? 3 : 2);
                History h(seed, priceDecimals, priceDecimals >= 6 ? 3 : 1);
                firstProcessing(h);
                for (int i = 0; i < 80 && !QTest::currentTestFailed(); ++i)
                    h.step();
                // Every count's cancel, newest first: refused (the later
                // business named) or done, the same on both engines.
                QStringList cancels;
                for (const QString &row : dump(QStringLiteral("select gl_djh from jxc_kcpd where pd_status=1 "
                                                              "order by id desc"))) {
                    const QString n = row.section(QLatin1Char('='), 1);
                    prompter.clear();
                    const bool done = cancelAuditKcpd(n);
                    cancels << n + (done ? QStringLiteral(" cancelled") : QStringLiteral(" refused: ") + prompter.lastText());
                }
                books = everyValue();
                books.insert(QStringLiteral(" count cancels"), cancels);
            }
            qputenv("JXC_TEST_ENGINE", "postgres");
            return books;
        };
        const auto server = historyOn("postgres");
        QVERIFY(!QTest::currentTestFailed());
        const auto file = historyOn("sqlite");
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(server.keys(), file.keys());
        QVERIFY(server.value(QStringLiteral("jxc_goodslist")).size() > 80);
        QVERIFY(!server.value(QStringLiteral(" count cancels")).isEmpty());
        // The first row that differs in each table.
        QStringList differences;
        for (auto it = file.cbegin(); it != file.cend(); ++it) {
            const QStringList &here = it.value();
            const QStringList &there = server.value(it.key());
            for (qsizetype i = 0; i < std::max(here.size(), there.size()); ++i) {
                if (here.value(i) != there.value(i)) {
                    differences << QStringLiteral("%1, row %2 of %3/%4\nfile:   %5\nserver: %6")
                                       .arg(it.key()).arg(i).arg(here.size()).arg(there.size())
                                       .arg(here.value(i), there.value(i));
                    break;
                }
            }
        }
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }

    // A server set's backup is a SQLite account-set file holding the same
    // books, every value to the bit, that passes the check a restore makes;
    // ids go on where the server's left off. Restored into the server set
    // after more work, it gives back those books; a restore that fails on
    // its way changes nothing. It needs the server: it runs in the server's
    // pass of the suite.
    void serverBackupAndRestoreHoldTheSameBooks_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("backs up and restores a server set: runs in the PostgreSQL pass");
        LedgerSet set;
        ScriptedPrompter prompter;
        // At the program's version, as a login leaves it (a restore
        // upgrades what it restores).
        schema::upgradeSchema(db::conn());
        startHistory(2, 2);
        History h(2024, 2, 1);
        firstProcessing(h);
        for (int i = 0; i < 60 && !QTest::currentTestFailed(); ++i)
            h.step();
        // A deleted newest row: the file's counter must not give its id again.
        const qint64 deleted = db::getSqlValue(QStringLiteral("select max(id) from jxc_log")).toLongLong();
        db::execSql(QStringLiteral("delete from jxc_log where id=?"), {deleted});
        const auto server = everyValue();
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("默认帐套26_12_14_10_00_00.DAT"));
        copyCurrentDatabase(file);
        const AccountSetFileCheck check = checkAccountSetFile(file);
        QVERIFY2(check.ok, qPrintable(check.reason));
        QCOMPARE(check.version, db::getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs")));
        QMap<QString, QStringList> copy;
        {
            const QString copyPath = out.filePath(QStringLiteral("read.db"));
            QVERIFY(QFile::copy(file, copyPath));
            QSqlDatabase backup = db::openConnection(QStringLiteral("backup_read"), copyPath, false);
            copy = everyValue(backup);
            db::execSql(backup, QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('t','admin','x')"));
            QCOMPARE(db::getSqlValue(backup, QStringLiteral("select max(id) from jxc_log")).toLongLong(), deleted + 1);
        }
        db::closeConnection(QStringLiteral("backup_read"));
        QCOMPARE(copy.keys(), server.keys());
        for (auto it = server.cbegin(); it != server.cend(); ++it)
            QCOMPARE(firstDifference(it.key(), copy.value(it.key()), it.value()), QString());
        QVERIFY(server.value(QStringLiteral("jxc_goodslist")).size() > 60);

        // More work, then a restore that fails (a trigger not the set's own
        // is refused before anything is written): nothing changes.
        for (int i = 0; i < 10 && !QTest::currentTestFailed(); ++i)
            h.step();
        const auto later = everyValue();
        QVERIFY(later != server);
        jxctest::addFailingTrigger(QStringLiteral("fail_restore"), QStringLiteral("before insert on jxc_goodslist"));
        RestoreOutcome failed = restoreCurrentDatabase(file, out.path());
        QVERIFY(!failed.done);
        QVERIFY(failed.safetyCopy.isEmpty());
        // The planted trigger and its function are the set's own no more.
        jxctest::asOwner(QStringLiteral("drop function fail_restore() cascade"));
        QCOMPARE(everyValue(), later);

        // The restore: the books as backed up, the books before it kept in
        // a safety copy, and ids go on past the backup's.
        const RestoreOutcome restored = restoreCurrentDatabase(file, out.path());
        QVERIFY2(restored.done, qPrintable(restored.error));
        QVERIFY(QFileInfo::exists(restored.safetyCopy));
        QCOMPARE(everyValue().keys(), server.keys());
        const auto back = everyValue();
        for (auto it = server.cbegin(); it != server.cend(); ++it)
            QCOMPARE(firstDifference(it.key(), back.value(it.key()), it.value()), QString());
        QCOMPARE(keptTotalsBehind(), QString());
        db::execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('t','admin','x')"));
        QCOMPARE(db::getSqlValue(QStringLiteral("select max(id) from jxc_log")).toLongLong(), deleted + 1);
    }

    // From one machine to several and back: a local set's books copied into
    // a new server set are the same books to the bit, the local file stays
    // as it was, and the server set's backup file holds them again. It needs
    // the server: it runs in the server's pass of the suite.
    void localSetToServerAndBack_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("copies a local set onto the server: runs in the PostgreSQL pass");
        qputenv("JXC_TEST_ENGINE", "sqlite");
        QMap<QString, QStringList> local;
        {
            LedgerSet set;
            qputenv("JXC_TEST_ENGINE", "postgres");
            ScriptedPrompter prompter;
            schema::upgradeSchema(db::conn());
            startHistory(2, 2);
            History h(7, 2, 1);
            firstProcessing(h);
            for (int i = 0; i < 40 && !QTest::currentTestFailed(); ++i)
                h.step();
            local = everyValue();
            // The file's kept totals made wrong with their row counts intact
            // (a file written around the program): the copy's totals are
            // its rows' all the same.
            QCOMPARE(keptTotalsBehind(), QString());
            db::execSql(QStringLiteral("update jxc_glhz set hz_zje=hz_zje+7,hz_sl=hz_sl-7"));
            QVERIFY(!keptTotalsBehind().isEmpty());
            const QByteArray fileBefore = fileBytes(set.path());

            schema::createMasterDatabase(db::masterDatabasePath());
            jxctest::TestServerList list;
            AccountSetLogic logic;
            logic.open();
            QCOMPARE(int(logic.openServer()), int(db::ServerRefusal::None));
            AccountSet file;
            file.name = QStringLiteral("本机帐套");
            file.dbName = QFileInfo(set.path()).fileName();
            const qint64 id = logic.copyToServer(file);
            QVERIFY2(id > 0, qPrintable(prompter.lastText()));
            QCOMPARE(prompter.lastText(), kCopyToServerDoneText);
            const AccountSet made = *logic.serverList()->byId(id);
            QCOMPARE(made.name, file.name);
            QMap<QString, QStringList> onServer;
            const QString back = QFileInfo(set.path()).absolutePath() + QStringLiteral("/back.DAT");
            {
                QSqlDatabase server = db::openServerConnection(QStringLiteral("copied"), logic.serverList()->setAddress(made));
                onServer = everyValue(server);
                QVERIFY(!jxctest::keptTotals(server).isEmpty());
                QCOMPARE(jxctest::keptTotalsBehind(server), QString());
                // Made wrong on the server too: the way back builds them again.
                db::execSql(server, QStringLiteral("update jxc_glhz set hz_azje=hz_azje+3"));
                copyServerSetToFile(server, back);
            }
            db::closeConnection(QStringLiteral("copied"));
            QSqlDatabase again = db::openConnection(QStringLiteral("back"), back, false);
            QMap<QString, QStringList> returned = everyValue(again);
            QVERIFY(!jxctest::keptTotals(again).isEmpty());
            QCOMPARE(jxctest::keptTotalsBehind(again), QString());
            again = QSqlDatabase();
            db::closeConnection(QStringLiteral("back"));
            QCOMPARE(everyValue(), local);
            QCOMPARE(fileBytes(set.path()), fileBefore);
            for (const QMap<QString, QStringList> *books : {&onServer, &returned}) {
                QCOMPARE(books->keys(), local.keys());
                for (auto it = local.cbegin(); it != local.cend(); ++it)
                    QCOMPARE(firstDifference(it.key(), books->value(it.key()), it.value()), QString());
            }
            logic.close();
        }
        QVERIFY(local.value(QStringLiteral("jxc_goodslist")).size() > 40);
    }

    void everyOperationKeepsTheBooks()
    {
        QFETCH(quint32, seed);
        QFETCH(int, operations);
        QFETCH(int, priceDecimals);
        QFETCH(int, quantityDecimals);
        LedgerSet set;
        ScriptedPrompter prompter;  // yes to every question
        startHistory(priceDecimals, quantityDecimals);
        const QStringList checks = roundingChecks();

        // With six price and three quantity decimals the documents carry
        // such figures; the other rows keep the figures they always had.
        History h(seed, priceDecimals, quantityDecimals >= 3 ? 3 : 1);
        firstProcessing(h);
        if (QTest::currentTestFailed())
            return;
        QSet<QString> firstKinds;
        for (int i = 0; i < operations; ++i) {
            const auto before = books(kLeftMoved);
            const QString djh = h.step();
            if (QTest::currentTestFailed())
                return;
            const QString where = QStringLiteral("operation %1 (%2)").arg(i).arg(djh);

            const QStringList unrounded = unroundedValues(checks) + inexactValues();
            QVERIFY2(unrounded.isEmpty(), qPrintable(where + QLatin1Char('\n') + unrounded.join('\n')));
            firstKinds += firstRowKinds();
            const QStringList broken = checkInvariants();
            QVERIFY2(broken.isEmpty(), qPrintable(where + QLatin1Char('\n') + broken.mid(0, 5).join('\n')));
            QVERIFY2(checkRows(buildCheckList(QStringLiteral("-1"), QString())).isEmpty(), qPrintable(where));
            const QString behind = keptTotalsBehind();
            QVERIFY2(behind.isEmpty(), qPrintable(where + QStringLiteral(": kept totals ") + behind));

            {
                // The goods' average is brought up to date by the tool after
                // losses and overflows, which leave it as it was.
                const auto now = books({QStringLiteral("jxc_goods.g_pjjj")});
                Transaction t;
                recalculateLedger(QStringLiteral("2000-01-01"), QStringLiteral("-1"));
                const QString changed = difference(now, books({QStringLiteral("jxc_goods.g_pjjj")}));
                t.rollback();
                QVERIFY2(changed.isEmpty(), qPrintable(where + QStringLiteral(": the recalculation changed ") + changed));
            }
            if (!h.lastCostSync.first.isEmpty()) {
                // The cost sync run again at once finds nothing to do.
                const auto now = books({});
                Transaction t;
                const int repriced = syncOutboundCost(h.lastCostSync.first, h.lastCostSync.second);
                const QString changed = difference(now, books({}));
                t.rollback();
                h.lastCostSync = {};
                QVERIFY2(repriced == 0 && changed.isEmpty(),
                         qPrintable(where + QStringLiteral(": the cost sync again re-priced %1 rows, changed ").arg(repriced)
                                    + changed));
            }
            if (djh.isEmpty())
                continue;
            Transaction t;
            ctx().gUnChkResult.clear();
            const bool cancelled = cancelAuditByNumber(djh);
            const QString restored = cancelled ? difference(before, books(kLeftMoved)) : QString();
            const QStringList unroundedAfter = cancelled ? unroundedValues(checks) + inexactValues() : QStringList();
            const QString behindAfter = cancelled ? keptTotalsBehind() : QString();
            t.rollback();
            QVERIFY2(cancelled, qPrintable(where + QStringLiteral(": not cancelled: ") + prompter.lastText()));
            QVERIFY2(restored.isEmpty(), qPrintable(where + QStringLiteral(": the cancel left ") + restored));
            QVERIFY2(unroundedAfter.isEmpty(), qPrintable(where + QLatin1Char('\n') + unroundedAfter.join('\n')));
            QVERIFY2(behindAfter.isEmpty(), qPrintable(where + QStringLiteral(": the cancel left kept totals ") + behindAfter));
        }
        // The purchase-sales-stock summary from the kept totals gives the
        // figures it gives from the rows.
        const QString differs = summaryFromTotalsDiffers();
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // Its balances from the kept last rows equal those the seeks find.
        const QString keptDiffers = balancesFromKeptRowsDiffer();
        QVERIFY2(keptDiffers.isEmpty(), qPrintable(keptDiffers));
        // Every kind and tool took part.
        for (const char *kind : {"CJ", "CT", "XS", "XT", "PD", "DB", "BS", "BY", "LY", "LT", "SC", "ST", "JG",
                                 "JG by the bill", "QC", "recalculation", "sync", "cost sync"})
            QVERIFY2(h.kinds.value(QString::fromLatin1(kind)) > 0, kind);
        // The walks that start without an earlier row: a sale from no stock,
        // a customer return dated before an opening entry and a material
        // issued from no stock.
        for (const char *kind : {"xs", "xt before qc", "pl"})
            QVERIFY2(firstKinds.contains(QString::fromLatin1(kind)), kind);

        // The books of the seed, for comparing two builds (Linux, and Windows
        // under Wine): JXC_BOOKS_DUMP names a folder. Every value is the
        // shortest text that reads back as the same double, so equal files
        // are books equal to the bit.
        const QString dumpFolder = qEnvironmentVariable("JXC_BOOKS_DUMP");
        if (!dumpFolder.isEmpty()) {
            QDir().mkpath(dumpFolder);
            QFile out(QDir(dumpFolder).filePath(QStringLiteral("%1.txt").arg(QString::fromUtf8(QTest::currentDataTag()))));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QMap<QString, QStringList> all = books({});
            for (auto it = all.cbegin(); it != all.cend(); ++it)
                for (const QString &row : it.value())
                    out.write((it.key() + QLatin1Char('|') + row + QLatin1Char('\n')).toUtf8());
        }
    }
};

JXC_TEST_CLASS(TestRandomHistory)
#include "tst_randomhistory.moc"
