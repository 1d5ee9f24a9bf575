/*
 * Reads and writes jxc_dept for the department windows. add() and rename() pass the name through
 * the same storedName(), so both store one cleaned form and refuse an empty one with the same
 * prompt. remove() gives way to any document that still holds the code.
 */
#include "masterdata/lists/deptlogic.h"

#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/books/numbering.h"
#include "core/db/db.h"

namespace jxc::masterdata {

const QList<CodeReference> &DeptLogic::references()
{
    static const QList<CodeReference> refs{{QStringLiteral("jxc_scrkd"), QStringLiteral("de_sn")},
                                           {QStringLiteral("jxc_bmlyd"), QStringLiteral("de_sn")},
                                           {QStringLiteral("jxc_scjgd"), QStringLiteral("de_sn")},
                                           {QStringLiteral("jxc_plan"), QStringLiteral("de_sn")}};
    return refs;
}

int DeptLogic::nameLimit() { return inputLimit(QStringLiteral("jxc_dept"), QStringLiteral("de_name"), 32); }

ListQuery DeptLogic::listQuery() const { return {QStringLiteral("select * from jxc_dept order by id"), {}}; }

QString DeptLogic::nameOf(const QString &sn) const
{
    return db::getSqlValue(QStringLiteral("select de_name from jxc_dept where de_sn=? order by id limit 1"), {sn});
}

// The cut comes before makeSqlSafe(), so the limit counts the characters typed, not those stored.
QString DeptLogic::storedName(const QString &name) const { return makeSqlSafe(name.trimmed().left(nameLimit())); }

QString DeptLogic::add(const QString &name) const
{
    const QString stored = storedName(name);
    if (stored.isEmpty()) {
        prompt().information(kDeptNameRequiredText);
        return {};
    }
    Transaction tx;
    // The code is drawn in the transaction that inserts the row, so no other operator can draw the
    // same one in between.
    const QString sn = getNextSn(QStringLiteral("jxc_dept"), QStringLiteral("de_sn"));
    db::execSql(QStringLiteral("insert into jxc_dept (de_sn,de_name) values (?,?)"), {sn, stored});
    tx.commit();
    return sn;
}

bool DeptLogic::rename(const QString &sn, const QString &name) const
{
    const QString stored = storedName(name);
    if (stored.isEmpty()) {
        prompt().information(kDeptNameRequiredText);
        return false;
    }
    // An unknown code changes no row and gives false without a prompt.
    return db::execSql(QStringLiteral("update jxc_dept set de_name=? where de_sn=?"), {stored, sn}) > 0;
}

bool DeptLogic::remove(const QString &sn) const
{
    if (sn.isEmpty())
        return false;
    if (isReferenced(references(), sn)) {
        prompt().information(kDeptUsedText);
        return false;
    }
    if (!prompt().question(kDeleteDeptQuestion))
        return false;
    Transaction tx;
    // The question may have stood open while a document took up the department, so the check runs
    // again inside the transaction.
    if (isReferenced(references(), sn)) {
        tx.rollback();
        prompt().information(kDeptUsedText);
        return false;
    }
    db::execSql(QStringLiteral("delete from jxc_dept where de_sn=?"), {sn});
    tx.commit();
    return true;
}

} // namespace jxc::masterdata
