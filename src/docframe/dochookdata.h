// What the frame and a kind's hooks (docdescriptor.h) hand each other: the
// criteria of the pending tab, the header on save, the values of an unsaved
// document's print, the answers before a save, the state an activation
// sets, the goods list's context.
#pragma once

#include "docframe/docblocks.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace jxc::docframe {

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

} // namespace jxc::docframe
