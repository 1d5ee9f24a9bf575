// A set file checked before the program uses it, and the state of each set
// file that passed its check remembered in the master database (jxc_ztcheck)
// so that a file the program itself left clean is not read whole at every
// opening.
#pragma once

#include "core/sets/restore.h"

#include <QString>

namespace jxc {

// The check of an account-set file before the program uses it. The program
// remembers, in the master database (jxc_ztcheck), the state of each set file
// that passed its check and that it then closed cleanly itself (no
// write-ahead log with frames and no journal with bytes left beside it):
// size, modification and change time, inode and the header's change
// counter. A file found in exactly that state has its schema and header
// checked (FileCheckPurpose::Reopen) but its pages are not read again,
// except at every tenth opening since they were last read whole and when
// that is more than a week ago; any other file is checked whole for an
// opening, with the note kCheckingAccountSetText.
AccountSetFileCheck checkAccountSetBeforeUse(const QString &path);
// Closes the account-set connection. When its file passed its check at the
// opening and the program was the last to have it open (the close took the
// write-ahead log away), the file's state is remembered as checked.
void closeAccountSet();
// The file was found damaged (a database error said so): its remembered
// state is forgotten and this run does not remember it again, so the next
// opening reads it whole. The master database itself is never forgotten.
void forgetCleanState(const QString &path);

} // namespace jxc
