// The production document windows' own words: the pending tab's buttons and
// menus, the questions before deleting a line on the entry and the pending
// tab, before auditing all listed documents and before auditing the one
// selected (No leaves it pending), and the processing order's dialogs.
#include "testregistry.h"

#include "guikit.h"
#include "ledgerkit.h"
#include "productionfixture.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "production/bmly.h"
#include "production/bmth.h"
#include "production/cpjg.h"
#include "production/scrk.h"
#include "ui/datagrid.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

// Headers are dated with the current day because openPending() leaves the window's search period
// as it opens.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
// The date part of a document number: on 10 March 2024 it gives 240310, so "LY" + day() + "10001"
// becomes LY24031010001. pendingStatus() looks the document up again by the same prefix and date.
QString day() { return QDate::currentDate().toString(QStringLiteral("yyMMdd")); }

// A form name that matches none of the four tests opens the processing order. addPending() falls
// through the same way, so both must be extended together when a form is added.
std::unique_ptr<docframe::DocWindow> makeWindow(const QString &form)
{
    if (form == QLatin1String("TF_Bmly"))
        return std::make_unique<production::TF_Bmly>();
    if (form == QLatin1String("TF_Bmth"))
        return std::make_unique<production::TF_Bmth>();
    if (form == QLatin1String("TF_Scrk"))
        return std::make_unique<production::TF_Scrk>();
    if (form == QLatin1String("TF_Sctk"))
        return std::make_unique<production::TF_Sctk>();
    return std::make_unique<production::TF_Cpjg>();
}

// One pending document of the window's kind, with one line of G1.
void addPending(const QString &form)
{
    if (form == QLatin1String("TF_Bmly")) {
        saveRequisition("LY" + day() + "10001", today(), "100001", {{"G1", 2, 5}});
    } else if (form == QLatin1String("TF_Bmth")) {
        // A return refers to the line of an audited requisition, so one for 3 pieces is posted
        // first and 2 of them go back. The posted one has an LY number, which keeps it apart from
        // the pending LT document.
        const QList<qint64> lines = postRequisition("LY" + day() + "10009", today(), "100001", {{"G1", 3, 5}});
        saveDeptReturn("LT" + day() + "10001", today(), "100001", {{lines.first(), Move{"G1", 2, 5}}});
    } else if (form == QLatin1String("TF_Scrk")) {
        saveProduction("SC" + day() + "10001", today(), "100001", false, {{"G1", 2, 5}});
    } else if (form == QLatin1String("TF_Sctk")) {
        // Receipt and rework return are saved by the same helper; the bool before the lines
        // selects the return.
        saveProduction("ST" + day() + "10001", today(), "100001", true, {{"G1", 1, 5}});
    } else {
        // An order carries two sets of lines, here the product G4 and its material G1. The closing
        // false leaves it unaudited, which the status checks below depend on.
        prodfixture::addOrder("JG" + day() + "10001", today(), "100001", "100001", "100001", {{"G4", 2, 13, 0, {}}},
                              {{"G4", "G1", 4, 5, "100001"}}, false);
    }
}

QString pendingStatus(const docframe::DocWindow *w)
{
    // Table and column names come from the window's kind, so one query serves all five forms. In
    // '%3%' the first percent sign belongs to the placeholder: the pattern becomes 'LT240310%', a
    // match on the start of the number. Returns can share a header table with requisitions or
    // receipts, so the prefix is what picks the right document.
    const docframe::DocTables &t = w->kind().tables;
    return value(QStringLiteral("select %1 from %2 where gl_djh like '%3%'")
                     .arg(t.status, t.header, w->kind().prefix + day()));
}

// Fills a menu of its own instead of opening the grid's popup, which would wait for a user. The
// texts come in menu order with their & shortcuts, and a separator would count as an empty text.
QStringList menuTexts(DataGrid *grid, int row)
{
    QMenu m;
    grid->populateContextMenu(&m, row);
    QStringList texts;
    for (QAction *a : m.actions())
        texts << a->text();
    return texts;
}

// Data rows for a test that needs nothing but the form's name.
void addForms()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("requisition") << "TF_Bmly";
    QTest::newRow("department return") << "TF_Bmth";
    QTest::newRow("production receipt") << "TF_Scrk";
    QTest::newRow("rework return") << "TF_Sctk";
    QTest::newRow("processing order") << "TF_Cpjg";
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so each row starts from a fresh ledger
// set, and the fixed document numbers of addPending() can be used again.
class TestProductionWindowTexts : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    // Answers the windows' questions and records their texts and kinds. It is declared after
    // m_set, so it would also be destroyed first.
    std::unique_ptr<ScriptedPrompter> m_prompter;

    // The document is written before the window searches, otherwise the list would stay empty. Tab
    // 1 is the pending tab and tab 0 the entry tab. Call it once per test, since the numbers are
    // fixed.
    std::unique_ptr<docframe::DocWindow> openPending(const QString &form)
    {
        addPending(form);
        auto w = makeWindow(form);
        w->show();
        w->tabs()->setCurrentIndex(1);
        w->btnSearch2Click();
        return w;
    }

private Q_SLOTS:
    // The ledger set has to exist before the history and the parameter are written into it. The 50
    // pieces of G1 cover every document of addPending(), the largest of which uses 4.
    void init()
    {
        m_set = std::make_unique<LedgerSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        applyHistory({"CJ 2024-03-01 : G1 50x5"});
        setParameter(QStringLiteral("cs_kc"), 1);
    }
    // Releases in the reverse order of init(). The windows are locals of the tests, so they are
    // gone before their ledger set is.
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    // The right-click audit of the selected document asks first; No leaves
    // it pending, Yes audits it.
    void singleAuditAsks_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("yes");
        // Two rows per form, named after form and answer, for example "TF_Bmly no" and "TF_Bmly
        // yes".
        for (const char *form : {"TF_Bmly", "TF_Bmth", "TF_Scrk", "TF_Sctk", "TF_Cpjg"}) {
            QTest::addRow("%s no", form) << QString::fromLatin1(form) << false;
            QTest::addRow("%s yes", form) << QString::fromLatin1(form) << true;
        }
    }
    void singleAuditAsks()
    {
        QFETCH(QString, form);
        QFETCH(bool, yes);
        const auto w = openPending(form);
        DataGrid *list = w->pendingGrid();
        // Exactly one row: for the department return this also shows that the audited requisition
        // behind it is not listed.
        QCOMPARE(list->rowCount(), 1);
        list->setCurrentRow(0);
        QMenu m;
        list->populateContextMenu(&m, 0);
        QAction *audit = nullptr;
        // Searched by a part of the text, because the windows word the entry differently: "单据审核"
        // in some, "审核单据" in others.
        for (QAction *a : m.actions())
            if (a->text().contains(QStringLiteral("审核")))
                audit = a;
        QVERIFY(audit && audit->isEnabled());
        // Earlier messages are dropped so that the first record is the one the trigger causes. The
        // default answer also covers any further question, which is why the text is compared with
        // first() and not with the last one.
        m_prompter->clear();
        m_prompter->setDefaultAnswer(yes ? PromptAnswer::Yes : PromptAnswer::No);
        audit->trigger();
        QVERIFY(!m_prompter->records().isEmpty());
        QCOMPARE(m_prompter->records().first().text, QString("您确定要审核当前选中的单据吗！"));
        QCOMPARE(m_prompter->records().first().kind, QString("question"));
        // Status 0 is pending and 1 is audited.
        QCOMPARE(pendingStatus(w.get()), QString(yes ? "1" : "0"));
    }

    void pendingTab_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("auditAll");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("menu");  // empty: not checked here
        const QStringList requisition{"查看单据(&Y)", "单据审核(&Z)"};
        const QStringList receipt{"查看单据(&Y)", "审核单据(&Z)"};
        QTest::newRow("requisition") << "TF_Bmly" << "审核数据" << "更改" << requisition;
        QTest::newRow("department return") << "TF_Bmth" << "审核数据" << "更改" << requisition;
        QTest::newRow("production receipt") << "TF_Scrk" << "审核数据" << "更改" << receipt;
        QTest::newRow("rework return") << "TF_Sctk" << "审核数据" << "更改" << receipt;
        QTest::newRow("processing order") << "TF_Cpjg" << "审核全部" << "更改" << QStringList();
    }
    void pendingTab()
    {
        QFETCH(QString, form);
        QFETCH(QString, auditAll);
        QFETCH(QString, change);
        QFETCH(QStringList, menu);
        const auto w = openPending(form);
        QCOMPARE(child<QPushButton>(w.get(), "btn_Check")->text(), auditAll);
        QCOMPARE(child<QPushButton>(w.get(), "btn_Date")->text(), change);
        if (!menu.isEmpty())
            QCOMPARE(menuTexts(w->pendingGrid(), 0), menu);
        // The grid's object name differs per window, so it is taken from the window's definition.
        auto *lines = w->findChild<DataGrid *>(w->def().pendingLinesGridName);
        QVERIFY(lines);
        QCOMPARE(menuTexts(lines, 0), (QStringList{"增加商品(&X)", "修改商品(&Y)", "删除商品(&Z)"}));
    }

    // A line deleted from the pending document is a goods line ("商品"); on
    // the entry tab the windows speak of products.
    void deleteQuestions_data() { addForms(); }
    void deleteQuestions()
    {
        QFETCH(QString, form);
        const auto w = openPending(form);
        auto *lines = w->findChild<DataGrid *>(w->def().pendingLinesGridName);
        QVERIFY(lines);
        QVERIFY(lines->rowCount() > 0);
        lines->setCurrentRow(0);
        m_prompter->clear();
        m_prompter->setDefaultAnswer(PromptAnswer::No);
        // btnDeleClick() belongs to the pending tab and btnDelClick() further down to the entry
        // tab; the names differ by one letter. Answering No keeps the line.
        w->btnDeleClick();
        QCOMPARE(m_prompter->lastText(), QString("您确定要删除当前选中的商品吗！"));

        // The same goods as an unsaved line of the entry tab.
        w->tabs()->setCurrentIndex(0);
        const docframe::DocTables &t = w->kind().tables;
        // The label holds the number of the document being entered. The inserted line must carry
        // it, or openGridViewData() would not list it.
        const QString number = child<QLabel>(w.get(), "jsn")->text();
        // Quantity, price and amount have other column names in each kind's line table, so they
        // are filled in from DocTables. The line is written under the logged-in operator's name.
        db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2,%3,%4,a_name) values (?,'G1',1,5,5,?)")
                        .arg(t.lines, t.lineQuantity, t.linePrice, t.lineAmount),
                    {number, ctx().gAdminName});
        w->openGridViewData(number);
        QVERIFY(child<DataGrid>(w.get(), "cxGridView")->rowCount() > 0);
        m_prompter->clear();
        w->btnDelClick();
        QCOMPARE(m_prompter->lastText(), QString("您确定要删除当前选中的产品吗！"));
    }

    void processingOrderAuditAllAndDialogs()
    {
        DialogScript dialogs;
        const auto w = openPending(QStringLiteral("TF_Cpjg"));
        m_prompter->clear();
        m_prompter->setDefaultAnswer(PromptAnswer::No);
        click(w.get(), "btn_Check");
        QCOMPARE(m_prompter->lastText(),
                 QString("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）"));
        QCOMPARE(pendingStatus(w.get()), QString("0"));
        // The picker and the line dialog by their captions.
        QString picker, line;
        // The handler runs while the picker is open and closes it again, so the click on btnAddOld
        // can return. If the picker never opened, its caption would stay empty and the comparison
        // would fail.
        dialogs.on("TF_Cpjg_Add", [&picker](QDialog *d) {
            picker = d->windowTitle();
            d->reject();
        });
        w->tabs()->setCurrentIndex(0);
        click(w.get(), "btnAddOld");
        QCOMPARE(picker, QString("添加加工产品"));
        // This dialog is only constructed, not shown: its caption is already set by then.
        production::TF_Cpjg_Sele sele;
        QCOMPARE(sele.windowTitle(), QString("添加产品"));
    }
};

// A Q_OBJECT class declared in a .cpp file needs moc's output included in that same file, hence
// the line that follows.
JXC_TEST_CLASS(TestProductionWindowTexts)
#include "tst_productiontexts.moc"
