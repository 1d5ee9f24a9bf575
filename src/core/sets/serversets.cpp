#include "core/sets/accountset.h"

#include "core/sets/backup.h"
#include "core/sets/bookcopy.h"
#include "core/db/bookfolder.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/books/numbering.h"
#include "core/base/prompt.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/db/scopedconnection.h"
#include "core/base/textsafety.h"
#include "core/sets/upgrade.h"
#include "core/db/damagedfile.h"
#include "core/db/engine.h"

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

namespace {
// Every program that remembers clean states (it links this file, which
// trusts them at the opening) forgets one the moment any database error
// says that file is damaged.
const bool g_forgetsDamagedFiles = [] {
    db::setDamagedFileObserver(forgetCleanState);
    return true;
}();
} // namespace

QString serverRefusalText(db::ServerRefusal refusal)
{
    switch (refusal) {
    case db::ServerRefusal::None:
        return QString();
    case db::ServerRefusal::Unreachable:
        return QStringLiteral("无法连接数据库服务器：请检查服务器地址和端口是否正确，服务器是否已启动，网络是否通畅。");
    case db::ServerRefusal::PasswordNeeded:
        return QStringLiteral("数据库服务器要求输入密码，请输入登录数据库服务器的密码。");
    case db::ServerRefusal::WrongPassword:
        return QStringLiteral("数据库服务器拒绝登录：用户名或密码不正确，或服务器不允许本机以该用户登录。");
    case db::ServerRefusal::NoDatabase:
        return QStringLiteral("数据库服务器上没有该帐套的数据库，请检查数据库名称。");
    case db::ServerRefusal::CertificateRejected:
        return QStringLiteral("数据库服务器的证书与本机指定的证书不符（或服务器没有提供加密连接），已拒绝连接。");
    case db::ServerRefusal::NotOurBooks:
        return QStringLiteral("该数据库不是本程序的帐套（没有帐套的数据表或数据库版本），不能打开。");
    case db::ServerRefusal::VersionTooNew:
        return QStringLiteral("该帐套来自更高版本的程序，本程序只能使用%1及以前版本的帐套，请升级本程序。")
            .arg(QLatin1String(schema::kSchemaVersion));
    case db::ServerRefusal::ServerTooOld:
        return QStringLiteral("数据库服务器的版本太旧：需要 PostgreSQL 15 或更高版本，并提供 citext 扩展。");
    case db::ServerRefusal::Other:
        break;
    }
    return QStringLiteral("无法连接数据库服务器，请检查服务器的设置。");
}

QString restoreFailedText(const QString &reason) { return QStringLiteral("恢复失败：%1").arg(reason); }

AccountSetLogic::~AccountSetLogic() { close(); }

db::ServerRefusal AccountSetLogic::openServer()
{
    m_server.reset();
    m_serverNote.clear();
    const std::optional<db::ServerAddress> address = serverOfThisMachine(db::ztConn());
    m_serverSet = address.has_value();
    if (!address)
        return db::ServerRefusal::None;
    m_server = std::make_unique<ServerSetList>(*address);
    const db::ServerRefusal why = m_server->open();
    if (why != db::ServerRefusal::None) {
        m_server.reset();
        m_serverNote = serverRefusalText(why);
    }
    return why;
}

bool AccountSetLogic::serverConnected() const { return m_server && m_server->isOpen(); }

QList<AccountSet> AccountSetLogic::allSets() const
{
    QList<AccountSet> sets = list();
    if (serverConnected())
        sets += m_server->list();
    return sets;
}

std::optional<AccountSet> AccountSetLogic::find(bool onServer, qint64 id) const
{
    if (!onServer)
        return byId(id);
    return serverConnected() ? m_server->byId(id) : std::nullopt;
}

bool AccountSetLogic::setServer(const std::optional<db::ServerAddress> &address)
{
    if (!setServerOfThisMachine(db::ztConn(), address))
        return false;
    if (address)
        rememberServerPassword(*address, address->password);
    if (openServer() != db::ServerRefusal::None)
        prompt().information(m_serverNote, kTitleSystem, PromptIcon::Warning);
    return true;
}

qint64 AccountSetLogic::addOnServer(const QString &name, const QString &note)
{
    if (!serverConnected()) {
        prompt().information(m_serverNote.isEmpty() ? kServerNotSetText : m_serverNote, kTitleSystem,
                             PromptIcon::Warning);
        return 0;
    }
    return m_server->add(name, note);
}

namespace {

// Runs `work` with a connection of its own to a server set's database.
template <class Work>
auto withServerSet(const ServerSetList &list, const AccountSet &set, Work &&work)
{
    const QString name = QStringLiteral("jxc_serverset_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    struct Close {
        QString name;
        ~Close() { db::closeConnection(name); }
    } close{name};
    return work(db::openServerConnection(name, list.setAddress(set)));
}

} // namespace

qint64 AccountSetLogic::copyToServer(const AccountSet &local)
{
    if (local.onServer)
        return 0;
    const qint64 id = addOnServer(local.name, local.note);
    if (id == 0)
        return 0;
    const std::optional<AccountSet> made = m_server->byId(id);
    const QString name = QStringLiteral("jxc_copysource_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    try {
        struct Close {
            QString name;
            ~Close() { db::closeConnection(name); }
        } close{name};
        QSqlDatabase source = db::openConnection(name, dbPath(local.dbName), false);
        withServerSet(*m_server, *made, [&](QSqlDatabase server) { return copyBooks(source, server); });
    } catch (const std::exception &e) {
        // The new set goes again: it holds none of the books.
        try {
            m_server->discard(*made);
        } catch (const std::exception &) {
            // Listed unfinished; the manager deletes it.
        }
        prompt().information(kCopyToServerFailedText + errorText(e), kTitleSystem, PromptIcon::Warning);
        return 0;
    }
    prompt().information(kCopyToServerDoneText);
    return id;
}

bool AccountSetLogic::modifySet(const AccountSet &set, const QString &name, const QString &note, bool isDefault)
{
    if (!set.onServer)
        return modify(set.id, name, note, isDefault);
    return serverConnected() && m_server->modify(set.id, name, note);
}

bool AccountSetLogic::removeSet(const AccountSet &set)
{
    if (!set.onServer)
        return remove(set.id);
    return serverConnected() && m_server->remove(set.id);
}

bool AccountSetLogic::canBackup(const AccountSet &set) const
{
    if (!set.onServer || serverConnected())
        return true;
    prompt().information(m_serverNote.isEmpty() ? serverRefusalText(db::ServerRefusal::Unreachable) : m_serverNote);
    return false;
}

QList<DeskAtWork> AccountSetLogic::desksOfSet(const AccountSet &set) const
{
    if (!set.onServer || !serverConnected() || !set.ready)
        return {};
    return withServerSet(*m_server, set, [](QSqlDatabase server) { return otherDesksInSet(server); });
}

void AccountSetLogic::showDesksOfSet(const AccountSet &set) const
{
    if (!set.onServer) {
        prompt().information(kLocalSetDesksText);
        return;
    }
    if (!canBackup(set))
        return;
    QList<DeskAtWork> desks;
    try {
        desks = desksOfSet(set);
    } catch (const std::exception &e) {
        prompt().information(errorText(e), kTitleSystem, PromptIcon::Warning);
        return;
    }
    prompt().information(desks.isEmpty() ? kNoOtherDeskText : otherDesksText(desks));
}

void AccountSetLogic::open()
{
    if (db::isZtConnected())
        return;
    db::connectZtDatabase();
    m_opened = true;
}

void AccountSetLogic::close()
{
    m_server.reset();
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
    if (set.onServer) {
        const QSqlDatabase c = db::conn();
        return c.isOpen() && db::isPostgres(c) && c.databaseName() == set.dbName;
    }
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
    // The master database's write lock is the lock of the list of sets: the
    // code, the leftover check, the new database and the row are made under
    // it, so two programs adding at once never get one code, and a file
    // another program is making is never taken for a leftover (that program
    // holds the lock until its row is written).
    Transaction tx(db::ztConn());
    const QString code = getNextZtSn(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_sn"));
    const QString fileName = dbFileName(code);
    const QString path = dbPath(fileName);

    // A file of that name that no account set refers to is a leftover (a set
    // whose file could not be removed, or whose making broke off); it is
    // replaced.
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
        QSqlQuery q = db::run(
            db::ztConn(),
            QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,"
                           "zt_dbpwd) values (?,?,?,?,?,?,?)"),
            {code, storedText(name), 0, 0, storedText(note), fileName, QString(QLatin1String(""))});
        const qint64 id = db::lastInsertId(q);
        tx.commit();
        return id;
    } catch (...) {
        // Still under the lock: no other program sees the file meanwhile.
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
    QStringList left;
    {
        // The files go under the list's lock too: once the row is gone its
        // code may be given again, and a set added meanwhile must not lose
        // its new file to this delete.
        Transaction tx(db::ztConn());
        db::execSql(db::ztConn(), QStringLiteral("delete from jxc_xtzt where id=?"), {id});
        setDefaultZT();
        // The file name is kept to a plain name under data/; another set
        // never shares it (each set's file carries its own code).
        if (!set->dbName.isEmpty() && !set->dbName.contains(QLatin1Char('/'))
            && !set->dbName.contains(QLatin1Char('\\')))
            left = removeDatabaseFiles(dbPath(set->dbName));
        tx.commit();
    }
    if (!left.isEmpty())
        prompt().information(QStringLiteral("帐套已删除，但以下文件无法删除：\r\n\r\n%1")
                                 .arg(QDir::toNativeSeparators(left.join(QStringLiteral("\r\n")))),
                             kTitleSystem, PromptIcon::Warning);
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
        if (set.onServer)
            withServerSet(*m_server, set, [&](QSqlDatabase server) { copyServerSetToFile(server, target); });
        else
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
    if (!canBackup(set))
        return false;
    if (isInUse(set)) {
        prompt().information(kZtInUseRestoreText);
        return false;
    }
    // Said before a file is chosen; restore() checks again with the set held.
    if (set.onServer && set.ready) {
        try {
            const QList<DeskAtWork> desks = desksOfSet(set);
            if (!desks.isEmpty()) {
                prompt().information(otherDesksText(desks), kTitleSystem, PromptIcon::Warning);
                return false;
            }
        } catch (const std::exception &) {
            // restore() says what is wrong with the set.
        }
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
    RestoreOutcome outcome;
    if (set.onServer) {
        try {
            QString refusal;
            outcome = withServerSet(*m_server, set, [&](QSqlDatabase server) {
                // The set alone while its books are replaced.
                const SetAlone alone(server);
                if (!alone.granted()) {
                    refusal = alone.refusal();
                    return RestoreOutcome();
                }
                return restoreServerSet(file.trimmed(), server, set.name, db::programFolder());
            });
            if (!refusal.isEmpty()) {
                prompt().information(refusal, kTitleSystem, PromptIcon::Warning);
                return false;
            }
        } catch (const std::exception &e) {
            outcome.error = errorText(e);
        }
    } else {
        outcome = restoreAccountSetFile(file.trimmed(), dbPath(set.dbName), set.name, db::programFolder());
    }
    if (!outcome.done) {
        prompt().information(restoreFailedText(outcome.error), kTitleSystem, PromptIcon::Warning);
        return false;
    }
    prompt().information(kRestoreDoneText);
    if (!outcome.warning.isEmpty())
        prompt().information(outcome.warning, kTitleSystem, PromptIcon::Warning);
    return true;
}

// --- account sets on a database server ---------------------------------------

namespace {

const QString kServerTable = QStringLiteral("jxc_ztserver");

// Passwords typed in this run, by server and user.
QMutex g_passwordsMutex;
QHash<QString, QString> &typedPasswords()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

QString passwordKey(const db::ServerAddress &a)
{
    return a.host + QLatin1Char('\n') + QString::number(a.port) + QLatin1Char('\n') + a.user;
}

// The list's table on the server: the master database's columns, and
// whether the set's database is made.
QString serverListTableSql()
{
    return QStringLiteral("create table if not exists jxc_xtzt (%1, zt_sn citext, zt_name citext, "
                          "zt_default numeric(1,0) default 0, zt_forbid numeric(1,0) default 0, zt_note text, "
                          "zt_dbname text unique, zt_dbpwd text, zt_ready numeric(1,0) default 0)")
        .arg(db::idColumnDefinition(db::Engine::Postgres));
}

// A server database name from the list database and a code: what
// createServerDatabase accepts, in lower case as the server keeps it.
QString serverSetDatabaseName(const QString &listDatabase, const QString &code)
{
    QString stem;
    for (const QChar c : listDatabase.toLower())
        stem += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_') ? c : QLatin1Char('_');
    if (stem.isEmpty() || stem.at(0).isDigit())
        stem.prepend(QStringLiteral("jxc_"));
    return stem.left(40) + QLatin1Char('_') + code;
}

QString nextServerCode(const QString &largest)
{
    if (largest.isEmpty())
        return QStringLiteral("100001");
    bool ok = false;
    const qint64 n = largest.trimmed().toLongLong(&ok);
    if (!ok || n >= 999999)
        throw AppError(QStringLiteral("服务器上的帐套编号已用完，无法再建立新帐套！"));
    return QString::number(n + 1);
}

// The largest code of the list's rows and of the server's databases of
// the list's sets: a code is given again only when its row and its
// database are both gone. (A delete removes the row first and drops the
// database after; an add meanwhile must not make a database of that name
// that the delete then drops.)
QString largestServerCode(QSqlDatabase list, const QString &listDatabase)
{
    qint64 largest = 0;
    QSqlQuery rows = db::run(list, QStringLiteral("select zt_sn from jxc_xtzt"));
    while (rows.next())
        largest = qMax(largest, rows.value(0).toString().trimmed().toLongLong());
    const QString prefix = serverSetDatabaseName(listDatabase, QString());
    QSqlQuery databases =
        db::run(list, QStringLiteral("select datname from pg_database where starts_with(datname, ?)"), {prefix});
    while (databases.next()) {
        bool ok = false;
        const qint64 code = databases.value(0).toString().mid(prefix.size()).toLongLong(&ok);
        if (ok)
            largest = qMax(largest, code);
    }
    return largest > 0 ? QString::number(largest) : QString();
}

AccountSet serverRowToSet(const QVariantMap &row)
{
    AccountSet set = rowToSet(row);
    set.onServer = true;
    set.ready = db::boolText(row.value(QStringLiteral("zt_ready"))) == QLatin1String("True");
    return set;
}

} // namespace

// --- desks working in a server set ---------------------------------------------

namespace {

// The "alone" lock of a set: a session advisory lock of the set's database
// (the class apart from the write lock's), exclusive for the desk that has
// the set alone, tried shared by every desk that logs in.
constexpr int kAloneLockClass = 0x6a7864;
constexpr int kAloneLockKey = 1;

// The desk's name without its operator: "jxc/<machine>/<process id>".
QString deskOf(const QString &applicationName)
{
    return applicationName.section(QLatin1Char('/'), 0, 2);
}

} // namespace

bool openToDesks(QSqlDatabase set)
{
    if (!set.isOpen() || !db::isPostgres(set))
        return true;
    // Outside a transaction the lock is given up again at once.
    QSqlQuery q = db::run(set, QStringLiteral("select pg_try_advisory_xact_lock_shared(%1, %2)")
                                   .arg(kAloneLockClass)
                                   .arg(kAloneLockKey));
    return q.next() && q.value(0).toBool();
}

QList<DeskAtWork> otherDesksInSet(QSqlDatabase set)
{
    QList<DeskAtWork> desks;
    if (!set.isOpen() || !db::isPostgres(set))
        return desks;
    const QString own = deskOf(db::deskApplicationName());
    QSqlQuery q = db::run(set, QStringLiteral(
                                   "select application_name, host(client_addr) from pg_stat_activity "
                                   "where datname=current_database() and pid<>pg_backend_pid() "
                                   "and backend_type='client backend' "
                                   "and (application_name='jxc' or application_name like 'jxc/%') "
                                   "order by backend_start, pid"));
    QStringList seen;
    QList<QPair<DeskAtWork, QString>> found;
    while (q.next()) {
        const QString name = q.value(0).toString();
        const QString desk = deskOf(name);
        // A desk has several connections (reports read on their own).
        if (desk == own || (desk != QLatin1String("jxc") && seen.contains(desk)))
            continue;
        seen.append(desk);
        DeskAtWork d;
        d.machine = name.section(QLatin1Char('/'), 1, 1);
        if (d.machine.isEmpty())
            d.machine = q.value(1).toString().isEmpty() ? QStringLiteral("未知电脑") : q.value(1).toString();
        found.append({d, name.section(QLatin1Char('/'), 3, 3)});
    }
    for (auto &[desk, operatorCode] : found) {
        if (!operatorCode.isEmpty()) {
            QString operatorName;
            try {
                operatorName = db::getSqlValue(set, QStringLiteral("select a_name from jxc_admin where a_sn=? limit 1"),
                                               {operatorCode});
            } catch (const DbError &) {
                // No operators to read: the code stands for the name.
            }
            desk.operatorName = operatorName.trimmed().isEmpty() ? operatorCode : operatorName.trimmed();
        }
        desks.append(desk);
    }
    return desks;
}

QString otherDesksText(const QList<DeskAtWork> &desks)
{
    QStringList names;
    for (const DeskAtWork &d : desks)
        names.append(d.operatorName.isEmpty() ? d.machine
                                              : QStringLiteral("%1（%2）").arg(d.machine, d.operatorName));
    return kSetInUseElsewhereText + names.join(QStringLiteral("、"));
}

SetAlone::SetAlone(QSqlDatabase set) : m_set(set)
{
    if (!set.isOpen() || !db::isPostgres(set)) {
        m_granted = true;
        return;
    }
    // The lock first, then the desks: a desk that connects after the lock
    // finds it taken and does not log in; one that connected before it is
    // listed here.
    QSqlQuery q = db::run(set, QStringLiteral("select pg_try_advisory_lock(%1, %2)")
                                   .arg(kAloneLockClass)
                                   .arg(kAloneLockKey));
    m_held = q.next() && q.value(0).toBool();
    const QList<DeskAtWork> others = otherDesksInSet(set);
    m_granted = m_held && others.isEmpty();
    if (!others.isEmpty())
        m_refusal = otherDesksText(others);
    else if (!m_held)
        m_refusal = kSetBusyAloneText;
    if (!m_granted)
        release();
}

SetAlone::~SetAlone() { release(); }

bool SetAlone::grantedOrSay() const
{
    if (!m_granted)
        prompt().information(m_refusal, kTitleSystem, PromptIcon::Warning);
    return m_granted;
}

void SetAlone::release()
{
    if (!m_held)
        return;
    m_held = false;
    try {
        if (m_set.isOpen())
            db::run(m_set, QStringLiteral("select pg_advisory_unlock(%1, %2)").arg(kAloneLockClass).arg(kAloneLockKey));
    } catch (const std::exception &) {
        // The connection is gone (a dropped database): so is its lock.
    }
}

bool isServerSetCode(const QString &code) { return code.startsWith(kServerSetCodePrefix); }

QString serverSetCode(const QString &database) { return kServerSetCodePrefix + database; }

QString serverSetDatabase(const QString &code)
{
    return isServerSetCode(code) ? code.mid(kServerSetCodePrefix.size()) : QString();
}

std::optional<db::ServerAddress> serverOfThisMachine(QSqlDatabase master)
{
    if (!master.isOpen() || !db::tableExists(master, kServerTable))
        return std::nullopt;
    const QList<QVariantMap> rows = db::selectRows(
        master, QStringLiteral("select zs_host,zs_port,zs_dbname,zs_user,zs_sslmode,zs_sslcert from jxc_ztserver "
                               "order by id desc limit 1"));
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantMap &r = rows.first();
    db::ServerAddress a;
    a.host = db::valueText(r.value(QStringLiteral("zs_host")));
    a.port = r.value(QStringLiteral("zs_port")).toInt();
    if (a.port <= 0)
        a.port = 5432;
    a.database = db::valueText(r.value(QStringLiteral("zs_dbname")));
    a.user = db::valueText(r.value(QStringLiteral("zs_user")));
    a.sslMode = db::valueText(r.value(QStringLiteral("zs_sslmode")));
    a.sslRootCert = db::valueText(r.value(QStringLiteral("zs_sslcert")));
    a.password = rememberedServerPassword(a);
    return a;
}

bool setServerOfThisMachine(QSqlDatabase master, const std::optional<db::ServerAddress> &address)
{
    if (address) {
        const QString &missing = address->host.trimmed().isEmpty()       ? kServerHostRequiredText
            : address->database.trimmed().isEmpty() ? kServerDatabaseRequiredText
            : address->user.trimmed().isEmpty()     ? kServerUserRequiredText
                                                    : QString();
        if (!missing.isEmpty()) {
            prompt().information(missing);
            return false;
        }
        // Refused here rather than at the first connection.
        db::serverConnectionParameters(*address);
    }
    Transaction tx(master);
    db::run(master, QStringLiteral("create table if not exists jxc_ztserver (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "zs_host VARCHAR(255), zs_port INTEGER, zs_dbname VARCHAR(64), "
                                   "zs_user VARCHAR(64), zs_sslmode VARCHAR(16), zs_sslcert VARCHAR(255))"));
    db::execSql(master, QStringLiteral("delete from jxc_ztserver"));
    if (address)
        db::execSql(master,
                    QStringLiteral("insert into jxc_ztserver (zs_host,zs_port,zs_dbname,zs_user,zs_sslmode,zs_sslcert) "
                                   "values (?,?,?,?,?,?)"),
                    {address->host.trimmed(), address->port, address->database.trimmed(), address->user.trimmed(),
                     address->sslMode.trimmed(), address->sslRootCert.trimmed()});
    tx.commit();
    return true;
}

void rememberServerPassword(const db::ServerAddress &address, const QString &password)
{
    const QMutexLocker lock(&g_passwordsMutex);
    if (password.isEmpty())
        typedPasswords().remove(passwordKey(address));
    else
        typedPasswords().insert(passwordKey(address), password);
}

QString rememberedServerPassword(const db::ServerAddress &address)
{
    const QMutexLocker lock(&g_passwordsMutex);
    return typedPasswords().value(passwordKey(address));
}

db::ServerRefusal serverBooksRefusal(QSqlDatabase database)
{
    try {
        if (db::getSqlValue(database, QStringLiteral("select current_setting('server_version_num')")).toInt()
            < db::kOldestServerVersion)
            return db::ServerRefusal::ServerTooOld;
        for (const QString &table : requiredAccountSetTables())
            if (!db::tableExists(database, table))
                return db::ServerRefusal::NotOurBooks;
        if (!db::columnExists(database, QStringLiteral("jxc_xtcs"), QStringLiteral("cs_employdate")))
            return db::ServerRefusal::NotOurBooks;
        const QList<QVariantMap> rows =
            db::selectRows(database, QStringLiteral("select cs_employdate from jxc_xtcs limit 1"));
        if (rows.isEmpty())
            return db::ServerRefusal::NotOurBooks;
        const QString version = db::valueText(rows.first().value(QStringLiteral("cs_employdate")));
        if (version > QLatin1String(schema::kSchemaVersion))
            return db::ServerRefusal::VersionTooNew;
    } catch (const DbError &) {
        return db::ServerRefusal::NotOurBooks;
    }
    return db::ServerRefusal::None;
}

QString connectServerAccountSet(const QString &database, db::ServerRefusal *refusal)
{
    db::ServerRefusal why = db::ServerRefusal::None;
    const auto refused = [&](db::ServerRefusal r) {
        if (refusal)
            *refusal = r;
        return serverRefusalText(r);
    };
    std::optional<db::ServerAddress> server;
    {
        MasterForChecks master;
        server = serverOfThisMachine(master.db());
    }
    closeAccountSet();
    if (!server || database.trimmed().isEmpty()) {
        if (refusal)
            *refusal = db::ServerRefusal::Other;
        return kServerNotSetText;
    }
    db::ServerAddress address = *server;
    address.database = database;
    try {
        db::connectServerDatabase(address);
    } catch (const DbError &e) {
        why = db::probeServer(address);
        if (why == db::ServerRefusal::None)
            why = db::classifyServerError(QString(), e.driverText());
        return refused(why);
    } catch (const AppError &e) {
        if (refusal)
            *refusal = db::ServerRefusal::Other;
        return e.text();
    }
    why = serverBooksRefusal(db::conn());
    if (why != db::ServerRefusal::None) {
        db::closeDatabase();
        return refused(why);
    }
    if (!openToDesks(db::conn())) {
        db::closeDatabase();
        if (refusal)
            *refusal = db::ServerRefusal::Other;
        return kSetBusyAloneText;
    }
    // The account set's connection opened again after a loss passes the
    // same door as a login: not while another desk holds the set alone.
    db::setReopenCheck([](const QSqlDatabase &reopened) {
        if (reopened.connectionName() == db::conn().connectionName() && !openToDesks(reopened))
            throw AppError(kSetBusyAloneText);
    });
    if (refusal)
        *refusal = db::ServerRefusal::None;
    return QString();
}

ServerSetList::ServerSetList(const db::ServerAddress &listAddress)
    : m_address(listAddress),
      m_connection(QStringLiteral("jxc_serverlist_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
{
}

ServerSetList::~ServerSetList() { close(); }

db::ServerRefusal ServerSetList::open()
{
    close();
    try {
        QSqlDatabase list = db::openServerConnection(m_connection, m_address);
        if (!db::tableExists(list, QStringLiteral("jxc_xtzt"))) {
            Transaction tx(list);
            db::run(list, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
            db::run(list, serverListTableSql());
            tx.commit();
        }
    } catch (const DbError &e) {
        close();
        const db::ServerRefusal why = db::probeServer(m_address);
        return why == db::ServerRefusal::None ? db::classifyServerError(QString(), e.driverText()) : why;
    }
    return db::ServerRefusal::None;
}

bool ServerSetList::isOpen() const { return db().isOpen(); }

void ServerSetList::close() { db::closeConnection(m_connection); }

QSqlDatabase ServerSetList::db() const { return QSqlDatabase::database(m_connection, false); }

QList<AccountSet> ServerSetList::list() const
{
    QList<AccountSet> sets;
    for (const QVariantMap &row : db::selectRows(db(), QStringLiteral("select * from jxc_xtzt order by id")))
        sets.append(serverRowToSet(row));
    return sets;
}

std::optional<AccountSet> ServerSetList::byId(qint64 id) const
{
    const QList<QVariantMap> rows = db::selectRows(db(), QStringLiteral("select * from jxc_xtzt where id=?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return serverRowToSet(rows.first());
}

db::ServerAddress ServerSetList::setAddress(const AccountSet &set) const
{
    db::ServerAddress a = m_address;
    a.database = set.dbName;
    return a;
}

qint64 ServerSetList::add(const QString &name, const QString &note)
{
    if (name.trimmed().isEmpty()) {
        prompt().information(kZtNameRequiredText);
        return 0;
    }
    QSqlDatabase list = db();
    QString database;
    qint64 id = 0;
    {
        // The write transaction of the list takes its lock: another desk's
        // add waits here until its row is committed, and so reads its code.
        Transaction tx(list);
        const QString code = nextServerCode(largestServerCode(list, m_address.database));
        database = serverSetDatabaseName(m_address.database, code);
        id = db::insertReturningId(
            list,
            QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd,"
                           "zt_ready) values (?,?,?,?,?,?,?,?)"),
            {code, storedText(name), 0, 0, storedText(note), database, QString(QLatin1String("")), 0});
        tx.commit();
    }
    // A database cannot be made inside a transaction: the row above keeps
    // the code meanwhile, unfinished, so no desk offers it.
    try {
        db::createServerDatabase(list, database);
        // The set's books are its owner's alone (the desks' role): other
        // roles of the server may neither connect to its database nor make
        // temporary tables there. The name is made of [a-z0-9_] only.
        db::run(list, QStringLiteral("REVOKE CONNECT, TEMPORARY ON DATABASE \"%1\" FROM PUBLIC").arg(database));
        const QString conn = m_connection + QStringLiteral("_new");
        try {
            db::ServerAddress address = m_address;
            address.database = database;
            QSqlDatabase created = db::openServerConnection(conn, address);
            schema::createServerAccountSet(created);
        } catch (...) {
            db::closeConnection(conn);
            throw;
        }
        db::closeConnection(conn);
        Transaction tx(list);
        db::execSql(list, QStringLiteral("update jxc_xtzt set zt_ready=1 where id=?"), {id});
        tx.commit();
    } catch (...) {
        try {
            AccountSet made;
            made.id = id;
            made.dbName = database;
            discard(made);
        } catch (...) {
            // The row stays unfinished; the manager lists it for deleting.
        }
        throw;
    }
    return id;
}

bool ServerSetList::modify(qint64 id, const QString &name, const QString &note)
{
    if (name.trimmed().isEmpty()) {
        prompt().information(kZtNameRequiredText);
        return false;
    }
    Transaction tx(db());
    db::execSql(db(), QStringLiteral("update jxc_xtzt set zt_name=?,zt_note=? where id=?"),
                {storedText(name), storedText(note), id});
    tx.commit();
    return true;
}

bool ServerSetList::remove(qint64 id)
{
    const std::optional<AccountSet> set = byId(id);
    if (!set)
        return false;
    if (AccountSetLogic::isInUse(*set)) {
        prompt().information(kZtInUseNoDeleteText);
        return false;
    }
    // A connection of this desk to the set holds it alone from the check of
    // the other desks to the drop (which ends that connection too). A set
    // whose database cannot be reached has nobody working in it.
    const QString name = m_connection + QStringLiteral("_alone");
    struct Close {
        QString name;
        ~Close() { db::closeConnection(name); }
    } close{name};
    QSqlDatabase held;
    if (set->ready) {
        try {
            held = db::openServerConnection(name, setAddress(*set));
        } catch (const DbError &) {
            held = QSqlDatabase();
        }
    }
    SetAlone alone(held);
    if (!alone.grantedOrSay())
        return false;
    if (!prompt().question(kZtDeleteQuestion))
        return false;
    discard(*set);
    if (held.isValid())
        alone.connectionEnded();
    return true;
}

void ServerSetList::discard(const AccountSet &set)
{
    // The row first: no desk is offered a set whose database is going.
    {
        Transaction tx(db());
        db::execSql(db(), QStringLiteral("delete from jxc_xtzt where id=?"), {set.id});
        tx.commit();
    }
    try {
        db::dropServerDatabase(db(), set.dbName);
    } catch (const std::exception &) {
        prompt().information(QStringLiteral("帐套已删除，但服务器上该帐套的数据库无法删除，请联系数据库管理员删除数据库 %1。")
                                 .arg(set.dbName),
                             kTitleSystem, PromptIcon::Warning);
    }
}

} // namespace jxc
