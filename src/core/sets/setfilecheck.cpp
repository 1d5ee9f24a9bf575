#include "core/sets/setfilecheck.h"

#include "core/books/ledgertotals.h"

#include "core/db/damagedfile.h"
#include "core/db/db.h"
#include "core/db/sqlitefiles.h"
#include "core/sets/accountset_p.h"
#include "core/sets/upgrade.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <optional>

namespace jxc {

using accountsets::MasterForChecks;

namespace {

// A remembered set is still read whole now and then: at every tenth opening
// since its pages were last read whole, and when that is more than a week
// ago. Damage that leaves every remembered value as it was (a failing
// disk) is found all the same.
constexpr int kOpeningsPerWholeCheck = 10;
constexpr int kDaysPerWholeCheck = 7;
const QString kRowTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// How a set file in use passed its check at its opening: the openings
// since its pages were last read whole, and when that was.
struct CheckedFile {
    int opens = 0;
    QDateTime wholeCheck;
};

// The set files that passed their check in this run (canonical paths). A
// database error on any thread may forget one (forgetCleanState).
QMutex g_checkedFilesMutex;
QHash<QString, CheckedFile> &checkedFiles()
{
    static QHash<QString, CheckedFile> files;
    return files;
}

void markChecked(const QString &canonical, const CheckedFile &checked)
{
    const QMutexLocker lock(&g_checkedFilesMutex);
    checkedFiles().insert(canonical, checked);
}

std::optional<CheckedFile> takeChecked(const QString &canonical)
{
    const QMutexLocker lock(&g_checkedFilesMutex);
    const auto it = checkedFiles().constFind(canonical);
    if (it == checkedFiles().cend())
        return std::nullopt;
    const CheckedFile checked = *it;
    checkedFiles().erase(it);
    return checked;
}

QString canonicalOf(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}


// The remembered state of a file found exactly as the program left it,
// counted in the row as one more opening; nullopt when the file is in
// another state, when nothing (or a row of an older program, without the
// change time) is remembered, or when its pages are due to be read whole.
std::optional<CheckedFile> trustedOpening(const QString &canonical, const sqlitefiles::FileAtRest &state)
{
    if (!state.clean)
        return std::nullopt;
    try {
        MasterForChecks master;
        if (!master.isOpen() || !db::tableExists(master.db(), QStringLiteral("jxc_ztcheck")))
            return std::nullopt;
        const QList<QVariantMap> rows = db::selectRows(
            master.db(),
            QStringLiteral("select id,zc_size,zc_mtime,zc_ctime,zc_inode,zc_counter,zc_opens,zc_fullcheck "
                           "from jxc_ztcheck where zc_path=? order by id desc limit 1"),
            {canonical});
        if (rows.isEmpty())
            return std::nullopt;
        const QVariantMap &r = rows.first();
        const auto number = [&r](const char *column) { return r.value(QLatin1String(column)).toLongLong(); };
        if (r.value(QStringLiteral("zc_ctime")).isNull() || number("zc_size") != state.size
            || number("zc_mtime") != state.mtimeNs || number("zc_ctime") != state.ctimeNs
            || number("zc_inode") != state.inode || number("zc_counter") != state.counter)
            return std::nullopt;
        CheckedFile checked;
        checked.opens = int(number("zc_opens")) + 1;
        checked.wholeCheck = QDateTime::fromString(db::valueText(r.value(QStringLiteral("zc_fullcheck"))), kRowTimeFormat);
        const QDateTime now = QDateTime::currentDateTime();
        // A time after now: the clock was set back since, and the age of
        // the check is not known.
        if (checked.opens >= kOpeningsPerWholeCheck || !checked.wholeCheck.isValid() || checked.wholeCheck > now
            || checked.wholeCheck.addDays(kDaysPerWholeCheck) < now)
            return std::nullopt;
        db::execSql(master.db(), QStringLiteral("update jxc_ztcheck set zc_opens=? where id=?"),
                    {checked.opens, number("id")});
        return checked;
    } catch (const std::exception &) {
        // Nothing remembered: the file is checked whole.
        return std::nullopt;
    }
}

// Remembers the state of a file that the program closed cleanly after it
// passed its check.
void remember(const QString &canonical, const sqlitefiles::FileAtRest &state, const CheckedFile &checked)
{
    try {
        MasterForChecks master;
        if (!master.isOpen())
            return;
        schema::upgradeMasterDatabase(master.db());
        Transaction tx(master.db());
        db::execSql(master.db(), QStringLiteral("delete from jxc_ztcheck where zc_path=?"), {canonical});
        db::execSql(master.db(),
                    QStringLiteral("insert into jxc_ztcheck (zc_path,zc_size,zc_mtime,zc_ctime,zc_inode,zc_counter,"
                                   "zc_opens,zc_fullcheck,zc_version,zc_time) values (?,?,?,?,?,?,?,?,?,?)"),
                    {canonical, state.size, state.mtimeNs, state.ctimeNs, state.inode, state.counter, checked.opens,
                     checked.wholeCheck.toString(kRowTimeFormat), QString::fromLatin1(schema::kSchemaVersion),
                     QDateTime::currentDateTime().toString(kRowTimeFormat)});
        tx.commit();
    } catch (const std::exception &) {
        // Not remembered: the next opening checks the file whole.
    }
}

void forget(const QString &canonical)
{
    try {
        MasterForChecks master;
        if (master.isOpen() && db::tableExists(master.db(), QStringLiteral("jxc_ztcheck")))
            db::execSql(master.db(), QStringLiteral("delete from jxc_ztcheck where zc_path=?"), {canonical});
    } catch (const std::exception &) {
        // The master database cannot be written: the row stays, but this run
        // does not remember the file again.
    }
}

} // namespace

AccountSetFileCheck checkAccountSetBeforeUse(const QString &path)
{
    const QString canonical = canonicalOf(path);
    const std::optional<CheckedFile> trusted = trustedOpening(canonical, sqlitefiles::fileAtRest(path));
    const AccountSetFileCheck check =
        checkAccountSetFile(path, trusted ? FileCheckPurpose::Reopen : FileCheckPurpose::Open);
    if (check.ok && check.totalsDisagree) {
        // The windows read the ledger's rows until the totals are built
        // again; the file is not remembered as clean, so every opening
        // compares them again.
        distrustLedgerTotals(canonical);
        takeChecked(canonical);
        forget(canonical);
    } else if (check.ok) {
        markChecked(canonical, trusted ? *trusted : CheckedFile{0, QDateTime::currentDateTime()});
    } else {
        takeChecked(canonical);
        forget(canonical);
    }
    return check;
}

void closeAccountSet()
{
    const QString path = db::currentDatabasePath();
    db::closeDatabase();
    if (path.isEmpty())
        return;
    const std::optional<CheckedFile> checked = takeChecked(canonicalOf(path));
    if (!checked)
        return;
    // Another program still has the set open when its write-ahead log is
    // left with frames: its later writes are not ours to vouch for.
    const sqlitefiles::FileAtRest state = sqlitefiles::fileAtRest(path);
    if (state.clean)
        remember(canonicalOf(path), state, *checked);
}

void forgetCleanState(const QString &path)
{
    // The errors of the master connection that forgets pass here too.
    thread_local bool forgetting = false;
    if (forgetting || path.isEmpty())
        return;
    const QString canonical = canonicalOf(path);
    if (canonical == canonicalOf(db::masterDatabasePath()))
        return;
    forgetting = true;
    takeChecked(canonical);
    forget(canonical);
    forgetting = false;
}

namespace {
// Every program that remembers clean states (it links this file, which
// trusts them at the opening) forgets one the moment any database error
// says that file is damaged.
const bool g_forgetsDamagedFiles = [] {
    db::setDamagedFileObserver(forgetCleanState);
    return true;
}();
} // namespace

} // namespace jxc
