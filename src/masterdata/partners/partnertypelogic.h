// The lists that classify partners: customer types (jxc_khtype, the price
// levels "1000" to "1005": fixed rows, only their names change), supplier
// types (jxc_ghstype) and regions (jxc_zone). Suppliers keep their type and
// both partner kinds their region by name, so those deletes test names;
// customers keep their type's code beside a copy of its name.
#pragma once

#include "masterdata/handback.h"
#include "masterdata/mdcommon.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace jxc::masterdata {

inline const QString kCustomerTypeNameRequiredText = QStringLiteral("级别名称必须填写！");

class CustomerTypeLogic {
public:
    static int nameLimit();
    ListQuery listQuery() const;
    QString nameOf(const QString &sn) const;
    // Renames a type (name trimmed, makeSqlSafe); a changed name is copied
    // onto the customers of this type (by code). False when refused.
    bool rename(const QString &sn, const QString &name) const;
    bool handBack(const QString &name) const { return HandBack::handBack(PickList::CustomerType, name); }
};

// Supplier types and regions: a code, a name (makeSqlSafeValue), a
// "默认选择" flag that at most one row keeps, and for regions a search code.
struct ClassifierDef {
    std::optional<PickList> list;  // supplier types hand back; regions do not
    QString table;
    QString codeColumn;
    QString nameColumn;
    QString jmColumn;        // '' when the table has none
    QString defaultColumn;
    int typedLimit;
    QString nameRequiredText;
    QString usedText;
    QString deleteQuestion;
    QList<CodeReference> usedBy;  // columns that hold the name
};

const ClassifierDef &supplierTypeList();
const ClassifierDef &regionList();

class ClassifierLogic {
public:
    explicit ClassifierLogic(const ClassifierDef &def) : m_def(def) {}
    const ClassifierDef &def() const { return m_def; }
    int nameLimit() const;

    // The list, filtered by a typed key on the code, the name and the search
    // code (regions) when a key is given.
    ListQuery listQuery(const QString &key = QString()) const;
    QVariantMap row(qint64 id) const;

    // Adds (id 0) or modifies the row `id`; ticking "默认选择" clears the flag
    // on every other row, and a new name reaches the partners' copies of the
    // old one. Returns the row's id (0 when refused).
    qint64 save(qint64 id, const QString &name, bool isDefault) const;
    // Deletes after asking (title "系统提示"); refused while a partner names it.
    bool remove(qint64 id) const;
    bool handBack(const QString &name) const { return m_def.list && HandBack::handBack(*m_def.list, name); }

private:
    const ClassifierDef &m_def;
};

} // namespace jxc::masterdata
