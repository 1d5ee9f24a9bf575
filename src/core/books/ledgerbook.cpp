#include "core/books/ledgerbook.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/db/engine.h"
#include "core/db/worktable.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <algorithm>
#include <cmath>
#include <limits>

namespace jxc {

namespace {

constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

// A stored number; NULL reads as 0 for the walk.
double num(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

bool same(double a, double b) { return a == b; }  // NaN never equals

QVariant optional(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)); }


bool sameCode(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The stock change of a goods and warehouse: quantity and sold quantity as
// sums kept to their six decimals, and the cost when `withCost`.
QString stockChange(bool withCost)
{
    static const QString sums = QStringLiteral("kc_sl=%1,kc_xssl=%2")
                                    .arg(db::storedSum(QStringLiteral("coalesce(kc_sl,0)+?")),
                                         db::storedSum(QStringLiteral("coalesce(kc_xssl,0)+?")));
    static const QString plain = QStringLiteral("update jxc_kcsp set %1 where ck_sn=? and g_sn=?").arg(sums);
    static const QString costed = QStringLiteral("update jxc_kcsp set %1,kc_cbj=? where ck_sn=? and g_sn=?").arg(sums);
    return withCost ? costed : plain;
}

// Rows of a walk: running values as stored and as computed.
const QString kWalkColumns =
    QStringLiteral("id,gl_kdrq,gl_flag,gl_sl,gl_zje,gl_dj,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje,gl_cbj");
constexpr int kWalkCbjColumn = 11;

} // namespace

struct LedgerBook::Row {
    qint64 id = 0;
    QString flag;
    QString date;  // gl_kdrq, kept only where new rows are placed among them
    double q = 0, z = 0, p = 0;
    double c = 0;  // gl_cbj: the cost price of a sale or customer return
    // as stored
    double sqsl = kNull, sqje = kNull, kc = kNull, pjjj = kNull, kczje = kNull;
    // as computed by the last walk
    double nsqsl = 0, nsqje = 0, nkc = 0, npjjj = 0, nkczje = 0;
};

// A row about to be inserted: what its walk needs.
struct LedgerBook::NewRow {
    QString gSn;
    QString ckSn;
    QString date;
    QString flag;
    double q = 0, z = 0, p = 0;
    double c = 0;  // gl_cbj
};

struct LedgerBook::Walk {
    QString gSn;
    QString ckSn;
    QString fromDate;
    QSet<qint64> excluded;
    bool hasStart = false;
    LedgerState start;
    std::vector<Row> rows;
    bool computed = false;
    double finalAverage = 0;
    bool dirty = false;
};

namespace {

// A stored number as it stands, NaN for NULL (so a NULL is always rewritten).
double storedAt(const db::StatementCache::Rows &q, int column) { return q.isNull(column) ? kNull : q.number(column); }

// Reads one row of a walk query whose columns start at `first` (kWalkColumns order).
void readRow(const db::StatementCache::Rows &q, int first, double &sqsl, double &sqje, double &kc, double &pjjj,
             double &kczje)
{
    sqsl = storedAt(q, first + 6);
    sqje = storedAt(q, first + 7);
    kc = storedAt(q, first + 8);
    pjjj = storedAt(q, first + 9);
    kczje = storedAt(q, first + 10);
}

// A list of texts as the JSON array json_each(?) reads (both engines).
QString jsonList(const QStringList &items)
{
    QJsonArray a;
    for (const QString &i : items)
        a.append(i);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// A double bound where the row has no value.
QVariant noNumber() { return QVariant(QMetaType(QMetaType::Double)); }

} // namespace

LedgerBook::LedgerBook(QSqlDatabase database)
    : m_db(database), m_params(CostParams::fromContext()), m_checker(ctx().gAdminName),
      m_today(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))), m_statements(database)
{
}

LedgerBook::~LedgerBook() = default;

QSqlQuery &LedgerBook::exec(const QString &sql, const QVariantList &binds) { return m_statements.exec(sql, binds); }

db::StatementCache::Rows LedgerBook::read(const QString &sql, const QVariantList &binds)
{
    return m_statements.read(sql, binds);
}

qint64 LedgerBook::insert(const QString &sql, const QVariantList &binds) { return m_statements.insert(sql, binds); }

int LedgerBook::write(const QString &sql, const QVariantList &binds) { return m_statements.write(sql, binds); }

int LedgerBook::writeMany(const QString &sql, const QVariantList &binds) { return db::writeRows(m_statements, sql, binds); }

int LedgerBook::writeManyInPieces(const QString &sql, int columns, const QVariantList &binds)
{
    return db::writeRowsInPieces(m_statements, sql, columns, binds);
}

QVariant LedgerBook::value(const QString &sql, const QVariantList &binds) { return m_statements.value(sql, binds); }

LedgerBook::PairKey LedgerBook::pairKey(const QString &gSn, const QString &ckSn)
{
    // Codes compare without regard to case, as the schema declares them.
    return {gSn.toLower(), ckSn.toLower()};
}

namespace {

// The columns of a new ledger row and, per row, the values bound for them;
// the descriptive copies come from the goods row `d`.
const QString kColumnList = QStringLiteral(
    "gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,"
    "gl_dj,gl_sl,gl_zje,gl_lr,gl_cbj,gl_zcb,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,"
    "gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,t_ph,t_zp,t_scrq,g_xlh,ck_sn,ck_name,"
    "u_name,id2,gl_djh2");
const QString kInsertColumns = QStringLiteral("insert into jxc_goodslist (%1) ").arg(kColumnList);
constexpr int kInsertBinds = 27;

} // namespace

void LedgerBook::appendInsertBinds(const LedgerRowInput &r, QVariantList &binds) const
{
    const double sysl = r.sysl ? *r.sysl : std::fabs(r.sl);
    binds << r.flag << r.djh << r.kdrq << r.gSn << r.dj << r.sl << r.zje << r.lr << optional(r.cbj)
          << optional(r.zcb) << r.aName << r.partnerSn << r.partnerName << sysl << r.fdmc << r.note
          << optional(r.provisionalAverage) << (r.checker.isEmpty() ? m_checker : r.checker)
          << (r.chkrq.isEmpty() ? m_today : r.chkrq) << r.tPh << r.tZp << r.tScrq << r.gXlh << r.ckSn << r.uSn
          << (r.id2 ? QVariant(*r.id2) : QVariant(QMetaType(QMetaType::LongLong))) << r.djh2;
}

qint64 LedgerBook::insertRow(const LedgerRowInput &r)
{
    flushPair(pairKey(r.gSn, r.ckSn));
    static const QString sql = kInsertColumns + QStringLiteral(
        "select ?,?,?,?,d.g_name,d.g_jm,d.dw_name,d.gg_name,d.color_name,"
        "?,?,?,?,?,?,?,?,?,?,?,0,?,"
        "0,coalesce(?,d.g_pjjj),0,?,?,0,0,?,?,?,?,?,"
        "(select ck_name from jxc_ckxx where ck_sn=? limit 1),"
        "(select u_name from jxc_user where u_sn=? limit 1),?,? "
        "from (select 1) x left join (select * from jxc_goods where g_sn=? limit 1) d on 1=1");
    QVariantList binds;
    binds.reserve(kInsertBinds + 2);
    appendInsertBinds(r, binds);
    binds.insert(24, r.ckSn);  // ck_sn and the warehouse name's lookup
    binds << r.gSn;
    return insert(sql, binds);
}

struct LedgerBook::Placed {
    std::shared_ptr<Walk> walk;  // null for a row no walk takes
    size_t position = 0;
};

std::vector<LedgerBook::Placed> LedgerBook::walkNewRows(const std::vector<NewRow> &rows, std::vector<double> *running)
{
    // The new rows of each goods and warehouse, in the order given.
    QHash<PairKey, std::vector<size_t>> byPair;
    std::vector<PairKey> pairOrder;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (sameCode(rows[i].gSn, kPseudoGoods))
            continue;
        const PairKey key = pairKey(rows[i].gSn, rows[i].ckSn);
        auto it = byPair.find(key);
        if (it == byPair.end()) {
            it = byPair.insert(key, {});
            pairOrder.push_back(key);
        }
        it->push_back(i);
    }
    std::vector<Placed> placed(rows.size());
    // The walks these rows join, written as they stand and read afresh,
    // all of them by one write and one read.
    {
        std::vector<Walk *> flushed;
        std::vector<std::shared_ptr<Walk>> keep;
        for (const PairKey &key : pairOrder) {
            const auto it = m_walks.constFind(key);
            if (it == m_walks.constEnd())
                continue;
            if ((*it)->dirty)
                flushed.push_back(it->get());
            keep.push_back(*it);
            m_walks.remove(key);
        }
        writeWalks(flushed);
    }
    std::vector<std::shared_ptr<Walk>> fresh;
    std::vector<Walk *> toLoad;
    for (const PairKey &key : pairOrder) {
        const std::vector<size_t> &mine = byPair[key];
        auto w = std::make_shared<Walk>();
        w->gSn = rows[mine.front()].gSn;
        w->ckSn = rows[mine.front()].ckSn;
        w->fromDate = rows[mine.front()].date;
        for (size_t i : mine)
            w->fromDate = std::min(w->fromDate, rows[i].date);
        fresh.push_back(w);
        toLoad.push_back(w.get());
    }
    loadWalks(toLoad);
    for (size_t pairAt = 0; pairAt < pairOrder.size(); ++pairAt) {
        const PairKey &key = pairOrder[pairAt];
        const std::vector<size_t> &mine = byPair[key];
        const std::shared_ptr<Walk> &w = fresh[pairAt];
        // A new row follows every stored row of its date and earlier ones
        // (its id is the greatest), and the new rows keep their order among
        // themselves within a date: the walk's order by date and id.
        std::vector<size_t> ordered = mine;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [&rows](size_t a, size_t b) { return rows[a].date < rows[b].date; });
        std::vector<Row> merged;
        merged.reserve(w->rows.size() + ordered.size());
        size_t next = 0;
        for (size_t i : ordered) {
            while (next < w->rows.size() && w->rows[next].date <= rows[i].date)
                merged.push_back(std::move(w->rows[next++]));
            Row r;
            r.flag = rows[i].flag.trimmed().toLower();
            r.date = rows[i].date;
            r.q = rows[i].q;
            r.z = rows[i].z;
            r.p = rows[i].p;
            r.c = rows[i].c;
            placed[i] = {w, merged.size()};
            merged.push_back(std::move(r));
        }
        while (next < w->rows.size())
            merged.push_back(std::move(w->rows[next++]));
        w->rows = std::move(merged);
        compute(*w);
        m_walks.insert(key, w);
    }
    if (running) {
        running->assign(rows.size() * 5, kNull);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!placed[i].walk)
                continue;
            const Row &r = placed[i].walk->rows[placed[i].position];
            double *v = running->data() + i * 5;
            v[0] = r.nsqsl;
            v[1] = r.nsqje;
            v[2] = r.nkc;
            v[3] = r.npjjj;
            v[4] = r.nkczje;
        }
    }
    return placed;
}

std::vector<qint64> LedgerBook::insertWalkedRows(const QString &sql, const QVariantList &binds,
                                                 const std::vector<qint64> &keys, const std::vector<double> &running,
                                                 std::vector<Placed> &placed)
{
    // One statement under the set's lock: its rows draw their ids one after
    // another, in the select's order.
    db::StatementCache::Inserted inserted;
    {
        const db::RowValues values(m_db, keys, running, 5);
        inserted = m_statements.insertRows(sql, binds);
    }
    const qint64 last = inserted.lastId;
    if (inserted.rows != qint64(placed.size()))
        throw DbError(QStringLiteral("账本行写入数目不符"), m_db.databaseName(), sql);
    std::vector<qint64> ids(placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        ids[i] = last - qint64(placed.size() - 1 - i);
        if (!placed[i].walk)
            continue;
        // Written with the values just computed: nothing left to write.
        Row &r = placed[i].walk->rows[placed[i].position];
        r.id = ids[i];
        r.sqsl = r.nsqsl;
        r.sqje = r.nsqje;
        r.kc = r.nkc;
        r.pjjj = r.npjjj;
        r.kczje = r.nkczje;
    }
    return ids;
}

std::vector<qint64> LedgerBook::insertRowsWalked(const std::vector<LedgerRowInput> &input)
{
    if (input.empty())
        return {};
    std::vector<NewRow> rows;
    rows.reserve(input.size());
    for (const LedgerRowInput &r : input)
        rows.push_back({r.gSn, r.ckSn, r.kdrq, r.flag, r.sl, r.zje, r.dj, r.cbj.value_or(0)});
    std::vector<double> running;
    std::vector<Placed> placed = walkNewRows(rows, &running);
    // The rows are staged in a temporary table with the values insertRow()
    // binds (a statement of a few binds each: binding thousands of values to
    // one statement costs more than it saves), then inserted by one
    // statement that takes each row's running values from its walk by the
    // row's place in the stage (insertRow()'s values for a row no walk takes).
    // Its last column is gl_dzl.
    static const QString columns = [] {
        QStringList c;
        for (int i = 1; i <= kInsertBinds + 1; ++i)
            c << QStringLiteral("c%1").arg(i);
        return c.join(QLatin1Char(','));
    }();
    // A server's column has the type of the values appendInsertBinds()
    // gives, and gl_dzl's. The stage lives within the write's transaction
    // (the count of the rows the insert wrote checks that all of them were
    // there).
    static const QList<QPair<QString, QString>> typed = [] {
        const char *types[] = {"text", "text", "text", "text", "float8", "float8", "float8", "float8", "float8",
                               "float8", "text", "text", "text", "float8", "text", "text", "float8", "text",
                               "text", "text", "text", "text", "text", "text", "text", "bigint", "text", "float8"};
        static_assert(std::size(types) == kInsertBinds + 1);
        QList<QPair<QString, QString>> c;
        for (int i = 1; i <= kInsertBinds + 1; ++i)
            c.append({QStringLiteral("c%1").arg(i), QLatin1String(types[i - 1])});
        return c;
    }();
    write(db::stageTableStatement(m_db, QStringLiteral("jxc_ledgerstage"), QStringLiteral("seq"), typed));
    write(QStringLiteral("delete from temp.jxc_ledgerstage"));
    // The stage is filled in pieces within the bound-value limit.
    static const QString stage = QStringLiteral("insert into temp.jxc_ledgerstage (seq,%1) values %2").arg(columns, QStringLiteral("%1"));
    constexpr int kStageColumns = kInsertBinds + 2;
    std::vector<qint64> keys;
    keys.reserve(input.size());
    QVariantList binds;
    for (size_t i = 0; i < input.size(); ++i) {
        keys.push_back(qint64(i) + 1);
        binds << keys.back();
        appendInsertBinds(input[i], binds);
        binds << (input[i].dzl ? QVariant(*input[i].dzl) : QVariant(QMetaType(QMetaType::Double)));
    }
    writeManyInPieces(stage, kStageColumns, binds);
    static const QString sql = QStringLiteral("insert into jxc_goodslist (%1,gl_dzl) ").arg(kColumnList) + QStringLiteral(
        "select s.c1,s.c2,s.c3,s.c4,d.g_name,d.g_jm,d.dw_name,d.gg_name,d.color_name,"
        "s.c5,s.c6,s.c7,s.c8,s.c9,s.c10,s.c11,s.c12,s.c13,s.c14,s.c15,0,s.c16,"
        "coalesce(jxc_row_value(s.seq,3),0),coalesce(jxc_row_value(s.seq,4),s.c17,d.g_pjjj),"
        "coalesce(jxc_row_value(s.seq,5),0),s.c18,s.c19,coalesce(jxc_row_value(s.seq,1),0),"
        "coalesce(jxc_row_value(s.seq,2),0),s.c20,s.c21,s.c22,s.c23,s.c24,"
        "(select ck_name from jxc_ckxx where ck_sn=s.c24 limit 1),"
        "(select u_name from jxc_user where u_sn=s.c25 limit 1),s.c26,s.c27,s.c28 "
        "from temp.jxc_ledgerstage s left join jxc_goods d on d.rowid=(select rowid from jxc_goods where g_sn=s.c4 "
        "limit 1) order by s.seq");
    const std::vector<qint64> ids = insertWalkedRows(sql, {}, keys, running, placed);
    write(QStringLiteral("delete from temp.jxc_ledgerstage"));
    return ids;
}

namespace {

// The expressions of a select list, split at its top-level commas.
QStringList splitExpressions(const QString &list)
{
    QStringList out;
    int depth = 0;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            out << list.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    out << list.mid(start).trimmed();
    return out;
}

} // namespace

std::vector<LedgerBook::SelectedRow> LedgerBook::insertSelectedWalked(const QString &columns, const QString &exprs,
                                                                      const QString &from, const QString &key,
                                                                      const QVariantList &binds,
                                                                      const QStringList &also)
{
    const QStringList names = columns.split(QLatin1Char(','));
    QStringList expressions = splitExpressions(exprs);
    auto at = [&names, &expressions, &exprs](const QString &name) {
        const qsizetype i = names.indexOf(name);
        if (i < 0 || names.size() != expressions.size())
            throw DbError(QStringLiteral("账本行缺少列 %1").arg(name), QString(), exprs);
        return i;
    };
    // What a walk needs, and the columns asked for, read first.
    const QStringList walkColumns{QStringLiteral("g_sn"), QStringLiteral("ck_sn"), QStringLiteral("gl_kdrq"),
                                  QStringLiteral("gl_flag"), QStringLiteral("gl_sl"), QStringLiteral("gl_zje"),
                                  QStringLiteral("gl_dj")};
    QStringList readList;
    for (const QString &c : walkColumns + also)
        readList << expressions.at(at(c));
    // The cost price, where the rows carry one: a sale's or customer
    // return's first row starts its walk at it.
    const bool withCost = names.contains(QStringLiteral("gl_cbj"));
    readList << (withCost ? expressions.at(at(QStringLiteral("gl_cbj"))) : QStringLiteral("0"));
    const int costColumn = int(readList.size()) - 1;
    std::vector<NewRow> rows;
    std::vector<SelectedRow> out;
    std::vector<qint64> keys;
    readList << key;
    const int keyColumn = int(readList.size()) - 1;
    for (auto q = read(QStringLiteral("select %1 %2 order by %3").arg(readList.join(QLatin1Char(',')), from, key), binds);
         q.next();) {
        keys.push_back(q.integer(keyColumn));
        rows.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.number(4), q.number(5), q.number(6),
                        q.number(costColumn)});
        SelectedRow r{0, q.text(0), q.text(1), q.text(2), q.number(4), q.number(6), {}};
        for (int c = 0; c < also.size(); ++c)
            r.also << q.value(int(walkColumns.size()) + c);
        out.push_back(std::move(r));
    }
    if (rows.empty())
        return out;
    if (std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<qint64>()) != keys.end())
        throw DbError(QStringLiteral("账本行的键不唯一"), m_db.databaseName(), from);
    std::vector<double> running;
    std::vector<Placed> placed = walkNewRows(rows, &running);
    // The running values come from the walks by the rows' keys; a row no
    // walk takes keeps the select's own value.
    const char *runningColumns[] = {"gl_sqsl", "gl_sqje", "gl_kc", "gl_pjjj", "gl_kczje"};
    for (int k = 0; k < 5; ++k) {
        QString &e = expressions[at(QLatin1String(runningColumns[k]))];
        e = QStringLiteral("coalesce(jxc_row_value(%1,%2),%3)").arg(key).arg(k + 1).arg(e);
    }
    const QString sql = QStringLiteral("insert into jxc_goodslist (%1) select %2 %3 order by %4")
                            .arg(columns, expressions.join(QLatin1Char(',')), from, key);
    const std::vector<qint64> ids = insertWalkedRows(sql, binds, keys, running, placed);
    for (size_t i = 0; i < out.size(); ++i)
        out[i].id = ids[i];
    return out;
}

void LedgerBook::noteStockCost(const QString &gSn, const QString &ckSn, double cost)
{
    const PairKey key = pairKey(gSn, ckSn);
    m_pendingCosts.remove(key);
    m_writtenCosts.insert(key, cost);
}

bool LedgerBook::addStock(const QString &gSn, const QString &ckSn, double dq, double dSold, double costIfNew)
{
    const PairKey key = pairKey(gSn, ckSn);
    const auto pending = m_pendingCosts.constFind(key);
    const bool withCost = pending != m_pendingCosts.constEnd();
    const double cost = withCost ? pending->average : costIfNew;
    const int changed = withCost ? write(stockChange(true), {dq, dSold, cost, ckSn, gSn})
                                 : write(stockChange(false), {dq, dSold, ckSn, gSn});
    bool inserted = false;
    if (changed == 0) {
        write(QStringLiteral("insert into jxc_kcsp (kc_sl,kc_cbj,kc_xssl,g_sn,ck_sn) values (?,?,?,?,?)"),
              {dq, cost, dSold, gSn, ckSn});
        inserted = true;
    }
    if (withCost || inserted)
        m_writtenCosts.insert(key, cost);
    m_pendingCosts.remove(key);
    return inserted;
}

void LedgerBook::changeStock(const QString &gSn, const QString &ckSn, double dq, double dSold)
{
    const PairKey key = pairKey(gSn, ckSn);
    const auto pending = m_pendingCosts.constFind(key);
    if (pending != m_pendingCosts.constEnd()) {
        write(stockChange(true), {dq, dSold, pending->average, ckSn, gSn});
        m_writtenCosts.insert(key, pending->average);
        m_pendingCosts.remove(key);
    } else {
        write(stockChange(false), {dq, dSold, ckSn, gSn});
    }
}

namespace {

// Takes one row of a walk read (kWalkColumns from column `f`): a row of an
// earlier date is a candidate start, a later one a row of the walk.
template<typename WalkT, typename RowT>
void takeWalkRow(WalkT &w, const db::StatementCache::Rows &q, int f, bool &earlierRows)
{
    const qint64 id = q.integer(f);
    if (q.text(f + 1) < w.fromDate) {
        earlierRows = true;
        if (!w.excluded.contains(id)) {
            w.hasStart = true;
            w.start = {q.number(f + 8), q.number(f + 9), q.number(f + 10)};
        }
        return;
    }
    if (w.excluded.contains(id))
        return;
    RowT r;
    r.id = id;
    r.flag = q.text(f + 2).trimmed().toLower();
    r.date = q.text(f + 1);
    r.q = q.number(f + 3);
    r.z = q.number(f + 4);
    r.p = q.number(f + 5);
    r.c = q.number(f + kWalkCbjColumn);
    readRow(q, f, r.sqsl, r.sqje, r.kc, r.pjjj, r.kczje);
    w.rows.push_back(std::move(r));
}

} // namespace

void LedgerBook::loadWalk(Walk &w)
{
    // One read: the rows from the start date on, and those of the last
    // earlier date, whose last row (rows being left out aside) is the start.
    auto q = read(QStringLiteral("select %1 from jxc_goodslist where g_sn=? and ck_sn=? and gl_kdrq>=coalesce("
                                       "(select max(gl_kdrq) from jxc_goodslist where g_sn=? and ck_sn=? and gl_kdrq<?),?) "
                                       "order by gl_kdrq,id")
                            .arg(kWalkColumns),
                        {w.gSn, w.ckSn, w.gSn, w.ckSn, w.fromDate, w.fromDate});
    bool earlierRows = false;
    while (q.next())
        takeWalkRow<Walk, Row>(w, q, 0, earlierRows);
    q.finish();
    if (earlierRows && !w.hasStart)
        loadEarlierStart(w);
}

void LedgerBook::loadWalks(const std::vector<Walk *> &walks)
{
    if (walks.size() <= 1) {
        for (Walk *w : walks)
            loadWalk(*w);
        return;
    }
    // The goods, warehouses and start dates as three lists of one place
    // each; every pair's rows as loadWalk() reads them, the pairs by their
    // places (the date compared as the ledger's text).
    QStringList goods, warehouses, dates;
    for (const Walk *w : walks) {
        goods << w->gSn;
        warehouses << w->ckSn;
        dates << w->fromDate;
    }
    QStringList columns;
    for (const QString &c : kWalkColumns.split(QLatin1Char(',')))
        columns << QStringLiteral("x.") + c;
    // The lists first, then for each pair a seek of the ledger's index on
    // goods, warehouse and date for its last earlier date and one for its
    // rows from there (db::rowsForEachJoin): never a read of the whole
    // ledger, nor a look for the earlier date per row of the pair.
    static const QString pairRows = QStringLiteral(
        "x.g_sn=g.value and x.ck_sn=c.value and x.gl_kdrq>=coalesce((select max(y.gl_kdrq) from jxc_goodslist y "
        "where y.g_sn=g.value and y.ck_sn=c.value and y.gl_kdrq<cast(d.value as text)),cast(d.value as text))");
    auto q = read(QStringLiteral("select g.key,%1 from json_each(?) g cross join json_each(?) c cross join "
                                 "json_each(?) d%2 where c.key=g.key and d.key=g.key order by g.key,x.gl_kdrq,x.id")
                      .arg(columns.join(QLatin1Char(',')),
                           db::rowsForEachJoin(database(), QStringLiteral("jxc_goodslist"), QStringLiteral("x"), pairRows)),
                  {jsonList(goods), jsonList(warehouses), jsonList(dates)});
    std::vector<char> earlier(walks.size(), 0);
    while (q.next()) {
        const qint64 at = q.integer(0);
        if (at < 0 || at >= qint64(walks.size()))
            continue;
        bool earlierRows = false;
        takeWalkRow<Walk, Row>(*walks[size_t(at)], q, 1, earlierRows);
        if (earlierRows)
            earlier[size_t(at)] = 1;
    }
    q.finish();
    for (size_t i = 0; i < walks.size(); ++i)
        if (earlier[i] && !walks[i]->hasStart)
            loadEarlierStart(*walks[i]);
}

void LedgerBook::loadEarlierStart(Walk &w)
{
    // Every row of the last earlier date is left out: look further back.
    auto s = read(QStringLiteral("select id,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=? and "
                                       "ck_sn=? and gl_kdrq<? order by gl_kdrq desc,id desc"),
                        {w.gSn, w.ckSn, w.fromDate});
    while (s.next()) {
        if (w.excluded.contains(s.integer(0)))
            continue;
        w.hasStart = true;
        w.start = {s.number(1), s.number(2), s.number(3)};
        break;
    }
    s.finish();
}

void LedgerBook::preloadDocument(const QString &djh, qint64 fromId, const QSet<qint64> &excluded)
{
    // The pairs and their start dates in one read, then the walks of all of
    // them by another.
    struct Pair {
        QString gSn;
        QString ckSn;
        QString date;
    };
    std::vector<Pair> pairs;
    for (auto q = read(QStringLiteral("select g_sn,ck_sn,min(gl_kdrq) from jxc_goodslist where gl_djh=? and id>=? "
                                      "and g_sn<>? group by g_sn,ck_sn"),
                       {djh, fromId, kPseudoGoods});
         q.next();)
        pairs.push_back({q.text(0), q.text(1), q.text(2)});
    std::vector<Walk *> toLoad;
    for (const Pair &p : pairs) {
        const PairKey key = pairKey(p.gSn, p.ckSn);
        if (m_walks.contains(key))
            continue;  // walked already in this book: that walk stands
        auto w = std::make_shared<Walk>();
        w->gSn = p.gSn;
        w->ckSn = p.ckSn;
        w->fromDate = p.date;
        w->excluded = excluded;
        toLoad.push_back(w.get());
        m_walks.insert(key, w);
    }
    loadWalks(toLoad);
}

void LedgerBook::preloadRows(const std::vector<LedgerRowInput> &rows, const QSet<qint64> &excluded)
{
    std::vector<Walk *> toLoad;
    QHash<PairKey, Walk *> fresh;
    for (const LedgerRowInput &r : rows) {
        if (r.gSn.compare(kPseudoGoods, Qt::CaseInsensitive) == 0)
            continue;
        const PairKey key = pairKey(r.gSn, r.ckSn);
        if (Walk *w = fresh.value(key)) {
            if (r.kdrq < w->fromDate)
                w->fromDate = r.kdrq;
            continue;
        }
        if (m_walks.contains(key))
            continue;  // walked already in this book: that walk stands
        auto w = std::make_shared<Walk>();
        w->gSn = r.gSn;
        w->ckSn = r.ckSn;
        w->fromDate = r.kdrq;
        w->excluded = excluded;
        toLoad.push_back(w.get());
        fresh.insert(key, w.get());
        m_walks.insert(key, w);
    }
    loadWalks(toLoad);
}

void LedgerBook::compute(Walk &w)
{
    // A goods and warehouse without an earlier row starts empty, at the cost
    // its first row was booked at: a start taken from the rows themselves,
    // which no posting moves, so a walk over the same rows always gives the
    // same values (the goods' g_pjjj, which every posting rewrites, would
    // feed each walk's result into the next one), and a first movement out
    // of an empty stock is valued at its cost, not at nothing.
    LedgerState s = w.hasStart ? w.start : LedgerState{};
    if (!w.hasStart && !w.rows.empty()) {
        const Row &first = w.rows.front();
        s.average = walkStartAverage(first.flag, first.p, first.c);
    }
    for (Row &r : w.rows) {
        r.nsqsl = s.quantity;
        r.nsqje = s.value;
        s = ledgerStep(s, r.flag, r.q, r.z, r.p, m_params);
        r.nkc = s.quantity;
        r.npjjj = s.average;
        r.nkczje = s.value;
    }
    w.computed = true;
    w.finalAverage = s.average;
    w.dirty = true;
}

void LedgerBook::writeRows(std::vector<Row> &rows)
{
    // The changed rows by one statement per rowsPerStatement() rows, keyed
    // by id, each value bound as a single row's update would bind it.
    constexpr int kColumns = 6;
    static const QString head = QStringLiteral(
        "update jxc_goodslist set gl_sqsl=cast(v.column2 as real),gl_sqje=cast(v.column3 as real),"
        "gl_pjjj=cast(v.column4 as real),gl_kc=cast(v.column5 as real),gl_kczje=cast(v.column6 as real) "
        "from (values %1) as v where jxc_goodslist.id=v.column1");
    QVariantList binds;
    for (Row &r : rows) {
        if (same(r.sqsl, r.nsqsl) && same(r.sqje, r.nsqje) && same(r.pjjj, r.npjjj) && same(r.kc, r.nkc)
            && same(r.kczje, r.nkczje))
            continue;  // unchanged rows are left as they are
        binds << r.id << r.nsqsl << r.nsqje << r.npjjj << r.nkc << r.nkczje;
        r.sqsl = r.nsqsl;
        r.sqje = r.nsqje;
        r.pjjj = r.npjjj;
        r.kc = r.nkc;
        r.kczje = r.nkczje;
    }
    db::writeRowsInPieces(m_statements, head, kColumns, binds);
}

void LedgerBook::writeWalks(const std::vector<Walk *> &walks)
{
    // The rows of all the walks in one list (in walk order), written
    // together; each walk is clean afterwards.
    std::vector<Row> all;
    std::vector<std::pair<Walk *, size_t>> taken;
    for (Walk *w : walks) {
        if (!w->dirty)
            continue;
        taken.emplace_back(w, w->rows.size());
        for (Row &r : w->rows)
            all.push_back(r);
    }
    if (all.empty())
        return;
    writeRows(all);
    size_t at = 0;
    for (auto &[w, n] : taken) {
        for (size_t i = 0; i < n; ++i)
            w->rows[i] = std::move(all[at++]);
        w->dirty = false;
    }
}

void LedgerBook::flushPair(const PairKey &key)
{
    auto it = m_walks.find(key);
    if (it == m_walks.end())
        return;
    writeWalks({it->get()});
    m_walks.erase(it);
}

void LedgerBook::setPendingCost(const PairKey &key, const QString &gSn, const QString &ckSn, double average)
{
    if (m_params.fixedCost)
        return;
    const auto written = m_writtenCosts.constFind(key);
    if (written != m_writtenCosts.constEnd() && same(*written, average)) {
        m_pendingCosts.remove(key);
        return;
    }
    m_pendingCosts.insert(key, {gSn, ckSn, average});
}

void LedgerBook::flushCostsOf(const QString &gSn) { writePendingCosts(gSn); }

struct LedgerBook::StockRow {
    qint64 id = 0;  // 0: a row to insert
    QString gSn;
    QString ckSn;
    double sl = 0, cbj = 0, xssl = 0;
    bool cbjNull = true;
    bool changed = false;
    bool costSet = false;
};

std::vector<std::vector<LedgerBook::StockRow>>
LedgerBook::readStockRows(const std::vector<PairKey> &pairs, const std::vector<std::pair<QString, QString>> &codes)
{
    std::vector<std::vector<StockRow>> out(pairs.size());
    if (pairs.empty())
        return out;
    QStringList goods, warehouses;
    for (const auto &[g, c] : codes) {
        goods << g;
        warehouses << c;
    }
    auto q = read(QStringLiteral("select g.key,k.id,k.kc_sl,k.kc_cbj,k.kc_xssl,k.g_sn,k.ck_sn from json_each(?) g "
                                 "cross join json_each(?) c cross join jxc_kcsp k where c.key=g.key and "
                                 "k.g_sn=g.value and k.ck_sn=c.value order by g.key,k.id"),
                  {jsonList(goods), jsonList(warehouses)});
    while (q.next()) {
        const qint64 at = q.integer(0);
        if (at < 0 || at >= qint64(pairs.size()))
            continue;
        StockRow r;
        r.id = q.integer(1);
        r.sl = q.number(2);
        r.cbjNull = q.isNull(3);
        r.cbj = q.number(3);
        r.xssl = q.number(4);
        r.gSn = q.text(5);
        r.ckSn = q.text(6);
        out[size_t(at)].push_back(std::move(r));
    }
    return out;
}

void LedgerBook::writeStockRows(const std::vector<StockRow *> &rows)
{
    // Changed rows by id, then the new ones in their order.
    constexpr int kColumns = 5;
    static const QString update = QStringLiteral(
        "update jxc_kcsp set kc_sl=cast(v.column2 as real),kc_xssl=cast(v.column3 as real),"
        "kc_cbj=case when v.column5=1 then cast(v.column4 as real) else kc_cbj end "
        "from (values %1) as v where jxc_kcsp.id=v.column1");
    static const QString costOnly = QStringLiteral(
        "update jxc_kcsp set kc_cbj=cast(v.column2 as real) from (values %1) as v where jxc_kcsp.id=v.column1");
    static const QString insert =
        QStringLiteral("insert into jxc_kcsp (kc_sl,kc_cbj,kc_xssl,g_sn,ck_sn) values %1");
    std::vector<const StockRow *> changed, costs, fresh;
    for (const StockRow *r : rows) {
        if (r->id == 0)
            fresh.push_back(r);
        else if (r->changed)
            changed.push_back(r);
        else if (r->costSet)
            costs.push_back(r);
    }
    QVariantList binds;
    for (const StockRow *r : changed)
        binds << r->id << r->sl << r->xssl << (r->cbjNull ? noNumber() : QVariant(r->cbj)) << int(r->costSet);
    writeManyInPieces(update, kColumns, binds);
    binds.clear();
    for (const StockRow *r : costs)
        binds << r->id << (r->cbjNull ? noNumber() : QVariant(r->cbj));
    writeManyInPieces(costOnly, 2, binds);
    binds.clear();
    for (const StockRow *r : fresh)
        binds << r->sl << (r->cbjNull ? noNumber() : QVariant(r->cbj)) << r->xssl << r->gSn << r->ckSn;
    writeManyInPieces(insert, kColumns, binds);
}

void LedgerBook::writePendingCosts(const QString &gSn)
{
    // The stock rows of the pending costs by one read, their costs by one
    // write.
    std::vector<PairKey> pairs;
    std::vector<std::pair<QString, QString>> codes;
    std::vector<double> averages;
    for (auto it = m_pendingCosts.begin(); it != m_pendingCosts.end();) {
        if (!gSn.isEmpty() && !sameCode(it->gSn, gSn)) {
            ++it;
            continue;
        }
        pairs.push_back(it.key());
        codes.emplace_back(it->gSn, it->ckSn);
        averages.push_back(it->average);
        m_writtenCosts.insert(it.key(), it->average);
        it = m_pendingCosts.erase(it);
    }
    if (pairs.empty())
        return;
    if (pairs.size() == 1) {
        write(QStringLiteral("update jxc_kcsp set kc_cbj=? where ck_sn=? and g_sn=?"),
              {averages.front(), codes.front().second, codes.front().first});
        return;
    }
    std::vector<std::vector<StockRow>> found = readStockRows(pairs, codes);
    std::vector<StockRow *> rows;
    for (size_t i = 0; i < found.size(); ++i)
        for (StockRow &r : found[i]) {
            r.cbj = averages[i];
            r.cbjNull = false;
            r.costSet = true;
            rows.push_back(&r);
        }
    writeStockRows(rows);
}

void LedgerBook::applySteps(const std::vector<StockStep> &steps, const QString &counter)
{
    // Each goods' average is read once, after every stock change: right
    // when no stock of the goods changes after its last re-averaging step.
    QHash<QString, qsizetype> lastStock, lastAverage;
    for (qsizetype i = 0; i < qsizetype(steps.size()); ++i) {
        const StockStep &s = steps[size_t(i)];
        if (s.stock)
            lastStock.insert(s.gSn.toLower(), i);
        if (s.goods && s.reaverage)
            lastAverage.insert(s.gSn.toLower(), i);
    }
    for (auto it = lastAverage.constBegin(); it != lastAverage.constEnd(); ++it)
        if (lastStock.value(it.key(), -1) > it.value())
            return applyStepsOneByOne(steps, counter);

    // The stock rows of the steps' pairs, and of the pending costs of the
    // goods re-averaged (written before the averages are read).
    std::vector<PairKey> pairs;
    std::vector<std::pair<QString, QString>> codes;
    QHash<PairKey, size_t> pairAt;
    const auto addPair = [&](const QString &g, const QString &c) {
        const PairKey key = pairKey(g, c);
        if (pairAt.contains(key))
            return;
        pairAt.insert(key, pairs.size());
        pairs.push_back(key);
        codes.emplace_back(g, c);
    };
    for (const StockStep &s : steps)
        if (s.stock)
            addPair(s.gSn, s.ckSn);
    for (auto it = m_pendingCosts.constBegin(); it != m_pendingCosts.constEnd(); ++it)
        if (lastAverage.contains(it->gSn.toLower()))
            addPair(it->gSn, it->ckSn);
    std::vector<std::vector<StockRow>> stock = readStockRows(pairs, codes);
    std::vector<std::unique_ptr<StockRow>> inserted;
    std::vector<StockRow *> touched;
    QSet<StockRow *> seen;
    const auto touch = [&](StockRow *r) {
        if (!seen.contains(r)) {
            seen.insert(r);
            touched.push_back(r);
        }
    };
    for (const StockStep &s : steps) {
        if (!s.stock)
            continue;
        const PairKey key = pairKey(s.gSn, s.ckSn);
        std::vector<StockRow> &rows = stock[pairAt.value(key)];
        const auto pending = m_pendingCosts.constFind(key);
        const bool withCost = pending != m_pendingCosts.constEnd();
        const double cost = storedNumber(withCost ? pending->average : s.costIfNew);
        bool insertedNow = false;
        if (!rows.empty()) {
            // kc_sl and kc_xssl as stored sums of the bound (stored) steps.
            for (StockRow &r : rows) {
                r.sl = storedNumber(r.sl + storedNumber(s.dq));
                r.xssl = storedNumber(r.xssl + storedNumber(s.dSold));
                if (withCost) {
                    r.cbj = cost;
                    r.cbjNull = false;
                    r.costSet = true;
                }
                r.changed = true;
                touch(r.id == 0 ? nullptr : &r);
            }
        } else if (s.insertIfMissing) {
            StockRow r;
            r.gSn = s.gSn;
            r.ckSn = s.ckSn;
            r.sl = storedNumber(s.dq);
            r.cbj = cost;
            r.cbjNull = false;
            r.xssl = storedNumber(s.dSold);
            r.changed = true;
            rows.push_back(r);
            insertedNow = true;
        }
        if (withCost || insertedNow)
            m_writtenCosts.insert(key, withCost ? pending->average : s.costIfNew);
        m_pendingCosts.remove(key);
    }
    // The pending costs of the goods re-averaged, on their stock rows.
    for (auto it = m_pendingCosts.begin(); it != m_pendingCosts.end();) {
        if (!lastAverage.contains(it->gSn.toLower())) {
            ++it;
            continue;
        }
        for (StockRow &r : stock[pairAt.value(it.key())]) {
            r.cbj = storedNumber(it->average);
            r.cbjNull = false;
            r.costSet = true;
            if (r.id != 0)
                touch(&r);
        }
        m_writtenCosts.insert(it.key(), it->average);
        it = m_pendingCosts.erase(it);
    }
    // New rows go in the order their pairs first appear.
    touched.erase(std::remove(touched.begin(), touched.end(), nullptr), touched.end());
    for (std::vector<StockRow> &rows : stock)
        for (StockRow &r : rows)
            if (r.id == 0)
                touched.push_back(&r);
    writeStockRows(touched);

    // The goods rows, and the stock sums of each goods as goodsAverage()
    // reads them.
    QStringList goodsCodes;
    QHash<QString, qsizetype> goodsAt;
    for (const StockStep &s : steps)
        if (s.goods && !goodsAt.contains(s.gSn.toLower())) {
            goodsAt.insert(s.gSn.toLower(), goodsCodes.size());
            goodsCodes << s.gSn;
        }
    if (goodsCodes.isEmpty())
        return;
    struct GoodsRow {
        qint64 id = 0;
        double kc = 0;
        double quantity = 0;
        double amount = 0;
    };
    std::vector<std::vector<GoodsRow>> goodsRows(size_t(goodsCodes.size()));
    for (auto q = read(QStringLiteral("select g.key,d.id,d.g_kc,(select sum(kc_sl) from jxc_kcsp k where k.g_sn=g.value),"
                                      "(select sum(coalesce(kc_cbj,0)*kc_sl) from jxc_kcsp k where k.g_sn=g.value) "
                                      "from json_each(?) g join jxc_goods d on d.g_sn=g.value order by g.key,d.id"),
                       {jsonList(goodsCodes)});
         q.next();) {
        const qint64 at = q.integer(0);
        if (at < 0 || at >= goodsCodes.size())
            continue;
        goodsRows[size_t(at)].push_back({q.integer(1), q.number(2), q.number(3), q.number(4)});
    }
    struct GoodsChange {
        double kc = 0;
        bool counted = false;
        int counter = 0;
        bool cost = false;
        double lastCost = 0;
        bool supplier = false;
        QString supplierSn;
        bool average = false;
        double averageValue = 0;
    };
    // Per goods: the stock sum step by step (each goods row from its own
    // total), the counter, and the last values of the rest.
    std::vector<std::vector<GoodsChange>> changes(goodsRows.size());
    for (size_t i = 0; i < goodsRows.size(); ++i) {
        for (const GoodsRow &g : goodsRows[i]) {
            GoodsChange c;
            c.kc = g.kc;
            changes[i].push_back(c);
        }
    }
    for (const StockStep &s : steps) {
        if (!s.goods)
            continue;
        const size_t at = size_t(goodsAt.value(s.gSn.toLower()));
        std::optional<double> average;
        if (s.reaverage) {
            // As goodsAverage() reads it: every stock change of the goods is
            // made by now (checked above).
            const GoodsRow *g = goodsRows[at].empty() ? nullptr : &goodsRows[at].front();
            const double quantity = g ? g->quantity : 0;
            const double amount = g ? g->amount : 0;
            average = roundToDecimals(quantity, m_params.cbjs) == 0
                ? s.unitPrice
                : std::fabs(roundToDecimals(amount / quantity, m_params.xsws));
        }
        for (GoodsChange &c : changes[at]) {
            c.kc = storedNumber(c.kc + storedNumber(s.goodsDelta));
            if (s.count) {
                c.counted = true;
                c.counter += s.counterDelta;
            }
            if (s.lastCost) {
                c.cost = true;
                c.lastCost = *s.lastCost;
            }
            if (s.supplier) {
                c.supplier = true;
                c.supplierSn = *s.supplier;
            }
            if (average) {
                c.average = true;
                c.averageValue = *average;
            }
        }
    }
    constexpr int kColumns = 10;
    const QString sql = QStringLiteral("update jxc_goods set g_kc=cast(v.column2 as real),%1"
                                       "g_scjj=case when v.column4=1 then cast(v.column5 as real) else g_scjj end,"
                                       "ghs_sn=case when v.column6=1 then v.column7 else ghs_sn end,"
                                       "g_pjjj=case when v.column8=1 then cast(v.column9 as real) else g_pjjj end "
                                       "from (values %2) as v where jxc_goods.id=v.column1")
                            .arg(counter.isEmpty() ? QString()
                                                   : QStringLiteral("%1=case when v.column10=1 then "
                                                                    "coalesce(%1,0)+v.column3 else %1 end,")
                                                         .arg(counter));
    QVariantList binds;
    for (size_t i = 0; i < goodsRows.size(); ++i) {
        for (size_t j = 0; j < goodsRows[i].size(); ++j) {
            const GoodsChange &c = changes[i][j];
            binds << goodsRows[i][j].id << c.kc << c.counter << int(c.cost) << (c.cost ? QVariant(c.lastCost) : noNumber())
                  << int(c.supplier) << (c.supplier ? QVariant(c.supplierSn) : QVariant(QString()))
                  << int(c.average) << (c.average ? QVariant(c.averageValue) : noNumber()) << int(c.counted);
        }
    }
    db::writeRowsInPieces(m_statements, sql, kColumns, binds);
}

void LedgerBook::applyStepsOneByOne(const std::vector<StockStep> &steps, const QString &counter)
{
    for (const StockStep &s : steps) {
        if (s.stock) {
            if (s.insertIfMissing)
                addStock(s.gSn, s.ckSn, s.dq, s.dSold, s.costIfNew);
            else
                changeStock(s.gSn, s.ckSn, s.dq, s.dSold);
        }
        if (!s.goods)
            continue;
        QString sql = QStringLiteral("update jxc_goods set g_kc=") + db::storedSum(QStringLiteral("coalesce(g_kc,0)+?"));
        QVariantList binds{s.goodsDelta};
        if (!counter.isEmpty() && s.count) {
            sql += QStringLiteral(",%1=coalesce(%1,0)+?").arg(counter);
            binds << s.counterDelta;
        }
        if (s.lastCost) {
            sql += QStringLiteral(",g_scjj=?");
            binds << *s.lastCost;
        }
        if (s.supplier) {
            sql += QStringLiteral(",ghs_sn=?");
            binds << *s.supplier;
        }
        if (s.reaverage)
            sql += QLatin1Char(',') + goodsAverageAssignment(s.gSn, s.unitPrice, binds);
        binds << s.gSn;
        write(sql + QStringLiteral(" where g_sn=?"), binds);
    }
}

double LedgerBook::recalc(const QString &gSn, const QString &ckSn, const QString &fromDate,
                          const QSet<qint64> &excluded)
{
    const PairKey key = pairKey(gSn, ckSn);
    auto it = m_walks.find(key);
    if (it != m_walks.end() && ((*it)->fromDate != fromDate || (*it)->excluded != excluded)) {
        // Another start: the walk reads the ledger as stored.
        flushPair(key);
        it = m_walks.end();
    }
    if (it == m_walks.end()) {
        auto w = std::make_shared<Walk>();
        w->gSn = gSn;
        w->ckSn = ckSn;
        w->fromDate = fromDate;
        w->excluded = excluded;
        loadWalk(*w);
        it = m_walks.insert(key, w);
    }
    Walk &w = **it;
    if (!w.computed)
        compute(w);
    if (!w.hasStart && w.rows.empty()) {
        // No ledger row left at all (the cancel of its only document): the
        // stock row's cost is the goods' average, as for a new stock row.
        m_walkedEmpty.insert(gSn.toLower());
        const double average = num(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn=? limit 1"), {gSn}));
        setPendingCost(key, gSn, ckSn, average);
        return average;
    }
    setPendingCost(key, gSn, ckSn, w.finalAverage);
    return w.finalAverage;
}

bool LedgerBook::recalcRow(qint64 rowId, RecalcMode mode)
{
    auto q = read(QStringLiteral("select g_sn,ck_sn,gl_kdrq from jxc_goodslist where id=?"), {rowId});
    if (!q.next()) {
        q.finish();
        return false;
    }
    const QString gSn = q.text(0);
    const QString ckSn = q.text(1);
    const QString date = q.text(2);
    q.finish();
    QSet<qint64> excluded;
    if (mode == RecalcMode::ExcludeRow)
        excluded.insert(rowId);
    recalc(gSn, ckSn, date, excluded);
    return true;
}

void LedgerBook::recalcAll() { recalcFrom(QString(), QString()); }

void LedgerBook::recalcFrom(const QString &fromDate, const QString &ckSn, const std::function<void(qint64)> &walked)
{
    qint64 rowsWalked = 0;
    finish();
    // kc_cbj as stored, with the ids of the stock rows: only stock rows
    // whose cost changes are written, by id.
    struct StoredCost {
        std::vector<qint64> ids;
        double cost = kNull;
    };
    QHash<PairKey, StoredCost> stockCosts;
    {
        auto q = ckSn.isEmpty()
            ? read(QStringLiteral("select id,g_sn,ck_sn,kc_cbj from jxc_kcsp order by id"))
            : read(QStringLiteral("select id,g_sn,ck_sn,kc_cbj from jxc_kcsp where ck_sn=? order by id"), {ckSn});
        while (q.next()) {
            StoredCost &c = stockCosts[pairKey(q.text(1), q.text(2))];
            c.ids.push_back(q.integer(0));
            c.cost = storedAt(q, 3);
        }
        q.finish();
    }
    // The ledger is read a page at a time in index order, each page from
    // where the last one ended (a keyset, so no read passes over the rows
    // before it), and each page is written after its read is finished. A
    // page ends at a whole goods and warehouse: the rows of the pair a page
    // cuts go to the next one. Each page is read along the goods index, not
    // sorted out of the rows left.
    const db::IndexOrderScope ordered(database());
    // Each page's changed rows are staged and joined to the ledger by id:
    // looked up one by one, not by a read of the whole ledger per page.
    const db::KeyLookupScope lookedUp(database());
    constexpr qint64 kPageRows = 20000;
    struct Pair {
        QString gSn;
        QString ckSn;
        std::vector<Row> rows;
    };
    // From a date on (and in one warehouse): only the rows from that date
    // are walked, each pair from its last earlier row. Without a date every
    // row is walked (a comparison with no date would let none through).
    QString filter;
    QVariantList filterBinds;
    if (!fromDate.isEmpty()) {
        filter = QStringLiteral(" and gl_kdrq>=?");
        filterBinds << fromDate;
    }
    if (!ckSn.isEmpty()) {
        filter += QStringLiteral(" and ck_sn=?");
        filterBinds << ckSn;
    }
    const QString startSql = QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=? and ck_sn=? "
                                            "and gl_kdrq<? order by gl_kdrq desc,id desc limit 1");
    // From a date on, each pair starts from its last row before the date: a
    // read a pair, unless no row of the ledger (in the warehouse) is dated
    // before it, as when the walk starts at the first day (one seek of the
    // date index says so).
    bool earlierRows = false;
    if (!fromDate.isEmpty()) {
        QVariantList binds;
        if (!ckSn.isEmpty())
            binds << ckSn;
        binds << fromDate;
        // The first date by the date index (a seek whatever the planner
        // knows of the ledger), compared with the date.
        auto q = read(ckSn.isEmpty()
                          ? QStringLiteral("select 1 from (select min(gl_kdrq) as d from jxc_goodslist) m where m.d<?")
                          : QStringLiteral("select 1 from (select min(gl_kdrq) as d from jxc_goodslist where ck_sn=?) m "
                                           "where m.d<?"),
                      binds);
        earlierRows = q.next();
        q.finish();
    }
    const QString firstPage = QStringLiteral("select g_sn,ck_sn,%1 from jxc_goodslist where g_sn<>?%2 "
                                             "order by g_sn,ck_sn,gl_kdrq,id limit ?")
                                  .arg(kWalkColumns, filter);
    const QString nextPage = QStringLiteral("select g_sn,ck_sn,%1 from jxc_goodslist where g_sn<>? and "
                                            "(g_sn,ck_sn)>(?,?)%2 order by g_sn,ck_sn,gl_kdrq,id limit ?")
                                 .arg(kWalkColumns, filter);
    const QString onePair = QStringLiteral("select g_sn,ck_sn,%1 from jxc_goodslist where g_sn=? and ck_sn=?%2 "
                                           "order by gl_kdrq,id")
                                .arg(kWalkColumns, filter);
    const auto takeRows = [](db::StatementCache::Rows &q, std::vector<Pair> &pairs) {
        qint64 count = 0;
        while (q.next()) {
            const QString g = q.text(0);
            const QString c = q.text(1);
            if (pairs.empty() || !sameCode(pairs.back().gSn, g) || !sameCode(pairs.back().ckSn, c))
                pairs.push_back({g, c, {}});
            Row r;
            r.id = q.integer(2);
            r.flag = q.text(4).trimmed().toLower();
            r.q = q.number(5);
            r.z = q.number(6);
            r.p = q.number(7);
            r.c = q.number(2 + kWalkCbjColumn);
            readRow(q, 2, r.sqsl, r.sqje, r.kc, r.pjjj, r.kczje);
            pairs.back().rows.push_back(std::move(r));
            ++count;
        }
        q.finish();
        return count;
    };
    QString afterGoods, afterWarehouse;
    bool first = true;
    std::vector<Row> changed;
    for (;;) {
        std::vector<Pair> pairs;
        qint64 count = 0;
        {
            auto q = first ? read(firstPage, QVariantList{kPseudoGoods} + filterBinds + QVariantList{kPageRows})
                           : read(nextPage, QVariantList{kPseudoGoods, afterGoods, afterWarehouse} + filterBinds
                                                + QVariantList{kPageRows});
            count = takeRows(q, pairs);
        }
        const bool more = count == kPageRows;
        if (more && !pairs.empty()) {
            if (pairs.size() > 1) {
                pairs.pop_back();  // cut by the page: read whole with the next one
            } else {
                // One pair fills the page: its rows whole by a read of their own.
                const QString g = pairs.front().gSn;
                const QString c = pairs.front().ckSn;
                pairs.clear();
                auto q = read(onePair, QVariantList{g, c} + filterBinds);
                takeRows(q, pairs);
            }
        }
        for (Pair &p : pairs) {
            Walk w;
            w.rows = std::move(p.rows);
            if (earlierRows) {
                auto s = read(startSql, {p.gSn, p.ckSn, fromDate});
                if (s.next()) {
                    w.hasStart = true;
                    w.start = {s.number(0), s.number(1), s.number(2)};
                }
                s.finish();
            }
            compute(w);
            for (Row &r : w.rows)
                if (!(same(r.sqsl, r.nsqsl) && same(r.sqje, r.nsqje) && same(r.pjjj, r.npjjj) && same(r.kc, r.nkc)
                      && same(r.kczje, r.nkczje)))
                    changed.push_back(std::move(r));
            const PairKey key = pairKey(p.gSn, p.ckSn);
            const auto cost = stockCosts.constFind(key);
            if (cost != stockCosts.constEnd() && !same(cost->cost, w.finalAverage))
                setPendingCost(key, p.gSn, p.ckSn, w.finalAverage);
            rowsWalked += qint64(w.rows.size());
            if (walked)
                walked(rowsWalked);
        }
        // The page's changed rows and stock costs, by a few statements; the
        // rows in id order, the order the ledger's rows were stored in, so
        // that the write goes through the ledger's pages once, in order.
        std::sort(changed.begin(), changed.end(), [](const Row &a, const Row &b) { return a.id < b.id; });
        writeRows(changed);
        changed.clear();
        std::vector<StockRow> costRows;
        for (auto it = m_pendingCosts.begin(); it != m_pendingCosts.end(); it = m_pendingCosts.erase(it)) {
            for (const qint64 id : stockCosts.value(it.key()).ids) {
                StockRow r;
                r.id = id;
                r.cbj = it->average;
                r.cbjNull = false;
                r.costSet = true;
                costRows.push_back(r);
            }
            m_writtenCosts.insert(it.key(), it->average);
        }
        std::vector<StockRow *> costPointers;
        for (StockRow &r : costRows)
            costPointers.push_back(&r);
        writeStockRows(costPointers);
        if (!more || pairs.empty())
            break;
        afterGoods = pairs.back().gSn;
        afterWarehouse = pairs.back().ckSn;
        first = false;
    }
    if (fromDate.isEmpty() || m_params.fixedCost)
        return;
    // A pair without rows from the date on keeps the average of its last
    // earlier row as its stock cost.
    QString sql = QStringLiteral(
        "update jxc_kcsp set kc_cbj=(select x.gl_pjjj from jxc_goodslist x where x.g_sn=jxc_kcsp.g_sn and "
        "x.ck_sn=jxc_kcsp.ck_sn and x.gl_kdrq<? order by x.gl_kdrq desc,x.id desc limit 1) "
        "where g_sn<>? and not exists (select 1 from jxc_goodslist y where y.g_sn=jxc_kcsp.g_sn and "
        "y.ck_sn=jxc_kcsp.ck_sn and y.gl_kdrq>=?) and coalesce(kc_cbj,-1e300)<>coalesce((select x.gl_pjjj from "
        "jxc_goodslist x where x.g_sn=jxc_kcsp.g_sn and x.ck_sn=jxc_kcsp.ck_sn and x.gl_kdrq<? "
        "order by x.gl_kdrq desc,x.id desc limit 1),coalesce(kc_cbj,-1e300))");
    QVariantList binds{fromDate, kPseudoGoods, fromDate, fromDate};
    if (!ckSn.isEmpty()) {
        sql += QStringLiteral(" and ck_sn=?");
        binds << ckSn;
    }
    exec(sql, binds);
}

double LedgerBook::goodsAverage(const QString &gSn, double unitPrice)
{
    flushCostsOf(gSn);
    // The stock-weighted average of kc_cbj over all warehouses; the stock sum
    // is compared after rounding to the quantity decimals, so stock that nets
    // to zero counts as none, and then the unit price is taken. The quotient
    // is rounded here, in double, to the double nearest the decimal result:
    // SQLite's round() can land one unit in the last place beside it.
    auto q = read(QStringLiteral("select sum(kc_sl),sum(coalesce(kc_cbj,0)*kc_sl) from jxc_kcsp where g_sn=?"), {gSn});
    double quantity = 0;
    double amount = 0;
    if (q.next()) {
        quantity = q.number(0);
        amount = q.number(1);
    }
    q.finish();
    return averageOfStock(quantity, amount, unitPrice);
}

double LedgerBook::averageOfStock(double quantity, double amount, double unitPrice) const
{
    if (roundToDecimals(quantity, m_params.cbjs) == 0)
        return unitPrice;
    return std::fabs(roundToDecimals(amount / quantity, m_params.xsws));
}

QString LedgerBook::goodsAverageAssignment(const QString &gSn, double unitPrice, QVariantList &binds)
{
    binds << goodsAverage(gSn, unitPrice);
    return QStringLiteral("g_pjjj=?");
}

void LedgerBook::finish()
{
    std::vector<Walk *> walks;
    for (auto &w : m_walks)
        walks.push_back(w.get());
    writeWalks(walks);
    m_walks.clear();
    writePendingCosts();
}

void LedgerBook::finishCostsOnly()
{
    m_walks.clear();
    writePendingCosts();
}

} // namespace jxc
