// The account-set schema.
//
// Every table starts with `id INTEGER PRIMARY KEY AUTOINCREMENT` (ids grow in
// insertion order and are never reused; ledger and seed order rely on it).
// Column types:
// int -> INTEGER
// yes/no -> BOOLEAN (0/1; the SQLite driver reports such a column
// as Bool, which db::fieldText reads as "True"/"False")
// numeric(28,6) -> REAL
// varchar(n) -> VARCHAR(n), nvarchar(n) -> NVARCHAR(n) (the width is
// kept so that editors can read their limits)
// long text -> TEXT
// Text columns that are compared or looked up as codes, document numbers,
// names, search codes, barcodes or short kind flags carry COLLATE NOCASE, so
// that `=`, `<`, max() and order by ignore case. Passwords, dates, notes and
// free texts compare exactly. Every other column is nullable, no defaults.
//
// The column lists live in one table of definitions (designedTables, in
// schematables.cpp with the parameters; schema_p.h declares them) that
// the creation routines, allTableNames and columnDefinition share.
#include <algorithm>
#include "core/sets/schema.h"
#include "core/sets/schema_p.h"

#include "core/db/bookfolder.h"
#include "core/db/columntypes.h"
#include "core/db/db.h"
#include "core/db/tablestorage.h"
#include "core/db/engine.h"
#include "core/books/ledgertotals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace jxc::schema {

using namespace tables;

namespace {

// Service telephone of the product, written into the company row of a new
// account set until the firm enters its own.
const QString kServiceTele = u"400-000-0000"_s;

QString indexStatement(const QString &table, const QStringList &cols, bool ifNotExists, const QString &where = {})
{
    return u"create index %1idx_%2_%3 on %2 (%4)%5"_s.arg(ifNotExists ? u"if not exists "_s : QString(), table,
                                                          cols.join(QLatin1Char('_')), cols.join(u", "_s),
                                                          where.isEmpty() ? QString() : u" where "_s + where);
}

// The name both kinds of statement give an index of `table` over `cols`.
QString indexName(const QString &table, const QStringList &cols)
{
    return u"idx_%1_%2"_s.arg(table, cols.join(QLatin1Char('_')));
}

QString uniqueIndexStatement(const QString &table, const UniqueIndex &u, bool ifNotExists)
{
    return u"create unique index %1idx_%2_%3 on %2 (%4) where %5"_s.arg(
        ifNotExists ? u"if not exists "_s : QString(), table, u.columns.join(QLatin1Char('_')),
        u.columns.join(u", "_s), u.where);
}

// True when the table has exactly the designed columns, of the designed
// types as the engine of `database` spells them.
bool hasDesignedColumns(QSqlDatabase database, const TableDef &def)
{
    const QList<db::ColumnInfo> present = db::tableColumns(database, def.name);
    if (present.size() != def.columns.size() + 1 || present.first().name.compare(u"id"_s, Qt::CaseInsensitive) != 0)
        return false;
    for (qsizetype i = 0; i < def.columns.size(); ++i) {
        const db::ColumnInfo &c = present.at(i + 1);
        if (c.name.compare(def.columns.at(i).name, Qt::CaseInsensitive) != 0
            || c.type.compare(db::declaredColumnType(database, def.columns.at(i).decl), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// Drops <table><suffix>, creates it with its designed columns and indexes and
// returns its name.
QString rebuildTable(QSqlDatabase database, const QString &table, const QString &suffix)
{
    static const QRegularExpression safeSuffix(u"^[A-Za-z0-9_]*$"_s);
    if (!safeSuffix.match(suffix).hasMatch())
        throw AppError(u"表名后缀不合法：%1"_s.arg(suffix));
    const TableDef &def = tableDef(table);
    const QString name = def.name + suffix;
    if (db::onServer(database) && suffix.isEmpty() && hasDesignedColumns(database, def)) {
        // On a server the desks' role changes no structure: a table that has
        // its designed columns already is emptied and its id counter set
        // back, which is what making it again gives.
        db::run(database, u"delete from %1"_s.arg(name));
        db::setIdCounter(database, name, 0);
        return name;
    }
    db::dropTableIfExists(database, name);
    QStringList clauses{db::idColumn(database)};
    for (const Column &c : def.columns)
        clauses.append(c.name + QLatin1Char(' ') + db::declaredColumnType(database, c.decl));
    db::run(database, u"create table %1 (%2)%3"_s.arg(name, clauses.join(u", "_s),
                                                      db::tableStorageClause(database, fillFactor(def.name))));
    for (const QStringList &cols : def.indexes)
        db::run(database, indexStatement(name, cols, false));
    if (db::groupsThroughCoveringIndexes(database))
        for (const GroupingIndex &g : groupingIndexes(def.name))
            db::run(database, indexStatement(name, g.columns, false, g.where));
    for (const UniqueIndex &u : uniqueIndexes(def.name))
        db::run(database, uniqueIndexStatement(name, u, false));
    return name;
}

using Values = std::initializer_list<std::pair<const char *, QVariant>>;

// One seed row: an insert with a column list and bound values.
void insertRow(QSqlDatabase database, const QString &table, Values values)
{
    QStringList cols;
    QStringList marks;
    QVariantList binds;
    for (const auto &[col, value] : values) {
        cols.append(QString::fromLatin1(col));
        marks.append(u"?"_s);
        binds.append(value);
    }
    db::run(database, u"insert into %1 (%2) values (%3)"_s.arg(table, cols.join(u","_s), marks.join(u","_s)), binds);
}

// A routine without seed rows: rebuild the table in its own (nested)
// transaction.
void rebuildOnly(QSqlDatabase database, const char *table, const QString &suffix)
{
    Transaction tx(database);
    rebuildTable(database, QString::fromLatin1(table), suffix);
    tx.commit();
}

std::atomic<int> g_connectionSerial{0};

QString newConnectionName()
{
    return u"jxc_schema_build_%1"_s.arg(g_connectionSerial.fetch_add(1));
}

void removeDatabaseFiles(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + u"-wal"_s);
    QFile::remove(path + u"-shm"_s);
    QFile::remove(path + u"-journal"_s);
}

// Creates a new database file at `path` and runs `build` on it in one
// transaction; a failure leaves no file behind. The file is built under a
// name of its own beside `path` and takes `path` only once it is whole and
// closed: a program stopped midway (killed, the power gone) leaves no file
// at `path` that would later be refused as "not our books", and the next
// creation removes what it left.
template <typename Build>
void buildNewDatabase(const QString &path, Build build)
{
    if (QFileInfo::exists(path))
        throw DbError(u"数据库文件已存在"_s, path);
    const QString building = path + u".building"_s;
    removeDatabaseFiles(building);
    const QString name = newConnectionName();
    try {
        QSqlDatabase database = db::openConnection(name, building, true);
        {
            Transaction tx(database);
            build(database);
            tx.commit();
        }
        database = QSqlDatabase();
        db::closeConnection(name);
    } catch (...) {
        db::closeConnection(name);
        removeDatabaseFiles(building);
        throw;
    }
    // Closed, its log checkpointed into it: the file alone holds the books.
    const bool companions = QFileInfo::exists(building + u"-wal"_s) || QFileInfo::exists(building + u"-journal"_s);
    if (companions || QFileInfo::exists(path) || !QFile::rename(building, path)) {
        removeDatabaseFiles(building);
        throw DbError(u"无法创建数据库文件"_s, path);
    }
    QFile::remove(building + u"-shm"_s);
}

} // namespace

QStringList serverFunctionStatements()
{
    return QStringList{
        // The program's rounding (half away from zero of the double's
        // shortest decimal text, back to the nearest double), the same
        // that every SQLite connection registers as round(x, n): the text
        // is exact with extra_float_digits >= 1, which every connection sets.
        u"CREATE OR REPLACE FUNCTION round(double precision, integer) RETURNS double precision "
        "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT round($1::text::numeric, $2)::float8 $$"_s,
        // SQLite's spellings that the statements share with it.
        u"CREATE OR REPLACE FUNCTION ifnull(anycompatible, anycompatible) RETURNS anycompatible "
        "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT coalesce($1, $2) $$"_s,
        u"CREATE OR REPLACE FUNCTION instr(text, text) RETURNS integer "
        "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT strpos($1, $2) $$"_s,
        // total(): the sum as a double, 0 over no rows (NULLs skipped).
        u"CREATE OR REPLACE AGGREGATE total(double precision) (SFUNC = float8pl, STYPE = double precision, "
        "INITCOND = '0', PARALLEL = SAFE)"_s,
        // The running values a ledger insert takes by key and column, handed
        // over by db::RowValues in the session's own table (plpgsql: the
        // table is the session's and need not exist when this is made). The
        // program's statements never call it on a server: the server's
        // spelling reads the session's table in place, which now holds one
        // row per key with its numbers as an array; the function stays as
        // every set holds it (its body is one the set's check compares), and
        // a call would fail rather than read nothing.
        u"CREATE OR REPLACE FUNCTION jxc_row_value(bigint, integer) RETURNS double precision "
        "LANGUAGE plpgsql STABLE PARALLEL RESTRICTED AS "
        "$$ BEGIN RETURN (SELECT v FROM pg_temp.jxc_row_values WHERE k = $1 AND c = $2); END $$"_s,
        // json_each(?) over a JSON array bound as one text (a list of codes):
        // its elements as texts that compare as codes do, with their places.
        // The planner cannot see into the bound list and would guess 1000
        // elements per list, then join the lists to the whole ledger by a
        // scan (half a second at 10^5 rows for an audit's walk read); the
        // lists are a document's lines, so it is told to expect few and goes
        // to the ledger by its index for each.
        u"CREATE OR REPLACE FUNCTION json_each(text) RETURNS TABLE (key bigint, value citext) "
        "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE ROWS 10 AS "
        "$$ SELECT (n - 1)::bigint, v::citext FROM jsonb_array_elements_text($1::jsonb) WITH ORDINALITY AS e(v, n) $$"_s,
    } + ledgerTotalsServerFunctions();
}

const db::ServerCatalogDesign &serverCatalogDesign()
{
    static const db::ServerCatalogDesign design = [] {
        db::ServerCatalogDesign d;
        for (const QString &table : allTableNames()) {
            QHash<QString, QString> &columns = d.columns[table.toLower()];
            columns.insert(u"id"_s, u"bigint"_s);
            for (const QString &c : designedColumns(table).mid(1))
                columns.insert(c.toLower(), db::serverColumnType(columnDefinition(table, c)));
            static const QRegularExpression indexName(u"^create (?:unique )?index (?:if not exists )?(\\w+) on"_s,
                                                      QRegularExpression::CaseInsensitiveOption);
            for (const QString &statement : designedIndexStatements(table)) {
                const QRegularExpressionMatch m = indexName.match(statement);
                if (m.hasMatch())
                    d.indexes.insert(m.captured(1).toLower());
            }
            if (!db::serverGroupsThroughCoveringIndexes())
                for (const GroupingIndex &g : groupingIndexes(table))
                    d.indexes.remove(schema::indexName(table, g.columns).toLower());
            if (const int percent = fillFactor(table); percent < 100)
                d.fillFactors.insert(table.toLower(), percent);
        }
        static const QRegularExpression function(
            u"^CREATE OR REPLACE FUNCTION (\\w+)\\(([^)]*)\\) .* LANGUAGE (\\w+) .*AS \\$\\$(.*)\\$\\$$"_s,
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression aggregate(
            u"^CREATE OR REPLACE AGGREGATE (\\w+)\\(([^)]*)\\) \\(SFUNC = (\\w+), STYPE = [^,]+, INITCOND = '([^']*)'"_s);
        for (const QString &statement : serverFunctionStatements()) {
            QRegularExpressionMatch m = function.match(statement);
            if (m.hasMatch()) {
                d.functions.append({m.captured(1) + u'(' + m.captured(2) + u')', m.captured(3), m.captured(4).trimmed(), {}});
                continue;
            }
            m = aggregate.match(statement);
            if (!m.hasMatch())
                throw AppError(u"无法识别的服务器函数定义：%1"_s.arg(statement));
            d.functions.append({m.captured(1) + u'(' + m.captured(2) + u')', QString(),
                                u"aggregate "_s + m.captured(3) + u'|' + m.captured(4), {}});
        }
        // The kept totals' functions as the sets of earlier versions hold
        // them: the upgrade replaces them.
        for (const QString &statement : ledgerTotalsFormerServerFunctions()) {
            const QRegularExpressionMatch m = function.match(statement);
            if (!m.hasMatch())
                throw AppError(u"无法识别的服务器函数定义：%1"_s.arg(statement));
            for (db::ServerFunctionDesign &f : d.functions)
                if (f.identity == m.captured(1) + u'(' + m.captured(2) + u')' && f.body != m.captured(4).trimmed())
                    f.formerBodies << m.captured(4).trimmed();
        }
        d.triggers = ledgerTotalsServerTriggerShapes();
        return d;
    }();
    return design;
}

// --- creation routines ------------------------------------------------------

void createTableSkin(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_skin"_s, suffix);
    insertRow(database, t, {{"skin_name", u"iMaginary"_s}, {"a_name", u"admin"_s}});
    tx.commit();
}

void createTableGoodsClass(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_goodsclass"_s, suffix);
    insertRow(database, t,
              {{"gc_name", u"所有类别"_s}, {"gc_pid", 0}, {"gc_cid", 1}, {"gc_sn", kEmpty}, {"gc_jm", u"SYLB"_s},
               {"gc_key", 1}});
    insertRow(database, t,
              {{"gc_name", u"默认类别"_s}, {"gc_pid", 1}, {"gc_cid", 2}, {"gc_sn", u"1000"_s}, {"gc_jm", u"MRLB"_s},
               {"gc_key", 2}});
    tx.commit();
}

void createTableGoods(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_goods"_s, suffix);
    // The pseudo goods that balances discounts and payment differences of
    // trade documents; disabled, so no list or picker offers it.
    insertRow(database, t,
              {{"g_sn", u"00000000"_s},
               {"g_name", u"优惠商品"_s},
               {"g_jm", u"YHSP"_s},
               {"g_bz", u"在销售或进货有优惠时,平衡商品总额!"_s},
               {"g_jy", 1},
               {"ghs_sn", u"100001"_s},
               {"gc_cid", 2},
               {"g_dzll", 1},
               {"g_sccs", kEmpty},
               {"g_sptm", kEmpty},
               {"gc_sn", kEmpty},
               {"dw_name", kEmpty},
               {"gg_name", kEmpty},
               {"color_name", kEmpty},
               {"hj_name", kEmpty},
               {"g_jj", 0},
               {"g_sj", 0},
               {"g_zdkc", 0},
               {"g_tjsp", 0},
               {"g_kc", 0},
               {"g_scjj", 0},
               {"g_cbj", 0},
               {"g_cgpl", 0},
               {"g_xspl", 0},
               {"g_pjjj", 0},
               {"g_hyj", 0},
               {"g_tj", 0},
               {"g_tjqx", 0},
               {"g_dxdz", 0},
               {"g_iszp", 0},
               {"g_zpjf", 0},
               {"g_sj1", 0},
               {"g_sj2", 0},
               {"g_sj3", 0},
               {"g_sj4", 0},
               {"g_sj5", 0}});
    tx.commit();
}

void createTableColor(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_color"_s, suffix);
    insertRow(database, t,
              {{"color_sn", u"100001"_s}, {"color_name", u"红色"_s}, {"color_jm", u"FXG"_s},
               {"color_date", u"2012-01-01"_s}, {"color_click", 0}});
    insertRow(database, t,
              {{"color_sn", u"100002"_s}, {"color_name", u"蓝色"_s}, {"color_jm", u"MKE B"_s},
               {"color_date", u"2012-01-01"_s}, {"color_click", 0}});
    tx.commit();
}

void createTableDw(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_dw"_s, suffix);
    insertRow(database, t, {{"dw_sn", u"100001"_s}, {"dw_name", u"台"_s}});
    insertRow(database, t, {{"dw_sn", u"100002"_s}, {"dw_name", u"套"_s}});
    tx.commit();
}

void createTableGgxh(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_ggxh"_s, suffix);
    insertRow(database, t, {{"gg_sn", u"100001"_s}, {"gg_name", u"标准型"_s}});
    insertRow(database, t, {{"gg_sn", u"100002"_s}, {"gg_name", u"经济型"_s}});
    tx.commit();
}

void createTableGhsxx(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_ghsxx"_s, suffix);
    insertRow(database, t,
              {{"ghs_sn", u"100001"_s},
               {"ghs_name", u"普通供货商"_s},
               {"ghs_jm", u"PTGHS"_s},
               {"ghs_lxr", kEmpty},
               {"ghs_tele", kEmpty},
               {"ghs_address", kEmpty},
               {"ghs_note", u"普通供货商为一些零碎的,不固定的商品供货商"_s},
               {"ghs_lwje", 0},
               {"ghs_default", 1},
               {"ghs_pl", 0},
               {"ghs_forbid", 0},
               {"gt_name", kEmpty},
               {"z_name", kEmpty}});
    tx.commit();
}

void createTableImport(QSqlDatabase database)
{
    // The vocabulary of the spreadsheet imports: a workbook column whose
    // header equals i_fieldname fills i_fieldid of i_tablename.
    static const char *const rows[][3] = {
        {"g_sn", "商品编号", "jxc_goods"},       {"g_name", "商品名称", "jxc_goods"},
        {"dw_name", "单位", "jxc_goods"},        {"gg_name", "规格型号", "jxc_goods"},
        {"color_name", "颜色", "jxc_goods"},     {"g_jj", "预设进价", "jxc_goods"},
        {"g_sj", "预设售价", "jxc_goods"},       {"g_sj1", "一级价格", "jxc_goods"},
        {"g_sj2", "二级价格", "jxc_goods"},      {"g_sj3", "三级价格", "jxc_goods"},
        {"g_sj4", "四级价格", "jxc_goods"},      {"g_sj5", "五级价格", "jxc_goods"},
        {"g_lsj", "零售价", "jxc_goods"},        {"g_pjjj", "成本均价", "jxc_goods"},
        {"g_hyj", "成本总额", "jxc_goods"},      {"g_zdkc", "最低库存", "jxc_goods"},
        {"g_kc", "期初库存", "jxc_goods"},       {"g_sptm", "商品条码", "jxc_goods"},
        {"hj_name", "所在货架", "jxc_goods"},    {"g_sccs", "生产厂商", "jxc_goods"},
        {"g_bz", "备注", "jxc_goods"},           {"ghs_name", "供货商名称", "jxc_ghsxx"},
        {"ghs_lxr", "联系人", "jxc_ghsxx"},      {"ghs_tele", "联系电话", "jxc_ghsxx"},
        {"ghs_lwje", "期初应付", "jxc_ghsxx"},   {"gt_name", "供货商类型", "jxc_ghsxx"},
        {"z_name", "所属地区", "jxc_ghsxx"},     {"ghs_address", "联系地址", "jxc_ghsxx"},
        {"ghs_note", "备注", "jxc_ghsxx"},       {"kh_name", "客户名称", "jxc_khxx"},
        {"kh_lxr", "联系人", "jxc_khxx"},        {"kh_tele", "联系电话", "jxc_khxx"},
        {"kh_lwje", "期初应收", "jxc_khxx"},     {"kt_name", "客户类型", "jxc_khxx"},
        {"z_name", "所属地区", "jxc_khxx"},      {"kh_address", "联系地址", "jxc_khxx"},
        {"kh_note", "备注", "jxc_khxx"},
    };
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_import"_s, QString());
    for (const auto &r : rows)
        insertRow(database, t,
                  {{"i_fieldid", QString::fromUtf8(r[0])},
                   {"i_fieldname", QString::fromUtf8(r[1])},
                   {"i_tablename", QString::fromUtf8(r[2])}});
    tx.commit();
}

void createTableImportChk(QSqlDatabase database) { rebuildOnly(database, "jxc_importchk", QString()); }

void createTableImportData(QSqlDatabase database) { rebuildOnly(database, "jxc_importdata", QString()); }

void createTableGhsType(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_ghstype"_s, suffix);
    insertRow(database, t, {{"gt_sn", u"100001"_s}, {"gt_name", u"A级供货商"_s}, {"gt_default", 0}});
    insertRow(database, t, {{"gt_sn", u"100002"_s}, {"gt_name", u"B级供货商"_s}, {"gt_default", 0}});
    insertRow(database, t, {{"gt_sn", u"100003"_s}, {"gt_name", u"C级供货商"_s}, {"gt_default", 0}});
    tx.commit();
}

void createTableZone(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_zone"_s, suffix);
    insertRow(database, t, {{"z_sn", u"100001"_s}, {"z_name", u"省会地区"_s}, {"z_jm", u"SHDQ"_s}, {"z_default", 0}});
    insertRow(database, t, {{"z_sn", u"100002"_s}, {"z_name", u"地市区域"_s}, {"z_jm", u"DSDQ"_s}, {"z_default", 0}});
    insertRow(database, t, {{"z_sn", u"100003"_s}, {"z_name", u"其他区域"_s}, {"z_jm", u"QTDQ"_s}, {"z_default", 0}});
    tx.commit();
}

void createTableKhxx(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_khxx"_s, suffix);
    insertRow(database, t,
              {{"kh_sn", u"100001"_s},
               {"kh_name", u"普通客户"_s},
               {"kh_jm", u"PTKH"_s},
               {"kh_lxr", kEmpty},
               {"kh_tele", kEmpty},
               {"kh_address", kEmpty},
               {"kh_note", kEmpty},
               {"kh_lwje", 0},
               {"kh_default", 1},
               {"kh_pl", 0},
               {"kh_forbid", 0},
               {"kt_name", kEmpty},
               {"z_name", kEmpty},
               {"kt_sn", u"1000"_s}});
    tx.commit();
}

void createTableKhType(QSqlDatabase database, const QString &suffix)
{
    // The customer types are the price levels: "1000" retail, "1001" to
    // "1005" the level prices g_sj1 to g_sj5.
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_khtype"_s, suffix);
    insertRow(database, t, {{"kt_sn", u"1000"_s}, {"kt_name", u"零售客户"_s}, {"kt_default", 0}});
    insertRow(database, t, {{"kt_sn", u"1001"_s}, {"kt_name", u"一级"_s}, {"kt_default", 0}});
    insertRow(database, t, {{"kt_sn", u"1002"_s}, {"kt_name", u"二级"_s}, {"kt_default", 0}});
    insertRow(database, t, {{"kt_sn", u"1003"_s}, {"kt_name", u"三级"_s}, {"kt_default", 0}});
    insertRow(database, t, {{"kt_sn", u"1004"_s}, {"kt_name", u"四级"_s}, {"kt_default", 0}});
    insertRow(database, t, {{"kt_sn", u"1005"_s}, {"kt_name", u"五级"_s}, {"kt_default", 0}});
    tx.commit();
}

void createTableAdmin(QSqlDatabase database, const QString &suffix)
{
    // The built-in operator logs in with an empty password.
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_admin"_s, suffix);
    insertRow(database, t,
              {{"a_sn", u"100001"_s}, {"a_name", u"admin"_s}, {"r_sn", u"100001"_s}, {"a_pwd", kEmpty},
               {"a_zreoje", 0}});
    tx.commit();
}

void createTableCompany(QSqlDatabase database)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_company"_s, QString());
    insertRow(database, t,
              {{"c_sn", u"100001"_s}, {"c_name", u"澄翊软件"_s}, {"c_jc", u"澄翊软件"_s}, {"c_tele", kServiceTele}});
    tx.commit();
}

void createTableGoodsList(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    rebuildTable(database, u"jxc_goodslist"_s, suffix);
    // The ledger made again loses the triggers that keep its totals: they
    // are made again with the (empty) totals.
    if (suffix.isEmpty() && db::tableExists(database, kLedgerTotalsTable))
        createTableGlhz(database);
    tx.commit();
}

void createTableJhsp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_jhsp", suffix); }
void createTableJhd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_jhd", suffix); }
void createTableTempSpxf(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_tempspxf", suffix);
}
void createTableWxfk(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_wxfk", suffix); }
void createTableWxfkdd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_wxfkdd", suffix); }
void createTableThd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_thd", suffix); }
void createTableThsp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_thsp", suffix); }
void createTableLog(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_log", suffix); }
void createTableLsxssp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_lsxssp", suffix); }
void createTableLsxsd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_lsxsd", suffix); }
void createTableXsthsp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_xsthsp", suffix); }
void createTableXsthd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_xsthd", suffix); }
void createTableBackup(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_backup", suffix); }
void createTableNj(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_nj", suffix); }

void createTableRole(QSqlDatabase database, const QString &suffix)
{
    // The administrator role: every right of every group.
    const QString all(32, QLatin1Char('1'));
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_role"_s, suffix);
    insertRow(database, t,
              {{"r_sn", u"100001"_s},
               {"r_name", u"系统管理员"_s},
               {"cggl", all},
               {"xsgl", all},
               {"kcgl", all},
               {"wlzk", all},
               {"tjgl", all},
               {"rcgl", all},
               {"qtcz", all}});
    tx.commit();
}

void createTableMryt(QSqlDatabase database, const QString &suffix)
{
    static const char *const tips[] = {
        "同一个操作员不可以同时在不同的机器上登录，因为系统要记录下一些操作的操作员。"
        "单据的单号中也有操作员的编号，如果同时登录可能会造成单据号的重复。",
        "商品的自动编号规则：例如商品编号5400012，其中54是该商品的类别号，00012是该类商品的序号，由00001开始向后排。",
        "普通供货商是指那些零散的，或者是因为某种原因不能记录下具体信息的商品供应商，统称为普通供货商。",
        "普通客户是指那些零散的，或者是因为某种原因不能记录下具体信息的客户,统称为普通客户。",
        "系统中默认采用小单位，即以销售时的最小销售单位为准；采购进货时的进货单位也是以最小单位为准。",
        "系统对商品成本价，采用加权平均算法! ",
    };
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_mryt"_s, suffix);
    for (const char *tip : tips)
        insertRow(database, t, {{"mr_ts", QString::fromUtf8(tip)}, {"mr_state", u"0"_s}, {"mr_rq", u"2011-1-1"_s}});
    tx.commit();
}

void createTableXtcs(QSqlDatabase database, const QString &suffix)
{
    // Exactly one row: the default parameters. cs_employdate starts empty, so
    // the next login runs every step of the dated upgrade.
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_xtcs"_s, suffix);
    QStringList cols;
    QStringList marks;
    QVariantList binds;
    for (const Param &p : xtcsParams()) {
        cols.append(p.name);
        marks.append(u"?"_s);
        binds.append(p.value);
    }
    db::run(database, u"insert into %1 (%2) values (%3)"_s.arg(t, cols.join(u","_s), marks.join(u","_s)), binds);
    tx.commit();
}

void createTableDept(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_dept"_s, suffix);
    insertRow(database, t, {{"de_sn", u"100001"_s}, {"de_name", u"默认部门"_s}});
    insertRow(database, t, {{"de_sn", u"100002"_s}, {"de_name", u"生产部"_s}});
    insertRow(database, t, {{"de_sn", u"100003"_s}, {"de_name", u"设备部"_s}});
    insertRow(database, t, {{"de_sn", u"100004"_s}, {"de_name", u"工程部"_s}});
    insertRow(database, t, {{"de_sn", u"100005"_s}, {"de_name", u"其他部门"_s}});
    tx.commit();
}

void createTableYsyfk(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_ysyfk", suffix); }
void createTablePlxx(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_plxx", suffix); }
void createTablePlxxTmp(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_plxxtmp", suffix);
}

void createTableHjxx(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_hjxx"_s, suffix);
    insertRow(database, t,
              {{"hj_sn", u"100001"_s}, {"hj_name", u"默认货架"_s}, {"hj_wz", u"默认位置"_s}, {"hj_flag", u"1"_s}});
    tx.commit();
}

void createTableScrkd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_scrkd", suffix); }
void createTableScrksp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_scrksp", suffix); }
void createTableBmlyd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_bmlyd", suffix); }
void createTableBmlysp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_bmlysp", suffix); }
void createTableKcpd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_kcpd", suffix); }
void createTableKcpdsp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_kcpdsp", suffix); }
void createTableJxchz(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_jxchz", suffix); }
void createTableGlhz(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, kLedgerTotalsTable, suffix);
    if (suffix.isEmpty()) {
        rebuildTable(database, kLedgerTotalsTallyTable, QString());
        rebuildTable(database, kLedgerLastTable, QString());
        // The triggers that keep the totals and their tally, and the totals
        // of the rows the ledger holds already. A server's ledger that was
        // emptied rather than made again (the desks' role changes no
        // structure) keeps its triggers.
        if (!db::onServer(database) || !db::keptTotalsTriggersPresent(database, ledgerTotalsDesign()))
            for (const QString &statement : ledgerTotalsTriggers(database))
                db::run(database, statement);
        rebuildLedgerTotals(database);
    }
    tx.commit();
}
void createTableGlLast(QSqlDatabase database)
{
    Transaction tx(database);
    rebuildTable(database, kLedgerLastTable, QString());
    // A server's ledger keeps its triggers (the desks' role changes no
    // structure).
    if (!db::onServer(database) || !db::keptLastTriggersPresent(database, ledgerLastDesign()))
        for (const QString &statement : ledgerLastTriggers(database))
            db::run(database, statement);
    rebuildLedgerLastRows(database);
    tx.commit();
}
void createTableGlhzTally(QSqlDatabase database)
{
    Transaction tx(database);
    rebuildTable(database, kLedgerTotalsTallyTable, QString());
    fillLedgerTotalsTally(database);
    tx.commit();
}
void createTableKhbj(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_khbj", suffix); }
void createTableTxm(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_txm", suffix); }
void createTableTm(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_tm", suffix); }
void createTableYsyfkDj(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_ysyfk_dj", suffix);
}

void createTableCkxx(QSqlDatabase database, const QString &suffix)
{
    // The main warehouse, default and open to the built-in operator.
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_ckxx"_s, suffix);
    insertRow(database, t,
              {{"ck_sn", u"100001"_s},
               {"ck_name", u"主仓库"_s},
               {"ck_jm", u"ZCK"_s},
               {"ck_fzr", u"仓管员"_s},
               {"ck_aname", u"admin,"_s},
               {"ck_asn", u"100001,"_s},
               {"ck_default", 1},
               {"ck_note", u"各种商品"_s},
               {"ck_pos", 0}});
    tx.commit();
}

void createTableKcsp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_kcsp", suffix); }

void createTableUser(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_user"_s, suffix);
    insertRow(database, t,
              {{"u_sn", u"100001"_s},
               {"u_name", u"默认员工"_s},
               {"u_jm", u"MRYG"_s},
               {"u_duty", kEmpty},
               {"u_tele", kEmpty},
               {"u_address", kEmpty},
               {"u_tc", 0},
               {"u_cgpl", 0},
               {"u_xspl", 0},
               {"u_cg", 1},
               {"u_xs", 1},
               {"u_kc", 1},
               {"ck_sn", u"-1"_s},
               {"ck_name", u"所有仓库"_s},
               {"u_jy", 0},
               {"u_tcfs", 0},
               {"u_zdlr", 0},
               {"u_tctxt", u"按销售额提成"_s}});
    tx.commit();
}

void createTableKcdbd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_kcdbd", suffix); }
void createTableDbsp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_dbsp", suffix); }
void createTableBsd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_bsd", suffix); }
void createTableBssp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_bssp", suffix); }
void createTableByd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_byd", suffix); }
void createTableBysp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_bysp", suffix); }
void createTablePlan(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_plan", suffix); }
void createTablePlanLb(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_planlb", suffix); }
void createTablePlanPl(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_planpl", suffix); }
void createTableScjgd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_scjgd", suffix); }
void createTableScjgdLb(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_scjgdlb", suffix);
}
void createTableScjgdPl(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_scjgdpl", suffix);
}
void createTableScjgdPlTmp(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_scjgdpltmp", suffix);
}

void createTableLsxssptemp(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_lsxssptemp", suffix);
}

// --- whole databases --------------------------------------------------------

void createAllTables(QSqlDatabase database)
{
    Transaction tx(database);
    createTableSkin(database);
    createTableGoodsClass(database);
    createTableGoods(database);
    createTableColor(database);
    createTableDw(database);
    createTableGgxh(database);
    createTableGhsxx(database);
    createTableImport(database);
    createTableImportChk(database);
    createTableImportData(database);
    createTableGhsType(database);
    createTableZone(database);
    createTableKhxx(database);
    createTableKhType(database);
    createTableAdmin(database);
    createTableCompany(database);
    createTableGoodsList(database);
    createTableGlhz(database);
    createTableJhsp(database);
    createTableJhd(database);
    createTableTempSpxf(database);
    createTableWxfk(database);
    createTableWxfkdd(database);
    createTableThd(database);
    createTableThsp(database);
    createTableLog(database);
    createTableLsxssp(database);
    createTableLsxsd(database);
    createTableXsthsp(database);
    createTableXsthd(database);
    createTableBackup(database);
    createTableNj(database);
    createTableRole(database);
    createTableMryt(database);
    createTableXtcs(database);
    createTableDept(database);
    createTableYsyfk(database);
    createTablePlxx(database);
    createTablePlxxTmp(database);
    createTableHjxx(database);
    createTableScrkd(database);
    createTableScrksp(database);
    createTableBmlyd(database);
    createTableBmlysp(database);
    createTableKcpd(database);
    createTableKcpdsp(database);
    createTableJxchz(database);
    createTableKhbj(database);
    createTableTxm(database);
    createTableTm(database);
    createTableYsyfkDj(database);
    createTableCkxx(database);
    createTableKcsp(database);
    createTableUser(database);
    createTableKcdbd(database);
    createTableDbsp(database);
    createTableBsd(database);
    createTableBssp(database);
    createTableByd(database);
    createTableBysp(database);
    createTablePlan(database);
    createTablePlanLb(database);
    createTablePlanPl(database);
    createTableScjgd(database);
    createTableScjgdLb(database);
    createTableScjgdPl(database);
    createTableScjgdPlTmp(database);
    tx.commit();
}

QStringList allTableNames()
{
    QStringList names;
    for (const TableDef &t : designedTables())
        names.append(t.name);
    return names;
}

QString salesAndReturnsTerm(const QString &alias)
{
    return (alias.isEmpty() ? QString() : alias + u'.') + u"gl_flag in ('xs','xt')"_s;
}

QString namedPartnerTerm(const QString &alias)
{
    return (alias.isEmpty() ? QString() : alias + u'.') + u"ghs_sn is not null"_s;
}

QStringList designedColumns(const QString &table)
{
    QStringList names{u"id"_s};
    for (const Column &c : tableDef(table).columns)
        names << c.name;
    return names;
}

QStringList designedIndexStatements(const QString &table)
{
    const TableDef &def = tableDef(table);
    QStringList statements;
    for (const QStringList &cols : def.indexes)
        statements << indexStatement(def.name, cols, false);
    for (const GroupingIndex &g : groupingIndexes(def.name))
        statements << indexStatement(def.name, g.columns, false, g.where);
    for (const UniqueIndex &u : uniqueIndexes(def.name))
        statements << uniqueIndexStatement(def.name, u, false);
    return statements;
}

namespace {

// Lower-case names of the objects of one type in the database.
// The lower-cased names of the set's tables or of its indexes, read through
// the engine layer so that both engines answer.
QSet<QString> objectNames(QSqlDatabase database, const QString &type)
{
    QSet<QString> names;
    for (const QString &name : type == u"table"_s ? db::tableNames(database) : db::indexNames(database))
        names.insert(name.toLower());
    return names;
}

// A unique index cannot be made over rows that repeat where it keeps them
// apart (the comparison is the index's own: the columns' collation, the
// index's condition); the first value that repeats is named.
void refuseRepeatedRows(QSqlDatabase database, const QString &table, const UniqueIndex &u)
{
    const QString cols = u.columns.join(u","_s);
    QSqlQuery q = db::run(
        database, u"select %1 from %2 where %3 group by %1 having count(*)>1 limit 1"_s.arg(cols, table, u.where));
    if (!q.next())
        return;
    QStringList values;
    for (int i = 0; i < u.columns.size(); ++i)
        values << db::fieldText(q, i);
    const QString what = u.repeated.isEmpty() ? u"有不应重复的记录重复（%1）"_s : u.repeated;
    throw RepeatedRowsError(what.arg(values.join(u"，"_s)));
}

// Makes the designed indexes of `def` whose names are not in `present`.
void createIndexesNotIn(QSqlDatabase database, const TableDef &def, const QSet<QString> &present)
{
    // An index over a column the set lacks is left for the structure check
    // that refuses such a set.
    const auto hasColumns = [&](const QStringList &cols) {
        return std::ranges::all_of(
            cols, [&](const QString &c) { return c == u"id"_s || db::columnExists(database, def.name, c); });
    };
    QList<GroupingIndex> plain;
    for (const QStringList &cols : def.indexes)
        plain.append({cols, {}});
    if (db::groupsThroughCoveringIndexes(database))
        plain += groupingIndexes(def.name);
    for (const GroupingIndex &g : std::as_const(plain)) {
        if (!present.contains(indexName(def.name, g.columns).toLower()) && hasColumns(g.columns))
            db::run(database, indexStatement(def.name, g.columns, true, g.where));
    }
    for (const UniqueIndex &u : uniqueIndexes(def.name)) {
        if (present.contains(indexName(def.name, u.columns).toLower()) || !hasColumns(u.columns))
            continue;
        refuseRepeatedRows(database, def.name, u);
        db::run(database, uniqueIndexStatement(def.name, u, true));
    }
}

} // namespace

void createMissingIndexes(QSqlDatabase database, const QString &table)
{
    const TableDef &def = tableDef(table);
    if (!db::tableExists(database, def.name))
        return;
    createIndexesNotIn(database, def, objectNames(database, u"index"_s));
}

void createMissingDesignedIndexes(QSqlDatabase database)
{
    const QSet<QString> tables = objectNames(database, u"table"_s);
    const QSet<QString> present = objectNames(database, u"index"_s);
    for (const TableDef &def : designedTables()) {
        if (tables.contains(def.name.toLower()))
            createIndexesNotIn(database, def, present);
    }
}

void setDesignedFillFactors(QSqlDatabase database)
{
    const QSet<QString> tables = objectNames(database, u"table"_s);
    for (const TableDef &def : designedTables()) {
        const int designed = fillFactor(def.name);
        if (tables.contains(def.name.toLower()) && db::tableFillFactor(database, def.name) != designed)
            db::setTableFillFactor(database, def.name, designed);
    }
}

QString columnDefinition(const QString &table, const QString &column)
{
    for (const Column &c : tableDef(table).columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.decl;
    throw AppError(u"列 %1.%2 不在数据库结构中"_s.arg(table, column));
}

QString columnDefinition(const QSqlDatabase &database, const QString &table, const QString &column)
{
    return db::declaredColumnType(database, columnDefinition(table, column));
}

void prepareServerDatabase(QSqlDatabase database)
{
    // A file's connections register their functions themselves.
    if (!db::onServer(database))
        return;
    // Only the owner of a set database makes or replaces its objects; the
    // desks' role finds them made (its login compared them with these).
    if (db::databaseOwner(database) != db::sessionRole(database))
        return;
    Transaction tx(database);
    // Case-insensitive codes and names (a trusted extension: the owner of
    // the database may add it without superuser rights).
    db::run(database, u"CREATE EXTENSION IF NOT EXISTS citext"_s);
    for (const QString &sql : serverFunctionStatements())
        db::run(database, sql);
    tx.commit();
}

void createServerAccountSet(QSqlDatabase database)
{
    Transaction tx(database);
    prepareServerDatabase(database);
    createAllTables(database);
    createTableLsxssptemp(database);
    tx.commit();
}

void createAccountSetDatabase(const QString &path)
{
    buildNewDatabase(path, [](QSqlDatabase database) {
        createAllTables(database);
        createTableLsxssptemp(database);
    });
}

void createMasterDatabase(const QString &path)
{
    buildNewDatabase(path, [](QSqlDatabase database) {
        db::run(database, u"create table jxc_xtzt (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "zt_sn VARCHAR(8) COLLATE NOCASE, zt_name NVARCHAR(32) COLLATE NOCASE, "
                          "zt_default BOOLEAN, zt_forbid BOOLEAN, zt_note NVARCHAR(32), "
                          "zt_dbname VARCHAR(64), zt_dbpwd VARCHAR(32))"_s);
        db::run(database,
                u"insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                "values (?,?,?,?,?,?,?)"_s,
                {QString::fromLatin1(kBuiltInSetCode), u"默认帐套"_s, 1, 0, kEmpty,
                 QString::fromLatin1(kBuiltInSetDbName), kEmpty});
    });
}

void ensureDefaultDatabases()
{
    // The books are the owner's alone, also in a folder made before.
    makeOwnerOnlyFolder(db::dataFolder());
    if (!QFileInfo::exists(db::masterDatabasePath()))
        createMasterDatabase(db::masterDatabasePath());
    const QString setPath = db::dataFolder() + QLatin1Char('/') + QString::fromLatin1(kBuiltInSetDbName);
    if (!QFileInfo::exists(setPath))
        createAccountSetDatabase(setPath);
}

} // namespace jxc::schema
