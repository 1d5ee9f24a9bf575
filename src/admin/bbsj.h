// The report designer window TF_Bbsj ("报表设计"): 115 buttons in eight
// labelled groups, each opening one template of report/ in the report
// designer, with the print dataset frxDBDataset1 bound while designing.
#pragma once

#include "report/reportdataset.h"

#include <QDialog>
#include <QList>
#include <QString>

class QGridLayout;
class QGroupBox;
class QPushButton;
class QScrollArea;

namespace jxc::admin {

struct BbsjButton {
    QString group;       // "表单类", ...
    QString objectName;  // "btnCgjh", ...
    QString caption;     // "采购入库单", ...
    QString fileName;    // "cgjh.fr3", ...
};

class TF_Bbsj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Bbsj(QWidget *parent = nullptr);

    // Every button in its group and order.
    static const QList<BbsjButton> &buttons();
    // The group captions in their order.
    static QStringList groups();

    QPushButton *button(const QString &objectName) const;

    // What a button does: loads report/<fileName> from disk and opens it in
    // the designer with frxDBDataset1 bound. A missing file opens an empty
    // report without a message.
    void designTemplate(const QString &fileName);

    // The print dataset as the designer sees it: the fields every document's
    // printed lines carry, without rows.
    static report::ReportDataset printDataset();

    // Groups side by side in a row (four at most): as many as the window's
    // width holds; the rest follow in further rows, and the window scrolls
    // what it cannot show.
    int groupColumns() const { return m_columns; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeGroups(int columns);
    int columnsFor(int width) const;

    QScrollArea *m_scroll = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QGroupBox *> m_groups;
    int m_columns = 0;
};

} // namespace jxc::admin
