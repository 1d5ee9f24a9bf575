// The receipt and delivery statements without widgets: every stock-ledger
// row that a partner's (or a department's) documents produced in a period,
// both directions together, with the signs the postings gave them.
#pragma once

#include "accounts/keptlistfigures.h"
#include "accounts/shdzdkit.h"

namespace jxc::accounts {

struct StatementCriteria {
    QDate from;
    QDate to;
    QString partnerCode;                 // '' every partner; "d" + de_sn a department
    QString warehouse = kAllWarehouses;  // see kAllWarehouses
    QString key;                         // goods keyword as typed
    QString classCode;                   // delivery statement: '' every class
};

class PartnerStatement {
public:
    enum class Side { Receipt, Delivery };
    explicit PartnerStatement(Side side) : m_side(side) {}
    Side side() const { return m_side; }

    QString caption() const;         // "收货对帐单" / "发货对帐单"
    QString templateName() const;    // "shdzd" / "fhdzd"
    // The kinds of the document-kind filter after "所有单据(&V)": caption and kind.
    QList<QPair<QString, QString>> kindFilters() const;
    // The source documents the statement previews, by prefix.
    QList<SourcePreview> previews() const;

    // All columns of the ledger row (the delivery statement adds gc_name),
    // newest posting first; an empty statement when the warehouse combo has
    // no item. Not `ordered`: a short period's statement is left for its
    // grid to sort (newestFirstListPeriod).
    AccountSql listSql(const StatementCriteria &c, bool ordered = true) const;
    // The count and the sums of gl_sl and gl_zje of listSql's rows from the
    // ledger's kept totals (keptListFigures), for a search of every
    // partner and goods over every dated day of the ledger; none otherwise,
    // or where the totals do not give them exactly.
    std::optional<KeptListFigures> keptFigures(const StatementCriteria &c) const;
    // The visible columns in order, for the operator's rights.
    ColumnSet columns(const ColumnRights &r = ColumnRights::current()) const;
    bool canPrint() const;
    report::Report print(const StatementCriteria &c) const;

private:
    Side m_side;
};

} // namespace jxc::accounts
