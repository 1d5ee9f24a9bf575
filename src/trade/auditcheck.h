// The audit dialog of the trade documents ("单据审核确认"): the pending
// document's number, date, partner and amounts with the amount actually paid
// (or received, or refunded), the settlement and the note; "审核通过(F5)"
// audits it. The receipt, the purchase return and the sale differ only in
// the data of an AuditCheckKind.
#pragma once

#include "core/books/posting.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;

namespace jxc {
class CodeComboBox;
class CurrencyEdit;
}

namespace jxc::trade {

// One pending document as the audit dialog shows it.
struct AuditCheckValues {
    bool found = false;
    qint64 id = 0;
    QString number;
    QString date;
    QString partnerName;
    QString warehouseName;
    QString handlerName;
    QString operatorName;
    QString note;
    double due = 0;   // payable or receivable, shown positive
    double paid = 0;  // paid, received or refunded, shown positive
    int settlement = 0;
    // The document as read (documentStamp), for the audit to compare.
    QString headerTable;
    QString stamp;
};

// Where a kind's header keeps what the dialog shows.
struct AuditCheckSource {
    QString header;        // jxc_jhd
    QString status;        // j_status
    QString date;          // j_jhrq
    QString note;          // j_note
    QString due;           // j_yfje
    QString paid;          // j_sfje
    QString settlement;    // j_jsfs; empty where the kind has no choice
    QString partnerTable;  // jxc_ghsxx
    QString partnerKey;    // ghs_sn, in both tables
    QString partnerName;   // ghs_name
    double sign = 1;       // -1: the kind stores its amounts negated
};
// The pending (unaudited) header `headerId` with its stamp, in one state of
// the books; found false when there is none.
AuditCheckValues readAuditCheck(const AuditCheckSource &source, qint64 headerId);

// The stock count's guard before a return's audit dialog opens: false, the
// refusal shown, when a count locks the pending document `values`; a
// refused document opens no dialog.
bool countAllowsAudit(const AuditCheckValues &values);

// What one kind's dialog shows and does.
struct AuditCheckKind {
    QString formName;        // objectName, "TF_Cgjh_Check"
    QSize size;
    QString partnerCaption;  // "供  货  商：", "客户名称："
    QString dueCaption;      // "应付金额："
    QString paidCaption;     // "实付金额："
    QString paidEditName;    // "tsfje"
    int paidLength = 9;
    // Fills the settlement combo (fillJsfsCombo); empty: fixedSettlement is
    // shown in its place.
    QString settlementKind;
    QString fixedSettlement;
    bool handlerAndWarehouse = false;
    // The amounts are shown with gShowSalePrice (sales) or gShowCostPrice.
    bool salePrices = false;
    std::function<AuditCheckValues(qint64 headerId)> read;
    std::function<AuditResult(qint64 headerId, double paid, int settlement, const QString &note)> audit;
    bool paidInRed = false;  // the paid box's figure in red (the customer return's refund)
};

class AuditCheckDialog : public QDialog {
    Q_OBJECT
public:
    // The pending document `headerId`; created for one use.
    AuditCheckDialog(const AuditCheckKind &kind, qint64 headerId, QWidget *parent = nullptr);
    AuditResult result() const { return m_result; }
    // Reads the document; false when it is no longer pending.
    bool load();

public Q_SLOTS:
    void btnOKClick();  // "审核通过(F5)"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void formActivate();

    const AuditCheckKind &m_kind;
    qint64 m_id;
    bool m_loaded = false;
    AuditCheckValues m_values;  // the document as the dialog shows it
    AuditResult m_result;
    QLabel *gl_djh = nullptr;
    QLabel *sh_rq = nullptr;
    QLabel *ghs_name = nullptr;
    QLabel *ck_name = nullptr;
    QLabel *u_name = nullptr;
    QLabel *a_name = nullptr;
    QLabel *sh_yfje = nullptr;
    QLabel *labYfje = nullptr;
    QLabel *labSfje = nullptr;
    QLabel *labYuan = nullptr;
    CurrencyEdit *paidEdit = nullptr;
    CodeComboBox *comJsfs = nullptr;
    QTextEdit *tnote = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

// Opens the dialog on its document, or, when another desk audited or
// deleted it meanwhile, says so ("该单据已被审核或删除！") and opens nothing.
void runAuditCheck(AuditCheckDialog &dialog);

} // namespace jxc::trade
