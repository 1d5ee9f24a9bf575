// The import wizard that suppliers and customers share in form; ghsgl.h and
// khgl.h name it for each partner kind (TF_Ghsgl_Import, TF_Khgl_Import).
#pragma once

#include "masterdata/partners/partnerimport.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTableWidget;

namespace jxc::masterdata {

class PartnerImportWindow : public QDialog {
    Q_OBJECT
public:
    PartnerImport &importer() { return *m_import; }
    QTableWidget *columnTable() const { return tblColumns; }
    QTableWidget *rowTable() const { return tblRows; }
    QCheckBox *allBox() const { return chkAll; }
    bool isStep2() const;
    // Whether an import ran since the window was shown.
    bool imported() const { return m_imported; }

    // Opens a workbook as "打开文件" does after its file dialog.
    bool openFile(const QString &path);

public Q_SLOTS:
    void btnOpenClick();
    void btnNextClick();    // "下一步": stages the rows
    void btnPrevClick();    // "上一步"
    void btnImportClick();  // "导入"
    void openTemplate();    // the link "软件提供的Excel模板"

protected:
    PartnerImportWindow(PartnerKind kind, const QString &objectName, const QString &caption, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    void showColumns();
    void showColumnField(int row);
    void showRows();
    void showStep(int step);

    std::unique_ptr<PartnerImport> m_import;
    bool m_imported = false;
    bool m_filling = false;
    QGroupBox *grpColumns = nullptr;
    QTableWidget *tblColumns = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel1 = nullptr;
    QGroupBox *grpRows = nullptr;
    QTableWidget *tblRows = nullptr;
    QCheckBox *chkAll = nullptr;
    QPushButton *btnPrev = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *btnCancel2 = nullptr;
};

} // namespace jxc::masterdata
