// Departments (jxc_dept): the units that take materials, deliver finished
// goods and are named by processing orders and production plans. Documents
// refer to a department by its code, so a rename shows everywhere.
#pragma once

#include "masterdata/handback.h"
#include "masterdata/mdcommon.h"

#include <QString>

namespace jxc::masterdata {

inline const QString kDeptNameRequiredText = QStringLiteral("部门名称必须填写！");
inline const QString kDeptUsedText = QStringLiteral("该部门已经在使用，不能删除！");
inline const QString kDeleteDeptQuestion = QStringLiteral("您确定要删除该部门信息吗！");

class DeptLogic {
public:
    // Every column that names a department: production receipts and rework
    // returns, requisitions and department returns, processing orders, plans.
    static const QList<CodeReference> &references();
    // The longest name (the width of de_name).
    static int nameLimit();

    ListQuery listQuery() const;
    QString nameOf(const QString &sn) const;
    // Adds a department (name trimmed, made SQL-safe; names need not be
    // unique). Returns the new code, '' when the name is empty.
    QString add(const QString &name) const;
    bool rename(const QString &sn, const QString &name) const;
    // Deletes after asking; refused while a document names it.
    bool remove(const QString &sn) const;
    bool handBack(const QString &name) const { return HandBack::handBack(PickList::Department, name); }

private:
    QString storedName(const QString &name) const;
};

} // namespace jxc::masterdata
