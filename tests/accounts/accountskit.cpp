/*
 * Prepares an account set for the accounts tests and gives them short ways to fill and read it.
 * Vouchers go in by a direct insert, ledger rows through insertYsyfkRow with a recalculation after
 * it, and the readers query the tables afresh, so a test compares what is stored. The database
 * helpers take no connection: they work on the one db::run uses, so the account set must be open
 * first.
 */
#include "accountskit.h"

#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/transaction.h"
#include "fixture.h"
#include "hosttool.h"
#include "core/books/partnerledger.h"
#include "core/base/context.h"
#include "ui/dateedit.h"
#include "report/reportexport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc;

namespace accountskit {

AccountsSet::AccountsSet()
{
    const QString reports = db::programFolder() + QStringLiteral("/report");
    QDir().mkpath(reports);
    const QString shipped = QStringLiteral(JXC_SOURCE_DIR "/report");
    // QFile::copy does not overwrite, so a template already in the program's folder stays as it
    // is.
    for (const QString &f : QDir(shipped).entryList({QStringLiteral("*.fr3")}, QDir::Files))
        QFile::copy(shipped + QLatin1Char('/') + f, reports + QLatin1Char('/') + f);
    ledgerkit::addHandler(QStringLiteral("100002"), QStringLiteral("张会计"));
    ctx().gCompanyName = QStringLiteral("华东商贸有限公司");
}

QSqlDatabase AccountsSet::openAnother(const QString &connectionName) const
{
    if (!jxctest::onServer())
        return db::openConnection(connectionName, path(), false);
    // The environment gives the server's address; the database name comes from the current
    // connection, so both connections see the same books.
    db::ServerAddress a = db::serverAddressFromEnvironment();
    a.database = db::conn().databaseName();
    return db::openServerConnection(connectionName, a);
}

// The code decides the side and the sign: YS and YF put the amount in k_yfje with flag 1, other
// codes in k_sfje with flag -1. YS and SK belong to a customer (kh), the rest to a supplier (ghs).
// So SK over 50 stores k_yfje 0, k_sfje 50, flag -1, type kh. Returns the new row's id.
qint64 addVoucher(const QString &code, const QString &partner, const QString &date, double amount, const QString &number)
{
    const bool raises = code == QLatin1String("YS") || code == QLatin1String("YF");
    const bool customer = code == QLatin1String("YS") || code == QLatin1String("SK");
    static int serial = 0;
    // The counter moves only when no number is given, and runs on across calls: the first YS
    // voucher of 2024-01-05 becomes YS24010520001 if no other was numbered before it. The date
    // must be yyyy-MM-dd, or the date part comes out empty.
    const QString djh = number.isEmpty()
        ? code + QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyMMdd"))
              + QString::number(20000 + ++serial)
        : number;
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_ysyfk_dj (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,"
                                         "k_flag,k_type,k_djlx,k_djtxt,k_note,k_check,k_checker,k_chkrq,u_sn,a_name,k_ghskh) "
                                         "values (?,?,'',?,?,0,0,0,?,?,?,?,'',0,'','','100001','admin',?)"),
                          {djh, date, raises ? amount : 0.0, raises ? 0.0 : amount, raises ? 1 : -1,
                           customer ? QStringLiteral("kh") : QStringLiteral("ghs"), code, QStringLiteral("登记"), partner});
    return db::lastInsertId(q);
}

void addLedgerRow(const QString &kind, const QString &partner, const QString &date, double yf, double sf,
                  const QString &handler, const QString &djlx, const QString &number)
{
    static int serial = 0;
    PartnerLedgerRow r;
    // The 2401 is fixed and does not follow the row's date; the counter alone keeps generated
    // numbers apart.
    r.djh = number.isEmpty() ? djlx + QStringLiteral("2401") + QString::number(30000 + ++serial) : number;
    r.date = date;
    r.kind = kind;
    r.partner = partner;
    r.yfje = yf;
    r.sfje = sf;
    r.djlx = djlx;
    r.djtxt = QStringLiteral("登记");
    r.uSn = handler;
    r.aName = QStringLiteral("admin");
    insertYsyfkRow(r);
    // Runs after the insert so that the new row is there to be counted.
    recalcYsyfkLjje(partner, kind, QStringLiteral("2000-01-01"));
}

QStringList balances(const QString &kind, const QString &partner)
{
    QStringList out;
    // The id settles the order of rows with the same date: the one inserted first comes first.
    QSqlQuery q = db::run(QStringLiteral("select gl_djh,k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? order by k_rq,id"),
                          {kind, partner});
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('=') + numberText(q.value(1).toDouble());
    return out;
}

// Reads the balance kept on the partner's own record, to be held against the running ones of the
// ledger. A kind other than kh is looked up among the suppliers.
double storedBalance(const QString &kind, const QString &partner)
{
    if (kind == QLatin1String("kh"))
        return ledgerkit::number(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn=?"), {partner});
    return ledgerkit::number(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?"), {partner});
}

QString lastLog() { return ledgerkit::value(QStringLiteral("select log_note from jxc_log order by id desc limit 1")); }

QString pdfText(const report::Report &r)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QString error;
    if (!report::exportPdf(r.prepare(), pdf, &error)) {
        // qFail records the failure but does not leave the function, so an empty text is returned;
        // the caller runs on and must expect it.
        QTest::qFail(qPrintable(QStringLiteral("PDF export failed: ") + error), __FILE__, __LINE__);
        return {};
    }
    const jxctest::HostToolRun p = jxctest::runHostTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, 30000);
    if (!p.finished) {
        QTest::qFail("pdftotext did not run", __FILE__, __LINE__);
        return {};
    }
    // The full-width space U+3000 is named on its own because \s covers only ASCII white space
    // here. Expected texts must be written without spaces too.
    return QString::fromUtf8(p.output).remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
}

QString day(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// "set local" holds only until the current transaction ends, so the caller must have one open.
void setCheapWorkers()
{
    for (const char *setting : {"parallel_setup_cost=0", "parallel_tuple_cost=0", "min_parallel_table_scan_size=0",
                                "min_parallel_index_scan_size=0", "max_parallel_workers_per_gather=2"})
        db::run(QStringLiteral("set local ") + QLatin1String(setting));
}

QString serverPlanWithCheapWorkers(const QString &sql, const QVariantList &binds)
{
    // Opened before the settings, which would have no effect outside a transaction. A plain
    // explain plans the statement without running it.
    Transaction tx;
    setCheapWorkers();
    QStringList plan;
    for (QSqlQuery e = db::run(QStringLiteral("explain ") + sql, binds); e.next();)
        plan << e.value(0).toString().trimmed();
    return plan.join(QLatin1Char('\n'));
}

void monthAndAllTime(const QDate &monthStart)
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("serial");
    // Values follow the order of the columns above. The last day is one day before the next
    // month's start: 2024-02-01 gives 2024-03-01, then 2024-02-29. monthStart must be the first of
    // a month for this to be a whole month.
    QTest::newRow("one month") << monthStart << monthStart.addMonths(1).addDays(-1) << true;
    QTest::newRow("all time") << QDate(2000, 1, 1) << QDate(9999, 12, 31) << false;
}

// The window must already have both pickers under these names; they may sit at any depth in it.
void setPeriod(QWidget *window, const QDate &from, const QDate &to)
{
    window->findChild<DateEdit *>(QStringLiteral("tdate1"))->setDate(from);
    window->findChild<DateEdit *>(QStringLiteral("tdate2"))->setDate(to);
}

void loginWarehouseKeeper(const QString &warehouse)
{
    const QString name = QStringLiteral("仓管");
    ledgerkit::addOperator(name, QStringLiteral("100009"), QString());
    const QString sn = ledgerkit::value(QStringLiteral("select a_sn from jxc_admin where a_name=?"), {name});
    // One statement over all the warehouses: the chosen one gets the operator's number with a
    // comma after it, as 100005 becomes "100005,", and the others get an empty text.
    db::execSql(QStringLiteral("update jxc_ckxx set ck_asn=case when ck_sn=? then ? else '' end"),
                {warehouse, sn + QLatin1Char(',')});
    ledgerkit::setParameter(QStringLiteral("cs_cgyh"), 1);
    ledgerkit::loginAs(name);
    ctx().gAdminSn = sn;
}

} // namespace accountskit
