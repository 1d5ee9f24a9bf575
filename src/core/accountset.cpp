#include "core/accountset.h"

#include "core/backup.h"
#include "core/bookfolder.h"
#include "core/context.h"
#include "core/db.h"
#include "core/numbering.h"
#include "core/prompt.h"
#include "core/restore.h"
#include "core/schema.h"
#include "core/scopedconnection.h"
#include "core/textsafety.h"
#include "core/upgrade.h"

#include <QHash>
#include <QMutex>
#include <QUuid>

#include <cerrno>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace jxc {

namespace {

const char *const kDatabaseFileSuffixes[] = {"", "-wal", "-shm", "-journal"};

AccountSet rowToSet(const QVariantMap &row)
{
    AccountSet set;
    set.id = row.value(QStringLiteral("id")).toLongLong();
    set.sn = db::valueText(row.value(QStringLiteral("zt_sn")));
    set.name = db::valueText(row.value(QStringLiteral("zt_name")));
    set.note = db::valueText(row.value(QStringLiteral("zt_note")));
    set.dbName = db::valueText(row.value(QStringLiteral("zt_dbname")));
    set.isDefault = db::boolText(row.value(QStringLiteral("zt_default"))) == QLatin1String("True");
    set.forbidden = db::boolText(row.value(QStringLiteral("zt_forbid"))) == QLatin1String("True");
    return set;
}

// Removes a database file with its companions; the paths that could not be
// removed are returned.
QStringList removeDatabaseFiles(const QString &path)
{
    QStringList left;
    for (const char *suffix : kDatabaseFileSuffixes) {
        const QString file = path + QLatin1String(suffix);
        if (QFileInfo::exists(file) && !QFile::remove(file))
            left.append(file);
    }
    return left;
}

QString storedText(const QString &text) { return makeSqlSafe(text.trimmed()).left(kZtTextLength); }

QString errorText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->text();
    if (const auto *dbe = dynamic_cast<const DbError *>(&e))
        return dbe->message();
    return QString::fromUtf8(e.what());
}

// A remembered set is still read whole now and then: at every tenth opening
// since its pages were last read whole, and when that is more than a week
// ago. Damage that leaves every remembered value as it was (a failing
// disk) is found all the same.
constexpr int kOpeningsPerWholeCheck = 10;
constexpr int kDaysPerWholeCheck = 7;
const QString kRowTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The state of a set file as it lies; `clean` when nothing is beside it
// that its next connection would read first.
struct BookFileState {
    bool clean = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    // The change time: every write and every change of the file's times
    // sets it to the clock's time, and no user can set it back.
    qint64 ctimeNs = 0;
    qint64 inode = 0;
    qint64 counter = 0;
};

qint64 nanoseconds(const struct timespec &t) { return qint64(t.tv_sec) * 1000000000LL + qint64(t.tv_nsec); }

// A file beside the set that its next connection would read before the set
// itself: a write-ahead log with frames, a rollback journal with bytes, or
// anything that is not a plain file. The empty log that a read-only reader
// (a backup tool) leaves holds nothing.
bool companionInTheWay(const QString &file)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0)
        return errno != ENOENT;
    return !S_ISREG(st.st_mode) || st.st_size > 0;
}

BookFileState bookFileState(const QString &path)
{
    BookFileState state;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return state;
    state.size = qint64(st.st_size);
    state.mtimeNs = nanoseconds(st.st_mtim);
    state.ctimeNs = nanoseconds(st.st_ctim);
    state.inode = qint64(st.st_ino);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(24))
        return state;
    const QByteArray b = f.read(4);
    if (b.size() != 4)
        return state;
    state.counter = qint64(quint32(quint8(b[0])) << 24 | quint32(quint8(b[1])) << 16 | quint32(quint8(b[2])) << 8
                           | quint32(quint8(b[3])));
    state.clean = !companionInTheWay(path + QStringLiteral("-wal"))
        && !companionInTheWay(path + QStringLiteral("-journal"));
    return state;
}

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

// A connection of its own to the master database for the remembered states
// (the master connection may be closed or in use); not opened when there
// is no master database, closed on every path (db::ScopedConnection).
class MasterForChecks : public db::ScopedConnection {
public:
    MasterForChecks() : ScopedConnection(QStringLiteral("jxc_ztcheck_"))
    {
        if (QFileInfo::exists(db::masterDatabasePath()))
            open(db::masterDatabasePath());
    }
    QSqlDatabase db() const { return database(); }
};

// The remembered state of a file found exactly as the program left it,
// counted in the row as one more opening; nullopt when the file is in
// another state, when nothing (or a row of an older program, without the
// change time) is remembered, or when its pages are due to be read whole.
std::optional<CheckedFile> trustedOpening(const QString &canonical, const BookFileState &state)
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
void remember(const QString &canonical, const BookFileState &state, const CheckedFile &checked)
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
    const std::optional<CheckedFile> trusted = trustedOpening(canonical, bookFileState(path));
    const AccountSetFileCheck check =
        checkAccountSetFile(path, trusted ? FileCheckPurpose::Reopen : FileCheckPurpose::Open);
    if (check.ok) {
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
    const BookFileState state = bookFileState(path);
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

QString restoreFailedText(const QString &reason) { return QStringLiteral("恢复失败：%1").arg(reason); }

AccountSetLogic::~AccountSetLogic() { close(); }

void AccountSetLogic::open()
{
    if (db::isZtConnected())
        return;
    db::connectZtDatabase();
    m_opened = true;
}

void AccountSetLogic::close()
{
    if (m_opened)
        db::closeZtDatabase();
    m_opened = false;
}

QString AccountSetLogic::listSql() { return QStringLiteral("select * from jxc_xtzt order by id"); }

QList<AccountSet> AccountSetLogic::list() const
{
    QList<AccountSet> sets;
    for (const QVariantMap &row : db::selectRows(db::ztConn(), listSql()))
        sets.append(rowToSet(row));
    return sets;
}

std::optional<AccountSet> AccountSetLogic::byId(qint64 id) const
{
    const QList<QVariantMap> rows = db::selectRows(db::ztConn(), QStringLiteral("select * from jxc_xtzt where id=?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rowToSet(rows.first());
}

QString AccountSetLogic::dbFileName(const QString &code) { return QStringLiteral("jxc_") + code + QStringLiteral(".db"); }

QString AccountSetLogic::dbPath(const QString &dbName) { return db::dataFolder() + QLatin1Char('/') + dbName; }

bool AccountSetLogic::isInUse(const AccountSet &set)
{
    const QString current = db::currentDatabasePath();
    if (!current.isEmpty() && !set.dbName.isEmpty()) {
        const QFileInfo a(current);
        const QFileInfo b(dbPath(set.dbName));
        if (a.exists() && b.exists())
            return a.canonicalFilePath() == b.canonicalFilePath();
    }
    return !set.dbName.isEmpty() && set.dbName.compare(ctx().gZtDbName, Qt::CaseInsensitive) == 0;
}

qint64 AccountSetLogic::add(const QString &name, const QString &note)
{
    if (name.trimmed().isEmpty()) {
        prompt().information(kZtNameRequiredText);
        return 0;
    }
    const QString code = getNextZtSn(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_sn"));
    const QString fileName = dbFileName(code);
    const QString path = dbPath(fileName);

    // A file of that name that no account set refers to is a leftover (a set
    // whose file could not be removed); it is replaced.
    if (QFileInfo::exists(path)) {
        const QString user = db::getSqlValue(db::ztConn(),
                                             QStringLiteral("select zt_sn from jxc_xtzt where zt_dbname=? limit 1"),
                                             {fileName});
        if (!user.isEmpty())
            throw AppError(QStringLiteral("帐套数据库文件已被帐套%1使用：%2").arg(user, QDir::toNativeSeparators(path)));
        const QStringList left = removeDatabaseFiles(path);
        if (!left.isEmpty())
            throw AppError(QStringLiteral("无法替换已存在的文件：%1").arg(QDir::toNativeSeparators(left.first())));
    }

    // The database first: a master row never points at a missing file.
    makeOwnerOnlyFolder(db::dataFolder());
    schema::createAccountSetDatabase(path);
    try {
        Transaction tx(db::ztConn());
        QSqlQuery q = db::run(
            db::ztConn(),
            QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,"
                           "zt_dbpwd) values (?,?,?,?,?,?,?)"),
            {code, storedText(name), 0, 0, storedText(note), fileName, QString(QLatin1String(""))});
        const qint64 id = db::lastInsertId(q);
        tx.commit();
        return id;
    } catch (...) {
        removeDatabaseFiles(path);
        throw;
    }
}

bool AccountSetLogic::modify(qint64 id, const QString &name, const QString &note, bool isDefault)
{
    if (name.trimmed().isEmpty()) {
        prompt().information(kZtNameRequiredText);
        return false;
    }
    Transaction tx(db::ztConn());
    db::execSql(db::ztConn(), QStringLiteral("update jxc_xtzt set zt_name=?,zt_note=?,zt_default=? where id=?"),
                {storedText(name), storedText(note), isDefault ? 1 : 0, id});
    if (isDefault)
        db::execSql(db::ztConn(), QStringLiteral("update jxc_xtzt set zt_default=0 where id<>?"), {id});
    setDefaultZT();
    tx.commit();
    return true;
}

void AccountSetLogic::setDefaultZT()
{
    const QString found =
        db::getSqlValue(db::ztConn(), QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0 limit 1"));
    if (!found.isEmpty())
        return;
    db::execSql(db::ztConn(), QStringLiteral("update jxc_xtzt set zt_default=1 where zt_sn=?"),
                {QString::fromLatin1(schema::kBuiltInSetCode)});
}

bool AccountSetLogic::remove(qint64 id)
{
    const std::optional<AccountSet> set = byId(id);
    if (!set)
        return false;
    if (set->isDefault) {
        prompt().information(kZtDefaultNoDeleteText);
        return false;
    }
    if (set->sn == QLatin1String(schema::kBuiltInSetCode)) {
        prompt().information(kZtBuiltInNoDeleteText);
        return false;
    }
    if (isInUse(*set)) {
        prompt().information(kZtInUseNoDeleteText);
        return false;
    }
    if (!prompt().question(kZtDeleteQuestion))
        return false;
    {
        Transaction tx(db::ztConn());
        db::execSql(db::ztConn(), QStringLiteral("delete from jxc_xtzt where id=?"), {id});
        setDefaultZT();
        tx.commit();
    }
    // The file name is kept to a plain name under data/; another set never
    // shares it (each set's file carries its own code).
    if (!set->dbName.isEmpty() && !set->dbName.contains(QLatin1Char('/')) && !set->dbName.contains(QLatin1Char('\\'))) {
        const QStringList left = removeDatabaseFiles(dbPath(set->dbName));
        if (!left.isEmpty())
            prompt().information(QStringLiteral("帐套已删除，但以下文件无法删除：\r\n\r\n%1")
                                     .arg(QDir::toNativeSeparators(left.join(QStringLiteral("\r\n")))),
                                 kTitleSystem, PromptIcon::Warning);
    }
    return true;
}

bool AccountSetLogic::backup(const AccountSet &set, const QString &folder)
{
    if (folder.trimmed().isEmpty()) {
        prompt().information(kBackupPathRequiredText);
        return false;
    }
    const QString target =
        QDir(folder.trimmed()).absoluteFilePath(backupFileName(set.name, QDateTime::currentDateTime()));
    try {
        copyDatabaseFile(dbPath(set.dbName), target);
    } catch (const std::exception &e) {
        prompt().information(backupFailedText(errorText(e)), kTitleSystem, PromptIcon::Warning);
        return false;
    }
    prompt().information(kBackupDoneText);
    return true;
}

bool AccountSetLogic::canRestore(const AccountSet &set) const
{
    if (isInUse(set)) {
        prompt().information(kZtInUseRestoreText);
        return false;
    }
    return true;
}

bool AccountSetLogic::restore(const AccountSet &set, const QString &file)
{
    if (!canRestore(set))
        return false;
    if (file.trimmed().isEmpty()) {
        prompt().information(kRestorePathRequiredText);
        return false;
    }
    const RestoreOutcome outcome = restoreAccountSetFile(file.trimmed(), dbPath(set.dbName), set.name, db::programFolder());
    if (!outcome.done) {
        prompt().information(restoreFailedText(outcome.error), kTitleSystem, PromptIcon::Warning);
        return false;
    }
    prompt().information(kRestoreDoneText);
    if (!outcome.warning.isEmpty())
        prompt().information(outcome.warning, kTitleSystem, PromptIcon::Warning);
    return true;
}

} // namespace jxc
