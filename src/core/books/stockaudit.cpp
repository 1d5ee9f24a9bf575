#include "core/books/stockaudit.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/books/auditprogress.h"
#include "core/books/documentrow.h"
#include "core/books/duplicates.h"
#include "core/books/kcpdlock.h"
#include "core/books/ledger.h"
#include "core/books/seendocument.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/db/worktable.h"

#include <QDate>
#include <QHash>
#include <cmath>
#include <optional>
#include <utility>

namespace jxc {

namespace {

std::optional<StockAuditHeader> headerOf(const StockAuditKind &k, qint64 id, const std::optional<DocumentRow> &row)
{
    if (!row)
        return std::nullopt;
    StockAuditHeader h;
    h.id = id;
    h.number = row->text(QStringLiteral("gl_djh"));
    h.date = row->text(k.date);
    h.warehouse = row->text(k.warehouse);
    h.handler = row->text(QStringLiteral("u_sn"));
    h.writer = row->text(QStringLiteral("a_name"));
    h.note = row->text(k.note);
    h.audited = row->text(k.status) == QLatin1String("1");
    return h;
}

std::optional<StockAuditHeader> readHeader(const StockAuditKind &k, qint64 id)
{
    db::StatementCache statements;
    return headerOf(k, id, DocumentRow::read(statements, k.header, id));
}

bool exists(const QString &sql, const QString &code)
{
    return !db::cachedValue(sql, {code}).isEmpty();
}

// The refusal when the header's warehouse or handler, or a line's goods, has
// no master record: the ledger row of such a line would be incomplete or
// missing while the header says audited.
QString missingMasterRecord(const StockAuditKind &k, const StockAuditHeader &h)
{
    const QString warehouseSql = QStringLiteral("select ck_sn from jxc_ckxx where ck_sn=? limit 1");
    QStringList warehouses{h.warehouse};
    if (!k.otherWarehouses.isEmpty()) {
        db::StatementCache statements;
        if (const std::optional<DocumentRow> row = DocumentRow::read(statements, k.header, h.id))
            for (const QString &column : k.otherWarehouses)
                warehouses << row->text(column);
    }
    for (const QString &w : warehouses)
        if (!exists(warehouseSql, w))
            return QStringLiteral("单据") + h.number + QStringLiteral("的仓库【") + w
                + QStringLiteral("】已不存在，不能审核！");
    // Without a required handler the ledger rows copy its name when its row
    // exists and leave it NULL otherwise: no stock is lost over it.
    if (k.handlerRequired && h.handler.isEmpty())
        return QStringLiteral("单据") + h.number + QStringLiteral("没有经办人，不能审核！");
    if (k.handlerRequired && !exists(QStringLiteral("select u_sn from jxc_user where u_sn=? limit 1"), h.handler))
        return QStringLiteral("单据") + h.number + QStringLiteral("的经办人【") + h.handler
            + QStringLiteral("】已不存在，不能审核！");
    db::StatementCache statements;
    auto q = statements.read(QStringLiteral("select b.g_sn,exists(select 1 from jxc_goods d where d.g_sn=b.g_sn) "
                                            "from %1 b where b.gl_djh=? order by b.id")
                                 .arg(k.lines),
                             {h.number});
    int line = 0;
    while (q.next()) {
        ++line;
        if (q.integer(1) == 0)
            return QStringLiteral("单据") + h.number + QStringLiteral("第") + QString::number(line)
                + QStringLiteral("行的商品【") + q.text(0) + QStringLiteral("】已不存在，不能审核！");
    }
    return QString();
}

// The count lock, the master records and (when `shortageRefused`) the
// shortage of the header, in that order, by one read. A kind with further
// warehouse columns, or a number whose lock reads several warehouses, has
// those read on their own.
QString auditGuards(const StockAuditKind &k, const StockAuditHeader &h, bool shortageRefused)
{
    KcpdAuditColumns lock;
    if (k.countLock)
        lock = kcpdAuditColumns(h.number, h.date);
    const bool lockRead = !lock.columns.isEmpty();
    if (k.countLock && !lockRead) {
        if (const QString locked = checkKcpdBeforeAudit(h.number, h.date); locked != kGuardOk)
            return locked;
    }
    const bool mastersRead = k.otherWarehouses.isEmpty();
    const bool handlerRead = k.handlerRequired && !h.handler.isEmpty();
    GuardColumn shortage;
    if (shortageRefused)
        shortage = kcShortageColumn(h.number, QStringLiteral("?"), {h.warehouse}, k.shortageType);
    QStringList columns;
    QVariantList binds;
    if (lockRead) {
        columns << lock.columns;
        binds << lock.columnBinds;
    }
    if (mastersRead) {
        // The warehouse, the handler, and the first line (in line order)
        // whose goods has no record with its place among the lines.
        const QString missing = QStringLiteral("(select b.id from %1 b where b.gl_djh=? and not exists "
                                               "(select 1 from jxc_goods d where d.g_sn=b.g_sn) order by b.id+0 limit 1)")
                                    .arg(k.lines);
        columns << QStringLiteral("(select ck_sn from jxc_ckxx where ck_sn=? limit 1)");
        binds << h.warehouse;
        columns << (handlerRead ? QStringLiteral("(select u_sn from jxc_user where u_sn=? limit 1)") : QStringLiteral("''"));
        if (handlerRead)
            binds << h.handler;
        columns << QStringLiteral("(select g_sn from %1 where id=%2)").arg(k.lines, missing);
        columns << QStringLiteral("(select count(*) from %1 c where c.gl_djh=? and c.id<=%2)").arg(k.lines, missing);
        binds << h.number << h.number << h.number;
    }
    if (!shortage.sql.isEmpty()) {
        columns << shortage.sql;
        binds << shortage.binds;
    }
    if (columns.isEmpty())
        return missingMasterRecord(k, h);  // nothing else to read
    db::StatementCache statements;
    auto q = statements.read(QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QLatin1Char(' ') + lock.from,
                             binds + lock.fromBinds);
    q.next();
    QStringList texts;  // every column's text ('' for NULL)
    std::vector<bool> nulls;
    for (int c = 0; c < columns.size() + (lockRead ? lock.count - 1 : 0); ++c) {
        texts << q.text(c);
        nulls.push_back(q.isNull(c));
    }
    q.finish();
    int at = 0;
    if (lockRead) {
        const QString locked = kcpdAuditRefusal(h.number, h.date, !nulls[0] && !texts[0].isEmpty(), !nulls[1], !nulls[2],
                                                lock.count > 3 && !nulls[3] ? int(texts[3].toLongLong()) : 0);
        at = lock.count;
        if (locked != kGuardOk)
            return locked;
    }
    if (mastersRead) {
        if (texts[at].isEmpty())
            return QStringLiteral("单据") + h.number + QStringLiteral("的仓库【") + h.warehouse
                + QStringLiteral("】已不存在，不能审核！");
        if (k.handlerRequired && h.handler.isEmpty())
            return QStringLiteral("单据") + h.number + QStringLiteral("没有经办人，不能审核！");
        if (handlerRead && texts[at + 1].isEmpty())
            return QStringLiteral("单据") + h.number + QStringLiteral("的经办人【") + h.handler
                + QStringLiteral("】已不存在，不能审核！");
        if (const qint64 line = texts[at + 3].toLongLong(); line > 0)
            return QStringLiteral("单据") + h.number + QStringLiteral("第") + QString::number(line)
                + QStringLiteral("行的商品【") + texts[at + 2] + QStringLiteral("】已不存在，不能审核！");
        at += 4;
    } else if (const QString missing = missingMasterRecord(k, h); !missing.isEmpty()) {
        return missing;
    }
    if (!shortage.sql.isEmpty())
        return kcShortageText(k.shortageType, texts[at], false);
    return QString();
}

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// The ledger rows in the order given, then one walk per goods and warehouse
// and the stock and goods changes row by row.
void post(LedgerBook &book, const std::vector<StockPostingRow> &rows)
{
    // The rows the kind did not write itself go in together, in their order,
    // each with the running values of its goods and warehouse.
    std::vector<LedgerRowInput> toInsert;
    toInsert.reserve(rows.size());
    for (const StockPostingRow &r : rows)
        if (r.ledgerId == 0) {
            toInsert.push_back(r.ledger);
            toInsert.back().dzl = 1;
        }
    const std::vector<qint64> inserted = book.insertRowsWalked(toInsert);
    const qint64 firstInserted = inserted.empty() ? 0 : inserted.front();
    qint64 firstId = firstInserted;
    for (const StockPostingRow &r : rows)
        if (r.ledgerId != 0 && (firstId == 0 || r.ledgerId < firstId))
            firstId = r.ledgerId;
    if (firstId == 0)
        return;
    // The rows the kind wrote itself are walked from their dates too (the
    // inserted rows' walks are loaded already): the kind knows their goods,
    // warehouses and dates.
    if (firstId != firstInserted) {
        std::vector<LedgerRowInput> written;
        for (const StockPostingRow &r : rows)
            if (r.ledgerId != 0)
                written.push_back(r.ledger);
        book.preloadRows(written);
    }
    // Each row's walk first (a walk reads neither stock rows nor goods
    // totals; its average is written with the stock change), then the stock
    // and goods changes of all rows as row by row, by a few statements.
    std::vector<LedgerBook::StockStep> steps;
    // Each row a step: the note shows after a second and keeps the window
    // painting through a document of thousands of lines.
    ProgressScope progress(kAuditProgressText, qint64(rows.size()));
    qint64 posted = 0;
    for (const StockPostingRow &r : rows) {
        progress.step(posted++);
        const LedgerRowInput &l = r.ledger;
        if (l.gSn.compare(kPseudoGoods, Qt::CaseInsensitive) == 0)
            continue;
        book.recalc(l.gSn, l.ckSn, l.kdrq);
        LedgerBook::StockStep s;
        s.gSn = l.gSn;
        s.ckSn = l.ckSn;
        s.dq = r.stockDelta;
        s.costIfNew = r.costIfNew;
        s.goodsDelta = r.goodsDelta;
        if (r.reaverage) {
            // The average is never below 0 (an absolute value, or the line's
            // cost when no stock is left), so no second pass mends it.
            s.goods = true;
            s.count = true;
            s.counterDelta = r.receiptCounter;
            if (r.lastCost)
                s.lastCost = l.dj;
            s.reaverage = true;
            s.unitPrice = l.dj;
        } else {
            s.goods = r.goodsDelta != 0;
        }
        steps.push_back(std::move(s));
    }
    progress.step(posted);
    book.applySteps(steps, QStringLiteral("g_cgpl"));
    book.finish();
}

} // namespace

AuditResult auditStockDocument(const StockAuditKind &kind, qint64 headerId, bool shortageAnswered)
{
    AuditResult result;
    QString refusal;
    QString oldNumber;
    // The shortage question is asked before anything is written; inside the
    // transaction an unanswered shortage is a refusal.
    bool shortageAccepted = shortageAnswered;
    if (!kind.shortageType.isEmpty() && !shortageAccepted) {
        const std::optional<StockAuditHeader> h = readHeader(kind, headerId);
        if (h && !h->audited) {
            const QString shortage = checkKcShortage(h->number, h->warehouse, kind.shortageType);
            if (!shortage.isEmpty()) {
                result.number = h->number;
                if (!ctx().allowNegativeStock()) {
                    result.status = AuditStatus::Refused;
                    result.message = shortage;
                    prompt().information(shortage, kTitleSystem, PromptIcon::Information);
                    return result;
                }
                if (!prompt().question(shortage, kTitleQuestion, PromptIcon::Information)) {
                    result.status = AuditStatus::Declined;
                    return result;
                }
                shortageAccepted = true;
            }
        }
    }
    {
        Transaction tr;
        if (refuseUnseenChange(result, tr, kind.header, headerId))
            return result;
        // The header is read by the duplicate repair, and again only where
        // the repair moved numbers.
        const DuplicateFix fix = fixDuplicateDjh(headerId, kind.prefix);
        if (fix.missing) {
            tr.commit();
            return result;
        }
        oldNumber = fix.oldNumber;
        result.number = oldNumber;
        if (fix.alreadyAudited) {
            tr.commit();
            result.status = AuditStatus::AlreadyAudited;
            return result;
        }
        const std::optional<StockAuditHeader> h =
            fix.header ? headerOf(kind, headerId, fix.header) : readHeader(kind, headerId);
        if (!h) {
            tr.commit();
            return result;
        }
        result.number = h->number;
        if (h->audited) {
            // Audited meanwhile: only its unaudited copies go.
            db::execSql(QStringLiteral("delete from %1 where %2=0 and gl_djh=?").arg(kind.header, kind.status),
                        {h->number});
            tr.commit();
            result.status = AuditStatus::AlreadyAudited;
            return result;
        }
        refusal = auditGuards(kind, *h,
                              !kind.shortageType.isEmpty() && (!shortageAccepted || !ctx().allowNegativeStock()));
        LedgerBook book;
        std::vector<StockPostingRow> rows;
        if (refusal.isEmpty() && kind.rows)
            refusal = kind.rows(*h, book, rows);
        if (refusal.isEmpty()) {
            db::execSql(QStringLiteral("update %1 set %2=1,%3=?,%4=? where id=?")
                            .arg(kind.header, kind.status, kind.checker, kind.chkrq),
                        {ctx().gAdminName, today(), headerId});
            // Unaudited copies of the number, where the repair found others.
            if (fix.shared)
                db::execSql(QStringLiteral("delete from %1 where %2=0 and gl_djh=?").arg(kind.header, kind.status),
                            {h->number});
            post(book, rows);
            if (kind.logText)
                writeLog(kind.logText(*h, int(rows.size())));
            tr.commit();
            result.status = AuditStatus::Posted;
            result.renumbered = fix.renumbered;
        }
        // A refusal leaves the transaction to roll back: the duplicate repair
        // and any line the rows routine touched go with it.
    }
    if (!refusal.isEmpty()) {
        result.status = AuditStatus::Refused;
        result.message = refusal;
        prompt().information(refusal, kTitleSystem, PromptIcon::Information);
        return result;
    }
    if (result.renumbered)
        prompt().information(QStringLiteral("单据号‘") + oldNumber + QStringLiteral("’已被已审核的单据使用，")
                                 + QStringLiteral("\r\n\r\n") + QStringLiteral("本单据已改用新单号‘") + result.number
                                 + QStringLiteral("’审核！"),
                             kTitleSystem, PromptIcon::Information);
    return result;
}

// --- the stock count ----------------------------------------------------------------

double kcpdLineAmount(double cost, double counted, double book)
{
    const double amount = cost * (counted - book);
    return ctx().zjews() ? roundToDecimals(amount, ctx().jews()) : amount;
}

namespace {

QString kcpdRows(const StockAuditHeader &h, LedgerBook &book, std::vector<StockPostingRow> &rows)
{
    book.write(QStringLiteral("update jxc_kcpdsp set id2=id where gl_djh=?"), {h.number});
    struct Line {
        qint64 id;
        QString goods;
        double counted;
        double book;
        double cost;
        double amount;
        QString writer;
        double stock;  // the warehouse's kc_sl now (0 without a stock row)
    };
    std::vector<Line> lines;
    {
        auto q = book.read(QStringLiteral("select a.id,a.g_sn,a.pd_sl,a.kc_sl,a.pd_dj,a.pd_zje,a.a_name,"
                                          "coalesce((select k.kc_sl from jxc_kcsp k where k.g_sn=a.g_sn and "
                                          "k.ck_sn=? limit 1),0) from jxc_kcpdsp a where a.gl_djh=? order by a.id"),
                           {h.warehouse, h.number});
        while (q.next())
            lines.push_back({q.integer(0), q.text(1), q.number(2), q.number(3), q.number(4), q.number(5), q.text(6),
                             q.number(7)});
    }
    // The stock each goods holds as the posting goes (a goods counted twice
    // starts its second line from the first line's figure).
    QHash<QString, double> stockNow;
    bool changed = false;
    QVariantList moved;  // id, kc_sl and pd_zje of each line taken from the stock now
    const int decimals = book.params().cbjs;
    for (Line &l : lines) {
        const QString key = l.goods.toLower();
        const auto it = stockNow.constFind(key);
        const double current = it != stockNow.constEnd() ? *it : l.stock;
        if (std::fabs(roundToDecimals(current, decimals) - roundToDecimals(l.book, decimals)) > 1e-9) {
            // Stock moved since the line was picked: the count's difference
            // is taken from the stock as it stands.
            l.book = current;
            l.amount = kcpdLineAmount(l.cost, l.counted, current);
            moved << l.id << l.book << l.amount;
            changed = true;
        }
        stockNow.insert(key, l.counted);

        StockPostingRow r;
        LedgerRowInput &g = r.ledger;
        g.flag = QStringLiteral("pd");
        g.djh = h.number;
        g.kdrq = h.date;
        g.gSn = l.goods;
        g.ckSn = h.warehouse;
        g.dj = l.cost;
        g.sl = l.counted - l.book;
        g.zje = l.amount;
        g.lr = 0;
        g.sysl = l.counted;
        g.aName = l.writer;
        g.partnerName = QStringLiteral("库存盘点");
        g.uSn = h.handler;
        g.note = h.note;
        g.id2 = l.id;
        g.provisionalAverage = l.cost;
        r.stockDelta = g.sl;
        r.costIfNew = l.cost;
        r.goodsDelta = g.sl;
        rows.push_back(std::move(r));
    }
    // The lines' new figures, in pieces within the bound-value limit.
    book.writeManyInPieces(QStringLiteral("update jxc_kcpdsp set kc_sl=cast(v.column2 as real),pd_zje=cast(v.column3 as "
                                          "real) from (values %1) as v where jxc_kcpdsp.id=v.column1"),
                           3, moved);
    if (changed)
        book.write(QStringLiteral("update jxc_kcpd set kc_sl=%1 where id=?")
                       .arg(db::storedSum(QStringLiteral("(select coalesce(sum(kc_sl),0) from jxc_kcpdsp where gl_djh=?)"))),
                  {h.number, h.id});

    // The ledger rows of all lines in one insert, in line order; each line's
    // book quantity is now the one the difference is taken from.
    const qint64 lastId = book.value(QStringLiteral("select coalesce(max(id),0) from jxc_goodslist")).toLongLong();
    book.write(QStringLiteral(
                  "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,"
                  "gl_sl,gl_zje,gl_lr,gl_cbj,gl_zcb,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,"
                  "gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,t_ph,t_zp,t_scrq,g_xlh,ck_sn,ck_name,u_name,id2,gl_djh2,"
                  "gl_dzl) "
                  "select 'pd',a.gl_djh,?,a.g_sn,d.g_name,d.g_jm,d.dw_name,d.gg_name,d.color_name,a.pd_dj,"
                  "%1,a.pd_zje,0,NULL,NULL,a.a_name,'','库存盘点',a.pd_sl,'',0,?,0,a.pd_dj,"
                  "0,?,?,0,0,'','','','',?,(select ck_name from jxc_ckxx where ck_sn=? limit 1),"
                  "(select u_name from jxc_user where u_sn=? limit 1),a.id,'',1 "
                  "from jxc_kcpdsp a left join jxc_goods d on d.g_sn=a.g_sn where a.gl_djh=? order by a.id")
                  .arg(db::storedSum(QStringLiteral("a.pd_sl-a.kc_sl"))),
              {h.date, h.note, ctx().gAdminName, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
               h.warehouse, h.warehouse, h.handler, h.number});
    {
        QHash<qint64, qint64> ledgerOfLine;
        for (auto q = book.read(QStringLiteral("select id,id2 from jxc_goodslist where gl_djh=? and id>?"),
                                {h.number, lastId});
             q.next();)
            ledgerOfLine.insert(q.integer(1), q.integer(0));
        for (StockPostingRow &r : rows)
            r.ledgerId = ledgerOfLine.value(*r.ledger.id2);
    }
    return QString();
}

} // namespace

const StockAuditKind &kcpdAuditKind()
{
    static const StockAuditKind k = [] {
        StockAuditKind k;
        k.prefix = QStringLiteral("PD");
        k.header = QStringLiteral("jxc_kcpd");
        k.lines = QStringLiteral("jxc_kcpdsp");
        k.status = QStringLiteral("pd_status");
        k.checker = QStringLiteral("pd_checker");
        k.chkrq = QStringLiteral("pd_chkrq");
        k.date = QStringLiteral("pd_rq");
        k.note = QStringLiteral("pd_note");
        k.countLock = false;  // a count is not held by the locks it sets
        k.rows = kcpdRows;
        k.logText = [](const StockAuditHeader &h, int n) {
            return QStringLiteral("库存盘点单通过") + h.number + QStringLiteral("审核，共") + QString::number(n)
                + QStringLiteral("个商品");
        };
        return k;
    }();
    return k;
}

AuditResult auditKcpd(qint64 headerId) { return auditStockDocument(kcpdAuditKind(), headerId); }

// --- loss and overflow ---------------------------------------------------------------

namespace {

StockAuditKind bsbyKind(bool loss)
{
    const QString p = loss ? QStringLiteral("bs") : QStringLiteral("by");
    StockAuditKind k;
    k.prefix = loss ? QStringLiteral("BS") : QStringLiteral("BY");
    k.header = loss ? QStringLiteral("jxc_bsd") : QStringLiteral("jxc_byd");
    k.lines = loss ? QStringLiteral("jxc_bssp") : QStringLiteral("jxc_bysp");
    k.status = p + QStringLiteral("_status");
    k.checker = p + QStringLiteral("_checker");
    k.chkrq = p + QStringLiteral("_chkrq");
    k.date = loss ? QStringLiteral("bs_bsrq") : QStringLiteral("by_byrq");
    k.note = p + QStringLiteral("_note");
    const double sign = loss ? -1 : 1;
    const QString lines = k.lines;
    const QString partnerName = loss ? QStringLiteral("商品报损") : QStringLiteral("商品报溢");
    k.rows = [p, sign, lines, partnerName](const StockAuditHeader &h, LedgerBook &book,
                                           std::vector<StockPostingRow> &rows) {
        // Only this document's lines: those under its number.
        auto q = book.read(QStringLiteral("select id,g_sn,%1_sl,%1_dj,%1_zje,a_name from %2 where gl_djh=? "
                                          "order by id")
                               .arg(p, lines),
                           {h.number});
        while (q.next()) {
            StockPostingRow r;
            LedgerRowInput &g = r.ledger;
            g.flag = p;
            g.djh = h.number;
            g.kdrq = h.date;
            g.gSn = q.text(1);
            g.ckSn = h.warehouse;
            g.dj = q.number(3);
            g.sl = sign * q.number(2);
            g.zje = sign * q.number(4);
            g.lr = 0;
            g.sysl = q.number(2);
            g.aName = q.text(5);
            g.partnerName = partnerName;
            g.uSn = h.handler;
            g.note = h.note;
            r.stockDelta = g.sl;
            r.costIfNew = g.dj;
            r.goodsDelta = g.sl;
            rows.push_back(std::move(r));
        }
        q.finish();
        return QString();
    };
    const QString logHead = loss ? QStringLiteral("增加已审核商品报损单") : QStringLiteral("增加已审核商品报溢单");
    k.logText = [logHead](const StockAuditHeader &h, int n) {
        return logHead + h.number + QStringLiteral("，共") + QString::number(n) + QStringLiteral("种商品");
    };
    return k;
}

} // namespace

// --- the transfer ---------------------------------------------------------------------

namespace {

QString kcdbRows(const StockAuditHeader &h, LedgerBook &book, std::vector<StockPostingRow> &rows)
{
    const QString in = book.value(QStringLiteral("select ck_in from jxc_kcdbd where id=?"), {h.id}).toString();
    struct Line {
        QString goods;
        double quantity;
        double price;
        QString writer;
    };
    std::vector<Line> lines;
    {
        auto q = book.read(QStringLiteral("select g_sn,coalesce(db_sl,0),coalesce(db_dj,0),a_name from jxc_dbsp "
                                          "where gl_djh=? order by id"),
                           {h.number});
        while (q.next())
            lines.push_back({q.text(0), q.number(1), q.number(2), q.text(3)});
    }
    // Incoming rows of every line first, then the outgoing ones: the
    // receiving warehouse is revalued at the transfer price, the sending one
    // keeps its average.
    for (int sign : {1, -1}) {
        for (const Line &l : lines) {
            StockPostingRow r;
            LedgerRowInput &g = r.ledger;
            g.flag = QStringLiteral("db");
            g.djh = h.number;
            g.kdrq = h.date;
            g.gSn = l.goods;
            g.ckSn = sign > 0 ? in : h.warehouse;
            g.dj = l.price;
            g.sl = sign * l.quantity;
            g.zje = sign * l.price * l.quantity;
            g.lr = 0;
            g.sysl = l.quantity;
            g.aName = l.writer;
            g.partnerName = sign > 0 ? QStringLiteral("调拨入库") : QStringLiteral("调拨出库");
            g.uSn = h.handler;
            g.note = h.note;
            r.stockDelta = g.sl;
            r.costIfNew = l.price;
            r.goodsDelta = 0;
            rows.push_back(std::move(r));
        }
    }

    // The ledger rows straight from the lines, one insert per side in line
    // order, with the values a row-by-row insert binds (numbers kept to the
    // stored six decimals), each with the running values of its walk.
    const QVariant none(QMetaType(QMetaType::Double));
    static const QString columns = QStringLiteral(
        "gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,gl_sl,gl_zje,gl_lr,gl_cbj,gl_zcb,"
        "a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,"
        "gl_sqje,t_ph,t_zp,t_scrq,g_xlh,ck_sn,ck_name,u_name,id2,gl_djh2,gl_dzl");
    const QString expressions = QStringLiteral(
        "'db',?1,?2,a.g_sn,d.g_name,d.g_jm,d.dw_name,d.gg_name,d.color_name,%1,%2,%3,0,?3,?4,a.a_name,?5,?6,%4,?7,0,?8,"
        "0,d.g_pjjj,0,?9,?10,0,0,?11,?12,?13,?14,?15,(select ck_name from jxc_ckxx where ck_sn=?16 limit 1),"
        "(select u_name from jxc_user where u_sn=?17 limit 1),NULL,?18,1");
    static const QString from = QStringLiteral(
        "from jxc_dbsp a left join jxc_goods d on d.rowid=(select rowid from jxc_goods where g_sn=a.g_sn limit 1) "
        "where a.gl_djh=?19");
    const QString price = db::storedSum(QStringLiteral("coalesce(a.db_dj,0)"));
    const QString quantity = db::storedSum(QStringLiteral("coalesce(a.db_sl,0)"));
    size_t i = 0;
    for (int sign : {1, -1}) {
        const QString minus = sign > 0 ? QString() : QStringLiteral("-");
        const QString warehouse = sign > 0 ? in : h.warehouse;
        const std::vector<LedgerBook::SelectedRow> written = book.insertSelectedWalked(
            columns,
            expressions.arg(price, db::storedSum(minus + QStringLiteral("coalesce(a.db_sl,0)")),
                            db::storedSum(minus + QStringLiteral("(coalesce(a.db_dj,0)*coalesce(a.db_sl,0))")), quantity),
            from, QStringLiteral("a.id"),
            {h.number, h.date, none, none, QString(), sign > 0 ? QStringLiteral("调拨入库") : QStringLiteral("调拨出库"),
             QString(), h.note, ctx().gAdminName, today(), QString(), QString(), QString(), QString(), warehouse,
             warehouse, h.handler, QString(), h.number});
        for (const LedgerBook::SelectedRow &w : written)
            if (i < rows.size())
                rows[i++].ledgerId = w.id;
    }
    if (i != rows.size())
        throw DbError(QStringLiteral("账本行写入数目不符"), book.database().databaseName(), from);
    return QString();
}

} // namespace

const StockAuditKind &bsAuditKind()
{
    static const StockAuditKind k = bsbyKind(true);
    return k;
}

const StockAuditKind &byAuditKind()
{
    static const StockAuditKind k = bsbyKind(false);
    return k;
}

AuditResult auditBsd(qint64 headerId) { return auditStockDocument(bsAuditKind(), headerId); }

AuditResult auditByd(qint64 headerId) { return auditStockDocument(byAuditKind(), headerId); }

AuditResult auditBsbyByPrefix(const QString &number, qint64 headerId)
{
    if (number.startsWith(QLatin1String("BY"), Qt::CaseInsensitive))
        return auditByd(headerId);
    return auditBsd(headerId);
}

const StockAuditKind &kcdbAuditKind()
{
    static const StockAuditKind k = [] {
        StockAuditKind k;
        k.prefix = QStringLiteral("DB");
        k.header = QStringLiteral("jxc_kcdbd");
        k.lines = QStringLiteral("jxc_dbsp");
        k.status = QStringLiteral("db_status");
        k.checker = QStringLiteral("db_checker");
        k.chkrq = QStringLiteral("db_chkrq");
        k.date = QStringLiteral("db_dbrq");
        k.note = QStringLiteral("db_note");
        k.warehouse = QStringLiteral("ck_out");
        k.otherWarehouses = {QStringLiteral("ck_in")};
        k.shortageType = QStringLiteral("DB");
        k.rows = kcdbRows;
        k.logText = [](const StockAuditHeader &h, int n) {
            return QStringLiteral("增加已审核库存调拨单") + h.number + QStringLiteral("，共") + QString::number(n / 2)
                + QStringLiteral("种商品");
        };
        return k;
    }();
    return k;
}

AuditResult auditKcdb(qint64 headerId, bool shortageAnswered)
{
    return auditStockDocument(kcdbAuditKind(), headerId, shortageAnswered);
}

QString getPdMsg(const QString &djh, const QString &date)
{
    const QString later = db::getSqlValue(
        QStringLiteral("select gl_kdrq from jxc_goodslist where gl_djh<>'' and gl_kdrq>? and g_sn in "
                       "(select distinct g_sn from jxc_kcpdsp where gl_djh=?) limit 1"),
        {date + QStringLiteral(" 23:59:59"), djh});
    if (later.isEmpty())
        return QString();
    return QStringLiteral("在【") + date + QStringLiteral("】日期之后盘点的商品已发生业务，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("不能盘点，该盘点单 ") + djh + QStringLiteral(" 已作废！");
}

} // namespace jxc
