// The partner ledger of one side (receivables or payables) without widgets:
// the detail and summary statements of a period, the recalculation of the
// running balances, and the preview of the trade document behind a ledger
// line.
#pragma once

#include "accounts/accountkinds.h"
#include "accounts/statbase.h"  // StylePicker, SourcePreview
#include "accounts/voucherlogic.h"  // AccountSql
#include "report/reportmodel.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace jxc::accounts {

struct LedgerCriteria {
    QDate from;
    QDate to;
    QString key;                // number or note, as typed
    QString handler = QStringLiteral("-1");  // u_sn, "-1" for every handler
    bool partnerFiltered = false;  // the name box holds text
    QString partnerCode;        // the picked partner ('' when none was picked)
    bool hideZero = false;      // chkZero
    bool allPartners = false;   // chkAll (summary)
};

// The id of a partner's latest ledger row of `ledgerKind` dated before
// (`inclusive` false) or up to (`inclusive` true) a date, as a scalar
// sub-select correlated to `partnerColumn`: the partner's rows by k_rq
// descending, id descending, the first one (one index seek per partner).
// Binds appended to `binds`.
QString latestRowIdSql(const QString &partnerColumn, bool inclusive, const QString &ledgerKind, const QString &date,
                       QVariantList &binds);

class LedgerLogic {
public:
    explicit LedgerLogic(const LedgerKind &kind) : m_kind(kind) {}
    const LedgerKind &kind() const { return m_kind; }

    // Opening lines (dsort 1) and movements (dsort 2), ordered by partner,
    // date, dsort, id.
    AccountSql detailSql(const LedgerCriteria &c) const;
    // One row per partner: qcje, yfje, sfje, wfje, ordered by partner.
    AccountSql summarySql(const LedgerCriteria &c) const;
    // The stock-ledger rows of a document (empty statement for a line that
    // has no source document of this side).
    AccountSql documentLinesSql(const QString &number) const;
    // Whether a ledger line's number names a trade document of this side.
    bool hasSource(const QString &number) const;

    // Recomputes the running balances from `from` on: of the picked partner,
    // or, when the name box is empty, of every partner (forbidden ones
    // included), in one transaction. A name typed but not picked is refused
    // ("请选择客户！"). Asks the question first; true when recomputed.
    bool recalculate(const QString &typedName, const QString &pickedCode, const QDate &from) const;

    report::Report detailReport(const LedgerCriteria &c) const;
    report::Report summaryReport(const LedgerCriteria &c) const;

private:
    const LedgerKind &m_kind;
};

// The preview of a trade document behind a ledger line: its printed lines,
// the template of its kind and the variables of the saved document. Known
// prefixes: those of sourcePreview (XS, XT, CJ, CT, SC, ST, LY, LT). When the
// kind's parameter asks for the print style (cs_cs010 for sales, cs_cs011 for
// purchases), `pickStyle` is called with the print kind first (the window
// shows TF_PrinSele there); without it the current style stands. Nothing for
// other numbers.
std::optional<report::Report> sourceDocumentReport(const QString &number, const StylePicker &pickStyle = {});

} // namespace jxc::accounts
