// Password benchmark: one check of a typed password against a stored hash of
// the full iteration count (what the login, the screen lock and a password
// change each do once), beside a floor measured in the same run: the bare
// SHA-256 work that PBKDF2-HMAC-SHA256 cannot do without, two hashes of one
// 64-byte block per iteration. Target: one check well under a third of a
// second; the ratio to the floor shows what the library adds.
#include "benchkit.h"

#include "core/base/password.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace jxc;
using benchkit::median;
using benchkit::ms;

namespace {

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString stored = hashPassword(QStringLiteral("secret"));

    QList<double> checks, floors;
    QByteArray block(64, 'x');
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const bool ok = verifyPassword(QStringLiteral("secret"), stored);
        checks << ms(t);
        if (!ok) {
            std::fprintf(stderr, "the stored hash did not check\n");
            return 1;
        }

        t.restart();
        for (int k = 0; k < 2 * kPasswordIterations; ++k)
            block.replace(0, 32, QCryptographicHash::hash(block, QCryptographicHash::Sha256));
        floors << ms(t);
    }
    const double check = median(checks), floor = median(floors);
    std::printf("password check (%d iterations), median of %d runs:\n", kPasswordIterations, runs);
    std::printf("  one check            %8.1f ms   (target < 333 ms)\n", check);
    std::printf("  floor: bare SHA-256  %8.1f ms   ratio %.2f\n", floor, floor > 0 ? check / floor : 0.0);
    return 0;
}
