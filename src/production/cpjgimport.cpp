/*
 * Lets the operator search audited plans and turn one whole plan into the processing window's
 * unsaved lines. A search fills the upper grid, and its current row decides which materials the
 * lower grid shows and which plan an import takes. importPlan does the database work in one
 * transaction and reports back in a PlanImport. The dialog touches the window's pickers and number
 * after a successful import, so a refused or declined one leaves the window as it was.
 */
#include "production/cpjgimport.h"

#include "production/cpjgkind.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "docframe/docentry.h"
#include "docframe/docgrid.h"
#include "docframe/docsql.h"
#include "docframe/docwindow.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/gridexport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace jxc::production {

using namespace docframe;

namespace {

// The field names must match the columns selected by planImportLinesSql. gl_djh, g_sn and g_name
// are also read back from the current row by name, so renaming one here means changing setPlan2
// and btn_ChaKanClick too.
ColumnDefs planLineColumns()
{
    return {column("gl_djh", "计划单号", 115, ColumnRole::Text, ColumnFooter::Count),
            column("jg_ddh", "订单号", 95),
            column("g_sn", "产品编号", 85),
            column("g_name", "产品名称", 140),
            column("dw_name", "单位", 45),
            column("jg_sl", "计划数", 70, ColumnRole::Quantity),
            column("jg_scsl", "已加工数", 70, ColumnRole::Quantity),
            column("jg_jhrq", "交货日期", 80),
            column("jg_rq", "开单日期", 80),
            column("de_name", "部门名称", 80),
            column("u_name", "经办人", 65),
            column("a_name", "操作员", 65),
            column("jg_note", "备注", 110),
            column("id", "id", 40, ColumnRole::Hidden)};
}

// The pl_ fields come straight from jxc_planpl through p.*, while g_kc exists only as the alias
// that planImportMaterialsSql gives to the stock quantity.
ColumnDefs materialColumns()
{
    return {column("pl_gsn", "配料编号", 90, ColumnRole::Text, ColumnFooter::Count),
            column("g_name", "配料名称", 140),
            column("pl_sl", "单位配料", 75, ColumnRole::Quantity),
            column("pl_zsl", "配料总数量", 85, ColumnRole::Quantity, ColumnFooter::Sum),
            column("pl_jgzsl", "已加工数", 75, ColumnRole::Quantity, ColumnFooter::Sum),
            column("g_kc", "当前库存", 75, ColumnRole::Quantity, ColumnFooter::Sum),
            column("dw_name", "单位", 45),
            column("gg_name", "规格型号", 80),
            column("pl_note", "备注", 120)};
}

} // namespace

// The period is tested against the plan's own date jg_rq, not the delivery date jg_jhrq. All joins
// are inner, so a plan line whose department, handler or goods record is gone does not appear.
SqlText planImportLinesSql(const QDate &from, const QDate &to, const QString &key)
{
    QString sql = QStringLiteral(
        "select b.id,b.gl_djh,a.jg_ddh,b.g_sn,g.g_name,g.dw_name,g.gg_name,g.color_name,b.jg_sl,b.jg_scsl,a.jg_jhrq,"
        "a.jg_rq,a.de_sn,c.de_name,d.u_name,a.a_name,a.jg_note from jxc_plan a join jxc_planlb b on b.gl_djh=a.gl_djh "
        "join jxc_dept c on c.de_sn=a.de_sn join jxc_user d on d.u_sn=a.u_sn join jxc_goods g on g.g_sn=b.g_sn where "
        "a.jg_status=1 and a.jg_rq>=? and a.jg_rq<=?");
    // Binds are positional: the two dates stand before the keyword's values because their
    // placeholders come first in the text.
    QVariantList binds{periodStartText(from), periodEndText(to)};
    LikeParts like;
    const QString k = key.trimmed();
    for (const char *c : {"b.gl_djh", "a.jg_ddh", "b.g_sn", "g.g_name", "g.g_jm"})
        like.add(QString::fromLatin1(c), k, StoredAs::Plain);
    // The word "and" is appended unconditionally, so joined() has to give a valid condition for an
    // empty keyword as well.
    sql += QStringLiteral(" and ") + like.joined() + QStringLiteral(" order by b.gl_djh desc,b.g_sn");
    binds << like.binds;
    return {sql, binds};
}

// Stock is joined on the material and its own warehouse together. The join is inner, so a material
// without a stock row there is not listed, whereas importPlan copies jxc_planpl without looking at
// stock.
SqlText planImportMaterialsSql(const QString &plan, const QString &product)
{
    return {QStringLiteral("select p.*,g.g_name,g.dw_name,g.gg_name,k.kc_sl as g_kc from jxc_planpl p join jxc_goods g "
                           "on g.g_sn=p.pl_gsn join jxc_kcsp k on k.ck_sn=p.ck_sn and k.g_sn=p.pl_gsn where "
                           "p.gl_djh=? and p.g_sn=? order by p.id"),
            {plan, product}};
}

// The checks come before any write: an unknown or unaudited plan returns with imported still false
// and the operator's present lines untouched. After that the old lines are deleted, the product
// lines and then the materials are inserted, and the materials are rounded.
PlanImport importPlan(const QString &plan, const QString &previousNumber, const QDate &date)
{
    PlanImport r;
    const DocKind &k = cpjgKind();
    const QString op = ctx().gAdminName;
    Transaction tr;
    QSqlQuery h = db::run(QStringLiteral("select c.de_name,d.u_name,a.jg_ddh from jxc_plan a left join jxc_dept c on "
                                         "c.de_sn=a.de_sn left join jxc_user d on d.u_sn=a.u_sn where a.gl_djh=? and "
                                         "a.jg_status=1 limit 1"),
                          {plan});
    // The status is tested again here because the grid shows the state at the last search; a plan
    // whose audit was cancelled since then is turned away at this point.
    if (!h.next())
        return r;
    // Names are returned instead of codes because the dialog looks them up by text in the window's
    // combo boxes. With the left joins a missing department or handler gives an empty name and
    // does not stop the import.
    r.department = h.value(0).toString();
    r.handler = h.value(1).toString();
    const QString orderNumber = h.value(2).toString();
    h.finish();
    // The document starts afresh under a number nobody holds; the
    // operator's lines under the number shown go.
    const QString number = freshNumber(k, dateText(date));
    // Covers all line tables of the kind, so products and materials of the old number go together.
    // ownLinesWhere expects the number first and the operator second.
    for (const QString &t : k.tables.lineTables())
        db::execSql(QStringLiteral("delete from %1 where %2").arg(t, ownLinesWhere(k, t)), {previousNumber, op});
    // The quantity is what remains to be processed. With 100 planned, 30 done, a piece rate of 2
    // and a unit cost of 5, the line gets quantity 70, labour 140 and total cost 350. Missing
    // numbers count as 0.
    db::execSql(QStringLiteral("insert into jxc_scjgdlb (gl_djh,g_sn,jg_sl,jg_rgf,jg_zrgf,jg_bfsl,jg_cb,jg_zcb,id2,"
                               "jg_ddh,pl_flag,a_name) select ?,b.g_sn,coalesce(b.jg_sl,0)-coalesce(b.jg_scsl,0),"
                               "coalesce(g.g_tsjf,0),coalesce(g.g_tsjf,0)*(coalesce(b.jg_sl,0)-coalesce(b.jg_scsl,0)),0,"
                               "coalesce(b.jg_cb,0),coalesce(b.jg_cb,0)*(coalesce(b.jg_sl,0)-coalesce(b.jg_scsl,0)),0,?,"
                               "'1',? from jxc_planlb b left join jxc_goods g on g.g_sn=b.g_sn where b.gl_djh=? order "
                               "by b.id"),
                {number, orderNumber, op, plan});
    // Quantities and prices are the plan's own, not those of the product's present bill. Scaled to
    // the same remainder of 70, a material using 0.5 per unit at price 4 gets a total quantity of
    // 35 and a total cost of 140. The join to the plan line by number and product supplies that
    // remainder.
    db::execSql(QStringLiteral("insert into jxc_scjgdpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_cb,pl_zsl,pl_zcb,pl_note,"
                               "ck_sn,a_name) select ?,p.g_sn,p.pl_gsn,p.pl_sl,p.pl_dj,p.pl_cb,"
                               "coalesce(p.pl_sl,0)*(coalesce(b.jg_sl,0)-coalesce(b.jg_scsl,0)),"
                               "coalesce(p.pl_sl,0)*coalesce(p.pl_dj,0)*(coalesce(b.jg_sl,0)-coalesce(b.jg_scsl,0)),"
                               "p.pl_note,p.ck_sn,? from jxc_planpl p join jxc_planlb b on b.gl_djh=p.gl_djh and "
                               "b.g_sn=p.g_sn where p.gl_djh=? order by p.id"),
                {number, op, plan});
    // Works on the rows just inserted, so it has to follow the insert, and it stays inside the
    // transaction so that unrounded quantities are not committed.
    roundMaterialQuantities(QStringLiteral("jxc_scjgdpl"), number, op);
    tr.commit();
    // Set after the commit, because the caller moves the window to the new number on the strength
    // of this flag.
    r.imported = true;
    r.number = number;
    return r;
}

// The dialog keeps a reference to the window, which must outlive it. run() ensures this by holding
// the dialog on the stack for the length of a modal call.
TF_Cpjg_Import::TF_Cpjg_Import(DocWindow &window) : QDialog(&window), m_window(window)
{
    setObjectName(QStringLiteral("TF_Cpjg_Import"));
    setWindowTitle(QStringLiteral("生产计划单导入"));
    resize(1240, 640);
    auto *v = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(makeLabel(this, QStringLiteral("开单日期：")));
    tdate1 = new DateEdit(this);
    tdate1->setObjectName(QStringLiteral("tdate1"));
    tdate2 = new DateEdit(this);
    tdate2->setObjectName(QStringLiteral("tdate2"));
    bar->addWidget(tdate1);
    bar->addWidget(makeLabel(this, QStringLiteral("至")));
    bar->addWidget(tdate2);
    auto *presets = new DatePresetMenu(this, true);
    presets->setObjectName(QStringLiteral("PopupMenu_Date"));
    presets->setPickers(tdate1, tdate2);
    QToolButton *presetButton = makeDatePresetButton(this, QStringLiteral("btnMenu"));
    bar->addWidget(presetButton);
    connect(presetButton, &QToolButton::clicked, this, [presets, presetButton] { presets->popupBelow(presetButton); });
    // Choosing a preset searches at once; a date changed by hand waits for the button, F2 or Enter
    // in the keyword field.
    connect(presets, &DatePresetMenu::presetChosen, this, &TF_Cpjg_Import::btnSearch1Click);
    bar->addWidget(makeLabel(this, QStringLiteral("单号或产品信息：")));
    tkey = new QLineEdit(this);
    tkey->setObjectName(QStringLiteral("tkey"));
    bar->addWidget(tkey, 1);
    QPushButton *search = makeButton(this, QStringLiteral("btnSearch1"), QStringLiteral("查询(F2)"));
    QPushButton *import = makeButton(this, QStringLiteral("btn_ChaKan"), QStringLiteral("单据导出"));
    QPushButton *exportButton = makeButton(this, QStringLiteral("btnExport"), QStringLiteral("导出"));
    QPushButton *exit = makeButton(this, QStringLiteral("btnExit"), QStringLiteral("退出"));
    for (QPushButton *b : {search, import, exportButton, exit})
        bar->addWidget(b);
    v->addLayout(bar);

    cxGrid1View = makeGrid(this, QStringLiteral("cxGrid1View"), planLineColumns());
    cxGrid1View->setColumnAutoWidth(true);
    v->addWidget(cxGrid1View, 3);
    auto *caption = new QHBoxLayout;
    caption->addWidget(makeLabel(this, QStringLiteral("产品配料信息：")));
    gname = makeLabel(this, QString(), QStringLiteral("gname"));
    caption->addWidget(gname, 1);
    v->addLayout(caption);
    cxGrid2View = makeGrid(this, QStringLiteral("cxGrid2View"), materialColumns());
    cxGrid2View->setColumnAutoWidth(true);
    v->addWidget(cxGrid2View, 2);
    applyColumnRules(cxGrid1View, planLineColumns(), true);
    applyColumnRules(cxGrid2View, materialColumns(), true);

    connect(search, &QPushButton::clicked, this, &TF_Cpjg_Import::btnSearch1Click);
    connect(import, &QPushButton::clicked, this, &TF_Cpjg_Import::btn_ChaKanClick);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGridWithDialog(cxGrid1View, this); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(tkey, &QLineEdit::returnPressed, this, &TF_Cpjg_Import::btnSearch1Click);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this,
            &TF_Cpjg_Import::btnSearch1Click);
    // The row passed by the signal is ignored because setPlan2 reads the current row itself, which
    // lets btnSearch1Click call it without a signal.
    connect(cxGrid1View, &DataGrid::currentRowChanged, this, [this](int) { setPlan2(); });
    connect(cxGrid1View, &DataGrid::rowDoubleClicked, this, &TF_Cpjg_Import::btn_ChaKanClick);
}

void TF_Cpjg_Import::run(DocWindow &window)
{
    TF_Cpjg_Import dialog(window);
    dialog.exec();
}

// Sets the period to the whole current month, for example the 1st to the 30th in April, and
// searches at once. The dates must be set first, since the search reads them from the pickers.
void TF_Cpjg_Import::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Without this test they would throw away the period and keyword the operator had
    // entered.
    if (event->spontaneous())
        return;
    const QDate today = QDate::currentDate();
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    tkey->clear();
    btnSearch1Click();
    cxGrid1View->setFocus();
}

void TF_Cpjg_Import::btnSearch1Click()
{
    setGridSql(cxGrid1View, planImportLinesSql(tdate1->date(), tdate2->date(), tkey->text()));
    // Selects the first row if the refill left none current, so that the lower grid and the import
    // have a line to work on.
    if (cxGrid1View->rowCount() > 0 && cxGrid1View->currentRow() < 0)
        cxGrid1View->setCurrentRow(0);
    // Called directly instead of relying on the row signal, so that the materials also follow when
    // the result is empty or the row number is the same as before.
    setPlan2();
}

void TF_Cpjg_Import::setPlan2()
{
    // Cleared before the row is tested, so an empty result does not leave the name of the previous
    // product standing.
    gname->clear();
    const int row = cxGrid1View->currentRow();
    if (row < 0 || cxGrid1View->isEmpty()) {
        cxGrid2View->clearData();
        return;
    }
    gname->setText(cxGrid1View->text(row, QStringLiteral("g_name")));
    setGridSql(cxGrid2View, planImportMaterialsSql(cxGrid1View->text(row, QStringLiteral("gl_djh")),
                                                   cxGrid1View->text(row, QStringLiteral("g_sn"))));
}

// One line is selected but its whole plan is imported, which is why the question names the plan
// number. A department or handler that the window does not list makes findText return -1, which
// leaves that combo box without a selection.
void TF_Cpjg_Import::btn_ChaKanClick()
{
    const int row = cxGrid1View->currentRow();
    if (row < 0 || cxGrid1View->isEmpty())
        return;
    const QString plan = cxGrid1View->text(row, QStringLiteral("gl_djh"));
    if (!prompt().question(QStringLiteral("您的操作将单据“") + plan + QStringLiteral("”导入到产品加工单中，")
                               + QStringLiteral("\r\n\r\n") + QStringLiteral("确认吗？"),
                           kTitleQuestion, PromptIcon::Information))
        return;
    // The date goes into the new document number. Today is the fallback for a window without a
    // dateCg picker.
    QDate date = QDate::currentDate();
    if (auto *d = m_window.findChild<DateEdit *>(QStringLiteral("dateCg")))
        date = d->date();
    // The number now shown in the window is passed along because the operator's unsaved lines
    // stand under it and are replaced by the import.
    const PlanImport r = importPlan(plan, m_window.number(), date);
    if (!r.imported)
        return;
    // The plan's department and handler, where the window lists them.
    for (const auto &[name, text] : {std::pair{"comDept", r.department}, std::pair{"comUser", r.handler}})
        if (auto *combo = m_window.findChild<QComboBox *>(QLatin1String(name)))
            combo->setCurrentIndex(combo->findText(text));
    // The lines of the old number are gone by now, so the window has to move to the new one before
    // its entry is refreshed.
    m_window.openGridViewData(r.number);
    m_window.refreshEntry();
    accept();
}

} // namespace jxc::production
