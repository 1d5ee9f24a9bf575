// The statements an audit and its cancel send do not grow with the lines:
// each kind of document is audited and cancelled with 10 lines and with 100
// lines of goods in the same state (stock rows there, one line a goods),
// and both send the same number of statements (db::statementsSent), on the
// engine the suite runs on. A first round of 5 lines goes before, so that
// statements a server prepares once per connection count in neither. On a
// server, where each statement is a round trip, neither may send more than
// its kind's bound.
#include "testregistry.h"

#include "fixture.h"
#include "ledgerkit.h"

#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "core/books/productionaudit.h"
#include "core/books/stockaudit.h"
#include "core/db/transaction.h"
#include "core/db/statementcount.h"

#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace {

const QString kDay = QStringLiteral("2024-03-10");
const QString kMain = QStringLiteral("100001");

struct Counts {
    qint64 audit = 0;
    qint64 cancel = 0;
};

// Goods codes of one round: "<prefix>1" ... "<prefix>n", each with stock
// from a receipt of its own round (not counted).
QStringList goodsOf(const QString &prefix, int n)
{
    QStringList codes;
    for (int i = 1; i <= n; ++i) {
        codes << prefix + QString::number(i);
        addGoods(codes.back(), codes.back());
    }
    return codes;
}

QString tradeSpec(const QString &kind, const QStringList &goods, const QString &extra = QString())
{
    QStringList lines;
    for (int i = 0; i < goods.size(); ++i)
        lines << QStringLiteral("%1 %2x%3%4").arg(goods.at(i)).arg(2 + i % 3).arg(5 + i % 7).arg(extra);
    return QStringLiteral("%1 %2 : %3").arg(kind, kDay, lines.join(QStringLiteral("; ")));
}

qint64 sent() { return db::statementsSent(); }

// The statements of one round of `kind` with `n` lines.
Counts round(const QString &kind, const QString &prefix, int n)
{
    const QStringList goods = goodsOf(prefix, n);
    auditTrade(parseDoc(tradeSpec(QStringLiteral("CJ"), goods)));  // the stock the round starts from
    Counts c;
    QString number;
    qint64 before = 0;
    if (kind == QLatin1String("CJ") || kind == QLatin1String("CT") || kind == QLatin1String("XS")
        || kind == QLatin1String("XT")) {
        const TradeDoc doc =
            parseDoc(tradeSpec(kind, goods, kind.startsWith(QLatin1Char('X')) ? QStringLiteral(" cost=4") : QString()));
        const qint64 id = saveTrade(doc);
        before = sent();
        const AuditResult r = auditTradeId(kind, id);
        c.audit = sent() - before;
        if (r.status != AuditStatus::Posted)
            qFatal("%s not posted: %s", qPrintable(kind), qPrintable(r.message));
        number = r.number;
        before = sent();
        const bool cancelled = kind == QLatin1String("CJ")   ? cancelAuditCgjh(number)
                               : kind == QLatin1String("CT") ? cancelAuditCgth(number)
                               : kind == QLatin1String("XS") ? cancelAuditSpxs(number)
                                                             : cancelAuditXsth(number);
        c.cancel = sent() - before;
        if (!cancelled)
            qFatal("%s not cancelled", qPrintable(number));
        return c;
    }
    QList<Move> moves;
    for (int i = 0; i < goods.size(); ++i)
        moves.append({goods.at(i), double(1 + i % 2), double(5 + i % 7)});
    number = QStringLiteral("%1%2").arg(kind, prefix);
    if (kind == QLatin1String("BS") || kind == QLatin1String("BY")) {
        const qint64 id = saveLossOrOverflow(kind == QLatin1String("BS"), number, kDay, kMain, moves);
        before = sent();
        const AuditResult r = kind == QLatin1String("BS") ? auditBsd(id) : auditByd(id);
        c.audit = sent() - before;
        if (r.status != AuditStatus::Posted)
            qFatal("%s not posted: %s", qPrintable(kind), qPrintable(r.message));
        before = sent();
        const bool cancelled = kind == QLatin1String("BS") ? cancelAuditBsd(r.number) : cancelAuditByd(r.number);
        c.cancel = sent() - before;
        if (!cancelled)
            qFatal("%s not cancelled", qPrintable(r.number));
        return c;
    }
    if (kind == QLatin1String("SC")) {
        const qint64 id = saveProduction(number, kDay, kMain, false, moves);
        before = sent();
        const AuditResult r = auditScrk(id);
        c.audit = sent() - before;
        if (r.status != AuditStatus::Posted)
            qFatal("%s not posted: %s", qPrintable(kind), qPrintable(r.message));
        before = sent();
        const bool cancelled = cancelAuditScrk(r.number);
        c.cancel = sent() - before;
        if (!cancelled)
            qFatal("%s not cancelled", qPrintable(r.number));
        return c;
    }
    // A processing order: one product line of the round's last goods per
    // line before it, each made of that goods (materials from the main
    // warehouse), every product line under one plan order.
    qint64 id = 0;
    {
        Transaction t;
        id = insertProcessingOrder(number, kDay, kMain, goods.constLast(), 1, 5, 5, QStringLiteral("A-") + prefix);
        for (int i = 0; i + 1 < goods.size(); ++i)
            db::execSql(QStringLiteral("insert into jxc_scjgdpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_cb,pl_zsl,pl_zcb,"
                                       "ck_sn,a_name) values (?,?,?,1,5,5,1,5,?,'admin')"),
                        {number, goods.constLast(), goods.at(i), kMain});
        db::execSql(QStringLiteral("insert into jxc_plan (gl_djh,jg_ddh,jg_rq,jg_jhrq,jg_status,de_sn,u_sn,a_name) "
                                   "values (?,?,?,?,1,'100002','100001','admin')"),
                    {QStringLiteral("PL") + prefix, QStringLiteral("A-") + prefix, kDay, kDay});
        db::execSql(QStringLiteral("insert into jxc_planlb (gl_djh,g_sn,jg_sl,jg_scsl,jg_cb,jg_zcb,a_name) "
                                   "values (?,?,5,0,5,25,'admin')"),
                    {QStringLiteral("PL") + prefix, goods.constLast()});
        t.commit();
    }
    before = sent();
    const AuditResult r = auditCpjg(id);
    c.audit = sent() - before;
    if (r.status != AuditStatus::Posted)
        qFatal("%s not posted: %s", qPrintable(kind), qPrintable(r.message));
    before = sent();
    const bool cancelled = cancelAuditCpjg(r.number);
    c.cancel = sent() - before;
    if (!cancelled)
        qFatal("%s not cancelled", qPrintable(r.number));
    return c;
}

} // namespace

class TestRoundTrips : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameStatementsWhateverTheLines_data()
    {
        QTest::addColumn<QString>("kind");
        // The most statements the audit and the cancel may send on a server.
        QTest::addColumn<int>("auditBound");
        QTest::addColumn<int>("cancelBound");
        QTest::newRow("purchase receipt") << QStringLiteral("CJ") << 18 << 16;
        QTest::newRow("purchase return") << QStringLiteral("CT") << 18 << 16;
        QTest::newRow("sale") << QStringLiteral("XS") << 20 << 16;
        QTest::newRow("customer return") << QStringLiteral("XT") << 18 << 16;
        QTest::newRow("loss") << QStringLiteral("BS") << 19 << 14;
        QTest::newRow("overflow") << QStringLiteral("BY") << 19 << 14;
        QTest::newRow("production receipt") << QStringLiteral("SC") << 19 << 14;
        QTest::newRow("processing order") << QStringLiteral("JG") << 20 << 17;
    }

    void sameStatementsWhateverTheLines()
    {
        QFETCH(QString, kind);
        QFETCH(int, auditBound);
        QFETCH(int, cancelBound);
        LedgerSet set;
        ScriptedPrompter prompter;
        round(kind, QStringLiteral("W"), 5);
        const Counts ten = round(kind, QStringLiteral("A"), 10);
        const Counts hundred = round(kind, QStringLiteral("B"), 100);
        QVERIFY2(ten.audit > 0 && ten.cancel > 0, "nothing counted");
        QCOMPARE(hundred.audit, ten.audit);
        QCOMPARE(hundred.cancel, ten.cancel);
        if (jxctest::onServer()) {
            QVERIFY2(hundred.audit <= auditBound, qPrintable(QString::number(hundred.audit)));
            QVERIFY2(hundred.cancel <= cancelBound, qPrintable(QString::number(hundred.cancel)));
        }
        QCOMPARE(checkInvariants(), QStringList());
        qInfo("%s: audit %lld, cancel %lld statements", qPrintable(kind), static_cast<long long>(hundred.audit),
              static_cast<long long>(hundred.cancel));
    }
};

JXC_TEST_CLASS(TestRoundTrips)
#include "tst_roundtrips.moc"
