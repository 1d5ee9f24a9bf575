// The statistics base without widgets: what every period report over the
// stock ledger shares, and the pieces its windows put together.
//
// - StatCriteria: the period, the picked partner (a supplier's or customer's
//   code, or "d" + de_sn for a department, kept by the window, never in a
//   login-wide value), the keyword, and the optional handler and warehouse.
// - The conditions of a ledger select over `jxc_goodslist` (alias a) joined
//   with `jxc_ckxx` (alias b): the period (searched through the ledger's
//   date index), the keyword bound through likePattern, the warehouse
//   binding of operators, the partner and its kinds.
// - The partner picker's list: suppliers or customers, and the departments
//   under "d" + de_sn.
// - The kind filter of the list grid, and the preview of a row's source
//   document by its number's prefix (SourcePreview).
//
// A warehouse combo that holds no item (an operator bound to warehouses but
// named in none) gives an empty code; that never means "all warehouses": a
// statement built for it is empty, the window clears its list and runs nothing.
#pragma once

#include "accounts/accountkinds.h"
#include "accounts/voucherlogic.h"  // AccountSql
#include "core/base/lookups.h"
#include "core/base/textsafety.h"
#include "report/reportmodel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace jxc::accounts {

// --- partners and departments ---------------------------------------------------------------

// The picker code of department `deSn`: "d" + de_sn.
QString departmentPickCode(const QString &deSn);
bool isDepartmentPick(const QString &code);
// The ledger's ghs_sn of a picked code: the department's de_sn, or the code.
QString ledgerPartnerCode(const QString &pickCode);

// The partner picker's rows: the side's partners that are not forbidden
// (code, name, telephone, address, contact, search code under the side's
// column names) and, `withDepartments`, every department as "d" + de_sn with
// its name and empty other columns; ordered by code.
AccountSql partnerPickerSql(const PartnerSide &side, bool withDepartments);

// --- the search ------------------------------------------------------------------------------

// The value of a warehouse combo's "all" item.
inline const QString kAllWarehouses = kAllItemCode;

struct StatCriteria {
    QDate from;
    QDate to;
    QString partnerCode;  // the picked partner ('' = all)
    QString key;          // the keyword as typed
    QString handlerText;  // a handler name matched as "contains" on a.u_name ('' = all)
    // The warehouse combo's code: unset in a window without one, kAllWarehouses
    // for its "all" item, '' when the combo holds nothing (nothing is listed).
    std::optional<QString> warehouse;
};

// A keyword column: the column and how its values were stored.
struct KeyColumn {
    QString column;
    StoredAs storedAs = StoredAs::SqlSafeValue;
};

// The kinds a partner pick selects: a supplier or customer lists `partnerKinds`,
// a department `departmentKinds`, no partner both.
struct PartnerKinds {
    QStringList partnerKinds;     // "cj"
    QStringList departmentKinds;  // "sc"
    QStringList all() const { return partnerKinds + departmentKinds; }
};

// How a statement reads the ledger rows of a period: "<alias>.gl_kdrq"
// (searched through the ledger's date index) for a period that covers a
// small part of the ledger's dates, "+<alias>.gl_kdrq" (the same values and
// comparisons, but no index: the ledger is read by one scan) for a period
// that covers most of them, where the scan reads faster than the walk of the
// index and its lookups of every row. The ledger's date range is read from
// the date index's ends. Every statement over the ledger's dates compares
// this column, so the choice is made in one place.
QString ledgerDateColumn(const QString &alias, const QDate &from, const QDate &to);
// The same column for a choice already made (`byScan`: periodReadsByScan).
QString ledgerDateColumn(const QString &alias, bool byScan);
// True when a period covers enough of the ledger's dates to read by a scan.
// Reads the ledger's date range (one seek of each end of the date index),
// once a search where a SearchLedgerDates lives.
bool periodReadsByScan(const QDate &from, const QDate &to);
// True when a period holds every one of the ledger's dated days (from its
// first date to its last; the same read of the date range): the rows it
// leaves out are then only those of no date or of one that is not a date.
// False for an empty ledger.
bool periodCoversLedger(const QDate &from, const QDate &to);
// One search's statements over the ledger's dates: while one lives on the
// thread, the ledger's date range is read at the first periodReadsByScan
// (of a connection) and every later one of the same search takes that
// read, so every statement of the search makes the same choice from one
// round trip. Made at a window's search, around the building of its
// statements and the grid's reads; scopes nest (the outermost keeps the
// read). The read is dropped at the scope's end: the next search reads the
// range again, which another desk may have moved meanwhile (a document
// audited with a date outside it).
class SearchLedgerDates {
public:
    SearchLedgerDates();
    ~SearchLedgerDates();
    SearchLedgerDates(const SearchLedgerDates &) = delete;
    SearchLedgerDates &operator=(const SearchLedgerDates &) = delete;
};
// The select of the ledger's first and last date (the date index's ends).
QString ledgerDateRangeSql();
// " and <condition>" for a statement that reads a period through the date
// index (not `byScan`, see periodReadsByScan): such a period's rows are few,
// and on a server that keeps the whole statement serial (a month's page or
// footers planned with parallel workers waits longer for their start than
// for its rows: db::serialReadCondition). '' for a period read by a scan,
// whose rows the workers share to advantage.
QString shortPeriodCondition(bool byScan);

// " and <alias>.id in (select ...)": the ledger rows of the period and
// `kinds`, found in the ledger's date index alone (the index holds the row
// ids). The other conditions then read only those rows, and an "order by
// <alias>.id" walks the id list in order instead of sorting whole rows (or
// walking the whole table backwards for an early month). On a server the
// same condition stands on the row (db::indexedRowsCondition), and the
// statement is kept serial (shortPeriodCondition).
QString periodRowsCondition(const QString &alias, const QDate &from, const QDate &to, const QStringList &kinds,
                            QVariantList &binds);
// The same for a choice already made (`byScan`: periodReadsByScan), which
// reads the ledger's date range.
QString periodRowsCondition(const QString &alias, const QDate &from, const QDate &to, const QStringList &kinds,
                            QVariantList &binds, bool byScan);
// " and <alias>.gl_kdrq>=? and <alias>.gl_kdrq<=? and <alias>.gl_flag in
// (...)" and shortPeriodCondition(false): a short period's rows of `kinds`
// checked on the row itself, for a statement without an order that a grid
// reads by id (the narrow rows through the date index, then a page's rows
// by their ids through the primary key, each checked against the period
// instead of the period's id list built again for every page).
QString periodRangeCondition(const QString &alias, const QDate &from, const QDate &to, const QStringList &kinds,
                             QVariantList &binds);
// The kinds a pick selects: the partner kinds for a partner, the department
// kinds for "d" + de_sn, both without a pick.
QStringList pickedKinds(const PartnerKinds &kinds, const QString &pickCode);
// " and <alias>.ghs_sn=?" for a picked partner or department; '' without a pick.
QString pickedPartnerCondition(const QString &alias, const QString &pickCode, QVariantList &binds);
// " and (c1 like ? or c2 like ? ...)" for the trimmed key; '' for an empty key.
QString keyCondition(const QList<KeyColumn> &columns, const QString &key, QVariantList &binds);
// " and <alias>.gl_flag in (...)" for the kinds the pick selects, and the
// partner's ghs_sn when one is picked (for statements whose kinds are not
// already in periodRowsCondition).
QString partnerCondition(const QString &alias, const PartnerKinds &kinds, const QString &pickCode, QVariantList &binds);
// The warehouse binding of operators (" and b.ck_asn like ?"), '' for the others.
QString bindingCondition(const QString &ckxxAlias, QVariantList &binds);
// " and <alias>.ck_sn=?" for a chosen warehouse; '' for none or "all".
QString warehouseCondition(const QString &alias, const std::optional<QString> &warehouse, QVariantList &binds);
// True when the criteria name a warehouse combo that holds nothing: the
// statement must not run and the list stays empty.
bool listsNothing(const StatCriteria &c);

// --- the kind filter -----------------------------------------------------------------------------

// One item of the "数据过滤" menu: a caption and the kind it keeps ('' = every row).
struct KindFilterItem {
    QString caption;  // "采购入库单(&Y)"
    QString flag;     // "cj"
};

// --- source documents ---------------------------------------------------------------------------

// How the source document of a number with `prefix` is previewed: the print
// style picker first when `styleParam` is on (with gPrintKind `printKind`),
// then the printed lines of type `linesCode`, the template `templateFile()`
// under report/, the header variables of `variablesKey`.
struct SourcePreview {
    QString prefix;       // "CJ"
    QString printKind;    // "cgjh" ('' = no style choice)
    QString styleParam;   // "cs_cs011" ('' = no picker)
    QString linesCode;    // "CJ" (a rework return prints as "SC")
    std::function<QString()> templateFile;  // "cgjh.fr3"
    QString variablesKey; // "cgjh"
};

// The preview of the eight ledger prefixes with the templates of the login:
// CJ, CT, XS, XT, SC, ST (as SC), LY, LT (as LY). `prefix` may be a whole
// number (its first two letters count). nullptr for other prefixes. A window
// whose templates differ (fixed file names) builds its own rows.
const SourcePreview *sourcePreview(const QString &prefix);
// The row of `previews` for the number's prefix; nullptr when none.
const SourcePreview *findSourcePreview(const QList<SourcePreview> &previews, const QString &number);

// The preview of a source document (picker, lines, template, variables).
// `pickStyle` shows the print-style picker (TF_PrinSele) when the row's
// parameter asks for it; without it (or the parameter off) a style that
// shows prices the operator may not see is never used.
using StylePicker = std::function<void(const QString &printKind)>;
report::Report sourcePreviewReport(const SourcePreview &preview, const QString &number, const StylePicker &pickStyle);

} // namespace jxc::accounts
