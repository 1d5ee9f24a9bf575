// The sales desk's workbook import and change of a pending sale, through the
// window: "单据导入" takes the sheet's lines through the dialog into the
// desk's lines and totals (under a new number when another operator holds
// the desk's), at the cost of the desk's warehouse and date; the pending
// tab's "修改" moves a sale to another date and customer, and the pending
// list then stands on it.
#include "testregistry.h"

#include "guikit.h"
#include "tradekit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/ledger.h"
#include "core/books/numbering.h"
#include "docframe/datechangedialog.h"
#include "docframe/docimportdialog.h"
#include "sheet/sheetwriter.h"
#include "trade/spxs.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"

#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;
using namespace guikit;
using namespace tradekit;

namespace {

// Dates are counted from today, so expected numbers and dates must be built from the same offsets
// rather than written as literals.
QString day(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

void setStock(const QString &goods, double quantity, double cost)
{
    // The stock row goes in as an insert, not an update, so call this once per goods and test. The
    // second statement sets g_kc to the same quantity, keeping the goods' own figure equal to the
    // only warehouse stocked here.
    db::execSql(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values (?,'100001',?,?)"),
                {goods, quantity, cost});
    db::execSql(QStringLiteral("update jxc_goods set g_kc=? where g_sn=?"), {quantity, goods});
}

// A pending sale of customer 100001 at `date` (with a time of day), one
// line of G1; its id.
qint64 addPendingSale(const QString &number, const QString &date)
{
    // The fixed 09:15:00 lets a date change be checked for keeping the time. The due amount of 10
    // agrees with the single line below, 1 at 10.
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_lsxsd (gl_djh,ls_xsrq,kh_sn,ck_sn,u_sn,ls_status,ls_yfje,ls_sfje,"
                                         "ls_yhje,ls_note,a_name) values (?,?,'100001','100001','100003',0,10,0,0,'','admin')"),
                          {number, date + QStringLiteral(" 09:15:00")});
    db::execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje,ls_dzl,a_name) values "
                               "(?,'G1',1,10,10,1,'admin')"),
                {number});
    // The id is taken from the header's query, which is why q is kept while the line insert runs
    // through a separate call.
    return db::lastInsertId(q);
}

// Compared whole against the recorded prompt, so any change to the window's wording must be
// repeated here.
const QString kReplaceQuestion = QStringLiteral("当前单据中已有商品，继续将替换这些商品，确定要替换吗？");

} // namespace

// Each test seeds rows by SQL, opens the window, scripts the dialog that the next click brings up,
// then checks both the database and the widgets. The handlers run inside that click, so they and
// the prompter's answers have to be in place before it.
class TestSpxsDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<TradeSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

    std::unique_ptr<trade::TF_Spxs> open()
    {
        // The window works on the data set that init() builds, so it can be opened only after
        // m_set exists. The caller owns it, and it closes when the test's local goes out of scope,
        // before cleanup() runs.
        auto w = std::make_unique<trade::TF_Spxs>();
        ctx().gDocFirstShow = QStringLiteral("0");
        w->show();
        return w;
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for each data row, so rows of one
    // table start from newly built fixtures.
    void init()
    {
        m_set = std::make_unique<TradeSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The cost of 6 is a decoy for the import test, whose ledger row gives 7.5. G2 gets no
        // ledger row there, so its 15 is what the import is expected to use.
        setStock(QStringLiteral("G1"), 50, 6);
        setStock(QStringLiteral("G2"), 50, 15);
        db::execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid,kt_sn) values "
                                   "('200001','东方超市','DFCS',0,'1001')"));
    }
    void cleanup()
    {
        // The prompter goes first, the reverse of the order in init(), so it never outlives the
        // data set it was created after.
        m_prompter.reset();
        m_set.reset();
    }

    void importIntoTheDesk_data()
    {
        QTest::addColumn<bool>("numberHeld");
        QTest::newRow("the desk's number") << false;
        QTest::newRow("number held by another operator") << true;
    }
    void importIntoTheDesk()
    {
        QFETCH(bool, numberHeld);
        // G1's ledger gives the cost at today (7.5), not its stock row's 6.
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_pjjj) values "
                                   "('CJ','CJ0001',?,'G1','100001',50,7.5)"),
                    {day(-2)});
        const QString path = m_set->folder() + QStringLiteral("/sale.xlsx");
        {
            // The inner block ends the writer's life, after close(), before the dialog reads the
            // same path.
            sheet::SheetWriter sw(path);
            const QStringList captions{"商品编号", "商品名称", "单价", "折扣", "数量", "备注"};
            for (int c = 0; c < captions.size(); ++c)
                sw.writeText(0, c, captions.at(c));
            sw.writeText(1, 0, "G1");
            // This name differs from G1's on purpose: the line gets a note in the dialog's grid
            // but is still imported, as a mismatch is only a warning.
            sw.writeText(1, 1, "别名");
            sw.writeNumber(1, 2, 11);
            sw.writeNumber(1, 3, 0.9);
            sw.writeNumber(1, 4, 2);
            sw.writeText(1, 5, "整箱");
            // G2 has no discount cell, and the import has to fill in 1, giving 1 × 20 × 1 = 20.
            sw.writeText(2, 0, "G2");
            sw.writeNumber(2, 2, 20);
            sw.writeNumber(2, 4, 1);
            // A code with no goods behind it is the one line that must fail.
            sw.writeText(3, 0, "NOPE");
            sw.writeNumber(3, 2, 1);
            sw.writeNumber(3, 4, 1);
            sw.close();
        }
        DialogScript dialogs;
        auto w = open();
        // Read before the import, since the label may show another number afterwards.
        const QString number = child<QLabel>(w.get(), "jsn")->text();
        // The other operator's line has to arrive after the window has taken its number; only then
        // do both hold the same one.
        if (numberHeld)
            db::execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje,ls_dzl,a_name) values "
                                       "(?,'G3',1,1,1,1,'other')"),
                        {number});
        dialogs.on("TF_Spxs_Import", [&](QDialog *d) {
            auto *dialog = qobject_cast<DocImportDialog *>(d);
            QVERIFY(dialog);
            // The file is handed over directly, and the following calls stand for the dialog's
            // buttons, so no file chooser is involved.
            QVERIFY(dialog->readFile(path));
            dialog->btnNext3Click();
            auto *grid = dialog->rowsGrid();
            QCOMPARE(grid->rowCount(), 3);
            QCOMPARE(grid->text(0, "ts_note"), QString("商品名称和编号不一致"));
            QCOMPARE(grid->text(2, "ts_note"), QString("商品不存在"));
            dialog->btnImportClick();
        });
        // Drops anything asked so far, leaving only the import's own summary to compare.
        m_prompter->clear();
        click(w.get(), "btnInOut");
        QCOMPARE(dialogs.shown, QStringList{"TF_Spxs_Import"});
        QCOMPARE(m_prompter->texts(),
                 QStringList{"导入完毕\r\n\r\n共3条记录\r\n\r\n成功导入2条\r\n\r\n失败1条\r\n\r\n重复的商品不能导入！"});

        const QString shown = child<QLabel>(w.get(), "jsn")->text();
        // Checks both directions: the number must stay when it is free and must change when it is
        // held.
        QCOMPARE(shown != number, numberHeld);
        // G1 comes to 2 × 11 × 0.9 = 19.8, with cost 2 × 7.5 = 15. The sheet's remark lands in
        // t_ph, and NOPE leaves no row.
        QCOMPARE(rows("select g_sn,ls_sl,ls_dj,ls_dzl,ls_zje,ls_cbj,ls_zcb,t_ph from jxc_lsxssp where gl_djh=? and "
                      "a_name='admin' order by id",
                      {shown}),
                 QStringList({"G1|2|11|0.9|19.8|7.5|15|整箱", "G2|1|20|1|20|15|15|"}));
        QCOMPARE(getCbjAtDate(QStringLiteral("G1"), QStringLiteral("100001"), day(0)), 7.5);
        // The other operator's line stays where it was.
        if (numberHeld)
            QCOMPARE(value("select count(*) from jxc_lsxssp where gl_djh=? and a_name='other'", {number}), QString("1"));
        // The desk shows the lines and totals them.
        auto *lines = child<DataGrid>(w.get(), "cxGridView");
        QCOMPARE(lines->rowCount(), 2);
        // 19.8 + 20 from the two imported lines.
        QCOMPARE(child<CurrencyEdit>(w.get(), "tyfje")->value(), 39.8);
        if (!numberHeld)
            shot(w.get(), "spxs_imported");
    }

    // The kit issue replaces the desk's lines only when the operator agrees;
    // a desk without lines takes the kit without a question.
    void kitIssueAsksBeforeReplacingLines_data()
    {
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QStringList>("after");  // g_sn|ls_sl|t_zp of the desk's lines
        const QStringList kit{"G2|2|"};
        // The last entry shares its goods with the kit's component but is a gift line of 1, so a
        // replaced desk (G2, 2) cannot be mistaken for an untouched one.
        const QStringList entered{"G1|10|", "G3|50|", "G2|1|(赠品)"};
        QTest::newRow("no lines") << false << true << kit;
        QTest::newRow("lines, replaced") << true << true << kit;
        QTest::newRow("lines, cancelled") << true << false << entered;
    }
    void kitIssueAsksBeforeReplacingLines()
    {
        QFETCH(bool, withLines);
        QFETCH(bool, replace);
        QFETCH(QStringList, after);
        // Makes G1 a kit whose single component is two of G2.
        db::execSql(QStringLiteral("update jxc_goods set g_tssp=1 where g_sn='G1'"));
        db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) values "
                                   "('G1','G2',2,'','admin')"));
        DialogScript dialogs;
        auto w = open();
        const QString number = child<QLabel>(w.get(), "jsn")->text();
        if (withLines) {
            for (const QVariantList &l : QList<QVariantList>{{"G1", 10, ""}, {"G3", 50, ""}, {"G2", 1, "(赠品)"}})
                db::execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje,ls_dzl,ls_zhje,"
                                           "a_name,t_zp,t_ph,ls_cbj,ls_zcb) values (?,?,?,1,1,1,1,'admin',?,'',1,1)"),
                            {number, l.at(0), l.at(1), l.at(2)});
            // The lines were written behind the window's back, so it has to load them before the
            // click for the desk to count as filled.
            w->openGridViewData(number);
        }
        const QString note = child<QLineEdit>(w.get(), "tnote")->text();
        dialogs.on("TF_Spxs_Clsele", [](QDialog *d) {
            auto *kits = child<DataGrid>(d, "cxGridView");
            kits->setCurrentRow(rowOf(kits, "g_sn", "G1"));
            // One kit times two per kit gives the expected G2 quantity of 2.
            child<CurrencyEdit>(d, "tsl")->setValue(1);
            click(d, "btnOK");
        });
        // Set in every row, though without lines nothing should consume it; the empty prompt list
        // below proves that no question came up.
        m_prompter->answer(replace ? PromptAnswer::Yes : PromptAnswer::No);
        click(w.get(), "btnTlck");
        QCOMPARE(dialogs.shown, QStringList{"TF_Spxs_Clsele"});
        QCOMPARE(m_prompter->texts(), withLines ? QStringList{kReplaceQuestion} : QStringList{});
        // The number is read from the window again, so the check holds whether or not the click
        // changed it.
        QCOMPARE(rows("select g_sn,ls_sl,t_zp from jxc_lsxssp where gl_djh=? order by id", {w->number()}), after);
        QCOMPARE(w->entryGrid()->rowCount(), after.size());
        // The quantity in the note counts kits (1), not components (2). After a refusal the note
        // must be as it was before the click.
        if (replace)
            QCOMPARE(child<QLineEdit>(w.get(), "tnote")->text(), QString("金龙鱼食用油：【数量：1】 配料出库。"));
        else
            QCOMPARE(child<QLineEdit>(w.get(), "tnote")->text(), note);
    }

    void changeDateAndCustomerFromThePendingTab()
    {
        const QString first = getNewDjh("jxc_lsxsd", "gl_djh", "XS", day(-10));
        // The id is kept because the sale's number is about to change, and only the id still finds
        // it.
        const qint64 id = addPendingSale(first, day(-10));
        const QString second = getNewDjh("jxc_lsxsd", "gl_djh", "XS", day(-5));
        addPendingSale(second, day(-5));
        // A line of the sale another operator changed moves with it.
        db::execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje,ls_dzl,a_name) values "
                                   "(?,'G2',1,5,5,1,'other')"),
                    {first});
        DialogScript dialogs;
        auto w = open();
        child<QTabWidget>(w.get(), "cxPage")->setCurrentIndex(1);
        auto *list = child<DataGrid>(w.get(), "cxGrid2View");
        QCOMPARE(list->rowCount(), 2);
        list->setCurrentRow(rowOf(list, "gl_djh", first));

        // The first number of the new day: no document carries it yet.
        const QString expected = getNewDjh("jxc_lsxsd", "gl_djh", "XS", day(-1));
        dialogs.on("TF_ModiDateXs", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gldjh")->text(), first);
            auto *customer = child<CodeComboBox>(d, "comKh");
            // Customer 200001 comes from init(), so it is there when the dialog fills its list.
            customer->setCurrentIndex(customer->indexOfCode("200001"));
            // The save takes the number for the date shown, the focus still in the date.
            child<DateEdit>(d, "dateCg")->setDate(QDate::currentDate().addDays(-1));
            click(d, "btnSave");
        });
        click(w.get(), "btn_Date");
        QCOMPARE(dialogs.shown, QStringList{"TF_ModiDateXs"});
        const QString now = expected;
        // The time of day stays.
        QCOMPARE(rows("select gl_djh,ls_xsrq,kh_sn from jxc_lsxsd where id=?", {id}),
                 QStringList{now + "|" + day(-1) + " 09:15:00|200001"});
        // Both operators' lines must follow the header to the new number, and the next check makes
        // sure none is left under the old one.
        QCOMPARE(rows("select a_name,g_sn from jxc_lsxssp where gl_djh=? order by id", {now}),
                 QStringList({"admin|G1", "other|G2"}));
        QCOMPARE(value("select count(*) from jxc_lsxssp where gl_djh=?", {first}), QString("0"));
        // The list, now in the moved sale's order, stands on it and shows its lines.
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->text(list->currentRow(), "gl_djh"), now);
        // Dated ten days back, the sale came before the other one; at yesterday it sorts after the
        // sale of five days ago, hence row 1.
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(child<DataGrid>(w.get(), "cxGrid3View")->rowCount(), 2);
        QCOMPARE(child<QLabel>(w.get(), "ghsname")->text(), QString("东方超市"));

        // Esc writes nothing.
        dialogs.on("TF_ModiDateXs", [](QDialog *d) {
            // The date is really altered before Esc, so there is a change to discard.
            child<DateEdit>(d, "dateCg")->setDate(QDate::currentDate().addDays(-20));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // Nothing is selected again here: the click acts on the moved sale, where the list was
        // just shown to stand.
        click(w.get(), "btn_Date");
        QCOMPARE(value("select gl_djh from jxc_lsxsd where id=?", {id}), now);
    }
};

// The class is declared in a .cpp with Q_OBJECT, so the moc output has to be included below it.
JXC_TEST_CLASS(TestSpxsDialogs)
#include "tst_spxsdialogs.moc"
