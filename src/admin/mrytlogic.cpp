/*
 * Keeps the current hint in memory and records it in the table jxc_mryt. Activating and paging
 * look up one row by id, turn to the other end of the table when there is none, and hand the
 * result to showRow, which sets the current hint and writes the marks. Paging therefore moves the
 * mark too, and the next activation starts from the hint paged to last.
 */
#include "admin/mrytlogic.h"

#include "core/base/params.h"
#include "core/db/db.h"

#include <optional>

namespace jxc::admin {

namespace {

struct Hint {
    qint64 id = 0;
    QString text;
    QString shownOn;
};

// Returns the first row of the query, or nullopt when there is none. Only the date is trimmed, so
// a date of blanks counts as empty while the hint's text keeps its spaces.
std::optional<Hint> oneHint(const QString &sql, const QVariantList &binds = {})
{
    const QList<QVariantMap> rows = db::selectRows(sql, binds);
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantMap &r = rows.first();
    return Hint{r.value(QStringLiteral("id")).toLongLong(), db::valueText(r.value(QStringLiteral("mr_ts"))),
                db::valueText(r.value(QStringLiteral("mr_rq"))).trimmed()};
}

const QString kFirst = QStringLiteral("select id,mr_ts,mr_rq from jxc_mryt order by id limit 1");
const QString kLast = QStringLiteral("select id,mr_ts,mr_rq from jxc_mryt order by id desc limit 1");
// Comparing ids instead of adding one steps over gaps: with ids 1, 2 and 5, the row after 2 is 5.
const QString kAfter = QStringLiteral("select id,mr_ts,mr_rq from jxc_mryt where id>? order by id limit 1");
const QString kBefore = QStringLiteral("select id,mr_ts,mr_rq from jxc_mryt where id<? order by id desc limit 1");

} // namespace

void MrytLogic::showRow(qint64 id, const QString &text, const QDate &today)
{
    m_current = id;
    m_text = text;
    Transaction tx;
    // The order matters: clearing the marks after setting the new one would wipe that one as well.
    db::execSql(QStringLiteral("update jxc_mryt set mr_state='0'"));
    db::execSql(QStringLiteral("update jxc_mryt set mr_state='1',mr_rq=? where id=?"),
                {today.toString(QStringLiteral("yyyy-MM-dd")), id});
    tx.commit();
}

void MrytLogic::activate(const QDate &today)
{
    m_current = 0;
    m_text.clear();
    std::optional<Hint> last =
        oneHint(QStringLiteral("select id,mr_ts,mr_rq from jxc_mryt where mr_state='1' order by id limit 1"));
    if (!last)
        last = oneHint(kFirst);
    if (!last) {
        showRow(0, QString(), today);  // no hints: the updates touch no row
        return;
    }
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    // A date kept as "2011-1-1" is a day long gone, whatever its padding.
    const QDate shown = QDate::fromString(last->shownOn, QStringLiteral("yyyy-M-d"));
    // On 2 March 2011 both "2011-03-02" and "2011-3-2" count as today, the second through the
    // parsed date. Text that is no date parses to an invalid QDate, which differs from today, so
    // the next hint is taken.
    if (last->shownOn.isEmpty() || last->shownOn == todayText || shown == today) {
        showRow(last->id, last->text, today);
        return;
    }
    std::optional<Hint> following = oneHint(kAfter, {last->id});
    // A row was found above, so the table has a first hint to wrap to. With a single row, the hint
    // follows itself.
    if (!following)
        following = oneHint(kFirst);
    showRow(following->id, following->text, today);
}

void MrytLogic::next(const QDate &today)
{
    std::optional<Hint> h = oneHint(kAfter, {m_current});
    if (!h)
        h = oneHint(kFirst);
    if (h)
        showRow(h->id, h->text, today);
    else
        showRow(0, QString(), today);
}

void MrytLogic::previous(const QDate &today)
{
    std::optional<Hint> h = oneHint(kBefore, {m_current});
    // Wraps the other way from next: with ids 1, 2 and 5 and the current hint 1, nothing lies
    // before it and 5 is shown.
    if (!h)
        h = oneHint(kLast);
    if (h)
        showRow(h->id, h->text, today);
    else
        showRow(0, QString(), today);
}

bool MrytLogic::showAtStartup(const QString &csMryt) { return isParamNotOff(csMryt); }

void MrytLogic::storeShowAtStartup(bool show)
{
    db::execSql(QStringLiteral("update jxc_xtcs set cs_mryt=?"), {show ? 1 : 0});
}

} // namespace jxc::admin
