// Transactions of a connection: BEGIN IMMEDIATE on the outermost guard,
// savepoints inside it.
#pragma once

#include "core/db/db.h"

#include <QSqlDatabase>

namespace jxc {

// RAII transaction: BEGIN IMMEDIATE on the outermost guard of a connection,
// SAVEPOINT for nested guards. Rolls back unless commit() was called.
class Transaction {
public:
    // How a guard inside an open transaction of its connection takes part:
    // by a savepoint of its own (its rollback undoes its own writes only),
    // or by joining the open transaction without a statement (a failure
    // inside it is the whole transaction's: an exception that leaves the
    // guard rolls back the outermost guard it passes; rollback() of a
    // joined guard is a fault). A guard that opens the transaction is the
    // same either way.
    enum class Nested { Savepoint, Join };
    explicit Transaction(QSqlDatabase database = db::conn(), Nested nested = Nested::Savepoint);
    explicit Transaction(Nested nested) : Transaction(db::conn(), nested) {}
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isNested() const { return m_joined || m_depth > 1; }
    static int depth(const QSqlDatabase &database);

private:
    QSqlDatabase m_db;
    int m_depth = 0;
    bool m_done = false;
    bool m_joined = false;
};

// One state of the books for the reads of a report that reads in several
// statements (a summary's stages, a print's header and lines): while the
// guard lives, every statement of the connection reads the books as they
// were at its first read, whatever other desks commit meanwhile. A
// read-only repeatable-read transaction on a server, a read transaction on
// a file (WAL: writers of other desks do not wait for it). Rows written to
// the connection's temporary tables inside it are kept by end(); the
// destructor alone drops them with the snapshot. Inside a transaction or
// another snapshot of the connection it does nothing: those read one state
// already. No write of the books may run inside it.
class ReadSnapshot {
public:
    explicit ReadSnapshot(QSqlDatabase database = db::conn());
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    // Ends the snapshot keeping what the reads wrote to temporary tables.
    void end();
    // The connection has a snapshot of this kind open.
    static bool isOpen(const QSqlDatabase &database);

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace jxc
