// The unsaved document of the entry tab, without widgets: its number, its
// lines (rows of the kind's line table under the number and the operator's
// name), the renumbering that keeps operators' documents apart, the future
// date question and the save.
//
// Numbers. The number proposed at activation comes from the header table and
// is the same for every operator until the next save, so several operators
// may compose under one number; their lines are told apart by a_name. A
// number is "held by others" when a saved header carries it or another
// operator has lines under it. Lines are added under the number only after
// it has been claimed (another operator's lines or a header under it and none
// of ours: a fresh number); leaving the date picker and saving go further:
// whenever the number is held by others, the operator's lines move to a fresh
// number, so a saved document never shares its number or its lines.
#pragma once

#include "docframe/docdescriptor.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>

namespace jxc::docframe {

// --- numbers -----------------------------------------------------------------------
// The number proposed at activation (getNewDjh on the header table at
// `documentDate`, or today for kinds numbered at today).
QString proposeNumber(const DocKind &kind, const QDate &documentDate);
// A number that nobody holds: past every number of that date in the header
// and in the line table.
QString freshNumber(const DocKind &kind, const QString &date);
// True when a header carries `number`, another operator has lines under it,
// or the kind's numberHeldElsewhere says so.
bool isNumberHeldByOthers(const DocKind &kind, const QString &number);
// The condition (binds: number, operator) that picks the logged-in
// operator's unsaved lines of `lineTable` (a table name or alias): under the
// number, of the operator, and not under a header the same operator name
// saved. So two desks logged in under one name never take a saved
// document's lines for their own; lines an operator has under a number that
// another operator saved meanwhile stay his, and his save moves them out.
QString ownLinesWhere(const DocKind &kind, const QString &lineTable);
// The logged-in operator's unsaved lines under `number`.
int ownLineCount(const DocKind &kind, const QString &number);
// Moves the operator's lines (only those) from one number to another; the
// kind's linesMoved follows.
void moveOwnLines(const DocKind &kind, const QString &from, const QString &to);
// The name of the first goods (smallest code) whose summed quantity over the
// operator's own unsaved lines of `number` exceeds its stock in `warehouse`
// (no stock row counts as 0); '' when nothing is short. Other operators'
// lines under the same number are not counted.
QString unsavedShortage(const DocKind &kind, const QString &number, const QString &warehouse);
// --- the line model ------------------------------------------------------------------------
// The default price of a new line in context: the kind's priceInContext, or
// its defaultPrice of the goods row, or the purchase default.
double defaultLinePrice(const DocKind &kind, const LineContext &context);
// A new line of `quantity` of the context's goods at the default price
// (amount rounded as the totals are), completed by the kind.
LineRow makeLine(const DocKind &kind, const LineContext &context, double quantity);
// The kind's completion of a line whose quantity, price, amount and remark
// are set (cost, gift mark, sale price...).
void completeLine(const DocKind &kind, const LineContext &context, LineRow &row);
// Writes one line under `number` for the logged-in operator, with every
// column the kind maps; returns its id.
qint64 insertLine(const DocKind &kind, const QString &number, const LineRow &row);
// Writes many lines under one number with one prepared statement (imports).
class LineWriter {
public:
    LineWriter(const DocKind &kind, const QString &number);
    qint64 write(const LineRow &row);

private:
    const DocKind *m_kind;
    QString m_number;
    QString m_sql;
    QSqlQuery m_query;
};

// The date text of a day.
QString dateText(const QDate &date);

// --- the future date question --------------------------------------------------------------
// "0" no question pending, "1" the operator refused a future date, "2" accepted it.
class FutureDateGuard {
public:
    // A change of the date: true when the question must be asked now.
    bool needsQuestion(const QDate &chosen, const QDate &today = QDate::currentDate()) const;
    static QString question(const QDate &chosen, const QDate &today = QDate::currentDate());
    void answer(bool yes) { m_state = yes ? QStringLiteral("2") : QStringLiteral("1"); }
    // The calendar closed or the picker was left: true when the date goes
    // back to today (a refused future date); the state returns to "0".
    bool settle();
    QString state() const { return m_state; }
    void reset() { m_state = QStringLiteral("0"); }

private:
    QString m_state = QStringLiteral("0");
};

// --- the unsaved document ------------------------------------------------------------------
class DocEntry {
public:
    explicit DocEntry(const DocKind &kind) : m_kind(&kind) {}
    const DocKind &kind() const { return *m_kind; }
    void setKind(const DocKind &kind) { m_kind = &kind; }

    QString number() const { return m_number; }
    void setNumber(const QString &number) { m_number = number; }
    // Activation: proposes the number for the document date.
    QString activate(const QDate &documentDate);

    // The operator's lines of the number with the goods columns, in entry order.
    SqlText linesSql() const;
    int lineCount() const { return ownLineCount(*m_kind, m_number); }
    // The sum of the lines' amounts; without the pseudo goods when asked.
    double lineTotal(bool withoutPseudoGoods) const;

    // Leaving the date picker: the number for the date shown; the operator's
    // lines follow. True when the number changed. Errors leave everything as
    // it was.
    bool renumberForDate(const QDate &date);
    // Before lines are added under the number: takes a fresh number when the
    // operator has no lines under it and others hold it. Returns the number.
    QString claimForNewLines(const QDate &documentDate);

    // The barcode panel: a goods code or barcode adds one piece, to the
    // operator's last line of that goods or as a new line at the default
    // price. A code that matches no goods is refused with a message.
    enum class ScanResult { Empty, NotFound, Incremented, Added };
    ScanResult scanBarcode(const QString &code, const QDate &documentDate);
    // The context of the scan's new lines (partner, warehouses); the date is
    // the scan's.
    void setLineContext(const LineContext &context) { m_context = context; }
    const LineContext &lineContext() const { return m_context; }

    void deleteLine(qint64 lineId);
    // The operator's lines of the number go.
    void discard();
    // The close prompt's No: discard(), unless the kind keeps the lines
    // (keepUnsavedLines: its text is shown). True when they went.
    bool closeWithoutSaving();

    enum class SaveStatus { Saved, Refused, Declined };
    // The boxes of the entry tab a refusal names, besides the header fields.
    struct SaveField {
        static inline const QString partner = QStringLiteral("partner");
        static inline const QString handler = QStringLiteral("handler");
        static inline const QString warehouse = QStringLiteral("warehouse");
        static inline const QString warehouseIn = QStringLiteral("warehouseIn");
        static inline const QString date = QStringLiteral("date");  // the document date
    };
    struct SaveRequest {
        EntryHeader header;      // number and lineCount are filled by the save
        QString warehouseInText;  // two-warehouse kinds
        QString partnerText;     // the partner edit as shown
        QString handlerText;
        QString warehouseText;
    };
    struct SaveResult {
        SaveStatus status = SaveStatus::Refused;
        QString message;         // the refusal shown
        QString field;           // the box the refusal names (SaveField), '' none
        QString number;          // the number saved under
        qint64 headerId = 0;
        bool renumbered = false;
        bool audited = false;    // audited on save
        AuditResult audit;
        SaveAnswers answers;     // what was asked before the save
    };
    // The checks (shown and refusing), the confirmation, then the save in one
    // transaction; with audit on save, the audit in its own transaction.
    SaveResult save(SaveRequest request);
    // The refusal of a save request ('' when it may go on); `field` gets the
    // box it names: a header field's name or one of the SaveField names.
    QString checkSave(const SaveRequest &request, QString *field = nullptr) const;

private:
    const DocKind *m_kind;
    QString m_number;
    LineContext m_context;
};

} // namespace jxc::docframe
