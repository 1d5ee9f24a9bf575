// The tip of the day: the hint of the day with the seeded hints, its
// rotation from day to day, paging with wrap-around at both ends, and the
// "启动时显示" check box with cs_mryt.
#include "testregistry.h"

#include "fixture.h"

#include "admin/mryt.h"
#include "admin/mrytlogic.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/db/db.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace jxc;
using namespace jxc::admin;

namespace {

// A constant day keeps the results independent of the clock, since the logic is handed its day as
// an argument. Later days are counted from it with addDays.
const QDate kDay(2025, 3, 10);

// Sorting by id makes the position in this list the hint's place in the rotation, so m_ids.at(1)
// is the second hint in turn.
QList<qint64> hintIds()
{
    QList<qint64> ids;
    for (const QVariantMap &r : db::selectRows("select id from jxc_mryt order by id"))
        ids << r.value("id").toLongLong();
    return ids;
}

QString hintText(qint64 id) { return db::getSqlValue("select mr_ts from jxc_mryt where id=?", {id}); }

// The marked rows as "id:date".
QStringList marked()
{
    // Only rows with mr_state='1' are read, so comparing the result with a one-element list shows
    // two things at once: the expected hint is marked, and no other hint still is.
    QStringList list;
    for (const QVariantMap &r : db::selectRows("select id,mr_rq from jxc_mryt where mr_state='1' order by id"))
        list << r.value("id").toString() + ':' + r.value("mr_rq").toString();
    return list;
}

// Builds the same form as marked(), for example "2:2025-03-10" for id 2 on kDay.
QString mark(qint64 id, const QDate &day) { return QString::number(id) + ':' + day.toString("yyyy-MM-dd"); }

} // namespace

class TestTipOfDay : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Declared after m_set, so it is also destroyed before it, the same order cleanup() uses.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QList<qint64> m_ids;

private Q_SLOTS:
    // Runs before each test function and each data row, so a test may change or delete hints
    // freely. The ids come last because they are read from the account set just created.
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>(false);
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_ids = hintIds();
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    // On untouched seed data the first activation lands on index 1, not 0. The rotation and paging
    // tests count from this starting point.
    void seededHintsShowTheSecondFirst()
    {
        QCOMPARE(m_ids.size(), 6);
        MrytLogic logic;
        logic.activate(kDay);
        QCOMPARE(logic.currentId(), m_ids.at(1));
        QCOMPARE(logic.currentText(), hintText(m_ids.at(1)));
        QCOMPARE(marked(), QStringList{mark(m_ids.at(1), kDay)});
    }

    void oneHintADayInTurn()
    {
        MrytLogic logic;
        logic.activate(kDay);
        // Later the same day: the same hint.
        logic.activate(kDay);
        // Activating twice on one day must not advance: if each call moved on, this would be
        // m_ids.at(2).
        QCOMPARE(logic.currentId(), m_ids.at(1));
        // Each following day the next one, round to the first.
        QList<qint64> shown;
        // With six hints, day d shows index (1 + d) % 6: d=1 gives 2, d=4 gives 5, d=5 wraps to 0
        // and d=6 is back at 1.
        for (int d = 1; d <= 6; ++d) {
            logic.activate(kDay.addDays(d));
            shown << logic.currentId();
            // The mark has to move with the hint and take the new date. A mark left on the day
            // before would give a second entry here.
            QCOMPARE(marked(), QStringList{mark(logic.currentId(), kDay.addDays(d))});
        }
        QCOMPARE(shown, (QList<qint64>{m_ids.at(2), m_ids.at(3), m_ids.at(4), m_ids.at(5), m_ids.at(0), m_ids.at(1)}));
    }

    void pagingWrapsAtBothEnds()
    {
        MrytLogic logic;
        logic.activate(kDay);
        QList<qint64> forward;
        // Six steps over six hints make a full circle, so the last entry is index 1 again, where
        // activate() started. The day stays the same throughout, so only next() moves the hint.
        for (int i = 0; i < 6; ++i) {
            logic.next(kDay);
            forward << logic.currentId();
        }
        QCOMPARE(forward, (QList<qint64>{m_ids.at(2), m_ids.at(3), m_ids.at(4), m_ids.at(5), m_ids.at(0), m_ids.at(1)}));
        QCOMPARE(logic.currentText(), hintText(m_ids.at(1)));

        logic.previous(kDay);
        QCOMPARE(logic.currentId(), m_ids.at(0));
        logic.previous(kDay);  // before the first: the last
        QCOMPARE(logic.currentId(), m_ids.at(5));
        QCOMPARE(logic.currentText(), hintText(m_ids.at(5)));
        // Paging moves the stored mark as well as the shown text: after eight steps only the hint
        // now on show carries it.
        QCOMPARE(marked(), QStringList{mark(m_ids.at(5), kDay)});
    }

    // The second MrytLogic shares nothing with the first but the database, so index 3 (1 plus two
    // steps) can only come from the stored mark. Without it, activation would turn to another
    // hint.
    void hintPagedToTodayStaysTheHintOfTheDay()
    {
        MrytLogic logic;
        logic.activate(kDay);
        logic.next(kDay);
        logic.next(kDay);
        MrytLogic later;
        later.activate(kDay);
        QCOMPARE(later.currentId(), m_ids.at(3));
    }

    // An empty mr_rq stands for a hint not shown yet and goes ahead of the normal turn: with the
    // seeded dates the same call gives index 1.
    void hintNeverShownIsShown()
    {
        db::execSql("update jxc_mryt set mr_rq='' where id=?", {m_ids.at(0)});
        MrytLogic logic;
        logic.activate(kDay);
        QCOMPARE(logic.currentId(), m_ids.at(0));
    }

    // With an empty table the id is 0 and the text empty, and paging in either direction must
    // leave it so instead of failing on a missing row.
    void noHints()
    {
        db::execSql("delete from jxc_mryt");
        MrytLogic logic;
        logic.activate(kDay);
        QCOMPARE(logic.currentId(), qint64(0));
        QVERIFY(logic.currentText().isEmpty());
        logic.next(kDay);
        logic.previous(kDay);
        QVERIFY(logic.currentText().isEmpty());
    }

    void showAtStartup_data()
    {
        QTest::addColumn<QString>("csMryt");
        QTest::addColumn<bool>("checked");
        QTest::newRow("empty counts as on") << "" << true;
        QTest::newRow("True") << "True" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("False") << "False" << false;
    }
    void showAtStartup()
    {
        QFETCH(QString, csMryt);
        QFETCH(bool, checked);
        QCOMPARE(MrytLogic::showAtStartup(csMryt), checked);

        // The parameter is set in the context before the window exists, so the box shows this
        // value and not the one in the account set.
        ctx().setParam("cs_mryt", csMryt);
        TF_Mryt w;
        w.show();
        auto *box = w.findChild<QCheckBox *>("chkShow");
        QCOMPARE(box->isChecked(), checked);
        // The window is not given a day by the test, so the expected text is looked up from the id
        // its own logic holds.
        QCOMPARE(w.hintText(), hintText(w.logic().currentId()));

        // Leaving stores the box; the parameters read it at their next load.
        box->setChecked(!checked);
        w.findChild<QPushButton *>("btnExit")->click();
        QVERIFY(!w.isVisible());
        // Loading replaces the value put in by setParam above, so the last check sees what the
        // window stored. For the row "0" the box starts off, is switched on, and the parameter
        // must then read as on.
        loadSystemParameters();
        QCOMPARE(ctx().isNotOff("cs_mryt"), !checked);
    }

    // Closing by key must store the box just as btnExit does. The column is read directly and
    // passed through isParamNotOff, so the test does not depend on how "off" is spelt in the
    // table.
    void escapeAlsoStoresTheBox()
    {
        ctx().setParam("cs_mryt", "True");
        TF_Mryt w;
        w.show();
        w.findChild<QCheckBox *>("chkShow")->setChecked(false);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(!isParamNotOff(db::getSqlValue("select cs_mryt from jxc_xtcs")));
    }

    void windowButtonsPage()
    {
        TF_Mryt w;
        w.show();
        // Which hint comes first depends on the day the window uses, so the checks are relative:
        // one step on differs, and one step back returns to the same id.
        const qint64 first = w.logic().currentId();
        w.findChild<QPushButton *>("btnNext")->click();
        QVERIFY(w.logic().currentId() != first);
        QCOMPARE(w.hintText(), hintText(w.logic().currentId()));
        w.findChild<QPushButton *>("btnPrev")->click();
        QCOMPARE(w.logic().currentId(), first);
    }
};

JXC_TEST_CLASS(TestTipOfDay)
#include "tst_tipofday.moc"
