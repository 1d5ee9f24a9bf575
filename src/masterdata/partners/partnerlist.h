// The list window that suppliers and customers share in form; ghsgl.h and
// khgl.h name it for each partner kind (TF_Ghsgl, TF_Khgl) with the dialogs
// it opens: the add and modify dialog (partnereditor.h), the advanced search
// (partnersearch.h), the search code (ghsgljm.h) and the import wizard
// (partnerimportwindow.h).
#pragma once

#include "masterdata/partners/ghsgljm.h"
#include "masterdata/partners/partnereditor.h"
#include "masterdata/partners/partnerimportwindow.h"
#include "masterdata/partners/partnersearch.h"

#include <QDialog>
#include <memory>

class QHBoxLayout;
class QMenu;
class QPushButton;

namespace jxc {
class DataGrid;
class KeywordEdit;
}

namespace jxc::masterdata {

class PartnerListWindow : public QDialog {
    Q_OBJECT
public:
    const PartnerLogic &logic() const { return *m_logic; }
    DataGrid *grid() const { return dbgList; }
    KeywordEdit *keyEdit() const { return edtKey; }
    // The context menu of the grid, as the right mouse button fills it.
    void fillMenu(QMenu *menu) const;

    PartnerDialog *addDialog();
    PartnerDialog *modiDialog();
    PartnerSearchDialog *searchDialog();
    TF_Ghsgl_Jm *jmDialog();
    PartnerImportWindow *importWindow();

public Q_SLOTS:
    void searchKeys();     // "查询(F2)"
    void btnAllClick();    // "全部(&Y)"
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
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    virtual PartnerDialog *createAddDialog() = 0;
    virtual PartnerDialog *createModiDialog() = 0;
    virtual PartnerSearchDialog *createSearchDialog() = 0;
    virtual PartnerImportWindow *createImportWindow() = 0;

    QString currentSn() const;
    QString currentName() const;
    void runQuery(const ListQuery &query, const QString &selectSn = QString());
    void refresh(const QString &selectSn = QString());
    // Places a button of the kind's own after "导出".
    void addButton(QPushButton *button);

private:
    std::unique_ptr<PartnerLogic> m_logic;
    ListQuery m_query;
    PartnerDialog *m_add = nullptr;
    PartnerDialog *m_modi = nullptr;
    PartnerSearchDialog *m_search = nullptr;
    TF_Ghsgl_Jm *m_jm = nullptr;
    PartnerImportWindow *m_import = nullptr;

    KeywordEdit *edtKey = nullptr;
    QPushButton *btnQuery = nullptr;
    DataGrid *dbgList = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnModi = nullptr;
    QPushButton *btnDele = nullptr;
    QPushButton *btnExit = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnExport = nullptr;
    QHBoxLayout *m_buttons = nullptr;
};

} // namespace jxc::masterdata
