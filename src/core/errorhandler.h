// What the program-wide handler of unhandled errors does with an error.
#pragma once

#include <QString>
#include <exception>

namespace jxc {

struct UnhandledErrorOutcome {
    bool terminate = false;  // the account-set database is unusable: end the program
    QString text;            // what the operator is shown
    bool connectionLost = false;  // the connection to the database server was lost
};

inline const QString kDbFormatMessage = QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！");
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
// What the operator reads when an operation met damage in an account-set
// file: that it is damaged and the operation not done, kDamagedBooksAdvice,
// and the file.
QString damagedBooksText(const QString &file);

// Classifies an error that no handler caught. An error naming an account-set
// database file that could not be used as a database ends the program with
// the format message (followed by kDamagedBooksAdvice when SQLite found the
// file damaged); any other is shown lower-cased and the program goes on.
UnhandledErrorOutcome classifyUnhandledError(const std::exception &error);
UnhandledErrorOutcome classifyUnhandledError(const QString &message, const QString &databaseFile);

// Shows the outcome through the prompt interface; returns outcome.terminate.
bool reportUnhandledError(const UnhandledErrorOutcome &outcome);

} // namespace jxc
