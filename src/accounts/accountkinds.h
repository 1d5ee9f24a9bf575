// The partner registrations and ledgers as data: the four voucher kinds
// (receivable YS, collection SK, payable YF, payment FK) and the two ledger
// sides (receivables of customers, payables to suppliers). One list window,
// one editor, one ledger window and the logic behind them read everything
// in which the kinds differ from these tables.
#pragma once

#include <QList>
#include <QString>

namespace jxc::accounts {

// The partner side of a voucher or ledger: customers ("kh") or suppliers ("ghs").
struct PartnerSide {
    QString ledgerKind;     // k_type: "kh" / "ghs"
    QString table;          // jxc_khxx / jxc_ghsxx
    QString code;           // kh_sn / ghs_sn
    QString name;           // kh_name / ghs_name
    QString jm;             // kh_jm / ghs_jm
    QString contact;        // kh_lxr / ghs_lxr
    QString tele;           // kh_tele / ghs_tele
    QString address;        // kh_address / ghs_address
    QString forbid;         // kh_forbid / ghs_forbid
    QString nameCaption;    // "客户名称："
    QString nameColumnCaption;  // "客户名称"
    QString noPartnerText;  // "请选择客户！"
    QString groupCaption;   // "客户信息"
    QString balanceCaption; // "应收金额："
    bool codeMatches = false;   // the name box also matches the code (suppliers)
    QString openingText;    // "期初应收款": the opening voucher of the partner record
    QString openingRefusal; // the cancel refusal of an opening voucher
    QString logPartner;     // "客户：" in the log texts
    // The partner's columns in the ledger results (customers: name,
    // telephone, address; suppliers: the name).
    QStringList resultColumns() const;
};

const PartnerSide &customerSide();
const PartnerSide &supplierSide();

struct VoucherKind {
    QString code;            // k_djlx: "YS", "SK", "YF", "FK"
    QString formName;        // "TF_Yskdj"
    QString editorName;      // "TF_Yskdj_Sele"
    QString caption;         // "应收款登记"
    const PartnerSide *side = nullptr;
    bool raises = true;      // YS, YF: the amount is k_yfje; SK, FK: k_sfje
    int flag = 1;            // k_flag
    QString fkfs;            // k_fkfs
    QString djtxt;           // k_djtxt
    int openRight = 0;       // wlzk position of the window
    int auditRight = 0;      // wlzk position of audit, audit all and cancel
    QString amountCaption;   // list column "应收金额"
    QString methodCaption;   // "收款方式" (SK, FK; '' otherwise)
    QString addCaption;      // editor "增加应收款"
    QString modiCaption;     // editor "修改应收款"
    QString amountLabel;     // "应收金额："
    QString zeroText;        // "应收款不能为0！"
    QString addLog;          // "增加应收款，客户："
    QString modiLog;         // "修改应收款，客户："
    QString auditQuestion;   // "您确定要审核该应收款信息吗！"
    QString auditLog;        // "审核应收款，客户："
    bool cancelAsksFirst = false;  // SK, FK: the question before the status test
    QString cancelQuestion;
    QString cancelLog;       // "取消审核应收款，客户：" (SK: "取消审核收款，单据号：")
    bool cancelLogNamesNumber = false;  // SK: number, then "，客户：" and the name
    QString deleteQuestion;
    bool lowersSaleOnDelete = false;  // SK: the linked sale's ls_hkje goes down
    QString listTemplate;    // "yskdj" (also the dataset's name)
    QString voucherTemplate; // "ysyfysk.fr3"
    bool clearsKeyword = true;  // the keyword box is cleared at activation

    QString amountColumn() const { return raises ? QStringLiteral("k_yfje") : QStringLiteral("k_sfje"); }
    // The printed balance adds the amount of an unaudited voucher.
    bool printAddsUnaudited() const { return raises; }
};

// The four kinds in the order YS, SK, YF, FK.
const QList<VoucherKind> &voucherKinds();
// The kind of a code or a form name; nullptr when unknown.
const VoucherKind *voucherKind(const QString &codeOrForm);

struct LedgerKind {
    QString formName;        // "TF_Yskgl"
    QString dialogName;      // "TF_Yskgl_Js"
    QString caption;         // "应收款管理"
    QString dialogCaption;   // "重新计算应收款"
    const PartnerSide *side = nullptr;
    int openRight = 0;       // wlzk 3 / 6
    QString openingText;     // "期初应收" (opening lines)
    QString codeCaption;     // "客户编号"
    QString methodCaption;   // "收款方式"
    QString openCaption;     // "期初应收"
    QString addedCaption;    // "本期应收"
    QString paidCaption;     // "本期已收"
    QString closeCaption;    // "期末应收"
    QStringList sourcePrefixes;  // "XS", "XT" / "CJ", "CT"
    QString detailTemplate;  // "yskmxb"
    QString summaryTemplate; // "yskglhzb"
    QString layoutName;      // "yskgl"
    QString allCaption;      // "所有客户"
    QString zeroCaption;     // chkZero
    QString explanation;     // the label under the buttons
    QString recalcQuestion;
    QString recalcNote;      // the dialog's explanation group
    QString recalcGroup;     // its caption
};

const LedgerKind &receivablesLedger();
const LedgerKind &payablesLedger();
const LedgerKind *ledgerKind(const QString &formName);

} // namespace jxc::accounts
