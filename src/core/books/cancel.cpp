#include "core/books/cancel.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/books/kcpdlock.h"
#include "core/books/ledgerbook.h"
#include "core/books/partnerledger.h"
#include "core/db/db.h"
#include "core/db/worktable.h"
#include "core/db/statementcache.h"

#include <QSqlRecord>

#include <QHash>
#include <QSqlQuery>
#include <cmath>
#include <vector>

namespace jxc {

namespace {

// err_msg of a payment record written while its outcome was unknown.
const QString kScanPaymentPendingText = QStringLiteral("需要查询");

enum class StockAt { Header, Row };
enum class Extra { None, LaterBusiness, Scrap, Returns };

// One member of the family: its right, its checker rule, its header, its
// guards and what each of its ledger rows takes back.
struct CancelDef {
    QString rightGroup;
    int rightPosition = 0;
    QString rightRefusal;
    QString checkerGroup;     // '' for members without the checker rule
    QString header;
    QStringList lines;        // its line tables
    QString status;
    QString checker;
    QString chkrq;
    QString date;             // '' when the header's date is not needed
    QString partner;          // '' for documents without partner-ledger row
    QString partnerKind;
    bool countLock = true;
    QString shortageType;     // '' for none
    Extra extra = Extra::None;
    bool countConfirmation = false;  // the stock count's own confirmation text
    // per ledger row, q = gl_sl
    StockAt stockAt = StockAt::Row;
    int stockSign = -1;       // kc_sl += stockSign * q
    bool soldBack = false;    // kc_xssl -= q
    int goodsSign = 0;        // g_kc += goodsSign * q (0: goods totals unchanged)
    QString counter;          // g_cgpl / g_xspl, or ''
    int counterDelta = 0;
    bool average = false;     // g_pjjj re-averaged over the warehouses
    bool returnedQuantity = false;  // the requisition line's ly_hhsl += q
    bool planProgress = false;
    bool scanPayments = false;  // a sale: its scan-code payments are looked at
    QString log;              // the log line is this text + the number
};

CancelDef cggl(int position, const QString &refusal, const QString &header, const QString &lines,
               const QString &prefix)
{
    CancelDef d;
    d.rightGroup = QStringLiteral("cggl");
    d.rightPosition = position;
    d.rightRefusal = refusal;
    d.checkerGroup = QStringLiteral("cggl");
    d.header = header;
    d.lines = QStringList{lines};
    d.status = prefix + QStringLiteral("_status");
    d.checker = prefix + QStringLiteral("_checker");
    d.chkrq = prefix + QStringLiteral("_chkrq");
    return d;
}

CancelDef xsgl(int position, const QString &refusal, const QString &header, const QString &lines,
               const QString &prefix)
{
    CancelDef d = cggl(position, refusal, header, lines, prefix);
    d.rightGroup = QStringLiteral("xsgl");
    d.checkerGroup = QStringLiteral("xsgl");
    return d;
}

CancelDef stockDoc(const QString &group, int position, const QString &refusal, const QString &header,
                   const QString &lines, const QString &prefix)
{
    CancelDef d = cggl(position, refusal, header, lines, prefix);
    d.rightGroup = group;
    d.checkerGroup.clear();
    return d;
}

const CancelDef &cgjhDef()
{
    static const CancelDef d = [] {
        CancelDef d = cggl(12, QStringLiteral("您没有取消审核采购进货单的权限！"), QStringLiteral("jxc_jhd"),
                           QStringLiteral("jxc_jhsp"), QStringLiteral("j"));
        d.date = QStringLiteral("j_jhrq");
        d.partner = QStringLiteral("ghs_sn");
        d.partnerKind = kPartnerSupplier;
        d.shortageType = QStringLiteral("CJ");
        d.stockAt = StockAt::Header;
        d.goodsSign = -1;
        d.counter = QStringLiteral("g_cgpl");
        d.counterDelta = -1;
        d.average = true;
        d.log = QStringLiteral("取消审核采购入库单：");
        return d;
    }();
    return d;
}

const CancelDef &cgthDef()
{
    static const CancelDef d = [] {
        CancelDef d = cggl(13, QStringLiteral("您没有取消审核采购退货单的权限！"), QStringLiteral("jxc_thd"),
                           QStringLiteral("jxc_thsp"), QStringLiteral("th"));
        d.date = QStringLiteral("th_thrq");
        d.partner = QStringLiteral("ghs_sn");
        d.partnerKind = kPartnerSupplier;
        d.goodsSign = -1;
        d.counter = QStringLiteral("g_cgpl");
        d.counterDelta = 1;
        d.average = true;
        d.log = QStringLiteral("取消审核采购退货单：");
        return d;
    }();
    return d;
}

CancelDef productionReceipt(int position, const QString &refusal, const QString &log)
{
    CancelDef d =
        cggl(position, refusal, QStringLiteral("jxc_scrkd"), QStringLiteral("jxc_scrksp"), QStringLiteral("sc"));
    d.stockAt = StockAt::Header;
    d.goodsSign = -1;
    d.average = true;
    d.log = log;
    return d;
}

const CancelDef &scrkDef()
{
    static const CancelDef d = [] {
        CancelDef d = productionReceipt(14, QStringLiteral("您没有取消审核生产入库单的权限！"),
                                        QStringLiteral("取消审核生产入库单："));
        d.shortageType = QStringLiteral("SC");
        return d;
    }();
    return d;
}

const CancelDef &sctkDef()
{
    static const CancelDef d = productionReceipt(15, QStringLiteral("您没有取消审核生产退库单的权限！"),
                                                 QStringLiteral("取消审核次品返工单："));
    return d;
}

const CancelDef &spxsDef()
{
    static const CancelDef d = [] {
        CancelDef d = xsgl(12, QStringLiteral("您没有取消审核商品销售单的权限！"), QStringLiteral("jxc_lsxsd"),
                           QStringLiteral("jxc_lsxssp"), QStringLiteral("ls"));
        d.date = QStringLiteral("ls_xsrq");
        d.partner = QStringLiteral("kh_sn");
        d.partnerKind = kPartnerCustomer;
        d.stockSign = 1;
        d.soldBack = true;
        d.goodsSign = 1;
        d.counter = QStringLiteral("g_xspl");
        d.counterDelta = -1;
        d.scanPayments = true;
        d.log = QStringLiteral("取消审核商品销售单：");
        return d;
    }();
    return d;
}

const CancelDef &xsthDef()
{
    static const CancelDef d = [] {
        CancelDef d = xsgl(13, QStringLiteral("您没有取消审核顾客退货单的权限！"), QStringLiteral("jxc_xsthd"),
                           QStringLiteral("jxc_xsthsp"), QStringLiteral("th"));
        d.date = QStringLiteral("th_xsrq");
        d.partner = QStringLiteral("kh_sn");
        d.partnerKind = kPartnerCustomer;
        d.shortageType = QStringLiteral("XT");
        d.stockAt = StockAt::Header;
        d.stockSign = 1;
        d.soldBack = true;
        d.goodsSign = 1;
        d.log = QStringLiteral("取消审核顾客退货单：");
        return d;
    }();
    return d;
}

CancelDef department(int position, const QString &refusal, const QString &log)
{
    CancelDef d =
        xsgl(position, refusal, QStringLiteral("jxc_bmlyd"), QStringLiteral("jxc_bmlysp"), QStringLiteral("ly"));
    d.stockAt = StockAt::Header;
    d.stockSign = 1;
    d.goodsSign = 1;
    d.log = log;
    return d;
}

const CancelDef &bmlyDef()
{
    static const CancelDef d = [] {
        CancelDef d = department(14, QStringLiteral("您没有取消审核部门领用单的权限！"),
                                 QStringLiteral("取消审核部门领用单："));
        d.extra = Extra::Returns;
        return d;
    }();
    return d;
}

const CancelDef &bmthDef()
{
    static const CancelDef d = [] {
        CancelDef d = department(15, QStringLiteral("您没有取消审核部门退回单的权限！"),
                                 QStringLiteral("取消审核部门退回单："));
        d.shortageType = QStringLiteral("LT");
        d.returnedQuantity = true;
        return d;
    }();
    return d;
}

const CancelDef &kcpdDef()
{
    static const CancelDef d = [] {
        CancelDef d = stockDoc(QStringLiteral("kcgl"), 10, QStringLiteral("您没有取消审核库存盘点单的权限！"),
                               QStringLiteral("jxc_kcpd"), QStringLiteral("jxc_kcpdsp"), QStringLiteral("pd"));
        d.countLock = false;
        d.extra = Extra::LaterBusiness;
        d.countConfirmation = true;
        d.goodsSign = -1;
        d.log = QStringLiteral("取消审核库存盘点单：");
        return d;
    }();
    return d;
}

const CancelDef &kcdbDef()
{
    static const CancelDef d = [] {
        CancelDef d = stockDoc(QStringLiteral("kcgl"), 9, QStringLiteral("您没有取消审核库存调拨单的权限！"),
                               QStringLiteral("jxc_kcdbd"), QStringLiteral("jxc_dbsp"), QStringLiteral("db"));
        d.log = QStringLiteral("取消审核库存调拨单");
        return d;
    }();
    return d;
}

const CancelDef &cpjgDef()
{
    static const CancelDef d = [] {
        CancelDef d = stockDoc(QStringLiteral("rcgl"), 2, QStringLiteral("您没有取消审核产品加工单的权限！"),
                               QStringLiteral("jxc_scjgd"), QStringLiteral("jxc_scjgdlb"), QStringLiteral("jg"));
        d.lines << QStringLiteral("jxc_scjgdpl");
        d.extra = Extra::Scrap;
        d.goodsSign = -1;
        d.counter = QStringLiteral("g_cgpl");
        d.counterDelta = -1;
        d.average = true;
        d.planProgress = true;
        d.log = QStringLiteral("取消审核生产加工单");
        return d;
    }();
    return d;
}

CancelDef lossOrOverflow(const QString &refusal, const QString &header, const QString &lines, const QString &prefix,
                         const QString &log)
{
    CancelDef d = stockDoc(QStringLiteral("kcgl"), 11, refusal, header, lines, prefix);
    d.goodsSign = -1;
    d.log = log;
    return d;
}

const CancelDef &bsdDef()
{
    static const CancelDef d = lossOrOverflow(QStringLiteral("您没有取消审核商品报损单的权限！"), QStringLiteral("jxc_bsd"),
                                              QStringLiteral("jxc_bssp"), QStringLiteral("bs"),
                                              QStringLiteral("取消审核商品报损单"));
    return d;
}

const CancelDef &bydDef()
{
    static const CancelDef d = lossOrOverflow(QStringLiteral("您没有取消审核商品报溢单的权限！"), QStringLiteral("jxc_byd"),
                                              QStringLiteral("jxc_bysp"), QStringLiteral("by"),
                                              QStringLiteral("取消审核商品报溢单"));
    return d;
}

// The audited header as the cancel reads it.
struct AuditedHeader {
    QString rights;  // the operator's rights of the member's group
    bool found = false;
    QString date;
    QString warehouse;
    QString partner;
    QString checker;
    QString writer;  // a_name
    bool unauditedCopies = false;  // unaudited headers share the number
    QString countAfter;            // a count posted after the document ('' none)
    QString shortGoods;            // the first goods short for the cancel ('' none)
    SaleScanPayments scanPayments;  // a sale's scan-code payments
    QString scrap;                  // a processing order's first scrapped quantity ('' none)
};

// A processing order's first scrapped quantity.
const QString kScrapSql = QStringLiteral("select jg_bfsl from jxc_scjgdlb where jg_bfsl>0 and gl_djh=? limit 1");

// A sale's scan-code payments as two columns of one read: the first open
// order and the sum received. Records marked as repeats of a transaction at
// the upgrade count once, under their first record.
QString scanPaymentColumns()
{
    return QStringLiteral("(select out_trade_no from jxc_wxfkdd where dd_state=0 and gl_djh=? order by id limit 1),"
                          "(select coalesce(sum(total_fee),0) from (select total_fee from jxc_wxfkdd where gl_djh=? and "
                          "dd_state=1 union all select r.total_fee from jxc_wxfk r where r.gl_djh=? and "
                          "coalesce(r.err_msg,'')<>? and coalesce(r.transaction_id,'') not like ? and not exists "
                          "(select 1 from jxc_wxfkdd d where d.out_trade_no=r.out_trade_no and d.dd_state=1)) t)");
}

QVariantList scanPaymentBinds(const QString &djh)
{
    return {djh, djh, djh, kScanPaymentPendingText, QStringLiteral("%-重复%")};
}

SaleScanPayments scanPaymentsOf(const QVariant &openOrder, const QVariant &received)
{
    SaleScanPayments p;
    p.openOrder = openOrder.isNull() ? QString() : openOrder.toString();
    p.receivedFen = qint64(std::llround(received.toDouble()));
    return p;
}

AuditedHeader readAuditedHeader(const CancelDef &d, const QString &djh)
{
    AuditedHeader h;
    // The operator's rights, the header, whether unaudited copies hold its
    // number, a count after it and a goods short for it, by one read. The
    // rights come in a row of their own when no audited header holds the
    // number.
    QString columns = roleRightsColumn(d.rightGroup)
        + QStringLiteral(" as jxc_rights,h.*,(select count(*) from %1 x where x.%2=0 and x.gl_djh=h.gl_djh) as jxc_copies")
              .arg(d.header, d.status);
    QVariantList binds{ctx().gRoleSn};
    if (d.countLock) {
        const GuardColumn c = kcpdCancelColumn(djh);
        columns += QLatin1Char(',') + c.sql + QStringLiteral(" as jxc_count_after");
        binds << c.binds;
    }
    if (!d.shortageType.isEmpty()) {
        if (const GuardColumn c = kcShortageColumn(djh, QStringLiteral("h.ck_sn"), {}, d.shortageType); !c.sql.isEmpty()) {
            columns += QLatin1Char(',') + c.sql + QStringLiteral(" as jxc_short");
            binds << c.binds;
        }
    }
    if (d.extra == Extra::Scrap) {
        columns += QStringLiteral(",(") + kScrapSql + QStringLiteral(") as jxc_scrap");
        binds << djh;
    }
    if (d.scanPayments) {
        columns += QLatin1Char(',') + scanPaymentColumns();
        binds << scanPaymentBinds(djh);
    }
    binds << djh;
    QSqlQuery q = db::run(QStringLiteral("select %1 from (select 1 as jxc_one) o left join (select * from %2 where %3=1 "
                                         "and gl_djh=? order by id limit 1) h on 1=1")
                              .arg(columns, d.header, d.status),
                          binds);
    if (!q.next())
        return h;
    const QSqlRecord record = q.record();
    h.rights = db::fieldText(q, 0);
    if (const int i = record.indexOf(QStringLiteral("jxc_scrap")); i >= 0)
        h.scrap = db::fieldText(q, i);
    if (q.isNull(record.indexOf(QStringLiteral("id"))))
        return h;
    h.found = true;
    h.unauditedCopies = q.value(record.indexOf(QStringLiteral("jxc_copies"))).toLongLong() > 0;
    if (const int i = record.indexOf(QStringLiteral("jxc_count_after")); i >= 0)
        h.countAfter = q.value(i).toString();
    if (const int i = record.indexOf(QStringLiteral("jxc_short")); i >= 0)
        h.shortGoods = q.value(i).toString();
    if (d.scanPayments)
        h.scanPayments = scanPaymentsOf(q.value(record.count() - 2), q.value(record.count() - 1));
    if (!d.date.isEmpty())
        h.date = db::fieldText(q, d.date);
    h.warehouse = db::fieldText(q, QStringLiteral("ck_sn"));
    if (!d.partner.isEmpty())
        h.partner = db::fieldText(q, d.partner);
    h.checker = db::fieldText(q, d.checker);
    h.writer = db::fieldText(q, QStringLiteral("a_name"));
    return h;
}

// A later row of a counted goods, in any warehouse, refuses the cancel: an
// opening row (no number) as much as a document's. The earliest (by date,
// then as written) is named, the same on every engine.
QString laterBusiness(const QString &djh)
{
    const QString lastId =
        db::getSqlValue(QStringLiteral("select id from jxc_goodslist where gl_djh=? order by id desc limit 1"), {djh});
    const QString countDate = db::getSqlValue(QStringLiteral("select pd_rq from jxc_kcpd where gl_djh=? order by id limit 1"),
                                              {djh});
    QSqlQuery q = db::run(
        QStringLiteral("select coalesce(gl_djh,'') from jxc_goodslist where gl_kdrq>=? and id>? and g_sn in "
                       "(select g_sn from jxc_kcpdsp where gl_djh=?) order by gl_kdrq,id limit 1"),
        {countDate + QStringLiteral(" 23:59:59"), lastId.isEmpty() ? 0 : lastId.toLongLong(), djh});
    if (!q.next())
        return QString();
    const QString later = q.value(0).toString();
    q.finish();
    return QStringLiteral("在【") + countDate + QStringLiteral("】日期之后盘点商品已发生业务，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("单号为：【") + later + QStringLiteral("】，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("该盘点单 ") + djh + QStringLiteral(" 不能撤销！");
}

// The guards of a member in their designed order. Returns the refusal, or ''
// with the shortage text (if any) in `shortage` for the caller to ask.
QString guards(const CancelDef &d, const QString &djh, AuditedHeader &h, QString &shortage)
{
    shortage.clear();
    const LoginContext &c = ctx();
    // The rights, the header and the scrap by one read (the scrap, read
    // whether an audited header holds the number or not, is refused first).
    h = readAuditedHeader(d, djh);
    if (!rightGranted(h.rights, d.rightPosition))
        return d.rightRefusal;
    if (d.extra == Extra::Scrap) {
        if (!h.scrap.isEmpty() && h.scrap != QLatin1String("0"))
            return QStringLiteral("该单据已经出现报废信息，不能取消审核！");
    }
    if (!h.found)
        return QStringLiteral("单据：") + djh + QStringLiteral("，不是已审核的单据，不能取消审核！");
    if (!d.checkerGroup.isEmpty() && c.gRoleSn != QLatin1String("100001")
        && h.checker.compare(c.gAdminName, Qt::CaseInsensitive) != 0
        && !hasAdminRight(d.checkerGroup, 12, h.checker))
        return QStringLiteral("单据：") + djh + QStringLiteral("，的审核人：") + h.checker + QStringLiteral("\r\n\r\n")
            + QStringLiteral("不允许其他人取消审核！");
    if (d.scanPayments) {
        // A confirmation that comes later would credit a sale that may have
        // changed or gone meanwhile: the query settles the payment first.
        if (!h.scanPayments.openOrder.isEmpty())
            return openScanPaymentRefusal(djh, h.scanPayments.openOrder, QStringLiteral("不能取消审核！"));
    }
    if (d.extra == Extra::LaterBusiness) {
        if (const QString later = laterBusiness(djh); !later.isEmpty())
            return later;
    }
    if (d.countLock) {
        if (const QString lock = kcpdCancelRefusal(djh, h.countAfter); lock != kGuardOk)
            return lock;
    }
    if (d.extra == Extra::Returns) {
        // Audited department returns of this requisition would stay on the
        // books without the issue they return.
        if (!db::getSqlValue(QStringLiteral("select id from jxc_bmlysp where gl_djh=? and ly_hhsl>0 limit 1"), {djh})
                 .isEmpty())
            return QStringLiteral("部门领用单：") + djh + QStringLiteral("，已有审核的部门退回单，")
                + QStringLiteral("\r\n\r\n") + QStringLiteral("请先取消审核这些部门退回单！");
    }
    if (!d.shortageType.isEmpty())
        shortage = kcShortageText(d.shortageType, h.shortGoods, c.allowNegativeStock());
    return QString();
}

using PairKey = QPair<QString, QString>;  // goods and warehouse, lower case

} // namespace

// What a run of cancels owes: walks from a date and partner balances to be
// rebuilt from a date, by lower-case key.
struct CancelBatch::Owed {
    struct From {
        QString first;   // goods, or partner
        QString second;  // warehouse, or partner kind
        QString date;
    };
    QHash<PairKey, From> walks;
    QHash<PairKey, From> balances;

    static void owe(QHash<PairKey, From> &owed, const QString &a, const QString &b, const QString &date)
    {
        const PairKey key{a.toLower(), b.toLower()};
        auto it = owed.find(key);
        if (it == owed.end())
            owed.insert(key, {a, b, date});
        else if (date < it->date)
            it->date = date;
    }
};

namespace {

CancelBatch::Owed *gBatch = nullptr;

} // namespace

CancelBatch::CancelBatch() : m_owed(std::make_unique<Owed>()), m_outer(gBatch) { gBatch = m_owed.get(); }

CancelBatch::~CancelBatch() { gBatch = m_outer; }

void CancelBatch::finish()
{
    LedgerBook book;
    for (const Owed::From &w : std::as_const(m_owed->walks))
        book.recalc(w.first, w.second, w.date);
    book.finish();
    m_owed->walks.clear();
    for (const Owed::From &b : std::as_const(m_owed->balances))
        recalcYsyfkLjje(b.first, b.second, b.date);
    m_owed->balances.clear();
}

namespace {

struct CancelRow {
    qint64 id;
    QString goods;
    QString warehouse;
    QString date;
    double q;
    double p;
    QVariant id2;
};

// In a run of cancels: which walks this cancel makes now. Its walks write no
// running values (the run owes every goods and warehouse it walks or leaves
// unwalked, from the date the walk starts) but give the stock costs that a
// later step reads. `walkFrom` (each goods and warehouse of the document,
// from its earliest row) starts earlier where the run owes the walk from an
// earlier date, so that no walk starts from a row whose running values are
// owed. Returns the goods and warehouses of the document not walked now.
QSet<PairKey> planWalks(CancelBatch::Owed &batch, LedgerBook &book, const CancelDef &d, const QString &djh,
                        const std::vector<CancelRow> &rows, QHash<PairKey, QString> &walkFrom,
                        const QSet<qint64> &documentRows)
{
    for (auto it = walkFrom.begin(); it != walkFrom.end(); ++it) {
        const auto owed = batch.walks.constFind(it.key());
        if (owed != batch.walks.constEnd() && owed->date < *it)
            *it = owed->date;
    }
    // The goods and warehouses of the document that keep rows besides its own,
    // each goods' first one in row order.
    std::vector<std::pair<PairKey, const CancelRow *>> kept;
    QHash<QString, PairKey> firstPair;
    QSet<PairKey> looked;
    for (const CancelRow &r : rows) {
        const PairKey key{r.goods.toLower(), r.warehouse.toLower()};
        if (!firstPair.contains(key.first))
            firstPair.insert(key.first, key);
        if (looked.contains(key))
            continue;
        looked.insert(key);
        // A goods and warehouse left without any row takes the goods' average
        // of this moment as its cost: walked now, and owed no more.
        if (book.value(QStringLiteral("select 1 from jxc_goodslist where g_sn=? and ck_sn=? and gl_djh<>? limit 1"),
                       {r.goods, r.warehouse, djh})
                .isValid())
            kept.emplace_back(key, &r);
        else
            batch.walks.remove(key);
    }
    if (d.average) {
        // Each goods update reads kc_cbj of every warehouse of the goods: the
        // walks owed on the goods are made first, as the cancels before would
        // have left them, and those of the document in their turn.
        for (auto it = batch.walks.constBegin(); it != batch.walks.constEnd(); ++it) {
            const auto first = firstPair.constFind(it.key().first);
            if (first == firstPair.constEnd())
                continue;
            if (!walkFrom.contains(it.key()))
                book.recalc(it->first, it->second, it->date, documentRows);
            else if (it.key() != *first)
                book.recalc(it->first, it->second, it->date);  // read before its own turn comes
        }
    }
    QSet<PairKey> deferred;
    for (const auto &[key, r] : kept) {
        CancelBatch::Owed::owe(batch.walks, r->goods, r->warehouse, walkFrom.value(key));
        if (!d.average)
            deferred.insert(key);
    }
    return deferred;
}

// The plan progress a processing order's product lines made, taken back
// pair by pair (plan and goods, in line order) as one statement each would:
// a stored sum floored at 0, NULL staying NULL. The plans' lines are read
// once and written by one statement per table.
void takeBackPlanProgress(LedgerBook &book, const QString &djh)
{
    struct Progress {
        QString plan;
        QString goods;
        double quantity;
    };
    std::vector<Progress> progress;
    for (auto q = book.read(QStringLiteral("select b.gl_djh,a.g_sn,a.jg_sl from jxc_scjgdlb a,jxc_plan b "
                                           "where a.jg_ddh=b.jg_ddh and a.gl_djh=? order by a.id,b.id"),
                            {djh});
         q.next();)
        progress.push_back({q.text(0).toLower(), q.text(1).toLower(), q.number(2)});
    if (progress.empty())
        return;
    struct PlanRow {
        qint64 id = 0;
        QString plan, goods;
        double done = 0, per = 0;
        bool doneNull = true, perNull = true;
        bool changed = false;
        bool becameNull = false;
    };
    // The plans' product lines (marked 0) and material lines (marked 1)
    // that the document's lines match, each in id order, by one read.
    const QString matching = QStringLiteral("exists (select 1 from jxc_scjgdlb a join jxc_plan b on "
                                            "a.jg_ddh=b.jg_ddh where a.gl_djh=? and b.gl_djh=l.gl_djh and "
                                            "a.g_sn=l.g_sn)");
    std::vector<PlanRow> lines, materials;
    for (auto q = book.read(QStringLiteral("select 0,l.id,l.gl_djh,l.g_sn,l.jg_scsl,1 from jxc_planlb l where %1 "
                                           "union all select 1,l.id,l.gl_djh,l.g_sn,l.pl_jgzsl,l.pl_sl from jxc_planpl l "
                                           "where %1 order by 1,2")
                                .arg(matching),
                            {djh, djh});
         q.next();)
        (q.integer(0) == 0 ? lines : materials)
            .push_back({q.integer(1), q.text(2).toLower(), q.text(3).toLower(), q.number(4), q.number(5), q.isNull(4),
                        q.isNull(5), false, false});
    for (const Progress &p : progress) {
        const double quantity = storedNumber(p.quantity);
        for (std::vector<PlanRow> *rows : {&lines, &materials}) {
            const bool material = rows == &materials;
            for (PlanRow &r : *rows) {
                if (r.plan != p.plan || r.goods != p.goods)
                    continue;
                if (r.doneNull)
                    continue;  // NULL minus anything stays NULL
                r.changed = true;
                if (material && r.perNull) {
                    r.doneNull = true;  // minus NULL is NULL
                    r.becameNull = true;
                    continue;
                }
                r.done = storedNumber(r.done - (material ? r.per * quantity : quantity));
                if (r.done < 0)
                    r.done = 0;
            }
        }
    }
    const auto write = [&](const std::vector<PlanRow> &rows, const QString &table, const QString &column) {
        QVariantList binds;
        for (const PlanRow &r : rows) {
            if (r.changed)
                binds << r.id << (r.becameNull ? QVariant(QMetaType(QMetaType::Double)) : QVariant(r.done));
        }
        book.writeManyInPieces(QStringLiteral("update %1 set %2=cast(v.column2 as real) from (values %3) as v "
                                              "where %1.id=v.column1")
                                   .arg(table, column, QStringLiteral("%1")),
                               2, binds);
    };
    write(lines, QStringLiteral("jxc_planlb"), QStringLiteral("jg_scsl"));
    write(materials, QStringLiteral("jxc_planpl"), QStringLiteral("pl_jgzsl"));
}

void reverse(const CancelDef &d, const QString &djh, const AuditedHeader &h)
{
    // The book's statements stay prepared from one cancel to the next (a run
    // of cancels goes through them for every document).
    LedgerBook book;
    // Unaudited copies of the number go with the lines of their writers
    // (lines under the audited document's own writer are its lines), where
    // the header's read found any (in this transaction, or with the book
    // unchanged since).
    if (h.unauditedCopies) {
        for (const QString &lines : d.lines)
            book.write(QStringLiteral("delete from %1 where gl_djh=? and a_name<>? and a_name in "
                                      "(select a_name from %2 where %3=0 and gl_djh=?)")
                           .arg(lines, d.header, d.status),
                       {djh, h.writer, djh});
        book.write(QStringLiteral("delete from %1 where %2=0 and gl_djh=?").arg(d.header, d.status), {djh});
    }

    std::vector<CancelRow> rows;
    QSet<qint64> documentRows;
    {
        auto q = book.read(QStringLiteral("select id,g_sn,ck_sn,gl_kdrq,gl_sl,gl_dj,id2 from jxc_goodslist "
                                          "where gl_djh=? order by id"),
                           {djh});
        while (q.next()) {
            CancelRow r{q.integer(0), q.text(1), q.text(2), q.text(3), q.number(4), q.number(5), q.value(6)};
            documentRows.insert(r.id);
            if (r.goods.compare(kPseudoGoods, Qt::CaseInsensitive) != 0)
                rows.push_back(r);
        }
        q.finish();
    }
    // Every row of the document is left out of every walk (they are about to
    // go), and each goods and warehouse is walked from its earliest row.
    QHash<PairKey, QString> walkFrom;
    for (const CancelRow &r : rows) {
        const PairKey key{r.goods.toLower(), r.warehouse.toLower()};
        auto it = walkFrom.find(key);
        if (it == walkFrom.end() || r.date < *it)
            walkFrom.insert(key, r.date);
    }

    // The goods totals each row takes back (none for a transfer).
    const bool goodsChange = d.goodsSign != 0 || !d.counter.isEmpty() || d.average;

    QSet<PairKey> deferred;
    if (gBatch) {
        deferred = planWalks(*gBatch, book, d, djh, rows, walkFrom, documentRows);
    } else {
        // The walks of the document's goods and warehouses from the rows
        // just read, each from its earliest date, by one read.
        std::vector<LedgerRowInput> walked;
        walked.reserve(rows.size());
        for (const CancelRow &r : rows) {
            LedgerRowInput in;
            in.gSn = r.goods;
            in.ckSn = r.warehouse;
            in.kdrq = r.date;
            walked.push_back(std::move(in));
        }
        book.preloadRows(walked, documentRows);
    }
    std::vector<LedgerBook::StockStep> steps;
    QVariantList returned;  // requisition line ids and the quantities they take back
    QSet<qint64> returnedIds;
    bool returnedOnce = true;
    for (const CancelRow &r : rows) {
        LedgerBook::StockStep s;
        s.gSn = r.goods;
        s.ckSn = d.stockAt == StockAt::Header ? h.warehouse : r.warehouse;
        s.dq = d.stockSign * r.q;
        s.dSold = d.soldBack ? -r.q : 0.0;
        s.insertIfMissing = false;
        s.goods = goodsChange;
        s.goodsDelta = d.goodsSign * r.q;
        s.count = !d.counter.isEmpty();
        s.counterDelta = d.counterDelta;
        s.reaverage = d.average;
        s.unitPrice = r.p;
        steps.push_back(std::move(s));
        if (d.returnedQuantity && !r.id2.isNull()) {
            const qint64 id2 = r.id2.toLongLong();
            returnedOnce = returnedOnce && !returnedIds.contains(id2);
            returnedIds.insert(id2);
            returned << id2 << r.q;
        }
    }
    // Each row's walk, then the stock and goods changes of all rows as row
    // by row (a walk reads neither stock rows nor goods totals: its average
    // is written with the stock change). A goods and warehouse left without
    // rows takes the goods' average as its cost, which an earlier row of the
    // goods moves: such a goods goes row by row, each walk before its row.
    QHash<QString, int> stepsOfGoods;
    for (const CancelRow &r : rows)
        ++stepsOfGoods[r.goods.toLower()];
    for (const CancelRow &r : rows) {
        const PairKey key{r.goods.toLower(), r.warehouse.toLower()};
        if (!deferred.contains(key))
            book.recalc(r.goods, r.warehouse, walkFrom.value(key), documentRows);
    }
    bool oneByOne = false;
    for (auto it = stepsOfGoods.constBegin(); it != stepsOfGoods.constEnd(); ++it)
        if (it.value() > 1 && book.walkedWithoutRows(it.key()))
            oneByOne = true;
    const QString counter = d.counter.isEmpty() ? QString() : d.counter;
    if (oneByOne) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const CancelRow &r = rows[i];
            const PairKey key{r.goods.toLower(), r.warehouse.toLower()};
            if (!deferred.contains(key))
                book.recalc(r.goods, r.warehouse, walkFrom.value(key), documentRows);
            book.applySteps({steps[i]}, counter);
        }
    } else {
        book.applySteps(steps, counter);
    }
    if (!returned.isEmpty()) {
        // The requisition lines' returned quantities, as stored sums of one
        // row each; a line returned twice goes row by row.
        const QString one = QStringLiteral("update jxc_bmlysp set ly_hhsl=%1 where id=?")
                                .arg(db::storedSum(QStringLiteral("coalesce(ly_hhsl,0)+?")));
        if (returnedOnce) {
            book.writeManyInPieces(QStringLiteral("update jxc_bmlysp set ly_hhsl=%1 from (values %2) as v "
                                                  "where jxc_bmlysp.id=v.column1")
                                       .arg(db::storedSum(QStringLiteral("coalesce(ly_hhsl,0)+v.column2")),
                                            QStringLiteral("%1")),
                                   2, returned);
        } else {
            for (qsizetype i = 0; i + 1 < returned.size(); i += 2)
                book.write(one, {returned.at(i + 1), returned.at(i)});
        }
    }
    if (gBatch)
        book.finishCostsOnly();  // the run walks them again at its end
    else
        book.finish();

    book.write(QStringLiteral("update %1 set %2=0,%3='',%4='' where gl_djh=?").arg(d.header, d.status, d.chkrq, d.checker),
               {djh});
    book.write(QStringLiteral("delete from jxc_goodslist where gl_djh=?"), {djh});
    if (!d.partner.isEmpty()) {
        book.write(QStringLiteral("delete from jxc_ysyfk where gl_djh=?"), {djh});
        if (gBatch)
            CancelBatch::Owed::owe(gBatch->balances, h.partner, d.partnerKind, h.date);
        else
            recalcYsyfkLjje(h.partner, d.partnerKind, h.date);
    }
    if (d.planProgress)
        takeBackPlanProgress(book, djh);
    writeLog(d.log + djh);
}

bool runCancel(const CancelDef &d, const QString &djh)
{
    LoginContext &c = ctx();
    auto show = [](const QString &text) { prompt().information(text, kTitleSystem, PromptIcon::Information); };

    AuditedHeader h;
    QString shortage;
    const db::BookMark checked = db::bookMark();
    if (const QString refusal = guards(d, djh, h, shortage); !refusal.isEmpty()) {
        show(refusal);
        return false;
    }
    bool shortageAccepted = false;
    if (!shortage.isEmpty()) {
        if (!c.allowNegativeStock()) {
            show(shortage);
            return false;
        }
        if (!prompt().question(shortage, kTitleQuestion, PromptIcon::Information))
            return false;
        shortageAccepted = true;
    }
    if (c.gSubTag != QLatin1String("kcpd")) {
        QString confirm = d.countConfirmation
            ? QStringLiteral("您的操作将取消当前的单据，确认吗？")
            : QStringLiteral("您的操作将取消当前选中的已审核单据：") + djh + QStringLiteral("，确认吗？");
        if (d.scanPayments) {
            if (const qint64 fen = h.scanPayments.receivedFen; fen > 0)
                confirm = scanPaymentReceivedNote(djh, fen, QStringLiteral("取消审核不会退还这笔付款。"))
                    + QStringLiteral("\r\n\r\n") + confirm;
        }
        if (!prompt().question(confirm, kTitleQuestion, PromptIcon::Information))
            return false;
    }

    QString refusal;
    {
        // The cancel's statements read one document's rows by their keys:
        // on a server each is planned once, not at every cancel (the
        // setting goes with the lock's statement).
        const db::GenericPlansScope plans(db::conn());
        Transaction tr;
        // The guards again, now that nobody else can write, when the book
        // changed since they ran: what changed since the questions decides.
        if (!(db::bookMark() == checked)) {
            refusal = guards(d, djh, h, shortage);
            if (refusal.isEmpty() && !shortage.isEmpty() && !shortageAccepted)
                refusal = kcShortageText(d.shortageType, h.shortGoods, false);
        }
        if (refusal.isEmpty()) {
            reverse(d, djh, h);
            tr.commit();
        }
    }
    if (!refusal.isEmpty()) {
        show(refusal);
        return false;
    }
    c.gUnChkResult = QStringLiteral("ok");
    return true;
}

} // namespace

SaleScanPayments saleScanPayments(const QString &djh)
{
    SaleScanPayments p;
    if (djh.isEmpty())
        return p;
    QSqlQuery q = db::run(QStringLiteral("select ") + scanPaymentColumns(), scanPaymentBinds(djh));
    if (q.next())
        p = scanPaymentsOf(q.value(0), q.value(1));
    return p;
}

OpenScanPayment firstOpenScanPayment(const QString &salesSql, const QVariantList &binds, QSqlDatabase database)
{
    QString sql = QStringLiteral("select gl_djh,out_trade_no from jxc_wxfkdd where dd_state=0");
    if (!salesSql.isEmpty())
        sql += QStringLiteral(" and gl_djh in (") + salesSql + QLatin1Char(')');
    QSqlQuery q = db::run(database, sql + QStringLiteral(" order by id limit 1"), binds);
    OpenScanPayment open;
    if (q.next()) {
        open.sale = db::fieldText(q, 0);
        open.order = db::fieldText(q, 1);
    }
    return open;
}

QString openScanPaymentRefusal(const QString &djh, const QString &order, const QString &refusal)
{
    return QStringLiteral("单据：") + djh + QStringLiteral("，有一笔微信支付宝付款结果未知（订单号：") + order
        + QStringLiteral("），") + refusal + QStringLiteral("\r\n\r\n")
        + QStringLiteral("请先在商品销售的“微信收款(F6)”窗口中输入该订单号，按“付款查询(F6)”查询付款结果。");
}

QString scanPaymentReceivedNote(const QString &djh, qint64 fen, const QString &consequence)
{
    return QStringLiteral("单据：") + djh + QStringLiteral("，已通过微信支付宝收款 ") + yuanOfFen(fen)
        + QStringLiteral(" 元，") + consequence;
}

QString yuanOfFen(qint64 fen)
{
    const qint64 magnitude = fen < 0 ? -fen : fen;
    return QStringLiteral("%1%2.%3")
        .arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

bool cancelAuditCgjh(const QString &djh) { return runCancel(cgjhDef(), djh); }
bool cancelAuditCgth(const QString &djh) { return runCancel(cgthDef(), djh); }
bool cancelAuditScrk(const QString &djh) { return runCancel(scrkDef(), djh); }
bool cancelAuditSctk(const QString &djh) { return runCancel(sctkDef(), djh); }
bool cancelAuditSpxs(const QString &djh) { return runCancel(spxsDef(), djh); }
bool cancelAuditXsth(const QString &djh) { return runCancel(xsthDef(), djh); }
bool cancelAuditBmly(const QString &djh) { return runCancel(bmlyDef(), djh); }
bool cancelAuditBmth(const QString &djh) { return runCancel(bmthDef(), djh); }
bool cancelAuditKcpd(const QString &djh) { return runCancel(kcpdDef(), djh); }
bool cancelAuditKcdb(const QString &djh) { return runCancel(kcdbDef(), djh); }
bool cancelAuditCpjg(const QString &djh) { return runCancel(cpjgDef(), djh); }
bool cancelAuditBsd(const QString &djh) { return runCancel(bsdDef(), djh); }
bool cancelAuditByd(const QString &djh) { return runCancel(bydDef(), djh); }

bool cancelAuditByNumber(const QString &djh)
{
    const QString prefix = djh.left(2).toUpper();
    if (prefix == QLatin1String("CJ"))
        return cancelAuditCgjh(djh);
    if (prefix == QLatin1String("CT"))
        return cancelAuditCgth(djh);
    if (prefix == QLatin1String("SC"))
        return cancelAuditScrk(djh);
    if (prefix == QLatin1String("ST"))
        return cancelAuditSctk(djh);
    if (prefix == QLatin1String("XS"))
        return cancelAuditSpxs(djh);
    if (prefix == QLatin1String("XT"))
        return cancelAuditXsth(djh);
    if (prefix == QLatin1String("LY"))
        return cancelAuditBmly(djh);
    if (prefix == QLatin1String("LT"))
        return cancelAuditBmth(djh);
    if (prefix == QLatin1String("PD"))
        return cancelAuditKcpd(djh);
    if (prefix == QLatin1String("DB"))
        return cancelAuditKcdb(djh);
    if (prefix == QLatin1String("JG"))
        return cancelAuditCpjg(djh);
    if (prefix == QLatin1String("BS"))
        return cancelAuditBsd(djh);
    if (prefix == QLatin1String("BY"))
        return cancelAuditByd(djh);
    return false;
}

} // namespace jxc
