// The change of date of pending production documents (requisition,
// department return, production receipt, rework return, processing order):
// the number of the new day after those it already holds, every line table
// following, the warehouse checks of the requisition and the rework return
// only, the refusals of empty combos and of a document audited meanwhile, a
// failing write leaving everything; and the dialog TF_ModiDateLy on the
// requisition window's pending tab.
#include "testregistry.h"

#include "fixturefailure.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/numbering.h"
#include "core/db/db.h"
#include "docframe/datechange.h"
#include "docframe/datechangedialog.h"
#include "ui/codecombo.h"

#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;
using namespace ledgerkit;

namespace {

// Names the tables and columns of one document kind. The lists of line tables and quantity columns
// belong together by index and must stay the same length.
struct KindTables {
    QString header, date, status, note, flag;
    QStringList lines;       // line tables
    QStringList quantities;  // their quantity columns
};

// LY and LT share one set of tables, SC and ST another; any other prefix gets the processing
// order's tables, the only kind with two line tables and no flag column.
KindTables tablesOf(const QString &prefix)
{
    if (prefix == QLatin1String("LY") || prefix == QLatin1String("LT"))
        return {"jxc_bmlyd", "ly_rq", "ly_status", "ly_note", "ly_flag", {"jxc_bmlysp"}, {"ly_sl"}};
    if (prefix == QLatin1String("SC") || prefix == QLatin1String("ST"))
        return {"jxc_scrkd", "sc_rq", "sc_status", "sc_note", "sc_flag", {"jxc_scrksp"}, {"sc_sl"}};
    return {"jxc_scjgd", "jg_scrq", "jg_status", "jg_note", QString(), {"jxc_scjgdlb", "jxc_scjgdpl"},
            {"jg_sl", "pl_sl"}};
}

// Builds the expected number from an ISO date: "LY", "2024-06-10" and 5 give LY24061010005. The
// positions are fixed, so the date needs two-digit months and days.
QString numberOf(const QString &prefix, const QString &date, int serial)
{
    return prefix + date.mid(2, 2) + date.mid(5, 2) + date.mid(8, 2) + QString::number(10000 + serial);
}

// Inserts a header directly, with fixed warehouse, department, handler and note that the tests
// compare against later.
qint64 header(const QString &prefix, const QString &number, const QString &date, int status)
{
    const KindTables t = tablesOf(prefix);
    QStringList cols{"gl_djh", t.date, t.status, "ck_sn", "de_sn", "u_sn", t.note, "a_name"};
    QVariantList vals{number, date, status, "100001", "100002", "100001", "原备注", "admin"};
    if (!t.flag.isEmpty()) {
        cols << t.flag;
        // Kinds sharing a table are told apart by this flag: -1 for the two returns, 1 for the
        // requisition and the receipt.
        vals << (prefix == "LT" || prefix == "ST" ? -1 : 1);
    }
    // Built after the optional flag column is added, so there are as many placeholders as columns.
    QStringList marks(cols.size(), QStringLiteral("?"));
    QSqlQuery q = db::run(QStringLiteral("insert into %1 (%2) values (%3)").arg(t.header, cols.join(','), marks.join(',')),
                          vals);
    return db::lastInsertId(q);
}

// One line of G1 in every line table of the kind, written by `who`.
void lines(const QString &prefix, const QString &number, const QString &who)
{
    const KindTables t = tablesOf(prefix);
    for (int i = 0; i < t.lines.size(); ++i)
        db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,a_name,%2) values (?,'G1',?,1)").arg(t.lines[i], t.quantities[i]),
                    {number, who});
}

// Gives one count per line table, joined by a slash: a processing order with two lines in each
// table reads "2/2", the other kinds just "2".
QString linesUnder(const QString &prefix, const QString &number)
{
    QStringList counts;
    for (const QString &table : tablesOf(prefix).lines)
        counts << db::getSqlValue(QStringLiteral("select count(*) from %1 where gl_djh=?").arg(table), {number});
    return counts.join('/');
}

// Every header and line row of the kind's tables.
QStringList documentState(const QString &prefix)
{
    // Sorting by id makes two snapshots comparable as plain lists, so any changed, added or
    // missing row shows as a difference.
    const KindTables t = tablesOf(prefix);
    QStringList all = dump(QStringLiteral("select * from %1 order by id").arg(t.header));
    for (const QString &table : t.lines)
        all << dump(QStringLiteral("select * from %1 order by id").arg(table));
    return all;
}

// A complete set of inputs that passes the empty-field checks; tests change one field to provoke a
// refusal. Handler and department equal those header() writes, so only the warehouse and the note
// can differ.
DateChangeValues values(const QString &warehouse = "100001")
{
    DateChangeValues v;
    v.warehouse = warehouse;
    v.handler = "100001";
    v.department = "100002";
    v.note = "改期";
    v.writeNote = true;
    return v;
}

} // namespace

// Each test inserts its documents directly, takes a DocDateChange through construction,
// changeDate() and save(), and then reads the tables. The last test does the same through the
// dialog.
class TestBmlyDate : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<LedgerSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // Puts stock of G1 into the default warehouse only, which is what makes a save to
        // warehouse 100002 fail for the kinds that check stock.
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 6x3"});
    }
    void cleanup()
    {
        // Released in the reverse order of init().
        m_prompter.reset();
        m_set.reset();
    }

    void moveToAnotherDay_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("stockChecked");
        QTest::newRow("requisition") << "LY" << true;
        QTest::newRow("department return") << "LT" << false;
        QTest::newRow("production receipt") << "SC" << false;
        QTest::newRow("rework return") << "ST" << true;
        QTest::newRow("processing order") << "JG" << false;
    }
    void moveToAnotherDay()
    {
        // One body serves all five kinds; stockChecked decides whether the first save must be
        // refused or must already succeed.
        QFETCH(QString, prefix);
        QFETCH(bool, stockChecked);
        const DateChangeKind k = dateChangeKind(prefix);
        const QString from = "2024-06-10", to = "2024-06-12";
        const QString old = numberOf(prefix, from, 5);
        const qint64 id = header(prefix, old, from, 0);
        lines(prefix, old, "admin");
        lines(prefix, old, "另一人");  // a line another operator changed goes along
        // The new day holds 10001 (audited) and 10002 (pending, another operator).
        header(prefix, numberOf(prefix, to, 1), to, 1);
        // Serials 1 and 2 of the new day are now taken, one audited and one pending, so the moved
        // document must get 3 whatever the status of the others, for example LY24061210003.
        header(prefix, numberOf(prefix, to, 2), to, 0);

        DocDateChange dc(k, id);
        QVERIFY(dc.found());
        dc.changeDate(QDate::fromString(to, Qt::ISODate));
        // The number is already known before saving, and the saved result below must be the same
        // one.
        QCOMPARE(dc.preview(), numberOf(prefix, to, 3));

        // The second warehouse has no stock row of G1: only the requisition
        // and the rework return test it.
        bool stayOpen = false;
        // For the kinds without a stock check this is the real save. For the other two it must be
        // refused, ask to keep the dialog open and leave the lines under the old number.
        DateChangeResult r = dc.save(values("100002"), stayOpen);
        QCOMPARE(r.saved, !stockChecked);
        if (stockChecked) {
            QVERIFY(stayOpen);
            QCOMPARE(m_prompter->texts().last(), goodsMissingText("G1"));
            QCOMPARE(linesUnder(prefix, old), prefix == "JG" ? QString("2/2") : QString("2"));
            // The same object is saved again with the stocked warehouse, so a refused save must
            // not leave it unusable or use up the number.
            r = dc.save(values(), stayOpen);
            QVERIFY(r.saved);
        }
        QCOMPARE(r.number, numberOf(prefix, to, 3));
        const KindTables t = tablesOf(prefix);
        // Joins number, date, note, department and handler into one text, such as
        // "LY24061210003|2024-06-12|改期|100002|100001", so a single comparison covers the whole
        // header.
        QCOMPARE(db::getSqlValue(QStringLiteral("select gl_djh||'|'||%1||'|'||%2||'|'||de_sn||'|'||u_sn from %3 where id=?")
                                     .arg(t.date, t.note, t.header),
                                 {id}),
                 r.number + "|" + to + "|改期|100002|100001");
        QCOMPARE(linesUnder(prefix, r.number), prefix == "JG" ? QString("2/2") : QString("2"));
        // No line may remain under the old number, in either table of a processing order; such a
        // line would belong to no header.
        QCOMPARE(linesUnder(prefix, old), prefix == "JG" ? QString("0/0") : QString("0"));
    }

    // Two rows empty the department because its message depends on the kind: requisitions ask for
    // the receiving department, production documents for the producing one. The row with nothing
    // emptied stands for the audit by someone else.
    void refusals_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("text");
        QTest::newRow("warehouse") << "LY" << "warehouse" << "请选择仓库！";
        QTest::newRow("handler") << "LT" << "handler" << "请选择经办人！";
        QTest::newRow("requisition department") << "LY" << "department" << "请选择领用部门！";
        QTest::newRow("production department") << "SC" << "department" << "请选择生产部门！";
        QTest::newRow("audited meanwhile") << "ST" << "" << "该单据已审核，不能修改！";
    }
    void refusals()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, emptied);
        QFETCH(QString, text);
        const QString old = numberOf(prefix, "2024-06-10", 5);
        const qint64 id = header(prefix, old, "2024-06-10", 0);
        lines(prefix, old, "admin");
        // Created while the document is still pending. The status changes only afterwards, so
        // save() has to look at the stored status again and not rely on what was loaded.
        DocDateChange dc(dateChangeKind(prefix), id);
        dc.changeDate(QDate(2024, 6, 12));
        DateChangeValues v = values();
        if (emptied == "warehouse")
            v.warehouse.clear();
        else if (emptied == "handler")
            v.handler.clear();
        else if (emptied == "department")
            v.department.clear();
        else  // another operator audits it while the dialog is open
            db::execSql(QStringLiteral("update %1 set %2=1 where id=?").arg(tablesOf(prefix).header, tablesOf(prefix).status),
                        {id});
        // Taken after the simulated audit, so that change is part of the baseline and any
        // difference below comes from the refused save.
        const QStringList ready = documentState(prefix);
        bool stayOpen = false;
        QVERIFY(!dc.save(v, stayOpen).saved);
        QCOMPARE(m_prompter->texts().last(), text);
        QCOMPARE(documentState(prefix), ready);
    }

    // Uses the processing order because it has two line tables: the failure can strike when the
    // header and the first table are already written, and equal snapshots prove that those writes
    // were undone.
    void failureBetweenHeaderAndLinesLeavesBoth()
    {
        const QString old = numberOf("JG", "2024-06-10", 5);
        const qint64 id = header("JG", old, "2024-06-10", 0);
        lines("JG", old, "admin");
        const QStringList before = documentState("JG");
        // The second line table refuses the move after the header and the first table were written.
        jxctest::failWrites("boom", "before update on jxc_scjgdpl", "boom");
        DocDateChange dc(dateChangeKind("JG"), id);
        dc.changeDate(QDate(2024, 6, 12));
        bool stayOpen = false;
        QVERIFY_THROWS_EXCEPTION(DbError, dc.save(values(), stayOpen));
        // The failing rule is lifted before the final comparison so that it does not stay active
        // in the database.
        jxctest::stopFailingWrites("boom");
        QCOMPARE(documentState("JG"), before);
    }

    void dialogOfTheRequisition()
    {
        const QString old = numberOf("LY", "2024-06-10", 5);
        const qint64 id = header("LY", old, "2024-06-10", 0);
        lines("LY", old, "admin");
        // The caller name is needed only while the dialog is constructed, where it leads to the
        // object name TF_ModiDateLy. It is cleared at once, and the dialog goes on working without
        // it.
        ctx().gDateCaller = "bmly";
        DateChangeDialog d(dateChangeKind("LY"), id);
        ctx().gDateCaller.clear();
        QCOMPARE(d.objectName(), QString("TF_ModiDateLy"));
        QCOMPARE(d.findChild<QLabel *>("gldjh")->text(), old);
        // The header stores department code 100002, which the combo must show by its name.
        QCOMPARE(d.findChild<CodeComboBox *>("comDept")->currentText(), QString("生产部"));
        QCOMPARE(d.findChild<CodeComboBox *>("comCk2")->currentCode(), QString("100001"));
        QCOMPARE(d.findChild<QLineEdit *>("tnote")->text(), QString("原备注"));
        // Changing only the note keeps the number and the date.
        d.findChild<QLineEdit *>("tnote")->setText("只改备注");
        // Calls the save handler directly, so the dialog need not be shown. The date was not
        // touched, so no new number may be drawn.
        d.btnSaveClick();
        QVERIFY(d.saved());
        QCOMPARE(value("select gl_djh||'|'||ly_rq||'|'||ly_note from jxc_bmlyd where id=?", {id}),
                 old + "|2024-06-10|只改备注");
        // Runs only when the environment variable names a folder: it saves a picture of the dialog
        // and checks nothing. A second dialog is opened because the first has already been saved.
        if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
            DateChangeDialog again(dateChangeKind("LY"), id);
            again.show();
            again.grab().save(shots + "/TF_ModiDateLy.png");
        }
    }
};

JXC_TEST_CLASS(TestBmlyDate)
#include "tst_bmlydate.moc"
