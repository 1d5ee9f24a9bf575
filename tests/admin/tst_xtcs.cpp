// The parameter window: what it shows, what a save writes (one transaction,
// the special values of its controls, the company block's conversions) and
// the restore of the default parameters.
#include "testregistry.h"

#include "fixture.h"

#include "admin/xtcs.h"
#include "admin/xtcslogic.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/db/db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace jxc;
using namespace jxc::admin;

namespace {

// A column name cannot be bound as a query value, so it is put into the text; callers pass names
// of known columns. The result is text, so switches compare as "True" or "False" and numbers as
// "2".
QString xtcs(const char *column)
{
    return db::getSqlValue(QStringLiteral("select %1 from jxc_xtcs").arg(QString::fromLatin1(column)));
}

} // namespace

// Tests on two levels: XtcsLogic is called directly where the saved values matter, and TF_Xtcs is
// operated through its controls where the display, keys or closing matter. Controls are found by
// object name, which equals the column name.
class TestXtcs : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Records the messages of a save. Empty records after a save mean that it neither asked nor
    // reported anything.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // cs_employdate gets a known value because the window has no say over it: the save and restore
    // tests check that this date comes through unchanged.
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().gAdminName = "admin";
        ctx().gRoleSn = "100001";
        db::execSql("update jxc_xtcs set cs_employdate='2019-04-04'");
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    // The control list, the table and the window have to agree. A new parameter needs an entry in
    // xtcsControls(), a column in jxc_xtcs, a widget named after that column, and a new count
    // below.
    void everyParameterHasAControl()
    {
        // Every parameter the loader reads from the window's table, except
        // the ones only loaded at login, has exactly one control.
        QStringList columns;
        for (const ParamControl &c : xtcsControls()) {
            // A column listed twice would have two controls writing the same value, so duplicates
            // fail here under their name.
            QVERIFY2(!columns.contains(c.column), qPrintable(c.column));
            QVERIFY2(db::columnExists(db::conn(), "jxc_xtcs", c.column), qPrintable(c.column));
            columns.append(c.column);
        }
        // The loop above checks only the entries it meets; the count notices one that has dropped
        // out of the list.
        QCOMPARE(columns.size(), 50);
        TF_Xtcs window;
        for (const QString &column : columns)
            QVERIFY2(window.findChild<QWidget *>(column), qPrintable(column));
        // The payment group is on show: its values are typed here only.
        auto *group = window.findChild<QGroupBox *>("gbWxzf");
        QVERIFY(group);
        QCOMPARE(group->title(), QString("微信支付宝参数"));
        // The window is not shown in this test, so isVisible() would be false for any child.
        // isHidden() tells whether the group itself was hidden on purpose.
        QVERIFY(!group->isHidden());
    }

    void showsTheStoredValues()
    {
        db::execSql("update jxc_company set c_name='华东贸易有限公司', c_jc='华东', c_tele='021-1234', c_address='上海'");
        // The values are chosen to be told apart on the controls. cs_zjews and cs_jhzk are
        // switched on beside cs_jews and cs_zdzk, the values they govern; specialValuesOnSave()
        // shows what a save makes of those when the switch is off.
        db::execSql("update jxc_xtcs set cs_xsdj=0, cs_dbdj=2, cs_kc=0, cs_cgyh=1, cs_xsws=4, cs_zjews=1, cs_jews=1, "
                    "cs_jhzk=1, cs_zdzk=0.85, cs_wxzf=1, cs_mchid='M100', cs_spbh=0, cs_pyjm=1");
        TF_Xtcs window;
        window.show();
        // The window opens on the company tab; after a restore of the defaults it stands on tab 1
        // instead.
        QCOMPARE(window.findChild<QTabWidget *>("cxPage")->currentIndex(), 0);
        QCOMPARE(window.findChild<QLineEdit *>("c_name")->text(), QString("华东贸易有限公司"));
        QCOMPARE(window.findChild<QLineEdit *>("c_jc")->text(), QString("华东"));
        // Comparing the text and not the index ties the stored number to its meaning: 0 must
        // select this entry, and 2 the one for cs_dbdj below. Reordering a list would change what
        // stored numbers mean.
        QCOMPARE(window.findChild<QComboBox *>("cs_xsdj")->currentText(), QString("预设售价"));
        QCOMPARE(window.findChild<QComboBox *>("cs_dbdj")->currentText(), QString("预设进价"));
        QVERIFY(!window.findChild<QCheckBox *>("cs_kc")->isChecked());
        QVERIFY(window.findChild<QCheckBox *>("cs_cgyh")->isChecked());
        QCOMPARE(window.findChild<QSpinBox *>("cs_xsws")->value(), 4);
        QCOMPARE(window.findChild<QSpinBox *>("cs_jews")->value(), 1);
        // QCOMPARE compares doubles with a small tolerance, so 0.85 may pass through the database
        // and the spin box.
        QCOMPARE(window.findChild<QDoubleSpinBox *>("cs_zdzk")->value(), 0.85);
        QVERIFY(window.findChild<QCheckBox *>("cs_wxzf")->isChecked());
        QCOMPARE(window.findChild<QLineEdit *>("cs_mchid")->text(), QString("M100"));
        // Looked up as QAbstractButton, the common base of check boxes and radio buttons, so the
        // test holds for either kind.
        QVERIFY(!window.findChild<QAbstractButton *>("cs_spbh")->isChecked());
        QVERIFY(window.findChild<QAbstractButton *>("cs_pyjm")->isChecked());
    }

    void saveThroughTheWindow()
    {
        TF_Xtcs window;
        window.show();
        window.findChild<QLineEdit *>("c_jc")->setText("新简称");
        window.findChild<QCheckBox *>("cs_kc")->setChecked(false);
        // A list is stored by its index, so this choice is expected as "2" below.
        window.findChild<QComboBox *>("cs_cgdj")->setCurrentIndex(2);
        window.findChild<QSpinBox *>("cs_cbjs")->setValue(3);
        window.findChild<QCheckBox *>("cs_wxzf")->setChecked(true);
        // Blanks around a pasted merchant ID must not reach the table; both the column and the
        // context are checked for the trimmed text.
        window.findChild<QLineEdit *>("cs_mchid")->setText("  1900000109 ");
        window.findChild<QLineEdit *>("cs_key")->setText("k3y");
        window.findChild<QPushButton *>("btnOK")->click();

        QVERIFY(!window.isVisible());
        QVERIFY(m_prompter->records().isEmpty());
        QCOMPARE(db::getSqlValue("select c_jc from jxc_company"), QString("新简称"));
        QCOMPARE(xtcs("cs_kc"), QString("False"));
        QCOMPARE(xtcs("cs_cgdj"), QString("2"));
        QCOMPARE(xtcs("cs_cbjs"), QString("3"));
        QCOMPARE(xtcs("cs_mchid"), QString("1900000109"));
        QCOMPARE(xtcs("cs_key"), QString("k3y"));
        // The date has no control, so the save has to carry it over from the stored row. Together
        // with the count below this shows that the one parameter row was neither lost nor doubled.
        QCOMPARE(xtcs("cs_employdate"), QString("2019-04-04"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_xtcs"), QString("1"));
        // OK reloads the parameters at once.
        QCOMPARE(ctx().param("cs_kc"), QString("False"));
        QCOMPARE(ctx().cbjs(), 3);
        QCOMPARE(ctx().merchantId(), QString("1900000109"));
        QCOMPARE(ctx().gCompanyJc, QString("新简称"));

        // F5 saves and closes too.
        window.show();
        // The first save left this at "False", so "True" in the table can come only from the
        // second save. The window object is the same one, shown again after closing.
        window.findChild<QCheckBox *>("cs_kc")->setChecked(true);
        // The key goes to an edit field and not to the window, since F5 has to work while the user
        // is typing.
        QTest::keyClick(window.findChild<QLineEdit *>("c_name"), Qt::Key_F5);
        QVERIFY(!window.isVisible());
        QCOMPARE(xtcs("cs_kc"), QString("True"));
    }

    // The gateway settings sit beside the merchant ID and key, show what is
    // stored and save what is typed; the time-outs never save as zero.
    void gatewaySettings()
    {
        // One time-out is stored as a usable number and the other as 0, to show that the first is
        // kept as it is and the second replaced.
        db::execSql("update jxc_xtcs set cs_wxhost='pay.example.com:8443', cs_wxconnto=5000, cs_wxreadto=0");
        TF_Xtcs window;
        window.show();
        // The searches below start from the group box, so they also prove that these controls sit
        // inside it.
        auto *box = window.findChild<QGroupBox *>("gbWxzf");
        for (const char *name : {"cs_mchid", "cs_key", "cs_wxhost", "cs_wxca"})
            QVERIFY2(box->findChild<QLineEdit *>(name), name);
        QCOMPARE(box->findChild<QLineEdit *>("cs_wxhost")->text(), QString("pay.example.com:8443"));
        QCOMPARE(box->findChild<QSpinBox *>("cs_wxconnto")->value(), 5000);
        // The stored 0 comes up as 90000, and this shown value is what a save would write.
        QCOMPARE(box->findChild<QSpinBox *>("cs_wxreadto")->value(), 90000);
        QCOMPARE(box->findChild<QLineEdit *>("cs_wxca")->text(), QString());

        box->findChild<QLineEdit *>("cs_wxhost")->setText(" gw.example.net ");
        box->findChild<QSpinBox *>("cs_wxreadto")->setValue(30000);
        box->findChild<QLineEdit *>("cs_wxca")->setText("/etc/jxc/gateway-ca.pem");
        window.findChild<QPushButton *>("btnOK")->click();
        QCOMPARE(xtcs("cs_wxhost"), QString("gw.example.net"));
        // This field was not touched, so the save writes back the value that was shown.
        QCOMPARE(xtcs("cs_wxconnto"), QString("5000"));
        QCOMPARE(xtcs("cs_wxreadto"), QString("30000"));
        QCOMPARE(xtcs("cs_wxca"), QString("/etc/jxc/gateway-ca.pem"));
        QCOMPARE(ctx().param("cs_wxhost"), QString("gw.example.net"));
        QCOMPARE(ctx().paramInt("cs_wxreadto"), 30000);
    }

    // The gateway address is kept as host[:port]; a pasted https address
    // gives its host and port; any other form is refused at save with the
    // form expected, and nothing is saved.
    void gatewayAddressOnSave_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // '' with a refusal
        QTest::addColumn<bool>("refused");
        // Only the host is kept: the scheme and the known path are cut off.
        QTest::newRow("pasted URL") << "https://pay.example.com/pay/gateway" << "pay.example.com" << false;
        QTest::newRow("pasted URL with a port") << " https://pay.example.com:8443/pay/gateway " << "pay.example.com:8443"
                                                << false;
        // The scheme is accepted in capitals, and the host is stored in small letters.
        QTest::newRow("URL without a path") << "HTTPS://Pay.Example.com:8443/" << "pay.example.com:8443" << false;
        QTest::newRow("host and port") << "10.0.0.5:8443" << "10.0.0.5:8443" << false;
        // The brackets stay in the stored form; without them the colons of the address could not
        // be told from the one before the port.
        QTest::newRow("IPv6 with a port") << "https://[::1]:8443/pay/gateway" << "[::1]:8443" << false;
        QTest::newRow("empty: payments not set up") << "" << "" << false;
        // From here on the rows are refused, each for one reason: the scheme, the path, a query, a
        // user name, a port above 65535, and a blank inside the host.
        QTest::newRow("plain http") << "http://pay.example.com/pay/gateway" << "" << true;
        QTest::newRow("another path") << "https://pay.example.com/api/pay" << "" << true;
        QTest::newRow("a query") << "https://pay.example.com/pay/gateway?x=1" << "" << true;
        QTest::newRow("user in the address") << "https://me@pay.example.com/pay/gateway" << "" << true;
        QTest::newRow("port out of range") << "pay.example.com:99999" << "" << true;
        QTest::newRow("spaces in the host") << "pay example.com" << "" << true;
    }
    void gatewayAddressOnSave()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        // A known old address makes the outcomes distinct: a refusal must leave it in place, while
        // the accepted empty entry must replace it with an empty text.
        db::execSql("update jxc_xtcs set cs_wxhost='old.example.com'");
        XtcsLogic logic;
        // Loading first and changing one entry gives save() a complete set of values, so the other
        // parameters go back as they were.
        XtcsValues values = logic.load();
        values.params.insert("cs_wxhost", typed);
        // A refused address is reported by a message and a result of false, not by an exception. A
        // failed write to the database throws DbError instead, as saveIsOneTransaction() shows.
        QCOMPARE(logic.save(values), !refused);
        if (refused) {
            QCOMPARE(m_prompter->texts().size(), 1);
            const QString text = m_prompter->texts().first();
            // The message has to name both accepted forms, the plain host with an optional port
            // and the full https address.
            QVERIFY2(text.startsWith("网关地址格式不正确") && text.contains("主机名[:端口]") &&
                         text.contains("https://主机名[:端口]/pay/gateway"),
                     qPrintable(text));
            QCOMPARE(xtcs("cs_wxhost"), QString("old.example.com"));
        } else {
            QVERIFY(m_prompter->records().isEmpty());
            QCOMPARE(xtcs("cs_wxhost"), stored);
        }
    }

    // The value column is a QVariant because the controls deliver whole numbers, decimals,
    // switches and texts. An empty switchColumn means that the value depends on no switch, and
    // switchOn is then ignored.
    void specialValuesOnSave_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("switchColumn");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("stored");
        QTest::newRow("totals kept: digits stored") << "cs_jews" << QVariant(3) << "cs_zjews" << true << "3";
        // The spin box still holds 3, but the switch decides: with cs_zjews off, 0 is stored.
        // cs_zdzk follows cs_jhzk in the same way.
        QTest::newRow("totals not kept: 0 whatever shown") << "cs_jews" << QVariant(3) << "cs_zjews" << false << "0";
        QTest::newRow("discount on") << "cs_zdzk" << QVariant(0.85) << "cs_jhzk" << true << "0.85";
        QTest::newRow("discount off: 0") << "cs_zdzk" << QVariant(0.85) << "cs_jhzk" << false << "0";
        // Even with the discount switched on, a value below zero is stored as 0.
        QTest::newRow("negative discount: 0") << "cs_zdzk" << QVariant(-0.5) << "cs_jhzk" << true << "0";
        // This switch is stored as a number, "1" or "0", unlike cs_kc, which reads back as "True"
        // or "False".
        QTest::newRow("warehouse binding on") << "cs_cgyh" << QVariant(true) << "" << false << "1";
        QTest::newRow("warehouse binding off") << "cs_cgyh" << QVariant(false) << "" << false << "0";
        QTest::newRow("merchant key cut to 50") << "cs_key" << QVariant(QString(60, 'k')) << "" << false
                                                << QString(50, 'k');
    }
    void specialValuesOnSave()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, switchColumn);
        QFETCH(bool, switchOn);
        QFETCH(QString, stored);
        XtcsLogic logic;
        XtcsValues values = logic.load();
        // Replaces the loaded value; the switch is set in the same way below, so both reach save()
        // together.
        values.params.insert(column, value);
        if (!switchColumn.isEmpty())
            values.params.insert(switchColumn, switchOn);
        QVERIFY(logic.save(values));
        QCOMPARE(xtcs(column.toLatin1().constData()), stored);
    }

    void companyTextsOnSave()
    {
        XtcsLogic logic;
        XtcsValues values = logic.load();
        // The blanks have to go before the text is cut to 32. Cutting first would spend two places
        // on the leading blanks and leave only 30 characters.
        values.company.name = "  " + QString(40, QChar(0x5546)) + "  ";   // 40 characters
        values.company.shortName = "A&B's (上海)";
        values.company.tele = "021-5555 ext. 12345678901234567890123456789";
        values.company.address = QString(120, 'x');
        QVERIFY(logic.save(values));
        QCOMPARE(db::getSqlValue("select c_name from jxc_company"), QString(32, QChar(0x5546)));
        // Stored through the value conversion: ' & become full width, () stay.
        QCOMPARE(db::getSqlValue("select c_jc from jxc_company"), QString("A＆B‘s (上海)"));
        // These 43 characters are stored whole: the limit of 32 holds for the full name, not for
        // the telephone.
        QCOMPARE(db::getSqlValue("select c_tele from jxc_company"),
                 QString("021-5555 ext. 12345678901234567890123456789"));
        // The address is cut from 120 to 100 characters without a message; save() still returns
        // true.
        QCOMPARE(db::getSqlValue("select c_address from jxc_company").size(), 100);
    }

    // Either name alone is enough for a refusal, and a name made of blanks counts as missing.
    void emptyCompanyNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("no full name") << "  " << "简称";
        QTest::newRow("no short name") << "全名" << "";
    }
    void emptyCompanyNamesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        const QString before = db::getSqlValue("select c_name from jxc_company");
        TF_Xtcs window;
        window.show();
        window.findChild<QLineEdit *>("c_name")->setText(name);
        window.findChild<QLineEdit *>("c_jc")->setText(shortName);
        // This change belongs to the other table. That it is not stored either shows that the
        // refusal comes before anything is written.
        window.findChild<QCheckBox *>("cs_kc")->setChecked(false);
        window.findChild<QPushButton *>("btnOK")->click();
        QCOMPARE(m_prompter->texts(), QStringList{"公司信息必须填写！"});
        // The window stays open, so the user can complete the names without typing the rest again.
        QVERIFY(window.isVisible());
        QCOMPARE(db::getSqlValue("select c_name from jxc_company"), before);
        QCOMPARE(xtcs("cs_kc"), QString("True"));
    }

    // The new short name itself is valid, so the company part could be written. Only the parameter
    // part fails, and the old short name must then still be there.
    void saveIsOneTransaction()
    {
        const QString before = db::getSqlValue("select c_jc from jxc_company");
        XtcsLogic logic;
        // The values are loaded while the column still exists, so the failure comes from save()
        // and not from load().
        XtcsValues values = logic.load();
        values.company.shortName = "不应保存";
        // A parameter row that cannot be written takes the company change
        // back with it.
        jxctest::asOwner("alter table jxc_xtcs drop column cs_mryt");
        // The error has to leave save() as an exception, so a caller cannot take a failed write
        // for a refused entry.
        QVERIFY_THROWS_EXCEPTION(DbError, logic.save(values));
        QCOMPARE(db::getSqlValue("select c_jc from jxc_company"), before);
        // The old parameter row is still there after the failure, and no second one was added.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_xtcs"), QString("1"));
    }

    void restoreDefaults()
    {
        db::execSql("update jxc_company set c_jc='保留的简称'");
        // Each parameter is set away from its default, so a restore can be seen. The date and the
        // short name above are the values that must survive it.
        db::execSql("update jxc_xtcs set cs_kc=0, cs_xsws=5, cs_mchid='M1', cs_employdate='2019-04-04'");
        TF_Xtcs window;
        window.show();

        // No: nothing changes.
        m_prompter->answer(PromptAnswer::No);
        window.findChild<QPushButton *>("btnDefault")->click();
        QCOMPARE(m_prompter->texts(), QStringList{"您的操作要恢复系统默认设置，确认吗？"});
        QCOMPARE(m_prompter->records().first().title, QString("信息提醒"));
        // The question alone changes nothing: the 5 is still stored after No.
        QCOMPARE(xtcs("cs_xsws"), QString("5"));

        // Removes the first question, so the list below holds only this round: the question, then
        // the notice that the restore is done.
        m_prompter->clear();
        m_prompter->answer(PromptAnswer::Yes);
        window.findChild<QPushButton *>("btnDefault")->click();
        QCOMPARE(m_prompter->texts(), QStringList({"您的操作要恢复系统默认设置，确认吗？", "默认系统设置已恢复！"}));
        QCOMPARE(xtcs("cs_kc"), QString("True"));
        QCOMPARE(xtcs("cs_xsws"), QString("2"));
        // The merchant ID has no default of its own, so a restore empties it and it has to be
        // typed again.
        QCOMPARE(xtcs("cs_mchid"), QString());
        QCOMPARE(xtcs("cs_employdate"), QString("2019-04-04"));
        QCOMPARE(db::getSqlValue("select c_jc from jxc_company"), QString("保留的简称"));
        // The window shows the defaults on the parameter tab, and the
        // parameters are loaded.
        QVERIFY(window.isVisible());
        QCOMPARE(window.findChild<QTabWidget *>("cxPage")->currentIndex(), 1);
        QCOMPARE(window.findChild<QSpinBox *>("cs_xsws")->value(), 2);
        QVERIFY(window.findChild<QCheckBox *>("cs_kc")->isChecked());
        // The context is loaded again as part of the restore, without a click on OK: both the
        // number and the switch already show the defaults.
        QCOMPARE(ctx().xsws(), 2);
        QCOMPARE(ctx().param("cs_kc"), QString("True"));
    }

    // Escape drops the change without storing it, unlike in the tip of the day, where the same key
    // stores the check box. cs_kc is "True" in a new account set, so any save would have left
    // "False".
    void escapeClosesWithoutSaving()
    {
        TF_Xtcs window;
        window.show();
        window.findChild<QCheckBox *>("cs_kc")->setChecked(false);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QCOMPARE(xtcs("cs_kc"), QString("True"));
    }
};

JXC_TEST_CLASS(TestXtcs)
#include "tst_xtcs.moc"
