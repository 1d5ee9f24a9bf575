#include "core/restore.h"
#include "core/sqlitehandle.h"

#include "core/backup.h"
#include "core/bookfolder.h"
#include "core/context.h"
#include "core/db.h"
#include "core/params.h"
#include "core/schema.h"
#include "core/upgrade.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

namespace jxc {

namespace {

// How long a restore waits for other connections to finish their writes.
constexpr int kBusyTimeoutMs = 10000;

[[noreturn]] void refuse(const QString &reason) { throw AppError(reason); }

QString errorText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->text();
    if (const auto *dbe = dynamic_cast<const DbError *>(&e))
        return dbe->message();
    return QString::fromUtf8(e.what());
}

// First column of every row of a statement as text.
QStringList columnTexts(sqlite3 *db, const char *sql, const QString &bind = QString())
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        refuse(QString::fromUtf8(sqlite3_errmsg(db)));
    if (!bind.isNull()) {
        const QByteArray utf8 = bind.toUtf8();
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        out.append(text ? QString::fromUtf8(text) : QString());
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        refuse(QString::fromUtf8(sqlite3_errmsg(db)));
    return out;
}

// Every row of a statement, its columns as text.
QList<QStringList> rowTexts(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        refuse(QString::fromUtf8(sqlite3_errmsg(db)));
    QList<QStringList> out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            row << (text ? QString::fromUtf8(text) : QString());
        }
        out << row;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        refuse(QString::fromUtf8(sqlite3_errmsg(db)));
    return out;
}

// Lower case, single blanks, none beside brackets and commas: the form in
// which two statements that create the same thing read the same.
QString normalized(const QString &sql)
{
    static const QRegularExpression around(QStringLiteral("\\s*([(),])\\s*"));
    QString s = sql.simplified().toLower();
    s.replace(around, QStringLiteral("\\1"));
    return s;
}

QString unquoted(const QString &name)
{
    if (name.size() >= 2) {
        const QChar a = name.front();
        const QChar b = name.back();
        if ((a == QLatin1Char('"') && b == a) || (a == QLatin1Char('`') && b == a)
            || (a == QLatin1Char('[') && b == QLatin1Char(']')))
            return name.mid(1, name.size() - 2);
    }
    return name;
}

// The definitions between the outer brackets of a CREATE TABLE statement,
// split at their top-level commas; `tail` receives what follows the
// closing bracket (WITHOUT ROWID, STRICT), "?" when there is none.
QStringList tableDefinitions(const QString &sql, QString *tail)
{
    QStringList parts;
    QString current;
    int depth = 0;
    bool inside = false;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (!inside) {
            if (c == QLatin1Char('('))
                inside = true;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth == 0) {
                parts << current.trimmed();
                *tail = sql.mid(i + 1).trimmed();
                return parts;
            }
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    *tail = QStringLiteral("?");
    return parts;
}

// The tables, columns and indexes of the file that the program does not
// make: tables of other names (virtual ones and their shadows included),
// columns and constraints that are not designed, columns of another type
// or collation, indexes that are not the designed ones. Columns that an
// older set lacks are not counted here (the upgrade adds them).
QStringList foreignObjects(sqlite3 *db)
{
    QHash<QString, QString> designed;  // lower-case name -> name
    for (const QString &t : schema::allTableNames())
        designed.insert(t.toLower(), t);
    static const QStringList internal{QStringLiteral("sqlite_sequence"), QStringLiteral("sqlite_stat1"),
                                      QStringLiteral("sqlite_stat4")};
    QStringList found;
    const QList<QStringList> objects = rowTexts(
        db, "select type,name,tbl_name,sql from sqlite_master where type in ('table','index') order by rowid");
    for (const QStringList &o : objects) {
        const QString &type = o.at(0);
        const QString &name = o.at(1);
        const QString table = designed.value(o.at(2).toLower());
        if (type == QLatin1String("table")) {
            if (internal.contains(name.toLower()))
                continue;
            if (table.isEmpty() || name.compare(table, Qt::CaseInsensitive) != 0) {
                found << QStringLiteral("表%1").arg(name);
                continue;
            }
            QHash<QString, QString> columns;  // lower-case name -> normalized definition
            columns.insert(QStringLiteral("id"), QStringLiteral("id integer primary key autoincrement"));
            const QStringList names = schema::designedColumns(table);
            for (const QString &c : names.mid(1))
                columns.insert(c.toLower(), normalized(c + QLatin1Char(' ') + schema::columnDefinition(table, c)));
            QString tail;
            const QStringList parts = tableDefinitions(o.at(3), &tail);
            if (!tail.isEmpty())
                found << QStringLiteral("表%1的定义“%2”").arg(name, tail);
            for (const QString &part : parts) {
                const qsizetype blank = part.indexOf(QRegularExpression(QStringLiteral("\\s")));
                const QString column = unquoted(blank < 0 ? part : part.left(blank)).toLower();
                const QString rest = blank < 0 ? QString() : part.mid(blank);
                static const QStringList constraints{QStringLiteral("constraint"), QStringLiteral("primary"),
                                                     QStringLiteral("unique"), QStringLiteral("check"),
                                                     QStringLiteral("foreign")};
                if (constraints.contains(column))
                    found << QStringLiteral("表%1的约束“%2”").arg(name, part.simplified());
                else if (!columns.contains(column))
                    found << QStringLiteral("表%1多出列%2").arg(name, column);
                else if (normalized(column + rest) != columns.value(column))
                    found << QStringLiteral("表%1的列%2定义不同（%3）").arg(name, column, rest.simplified());
            }
        } else {
            bool ours = false;
            if (!table.isEmpty() && !o.at(3).isEmpty()) {
                const QString statement = normalized(o.at(3));
                for (const QString &d : schema::designedIndexStatements(table))
                    ours = ours || normalized(d) == statement;
            }
            if (!ours)
                found << QStringLiteral("索引%1").arg(name);
        }
    }
    return found;
}

int pageSize(sqlite3 *db)
{
    const QStringList v = columnTexts(db, "PRAGMA page_size");
    return v.isEmpty() ? 0 : v.first().toInt();
}

void execPlain(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString reason = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(message);
        refuse(reason);
    }
}

sqlite3 *rawHandle(const QSqlDatabase &database)
{
    if (!database.isValid() || !database.isOpen() || !database.driver())
        refuse(QStringLiteral("数据库未连接"));
    const QVariant h = database.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        refuse(QStringLiteral("数据库连接不是 SQLite 连接"));
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.data());
    if (!handle)
        refuse(QStringLiteral("数据库未连接"));
    return handle;
}

// Copies every page of `source` into the main database of `dest`.
void backupPages(sqlite3 *dest, sqlite3 *source)
{
    sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source, "main");
    if (!backup)
        refuse(QString::fromUtf8(sqlite3_errmsg(dest)));
    int rc = SQLITE_OK;
    QDeadlineTimer deadline(kBusyTimeoutMs);
    for (;;) {
        // All pages in one step: the target changes in one write transaction.
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_DONE)
            break;
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !deadline.hasExpired()) {
            QThread::msleep(20);
            continue;
        }
        break;
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        refuse(QString::fromUtf8(sqlite3_errstr(rc)));
}

} // namespace

const QStringList &requiredAccountSetTables()
{
    // Tables that every schema version has had; later ones come with the
    // dated upgrade.
    static const QStringList tables{
        QStringLiteral("jxc_xtcs"),     QStringLiteral("jxc_admin"),   QStringLiteral("jxc_role"),
        QStringLiteral("jxc_company"),  QStringLiteral("jxc_backup"),  QStringLiteral("jxc_goods"),
        QStringLiteral("jxc_goodsclass"), QStringLiteral("jxc_goodslist"), QStringLiteral("jxc_kcsp"),
        QStringLiteral("jxc_ckxx"),     QStringLiteral("jxc_ghsxx"),   QStringLiteral("jxc_khxx"),
        QStringLiteral("jxc_ysyfk"),    QStringLiteral("jxc_ysyfk_dj"), QStringLiteral("jxc_jhd"),
        QStringLiteral("jxc_jhsp"),     QStringLiteral("jxc_lsxsd"),   QStringLiteral("jxc_lsxssp"),
        QStringLiteral("jxc_log"),
    };
    return tables;
}

AccountSetFileCheck checkAccountSetFile(const QString &path, FileCheckPurpose purpose)
{
    AccountSetFileCheck check;
    const bool opening = purpose == FileCheckPurpose::Open;
    const QString file = QDir::toNativeSeparators(path);
    // What the operator reads: what is wrong, that nothing is done with the
    // file, and which file it is.
    auto refused = [&](const QString &what) {
        check.reason = opening ? QStringLiteral("帐套数据库文件%1，不能打开该帐套！\r\n\r\n%2").arg(what, file)
                               : QStringLiteral("所选文件%1，不能用于恢复！\r\n\r\n%2").arg(what, file);
        return check;
    };
    const QString notASet = QStringLiteral("不是本程序的帐套数据库");
    const QFileInfo info(path);
    if (!info.isFile()) {
        check.reason = QStringLiteral("文件不存在：%1").arg(file);
        return check;
    }
    if (opening) {
        const QString network = networkFolderRefusal(path);
        if (!network.isEmpty()) {
            check.reason = network;
            return check;
        }
    }
    {
        // The header: an SQLite database of the program's encoding (UTF-8)
        // and page layout (no bytes reserved at the end of a page).
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            check.reason = QStringLiteral("无法读取文件：%1").arg(file);
            return check;
        }
        const QByteArray header = f.read(100);
        if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
            return refused(notASet);
        const auto byte = [&header](int at) { return quint32(quint8(header.at(at))); };
        const quint32 encoding = byte(56) << 24 | byte(57) << 16 | byte(58) << 8 | byte(59);
        if (encoding == 2 || encoding == 3)
            return refused(QStringLiteral("的文本编码为UTF-16（本程序的帐套为UTF-8）"));
        if (encoding != 1)
            return refused(notASet);
        if (byte(20) != 0)
            return refused(QStringLiteral("的页面格式与本程序不同（每页末尾保留%1字节）").arg(byte(20)));
    }
    try {
        // Read only. A file that no program has open (no write-ahead log
        // beside it) is read as it lies, so that not even the -wal and -shm
        // files of a read are made beside a file that may be refused.
        QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
        if (!QFileInfo::exists(path + QStringLiteral("-wal")))
            uri += QStringLiteral("?immutable=1");
        SqliteHandle source;
        if (sqlite3_open_v2(uri.toUtf8().constData(), source.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
            != SQLITE_OK)
            refuse(source.error());
        sqlite3_busy_timeout(source.get(), kBusyTimeoutMs);
        // A set about to be used is checked quickly (page structure); a
        // file about to replace the books is checked whole.
        const QStringList integrity =
            columnTexts(source.get(), opening ? "PRAGMA quick_check" : "PRAGMA integrity_check");
        if (integrity.size() != 1 || integrity.first() != QLatin1String("ok"))
            return refused(QStringLiteral("已损坏"));
        for (const QString &table : requiredAccountSetTables()) {
            if (columnTexts(source.get(),
                            "select name from sqlite_master where type='table' and lower(name)=lower(?)", table)
                    .isEmpty())
                return refused(notASet);
        }
        if (columnTexts(source.get(), "select name from pragma_table_info('jxc_xtcs') where lower(name)='cs_employdate'")
                .isEmpty())
            return refused(notASet);
        const QStringList version = columnTexts(source.get(), "select cs_employdate from jxc_xtcs limit 1");
        check.version = version.isEmpty() ? QString() : version.first();
        // A set written by a later version of the program has a schema this
        // one does not know; using it would break both.
        if (check.version > QLatin1String(schema::kSchemaVersion))
            return refused(QStringLiteral("来自更高版本的程序（数据库版本%1），本程序只能使用%2及以前版本的帐套")
                               .arg(check.version, QLatin1String(schema::kSchemaVersion)));
        // The program's schema has neither triggers nor views: any in the
        // file would run its own statements inside the books (during the
        // upgrade and every later write).
        const QStringList foreign =
            columnTexts(source.get(), "select type||' '||name from sqlite_master where type in ('trigger','view') "
                                      "order by type,name");
        if (!foreign.isEmpty())
            return refused(QStringLiteral("含有不属于本程序的触发器或视图（%1）").arg(foreign.join(QStringLiteral("，"))));
        const QStringList objects = foreignObjects(source.get());
        if (!objects.isEmpty())
            return refused(QStringLiteral("的数据库结构与本程序不符，含有不属于本程序的表、列或索引（%1）")
                               .arg(objects.mid(0, 3).join(QStringLiteral("，"))
                                    + (objects.size() > 3 ? QStringLiteral("等") : QString())));
        if (!opening && columnTexts(source.get(), "select count(*) from jxc_admin").value(0).toLongLong() == 0)
            return refused(QStringLiteral("中没有操作员，恢复后将无法登录"));
    } catch (const std::exception &) {
        // The driver's words say nothing to the operator.
        return refused(QStringLiteral("已损坏或不是本程序的帐套数据库"));
    }
    check.ok = true;
    return check;
}

QString schemaMismatch(QSqlDatabase database)
{
    QStringList problems;
    for (const QString &table : schema::allTableNames()) {
        if (!db::tableExists(database, table)) {
            problems << QStringLiteral("缺少表%1").arg(table);
            continue;
        }
        QStringList present;
        QSqlQuery q = db::run(database, QStringLiteral("select name from pragma_table_info(?)"), {table});
        while (q.next())
            present << q.value(0).toString().toLower();
        QStringList designed;
        for (const QString &c : schema::designedColumns(table))
            designed << c.toLower();
        QStringList missing;
        for (const QString &c : designed)
            if (!present.contains(c))
                missing << c;
        QStringList extra;
        for (const QString &c : present)
            if (!designed.contains(c))
                extra << c;
        if (!missing.isEmpty())
            problems << QStringLiteral("表%1缺少列%2").arg(table, missing.join(QLatin1Char(',')));
        if (!extra.isEmpty())
            problems << QStringLiteral("表%1多出列%2").arg(table, extra.join(QLatin1Char(',')));
        if (problems.size() >= 3)
            break;
    }
    return problems.join(QStringLiteral("；"));
}

void restoreIntoConnection(const QString &sourcePath, QSqlDatabase target)
{
    const AccountSetFileCheck check = checkAccountSetFile(sourcePath);
    if (!check.ok)
        refuse(check.reason);
    if (Transaction::depth(target) > 0)
        refuse(QStringLiteral("数据库正在进行其他操作，不能恢复"));
    sqlite3 *dest = rawHandle(target);

    // The file is first copied aside and brought up to the current schema
    // there; only a copy that then has exactly the tables and columns the
    // program creates goes into the books. Whatever is wrong with the file
    // (a failing upgrade included) leaves the books as they were.
    QTemporaryDir work;
    if (!work.isValid())
        refuse(QStringLiteral("无法建立临时文件夹"));
    const QString copy = work.filePath(QStringLiteral("restore.db"));
    copyDatabaseFile(sourcePath, copy);
    const QString name = QStringLiteral("jxc_restore_check_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    struct Closer {
        QString name;
        ~Closer() { db::closeConnection(name); }
    } closer{name};
    QSqlDatabase staged = db::openConnection(name, copy, false);
    sqlite3 *from = rawHandle(staged);
    // A database in WAL mode takes pages only of its own size.
    const int targetPageSize = pageSize(dest);
    if (pageSize(from) != targetPageSize) {
        execPlain(from, QStringLiteral("PRAGMA journal_mode=DELETE").toUtf8().constData());
        execPlain(from, QStringLiteral("PRAGMA page_size=%1").arg(targetPageSize).toUtf8().constData());
        execPlain(from, "VACUUM");
    }
    try {
        schema::upgradeSchema(staged);
    } catch (const std::exception &e) {
        refuse(QStringLiteral("所选文件的数据库结构无法升级，不能用于恢复：%1").arg(errorText(e)));
    }
    const QString mismatch = schemaMismatch(staged);
    if (!mismatch.isEmpty())
        refuse(QStringLiteral("所选文件的数据库结构与本程序不符（%1），不能用于恢复！").arg(mismatch));

    // Only pages of the books' own text encoding and size go into them.
    if (columnTexts(from, "PRAGMA encoding") != columnTexts(dest, "PRAGMA encoding"))
        refuse(QStringLiteral("所选文件的文本编码与本程序的帐套不同，不能用于恢复！"));
    if (pageSize(from) != targetPageSize)
        refuse(QStringLiteral("所选文件的页面格式与本程序的帐套不同，不能用于恢复！"));
    backupPages(dest, from);
    // The restored header carries the source's journal mode; the live
    // database stays in WAL mode.
    db::run(target, QStringLiteral("PRAGMA journal_mode=WAL"));
    try {
        schema::upgradeSchema(target);
    } catch (const std::exception &e) {
        throw RestoreUpgradeError(QStringLiteral("数据已恢复，但数据库结构升级失败：%1").arg(errorText(e)));
    }
}

QString restoreSafetyFileName(const QString &ztName, const QDateTime &when)
{
    return ztName + QStringLiteral("(恢复前)") + when.toString(QStringLiteral("yy_MM_dd_HH_mm_ss"))
        + QStringLiteral(".DAT");
}

namespace {

// Check, safety copy of the database at `targetPath`, restore into `target`.
RestoreOutcome restoreWithSafetyCopy(const QString &sourcePath, const QString &targetPath, QSqlDatabase target,
                                     const QString &ztName, const QString &safetyFolder, bool targetExisted)
{
    RestoreOutcome outcome;
    const AccountSetFileCheck check = checkAccountSetFile(sourcePath);
    if (!check.ok) {
        outcome.error = check.reason;
        return outcome;
    }
    if (QFileInfo(sourcePath).canonicalFilePath() == QFileInfo(targetPath).canonicalFilePath()) {
        outcome.error = QStringLiteral("不能用帐套自己的数据库文件恢复该帐套");
        return outcome;
    }
    try {
        if (targetExisted) {
            const QString safety = QDir(safetyFolder).absoluteFilePath(
                restoreSafetyFileName(ztName, QDateTime::currentDateTime()));
            copyDatabaseFile(targetPath, safety);
            outcome.safetyCopy = safety;
        }
        restoreIntoConnection(sourcePath, target);
    } catch (const RestoreUpgradeError &e) {
        outcome.done = true;
        outcome.warning = e.text();
        return outcome;
    } catch (const std::exception &e) {
        outcome.error = errorText(e);
        return outcome;
    }
    outcome.done = true;
    return outcome;
}

} // namespace

RestoreOutcome restoreCurrentDatabase(const QString &sourcePath, const QString &safetyFolder)
{
    return restoreWithSafetyCopy(sourcePath, db::currentDatabasePath(), db::conn(), ctx().gZtName, safetyFolder,
                                 true);
}

RestoreOutcome restoreAccountSetFile(const QString &sourcePath, const QString &targetPath, const QString &ztName,
                                     const QString &safetyFolder)
{
    const QString name = QStringLiteral("jxc_restore_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    RestoreOutcome outcome;
    // Refuse a bad file before a missing target would be created for it.
    const AccountSetFileCheck check = checkAccountSetFile(sourcePath);
    if (!check.ok) {
        outcome.error = check.reason;
        return outcome;
    }
    const bool existed = QFileInfo::exists(targetPath);
    try {
        QSqlDatabase target = db::openConnection(name, targetPath, true);
        outcome = restoreWithSafetyCopy(sourcePath, targetPath, target, ztName, safetyFolder, existed);
    } catch (const std::exception &e) {
        outcome.done = false;
        outcome.error = errorText(e);
    }
    db::closeConnection(name);
    if (!outcome.done && !existed) {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(targetPath + QLatin1String(suffix));
    }
    return outcome;
}

bool reloadLoginValues()
{
    LoginContext &c = ctx();
    const QList<QVariantMap> rows = db::selectRows(
        QStringLiteral("select a_sn,r_sn from jxc_admin where a_name=? order by id limit 1"), {c.gAdminName.trimmed()});
    if (rows.isEmpty())
        return false;
    c.gAdminSn = db::valueText(rows.first().value(QStringLiteral("a_sn")));
    c.gRoleSn = db::valueText(rows.first().value(QStringLiteral("r_sn")));
    loadParameters();
    return true;
}

} // namespace jxc
