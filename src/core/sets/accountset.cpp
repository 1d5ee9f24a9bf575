/*
 * Keeps the list of account sets in jxc_xtzt of the master database in step with the database
 * files under the data folder, and sends the same actions to the server's list when a set lives
 * there. open() comes first, since the local routines work on db::ztConn(). Adding and deleting
 * change the row and the file inside one master transaction, whose lock also guards the choice of
 * the next code. Backup and restore turn exceptions into messages for the operator, while add,
 * modify and remove let database errors pass to the caller. Calls on a set branch on its onServer
 * flag, and m_server may be null until a server list is connected.
 */
#include "core/sets/accountset.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/books/numbering.h"
#include "core/db/bookfolder.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/sets/accountset_p.h"
#include "core/sets/backup.h"
#include "core/sets/desks.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/serversets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace jxc {

namespace accountsets {

// onServer and ready are not read from the row. They keep their defaults, false and true, so a
// caller holding a row of the server list has to set them itself.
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

// The cut comes last, so the limit holds for the text as stored even if makeSqlSafe changes its
// length. A name of 3 blanks and 40 plain letters is trimmed to 40 and then kept as its first 32.
QString storedText(const QString &text) { return makeSqlSafe(text.trimmed()).left(kZtTextLength); }

// The two program error types carry their own operator text and are tried first; what() is the
// fallback and is read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->text();
    if (const auto *dbe = dynamic_cast<const DbError *>(&e))
        return dbe->message();
    return QString::fromUtf8(e.what());
}

} // namespace accountsets

using accountsets::errorText;
using accountsets::rowToSet;
using accountsets::storedText;
using accountsets::withOwnerSet;
using accountsets::withServerSet;

namespace {

// SQLite keeps -wal and -shm beside a database in WAL mode and -journal in rollback mode. One left
// behind could be taken for part of a later database of the same name, so they go together with
// the main file.
const char *const kDatabaseFileSuffixes[] = {"", "-wal", "-shm", "-journal"};

// Removes a database file with its companions; the paths that could not be
// removed are returned.
QStringList removeDatabaseFiles(const QString &path)
{
    QStringList left;
    for (const char *suffix : kDatabaseFileSuffixes) {
        const QString file = path + QLatin1String(suffix);
        // A file that does not exist is no failure. One that cannot be removed is noted and the
        // loop goes on, so the caller gets the full list of what stayed.
        if (QFileInfo::exists(file) && !QFile::remove(file))
            left.append(file);
    }
    return left;
}

} // namespace

QString restoreFailedText(const QString &reason) { return QStringLiteral("恢复失败：%1").arg(reason); }

AccountSetLogic::AccountSetLogic() = default;

AccountSetLogic::~AccountSetLogic() { close(); }

void AccountSetLogic::open()
{
    // Leaving m_opened untouched here means a master connection made by somebody else is not
    // closed by close(). A second open() on the same object keeps the flag it already had.
    if (db::isZtConnected())
        return;
    db::connectZtDatabase();
    // Set after the connect, so a connect that throws leaves nothing for close() to undo.
    m_opened = true;
}

void AccountSetLogic::close()
{
    // The server list is dropped whether or not this object opened the master connection.
    m_server.reset();
    if (m_opened)
        db::closeZtDatabase();
    // Clearing the flag makes a further close() harmless, as when the destructor runs after an
    // explicit call.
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

// Code 100002 gives jxc_100002.db. The code in the name is what keeps the sets added here from
// sharing a file.
QString AccountSetLogic::dbFileName(const QString &code) { return QStringLiteral("jxc_") + code + QStringLiteral(".db"); }

QString AccountSetLogic::dbPath(const QString &dbName) { return db::dataFolder() + QLatin1Char('/') + dbName; }

// A server set is compared by database name with the open server connection. A local set is
// compared by file first, and by the name in the context when the files cannot be compared.
bool AccountSetLogic::isInUse(const AccountSet &set)
{
    if (set.onServer) {
        const QSqlDatabase c = db::conn();
        return c.isOpen() && db::onServer(c) && c.databaseName() == set.dbName;
    }
    const QString current = db::currentDatabasePath();
    if (!current.isEmpty() && !set.dbName.isEmpty()) {
        const QFileInfo a(current);
        const QFileInfo b(dbPath(set.dbName));
        // canonicalFilePath() is empty for a file that does not exist, so two missing files would
        // look equal; hence both must exist. Canonical paths also make links and different
        // spellings of one file compare as the same.
        if (a.exists() && b.exists())
            return a.canonicalFilePath() == b.canonicalFilePath();
    }
    // Reached when there is no current path or one of the files is missing. A set without a
    // database name is never in use.
    return !set.dbName.isEmpty() && set.dbName.compare(ctx().gZtDbName, Qt::CaseInsensitive) == 0;
}

// An empty name is refused before the lock is taken. Later failures leave by exception, so 0 means
// the name was missing, not that the database failed.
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
        // The code is new, but an older row may still name this file. If the next code is 100007
        // and the row of 100005 has jxc_100007.db in zt_dbname, the file belongs to 100005 and
        // adding stops with a message naming it.
        const QString user = db::getSqlValue(db::ztConn(),
                                             QStringLiteral("select zt_sn from jxc_xtzt where zt_dbname=? limit 1"),
                                             {fileName});
        if (!user.isEmpty())
            throw AppError(QStringLiteral("帐套数据库文件已被帐套%1使用：%2").arg(user, QDir::toNativeSeparators(path)));
        // createAccountSetDatabase refuses an existing file, so the leftover has to be gone first.
        // A companion file that cannot be removed stops the adding as well.
        const QStringList left = removeDatabaseFiles(path);
        if (!left.isEmpty())
            throw AppError(QStringLiteral("无法替换已存在的文件：%1").arg(QDir::toNativeSeparators(left.first())));
    }

    // The database first: a master row never points at a missing file.
    makeOwnerOnlyFolder(db::dataFolder());
    schema::createAccountSetDatabase(path);
    // Covers the insert and the commit alike: if either fails, the finished database has no row,
    // so it is removed and the error passed on.
    try {
        // A new set starts neither default nor forbidden; the default is changed through modify().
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

// Clearing the flag of the current default leaves no default for a moment, and setDefaultZT then
// gives it to the built-in set before the commit. Clearing it on the built-in set itself therefore
// has no lasting effect while no other set is the default.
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

// Opens no transaction of its own; modify() and remove() call it inside theirs, so the list is not
// committed between losing one default and gaining the next. If the built-in set has no row, the
// update changes nothing.
void AccountSetLogic::setDefaultZT()
{
    const QString found =
        db::getSqlValue(db::ztConn(), QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0 limit 1"));
    if (!found.isEmpty())
        return;
    db::execSql(db::ztConn(), QStringLiteral("update jxc_xtzt set zt_default=1 where zt_sn=?"),
                {QString::fromLatin1(schema::kBuiltInSetCode)});
}

// The refusals come before the question, so the operator confirms a deletion only after the set
// has passed them. False covers an unknown id, a refusal and a "no" alike.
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
        // The set was not the default when it was read above, so this usually changes nothing; it
        // matters when the list has no default left.
        setDefaultZT();
        // The file name is kept to a plain name under data/; another set
        // never shares it (each set's file carries its own code).
        if (!set->dbName.isEmpty() && !set->dbName.contains(QLatin1Char('/'))
            && !set->dbName.contains(QLatin1Char('\\')))
            left = removeDatabaseFiles(dbPath(set->dbName));
        tx.commit();
    }
    // Shown after the commit, so the list's lock is not held while the message waits. Files that
    // stayed do not undo the deletion; add() clears such a leftover if the code is given again.
    if (!left.isEmpty())
        prompt().information(QStringLiteral("帐套已删除，但以下文件无法删除：\r\n\r\n%1")
                                 .arg(QDir::toNativeSeparators(left.join(QStringLiteral("\r\n")))),
                             kTitleSystem, PromptIcon::Warning);
    return true;
}

// For a server set the list must be connected, since m_server is dereferenced here; canBackup() is
// the check to make beforehand.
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

// Shows the reason itself whenever it returns false, so callers need no message of their own.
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

// Both branches end in one RestoreOutcome, and the messages after them serve local and server sets
// alike. On the server the set is held by SetAlone from before the first change until
// restoreServerSet has returned.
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
            if (!m_server->openAsOwner(QStringLiteral("恢复服务器上的帐套")))
                return false;
            // Carries the reason out of the lambda, which has to return a RestoreOutcome. Without
            // it, a set held by other desks would be reported as a failed restore.
            QString refusal;
            outcome = withOwnerSet(*m_server, set, [&](QSqlDatabase server) {
                // The set alone while its books are replaced.
                const SetAlone alone(server);
                if (!alone.granted()) {
                    refusal = alone.refusal();
                    return RestoreOutcome();
                }
                return restoreServerSet(file.trimmed(), server, set.name, db::sharedFolder());
            });
            if (!refusal.isEmpty()) {
                prompt().information(refusal, kTitleSystem, PromptIcon::Warning);
                return false;
            }
        } catch (const std::exception &e) {
            // The assignment above did not take place, so outcome is still the default one and the
            // error is shown by the common check below.
            outcome.error = errorText(e);
        }
    } else {
        outcome = restoreAccountSetFile(file.trimmed(), dbPath(set.dbName), set.name, db::sharedFolder());
    }
    if (!outcome.done) {
        prompt().information(restoreFailedText(outcome.error), kTitleSystem, PromptIcon::Warning);
        return false;
    }
    prompt().information(kRestoreDoneText);
    // A warning follows a restore that did succeed, so the result stays true.
    if (!outcome.warning.isEmpty())
        prompt().information(outcome.warning, kTitleSystem, PromptIcon::Warning);
    return true;
}

bool AccountSetLogic::serverConnected() const { return m_server && m_server->isOpen(); }

QList<AccountSet> AccountSetLogic::allSets() const
{
    QList<AccountSet> sets = list();
    if (serverConnected())
        sets += m_server->list();
    return sets;
}

// Each list numbers its own rows, so the same id can stand for a local and a server set; onServer
// decides which list is asked.
std::optional<AccountSet> AccountSetLogic::find(bool onServer, qint64 id) const
{
    if (!onServer)
        return byId(id);
    return serverConnected() ? m_server->byId(id) : std::nullopt;
}

// isDefault is not passed on for a server set, as the default flag handled here belongs to the
// local list.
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

// The note says why the list is not connected; the general "unreachable" text stands in when there
// is none.
bool AccountSetLogic::canBackup(const AccountSet &set) const
{
    if (!set.onServer || serverConnected())
        return true;
    prompt().information(m_serverNote.isEmpty() ? serverRefusalText(db::ServerRefusal::Unreachable) : m_serverNote);
    return false;
}

// Opens a connection just for this question and closes it once the list is built. Database errors
// pass through, and both callers here catch them. An unfinished set gives an empty list without
// being connected to.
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

} // namespace jxc
