/*
 * Turns a typed password into a four-part text for the database and tests typed text against such
 * a text. hashPassword and verifyPassword both trim the input and run it through derive, so the
 * two must agree on trimming, digest and output length. checkOperatorPassword reads the jxc_admin
 * rows of a name and hands each stored text to verifyPassword until one matches. The overloads
 * without a database argument work on db::conn().
 */
#include "core/base/password.h"

#include "core/db/db.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace jxc {

namespace {

// Used only when a new hash is made; verifyPassword takes a stored salt of any length above zero,
// so changing this leaves existing rows readable.
constexpr int kSaltBytes = 16;
// verifyPassword also checks the decoded hash against this length, so after a change here the
// hashes stored before it no longer verify.
constexpr int kHashBytes = 32;
// Bounds on the iteration count read back from a stored hash, so a damaged
// or crafted row cannot stall the login.
constexpr int kMinIterations = 1;
constexpr int kMaxIterations = 10'000'000;
const QString kScheme = QStringLiteral("pbkdf2");

QByteArray derive(const QString &trimmed, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, trimmed.toUtf8(), salt, iterations,
                                              kHashBytes);
}

QByteArray randomSalt()
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator *rng = QRandomGenerator::system();
    for (int i = 0; i < kSaltBytes; ++i)
        salt[i] = char(rng->bounded(256));
    return salt;
}

} // namespace

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered with OR and tested after the loop, so the running time does not
    // show where the first unequal byte sits. For example, 0x41 against 0x43 leaves 0x02 in diff.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QString hashPassword(const QString &typed, int iterations)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Clamped to the range verifyPassword accepts: a count of 0 is stored as 1, and the result can
    // still be verified.
    iterations = qBound(kMinIterations, iterations, kMaxIterations);
    const QByteArray salt = randomSalt();
    const QByteArray hash = derive(trimmed, salt, iterations);
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool verifyPassword(const QString &typed, const QString &stored)
{
    const QString trimmed = typed.trimmed();
    const QString storedForm = stored.trimmed();
    if (storedForm.isEmpty())
        return trimmed.isEmpty();
    if (trimmed.isEmpty())
        return false;

    // The base64 alphabet has no "$", so a well-formed text splits into exactly four parts:
    // scheme, count, salt and hash.
    const QStringList parts = storedForm.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < kMinIterations || iterations > kMaxIterations)
        return false;
    // The strict option turns a stray character into a failure; the default decoding would skip it
    // and go on with altered bytes.
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
        return false;
    // Count and salt come from the stored text, not from the current defaults, so rows made with
    // another count keep verifying.
    return constantTimeEquals(derive(trimmed, salt.decoded, iterations), hash.decoded);
}

std::optional<OperatorLogin> checkOperatorPassword(const QString &operatorName, const QString &typed,
                                                   QSqlDatabase database)
{
    // Names are unique by the operator windows' own test only, so every row
    // carrying the name is tried.
    const QList<QVariantMap> rows = db::selectRows(
        database, QStringLiteral("select a_name,a_sn,r_sn,a_pwd from jxc_admin where a_name=? order by id"),
        {operatorName.trimmed()});
    // The first match in id order wins: if two rows share the name and the password fits only the
    // second, that row's a_sn and r_sn are returned.
    for (const QVariantMap &row : rows) {
        if (verifyPassword(typed, db::valueText(row.value(QStringLiteral("a_pwd")))))
            return OperatorLogin{db::valueText(row.value(QStringLiteral("a_name"))).trimmed(),
                                 db::valueText(row.value(QStringLiteral("a_sn"))),
                                 db::valueText(row.value(QStringLiteral("r_sn")))};
    }
    return std::nullopt;
}

std::optional<OperatorLogin> checkOperatorPassword(const QString &operatorName, const QString &typed)
{
    return checkOperatorPassword(operatorName, typed, db::conn());
}

bool operatorHasNoPassword(const QString &operatorName, QSqlDatabase database)
{
    const QList<QVariantMap> rows = db::selectRows(
        database, QStringLiteral("select a_pwd from jxc_admin where a_name=? order by id limit 1"),
        {operatorName.trimmed()});
    // Only the row with the lowest id is looked at, and an unknown name gives false.
    return !rows.isEmpty() && db::valueText(rows.first().value(QStringLiteral("a_pwd"))).trimmed().isEmpty();
}

bool operatorHasNoPassword(const QString &operatorName)
{
    return operatorHasNoPassword(operatorName, db::conn());
}

} // namespace jxc
