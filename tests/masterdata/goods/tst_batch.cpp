// Batch goods operations: a sale price of many goods as a multiple of
// another (rounded to six decimals, one class or all goods), the batch
// delete with one result line per refused item, and the search code; each
// also through its dialog from the goods list.
#include "fixture.h"
#include "otherdesk.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/base/prompt.h"
#include "core/db/transaction.h"
#include "masterdata/goods/spxxglbatch.h"
#include "masterdata/goods/spxxglbatchlogic.h"
#include "masterdata/goods/goodslogic.h"
#include "masterdata/goods/picture.h"
#include "masterdata/goods/spxxgl.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// The class's gc_cid repeats its gc_key, so a test picks one number per class. pid is the gc_key
// of the class above: buildPrices puts class 4 under class 3 by passing 3 here.
void insertClass(int key, int pid, const QString &sn, const QString &name)
{
    mdtest::insertRow(QStringLiteral("jxc_goodsclass"), {{QStringLiteral("gc_key"), key},
                                                         {QStringLiteral("gc_pid"), pid},
                                                         {QStringLiteral("gc_cid"), key},
                                                         {QStringLiteral("gc_sn"), sn},
                                                         {QStringLiteral("gc_name"), name}});
}

// Writes the goods row straight into the table, past the checks of the goods logic, so the table
// holds exactly what a test states. The zeros for g_jy, g_kc and g_pjjj stand unless the caller
// gives other values in more.
void insertGoods(const QString &code, const QString &name, const QString &classSn, const QVariantMap &more = {})
{
    QVariantMap values{{QStringLiteral("g_sn"), code},     {QStringLiteral("g_name"), name},
                       {QStringLiteral("gc_sn"), classSn}, {QStringLiteral("gc_cid"), 3},
                       {QStringLiteral("g_jy"), 0},        {QStringLiteral("g_kc"), 0},
                       {QStringLiteral("g_pjjj"), 0}};
    // QVariantMap::insert replaces the value of an existing key, so more wins over the defaults:
    // A1's g_pjjj of 6.5 takes the place of the 0 above.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    mdtest::insertRow(QStringLiteral("jxc_goods"), values);
}

double price(const QString &code, const QString &column)
{
    return db::getSqlValue(QStringLiteral("select %1 from jxc_goods where g_sn=?").arg(column), {code}).toDouble();
}

// Counts by g_sn. In jxc_plxx that is the product owning the list, so the result covers an item's
// own list and not the lists in which it is a material (those carry it in pl_gsn).
int rowsOf(const QString &table, const QString &code)
{
    return mdtest::count(QStringLiteral("select count(*) from %1 where g_sn=?").arg(table), {code});
}

// Leaves exactly the given view rows selected. The old selection is cleared once before the loop;
// inside it Select without Clear adds row after row, where a clearing flag would keep just the
// last one.
void selectRows(DataGrid *grid, const QList<int> &rows)
{
    QItemSelectionModel *sel = grid->view()->selectionModel();
    sel->clearSelection();
    for (int r : rows)
        sel->select(grid->view()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The search goes by object name, not by the visible text, and findChild returns null when nothing
// matches. Callers trigger the result directly, so the name must be the one fillGoodsMenu gives
// the action.
QAction *menuItem(QMenu *menu, const char *name) { return menu->findChild<QAction *>(QString::fromLatin1(name)); }

// Pending events are handled before the grab so that the picture shows the finished layout. The
// result of save is not checked, so a folder that cannot be written does not fail a test. The name
// batch_prices becomes bulk_batch_prices.png.
void saveShot(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    QCoreApplication::processEvents();
    w->grab().save(QStringLiteral("/tmp/shots/bulk_%1.png").arg(name));
}

} // namespace

// Each test starts from the fresh account set, prompter and context that init makes, then lays its
// own goods with buildPrices, buildDeletes or insertGoods. An operation is first tested on
// BatchGoodsLogic, where the numbers and refusals are checked, and then through the menu of the
// goods list, where the wiring, the dialog's defaults and the reloaded grid matter.
class BatchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // The logic and the dialogs are never handed this object, yet their questions and messages
    // land in its records. It must therefore exist before any call that may ask something.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    BatchGoodsLogic m_logic;

    // 五金 1001 ─ A1, A2; 螺丝类 1001100 (below it) ─ B1.
    void buildPrices()
    {
        // Class 4 has a code that begins with its parent's code, 1001100 under 1001. A price
        // change for "the class itself" that matched by prefix would also catch B1, and the
        // expected values would show it.
        insertClass(3, 1, QStringLiteral("1001"), QStringLiteral("五金"));
        insertClass(4, 3, QStringLiteral("1001100"), QStringLiteral("螺丝类"));
        // The four prices differ from one another (10, 6, 7 and 6.5), so a calculation that starts
        // from the wrong base column gives a visibly wrong result.
        insertGoods(QStringLiteral("A1"), QStringLiteral("扳手"), QStringLiteral("1001"),
                    {{QStringLiteral("g_sj"), 10}, {QStringLiteral("g_jj"), 6}, {QStringLiteral("g_scjj"), 7},
                     {QStringLiteral("g_pjjj"), 6.5}});
        // Six decimals on purpose: multiplied by 0.85 this gives 1.04938195, which has to be
        // rounded to 1.049382 when stored.
        insertGoods(QStringLiteral("A2"), QStringLiteral("钳子"), QStringLiteral("1001"),
                    {{QStringLiteral("g_sj"), 1.234567}});
        insertGoods(QStringLiteral("B1"), QStringLiteral("螺丝"), QStringLiteral("1001100"), {{QStringLiteral("g_sj"), 20}});
    }

    // Q1 has only its opening rows, a material list of its own and a
    // picture; U1 is on a purchase receipt; C1 is a component of P1.
    void buildDeletes()
    {
        insertClass(3, 1, QStringLiteral("1001"), QStringLiteral("五金"));
        insertGoods(QStringLiteral("Q1"), QStringLiteral("新品"), QStringLiteral("1001"), {{QStringLiteral("g_pjjj"), 2}});
        insertGoods(QStringLiteral("U1"), QStringLiteral("在用"), QStringLiteral("1001"));
        insertGoods(QStringLiteral("C1"), QStringLiteral("配件"), QStringLiteral("1001"));
        insertGoods(QStringLiteral("P1"), QStringLiteral("成品"), QStringLiteral("1001"), {{QStringLiteral("g_tssp"), 1}});
        // The goods row must be there already, because postOpeningStock refuses an unknown code.
        // With ckSn set it writes a stock row as well as the opening ledger row, so a delete of Q1
        // has both to clear.
        OpeningStock s;
        s.gSn = QStringLiteral("Q1");
        s.ckSn = QStringLiteral("100001");
        s.quantity = 5;
        GoodsLogic::postOpeningStock(s);
        // C1 is a material of Q1 as well as of P1. A delete of Q1 has to take this line along,
        // while the P1 line below goes on blocking C1.
        mdtest::insertRow(QStringLiteral("jxc_plxx"), {{QStringLiteral("g_sn"), QStringLiteral("Q1")},
                                                       {QStringLiteral("pl_gsn"), QStringLiteral("C1")},
                                                       {QStringLiteral("pl_sl"), 1}});
        mdtest::insertRow(QStringLiteral("jxc_plxx"), {{QStringLiteral("g_sn"), QStringLiteral("P1")},
                                                       {QStringLiteral("pl_gsn"), QStringLiteral("C1")},
                                                       {QStringLiteral("pl_sl"), 2}});
        // The document number given here reappears in the refusal text for U1, so the two must be
        // changed together.
        mdtest::insertRow(QStringLiteral("jxc_jhsp"), {{QStringLiteral("g_sn"), QStringLiteral("U1")},
                                                       {QStringLiteral("gl_djh"), QStringLiteral("CJ24010110001")},
                                                       {QStringLiteral("jh_sl"), 1}});
        // The picture is stored under the goods code plus .jpg, which is how hasPicture finds it
        // for Q1.
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        pictures::saveImage(img, QStringLiteral("Q1.jpg"));
    }

private Q_SLOTS:
    // Runs before each test row, not once per function, so rows of a data table cannot see each
    // other's goods. The context is shared by the whole program and is reset before the operator
    // is set, or values of an earlier test would carry over.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().reset();
        ctx().gAdminName = QStringLiteral("admin");
        ctx().gAdminSn = QStringLiteral("100001");
        ctx().gRoleSn = QStringLiteral("100001");
        ctx().setXsws(2);
        ctx().setCbjs(2);
    }
    // Called also after a failed check, so the next row never meets leftovers. The prompter goes
    // first and the account set last, the reverse of the order in init.
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    // --- batch prices ------------------------------------------------------------------------------------------

    void batchPrices_data()
    {
        // level and base are indexes into two different lists. Levels 0 to 4 write g_sj1 to g_sj5
        // and level 5 writes g_sj; of the bases used here 0 reads g_sj, 6 g_jj, 7 g_scjj and 8
        // g_pjjj.
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("base");
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("currentClass");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QList<double>>("values");  // A1, A2, B1
        // 10 x 0.85 = 8.5 and 1.234567 x 0.85 = 1.04938195, stored as 1.049382. B1 stays at 0
        // because its class lies below 1001 and is not the class itself.
        QTest::newRow("三级 = 预设售价 x 0.85, the class itself")
            << 2 << 0 << 0.85 << true << QStringLiteral("g_sj3") << QList<double>{8.5, 1.049382, 0};
        // Base and target are the same column here, so each price must be read before it is
        // overwritten: 10 becomes 11, 1.3580237 is stored as 1.358024, and 20 becomes 22.
        QTest::newRow("预设售价 x 1.1 for all goods")
            << 5 << 0 << 1.1 << false << QStringLiteral("g_sj") << QList<double>{11, 1.358024, 22};
        // 6.5 x 1.2 = 7.8 for A1. A2 has an average cost of 0 and so gets a price of 0, yet it
        // still counts as changed.
        QTest::newRow("一级 = 成本均价 x 1.2")
            << 0 << 8 << 1.2 << true << QStringLiteral("g_sj1") << QList<double>{7.8, 0, 0};
        QTest::newRow("五级 = 上次进价 x 0.3333")
            << 4 << 7 << 0.3333 << true << QStringLiteral("g_sj5") << QList<double>{2.3331, 0, 0};
        // The factor itself is rounded first: 0.33335 becomes 0.3334, and 6 x 0.3334 = 2.0004.
        // Multiplying by the unrounded factor would give 2.0001.
        QTest::newRow("二级 = 预设进价, factor at four decimals")
            << 1 << 6 << 0.33335 << true << QStringLiteral("g_sj2") << QList<double>{2.0004, 0, 0};
    }
    void batchPrices()
    {
        QFETCH(int, level);
        QFETCH(int, base);
        QFETCH(double, factor);
        QFETCH(bool, currentClass);
        QFETCH(QString, column);
        QFETCH(QList<double>, values);
        buildPrices();
        // The class code is passed in both cases; with currentClass false it must not narrow the
        // change. The return value counts the goods written, including those whose new price is 0.
        const int changed = BatchGoodsLogic::setPrices(level, base, factor, currentClass, QStringLiteral("1001"));
        // All goods: the three, the pseudo goods and nothing else.
        QCOMPARE(changed, currentClass ? 2 : 4);
        QCOMPARE(BatchGoodsLogic::targetColumn(level), column);
        const QStringList codes{"A1", "A2", "B1"};
        // The codes stand in the same order as the values of the data row; changing one list
        // without the other compares the wrong goods.
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(price(codes.at(i), column), values.at(i));
    }

    void batchPricesThroughTheDialog()
    {
        buildPrices();
        // The steps are queued before the menu item is triggered, because the dialog is opened,
        // filled in and saved inside trigger(). The checks after the trigger can then read the
        // stored prices at once.
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            // The cast is unchecked; the list of shown dialogs compared after the trigger confirms
            // the class. A failing QCOMPARE in the lambda leaves just the lambda, so the steps
            // behind it, the click included, are then skipped.
            auto *dialog = static_cast<TF_Spxxgl_Pfj *>(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("批量定义批发价"));
            QCOMPARE(mdtest::find<QLabel>(d, "lblClass")->text(), QStringLiteral("五金"));
            QCOMPARE(dialog->levelCombo()->currentText(), QStringLiteral("一级批发价"));
            QCOMPARE(dialog->rangeCombo()->currentText(), QStringLiteral("当前类别"));
            QCOMPARE(dialog->factorEdit()->value(), 1.0);
            // Index 2 is the third price level, stored in g_sj3. The range is left at its default,
            // the current class, so B1 must keep its 0.
            dialog->levelCombo()->setCurrentIndex(2);
            dialog->factorEdit()->setValue(0.85);
            saveShot(d, QStringLiteral("batch_prices"));
            mdtest::click(d, "btnSave");
        });
        TF_Spxxgl w;
        w.show();
        // The current row decides which class the dialog works on. It has to be set before the
        // menu is filled and triggered.
        w.grid()->setCurrentRow(0);  // A1 of 五金
        QMenu menu;
        w.fillGoodsMenu(&menu);
        menuItem(&menu, "btnRPfj")->trigger();
        QCOMPARE(dialogs.shown, QStringList{"TF_Spxxgl_Pfj"});
        QCOMPARE(price(QStringLiteral("A1"), QStringLiteral("g_sj3")), 8.5);
        QCOMPARE(price(QStringLiteral("B1"), QStringLiteral("g_sj3")), 0.0);
        // Read from the grid and not from the database: the list must have reloaded its row after
        // the dialog saved.
        QCOMPARE(w.grid()->text(0, QStringLiteral("g_sj3")), QStringLiteral("8.5"));
    }

    // --- another desk's long write ------------------------------------------------------------------------------

    // Another desk holds the write lock (a long import): each batch
    // operation waits with the note and is done when the lock is freed;
    // stopped, it says why in Chinese and changes nothing.
    void batchWorkWaitsForAnotherDesk_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<bool>("stop");
        // Gives six rows: each of the three operations once with the lock freed during the wait
        // and once with the wait stopped.
        for (const char *work : {"prices", "search code", "delete"}) {
            QTest::addRow("%s, waited for", work) << QString::fromLatin1(work) << false;
            QTest::addRow("%s, stopped", work) << QString::fromLatin1(work) << true;
        }
    }
    void batchWorkWaitsForAnotherDesk()
    {
        QFETCH(QString, work);
        QFETCH(bool, stop);
        buildPrices();
        // The id is looked up before the other desk takes the lock, so that the operation under
        // test is the first thing to meet it.
        const qint64 a1 = GoodsLogic::goodsRowOfCode(QStringLiteral("A1")).value(QStringLiteral("id")).toLongLong();
        jxctest::OtherDesk desk(m_set->dbPath());
        // Without this check a lock that was not taken would let the operation run straight
        // through, and the test would no longer be about waiting.
        QVERIFY(desk.holdsTheLock());
        // With 3 the progress object frees the other desk's lock while the operation waits; with
        // -1 the lock stays held, so that a stop is the one way out.
        jxctest::ReleasingProgress waiting(desk, stop ? -1 : 3);
        // The stop is tied to the waiting label. The delete also shows its own counting label, and
        // a stop taken there would test the progress of the delete instead of the wait.
        if (stop)
            waiting.cancelAt(2, kWaitingForWriteText);
        QString stopped;
        std::optional<BatchDeleteResult> deleted;
        QElapsedTimer clock;
        clock.start();
        // Prices and the search code report a stopped wait as an AppError, whose text is kept for
        // the check below. The delete returns its result instead. A DbError here means that the
        // raw database error reached the caller, which fails the test.
        try {
            if (work == QLatin1String("prices"))
                BatchGoodsLogic::setPrices(5, 0, 1.1, false, QStringLiteral("1001"));
            else if (work == QLatin1String("search code"))
                BatchGoodsLogic::setSearchCode(a1, QStringLiteral("bs"));
            else
                deleted = m_logic.deleteGoods({{QStringLiteral("A2"), QStringLiteral("钳子")}});
        } catch (const AppError &e) {
            stopped = e.text();
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        // An operation that merely sat in the database's own busy timeout could also end in the
        // right state, so the elapsed time tells the two apart.
        QVERIFY2(clock.elapsed() < 9000, "waited for the busy timeout, not for the other desk");
        desk.release();
        // The delete counts its goods around the wait.
        QStringList labels;
        for (const ScriptedProgress::Record &r : waiting.records())
            labels << r.label;
        // The delete opens its own progress before it asks for the write lock, so its label comes
        // first and the waiting note second. The other two operations show the waiting note alone.
        const QStringList expectedLabels = work == QLatin1String("delete")
            ? QStringList{QStringLiteral("正在删除选中的商品……"), kWaitingForWriteText}
            : QStringList{kWaitingForWriteText};
        QCOMPARE(labels, expectedLabels);
        if (work == QLatin1String("delete")) {
            // A stopped wait still yields a result, unlike a question answered no. The goods is
            // reported as refused, with the busy text in its line, and its row stays.
            QVERIFY(deleted);
            QCOMPARE(deleted->deleted(), stop ? 0 : 1);
            QCOMPARE(deleted->lines,
                     stop ? QStringList{QStringLiteral("商品编号：A2 商品名称：钳子  ") + kDatabaseBusyText} : QStringList{});
            QCOMPARE(rowsOf(QStringLiteral("jxc_goods"), QStringLiteral("A2")), stop ? 1 : 0);
            return;
        }
        QCOMPARE(stopped, stop ? kDatabaseBusyText : QString());
        // Level 5 and base 0 are both g_sj, so A1 goes from 10 to 11 with the factor 1.1, or stays
        // at 10 after a stop.
        if (work == QLatin1String("prices"))
            QCOMPARE(price(QStringLiteral("A1"), QStringLiteral("g_sj")), stop ? 10.0 : 11.0);
        else
            QCOMPARE(db::getSqlValue(QStringLiteral("select g_jm from jxc_goods where id=?"), {a1}) == QLatin1String("BS"),
                     !stop);
    }

    // --- batch delete ------------------------------------------------------------------------------------------

    void batchDeleteRefusesItemByItem()
    {
        buildDeletes();
        // Makes sure the picture is there beforehand; otherwise its absence after the delete would
        // prove nothing.
        QVERIFY(pictures::hasPicture(QStringLiteral("Q1")));
        // The order matters. Q1 comes before C1, so Q1's own material list is gone when C1 is
        // examined and the refusal names P1. The result lines follow the selection.
        const QList<GoodsRef> selection{{QStringLiteral("00000000"), QStringLiteral("优惠商品")},
                                        {QStringLiteral("Q1"), QStringLiteral("新品")},
                                        {QStringLiteral("U1"), QStringLiteral("在用")},
                                        {QStringLiteral("C1"), QStringLiteral("配件")}};
        // Scripts the answer to the first question. The second call below has no scripted answer
        // and goes through as a yes.
        m_prompter->answer(PromptAnswer::No);
        // An empty optional means that the operator declined. A run that deletes nothing but was
        // confirmed returns a result with a count of 0 instead.
        QVERIFY(!m_logic.deleteGoods(selection));
        QCOMPARE(rowsOf(QStringLiteral("jxc_goods"), QStringLiteral("Q1")), 1);

        const std::optional<BatchDeleteResult> r = m_logic.deleteGoods(selection);
        QVERIFY(r);
        QCOMPARE(m_prompter->texts(), (QStringList{kBatchDeleteQuestion, kBatchDeleteQuestion}));
        // Each line is the goods' code and name followed by the reason. Q1 has no line, because
        // lines are written for refusals and not for deletions.
        QCOMPARE(r->lines, (QStringList{
                               QStringLiteral("商品编号：00000000 商品名称：优惠商品  为系统内置商品，不能删除！"),
                               QStringLiteral("商品编号：U1 商品名称：在用  已发生过业务，单据号：CJ24010110001 不能删除！"),
                               QStringLiteral("商品编号：C1 商品名称：配件  是商品“成品”（P1）的配料，不能删除！"),
                           }));
        QCOMPARE(r->deletedCodes, QStringList{"Q1"});
        QCOMPARE(BatchGoodsLogic::deletedText(r->deleted()), QStringLiteral("成功删除：1  个商品信息。"));
        // The item goes with its opening rows, stock rows, own list and picture.
        for (const char *table : {"jxc_goods", "jxc_kcsp", "jxc_goodslist", "jxc_plxx"})
            QCOMPARE(rowsOf(QString::fromLatin1(table), QStringLiteral("Q1")), 0);
        // The picture is a file outside the tables, so the row counts above say nothing about it.
        QVERIFY(!pictures::hasPicture(QStringLiteral("Q1")));
        // Other products' lists and the refused items stay.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx where g_sn='P1' and pl_gsn='C1'")), 1);
        for (const char *code : {"00000000", "U1", "C1", "P1"})
            QCOMPARE(rowsOf(QStringLiteral("jxc_goods"), QString::fromLatin1(code)), 1);
        // A second run passes over what is gone.
        const std::optional<BatchDeleteResult> again = m_logic.deleteGoods(selection);
        // Q1 is no longer stored and is neither counted nor given a line. The other three are
        // refused again, which makes 0 deleted and 3 lines.
        QCOMPARE(again->deleted(), 0);
        QCOMPARE(again->lines.size(), 3);
    }

    void batchDeleteThroughTheDialog()
    {
        buildDeletes();
        mdtest::ScriptedDialogs dialogs;
        // The dialog's steps are written before the list window exists. They capture this pointer
        // by reference, and it is set to the window before the menu item is triggered.
        TF_Spxxgl *list = nullptr;
        dialogs.then([this, &list](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("批量删除商品"));
            QCOMPARE(mdtest::find<QLabel>(d, "lblCount")->text(), QStringLiteral("选择商品个数：3"));
            QVERIFY(static_cast<TF_Spxxgl_Dele *>(d)->resultBox()->toPlainText().isEmpty());
            mdtest::click(d, "btnDele");
            // The dialog stays with its result lines; the list has reloaded.
            QVERIFY(d->isVisible());
            QCOMPARE(static_cast<TF_Spxxgl_Dele *>(d)->resultBox()->toPlainText(),
                     QStringLiteral("商品编号：U1 商品名称：在用  已发生过业务，单据号：CJ24010110001 不能删除！"));
            // Deleted goods leave the dialog's selection and refused ones stay: 3 selected, P1 and
            // Q1 deleted, U1 left.
            QCOMPARE(mdtest::find<QLabel>(d, "lblCount")->text(), QStringLiteral("选择商品个数：1"));
            QCOMPARE(m_prompter->lastText(), QStringLiteral("成功删除：2  个商品信息。"));
            QCOMPARE(mdtest::columnTexts(list->grid(), QStringLiteral("g_sn")), (QStringList{"C1", "U1"}));
            saveShot(d, QStringLiteral("batch_delete"));
        });
        TF_Spxxgl w;
        list = &w;
        w.show();
        // The pseudo goods is not in the list and the rows are in code order. The row numbers 1 to
        // 3 selected next depend on this.
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("g_sn")), (QStringList{"C1", "P1", "Q1", "U1"}));
        selectRows(w.grid(), {1, 2, 3});  // P1, Q1, U1
        QMenu menu;
        w.fillGoodsMenu(&menu);
        menuItem(&menu, "btnRDelePl")->trigger();
        QCOMPARE(dialogs.shown, QStringList{"TF_Spxxgl_Dele"});
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("g_sn")), (QStringList{"C1", "U1"}));
    }

    // A long delete counts the goods with 取消. A stop leaves every goods
    // whole, deleted or kept: the goods met before it are deleted (or
    // refused), the rest stay, and the operator is told how many were
    // deleted. A material goes with its product selected before it (C1 after
    // P1), also when the product was deleted in the same transaction.
    void batchDeleteShowsProgressAndStops_data()
    {
        QTest::addColumn<int>("plain");    // goods with opening stock and no business
        QTest::addColumn<int>("stopAt");   // goods met before the stop; -1 not stopped
        QTest::addColumn<int>("deleted");
        // The selection: Q1, U1 (refused), N0000..., P1, C1.
        QTest::newRow("not stopped") << 6 << -1 << 9;
        // With 6 plain goods the selection has 10 entries, and U1 is met but never deleted. A stop
        // after 4 has met Q1, U1 and two plain goods, so 3 are deleted; a stop after 9 leaves out
        // C1 and gives 8.
        QTest::newRow("stopped before the first") << 6 << 0 << 0;
        QTest::newRow("stopped after four") << 6 << 4 << 3;
        QTest::newRow("stopped after the product, before its material") << 6 << 9 << 8;
        QTest::newRow("many, not stopped") << 1200 << -1 << 1203;
        // The selection has 1204 entries. 700 are met before the stop and one of them is U1, so
        // 699 are deleted; these must survive the stop although later goods are never reached.
        QTest::newRow("many, stopped past the first transactions") << 1200 << 700 << 699;
    }
    void batchDeleteShowsProgressAndStops()
    {
        QFETCH(int, plain);
        QFETCH(int, stopAt);
        QFETCH(int, deleted);
        buildDeletes();
        QList<GoodsRef> selection{{QStringLiteral("Q1"), QStringLiteral("新品")},
                                  {QStringLiteral("U1"), QStringLiteral("在用")}};
        {
            // One transaction for up to 3600 inserts, as a commit for each row would make the long
            // case slow. The commit after the loop is what makes the goods visible to the delete.
            Transaction tx;
            for (int i = 0; i < plain; ++i) {
                const QString code = QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'));
                insertGoods(code, QStringLiteral("普通%1").arg(i), QStringLiteral("1001"));
                mdtest::insertRow(QStringLiteral("jxc_kcsp"), {{QStringLiteral("g_sn"), code},
                                                               {QStringLiteral("ck_sn"), QStringLiteral("100001")},
                                                               {QStringLiteral("kc_sl"), 1}});
                // The flag qc marks an opening row, which does not count as business. With another
                // flag the item would be refused and the expected counts would no longer hold.
                mdtest::insertRow(QStringLiteral("jxc_goodslist"), {{QStringLiteral("g_sn"), code},
                                                                    {QStringLiteral("gl_flag"), QStringLiteral("qc")},
                                                                    {QStringLiteral("ck_sn"), QStringLiteral("100001")},
                                                                    {QStringLiteral("gl_sl"), 1}});
                selection.append({code, QStringLiteral("普通%1").arg(i)});
            }
            tx.commit();
        }
        // P1 has stock too; C1 (its material) has none.
        mdtest::insertRow(QStringLiteral("jxc_kcsp"), {{QStringLiteral("g_sn"), QStringLiteral("P1")},
                                                       {QStringLiteral("ck_sn"), QStringLiteral("100001")},
                                                       {QStringLiteral("kc_sl"), 2}});
        // P1 has to stand before C1. C1 can be deleted once P1's material list is gone, and a stop
        // between the two leaves C1 in place.
        selection.append({QStringLiteral("P1"), QStringLiteral("成品")});
        selection.append({QStringLiteral("C1"), QStringLiteral("配件")});
        const QString label = QStringLiteral("正在删除选中的商品……");
        // Created before the click, because the dialog reports to whatever progress object is in
        // place when the delete starts. Without a cancelAt it just records.
        ScriptedProgress progress;
        if (stopAt >= 0)
            progress.cancelAt(stopAt, label);

        // The dialog is used on its own, without the goods list behind it; the selection is handed
        // over before it is shown.
        TF_Spxxgl_Dele dialog;
        dialog.setSelection(selection);
        dialog.show();
        mdtest::click(&dialog, "btnDele");

        QCOMPARE(progress.records().size(), 1);
        QCOMPARE(progress.records().first().label, label);
        // The total is the whole selection, refused goods included, since goods are counted as
        // they are met and not as they are deleted.
        QCOMPARE(progress.records().first().total, qint64(selection.size()));
        QVERIFY(progress.records().first().ended);
        QCOMPARE(m_prompter->lastText(),
                 stopAt < 0 ? QStringLiteral("成功删除：%1  个商品信息。").arg(deleted)
                            : QStringLiteral("已停止删除。成功删除：%1  个商品信息，其余选中的商品没有删除。").arg(deleted));
        // U1 is refused once met.
        QCOMPARE(dialog.resultBox()->toPlainText(),
                 stopAt == 0 || stopAt == 1
                     ? QString()
                     : QStringLiteral("商品编号：U1 商品名称：在用  已发生过业务，单据号：CJ24010110001 不能删除！"));
        // Each goods whole: its row, stock rows, opening rows and own
        // material list gone together or kept together.
        int gone = 0;
        for (int i = 0; i < selection.size(); ++i) {
            const QString code = selection.at(i).code;
            // The goods row decides whether an item counts as kept; its other rows must then agree
            // with that.
            const bool kept = rowsOf(QStringLiteral("jxc_goods"), code) == 1;
            gone += kept ? 0 : 1;
            if (!kept) {
                for (const char *table : {"jxc_kcsp", "jxc_goodslist", "jxc_plxx"})
                    QCOMPARE(rowsOf(QString::fromLatin1(table), code), 0);
            } else if (code.startsWith(QLatin1Char('N')) || code == QLatin1String("P1")) {
                // The plain goods and P1 were given one stock row each above. C1 has none, so it
                // is left out of this check.
                QCOMPARE(rowsOf(QStringLiteral("jxc_kcsp"), code), 1);
            }
            // Nothing after the stop is touched.
            if (stopAt >= 0 && i >= stopAt)
                QVERIFY2(kept, qPrintable(code));
        }
        QCOMPARE(gone, deleted);
        // Q1 is the first entry: its picture survives only when the stop comes before any goods is
        // met.
        QCOMPARE(pictures::hasPicture(QStringLiteral("Q1")), stopAt == 0);
        // What remains selected is the refused goods and those never met: 10 - 3 = 7 after a stop
        // at four.
        QCOMPARE(mdtest::find<QLabel>(&dialog, "lblCount")->text(),
                 QStringLiteral("选择商品个数：%1").arg(selection.size() - deleted));
    }

    // --- search code ------------------------------------------------------------------------------------------------

    void searchCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The typed text is trimmed and stored in capitals. Text of nothing but spaces clears the
        // code, and a straight quote is replaced by a typographic one instead of being refused.
        QTest::newRow("lower case") << QStringLiteral(" bs ") << QStringLiteral("BS");
        QTest::newRow("empty") << QStringLiteral("   ") << QString();
        QTest::newRow("quote") << QStringLiteral("a'b") << QStringLiteral("A‘B");
    }
    void searchCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        insertClass(3, 1, QStringLiteral("1001"), QStringLiteral("五金"));
        // The goods starts with another search code, so that the empty case shows an old value
        // being cleared and not a field that was empty anyway.
        insertGoods(QStringLiteral("A1"), QStringLiteral("扳手"), QStringLiteral("1001"), {{QStringLiteral("g_jm"), QStringLiteral("BS0")}});
        BatchGoodsLogic::setSearchCode(GoodsLogic::goodsRowOfCode(QStringLiteral("A1")).value("id").toLongLong(), typed);
        QCOMPARE(GoodsLogic::goodsRowOfCode(QStringLiteral("A1")).value("g_jm").toString(), stored);
    }

    void searchCodeThroughTheDialog()
    {
        insertClass(3, 1, QStringLiteral("1001"), QStringLiteral("五金"));
        insertGoods(QStringLiteral("A1"), QStringLiteral("扳手"), QStringLiteral("1001"), {{QStringLiteral("g_jm"), QStringLiteral("BS")}});
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            auto *dialog = static_cast<TF_Spxxgl_JmModi *>(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("简码修改"));
            QCOMPARE(mdtest::find<QLabel>(d, "lblName")->text(), QStringLiteral("扳手"));
            QCOMPARE(dialog->searchCodeEdit()->text(), QStringLiteral("BS"));
            // The edit is emptied first, because keyClicks types into the existing text. Key
            // events are used instead of setText so that the characters pass through the edit as
            // an operator's would.
            dialog->searchCodeEdit()->clear();
            // The edit drops the characters a statement must not see.
            QTest::keyClicks(dialog->searchCodeEdit(), QStringLiteral("bs%2!"));
            // The percent sign and the exclamation mark are dropped while typing, but the case is
            // kept; the capitals in BS2 come with the save.
            QCOMPARE(dialog->searchCodeEdit()->text(), QStringLiteral("bs2"));
            saveShot(d, QStringLiteral("batch_jm"));
            // F5 stands for the save button here: the code is stored and the dialog closes without
            // a click.
            QTest::keyClick(d, Qt::Key_F5);
        });
        TF_Spxxgl w;
        w.show();
        QMenu menu;
        w.fillGoodsMenu(&menu);
        // No row is chosen first; A1 is the single goods in the list, and the menu item works on
        // it.
        menuItem(&menu, "btnRJmModi")->trigger();
        QCOMPARE(dialogs.shown, QStringList{"TF_Spxxgl_JmModi"});
        QCOMPARE(GoodsLogic::goodsRowOfCode(QStringLiteral("A1")).value("g_jm").toString(), QStringLiteral("BS2"));
        QCOMPARE(w.grid()->text(0, QStringLiteral("g_jm")), QStringLiteral("BS2"));
    }
};

// A Q_OBJECT class declared in a .cpp file needs moc's output included in the same file, behind
// the class. That is why the include stands at the very end.
JXC_TEST_CLASS(BatchTest)
#include "tst_batch.moc"
