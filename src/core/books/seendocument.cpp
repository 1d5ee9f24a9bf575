/*
 * Reduces a pending document to one SHA-1 text over its header row and line rows, and refuses an
 * audit when the text kept from earlier no longer matches. SeenDocuments maps table and id to such
 * a text, and AuditOfSeen puts a pointer to one on a per-thread stack. refuseUnseenChange searches
 * that stack from within the caller's transaction, hashes the stored rows again and compares. The
 * stack holds plain pointers, so a SeenDocuments must outlive the AuditOfSeen made over it.
 */
#include "core/books/seendocument.h"

#include "core/base/prompt.h"
#include "core/books/duplicates.h"
#include "core/books/posting.h"
#include "core/db/db.h"
#include "core/db/dbvalue.h"
#include "core/db/transaction.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

namespace jxc {

namespace {

// The scopes of this thread, innermost last.
thread_local std::vector<const SeenDocuments *> t_scopes;

// Every column of the query's current row into the hash, NULL told apart
// from ''.
void addRow(QCryptographicHash &hash, const QSqlQuery &q)
{
    const int n = q.record().count();
    for (int c = 0; c < n; ++c) {
        const QVariant v = q.value(c);
        // The tag also separates columns: without it 'ab','c' and 'a','bc' would feed the same
        // bytes to the hash.
        hash.addData(v.isNull() ? QByteArrayView("\x01N") : QByteArrayView("\x01V"));
        if (!v.isNull())
            hash.addData(db::valueText(v).toUtf8());
    }
    hash.addData(QByteArrayView("\x02"));
}

} // namespace

QString changedDocumentText() { return QStringLiteral("单据已被其他操作员修改，请重新打开后再审核。"); }

QString goneDocumentText() { return QStringLiteral("该单据已被审核或删除！"); }

QString documentStamp(const QString &headerTable, qint64 headerId)
{
    const std::optional<DocumentTables> tables = documentTablesOfHeader(headerTable);
    if (!tables)
        return QString();
    const DocumentTables &t = *tables;
    ReadSnapshot snapshot;
    // An audited header fails the status test just as a deleted one matches no id, so both give
    // the empty stamp that unseenChangeRefusal reports as gone.
    QSqlQuery h = db::run(QStringLiteral("select * from %1 where id=? and %2=0").arg(t.header, t.status), {headerId});
    if (!h.next())
        return QString();
    const QString number = h.value(QStringLiteral("gl_djh")).toString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    addRow(hash, h);
    h.finish();
    for (const QString &lines : {t.lines, t.lines2}) {
        if (lines.isEmpty())
            continue;
        // Marks the start of each line table, even one without rows, so the same row counts
        // differently in the first and the second table.
        hash.addData(QByteArrayView("\x03"));
        // The hash depends on row order, so the order must be fixed for unchanged lines to give
        // the same stamp.
        QSqlQuery q = db::run(QStringLiteral("select * from %1 where gl_djh=? order by id").arg(lines), {number});
        while (q.next())
            addRow(hash, q);
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString SeenDocuments::key(const QString &headerTable, qint64 headerId)
{
    return headerTable.toLower() + QLatin1Char(':') + QString::number(headerId);
}

void SeenDocuments::read(const QString &headerTable, const QList<qint64> &headerIds)
{
    // A table of no document kind has nothing to compare.
    if (!documentTablesOfHeader(headerTable))
        return;
    ReadSnapshot snapshot;
    // A header already gone is kept with an empty stamp, so knows() is true for it and a later
    // audit is refused.
    for (qint64 id : headerIds)
        remember(headerTable, id, documentStamp(headerTable, id));
}

void SeenDocuments::remember(const QString &headerTable, qint64 headerId, const QString &stamp)
{
    m_stamps.insert(key(headerTable, headerId), stamp);
}

bool SeenDocuments::knows(const QString &headerTable, qint64 headerId) const
{
    return m_stamps.contains(key(headerTable, headerId));
}

QString SeenDocuments::stamp(const QString &headerTable, qint64 headerId) const
{
    // Gives '' both for an unknown document and for one remembered as gone; only knows() tells
    // them apart.
    return m_stamps.value(key(headerTable, headerId));
}

AuditOfSeen::AuditOfSeen(const SeenDocuments &seen) { t_scopes.push_back(&seen); }

// Removes whatever is last, so scopes must end in reverse order on the thread that opened them.
AuditOfSeen::~AuditOfSeen() { t_scopes.pop_back(); }

QString unseenChangeRefusal(const QString &headerTable, qint64 headerId, const QString &seenStamp)
{
    if (seenStamp.isEmpty())
        return QString();
    const QString now = documentStamp(headerTable, headerId);
    if (now.isEmpty())
        return goneDocumentText();
    return now == seenStamp ? QString() : changedDocumentText();
}

QString unseenChangeRefusal(const QString &headerTable, qint64 headerId)
{
    // The first scope that knows the document settles it, even when nothing changed; outer scopes
    // are then not consulted.
    for (auto it = t_scopes.rbegin(); it != t_scopes.rend(); ++it) {
        if ((*it)->knows(headerTable, headerId)) {
            const QString seen = (*it)->stamp(headerTable, headerId);
            // Shown as gone: whatever it is now, it was not what was shown.
            if (seen.isEmpty())
                return goneDocumentText();
            return unseenChangeRefusal(headerTable, headerId, seen);
        }
    }
    return QString();
}

bool refuseUnseenChange(AuditResult &result, Transaction &tr, const QString &headerTable, qint64 headerId)
{
    const QString refusal = unseenChangeRefusal(headerTable, headerId);
    if (refusal.isEmpty())
        return false;
    // Rolled back before the message, so the transaction does not stay open while the operator
    // reads it.
    tr.rollback();
    result.status = AuditStatus::Refused;
    result.message = refusal;
    prompt().information(refusal, kTitleSystem, PromptIcon::Information);
    return true;
}

} // namespace jxc
