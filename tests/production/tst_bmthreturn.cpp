// Department returns without widgets: the save's header (flag -1, negative
// total), the audit raising the requisition line's returned quantity and
// its cancel lowering it (the books back exactly), the audit's refusal of
// returns beyond what was issued, the outstanding lists and remainder, the
// whole-document return and the write-off.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "core/books/productionaudit.h"
#include "docframe/docentry.h"
#include "production/bmthkind.h"

#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace {

const QString kMain = QStringLiteral("100001");
const QString kDay = QStringLiteral("2024-03-10");
const QString kLy = QStringLiteral("LY24030510001");

double hhsl(qint64 line) { return number(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {line}); }

// G1: 10 at 10 bought, a requisition of 5 audited; returns the requisition line.
qint64 issueFive()
{
    applyHistory({"CJ 2024-03-01 : G1 10x10; G2 6x4"});
    return postRequisition(kLy, QStringLiteral("2024-03-05"), kMain, {{"G1", 5, 10}, {"G2", 2, 4}}).first();
}

int auditReturn(qint64 id) { return int(auditBmth(id).status); }
constexpr int kPosted = int(AuditStatus::Posted);
constexpr int kRefused = int(AuditStatus::Refused);

} // namespace

class TestBmthReturn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The road: a return of 2 at 10 audited gives one "lt" row of -2 and
    // -20, stock +2, ly_hhsl 2; the requisition's cancel is refused while
    // the return is audited; the return's cancel restores the books.
    void auditAndCancel()
    {
        LedgerSet set;
        ScriptedPrompter prompter;
        const qint64 line = issueFive();
        const auto before = snapshotBooks();
        const double stock = number(QStringLiteral("select kc_sl from jxc_kcsp where ck_sn=? and g_sn='G1'"), {kMain});
        const qint64 id = saveDeptReturn(QStringLiteral("LT24031010001"), kDay, kMain, {{line, Move{"G1", 2, 10}}});
        production::bmthRetotal(id);
        QCOMPARE(value(QStringLiteral("select ly_zje from jxc_bmlyd where id=?"), {id}), QString("-20"));
        QCOMPARE(auditReturn(id), kPosted);
        QCOMPARE(dump(QStringLiteral("select gl_flag,gl_sl,gl_zje,id2 from jxc_goodslist where gl_djh='LT24031010001'")),
                 QStringList{QStringLiteral("gl_flag=lt;gl_sl=-2;gl_zje=-20;id2=%1").arg(line)});
        QCOMPARE(number(QStringLiteral("select kc_sl from jxc_kcsp where ck_sn=? and g_sn='G1'"), {kMain}), stock + 2);
        QCOMPARE(hhsl(line), 2.0);
        QCOMPARE(production::bmthRemainder(line), 3.0);
        QVERIFY(checkInvariants().isEmpty());

        QVERIFY(!cancelAuditBmly(kLy));
        QVERIFY(prompter.lastText().startsWith(QStringLiteral("部门领用单：") + kLy + QStringLiteral("，已有审核的部门退回单")));

        QVERIFY(cancelAuditBmth(QStringLiteral("LT24031010001")));
        QCOMPARE(hhsl(line), 0.0);
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QVERIFY(checkInvariants().isEmpty());
    }

    // What the audit refuses, inside its transaction and before anything
    // is posted: the books and the returned quantities stay as they were.
    void auditRefusals_data()
    {
        QTest::addColumn<QString>("caseName");
        QTest::newRow("two pending returns of the whole remainder") << "twice";
        QTest::newRow("whole-document return beside a picked line") << "beside";
        QTest::newRow("requisition's audit cancelled after the save") << "cancelled";
        QTest::newRow("requisition written off after the save") << "writtenOff";
        QTest::newRow("quantity 0 stored") << "zero";
        QTest::newRow("negative quantity stored") << "negative";
        QTest::newRow("requisition line gone") << "gone";
    }
    void auditRefusals()
    {
        QFETCH(QString, caseName);
        LedgerSet set;
        ScriptedPrompter prompter;
        const qint64 line = issueFive();
        const QString lt = QStringLiteral("LT24031010002");
        qint64 id = 0;
        if (caseName == QLatin1String("twice")) {
            const qint64 first = saveDeptReturn(QStringLiteral("LT24031010001"), kDay, kMain, {{line, Move{"G1", 5, 10}}});
            id = saveDeptReturn(lt, kDay, kMain, {{line, Move{"G1", 5, 10}}});
            QCOMPARE(auditReturn(first), kPosted);
        } else if (caseName == QLatin1String("beside")) {
            docframe::DocEntry entry(production::bmthKind());
            entry.setNumber(lt);
            production::bmthScratchAdd(line, 1);
            production::bmthConfirmPicks(entry, QDate(2024, 3, 10));
            production::bmthWholeReturn(entry, QDate(2024, 3, 10), kLy, false);
            QCOMPARE(number(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=? and g_sn='G1'"), {lt}), 2.0);
            docframe::EntryHeader h;
            h.number = lt;
            h.date = kDay;
            h.warehouse = kMain;
            h.partner = QStringLiteral("100002");
            h.handler = QStringLiteral("100001");
            h.total = 60;
            production::bmthInsertHeader(h);
            id = h.id;
        } else if (caseName == QLatin1String("cancelled")) {
            id = saveDeptReturn(lt, kDay, kMain, {{line, Move{"G1", 2, 10}}});
            QVERIFY(cancelAuditBmly(kLy));
        } else if (caseName == QLatin1String("writtenOff")) {
            // What was written off as consumed cannot come back as well.
            id = saveDeptReturn(lt, kDay, kMain, {{line, Move{"G1", 2, 10}}});
            production::bmthWriteOff(kLy);
        } else if (caseName == QLatin1String("gone")) {
            id = saveDeptReturn(lt, kDay, kMain, {{line, Move{"G1", 2, 10}}});
            db::execSql(QStringLiteral("update jxc_bmlysp set id2=999999 where gl_djh=?"), {lt});
        } else {
            id = saveDeptReturn(lt, kDay, kMain,
                                {{line, Move{"G1", caseName == QLatin1String("zero") ? 0.0 : -3.0, 10}}});
        }
        const auto before = snapshotBooks();
        const double returned = hhsl(line);
        prompter.clear();
        QCOMPARE(auditReturn(id), kRefused);
        QVERIFY(prompter.lastText().contains(QStringLiteral("商品1")));
        if (caseName == QLatin1String("twice") || caseName == QLatin1String("beside")
            || caseName == QLatin1String("writtenOff"))
            QVERIFY2(prompter.lastText().contains(QStringLiteral("剩余数量")), qPrintable(prompter.lastText()));
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QCOMPARE(hhsl(line), returned);
        QCOMPARE(value(QStringLiteral("select ly_status from jxc_bmlyd where id=?"), {id}), QString("0"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // 5 issued, 2 returned and audited: remainder 3; the line dialog's
    // bound refuses 3.5 and 0; the write-off stores 3 and the line stops
    // being outstanding; cancelling the return brings it back with the 2
    // it had returned, which a whole-document return takes.
    void remainderAndWriteOff()
    {
        LedgerSet set;
        ScriptedPrompter prompter;
        const qint64 line = issueFive();
        const qint64 id = saveDeptReturn(QStringLiteral("LT24031010001"), kDay, kMain, {{line, Move{"G1", 2, 10}}});
        QCOMPARE(auditReturn(id), kPosted);
        QCOMPARE(production::bmthRemainder(line), 3.0);
        QVERIFY(!production::bmthQuantityAllowed(line, 3.5));
        QCOMPARE(prompter.lastText(), QStringLiteral("退回数量不能大于剩余数量！"));
        QVERIFY(production::bmthQuantityAllowed(line, 3));
        QVERIFY(!production::bmthQuantityAllowed(line, -1));

        const auto outstanding = [](const QString &sql, const QVariantList &binds) {
            return int(db::selectRows(sql, binds).size());
        };
        const docframe::SqlText tab = production::bmthOutstandingSql(QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {});
        const docframe::SqlText picker = production::bmthOutstandingLinesSql(kMain, QStringLiteral("100002"));
        QCOMPARE(dump(tab.sql, tab.binds).size(), 1);
        QCOMPARE(value(QStringLiteral("select dtsl from (") + tab.sql + QStringLiteral(")"), tab.binds), QString("5"));
        QCOMPARE(outstanding(picker.sql, picker.binds), 2);
        // Another warehouse or department sees nothing.
        const docframe::SqlText other = production::bmthOutstandingLinesSql(QStringLiteral("100002"), QStringLiteral("100002"));
        QCOMPARE(outstanding(other.sql, other.binds), 0);

        production::bmthWriteOff(kLy);
        QCOMPARE(dump(QStringLiteral("select g_sn,ly_qxsl from jxc_bmlysp where gl_djh=? order by id"), {kLy}),
                 (QStringList{"g_sn=G1;ly_qxsl=3", "g_sn=G2;ly_qxsl=2"}));
        QCOMPARE(outstanding(picker.sql, picker.binds), 0);
        QCOMPARE(outstanding(tab.sql, tab.binds), 0);
        // What was written off is consumed: nothing is left to return.
        QCOMPARE(production::bmthRemainder(line), 0.0);
        QVERIFY(!production::bmthQuantityAllowed(line, 1));

        // Cancelling the return brings back only the 2 it had returned; the
        // 3 written off stay consumed, in every list and in the audit.
        QVERIFY(cancelAuditBmth(QStringLiteral("LT24031010001")));
        QCOMPARE(production::bmthRemainder(line), 2.0);
        QCOMPARE(outstanding(picker.sql, picker.binds), 1);
        QCOMPARE(value(QStringLiteral("select sysl from (") + picker.sql + QStringLiteral(")"), picker.binds), QString("2"));
        QCOMPARE(value(QStringLiteral("select dtsl from (") + tab.sql + QStringLiteral(")"), tab.binds), QString("2"));
        docframe::DocEntry entry(production::bmthKind());
        entry.setNumber(QStringLiteral("LT24031010009"));
        const QString target = production::bmthWholeReturn(entry, QDate(2024, 3, 10), kLy, true);
        QCOMPARE(dump(QStringLiteral("select g_sn,ly_sl,ly_dj,ly_zje,ly_flag,gl_djh2,id2 from jxc_bmlysp where gl_djh=?"),
                      {target}),
                 QStringList{QStringLiteral("g_sn=G1;ly_sl=2;ly_dj=10;ly_zje=20;ly_flag=-1;gl_djh2=%1;id2=%2").arg(kLy).arg(line)});
        production::bmthScratchAdd(line);
        QCOMPARE(value(QStringLiteral("select ts_sl from jxc_tempspxf")), QString("2"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // Two returns audited for the full remainder before the audit refused
    // it (an older set): the write-off stores 0, not a negative quantity.
    void writeOffAfterOverReturn()
    {
        LedgerSet set;
        const qint64 line = issueFive();
        db::execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=7 where id=?"), {line});
        production::bmthWriteOff(kLy);
        QCOMPARE(number(QStringLiteral("select ly_qxsl from jxc_bmlysp where id=?"), {line}), 0.0);
        QCOMPARE(number(QStringLiteral("select ly_qxsl from jxc_bmlysp where gl_djh=? and g_sn='G2'"), {kLy}), 2.0);
    }

    // Two operators' pending returns under one number: the audited one keeps
    // it and posts only its own line, the other's moves to the next number
    // and is audited there; one written later under the audited number is
    // audited under a new one. Each raises only its own requisition line.
    void sharedNumber()
    {
        LedgerSet set;
        const qint64 line = issueFive();
        const QString lt = QStringLiteral("LT24031010001");
        const qint64 mine = saveDeptReturn(lt, kDay, kMain, {{line, Move{"G1", 2, 10}}});
        LoginContext &c = ctx();
        const QString me = c.gAdminName;
        c.gAdminName = QStringLiteral("other");
        const qint64 theirs = saveDeptReturn(lt, kDay, kMain, {{line + 1, Move{"G2", 1, 4}}});
        c.gAdminName = me;
        ScriptedPrompter prompter;
        AuditResult r = auditBmth(mine);
        QCOMPARE(int(r.status), kPosted);
        QCOMPARE(r.number, lt);
        QCOMPARE(dump(QStringLiteral("select g_sn,gl_sl from jxc_goodslist where gl_djh=?"), {lt}),
                 QStringList{"g_sn=G1;gl_sl=-2"});
        const QString moved = value(QStringLiteral("select gl_djh from jxc_bmlyd where id=?"), {theirs});
        QCOMPARE(moved, QString("LT24031010002"));
        QCOMPARE(int(auditBmth(theirs).status), kPosted);
        QCOMPARE(hhsl(line), 2.0);
        QCOMPARE(hhsl(line + 1), 1.0);

        c.gAdminName = QStringLiteral("third");
        const qint64 late = saveDeptReturn(lt, kDay, kMain, {{line, Move{"G1", 1, 10}}});
        r = auditBmth(late);
        c.gAdminName = me;
        QCOMPARE(int(r.status), kPosted);
        QVERIFY(r.renumbered);
        QCOMPARE(r.number, QString("LT24031010003"));
        QCOMPARE(hhsl(line), 3.0);
        QVERIFY(checkInvariants().isEmpty());
    }

    // A return whose goods row is gone is refused whole: nothing posted,
    // no requisition line raised.
    void missingGoodsRefused()
    {
        LedgerSet set;
        ScriptedPrompter prompter;
        const qint64 line = issueFive();
        const qint64 id = saveDeptReturn(QStringLiteral("LT24031010001"), kDay, kMain,
                                         {{line, Move{"G1", 1, 10}}, {line + 1, Move{"G2", 1, 4}}});
        db::execSql(QStringLiteral("delete from jxc_goods where g_sn='G2'"));
        const auto before = snapshotBooks();
        QCOMPARE(auditReturn(id), kRefused);
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QCOMPARE(hhsl(line), 0.0);
        QCOMPARE(hhsl(line + 1), 0.0);
    }

    // The picker's OK: each pick at its remainder, the goods already on the
    // return dropped, the number claimed from another operator's lines.
    void picksUnderClaimedNumber()
    {
        LedgerSet set;
        const qint64 line = issueFive();
        const qint64 line2 = line + 1;
        const QString lt = QStringLiteral("LT24031010001");
        // Another operator composes under the proposed number.
        db::execSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje,ly_flag,a_name,id2) values "
                                   "(?,'G3',1,1,1,-1,'other',0)"),
                    {lt});
        docframe::DocEntry entry(production::bmthKind());
        entry.setNumber(lt);
        production::bmthScratchAdd(line);
        production::bmthScratchAdd(line2);
        production::bmthScratchAdd(line);  // the same goods again
        const QString target = production::bmthConfirmPicks(entry, QDate(2024, 3, 10));
        QVERIFY(target != lt);
        QCOMPARE(dump(QStringLiteral("select g_sn,ly_sl,ly_zje,id2,gl_djh2 from jxc_bmlysp where gl_djh=? order by id"),
                      {target}),
                 (QStringList{QStringLiteral("g_sn=G1;ly_sl=5;ly_zje=50;id2=%1;gl_djh2=%2").arg(line).arg(kLy),
                              QStringLiteral("g_sn=G2;ly_sl=2;ly_zje=8;id2=%1;gl_djh2=%2").arg(line2).arg(kLy)}));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf")), QString("0"));
        // Picking G1 again for the same return adds nothing.
        production::bmthScratchAdd(line);
        entry.setNumber(target);
        production::bmthConfirmPicks(entry, QDate(2024, 3, 10));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=?"), {target}), QString("2"));
    }
};

JXC_TEST_CLASS(TestBmthReturn)
#include "tst_bmthreturn.moc"
