// Partner imports from a workbook: the column map proposed from the
// headers, staged rows that keep their ticks and statuses whatever rows
// without a name lie between them, refused rows, the one transaction, and
// the shipped templates.
#include "failingtrigger.h"
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "masterdata/partners/ghsgl.h"
#include "masterdata/partners/khgl.h"
#include "masterdata/partners/partnerimport.h"
#include "sheet/sheetwriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Turns list positions into zero-based sheet cells, with the first inner list as the header row,
// and returns the path so that the call can stand directly inside open(). Empty strings are
// skipped, so those cells are never written rather than written as empty text. The inner lists may
// differ in length, since each row is walked by its own size.
QString writeBook(const QString &path, const QList<QStringList> &rows)
{
    sheet::SheetWriter w(path);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            if (!rows.at(r).at(c).isEmpty())
                w.writeText(r, c, rows.at(r).at(c));
    // The workbook is closed before its path is handed back, because callers open the file for
    // reading straight away.
    w.close();
    return path;
}

// Header, then: a new supplier with an opening, a type and a region; a row
// without a name; a bad amount; a supplier that exists; no opening; a row
// the operator unticks; an opening written "0.00".
const QList<QStringList> &supplierBook()
{
    // Tests address these rows by their staged position, which leaves out the row without a name:
    // 甲厂 is staged row 0 and 乙厂 is staged row 1, although 乙厂 is the third data row here. Inserting
    // or moving a row shifts the indexes, statuses and totals expected further down.
    static const QList<QStringList> rows{
        {"供货商名称", "联系人", "期初应付", "供货商类型", "所属地区", "备注", "其它"},
        {"甲厂", "张一", "100", "D级供货商", "西北区", "首批", "x"},
        {"", "无名氏", "5", "", "", "", ""},
        {"乙厂", "", "一百", "", "", "", ""},
        {"普通供货商", "", "", "", "", "", ""},
        {"丙厂", "", "0", "A级供货商", "", "", ""},
        {"丁厂", "", "20", "", "", "", ""},
        {"戊厂", "", "0.00", "", "", "", ""},
    };
    return rows;
}

// Collects one text per table row, top to bottom, so an index in the result equals the row number.
// Every row needs an item in the column, because item() returns null for a cell that was never set
// and the result is used directly.
QStringList tableColumn(const QTableWidget *t, int column)
{
    QStringList texts;
    for (int r = 0; r < t->rowCount(); ++r)
        texts << t->item(r, column)->text();
    return texts;
}

// An empty map stands for no match and for several matches alike, so reading a field back also
// proves that exactly one supplier bears the name.
QVariantMap supplierNamed(const QString &name)
{
    const QList<QVariantMap> rows = db::selectRows(QStringLiteral("select * from jxc_ghsxx where ghs_name=?"), {name});
    return rows.size() == 1 ? rows.first() : QVariantMap();
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so no test
// sees partners imported by another. Some tests drive the windows as an operator would, others
// call PartnerImport directly in its order of open(), stage() and run().
class PartnerImportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Keeps the message texts shown during a test, which the tests read back through lastText()
    // and texts().
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Workbooks written by a test live here, and the directory is removed together with this
    // object.
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init()
    {
        // The account set comes first because the user row inserted at the end of this function
        // goes into its database.
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_dir = std::make_unique<QTemporaryDir>();
        // The reset has to precede the operator name, otherwise it could wipe the name again.
        ctx().reset();
        ctx().gAdminName = QStringLiteral("admin");
        // A default handler other than the dialogs' fixed "100001".
        mdtest::insertRow(QStringLiteral("jxc_user"), {{QStringLiteral("u_sn"), QStringLiteral("100002")},
                                                       {QStringLiteral("u_name"), QString()}});
    }
    // Releases the objects here rather than leaving it to the next init(): assigning a new
    // unique_ptr there would build the new object while the old one still existed.
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        m_dir.reset();
    }

    // The supplier window end to end: ticks and statuses stay on their own
    // rows although a row without a name lies between them.
    void supplierWindowImportsMixedRows()
    {
        const QString path = writeBook(m_dir->filePath(QStringLiteral("ghs.xlsx")), supplierBook());
        TF_Ghsgl_Import w;
        w.show();
        // Without an opened workbook there is nothing to stage, so the way to step 2 is barred.
        QVERIFY(!mdtest::find<QPushButton>(&w, "btnNext")->isEnabled());
        QVERIFY(w.openFile(path));
        // The title counts all header cells, including 其它, which matches no field.
        QCOMPARE(mdtest::find<QGroupBox>(&w, "grpColumns")->title(), QStringLiteral("请选择要导入的字段（共7个字段）"));
        QTableWidget *columns = w.columnTable();
        QCOMPARE(tableColumn(columns, 2), (QStringList{"供货商名称", "联系人", "期初应付", "供货商类型", "所属地区", "备注", "其它"}));
        QList<Qt::CheckState> ticks;
        for (int r = 0; r < columns->rowCount(); ++r)
            ticks << columns->item(r, 0)->checkState();
        // Six of the seven headers match a field and are ticked in advance. Only 其它, the last one,
        // is left unticked.
        QCOMPARE(ticks.count(Qt::Checked), 6);
        QCOMPARE(ticks.last(), Qt::Unchecked);
        // Column 3 holds a combo box with the target field of each header. For the unmatched 其它 in
        // row 6 it is empty and disabled, while row 2 already proposes 期初应付.
        auto *other = qobject_cast<QComboBox *>(columns->cellWidget(6, 3));
        QVERIFY(other && other->currentText().isEmpty() && !other->isEnabled());
        QCOMPARE(qobject_cast<QComboBox *>(columns->cellWidget(2, 3))->currentText(), QStringLiteral("期初应付"));

        mdtest::click(&w, "btnNext");
        QVERIFY(w.isStep2());
        // The book has seven data rows, and the one without a name is not staged, which leaves
        // six.
        QCOMPARE(mdtest::find<QGroupBox>(&w, "grpRows")->title(), QStringLiteral("选择要导入的 供货商资料（共6条记录）"));
        QTableWidget *rows = w.rowTable();
        QCOMPARE(tableColumn(rows, 2), (QStringList{"甲厂", "乙厂", "普通供货商", "丙厂", "丁厂", "戊厂"}));
        // The tick is changed on the table item itself, so the test also covers its way from the
        // table to the importer.
        rows->item(4, 0)->setCheckState(Qt::Unchecked);  // 丁厂

        mdtest::click(&w, "btnImport");
        // A refused row does not stop the rows after it. 一百 is text rather than a number, 普通供货商 is
        // already in the fresh account set, and the unticked 丁厂 keeps an empty status.
        QCOMPARE(tableColumn(rows, 3), (QStringList{"导入成功", "导入失败,期初应付不是数字!", "导入失败,供货商已经存在!",
                                                    "导入成功", QString(), "导入成功"}));
        // The icon number is kept under Qt::UserRole, where it can be compared without looking at
        // pixels. Here 2 goes with an imported row, 3 with a refused one and 1 with the row that
        // was passed over.
        QList<int> icons;
        for (int r = 0; r < rows->rowCount(); ++r)
            icons << rows->item(r, 1)->data(Qt::UserRole).toInt();
        QCOMPARE(icons, (QList<int>{2, 3, 3, 2, 1, 2}));
        // The three partial counts add up to the total: 3 imported, 2 refused and 1 unticked make
        // 6.
        QCOMPARE(m_prompter->lastText(),
                 QStringLiteral("导入完毕\r\n\r\n共6条记录\r\n\r\n成功导入3条\r\n\r\n失败2条\r\n\r\n取消导入1条"));
        QVERIFY(w.imported());

        // What the rows wrote.
        const QVariantMap jia = supplierNamed(QStringLiteral("甲厂"));
        QCOMPARE(jia.value("ghs_lxr").toString(), QStringLiteral("张一"));
        QCOMPARE(jia.value("ghs_note").toString(), QStringLiteral("首批"));
        QCOMPARE(jia.value("gt_name").toString(), QStringLiteral("D级供货商"));
        QCOMPARE(jia.value("z_name").toString(), QStringLiteral("西北区"));
        // The workbook has no column for this value; JC is formed from the pinyin initials of 甲厂.
        QCOMPARE(jia.value("ghs_jm").toString(), QStringLiteral("JC"));
        QCOMPARE(jia.value("ghs_lwje").toDouble(), 100.0);
        const QString jiaSn = jia.value("ghs_sn").toString();
        const QList<QVariantMap> regs = db::selectRows(QStringLiteral("select * from jxc_ysyfk_dj where k_ghskh=?"), {jiaSn});
        QCOMPARE(regs.size(), 1);
        QCOMPARE(regs.first().value("k_note").toString(), QStringLiteral("导入时应付款"));
        // This is the user that init() inserted, so the handler is looked up rather than fixed.
        QCOMPARE(regs.first().value("u_sn").toString(), QStringLiteral("100002"));
        QCOMPARE(regs.first().value("k_djtxt").toString(), QStringLiteral("期初应付款"));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk where k_ghskh=? and k_yfje=100"), {jiaSn}), 1);
        // The type named in the workbook did not exist before, so the import creates it and gives
        // it the code 100004.
        QCOMPARE(db::getSqlValue(QStringLiteral("select gt_sn from jxc_ghstype where gt_name='D级供货商'")),
                 QStringLiteral("100004"));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_zone where z_name='西北区'")), 1);
        // Neither a refused row nor an unticked one leaves a supplier behind.
        QVERIFY(supplierNamed(QStringLiteral("乙厂")).isEmpty());
        QVERIFY(supplierNamed(QStringLiteral("丁厂")).isEmpty());
        // 无名氏 stands in the contact column of the row without a name, so this checks that the
        // contact never slips into the name.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ghsxx where ghs_name='无名氏'")), 0);
        // "0" books nothing, "0.00" an opening of 0.
        const QString bing = supplierNamed(QStringLiteral("丙厂")).value("ghs_sn").toString();
        const QString wu = supplierNamed(QStringLiteral("戊厂")).value("ghs_sn").toString();
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk where k_ghskh=?"), {bing}), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk where k_ghskh=? and k_yfje=0"), {wu}), 1);
        // The total reveals a type added by mistake, for example for 戊厂, whose type cell is blank.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ghstype")), 4);
        // The shared work tables stay untouched.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_importdata")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_importchk")), 0);

        // The same rows again: every ticked one exists now.
        mdtest::click(&w, "btnImport");
        // The four are 甲厂, 普通供货商, 丙厂 and 戊厂. 丁厂 is still unticked and therefore not tried.
        QCOMPARE(tableColumn(rows, 3).count(QStringLiteral("导入失败,供货商已经存在!")), 4);
        // 乙厂 was never added, so it fails on its amount again and not as a duplicate.
        QCOMPARE(tableColumn(rows, 3).at(1), QStringLiteral("导入失败,期初应付不是数字!"));
    }

    // Unticking "全选" unticks every row and disables "导入" until ticked again.
    void allBoxTicksEveryRow()
    {
        const QString path = writeBook(m_dir->filePath(QStringLiteral("ghs.xlsx")), supplierBook());
        TF_Ghsgl_Import w;
        w.show();
        QVERIFY(w.openFile(path));
        mdtest::click(&w, "btnNext");
        auto *import = mdtest::find<QPushButton>(&w, "btnImport");
        w.allBox()->setChecked(false);
        QVERIFY(!import->isEnabled());
        // The importer's own rows are checked here, not the table items, to show that the box
        // changes what would be imported.
        for (const PartnerImport::Row &r : w.importer().rows())
            QVERIFY(!r.sele);
        w.allBox()->setChecked(true);
        QVERIFY(import->isEnabled());
        // This time the table item is read, so both sides are seen to follow the box.
        QCOMPARE(w.rowTable()->item(3, 0)->checkState(), Qt::Checked);

        // Back to step 1 and on: the rows are staged afresh, the box's state kept.
        w.allBox()->setChecked(false);
        mdtest::click(&w, "btnPrev");
        QVERIFY(!w.isStep2());
        mdtest::click(&w, "btnNext");
        QCOMPARE(w.rowTable()->item(0, 0)->checkState(), Qt::Unchecked);
        QVERIFY(!import->isEnabled());
    }

    // Customers: the type is looked up, never created; only ticked columns
    // import, a field chosen for an unticked column included.
    void customerTypesAndTickedColumns()
    {
        // The three type cells cover the three cases: a known type, an unknown one and a blank
        // one. Each row also has a contact, so that an unticked contact column makes a visible
        // difference.
        const QString path = writeBook(m_dir->filePath(QStringLiteral("kh.xlsx")),
                                       {{"客户名称", "联系人", "期初应收", "客户类型"},
                                        {"一号店", "甲", "30.5", "三级"},
                                        {"二号店", "乙", "", "VIP"},
                                        {"三号店", "丙", "", ""}});
        PartnerImport import(PartnerKind::Customer);
        import.open(path);
        QCOMPARE(import.columns().at(1).fieldId, QStringLiteral("kh_lxr"));
        import.setColumnSele(1, false);
        QCOMPARE(import.columns().at(1).fieldId, QStringLiteral("kh_lxr"));  // the customer window keeps it
        // stage() returns the number of staged rows, which is one for each row with a name.
        QCOMPARE(import.stage(true), 3);
        const PartnerImport::Result result = import.run();
        QCOMPARE(result.imported, 3);
        // The text is built from the result alone, so it can be checked without a window.
        QCOMPARE(PartnerImport::summaryText(result),
                 QStringLiteral("导入完毕\r\n\r\n共3条记录\r\n\r\n成功导入3条\r\n\r\n失败0条\r\n\r\n取消导入0条"));
        // Customer 100001 is already in the fresh account set and is left out. Ordering by id
        // returns the imported rows in workbook order.
        const QList<QVariantMap> rows =
            db::selectRows(QStringLiteral("select * from jxc_khxx where kh_sn<>'100001' order by id"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).value("kt_sn").toString(), QStringLiteral("1003"));
        QCOMPARE(rows.at(0).value("kt_name").toString(), QStringLiteral("三级"));
        // VIP is not a known type, so the customer falls back to 1000, 零售客户, just as 三号店 does with
        // its blank cell.
        QCOMPARE(rows.at(1).value("kt_sn").toString(), QStringLiteral("1000"));
        QCOMPARE(rows.at(1).value("kt_name").toString(), QStringLiteral("零售客户"));
        QCOMPARE(rows.at(2).value("kt_sn").toString(), QStringLiteral("1000"));
        // The workbook gives a contact for every row, but column 1 was unticked before staging, so
        // none arrives.
        for (const QVariantMap &r : rows)
            QCOMPARE(r.value("kh_lxr").toString(), QString());
        QCOMPARE(rows.at(0).value("kh_lwje").toDouble(), 30.5);
        // The number of types shows that no type was created for VIP.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_khtype")), 6);
        const QList<QVariantMap> regs = db::selectRows(QStringLiteral("select * from jxc_ysyfk_dj"));
        // Only 一号店 has an opening, 30.5, and the blank cells of the other two book no
        // registration.
        QCOMPARE(regs.size(), 1);
        QCOMPARE(regs.first().value("k_type").toString(), QStringLiteral("kh"));
        QCOMPARE(regs.first().value("k_djlx").toString(), QStringLiteral("YS"));
        QCOMPARE(regs.first().value("k_note").toString(), QStringLiteral("导入时应收款"));
    }

    // A database error undoes the whole import and leaves the rows' statuses
    // as they were.
    // A name longer than its column is refused with its row's number, never
    // cut: two long names alike in their first 64 characters stay apart.
    void longNamesAreRefusedNotCut()
    {
        // The base is exactly 64 characters long, the greatest length accepted. Adding 甲 or 乙
        // makes 65, and cutting either back to 64 would give the third row's name.
        const QString base = QStringLiteral("长").repeated(64);
        PartnerImport import(PartnerKind::Customer);
        import.open(writeBook(m_dir->filePath(QStringLiteral("long.xlsx")),
                              {{"客户名称", "联系人"}, {base + "甲", "a"}, {base + "乙", "b"}, {base, "c"}}));
        QCOMPARE(import.stage(true), 3);
        const PartnerImport::Result result = import.run();
        QCOMPARE(result.imported, 1);
        QCOMPARE(result.failed, 2);
        // The number in the message is the workbook's row with the header as row 1, so the first
        // staged row is reported as row 2.
        QCOMPARE(import.rows().at(0).status, QStringLiteral("导入失败,第2行客户名称超过64个字符!"));
        QCOMPARE(import.rows().at(1).status, QStringLiteral("导入失败,第3行客户名称超过64个字符!"));
        QCOMPARE(import.rows().at(2).status, kImportSucceededText);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_khxx where kh_name like '长长%'")), 1);
        // The contact c belongs to the third row, which proves that the stored name came from
        // there and not from a shortened earlier one.
        QCOMPARE(db::getSqlValue(QStringLiteral("select kh_lxr from jxc_khxx where kh_name=?"), {base}), QStringLiteral("c"));
    }

    // Cancelling the import's progress dialog keeps nothing of it.
    void cancelledImportKeepsNothing()
    {
        const QString path = writeBook(m_dir->filePath(QStringLiteral("cancel.xlsx")), supplierBook());
        TF_Ghsgl_Import w;
        w.show();
        QVERIFY(w.openFile(path));
        mdtest::click(&w, "btnNext");
        // The account set already holds a supplier, so the counts are taken beforehand and
        // compared afterwards instead of expecting zero.
        const int suppliers = mdtest::count(QStringLiteral("select count(*) from jxc_ghsxx"));
        const int ledger = mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk"));
        // The progress script has to be in place before the click, because the import runs to its
        // end inside it.
        ScriptedProgress progress;
        progress.cancelAt(4);
        mdtest::click(&w, "btnImport");
        QCOMPARE(m_prompter->lastText(), kOperationCancelledText);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ghsxx")), suppliers);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk")), ledger);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk_dj")), 0);
        // All six statuses are empty again, so no row claims a success that was undone.
        QCOMPARE(tableColumn(w.rowTable(), 3), QStringList(6, QString()));
        QVERIFY(!w.imported());

        // The rows are still staged and can be imported without going back a step. 丁厂 keeps its
        // tick in this test, so four suppliers are added: 甲厂, 丙厂, 丁厂 and 戊厂.
        mdtest::click(&w, "btnImport");
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ghsxx")), suppliers + 4);
    }

    // The trigger lets 好厂 with its opening of 10 through and fails on 坏厂, the second row. By then
    // there is something to undo in the supplier table as well as in the ledger.
    void databaseErrorUndoesTheWholeImport()
    {
        jxctest::addFailingTrigger(QStringLiteral("refuse_bad"), QStringLiteral("before insert on jxc_ghsxx"),
                                   QStringLiteral("new.ghs_name='坏厂'"));
        const QString path = writeBook(m_dir->filePath(QStringLiteral("ghs.xlsx")),
                                       {{"供货商名称", "期初应付"}, {"好厂", "10"}, {"坏厂", ""}, {"又一厂", ""}});
        PartnerImport import(PartnerKind::Supplier);
        import.open(path);
        import.stage(true);
        // The exception is caught and noted, so that the state it leaves behind can still be
        // checked.
        bool failed = false;
        try {
            import.run();
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
        // The one remaining supplier is the one the account set starts with; 好厂 has gone with the
        // rollback.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ghsxx")), 1);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk")), 0);
        // This includes 好厂, which had been handled before the error.
        for (const PartnerImport::Row &r : import.rows()) {
            QCOMPARE(r.image, int(PartnerImport::Staged));
            QVERIFY(r.status.isEmpty());
        }
    }

    // Another workbook replaces the column map; each importer keeps its own
    // staged rows.
    void eachWorkbookBringsItsOwnMap()
    {
        // The two books differ in column count and in the position of the name column, so a map
        // left over from the first would show at once.
        const QString first = writeBook(m_dir->filePath(QStringLiteral("a.xlsx")),
                                        {{"供货商名称", "联系人", "联系电话", "联系地址"}, {"甲", "", "", ""}});
        const QString second = writeBook(m_dir->filePath(QStringLiteral("b.xlsx")), {{"名称", "供货商名称"}, {"x", "乙"}, {"y", "丙"}});
        PartnerImport import(PartnerKind::Supplier);
        import.open(first);
        QCOMPARE(import.stage(true), 1);
        import.open(second);
        QCOMPARE(import.columns().size(), 2);
        // Opening a workbook also drops the rows staged from the one before, and stage() has to be
        // called again.
        QVERIFY(import.rows().isEmpty());
        QCOMPARE(import.stage(true), 2);

        PartnerImport another(PartnerKind::Supplier);
        another.open(first);
        another.stage(true);
        QCOMPARE(another.run().imported, 1);
        // If staged rows were shared, staging the first book in the other importer would have
        // replaced 乙 and 丙 with 甲.
        QCOMPARE(import.rows().size(), 2);
        QCOMPARE(import.rows().first().name, QStringLiteral("乙"));
        QCOMPARE(import.rows().first().image, int(PartnerImport::Staged));
    }

    // The two cases are refused at different moments: plain text already when the file is opened,
    // a workbook without a name column only on the way through the steps.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("content");  // '' for a workbook without a name column
        QTest::addColumn<QString>("text");
        QTest::newRow("not a workbook") << "plain text" << kImportNoExcelText;
        QTest::newRow("no name column") << QString() << kImportNoDataText;
    }
    void refusedFiles()
    {
        QFETCH(QString, content);
        QFETCH(QString, text);
        QString path = m_dir->filePath(QStringLiteral("book.xlsx"));
        if (content.isEmpty()) {
            writeBook(path, {{"联系人"}, {"甲"}});
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        }
        TF_Khgl_Import w;
        w.show();
        const bool opened = w.openFile(path);
        // A workbook without a name column opens normally, so the test goes on to the import.
        // Comparing the whole list of texts below proves that exactly one message appears along
        // the way.
        if (opened) {
            mdtest::click(&w, "btnNext");
            mdtest::click(&w, "btnImport");
        }
        QCOMPARE(opened, content.isEmpty());
        QCOMPARE(m_prompter->texts(), QStringList{text});
        // The only customer is the one the account set starts with.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_khxx")), 1);
    }

    // Each show starts at step 1 with an empty column map.
    void showStartsAfresh()
    {
        const QString path = writeBook(m_dir->filePath(QStringLiteral("ghs.xlsx")), supplierBook());
        TF_Ghsgl w;
        mdtest::ScriptedDialogs dialogs;
        // The handlers are queued before the clicks, one for each dialog shown. The first leaves
        // its dialog at step 2 with a filled column map, so that the second has something that
        // must have been reset.
        dialogs.then([&](QDialog *d) {
            auto *window = static_cast<PartnerImportWindow *>(d);
            QVERIFY(window->openFile(path));
            mdtest::click(d, "btnNext");
        });
        dialogs.then([](QDialog *d) {
            auto *window = static_cast<PartnerImportWindow *>(d);
            QVERIFY(!window->isStep2());
            QCOMPARE(window->columnTable()->rowCount(), 0);
            QVERIFY(window->importer().columns().isEmpty());
        });
        w.show();
        mdtest::click(&w, "btnImport");
        mdtest::click(&w, "btnImport");
        // The names also confirm that both dialogs were import windows, which the static_cast in
        // the handlers relies on.
        QCOMPARE(dialogs.shown, (QStringList{"TF_Ghsgl_Import", "TF_Ghsgl_Import"}));
    }

    // The shipped templates carry the headers of the field map, so opening
    // one maps every column.
    void shippedTemplatesCarryTheMapHeaders_data()
    {
        // The kind travels as an int and is cast back in the test, so no metatype declaration for
        // PartnerKind is needed here.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("suppliers") << int(PartnerKind::Supplier) << "供货商模板.xlsx";
        QTest::newRow("customers") << int(PartnerKind::Customer) << "客户模板.xlsx";
    }
    void shippedTemplatesCarryTheMapHeaders()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        // The braces matter: with parentheses, the line would declare a function taking a
        // PartnerKind named kind instead of creating an object.
        PartnerImport import{PartnerKind(kind)};
        // Only the end of the path is compared, because its beginning depends on where the program
        // runs. The file itself is then opened from the source tree.
        QVERIFY(import.templatePath().endsWith(QStringLiteral("/模板文件/") + file));
        import.open(QStringLiteral(JXC_SOURCE_DIR "/模板文件/") + file);
        QStringList headers;
        for (const PartnerImport::Field &f : import.fields())
            headers << f.name;
        QStringList read;
        for (const PartnerImport::Column &c : import.columns()) {
            read << c.header;
            // The header is passed as the failure message, so a mismatch names the column
            // concerned.
            QVERIFY2(c.sele && !c.fieldId.isEmpty(), qPrintable(c.header));
        }
        // Comparing the lists checks the order and the completeness of the headers, not just that
        // each one is known.
        QCOMPARE(read, headers);
        // A template holds headers but no partner rows, so nothing is staged.
        QCOMPARE(import.stage(true), 0);
    }
};

JXC_TEST_CLASS(PartnerImportTest)
#include "tst_partnerimport.moc"
