#include "production/cpjgscrap.h"

#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/books/kcpdlock.h"
#include "core/books/ledgerbook.h"
#include "core/db/db.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <vector>

namespace jxc::production {

namespace {

void refuse(const QString &text) { prompt().information(text, kTitleSystem, PromptIcon::Information); }

// What a scrap posts besides the quantity, read with its line.
struct ScrapSource {
    ScrapLine line;
    QString warehouse;  // the order's ck_sn
    QString date;       // the order's jg_scrq
    QString handler;    // the order's u_sn
    QString writer;     // the line's a_name
    double average = 0; // the product's g_pjjj
};

ScrapSource readSource(qint64 lineId)
{
    ScrapSource s;
    QSqlQuery q = db::run(
        QStringLiteral("select a.id,a.gl_djh,a.g_sn,a.jg_sl,a.jg_bfsl,b.jg_note,c.g_name,c.gg_name,c.dw_name,"
                       "c.color_name,d.de_name,b.ck_sn,b.jg_scrq,b.u_sn,a.a_name,c.g_pjjj "
                       "from jxc_scjgdlb a join jxc_scjgd b on b.gl_djh=a.gl_djh and b.jg_status=1 "
                       "left join jxc_goods c on c.g_sn=a.g_sn left join jxc_dept d on d.de_sn=b.de_sn "
                       "where a.id=? limit 1"),
        {lineId});
    if (!q.next())
        return s;
    ScrapLine &l = s.line;
    l.found = true;
    l.id = q.value(0).toLongLong();
    l.djh = q.value(1).toString();
    l.gSn = q.value(2).toString();
    l.processed = q.value(3).toDouble();
    l.scrapped = q.value(4).toDouble();
    l.note = q.value(5).toString();
    l.gName = q.value(6).toString();
    l.ggName = q.value(7).toString();
    l.dwName = q.value(8).toString();
    l.colorName = q.value(9).toString();
    l.deName = q.value(10).toString();
    s.warehouse = q.value(11).toString();
    s.date = q.value(12).toString();
    s.handler = q.value(13).toString();
    s.writer = q.value(14).toString();
    s.average = q.value(15).toDouble();
    return s;
}

// '' when `quantity` may be scrapped from the line as it stands now.
QString scrapRefusal(qint64 lineId, double quantity, ScrapSource &s)
{
    if (quantity == 0)
        return CpjgScrap::kZeroText;
    if (quantity < 0)
        return CpjgScrap::kNegativeText;
    s = readSource(lineId);
    if (!s.line.found)
        return CpjgScrap::kNotAuditedText;
    // Earlier scrap of the line counts: what is left is the processed
    // quantity less everything already scrapped.
    if (quantity > storedNumber(s.line.processed - s.line.scrapped))
        return CpjgScrap::kAboveText;
    const QString lock = checkKcpdBeforeAuditGoods(s.line.djh, s.warehouse, s.line.gSn, s.date);
    if (lock != kGuardOk)
        return lock;
    return QString();
}

void postScrap(const ScrapSource &s, double q)
{
    LedgerBook book;
    book.write(QStringLiteral("update jxc_scjgdlb set jg_bfsl=%1 where id=?")
                   .arg(db::storedSum(QStringLiteral("coalesce(jg_bfsl,0)+?"))),
               {q, s.line.id});
    LedgerRowInput r;
    r.flag = QStringLiteral("bf");
    r.djh = s.line.djh;
    r.kdrq = s.date;
    r.gSn = s.line.gSn;
    r.ckSn = s.warehouse;
    r.dj = s.average;
    r.sl = -q;
    r.zje = -s.average * q;
    r.sysl = q;
    r.aName = s.writer;
    r.partnerSn = QStringLiteral("");  // empty text, not NULL
    r.partnerName = QStringLiteral("产品报废");
    r.fdmc = QStringLiteral("");
    r.uSn = s.handler;
    r.note = s.line.note;
    r.provisionalAverage = s.average;
    // The row's own id: another operator's scrap of the same order may add
    // a newer "bf" row at any time.
    const qint64 rowId = book.insertRow(r);
    book.recalcRow(rowId, RecalcMode::IncludeRow);
    book.addStock(s.line.gSn, s.warehouse, -q, 0, s.average);
    book.write(QStringLiteral("update jxc_goods set g_kc=%1 where g_sn=?")
                   .arg(db::storedSum(QStringLiteral("coalesce(g_kc,0)+?"))),
               {-q, s.line.gSn});
    book.finish();
    writeLog(QStringLiteral("增加报废产品") + s.line.djh + QLatin1Char('(') + s.line.gSn + QLatin1Char(')'));
}

// '' when the scrap of `gSn` on order `djh` may be removed now: no count
// posted after the order's last row, and none that locks the product in the
// order's warehouse at the order's date.
QString removalRefusal(const QString &djh, const QString &gSn)
{
    QSqlQuery h = db::run(QStringLiteral("select ck_sn,jg_scrq from jxc_scjgd where gl_djh=? and jg_status=1 limit 1"),
                          {djh});
    if (!h.next())
        return QString();
    const QString warehouse = h.value(0).toString();
    const QString date = h.value(1).toString();
    h.finish();
    // The removal moves stock in the order's warehouse alone.
    const QString lock = checkKcpdBeforeCancel(djh, warehouse);
    if (lock != kGuardOk)
        return lock;
    const QString goodsLock = checkKcpdBeforeAuditGoods(djh, warehouse, gSn, date);
    return goodsLock == kGuardOk ? QString() : goodsLock;
}

void postRemoval(const QString &djh, const QString &gSn)
{
    struct ScrapRow {
        qint64 id;
        QString warehouse;
        QString date;
        double q;  // gl_sl, negative
    };
    std::vector<ScrapRow> rows;
    QSet<qint64> removed;
    QHash<QString, QString> walkFrom;  // warehouse (lower case) -> earliest date
    {
        QSqlQuery q = db::run(QStringLiteral("select id,ck_sn,gl_kdrq,gl_sl from jxc_goodslist "
                                             "where gl_djh=? and g_sn=? and gl_flag='bf' order by id"),
                              {djh, gSn});
        while (q.next()) {
            ScrapRow r{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble()};
            removed.insert(r.id);
            const QString key = r.warehouse.toLower();
            auto it = walkFrom.find(key);
            if (it == walkFrom.end() || r.date < *it)
                walkFrom.insert(key, r.date);
            rows.push_back(r);
        }
    }
    LedgerBook book;
    for (const ScrapRow &r : rows) {
        // One walk per warehouse from its earliest scrap, all scrap rows left
        // out; it runs before the stock change, which writes its average.
        book.recalc(gSn, r.warehouse, walkFrom.value(r.warehouse.toLower()), removed);
        book.addStock(gSn, r.warehouse, -r.q, 0, 0);
        book.write(QStringLiteral("update jxc_goods set g_kc=%1 where g_sn=?")
                       .arg(db::storedSum(QStringLiteral("coalesce(g_kc,0)-?"))),
                   {r.q, gSn});
    }
    book.finish();
    writeLog(QStringLiteral("删除报废产品") + djh + QLatin1Char('(') + gSn + QLatin1Char(')'));
    db::execSql(QStringLiteral("update jxc_scjgdlb set jg_bfsl=0 where gl_djh=? and g_sn=?"), {djh, gSn});
    db::execSql(QStringLiteral("delete from jxc_goodslist where gl_djh=? and g_sn=? and gl_flag='bf'"), {djh, gSn});
}

} // namespace

ScrapLine CpjgScrap::line(qint64 lineId) { return readSource(lineId).line; }

QString CpjgScrap::removeConfirmText(const QString &djh)
{
    return QStringLiteral("您的操作将删除当前选中商品的报废信息：") + djh + QStringLiteral("，确认吗？");
}

bool CpjgScrap::scrap(qint64 lineId, double quantity)
{
    const double q = storedNumber(quantity);
    ScrapSource s;
    if (const QString refusal = scrapRefusal(lineId, q, s); !refusal.isEmpty()) {
        refuse(refusal);
        return false;
    }
    if (!prompt().question(kConfirmText, kTitleQuestion, PromptIcon::Information))
        return false;
    QString refusal;
    {
        Transaction tr;
        // Again, now that nobody else can write: another operator's scrap
        // or count since the question decides.
        refusal = scrapRefusal(lineId, q, s);
        if (refusal.isEmpty()) {
            postScrap(s, q);
            tr.commit();
        }
    }
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return false;
    }
    return true;
}

bool CpjgScrap::removeScrap(const QString &djh, const QString &gSn)
{
    if (djh.isEmpty())
        return false;
    if (!prompt().question(removeConfirmText(djh), kTitleQuestion, PromptIcon::Information))
        return false;
    QString refusal;
    {
        Transaction tr;
        refusal = removalRefusal(djh, gSn);
        if (refusal.isEmpty()) {
            postRemoval(djh, gSn);
            tr.commit();
        }
    }
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return false;
    }
    return true;
}

} // namespace jxc::production
