// Transactions of a connection: BEGIN IMMEDIATE on the outermost guard,
// savepoints inside it.
#pragma once

#include "core/db.h"

#include <QSqlDatabase>

namespace jxc {

// RAII transaction: BEGIN IMMEDIATE on the outermost guard of a connection,
// SAVEPOINT for nested guards. Rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(QSqlDatabase database = db::conn());
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isNested() const { return m_depth > 1; }
    static int depth(const QSqlDatabase &database);

private:
    QSqlDatabase m_db;
    int m_depth = 0;
    bool m_done = false;
};

} // namespace jxc
