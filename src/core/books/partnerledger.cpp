#include "core/books/partnerledger.h"

#include "core/db/db.h"
#include "core/db/worktable.h"

#include <vector>

namespace jxc {

QString getLjjeAtDate(const QString &partner, const QString &kind, const QString &rowId, const QString &date)
{
    const QString id = rowId.trimmed();
    QString v;
    if (id.isEmpty() || id == QLatin1String("0")) {
        v = db::cachedValue(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<=? "
                                           "order by k_rq desc,id desc limit 1"),
                            {kind, partner, date});
    } else {
        v = db::cachedValue(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<=? "
                                           "and id<? order by k_rq desc,id desc limit 1"),
                            {kind, partner, date, id.toLongLong()});
    }
    return v.isEmpty() ? QStringLiteral("0") : v;
}

QString getCurrentLjje(const QString &partner, const QString &kind)
{
    const QString v = db::cachedValue(QStringLiteral("select round(k_ljje+0.000,2) from jxc_ysyfk where k_type=? and "
                                                     "k_ghskh=? order by k_rq desc,id desc limit 1"),
                                      {kind, partner});
    return v.isEmpty() ? QStringLiteral("0") : v;
}

void recalcYsyfkLjje(const QString &partner, const QString &kind, const QString &date)
{
    Transaction t;
    db::StatementCache statements;
    const QVariant start = statements.value(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                                           "and k_rq<? order by k_rq desc,id desc limit 1"),
                                            {kind, partner, date});
    double balance = textNumber(db::valueText(start));

    struct Row {
        qint64 id;
        double qc, yf, sf;
        bool stored;
        double ljje;
    };
    std::vector<Row> rows;
    for (auto q = statements.read(QStringLiteral("select id,k_qcje,k_yfje,k_sfje,k_ljje from jxc_ysyfk where k_type=? "
                                                 "and k_ghskh=? and k_rq>=? order by k_rq,id"),
                                  {kind, partner, date});
         q.next();)
        rows.push_back({q.integer(0), q.number(1), q.number(2), q.number(3), !q.isNull(4), q.number(4)});

    // The changed balances by one statement per rowsPerStatement() rows.
    const int per = db::rowsPerStatement(2);
    QVariantList changed;
    int pending = 0;
    const auto send = [&] {
        if (pending == 0)
            return;
        db::writeRows(statements, QStringLiteral("update jxc_ysyfk set k_ljje=cast(v.column2 as real) from (values %1) as v "
                                            "where jxc_ysyfk.id=v.column1")
                                 .arg(db::valuesPlaces(pending, 2)),
                             changed);
        changed.clear();
        pending = 0;
    };
    for (const Row &r : rows) {
        // Stored as its number text (15 significant digits), and carried on
        // as stored, so a rebuild from any later date gives the same values.
        balance = storedNumber(textNumber(numberText(r.qc + balance + r.yf - r.sf)));
        if (r.stored && r.ljje == balance)
            continue;
        changed << r.id << balance;
        if (++pending == per)
            send();
    }
    send();

    if (kind == kPartnerCustomer)
        statements.write(QStringLiteral("update jxc_khxx set kh_lwje=? where kh_sn=?"), {balance, partner});
    else if (kind == kPartnerSupplier)
        statements.write(QStringLiteral("update jxc_ghsxx set ghs_lwje=? where ghs_sn=?"), {balance, partner});
    t.commit();
}

qint64 insertYsyfkRow(db::StatementCache &statements, const PartnerLedgerRow &r)
{
    return statements.insert(
        QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,"
                       "k_djlx,k_djtxt,gl_djh2,k_note,u_sn,a_name,k_ghskh) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {r.djh, r.date, r.fkfs, r.yfje, r.sfje, r.qcje, r.yhje, r.ljje, r.flag, r.kind, r.djlx, r.djtxt, r.djh2,
         r.note, r.uSn, r.aName, r.partner});
}

qint64 insertYsyfkRow(const PartnerLedgerRow &r)
{
    db::StatementCache statements;
    return insertYsyfkRow(statements, r);
}

ComboItems fillJsfsCombo(const QString &kind)
{
    ComboItems items{{QStringLiteral("按实付款结算"), QStringLiteral("1")}};
    if (kind == QLatin1String("cg"))
        items.append({QStringLiteral("余款记入应付帐"), QStringLiteral("2")});
    else if (kind == QLatin1String("xs"))
        items.append({QStringLiteral("余款记入应收帐"), QStringLiteral("2")});
    return items;
}

} // namespace jxc
