// The department box of the production windows' query tab: "所有部门"
// lists the documents of every department, a department narrows the
// document list, the goods summary and the ledger detail to its own.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"

#include "core/base/prompt.h"
#include "core/books/productionaudit.h"
#include "production/bmly.h"
#include "production/bmth.h"
#include "production/scrk.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"

#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

const QString kMain = QStringLiteral("100001");
// Must not clash with a department the ledger set already holds, because bookWithTwoDepartments
// inserts a row under this code.
const QString kWorkshop = QStringLiteral("100088");

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
QString numberOf(const char *prefix, int serial)
{
    // Adding the serial to 10000 keeps five digits up to serial 89999: "SC" with serial 1 on 5
    // March 2024 gives SC24030510001.
    return QString::fromLatin1(prefix) + QDate::currentDate().toString(QStringLiteral("yyMMdd"))
        + QString::number(10000 + serial);
}

// Two audited documents of the window's kind, each of G1, dated today: the
// first of department 100002, the second of the workshop.
std::unique_ptr<docframe::DocWindow> windowWithTwoDepartments(const QString &form)
{
    // Runs between the save and the audit, so the audit already finds the workshop's code on the
    // header. The table name is put into the text because SQL cannot bind one; the values are
    // bound.
    auto toWorkshop = [](const char *table, qint64 id) {
        db::execSql(QStringLiteral("update %1 set de_sn=? where id=?").arg(QLatin1String(table)), {kWorkshop, id});
    };
    // Receipts and rework returns share saveProduction and the table jxc_scrkd; the rework flag
    // alone tells them apart.
    if (form == QLatin1String("TF_Scrk") || form == QLatin1String("TF_Sctk")) {
        const bool rework = form == QLatin1String("TF_Sctk");
        // A posted receipt of 10 comes first, so that the two rework returns of 2 each have goods
        // to draw on. It takes number SC 1.
        if (rework)
            postProduction(numberOf("SC", 1), today(), kMain, false, {{"G1", 10, 5}});
        for (int i = 1; i <= 2; ++i) {
            const qint64 id = saveProduction(numberOf(rework ? "ST" : "SC", rework ? i : i + 1), today(), kMain,
                                             rework, {{"G1", 2, 5}});
            if (i == 2)
                toWorkshop("jxc_scrkd", id);
            const AuditResult r = rework ? auditSctk(id, true) : auditScrk(id);
            // A failed audit reaches the test as a null window, which its QVERIFY(w) reports
            // before anything is clicked.
            if (r.status != AuditStatus::Posted)
                return nullptr;
        }
        if (rework)
            return std::make_unique<production::TF_Sctk>();
        return std::make_unique<production::TF_Scrk>();
    }
    if (form == QLatin1String("TF_Bmly")) {
        for (int i = 1; i <= 2; ++i) {
            const qint64 id = saveRequisition(numberOf("LY", i), today(), kMain, {{"G1", 2, 5}});
            if (i == 2)
                toWorkshop("jxc_bmlyd", id);
            if (auditBmly(id, true).status != AuditStatus::Posted)
                return nullptr;
        }
        return std::make_unique<production::TF_Bmly>();
    }
    // Every other form name ends up here. Both returns refer to the first id of one posted
    // requisition and take back 1 + 1 of the 5 issued.
    const QList<qint64> issued = postRequisition(numberOf("LY", 1), today(), kMain, {{"G1", 5, 5}});
    for (int i = 1; i <= 2; ++i) {
        const qint64 id = saveDeptReturn(numberOf("LT", i), today(), kMain, {{issued.first(), {"G1", 1, 5}}});
        if (i == 2)
            toWorkshop("jxc_bmlyd", id);
        if (auditBmth(id).status != AuditStatus::Posted)
            return nullptr;
    }
    return std::make_unique<production::TF_Bmth>();
}

// G1 bought, the workshop department, and the two documents above.
std::unique_ptr<docframe::DocWindow> bookWithTwoDepartments(const QString &form)
{
    // The purchase of 20 comes first, since the requisitions take G1 out of stock: 2 + 2 in one
    // case, 5 in the other. The department is added before the window is built, so its box can
    // list it.
    applyHistory({"CJ 2024-03-01 : G1 20x5"});
    db::execSql(QStringLiteral("insert into jxc_dept (de_sn,de_name) values (?,'二车间')"), {kWorkshop});
    return windowWithTwoDepartments(form);
}

} // namespace

class TestProdQuery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void departmentFilter_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::newRow("requisition") << "TF_Bmly" << "领用部门：";
        QTest::newRow("department return") << "TF_Bmth" << "退回部门：";
        QTest::newRow("production receipt") << "TF_Scrk" << "生产部门：";
        QTest::newRow("rework return") << "TF_Sctk" << "生产部门：";
    }
    void departmentFilter()
    {
        QFETCH(QString, form);
        QFETCH(QString, caption);
        // The ledger set and the prompter are declared before the window, so the window is
        // destroyed first, while both still exist.
        LedgerSet set;
        ScriptedPrompter prompter;
        std::unique_ptr<docframe::DocWindow> w = bookWithTwoDepartments(form);
        QVERIFY(w);
        w->show();
        child<QTabWidget>(w.get(), "cxPage")->setCurrentIndex(2);
        auto *departments = child<CodeComboBox>(w.get(), "comDeptcx");
        QCOMPARE(child<QLabel>(w.get(), "lDeptcx")->text(), caption);
        QCOMPARE(departments->itemText(0), QString("所有部门"));
        QVERIFY(departments->indexOfCode(kWorkshop) > 0);

        // One way to show the results: the radio button that selects it, the grid it fills and the
        // column holding the department's name, which in the ledger detail is ghs_name.
        struct View {
            const char *radio;
            const char *grid;
            const char *department;
        };
        const QList<View> views{{"rDjb", "cxGrid31View", "de_name"},
                                {"rHzb", "cxGrid33View", "de_name"},
                                {"rMxb", "cxGrid35View", "ghs_name"}};
        for (const View &v : views) {
            child<QRadioButton>(w.get(), v.radio)->click();
            auto *grid = child<DataGrid>(w.get(), v.grid);
            // The previous round leaves the workshop selected, so without this reset the next view
            // would start out narrowed.
            departments->setCurrentIndex(0);
            click(w.get(), "btnSearch3");
            // Two rows are due in the goods summary as well, although both documents hold only G1:
            // it keeps a row per department. The receipt or requisition posted beforehand for the
            // returns must not be counted.
            QCOMPARE(grid->rowCount(), 2);
            departments->setCurrentIndex(departments->indexOfCode(kWorkshop));
            click(w.get(), "btnSearch3");
            // Comparing the whole column checks the row count too: a second row, even of the same
            // department, would fail.
            QCOMPARE(columnTexts(grid, QString::fromLatin1(v.department)), QStringList{"二车间"});
        }
        // The document list's lines follow the one document left.
        child<QRadioButton>(w.get(), "rDjb")->click();
        // The workshop is still selected from the loop's last round, so this search leaves one
        // document, with its single G1 line.
        click(w.get(), "btnSearch3");
        QCOMPARE(child<DataGrid>(w.get(), "cxGrid32View")->rowCount(), 1);
    }
};

JXC_TEST_CLASS(TestProdQuery)
#include "tst_prodquery.moc"
