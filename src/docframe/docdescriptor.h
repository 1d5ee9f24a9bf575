// The descriptor of a document window: everything in which the seven
// document windows (purchase receipt and return, sale, customer return,
// stock count, transfer, loss and overflow) and the production windows
// differ, as data and a few strategy hooks. The frame (logic in docentry.h,
// docpending.h, docquery.h, goodspicker.h, lineeditor.h; widgets in
// docwindow.h) reads nothing else.
//
// A window carries one document kind, or two switched by a combo (loss and
// overflow). A kind names its tables and columns, how its number is proposed,
// its partner and money blocks, its rights, templates and query views, and
// the hooks that write its header, list its pending documents, re-total one,
// audit one and cancel one.
//
// baseWindow() gives the particulars every window shares with the frame
// (captions, tabs, prefixes, tables, status columns, numbering, handlers,
// rights, templates); a window's own unit adds its columns, views and hooks.
#pragma once

#include "core/posting.h"  // AuditResult

#include <QDate>
#include <QList>
#include <QTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace jxc::report {
class Report;
}

namespace jxc::docframe {

class DocEntry;
class DocWindow;
class LineEditor;
struct LineValues;

// A statement with its bound values.
struct SqlText {
    QString sql;
    QVariantList binds;
    bool isEmpty() const { return sql.isEmpty(); }
};

// Rights: granted when any of the positions of the group is set; an empty
// set is always granted.
struct RightSet {
    QString group;
    QList<int> positions;
    bool isEmpty() const { return group.isEmpty() || positions.isEmpty(); }
    bool granted() const;
};

// How the number is proposed at activation.
enum class NumberDate {
    DocumentDate,  // getNewDjh at the date shown in the entry tab
    Today,         // getNewDjhToday
};

enum class PartnerKind { None, Supplier, Customer, Department };

// The partner block of the entry tab and the partner filter of tabs 2 and 3.
struct PartnerDef {
    PartnerKind kind = PartnerKind::None;
    QString caption;         // "供货商："
    QString table;           // "jxc_ghsxx"
    QString code;            // "ghs_sn" (also the header's column)
    QString name;            // "ghs_name"
    QString jm;              // "ghs_jm"
    QString contact;         // "ghs_lxr"
    bool contactSearched = false;  // the drop panel's filter also searches the contact person
    QString tele;            // "ghs_tele"
    QString address;         // "ghs_address"
    QString typeName;        // "gt_name"
    QString forbid;          // "ghs_forbid"
    QString searchHint;      // hint of the search edit
    QString missingText;     // the save refusal "请选择供货商！"
    QString allText;         // "全部供货商"
    QString currentText;     // "当前供货商"
    QString filterAllCaption;      // "查询全部供货商"
    QString filterCurrentCaption;  // "查询当前列表中的供货商"
    QString addCaption;      // "添加供货商(F8)"
    QString listColumnCaption;  // "供货商名称"
    std::function<QString()> defaultCode;
    std::function<QString()> defaultName;
    // Departments: the hand-back tag of the combo (gListCaller while the
    // department list is open); with it the combo ends in "添加新部门...",
    // which opens the list, and the department chosen there comes back.
    QString handBackTag;
    // The partner editors of master data (none for departments).
    std::function<void(QWidget *parent)> addPartner;
    std::function<void(QWidget *parent, const QString &code)> modifyPartner;
};

// Header and line tables of a kind.
struct DocTables {
    QString header;      // "jxc_jhd"
    QString lines;       // "jxc_jhsp"
    QString headerPrefix;  // "j_"
    QString linePrefix;    // "jh_"
    QString status;      // "j_status"
    QString checker;     // "j_checker"
    QString checkDate;   // "j_chkrq"
    QString date;        // "j_jhrq"
    QString note;        // "j_note"
    QString lineQuantity;  // "jh_sl"
    QString linePrice;     // "jh_dj"
    QString lineAmount;    // "jh_zje"
    QString lineRemark = QStringLiteral("t_ph");
    // Further line columns, where the kind has them ('' where not).
    QString lineDiscount;      // "ls_dzl": discount factor (1 none)
    QString lineCost;          // "ls_cbj": cost price at the document date
    QString lineCostTotal;     // "ls_zcb": quantity × cost price
    QString lineGift;          // "t_zp": "(赠品)" on a gift line
    QString lineSalePrice;     // "db_sj": sale price
    QString lineBookQuantity;  // "kc_sl": book stock (counts)
    QString lineWarehouse;     // "ck_sn": the line's own warehouse
    // The header's warehouse columns: the (outgoing) warehouse, and the
    // incoming one of a transfer ('' for one warehouse).
    QString warehouse = QStringLiteral("ck_sn");
    QString warehouseIn;
    // A second line table under the same number (processing orders and
    // plans: product lines in `lines`, material lines here); the number
    // claim, the moves, the discard and the deletes take both.
    QString secondLines;
    QStringList lineTables() const
    {
        return secondLines.isEmpty() ? QStringList{lines} : QStringList{lines, secondLines};
    }
};

// The gift mark of a gift line.
inline const QString kGiftMark = QStringLiteral("(赠品)");

// Where a new line comes from.
enum class LineSource { Browser, Barcode, Dialog, Pending, Other };

// What a new line is built from.
struct LineContext {
    QVariantMap goods;       // the jxc_goods row
    QString partner;
    QString warehouse;       // the document's (outgoing) warehouse
    QString warehouseIn;     // the incoming warehouse of two-warehouse kinds
    QDate date;              // the document date
    QTime time;              // the time of day, where the kind keeps it
    LineSource source = LineSource::Other;
    QString number;          // the unsaved document's number (barcode scans)
};

// One line as it is written: the frame fills quantity, price, amount and
// remark; the kind's completeLine fills the columns it maps.
struct LineRow {
    QString goods;
    double quantity = 1;
    double price = 0;
    double amount = 0;
    QString remark;
    double discount = 1;
    double cost = 0;
    double costTotal = 0;
    QString gift;
    double salePrice = 0;
    double bookQuantity = 0;
    QString warehouse;
    QVariantMap flags;       // further columns written as given (column → value)
};

// Which right shows the prices and amounts of a kind.
enum class PriceRight {
    Cost,       // qtcz 13 (purchase and stock documents)
    SalePrice,  // qtcz 14 (sales and customer returns)
    None,       // always shown (counts, production)
};
bool pricesVisible(PriceRight right);

// The money block of the entry tab.
enum class MoneyBlock {
    None,           // stock documents
    Trade,          // payable, paid and the settlement mode (purchase, sales)
    EditableTotal,  // one total, editable (production)
};

struct MoneyColumns {
    QString payable;     // "j_yfje"
    QString paid;        // "j_sfje"
    QString discount;    // "j_yhje"
    QString settlement;  // "j_jsfs"
    QString settlementKind;    // "cg" / "xs" (fillJsfsCombo)
    QString paidFollowsParam;  // "cs_cgje": with "0" the paid amount follows the payable
};

// A field of the line dialog beyond quantity, price and amount (a
// processing line's order number and piece rate); its value travels in
// LineValues::fields and LineRow::flags.
struct LineFieldDef {
    QString name;         // objectName: "tddh"
    QString caption;      // "订单号："
    QString lineColumn;   // the line's column: "jg_ddh"
    QString pickColumn;   // the pick's column in jxc_tempspxf: "t_ddh"
    bool number = false;  // an amount edit, else a text edit (trimmed, stored as typed)
    int maxLength = 0;
    QString goodsColumn;  // a new pick's or line's value from the goods row ("g_tsjf"); '' none
};

// Grid columns as the descriptor lists them; the frame applies the display
// formats and the visibility rules by role.
enum class ColumnRole {
    Text,
    Price,     // price or amount: amount format, hidden without the cost right
    Amount,    // price or amount with a footer sum
    Money,     // price or amount shown to every operator (a transfer's sale price)
    Quantity,  // quantity format
    Colour,    // visible when cs_ys is on
    Remark,    // visible unless cs_possk is "0"/"False"
    Hidden,
};
enum class ColumnFooter {
    None,
    Sum,         // the column's sum
    Count,       // footerText ("记录数：" when empty) and the row count
    Label,       // footerText alone
    CountValue,  // the row count alone (beside a Label column)
};
struct ColumnDef {
    QString field;
    QString caption;
    int width = 80;
    ColumnRole role = ColumnRole::Text;
    ColumnFooter footer = ColumnFooter::None;
    QString footerText;
    // Shown only while this parameter is on (e.g. discount columns with
    // cs_jhzk); '' for always.
    QString visibleParam = QString();
};
using ColumnDefs = QList<ColumnDef>;
inline ColumnDef column(const QString &field, const QString &caption, int width, ColumnRole role = ColumnRole::Text,
                        ColumnFooter footer = ColumnFooter::None, const QString &footerText = QString())
{
    return {field, caption, width, role, footer, footerText, QString()};
}
// The same from literals (field in Latin-1, captions in UTF-8), as the kinds' tables write them.
inline ColumnDef column(const char *field, const char *caption, int width, ColumnRole role = ColumnRole::Text,
                        ColumnFooter footer = ColumnFooter::None, const char *footerText = nullptr)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), width, role, footer,
            footerText ? QString::fromUtf8(footerText) : QString(), QString()};
}

// A grid of the line dialog below its inputs that follows the quantity (a
// product's components with their demand and stock).
struct LineDetailDef {
    QString caption;      // the grid's group caption
    ColumnDefs columns;
    // The rows for the goods edited and a quantity; unset: no grid.
    std::function<SqlText(const QVariantMap &goods, double quantity)> sql;
    std::function<bool()> shown;  // unset: shown
    QString alertField;   // a row whose field is not 0 is drawn red
};

// Criteria of the query tab.
struct QueryCriteria {
    QDate from;
    QDate to;
    QString partnerText;  // the partner filter as typed ('' for all)
    // Two-warehouse kinds: the outgoing and incoming warehouse chosen ('' all).
    QString warehouse = QString();
    QString warehouseIn = QString();
    // The handler chosen in the advanced query ('' any).
    QString handler = QString();
    // The advanced query's "only the documents a stock count wrote" box.
    bool countOnly = false;
    // The department chosen in the query's department box ('' all).
    QString department = QString();
};

// One view of the query tab (document list, goods summary, detail list).
struct QueryViewDef {
    QString radioName;   // "rDjb"
    QString caption;     // "单据表"
    QString panelName;   // "RzPanel_Djb"
    QString upperName;   // "cxGrid1View"
    QString lowerName;   // "cxGrid11View" ('' for none)
    QString lowerLabelName;  // "Label6"
    // The caption of the query's key edit while this view is shown (kinds
    // without partner: "单据编号信息："); its text reaches the view's SQL as
    // QueryCriteria::partnerText.
    QString keyCaption;
    ColumnDefs upperColumns;
    ColumnDefs lowerColumns;
    // Where the number of the document to show is read: the upper grid's
    // field (document and detail list) or the lower grid's (summary).
    QString numberField;
    bool numberFromLower = false;
    bool documentList = false;   // cancels and whole-document returns start here
    QString templateName;        // "cgjhdjb": printed with the upper rows as dataset of this name
    QString titleVariable;       // "bTitle" ('' none)
    QString titleText;           // its value
    // The print's layout in code when report/<templateName>.fr3 is missing.
    std::function<report::Report()> layout;
    std::function<SqlText(const QueryCriteria &)> upperSql;
    std::function<SqlText(const QueryCriteria &, const QVariantMap &upperRow)> lowerSql;
    std::function<QString(const QVariantMap &upperRow)> lowerLabel;
};

// Criteria of the pending tab.
struct PendingCriteria {
    QString partnerText;  // '' for all
    QString key;          // number, warehouse or note
};

// What the entry tab hands to the save.
struct EntryHeader {
    qint64 id = 0;       // set by insertHeader
    QString number;
    QString date;        // yyyy-MM-dd
    QString warehouse;
    QString warehouseIn;  // two-warehouse kinds: the incoming warehouse
    QString handler;
    QString partner;
    QString note;
    double payable = 0;
    double paid = 0;
    int settlement = 0;
    double total = 0;    // editable total of production kinds
    int lineCount = 0;
    QVariantMap fields;  // the kind's header fields by name (HeaderFieldDef)
};

// The values of an unsaved document's print (flag "1").
struct EntryPrint {
    QString number;
    QString date;
    QString partnerCode;
    QString partnerText;
    QString warehouseText;
    QString warehouseInText;  // two-warehouse kinds
    QString handlerText;
    QString note;
    double payable = 0;
    double paid = 0;
    int settlement = 0;  // the settlement combo's index (trade kinds)
    QVariantMap fields;  // the kind's header fields by name
};

// Answers given before a save, handed to the audit on save so that no
// question is asked twice.
struct SaveAnswers {
    bool shortageAccepted = false;  // the negative-stock question answered Yes
    QVariantMap more;               // a kind's own answers
};

// The state of the entry tab that an activation hook may set (a whole-
// document return fills it from the returned document).
struct EntryState {
    QString number;          // in: the number proposed
    QDate date;              // in: the document date
    bool changed = false;    // out: the hook set the fields below
    QString partnerCode;
    QString partnerText;
    QString warehouseText;
    QString handlerText;
    QString note;
    double payable = 0;
    double paid = 0;
    bool lockPartner = false;
    bool lockWarehouse = false;
    bool keepTotals = false; // the total and paid stay until a line changes
};

// A button of the entry tab beyond the frame's own (kit issue F3, gift
// entry, scan-code payment F6).
struct EntryAction {
    QString name;            // objectName
    QString caption;         // "套装出库(F3)"
    int key = 0;             // Qt::Key_F3 (0 none)
    RightSet right;          // enabled when granted
    std::function<void(DocWindow &)> run;
    // Shown while this holds (checked at activation); unset: always.
    std::function<bool()> visible;
};

// A key of a tab bound to a kind's action in place of the frame's default.
struct KeyBinding {
    int tab = -1;            // tab index, -1 every tab
    int key = 0;             // Qt::Key_F2 ...
    std::function<void(DocWindow &)> run;
};

// A field of the entry tab's header beyond the frame's own (a plan's order
// number and delivery date); its value reaches the save as
// EntryHeader::fields[name]: the text trimmed, a date as yyyy-MM-dd.
struct HeaderFieldDef {
    QString name;          // objectName: "tddh"
    QString caption;       // "订单号："
    bool date = false;     // a date edit, else a text edit
    int maxLength = 0;     // text: at most this many characters (0 any)
    int daysFromToday = 0; // date: set to today + this at each activation
    // Text: an empty field (after trimming) refuses the save with this, before any other test.
    QString requiredText;
};

// The entry tab as data.
// The entry grid's right-click menu as a kind words it. The barcode item
// comes only with kinds that have barcode entry.
struct EntryMenuDef {
    bool shown = true;  // false: the grid has no menu
    QString add = QStringLiteral("新增商品(&U)");
    QString modify = QStringLiteral("修改商品(&V)");
    QString remove = QStringLiteral("删除商品(&W)");
    // A sub-menu with the two prints of the unsaved document ('' none).
    QString printMenu;
    QString print;
    QString preview;
    QString barcodeShow = QStringLiteral("显示条码输入面板(&Z)");
    QString barcodeHide = QStringLiteral("隐藏条码输入面板(&Z)");
};

struct EntryTabDef {
    QList<HeaderFieldDef> headerFields;
    EntryMenuDef menu;
    QString addOldCaption = QStringLiteral("老商品添加(F2)");
    QString importCaption = QStringLiteral("单据导入");
    bool addNewVisible = true;          // "新商品添加(F9)"
    QString payableCaption = QStringLiteral("应付金额：");
    QString paidCaption = QStringLiteral("实付金额：");
    QString settlementText;             // a fixed text in place of the settlement combo
    QList<EntryAction> actions;
    // Buttons of the pending tab beside "新增商品", enabled as it is (gift
    // entry into a pending document).
    QList<EntryAction> pendingActions;
    QList<KeyBinding> keys;
    // The close prompt's Yes closes whatever the save's outcome (false: the
    // window stays open after a refused save).
    bool closeOnRefusedSave = true;
    // The partner edit, or the department combo, is locked while the
    // unsaved document has lines.
    bool lockPartnerWhileLines = false;
    bool warehouseRequired = true;      // a production plan has none
    bool handlerPicker = true;          // the "…" beside the handler combo
    bool deleteSetsPaidToTotal = false; // deleting a line sets the paid amount to the new total
    bool addRequiresPartner = false;    // adding goods refuses an empty partner edit
    bool addRequiresWarehouse = false;  // adding goods refuses an empty warehouse list
    bool lockWarehouseInWhileLines = false; // two-warehouse kinds: the incoming one too
    // With lockWarehouseWhileLines: only lines the goods browser added lock the
    // warehouse; scanned lines leave it free.
    bool lockWarehouseAfterBrowserOnly = false;
    // The save's refusals where a kind words them its own way.
    QString noLinesText = QStringLiteral("单据中没有业务发生，不能保存！");
    QString warehouseMissingText = QStringLiteral("请选择仓库！");
    QString warehouseInMissingText = QStringLiteral("请选择仓库！");
    // Two-warehouse kinds: refused at the save and before a print of the unsaved document.
    QString sameWarehouseText = QStringLiteral("调出仓库和调入仓库不能相同！");
};

// Captions of the pending and query tabs where a kind words them its own
// way ('' keeps the frame's caption).
// An item of the pending list's right-click menu.
enum class PendingMenuAction { Audit, View, Delete, Export, Print };
struct PendingMenuItem {
    QString caption;
    PendingMenuAction action;
};

struct ListTabsDef {
    QString pendingKeyCaption;      // "查询关键字："
    QString pendingPartnerCaption;  // the partner's list caption + "："
    QString auditAllCaption;        // "审核全部"
    QString changeCaption;          // "修改" (date and partner of a pending document)
    QString queryDateCaption;       // "查询时间："
    QString queryPartnerCaption;    // the partner's list caption + "："
    // The query tab has a department box ("所有部门" first) whose choice
    // reaches the views as QueryCriteria::department; its caption ('' the
    // partner's caption).
    bool queryDepartment = false;
    QString queryDepartmentCaption;
    // The pending list's right-click menu in the kind's words and order
    // (empty: "单据审核(&W)", "查看单据(&X)", "删除单据(&Y)", export, print).
    QList<PendingMenuItem> pendingMenu;
    // The pending list has one row per line (a plan): each row carries the
    // header's `id`, the line's `lb_id` and its `g_sn`; the lower grid shows
    // what DocKind::pendingRowLinesSql gives for the row, and "修改商品" and
    // "删除商品" act on the row's line.
    bool pendingByLine = false;
    // The audit button audits the selected document (after auditOneQuestion)
    // in place of every listed one.
    bool auditButtonAuditsOne = false;
    QString auditOneQuestion;  // asked before a single audit ('' none)
    // Asked before the audit of every listed document.
    QString auditAllQuestion = QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
    // One caption (pendingKeyCaption) stands before the partner edit and the
    // key edit, in that order ("客户/单据号：").
    bool pendingOneCaption = false;
    QString deleteDocumentQuestion = QStringLiteral("您确定要删除“待审核”单据吗！");
    // The pending tab's explanation ('' the frame's about stock and accounts).
    QString pendingNote;
};

// The goods browser's options.
struct BrowserDef {
    bool defaultQuantity = true;  // the default-quantity edit
    bool newGoods = true;         // "添加新商品"
    bool partnerOnlyBox = true;   // "只显示当前供货商的商品信息"
    bool askDuplicate = true;     // "该商品已添加，需要重复添加吗？"
    // The browser's OK leaves out goods already on the target document.
    bool skipGoodsOnDocument = false;
    // Captions of the partner-only box ('' the purchase caption) and of a
    // warehouse-only box ('' none); the latter is shown only while
    // warehouseOnlyParam is on and starts ticked.
    QString partnerOnlyCaption;
    QString warehouseOnlyCaption;
    QString warehouseOnlyParam;
    // The kind's pickFilter also tests the pick of one goods item.
    bool filterSinglePick = false;
    // When set, a goods already picked or on the target document is refused
    // with this text (shown once per add action) in place of the question.
    QString duplicateRefusal;
    // The goods lists leave out goods among the operator's picks and on the
    // target document (GoodsListContext::takenGoods).
    bool hideTakenGoods = false;
    // The question when the browser closes with picks not yet taken over.
    QString unsavedPicksQuestion = QStringLiteral("当前单据还未保存，是否保存？");
    // A grid below the goods lists for the goods under the cursor (a
    // product's bill of materials); unset sql: none.
    QString detailCaption;
    ColumnDefs detailColumns;
    std::function<SqlText(const QString &goods)> detailSql;
};

// The goods list of the browser in context.
struct GoodsListContext {
    bool partnerOnly = false;
    bool warehouseOnly = true;  // the warehouse-only box, where the browser has one
    QString partner;
    QString warehouse;
    QDate date;
    QString classCode;
    // With BrowserDef::hideTakenGoods: a select of the codes to leave out
    // (the picks and the target document's lines), for "g_sn not in (...)".
    SqlText takenGoods;
};

// One document kind.
struct DocKind {
    QString key;          // "cgjh": hand-over modes ("cgjh_add"...), print key
    QString docName;      // "采购进货单"
    QString prefix;       // "CJ"
    QString ledgerFlag;   // "cj"
    DocTables tables;
    NumberDate numberDate = NumberDate::Today;
    PartnerDef partner;
    MoneyBlock money = MoneyBlock::None;
    MoneyColumns moneyColumns;
    QString handlerFilter;  // "where u_jy=0 and  u_cg<>0"
    QString handlerTag;     // gListCaller of the handler picker: "jh"

    RightSet auditRight;
    RightSet cancelRight;
    RightSet addToPendingRight;
    RightSet deletePendingRight;
    RightSet wholeReturnRight;

    // Printing.
    std::function<QString()> documentTemplate;  // file under report/
    QStringList documentTemplates;              // the kind's template files
    QString printStyleParam;   // "cs_cs011": the print-style picker before a print ('' none)
    QString printKind;         // gPrintKind while the picker is open
    QString printVariablesKey; // setPrintVariables key "cgjh"
    QString printLinesCode;    // getPrintLinesSql code "CJ"
    QString pendingTemplate;   // "cgjhdsh"
    QString pendingDataset;    // "cgjhdsh"
    QStringList listTemplates; // every list template of the kind
    // Layouts in code for prints whose template file is missing: the
    // document report (its dataset "frxDBDataset1") and the pending list
    // (its dataset pendingDataset).
    std::function<report::Report()> documentLayout;
    std::function<report::Report()> pendingLayout;

    // Texts.
    QString unauditedSaveLog;   // "增加未审核进货单"
    QString deleteLog;          // "删除采购进货单："
    QString saveConfirmUnaudited;
    QString saveConfirmAudited;
    QString lineDeleteQuestion = QStringLiteral("您确定要删除当前选中的商品吗！");
    // The same question for a line of a pending document.
    QString pendingLineDeleteQuestion = QStringLiteral("您确定要删除当前选中的商品吗！");
    QString zeroQuantityText = QStringLiteral("数量不能为0！");  // the line dialog's refusal
    // The query tab's refusal of a cancel outside the document list ('' the frame's short text).
    QString cancelOutsideListText;

    // Features.
    bool barcode = false;
    bool importLines = false;
    bool wholeReturn = false;
    bool wholeReturnReady = false;  // the return window exists
    bool auditDialog = false;       // audit of one document through a dialog
    bool lockWarehouseWhileLines = false;
    // The pending list's print carries no amounts: open without the cost right.
    bool pendingPrintOpen = false;
    bool excludePseudoGoods = true; // the pseudo goods is left out of the payable
    bool scanAddsToLastLine = true; // a scan adds one to the newest line of the goods (else a new line)
    bool discardAtActivation = false; // the operator's unsaved lines go at each activation
    bool saveAudits = true;           // with cs_shdj the save audits (a plan's never does)
    // With cs_djzddy a saved document is printed at once (purchase receipts
    // and sales; a return or a stock or production document never is).
    bool printsOnSave = false;
    // With cs_djrq "1" the date of the previous document stays within one
    // opening of the window (purchase receipts and sales); otherwise every
    // activation starts at today.
    bool keepsPreviousDate = false;
    PriceRight priceRight = PriceRight::Cost;
    bool lineAmountEdit = true;     // the line dialog's amount edit and last-price label
    bool lineQuantityTakesMinus = false;  // the line dialog's quantity takes a minus sign
    QString linePriceCaption;       // the line dialog's price caption ('' "参考进价：")
    QString lineQuantityCaption;    // the line dialog's quantity caption ('' "数量：")
    bool lineKeepsLastQuantity = false; // a new pick proposes the quantity typed last
    bool linePriceEdit = true;      // the line dialog's price edit (a count has none)
    // The line dialog rounds the price to the price decimals when it writes;
    // a production unit cost is kept as the bill of materials gives it.
    bool linePriceRounded = true;
    // The line dialog shows the line's sale price (read only) where the price
    // edit stands, the price edit hidden (a transfer priced at sale prices).
    std::function<bool()> lineShowsSalePrice;
    // A new pick proposes the goods' stock in the target's warehouse (a
    // count: counted defaults to book) in place of 1 or the default quantity.
    bool newLineQuantityIsStock = false;
    EntryTabDef entryTab;
    ListTabsDef listTabs;
    BrowserDef browser;

    // Columns.
    ColumnDefs entryColumns;
    ColumnDefs secondEntryColumns;  // the second line table's grid of the entry tab
    ColumnDefs pendingColumns;
    ColumnDefs pendingLineColumns;
    ColumnDefs goodsColumns;    // goods browser lists
    ColumnDefs pickedColumns;   // goods browser picks
    ColumnDefs historyColumns;  // line dialog history
    QList<LineFieldDef> lineFields;  // the line dialog's further fields
    LineDetailDef lineDetail;        // the line dialog's grid that follows the quantity
    QList<QueryViewDef> views;

    // Hooks.
    // The default unit price of a goods item for a new line.
    std::function<double(const QVariantMap &goodsRow)> defaultPrice;
    // Writes the header of the saved document (in the save's transaction);
    // sets header.id. Lines are already under header.number.
    std::function<void(EntryHeader &header)> insertHeader;
    // The pending list (columns as pendingColumns, and id, gl_djh, the partner code, ck_sn).
    std::function<SqlText(const PendingCriteria &)> pendingSql;
    // Re-totals a pending document after a change of its lines.
    std::function<void(qint64 headerId)> retotalPending;
    // Audits one pending document in its own transaction (audit-all, audit on save).
    std::function<AuditResult(qint64 headerId)> audit;
    // Cancels the audit of an audited document; true when cancelled.
    std::function<bool(const QString &number)> cancel;
    // The goods lists of the browser.
    std::function<SqlText(bool partnerOnly, const QString &partner, const QString &classCode)> goodsListSql;
    // The line dialog's history of a goods item.
    std::function<SqlText(const QString &goods, const QString &partner)> historySql;
    // Report variables of the unsaved document.
    std::function<void(report::Report &, const EntryPrint &)> entryPrintVariables;

    // --- the line model ---
    // The default price in context (partner, warehouse, date); when unset,
    // defaultPrice of the goods row.
    std::function<double(const LineContext &)> priceInContext;
    // Fills the kind's own columns of a new line (cost at the date, gift
    // mark, sale price, book quantity...) after the frame set quantity,
    // price, amount and remark.
    std::function<void(const LineContext &, LineRow &)> completeLine;
    // The goods lists in context (warehouse stock...); preferred to goodsListSql.
    std::function<SqlText(const GoodsListContext &)> goodsListInContext;
    // The browser's test of one goods item of an add action; `answer` is the
    // action's answer ('' not asked yet), kept across the action's goods.
    // False skips the goods.
    std::function<bool(const QVariantMap &goodsRow, const QString &warehouse, QString &answer)> pickFilter;
    // The line dialog's test before it writes; false keeps it open (the
    // refusal was shown).
    std::function<bool(const LineEditor &, const LineValues &)> lineCheck;
    // The lines of the entry tab and of a pending document, when the kind
    // selects more than the frame's goods columns.
    std::function<SqlText(const QString &number)> entryLinesSql;
    // The operator's lines of the second line table (the entry tab's second grid).
    std::function<SqlText(const QString &number)> secondLinesSql;
    std::function<SqlText(const QString &number)> pendingLinesSql;
    // ListTabsDef::pendingByLine: the lower grid of the selected row.
    std::function<SqlText(const QVariantMap &pendingRow)> pendingRowLinesSql;
    // The total of the entry tab ('' = the sum of the amounts).
    std::function<double(const DocEntry &)> entryTotal;
    // The line dialog's price picker (a button beside the price); returns
    // the price chosen, or a negative value for none. Unset: no button.
    std::function<double(QWidget *parent, const QString &goods)> pricePicker;
    // The line dialog's cost edit is shown (the cost stays the one at the
    // document date when hidden). Unset: hidden.
    std::function<bool()> lineCostShown;
    // After the line dialog rewrote a line of the entry tab or of a pending
    // document (in the pending write's transaction): the kind's own columns
    // that follow from the line as stored (a count's amount).
    std::function<void(qint64 lineId)> afterLineWrite;
    // After a new line was written by the browser or the line dialog (in
    // their transaction): the kind's rows that follow from it (the material
    // lines of a product).
    std::function<void(qint64 lineId)> afterLineInsert;
    // The refusal of deleting a line of the entry tab ('' allowed).
    std::function<QString(const QVariantMap &row)> lineDeleteRefusal;

    // --- the save ---
    // After the frame's checks, before the confirmation and outside the
    // transaction: refuse (show and return false), ask, or go on; answers
    // go into `answers`.
    std::function<bool(const EntryHeader &, SaveAnswers &answers)> beforeSave;
    // In the save's transaction: what beforeSave tested, again (others may
    // have written meanwhile); a refusal text rolls the save back.
    std::function<QString(const EntryHeader &, const SaveAnswers &answers)> saveRecheck;
    // The audit on save with the answers of the save; when unset `audit`.
    std::function<AuditResult(qint64 headerId, const SaveAnswers &answers)> auditOnSave;

    // --- activation, import, change of pending documents ---
    // At activation, after the number is proposed (a whole-document return
    // copies the returned document's lines and fills the state).
    std::function<void(EntryState &)> activation;
    // "单据导入"; until set, the notice.
    std::function<void(DocWindow &)> runImport;
    // Lines from another source than the goods browser (a department
    // return's outstanding requisition lines): the entry tab's add button and
    // the pending tab's "新增商品" (`pending` true) run this in its place.
    std::function<void(DocWindow &, bool pending)> addLines;
    // The pending tab's "修改" (date and partner); until set, the notice.
    std::function<void(DocWindow &, qint64 headerId)> changePending;
    // The query tab's "高级查询" (shown only when set): fills the criteria
    // (warehouses, handler, count box) and returns true to run the query
    // with them; kinds without the query's warehouse combos keep the
    // warehouse chosen here.
    std::function<bool(DocWindow &, QueryCriteria &)> advancedQuery;
    // The barcode scan's goods: the code of the goods to add for `code` in
    // context, '' when none (the hook showed why); unset: the goods whose
    // code or barcode it is.
    std::function<QString(const QString &code, const LineContext &)> scanGoods;

    // The entry date's caption of this kind ('' the window's).
    QString dateCaption;

    QString mode(const QString &suffix) const { return suffix.isEmpty() ? key : key + QLatin1Char('_') + suffix; }
    // The operator sets a line's cost: the kind has a cost column and shows
    // its edit. Otherwise the cost is the one at the document date.
    bool lineCostEditable() const { return !tables.lineCost.isEmpty() && lineCostShown && lineCostShown(); }
};

// A window and its kinds.
struct DocWindowDef {
    QString formName;      // "TF_Cgjh"
    QString caption;       // "采购入库"
    // Three, four for the requisition window; two (entry and pending) for
    // windows without a query tab.
    QStringList tabCaptions;
    RightSet openRight;
    QString dateCaption;       // "入库日期："
    QString warehouseCaption;  // "收货仓库："
    QString warehouseInCaption;  // two-warehouse kinds: "调入仓库："
    // One kind, or two switched by the combo captioned kindSwitchCaption
    // (loss and overflow): the entry tab and the query tab follow the kind
    // chosen; the pending list shows both (mixedPendingSql) and addresses a
    // document by its kind and id. The grids are built from the first kind's
    // columns, so the kinds of one window give their lines and lists the
    // same field names (aliases in their selects: entryLinesSql,
    // pendingLinesSql, the views' SQL).
    QList<DocKind> kinds;
    QString kindSwitchCaption;
    // Every activation (opening, after a save) starts on the first kind.
    bool kindResetsAtActivation = false;
    // The pending documents of every kind, each row with `kind` (the index
    // in `kinds`) and `id`; unset: the chosen kind's pendingSql.
    std::function<SqlText(const PendingCriteria &)> mixedPendingSql;
    bool f2RunsEveryTab = false;  // production: F2 runs each tab's query
    bool queryFromPreviousMonth = false;  // the query period starts on the first of the previous month
    // Names of the pending grids and of the partner filter panel's grid
    // (a window whose query views use these names renames them).
    QString pendingGridName = QStringLiteral("cxGrid2View");
    QString pendingLinesGridName = QStringLiteral("cxGrid3View");
    QString filterGridName = QStringLiteral("cxGrid4View");

    const DocKind &kind(int index = 0) const { return kinds.at(index); }
};

// The particulars of every document window of the frame (window, caption,
// tabs, prefix, tables, status column, numbering, handlers, rights,
// templates), as the frame shares them. Known names: TF_Cgjh, TF_Cgth,
// TF_Spxs, TF_Xsth, TF_Kcpd, TF_Kcdb, TF_Bsby. An unknown name gives an
// empty descriptor.
DocWindowDef baseWindow(const QString &formName);
QStringList documentWindowNames();

// The partner blocks as master data keeps them.
PartnerDef supplierPartner();
PartnerDef customerPartner();

} // namespace jxc::docframe
