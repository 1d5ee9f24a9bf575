// The payment records window: the period to the last second of the end day,
// the key on number and operator, the wallet kinds, the amount in yuan,
// delete, export and the printed list.
#include "testregistry.h"

#include "fixture.h"
#include "guikit.h"
#include "tradekit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "report/reportexport.h"
#include "sheet/sheetreader.h"
#include "trade/wxcx.h"
#include "trade/wxcxlogic.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/gridexport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc;
using namespace jxc::trade;

namespace {

// Derives the other identifiers from `number`, so a printed or listed value can be traced to its
// record. XS2403310004 gets a transaction id ending in "03" (characters 4 and 5) and "0004", that
// is 75510000012024030004, and an auth code ending in "04". `fee` is in hundredths of a yuan: 1250
// is shown as 12.50.
void addRecord(const QString &number, const QString &operatorName, const QString &time, const QVariant &tradeType,
               qint64 fee, const QString &message = QString())
{
    db::execSql(QStringLiteral("insert into jxc_wxfk (gl_djh,out_trade_no,auth_code,total_fee,trade_type,wx_time,"
                               "a_name,err_msg,wx_flag,transaction_id) values (?,?,?,?,?,?,?,?,'spxs',?)"),
                {number, number, QStringLiteral("1345678901234567") + number.right(2), fee, tradeType, time,
                 operatorName, message, QStringLiteral("75510000012024") + number.mid(4, 2) + number.right(4)});
}

// Keeps the order of the rows, so comparing the result with a list also checks the sorting.
QStringList numbers(const DataGrid *grid)
{
    QStringList list;
    for (int row = 0; row < grid->rowCount(); ++row)
        list.append(grid->text(row, QStringLiteral("gl_djh")));
    return list;
}

// The text of a report's PDF (pdftotext), white space removed.
QString pdfText(const report::Report &r)
{
    // The directory and the PDF in it are removed on return; the text has been read from the
    // tool's standard output by then. A failed export or tool run comes back as a message in place
    // of the text, so a check for an expected word fails and shows the reason. A check that a word
    // is absent proves nothing by itself and needs such a positive check beside it.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    QString error;
    if (!report::exportPdf(r.prepare(), pdf, &error))
        return QStringLiteral("PDF export failed: ") + error;
    const jxctest::HostToolRun p = jxctest::runHostTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, 30000);
    if (!p.finished)
        return QStringLiteral("pdftotext did not run");
    // Layout can put spaces and line breaks anywhere in the extracted text, so all white space
    // goes. Expected strings must be written without it too: "2024-03-31 23:59:30" is looked for
    // as "2024-03-3123:59:30".
    return QString::fromUtf8(p.output).remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

class TestWxcx : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<TF_Wxcx> m_window;

    // Replaces the window of an earlier call, which makes pointers to that one or its grid
    // invalid. The new window stays in m_window until cleanup or the next call.
    TF_Wxcx *open()
    {
        m_window = std::make_unique<TF_Wxcx>();
        m_window->show();
        return m_window.get();
    }
    template <typename T> T *child(const char *name) { return m_window->findChild<T *>(QLatin1String(name)); }
    // Searches March 2024 with the given key and wallet kind, an index into the box: 1 is 微信支付, 2
    // is 支付宝支付 and 0 sets no limit. Filling the fields alone does not search; F2 sent to the
    // window does. It is not a slot, so QtTest does not take it for a test.
    void search(const QString &key, int kind)
    {
        child<DateEdit>("tdate11")->setDate(QDate(2024, 3, 1));
        child<DateEdit>("tdate12")->setDate(QDate(2024, 3, 31));
        child<QLineEdit>("tKey1")->setText(key);
        child<QComboBox>("comZffs")->setCurrentIndex(kind);
        QTest::keyClick(m_window.get(), Qt::Key_F2);
    }

private Q_SLOTS:
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The records surround March 2024: the first lies one second before it and the last at the
        // first moment after it. The one at 00:00:00 on the 1st must be found, and the one at
        // 23:59:30 on the 31st is lost if the period ends at midnight or at 23:59:00 of the end
        // day.
        addRecord("XS2402290001", "张三", "2024-02-29 23:59:59", "pay.weixin.micropay", 100);
        addRecord("XS2403010001", "张三", "2024-03-01 00:00:00", "pay.weixin.micropay", 1250);
        addRecord("XS2403150002", "李四", "2024-03-15 10:00:00", "pay.alipay.micropay", 1999);
        addRecord("XS2403200003", "王五", "2024-03-20 09:30:00", "", 29, QStringLiteral("需要查询"));
        addRecord("XS2403310004", "李四", "2024-03-31 23:59:30", "pay.weixin.micropay", 1);
        addRecord("XS2404010005", "张三", "2024-04-01 00:00:00", "pay.weixin.micropay", 500);
    }
    void cleanup()
    {
        // Taken down in the reverse order of creation, so the window is gone before the account
        // set it reads from.
        m_window.reset();
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    void opensOnThisMonth()
    {
        // The fixed records are from 2024, so a record stamped with the present moment is the one
        // the default period should list. It has to be inserted before the window opens, since no
        // search is started here.
        const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
        addRecord("XS9999999999", "赵六", now, "pay.weixin.micropay", 300);
        open();
        QCOMPARE(child<DateEdit>("tdate11")->date().day(), 1);
        QCOMPARE(child<DateEdit>("tdate12")->date(), QDate::currentDate());
        QCOMPARE(child<QComboBox>("comZffs")->currentText(), QString("全部"));
        QCOMPARE(numbers(m_window->grid()), QStringList{"XS9999999999"});
    }

    void search_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("found");  // newest first
        QTest::newRow("the period to 23:59:59 of the end day")
            << "" << 0 << QStringList{"XS2403310004", "XS2403200003", "XS2403150002", "XS2403010001"};
        QTest::newRow("key inside the number") << "0315" << 0 << QStringList{"XS2403150002"};
        QTest::newRow("key on the operator") << "李四" << 0 << QStringList{"XS2403310004", "XS2403150002"};
        // In an SQL LIKE pattern "_" stands for any one character, so an unescaped key would find
        // all four records of the period.
        QTest::newRow("wildcards are only themselves") << "_" << 0 << QStringList{};
        QTest::newRow("微信支付 counts an empty trade type")
            << "" << 1 << QStringList{"XS2403310004", "XS2403200003", "XS2403010001"};
        QTest::newRow("支付宝支付") << "" << 2 << QStringList{"XS2403150002"};
        // 张三 has three records, but those of 29 February and 1 April fall outside the period.
        QTest::newRow("key and kind together") << "张三" << 1 << QStringList{"XS2403010001"};
    }
    void search()
    {
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(QStringList, found);
        open();
        this->search(key, kind);
        QCOMPARE(numbers(m_window->grid()), found);
    }

    void amountsAndFooter()
    {
        open();
        search("", 0);
        DataGrid *g = m_window->grid();
        // The newest record comes first, so row 3 is the one of 1 March with a fee of 1250, and
        // row 0 the one of 31 March with a fee of 1.
        QCOMPARE(g->displayText(3, "xsje"), QString("12.50"));
        QCOMPARE(g->displayText(0, "xsje"), QString("0.01"));
        QCOMPARE(g->footerText("gl_djh"), QString("记录数：4"));
        // JXC_SHOTS=<folder>: a picture of the window, to look at.
        if (qEnvironmentVariableIsSet("JXC_SHOTS"))
            m_window->grab().save(qEnvironmentVariable("JXC_SHOTS") + "/wxcx.png");
        // The fees 1250, 1999, 29 and 1 make 32.79. QCOMPARE compares doubles with a small
        // relative tolerance, so the rounding of the additions does not matter.
        QCOMPARE(g->sum("xsje"), 12.5 + 19.99 + 0.29 + 0.01);
        for (const char *hidden : {"id", "out_trade_no", "err_code", "time_end"})
            QVERIFY2(!g->column(hidden)->isVisible(), hidden);
    }

    // Another desk holds the write lock: the delete waits with the note and
    // completes, or stops on request with the Chinese refusal, the record
    // kept; never the driver's text.
    void deleteWaitsForAnotherDesk_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("waits and completes") << false;
        QTest::newRow("stopped by the operator") << true;
    }
    void deleteWaitsForAnotherDesk()
    {
        QFETCH(bool, stop);
        ScriptedProgress progress;
        // The stop has to be arranged before the delete is clicked, because the click returns only
        // when the waiting is over.
        if (stop)
            progress.cancelAt(2, kWaitingForWriteText);
        tradekit::WriteLockHolder otherDesk(m_set->dbPath(), 3000);
        otherDesk.start();
        // Without this wait the delete could run before the other desk has the lock and would then
        // never have to wait.
        QTRY_VERIFY_WITH_TIMEOUT(otherDesk.locked, 5000);
        // Opening and searching only read, and they must work while the other desk holds the write
        // lock.
        open();
        search("0315", 0);
        m_prompter->answer(PromptAnswer::Yes);
        child<QPushButton>("btn_Dele")->click();
        // The other desk must have finished before the table is checked. The progress record that
        // follows proves that the delete really met the lock, so the completed case cannot pass
        // merely by being quick.
        QVERIFY(otherDesk.wait(10000));
        QVERIFY(!progress.records().isEmpty());
        QCOMPARE(progress.records().first().label, kWaitingForWriteText);
        const QString left = db::getSqlValue("select count(*) from jxc_wxfk where gl_djh='XS2403150002'");
        if (stop) {
            QCOMPARE(left, QString("1"));
            QCOMPARE(m_prompter->texts(), (QStringList{kDeleteRecordQuestion, kDatabaseBusyText}));
            // After a refusal the row must still be in the list as well as in the table.
            QCOMPARE(numbers(m_window->grid()), QStringList{"XS2403150002"});
        } else {
            QCOMPARE(left, QString("0"));
            QCOMPARE(m_prompter->texts(), QStringList{kDeleteRecordQuestion});
            QVERIFY(m_window->grid()->isEmpty());
        }
    }

    // One window goes through refusing, deleting one of two rows, deleting the last, and then the
    // buttons on an empty list. Each step relies on the rows the step before has left.
    void deleteByIdAfterAsking()
    {
        open();
        search("李四", 0);
        DataGrid *g = m_window->grid();
        g->setCurrentRow(1);  // XS2403150002
        m_prompter->answer(PromptAnswer::No);
        child<QPushButton>("btn_Dele")->click();
        QCOMPARE(m_prompter->texts(), QStringList{kDeleteRecordQuestion});
        QCOMPARE(m_prompter->records().first().title, QString("信息提醒"));
        QCOMPARE(numbers(g).size(), 2);

        m_prompter->answer(PromptAnswer::Yes);
        child<QPushButton>("btn_Dele")->click();
        QCOMPARE(numbers(g), QStringList{"XS2403310004"});
        QCOMPARE(db::getSqlValue("select count(*) from jxc_wxfk where gl_djh='XS2403150002'"), QString("0"));
        // Five of the six records remain, so the delete took the chosen row alone and not the
        // operator's other one.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_wxfk"), QString("5"));

        // The last one gone: delete, export and print do nothing.
        m_prompter->answer(PromptAnswer::Yes);
        // No row is selected here: after the earlier delete the one remaining record must be the
        // current row by itself.
        child<QPushButton>("btn_Dele")->click();
        QVERIFY(g->isEmpty());
        // Drops the questions asked so far, so that the empty record list below speaks only for
        // the clicks made on the empty grid.
        m_prompter->clear();
        guikit::ReportCapture capture;
        child<QPushButton>("btn_Dele")->click();
        child<QPushButton>("btn_Prin")->click();
        QCOMPARE(exportGridWithDialog(g, m_window.get()), QString());
        QVERIFY(m_prompter->records().isEmpty());
        QVERIFY(capture.runs.isEmpty());
    }

    void exportList()
    {
        open();
        search("", 1);
        QTemporaryDir dir;
        const QString path = dir.filePath("wxcx.xlsx");
        exportGridToXlsx(m_window->grid(), path);
        const sheet::SheetTable t = sheet::readFirstSheet(path);
        QCOMPARE(t.header.mid(0, 3), QStringList({"单据号", "授权码", "交易额"}));
        QVERIFY(!t.header.contains("错误代码"));
        // Data rows count from 0 without the header. Kind 1 gives XS2403310004, XS2403200003 and
        // XS2403010001 in that order, so row 2 holds the 12.50 and row 1 the record with the
        // message.
        QCOMPARE(t.cell(2, t.columnOf("单据号")), QString("XS2403010001"));
        QCOMPARE(t.cell(2, t.columnOf("交易额")).toDouble(), 12.5);
        QCOMPARE(t.cell(1, t.columnOf("提示信息")), QString("需要查询"));
    }

    void printedList()
    {
        open();
        search("", 0);
        guikit::ReportCapture capture;
        child<QPushButton>("btn_Prin")->click();
        QCOMPARE(capture.runs.size(), 1);
        const QString text = pdfText(capture.runs.first().report);
        for (const char *expected : {"微信支付宝付款信息表", "单据号", "发生金额", "交易类型", "发生时间", "操作员",
                                     "机器订单号", "授权码", "XS2403310004", "2024-03-3123:59:30",
                                     "pay.alipay.micropay", "12.50", "19.99", "75510000012024030004",
                                     "金额合计：32.79", "2024-03-01至2024-03-31", "打印日期："})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + " in " + text));
        // This record is dated at the very start of 1 April, just past the printed period. The
        // positive checks above have already shown that the text was extracted.
        QVERIFY(!text.contains("XS2404010005"));
    }

    // "打印" prints the rows the list shows and the period they were found
    // for, also when the key, the kind or the dates were changed since.
    void printsTheListShown()
    {
        open();
        search("0315", 0);
        QCOMPARE(numbers(m_window->grid()), QStringList{"XS2403150002"});
        // The fields are changed without F2, so the grid keeps its one row. A fresh query with
        // these values would find the five other records and not XS2403150002, which is an Alipay
        // payment; printing from the fields instead of the list would therefore fail every check
        // below.
        child<QLineEdit>("tKey1")->clear();
        child<QComboBox>("comZffs")->setCurrentIndex(1);
        child<DateEdit>("tdate11")->setDate(QDate(2024, 2, 1));
        child<DateEdit>("tdate12")->setDate(QDate(2024, 4, 30));
        guikit::ReportCapture capture;
        child<QPushButton>("btn_Prin")->click();
        QCOMPARE(capture.runs.size(), 1);
        const QString text = pdfText(capture.runs.first().report);
        QVERIFY2(text.contains("XS2403150002"), qPrintable(text));
        for (const char *other : {"XS2402290001", "XS2403010001", "XS2403200003", "XS2403310004", "XS2404010005"})
            QVERIFY2(!text.contains(QString::fromLatin1(other)), other);
        // The total has to follow the printed row as well: its fee of 1999 alone, not the 32.79 of
        // the whole month.
        QVERIFY2(text.contains("金额合计：19.99"), qPrintable(text));
        QVERIFY2(text.contains("2024-03-01至2024-03-31"), qPrintable(text));
    }
};

JXC_TEST_CLASS(TestWxcx)

#include "tst_wxcx.moc"
