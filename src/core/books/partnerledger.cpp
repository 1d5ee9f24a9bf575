#include "core/books/partnerledger.h"

#include "core/db/db.h"
#include "core/db/worktable.h"

#include <optional>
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

namespace {

// The running balances of a partner from `date` on, walked in the ledger's
// order (date, then id) from the balance of the last earlier row; with
// `added`, that row is inserted first with its walked balance, after every
// row of its date and earlier ones (its id is the greatest). Returns the
// added row's id (0 without one).
qint64 walkPartnerLedger(const QString &partner, const QString &kind, const QString &date,
                         PartnerLedgerRow *added)
{
    Transaction t(Transaction::Nested::Join);
    db::StatementCache statements;
    struct Row {
        qint64 id;
        double qc, yf, sf;
        bool stored;
        double ljje;
        QString day;
    };
    // The balance before the date and the partner's stored balance (the
    // first row, marked 0) and the rows from the date on, in their order,
    // by one read.
    QString stored = QStringLiteral("null");
    QVariantList binds;
    if (kind == kPartnerCustomer || kind == kPartnerSupplier) {
        stored = kind == kPartnerCustomer ? QStringLiteral("(select kh_lwje from jxc_khxx where kh_sn=? limit 1)")
                                          : QStringLiteral("(select ghs_lwje from jxc_ghsxx where ghs_sn=? limit 1)");
        binds << partner;
    }
    binds << kind << partner << date << kind << partner << date;
    std::vector<Row> rows;
    double balance = 0;
    std::optional<double> storedBalance;
    for (auto q = statements.read(
             QStringLiteral("select 0,null,null,%1,null,(select k_ljje from jxc_ysyfk where k_type=? and "
                            "k_ghskh=? and k_rq<? order by k_rq desc,id desc limit 1),null "
                            "union all select 1,id,k_qcje,k_yfje,k_sfje,k_ljje,k_rq from jxc_ysyfk where k_type=? "
                            "and k_ghskh=? and k_rq>=? order by 1,7,2")
                 .arg(stored),
             binds);
         q.next();) {
        if (q.integer(0) == 0) {
            balance = textNumber(db::valueText(q.value(5)));
            if (!q.isNull(3))
                storedBalance = q.number(3);
        } else {
            rows.push_back({q.integer(1), q.number(2), q.number(3), q.number(4), !q.isNull(5), q.number(5), q.text(6)});
        }
    }

    // Stored as its number text (15 significant digits), and carried on as
    // stored, so a rebuild from any later date gives the same values.
    const auto step = [&balance](double qc, double yf, double sf) {
        balance = storedNumber(textNumber(numberText(qc + balance + yf - sf)));
    };
    qint64 addedId = 0;
    const auto add = [&] {
        step(added->qcje, added->yfje, added->sfje);
        added->ljje = balance;
        addedId = insertYsyfkRow(statements, *added);
    };
    // The changed balances, in pieces within the bound-value limit.
    QVariantList changed;
    for (const Row &r : rows) {
        if (added && addedId == 0 && r.day > added->date)
            add();
        step(r.qc, r.yf, r.sf);
        if (r.stored && r.ljje == balance)
            continue;
        changed << r.id << balance;
    }
    if (added && addedId == 0)
        add();
    db::writeRowsInPieces(statements,
                          QStringLiteral("update jxc_ysyfk set k_ljje=cast(v.column2 as real) from (values %1) as v "
                                         "where jxc_ysyfk.id=v.column1"),
                          2, changed);

    // The partner's balance is written where it changes (a document settled
    // in full leaves it as it was).
    const bool unchanged = storedBalance && *storedBalance == balance;
    if (!unchanged && kind == kPartnerCustomer)
        statements.write(QStringLiteral("update jxc_khxx set kh_lwje=? where kh_sn=?"), {balance, partner});
    else if (!unchanged && kind == kPartnerSupplier)
        statements.write(QStringLiteral("update jxc_ghsxx set ghs_lwje=? where ghs_sn=?"), {balance, partner});
    t.commit();
    return addedId;
}

} // namespace

void recalcYsyfkLjje(const QString &partner, const QString &kind, const QString &date)
{
    walkPartnerLedger(partner, kind, date, nullptr);
}

qint64 insertYsyfkRowWalked(const PartnerLedgerRow &row)
{
    PartnerLedgerRow added = row;
    return walkPartnerLedger(row.partner, row.kind, row.date, &added);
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
