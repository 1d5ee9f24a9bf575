#include "app/loginlogic.h"

#include "app/shellhooks.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/password.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/sets/accountset.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/serversets.h"
#include "core/sets/setfilecheck.h"
#include "core/sets/upgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>

namespace jxc {

namespace {

QString accountSetPath(const QString &fileName) { return db::dataFolder() + QLatin1Char('/') + fileName; }

// The refusal of a set whose missing unique index cannot be made: what
// repeats, the refusal, what to do, the file.
QString repeatedRowsRefusal(const QString &repeated, const QString &file)
{
    return QStringLiteral("帐套数据库文件中%1，不能打开该帐套！\r\n\r\n请从备份文件恢复该帐套。\r\n\r\n%2")
        .arg(repeated, QDir::toNativeSeparators(file));
}

// Thrown inside the login's transaction when the upgraded books still lack
// a table or column of the program's.
struct DesignMismatch {
    QString what;
};

bool isCurrentConnection(const QString &fileName)
{
    if (codeNamesServerSet(fileName))
        return db::conn().isOpen() && db::onServer(db::conn())
            && db::conn().databaseName() == serverSetDatabase(fileName);
    return db::conn().isOpen() && !db::onServer(db::conn())
        && QFileInfo(db::currentDatabasePath()).absoluteFilePath() == QFileInfo(accountSetPath(fileName)).absoluteFilePath();
}

} // namespace

ComboItems LoginLogic::loadAccountSets()
{
    ComboItems sets;
    try {
        db::connectZtDatabase();
        sets = fillZtCombo(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_name"), QStringLiteral("zt_dbname"),
                           QStringLiteral("zt_sn"));
        // The default set leads the list, whichever way its stored flag sorts.
        const QString defaultDb = db::getZtSqlValue(
            QStringLiteral("select zt_dbname from jxc_xtzt where zt_forbid=0 and zt_default<>0 order by zt_sn limit 1"));
        const int at = comboIndexOfCode(sets, defaultDb);
        if (at > 0)
            sets.move(at, 0);
        m_server = serverOfThisMachine(db::ztConn());
        db::closeZtDatabase();
    } catch (const DbError &e) {
        db::closeZtDatabase();
        prompt().information(e.message(), kTitleSystem, PromptIcon::Warning);
        return {};
    } catch (const AppError &e) {
        // The master database refused (a network folder).
        db::closeZtDatabase();
        prompt().information(e.text(), kTitleSystem, PromptIcon::Warning);
        return {};
    }
    m_serverRefusal = db::ServerRefusal::None;
    m_serverNote.clear();
    if (m_server) {
        const ProgressScope note(kReadingServerSetsText, 0);
        ServerSetList list(*m_server);
        m_serverRefusal = list.open();
        if (m_serverRefusal == db::ServerRefusal::None) {
            try {
                for (const AccountSet &set : list.list())
                    if (set.ready && !set.forbidden)
                        sets.append({set.name + kServerSetNameSuffix, serverSetCode(set.dbName)});
            } catch (const DbError &e) {
                // A role without rights on the list is told so: the list
                // may well be the program's.
                m_serverRefusal = e.saysNoRights() ? db::ServerRefusal::NoRights : db::ServerRefusal::NotOurBooks;
            }
        }
        if (m_serverRefusal != db::ServerRefusal::None)
            m_serverNote = serverRefusalText(m_serverRefusal);
    }
    if (sets.isEmpty() && m_serverNote.isEmpty())
        prompt().information(kNoAccountSetText, kTitleSystem, PromptIcon::Information);
    return sets;
}

bool LoginLogic::needsServerPassword() const
{
    return m_server
        && (m_serverRefusal == db::ServerRefusal::PasswordNeeded || m_serverRefusal == db::ServerRefusal::WrongPassword);
}

void LoginLogic::setServerPassword(const QString &password)
{
    if (m_server)
        rememberServerPassword(*m_server, password);
}

QString LoginLogic::connectAccountSet(const QString &fileName)
{
    if (codeNamesServerSet(fileName))
        return connectServerAccountSet(serverSetDatabase(fileName));
    const QString path = accountSetPath(fileName);
    const QFileInfo info(path);
    if (fileName.trimmed().isEmpty() || !info.exists()) {
        closeAccountSet();
        return kAccountSetFileMissingText + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(path);
    }
    // The set connected before is closed first, so that its clean state is
    // remembered (and a switch back to it need not read it again).
    closeAccountSet();
    // The checks a restore applies, before anything is written into the
    // file (connecting would already switch it to WAL): a file that is not
    // the program's is refused with its reason and the file named.
    const AccountSetFileCheck check = checkAccountSetBeforeUse(path);
    if (!check.ok)
        return check.reason;
    runAfterCheckHook();
    try {
        db::connectDatabase(fileName);
        // Asked once more through the connection that will write: a file
        // changed since the check (swapped, or a journal rolled back on the
        // first read) shows here, before the first write.
        const QString refusal = connectionSchemaRefusal(db::conn());
        if (!refusal.isEmpty()) {
            db::closeDatabase();
            return refusal;
        }
        // An unusable file shows here rather than in the operator list.
        db::getSqlValue(QStringLiteral("select count(*) from jxc_admin"));
    } catch (const std::exception &) {
        db::closeDatabase();
        return kAccountSetOpenFailedText + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(path);
    }
    return QString();
}

bool LoginLogic::openAccountSet(const ComboItem &set)
{
    // The connected set passed these checks when it was connected.
    if (!set.code.trimmed().isEmpty() && (codeNamesServerSet(set.code) || QFileInfo(accountSetPath(set.code)).isFile())
        && isCurrentConnection(set.code))
        return true;
    const QString refusal = connectAccountSet(set.code);
    if (!refusal.isEmpty()) {
        prompt().information(refusal, kTitleSystem, PromptIcon::Warning);
        return false;
    }
    return true;
}

bool LoginLogic::chooseAccountSet(const ComboItem &set)
{
    m_chosenOperators.clear();
    m_chosenWithoutPassword.clear();
    if (!openAccountSet(set))
        return false;
    if (!codeNamesServerSet(set.code) || (!ctx().gAdminName.isEmpty() && ctx().gZtDbName == set.code))
        return true;
    try {
        m_chosenOperators = operators();
        for (const QString &name : std::as_const(m_chosenOperators))
            if (operatorHasNoPassword(name))
                m_chosenWithoutPassword.append(name);
    } catch (...) {
        closeAccountSet();
        throw;
    }
    closeAccountSet();
    return true;
}

QStringList LoginLogic::operators() const
{
    QStringList names;
    if (!db::conn().isOpen())
        return m_chosenOperators;
    QSqlQuery q = db::run(QStringLiteral("select a_name from jxc_admin order by id"));
    while (q.next())
        names.append(db::fieldText(q, 0).trimmed());
    return names;
}

QString LoginLogic::passwordHint(const QString &operatorName) const
{
    if (operatorName.trimmed().isEmpty())
        return QString();
    if (!db::conn().isOpen())
        return m_chosenWithoutPassword.contains(operatorName.trimmed()) ? kNoPasswordHint : QString();
    return operatorHasNoPassword(operatorName) ? kNoPasswordHint : QString();
}

bool LoginLogic::login(const ComboItem &set, const QString &operatorName, const QString &typed)
{
    if (!isCurrentConnection(set.code) && !openAccountSet(set))
        return false;
    const std::optional<OperatorLogin> found = checkOperatorPassword(operatorName, typed);
    if (!found) {
        prompt().information(kLoginRefusedText, kTitleSystem, PromptIcon::Information);
        return false;
    }

    // All or nothing: the steps run with the new login values, but when one
    // of them fails the previous login comes back whole (a change of
    // operator's Cancel then returns to the account set still logged in), and
    // the log line and upgrade steps of the failed login are rolled back.
    LoginContext &c = ctx();
    const LoginContext previous = c;
    try {
        c.gLocalIp = localIpAddress();
        c.gAdminName = found->name;
        c.gAdminSn = found->sn;
        c.gRoleSn = found->roleSn;
        c.gZtDbName = set.code;
        c.gZtName = set.text;
        {
            Transaction t;
            writeLog(QStringLiteral("登录系统"));
            loadParameters();
            schema::upgradeSchema(db::conn());
            // A table or column that the upgrade could not make (no step
            // adds it) would fail every statement that names it: the set is
            // not used, and the upgrade's work is rolled back.
            const QString mismatch = schemaMismatch(db::conn());
            if (!mismatch.isEmpty())
                throw DesignMismatch{mismatch};
            if (shellHooks().setAdminSkin)
                shellHooks().setAdminSkin();
            t.commit();
        }
    } catch (const DesignMismatch &e) {
        c = previous;
        prompt().information(QStringLiteral("帐套数据库文件的数据库结构与本程序不符（%1），不能打开该帐套！\r\n\r\n%2")
                                 .arg(e.what, QDir::toNativeSeparators(db::currentDatabasePath())),
                             kTitleSystem, PromptIcon::Warning);
        return false;
    } catch (const schema::RepeatedRowsError &e) {
        // A designed unique index that the set lacks cannot be made: the
        // set is not used without it.
        c = previous;
        prompt().information(repeatedRowsRefusal(e.text(), db::currentDatabasePath()), kTitleSystem,
                             PromptIcon::Warning);
        return false;
    } catch (...) {
        c = previous;
        throw;
    }
    // Other desks of a server set see who works here.
    db::setDeskOperator(found->sn, db::conn());
    return true;
}

void LoginLogic::restoreLoggedInConnection()
{
    const QString fileName = ctx().gZtDbName;
    if (fileName.isEmpty() || isCurrentConnection(fileName))
        return;
    if (codeNamesServerSet(fileName)) {
        const QString refusal = connectServerAccountSet(serverSetDatabase(fileName));
        if (!refusal.isEmpty())
            throw AppError(refusal);
        return;
    }
    closeAccountSet();
    db::connectDatabase(fileName);
}

QString LoginLogic::localIpAddress()
{
    QString fallback;
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : addresses) {
        if (a.isLoopback() || a.isNull())
            continue;
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
        if (fallback.isEmpty() && !a.isLinkLocal())
            fallback = a.toString();
    }
    return fallback.isEmpty() ? QStringLiteral("127.0.0.1") : fallback;
}

} // namespace jxc
