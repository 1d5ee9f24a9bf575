// The material import TF_Spxxgl_PlImport ("配料信息导入"): a two-step window
// that reads component codes (first column) and quantities (second column)
// from the first sheet of a workbook below a header row, shows every row
// with its check, and adds the importable rows to the material list of the
// product ctx().gSubTag, all in the warehouse chosen on step 2. Accepted
// after an import (the editor reloads its list).
#pragma once

#include "masterdata/goods/plxxlogic.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace jxc {
class CodeComboBox;
class DataGrid;
}

namespace jxc::masterdata {

inline const QString kMaterialTemplate = QStringLiteral("模板文件/配料模板.xlsx");

class TF_Spxxgl_PlImport : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_PlImport(QWidget *parent = nullptr);

    int step() const;  // 1 or 2
    ImportCounts counts() const { return m_counts; }
    DataGrid *rowsGrid() const { return dbgRows; }
    CodeComboBox *warehouseCombo() const { return comCk; }
    QPushButton *nextButton() const { return btnNext; }

public Q_SLOTS:
    void btnOpenClick();  // "打开文件(F2)"
    // Reads a workbook as "打开文件(F2)" does with the chosen file.
    bool readFile(const QString &path);
    void btnNextClick();    // "下一步(&N)"
    void btnPriorClick();   // "上一步(&P)"
    void btnImportClick();  // "导入(F5)"

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void setup();
    void openTemplate();

    ImportCounts m_counts;
    QString m_product;
    QStackedWidget *m_steps = nullptr;
    QLabel *lblTemplate = nullptr;
    DataGrid *dbgRows = nullptr;
    CodeComboBox *comCk = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnPrior = nullptr;
    QPushButton *btnImport1 = nullptr;
    QPushButton *btnImport2 = nullptr;
    QPushButton *btnCancel1 = nullptr;
    QPushButton *btnCancel2 = nullptr;
};

} // namespace jxc::masterdata
