/*
 * Turns the criteria of a partner ledger into SQL text with positional binds, gives the same
 * statements to the printed reports, and reruns the running balances on request. Each statement is
 * one or two selects joined by union all: one for what stood before the period, one for the rows
 * in it. A balance at a date is read from the partner's latest row, found by latestRowIdSql. Binds
 * match by place alone, so SQL pieces and their values have to be added in the same order.
 */
#include "accounts/ledgerlogic.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/partnerledger.h"
#include "core/db/db.h"
#include "docframe/docdescriptor.h"
#include "docframe/docprint.h"
#include "report/reportdataset.h"
#include "ui/datepresets.h"

#include <QHash>
#include <QStringList>

namespace jxc::accounts {

namespace {

// No handler chosen ('' or "-1"): the rows of every handler.
bool everyHandler(const LedgerCriteria &c) { return c.handler.isEmpty() || c.handler == QLatin1String("-1"); }

// "b.kh_name,b.kh_tele,b.kh_address"
QString partnerColumns(const PartnerSide &s, const QString &alias)
{
    QStringList cols;
    for (const QString &c : s.resultColumns())
        cols << alias + QLatin1Char('.') + c;
    return cols.join(QLatin1Char(','));
}

} // namespace

// Call it at the moment its text joins the statement, as its two values, kind then date, go to the
// end of binds. The sub-select is null for a partner with no such row. partnerColumn is pasted
// into the SQL, so it has to be a column name, not a typed value.
QString latestRowIdSql(const QString &partnerColumn, bool inclusive, const QString &ledgerKind, const QString &date,
                       QVariantList &binds)
{
    binds << ledgerKind << date;
    return QStringLiteral("(select y.id from jxc_ysyfk y where y.k_type=? and y.k_ghskh=%1 and y.k_rq%2? "
                          "order by y.k_rq desc,y.id desc limit 1)")
        .arg(partnerColumn, inclusive ? QStringLiteral("<=") : QStringLiteral("<"));
}

// Joins the opening lines, left out when one handler is chosen, and the movements of the period.
// Union all matches columns by position, so a column added to one select has to be added to the
// other at the same place.
AccountSql LedgerLogic::detailSql(const LedgerCriteria &c) const
{
    const PartnerSide &s = *m_kind.side;
    const QString start = periodStartText(c.from);
    const QString end = periodEndText(c.to);
    const bool allHandlers = everyHandler(c);
    AccountSql q;
    QStringList parts;
    // "<partner column> in (the partners whose balance at the end of the
    // period is not 0)".
    const auto closingNotZero = [&s](const QString &partnerColumn, const QString &endText, QVariantList &binds) {
        // The join on z.id drops a partner with no row up to the end of the period, as its id is
        // null.
        QString in = QStringLiteral("%1 in (select p.%2 from %3 p join jxc_ysyfk z on z.id=")
                         .arg(partnerColumn, s.code, s.table);
        in += latestRowIdSql(QStringLiteral("p.") + s.code, true, s.ledgerKind, endText, binds);
        return in + QStringLiteral(" where z.k_ljje<>0)");
    };

    if (allHandlers) {
        // One opening line per partner (not forbidden) with rows before the
        // period: the balance of its latest such row.
        QVariantList b{m_kind.openingText, m_kind.openingText, m_kind.openingText, start};
        // The first four values belong to this outer column list (k_fkfs, k_djlx, k_djtxt, k_rq);
        // those of the sub-select follow, as its text comes later. A partner last at 500 opens
        // with 500 in both k_qcje and k_ljje.
        QString sql = QStringLiteral("select o.id,o.k_ghskh,'' as a_name,'' as u_sn,'' as u_name,? as k_fkfs,0 as k_sfje,"
                                     "0 as k_yhje,o.k_ljje as k_qcje,o.k_ljje as k_ljje,0 as k_yfje,'' as k_type,"
                                     "? as k_djlx,? as k_djtxt,'' as k_note,null as k_flag,? as k_rq,'' as gl_djh,%1,"
                                     "1 as dsort from (select %2,")
                          .arg(partnerColumns(s, QStringLiteral("t")), partnerColumns(s, QStringLiteral("b")));
        // Strictly before the start: a row dated at the start itself is already among the
        // movements.
        sql += latestRowIdSql(QStringLiteral("b.") + s.code, false, s.ledgerKind, start, b);
        sql += QStringLiteral(" as lid from %1 b where b.%2=0").arg(s.table, s.forbid);
        if (c.partnerFiltered) {
            sql += QStringLiteral(" and b.%1=?").arg(s.code);
            b << c.partnerCode;
        }
        // A partner without earlier rows has a null lid, so this inner join gives it no opening
        // line.
        sql += QStringLiteral(") t join jxc_ysyfk o on o.id=t.lid");
        if (c.hideZero) {
            // Neither an opening line at 0 nor one of a partner that closes
            // the period at 0.
            sql += QStringLiteral(" where o.k_ljje<>0 and ") + closingNotZero(QStringLiteral("o.k_ghskh"), end, b);
        }
        parts << sql;
        q.binds << b;
    }

    QString sql = QStringLiteral("select a.id,a.k_ghskh,a.a_name,a.u_sn,c.u_name,a.k_fkfs,a.k_sfje,a.k_yhje,a.k_qcje,a.k_ljje,"
                                 "a.k_yfje,a.k_type,a.k_djlx,a.k_djtxt,a.k_note,a.k_flag,a.k_rq,a.gl_djh,%1,2 as dsort "
                                 "from jxc_ysyfk a join jxc_user c on a.u_sn=c.u_sn join %2 b on a.k_ghskh=b.%3 "
                                 "where b.%4=0 and a.k_type=? and a.k_rq>=? and a.k_rq<=?")
                      .arg(partnerColumns(s, QStringLiteral("b")), s.table, s.code, s.forbid);
    q.binds << s.ledgerKind << start << end;
    if (!allHandlers) {
        sql += QStringLiteral(" and a.u_sn=?");
        q.binds << c.handler;
    }
    // A name typed without a pick leaves partnerCode empty; the condition then matches only rows
    // with an empty code, not every partner.
    if (c.partnerFiltered) {
        sql += QStringLiteral(" and a.k_ghskh=?");
        q.binds << c.partnerCode;
    }
    sql += keywordCondition(QStringLiteral("a.gl_djh"), QStringLiteral("a.k_note"), c.key, q.binds);
    if (c.hideZero) {
        // Only partners whose balance at the end of the period is not 0.
        sql += QStringLiteral(" and ") + closingNotZero(QStringLiteral("a.k_ghskh"), end, q.binds);
    }
    parts << sql;
    // An opening line carries the period start as its k_rq, so dsort is what keeps it ahead of a
    // movement with that same k_rq.
    q.sql = QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all "))
            + QStringLiteral(") DERIVEDTBL order by k_ghskh,k_rq,dsort,id");
    return q;
}

// A partner comes from one part at most: the first takes those without a row of the kind in the
// period, the second groups the rows in it. With both parts present, a partner whose rows in the
// period all fail the keyword appears in neither.
AccountSql LedgerLogic::summarySql(const LedgerCriteria &c) const
{
    const PartnerSide &s = *m_kind.side;
    const QString start = periodStartText(c.from);
    const QString end = periodEndText(c.to);
    const bool allHandlers = everyHandler(c);
    AccountSql q;
    QStringList parts;

    if (allHandlers && c.allPartners) {
        // Partners with rows before the period and none in it (forbidden ones
        // included, the keyword not applied).
        QVariantList b;
        QString sql = QStringLiteral("select %1,o.k_ghskh,o.k_ljje as qcje,0 as yfje,0 as sfje,o.k_ljje as wfje from "
                                     "(select %2,")
                          .arg(partnerColumns(s, QStringLiteral("t")), partnerColumns(s, QStringLiteral("p")));
        sql += latestRowIdSql(QStringLiteral("p.") + s.code, false, s.ledgerKind, start, b);
        sql += QStringLiteral(" as lid from %1 p").arg(s.table);
        if (c.partnerFiltered) {
            sql += QStringLiteral(" where p.%1=?").arg(s.code);
            b << c.partnerCode;
        }
        sql += QStringLiteral(") t join jxc_ysyfk o on o.id=t.lid where not exists (select 1 from jxc_ysyfk z where "
                              "z.k_type=? and z.k_ghskh=o.k_ghskh and z.k_rq>=? and z.k_rq<=?)");
        b << s.ledgerKind << start << end;
        if (c.hideZero)
            sql += QStringLiteral(" and o.k_ljje<>0");
        parts << sql;
        q.binds << b;
    }

    // The movements of the period per partner, with the balance before it:
    // the partner's latest row before the period; with a handler chosen, the
    // highest-id row of the latest date before the period on which that
    // handler has a row (whatever the row's own handler).
    QVariantList ob;
    // Correlated to m, the grouped movements below. Its values are kept apart in ob because its
    // text stands before that of m in the final statement.
    QString opening;
    if (allHandlers) {
        opening = QStringLiteral("(select o.k_ljje from jxc_ysyfk o where o.id=")
                  + latestRowIdSql(QStringLiteral("m.k_ghskh"), false, s.ledgerKind, start, ob) + QLatin1Char(')');
    } else {
        // If the handler's last earlier row is id 10 and another handler's row 12 has the same
        // k_rq, the balance of row 12 is the opening one.
        opening = QStringLiteral("(select o.k_ljje from jxc_ysyfk o where o.k_type=? and o.k_ghskh=m.k_ghskh and "
                                 "o.k_rq=(select max(x.k_rq) from jxc_ysyfk x where x.k_type=? and x.k_ghskh=m.k_ghskh "
                                 "and x.k_rq<? and x.u_sn=?) order by o.id desc limit 1)");
        ob << s.ledgerKind << s.ledgerKind << start << c.handler;
    }
    QVariantList mb{s.ledgerKind, start, end};
    QString m = QStringLiteral("select k_ghskh,round(jxc_sum(k_yfje),6) as yfje,round(jxc_sum(k_sfje),6) as sfje from jxc_ysyfk "
                               "where k_type=? and k_rq>=? and k_rq<=?");
    if (!allHandlers) {
        m += QStringLiteral(" and u_sn=?");
        mb << c.handler;
    }
    if (c.partnerFiltered) {
        m += QStringLiteral(" and k_ghskh=?");
        mb << c.partnerCode;
    }
    m += keywordCondition(QStringLiteral("gl_djh"), QStringLiteral("k_note"), c.key, mb);
    m += QStringLiteral(" group by k_ghskh");
    const QString tcols = partnerColumns(s, QStringLiteral("t"));
    // The closing figure is worked out, not read from k_ljje: opening 100, added 50, paid 30 gives
    // 120, and without an earlier row (qc null) 20. With a keyword or a handler it adds only the
    // matching movements to the opening balance.
    QString sql = QStringLiteral("select %1,t.k_ghskh,coalesce(t.qc,0) as qcje,t.yfje,t.sfje,round(case when t.qc is null "
                                 "then t.yfje-t.sfje else t.yfje+t.qc-t.sfje end,6) as wfje from (select %2,m.k_ghskh,"
                                 "m.yfje,m.sfje,%3 as qc from (%4) m join %5 b on b.%6=m.k_ghskh where b.%7=0) t")
                      .arg(tcols, partnerColumns(s, QStringLiteral("b")), opening, m, s.table, s.code, s.forbid);
    // ob goes before mb, since %3 stands ahead of %4 in the text.
    q.binds << ob << mb;
    // Rounding to six places makes a leftover such as 0.0000001 count as 0 and be hidden.
    if (c.hideZero)
        sql += QStringLiteral(" where round(case when t.qc is null then t.yfje-t.sfje else t.yfje+t.qc-t.sfje end,6)<>0");
    parts << sql;
    q.sql = QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all "))
            + QStringLiteral(") DERIVEDTBL order by k_ghskh");
    return q;
}

bool LedgerLogic::hasSource(const QString &number) const
{
    return !number.isEmpty() && m_kind.sourcePrefixes.contains(number.left(2).toUpper());
}

AccountSql LedgerLogic::documentLinesSql(const QString &number) const
{
    // The empty statement is the sign for no source document; the window tests for it before
    // loading its lower grid.
    if (!hasSource(number))
        return {};
    return {QStringLiteral("select * from jxc_goodslist where gl_djh=? order by id"), {number}};
}

// Returns false with nothing recomputed when the name was not picked or the question is declined.
// Both checks come before the transaction, so it is not held open while the user decides.
bool LedgerLogic::recalculate(const QString &typedName, const QString &pickedCode, const QDate &from) const
{
    const PartnerSide &s = *m_kind.side;
    const bool one = !typedName.trimmed().isEmpty();
    if (one && pickedCode.isEmpty()) {
        prompt().information(s.noPartnerText);
        return false;
    }
    if (!prompt().question(m_kind.recalcQuestion))
        return false;
    const QString date = periodStartText(from);
    {
        // One commit covers all the partners, and the braces end the Transaction before the
        // completion message is shown.
        Transaction t;
        QStringList codes;
        if (one) {
            codes << pickedCode;
        } else {
            // The codes are read into a list first, so the query is finished before the
            // recalculation starts.
            QSqlQuery q = db::run(QStringLiteral("select %1 from %2 order by id").arg(s.code, s.table));
            while (q.next())
                codes << q.value(0).toString();
        }
        for (const QString &code : codes)
            recalcYsyfkLjje(code, s.ledgerKind, date);
        t.commit();
    }
    prompt().information(QStringLiteral("重新计算完成！"));
    return true;
}

report::Report LedgerLogic::detailReport(const LedgerCriteria &c) const
{
    const AccountSql q = detailSql(c);
    // date1 and date2 are only variables for the template; the rows are bounded by the statement,
    // whose upper limit comes from periodEndText.
    return docframe::listReport(m_kind.detailTemplate, m_kind.detailTemplate, report::ReportDataset::fromSql(q.sql, q.binds),
                                {{QStringLiteral("date1"), periodStartText(c.from)}, {QStringLiteral("date2"), periodStartText(c.to)}});
}

report::Report LedgerLogic::summaryReport(const LedgerCriteria &c) const
{
    const AccountSql q = summarySql(c);
    return docframe::listReport(m_kind.summaryTemplate, m_kind.summaryTemplate,
                                report::ReportDataset::fromSql(q.sql, q.binds),
                                {{QStringLiteral("date1"), periodStartText(c.from)}, {QStringLiteral("date2"), periodStartText(c.to)}});
}

std::optional<report::Report> sourceDocumentReport(const QString &number, const StylePicker &pickStyle)
{
    // A number without a preview gives an empty result, which the caller has to test; pickStyle is
    // not called then.
    const SourcePreview *p = sourcePreview(number);
    if (!p)
        return std::nullopt;
    return sourcePreviewReport(*p, number, pickStyle);
}

} // namespace jxc::accounts
