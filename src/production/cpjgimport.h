// The plan import of the processing order: the dialog TF_Cpjg_Import
// ("生产计划单导入") lists the product lines of audited plans and takes one
// whole plan over into the processing window's unsaved document, for the
// quantities still to process, with the plan's materials scaled to them and
// its order number on every line.
#pragma once

#include "docframe/docdescriptor.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;

namespace jxc {
class DataGrid;
class DateEdit;
}

namespace jxc::docframe {
class DocWindow;
}

namespace jxc::production {

// The product lines of audited plans dated in the period; the key matches
// plan number, order number, goods code, name or search code.
docframe::SqlText planImportLinesSql(const QDate &from, const QDate &to, const QString &key);
// The material lines of one plan line with each material's stock in its
// own warehouse.
docframe::SqlText planImportMaterialsSql(const QString &plan, const QString &product);

struct PlanImport {
    bool imported = false;
    QString number;       // the processing order's new number
    QString department;   // the plan's department and handler, by name
    QString handler;
};
// Takes plan `plan` over in one transaction: a number nobody holds for
// `date`; one product line per plan line for jg_sl - jg_scsl at the plan's
// unit cost with the goods' piece rate and the plan's order number, and the
// plan's material lines scaled to it. The operator's unsaved lines under
// `previousNumber` are discarded (the import starts the document afresh).
PlanImport importPlan(const QString &plan, const QString &previousNumber, const QDate &date);

class TF_Cpjg_Import : public QDialog {
    Q_OBJECT
public:
    explicit TF_Cpjg_Import(docframe::DocWindow &window);

    // Opens the dialog for the processing window (modal).
    static void run(docframe::DocWindow &window);

public Q_SLOTS:
    void btnSearch1Click();  // "查询(F2)"
    void btn_ChaKanClick();  // "单据导出": imports the selected line's plan

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setPlan2();

    docframe::DocWindow &m_window;
    DateEdit *tdate1 = nullptr;
    DateEdit *tdate2 = nullptr;
    QLineEdit *tkey = nullptr;
    DataGrid *cxGrid1View = nullptr;
    QLabel *gname = nullptr;
    DataGrid *cxGrid2View = nullptr;
};

} // namespace jxc::production
