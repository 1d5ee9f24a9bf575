// Header totals summed in SQL from their lines are stored to six decimals
// like every other amount: lines of 0.1 and 0.2 make a total of 0.3, not
// 0.30000000000000004.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/db/db.h"
#include "production/bmlykind.h"
#include "production/bmthkind.h"
#include "production/plankind.h"
#include "production/scrkkind.h"

#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace {

// Writes the number alone, so the total under test can come only from the retotal function. The id
// is read back by number, which therefore has to be unique in the table.
qint64 insertHeader(const QString &table, const QString &number)
{
    db::execSql(QStringLiteral("insert into %1 (gl_djh) values (?)").arg(table), {number});
    return db::getSqlValue(QStringLiteral("select id from %1 where gl_djh=?").arg(table), {number}).toLongLong();
}

// A stored value with its binary residue, if any: "0.3" when it is
// stored as round(x, 6), "0.3 + residue" otherwise.
QString stored(const QString &table, const QString &column, qint64 id)
{
    // The comparison is made in SQL on the stored value, because turning it into text could
    // already hide the last digits. A total never written is null, which makes the whole
    // expression null and the result an empty string, so it fails too.
    return db::getSqlValue(QStringLiteral("select round(%1,6)||case when %1=round(%1,6) then '' else ' + residue' end "
                                          "from %2 where id=?")
                               .arg(column, table),
                           {id});
}

} // namespace

class TestProductionTotals : public QObject {
    Q_OBJECT

private slots:
    void totalsKeepSixDecimals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("expected");
        QTest::newRow("requisition") << "ly" << 0.3;
        // The lines below are inserted with positive amounts for all kinds; the minus sign of a
        // return comes from its retotal function.
        QTest::newRow("department return") << "lt" << -0.3;
        QTest::newRow("production receipt") << "sc" << 0.3;
        QTest::newRow("rework return") << "st" << -0.3;
    }
    void totalsKeepSixDecimals()
    {
        QFETCH(QString, kind);
        QFETCH(double, expected);
        LedgerSet set;
        QString total;
        // Requisition and department return share their tables here, and even the LY number: only
        // the function called tells them apart.
        if (kind == "ly" || kind == "lt") {
            const qint64 id = insertHeader("jxc_bmlyd", "LY24031010001");
            for (double amount : {0.1, 0.2})
                db::execSql("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_zje,ly_flag) values (?,?,1,?,1)",
                            {"LY24031010001", "G1", amount});
            if (kind == "ly")
                production::bmlyRetotal(id);
            else
                production::bmthRetotal(id);
            total = stored("jxc_bmlyd", "ly_zje", id);
        } else {
            const qint64 id = insertHeader("jxc_scrkd", "SC24031010001");
            for (double amount : {0.1, 0.2})
                db::execSql("insert into jxc_scrksp (gl_djh,g_sn,sc_sl,sc_zje) values (?,?,1,?)",
                            {"SC24031010001", "G1", amount});
            // The flag selects the rework return and with it the sign. Two amounts of the header,
            // sc_yfje and sc_sfje, must both come out rounded.
            production::scrkRetotal(id, kind == "st");
            total = stored("jxc_scrkd", "sc_yfje", id);
            QCOMPARE(stored("jxc_scrkd", "sc_sfje", id), QString::number(expected));
        }
        // QString::number() writes six significant digits, so 0.3 is compared as "0.3".
        QCOMPARE(total, QString::number(expected));
    }

    // A plan line's total cost is its quantity times its unit cost, to six
    // decimals (3 × 0.1 is 0.3).
    void planLineTotalKeepsSixDecimals()
    {
        LedgerSet set;
        // jg_zcb is left out, so planLineWritten() has to fill it. In doubles 3 × 0.1 gives
        // 0.30000000000000004, which stored() would report as a residue.
        db::execSql("insert into jxc_planlb (gl_djh,g_sn,jg_sl,jg_cb) values ('PL24031010001','G1',3,0.1)");
        const qint64 id = db::getSqlValue("select id from jxc_planlb where gl_djh='PL24031010001'").toLongLong();
        production::planLineWritten(id);
        QCOMPARE(stored("jxc_planlb", "jg_zcb", id), QString("0.3"));
    }
};

JXC_TEST_CLASS(TestProductionTotals)
#include "tst_productiontotals.moc"
