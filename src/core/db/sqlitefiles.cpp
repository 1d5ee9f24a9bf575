#include "core/db/sqlitefiles.h"

#include "core/db/progress.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstring>

namespace jxc::sqlitefiles {

namespace {

// SQLite's lock bytes in a database file (os_unix.c): the pending byte, the
// reserved byte after it, then the shared range.
constexpr qint64 kPendingByte = 0x40000000;
constexpr qint64 kReservedByte = kPendingByte + 1;
constexpr qint64 kSharedFirst = kPendingByte + 2;
constexpr qint64 kSharedSize = 510;
// The wal-index (-shm) locks start at byte 120; read lock N is 120 + 3 + N.
constexpr qint64 kWalReadLock0 = 120 + 3;
constexpr qint64 kWalReadLock1 = 120 + 4;

// The write-ahead log's header and frame header (wal.c).
constexpr quint32 kWalMagic = 0x377f0682;
constexpr quint32 kWalVersion = 3007000;
constexpr qint64 kWalHeaderSize = 32;
constexpr qint64 kFrameHeaderSize = 24;

quint32 bigEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

quint32 littleEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[3]) << 24 | quint32(u[2]) << 16 | quint32(u[1]) << 8 | quint32(u[0]);
}

// SQLite's running checksum of a log: pairs of 32-bit words, read in the
// byte order that the header's magic names.
void walChecksum(bool bigEndianWords, const char *data, qint64 length, quint32 &s1, quint32 &s2)
{
    for (qint64 i = 0; i + 8 <= length; i += 8) {
        const quint32 a = bigEndianWords ? bigEndian32(data + i) : littleEndian32(data + i);
        const quint32 b = bigEndianWords ? bigEndian32(data + i + 4) : littleEndian32(data + i + 4);
        s1 += a + s2;
        s2 += b + s1;
    }
}

} // namespace

const QStringList &companionSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
}

QString irregularCompanion(const QString &databasePath)
{
    for (const QString &suffix : companionSuffixes()) {
        const QString path = databasePath + suffix;
        const platform::FileKind kind = platform::linkFacts(path).kind;
        if (kind == platform::FileKind::Missing || kind == platform::FileKind::Unknown)
            continue;  // not there (or not to be looked at)
        if (kind != platform::FileKind::Regular)
            return QFileInfo(path).fileName();
    }
    return QString();
}

ReadOnlyFile::ReadOnlyFile(const QString &path, bool followLinks)
    : m_file(platform::NativeFile::openForReading(path, followLinks))
{
}

ReadOnlyFile::~ReadOnlyFile() = default;

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile &&other) noexcept = default;

ReadOnlyFile &ReadOnlyFile::operator=(ReadOnlyFile &&other) noexcept = default;

qint64 ReadOnlyFile::size() const { return m_file.size(); }

qint64 ReadOnlyFile::readAt(qint64 offset, char *buffer, qint64 length) const
{
    return m_file.readAt(offset, buffer, length);
}

QByteArray ReadOnlyFile::readAt(qint64 offset, qint64 length) const
{
    QByteArray bytes(length, Qt::Uninitialized);
    const qint64 n = readAt(offset, bytes.data(), length);
    bytes.resize(n < 0 ? 0 : n);
    return bytes;
}

bool journalIsHot(const QString &databasePath)
{
    const ReadOnlyFile journal(databasePath + QStringLiteral("-journal"), false);
    if (!journal.isOpen())
        return false;
    char first = 0;
    if (journal.readAt(0, &first, 1) != 1 || first == 0)
        return false;
    const ReadOnlyFile database(databasePath, true);
    if (!database.isOpen() || database.size() <= 0)
        return false;
    return !database.file().writeLockedByOther(kReservedByte);
}

SharedReadLock::SharedReadLock(const ReadOnlyFile &database, const QString &databasePath)
{
    if (!database.isOpen())
        return;
    const platform::NativeFile &file = database.file();
    // As SQLite takes it: the pending byte keeps a new reader out while a
    // writer waits for the readers to go, so it is held only while the
    // shared range is taken (a read lock on POSIX, a write lock on Windows).
    if (!file.lockRange(kPendingByte, 1, platform::NativeFile::pendingLockIsExclusive()))
        return;
    const bool shared = file.lockRange(kSharedFirst, kSharedSize, false);
    file.unlockRange(kPendingByte, 1);
    if (!shared)
        return;
    m_database = &file;
    m_shm = ReadOnlyFile(databasePath + QStringLiteral("-shm"), false);
    if (m_shm.isOpen()) {
        if (!m_shm.file().lockRange(kWalReadLock0, 1, false) || !m_shm.file().lockRange(kWalReadLock1, 1, false)) {
            release();
            return;
        }
    } else if (!m_shm.missing()) {
        release();
        return;
    }
    m_held = true;
}

SharedReadLock::~SharedReadLock() { release(); }

void SharedReadLock::release()
{
    // Closing the wal-index releases its locks; the database file's stays
    // open with its owner, so its lock is released here.
    m_shm = ReadOnlyFile();
    if (m_database)
        m_database->unlockRange(kSharedFirst, kSharedSize);
    m_database = nullptr;
    m_held = false;
}

FileSetState fileSetState(const ReadOnlyFile &database, const QString &databasePath)
{
    FileSetState state;
    const platform::FileFacts main = database.file().facts();
    if (database.isOpen() && main.kind == platform::FileKind::Regular) {
        state.size = main.size;
        state.mtimeNs = main.mtimeNs;
        state.counter = database.readAt(24, 4);
    }
    const ReadOnlyFile wal(databasePath + QStringLiteral("-wal"), false);
    const platform::FileFacts walFacts = wal.file().facts();
    if (wal.isOpen() && walFacts.kind == platform::FileKind::Regular) {
        state.walInode = walFacts.fileId;
        state.walHeader = wal.readAt(0, kWalHeaderSize);
    }
    const platform::FileFacts shm = platform::linkFacts(databasePath + QStringLiteral("-shm"));
    if (shm.kind != platform::FileKind::Missing && shm.kind != platform::FileKind::Unknown)
        state.shmInode = shm.fileId;
    return state;
}

qint64 copyCommittedWal(const ReadOnlyFile &wal, const platform::NativeFile &out,
                        const std::function<bool(qint64)> &step)
{
    char header[kWalHeaderSize];
    if (wal.readAt(0, header, kWalHeaderSize) != kWalHeaderSize)
        return 0;
    const quint32 magic = bigEndian32(header);
    const quint32 pageSize = bigEndian32(header + 8);
    if ((magic & ~1u) != kWalMagic || pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return 0;
    const bool bigEndianWords = (magic & 1u) != 0;
    quint32 s1 = 0;
    quint32 s2 = 0;
    walChecksum(bigEndianWords, header, kWalHeaderSize - 8, s1, s2);
    if (s1 != bigEndian32(header + 24) || s2 != bigEndian32(header + 28))
        return 0;
    if (bigEndian32(header + 4) != kWalVersion)
        return -1;
    if (!out.writeAt(0, header, kWalHeaderSize))
        return -2;

    const qint64 frameSize = kFrameHeaderSize + qint64(pageSize);
    QByteArray frame(frameSize, Qt::Uninitialized);
    qint64 offset = kWalHeaderSize;
    qint64 committed = 0;
    for (;;) {
        const qint64 n = wal.readAt(offset, frame.data(), frameSize);
        if (n < 0)
            return -2;
        if (n < frameSize)
            break;
        const char *f = frame.constData();
        // A frame of another generation of the log (other salts), one
        // without a page, or one whose checksum fails ends the valid part.
        if (std::memcmp(f + 8, header + 16, 8) != 0 || bigEndian32(f) == 0)
            break;
        quint32 c1 = s1;
        quint32 c2 = s2;
        walChecksum(bigEndianWords, f, 8, c1, c2);
        walChecksum(bigEndianWords, f + kFrameHeaderSize, qint64(pageSize), c1, c2);
        if (c1 != bigEndian32(f + 16) || c2 != bigEndian32(f + 20))
            break;
        s1 = c1;
        s2 = c2;
        if (!out.writeAt(offset, f, frameSize))
            return -2;
        offset += frameSize;
        // A commit frame carries the database's size in pages.
        if (bigEndian32(f + 4) != 0)
            committed = offset;
        if (step && !step(offset))
            return -3;
    }
    if (!out.truncate(committed))
        return -2;
    return committed;
}

FileHeader readHeader(const QByteArray &first100)
{
    FileHeader header;
    if (first100.size() < 100 || !first100.startsWith(QByteArray("SQLite format 3\0", 16)))
        return header;
    header.database = true;
    const auto byte = [&first100](int at) { return quint32(quint8(first100.at(at))); };
    const quint32 encoding = byte(56) << 24 | byte(57) << 16 | byte(58) << 8 | byte(59);
    header.encoding = encoding == 1 ? TextEncoding::Utf8
        : encoding == 2 || encoding == 3 ? TextEncoding::Utf16
                                         : TextEncoding::Unknown;
    header.reservedBytes = int(byte(20));
    header.readVersion = int(byte(19));
    header.writeVersion = int(byte(18));
    return header;
}

namespace {

// A file beside the database that its next connection would read before
// the database itself: one with bytes, or anything that is not a plain file.
bool companionInTheWay(const QString &file)
{
    const platform::FileFacts facts = platform::linkFacts(file);
    if (facts.kind == platform::FileKind::Missing)
        return false;
    return facts.kind != platform::FileKind::Regular || facts.size > 0;
}

} // namespace

FileAtRest fileAtRest(const QString &path)
{
    FileAtRest state;
    const platform::FileFacts facts = platform::fileFacts(path);
    if (facts.kind != platform::FileKind::Regular)
        return state;
    state.size = facts.size;
    state.mtimeNs = facts.mtimeNs;
    state.ctimeNs = facts.ctimeNs;
    state.inode = facts.fileId;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(24))
        return state;
    const QByteArray b = f.read(4);
    if (b.size() != 4)
        return state;
    state.counter = qint64(bigEndian32(b.constData()));
    state.clean = !companionInTheWay(path + QStringLiteral("-wal"))
        && !companionInTheWay(path + QStringLiteral("-journal"));
    return state;
}

namespace {

// How often a copy is taken again when the file changed while it was read
// (a writer that held a lock the copy needs, a checkpoint that would not
// wait), and the first pause between two tries.
constexpr int kCopyAttempts = 8;
constexpr int kCopyPauseMs = 40;
constexpr qint64 kCopyChunk = 1 << 20;

// Ends a try of copyCommittedState with the reason.
struct CopyFailed {
    StateCopy why;
};

// A file of the copy, written owner-only; closed with the object.
platform::NativeFile copyTarget(const QString &path)
{
    platform::NativeFile file = platform::NativeFile::createForWriting(path);
    if (!file.isOpen())
        throw CopyFailed{StateCopy::NotWritten};
    return file;
}

// The file's bytes into `to`; `step` is told the bytes copied so far.
void copyFileBytes(const ReadOnlyFile &from, const QString &to, const std::function<void(qint64)> &step)
{
    const platform::NativeFile out = copyTarget(to);
    QByteArray buffer(kCopyChunk, Qt::Uninitialized);
    for (qint64 offset = 0;;) {
        const qint64 n = from.readAt(offset, buffer.data(), kCopyChunk);
        if (n < 0)
            throw CopyFailed{StateCopy::Unreadable};
        if (n == 0)
            break;
        if (!out.writeAt(offset, buffer.constData(), n))
            throw CopyFailed{StateCopy::NotWritten};
        offset += n;
        step(offset);
    }
}

} // namespace

StateCopy copyCommittedState(const QString &sourcePath, const QString &copyPath, const QString &note,
                             const std::function<void(const QByteArray &header)> &checkHeader,
                             const std::function<void()> &checkBeside)
{
    const QString walCopy = copyPath + QStringLiteral("-wal");
    ProgressScope scope(note, 0);
    qint64 reported = 0;
    // Reported by the MiB begun, so that a log of many frames is not slowed
    // down by the note.
    const auto step = [&scope, &reported](qint64 bytes) {
        const qint64 mib = (bytes + kCopyChunk - 1) / kCopyChunk;
        if (mib != reported) {
            reported = mib;
            scope.step(mib);
        }
    };
    try {
        for (int attempt = 1;; ++attempt) {
            {
                const ReadOnlyFile source(sourcePath, true);
                if (!source.isOpen())
                    return StateCopy::Unreadable;
                checkHeader(source.readAt(0, 100));
                const SharedReadLock lock(source, sourcePath);
                if (lock.held()) {
                    checkBeside();
                    const FileSetState before = fileSetState(source, sourcePath);
                    reported = 0;
                    copyFileBytes(source, copyPath, step);
                    const ReadOnlyFile wal(sourcePath + QStringLiteral("-wal"), false);
                    qint64 kept = 0;
                    if (wal.isOpen()) {
                        const qint64 mainBytes = source.size();
                        const platform::NativeFile out = copyTarget(walCopy);
                        kept = copyCommittedWal(wal, out, [&](qint64 bytes) {
                            step(mainBytes + bytes);
                            return true;
                        });
                    } else if (!wal.missing()) {
                        return StateCopy::LogUnreadable;
                    }
                    if (kept == -1)
                        return StateCopy::LogFormatUnknown;
                    if (kept < 0)
                        return StateCopy::NotWritten;
                    if (kept == 0)
                        QFile::remove(walCopy);
                    if (fileSetState(source, sourcePath) == before)
                        return StateCopy::Copied;
                }
            }
            QFile::remove(copyPath);
            QFile::remove(walCopy);
            if (attempt == kCopyAttempts)
                return StateCopy::NeverStill;
            QThread::msleep(kCopyPauseMs * attempt);
        }
    } catch (const CopyFailed &failed) {
        return failed.why;
    }
}

} // namespace jxc::sqlitefiles
