// Customers: the add dialog with its price levels, the built-in customer's
// type, the type window's hand-back, the delete guards (the opening counts
// as business) and the customer prices opened from the list.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/sets/schema.h"
#include "masterdata/partners/khbj.h"
#include "masterdata/partners/khgl.h"
#include "masterdata/partners/partnertypes.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/keywordedit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Reads through CustomerLogic and gives an empty map once the customer is gone, which is how the
// delete tests tell the outcome.
QVariantMap customerRow(const QString &sn) { return CustomerLogic().partner(sn); }

// Adds through CustomerLogic, so the code is assigned as in real use and returned to the caller.
// With only the built-in 100001 present, the first customer gets 100002. An opening other than 0
// counts as business and blocks deletion, so tests that delete leave it at 0.
QString addCustomer(const QString &name, double opening = 0, const QString &ktSn = QStringLiteral("1000"))
{
    PartnerInput in;
    in.name = name;
    in.amount = opening;
    in.typeCode = ktSn;
    // The type's name is stored with the customer beside its code, so both are filled from the
    // same ktSn to keep them in step.
    in.typeName = CustomerTypeLogic().nameOf(ktSn);
    return CustomerLogic().add(in);
}

// Saves a picture of the widget for viewing by eye. The result of the save is not looked at, so it
// has no effect on whether a test passes.
void shot(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    w->grab().save(QStringLiteral("/tmp/shots/partners_%1.png").arg(name));
}

} // namespace

// The tests go through the customer window and its dialogs and check the stored rows afterwards.
// They rely on what a new account set already holds: the built-in customer 100001, the customer
// types and three zones.
class CustomerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Collects message texts for comparison. A question without a scripted answer is taken as
    // agreed, which deleteTakesThePricesAlong depends on.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // Runs before each test and each data row, so a customer added first in a test has the code
    // 100002 every time.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().reset();
        ctx().gAdminName = QStringLiteral("admin");
        ctx().setXsws(2);
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    void addThroughTheDialog()
    {
        const QString kNote = QStringLiteral("月结客户，每月25日对账，发票随货同行；送货前请先电话联系王经理确认收货时间与地点，"
                                             "节假日不收货，大件货物请提前一天预约卸货车位。");
        // Checks the test's own data: a note of 64 characters or fewer could not show that a long
        // one is stored uncut.
        QVERIFY(kNote.size() > 64);
        TF_Khgl w;
        w.show();
        mdtest::ScriptedDialogs dialogs;
        // Filled inside the dialog but compared after it has closed. A failing QCOMPARE in the
        // handler returns from the handler at once and would skip the input and the F5 that
        // follow.
        QStringList types;
        QString firstType;
        dialogs.then([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("增加客户"));
            auto *type = mdtest::find<CodeComboBox>(d, "comType");
            for (int i = 0; i < type->count(); ++i)
                types << type->itemText(i);
            firstType = type->currentText();
            mdtest::find<QLineEdit>(d, "edtName")->setText(QStringLiteral("北方商贸(总店)"));
            // The type is chosen by its shown text, and the stored code 1002 checked below proves
            // that the combo maps the text back to the right code.
            type->selectText(QStringLiteral("二级"));
            mdtest::find<QLineEdit>(d, "edtZone")->setText(QStringLiteral("地市区域"));
            mdtest::find<QLineEdit>(d, "edtLxr")->setText(QStringLiteral("王五"));
            mdtest::find<QLineEdit>(d, "edtTele")->setText(QStringLiteral("0311-8899"));
            mdtest::find<QLineEdit>(d, "edtAddress")->setText(QStringLiteral("建设路18号"));
            mdtest::find<QPlainTextEdit>(d, "memNote")->setPlainText(kNote);
            mdtest::find<CurrencyEdit>(d, "edtLwje")->setValue(2500);
            // Sets the size from the layout's own hint, slightly wider, so that the picture does
            // not depend on how the dialog happened to open.
            d->resize(d->sizeHint().width() + 40, d->sizeHint().height());
            shot(d, QStringLiteral("customer_add"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::click(&w, "btnAdd");
        QCOMPARE(types, (QStringList{"零售客户", "一级", "二级", "三级", "四级", "五级"}));
        QCOMPARE(firstType, QStringLiteral("零售客户"));

        // 100002 is the code expected for the first customer after the built-in one, so this also
        // checks the numbering.
        const QVariantMap row = customerRow(QStringLiteral("100002"));
        QCOMPARE(row.value("kh_name").toString(), QStringLiteral("北方商贸(总店)"));
        QCOMPARE(row.value("kt_sn").toString(), QStringLiteral("1002"));
        QCOMPARE(row.value("kt_name").toString(), QStringLiteral("二级"));
        // A customer's note is kept whole.
        QCOMPARE(row.value("kh_note").toString(), kNote);
        QCOMPARE(row.value("kh_lwje").toDouble(), 2500.0);
        // The opening amount is kept in two places, on the customer and as a ledger row of type
        // kh. Both must appear from the one save.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk where k_type='kh' and k_yfje=2500")), 1);
        // In the list the type's name is the column ktname, while the customer row above has it as
        // kt_name.
        QCOMPARE(w.grid()->currentText(QStringLiteral("ktname")), QStringLiteral("二级"));
        QCOMPARE(w.grid()->column(QStringLiteral("kh_lwje"))->caption(), QStringLiteral("我方应收金额"));
    }

    // The built-in customer keeps its type; others may change it.
    void builtInCustomerKeepsItsType_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("built-in") << "100001" << false;
        QTest::newRow("another") << "100002" << true;
    }
    void builtInCustomerKeepsItsType()
    {
        QFETCH(QString, sn);
        QFETCH(bool, enabled);
        // Becomes 100002, the code of the second data row. It is added in both cases, so the list
        // is the same and only the selected customer differs.
        addCustomer(QStringLiteral("三级客户"), 0, QStringLiteral("1003"));
        TF_Khgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("kh_sn"), sn));
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("修改客户"));
            auto *type = mdtest::find<CodeComboBox>(d, "comType");
            QCOMPARE(type->isEnabled(), enabled);
            // The locked combo must still show the customer's own type, since F5 saves whatever
            // the dialog holds.
            QCOMPARE(type->currentCode(), sn == QLatin1String("100001") ? QStringLiteral("1000") : QStringLiteral("1003"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::click(&w, "btnModi");
        // Checked after saving with nothing edited: a disabled combo must not lead to an empty or
        // different type being written.
        QCOMPARE(customerRow(sn).value("kt_sn").toString(),
                 sn == QLatin1String("100001") ? QStringLiteral("1000") : QStringLiteral("1003"));
    }

    // "确定" of the type window refills the dialog's type combo, except in the
    // modify dialog of a retail customer.
    void typeWindowHandsBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("after");
        // The type window hands back 1004 in both cases. A customer stored with 1000 keeps 1000,
        // while one stored with 1001 takes the new 1004.
        QTest::newRow("retail customer") << "1000" << "1000";
        QTest::newRow("level one customer") << "1001" << "1004";
    }
    void typeWindowHandsBack()
    {
        QFETCH(QString, stored);
        QFETCH(QString, after);
        const QString sn = addCustomer(QStringLiteral("甲客户"), 0, stored);
        TF_Khgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("kh_sn"), sn));
        mdtest::ScriptedDialogs dialogs;
        QString code;
        // The two handlers nest. Clicking btnType in the first opens the type window, whose
        // handler runs before that click returns, so the combo is read after the hand-back. The
        // dialog is not saved, so only the combo is tested.
        dialogs
            .then([&](QDialog *d) {
                mdtest::click(d, "btnType");
                code = mdtest::find<CodeComboBox>(d, "comType")->currentCode();
            })
            .then([](QDialog *typeWindow) {
                // The type window learns from gListCaller which dialog opened it. It has to be
                // empty again at the end, or a later type window would take itself for one called
                // from here.
                QCOMPARE(ctx().gListCaller, kTagKhglModi);
                // The cast is valid only if the second dialog really is the type window. The names
                // in dialogs.shown, compared below, confirm the order.
                auto *grid = static_cast<TF_Khgl_Type *>(typeWindow)->grid();
                QVERIFY(selectGridRow(grid, QStringLiteral("kt_sn"), QStringLiteral("1004")));
                mdtest::click(typeWindow, "btnOK");
            });
        mdtest::click(&w, "btnModi");
        QCOMPARE(dialogs.shown, (QStringList{"TF_Khgl_Modi", "TF_Khgl_Type"}));
        QCOMPARE(code, after);
        QVERIFY(ctx().gListCaller.isEmpty());
    }

    // Documents of any status, registrations (the customer's own opening
    // included) and ledger rows keep a customer.
    void deleteRefusedWhileNamed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("values");  // the code goes into the column named "code"
        QTest::newRow("unaudited sale") << "jxc_lsxsd" << QVariantMap{{"code", "kh_sn"}, {"ls_status", 0}};
        QTest::newRow("audited sale") << "jxc_lsxsd" << QVariantMap{{"code", "kh_sn"}, {"ls_status", 1}};
        QTest::newRow("unaudited return") << "jxc_xsthd" << QVariantMap{{"code", "kh_sn"}, {"th_status", 0}};
        QTest::newRow("production plan") << "jxc_plan" << QVariantMap{{"code", "kh_sn"}, {"jg_status", 0}};
        QTest::newRow("unaudited receivable") << "jxc_ysyfk_dj"
                                              << QVariantMap{{"code", "k_ghskh"}, {"k_type", "kh"}, {"k_djlx", "YS"},
                                                             {"k_djtxt", "增加应收款"}, {"k_check", 0}};
        // This row sets no k_check, unlike the receivable above, so a registration has to block
        // deletion whatever its check state.
        QTest::newRow("collection") << "jxc_ysyfk_dj" << QVariantMap{{"code", "k_ghskh"}, {"k_type", "kh"},
                                                                     {"k_djlx", "SK"}, {"k_djtxt", "收款"}};
        QTest::newRow("ledger row") << "jxc_ysyfk" << QVariantMap{{"code", "k_ghskh"}, {"k_type", "kh"},
                                                                  {"k_djtxt", "销售单"}};
        // In jxc_goodslist the code stands in ghs_sn, which suppliers use too. The flags xs and xt
        // are what mark the row as a customer's.
        QTest::newRow("stock ledger, sale") << "jxc_goodslist" << QVariantMap{{"code", "ghs_sn"}, {"gl_flag", "xs"}};
        QTest::newRow("stock ledger, return") << "jxc_goodslist" << QVariantMap{{"code", "ghs_sn"}, {"gl_flag", "xt"}};
        // An empty table name means that no foreign row is inserted. The customer gets an opening
        // of 80 instead, and that alone must block the deletion.
        QTest::newRow("own opening") << QString() << QVariantMap{};
    }
    void deleteRefusedWhileNamed()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, values);
        const QString sn = addCustomer(QStringLiteral("乙客户"), table.isEmpty() ? 80 : 0);
        if (!table.isEmpty()) {
            // The customer's code is known only now, so the placeholder is replaced here: for the
            // unaudited sale, code=kh_sn with ls_status=0 turns into kh_sn=100002 with
            // ls_status=0.
            const QString codeColumn = values.take(QStringLiteral("code")).toString();
            values.insert(codeColumn, sn);
            mdtest::insertRow(table, values);
        }
        TF_Khgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("kh_sn"), sn));
        mdtest::click(&w, "btnDele");
        // The refusal must be the only message, so the user is not asked to confirm a deletion
        // that cannot happen.
        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("该客户已发生过业务，不能删除！")});
        QVERIFY(!customerRow(sn).isEmpty());
        // The built-in customer and the one just added are both still listed.
        QCOMPARE(w.grid()->rowCount(), 2);
    }

    // Without business the customer goes with its prices; a supplier's rows
    // under the same code and the built-in customer stay.
    void deleteTakesThePricesAlong()
    {
        const QString sn = addCustomer(QStringLiteral("丙客户"));
        // The built-in customer gets a price as well, to show that only the prices of the deleted
        // customer go.
        for (const QString &kh : {sn, QStringLiteral("100001")})
            mdtest::insertRow(QStringLiteral("jxc_khbj"), {{QStringLiteral("kh_sn"), kh},
                                                           {QStringLiteral("g_sn"), QStringLiteral("10010001")},
                                                           {QStringLiteral("kb_dj"), 9.5}});
        // Supplier and customer codes can be equal, so this row and the stock row below carry the
        // same code with a supplier's type and flag. A guard that looked at the code alone would
        // refuse the deletion.
        mdtest::insertRow(QStringLiteral("jxc_ysyfk"), {{QStringLiteral("k_type"), QStringLiteral("ghs")},
                                                        {QStringLiteral("k_ghskh"), sn}});
        mdtest::insertRow(QStringLiteral("jxc_goodslist"), {{QStringLiteral("gl_flag"), QStringLiteral("cj")},
                                                            {QStringLiteral("ghs_sn"), sn}});
        TF_Khgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("kh_sn"), sn));
        mdtest::click(&w, "btnDele");
        // Only the confirmation appears, so none of the guards has matched, and the default answer
        // lets the deletion run.
        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("您确定要删除当前客户吗！")});
        QVERIFY(customerRow(sn).isEmpty());
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_khbj where kh_sn=?"), {sn}), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_khbj")), 1);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk")), 1);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist")), 1);

        // Empties the recorded texts, or the confirmation from the first deletion would still be
        // in the list compared below.
        m_prompter->clear();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("kh_sn"), QStringLiteral("100001")));
        mdtest::click(&w, "btnDele");
        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("该客户为系统内置客户，不能删除！")});
    }

    // Keeps the delete guard complete as the schema grows. A table with a kh_sn column that is
    // neither in documentReferences nor exempt fails here by name. Columns that hold the code
    // under another name, such as k_ghskh, are not found this way and are covered by the rows of
    // deleteRefusedWhileNamed.
    void guardCoversEveryColumnNamingACustomer()
    {
        const QSet<QString> exempt{"jxc_khxx.kh_sn", "jxc_khbj.kh_sn"};  // the customer and its prices
        QSet<QString> guarded;
        for (const CodeReference &r : CustomerLogic::documentReferences())
            guarded.insert(r.table + QLatin1Char('.') + r.column);
        for (const QString &table : schema::allTableNames()) {
            const QString name = table + QStringLiteral(".kh_sn");
            if (db::columnExists(db::conn(), table, QStringLiteral("kh_sn")))
                QVERIFY2(guarded.contains(name) || exempt.contains(name), qPrintable(name));
        }
    }

    void priceButtonShowsTheFocusedCustomersPrices()
    {
        const QString sn = addCustomer(QStringLiteral("丁客户"));
        TF_Khgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("kh_sn"), sn));
        mdtest::ScriptedDialogs dialogs;
        QString caller;
        dialogs.then([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("客户报价--丁客户"));
            // Has to be read while the price window is open, because the customer is taken out of
            // the context again once it closes.
            caller = ctx().gKhSn;
        });
        mdtest::click(&w, "btnPrice");
        QCOMPARE(dialogs.shown, QStringList{QStringLiteral("TF_Khbj")});
        QCOMPARE(caller, sn);
        QVERIFY(ctx().gKhSn.isEmpty());
    }

    // The customer's type is searched by the name stored with the customer.
    void advancedSearchByType()
    {
        addCustomer(QStringLiteral("一级客户"), 0, QStringLiteral("1001"));
        addCustomer(QStringLiteral("三级客户"), 0, QStringLiteral("1003"));
        TF_Khgl w;
        w.show();
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("客户查找"));
            mdtest::find<QComboBox>(d, "comType")->setCurrentText(QStringLiteral("三级"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::click(&w, "btnSearch");
        // Only the customer of the chosen type is left. The other one and the built-in customer
        // have different type names.
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("kh_name")), QStringList{QStringLiteral("三级客户")});

        // The key search runs on the joined list as well.
        w.keyEdit()->setText(QStringLiteral("yjkh"));
        // The key is made of the first letters of the name's pinyin. It finds a customer of
        // another type than the one searched before, so the key search replaces the earlier
        // condition and does not narrow it further.
        mdtest::click(&w, "btnQuery");
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("kh_name")), QStringList{QStringLiteral("一级客户")});
        QCOMPARE(w.grid()->currentText(QStringLiteral("ktname")), QStringLiteral("一级"));
    }

    void zones()
    {
        // An empty name and a name already present both give false and add nothing, so the count
        // stays at the three zones of a new account set.
        QVERIFY(!addZoneIfMissing(QString()));
        QVERIFY(!addZoneIfMissing("省会地区"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_zone"), QString("3"));
        QVERIFY(addZoneIfMissing("华东地区"));
        const auto row = db::selectRows("select z_sn, z_jm, z_default from jxc_zone where z_name='华东地区'");
        QCOMPARE(row.size(), 1);
        // A new zone takes the code after the three present ones, gets the pinyin initials of its
        // name in capitals as z_jm, and does not become the default.
        QCOMPARE(row.at(0).value("z_sn").toString(), QString("100004"));
        QCOMPARE(row.at(0).value("z_jm").toString(), QString("HDDQ"));
        QCOMPARE(row.at(0).value("z_default").toInt(), 0);
        // The same name a second time is refused, so the function can be called on each save
        // without making duplicates.
        QVERIFY(!addZoneIfMissing("华东地区"));
    }
};

JXC_TEST_CLASS(CustomerTest)
#include "tst_khgl.moc"
