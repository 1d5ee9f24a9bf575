#include "admin/passworddialoglogic.h"

#include "core/base/context.h"
#include "core/base/password.h"
#include "core/base/prompt.h"
#include "core/db/db.h"

namespace jxc::admin {

bool PwdModiLogic::changePassword(const QString &current, const QString &newPassword, const QString &again)
{
    if (newPassword.trimmed() != again.trimmed()) {
        prompt().information(QStringLiteral("两次密码输入不一致，不能修改密码！"), kTitleSystem,
                             PromptIcon::Information);
        return false;
    }
    const std::optional<OperatorLogin> found = checkOperatorPassword(ctx().gAdminName, current);
    if (!found) {
        prompt().information(QStringLiteral("当前密码错误，不能修改密码！"), kTitleSystem, PromptIcon::Information);
        return false;
    }
    // The row whose password matched, by its code: names are unique only by
    // the operator windows' own test.
    // Another desk's long write is waited for with a note; an operator who
    // stops waiting reads why and keeps the old password.
    try {
        db::execSql(QStringLiteral("update jxc_admin set a_pwd=? where a_sn=? and a_name=?"),
                    {hashPassword(newPassword), found->sn, found->name});
    } catch (const AppError &e) {
        prompt().information(e.text(), kTitleSystem, PromptIcon::Information);
        return false;
    }
    prompt().information(QStringLiteral("密码修改成功！"), kTitleSystem, PromptIcon::Information);
    return true;
}

} // namespace jxc::admin
