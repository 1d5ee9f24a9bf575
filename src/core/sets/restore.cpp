#include "core/sets/restore.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/books/ledgertotals.h"
#include "core/db/bookfolder.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/platform.h"
#include "core/db/progress.h"
#include "core/db/servercatalog.h"
#include "core/db/scopedconnection.h"
#include "core/db/sqlitecheck.h"
#include "core/db/sqlitecopy.h"
#include "core/db/sqlitefiles.h"
#include "core/sets/backup.h"
#include "core/sets/bookcopy.h"
#include "core/sets/schema.h"
#include "core/sets/upgrade.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <optional>

namespace jxc {

namespace {

[[noreturn]] void refuse(const QString &reason) { throw AppError(reason); }

QString errorText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->text();
    if (const auto *dbe = dynamic_cast<const DbError *>(&e)) {
        // The file a restore's error names is its own staged copy in a
        // private folder: the operator reads the error without it.
        const QString file = dbe->databaseFile();
        QString text = dbe->message();
        if (!file.isEmpty())
            text.remove(QStringLiteral(" (") + file + QLatin1Char(')'));
        return text;
    }
    return QString::fromUtf8(e.what());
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

// What the schema table of a file holds beyond the program's objects.
struct SchemaRows {
    QStringList triggersAndViews;  // any row of type trigger or view, whatever its case
    QStringList foreign;           // tables, columns, constraints, indexes and rows the program does not make
    QStringList statistics;        // the planner's statistics tables (sqlite_stat1...)
    QStringList missingTriggers;   // the program's own triggers a set with their table lacks
};

// The name a CREATE TABLE statement gives, unquoted; '' when the statement
// is not a plain CREATE TABLE.
QString createdTableName(const QString &sql)
{
    static const QRegularExpression head(
        QStringLiteral("^\\s*create\\s+table\\s+(\"[^\"]+\"|`[^`]+`|\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_$]*)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    return m.hasMatch() ? unquoted(m.captured(1)) : QString();
}

// Every row of the schema table compared with the objects the program
// makes, whatever the case of its type, name or text: SQLite builds each
// object from the text of its row, so a trigger stored as type "Trigger", or
// a row of type "table" whose text makes something else, is as dangerous
// as a plain trigger. Columns that an older set lacks are not counted here
// (the upgrade adds them).
SchemaRows schemaRows(const QList<sqlitecheck::SchemaObject> &objects)
{
    QHash<QString, QString> designed;  // lower-case name -> name
    for (const QString &t : schema::allTableNames())
        designed.insert(t.toLower(), t);
    static const QStringList statistics{QStringLiteral("sqlite_stat1"), QStringLiteral("sqlite_stat2"),
                                        QStringLiteral("sqlite_stat3"), QStringLiteral("sqlite_stat4")};
    SchemaRows rows;
    QStringList &found = rows.foreign;
    QStringList own;
    bool keptTotals = false;
    bool tally = false;
    bool lastRows = false;
    for (const sqlitecheck::SchemaObject &o : objects) {
        const QString &type = o.type;
        const QString &name = o.name;
        const QString &sql = o.sql;
        const QString lowerType = type.toLower();
        if (lowerType == QLatin1String("trigger") || lowerType == QLatin1String("view")) {
            // The triggers that keep the ledger's totals are the program's
            // own, exactly as it makes them; any other text under their
            // names is refused as a planted trigger is.
            const qsizetype ours = ledgerTotalsTriggerNames().indexOf(name);
            if (type == QLatin1String("trigger") && ours >= 0
                && o.tableName.compare(ledgerTotalsTriggerTables().value(ours), Qt::CaseInsensitive) == 0
                && normalized(sql) == normalized(ledgerTotalsFileTriggers().value(ours))) {
                own << name;
                continue;
            }
            rows.triggersAndViews << QStringLiteral("%1 %2").arg(lowerType, name);
            continue;
        }
        // SQLite itself writes the types in lower case.
        if (type != QLatin1String("table") && type != QLatin1String("index")) {
            found << QStringLiteral("对象%1（%2）").arg(name, type);
            continue;
        }
        const QString table = designed.value(o.tableName.toLower());
        if (type == QLatin1String("table")) {
            const QString lowerName = name.toLower();
            keptTotals = keptTotals || lowerName == kLedgerTotalsTable;
            tally = tally || lowerName == kLedgerTotalsTallyTable;
            lastRows = lastRows || lowerName == kLedgerLastTable;
            if (statistics.contains(lowerName)) {
                rows.statistics << lowerName;
                continue;
            }
            if (lowerName == QLatin1String("sqlite_sequence")) {
                if (normalized(sql) != QLatin1String("create table sqlite_sequence(name,seq)"))
                    found << QStringLiteral("表%1").arg(name);
                continue;
            }
            if (table.isEmpty() || name.compare(table, Qt::CaseInsensitive) != 0
                || createdTableName(sql).compare(table, Qt::CaseInsensitive) != 0) {
                found << QStringLiteral("表%1").arg(name);
                continue;
            }
            QHash<QString, QString> columns;  // lower-case name -> normalized definition
            columns.insert(QStringLiteral("id"), QStringLiteral("id integer primary key autoincrement"));
            const QStringList names = schema::designedColumns(table);
            for (const QString &c : names.mid(1))
                columns.insert(c.toLower(), normalized(c + QLatin1Char(' ') + schema::columnDefinition(table, c)));
            QString tail;
            const QStringList parts = tableDefinitions(sql, &tail);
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
            if (!table.isEmpty() && !sql.isEmpty()) {
                const QString statement = normalized(sql);
                for (const QString &d : schema::designedIndexStatements(table))
                    ours = ours || normalized(d) == statement;
            }
            if (!ours)
                found << QStringLiteral("索引%1").arg(name);
        }
    }
    // Without its triggers the ledger's totals would fall behind the
    // ledger at its next write (a set of an older version has neither: its
    // upgrade makes both).
    // So too the totals' tally without its triggers on the totals, and the
    // kept last rows without theirs.
    const QStringList names = ledgerTotalsTriggerNames();
    const QStringList tables = ledgerTotalsTriggerTables();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool onTotals = tables.at(i).compare(kLedgerTotalsTable, Qt::CaseInsensitive) == 0;
        const bool ofLastRows = ledgerLastTriggerNames().contains(names.at(i));
        if ((ofLastRows ? lastRows : onTotals ? tally : keptTotals) && !own.contains(names.at(i)))
            rows.missingTriggers << QStringLiteral("缺少触发器%1").arg(names.at(i));
    }
    return rows;
}

QString listed(const QStringList &items)
{
    return items.mid(0, 3).join(QStringLiteral("，")) + (items.size() > 3 ? QStringLiteral("等") : QString());
}

// The refusal for the triggers, views and foreign objects of a schema ('' when
// there are none); statistics tables count as foreign unless `statisticsToo`
// is false (a restore drops them from its copy).
QString schemaRowsRefusal(const SchemaRows &rows, bool statisticsToo)
{
    if (!rows.triggersAndViews.isEmpty())
        return QStringLiteral("含有不属于本程序的触发器或视图（%1）").arg(listed(rows.triggersAndViews));
    if (!rows.foreign.isEmpty())
        return QStringLiteral("的数据库结构与本程序不符，含有不属于本程序的表、列或索引（%1）").arg(listed(rows.foreign));
    if (!rows.missingTriggers.isEmpty())
        return QStringLiteral("的数据库结构与本程序不符（%1）").arg(listed(rows.missingTriggers));
    if (statisticsToo && !rows.statistics.isEmpty())
        return QStringLiteral("含有其他程序写入的数据分布统计，会改变本程序查找数据的方式");
    return QString();
}

} // namespace

QString serverSchemaRefusal(QSqlDatabase server, bool opening, QStringList *missing)
{
    const db::ServerCatalogFindings found = db::inspectServerCatalog(server, schema::serverCatalogDesign());
    if (missing)
        *missing = found.missing;
    SchemaRows rows;
    rows.triggersAndViews = found.triggersAndViews;
    rows.foreign = found.foreign;
    rows.missingTriggers = found.missingTriggers;
    const QString what = schemaRowsRefusal(rows, false);
    if (what.isEmpty())
        return QString();
    return QStringLiteral("服务器上的帐套数据库") + what
        + (opening ? QStringLiteral("，不能打开该帐套！") : QStringLiteral("，不能恢复该帐套！"))
        + QStringLiteral("请联系数据库管理员检查该数据库。\r\n\r\n") + server.databaseName();
}

namespace {

std::function<void()> g_afterCheckHook;

void afterCheck()
{
    if (g_afterCheckHook)
        g_afterCheckHook();
}

// The largest number an AUTOINCREMENT column hands out: a table whose
// counter is this close to it cannot take a new row.
constexpr qint64 kLastRowNumber = 9000000000000000000LL;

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

namespace {

// The words of a file that is no account set: said of "该文件" at an
// opening (an account-set file that is no account set reads as nonsense).
const QString kNotASetText = QStringLiteral("不是本程序的帐套数据库");
const QString kDamagedOrNotASetText = QStringLiteral("已损坏或不是本程序的帐套数据库");
// The note while a set of this desk is read for its copy onto a server.
const QString kReadingSetText = QStringLiteral("正在读取本机帐套的数据库文件，请稍候……");
// How the reason of a check that the operator stopped begins.
const QString kCheckStoppedStart = QStringLiteral("已停止检查");


// What the operator reads when a file is refused: the fact, that the set is
// not opened or the file not used, what to do about it (when there is
// something to do), then the file.
QString refusalText(bool opening, const QString &what, const QString &file, const QString &advice = QString())
{
    QString subject = QStringLiteral("所选文件");
    if (opening)
        subject = what == kNotASetText || what == kDamagedOrNotASetText ? QStringLiteral("该文件")
                                                                        : QStringLiteral("帐套数据库文件");
    return subject + what + (opening ? QStringLiteral("，不能打开该帐套！") : QStringLiteral("，不能用于恢复！"))
        + advice + QStringLiteral("\r\n\r\n") + file;
}

// Why the first 100 bytes of a file are not the header of an account set:
// an SQLite database of the program's encoding (UTF-8), page layout (no
// bytes reserved at the end of a page) and file format, one that the
// program may write ('' when they are).
QString headerRefusal(const QByteArray &bytes)
{
    const sqlitefiles::FileHeader header = sqlitefiles::readHeader(bytes);
    if (!header.database)
        return kNotASetText;
    if (header.encoding == sqlitefiles::TextEncoding::Utf16)
        return QStringLiteral("的文本编码为UTF-16（本程序的帐套为UTF-8）");
    if (header.encoding != sqlitefiles::TextEncoding::Utf8)
        return kNotASetText;
    if (header.reservedBytes != 0)
        return QStringLiteral("的页面格式与本程序不同（每页末尾保留%1字节）").arg(header.reservedBytes);
    if (header.readVersion > sqlitefiles::kLatestFileFormat)
        return QStringLiteral("的文件格式版本（%1）高于本程序能读取的版本").arg(header.readVersion);
    if (header.writeVersion > sqlitefiles::kLatestFileFormat)
        return QStringLiteral("的文件头标明为只读（写入格式版本%1），本程序无法在其中保存数据").arg(header.writeVersion);
    return QString();
}

// The checks of a file as it lies, shown under the name `shown` (a restore
// checks its private copy and names the file the operator chose).
AccountSetFileCheck checkFile(const QString &path, FileCheckPurpose purpose, const QString &shown)
{
    AccountSetFileCheck check;
    const bool using_ = purpose != FileCheckPurpose::Restore;
    const QString file = QDir::toNativeSeparators(shown);
    auto refused = [&](const QString &what) {
        check.reason = refusalText(using_, what, file);
        return check;
    };
    const QFileInfo info(path);
    if (!info.exists()) {
        check.reason = QStringLiteral("文件不存在：%1").arg(file);
        return check;
    }
    {
        // A pipe, a device or a folder named like a set is no set: it is
        // not kept open (and a pipe does not hold the program up).
        const sqlitefiles::ReadOnlyFile f(path, true);
        if (!f.isOpen())
            return refused(info.isFile() ? QStringLiteral("无法读取") : kNotASetText);
        const QString header = headerRefusal(f.readAt(0, 100));
        if (!header.isEmpty())
            return refused(header);
    }
    try {
        // Read only. A file that no program has open (no write-ahead log
        // beside it) is read as it lies, so that not even the -wal and -shm
        // files of a read are made beside a file that may be refused.
        sqlitecheck::FileReader source(path);
        if (purpose != FileCheckPurpose::Reopen) {
            // A set about to be used is checked quickly (page structure); a
            // file about to replace the books is checked whole. A set that
            // the program itself closed cleanly, unchanged since, is not
            // read again (Reopen).
            ProgressScope note(kCheckingAccountSetText, 0);
            const std::optional<QStringList> integrity = source.checkPages(!using_);
            if (!integrity) {
                check.reason = kCheckStoppedStart + QStringLiteral("帐套数据库文件，没有打开该帐套。\r\n\r\n%1").arg(file);
                return check;
            }
            if (integrity->size() != 1 || integrity->first() != QLatin1String("ok"))
                return refused(QStringLiteral("已损坏"));
        }
        for (const QString &table : requiredAccountSetTables()) {
            if (!source.hasTable(table))
                return refused(kNotASetText);
        }
        if (!source.hasColumn(QStringLiteral("jxc_xtcs"), QStringLiteral("cs_employdate")))
            return refused(kNotASetText);
        const QStringList version = source.firstColumn(QStringLiteral("select cs_employdate from jxc_xtcs limit 1"));
        check.version = version.isEmpty() ? QString() : version.first();
        // A set written by a later version of the program has a schema this
        // one does not know; using it would break both.
        if (check.version > QLatin1String(schema::kSchemaVersion))
            return refused(QStringLiteral("来自更高版本的程序（数据库版本%1），本程序只能使用%2及以前版本的帐套")
                               .arg(check.version, QLatin1String(schema::kSchemaVersion)));
        // The program's schema has neither triggers nor views: any in the
        // file would run its own statements inside the books (during the
        // upgrade and every later write). Planner statistics steer every
        // search of the books: a restore drops them from its copy, a set
        // about to be used must not have them.
        const QString rows = schemaRowsRefusal(schemaRows(source.schemaObjects()), using_);
        if (!rows.isEmpty())
            return refused(rows);
        // A set of the current version gets nothing from the upgrade: a
        // table or column the program reads that it lacks would fail every
        // statement that names it.
        if (check.version == QLatin1String(schema::kSchemaVersion)) {
            QStringList missing;
            for (const QString &table : schema::allTableNames()) {
                const QStringList present = source.columns(table);
                if (present.isEmpty()) {
                    missing << QStringLiteral("缺少表%1").arg(table);
                    continue;
                }
                for (const QString &column : schema::designedColumns(table))
                    if (!present.contains(column.toLower()))
                        missing << QStringLiteral("表%1缺少列%2").arg(table, column);
            }
            if (!missing.isEmpty())
                return refused(QStringLiteral("的数据库结构与本程序不符（%1）").arg(listed(missing)));
            // A file read whole is not known as the program left it: its
            // kept totals are compared with its ledger (a count of each and
            // a pass over the totals, beside the pass over every page).
            if (purpose == FileCheckPurpose::Open)
                check.totalsDisagree = source.firstColumn(ledgerTotalsAgreementSql()).value(0) != QLatin1String("1");
        }
        // A table whose row numbers are used up refuses every new row.
        const QStringList full = source.tablesWithIdCounterFrom(kLastRowNumber);
        if (!full.isEmpty())
            return refused(QStringLiteral("中表%1的自动编号已到最大值，无法再保存新记录").arg(listed(full)));
        if (!using_ && source.firstColumn(QStringLiteral("select count(*) from jxc_admin")).value(0).toLongLong() == 0)
            return refused(QStringLiteral("中没有操作员，恢复后将无法登录"));
    } catch (const std::exception &) {
        if (!check.reason.isEmpty())
            return check;
        // The driver's words say nothing to the operator.
        return refused(kDamagedOrNotASetText);
    }
    check.ok = true;
    return check;
}

// The read of a file with a write-ahead log makes its -shm when there was
// none; a refused file is left as it was found.
struct ShmLeftover {
    QString shm;
    bool had = true;
    explicit ShmLeftover(const QString &path) : shm(path + QStringLiteral("-shm")), had(QFileInfo::exists(shm)) {}
    void removeIfMade() const
    {
        if (!had && QFileInfo::exists(shm))
            QFile::remove(shm);
    }
};

// True when a connection of this program has the file open. Such a file is
// not read around SQLite: closing any descriptor of a file drops every
// lock that SQLite holds on it for this program.
bool openByThisProgram(const QString &path)
{
    const platform::FileFacts source = platform::fileFacts(path);
    if (source.kind != platform::FileKind::Regular)
        return false;
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        const QSqlDatabase database = QSqlDatabase::database(name, false);
        if (!database.isOpen())
            continue;
        const platform::FileFacts open = platform::fileFacts(database.databaseName());
        if (open.kind == platform::FileKind::Regular && open.volumeId == source.volumeId
            && open.fileId == source.fileId)
            return true;
    }
    return false;
}

// Why the files beside a database are not read: a companion that is no
// plain file (before anything opens it), or a rollback journal that SQLite
// would roll back first (the file as it lies is not what its next
// connection reads). '' when there is neither.
QString companionRefusal(const QString &path, bool opening)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString irregular = sqlitefiles::irregularCompanion(path);
    if (!irregular.isEmpty())
        return refusalText(opening, QStringLiteral("旁边的“%1”不是普通文件（可能是管道、设备、文件夹或链接）").arg(irregular),
                           file, QStringLiteral("请把它移走后再试。"));
    if (sqlitefiles::journalIsHot(path))
        return refusalText(opening,
                           QStringLiteral("旁边有未完成写入的回滚日志（%1-journal），文件的内容不完整")
                               .arg(QFileInfo(path).fileName()),
                           file);
    return QString();
}

// Why a chosen file is not even read: missing, not a plain file, on a
// network folder, with a companion that is not a plain file or a hot
// rollback journal beside it, and (a restore's source) a header that is no
// account set's or a file that this program has open ('' when it may be
// read).
QString sourceRefusal(const QString &path, bool opening)
{
    const QString file = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("文件不存在：%1").arg(file);
    if (!info.isFile())
        return refusalText(opening, kNotASetText, file);
    if (opening) {
        const QString network = networkFolderRefusal(path);
        if (!network.isEmpty())
            return network;
    } else {
        // A file on a network folder may be written by another machine
        // while it is read.
        const FileSystemInfo fs = fileSystemOf(path);
        const QString copyFirst = QStringLiteral("请先把它复制到本机的磁盘上。");
        if (!fs.known)
            return refusalText(false, QStringLiteral("所在的文件系统无法确定"), file, copyFirst);
        const QString network = networkFileSystemName(fs.magic, fs.mountType);
        if (!network.isEmpty())
            return refusalText(false, QStringLiteral("在网络文件系统（%1）上").arg(network), file, copyFirst);
        if (openByThisProgram(path))
            return refusalText(false, QStringLiteral("正由本程序打开使用"), file,
                               QStringLiteral("请先为它所在的帐套做一个备份，再用备份文件恢复。"));
    }
    // SQLite opens the file a link leads to and reads the journal and log
    // beside that file, not beside the link: what lies there is not what
    // was looked at.
    if (platform::linkFacts(path).kind == platform::FileKind::Link)
        return refusalText(opening, QStringLiteral("是一个链接，不是文件本身"), file,
                           opening ? QString() : QStringLiteral("请选择它所指向的文件。"));
    const QString beside = companionRefusal(path, opening);
    if (!beside.isEmpty())
        return beside;
    if (!opening) {
        // Nothing of a file that is no account set is copied: its header
        // says so at once.
        const sqlitefiles::ReadOnlyFile f(path, true);
        if (!f.isOpen())
            return refusalText(false, QStringLiteral("无法读取"), file);
        const QString header = headerRefusal(f.readAt(0, 100));
        if (!header.isEmpty())
            return refusalText(false, header, file);
    }
    return QString();
}

} // namespace

AccountSetFileCheck checkAccountSetFile(const QString &path, FileCheckPurpose purpose)
{
    const bool opening = purpose != FileCheckPurpose::Restore;
    const QString before = sourceRefusal(path, opening);
    if (!before.isEmpty()) {
        AccountSetFileCheck check;
        check.reason = before;
        return check;
    }
    const ShmLeftover shm(path);
    const AccountSetFileCheck check = checkFile(path, purpose, path);
    if (!check.ok)
        shm.removeIfMade();
    return check;
}

QString connectionSchemaRefusal(QSqlDatabase database)
{
    const QString file = QDir::toNativeSeparators(database.databaseName());
    try {
        const QString rows = schemaRowsRefusal(schemaRows(sqlitecheck::schemaObjects(database)), true);
        if (rows.isEmpty())
            return QString();
        return refusalText(true, rows, file);
    } catch (const std::exception &) {
        return refusalText(true, kDamagedOrNotASetText, file);
    }
}

void setAfterCheckHookForTest(std::function<void()> hook) { g_afterCheckHook = std::move(hook); }

void runAfterCheckHook() { afterCheck(); }

QString schemaMismatch(QSqlDatabase database)
{
    QStringList problems;
    for (const QString &table : schema::allTableNames()) {
        if (!db::tableExists(database, table)) {
            problems << QStringLiteral("缺少表%1").arg(table);
            continue;
        }
        QStringList present;
        for (const db::ColumnInfo &c : db::tableColumns(database, table))
            present << c.name.toLower();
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

namespace {

const QString kCopyWriteFailedText =
    QStringLiteral("无法在帐套数据文件夹中写入所选文件的副本，不能恢复！请检查磁盘空间是否足够。");

// The chosen file and the committed part of its write-ahead log copied as
// one state of the file (sqlitefiles::copyCommittedState): a file that never
// stays still is refused, never copied as a mixture of two states. The
// header is read first: a file that is no account set is not copied at all.
void copySourceState(const QString &sourcePath, const QString &copy, const QString &note)
{
    const QString shown = QDir::toNativeSeparators(sourcePath);
    const sqlitefiles::StateCopy copied = sqlitefiles::copyCommittedState(
        sourcePath, copy, note,
        [&](const QByteArray &header) {
            const QString refusal = headerRefusal(header);
            if (!refusal.isEmpty())
                refuse(refusalText(false, refusal, shown));
        },
        [&] {
            const QString beside = companionRefusal(sourcePath, false);
            if (!beside.isEmpty())
                refuse(beside);
        });
    switch (copied) {
    case sqlitefiles::StateCopy::Copied:
        return;
    case sqlitefiles::StateCopy::Unreadable:
        refuse(refusalText(false, QStringLiteral("无法读取"), shown));
    case sqlitefiles::StateCopy::NotWritten:
        refuse(kCopyWriteFailedText);
    case sqlitefiles::StateCopy::LogUnreadable:
        refuse(refusalText(false, QStringLiteral("旁边的日志文件无法读取"), shown));
    case sqlitefiles::StateCopy::LogFormatUnknown:
        refuse(refusalText(false, QStringLiteral("旁边的日志文件（%1-wal）的格式无法识别")
                                      .arg(QFileInfo(sourcePath).fileName()),
                           shown));
    case sqlitefiles::StateCopy::NeverStill:
        break;
    }
    refuse(refusalText(false, QStringLiteral("正被其他程序写入，取不到它某一时刻的完整数据"), shown,
                       QStringLiteral("请等该程序写完或把它关闭后再试。")));
}

// The private folder of one restore: in the books' own folder (on their
// disk, whatever the temporary folder of the desktop), owner-only, named
// after the process so that what a killed restore left is known for it
// (removeRestoreLeftovers).
QString privateFolderTemplate(const QString &booksFolder)
{
    return QDir(booksFolder).filePath(QStringLiteral(".restore-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
}

// Where a restore into a server set stages its copy: this desk's books
// folder (made when missing).
QString serverStagingFolder()
{
    const QString folder = db::dataFolder();
    QDir().mkpath(folder);
    return folder;
}

} // namespace

// The chosen file copied into a private folder, checked whole there and
// brought up to the current schema; the restore writes from this copy and
// nothing else, so a file changed or swapped after the check never gets in.
// Whatever refuses it, the copy's connection is closed and the folder
// removed with the object (its members), also when the constructor throws.
// `dest`: the connection to the SQLite books the copy goes into, page for
// page; none (not valid) for a server set, whose rows are copied (copyBooks).
// `setOfThisDesk`: the file is a set of this desk about to be copied onto a
// server, checked as a login checks it (FileCheckPurpose::Open: a network
// folder refused, its pages checked quickly) rather than as a backup chosen
// for a restore; a set this program has open is copied through SQLite's
// online backup (reading it around SQLite would drop the locks its
// connection holds).
class StagedRestore {
public:
    StagedRestore(const QString &sourcePath, const QSqlDatabase &dest, const QString &booksFolder,
                  bool setOfThisDesk = false)
    {
        const QString before = sourceRefusal(sourcePath, setOfThisDesk);
        if (!before.isEmpty())
            refuse(before);
        m_dir.emplace(privateFolderTemplate(booksFolder));
        if (!m_dir->isValid())
            refuse(QStringLiteral("无法在帐套数据文件夹中建立恢复用的文件夹，不能恢复！请检查该文件夹能否写入。\r\n\r\n%1")
                       .arg(QDir::toNativeSeparators(booksFolder)));
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString copy = m_dir->filePath(QStringLiteral("restore.db"));
        try {
            if (setOfThisDesk && openByThisProgram(sourcePath))
                sqlitecopy::copySnapshot(sourcePath, copy, copy, kRestoreStoppedText);
            else
                copySourceState(sourcePath, copy, setOfThisDesk ? kReadingSetText : kCopyingSourceText);
        } catch (const OperationCancelled &) {
            refuse(kRestoreStoppedText);
        }
        const AccountSetFileCheck check =
            checkFile(copy, setOfThisDesk ? FileCheckPurpose::Open : FileCheckPurpose::Restore, sourcePath);
        if (!check.ok)
            refuse(check.reason.startsWith(kCheckStoppedStart) ? kRestoreStoppedText : check.reason);
        afterCheck();

        m_copy.open(copy);
        const QSqlDatabase from = m_copy.database();
        // Statistics of another program's planner would steer every search of
        // the books: they are left out.
        sqlitecheck::dropPlannerStatistics(from);
        // A database in WAL mode takes pages only of its own size.
        const int targetPageSize = dest.isValid() ? sqlitecheck::pageSize(dest) : sqlitecheck::pageSize(from);
        if (sqlitecheck::pageSize(from) != targetPageSize)
            sqlitecheck::rewriteWithPageSize(from, targetPageSize);
        try {
            schema::upgradeSchema(m_copy.database());
        } catch (const std::exception &e) {
            refuse(QStringLiteral("所选文件的数据库结构无法升级（%1），不能用于恢复！").arg(errorText(e)));
        }
        const QString mismatch = schemaMismatch(m_copy.database());
        if (!mismatch.isEmpty())
            refuse(QStringLiteral("所选文件的数据库结构与本程序不符（%1），不能用于恢复！").arg(mismatch));
        // What goes into the books is exactly what was checked and upgraded.
        const QString rows = schemaRowsRefusal(schemaRows(sqlitecheck::schemaObjects(from)), true);
        if (!rows.isEmpty())
            refuse(refusalText(false, rows, QDir::toNativeSeparators(sourcePath)));
        // The ledger's kept totals go into the books as the copy's rows give
        // them, never as the file held them (a server set's are built again
        // by copyBooks). Only now: nothing of the file runs before its check.
        if (dest.isValid()) {
            Transaction tx(m_copy.database());
            rebuildLedgerTotals(m_copy.database());
            tx.commit();
        }
        // Only pages of the books' own text encoding and size go into them.
        if (dest.isValid() && sqlitecheck::textEncoding(from) != sqlitecheck::textEncoding(dest))
            refuse(QStringLiteral("所选文件的文本编码与本程序的帐套不同，不能用于恢复！"));
        if (sqlitecheck::pageSize(from) != targetPageSize)
            refuse(QStringLiteral("所选文件的页面格式与本程序的帐套不同，不能用于恢复！"));
    }
    StagedRestore(const StagedRestore &) = delete;
    StagedRestore &operator=(const StagedRestore &) = delete;

    // Writes the checked copy into `target`, then upgrades it there. A
    // server set gets the copy's rows in one transaction, compared after
    // (copyBooks); the copy is upgraded already.
    void writeInto(QSqlDatabase target)
    {
        if (db::onServer(target)) {
            // The set's books are checked as at a login before a row goes in
            // (a trigger planted there would run on every restored row) and
            // again after.
            const QString before = serverSchemaRefusal(target, false);
            if (!before.isEmpty())
                refuse(before);
            copyBooks(m_copy.database(), target);
            const QString after = serverSchemaRefusal(target, false);
            if (!after.isEmpty())
                refuse(after);
            return;
        }
        sqlitecopy::copyPagesInto(m_copy.database(), target, kRestoreStoppedText);
        try {
            schema::upgradeSchema(target);
        } catch (const std::exception &e) {
            throw RestoreUpgradeError(QStringLiteral("数据已恢复，但数据库结构升级失败：%1").arg(errorText(e)));
        }
    }

private:
    // Made before the connection and so unmade after it: the copy is
    // closed before its folder goes.
    std::optional<QTemporaryDir> m_dir;
    db::ScopedConnection m_copy{QStringLiteral("jxc_restore_check_")};
};


int removeRestoreLeftovers(const QString &booksFolder)
{
    static const QRegularExpression name(QStringLiteral("^\\.restore-(\\d+)-[A-Za-z0-9]+$"));
    const QDir dir(booksFolder);
    if (booksFolder.isEmpty() || !dir.exists())
        return 0;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int removed = 0;
    const QStringList entries =
        dir.entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = name.match(entry);
        if (!m.hasMatch())
            continue;
        const QString path = dir.filePath(entry);
        const platform::FileFacts facts = platform::linkFacts(path);
        if (facts.kind != platform::FileKind::Folder || !facts.ownedByMe)
            continue;
        const bool idle = now - facts.mtimeNs / 1000000000 > kRestoreLeftoverSeconds;
        if (processIsRunning(m.captured(1).toLongLong()) && !idle)
            continue;
        if (QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}

void restoreIntoConnection(const QString &sourcePath, QSqlDatabase target)
{
    if (Transaction::depth(target) > 0)
        refuse(QStringLiteral("数据库正在进行其他操作，不能恢复"));
    // A server set's copy is staged in this desk's books folder.
    const bool server = db::onServer(target);
    if (!server)
        sqlitecheck::requireOpenFile(target);
    StagedRestore staged(sourcePath, server ? QSqlDatabase() : target,
                         server ? serverStagingFolder() : QFileInfo(target.databaseName()).absolutePath());
    staged.writeInto(target);
}

namespace {

// Runs one step of the copy onto a server, its refusals said of this road
// (the restore's and the login's words) without the path of the set's file.
template <class Step>
void saidOfTheCopy(const QString &path, Step &&step)
{
    const QString file = QDir::toNativeSeparators(path);
    try {
        step();
    } catch (const OperationCancelled &) {
        throw AppError(kCopyToServerStoppedText);
    } catch (const AppError &e) {
        QString text = e.text();
        if (text == kRestoreStoppedText)
            throw AppError(kCopyToServerStoppedText);
        text.remove(QStringLiteral("\r\n\r\n") + file);
        text.remove(file);
        text.replace(QStringLiteral("不能打开该帐套！"), QStringLiteral("不能复制到数据库服务器！"));
        text.replace(QStringLiteral("不能用于恢复！"), QStringLiteral("不能复制到数据库服务器！"));
        text.replace(QStringLiteral("所选文件"), QStringLiteral("本机帐套的数据库文件"));
        throw AppError(text.trimmed());
    } catch (const DbError &e) {
        // The driver's words and the statement go to the log only.
        qWarning("copy to the server: %s", qPrintable(e.driverText()));
        throw AppError(QStringLiteral("复制帐套数据时数据库出错，没有写入任何数据。"));
    }
}

} // namespace

SetFileForServer::SetFileForServer(const QString &path) : m_path(path)
{
    saidOfTheCopy(m_path, [&] { m_staged = std::make_unique<StagedRestore>(path, QSqlDatabase(), serverStagingFolder(), true); });
}

SetFileForServer::~SetFileForServer() = default;

void SetFileForServer::writeInto(QSqlDatabase server)
{
    saidOfTheCopy(m_path, [&] {
        if (Transaction::depth(server) > 0)
            refuse(QStringLiteral("数据库正在进行其他操作，不能复制"));
        m_staged->writeInto(server);
    });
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
    const bool server = db::onServer(target);
    if (!server && QFileInfo::exists(targetPath)
        && QFileInfo(sourcePath).canonicalFilePath() == QFileInfo(targetPath).canonicalFilePath()) {
        outcome.error = QStringLiteral("不能用帐套自己的数据库文件恢复该帐套");
        return outcome;
    }
    try {
        if (Transaction::depth(target) > 0)
            refuse(QStringLiteral("数据库正在进行其他操作，不能恢复"));
        // The file is copied aside, checked and upgraded there before the
        // books are touched: whatever is wrong with it leaves them as they were.
        if (!server)
            sqlitecheck::requireOpenFile(target);
        if (server) {
            // Nothing is read from a server set whose books fail their check.
            const QString refusal = serverSchemaRefusal(target, false);
            if (!refusal.isEmpty())
                refuse(refusal);
        }
        StagedRestore staged(sourcePath, server ? QSqlDatabase() : target,
                             server ? serverStagingFolder() : QFileInfo(targetPath).absolutePath());
        if (targetExisted) {
            const QString safety = QDir(safetyFolder).absoluteFilePath(
                restoreSafetyFileName(ztName, QDateTime::currentDateTime()));
            // A server set's books as they were go into a set file too.
            if (server)
                copyServerSetToFile(target, safety);
            else
                copyDatabaseFile(targetPath, safety);
            outcome.safetyCopy = safety;
        }
        staged.writeInto(target);
    } catch (const RestoreUpgradeError &e) {
        outcome.done = true;
        outcome.warning = e.text();
        return outcome;
    } catch (const std::exception &e) {
        outcome.error = errorText(e);
        // The books are as they were: a safety copy of them says nothing.
        if (!outcome.safetyCopy.isEmpty())
            QFile::remove(outcome.safetyCopy);
        outcome.safetyCopy.clear();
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

RestoreOutcome restoreServerSet(const QString &sourcePath, QSqlDatabase target, const QString &ztName,
                                const QString &safetyFolder)
{
    return restoreWithSafetyCopy(sourcePath, QString(), target, ztName, safetyFolder, true);
}

RestoreOutcome restoreAccountSetFile(const QString &sourcePath, const QString &targetPath, const QString &ztName,
                                     const QString &safetyFolder)
{
    const QString name = QStringLiteral("jxc_restore_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    RestoreOutcome outcome;
    // Refuse a file that cannot even be read before a missing target would
    // be created for it.
    const QString before = sourceRefusal(sourcePath, false);
    if (!before.isEmpty()) {
        outcome.error = before;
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
