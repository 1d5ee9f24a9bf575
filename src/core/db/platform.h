// Every part of the program that differs between operating systems, behind
// one interface: files as they lie (kind, owner, times, identity), native
// file handles with byte-range locks as SQLite takes them, the file system
// under a path (a network share is refused), the folder the books live in,
// whether a process runs, waiting on a socket, and work run in a child
// process of its own.
//
// platform_posix.cpp does it the Linux way (lstat, open-file-description
// locks, statfs and /proc/self/mountinfo, fork); platform_win.cpp the
// Windows way (wide-character calls, LockFileEx, drive types and UNC paths,
// reparse points, child programs in a job). Nothing outside this room names
// an operating system.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace jxc::platform {

// ---- Files as they lie ----------------------------------------------------

enum class FileKind {
    Missing,  // no such file
    Regular,
    Folder,
    Link,     // a symbolic link, a junction or another reparse point
    Other,    // a pipe, a device, a socket
    Unknown,  // it could not be looked at
};

struct FileFacts {
    FileKind kind = FileKind::Missing;
    bool ownedByMe = false;  // belongs to the user this program runs as
    qint64 size = 0;
    qint64 mtimeNs = 0;      // last write
    qint64 ctimeNs = 0;      // last change of data or attributes (no user sets it back)
    qint64 fileId = 0;       // the file's identity on its volume (inode, file index)
    qint64 volumeId = 0;     // the volume's identity (device, serial number)
};

// The entry itself, a link not followed.
FileFacts linkFacts(const QString &path);
// The file a link leads to.
FileFacts fileFacts(const QString &path);

// The path as a C library of this system opens it (fopen): the file
// system's encoding on Linux; on Windows, where fopen takes the ANSI code
// page, the short (8.3) form of a path that the code page cannot spell.
QByteArray pathForCLibrary(const QString &path);

// Moves the file `from` into place as `to` in one step, replacing a file
// already there (a reader finds the old file or the new one, never none);
// false when it could not. Both lie in one folder.
bool replaceFile(const QString &from, const QString &to);

// Read and write for the owner only (0600 for a file, 0700 for a folder)
// where the system keeps such modes; a file of another user is left alone.
// On Windows the books' folder's own access list rules, and nothing is done.
void restrictToOwner(const QString &path);

// ---- Native files ---------------------------------------------------------

// A file handle of the system, closed with the object.
class NativeFile {
public:
    NativeFile() = default;
    ~NativeFile();
    NativeFile(NativeFile &&other) noexcept;
    NativeFile &operator=(NativeFile &&other) noexcept;
    NativeFile(const NativeFile &) = delete;
    NativeFile &operator=(const NativeFile &) = delete;

    // Opens for reading only, never waiting (a pipe does not hold the
    // program up), following no link unless asked, and shared with every
    // other reader and writer (SQLite's own connections go on). Anything but
    // a plain file counts as not opened.
    static NativeFile openForReading(const QString &path, bool followLinks);
    // Creates or empties a file for writing, owner-only, never through a link.
    static NativeFile createForWriting(const QString &path);

    bool isOpen() const { return m_handle != kInvalid; }
    // Not opened because there is no such file.
    bool missing() const { return m_missing; }
    qint64 size() const;
    FileFacts facts() const;
    // Up to `length` bytes from `offset` (fewer at the end); -1 on failure.
    qint64 readAt(qint64 offset, char *buffer, qint64 length) const;
    bool writeAt(qint64 offset, const char *data, qint64 length) const;
    bool truncate(qint64 length) const;

    // Byte-range locks as SQLite takes them on this system (they hold
    // against SQLite's locks in other programs and in this one), never
    // waiting: false when another connection holds one that excludes it.
    // `exclusive` is SQLite's own choice for the range on this system (see
    // sqlitefiles.cpp).
    bool lockRange(qint64 start, qint64 length, bool exclusive) const;
    void unlockRange(qint64 start, qint64 length) const;
    // True when another connection holds a write lock on the byte (or it
    // cannot be told).
    bool writeLockedByOther(qint64 byte) const;

    // Whether SQLite on this system takes its pending byte with a write
    // lock (Windows) or a read lock (POSIX) on the way to a shared lock.
    static bool pendingLockIsExclusive();

private:
    static constexpr qintptr kInvalid = -1;
    void close();
    qintptr m_handle = kInvalid;
    bool m_missing = false;
};

// ---- The file system under a path -----------------------------------------

// What the system tells of the file system that holds a path (already
// resolved: links followed).
struct VolumeFacts {
    bool known = false;  // false when it could not be told
    qint64 magic = 0;    // Linux: statfs f_type; Windows: a Linux magic of the same kind (CIFS for a share)
    QString mountType;   // Linux: the mount's type in /proc/self/mountinfo; Windows: the file system's name
};
VolumeFacts volumeOf(const QString &resolvedPath);

// ---- Processes ------------------------------------------------------------

// True when a process of this id runs (one of another user included).
bool processIsRunning(qint64 pid);

// Waits until the socket has something to read or `ms` have passed; false
// when the wait itself failed.
bool waitReadable(qintptr socket, int ms);

// Shuts both directions of a connected socket (the socket stays open): a
// read or write waiting on it, in any thread, fails at once.
void shutdownSocket(qintptr socket);

// ---- Work in a child process -----------------------------------------------

// Where the child's work writes its output; an output that cannot be written
// ends the child with `failCode`.
class ChildOutput {
public:
    explicit ChildOutput(qintptr handle) : m_handle(handle) {}
    void write(const char *data, qint64 length, int failCode) const;

private:
    qintptr m_handle;
};

// Ends the child at once with `code` (no handlers, no clean-up of the
// program it was started from).
[[noreturn]] void endChild(int code);

struct ChildRun {
    bool started = false;   // false: `error` tells why
    bool exited = false;    // ended by itself (not crashed, not stopped for its limits)
    int exitCode = 0;
    bool overflow = false;  // wrote more than `maxOutput`: stopped
    QByteArray output;
    QString error;
};

// Runs work in a child process under a limit of CPU seconds and of memory
// added to what this program uses now, and returns what it wrote and how it
// ended. On Linux the child is a fork that runs `work` (which ends it with
// endChild); on Windows a process cannot be forked, so the child is the
// program `helper` (an .exe beside this one, or beside the program folder's
// executable) started with `arguments`, in a job that holds the limits, and
// `work` is what that helper runs in its main (see runChildWork).
ChildRun runInChild(const QString &helper, const QStringList &arguments,
                    const std::function<void(const ChildOutput &)> &work, int cpuSeconds, qint64 extraMemory,
                    qint64 maxOutput);

// The helper program's side of runInChild: runs `work` with its standard
// output as the child's output.
[[noreturn]] void runChildWork(const std::function<void(const ChildOutput &)> &work);

// ---- Texts in GB2312 ---------------------------------------------------------

// The GB2312 bytes of `text` (ASCII as single bytes); false when a character
// has none. Linux: Qt's ICU converter; Windows, where Qt has no ICU: code
// page 936 limited to GB2312's rows.
bool toGb2312Bytes(const QString &text, QByteArray &bytes);

// ---- Texts in Windows code pages ----------------------------------------------

// The bytes of `text` in the Windows code page `codePage` (936 GBK, 950 Big5,
// 932, 949, 874, 1250-1258); false when a character has none or the code
// page is not known. Linux: Qt's ICU converters; Windows, where Qt has no
// ICU: the system's own.
bool toCodePageBytes(const QString &text, int codePage, QByteArray &bytes);
// The text of `bytes` in the code page `codePage`, a byte no character
// stands for read as U+FFFD; false when the code page is not known.
bool fromCodePageBytes(const QByteArray &bytes, int codePage, QString &text);

// ---- Where the books live --------------------------------------------------

// The folder that holds the books and the master database for a program
// installed in `programFolder`. Windows: a program installed under
// "Program Files" (where users may not write) keeps them in
// %ProgramData%\<vendorFolder>\data, which every user of the machine may
// write; everywhere else, and on Linux, they stay in the program folder's
// data/.
QString dataFolderFor(const QString &programFolder, const QString &vendorFolder);

} // namespace jxc::platform
