// The report designer window TF_Bbsj: its eight groups and 115 buttons,
// each opening its template of report/ from disk in the designer with the
// print dataset bound; a missing template opens empty and saves where the
// button looks for it.
//
// With JXC_SHOT_DIR set, the look test saves bbsj.png there.
#include "testregistry.h"

#include "admin/bbsj.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "report/designer.h"
#include "report/printdata.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace jxc;
using namespace jxc::admin;
using namespace jxc::report;

namespace {

// One expected button. Group and caption hold Chinese text and are read with fromUtf8; the object
// name and file are plain ASCII and read with fromLatin1. The order of the rows counts too,
// because buttonOrder() derives the expected order of each group from it.
struct ButtonRow {
    const char *group;
    const char *objectName;
    const char *caption;
    // The bare file name, to which reportTemplatePath() adds the folder. It cannot be derived from
    // the button's name: btnCgjh opens cgjh.fr3, but btnKcbjb opens sjtxkc.fr3 and btnPlanmxb
    // opens planhzb.fr3.
    const char *file;
};

// group, button, caption, template: as the window lists them, in order.
const ButtonRow kButtons[] = {
        {"表单类", "btnCgjh", "采购入库单", "cgjh.fr3"},
        {"表单类", "btnCgth", "采购退货单", "cgth.fr3"},
        {"表单类", "btnScrkd", "生产入库单", "scrkd.fr3"},
        {"表单类", "btnSctkd", "次品返工单", "sctkd.fr3"},
        {"表单类", "btnSpxs", "商品销售单", "spxs.fr3"},
        {"表单类", "btnXsth", "顾客退货单", "xsth.fr3"},
        {"表单类", "btnBmlyd", "部门领用单", "bmlyd.fr3"},
        {"表单类", "btnBmthd", "部门退回单", "bmthd.fr3"},
        {"表单类", "btnSpxs4", "销售单(不含售价)", "spxs4.fr3"},
        {"表单类", "btnXsth4", "顾客退货单(不含售价)", "xsth4.fr3"},
        {"表单类", "btnCgjh2", "采购入库单(无进价)", "cgjh2.fr3"},
        {"表单类", "btnCgth2", "采购退货单(无进价)", "cgth2.fr3"},
        {"表单类", "btnCpjgd", "产品加工单", "cpjgd.fr3"},
        {"表单类", "btnPlan", "生产计划单", "plan.fr3"},
        {"表单类", "btnCpjgd2", "产品加工单(无进价)", "cpjgd2.fr3"},
        {"入库管理类", "btnCgjhdsh", "待审核采购单", "cgjhdsh.fr3"},
        {"入库管理类", "btnCgjhdjb", "采购入库单据表", "cgjhdjb.fr3"},
        {"入库管理类", "btnCgjhhzb", "采购入库汇总表", "cgjhhzb.fr3"},
        {"入库管理类", "btnCgjhmxb", "采购入库明细表", "cgjhmxb.fr3"},
        {"入库管理类", "btnCgthdsh", "采购退货待审核", "cgthdsh.fr3"},
        {"入库管理类", "btnCgthdjb", "采购退货单据表", "cgthdjb.fr3"},
        {"入库管理类", "btnCgthhzb", "采购退货汇总表", "cgthhzb.fr3"},
        {"入库管理类", "btnCgthmxb", "采购退货明细表", "cgthmxb.fr3"},
        {"入库管理类", "btnScrkdsh", "生产入库待审核", "scrkdsh.fr3"},
        {"入库管理类", "btnScrkdjb", "生产入库单据表", "scrkdjb.fr3"},
        {"入库管理类", "btnScrkhzb", "生产入库汇总表", "scrkhzb.fr3"},
        {"入库管理类", "btnScrkmxb", "生产入库明细表", "scrkmxb.fr3"},
        {"入库管理类", "btnSctkdsh", "生产退库待审核", "sctkdsh.fr3"},
        {"入库管理类", "btnSctkdjb", "生产退库单据表", "sctkdjb.fr3"},
        {"入库管理类", "btnSctkhzb", "生产退库汇总表", "sctkhzb.fr3"},
        {"入库管理类", "btnSctkmxb", "生产退库明细表", "sctkmxb.fr3"},
        {"入库管理类", "btnRktjb", "入库统计表", "rktjb.fr3"},
        {"入库管理类", "btnThtjb", "退货统计表", "thtjb.fr3"},
        {"入库管理类", "btnScrkd2", "生产入库单(无单价)", "scrkd2.fr3"},
        {"入库管理类", "btnSctkd2", "次品返工单(无单价)", "sctkd2.fr3"},
        {"往来账款类", "btnYskdjb", "应收款登记表", "yskdj.fr3"},
        {"往来账款类", "btnSkdjb", "收款登记表", "ysksk.fr3"},
        {"往来账款类", "btnYshzb", "应收款汇总表", "yskglhzb.fr3"},
        {"往来账款类", "btnYfkdjb", "应付款登记表", "yfkdj.fr3"},
        {"往来账款类", "btnFkdjb", "付款登记表", "yfkfk.fr3"},
        {"往来账款类", "btnYfkhzb", "应付款汇总表", "yfkglhzb.fr3"},
        {"往来账款类", "btnYskmxb", "应收款明细表", "yskmxb.fr3"},
        {"往来账款类", "btnYfkmxb", "应付款明细表", "yfkmxb.fr3"},
        {"往来账款类", "btnYsyfskd", "客户收款单", "ysyfskd.fr3"},
        {"往来账款类", "btnYsyfysk", "客户欠款单", "ysyfysk.fr3"},
        {"往来账款类", "btnYsyffkd", "供货商付款单", "ysyffkd.fr3"},
        {"往来账款类", "btnYsyfyfk", "欠款单", "ysyfyfk.fr3"},
        {"统计报表类", "btnJxcmxb", "进销存明细表", "jxcmxb.fr3"},
        {"统计报表类", "btnJxchzb", "进销存汇总表", "jxchzb.fr3"},
        {"统计报表类", "btnFhcbdjb", "发货成本单据表", "fhcbdjb.fr3"},
        {"统计报表类", "btnFhcbhzb", "发货成本汇总表", "fhcbhzb.fr3"},
        {"统计报表类", "btnXsmldjb", "销售毛利单据表", "xsmldjb.fr3"},
        {"统计报表类", "btnXsmlhzb", "销售毛利汇总表", "xsmlhzb.fr3"},
        {"统计报表类", "btnShdzd", "收货对账单", "shdzd.fr3"},
        {"统计报表类", "btnFhdzd", "发货对账单", "fhdzd.fr3"},
        {"统计报表类", "btnYwyxsdjb", "业务员销售明细单据表", "ywyxsdjb.fr3"},
        {"统计报表类", "btnYwyxshzb", "业务员销售汇总表", "ywyxshzb.fr3"},
        {"统计报表类", "btnYwyxsmxb", "业务员销售明细表", "ywyxsmxb.fr3"},
        {"统计报表类", "btnYwyxstc", "业务员提成", "ywyxstc.fr3"},
        {"库存管理类", "btnKcpddsh", "库存盘点待审核", "kcpddsh.fr3"},
        {"库存管理类", "btnKcpddjb", "库存盘点单据表", "kcpddjb.fr3"},
        {"库存管理类", "btnKcpdmxb", "库存盘点明细表", "kcpdmxb.fr3"},
        {"库存管理类", "btnKcbjb", "库存报警表", "sjtxkc.fr3"},
        {"库存管理类", "btnKccx", "库存查询表", "kccx.fr3"},
        {"库存管理类", "btnKcpdd", "库存盘点单", "kcpdd.fr3"},
        {"库存管理类", "btnKcdbd", "库存调拨单", "kcdbd.fr3"},
        {"库存管理类", "btnKcdbdsh", "库存调拨待审核", "kcdbdsh.fr3"},
        {"库存管理类", "btnKcdbdjb", "库存调拨单据表", "kcdbdjb.fr3"},
        {"库存管理类", "btnKcdbhzb", "库存调拨汇总表", "kcdbhzb.fr3"},
        {"库存管理类", "btnKcdbmxb", "库存调拨明细表", "kcdbmxb.fr3"},
        {"库存管理类", "btnKcdbd2", "库存调拨单(预设售价)", "kcdbd2.fr3"},
        {"库存管理类", "btnBsby", "商品报损报溢单", "bsby.fr3"},
        {"库存管理类", "btnBsby2", "商品报损报溢单(无进价)", "bsby2.fr3"},
        {"系统设置类", "btnSpxx", "商品信息表", "spxx.fr3"},
        {"系统设置类", "btnGhsxx", "供货商信息表", "ghsxx.fr3"},
        {"系统设置类", "btnKhxx", "客户信息表", "khxx.fr3"},
        {"系统设置类", "btnCkxxb", "仓库信息表", "ckxxb.fr3"},
        {"系统设置类", "btnYgxxb", "员工信息表", "ygxxb.fr3"},
        {"系统设置类", "btnGoodsprice", "商品标价签", "goodsprice.fr3"},
        {"出库管理类", "btnSpxsdsh", "待审核销售单", "spxsdsh.fr3"},
        {"出库管理类", "btnSpxsdjb", "商品销售据表", "spxsdjb.fr3"},
        {"出库管理类", "btnSpxshzb", "商品销售汇总表", "spxshzb.fr3"},
        {"出库管理类", "btnSpxsmxb", "商品销售明细表", "spxsmxb.fr3"},
        {"出库管理类", "btnXsthdsh", "顾客退货待审核", "xsthdsh.fr3"},
        {"出库管理类", "btnXsthdjb", "顾客退货单据表", "xsthdjb.fr3"},
        {"出库管理类", "btnXsthhzb", "顾客退货汇总表", "xsthhzb.fr3"},
        {"出库管理类", "btnXsthmxb", "顾客退货明细表", "xsthmxb.fr3"},
        {"出库管理类", "btnBmlydsh", "部门领用待审核", "bmlydsh.fr3"},
        {"出库管理类", "btnBmlydjb", "部门领用单据表", "bmlydjb.fr3"},
        {"出库管理类", "btnBmlyhzb", "部门领用汇总表", "bmlyhzb.fr3"},
        {"出库管理类", "btnBmlymxb", "部门领用明细表", "bmlymxb.fr3"},
        {"出库管理类", "btnBmthdsh", "部门退回待审核", "bmthdsh.fr3"},
        {"出库管理类", "btnBmthdjb", "部门退回单据表", "bmthdjb.fr3"},
        {"出库管理类", "btnBmthhzb", "部门退回汇总表", "bmthhzb.fr3"},
        {"出库管理类", "btnBmthmxb", "部门退回明细表", "bmthmxb.fr3"},
        {"出库管理类", "btnCktjb", "出库统计表", "cktjb.fr3"},
        {"出库管理类", "btnTktjb", "退库统计表", "tktjb.fr3"},
        {"出库管理类", "btnBmlyzhb", "部门领用综合表", "bmlyzhb.fr3"},
        {"出库管理类", "btnBmlyd2", "部门领用单(无单价)", "bmlyd2.fr3"},
        {"出库管理类", "btnBmthd2", "部门退回单(无单价)", "bmthd2.fr3"},
        {"生产加工类", "btnCpjgdjb", "产品查询单据表", "cpjgdjb.fr3"},
        {"生产加工类", "btnCpjghzb", "产品查询汇总表", "cpjghzb.fr3"},
        {"生产加工类", "btnCpjgplmxb", "配料信息明细表", "cpjgpldjb.fr3"},
        {"生产加工类", "btnCpjgscb", "部门加工生产表", "cpjgscb.fr3"},
        {"生产加工类", "btnCpjgplhzb", "配料信息汇总表", "cpjgplhzb.fr3"},
        {"生产加工类", "btnCpjgdsh", "待审核产品加工", "cpjgdsh.fr3"},
        {"生产加工类", "btnCpjgcpb", "部门加工产品表", "cpjgcpb.fr3"},
        {"生产加工类", "btnCpjggzmxb", "计件工资明细表", "cpjggzmxb.fr3"},
        {"生产加工类", "btnCpjggzhzb", "计件工资汇总表", "cpjggzhzb.fr3"},
        {"生产加工类", "btnPlandsh", "待审核计划单", "plandsh.fr3"},
        {"生产加工类", "btnPlandjb", "生产计划单据表", "plandjb.fr3"},
        {"生产加工类", "btnCpjgclb", "部门加工材料表", "cpjgclb.fr3"},
        {"生产加工类", "btnPlanmxb", "生产计划明细表", "planhzb.fr3"},
        {"生产加工类", "btnPlanplhzb", "生产计划配料汇总表", "planplhzb.fr3"},
        {"生产加工类", "btnPlanplmxb", "生产计划配料明细表", "planpldjb.fr3"},
};

// The group titles in the order TF_Bbsj::groups() has to return them. buttonOrder() looks up boxes
// and rows by these texts, so a title must be spelled exactly as in kButtons.
const char *const kGroups[] = {"表单类", "入库管理类", "往来账款类", "统计报表类",
                               "库存管理类", "系统设置类", "出库管理类", "生产加工类"};

// The templates in the source tree, with the path fixed at compile time. The tests only read here;
// whatever they save or delete is in the copy under m_dir.
QString shippedReports() { return QStringLiteral(JXC_SOURCE_DIR "/report"); }

// What the designer held when a button ran it.
struct Opened {
    QString fileName;
    QString proposedPath;
    QString name;
    // Stays 0 when the template is missing; a template read from disk has to give more.
    int bands = 0;
    QStringList datasets;
    // The fields the designer offers for frxDBDataset1, the dataset a print fills.
    QStringList printFields;
    // The report as it was opened, taken before m_then runs, so edits made during the same click
    // are not in it.
    QByteArray xml;
};

} // namespace

// Clicks the window's buttons without a designer on screen. init() installs a runner that receives
// the loaded designer, records its state in m_opened and then lets m_then act on it as the
// operator would. The buttons work on a copy of the templates in a temporary program folder, so a
// test may save over them or remove them.
class TestBbsj : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // One entry for each click of the running test, in click order: at(1) is what the second click
    // opened.
    QList<Opened> m_opened;
    // What the operator does in the designer at the next click; null means only record and close.
    // It returns void because the steps use QVERIFY, which leaves the enclosing function with a
    // plain return.
    std::function<void(ReportDesigner &)> m_then;

    // Must be the folder where reportTemplatePath() looks once m_dir is the program folder, hence
    // the fixed name "report".
    QString reportFolder() const { return m_dir.filePath(QStringLiteral("report")); }

    // Puts every shipped template back as it came. Tests that depend on unchanged files call it
    // first, so they do not depend on what an earlier test saved or removed.
    void copyTemplates()
    {
        // The old copy has to go first: QFile::copy() does not overwrite, so a second call would
        // fail on the first file that is still there.
        QDir(reportFolder()).removeRecursively();
        QDir().mkpath(reportFolder());
        for (const QString &f : QDir(shippedReports()).entryList({QStringLiteral("*.fr3")}, QDir::Files))
            QVERIFY(QFile::copy(shippedReports() + QLatin1Char('/') + f, reportFolder() + QLatin1Char('/') + f));
    }

private Q_SLOTS:
    // Runs once, before all tests. The program folder must be set before the first click, since
    // that is where the buttons look for their templates.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        db::setProgramFolder(m_dir.path());
        copyTemplates();
    }
    // The temporary folder is deleted together with m_dir, so the program folder must not go on
    // pointing at it after this class.
    void cleanupTestCase() { db::setProgramFolder(QString()); }

    // Runs before each test function and before each data row, so the checks for exactly one
    // opened designer count only that row's click.
    void init()
    {
        m_opened.clear();
        // A step left over from the previous test would otherwise act on this test's designers.
        m_then = nullptr;
        // The runner never shows the designer, so a mouseClick() returns only after the snapshot
        // and the step are done, and the test can check m_opened on the next line.
        setDesignerRunner([this](ReportDesigner &d) {
            Opened o;
            o.fileName = d.fileName();
            o.proposedPath = d.proposedPath();
            o.name = d.report().name;
            o.bands = d.bandCount();
            o.datasets = d.datasetNames();
            o.printFields = d.datasetFields(QStringLiteral("frxDBDataset1"));
            o.xml = d.report().toXml();
            // Recorded before the step runs: the entry shows what the click loaded, not what the
            // step made of it.
            m_opened.append(o);
            if (m_then)
                m_then(d);
        });
    }
    // The runner captures this object, so it is taken out after every test, also after a failed
    // one.
    void cleanup() { setDesignerRunner({}); }

    // Compares the totals; everyButtonOpensItsTemplate() checks the buttons one by one. Together
    // they also catch a button that the table does not list.
    void window()
    {
        TF_Bbsj w;
        QCOMPARE(w.windowTitle(), QStringLiteral("报表设计"));
        QVERIFY(w.isModal());
        QStringList groups;
        for (const char *g : kGroups)
            groups << QString::fromUtf8(g);
        QCOMPARE(TF_Bbsj::groups(), groups);
        QCOMPARE(int(TF_Bbsj::buttons().size()), int(std::size(kButtons)));
        // Counts every push button in the window, so even one outside the groups, such as a close
        // button, would break the match.
        QCOMPARE(int(w.findChildren<QPushButton *>().size()), int(std::size(kButtons)));
    }

    // Each button sits in its group under its caption and opens its template,
    // a file that ships with the program, read from the program's report
    // folder, with frxDBDataset1 bound.
    void everyButtonOpensItsTemplate_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("file");
        // The object name serves as the row's tag, so a failure names its button and a single one
        // can be run alone, for example everyButtonOpensItsTemplate:btnCgjh.
        for (const ButtonRow &b : kButtons)
            QTest::newRow(b.objectName) << QString::fromUtf8(b.group) << QString::fromLatin1(b.objectName)
                                        << QString::fromUtf8(b.caption) << QString::fromLatin1(b.file);
    }
    void everyButtonOpensItsTemplate()
    {
        QFETCH(QString, group);
        QFETCH(QString, objectName);
        QFETCH(QString, caption);
        QFETCH(QString, file);
        ScriptedPrompter prompter;
        // Looks in the source tree, not in the copy, so a template that is not there is reported
        // by name before the click is tried.
        QVERIFY2(QFile::exists(shippedReports() + QLatin1Char('/') + file), qPrintable(file + " is not shipped"));

        TF_Bbsj w;
        QPushButton *b = w.button(objectName);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        // The box has to be the button's direct parent; with a container widget between them the
        // cast would give null.
        auto *box = qobject_cast<QGroupBox *>(b->parentWidget());
        QVERIFY(box);
        QCOMPARE(box->title(), group);

        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(m_opened.size(), 1);
        const Opened &o = m_opened.first();
        QCOMPARE(o.fileName, reportTemplatePath(file));
        // The name stored with the report has to match its file: the one in cgjh.fr3 is called
        // cgjh.
        QCOMPARE(o.name + QStringLiteral(".fr3"), file);
        QVERIFY(o.bands > 0);
        // value(0) gives an empty string for an empty list, so a designer without datasets fails
        // the comparison instead of stopping the program.
        QCOMPARE(o.datasets.value(0), QStringLiteral("frxDBDataset1"));
        QVERIFY(o.printFields.contains(QStringLiteral("g_name")));
        // Opening a template that exists must not bring up any message.
        QVERIFY(prompter.records().isEmpty());
    }

    // Inside a group the buttons read down the first column, then the second.
    void buttonOrder()
    {
        TF_Bbsj w;
        // The layout gives the buttons their final positions only when the window is shown, and
        // the sort below relies on them.
        w.show();
        for (const char *g : kGroups) {
            QStringList expected;
            for (const ButtonRow &b : kButtons)
                if (QString::fromUtf8(b.group) == QString::fromUtf8(g))
                    expected << QString::fromUtf8(b.caption);
            QGroupBox *box = nullptr;
            for (QGroupBox *gb : w.findChildren<QGroupBox *>())
                if (gb->title() == QString::fromUtf8(g))
                    box = gb;
            QVERIFY(box);
            QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
            // findChildren() does not go by position, so the buttons are sorted by column and then
            // by row: one at x 10, y 50 comes before one at x 120, y 20. This needs all buttons of
            // a column to share the same x.
            std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) {
                return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
            });
            QStringList shown;
            for (QPushButton *b : buttons)
                shown << b->text();
            QCOMPARE(shown, expected);
        }
    }

    // Every click reads the file again: changes left unsaved are gone at the
    // next click; saved ones are there, in the very file a print loads.
    void eachClickReloadsFromDisk()
    {
        copyTemplates();
        ScriptedPrompter prompter;
        TF_Bbsj w;
        QPushButton *b = w.button(QStringLiteral("btnCgjh"));
        // Read before the first click, so it holds the template as it was before the save below.
        const QByteArray onDisk = [] {
            QFile f(reportTemplatePath(QStringLiteral("cgjh.fr3")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        // First click: change the title and close without saving.
        m_then = [](ReportDesigner &d) {
            QVERIFY(d.setObjectText(d.findText(QStringLiteral("采购入库单")), QStringLiteral("未保存的标题")));
            d.reject();
        };
        // reject() asks about the unsaved change while the click is still running, so the answer
        // must be queued beforehand.
        prompter.answer(PromptAnswer::No);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(prompter.records().size(), 1);

        // Second click: the original title has to be found again, which shows that the dropped
        // edit reached neither the file nor a report kept in the window. This time the change is
        // saved.
        m_then = [](ReportDesigner &d) {
            QVERIFY(!d.findText(QStringLiteral("未保存的标题")).isValid());
            QVERIFY(d.setObjectText(d.findText(QStringLiteral("采购入库单")), QStringLiteral("采购入库单（新）")));
            QVERIFY(d.save());
        };
        QTest::mouseClick(b, Qt::LeftButton);
        // Both snapshots were taken before their steps ran, so they are equal only if the second
        // click read the same unchanged template as the first.
        QVERIFY(m_opened.at(1).xml == m_opened.at(0).xml);

        // The third click only looks; otherwise the editing step would run once more.
        m_then = nullptr;
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(m_opened.at(2).xml.contains("采购入库单（新）"));
        // Loads the file by its path without the designer, to show that the saved title is on disk
        // and not just in the designer's memory.
        Report printed;
        QVERIFY(printed.load(reportTemplatePath(QStringLiteral("cgjh.fr3"))));
        QVERIFY(printed.toXml().contains("采购入库单（新）"));
        QVERIFY(printed.toXml() != onDisk);
        // Still only the question from the first click: saving to a known file and closing
        // afterwards ask nothing.
        QCOMPARE(prompter.records().size(), 1);
    }

    // A template missing from the program's report folder opens an empty
    // report without a message; saving it asks, proposing that very file.
    void missingTemplate()
    {
        copyTemplates();
        ScriptedPrompter prompter;
        QStringList proposals;
        // Stands in for the file dialog and accepts the proposed path, as an operator who just
        // confirms. Each proposal is noted, so the test also sees how often it was asked.
        ReportDesigner::setFileDialog([&](QWidget *, ReportDesigner::FileDialogKind, const QString &proposed) {
            proposals << proposed;
            return proposed;
        });
        const QString path = reportTemplatePath(QStringLiteral("sjtxkc.fr3"));
        // The check on remove() also proves that the template was there, so the empty report below
        // really comes from its absence.
        QVERIFY(QFile::remove(path));
        // The band gives the empty report some content; the snapshot was taken earlier and still
        // counts 0 bands.
        m_then = [](ReportDesigner &d) {
            d.addBand(BandType::ReportTitle);
            QVERIFY(d.save());
        };
        TF_Bbsj w;
        QTest::mouseClick(w.button(QStringLiteral("btnKcbjb")), Qt::LeftButton);
        ReportDesigner::setFileDialog({});
        QCOMPARE(m_opened.size(), 1);
        // The designer is not tied to a file, which is why save() has to ask for one.
        QVERIFY(m_opened.first().fileName.isEmpty());
        QCOMPARE(m_opened.first().bands, 0);
        // Asked exactly once, with the path the button reads, so the next click finds the saved
        // report.
        QCOMPARE(proposals, QStringList{path});
        QVERIFY(QFile::exists(path));
        QVERIFY(prompter.records().isEmpty());
    }

    // Checks that no caption is cut off, with 8 pixels to spare beside the text, and on request
    // leaves a picture for viewing.
    void look()
    {
        TF_Bbsj w;
        w.show();
        w.adjustSize();
        // Lets pending layout and paint events run, so the widths measured next are the final
        // ones.
        QCoreApplication::processEvents();
        // Every caption fits its button.
        for (QPushButton *b : w.findChildren<QPushButton *>())
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()) + 8, qPrintable(b->text()));
        // Drawn on every run, even when no picture is wanted; only the saving depends on the
        // variable.
        const QImage shot = w.grab().toImage();
        const QString dir = qEnvironmentVariable("JXC_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(shot.save(dir + QStringLiteral("/bbsj.png")));
        }
    }
};

// The .moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file.
JXC_TEST_CLASS(TestBbsj)
#include "tst_bbsj.moc"
