/*
 * Builds the list query and carries out adding, changing, deleting, copying and pasting operators.
 * Input is converted and checked first, with refusals shown to the user, and the writes then run
 * in one transaction per action. Other tables refer to operators by name or code, so renaming and
 * deleting also update the warehouses' operator lists and the skin table. A copy is held in
 * members until clearCopy, and pasting inserts a new row from them.
 */
#include "admin/adminlogic.h"

#include "core/base/context.h"
#include "core/base/password.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/books/numbering.h"
#include "core/db/db.h"

namespace jxc::admin {

namespace {

void refuse(const QString &text) { prompt().information(text, kTitleSystem, PromptIcon::Information); }

// The code decides whenever the login has one. The name, with letter case ignored, is only the
// fallback for a login without a code, and an empty login name matches nobody.
bool isLoggedInOperator(const QString &sn, const QString &name)
{
    const LoginContext &c = ctx();
    if (!c.gAdminSn.isEmpty())
        return sn == c.gAdminSn;
    return !c.gAdminName.isEmpty() && name.compare(c.gAdminName, Qt::CaseInsensitive) == 0;
}

} // namespace

QString OperatorLogic::listSql(const QString &key, QVariantList *binds)
{
    // The join is an inner one: an operator whose role code has no row in jxc_role is not listed.
    QString sql = QStringLiteral("select a.*,b.r_name from jxc_admin a,jxc_role b where a.r_sn=b.r_sn");
    const QString k = key.trimmed();
    if (!k.isEmpty()) {
        // Names are stored through makeSqlSafeValue; a key typed with
        // characters that the stricter conversion changes still finds them.
        sql += QStringLiteral(" and (%1 or %2 or %3)")
                   .arg(likeClause(QStringLiteral("a.a_name")), likeClause(QStringLiteral("a.a_name")),
                        likeClause(QStringLiteral("a.a_sn")));
        // The three values are bound in the order of the conditions above: name, name, code. They
        // are appended, so `binds` must come in empty. A key of blanks only adds neither condition
        // nor values.
        binds->append(likePattern(k, StoredAs::SqlSafeValue));
        binds->append(likePattern(k, StoredAs::SqlSafe));
        binds->append(likePattern(k, StoredAs::Plain));
    }
    return sql + QStringLiteral(" order by a.id");
}

ComboItems OperatorLogic::roleItems()
{
    return fillCodeComboBox(QStringLiteral("jxc_role"), QStringLiteral("r_name"), QStringLiteral("r_sn"),
                            QStringLiteral("id"));
}

// Gives nullopt when the row no longer exists, which the callers use as their existence test.
std::optional<OperatorRecord> OperatorLogic::record(qint64 id) const
{
    const QList<QVariantMap> rows =
        db::selectRows(QStringLiteral("select a_sn,a_name,r_sn,a_zreoje from jxc_admin where id=?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantMap &row = rows.first();
    return OperatorRecord{id, db::valueText(row.value(QStringLiteral("a_sn"))),
                          db::valueText(row.value(QStringLiteral("a_name"))).trimmed(),
                          db::valueText(row.value(QStringLiteral("r_sn"))),
                          row.value(QStringLiteral("a_zreoje")).toDouble()};
}

// Expects `storedName` already trimmed and converted, so the form that is tested is the form that
// is written. `ownId` is 0 for a new operator. It stops at the first failure, so the user sees one
// message at a time.
bool OperatorLogic::checkInput(const OperatorInput &input, const QString &storedName, qint64 ownId) const
{
    if (storedName.isEmpty()) {
        refuse(QStringLiteral("用户名称必须填写！"));
        return false;
    }
    // Blanks around the passwords do not count: " abc" and "abc " agree. Two empty fields agree as
    // well, which modifyOperator needs to keep the stored password.
    if (input.password.trimmed() != input.password2.trimmed()) {
        refuse(QStringLiteral("两次密码输入不一致！"));
        return false;
    }
    // A change leaves its own row out of the search, or saving without a new name would be refused
    // as a duplicate of itself.
    const QString taken = ownId == 0
        ? db::getSqlValue(QStringLiteral("select a_name from jxc_admin where a_name=? limit 1"), {storedName})
        : db::getSqlValue(QStringLiteral("select a_name from jxc_admin where a_name=? and id<>? limit 1"),
                          {storedName, ownId});
    if (!taken.isEmpty()) {
        refuse(QStringLiteral("用户名称不能重复！"));
        return false;
    }
    return true;
}

qint64 OperatorLogic::addOperator(const OperatorInput &input)
{
    const QString name = makeSqlSafeValue(input.name.trimmed());
    if (!checkInput(input, name, 0))
        return 0;
    const QString pwd = hashPassword(input.password);
    // Drawing the next code and inserting the row that uses it belong to the same transaction.
    Transaction tx;
    const QString sn = getNextSn(QStringLiteral("jxc_admin"), QStringLiteral("a_sn"));
    const QSqlQuery q =
        db::run(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_zreoje,a_pwd) values (?,?,?,?,?)"),
                {sn, name, input.roleSn, input.zreoje, pwd});
    const qint64 id = db::lastInsertId(q);
    tx.commit();
    return id;
}

// Throws when the row is gone, because false means a refusal the user has already been told about.
// The old record is read first, as its name is needed later to find the references to rename.
bool OperatorLogic::modifyOperator(qint64 id, const OperatorInput &input)
{
    const std::optional<OperatorRecord> old = record(id);
    if (!old)
        throw AppError(QStringLiteral("该操作员已不存在！"));
    const QString name = makeSqlSafeValue(input.name.trimmed());
    if (!checkInput(input, name, id))
        return false;
    // For the built-in operator the stored role wins over whatever the dialog passes.
    const QString roleSn = old->sn == kBuiltInOperatorSn ? old->roleSn : input.roleSn;
    // Hashing takes a moment: done before the transaction opens.
    const bool newPassword = !input.password.trimmed().isEmpty();
    const QString pwd = newPassword ? hashPassword(input.password) : QString();

    Transaction tx;
    if (newPassword)
        db::execSql(QStringLiteral("update jxc_admin set a_name=?,r_sn=?,a_zreoje=?,a_pwd=? where id=?"),
                    {name, roleSn, input.zreoje, pwd, id});
    else
        db::execSql(QStringLiteral("update jxc_admin set a_name=?,r_sn=?,a_zreoje=? where id=?"),
                    {name, roleSn, input.zreoje, id});

    // This comparison respects letter case, so changing "li" to "Li" also rewrites the lists.
    if (name != old->name) {
        // Only a rough filter: the old name "A" gives %A,% which also fits "BA,". renameInList
        // then compares whole entries, and only lists that really change are written. escapeLike
        // is there so that wildcard characters in a name count as plain text.
        QString pattern = QLatin1Char('%') + escapeLike(old->name + QLatin1Char(',')) + QLatin1Char('%');
        const QList<QVariantMap> stores = db::selectRows(
            QStringLiteral("select id,ck_aname from jxc_ckxx where %1").arg(likeClause(QStringLiteral("ck_aname"))),
            {pattern});
        for (const QVariantMap &row : stores) {
            const QString list = db::valueText(row.value(QStringLiteral("ck_aname")));
            const QString renamed = renameInList(list, old->name, name);
            if (renamed != list)
                db::execSql(QStringLiteral("update jxc_ckxx set ck_aname=? where id=?"),
                            {renamed, row.value(QStringLiteral("id"))});
        }
        // The skin choice is kept by name: it moves with the operator. A
        // leftover row of the new name (an operator deleted long ago) gives way.
        if (name.compare(old->name, Qt::CaseInsensitive) != 0)
            db::execSql(QStringLiteral("delete from jxc_skin where a_name=?"), {name});
        // Runs after the delete, which would otherwise remove the row just moved. When only the
        // letter case changes the delete is skipped, since a database comparison that ignores case
        // would hit the operator's own row.
        db::execSql(QStringLiteral("update jxc_skin set a_name=? where a_name=?"), {name, old->name});
    }
    tx.commit();

    // Done after the commit, so the login values change only once the row is stored. The test uses
    // the old name because the login context still holds it.
    if (isLoggedInOperator(old->sn, old->name)) {
        ctx().gAdminName = name;
        ctx().gRoleSn = roleSn;
    }
    return true;
}

// A missing row, a refusal and a "no" to the question all return false. The checks come first, so
// the user is not asked to confirm a deletion that would be refused.
bool OperatorLogic::deleteOperator(qint64 id)
{
    const std::optional<OperatorRecord> op = record(id);
    if (!op)
        return false;
    // Both business tables are searched by the operator's name. The two exists tests are folded
    // into a single 1 or 0, which is read back as text.
    const QString used = db::getSqlValue(
        QStringLiteral("select case when exists(select 1 from jxc_jhd where a_name=?)"
                       " or exists(select 1 from jxc_lsxsd where a_name=?) then 1 else 0 end"),
        {op->name, op->name});
    if (used == QLatin1String("1")) {
        refuse(QStringLiteral("该操作员已发生过业务，不能删除！"));
        return false;
    }
    if (op->sn == kBuiltInOperatorSn) {
        refuse(QStringLiteral("内置系统管理员不能删除！"));
        return false;
    }
    // Without its row the logged-in operator could not unlock the screen
    // lock nor change its password any more.
    if (isLoggedInOperator(op->sn, op->name)) {
        refuse(QStringLiteral("不能删除当前登录的操作员！"));
        return false;
    }
    // Asked before the transaction opens, so none is held while the question waits for an answer.
    if (!prompt().question(QStringLiteral("您确定要删除当前操作员吗！"), kTitleQuestion, PromptIcon::Information))
        return false;
    Transaction tx;
    db::execSql(QStringLiteral("delete from jxc_admin where id=?"), {id});
    // Skin choices are kept by name; a leftover row would pass to a later operator of the same
    // name.
    db::execSql(QStringLiteral("delete from jxc_skin where a_name=?"), {op->name});
    // The warehouses let the operator in by code and name: the next operator
    // may be given the same code and must not inherit them.
    const QList<QVariantMap> stores = db::selectRows(
        QStringLiteral("select id,ck_aname,ck_asn from jxc_ckxx where %1 or %2")
            .arg(likeClause(QStringLiteral("ck_asn")), likeClause(QStringLiteral("ck_aname"))),
        {likePattern(op->sn, StoredAs::Plain), likePattern(op->name, StoredAs::Plain)});
    for (const QVariantMap &row : stores) {
        const QString names = db::valueText(row.value(QStringLiteral("ck_aname")));
        const QString codes = db::valueText(row.value(QStringLiteral("ck_asn")));
        // The query matches parts of the text, so the whole entries are compared here. Names
        // ignore letter case, codes must match exactly, and each list is cut by value and not by
        // position.
        const QString keptNames = removeFromList(names, op->name, Qt::CaseInsensitive);
        const QString keptCodes = removeFromList(codes, op->sn, Qt::CaseSensitive);
        if (keptNames != names || keptCodes != codes)
            db::execSql(QStringLiteral("update jxc_ckxx set ck_aname=?,ck_asn=? where id=?"),
                        {keptNames, keptCodes, row.value(QStringLiteral("id"))});
    }
    tx.commit();
    return true;
}

// Takes the password in its stored form, so the pasted row gets the same hash without the password
// being typed. If the row is gone, an earlier copy stays in the buffer.
void OperatorLogic::copyOperator(qint64 id)
{
    const QList<QVariantMap> rows =
        db::selectRows(QStringLiteral("select a_name,r_sn,a_pwd,a_zreoje from jxc_admin where id=?"), {id});
    if (rows.isEmpty())
        return;
    const QVariantMap &row = rows.first();
    m_copyName = kCopyPrefix + db::valueText(row.value(QStringLiteral("a_name"))).trimmed();
    m_copyRoleSn = db::valueText(row.value(QStringLiteral("r_sn")));
    m_copyPwd = db::valueText(row.value(QStringLiteral("a_pwd")));
    m_copyZreoje = row.value(QStringLiteral("a_zreoje")).toDouble();
    m_copied = true;
}

void OperatorLogic::clearCopy()
{
    m_copied = false;
    m_copyName.clear();
    m_copyRoleSn.clear();
    m_copyPwd.clear();
    m_copyZreoje = 0;
}

// The new code is appended to the copied name: copying "张三" with the next code 100007 gives "复制
// 张三100007". The buffer is kept, so pasting again creates another operator with its own code and
// name.
qint64 OperatorLogic::pasteOperator()
{
    if (!m_copied)
        return 0;
    Transaction tx;
    const QString sn = getNextSn(QStringLiteral("jxc_admin"), QStringLiteral("a_sn"));
    const QSqlQuery q =
        db::run(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje) values (?,?,?,?,?)"),
                {sn, m_copyName + sn, m_copyRoleSn, m_copyPwd, m_copyZreoje});
    const qint64 id = db::lastInsertId(q);
    tx.commit();
    return id;
}

QString OperatorLogic::removeFromList(const QString &list, const QString &entry, Qt::CaseSensitivity cs)
{
    // Splitting "A,AB," gives "A", "AB" and an empty last entry. Removing "A" leaves "AB,": the
    // empty entry is kept so that the closing comma survives the join.
    QStringList entries = list.split(QLatin1Char(','));
    entries.removeIf([&](const QString &e) { return !e.isEmpty() && e.compare(entry, cs) == 0; });
    // An emptied list is stored as an empty text, never as NULL.
    const QString kept = entries.join(QLatin1Char(','));
    return kept.isNull() ? QStringLiteral("") : kept;
}

// Compares whole entries: renaming "A" to "C" turns "A,AB," into "C,AB,", where a plain text
// replacement would also damage "AB".
QString OperatorLogic::renameInList(const QString &list, const QString &oldName, const QString &newName)
{
    QStringList entries = list.split(QLatin1Char(','));
    for (QString &e : entries) {
        if (!e.isEmpty() && e.compare(oldName, Qt::CaseInsensitive) == 0)
            e = newName;
    }
    return entries.join(QLatin1Char(','));
}

} // namespace jxc::admin
