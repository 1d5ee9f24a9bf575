/*
 * Keeps one table of combo boxes for the whole program, keyed by list kind and tag, and refills
 * one of them when a list hands a name back. Callers enter themselves through registerCaller;
 * handBack finds the entry through ctx().gListCaller, so that tag must be set before the list
 * hands back. The table only watches the combo boxes and owns none of them.
 */
#include "masterdata/handback.h"

#include "core/base/context.h"
#include "ui/codecombo.h"

#include <QComboBox>
#include <QHash>
#include <QPointer>

namespace jxc::masterdata {

namespace {

struct Caller {
    // Turns null when the combo box is destroyed, so an entry that outlives its window is noticed
    // instead of followed.
    QPointer<QComboBox> combo;
    HandBack::Refill refill;
    HandBack::Accepts accepts;
};

using Key = QPair<int, QString>;

QHash<Key, Caller> &callers()
{
    // Built at the first call, so it does not depend on the initialisation order of other static
    // objects.
    static QHash<Key, Caller> table;
    return table;
}

Key keyOf(PickList list, const QString &tag) { return {int(list), tag}; }

} // namespace

void HandBack::registerCaller(PickList list, const QString &tag, QComboBox *combo, Refill refill, Accepts accepts)
{
    callers().insert(keyOf(list, tag),
                     Caller{combo, refill ? std::move(refill) : designedRefill(list), std::move(accepts)});
}

void HandBack::unregisterCaller(PickList list, const QString &tag) { callers().remove(keyOf(list, tag)); }

bool HandBack::isRegistered(PickList list, const QString &tag)
{
    const auto it = callers().constFind(keyOf(list, tag));
    return it != callers().constEnd() && !it->combo.isNull();
}

bool HandBack::handBack(PickList list, const QString &chosenName)
{
    const QString tag = ctx().gListCaller;
    if (tag.isEmpty())
        return false;
    const auto it = callers().constFind(keyOf(list, tag));
    if (it == callers().constEnd())
        return false;
    // A copy, because accepts and refill run the caller's own code: if that registers or
    // unregisters something, the iterator may no longer be valid.
    const Caller caller = *it;
    if (caller.combo.isNull()) {
        callers().remove(keyOf(list, tag));
        return false;
    }
    if (caller.accepts && !caller.accepts())
        return false;
    caller.refill(caller.combo.data());
    // The fillers trim the names they list; the chosen name is matched the same way.
    const QString text = chosenName.trimmed();
    // An empty name goes straight to -1, as findText would otherwise pick a blank item, such as
    // the one leading the supplier types.
    caller.combo->setCurrentIndex(text.isEmpty() ? -1 : caller.combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    return true;
}

HandBack::Refill HandBack::designedRefill(PickList list)
{
    switch (list) {
    case PickList::Unit:
        return [](QComboBox *c) { fillComboItems(c, QStringLiteral("jxc_dw"), QStringLiteral("dw_name"), QStringLiteral("id desc"), false, kNewUnitItem); };
    case PickList::Colour:
        return [](QComboBox *c) { fillComboItems(c, QStringLiteral("jxc_color"), QStringLiteral("color_name"), QStringLiteral("id desc")); };
    case PickList::Shelf:
        return [](QComboBox *c) { fillComboItems(c, QStringLiteral("jxc_hjxx"), QStringLiteral("hj_name"), QStringLiteral("id")); };
    case PickList::Department:
        return [](QComboBox *c) {
            fillCodeComboWhere(c, QStringLiteral("jxc_dept"), QStringLiteral("de_name"), QStringLiteral("de_sn"),
                               QStringLiteral("id"), QStringLiteral("where 1=1"), kNewDeptItem);
        };
    case PickList::CustomerType:
        return [](QComboBox *c) {
            fillCodeCombo(c, QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), QStringLiteral("kt_sn"), QStringLiteral("id"));
        };
    case PickList::SupplierType:
        return [](QComboBox *c) { fillCxComboItems(c, QStringLiteral("jxc_ghstype"), QStringLiteral("gt_name"), QStringLiteral("id"), true); };
    }
    return {};
}

} // namespace jxc::masterdata
