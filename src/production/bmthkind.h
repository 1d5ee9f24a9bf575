// The department return as a kind of the document frame: the requisition's
// tables with ly_flag -1, a negative header total, its columns and query
// views, the audit "lt" and its cancel; and the logic of the outstanding
// requisition lines a return takes its lines from (the picker's list and
// scratch rows, the whole-document return, the write-off).
//
// A requisition line is outstanding while its requisition is audited and
// ly_sl > ly_hhsl + ly_qxsl; its remainder is ly_sl - ly_hhsl (the written-
// off quantity is not subtracted). A return line points at its requisition
// line by id2.
#pragma once

#include "docframe/docdescriptor.h"
#include "docframe/lineeditor.h"

#include <QDate>
#include <QList>
#include <QString>

namespace jxc::docframe {
class DocEntry;
class DocWindow;
}

namespace jxc::production {

// The window TF_Bmth ("部门退回") with its one kind.
const docframe::DocWindowDef &bmthWindow();
const docframe::DocKind &bmthKind();

// "退回商品添加(F2)" and the pending tab's "新增商品": the return picker over
// the outstanding lines of the target's warehouse and department (bmth.cpp).
void bmthRunPicker(docframe::DocWindow &window, bool pending);

// The header of a saved return: status 0, flag -1, ly_zje -1 x the total.
void bmthInsertHeader(docframe::EntryHeader &header);
docframe::SqlText bmthPendingSql(const docframe::PendingCriteria &criteria);
// ly_zje = -1 x the sum of the lines ("0" without lines).
void bmthRetotal(qint64 headerId);

// The remainder of a requisition line (0 when it is gone).
double bmthRemainder(qint64 requisitionLine);
// The requisition line behind the line dialog's target: a return line's
// id2, or a pick's requisition line.
qint64 bmthRequisitionLineOf(const docframe::LineTarget &target);
// The line dialog's test of a return line's quantity against the remainder
// of its requisition line; shows the refusal and returns false.
bool bmthQuantityAllowed(qint64 requisitionLine, double quantity);

// The outstanding lines of audited requisitions of one warehouse and
// department (of one goods class when given), by requisition number and goods.
docframe::SqlText bmthOutstandingLinesSql(const QString &warehouse, const QString &department,
                                          const QString &classCode = QString(), const QString &key = QString());
// The fourth tab: requisitions with outstanding lines (sums over those lines
// only), and the outstanding lines of one requisition.
docframe::SqlText bmthOutstandingSql(const QDate &from, const QDate &to, const QString &key,
                                     const QString &department);
docframe::SqlText bmthOutstandingLinesOfSql(const QString &requisition);

// --- the picker's scratch rows (the operator's jxc_tempspxf rows) ------------
// A pick of one requisition line; `quantity` < 0 takes the remainder.
void bmthScratchAdd(qint64 requisitionLine, double quantity = -1, double price = -1,
                    const QString &remark = QString());
docframe::SqlText bmthScratchSql();
// The picks as return lines under `number`, goods already on that number
// (of the operator's unsaved lines, or of the pending return) dropped, then
// the scratch rows cleared; the caller's transaction. Returns lines written.
int bmthInsertScratch(const QString &number, bool pending);
// The picker's OK for the unsaved document: the number claimed as every
// road that inserts a line claims it, the picks inserted; one transaction.
QString bmthConfirmPicks(docframe::DocEntry &entry, const QDate &date);
// The picker's OK for a pending return: the picks under its number, the
// header re-totalled; one transaction.
void bmthConfirmPendingPicks(qint64 headerId);

// "整单退回": every outstanding line of `requisition` at its remainder into
// the unsaved document; `replace` deletes the operator's lines first (the
// fourth tab's), else they stay (the picker's). One transaction. Returns the
// number the lines went under.
QString bmthWholeReturn(docframe::DocEntry &entry, const QDate &date, const QString &requisition, bool replace);
// "取消退回": the outstanding quantities of `requisition` are written off
// (ly_qxsl = ly_sl - ly_hhsl, never below 0). One transaction.
void bmthWriteOff(const QString &requisition);

} // namespace jxc::production
