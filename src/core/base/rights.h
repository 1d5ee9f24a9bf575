// Rights and operation log.
//
// A role row of jxc_role holds seven strings of "0"/"1", one per group
// (cggl, xsgl, kcgl, tjgl, wlzk, rcgl, qtcz); right n of a group is granted
// when character n (1-based) of the group's string is "1". Every test reads
// the database (one query per test, no cache).
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace jxc {

// The seven group column names, in the order of jxc_role.
const QStringList &rightGroups();
bool isRightGroup(const QString &group);

// --- silent tests (bool, no prompt) -----------------------------------------
// Right `position` (from 1) of `group` for the logged-in operator's role
// (ctx().gRoleSn). A role that does not exist, a NULL string or a position
// beyond the string's end: not granted. An unknown group throws AppError.
bool hasRight(const QString &group, int position);
// Any of the positions (one query for all of them).
bool hasAnyRight(const QString &group, const QList<int> &positions);
// The same test for the role of a named operator (the checker rule of the
// cancel-audit routines,).
bool hasAdminRight(const QString &group, int position, const QString &adminName);
// The operator's rights of `group` as a column of a caller's read (one
// value to bind, ctx().gRoleSn), so that a check reads them with its rows;
// rightGranted() tells a position of the text read as hasRight() does.
QString roleRightsColumn(const QString &group);
bool rightGranted(const QString &rights, int position);

// --- the test with its refusal ----------------------------------------------
// The refusal text: "您没有权限进行" + item, with "！" appended when the item
// does not already end in it ("采购入库" and "采购入库！" both give
// "您没有权限进行采购入库！").
QString refusalText(const QString &item);
// Shows refusalText(item) titled "系统提示" with the information icon
// through prompt() (the main window's dispMsg).
void dispMsg(const QString &item);
// Tests any of `positions` of `group`; on refusal shows dispMsg(item) and
// returns false.
bool checkRight(const QString &group, const QList<int> &positions, const QString &item);
bool checkRight(const QString &group, int position, const QString &item);

// --- operation log -----------------------------------------------------------
// log_time as the program writes it: "yyyy-MM-dd HH:mm:ss" (formatted by the
// program itself, never by the regional settings).
QString logTimeText(const QDateTime &when);
QString logTimeText();  // now
// Appends one row to jxc_log: log_time now, a_name ctx().gAdminName,
// log_note `note`. A database error throws DbError to the caller. Runs on the
// account-set connection, so inside a caller's Transaction it is part of it.
void writeLog(const QString &note);

} // namespace jxc
