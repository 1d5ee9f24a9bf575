// The pending tab without widgets: the list of saved, unaudited documents,
// the lines of one, their changes, the deletion of a document and the audit
// of all of them.
//
// A pending document is addressed by its header's id and status 0, never by
// its number alone: two operators may have saved headers under one number
// (the audit resolves that). Its lines are joined by number, so they are
// changed or deleted only while no other header carries the number;
// otherwise the change is refused with a message.
#pragma once

#include "docframe/docdescriptor.h"

#include <QList>
#include <QString>

namespace jxc::docframe {

// "1" warehouse binding applies (cs_cgyh "1" and not the built-in role).
bool warehouseBound();

// The partner filter text as a condition: '' for the texts that mean "all".
QString partnerFilterText(const PartnerDef &partner, const QString &typed);

class DocPending {
public:
    explicit DocPending(const DocKind &kind) : m_kind(&kind) {}
    const DocKind &kind() const { return *m_kind; }
    void setKind(const DocKind &kind) { m_kind = &kind; }

    SqlText listSql(const PendingCriteria &criteria) const;
    // The lines of a pending document (number) with the goods columns, in entry order.
    SqlText linesSql(const QString &number) const;

    struct Header {
        bool found = false;
        qint64 id = 0;
        QString number;
    };
    // The header `id` while it is pending.
    Header read(qint64 headerId) const;
    // The refusal of a change of the document's lines: '' when allowed.
    QString lineChangeRefusal(qint64 headerId) const;
    // The same, shown; true when allowed.
    bool mayChangeLines(qint64 headerId) const;

    // "删除单据": asks, then deletes header and lines in one transaction and
    // logs. The kind's deleteCheck may refuse, before the question and in
    // the transaction, or put a note before the question. True when deleted.
    bool deleteDocument(qint64 headerId);
    // "删除商品": asks, then deletes the line; the last line takes the
    // document with it (so deleteCheck applies to it as to "删除单据");
    // otherwise the document is re-totalled. True when deleted.
    bool deleteLine(qint64 headerId, qint64 lineId);
    // Re-totals after a change of lines (the kind's routine).
    void retotal(qint64 headerId);

    struct AuditAllResult {
        bool asked = false;
        int posted = 0;
        int notPosted = 0;
    };
    // "审核全部": asks once, then audits each document in its own
    // transaction, in list order; a refused one leaves the others audited.
    AuditAllResult auditAll(const QList<qint64> &headerIds);
    // The same without the question (asked once for a list of several kinds).
    AuditAllResult auditAllAnswered(const QList<qint64> &headerIds);

    static QString sharedLinesText(const QString &number);
    static QString sharedDeleteText(const QString &number);
    static QString notPendingText();

private:
    // The kind's refusal of the document's delete ('' none) and its note.
    QString deleteRefusal(const QString &number, QString *note = nullptr) const;
    // The delete's question with the kind's note, or its refusal shown.
    bool askDelete(qint64 headerId, const QString &question) const;
    bool isLastLine(qint64 headerId, qint64 lineId) const;

    const DocKind *m_kind;
};

} // namespace jxc::docframe
