// The advanced search that suppliers and customers share in form; ghsgl.h
// and khgl.h name it for each partner kind (TF_Ghsgl_Search,
// TF_Khgl_Search).
#pragma once

#include "masterdata/partners/partnerlogic.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace jxc::masterdata {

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

} // namespace jxc::masterdata
