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
#include <optional>

namespace jxc {

// The file-system type (statfs f_type) of the folder that holds `path` (the
// nearest existing folder when `path` does not exist yet); 0 when unknown.
qint64 fileSystemType(const QString &path);
// Test hook: every path reports `type`; std::nullopt gives the real answer again.
void setFileSystemTypeForTest(std::optional<qint64> type);

// The name of a network file-system type ("NFS", "SMB/CIFS", "FUSE"...);
// '' for a local one.
QString networkFileSystemName(qint64 type);

// Why a database in `folder` on the network file system `fsName` is refused,
// and what works instead.
QString networkFolderText(const QString &folder, const QString &fsName);

// '' when the database at `path` may be opened or created there, otherwise
// networkFolderText of its folder.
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
