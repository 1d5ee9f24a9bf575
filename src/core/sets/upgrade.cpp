#include "core/sets/upgrade.h"

#include "core/books/ledgertotals.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/servercatalog.h"
#include "core/sets/schema.h"

#include <QList>
#include <utility>

using namespace Qt::StringLiterals;

namespace jxc::schema {

namespace {

QString g_failingStep;

// Adds a designed column to an existing table, with the same declaration a
// freshly built table has. A column that is already there is kept as it is,
// so a step also goes through on a database that has part of its columns.
void addColumn(QSqlDatabase database, const QString &table, const QString &column)
{
    if (db::columnExists(database, table, column))
        return;
    db::run(database,
            u"alter table %1 add column %2 %3"_s.arg(table, column, columnDefinition(database, table, column)));
}

void addColumns(QSqlDatabase database, const QString &table, const QStringList &columns)
{
    for (const QString &c : columns)
        addColumn(database, table, c);
}

// Fills the u_sn of partner-ledger rows that have none with the built-in
// staff member.
void fillLedgerHandler(QSqlDatabase database, const QString &table, bool nullsToo)
{
    const QString where = nullsToo ? u"u_sn=? or u_sn is null"_s : u"u_sn=?"_s;
    db::run(database, u"update %1 set u_sn=? where %2"_s.arg(table, where), {u"100001"_s, u""_s});
}

// --- scan-code payments (step 2026-12-14) -------------------------------------
// The payments written before their requests go out (jxc_wxfkdd) and one
// record per gateway transaction in jxc_wxfk. Nothing of the records is
// deleted: docs/scanpay-records.md tells what the step decides.
void addPendingPayments(QSqlDatabase d)
{
    const QString pending = u"需要查询"_s;
    if (!db::tableExists(d, u"jxc_wxfkdd"_s))
        createTableWxfkdd(d);
    // A payment the older books left open (a pending record and no
    // confirmed one of its order) stays open for its query. The older
    // program wrote the order number as the sale number, too.
    db::run(d,
            u"insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,auth_code,dd_time,dd_state,dd_note,wx_flag,"
            "a_name) select p.out_trade_no,p.out_trade_no,p.total_fee,p.auth_code,p.wx_time,0,?,p.wx_flag,p.a_name "
            "from jxc_wxfk p where p.err_msg=? and ifnull(p.out_trade_no,'')<>'' "
            "and p.id=(select max(q.id) from jxc_wxfk q where q.out_trade_no=p.out_trade_no and q.err_msg=?) "
            "and not exists (select 1 from jxc_wxfk s where s.out_trade_no=p.out_trade_no and ifnull(s.err_msg,'')<>?) "
            "and not exists (select 1 from jxc_wxfkdd o where o.out_trade_no=p.out_trade_no)"_s,
            {u"升级时未完成的付款"_s, pending, pending, pending});
    // A transaction id recorded more than once: the first confirmed record
    // (else the first record) keeps it; every other record keeps its row,
    // its sale and amount, and its id marked "-重复<record id>", so the
    // records window shows what to check with the gateway.
    db::run(d,
            u"update jxc_wxfk set transaction_id=transaction_id||?||id where ifnull(transaction_id,'')<>'' "
            "and id<>(select k.id from jxc_wxfk k where k.transaction_id=jxc_wxfk.transaction_id "
            "order by ifnull(k.err_msg,'')=?, k.id limit 1)"_s,
            {u"-重复"_s, pending});
    createMissingIndexes(d, u"jxc_wxfk"_s);
}

// --- the ledger totals' tally (step 2026-12-16) -------------------------------
void addLedgerTotalsTally(QSqlDatabase d)
{
    if (!db::tableExists(d, kLedgerTotalsTable)) {
        createTableGlhz(d);
        return;
    }
    // A server set that has them already keeps them (the desks' role
    // changes no structure).
    if (!db::onServer(d) || !db::keptTotalsTriggersPresent(d, ledgerTotalsDesign()))
        for (const QString &statement : db::keptTallyTriggers(d, ledgerTotalsDesign()))
            db::run(d, statement);
    createTableGlhzTally(d);
    // Totals that do not count the ledger's rows (a file written around the
    // program) are built again from the rows, the tally with them.
    if (!ledgerTotalsAgree(d))
        rebuildLedgerTotals(d);
}

// --- the kept totals' functions and warehouse index (step 2026-12-17) -------
// The totals' index on the warehouse (the summary lists the warehouses the
// totals name by it), made where it is missing, so the step goes through
// again after a failure. A server set's trigger functions of the totals and
// their tally made again: the tally's update finds its row by the primary
// key, the totals' delete trigger finds the rows it emptied by their ids.
// Same figures. Only the set's owner makes functions (as
// prepareServerDatabase, which has made them already when the owner
// upgrades); a SQLite file's triggers are as they were.
void remakeLedgerTotalsFunctions(QSqlDatabase d)
{
    createMissingIndexes(d, kLedgerTotalsTable);
    if (!db::onServer(d) || db::databaseOwner(d) != db::sessionRole(d))
        return;
    for (const QString &statement : ledgerTotalsServerFunctions())
        db::run(d, statement);
}

struct Step {
    const char *date;
    // The step's work is needed only when this table (or this column of it)
    // is missing; no table means the step always runs.
    const char *probeTable;
    const char *probeColumn;
    bool writesVersion;
    void (*run)(QSqlDatabase);
};

const QList<Step> &steps()
{
    static const QList<Step> list{
        {"2013-12-08", "jxc_skin", "a_name", true,
         [](QSqlDatabase d) {
             addColumn(d, u"jxc_skin"_s, u"a_name"_s);
             db::run(d, u"update jxc_skin set a_name=?"_s, {u"admin"_s});
         }},
        {"2013-12-10", "jxc_bmlysp", "id2", true,
         [](QSqlDatabase d) {
             addColumns(d, u"jxc_bmlysp"_s, {u"gl_djh2"_s, u"id2"_s, u"ly_hhsl"_s, u"ly_qxsl"_s});
             db::run(d, u"update jxc_bmlysp set gl_djh2=?,id2=id,ly_hhsl=?,ly_qxsl=?"_s, {u""_s, 0, 0});
             addColumn(d, u"jxc_bmlyd"_s, u"ly_flag"_s);
             // Requisitions count +1, department returns -1.
             db::run(d, u"update jxc_bmlyd set ly_flag=? where upper(substr(gl_djh,1,2))=?"_s, {1, u"LY"_s});
             db::run(d, u"update jxc_bmlyd set ly_flag=? where upper(substr(gl_djh,1,2))=?"_s, {-1, u"LT"_s});
         }},
        {"2015-02-21", "jxc_xtcs", "cs_djrq", true,
         [](QSqlDatabase d) {
             addColumn(d, u"jxc_xtcs"_s, u"cs_djrq"_s);
             db::run(d, u"update jxc_xtcs set cs_djrq=?"_s, {0});
         }},
        {"2015-02-22", nullptr, nullptr, true,
         [](QSqlDatabase d) { db::run(d, u"update jxc_goods set g_tclb=?,g_tc=?"_s, {0, 0}); }},
        {"2015-02-27", "jxc_xtcs", "cs_hcj", true,
         [](QSqlDatabase d) {
             addColumn(d, u"jxc_xtcs"_s, u"cs_hcj"_s);
             db::run(d, u"update jxc_xtcs set cs_hcj=?"_s, {0});
         }},
        {"2015-03-10", "jxc_xtcs", "cs_zjews", true,
         [](QSqlDatabase d) {
             addColumn(d, u"jxc_xtcs"_s, u"cs_zjews"_s);
             db::run(d, u"update jxc_xtcs set cs_zjews=?"_s, {0});
         }},
        {"2015-03-12", "jxc_bsd", nullptr, true,
         [](QSqlDatabase d) {
             createTableBsd(d);
             createTableBssp(d);
             createTableByd(d);
             createTableBysp(d);
         }},
        {"2015-03-16", "jxc_xtcs", "cs_wxzf", true,
         [](QSqlDatabase d) {
             createTableWxfk(d);
             addColumns(d, u"jxc_xtcs"_s, {u"cs_wxzf"_s, u"cs_mchid"_s, u"cs_key"_s});
             db::run(d, u"update jxc_xtcs set cs_wxzf=?,cs_mchid=?,cs_key=?"_s, {0, u""_s, u""_s});
             addColumns(d, u"jxc_lsxsd"_s, {u"ls_zftype"_s, u"ls_transactionid"_s});
         }},
        {"2015-03-22", "jxc_xtcs", "cs_jews", true,
         [](QSqlDatabase d) {
             addColumn(d, u"jxc_xtcs"_s, u"cs_jews"_s);
             db::run(d, u"update jxc_xtcs set cs_jews=?"_s, {0});
         }},
        {"2015-03-23", nullptr, nullptr, true, [](QSqlDatabase d) { createTableImport(d); }},
        {"2015-03-24", "jxc_plxxtmp", nullptr, true,
         [](QSqlDatabase d) {
             db::run(d, u"update jxc_plxx set ck_sn=?"_s, {u"100001"_s});
             createTablePlxxTmp(d);
         }},
        {"2015-03-26", "jxc_planpl", "pl_jgzsl", true,
         [](QSqlDatabase d) {
             addColumn(d, u"jxc_planlb"_s, u"jg_scsl"_s);
             db::run(d, u"update jxc_planlb set jg_scsl=?"_s, {0});
             addColumn(d, u"jxc_planpl"_s, u"pl_jgzsl"_s);
             db::run(d, u"update jxc_planpl set pl_jgzsl=?"_s, {0});
         }},
        {"2015-04-22", "jxc_xtcs", "cs_bcqdy", true,
         [](QSqlDatabase d) {
             addColumns(d, u"jxc_xtcs"_s, {u"cs_bcqdy"_s, u"cs_cs001"_s, u"cs_cs002"_s, u"cs_cs003"_s});
             db::run(d, u"update jxc_xtcs set cs_bcqdy=?,cs_cs001=?,cs_cs002=?,cs_cs003=?"_s, {0, 0, 0, 0});
         }},
        {"2015-04-26", "jxc_xtcs", "cs_dysx", true,
         [](QSqlDatabase d) {
             addColumns(d, u"jxc_xtcs"_s, {u"cs_dysx"_s, u"cs_cs004"_s, u"cs_cs005"_s, u"cs_cs006"_s});
             db::run(d, u"update jxc_xtcs set cs_dysx=?,cs_cs004=?,cs_cs005=?,cs_cs006=?"_s, {0, 0, 0, 0});
         }},
        {"2015-05-08", "jxc_user", "ck_sn", true,
         [](QSqlDatabase d) {
             addColumns(d, u"jxc_user"_s, {u"ck_sn"_s, u"ck_name"_s});
             db::run(d, u"update jxc_user set ck_sn=?,ck_name=?"_s, {u"-1"_s, u"所有仓库"_s});
         }},
        {"2015-10-08", "jxc_user", "u_jy", true,
         [](QSqlDatabase d) {
             addColumn(d, u"jxc_user"_s, u"u_jy"_s);
             db::run(d, u"update jxc_user set u_jy=?"_s, {0});
         }},
        {"2016-06-06", "jxc_goodslist", "gl_bz", true,
         [](QSqlDatabase d) { addColumn(d, u"jxc_goodslist"_s, u"gl_bz"_s); }},
        {"2016-06-09", "jxc_user", "u_tcfs", true,
         [](QSqlDatabase d) {
             addColumns(d, u"jxc_user"_s, {u"u_tcfs"_s, u"u_zdlr"_s, u"u_tctxt"_s});
             db::run(d, u"update jxc_user set u_tcfs=?,u_zdlr=?,u_tctxt=?"_s, {0, 0, u"按销售额提成"_s});
         }},
        {"2016-06-16", "jxc_goodslist", "gl_fdmc", true,
         [](QSqlDatabase d) { addColumn(d, u"jxc_goodslist"_s, u"gl_fdmc"_s); }},
        {"2016-08-08", nullptr, nullptr, true, [](QSqlDatabase d) { createTableJxchz(d); }},
        {"2016-09-02", nullptr, nullptr, true, [](QSqlDatabase d) { createTableNj(d); }},
        {"2018-12-28", "jxc_goodsclass", "gc_key", true,
         [](QSqlDatabase d) {
             addColumn(d, u"jxc_goodsclass"_s, u"gc_key"_s);
             db::run(d, u"update jxc_goodsclass set gc_key=gc_cid"_s);
             addColumns(d, u"jxc_xtcs"_s,
                        {u"cs_cs007"_s, u"cs_cs008"_s, u"cs_cs009"_s, u"cs_cs010"_s, u"cs_cs011"_s, u"cs_cs012"_s,
                         u"cs_cs013"_s, u"cs_cs014"_s});
             db::run(d,
                     u"update jxc_xtcs set cs_cs007=?,cs_cs008=?,cs_cs009=?,cs_cs010=?,cs_cs011=?,cs_cs012=?,"
                     "cs_cs013=?,cs_cs014=?"_s,
                     {0, 0, 0, 0, 0, 0, 1, 0});
             createTableImport(d);
         }},
        {"2019-03-06", nullptr, nullptr, true,
         [](QSqlDatabase d) {
             fillLedgerHandler(d, u"jxc_ysyfk"_s, true);
             fillLedgerHandler(d, u"jxc_ysyfk_dj"_s, true);
         }},
        {"2019-03-16", "jxc_xtcs", "cs_jhzk", true,
         [](QSqlDatabase d) {
             addColumns(d, u"jxc_xtcs"_s, {u"cs_jhzk"_s, u"cs_zdzk"_s});
             db::run(d, u"update jxc_xtcs set cs_jhzk=?,cs_zdzk=?"_s, {0, 0});
         }},
        // This step leaves the stored version as it is.
        {"2019-03-22", nullptr, nullptr, false,
         [](QSqlDatabase d) { fillLedgerHandler(d, u"jxc_ysyfk"_s, false); }},
        {"2019-04-01", "jxc_xtcs", "cs_cs015", true,
         [](QSqlDatabase d) {
             addColumns(d, u"jxc_xtcs"_s,
                        {u"cs_cs015"_s, u"cs_cs016"_s, u"cs_cs017"_s, u"cs_cs018"_s, u"cs_cs019"_s, u"cs_cs020"_s});
             db::run(d, u"update jxc_xtcs set cs_cs015=?,cs_cs016=?,cs_cs017=?,cs_cs018=?,cs_cs019=?,cs_cs020=?"_s,
                     {0, 0, 0, 0, 0, 0});
         }},
        {"2019-04-04", "jxc_jxchz", "id2", true,
         [](QSqlDatabase d) { addColumn(d, u"jxc_jxchz"_s, u"id2"_s); }},
        // The payment gateway's address, time-outs and trusted certificates.
        {"2019-06-10", "jxc_xtcs", "cs_wxca", true,
         [](QSqlDatabase d) {
             addColumns(d, u"jxc_xtcs"_s, {u"cs_wxhost"_s, u"cs_wxconnto"_s, u"cs_wxreadto"_s, u"cs_wxca"_s});
             db::run(d, u"update jxc_xtcs set cs_wxhost=?,cs_wxconnto=?,cs_wxreadto=?,cs_wxca=?"_s,
                     {u""_s, 90000, 90000, u""_s});
          }},
        // The suspended sale keeps gift mark, remark and cost; an old set
        // without the table gets it whole.
        {"2019-06-18", "jxc_lsxssptemp", "ls_zcb", true,
         [](QSqlDatabase d) {
             if (!db::tableExists(d, u"jxc_lsxssptemp"_s))
                 createTableLsxssptemp(d);
             else
                 addColumns(d, u"jxc_lsxssptemp"_s, {u"t_zp"_s, u"t_ph"_s, u"ls_zcb"_s, u"ls_cbj"_s});
          }},
        // Indexes for the partner lookups of imports and editors: codes and
        // names of suppliers and customers, the partner ledger and its
        // registrations by partner and by number.
        {"2026-12-12", nullptr, nullptr, true,
         [](QSqlDatabase d) {
             for (const QString &table : {u"jxc_ghsxx"_s, u"jxc_khxx"_s, u"jxc_ysyfk"_s, u"jxc_ysyfk_dj"_s})
                 createMissingIndexes(d, table);
         }},
        // Requisition lines entered through the line dialog, the browser or
        // the barcode panel were stored without their flag, so no
        // department return could take them back: every line of a
        // requisition (by its header, or by its number while unsaved) is
        // marked as one.
        {"2026-12-13", nullptr, nullptr, true,
         [](QSqlDatabase d) {
             db::run(d,
                     u"update jxc_bmlysp set ly_flag=? where ly_flag is null and (exists (select 1 from jxc_bmlyd h "
                     "where h.gl_djh=jxc_bmlysp.gl_djh and h.ly_flag=?) or (upper(substr(gl_djh,1,2))=? and not exists "
                     "(select 1 from jxc_bmlyd h where h.gl_djh=jxc_bmlysp.gl_djh)))"_s,
                     {1, 1, u"LY"_s});
         }},
        // Scan-code payments: written before the request, one record per
        // gateway transaction.
        {"2026-12-14", nullptr, nullptr, true, addPendingPayments},
        // The ledger's kept totals, their triggers, filled once from the
        // rows the ledger holds (made again whatever an older set holds
        // under that name).
        {"2026-12-15", nullptr, nullptr, true, [](QSqlDatabase d) { createTableGlhz(d); }},
        // The totals' tally (one row: the rows they count, their inexact
        // rows), its triggers on the totals, made from the totals as they
        // are.
        {"2026-12-16", nullptr, nullptr, true, addLedgerTotalsTally},
        {"2026-12-17", nullptr, nullptr, true, remakeLedgerTotalsFunctions},
        // The ledger's kept last row of each goods × warehouse, its
        // triggers, filled from the rows the ledger holds.
        {"2026-12-18", "jxc_gllast", nullptr, true, createTableGlLast},
        // The ledger's partial index of the gross profit summary's columns
        // (its sales and customer returns), where the engine groups through
        // such indexes (SQLite).
        {"2026-12-19", nullptr, nullptr, true, [](QSqlDatabase d) { createMissingIndexes(d, u"jxc_goodslist"_s); }},
    };
    return list;
}

// True when the database already has what the step would add.
bool probeFinds(QSqlDatabase database, const Step &step)
{
    const QString table = QString::fromLatin1(step.probeTable);
    if (!step.probeColumn)
        return db::tableExists(database, table);
    return db::columnExists(database, table, QString::fromLatin1(step.probeColumn));
}

} // namespace

void setFailingStepForTest(const QString &version) { g_failingStep = version; }

void upgradeSchema(QSqlDatabase database)
{
    // A server database gets what its statements need beside the tables
    // (functions an older program did not make).
    prepareServerDatabase(database);
    // The version is read once; every step compares with this value.
    const QString version = db::getSqlValue(database, u"select cs_employdate from jxc_xtcs"_s);
    for (const Step &step : steps()) {
        const QString date = QString::fromLatin1(step.date);
        if (!(version < date))
            continue;
        Transaction tx(database);
        if (!step.probeTable || !probeFinds(database, step))
            step.run(database);
        if (step.writesVersion)
            db::run(database, u"update jxc_xtcs set cs_employdate=?"_s, {date});
        if (!g_failingStep.isEmpty() && g_failingStep == date)
            throw DbError(u"upgrade step %1 made to fail"_s.arg(date), database.databaseName());
        tx.commit();
    }
    // Every designed index that the set lacks (a set of an older version,
    // or one whose indexes were dropped), whatever its version says, in
    // the upgrade's write transaction: the period reports search the
    // ledger through them, and the unique ones keep a payment from being
    // taken twice. A unique index whose rows repeat stops the upgrade
    // (RepeatedRowsError) with nothing of this part left behind. So too
    // the designed fill factors (the room a server keeps on the ledger's
    // pages for its rows' rewrites).
    Transaction tx(database);
    createMissingDesignedIndexes(database);
    setDesignedFillFactors(database);
    tx.commit();
}

// --- the master database ----------------------------------------------------

namespace {

struct MasterStep {
    const char *date;
    const char *table;   // the step runs when this table is missing,
    const char *column;  // or this column of it (when given)
    void (*run)(QSqlDatabase);
};

const QList<MasterStep> &masterSteps()
{
    static const QList<MasterStep> list{
        // What the program remembers of the account-set files it closed
        // cleanly after they passed their check (size, modification time in
        // nanoseconds, inode, the header's change counter), so that the next
        // opening of an unchanged file does not read all its pages again.
        {"2026-12-13", "jxc_ztcheck", nullptr,
         [](QSqlDatabase d) {
             db::run(d, u"create table jxc_ztcheck (id INTEGER PRIMARY KEY AUTOINCREMENT, zc_path NVARCHAR(255), "
                        "zc_size BIGINT, zc_mtime BIGINT, zc_inode BIGINT, zc_counter BIGINT, "
                        "zc_version VARCHAR(10), zc_time DATETIME)"_s);
             db::run(d, u"create index idx_ztcheck_path on jxc_ztcheck (zc_path)"_s);
         }},
        // The change time in nanoseconds (no user can set it back), the
        // openings since the pages were last read whole and when that was.
        // A row without them is not trusted.
        {"2026-12-15", "jxc_ztcheck", "zc_ctime",
         [](QSqlDatabase d) {
             for (const auto &[column, type] : {std::pair{u"zc_ctime"_s, u"BIGINT"_s}, std::pair{u"zc_opens"_s, u"INTEGER"_s},
                                                std::pair{u"zc_fullcheck"_s, u"DATETIME"_s}}) {
                 if (!db::columnExists(d, u"jxc_ztcheck"_s, column))
                     db::run(d, u"alter table jxc_ztcheck add column %1 %2"_s.arg(column, type));
             }
         }},
        // The server of this machine (a row at most): where it is, how it
        // proves itself; never a password.
        {"2026-12-16", "jxc_ztserver", nullptr,
         [](QSqlDatabase d) {
             db::run(d, u"create table jxc_ztserver (id INTEGER PRIMARY KEY AUTOINCREMENT, zs_host VARCHAR(255), "
                        "zs_port INTEGER, zs_dbname VARCHAR(64), zs_user VARCHAR(64), zs_sslmode VARCHAR(16), "
                        "zs_sslcert VARCHAR(255))"_s);
         }},
        // Its certificate trusted on first use: the SHA-256 fingerprint of
        // the server's certificate and the PEM of the self-signed one its
        // chain ends in.
        {"2026-12-16", "jxc_ztserver", "zs_fingerprint",
         [](QSqlDatabase d) {
             for (const auto &[column, type] : {std::pair{u"zs_fingerprint"_s, u"VARCHAR(100)"_s},
                                                std::pair{u"zs_pincert"_s, u"TEXT"_s}}) {
                 if (!db::columnExists(d, u"jxc_ztserver"_s, column))
                     db::run(d, u"alter table jxc_ztserver add column %1 %2"_s.arg(column, type));
             }
         }},
    };
    return list;
}

} // namespace

void upgradeMasterDatabase(QSqlDatabase masterDb)
{
    for (const MasterStep &step : masterSteps()) {
        const QString table = QString::fromLatin1(step.table);
        if (db::tableExists(masterDb, table)
            && (!step.column || db::columnExists(masterDb, table, QString::fromLatin1(step.column))))
            continue;
        Transaction tx(masterDb);
        step.run(masterDb);
        tx.commit();
    }
}

} // namespace jxc::schema
