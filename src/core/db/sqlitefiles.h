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
// The locks are open-file-description locks (Linux): they hold against the
// locks of SQLite in other programs and in this one.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace jxc::sqlitefiles {

// "-journal", "-wal", "-shm".
const QStringList &companionSuffixes();

// The name (file name only, e.g. "jxc.db-wal") of the first companion of
// `databasePath` that is there but is not a plain file: a pipe, a device, a
// folder, a socket or a symbolic link (looked at with lstat, never opened).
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

    bool isOpen() const { return m_fd >= 0; }
    // Not opened because there is no such file.
    bool missing() const { return m_missing; }
    int fd() const { return m_fd; }
    qint64 size() const;
    // Up to `length` bytes from `offset` (fewer at the end of the file);
    // -1 when the read failed.
    qint64 readAt(qint64 offset, char *buffer, qint64 length) const;
    QByteArray readAt(qint64 offset, qint64 length) const;

private:
    void close();
    int m_fd = -1;
    bool m_missing = false;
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
    int m_fd = -1;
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

// Copies the write-ahead log `wal` into the file open as `outFd`, no further
// than its last valid commit frame: the header must carry the magic, the
// format version, a page size SQLite writes and its checksum; each frame
// must carry the header's salts, a page number and the running checksum.
// Frames after the last commit are left out, and so is everything after the
// first frame that fails. `step` is told the bytes read so far; it stops the
// copy by returning false. Returns the bytes kept (0: no committed frame,
// nothing is kept), -1 when the log's format version is unknown, -2 when the
// read or the write failed, -3 when `step` stopped it.
qint64 copyCommittedWal(const ReadOnlyFile &wal, int outFd, const std::function<bool(qint64)> &step);

} // namespace jxc::sqlitefiles
