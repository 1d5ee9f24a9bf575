/*
 * Builds constant tables, each on first use and then kept for the life of the program. The partner
 * sides come first, taking their table and column names from the document frame; voucher kinds and
 * ledgers then point at them, so a kind leads through its side to the partner's record. Related
 * entries start as copies and override what differs, which makes the order of the assignments
 * matter. The two lookups turn a code or form name into a pointer into these shared tables, or
 * nullptr.
 */
#include "accounts/accountkinds.h"

#include "docframe/docblocks.h"

namespace jxc::accounts {

namespace {

// The partner record's table and columns and the words the document frame's
// partner block uses for it (the list column, the refusal without one).
PartnerSide recordOf(const docframe::PartnerDef &d)
{
    // Fields not assigned here keep their defaults, so each side must add its own ledgerKind,
    // captions and log texts afterwards.
    PartnerSide p;
    p.table = d.table;
    p.code = d.code;
    p.name = d.name;
    p.jm = d.jm;
    p.contact = d.contact;
    p.tele = d.tele;
    p.address = d.address;
    p.forbid = d.forbid;
    p.nameColumnCaption = d.listColumnCaption;
    p.noPartnerText = d.missingText;
    return p;
}

} // namespace

// The order of the list is the order of the result columns. The entries are column names of the
// partner table, not captions.
QStringList PartnerSide::resultColumns() const
{
    // Only the exact value "kh" gives three columns. "ghs" and also an unset ledgerKind fall
    // through to the name alone.
    if (ledgerKind == QLatin1String("kh"))
        return {name, tele, address};
    return {name};
}

// The reference stays valid and its address never changes, which the side pointers in the voucher
// and ledger tables depend on.
const PartnerSide &customerSide()
{
    // The lambda runs once, at the first call. This way the document frame's definition is fetched
    // on demand rather than during static initialization, whose order across source files is not
    // defined.
    static const PartnerSide s = [] {
        PartnerSide p = recordOf(docframe::customerPartner());
        p.ledgerKind = QStringLiteral("kh");
        p.nameCaption = QStringLiteral("客户名称：");
        p.groupCaption = QStringLiteral("客户信息");
        p.balanceCaption = QStringLiteral("应收金额：");
        p.openingText = QStringLiteral("期初应收款");
        // The quoted window name repeats groupCaption, so the two texts must be changed together.
        p.openingRefusal = QStringLiteral("该单据是客户的期初应收款，请在“客户信息”中修改！");
        p.logPartner = QStringLiteral("客户：");
        return p;
    }();
    return s;
}

// Built like the customer side, but from the supplier definition; it is also the side that turns
// on codeMatches, which customers leave at false.
const PartnerSide &supplierSide()
{
    static const PartnerSide s = [] {
        PartnerSide p = recordOf(docframe::supplierPartner());
        p.ledgerKind = QStringLiteral("ghs");
        p.nameCaption = QStringLiteral("供货商名称：");
        p.groupCaption = QStringLiteral("供货商信息");
        p.balanceCaption = QStringLiteral("应付金额：");
        p.codeMatches = true;
        p.openingText = QStringLiteral("期初应付款");
        p.openingRefusal = QStringLiteral("该单据是供货商的期初应付款，请在“供货商信息”中修改！");
        p.logPartner = QStringLiteral("供货商：");
        return p;
    }();
    return s;
}

// The entries are built in a chain: SK and YF are copied from YS, and FK from YF. A value changed
// in YS therefore reaches each later kind that doesn't override it.
const QList<VoucherKind> &voucherKinds()
{
    static const QList<VoucherKind> kinds = [] {
        QList<VoucherKind> list;
        VoucherKind ys;
        ys.code = QStringLiteral("YS");
        ys.formName = QStringLiteral("TF_Yskdj");
        ys.editorName = QStringLiteral("TF_Yskdj_Sele");
        ys.caption = QStringLiteral("应收款登记");
        // Stores the address of the shared static, not a copy. Calling customerSide() here also
        // makes sure that side is built before the list that refers to it.
        ys.side = &customerSide();
        ys.raises = true;
        ys.flag = 1;
        ys.fkfs = QStringLiteral("应收款");
        ys.djtxt = QStringLiteral("增加应收款");
        // The right positions don't overlap: the voucher windows open with 1, 2, 4 and 5, the
        // ledgers with 3 and 6, and auditing uses 7 to 10. A new kind needs a position of its own.
        ys.openRight = 1;
        ys.auditRight = 7;
        ys.amountCaption = QStringLiteral("应收金额");
        ys.addCaption = QStringLiteral("增加应收款");
        ys.modiCaption = QStringLiteral("修改应收款");
        ys.amountLabel = QStringLiteral("应收金额：");
        ys.zeroText = QStringLiteral("应收款不能为0！");
        ys.addLog = QStringLiteral("增加应收款，客户：");
        ys.modiLog = QStringLiteral("修改应收款，客户：");
        ys.auditQuestion = QStringLiteral("您确定要审核该应收款信息吗！");
        ys.auditLog = QStringLiteral("审核应收款，客户：");
        ys.cancelQuestion = QStringLiteral("您确定要取消审核该应收款信息吗！");
        ys.cancelLog = QStringLiteral("取消审核应收款，客户：");
        ys.deleteQuestion = QStringLiteral("您确定要删除该应收款信息吗！");
        ys.listTemplate = QStringLiteral("yskdj");
        ys.voucherTemplate = QStringLiteral("ysyfysk.fr3");
        list << ys;

        // Copies the finished YS entry, keeping its customer side. Any field not reassigned below
        // stays as for YS.
        VoucherKind sk = ys;
        sk.code = QStringLiteral("SK");
        sk.formName = QStringLiteral("TF_Ysksk");
        sk.editorName = QStringLiteral("TF_Ysksk_Sele");
        sk.caption = QStringLiteral("收款登记");
        // With raises false, amountColumn() switches from k_yfje to k_sfje and
        // printAddsUnaudited() becomes false. The flag is a separate field, so its sign has to be
        // set along with it.
        sk.raises = false;
        sk.flag = -1;
        // Clears the text copied from YS, which would otherwise mark a collection as a receivable.
        sk.fkfs = QString();
        sk.djtxt = QStringLiteral("收款");
        sk.openRight = 2;
        sk.auditRight = 8;
        sk.amountCaption = QStringLiteral("收款金额");
        sk.methodCaption = QStringLiteral("收款方式");
        sk.addCaption = QStringLiteral("增加收款");
        sk.modiCaption = QStringLiteral("修改收款");
        sk.amountLabel = QStringLiteral("收款金额：");
        sk.zeroText = QStringLiteral("收款不能为0！");
        sk.addLog = QStringLiteral("增加收款，客户：");
        sk.modiLog = QStringLiteral("修改收款，客户：");
        sk.auditQuestion = QStringLiteral("您确定要审核该收款信息吗！");
        sk.auditLog = QStringLiteral("审核收款，客户：");
        sk.cancelAsksFirst = true;
        sk.cancelQuestion = QStringLiteral("您确定要取消审核该收款信息吗！");
        // This text ends in the label for the voucher number, so it fits only while
        // cancelLogNamesNumber is true; the other kinds end theirs with the partner label.
        sk.cancelLog = QStringLiteral("取消审核收款，单据号：");
        sk.cancelLogNamesNumber = true;
        sk.deleteQuestion = QStringLiteral("您确定要删除该收款信息吗！");
        sk.lowersSaleOnDelete = true;
        sk.listTemplate = QStringLiteral("ysksk");
        sk.voucherTemplate = QStringLiteral("ysyfskd.fr3");
        sk.clearsKeyword = false;
        list << sk;

        // Starts from YS rather than SK, so raises, flag 1 and the empty methodCaption carry over,
        // and none of the SK switches such as lowersSaleOnDelete or clearsKeyword = false come
        // along.
        VoucherKind yf = ys;
        yf.code = QStringLiteral("YF");
        yf.formName = QStringLiteral("TF_Yfkdj");
        yf.editorName = QStringLiteral("TF_Yfkdj_Sele");
        yf.caption = QStringLiteral("应付款登记");
        yf.side = &supplierSide();
        yf.fkfs = QStringLiteral("应付款");
        yf.djtxt = QStringLiteral("增加应付款");
        yf.openRight = 4;
        yf.auditRight = 9;
        yf.amountCaption = QStringLiteral("应付金额");
        yf.addCaption = QStringLiteral("增加应付款");
        yf.modiCaption = QStringLiteral("修改应付款");
        yf.amountLabel = QStringLiteral("应付金额：");
        yf.zeroText = QStringLiteral("应付款不能为0！");
        yf.addLog = QStringLiteral("增加未审核应付款，供货商：");
        yf.modiLog = QStringLiteral("修改未审核应付款，供货商：");
        yf.auditQuestion = QStringLiteral("您确定要审核该应付款信息吗！");
        yf.auditLog = QStringLiteral("审核应付款，供货商：");
        yf.cancelQuestion = QStringLiteral("您确定要取消审核该应付款信息吗！");
        yf.cancelLog = QStringLiteral("取消审核应付款，供货商：");
        yf.deleteQuestion = QStringLiteral("您确定要删除该应付款信息吗！");
        yf.listTemplate = QStringLiteral("yfkdj");
        yf.voucherTemplate = QStringLiteral("ysyfyfk.fr3");
        list << yf;

        // Inherits the supplier side from YF. Because SK is not in this chain, cancelAsksFirst has
        // to be set again below, while cancelLogNamesNumber and lowersSaleOnDelete stay false.
        VoucherKind fk = yf;
        fk.code = QStringLiteral("FK");
        fk.formName = QStringLiteral("TF_Yfkfk");
        fk.editorName = QStringLiteral("TF_Yfkfk_Sele");
        fk.caption = QStringLiteral("付款登记");
        fk.raises = false;
        fk.flag = -1;
        fk.fkfs = QString();
        fk.djtxt = QStringLiteral("付款");
        fk.openRight = 5;
        fk.auditRight = 10;
        fk.amountCaption = QStringLiteral("付款金额");
        fk.methodCaption = QStringLiteral("付款方式");
        fk.addCaption = QStringLiteral("增加付款");
        fk.modiCaption = QStringLiteral("修改付款");
        fk.amountLabel = QStringLiteral("付款金额：");
        fk.zeroText = QStringLiteral("付款不能为0！");
        fk.addLog = QStringLiteral("增加付款，供货商：");
        fk.modiLog = QStringLiteral("修改付款，供货商：");
        fk.auditQuestion = QStringLiteral("您确定要审核该付款信息吗！");
        fk.auditLog = QStringLiteral("审核付款，供货商：");
        fk.cancelAsksFirst = true;
        fk.cancelQuestion = QStringLiteral("您确定要取消审核该付款信息吗！");
        fk.cancelLog = QStringLiteral("取消审核付款，供货商：");
        fk.deleteQuestion = QStringLiteral("您确定要删除该付款信息吗！");
        fk.listTemplate = QStringLiteral("yfkfk");
        fk.voucherTemplate = QStringLiteral("ysyffkd.fr3");
        list << fk;
        return list;
    }();
    return kinds;
}

// The result points into the static list, so callers may keep it but must not delete it. Matching
// is exact and case-sensitive; an editor name such as "TF_Yskdj_Sele" finds nothing.
const VoucherKind *voucherKind(const QString &codeOrForm)
{
    // Codes and form names share one search without clashing, as no code equals a form name.
    // "TF_Yfkfk", for example, passes YS, SK and YF and returns the FK entry.
    for (const VoucherKind &k : voucherKinds())
        if (k.code == codeOrForm || k.formName == codeOrForm)
            return &k;
    return nullptr;
}

const LedgerKind &receivablesLedger()
{
    static const LedgerKind k = [] {
        LedgerKind l;
        l.formName = QStringLiteral("TF_Yskgl");
        l.dialogName = QStringLiteral("TF_Yskgl_Js");
        l.caption = QStringLiteral("应收款管理");
        l.dialogCaption = QStringLiteral("重新计算应收款");
        l.side = &customerSide();
        l.openRight = 3;
        l.openingText = QStringLiteral("期初应收");
        l.codeCaption = QStringLiteral("客户编号");
        l.methodCaption = QStringLiteral("收款方式");
        l.openCaption = QStringLiteral("期初应收");
        l.addedCaption = QStringLiteral("本期应收");
        l.paidCaption = QStringLiteral("本期已收");
        l.closeCaption = QStringLiteral("期末应收");
        l.sourcePrefixes = {QStringLiteral("XS"), QStringLiteral("XT")};
        l.detailTemplate = QStringLiteral("yskmxb");
        l.summaryTemplate = QStringLiteral("yskglhzb");
        l.layoutName = QStringLiteral("yskgl");
        l.allCaption = QStringLiteral("所有客户");
        l.zeroCaption = QStringLiteral("期末应收为零的客户不显示");
        // With an opening of 100, nothing added and 150 paid, the closing amount is -50, which
        // this text explains as a prepayment.
        l.explanation = QStringLiteral("说明：期末应收为负数表示该客户在我方存有货品的预付款。");
        l.recalcQuestion = QStringLiteral("重新计算可能会修改期末应收金额，\r\n\r\n并且不可恢复。现在是否重新计算？");
        l.recalcGroup = QStringLiteral("重新计算应收款说明");
        // The formula quotes openCaption, addedCaption and paidCaption, so renaming one of them
        // means editing this note too. For example, 100 opening + 50 added - 30 paid should close
        // at 120.
        l.recalcNote = QStringLiteral("当客户的期末应收金额与“期初应收 + 本期应收 - 本期已收”不一致时，"
                                      "才需要使用本功能重新计算。\n重新计算从开始计算日期起逐笔重算每个客户的应收余额，"
                                      "计算后不可恢复。");
        return l;
    }();
    return k;
}

const LedgerKind &payablesLedger()
{
    static const LedgerKind k = [] {
        // Copying first builds the receivables ledger if needed. Every field is overwritten below;
        // a field added to LedgerKind but forgotten here would silently show the customer value.
        LedgerKind l = receivablesLedger();
        l.formName = QStringLiteral("TF_Yfkgl");
        l.dialogName = QStringLiteral("TF_Yfkgl_Js");
        l.caption = QStringLiteral("应付款管理");
        l.dialogCaption = QStringLiteral("重新计算应付款");
        l.side = &supplierSide();
        l.openRight = 6;
        l.openingText = QStringLiteral("期初应付");
        l.codeCaption = QStringLiteral("供货商编号");
        l.methodCaption = QStringLiteral("付款方式");
        l.openCaption = QStringLiteral("期初应付");
        l.addedCaption = QStringLiteral("本期应付");
        l.paidCaption = QStringLiteral("本期已付");
        l.closeCaption = QStringLiteral("期末应付");
        l.sourcePrefixes = {QStringLiteral("CJ"), QStringLiteral("CT")};
        l.detailTemplate = QStringLiteral("yfkmxb");
        l.summaryTemplate = QStringLiteral("yfkglhzb");
        l.layoutName = QStringLiteral("yfkgl");
        l.allCaption = QStringLiteral("所有供货商");
        l.zeroCaption = QStringLiteral("期末应付为零的供货商不显示");
        l.explanation = QStringLiteral("说明：期末应付为负数表示我方在该供货商那里有预存款。");
        l.recalcQuestion = QStringLiteral("重新计算可能会修改期末应付金额，\r\n\r\n并且不可恢复。现在是否重新计算？");
        l.recalcGroup = QStringLiteral("重新计算应付款说明");
        l.recalcNote = QStringLiteral("当供货商的期末应付金额与“期初应付 + 本期应付 - 本期已付”不一致时，"
                                      "才需要使用本功能重新计算。\n重新计算从开始计算日期起逐笔重算每个供货商的应付余额，"
                                      "计算后不可恢复。");
        return l;
    }();
    return k;
}

// Compares exactly with the two main form names. The recalculation dialogs' names are not
// accepted, so callers must handle nullptr for them and for an empty name.
const LedgerKind *ledgerKind(const QString &formName)
{
    if (formName == receivablesLedger().formName)
        return &receivablesLedger();
    if (formName == payablesLedger().formName)
        return &payablesLedger();
    return nullptr;
}

} // namespace jxc::accounts
