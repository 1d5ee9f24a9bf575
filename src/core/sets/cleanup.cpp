/*
 * Empties an account set's books to one of three depths, each inside a single transaction, so an
 * error or a cancel before the commit leaves the data as it was. Two choices rebuild listed tables
 * one after another through a map from table name to creating routine, after resetting stock and
 * balances in the rows that stay; the third hands the whole schema over to be created again. An
 * open scan payment stops every choice before anything is written. The interactive entry adds the
 * sole-use check, an optional backup and the final confirmation around the same routines.
 */
#include "core/sets/cleanup.h"

#include "core/sets/backup.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "core/sets/desks.h"
#include "core/sets/schema.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <functional>

namespace jxc {

namespace {

// Name of the table after which recreateAll throws; empty switches this off. It keeps its value
// across clean-ups until setCleanupFailureForTest is called again.
QString g_failAfter;

using Creator = std::function<void(QSqlDatabase)>;

// Maps a lower-case table name to the routine that creates that table. Built once on the first
// call and shared afterwards. A table named in businessDataTables or partnerDataTables needs an
// entry here, or recreateTable throws and the whole clean-up is rolled back.
const QHash<QString, Creator> &creators()
{
    using namespace schema;
    static const QHash<QString, Creator> map = [] {
        QHash<QString, Creator> m;
        // The creating routines come in two signatures; this one fits those with an extra string
        // argument, passed empty, to the common Creator form. The stored lambda holds the function
        // pointer by value, so it stays valid after this builder has returned.
        auto add = [&m](const char *table, void (*f)(QSqlDatabase, const QString &)) {
            m.insert(QString::fromLatin1(table), [f](QSqlDatabase d) { f(d, QString()); });
        };
        auto addPlain = [&m](const char *table, void (*f)(QSqlDatabase)) {
            m.insert(QString::fromLatin1(table), [f](QSqlDatabase d) { f(d); });
        };
        add("jxc_skin", createTableSkin);
        add("jxc_goodsclass", createTableGoodsClass);
        add("jxc_goods", createTableGoods);
        add("jxc_color", createTableColor);
        add("jxc_dw", createTableDw);
        add("jxc_ggxh", createTableGgxh);
        add("jxc_ghsxx", createTableGhsxx);
        addPlain("jxc_import", createTableImport);
        addPlain("jxc_importchk", createTableImportChk);
        addPlain("jxc_importdata", createTableImportData);
        add("jxc_ghstype", createTableGhsType);
        add("jxc_zone", createTableZone);
        add("jxc_khxx", createTableKhxx);
        add("jxc_khtype", createTableKhType);
        add("jxc_admin", createTableAdmin);
        addPlain("jxc_company", createTableCompany);
        add("jxc_goodslist", createTableGoodsList);
        add("jxc_glhz", createTableGlhz);
        addPlain("jxc_glhzn", createTableGlhzTally);
        addPlain("jxc_gllast", createTableGlLast);
        add("jxc_jhsp", createTableJhsp);
        add("jxc_jhd", createTableJhd);
        add("jxc_tempspxf", createTableTempSpxf);
        add("jxc_wxfk", createTableWxfk);
        add("jxc_wxfkdd", createTableWxfkdd);
        add("jxc_thd", createTableThd);
        add("jxc_thsp", createTableThsp);
        add("jxc_log", createTableLog);
        add("jxc_lsxssp", createTableLsxssp);
        add("jxc_lsxsd", createTableLsxsd);
        add("jxc_xsthsp", createTableXsthsp);
        add("jxc_xsthd", createTableXsthd);
        add("jxc_backup", createTableBackup);
        add("jxc_nj", createTableNj);
        add("jxc_role", createTableRole);
        add("jxc_mryt", createTableMryt);
        add("jxc_xtcs", createTableXtcs);
        add("jxc_dept", createTableDept);
        add("jxc_ysyfk", createTableYsyfk);
        add("jxc_plxx", createTablePlxx);
        add("jxc_plxxtmp", createTablePlxxTmp);
        add("jxc_hjxx", createTableHjxx);
        add("jxc_scrkd", createTableScrkd);
        add("jxc_scrksp", createTableScrksp);
        add("jxc_bmlyd", createTableBmlyd);
        add("jxc_bmlysp", createTableBmlysp);
        add("jxc_kcpd", createTableKcpd);
        add("jxc_kcpdsp", createTableKcpdsp);
        add("jxc_jxchz", createTableJxchz);
        add("jxc_khbj", createTableKhbj);
        add("jxc_txm", createTableTxm);
        add("jxc_tm", createTableTm);
        add("jxc_ysyfk_dj", createTableYsyfkDj);
        add("jxc_ckxx", createTableCkxx);
        add("jxc_kcsp", createTableKcsp);
        add("jxc_user", createTableUser);
        add("jxc_kcdbd", createTableKcdbd);
        add("jxc_dbsp", createTableDbsp);
        add("jxc_bsd", createTableBsd);
        add("jxc_bssp", createTableBssp);
        add("jxc_byd", createTableByd);
        add("jxc_bysp", createTableBysp);
        add("jxc_plan", createTablePlan);
        add("jxc_planlb", createTablePlanLb);
        add("jxc_planpl", createTablePlanPl);
        add("jxc_scjgd", createTableScjgd);
        add("jxc_scjgdlb", createTableScjgdLb);
        add("jxc_scjgdpl", createTableScjgdPl);
        add("jxc_scjgdpltmp", createTableScjgdPlTmp);
        add("jxc_lsxssptemp", createTableLsxssptemp);
        return m;
    }();
    return map;
}

// Rebuilds the tables in list order and calls `recreated` after each. It opens no transaction of
// its own: the caller must hold one, since a throw halfway leaves the earlier tables already
// rebuilt.
void recreateAll(QSqlDatabase database, const QStringList &tables, const std::function<void()> &recreated)
{
    for (const QString &table : tables) {
        recreateTable(database, table);
        // Checked after the table is rebuilt and before it is counted, so that the rollback has
        // real work to undo. With "jxc_jhd", the eighth business table, eight tables are rebuilt,
        // seven are reported, and then the DbError leaves through the caller's transaction.
        if (!g_failAfter.isEmpty() && g_failAfter.compare(table, Qt::CaseInsensitive) == 0)
            throw DbError(QStringLiteral("clean-up made to fail after %1").arg(table), database.databaseName());
        recreated();
    }
}

// The report of a clean-up: one step per table re-created.
struct CleanupProgress {
    // Step 0 is reported at once, before the first table is done; next() then reports 1, 2 and so
    // on up to the total. A cancel surfaces as OperationCancelled, so the object must live inside
    // the transaction that is to be rolled back.
    explicit CleanupProgress(qint64 total) : scope(kCleanupProgressText, total) { scope.step(0); }
    void next() { scope.step(++done); }
    ProgressScope scope;
    qint64 done = 0;
};

// Adjusts the rows that survive a clean-up of the business tables: goods and partners stay, but
// their stock and balances came from documents that are about to go. No statement has a where
// clause, so every row is changed.
void resetGoodsAndBalances(QSqlDatabase database)
{
    db::execSql(database, QStringLiteral("update jxc_goods set g_kc=0,ghs_sn=?"), {QStringLiteral("100001")});
    // The partner ledger is emptied: no balance is left for it to support.
    db::execSql(database, QStringLiteral("update jxc_ghsxx set ghs_lwje=0"));
    db::execSql(database, QStringLiteral("update jxc_khxx set kh_lwje=0"));
}

// Text to show for a caught exception. AppError and DbError carry their own QString and are tried
// first; anything else falls back to what(), read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->text();
    if (const auto *dbe = dynamic_cast<const DbError *>(&e))
        return dbe->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// The 50 tables emptied by both clearBusinessData and clearPartnerData, in the order they are
// rebuilt; the size of the list also sets the progress total. jxc_goods, jxc_ghsxx and jxc_khxx
// are absent because resetGoodsAndBalances updates them in place.
const QStringList &businessDataTables()
{
    static const QStringList tables{
        QStringLiteral("jxc_importchk"), QStringLiteral("jxc_importdata"), QStringLiteral("jxc_goodslist"),
        QStringLiteral("jxc_glhz"),      QStringLiteral("jxc_glhzn"),      QStringLiteral("jxc_gllast"),
        QStringLiteral("jxc_jhsp"),      QStringLiteral("jxc_jhd"),        QStringLiteral("jxc_tempspxf"),
        QStringLiteral("jxc_wxfk"),      QStringLiteral("jxc_wxfkdd"),     QStringLiteral("jxc_thd"),
        QStringLiteral("jxc_thsp"),
        QStringLiteral("jxc_log"),       QStringLiteral("jxc_lsxssp"),     QStringLiteral("jxc_lsxsd"),
        QStringLiteral("jxc_xsthsp"),    QStringLiteral("jxc_xsthd"),      QStringLiteral("jxc_dept"),
        QStringLiteral("jxc_ysyfk"),     QStringLiteral("jxc_plxx"),       QStringLiteral("jxc_plxxtmp"),
        QStringLiteral("jxc_hjxx"),      QStringLiteral("jxc_scrkd"),      QStringLiteral("jxc_scrksp"),
        QStringLiteral("jxc_bmlyd"),     QStringLiteral("jxc_bmlysp"),     QStringLiteral("jxc_kcpd"),
        QStringLiteral("jxc_kcpdsp"),    QStringLiteral("jxc_jxchz"),      QStringLiteral("jxc_khbj"),
        QStringLiteral("jxc_txm"),       QStringLiteral("jxc_tm"),         QStringLiteral("jxc_ysyfk_dj"),
        QStringLiteral("jxc_ckxx"),      QStringLiteral("jxc_kcsp"),       QStringLiteral("jxc_user"),
        QStringLiteral("jxc_kcdbd"),     QStringLiteral("jxc_dbsp"),       QStringLiteral("jxc_bsd"),
        QStringLiteral("jxc_bssp"),      QStringLiteral("jxc_byd"),        QStringLiteral("jxc_bysp"),
        QStringLiteral("jxc_plan"),      QStringLiteral("jxc_planlb"),     QStringLiteral("jxc_planpl"),
        QStringLiteral("jxc_scjgd"),     QStringLiteral("jxc_scjgdlb"),    QStringLiteral("jxc_scjgdpl"),
        QStringLiteral("jxc_scjgdpltmp"),
    };
    return tables;
}

// The further tables that clearPartnerData rebuilds after the business ones, which makes 55 steps
// in all.
const QStringList &partnerDataTables()
{
    static const QStringList tables{QStringLiteral("jxc_ghsxx"), QStringLiteral("jxc_ghstype"),
                                    QStringLiteral("jxc_zone"), QStringLiteral("jxc_khxx"),
                                    QStringLiteral("jxc_khtype")};
    return tables;
}

// Runs the registered creating routine for one table. The name is lowered first because the keys
// are lower case, so "JXC_GOODS" finds "jxc_goods"; an unknown name throws AppError before the
// database is touched.
void recreateTable(QSqlDatabase database, const QString &table)
{
    const auto it = creators().constFind(table.toLower());
    if (it == creators().constEnd())
        throw AppError(QStringLiteral("表 %1 不在数据库结构中").arg(table));
    it.value()(database);
}

// Returns the reason why a clean-up must not run now, or an empty string when no scan payment is
// open. It only reads, so it serves both as an early check for the user and as the check inside
// the transaction.
QString cleanupOpenPaymentRefusal(QSqlDatabase database)
{
    // A set without this table has no payment orders to look up, and querying it would fail.
    if (!db::tableExists(database, QStringLiteral("jxc_wxfkdd")))
        return QString();
    const OpenScanPayment open = firstOpenScanPayment(QString(), {}, database);
    return open.order.isEmpty() ? QString()
                                : openScanPaymentRefusal(open.sale, open.order, QStringLiteral("不能清理数据！"));
}

namespace {

// The throwing form of the check, for use inside a transaction: the exception leaves before
// commit, so nothing is changed.
void refuseOpenPayment(QSqlDatabase database)
{
    if (const QString refusal = cleanupOpenPaymentRefusal(database); !refusal.isEmpty())
        throw AppError(refusal);
}

} // namespace

// The payment check comes after the transaction is opened and before the first write, so that the
// answer belongs to the same transaction as the deletions. The progress object is created after
// the check, so a refusal shows no progress.
void clearBusinessData(QSqlDatabase database)
{
    Transaction tx(database);
    refuseOpenPayment(database);
    CleanupProgress progress(businessDataTables().size());
    resetGoodsAndBalances(database);
    recreateAll(database, businessDataTables(), [&]() { progress.next(); });
    tx.commit();
}

// Does the work of clearBusinessData and then rebuilds the partner tables, all in one transaction:
// a failure in the last partner table also brings back the business data.
void clearPartnerData(QSqlDatabase database)
{
    Transaction tx(database);
    refuseOpenPayment(database);
    CleanupProgress progress(businessDataTables().size() + partnerDataTables().size());
    resetGoodsAndBalances(database);
    recreateAll(database, businessDataTables(), [&]() { progress.next(); });
    recreateAll(database, partnerDataTables(), [&]() { progress.next(); });
    tx.commit();
}

// Carries out the choice without asking anything. Refusals, database errors and a cancel reach the
// caller as exceptions.
void runCleanup(CleanupChoice choice, QSqlDatabase database)
{
    switch (choice) {
    case CleanupChoice::KeepBasicInfo:
        clearBusinessData(database);
        break;
    case CleanupChoice::KeepGoodsAndOperators:
        clearPartnerData(database);
        break;
    case CleanupChoice::DeleteAll: {
        // The suspended sales would keep lines of goods that no longer
        // exist: they go too, though the table itself is not rebuilt.
        // Two counted steps, so that the progress dialog shows its bar and
        // its 取消 like the other clean-ups.
        Transaction tx(database);
        refuseOpenPayment(database);
        ProgressScope progress(kCleanupProgressText, 2);
        progress.step(0);
        // The table may be missing from the set, and a delete on it would then throw and end the
        // clean-up.
        if (db::tableExists(database, QStringLiteral("jxc_lsxssptemp")))
            db::run(database, QStringLiteral("delete from jxc_lsxssptemp"));
        progress.step(1);
        schema::createAllTables(database);
        progress.step(2);
        tx.commit();
        break;
    }
    }
}

void setCleanupFailureForTest(const QString &table) { g_failAfter = table; }

// Copies the set in use into `folder` and returns the full path of the copy. A failure is thrown,
// so a returned path means the copy was completed.
QString backupBeforeCleanup(const QString &folder)
{
    const QString target =
        QDir(folder).absoluteFilePath(backupFileName(ctx().gZtName, QDateTime::currentDateTime()));
    copyCurrentDatabase(target);
    return target;
}

// Asks and reports around runCleanup, and turns each expected ending into a CleanupResult.
// Declining the backup does not stop the clean-up; a failed backup does. A backup already made is
// kept when the user then declines the final question.
CleanupResult cleanupWithPrompts(CleanupChoice choice, const QString &backupFolder)
{
    // Held until the function returns, so sole use of the set covers the questions, the backup and
    // the clean-up itself.
    const SetAlone alone(db::conn());
    if (!alone.grantedOrSay())
        return CleanupResult::InUseElsewhere;
    // Asked here so that the user is told before answering questions or waiting for a backup.
    // runCleanup checks again in its transaction, because time passes while the prompts are open.
    if (const QString refusal = cleanupOpenPaymentRefusal(db::conn()); !refusal.isEmpty()) {
        prompt().information(refusal, kTitleSystem, PromptIcon::Warning);
        return CleanupResult::OpenPayment;
    }
    if (prompt().question(kCleanupBackupQuestion)) {
        QString file;
        try {
            file = backupBeforeCleanup(backupFolder);
        } catch (const std::exception &e) {
            prompt().information(backupFailedText(errorText(e)) + QStringLiteral("\r\n\r\n数据清理已取消。"),
                                 kTitleSystem, PromptIcon::Warning);
            return CleanupResult::BackupFailed;
        }
        prompt().information(kCleanupBackupDoneText + QDir::toNativeSeparators(file));
    }
    if (!prompt().question(kCleanupConfirmQuestion))
        return CleanupResult::Declined;
    // Only a cancel is handled here; by then the transaction has been rolled back. Other
    // exceptions, such as a payment refusal found by the second check, pass on to the caller and
    // no success text is shown.
    try {
        runCleanup(choice, db::conn());
    } catch (const OperationCancelled &) {
        prompt().information(kOperationCancelledText);
        return CleanupResult::Cancelled;
    }
    prompt().information(kCleanupDoneText);
    return CleanupResult::Done;
}

} // namespace jxc
