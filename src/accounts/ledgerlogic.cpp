#include "accounts/ledgerlogic.h"

#include "core/context.h"
#include "core/db.h"
#include "core/partnerledger.h"
#include "core/prompt.h"
#include "docframe/docdescriptor.h"
#include "docframe/docprint.h"
#include "report/reportdataset.h"

#include <QHash>
#include <QStringList>

namespace jxc::accounts {

namespace {

QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString endText(const QDate &d) { return dayText(d) + QStringLiteral(" 23:59:59"); }

// "b.kh_name,b.kh_tele,b.kh_address"
QString partnerColumns(const PartnerSide &s, const QString &alias)
{
    QStringList cols;
    for (const QString &c : s.resultColumns())
        cols << alias + QLatin1Char('.') + c;
    return cols.join(QLatin1Char(','));
}

} // namespace

QString latestRowsSql(bool inclusive, const QString &ledgerKind, const QString &date, QVariantList &binds)
{
    // The partner's latest row: its latest date, and of that date the
    // highest id (one window over the partner's rows).
    binds << ledgerKind << date;
    return QStringLiteral("(select k_ghskh,k_ljje,id,k_rq from (select k_ghskh,k_ljje,id,k_rq,row_number() over "
                          "(partition by k_ghskh order by k_rq desc,id desc) as rn from jxc_ysyfk where k_type=? and "
                          "k_rq%1?) w where rn=1)")
        .arg(inclusive ? QStringLiteral("<=") : QStringLiteral("<"));
}

AccountSql LedgerLogic::detailSql(const LedgerCriteria &c) const
{
    const PartnerSide &s = *m_kind.side;
    const QString start = dayText(c.from);
    const QString end = endText(c.to);
    const bool allHandlers = c.handler.isEmpty() || c.handler == QLatin1String("-1");
    AccountSql q;
    QStringList parts;

    if (allHandlers) {
        QVariantList b{m_kind.openingText, m_kind.openingText, m_kind.openingText, start};
        QString sql = QStringLiteral("select o.id,o.k_ghskh,'' as a_name,'' as u_sn,'' as u_name,? as k_fkfs,0 as k_sfje,"
                                     "0 as k_yhje,o.k_ljje as k_qcje,o.k_ljje as k_ljje,0 as k_yfje,'' as k_type,"
                                     "? as k_djlx,? as k_djtxt,'' as k_note,null as k_flag,? as k_rq,'' as gl_djh,%1,"
                                     "1 as dsort from ")
                          .arg(partnerColumns(s, QStringLiteral("b")));
        sql += latestRowsSql(false, s.ledgerKind, start, b);
        sql += QStringLiteral(" o join %1 b on b.%2=o.k_ghskh where b.%3=0").arg(s.table, s.code, s.forbid);
        if (c.partnerFiltered) {
            sql += QStringLiteral(" and o.k_ghskh=?");
            b << c.partnerCode;
        }
        if (c.hideZero)
            sql += QStringLiteral(" and o.k_ljje<>0");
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
    if (c.partnerFiltered) {
        sql += QStringLiteral(" and a.k_ghskh=?");
        q.binds << c.partnerCode;
    }
    sql += keywordCondition(QStringLiteral("a.gl_djh"), QStringLiteral("a.k_note"), c.key, q.binds);
    if (c.hideZero) {
        sql += QStringLiteral(" and a.k_ghskh in (select k_ghskh from ");
        sql += latestRowsSql(true, s.ledgerKind, end, q.binds);
        sql += QStringLiteral(" z where z.k_ljje<>0)");
    }
    parts << sql;
    q.sql = QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all "))
            + QStringLiteral(") DERIVEDTBL order by k_ghskh,k_rq,dsort,id");
    return q;
}

AccountSql LedgerLogic::summarySql(const LedgerCriteria &c) const
{
    const PartnerSide &s = *m_kind.side;
    const QString start = dayText(c.from);
    const QString end = endText(c.to);
    const bool allHandlers = c.handler.isEmpty() || c.handler == QLatin1String("-1");
    const QString cols = partnerColumns(s, QStringLiteral("b"));
    AccountSql q;
    QStringList parts;

    if (allHandlers && c.allPartners) {
        // Partners with a balance before the period and no movement in it.
        QVariantList b;
        QString sql = QStringLiteral("select %1,o.k_ghskh,o.k_ljje as qcje,0 as yfje,0 as sfje,o.k_ljje as wfje from ").arg(cols);
        sql += latestRowsSql(false, s.ledgerKind, start, b);
        sql += QStringLiteral(" o join %1 b on b.%2=o.k_ghskh where not exists (select 1 from jxc_ysyfk z where "
                              "z.k_type=? and z.k_ghskh=o.k_ghskh and z.k_rq>=? and z.k_rq<=?)")
                   .arg(s.table, s.code);
        b << s.ledgerKind << start << end;
        if (c.partnerFiltered) {
            sql += QStringLiteral(" and o.k_ghskh=?");
            b << c.partnerCode;
        }
        if (c.hideZero)
            sql += QStringLiteral(" and o.k_ljje<>0");
        parts << sql;
        q.binds << b;
    }

    // m: the movements of the period per partner.
    QVariantList mb{s.ledgerKind, start, end};
    QString m = QStringLiteral("select k_ghskh,round(sum(k_yfje),6) as yfje,round(sum(k_sfje),6) as sfje from jxc_ysyfk "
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

    // n: the balance before the period. With a handler chosen, the partner's
    // latest date before the period on which that handler has a row, and of
    // that date the partner's highest-id row, whatever its handler.
    QVariantList nb;
    QString n;
    if (allHandlers) {
        n = latestRowsSql(false, s.ledgerKind, start, nb);
    } else {
        n = QStringLiteral("(select k_ghskh,k_ljje from (select y.k_ghskh,y.k_ljje,row_number() over (partition by "
                           "y.k_ghskh order by y.id desc) as rn from jxc_ysyfk y join (select k_ghskh,max(k_rq) as d "
                           "from jxc_ysyfk where k_type=? and k_rq<? and u_sn=? group by k_ghskh) h on "
                           "y.k_ghskh=h.k_ghskh and y.k_rq=h.d where y.k_type=?) w where rn=1)");
        nb << s.ledgerKind << start << c.handler << s.ledgerKind;
    }
    QString sql = QStringLiteral("select %1,m.k_ghskh,coalesce(n.k_ljje,0) as qcje,m.yfje,m.sfje,"
                                 "round(case when n.k_ljje is null then m.yfje-m.sfje else m.yfje+n.k_ljje-m.sfje end,6) "
                                 "as wfje from (%2) m left join %3 n on m.k_ghskh=n.k_ghskh join %4 b on b.%5=m.k_ghskh "
                                 "where b.%6=0")
                      .arg(cols, m, n, s.table, s.code, s.forbid);
    q.binds << mb << nb;
    if (c.hideZero)
        sql += QStringLiteral(" and round(case when n.k_ljje is null then m.yfje-m.sfje else m.yfje+n.k_ljje-m.sfje end,6)<>0");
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
    if (!hasSource(number))
        return {};
    return {QStringLiteral("select * from jxc_goodslist where gl_djh=? order by id"), {number}};
}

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
    const QString date = dayText(from);
    {
        Transaction t;
        QStringList codes;
        if (one) {
            codes << pickedCode;
        } else {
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
    return docframe::listReport(m_kind.detailTemplate, m_kind.detailTemplate, report::ReportDataset::fromSql(q.sql, q.binds),
                                {{QStringLiteral("date1"), dayText(c.from)}, {QStringLiteral("date2"), dayText(c.to)}});
}

report::Report LedgerLogic::summaryReport(const LedgerCriteria &c) const
{
    const AccountSql q = summarySql(c);
    return docframe::listReport(m_kind.summaryTemplate, m_kind.summaryTemplate,
                                report::ReportDataset::fromSql(q.sql, q.binds),
                                {{QStringLiteral("date1"), dayText(c.from)}, {QStringLiteral("date2"), dayText(c.to)}});
}

std::optional<report::Report> sourceDocumentReport(const QString &number, const StylePicker &pickStyle)
{
    static const QHash<QString, QString> forms{{QStringLiteral("XS"), QStringLiteral("TF_Spxs")},
                                               {QStringLiteral("XT"), QStringLiteral("TF_Xsth")},
                                               {QStringLiteral("CJ"), QStringLiteral("TF_Cgjh")},
                                               {QStringLiteral("CT"), QStringLiteral("TF_Cgth")}};
    const QString form = forms.value(number.left(2).toUpper());
    if (form.isEmpty())
        return std::nullopt;
    const docframe::DocWindowDef def = docframe::baseWindow(form);
    if (def.kinds.isEmpty())
        return std::nullopt;
    const docframe::DocKind &kind = def.kind();
    LoginContext &c = ctx();
    if (!kind.printStyleParam.isEmpty() && c.isOn(kind.printStyleParam) && pickStyle) {
        c.gPrintKind = kind.printKind;
        pickStyle(kind.printKind);
        c.gPrintKind.clear();
    } else if (!kind.printKind.isEmpty()) {
        // Never the template with prices the operator may not see.
        docframe::printStyleFor(kind.printKind);
    }
    return docframe::documentReport(kind, number);
}

} // namespace jxc::accounts
