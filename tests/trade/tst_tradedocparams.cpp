// The two parameters of purchase and sales documents over the four trade
// windows: "保存时自动打印" prints a saved receipt or sale at once and never a
// return; "上单日期" keeps the previous document's date for the receipt and
// the sale, while a return starts at today at every activation.
#include "testregistry.h"

#include "guikit.h"
#include "tradekit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "trade/cgjh.h"
#include "trade/cgth.h"
#include "trade/spxs.h"
#include "trade/xsth.h"
#include "ui/dateedit.h"

#include <QDateTime>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace tradekit;

namespace {

std::unique_ptr<docframe::DocWindow> makeWindow(const QString &form)
{
    if (form == QLatin1String("TF_Cgjh"))
        return std::make_unique<trade::TF_Cgjh>();
    if (form == QLatin1String("TF_Cgth"))
        return std::make_unique<trade::TF_Cgth>();
    if (form == QLatin1String("TF_Spxs"))
        return std::make_unique<trade::TF_Spxs>();
    return std::make_unique<trade::TF_Xsth>();
}

void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the window is not active");
}

// An unsaved line of the window's kind under the number shown.
void addEntryLine(docframe::DocWindow *w)
{
    const docframe::DocTables &t = w->kind().tables;
    const QString number = child<QLabel>(w, "jsn")->text();
    db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2,%3,%4,a_name,t_ph) values (?,'G1',2,10,20,'admin','')")
                    .arg(t.lines, t.lineQuantity, t.linePrice, t.lineAmount),
                {number});
    w->openGridViewData(number);
    w->updateBottomJe();
}

void addForms()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("trade");  // a purchase receipt or a sale
    QTest::newRow("purchase receipt") << "TF_Cgjh" << true;
    QTest::newRow("purchase return") << "TF_Cgth" << false;
    QTest::newRow("sale") << "TF_Spxs" << true;
    QTest::newRow("customer return") << "TF_Xsth" << false;
}

} // namespace

class TestTradeDocumentParams : public QObject {
    Q_OBJECT
    std::unique_ptr<TradeSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<TradeSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        setParameter(QStringLiteral("cs_shdj"), 0);
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    void printOnSave_data() { addForms(); }
    void printOnSave()
    {
        QFETCH(QString, form);
        QFETCH(bool, trade);
        ReportCapture reports;
        setParameter(QStringLiteral("cs_djzddy"), 1);
        const auto w = makeWindow(form);
        ctx().gDocFirstShow = QStringLiteral("0");
        showActive(w.get());
        addEntryLine(w.get());
        click(w.get(), "btnOK");
        QCOMPARE(value(QStringLiteral("select count(*) from ") + w->kind().tables.header), QString("1"));
        QCOMPARE(reports.runs.size(), trade ? 1 : 0);
        if (trade)
            QCOMPARE(reports.runs.first().mode, report::PrintMode::PrintAtOnce);
    }

    void dateAtActivation_data() { addForms(); }
    void dateAtActivation()
    {
        QFETCH(QString, form);
        QFETCH(bool, trade);
        setParameter(QStringLiteral("cs_djrq"), 1);
        const QDate today = QDate::currentDate();
        const QDate yesterday = today.addDays(-1);
        const auto w = makeWindow(form);
        ctx().gDocFirstShow = QStringLiteral("0");
        showActive(w.get());
        auto *date = child<DateEdit>(w.get(), "dateCg");
        QCOMPARE(date->date(), today);
        date->setDate(yesterday);
        Q_EMIT date->left();
        addEntryLine(w.get());
        click(w.get(), "btnOK");
        // The document keeps the date chosen for it.
        QCOMPARE(value(QStringLiteral("select %1 from %2").arg(w->kind().tables.date, w->kind().tables.header)).left(10),
                 yesterday.toString("yyyy-MM-dd"));
        // The next one: the previous date for a receipt or a sale, today for a return.
        QCOMPARE(date->date(), trade ? yesterday : today);
        QVERIFY(child<QLabel>(w.get(), "jsn")->text().contains(today.toString("yyMMdd")) || trade);
        // Opened again without the main window's reset.
        date->setDate(yesterday);
        w->hide();
        showActive(w.get());
        QCOMPARE(date->date(), trade ? yesterday : today);
    }

    // "销售单日期记录到分秒": the sales desk's date box shows the time of day
    // (now at activation), and follows the parameter at the next showing.
    void saleDateBoxShowsTheTime_data()
    {
        QTest::addColumn<bool>("withTime");
        QTest::newRow("cs_cs014 on") << true;
        QTest::newRow("cs_cs014 off") << false;
    }
    void saleDateBoxShowsTheTime()
    {
        QFETCH(bool, withTime);
        const QRegularExpression dateOnly(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        const QRegularExpression dateAndTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
        setParameter(QStringLiteral("cs_cs014"), withTime ? 1 : 0);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        trade::TF_Spxs w;
        showActive(&w);
        auto *date = child<DateEdit>(&w, "dateCg");
        const QString shown = date->text();
        QVERIFY2((withTime ? dateAndTime : dateOnly).match(shown).hasMatch(), qPrintable(shown));
        QCOMPARE(shown.left(10), QDate::currentDate().toString("yyyy-MM-dd"));
        if (withTime) {
            const QDateTime at = QDateTime::fromString(shown, "yyyy-MM-dd HH:mm:ss");
            QVERIFY2(at >= before && at <= QDateTime::currentDateTime().addSecs(1), qPrintable(shown));
            // The whole text fits the box.
            QVERIFY(date->fontMetrics().horizontalAdvance(shown) < date->width());
            shot(&w, QStringLiteral("spxs_date_with_time"));
        }
        // The parameter switched: the next showing follows it.
        w.hide();
        setParameter(QStringLiteral("cs_cs014"), withTime ? 0 : 1);
        showActive(&w);
        QVERIFY2((withTime ? dateOnly : dateAndTime).match(date->text()).hasMatch(), qPrintable(date->text()));
    }
};

JXC_TEST_CLASS(TestTradeDocumentParams)
#include "tst_tradedocparams.moc"
