// The windows that suppliers and customers share in form: the add and modify
// dialog with its region panel, the advanced search, the search-code dialog
// TF_Ghsgl_Jm, the import wizard and the list window. ghsgl.h and khgl.h
// name them for each partner kind.
#pragma once

#include "masterdata/partners/partnerimport.h"
#include "masterdata/partners/partnerlogic.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace jxc {
class CodeComboBox;
class CurrencyEdit;
class DataGrid;
class KeywordEdit;
}

namespace jxc::masterdata {

// --- add and modify --------------------------------------------------------------------

class PartnerDialog : public QDialog {
    Q_OBJECT
public:
    const PartnerLogic &logic() const { return *m_logic; }
    bool isModify() const { return m_modify; }
    // The partner to modify (set before showing the modify dialog).
    void setPartnerSn(const QString &sn) { m_sn = sn; }
    QString partnerSn() const { return m_sn; }
    // The code of the partner the add dialog saved ('' until it saved).
    QString savedSn() const { return m_savedSn; }
    PartnerInput input() const;

    CodeComboBox *typeCombo() const { return comType; }
    CurrencyEdit *openingEdit() const { return edtLwje; }
    QLineEdit *zoneEdit() const { return edtZone; }
    DataGrid *zoneGrid() const { return dbgZone; }
    bool isZonePanelShown() const;

public Q_SLOTS:
    void saveValue();          // "确定(F5)"
    void btnTypeClick();       // the type window
    void btnZoneClick();       // shows the region panel
    void btnZoneAddClick();    // "添加(F8)": the region window
    void btnZoneOKClick();     // "确定(F5)" of the panel, or a double-click
    void btnZoneExitClick();   // "退出(Esc)" of the panel

protected:
    PartnerDialog(PartnerKind kind, bool modify, const QString &objectName, const QString &caption,
                  QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tag() const;
    void fillTypes();
    void resetForm();
    void loadPartner();
    void filterZones();
    void placeZonePanel();
    void reloadZones();

    std::unique_ptr<PartnerLogic> m_logic;
    bool m_modify;
    QString m_sn;
    QString m_savedSn;
    bool m_openingEditable = true;
    QString m_storedType;  // the customer's stored kt_sn (modify)
    QDialog *m_typeWindow = nullptr;
    QDialog *m_zoneWindow = nullptr;

    QLineEdit *edtName = nullptr;
    CodeComboBox *comType = nullptr;
    QPushButton *btnType = nullptr;
    QLineEdit *edtZone = nullptr;
    QPushButton *btnZone = nullptr;
    QLineEdit *edtLxr = nullptr;
    QLineEdit *edtTele = nullptr;
    CurrencyEdit *edtLwje = nullptr;
    QCheckBox *chkDefault = nullptr;
    QCheckBox *chkForbid = nullptr;
    QLineEdit *edtAddress = nullptr;
    QPlainTextEdit *memNote = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QFrame *pnlZone = nullptr;
    DataGrid *dbgZone = nullptr;
    QPushButton *btnZoneAdd = nullptr;
    QPushButton *btnZoneOK = nullptr;
    QPushButton *btnZoneExit = nullptr;
};

// --- advanced search -----------------------------------------------------------------------

class PartnerSearchDialog : public QDialog {
    Q_OBJECT
public:
    PartnerSearch criteria() const;

public Q_SLOTS:
    void searchData();  // "确定(F5)"

protected:
    PartnerSearchDialog(PartnerKind kind, const QString &objectName, const QString &caption, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    PartnerKind m_kind;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtLxr = nullptr;
    QLineEdit *edtTele = nullptr;
    QLineEdit *edtAddress = nullptr;
    QComboBox *comType = nullptr;
    QComboBox *comZone = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

// --- search code ("修改简码"), shared by both lists ----------------------------------------------

class TF_Ghsgl_Jm : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Jm(QWidget *parent = nullptr);
    void setPartner(const QString &name, const QString &jm);
    QString jm() const;
    KeywordEdit *jmEdit() const { return edtJm; }

public Q_SLOTS:
    void btnSaveClick();  // "保存(F5)": reports the save through gSeleKey "1"

private:
    QLabel *lblName = nullptr;
    KeywordEdit *edtJm = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;
};

// --- import wizard ------------------------------------------------------------------------------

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

// --- list window -----------------------------------------------------------------------------------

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
