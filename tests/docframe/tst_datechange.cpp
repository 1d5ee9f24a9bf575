// Moving pending documents to another date: the preview, the future-date
// question, the write by id with all lines of the number, the refusals, the
// warehouse checks, over the real tables of every kind; and the dialogs.
#include "testregistry.h"

#include "failingtrigger.h"
#include "fixture.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/books/numbering.h"
#include "core/db/db.h"
#include "docframe/datechange.h"
#include "docframe/datechangedialog.h"
#include "ui/codecombo.h"
#include "ui/dateedit.h"

#include <QLabel>
#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;

namespace {

// The reset comes first so that nothing of an earlier login survives. The name "admin" set here is
// the one the tests give as operator of the user's own lines, while "other" stands for a
// colleague. loadParameters() comes last and has to be called again after each change to jxc_xtcs
// that a test wants to see.
void login()
{
    ctx().reset();
    ctx().gAdminName = QStringLiteral("admin");
    ctx().gAdminSn = QStringLiteral("100001");
    ctx().gRoleSn = QStringLiteral("100001");
    loadParameters();
}

// The codes are fixed because the tests spell them out: G1, G2, S1, K1, warehouse 100002 and user
// 100002. Warehouse 100001 is used by the stock rows and the headers but is not inserted here, so
// the account set has to bring it. Changing a quantity below shifts the shortage tests.
void seed()
{
    db::execSql("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gc_sn,g_jy) values ('G1','一号','','个','1000',0)");
    db::execSql("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gc_sn,g_jy) values ('G2','二号','','个','1000',0)");
    // This goods gets no stock row below, and warehouseChecks() relies on that to show that it is
    // passed over when the goods of a warehouse are compared.
    db::execSql("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gc_sn,g_jy) values ('00000000','差额','','','1000',0)");
    db::execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_jm,ck_asn,ck_aname,ck_default) values "
                "('100002','分仓库','FCK','100001,','admin,',0)");
    // header() puts this user on each document, and dialogs() expects the name to appear in the
    // handler box.
    db::execSql("insert into jxc_user (u_sn,u_name,u_jm,u_cg,u_xs,u_kc,u_jy) values ('100002','张经办','',1,1,1,0)");
    db::execSql("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_forbid) values ('S1','一号供货商','',0)");
    db::execSql("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid) values ('K1','一号客户','',0)");
    // Stock: the main warehouse holds G1 and G2, the other only G1 (1 piece).
    db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G1','100001',10,1)");
    db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G2','100001',10,1)");
    // One piece is enough for a line of 1 and short for a line of 5, which is how the tests choose
    // between passing and falling short. G2 has no row for this warehouse at all, which is a
    // different refusal from a shortage.
    db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G1','100002',1,1)");
}

// The line quantity column of a kind's (first) line table.
QString quantityColumn(const QString &prefix)
{
    // line() pastes the result into its SQL. A prefix without an entry gives an empty string and
    // therefore a broken insert, so a new kind needs its column here first. JG has none, and its
    // test inserts the lines by hand.
    static const QHash<QString, QString> q{{"CJ", "jh_sl"}, {"CT", "th_sl"}, {"XS", "ls_sl"}, {"XT", "th_sl"},
                                           {"PD", "pd_sl"}, {"DB", "db_sl"}, {"BS", "bs_sl"}, {"BY", "by_sl"},
                                           {"LY", "ly_sl"}, {"SC", "sc_sl"}};
    return q.value(prefix);
}

// A header of the kind under `number` at `date` with `status`; its id.
qint64 header(const DateChangeKind &k, const QString &number, const QString &date, int status = 0)
{
    // Date and status columns have another name in each kind's table, so they come from the kind.
    // cols and vals must grow in step, because the binds are matched by position alone.
    QStringList cols{"gl_djh", k.date, k.status, "u_sn"};
    QVariantList vals{number, date, status, "100002"};
    // A transfer has two warehouses, out and in, in place of the single ck_sn; here it goes from
    // 100001 to 100002.
    if (k.prefix == QLatin1String("DB")) {
        cols << "ck_out" << "ck_in";
        vals << "100001" << "100002";
    } else {
        cols << "ck_sn";
        vals << "100001";
    }
    // Kinds without a partner leave the column out. Where there is one, ghs_sn gets the seeded
    // supplier S1 and any other column the seeded customer K1.
    if (!k.partner.isEmpty()) {
        cols << k.partner;
        vals << (k.partner == QLatin1String("ghs_sn") ? "S1" : "K1");
    }
    // This makes a list of as many "?" as there are columns. A transfer without a partner has
    // gl_djh, date, status, u_sn, ck_out and ck_in, hence six marks for six values.
    QStringList marks(cols.size(), QStringLiteral("?"));
    QSqlQuery q = db::run(QStringLiteral("insert into %1 (%2) values (%3)").arg(k.header, cols.join(','), marks.join(',')),
                          vals);
    return db::lastInsertId(q);
}

// Writes to the kind's first line table only, which matters for kinds with two. No header is
// needed, so a test can also lay a line under a number that nobody has saved yet. The default of 1
// stays within the stock of both warehouses for G1.
void line(const DateChangeKind &k, const QString &number, const QString &goods, const QString &who, double qty = 1)
{
    db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,a_name,%2) values (?,?,?,?)")
                    .arg(k.lines.first(), quantityColumn(k.prefix)),
                {number, goods, who, qty});
}

// Counting from today keeps past dates past and future dates future whenever the tests run. The
// text has the form the date columns are compared in: if today is 2024-05-10, day(-3) is
// 2024-05-07.
QString day(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

// Each test builds its documents straight in the tables with header() and line(), moves them
// through DocDateChange, writeDateChange() or the dialog, and then reads the tables back with SQL.
// The returned result alone is not trusted, since a move has to change header and lines together
// or neither. Every test function and data row starts from a new account set, so numbers taken in
// one row cannot disturb the next.
class TestDateChange : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Holds the answers a test has prepared and records what was asked. The tests check the
    // wording through lastText() and the sort of message through records().
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. The account set has to
    // exist before login() and seed(), as both work on its database.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        login();
        seed();
    }
    // Runs after a failed test too. The context is cleared last, so no login or parameter outlives
    // the account set it was loaded from.
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    // Every prefix here needs an entry in quantityColumn() and a header table that header() can
    // fill. The production kinds are tested separately further down.
    void kinds_data()
    {
        QTest::addColumn<QString>("prefix");
        for (const char *p : {"CJ", "CT", "XS", "XT", "PD", "DB", "BS", "BY"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void kinds()
    {
        QFETCH(QString, prefix);
        const DateChangeKind k = dateChangeKind(prefix);
        QVERIFY(k.isValid());
        // The number is drawn for the document's own date, ten days back, so that returning to
        // that date later has something definite to return to.
        const QString oldNumber = getNewDjh(k.header, "gl_djh", prefix, day(-10));
        const qint64 id = header(k, oldNumber, day(-10));
        line(k, oldNumber, "G1", "admin");
        line(k, oldNumber, "G1", "other");  // a line another operator changed
        // An audited document of the new day holds its first number.
        const QString taken = getNewDjh(k.header, "gl_djh", prefix, day(-3));
        // Status 1 makes the document audited. Its number is already used on the target day, so
        // the preview has to go past it.
        const qint64 audited = header(k, taken, day(-3), 1);
        line(k, taken, "G2", "admin");

        DocDateChange dc(k, id);
        QVERIFY(dc.found());
        QCOMPARE(dc.number(), oldNumber);
        dc.changeDate(QDate::currentDate().addDays(-3));
        const QString proposal = dc.preview();
        // QString compares character by character, so the check rests on the numbers of one kind
        // and day sorting as text in the order they are given out.
        QVERIFY(proposal > taken);
        QVERIFY(proposal.startsWith(prefix));
        // Back to the document's date: its own number again.
        dc.changeDate(QDate::currentDate().addDays(-10));
        QCOMPARE(dc.preview(), oldNumber);

        // Esc: nothing written although a number was shown.
        dc.changeDate(QDate::currentDate().addDays(-3));
        dc.preview();
        QCOMPARE(db::getSqlValue(QStringLiteral("select gl_djh from %1 where id=?").arg(k.header), {id}), oldNumber);

        // Save (the warehouse stays; the stock kinds write the date alone).
        bool stayOpen = true;
        // The partner is left unset here, and kinds without a warehouse column get a wholly empty
        // set of values. The save must go through all the same, as only number and date are looked
        // at afterwards.
        DateChangeValues v;
        if (!k.warehouse.isEmpty()) {
            v.warehouse = "100001";
            v.handler = "100002";
        }
        // Any question a kind may raise while saving is accepted, so the same steps serve all the
        // rows.
        m_prompter->setDefaultAnswer(PromptAnswer::Yes);
        const DateChangeResult r = dc.save(v, stayOpen);
        QVERIFY2(r.saved, qPrintable(r.message));
        QCOMPARE(r.number, proposal);
        // Number and date are read in one string, so a document with the new number but the old
        // date, or the reverse, fails.
        QCOMPARE(db::getSqlValue(QStringLiteral("select gl_djh||'|'||%1 from %2 where id=?").arg(k.date, k.header), {id}),
                 proposal + "|" + day(-3));
        // Two lines means that the one entered by "other" moved as well; had the write been
        // limited to the login's own lines, the count would be 1.
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from %1 where gl_djh=?").arg(k.lines.first()), {proposal}),
                 QString("2"));
        // The audited document is untouched.
        QCOMPARE(db::getSqlValue(QStringLiteral("select gl_djh from %1 where id=?").arg(k.header), {audited}), taken);
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from %1 where gl_djh=?").arg(k.lines.first()), {taken}),
                 QString("1"));

        // Saving again without a new date keeps the number.
        DocDateChange again(k, id);
        QCOMPARE(again.save(v, stayOpen).number, proposal);
    }

    // A previewed number is a proposal and reserves nothing, so the save has to look again. Here
    // the number is taken by a bare line without a header, which shows that the line table counts
    // as well as the header table.
    void numberTakenMeanwhileGivesAFreshOne()
    {
        const DateChangeKind k = dateChangeKind("XS");
        const QString n = getNewDjh(k.header, "gl_djh", "XS", day(-5));
        const qint64 id = header(k, n, day(-5));
        line(k, n, "G1", "admin");
        DocDateChange dc(k, id);
        dc.changeDate(QDate::currentDate().addDays(-1));
        const QString proposal = dc.preview();
        line(k, proposal, "G2", "other");  // another operator composes under it
        bool stayOpen = true;
        // The braces fill DateChangeValues in the order its members are declared: partner code,
        // warehouse, handler, two empty values and false. Inserting a member in that struct shifts
        // the meaning of these calls.
        const DateChangeResult r = dc.save({"K1", "100001", "100002", {}, {}, false}, stayOpen);
        QVERIFY(r.saved);
        QVERIFY(r.number > proposal);
        // The one line is the colleague's G2. If the moved document had kept the proposal, its G1
        // would be there too and the count would be 2.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_lsxssp where gl_djh=?", {proposal}), QString("1"));
    }

    // Lines are tied to a header by number only. With two headers under one number nobody can tell
    // whose lines they are, so the move is refused and both headers and the line stay as they
    // were.
    void secondHeaderOrAuditedRefused()
    {
        const DateChangeKind k = dateChangeKind("CJ");
        const QString n = getNewDjh(k.header, "gl_djh", "CJ", day(-5));
        const qint64 a = header(k, n, day(-5));
        header(k, n, day(-5));  // another operator saved under the same number
        line(k, n, "G1", "admin");
        DocDateChange dc(k, a);
        dc.changeDate(QDate::currentDate().addDays(-1));
        bool stayOpen = true;
        const DateChangeResult r = dc.save({"S1", "100001", "100002", {}, {}, false}, stayOpen);
        QVERIFY(!r.saved);
        QVERIFY(m_prompter->lastText().contains(n));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_jhd where gl_djh=? and j_jhrq=?", {n, day(-5)}), QString("2"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_jhsp where gl_djh=?", {n}), QString("1"));

        // An audited header is never opened nor written.
        const QString m = getNewDjh(k.header, "gl_djh", "CJ", day(-4));
        const qint64 audited = header(k, m, day(-4), 1);
        QVERIFY(!DocDateChange(k, audited).found());
        // Called directly, without DocDateChange in front, to show that the write itself checks
        // the status and does not depend on the caller having done so.
        QVERIFY(!writeDateChange(k, audited, QString(), QDate::currentDate()).saved);
        QCOMPARE(db::getSqlValue("select j_jhrq from jxc_jhd where id=?", {audited}), day(-4));
    }

    // After a No, purchases and sales go back to the document's own date, five days ago, while the
    // stock count goes to today; hence the fallback of -5 or 0.
    void declinedFutureDate_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<int>("fallback");  // days from today
        QTest::newRow("purchase, typed") << "CJ" << false << -5;
        QTest::newRow("purchase, calendar") << "CJ" << true << -5;
        QTest::newRow("sale, typed") << "XS" << false << -5;
        QTest::newRow("count, typed") << "PD" << false << 0;
        QTest::newRow("count, calendar") << "PD" << true << 0;
    }
    void declinedFutureDate()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, calendar);
        QFETCH(int, fallback);
        const DateChangeKind k = dateChangeKind(prefix);
        const QString n = getNewDjh(k.header, "gl_djh", prefix, day(-5));
        const qint64 id = header(k, n, day(-5));
        DocDateChange dc(k, id);
        m_prompter->answer(PromptAnswer::No);
        // Three days ahead is in the future and raises the question. changeDate() returns the date
        // that holds after the answer, not the one that was passed in.
        QCOMPARE(dc.changeDate(QDate::currentDate().addDays(3)), QDate::currentDate().addDays(fallback));
        QVERIFY(m_prompter->lastText().startsWith("您选择的日期："));
        // Closing the calendar after the refusal must settle on the same fallback and not bring
        // the future date back.
        if (calendar)
            QCOMPARE(dc.closeUp(), QDate::currentDate().addDays(fallback));
        dc.preview();
        QCOMPARE(dc.date(), QDate::currentDate().addDays(fallback));
        // The number stays exactly when the date does. For "PD" the fallback is 0, the document
        // moves from five days ago to today, and its number has to differ from n.
        QCOMPARE(dc.number() == n, fallback == -5);
    }

    // Goes through the checks in turn: goods unknown to the new warehouse, goods short there, a
    // kind without the shortage check, and a missing handler. The later steps build on the state
    // the earlier ones leave in the tables.
    void warehouseChecks()
    {
        // A purchase return moved to a warehouse without G2 is refused by
        // goods; the pseudo goods needs no stock row.
        DateChangeKind ct = dateChangeKind("CT");
        const QString n = getNewDjh(ct.header, "gl_djh", "CT", day(-2));
        const qint64 id = header(ct, n, day(-2));
        line(ct, n, "00000000", "admin");
        line(ct, n, "G2", "admin");
        DocDateChange dc(ct, id);
        // Starts as false so that the check after the save proves the refusal itself set it to
        // true.
        bool stayOpen = false;
        QVERIFY(!dc.save({"S1", "100002", "100002", {}, {}, false}, stayOpen).saved);
        QVERIFY(stayOpen);
        QCOMPARE(m_prompter->lastText(), QString("当前仓库中不存在商品：“G2”，不能更换仓库！"));

        // A sale short in the new warehouse: a question with negative stock
        // allowed (No keeps the dialog), a refusal without.
        DateChangeKind xs = dateChangeKind("XS");
        const QString s = getNewDjh(xs.header, "gl_djh", "XS", day(-2));
        const qint64 sid = header(xs, s, day(-2));
        line(xs, s, "G1", "admin", 5);
        // cs_kc=1 allows negative stock. The change takes effect only after loadParameters(), so
        // the two lines belong together here and below.
        db::execSql("update jxc_xtcs set cs_kc=1");
        loadParameters();
        DocDateChange sale(xs, sid);
        m_prompter->clear();
        m_prompter->answer(PromptAnswer::No);
        QVERIFY(!sale.save({"K1", "100002", "100002", {}, {}, false}, stayOpen).saved);
        QCOMPARE(m_prompter->records().last().kind, QString("question"));
        QVERIFY(stayOpen);
        // The same object is saved a second time after the No, as happens when the dialog stays
        // open and the user tries again.
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(sale.save({"K1", "100002", "100002", {}, {}, false}, stayOpen).saved);
        QCOMPARE(db::getSqlValue("select ck_sn from jxc_lsxsd where id=?", {sid}), QString("100002"));
        db::execSql("update jxc_xtcs set cs_kc=0");
        loadParameters();
        // The Yes above moved the sale to 100002. It is put back so that the next save is a change
        // of warehouse again and the shortage check has something to do.
        db::execSql("update jxc_lsxsd set ck_sn='100001' where id=?", {sid});
        m_prompter->clear();
        QVERIFY(!DocDateChange(xs, sid).save({"K1", "100002", "100002", {}, {}, false}, stayOpen).saved);
        QCOMPARE(m_prompter->records().last().kind, QString("information"));
        QCOMPARE(db::getSqlValue("select ck_sn from jxc_lsxsd where id=?", {sid}), QString("100001"));

        // A customer return has no shortage check.
        DateChangeKind xt = dateChangeKind("XT");
        const QString t = getNewDjh(xt.header, "gl_djh", "XT", day(-2));
        const qint64 tid = header(xt, t, day(-2));
        line(xt, t, "G1", "admin", 50);
        m_prompter->clear();
        // Fifty pieces against one in stock would be short for a sale; no record may appear,
        // because a return brings goods in.
        QVERIFY(DocDateChange(xt, tid).save({"K1", "100002", "100002", {}, {}, false}, stayOpen).saved);
        QVERIFY(m_prompter->records().isEmpty());

        // No handler chosen: refused.
        QVERIFY(!DocDateChange(xt, tid).save({"K1", "100002", QString(), {}, {}, false}, stayOpen).saved);
        QCOMPARE(m_prompter->lastText(), QString("请选择经办人！"));
    }

    // Moving a document to a warehouse short of its goods: the purchase
    // return and the sale ask with negative stock allowed and refuse
    // without; a declined or refused return closes the dialog, a sale's
    // keeps it open for another warehouse; a customer return adds stock and
    // is never asked.
    void shortage_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("negative");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("asked");  // '' none, question or information
        QTest::addColumn<bool>("saved");
        // Compared only in rows where nothing is saved. In the other rows it merely decides the
        // starting value of the flag.
        QTest::addColumn<bool>("stayOpen");
        QTest::newRow("return, asked, yes") << "CT" << 1 << int(PromptAnswer::Yes) << "question" << true << true;
        QTest::newRow("return, asked, no") << "CT" << 1 << int(PromptAnswer::No) << "question" << false << false;
        // The prepared Yes changes nothing in the refused rows, since an information message
        // leaves no choice.
        QTest::newRow("return, refused") << "CT" << 0 << int(PromptAnswer::Yes) << "information" << false << false;
        QTest::newRow("sale, asked, no") << "XS" << 1 << int(PromptAnswer::No) << "question" << false << true;
        QTest::newRow("sale, refused") << "XS" << 0 << int(PromptAnswer::Yes) << "information" << false << true;
        QTest::newRow("customer return") << "XT" << 0 << int(PromptAnswer::Yes) << "" << true << true;
    }
    void shortage()
    {
        QFETCH(QString, prefix);
        QFETCH(int, negative);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        QFETCH(bool, saved);
        QFETCH(bool, stayOpen);
        db::execSql("update jxc_xtcs set cs_kc=?", {negative});
        loadParameters();
        const DateChangeKind k = dateChangeKind(prefix);
        const QString n = getNewDjh(k.header, "gl_djh", prefix, day(-2));
        const qint64 id = header(k, n, day(-2));
        line(k, n, "G1", "admin", 5);  // the other warehouse holds 1
        m_prompter->clear();
        m_prompter->answer(PromptAnswer(answer));
        // The flag starts as the opposite of what is expected, so a save that forgets to set it
        // cannot pass by chance.
        bool open = !stayOpen;
        const QString partner = k.partner == QLatin1String("ghs_sn") ? "S1" : "K1";
        QCOMPARE(DocDateChange(k, id).save({partner, "100002", "100002", {}, {}, false}, open).saved, saved);
        // last() must not be called on an empty list, hence the test first. The null QString then
        // equals the "" of the customer return row.
        QCOMPARE(m_prompter->records().isEmpty() ? QString() : m_prompter->records().last().kind, asked);
        if (!saved)
            QCOMPARE(open, stayOpen);
        QCOMPARE(db::getSqlValue(QStringLiteral("select ck_sn from %1 where id=?").arg(k.header), {id}),
                 saved ? QString("100002") : QString("100001"));
    }

    // The sale's date column can hold a time as well. Only the day may be replaced: 14:35:09 of
    // two days ago becomes 14:35:09 of yesterday.
    void saleKeepsItsTimeOfDay()
    {
        const DateChangeKind k = dateChangeKind("XS");
        const QString n = getNewDjh(k.header, "gl_djh", "XS", day(-2));
        const qint64 id = header(k, n, day(-2) + " 14:35:09");
        line(k, n, "G1", "admin");
        DocDateChange dc(k, id);
        dc.changeDate(QDate::currentDate().addDays(-1));
        bool stayOpen = true;
        QVERIFY(dc.save({"K1", "100001", "100002", {}, {}, false}, stayOpen).saved);
        QCOMPARE(db::getSqlValue("select ls_xsrq from jxc_lsxsd where id=?", {id}), day(-1) + " 14:35:09");
    }

    // The trigger makes the update of the lines fail in the database. The error has to reach the
    // caller as DbError, and the header must show its old number and date, so header and lines
    // have to share one transaction.
    void failingStatementLeavesEverything()
    {
        const DateChangeKind k = dateChangeKind("BS");
        const QString n = getNewDjh(k.header, "gl_djh", "BS", day(-2));
        const qint64 id = header(k, n, day(-2));
        line(k, n, "G1", "admin");
        jxctest::addFailingTrigger("boom", "before update on jxc_bssp", QString(), "boom");
        QVERIFY_THROWS_EXCEPTION(DbError, writeDateChange(k, id, QString(), QDate::currentDate().addDays(-1)));
        QCOMPARE(db::getSqlValue("select gl_djh||'|'||bs_bsrq from jxc_bsd where id=?", {id}), n + "|" + day(-2));
    }

    void productionKindsCarryTheirTables()
    {
        const DateChangeKind jg = dateChangeKind("JG");
        // The order of the two tables counts, because lines.first() is taken as the main line
        // table elsewhere.
        QCOMPARE(jg.lines, QStringList({"jxc_scjgdlb", "jxc_scjgdpl"}));
        QCOMPARE(jg.department, QString("de_sn"));
        QCOMPARE(jg.note, QString("jg_note"));
        QCOMPARE(dateChangeKind("LT").header, QString("jxc_bmlyd"));
        QCOMPARE(dateChangeKind("ST").shortageType, QString("ST"));
        QVERIFY(!dateChangeKind("ZZ").isValid());
        // Both line tables of a processing order follow the number, with department and note.
        const QString n = getNewDjh(jg.header, "gl_djh", "JG", day(-2));
        // Inserted by hand, as header() does not fill the department and line() has no quantity
        // column for this kind.
        QSqlQuery q = db::run("insert into jxc_scjgd (gl_djh,ck_sn,de_sn,jg_scrq,jg_note,jg_status,u_sn) values "
                              "(?,'100001','D1',?,'',0,'100002')",
                              {n, day(-2)});
        const qint64 id = db::lastInsertId(q);
        db::execSql("insert into jxc_scjgdlb (gl_djh,g_sn) values (?,'G1')", {n});
        db::execSql("insert into jxc_scjgdpl (gl_djh,g_sn) values (?,'G2')", {n});
        DateChangeValues v;
        v.department = "D2";
        v.note = "改期";
        v.writeNote = true;
        // No proposed number is passed, so the write finds one itself; the number it used is taken
        // from r.number for the checks below.
        const DateChangeResult r = writeDateChange(jg, id, QString(), QDate::currentDate().addDays(-1), v);
        QVERIFY(r.saved);
        // The three values are joined without a separator, so the expected text is D2, the note
        // and yesterday's date in one run.
        QCOMPARE(db::getSqlValue("select de_sn||jg_note||jg_scrq from jxc_scjgd where id=?", {id}), "D2改期" + day(-1));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_scjgdlb where gl_djh=?", {r.number}), QString("1"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_scjgdpl where gl_djh=?", {r.number}), QString("1"));
    }

    // One dialog class serves three forms, told apart by object name. The transfer stands for the
    // stock kinds, whose form has no handler box.
    void dialogs_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("form");
        QTest::newRow("purchase") << "CJ" << "TF_ModiDateJh";
        QTest::newRow("sale") << "XS" << "TF_ModiDateXs";
        QTest::newRow("stock") << "DB" << "TF_ModiDate";
    }
    void dialogs()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, form);
        const DateChangeKind k = dateChangeKind(prefix);
        const QString n = getNewDjh(k.header, "gl_djh", prefix, day(-5));
        const qint64 id = header(k, n, day(-5));
        line(k, n, "G1", "admin");
        DateChangeDialog d(k, id);
        QCOMPARE(d.objectName(), form);
        auto *number = d.findChild<QLabel *>("gldjh");
        QCOMPARE(number->text(), n);
        QCOMPARE(d.findChild<CodeComboBox *>("comUser") != nullptr, prefix != "DB");
        // The box must show the name belonging to the document's u_sn, 100002, and not that code
        // or the user logged in.
        if (prefix != "DB")
            QCOMPARE(d.findChild<CodeComboBox *>("comUser")->currentText(), QString("张经办"));
        // Without the variable the dialog is never shown, and the remaining steps work on it
        // hidden.
        const QString shots = qEnvironmentVariable("JXC_SHOTS");  // screenshots for a look, when asked
        if (!shots.isEmpty()) {
            d.show();
            d.grab().save(shots + "/" + form + ".png");
        }
        auto *date = d.findChild<DateEdit *>("dateCg");
        // Set from code, without the calendar and without leaving the field, which is the state
        // the F5 below has to cope with.
        date->setDate(QDate::currentDate().addDays(-1));
        // Save with the focus still in the date: the number for the date shown.
        QTest::keyClick(&d, Qt::Key_F5);
        QVERIFY(d.saved());
        QVERIFY(d.savedNumber() != n);
        // The header was stored without a time, so the sale also reads back as a plain date here.
        QCOMPARE(db::getSqlValue(QStringLiteral("select %1 from %2 where id=?").arg(k.date, k.header), {id}), day(-1));
    }
};

// The class with Q_OBJECT lives in this .cpp, so the moc output has to be included after it or the
// build lacks its meta-object.
JXC_TEST_CLASS(TestDateChange)
#include "tst_datechange.moc"
