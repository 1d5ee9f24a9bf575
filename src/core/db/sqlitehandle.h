// A raw SQLite connection handle for the few places that need the C API
// (online backup, restore), closed on every path.
#pragma once

#include <QString>
#include <sqlite3.h>

namespace jxc {

class SqliteHandle {
public:
    SqliteHandle() = default;
    SqliteHandle(const SqliteHandle &) = delete;
    SqliteHandle &operator=(const SqliteHandle &) = delete;
    ~SqliteHandle()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    sqlite3 **out() { return &m_db; }
    sqlite3 *get() const { return m_db; }
    QString error() const
    {
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace jxc
