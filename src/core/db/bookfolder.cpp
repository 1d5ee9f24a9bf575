/*
 * Decides whether an account-set path lies on a file system that may hold it, and narrows access
 * to database files and folders to their owner. A path is first resolved through its links to
 * something that exists; the platform layer, or a lookup installed by a test, then reports the
 * file system there. That report becomes either an empty string, meaning acceptable, or a refusal
 * text, which requireLocalDatabaseFolder throws as AppError. The owner-only routines are
 * independent of that check and report no failure to their caller.
 */
#include "core/db/bookfolder.h"

#include "core/db/db.h"
#include "core/db/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace jxc {

namespace {

// While set, this replaces the platform query in fileSystemOf; an empty function restores it.
std::function<FileSystemInfo(const QString &)> g_lookupForTest;

// statfs f_type values of the file systems that share files between machines.
struct NetworkType {
    // Compared as 64 bits, so 0xFF534D42 must arrive as the positive 4283649346; a sign-extended
    // 32-bit value would match no row.
    qint64 magic;
    const char *name;
};
constexpr qint64 kFuseMagic = 0x65735546;  // FUSE_SUPER_MAGIC: decided by the mount's type
constexpr NetworkType kNetworkTypes[] = {
    {0x6969, "NFS"},                  // NFS_SUPER_MAGIC
    {0x517B, "SMB/CIFS"},             // SMB_SUPER_MAGIC
    {0xFF534D42, "SMB/CIFS"},         // CIFS_MAGIC_NUMBER
    {0xFE534D42, "SMB/CIFS"},         // SMB2_MAGIC_NUMBER
    {0x564C, "NCP"},                  // NCP_SUPER_MAGIC
    {0x73757245, "Coda"},             // CODA_SUPER_MAGIC
    {0x5346414F, "AFS"},              // AFS_SUPER_MAGIC
    {0x6B414653, "AFS"},              // AFS_FS_MAGIC
    {0x00C36400, "Ceph"},             // CEPH_SUPER_MAGIC
    {0x01021997, "9P"},               // V9FS_MAGIC
    {0x47504653, "GPFS"},
    {0x0BD00BD0, "Lustre"},
    {0x786F4256, "vboxsf"},           // VirtualBox shared folders
    {0x7461636F, "OCFS2"},
    {0x01161970, "GFS2"},
    {0x20030528, "OrangeFS"},
    {0x19830326, "BeeGFS"},
};

// Climbs until a folder exists: for /data/a/b/x.db with only /data present it tries /data/a/b,
// then /data/a, and returns /data.
QString existingFolderOf(const QString &path)
{
    QFileInfo info(path);
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        // A root is its own parent, so without this stop a missing root would loop forever.
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

// The path with its symbolic links resolved: the file itself when it is
// there (a link to a file on a network folder is on that folder), else the
// nearest existing folder.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    const QString folder = existingFolderOf(path);
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

} // namespace

FileSystemInfo fileSystemOf(const QString &path)
{
    const QString resolved = resolvedPath(path);
    // The test lookup also receives the resolved path, so link handling still runs under test.
    if (g_lookupForTest)
        return g_lookupForTest(resolved);
    const platform::VolumeFacts volume = platform::volumeOf(resolved);
    return FileSystemInfo{volume.known, volume.magic, volume.mountType};
}

qint64 fileSystemType(const QString &path)
{
    const FileSystemInfo info = fileSystemOf(path);
    // 0 matches no row of kNetworkTypes and so reads like a local disk; networkFolderRefusal
    // therefore tests `known` itself.
    return info.known ? info.magic : 0;
}

void setFileSystemLookupForTest(std::function<FileSystemInfo(const QString &)> lookup)
{
    g_lookupForTest = std::move(lookup);
}

void setFileSystemTypeForTest(std::optional<qint64> type)
{
    if (!type) {
        g_lookupForTest = nullptr;
        return;
    }
    const qint64 magic = *type;
    // The mount type is left empty, so setting the FUSE magic here yields the plain name "FUSE".
    g_lookupForTest = [magic](const QString &) { return FileSystemInfo{true, magic, QString()}; };
}

// An empty result means the type is not treated as a network one. With the FUSE magic,
// "fuse.sshfs" gives "FUSE sshfs", "fuse" gives "FUSE", and "fuseblk", a mount backed by a block
// device, gives empty.
QString networkFileSystemName(qint64 type, const QString &mountType)
{
    if (type == kFuseMagic) {
        if (mountType == QLatin1String("fuseblk"))
            return QString();
        const QString subtype = mountType.startsWith(QLatin1String("fuse.")) ? mountType.mid(5) : QString();
        return subtype.isEmpty() ? QStringLiteral("FUSE") : QStringLiteral("FUSE %1").arg(subtype);
    }
    for (const NetworkType &t : kNetworkTypes)
        if (t.magic == type)
            return QString::fromLatin1(t.name);
    return QString();
}

QString networkFolderText(const QString &folder, const QString &fsName)
{
    // Both values go into one arg() call, so a folder name containing "%1" is not itself
    // substituted.
    return QStringLiteral("帐套数据文件夹在网络文件系统（%1）上，不能在这里打开或建立帐套：\r\n%2\r\n\r\n"
                          "帐套由同一台电脑上的程序共同使用，网络文件夹不能为多台电脑正确加锁，"
                          "多台电脑同时使用会损坏帐套数据。\r\n"
                          "请把程序和数据文件夹放在本机的磁盘上；同一台电脑上可以同时运行多个程序使用同一帐套。")
        .arg(fsName, QDir::toNativeSeparators(folder));
}

QString networkFolderRefusal(const QString &path)
{
    const FileSystemInfo fs = fileSystemOf(path);
    // The folder the file is in after its links are resolved (the nearest
    // existing folder for a file still to be made).
    const QString resolved = resolvedPath(path);
    const QString folder = QFileInfo(path).exists() ? QFileInfo(resolved).absolutePath() : resolved;
    // An unknown file system is refused, and this must come before the name lookup, where an
    // unmatched magic would pass as local.
    if (!fs.known)
        return QStringLiteral("无法确定帐套数据文件夹所在的文件系统，不能在这里打开或建立帐套：\r\n%1\r\n\r\n"
                              "帐套只能放在本机的磁盘上（网络文件夹不能为多台电脑正确加锁）。请检查该文件夹是否可以访问。")
            .arg(QDir::toNativeSeparators(folder));
    const QString name = networkFileSystemName(fs.magic, fs.mountType);
    if (name.isEmpty())
        return QString();
    return networkFolderText(folder, name);
}

void requireLocalDatabaseFolder(const QString &path)
{
    const QString refusal = networkFolderRefusal(path);
    if (!refusal.isEmpty())
        throw AppError(refusal);
}

void makeOwnerOnlyFile(const QString &path)
{
    // Paths of another kind are left untouched, which lets callers name files that may not exist.
    if (platform::linkFacts(path).kind == platform::FileKind::Regular)
        platform::restrictToOwner(path);
}

void makeOwnerOnlyDatabase(const QString &path)
{
    // The empty suffix is the database itself; SQLite's write-ahead log and rollback journal can
    // hold the same page contents, so they need the same restriction.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        makeOwnerOnlyFile(path + QLatin1String(suffix));
}

void makeOwnerOnlyFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    // The result of mkpath is not used; the kind check below decides, so a folder that already
    // existed is restricted too.
    QDir().mkpath(folder);
    if (platform::linkFacts(folder).kind == platform::FileKind::Folder)
        platform::restrictToOwner(folder);
}

} // namespace jxc
