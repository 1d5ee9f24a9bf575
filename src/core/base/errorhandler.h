// What the program-wide handler of unhandled errors does with an error.
#pragma once

#include "core/db/damagedfile.h"

#include <QString>
#include <exception>

namespace jxc {

struct UnhandledErrorOutcome {
    bool terminate = false;  // the account-set database is unusable: end the program
    QString text;            // what the operator is shown
    bool connectionLost = false;  // the connection to the database server was lost
};

inline const QString kDbFormatMessage = QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！");
// Classifies an error that no handler caught. An error naming an account-set
// database file that could not be used as a database ends the program with
// the format message (followed by kDamagedBooksAdvice when SQLite found the
// file damaged); any other is shown lower-cased and the program goes on.
UnhandledErrorOutcome classifyUnhandledError(const std::exception &error);
UnhandledErrorOutcome classifyUnhandledError(const QString &message, const QString &databaseFile);

// Shows the outcome through the prompt interface; returns outcome.terminate.
bool reportUnhandledError(const UnhandledErrorOutcome &outcome);

} // namespace jxc
