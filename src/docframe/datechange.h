// Moving one pending document to another date (and, where the kind has them,
// another partner, warehouse, handler, department or note), without widgets.
// One class serves the change-date dialogs of every document kind; what
// differs is data per kind (DateChangeKind), found by the number's prefix.
//
// The dialog's state: the number and date at opening, the number shown
// (the preview for the date shown), and the future-date question. The write
// is one transaction that addresses the header by id and status 0, refuses
// when another header carries the old number, keeps the number when the
// date is unchanged, otherwise takes the proposal unless some header or line
// already carries it (then a fresh number), and moves every line of the old
// number with it, whoever wrote them.
#pragma once

#include "docframe/docentry.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace jxc::docframe {

struct DateChangeKind {
    QString prefix;         // "CJ"
    QString header;         // "jxc_jhd"
    QStringList lines;      // "jxc_jhsp" (two tables for processing orders)
    QString status;         // "j_status"
    QString date;           // "j_jhrq"
    QString partner;        // "ghs_sn" ('' none)
    QString warehouse;      // "ck_sn" ('' none)
    QString handler;        // "u_sn" ('' none)
    QString department;     // "de_sn" ('' none)
    QString note;           // "ly_note" where the dialog edits it ('' none)
    // Checks of the chosen warehouse at save: goods present, then the
    // shortage of checkKcShortage for this type ('' none).
    bool checkPresence = false;
    QString shortageType;
    // A declined future date falls back to today (stock dialog) or to the
    // document's own date.
    bool declinedToToday = false;
    // A declined or refused shortage closes the dialog (purchase return)
    // rather than leaving it open for another warehouse.
    bool shortageCloses = false;
    // The refusal of a document no longer pending ('' the frame's).
    QString notPendingText;
    // The refusal of an empty department combo (production kinds).
    QString departmentMissingText;
    bool isValid() const { return !prefix.isEmpty(); }
};

// The kind of a number's prefix: CJ CT XS XT PD DB BS BY LY LT SC ST JG;
// an invalid kind for any other.
DateChangeKind dateChangeKind(const QString &prefix);

// The values written besides the date ('' leaves a column as it is).
struct DateChangeValues {
    QString partner;
    QString warehouse;
    QString handler;
    QString department;
    QString note;
    bool writeNote = false;
};

struct DateChangeResult {
    bool saved = false;
    QString message;   // the refusal ('' when saved)
    QString number;    // the number written
};

// The write of a pending document's new date: one transaction, all or
// nothing. `proposed` is the number the dialog showed for `date`.
DateChangeResult writeDateChange(const DateChangeKind &kind, qint64 headerId, const QString &proposed,
                                 const QDate &date, const DateChangeValues &values = {});

class DocDateChange {
public:
    // Opens the pending header `headerId` of the kind of `prefix`; found()
    // is false when it is no longer pending.
    DocDateChange(const DateChangeKind &kind, qint64 headerId);

    bool found() const { return m_found; }
    const DateChangeKind &kind() const { return m_kind; }
    qint64 headerId() const { return m_id; }
    QString oldNumber() const { return m_oldNumber; }
    QDate oldDate() const { return m_oldDate; }
    QString number() const { return m_number; }     // the number shown
    QDate date() const { return m_date; }           // the date shown
    // The document's partner, warehouse, handler, department codes and note.
    QString value(const QString &column) const { return m_row.value(column).toString(); }

    // A change of the date picker: asks the future-date question where due
    // (through the prompt); returns the date to show.
    QDate changeDate(const QDate &chosen, const QDate &today = QDate::currentDate());
    // The calendar closed: the date to show.
    QDate closeUp(const QDate &today = QDate::currentDate());
    // Leaving the date picker: the number for the date shown (the larger next
    // number of line and header table; the old number again for the old date).
    QString preview(const QDate &today = QDate::currentDate());

    // The warehouse checks of the kind for `warehouse`, with the shortage
    // question where negative stock is allowed. `stayOpen` tells a refusal
    // that keeps the dialog open from one that closes it.
    bool checkWarehouse(const QString &warehouse, bool &stayOpen) const;

    // Save: the preview for the date shown, the checks, the write. A refusal
    // is shown. The result's number is the number written.
    DateChangeResult save(const DateChangeValues &values, bool &stayOpen);

private:
    DateChangeKind m_kind;
    qint64 m_id = 0;
    bool m_found = false;
    QVariantMap m_row;
    QString m_oldNumber;
    QDate m_oldDate;
    QString m_number;
    QDate m_date;
    FutureDateGuard m_guard;
};

// The handler refusal of the dialogs.
inline const QString kChooseHandlerText = QStringLiteral("请选择经办人！");
QString goodsMissingText(const QString &goods);

} // namespace jxc::docframe
