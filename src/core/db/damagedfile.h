// Account-set files found damaged. SQLite says so in its own words; every
// database error is made in one place (DbError), which asks here whether its
// text says the file is damaged and, when it names an account-set file, tells
// whoever keeps a remembered state of such files (the sets room forgets its
// clean state, so the next opening reads the file whole).
#pragma once

#include <QString>
#include <functional>

namespace jxc {

// What the operator does about a damaged account set: the login reads a
// set whose clean state was forgotten whole, and a backup brings it back.
inline const QString kDamagedBooksAdvice = QStringLiteral(
    "请重新登录该帐套，登录时程序将检查整个帐套数据库文件；检查不通过时，请从备份文件恢复该帐套"
    "（“备份/恢复数据库”窗口的“恢复数据”，或“帐套管理”中的“从帐套备份文件恢复数据”）。");

// An account-set database file by its name: jxc.db and jxc_<code>.db (older
// names ended in .mdb).
bool isAccountSetFile(const QString &path);
// The driver's text says SQLite found the file's pages damaged
// ("database disk image is malformed") or no database in it ("file is not
// a database").
bool saysDamaged(const QString &driverText);
// The (lower-cased) text says the file could not be used as a database at
// all: damaged, no database, or encrypted.
bool saysUnusableDatabase(const QString &lowered);
// What the operator reads when an operation met damage in an account-set
// file: that it is damaged and the operation not done, kDamagedBooksAdvice,
// and the file.
QString damagedBooksText(const QString &file);

namespace db {
// Called with the file's path whenever a database error says a file is
// damaged, on the thread that met it. One observer; an empty function
// removes it. The sets room installs the forgetting of clean states.
void setDamagedFileObserver(std::function<void(const QString &path)> observer);
// Tells the observer (DbError's constructor calls it).
void reportDamagedFile(const QString &path);
} // namespace db

} // namespace jxc
