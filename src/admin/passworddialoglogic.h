// The operator's own password change (TF_PwdModi): the checks and the write.
#pragma once

#include <QString>

namespace jxc::admin {

class PwdModiLogic {
public:
    // OK of "修改密码" for the logged-in operator (ctx().gAdminName): the two
    // new passwords (trimmed) must agree and the current password must be
    // the operator's; then the new password is stored (as a fresh hash; an
    // empty one leaves the operator without a password) and the operator is
    // told "密码修改成功！". Every outcome is told to the operator. True when
    // changed.
    bool changePassword(const QString &current, const QString &newPassword, const QString &again);
};

} // namespace jxc::admin
