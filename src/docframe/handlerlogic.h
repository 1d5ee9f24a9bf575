// The handler picker without widgets: the staff it lists, the rights of its
// editors, and for each calling window (its tag in gListCaller) the filter
// with which the window's handler combo is refilled.
#pragma once

#include "core/base/lookups.h"
#include "docframe/docdescriptor.h"

#include <QString>
#include <QStringList>

namespace jxc::docframe {

// The filter of the tag's handler combo; '' for an empty or unknown tag
// (which refills nothing).
QString handlerFilterOfTag(const QString &tag);
QStringList handlerTags();
// The items of the tag's handler combo (name, code), in staff order.
ComboItems handlerItems(const QString &tag);
// Every active staff member, whatever the module flags.
SqlText staffListSql();
// The fields the search compares (case-insensitive, contains).
QStringList staffSearchFields();
// "添加(F8)" and "修改(F9)" are offered with right qtcz 4.
bool mayEditStaff();

} // namespace jxc::docframe
