// The material line dialog TF_Spxxgl_Sele ("添加配料" / "修改配料"): adds or
// changes one line of a product's material list.
//
// The goods editor sets ctx().gSeleMode ("add" or "modi"), ctx().gSeleKey
// (the component code) and, for "modi", the line (setLineId); ctx().gSubTag
// holds the product key. Accepted when a line was written.
#pragma once

#include "masterdata/goods/plxxlogic.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace jxc {
class CodeComboBox;
class CurrencyEdit;
}

namespace jxc::masterdata {

class TF_Spxxgl_Sele : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Sele(QWidget *parent = nullptr);

    void setLineId(qint64 id) { m_lineId = id; }
    CurrencyEdit *quantityEdit() const { return edtSl; }
    CodeComboBox *warehouseCombo() const { return comCk; }

public Q_SLOTS:
    void btnOKClick();  // "确定(F5)"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void formActivate();

    PlxxLogic m_logic;
    QString m_mode;
    QString m_component;
    QString m_product;
    qint64 m_lineId = 0;
    QLabel *lblSn = nullptr, *lblName = nullptr, *lblGg = nullptr, *lblDw = nullptr, *lblCs = nullptr,
           *lblColor = nullptr, *lblKc = nullptr, *lblBz = nullptr;
    CurrencyEdit *edtSl = nullptr;
    CodeComboBox *comCk = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
};

} // namespace jxc::masterdata
