/*
 * Builds the list and search queries over jxc_user and adds, changes, disables and deletes its
 * rows. values() turns a form into bind values in one fixed order, which add() and modify() share.
 * A name may occur once, so both look for it before the transaction and again inside it. remove()
 * repeats its check for use in the same way around the question to the user.
 */
#include "masterdata/lists/userlogic.h"

#include "core/base/prompt.h"
#include "core/base/searchcode.h"
#include "core/base/textsafety.h"
#include "core/books/numbering.h"
#include "core/db/db.h"

namespace jxc::masterdata {

namespace {

const QString kTable = QStringLiteral("jxc_user");
// named() puts this into every list and search, so rows with an empty name stay hidden.
const QString kNamed = QStringLiteral("u_name<>''");

QString stored(const QString &text, const char *column)
{
    return makeSqlSafeValue(text.trimmed().left(StaffLogic::inputLimit(QString::fromLatin1(column))));
}

// The order must match the column lists in add() and modify(), from u_jm to u_jy; both also read
// the name back at index 1.
QVariantList values(const StaffInput &in)
{
    const QString name = StaffLogic::storedName(in.name);
    // The search code is made from the full trimmed name, before any cut or replacement, and only
    // then fitted to its own column.
    const QString jm = fitColumn(makeSqlSafeValue(getPyjm(in.name.trimmed())), kTable, QStringLiteral("u_jm"));
    return {jm,
            name,
            stored(in.duty, "u_duty"),
            in.tc,
            stored(in.tele, "u_tele"),
            stored(in.address, "u_address"),
            stored(in.note, "u_note"),
            in.cg,
            in.xs,
            in.kc,
            in.jy};
}

// Two conditions A and B give "u_name<>'' and (A or B)". Without the brackets a nameless row
// matching B would be listed, as and binds tighter than or. The binds must stand in the order of
// the conditions.
ListQuery named(const QStringList &conds, const QVariantList &binds)
{
    QString where = kNamed;
    if (!conds.isEmpty())
        where += QStringLiteral(" and (") + conds.join(QStringLiteral(" or ")) + QLatin1Char(')');
    return {QStringLiteral("select * from jxc_user where %1 order by id").arg(where), binds};
}

} // namespace

// Fields holding only blanks count as empty.
bool StaffSearch::isEmpty() const
{
    return name.trimmed().isEmpty() && duty.trimmed().isEmpty() && tele.trimmed().isEmpty() && address.trimmed().isEmpty();
}

const QList<CodeReference> &StaffLogic::references()
{
    // The list is built once, at the first call; each of these tables names a staff member by code
    // in u_sn.
    static const QList<CodeReference> refs = [] {
        QList<CodeReference> r;
        for (const char *t : {"jxc_jhd", "jxc_thd", "jxc_lsxsd", "jxc_xsthd", "jxc_scrkd", "jxc_bmlyd", "jxc_kcpd",
                              "jxc_kcdbd", "jxc_bsd", "jxc_byd", "jxc_scjgd", "jxc_plan", "jxc_ysyfk_dj", "jxc_ysyfk"})
            r.append({QString::fromLatin1(t), QStringLiteral("u_sn")});
        return r;
    }();
    return refs;
}

// This table holds the name and not the code, so remove() has to check it with a different value.
const QList<CodeReference> &StaffLogic::nameReferences()
{
    static const QList<CodeReference> refs{{QStringLiteral("jxc_goodslist"), QStringLiteral("u_name")}};
    return refs;
}

int StaffLogic::inputLimit(const QString &column)
{
    static const QHash<QString, int> designed{{QStringLiteral("u_name"), 16},   {QStringLiteral("u_duty"), 16},
                                              {QStringLiteral("u_tele"), 32},   {QStringLiteral("u_address"), 64},
                                              {QStringLiteral("u_note"), 100}};
    // A column missing from the table above passes 0 as its designed width. The qualifier is
    // needed because the member hides the free function of the same name.
    return masterdata::inputLimit(kTable, column, designed.value(column));
}

QString StaffLogic::storedName(const QString &name) { return stored(name, "u_name"); }

ListQuery StaffLogic::listQuery() const { return named({}, {}); }

ListQuery StaffLogic::keySearch(const QString &key) const
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return listQuery();
    QStringList conds;
    QVariantList binds;
    // The columns hold text that went through makeSqlSafeValue(), so the pattern is built for that
    // form. One pattern serves all five columns but is bound once for each clause.
    const QString pattern = likePattern(k, StoredAs::SqlSafeValue);
    for (const char *column : {"u_name", "u_jm", "u_duty", "u_tele", "u_address"}) {
        conds << likeClause(QString::fromLatin1(column));
        binds << pattern;
    }
    return named(conds, binds);
}

ListQuery StaffLogic::advancedSearch(const StaffSearch &c) const
{
    if (c.isEmpty())
        return listQuery();
    QStringList conds;
    QVariantList binds;
    // Adds one condition and one bind per column, and nothing for a blank value. The filled
    // criteria are alternatives: a name and a duty give three conditions joined by or, and a row
    // meeting one of them is listed.
    auto add = [&](const QString &value, std::initializer_list<const char *> columns) {
        const QString v = value.trimmed();
        if (v.isEmpty())
            return;
        for (const char *column : columns) {
            conds << likeClause(QString::fromLatin1(column));
            binds << likePattern(v, StoredAs::SqlSafeValue);
        }
    };
    add(c.name, {"u_name", "u_jm"});
    add(c.duty, {"u_duty"});
    add(c.tele, {"u_tele"});
    add(c.address, {"u_address"});
    return named(conds, binds);
}

// An id that is not found gives an empty map, which remove() relies on.
QVariantMap StaffLogic::staff(qint64 id) const
{
    const QList<QVariantMap> rows = db::selectRows(QStringLiteral("select * from jxc_user where id=?"), {id});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// Returns true when the name is refused, after telling the user. It expects the stored form of the
// name, since it compares with stored ones. exceptId lets a staff member keep the present name;
// add() passes 0 to exempt nobody.
bool StaffLogic::refuseName(const QString &name, qint64 exceptId) const
{
    if (name.isEmpty()) {
        prompt().information(kStaffNameRequiredText);
        return true;
    }
    if (!db::getSqlValue(QStringLiteral("select id from jxc_user where u_name=? and id<>? limit 1"), {name, exceptId})
             .isEmpty()) {
        prompt().information(kStaffNameTakenText);
        return true;
    }
    return false;
}

qint64 StaffLogic::add(const StaffInput &input) const
{
    const QVariantList v = values(input);
    if (refuseName(v.at(1).toString(), 0))
        return 0;
    Transaction tx;
    // Checked again under the write lock: another operator may have added the name meanwhile.
    if (!db::getSqlValue(QStringLiteral("select id from jxc_user where u_name=? limit 1"), {v.at(1)}).isEmpty()) {
        // Rolled back before the prompt, so the write lock is not held while the message waits for
        // an answer.
        tx.rollback();
        prompt().information(kStaffNameTakenText);
        return 0;
    }
    const QString sn = getNextSn(kTable, QStringLiteral("u_sn"));
    // The eleven form values are followed by the new code for u_sn; after the fixed 0, 0 and '-1'
    // the last placeholder takes ck_name.
    const QSqlQuery q = db::run(QStringLiteral("insert into jxc_user (u_jm,u_name,u_duty,u_tc,u_tele,u_address,u_note,u_cg,"
                                               "u_xs,u_kc,u_jy,u_sn,u_cgpl,u_xspl,ck_sn,ck_name) "
                                               "values (?,?,?,?,?,?,?,?,?,?,?,?,0,0,'-1',?)"),
                                v + QVariantList{sn, QStringLiteral("所有仓库")});
    const qint64 id = db::lastInsertId(q);
    tx.commit();
    return id;
}

bool StaffLogic::modify(qint64 id, const StaffInput &input) const
{
    const QVariantList v = values(input);
    if (refuseName(v.at(1).toString(), id))
        return false;
    Transaction tx;
    if (!db::getSqlValue(QStringLiteral("select id from jxc_user where u_name=? and id<>? limit 1"), {v.at(1), id})
             .isEmpty()) {
        tx.rollback();
        prompt().information(kStaffNameTakenText);
        return false;
    }
    // u_sn is left out, so documents that refer to the code still find the staff member after a
    // change.
    db::execSql(QStringLiteral("update jxc_user set u_jm=?,u_name=?,u_duty=?,u_tc=?,u_tele=?,u_address=?,u_note=?,"
                               "u_cg=?,u_xs=?,u_kc=?,u_jy=?,u_cgpl=0,u_xspl=0 where id=?"),
                v + QVariantList{id});
    tx.commit();
    return true;
}

// Touches u_jy alone, so the list can switch it without a form or a name check.
void StaffLogic::setDisabled(qint64 id, bool disabled) const
{
    db::execSql(QStringLiteral("update jxc_user set u_jy=? where id=?"), {disabled, id});
}

bool StaffLogic::remove(qint64 id) const
{
    const QVariantMap row = staff(id);
    if (row.isEmpty())
        return false;
    const QString sn = row.value(QStringLiteral("u_sn")).toString();
    const QString name = row.value(QStringLiteral("u_name")).toString();
    // Looks for the code in the documents and for the name in the goods list; it is run before the
    // question and again inside the transaction.
    auto used = [&] { return isReferenced(references(), sn) || isReferenced(nameReferences(), name); };
    // Tested before the use check, so this staff member is refused even when nothing refers to the
    // code.
    if (sn == QLatin1String("100001")) {
        prompt().information(kStaffBuiltInText);
        return false;
    }
    if (used()) {
        prompt().information(kStaffUsedText);
        return false;
    }
    if (!prompt().question(kDeleteStaffQuestion))
        return false;
    Transaction tx;
    // A document may have named the staff member while the question stood open.
    if (used()) {
        tx.rollback();
        prompt().information(kStaffUsedText);
        return false;
    }
    db::execSql(QStringLiteral("delete from jxc_user where id=?"), {id});
    tx.commit();
    return true;
}

} // namespace jxc::masterdata
