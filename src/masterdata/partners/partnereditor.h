// The add and modify dialog that suppliers and customers share in form, with
// its type picker and region panel. ghsgl.h and khgl.h name it for each
// partner kind (TF_Ghsgl_Add, TF_Ghsgl_Modi, TF_Khgl_Add, TF_Khgl_Modi).
#pragma once

#include "masterdata/partners/partnerlogic.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace jxc {
class CodeComboBox;
class CurrencyEdit;
class DataGrid;
}

namespace jxc::masterdata {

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

} // namespace jxc::masterdata
