/*
 * Keeps a running balance, k_ljje, on the rows of jxc_ysyfk, separately for each pair of partner
 * and kind. Rows count in order of k_rq and then id, and the lookups read the balance off the last
 * row that qualifies. Inserting stores whatever balance the caller supplies, while the
 * recalculation rebuilds the balances from a date onward and copies the final one to the customer
 * or supplier record. After a change to a row's amounts, the recalculation has to start no later
 * than that row's date.
 */
#include "core/partnerledger.h"

#include "core/db.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace jxc {

// An empty or "0" rowId takes the last row up to and including the date. Any other id restricts
// the search to smaller ids, so the row itself is left out of its own previous balance.
QString getLjjeAtDate(const QString &partner, const QString &kind, const QString &rowId, const QString &date)
{
    const QString id = rowId.trimmed();
    QString v;
    if (id.isEmpty() || id == QLatin1String("0")) {
        v = db::getSqlValue(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<=? "
                                           "order by k_rq desc,id desc limit 1"),
                            {kind, partner, date});
    } else {
        v = db::getSqlValue(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<=? "
                                           "and id<? order by k_rq desc,id desc limit 1"),
                            {kind, partner, date, id.toLongLong()});
    }
    return v.isEmpty() ? QStringLiteral("0") : v;
}

// Unlike getLjjeAtDate there is no date limit, so a row dated in the future counts too.
QString getCurrentLjje(const QString &partner, const QString &kind)
{
    const QString v = db::getSqlValue(QStringLiteral("select round(k_ljje+0.000,2) from jxc_ysyfk where k_type=? and "
                                                     "k_ghskh=? order by k_rq desc,id desc limit 1"),
                                      {kind, partner});
    return v.isEmpty() ? QStringLiteral("0") : v;
}

void recalcYsyfkLjje(const QString &partner, const QString &kind, const QString &date)
{
    Transaction t;
    QSqlDatabase database = db::conn();
    // The date bound is strict here and inclusive in the select below, so rows on the date itself
    // are recalculated and not counted twice.
    double balance = textNumber(db::getSqlValue(
        database,
        QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<? "
                       "order by k_rq desc,id desc limit 1"),
        {kind, partner, date}));

    struct Row {
        qint64 id;
        double qc, yf, sf;
        QVariant ljje;
    };
    // The rows are collected first, so the select is finished before the updates write to the same
    // table.
    std::vector<Row> rows;
    {
        QSqlQuery q = db::run(database,
                              QStringLiteral("select id,k_qcje,k_yfje,k_sfje,k_ljje from jxc_ysyfk where k_type=? "
                                             "and k_ghskh=? and k_rq>=? order by k_rq,id"),
                              {kind, partner, date});
        while (q.next())
            rows.push_back({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble(),
                            q.value(3).toDouble(), q.value(4)});
    }

    QSqlQuery update(database);
    if (!update.prepare(QStringLiteral("update jxc_ysyfk set k_ljje=? where id=?")))
        throw DbError(update.lastError().text(), database.databaseName(), update.lastQuery());
    // With 100 carried in, a row of qc 0, yf 50 and sf 30 gets 120, and a following row with only
    // sf 20 gets 100.
    for (const Row &r : rows) {
        // Stored as its number text (15 significant digits), and carried on
        // as stored, so a rebuild from any later date gives the same values.
        balance = storedNumber(textNumber(numberText(r.qc + balance + r.yf - r.sf)));
        // A null balance reads as 0, so it is tested separately and gets written even when the
        // result is 0.
        if (!r.ljje.isNull() && r.ljje.toDouble() == balance)
            continue;
        update.bindValue(0, balance);
        update.bindValue(1, r.id);
        if (!update.exec())
            throw DbError(update.lastError().text(), database.databaseName(), update.lastQuery());
    }

    // With no rows from the date on, balance is still the one carried in. Other kinds update no
    // partner record.
    if (kind == kPartnerCustomer)
        db::execSql(database, QStringLiteral("update jxc_khxx set kh_lwje=? where kh_sn=?"), {balance, partner});
    else if (kind == kPartnerSupplier)
        db::execSql(database, QStringLiteral("update jxc_ghsxx set ghs_lwje=? where ghs_sn=?"), {balance, partner});
    t.commit();
}

qint64 insertYsyfkRow(db::StatementCache &statements, const PartnerLedgerRow &r)
{
    // The values are bound by position and must stay in the order of the column list.
    QSqlQuery &q = statements.exec(
        QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,"
                       "k_djlx,k_djtxt,gl_djh2,k_note,u_sn,a_name,k_ghskh) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {r.djh, r.date, r.fkfs, r.yfje, r.sfje, r.qcje, r.yhje, r.ljje, r.flag, r.kind, r.djlx, r.djtxt, r.djh2,
         r.note, r.uSn, r.aName, r.partner});
    return db::lastInsertId(q);
}

qint64 insertYsyfkRow(const PartnerLedgerRow &r)
{
    db::StatementCache statements;
    return insertYsyfkRow(statements, r);
}

ComboItems fillJsfsCombo(const QString &kind)
{
    // Kinds other than "cg" and "xs" get this single choice.
    ComboItems items{{QStringLiteral("按实付款结算"), QStringLiteral("1")}};
    if (kind == QLatin1String("cg"))
        items.append({QStringLiteral("余款记入应付帐"), QStringLiteral("2")});
    else if (kind == QLatin1String("xs"))
        items.append({QStringLiteral("余款记入应收帐"), QStringLiteral("2")});
    return items;
}

} // namespace jxc
