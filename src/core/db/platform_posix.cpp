// The platform interface the Linux way: lstat and chmod, open-file-
// description locks, statfs with /proc/self/mountinfo, kill(pid, 0), poll,
// fork with rlimits.
#include "core/db/platform.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace jxc::platform {

namespace {

// The seconds are widened to 64 bits before the multiplication, so the product does not overflow
// where time_t is 32 bits wide. 2 s and 5 ns give 2000000005.
qint64 nanoseconds(const struct timespec &t) { return qint64(t.tv_sec) * 1000000000LL + qint64(t.tv_nsec); }

// Whether Link can come out depends on who filled `st`: lstat describes a link itself, stat and
// fstat the file behind it.
FileFacts factsOf(const struct stat &st)
{
    FileFacts f;
    f.kind = S_ISREG(st.st_mode) ? FileKind::Regular
        : S_ISDIR(st.st_mode)    ? FileKind::Folder
        : S_ISLNK(st.st_mode)    ? FileKind::Link
                                 : FileKind::Other;
    f.ownedByMe = st.st_uid == ::geteuid();
    f.size = qint64(st.st_size);
    f.mtimeNs = nanoseconds(st.st_mtim);
    f.ctimeNs = nanoseconds(st.st_ctim);
    f.fileId = qint64(st.st_ino);
    f.volumeId = qint64(st.st_dev);
    return f;
}

// Reads errno, so it has to run straight after the failed call. Only ENOENT counts as Missing; a
// folder that may not be searched (EACCES) gives Unknown, so a caller does not take an unreadable
// file for an absent one.
FileFacts lookedUp(int rc)
{
    FileFacts f;
    f.kind = rc != 0 && errno == ENOENT ? FileKind::Missing : FileKind::Unknown;
    return f;
}

int fdOf(qintptr handle) { return int(handle); }

} // namespace

FileFacts linkFacts(const QString &path)
{
    struct stat st {};
    const int rc = ::lstat(QFile::encodeName(path).constData(), &st);
    return rc == 0 ? factsOf(st) : lookedUp(rc);
}

// A link that leads nowhere is Missing here, since stat follows it and fails with ENOENT, while
// linkFacts reports the same path as Link.
FileFacts fileFacts(const QString &path)
{
    struct stat st {};
    const int rc = ::stat(QFile::encodeName(path).constData(), &st);
    return rc == 0 ? factsOf(st) : lookedUp(rc);
}

QByteArray pathForCLibrary(const QString &path) { return QFile::encodeName(path); }

bool replaceFile(const QString &from, const QString &to)
{
    // rename swaps the name in one step within one file system. Across two it fails (EXDEV) and
    // nothing is copied instead.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void restrictToOwner(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || st.st_uid != ::geteuid())
        return;
    // A link or a device gets 0 and is left as it is, which matters because chmod would follow a
    // link. A file at 0644 is set to 0600; one already at 0600 costs no call.
    const mode_t wanted = S_ISDIR(st.st_mode) ? 0700 : S_ISREG(st.st_mode) ? 0600 : 0;
    if (wanted != 0 && (st.st_mode & 0777) != wanted)
        ::chmod(name.constData(), wanted);
}

// ---- NativeFile ---------------------------------------------------------

NativeFile::~NativeFile() { close(); }

NativeFile::NativeFile(NativeFile &&other) noexcept : m_handle(other.m_handle), m_missing(other.m_missing)
{
    // The source gives its handle up, or both destructors would close the same descriptor.
    other.m_handle = kInvalid;
}

NativeFile &NativeFile::operator=(NativeFile &&other) noexcept
{
    // Without this test an object assigned to itself would close its own handle and end up not
    // open.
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
        ::close(fdOf(m_handle));
    // Marked invalid so that a second close does nothing: the system may have given the same
    // number to another file by then.
    m_handle = kInvalid;
}

NativeFile NativeFile::openForReading(const QString &path, bool followLinks)
{
    NativeFile file;
    // O_NONBLOCK lets the open of a pipe return without a writer at the other end. O_NOFOLLOW
    // refuses a link only as the last part of the path; links among the folders above it are still
    // followed.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        file.m_missing = errno == ENOENT;
        return file;
    }
    struct stat st {};
    // The kind is asked of the open descriptor, not of the path, so the answer holds for the very
    // file that was opened. A folder or pipe is closed again and leaves `missing` false, because
    // something does exist there.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return file;
    }
    file.m_handle = fd;
    return file;
}

NativeFile NativeFile::createForWriting(const QString &path)
{
    NativeFile file;
    // With O_NOFOLLOW a link at this path makes the open fail, where O_TRUNC would otherwise empty
    // the file it leads to.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                          0600);
    if (fd >= 0)
        file.m_handle = fd;
    return file;
}

// Failure is -1, so that an empty file (0) can be told from one that could not be asked.
qint64 NativeFile::size() const
{
    struct stat st {};
    if (!isOpen() || ::fstat(fdOf(m_handle), &st) != 0)
        return -1;
    return qint64(st.st_size);
}

FileFacts NativeFile::facts() const
{
    struct stat st {};
    if (!isOpen() || ::fstat(fdOf(m_handle), &st) != 0)
        return FileFacts{FileKind::Unknown};
    return factsOf(st);
}

// pread may return less than was asked, so the loop goes on until the length is reached or a read
// returns 0 at the end of the file. From offset 80 of a 100-byte file, a request for 50 reads 20,
// then 0, and returns 20. An error after some bytes still gives -1.
qint64 NativeFile::readAt(qint64 offset, char *buffer, qint64 length) const
{
    if (!isOpen())
        return -1;
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fdOf(m_handle), buffer + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

// Either the whole length is written or the result is false, in which case the first part may
// already be in the file. There is no test for an open handle: pwrite itself fails on descriptor
// -1.
bool NativeFile::writeAt(qint64 offset, const char *data, qint64 length) const
{
    while (length > 0) {
        const ssize_t n = ::pwrite(fdOf(m_handle), data, size_t(length), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        offset += n;
        length -= n;
    }
    return true;
}

bool NativeFile::truncate(qint64 length) const { return ::ftruncate(fdOf(m_handle), off_t(length)) == 0; }

namespace {

// F_OFD_SETLK does not wait: a conflicting lock makes it fail at once. A length of 0 would mean
// from `start` to the end of the file, however far it grows.
bool ofdLock(int fd, short type, qint64 start, qint64 length)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(start);
    lock.l_len = off_t(length);
    // The kernel refuses an open-file-description lock request whose l_pid is not 0.
    lock.l_pid = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

// SQLite's unix locks are POSIX advisory locks: a shared lock is a read
// lock; open-file-description locks conflict with them and stay with this
// handle (a process-wide POSIX lock would be dropped when SQLite closes any
// descriptor of the file).
bool NativeFile::lockRange(qint64 start, qint64 length, bool exclusive) const
{
    // A write lock needs a descriptor open for writing and a read lock one open for reading, so an
    // exclusive lock fails on a handle from openForReading.
    return isOpen() && ofdLock(fdOf(m_handle), exclusive ? F_WRLCK : F_RDLCK, start, length);
}

void NativeFile::unlockRange(qint64 start, qint64 length) const
{
    if (isOpen())
        ofdLock(fdOf(m_handle), F_UNLCK, start, length);
}

bool NativeFile::writeLockedByOther(qint64 byte) const
{
    struct flock lock {};
    // Asks whether a read lock could be placed. Only a write lock stands against that, so other
    // readers do not count, nor do locks held through this handle itself. The kernel sets l_type
    // to F_UNLCK when nothing is in the way.
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(byte);
    lock.l_len = 1;
    lock.l_pid = 0;
    if (!isOpen() || ::fcntl(fdOf(m_handle), F_OFD_GETLK, &lock) != 0)
        return true;  // not known: taken as held
    return lock.l_type != F_UNLCK;
}

bool NativeFile::pendingLockIsExclusive() { return false; }

// ---- The file system ------------------------------------------------------

namespace {

constexpr qint64 kFuseMagic = 0x65735546;  // FUSE_SUPER_MAGIC: told apart by the mount's type

// Undoes the octal escapes (\040 for a blank) of /proc/self/mountinfo.
QString unescapedMountField(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash. "my\040disk" takes 040 as octal, which is
        // 32, the blank, and becomes "my disk"; anything that is no octal number is copied as it
        // stands.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(c));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return QFile::decodeName(out);
}

// The type of the mount that holds `path` (the longest mount point above
// it; a later mount over the same point wins).
QString mountTypeOf(const QString &path)
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString best;
    qsizetype bestLength = -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of fields before the lone "-" varies from line to line, so the type is found
        // from the dash and not by a fixed place. The mount point comes before them and is always
        // the fifth field.
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size())
            continue;
        const QString point = unescapedMountField(fields.at(4));
        // The added slash keeps a mount at /mnt/a from claiming /mnt/ab. The root is tested by
        // itself, since "/" with a slash added would match no ordinary path.
        const bool holds = point == QLatin1String("/") || path == point
            || path.startsWith(point + QLatin1Char('/'));
        // For /mnt/a/x the root matches with length 1 and /mnt/a with length 6, which replaces it.
        // The >= lets a later line of equal length win.
        if (holds && point.size() >= bestLength) {
            bestLength = point.size();
            best = QString::fromLatin1(fields.at(dash + 1));
        }
    }
    return best;
}

} // namespace

VolumeFacts volumeOf(const QString &resolvedPath)
{
    VolumeFacts info;
    struct statfs fs {};
    if (::statfs(QFile::encodeName(resolvedPath).constData(), &fs) != 0)
        return info;
    info.known = true;
    // f_type is signed on some platforms: the magic numbers are 32-bit.
    info.magic = qint64(quint32(fs.f_type));
    // File systems run through FUSE share this one magic, so only for them is the mount table
    // read; for others mountType stays empty.
    if (info.magic == kFuseMagic)
        info.mountType = mountTypeOf(resolvedPath);
    return info;
}

// ---- Processes ------------------------------------------------------------

bool processIsRunning(qint64 pid)
{
    // To kill, 0 and negative numbers mean process groups or every process, so they would be
    // answered for something other than one process.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only checks. EPERM means the process exists but belongs to
    // another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool waitReadable(qintptr socket, int ms)
{
    pollfd p{int(socket), POLLIN, 0};
    // A timeout (0) and an interrupted wait both count as true, so true does not promise that
    // there is data: the caller has to look, and to keep its own deadline. A negative `ms` would
    // wait without limit.
    return ::poll(&p, 1, ms) >= 0 || errno == EINTR;
}

// The descriptor is not closed, so its number stays with the connection that owns it and cannot
// pass to another file while the line watch and the statement's thread still hold it.
void shutdownSocket(qintptr socket) { ::shutdown(int(socket), SHUT_RDWR); }

// ---- Work in a child process ------------------------------------------------

void ChildOutput::write(const char *data, qint64 length, int failCode) const
{
    while (length > 0) {
        const ssize_t n = ::write(int(m_handle), data, size_t(length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            endChild(failCode);
        data += n;
        length -= n;
    }
}

// _exit skips static destructors and the flushing of stdio buffers. A forked child holds copies of
// both: exit could write the parent's buffered text a second time, or join threads that fork did
// not copy.
void endChild(int code) { ::_exit(code); }

namespace {

// The address space the program has now; the child may add its limit to it.
rlim_t currentAddressSpace()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The first field is the total size in pages: 50000 pages of 4096 bytes are 204800000 bytes. A
    // result of 0 means not known.
    const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
    return rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

ChildRun runInChild(const QString &, const QStringList &, const std::function<void(const ChildOutput &)> &work,
                    int cpuSeconds, qint64 extraMemory, qint64 maxOutput)
{
    ChildRun run;
    // RLIMIT_AS counts the whole address space, and the child starts with all of the parent's.
    // With 200 MB in use and 64 MB extra the limit is 264 MB; the extra alone would leave the
    // child no room to allocate.
    const rlim_t memoryLimit = currentAddressSpace() + rlim_t(extraMemory);
    int fds[2];
    if (::pipe(fds) != 0) {
        run.error = QString::fromLocal8Bit(std::strerror(errno));
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    // Only the thread that called fork exists in the child. A lock another thread held at that
    // moment stays locked here, so `work` must not wait for one.
    if (pid == 0) {
        ::close(fds[0]);
        // A crash ends the child at once: handlers of the program (a crash
        // report, a backtrace) have no business here.
        for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU, SIGALRM, SIGPIPE})
            ::signal(sig, SIG_DFL);
        struct rlimit cpu = {rlim_t(cpuSeconds), rlim_t(cpuSeconds)};
        ::setrlimit(RLIMIT_CPU, &cpu);
        // Equal values mean the current size could not be read, and then no memory limit is set.
        if (memoryLimit > rlim_t(extraMemory)) {
            struct rlimit memory = {memoryLimit, memoryLimit};
            ::setrlimit(RLIMIT_AS, &memory);
        }
        // A child stuck without using CPU ends as well.
        ::alarm(unsigned(cpuSeconds) * 2);
        work(ChildOutput(fds[1]));
        // Reached when `work` returns without ending the child; otherwise the child would run on
        // into the parent's code below.
        endChild(0);
    }
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now: while it stayed open, the read below
    // would never see the end of the pipe.
    run.started = true;
    // Read the pipe to its end (the child blocks when it is full).
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Tested before appending, so the output never exceeds the limit. With a limit of 100000
        // and 65536 bytes held, a further 40000 are dropped whole and the child is killed; exactly
        // 100000 would pass.
        if (run.output.size() + n > maxOutput) {
            run.overflow = true;
            ::kill(pid, SIGKILL);
            break;
        }
        run.output.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    // Collects the ended child, which would otherwise remain as a zombie, and repeats when a
    // signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exited = WIFEXITED(status);
    // A child ended by a signal (a crash, the CPU limit, the alarm, the kill above) has no exit
    // code and gets -1.
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

void runChildWork(const std::function<void(const ChildOutput &)> &work)
{
    work(ChildOutput(STDOUT_FILENO));
    endChild(0);
}

// ---- Texts in GB2312 ---------------------------------------------------------

bool toGb2312Bytes(const QString &text, QByteArray &bytes)
{
    QStringEncoder enc("GB2312");
    // The conversion takes place in this assignment, so hasError means something only afterwards.
    // `bytes` is overwritten even when the result is false.
    bytes = enc.encode(text);
    return enc.isValid() && !enc.hasError();
}

// ---- Texts in Windows code pages ----------------------------------------------

namespace {

// ICU's name of a Windows code page.
QByteArray codePageName(int codePage)
{
    switch (codePage) {
    case 936:
        return "GBK";
    case 950:
        return "Big5";
    case 932:
        return "Shift_JIS";
    default:
        // 1252 becomes "windows-1252". A number the converter library does not know yields a name
        // it rejects, which the callers notice through isValid.
        return "windows-" + QByteArray::number(codePage);
    }
}

} // namespace

bool toCodePageBytes(const QString &text, int codePage, QByteArray &bytes)
{
    QStringEncoder enc(codePageName(codePage).constData());
    if (!enc.isValid())
        return false;
    bytes = enc.encode(text);
    return !enc.hasError();
}

bool fromCodePageBytes(const QByteArray &bytes, int codePage, QString &text)
{
    QStringDecoder dec(codePageName(codePage).constData());
    if (!dec.isValid())
        return false;
    // No test of hasError here: bytes that stand for no character are replaced in the text and do
    // not make the call fail.
    text = dec.decode(bytes);
    return true;
}

// ---- Where the books live --------------------------------------------------

QString dataFolderFor(const QString &programFolder, const QString &)
{
    // The path is only put together, neither created nor checked: /opt/books gives
    // /opt/books/data.
    return programFolder + QStringLiteral("/data");
}

} // namespace jxc::platform
