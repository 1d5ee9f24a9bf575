// The files SQLite keeps beside a database file, read the way SQLite reads
// them but never through SQLite, so that a file about to be checked or copied
// is neither changed nor waited on:
// - a companion (-journal, -wal, -shm) that is not a plain file is named
//   before anything opens it (a pipe would hold the program up in open());
// - a rollback journal is hot only by SQLite's own rule (its first byte, the
//   size of the database and the reserved lock), not by its size;
// - of a write-ahead log only the frames up to its last valid commit count
//   (header and frame checksums, salts), so a log padded with zeros or
//   garbage is read no further than its committed end;
// - a read lock as SQLite takes it (the shared lock of the database file and
//   the two wal-index read locks that keep a checkpoint from writing into
//   the file and a writer from starting the log afresh), under which the
//   database file and the committed frames of its log are one state.
// - the header's facts (text encoding, page layout, file format versions,
//   change counter) read from its bytes;
// - a file copied with the committed frames of its log as one state, under
//   that read lock, taken again until the file held still while it was read.
// The locks are those SQLite takes on the system (open-file-description
// locks on Linux, LockFileEx on Windows; see core/db/platform.h): they hold
// against the locks of SQLite in other programs and in this one.
#pragma once

#include "core/db/platform.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace jxc::sqlitefiles {

// "-journal", "-wal", "-shm".
const QStringList &companionSuffixes();

// The name (file name only, e.g. "jxc.db-wal") of the first companion of
// `databasePath` that is there but is not a plain file: a pipe, a device, a
// folder, a socket or a symbolic link (looked at as it lies, never opened).
// '' when there is none.
QString irregularCompanion(const QString &databasePath);

// A file opened for reading only, closed with the object. Opening never
// waits (O_NONBLOCK), follows no symbolic link unless asked, and keeps only
// a plain file open: anything else counts as not opened.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ReadOnlyFile(const QString &path, bool followLinks);
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile &&other) noexcept;
    ReadOnlyFile &operator=(ReadOnlyFile &&other) noexcept;
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    // Not opened because there is no such file.
    bool missing() const { return m_file.missing(); }
    const platform::NativeFile &file() const { return m_file; }
    qint64 size() const;
    // Up to `length` bytes from `offset` (fewer at the end of the file);
    // -1 when the read failed.
    qint64 readAt(qint64 offset, char *buffer, qint64 length) const;
    QByteArray readAt(qint64 offset, qint64 length) const;

private:
    platform::NativeFile m_file;
};

// True when the rollback journal beside `databasePath` is hot by SQLite's
// rule: it is there, the database is not empty, the journal's first byte is
// not zero, and no connection holds the database's reserved lock (a writer
// at work owns its journal). A zeroed journal (left by PERSIST mode) or an
// empty one (TRUNCATE mode) is not hot: no connection rolls it back.
bool journalIsHot(const QString &databasePath);

// SQLite's shared lock on an open database file (the pending byte for a
// moment, then the shared range) and, when its wal-index (-shm) is there,
// shared locks on the wal-index read locks 0 and 1: no checkpoint writes
// into the database file and no writer starts the log afresh while they are
// held, and no rollback-mode writer gets the exclusive lock it writes under.
// Readers and writers that append to the log go on. Released with the object.
class SharedReadLock {
public:
    SharedReadLock(const ReadOnlyFile &database, const QString &databasePath);
    ~SharedReadLock();
    SharedReadLock(const SharedReadLock &) = delete;
    SharedReadLock &operator=(const SharedReadLock &) = delete;
    // False when another connection holds a lock that excludes it (a
    // writer about to write the database file, a checkpoint at work).
    bool held() const { return m_held; }

private:
    void release();
    const platform::NativeFile *m_database = nullptr;
    ReadOnlyFile m_shm;
    bool m_held = false;
};

// What tells whether a database file and its companions were left alone
// between two looks: the file's size, modification time and change
// counter, and the identity and header of its -wal and -shm.
struct FileSetState {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    QByteArray counter;
    qint64 walInode = 0;  // 0: no -wal
    QByteArray walHeader;
    qint64 shmInode = 0;  // 0: no -shm
    bool operator==(const FileSetState &) const = default;
};
// The state of the file open as `database` at `databasePath`. A log that
// grows while it is read is not a change: appended frames keep the earlier
// ones, and the copy ends at a commit frame.
FileSetState fileSetState(const ReadOnlyFile &database, const QString &databasePath);

// Copies the write-ahead log `wal` into the file `out`, no further
// than its last valid commit frame: the header must carry the magic, the
// format version, a page size SQLite writes and its checksum; each frame
// must carry the header's salts, a page number and the running checksum.
// Frames after the last commit are left out, and so is everything after the
// first frame that fails. `step` is told the bytes read so far; it stops the
// copy by returning false. Returns the bytes kept (0: no committed frame,
// nothing is kept), -1 when the log's format version is unknown, -2 when the
// read or the write failed, -3 when `step` stopped it.
qint64 copyCommittedWal(const ReadOnlyFile &wal, const platform::NativeFile &out,
                        const std::function<bool(qint64)> &step);

// What the first 100 bytes of a database file say of it.
enum class TextEncoding { Unknown, Utf8, Utf16 };
struct FileHeader {
    bool database = false;  // 100 bytes at least, starting "SQLite format 3\0"
    TextEncoding encoding = TextEncoding::Unknown;
    int reservedBytes = 0;  // bytes kept at the end of every page
    // The file format's versions for reading and for writing: a file of a
    // read version later than kLatestFileFormat cannot be read, one of a
    // later write version is read only.
    int readVersion = 0;
    int writeVersion = 0;
};
inline constexpr int kLatestFileFormat = 2;
// The header of a database file as its first 100 bytes give it.
FileHeader readHeader(const QByteArray &first100);

// The state of a database file as it lies. `clean` when nothing is beside it
// that its next connection would read before the file itself: a write-ahead
// log with frames, a rollback journal with bytes, or anything that is not a
// plain file (the empty log that a read-only reader, a backup tool, leaves
// holds nothing).
struct FileAtRest {
    bool clean = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    // The change time: every write and every change of the file's times
    // sets it to the clock's time, and no user can set it back.
    qint64 ctimeNs = 0;
    qint64 inode = 0;
    qint64 counter = 0;  // the header's change counter
};
// The state of the database file at `path`: nothing known (and not clean)
// when it is no plain file, not clean when its header cannot be read.
FileAtRest fileAtRest(const QString &path);

// Why copyCommittedState made no copy.
enum class StateCopy {
    Copied,
    Unreadable,        // the file could not be opened or read
    NotWritten,        // the copy could not be written
    LogUnreadable,     // the write-ahead log beside it could not be opened
    LogFormatUnknown,  // the write-ahead log is of a format version SQLite does not write
    NeverStill,        // the file changed while every try read it
};

// Copies the database file at `sourcePath` into `copyPath`, and the
// committed frames of its write-ahead log into `copyPath`-wal (none when the
// log holds no commit), as one state of the file: under SQLite's shared
// read lock (no writer writes the file, no checkpoint copies the log into
// it, no writer starts the log afresh while it is read), and taken again
// after a pause when the file or its companions changed all the same (a
// program that opened it while the copy ran). A file that never stays still
// is not copied as a mixture of two states: NeverStill after eight tries.
// `checkHeader` is given the file's first 100 bytes at each try before
// anything is copied, and `checkBeside` is called with the lock held; either
// throws to refuse the file. The copy shows `note` through progress(),
// counting MiB; the operator's cancel throws OperationCancelled. Copies
// written before a failure are left to the caller.
StateCopy copyCommittedState(const QString &sourcePath, const QString &copyPath, const QString &note,
                             const std::function<void(const QByteArray &header)> &checkHeader,
                             const std::function<void()> &checkBeside);

} // namespace jxc::sqlitefiles
