// SQL pieces every document kind's lists share: typed search keys against
// partner columns, and the warehouse binding of operators who may only see
// the warehouses whose ck_asn holds their code.
#pragma once

#include "core/base/textsafety.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace jxc::docframe {

// A typed search key against several columns, or-ed: "(c1 like ? or c2 like ?)".
struct LikeParts {
    QStringList clauses;
    QVariantList binds;
    void add(const QString &column, const QString &key, StoredAs stored);
    QString joined() const;
};

// The supplier search of the lists: code, name and search code of the
// supplier table under `alias`.
LikeParts supplierLike(const QString &alias, const QString &key);
// The same for customers.
LikeParts customerLike(const QString &alias, const QString &key);

// " and <alias>.ck_asn like ? " (its bind appended) while the operator is
// bound to warehouses; '' otherwise.
QString warehouseBinding(const QString &alias, QVariantList &binds);

// " and <column>=? " (its bind appended) when a filter value was chosen;
// '' for all (an empty value).
QString chosenFilter(const QString &column, const QString &value, QVariantList &binds);

} // namespace jxc::docframe
