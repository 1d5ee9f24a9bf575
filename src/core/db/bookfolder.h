// Where the books may live and who may read them.
//
// Several programs share an account set through SQLite's write-ahead log,
// whose shared-memory index works only between the processes of one
// machine. On a network file system (NFS, SMB/CIFS, sshfs and other FUSE
// mounts) its locking does not hold and the books can be corrupted, so no
// account set or master database is opened or created in such a folder.
//
// The books hold the operators' password hashes and the payment gateway's
// key: the data folder is kept owner-only (0700), and every database file,
// its -wal and -shm files, every backup and every restored set owner-only
// (0600), whatever the umask of the process.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace jxc {

// What is known of the file system that holds a path.
struct FileSystemInfo {
    bool known = false;  // false when statfs failed: the type is unknown
    qint64 magic = 0;    // statfs f_type
    QString mountType;   // the mount's type in /proc/self/mountinfo ("fuse.sshfs", "fuseblk", "ext4"...)
};
// The file system of `path` after symbolic links are resolved: the file
// itself when it exists, else the nearest existing folder above it.
FileSystemInfo fileSystemOf(const QString &path);
// The statfs f_type of fileSystemOf(path); 0 when unknown.
qint64 fileSystemType(const QString &path);
// Test hooks. The lookup is given the resolved path and answers in place of
// statfs and the mount table; setFileSystemTypeForTest makes every path
// report `type`. std::nullopt / an empty function give the real answer again.
void setFileSystemLookupForTest(std::function<FileSystemInfo(const QString &resolvedPath)> lookup);
void setFileSystemTypeForTest(std::optional<qint64> type);

// The name of a network file-system type ("NFS", "SMB/CIFS"...); '' for a
// local one. FUSE is decided by the mount's type: a block-device mount
// ("fuseblk": ntfs-3g, exFAT on a local disk) is local, every other FUSE
// mount ("fuse.sshfs", "fuse.glusterfs"...) is not.
QString networkFileSystemName(qint64 type, const QString &mountType = QString());

// Why a database in `folder` on the network file system `fsName` is refused,
// and what works instead.
QString networkFolderText(const QString &folder, const QString &fsName);

// '' when the database at `path` may be opened or created there, otherwise
// why not: networkFolderText of its folder, or that its file system could
// not be told (an unknown one is not trusted).
QString networkFolderRefusal(const QString &path);
// Throws AppError with networkFolderRefusal when it is not ''.
void requireLocalDatabaseFolder(const QString &path);

// Read and write for the owner only: 0600 for a file, 0700 for a folder.
// Files that do not exist, or that belong to another user, are left alone.
void makeOwnerOnlyFile(const QString &path);
// The database file with its -wal, -shm and -journal files.
void makeOwnerOnlyDatabase(const QString &path);
// Creates the folder (and its missing parents) when needed; the folder
// itself is made owner-only.
void makeOwnerOnlyFolder(const QString &folder);

} // namespace jxc
