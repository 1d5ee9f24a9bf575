// What a desk's ordinary work leaves in the books keeps the set's backup
// possible: a sale line scanned piece by piece stores its quantity and cost
// total as every stored figure is stored (six decimals, no binary residue),
// so the backup of a server set, which checks each amount column's sum of
// what it read against what it wrote, goes through and holds the same lines.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/dbvalue.h"
#include "core/sets/backup.h"
#include "docframe/docentry.h"
#include "trade/spxskind.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstring>

using namespace jxc;

class TestDeskBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scannedSaleLineBacksUp_data()
    {
        QTest::addColumn<QString>("cost");  // the warehouse's cost of G1
        QTest::addColumn<int>("pieces");
        QTest::addColumn<QString>("costTotal");
        // 3 x 9.96 is 29.880000000000003 as a double.
        QTest::newRow("three pieces at 9.96") << "9.96" << 3 << "29.88";
        // 0.1 x 3 is 0.30000000000000004.
        QTest::newRow("three pieces at 0.1") << "0.1" << 3 << "0.3";
        QTest::newRow("seven pieces at 1.15") << "1.15" << 7 << "8.05";
    }
    void scannedSaleLineBacksUp()
    {
        QFETCH(QString, cost);
        QFETCH(int, pieces);
        QFETCH(QString, costTotal);
        ledgerkit::LedgerSet set;
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        ledgerkit::applyHistory({QStringLiteral("CJ %1 : G1 10x%2").arg(today, cost)});

        docframe::DocEntry entry(trade::spxsKind());
        entry.activate(QDate::currentDate());
        docframe::LineContext c;
        c.partner = QStringLiteral("100002");
        c.warehouse = QStringLiteral("100001");
        c.date = QDate::currentDate();
        entry.setLineContext(c);
        for (int i = 0; i < pieces; ++i)
            entry.scanBarcode(QStringLiteral("G1"), QDate::currentDate());

        const QList<QVariantMap> lines =
            db::selectRows(QStringLiteral("select ls_sl,ls_cbj,ls_zcb from jxc_lsxssp where gl_djh=?"), {entry.number()});
        QCOMPARE(lines.size(), 1);
        QCOMPARE(db::valueText(lines.first().value(QStringLiteral("ls_sl"))), QString::number(pieces));
        // Stored as the program stores every figure: the value read is the
        // stored rounding of itself, bit for bit.
        const double total = lines.first().value(QStringLiteral("ls_zcb")).toDouble();
        const double stored = storedNumber(total);
        QVERIFY2(std::memcmp(&total, &stored, sizeof(double)) == 0,
                 qPrintable(QStringLiteral("ls_zcb %1").arg(total, 0, 'g', 17)));
        QCOMPARE(db::valueText(lines.first().value(QStringLiteral("ls_zcb"))), costTotal);

        // The backup of the set (on a server: its rows written into a set
        // file, every amount column's sum compared) holds the line.
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("backup.DAT"));
        try {
            copyCurrentDatabase(backup);
        } catch (const AppError &e) {
            QFAIL(qPrintable(QStringLiteral("the backup was refused: ") + e.text()));
        }
        const QString name = QStringLiteral("deskbackup");
        {
            QSqlDatabase file = db::openConnection(name, backup, false);
            QCOMPARE(db::getSqlValue(file, QStringLiteral("select ls_zcb from jxc_lsxssp where gl_djh=?"), {entry.number()}),
                     costTotal);
        }
        db::closeConnection(name);
    }
};

JXC_TEST_CLASS(TestDeskBackup)
#include "tst_deskbackup.moc"
