// The frame's own data and rules: the particulars of the seven document
// windows, the future-date question, the handler picker's caller tags, the
// line dialog's modes and arithmetic.
#include "testregistry.h"

#include "fixture.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "docframe/docdescriptor.h"
#include "docframe/docentry.h"
#include "docframe/handlerlogic.h"
#include "docframe/lineeditor.h"

#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// Most slots compare plain values handed back by the frame's functions. The two that store or
// select records open a temporary account set of their own, so the rest need no database.
class TestDocFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and each data row, also when a check failed and left the slot early.
    // Names and parameters set through ctx() would otherwise reach the next row.
    void cleanup() { ctx().reset(); }

    void particulars_data()
    {
        // Lists are packed into single strings: commas separate the members of a list, and a bar
        // separates the parts of a column.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QString>("prefixes");
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("today");
        QTest::addColumn<QString>("handlerTag");
        QTest::addColumn<QString>("rights");  // open|audit|cancel
        // Before the bar stand the document templates, after it the list templates.
        QTest::addColumn<QString>("templates");
        QTest::newRow("purchase receipt")
            << "TF_Cgjh" << "采购入库" << "采购入库|待审核入库单|采购入库查询" << "CJ" << "jxc_jhd/jxc_jhsp" << "j_status"
            << false << "jh" << "cggl 1,2,12|cggl 2|cggl 12" << "cgjh.fr3,cgjh2.fr3|cgjhdjb,cgjhhzb,cgjhmxb,cgjhdsh";
        QTest::newRow("purchase return")
            << "TF_Cgth" << "采购退货" << "采购退货|退货审核|退货查询" << "CT" << "jxc_thd/jxc_thsp" << "th_status" << true
            << "th" << "cggl 3,4,13|cggl 4|cggl 13" << "cgth.fr3,cgth2.fr3|cgthdjb,cgthhzb,cgthmxb,cgthdsh";
        QTest::newRow("sale") << "TF_Spxs" << "商品销售" << "商品销售|待审核销售单|商品销售查询" << "XS"
                              << "jxc_lsxsd/jxc_lsxssp" << "ls_status" << false << "xs" << "xsgl 1,2,12|xsgl 2|xsgl 12"
                              << "spxs.fr3,spxs4.fr3|spxsdjb,spxshzb,spxsmxb,spxsdsh";
        QTest::newRow("customer return")
            << "TF_Xsth" << "顾客退货" << "销售退货|待审核退货单|退货查询" << "XT" << "jxc_xsthd/jxc_xsthsp" << "th_status"
            << true << "xsth" << "xsgl 3,4,13|xsgl 4|xsgl 13" << "xsth.fr3,xsth4.fr3|xsthdjb,xsthhzb,xsthmxb,xsthdsh";
        QTest::newRow("stock count") << "TF_Kcpd" << "库存盘点" << "库存盘点单|待审核盘点单|库存盘点查询" << "PD"
                                     << "jxc_kcpd/jxc_kcpdsp" << "pd_status" << true << "kcpd"
                                     << "kcgl 1,2,10|kcgl 2|kcgl 10" << "kcpdd.fr3|kcpddjb,kcpdmxb,kcpddsh";
        QTest::newRow("transfer") << "TF_Kcdb" << "库存调拨" << "库存调拨单|待审核调拨单|库存调拨查询" << "DB"
                                  << "jxc_kcdbd/jxc_dbsp" << "db_status" << true << "kcdb" << "kcgl 5,6,9|kcgl 6|kcgl 9"
                                  << "kcdbd.fr3,kcdbd2.fr3|kcdbdjb,kcdbhzb,kcdbmxb,kcdbdsh";
        // This window has two kinds, BS and BY, so prefix, tables and status hold two values each.
        // Tag, rights and templates are written once, which means both kinds must carry the same
        // ones. Nothing follows the bar in the templates, so the list templates must be empty.
        QTest::newRow("loss and overflow")
            << "TF_Bsby" << "商品报损/报溢" << "报损/报溢|报损/报溢审核|报损/报溢查询" << "BS,BY"
            << "jxc_bsd/jxc_bssp,jxc_byd/jxc_bysp" << "bs_status,by_status" << true << "bsby"
            << "kcgl 7,8,11|kcgl 8|kcgl 11" << "bsby.fr3,bsby2.fr3|";
    }
    // Joining the lists before comparing checks their order and length along with their members.
    void particulars()
    {
        QFETCH(QString, form);
        QFETCH(QString, caption);
        QFETCH(QString, tabs);
        QFETCH(QString, prefixes);
        QFETCH(QString, tables);
        QFETCH(QString, status);
        QFETCH(bool, today);
        QFETCH(QString, handlerTag);
        QFETCH(QString, rights);
        QFETCH(QString, templates);
        const DocWindowDef w = baseWindow(form);
        QCOMPARE(w.formName, form);
        QCOMPARE(w.caption, caption);
        QCOMPARE(w.tabCaptions.join('|'), tabs);
        // Turns a right into the notation of the table: group cggl with positions 1, 2 and 12
        // becomes "cggl 1,2,12".
        auto rightText = [](const RightSet &r) {
            QStringList p;
            for (int i : r.positions)
                p << QString::number(i);
            return r.group + ' ' + p.join(',');
        };
        // section() counts from zero. Of "cggl 1,2,12|cggl 2|cggl 12" part 0 is the right to open,
        // part 1 to audit, part 2 to cancel.
        QCOMPARE(rightText(w.openRight), rights.section('|', 0, 0));
        QStringList pre, tab, st, docTemplates;
        for (const DocKind &k : w.kinds) {
            pre << k.prefix;
            tab << k.tables.header + '/' + k.tables.lines;
            st << k.tables.status;
            QCOMPARE(k.numberDate == NumberDate::Today, today);
            QCOMPARE(k.handlerTag, handlerTag);
            // The picker refills the window's combo with the window's own filter.
            QCOMPARE(handlerFilterOfTag(k.handlerTag).simplified(), k.handlerFilter.simplified());
            QCOMPARE(rightText(k.auditRight), rights.section('|', 1, 1));
            QCOMPARE(rightText(k.cancelRight), rights.section('|', 2, 2));
            QCOMPARE(k.documentTemplates.join(','), templates.section('|', 0, 0));
            QCOMPARE(k.listTemplates.join(','), templates.section('|', 1, 1));
            // The code for printing a document's lines must equal the number prefix, so a change
            // of one has to be made in the other.
            QCOMPARE(k.printLinesCode, k.prefix);
        }
        QCOMPARE(pre.join(','), prefixes);
        QCOMPARE(tab.join(','), tables);
        QCOMPARE(st.join(','), status);
        // A window that can be described must also be listed by name, or code that walks the list
        // would pass it over.
        QVERIFY(documentWindowNames().contains(form));
    }

    // A name without a definition is answered by an empty list of kinds, so a caller has to look
    // at that list before it takes a kind from it.
    void unknownWindowIsEmpty() { QVERIFY(baseWindow(QStringLiteral("TF_Nothing")).kinds.isEmpty()); }

    void handlerTags_data()
    {
        QTest::addColumn<QString>("tag");
        // A piece of SQL the filter must contain. Empty means that the filter itself must be
        // empty.
        QTest::addColumn<QString>("flag");
        QTest::newRow("purchase receipt") << "jh" << "u_cg";
        QTest::newRow("customer return") << "xsth" << "u_xs";
        QTest::newRow("loss and overflow") << "bsby" << "u_kc";
        QTest::newRow("production receipt") << "scrk" << "u_cg";
        QTest::newRow("plan: named staff only") << "plan" << "u_name<>''";
        QTest::newRow("no tag refills nothing") << "" << "";
        // The sale's tag is xs, as the particulars above have it. The longer spxs must not be
        // taken for it.
        QTest::newRow("an unknown tag refills nothing") << "spxs" << "";
    }
    void handlerTags()
    {
        QFETCH(QString, tag);
        QFETCH(QString, flag);
        const QString filter = handlerFilterOfTag(tag);
        // An unknown tag ends here, because its empty filter could not pass the u_jy check below.
        if (flag.isEmpty()) {
            QVERIFY(filter.isEmpty());
            return;
        }
        QVERIFY2(filter.contains(flag), qPrintable(filter));
        // Whatever flag the tag asks for, the filter must also shut out staff whose u_jy is set.
        QVERIFY(filter.contains("u_jy=0"));
    }

    // Follows the filter through to the names in the combo. 默认员工 is expected in both lists
    // although no insert below makes that entry.
    void handlerItemsFollowTheFlags()
    {
        jxctest::TempAccountSet set;
        ScriptedPrompter prompter;
        ctx().gAdminName = QStringLiteral("admin");
        loadParameters();
        ctx().gRoleSn = QStringLiteral("100001");
        db::execSql("insert into jxc_user (u_sn,u_name,u_cg,u_xs,u_kc,u_jy) values ('100002','李采购',1,0,0,0)");
        db::execSql("insert into jxc_user (u_sn,u_name,u_cg,u_xs,u_kc,u_jy) values ('100003','王销售',0,1,0,0)");
        // Has the purchase flag like 李采购 but u_jy=1, so this name shows whether the u_jy condition
        // works beside the flag.
        db::execSql("insert into jxc_user (u_sn,u_name,u_cg,u_xs,u_kc,u_jy) values ('100004','离职采购',1,0,0,1)");
        QCOMPARE(comboTexts(handlerItems(QStringLiteral("jh"))), QStringList({"默认员工", "李采购"}));
        QCOMPARE(comboTexts(handlerItems(QStringLiteral("xs"))), QStringList({"默认员工", "王销售"}));
        // An unknown tag gives no items at all, not even 默认员工.
        QVERIFY(handlerItems(QStringLiteral("nobody")).isEmpty());
    }

    void futureDateQuestion_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        // True just for the refused question: an accepted future date stays, and a date that
        // raised no question has nothing to undo.
        QTest::addColumn<bool>("backToToday");
        QTest::newRow("today") << 0 << true << false << false;
        QTest::newRow("yesterday") << -1 << true << false << false;
        QTest::newRow("tomorrow accepted") << 1 << true << true << false;
        QTest::newRow("tomorrow refused") << 1 << false << true << true;
    }
    // Walks the guard in its order of use: needsQuestion for the date, answer if it was asked,
    // then settle, which tells whether the date has to go back to today.
    void futureDateQuestion()
    {
        QFETCH(int, days);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        QFETCH(bool, backToToday);
        // A fixed day keeps the result independent of the clock, since the guard takes today as an
        // argument.
        const QDate today(2024, 3, 5);
        FutureDateGuard g;
        QCOMPARE(g.needsQuestion(today.addDays(days), today), asked);
        if (asked) {
            g.answer(yes);
            // Once answered, no further question until the picker settles.
            QVERIFY(!g.needsQuestion(today.addDays(5), today));
        }
        // settle() both reports and clears: after a refusal it answers true once, the state is "0"
        // again, and the second call below answers false.
        QCOMPARE(g.settle(), backToToday);
        QCOMPARE(g.state(), QString("0"));
        QVERIFY(!g.settle());
    }

    // The chosen date comes first and today second. The \r\n pairs belong to the compared text.
    void futureDateText()
    {
        QCOMPARE(FutureDateGuard::question(QDate(2024, 3, 9), QDate(2024, 3, 5)),
                 QString("您选择的日期：2024-03-09，\r\n\r\n大于计算机的当前日期：2024-03-05，\r\n\r\n确认继续吗？"));
    }

    // The tag is read against the kind's own name: cgjh alone and cgjh with a suffix each give a
    // mode, while spxs_add is unknown here although its suffix is a valid one.
    void lineModes()
    {
        const DocKind k = baseWindow(QStringLiteral("TF_Cgjh")).kind();
        QCOMPARE(lineModeOf(k, "cgjh_add"), LineMode::AddScratch);
        QCOMPARE(lineModeOf(k, "cgjh_modi"), LineMode::ModifyScratch);
        QCOMPARE(lineModeOf(k, "cgjh_new"), LineMode::NewLine);
        QCOMPARE(lineModeOf(k, "cgjh"), LineMode::EntryLine);
        QCOMPARE(lineModeOf(k, "cgjh_modish"), LineMode::PendingLine);
        QCOMPARE(lineModeOf(k, "spxs_add"), LineMode::Unknown);
    }

    // A line is stored as every statement stores numbers, to six decimals:
    // 3 x 34.45 is kept as 103.35, not as the product's binary neighbour.
    void lineWrittenToSixDecimals()
    {
        jxctest::TempAccountSet set;
        ScriptedPrompter prompter;
        ctx().gAdminName = QStringLiteral("admin");
        loadParameters();
        const DocWindowDef window = baseWindow(QStringLiteral("TF_Cgjh"));
        const DocKind &kind = window.kinds.first();
        LineRow row;
        row.goods = QStringLiteral("00000000");
        row.quantity = 3;
        row.price = 34.45;
        row.amount = row.quantity * row.price;
        // Makes sure the example still has a rounding error to remove. If the product were exactly
        // 103.35, the check below would prove nothing.
        QVERIFY(row.amount != 103.35);  // what the multiplication gives
        const qint64 id = insertLine(kind, QStringLiteral("CJ24030510001"), row);
        QSqlQuery q = db::run(QStringLiteral("select jh_zje from jxc_jhsp where id=?"), {id});
        QVERIFY(q.next());
        // Compared with == because QCOMPARE is tolerant for doubles and would let the unrounded
        // product pass. Seventeen digits in the message are enough to show a difference in the
        // last bit.
        QVERIFY2(q.value(0).toDouble() == 103.35, qPrintable(QString::number(q.value(0).toDouble(), 'g', 17)));
        // A second line of the same columns, and no statement went to the
        // server beside the program's own (the driver's PREPARE is sent
        // outside the watch of a line gone silent: a desk waited for ever).
        LineWriter writer(kind, QStringLiteral("CJ24030510001"));
        // A greater id shows that the writer added a line of its own and did not touch the one
        // from insertLine.
        QVERIFY(writer.write(row) > id);
        // PostgreSQL's pg_prepared_statements view shows the statements of the asking session, and
        // Qt's driver begins its names with qpsqlpstmt. Other databases have no such view, so the
        // check is skipped there.
        if (db::isPostgres(db::conn()))
            QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from pg_prepared_statements "
                                                    "where name like 'qpsqlpstmt%'")),
                     QStringLiteral("0"));
    }

    void lineArithmetic_data()
    {
        QTest::addColumn<bool>("zjews");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        QTest::newRow("plain") << false << 3.0 << 2.345 << 7.035;
        QTest::newRow("rounded to whole yuan") << true << 3.0 << 2.345 << 7.0;
        // 3 x 2.5 is 7.5, which a double holds exactly, so the 8 comes from rounding and not from
        // an inexact product. Cutting off the decimals would give 7.
        QTest::newRow("rounded half up") << true << 3.0 << 2.5 << 8.0;
    }
    void lineArithmetic()
    {
        QFETCH(bool, zjews);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, amount);
        // The switch is a text parameter, "True" or "False". cs_jews, the number of decimals, is 0
        // in each row, yet the plain row keeps 7.035: it counts only while cs_zjews is on.
        ctx().setParam(QStringLiteral("cs_zjews"), zjews ? QStringLiteral("True") : QStringLiteral("False"));
        ctx().setParam(QStringLiteral("cs_jews"), QStringLiteral("0"));
        QCOMPARE(LineEditor::amountOf(quantity, price), amount);
    }

    // The price is the amount divided by the quantity: 100 / 8 = 12.5. With quantity 0 there is
    // nothing to divide by, and the third argument, 9, comes back unchanged.
    void priceFromATypedAmount()
    {
        QCOMPARE(LineEditor::priceOf(100, 8, 9), 12.5);
        QCOMPARE(LineEditor::priceOf(100, 0, 9), 9.0);
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, so the include below
// has to stay.
JXC_TEST_CLASS(TestDocFrame)
#include "tst_docframe.moc"
