// Lookups, combo items and defaults.
//
// The combo fillers return item lists; the widget kit shows them. An item
// carries its text and its code (TMyObject.comboS of the design); "-1" marks
// an "all" item. Table, field and column arguments are SQL identifiers
// chosen by the program (checked; an invalid one throws AppError); `order`
// is a column list ("id", "zt_default,zt_sn", "g_cgpl desc") and `filter` a
// where clause written by the program ("where u_jy=0 and u_xs<>0"), never
// user text. Values are bound.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace jxc {

struct ComboItem {
    QString text;
    QString code;
    bool operator==(const ComboItem &o) const { return text == o.text && code == o.code; }
};
using ComboItems = QList<ComboItem>;

inline const QString kAllItemCode = QStringLiteral("-1");

// --- fillers ---------------------------------------------------------------
// Texts only: an empty item when `blank`; `extra` when given; then the trimmed
// `field` of every row of "select * from <table> order by <order>".
QStringList fillComboItems(const QString &table, const QString &field, const QString &order,
                           bool blank = false, const QString &extra = QString());
// Texts only: `extra` when given; an empty item when `blank`; then the rows.
QStringList fillCxComboItems(const QString &table, const QString &field, const QString &order,
                             bool blank = false, const QString &extra = QString());
// Account sets from the master database: rows of "select * from <table>
// where zt_forbid=0 order by zt_default desc,<order>" (the default set first:
// Jet's true was -1, ours is 1); text = display, code = code.
ComboItems fillZtCombo(const QString &table, const QString &displayField, const QString &codeField,
                       const QString &order);
// ("all" text, "-1") first when `allText` is given, then (display, code) per row.
ComboItems fillCodeCombo(const QString &table, const QString &displayField, const QString &codeField,
                         const QString &order, const QString &allText = QString());
// (display, code) per row of "select * from <table> <filter> order by <order>";
// then (extra, "-1") last, only when both a filter and an extra text are given.
ComboItems fillCodeComboWhere(const QString &table, const QString &displayField, const QString &codeField,
                              const QString &order, const QString &filter, const QString &extra = QString(),
                              const QVariantList &binds = {});
// (extra, "-1") first whenever `extra` is given, then the rows as above.
ComboItems fillCodeComboWhereAll(const QString &table, const QString &displayField, const QString &codeField,
                                 const QString &order, const QString &filter, const QString &extra = QString(),
                                 const QVariantList &binds = {});
// (display, code) per row of "select * from <table> order by <order>".
ComboItems fillCodeComboBox(const QString &table, const QString &displayField, const QString &codeField,
                            const QString &order);

// The code of the item at `index`; an index outside the list throws AppError
// (the designed list index error).
QString getComboCode(const ComboItems &items, int index);
QString getComboBoxCode(const ComboItems &items, int index);
// The index of the item with `code` (-1 when none) and with `text`.
int comboIndexOfCode(const ComboItems &items, const QString &code);
int comboIndexOfText(const ComboItems &items, const QString &text);
QStringList comboTexts(const ComboItems &items);

// --- defaults and lookups ('' when nothing is found) -------------------------
QString getDefaultGhsSn();
QString getDefaultGhsName();
QString getDefaultKhSn();
QString getDefaultKhName();
QString getDefaultUserSn();
QString getDefaultUserName();
QString getDefaultCkName();
QString getImportFieldId(const QString &header, const QString &table);
// True when "select <field> from <table> <filter> limit 1" gives a non-empty text.
bool hasRow(const QString &table, const QString &field, const QString &filter = QString(),
            const QVariantList &binds = {});
// Price level of a customer: "1000" unless graded prices are on and the
// customer has a kt_sn.
QString getKhType(const QString &khSn);
// The customer's price of a goods item, rounded to ctx().xsws(), as number text.
QString getKhPrice(const QString &khSn, const QString &gSn);

// --- amount in Chinese capitals ---------------------------------------------
// 1234.56 -> 壹仟贰佰叁拾肆元伍角陆分; decimals beyond the second are dropped,
// not rounded; '' for a text holding anything but digits, "." and a leading "-".
QString getCapitalAmount(const QString &amountText);
QString getCapitalDigit(QChar digit);   // "0".."9" -> 零..玖; '' otherwise
QString getCapitalUnit(int position);    // position in fen from the right

// --- other routines ------------------------------------------------------------
// Deletes the logged-in operator's rows of jxc_tempspxf and jxc_scjgdpltmp.
void clearTempData();
// 1-based position of the n-th (overlapping) occurrence of `sub` in `text`;
// the last one found when there are fewer; 0 when none or n < 1.
int getNthPos(const QString &sub, const QString &text, int n);

} // namespace jxc
