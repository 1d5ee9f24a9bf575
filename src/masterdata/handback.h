// Hand-back of the pickers: the unit, colour, shelf, department and
// customer- and supplier-type lists hand the chosen entry back into the combo
// box of the window that opened them.
//
// A calling window registers, once, for each list it opens: its tag (the
// text it puts into ctx().gListCaller before showing the list), its combo box
// and how to refill that combo. When the list hands back, it looks up the
// registration of ctx().gListCaller, refills the combo and selects the item
// whose text is the chosen entry's name (no item when none has it). A list
// opened under a tag that nobody registered (or from the main window, with
// no tag) hands nothing back; a registration whose combo has gone is passed
// over.
//
//     HandBack::registerCaller(PickList::Department, kTagScrk, comDept);
//     ctx().gListCaller = kTagScrk;
//     comDept->setCurrentIndex(-1);
//     runDialog(deptWindow);
//     ctx().gListCaller.clear();
#pragma once

#include <QString>
#include <functional>

class QComboBox;

namespace jxc::masterdata {

enum class PickList { Unit, Colour, Shelf, Department, CustomerType, SupplierType };

// The tags of the designed callers.
inline const QString kTagGoodsAdd = QStringLiteral("spxxgl_add");      // new-goods editor
inline const QString kTagGoodsModi = QStringLiteral("spxxgl_modi");    // goods modify editor
inline const QString kTagQuickGoods = QStringLiteral("cgjh_goods_add"); // quick goods editor
inline const QString kTagScrk = QStringLiteral("scrk");  // production receipt
inline const QString kTagSctk = QStringLiteral("sctk");  // rework return
inline const QString kTagBmly = QStringLiteral("bmly");  // department requisition
inline const QString kTagBmth = QStringLiteral("bmth");  // department return
inline const QString kTagCpjg = QStringLiteral("cpjg");  // processing order
inline const QString kTagKhglAdd = QStringLiteral("khgl_add");
inline const QString kTagKhglModi = QStringLiteral("khgl_modi");
inline const QString kTagGhsglAdd = QStringLiteral("ghsgl_add");
inline const QString kTagGhsglModi = QStringLiteral("ghsgl_modi");

// The trailing items of the designed combos.
inline const QString kNewUnitItem = QStringLiteral("增加新单位...");
inline const QString kNewDeptItem = QStringLiteral("添加新部门...");

class HandBack {
public:
    // Refills the caller's combo (clearing it first).
    using Refill = std::function<void(QComboBox *combo)>;
    // Whether the caller takes the hand-back now (false leaves its combo as it is).
    using Accepts = std::function<bool()>;

    // Registers (or replaces) the caller of `list` under `tag`. An empty
    // `refill` uses the list's designed refill (designedRefill).
    static void registerCaller(PickList list, const QString &tag, QComboBox *combo, Refill refill = {},
                               Accepts accepts = {});
    static void unregisterCaller(PickList list, const QString &tag);
    static bool isRegistered(PickList list, const QString &tag);

    // Hands `chosenName` back to the caller named by ctx().gListCaller: refills
    // its combo and selects the item of that text. True when a combo was refilled.
    static bool handBack(PickList list, const QString &chosenName);

    // The refill each list was designed with:
    //  units:      the unit names, newest first, after the item "增加新单位...";
    //  colours:    the colour names, newest first;
    //  shelves:    the shelf names, oldest first;
    //  departments: (name, code) oldest first, then ("添加新部门...", "-1");
    //  customer types: (name, code) oldest first;
    //  supplier types: a blank item, then the names oldest first.
    static Refill designedRefill(PickList list);
};

} // namespace jxc::masterdata
