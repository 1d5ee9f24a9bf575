#include "accounts/commission.h"
#include "accounts/statbase.h"

#include "core/db/db.h"
#include "accounts/shdzdkit.h"
#include "docframe/docprint.h"
#include "report/reportdataset.h"

namespace jxc::accounts {

namespace {

const QString kGiftMark = QStringLiteral("(赠品)");

// Documents and ledger rows count only when their warehouse still exists.
const QString kWarehouseExists = QStringLiteral("ck_sn in (select ck_sn from jxc_ckxx)");

// Collections and receivable registrations of the period grouped by
// `groupColumn`. Only rows with a document number count: the row that a
// settlement carries forward keeps the type and handler of the partner's
// last row but is no registration of anyone. The rows are read whole and
// grouped after: the partner indexes would only lead to every row one by one.
QString partnerLedgerPass(const QString &groupColumn, const QString &staffCondition)
{
    return QStringLiteral("select %1,jxc_sum(case when k_djlx='SK' then k_sfje else 0 end) as skje,"
                          "jxc_sum(case when k_djlx='YS' then k_yfje else 0 end) as yskje from jxc_ysyfk "
                          "where +k_type='kh' and k_djlx in ('SK','YS') and gl_djh<>'' and k_rq>=? and k_rq<=?%2 "
                          "group by +%1")
        .arg(groupColumn, staffCondition);
}

// Sums of the audited sales (prefix "ls") or customer returns ("th") of the
// period whose warehouse exists, grouped by `groupColumn`; `staffCondition`
// (" and u_sn=?" or '') binds after the period.
QString headerPass(const QString &prefix, const QString &groupColumn, const QString &sums, const QString &staffCondition)
{
    return QStringLiteral("select %1,%2 from %3 where %4_status=1 and %4_xsrq>=? and %4_xsrq<=? and %5%6 group by %1")
        .arg(groupColumn, sums, prefix == QLatin1String("ls") ? QStringLiteral("jxc_lsxsd") : QStringLiteral("jxc_xsthd"),
             prefix, kWarehouseExists, staffCondition);
}

} // namespace

AccountSql Commission::staffSql(const QString &staffCode) const
{
    const QString d1 = periodStartText(m_from);
    const QString d2 = periodEndText(m_to);
    AccountSql q;
    // The class terms match ledger rows to staff by name (u_name of the
    // row), everything else by code.
    const QString sales = headerPass(QStringLiteral("ls"), QStringLiteral("u_sn"),
                                     QStringLiteral("jxc_sum(ls_yfje) as yfje,jxc_sum(ls_sfje) as xssfje"), QString());
    const QString returns = headerPass(QStringLiteral("th"), QStringLiteral("u_sn"),
                                       QStringLiteral("-jxc_sum(th_yfje) as thje,jxc_sum(th_sfje) as thsfje"), QString());
    const QString ledger =
        QStringLiteral("select a.u_name,"
                       "jxc_sum(case when g.g_tclb=1 then a.gl_zje else 0 end) as xstcjea,"
                       "jxc_sum(case when g.g_tclb=2 then a.gl_zje else 0 end) as xstcjeb,"
                       "jxc_sum(case when g.g_tclb=3 then a.gl_zje else 0 end) as xstcjec,"
                       "jxc_sum(case when g.g_tclb=1 then a.gl_sl*coalesce(g.g_tc,0) else 0 end) as xstca,"
                       "jxc_sum(case when g.g_tclb=2 then a.gl_zje*coalesce(g.g_tc,0)*0.01 else 0 end) as xstcb,"
                       "jxc_sum(case when g.g_tclb=3 then a.gl_lr*coalesce(g.g_tc,0)*0.01 else 0 end) as xstcc "
                       "from jxc_goodslist a join jxc_goods g on g.g_sn=a.g_sn "
                       "where %2>=? and %2<=? and a.gl_flag in ('xs','xt') and g.g_tclb in (1,2,3) "
                       "and a.%1 group by a.u_name")
            .arg(kWarehouseExists, ledgerDateColumn(QStringLiteral("a"), m_from, m_to));
    // Gift lines of audited sales of every warehouse: exactly the lines whose
    // ledger rows earned the class commission that the deduction cancels.
    const QString gifts =
        QStringLiteral("select h.u_sn,"
                       "jxc_sum(case when g.g_tclb=1 then sp.ls_sl*coalesce(g.g_tc,0) else 0 end) as zptca,"
                       "jxc_sum(case when g.g_tclb=3 then (sp.ls_zje-sp.ls_zcb)*coalesce(g.g_tc,0)*0.01 else 0 end) as zptcb "
                       "from jxc_lsxsd h join jxc_lsxssp sp on sp.gl_djh=h.gl_djh join jxc_goods g on g.g_sn=sp.g_sn "
                       "where h.ls_status=1 and h.ls_xsrq>=? and h.ls_xsrq<=? and h.%1 and sp.t_zp=? "
                       "and g.g_tclb in (1,3) group by h.u_sn")
            .arg(kWarehouseExists);

    QString inner =
        QStringLiteral("select u.u_sn,u.u_name,coalesce(u.u_tc,0) as u_tc,coalesce(s.yfje,0) as yfje,"
                       "coalesce(s.xssfje,0) as xssfje,coalesce(t.thje,0) as thje,coalesce(t.thsfje,0) as thsfje,"
                       "coalesce(k.skje,0) as skje,coalesce(k.yskje,0) as yskje,coalesce(l.xstcjea,0) as xstcjea,"
                       "coalesce(l.xstcjeb,0) as xstcjeb,coalesce(l.xstcjec,0) as xstcjec,coalesce(l.xstca,0) as xstca,"
                       "coalesce(l.xstcb,0) as xstcb,coalesce(l.xstcc,0) as xstcc,coalesce(z.zptca,0) as zptca,"
                       "coalesce(z.zptcb,0) as zptcb from jxc_user u "
                       "left join (%1) s on s.u_sn=u.u_sn left join (%2) t on t.u_sn=u.u_sn "
                       "left join (%3) k on k.u_sn=u.u_sn left join (%4) l on l.u_name=u.u_name "
                       "left join (%5) z on z.u_sn=u.u_sn where u.u_name<>''")
            .arg(sales, returns, partnerLedgerPass(QStringLiteral("u_sn"), QString()), ledger, gifts);
    q.binds << d1 << d2 << d1 << d2 << d1 << d2 << d1 << d2 << d1 << d2 << kGiftMark;
    if (!staffCode.isEmpty() && staffCode != QLatin1String("-1")) {
        inner += QStringLiteral(" and u.u_sn=?");
        q.binds << staffCode;
    }
    const QString sfje = QStringLiteral("(xssfje+thsfje+skje-yskje)");
    q.sql = QStringLiteral("select *,yfje-thje as hjje,%1 as sfje,(yfje-thje)-%1 as wfje,"
                           "(%1-xstcjea-xstcjeb-xstcjec)*u_tc*0.01+xstca+xstcb+xstcc-zptca-zptcb as tcje "
                           "from (%2) p order by u_sn")
                .arg(sfje, inner);
    return q;
}

AccountSql Commission::customerSql(const QString &staffCode) const
{
    const QString d1 = periodStartText(m_from);
    const QString d2 = periodEndText(m_to);
    AccountSql q;
    const QString staff = QStringLiteral(" and u_sn=?");
    const QString sales = headerPass(QStringLiteral("ls"), QStringLiteral("kh_sn"),
                                     QStringLiteral("jxc_sum(ls_yfje) as yfje,jxc_sum(ls_sfje) as sfje3"), staff);
    const QString returns = headerPass(QStringLiteral("th"), QStringLiteral("kh_sn"),
                                       QStringLiteral("-jxc_sum(th_yfje) as thje,-jxc_sum(th_sfje) as thsfje"), staff);
    const QString inner =
        QStringLiteral("select c.kh_sn,c.kh_name,coalesce(s.yfje,0) as yfje,coalesce(t.thje,0) as thje,"
                       "coalesce(s.sfje3,0) as sfje3,coalesce(t.thsfje,0) as thsfje,coalesce(k.skje,0) as skje,"
                       "coalesce(k.yskje,0) as yskje from jxc_khxx c left join (%1) s on s.kh_sn=c.kh_sn "
                       "left join (%2) t on t.kh_sn=c.kh_sn left join (%3) k on k.k_ghskh=c.kh_sn")
            .arg(sales, returns, partnerLedgerPass(QStringLiteral("k_ghskh"), staff));
    q.binds << d1 << d2 << staffCode << d1 << d2 << staffCode << d1 << d2 << staffCode;
    const QString sfje = QStringLiteral("(sfje3-thsfje+skje-yskje)");
    q.sql = QStringLiteral("select *,yfje-thje as hjje,%1 as sfje,(yfje-thje)-%1 as wfje from (%2) p order by kh_sn")
                .arg(sfje, inner);
    return q;
}

report::Report Commission::report(const QString &staffCode) const
{
    const AccountSql s = staffSql(staffCode);
    return docframe::listReport(QStringLiteral("ywyxstc"), QStringLiteral("ywyxstc"),
                                report::ReportDataset::fromSql(s.sql, s.binds),
                                periodVariables(m_from, m_to));
}

} // namespace jxc::accounts
