// Workbook imports into documents: the purchase receipt's and the sale's
// row tests and commit, the count's, the claim of the window's number, the
// shipped templates, and the import dialog's steps and keys.
#include "testregistry.h"

#include "fixture.h"

#include "core/context.h"
#include "core/db.h"
#include "core/params.h"
#include "core/prompt.h"
#include "docframe/docimport.h"
#include "docframe/docimportdialog.h"
#include "docframe/docwindow.h"
#include "sheet/sheetwriter.h"
#include "ui/datagrid.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;

namespace {

void login(const QString &name = QStringLiteral("admin"))
{
    ctx().reset();
    ctx().gAdminName = name;
    ctx().gAdminSn = QStringLiteral("100001");
    ctx().gRoleSn = QStringLiteral("100001");
    loadParameters();
    ctx().gShowCostPrice = true;
    ctx().gShowSalePrice = true;
}

void seed()
{
    const char *goods[][3] = {{"G1", "金龙鱼食用油", "10"}, {"G2", "康师傅方便面", "20"}, {"G'3", "引号商品", "3"},
                              {"G4", "四号", "4"},          {"G5", "五号", "5"},          {"00000000", "差额", "0"}};
    for (const auto &g : goods)
        db::execSql("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gc_sn,g_jy,g_kc,g_pjjj,g_jj,g_sj) values "
                    "(?,?,'','个','1000',0,0,?,?,?)",
                    {QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromLatin1(g[2]),
                     QString::fromLatin1(g[2]), QString::fromLatin1(g[2])});
    // Stock of the main warehouse: G1 5 at 1.333, G2 2 at 20; G4 none.
    db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_zje) values ('G1','100001',5,1.333,6.665)");
    db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_zje) values ('G2','100001',2,20,40)");
    db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_zje) values ('G5','100001',1,5,5)");
}

// A workbook of a caption row and `rows` (number-looking cells as numbers).
QString workbook(const QString &folder, const QString &name, const QList<QStringList> &rows)
{
    const QString path = folder + QLatin1Char('/') + name;
    sheet::SheetWriter w(path);
    w.writeText(0, 0, QStringLiteral("标题"));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            bool ok = false;
            const double v = rows.at(r).at(c).toDouble(&ok);
            if (ok)
                w.writeNumber(r + 1, c, v);
            else if (!rows.at(r).at(c).isEmpty())
                w.writeText(r + 1, c, rows.at(r).at(c));
        }
    // A closing cell past the rows keeps a blank row inside the range.
    w.writeText(rows.size() + 1, 0, QStringLiteral("G5"));
    w.writeNumber(rows.size() + 1, 2, 5);
    w.writeNumber(rows.size() + 1, 3, 1);
    w.writeNumber(rows.size() + 1, 4, 1);
    w.close();
    return path;
}

QStringList rowsText(const DocImport &imp)
{
    QStringList out;
    for (const ImportRow &r : imp.rows())
        out << r.goods + QLatin1Char('|') + QString::number(r.status) + QLatin1Char('|') + r.note;
    return out;
}

QStringList lines(const QString &sql, int columns)
{
    QStringList out;
    QSqlQuery q = db::run(sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < columns; ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TestDocImport : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        login();
        seed();
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    void documentRows_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<QStringList>("expected");  // goods|status|note per row, in sheet order
        // Sheet rows (purchase: goods, name, price, quantity, remark; sales:
        // goods, name, price, discount, quantity, remark) are built in the test.
        QTest::newRow("purchase") << false
                                  << QStringList{"G1|0|可顺利导入",          "G2|1|商品名称和编号不一致",
                                                 "NOPE|2|商品不存在",        "00000000|2|商品不存在",
                                                 "G'3|0|可顺利导入",         "G4|2|数量不能为空",
                                                 "G4|2|该商品已存在",        "G4|2|该商品已存在",
                                                 "X1|2|数量必须是数字",      "G1|2|该商品已存在",
                                                 "|2|数量不能为空",          "G5|0|可顺利导入"};
        QTest::newRow("sales") << true
                               << QStringList{"G1|0|可顺利导入",         "G2|0|商品名称和编号不一致",
                                              "NOPE|2|商品不存在",       "00000000|2|商品不存在",
                                              "G'3|0|可顺利导入",        "G4|2|数量不能为空",
                                              "G4|2|该商品已存在",       "G4|2|该商品已存在",
                                              "X1|2|数量必须是数字",     "G1|2|该商品已存在",
                                              "|2|单价不能为空",         "G5|0|可顺利导入"};
    }
    void documentRows()
    {
        QFETCH(bool, sales);
        QFETCH(QStringList, expected);
        // Columns: goods, name, price, [discount,] quantity, remark.
        auto row = [sales](const QString &g, const QString &n, const QString &p, const QString &d, const QString &q,
                           const QString &r) {
            return sales ? QStringList{g, n, p, d, q, r} : QStringList{g, n, p, q, r};
        };
        QList<QStringList> rows{row("G1", "金龙鱼食用油", "10", "0.8", "2", "第一行"),
                                row("G2", "别的名字", "20", "", "1", ""),
                                row("NOPE", "", "1", "", "1", ""),
                                row("00000000", "差额", "1", "", "1", ""),
                                row("G'3", "引号商品", "3", "打折", "4", ""),
                                row("G4", "四号", "4", "", "", ""),
                                row("G4", "四号", "4", "", "0", ""),
                                row("G4", "四号", "4", "", "-1", ""),
                                row("X1", "", "", "", "abc", ""),
                                row("G1", "金龙鱼食用油", "10", "", "1", ""),
                                QStringList()};
        const QString path = workbook(m_set->folder(), QStringLiteral("rows.xlsx"), rows);
        const DocWindowDef def = baseWindow(sales ? QStringLiteral("TF_Spxs") : QStringLiteral("TF_Cgjh"));
        DocImport imp(sales ? ImportKind::Sales : ImportKind::Purchase, def.kind());
        DocEntry entry(def.kind());
        const QString number = entry.activate(QDate::currentDate());
        QVERIFY(imp.read(path, {number, QDate::currentDate(), QStringLiteral("100001")}));
        QStringList got = rowsText(imp);
        // Where the zero and negative quantities stand, the duplicate wins.
        QCOMPARE(got, expected);
        QCOMPARE(imp.counters().read, 12);
        QCOMPARE(imp.counters().refused, 8);
        // A reading writes nothing.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_tempspxf"), QString("0"));

        m_prompter->clear();
        const DocImport::CommitResult r = imp.commit(entry, QDate::currentDate());
        QVERIFY(r.done);
        QCOMPARE(r.number, number);
        QString summary = "导入完毕\r\n\r\n共12条记录\r\n\r\n成功导入4条\r\n\r\n失败8条\r\n\r\n重复的商品不能导入！";
        QCOMPARE(m_prompter->lastText(), summary);
        if (sales)
            QCOMPARE(lines("select g_sn,ls_sl,ls_dj,ls_dzl,ls_zje,ls_zhje,ls_cbj,ls_zcb,coalesce(t_zp,''),t_ph,gl_djh="
                           "'" + number + "' from jxc_lsxssp order by id", 11),
                     QStringList({"G1|2.0|10.0|0.8|16.0|16.0|1.333|2.666||第一行|1", "G2|1.0|20.0|1.0|20.0|20.0|20.0|20.0|||1",
                                  "G'3|4.0|3.0|1.0|12.0|12.0|3.0|12.0|||1", "G5|1.0|5.0|1.0|5.0|5.0|5.0|5.0|||1"}));
        else
            QCOMPARE(lines("select g_sn,jh_sl,jh_dj,jh_zje,t_ph,a_name from jxc_jhsp order by id", 6),
                     QStringList({"G1|2.0|10.0|20.0|第一行|admin", "G2|1.0|20.0|20.0||admin", "G'3|4.0|3.0|12.0||admin",
                                  "G5|1.0|5.0|5.0||admin"}));
        // The staged rows and counters went with the commit: F5 again answers no data.
        imp.commit(entry, QDate::currentDate());
        QCOMPARE(m_prompter->lastText(), QString("模板中没有数据，不能进行导入操作！"));
    }

    void roundingAndEmptyPrice()
    {
        // Purchase with cs_zjews on and 2 decimals: 1.005 × 1 is 1.01; an
        // empty price is 0. Sales with cs_zjews: amounts to 2 decimals, the
        // unrounded amount kept in ls_zhje; an empty discount is 1.
        db::execSql("update jxc_xtcs set cs_zjews=1, cs_jews=2");
        loadParameters();
        const QString path = workbook(m_set->folder(), "p.xlsx",
                                      {{"G1", "金龙鱼食用油", "1.005", "1", ""}, {"G2", "康师傅方便面", "", "3", ""}});
        DocWindowDef def = baseWindow(QStringLiteral("TF_Cgjh"));
        DocImport imp(ImportKind::Purchase, def.kind());
        QVERIFY(imp.read(path, {QString(), QDate::currentDate(), QStringLiteral("100001")}));
        QCOMPARE(imp.rows().at(0).amount, 1.01);
        QCOMPARE(imp.rows().at(1).status, 0);
        QCOMPARE(imp.rows().at(1).amount, 0.0);

        const QString s = workbook(m_set->folder(), "s.xlsx", {{"G1", "金龙鱼食用油", "3.335", "", "1", ""}});
        DocWindowDef sd = baseWindow(QStringLiteral("TF_Spxs"));
        DocImport si(ImportKind::Sales, sd.kind());
        DocEntry e(sd.kind());
        e.activate(QDate::currentDate());
        QVERIFY(si.read(s, {e.number(), QDate::currentDate(), QStringLiteral("100001")}));
        QCOMPARE(si.rows().at(0).discount, 1.0);
        si.commit(e, QDate::currentDate());
        QCOMPARE(lines("select ls_zje,ls_zhje,ls_zcb from jxc_lsxssp where g_sn='G1'", 3), QStringList{"3.34|3.335|1.33"});
    }

    void numberHeldByAnotherOperatorMoves()
    {
        const DocWindowDef def = baseWindow(QStringLiteral("TF_Cgjh"));
        DocEntry entry(def.kind());
        const QString number = entry.activate(QDate::currentDate());
        // Another operator composes under the same number.
        db::execSql("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_dj,jh_zje,a_name) values (?,'G2',1,1,1,'other')", {number});
        const QString path = workbook(m_set->folder(), "p.xlsx", {{"G1", "金龙鱼食用油", "2", "1", ""}});
        DocImport imp(ImportKind::Purchase, def.kind());
        QVERIFY(imp.read(path, {number, QDate::currentDate(), QStringLiteral("100001")}));
        const DocImport::CommitResult r = imp.commit(entry, QDate::currentDate());
        QVERIFY(r.number != number);
        QCOMPARE(entry.number(), r.number);
        QCOMPARE(db::getSqlValue("select gl_djh from jxc_jhsp where a_name='admin'"), r.number);
        QCOMPARE(db::getSqlValue("select count(*) from jxc_jhsp where gl_djh=?", {number}), QString("1"));
    }

    void twoOperatorsImportAtOnce()
    {
        const DocWindowDef def = baseWindow(QStringLiteral("TF_Cgjh"));
        DocImport a(ImportKind::Purchase, def.kind());
        DocImport b(ImportKind::Purchase, def.kind());
        QVERIFY(a.read(workbook(m_set->folder(), "a.xlsx", {{"G1", "金龙鱼食用油", "1", "1", ""}}), {}));
        login(QStringLiteral("other"));
        QVERIFY(b.read(workbook(m_set->folder(), "b.xlsx", {{"G2", "康师傅方便面", "1", "1", ""}}), {}));
        QCOMPARE(rowsText(a).first(), QString("G1|0|可顺利导入"));
        QCOMPARE(rowsText(b).first(), QString("G2|0|可顺利导入"));
        QCOMPARE(a.rows().size(), 2);
        QCOMPARE(b.rows().size(), 2);
    }

    void damagedFileAndXls()
    {
        const QString bad = m_set->folder() + "/bad.xlsx";
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        const DocWindowDef def = baseWindow(QStringLiteral("TF_Cgjh"));
        DocImport imp(ImportKind::Purchase, def.kind());
        QVERIFY(!imp.read(bad, {}));
        QCOMPARE(m_prompter->lastText(), QString("您没有安装Excel或导入文件不是Excel，不能进行导入操作！"));
        // The committed .xls fixture (made by tests/fixtures/sheet/make_xls_fixtures.py).
        QVERIFY(imp.read(QStringLiteral(JXC_SOURCE_DIR "/tests/fixtures/sheet/import.xls"), {}));
        QCOMPARE(rowsText(imp), QStringList({"G1|0|可顺利导入", "G2|2|数量必须是数字"}));
    }

    void countRows()
    {
        const DocWindowDef def = baseWindow(QStringLiteral("TF_Kcpd"));
        DocEntry entry(def.kind());
        const QString number = entry.activate(QDate::currentDate());
        // G2 is already on the count.
        db::execSql("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,pd_dj,pd_zje,a_name) values (?,'G2',2,2,20,0,'admin')",
                    {number});
        const QString path = m_set->folder() + "/count.xlsx";
        {
            sheet::SheetWriter w(path);
            const QList<QStringList> rows{{"3", "G1"}, {"1", "G4"}, {"1", "NOPE"}, {"-1", "G5"}, {"", "G5"},
                                          {"x", "G5"}, {"0", "G5"}, {"2", "G1"},  {"1", "G2"}};
            w.writeText(0, 0, "盘点数量");
            w.writeText(0, 1, "商品编号");
            for (int r = 0; r < rows.size(); ++r) {
                bool ok = false;
                const double v = rows[r][0].toDouble(&ok);
                if (ok)
                    w.writeNumber(r + 1, 0, v);
                else if (!rows[r][0].isEmpty())
                    w.writeText(r + 1, 0, rows[r][0]);
                w.writeText(r + 1, 1, rows[r][1]);
            }
            w.close();
        }
        DocImport imp(ImportKind::Count, def.kind());
        QVERIFY(imp.read(path, {number, QDate::currentDate(), QStringLiteral("100001")}));
        QCOMPARE(rowsText(imp), QStringList({"G1|0|可顺利导入", "G4|2|当前仓库中不存在该商品",
                                             "NOPE|2|当前仓库中不存在该商品", "G5|2|数量不能为负数",
                                             "G5|2|该商品已存在", "G5|2|该商品已存在", "G5|2|该商品已存在",
                                             "G1|2|该商品已存在", "G2|2|该商品已存在"}));
        imp.commit(entry, QDate::currentDate());
        QCOMPARE(m_prompter->lastText(), QString("导入完毕\r\n\r\n共9条记录\r\n\r\n成功导入1条\r\n\r\n失败8条"));
        QCOMPARE(lines("select g_sn,pd_sl,kc_sl,pd_dj,pd_zje from jxc_kcpdsp where g_sn='G1'", 5),
                 QStringList{"G1|3.0|5.0|1.333|-2.67"});

        // A zero quantity is imported.
        const QString zero = m_set->folder() + "/zero.xlsx";
        {
            sheet::SheetWriter w(zero);
            w.writeText(0, 0, "盘点数量");
            w.writeNumber(1, 0, 0);
            w.writeText(1, 1, "G5");
            w.close();
        }
        QVERIFY(imp.read(zero, {number, QDate::currentDate(), QStringLiteral("100001")}));
        QCOMPARE(rowsText(imp), QStringList{"G5|0|可顺利导入"});
        imp.commit(entry, QDate::currentDate());
        QCOMPARE(lines("select pd_sl,kc_sl,pd_zje from jxc_kcpdsp where g_sn='G5'", 3), QStringList{"0.0|1.0|-5.0"});
    }

    void shippedTemplates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("purchase") << int(ImportKind::Purchase) << QStringList{"商品编号", "商品名称", "单价", "数量", "备注"};
        QTest::newRow("sales") << int(ImportKind::Sales)
                               << QStringList{"商品编号", "商品名称", "单价", "折扣", "数量", "备注"};
        QTest::newRow("count") << int(ImportKind::Count) << QStringList{"盘点数量", "商品编号"};
    }
    void shippedTemplates()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, captions);
        const DocWindowDef def = baseWindow(QStringLiteral("TF_Cgjh"));
        DocImport imp(ImportKind(kind), def.kind());
        const QString shipped = QStringLiteral(JXC_SOURCE_DIR "/") + imp.templateFile();
        if (qEnvironmentVariableIsSet("JXC_WRITE_TEMPLATES"))
            imp.writeTemplate(shipped);
        QVERIFY2(QFile::exists(shipped), qPrintable(shipped));
        QCOMPARE(sheet::readFirstSheet(shipped).header, captions);
        // The template as the program writes it is the one shipped.
        const QString written = m_set->folder() + "/t.xlsx";
        imp.writeTemplate(written);
        QCOMPARE(sheet::readFirstSheet(written).header, captions);
    }

    void dialogSteps()
    {
        DocWindowDef def = baseWindow(QStringLiteral("TF_Cgjh"));
        DocWindow w(def);
        DocImportDialog d(w, ImportKind::Purchase);
        QCOMPARE(d.objectName(), QString("TF_Cgjh_Import"));
        QCOMPARE(d.step(), 1);
        QVERIFY(!d.nextButton()->isEnabled());
        const QString path = workbook(m_set->folder(), "d.xlsx", {{"G1", "金龙鱼食用油", "2", "1", ""}});
        QVERIFY(d.readFile(path));
        QVERIFY(d.nextButton()->isEnabled());
        d.btnNext3Click();
        QCOMPARE(d.step(), 2);
        QCOMPARE(d.rowsGrid()->rowCount(), 2);
        QCOMPARE(d.rowsGrid()->text(0, "zt"), QString("√"));
        // "上一步" sets the counters back: F5 then finds no data.
        d.findChild<QPushButton *>("btnPrev4")->click();
        QCOMPARE(d.step(), 1);
        QTest::keyClick(&d, Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), QString("模板中没有数据，不能进行导入操作！"));
        // F5 on step 1 right after a reading commits.
        QVERIFY(d.readFile(path));
        QTest::keyClick(&d, Qt::Key_F5);
        QVERIFY(m_prompter->lastText().startsWith("导入完毕"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_jhsp where gl_djh=?", {w.number()}), QString("2"));
    }
};

JXC_TEST_CLASS(TestDocImport)
#include "tst_docimport.moc"
