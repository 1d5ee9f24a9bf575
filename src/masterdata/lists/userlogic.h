// Staff (jxc_user): the employees named as handlers on documents (not the
// operators who log in). Names, duties, contacts and notes are stored after
// the milder SQL-safe conversion (makeSqlSafeValue); names are unique among
// staff in that stored form.
#pragma once

#include "masterdata/mdcommon.h"

#include <QString>
#include <QVariantMap>

namespace jxc::masterdata {

inline const QString kStaffNameRequiredText = QStringLiteral("员工姓名必须填写！");
inline const QString kStaffNameTakenText = QStringLiteral("员工姓名不能重复！");
inline const QString kStaffBuiltInText = QStringLiteral("系统内置员工，不能删除！");
inline const QString kStaffUsedText = QStringLiteral("该员工已发生过业务，不能删除！");
inline const QString kDeleteStaffQuestion = QStringLiteral("您确定要删除当前员工吗！");

struct StaffInput {
    QString name;
    QString duty;
    double tc = 0;  // commission rate in per cent (5 means 5 %)
    QString tele;
    QString address;
    QString note;
    bool cg = true;   // "进货管理"
    bool xs = true;   // "销售管理"
    bool kc = true;   // "库存管理"
    bool jy = false;  // "禁用"
};

struct StaffSearch {
    QString name;
    QString duty;
    QString tele;
    QString address;
    bool isEmpty() const;
};

class StaffLogic {
public:
    // Every column that names a staff member: u_sn of document headers, of
    // partner registrations and of the partner ledger; the stock ledger by name.
    static const QList<CodeReference> &references();
    static const QList<CodeReference> &nameReferences();
    // The longest text the dialogs take for a column.
    static int inputLimit(const QString &column);
    // The name as it is stored (trimmed, made SQL-safe, cut to its length).
    static QString storedName(const QString &name);

    // Every named staff member, disabled ones included, in row order.
    ListQuery listQuery() const;
    // Staff whose name, search code, duty, telephone or address holds the key.
    ListQuery keySearch(const QString &key) const;
    // Staff matching any of the given criteria (name or search code, duty,
    // telephone, address); all empty: every named staff member.
    ListQuery advancedSearch(const StaffSearch &criteria) const;
    QVariantMap staff(qint64 id) const;

    // Adds a staff member; returns the new id (0 when refused).
    qint64 add(const StaffInput &input) const;
    bool modify(qint64 id, const StaffInput &input) const;
    void setDisabled(qint64 id, bool disabled) const;
    // Deletes after asking; refused for "100001" and while anything names the member.
    bool remove(qint64 id) const;

private:
    bool refuseName(const QString &stored, qint64 exceptId) const;
};

} // namespace jxc::masterdata
