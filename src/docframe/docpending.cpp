/*
 * Reads and changes documents whose header status is 0, taking table names, SQL and checks from
 * the current DocKind. Refusals travel as texts, an empty one meaning allowed. Both deletes run
 * their checks before the question and again inside the transaction, because another operator may
 * act while the question is open. A refusal found there is shown only after the transaction's
 * block has ended, so none stays open behind a message.
 */
#include "docframe/docpending.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/books/ledger.h"
#include "core/db/db.h"

namespace jxc::docframe {

// Both conditions must hold: with cgyh "1" and role 100001 the result is still false.
bool warehouseBound()
{
    return ctx().cgyh() == QLatin1String("1") && ctx().gRoleSn != QLatin1String("100001");
}

// Trims before comparing, so allText or currentText with stray blanks still counts as no filter.
// For example "  abc " gives "abc", and blanks alone give an empty string.
QString partnerFilterText(const PartnerDef &partner, const QString &typed)
{
    const QString t = typed.trimmed();
    if (t == partner.allText || t == partner.currentText)
        return QString();
    return t;
}

QString DocPending::sharedLinesText(const QString &number)
{
    return QStringLiteral("单据号‘") + number + QStringLiteral("’同时被其他单据使用，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("不能修改该单据的商品！");
}

QString DocPending::sharedDeleteText(const QString &number)
{
    return QStringLiteral("单据号‘") + number + QStringLiteral("’同时被其他单据使用，") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("不能删除该单据！");
}

QString DocPending::notPendingText() { return QStringLiteral("该单据已被审核或删除！"); }

// A kind without pendingSql gives an empty SqlText, which callers must expect.
SqlText DocPending::listSql(const PendingCriteria &criteria) const
{
    return m_kind->pendingSql ? m_kind->pendingSql(criteria) : SqlText();
}

// The kind's own query wins. The default uses a left join, so a line whose g_sn has no row in
// jxc_goods still appears, with empty goods columns. The table name is put in as text because SQL
// cannot bind identifiers; the number is bound.
SqlText DocPending::linesSql(const QString &number) const
{
    if (m_kind->pendingLinesSql)
        return m_kind->pendingLinesSql(number);
    return {QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz "
                           "from %1 a left join jxc_goods b on a.g_sn=b.g_sn where a.gl_djh=? order by a.id")
                .arg(m_kind->tables.lines),
            {number}};
}

// The status test in the query makes an audited header look like a deleted one: found stays false
// and number stays empty. Check found before using the number.
DocPending::Header DocPending::read(qint64 headerId) const
{
    Header h;
    QSqlQuery q = db::run(QStringLiteral("select id,gl_djh from %1 where id=? and %2=0")
                              .arg(m_kind->tables.header, m_kind->tables.status),
                          {headerId});
    if (q.next()) {
        h.found = true;
        h.id = q.value(0).toLongLong();
        h.number = q.value(1).toString();
    }
    return h;
}

// The search for another header has no status condition, so an audited one with the same number
// blocks the change too. With ids 7 and 9 both under number X, asking for 7 finds 9 and refuses.
QString DocPending::lineChangeRefusal(qint64 headerId) const
{
    const Header h = read(headerId);
    if (!h.found)
        return notPendingText();
    const QString other = db::getSqlValue(
        QStringLiteral("select id from %1 where gl_djh=? and id<>? limit 1").arg(m_kind->tables.header),
        {h.number, headerId});
    return other.isEmpty() ? QString() : sharedLinesText(h.number);
}

bool DocPending::mayChangeLines(qint64 headerId) const
{
    const QString refusal = lineChangeRefusal(headerId);
    if (refusal.isEmpty())
        return true;
    prompt().information(refusal, kTitleSystem, PromptIcon::Information);
    return false;
}

// The note is handed out even when there is a refusal. Without a deleteCheck both are empty.
QString DocPending::deleteRefusal(const QString &number, QString *note) const
{
    QString said;
    const QString refusal = m_kind->deleteCheck ? m_kind->deleteCheck(number, said) : QString();
    if (note)
        *note = said;
    return refusal;
}

// A header that is no longer pending is not refused here: the plain question is asked, and the
// caller's check in the transaction reports it. Returns false both for a refusal and for a
// declined question.
bool DocPending::askDelete(qint64 headerId, const QString &question) const
{
    QString text = question;
    if (const Header h = read(headerId); h.found) {
        QString note;
        if (const QString refusal = deleteRefusal(h.number, &note); !refusal.isEmpty()) {
            prompt().information(refusal, kTitleSystem, PromptIcon::Information);
            return false;
        }
        if (!note.isEmpty())
            text = note + QStringLiteral("\r\n\r\n") + text;
    }
    return prompt().question(text, kTitleQuestion, PromptIcon::Information);
}

bool DocPending::deleteDocument(qint64 headerId)
{
    if (!askDelete(headerId, m_kind->listTabs.deleteDocumentQuestion))
        return false;
    QString refusal;
    {
        Transaction tr;
        // The checks run in this order because the later ones need the number that only a found
        // header has. Sharing must be ruled out before any delete, since the line tables are
        // cleared by number and would lose the other header's lines as well.
        const Header h = read(headerId);
        if (!h.found) {
            refusal = notPendingText();
        } else if (!lineChangeRefusal(headerId).isEmpty()) {
            refusal = sharedDeleteText(h.number);
        } else if (refusal = deleteRefusal(h.number); refusal.isEmpty()) {
            db::execSql(QStringLiteral("delete from %1 where id=? and %2=0").arg(m_kind->tables.header, m_kind->tables.status),
                        {headerId});
            for (const QString &t : m_kind->tables.lineTables())
                db::execSql(QStringLiteral("delete from %1 where gl_djh=?").arg(t), {h.number});
            writeLog(m_kind->deleteLog + h.number);
            tr.commit();
            return true;
        }
    }
    prompt().information(refusal, kTitleSystem, PromptIcon::Information);
    return false;
}

bool DocPending::isLastLine(qint64 headerId, qint64 lineId) const
{
    const Header h = read(headerId);
    return h.found
        && db::getSqlValue(QStringLiteral("select count(*) from %1 where gl_djh=? and g_sn<>? and id<>?")
                               .arg(m_kind->tables.lines),
                           {h.number, kPseudoGoods, lineId})
                   .toInt()
               == 0;
}

bool DocPending::deleteLine(qint64 headerId, qint64 lineId)
{
    if (!mayChangeLines(headerId))
        return false;
    // The last line takes the document with it: its delete is asked as such.
    const bool last = isLastLine(headerId, lineId);
    // Both branches ask the same question, but askDelete first runs the kind's deleteCheck and may
    // put its note in front.
    if (last ? !askDelete(headerId, m_kind->pendingLineDeleteQuestion)
             : !prompt().question(m_kind->pendingLineDeleteQuestion, kTitleQuestion, PromptIcon::Information))
        return false;
    QString refusal;
    {
        Transaction tr;
        // Everything is evaluated again, including isLastLine: if another operator removed the
        // other lines meanwhile, this line is now the last and deleteRefusal applies after all.
        refusal = lineChangeRefusal(headerId);
        if (refusal.isEmpty() && isLastLine(headerId, lineId))
            refusal = deleteRefusal(read(headerId).number);
        if (refusal.isEmpty()) {
            const Header h = read(headerId);
            const QString &lines = m_kind->tables.lines;
            // The second table's rows of the line's goods go with it, unless
            // another line of the document holds the same goods.
            if (!m_kind->tables.secondLines.isEmpty())
                db::execSql(QStringLiteral("delete from %1 where gl_djh=? and g_sn in (select g_sn from %2 a where "
                                           "a.id=? and a.gl_djh=? and not exists (select 1 from %2 b where "
                                           "b.gl_djh=a.gl_djh and b.g_sn=a.g_sn and b.id<>a.id))")
                                .arg(m_kind->tables.secondLines, lines),
                            {h.number, lineId, h.number});
            // Must come after the delete in the second table, whose subquery reads this row to
            // find its g_sn.
            db::execSql(QStringLiteral("delete from %1 where id=? and gl_djh=?").arg(lines), {lineId, h.number});
            // A payment-difference line left alone is no goods line.
            const int left = db::getSqlValue(QStringLiteral("select count(*) from %1 where gl_djh=? and g_sn<>?")
                                                 .arg(m_kind->tables.lines),
                                             {h.number, kPseudoGoods})
                                 .toInt();
            if (left == 0) {
                db::execSql(QStringLiteral("delete from %1 where id=? and %2=0")
                                .arg(m_kind->tables.header, m_kind->tables.status),
                            {headerId});
                // Removes what the count left out, such as the kPseudoGoods rows, so no line stays
                // behind without its header.
                db::execSql(QStringLiteral("delete from %1 where gl_djh=?").arg(lines), {h.number});
                // The last product line takes the document's materials with it.
                if (!m_kind->tables.secondLines.isEmpty())
                    db::execSql(QStringLiteral("delete from %1 where gl_djh=?").arg(m_kind->tables.secondLines),
                                {h.number});
            }
            else if (m_kind->retotalPending)
                m_kind->retotalPending(headerId);
            tr.commit();
            return true;
        }
    }
    prompt().information(refusal, kTitleSystem, PromptIcon::Information);
    return false;
}

// The header is read inside the transaction, so the totals of a document that is no longer pending
// are left alone.
void DocPending::retotal(qint64 headerId)
{
    if (!m_kind->retotalPending)
        return;
    Transaction tr;
    if (read(headerId).found)
        m_kind->retotalPending(headerId);
    tr.commit();
}

// An empty list, a kind without audit and a declined question all return asked as false, which
// tells them apart from a run that posted nothing.
DocPending::AuditAllResult DocPending::auditAll(const QList<qint64> &headerIds)
{
    AuditAllResult r;
    if (headerIds.isEmpty() || !m_kind->audit)
        return r;
    if (!prompt().question(m_kind->listTabs.auditAllQuestion, kTitleQuestion, PromptIcon::Information))
        return r;
    r = auditAllAnswered(headerIds);
    r.asked = true;
    return r;
}

// Any status other than Posted counts as notPosted, so the two counts add up to the size of the
// list. Three ids with the second refused give posted 2 and notPosted 1.
DocPending::AuditAllResult DocPending::auditAllAnswered(const QList<qint64> &headerIds)
{
    AuditAllResult r;
    if (!m_kind->audit)
        return r;
    r.asked = true;
    for (qint64 id : headerIds) {
        // Each document is audited in its own transaction: a refusal or an
        // error of one leaves the ones before it audited.
        const AuditResult a = m_kind->audit(id);
        if (a.status == AuditStatus::Posted)
            ++r.posted;
        else
            ++r.notPosted;
    }
    return r;
}

} // namespace jxc::docframe
