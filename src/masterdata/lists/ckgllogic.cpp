/*
 * Builds the queries behind the warehouse list and carries out the inserts, updates and deletes on
 * jxc_ckxx. Input for add() and modify() first passes refuseInput(), then clean(), which trims and
 * cuts the texts and flattens the ticked operators into two comma-terminated strings that
 * isPermitted() later takes apart again. Both then write inside a Transaction, calling
 * resetFlags() before they store their own row. remove() looks for the code in the tables of
 * references() twice, before asking the user and again inside its transaction.
 */
#include "masterdata/lists/ckgllogic.h"

#include "core/base/prompt.h"
#include "core/base/searchcode.h"
#include "core/base/textsafety.h"
#include "core/books/numbering.h"
#include "core/db/db.h"

namespace jxc::masterdata {

namespace {

const QString kTable = QStringLiteral("jxc_ckxx");

// What each field holds as the dialogs take it.
struct Cleaned {
    // jm is derived from the name; aname and asn are the operators' names and codes, each entry
    // closed by a comma.
    QString name, jm, fzr, tele, address, note, aname, asn;
};

// Turns dialog input into column values. Operators with the codes 7 and 9 give asn "7,9,". Callers
// run refuseInput() first, so the name and the operator list are not empty here.
Cleaned clean(const WarehouseInput &in)
{
    // Trimming comes before cutting, so leading blanks do not use up the column's limit.
    auto cut = [](const QString &text, const char *column) {
        return text.trimmed().left(WarehouseLogic::inputLimit(QString::fromLatin1(column)));
    };
    Cleaned c;
    c.name = cut(in.name, "ck_name");
    // The search code comes from the cut name rather than the typed one, so it matches the name
    // that is stored.
    c.jm = fitColumn(getPyjm(c.name), kTable, QStringLiteral("ck_jm"));
    c.fzr = cut(in.fzr, "ck_fzr");
    c.tele = cut(in.tele, "ck_tele");
    c.address = cut(in.address, "ck_address");
    c.note = cut(in.note, "ck_note");
    for (const Operator &op : in.operators) {
        c.aname += op.name + QLatin1Char(',');
        c.asn += op.sn + QLatin1Char(',');
    }
    return c;
}

// Reverses the joining done in clean(): "7,9," gives 7 and 9, because SkipEmptyParts drops the
// empty piece after the last comma. An empty string gives an empty list.
QStringList listItems(const QString &stored)
{
    QStringList items = stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &s : items)
        s = s.trimmed();
    return items;
}

} // namespace

QList<Operator> WarehouseLogic::operators()
{
    QList<Operator> ops;
    // Operators with the same r_sn are put in a fixed order by id; the stored lists follow the
    // order of the tree.
    QSqlQuery q = db::run(QStringLiteral("select a_sn,a_name from jxc_admin order by r_sn,id"));
    while (q.next())
        ops.append({db::fieldText(q, 0), db::fieldText(q, 1)});
    return ops;
}

// Compares whole items, so the code 10 does not match a stored "100,". An empty row has two empty
// lists and permits nobody.
bool WarehouseLogic::isPermitted(const QVariantMap &warehouse, const Operator &op)
{
    return listItems(warehouse.value(QStringLiteral("ck_asn")).toString()).contains(op.sn)
           || listItems(warehouse.value(QStringLiteral("ck_aname")).toString()).contains(op.name);
}

const QList<CodeReference> &WarehouseLogic::references()
{
    // The list is built once, on the first call, and later calls return the same object.
    static const QList<CodeReference> refs = [] {
        QList<CodeReference> r;
        for (const char *t : {"jxc_goodslist", "jxc_kcsp", "jxc_jhd", "jxc_thd", "jxc_lsxsd", "jxc_xsthd", "jxc_scrkd",
                              "jxc_bmlyd", "jxc_kcpd", "jxc_bsd", "jxc_byd", "jxc_scjgd", "jxc_scjgdpl", "jxc_planpl",
                              "jxc_plxx"})
            r.append({QString::fromLatin1(t), QStringLiteral("ck_sn")});
        r.append({QStringLiteral("jxc_kcdbd"), QStringLiteral("ck_out")});
        r.append({QStringLiteral("jxc_kcdbd"), QStringLiteral("ck_in")});
        return r;
    }();
    return refs;
}

int WarehouseLogic::inputLimit(const QString &column)
{
    static const QHash<QString, int> designed{{QStringLiteral("ck_name"), 32}, {QStringLiteral("ck_fzr"), 16},
                                              {QStringLiteral("ck_tele"), 32}, {QStringLiteral("ck_address"), 32},
                                              {QStringLiteral("ck_note"), 64}};
    // The qualifier is needed: inside the class a bare inputLimit would find this member and hide
    // the namespace function. A column that is not in the table above passes 0 as its designed
    // length.
    return masterdata::inputLimit(kTable, column, designed.value(column));
}

ListQuery WarehouseLogic::keySearch(const QString &key) const
{
    const QString k = key.trimmed();
    // A blank key lists every warehouse; listQuery() of the window relies on this.
    if (k.isEmpty())
        return {QStringLiteral("select * from jxc_ckxx order by id"), {}};
    QStringList conds;
    QVariantList binds;
    // Warehouse texts are stored as typed.
    const QString pattern = likePattern(k, StoredAs::Plain);
    // Conditions and bound values grow together, so the same pattern is bound five times, once for
    // each column.
    for (const char *column : {"ck_name", "ck_jm", "ck_fzr", "ck_tele", "ck_address"}) {
        conds << likeClause(QString::fromLatin1(column));
        binds << pattern;
    }
    return {QStringLiteral("select * from jxc_ckxx where (%1) order by id").arg(conds.join(QStringLiteral(" or "))), binds};
}

// Each filled criterion adds a condition and its values in step. The name "A" with the telephone
// "13" gives two conditions joined by "and" and three bound values: A, A, 13.
ListQuery WarehouseLogic::advancedSearch(const WarehouseSearch &criteria) const
{
    QStringList conds;
    QVariantList binds;
    if (const QString v = criteria.name.trimmed(); !v.isEmpty()) {
        // The brackets matter: "and" binds tighter than "or", so without them a match on ck_name
        // alone would bypass the other criteria.
        conds << QStringLiteral("(%1 or %2)").arg(likeClause(QStringLiteral("ck_name")), likeClause(QStringLiteral("ck_jm")));
        binds << likePattern(v, StoredAs::Plain) << likePattern(v, StoredAs::Plain);
    }
    auto add = [&](const QString &value, const char *column) {
        if (const QString v = value.trimmed(); !v.isEmpty()) {
            conds << likeClause(QString::fromLatin1(column));
            binds << likePattern(v, StoredAs::Plain);
        }
    };
    add(criteria.fzr, "ck_fzr");
    add(criteria.tele, "ck_tele");
    add(criteria.address, "ck_address");
    // With no criteria there is no where clause, and the whole list is returned.
    const QString where = conds.isEmpty() ? QString() : QStringLiteral(" where ") + conds.join(QStringLiteral(" and "));
    return {QStringLiteral("select * from jxc_ckxx%1 order by id desc").arg(where), binds};
}

// An unknown code gives an empty map, which modify() takes as "no such warehouse".
QVariantMap WarehouseLogic::warehouse(const QString &sn) const
{
    const QList<QVariantMap> rows = db::selectRows(QStringLiteral("select * from jxc_ckxx where ck_sn=? order by id limit 1"), {sn});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// Returns true when the input is refused, after showing one message; a missing name is reported
// before missing operators. The caller supplies the operator text because adding and modifying
// word it differently.
bool WarehouseLogic::refuseInput(const WarehouseInput &input, const QString &noOperatorText) const
{
    if (input.name.trimmed().isEmpty()) {
        prompt().information(kWarehouseNameRequiredText);
        return true;
    }
    if (input.operators.isEmpty()) {
        prompt().information(noOperatorText);
        return true;
    }
    return false;
}

// Must run before the caller writes its own row, in the same transaction; run afterwards, it would
// clear the flag just saved. An unset flag leaves the other rows alone, so there may be no default
// at all.
void WarehouseLogic::resetFlags(const WarehouseInput &input) const
{
    // At most one default warehouse (and one POS warehouse) after a save.
    if (input.isDefault)
        db::execSql(QStringLiteral("update jxc_ckxx set ck_default=0"));
    if (input.pos)
        db::execSql(QStringLiteral("update jxc_ckxx set ck_pos=0"));
}

QString WarehouseLogic::add(const WarehouseInput &input) const
{
    if (refuseInput(input, kChooseOperatorText))
        return {};
    const Cleaned c = clean(input);
    Transaction tx;
    resetFlags(input);
    const QString sn = getNextSn(kTable, QStringLiteral("ck_sn"));
    db::execSql(QStringLiteral("insert into jxc_ckxx (ck_sn,ck_name,ck_fzr,ck_aname,ck_asn,ck_tele,ck_address,ck_note,"
                               "ck_jm,ck_default,ck_pos) values (?,?,?,?,?,?,?,?,?,?,?)"),
                {sn, c.name, c.fzr, c.aname, c.asn, c.tele, c.address, c.note, c.jm, input.isDefault, input.pos});
    tx.commit();
    return sn;
}

bool WarehouseLogic::modify(const QString &sn, const WarehouseInput &input) const
{
    if (refuseInput(input, kChooseKeeperText))
        return false;
    const Cleaned c = clean(input);
    Transaction tx;
    // The old row is read before the update, because the comparison of names below needs the
    // previous name.
    const QVariantMap old = warehouse(sn);
    // An unknown code returns before anything is written, and without a message.
    if (old.isEmpty())
        return false;
    resetFlags(input);
    // The values must follow the order of the placeholders; ck_jm stands after the two flags here,
    // but before them in add().
    db::execSql(QStringLiteral("update jxc_ckxx set ck_name=?,ck_fzr=?,ck_aname=?,ck_asn=?,ck_tele=?,ck_address=?,"
                               "ck_note=?,ck_default=?,ck_pos=?,ck_jm=? where ck_sn=?"),
                {c.name, c.fzr, c.aname, c.asn, c.tele, c.address, c.note, input.isDefault, input.pos, c.jm, sn});
    // The ledger carries a copy of the name: this warehouse's rows get the
    // name exactly as stored here.
    if (c.name != old.value(QStringLiteral("ck_name")).toString())
        db::execSql(QStringLiteral("update jxc_goodslist set ck_name=? where ck_sn=?"), {c.name, sn});
    tx.commit();
    return true;
}

bool WarehouseLogic::remove(const QString &sn) const
{
    if (sn.isEmpty())
        return false;
    if (isReferenced(references(), sn)) {
        prompt().information(kWarehouseUsedText);
        return false;
    }
    // These two codes are refused even when nothing refers to them.
    if (sn == QLatin1String("100001") || sn == QLatin1String("100002")) {
        prompt().information(kWarehouseBuiltInText);
        return false;
    }
    // The question is asked before the transaction opens, so none is held while the user decides.
    if (!prompt().question(kDeleteWarehouseQuestion))
        return false;
    Transaction tx;
    // Another operator may have used it meanwhile.
    if (isReferenced(references(), sn)) {
        // Rolls back before the message, so the transaction does not stay open while the user
        // reads it.
        tx.rollback();
        prompt().information(kWarehouseUsedText);
        return false;
    }
    db::execSql(QStringLiteral("delete from jxc_ckxx where ck_sn=?"), {sn});
    tx.commit();
    return true;
}

} // namespace jxc::masterdata
