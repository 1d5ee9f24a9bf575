// The purchase receipt window as the operator meets it: the close prompt,
// the keys, the future-date question and the kept document date, the
// handler picker, the unsaved receipt's print, the pending tab's buttons
// and the controls that lead to functions not open yet.
#include "testregistry.h"

#include "guikit.h"
#include "otherdesk.h"
#include "tradekit.h"

#include "app/application.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/progress.h"
#include "docframe/docpickers.h"
#include "docframe/newgoods.h"
#include "trade/cgjh.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/gridmodel.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace tradekit;

// Drives the purchase window through its buttons, keys and click methods, then checks both the
// controls and the rows left in jxc_jhd, jxc_jhsp and jxc_goodslist. Each test gets a fresh
// database set and prompter, and open() creates the window on first use. Receipt lines are mostly
// written straight to the tables with addLine or addReceipt and then loaded by the window. Answers
// and dialog handlers have to be set before the click that needs them, because the question or
// dialog runs inside that click. What another desk does is played by writing through a second
// connection.
class TestCgjhWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TradeSet> m_set;
    // Answers the window's questions in place of an operator and records their text and kind, so a
    // test clears it when only the messages of the next step matter.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Kept from the first open() until cleanup(), so a test can close the window and open the same
    // object again.
    std::unique_ptr<trade::TF_Cgjh> m_window;

    trade::TF_Cgjh *open()
    {
        // A second call in one test shows the same window again instead of building a new one, so
        // pointers to its child controls stay valid.
        if (!m_window)
            m_window = std::make_unique<trade::TF_Cgjh>();
        // Has to be set before show(): it marks a fresh opening, and the activation that follows
        // is what picks it up.
        ctx().gDocFirstShow = QStringLiteral("0");
        m_window->show();
        m_window->activateWindow();
        // Waits for the activation because the window prepares itself on it and press() depends on
        // the focus. A desktop that grants no activation gives only a warning, and the test goes
        // on.
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("the window is not active");
        return m_window.get();
    }
    // Reads the label at the moment of the call. A save or an accepted change of date gives the
    // window another number, so a test that needs the earlier one copies it first.
    QString number() const { return child<QLabel>(m_window.get(), "jsn")->text(); }
    // Sends the key to the control that has the focus, as a keyboard would, and to the window
    // itself only when no control has it. The key must therefore work from wherever the focus
    // happens to be.
    void press(Qt::Key key) { QTest::keyClick(m_window->focusWidget() ? m_window->focusWidget() : m_window.get(), key); }

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<TradeSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup()
    {
        // The window goes first, while the prompter and the database set it works with still
        // exist; this is the reverse of the order in which they were made.
        m_window.reset();
        m_prompter.reset();
        m_set.reset();
    }

    void closePrompt_data()
    {
        QTest::addColumn<PromptAnswer>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QStringList>("lines");  // left under the number
        QTest::addColumn<int>("headers");
        // Lines are listed by the operator who entered them. Saving keeps both, but only the line
        // of admin belongs to the one header that results.
        QTest::newRow("yes saves") << PromptAnswer::Yes << true << QStringList({"admin", "小王"}) << 1;
        QTest::newRow("no deletes only this operator's lines") << PromptAnswer::No << true << QStringList{"小王"} << 0;
        QTest::newRow("cancel keeps the window open") << PromptAnswer::Cancel << false
                                                      << QStringList({"admin", "小王"}) << 0;
    }
    void closePrompt()
    {
        QFETCH(PromptAnswer, answer);
        QFETCH(bool, closed);
        QFETCH(QStringList, lines);
        QFETCH(int, headers);
        trade::TF_Cgjh *w = open();
        const QString n = number();
        addLine(n, QStringLiteral("G1"), 1, 10);
        // Puts a second operator's line under the same number, which is what shows whether saving
        // or deleting is limited to the current operator's own lines.
        addLine(n, QStringLiteral("G2"), 1, 20, QStringLiteral("小王"));
        w->openGridViewData(n);
        // The answer is laid down before reject(), since the question is asked and answered inside
        // that call.
        m_prompter->answer(answer);
        w->reject();
        QCOMPARE(m_prompter->records().first().text, QString("当前单据还未保存，是否保存？"));
        QCOMPARE(m_prompter->records().first().kind, QString("yesNoCancel"));
        QCOMPARE(w->isVisible(), !closed);
        QCOMPARE(w->closeAllowed, closed);
        // A save moves this operator's lines to a number of their own.
        QStringList left = rows("select a_name from jxc_jhsp order by id");
        QCOMPARE(left, lines);
        QCOMPARE(value("select count(*) from jxc_jhd").toInt(), headers);
        // Exactly one line carries the saved header's number, so the line of 小王 was not drawn into
        // the receipt. Without a saved header there is no number to compare with.
        if (headers)
            QCOMPARE(value("select count(*) from jxc_jhsp where gl_djh=(select gl_djh from jxc_jhd)"), QString("1"));
    }

    void closingWithoutLinesAsksNothing()
    {
        trade::TF_Cgjh *w = open();
        // With no line entered there is nothing to lose, so the window closes at once and the
        // prompter records nothing.
        click(w, "btnCancel");
        QVERIFY(!w->isVisible());
        QVERIFY(m_prompter->records().isEmpty());
    }

    void keys()
    {
        DialogScript dialogs;
        trade::TF_Cgjh *w = open();
        auto *tabs = child<QTabWidget>(w, "cxPage");
        // F2 on the entry tab opens the goods browser; F9 the new-goods editor.
        QString editorTag;
        // The replacement editor only notes the tag it was called with and returns an empty
        // string. It writes to a local variable by reference, so the previous editor is put back
        // further down, before that variable goes out of scope.
        const auto previous = docframe::setNewGoodsEditor([&](QWidget *, const QString &tag) {
            editorTag = tag;
            return QString();
        });
        press(Qt::Key_F2);
        QCOMPARE(dialogs.shown, QStringList{"TF_Cgjh_Add"});
        press(Qt::Key_F9);
        QCOMPARE(editorTag, QString("cgjh"));
        docframe::setNewGoodsEditor(previous);
        // F5 from the pending tab saves the entry tab's receipt.
        tabs->setCurrentIndex(1);
        m_prompter->clear();
        press(Qt::Key_F5);
        // The complaint about a receipt without lines is the proof that F5 reached the save,
        // although the entry tab is not the one on show.
        QCOMPARE(m_prompter->texts(), QStringList{"单据中没有业务发生，不能保存！"});
        // F2 on the query tab runs nothing.
        tabs->setCurrentIndex(2);
        // Added after the query tab was opened, so the list is still empty. If F2 ran the search,
        // the row count would go from 0 to 1, as it does below after btnSearch3.
        addReceipt(QStringLiteral("CJ24030510001"), QDate::currentDate().toString("yyyy-MM-dd"), {{"G1", 1, 10}}, 1);
        auto *docs = child<DataGrid>(w, "cxGrid1View");
        QCOMPARE(docs->rowCount(), 0);
        press(Qt::Key_F2);
        QCOMPARE(docs->rowCount(), 0);
        click(w, "btnSearch3");
        QCOMPARE(docs->rowCount(), 1);
        // Esc hides a visible panel before it closes the window.
        tabs->setCurrentIndex(0);
        click(w, "btnSeleGhs");
        QWidget *panel = child<QWidget>(w, "RzPanelGhs");
        QVERIFY(panel->isVisible());
        // The first Esc is spent on the supplier panel and leaves the window open; only the second
        // one, with no panel visible, closes it.
        press(Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QVERIFY(w->isVisible());
        press(Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    void futureDateRefused()
    {
        trade::TF_Cgjh *w = open();
        auto *date = child<DateEdit>(w, "dateCg");
        // setDate() itself raises the question, so the refusal has to be waiting before the date
        // is changed.
        m_prompter->answer(PromptAnswer::No);
        date->setDate(QDate::currentDate().addDays(3));
        QCOMPARE(m_prompter->records().size(), 1);
        QVERIFY(m_prompter->lastText().startsWith("您选择的日期："));
        QCOMPARE(date->date(), QDate::currentDate());
        // After a refusal the state stays at 1 until the calendar closes. That signal leaves the
        // date at today and brings the state back to 0, which readies the control for the next
        // choice.
        QCOMPARE(w->futureDate.state(), QString("1"));
        Q_EMIT date->calendarClosed();
        QCOMPARE(date->date(), QDate::currentDate());
        QCOMPARE(w->futureDate.state(), QString("0"));
        // Accepted, the date stays and the number follows it.
        m_prompter->answer(PromptAnswer::Yes);
        date->setDate(QDate::currentDate().addDays(3));
        Q_EMIT date->left();
        QCOMPARE(date->date(), QDate::currentDate().addDays(3));
        // Skips the two letters CJ and takes the six digits of the date: in CJ24030510001 that is
        // 240305.
        QCOMPARE(number().mid(2, 6), QDate::currentDate().addDays(3).toString("yyMMdd"));
    }

    // F5 pressed while the date picker still holds the focus: the picker was
    // never left, yet the receipt is saved under a number of its own date,
    // with its lines.
    void saveFromTheDatePickerNumbersByTheDateShown()
    {
        trade::TF_Cgjh *w = open();
        const QDate yesterday = QDate::currentDate().addDays(-1);
        // The line is stored under today's number, so the save below has to move it to the new
        // number as well, or the header would be left without its line.
        addLine(number(), QStringLiteral("G1"), 2, 10);
        w->openGridViewData(number());
        auto *date = child<DateEdit>(w, "dateCg");
        date->setFocus();
        // The signal left() is deliberately not emitted here, unlike in the other date tests, so
        // the number on screen has had no cue to follow the date before F5.
        date->setDate(yesterday);
        m_prompter->answer(PromptAnswer::Yes);
        press(Qt::Key_F5);
        // 10001 is the first number of a day, and yesterday has no receipt yet in the fresh
        // database.
        const QString expected = QStringLiteral("CJ") + yesterday.toString("yyMMdd") + QStringLiteral("10001");
        QCOMPARE(rows("select gl_djh,j_jhrq from jxc_jhd"), QStringList{expected + "|" + yesterday.toString("yyyy-MM-dd")});
        QCOMPARE(rows("select gl_djh,jh_sl from jxc_jhsp"), QStringList{expected + "|2"});
    }

    // The connection to the server lost while a receipt is entered (the
    // desk's backend ended): the save says so once, saves nothing and keeps
    // the lines on screen and on the server; the next save opens the
    // connection again and saves the receipt with its lines.
    void aLostConnectionKeepsTheReceiptBeingEntered_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("a connection to a database server is lost; a SQLite file has none");
        trade::TF_Cgjh *w = open();
        const QString entered = number();
        addLine(entered, QStringLiteral("G1"), 2, 10);
        addLine(entered, QStringLiteral("G2"), 1, 20);
        w->openGridViewData(entered);
        auto *lines = child<DataGrid>(w, "cxGridView");
        QCOMPARE(lines->rowCount(), 2);
        // A connection of its own, because the desk's connection is about to end and could neither
        // end itself cleanly nor be used afterwards to count what the server still holds.
        const QString otherName = QStringLiteral("cgjh_other_desk");
        QSqlDatabase other = jxctest::openOtherDeskConnection(otherName);
        const auto count = [&other](const char *table) {
            return db::getSqlValue(other, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
        };
        // Read over the desk's own connection, so the process ended below is the one that serves
        // the window.
        const qint64 pid = db::getSqlValue(QStringLiteral("select pg_backend_pid()")).toLongLong();
        db::run(other, QStringLiteral("select pg_terminate_backend(?)"), {pid});
        // pg_terminate_backend only sends a signal and may return before the process has ended, so
        // the test waits; otherwise the save could still find the connection alive.
        jxctest::waitForBackendGone(other, pid);

        m_prompter->clear();
        // What the key's handler throws goes to the program's event loop.
        try {
            // Called directly and not by key, so that the exception arrives in this catch instead
            // of having to pass through Qt's event delivery. The catch then hands it to the same
            // handling the event loop would use.
            w->btnOKClick();
            QFAIL("saved on a lost connection");
        } catch (const std::exception &e) {
            Application::handleEscapedError(&e);
        }
        QCOMPARE(m_prompter->texts(), QStringList{kServerConnectionLostText});
        QCOMPARE(count("jxc_jhd"), 0);
        // Counted over the other connection: both lines were already on the server before the
        // save, and the failed save has neither removed them nor written a header.
        QCOMPARE(count("jxc_jhsp"), 2);
        QCOMPARE(lines->rowCount(), 2);
        QVERIFY(child<QPushButton>(w, "btnOK")->isEnabled());

        m_prompter->clear();
        press(Qt::Key_F5);
        // The retry may ask its usual questions; only a message of kind error would mean that the
        // connection was not opened again.
        for (const ScriptedPrompter::Record &r : m_prompter->records())
            QVERIFY2(r.kind != QStringLiteral("error"), qPrintable(r.text));
        // The receipt keeps the number it had when the connection was lost, so the failed attempt
        // used up none.
        QCOMPARE(rows("select gl_djh from jxc_jhd"), QStringList{entered});
        QCOMPARE(rows("select gl_djh,g_sn,jh_sl from jxc_jhsp order by id"),
                 QStringList({entered + "|G1|2", entered + "|G2|1"}));
        // Qt counts a connection as in use while a QSqlDatabase copy refers to it, so the local
        // copy is emptied before the connection is closed by name.
        other = QSqlDatabase();
        db::closeConnection(otherName);
    }

    void documentDateKeptWithinOneOpening()
    {
        setParameter(QStringLiteral("cs_djrq"), 1);
        trade::TF_Cgjh *w = open();
        const QDate yesterday = QDate::currentDate().addDays(-1);
        auto *date = child<DateEdit>(w, "dateCg");
        // Yesterday is used because a date in the future would raise the question that
        // futureDateRefused tests. Emitting left() then makes the number follow the date before
        // the line is stored under it.
        date->setDate(yesterday);
        Q_EMIT date->left();
        addLine(number(), QStringLiteral("G1"), 1, 10);
        w->openGridViewData(number());
        click(w, "btnOK");
        QCOMPARE(value("select j_jhrq from jxc_jhd"), yesterday.toString("yyyy-MM-dd"));
        QCOMPARE(date->date(), yesterday);  // kept after the save
        w->reject();
        // Shows the same window object again, so the pointer to the date control still holds and
        // any change in its date comes from the reopening alone.
        open();
        QCOMPARE(date->date(), QDate::currentDate());  // a new opening starts at today
    }

    void handlerPicker()
    {
        DialogScript dialogs;
        trade::TF_Cgjh *w = open();
        auto *comUser = child<CodeComboBox>(w, "comUser");
        // Two handlers under one dialog name are used up in the order they were added: this one
        // serves the first click on btnUser, the next one the second click.
        dialogs.on("TF_User2", [](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QCOMPARE(grid->rowCount(), 3);  // every active staff member
            QVERIFY(!child<QPushButton>(d, "btnAdd")->isHidden());
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->text(r, "u_name") == QStringLiteral("李采购"))
                    grid->setCurrentRow(r);
            click(d, "btnOK");
        });
        // A sales-only handler is not in the purchase list: no selection.
        dialogs.on("TF_User2", [](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->text(r, "u_name") == QStringLiteral("王销售"))
                    grid->setCurrentRow(r);
            click(d, "btnOK");
        });
        click(w, "btnUser");
        QCOMPARE(comUser->currentText(), QString("李采购"));
        QCOMPARE(comUser->currentCode(), QString("100002"));
        click(w, "btnUser");
        // The picker offers all three active staff members but the combo holds only the two for
        // purchases, so 王销售 cannot be found there. The selection becomes empty, and the unchanged
        // count of 2 shows that nobody was added to the list.
        QCOMPARE(comUser->currentIndex(), -1);
        QCOMPARE(comUser->count(), 2);
        // The caller mark is shared program state, so it must be empty again once the picker has
        // closed.
        QVERIFY(ctx().gListCaller.isEmpty());
    }

    void printOfTheUnsavedReceipt()
    {
        ReportCapture reports;
        trade::TF_Cgjh *w = open();
        // Checked while the receipt has no lines.
        QVERIFY(!child<QPushButton>(w, "btnPrin")->isVisible());
        addLine(number(), QStringLiteral("G1"), 2, 10);
        w->openGridViewData(number());
        // The line was written straight to the table, so the totals at the bottom are recalculated
        // by hand before printing; the amount printed below is 2 x 10 = 20.
        w->updateBottomJe();
        child<QLineEdit>(w, "tnote")->setText(QStringLiteral("先到先付"));
        w->btnPrinXClick();
        w->btnPrinWClick();
        QCOMPARE(reports.runs.size(), 2);
        QCOMPARE(reports.runs.at(0).mode, report::PrintMode::Preview);
        QCOMPARE(reports.runs.at(1).mode, report::PrintMode::PrintWithDialog);
        const report::Report &r = reports.runs.first().report;
        QCOMPARE(reports.runs.first().templateName(), QString("cgjh.fr3"));
        QCOMPARE(r.variable("ghsName"), QString("普通供货商"));
        QCOMPARE(r.variable("Note"), QString("先到先付"));
        QCOMPARE(r.variable("xxyf"), QString("20"));
        // The same 20 written in the formal Chinese numerals used for amounts of money, closing
        // with the word for an exact sum.
        QCOMPARE(r.variable("yf"), QString("贰拾元整"));
        // The print brings no activation: the window is as it was.
        QCOMPARE(w->skipNextActivation, QString("0"));
        QCOMPARE(child<DataGrid>(w, "cxGridView")->rowCount(), 1);
    }

    void automaticPrintAfterSave()
    {
        ReportCapture reports;
        setParameter(QStringLiteral("cs_djzddy"), 1);
        trade::TF_Cgjh *w = open();
        // Copied before the save, because afterwards the label shows the number of the next
        // receipt.
        const QString n = number();
        addLine(n, QStringLiteral("G1"), 2, 10);
        w->openGridViewData(n);
        click(w, "btnOK");
        QCOMPARE(reports.runs.size(), 1);
        // With cs_djzddy at 1 the save prints by itself, without a preview or a print dialog.
        QCOMPARE(reports.runs.first().mode, report::PrintMode::PrintAtOnce);
        QCOMPARE(reports.runs.first().report.variable("jhDate"), QDate::currentDate().toString("yyyy-MM-dd"));
        // Ready for the next receipt.
        QVERIFY(number() != n);
        QCOMPARE(child<DataGrid>(w, "cxGridView")->rowCount(), 0);
    }

    void pendingTabButtons()
    {
        DialogScript dialogs;
        ReportCapture reports;
        addReceipt(QStringLiteral("CJ24030510001"), QStringLiteral("2024-03-05"), {{"G1", 1, 10}, {"G2", 2, 20}});
        addReceipt(QStringLiteral("CJ24030510002"), QStringLiteral("2024-03-05"), {{"G3", 1, 5}});
        trade::TF_Cgjh *w = open();
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        auto *list = child<DataGrid>(w, "cxGrid2View");
        auto *lines = child<DataGrid>(w, "cxGrid3View");
        QCOMPARE(list->rowCount(), 2);
        // These are the lines of the first receipt: opening the tab puts the list on row 0 and
        // fills the lower grid from it.
        QCOMPARE(lines->rowCount(), 2);
        // The built-in role holds every right.
        QVERIFY(child<QPushButton>(w, "btnAdd")->isEnabled());
        QMenu menu;
        list->populateContextMenu(&menu, 0);
        QStringList items;
        // A disabled entry gets a trailing dash, so the expected list without dashes checks the
        // texts, their order and that the entries are enabled, all in one comparison.
        for (QAction *a : menu.actions())
            items << a->text() + (a->isEnabled() ? "" : "-");
        QCOMPARE(items, QStringList({"单据审核(&W)", "查看单据(&X)", "删除单据(&Y)", "导出Excel表(&E)", "打印(&Z)"}));

        // A line's quantity changed here re-totals the receipt.
        lines->setCurrentRow(1);
        dialogs.on("TF_Cgjh_Sele", [](QDialog *d) {
            QCOMPARE(child<CurrencyEdit>(d, "tsl")->value(), 2.0);
            child<CurrencyEdit>(d, "tsl")->setValue(3);
            click(d, "btnOK");
        });
        click(w, "btnTab2Modi");
        // G1 stays at 10 and G2 goes from 2 to 3 pieces at 20, so the total is 10 + 60 = 70.
        QCOMPARE(value("select j_yfje from jxc_jhd where gl_djh='CJ24030510001'"), QString("70"));
        // Both grids are reloaded after the change, and the operator must still stand on the same
        // receipt and the same line.
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(lines->currentRow(), 1);

        // The list prints; "修改" opens the change of date and supplier.
        click(w, "btn_Prin");
        QCOMPARE(reports.runs.last().templateName(), QString("cgjhdsh.fr3"));
        QCOMPARE(reports.runs.last().report.prepare().warnings, QStringList());
        m_prompter->clear();
        click(w, "btn_Date");
        QCOMPARE(dialogs.shown.last(), QString("TF_ModiDateJh"));
        QCOMPARE(m_prompter->texts(), QStringList());

        // Deleting the only line of the second receipt takes it away.
        list->setCurrentRow(1);
        // G3 is the only line of this receipt, so deleting it must also remove the header; a
        // receipt without lines may not stay in the pending list.
        lines->setCurrentRow(0);
        m_prompter->clear();
        click(w, "btnDele");
        QCOMPARE(m_prompter->texts(), QStringList{"您确定要删除当前选中的商品吗！"});
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(value("select count(*) from jxc_jhd where gl_djh='CJ24030510002'"), QString("0"));

        // "单据导入" opens the import of lines.
        tabs->setCurrentIndex(0);
        m_prompter->clear();
        click(w, "btnInOut");
        QCOMPARE(dialogs.shown.last(), QString("TF_Cgjh_Import"));
        QCOMPARE(m_prompter->texts(), QStringList());
    }

    // The audit dialog audits the receipt as it showed it: another desk's
    // save while it is open refuses the audit; a receipt another desk
    // audited after the list showed it opens no dialog.
    void auditOfWhatTheDialogShowed_data()
    {
        QTest::addColumn<QString>("otherDesk");  // before: after the list showed it; during: while the dialog is open
        QTest::addColumn<bool>("dialogShown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        QTest::newRow("nobody else") << "" << true << "" << "1";
        QTest::newRow("a line changed while the dialog is open")
            << "during" << true << "单据已被其他操作员修改，请重新打开后再审核。" << "0";
        QTest::newRow("audited after the list showed it") << "before" << false << "该单据已被审核或删除！" << "1";
    }
    void auditOfWhatTheDialogShowed()
    {
        QFETCH(QString, otherDesk);
        QFETCH(bool, dialogShown);
        QFETCH(QString, message);
        QFETCH(QString, status);
        DialogScript dialogs;
        // One line of 1 x 25. The change made during the dialog turns it into 100 x 25 = 2500,
        // with header and status left untouched, so the refusal has to come from comparing the
        // lines too.
        addReceipt(QStringLiteral("CJ24030510001"), QStringLiteral("2024-03-05"), {{"G1", 1, 25}});
        trade::TF_Cgjh *w = open();
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(1);
        QCOMPARE(child<DataGrid>(w, "cxGrid2View")->rowCount(), 1);
        const QString desk2 = QStringLiteral("tst_cgjhwindow_desk2");
        const auto otherDeskWrites = [&](const QString &sql) {
            // Opened for one write and closed straight after, so the change is made outside the
            // window's own connection and the name is free for the next use.
            db::execSql(jxctest::openOtherDeskConnection(desk2), sql);
            jxctest::closeOtherDeskConnection(desk2);
        };
        // Sets only the status and posts nothing. That is why this case ends with status 1 and
        // still has no rows in jxc_goodslist.
        if (otherDesk == QLatin1String("before"))
            otherDeskWrites(QStringLiteral("update jxc_jhd set j_status=1"));
        bool shown = false;
        dialogs.on("TF_Cgjh_Check", [&](QDialog *d) {
            shown = true;
            QCOMPARE(child<QLabel>(d, "gl_djh")->text(), QString("CJ24030510001"));
            if (otherDesk == QLatin1String("during"))
                otherDeskWrites(QStringLiteral("update jxc_jhsp set jh_sl=100,jh_zje=2500"));
            click(d, "btnOK");
        });
        m_prompter->clear();
        w->auditOneClick();
        // Checked outside the handler, because a handler that never runs cannot report that its
        // dialog was missing.
        QCOMPARE(shown, dialogShown);
        QCOMPARE(m_prompter->lastText(), message);
        QCOMPARE(value("select j_status from jxc_jhd"), status);
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_djh='CJ24030510001'"),
                 QString(otherDesk.isEmpty() ? "1" : "0"));
    }

    // "审核全部" audits each receipt as the list showed it: one another desk
    // changed (a line, the supplier in the header, a line deleted) or
    // deleted after the list showed it is refused and stays as it is; the
    // others are audited.
    void auditAllOfWhatTheListShowed_data()
    {
        QTest::addColumn<QString>("otherDesk");
        QTest::addColumn<QString>("status");  // of the changed receipt afterwards ('' gone)
        QTest::newRow("nobody else") << "" << "1";
        QTest::newRow("a line's quantity") << "update jxc_jhsp set jh_sl=100,jh_zje=2500 where gl_djh='CJ24030510002'"
                                           << "0";
        QTest::newRow("the header's date") << "update jxc_jhd set j_jhrq='2024-03-06' where gl_djh='CJ24030510002'"
                                           << "0";
        QTest::newRow("a line deleted") << "delete from jxc_jhsp where gl_djh='CJ24030510002' and g_sn='G2'" << "0";
        // Only the header goes. Reading its status afterwards finds no row and gives an empty
        // text, which is the expected value here.
        QTest::newRow("the receipt deleted") << "delete from jxc_jhd where gl_djh='CJ24030510002'" << "";
    }
    void auditAllOfWhatTheListShowed()
    {
        QFETCH(QString, otherDesk);
        QFETCH(QString, status);
        addReceipt(QStringLiteral("CJ24030510001"), QStringLiteral("2024-03-05"), {{"G1", 1, 25}});
        addReceipt(QStringLiteral("CJ24030510002"), QStringLiteral("2024-03-05"), {{"G1", 1, 25}, {"G2", 2, 10}});
        trade::TF_Cgjh *w = open();
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(1);
        QCOMPARE(child<DataGrid>(w, "cxGrid2View")->rowCount(), 2);
        // Must come after the pending tab has read its list and before the audit is started, since
        // the audit compares the receipt with what that list held.
        if (!otherDesk.isEmpty()) {
            const QString desk2 = QStringLiteral("tst_cgjhwindow_desk2");
            db::execSql(jxctest::openOtherDeskConnection(desk2), otherDesk);
            jxctest::closeOtherDeskConnection(desk2);
        }
        m_prompter->clear();
        click(w, "btn_Check");
        QCOMPARE(value("select j_status from jxc_jhd where gl_djh='CJ24030510001'"), QString("1"));
        QCOMPARE(value("select j_status from jxc_jhd where gl_djh='CJ24030510002'"), status);
        // Posting writes one row for each line, so the untouched receipt gives 2 and a refused one
        // gives 0; nothing may be posted halfway.
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_djh='CJ24030510002'"),
                 QString(otherDesk.isEmpty() ? "2" : "0"));
        // Looks among all the messages instead of at the last one, as auditing several receipts
        // may report more than the refusal.
        if (!otherDesk.isEmpty())
            QVERIFY2(m_prompter->texts().contains(status.isEmpty() ? QStringLiteral("该单据已被审核或删除！")
                                                                   : QStringLiteral("单据已被其他操作员修改，请重新打开后再审核。")),
                     qPrintable(m_prompter->texts().join('|')));
    }

    void addingGoodsToAPendingReceipt()
    {
        DialogScript dialogs;
        addReceipt(QStringLiteral("CJ24030510001"), QStringLiteral("2024-03-05"), {{"G1", 1, 10}});
        trade::TF_Cgjh *w = open();
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(1);
        dialogs.on("TF_Cgjh_Add", [](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->text(r, "g_sn") == QLatin1String("G3"))
                    grid->setCurrentRow(r);
            // A single selected row leads to the line dialog, which opens inside this click, so
            // its handler below has to be in place before btnAdd is clicked.
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Cgjh_Sele", [](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(2);
            click(d, "btnOK");
        });
        click(w, "btnAdd");
        QCOMPARE(rows("select g_sn,jh_sl from jxc_jhsp order by id"), QStringList({"G1|1", "G3|2"}));
        // The old line gives 10 and the new one 2 x 5 = 10, so the header was re-totalled to 20
        // and not left at its earlier amount.
        QCOMPARE(value("select j_yfje from jxc_jhd"), QString("20"));
        QCOMPARE(ctx().gAddMode, QString("cgjh"));
        QCOMPARE(child<DataGrid>(w, "cxGrid3View")->rowCount(), 2);
    }

    void cancelledBrowserKeepsOrDropsThePicks_data()
    {
        QTest::addColumn<PromptAnswer>("answer");
        QTest::addColumn<int>("lines");
        QTest::newRow("yes adds them") << PromptAnswer::Yes << 1;
        QTest::newRow("no drops them") << PromptAnswer::No << 0;
    }
    void cancelledBrowserKeepsOrDropsThePicks()
    {
        QFETCH(PromptAnswer, answer);
        QFETCH(int, lines);
        DialogScript dialogs;
        trade::TF_Cgjh *w = open();
        dialogs.on("TF_Cgjh_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            grid->setCurrentRow(0);
            // Picks a goods without passing through the line dialog; the result is the number of
            // goods added.
            QVERIFY(static_cast<docframe::GoodsBrowser *>(d)->picker().addDirect({grid->text(0, "g_sn")}, 1) == 1);
            // The first attempt to leave is answered with Cancel and must change nothing. The
            // answer of the test case is given only to the second attempt.
            m_prompter->answer(PromptAnswer::Cancel);
            click(d, "btnCancel");
            QVERIFY(d->isVisible());  // Cancel keeps the browser open
            m_prompter->answer(answer);
            click(d, "btnCancel");
        });
        click(w, "btnAddOld");
        QCOMPARE(child<DataGrid>(w, "cxGridView")->rowCount(), lines);
        // The picks wait in jxc_tempspxf while the browser is open, and it must be empty
        // afterwards whether they were added or dropped, or they would turn up in a later receipt.
        QCOMPARE(value("select count(*) from jxc_tempspxf"), QString("0"));
    }

    // A select-all over more goods than the browser's first fetch adds every
    // listed goods, reading them in one pass without fetching them into the
    // list; a 取消 of the read adds nothing.
    void selectAllAddsEveryGoodsWithoutFetching()
    {
        // Adds 150 goods, coded P10001 to P10150, that take their category from G1, so the browser
        // has more rows than it fetches at first.
        db::execSql(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i+1 from n where i<150) "
            "insert into jxc_goods (g_sn,g_name,gc_sn,gc_cid,dw_name,g_jy,g_kc,g_jj,g_sj) "
            "select 'P'||(10000+i),'批量'||i,g.gc_sn,g.gc_cid,'个',0,0,1,2 from n, jxc_goods g where g.g_sn='G1'"));
        DialogScript dialogs;
        trade::TF_Cgjh *w = open();
        bool ran = false;
        dialogs.on("TF_Cgjh_Add", [&](QDialog *d) {
            ran = true;
            auto *grid = child<DataGrid>(d, "cxGridView");
            const int listed = grid->rowCount();
            // rowCount() covers all goods of the list while fetchedCount() covers only the rows
            // read so far; the test needs a gap between the two to mean anything.
            QVERIFY(listed > 150);
            const int fetched = grid->model()->fetchedCount();
            QVERIFY(fetched < listed);
            {
                ScriptedProgress progress;
                // Cancels at five rows past the first page, so the read is stopped among goods
                // that the list has not fetched yet.
                progress.cancelAt(GridModel::kFirstPage + 5, kReadingSelectedRowsText);
                grid->view()->selectAll();
                click(d, "btnSele");
                QCOMPARE(m_prompter->lastText(), kOperationCancelledText);
                // The rows read before the cancel must not be kept either: it is all of the
                // selection or none of it.
                QCOMPARE(value("select count(*) from jxc_tempspxf"), QString("0"));
            }
            // The scripted progress ended with the block above, so this second pass over the same
            // selection runs through without a cancel.
            grid->view()->selectAll();
            click(d, "btnSele");
            QCOMPARE(grid->model()->fetchedCount(), fetched);
            // Counting different codes against the number listed shows that no goods was left out,
            // and the unchanged fetch count above that the list was not filled to get there.
            QCOMPARE(value("select count(distinct g_sn) from jxc_tempspxf"), QString::number(listed));
            m_prompter->answer(PromptAnswer::No);
            click(d, "btnCancel");
        });
        click(w, "btnAddOld");
        // A failed check inside the handler only leaves the handler, and one that never ran would
        // fail nothing, so the test confirms here that the dialog did open.
        QVERIFY(ran);
    }
};

JXC_TEST_CLASS(TestCgjhWindow)
#include "tst_cgjhwindow.moc"
