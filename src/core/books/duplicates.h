// Duplicate document numbers and the payment adjustment: two
// preparations that run inside a trade document's audit, before its posting.
#pragma once

#include "core/books/documentrow.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace jxc {

// The tables of one document kind.
struct DocumentTables {
    QString header;
    QString status;
    QString date;
    QString lines;
    QString lines2 = QString();  // the material lines of processing orders and plans
};
// By number prefix ("CJ", "CT", "XS", "XT", "PD", "DB", "BS", "BY", "LY",
// "LT", "SC", "ST", "JG", "PL"); an unknown prefix is refused (AppError).
DocumentTables documentTables(const QString &prefix);
// By header table ("jxc_jhd"...); nullopt for a table of no document kind.
std::optional<DocumentTables> documentTablesOfHeader(const QString &headerTable);

// What the duplicate repair did to the document being audited.
struct DuplicateFix {
    QString number;               // the number the document is now under
    bool renumbered = false;      // an audited document holds its old number: it moved to `number`
    bool alreadyAudited = false;  // it was an unaudited copy of its own operator's audited document and is gone
    bool missing = false;         // no header with that id
    bool shared = false;          // other headers held the number when it was read
    QStringList moved;            // "<old> -> <new>" for every header that moved, this one included
    QString oldNumber;            // the number the document was under when the repair read it
    // The header row as the repair read it, when the repair changed nothing
    // (no other header held the number, or the header is audited): the
    // audit reads it no second time.
    std::optional<DocumentRow> header;
};

// Resolves the number of the document header `headerId` (prefix "CJ", "CT",
// "XS", "XT", the stock and production prefixes; "JG" and "PL" move both
// line tables) that other saved headers share. The document being audited
// keeps its number unless an audited header already holds it; every other
// operator's unaudited copy moves, with its operator's lines, to the next
// free number of its own date (that operator's further copies go). When an
// audited header holds the number, its operator's unaudited copies are
// deleted and this document moves too. Nothing happens when the number is
// not shared. Runs inside a savepoint; refuses an unknown prefix (AppError).
DuplicateFix fixDuplicateDjh(qint64 headerId, const QString &prefix);

// Makes a purchase receipt's lines agree with the amount paid when it
// settles by the amount paid (cs_xsjgts "1": a balancing line of the pseudo
// goods "00000000", written under the document's writer, carries
// paid - payable; "0": the difference is spread over
// the lines with a quantity, in equal shares with the rounding remainder on
// the largest line, so that the lines add up to the paid amount exactly;
// when a line would go below 0, or no line has a quantity, the balancing
// line takes it instead). The paid amount on the header is never rewritten;
// the spread sets the payable to the new line total.
void adjustCgjhToPaid(const QString &djh, double paid, double payable);
// The same for a sale (received, receivable); gift lines are left alone.
void adjustSpxsToPaid(const QString &djh, double received, double receivable);

} // namespace jxc
