/*
 * Fills a tree with dataset fields, report variables and system values, and reads field references
 * back out of text. Rebuilding takes the names from the designer and stores an insertable
 * expression on each leaf. A double click passes that expression to the designer's insertField,
 * while a drag carries it as plain text. The bracketed form written for dataset fields is the one
 * the reference reader recognises, so the two must change together.
 */
#include "report/designer_fields.h"

#include <QHash>
#include <QMimeData>
#include <QRegularExpression>

namespace jxc::report {

// [ds."field"] and [SUM(ds."field")] in a text: (dataset, field) pairs.
QList<QPair<QString, QString>> fieldReferences(const QString &text)
{
    // [SUM(Orders."Qty")] gives (Orders, Qty). [Page#] does not match, since a dot and a quoted
    // name are required. SUM matches in any case.
    static const QRegularExpression re(QStringLiteral("\\[(?:SUM\\()?\\s*([^\\[\\]\\.\"()]+)\\.\"([^\"]+)\""),
                                       QRegularExpression::CaseInsensitiveOption);
    QList<QPair<QString, QString>> out;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(1).trimmed(), m.captured(2)});
    }
    return out;
}

namespace {
// Keeps the expression apart from the label shown in column 0.
constexpr int kExpressionRole = Qt::UserRole + 1;
}

DesignFieldTree::DesignFieldTree(ReportDesigner *designer, QWidget *parent)
    : QTreeWidget(parent), m_designer(designer)
{
    setObjectName(QStringLiteral("fieldTree"));
    setHeaderLabel(QStringLiteral("数据字段"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setToolTip(QStringLiteral("双击插入到选中的文本或区域，或拖到区域上"));
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Group items carry no expression, so a double click on them inserts nothing.
        const QString e = expressionOf(item);
        if (!e.isEmpty())
            m_designer->insertField(e);
    });
}

QString DesignFieldTree::expressionOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kExpressionRole).toString() : QString();
}

void DesignFieldTree::rebuild()
{
    // Keep the groups the operator opened or closed.
    QHash<QString, bool> expanded;
    // States are stored by label path, such as group/dataset, because clear() deletes the items
    // themselves.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = topLevelItem(i);
        expanded.insert(top->text(0), top->isExpanded());
        for (int j = 0; j < top->childCount(); ++j)
            expanded.insert(top->text(0) + QLatin1Char('/') + top->child(j)->text(0), top->child(j)->isExpanded());
    }
    clear();

    auto *datasets = new QTreeWidgetItem(this, {QStringLiteral("数据集")});
    for (const QString &ds : m_designer->datasetNames()) {
        auto *d = new QTreeWidgetItem(datasets, {ds});
        for (const QString &f : m_designer->datasetFields(ds)) {
            auto *fi = new QTreeWidgetItem(d, {f});
            // The two-argument arg() replaces both markers in one pass, so a %2 inside a dataset
            // name is left alone.
            fi->setData(0, kExpressionRole, QStringLiteral("[%1.\"%2\"]").arg(ds, f));
            fi->setToolTip(0, fi->data(0, kExpressionRole).toString());
        }
        // A dataset not shown before opens when it is the first one.
        d->setExpanded(expanded.value(datasets->text(0) + QLatin1Char('/') + ds,
                                      ds == m_designer->datasetNames().constFirst()));
    }
    auto *vars = new QTreeWidgetItem(this, {QStringLiteral("变量")});
    const Report &r = m_designer->report();
    for (const QString &v : r.variableNames()) {
        auto *vi = new QTreeWidgetItem(vars, {v});
        vi->setData(0, kExpressionRole, QStringLiteral("[%1]").arg(v));
        vi->setToolTip(0, QStringLiteral("[%1] = %2").arg(v, r.variable(v)));
    }
    auto *sys = new QTreeWidgetItem(this, {QStringLiteral("系统变量")});
    const struct {
        const char *title;
        const char *expression;
    } system[] = {{"日期", "[Date]"},        {"页码", "[Page#]"},   {"总页数", "[TotalPages#]"},
                  {"行号", "[Line#]"},       {"记录数", "[COUNT]"}, {"第 n 页 / 共 m 页", "第 [Page#] 页 / 共 [TotalPages#] 页"}};
    for (const auto &s : system) {
        auto *si = new QTreeWidgetItem(sys, {QString::fromUtf8(s.title)});
        si->setData(0, kExpressionRole, QString::fromUtf8(s.expression));
        si->setToolTip(0, QString::fromUtf8(s.expression));
    }
    // On the first build there is no stored state, so the three groups start open.
    for (QTreeWidgetItem *top : {datasets, vars, sys})
        top->setExpanded(expanded.value(top->text(0), true));
}

QStringList DesignFieldTree::mimeTypes() const { return {QStringLiteral("text/plain")}; }

QMimeData *DesignFieldTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first item is carried; a group item gives null, so no drag starts. Otherwise the
    // caller owns the returned object.
    if (items.isEmpty() || expressionOf(items.first()).isEmpty())
        return nullptr;
    auto *m = new QMimeData;
    m->setText(expressionOf(items.first()));
    return m;
}

} // namespace jxc::report
