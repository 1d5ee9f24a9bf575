#include "core/books/productionaudit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/duplicates.h"
#include "core/books/kcpdlock.h"
#include "core/books/seendocument.h"
#include "core/db/db.h"
#include "core/db/worktable.h"

#include <QDate>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <optional>
#include <utility>

namespace jxc {

namespace {

struct ProductionDef {
    ProductionKind kind;
    QString prefix;       // "LY"
    QString flag;         // gl_flag "ly"
    QString header;       // jxc_bmlyd
    QString lines;        // jxc_bmlysp
    QString col;          // column prefix "ly"
    QString date;         // ly_rq
    int sign;             // ledger quantity sign
    QString logName;      // "部门领用单"
    QString shortageType; // "LY", or '' without shortage check
};

const ProductionDef &def(ProductionKind k)
{
    static const ProductionDef defs[] = {
        {ProductionKind::Requisition, QStringLiteral("LY"), QStringLiteral("ly"), QStringLiteral("jxc_bmlyd"),
         QStringLiteral("jxc_bmlysp"), QStringLiteral("ly"), QStringLiteral("ly_rq"), 1,
         QStringLiteral("部门领用单"), QStringLiteral("LY")},
        {ProductionKind::DeptReturn, QStringLiteral("LT"), QStringLiteral("lt"), QStringLiteral("jxc_bmlyd"),
         QStringLiteral("jxc_bmlysp"), QStringLiteral("ly"), QStringLiteral("ly_rq"), -1,
         QStringLiteral("部门退回单"), QString()},
        {ProductionKind::Receipt, QStringLiteral("SC"), QStringLiteral("sc"), QStringLiteral("jxc_scrkd"),
         QStringLiteral("jxc_scrksp"), QStringLiteral("sc"), QStringLiteral("sc_rq"), 1,
         QStringLiteral("生产入库单"), QString()},
        {ProductionKind::Rework, QStringLiteral("ST"), QStringLiteral("st"), QStringLiteral("jxc_scrkd"),
         QStringLiteral("jxc_scrksp"), QStringLiteral("sc"), QStringLiteral("sc_rq"), -1,
         QStringLiteral("次品返工单"), QStringLiteral("ST")},
    };
    return defs[int(k)];
}

// A department return goes back only against what was issued: each line's
// quantity above 0, its requisition line present on an audited requisition,
// and the document's lines on one requisition line together within that
// line's remainder (issued less returned less written off as consumed). Read inside the audit's
// transaction, so two returns of one remainder cannot both pass. Each line
// comes with its goods' name and its requisition line's remainder (none when
// that line is missing or not on an audited requisition).
template <typename Lines>
QString deptReturnRefusal(const Lines &lines)
{
    QMap<qint64, double> taken;
    for (const auto &l : lines) {
        const QString goods = l.goodsName.isEmpty() ? l.goods : l.goodsName;
        if (!(l.sl > 0))
            return QStringLiteral("商品“") + goods + QStringLiteral("”的退回数量必须大于0，不能审核！");
        if (!l.remainder)
            return QStringLiteral("商品“") + goods + QStringLiteral("”的领用单已不存在或未审核，不能审核！");
        taken[l.id2] += l.sl;
        if (taken[l.id2] > *l.remainder + 1e-9)
            return QStringLiteral("商品“") + goods + QStringLiteral("”的退回数量大于剩余数量")
                + numberText(*l.remainder) + QStringLiteral("，不能审核！");
    }
    return QString();
}

// Hands the ledger rows written past `lastId` to the posting rows, in order;
// a refusal when their count differs.
QString attachLedgerIds(LedgerBook &book, const QString &number, qint64 lastId, std::vector<StockPostingRow> &rows)
{
    std::vector<qint64> inserted;
    auto ids = book.read(QStringLiteral("select id from jxc_goodslist where gl_djh=? and id>? order by id"),
                         {number, lastId});
    while (ids.next())
        inserted.push_back(ids.integer(0));
    ids.finish();
    if (inserted.size() != rows.size())
        return QStringLiteral("单据") + number + QStringLiteral("的记账行数与商品行数不符，不能审核！");
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].ledgerId = inserted[i];
    return QString();
}

// The ledger rows of a production document, one per line in line order.
// A requisition's lines get id2 = id and their returned and written-off
// quantities cleared; a department return raises the returned quantity of
// the requisition line each of its lines points at.
QString productionRows(const ProductionDef &d, const StockAuditHeader &h, LedgerBook &book,
                       std::vector<StockPostingRow> &rows)
{
    const QString c = d.col;
    const QString department = book.value(QStringLiteral("select de_sn from %1 where id=?").arg(d.header), {h.id}).toString();
    const QString departmentName =
        book.value(QStringLiteral("select de_name from jxc_dept where de_sn=? limit 1"), {department}).toString();
    if (d.kind == ProductionKind::Requisition)
        book.write(QStringLiteral("update jxc_bmlysp set id2=id,ly_qxsl=0,ly_hhsl=0 where gl_djh=?"), {h.number});
    // A department return's lines also with what its checks read: the
    // goods' name and the requisition line's remainder (NULL: no such line
    // on an audited requisition).
    const QString returnChecks = d.kind == ProductionKind::DeptReturn
        ? QStringLiteral("(select g_name from jxc_goods where g_sn=a.g_sn limit 1),(select coalesce(l.ly_sl-"
                         "coalesce(l.ly_hhsl,0)-coalesce(l.ly_qxsl,0),0) from jxc_bmlysp l,jxc_bmlyd h where l.id=a.id2 "
                         "and l.ly_flag=1 and h.gl_djh=l.gl_djh and h.ly_flag=1 and h.ly_status=1 limit 1)")
        : QStringLiteral("NULL,NULL");
    auto q = book.read(QStringLiteral("select a.id,a.g_sn,a.%1_dj,a.%1_sl,a.%1_zje,a.a_name,a.t_ph,%3,%4 from %2 a "
                                      "where a.gl_djh=? order by a.id")
                           .arg(c, d.lines,
                                d.lines == QLatin1String("jxc_bmlysp") ? QStringLiteral("a.id2") : QStringLiteral("0"),
                                returnChecks),
                       {h.number});
    struct Line {
        qint64 id;
        QString goods;
        double dj, sl, zje;
        QString writer, remark;
        qint64 id2;
        QString goodsName;
        std::optional<double> remainder;
    };
    std::vector<Line> lines;
    while (q.next())
        lines.push_back({q.integer(0), q.text(1), q.number(2), q.number(3), q.number(4), q.text(5), q.text(6),
                         q.integer(7), q.text(8), q.isNull(9) ? std::nullopt : std::optional<double>(q.number(9))});
    q.finish();
    if (d.kind == ProductionKind::DeptReturn) {
        const QString refusal = deptReturnRefusal(lines);
        if (!refusal.isEmpty())
            return refusal;
    }
    QVariantList returned;  // requisition line ids and the quantities returned to them
    QSet<qint64> returnedIds;
    bool returnedOnce = true;
    for (const Line &l : lines) {
        StockPostingRow r;
        LedgerRowInput &g = r.ledger;
        g.flag = d.flag;
        g.djh = h.number;
        g.kdrq = h.date;
        g.gSn = l.goods;
        g.ckSn = h.warehouse;
        g.dj = l.dj;
        g.sl = d.sign * l.sl;
        g.zje = d.sign * l.zje;
        g.lr = 0;
        g.sysl = l.sl;
        g.aName = l.writer;
        g.partnerSn = department;
        g.partnerName = departmentName;
        g.uSn = h.handler;
        g.note = h.note;
        g.tPh = l.remark;
        if (d.kind == ProductionKind::Requisition)
            g.id2 = l.id;
        else if (d.kind == ProductionKind::DeptReturn)
            g.id2 = l.id2;
        // Stock moves against the ledger sign for the two documents that
        // issue to a department (ly +, stock −) or take back from it (lt −, stock +).
        const double stockDelta = (d.kind == ProductionKind::Requisition || d.kind == ProductionKind::DeptReturn)
            ? -g.sl
            : g.sl;
        r.stockDelta = stockDelta;
        r.costIfNew = l.dj;
        r.goodsDelta = stockDelta;
        if (d.kind == ProductionKind::Receipt || d.kind == ProductionKind::Rework) {
            r.reaverage = true;
            r.receiptCounter = d.sign;
            r.lastCost = d.kind == ProductionKind::Receipt;
        }
        rows.push_back(std::move(r));
        if (d.kind == ProductionKind::DeptReturn && l.id2 != 0) {
            returnedOnce = returnedOnce && !returnedIds.contains(l.id2);
            returnedIds.insert(l.id2);
            returned << l.id2 << l.sl;
        }
    }
    // The requisition lines' returned quantities, as stored sums of one row
    // each: by one statement, or row by row for a line returned twice.
    if (returnedOnce) {
        book.writeManyInPieces(QStringLiteral("update jxc_bmlysp set ly_hhsl=%1 from (values %2) as v "
                                              "where jxc_bmlysp.id=v.column1")
                                   .arg(db::storedSum(QStringLiteral("coalesce(ly_hhsl,0)+v.column2")),
                                        QStringLiteral("%1")),
                               2, returned);
    } else {
        for (qsizetype i = 0; i + 1 < returned.size(); i += 2)
            book.write(QStringLiteral("update jxc_bmlysp set ly_hhsl=%1 where id=?")
                           .arg(db::storedSum(QStringLiteral("coalesce(ly_hhsl,0)+?"))),
                       {returned.at(i + 1), returned.at(i)});
    }
    if (rows.empty())
        return QString();

    // The ledger rows of all lines in one insert, in line order, with the
    // values a row-by-row insert gives them (the goods' copies and average,
    // the warehouse and handler names, NULL where nothing is known).
    const QString id2 = d.kind == ProductionKind::Requisition ? QStringLiteral("a.id")
        : d.kind == ProductionKind::DeptReturn                 ? QStringLiteral("coalesce(a.id2,0)")
                                                               : QStringLiteral("NULL");
    const qint64 lastId = book.value(QStringLiteral("select coalesce(max(id),0) from jxc_goodslist")).toLongLong();
    book.write(QStringLiteral(
                  "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,"
                  "gl_sl,gl_zje,gl_lr,gl_cbj,gl_zcb,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,"
                  "gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,t_ph,t_zp,t_scrq,g_xlh,ck_sn,ck_name,u_name,id2,gl_djh2,"
                  "gl_dzl) "
                  "select ?,a.gl_djh,?,a.g_sn,g.g_name,g.g_jm,g.dw_name,g.gg_name,g.color_name,coalesce(a.%1_dj,0),"
                  "round(?*coalesce(a.%1_sl,0),6),round(?*coalesce(a.%1_zje,0),6),0,NULL,NULL,a.a_name,?,?,coalesce(a.%1_sl,0),NULL,0,?,"
                  "0,g.g_pjjj,0,?,?,0,0,a.t_ph,NULL,NULL,NULL,?,(select ck_name from jxc_ckxx where ck_sn=? limit 1),"
                  "(select u_name from jxc_user where u_sn=? limit 1),%3,NULL,1 "
                  "from %2 a left join jxc_goods g on g.g_sn=a.g_sn where a.gl_djh=? order by a.id")
                  .arg(c, d.lines, id2),
              {d.flag, h.date, double(d.sign), double(d.sign), department, departmentName, h.note, ctx().gAdminName,
               QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), h.warehouse, h.warehouse, h.handler,
               h.number});
    if (const QString refusal = attachLedgerIds(book, h.number, lastId, rows); !refusal.isEmpty())
        return refusal;
    return QString();
}

StockAuditKind makeKind(ProductionKind k)
{
    const ProductionDef &d = def(k);
    StockAuditKind s;
    s.prefix = d.prefix;
    s.header = d.header;
    s.lines = d.lines;
    s.status = d.col + QStringLiteral("_status");
    s.checker = d.col + QStringLiteral("_checker");
    s.chkrq = d.col + QStringLiteral("_chkrq");
    s.date = d.date;
    s.note = d.col + QStringLiteral("_note");
    s.handlerRequired = false;
    s.shortageType = d.shortageType;
    s.rows = [k](const StockAuditHeader &h, LedgerBook &book, std::vector<StockPostingRow> &rows) {
        return productionRows(def(k), h, book, rows);
    };
    s.logText = [k](const StockAuditHeader &h, int n) {
        return def(k).logName + h.number + QStringLiteral("通过审核，共") + QString::number(n)
            + QStringLiteral("种商品");
    };
    return s;
}

// --- processing orders ------------------------------------------------------------------

// Plan progress of the order's product lines: each line advances every plan
// of its order number, capped at the planned figures.
void advancePlans(const QString &number, LedgerBook &book)
{
    struct Pair {
        QString plan, goods;
        double quantity;
    };
    std::vector<Pair> pairs;
    // The plans' lines of those plans and goods, advanced pair by pair as
    // the stored sums and caps of one pair at a time would, and written by
    // one statement each.
    struct PlanRow {
        qint64 id = 0;
        QString plan, goods;
        double done = 0, cap = 0, per = 0;
        bool capNull = true;
        bool changed = false;
    };
    std::vector<PlanRow> lines;
    std::vector<PlanRow> materials;
    {
        // The order's product lines under each plan of their order number
        // (kind 0), the plans' product lines (1) and material lines (2) of
        // those plans and goods, by one read.
        const QString matching = QStringLiteral("exists (select 1 from jxc_scjgdlb a join jxc_plan b on "
                                                "a.jg_ddh=b.jg_ddh where a.gl_djh=? and b.gl_djh=l.gl_djh and "
                                                "a.g_sn=l.g_sn)");
        auto q = book.read(QStringLiteral("select 0,a.id,b.id,b.gl_djh,a.g_sn,coalesce(a.jg_sl,0),0,0 from jxc_scjgdlb a,"
                                          "jxc_plan b where a.jg_ddh=b.jg_ddh and a.gl_djh=? "
                                          "union all select 1,l.id,0,l.gl_djh,l.g_sn,l.jg_scsl,l.jg_sl,0 from jxc_planlb l "
                                          "where %1 "
                                          "union all select 2,l.id,0,l.gl_djh,l.g_sn,l.pl_jgzsl,l.pl_zsl,l.pl_sl from "
                                          "jxc_planpl l where %1 order by 1,2,3")
                                .arg(matching),
                            {number, number, number});
        while (q.next()) {
            const qint64 kind = q.integer(0);
            if (kind == 0) {
                pairs.push_back({q.text(3), q.text(4), q.number(5)});
                continue;
            }
            (kind == 1 ? lines : materials)
                .push_back({q.integer(1), q.text(3).toLower(), q.text(4).toLower(), q.number(5), q.number(6),
                            q.number(7), q.isNull(6), false});
        }
        q.finish();
    }
    if (pairs.empty())
        return;
    for (const Pair &p : pairs) {
        const QString plan = p.plan.toLower();
        const QString goods = p.goods.toLower();
        const double quantity = storedNumber(p.quantity);
        for (PlanRow &r : lines) {
            if (r.plan != plan || r.goods != goods)
                continue;
            r.done = storedNumber(r.done + quantity);
            if (!r.capNull && r.done > r.cap)
                r.done = r.cap;
            r.changed = true;
        }
        for (PlanRow &r : materials) {
            if (r.plan != plan || r.goods != goods)
                continue;
            r.done = storedNumber(r.done + r.per * quantity);
            if (!r.capNull && r.done > r.cap)
                r.done = r.cap;
            r.changed = true;
        }
    }
    const auto write = [&](const std::vector<PlanRow> &rows, const QString &table, const QString &column) {
        QVariantList binds;
        for (const PlanRow &r : rows) {
            if (r.changed)
                binds << r.id << r.done;
        }
        book.writeManyInPieces(QStringLiteral("update %1 set %2=cast(v.column2 as real) from (values %3) as v "
                                              "where %1.id=v.column1")
                                   .arg(table, column, QStringLiteral("%1")),
                               2, binds);
    };
    write(lines, QStringLiteral("jxc_planlb"), QStringLiteral("jg_scsl"));
    write(materials, QStringLiteral("jxc_planpl"), QStringLiteral("pl_jgzsl"));
}

QString cpjgRows(const StockAuditHeader &h, LedgerBook &book, std::vector<StockPostingRow> &rows)
{
    // The rows as the posting walks them: products in line order, then the
    // materials of those products in material-line order, each material
    // once for every product line of its product (the product lines of one
    // material in line order), by one read with the ledger's last id. Each
    // material line says whether its goods and warehouse have their master
    // records; the first (in material-line order) whose record is gone
    // refuses the audit.
    auto addRow = [&](const QString &flag, const QString &goods, const QString &warehouse, double price,
                      double quantity, double amount) {
        StockPostingRow r;
        LedgerRowInput &g = r.ledger;
        g.flag = flag;
        g.djh = h.number;
        g.kdrq = h.date;
        g.gSn = goods;
        g.ckSn = warehouse;
        g.dj = price;
        g.sl = quantity;
        g.zje = amount;
        r.stockDelta = quantity;
        r.costIfNew = price;
        r.goodsDelta = quantity;
        r.reaverage = true;
        r.receiptCounter = 1;
        r.lastCost = true;
        rows.push_back(std::move(r));
    };
    const QString products = QStringLiteral(
        "with a as materialized (select id,gl_djh,g_sn,a_name from jxc_scjgdlb where gl_djh=? order by id) ");
    const QString materials = QStringLiteral("from jxc_scjgdpl p cross join a on a.g_sn=p.g_sn");
    qint64 lastId = 0;
    {
        auto q = book.read(products
                               + QStringLiteral(
                                   "select 0,l.id,0,l.g_sn,'',coalesce(l.jg_cb,0),coalesce(l.jg_sl,0),coalesce(l.jg_zcb,0),"
                                   "1,1,(select coalesce(max(id),0) from jxc_goodslist) from jxc_scjgdlb l where l.gl_djh=? "
                                   "union all select 1,p.id,a.id,p.pl_gsn,p.ck_sn,coalesce(p.pl_dj,0),coalesce(p.pl_zsl,0),"
                                   "coalesce(p.pl_zcb,0),case when exists(select 1 from jxc_goods d where d.g_sn=p.pl_gsn) then 1 else 0 end,"
                                   "case when exists(select 1 from jxc_ckxx c where c.ck_sn=p.ck_sn) then 1 else 0 end,0 "
                                   "%1 where p.gl_djh=? "
                                   "order by 1,2,3")
                                   .arg(materials),
                           {h.number, h.number, h.number});
        QString refusal;
        while (q.next()) {
            if (q.integer(0) == 0) {
                addRow(QStringLiteral("jg"), q.text(3), h.warehouse, q.number(5), q.number(6), q.number(7));
                lastId = q.integer(10);
                continue;
            }
            if (refusal.isEmpty() && q.integer(8) == 0)
                refusal = QStringLiteral("单据") + h.number + QStringLiteral("的材料【") + q.text(3)
                    + QStringLiteral("】已不存在，不能审核！");
            else if (refusal.isEmpty() && q.integer(9) == 0)
                refusal = QStringLiteral("单据") + h.number + QStringLiteral("的仓库【") + q.text(4)
                    + QStringLiteral("】已不存在，不能审核！");
            addRow(QStringLiteral("pl"), q.text(3), q.text(4), q.number(5), -q.number(6), -q.number(7));
        }
        q.finish();
        if (!refusal.isEmpty())
            return refusal;
    }
    book.write(QStringLiteral("update jxc_scjgdlb set id2=id where gl_djh=?"), {h.number});
    book.write(QStringLiteral("update jxc_scjgdpl set id2=id where gl_djh=?"), {h.number});
    if (rows.empty())
        return QString();

    // All ledger rows by one insert (products, then materials), with the
    // goods' copies and average, the warehouse and handler names.
    const QString columns = QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,gl_sl,"
        "gl_zje,gl_lr,gl_cbj,gl_zcb,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,"
        "gl_checker,gl_chkrq,gl_sqsl,gl_sqje,t_ph,t_zp,t_scrq,g_xlh,ck_sn,ck_name,u_name,id2,gl_djh2,gl_dzl) ");
    const QString handlerName = QStringLiteral("(select u_name from jxc_user where u_sn=?8 limit 1)");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    book.write(columns + products
                  + QStringLiteral(
                      "select f,gl_djh,?2,g_sn,g_name,g_jm,dw_name,gg_name,color_name,dj,sl,zje,0,NULL,NULL,a_name,'',"
                      "ghs_name,sysl,'',0,?3,0,g_pjjj,0,?4,?5,0,0,'',NULL,NULL,'',ck_sn,ck_name,u_name,NULL,NULL,1 from ("
                      "select 0 as o1,l.id as o2,0 as o3,'jg' as f,l.gl_djh,l.g_sn,g.g_name,g.g_jm,g.dw_name,g.gg_name,"
                      "g.color_name,coalesce(l.jg_cb,0) as dj,coalesce(l.jg_sl,0) as sl,coalesce(l.jg_zcb,0) as zje,"
                      "l.a_name,'生产入库' as ghs_name,coalesce(l.jg_sl,0) as sysl,g.g_pjjj,cast(?6 as text) as ck_sn,"
                      "(select ck_name from jxc_ckxx where ck_sn=?7 limit 1) as ck_name,")
                  + handlerName
                  + QStringLiteral(
                      " as u_name from jxc_scjgdlb l left join jxc_goods g on g.g_sn=l.g_sn where l.gl_djh=?9 "
                      "union all select 1,p.id,a.id,'pl',a.gl_djh,p.pl_gsn,g.g_name,g.g_jm,g.dw_name,g.gg_name,"
                      "g.color_name,coalesce(p.pl_dj,0),-coalesce(p.pl_zsl,0),-coalesce(p.pl_zcb,0),a.a_name,'配料消耗',"
                      "coalesce(p.pl_zsl,0),g.g_pjjj,p.ck_sn,(select ck_name from jxc_ckxx where ck_sn=p.ck_sn limit 1),")
                  + handlerName
                  + QStringLiteral(" %1 left join jxc_goods g on g.g_sn=p.pl_gsn where p.gl_djh=?9) as jxc_rows "
                                   "order by o1,o2,o3")
                        .arg(materials),
              {h.number, h.date, h.note, ctx().gAdminName, today, h.warehouse, h.warehouse, h.handler, h.number});
    if (const QString refusal = attachLedgerIds(book, h.number, lastId, rows); !refusal.isEmpty())
        return refusal;
    advancePlans(h.number, book);
    return QString();
}

} // namespace

const StockAuditKind &cpjgAuditKind()
{
    static const StockAuditKind k = [] {
        StockAuditKind k;
        k.prefix = QStringLiteral("JG");
        k.header = QStringLiteral("jxc_scjgd");
        k.lines = QStringLiteral("jxc_scjgdlb");
        k.status = QStringLiteral("jg_status");
        k.checker = QStringLiteral("jg_checker");
        k.chkrq = QStringLiteral("jg_chkrq");
        k.date = QStringLiteral("jg_scrq");
        k.note = QStringLiteral("jg_note");
        k.handlerRequired = false;
        k.rows = cpjgRows;
        k.logText = [](const StockAuditHeader &h, int) { return QStringLiteral("增加已审核生产加工单") + h.number; };
        return k;
    }();
    return k;
}

AuditResult auditCpjg(qint64 headerId) { return auditStockDocument(cpjgAuditKind(), headerId); }

AuditResult auditPlan(qint64 headerId)
{
    AuditResult result;
    QString oldNumber;
    {
        Transaction tr;
        if (refuseUnseenChange(result, tr, QStringLiteral("jxc_plan"), headerId))
            return result;
        oldNumber = db::getSqlValue(QStringLiteral("select gl_djh from jxc_plan where id=?"), {headerId});
        result.number = oldNumber;
        const DuplicateFix fix = fixDuplicateDjh(headerId, QStringLiteral("PL"));
        if (fix.missing) {
            tr.commit();
            return result;
        }
        if (fix.alreadyAudited) {
            tr.commit();
            result.status = AuditStatus::AlreadyAudited;
            return result;
        }
        QSqlQuery h = db::run(QStringLiteral("select gl_djh,jg_status from jxc_plan where id=?"), {headerId});
        if (!h.next()) {
            tr.commit();
            return result;
        }
        const QString number = h.value(0).toString();
        const bool audited = h.value(1).toInt() == 1;
        h.finish();
        result.number = number;
        if (audited) {
            tr.commit();
            result.status = AuditStatus::AlreadyAudited;
            return result;
        }
        db::execSql(QStringLiteral("update jxc_plan set jg_status=1,jg_checker=?,jg_chkrq=? where id=? and jg_status=0"),
                    {ctx().gAdminName, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), headerId});
        db::execSql(QStringLiteral("update jxc_planlb set id2=id,jg_scsl=0 where gl_djh=?"), {number});
        db::execSql(QStringLiteral("update jxc_planpl set pl_jgzsl=0 where gl_djh=?"), {number});
        tr.commit();
        result.status = AuditStatus::Posted;
        result.renumbered = fix.renumbered;
    }
    if (result.renumbered)
        prompt().information(QStringLiteral("单据号‘") + oldNumber + QStringLiteral("’已被已审核的单据使用，")
                                 + QStringLiteral("\r\n\r\n") + QStringLiteral("本单据已改用新单号‘") + result.number
                                 + QStringLiteral("’审核！"),
                             kTitleSystem, PromptIcon::Information);
    return result;
}

std::optional<ProductionKind> productionKindOfNumber(const QString &number)
{
    const QString p = number.left(2).toUpper();
    for (ProductionKind k : {ProductionKind::Requisition, ProductionKind::DeptReturn, ProductionKind::Receipt,
                             ProductionKind::Rework})
        if (def(k).prefix == p)
            return k;
    return std::nullopt;
}

QString productionPrefix(ProductionKind kind) { return def(kind).prefix; }

const StockAuditKind &productionAuditKind(ProductionKind kind)
{
    static const StockAuditKind kinds[] = {makeKind(ProductionKind::Requisition), makeKind(ProductionKind::DeptReturn),
                                           makeKind(ProductionKind::Receipt), makeKind(ProductionKind::Rework)};
    return kinds[int(kind)];
}

AuditResult auditProduction(ProductionKind kind, qint64 headerId, bool shortageAnswered)
{
    // The stock-document audit asks the shortage question (requisition and
    // rework return) before its transaction and tests again inside it.
    return auditStockDocument(productionAuditKind(kind), headerId, shortageAnswered);
}

} // namespace jxc
