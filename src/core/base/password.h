// Operator passwords: stored as salted PBKDF2-HMAC-SHA256 hashes of the
// trimmed text, in one text column (jxc_admin.a_pwd):
//
// pbkdf2$<iterations>$<salt, base64>$<hash, base64>
//
// An operator without a password keeps an empty a_pwd (the built-in "admin"
// of a fresh account set, or anyone saved with empty fields); an empty typed
// password matches it and nothing else does.
//
// Login, screen lock and password change all test a typed password through
// checkOperatorPassword, the one check routine.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace jxc {

inline constexpr int kPasswordIterations = 100000;

// The stored form of a typed password: '' for an empty (trimmed) text,
// otherwise a fresh salted hash. Two calls with the same text give
// different results (new salt each time).
QString hashPassword(const QString &typed, int iterations = kPasswordIterations);

// True when the trimmed typed text matches the stored form. An empty stored
// form matches only an empty typed text; a stored text that is not a valid
// hash never matches. The hash comparison runs in constant time.
bool verifyPassword(const QString &typed, const QString &stored);

// Equality of two byte strings in time that depends only on their lengths.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

// The operator row a successful check found.
struct OperatorLogin {
    QString name;    // a_name, trimmed
    QString sn;      // a_sn
    QString roleSn;  // r_sn
};

// The one check of an operator's typed password against jxc_admin: the
// operator row with that name (trimmed, letter case ignored) whose stored
// password matches. Nothing when there is no such row.
std::optional<OperatorLogin> checkOperatorPassword(const QString &operatorName, const QString &typed,
                                                   QSqlDatabase database);
std::optional<OperatorLogin> checkOperatorPassword(const QString &operatorName, const QString &typed);

// True when the named operator exists and has no password (empty a_pwd):
// the login shows "初始密码为空" for it.
bool operatorHasNoPassword(const QString &operatorName, QSqlDatabase database);
bool operatorHasNoPassword(const QString &operatorName);

} // namespace jxc
