/*
 * Moves one pending document to another day and keeps its number, header and lines in step. A
 * two-letter prefix selects the table and column names and the checks, and the rest of the code
 * builds its SQL from them. DocDateChange reads the header once at opening, then follows the
 * picker with a shown date and a provisional number. Saving works the number out again, runs the
 * checks that prompt the operator, and hands over to writeDateChange(), which reads the header
 * afresh inside its transaction because the opening copy may be out of date by then.
 */
#include "docframe/datechange.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/kcpdlock.h"
#include "core/books/numbering.h"
#include "core/db/db.h"
#include "docframe/docpending.h"

namespace jxc::docframe {

namespace {

// Fills what the kinds have in common. Warehouse and handler columns are preset here, so a kind
// without them has to clear them; partner, department and note start empty and are set by the
// caller.
DateChangeKind make(const char *prefix, const char *header, QStringList lines, const char *status, const char *date)
{
    DateChangeKind k;
    k.prefix = QString::fromLatin1(prefix);
    k.header = QString::fromLatin1(header);
    k.lines = std::move(lines);
    k.status = QString::fromLatin1(status);
    k.date = QString::fromLatin1(date);
    k.warehouse = QStringLiteral("ck_sn");
    k.handler = QStringLiteral("u_sn");
    return k;
}

// The larger of the next numbers of the header and the line tables.
QString nextNumber(const DateChangeKind &k, const QString &date)
{
    // The line tables are asked too, because lines may carry a number that no header has. If the
    // headers gave a next number ending in 003 and the lines one ending in 005, the latter is
    // returned. The comparison is by text, so it relies on numbers of one prefix and day having
    // equal length.
    QString best = getNewDjh(k.header, QStringLiteral("gl_djh"), k.prefix, date);
    for (const QString &t : k.lines) {
        const QString n = getNewDjh(t, QStringLiteral("gl_djh"), k.prefix, date);
        if (n > best)
            best = n;
    }
    return best;
}

// The query yields 1 for a hit and no row otherwise, so non-empty text means the number is in use,
// be it by a header or by a line alone.
bool numberCarried(const DateChangeKind &k, const QString &number)
{
    QStringList tables{k.header};
    tables << k.lines;
    for (const QString &t : tables)
        if (!db::getSqlValue(QStringLiteral("select 1 from %1 where gl_djh=? limit 1").arg(t), {number}).isEmpty())
            return true;
    return false;
}

} // namespace

DateChangeKind dateChangeKind(const QString &prefix)
{
    // Only the first two characters count, in either case, so a whole document number can be
    // passed as well as a bare prefix.
    const QString p = prefix.left(2).toUpper();
    DateChangeKind k;
    if (p == QLatin1String("CJ")) {
        k = make("CJ", "jxc_jhd", {QStringLiteral("jxc_jhsp")}, "j_status", "j_jhrq");
        k.partner = QStringLiteral("ghs_sn");
    } else if (p == QLatin1String("CT")) {
        k = make("CT", "jxc_thd", {QStringLiteral("jxc_thsp")}, "th_status", "th_thrq");
        k.partner = QStringLiteral("ghs_sn");
        k.checkPresence = true;
        k.shortageType = QStringLiteral("CT");
        // Makes a refused shortage end the dialog for CT; for XS, LY and ST the flag stays false
        // and another warehouse can be tried.
        k.shortageCloses = true;
    } else if (p == QLatin1String("XS")) {
        k = make("XS", "jxc_lsxsd", {QStringLiteral("jxc_lsxssp")}, "ls_status", "ls_xsrq");
        k.partner = QStringLiteral("kh_sn");
        k.checkPresence = true;
        k.shortageType = QStringLiteral("XS");
    } else if (p == QLatin1String("XT")) {
        k = make("XT", "jxc_xsthd", {QStringLiteral("jxc_xsthsp")}, "th_status", "th_xsrq");
        k.partner = QStringLiteral("kh_sn");
        // No shortage type is set for XT, so checkWarehouse() stops after the presence check.
        k.checkPresence = true;
    } else if (p == QLatin1String("PD") || p == QLatin1String("DB") || p == QLatin1String("BS")
               || p == QLatin1String("BY")) {
        if (p == QLatin1String("PD"))
            k = make("PD", "jxc_kcpd", {QStringLiteral("jxc_kcpdsp")}, "pd_status", "pd_rq");
        else if (p == QLatin1String("DB"))
            k = make("DB", "jxc_kcdbd", {QStringLiteral("jxc_dbsp")}, "db_status", "db_dbrq");
        else if (p == QLatin1String("BS"))
            k = make("BS", "jxc_bsd", {QStringLiteral("jxc_bssp")}, "bs_status", "bs_bsrq");
        else
            k = make("BY", "jxc_byd", {QStringLiteral("jxc_bysp")}, "by_status", "by_byrq");
        // The stock dialog changes only the date.
        k.warehouse.clear();
        // With both columns empty the dialog builds no combo for them, save() demands no handler
        // and the update leaves those columns out.
        k.handler.clear();
        k.declinedToToday = true;
    } else if (p == QLatin1String("LY") || p == QLatin1String("LT")) {
        // LY and LT share their tables and columns, so the prefix alone separates their numbers.
        // The same holds for SC and ST below.
        k = make(p == QLatin1String("LY") ? "LY" : "LT", "jxc_bmlyd", {QStringLiteral("jxc_bmlysp")}, "ly_status",
                 "ly_rq");
        k.department = QStringLiteral("de_sn");
        k.note = QStringLiteral("ly_note");
        if (p == QLatin1String("LY")) {
            k.checkPresence = true;
            k.shortageType = QStringLiteral("LY");
        }
    } else if (p == QLatin1String("SC") || p == QLatin1String("ST")) {
        k = make(p == QLatin1String("SC") ? "SC" : "ST", "jxc_scrkd", {QStringLiteral("jxc_scrksp")}, "sc_status",
                 "sc_rq");
        k.department = QStringLiteral("de_sn");
        k.note = QStringLiteral("sc_note");
        if (p == QLatin1String("ST")) {
            k.checkPresence = true;
            k.shortageType = QStringLiteral("ST");
        }
    } else if (p == QLatin1String("JG")) {
        // Both line tables take part in the search for a free number and both are renumbered by
        // the write.
        k = make("JG", "jxc_scjgd", {QStringLiteral("jxc_scjgdlb"), QStringLiteral("jxc_scjgdpl")}, "jg_status",
                 "jg_scrq");
        k.department = QStringLiteral("de_sn");
        k.note = QStringLiteral("jg_note");
    }
    // A department column marks the production kinds, which get their own refusal texts. A
    // non-empty departmentMissingText is also what makes save() insist on a department.
    if (!k.department.isEmpty()) {
        k.notPendingText = QStringLiteral("该单据已审核，不能修改！");
        k.departmentMissingText = p == QLatin1String("LY") || p == QLatin1String("LT")
            ? QStringLiteral("请选择领用部门！")
            : QStringLiteral("请选择生产部门！");
    }
    return k;
}

QString goodsMissingText(const QString &goods)
{
    return QStringLiteral("当前仓库中不存在商品：“") + goods + QStringLiteral("”，不能更换仓库！");
}

DateChangeResult writeDateChange(const DateChangeKind &k, qint64 headerId, const QString &proposed, const QDate &date,
                                 const DateChangeValues &values)
{
    DateChangeResult r;
    Transaction tr;
    // Read under the write lock that the transaction takes at its start, so no other connection
    // can approve or renumber the document before the update. The early returns below leave the
    // guard uncommitted, and its destructor rolls back.
    const QList<QVariantMap> rows = db::selectRows(
        QStringLiteral("select gl_djh,%1 from %2 where id=? and %3=0").arg(k.date, k.header, k.status), {headerId});
    if (rows.isEmpty()) {
        r.message = k.notPendingText.isEmpty() ? DocPending::notPendingText() : k.notPendingText;
        return r;
    }
    const QString oldNumber = rows.first().value(QStringLiteral("gl_djh")).toString();
    const QString oldStored = rows.first().value(k.date).toString();
    // Lines belong to a header only through gl_djh. If a second header had the same number,
    // renumbering would carry off its lines as well, so the move is refused.
    if (!db::getSqlValue(QStringLiteral("select id from %1 where gl_djh=? and id<>? limit 1").arg(k.header),
                         {oldNumber, headerId})
             .isEmpty()) {
        r.message = DocPending::sharedLinesText(oldNumber);
        return r;
    }
    const QString day = dateText(date);
    QString number = oldNumber;
    // Only the first ten characters are compared: a stored "2024-05-01 10:20:30" moved to
    // 2024-05-01 counts as unchanged and keeps its number, whatever was proposed.
    if (day != oldStored.left(10)) {
        number = proposed;
        // The proposal was worked out before the lock was held, so another document may have taken
        // it since. An empty one fails the prefix test and is replaced too. The fresh number is
        // found under the lock and stays free until the commit.
        if (!number.startsWith(k.prefix, Qt::CaseInsensitive) || number == oldNumber || numberCarried(k, number))
            number = nextNumber(k, day);
    }
    // A stored time of day stays; only the date part changes.
    const QString stored = oldStored.size() > 10 ? day + oldStored.mid(10) : day;

    // Column list and bind list must grow together, since the placeholders are matched by
    // position.
    QStringList sets{QStringLiteral("gl_djh=?"), k.date + QStringLiteral("=?")};
    QVariantList binds{number, stored};
    auto set = [&](const QString &column, const QString &value) {
        if (column.isEmpty() || value.isEmpty())
            return;
        sets << column + QStringLiteral("=?");
        binds << value;
    };
    set(k.partner, values.partner);
    set(k.warehouse, values.warehouse);
    set(k.handler, values.handler);
    set(k.department, values.department);
    // The note has its own flag because an empty note is a real value here: it clears the stored
    // one, where an empty code would leave its column alone.
    if (values.writeNote && !k.note.isEmpty()) {
        sets << k.note + QStringLiteral("=?");
        binds << values.note;
    }
    // The id comes last because its placeholder stands after the whole set list.
    binds << headerId;
    db::execSql(QStringLiteral("update %1 set %2 where id=? and %3=0").arg(k.header, sets.join(QLatin1Char(',')), k.status),
                binds);
    // Must stay in the same transaction as the header update; a header renumbered alone would lose
    // its lines.
    if (number != oldNumber)
        for (const QString &t : k.lines)
            db::execSql(QStringLiteral("update %1 set gl_djh=? where gl_djh=?").arg(t), {number, oldNumber});
    tr.commit();
    r.saved = true;
    r.number = number;
    return r;
}

// --- DocDateChange --------------------------------------------------------------------------------

DocDateChange::DocDateChange(const DateChangeKind &kind, qint64 headerId) : m_kind(kind), m_id(headerId)
{
    // An invalid kind has empty table and column names, so no query can be built from it; found()
    // then stays false.
    if (!m_kind.isValid())
        return;
    const QList<QVariantMap> rows =
        db::selectRows(QStringLiteral("select * from %1 where id=? and %2=0").arg(m_kind.header, m_kind.status), {headerId});
    if (rows.isEmpty())
        return;
    m_found = true;
    m_row = rows.first();
    m_oldNumber = m_number = m_row.value(QStringLiteral("gl_djh")).toString();
    // The time of day is cut off before parsing. Shown and old values start equal, so an untouched
    // dialog shows the stored number.
    m_oldDate = m_date = QDate::fromString(m_row.value(m_kind.date).toString().left(10), Qt::ISODate);
}

// Takes the chosen date, then may replace it when the question is answered with no. With a
// document of the 10th, today the 15th and the 20th declined, a stock kind shows the 15th and the
// others the 10th. The number is left alone until preview().
QDate DocDateChange::changeDate(const QDate &chosen, const QDate &today)
{
    m_date = chosen;
    if (m_guard.needsQuestion(chosen, today)) {
        const bool yes = prompt().question(FutureDateGuard::question(chosen, today), kTitleQuestion, PromptIcon::Information);
        m_guard.answer(yes);
        if (!yes)
            m_date = m_kind.declinedToToday ? today : m_oldDate;
    }
    return m_date;
}

QDate DocDateChange::closeUp(const QDate &today)
{
    // Handles a question the guard reports here in the same way as a declined one.
    if (m_guard.settle())
        m_date = m_kind.declinedToToday ? today : m_oldDate;
    return m_date;
}

QString DocDateChange::preview(const QDate &today)
{
    if (m_guard.state() == QLatin1String("1"))
        m_date = m_kind.declinedToToday ? today : m_oldDate;
    // Going back to the old date must restore the old number. A search would count the document
    // itself: the third of its day would be offered the fourth number.
    if (m_date == m_oldDate) {
        m_number = m_oldNumber;
        return m_number;
    }
    m_guard.reset();
    m_number = nextNumber(m_kind, dateText(m_date));
    return m_number;
}

// Presence is tested before shortage, and the first refusal ends the checks. Both look the lines
// up by the old number, which they carry until the write.
bool DocDateChange::checkWarehouse(const QString &warehouse, bool &stayOpen) const
{
    stayOpen = true;
    if (m_kind.checkPresence && !m_kind.lines.isEmpty()) {
        const QString missing = db::getSqlValue(
            // By id+0: the document's lines through their number's index.
            QStringLiteral("select g_sn from %1 where g_sn<>'00000000' and gl_djh=? and g_sn not in "
                           "(select g_sn from jxc_kcsp where ck_sn=?) order by id+0 limit 1")
                .arg(m_kind.lines.first()),
            {m_oldNumber, warehouse});
        if (!missing.isEmpty()) {
            prompt().information(goodsMissingText(missing), kTitleSystem, PromptIcon::Information);
            return false;
        }
    }
    if (!m_kind.shortageType.isEmpty()) {
        const bool negative = ctx().allowNegativeStock();
        const QString shortage = checkKcShortage(m_oldNumber, warehouse, m_kind.shortageType, negative);
        if (!shortage.isEmpty()) {
            // Where negative stock is allowed the operator decides; otherwise the text is merely
            // shown and the comma expression yields false.
            const bool go = negative ? prompt().question(shortage, kTitleQuestion, PromptIcon::Information)
                                     : (prompt().information(shortage, kTitleSystem, PromptIcon::Information), false);
            if (!go) {
                stayOpen = !m_kind.shortageCloses;
                return false;
            }
        }
    }
    return true;
}

// The order matters: preview() can still change the date and number, the checks may ask the
// operator, and the write comes last so that no transaction is open while a prompt waits.
DateChangeResult DocDateChange::save(const DateChangeValues &values, bool &stayOpen)
{
    stayOpen = true;
    // The number for the date shown, whether or not the picker was left.
    preview();
    // The production kinds edit every combo; none may be left empty.
    if (!m_kind.department.isEmpty() && !m_kind.warehouse.isEmpty() && values.warehouse.isEmpty()) {
        prompt().information(QStringLiteral("请选择仓库！"), kTitleSystem, PromptIcon::Information);
        return {false, QStringLiteral("请选择仓库！"), QString()};
    }
    if (!m_kind.handler.isEmpty() && values.handler.isEmpty()) {
        prompt().information(kChooseHandlerText, kTitleSystem, PromptIcon::Information);
        return {false, kChooseHandlerText, QString()};
    }
    // The code "-1" counts as no department, just like an empty one.
    if (!m_kind.departmentMissingText.isEmpty() && (values.department.isEmpty() || values.department == QLatin1String("-1"))) {
        prompt().information(m_kind.departmentMissingText, kTitleSystem, PromptIcon::Information);
        return {false, m_kind.departmentMissingText, QString()};
    }
    // checkWarehouse() has already told the operator the reason, so the message here is just a
    // marker. An empty warehouse skips the checks and leaves the column as it is.
    if (!values.warehouse.isEmpty() && !checkWarehouse(values.warehouse, stayOpen))
        return {false, QStringLiteral("warehouse"), QString()};
    DateChangeResult r = writeDateChange(m_kind, m_id, m_number, m_date, values);
    if (!r.saved) {
        prompt().information(r.message, kTitleSystem, PromptIcon::Information);
        // The write refuses when the document is no longer pending or shares its number. Other
        // entries in the dialog cannot cure either, so it closes.
        stayOpen = false;
        return r;
    }
    stayOpen = false;
    // The number written may differ from the preview if that was taken meanwhile.
    m_number = r.number;
    return r;
}

} // namespace jxc::docframe
