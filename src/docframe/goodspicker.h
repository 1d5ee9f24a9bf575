// The goods browser without widgets: the goods lists, the operator's picks
// (scratch rows of jxc_tempspxf, keyed by the login name) and the browser's
// OK, which turns the picks into lines of the target document: the unsaved
// document of the entry tab, or the pending document selected on tab 2.
#pragma once

#include "docframe/docdescriptor.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace jxc::docframe {

class DocEntry;

// Where the picks go.
struct PickTarget : TargetDocument {
    bool pending = false;   // the pending document `headerId`, else the entry's unsaved document
    QString number;         // pending: its number
};

// The default unit price of a new purchase line (cs_cgdj: "1" the last
// purchase price, "2" the preset purchase price, otherwise the average cost),
// rounded to the price decimals.
double purchaseDefaultPrice(const QVariantMap &goodsRow);
// A goods row by code (every jxc_goods column); empty when none.
QVariantMap goodsRow(const QString &gSn);
// Amount of a line: quantity × price, rounded to the totals' decimals when
// those are rounded (cs_zjews).
double lineAmount(double quantity, double price);

// Every goods in use of the class `classCode` ('' all), with its total
// stock as kc_sl, the most purchased first: the browser's list of a kind
// that names none of its own, and the purchase receipt's without its
// supplier's filter.
SqlText allGoodsSql(const QString &classCode);

class GoodsPicker {
public:
    explicit GoodsPicker(const DocKind &kind) : m_kind(&kind) {}
    const DocKind &kind() const { return *m_kind; }

    void setTarget(const PickTarget &target) { m_target = target; }
    const PickTarget &target() const { return m_target; }

    // The browser's activation: the operator's scratch rows are cleared.
    void begin();
    // The goods lists: every goods in use but the pseudo goods, the most
    // purchased first; with `partnerOnly` only what the target's partner
    // delivered in audited documents; with `classCode` only that class.
    SqlText goodsSql(bool partnerOnly, const QString &classCode = QString()) const;
    // The picks, newest first.
    SqlText pickedSql() const;
    int pickedCount() const;

    // The codes of the operator's picks and of the target document's lines
    // (the target's own lines: a pending document's all, the unsaved
    // document's the operator's).
    SqlText takenGoodsSql() const;
    // True when the goods is among the picks or the target document's lines.
    bool isAlreadyPicked(const QString &gSn) const;
    // True when the goods is among the operator's picks.
    bool isAmongPicks(const QString &gSn) const;
    // The duplicate answer of one add action: '' not asked, "1" skip, "2" add.
    void resetDuplicateAnswer() { m_duplicateAnswer.clear(); }
    QString duplicateAnswer() const { return m_duplicateAnswer; }
    // Adds goods directly with the default quantity (one pick each); the
    // duplicate question is asked at most once per action. Returns the number
    // added, or -1 when the quantity was refused.
    int addDirect(const QStringList &goods, double quantity);
    // One pick with explicit values (the line dialog's "_add" mode).
    void addPick(const QString &gSn, double price, double quantity, double amount, const QString &remark);
    // One pick as a line of the kind (discount, cost, gift mark).
    // `fields`: the kind's line fields by name (LineFieldDef), into the pick's columns.
    void addPickRow(const LineRow &row, const QVariantMap &fields = {});
    void updatePick(qint64 id, double price, double quantity, double amount, const QString &remark);
    void deletePick(qint64 id);
    void deleteAllPicks();

    // The browser's OK: the picks become lines of the target in one
    // transaction. False when the target refused them (the refusal was shown).
    bool commit();
    // The picks are dropped.
    void discard();
    // The context of the target's new lines (no goods).
    LineContext lineContext() const;
    // The browser's warehouse-only box.
    void setWarehouseOnly(bool on) { m_warehouseOnly = on; }

private:
    bool m_warehouseOnly = true;
    const DocKind *m_kind;
    PickTarget m_target;
    QString m_duplicateAnswer;
};

} // namespace jxc::docframe
