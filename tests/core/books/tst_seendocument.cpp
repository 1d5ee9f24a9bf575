// Two desks on one set: an audit books a pending document only as the desk
// that audits it was shown it. Another desk's save, audit or delete since
// refuses the audit, and nothing is written.
#include "testregistry.h"

#include "ledgerkit.h"
#include "otherdesk.h"

#include "core/base/prompt.h"
#include "core/books/posting.h"
#include "core/books/productionaudit.h"
#include "core/books/seendocument.h"
#include "core/db/db.h"

#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace {

// The table and column names that differ between the three kinds. They are spliced into the SQL
// with arg(), since a placeholder can stand for a value but not for a table or column; header and
// lines are joined by the number in gl_djh.
struct Kind {
    QString header;
    QString lines;
    QString quantity;  // a line's quantity column
    QString paid;      // a header amount column
    QString status;
};

// XS and CJ are matched and whatever else comes in is taken as a requisition, as audit() does,
// while savePending() falls back to CJ. A fourth prefix needs its own branch in all three, or it
// would save one kind and audit another.
Kind kindOf(const QString &prefix)
{
    if (prefix == QLatin1String("XS"))
        return {"jxc_lsxsd", "jxc_lsxssp", "ls_sl", "ls_sfje", "ls_status"};
    if (prefix == QLatin1String("CJ"))
        return {"jxc_jhd", "jxc_jhsp", "jh_sl", "j_sfje", "j_status"};
    return {"jxc_bmlyd", "jxc_bmlysp", "ly_sl", "ly_zje", "ly_status"};
}

// A pending document of the kind; its header id.
qint64 savePending(const QString &prefix, QString &number)
{
    if (prefix == QLatin1String("LY")) {
        number = QStringLiteral("LY24030510001");
        return saveRequisition(number, QStringLiteral("2024-03-05"), QStringLiteral("100001"), {{"G1", 1, 5}});
    }
    const TradeDoc d = parseDoc(prefix == QLatin1String("XS") ? QStringLiteral("XS 2024-03-05 paid=20 : G1 1x20 cost=5")
                                                              : QStringLiteral("CJ 2024-03-05 paid=5 : G1 1x5"));
    number = d.number;
    return saveTrade(d);
}

AuditResult audit(const QString &prefix, qint64 id)
{
    if (prefix == QLatin1String("XS")) {
        TradeAuditInput in;
        // The same 20 that savePending() puts on the sale (paid=20 for 1x20), so the figures from
        // the dialog agree with the stored document and give no reason of their own for a refusal.
        in.paid = 20;  // as the dialog shows it
        in.settlement = 0;
        return auditSpxs(id, in);
    }
    if (prefix == QLatin1String("CJ"))
        return auditCgjh(id);
    return auditBmly(id, true);
}

} // namespace

class TestSeenDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Three kinds times six changes give 18 rows. An altered document that is still pending gets
    // one refusal, one that is deleted or already audited gets the other; an empty refusal means
    // the audit must post.
    void auditOfWhatWasSeen_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("change");  // what the other desk does after the document was shown
        QTest::addColumn<QString>("refusal"); // '' audited
        const QString changed = QStringLiteral("单据已被其他操作员修改，请重新打开后再审核。");
        const QString gone = QStringLiteral("该单据已被审核或删除！");
        for (const char *prefix : {"XS", "CJ", "LY"}) {
            const QString p = QString::fromLatin1(prefix);
            QTest::addRow("%s unchanged", prefix) << p << "" << "";
            QTest::addRow("%s line quantity", prefix) << p << "line" << changed;
            QTest::addRow("%s header amount", prefix) << p << "header" << changed;
            QTest::addRow("%s line added", prefix) << p << "added" << changed;
            QTest::addRow("%s deleted", prefix) << p << "deleted" << gone;
            QTest::addRow("%s audited", prefix) << p << "audited" << gone;
        }
    }
    void auditOfWhatWasSeen()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        LedgerSet set;
        ScriptedPrompter prompter;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        const Kind k = kindOf(prefix);
        QString number;
        const qint64 id = savePending(prefix, number);

        // Desk 1 reads the document, as its audit dialog or its list does.
        SeenDocuments seen;
        seen.read(k.header, {id});
        // A set that does not know a document lets its audit through, so with an empty stamp the
        // unchanged rows would pass without anything being compared.
        QVERIFY(!seen.stamp(k.header, id).isEmpty());

        // Desk 2 changes it and commits.
        const QString desk2 = QStringLiteral("tst_seendocument_desk2");
        {
            QSqlDatabase other = jxctest::openOtherDeskConnection(desk2);
            // Each change touches one thing: the line cases leave the header row as it is, the
            // header case leaves the lines, the deleted case drops the header alone, and the
            // audited case sets the status to 1 without ledger rows. So the stamp has to cover
            // both header and lines.
            if (change == QLatin1String("line"))
                db::execSql(other, QStringLiteral("update %1 set %2=3 where gl_djh=?").arg(k.lines, k.quantity), {number});
            else if (change == QLatin1String("header"))
                db::execSql(other, QStringLiteral("update %1 set %2=%2+100 where id=?").arg(k.header, k.paid), {id});
            else if (change == QLatin1String("added"))
                db::execSql(other, QStringLiteral("insert into %1 (gl_djh,g_sn,%2,a_name) values (?,'G2',1,'admin')")
                                       .arg(k.lines, k.quantity),
                            {number});
            else if (change == QLatin1String("deleted"))
                db::execSql(other, QStringLiteral("delete from %1 where id=?").arg(k.header), {id});
            else if (change == QLatin1String("audited"))
                db::execSql(other, QStringLiteral("update %1 set %2=1 where id=?").arg(k.header, k.status), {id});
        }
        jxctest::closeOtherDeskConnection(desk2);

        // Taken after desk 2 has committed, so that its change is part of the starting state and a
        // difference can come from the refused audit alone.
        const QMap<QString, QStringList> before = snapshotBooks();
        const qint64 ledgerRows = value(QStringLiteral("select count(*) from jxc_goodslist")).toLongLong();
        AuditResult r;
        {
            const AuditOfSeen scope(seen);
            r = audit(prefix, id);
        }
        if (refusal.isEmpty()) {
            QCOMPARE(int(r.status), int(AuditStatus::Posted));
            return;
        }
        QCOMPARE(int(r.status), int(AuditStatus::Refused));
        QCOMPARE(r.message, refusal);
        QCOMPARE(prompter.lastText(), refusal);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist")).toLongLong(), ledgerRows);
        QCOMPARE(difference(snapshotBooks(), before), QString());
        // The deleted header has no row to look up and the audited one was set to 1 by desk 2; in
        // the other cases the status must still be 0.
        if (change != QLatin1String("deleted") && change != QLatin1String("audited"))
            QCOMPARE(value(QStringLiteral("select %1 from %2 where id=?").arg(k.status, k.header), {id}), QString("0"));
    }

    // Outside a scope (the audit on save, a test's own audit) nothing is
    // compared; a scope that does not know the document leaves it alone.
    void auditsOfUnseenDocumentsCompareNothing()
    {
        LedgerSet set;
        ScriptedPrompter prompter;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        QString number;
        const qint64 id = savePending(QStringLiteral("CJ"), number);
        db::execSql(QStringLiteral("update jxc_jhsp set jh_sl=2 where gl_djh=?"), {number});
        SeenDocuments other;
        // The set is not empty but holds a stamp for another id, which shows that the lookup goes
        // by id: were 'x' compared with this receipt, the audit would be refused.
        other.remember(QStringLiteral("jxc_jhd"), id + 1000, QStringLiteral("x"));
        const AuditOfSeen scope(other);
        QCOMPARE(int(auditCgjh(id).status), int(AuditStatus::Posted));
    }
};

JXC_TEST_CLASS(TestSeenDocument)
#include "tst_seendocument.moc"
