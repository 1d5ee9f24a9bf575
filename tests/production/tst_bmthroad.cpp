// The road of a department return through the program, offscreen: log in,
// open "部门退回" from its button (refused without the return rights), pick
// outstanding requisition lines in the picker, bound a line by its remainder
// in the line dialog, save, audit from the pending tab (the requisition line
// returned, the books in order), the fourth tab's whole-document return and
// write-off, the locks of department and warehouse, the prints; the ledger
// detail lists the requisition and the return with running balances.
// Screenshots go to /tmp/shots.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"
#include "roadkit.h"

#include "app/login.h"
#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/db/progress.h"
#include "core/base/prompt.h"
#include "core/sets/schema.h"
#include "production/bmth.h"
#include "sheet/sheetreader.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"
#include "ui/dateedit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
QString numberOf(const char *prefix, int serial)
{
    return QString::fromLatin1(prefix) + QDate::currentDate().toString("yyMMdd") + QString::number(10000 + serial);
}
QString lastLog() { return value("select log_note from jxc_log order by id desc limit 1"); }

} // namespace

class TestBmthRoad : public QObject, roadkit::Road<roadkit::RoadSet> {
    Q_OBJECT
    QList<qint64> m_lines;  // the requisition's lines: G1 5 at 5, G2 2 at 3

    production::TF_Bmth *openAs(const QString &name)
    {
        return loginAndOpen<production::TF_Bmth>(name, "btn_Menu2_Btn2", QStringLiteral("TF_Bmth"));
    }

    // The entry tab's warehouse and department.
    static void chooseTarget(QWidget *w, const QString &warehouse, const QString &department)
    {
        auto *comCk = child<CodeComboBox>(w, "comCk");
        comCk->setCurrentIndex(comCk->findText(warehouse));
        auto *comDept = child<CodeComboBox>(w, "comDept");
        comDept->setCurrentIndex(comDept->findText(department));
    }

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        startRoad(QStringList{QStringLiteral("bm*.fr3")});
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0");
        loadParameters();
        const QString all = roadkit::rightsWithout({});
        const QString noReturn = roadkit::rightsWithout({7, 8, 15});
        addOperator(QStringLiteral("主管"), QStringLiteral("200001"), all, all, all, all);
        addOperator(QStringLiteral("营业"), QStringLiteral("200002"), all, noReturn, all, all);
        // Every return right, without the cost right.
        addOperator(QStringLiteral("仓管"), QStringLiteral("200003"), all, all, all, all);
        db::execSql("update jxc_role set qtcz=?,tjgl=? where r_sn='200001'", {all, all});
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 6x3; G3 4x2", "CJ 2024-03-02 wh=100002 : G1 4x7"});
        m_lines = postRequisition(numberOf("LY", 1), today(), QStringLiteral("100001"),
                                  {{"G1", 5, 5}, {"G2", 2, 3}});
        // Another warehouse's requisition is not the main warehouse's to return.
        postRequisition(numberOf("LY", 2), today(), QStringLiteral("100002"), {{"G1", 1, 7}});
    }
    void cleanup() { endRoad(); }

    void refusedWithoutTheRights()
    {
        QVERIFY(!openAs(QStringLiteral("营业")));
        QCOMPARE(m_prompter->texts(), QStringList{"您没有权限进行部门退回！"});
    }

    void road()
    {
        DialogScript dialogs;
        ReportCapture reports;
        production::TF_Bmth *w = openAs(QStringLiteral("主管"));
        QVERIFY(w && w->isVisible());
        w->resize(1300, 720);
        const QString number = numberOf("LT", 1);
        auto *tabs = child<QTabWidget>(w, "cxPage");
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(3), QString("待退回单据查询"));
        QVERIFY(!w->findChild<QWidget *>("tSptm") || !w->findChild<QWidget *>("tSptm")->isVisible());
        chooseTarget(w, QStringLiteral("主仓库"), QStringLiteral("生产部"));

        // --- the picker: the main warehouse's outstanding lines, searched, picked at their remainders ------
        dialogs.on("TF_Bmth_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QCOMPARE(grid->rowCount(), 2);
            child<QLineEdit>(d, "tKey")->setText(QStringLiteral("商品2"));
            QCOMPARE(grid->rowCount(), 1);
            child<QLineEdit>(d, "tKey")->clear();
            QCOMPARE(grid->rowCount(), 2);
            selectGoods(grid, {"G1", "G2"});
            click(d, "btnSele");
            QCOMPARE(dump("select g_sn,ts_sl,ts_dj from jxc_tempspxf order by id"),
                     (QStringList{"g_sn=G1;ts_sl=5;ts_dj=5", "g_sn=G2;ts_sl=2;ts_dj=3"}));
            // A pick changed in the line dialog stays within its remainder.
            auto *picks = child<DataGrid>(d, "cxGridSele");
            picks->setCurrentRow(rowOf(picks, "g_name", "商品2"));
            dialogs.on("TF_Bmth_Sele", [&](QDialog *s) {
                QVERIFY(child<QLabel>(s, "lRequisition")->text().contains(QStringLiteral("剩余数量：2")));
                child<CurrencyEdit>(s, "tsl")->setValue(3);
                click(s, "btnOK");
                QCOMPARE(m_prompter->lastText(), QString("退回数量不能大于剩余数量！"));
                child<CurrencyEdit>(s, "tsl")->setValue(1.5);
                click(s, "btnOK");
            });
            click(d, "btnModi");
            QCOMPARE(dump("select g_sn,ts_sl,ts_zje,t_zp from jxc_tempspxf order by id"),
                     (QStringList{"g_sn=G1;ts_sl=5;ts_zje=25;t_zp=" + numberOf("LY", 1),
                                  "g_sn=G2;ts_sl=1.5;ts_zje=4.5;t_zp=" + numberOf("LY", 1)}));
            picks->setCurrentRow(rowOf(picks, "g_name", "商品2"));
            dialogs.on("TF_Bmth_Sele", [&](QDialog *s) {
                child<CurrencyEdit>(s, "tsl")->setValue(2);
                click(s, "btnOK");
            });
            click(d, "btnModi");
            // The class tab lists the lines of the class chosen.
            child<QTabWidget>(d, "cxPageList")->setCurrentIndex(1);
            QCOMPARE(child<DataGrid>(d, "cxGrid2View")->rowCount(), 2);
            shot(d, "bmth_picker");
            QCOMPARE(child<QPushButton>(d, "btnSele")->text(), QString("加入所选商品"));
            child<QTabWidget>(d, "cxPageList")->setCurrentIndex(0);
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        QCOMPARE(dump("select g_sn,ly_sl,ly_zje,ly_flag,id2 from jxc_bmlysp where gl_djh=? order by id", {number}),
                 (QStringList{QStringLiteral("g_sn=G1;ly_sl=5;ly_zje=25;ly_flag=-1;id2=%1").arg(m_lines[0]),
                              QStringLiteral("g_sn=G2;ly_sl=2;ly_zje=6;ly_flag=-1;id2=%1").arg(m_lines[1])}));
        // Department and warehouse are locked while lines exist.
        QVERIFY(!child<QWidget>(w, "comCk")->isEnabled());
        QVERIFY(!child<QWidget>(w, "comDept")->isEnabled());

        // --- the line dialog, bounded by the remainder -------------------------------------------------
        w->entryGrid()->setCurrentRow(rowOf(w->entryGrid(), "g_sn", "G1"));
        dialogs.on("TF_Bmth_Sele", [&](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(5.5);
            click(d, "btnOK");
            QCOMPARE(m_prompter->lastText(), QString("退回数量不能大于剩余数量！"));
            QVERIFY(d->isVisible());
            child<CurrencyEdit>(d, "tsl")->setValue(2);
            shot(d, "bmth_line");
            click(d, "btnOK");
        });
        click(w, "btnModi");
        // G2 goes; the G1 line of 2 at 5 stays.
        w->entryGrid()->setCurrentRow(rowOf(w->entryGrid(), "g_sn", "G2"));
        m_prompter->clear();
        click(w, "btnDel");
        QCOMPARE(dump("select g_sn,ly_sl,ly_zje from jxc_bmlysp where gl_djh=?", {number}),
                 QStringList{"g_sn=G1;ly_sl=2;ly_zje=10"});
        shot(w, "bmth_entry");

        // --- save: flag -1, a negative total ----------------------------------------------------------
        m_prompter->clear();
        click(w, "btnOK");
        QCOMPARE(dump("select gl_djh,ly_status,ck_sn,de_sn,ly_flag,ly_zje from jxc_bmlyd where ly_flag=-1"),
                 QStringList{"gl_djh=" + number + ";ly_status=0;ck_sn=100001;de_sn=100002;ly_flag=-1;ly_zje=-10"});
        QCOMPARE(lastLog(), QString("增加未审核部门退回单") + number + "，共1种商品");
        QVERIFY(child<QWidget>(w, "comCk")->isEnabled());
        QVERIFY(child<QWidget>(w, "comDept")->isEnabled());

        // --- the pending tab shows -10; the audit ------------------------------------------------------
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid21View");
        QCOMPARE(pending->rowCount(), 1);
        QCOMPARE(pending->value(0, "zje").toDouble(), -10.0);
        QCOMPARE(pending->value(0, "zsl").toDouble(), 2.0);
        shot(w, "bmth_pending");
        const auto before = snapshotBooks();
        m_prompter->clear();
        w->auditOneClick();
        QCOMPARE(pending->rowCount(), 0);
        QCOMPARE(dump("select gl_flag,gl_sl,gl_zje,ghs_name from jxc_goodslist where gl_djh=?", {number}),
                 QStringList{"gl_flag=lt;gl_sl=-2;gl_zje=-10;ghs_name=生产部"});
        QCOMPARE(number_(m_lines[0]), 2.0);
        QVERIFY(checkInvariants().isEmpty());

        // --- the ledger detail: the issue and the return on their sides, balances running on ----------
        const QStringList ledgerRows{
            // g_sn|ck_name|dnote|rksl|rkje|cksl|ckje|gl_sqsl|gl_kc
            "G1|主仓库|部门领用单|0|0|5|25|10|5",
            "G1|主仓库|部门退回单|2|10|0|0|5|7",
            "G2|主仓库|部门领用单|0|0|2|6|6|4",
            "G1|分仓库|部门领用单|0|0|1|7|4|3",
        };
        QCOMPARE(ledgerDetail(QStringLiteral("bmth_ledger")), ledgerRows);

        // --- the query tab, the print by the cost right ---------------------------------------------
        tabs->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid31View");
        QCOMPARE(docs->rowCount(), 1);
        QCOMPARE(docs->value(0, "zsl").toDouble(), 2.0);
        const report::Report print = w->setPrinPara(number, QStringLiteral("2"));
        QCOMPARE(QFileInfo(print.fileName()).fileName(), QString("bmthd.fr3"));
        // Logged once it is printed or shown, not while it is prepared.
        QCOMPARE(print.printLog, QString("打印部门退回单"));

        // --- the fourth tab: G1 3 and G2 2 outstanding ---------------------------------------------------
        tabs->setCurrentIndex(3);
        auto *upper = child<DataGrid>(w, "cxGrid41View");
        auto *lower = child<DataGrid>(w, "cxGrid42View");
        QCOMPARE(upper->rowCount(), 2);
        const int ly = rowOf(upper, "gl_djh", numberOf("LY", 1));
        upper->setCurrentRow(ly);
        QCOMPARE(upper->value(ly, "zsl").toDouble(), 7.0);
        QCOMPARE(upper->value(ly, "hhsl").toDouble(), 2.0);
        QCOMPARE(upper->value(ly, "dtsl").toDouble(), 5.0);
        QCOMPARE(lower->rowCount(), 2);
        shot(w, "bmth_outstanding");
        // F2 on the tab runs its query: a key that matches nothing empties it.
        child<QLineEdit>(w, "tKey4")->setText(QStringLiteral("无此单据"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_F2);
        QCOMPARE(upper->rowCount(), 0);
        QCOMPARE(lower->rowCount(), 0);
        child<QLineEdit>(w, "tKey4")->clear();
        QTest::keyClick(w, Qt::Key_F2);
        QCOMPARE(upper->rowCount(), 2);

        // --- cancel: the books back exactly, the line outstanding with its whole remainder ------------
        tabs->setCurrentIndex(2);
        docs->setCurrentRow(0);
        m_prompter->clear();
        click(w, "btn_UnChk");
        QCOMPARE(docs->rowCount(), 0);
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QCOMPARE(number_(m_lines[0]), 0.0);
        // The ledger detail no longer lists the return.
        QCOMPARE(ledgerDetail(QStringLiteral("bmth_ledger_cancelled")), (QStringList{ledgerRows[0], ledgerRows[2], ledgerRows[3]}));

        // --- whole-document return from the fourth tab: remainders, header boxes set --------------------
        tabs->setCurrentIndex(3);
        upper->setCurrentRow(rowOf(upper, "gl_djh", numberOf("LY", 2)));
        click(w, "btn_Zdrk4");
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(child<CodeComboBox>(w, "comCk")->currentText(), QString("分仓库"));
        QCOMPARE(dump("select g_sn,ly_sl from jxc_bmlysp where ly_flag=-1 and a_name='主管' and gl_djh not in "
                      "(select gl_djh from jxc_bmlyd)"),
                 QStringList{"g_sn=G1;ly_sl=1"});
        QVERIFY(!child<QWidget>(w, "comDept")->isEnabled());
        // Deleting the last line releases both.
        w->entryGrid()->setCurrentRow(0);
        click(w, "btnDel");
        QCOMPARE(w->lineCount(), 0);
        QVERIFY(child<QWidget>(w, "comCk")->isEnabled());
        QVERIFY(child<QWidget>(w, "comDept")->isEnabled());

        // --- the write-off: the requisition stops being outstanding ---------------------------------------
        tabs->setCurrentIndex(3);
        upper->setCurrentRow(rowOf(upper, "gl_djh", numberOf("LY", 1)));
        m_prompter->clear();
        click(w, "btn_Qxck");
        QVERIFY(m_prompter->lastText().startsWith("您的操作将取消当前单据所有未退回的商品"));
        QCOMPARE(rowOf(upper, "gl_djh", numberOf("LY", 1)), -1);
        QCOMPARE(dump("select ly_qxsl from jxc_bmlysp where gl_djh=? order by id", {numberOf("LY", 1)}),
                 (QStringList{"ly_qxsl=5", "ly_qxsl=2"}));
    }

    // The pending tab's "新增商品" picks for the selected pending return (its
    // warehouse and department); the picker's "整单退回" fills the unsaved
    // document instead.
    void pickerFromThePendingTab()
    {
        DialogScript dialogs;
        production::TF_Bmth *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        const QString pendingNumber = numberOf("LT", 5);
        saveDeptReturn(pendingNumber, today(), QStringLiteral("100001"), {{m_lines[0], Move{"G1", 1, 5}}});
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid21View");
        QCOMPARE(pending->rowCount(), 1);
        pending->setCurrentRow(0);
        // The entry tab points elsewhere: the picker follows the pending return.
        chooseTarget(w, QStringLiteral("分仓库"), QStringLiteral("生产部"));
        dialogs.on("TF_Bmth_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QCOMPARE(grid->rowCount(), 2);
            selectGoods(grid, {"G1", "G2"});
            click(d, "btnSele");
            click(d, "btnOK");
        });
        click(w, "btnAdd");
        // G1 is on the return already: only G2 is added, the total follows.
        QCOMPARE(dump("select g_sn,ly_sl from jxc_bmlysp where gl_djh=? order by id", {pendingNumber}),
                 (QStringList{"g_sn=G1;ly_sl=1", "g_sn=G2;ly_sl=2"}));
        QCOMPARE(value("select ly_zje from jxc_bmlyd where gl_djh=?", {pendingNumber}), QString("-11"));

        dialogs.on("TF_Bmth_Add", [&](QDialog *d) {
            child<DataGrid>(d, "cxGridView")->setCurrentRow(0);
            click(d, "btnZdth");
        });
        pending->setCurrentRow(0);
        click(w, "btnAdd");
        QCOMPARE(value("select count(*) from jxc_bmlysp where gl_djh=?", {pendingNumber}), QString("2"));
        QCOMPARE(w->lineCount(), 2);
        QCOMPARE(dump("select g_sn,ly_sl from jxc_bmlysp where gl_djh=? order by id", {w->number()}),
                 (QStringList{"g_sn=G1;ly_sl=5", "g_sn=G2;ly_sl=2"}));
    }

    // A select-all over more requisition lines than the picker's first
    // fetch adds every line at its remainder, reading them in one pass
    // without fetching them into the list; a 取消 of the read adds nothing.
    void selectAllPicksWithoutFetching()
    {
        QList<Move> many;
        for (int i = 0; i < 2 * GridModel::kFirstPage; ++i)
            many.append({"G1", 0.05, 5});
        postRequisition(numberOf("LY", 3), today(), QStringLiteral("100001"), many);
        DialogScript dialogs;
        production::TF_Bmth *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        chooseTarget(w, QStringLiteral("主仓库"), QStringLiteral("生产部"));
        bool ran = false;
        dialogs.on("TF_Bmth_Add", [&](QDialog *d) {
            ran = true;
            auto *grid = child<DataGrid>(d, "cxGridView");
            const int listed = grid->rowCount();
            QCOMPARE(listed, 2 + int(many.size()));
            const int fetched = grid->model()->fetchedCount();
            QVERIFY(fetched < listed);
            {
                ScriptedProgress progress;
                progress.cancelAt(GridModel::kFirstPage + 5, kReadingSelectedRowsText);
                grid->view()->selectAll();
                click(d, "btnSele");
                QCOMPARE(m_prompter->lastText(), kOperationCancelledText);
                QCOMPARE(value("select count(*) from jxc_tempspxf"), QString("0"));
            }
            grid->view()->selectAll();
            click(d, "btnSele");
            QCOMPARE(grid->model()->fetchedCount(), fetched);
            QCOMPARE(value("select count(*) from jxc_tempspxf"), QString::number(listed));
            QVERIFY(qAbs(value("select sum(ts_sl) from jxc_tempspxf").toDouble() - (5 + 2 + 0.05 * many.size())) < 1e-6);
        });
        click(w, "btnAddOld");
        QVERIFY(ran);
    }

    // The document print by the cost right; the pending list's print (no
    // prices) and the list prints with their templates.
    void prints()
    {
        ReportCapture reports;
        const QString number = numberOf("LT", 3);
        saveDeptReturn(number, today(), QStringLiteral("100001"), {{m_lines[0], Move{"G1", 1, 5}}});
        production::TF_Bmth *w = openAs(QStringLiteral("仓管"));
        QVERIFY(w);
        const report::Report print = w->setPrinPara(number, QStringLiteral("2"));
        QCOMPARE(QFileInfo(print.fileName()).fileName(), QString("bmthd2.fr3"));
        QVERIFY(lastLog() != QString("打印部门退回单"));
        docframe::runDocumentReport(print, report::PrintMode::Preview, w);
        QCOMPARE(lastLog(), QString("打印部门退回单"));
        reports.runs.clear();
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        child<DataGrid>(w, "cxGrid21View")->setCurrentRow(0);
        click(w, "btn_Prin");
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), QString("bmthdsh.fr3"));
        QVERIFY(pdfText(reports.runs.last().report).contains(QStringLiteral("部门退回待审核")));
        QVERIFY(!pdfText(reports.runs.last().report).contains(QStringLiteral("总金额")));
        m_form.reset();
        w = openAs(QStringLiteral("主管"));
        QCOMPARE(QFileInfo(w->setPrinPara(number, QStringLiteral("2")).fileName()).fileName(), QString("bmthd.fr3"));
        tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        child<DataGrid>(w, "cxGrid21View")->setCurrentRow(0);
        m_prompter->clear();
        w->auditOneClick();
        tabs->setCurrentIndex(2);
        for (const char *view : {"rDjb", "rHzb", "rMxb"}) {
            child<QAbstractButton>(w, view)->click();
            click(w, "btnSearch3");
            const int before = reports.runs.size();
            click(w, "btn_Prin3");
            QCOMPARE(reports.runs.size(), before + 1);
            QVERIFY(reports.runs.last().templateName().startsWith(QStringLiteral("bmth")));
            QVERIFY2(pdfText(reports.runs.last().report).contains(QStringLiteral("商品1"))
                         || pdfText(reports.runs.last().report).contains(number),
                     view);
        }
    }

    // One row picked goes through the line dialog, which proposes the
    // remainder; its "退出" takes the pick back.
    void singlePickThroughTheLineDialog()
    {
        DialogScript dialogs;
        production::TF_Bmth *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        chooseTarget(w, QStringLiteral("主仓库"), QStringLiteral("生产部"));
        dialogs.on("TF_Bmth_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            grid->setCurrentRow(rowOf(grid, "g_sn", "G1"));
            dialogs.on("TF_Bmth_Sele", [&](QDialog *s) {
                QCOMPARE(child<CurrencyEdit>(s, "tsl")->value(), 5.0);
                click(s, "btnCancel");
            });
            click(d, "btnSele");
            QCOMPARE(value("select count(*) from jxc_tempspxf"), QString("0"));
            grid->setCurrentRow(rowOf(grid, "g_sn", "G1"));
            dialogs.on("TF_Bmth_Sele", [&](QDialog *s) {
                child<CurrencyEdit>(s, "tsl")->setValue(4);
                click(s, "btnOK");
            });
            click(d, "btnSele");
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        QCOMPARE(dump("select g_sn,ly_sl,ly_zje from jxc_bmlysp where ly_flag=-1"), QStringList{"g_sn=G1;ly_sl=4;ly_zje=20"});
    }

    // The picker by keys alone, as the goods browsers: Enter in the search
    // box takes the one line found or hands the keys to the lines; Down and
    // Enter there pick a line; Tab to "加入所选商品" and Enter pick the
    // current line. Each pick goes through the line dialog, whose OK keeps it.
    void pickerByKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("keys");  // after the typing
        QTest::addColumn<int>("pickedRow");    // of the lines found, -1 the one match
        QTest::newRow("Enter, Down, Enter") << QString("G") << QList<int>{Qt::Key_Return, Qt::Key_Down, Qt::Key_Return} << 1;
        QTest::newRow("Tab to the button, Enter") << QString("G") << QList<int>{Qt::Key_Tab, Qt::Key_Return} << 0;
        QTest::newRow("one match: Enter") << QString("G2") << QList<int>{Qt::Key_Return} << -1;
    }
    void pickerByKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(int, pickedRow);
        DialogScript dialogs;
        production::TF_Bmth *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        chooseTarget(w, QStringLiteral("主仓库"), QStringLiteral("生产部"));
        const auto focused = [] { return QApplication::focusWidget(); };
        QString expected;
        QStringList order;
        dialogs.on("TF_Bmth_Add", [&](QDialog *d) {
            QApplication::setActiveWindow(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            auto *grid = child<DataGrid>(d, "cxGridView");
            QCOMPARE(focused(), static_cast<QWidget *>(child<QLineEdit>(d, "tKey")));
            QTest::keyClicks(focused(), typed);
            expected = grid->text(qMax(0, pickedRow), "g_sn");
            QCOMPARE(grid->rowCount(), pickedRow < 0 ? 1 : 2);
            dialogs.on("TF_Bmth_Sele", [&](QDialog *s) { click(s, "btnOK"); });
            for (int k : keys) {
                order << (focused() ? focused()->objectName() : QString());
                QTest::keyClick(focused(), Qt::Key(k));
            }
            QCOMPARE(dump("select g_sn from jxc_tempspxf"), QStringList{"g_sn=" + expected});
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        QCOMPARE(dialogs.shown, (QStringList{"TF_Bmth_Add", "TF_Bmth_Sele"}));
        QCOMPARE(dump("select g_sn from jxc_bmlysp where ly_flag=-1"), QStringList{"g_sn=" + expected});
        if (keys.first() == Qt::Key_Tab)
            QCOMPARE(order.value(1), QString("btnSele"));
    }

    // As in the goods browsers: Tab in the picker's list goes on to the next
    // control and leaves the list's current row where it was; after a pick
    // the keys are back in the search box with its text selected, so the
    // next code typed replaces it.
    void pickerTabLeavesTheListAndAPickSelectsTheSearch()
    {
        DialogScript dialogs;
        production::TF_Bmth *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        chooseTarget(w, QStringLiteral("主仓库"), QStringLiteral("生产部"));
        dialogs.on("TF_Bmth_Add", [&](QDialog *d) {
            activate(d);
            auto *grid = child<DataGrid>(d, "cxGridView");
            auto *search = child<QLineEdit>(d, "tKey");
            QCOMPARE(focused(), static_cast<QWidget *>(search));
            type(QStringLiteral("G"));
            key(Qt::Key_Return);
            QCOMPARE(focused(), static_cast<QWidget *>(grid->view()));
            key(Qt::Key_Down);
            QCOMPARE(grid->currentRow(), 1);
            key(Qt::Key_Tab);
            QVERIFY2(!grid->isAncestorOf(focused()), qPrintable(focused()->objectName()));
            QCOMPARE(grid->currentRow(), 1);
            // Back in the list, Enter picks the row the keys stand on.
            grid->view()->setFocus(Qt::BacktabFocusReason);
            const QString picked = grid->text(1, "g_sn");
            dialogs.on("TF_Bmth_Sele", [&](QDialog *s) { click(s, "btnOK"); });
            key(Qt::Key_Return);
            QCOMPARE(dump("select g_sn from jxc_tempspxf"), QStringList{"g_sn=" + picked});
            activate(d);
            QCOMPARE(focused(), static_cast<QWidget *>(search));
            QCOMPARE(search->selectedText(), QStringLiteral("G"));
            type(QStringLiteral("G2"));
            QCOMPARE(search->text(), QStringLiteral("G2"));
            QCOMPARE(grid->rowCount(), 1);
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        QCOMPARE(dialogs.shown, (QStringList{"TF_Bmth_Add", "TF_Bmth_Sele"}));
    }

    // The picker's menus: the lists' "加入选中商品(&Z)" adds the selection,
    // the picks' "修改(&X)", "删除(&Y)" and "删除全部(&Z)" act on the picks.
    void pickerMenus()
    {
        DialogScript dialogs;
        production::TF_Bmth *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        chooseTarget(w, QStringLiteral("主仓库"), QStringLiteral("生产部"));
        auto actionOf = [](DataGrid *g, const QString &text) -> QAction * {
            auto *menu = new QMenu(g);
            g->populateContextMenu(menu, g->currentRow());
            for (QAction *a : menu->actions())
                if (a->text() == text)
                    return a;
            return nullptr;
        };
        dialogs.on("TF_Bmth_Add", [&](QDialog *d) {
            for (const char *list : {"cxGridView", "cxGrid2View"})
                QVERIFY(actionOf(child<DataGrid>(d, list), "加入选中商品(&Z)"));
            auto *grid = child<DataGrid>(d, "cxGridView");
            selectGoods(grid, {"G1", "G2"});
            actionOf(grid, "加入选中商品(&Z)")->trigger();
            auto *picks = child<DataGrid>(d, "cxGridSele");
            QCOMPARE(picks->rowCount(), 2);
            picks->setCurrentRow(rowOf(picks, "g_sn", "G1"));
            dialogs.on("TF_Bmth_Sele", [&](QDialog *s) {
                child<CurrencyEdit>(s, "tsl")->setValue(3);
                click(s, "btnOK");
            });
            actionOf(picks, "修改(&X)")->trigger();
            QCOMPARE(value("select ts_sl from jxc_tempspxf where g_sn='G1'"), QString("3"));
            picks->setCurrentRow(rowOf(picks, "g_sn", "G2"));
            actionOf(picks, "删除(&Y)")->trigger();
            QCOMPARE(value("select group_concat(g_sn) from jxc_tempspxf"), QString("G1"));
            actionOf(picks, "删除全部(&Z)")->trigger();
            QCOMPARE(picks->rowCount(), 0);
            QCOMPARE(value("select count(*) from jxc_tempspxf"), QString("0"));
        });
        click(w, "btnAddOld");
        QVERIFY(dialogs.shown.contains("TF_Bmth_Sele"));
        QCOMPARE(w->lineCount(), 0);
    }

    // The fourth tab's "导出" writes the outstanding requisitions as listed.
    void outstandingExport()
    {
        production::TF_Bmth *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(3);
        auto *upper = child<DataGrid>(w, "cxGrid41View");
        QCOMPARE(upper->rowCount(), 2);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("待退回.xlsx"));
        bool asked = false;
        QTimer::singleShot(0, w, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            asked = true;
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
        click(w, "btnExport4");
        QVERIFY(asked);
        const sheet::SheetTable t = sheet::readFirstSheet(path);
        const int number = t.columnOf(QStringLiteral("单据号"));
        QVERIFY(number >= 0);
        QStringList numbers;
        for (int r = 0; r < t.rows.size(); ++r)
            if (t.cell(r, number).startsWith(QLatin1String("LY")))
                numbers << t.cell(r, number);
        numbers.sort();
        QCOMPARE(numbers, (QStringList{numberOf("LY", 1), numberOf("LY", 2)}));
    }

    // The window is kept between uses: showing it again starts the fourth
    // tab afresh, with a department added meanwhile in its box.
    void outstandingTabAtActivation()
    {
        production::TF_Bmth *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(3);
        auto *departments = child<CodeComboBox>(w, "comDept4");
        QCOMPARE(departments->itemText(0), QString("所有部门"));
        departments->setCurrentIndex(departments->findText(QStringLiteral("生产部")));
        child<QLineEdit>(w, "tKey4")->setText(QStringLiteral("LY"));
        child<DateEdit>(w, "dateFrom4")->setDate(QDate(2024, 1, 1));
        w->hide();
        db::execSql("insert into jxc_dept (de_sn,de_name) values ('100099','质检部')");

        m_form->findChild<QAbstractButton *>("btn_Menu2_Btn2")->click();
        QVERIFY(w->isVisible());
        const QDate today = QDate::currentDate();
        QCOMPARE(departments->currentText(), QString("所有部门"));
        QVERIFY(departments->findText(QStringLiteral("质检部")) > 0);
        QCOMPARE(child<QLineEdit>(w, "tKey4")->text(), QString());
        QCOMPARE(child<DateEdit>(w, "dateFrom4")->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(child<DateEdit>(w, "dateTo4")->date(), today);
    }

    // "修改商品" on a pending return of the second warehouse shows that
    // warehouse's stock, whatever the entry tab's box says, and is bounded
    // by the remainder; the changing operator's name goes on the line.
    void pendingLineShowsItsWarehouse()
    {
        DialogScript dialogs;
        const QList<qint64> other = postRequisition(numberOf("LY", 3), today(), QStringLiteral("100002"), {{"G1", 2, 7}});
        const QString number = numberOf("LT", 4);
        ctx().gAdminName = QStringLiteral("仓管");
        saveDeptReturn(number, today(), QStringLiteral("100002"), {{other[0], Move{"G1", 1, 7}}});
        production::TF_Bmth *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        chooseTarget(w, QStringLiteral("主仓库"), QStringLiteral("生产部"));
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid21View");
        pending->setCurrentRow(rowOf(pending, "gl_djh", number));
        w->btnSearch2Click();
        pending->setCurrentRow(rowOf(pending, "gl_djh", number));
        auto *lines = child<DataGrid>(w, "cxGrid22View");
        QCOMPARE(lines->rowCount(), 1);
        lines->setCurrentRow(0);
        // 4 bought there, 1 and 2 issued: 1 left; the main warehouse holds 5.
        dialogs.on("TF_Bmth_Sele", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gkc")->text(), QString("1"));
            child<CurrencyEdit>(d, "tsl")->setValue(3);
            click(d, "btnOK");
            QCOMPARE(m_prompter->lastText(), QString("退回数量不能大于剩余数量！"));
            child<CurrencyEdit>(d, "tsl")->setValue(2);
            click(d, "btnOK");
        });
        click(w, "btnTab2Modi");
        QCOMPARE(dump("select ly_sl,ly_zje,a_name from jxc_bmlysp where gl_djh=?", {number}),
                 QStringList{"ly_sl=2;ly_zje=14;a_name=主管"});
        QCOMPARE(value("select ly_zje from jxc_bmlyd where gl_djh=?", {number}), QString("-14"));
    }

private:
    // The rows of today in "进销存明细表", opened from the main window's
    // statistics page and searched (grabbed as `shotName`), then closed by Esc.
    QStringList ledgerDetail(const QString &shotName)
    {
        auto *button = m_form->findChild<QAbstractButton *>("btn_Menu4_Btn1");
        if (button->isHidden())
            button = m_form->findChild<QAbstractButton *>("btn_Menu4_Btn1_1");
        button->click();
        QDialog *w = m_form->registry().existingWindow(QStringLiteral("TF_Jxcmx"));
        if (!w || !w->isVisible())
            return {QStringLiteral("not opened: ") + m_prompter->texts().join(QLatin1Char('/'))};
        child<DateEdit>(w, "tdate1")->setDate(QDate::currentDate());
        child<DateEdit>(w, "tdate2")->setDate(QDate::currentDate());
        click(w, "btnSearch1");
        const DataGrid *grid = child<DataGrid>(w, "cxGrid1View");
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (const char *f : {"g_sn", "ck_name", "dnote", "rksl", "rkje", "cksl", "ckje", "gl_sqsl", "gl_kc"})
                cells << grid->text(r, QString::fromLatin1(f));
            out << cells.join(QLatin1Char('|'));
        }
        shot(w, shotName);
        QTest::keyClick(w, Qt::Key_Escape);
        if (w->isVisible())
            out << QStringLiteral("still open after Esc");
        return out;
    }

    static double number_(qint64 line) { return number("select ly_hhsl from jxc_bmlysp where id=?", {line}); }
};

JXC_TEST_CLASS(TestBmthRoad)
#include "tst_bmthroad.moc"
