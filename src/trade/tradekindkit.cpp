#include "trade/tradekindkit.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/textsafety.h"
#include "core/books/ledger.h"
#include "core/db/db.h"
#include "docframe/docentry.h"
#include "report/reportmodel.h"

#include <QSqlQuery>
#include <cmath>

namespace jxc::trade {

using namespace docframe;

namespace {

QVariantMap partnerRecord(const QString &table, const QString &key, const QString &code)
{
    return db::selectRows(QStringLiteral("select * from %1 where %2=? limit 1").arg(table, key), {code}).value(0);
}

} // namespace

void setCompanyVariables(report::Report &r)
{
    const LoginContext &c = ctx();
    r.setVariable(QStringLiteral("comName"), c.gCompanyName);
    r.setVariable(QStringLiteral("comTele"), c.gCompanyTele);
    r.setVariable(QStringLiteral("comAddress"), c.gCompanyAddress);
}

void setSupplierVariables(report::Report &r, const EntryPrint &e, SupplierName name)
{
    const QVariantMap g = partnerRecord(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"), e.partnerCode);
    r.setVariable(QStringLiteral("ghsName"), name == SupplierName::Shown ? e.partnerText.trimmed()
                                                                        : g.value(QStringLiteral("ghs_name")).toString());
    r.setVariable(QStringLiteral("ghsLxr"), g.value(QStringLiteral("ghs_lxr")).toString());
    r.setVariable(QStringLiteral("ghsTele"), g.value(QStringLiteral("ghs_tele")).toString());
    r.setVariable(QStringLiteral("ghsAddress"), g.value(QStringLiteral("ghs_address")).toString());
}

void setCustomerVariables(report::Report &r, const EntryPrint &e)
{
    const QVariantMap k = partnerRecord(QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"), e.partnerCode);
    r.setVariable(QStringLiteral("khName"), e.partnerText.trimmed());
    r.setVariable(QStringLiteral("khBh"), k.value(QStringLiteral("kh_sn")).toString());
    r.setVariable(QStringLiteral("khLxr"), k.value(QStringLiteral("kh_lxr")).toString());
    r.setVariable(QStringLiteral("khTele"), k.value(QStringLiteral("kh_tele")).toString());
    r.setVariable(QStringLiteral("khAddress"), k.value(QStringLiteral("kh_address")).toString());
    r.setVariable(QStringLiteral("khNote"), k.value(QStringLiteral("kh_note")).toString());
}

void insertSettledHeader(const SettledTables &t, EntryHeader &h, const QString &date)
{
    const LoginContext &c = ctx();
    const bool settleByPaid = h.settlement == 0;
    const double storedPayable = settleByPaid && c.xsjgts() == QLatin1String("0") ? h.paid : h.payable;
    const QString &p = t.prefix;
    QSqlQuery q = db::run(QStringLiteral("insert into %1 (gl_djh,%2,ck_sn,%3,%4yfje,%4sfje,u_sn,%4note,a_name,%4status,"
                                         "%4checker,%4chkrq,%4yhje,%4th,%4jsfs) values (?,?,?,?,?,?,?,?,?,0,'','',0,0,?)")
                              .arg(t.header, t.partnerKey, t.dateColumn, p),
                          {h.number, h.partner, h.warehouse, date, storedPayable, h.paid, h.handler,
                           h.note.trimmed().left(200), c.gAdminName, h.settlement});
    h.id = db::lastInsertId(q);
    if (settleByPaid && std::fabs(h.paid - h.payable) > 1e-9)
        t.adjustToPaid(h.number, h.paid, h.payable);
}

void retotalSettled(const SettledTables &t, qint64 headerId)
{
    const QString &p = t.prefix;
    const QVariantMap h =
        db::selectRows(QStringLiteral("select gl_djh,%1jsfs from %2 where id=?").arg(p, t.header), {headerId}).value(0);
    if (h.isEmpty())
        return;
    const QString number = h.value(QStringLiteral("gl_djh")).toString();
    const double goods = textNumber(numberText(textNumber(
        db::getSqlValue(QStringLiteral("select sum(%1) from %2 where g_sn<>? and gl_djh=?").arg(t.lineAmount, t.lines),
                        {kPseudoGoods, number}))));
    const double all = textNumber(numberText(textNumber(db::getSqlValue(
        QStringLiteral("select sum(%1) from %2 where gl_djh=?").arg(t.lineAmount, t.lines), {number}))));
    if (db::valueText(h.value(p + QStringLiteral("jsfs"))) == QLatin1String("1") && ctx().isOn(t.keepPaidParam))
        db::execSql(QStringLiteral("update %1 set %2yfje=? where id=?").arg(t.header, p), {goods, headerId});
    else
        db::execSql(QStringLiteral("update %1 set %2yfje=?,%2sfje=? where id=?").arg(t.header, p),
                    {goods, all, headerId});
}

TradeAuditInput returnAuditInput(double refund, const QString &note)
{
    TradeAuditInput in;
    in.paid = refund;
    in.note = makeSqlSafeValue(note.trimmed()).left(100);
    return in;
}

void copyWholeDocument(const DocKind &kind, const ReturnCopySource &source, EntryState &state)
{
    LoginContext &c = ctx();
    const QString document = c.gZdthDjh;
    if (source.forgetFirst)
        c.gZdthDjh.clear();
    if (document.isEmpty())
        return;
    const QVariantMap r = db::selectRows(
        QStringLiteral("select a.*,b.%1,c.ck_name,d.u_name from %2 a,%3 b,jxc_ckxx c,jxc_user d where a.%4=b.%4 and "
                       "a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and a.gl_djh=? and a.%5=1 order by a.id limit 1")
            .arg(source.partnerName, source.header, source.partnerTable, source.partnerKey, source.status),
        {document}).value(0);
    if (r.isEmpty())
        return;  // the document is gone: an ordinary new return
    {
        Transaction tr;
        // The copy claims the number like every other path that adds lines.
        if (ownLineCount(kind, state.number) == 0 && isNumberHeldByOthers(kind, state.number))
            state.number = freshNumber(kind, dateText(QDate::currentDate()));
        db::execSql(source.copyLines, {state.number, c.gAdminName, document});
        tr.commit();
    }
    if (!source.forgetFirst)
        c.gZdthDjh.clear();
    state.changed = true;
    state.partnerCode = r.value(source.partnerKey).toString();
    state.partnerText = r.value(source.partnerName).toString();
    state.warehouseText = r.value(QStringLiteral("ck_name")).toString();
    state.handlerText = r.value(QStringLiteral("u_name")).toString();
    state.note = r.value(source.note).toString();
    state.payable = r.value(source.payable).toDouble();
    state.paid = r.value(source.paid).toDouble();
    state.lockPartner = true;
    state.lockWarehouse = true;
    state.keepTotals = true;
}

} // namespace jxc::trade
