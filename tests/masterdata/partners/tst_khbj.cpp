// Customer prices: adding from the goods panel, changing, deleting and
// exporting one customer's prices, and what the window refuses.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "masterdata/partners/khbj.h"
#include "sheet/sheetreader.h"
#include "ui/currencyedit.h"
#include "ui/gridexport.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// All prices in these tests belong to this one customer: init hands the code to the window through
// gKhSn, and addPrice and priceRow use the same code, so what a test inserts is what the window
// lists.
const QString kCustomer = QStringLiteral("100002");

// Uses the text form in which kb_date is stored, so a saved date can be compared as a string.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Writes straight to jxc_goods. The value jj lands in g_jj, which the add dialog offers as the
// first price, and forbidden sets g_jy to 1, which keeps the item off the goods panel.
void addGoods(const QString &sn, const QString &name, double jj, bool forbidden = false)
{
    mdtest::insertRow(QStringLiteral("jxc_goods"), {{QStringLiteral("g_sn"), sn},
                                                    {QStringLiteral("g_name"), name},
                                                    {QStringLiteral("dw_name"), QStringLiteral("个")},
                                                    {QStringLiteral("gg_name"), QStringLiteral("标准")},
                                                    {QStringLiteral("g_sccs"), QStringLiteral("某厂")},
                                                    {QStringLiteral("g_kc"), 12},
                                                    {QStringLiteral("g_jj"), jj},
                                                    {QStringLiteral("g_jy"), forbidden ? 1 : 0}});
}

// Writes a price without the dialog, so its checks do not apply and even goods without a jxc_goods
// row can be priced. The fixed old date and the author bob differ from today and from the
// signed-in admin, so a later save shows which of the two fields it rewrites. Returns the id of
// the new row.
qint64 addPrice(const QString &gSn, double price, const QString &note, const QString &by = QStringLiteral("bob"))
{
    mdtest::insertRow(QStringLiteral("jxc_khbj"), {{QStringLiteral("kh_sn"), kCustomer},
                                                   {QStringLiteral("g_sn"), gSn},
                                                   {QStringLiteral("kb_dj"), price},
                                                   {QStringLiteral("kb_note"), note},
                                                   {QStringLiteral("kb_date"), QStringLiteral("2024-01-02")},
                                                   {QStringLiteral("a_name"), by}});
    // Relies on ids growing and on nothing else writing to the account set between the two
    // statements.
    return db::getSqlValue(QStringLiteral("select max(id) from jxc_khbj")).toLongLong();
}

// Returns the row only when exactly one matches. No row and a duplicate both give an empty map,
// whose fields read as 0 or empty text, so a double save fails the value checks too.
QVariantMap priceRow(const QString &gSn)
{
    const QList<QVariantMap> rows =
        db::selectRows(QStringLiteral("select * from jxc_khbj where kh_sn=? and g_sn=?"), {kCustomer, gSn});
    return rows.size() == 1 ? rows.first() : QVariantMap();
}

} // namespace

// The tests drive TF_Khbj through its own grids and buttons, then read jxc_khbj back or look at
// what the window lists, so both the dialog and the storing behind it are covered.
class CustomerPriceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Records the messages and questions raised during a test and gives the scripted answer. Tests
    // compare the whole list of texts, so an extra message fails them as well.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so row counts and
    // ids never carry over from one case to the next.
    void init()
    {
        // The account set has to exist before addGoods, which inserts into its tables.
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().reset();
        ctx().gAdminName = QStringLiteral("admin");
        ctx().setXsws(2);
        // TF_Khbj is constructed without arguments, so the customer must be in the context before
        // a window is built. It comes after reset, which would otherwise wipe it.
        ctx().gKhSn = kCustomer;
        addGoods(QStringLiteral("10010001"), QStringLiteral("螺丝"), 1.2);
        addGoods(QStringLiteral("10010002"), QStringLiteral("螺母"), 0.8);
        // This item and the pseudo goods 00000000 below must stay off the panel, which leaves
        // 10010001 and 10010002 as the goods to choose from.
        addGoods(QStringLiteral("10010003"), QStringLiteral("旧垫片"), 0.5, true);
        addGoods(QStringLiteral("00000000"), QStringLiteral("差额"), 0);
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    void addFromTheGoodsPanel()
    {
        TF_Khbj w;
        w.show();
        QVERIFY(w.priceGrid()->isEmpty());
        QVERIFY(!w.isGoodsPanelShown());
        // Active goods only, without the pseudo goods.
        QCOMPARE(mdtest::columnTexts(w.goodsGrid(), QStringLiteral("g_sn")), (QStringList{"10010001", "10010002"}));
        mdtest::click(&w, "btnAdd");
        QVERIFY(w.isGoodsPanelShown());
        QVERIFY(selectGridRow(w.goodsGrid(), QStringLiteral("g_sn"), QStringLiteral("10010002")));

        // The handler has to be queued before the double click, because the dialog opens and
        // closes within that call and the lines after it already check the result.
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("添加报价"));
            // While the dialog is open the context says that a price is being added. The check
            // after the double click makes sure that mode and key are cleared again, so that no
            // later window picks them up.
            QCOMPARE(ctx().gSeleMode, QStringLiteral("add"));
            QCOMPARE(mdtest::find<QLabel>(d, "lbl_g_name")->text(), QStringLiteral("螺母"));
            QCOMPARE(mdtest::find<QLabel>(d, "lbl_g_sccs")->text(), QStringLiteral("某厂"));
            auto *price = mdtest::find<CurrencyEdit>(d, "edtPrice");
            QCOMPARE(price->value(), 0.8);  // the preset purchase price
            price->setValue(1.5);
            // The blanks at both ends and the half-width hyphen are there on purpose: the stored
            // note is expected to be trimmed and to carry the full-width form of the hyphen.
            mdtest::find<QLineEdit>(d, "edtNote")->setText(QStringLiteral(" 老客户-特价 "));
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::doubleClickRow(w.goodsGrid(), w.goodsGrid()->currentRow());
        QVERIFY(!w.isGoodsPanelShown());
        QVERIFY(ctx().gSeleMode.isEmpty() && ctx().gSeleKey.isEmpty());

        const QVariantMap row = priceRow(QStringLiteral("10010002"));
        QCOMPARE(row.value("kb_dj").toDouble(), 1.5);
        QCOMPARE(row.value("kb_note").toString(), QStringLiteral("老客户－特价"));
        QCOMPARE(row.value("kb_date").toString(), today());
        QCOMPARE(row.value("a_name").toString(), QStringLiteral("admin"));
        QCOMPARE(mdtest::columnTexts(w.priceGrid(), QStringLiteral("g_name")), QStringList{QStringLiteral("螺母")});
        QCOMPARE(w.priceGrid()->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：1"));
    }

    // One price per customer and goods item, whoever wrote the first one.
    void secondPriceForTheSameGoodsRefused()
    {
        // This price was written by bob while admin is signed in, so the refusal cannot depend on
        // the author.
        addPrice(QStringLiteral("10010001"), 1.1, QStringLiteral("最近交易价"));
        TF_Khbj w;
        w.show();
        mdtest::click(&w, "btnAdd");
        QVERIFY(selectGridRow(w.goodsGrid(), QStringLiteral("g_sn"), QStringLiteral("10010001")));
        mdtest::ScriptedDialogs dialogs;
        // Starts as false, so the test also fails if the dialog never opens and the handler is not
        // run.
        bool stayedOpen = false;
        dialogs.then([&](QDialog *d) {
            mdtest::find<CurrencyEdit>(d, "edtPrice")->setValue(2);
            mdtest::click(d, "btnOK");
            stayedOpen = d->isVisible();
        });
        // The panel's button is the other way into the add dialog, beside the double click used in
        // addFromTheGoodsPanel.
        mdtest::click(&w, "btnGoodsOK");
        QVERIFY(stayedOpen);
        QCOMPARE(m_prompter->texts(), QStringList{kPriceExistsText});
        // The first price must survive: had the 2 been written over it, this would read 2, and had
        // it been added as a second row, priceRow would be empty and give 0.
        QCOMPARE(priceRow(QStringLiteral("10010001")).value("kb_dj").toDouble(), 1.1);
    }

    void priceMustBePositive_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("price");
        QTest::newRow("add 0") << "add" << 0.0;
        QTest::newRow("add below 0") << "add" << -3.0;
        // The amount is above zero as typed but becomes 0.00 at two decimals, so the check has to
        // look at the rounded price.
        QTest::newRow("add rounds to 0") << "add" << 0.001;
        QTest::newRow("modify 0") << "modi" << 0.0;
        QTest::newRow("modify below 0") << "modi" << -0.5;
    }
    void priceMustBePositive()
    {
        QFETCH(QString, mode);
        QFETCH(double, price);
        // The only price in the table, so the modify cases find it as the current row without
        // selecting it. The add cases pick 10010001 instead, which has no price yet, so the
        // refusal for an existing price cannot come first.
        const qint64 id = addPrice(QStringLiteral("10010002"), 0.9, QStringLiteral("旧"));
        TF_Khbj w;
        w.show();
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([&](QDialog *d) {
            mdtest::find<CurrencyEdit>(d, "edtPrice")->setValue(price);
            QTest::keyClick(d, Qt::Key_F5);
            // A failing check here leaves only the lambda, but Qt Test still records the failure
            // for the running case.
            QVERIFY(d->isVisible());
        });
        if (mode == QLatin1String("add")) {
            mdtest::click(&w, "btnAdd");
            QVERIFY(selectGridRow(w.goodsGrid(), QStringLiteral("g_sn"), QStringLiteral("10010001")));
            mdtest::click(&w, "btnGoodsOK");
        } else {
            mdtest::click(&w, "btnModi");
        }
        QCOMPARE(m_prompter->texts(), QStringList{kPriceNotPositiveText});
        // One row with the old 0.9 shows both that the add cases inserted nothing and that the
        // modify cases changed nothing.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_khbj")), 1);
        QCOMPARE(db::getSqlValue(QStringLiteral("select kb_dj from jxc_khbj where id=?"), {id}).toDouble(), 0.9);
    }

    // A change keeps who added the price; forbidden goods keep their price,
    // which can be changed and deleted; a price of goods that are gone is
    // not listed.
    void modifyAndDelete()
    {
        addPrice(QStringLiteral("10010001"), 1.1, QStringLiteral("最近交易价"));
        addPrice(QStringLiteral("10010003"), 0.6, QStringLiteral("旧价"));
        // No goods row has this code, so the price is in the table but must be missing from the
        // list.
        addPrice(QStringLiteral("99999999"), 5, QStringLiteral("商品已删"));
        TF_Khbj w;
        w.show();
        QCOMPARE(mdtest::columnTexts(w.priceGrid(), QStringLiteral("g_sn")), (QStringList{"10010001", "10010003"}));
        QVERIFY(selectGridRow(w.priceGrid(), QStringLiteral("g_sn"), QStringLiteral("10010003")));
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("修改报价"));
            QCOMPARE(mdtest::find<CurrencyEdit>(d, "edtPrice")->value(), 0.6);
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtNote")->text(), QStringLiteral("旧价"));
            mdtest::find<CurrencyEdit>(d, "edtPrice")->setValue(0.75);
            mdtest::find<QLineEdit>(d, "edtNote")->setText(QStringLiteral("清仓"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::doubleClickRow(w.priceGrid(), w.priceGrid()->currentRow());
        QVariantMap row = priceRow(QStringLiteral("10010003"));
        QCOMPARE(row.value("kb_dj").toDouble(), 0.75);
        QCOMPARE(row.value("kb_note").toString(), QStringLiteral("清仓"));
        // The date moves from 2024-01-02 to today while a_name stays bob, so a change renews the
        // date and keeps the author.
        QCOMPARE(row.value("kb_date").toString(), today());
        QCOMPARE(row.value("a_name").toString(), QStringLiteral("bob"));
        // The list is read again after the save, and the changed price must still be the current
        // row, not the first one.
        QCOMPARE(w.priceGrid()->currentText(QStringLiteral("g_sn")), QStringLiteral("10010003"));

        // Declines the next question, so the first click on delete must leave the price in place.
        m_prompter->answer(PromptAnswer::No);
        mdtest::click(&w, "btnDele");
        QCOMPARE(m_prompter->lastText(), kDeletePriceQuestion);
        QCOMPARE(m_prompter->records().last().title, kTitleQuestion);
        QVERIFY(!priceRow(QStringLiteral("10010003")).isEmpty());
        QVERIFY(selectGridRow(w.priceGrid(), QStringLiteral("g_sn"), QStringLiteral("10010003")));
        // No answer is scripted this time, and the prompter's default lets the deletion go ahead.
        mdtest::click(&w, "btnDele");
        QVERIFY(priceRow(QStringLiteral("10010003")).isEmpty());
        QCOMPARE(mdtest::columnTexts(w.priceGrid(), QStringLiteral("g_sn")), QStringList{QStringLiteral("10010001")});
    }

    // The export carries the listed prices under their captions, without
    // the hidden columns.
    void exportWritesTheListedPrices()
    {
        addPrice(QStringLiteral("10010001"), 1.1, QStringLiteral("最近交易价"));
        // Saved without a note, so the export also meets an empty cell, and the price after it in
        // the checks shows that columns do not shift.
        addPrice(QStringLiteral("10010002"), 2.25, QString());
        TF_Khbj w;
        w.show();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prices.xlsx"));
        exportGridToXlsx(w.priceGrid(), path);
        const sheet::SheetTable t = sheet::readFirstSheet(path);
        QCOMPARE(t.header, (QStringList{"商品编号", "商品名称", "单位", "规格型号", "报价", "备注", "报价日期"}));
        // Guards the at(0) and at(1) below. Only a lower bound is checked, so further rows after
        // the two prices do not matter.
        QVERIFY(t.rows.size() >= 2);
        QCOMPARE(t.rows.at(0).at(0), QStringLiteral("10010001"));
        QCOMPARE(t.rows.at(1).at(1), QStringLiteral("螺母"));
        // Cells are addressed by their place in the header above: 1 is the goods name, 4 the price
        // and 5 the note.
        QCOMPARE(t.rows.at(1).at(4).toDouble(), 2.25);
        QCOMPARE(t.rows.at(0).at(5), QStringLiteral("最近交易价"));
    }

    void escapeHidesThePanelFirst()
    {
        TF_Khbj w;
        w.show();
        mdtest::click(&w, "btnAdd");
        QVERIFY(w.isGoodsPanelShown());
        // Escape is used up by closing the panel. The window must stay open, or a user who only
        // wants to leave the goods list would lose the whole window.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isGoodsPanelShown());
        QVERIFY(w.isVisible());
    }
};

JXC_TEST_CLASS(CustomerPriceTest)
#include "tst_khbj.moc"
