// One desk of the several-desks tests, as a process of its own: a program
// folder of its own (as another machine has), logged in as its operator to
// the one account set (a server database named by libpq's variables, or a
// set file several desks share), doing random work through the program's own
// routines as the windows call them: the entry tab's save of trade documents,
// transfers and losses (DocEntry, its numbering and its lines by barcode
// scans; a purchase or its return at the supplier's price, typed in the line
// dialog), the audits and cancels of the kinds, the goods import of a
// workbook it writes, the stock count saved and audited. With --restore it
// restores a backup file into the set instead (the tests kill it part-way).
//
// Journal (one file per desk, appended and flushed): a "begin" line before
// each operation and a line after each commit, tab-separated:
//   begin <op> [kind] [number] [id]        op: save audit cancel import count countaudit delete restore
//                                          kind: CJ CT XS XT (trade), DB (transfer), BS (loss), PD (count)
//   saved <kind> <number> <id>             a document saved pending
//   audited <kind> <number> <id>           posted
//   cancelled <kind> <number> <id>         its audit cancelled
//   deleted <kind> <number> <id>           a pending document deleted
//   imported <code> <code> ...             goods rows of one import
//   refused <op> <kind> <number> <text>    refused or declined, nothing written
//   error <op> <text>                      an error: rolled back, or in doubt when
//                                          "reconnected" follows (a commit unanswered)
//   reconnected                            the connection was lost and made again
//   restored <op> <text>                   a restore done
//   login / end
//
// Usage: jxc_testdesk --folder F --operator NAME --journal J [--set FILE]
//        [--seed S] [--steps N] [--seconds T] [--restore BACKUP]
// Without --set the set is the server database PGDATABASE names.
#include "app/loginlogic.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/serversets.h"
#include "docframe/docentry.h"
#include "docframe/docpending.h"
#include "docframe/lineeditor.h"
#include "masterdata/goods/spxxglimportlogic.h"
#include "sheet/sheetwriter.h"
#include "stock/bsbykind.h"
#include "stock/kcdbkind.h"
#include "stock/kcpdkind.h"
#include "trade/cgjhkind.h"
#include "trade/cgthkind.h"
#include "trade/spxskind.h"
#include "trade/xsthkind.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace jxc;
using namespace jxc::docframe;

namespace {

struct Options {
    QString folder;
    QString setFile;
    QString operatorName;
    QString journal;
    QString restore;
    quint32 seed = 1;
    int steps = -1;
    double seconds = -1;
};

class Journal {
public:
    explicit Journal(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::Append | QIODevice::Text))
            qFatal("cannot open the journal %s", qPrintable(path));
    }
    void write(const QStringList &fields)
    {
        QString line = fields.join(QLatin1Char('\t'));
        line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        m_file.write((line + QLatin1Char('\n')).toUtf8());
        m_file.flush();
    }

private:
    QFile m_file;
};

struct KindInfo {
    QString key;  // CJ CT XS XT PD
    const DocKind *kind;
};

// The kinds a desk saves, audits and cancels: the trade documents, a
// transfer and a loss.
const QList<KindInfo> &workKinds()
{
    static const docframe::DocWindowDef transfer = stock::kcdbWindow();
    static const QList<KindInfo> kinds{{QStringLiteral("CJ"), &trade::cgjhKind()},
                                       {QStringLiteral("CT"), &trade::cgthKind()},
                                       {QStringLiteral("XS"), &trade::spxsKind()},
                                       {QStringLiteral("XT"), &trade::xsthKind()},
                                       {QStringLiteral("DB"), &transfer.kinds[0]},
                                       {QStringLiteral("BS"), &stock::bsbyKind(true)}};
    return kinds;
}

const KindInfo &countKind()
{
    static const KindInfo k{QStringLiteral("PD"), &stock::kcpdKind()};
    return k;
}

// The barcode of the goods G1..G4 (the test gives them these).
QString barcode(int goods) { return QStringLiteral("690000000000%1").arg(goods); }

bool purchaseSide(const QString &key) { return key == QLatin1String("CJ") || key == QLatin1String("CT"); }
bool salesSide(const QString &key) { return key == QLatin1String("XS") || key == QLatin1String("XT"); }

// The lost connection: a statement that cannot reach the server any more.
bool connectionAlive()
{
    try {
        QSqlDatabase c = db::conn();
        if (!c.isOpen())
            return false;
        db::getSqlValue(QStringLiteral("select 1"));
        return true;
    } catch (...) {
        return false;
    }
}

class Desk {
public:
    explicit Desk(const Options &o) : m_o(o), m_journal(o.journal), m_random(o.seed) {}

    int run();
    int restore();

private:
    bool login();
    void loginUntilDone();
    void step();
    void save(const KindInfo &k);
    void priceAsTheSupplier(DocEntry &entry, const KindInfo &k, const LineContext &c);
    void audit(const KindInfo &k);
    void cancel(const KindInfo &k);
    void import();
    void count();
    void auditCount(qint64 id, const QString &number);
    void deleteCount(qint64 id, const QString &number);
    void finishOwnCounts();
    // Runs an operation; an error is journaled and a lost connection made again.
    template <typename Op>
    void guarded(const QString &op, Op work);
    QString today() const { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
    int pick(int n) { return int(m_random.bounded(quint32(n))); }
    QString shown(const QString &sql, const QString &code) { return db::getSqlValue(sql, {code}).trimmed(); }

    Options m_o;
    Journal m_journal;
    QRandomGenerator m_random;
    ScriptedPrompter m_prompter;
    int m_imports = 0;
};

bool Desk::login()
{
    db::setProgramFolder(m_o.folder);
    QDir().mkpath(db::dataFolder());
    if (!QFile::exists(db::masterDatabasePath()))
        schema::createMasterDatabase(db::masterDatabasePath());
    if (!db::isZtConnected())
        db::connectZtDatabase();
    ComboItem set;
    if (m_o.setFile.isEmpty()) {
        db::ServerAddress a = db::serverAddressFromEnvironment();
        const QString database = a.database;
        // The server of this machine, as the operator's settings keep it;
        // its list database is the server's own (the login does not read it).
        a.database = QStringLiteral("postgres");
        if (!serverOfThisMachine(db::ztConn()))
            setServerOfThisMachine(db::ztConn(), a);
        set.code = serverSetCode(database);
        set.text = QStringLiteral("三台电脑的帐套");
    } else {
        // The shared file, reached from this desk's data folder.
        set.code = QDir(db::dataFolder()).relativeFilePath(m_o.setFile);
        set.text = QStringLiteral("三台电脑的帐套");
    }
    LoginLogic logic;
    return logic.login(set, m_o.operatorName, QString());
}

void Desk::loginUntilDone()
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        try {
            if (login())
                return;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "login: %s\n", e.what());
        }
        if (t.elapsed() > 120000)
            qFatal("the desk cannot log in again");
        QThread::msleep(200);
    }
}

template <typename Op>
void Desk::guarded(const QString &op, Op work)
{
    // A lost line may have been opened again by the time the desk looks
    // (the program's next statement reopens it): the loss itself says the
    // operation's outcome is to be read from the books.
    bool lost = false;
    try {
        work();
        return;
    } catch (const ServerConnectionLost &e) {
        m_journal.write({QStringLiteral("error"), op, e.driverText()});
        lost = true;
    } catch (const DbError &e) {
        m_journal.write({QStringLiteral("error"), op, e.driverText()});
    } catch (const AppError &e) {
        m_journal.write({QStringLiteral("error"), op, e.text()});
    } catch (const std::exception &e) {
        m_journal.write({QStringLiteral("error"), op, QString::fromUtf8(e.what())});
    }
    if (lost || !connectionAlive()) {
        loginUntilDone();
        m_journal.write({QStringLiteral("reconnected")});
    }
}

void Desk::save(const KindInfo &k)
{
    DocEntry entry(*k.kind);
    entry.activate(QDate::currentDate());
    const bool purchase = purchaseSide(k.key);
    const bool trade = purchase || salesSide(k.key);
    const QString partner = !trade ? QString() : pick(2) ? QStringLiteral("100002") : QStringLiteral("100001");
    const QString warehouse = pick(3) ? QStringLiteral("100001") : QStringLiteral("100002");
    const bool transfer = k.key == QLatin1String("DB");
    const QString warehouseIn = !transfer                                ? QString()
                                : warehouse == QLatin1String("100001") ? QStringLiteral("100002")
                                                                       : QStringLiteral("100001");
    LineContext c;
    c.partner = partner;
    c.warehouse = warehouse;
    c.warehouseIn = warehouseIn;
    c.date = QDate::currentDate();
    entry.setLineContext(c);
    m_journal.write({QStringLiteral("begin"), QStringLiteral("save"), k.key, entry.number()});
    const int goods = 1 + pick(3);
    for (int g = 0; g < goods; ++g) {
        const QString code = barcode(1 + pick(4));
        const int pieces = 1 + pick(3);
        for (int p = 0; p < pieces; ++p)
            entry.scanBarcode(code, QDate::currentDate());
    }
    if (purchase)
        priceAsTheSupplier(entry, k, c);
    DocEntry::SaveRequest r;
    r.header.date = today();
    r.header.warehouse = warehouse;
    r.header.handler = QStringLiteral("100001");
    r.header.partner = partner;
    r.header.warehouseIn = warehouseIn;
    if (trade) {
        const double total = entry.lineTotal(true);
        r.header.payable = total;
        r.header.paid = pick(2) ? total : 0;
        r.header.settlement = 1;
        r.partnerText = purchase ? shown(QStringLiteral("select ghs_name from jxc_ghsxx where ghs_sn=?"), partner)
                                 : shown(QStringLiteral("select kh_name from jxc_khxx where kh_sn=?"), partner);
    }
    if (transfer)
        r.warehouseInText = shown(QStringLiteral("select ck_name from jxc_ckxx where ck_sn=?"), warehouseIn);
    r.handlerText = shown(QStringLiteral("select u_name from jxc_user where u_sn=?"), r.header.handler);
    r.warehouseText = shown(QStringLiteral("select ck_name from jxc_ckxx where ck_sn=?"), warehouse);
    const DocEntry::SaveResult s = entry.save(r);
    if (s.status == DocEntry::SaveStatus::Saved)
        m_journal.write({QStringLiteral("saved"), k.key, s.number, QString::number(s.headerId)});
    else
        m_journal.write({QStringLiteral("refused"), QStringLiteral("save"), k.key, entry.number(),
                         s.message.isEmpty() ? m_prompter.lastText() : s.message});
}

void Desk::priceAsTheSupplier(DocEntry &entry, const KindInfo &k, const LineContext &c)
{
    // The price on the supplier's invoice, typed over the proposed one in
    // the line dialog as an operator does: about what the opening receipts
    // paid, within a tenth either way. (The proposal is the goods' average
    // over both warehouses, which with stock below zero in one of them lies
    // far outside either warehouse's cost; bought at that, the averages
    // feed on themselves until a figure passes the books' limit.)
    static const QHash<QString, double> kListPrice{{QStringLiteral("G1"), 10},
                                                   {QStringLiteral("G2"), 20},
                                                   {QStringLiteral("G3"), 5},
                                                   {QStringLiteral("G4"), 8}};
    const DocTables &t = k.kind->tables;
    const QList<QVariantMap> lines = db::selectRows(
        QStringLiteral("select id,g_sn from %1 where %2 order by id").arg(t.lines, ownLinesWhere(*k.kind, t.lines)),
        {entry.number(), ctx().gAdminName});
    for (const QVariantMap &l : lines) {
        const QString goods = l.value(QStringLiteral("g_sn")).toString();
        if (!kListPrice.contains(goods))
            continue;
        LineEditor editor(*k.kind);
        LineTarget target;
        target.entry = &entry;
        target.mode = LineMode::EntryLine;
        target.goods = goods;
        target.rowId = l.value(QStringLiteral("id")).toLongLong();
        target.partner = c.partner;
        target.warehouse = c.warehouse;
        target.documentDate = c.date;
        editor.open(target);
        LineValues v = editor.initialValues();
        v.price = std::round(kListPrice.value(goods) * (90 + pick(21))) / 100;
        v.amount = LineEditor::amountOf(v.quantity, v.price);
        editor.write(v);  // refuses a quantity of 0 only, which a scanned line never has
    }
}

void Desk::audit(const KindInfo &k)
{
    const DocTables &t = k.kind->tables;
    const QList<QVariantMap> pending = db::selectRows(
        QStringLiteral("select id,gl_djh from %1 where %2=0 and a_name=? order by id").arg(t.header, t.status),
        {ctx().gAdminName});
    if (pending.isEmpty())
        return;
    const QVariantMap d = pending.at(pick(int(pending.size())));
    const qint64 id = d.value(QStringLiteral("id")).toLongLong();
    const QString number = d.value(QStringLiteral("gl_djh")).toString();
    m_journal.write({QStringLiteral("begin"), QStringLiteral("audit"), k.key, number, QString::number(id)});
    m_prompter.clear();
    const AuditResult r = k.kind->audit(id);
    if (r.status == AuditStatus::Posted)
        m_journal.write({QStringLiteral("audited"), k.key, r.number, QString::number(id)});
    else
        m_journal.write({QStringLiteral("refused"), QStringLiteral("audit"), k.key, number,
                         r.message.isEmpty() ? m_prompter.lastText() : r.message});
}

void Desk::cancel(const KindInfo &k)
{
    const DocTables &t = k.kind->tables;
    const QList<QVariantMap> audited = db::selectRows(
        // Among the latest few: an older one is mostly behind a count since.
        QStringLiteral("select id,gl_djh from %1 where %2=1 and a_name=? order by id desc limit 5").arg(t.header, t.status),
        {ctx().gAdminName});
    if (audited.isEmpty())
        return;
    const QVariantMap d = audited.at(pick(int(audited.size())));
    const QString id = d.value(QStringLiteral("id")).toString();
    const QString number = d.value(QStringLiteral("gl_djh")).toString();
    m_journal.write({QStringLiteral("begin"), QStringLiteral("cancel"), k.key, number, id});
    m_prompter.clear();
    if (k.kind->cancel(number))
        m_journal.write({QStringLiteral("cancelled"), k.key, number, id});
    else
        m_journal.write({QStringLiteral("refused"), QStringLiteral("cancel"), k.key, number, m_prompter.lastText()});
}

void Desk::import()
{
    // Two new goods with an opening stock, named after the desk and the run
    // (a killed run's names are not used again: the serial is the clock's).
    const QString stem = QStringLiteral("%1-%2-%3")
                             .arg(m_o.operatorName)
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(++m_imports);
    const QStringList names{stem + QStringLiteral("甲"), stem + QStringLiteral("乙")};
    const QString path = m_o.folder + QStringLiteral("/import.xlsx");
    {
        sheet::SheetWriter w(path);
        w.writeText(0, 0, QStringLiteral("商品名称"));
        w.writeText(0, 1, QStringLiteral("期初库存"));
        w.writeText(0, 2, QStringLiteral("成本均价"));
        for (int i = 0; i < names.size(); ++i) {
            w.writeText(i + 1, 0, names.at(i));
            w.writeText(i + 1, 1, QString::number(5 + pick(10)));
            w.writeText(i + 1, 2, QString::number(3 + pick(7)));
        }
        w.close();
    }
    m_journal.write({QStringLiteral("begin"), QStringLiteral("import"), names.join(QLatin1Char(','))});
    masterdata::GoodsImport imp;
    imp.open(path);
    if (!imp.setClass(masterdata::GoodsImport::firstLeafClass()))
        qFatal("no goods class to import into");
    imp.stage(true, true);
    masterdata::GoodsImport::Options o;
    o.autoNumber = true;
    o.ckSn = QStringLiteral("100001");
    const masterdata::GoodsImport::Result r = imp.run(o);
    if (r.imported != int(names.size())) {
        m_journal.write({QStringLiteral("refused"), QStringLiteral("import"), QString(), QString(),
                         QString::number(r.imported)});
        return;
    }
    QStringList line{QStringLiteral("imported")};
    for (const QString &n : names)
        line << db::getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_name=?"), {n});
    m_journal.write(line);
}

void Desk::auditCount(qint64 id, const QString &number)
{
    m_journal.write({QStringLiteral("begin"), QStringLiteral("countaudit"), QStringLiteral("PD"), number,
                     QString::number(id)});
    m_prompter.clear();
    AuditResult r;
    try {
        r = countKind().kind->audit(id);
    } catch (const AppError &e) {
        // Refused with the program's own error (a figure out of range after
        // a long history, say): rolled back, the count still pending.
        m_journal.write({QStringLiteral("error"), QStringLiteral("countaudit"), e.text()});
        deleteCount(id, number);
        return;
    }
    if (r.status == AuditStatus::Posted)
        m_journal.write({QStringLiteral("audited"), QStringLiteral("PD"), number, QString::number(id)});
    else
        m_journal.write({QStringLiteral("refused"), QStringLiteral("countaudit"), QStringLiteral("PD"), number,
                         r.message.isEmpty() ? m_prompter.lastText() : r.message});
    if (r.status != AuditStatus::Posted)
        deleteCount(id, number);
}

void Desk::deleteCount(qint64 id, const QString &number)
{
    // A count its audit refuses would hold its goods locked: its operator
    // deletes it.
    m_journal.write({QStringLiteral("begin"), QStringLiteral("delete"), QStringLiteral("PD"), number,
                     QString::number(id)});
    m_prompter.clear();
    m_prompter.answer(PromptAnswer::Yes);
    if (docframe::DocPending(*countKind().kind).deleteDocument(id))
        m_journal.write({QStringLiteral("deleted"), QStringLiteral("PD"), number, QString::number(id)});
    else
        m_journal.write({QStringLiteral("refused"), QStringLiteral("delete"), QStringLiteral("PD"), number,
                         m_prompter.lastText()});
}

void Desk::count()
{
    DocEntry entry(*countKind().kind);
    entry.activate(QDate::currentDate());
    const QString warehouse = pick(2) ? QStringLiteral("100001") : QStringLiteral("100002");
    LineContext c;
    c.warehouse = warehouse;
    c.date = QDate::currentDate();
    entry.setLineContext(c);
    m_journal.write({QStringLiteral("begin"), QStringLiteral("count"), QStringLiteral("PD"), entry.number()});
    // Counted: one to three pieces of one goods.
    const QString code = barcode(1 + pick(4));
    const int pieces = 1 + pick(3);
    for (int p = 0; p < pieces; ++p)
        entry.scanBarcode(code, QDate::currentDate());
    DocEntry::SaveRequest r;
    r.header.date = today();
    r.header.warehouse = warehouse;
    r.header.handler = QStringLiteral("100001");
    r.handlerText = shown(QStringLiteral("select u_name from jxc_user where u_sn=?"), r.header.handler);
    r.warehouseText = shown(QStringLiteral("select ck_name from jxc_ckxx where ck_sn=?"), warehouse);
    m_prompter.clear();
    const DocEntry::SaveResult s = entry.save(r);
    if (s.status != DocEntry::SaveStatus::Saved) {
        m_journal.write({QStringLiteral("refused"), QStringLiteral("count"), QStringLiteral("PD"), entry.number(),
                         s.message.isEmpty() ? m_prompter.lastText() : s.message});
        // The count's lines are not kept: the next count starts afresh.
        entry.discard();
        return;
    }
    m_journal.write({QStringLiteral("saved"), QStringLiteral("PD"), s.number, QString::number(s.headerId)});
    auditCount(s.headerId, s.number);
}

void Desk::finishOwnCounts()
{
    // A count this desk saved and did not audit (it was stopped between the
    // two) holds its goods locked: audited now, as its operator would.
    const QList<QVariantMap> pending = db::selectRows(
        QStringLiteral("select id,gl_djh from jxc_kcpd where pd_status=0 and a_name=? order by id"), {ctx().gAdminName});
    for (const QVariantMap &d : pending)
        auditCount(d.value(QStringLiteral("id")).toLongLong(), d.value(QStringLiteral("gl_djh")).toString());
}

void Desk::step()
{
    const int roll = pick(100);
    // Trade documents twice as often as transfers and losses.
    const int kind = pick(10);
    const KindInfo &k = workKinds().at(kind < 8 ? kind / 2 : kind - 4);
    if (roll < 45)
        guarded(QStringLiteral("save"), [&] { save(k); });
    else if (roll < 78)
        guarded(QStringLiteral("audit"), [&] { audit(k); });
    else if (roll < 96)
        guarded(QStringLiteral("cancel"), [&] { cancel(k); });
    else if (roll < 98)
        guarded(QStringLiteral("import"), [&] { import(); });
    else
        guarded(QStringLiteral("count"), [&] { count(); });
}

int Desk::run()
{
    loginUntilDone();
    m_journal.write({QStringLiteral("login")});
    guarded(QStringLiteral("countaudit"), [&] { finishOwnCounts(); });
    QElapsedTimer t;
    t.start();
    for (int i = 0;; ++i) {
        if (m_o.steps >= 0 && i >= m_o.steps)
            break;
        if (m_o.seconds >= 0 && t.elapsed() >= m_o.seconds * 1000)
            break;
        step();
    }
    guarded(QStringLiteral("countaudit"), [&] { finishOwnCounts(); });
    m_journal.write({QStringLiteral("end")});
    return 0;
}

int Desk::restore()
{
    loginUntilDone();
    const QString safety = m_o.folder + QStringLiteral("/safety");
    QDir().mkpath(safety);
    m_journal.write({QStringLiteral("begin"), QStringLiteral("restore"), m_o.restore});
    RestoreOutcome r;
    if (m_o.setFile.isEmpty()) {
        // The server set is restored through a connection of its own; the
        // desk's own connection is closed first, so the set is not in use.
        const QString database = db::conn().databaseName();
        db::closeDatabase();
        db::ServerAddress a = db::serverAddressFromEnvironment();
        a.database = database;
        const QString name = QStringLiteral("deskrestore");
        {
            QSqlDatabase target = db::openServerConnection(name, a);
            r = restoreServerSet(m_o.restore, target, QStringLiteral("三台电脑的帐套"), safety);
        }
        db::closeConnection(name);
    } else {
        r = restoreCurrentDatabase(m_o.restore, safety);
    }
    m_journal.write({r.done ? QStringLiteral("restored") : QStringLiteral("refused"), QStringLiteral("restore"),
                     r.error});
    return r.done ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &k = args.at(i);
        const QString &v = args.at(i + 1);
        if (k == QLatin1String("--folder"))
            o.folder = v;
        else if (k == QLatin1String("--set"))
            o.setFile = v;
        else if (k == QLatin1String("--operator"))
            o.operatorName = v;
        else if (k == QLatin1String("--journal"))
            o.journal = v;
        else if (k == QLatin1String("--seed"))
            o.seed = v.toUInt();
        else if (k == QLatin1String("--steps"))
            o.steps = v.toInt();
        else if (k == QLatin1String("--seconds"))
            o.seconds = v.toDouble();
        else if (k == QLatin1String("--restore"))
            o.restore = v;
        else
            qFatal("unknown option %s", qPrintable(k));
    }
    if (o.folder.isEmpty() || o.operatorName.isEmpty() || o.journal.isEmpty())
        qFatal("usage: jxc_testdesk --folder F --operator NAME --journal J [--set FILE] [--seed S] [--steps N] "
               "[--seconds T] [--restore BACKUP]");
    Desk desk(o);
    return o.restore.isEmpty() ? desk.run() : desk.restore();
}
