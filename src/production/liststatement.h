// A list statement built piece by piece: each piece appends its text and its
// bound values together, so the values always follow the placeholders.
#pragma once

#include "core/base/textsafety.h"
#include "docframe/docdescriptor.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace jxc::production {

using docframe::SqlText;

class ListStatement {
public:
    ListStatement &operator<<(const QString &text)
    {
        m_sql.sql += text;
        return *this;
    }
    // A piece of text with the values of its placeholders.
    ListStatement &add(const QString &text, const QVariantList &values)
    {
        m_sql.sql += text;
        m_sql.binds << values;
        return *this;
    }
    // " ? " with its value.
    ListStatement &bind(const QVariant &value);
    // " and <column>>=? and <column><=? ": from the from-day to the to-day
    // "23:59:59" (a comparison of the stored date texts).
    ListStatement &period(const QString &column, const QDate &from, const QDate &to);
    // " and <column>=? " unless `code` is '' or "-1" (all).
    ListStatement &only(const QString &column, const QString &code);
    // The warehouse binding on warehouse row `alias` while the operator is
    // bound to warehouses.
    ListStatement &binding(const QString &alias);
    // " and (<column> like ? or ...)" for a keyword ('' adds nothing): the
    // trimmed key as a substring, each column in the form it was stored.
    ListStatement &keyword(const QString &key, const QList<QPair<QString, StoredAs>> &columns);

    const SqlText &statement() const { return m_sql; }
    operator SqlText() const { return m_sql; }

private:
    SqlText m_sql;
};

// Code, name, search code and specification of goods row `alias`.
QList<QPair<QString, StoredAs>> goodsKeyColumns(const QString &alias, bool withSpec = true);

} // namespace jxc::production
