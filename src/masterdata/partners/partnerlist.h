// The list window that suppliers and customers share in form; ghsgl.h and
// khgl.h name it for each partner kind (TF_Ghsgl, TF_Khgl) with the dialogs
// it opens: the add and modify dialog (partnereditor.h), the advanced search
// (partnersearch.h), the search code (ghsgljm.h) and the import wizard
// (partnerimportwindow.h).
#pragma once

#include "masterdata/listwindow.h"
#include "masterdata/partners/ghsgljm.h"
#include "masterdata/partners/partnereditor.h"
#include "masterdata/partners/partnerimportwindow.h"
#include "masterdata/partners/partnersearch.h"

#include <memory>

class QMenu;
class QPushButton;

namespace jxc::masterdata {

class PartnerListWindow : public ListWindow {
    Q_OBJECT
public:
    const PartnerLogic &logic() const { return *m_logic; }
    void fillMenu(QMenu *menu) override;

    PartnerDialog *addDialog();
    PartnerDialog *modiDialog();
    PartnerSearchDialog *searchDialog();
    TF_Ghsgl_Jm *jmDialog();
    PartnerImportWindow *importWindow();

public Q_SLOTS:
    void btnAddClick();
    void btnModiClick();
    void btnDeleClick();
    void btnSearchClick();
    void btnForbidClick(bool forbid);
    void btnJmClick();
    void btnPrintClick();
    void btnExportClick();
    void btnImportClick();

protected:
    PartnerListWindow(PartnerKind kind, QWidget *parent);
    ListQuery listQuery() const override { return m_logic->listQuery(); }
    ListQuery keyQuery(const QString &key) const override { return m_logic->keySearch(key); }

    virtual PartnerDialog *createAddDialog() = 0;
    virtual PartnerDialog *createModiDialog() = 0;
    virtual PartnerSearchDialog *createSearchDialog() = 0;
    virtual PartnerImportWindow *createImportWindow() = 0;

    QString currentName() const;
    // Places a button of the kind's own after "导出".
    void addButton(QPushButton *button);

private:
    std::unique_ptr<PartnerLogic> m_logic;
    PartnerDialog *m_add = nullptr;
    PartnerDialog *m_modi = nullptr;
    PartnerSearchDialog *m_search = nullptr;
    TF_Ghsgl_Jm *m_jm = nullptr;
    PartnerImportWindow *m_import = nullptr;

    QPushButton *btnAdd = nullptr;
    QPushButton *btnModi = nullptr;
    QPushButton *btnDele = nullptr;
    QPushButton *btnExit = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnExport = nullptr;
};

} // namespace jxc::masterdata
