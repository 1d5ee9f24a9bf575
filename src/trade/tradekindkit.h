// What the four trade kinds (the purchase receipt, the purchase return, the
// sale and the customer return) share beyond their data: the partner block
// (the partner's editor, the partner's lines of a print), the settlement
// block (the receipt's and the sale's header stored by its settlement and
// re-totalled from its lines; a return's audit input) and the return's copy
// of a whole audited document. Each kind names its own tables, columns and
// editors.
#pragma once

#include "core/books/posting.h"
#include "docframe/docdescriptor.h"
#include "masterdata/mdcommon.h"

#include <QString>

class QWidget;

namespace jxc::report {
class Report;
}

namespace jxc::trade {

// --- the partner block ---------------------------------------------------------------------------

// The master-data editor `Dialog` (TF_Ghsgl_Modi, TF_Khgl_Modi) on the
// partner `code`: the kinds' PartnerDef::modifyPartner.
template <class Dialog>
void modifyPartnerWith(QWidget *parent, const QString &code)
{
    Dialog dialog(parent);
    dialog.setPartnerSn(code);
    masterdata::runDialog(&dialog);
}

// The company's lines of a document print: comName, comTele, comAddress.
void setCompanyVariables(report::Report &r);

// Which name a print shows for the supplier: the one the window shows, or
// the one stored with the supplier.
enum class SupplierName { Shown, Stored };

// The supplier's lines of a document print: ghsName, ghsLxr, ghsTele,
// ghsAddress (the supplier e.partnerCode).
void setSupplierVariables(report::Report &r, const docframe::EntryPrint &e, SupplierName name);

// The customer's lines of a document print: khName (as the window shows
// it), khBh, khLxr, khTele, khAddress, khNote (the customer e.partnerCode).
void setCustomerVariables(report::Report &r, const docframe::EntryPrint &e);

// --- the settlement block ------------------------------------------------------------------------

// Where the receipt and the sale keep a pending header and its lines; the
// header's own columns are the prefix's (j_yfje, ls_yfje, ...).
struct SettledTables {
    QString header;        // jxc_jhd
    QString lines;         // jxc_jhsp
    QString prefix;        // "j_": j_yfje, j_sfje, j_note, j_status, j_checker, j_chkrq, j_yhje, j_th, j_jsfs
    QString dateColumn;    // j_jhrq
    QString partnerKey;    // ghs_sn
    QString lineAmount;    // jh_zje
    // The parameter that keeps the paid amount when a pending header with
    // settlement 1 is re-totalled (cs_cgje).
    QString keepPaidParam;
    // Moves a difference settled by the amount paid onto the document.
    void (*adjustToPaid)(const QString &number, double paid, double payable) = nullptr;
};

// Inserts the pending header of `h` dated `date`: settled by the amount paid
// (settlement 0), the payable stored is the amount paid unless prices are
// shown (xsjgts), and a difference is adjusted onto the document; sets h.id.
void insertSettledHeader(const SettledTables &t, docframe::EntryHeader &h, const QString &date);

// Re-totals the pending header `headerId` from its lines: the payable is the
// goods lines' sum; the paid amount follows the sum of all lines unless the
// header settles to the account (1) and keepPaidParam is on.
void retotalSettled(const SettledTables &t, qint64 headerId);

// The audit input of a return's dialog: the refund as shown and the note,
// made SQL-safe and cut to 100 characters.
TradeAuditInput returnAuditInput(double refund, const QString &note);

// --- the print of an entry tab --------------------------------------------------------------------

// The receipt's and the sale's print lines past the partner and the date:
// uName (the handler), checker and xxyh (empty before the audit), xxyf and
// xxsf (the payable and paid amounts as figures).
void setSettledVariables(report::Report &r, const docframe::EntryPrint &e);

// The payable and paid amounts in words at two decimals: yf, sf.
void setAmountWords(report::Report &r, const docframe::EntryPrint &e);

// --- the columns of the purchase kinds -----------------------------------------------------------

// The goods picked in the browser of the purchase receipt and the purchase
// return: name, unit, purchase price, quantity, amount, remark.
docframe::ColumnDefs purchasePickedColumns();

// --- the columns of the sale and the customer return ---------------------------------------------

// The goods of the sale's browser: code, name, unit, model, colour, preset
// price and stock, then the hidden `hidden` and the reference cost.
docframe::ColumnDefs saleGoodsColumns(const docframe::ColumnDefs &hidden = {});

// The customer's last sales of a goods item (spxsHistorySql).
docframe::ColumnDefs saleHistoryColumns();

// --- the return's window -------------------------------------------------------------------------

// The window `formName` (TF_Cgth, TF_Xsth) with what both returns set alike:
// its pending grids, a query from the previous month, the return's save
// questions and logs left to the kind, the entry tab's captions and locks
// (goods only from the partner's documents, the paid amount following the
// total at a delete), the pending tab's menu, and a browser that adds each
// goods once without a default quantity or new goods.
docframe::DocWindowDef returnWindowBase(const QString &formName);

// A return's entry grid: the goods, its price, quantity, amount and remark,
// then the hidden columns, `extra` among them before the production date and
// the serial number.
docframe::ColumnDefs returnEntryColumns(const docframe::ColumnDefs &extra = {});

// A return's lines as the pending tab lists them under their number (th_dj,
// th_sl, th_zje of jxc_thsp and jxc_xsthsp).
docframe::ColumnDefs returnLineColumns();

// --- the return's copy of a whole document ---------------------------------------------------------

// The audited document a return copies whole (gZdthDjh names it) and how.
struct ReturnCopySource {
    QString header;        // jxc_jhd
    QString status;        // j_status
    QString partnerTable;  // jxc_ghsxx
    QString partnerKey;    // ghs_sn
    QString partnerName;   // ghs_name
    QString note;          // j_note
    QString payable;       // j_yfje
    QString paid;          // j_sfje
    // Copies the document's lines: binds the return's number, the operator
    // and the document's number.
    QString copyLines;
    // gZdthDjh is forgotten before the document is looked up; otherwise only
    // once it is copied.
    bool forgetFirst = false;
};

// The return `kind` opened to return the document gZdthDjh: its lines are
// copied under the return's number (claimed like every path that adds
// lines) in one transaction, and `state` takes the document's partner,
// warehouse, handler, note and amounts, locked. Nothing when gZdthDjh is
// empty or names no audited document.
void copyWholeDocument(const docframe::DocKind &kind, const ReturnCopySource &source, docframe::EntryState &state);

} // namespace jxc::trade
