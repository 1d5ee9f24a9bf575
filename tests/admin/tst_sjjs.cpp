// The data settlement window: the proposed date and its hint, the list of
// earlier settlements, and "确定结算" with its questions, backup and refusal.
#include "testregistry.h"

#include "fixture.h"

#include "admin/sjjs.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/sets/settlement.h"
#include "ui/datagrid.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace jxc;
using namespace jxc::admin;

class TestNzjsWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().gAdminName = "admin";
        ctx().gZtName = "测试帐套";
        ctx().setXsws(2);
        ctx().setCbjs(2);
        // Dated 2023-05-01, the bill falls before the settlement date 2023-12-31 used below, so it
        // must be deleted. Its amount of 120.5 equals that of its goods line and comes back as the
        // sum of the settlement rows.
        db::execSql("insert into jxc_jhd (gl_djh,j_jhrq,j_yfje,j_status) values ('CJ23050110001','2023-05-01',120.5,1)");
        db::execSql("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_zje) values ('CJ23050110001','G1',3,120.5)");
    }
    void cleanup()
    {
        // The reverse of the order in init(): the prompter goes first, then the account set, and
        // the shared context is cleared last so that no name or setting reaches the next test.
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    void settlesThroughTheWindow()
    {
        TF_Nzjs w;
        w.show();
        // The expected date comes from the same function and today's date, so the test holds on
        // whatever day it runs.
        const QString proposed = defaultSettlementDate(QDate::currentDate()).toString("yyyy-MM-dd");
        QCOMPARE(w.dateText(), proposed);
        QCOMPARE(w.hintText(), "将删除： " + proposed + " 及该日期之前的全部数据！");
        w.setDate(QDate(2023, 12, 31));
        QCOMPARE(w.hintText(), QString("将删除： 2023-12-31 及该日期之前的全部数据！"));
        QCOMPARE(w.grid()->rowCount(), 0);

        // The backup goes into the temporary account set's folder, where the count of .DAT files
        // below finds it. The file name begins with gZtName as set in init().
        w.setBackupFolder(m_set->folder());
        auto *ok = w.findChild<QPushButton *>("btn_OK");
        ok->click();
        QCOMPARE(m_prompter->texts().first(), settlementQuestion("2023-12-31"));
        QCOMPARE(m_prompter->texts().last(), kSettleDoneText);
        QVERIFY(ok->isEnabled());
        // A single settlement writes 14 rows, and their nj_je values add up to the one bill's
        // 120.5.
        QCOMPARE(w.grid()->rowCount(), 14);
        QCOMPARE(w.grid()->footerText("nj_jsrq"), QString("记录数：14"));
        QCOMPARE(w.grid()->sum("nj_je"), 120.5);
        QCOMPARE(db::getSqlValue("select count(*) from jxc_jhd"), QString("0"));
        QCOMPARE(QDir(m_set->folder()).entryList({"测试帐套(数据结算)*.DAT"}, QDir::Files).size(), 1);
        QDir().mkpath("/tmp/shots");
        QVERIFY(w.grab().save("/tmp/shots/adm_nzjs.png"));

        // The same date again is refused, and the button comes back.
        m_prompter->clear();
        ok->click();
        QCOMPARE(m_prompter->texts(), QStringList{"2023-12-31日期已经结算过了，不能重复结算！"});
        QVERIFY(ok->isEnabled());
    }
};

JXC_TEST_CLASS(TestNzjsWindow)
#include "tst_sjjs.moc"
