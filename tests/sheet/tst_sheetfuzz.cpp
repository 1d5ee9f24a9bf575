// Mutated workbooks: the shipped templates (.xlsx) and the.xls fixture are
// damaged in a few hundred seeded ways each (bits flipped, bytes
// overwritten, spans cut, doubled or nested inside the XML parts) and each
// result is read in a child process under a CPU-time and memory limit. The
// reader may refuse a file, never crash on it, run away with it or throw
// anything but its own error.
#include "testregistry.h"
#include "xlsxparts.h"

#include "sheet/sheetreader.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace jxc::sheet;

namespace {

// Each mutant goes through the same path: a test slot loads its seed files, run() asks the slot's
// callback for damaged bytes and writes them to a numbered file, readInChild() has a forked child
// read that file, and the child's exit code or fatal signal comes back as an Outcome. Read and
// Refused both pass, and the other three outcomes are collected as failures and reported together
// after the last mutant. All damage draws on one random generator per format with a fixed seed, so
// a rerun on the same seed files makes the same mutants, but mutant i depends on every draw made
// before it. Adding, removing or reordering a draw in the mutate functions therefore changes the
// mutants that follow.
const QString kTemplates = QStringLiteral(JXC_SOURCE_DIR "/模板文件");
const QString kXlsFixture = QStringLiteral(JXC_SOURCE_DIR "/tests/fixtures/sheet/goods.xls");

// Mutations per format, and the limits every read runs under.
constexpr int kMutationsPerFormat = 200;
// CPU seconds for one child; readInChild() allows three times this, 60 seconds, in wall-clock
// time.
constexpr int kCpuSeconds = 20;
// Comes to 1,610,612,736 bytes. The cast comes first so the product is computed in rlim_t; in
// plain int it would overflow from 2048 MB upwards.
constexpr rlim_t kMemoryBytes = rlim_t(1536) * 1024 * 1024;

// A file that cannot be opened gives the same empty array as an empty file, so callers cannot tell
// the two apart.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Byte-level damage: flips, overwrites, a cut, a doubled or dropped span.
QByteArray mutateBytes(QByteArray bytes, QRandomGenerator &rng)
{
    // There is no position to pick in empty input, so it comes back unchanged and no random number
    // is drawn.
    if (bytes.isEmpty())
        return bytes;
    const int kind = rng.bounded(5);
    // Reads the current size on each call and gives an index from 0 to size - 1, so the array must
    // not be empty when it is called.
    const auto at = [&] { return qsizetype(rng.bounded(int(bytes.size()))); };
    switch (kind) {
    case 0:
        for (int i = 0, n = 1 + rng.bounded(8); i < n; ++i) {
            // The position is held in a variable because the next line reads and writes the same
            // byte; calling at() twice would draw two different places.
            const qsizetype p = at();
            bytes[p] = char(bytes.at(p) ^ (1 << rng.bounded(8)));
        }
        break;
    case 1:
        for (int i = 0, n = 1 + rng.bounded(4); i < n; ++i)
            bytes[at()] = char(rng.bounded(256));
        break;
    case 2:
        // The new length is at most size - 1, so at least one byte goes, and a draw of 0 leaves an
        // empty file.
        bytes.truncate(at());
        break;
    case 3: {
        const qsizetype p = at();
        // mid() returns a copy taken before the insertion, so the 1 to 64 bytes from p end up
        // twice in a row. Near the end of the array the span is simply shorter.
        bytes.insert(p, bytes.mid(p, 1 + rng.bounded(64)));
        break;
    }
    default: {
        const qsizetype p = at();
        bytes.remove(p, 1 + rng.bounded(64));
        break;
    }
    }
    return bytes;
}

// XML-level damage of one part: byte damage, or an element opened many
// times over, or a number made huge.
QByteArray mutateXml(QByteArray xml, QRandomGenerator &rng)
{
    // Kinds 0 and 1 are byte damage, 2 is nesting and 3 is the huge number.
    const int kind = rng.bounded(4);
    if (kind < 2 || xml.isEmpty())
        return mutateBytes(xml, rng);
    // Searches forward from a random place for the next tag. If the place lies after the last '<'
    // the result is -1 and the part gets byte damage instead.
    const qsizetype p = xml.indexOf('<', rng.bounded(int(xml.size())));
    if (p < 0)
        return mutateBytes(xml, rng);
    if (kind == 2) {
        const int depth = 1 + rng.bounded(5000);
        // The number of closing tags is drawn separately, from 0 to depth, so the nesting is
        // balanced only when the two agree. Depth 3 with one closing tag gives <x><x><x></x>,
        // which is not well formed; equal counts test depth alone.
        xml.insert(p, QByteArray("<x>").repeated(depth) + QByteArray("</x>").repeated(rng.bounded(depth + 1)));
    } else {
        // The first quote after p normally opens an attribute value, so r="5" becomes
        // r="999999999995", too large for 32 bits. With no quote after p the XML stays as it was.
        const qsizetype digit = xml.indexOf(QByteArray("\""), p);
        if (digit > 0)
            xml.insert(digit + 1, QByteArray("99999999999"));
    }
    return xml;
}

// Returns the entries as name and content pairs in archive order, or an empty list when the
// archive does not open. An entry that cannot be opened or described is left out.
sheettest::Parts unzip(const QString &path)
{
    sheettest::Parts parts;
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return parts;
    for (zip_int64_t i = 0, n = zip_get_num_entries(z, 0); i < n; ++i) {
        zip_stat_t st;
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f || zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0) {
            if (f)
                zip_fclose(f);
            continue;
        }
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        parts.append({QString::fromUtf8(st.name), data});
    }
    // The archive was only read, so it is discarded rather than closed with zip_close(), which is
    // the call that writes changes back.
    zip_discard(z);
    return parts;
}

enum class Outcome { Read, Refused, Crashed, OverLimit, WrongError };

// Reads the file in a child under the limits.
Outcome readInChild(const QString &path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The test framework may have installed its own handlers for these signals, and the child
        // inherits them. With the default action the signal ends the child, which is what
        // WIFSIGNALED in the parent relies on.
        for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU})
            signal(sig, SIG_DFL);
        struct rlimit cpu = {rlim_t(kCpuSeconds), rlim_t(kCpuSeconds)};
        setrlimit(RLIMIT_CPU, &cpu);
        struct rlimit memory = {kMemoryBytes, kMemoryBytes};
        setrlimit(RLIMIT_DATA, &memory);
        // The CPU limit does not count time spent blocked, so this wall-clock alarm ends a child
        // that hangs without computing.
        alarm(unsigned(kCpuSeconds) * 3);
        try {
            readFirstSheet(path);
            // _exit() ends the child at once, without unwinding or running exit handlers.
            // Otherwise the child would clean up objects copied from the parent, such as the
            // temporary folder, or go on with the test loop. The exit codes here must match the
            // switch at the end of this function.
            _exit(0);
        } catch (const SheetError &) {
            _exit(1);
        } catch (const std::bad_alloc &) {
            _exit(3);
        } catch (...) {
            _exit(4);
        }
    }
    int status = 0;
    // A signal can interrupt the wait; without the retry, status would still be 0 and count as a
    // successful read.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        // Soft and hard CPU limits are equal, so the kernel may end the child with SIGKILL as well
        // as SIGXCPU, and both count as over the limit. SIGALRM comes from the wall-clock alarm.
        return sig == SIGXCPU || sig == SIGALRM || sig == SIGKILL ? Outcome::OverLimit : Outcome::Crashed;
    }
    switch (WEXITSTATUS(status)) {
    case 0:
        return Outcome::Read;
    case 1:
        return Outcome::Refused;
    case 3:
        return Outcome::OverLimit;
    default:
        return Outcome::WrongError;
    }
}

} // namespace

class TestSheetFuzz : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Calls make(i, rng) once per mutant, in order, and goes on after a failure so that one run
    // lists every bad mutant. A failed QVERIFY in here leaves run() early.
    void run(const QString &format, const QList<QByteArray> &seeds, const std::function<QByteArray(int, QRandomGenerator &)> &make)
    {
        QVERIFY(!seeds.isEmpty());
        QRandomGenerator rng(format == QLatin1String("xls") ? 1806 : 1807);
        int read = 0, refused = 0;
        QStringList failures;
        for (int i = 0; i < kMutationsPerFormat; ++i) {
            // The format is also the file extension, so the reader sees the name a real workbook
            // would have.
            const QString file = m_dir.filePath(QStringLiteral("m%1.%2").arg(i).arg(format));
            {
                // The inner block closes the file, and so flushes it, before the child opens it.
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(make(i, rng));
            }
            switch (readInChild(file)) {
            case Outcome::Read:
                ++read;
                break;
            case Outcome::Refused:
                ++refused;
                break;
            case Outcome::Crashed:
                failures << QStringLiteral("%1 crashed").arg(i);
                break;
            case Outcome::OverLimit:
                failures << QStringLiteral("%1 over the time or memory limit").arg(i);
                break;
            case Outcome::WrongError:
                failures << QStringLiteral("%1 threw something else").arg(i);
                break;
            }
            // Keep a failing file for a look; drop the rest.
            if (failures.isEmpty() || !failures.constLast().startsWith(QString::number(i) + QLatin1Char(' ')))
                QFile::remove(file);
            else
                QFile::copy(file, QDir::temp().filePath(QStringLiteral("jxc_fuzz_%1_%2.%3").arg(format).arg(i).arg(format)));
        }
        qInfo("%s: %d files, %d read, %d refused, %d failed (limits: %d s CPU, %d MB)", qPrintable(format),
              kMutationsPerFormat, read, refused, int(failures.size()), kCpuSeconds, int(kMemoryBytes / (1024 * 1024)));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral(", "))));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void mutatedXlsxTemplates()
    {
        QList<QByteArray> seeds;
        QList<sheettest::Parts> unpacked;
        for (const QString &name : QDir(kTemplates).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name)) {
            seeds << readAll(kTemplates + QLatin1Char('/') + name);
            unpacked << unzip(kTemplates + QLatin1Char('/') + name);
            QVERIFY(!unpacked.constLast().isEmpty());
        }
        const QString scratch = m_dir.filePath(QStringLiteral("repacked.xlsx"));
        run(QStringLiteral("xlsx"), seeds, [&](int i, QRandomGenerator &rng) {
            // Goes round the templates in turn; seeds and unpacked are filled in the same loop, so
            // one index fits both.
            const int seed = i % int(seeds.size());
            // Half the files damage the archive, half the XML inside a sound archive.
            if (i % 2 == 0)
                return mutateBytes(seeds.at(seed), rng);
            // A copy, so that damage to one mutant does not carry over into the next.
            sheettest::Parts parts = unpacked.at(seed);
            const int which = rng.bounded(int(parts.size()));
            parts[which].second = mutateXml(parts.at(which).second, rng);
            if (!sheettest::writeZip(scratch, parts))
                return QByteArray();
            return readAll(scratch);
        });
    }

    void mutatedXls()
    {
        const QByteArray seed = readAll(kXlsFixture);
        run(QStringLiteral("xls"), {seed}, [&](int, QRandomGenerator &rng) { return mutateBytes(seed, rng); });
    }
};

JXC_TEST_CLASS(TestSheetFuzz)
#include "tst_sheetfuzz.moc"
