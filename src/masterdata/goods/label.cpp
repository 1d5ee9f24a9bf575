/*
 * Keeps the barcode print list in jxc_tm and turns it, or a selection of goods, into datasets for
 * two report templates. For barcode labels the path runs from the list through labelRows() into
 * barcodeReport(), which loads the template and binds the rows; showLabels() then lays them out
 * with prepareLabels() and gives the result to the installed shower or the preview. Price labels
 * are read straight from the goods table and do not touch the print list. The list edits refuse
 * bad input through prompt() before they write.
 */
#include "masterdata/goods/label.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/books/ledger.h"
#include "core/db/db.h"
#include "report/printdata.h"
#include "report/reportmodel.h"
#include "report/reportpreview.h"

#include <QSqlQuery>
#include <cmath>

namespace jxc::masterdata {

namespace {

LabelShower &labelShower()
{
    static LabelShower s;
    return s;
}

// Shared by both templates. `error` may be null, in which case the caller learns of the failure
// from the result alone.
bool loadTemplate(report::Report &report, const QString &path, QString *error)
{
    if (report.load(path))
        return true;
    if (error)
        *error = templateErrorText(path, report.errorString());
    return false;
}

} // namespace

QString templateErrorText(const QString &path, const QString &reason)
{
    return QStringLiteral("报表文件%1无法打开！\r\n%2").arg(path, reason);
}

// --- the print list -------------------------------------------------------------------------------

ListQuery LabelLogic::listQuery()
{
    return {QStringLiteral("select a.*,b.g_name,b.g_sptm,b.g_sj from jxc_tm a,jxc_goods b where a.g_sn=b.g_sn "
                           "order by a.id"),
            {}};
}

ListQuery LabelLogic::pickQuery()
{
    // coalesce() makes a NULL barcode count as an empty one, so both kinds stay out of the pick
    // list.
    return {QStringLiteral("select g_sn,g_name,g_jm,g_sptm,g_sj from jxc_goods where g_sn<>? and g_jy=0 and "
                           "coalesce(g_sptm,'')<>'' order by g_sn"),
            {kPseudoGoods}};
}

bool LabelLogic::add(const QString &codeText, int count) const
{
    const QString code = codeText.trimmed();
    QString refusal;
    if (code.isEmpty())
        refusal = kTmCodeRequiredText;
    else if (count < 1)
        refusal = kTmCountText;
    if (!refusal.isEmpty()) {
        prompt().information(refusal);
        return false;
    }
    // Reads the code back as the goods table holds it. Codes compare without regard to case, so
    // the typed spelling may differ; the list is searched and written with the stored one.
    const QString stored = db::getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=? limit 1"), {code});
    if (stored.isEmpty()) {
        prompt().information(kTmNoGoodsText);
        return false;
    }
    // This first look only decides whether to ask. It comes before the transaction so that no
    // write lock is held while the operator thinks about the question.
    const bool listed =
        !db::getSqlValue(QStringLiteral("select id from jxc_tm where g_sn=? limit 1"), {stored}).isEmpty();
    if (listed && !prompt().question(kTmAddQuestion))
        return false;
    Transaction tx;
    // Looks again inside the transaction, because the list is shared and may have changed while
    // the question was open. With 3 labels listed, adding 2 gives 5; if the row was removed
    // meanwhile, a new one with 2 is inserted. A NULL count is taken as 0.
    if (!db::getSqlValue(QStringLiteral("select id from jxc_tm where g_sn=? limit 1"), {stored}).isEmpty())
        db::execSql(QStringLiteral("update jxc_tm set tm_sl=coalesce(tm_sl,0)+? where g_sn=?"), {count, stored});
    else
        db::execSql(QStringLiteral("insert into jxc_tm (g_sn,tm_sl) values (?,?)"), {stored, count});
    tx.commit();
    return true;
}

bool LabelLogic::setCount(qint64 id, int count) const
{
    if (count <= 0) {
        prompt().information(kTmCountText);
        return false;
    }
    // Replaces the count, where add() accumulates.
    db::execSql(QStringLiteral("update jxc_tm set tm_sl=? where id=?"), {count, id});
    return true;
}

bool LabelLogic::remove(qint64 id) const
{
    if (!prompt().question(kTmDeleteQuestion))
        return false;
    db::execSql(QStringLiteral("delete from jxc_tm where id=?"), {id});
    return true;
}

int LabelLogic::labelTotal()
{
    // Uses the same join as labelRows(), so a list row without a goods row counts in neither.
    return int(std::llround(db::getSqlValue(QStringLiteral("select sum(a.tm_sl) from jxc_tm a,jxc_goods b "
                                                           "where a.g_sn=b.g_sn"))
                                .toDouble()));
}

// --- barcode labels -----------------------------------------------------------------------------------

report::ReportDataset LabelLogic::labelRows()
{
    const QStringList fields{QStringLiteral("g_sn"),    QStringLiteral("tm_code"),    QStringLiteral("g_name"),
                             QStringLiteral("gg_name"), QStringLiteral("dw_name"),    QStringLiteral("color_name"),
                             QStringLiteral("g_sj")};
    QList<QVariantList> rows;
    QSqlQuery q = db::run(QStringLiteral("select a.tm_sl,b.g_sn,b.g_sptm,b.g_name,b.gg_name,b.dw_name,b.color_name,"
                                         "b.g_sj from jxc_tm a,jxc_goods b where a.g_sn=b.g_sn order by a.id"));
    while (q.next()) {
        // Counts are rounded to whole labels: 2.5 gives 3. A NULL, zero or negative count gives no
        // label, since the loop below does not run.
        const qint64 labels = std::llround(q.value(0).toDouble());
        // The values must stand in the order of `fields`, which is the select order without the
        // leading count. The barcode is trimmed, so one made of blanks reaches the template as '',
        // and a NULL price becomes 0.
        QVariantList row{db::fieldText(q, 1),
                         db::fieldText(q, 2).trimmed(),
                         db::fieldText(q, 3),
                         db::fieldText(q, 4),
                         db::fieldText(q, 5),
                         db::fieldText(q, 6),
                         q.value(7).isNull() ? QVariant(0.0) : QVariant(q.value(7).toDouble())};
        // A row with count 3 is appended three times, so the report needs no knowledge of counts.
        for (qint64 i = 0; i < labels; ++i)
            rows.append(row);
    }
    return report::ReportDataset(fields, rows);
}

QString LabelLogic::barcodeTemplatePath() { return report::reportTemplatePath(QStringLiteral("txm.fr3")); }

bool LabelLogic::barcodeReport(report::Report &report, QString *error)
{
    // A failed load returns before the print list is read, and no dataset is bound.
    if (!loadTemplate(report, barcodeTemplatePath(), error))
        return false;
    report.setDataset(kLabelDataset, labelRows());
    return true;
}

report::PreparedReport LabelLogic::prepareLabels(const report::Report &report)
{
    // The empty barcodes are taken out after the layout, so the other items of a label keep the
    // places the template gave them.
    report::PreparedReport prepared = report.prepare();
    int dropped = 0;
    for (report::PreparedPage &page : prepared.pages)
        dropped += int(page.items.removeIf([](const report::PreparedItem &item) {
            return item.kind == report::ObjectKind::Barcode && item.text.trimmed().isEmpty();
        }));
    if (dropped > 0) {
        // The layout's complaint about those empty barcodes goes with them.
        prepared.warnings.removeIf([](const QString &w) {
            // Both ends must match: only a barcode complaint whose closing brackets are empty is
            // removed, and one with text between them is still reported.
            return w.startsWith(QStringLiteral("条码错误：")) && w.endsWith(QStringLiteral("（）"));
        });
    }
    return prepared;
}

// --- price labels ------------------------------------------------------------------------------------------

QString LabelLogic::priceTemplatePath() { return report::reportTemplatePath(QStringLiteral("goodsprice.fr3")); }

report::ReportDataset LabelLogic::priceLabelsOf(qint64 goodsId)
{
    // The binds follow the order of the question marks in the text: the one in the select list,
    // the company, comes before the id.
    return report::ReportDataset::fromSql(
        QStringLiteral("select a.*,b.gc_name,? as company from jxc_goods a,jxc_goodsclass b "
                       "where a.gc_sn=b.gc_sn and a.id=?"),
        {ctx().gCompanyJc, goodsId});
}

report::ReportDataset LabelLogic::priceLabelsOfList(const QString &searchText, const QString &classSn,
                                                    bool showDisabled)
{
    QString sql = QStringLiteral("select a.*,b.gc_name,? as company from jxc_goods a,jxc_goodsclass b "
                                 "where a.gc_sn=b.gc_sn and a.g_sn<>?");
    QVariantList binds{ctx().gCompanyJc, kPseudoGoods};
    const QString t = searchText.trimmed();
    // A search text takes precedence over the class: `classSn` is looked at only when the trimmed
    // text is empty.
    if (!t.isEmpty()) {
        const QString pattern = likePattern(t, StoredAs::Plain);
        QStringList any;
        // Each column adds its clause and one copy of the pattern in the same pass, which keeps
        // placeholders and binds in step. A column added here needs no other change.
        for (const char *c : {"a.g_name", "a.g_sn", "a.g_jm", "a.gg_name"}) {
            any << likeClause(QString::fromLatin1(c));
            binds << pattern;
        }
        // The brackets are needed because "and" binds tighter than "or"; without them the class
        // join, the pseudo goods test and the disabled test would not apply to every alternative.
        sql += QStringLiteral(" and (") + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
    } else if (!classSn.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=?");
        binds << classSn;
    }
    if (!showDisabled)
        sql += QStringLiteral(" and a.g_jy=0");
    sql += QStringLiteral(" order by a.g_sn");
    return report::ReportDataset::fromSql(sql, binds);
}

bool LabelLogic::priceReport(report::Report &report, const report::ReportDataset &rows, QString *error)
{
    if (!loadTemplate(report, priceTemplatePath(), error))
        return false;
    report.setDataset(kLabelDataset, rows);
    return true;
}

// --- showing -----------------------------------------------------------------------------------------------------

LabelShower setLabelShower(LabelShower shower)
{
    LabelShower previous = std::move(labelShower());
    labelShower() = std::move(shower);
    return previous;
}

void showLabels(const report::Report &report, QWidget *parent)
{
    const report::PreparedReport labels = LabelLogic::prepareLabels(report);
    // An installed shower gets both the report and its layout, and no window is opened here.
    if (const LabelShower &s = labelShower()) {
        s(report, labels, parent);
        return;
    }
    report::ReportPreview preview(labels, parent);
    preview.showMaximized();
    // exec() returns once the preview is closed, so the local `labels` outlives its showing.
    preview.exec();
}

} // namespace jxc::masterdata
