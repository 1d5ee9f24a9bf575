/*
 * Decides whether a role may do something by reading one group column of jxc_role and testing
 * characters of it, and appends rows to the operation log. Group names go through checkedGroup
 * before they enter SQL text, because a column name cannot be bound as a parameter. hasRight and
 * hasAnyRight take the role from ctx().gRoleSn; checkRight builds on them and shows the refusal
 * through prompt().
 */
#include "core/base/rights.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"

namespace jxc {

const QStringList &rightGroups()
{
    static const QStringList groups = {QStringLiteral("cggl"), QStringLiteral("xsgl"), QStringLiteral("kcgl"),
                                       QStringLiteral("wlzk"), QStringLiteral("tjgl"), QStringLiteral("rcgl"),
                                       QStringLiteral("qtcz")};
    return groups;
}

bool isRightGroup(const QString &group) { return rightGroups().contains(group); }

namespace {

// Trims and lower-cases before the lookup, so " CGGL " is accepted as "cggl", while isRightGroup
// alone wants the exact form. Callers must put the returned name into the SQL, not their own
// argument.
QString checkedGroup(const QString &group)
{
    const QString g = group.trimmed().toLower();
    if (!isRightGroup(g))
        throw AppError(QStringLiteral("未知的权限组：%1").arg(group));
    return g;
}

bool granted(const QString &rights, int position)
{
    // With rights "0110", position 2 reads index 1 and is granted, while position 5 lies past the
    // end and is refused. The range tests come first because at() needs a valid index.
    return position >= 1 && position <= rights.size() && rights.at(position - 1) == QLatin1Char('1');
}

bool anyGranted(const QString &rights, const QList<int> &positions)
{
    for (int p : positions)
        if (granted(rights, p))
            return true;
    return false;
}

QString roleRights(const QString &group)
{
    const QString g = checkedGroup(group);
    return db::getSqlValue(QStringLiteral("select %1 from jxc_role where r_sn=?").arg(g), {ctx().gRoleSn});
}

} // namespace

bool hasRight(const QString &group, int position) { return granted(roleRights(group), position); }

QString roleRightsColumn(const QString &group)
{
    // The "?" stays open: the caller binds the role's r_sn at the place this column takes among
    // its own parameters.
    return QStringLiteral("(select %1 from jxc_role where r_sn=?)").arg(checkedGroup(group));
}

bool rightGranted(const QString &rights, int position) { return granted(rights, position); }

bool hasAnyRight(const QString &group, const QList<int> &positions)
{
    return anyGranted(roleRights(group), positions);
}

bool hasAdminRight(const QString &group, int position, const QString &adminName)
{
    const QString g = checkedGroup(group);
    const QString rights = db::getSqlValue(
        QStringLiteral("select a.%1 from jxc_role a,jxc_admin b where a.r_sn=b.r_sn and b.a_name=?").arg(g),
        {adminName});
    return granted(rights, position);
}

QString refusalText(const QString &item)
{
    QString text = QStringLiteral("您没有权限进行") + item;
    if (!text.endsWith(QStringLiteral("！")))
        text += QStringLiteral("！");
    return text;
}

void dispMsg(const QString &item)
{
    prompt().information(refusalText(item), kTitleSystem, PromptIcon::Information);
}

bool checkRight(const QString &group, const QList<int> &positions, const QString &item)
{
    // An empty list of positions grants nothing, so it ends in the refusal box.
    if (hasAnyRight(group, positions))
        return true;
    dispMsg(item);
    return false;
}

bool checkRight(const QString &group, int position, const QString &item)
{
    return checkRight(group, QList<int>{position}, item);
}

QString logTimeText(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString logTimeText() { return logTimeText(QDateTime::currentDateTime()); }

void writeLog(const QString &note)
{
    // The note is bound as a value, so quotes in it need no escaping.
    db::execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values (?,?,?)"),
                {logTimeText(), ctx().gAdminName, note});
}

} // namespace jxc
