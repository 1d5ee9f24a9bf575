/*
 * Carries a partner voucher through its life in jxc_ysyfk_dj: it is stored with k_check=0, can be
 * changed or deleted in that state, and on audit is copied into the ledger jxc_ysyfk and set to
 * k_check=1. Cancel runs the audit backwards, after which the voucher can be edited again. The
 * voucher kind and its partner side supply the texts, the amount column and the partner table, so
 * one body of code serves different kinds. Stamps taken when a list is shown can be handed to the
 * audit, which compares them with the stored rows before posting. Both prints are built from
 * selects of the same tables.
 */
#include "accounts/voucherlogic.h"

#include "core/base/context.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/base/textsafety.h"
#include "core/books/numbering.h"
#include "core/books/partnerledger.h"
#include "core/db/db.h"
#include "docframe/docprint.h"
#include "report/printdata.h"
#include "report/reportdataset.h"
#include "ui/datepresets.h"

#include <QCryptographicHash>

namespace jxc::accounts {

namespace {

const QString kHandlerMissing = QStringLiteral("经办人不能为空！");
const QString kModiAudited = QStringLiteral("该单据已审核，不能修改！");
const QString kDeleAudited = QStringLiteral("该单据已审核，不能删除！");
const QString kVoucherDataset = QStringLiteral("ysyfkd");

// An empty map stands for "no such row"; callers test it with isEmpty().
QVariantMap firstRow(const QList<QVariantMap> &rows) { return rows.isEmpty() ? QVariantMap() : rows.first(); }

// A voucher row in one text: every column by name, NULL told apart from
// ''; '' for no row.
QString stampOf(const QVariantMap &row)
{
    // The empty text differs from any real stamp, so a voucher that is gone no longer matches the
    // stamp the operator was shown.
    if (row.isEmpty())
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // QVariantMap iterates in key order, so the same row gives the same hash whatever order the
    // select returned its columns in.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        hash.addData(it.key().toUtf8());
        // The marker bytes separate name, NULL flag and value, so text cannot slide from one
        // column into the next unnoticed. A NULL k_note adds "k_note", 01, N, 02; an empty one
        // adds "k_note", 01, V, 02.
        hash.addData(it.value().isNull() ? QByteArrayView("\x01N") : QByteArrayView("\x01V"));
        if (!it.value().isNull())
            hash.addData(db::valueText(it.value()).toUtf8());
        hash.addData(QByteArrayView("\x02"));
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QString keywordCondition(const QString &numberColumn, const QString &noteColumn, const QString &key, QVariantList &binds)
{
    const QString k = key.trimmed();
    // Leaves before touching binds: a value bound without its placeholder would shift the ones
    // after it.
    if (k.isEmpty())
        return {};
    const QString pattern = likePattern(k, StoredAs::Plain);
    // The pattern is bound twice, once for the number and once for the note. The caller must
    // append the returned text at the same point of its statement, since values match placeholders
    // by position.
    binds << pattern << pattern;
    return QStringLiteral(" and (%1 or %2)").arg(likeClause(numberColumn), likeClause(noteColumn));
}

QString VoucherLogic::amountText(double amount) const { return numberText(amount); }

// Should a code occur more than once, the row with the lowest id gives the name. Table and column
// names come from the partner side; only the code is a bound value.
QString VoucherLogic::partnerName(const QString &code) const
{
    const PartnerSide &s = *m_kind.side;
    return db::getSqlValue(QStringLiteral("select %1 from %2 where %3=? order by id limit 1").arg(s.name, s.table, s.code),
                           {code});
}

// Binds are appended in the order their placeholders appear: kind, from, to, then the partner if
// filtered, then the keyword pattern twice, so a full filter binds six values. A condition
// inserted elsewhere must move its bind too. The joins are inner ones, so a voucher whose handler
// or partner record is gone is not listed.
AccountSql VoucherLogic::listSql(const VoucherListCriteria &c) const
{
    const PartnerSide &s = *m_kind.side;
    AccountSql q;
    q.sql = QStringLiteral("select a.*,b.u_name,c.%1,case when a.k_check<>0 then '已审核' else '未审核' end as shzt from jxc_ysyfk_dj a join jxc_user b on a.u_sn=b.u_sn "
                           "join %2 c on a.k_ghskh=c.%3 where a.k_djlx=? and a.k_rq>=? and a.k_rq<=?")
                .arg(s.name, s.table, s.code);
    q.binds = {m_kind.code, periodStartText(c.from), periodEndText(c.to)};
    if (c.partnerFiltered) {
        q.sql += QStringLiteral(" and a.k_ghskh=?");
        q.binds << c.partnerCode;
    }
    q.sql += keywordCondition(QStringLiteral("a.gl_djh"), QStringLiteral("a.k_note"), c.key, q.binds);
    q.sql += QStringLiteral(" order by a.id desc");
    return q;
}

// Reads the voucher table alone, so handler and partner come back as codes. The kind is part of
// the condition: a number belonging to another kind counts as not found.
QVariantMap VoucherLogic::voucher(const QString &number) const
{
    return firstRow(db::selectRows(
        QStringLiteral("select * from jxc_ysyfk_dj where gl_djh=? and k_djlx=? order by id limit 1"), {number, m_kind.code}));
}

// The kind test makes an id of another kind read as missing, so modify and remove then return
// Nothing.
QVariantMap VoucherLogic::voucherById(qint64 id) const
{
    return firstRow(db::selectRows(QStringLiteral("select * from jxc_ysyfk_dj where id=? and k_djlx=?"), {id, m_kind.code}));
}

// The checks run in the order partner, amount, handler; the first that fails prompts and returns
// before a number is taken or anything is written.
QString VoucherLogic::add(const VoucherInput &in) const
{
    if (in.partner.isEmpty()) {
        prompt().information(m_kind.side->noPartnerText);
        return {};
    }
    if (in.amount == 0) {
        prompt().information(m_kind.zeroText);
        return {};
    }
    if (in.handler.isEmpty()) {
        prompt().information(kHandlerMissing);
        return {};
    }
    // The amount goes through its text form and back, so the stored figure is the one the log line
    // shows.
    const double amount = textNumber(numberText(in.amount));
    Transaction t;
    // The number is taken inside the transaction that writes it: a second
    // operator saving at the same moment waits and then gets the next one.
    const QString number = getNewDjh(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), m_kind.code, in.date);
    // The kind decides which side takes the amount: 150 is stored as k_yfje=150, k_sfje=0 when it
    // raises the balance, and the other way round when it does not. k_ljje stays 0 here; the
    // running balance is worked out at audit for the ledger row.
    db::execSql(QStringLiteral("insert into jxc_ysyfk_dj (k_ghskh,a_name,u_sn,k_fkfs,k_djlx,k_djtxt,k_type,k_flag,"
                               "k_yfje,k_sfje,k_yhje,k_qcje,k_ljje,k_note,k_rq,gl_djh,k_check,k_checker,k_chkrq) "
                               "values (?,?,?,?,?,?,?,?,?,?,0,0,0,?,?,?,0,'','')"),
                {in.partner, ctx().gAdminName, in.handler, m_kind.fkfs, m_kind.code, m_kind.djtxt,
                 m_kind.side->ledgerKind, m_kind.flag, m_kind.raises ? amount : 0.0, m_kind.raises ? 0.0 : amount,
                 in.note.trimmed(), in.date, number});
    writeLog(m_kind.addLog + partnerName(in.partner) + QStringLiteral("，金额：") + amountText(amount));
    t.commit();
    return number;
}

// The partner of a stored voucher is not changed: in.partner is not read here, and the log takes
// the partner from the stored row.
VoucherResult VoucherLogic::modify(qint64 id, const VoucherInput &in) const
{
    if (in.amount == 0) {
        prompt().information(m_kind.zeroText);
        return VoucherResult::Refused;
    }
    if (in.handler.isEmpty()) {
        prompt().information(kHandlerMissing);
        return VoucherResult::Refused;
    }
    const double amount = textNumber(numberText(in.amount));
    Transaction t;
    const QVariantMap v = voucherById(id);
    if (v.isEmpty())
        return VoucherResult::Nothing;
    QString sql = QStringLiteral("update jxc_ysyfk_dj set a_name=?,u_sn=?,%1=?,k_note=?,k_rq=?").arg(m_kind.amountColumn());
    if (!m_kind.raises)
        sql += QStringLiteral(",k_fkfs=''");
    sql += QStringLiteral(" where id=? and k_check=0");
    // The condition k_check=0 makes the status test and the write one statement. The row was found
    // just before, so a count of 0 is reported as already audited.
    const int n = db::execSql(sql, {ctx().gAdminName, in.handler, amount, in.note.trimmed(), in.date, id});
    if (n == 0) {
        t.rollback();
        prompt().information(kModiAudited);
        return VoucherResult::Refused;
    }
    writeLog(m_kind.modiLog + partnerName(v.value(QStringLiteral("k_ghskh")).toString()) + QStringLiteral("，金额：")
             + amountText(amount));
    t.commit();
    return VoucherResult::Done;
}

VoucherResult VoucherLogic::remove(qint64 id) const
{
    const QVariantMap v = voucherById(id);
    if (v.isEmpty())
        return VoucherResult::Nothing;
    // This early test spares the operator a question about an audited voucher; the delete tests
    // the status again, as it can change while the question is open.
    if (v.value(QStringLiteral("k_check")).toInt() != 0) {
        prompt().information(kDeleAudited);
        return VoucherResult::Refused;
    }
    if (!prompt().question(m_kind.deleteQuestion))
        return VoucherResult::Declined;
    // Opened only after the answer, so no transaction is held while the dialog waits.
    Transaction t;
    // Read before the delete, because the sale number and amount below come from this row. It also
    // picks up an amount modified while the question was open.
    const QVariantMap now = voucherById(id);
    if (db::execSql(QStringLiteral("delete from jxc_ysyfk_dj where id=? and k_check=0"), {id}) == 0) {
        t.rollback();
        prompt().information(kDeleAudited);
        return VoucherResult::Refused;
    }
    // A voucher tied to a sale takes its amount back off that sale: with ls_hkje at 500 and k_sfje
    // at 200, the sale is left with 300. Both writes share the transaction, so the sale and the
    // voucher stay in step.
    const QString sale = now.value(QStringLiteral("gl_djh2")).toString();
    if (m_kind.lowersSaleOnDelete && !sale.isEmpty())
        db::execSql(
            QStringLiteral("update jxc_lsxsd set ls_hkje=%1 where gl_djh=?").arg(db::storedSum(QStringLiteral("ls_hkje-?"))),
            {now.value(QStringLiteral("k_sfje")).toDouble(), sale});
    t.commit();
    return VoucherResult::Done;
}

QString VoucherLogic::stamp(const QString &number) const
{
    // This select must keep the columns and conditions of the one in audit, which hashes its own
    // row and compares. A column present in only one of them would make every stamped audit be
    // refused.
    return stampOf(firstRow(db::selectRows(
        QStringLiteral("select * from jxc_ysyfk_dj where gl_djh=? and k_djlx=? and k_check=0 order by id limit 1"),
        {number, m_kind.code})));
}

QHash<QString, QString> VoucherLogic::stamps(const QStringList &numbers) const
{
    // A number without an unaudited voucher still gets an entry, holding the empty text, which
    // audit takes as no stamp to compare.
    QHash<QString, QString> out;
    ReadSnapshot snapshot;
    for (const QString &n : numbers)
        out.insert(n, stamp(n));
    return out;
}

VoucherResult VoucherLogic::audit(const QString &number, const QString &seenStamp) const
{
    const PartnerSide &s = *m_kind.side;
    Transaction t;
    // Read again inside the transaction: what is posted is what is stored,
    // and what was shown when the caller says what that was.
    const QVariantMap v = firstRow(db::selectRows(
        QStringLiteral("select * from jxc_ysyfk_dj where gl_djh=? and k_djlx=? and k_check=0 order by id limit 1"),
        {number, m_kind.code}));
    // Compared before the test for an empty row, so a voucher deleted or audited since it was
    // shown comes back as Refused; without a stamp the same case is Nothing.
    if (!seenStamp.isEmpty() && stampOf(v) != seenStamp) {
        t.rollback();
        return VoucherResult::Refused;
    }
    if (v.isEmpty())
        return VoucherResult::Nothing;
    const QString partner = v.value(QStringLiteral("k_ghskh")).toString();
    const QString date = v.value(QStringLiteral("k_rq")).toString();
    const double yf = v.value(QStringLiteral("k_yfje")).toDouble();
    const double sf = v.value(QStringLiteral("k_sfje")).toDouble();
    // Read before the voucher's own row is inserted, since yf and sf are added to it below; read
    // afterwards, the voucher could count twice.
    const double balance = textNumber(getLjjeAtDate(partner, s.ledgerKind, QStringLiteral("0"), date));

    PartnerLedgerRow row;
    row.djh = number;
    row.date = date;
    row.kind = s.ledgerKind;
    row.partner = partner;
    row.yfje = yf;
    row.sfje = sf;
    row.qcje = v.value(QStringLiteral("k_qcje")).toDouble();
    row.yhje = v.value(QStringLiteral("k_yhje")).toDouble();
    // From a balance of 1000, a raising voucher of 300 gives 1300 and a lowering one gives 700.
    row.ljje = textNumber(numberText(balance + yf - sf));
    row.djlx = m_kind.code;
    row.djtxt = v.value(QStringLiteral("k_djtxt")).toString();
    row.note = v.value(QStringLiteral("k_note")).toString();
    row.fkfs = v.value(QStringLiteral("k_fkfs")).toString();
    row.uSn = v.value(QStringLiteral("u_sn")).toString();
    row.aName = v.value(QStringLiteral("a_name")).toString();
    row.flag = v.value(QStringLiteral("k_flag")).toInt();
    insertYsyfkRow(row);
    // Runs after the insert because the voucher may be dated earlier than rows already in the
    // ledger, whose running balances then have to take it in.
    recalcYsyfkLjje(partner, s.ledgerKind, date);
    // The audit date is today, not the voucher's own date, which stays in k_rq.
    db::execSql(QStringLiteral("update jxc_ysyfk_dj set k_check=1,k_checker=?,k_chkrq=? where id=? and k_check=0"),
                {ctx().gAdminName, periodStartText(QDate::currentDate()), v.value(QStringLiteral("id"))});
    writeLog(m_kind.auditLog + partnerName(partner) + QStringLiteral("，金额：") + amountText(m_kind.raises ? yf : sf));
    t.commit();
    return VoucherResult::Done;
}

int VoucherLogic::auditAll(const QStringList &numbers, const QHash<QString, QString> &seen, int *refused) const
{
    int posted = 0;
    int changed = 0;
    for (const QString &n : numbers) {
        // A number missing from seen yields an empty stamp and is audited without comparison.
        // Results of Nothing enter neither count: of five numbers with three posted, one changed
        // and one already audited, the return is 3 and refused is 1.
        const VoucherResult r = audit(n, seen.value(n));
        if (r == VoucherResult::Done)
            ++posted;
        else if (r == VoucherResult::Refused)
            ++changed;
    }
    if (refused)
        *refused = changed;
    return posted;
}

VoucherResult VoucherLogic::cancel(const QString &number) const
{
    const PartnerSide &s = *m_kind.side;
    const QVariantMap v = voucher(number);
    if (v.isEmpty())
        return VoucherResult::Nothing;
    const bool audited = v.value(QStringLiteral("k_check")).toInt() != 0;
    // The opening balance belongs to the partner's record.
    if (audited && v.value(QStringLiteral("k_djtxt")).toString() == s.openingText) {
        prompt().information(s.openingRefusal);
        return VoucherResult::Refused;
    }
    // Only the order differs between the two branches: a kind that asks first puts the question
    // even for an unaudited voucher and then returns Nothing, while the others leave without
    // asking.
    if (m_kind.cancelAsksFirst) {
        if (!prompt().question(m_kind.cancelQuestion))
            return VoucherResult::Declined;
        if (!audited)
            return VoucherResult::Nothing;
    } else {
        if (!audited)
            return VoucherResult::Nothing;
        if (!prompt().question(m_kind.cancelQuestion))
            return VoucherResult::Declined;
    }

    Transaction t;
    // Read again after the question, requiring k_check=1, so a voucher cancelled or deleted
    // meanwhile is left alone. Partner, date and amount below come from this row, not from the
    // earlier read.
    const QVariantMap now = firstRow(db::selectRows(
        QStringLiteral("select * from jxc_ysyfk_dj where gl_djh=? and k_djlx=? and k_check=1 order by id limit 1"),
        {number, m_kind.code}));
    if (now.isEmpty())
        return VoucherResult::Nothing;
    const QString partner = now.value(QStringLiteral("k_ghskh")).toString();
    const QString date = now.value(QStringLiteral("k_rq")).toString();
    // Only the voucher's own row: the number, its kind and its partner.
    db::execSql(QStringLiteral("delete from jxc_ysyfk where gl_djh=? and k_djlx=? and k_type=? and k_ghskh=?"),
                {number, m_kind.code, s.ledgerKind, partner});
    // Follows the delete, so that the balances from the voucher's date on are worked out without
    // its row.
    recalcYsyfkLjje(partner, s.ledgerKind, date);
    db::execSql(QStringLiteral("update jxc_ysyfk_dj set k_check=0,k_checker='',k_chkrq='' where id=? and k_check=1"),
                {now.value(QStringLiteral("id"))});
    const QString amount = amountText(now.value(m_kind.amountColumn()).toDouble());
    QString log = m_kind.cancelLog;
    if (m_kind.cancelLogNamesNumber)
        log += number + QStringLiteral("，") + s.logPartner;
    writeLog(log + partnerName(partner) + QStringLiteral("，金额：") + amount);
    t.commit();
    return VoucherResult::Done;
}

report::Report VoucherLogic::voucherReport(const QString &number) const
{
    const PartnerSide &s = *m_kind.side;
    report::Report r;
    r.load(report::reportTemplatePath(m_kind.voucherTemplate));
    // Handler and partner are joined by inner conditions, so the dataset has no row when either
    // record is gone.
    const report::ReportDataset data = report::ReportDataset::fromSql(
        QStringLiteral("select a.*,b.u_name,c.%1 from jxc_ysyfk_dj a,jxc_user b,%2 c where a.u_sn=b.u_sn and "
                       "a.k_ghskh=c.%3 and a.gl_djh=? and a.k_djlx=?")
            .arg(s.name, s.table, s.code),
        {number, m_kind.code});
    r.setDataset(kVoucherDataset, data);
    const QVariantMap v = voucher(number);
    // With 1000 in the ledger and an unaudited voucher of 300, a kind that adds unaudited amounts
    // prints 1300. Once audited, the ledger already contains the 300 and nothing is added, so it
    // is not counted twice.
    double balance = textNumber(getCurrentLjje(v.value(QStringLiteral("k_ghskh")).toString(), s.ledgerKind));
    // The balance after the voucher: an unaudited receivable or payable is
    // not in the ledger yet.
    if (m_kind.printAddsUnaudited() && v.value(QStringLiteral("k_check")).toInt() == 0)
        balance += v.value(QStringLiteral("k_yfje")).toDouble();
    // The amount is formatted with two decimals before conversion to capitals, so 1234.5 goes in
    // as 1234.50.
    const double amount = v.value(m_kind.amountColumn()).toDouble();
    r.setVariable(QStringLiteral("comName"), ctx().gCompanyName);
    r.setVariable(QStringLiteral("ysyfje"), numberText(balance));
    r.setVariable(QStringLiteral("yf"), getCapitalAmount(QString::number(amount, 'f', 2)));
    return r;
}

report::Report VoucherLogic::listReport(const VoucherListCriteria &c) const
{
    // Uses the statement of the list itself, so the print follows the same filters and order.
    const AccountSql q = listSql(c);
    return docframe::listReport(m_kind.listTemplate, m_kind.listTemplate, report::ReportDataset::fromSql(q.sql, q.binds),
                                {{QStringLiteral("date1"), periodStartText(c.from)}, {QStringLiteral("date2"), periodStartText(c.to)}});
}

} // namespace jxc::accounts
