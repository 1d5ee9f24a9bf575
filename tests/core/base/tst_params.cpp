// System parameters and the login context.
#include "testregistry.h"

#include "fixture.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/db/db.h"

#include <QTest>
#include <memory>

using namespace jxc;

// Checks how loadParameters() fills the login context from the account set, and how the context
// turns parameter text into flags and numbers. The tests change rows or the schema first, call
// loadParameters(), and then read the shared object that ctx() returns. Since that object outlives
// each test, init() and cleanup() reset it around every test and data row, and init() also names
// the operator and role whose rights are to be loaded.
class TestParams : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;

private Q_SLOTS:
    // Both checks treat exactly "0" and "False" as off; they part only on empty text, which is not
    // on, but not off either. The comparison is literal, so "false", "00" and a single blank all
    // count as on.
    void isParamOn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("notOff");
        QTest::newRow("True") << "True" << true << true;
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("2") << "2" << true << true;
        QTest::newRow("empty") << "" << false << true;
        QTest::newRow("0") << "0" << false << false;
        QTest::newRow("False") << "False" << false << false;
        QTest::newRow("false (case-sensitive)") << "false" << true << true;
        QTest::newRow("FALSE") << "FALSE" << true << true;
        QTest::newRow("blank") << " " << true << true;
        QTest::newRow("00") << "00" << true << true;
    }
    void isParamOn()
    {
        QFETCH(QString, text);
        QFETCH(bool, on);
        QFETCH(bool, notOff);
        // The jxc:: prefix is needed: inside this class the plain name finds the test slot, which
        // takes no arguments.
        QCOMPARE(jxc::isParamOn(text), on);
        QCOMPARE(jxc::isParamNotOff(text), notOff);
        ctx().setParam("cs_tx", text);
        QCOMPARE(ctx().isOn("cs_tx"), on);
        // Asked for in capitals although it was stored in small letters, because parameter names
        // ignore case.
        QCOMPARE(ctx().isNotOff("CS_TX"), notOff);
    }

    void contextValues()
    {
        // Kept as a reference throughout, so the last check can show that a reset clears the
        // object in place and references held elsewhere stay good.
        LoginContext &c = ctx();
        c.reset();
        // Text and number are two views of one value: text "3" reads back as 3 through xsws(), and
        // setCbjs(4) shows up as the parameter "4".
        c.setParam("CS_XSWS", "3");
        QCOMPARE(c.xsws(), 3);
        QCOMPARE(c.param("cs_xsws"), QString("3"));
        c.setCbjs(4);
        QCOMPARE(c.param("cs_cbjs"), QString("4"));
        QCOMPARE(c.paramInt("cs_cbjs"), 4);
        // The second argument is what comes back when the parameter is missing.
        QCOMPARE(c.paramInt("cs_none", -7), -7);
        QVERIFY(!c.hasParam("cs_none"));
        c.setParam("cs_cs003", "True");
        QVERIFY(c.noCurrencySign());
        // Values that differ from the empty state, so the checks after the reset can tell that
        // each was cleared.
        c.gSeleMode = "hb";
        c.gAdminName = "admin";
        c.gShowCostPrice = true;
        c.gBackSj = 3;
        c.reset();
        QCOMPARE(c.xsws(), 0);
        QCOMPARE(c.param("cs_cs003"), QString());
        QVERIFY(c.gSeleMode.isEmpty() && c.gAdminName.isEmpty());
        QVERIFY(!c.gShowCostPrice);
        QCOMPARE(c.gBackSj, 0);
        QVERIFY(&ctx() == &c);
    }

    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        ctx().reset();
        ctx().gAdminName = "admin";
        // The built-in role, which holds every right; tests about limited rights switch to another
        // role before loading.
        ctx().gRoleSn = "100001";
    }
    void cleanup()
    {
        m_set.reset();
        ctx().reset();
    }

    void defaultsOfAFreshSet()
    {
        // init() has just reset the context, so the parameter values checked below were put there
        // by this call.
        loadParameters();
        const LoginContext &c = ctx();
        QCOMPARE(c.xsws(), 2);
        QCOMPARE(c.cbjs(), 2);
        QCOMPARE(c.param("cs_xsws"), QString("2"));
        QCOMPARE(c.param("cs_kc"), QString("True"));
        QCOMPARE(c.param("cs_shdj"), QString("False"));
        QCOMPARE(c.param("cs_cgdj"), QString("0"));
        QCOMPARE(c.param("cs_xsdj"), QString("1"));
        QCOMPARE(c.param("cs_jews"), QString("0"));  // stored 0: stays "0"
        QCOMPARE(c.param("cs_mchid"), QString());
        QCOMPARE(c.param("cs_zdzk"), QString("0"));
        QVERIFY(c.hasParam("cs_ysdh"));               // loaded at login, otherwise reserved
        QVERIFY(!c.hasParam("cs_employdate"));        // not a program-wide value
        QVERIFY(c.allowNegativeStock());
        QVERIFY(!c.auditOnSave());
        QVERIFY(c.gradedPrices());
        QCOMPARE(c.gCompanyName, QString("澄翊软件"));
        QCOMPARE(c.gCompanyJc, QString("澄翊软件"));
        QCOMPARE(c.gCompanyAddress, QString());
        // Built-in role: every right.
        QVERIFY(c.gShowCostPrice && c.gShowSalePrice && c.gEditSaleCost);
        // The plain template names go with full rights; templatesFollowRights() shows the numbered
        // ones used when a right is missing.
        QCOMPARE(c.gTemplateCgjh, QString("cgjh.fr3"));
        QCOMPARE(c.gTemplateSpxs, QString("spxs.fr3"));
        QCOMPARE(c.gTemplateKcdbd, QString("kcdbd.fr3"));
        // No backup row yet.
        QCOMPARE(c.gBackSj, 0);
        QCOMPARE(c.gBackAuto, QString());
        QCOMPARE(c.gBackExit, QString());
    }

    void jewsNullGivesTwo()
    {
        // NULL and 0 are kept apart: a NULL here becomes "2", while the stored 0 of a fresh set
        // stays "0". Reading the column as a plain number would merge the two cases.
        db::execSql("update jxc_xtcs set cs_jews=NULL");
        loadParameters();
        QCOMPARE(ctx().param("cs_jews"), QString("2"));
        QCOMPARE(ctx().jews(), 2);
        db::execSql("update jxc_xtcs set cs_jews=3, cs_zjews=1");
        loadParameters();
        QCOMPARE(ctx().jews(), 3);
        QVERIFY(ctx().zjews());
    }

    // Each character of a rights string is one right, found by its place. In qtcz the fifth from
    // the end controls cost prices and the fourth from the end sale prices; in xsgl the third from
    // the end controls gEditSaleCost.
    void templatesFollowRights_data()
    {
        QTest::addColumn<QString>("qtcz");
        QTest::addColumn<QString>("xsgl");
        QTest::addColumn<QString>("dbdj");
        QTest::addColumn<QStringList>("names");  // cgjh cgth bmlyd bmthd scrkd sctkd spxs xsth kcdbd
        QTest::addColumn<bool>("editSaleCost");
        QTest::newRow("all") << QString(17, '1') << QString(18, '1') << "0"
                             << QStringList{"cgjh.fr3", "cgth.fr3", "bmlyd.fr3", "bmthd.fr3", "scrkd.fr3",
                                            "sctkd.fr3", "spxs.fr3", "xsth.fr3", "kcdbd.fr3"}
                             << true;
        // Without the cost right the first six templates take the ending 2, while spxs and xsth
        // stay as they are. kcdbd changes too, but only together with cs_dbdj 1: the last row also
        // lacks the right and, with 0, keeps the plain name.
        QTest::newRow("no cost price") << "11111111111101111" << "111111111111111011" << "1"
                                       << QStringList{"cgjh2.fr3", "cgth2.fr3", "bmlyd2.fr3", "bmthd2.fr3",
                                                      "scrkd2.fr3", "sctkd2.fr3", "spxs.fr3", "xsth.fr3",
                                                      "kcdbd2.fr3"}
                                       << false;
        // Without the sale right only spxs and xsth change, to the ending 4. The empty xsgl is
        // stored as NULL, which grants nothing.
        QTest::newRow("no sale price") << "11111111111110111" << "" << "2"
                                       << QStringList{"cgjh.fr3", "cgth.fr3", "bmlyd.fr3", "bmthd.fr3", "scrkd.fr3",
                                                      "sctkd.fr3", "spxs4.fr3", "xsth4.fr3", "kcdbd.fr3"}
                                       << false;
        // A place beyond the end of the string counts as a right not given, so "1" loses cost and
        // sale prices at once and gets both endings.
        QTest::newRow("short strings") << "1" << "1" << "0"
                                       << QStringList{"cgjh2.fr3", "cgth2.fr3", "bmlyd2.fr3", "bmthd2.fr3",
                                                      "scrkd2.fr3", "sctkd2.fr3", "spxs4.fr3", "xsth4.fr3",
                                                      "kcdbd.fr3"}
                                       << false;
    }
    void templatesFollowRights()
    {
        QFETCH(QString, qtcz);
        QFETCH(QString, xsgl);
        QFETCH(QString, dbdj);
        QFETCH(QStringList, names);
        QFETCH(bool, editSaleCost);
        // A default QVariant binds NULL, so empty text in the data row tests a role whose xsgl was
        // never filled in.
        db::execSql("insert into jxc_role (r_sn, r_name, qtcz, xsgl) values ('100002', '录入员', ?, ?)",
                    {qtcz, xsgl.isEmpty() ? QVariant() : QVariant(xsgl)});
        db::execSql("update jxc_xtcs set cs_dbdj=?", {dbdj.toInt()});
        // Must be set before loading, because the rights are read for the role that the context
        // names.
        ctx().gRoleSn = "100002";
        loadParameters();
        const LoginContext &c = ctx();
        QCOMPARE((QStringList{c.gTemplateCgjh, c.gTemplateCgth, c.gTemplateBmlyd, c.gTemplateBmthd,
                              c.gTemplateScrkd, c.gTemplateSctkd, c.gTemplateSpxs, c.gTemplateXsth,
                              c.gTemplateKcdbd}),
                 names);
        QCOMPARE(c.gEditSaleCost, editSaleCost);
        QCOMPARE(c.dbdj(), dbdj);
    }

    void backupSettings()
    {
        db::execSql("insert into jxc_backup (back_auto, back_sj, back_days, back_path, back_exit) "
                    "values (1, 4, 7, '/tmp', 0)");
        loadParameters();
        // The two flags arrive in different forms: back_auto 1 as "1", but back_exit 0 as "False".
        // Comparing either with one fixed text is not enough.
        QCOMPARE(ctx().gBackAuto, QString("1"));
        QCOMPARE(ctx().gBackExit, QString("False"));
        QCOMPARE(ctx().gBackSj, 4);
    }

    void missingColumnEndsTheBlock()
    {
        // An older database without cs_xsws: the values before it load, the
        // rest keep what they held.
        LoginContext &c = ctx();
        // Markers that show where loading stops. cs_cgdj and cs_jews come before the dropped
        // column and are overwritten; cbjs, cs_possk and cs_key come after it and must keep their
        // marks. Changing the order in which the parameters are read changes which values survive.
        c.setParam("cs_cgdj", "old");
        c.setParam("cs_jews", "old");
        c.setCbjs(5);
        c.setParam("cs_possk", "old");
        c.setParam("cs_key", "old");
        jxctest::asOwner("alter table jxc_xtcs drop column cs_xsws");
        loadParameters();
        QCOMPARE(c.param("cs_cgdj"), QString("0"));
        QCOMPARE(c.param("cs_jews"), QString("0"));
        QCOMPARE(c.cbjs(), 5);
        QCOMPARE(c.param("cs_possk"), QString("old"));
        QCOMPARE(c.param("cs_key"), QString("old"));
        QVERIFY(c.gShowCostPrice);  // the later steps still ran
        QCOMPARE(c.gTemplateCgjh, QString("cgjh.fr3"));
    }

    void missingParameterTableIsSilent()
    {
        // With the whole table gone nothing is thrown: cs_jews gets the same "2" as for a NULL,
        // and the company data still loads.
        jxctest::asOwner("drop table jxc_xtcs");
        loadParameters();
        QCOMPARE(ctx().param("cs_jews"), QString("2"));
        QCOMPARE(ctx().gCompanyName, QString("澄翊软件"));
    }

    void missingCompanyTableThrows()
    {
        // Unlike the parameter table, this one is required: loadParameters() passes the DbError
        // on, so its caller has to be ready for it.
        jxctest::asOwner("drop table jxc_company");
        QVERIFY_THROWS_EXCEPTION(DbError, loadParameters());
    }

    void reloadSeesChanges()
    {
        // The first load puts 2 into the context, so the 4 checked later can only come from the
        // second load replacing it.
        loadParameters();
        QCOMPARE(ctx().xsws(), 2);
        db::execSql("update jxc_xtcs set cs_xsws=4, cs_cbjs=0, cs_cs003=1");
        db::execSql("update jxc_company set c_name='某某商贸', c_jc='某某', c_tele='123', c_address='北京'");
        loadParameters();
        QCOMPARE(ctx().xsws(), 4);
        // A stored 0 is a valid number of decimals and does not fall back to the 2 of a fresh set.
        QCOMPARE(ctx().cbjs(), 0);
        QVERIFY(ctx().noCurrencySign());
        QCOMPARE(ctx().gCompanyName, QString("某某商贸"));
        QCOMPARE(ctx().gCompanyJc, QString("某某"));
        QCOMPARE(ctx().gCompanyTele, QString("123"));
        QCOMPARE(ctx().gCompanyAddress, QString("北京"));
    }
};

JXC_TEST_CLASS(TestParams)
#include "tst_params.moc"
