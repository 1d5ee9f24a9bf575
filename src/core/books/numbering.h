// Numbering and codes: master codes, account-set codes,
// document numbers, goods class codes and goods codes.
//
// The routines read the current largest value and add one; there is no
// counter table, so a proposed value is not reserved. They run on the
// account-set connection (getNextZtSn on the master connection) and open no
// transaction of their own: called inside a caller's Transaction they see
// the caller's uncommitted rows, and the caller's write of the new number
// commits together with it.
//
// Table and column arguments are SQL identifiers chosen by the program; they
// are checked (letters, digits, '_') and an invalid one throws AppError.
#pragma once

#include <QDate>
#include <QString>

namespace jxc {

inline constexpr int kMaxDjhSerial = 99999;      // last daily serial of a document number
inline constexpr int kMaxMasterCode = 999999;    // last six-digit master code

// Next six-digit master code of `table`.`column`: the largest code plus one,
// "100001" for an empty table. A largest code that is not a number, and a
// next code past 999999, throw AppError.
QString getNextSn(const QString &table, const QString &column);
// The same on the master database (account-set codes of jxc_xtzt).
QString getNextZtSn(const QString &table, const QString &column);

// Next document number: prefix + date as yymmdd + five-digit daily serial,
// 10001 for the first of the day. For the prefixes YF, FK, YS and SK the
// numbers of jxc_ysyfk_dj count as well; for XS the sale and order numbers
// that scan-code payments name (jxc_wxfkdd, jxc_wxfk), so that a sale never
// gets the number of another sale's payment. `date` is "yyyy-MM-dd" (a time
// after it is ignored); a text that is not a date throws AppError. A day
// whose serial would pass 99999 throws AppError (never a repeated number), as
// does a prefix that is not two upper-case letters.
QString getNewDjh(const QString &table, const QString &column, const QString &prefix, const QString &date);
QString getNewDjh(const QString &table, const QString &column, const QString &prefix, const QDate &date);
QString getNewDjhToday(const QString &table, const QString &column, const QString &prefix);
// The number after `djh` (of getNewDjh's form) with the same prefix and
// day, for documents numbered in a row inside one transaction. Throws
// AppError when the day's serials are used up.
QString followingDjh(const QString &djh);
// The master code after `sn` (a code of getNextSn's form) in `table`, for
// rows coded in a row inside one transaction. Throws AppError at the last code.
QString followingMasterSn(const QString &sn, const QString &table);

// True when `djh` is used in `table` only by other operators' rows (rows whose
// a_name is not ctx().gAdminName); false when nobody uses it or the logged-in
// operator has a row with it.
bool isDjhUsedByOther(const QString &table, const QString &column, const QString &djh);

// Code gc_sn for the class whose gc_key is `classKey`: four digits from
// "1000" under the root, else the parent's code and three digits from "100".
// A level that is full (past 9999 under the root, past 999 below) throws AppError.
QString getNewGoodsClassSn(int classKey);
// For the class row `rowId` of jxc_goodsclass: gc_sn := getNewGoodsClassSn
// of its gc_key, gc_jm := search code of gc_name, gc_cid := gc_key.
void setGoodsClassSn(qint64 rowId);
// gc_name := newName, gc_jm := its search code, on the class row `rowId`.
void renameGoodsClass(qint64 rowId, const QString &newName);

// Next goods code of the class whose gc_cid is `classKey` (a numeric code
// that begins with the key; eight characters for a class's first code).
QString getNewGoodsSn(int classKey);
// The first code of a class: the key's digits + "000000", cut to 7, + "1".
QString firstGoodsSn(int classKey);

} // namespace jxc
