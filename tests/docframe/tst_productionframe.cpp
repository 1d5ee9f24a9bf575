// The frame carries a production document as it is: a requisition-like
// kind with a department in place of the partner, an editable total, the
// warehouse locked while the document has lines, a fourth tab with its own
// F2, and a direct audit without a dialog. Nothing here is purchase code.
#include "testregistry.h"

#include "fixture.h"
#include "rowtext.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "docframe/docentry.h"
#include "docframe/docwindow.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;

namespace {

// Describes a department requisition window and ties its insert and audit callbacks to a shared
// call list. The window subclass below logs its extra-tab searches to the same list, so one
// QStringList shows which hooks ran and in what order. The test drives that window against a
// temporary account set: it picks up a leftover line, is refused without a department, saves with
// an immediate audit, then searches by F2. The lambdas keep the raw pointer, so the list must
// outlive both the definition and the window.
DocWindowDef requisitionWindow(QStringList *calls)
{
    DocWindowDef w;
    w.formName = QStringLiteral("TF_Bmly");
    w.caption = QStringLiteral("部门领用");
    w.tabCaptions = {QStringLiteral("部门领用单"), QStringLiteral("待审核领用单"), QStringLiteral("部门领用查询"),
                     QStringLiteral("综合查询")};
    w.dateCaption = QStringLiteral("领用日期：");
    w.warehouseCaption = QStringLiteral("领用仓库：");
    w.f2RunsEveryTab = true;
    DocKind k;
    k.key = QStringLiteral("bmly");
    k.docName = QStringLiteral("部门领用单");
    k.prefix = QStringLiteral("LY");
    k.tables.header = QStringLiteral("jxc_bmlyd");
    k.tables.lines = QStringLiteral("jxc_bmlysp");
    k.tables.status = QStringLiteral("ly_status");
    k.tables.date = QStringLiteral("ly_rq");
    k.tables.lineQuantity = QStringLiteral("ly_sl");
    k.tables.linePrice = QStringLiteral("ly_dj");
    k.tables.lineAmount = QStringLiteral("ly_zje");
    k.numberDate = NumberDate::Today;
    k.partner.kind = PartnerKind::Department;
    k.partner.caption = QStringLiteral("领用部门：");
    k.partner.code = QStringLiteral("de_sn");
    k.partner.missingText = QStringLiteral("请选择领用部门！");
    // The total starts as the sum of the lines but can be typed over. In the test the line gives
    // 6, the user enters 123, and 123 is what reaches ly_zje.
    k.money = MoneyBlock::EditableTotal;
    k.excludePseudoGoods = false;
    k.lockWarehouseWhileLines = true;
    k.handlerFilter = QStringLiteral("where u_jy=0 and  u_xs<>0");
    k.handlerTag = QStringLiteral("bmly");
    k.unauditedSaveLog = QStringLiteral("增加未审核部门领用单");
    k.saveConfirmAudited =
        QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“部门领用查询”中取消审核！");
    k.saveConfirmUnaudited = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？");
    k.entryColumns = {column(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90),
                      column(QStringLiteral("ly_sl"), QStringLiteral("领用数量"), 70, ColumnRole::Quantity,
                             ColumnFooter::Sum),
                      column(QStringLiteral("ly_zje"), QStringLiteral("总成本"), 80, ColumnRole::Amount,
                             ColumnFooter::Sum)};
    // The eight placeholders are bound by position, so the column list and the value list must
    // change together. The partner slot carries the department code into de_sn. ly_status starts
    // at 0 and is raised only by the audit hook.
    k.insertHeader = [calls](EntryHeader &h) {
        QSqlQuery q = db::run(QStringLiteral("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,u_sn,a_name,ly_rq,ly_zje,ly_note,"
                                             "ly_status,ly_checker,ly_chkrq,ly_flag) values (?,?,?,?,?,?,?,?,0,'','',1)"),
                              {h.number, h.warehouse, h.partner, h.handler, ctx().gAdminName, h.date, h.total, h.note});
        // The new row id goes back through the reference; the audit hook needs it to find the same
        // header.
        h.id = db::lastInsertId(q);
        calls->append(QStringLiteral("header"));
    };
    // Stands in for real posting: it logs the call, marks the header as audited and reports Posted
    // without opening a dialog.
    k.audit = [calls](qint64 id) {
        calls->append(QStringLiteral("audit %1").arg(id));
        db::execSql(QStringLiteral("update jxc_bmlyd set ly_status=1 where id=?"), {id});
        AuditResult r;
        r.status = AuditStatus::Posted;
        return r;
    };
    w.kinds << k;
    return w;
}

class RequisitionWindow : public DocWindow {
public:
    RequisitionWindow(const DocWindowDef &def, QStringList *calls) : DocWindow(def), m_calls(calls)
    {
        // Caption 3 is the fourth entry of tabCaptions, matching the tab index that searchExtraTab
        // later reports.
        addExtraTab(new QWidget, def.tabCaptions.value(3));
    }

protected:
    void searchExtraTab(int index) override { m_calls->append(QStringLiteral("search tab %1").arg(index)); }

private:
    QStringList *m_calls;
};

} // namespace

class TestProductionFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requisitionOnTheFrame()
    {
        jxctest::TempAccountSet set;
        ScriptedPrompter prompter;
        ctx().reset();
        ctx().gAdminName = QStringLiteral("admin");
        ctx().gAdminSn = QStringLiteral("100001");
        ctx().gRoleSn = QStringLiteral("100001");
        loadParameters();
        QStringList calls;
        const DocWindowDef def = requisitionWindow(&calls);
        // A line left from an earlier visit under the number proposed today.
        const QString number = proposeNumber(def.kind(), QDate::currentDate());
        QCOMPARE(number.left(2), QString("LY"));
        // The line must exist before the window is built, because the window proposes the same
        // number and loads what it finds under it. Quantity 2 at price 3 gives the amount 6
        // expected in the total field.
        db::execSql("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje,a_name) values (?,'G1',2,3,6,'admin')",
                    {number});

        RequisitionWindow w(def, &calls);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *tabs = w.findChild<QTabWidget *>("cxPage");
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(w.findChild<QLabel *>("jsn")->text(), number);
        // The warehouse cannot change while the document has lines.
        QVERIFY(!w.findChild<CodeComboBox *>("comCk")->isEnabled());
        auto *dept = w.findChild<CodeComboBox *>("comDept");
        QVERIFY(dept && dept->count() >= 5);
        QVERIFY(!w.findChild<QWidget *>("tghs"));
        auto *total = w.findChild<CurrencyEdit *>("tyfje");
        QVERIFY(!total->isReadOnly());
        QCOMPARE(total->value(), 6.0);
        // This field exists but stays hidden, unlike tghs, which is not created at all. The window
        // has to be shown first, since children of a hidden window always report as not visible.
        QVERIFY(!w.findChild<QWidget *>("tsfje")->isVisible());

        // The department is tested last.
        dept->setCurrentIndex(-1);
        w.btnOKClick();
        QCOMPARE(prompter.texts(), QStringList{"请选择领用部门！"});
        QVERIFY(calls.isEmpty());

        // Saved with the typed total; audit on save runs the kind's own posting.
        db::execSql("update jxc_xtcs set cs_shdj=1");
        // The changed setting takes effect only once the parameters are loaded again.
        loadParameters();
        dept->setCurrentIndex(1);
        total->setValue(123);
        // Drops the earlier refusal so that the count below covers this save alone.
        prompter.clear();
        w.btnOKClick();
        QCOMPARE(prompter.texts().size(), 1);  // the confirmation only
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0), QString("header"));
        QVERIFY(calls.at(1).startsWith("audit "));
        // Department code, typed total and status: 123 shows that the line sum of 6 did not win,
        // and 1 shows that the audit updated this very header.
        QCOMPARE(jxctest::rowText("select de_sn,ly_zje,ly_status from jxc_bmlyd"), QString("100002|123|1"));
        // Saving leaves the entry tab without lines, which releases the warehouse lock.
        QVERIFY(w.findChild<CodeComboBox *>("comCk")->isEnabled());

        // F2 runs the query of every tab, the further one included.
        tabs->setCurrentIndex(3);
        QTest::keyClick(&w, Qt::Key_F2);
        // Earlier entries remain in the list, so only the last one is compared.
        QCOMPARE(calls.last(), QString("search tab 3"));
        w.hide();
        // The context is shared by the whole process, so the login values set above are cleared
        // for later tests.
        ctx().reset();
    }
};

JXC_TEST_CLASS(TestProductionFrame)
#include "tst_productionframe.moc"
