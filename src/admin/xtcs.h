// The parameter window TF_Xtcs ("系统设置"): the company block on the tab
// "公司信息" and the system parameters on the tab "系统参数".
#pragma once

#include "admin/xtcslogic.h"

#include <QDialog>
#include <QHash>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace jxc::admin {

class TF_Xtcs : public QDialog {
    Q_OBJECT
public:
    explicit TF_Xtcs(QWidget *parent = nullptr);

    // The values the controls show now.
    XtcsValues values() const;
    // Shows values in the controls.
    void setValues(const XtcsValues &values);

public Q_SLOTS:
    void btnOKClick();       // save, reload the parameters, close
    void saveValue();        // F5: save and close
    void btnDefaultClick();  // restore the default parameters

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;  // F5: save

private:
    void formActivate();
    bool save();
    QWidget *buildCompanyPage();
    QWidget *buildParamPage();

    XtcsLogic m_logic;
    QString m_employDate;
    QTabWidget *cxPage = nullptr;
    QLineEdit *c_name = nullptr;
    QLineEdit *c_jc = nullptr;
    QLineEdit *c_tele = nullptr;
    QLineEdit *c_address = nullptr;
    QHash<QString, QAbstractButton *> m_checks;
    QHash<QString, QComboBox *> m_lists;
    QHash<QString, QSpinBox *> m_digits;
    QHash<QString, QLineEdit *> m_texts;
    QDoubleSpinBox *m_discount = nullptr;
    QButtonGroup *m_codingGroup = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnDefault = nullptr;
};

} // namespace jxc::admin
