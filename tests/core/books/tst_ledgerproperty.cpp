// The books do not depend on the order of audits: the same documents
// audited in random date order leave the same running values, stock costs
// and partner balances as one full recalculation from the first row of every
// goods and warehouse, and every invariant of the books holds. The histories
// move fractional quantities, let several operators save documents under one
// number (resolved by the duplicate repair at audit) and settle some of them
// by the amount paid through a balancing line added by the auditor; an
// independent model of the stock (in tenths, exact) is checked against what
// the books store.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/ledger.h"
#include "core/books/partnerledger.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace jxc;
using namespace ledgerkit;

namespace {

const QStringList kGoods{"G1", "G2", "G3", "G4"};
const QStringList kWarehouses{"100001", "100002"};
const QStringList kPartners{"100002", "100003"};
const QStringList kWriters{"admin", "B", "C", "D"};
const QString kAuditor = QStringLiteral("审核员");

QString money(QRandomGenerator &r, int low, int high) { return QString::number(r.bounded(low * 100, high * 100) / 100.0); }
// A quantity in tenths: most of them have no exact binary form.
QString tenths(QRandomGenerator &r, int low, int high) { return QString::number(r.bounded(low, high) / 10.0); }

using PairKey = QPair<QString, QString>;

// What the stock must be, in tenths: kept apart from the books, counted
// from the documents that were posted.
struct StockModel {
    QMap<PairKey, qint64> stock;
    QMap<PairKey, qint64> sold;
    void move(const QString &goods, const QString &warehouse, double qty, double soldQty = 0)
    {
        stock[{goods, warehouse}] += qRound64(qty * 10);
        sold[{goods, warehouse}] += qRound64(soldQty * 10);
    }
    void post(const TradeDoc &d)
    {
        for (const Line &l : d.lines) {
            if (d.kind == QLatin1String("CJ") || d.kind == QLatin1String("XT"))
                move(l.goods, d.warehouse, l.qty, d.kind == QLatin1String("XT") ? -l.qty : 0);
            else
                move(l.goods, d.warehouse, -l.qty, d.kind == QLatin1String("XS") ? l.qty : 0);
        }
    }
};

struct History {
    QList<std::function<void()>> audits;
    int saved = 0;         // trade documents saved before the audits
    int sharedNumbers = 0; // of them, saved under a number another operator holds
    int settledByPaid = 0; // audited with the amount paid (a balancing line)
};

// Every goods and warehouse starts with a receipt dated before everything
// else, followed by random trade and stock documents. Trade documents are
// all saved first (as several operators would have them pending), some under
// a number an earlier one holds; the audits come later in random order.
History randomHistory(QRandomGenerator &r, int count, StockModel &model)
{
    History h;
    auto trade = [&h, &model](const TradeDoc &d, std::optional<double> paid) {
        const qint64 id = saveTrade(d);
        ++h.saved;
        h.audits << [d, id, paid, &model] {
            TradeAuditInput in;
            if (paid) {
                in.paid = *paid;
                in.settlement = 0;
            }
            const AuditResult result = auditTradeId(d.kind, id, in);
            QVERIFY2(result.status == AuditStatus::Posted, qPrintable(d.number + QLatin1Char(' ') + result.message));
            model.post(d);
        };
    };
    for (const QString &w : kWarehouses) {
        QStringList lines;
        for (const QString &g : kGoods)
            lines << QStringLiteral("%1 %2x%3").arg(g, tenths(r, 50, 300), money(r, 2, 9));
        trade(parseDoc(QStringLiteral("CJ 2024-01-01 wh=%1 : %2").arg(w, lines.join(QStringLiteral("; ")))),
              std::nullopt);
    }
    // Numbers already given to each kind, with the writers saved under them.
    QMap<QString, QList<QPair<QString, QStringList>>> numbers;
    for (int i = 0; i < count; ++i) {
        const QString date = QStringLiteral("2024-01-%1").arg(r.bounded(2, 29), 2, 10, QLatin1Char('0'));
        const QString w = kWarehouses.at(r.bounded(kWarehouses.size()));
        const QString partner = kPartners.at(r.bounded(kPartners.size()));
        QStringList lines;
        const int n = r.bounded(1, 4);
        for (int k = 0; k < n; ++k)
            lines << QStringLiteral("%1 %2x%3 cost=%4")
                         .arg(kGoods.at(r.bounded(kGoods.size())), tenths(r, 1, 100), money(r, 1, 30), money(r, 1, 9));
        const int kind = r.bounded(100);
        const QString mode = QString::number(r.bounded(2));
        if (kind < 65) {
            const QString k = kind < 25 ? QStringLiteral("CJ") : kind < 50 ? QStringLiteral("XS")
                                                              : kind < 58 ? QStringLiteral("CT")
                                                                          : QStringLiteral("XT");
            TradeDoc d = parseDoc(QStringLiteral("%1 %2 wh=%3 partner=%4 mode=%5 : %6")
                                      .arg(k, date, w, partner, mode, lines.join(QStringLiteral("; "))));
            d.paid = d.payable * r.bounded(0, 101) / 100.0;
            // Now and then another operator's document under a number taken already.
            QList<QPair<QString, QStringList>> &taken = numbers[k];
            if (!taken.isEmpty() && r.bounded(100) < 30) {
                auto &shared = taken[r.bounded(taken.size())];
                QStringList free = kWriters;
                for (const QString &used : shared.second)
                    free.removeAll(used);
                if (!free.isEmpty()) {
                    d.number = shared.first;
                    d.writer = free.at(r.bounded(free.size()));
                    shared.second << d.writer;
                    ++h.sharedNumbers;
                }
            } else {
                d.writer = kWriters.at(r.bounded(kWriters.size()));
                taken.append({d.number, {d.writer}});
            }
            // Purchases and sales audited at the amount paid get a balancing line.
            std::optional<double> paid;
            if ((k == QLatin1String("CJ") || k == QLatin1String("XS")) && r.bounded(100) < 40) {
                paid = std::round(d.payable * r.bounded(50, 100)) / 100.0;
                ++h.settledByPaid;
            }
            trade(d, paid);
        } else {
            const QString g = kGoods.at(r.bounded(kGoods.size()));
            const Move m{g, r.bounded(1, 40) / 10.0, r.bounded(100, 900) / 100.0};
            const QString serial = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
            if (kind < 80) {
                const QString to = kWarehouses.at(w == kWarehouses.first());
                h.audits << [=, &model] {
                    postTransfer(QStringLiteral("DB") + serial, date, w, to, {m});
                    model.move(m.goods, w, -m.qty);
                    model.move(m.goods, to, m.qty);
                };
            } else if (kind < 90) {
                h.audits << [=, &model] {
                    postLoss(QStringLiteral("BS") + serial, date, w, {m});
                    model.move(m.goods, w, -m.qty);
                };
            } else {
                h.audits << [=, &model] {
                    postOverflow(QStringLiteral("BY") + serial, date, w, {m});
                    model.move(m.goods, w, m.qty);
                };
            }
        }
    }
    return h;
}

// What a recalculation may change: running values, stock costs, balances.
QMap<QString, QStringList> runningState()
{
    QMap<QString, QStringList> s;
    s[QStringLiteral("ledger")] =
        dump(QStringLiteral("select id,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist order by id"));
    s[QStringLiteral("stock")] = dump(QStringLiteral("select g_sn,ck_sn,kc_sl,kc_cbj from jxc_kcsp order by g_sn,ck_sn"));
    s[QStringLiteral("goods")] = dump(QStringLiteral("select g_sn,g_kc from jxc_goods order by g_sn"));
    s[QStringLiteral("partners")] = dump(QStringLiteral("select id,k_ljje from jxc_ysyfk order by id"))
        + dump(QStringLiteral("select ghs_sn,ghs_lwje from jxc_ghsxx order by ghs_sn"))
        + dump(QStringLiteral("select kh_sn,kh_lwje from jxc_khxx order by kh_sn"));
    return s;
}

// Each audited trade document holds exactly what was posted of it: as many
// lines as ledger rows, one header per number, its balancing line under its
// own writer, no unaudited copy left beside it.
QStringList documentProblems()
{
    struct Tables {
        const char *header;
        const char *status;
        const char *lines;
    };
    const Tables tables[] = {{"jxc_jhd", "j_status", "jxc_jhsp"},
                             {"jxc_thd", "th_status", "jxc_thsp"},
                             {"jxc_lsxsd", "ls_status", "jxc_lsxssp"},
                             {"jxc_xsthd", "th_status", "jxc_xsthsp"}};
    QStringList bad;
    for (const Tables &t : tables) {
        const QString header = QString::fromLatin1(t.header), status = QString::fromLatin1(t.status),
                      lines = QString::fromLatin1(t.lines);
        const QString sql = QStringLiteral("select gl_djh,%1,(select count(*) from %2 l where l.gl_djh=h.gl_djh) "
                                           "as lines,(select count(*) from jxc_goodslist g where g.gl_djh=h.gl_djh) "
                                           "as posted from %3 h order by id")
                                .arg(status, lines, header);
        for (const QString &row : dump(sql)) {
            const QStringList f = row.split(QLatin1Char(';'));
            if (f.at(1) != status + QStringLiteral("=1"))
                bad << QStringLiteral("%1 not audited: %2").arg(header, row);
            else if (f.at(2).section(QLatin1Char('='), 1) != f.at(3).section(QLatin1Char('='), 1))
                bad << QStringLiteral("%1 lines and ledger rows differ: %2").arg(header, row);
        }
        bad << dump(QStringLiteral("select gl_djh,count(*) from %1 group by gl_djh having count(*)>1").arg(header));
        bad << dump(QStringLiteral("select l.gl_djh,l.a_name,h.a_name from %1 l join %2 h on h.gl_djh=l.gl_djh "
                                   "where l.g_sn=? and l.a_name<>h.a_name")
                        .arg(lines, header),
                    {kPseudoGoods});
    }
    return bad;
}

// A stored number as the database holds it (not through its number text,
// which keeps 15 digits and would hide a binary remainder).
double raw(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = db::run(sql, binds);
    return q.next() ? q.value(0).toDouble() : 0.0;
}

// The stock rows against the model, to the last bit: what the model counts
// in tenths is stored as that decimal number, sums of fractions included.
QStringList stockAgainstModel(const StockModel &model)
{
    QStringList bad;
    QMap<QString, qint64> goodsTotals;
    for (auto it = model.stock.begin(); it != model.stock.end(); ++it) {
        const double stored = raw(QStringLiteral("select kc_sl from jxc_kcsp where g_sn=? and ck_sn=?"),
                                  {it.key().first, it.key().second});
        const double soldStored = raw(QStringLiteral("select kc_xssl from jxc_kcsp where g_sn=? and ck_sn=?"),
                                      {it.key().first, it.key().second});
        const double expected = it.value() / 10.0, soldExpected = model.sold.value(it.key()) / 10.0;
        if (stored != expected || soldStored != soldExpected)
            bad << QStringLiteral("%1/%2: kc_sl %3 kc_xssl %4, model %5 and %6")
                       .arg(it.key().first, it.key().second)
                       .arg(stored, 0, 'g', 17)
                       .arg(soldStored, 0, 'g', 17)
                       .arg(expected, 0, 'g', 17)
                       .arg(soldExpected, 0, 'g', 17);
        goodsTotals[it.key().first] += it.value();
    }
    for (auto it = goodsTotals.begin(); it != goodsTotals.end(); ++it) {
        const double stored = raw(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {it.key()});
        if (stored != it.value() / 10.0)
            bad << QStringLiteral("goods %1: g_kc %2, model %3")
                       .arg(it.key())
                       .arg(stored, 0, 'g', 17)
                       .arg(it.value() / 10.0);
    }
    return bad;
}

} // namespace

class TestLedgerProperty : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void randomAuditOrderEqualsFullRecalculation_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("fixedCost");
        QTest::newRow("seed 1") << quint32(1) << false;
        QTest::newRow("seed 20240101") << quint32(20240101) << false;
        QTest::newRow("seed 77, fixed cost price") << quint32(77) << true;
        QTest::newRow("seed 4242") << quint32(4242) << false;
    }
    void randomAuditOrderEqualsFullRecalculation()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, fixedCost);
        LedgerSet set;
        addSupplier(QStringLiteral("100003"), QStringLiteral("远方供货商"));
        addCustomer(QStringLiteral("100003"), QStringLiteral("远方客户"));
        setParameter(QStringLiteral("cs_cs009"), fixedCost ? 1 : 0);
        setParameter(QStringLiteral("cs_xsjgts"), 1);
        addOperator(kAuditor, QStringLiteral("100001"), QString());
        loginAs(kAuditor);
        ScriptedPrompter prompter;  // yes to every shortage question

        QRandomGenerator r(seed);
        StockModel model;
        History history = randomHistory(r, 80, model);
        QVERIFY(history.sharedNumbers > 0);
        QVERIFY(history.settledByPaid > 0);
        std::shuffle(history.audits.begin(), history.audits.end(), r);
        for (const auto &audit : history.audits) {
            audit();
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(number(QStringLiteral("select count(*) from jxc_goodslist")) > 100);
        QVERIFY(number(QStringLiteral("select count(*) from jxc_goodslist where g_sn=?"), {kPseudoGoods}) > 0);

        const QStringList documents = documentProblems();
        QVERIFY2(documents.isEmpty(), qPrintable(documents.mid(0, 10).join('\n')));
        const QStringList stock = stockAgainstModel(model);
        QVERIFY2(stock.isEmpty(), qPrintable(stock.mid(0, 10).join('\n')));

        const auto audited = runningState();
        recalcAllGoodslist();
        for (const QString &kind : {kPartnerSupplier, kPartnerCustomer})
            for (const QString &p : kPartners)
                recalcYsyfkLjje(p, kind, QStringLiteral("2000-01-01"));
        QCOMPARE(difference(runningState(), audited), QString());

        const QStringList broken = checkInvariants();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 10).join('\n')));

        // Every stock taken to nothing by a last document: the books then
        // hold exactly 0, not a binary remainder of the fractions.
        int serial = 0;
        for (auto it = model.stock.begin(); it != model.stock.end(); ++it) {
            if (it.value() == 0)
                continue;
            const QString last = QStringLiteral("%1").arg(++serial, 5, 10, QLatin1Char('0'));
            const Move m{it.key().first, qAbs(it.value()) / 10.0, 1};
            if (it.value() > 0)
                postLoss(QStringLiteral("BS9") + last, QStringLiteral("2024-02-01"), it.key().second, {m});
            else
                postOverflow(QStringLiteral("BY9") + last, QStringLiteral("2024-02-01"), it.key().second, {m});
            it.value() = 0;
        }
        QVERIFY(stockAgainstModel(model).isEmpty());
        QCOMPARE(dump(QStringLiteral("select g_sn,ck_sn,kc_sl from jxc_kcsp where g_sn<>? and kc_sl<>0"),
                      {kPseudoGoods}),
                 QStringList());
        QCOMPARE(dump(QStringLiteral("select g_sn,g_kc from jxc_goods where g_kc<>0")), QStringList());
        for (const QString &g : kGoods)
            for (const QString &w : kWarehouses)
                QCOMPARE(getKcsl(w, g), QString("0"));
        QVERIFY(checkInvariants().isEmpty());
    }
};

JXC_TEST_CLASS(TestLedgerProperty)
#include "tst_ledgerproperty.moc"
