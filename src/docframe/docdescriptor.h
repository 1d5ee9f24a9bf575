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
//
// The descriptor's parts: docblocks.h (statements, rights, partner, tables,
// money), doccolumns.h (grid columns), doclinedefs.h (lines), docviewdefs.h
// (query views), doctabdefs.h (the tabs and the browser as data),
// dochookdata.h (what the hooks hand over).
#pragma once

#include "core/books/posting.h"  // AuditResult
#include "docframe/docblocks.h"
#include "docframe/doccolumns.h"
#include "docframe/dochookdata.h"
#include "docframe/doclinedefs.h"
#include "docframe/doctabdefs.h"
#include "docframe/docviewdefs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace jxc::report {
class Report;
}

namespace jxc::docframe {

class DocEntry;
class DocWindow;
class LineEditor;
struct LineValues;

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
    // document (in the pending write's transaction), or a barcode scan added
    // one to a line: the kind's own columns that follow from the line as
    // stored (a count's amount).
    std::function<void(qint64 lineId)> afterLineWrite;
    // After a new line was written by the browser or the line dialog (in
    // their transaction): the kind's rows that follow from it (the material
    // lines of a product).
    std::function<void(qint64 lineId)> afterLineInsert;
    // The refusal of deleting a line of the entry tab ('' allowed).
    std::function<QString(const QVariantMap &row)> lineDeleteRefusal;

    // --- what belongs to a document outside its tables (a sale's scan-code payments) ---
    // True when something outside the kind's tables holds `number` for
    // another document: the number counts as held by others.
    std::function<bool(const QString &number)> numberHeldElsewhere;
    // After the operator's unsaved lines moved from one number to another,
    // in the move's transaction: what belongs to the document follows.
    std::function<void(const QString &from, const QString &to)> linesMoved;
    // Why the operator's unsaved lines of `number` must not be discarded
    // ('' they may): the text is shown and the lines stay.
    std::function<QString(const QString &number)> keepUnsavedLines;
    // Before a pending document goes (its delete, the delete of its last
    // line), asked before the question and again in the delete's
    // transaction: the refusal ('' none); `note` gets what the question
    // says first ('' nothing).
    std::function<QString(const QString &number, QString &note)> deleteCheck;

    // --- the save ---
    // After the frame's checks, before the confirmation and outside the
    // transaction: refuse (show and return false), ask, or go on; answers
    // go into `answers`.
    std::function<bool(const EntryHeader &, SaveAnswers &answers)> beforeSave;
    // In the save's transaction: what beforeSave tested, again (others may
    // have written meanwhile); a refusal text rolls the save back.
    std::function<QString(const EntryHeader &, const SaveAnswers &answers)> saveRecheck;
    // The box that beforeSave and saveRecheck refuse over: a header field's
    // name or a DocEntry::SaveField name ('' none). After such a refusal the
    // keys go there, as after the frame's own refusals.
    QString saveRefusalField;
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

} // namespace jxc::docframe
