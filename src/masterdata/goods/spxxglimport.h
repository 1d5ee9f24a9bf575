// The goods import wizard TF_Spxxgl_Import ("导入商品信息"), opened by the
// goods list's "导入". Four panels, one at a time: the instructions, step 1
// "第一步：选择导入类别" (the class without sub-classes that receives every
// imported item), step 2 "第二步：请选择要导入的字段" (open the workbook, tick
// its columns and map them to goods fields), step 3 (tick the rows, the
// options and the warehouse, import). The work is GoodsImport's
// (spxxglimportlogic.h); the window only shows it.
#pragma once

#include "masterdata/goods/spxxglimportlogic.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace jxc {
class CodeComboBox;
class GoodsClassTree;
}

namespace jxc::masterdata {

class TF_Spxxgl_Import : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Import(QWidget *parent = nullptr);
    ~TF_Spxxgl_Import() override;

    enum Panel { Instructions = 0, Step1 = 1, Step2 = 2, Step3 = 3 };
    int panel() const;

    GoodsImport &importer() { return *m_import; }
    GoodsClassTree *classTree() const { return tvClass; }
    QTableWidget *columnTable() const { return tblColumns; }
    QTableWidget *rowTable() const { return tblRows; }
    CodeComboBox *warehouseCombo() const { return comCk; }
    // Whether an import ran since the window was shown.
    bool imported() const { return m_imported; }

    // Opens a workbook as "打开文件" does after its file dialog.
    bool openFile(const QString &path);
    // Takes a class as a click on the tree does.
    void selectNode(int key);

public Q_SLOTS:
    void btnStartClick();   // "准备开始"
    void btnNext2Click();   // step 1 "下一步"
    void btnOpenClick();    // "打开文件"
    void btnNext3Click();   // step 2 "下一步": lists the rows
    void btnImportClick();  // "导入"
    void btnPrevClick();    // "上一步"
    void openTemplate();    // the link "软件提供的Excel模板"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void formActivate();
    void showPanel(int panel);
    void showColumns();
    void showColumnField(int row);
    void showRows();

    std::unique_ptr<GoodsImport> m_import;
    bool m_imported = false;
    bool m_filling = false;

    QStackedWidget *m_pages = nullptr;
    QPushButton *btnStart = nullptr;
    GoodsClassTree *tvClass = nullptr;
    QLabel *lblClass = nullptr;
    QPushButton *btnNext2 = nullptr;
    QLabel *lblStep2 = nullptr;
    QTableWidget *tblColumns = nullptr;
    QPushButton *btnOpen = nullptr;
    QCheckBox *chkAuto = nullptr;
    QPushButton *btnNext3 = nullptr;
    QLabel *lblStep3 = nullptr;
    QTableWidget *tblRows = nullptr;
    QCheckBox *chkAll = nullptr;
    QCheckBox *chkUnique = nullptr;
    CodeComboBox *comCk = nullptr;
    QPushButton *btnImport = nullptr;
};

} // namespace jxc::masterdata
