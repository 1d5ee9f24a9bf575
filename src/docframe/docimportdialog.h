// The import dialog of the document windows (TF_Cgjh_Import, TF_Spxs_Import,
// TF_Kcpd_Import): step 1 explains and reads a workbook, step 2 shows the
// staged rows with their status and note, "导入(F5)" writes the importable
// ones under the calling window's number. One class; the kind's data comes
// from DocImport.
#pragma once

#include "docframe/docimport.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace jxc {
class DataGrid;
}

namespace jxc::docframe {

class DocWindow;

class DocImportDialog : public QDialog {
    Q_OBJECT
public:
    DocImportDialog(DocWindow &window, ImportKind importKind);

    DocImport &importer() { return m_import; }
    int step() const;
    DataGrid *rowsGrid() const { return cxGrid4View; }
    QPushButton *nextButton() const { return btnNext3; }

    // Runs the dialog for the window (modal) and re-totals the window.
    static void run(DocWindow &window, ImportKind importKind);

public Q_SLOTS:
    void formActivate();          // step 1, counters 0
    void btnOpenClick();          // "打开文件(F2)"
    bool readFile(const QString &path);
    void btnNext3Click();         // "下一步(&N)"
    void btnImportClick();        // "导入(F5)"
    void urlExcelClick();         // the template

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillGrid();

    DocWindow &m_window;
    DocImport m_import;
    QStackedWidget *m_steps = nullptr;
    DataGrid *cxGrid4View = nullptr;
    QPushButton *btnNext3 = nullptr;
    QLabel *LabelCK = nullptr;
};

} // namespace jxc::docframe
