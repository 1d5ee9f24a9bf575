// The particulars every document window shares with the frame
// (baseWindow): captions, tabs, kinds with their tables, numbering,
// handlers, rights, partner and money blocks and prints.
#include "docframe/docdescriptor.h"

#include "core/base/context.h"

namespace jxc::docframe {

namespace {

// Builds the descriptor of a document window from its form name: baseWindow matches the name,
// starts a window, fills one or two kinds and returns the result by value. The local helpers each
// fill one group of fields. kind comes first, because forwardTrade and prints read the key it
// stores, and an assignment placed after a helper overrides what that helper derived. A kind is
// copied into the window's list at the end, so its fields have to be complete by then. Each call
// builds a fresh descriptor; the document templates that depend on the context are lambdas,
// evaluated when they are called.
const QString kPurchaseHandlers = QStringLiteral("where u_jy=0 and  u_cg<>0");
const QString kSalesHandlers = QStringLiteral("where u_jy=0 and  u_xs<>0");
// Like the two above, this is a whole where clause with its keyword, so it has to follow a
// statement that has no where of its own.
const QString kStockHandlers = QStringLiteral("where u_jy=0 and  u_kc<>0");

// The positions are alternatives: {1, 2, 12} is granted when any one of the three is set. An empty
// list would grant the right to everyone.
RightSet right(const char *group, QList<int> positions) { return {QString::fromLatin1(group), std::move(positions)}; }

// The columns a kind's tables share by their prefixes.
DocTables tables(const QString &header, const QString &lines, const QString &headerPrefix, const QString &linePrefix,
                 const QString &dateColumn, const QString &noteColumn)
{
    // Fields not set here keep the defaults of DocTables, notably ck_sn for the warehouse and t_ph
    // for the line remark; kinds with other columns replace them afterwards.
    DocTables t;
    t.header = header;
    t.lines = lines;
    t.headerPrefix = headerPrefix;
    t.linePrefix = linePrefix;
    // The status columns follow the header prefix, so "j_" gives j_status, j_checker and j_chkrq.
    t.status = headerPrefix + QStringLiteral("status");
    t.checker = headerPrefix + QStringLiteral("checker");
    t.checkDate = headerPrefix + QStringLiteral("chkrq");
    // The date column is passed whole because it follows no common pattern: two headers with the
    // prefix th_ use th_thrq and th_xsrq.
    t.date = dateColumn;
    t.note = noteColumn;
    // With the prefix "jh_" the line columns become jh_sl, jh_dj and jh_zje. An empty prefix
    // leaves all three empty instead of producing bare names such as "sl", and the caller then has
    // to name them itself, as the count does.
    if (!linePrefix.isEmpty()) {
        t.lineQuantity = linePrefix + QStringLiteral("sl");
        t.linePrice = linePrefix + QStringLiteral("dj");
        t.lineAmount = linePrefix + QStringLiteral("zje");
    }
    return t;
}

// Fills what every kind needs and has to run before the other helpers. The tables are copied in,
// so later adjustments go to k.tables and not to the argument.
DocKind kind(const QString &key, const QString &docName, const QString &prefix, const DocTables &t, NumberDate numbering,
             const QString &handlers, const QString &tag, RightSet audit, RightSet cancel)
{
    DocKind k;
    k.key = key;
    k.docName = docName;
    k.prefix = prefix;
    // The ledger flag is the number prefix in lower case, "CJ" giving "cj". Changing a prefix
    // therefore changes the ledger flag and the print lines code along with the numbers.
    k.ledgerFlag = prefix.toLower();
    k.tables = t;
    k.numberDate = numbering;
    k.handlerFilter = handlers;
    k.handlerTag = tag;
    k.auditRight = std::move(audit);
    k.cancelRight = std::move(cancel);
    k.printLinesCode = prefix;
    return k;
}

void listTemplates(DocKind &k, const QString &base, bool summary = true)
{
    // For the base "cgjh" the list is cgjhdjb, cgjhhzb, cgjhmxb, cgjhdsh. Without the summary the
    // hzb entry drops out and mxb moves from index 2 to 1, so a position in the list doesn't
    // identify a template across kinds.
    k.listTemplates = {base + QStringLiteral("djb")};
    if (summary)
        k.listTemplates << base + QStringLiteral("hzb");
    k.listTemplates << base + QStringLiteral("mxb") << base + QStringLiteral("dsh");
    // The pending list's template is also the last entry of the list above, and its dataset
    // carries the same name; the suffix has to change in both places together.
    k.pendingTemplate = base + QStringLiteral("dsh");
    k.pendingDataset = k.pendingTemplate;
}

MoneyColumns tradeMoney(const QString &prefix, bool discount, const QString &kindText, const QString &paidParam)
{
    MoneyColumns m;
    m.payable = prefix + QStringLiteral("yfje");
    m.paid = prefix + QStringLiteral("sfje");
    // Without a discount the column name stays empty, which marks a kind whose header has none;
    // the two returns are built this way.
    if (discount)
        m.discount = prefix + QStringLiteral("yhje");
    m.settlement = prefix + QStringLiteral("jsfs");
    m.settlementKind = kindText;
    m.paidFollowsParam = paidParam;
    return m;
}

// The prints of a kind: its document template (read when it prints) and the
// template files, the print variables and the list templates under its key.
void prints(DocKind &k, std::function<QString()> documentTemplate, QStringList files, bool summary = true)
{
    // The template is kept as a function so that a changed setting takes effect at the next print,
    // without building the descriptor again.
    k.documentTemplate = std::move(documentTemplate);
    k.documentTemplates = std::move(files);
    // Both the variables key and the list template names come from k.key, so the key has to be set
    // already. A kind that wants another variables key must assign it after this call, or it is
    // overwritten here.
    k.printVariablesKey = k.key;
    listTemplates(k, k.key, summary);
}

// A trade kind: its partner, the money block with the settlement, the audit
// through a dialog.
void trade(DocKind &k, PartnerDef partner, MoneyColumns money)
{
    // Partner and money columns arrive by value and are moved in, so each kind owns its copy and
    // may change it without affecting another window.
    k.partner = std::move(partner);
    k.money = MoneyBlock::Trade;
    k.moneyColumns = std::move(money);
    k.auditDialog = true;
}

// The purchase receipt and the sale, not their returns: printed on save,
// the previous date kept, the print-style picker before a print, barcode
// entry, the import and whole-document returns.
void forwardTrade(DocKind &k, const QString &printStyleParam)
{
    k.printsOnSave = true;
    k.keepsPreviousDate = true;
    k.printStyleParam = printStyleParam;
    // The print kind is taken from the key, so this too has to run after kind.
    k.printKind = k.key;
    k.barcode = true;
    k.importLines = true;
    k.wholeReturn = true;
}

DocWindowDef window(const QString &form, const QString &caption, const QStringList &tabs, RightSet open)
{
    // The window starts without kinds; each branch of baseWindow appends its own.
    DocWindowDef w;
    w.formName = form;
    w.caption = caption;
    w.tabCaptions = tabs;
    w.openRight = std::move(open);
    return w;
}

} // namespace

// Each name here has a branch in baseWindow. A new window needs both: a name listed without a
// branch would yield a default-constructed descriptor with no kinds.
QStringList documentWindowNames()
{
    return {QStringLiteral("TF_Cgjh"), QStringLiteral("TF_Cgth"), QStringLiteral("TF_Spxs"), QStringLiteral("TF_Xsth"),
            QStringLiteral("TF_Kcpd"), QStringLiteral("TF_Kcdb"), QStringLiteral("TF_Bsby"), QStringLiteral("TF_Bmly")};
}

// The name is compared exactly, including case. In every branch the opening right includes the
// positions of the audit and cancel rights: receipts open with {1, 2, 12}, audit with {2} and
// cancel with {12}. An operator who may only audit or cancel can thus still open the window, and a
// changed audit or cancel position has to be changed in the opening set as well.
DocWindowDef baseWindow(const QString &formName)
{
    if (formName == QLatin1String("TF_Cgjh")) {
        DocWindowDef w = window(formName, QStringLiteral("采购入库"),
                                {QStringLiteral("采购入库"), QStringLiteral("待审核入库单"), QStringLiteral("采购入库查询")},
                                right("cggl", {1, 2, 12}));
        w.dateCaption = QStringLiteral("入库日期：");
        w.warehouseCaption = QStringLiteral("收货仓库：");
        // The receipt and the sale are numbered by the date shown in the entry tab; the other
        // kinds take today's date.
        DocKind k = kind(QStringLiteral("cgjh"), QStringLiteral("采购进货单"), QStringLiteral("CJ"),
                         tables(QStringLiteral("jxc_jhd"), QStringLiteral("jxc_jhsp"), QStringLiteral("j_"),
                                QStringLiteral("jh_"), QStringLiteral("j_jhrq"), QStringLiteral("j_note")),
                         NumberDate::DocumentDate, kPurchaseHandlers, QStringLiteral("jh"), right("cggl", {2}),
                         right("cggl", {12}));
        // The receipt has a discount column, j_yhje, and names the parameter that lets the paid
        // amount follow the payable one. The returns pass an empty parameter name instead.
        trade(k, supplierPartner(),
              tradeMoney(QStringLiteral("j_"), true, QStringLiteral("cg"), QStringLiteral("cs_cgje")));
        forwardTrade(k, QStringLiteral("cs_cs011"));
        k.addToPendingRight = right("cggl", {16});
        k.deletePendingRight = right("cggl", {17});
        // These are the same positions that open the purchase return window, so whoever may open
        // that window may also return a whole receipt from here.
        k.wholeReturnRight = right("cggl", {3, 4, 13});
        prints(k, [] { return ctx().gTemplateCgjh; }, {QStringLiteral("cgjh.fr3"), QStringLiteral("cgjh2.fr3")});
        w.kinds << k;
        return w;
    }
    if (formName == QLatin1String("TF_Cgth")) {
        DocWindowDef w = window(formName, QStringLiteral("采购退货"),
                                {QStringLiteral("采购退货"), QStringLiteral("退货审核"), QStringLiteral("退货查询")},
                                right("cggl", {3, 4, 13}));
        DocKind k = kind(QStringLiteral("cgth"), QStringLiteral("采购退货单"), QStringLiteral("CT"),
                         tables(QStringLiteral("jxc_thd"), QStringLiteral("jxc_thsp"), QStringLiteral("th_"),
                                QStringLiteral("th_"), QStringLiteral("th_thrq"), QStringLiteral("th_note")),
                         NumberDate::Today, kPurchaseHandlers, QStringLiteral("th"), right("cggl", {4}),
                         right("cggl", {13}));
        trade(k, supplierPartner(), tradeMoney(QStringLiteral("th_"), false, QStringLiteral("cg"), QString()));
        prints(k, [] { return ctx().gTemplateCgth; }, {QStringLiteral("cgth.fr3"), QStringLiteral("cgth2.fr3")});
        w.kinds << k;
        return w;
    }
    if (formName == QLatin1String("TF_Spxs")) {
        DocWindowDef w = window(formName, QStringLiteral("商品销售"),
                                {QStringLiteral("商品销售"), QStringLiteral("待审核销售单"), QStringLiteral("商品销售查询")},
                                right("xsgl", {1, 2, 12}));
        DocKind k = kind(QStringLiteral("spxs"), QStringLiteral("商品销售单"), QStringLiteral("XS"),
                         tables(QStringLiteral("jxc_lsxsd"), QStringLiteral("jxc_lsxssp"), QStringLiteral("ls_"),
                                QStringLiteral("ls_"), QStringLiteral("ls_xsrq"), QStringLiteral("ls_note")),
                         NumberDate::DocumentDate, kSalesHandlers, QStringLiteral("xs"), right("xsgl", {2}),
                         right("xsgl", {12}));
        trade(k, customerPartner(),
              tradeMoney(QStringLiteral("ls_"), true, QStringLiteral("xs"), QStringLiteral("cs_xsje")));
        forwardTrade(k, QStringLiteral("cs_cs010"));
        // Sales show prices by the sale price right and not by the cost right, so an operator
        // barred from cost prices can still see what a sale amounts to.
        k.priceRight = PriceRight::SalePrice;
        k.tables.lineDiscount = QStringLiteral("ls_dzl");
        // The sale and the customer return keep the cost price and cost total on the line beside
        // the selling figures.
        k.tables.lineCost = QStringLiteral("ls_cbj");
        k.tables.lineCostTotal = QStringLiteral("ls_zcb");
        k.tables.lineGift = QStringLiteral("t_zp");
        k.entryTab.payableCaption = QStringLiteral("应收金额：");
        k.entryTab.paidCaption = QStringLiteral("实收金额：");
        prints(k, [] { return ctx().gTemplateSpxs; }, {QStringLiteral("spxs.fr3"), QStringLiteral("spxs4.fr3")});
        w.kinds << k;
        return w;
    }
    if (formName == QLatin1String("TF_Xsth")) {
        DocWindowDef w = window(formName, QStringLiteral("顾客退货"),
                                {QStringLiteral("销售退货"), QStringLiteral("待审核退货单"), QStringLiteral("退货查询")},
                                right("xsgl", {3, 4, 13}));
        DocKind k = kind(QStringLiteral("xsth"), QStringLiteral("顾客退货单"), QStringLiteral("XT"),
                         tables(QStringLiteral("jxc_xsthd"), QStringLiteral("jxc_xsthsp"), QStringLiteral("th_"),
                                QStringLiteral("th_"), QStringLiteral("th_xsrq"), QStringLiteral("th_note")),
                         NumberDate::Today, kSalesHandlers, QStringLiteral("xsth"), right("xsgl", {4}),
                         right("xsgl", {13}));
        trade(k, customerPartner(), tradeMoney(QStringLiteral("th_"), false, QStringLiteral("xs"), QString()));
        k.priceRight = PriceRight::SalePrice;
        // On a return the money flows back to the customer, so the captions say payable and paid
        // where the sale says receivable and received.
        k.entryTab.payableCaption = QStringLiteral("应付金额：");
        k.entryTab.paidCaption = QStringLiteral("实付金额：");
        k.entryTab.settlementText = QStringLiteral("余款记入应收帐款");
        k.tables.lineCost = QStringLiteral("th_cbj");
        k.tables.lineCostTotal = QStringLiteral("th_zcb");
        prints(k, [] { return ctx().gTemplateXsth; }, {QStringLiteral("xsth.fr3"), QStringLiteral("xsth4.fr3")});
        w.kinds << k;
        return w;
    }
    if (formName == QLatin1String("TF_Kcpd")) {
        DocWindowDef w = window(formName, QStringLiteral("库存盘点"),
                                {QStringLiteral("库存盘点单"), QStringLiteral("待审核盘点单"), QStringLiteral("库存盘点查询")},
                                right("kcgl", {1, 2, 10}));
        // The empty line prefix makes tables skip the quantity, price and amount columns, which
        // are named one by one below; k.tables.linePrefix stays empty too.
        DocKind k = kind(QStringLiteral("kcpd"), QStringLiteral("库存盘点单"), QStringLiteral("PD"),
                         tables(QStringLiteral("jxc_kcpd"), QStringLiteral("jxc_kcpdsp"), QStringLiteral("pd_"),
                                QString(), QStringLiteral("pd_rq"), QStringLiteral("pd_note")),
                         NumberDate::Today, kStockHandlers, QStringLiteral("kcpd"), right("kcgl", {2}),
                         right("kcgl", {10}));
        // Count lines: counted quantity, price and amount; no remark column.
        k.tables.lineQuantity = QStringLiteral("pd_sl");
        k.tables.linePrice = QStringLiteral("pd_dj");
        k.tables.lineAmount = QStringLiteral("pd_zje");
        k.tables.lineRemark.clear();
        k.tables.lineBookQuantity = QStringLiteral("kc_sl");
        k.priceRight = PriceRight::None;
        // The false leaves the summary out of the list templates, giving kcpddjb, kcpdmxb and
        // kcpddsh. The document template is fixed and doesn't depend on the context.
        prints(k, [] { return QStringLiteral("kcpdd.fr3"); }, {QStringLiteral("kcpdd.fr3")}, false);
        k.importLines = true;
        w.kinds << k;
        return w;
    }
    if (formName == QLatin1String("TF_Kcdb")) {
        DocWindowDef w = window(formName, QStringLiteral("库存调拨"),
                                {QStringLiteral("库存调拨单"), QStringLiteral("待审核调拨单"), QStringLiteral("库存调拨查询")},
                                right("kcgl", {5, 6, 9}));
        DocKind k = kind(QStringLiteral("kcdb"), QStringLiteral("库存调拨单"), QStringLiteral("DB"),
                         tables(QStringLiteral("jxc_kcdbd"), QStringLiteral("jxc_dbsp"), QStringLiteral("db_"),
                                QStringLiteral("db_"), QStringLiteral("db_dbrq"), QStringLiteral("db_note")),
                         NumberDate::Today, kStockHandlers, QStringLiteral("kcdb"), right("kcgl", {6}),
                         right("kcgl", {9}));
        // A transfer has two warehouses, so the default ck_sn gives way to the outgoing column and
        // warehouseIn is filled; for the other kinds here warehouseIn stays empty.
        k.tables.warehouse = QStringLiteral("ck_out");
        k.tables.warehouseIn = QStringLiteral("ck_in");
        k.tables.lineSalePrice = QStringLiteral("db_sj");
        prints(k, [] { return ctx().gTemplateKcdbd; }, {QStringLiteral("kcdbd.fr3"), QStringLiteral("kcdbd2.fr3")});
        w.kinds << k;
        return w;
    }
    if (formName == QLatin1String("TF_Bsby")) {
        DocWindowDef w = window(formName, QStringLiteral("商品报损/报溢"),
                                {QStringLiteral("报损/报溢"), QStringLiteral("报损/报溢审核"), QStringLiteral("报损/报溢查询")},
                                right("kcgl", {7, 8, 11}));
        w.kindSwitchCaption = QStringLiteral("单据类型：");
        // Loss and surplus documents differ only in these names, so one loop builds both kinds.
        // Their order is the order in w.kinds, loss first. Only the name holds non-Latin text and
        // needs fromUtf8; the other fields are read as Latin-1.
        const struct {
            const char *key;
            const char *name;
            const char *prefix;
            const char *header;
            const char *lines;
            const char *columns;
            const char *printKey;
            const char *date;
        } both[] = {{"bsd", "商品报损单", "BS", "jxc_bsd", "jxc_bssp", "bs_", "spbs", "bs_bsrq"},
                    {"byd", "商品报溢单", "BY", "jxc_byd", "jxc_bysp", "by_", "spby", "by_byrq"}};
        for (const auto &b : both) {
            const QString prefix = QString::fromLatin1(b.columns);
            // Both kinds share the handler tag and the audit and cancel rights, so a right granted
            // for losses holds for surpluses as well.
            DocKind k = kind(QString::fromLatin1(b.key), QString::fromUtf8(b.name), QString::fromLatin1(b.prefix),
                             tables(QString::fromLatin1(b.header), QString::fromLatin1(b.lines), prefix, prefix,
                                    QString::fromLatin1(b.date), prefix + QStringLiteral("note")),
                             NumberDate::Today, kStockHandlers, QStringLiteral("bsby"), right("kcgl", {8}),
                             right("kcgl", {11}));
            // The line remark is the line's note column.
            k.tables.lineRemark = prefix + QStringLiteral("note");
            // The template without prices for operators without the cost right.
            k.documentTemplate = [] {
                // The cost right is read at each call, so the choice follows the operator's
                // current setting.
                return ctx().gShowCostPrice ? QStringLiteral("bsby.fr3") : QStringLiteral("bsby2.fr3");
            };
            k.documentTemplates = {QStringLiteral("bsby.fr3"), QStringLiteral("bsby2.fr3")};
            // The variables key differs from the kind's own key here, spbs for bsd and spby for
            // byd, so the table carries it separately.
            k.printVariablesKey = QString::fromLatin1(b.printKey);
            w.kinds << k;
        }
        return w;
    }
    if (formName == QLatin1String("TF_Bmly")) {
        DocWindowDef w = window(formName, QStringLiteral("部门领用"),
                                {QStringLiteral("部门领用单"), QStringLiteral("待审核领用单"), QStringLiteral("部门领用查询"),
                                 QStringLiteral("综合查询")},
                                right("xsgl", {5, 6, 14}));
        w.dateCaption = QStringLiteral("领用日期：");
        w.warehouseCaption = QStringLiteral("领用仓库：");
        w.f2RunsEveryTab = true;
        DocKind k = kind(QStringLiteral("bmly"), QStringLiteral("部门领用单"), QStringLiteral("LY"),
                         tables(QStringLiteral("jxc_bmlyd"), QStringLiteral("jxc_bmlysp"), QStringLiteral("ly_"),
                                QStringLiteral("ly_"), QStringLiteral("ly_rq"), QStringLiteral("ly_note")),
                         NumberDate::Today, kSalesHandlers, QStringLiteral("bmly"), right("xsgl", {6}),
                         right("xsgl", {14}));
        // The department block is filled by hand and has no table, search or default functions.
        // Code that serves all partners has to allow for that: calling an empty std::function
        // throws std::bad_function_call.
        k.partner.kind = PartnerKind::Department;
        k.partner.caption = QStringLiteral("领用部门：");
        k.partner.code = QStringLiteral("de_sn");
        k.partner.missingText = QStringLiteral("请选择领用部门！");
        k.partner.allText = QStringLiteral("所有部门");
        k.partner.handBackTag = QStringLiteral("bmly");
        // The trade helper isn't used, so there are no settlement columns and the audit dialog
        // flag is not switched on; the entry tab has one editable total instead.
        k.money = MoneyBlock::EditableTotal;
        k.excludePseudoGoods = false;
        k.lockWarehouseWhileLines = true;
        k.entryTab.closeOnRefusedSave = false;
        prints(k, [] { return ctx().gTemplateBmlyd; }, {QStringLiteral("bmlyd.fr3"), QStringLiteral("bmlyd2.fr3")});
        // This has to stay after prints, which has just set the variables key to "bmly". The list
        // templates keep names starting with bmly.
        k.printVariablesKey = QStringLiteral("LY");
        k.barcode = true;
        w.kinds << k;
        return w;
    }
    // An unknown name isn't reported; the caller gets a default-constructed descriptor and can
    // recognise it by its empty list of kinds.
    return DocWindowDef();
}

} // namespace jxc::docframe
