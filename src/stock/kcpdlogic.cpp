#include "stock/kcpdlogic.h"

#include "core/base/context.h"
#include "core/books/cancel.h"
#include "core/db/db.h"
#include "core/db/progress.h"

#include <QSqlQuery>

namespace jxc::stock {

QString laterCountRefusal(const QString &date)
{
    if (db::getSqlValue(QStringLiteral("select pd_rq from jxc_kcpd where pd_rq>? limit 1"), {date}).isEmpty())
        return QString();
    return QStringLiteral("在【") + date + QStringLiteral("】日期之后已有盘点单，不能再次盘点！");
}

QString laterBusinessRefusal(const QString &number, const QString &date)
{
    if (db::getSqlValue(QStringLiteral("select gl_kdrq from jxc_goodslist where gl_kdrq>? and g_sn in "
                                       "(select distinct g_sn from jxc_kcpdsp where gl_djh=?) limit 1"),
                        {date + QStringLiteral(" 23:59:59"), number})
            .isEmpty())
        return QString();
    return QStringLiteral("在【") + date + QStringLiteral("】日期之后盘点的商品已发生业务，不能盘点！");
}

QString kcpdSaveRefusal(const QString &number, const QString &date)
{
    if (const QString later = laterCountRefusal(date); !later.isEmpty())
        return later;
    return laterBusinessRefusal(number, date);
}

QString LastCount::question() const
{
    return QStringLiteral("您的操作将取消审核最后一笔库存盘点单：") + QStringLiteral("\r\n\r\n") + QStringLiteral("单号：")
        + number + QStringLiteral("，开单日期：") + date + QStringLiteral("，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("之后的所有其他业务单据，确认吗？");
}

LastCount lastAuditedCount()
{
    LastCount c;
    QSqlQuery q = db::run(
        QStringLiteral("select gl_djh,pd_rq from jxc_kcpd where pd_status=1 order by pd_rq desc,id desc limit 1"));
    if (q.next()) {
        c.found = true;
        c.number = q.value(0).toString();
        c.date = q.value(1).toString();
    }
    return c;
}

QStringList documentsAfter(const QString &date)
{
    // The count's own day runs to its last second: a document stamped with a
    // time on that day is not after it. The rows are found by the date index
    // (the unary + keeps the number's index, read whole for its order, out
    // of the plan; the number keeps its collation).
    QStringList numbers;
    QSqlQuery q = db::run(QStringLiteral("select distinct +gl_djh from jxc_goodslist where gl_flag<>'pd' and "
                                         "gl_flag<>'qc' and gl_kdrq>? order by 1"),
                          {date + QStringLiteral(" 23:59:59")});
    while (q.next())
        numbers << q.value(0).toString();
    return numbers;
}

QString CancelAllResult::summary() const
{
    return QStringLiteral("取消审核完成，共") + QString::number(total) + QStringLiteral("个单据，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("取消审核 ") + QString::number(cancelled) + QStringLiteral(" 个单据。");
}

namespace {

// The kinds the tool cancels, by prefix.
bool cancelledByTheTool(const QString &number)
{
    static const QStringList prefixes{QStringLiteral("CJ"), QStringLiteral("CT"), QStringLiteral("XS"),
                                      QStringLiteral("XT"), QStringLiteral("SC"), QStringLiteral("ST"),
                                      QStringLiteral("LY"), QStringLiteral("LT"), QStringLiteral("DB"),
                                      QStringLiteral("JG"), QStringLiteral("BS"), QStringLiteral("BY")};
    return prefixes.contains(number.left(2));
}

// gSubTag "kcpd" while the tool runs, cleared however it ends.
class SubTagScope {
public:
    SubTagScope() { ctx().gSubTag = QStringLiteral("kcpd"); }
    ~SubTagScope() { ctx().gSubTag.clear(); }
    SubTagScope(const SubTagScope &) = delete;
    SubTagScope &operator=(const SubTagScope &) = delete;
};

} // namespace

CancelAllResult cancelAllAfter(const LastCount &count)
{
    CancelAllResult r;
    if (!count.found)
        return r;
    SubTagScope scope;
    // One transaction: the run is done whole or, stopped or failed, not at
    // all. Its walks and partner balances are made once at the end.
    Transaction transaction;
    const QStringList numbers = documentsAfter(count.date);
    r.total = int(numbers.size());
    ProgressScope report(kCancelAllProgressText, numbers.size());
    CancelBatch batch;
    qint64 done = 0;
    for (const QString &number : numbers) {
        report.step(done++);
        if (!cancelledByTheTool(number))
            continue;
        ctx().gUnChkResult.clear();
        cancelAuditByNumber(number);
        if (ctx().gUnChkResult == QLatin1String("ok")) {
            ++r.cancelled;
            r.cancelledNumbers << number;
        }
    }
    batch.finish();
    report.step(done);
    transaction.commit();
    return r;
}

} // namespace jxc::stock
