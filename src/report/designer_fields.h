// The designer's field list: the datasets the designer offers with their
// fields, the report's variables and the system values, each inserted by its
// expression; and the reading of the field references a template's texts hold.
#pragma once

#include "report/designer.h"

#include <QPair>
#include <QTreeWidget>

namespace jxc::report {

// [ds."field"] and [SUM(ds."field")] in a text: (dataset, field) pairs.
QList<QPair<QString, QString>> fieldReferences(const QString &text);

// The field list. Double click inserts the item's expression; items can be
// dragged onto a band.
class DesignFieldTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DesignFieldTree(ReportDesigner *designer, QWidget *parent = nullptr);
    void rebuild();
    // The expression an item inserts ('' for group items).
    static QString expressionOf(const QTreeWidgetItem *item);

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;

private:
    ReportDesigner *m_designer;
};

} // namespace jxc::report
