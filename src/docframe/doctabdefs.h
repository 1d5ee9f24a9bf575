// The tabs and the goods browser of a kind's descriptor (docdescriptor.h)
// as data: the entry tab's further fields, buttons, keys and menu, the
// pending and query tabs' captions and menu, the browser's options.
#pragma once

#include "docframe/docblocks.h"
#include "docframe/doccolumns.h"

#include <QList>
#include <QString>
#include <functional>

namespace jxc::docframe {

class DocWindow;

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

// The entry tab as data.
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

// An item of the pending list's right-click menu.
enum class PendingMenuAction { Audit, View, Delete, Export, Print };
struct PendingMenuItem {
    QString caption;
    PendingMenuAction action;
};

// Captions of the pending and query tabs where a kind words them its own
// way ('' keeps the frame's caption), and their behaviour.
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

} // namespace jxc::docframe
