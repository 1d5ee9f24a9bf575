// The platform interface the Windows way: wide-character calls for every
// path (Chinese and blanks), LockFileEx on the bytes SQLite's Windows build
// locks, drive types and UNC paths for network shares, reparse points for
// links, child programs in a job that holds their limits.
#include "core/db/platform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <winsock2.h>
#include <windows.h>

namespace jxc::platform {

namespace {

std::wstring wide(const QString &path) { return QDir::toNativeSeparators(path).toStdWString(); }

// FILETIME counts 100 ns.
qint64 nanoseconds(const FILETIME &t)
{
    return ((qint64(t.dwHighDateTime) << 32) | qint64(t.dwLowDateTime)) * 100;
}
qint64 nanoseconds(const LARGE_INTEGER &t) { return qint64(t.QuadPart) * 100; }

HANDLE handleOf(qintptr h) { return reinterpret_cast<HANDLE>(h); }

// The caller must say in `followed` how it opened `h`. The handle alone does not tell whether a
// reparse point was opened as itself or passed through to its target.
FileFacts factsOfHandle(HANDLE h, bool followed)
{
    FileFacts f;
    BY_HANDLE_FILE_INFORMATION info {};
    FILE_BASIC_INFO basic {};
    if (!GetFileInformationByHandle(h, &info)) {
        f.kind = FileKind::Unknown;
        return f;
    }
    const DWORD type = GetFileType(h);
    // Links are tested before folders because a link to a folder carries both attribute bits. With
    // `followed` set the reparse bit is ignored, and the object is judged as a folder, a disk file
    // or something else.
    if (!followed && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        f.kind = FileKind::Link;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        f.kind = FileKind::Folder;
    else if (type == FILE_TYPE_DISK)
        f.kind = FileKind::Regular;
    else
        f.kind = FileKind::Other;
    f.ownedByMe = true;  // the books' folder's access list decides who may
    // The size comes in two 32-bit halves: a high part of 1 and a low part of 5 give 4294967301.
    // The low half is unsigned, so its top bit does not spill into the sum.
    f.size = (qint64(info.nFileSizeHigh) << 32) | qint64(info.nFileSizeLow);
    f.mtimeNs = nanoseconds(info.ftLastWriteTime);
    // The change time also moves when only attributes or the name change. Where it cannot be read,
    // the last write time stands in.
    f.ctimeNs = GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ? nanoseconds(basic.ChangeTime)
                                                                                     : f.mtimeNs;
    // The file index is unique only within one volume, so two paths name the same file only if
    // `fileId` and `volumeId` both match.
    f.fileId = (qint64(info.nFileIndexHigh) << 32) | qint64(info.nFileIndexLow);
    f.volumeId = qint64(info.dwVolumeSerialNumber);
    return f;
}

FileFacts factsOfPath(const QString &path, bool follow)
{
    // Opening for no access at all reads the attributes of anything, a
    // folder or a pipe included, without waiting on it.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Sharing read, write and delete keeps this brief look from making another program's open,
    // rename or delete fail.
    HANDLE h = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        FileFacts f;
        // Only the two not-found errors count as missing. Other failures stay unknown, so a caller
        // does not take an unreadable path for a free one.
        f.kind = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? FileKind::Missing : FileKind::Unknown;
        // A pipe server busy with another client, a device in use: it is there.
        if (e == ERROR_PIPE_BUSY || e == ERROR_ACCESS_DENIED)
            f.kind = QFileInfo(path).isDir() ? FileKind::Folder : FileKind::Other;
        return f;
    }
    const FileFacts f = factsOfHandle(h, follow);
    CloseHandle(h);
    return f;
}

} // namespace

// Describes a link itself, so a link whose target is gone is still reported as a link.
FileFacts linkFacts(const QString &path) { return factsOfPath(path, false); }

// Describes what a link leads to. A link whose target is gone comes out as missing here, while
// linkFacts() still sees it.
FileFacts fileFacts(const QString &path) { return factsOfPath(path, true); }

QByteArray pathForCLibrary(const QString &path)
{
    const std::wstring name = wide(path);
    BOOL lost = FALSE;
    // The first call only measures and tells whether a character has no place in the ANSI code
    // page. Without the no-best-fit flag a look-alike letter could be put in silently, and the
    // path would name another file.
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &lost);
    if (n > 0 && !lost) {
        QByteArray out(n, Qt::Uninitialized);
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, out.data(), n, nullptr, nullptr);
        // The length -1 made the count include the closing zero, which the byte array must not
        // carry as part of the name.
        out.chop(1);
        return out;
    }
    wchar_t shortName[32768] = {};
    // The 8.3 short name is the fallback for names the code page cannot spell. Windows finds one
    // only for an existing file, so for a path not yet created this ends in an empty result, which
    // callers must take as failure.
    const DWORD length = GetShortPathNameW(name.c_str(), shortName, 32768);
    if (length == 0 || length >= 32768)
        return QByteArray();
    return QString::fromWCharArray(shortName, int(length)).toLocal8Bit();
}

// Write-through makes the call return only once the move is on the disk. Copying is not allowed by
// the flags, so `from` and `to` must lie on the same volume, otherwise the result is false.
bool replaceFile(const QString &from, const QString &to)
{
    // The C library's rename() neither replaces a file nor spells names
    // outside the ANSI code page.
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Nothing is changed here: access follows the folder's access list, which is also why
// factsOfHandle() reports every file it can query as owned.
void restrictToOwner(const QString &) {}

// ---- NativeFile ---------------------------------------------------------

NativeFile::~NativeFile() { close(); }

NativeFile::NativeFile(NativeFile &&other) noexcept : m_handle(other.m_handle), m_missing(other.m_missing)
{
    // The source gives up the handle, so its destructor closes nothing and the handle is closed
    // once.
    other.m_handle = kInvalid;
}

NativeFile &NativeFile::operator=(NativeFile &&other) noexcept
{
    // Without this test, assigning an object to itself would close the very handle it is about to
    // keep.
    if (this != &other) {
        close();
        m_handle = other.m_handle;
        m_missing = other.m_missing;
        other.m_handle = kInvalid;
    }
    return *this;
}

void NativeFile::close()
{
    if (m_handle != kInvalid)
        CloseHandle(handleOf(m_handle));
    // Marking the handle invalid lets close() be called again, as the destructor does after an
    // explicit close.
    m_handle = kInvalid;
}

// The result is open only for a regular file. When it is not open, `m_missing` tells an absent
// file from one that was refused or is of another kind.
NativeFile NativeFile::openForReading(const QString &path, bool followLinks)
{
    NativeFile file;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        file.m_missing = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
        return file;
    }
    // The kind is read from the open handle, not from the path, so the file checked is the file
    // read even if the name is given to another one meanwhile. A link opened as itself is turned
    // away here too.
    if (factsOfHandle(h, followLinks).kind != FileKind::Regular) {
        CloseHandle(h);
        return file;
    }
    file.m_handle = reinterpret_cast<qintptr>(h);
    return file;
}

NativeFile NativeFile::createForWriting(const QString &path)
{
    NativeFile file;
    // A link in the way is replaced, never written through.
    if (linkFacts(path).kind == FileKind::Link)
        DeleteFileW(wide(path).c_str());
    // Others may read while this handle is open but can neither open the file for writing nor
    // delete it. An existing file loses its old content at once.
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        file.m_handle = reinterpret_cast<qintptr>(h);
    return file;
}

qint64 NativeFile::size() const
{
    LARGE_INTEGER size {};
    if (!isOpen() || !GetFileSizeEx(handleOf(m_handle), &size))
        return -1;
    return qint64(size.QuadPart);
}

FileFacts NativeFile::facts() const
{
    if (!isOpen())
        return FileFacts{FileKind::Unknown};
    // Passing true means the answer is never a link; openForReading() has already refused a link
    // it did not follow.
    return factsOfHandle(handleOf(m_handle), true);
}

// Returns the bytes read, fewer than `length` when the file ends first, or -1 on an error, even if
// earlier pieces had arrived. The buffer must hold `length` bytes.
qint64 NativeFile::readAt(qint64 offset, char *buffer, qint64 length) const
{
    if (!isOpen())
        return -1;
    qint64 done = 0;
    while (done < length) {
        // The position travels with each call, so reads do not depend on a shared file pointer. It
        // is split in halves: 5 GiB is 0x140000000, giving `OffsetHigh` 1 and `Offset` 0x40000000.
        OVERLAPPED at {};
        const qint64 from = offset + done;
        at.Offset = DWORD(quint64(from) & 0xffffffffu);
        at.OffsetHigh = DWORD(quint64(from) >> 32);
        // ReadFile takes a 32-bit count, so a long read goes in pieces of at most 1 GiB.
        const DWORD want = DWORD(qMin<qint64>(length - done, 1 << 30));
        DWORD got = 0;
        if (!ReadFile(handleOf(m_handle), buffer + done, want, &got, &at)) {
            // With an explicit position, a read starting at or past the end fails with this error
            // instead of returning zero bytes. It is an ordinary end, not a failure.
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// False can leave part of the data in the file, since pieces written before the failure stay. A
// length of zero succeeds without touching the handle.
bool NativeFile::writeAt(qint64 offset, const char *data, qint64 length) const
{
    while (length > 0) {
        OVERLAPPED at {};
        at.Offset = DWORD(quint64(offset) & 0xffffffffu);
        at.OffsetHigh = DWORD(quint64(offset) >> 32);
        const DWORD want = DWORD(qMin<qint64>(length, 1 << 30));
        DWORD put = 0;
        // A write that reports success but takes no bytes is treated as a failure, otherwise the
        // loop would never end.
        if (!WriteFile(handleOf(m_handle), data, want, &put, &at) || put == 0)
            return false;
        data += put;
        offset += put;
        length -= put;
    }
    return true;
}

bool NativeFile::truncate(qint64 length) const
{
    FILE_END_OF_FILE_INFO end {};
    // The end is set outright, so a length beyond the present size makes the file longer.
    end.EndOfFile.QuadPart = length;
    return SetFileInformationByHandle(handleOf(m_handle), FileEndOfFileInfo, &end, sizeof end) != 0;
}

// SQLite's Windows build (os_win.c) locks with LockFileEx: the pending and
// reserved bytes exclusively, the shared range shared; the wal-index locks
// in the -shm file at the same offsets as on POSIX.
bool NativeFile::lockRange(qint64 start, qint64 length, bool exclusive) const
{
    if (!isOpen())
        return false;
    OVERLAPPED at {};
    at.Offset = DWORD(quint64(start) & 0xffffffffu);
    at.OffsetHigh = DWORD(quint64(start) >> 32);
    // A held range is reported as false at once instead of waiting. Windows allows locks beyond
    // the end of a file, so SQLite's lock bytes near 1 GiB work in a small database too.
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return LockFileEx(handleOf(m_handle), flags, 0, DWORD(length), 0, &at) != 0;
}

void NativeFile::unlockRange(qint64 start, qint64 length) const
{
    if (!isOpen())
        return;
    OVERLAPPED at {};
    at.Offset = DWORD(quint64(start) & 0xffffffffu);
    at.OffsetHigh = DWORD(quint64(start) >> 32);
    // Offset and length must be the same as in lockRange(), because Windows does not release part
    // of a locked range.
    UnlockFileEx(handleOf(m_handle), 0, DWORD(length), 0, &at);
}

// As SQLite's winCheckReservedLock: a shared lock on the byte is refused
// while a writer holds it.
bool NativeFile::writeLockedByOther(qint64 byte) const
{
    // A closed file or any other failure to lock also answers true, so doubt counts as locked.
    if (!lockRange(byte, 1, false))
        return true;
    // The probe's own shared lock must go at once, or it would keep a writer from taking the byte.
    unlockRange(byte, 1);
    return false;
}

bool NativeFile::pendingLockIsExclusive() { return true; }

// ---- The file system ------------------------------------------------------

namespace {

constexpr qint64 kCifsMagic = 0xFF534D42;  // what Linux reports for an SMB share
constexpr qint64 kLocalMagic = 0x5346544E;  // NTFS's magic on Linux: a local disk

} // namespace

VolumeFacts volumeOf(const QString &resolvedPath)
{
    VolumeFacts info;
    const QString path = QDir::fromNativeSeparators(resolvedPath);
    // A UNC path (\\server\share\...) is a network share.
    if (path.startsWith(QLatin1String("//"))) {
        info.known = true;
        info.magic = kCifsMagic;
        info.mountType = QStringLiteral("UNC");
        return info;
    }
    wchar_t root[MAX_PATH + 1] = {};
    // The root is that of the volume holding the path, which can be a folder where a volume is
    // mounted and not only a drive letter.
    if (!GetVolumePathNameW(wide(path).c_str(), root, MAX_PATH))
        return info;
    info.known = true;
    const UINT type = GetDriveTypeW(root);
    if (type == DRIVE_REMOTE) {
        info.magic = kCifsMagic;  // a mapped network drive
        info.mountType = QStringLiteral("network drive");
        return info;
    }
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) {
        info.known = false;
        return info;
    }
    // Other drive types share this one value whatever their file system is; its real name goes
    // into `mountType`. If the name cannot be read, the volume still counts as known.
    info.magic = kLocalMagic;
    wchar_t fsName[MAX_PATH + 1] = {};
    if (GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, fsName, MAX_PATH))
        info.mountType = QString::fromWCharArray(fsName);
    return info;
}

// ---- Processes ------------------------------------------------------------

bool processIsRunning(qint64 pid)
{
    // Process 0 is the system's idle process, and a negative number would turn into some other
    // large id in the cast.
    if (pid <= 0)
        return false;
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!h)
        return GetLastError() == ERROR_ACCESS_DENIED;  // another user's
    // A process handle becomes signalled when the process ends. Opening alone proves nothing,
    // since an ended process can still be opened while someone holds a handle to it.
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

// True also covers a wait that ran out with nothing to read; false means only that select()
// failed. The caller must still find out whether data came.
bool waitReadable(qintptr socket, int ms)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(SOCKET(socket), &set);
    // The wait is split into seconds and microseconds: 1500 ms becomes 1 and 500000. The first
    // argument of select() is ignored on Windows.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &tv) != SOCKET_ERROR;
}

// Ends both directions but does not close the socket, which stays with its owner.
void shutdownSocket(qintptr socket) { ::shutdown(SOCKET(socket), SD_BOTH); }

// ---- Work in a child process ------------------------------------------------

void ChildOutput::write(const char *data, qint64 length, int failCode) const
{
    while (length > 0) {
        DWORD put = 0;
        // A pipe may take only part of a piece, so the loop advances by what was taken. On failure
        // the process ends with `failCode`, and write() does not return to its caller.
        if (!WriteFile(handleOf(m_handle), data, DWORD(qMin<qint64>(length, 1 << 20)), &put, nullptr) || put == 0)
            endChild(failCode);
        data += put;
        length -= put;
    }
}

// Terminating directly skips static destructors and the flushing of C streams, so output must
// already have gone out through ChildOutput, which writes straight to the handle.
void endChild(int code) { TerminateProcess(GetCurrentProcess(), UINT(code)); ::ExitProcess(UINT(code)); }

namespace {

// The helper program: beside this program, else beside the program folder's.
QString helperPath(const QString &helper)
{
    const QString name = helper + QStringLiteral(".exe");
    const QString here = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (QFileInfo::exists(here))
        return here;
    return QString();
}

} // namespace

// The unnamed function is not called here: the helper program does the work from its arguments.
// Callers read `started` first, then `overflow` and `exited`; `exitCode` is the child's own only
// when `exited` is true.
ChildRun runInChild(const QString &helper, const QStringList &arguments,
                    const std::function<void(const ChildOutput &)> &, int cpuSeconds, qint64 extraMemory,
                    qint64 maxOutput)
{
    ChildRun run;
    const QString program = helperPath(helper);
    if (program.isEmpty()) {
        run.error = QStringLiteral("找不到程序 %1.exe").arg(helper);
        return run;
    }
    // A job holds the child's limits and ends it with this program.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_TIME | JOB_OBJECT_LIMIT_PROCESS_MEMORY
        | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    // The limit counts units of 100 ns of user time, so 10 seconds become 100000000.
    limits.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart = qint64(cpuSeconds) * 10000000;
    // This caps all memory the child commits, including what it needs just to start.
    limits.ProcessMemoryLimit = SIZE_T(extraMemory);
    if (job)
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Error output is kept apart so that it cannot mix into the result bytes.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(30000)) {
        run.error = process.errorString();
        if (job)
            CloseHandle(job);
        return run;
    }
    run.started = true;
    if (job) {
        // These two rights are what Windows asks for to put a process into a job.
        HANDLE h = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process.processId()));
        if (h) {
            AssignProcessToJobObject(job, h);
            CloseHandle(h);
        }
    }
    // A child stuck without using CPU ends as well.
    QDeadlineTimer deadline(qint64(cpuSeconds) * 2000);
    // Output can still be waiting after the child has ended, so the loop needs both an ended
    // process and an empty buffer.
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished(5000);
            break;
        }
        // The short wait brings the loop back to the deadline test even when the child writes
        // nothing.
        process.waitForReadyRead(100);
        const QByteArray chunk = process.readAllStandardOutput();
        // The test comes before the append, so the kept output never exceeds `maxOutput`. With a
        // limit of 1000, 900 bytes held and 200 arriving, the new piece is dropped and the child
        // killed.
        if (run.output.size() + chunk.size() > maxOutput) {
            run.overflow = true;
            process.kill();
            process.waitForFinished(5000);
            break;
        }
        run.output.append(chunk);
        if (process.state() == QProcess::NotRunning && process.bytesAvailable() == 0)
            break;
    }
    process.waitForFinished(5000);
    // Only codes below 256 count as the child's own answer; a code of 300 gives `exited` false and
    // `exitCode` -1. A run past the deadline is refused as well, whatever its code.
    run.exited = !deadline.hasExpired() && !run.overflow && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() < 256;
    run.exitCode = run.exited ? process.exitCode() : -1;
    if (job)
        CloseHandle(job);
    return run;
}

void runChildWork(const std::function<void(const ChildOutput &)> &work)
{
    // No message box for a crash: the parent tells the damaged file.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // This is the child's side of runInChild(): the work writes to standard output, which the
    // parent collects. Anything else printed there would end up in the result.
    work(ChildOutput(reinterpret_cast<qintptr>(GetStdHandle(STD_OUTPUT_HANDLE))));
    endChild(0);
}

// ---- Texts in GB2312 ---------------------------------------------------------

bool toGb2312Bytes(const QString &text, QByteArray &bytes)
{
    // Callers must go by the return value, because a refusal in the byte check below leaves the
    // converted bytes in place.
    bytes.clear();
    if (text.isEmpty())
        return true;
    const std::wstring w = text.toStdWString();
    BOOL lost = FALSE;
    // Code page 936 is GBK, which contains GB2312. This call measures and finds characters GBK
    // lacks; the explicit length keeps a closing zero out of the count.
    const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, w.c_str(), int(w.size()), nullptr, 0, nullptr, &lost);
    if (n <= 0 || lost)
        return false;
    bytes.resize(n);
    WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, w.c_str(), int(w.size()), bytes.data(), n, nullptr, nullptr);
    // GBK beyond GB2312 (and the euro's single byte) is refused.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Bytes below 0x80 are ASCII and stand alone. Otherwise lead must be A1 to F7 and trail A1
        // to FE: B0 A1 passes, while 81 40 fails at its lead byte.
        const auto lead = quint8(bytes.at(i));
        if (lead < 0x80)
            continue;
        if (i + 1 >= bytes.size() || lead < 0xA1 || lead > 0xF7)
            return false;
        // Stepping `i` here consumes the trail byte, so the next round starts at a new character.
        const auto trail = quint8(bytes.at(++i));
        if (trail < 0xA1 || trail > 0xFE)
            return false;
    }
    return true;
}

// ---- Texts in Windows code pages ----------------------------------------------

bool toCodePageBytes(const QString &text, int codePage, QByteArray &bytes)
{
    bytes.clear();
    // Page 0 would mean the machine's own default and give different bytes on different machines.
    // The test precedes the empty-text case, so a bad page fails even with nothing to convert.
    if (codePage <= 0 || !IsValidCodePage(UINT(codePage)))
        return false;
    if (text.isEmpty())
        return true;
    const std::wstring w = text.toStdWString();
    BOOL lost = FALSE;
    const int n =
        WideCharToMultiByte(UINT(codePage), WC_NO_BEST_FIT_CHARS, w.c_str(), int(w.size()), nullptr, 0, nullptr, &lost);
    if (n <= 0 || lost)
        return false;
    bytes.resize(n);
    WideCharToMultiByte(UINT(codePage), WC_NO_BEST_FIT_CHARS, w.c_str(), int(w.size()), bytes.data(), n, nullptr,
                        nullptr);
    return true;
}

bool fromCodePageBytes(const QByteArray &bytes, int codePage, QString &text)
{
    text.clear();
    if (codePage <= 0 || !IsValidCodePage(UINT(codePage)))
        return false;
    if (bytes.isEmpty())
        return true;
    // With no flags set, malformed bytes become substitute characters instead of an error, so true
    // does not prove that the bytes were well formed.
    const int n = MultiByteToWideChar(UINT(codePage), 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    if (n <= 0)
        return false;
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(UINT(codePage), 0, bytes.constData(), int(bytes.size()), w.data(), n);
    text = QString::fromStdWString(w);
    return true;
}

// ---- Where the books live --------------------------------------------------

QString dataFolderFor(const QString &programFolder, const QString &vendorFolder)
{
    // Installed under Program Files (32- or 64-bit), where users may not
    // write: the books go to the machine's shared application data.
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(programFolder)).toLower() + QLatin1Char('/');
    bool underProgramFiles = false;
    // In a 32-bit program the first variable names the 32-bit folder, and ProgramW6432 still gives
    // the 64-bit one.
    for (const char *variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()
            && folder.startsWith(QDir::cleanPath(QDir::fromNativeSeparators(value)).toLower() + QLatin1Char('/')))
            underProgramFiles = true;
    }
    const QString programData = qEnvironmentVariable("ProgramData");
    // With ProgramData at C:/ProgramData, a program in C:/Program Files/App gets C:/ProgramData,
    // the vendor folder and then data, while one in D:/App gets D:/App/data. The folder is only
    // named here, not created.
    if (underProgramFiles && !programData.isEmpty())
        return QDir::fromNativeSeparators(programData) + QLatin1Char('/') + vendorFolder + QStringLiteral("/data");
    return programFolder + QStringLiteral("/data");
}

} // namespace jxc::platform
