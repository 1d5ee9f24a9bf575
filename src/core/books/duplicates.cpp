#include "core/books/duplicates.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/books/ledger.h"
#include "core/books/numbering.h"
#include "core/db/db.h"

#include <QSqlQuery>
#include <vector>

namespace jxc {

namespace {

bool sameOperator(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

// The next free number of a date: past every number of that date in the line
// table (where the design takes the serial from) and in the header table (a
// header moved without lines still holds its number).
QString nextFreeNumber(const DocumentTables &t, const QString &prefix, const QString &date)
{
    const QString fromLines = getNewDjh(t.lines, QStringLiteral("gl_djh"), prefix.toUpper(), date);
    const QString fromHeaders = getNewDjh(t.header, QStringLiteral("gl_djh"), prefix.toUpper(), date);
    return fromHeaders > fromLines ? fromHeaders : fromLines;
}

} // namespace

DocumentTables documentTables(const QString &prefix)
{
    const QString p = prefix.toUpper();
    if (p == QLatin1String("CJ"))
        return {QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), QStringLiteral("j_jhrq"),
                QStringLiteral("jxc_jhsp")};
    if (p == QLatin1String("CT"))
        return {QStringLiteral("jxc_thd"), QStringLiteral("th_status"), QStringLiteral("th_thrq"),
                QStringLiteral("jxc_thsp")};
    if (p == QLatin1String("XS"))
        return {QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), QStringLiteral("ls_xsrq"),
                QStringLiteral("jxc_lsxssp")};
    if (p == QLatin1String("XT"))
        return {QStringLiteral("jxc_xsthd"), QStringLiteral("th_status"), QStringLiteral("th_xsrq"),
                QStringLiteral("jxc_xsthsp")};
    if (p == QLatin1String("PD"))
        return {QStringLiteral("jxc_kcpd"), QStringLiteral("pd_status"), QStringLiteral("pd_rq"),
                QStringLiteral("jxc_kcpdsp")};
    if (p == QLatin1String("DB"))
        return {QStringLiteral("jxc_kcdbd"), QStringLiteral("db_status"), QStringLiteral("db_dbrq"),
                QStringLiteral("jxc_dbsp")};
    if (p == QLatin1String("BS"))
        return {QStringLiteral("jxc_bsd"), QStringLiteral("bs_status"), QStringLiteral("bs_bsrq"),
                QStringLiteral("jxc_bssp")};
    if (p == QLatin1String("BY"))
        return {QStringLiteral("jxc_byd"), QStringLiteral("by_status"), QStringLiteral("by_byrq"),
                QStringLiteral("jxc_bysp")};
    // Requisitions and department returns share their tables, as do
    // production receipts and rework returns: the prefix keeps numbers apart.
    if (p == QLatin1String("LY") || p == QLatin1String("LT"))
        return {QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), QStringLiteral("ly_rq"),
                QStringLiteral("jxc_bmlysp")};
    if (p == QLatin1String("SC") || p == QLatin1String("ST"))
        return {QStringLiteral("jxc_scrkd"), QStringLiteral("sc_status"), QStringLiteral("sc_rq"),
                QStringLiteral("jxc_scrksp")};
    // Processing orders and plans: product lines and their material lines
    // move together.
    if (p == QLatin1String("JG"))
        return {QStringLiteral("jxc_scjgd"), QStringLiteral("jg_status"), QStringLiteral("jg_scrq"),
                QStringLiteral("jxc_scjgdlb"), QStringLiteral("jxc_scjgdpl")};
    if (p == QLatin1String("PL"))
        return {QStringLiteral("jxc_plan"), QStringLiteral("jg_status"), QStringLiteral("jg_rq"),
                QStringLiteral("jxc_planlb"), QStringLiteral("jxc_planpl")};
    throw AppError(QStringLiteral("未知的单据类型：%1").arg(prefix));
}

std::optional<DocumentTables> documentTablesOfHeader(const QString &headerTable)
{
    static const QStringList prefixes{QStringLiteral("CJ"), QStringLiteral("CT"), QStringLiteral("XS"), QStringLiteral("XT"),
                                      QStringLiteral("PD"), QStringLiteral("DB"), QStringLiteral("BS"), QStringLiteral("BY"),
                                      QStringLiteral("LY"), QStringLiteral("SC"), QStringLiteral("JG"), QStringLiteral("PL")};
    for (const QString &p : prefixes) {
        DocumentTables t = documentTables(p);
        if (t.header.compare(headerTable, Qt::CaseInsensitive) == 0)
            return t;
    }
    return std::nullopt;
}

DuplicateFix fixDuplicateDjh(qint64 headerId, const QString &prefix)
{
    const DocumentTables t = documentTables(prefix);
    DuplicateFix fix;
    // The whole header and the count of headers of its number by one read;
    // the common case (no other header has the number) writes nothing and
    // hands the row on.
    std::optional<DocumentRow> row;
    {
        db::StatementCache statements;
        row = DocumentRow::readFirst(statements,
                                     QStringLiteral("select h.*,(select count(*) from %1 x where x.gl_djh=h.gl_djh) "
                                                    "as jxc_same_number from %1 h where h.id=?")
                                         .arg(t.header),
                                     {headerId});
    }
    if (!row) {
        fix.missing = true;
        return fix;
    }
    const QString number = row->text(QStringLiteral("gl_djh"));
    const bool audited = row->text(t.status) == QLatin1String("1");
    const qint64 count = row->text(QStringLiteral("jxc_same_number")).toLongLong();
    fix.number = number;
    fix.oldNumber = number;
    if (audited || count <= 1) {
        // Audited: the audit itself finds it so. Alone: nothing to repair.
        fix.header = std::move(row);
        return fix;
    }
    fix.shared = true;
    // The writer as stored (NULL is no operator, unlike an empty name).
    const QVariant owner = [&] {
        QSqlQuery o = db::run(QStringLiteral("select a_name from %1 where id=?").arg(t.header), {headerId});
        return o.next() ? o.value(0) : QVariant();
    }();

    Transaction tr;
    bool auditedHolds = false;
    {
        QSqlQuery a = db::run(
            QStringLiteral("select a_name from %1 where %2=1 and gl_djh=? order by id desc limit 1").arg(t.header, t.status),
            {number});
        if (a.next()) {
            auditedHolds = true;
            const QVariant auditor = a.value(0);
            a.finish();
            // The auditor's own unaudited copies are leftovers of the audited document.
            db::execSql(QStringLiteral("delete from %1 where %2=0 and a_name IS ? and gl_djh=?").arg(t.header, t.status),
                        {auditor, number});
            // This header was one of them: the document is audited already;
            // the other operators' copies still move off the number.
            if (sameOperator(auditor, owner)) {
                fix.alreadyAudited = true;
                fix.number.clear();
            }
        }
    }

    struct Group {
        QVariant name;
        qint64 oldest;
    };
    std::vector<Group> groups;
    {
        QSqlQuery g = db::run(QStringLiteral("select a_name,min(id) from %1 where %2=0 and gl_djh=? group by a_name "
                                             "order by a_name")
                                  .arg(t.header, t.status),
                              {number});
        while (g.next())
            groups.push_back({g.value(0), g.value(1).toLongLong()});
    }

    for (const Group &g : groups) {
        const bool own = sameOperator(g.name, owner);
        if (own && !auditedHolds)
            continue;  // the document being audited keeps its number
        // The operator's document that moves: this one for its own operator,
        // else the operator's oldest copy.
        const qint64 keeper = own ? headerId : g.oldest;
        const QString date =
            db::getSqlValue(QStringLiteral("select %1 from %2 where id=?").arg(t.date, t.header), {keeper}).left(10);
        const QString moved = nextFreeNumber(t, prefix, date);
        db::execSql(QStringLiteral("update %1 set gl_djh=? where id=?").arg(t.header), {moved, keeper});
        db::execSql(QStringLiteral("update %1 set gl_djh=? where gl_djh=? and a_name IS ?").arg(t.lines),
                    {moved, number, g.name});
        if (!t.lines2.isEmpty())
            db::execSql(QStringLiteral("update %1 set gl_djh=? where gl_djh=? and a_name IS ?").arg(t.lines2),
                        {moved, number, g.name});
        db::execSql(QStringLiteral("delete from %1 where %2=0 and gl_djh=? and a_name IS ? and id<>?")
                        .arg(t.header, t.status),
                    {number, g.name, keeper});
        fix.moved << number + QStringLiteral(" -> ") + moved;
        if (own) {
            fix.number = moved;
            fix.renumbered = true;
        }
    }
    tr.commit();
    return fix;
}

namespace {

struct PaymentLines {
    QString lines;      // line table
    QString header;     // header table
    QString status;     // header status column
    QString quantity;   // quantity column
    QString price;      // unit price column
    QString amount;     // amount column
    QString payable;    // header payable column
    QString ordinary;   // extra condition of the lines that share the difference
    QString insertBalancing;
};

const PaymentLines &purchaseLines()
{
    static const PaymentLines p{
        QStringLiteral("jxc_jhsp"), QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), QStringLiteral("jh_sl"),
        QStringLiteral("jh_dj"),
        QStringLiteral("jh_zje"), QStringLiteral("j_yfje"), QString(),
        QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) values (?,0,0,?,?,?,'')")};
    return p;
}

const PaymentLines &salesLines()
{
    static const PaymentLines p{
        QStringLiteral("jxc_lsxssp"), QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), QStringLiteral("ls_sl"),
        QStringLiteral("ls_dj"),
        QStringLiteral("ls_zje"), QStringLiteral("ls_yfje"), QStringLiteral(" and coalesce(t_zp,'')=''"),
        QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,t_zp,"
                       "ls_cbj,ls_zcb) values (?,0,0,?,?,?,1,0,'','',0,0)")};
    return p;
}

// Who wrote the document under a number: the operator of its audited
// header, else the logged-in operator's own header (a save), else the oldest.
QString documentWriter(const PaymentLines &p, const QString &djh)
{
    const QList<QVariantMap> rows = db::selectRows(
        QStringLiteral("select a_name from %1 where gl_djh=? order by case when %2=1 then 0 when a_name=? then 1 "
                       "else 2 end,id limit 1")
            .arg(p.header, p.status),
        {djh, ctx().gAdminName});
    return rows.isEmpty() ? ctx().gAdminName : rows.first().value(QStringLiteral("a_name")).toString();
}

// Sets the balancing line of the pseudo goods to `amount` (the first one when
// there are several), or adds it. The line is part of the document: it is
// written under the document's writer, whoever audits it, so that it stays
// with the document when the duplicate repair moves an operator's lines.
void setBalancingLine(const PaymentLines &p, const QString &djh, double amount)
{
    const QString writer = documentWriter(p, djh);
    const QString id = db::getSqlValue(
        QStringLiteral("select id from %1 where g_sn=? and gl_djh=? order by id limit 1").arg(p.lines),
        {kPseudoGoods, djh});
    if (!id.isEmpty())
        db::execSql(QStringLiteral("update %1 set %2=?,a_name=? where id=?").arg(p.lines, p.amount),
                    {amount, writer, id.toLongLong()});
    else
        db::execSql(p.insertBalancing, {djh, amount, kPseudoGoods, writer});
}

void adjustToPaid(const PaymentLines &p, const QString &djh, double paid, double payable)
{
    const QString mode = ctx().xsjgts();
    const int d = ctx().xsws();
    Transaction tr;
    if (mode == QLatin1String("1")) {
        setBalancingLine(p, djh, textNumber(numberText(paid - payable)));
        tr.commit();
        return;
    }
    if (mode != QLatin1String("0")) {
        tr.commit();
        return;
    }

    struct Line {
        qint64 id;
        double amount;
    };
    std::vector<Line> lines;
    {
        QSqlQuery q = db::run(QStringLiteral("select id,%1 from %2 where %3>0 and gl_djh=?%4 order by id")
                                  .arg(p.amount, p.lines, p.quantity, p.ordinary),
                              {djh});
        while (q.next())
            lines.push_back({q.value(0).toLongLong(), roundToDecimals(q.value(1).toDouble(), d)});
    }
    const double total = textNumber(
        db::getSqlValue(QStringLiteral("select sum(%1) from %2 where gl_djh=?").arg(p.amount, p.lines), {djh}));
    const double difference = roundToDecimals(total - paid, d);  // what the lines give up
    if (difference == 0) {
        tr.commit();
        return;
    }

    bool spread = !lines.empty();
    std::vector<double> amounts;
    if (spread) {
        const int k = static_cast<int>(lines.size());
        const double share = roundToDecimals(difference / k, d);
        // The rounding remainder goes to the largest line.
        size_t largest = 0;
        for (size_t i = 1; i < lines.size(); ++i)
            if (lines[i].amount > lines[largest].amount)
                largest = i;
        const double rest = roundToDecimals(difference - share * (k - 1), d);
        for (size_t i = 0; i < lines.size(); ++i) {
            const double a = roundToDecimals(lines[i].amount - (i == largest ? rest : share), d);
            if (a < 0)
                spread = false;
            amounts.push_back(a);
        }
    }
    if (spread) {
        for (size_t i = 0; i < lines.size(); ++i)
            db::execSql(QStringLiteral("update %1 set %2=? where id=?").arg(p.lines, p.amount),
                        {amounts[i], lines[i].id});
        db::execSql(QStringLiteral("update %1 set %2=round(%3*1.0/%4+0.0000,3) where %4>0 and gl_djh=?%5")
                        .arg(p.lines, p.price, p.amount, p.quantity, p.ordinary),
                    {djh});
    } else {
        // The difference cannot be shared without a line going below 0: the
        // balancing line makes the lines add up to the paid amount.
        const double others = textNumber(db::getSqlValue(
            QStringLiteral("select sum(%1) from %2 where gl_djh=? and id<>coalesce((select id from %2 where g_sn=? "
                           "and gl_djh=? order by id limit 1),-1)")
                .arg(p.amount, p.lines),
            {djh, kPseudoGoods, djh}));
        setBalancingLine(p, djh, roundToDecimals(paid - others, d));
    }
    db::execSql(QStringLiteral("update %1 set %2=? where gl_djh=?").arg(p.header, p.payable), {paid, djh});
    tr.commit();
}

} // namespace

void adjustCgjhToPaid(const QString &djh, double paid, double payable)
{
    adjustToPaid(purchaseLines(), djh, paid, payable);
}

void adjustSpxsToPaid(const QString &djh, double received, double receivable)
{
    adjustToPaid(salesLines(), djh, received, receivable);
}

} // namespace jxc
