/*
 * Holds the helpers that the ledger statements share for their period, order, warehouse choice and
 * print. The order helpers work on one AccountSql passed along: newestFirstListPeriod sets its
 * flags and returns the period condition, then newestById or newestByIdOrByGrid returns the order
 * clause, or nothing when the grid is to sort. columnPrint runs the finished statement, copies
 * just the permitted fields into the report's dataset, and then trims the template's tables and
 * texts to those fields.
 */
#include "accounts/shdzdkit.h"

#include "core/base/context.h"
#include "core/base/textsafety.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "report/reportdataset.h"
#include "ui/gridmodel.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>

namespace jxc::accounts {

QStringList fieldsOf(const ColumnSet &columns)
{
    QStringList out;
    for (const StatColumn &c : columns)
        out << c.field;
    return out;
}

ColumnRights ColumnRights::current()
{
    const LoginContext &c = ctx();
    return {c.gShowCostPrice, c.gShowSalePrice, c.isNotOff(QStringLiteral("cs_ys")), c.isNotOff(QStringLiteral("cs_possk"))};
}

QString newestById(const AccountSql &q, bool byScan)
{
    if (q.newestByGrid)
        return QString();
    if (!byScan)
        return db::newestFirstOrder(db::conn(), QStringLiteral("a.id"), true);
    // The scan variant gets the whole select with its binds, because the better order depends on
    // where the first kFirstPage matching rows lie.
    return db::newestFirstOrderOfScan(db::conn(), q.sql, q.binds, QStringLiteral("jxc_goodslist"), QStringLiteral("a"),
                                      GridModel::kFirstPage);
}

QString newestByIdOrByGrid(AccountSql &q, bool byScan, bool ordered)
{
    // Three cases need no further decision: a reader that takes the rows as they come, a short
    // period, and a statement already left to the grid.
    if (ordered || !byScan || q.newestByGrid)
        return newestById(q, byScan);
    const QString table = QStringLiteral("jxc_goodslist");
    const QString alias = QStringLiteral("a");
    if (db::newestPageAmongNewest(db::conn(), q.sql, q.binds, table, alias, GridModel::kFirstPage))
        return db::newestFirstOrder(db::conn(), alias + QStringLiteral(".id"), false);
    // Both flags go back to the caller through q, and the empty return leaves the select without
    // an order clause. Setting only one of them would describe a different kind of read.
    q.newestByGrid = true;
    q.fewRows = true;
    return QString();
}

QString newestFirstListPeriod(AccountSql &q, const QDate &from, const QDate &to, const QStringList &kinds, bool ordered,
                              bool byScan)
{
    // fewRows follows the period alone, newestByGrid also the reader. A short period (byScan
    // false) sets fewRows for grid and print alike, but only the grid (ordered false) sets
    // newestByGrid and gets the range condition; the print gets periodRowsCondition and an order.
    q.fewRows = !byScan;
    q.newestByGrid = !ordered && !byScan;
    if (q.newestByGrid)
        return periodRangeCondition(QStringLiteral("a"), from, to, kinds, q.binds);
    return periodRowsCondition(QStringLiteral("a"), from, to, kinds, q.binds, byScan);
}

QMap<QString, QString> periodVariables(const QDate &from, const QDate &to)
{
    return {{QStringLiteral("date1"), periodStartText(from)}, {QStringLiteral("date2"), periodStartText(to)}};
}

QList<KeyColumn> goodsKeyColumns()
{
    return {{QStringLiteral("a.g_sn"), StoredAs::Plain},
            {QStringLiteral("a.g_name"), StoredAs::SqlSafeValue},
            {QStringLiteral("a.g_jm"), StoredAs::Plain}};
}

QList<QPair<QString, QString>> warehouseChoices()
{
    QList<QPair<QString, QString>> out;
    QSqlQuery q;
    // A bound operator gets no "all" entry, so no choice of his can reach beyond his warehouses.
    // When no row matches, the list comes back empty.
    if (docframe::warehouseBound()) {
        q = db::run(QStringLiteral("select ck_sn,ck_name from jxc_ckxx where ck_asn like ? order by id"),
                    {QStringLiteral("%") + ctx().gAdminSn + QStringLiteral("%")});
    } else {
        out.append({kAllWarehouses, QStringLiteral("所有仓库")});
        q = db::run(QStringLiteral("select ck_sn,ck_name from jxc_ckxx order by id"));
    }
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

report::Report columnPrint(const QString &templateName, const AccountSql &q, const ColumnSet &columns,
                           const QMap<QString, QString> &variables)
{
    const QStringList visible = fieldsOf(columns);
    QStringList hidden;
    QList<QVariantList> data;
    // No statement (a warehouse combo without items): an empty list.
    if (!q.sql.isEmpty()) {
        QSqlQuery rows = db::run(q.sql, q.binds);
        // The hidden fields are worked out from the result itself, not from a fixed list. A select
        // of a.* brings every ledger field, so a field newly added to the table counts as hidden
        // until a column names it.
        const QSqlRecord rec = rows.record();
        for (int i = 0; i < rec.count(); ++i)
            if (!visible.contains(rec.fieldName(i), Qt::CaseInsensitive))
                hidden << rec.fieldName(i);
        QList<int> at;
        for (const QString &f : visible)
            at << rec.indexOf(f);
        while (rows.next()) {
            QVariantList row;
            // A field the select does not deliver has index -1 and becomes a null value. This
            // keeps each row as long as the field list, so later values do not shift under the
            // wrong field.
            for (int i : at)
                row << (i >= 0 ? rows.value(i) : QVariant());
            data << row;
        }
    }
    report::Report r = docframe::listReport(templateName, templateName, report::ReportDataset(visible, data), variables);

    QStringList escaped;
    for (const QString &f : hidden)
        escaped << QRegularExpression::escape(f);
    // Matches a hidden field with or without the opening quote. With gl_dj hidden, shdzd."gl_dj"
    // and shdzd.gl_dj match, while the closing word boundary lets shdzd."gl_djh" stay. If nothing
    // were hidden the group would be empty and match any field, hence the test of hidden before
    // the pattern is used.
    const QRegularExpression names(
        QStringLiteral("%1\\.\"?(%2)\\b").arg(QRegularExpression::escape(templateName), escaped.join(QLatin1Char('|'))),
        QRegularExpression::CaseInsensitiveOption);
    for (report::ReportBand &band : r.page.bands) {
        auto &objects = band.objects;
        for (auto it = objects.begin(); it != objects.end();) {
            if (auto *table = dynamic_cast<report::TableObject *>(it->get());
                table && table->dataset.compare(templateName, Qt::CaseInsensitive) == 0) {
                // Collected in the order of `columns`, so the paper follows the grid's order and
                // not the template's.
                QList<report::TableColumn> kept;
                for (const StatColumn &c : columns) {
                    auto own = std::find_if(table->columns.cbegin(), table->columns.cend(), [&](const report::TableColumn &t) {
                        return t.field.compare(c.field, Qt::CaseInsensitive) == 0;
                    });
                    if (own != table->columns.cend()) {
                        kept << *own;
                        continue;
                    }
                    // table->columns is replaced only after this loop, so the test still sees the
                    // template's own set. A template with columns never gains one it lacks; only a
                    // table without any is filled here.
                    if (!table->columns.isEmpty())
                        continue;
                    report::TableColumn t;
                    t.field = c.field;
                    t.title = c.caption;
                    if (c.kind != ColumnKind::Text) {
                        t.alignment = Qt::AlignRight | Qt::AlignVCenter;
                        t.format.kind = report::DisplayFormat::Kind::Number;
                        t.format.thousands = c.kind == ColumnKind::Amount;
                        t.format.decimalsFrom = c.kind == ColumnKind::Quantity ? report::DisplayFormat::Decimals::Quantity
                                                                               : report::DisplayFormat::Decimals::Amount;
                    }
                    kept << t;
                }
                table->columns = kept;
            } else if (auto *text = dynamic_cast<report::TextObject *>(it->get());
                       text && !hidden.isEmpty() && names.match(text->text).hasMatch()) {
                // erase destroys the object and returns the one after it, so the increment below
                // must be skipped or that next object would go unchecked.
                it = objects.erase(it);
                continue;
            }
            ++it;
        }
    }
    return r;
}

QList<SourcePreview> previewsOf(const QStringList &prefixes)
{
    QList<SourcePreview> out;
    // A prefix without a preview row is skipped silently, so the result can be shorter than the
    // list asked for.
    for (const QString &p : prefixes)
        if (const SourcePreview *row = sourcePreview(p))
            out << *row;
    return out;
}

} // namespace jxc::accounts
