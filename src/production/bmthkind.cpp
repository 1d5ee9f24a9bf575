/*
 * Describes the department return as a variant of the requisition window and holds the SQL that
 * moves quantities from requisition lines to return lines. Returns live in the requisition's own
 * tables, jxc_bmlyd and jxc_bmlysp, told apart by ly_flag -1, so the queries here state the flag
 * or start from a given line or number. A pick travels from the outstanding list into the
 * operator's rows in jxc_tempspxf, is checked there against the remainder, and then becomes a
 * return line carrying the requisition line's id in id2. The whole-document return skips the
 * scratch rows and copies straight from the requisition. The two SQL fragments at the top define
 * "outstanding" and "remainder"; they expect the aliases h for the header and l for the line.
 */
#include "production/bmthkind.h"

#include "core/base/context.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/books/cancel.h"
#include "core/books/productionaudit.h"
#include "core/db/db.h"
#include "docframe/datechangedialog.h"
#include "docframe/docentry.h"
#include "docframe/docsql.h"
#include "docframe/lineeditor.h"
#include "production/bmlykind.h"
#include "ui/datepresets.h"

#include <QSqlQuery>

namespace jxc::production {

using namespace docframe;

namespace {

// A requisition line is outstanding on an audited requisition while more was
// issued than came back or was written off.
const QString kOutstanding = QStringLiteral(
    "h.ly_status=1 and h.ly_flag=1 and l.ly_flag=1 and l.ly_sl>coalesce(l.ly_hhsl,0)+coalesce(l.ly_qxsl,0)");
// What may still come back of a requisition line: issued less returned less
// written off as consumed.
const QString kLineRemainder = QStringLiteral("(l.ly_sl-coalesce(l.ly_hhsl,0)-coalesce(l.ly_qxsl,0))");

// Gives the column `field` of `columns` the caption `caption`.
void recaption(ColumnDefs &columns, const char *field, const QString &caption)
{
    // Recaptions every column with this field; when none matches, the list stays as it is and
    // nothing is reported, so a field renamed in the requisition's columns would quietly keep its
    // old caption.
    for (ColumnDef &c : columns)
        if (c.field == QLatin1String(field))
            c.caption = caption;
}

// Inserts `added` after the column `field` of `columns`.
void insertAfter(ColumnDefs &columns, const char *field, const ColumnDef &added)
{
    // Without a matching field the new column is silently not added.
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns.at(i).field == QLatin1String(field)) {
            columns.insert(i + 1, added);
            // Stops at the first match: the list has just grown, and carrying on could insert the
            // column a second time.
            return;
        }
}

// Starts from a copy of the requisition's definition and overwrites what differs, so a setting not
// touched here follows any later change to bmlyWindow().
DocWindowDef buildWindow()
{
    // The requisition's window as far as the two agree.
    DocWindowDef w = bmlyWindow();
    w.formName = QStringLiteral("TF_Bmth");
    w.caption = QStringLiteral("部门退回");
    w.tabCaptions = {QStringLiteral("部门退回单"), QStringLiteral("待审核退回单"), QStringLiteral("部门退回查询"),
                     QStringLiteral("待退回单据查询")};
    w.openRight = {QStringLiteral("xsgl"), {7, 8, 15}};
    w.dateCaption = QStringLiteral("退回日期：");
    w.warehouseCaption = QStringLiteral("退回仓库：");
    // A reference into w, so the assignments below change the window that is returned; the
    // requisition's definition must supply at least one kind.
    DocKind &k = w.kinds[0];
    k.key = QStringLiteral("bmth");
    k.docName = QStringLiteral("部门退回单");
    k.prefix = QStringLiteral("LT");
    k.ledgerFlag = QStringLiteral("lt");
    k.handlerTag = QStringLiteral("bmth");
    k.auditRight = {QStringLiteral("xsgl"), {8}};
    k.cancelRight = {QStringLiteral("xsgl"), {15}};
    k.partner.handBackTag = QStringLiteral("bmth");
    k.partner.caption = QStringLiteral("退回部门：");
    k.barcode = false;
    k.entryTab.actions.clear();
    k.entryTab.addOldCaption = QStringLiteral("退回商品添加(F2)");
    k.entryTab.lockPartnerWhileLines = true;
    // Read through a function each time it is asked for, because the window is built only once
    // while the template in the context may change afterwards.
    k.documentTemplate = [] { return ctx().gTemplateBmthd; };
    k.documentTemplates = {QStringLiteral("bmthd.fr3"), QStringLiteral("bmthd2.fr3")};
    k.printLinesCode = QStringLiteral("LT");
    k.printVariablesKey = QStringLiteral("LY");
    k.pendingTemplate = QStringLiteral("bmthdsh");
    k.pendingDataset = k.pendingTemplate;
    k.listTemplates = {QStringLiteral("bmthdjb"), QStringLiteral("bmthhzb"), QStringLiteral("bmthmxb"),
                       QStringLiteral("bmthdsh")};
    k.unauditedSaveLog = QStringLiteral("增加未审核部门退回单");
    k.deleteLog = QStringLiteral("删除部门退回单：");
    k.saveConfirmAudited =
        QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“部门退回查询”中取消审核！");

    // The requisition's grids with the return's words, the quantity returned
    // and the requisition line each return line goes back to.
    recaption(k.entryColumns, "ly_sl", QStringLiteral("退回数量"));
    // gl_djh2 shows the requisition number a line came from; id2, hidden, holds the requisition
    // line's id that bmthRequisitionLineOf reads for the quantity check.
    insertAfter(k.entryColumns, "t_ph", column("gl_djh2", "领用单号", 115));
    insertAfter(k.entryColumns, "id", column("id2", "id2", 40, ColumnRole::Hidden));
    insertAfter(k.pendingColumns, "ly_rq", column("zsl", "退回数量", 75, ColumnRole::Quantity, ColumnFooter::Sum));
    const ColumnDefs lines = {
        column("g_sn", "商品编号", 90, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 150),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("dw_name", "单位", 45),
        column("ly_dj", "单价", 75, ColumnRole::Price),
        column("ly_sl", "退回数量", 70, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ly_zje", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 120, ColumnRole::Remark),
        column("gl_djh2", "领用单号", 115),
        column("id", "id", 40, ColumnRole::Hidden),
        column("id2", "id2", 40, ColumnRole::Hidden),
        column("a_name", "操作员", 40, ColumnRole::Hidden),
    };
    k.pendingLineColumns = lines;

    // The requisition's query views over returns, printed with their own lists.
    bindProductionQueryViews(k.views, QStringLiteral("bmth"), bmlyQuerySql(-1));
    // The views are addressed by position, 0 to 2, as bindProductionQueryViews leaves them;
    // reordering the requisition's views would put these captions and columns on the wrong view.
    QueryViewDef &djb = k.views[0];
    recaption(djb.upperColumns, "ly_rq", QStringLiteral("退回日期"));
    insertAfter(djb.upperColumns, "ly_rq", column("zsl", "退回总数量", 80, ColumnRole::Quantity, ColumnFooter::Sum));
    // The same line columns as on the pending tab, with the document number in front.
    djb.lowerColumns = ColumnDefs{column("gl_djh", "单据号", 115)} + lines;

    QueryViewDef &hzb = k.views[1];
    hzb.upperColumns[0].caption = QStringLiteral("退回单位");
    hzb.lowerColumns = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("ly_rq", "退回日期", 80),
        column("de_name", "退回部门", 90),
        column("ly_sl", "退回数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ly_dj", "单价", 75, ColumnRole::Price),
        column("ly_zje", "总成本", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("ck_name", "仓库", 90),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("ly_checker", "审核人", 65),
        column("ly_chkrq", "审核日期", 80),
        column("t_ph", "备注", 120, ColumnRole::Remark),
    };

    QueryViewDef &mxb = k.views[2];
    // Depends on the date being the second upper column of this view; the loop below finds its
    // column by field name instead.
    mxb.upperColumns[1].caption = QStringLiteral("退回日期");
    for (ColumnDef &c : mxb.upperColumns)
        if (c.field == QLatin1String("ghs_name"))
            c.caption = QStringLiteral("退回部门");

    // From here on the kind gets its behaviour: the first three functions pass the flag -1 to the
    // requisition's shared code, and the rest are the return's own.
    k.insertHeader = bmthInsertHeader;
    k.pendingSql = bmthPendingSql;
    k.retotalPending = bmthRetotal;
    k.audit = [](qint64 id) { return auditBmth(id); };
    // The save answers are ignored, so auditing on save runs the same audit as auditing from the
    // pending tab.
    k.auditOnSave = [](qint64 id, const SaveAnswers &) { return auditBmth(id); };
    k.cancel = [](const QString &number) { return cancelAuditBmth(number); };
    // These four handlers came with the copied requisition kind and are cleared, because a return
    // takes its goods from outstanding requisition lines through the picker.
    k.scanGoods = nullptr;
    k.goodsListInContext = nullptr;
    k.pickFilter = nullptr;
    k.priceInContext = nullptr;
    // A return line stays within what its requisition line has left to return.
    k.lineCheck = [](const LineEditor &e, const LineValues &v) {
        // Zero gets its own message here; a negative quantity goes on to bmthQuantityAllowed,
        // which refuses it with another.
        if (v.quantity == 0) {
            prompt().information(QStringLiteral("数量不能为0，重新输入！"), kTitleSystem, PromptIcon::Information);
            return false;
        }
        return bmthQuantityAllowed(bmthRequisitionLineOf(e.target()), v.quantity);
    };
    k.addLines = bmthRunPicker;
    k.changePending = [](DocWindow &window, qint64 id) {
        // The tag is the requisition's, not "bmth". It is set only while the dialog runs and
        // cleared afterwards, so that a later user of gDateCaller does not see it.
        ctx().gDateCaller = QStringLiteral("bmly");
        DateChangeDialog::run(window, id);
        ctx().gDateCaller.clear();
    };
    return w;
}

} // namespace

const DocWindowDef &bmthWindow()
{
    // Built on the first call and kept until the program ends, so references to it and to its kind
    // stay valid.
    static const DocWindowDef w = buildWindow();
    return w;
}

const DocKind &bmthKind() { return bmthWindow().kinds.first(); }

void bmthInsertHeader(EntryHeader &h) { requisitionInsertHeader(h, -1); }

SqlText bmthPendingSql(const PendingCriteria &criteria) { return requisitionPendingSql(criteria, -1); }

void bmthRetotal(qint64 headerId) { requisitionRetotal(headerId, -1); }

qint64 bmthRequisitionLineOf(const LineTarget &target)
{
    // A scratch row keeps the requisition line's id as text in ghs_sn, while a stored return line
    // has it in id2. The mode decides which table target.rowId belongs to.
    if (target.mode == LineMode::ModifyScratch || target.mode == LineMode::AddScratch)
        return db::getSqlValue(QStringLiteral("select ghs_sn from jxc_tempspxf where id=?"), {target.rowId}).toLongLong();
    return db::getSqlValue(QStringLiteral("select id2 from jxc_bmlysp where id=?"), {target.rowId}).toLongLong();
}

double bmthRemainder(qint64 requisitionLine)
{
    // Issued less returned less written off: 10 issued, 3 returned and 2 written off leave 5. The
    // flag test means the id of a return line finds no row here.
    return db::getSqlValue(QStringLiteral("select %1 from jxc_bmlysp l where l.id=? and l.ly_flag=1").arg(kLineRemainder),
                           {requisitionLine})
        .toDouble();
}

bool bmthQuantityAllowed(qint64 requisitionLine, double quantity)
{
    if (quantity <= 0) {
        prompt().information(QStringLiteral("退回数量必须大于0，重新输入！"), kTitleSystem, PromptIcon::Information);
        return false;
    }
    // The small tolerance absorbs rounding in the floating-point subtraction. With a remainder of
    // 5, a quantity of 5 passes and 5.01 is refused.
    if (quantity > bmthRemainder(requisitionLine) + 1e-9) {
        prompt().information(QStringLiteral("退回数量不能大于剩余数量！"), kTitleSystem, PromptIcon::Information);
        return false;
    }
    return true;
}

SqlText bmthOutstandingLinesSql(const QString &warehouse, const QString &department, const QString &classCode,
                                const QString &key)
{
    // The placeholders are positional, so each condition added below must append its values in the
    // same order as its text.
    QVariantList binds{warehouse, department};
    QString sql = QStringLiteral(
        "select l.id,l.gl_djh,l.g_sn,l.ly_sl,l.ly_hhsl,l.ly_qxsl,l.ly_dj,l.t_ph,") + kLineRemainder + QStringLiteral(" as sysl,"
        "g.g_name,g.g_jm,g.g_sptm,g.dw_name,g.gg_name,g.color_name,u.u_name from jxc_bmlysp l join jxc_bmlyd h on "
        "h.gl_djh=l.gl_djh join jxc_goods g on g.g_sn=l.g_sn left join jxc_user u on u.u_sn=h.u_sn where g.g_jy=0 and "
        "g.g_sn<>'00000000' and ")
        + kOutstanding + QStringLiteral(" and h.ck_sn=? and h.de_sn=?");
    // The class code is compared for equality, so goods filed under a subclass code are not
    // included.
    if (!classCode.isEmpty()) {
        sql += QStringLiteral(" and g.gc_sn=?");
        binds << classCode;
    }
    // The key is trimmed and upper-cased before matching; a key of blanks only adds no condition.
    const QString k = key.trimmed().toUpper();
    if (!k.isEmpty()) {
        LikeParts like;
        like.add(QStringLiteral("g.g_name"), k, StoredAs::SqlSafeValue);
        like.add(QStringLiteral("g.g_jm"), k, StoredAs::Plain);
        like.add(QStringLiteral("g.g_sn"), k, StoredAs::Plain);
        like.add(QStringLiteral("g.gg_name"), k, StoredAs::Plain);
        like.add(QStringLiteral("g.g_sptm"), k, StoredAs::Plain);
        sql += QStringLiteral(" and ") + like.joined();
        binds << like.binds;
    }
    return {sql + QStringLiteral(" order by l.gl_djh,l.g_sn"), binds};
}

SqlText bmthOutstandingSql(const QDate &from, const QDate &to, const QString &key, const QString &department)
{
    // The inner select sums only outstanding lines, and joining to it drops requisitions that have
    // none. For a requisition with one line of 10 issued, 3 returned, 2 written off and another
    // fully returned, zsl is 10, hhsl 3 and dtsl 5.
    QVariantList binds{periodStartText(from), periodEndText(to)};
    QString sql = QStringLiteral(
        "select h.*,h.ly_zje as zje,b.de_name,c.ck_name,d.u_name,s.zsl,s.hhsl,s.dtsl from jxc_bmlyd h "
        "join (select l.gl_djh,sum(l.ly_sl) as zsl,sum(coalesce(l.ly_hhsl,0)) as hhsl,sum(") + kLineRemainder
        + QStringLiteral(") as dtsl from jxc_bmlysp l join jxc_bmlyd h on h.gl_djh=l.gl_djh where ")
        + kOutstanding
        + QStringLiteral(" group by l.gl_djh) s on s.gl_djh=h.gl_djh left join jxc_dept b on b.de_sn=h.de_sn left join "
                         "jxc_ckxx c on c.ck_sn=h.ck_sn left join jxc_user d on d.u_sn=h.u_sn where h.ly_status=1 and "
                         "h.ly_flag=1 and h.ly_rq>=? and h.ly_rq<=? ");
    LikeParts like;
    like.add(QStringLiteral("h.gl_djh"), key.trimmed(), StoredAs::Plain);
    like.add(QStringLiteral("h.ly_note"), key.trimmed(), StoredAs::SqlSafeValue);
    sql += QStringLiteral(" and ") + like.joined();
    binds << like.binds;
    // Both an empty code and "-1" stand for all departments.
    if (!department.isEmpty() && department != QLatin1String("-1")) {
        sql += QStringLiteral(" and h.de_sn=?");
        binds << department;
    }
    // The warehouse condition is built on alias c, the joined jxc_ckxx, and comes after the
    // department so that its values follow in the bind list.
    sql += warehouseBinding(QStringLiteral("c"), binds) + QStringLiteral(" order by h.id desc");
    return {sql, binds};
}

SqlText bmthOutstandingLinesOfSql(const QString &requisition)
{
    return {QStringLiteral("select l.*,g.g_name,g.dw_name,g.gg_name,g.color_name from jxc_bmlysp l join jxc_bmlyd h on "
                           "h.gl_djh=l.gl_djh join jxc_goods g on g.g_sn=l.g_sn where l.gl_djh=? and ")
                + kOutstanding + QStringLiteral(" order by l.id"),
            {requisition}};
}

// Copies one requisition line into the operator's scratch rows. It does not compare the quantity
// with the remainder, and a line that is gone or is not a requisition line is skipped without a
// message.
void bmthScratchAdd(qint64 requisitionLine, double quantity, double price, const QString &remark)
{
    const QList<QVariantMap> rows = db::selectRows(
        QStringLiteral("select l.gl_djh,l.g_sn,l.ly_dj,%1 as sysl from jxc_bmlysp l where l.id=? and l.ly_flag=1")
            .arg(kLineRemainder),
        {requisitionLine});
    if (rows.isEmpty())
        return;
    const QVariantMap &line = rows.first();
    // Only negative values mean "take it from the line"; a quantity or price of 0 is stored as
    // given.
    const double q = quantity < 0 ? line.value(QStringLiteral("sysl")).toDouble() : quantity;
    const double p = price < 0 ? line.value(QStringLiteral("ly_dj")).toDouble() : price;
    // The scratch table's columns are borrowed: ghs_sn carries the requisition line's id and t_zp
    // the requisition number, which bmthInsertScratch later writes to id2 and gl_djh2. The remark
    // is cut to 60 characters after makeSqlSafe, so the stored form is what fits the limit.
    db::execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph,ghs_sn,t_zp) "
                               "values (?,?,?,?,0,?,?,?,?)"),
                {line.value(QStringLiteral("g_sn")), p, q, LineEditor::amountOf(q, p), ctx().gAdminName,
                 makeSqlSafe(remark.trimmed()).left(60), QString::number(requisitionLine),
                 line.value(QStringLiteral("gl_djh"))});
}

SqlText bmthScratchSql()
{
    // Newest pick first; the left join keeps a pick visible even if its goods record is missing.
    return {QStringLiteral("select t.*,g.g_name,g.dw_name,g.gg_name from jxc_tempspxf t left join jxc_goods g on "
                           "g.g_sn=t.g_sn where t.a_name=? order by t.id desc"),
            {ctx().gAdminName}};
}

int bmthInsertScratch(const QString &number, bool pending)
{
    const QString &op = ctx().gAdminName;
    // Goods already on the target: the pending return's lines, or the
    // operator's unsaved lines under the number.
    const QString onTarget = pending
        ? QStringLiteral("select 1 from jxc_bmlysp x where x.gl_djh=? and x.g_sn=t.g_sn")
        : QStringLiteral("select 1 from jxc_bmlysp x where x.gl_djh=? and x.a_name=? and x.g_sn=t.g_sn");
    // Binds follow the text: number and operator for the select list, then those of the inserted
    // sub-select (number, plus the operator for unsaved lines), then the operator of the scratch
    // rows. Changing onTarget means changing these too.
    QVariantList binds{number, op};
    if (!pending)
        binds << number << op;
    else
        binds << number;
    binds << op;
    // One line per goods: the first pick of a goods stands.
    QSqlQuery q = db::run(
        QStringLiteral("insert into jxc_bmlysp (gl_djh,ly_sl,ly_dj,ly_zje,g_sn,a_name,ly_flag,t_ph,ly_hhsl,ly_qxsl,gl_djh2,"
                       "id2) select ?,t.ts_sl,t.ts_dj,t.ts_zje,t.g_sn,?,-1,coalesce(t.t_ph,''),0,0,t.t_zp,"
                       "cast(t.ghs_sn as integer) from jxc_tempspxf t where not exists (%1) and t.id=(select min(u.id) "
                       "from jxc_tempspxf u where u.a_name=t.a_name and u.g_sn=t.g_sn) and t.a_name=? order by t.id")
            .arg(onTarget),
        binds);
    // Can be less than the number of picks. With picks 11 and 12 of goods A and 13 of goods B, and
    // B already on the target, only 11 is written and the result is 1, even if 12 came from
    // another requisition.
    const int written = q.numRowsAffected();
    clearTempData();
    return written;
}

QString bmthConfirmPicks(DocEntry &entry, const QDate &date)
{
    // Claiming the number and inserting the lines commit together.
    Transaction tr;
    const QString number = entry.claimForNewLines(date);
    bmthInsertScratch(number, false);
    tr.commit();
    return number;
}

void bmthConfirmPendingPicks(qint64 headerId)
{
    Transaction tr;
    const QString number = db::getSqlValue(QStringLiteral("select gl_djh from jxc_bmlyd where id=?"), {headerId});
    bmthInsertScratch(number, true);
    // Must follow the insert, so that the header total includes the new lines.
    bmthRetotal(headerId);
    tr.commit();
}

QString bmthWholeReturn(DocEntry &entry, const QDate &date, const QString &requisition, bool replace)
{
    const QString &op = ctx().gAdminName;
    Transaction tr;
    // The old lines are discarded before the number is claimed and inside the same transaction as
    // the new insert.
    if (replace)
        entry.discard();
    const QString number = entry.claimForNewLines(date);
    // Quantity and amount are both worked out in SQL from the remainder: 5 left at a price of 4
    // gives an amount of 20. Unlike bmthInsertScratch, this does not drop goods already on the
    // number, so with replace false the same goods can appear twice.
    db::execSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,ly_sl,ly_dj,ly_zje,g_sn,a_name,ly_flag,t_ph,ly_hhsl,"
                               "ly_qxsl,gl_djh2,id2) select ?,%1,l.ly_dj,%1*l.ly_dj,l.g_sn,?,-1,coalesce(l.t_ph,''),0,0,"
                               "l.gl_djh,l.id2 from jxc_bmlysp l join jxc_bmlyd h on h.gl_djh=l.gl_djh where "
                               "l.gl_djh=? and ").arg(kLineRemainder)
                    + kOutstanding + QStringLiteral(" order by l.id"),
                {number, op, requisition});
    tr.commit();
    return number;
}

void bmthWriteOff(const QString &requisition)
{
    Transaction tr;
    // Sets the written-off quantity to all that has not come back, replacing an earlier value
    // rather than adding to it: 10 issued, 3 returned and 2 already written off gives 7, and the
    // remainder becomes 0. Rounding to 6 places removes floating-point residue. The conditions
    // repeat kOutstanding by hand because the update has no aliases h and l to use it with.
    db::execSql(QStringLiteral("update jxc_bmlysp set ly_qxsl=round(ly_sl-coalesce(ly_hhsl,0),6) where gl_djh=? and ly_flag=1 and "
                               "ly_sl>coalesce(ly_hhsl,0)+coalesce(ly_qxsl,0) and exists (select 1 from jxc_bmlyd h where "
                               "h.gl_djh=jxc_bmlysp.gl_djh and h.ly_status=1 and h.ly_flag=1)"),
                {requisition});
    // Covers every line of the requisition, not just those updated above, so no negative
    // written-off quantity is left to inflate a remainder.
    db::execSql(QStringLiteral("update jxc_bmlysp set ly_qxsl=0 where gl_djh=? and ly_flag=1 and ly_qxsl<0"),
                {requisition});
    tr.commit();
}

} // namespace jxc::production
