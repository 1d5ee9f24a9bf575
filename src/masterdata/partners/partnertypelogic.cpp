/*
 * Reads and writes the small lists that classify partners, and keeps the copies of their names in
 * the partner tables in step. Customer types can only be renamed here, by code. Supplier types and
 * regions share ClassifierLogic, which takes its table, columns and messages from a ClassifierDef.
 * Each write runs in a transaction, so a renamed row and the partners' copies change together. A
 * refused save or delete shows its message here and is reported to the caller by the return value.
 */
#include "masterdata/partners/partnertypelogic.h"

#include "core/base/prompt.h"
#include "core/base/searchcode.h"
#include "core/base/textsafety.h"
#include "core/books/numbering.h"
#include "core/db/db.h"

namespace jxc::masterdata {

// --- customer types ------------------------------------------------------------

int CustomerTypeLogic::nameLimit() { return inputLimit(QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), 16); }

ListQuery CustomerTypeLogic::listQuery() const { return {QStringLiteral("select * from jxc_khtype order by id"), {}}; }

QString CustomerTypeLogic::nameOf(const QString &sn) const
{
    return db::getSqlValue(QStringLiteral("select kt_name from jxc_khtype where kt_sn=? order by id limit 1"), {sn});
}

bool CustomerTypeLogic::rename(const QString &sn, const QString &name) const
{
    // Trimmed before it is cut, so leading blanks don't use up the limit; a name of blanks only
    // ends up empty and is refused below.
    const QString n = makeSqlSafe(name.trimmed().left(nameLimit()));
    if (n.isEmpty()) {
        prompt().information(kCustomerTypeNameRequiredText);
        return false;
    }
    Transaction tx;
    // Must be read before the update, otherwise old and new would always be equal and the
    // customers would keep the former name.
    const QString old = nameOf(sn);
    db::execSql(QStringLiteral("update jxc_khtype set kt_name=? where kt_sn=?"), {n, sn});
    // Customers carry the type's code and a copy of its name.
    if (n != old)
        db::execSql(QStringLiteral("update jxc_khxx set kt_name=? where kt_sn=?"), {n, sn});
    tx.commit();
    return true;
}

// --- supplier types and regions ----------------------------------------------------

const ClassifierDef &supplierTypeList()
{
    // Positional, in the order of ClassifierDef; the empty string is jmColumn, which switches off
    // the search code in listing and saving. The object is static because ClassifierLogic keeps
    // only a reference to it.
    static const ClassifierDef s{PickList::SupplierType,
                                  QStringLiteral("jxc_ghstype"),
                                  QStringLiteral("gt_sn"),
                                  QStringLiteral("gt_name"),
                                  QString(),
                                  QStringLiteral("gt_default"),
                                  32,
                                  QStringLiteral("供货商类型名称必须填写！"),
                                  QStringLiteral("该类型供货商在使用，不能删除！"),
                                  QStringLiteral("您确定要删除当前类型吗！"),
                                  {{QStringLiteral("jxc_ghsxx"), QStringLiteral("gt_name")}}};
    return s;
}

const ClassifierDef &regionList()
{
    // With no pick list, handBack() returns false for regions. Both partner tables appear in
    // usedBy, so a rename updates suppliers and customers, and a name held in either one blocks
    // the delete.
    static const ClassifierDef s{std::nullopt,
                                  QStringLiteral("jxc_zone"),
                                  QStringLiteral("z_sn"),
                                  QStringLiteral("z_name"),
                                  QStringLiteral("z_jm"),
                                  QStringLiteral("z_default"),
                                  16,
                                  QStringLiteral("地区名称必须填写！"),
                                  QStringLiteral("该地区供货商在使用，不能删除！"),
                                  QStringLiteral("您确定要删除当前地区吗！"),
                                  {{QStringLiteral("jxc_ghsxx"), QStringLiteral("z_name")},
                                   {QStringLiteral("jxc_khxx"), QStringLiteral("z_name")}}};
    return s;
}

int ClassifierLogic::nameLimit() const { return inputLimit(m_def.table, m_def.nameColumn, m_def.typedLimit); }

ListQuery ClassifierLogic::listQuery(const QString &key) const
{
    const QString k = key.trimmed();
    QString where;
    QVariantList binds;
    if (!k.isEmpty()) {
        // Conditions and binds grow in the same order, as the placeholders are positional: two of
        // each for supplier types, three for regions. The name and search code patterns are marked
        // SqlSafeValue because save() passes the name through makeSqlSafeValue before storing it.
        QStringList conds{likeClause(m_def.codeColumn), likeClause(m_def.nameColumn)};
        binds << likePattern(k, StoredAs::Plain) << likePattern(k, StoredAs::SqlSafeValue);
        if (!m_def.jmColumn.isEmpty()) {
            conds << likeClause(m_def.jmColumn);
            binds << likePattern(k, StoredAs::SqlSafeValue);
        }
        where = QStringLiteral(" where ") + conds.join(QStringLiteral(" or "));
    }
    return {QStringLiteral("select * from %1%2 order by id").arg(m_def.table, where), binds};
}

QVariantMap ClassifierLogic::row(qint64 id) const
{
    // An id that no longer exists gives an empty map, which remove() takes as nothing to delete.
    const QList<QVariantMap> rows = db::selectRows(QStringLiteral("select * from %1 where id=?").arg(m_def.table), {id});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

qint64 ClassifierLogic::save(qint64 id, const QString &name, bool isDefault) const
{
    const QString n = makeSqlSafeValue(name.trimmed().left(nameLimit()));
    if (n.isEmpty()) {
        prompt().information(m_def.nameRequiredText);
        return 0;
    }
    Transaction tx;
    // Cleared on the whole table first; the write below then sets the flag on the saved row, so at
    // most one row keeps it. Saving with the box unticked leaves the other rows' flags alone.
    if (isDefault)
        db::execSql(QStringLiteral("update %1 set %2=0").arg(m_def.table, m_def.defaultColumn));
    QStringList columns{m_def.nameColumn, m_def.defaultColumn};
    QVariantList values{n, isDefault};
    if (!m_def.jmColumn.isEmpty()) {
        columns << m_def.jmColumn;
        // The search code is derived again from the name on every save, so it follows a rename.
        values << fitColumn(getPyjm(n), m_def.table, m_def.jmColumn);
    }
    qint64 rowId = id;
    if (id > 0) {
        // The former name is the only link to the partners' copies, so it is read before the
        // update overwrites it.
        const QString old = row(id).value(m_def.nameColumn).toString();
        // The join supplies all but the last "=?": gt_name and gt_default become
        // "gt_name=?,gt_default=?". The id is bound last, for the where clause.
        db::execSql(QStringLiteral("update %1 set %2=? where id=?").arg(m_def.table, columns.join(QStringLiteral("=?,"))),
                    values + QVariantList{id});
        // Partners hold a copy of the name: the copies follow the rename.
        if (!old.isEmpty() && n != old) {
            // Copies are matched by their text: every partner row holding exactly the old name
            // gets the new one, cut to the width of its own column.
            for (const CodeReference &ref : m_def.usedBy)
                db::execSql(QStringLiteral("update %1 set %2=? where %2=?").arg(ref.table, ref.column),
                            {fitColumn(n, ref.table, ref.column), old});
        }
    } else {
        // The code is assigned only on insert; a modified row keeps the one it has.
        columns << m_def.codeColumn;
        values << getNextSn(m_def.table, m_def.codeColumn);
        // One placeholder per column: three columns for a supplier type give "?" and two times
        // ",?", four for a region give three times.
        const QSqlQuery q = db::run(QStringLiteral("insert into %1 (%2) values (?%3)")
                                        .arg(m_def.table, columns.join(QLatin1Char(',')),
                                             QStringLiteral(",?").repeated(int(columns.size()) - 1)),
                                    values);
        rowId = db::lastInsertId(q);
    }
    tx.commit();
    return rowId;
}

bool ClassifierLogic::remove(qint64 id) const
{
    const QVariantMap r = row(id);
    if (r.isEmpty())
        return false;
    const QString name = r.value(m_def.nameColumn).toString();
    // Tested before the question, so the user isn't asked to confirm a delete that would be
    // refused anyway.
    if (isReferenced(m_def.usedBy, name)) {
        prompt().information(m_def.usedText);
        return false;
    }
    if (!prompt().question(m_def.deleteQuestion, kTitleSystem))
        return false;
    Transaction tx;
    // Tested again because a partner may have been saved with this name while the question was
    // open.
    if (isReferenced(m_def.usedBy, name)) {
        // Rolled back before the message, so the transaction doesn't stay open until the user
        // closes it.
        tx.rollback();
        prompt().information(m_def.usedText);
        return false;
    }
    db::execSql(QStringLiteral("delete from %1 where id=?").arg(m_def.table), {id});
    tx.commit();
    return true;
}

} // namespace jxc::masterdata
