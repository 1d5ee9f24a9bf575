#include "core/books/posting.h"

#include "core/books/auditprogress.h"
#include "core/db/progress.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/books/documentrow.h"
#include "core/books/duplicates.h"
#include "core/books/kcpdlock.h"
#include "core/books/ledgerbook.h"
#include "core/books/partnerledger.h"
#include "core/books/seendocument.h"
#include "core/db/db.h"
#include "core/db/worktable.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <vector>

namespace jxc {

namespace {

// The master records of a document as three columns of one read: the
// warehouse, the first line whose goods is gone and the count of lines
// without goods code. Ordered by b.id+0, not b.id: a server would
// otherwise walk the whole line table in id order for a line that is
// nearly never there.
QString masterRecordColumns(const QString &lineTable)
{
    return QStringLiteral("(select ck_sn from jxc_ckxx where ck_sn=? limit 1),"
                          "(select b.g_sn from %1 b where b.gl_djh=? and not exists "
                          "(select 1 from jxc_goods d where d.g_sn=b.g_sn) order by b.id+0 limit 1),"
                          "(select count(*) from %1 b where b.gl_djh=? and b.g_sn is null)")
        .arg(lineTable);
}

QVariantList masterRecordBinds(const QString &number, const QString &warehouse)
{
    return {warehouse, number, number};
}

// The refusal the three columns from `first` on give.
QString masterRecordRefusal(const db::StatementCache::Rows &q, int first, const QString &number,
                            const QString &warehouse)
{
    const bool warehouseFound = !q.isNull(first) && !q.text(first).isEmpty();
    const QString goods = q.text(first + 1);
    const qint64 withoutCode = q.integer(first + 2);
    if (!warehouseFound)
        return QStringLiteral("单据") + number + QStringLiteral("的仓库【") + warehouse
            + QStringLiteral("】已不存在，不能审核！");
    if (!goods.isEmpty())
        return QStringLiteral("单据") + number + QStringLiteral("中的商品【") + goods
            + QStringLiteral("】已不存在，不能审核！");
    if (withoutCode == 0)
        return QString();
    return QStringLiteral("单据") + number + QStringLiteral("中有商品编号为空的商品，不能审核！");
}

} // namespace

namespace {

enum class Trade { Cgjh, Cgth, Spxs, Xsth };

// Tables and columns of one trade document type.
struct TradeDef {
    Trade trade;
    QString prefix;
    QString header;
    QString lines;
    QString status;
    QString checker;
    QString chkrq;
    QString date;
    QString payable;
    QString paid;
    QString discount;   // '' when the header has none
    QString note;
    QString mode;
    QString partner;    // partner column of the header
    QString kind;       // partner kind of the partner ledger
    QString djtxt;
    QString shortageType;  // checked at audit ('' for none)
    QString ledgerColumns;
    // One ledger row per line: the expressions of ledgerColumns, from the
    // header and lines (ledgerFrom), in line order (by b.id). Binds ?1
    // checker, ?2 today, ?3 header id.
    QString ledgerExprs;
    QString ledgerFrom;
};

const QString kLedgerColumns = QStringLiteral(
    "gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,a_name,ghs_sn,ghs_name,gg_name,"
    "color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,t_ph,"
    "ck_sn,ck_name,u_name");
const QString kSalesLedgerColumns = QStringLiteral(
    "gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,a_name,ghs_sn,ghs_name,gg_name,"
    "color_name,gl_sysl,gl_fdmc,gl_dqkc,g_xlh,t_ph,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,"
    "gl_sqje,ck_sn,ck_name,u_name,gl_cbj,gl_zcb");

// Descriptive columns come by left join: a missing handler, partner or
// warehouse name leaves the copy empty instead of dropping the line.
QString ledgerFrom(const QString &header, const QString &lines, const QString &partnerTable, const QString &partnerKey,
                   const QString &partnerColumn)
{
    return QStringLiteral("from %1 c join %2 b on b.gl_djh=c.gl_djh "
                          "left join jxc_goods d on d.g_sn=b.g_sn left join jxc_ckxx e on e.ck_sn=c.ck_sn "
                          "left join jxc_user f on f.u_sn=c.u_sn left join %3 g on g.%4=c.%5 "
                          "where c.id=?3")
        .arg(header, lines, partnerTable, partnerKey, partnerColumn);
}

const TradeDef &tradeDef(Trade t)
{
    static const TradeDef cgjh{
        Trade::Cgjh, QStringLiteral("CJ"), QStringLiteral("jxc_jhd"), QStringLiteral("jxc_jhsp"),
        QStringLiteral("j_status"), QStringLiteral("j_checker"), QStringLiteral("j_chkrq"), QStringLiteral("j_jhrq"),
        QStringLiteral("j_yfje"), QStringLiteral("j_sfje"), QStringLiteral("j_yhje"), QStringLiteral("j_note"),
        QStringLiteral("j_jsfs"), QStringLiteral("ghs_sn"), kPartnerSupplier, QStringLiteral("采购进货单"), QString(),
        kLedgerColumns,
                     QStringLiteral("'cj',b.gl_djh,c.j_jhrq,b.g_sn,d.g_name,d.g_jm,d.dw_name,b.jh_dj,b.jh_sl,b.jh_zje,"
                                    "0,b.a_name,c.ghs_sn,g.ghs_name,d.gg_name,d.color_name,b.jh_sl,'',0,c.j_note,0,"
                                    "d.g_pjjj,0,?1,?2,0,0,b.t_ph,c.ck_sn,e.ck_name,f.u_name"),
                     ledgerFrom(QStringLiteral("jxc_jhd"), QStringLiteral("jxc_jhsp"), QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"),
                                QStringLiteral("ghs_sn"))};
    static const TradeDef cgth{
        Trade::Cgth, QStringLiteral("CT"), QStringLiteral("jxc_thd"), QStringLiteral("jxc_thsp"),
        QStringLiteral("th_status"), QStringLiteral("th_checker"), QStringLiteral("th_chkrq"), QStringLiteral("th_thrq"),
        QStringLiteral("th_yfje"), QStringLiteral("th_sfje"), QString(), QStringLiteral("th_note"),
        QStringLiteral("th_jsfs"), QStringLiteral("ghs_sn"), kPartnerSupplier, QStringLiteral("采购退货单"),
        QStringLiteral("CT"),
        kLedgerColumns,
                     QStringLiteral("'ct',b.gl_djh,c.th_thrq,b.g_sn,d.g_name,d.g_jm,d.dw_name,b.th_dj,round(-1*b.th_sl,6),"
                                    "round(-1*b.th_zje,6),0,b.a_name,c.ghs_sn,g.ghs_name,d.gg_name,d.color_name,b.th_sl,'',0,"
                                    "c.th_note,0,d.g_pjjj,0,?1,?2,0,0,b.t_ph,c.ck_sn,e.ck_name,f.u_name"),
                     ledgerFrom(QStringLiteral("jxc_thd"), QStringLiteral("jxc_thsp"), QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"),
                                QStringLiteral("ghs_sn"))};
    static const TradeDef spxs{
        Trade::Spxs, QStringLiteral("XS"), QStringLiteral("jxc_lsxsd"), QStringLiteral("jxc_lsxssp"),
        QStringLiteral("ls_status"), QStringLiteral("ls_checker"), QStringLiteral("ls_chkrq"), QStringLiteral("ls_xsrq"),
        QStringLiteral("ls_yfje"), QStringLiteral("ls_sfje"), QStringLiteral("ls_yhje"), QStringLiteral("ls_note"),
        QStringLiteral("ls_jsfs"), QStringLiteral("kh_sn"), kPartnerCustomer, QStringLiteral("商品销售单"),
        QStringLiteral("XS"),
        kSalesLedgerColumns,
                     QStringLiteral("'xs',b.gl_djh,c.ls_xsrq,b.g_sn,coalesce(d.g_name,'')||coalesce(b.t_zp,''),"
                                    "d.g_jm,d.dw_name,b.ls_dj,b.ls_sl,b.ls_zje,round(b.ls_zje-b.ls_zcb,6),b.a_name,"
                                    "c.kh_sn,g.kh_name,d.gg_name,d.color_name,b.ls_sl,g.kh_address,0,b.g_xlh,b.t_ph,"
                                    "c.ls_note,0,d.g_pjjj,0,?1,?2,0,0,c.ck_sn,e.ck_name,f.u_name,b.ls_cbj,b.ls_zcb"),
                     ledgerFrom(QStringLiteral("jxc_lsxsd"), QStringLiteral("jxc_lsxssp"), QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"),
                                QStringLiteral("kh_sn"))};
    static const TradeDef xsth{
        Trade::Xsth, QStringLiteral("XT"), QStringLiteral("jxc_xsthd"), QStringLiteral("jxc_xsthsp"),
        QStringLiteral("th_status"), QStringLiteral("th_checker"), QStringLiteral("th_chkrq"), QStringLiteral("th_xsrq"),
        QStringLiteral("th_yfje"), QStringLiteral("th_sfje"), QString(), QStringLiteral("th_note"),
        QStringLiteral("th_jsfs"), QStringLiteral("kh_sn"), kPartnerCustomer, QStringLiteral("顾客退货单"), QString(),
        kSalesLedgerColumns,
                     QStringLiteral("'xt',b.gl_djh,c.th_xsrq,b.g_sn,d.g_name,d.g_jm,d.dw_name,b.th_dj,round(-1*b.th_sl,6),"
                                    "round(-1*b.th_zje,6),round(b.th_zcb-b.th_zje,6),b.a_name,c.kh_sn,g.kh_name,d.gg_name,"
                                    "d.color_name,b.th_sl,g.kh_address,0,b.g_xlh,b.t_ph,c.th_note,0,d.g_pjjj,0,?1,?2,0,0,"
                                    "c.ck_sn,e.ck_name,f.u_name,b.th_cbj,round(-1*b.th_zcb,6)"),
                     ledgerFrom(QStringLiteral("jxc_xsthd"), QStringLiteral("jxc_xsthsp"), QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"),
                                QStringLiteral("kh_sn"))};
    switch (t) {
    case Trade::Cgjh: return cgjh;
    case Trade::Cgth: return cgth;
    case Trade::Spxs: return spxs;
    case Trade::Xsth: return xsth;
    }
    return cgjh;
}

struct Header {
    qint64 id = 0;
    QString number;
    QString date;
    QString warehouse;
    QString partner;
    QString handler;
    QString writer;   // a_name
    QString note;
    QString mode;     // settlement index as text
    double payable = 0;
    double paid = 0;
    bool audited = false;
};

std::optional<Header> headerOf(const TradeDef &d, qint64 id, const std::optional<DocumentRow> &row)
{
    if (!row)
        return std::nullopt;
    Header h;
    h.id = id;
    h.number = row->text(QStringLiteral("gl_djh"));
    h.date = row->text(d.date);
    h.warehouse = row->text(QStringLiteral("ck_sn"));
    h.partner = row->text(d.partner);
    h.handler = row->text(QStringLiteral("u_sn"));
    h.writer = row->text(QStringLiteral("a_name"));
    h.note = row->text(d.note);
    h.mode = row->text(d.mode);
    h.payable = textNumber(row->text(d.payable));
    h.paid = textNumber(row->text(d.paid));
    h.audited = row->text(d.status) == QLatin1String("1");
    return h;
}

std::optional<Header> readHeader(const TradeDef &d, qint64 id)
{
    db::StatementCache statements;
    return headerOf(d, id, DocumentRow::read(statements, d.header, id));
}

// The header as the duplicate repair read it, or read anew where the repair
// moved numbers.
std::optional<Header> headerAfter(const TradeDef &d, qint64 id, const DuplicateFix &fix)
{
    return fix.header ? headerOf(d, id, fix.header) : readHeader(d, id);
}

qint64 headerIdByNumber(const TradeDef &d, const QString &djh)
{
    const QString id = db::getSqlValue(
        QStringLiteral("select id from %1 where gl_djh=? order by %2 desc,id limit 1").arg(d.header, d.status), {djh});
    if (id.isEmpty())
        throw AppError(QStringLiteral("单据") + djh + QStringLiteral("不存在！"));
    return id.toLongLong();
}

QString missingMasterRecord(const TradeDef &d, const Header &h)
{
    return jxc::missingMasterRecord(d.lines, h.number, h.warehouse);
}

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Posts the header `headerId`. `guarded`: the audit checked its master
// records in this transaction already. `known`: the header as stored now,
// when the caller knows it (it is not read again).
void postHeader(const TradeDef &d, qint64 headerId, bool guarded = false, const Header *known = nullptr)
{
    Transaction t(Transaction::Nested::Join);
    const std::optional<Header> found = known ? std::optional<Header>(*known) : readHeader(d, headerId);
    if (!found)
        throw AppError(QStringLiteral("单据不存在！"));
    const Header &h = *found;
    if (!guarded) {
        if (const QString missing = missingMasterRecord(d, h); !missing.isEmpty())
            throw AppError(missing);
    }

    // Partner ledger: the row with its balance as walked from its date, and
    // the balances after it.
    const bool settleByPaid = h.mode == QLatin1String("0");
    PartnerLedgerRow p;
    p.djh = h.number;
    p.date = h.date;
    p.kind = d.kind;
    p.partner = h.partner;
    p.yfje = settleByPaid ? h.paid : h.payable;
    p.sfje = h.paid;
    p.djlx = d.prefix;
    p.djtxt = d.djtxt;
    p.note = h.note;
    p.uSn = h.handler;
    p.aName = h.writer;
    insertYsyfkRowWalked(p);

    // Stock ledger: one row per line, then the stock steps per real goods row.
    LedgerBook book;
    const QString checker = ctx().gAdminName;
    const QString now = today();
    // Each line's ledger row is written once, with the running values of its
    // goods and warehouse walked from the document's date.
    const bool sales = d.trade == Trade::Spxs || d.trade == Trade::Xsth;
    const std::vector<LedgerBook::SelectedRow> lines =
        book.insertSelectedWalked(d.ledgerColumns, d.ledgerExprs, d.ledgerFrom, QStringLiteral("b.id"),
                                  {checker, now, headerId},
                                  sales ? QStringList{QStringLiteral("gl_cbj")} : QStringList());
    const bool pseudoLine = std::any_of(lines.begin(), lines.end(), [](const LedgerBook::SelectedRow &l) {
        return l.gSn.compare(kPseudoGoods, Qt::CaseInsensitive) == 0;
    });
    if (d.trade == Trade::Spxs && pseudoLine)
        book.write(QStringLiteral("update jxc_goodslist set gl_lr=gl_zje where g_sn=? and gl_djh=? and id>=?"),
                  {kPseudoGoods, h.number, lines.front().id});

    // Each line's walk first (a walk reads neither stock rows nor goods
    // totals; its average is written with the stock change), then the stock
    // and goods changes of all lines as line by line, by a few statements.
    std::vector<LedgerBook::StockStep> steps;
    QString counter;
    // Each line a step: the note shows after a second and keeps the window
    // painting through a document of thousands of lines.
    ProgressScope progress(kAuditProgressText, qint64(lines.size()));
    qint64 posted = 0;
    for (const LedgerBook::SelectedRow &l : lines) {
        progress.step(posted++);
        if (l.gSn.compare(kPseudoGoods, Qt::CaseInsensitive) == 0)
            continue;
        book.recalc(l.gSn, l.ckSn, l.date);
        LedgerBook::StockStep s;
        s.gSn = l.gSn;
        s.ckSn = h.warehouse;
        s.goods = true;
        s.count = true;
        switch (d.trade) {
        case Trade::Cgjh:
        case Trade::Cgth:
            counter = QStringLiteral("g_cgpl");
            s.dq = l.q;
            s.costIfNew = l.p;
            s.goodsDelta = l.q;
            s.counterDelta = d.trade == Trade::Cgjh ? 1 : -1;
            if (d.trade == Trade::Cgjh) {
                s.lastCost = l.p;
                s.supplier = h.partner;
            }
            s.reaverage = true;
            s.unitPrice = l.p;
            break;
        case Trade::Spxs:
        case Trade::Xsth:
            // The sales kinds' cost price: their stock row's cost when new.
            counter = QStringLiteral("g_xspl");
            s.dq = -l.q;
            s.dSold = l.q;
            s.costIfNew = l.also.at(0).toDouble();
            s.goodsDelta = -l.q;
            s.counterDelta = 1;
            break;
        }
        steps.push_back(std::move(s));
    }
    book.applySteps(steps, counter);

    if (d.trade == Trade::Spxs && !steps.empty()) {
        // The customer's last price of each goods (codes compare without
        // regard to case, as the schema declares them): every row of the
        // customer and goods takes the last line's price, or one row is
        // added for a goods that has none, as line by line.
        QHash<QString, QList<qint64>> lastPrices;
        for (auto q = book.read(QStringLiteral("select g_sn,id from jxc_khbj where kh_sn=?"), {h.partner}); q.next();)
            lastPrices[q.text(0).toLower()].append(q.integer(1));
        QHash<QString, qsizetype> priceAt;
        std::vector<std::pair<QString, double>> prices;  // first code, last price
        for (const LedgerBook::StockStep &s : steps) {
            const QString key = s.gSn.toLower();
            auto it = priceAt.find(key);
            if (it == priceAt.end()) {
                priceAt.insert(key, qsizetype(prices.size()));
                prices.emplace_back(s.gSn, 0.0);
            }
        }
        for (const LedgerBook::SelectedRow &l : lines)
            if (l.gSn.compare(kPseudoGoods, Qt::CaseInsensitive) != 0)
                prices[size_t(priceAt.value(l.gSn.toLower()))].second = l.p;
        QVariantList updates, inserts;
        for (const auto &[goods, price] : prices) {
            const QList<qint64> rowids = lastPrices.value(goods.toLower());
            for (const qint64 rowid : rowids)
                updates << rowid << price << now;
            if (rowids.isEmpty())
                inserts << goods << h.partner << price << QStringLiteral("最近交易价") << now << checker;
        }
        book.writeManyInPieces(QStringLiteral("update jxc_khbj set kb_dj=cast(v.column2 as real),kb_date=v.column3,"
                                              "kb_note='最近交易价' from (values %1) as v where jxc_khbj.id=v.column1"),
                               3, updates);
        book.writeManyInPieces(
            QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) values %1"), 6, inserts);
    }
    progress.step(posted);
    book.finish();

    const QString n = QString::number(steps.size());
    switch (d.trade) {
    case Trade::Cgjh:
        writeLog(QStringLiteral("进货单") + h.number + QStringLiteral("通过审核，共") + n + QStringLiteral("种商品"));
        break;
    case Trade::Cgth:
        writeLog(QStringLiteral("采购退货单") + h.number + QStringLiteral("通过审核，共") + n + QStringLiteral("种商品"));
        break;
    case Trade::Spxs:
        writeLog(QStringLiteral("审核销售单") + h.number + QStringLiteral("，共") + n + QStringLiteral("种商品"));
        break;
    case Trade::Xsth:
        writeLog(QStringLiteral("顾客退货单") + h.number + QStringLiteral("通过审核，共") + n + QStringLiteral("种商品"));
        break;
    }
    t.commit();
}

void refuse(AuditResult &result, const QString &text)
{
    result.status = AuditStatus::Refused;
    result.message = text;
    prompt().information(text, kTitleSystem, PromptIcon::Information);
}

// The header as the audit writes it: status, checker and date always; the
// dialog's amounts, settlement and note when it gives them.
void writeAuditedHeader(const TradeDef &d, const Header &h, const TradeAuditInput &in, double paid, int settlement)
{
    const LoginContext &c = ctx();
    QStringList sets{d.status + QStringLiteral("=1"), d.checker + QStringLiteral("=?"), d.chkrq + QStringLiteral("=?")};
    QVariantList binds{c.gAdminName, today()};
    auto set = [&](const QString &column, const QVariant &value) {
        sets << column + QStringLiteral("=?");
        binds << value;
    };
    const bool dialog = in.paid.has_value();
    switch (d.trade) {
    case Trade::Cgjh:
    case Trade::Spxs:
        if (dialog) {
            set(d.paid, paid);
            double discount = 0;
            double payable = h.payable;
            if (settlement == 0) {
                discount = h.payable - paid;
                if (c.xsjgts() == QLatin1String("0")) {
                    payable = paid;
                    discount = 0;
                }
            }
            set(d.payable, payable);
            set(d.discount, textNumber(numberText(discount)));
            set(d.mode, settlement);
        } else if (h.mode == QLatin1String("0")) {
            set(d.discount, textNumber(numberText(h.payable - h.paid)));
        }
        break;
    case Trade::Cgth:
    case Trade::Xsth:
        if (dialog)
            set(d.paid, -1 * paid);
        break;
    }
    if (in.note)
        set(d.note, *in.note);
    binds << h.id;
    db::execSql(QStringLiteral("update %1 set %2 where id=?").arg(d.header, sets.join(QLatin1Char(','))), binds);
}

// The count lock, the master records and the shortage of a header as the
// duplicate repair leaves it, by one read. Returns the refusal; a shortage
// the operator may accept comes back in `shortage` (empty when there is
// none or it was accepted already), the short goods in `shortGoods`.
QString auditGuards(const TradeDef &d, const Header &h, bool shortageAccepted, QString &shortage,
                    QString &shortGoods)
{
    shortage.clear();
    shortGoods.clear();
    // A number of no known kind has its count lock read on its own (the
    // lock of every warehouse).
    const KcpdAuditColumns lock = kcpdAuditColumns(h.number, h.date);
    const bool lockRead = !lock.columns.isEmpty();
    const int first = lockRead ? 3 : 0;
    QString columns = lockRead ? lock.columns + QLatin1Char(',') : QString();
    columns += masterRecordColumns(d.lines);
    QVariantList binds = lock.columnBinds + masterRecordBinds(h.number, h.warehouse);
    const bool shortageRead = !d.shortageType.isEmpty() && !shortageAccepted;
    if (shortageRead) {
        const GuardColumn c = kcShortageColumn(h.number, QStringLiteral("?"), {h.warehouse}, d.shortageType);
        columns += QLatin1Char(',') + c.sql;
        binds << c.binds;
    }
    db::StatementCache statements;
    auto q = statements.read(QStringLiteral("select ") + columns + QLatin1Char(' ') + lock.from, binds + lock.fromBinds);
    q.next();
    const bool warehouseFound = lockRead && !q.isNull(0) && !q.text(0).isEmpty();
    const bool unauditedCount = lockRead && !q.isNull(1);
    const bool laterCount = lockRead && !q.isNull(2);
    const QString missing = masterRecordRefusal(q, first, h.number, h.warehouse);
    if (shortageRead)
        shortGoods = q.text(first + 3);
    q.finish();
    const QString locked =
        lockRead ? kcpdAuditRefusal(h.number, h.date, warehouseFound, unauditedCount, laterCount) : QString();
    if (!lockRead) {
        if (const QString all = checkKcpdBeforeAudit(h.number, h.date); all != kGuardOk)
            return all;
    }
    if (lockRead && locked != kGuardOk)
        return locked;
    if (!missing.isEmpty())
        return missing;
    if (!shortageRead)
        return QString();
    const bool negativeAllowed = ctx().allowNegativeStock();
    const QString text = kcShortageText(d.shortageType, shortGoods, negativeAllowed);
    if (negativeAllowed)
        shortage = text;
    return negativeAllowed ? QString() : text;
}

AuditResult auditTrade(Trade trade, qint64 headerId, const TradeAuditInput &in)
{
    const TradeDef &d = tradeDef(trade);
    const LoginContext &c = ctx();
    AuditResult result;

    const std::optional<Header> before = readHeader(d, headerId);
    if (!before) {
        // Gone since it was shown: told, not passed over in silence.
        if (const QString gone = unseenChangeRefusal(d.header, headerId); !gone.isEmpty())
            refuse(result, gone);
        return result;
    }
    result.number = before->number;

    double paid = before->paid;
    if (in.paid) {
        paid = *in.paid;
        if (c.zjews())
            paid = roundToDecimals(paid, c.jews());
    }
    const int settlement = in.settlement ? *in.settlement : before->mode.toInt();

    // The prepayment question of a sale settled to the customer's account:
    // '' when the customer's prepayment covers the rest or it is not asked.
    const auto prepaymentQuestion = [&]() -> QString {
        if (trade != Trade::Spxs || in.prepaymentAnswered || before->mode != QLatin1String("1")
            || !c.isOn(QStringLiteral("cs_cs001")))
            return QString();
        const double prepaid =
            -textNumber(getLjjeAtDate(before->partner, kPartnerCustomer, QStringLiteral("0"), QStringLiteral("9999-12-31")));
        if (prepaid >= before->payable - paid)
            return QString();
        return QStringLiteral("该客户当前的预付款余额为：") + numberText(prepaid) + QStringLiteral("，")
            + QStringLiteral("\r\n\r\n") + QStringLiteral("不足以支付本单的金额。") + QStringLiteral("\r\n\r\n")
            + QStringLiteral("继续保存吗？");
    };
    // The audited header, its payment adjustment and the posting, inside the
    // audit's transaction once its guards have passed.
    const auto postAudited = [&](Transaction &tr, const Header &h, const DuplicateFix &fix) {
        writeAuditedHeader(d, h, in, paid, settlement);
        // Unaudited copies of the number, where the repair found others.
        if (fix.shared)
            db::execSql(QStringLiteral("delete from %1 where %2=0 and gl_djh=?").arg(d.header, d.status), {h.number});
        if (in.paid && settlement == 0 && paid != h.payable) {
            if (trade == Trade::Cgjh)
                adjustCgjhToPaid(h.number, paid, h.payable);
            else if (trade == Trade::Spxs)
                adjustSpxsToPaid(h.number, paid, h.payable);
        } else if (in.paid && (trade == Trade::Cgjh || trade == Trade::Spxs) && c.xsjgts() == QLatin1String("1")) {
            // No difference is left to balance (paid in full, or the rest goes
            // to the account): a difference line the save wrote would book a
            // discount nobody gave. The payable holds the goods only here.
            db::execSql(QStringLiteral("delete from %1 where gl_djh=? and g_sn=?").arg(d.lines), {h.number, kPseudoGoods});
        }
        // Without the dialog's figures the audit wrote no column the posting
        // reads but the note: the header is as read, with that note.
        if (in.paid) {
            postHeader(d, headerId, true);
        } else {
            Header written = h;
            written.audited = true;
            if (in.note)
                written.note = *in.note;
            postHeader(d, headerId, true, &written);
        }
        tr.commit();
        result.status = AuditStatus::Posted;
        result.renumbered = fix.renumbered;
    };

    // Guards and questions, before anything is written. They look at the
    // document as the duplicate repair leaves it (other operators' copies of
    // the number moved away). When there is nothing to ask, the audit goes on
    // in that same transaction, its guards having passed there; otherwise
    // the repair is rolled back, so no lock is held while the operator reads
    // a question, and the audit runs afresh after the answers.
    bool shortageAccepted = false;
    QString oldNumber = before->number;
    if (!before->audited) {
        QString refusal, shortage;
        bool posted = false;
        {
            // The audit's statements read one document's rows by their keys:
            // on a server each is planned once, not at every audit.
            const db::GenericPlansScope plans(db::conn());
            Transaction first;
            if (refuseUnseenChange(result, first, d.header, headerId))
                return result;
            const DuplicateFix fix = fixDuplicateDjh(headerId, d.prefix);
            const std::optional<Header> h =
                fix.missing || fix.alreadyAudited ? std::nullopt : headerAfter(d, headerId, fix);
            if (h && !h->audited) {
                QString shortGoods;
                refusal = auditGuards(d, *h, false, shortage, shortGoods);
                const bool ask = (!shortage.isEmpty() && !in.shortageAnswered) || !prepaymentQuestion().isEmpty();
                if (refusal.isEmpty() && !ask) {
                    result.number = h->number;
                    postAudited(first, *h, fix);
                    posted = true;
                }
            }
            if (!posted)
                first.rollback();
        }
        if (!refusal.isEmpty()) {
            refuse(result, refusal);
            return result;
        }
        if (!posted) {
            if (!shortage.isEmpty()) {
                if (!in.shortageAnswered && !prompt().question(shortage, kTitleQuestion, PromptIcon::Information)) {
                    result.status = AuditStatus::Declined;
                    return result;
                }
                shortageAccepted = true;
            }
            if (const QString text = prepaymentQuestion(); !text.isEmpty()) {
                if (!prompt().question(text, kTitleQuestion, PromptIcon::Information)) {
                    result.status = AuditStatus::Declined;
                    return result;
                }
            }
        }
    }

    QString refusal;
    if (result.status != AuditStatus::Posted) {
        // Inside the audit's transaction: the repair, then the guards again
        // (others may have posted meanwhile), then the posting.
        const db::GenericPlansScope plans(db::conn());
        Transaction tr;
        if (refuseUnseenChange(result, tr, d.header, headerId))
            return result;
        const DuplicateFix fix = fixDuplicateDjh(headerId, d.prefix);
        if (fix.missing) {
            tr.commit();
            return result;
        }
        if (fix.alreadyAudited) {
            tr.commit();
            result.status = AuditStatus::AlreadyAudited;
            result.number = oldNumber;
            return result;
        }
        const std::optional<Header> h = headerAfter(d, headerId, fix);
        if (!h) {
            tr.commit();
            return result;
        }
        result.number = h->number;
        if (h->audited) {
            // Audited meanwhile: only its unaudited copies go.
            db::execSql(QStringLiteral("delete from %1 where %2=0 and gl_djh=?").arg(d.header, d.status), {h->number});
            tr.commit();
            result.status = AuditStatus::AlreadyAudited;
            return result;
        }
        QString newShortage, shortGoods;
        refusal = auditGuards(d, *h, shortageAccepted, newShortage, shortGoods);
        if (refusal.isEmpty() && !newShortage.isEmpty())
            refusal = kcShortageText(d.shortageType, shortGoods, false);  // no question inside
        if (refusal.isEmpty())
            postAudited(tr, *h, fix);
    }
    if (!refusal.isEmpty()) {
        refuse(result, refusal);
        return result;
    }
    if (result.renumbered)
        prompt().information(QStringLiteral("单据号‘") + oldNumber + QStringLiteral("’已被已审核的单据使用，")
                                 + QStringLiteral("\r\n\r\n") + QStringLiteral("本单据已改用新单号‘") + result.number
                                 + QStringLiteral("’审核！"),
                             kTitleSystem, PromptIcon::Information);
    return result;
}

} // namespace

void postCgjh(const QString &djh)
{
    const TradeDef &d = tradeDef(Trade::Cgjh);
    postHeader(d, headerIdByNumber(d, djh));
}

void postCgth(const QString &djh)
{
    const TradeDef &d = tradeDef(Trade::Cgth);
    postHeader(d, headerIdByNumber(d, djh));
}

void postSpxs(const QString &djh)
{
    const TradeDef &d = tradeDef(Trade::Spxs);
    postHeader(d, headerIdByNumber(d, djh));
}

void postXsth(const QString &djh)
{
    const TradeDef &d = tradeDef(Trade::Xsth);
    postHeader(d, headerIdByNumber(d, djh));
}

QString missingMasterRecord(const QString &lineTable, const QString &number, const QString &warehouse)
{
    db::StatementCache statements;
    auto q = statements.read(QStringLiteral("select ") + masterRecordColumns(lineTable),
                             masterRecordBinds(number, warehouse));
    q.next();
    const QString refusal = masterRecordRefusal(q, 0, number, warehouse);
    q.finish();
    return refusal;
}

AuditResult auditCgjh(qint64 headerId, const TradeAuditInput &input) { return auditTrade(Trade::Cgjh, headerId, input); }
AuditResult auditCgth(qint64 headerId, const TradeAuditInput &input) { return auditTrade(Trade::Cgth, headerId, input); }
AuditResult auditSpxs(qint64 headerId, const TradeAuditInput &input) { return auditTrade(Trade::Spxs, headerId, input); }
AuditResult auditXsth(qint64 headerId, const TradeAuditInput &input) { return auditTrade(Trade::Xsth, headerId, input); }

} // namespace jxc
