// Warehouses (jxc_ckxx): listing, searching, adding, modifying and deleting,
// with each warehouse's list of permitted operators (names in ck_aname and
// codes in ck_asn, each followed by ",").
#pragma once

#include "masterdata/mdcommon.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace jxc::masterdata {

inline const QString kWarehouseNameRequiredText = QStringLiteral("仓库名称必须填写！");
inline const QString kChooseOperatorText = QStringLiteral("必须选择操作员！");
inline const QString kChooseKeeperText = QStringLiteral("必须选择负责人！");
inline const QString kWarehouseUsedText = QStringLiteral("该仓库中有商品，或已发生过业务，不能删除！");
inline const QString kWarehouseBuiltInText = QStringLiteral("该该仓库为系统内置仓库，不能删除！");
inline const QString kDeleteWarehouseQuestion = QStringLiteral("您确定要删除该仓库信息吗！");

struct Operator {
    QString sn;    // a_sn
    QString name;  // a_name
};

struct WarehouseInput {
    QString name;
    QString fzr;
    QString tele;
    QString address;
    QString note;
    bool isDefault = false;
    bool pos = false;
    QList<Operator> operators;  // the ticked operators, in tree order
};

struct WarehouseSearch {
    QString name;
    QString fzr;
    QString tele;
    QString address;
};

class WarehouseLogic {
public:
    // The operators of the tree, "select * from jxc_admin order by r_sn".
    static QList<Operator> operators();
    // Whether an operator is one of a warehouse row's permitted operators:
    // its code is in ck_asn or its name in ck_aname, wherever it stands.
    static bool isPermitted(const QVariantMap &warehouse, const Operator &op);
    // Every column that names a warehouse by its code: document headers
    // (transfers by ck_out and ck_in), the stock ledger, stock balances, bills
    // of materials and the materials of processing orders and plans.
    static const QList<CodeReference> &references();
    // The longest text the dialog takes for a column: the designed length
    // within the column's width.
    static int inputLimit(const QString &column);

    // The list by a typed key (name, search code, person in charge,
    // telephone, address), in row order.
    ListQuery keySearch(const QString &key) const;
    // The list by the search dialog's criteria (all given ones must match),
    // newest first.
    ListQuery advancedSearch(const WarehouseSearch &criteria) const;
    QVariantMap warehouse(const QString &sn) const;

    // Adds a warehouse; returns its code ('' when refused: empty name, no operator).
    QString add(const WarehouseInput &input) const;
    // Modifies a warehouse; a new name is copied onto the ledger rows of this
    // warehouse (by code). False when refused (empty name, no operator).
    bool modify(const QString &sn, const WarehouseInput &input) const;
    // Deletes a warehouse: refused while anything names it, then for the
    // built-in codes; asks first.
    bool remove(const QString &sn) const;

private:
    bool refuseInput(const WarehouseInput &input, const QString &noOperatorText) const;
    void resetFlags(const WarehouseInput &input) const;
};

} // namespace jxc::masterdata
