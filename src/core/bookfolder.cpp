/*
 * Tells from the statfs type whether a database path lies on a network file system, and narrows
 * the permissions of database files and folders. A path check climbs to the nearest existing
 * folder, reads its type, looks the type up in a table and, on a match, builds the refusal text
 * that requireLocalDatabaseFolder throws. A type that is unknown or not in the table counts as
 * local. The permission helpers return nothing, so a caller is not told when a mode was left as it
 * was.
 */
#include "core/bookfolder.h"

#include "core/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <sys/statfs.h>

namespace jxc {

namespace {

std::optional<qint64> g_typeForTest;

// statfs f_type values of the file systems that share files between machines.
struct NetworkType {
    // 64 bits wide so that values above the signed 32-bit range, such as 0xFF534D42, stay positive
    // and equal the zero-extended f_type.
    qint64 magic;
    const char *name;
};
constexpr NetworkType kNetworkTypes[] = {
    {0x6969, "NFS"},                  // NFS_SUPER_MAGIC
    {0x517B, "SMB/CIFS"},             // SMB_SUPER_MAGIC
    {0xFF534D42, "SMB/CIFS"},         // CIFS_MAGIC_NUMBER
    {0xFE534D42, "SMB/CIFS"},         // SMB2_MAGIC_NUMBER
    {0x65735546, "FUSE"},             // FUSE_SUPER_MAGIC (sshfs and the others)
    {0x564C, "NCP"},                  // NCP_SUPER_MAGIC
    {0x73757245, "Coda"},             // CODA_SUPER_MAGIC
    {0x5346414F, "AFS"},              // AFS_SUPER_MAGIC
    {0x6B414653, "AFS"},              // AFS_FS_MAGIC
    {0x00C36400, "Ceph"},             // CEPH_SUPER_MAGIC
    {0x01021997, "9P"},               // V9FS_MAGIC
    {0x47504653, "GPFS"},
    {0x0BD00BD0, "Lustre"},
};

// Climbs from the path until a folder exists, since statfs needs one: for /data/new/a.db with only
// /data present, it tries /data/new and returns /data.
QString existingFolderOf(const QString &path)
{
    QFileInfo info(path);
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        // The root is its own parent; without this stop the loop would not end.
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

} // namespace

qint64 fileSystemType(const QString &path)
{
    if (g_typeForTest)
        return *g_typeForTest;
    struct statfs fs {};
    // A failed statfs gives 0, which matches no table entry, so the path is not refused.
    if (statfs(QFile::encodeName(existingFolderOf(path)).constData(), &fs) != 0)
        return 0;
    // f_type is signed on some platforms: the magic numbers are 32-bit.
    return qint64(quint32(fs.f_type));
}

void setFileSystemTypeForTest(std::optional<qint64> type) { g_typeForTest = type; }

QString networkFileSystemName(qint64 type)
{
    for (const NetworkType &t : kNetworkTypes)
        if (t.magic == type)
            return QString::fromLatin1(t.name);
    return QString();
}

QString networkFolderText(const QString &folder, const QString &fsName)
{
    return QStringLiteral("帐套数据文件夹在网络文件系统（%1）上，不能在这里打开或建立帐套：\r\n%2\r\n\r\n"
                          "帐套由同一台电脑上的程序共同使用，网络文件夹不能为多台电脑正确加锁，"
                          "多台电脑同时使用会损坏帐套数据。\r\n"
                          "请把程序和数据文件夹放在本机的磁盘上；同一台电脑上可以同时运行多个程序使用同一帐套。")
        .arg(fsName, QDir::toNativeSeparators(folder));
}

QString networkFolderRefusal(const QString &path)
{
    const QString name = networkFileSystemName(fileSystemType(path));
    if (name.isEmpty())
        return QString();
    // The text names the path's immediate parent, even when the type was read from a folder
    // further up.
    return networkFolderText(QFileInfo(path).absolutePath(), name);
}

void requireLocalDatabaseFolder(const QString &path)
{
    const QString refusal = networkFolderRefusal(path);
    if (!refusal.isEmpty())
        throw AppError(refusal);
}

void makeOwnerOnlyFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at a symbolic link itself, so a link fails the regular-file test and chmod,
    // which follows links, never reaches its target.
    if (lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
        return;
    if ((st.st_mode & 0777) != 0600)
        chmod(name.constData(), 0600);
}

void makeOwnerOnlyDatabase(const QString &path)
{
    // Companion files that do not exist fail lstat in makeOwnerOnlyFile and are skipped.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        makeOwnerOnlyFile(path + QLatin1String(suffix));
}

void makeOwnerOnlyFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    // Succeeds as well when the folder already exists. Parents created here keep the mode they
    // were given; only the last folder is narrowed below.
    QDir().mkpath(folder);
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    if (lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return;
    if ((st.st_mode & 0777) != 0700)
        chmod(name.constData(), 0700);
}

} // namespace jxc
