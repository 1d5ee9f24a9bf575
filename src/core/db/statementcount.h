// The statements this process sends to its databases, counted: what a
// round trip costs on a server is what an operation sends there.
#pragma once

#include <QtGlobal>

namespace jxc::db {

// The number of statements this process has sent to its databases so far:
// each statement run, each run of a kept statement, each step of a
// transaction's begin and end, on a SQLite file as on a server (where each
// is a round trip). The difference of two readings counts the statements of
// what ran between them.
qint64 statementsSent();

} // namespace jxc::db
