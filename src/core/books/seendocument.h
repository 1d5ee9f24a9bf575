// A pending document as an operator saw it, and the refusal of an audit or
// a change of a document that differs from that.
//
// An audit dialog, the pending list or a line dialog reads the document;
// the operator decides on what was shown; another desk may change, audit or
// delete the document meanwhile. A stamp is the document's header row and
// all its lines as stored, in one text: any save of the document changes
// it. Whoever showed the document keeps its stamp in a SeenDocuments; while
// an AuditOfSeen over it lives, every audit (the trade, stock and production
// audits) compares the document with its stamp first thing inside its
// locked transaction and refuses, writing nothing, when it differs.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace jxc {

class Transaction;
struct AuditResult;

// "单据已被其他操作员修改，请重新打开后再审核。"
QString changedDocumentText();
// "该单据已被审核或删除！"
QString goneDocumentText();

// The stamp of the pending header `headerId` of `headerTable` ("jxc_jhd")
// with its lines (read in one state of the books); '' when the header is
// not there or not pending, or the table is of no document kind.
QString documentStamp(const QString &headerTable, qint64 headerId);

// The stamps of pending documents as they were shown.
class SeenDocuments {
public:
    void clear() { m_stamps.clear(); }
    // Reads and keeps the stamps of these headers of one table.
    void read(const QString &headerTable, const QList<qint64> &headerIds);
    void remember(const QString &headerTable, qint64 headerId, const QString &stamp);
    bool knows(const QString &headerTable, qint64 headerId) const;
    QString stamp(const QString &headerTable, qint64 headerId) const;

private:
    static QString key(const QString &headerTable, qint64 headerId);
    QHash<QString, QString> m_stamps;
};

// While it lives (on this thread), audits compare the documents `seen`
// knows with their stamps. Scopes nest: the innermost that knows a document
// decides.
class AuditOfSeen {
public:
    explicit AuditOfSeen(const SeenDocuments &seen);
    ~AuditOfSeen();
    AuditOfSeen(const AuditOfSeen &) = delete;
    AuditOfSeen &operator=(const AuditOfSeen &) = delete;
};

// Inside the locked transaction of an audit or a change: '' when no scope
// knows the document or it is as seen; goneDocumentText() when it was
// audited or deleted since; changedDocumentText() when it differs.
QString unseenChangeRefusal(const QString &headerTable, qint64 headerId);
// The same against one stamp ('' compares nothing).
QString unseenChangeRefusal(const QString &headerTable, qint64 headerId, const QString &seenStamp);

// An audit's first step in its transaction: on a refusal rolls `tr` back,
// marks `result` refused with the text, shows it and returns true.
bool refuseUnseenChange(AuditResult &result, Transaction &tr, const QString &headerTable, qint64 headerId);

} // namespace jxc
