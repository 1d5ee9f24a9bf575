// The change of a pending stock document's date through its window: the
// pending tab's button opens the stock change-date dialog for the document
// chosen (in the loss and overflow window the kind of the chosen row, not
// the entry's), the save rewrites that header with every line of its
// number, and the pending list then stands on the document.
#include "testregistry.h"

#include "guikit.h"
#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/numbering.h"
#include "docframe/datechange.h"
#include "stock/bsby.h"
#include "stock/kcdb.h"
#include "stock/kcpd.h"
#include "ui/dateedit.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;
using namespace guikit;
using namespace ledgerkit;

namespace {

// The test data name a window, a number prefix and two grids, and the prefix gives the
// DateChangeKind whose table and column names build the statements. One test body can so serve
// transfer, loss, overflow and count alike. Documents go into the books before the window opens,
// and the dialog's handler is registered before the click that runs it. Afterwards the books are
// read by id and by number, and the window's list is compared with them. Dates count from today,
// so no document number is written out here.
QString day(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

// A name other than the two compared opens the count window, so a misspelt form in the test data
// is not refused here.
std::unique_ptr<DocWindow> openWindow(const QString &form)
{
    std::unique_ptr<DocWindow> w;
    if (form == QLatin1String("TF_Kcdb"))
        w = std::make_unique<stock::TF_Kcdb>();
    else if (form == QLatin1String("TF_Bsby"))
        w = std::make_unique<stock::TF_Bsby>();
    else
        w = std::make_unique<stock::TF_Kcpd>();
    w->show();
    return w;
}

// A prefix not in the table gives an empty string, which would leave a hole in the column list of
// the line inserts; a new kind needs its entry here.
QString quantityColumn(const QString &prefix)
{
    static const QHash<QString, QString> q{{"PD", "pd_sl"}, {"DB", "db_sl"}, {"BS", "bs_sl"}, {"BY", "by_sl"}};
    return q.value(prefix);
}

// A pending document of the kind at `date` with a line of G1 by the
// operator; its id.
qint64 addPending(const DateChangeKind &k, const QString &number, const QString &date)
{
    // Names and values pair up by position, so whatever is appended to one list must be appended
    // to the other in the same order. Status 0 makes the document pending; the audited one in the
    // test gets 1.
    QStringList cols{"gl_djh", k.date, k.status, "u_sn", "a_name"};
    QVariantList vals{number, date, 0, "100002", "admin"};
    // A transfer names two warehouses, out of 100001 and into 100002, where the other kinds have a
    // single ck_sn.
    if (k.prefix == QLatin1String("DB")) {
        cols << "ck_out" << "ck_in";
        vals << "100001" << "100002";
    } else {
        cols << "ck_sn";
        vals << "100001";
    }
    // The placeholders are counted from the columns: seven for a transfer, six for the other
    // kinds.
    QSqlQuery q = db::run(QStringLiteral("insert into %1 (%2) values (%3)")
                              .arg(k.header, cols.join(QLatin1Char(',')),
                                   QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                          vals);
    // The date change gives the document a new number, so the id is what the test finds the header
    // by afterwards.
    const qint64 id = db::lastInsertId(q);
    db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,a_name,%2) values (?,'G1','admin',1)")
                    .arg(k.lines.first(), quantityColumn(k.prefix)),
                {number});
    return id;
}

} // namespace

class TestStockDateWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changeFromThePendingTab_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("listGrid");
        QTest::addColumn<QString>("linesGrid");
        QTest::newRow("transfer") << "TF_Kcdb" << "DB" << "cxGrid21View" << "cxGrid22View";
        QTest::newRow("loss") << "TF_Bsby" << "BS" << "cxGrid51View" << "cxGrid52View";
        // Same window and grids as the row above; only the prefix differs, and the test never
        // switches the entry to overflow. A window that took the kind from its entry would fail
        // here.
        QTest::newRow("overflow, the entry on loss") << "TF_Bsby" << "BY" << "cxGrid51View" << "cxGrid52View";
        QTest::newRow("count") << "TF_Kcpd" << "PD" << "cxGrid2View" << "cxGrid3View";
    }
    void changeFromThePendingTab()
    {
        QFETCH(QString, form);
        QFETCH(QString, prefix);
        QFETCH(QString, listGrid);
        QFETCH(QString, linesGrid);
        LedgerSet set;
        // The code is the u_sn that addPending writes into the headers.
        addHandler(QStringLiteral("100002"), QStringLiteral("张经办"));
        db::execSql("update jxc_user set u_kc=1,u_cg=1,u_xs=1");
        ScriptedPrompter prompter;
        DialogScript dialogs;
        const DateChangeKind k = dateChangeKind(prefix);
        const QString first = getNewDjh(k.header, "gl_djh", prefix, day(-10));
        const qint64 id = addPending(k, first, day(-10));
        // With a second pending document in the list, standing on the moved one at the end is a
        // real choice and not the only row there is.
        addPending(k, getNewDjh(k.header, "gl_djh", prefix, day(-5)), day(-5));
        // A line another operator changed under the first document moves with it.
        db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,a_name,%2) values (?,'G2','other',2)")
                        .arg(k.lines.first(), quantityColumn(prefix)),
                    {first});
        // An audited document of the new day holds that day's first number.
        QSqlQuery audited = db::run(QStringLiteral("insert into %1 (gl_djh,%2,%3) values (?,?,1)").arg(k.header, k.date, k.status),
                                    {getNewDjh(k.header, "gl_djh", prefix, day(-1)), day(-1)});
        // Id and number are kept to show later that the save left this document's number alone.
        const qint64 auditedId = db::lastInsertId(audited);
        const QString auditedNumber = value(QStringLiteral("select gl_djh from %1 where id=?").arg(k.header), {auditedId});

        auto w = openWindow(form);
        child<QTabWidget>(w.get(), "cxPage")->setCurrentIndex(1);
        auto *list = child<DataGrid>(w.get(), qPrintable(listGrid));
        // Three headers are in the table, but the audited one is not pending and stays out of the
        // list.
        QCOMPARE(list->rowCount(), 2);
        // The row is looked up by number, so the test does not depend on how the list is sorted.
        list->setCurrentRow(rowOf(list, "gl_djh", first));

        // Asked after the audited document is stored, so this is the number that follows it on
        // that day. The check below makes sure of that; with equal numbers the later comparisons
        // could not tell a free number from a taken one.
        const QString expected = getNewDjh(k.header, "gl_djh", prefix, day(-1));
        QVERIFY(expected > auditedNumber);
        // The handler runs while the click on btn_Date is still in progress, so it has to be in
        // place before that click.
        dialogs.on("TF_ModiDate", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gldjh")->text(), first);
            child<DateEdit>(d, "dateCg")->setDate(QDate::currentDate().addDays(-1));
            click(d, "btnSave");
        });
        prompter.clear();
        QCOMPARE(child<QPushButton>(w.get(), "btn_Date")->text(), QStringLiteral("更改日期"));
        click(w.get(), "btn_Date");
        QCOMPARE(dialogs.shown, QStringList{"TF_ModiDate"});
        // The save is expected to go through without a question or a message.
        QCOMPARE(prompter.texts(), QStringList());
        QCOMPARE(dump(QStringLiteral("select gl_djh,%1 from %2 where id=?").arg(k.date, k.header), {id}),
                 QStringList{QString("gl_djh=%1;%2=%3").arg(expected, k.date, day(-1))});
        // Ordered by id, the operator's line comes first and the other operator's second, both
        // under the new number.
        QCOMPARE(dump(QStringLiteral("select a_name,g_sn from %1 where gl_djh=? order by id").arg(k.lines.first()),
                      {expected}),
                 QStringList({"a_name=admin;g_sn=G1", "a_name=other;g_sn=G2"}));
        QCOMPARE(value(QStringLiteral("select count(*) from %1 where gl_djh=?").arg(k.lines.first()), {first}),
                 QString("0"));
        QCOMPARE(value(QStringLiteral("select gl_djh from %1 where id=?").arg(k.header), {auditedId}), auditedNumber);
        // The list stands on the moved document and shows its lines.
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->text(list->currentRow(), "gl_djh"), expected);
        QCOMPARE(child<DataGrid>(w.get(), qPrintable(linesGrid))->rowCount(), 2);
    }
};

JXC_TEST_CLASS(TestStockDateWindows)
#include "tst_stockdatewindows.moc"
