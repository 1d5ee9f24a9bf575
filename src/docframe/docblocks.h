// The building blocks of a kind's descriptor (docdescriptor.h): a bound
// statement, a set of rights, the numbering, the partner block, the header
// and line tables, the price right and the money block.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QWidget;

namespace jxc::docframe {

// A statement with its bound values.
struct SqlText {
    QString sql;
    QVariantList binds;
    bool isEmpty() const { return sql.isEmpty(); }
};

// Rights: granted when any of the positions of the group is set; an empty
// set is always granted.
struct RightSet {
    QString group;
    QList<int> positions;
    bool isEmpty() const { return group.isEmpty() || positions.isEmpty(); }
    bool granted() const;
};

// How the number is proposed at activation.
enum class NumberDate {
    DocumentDate,  // getNewDjh at the date shown in the entry tab
    Today,         // getNewDjhToday
};

enum class PartnerKind { None, Supplier, Customer, Department };

// The partner block of the entry tab and the partner filter of tabs 2 and 3.
struct PartnerDef {
    PartnerKind kind = PartnerKind::None;
    QString caption;         // "供货商："
    QString table;           // "jxc_ghsxx"
    QString code;            // "ghs_sn" (also the header's column)
    QString name;            // "ghs_name"
    QString jm;              // "ghs_jm"
    QString contact;         // "ghs_lxr"
    bool contactSearched = false;  // the drop panel's filter also searches the contact person
    QString tele;            // "ghs_tele"
    QString address;         // "ghs_address"
    QString typeName;        // "gt_name"
    QString forbid;          // "ghs_forbid"
    QString searchHint;      // hint of the search edit
    QString missingText;     // the save refusal "请选择供货商！"
    QString allText;         // "全部供货商"
    QString currentText;     // "当前供货商"
    QString filterAllCaption;      // "查询全部供货商"
    QString filterCurrentCaption;  // "查询当前列表中的供货商"
    QString addCaption;      // "添加供货商(F8)"
    QString listColumnCaption;  // "供货商名称"
    std::function<QString()> defaultCode;
    std::function<QString()> defaultName;
    // Departments: the hand-back tag of the combo (gListCaller while the
    // department list is open); with it the combo ends in "添加新部门...",
    // which opens the list, and the department chosen there comes back.
    QString handBackTag;
    // The partner editors of master data (none for departments).
    std::function<void(QWidget *parent)> addPartner;
    std::function<void(QWidget *parent, const QString &code)> modifyPartner;
};

// Header and line tables of a kind.
struct DocTables {
    QString header;      // "jxc_jhd"
    QString lines;       // "jxc_jhsp"
    QString headerPrefix;  // "j_"
    QString linePrefix;    // "jh_"
    QString status;      // "j_status"
    QString checker;     // "j_checker"
    QString checkDate;   // "j_chkrq"
    QString date;        // "j_jhrq"
    QString note;        // "j_note"
    QString lineQuantity;  // "jh_sl"
    QString linePrice;     // "jh_dj"
    QString lineAmount;    // "jh_zje"
    QString lineRemark = QStringLiteral("t_ph");
    // Further line columns, where the kind has them ('' where not).
    QString lineDiscount;      // "ls_dzl": discount factor (1 none)
    QString lineCost;          // "ls_cbj": cost price at the document date
    QString lineCostTotal;     // "ls_zcb": quantity × cost price
    QString lineGift;          // "t_zp": "(赠品)" on a gift line
    QString lineSalePrice;     // "db_sj": sale price
    QString lineBookQuantity;  // "kc_sl": book stock (counts)
    QString lineWarehouse;     // "ck_sn": the line's own warehouse
    // The header's warehouse columns: the (outgoing) warehouse, and the
    // incoming one of a transfer ('' for one warehouse).
    QString warehouse = QStringLiteral("ck_sn");
    QString warehouseIn;
    // A second line table under the same number (processing orders and
    // plans: product lines in `lines`, material lines here); the number
    // claim, the moves, the discard and the deletes take both.
    QString secondLines;
    QStringList lineTables() const
    {
        return secondLines.isEmpty() ? QStringList{lines} : QStringList{lines, secondLines};
    }
};

// The partner blocks as master data keeps them.
PartnerDef supplierPartner();
PartnerDef customerPartner();

// Which right shows the prices and amounts of a kind.
enum class PriceRight {
    Cost,       // qtcz 13 (purchase and stock documents)
    SalePrice,  // qtcz 14 (sales and customer returns)
    None,       // always shown (counts, production)
};
bool pricesVisible(PriceRight right);

// The money block of the entry tab.
enum class MoneyBlock {
    None,           // stock documents
    Trade,          // payable, paid and the settlement mode (purchase, sales)
    EditableTotal,  // one total, editable (production)
};

struct MoneyColumns {
    QString payable;     // "j_yfje"
    QString paid;        // "j_sfje"
    QString discount;    // "j_yhje"
    QString settlement;  // "j_jsfs"
    QString settlementKind;    // "cg" / "xs" (fillJsfsCombo)
    QString paidFollowsParam;  // "cs_cgje": with "0" the paid amount follows the payable
};

} // namespace jxc::docframe
